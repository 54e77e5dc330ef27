#pragma once
// TfrmPortalUser: picks one of the portal's users (Id, Name) for the recipients dialog.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/AlignGrid.h"
#include "scheduling/QMDialogCF.h"

namespace qm {

class TfrmPortalUser : public TfrmQMDialog {
    PLAT_CLASS(TfrmPortalUser)
    explicit TfrmPortalUser(plat::TComponent* owner);

    plat::TStringAlignGrid* grUser = nullptr;
    plat::TPanel* Panel1 = nullptr;
    plat::TBitBtn* BitBtn1 = nullptr;  // OK (default)
    plat::TBitBtn* BitBtn2 = nullptr;  // Cancel

    // [column 0, column 1] of the current row, stored whenever the dialog closes.
    plat::Variant Selected;

    // One row per user, in the order given (one empty row when there is none).
    void SetUsers(const std::vector<std::pair<std::string, std::string>>& users);

    void FormCreate(plat::TObject* Sender);
    void FormCloseQuery(plat::TObject* Sender, bool& CanClose);
};

// Shows the users ([Id, Name] pairs) modally: OK gives the pair of the current row as [Id, Name],
// anything else the empty text.
plat::Variant ShowPortalUsers(plat::TComponent* owner, const std::vector<std::pair<std::string, std::string>>& users);

}  // namespace qm
