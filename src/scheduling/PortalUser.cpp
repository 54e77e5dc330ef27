/*
 * Shows the portal's users in a two-column grid, one per row, and returns the Id and Name of the
 * row that is current when OK closes the dialog. FormCreate translates the header row, SetUsers
 * fills data rows from row 1, FormCloseQuery records the current row on every close, and
 * ShowPortalUsers returns that record only for OK.
 */
#include "scheduling/PortalUser.h"

using namespace plat;

namespace qm {

PLAT_REGISTER_CLASS(TfrmPortalUser, TfrmQMDialog) {
    PLAT_FIELD(grUser);
    PLAT_FIELD(Panel1);
    PLAT_FIELD(BitBtn1);
    PLAT_FIELD(BitBtn2);
    PLAT_METHOD(FormCreate);
    PLAT_METHOD(FormCloseQuery);
}

TfrmPortalUser::TfrmPortalUser(TComponent* owner) : TfrmQMDialog(owner) {}

void TfrmPortalUser::FormCreate(TObject* Sender) {
    TfrmQMDialog::FormCreate(Sender);
    for (int c = 0; c < grUser->ColCount(); ++c) {
        std::string header;
        // Header keys are "Cells" followed by the column and "0", and the header text already in
        // the grid is the fallback.
        GetLangMessage("TfrmPortalUser", "Cells" + std::to_string(c) + "0", header, false, grUser->Cells(c, 0));
        grUser->SetCells(c, 0, header);
    }
}

void TfrmPortalUser::SetUsers(const std::vector<std::pair<std::string, std::string>>& users) {
    // With no users, one empty data row is kept, so SetRow(1) is valid and closing yields two
    // empty strings.
    grUser->SetRowCount(users.empty() ? 2 : static_cast<int>(users.size()) + 1);
    grUser->SetCells(0, 1, "");
    grUser->SetCells(1, 1, "");
    for (size_t i = 0; i < users.size(); ++i) {
        grUser->SetCells(0, static_cast<int>(i) + 1, users[i].first);
        grUser->SetCells(1, static_cast<int>(i) + 1, users[i].second);
    }
    grUser->SetRow(1);
}

void TfrmPortalUser::FormCloseQuery(TObject*, bool& CanClose) {
    const int row = grUser->Row();
    Selected = VarArrayOf({Variant(grUser->Cells(0, row)), Variant(grUser->Cells(1, row))});
    CanClose = true;
}

Variant ShowPortalUsers(TComponent* owner, const std::vector<std::pair<std::string, std::string>>& users) {
    auto* dlg = CreateObject<TfrmPortalUser>(owner);
    TDialogScope scope(dlg);
    dlg->SetUsers(users);
    return dlg->ShowModal() == mrOk ? dlg->Selected : Variant("");
}

}  // namespace qm
