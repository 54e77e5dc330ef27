/*
 * Runs the recipients dialog. Setup builds the type list, the column editors, the headers and the
 * hint. LoadRecipients turns a recipients document into grid rows. F2, or the ellipsis button on
 * column 0, calls PickRecipient, which takes a system user from the owner form's lookup window or
 * a portal user from the web service and writes that user into the row with FillRow. OK turns the
 * filled rows back into a document with RecipientsText. ShowRecipients runs these steps in order
 * and frees the dialog when it leaves.
 */
#include "scheduling/QmNotify.h"

#include <utility>
#include <vector>

#include "environment/LibXml.h"
#include "optionform/BaseGene.h"
#include "platform/core/SysUtils.h"
#include "platform/widgets/Dialogs.h"
#include "platform/classes/Messages.h"
#include "scheduling/PortalUser.h"

using namespace plat;

namespace qm {

namespace {

// Columns 5 to 7 are the three Msg check boxes, in the order of the Msg characters, so kMessageCol
// + k matches character k.
constexpr int kIdCol = 0, kNameCol = 1, kMobileCol = 2, kMailCol = 3, kTypeCol = 4, kMessageCol = 5;
constexpr int kColumns = 8;
constexpr const char* kLookupHint = "[F2]系统用户开窗";
constexpr const char* kPortalError = "Call portal webservice error! ";

// An identifier as an attribute value (identifiers are plain; a quote or an ampersand must not
// break the request).
std::string XmlText(const std::string& text) {
    // The & is replaced first, because replacing it later would turn the & of &lt; and &quot; into
    // &amp;lt; and &amp;quot;. For example, a"b&c becomes a&quot;b&amp;c.
    std::string s = StringReplace(text, "&", "&amp;", rfReplaceAll);
    s = StringReplace(s, "<", "&lt;", rfReplaceAll);
    return StringReplace(s, "\"", "&quot;", rfReplaceAll);
}

// An element named "R" + a decimal number: one recipient.
bool IsRecipientElement(const TXmlNode& node) {
    // Text and other non-element children are skipped. An element named just "R" is refused, as
    // are names like "Rx" or "R1a"; "R7" and "R12" are taken.
    if (node.NodeType() != ntElement) return false;
    const std::string name = node.NodeName();
    if (name.size() < 2 || name[0] != 'R') return false;
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

std::string DefaultRecipients(const std::string& userID) {
    return std::string(RecipientsDeclaration) + "<Root><R1 ID=\"" + userID + "\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";
}

PLAT_REGISTER_CLASS(TfrmNotify, TQMForm) {
    PLAT_FIELD(grReceive);
    PLAT_FIELD(Panel1);
    PLAT_FIELD(BitBtn1);
    PLAT_FIELD(BitBtn2);
    PLAT_METHOD(FormCreate);
    PLAT_METHOD(FormKeyDown);
    PLAT_METHOD(grReceiveKeyDown);
    PLAT_METHOD(grReceiveShowHintCell);
    PLAT_METHOD(grReceiveEditButtonClick);
    PLAT_METHOD(BitBtn1Click);
}

TfrmNotify::TfrmNotify(TComponent* owner) : TQMForm(owner) {}

// This is null when the owner is not a TfrmBaseGene. In that case PortalRequest sends an empty
// user and company, and the system-user pick does nothing.
TfrmBaseGene* TfrmNotify::OwnerForm() const { return dynamic_cast<TfrmBaseGene*>(Owner()); }

void TfrmNotify::FormCreate(TObject* Sender) { TQMForm::FormCreate(Sender); }

void TfrmNotify::Setup(const std::string& portalStartup, const std::string& portalServiceUrl) {
    PortalStartup = portalStartup;
    PortalServiceUrl = portalServiceUrl;
    // The portal line needs both the "Y" switch and an address, but PortalMode checks only the
    // switch. So with "Y" and no address, the list shows the system line while a pick takes the
    // portal path, where FetchPortalUsers returns "" at once.
    const bool portalLine = PortalStartup == "Y" && !PortalServiceUrl.empty();

    // Column 0 gets an ellipsis button, whose click runs PickRecipient, and column 4 gets a pick
    // list holding one line.
    TCellEditor* lookup = grReceive->ColEditor(kIdCol);
    lookup->SetStyle(cesEllipsis);
    TCellEditor* type = grReceive->ColEditor(kTypeCol);
    type->SetStyle(cesPickList);
    type->Items()->Clear();
    // The line's first character is the type the recipients document stores: a translated line
    // that does not start with it is not used.
    std::string line = portalLine ? PortalUserTypeLine : SystemUserTypeLine, translated;
    GetLangMessage("TfrmNotify", portalLine ? "sPortalUserType" : "sSystemUserType", translated, false, line);
    if (!translated.empty() && translated[0] == line[0]) line = translated;
    type->Items()->Add(line);
    for (int c = kMessageCol; c < kColumns; ++c) {
        TCellEditor* check = grReceive->ColEditor(c);
        check->SetStyle(cesCheckBox);
        check->SetCheckedText("Y");
        check->SetUncheckedText("N");
    }
    // Converted with the screen: the line the rows get is the one the list shows.
    ConvertOnce();
    TypeLine = type->Items()->Strings(0);
    for (int c = 0; c < kColumns; ++c) {
        std::string header;
        GetLangMessage("TfrmNotify", "Cells" + std::to_string(c) + "0", header, false, grReceive->Cells(c, 0));
        grReceive->SetCells(c, 0, header);
    }
    GetLangMessage("TfrmNotify", "sLookupHint", LookupHint, true, kLookupHint);
}

void TfrmNotify::LoadRecipients(const std::string& text) {
    // The grid is reset to one empty data row first, so a document without a root element leaves
    // just that row.
    grReceive->SetRowCount(2);
    for (int c = 0; c < kColumns; ++c) grReceive->SetCells(c, 1, "");
    TXmlDocument doc = LoadXMLFromText(text);
    const TXmlNode root = doc.DocumentElement();
    if (!root) return;
    // Every recipient in document order: a list written from a grid with empty rows between
    // recipients numbers them with gaps, and none of them may be lost.
    std::vector<TXmlNode> recipients;
    for (const TXmlNode& child : root.ChildNodes())
        if (IsRecipientElement(child)) recipients.push_back(child);
    // There is one row per recipient plus the header row, and never fewer than two rows: three
    // recipients give four rows. Rows follow document order, so R1, R4 and R9 land in rows 1, 2
    // and 3 whatever their numbers.
    grReceive->SetRowCount(std::max<int>(2, static_cast<int>(recipients.size()) + 1));
    for (size_t i = 0; i < recipients.size(); ++i) {
        const TXmlNode& r = recipients[i];
        const int row = static_cast<int>(i) + 1;
        grReceive->SetCells(kIdCol, row, GetAttributeText(r, "ID"));
        grReceive->SetCells(kNameCol, row, GetAttributeText(r, "Name"));
        if (r.HasAttribute("Mob")) grReceive->SetCells(kMobileCol, row, GetAttributeText(r, "Mob"));
        if (r.HasAttribute("Mail")) grReceive->SetCells(kMailCol, row, GetAttributeText(r, "Mail"));
        const std::string type = GetAttributeText(r, "Type");
        // The type cell is filled only when Type is one character equal to the first character of
        // TypeLine. Otherwise it stays empty, and RecipientsText then writes no Type for that row.
        if (!type.empty() && TypeLine.compare(0, 1, type, 0, 1) == 0 && type.size() == 1)
            grReceive->SetCells(kTypeCol, row, TypeLine);
        const std::string msg = GetAttributeText(r, "Msg");
        // Each of the first three Msg characters that is 'Y' ticks its column; a shorter Msg such
        // as "Y" leaves the remaining boxes unticked.
        for (int k = 0; k < 3; ++k)
            if (static_cast<int>(msg.size()) > k && msg[k] == 'Y') grReceive->SetCells(kMessageCol + k, row, "Y");
    }
}

std::string TfrmNotify::RecipientsText() const {
    TXmlDocument doc = NewXMLDocument();
    TXmlNode root = doc.AppendChild(doc.CreateElement("Root"));
    bool any = false;
    // Row 0 is the header, and a row counts only when its id cell is not empty.
    for (int r = 1; r < grReceive->RowCount(); ++r) {
        const std::string id = grReceive->Cells(kIdCol, r);
        if (id.empty()) continue;
        // Elements take the grid row number, so empty rows leave gaps: ids in rows 1 and 3 give R1
        // and R3.
        TXmlNode e = root.AppendChild(doc.CreateElement("R" + std::to_string(r)));
        SetAttributeText(e, "ID", id);
        SetAttributeText(e, "Name", grReceive->Cells(kNameCol, r));
        if (!grReceive->Cells(kMobileCol, r).empty()) SetAttributeText(e, "Mob", grReceive->Cells(kMobileCol, r));
        if (!grReceive->Cells(kMailCol, r).empty()) SetAttributeText(e, "Mail", grReceive->Cells(kMailCol, r));
        if (!grReceive->Cells(kTypeCol, r).empty()) SetAttributeText(e, "Type", grReceive->Cells(kTypeCol, r).substr(0, 1));
        std::string msg;
        // Any cell text other than "Y" counts as "N", and all three characters are always written,
        // for example YNY.
        for (int k = 0; k < 3; ++k) msg += grReceive->Cells(kMessageCol + k, r) == "Y" ? "Y" : "N";
        SetAttributeText(e, "Msg", msg);
        any = true;
    }
    return any ? std::string(RecipientsDeclaration) + root.XML() : std::string(NoRecipients);
}

void TfrmNotify::FillRow(int row, const std::string& id, const std::string& name, const std::string& mobile,
                         const std::string& mail) {
    grReceive->SetCells(kIdCol, row, id);
    grReceive->SetCells(kNameCol, row, name);
    if (!PortalMode()) {
        grReceive->SetCells(kMobileCol, row, mobile);
        grReceive->SetCells(kMailCol, row, mail);
    }
    // Every picked row gets this dialog's type line and a ticked on-screen box; the text and mail
    // boxes keep their state. In portal mode the mobile and mail cells are not touched.
    grReceive->SetCells(kTypeCol, row, TypeLine);
    grReceive->SetCells(kMessageCol, row, "Y");
    // The editor shows the cell it stands on; it must show what was filled.
    if (grReceive->EditorMode() && grReceive->InplaceEditor()) grReceive->InplaceEditor()->UpdateContents();
}

std::string TfrmNotify::PortalRequest() const {
    TfrmBaseGene* owner = OwnerForm();
    const std::string user = owner ? owner->UserID : "";
    const std::string company = owner ? owner->CompanyID : "";
    const std::string codePage = GetUICodePage();
    // Code page 936 gives zh_CN, 950 gives zh_TW, and any other code page gives ch_US.
    const std::string language = codePage == "936" ? "zh_CN" : codePage == "950" ? "zh_TW" : "ch_US";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=\"" +
           XmlText(user) + "\" password=\"\"/> " + "    <Connection application=\"VELIN\" source=\"\"/> " +
           "    <Organization name=\"" + XmlText(company) + "\"/> " + "    <Locale language=\"" + language + "\"/> " +
           "  </Access> " + "  <RequestContent/> " + "</Request>";
}

std::string TfrmNotify::FetchPortalUsers() {
    if (PortalServiceUrl.empty()) return "";
    std::string answer;
    try {
        answer = CallWebService(PortalServiceUrl, PortalUsersOperation, PortalRequest());
    } catch (const std::exception& e) {
        // The answer is still empty here, because the call raised before it was assigned.
        ShowMessage(std::string(kPortalError) + e.what() + "\n\r" + "Result:" + answer);
        return "";
    }
    if (answer.empty()) return "";
    TXmlDocument doc = LoadXMLText(answer);
    // Only status code "0" counts as success; any other code shows the Description attribute and
    // gives "".
    const std::string code = GetAttributeText(doc.SelectSingleNode("//Status[@code]"), "code");
    if (code != "0") {
        ShowMessage(std::string(kPortalError) + "\n\r" +
                    GetAttributeText(doc.SelectSingleNode("//Status[@Description]"), "Description"));
        return "";
    }
    return answer;
}

void TfrmNotify::PickRecipient() {
    const int row = grReceive->Row();
    // The pick works only on column 0 of a data row.
    if (grReceive->Col() != kIdCol || row < grReceive->FixedRows()) return;
    if (!PortalMode()) {
        TfrmBaseGene* owner = OwnerForm();
        if (!owner) return;
        Variant picked;
        owner->GetLookupData("QMBMA", "04", Variant(), "", false, picked);
        if (!picked.IsArray() || picked.HighBound() < picked.LowBound()) return;
        // When the lookup's first element is itself an array, that first row is used; otherwise
        // the array itself is the row. The at helper gives "" past the row's end, so a two-field
        // row fills only the id and the name.
        const Variant first = picked[picked.LowBound()];
        const Variant& user = first.IsArray() ? first : picked;
        auto at = [&user](int i) {
            const int index = user.LowBound() + i;
            return index <= user.HighBound() ? VarToStr(user[index]) : std::string();
        };
        FillRow(row, at(0), at(1), at(2), at(3));
        return;
    }
    const std::string answer = FetchPortalUsers();
    if (answer.empty()) return;
    TXmlDocument doc = LoadXMLText(answer);
    std::vector<std::pair<std::string, std::string>> users;
    // Each Record element gives an (Id, Name) pair, taken from the value attributes of its Field
    // children.
    for (const TXmlNode& record : doc.SelectNodes("//Record"))
        users.emplace_back(GetAttributeText(record.SelectSingleNode("Field[@name='Id']"), "value"),
                           GetAttributeText(record.SelectSingleNode("Field[@name='Name']"), "value"));
    const Variant chosen = ShowPortalUsers(this, users);
    // An empty list offers nothing to take.
    if (!chosen.IsArray() || VarToStr(chosen[0]).empty()) return;
    FillRow(row, VarToStr(chosen[0]), VarToStr(chosen[1]), "", "");
}

// ---- Handlers -----------------------------------------------------------------------------------

void TfrmNotify::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // F2 is handled only while the grid or a control inside it has focus; Key is set to 0 to mark
    // the key handled.
    if (Key != VK_F2) return;
    TWinControl* active = ActiveControl();
    if (active == grReceive || (active && active->Parent() == grReceive)) {
        Key = 0;
        PickRecipient();
    }
}

void TfrmNotify::grReceiveKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // Pressing Down on the last row appends an empty row and moves to it.
    if (Key == VK_DOWN && Shift.Empty() && grReceive->Row() == grReceive->RowCount() - 1) {
        grReceive->SetRowCount(grReceive->RowCount() + 1);
        grReceive->SetRow(grReceive->RowCount() - 1);
        Key = 0;
    } else if (Key == VK_DELETE && Shift == TShiftState{ssCtrl}) {
        const int row = grReceive->Row();
        if (grReceive->RowCount() - grReceive->FixedRows() > 1) {
            grReceive->DeleteRow(row);
        } else {
            // The grid keeps one data row: the last one is emptied instead.
            for (int c = 0; c < kColumns; ++c) grReceive->SetCells(c, row, "");
        }
        Key = 0;
    }
}

void TfrmNotify::grReceiveShowHintCell(TObject*, int ACol, int, std::string& HintStr, bool& CanShow) {
    // Only column 0 shows a hint: the lookup text that Setup set.
    CanShow = ACol == kIdCol;
    if (CanShow) HintStr = LookupHint;
}

void TfrmNotify::grReceiveEditButtonClick(TObject*) { PickRecipient(); }

void TfrmNotify::BitBtn1Click(TObject*) {
    grReceive->UpdateText();
    ResultText = RecipientsText();
    SetModalResult(mrOk);
}

std::string ShowRecipients(TfrmBaseGene* owner, const std::string& recipients, const std::string& portalStartup,
                           const std::string& portalServiceUrl) {
    auto* dlg = CreateObject<TfrmNotify>(owner);
    // The dialog is freed when this function leaves, including when Setup, LoadRecipients or
    // ShowModal raises.
    TDialogScope scope(dlg);
    // Setup must run before LoadRecipients, because rows take a type only when it matches
    // TypeLine, which Setup sets.
    dlg->Setup(portalStartup, portalServiceUrl);
    dlg->LoadRecipients(recipients);
    // Any close other than OK returns the text that was passed in, unchanged.
    return dlg->ShowModal() == mrOk ? dlg->ResultText : recipients;
}

}  // namespace qm
