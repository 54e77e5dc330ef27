/*
 * A string grid that puts sparse per-cell, per-column and per-row settings for alignment, cell
 * editors, fonts and hints over the base grid. Cell settings are kept in maps keyed by (col, row),
 * and line settings in maps keyed by index. Lookups try the cell first, then the column, then the
 * row, then the grid's default. Editors and fonts are created on first request. A size change
 * drops settings beyond the new bounds, and a column or row move renumbers the keys so each
 * setting follows its line. Check-box cells are toggled by the space key, by a click in the
 * in-place editor, or by a mouse-down on the current cell, and they store their editor's checked
 * or unchecked text in the cell itself.
 */
#include "platform/widgets/AlignGrid.h"

#include <algorithm>

#include "platform/forms/DfmReader.h"

namespace plat {

// The names are listed in the declaration order of TCellEditStyle, so each name reads back as the
// value at the same position.
PLAT_DEFINE_ENUM(TCellEditStyle, "cesEdit", "cesEllipsis", "cesPickList", "cesCheckBox")

namespace {
// A number of a description list; anything else is a read error.
int ListInt(const std::string& s) {
    // The used count rejects trailing characters. For example, "12" gives 12, while "12a" stops
    // with used == 2 out of 3 and becomes a read error. Anything stoi rejects, non-numeric or out
    // of int range, also ends in EReadError.
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        if (used == s.size()) return v;
    } catch (const std::exception&) {
    }
    throw EReadError("Invalid number in list: " + s);
}
}  // namespace

namespace {
// Where index i goes when the line at `from` moves to `to`.
int Moved(int i, int from, int to) {
    // Moved keeps the order of the other lines. For a move from 1 to 3, index 1 becomes 3, index 2
    // becomes 1 and index 3 becomes 2. For a move from 3 to 1, index 3 becomes 1, index 1 becomes
    // 2 and index 2 becomes 3. Indices outside the moved range stay as they are.
    if (i == from) return to;
    if (from < to && i > from && i <= to) return i - 1;
    if (from > to && i >= to && i < from) return i + 1;
    return i;
}
template <class M>
void RemapInts(M& m, int from, int to) {
    // A fresh map is built because changing keys in place would collide mid-walk. Moved is a
    // one-to-one mapping, so no two entries land on the same key in out.
    M out;
    for (auto& [k, v] : m) out[Moved(k, from, to)] = std::move(v);
    m = std::move(out);
}
template <class M>
void RemapPairs(M& m, int from, int to, bool column) {
    M out;
    for (auto& [k, v] : m) {
        auto key = k;
        // A column move renumbers only the column half of each key, and a row move only the row
        // half.
        if (column) key.first = Moved(k.first, from, to);
        else key.second = Moved(k.second, from, to);
        out[key] = std::move(v);
    }
    m = std::move(out);
}
template <class M>
void DropInts(M& m, int count) {
    // erase returns the following iterator, which keeps the loop valid while it removes every
    // entry at index count or beyond.
    for (auto it = m.begin(); it != m.end();) it = it->first >= count ? m.erase(it) : std::next(it);
}
template <class M>
void DropPairs(M& m, int cols, int rows) {
    for (auto it = m.begin(); it != m.end();)
        it = (it->first.first >= cols || it->first.second >= rows) ? m.erase(it) : std::next(it);
}
}  // namespace

// ---- TCellEditor ---------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCellEditor, TPersistent) {
    b.Property("Style", &TCellEditor::Style, &TCellEditor::SetStyle);
    b.Property("Items", &TCellEditor::Items, &TCellEditor::SetItems);
    b.Property("CheckedText", &TCellEditor::CheckedText, &TCellEditor::SetCheckedText);
    b.Property("UncheckedText", &TCellEditor::UncheckedText, &TCellEditor::SetUncheckedText);
}

// Each editor owns its own item list. SetItems copies lines into it with Assign and does not take
// over the list it is given.
TCellEditor::TCellEditor() : fItems(std::make_unique<TStringList>()) {}
TCellEditor::~TCellEditor() = default;

void TCellEditor::SetStyle(TCellEditStyle s) {
    // An unchanged style does not fire OnChanged. The check-text setters never fire it.
    if (s == fStyle) return;
    fStyle = s;
    if (OnChanged) OnChanged();
}

void TCellEditor::SetItems(TStrings* s) {
    fItems->Assign(s);
    if (OnChanged) OnChanged();
}

void TCellEditor::Assign(TPersistent* source) {
    // Copies style, items and both check texts but leaves OnChanged alone, so the copy keeps
    // refreshing its own grid. No OnChanged is fired here.
    if (auto* e = dynamic_cast<TCellEditor*>(source)) {
        fStyle = e->fStyle;
        fItems->Assign(e->fItems.get());
        fChecked = e->fChecked;
        fUnchecked = e->fUnchecked;
        return;
    }
    TPersistent::Assign(source);
}

// ---- TStringAlignGrid ----------------------------------------------------------------------

PLAT_REGISTER_CLASS(TStringAlignGrid, TStringGrid) {
    b.Property("Alignment", &TStringAlignGrid::Alignment, &TStringAlignGrid::SetAlignment).Default(taLeftJustify);
    b.Property("ShowCellHints", &TStringAlignGrid::ShowCellHints, &TStringAlignGrid::SetShowCellHints).Default(1);
    b.Event("OnShowHintCell", &TStringAlignGrid::OnShowHintCell);
    b.Event("OnEditButtonClick", &TStringAlignGrid::OnEditButtonClick);
    b.Publish({"Hint"});
}

TStringAlignGrid::TStringAlignGrid(TComponent* owner) : TStringGrid(owner) {}
TStringAlignGrid::~TStringAlignGrid() = default;

void TStringAlignGrid::SetAlignment(TAlignment a) {
    fAlignment = a;
    Invalidate();
}
void TStringAlignGrid::SetAlignCell(int c, int r, TAlignment a) {
    // CheckCell validates the coordinates before an entry is made. The column and row setters pass
    // 0 for the other index, so only the given index is really under test.
    CheckCell(c, r);
    fCellAlign[{c, r}] = a;
    Invalidate();
}
void TStringAlignGrid::SetAlignCol(int c, TAlignment a) {
    CheckCell(c, 0);
    fColAlign[c] = a;
    Invalidate();
}
void TStringAlignGrid::SetAlignRow(int r, TAlignment a) {
    CheckCell(0, r);
    fRowAlign[r] = a;
    Invalidate();
}
// The Reset functions remove the setting without calling Invalidate, so the change shows at the
// next repaint.
void TStringAlignGrid::ResetAlignCell(int c, int r) { fCellAlign.erase({c, r}); }
void TStringAlignGrid::ResetAlignCol(int c) { fColAlign.erase(c); }
void TStringAlignGrid::ResetAlignRow(int r) { fRowAlign.erase(r); }

TAlignment TStringAlignGrid::CellAlignment(int c, int r) const {
    // For example, a cell at (2, 3) with column 2 set to right and row 3 set to centre is drawn
    // right-justified, because the column is looked up before the row.
    if (auto it = fCellAlign.find({c, r}); it != fCellAlign.end()) return it->second;
    if (auto it = fColAlign.find(c); it != fColAlign.end()) return it->second;
    if (auto it = fRowAlign.find(r); it != fRowAlign.end()) return it->second;
    return fAlignment;
}

// ---- Editors -------------------------------------------------------------------------------

// An editor whose change shows at once in the in-place editor of the current cell (a style set
// while the editor is shown, say), not only after the next move.
std::unique_ptr<TCellEditor> TStringAlignGrid::NewCellEditor() {
    auto e = std::make_unique<TCellEditor>();
    // The lambda captures the grid, which is safe here because the grid's maps own the editor. It
    // refreshes only while the in-place editor is shown.
    e->OnChanged = [this] {
        if (fEditorMode && fEditor) fEditor->UpdateContents();
    };
    return e;
}

TCellEditor* TStringAlignGrid::CellEditor(int c, int r) {
    CheckCell(c, r);
    // operator[] inserts an empty pointer the first time, which is then filled. Later calls return
    // the same editor, so settings made on it persist.
    auto& p = fCellEditors[{c, r}];
    if (!p) p = NewCellEditor();
    return p.get();
}
TCellEditor* TStringAlignGrid::ColEditor(int c) {
    CheckCell(c, 0);
    auto& p = fColEditors[c];
    if (!p) p = NewCellEditor();
    return p.get();
}
TCellEditor* TStringAlignGrid::RowEditor(int r) {
    CheckCell(0, r);
    auto& p = fRowEditors[r];
    if (!p) p = NewCellEditor();
    return p.get();
}
void TStringAlignGrid::ClearCellEditor(int c, int r) { fCellEditors.erase({c, r}); }
void TStringAlignGrid::ClearColEditor(int c) { fColEditors.erase(c); }
void TStringAlignGrid::ClearRowEditor(int r) { fRowEditors.erase(r); }

TCellEditor* TStringAlignGrid::EditorFor(int c, int r) const {
    if (auto it = fCellEditors.find({c, r}); it != fCellEditors.end()) return it->second.get();
    if (auto it = fColEditors.find(c); it != fColEditors.end()) return it->second.get();
    if (auto it = fRowEditors.find(r); it != fRowEditors.end()) return it->second.get();
    return nullptr;
}

bool TStringAlignGrid::IsCheckCell(int c, int r) const {
    TCellEditor* e = EditorFor(c, r);
    // Cells in the fixed rows or fixed columns are never check boxes, even when a check-box editor
    // applies to their line.
    return e && e->Style() == cesCheckBox && c >= fFixedCols && r >= fFixedRows;
}

bool TStringAlignGrid::Checked(int c, int r) const {
    TCellEditor* e = EditorFor(c, r);
    // The cell counts as checked only when its text equals CheckedText exactly. Any other text,
    // including an empty cell, reads as unchecked. The editor's style is not tested here.
    return e && Cells(c, r) == e->CheckedText();
}

void TStringAlignGrid::SetChecked(int c, int r, bool v) {
    TCellEditor* e = EditorFor(c, r);
    // The value is written through SetEditText. The shown in-place editor is refreshed only when
    // it sits on this same cell.
    if (!e || e->Style() != cesCheckBox) throw EInvalidGridOperation("Cell is not a check box");
    std::string text = v ? e->CheckedText() : e->UncheckedText();
    SetEditText(c, r, text);
    if (fEditorMode && fEditor && c == fCol && r == fRow) fEditor->UpdateContents();
}

// Any text other than CheckedText is treated as unchecked, so a cell holding "x" toggles to
// CheckedText.
void TStringAlignGrid::ToggleCheck(int c, int r) { SetChecked(c, r, !Checked(c, r)); }

// Check-box cells get esSimple as well; their behaviour comes from the key, click and mouse
// overrides below.
TEditStyle TStringAlignGrid::GetEditStyle(int c, int r) {
    TCellEditor* e = EditorFor(c, r);
    if (!e) return esSimple;
    if (e->Style() == cesEllipsis) return esEllipsis;
    if (e->Style() == cesPickList) return esPickList;
    return esSimple;
}

void TStringAlignGrid::GetPickListItems(int c, int r, TStrings* items) {
    TCellEditor* e = EditorFor(c, r);
    // The list is cleared for cells without a pick list, so lines left over from another cell
    // never show.
    if (e && e->Style() == cesPickList) items->Assign(e->Items());
    else items->Clear();
}

// A list-capable in-place editor is needed for the ellipsis button and the pick list that
// GetEditStyle can ask for.
TInplaceEdit* TStringAlignGrid::CreateEditor() { return CreateObject<TInplaceEditList>(this); }

bool TStringAlignGrid::CanEditAcceptKey(char key) const {
    (void)key;
    // On a check-box cell no key is typed into the in-place editor, whatever the key is.
    return !IsCheckCell(fCol, fRow);
}

bool TStringAlignGrid::CellKeyPress(char key) {
    // Keys pressed outside check-box cells are left to the grid by returning false.
    if (!IsCheckCell(fCol, fRow)) return false;
    if (key == ' ' && CanEditModify()) ToggleCheck(fCol, fRow);
    // Nothing else is typed into a check box.
    return static_cast<unsigned char>(key) >= 32;
}

void TStringAlignGrid::EditorClicked() {
    if (IsCheckCell(fCol, fRow) && CanEditModify()) ToggleCheck(fCol, fRow);
}

void TStringAlignGrid::EditButtonClicked() { OnEditButtonClick(this); }

void TStringAlignGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TStringGrid::MouseDown(button, shift, x, y);
    // The base handling runs first. Only the left button counts, and not while a column is being
    // sized. The toggle happens only if the clicked cell is already the current one, so the first
    // click merely selects it.
    if (button != mbLeft || fSizingCol >= 0) return;
    TGridCoord g = MouseCoord(x, y);
    if (g.X == fCol && g.Y == fRow && IsCheckCell(g.X, g.Y) && CanEditModify()) ToggleCheck(g.X, g.Y);
}

// ---- Hints ---------------------------------------------------------------------------------

std::string TStringAlignGrid::CellHint(int c, int r) const {
    auto it = fHints.find({c, r});
    return it == fHints.end() ? std::string() : it->second;
}

void TStringAlignGrid::SetCellHint(int c, int r, const std::string& s) {
    CheckCell(c, r);
    // An empty hint removes the entry, so HintCells lists only cells that have text.
    if (s.empty()) fHints.erase({c, r});
    else fHints[{c, r}] = s;
}

bool TStringAlignGrid::HintForCell(int c, int r, std::string& hint) {
    // Outside the grid, false is returned and hint is left untouched.
    if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount()) return false;
    // The cell's own hint is used while ShowCellHints is on; otherwise, or when the cell has none,
    // the grid's Hint. The handler may rewrite the text or clear canShow, and an empty result
    // shows nothing.
    hint = fShowCellHints ? CellHint(c, r) : std::string();
    if (hint.empty()) hint = fHint;
    bool canShow = true;
    OnShowHintCell(this, c, r, hint, canShow);
    return canShow && !hint.empty();
}

bool TStringAlignGrid::HintAt(int x, int y, std::string& hint) {
    TGridCoord g = MouseCoord(x, y);
    return HintForCell(g.X, g.Y, hint);
}

// ---- Fonts ---------------------------------------------------------------------------------

TFont* TStringAlignGrid::NewFont() {
    // Each new font starts as a copy of the grid's font and then goes its own way. The callers put
    // the raw pointer straight into a unique_ptr.
    auto* f = new TFont();
    f->Assign(fFont.get());
    return f;
}

TFont* TStringAlignGrid::CellFont(int c, int r) {
    CheckCell(c, r);
    auto& p = fCellFonts[{c, r}];
    if (!p) p.reset(NewFont());
    return p.get();
}
TFont* TStringAlignGrid::ColFont(int c) {
    CheckCell(c, 0);
    auto& p = fColFonts[c];
    if (!p) p.reset(NewFont());
    return p.get();
}
TFont* TStringAlignGrid::RowFont(int r) {
    CheckCell(0, r);
    auto& p = fRowFonts[r];
    if (!p) p.reset(NewFont());
    return p.get();
}
TFont* TStringAlignGrid::FixedColFont(int c) {
    CheckCell(c, 0);
    auto& p = fFixedColFonts[c];
    if (!p) p.reset(NewFont());
    return p.get();
}
TFont* TStringAlignGrid::FixedRowFont(int r) {
    CheckCell(0, r);
    auto& p = fFixedRowFonts[r];
    if (!p) p.reset(NewFont());
    return p.get();
}

void TStringAlignGrid::ResetFonts() {
    fCellFonts.clear();
    fColFonts.clear();
    fRowFonts.clear();
    fFixedColFonts.clear();
    fFixedRowFonts.clear();
}

// With one fixed row and one fixed column, cell (2, 0) uses FixedColFont(2), cell (0, 3) uses
// FixedRowFont(3), and cell (2, 3) uses ColFont(2), else RowFont(3). Corner cell (0, 0) tries the
// fixed column font first. Column and row fonts apply only to non-fixed cells.
const TFont* TStringAlignGrid::FontFor(int c, int r) const {
    if (auto it = fCellFonts.find({c, r}); it != fCellFonts.end()) return it->second.get();
    if (r < fFixedRows)
        if (auto it = fFixedColFonts.find(c); it != fFixedColFonts.end()) return it->second.get();
    if (c < fFixedCols)
        if (auto it = fFixedRowFonts.find(r); it != fFixedRowFonts.end()) return it->second.get();
    if (c >= fFixedCols && r >= fFixedRows) {
        if (auto it = fColFonts.find(c); it != fColFonts.end()) return it->second.get();
        if (auto it = fRowFonts.find(r); it != fRowFonts.end()) return it->second.get();
    }
    return fFont.get();
}

std::vector<TFont*> TStringAlignGrid::AllFonts() const {
    // The pointers stay owned by the grid. They become invalid after ResetFonts, or after a resize
    // drops their entries.
    std::vector<TFont*> out;
    for (auto& [k, f] : fCellFonts) out.push_back(f.get());
    for (auto* m : {&fColFonts, &fRowFonts, &fFixedColFonts, &fFixedRowFonts})
        for (auto& [k, f] : *m) out.push_back(f.get());
    return out;
}

std::vector<TStrings*> TStringAlignGrid::AllEditorItems() const {
    std::vector<TStrings*> out;
    for (auto& [k, e] : fCellEditors) out.push_back(e->Items());
    for (auto& [k, e] : fColEditors) out.push_back(e->Items());
    for (auto& [k, e] : fRowEditors) out.push_back(e->Items());
    return out;
}

std::vector<TGridCoord> TStringAlignGrid::HintCells() const {
    std::vector<TGridCoord> out;
    for (auto& [k, h] : fHints) out.push_back({k.first, k.second});
    return out;
}

// ---- Drawing, storage ----------------------------------------------------------------------

void TStringAlignGrid::DrawCellText(TCanvas& canvas, int c, int r, const TRect& rect, TGridDrawState state) {
    // The canvas colour from before the font is copied is restored for selected but unfocused
    // cells.
    TColor keep = canvas.Font()->Color();
    // const_cast is needed only because Assign takes a non-const pointer.
    canvas.Font()->Assign(const_cast<TFont*>(FontFor(c, r)));
    if (state.Contains(gdSelected) && !state.Contains(gdFocused)) canvas.Font()->SetColor(keep);
    std::string text = Cells(c, r);
    int w = canvas.TextWidth(text);
    int x = rect.Left + 2;
    // Check-box cells are always centred. For a rect from 10 to 70 and a text 20 wide, left gives
    // x = 12, centre gives 10 + 40 / 2 = 30, and right gives 70 - 20 - 2 = 48.
    TAlignment a = IsCheckCell(c, r) ? taCenter : CellAlignment(c, r);
    if (a == taRightJustify) x = rect.Right - w - 2;
    else if (a == taCenter) x = rect.Left + (rect.Width() - w) / 2;
    // A clear brush keeps TextRect from painting over the background already drawn. Solid is
    // restored afterwards.
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextRect(rect, x, rect.Top + 2, text);
    canvas.Brush()->SetStyle(bsSolid);
}

void TStringAlignGrid::SizeChanged(int oldColCount, int oldRowCount) {
    // The base runs first so that ColCount and RowCount report the new size. Dropping the entries
    // means that shrinking and then growing the grid does not bring old settings back.
    TStringGrid::SizeChanged(oldColCount, oldRowCount);
    int cols = ColCount(), rows = RowCount();
    DropPairs(fCellAlign, cols, rows);
    DropPairs(fCellEditors, cols, rows);
    DropPairs(fHints, cols, rows);
    DropPairs(fCellFonts, cols, rows);
    DropInts(fColAlign, cols);
    DropInts(fColEditors, cols);
    DropInts(fColFonts, cols);
    DropInts(fFixedColFonts, cols);
    DropInts(fRowAlign, rows);
    DropInts(fRowEditors, rows);
    DropInts(fRowFonts, rows);
    DropInts(fFixedRowFonts, rows);
}

void TStringAlignGrid::ColumnMoved(int from, int to) {
    // The settings are renumbered before the base grid moves the cells, using the same from and
    // to, so each setting stays with its line.
    RemapPairs(fCellAlign, from, to, true);
    RemapPairs(fCellEditors, from, to, true);
    RemapPairs(fHints, from, to, true);
    RemapPairs(fCellFonts, from, to, true);
    RemapInts(fColAlign, from, to);
    RemapInts(fColEditors, from, to);
    RemapInts(fColFonts, from, to);
    RemapInts(fFixedColFonts, from, to);
    TStringGrid::ColumnMoved(from, to);
}

void TStringAlignGrid::RowMoved(int from, int to) {
    RemapPairs(fCellAlign, from, to, false);
    RemapPairs(fCellEditors, from, to, false);
    RemapPairs(fHints, from, to, false);
    RemapPairs(fCellFonts, from, to, false);
    RemapInts(fRowAlign, from, to);
    RemapInts(fRowEditors, from, to);
    RemapInts(fRowFonts, from, to);
    RemapInts(fFixedRowFonts, from, to);
    TStringGrid::RowMoved(from, to);
}

bool TStringAlignGrid::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    // The names are compared with SameName; any other property goes to the base grid.
    bool cells = SameName(name, "Cells"), hints = SameName(name, "CellHints");
    if (!cells && !hints) return TStringGrid::ReadDefinedProperty(name, value);
    std::vector<std::string> items = value.StringList();
    // A list such as (0 1 'a' 2 3 'b') sets cell (0, 1) to "a" and cell (2, 3) to "b". A count
    // that is not a multiple of three is rejected before anything is set.
    if (items.size() % 3 != 0) throw EReadError(name + " needs column, row and text triples");
    for (size_t i = 0; i < items.size(); i += 3) {
        int c = ListInt(items[i]), r = ListInt(items[i + 1]);
        if (cells) SetCells(c, r, items[i + 2]);
        else SetCellHint(c, r, items[i + 2]);
    }
    return true;
}

}  // namespace plat
