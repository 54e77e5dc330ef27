#pragma once
// The lookup window (F2): the rows of a lookup definition in a list with a search field. Typing
// in the search field moves to the first row whose search column starts with the text (else any
// column starting with it, else any column containing it); Enter or a double click takes the row, Esc cancels. With multiple choice the rows
// carry check boxes and every checked row is taken (the selected row when none is checked).
// A model form: real window under the Qt presentation, driven by scripts under the headless one.
#include <optional>
#include <string>
#include <vector>

#include "client/host/CompanyDb.h"
#include "platform/forms/Forms.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"

namespace host {

struct TLookupRequest {
    std::string Caption;
    std::vector<std::string> Titles;  // column titles; missing ones are left empty
    std::vector<TRow> Rows;
    int SearchColumn = 0;
    bool Multi = false;
    std::string StartText;            // the search field's first text
};

class TfrmLookup : public plat::TForm {
    PLAT_CLASS(TfrmLookup)
    explicit TfrmLookup(plat::TComponent* owner);
    void Fill(const TLookupRequest& request);

    bool Multi() const { return fMulti; }
    int RowCount() const;
    // The key of a row: its first column as text.
    std::string KeyOf(int row) const;
    // Chooses rows (replacing the choice) by key or by position from 0; raises plat::Exception
    // naming a key or position that is not there, or several rows for a single choice.
    void ChooseKeys(const std::vector<std::string>& keys);
    void ChoosePositions(const std::vector<int>& positions);
    // The chosen rows, in list order.
    std::vector<int> Chosen() const;

    plat::TLabel* lblFind = nullptr;
    plat::TEdit* edFind = nullptr;
    plat::TListView* lvRows = nullptr;
    plat::TLabel* lblCount = nullptr;
    plat::TButton* btnOk = nullptr;
    plat::TButton* btnCancel = nullptr;

protected:
    void edFindChange(plat::TObject* sender);
    void edFindKeyDown(plat::TObject* sender, uint16_t& key, plat::TShiftState shift);
    void lvRowsDblClick(plat::TObject* sender);

private:
    void SelectRow(int row);
    bool fMulti = false;
    int fSearchColumn = 0;
};

// Shows the window modally; the chosen rows' positions, or nothing when cancelled (or when OK
// was pressed with nothing chosen).
std::optional<std::vector<int>> ShowLookupWindow(const TLookupRequest& request);

}  // namespace host
