#pragma once
// The recipients dialog (TfrmNotify): whom the server notifies when a job is done, each by
// on-screen message, text message and/or mail. It edits the list in a grid and turns it into the
// recipients document that travels with the job:
//
//   <?xml version="1.0" encoding="GB2312"?><Root><R1 ID=".." Name=".." Mob=".." Mail=".." Type="1"
//   Msg="YNN"/>...</Root>
//
// one element per filled grid row, named "R" + the row number (gaps possible); Mob, Mail and Type
// only when known; "N" stands for an empty list. Recipients are system users picked from the
// host's lookup window ("QMBMA"/"04"), or, when the company runs the portal, portal users fetched
// from its web service ("PORTAL.getAllUser") and picked in TfrmPortalUser.
#include <string>
#include <vector>

#include "environment/QMForm.h"
#include "platform/widgets/AlignGrid.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"

namespace qm {

class TfrmBaseGene;

// The type lines of the grid's column 4; a dialog offers one of them.
inline constexpr const char* SystemUserTypeLine = "1.系统用户";
inline constexpr const char* PortalUserTypeLine = "5.Portal用户";
// The head of every recipients document.
inline constexpr const char* RecipientsDeclaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
// The text of an empty list.
inline constexpr const char* NoRecipients = "N";
// The web service operation that lists the portal's users.
inline constexpr const char* PortalUsersOperation = "PORTAL.getAllUser";

// The default document of the option form's notification switch: the current user, type 5,
// on-screen message only.
std::string DefaultRecipients(const std::string& userID);

class TfrmNotify : public TQMForm {
    PLAT_CLASS(TfrmNotify)
    explicit TfrmNotify(plat::TComponent* owner);

    plat::TStringAlignGrid* grReceive = nullptr;
    plat::TPanel* Panel1 = nullptr;
    plat::TBitBtn* BitBtn1 = nullptr;  // OK (default)
    plat::TBitBtn* BitBtn2 = nullptr;  // Cancel

    // Given before the dialog builds its type list.
    std::string PortalStartup, PortalServiceUrl;
    // The one type line this dialog offers.
    std::string TypeLine;
    // The hint of the recipient column.
    std::string LookupHint = "[F2]系统用户开窗";
    // What OK leaves: the recipients document, or "N".
    std::string ResultText;

    bool PortalMode() const { return PortalStartup == "Y"; }
    // Builds the type list (the portal line when the switch is "Y" and the address is known), the
    // column editors and the translated headers.
    void Setup(const std::string& portalStartup, const std::string& portalServiceUrl);
    // Fills the grid from a recipients document: every R element, in document order, goes to the
    // row its number names. An empty or unreadable text leaves one empty row.
    void LoadRecipients(const std::string& text);
    // The document of the grid's filled rows, or "N".
    std::string RecipientsText() const;
    // Picks a recipient for the current row (column 0 of a data row only): the host's lookup
    // window, or the portal's users.
    void PickRecipient();
    // The portal's answer to PORTAL.getAllUser; "" when there is no address, the call fails (its
    // message shown) or the portal answers a failure status (its description shown).
    std::string FetchPortalUsers();
    // The portal request for this user, company and language.
    std::string PortalRequest() const;

    void FormCreate(plat::TObject* Sender);
    void FormKeyDown(plat::TObject* Sender, uint16_t& Key, plat::TShiftState Shift);
    void grReceiveKeyDown(plat::TObject* Sender, uint16_t& Key, plat::TShiftState Shift);
    void grReceiveShowHintCell(plat::TObject* Sender, int ACol, int ARow, std::string& HintStr, bool& CanShow);
    void grReceiveEditButtonClick(plat::TObject* Sender);
    void BitBtn1Click(plat::TObject* Sender);

private:
    TfrmBaseGene* OwnerForm() const;
    void FillRow(int row, const std::string& id, const std::string& name, const std::string& mobile,
                 const std::string& mail);
};

// Shows the recipients dialog for the option form: OK gives the new recipients text, Cancel the
// text passed in.
std::string ShowRecipients(TfrmBaseGene* owner, const std::string& recipients, const std::string& portalStartup,
                           const std::string& portalServiceUrl);

}  // namespace qm
