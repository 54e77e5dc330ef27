// Grids: editing through the in-place editor, keys, selection, rows and columns; the align grid's
// editors (button, pick list, check box), cell hints, alignment and fonts, column sizing.
#include <gtest/gtest.h>

#include "platform/forms/Forms.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/widgets/AlignGrid.h"
#include "platform/widgets/Grids.h"

using namespace plat;

namespace {

// A shown form holding one grid of the given class, so that focus and keys work.
template <class G>
struct GridForm {
    TForm* Form = nullptr;
    G* Grid = nullptr;
    // The extra options are added to the grid's defaults rather than replacing them.
    explicit GridForm(TGridOptions extra = {}) {
        Form = CreateObject<TForm>(nullptr, 0);
        Form->SetBounds(0, 0, 600, 400);
        Grid = CreateObject<G>(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(8, 8, 500, 300);
        Grid->SetOptions(Grid->Options() + extra);
        Form->Show();
    }
    // Only the form is freed; the grid was created with it as owner.
    ~GridForm() { Form->Free(); }
};

TEST(StringGrid, TypingEditsTheCurrentCellAndEnterEndsTheEdit) {
    GridForm<TStringGrid> f({goEditing});
    TStringGrid* g = f.Grid;
    g->SetFocus();
    g->FocusCell(2, 3);
    ASSERT_FALSE(g->EditorMode());
    // With goEditing, the first key typed on the focused grid opens the in-place editor and lands
    // in it.
    TypeText("ab");
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(g->Cells(2, 3), "ab");  // the cell follows the typing
    EXPECT_TRUE(g->InplaceEditor()->Focused());
    // Enter closes the editor, gives focus back to the grid, and keeps the typed text.
    PressKey(VK_RETURN);
    EXPECT_FALSE(g->EditorMode());
    EXPECT_TRUE(g->Focused());
    EXPECT_EQ(g->Cells(2, 3), "ab");
}

TEST(StringGrid, EscapeRestoresTheCellAndArrowsLeaveTheEditor) {
    GridForm<TStringGrid> f({goEditing});
    TStringGrid* g = f.Grid;
    g->SetCells(1, 1, "old");
    g->SetFocus();
    // F2 opens the editor on the current cell, which starts as (1,1).
    PressKey(VK_F2);
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(g->InplaceEditor()->Text(), "old");
    PressKey(VK_END);
    TypeText("er");
    EXPECT_EQ(g->Cells(1, 1), "older");
    PressKey(VK_ESCAPE);
    EXPECT_EQ(g->Cells(1, 1), "old");
    EXPECT_FALSE(g->EditorMode());

    PressKey(VK_F2);
    TypeText("x");  // replaces the selected text
    PressKey(VK_DOWN);  // up/down belong to the grid even while editing
    EXPECT_EQ(g->Cells(1, 1), "x");
    EXPECT_EQ(g->Row(), 2);
    EXPECT_FALSE(g->EditorMode());
}

// The keys are pressed in sequence from (1,1), and the expected cells imply a last cell of (4,4).
// Right goes to (2,1) and Down to (2,2); Ctrl+End goes to (4,4). Tab there wraps to (1,1), and
// Shift+Tab wraps back to (4,4). Home goes to the first scrollable column, (1,4), and Up to (1,3).
TEST(StringGrid, NavigationKeysAndRangeSelection) {
    GridForm<TStringGrid> f({goTabs});
    TStringGrid* g = f.Grid;
    g->SetFocus();
    struct Case {
        uint16_t key;
        TShiftState shift;
        int col, row;
    } cases[] = {
        {VK_RIGHT, {}, 2, 1}, {VK_DOWN, {}, 2, 2}, {VK_END, {ssCtrl}, 4, 4}, {VK_TAB, {}, 1, 1},
        {VK_TAB, {ssShift}, 4, 4}, {VK_HOME, {}, 1, 4}, {VK_UP, {}, 1, 3},
    };
    for (const auto& c : cases) {
        PressKey(c.key, c.shift);
        EXPECT_EQ(g->Col(), c.col) << c.key;
        EXPECT_EQ(g->Row(), c.row) << c.key;
    }
    g->FocusCell(1, 1);
    PressKey(VK_DOWN, {ssShift});
    PressKey(VK_RIGHT, {ssShift});
    // Shift with arrows extends the selection from (1,1) to cover columns 1 to 2 and rows 1 to 2;
    // a plain Left then shrinks it to the single current cell, column 1 row 2.
    EXPECT_EQ(g->Selection(), (TGridRect{1, 1, 2, 2}));
    PressKey(VK_LEFT);
    EXPECT_EQ(g->Selection(), (TGridRect{1, 2, 1, 2}));
}

TEST(StringGrid, SelectCellCanRefuseAMove) {
    struct Refuser : TObject {
        // Refuses any move into column 3 by clearing ok.
        void Select(TObject*, int c, int, bool& ok) { ok = c != 3; }
    } r;
    GridForm<TStringGrid> f;
    f.Grid->OnSelectCell = TSelectCellEvent::Of<&Refuser::Select>(&r);
    // A refused move returns false and leaves Col where it was.
    EXPECT_FALSE(f.Grid->FocusCell(3, 1));
    EXPECT_EQ(f.Grid->Col(), 1);
    EXPECT_TRUE(f.Grid->FocusCell(2, 1));
}

TEST(StringGrid, RowsColumnsAndCountsKeepCellsInPlace) {
    GridForm<TStringGrid> f;
    TStringGrid* g = f.Grid;
    g->SetColCount(3);
    g->SetRowCount(4);
    // Each row is set from comma text, so column 0 reads a0, a1, a2, a3.
    for (int r = 0; r < 4; ++r) g->Rows(r)->SetCommaText("a" + std::to_string(r) + ",b,c");
    EXPECT_EQ(g->Cells(0, 2), "a2");
    EXPECT_EQ(g->Cols(0)->CommaText(), "a0,a1,a2,a3");
    // DeleteRow moves later rows up; InsertRow then opens an empty row at index 1, leaving
    // RowCount at 4.
    g->DeleteRow(1);
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cols(0)->CommaText(), "a0,a2,a3");
    g->InsertRow(1);
    EXPECT_EQ(g->Cols(0)->CommaText(), "a0,,a2,a3");
    g->Rows(3)->Clear();
    EXPECT_EQ(g->Cells(0, 3), "");
    // Shrinking ColCount to 2 drops column "c" from each row.
    g->SetColCount(2);
    EXPECT_EQ(g->Rows(0)->CommaText(), "a0,b");
    // A write beyond ColCount throws. So does FixedRows 4 when RowCount is 4, since that would
    // leave no scrollable row.
    EXPECT_THROW(g->SetCells(5, 0, "x"), EInvalidGridOperation);
    EXPECT_THROW(g->SetFixedRows(4), EInvalidGridOperation);
    EXPECT_EQ(g->Cells(7, 7), "");  // reading outside answers nothing
}

// New fixed counts start the grid at its first scrollable cell, whatever it showed before: a
// grid described with no fixed column (the default is one) shows and edits its first column.
TEST(StringGrid, FixedCountsStartTheGridAtItsFirstScrollableCell) {
    struct TCase {
        int FixedCols, FixedRows;
    };
    // Col and Row are first moved to (4,3); after the fixed counts change, every case must end at
    // (FixedCols, FixedRows). This includes zero fixed columns, where column 0 becomes the current
    // cell.
    for (const TCase c : {TCase{0, 1}, TCase{0, 0}, TCase{2, 1}, TCase{1, 2}}) {
        SCOPED_TRACE(std::to_string(c.FixedCols) + " " + std::to_string(c.FixedRows));
        GridForm<TStringGrid> f;
        TStringGrid* g = f.Grid;
        g->SetColCount(8);
        g->SetRowCount(5);
        g->SetCol(4);
        g->SetRow(3);
        g->SetFixedCols(c.FixedCols);
        g->SetFixedRows(c.FixedRows);
        EXPECT_EQ(g->LeftCol(), c.FixedCols);
        EXPECT_EQ(g->TopRow(), c.FixedRows);
        EXPECT_EQ(g->Col(), c.FixedCols);
        EXPECT_EQ(g->Row(), c.FixedRows);
        EXPECT_EQ(g->Selection().Left, c.FixedCols);
        EXPECT_EQ(g->Selection().Bottom, c.FixedRows);
        // A positive width shows that column 0 is laid out on screen, not scrolled away.
        EXPECT_GT(g->CellRect(0, c.FixedRows).Width(), 0);  // the first column is on screen
    }
}

TEST(StringGrid, PublishedPropertiesCarryTheirTypes) {
    GridForm<TStringGrid> f;
    // The set value is parsed from comma-separated element names.
    SetPropText(f.Grid, "Options", "goFixedVertLine,goEditing,goAlwaysShowEditor");
    EXPECT_TRUE(f.Grid->Options().Contains(goAlwaysShowEditor));
    EXPECT_EQ(GetPropInfo(f.Grid, "Options")->PropType->Name, "TGridOptions");
    EXPECT_EQ(GetPropInfo(f.Grid, "ScrollBars")->PropType->Name, "TScrollStyle");
    EXPECT_EQ(GetPropInfo(f.Grid, "BorderStyle")->PropType->Name, "TBorderStyle");
    EXPECT_EQ(GetPropInfo(f.Grid, "OnDrawCell")->PropType->Name, "TDrawCellEvent");
    EXPECT_EQ(GetPropInfo(f.Grid, "Col"), nullptr);  // run-time only
}

TEST(DrawGrid, PaintingDrawsEachVisibleCellWithItsState) {
    struct Cells : TObject {
        std::vector<std::string> Log;
        void Draw(TObject*, int c, int r, TRect rect, TGridDrawState st) {
            std::string s = std::to_string(c) + "," + std::to_string(r);
            if (st.Contains(gdFixed)) s += " fixed";
            if (st.Contains(gdFocused)) s += " focused";
            if (st.Contains(gdSelected)) s += " selected";
            s += " w" + std::to_string(rect.Width());
            Log.push_back(s);
        }
    } log;
    GridForm<TDrawGrid> f;
    f.Grid->SetColCount(3);
    f.Grid->SetRowCount(2);
    // Column 2 is narrowed to 30; the others keep the 64 seen in the expected log.
    f.Grid->SetColWidths(2, 30);
    f.Grid->OnDrawCell = TDrawCellEvent::Of<&Cells::Draw>(&log);
    TBitmap bmp;
    bmp.SetSize(f.Grid->ClientWidth(), f.Grid->ClientHeight());
    // Painting into a bitmap raises OnDrawCell once per visible cell, row by row from left to
    // right. Row 0 and column 0 are fixed, and the current cell (1,1) is both focused and
    // selected.
    f.Grid->PaintTo(*bmp.Canvas());
    std::vector<std::string> want = {"0,0 fixed w64", "1,0 fixed w64", "2,0 fixed w30",
                                     "0,1 fixed w64", "1,1 focused selected w64", "2,1 w30"};
    EXPECT_EQ(log.Log, want);
}

// ---- The align grid, set up as the recipients dialog uses it ----

struct Recipients : TObject {
    std::vector<std::string> Log;
    TStringAlignGrid* Grid = nullptr;
    // Acts like a user lookup: it fills the current row's first two cells and logs whether the
    // sender is the grid.
    void EditButton(TObject* sender) {
        Log.push_back(sender == Grid ? "button on grid" : "button on other");
        Grid->SetCells(0, Grid->Row(), "U01");
        Grid->SetCells(1, Grid->Row(), "Wang");
    }
    // Column 0 gets a fixed hint, row 2 is refused in every column, and other cells keep the hint
    // passed in.
    void ShowHint(TObject*, int c, int r, std::string& hint, bool& canShow) {
        if (c == 0) hint = "[F2] pick a user";
        if (r == 2) canShow = false;
    }
    // Down on the last row appends a row and moves to it; Ctrl+Delete removes the current row. In
    // both cases the key is cleared after the handler acts on it.
    void KeyDown(TObject*, uint16_t& key, TShiftState shift) {
        Log.push_back("key " + std::to_string(key));
        if (key == VK_DOWN && Grid->Row() == Grid->RowCount() - 1) {
            Grid->SetRowCount(Grid->RowCount() + 1);
            Grid->SetRow(Grid->RowCount() - 1);
            key = 0;
        } else if (key == VK_DELETE && shift.Contains(ssCtrl)) {
            Grid->DeleteRow(Grid->Row());
            key = 0;
        }
    }
};

class AlignGridTest : public ::testing::Test {
protected:
    // Builds the recipients layout: eight columns, one fixed row and no fixed column. Column 0 has
    // an ellipsis editor, column 4 a pick list, and columns 5 to 7 check boxes.
    void SetUp() override {
        f = std::make_unique<GridForm<TStringAlignGrid>>();
        g = f->Grid;
        h.Grid = g;
        g->SetColCount(8);
        g->SetRowCount(2);
        g->SetFixedCols(0);
        g->SetFixedRows(1);
        // goAlwaysShowEditor keeps the editor open on every cell, so the tests type straight into
        // it.
        g->SetOptions(g->Options() + TGridOptions{goEditing, goAlwaysShowEditor, goColSizing});
        g->ColEditor(0)->SetStyle(cesEllipsis);
        g->ColEditor(4)->SetStyle(cesPickList);
        g->ColEditor(4)->Items()->SetText("1.System user\n5.Portal user\n");
        for (int c = 5; c < 8; ++c) g->ColEditor(c)->SetStyle(cesCheckBox);
        g->OnEditButtonClick = TNotifyEvent::Of<&Recipients::EditButton>(&h);
        g->OnShowHintCell = TShowHintCellEvent::Of<&Recipients::ShowHint>(&h);
        g->OnKeyDown = TKeyEvent::Of<&Recipients::KeyDown>(&h);
        // The column is set before focusing, so the editor first opens on the ellipsis column.
        g->SetCol(0);
        g->SetFocus();
    }
    // Returns null if the in-place editor is not a TInplaceEditList.
    TInplaceEditList* Editor() { return dynamic_cast<TInplaceEditList*>(g->InplaceEditor()); }
    // Held by pointer so the GridForm, and with it the form, is made in SetUp and freed with the
    // fixture.
    std::unique_ptr<GridForm<TStringAlignGrid>> f;
    TStringAlignGrid* g = nullptr;
    Recipients h;
};

TEST_F(AlignGridTest, EditorIsAlwaysShownWithTheColumnsStyle) {
    ASSERT_TRUE(g->EditorMode());
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->Focused());
    EXPECT_EQ(Editor()->EditStyle(), esEllipsis);
    g->SetCol(4);
    EXPECT_TRUE(g->EditorMode());  // still shown after the move
    EXPECT_EQ(Editor()->EditStyle(), esPickList);
    g->SetCol(1);
    EXPECT_EQ(Editor()->EditStyle(), esSimple);
}

TEST_F(AlignGridTest, ButtonRaisesOnEditButtonClickByKeyAndByClick) {
    // Ctrl+Enter presses the ellipsis button of column 0.
    PressKey(VK_RETURN, {ssCtrl});
    EXPECT_EQ(h.Log.back(), "button on grid");
    EXPECT_EQ(g->Cells(0, 1), "U01");
    EXPECT_EQ(Editor()->Text(), "U01");  // the editor follows cells its handler filled
    h.Log.clear();
    // A click two pixels inside the editor's right edge falls on the button.
    ClickAt(Editor(), Editor()->Width() - 2, 3);
    EXPECT_EQ(h.Log.back(), "button on grid");
    h.Log.clear();
    g->SetCol(1);
    PressKey(VK_RETURN, {ssCtrl});  // a plain edit has no button
    EXPECT_EQ(std::count(h.Log.begin(), h.Log.end(), "button on grid"), 0);
}

TEST_F(AlignGridTest, PickListChoosesALine) {
    g->SetCol(4);
    // F4 opens the list; the two Downs move to its second line, and Enter takes "5.Portal user".
    PressKey(VK_F4);
    ASSERT_TRUE(Editor()->ListVisible());
    EXPECT_EQ(Editor()->PickList()->Count(), 2);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_FALSE(Editor()->ListVisible());
    EXPECT_EQ(g->Cells(4, 1), "5.Portal user");
    // Alt+Down reopens the list and Up moves the highlight, but Escape closes it without taking
    // the line.
    PressKey(VK_DOWN, {ssAlt});
    PressKey(VK_UP);
    PressKey(VK_ESCAPE);  // closes without taking
    EXPECT_EQ(g->Cells(4, 1), "5.Portal user");
}

TEST_F(AlignGridTest, CheckBoxCellsToggleBetweenYAndN) {
    g->SetCol(5);
    EXPECT_TRUE(g->IsCheckCell(5, 1));
    // A space toggles the check cell; the expected values show an empty cell turning to "Y" first.
    TypeText(" ");
    EXPECT_EQ(g->Cells(5, 1), "Y");
    TypeText("x");  // nothing else is typed into a check box
    EXPECT_EQ(g->Cells(5, 1), "Y");
    TypeText(" ");
    EXPECT_EQ(g->Cells(5, 1), "N");
    ClickAt(Editor(), 3, 3);
    EXPECT_EQ(g->Cells(5, 1), "Y");
    EXPECT_TRUE(g->Checked(5, 1));
    // Column 1 is not a check-box column, so setting it checked throws.
    EXPECT_THROW(g->SetChecked(1, 1, true), EInvalidGridOperation);
}

TEST_F(AlignGridTest, KeysTypedInTheEditorReachTheGridsOnKeyDown) {
    PressKey(VK_DOWN);  // last row: the handler appends a row
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_TRUE(g->EditorMode());
    // Row 1 is the row that stays when the current row 2 is deleted.
    g->SetCells(0, 1, "keep");
    PressKey(VK_DELETE, {ssCtrl});
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->Cells(0, 1), "keep");
    // Ctrl+Delete was typed into the editor, yet it reached the grid's OnKeyDown.
    EXPECT_NE(std::find(h.Log.begin(), h.Log.end(), "key " + std::to_string(VK_DELETE)), h.Log.end());
}

TEST_F(AlignGridTest, CellHintsGoThroughOnShowHintCell) {
    g->SetRowCount(3);
    g->SetCellHint(1, 1, "own hint");
    g->SetHint("grid hint");
    std::string hint;
    // The handler sets column 0's hint; (1,1) keeps its own cell hint; (3,1) has none and falls
    // back to the grid's Hint; row 2 is refused.
    EXPECT_TRUE(g->HintForCell(0, 1, hint));
    EXPECT_EQ(hint, "[F2] pick a user");
    EXPECT_TRUE(g->HintForCell(1, 1, hint));
    EXPECT_EQ(hint, "own hint");
    EXPECT_TRUE(g->HintForCell(3, 1, hint));
    EXPECT_EQ(hint, "grid hint");
    EXPECT_FALSE(g->HintForCell(1, 2, hint));  // the handler refused
    TRect r = g->CellRect(1, 1);
    // HintAt maps client coordinates to a cell; a point inside cell (1,1) gives that cell's hint.
    EXPECT_TRUE(g->HintAt(r.Left + 2, r.Top + 2, hint));
    EXPECT_EQ(hint, "own hint");
    g->DeleteRow(1);  // hints move with their rows
    // The only cell hint was on row 1, so deleting that row leaves none.
    EXPECT_TRUE(g->HintCells().empty());
}

TEST_F(AlignGridTest, AlignmentAndFontsResolveFromCellToGrid) {
    g->SetRowCount(3);
    g->SetAlignment(taCenter);
    g->SetAlignCol(2, taRightJustify);
    g->SetAlignRow(2, taLeftJustify);
    // A cell's own alignment beats its row and column: (2,2) stays centred. (3,2) takes row 2's
    // setting, (2,1) takes column 2's, and (1,1) has neither, so it takes the grid's.
    g->SetAlignCell(2, 2, taCenter);
    struct {
        int c, r;
        TAlignment want;
    } cases[] = {{1, 1, taCenter}, {2, 1, taRightJustify}, {3, 2, taLeftJustify}, {2, 2, taCenter}};
    for (auto& k : cases) EXPECT_EQ(g->CellAlignment(k.c, k.r), k.want) << k.c << "," << k.r;

    g->ColFont(1)->SetName("Col");
    g->RowFont(2)->SetName("Row");
    g->FixedColFont(1)->SetName("Header");
    g->CellFont(1, 2)->SetName("Cell");
    // Row 0 is fixed and takes FixedColFont. At (1,2) the cell font beats column 1 and row 2.
    // (3,2) takes row 2's font and (1,1) column 1's. (3,1) has none, so it gets the grid's own
    // Font object.
    EXPECT_EQ(g->FontFor(1, 0)->Name(), "Header");
    EXPECT_EQ(g->FontFor(1, 1)->Name(), "Col");
    EXPECT_EQ(g->FontFor(3, 2)->Name(), "Row");
    EXPECT_EQ(g->FontFor(1, 2)->Name(), "Cell");
    EXPECT_EQ(g->FontFor(3, 1), g->Font());
    // Four fonts were made: column 1, row 2, fixed column 1 and cell (1,2).
    EXPECT_EQ(g->AllFonts().size(), 4u);
    // Five column editors were set up: columns 0, 4, 5, 6 and 7.
    EXPECT_EQ(g->AllEditorItems().size(), 5u);
}

TEST_F(AlignGridTest, ColumnsAreSizedByDraggingTheirHeaderBorder) {
    g->SetColWidths(0, 47);
    TRect r = g->CellRect(0, 0);
    // The drag starts on column 0's right border. Moving 10 pixels gives 47+10=57 during the drag,
    // and releasing 20 pixels out gives 67. With goColSizing removed, the same gesture leaves 67
    // unchanged.
    g->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(r.Right, 5));
    g->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(r.Right + 10, 5));
    EXPECT_EQ(g->ColWidths(0), 57);
    g->Perform(WM_LBUTTONUP, 0, MakeLParam(r.Right + 20, 5));
    EXPECT_EQ(g->ColWidths(0), 67);
    g->SetOptions(g->Options() - goColSizing);
    g->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(r.Right + 20, 5));
    g->Perform(WM_LBUTTONUP, 0, MakeLParam(r.Right + 40, 5));
    EXPECT_EQ(g->ColWidths(0), 67);
}

}  // namespace
