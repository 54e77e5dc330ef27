#pragma once
// The code tree window: codes with their parents shown as a tree (the budget item tree). A
// search field moves to the first code or name that starts with (else contains) what is typed;
// Enter or a double click takes the selected node's code, Esc cancels.
#include <optional>
#include <string>
#include <vector>

#include "client/host/CompanyDb.h"
#include "platform/forms/Forms.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"

namespace host {

struct TTreeCode {
    std::string Code;
    std::string Name;
    std::string Parent;  // "" (or a code not in the list) for a top node
};

class TfrmCodeTree : public plat::TForm {
    PLAT_CLASS(TfrmCodeTree)
    explicit TfrmCodeTree(plat::TComponent* owner);
    void Fill(const std::string& caption, const std::vector<TTreeCode>& codes, const std::string& startCode);
    // Selects the node of a code; raises plat::Exception when the tree has none.
    void ChooseCode(const std::string& code);
    // The selected node's code ("" when none).
    std::string SelectedCode() const;

    plat::TEdit* edFind = nullptr;
    plat::TTreeView* tvCodes = nullptr;
    plat::TButton* btnOk = nullptr;
    plat::TButton* btnCancel = nullptr;

protected:
    void edFindChange(plat::TObject* sender);
    void tvCodesDblClick(plat::TObject* sender);

private:
    std::vector<TTreeCode> fCodes;  // by node Data (index)
};

// Shows the tree modally; the chosen code, or nothing when cancelled.
std::optional<std::string> ShowCodeTree(const std::string& caption, const std::vector<TTreeCode>& codes,
                                        const std::string& startCode);

}  // namespace host
