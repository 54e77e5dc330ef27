/*
 * The lookup window as a form: Fill builds the list's columns and rows from a TLookupRequest and
 * sets its single or multiple choice mode. The search field's change handler moves the selection
 * to the first matching row, and its key handler moves it with the arrow and page keys. Scripts
 * call ChooseKeys or ChoosePositions, which check all their input before replacing the choice.
 * Chosen reads the checked rows, or else the selected ones. ShowLookupWindow runs Fill before the
 * window is shown and keeps the chosen positions only when it was closed with OK.
 */
#include "client/host/LookupWindow.h"

#include "client/host/HostFormParts.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

using namespace plat;

namespace host {

PLAT_REGISTER_CLASS(TfrmLookup, TForm) {}

namespace {

// A cell whose value cannot be turned into text is shown empty instead of aborting the whole list.
std::string CellText(const Variant& v) {
    try {
        return VarToStr(v);
    } catch (const std::exception&) {
        return std::string();
    }
}

// Folds ASCII letters only, so the search ignores the case of Latin letters but compares other
// characters exactly.
std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

TfrmLookup::TfrmLookup(TComponent* owner) : TForm(owner, 0) {
    SetUpHostWindow(this, "frmLookup", bsSizeable);
    SetBounds(0, 0, 560, 420);

    edFind = AddFindRow(this, 240);
    // AddFindRow creates the label itself, and it is found by its name "lblFind".
    lblFind = static_cast<TLabel*>(FindComponent("lblFind"));
    edFind->OnChange = TNotifyEvent::Of<&TfrmLookup::edFindChange>(this);
    edFind->OnKeyDown = TKeyEvent::Of<&TfrmLookup::edFindKeyDown>(this);

    lvRows = CreateObject<TListView>(this);
    lvRows->SetName("lvRows");
    lvRows->SetParent(this);
    lvRows->SetBounds(10, 40, ClientWidth() - 20, ClientHeight() - 90);
    lvRows->SetViewStyle(vsReport);
    lvRows->SetRowSelect(true);
    lvRows->SetReadOnly(true);
    lvRows->SetHideSelection(false);
    lvRows->SetGridLines(true);
    lvRows->OnDblClick = TNotifyEvent::Of<&TfrmLookup::lvRowsDblClick>(this);

    lblCount = CreateObject<TLabel>(this);
    lblCount->SetName("lblCount");
    lblCount->SetParent(this);
    lblCount->SetBounds(10, ClientHeight() - 36, 200, 16);

    AddOkCancel(this, btnOk, btnCancel);
}

void TfrmLookup::Fill(const TLookupRequest& request) {
    // A request without a caption gets a fixed default caption.
    SetCaption(request.Caption.empty() ? std::string("查询") : request.Caption);
    fMulti = request.Multi;
    fSearchColumn = request.SearchColumn;
    lvRows->SetMultiSelect(fMulti);
    lvRows->SetCheckboxes(fMulti);
    size_t columns = request.Titles.size();
    // The column count is the larger of the title count and the longest row, so a row longer than
    // the titles gets columns with empty headers.
    for (auto& r : request.Rows) columns = std::max(columns, r.size());
    lvRows->BeginUpdate();
    for (size_t c = 0; c < columns; ++c) {
        TListColumn* col = lvRows->Columns()->Add();
        col->SetCaption(c < request.Titles.size() ? request.Titles[c] : std::string());
        col->SetWidth(c == 0 ? 90 : 130);
    }
    for (auto& r : request.Rows) {
        TListItem* item = lvRows->Items()->Add();
        item->SetCaption(r.empty() ? std::string() : CellText(r[0]));
        // Column 0 becomes the item caption (the row key) and the other cells become sub-items in
        // order; a short row simply has fewer sub-items.
        for (size_t c = 1; c < r.size(); ++c) item->SubItems()->Add(CellText(r[c]));
    }
    lvRows->EndUpdate();
    lblCount->SetCaption("共 " + std::to_string(request.Rows.size()) + " 笔" + (fMulti ? "，可多选" : ""));
    // Row 0 is selected first so that an empty or unmatched start text still leaves a row chosen.
    if (!request.Rows.empty()) SelectRow(0);
    // Setting the text fires edFindChange, which may then move the selection to a matching row.
    edFind->SetText(request.StartText);  // moves to the first matching row
}

int TfrmLookup::RowCount() const { return lvRows->Items()->Count(); }

std::string TfrmLookup::KeyOf(int row) const { return lvRows->Items()->Item(row)->Caption(); }

void TfrmLookup::SelectRow(int row) {
    if (row < 0 || row >= RowCount()) return;
    TListItem* item = lvRows->Items()->Item(row);
    // In single choice the old selection is cleared first; in multiple choice the row is added to
    // the selection.
    if (!fMulti) lvRows->ClearSelection();
    item->SetSelected(true);
    lvRows->SetItemFocused(item);
    item->MakeVisible(false);
}

void TfrmLookup::edFindChange(TObject*) {
    std::string text = Lower(Trim(edFind->Text()));
    // An empty or blank search leaves the selection where it is.
    if (text.empty()) return;
    auto cell = [&](int row, int column) {
        TListItem* item = lvRows->Items()->Item(row);
        // Column 0 is the caption and column k is sub-item k - 1; a row without that sub-item
        // matches as an empty cell.
        if (column <= 0) return Lower(item->Caption());
        int sub = column - 1;
        return sub < item->SubItems()->Count() ? Lower(item->SubItems()->Strings(sub)) : std::string();
    };
    int columns = lvRows->Columns()->Count();
    // The search column first, then any column that starts with the text, then any containing it.
    for (int r = 0; r < RowCount(); ++r)
        if (cell(r, fSearchColumn).rfind(text, 0) == 0) return SelectRow(r);
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            if (cell(r, c).rfind(text, 0) == 0) return SelectRow(r);
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            if (cell(r, c).find(text) != std::string::npos) return SelectRow(r);
}

void TfrmLookup::edFindKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key != VK_DOWN && key != VK_UP && key != VK_NEXT && key != VK_PRIOR) return;
    TListItem* focused = lvRows->ItemFocused();
    int row = focused ? lvRows->Items()->IndexOf(focused) : -1;
    // Page Down and Page Up move ten rows; with no focused row the start is -1, so Down selects
    // row 0.
    int step = key == VK_DOWN ? 1 : key == VK_UP ? -1 : key == VK_NEXT ? 10 : -10;
    // The clamp keeps the target inside the list: Up from row 0 stays at 0, and with no rows the
    // target is 0, which SelectRow ignores.
    SelectRow(std::clamp(row + step, 0, std::max(0, RowCount() - 1)));
    // Setting the key to 0 consumes it so the edit box does not also act on it.
    key = 0;
}

void TfrmLookup::lvRowsDblClick(TObject*) {
    // A double click closes the form with OK only when some row is selected.
    if (lvRows->Selected()) SetModalResult(mrOk);
}

void TfrmLookup::ChooseKeys(const std::vector<std::string>& keys) {
    std::vector<int> rows;
    for (auto& k : keys) {
        int found = -1;
        // A key held by several rows chooses the first of them.
        for (int r = 0; r < RowCount() && found < 0; ++r)
            if (KeyOf(r) == k) found = r;
        // Every key is looked up before ChoosePositions runs, so one unknown key leaves the
        // previous choice untouched.
        if (found < 0) throw Exception("the lookup window \"" + Caption() + "\" has no row with the key \"" + k + "\"");
        rows.push_back(found);
    }
    ChoosePositions(rows);
}

void TfrmLookup::ChoosePositions(const std::vector<int>& positions) {
    if (!fMulti && positions.size() > 1)
        throw Exception("the lookup window \"" + Caption() + "\" takes a single row, " +
                        std::to_string(positions.size()) + " were given");
    for (int p : positions)
        if (p < 0 || p >= RowCount())
            throw Exception("the lookup window \"" + Caption() + "\" has " + std::to_string(RowCount()) +
                            " rows; there is no row #" + std::to_string(p + 1));
    lvRows->ClearSelection();
    // Check marks are cleared as well as the selection, so the new choice replaces the old one
    // completely.
    for (int r = 0; r < RowCount(); ++r) lvRows->Items()->Item(r)->SetChecked(false);
    for (int p : positions) {
        TListItem* item = lvRows->Items()->Item(p);
        if (fMulti) item->SetChecked(true);
        item->SetSelected(true);
        lvRows->SetItemFocused(item);
    }
}

std::vector<int> TfrmLookup::Chosen() const {
    std::vector<int> rows;
    if (fMulti)
        for (int r = 0; r < RowCount(); ++r)
            if (lvRows->Items()->Item(r)->Checked()) rows.push_back(r);
    // With multiple choice and nothing checked, this falls back to all selected rows; in single
    // choice only the first selected row is taken.
    if (rows.empty())
        for (int r = 0; r < RowCount(); ++r)
            if (lvRows->Items()->Item(r)->Selected()) {
                rows.push_back(r);
                if (!fMulti) break;
            }
    return rows;
}

std::optional<std::vector<int>> ShowLookupWindow(const TLookupRequest& request) {
    auto* form = CreateObject<TfrmLookup>(nullptr);
    std::optional<std::vector<int>> result;
    ShowModalAndFree(
        form, [&] { form->Fill(request); },
        [&](int answer) {
            if (answer != mrOk) return;
            auto rows = form->Chosen();
            // An OK with no chosen row gives nothing, the same answer as a cancel.
            if (!rows.empty()) result = rows;
        });
    return result;
}

}  // namespace host
