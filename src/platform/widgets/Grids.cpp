/*
 * A table control whose state is its column and row counts and their leading fixed part, the first
 * scrolled column and row (fLeftCol, fTopRow), the current cell and a selection anchor, plus one
 * size per column and row. Every move of the current cell goes through FocusCell, which asks
 * OnSelectCell, ends or refreshes editing and scrolls the cell into view. The in-place editor is
 * created on first ShowEditor. It loads its text through GetEditText and writes each change back
 * through SetEditText. TStringGrid keeps a text and an object per cell, indexed [row][column], and
 * keeps them in step through the virtual SizeChanged, RowMoved and ColumnMoved. Its Cols and Rows
 * lists read and write the same cells.
 */
#include "platform/widgets/Grids.h"

#include <algorithm>

#include "platform/forms/DfmReader.h"
#include "platform/forms/Forms.h"

namespace plat {

PLAT_DEFINE_ENUM(TGridOption, "goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
                 "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving", "goEditing",
                 "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking")
PLAT_DEFINE_SET(TGridOptions, TGridOption)
PLAT_DEFINE_ENUM(TGridDrawStateItem, "gdSelected", "gdFocused", "gdFixed")
PLAT_DEFINE_SET(TGridDrawState, TGridDrawStateItem)
PLAT_DEFINE_ENUM(TEditStyle, "esSimple", "esEllipsis", "esPickList")

namespace {
// A number of a description list; anything else is a read error.
int ListInt(const std::string& s) {
    // The whole item must be a number: "12a" stops early and throws. Out-of-range values make stoi
    // throw, which is caught and turned into the same read error.
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        if (used == s.size()) return v;
    } catch (const std::exception&) {
    }
    throw EReadError("Invalid number in list: " + s);
}
}  // namespace

// ---- In-place editors ----------------------------------------------------------------------

PLAT_REGISTER_CLASS(TInplaceEdit, TCustomEdit) {}

TInplaceEdit::TInplaceEdit(TComponent* owner) : TCustomEdit(owner) {
    // The grid is found through the owner, so an editor owned by anything else works without one
    // and skips every grid call.
    fGrid = dynamic_cast<TCustomGrid*>(owner);
    fVisible = false;
    fTabStop = false;
    fAutoSelect = true;
}

uint32_t TInplaceEdit::DialogCode() const {
    // The editor always takes arrows and characters. It takes Tab only when the grid's options
    // include goTabs.
    uint32_t code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (fGrid && fGrid->Options().Contains(goTabs)) code |= DLGC_WANTTAB;
    return code;
}

void TInplaceEdit::UpdateContents() {
    if (!fGrid) return;
    fSetting = true;
    // The loaded text is kept in fOriginal, so Esc can restore it. fSetting keeps this load from
    // being written back by Change.
    fOriginal = fGrid->GetEditText(fGrid->Col(), fGrid->Row());
    SetText(fOriginal);
    fSetting = false;
    // The editor turns read-only when the grid refuses changes to the current cell.
    SetReadOnly(!fGrid->CanEditModify());
    fModified = false;
    SelectAll();
}

// Keys listed here move the grid instead of the caret.
bool TInplaceEdit::IsGridKey(uint16_t key, TShiftState shift) const {
    switch (key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: return true;
        case VK_TAB: return !shift.Contains(ssAlt);
        // Left and Right leave the cell only from its first or last caret position with nothing
        // selected. Home, End and Delete go to the grid only with Ctrl.
        case VK_LEFT: return fSelLength == 0 && fSelStart == 0;
        case VK_RIGHT: return fSelLength == 0 && fSelStart == static_cast<int>(fText.size());
        case VK_HOME:
        case VK_END: return shift.Contains(ssCtrl);
        case VK_DELETE: return shift.Contains(ssCtrl);
        default: return false;
    }
}

void TInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomEdit::KeyDown(key, shift);
    if (key == 0 || !fGrid) return;
    // The grid's OnKeyDown handler may free the grid. The watch lets the method stop without
    // touching it.
    TComponentWatch w(fGrid);
    // The grid's own handler sees every key typed into its editor.
    fGrid->OnKeyDown(fGrid, key, shift);
    if (key == 0 || !w.Target) {
        key = 0;
        return;
    }
    if (IsGridKey(key, shift)) {
        // Grid keys are handled by the grid's own movement and then cleared, so the edit does not
        // also act on them.
        fGrid->DefaultKeyDown(key, shift);
        key = 0;
    }
}

void TInplaceEdit::DefaultKeyDown(uint16_t key, TShiftState shift) {
    // Esc puts back the text from when the cell was loaded. It stores that text in the cell too,
    // because Change has already written every typed change. Unless goAlwaysShowEditor is set,
    // editing then ends.
    if (key == VK_ESCAPE && fGrid) {
        fSetting = true;
        SetText(fOriginal);
        fSetting = false;
        if (fGrid->CanEditModify()) fGrid->SetEditText(fGrid->Col(), fGrid->Row(), fOriginal);
        if (!fGrid->Options().Contains(goAlwaysShowEditor)) fGrid->HideEditor();
        return;
    }
    // F2 only moves the caret to the end, dropping the selection made by UpdateContents.
    if (key == VK_F2) {
        fSelStart = static_cast<int>(fText.size());
        fSelLength = 0;
        return;
    }
    TCustomEdit::DefaultKeyDown(key, shift);
}

void TInplaceEdit::KeyPress(char& key) {
    TCustomEdit::KeyPress(key);
    // The grid's OnKeyPress and CellKeyPress see the key first and may consume it. A printable key
    // the grid rejects through CanEditAcceptKey is dropped.
    if (key && fGrid) fGrid->OnKeyPress(fGrid, key);
    if (key && fGrid && fGrid->CellKeyPress(key)) key = 0;
    unsigned char u = static_cast<unsigned char>(key);
    if (u >= 32 && fGrid && !fGrid->CanEditAcceptKey(key)) key = 0;
}

void TInplaceEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomEdit::MouseUp(button, shift, x, y);
    if (button == mbLeft && fGrid) fGrid->EditorClicked();
}

void TInplaceEdit::DefaultChar(char key) {
    if (key == '\r' && fGrid) {
        // Enter ends editing. With goAlwaysShowEditor set, the editor stays and only the caret
        // moves to the end.
        if (!fGrid->Options().Contains(goAlwaysShowEditor)) {
            fGrid->HideEditor();
        } else {
            fSelStart = static_cast<int>(fText.size());
            fSelLength = 0;
        }
        return;
    }
    // Tab and Esc never reach the text. Their handling happens in the key-down path.
    if (key == '\t' || key == 27) return;
    TCustomEdit::DefaultChar(key);
}

void TInplaceEdit::Change() {
    TCustomEdit::Change();
    // Every user change is stored in the cell at once. Text set while fSetting is on (loading,
    // Esc) is not stored.
    if (!fSetting && fGrid && fGrid->CanEditModify()) fGrid->SetEditText(fGrid->Col(), fGrid->Row(), fText);
}

PLAT_REGISTER_CLASS(TInplaceEditList, TInplaceEdit) {}

TInplaceEditList::TInplaceEditList(TComponent* owner) : TInplaceEdit(owner), fPickList(std::make_unique<TStringList>()) {}

void TInplaceEditList::SetEditStyle(TEditStyle s) {
    // Setting the same style is ignored. An open list is closed without taking its line before the
    // style changes.
    if (s == fEditStyle) return;
    if (fListVisible) CloseUp(false);
    fEditStyle = s;
    Changed(TPeerChange::Style);
}

void TInplaceEditList::SetPickIndex(int i) {
    // An empty list has no pick. Otherwise the index is clamped, so for example -1 becomes 0 and
    // Count()+3 becomes the last line.
    if (fPickList->Count() == 0) {
        fPickIndex = -1;
        return;
    }
    fPickIndex = std::clamp(i, 0, fPickList->Count() - 1);
    Changed(TPeerChange::Style);  // the open list shows the picked line
}

void TInplaceEditList::DropDown() {
    // Only a pick-list editor opens, and opening twice is ignored. The pick starts at the line
    // equal to the current text, and CloseUp accepts nothing while fPickIndex is negative.
    if (fEditStyle != esPickList || fListVisible) return;
    fListVisible = true;
    fPickIndex = fPickList->IndexOf(fText);
    Changed(TPeerChange::Style);
}

void TInplaceEditList::CloseUp(bool accept) {
    if (!fListVisible) return;
    fListVisible = false;
    Changed(TPeerChange::Style);
    // The picked line replaces the text only when accepted, in range and the editor is writable.
    // The SetText goes through Change, so it reaches the cell.
    if (accept && fPickIndex >= 0 && fPickIndex < fPickList->Count() && !fReadOnly) {
        fModified = true;
        SetText(fPickList->Strings(fPickIndex));
        SelectAll();
    }
}

void TInplaceEditList::EditButtonClick() {
    if (fEditStyle != esEllipsis) return;
    // The click handler may free this editor. The grid is told only if the editor still exists.
    TComponentWatch w(this);
    OnEditButtonClick(this);
    if (w.Target && fGrid) fGrid->EditButtonClicked();
}

void TInplaceEditList::UpdateContents() {
    // A list open for the old cell is closed before the new cell's style and pick items are
    // fetched. The base then loads the text.
    if (fListVisible) CloseUp(false);
    if (fGrid) {
        SetEditStyle(fGrid->GetEditStyle(fGrid->Col(), fGrid->Row()));
        fGrid->GetPickListItems(fGrid->Col(), fGrid->Row(), fPickList.get());
    }
    TInplaceEdit::UpdateContents();
}

bool TInplaceEditList::IsGridKey(uint16_t key, TShiftState shift) const {
    // While the list is open, vertical keys move the pick. Alt+Down on a pick list opens the list,
    // so neither goes to the grid.
    if (fListVisible && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT)) return false;
    if (fEditStyle == esPickList && key == VK_DOWN && shift.Contains(ssAlt)) return false;
    return TInplaceEdit::IsGridKey(key, shift);
}

void TInplaceEditList::KeyDown(uint16_t& key, TShiftState shift) {
    if (fListVisible) {
        switch (key) {
            case VK_UP: SetPickIndex(fPickIndex - 1); key = 0; return;
            // Down with no pick starts at the first line. With an empty list every move leaves the
            // pick at -1.
            case VK_DOWN: SetPickIndex(fPickIndex < 0 ? 0 : fPickIndex + 1); key = 0; return;
            case VK_PRIOR: SetPickIndex(0); key = 0; return;
            case VK_NEXT: SetPickIndex(fPickList->Count() - 1); key = 0; return;
            case VK_RETURN: CloseUp(true); key = 0; return;
            case VK_ESCAPE: CloseUp(false); key = 0; return;
            default: break;
        }
    }
    // F4 or Alt+Down opens a pick list. Ctrl+Enter presses the ellipsis button.
    if (fEditStyle == esPickList && (key == VK_F4 || (key == VK_DOWN && shift.Contains(ssAlt)))) {
        DropDown();
        key = 0;
        return;
    }
    if (fEditStyle == esEllipsis && key == VK_RETURN && shift.Contains(ssCtrl)) {
        EditButtonClick();
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

void TInplaceEditList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The button is the strip of ButtonWidth() at the right edge. Clicks elsewhere, other mouse
    // buttons and simple editors get the base handling.
    if (button != mbLeft || fEditStyle == esSimple || x < fWidth - ButtonWidth() || x >= fWidth) {
        TInplaceEdit::MouseUp(button, shift, x, y);
        return;
    }
    if (fEditStyle == esEllipsis) EditButtonClick();
    else if (fListVisible) CloseUp(false);
    else DropDown();
}

// ---- TCustomGrid ---------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCustomGrid, TCustomControl) {
    b.Property("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle).Type(TypeBorderStyle()).Unpublished();
    b.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Unpublished();
    b.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth).Unpublished();
    b.Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing).Unpublished();
    b.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight).Unpublished();
    b.Property("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor).Type(TypeColor()).Unpublished();
    b.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Unpublished();
    b.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Unpublished();
    b.Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth).Unpublished();
    b.Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions).Unpublished();
    b.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Unpublished();
    b.Property("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars).Unpublished();
    // Run-time properties (not stored): reachable by name, as scripts and condition texts do.
    b.Property("Col", &TCustomGrid::Col, &TCustomGrid::SetCol).NotStored().Unpublished();
    b.Property("Row", &TCustomGrid::Row, &TCustomGrid::SetRow).NotStored().Unpublished();
    b.Property("TopRow", &TCustomGrid::TopRow, &TCustomGrid::SetTopRow).NotStored().Unpublished();
    b.Property("LeftCol", &TCustomGrid::LeftCol, &TCustomGrid::SetLeftCol).NotStored().Unpublished();
    b.Property("EditorMode", &TCustomGrid::EditorMode, &TCustomGrid::SetEditorMode).NotStored().Unpublished();
    b.Message(WM_SETFOCUS, &TCustomGrid::WMSetFocus);
}

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    fWidth = 320;
    fHeight = 120;
    fTabStop = true;
    fColor = clWindow;
    fParentColor = false;
    // A new grid has 5 columns and 5 rows at the default sizes.
    fColWidths.assign(5, fDefaultColWidth);
    fRowHeights.assign(5, fDefaultRowHeight);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::CheckCounts(int cols, int rows, int fixedCols, int fixedRows) const {
    if (cols < 0 || rows < 0 || fixedCols < 0 || fixedRows < 0) throw EInvalidGridOperation("Grid index out of range");
    // A fixed count must leave at least one scrollable column or row. When the count itself is 0,
    // any non-negative fixed count passes.
    if (fixedCols >= cols && cols > 0) throw EInvalidGridOperation("Fixed column count must be less than column count");
    if (fixedRows >= rows && rows > 0) throw EInvalidGridOperation("Fixed row count must be less than row count");
}

void TCustomGrid::SetColCount(int v) {
    if (v == ColCount()) return;
    int fixed = fFixedCols;
    // Shrinking to the fixed count or below lowers the fixed count to leave one scrollable column.
    // For example, 1 fixed and v=1 gives 0 fixed, and v=0 gives 0 fixed.
    if (v <= fixed) fixed = std::max(0, v - 1);
    CheckCounts(v, RowCount(), fixed, fFixedRows);
    int old = ColCount();
    fColWidths.resize(static_cast<size_t>(v), fDefaultColWidth);
    fFixedCols = fixed;
    // SizeChanged lets a derived grid resize its cell storage before positions are clamped.
    SizeChanged(old, RowCount());
    // maxc never falls below the fixed count, so the clamp range stays valid even for 0 columns.
    int maxc = std::max(fFixedCols, v - 1);
    fCol = std::clamp(fCol, fFixedCols, maxc);
    fAnchor.X = std::clamp(fAnchor.X, fFixedCols, maxc);
    fLeftCol = std::clamp(fLeftCol, fFixedCols, maxc);
    if (fEditorMode && fEditor) fEditor->UpdateContents();
    Invalidate();
}

void TCustomGrid::SetRowCount(int v) {
    if (v == RowCount()) return;
    int fixed = fFixedRows;
    // The same fixed-count lowering as SetColCount, applied to rows.
    if (v <= fixed) fixed = std::max(0, v - 1);
    CheckCounts(ColCount(), v, fFixedCols, fixed);
    int old = RowCount();
    fRowHeights.resize(static_cast<size_t>(v), fDefaultRowHeight);
    fFixedRows = fixed;
    SizeChanged(ColCount(), old);
    int maxr = std::max(fFixedRows, v - 1);
    fRow = std::clamp(fRow, fFixedRows, maxr);
    fAnchor.Y = std::clamp(fAnchor.Y, fFixedRows, maxr);
    fTopRow = std::clamp(fTopRow, fFixedRows, maxr);
    if (fEditorMode && fEditor) fEditor->UpdateContents();
    Invalidate();
}

void TCustomGrid::SetFixedCols(int v) {
    if (v == fFixedCols) return;
    CheckCounts(ColCount(), RowCount(), v, fFixedRows);
    fFixedCols = v;
    StartAtFirstCell();
}

void TCustomGrid::SetFixedRows(int v) {
    if (v == fFixedRows) return;
    CheckCounts(ColCount(), RowCount(), fFixedCols, v);
    fFixedRows = v;
    StartAtFirstCell();
}

// New fixed counts start the grid at its first scrollable cell: top left, current cell and anchor
// all there. Keeping the old places left a grid described with no fixed column scrolled past its
// first column (the default count is 1), with the current cell in the second.
void TCustomGrid::StartAtFirstCell() {
    fLeftCol = fFixedCols;
    fTopRow = fFixedRows;
    fCol = fFixedCols;
    fRow = fFixedRows;
    fAnchor = {fCol, fRow};
    if (fEditorMode && fEditor) fEditor->UpdateContents();
    TopLeftChanged();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int v) {
    fDefaultColWidth = v;
    // A new default overwrites every column's custom width, including widths read from ColWidths.
    std::fill(fColWidths.begin(), fColWidths.end(), v);
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int v) {
    fDefaultRowHeight = v;
    std::fill(fRowHeights.begin(), fRowHeights.end(), v);
    if (fEditorMode && fEditor) fEditor->UpdateContents();
    Invalidate();
}

int TCustomGrid::ColWidths(int c) const {
    // Out-of-range columns report the default width, which lets the layout loops ask for any
    // index.
    if (c < 0 || c >= ColCount()) return fDefaultColWidth;
    return fColWidths[static_cast<size_t>(c)];
}

void TCustomGrid::SetColWidths(int c, int w) {
    if (c < 0 || c >= ColCount()) throw EInvalidGridOperation("Grid index out of range");
    // Negative widths are stored as 0.
    fColWidths[static_cast<size_t>(c)] = std::max(0, w);
    Invalidate();
}

int TCustomGrid::RowHeights(int r) const {
    if (r < 0 || r >= RowCount()) return fDefaultRowHeight;
    return fRowHeights[static_cast<size_t>(r)];
}

void TCustomGrid::SetRowHeights(int r, int h) {
    if (r < 0 || r >= RowCount()) throw EInvalidGridOperation("Grid index out of range");
    fRowHeights[static_cast<size_t>(r)] = std::max(0, h);
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int v) {
    fGridLineWidth = std::max(0, v);
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions o) {
    if (o == fOptions) return;
    fOptions = o;
    // Dropping goEditing ends editing. Adding goAlwaysShowEditor to an editable, focused grid
    // shows the editor at once.
    if (!o.Contains(goEditing)) HideEditor();
    else if (o.Contains(goAlwaysShowEditor) && Focused()) ShowEditor();
    // Row select keeps the anchor in the first scrollable column.
    if (o.Contains(goRowSelect)) fAnchor = {fFixedCols, fRow};
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor c) {
    fFixedColor = c;
    Invalidate();
}

void TCustomGrid::SetCol(int c) { FocusCell(c, fRow, true); }
void TCustomGrid::SetRow(int r) { FocusCell(fCol, r, true); }

bool TCustomGrid::SelectCell(int c, int r) {
    bool ok = true;
    OnSelectCell(this, c, r, ok);
    return ok;
}

bool TCustomGrid::FocusCell(int c, int r, bool moveAnchor) {
    // A grid without scrollable cells cannot focus one and reports false rather than throwing.
    if (ColCount() <= fFixedCols || RowCount() <= fFixedRows) return false;
    if (c < fFixedCols || c >= ColCount() || r < fFixedRows || r >= RowCount())
        throw EInvalidGridOperation("Grid index out of range");
    // Focusing the current cell again skips OnSelectCell and only resets the anchor when asked.
    if (c == fCol && r == fRow) {
        if (moveAnchor) fAnchor = {c, r};
        return true;
    }
    // OnSelectCell can veto the move, which leaves cell, anchor and editor as they were.
    if (!SelectCell(c, r)) return false;
    // Leaving a cell finishes its edit; the text is already in the cell, hiding keeps it there.
    bool wasEditing = fEditorMode;
    if (wasEditing && !fOptions.Contains(goAlwaysShowEditor)) HideEditor();
    fCol = c;
    fRow = r;
    // Without goRangeSelect the anchor always follows the current cell, so the selection stays one
    // cell.
    if (moveAnchor || !fOptions.Contains(goRangeSelect)) fAnchor = {c, r};
    if (fOptions.Contains(goRowSelect)) fAnchor.X = fFixedCols;
    MakeVisible(c, r);
    // With goAlwaysShowEditor the editor stays open and loads the new cell. If it was closed and
    // the grid is focused, it opens there.
    if (fEditorMode && fEditor) fEditor->UpdateContents();
    else if (fOptions.Contains(goAlwaysShowEditor) && Focused()) ShowEditor();
    Invalidate();
    return true;
}

TGridRect TCustomGrid::Selection() const {
    // The rectangle is normalised, so an anchor below or left of the current cell still gives
    // Left<=Right and Top<=Bottom.
    TGridRect s{std::min(fAnchor.X, fCol), std::min(fAnchor.Y, fRow), std::max(fAnchor.X, fCol),
                std::max(fAnchor.Y, fRow)};
    // Row select widens the rectangle to every scrollable column.
    if (fOptions.Contains(goRowSelect)) {
        s.Left = fFixedCols;
        s.Right = ColCount() - 1;
    }
    return s;
}

void TCustomGrid::SetSelection(TGridRect r) {
    // The current cell goes to the top left corner, the anchor to the far one.
    if (!FocusCell(r.Left, r.Top, true)) return;
    // The far corner is clamped into the scrollable area and used only with goRangeSelect.
    // Otherwise the selection is the top left cell.
    if (fOptions.Contains(goRangeSelect))
        fAnchor = {std::clamp(r.Right, fFixedCols, ColCount() - 1), std::clamp(r.Bottom, fFixedRows, RowCount() - 1)};
    Invalidate();
}

void TCustomGrid::SetTopRow(int r) {
    // The top row is kept between the first scrollable row and the last row.
    r = std::clamp(r, fFixedRows, std::max(fFixedRows, RowCount() - 1));
    if (r == fTopRow) return;
    fTopRow = r;
    TopLeftChanged();
    Invalidate();
}

void TCustomGrid::SetLeftCol(int c) {
    c = std::clamp(c, fFixedCols, std::max(fFixedCols, ColCount() - 1));
    if (c == fLeftCol) return;
    fLeftCol = c;
    TopLeftChanged();
    Invalidate();
}

int TCustomGrid::VisibleColCount() const {
    int x = 0;
    // The fixed columns come first. Each column counts with its grid line. Only columns that fit
    // whole are counted, so a column cut off at the right edge is not.
    for (int c = 0; c < fFixedCols; ++c) x += ColWidths(c) + fGridLineWidth;
    int n = 0;
    for (int c = fLeftCol; c < ColCount(); ++c) {
        x += ColWidths(c) + fGridLineWidth;
        if (x > ClientWidth()) break;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleRowCount() const {
    int y = 0;
    for (int r = 0; r < fFixedRows; ++r) y += RowHeights(r) + fGridLineWidth;
    int n = 0;
    for (int r = fTopRow; r < RowCount(); ++r) {
        y += RowHeights(r) + fGridLineWidth;
        if (y > ClientHeight()) break;
        ++n;
    }
    return n;
}

// This walks back from the last row while whole rows still fit. For example, a client height of
// 100, one fixed row of 24 and line width 1 leave 75. Rows of 25 fit three times (room 50, 25, 0),
// so with 10 rows the result is 7.
int TCustomGrid::MaxTopRow() const {
    int room = ClientHeight();
    for (int r = 0; r < fFixedRows; ++r) room -= RowHeights(r) + fGridLineWidth;
    int top = RowCount() - 1;
    for (int r = RowCount() - 1; r >= fFixedRows; --r) {
        room -= RowHeights(r) + fGridLineWidth;
        if (room < 0) break;
        top = r;
    }
    // When not even the last row fits, the result is still the last row, and never less than the
    // fixed count.
    return std::max(fFixedRows, top);
}

int TCustomGrid::MaxLeftCol() const {
    int room = ClientWidth();
    for (int c = 0; c < fFixedCols; ++c) room -= ColWidths(c) + fGridLineWidth;
    int left = ColCount() - 1;
    for (int c = ColCount() - 1; c >= fFixedCols; --c) {
        room -= ColWidths(c) + fGridLineWidth;
        if (room < 0) break;
        left = c;
    }
    return std::max(fFixedCols, left);
}

TScrollBarInfo TCustomGrid::ScrollBarInfo(TScrollBarKind kind) const {
    TScrollBarInfo info;
    bool vertical = kind == sbVertical;
    int count = vertical ? RowCount() : ColCount();
    int fixed = vertical ? fFixedRows : fFixedCols;
    // With no scrollable rows or columns, the default, empty info is returned.
    if (count <= fixed) return info;
    int maxPos = vertical ? MaxTopRow() : MaxLeftCol();
    int pos = vertical ? fTopRow : fLeftCol;
    info.Min = fixed;
    info.Max = count - 1;
    // With the example from MaxTopRow, 10 rows and a last top row of 7 give a page of 3, and
    // Max-Page+1=7.
    info.Page = count - maxPos;  // so MaxPos() is the last position that fills the client area
    info.Pos = pos;
    bool allowed = fScrollBars == ssBoth || fScrollBars == (vertical ? ssVertical : ssHorizontal);
    // The bar shows only when the ScrollBars setting allows that side and there is room to scroll,
    // or the grid is already scrolled.
    info.Visible = allowed && (maxPos > fixed || pos > fixed);
    return info;
}

void TCustomGrid::ScrollBarMoved(TScrollBarKind kind, int pos) {
    if (kind == sbVertical) SetTopRow(pos);
    else SetLeftCol(pos);
}

void TCustomGrid::MakeVisible(int c, int r) {
    // Cells in the fixed part never scroll. A cell above the top row becomes the top row.
    if (r >= fFixedRows) {
        if (r < fTopRow) SetTopRow(r);
        else
            while (r >= fTopRow + std::max(1, VisibleRowCount()) && fTopRow < r) SetTopRow(fTopRow + 1);
    }
    if (c >= fFixedCols) {
        if (c < fLeftCol) SetLeftCol(c);
        else
            while (c >= fLeftCol + std::max(1, VisibleColCount()) && fLeftCol < c) SetLeftCol(fLeftCol + 1);
    }
}

TRect TCustomGrid::CellRect(int c, int r) const {
    // Cells outside the grid or scrolled out before the top left give an empty rect.
    if (c < 0 || c >= ColCount() || r < 0 || r >= RowCount()) return {};
    if ((c >= fFixedCols && c < fLeftCol) || (r >= fFixedRows && r < fTopRow)) return {};
    int x = 0;
    // x sums the fixed columns before c, then the scrolled columns from fLeftCol up to c, each
    // with its grid line.
    for (int i = 0; i < fFixedCols && i < c; ++i) x += ColWidths(i) + fGridLineWidth;
    for (int i = std::max(fLeftCol, fFixedCols); i < c; ++i) x += ColWidths(i) + fGridLineWidth;
    int y = 0;
    for (int i = 0; i < fFixedRows && i < r; ++i) y += RowHeights(i) + fGridLineWidth;
    for (int i = std::max(fTopRow, fFixedRows); i < r; ++i) y += RowHeights(i) + fGridLineWidth;
    // A cell that starts past the client area is empty. One that starts inside keeps its full
    // size, even past the edge.
    if (x >= ClientWidth() || y >= ClientHeight()) return {};
    return {x, y, x + ColWidths(c), y + RowHeights(r)};
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
    TGridCoord g{-1, -1};
    // Each cell's span includes its grid line, and scrolled-out cells are skipped. A position past
    // the last cell leaves the index at -1.
    auto find = [&](int pos, int count, int fixed, int first, auto size, int& out) {
        int p = 0;
        for (int i = 0; i < count; ++i) {
            if (i >= fixed && i < first) continue;
            int e = p + size(i) + fGridLineWidth;
            if (pos >= p && pos < e) {
                out = i;
                return;
            }
            p = e;
        }
    };
    find(x, ColCount(), fFixedCols, fLeftCol, [this](int i) { return ColWidths(i); }, g.X);
    find(y, RowCount(), fFixedRows, fTopRow, [this](int i) { return RowHeights(i); }, g.Y);
    // A miss on either axis makes both coordinates -1.
    if (g.X < 0 || g.Y < 0) return {-1, -1};
    return g;
}

void TCustomGrid::MouseToCell(int x, int y, int& c, int& r) const {
    TGridCoord g = MouseCoord(x, y);
    c = g.X;
    r = g.Y;
}

// ---- Editing -------------------------------------------------------------------------------

std::string TCustomGrid::GetEditText(int c, int r) {
    std::string s;
    // With no handler the edit text is empty.
    OnGetEditText(this, c, r, s);
    return s;
}

void TCustomGrid::SetEditText(int c, int r, const std::string& value) { OnSetEditText(this, c, r, value); }

std::string TCustomGrid::GetEditMask(int c, int r) {
    std::string s;
    OnGetEditMask(this, c, r, s);
    return s;
}

bool TCustomGrid::CanEditShow() const {
    // Row-select grids never edit. Neither does a grid without scrollable cells or one being
    // destroyed.
    return fOptions.Contains(goEditing) && !fOptions.Contains(goRowSelect) && ColCount() > fFixedCols &&
           RowCount() > fFixedRows && !IsDestroying();
}

TInplaceEdit* TCustomGrid::CreateEditor() { return CreateObject<TInplaceEdit>(this); }

void TCustomGrid::ShowEditor() {
    if (!CanEditShow()) return;
    if (!fEditor) {
        // The virtual CreateEditor lets a derived grid supply another editor class, created only
        // once.
        fEditor = CreateEditor();
        fEditor->SetParent(this);
    }
    // The cell is scrolled into view first, because CellRect is empty for a scrolled-out cell.
    // fEditorMode is set before loading, which later changes test.
    MakeVisible(fCol, fRow);
    TRect r = CellRect(fCol, fRow);
    fEditor->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    fEditorMode = true;
    fEditor->UpdateContents();
    fEditor->SetVisible(true);
    if (Focused() && fEditor->CanFocus()) fEditor->SetFocus();
}

void TCustomGrid::HideEditor() {
    if (!fEditorMode) return;
    // The mode flag drops first, so HideEditor is a no-op on re-entry. An open pick list closes
    // without taking its line.
    fEditorMode = false;
    if (!fEditor) return;
    bool hadFocus = fEditor->Focused();
    if (auto* list = dynamic_cast<TInplaceEditList*>(fEditor)) list->CloseUp(false);
    fEditor->SetVisible(false);
    // The focus goes back to the grid only when the editor held it.
    if (hadFocus && CanFocus()) SetFocus();
}

void TCustomGrid::SetEditorMode(bool v) {
    if (v) ShowEditor();
    else HideEditor();
}

void TCustomGrid::UpdateText() {
    // This stores the editor's text when editing and the grid allows changes.
    if (fEditorMode && fEditor && CanEditModify()) SetEditText(fCol, fRow, fEditor->Text());
}

void TCustomGrid::DoEnter() {
    TCustomControl::DoEnter();
    if (fOptions.Contains(goAlwaysShowEditor) && !fEditorMode) ShowEditor();
}

void TCustomGrid::WMSetFocus(TMessage& msg) {
    InheritedMessage(msg, StaticClass());
    // The focus goes on to a shown editor once the grid's own focus change has finished.
    if (Focused() && fEditorMode && fEditor && fEditor->CanFocus()) fEditor->SetFocus();
}

// ---- Rows and columns ----------------------------------------------------------------------

void TCustomGrid::MoveRow(int from, int to) {
    if (from < 0 || from >= RowCount() || to < 0 || to >= RowCount()) throw EInvalidGridOperation("Grid index out of range");
    if (from == to) return;
    // The size travels with its row. The virtual RowMoved then moves any cell data and fires
    // OnRowMoved.
    int h = fRowHeights[static_cast<size_t>(from)];
    fRowHeights.erase(fRowHeights.begin() + from);
    fRowHeights.insert(fRowHeights.begin() + to, h);
    RowMoved(from, to);
    if (fEditorMode && fEditor) fEditor->UpdateContents();
    Invalidate();
}

void TCustomGrid::MoveColumn(int from, int to) {
    if (from < 0 || from >= ColCount() || to < 0 || to >= ColCount()) throw EInvalidGridOperation("Grid index out of range");
    if (from == to) return;
    int w = fColWidths[static_cast<size_t>(from)];
    fColWidths.erase(fColWidths.begin() + from);
    fColWidths.insert(fColWidths.begin() + to, w);
    ColumnMoved(from, to);
    if (fEditorMode && fEditor) fEditor->UpdateContents();
    Invalidate();
}

void TCustomGrid::RowMoved(int from, int to) { OnRowMoved(this, from, to); }
void TCustomGrid::ColumnMoved(int from, int to) { OnColumnMoved(this, from, to); }

void TCustomGrid::DeleteRow(int r) {
    if (r < 0 || r >= RowCount()) throw EInvalidGridOperation("Grid index out of range");
    // The row is moved to the end first, so shrinking the count drops it, together with its height
    // and TStringGrid cells.
    MoveRow(r, RowCount() - 1);
    SetRowCount(RowCount() - 1);
}

void TCustomGrid::DeleteColumn(int c) {
    if (c < 0 || c >= ColCount()) throw EInvalidGridOperation("Grid index out of range");
    MoveColumn(c, ColCount() - 1);
    SetColCount(ColCount() - 1);
}

void TCustomGrid::InsertRow(int r) {
    // r may equal RowCount, which appends. Otherwise the new last row is moved into place at r.
    if (r < 0 || r > RowCount()) throw EInvalidGridOperation("Grid index out of range");
    SetRowCount(RowCount() + 1);
    MoveRow(RowCount() - 1, r);
}

// ---- Keys and mouse ------------------------------------------------------------------------

uint32_t TCustomGrid::DialogCode() const {
    uint32_t code = DLGC_WANTARROWS;
    // Tab is taken only with goTabs and without row select. Characters are taken only when editing
    // is allowed.
    if (fOptions.Contains(goTabs) && !fOptions.Contains(goRowSelect)) code |= DLGC_WANTTAB;
    if (fOptions.Contains(goEditing)) code |= DLGC_WANTCHARS;
    return code;
}

void TCustomGrid::DefaultKeyDown(uint16_t key, TShiftState shift) {
    if (ColCount() <= fFixedCols || RowCount() <= fFixedRows) return;
    // Shift extends the selection only with range select and without row select.
    bool extend = shift.Contains(ssShift) && fOptions.Contains(goRangeSelect) && !fOptions.Contains(goRowSelect);
    bool ctrl = shift.Contains(ssCtrl);
    int c = fCol, r = fRow;
    int lastC = ColCount() - 1, lastR = RowCount() - 1;
    int page = std::max(1, VisibleRowCount());
    switch (key) {
        case VK_UP: --r; break;
        case VK_DOWN: ++r; break;
        case VK_LEFT: if (!fOptions.Contains(goRowSelect)) --c; break;
        case VK_RIGHT: if (!fOptions.Contains(goRowSelect)) ++c; break;
        case VK_PRIOR: r -= page; break;
        case VK_NEXT: r += page; break;
        // Home always goes to the first scrollable column, and with Ctrl also to the first row.
        // End goes to the last column, and with Ctrl to the last row.
        case VK_HOME: if (ctrl) r = fFixedRows; c = fFixedCols; break;
        case VK_END: if (ctrl) r = lastR; c = lastC; break;
        case VK_TAB:
            if (!fOptions.Contains(goTabs)) return;
            if (shift.Contains(ssShift)) {
                // Tab wraps to the next row's first column, Shift+Tab to the previous row's last.
                // Both wrap around the whole grid and always collapse the selection.
                if (--c < fFixedCols) {
                    c = lastC;
                    if (--r < fFixedRows) r = lastR;
                }
            } else if (++c > lastC) {
                c = fFixedCols;
                if (++r > lastR) r = fFixedRows;
            }
            extend = false;
            break;
        case VK_F2:
            if (fOptions.Contains(goEditing)) ShowEditor();
            return;
        default: return;
    }
    // Every move is clamped into the scrollable area. Page moves past either end land on the first
    // or last row.
    c = std::clamp(c, fFixedCols, lastC);
    r = std::clamp(r, fFixedRows, lastR);
    FocusCell(c, r, !extend);
}

void TCustomGrid::DefaultChar(char key) {
    if (!fOptions.Contains(goEditing)) return;
    if (key == '\r') {
        // Enter toggles editing, except with goAlwaysShowEditor, where the editor never closes.
        if (fOptions.Contains(goAlwaysShowEditor)) return;
        if (fEditorMode) HideEditor();
        else ShowEditor();
        return;
    }
    if (CellKeyPress(key)) return;
    unsigned char u = static_cast<unsigned char>(key);
    // Control characters, DEL (127), rejected keys and unmodifiable cells start no edit.
    if (u < 32 || u == 127 || !CanEditAcceptKey(key) || !CanEditModify()) return;
    // Typing on a cell starts editing it with that character (replacing the cell's text).
    if (!fEditorMode) {
        ShowEditor();
        // The editor's text is selected, so the typed character replaces the cell's text.
        if (fEditor) fEditor->SelectAll();
    }
    if (fEditorMode && fEditor) fEditor->DefaultChar(key);
}

int TCustomGrid::SizingColumnAt(int x, int y) const {
    if (!fOptions.Contains(goColSizing)) return -1;
    int rowsTop = 0;
    for (int r = 0; r < fFixedRows; ++r) rowsTop += RowHeights(r) + fGridLineWidth;
    // With fixed rows, sizing works only in the fixed header band. Without them, any height of the
    // grid qualifies.
    if (y >= rowsTop && fFixedRows > 0) return -1;
    for (int c = 0; c < ColCount(); ++c) {
        TRect cr = CellRect(c, 0);
        if (cr.Width() == 0 && cr.Right == 0) continue;
        // A column is sized by pressing within 2 of its right edge in row 0. Columns whose rect is
        // empty are skipped.
        if (std::abs(x - cr.Right) <= 2) return c;
    }
    return -1;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    fSizingCol = SizingColumnAt(x, y);
    if (fSizingCol >= 0) {
        fSizingStartX = x;
        // Sizing records the start point and width, so MouseMove and MouseUp set width = start
        // width + horizontal drag, never below 0.
        fSizingStartWidth = ColWidths(fSizingCol);
        return;
    }
    TGridCoord g = MouseCoord(x, y);
    // Clicks on fixed cells or outside all cells do not move the current cell.
    if (g.X < fFixedCols || g.Y < fFixedRows) return;
    bool extend = shift.Contains(ssShift) && fOptions.Contains(goRangeSelect);
    bool same = g.X == fCol && g.Y == fRow;
    FocusCell(g.X, g.Y, !extend);
    // A second click on the current cell starts editing.
    if (same && fOptions.Contains(goEditing) && !fEditorMode) ShowEditor();
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (fSizingCol >= 0 && shift.Contains(ssLeft)) SetColWidths(fSizingCol, std::max(0, fSizingStartWidth + x - fSizingStartX));
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (fSizingCol >= 0) {
        SetColWidths(fSizingCol, std::max(0, fSizingStartWidth + x - fSizingStartX));
        fSizingCol = -1;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::Resize() {
    TCustomControl::Resize();
    // The editor follows its cell when the grid's size changes.
    if (fEditorMode && fEditor) {
        TRect r = CellRect(fCol, fRow);
        fEditor->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
}

// ---- Painting ------------------------------------------------------------------------------

void TCustomGrid::DrawCell(TCanvas& canvas, int c, int r, const TRect& rect, TGridDrawState state) {
    (void)canvas;
    OnDrawCell(this, c, r, rect, state);
}

void TCustomGrid::PaintTo(TCanvas& canvas) {
    canvas.Brush()->SetColor(fColor);
    canvas.FillRect(ClientRect());
    TGridRect sel = Selection();
    for (int r = 0; r < RowCount(); ++r) {
        for (int c = 0; c < ColCount(); ++c) {
            TRect rc = CellRect(c, r);
            if (rc.Width() <= 0 || rc.Height() <= 0) continue;
            TGridDrawState st;
            bool fixed = c < fFixedCols || r < fFixedRows;
            if (fixed) st.Include(gdFixed);
            else {
                if (c == fCol && r == fRow) st.Include(gdFocused);
                if (sel.Contains(c, r)) st.Include(gdSelected);
            }
            canvas.Font()->Assign(fFont.get());
            if (fDefaultDrawing) {
                // Selected cells are highlighted. The focused cell is highlighted only with
                // goDrawFocusSelected or goRowSelect.
                TColor bg = fixed ? fFixedColor : fColor;
                if (st.Contains(gdSelected) && (!st.Contains(gdFocused) || fOptions.Contains(goDrawFocusSelected) ||
                                                fOptions.Contains(goRowSelect))) {
                    bg = clHighlight;
                    canvas.Font()->SetColor(clHighlightText);
                }
                canvas.Brush()->SetColor(bg);
                canvas.FillRect(rc);
            }
            // DrawCell runs after the background is filled, so its drawing lies on top. The focus
            // frame is drawn only while the editor is closed.
            DrawCell(canvas, c, r, rc, st);
            if (fDefaultDrawing && st.Contains(gdFocused) && !fEditorMode) canvas.DrawFocusRect(rc);
            bool vert = fixed ? fOptions.Contains(goFixedVertLine) : fOptions.Contains(goVertLine);
            bool horz = fixed ? fOptions.Contains(goFixedHorzLine) : fOptions.Contains(goHorzLine);
            canvas.Pen()->SetColor(fixed ? clBlack : clSilver);
            // Lines are drawn along each cell's right and bottom edges, black for fixed cells and
            // silver for others.
            if (vert && fGridLineWidth > 0) {
                canvas.MoveTo(rc.Right, rc.Top);
                canvas.LineTo(rc.Right, rc.Bottom + 1);
            }
            if (horz && fGridLineWidth > 0) {
                canvas.MoveTo(rc.Left, rc.Bottom);
                canvas.LineTo(rc.Right + 1, rc.Bottom);
            }
        }
    }
}

bool TCustomGrid::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    bool cols = SameName(name, "ColWidths"), rows = SameName(name, "RowHeights");
    if (!cols && !rows) return TCustomControl::ReadDefinedProperty(name, value);
    std::vector<std::string> items = value.StringList();
    // Items past the current count are read and checked, but not stored. Missing items leave the
    // existing sizes.
    for (size_t i = 0; i < items.size(); ++i) {
        int v = ListInt(items[i]);
        if (cols && static_cast<int>(i) < ColCount()) fColWidths[i] = v;
        if (rows && static_cast<int>(i) < RowCount()) fRowHeights[i] = v;
    }
    return true;
}

// ---- TDrawGrid -----------------------------------------------------------------------------

namespace {
template <class B>
void PublishGrid(B& b) {
    b.Publish({"Align", "Anchors", "BorderStyle", "Color", "ColCount", "Ctl3D", "DefaultColWidth",
               "DefaultRowHeight", "DefaultDrawing", "DragCursor", "DragKind", "DragMode", "Enabled", "FixedColor",
               "FixedCols", "RowCount", "FixedRows", "Font", "GridLineWidth", "Options",
               "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ScrollBars", "ShowHint",
               "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock",
               "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnStartDock", "OnStartDrag"});
}
}  // namespace

PLAT_REGISTER_CLASS(TDrawGrid, TCustomGrid) {
    PublishGrid(b);
    b.Event("OnColumnMoved", &TDrawGrid::OnColumnMoved);
    b.Event("OnDrawCell", &TDrawGrid::OnDrawCell);
    b.Event("OnGetEditMask", &TDrawGrid::OnGetEditMask);
    b.Event("OnGetEditText", &TDrawGrid::OnGetEditText);
    b.Event("OnRowMoved", &TDrawGrid::OnRowMoved);
    b.Event("OnSelectCell", &TDrawGrid::OnSelectCell);
    b.Event("OnSetEditText", &TDrawGrid::OnSetEditText);
    b.Event("OnTopLeftChanged", &TDrawGrid::OnTopLeftChanged);
}

// ---- TStringGrid ---------------------------------------------------------------------------

namespace {
// A column or a row of a string grid seen as a string list.
class TStringGridStrings : public TStrings {
public:
    TStringGridStrings(TStringGrid* grid, bool column, int index) : fGrid(grid), fColumn(column), fIndex(index) {}
    std::string Get(int i) const override {
        CheckIndex(i, GetCount());
        return fColumn ? fGrid->Cells(fIndex, i) : fGrid->Cells(i, fIndex);
    }
    int GetCount() const override { return fColumn ? fGrid->RowCount() : fGrid->ColCount(); }
    void Put(int i, const std::string& s) override {
        CheckIndex(i, GetCount());
        if (fColumn) fGrid->SetCells(fIndex, i, s);
        else fGrid->SetCells(i, fIndex, s);
    }
    TObject* GetObject(int i) const override {
        CheckIndex(i, GetCount());
        return fColumn ? fGrid->Objects(fIndex, i) : fGrid->Objects(i, fIndex);
    }
    void PutObject(int i, TObject* o) override {
        CheckIndex(i, GetCount());
        if (fColumn) fGrid->SetObjects(fIndex, i, o);
        else fGrid->SetObjects(i, fIndex, o);
    }
    // The list has as many lines as the grid has cells in that direction: clearing empties
    // them, adding fills the first empty-from-the-end line, inserting and deleting are refused.
    void Clear() override {
        for (int i = 0; i < GetCount(); ++i) {
            Put(i, "");
            PutObject(i, nullptr);
        }
        fAdded = 0;
    }
    int Add(const std::string& s) override { return AddObject(s, nullptr); }
    int AddObject(const std::string& s, TObject* o) override {
        // Adding past the last line is an error, so at most GetCount() lines can be added after a
        // clear.
        if (fAdded >= GetCount()) Error("List index out of bounds (%d)", fAdded);
        Put(fAdded, s);
        PutObject(fAdded, o);
        return fAdded++;
    }
    void Delete(int i) override { Error("Grid rows and columns cannot delete lines (%d)", i); }
    void Insert(int i, const std::string& s) override {
        // Inserting only at the next line to add acts as Add. Any other position is refused.
        if (i == fAdded) {
            AddObject(s, nullptr);
            return;
        }
        Error("Grid rows and columns cannot insert lines (%d)", i);
    }

private:
    TStringGrid* fGrid;
    bool fColumn;
    int fIndex;
    int fAdded = 0;
};
}  // namespace

PLAT_REGISTER_CLASS(TStringGrid, TDrawGrid) {}

// The base constructor cannot reach this class's SizeChanged, so the cell storage for the initial
// 5 by 5 is made here.
TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) { SizeChanged(0, 0); }

TStringGrid::~TStringGrid() = default;

void TStringGrid::SizeChanged(int, int) {
    size_t cols = static_cast<size_t>(ColCount()), rows = static_cast<size_t>(RowCount());
    // Rows of cells grow with empty texts and null objects. Per-column and per-row lists past the
    // new counts are destroyed with their slots.
    fCells.resize(rows);
    for (auto& row : fCells) row.resize(cols);
    fColLists.resize(cols);
    fRowLists.resize(rows);
}

void TStringGrid::CheckCell(int c, int r) const {
    if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount()) throw EInvalidGridOperation("Grid index out of range");
}

std::string TStringGrid::Cells(int c, int r) const {
    // Reading outside the grid gives an empty text. Writing there throws.
    if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount()) return {};
    return fCells[static_cast<size_t>(r)][static_cast<size_t>(c)].Text;
}

void TStringGrid::SetCells(int c, int r, const std::string& s) {
    CheckCell(c, r);
    fCells[static_cast<size_t>(r)][static_cast<size_t>(c)].Text = s;
    // An editor showing this cell follows the new text.
    if (fEditorMode && fEditor && c == fCol && r == fRow && fEditor->Text() != s) fEditor->UpdateContents();
    Invalidate();
}

TObject* TStringGrid::Objects(int c, int r) const {
    if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount()) return nullptr;
    return fCells[static_cast<size_t>(r)][static_cast<size_t>(c)].Obj;
}

void TStringGrid::SetObjects(int c, int r, TObject* o) {
    CheckCell(c, r);
    fCells[static_cast<size_t>(r)][static_cast<size_t>(c)].Obj = o;
}

TStrings* TStringGrid::Cols(int c) {
    // The row index 0 only checks the column, so Cols throws when there are no rows. The list is
    // created on first request and then reused.
    CheckCell(c, 0);
    auto& p = fColLists[static_cast<size_t>(c)];
    if (!p) p = std::make_unique<TStringGridStrings>(this, true, c);
    return p.get();
}

TStrings* TStringGrid::Rows(int r) {
    CheckCell(0, r);
    auto& p = fRowLists[static_cast<size_t>(r)];
    if (!p) p = std::make_unique<TStringGridStrings>(this, false, r);
    return p.get();
}

std::string TStringGrid::GetEditText(int c, int r) {
    // The handler sees the cell's text and may replace it.
    std::string s = Cells(c, r);
    OnGetEditText(this, c, r, s);
    return s;
}

void TStringGrid::SetEditText(int c, int r, const std::string& value) {
    // Changes from the editor are stored quietly, with no editor refresh, because the editor
    // already shows them. Then OnSetEditText fires.
    if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount()) return;
    fCells[static_cast<size_t>(r)][static_cast<size_t>(c)].Text = value;
    Invalidate();
    TDrawGrid::SetEditText(c, r, value);
}

void TStringGrid::RowMoved(int from, int to) {
    // The whole row of cells moves with its height before OnRowMoved fires.
    auto row = std::move(fCells[static_cast<size_t>(from)]);
    fCells.erase(fCells.begin() + from);
    fCells.insert(fCells.begin() + to, std::move(row));
    TDrawGrid::RowMoved(from, to);
}

void TStringGrid::ColumnMoved(int from, int to) {
    for (auto& row : fCells) {
        TCell cell = std::move(row[static_cast<size_t>(from)]);
        row.erase(row.begin() + from);
        row.insert(row.begin() + to, std::move(cell));
    }
    TDrawGrid::ColumnMoved(from, to);
}

void TStringGrid::DrawCellText(TCanvas& canvas, int c, int r, const TRect& rect, TGridDrawState) {
    // A clear brush keeps the background PaintTo filled. The text starts 2 in from the top left
    // corner.
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(c, r));
    canvas.Brush()->SetStyle(bsSolid);
}

void TStringGrid::DrawCell(TCanvas& canvas, int c, int r, const TRect& rect, TGridDrawState state) {
    // The default text goes first, so an OnDrawCell handler draws over it.
    if (fDefaultDrawing) DrawCellText(canvas, c, r, rect, state);
    TDrawGrid::DrawCell(canvas, c, r, rect, state);
}

}  // namespace plat
