// The recipients dialog: loading and writing the recipients document, picking recipients from
// the host's lookup window or the portal (the stand-in behind the real web service library),
// the portal's failures, the grid's keys and the translated headers; the portal user dialog and
// the dialog base.
#include <gtest/gtest.h>

#include <memory>

#include "client/portal/PortalStandIn.h"
#include "environment/fixtures/Installation.h"
#include "optionform/BaseGene.h"
#include "platform/widgets/Dialogs.h"
#include "platform/headless/HeadlessWidgetSet.h"
#include "platform/widgets/wwDBComboBox.h"
#include "scheduling/PortalUser.h"
#include "scheduling/QMDialogCF.h"
#include "scheduling/QmNotify.h"

using namespace plat;
using namespace qm;
namespace fs = std::filesystem;

namespace notifytest {

// The option form the dialogs belong to: its user and company, and a lookup window that answers
// what the test says.
class TfrmNotifyOwner : public TfrmBaseGene {
    PLAT_CLASS(TfrmNotifyOwner)
    explicit TfrmNotifyOwner(TComponent* owner) : TfrmBaseGene(owner) {}
    // Every GetLookupData call returns this value unchanged, so a test sets it before it triggers
    // a pick.
    Variant LookupAnswer;
    // Each lookup call adds one "LookupId/SubId" entry. A single pick from the recipient column
    // records "QMBMA/04", which lets tests count and check the calls.
    std::vector<std::string> Lookups;
    // Only the lookup id and sub id are recorded. The remaining arguments are ignored, and the
    // answer always comes from LookupAnswer.
    void GetLookupData(const std::string& LookupId, const std::string& SubId, const Variant&, const std::string&,
                       bool, Variant& Result) override {
        Lookups.push_back(LookupId + "/" + SubId);
        Result = LookupAnswer;
    }
};

// The class is registered with TfrmBaseGene as its base, alongside the PLAT_CLASS declaration
// above.
PLAT_REGISTER_CLASS(TfrmNotifyOwner, TfrmBaseGene) {}

}  // namespace notifytest

namespace {

using notifytest::TfrmNotifyOwner;

// This declaration prefix starts every non-empty recipients document the grid writes. Expected
// texts are built as Decl plus the root element.
const std::string Decl = RecipientsDeclaration;

class Notify : public envtest::Installation {
protected:
    // CallWebService.so is linked before any dialog exists, and the dialog transcript is cleared
    // so each test sees only its own messages. The owner's U001 and C01 show up later in default
    // recipients and portal requests. Its caption is what the dialogs without their own caption
    // copy.
    void SetUp() override {
        envtest::Installation::SetUp();
        LinkStagedLibrary("CallWebService.so");
        ClearDialogTranscript();
        fOwner = CreateObject<TfrmNotifyOwner>(nullptr);
        fOwner->UserID = "U001";
        fOwner->CompanyID = "C01";
        fOwner->SetCaption("费用预算表[XQTR37]");
    }
    // The modal driver is removed first so it cannot answer dialogs shown during teardown. The
    // dialog is freed before its owner, and pending messages are processed before the transcript
    // is cleared and the installation removed.
    void TearDown() override {
        if (auto* ws = HeadlessWidgetSet()) ws->SetModalDriver(nullptr);
        if (fDialog) fDialog->Free();
        fOwner->Free();
        Application->ProcessMessages();
        ClearDialogTranscript();
        envtest::Installation::TearDown();
    }
    // Each call creates a TfrmNotify owned by fOwner and keeps it in fDialog for TearDown. The
    // portal flag and url passed to Setup decide the type line: only "Y" with a non-empty url
    // gives the portal line.
    TfrmNotify* Dialog(const std::string& portal = "N", const std::string& url = "") {
        fDialog = CreateObject<TfrmNotify>(fOwner);
        fDialog->Setup(portal, url);
        return fDialog;
    }
    // The callback runs whenever a form is shown modally on the headless widget set. It stays
    // installed across calls until it is replaced or TearDown clears it.
    void Driver(std::function<void(TCustomForm&)> driver) {
        THeadlessWidgetSet* ws = HeadlessWidgetSet();
        ASSERT_NE(ws, nullptr);
        ws->SetModalDriver(std::move(driver));
    }
    // All eight columns are read in order, so one EXPECT_EQ compares a whole row. Columns 5–7 hold
    // the check cells.
    static std::vector<std::string> Row(TfrmNotify* d, int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < 8; ++c) cells.push_back(d->grReceive->Cells(c, row));
        return cells;
    }
    // The row is set before the column. Column 0 is the one whose edit button and F2 open a pick.
    static void At(TfrmNotify* d, int col, int row) {
        d->grReceive->SetRow(row);
        d->grReceive->SetCol(col);
    }

    TfrmNotifyOwner* fOwner = nullptr;
    TfrmNotify* fDialog = nullptr;
};

TEST_F(Notify, GridLooksAsDesignedAndOffersOneTypeLine) {
    TfrmNotify* d = Dialog();
    EXPECT_EQ(d->Caption(), "被通知人");
    ASSERT_EQ(d->grReceive->ColCount(), 8);
    // The widths and headers are indexed by column, and the loop checks both against row 0.
    const int widths[] = {47, 50, 80, 133, 68, 33, 32, 32};
    const char* headers[] = {"收件人", "姓名", "手机号码", "邮箱地址", "类型", "消息", "短信", "邮件"};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(d->grReceive->ColWidths(c), widths[c]) << c;
        EXPECT_EQ(d->grReceive->Cells(c, 0), headers[c]) << c;
    }
    EXPECT_EQ(d->grReceive->FixedRows(), 1);
    EXPECT_EQ(d->grReceive->FixedCols(), 0);
    // It opens on the recipient column, where F2 picks someone (not scrolled past it).
    EXPECT_EQ(d->grReceive->LeftCol(), 0);
    EXPECT_EQ(d->grReceive->Col(), 0);
    EXPECT_EQ(d->grReceive->ColEditor(0)->Style(), cesEllipsis);
    EXPECT_EQ(d->grReceive->ColEditor(4)->Style(), cesPickList);
    ASSERT_EQ(d->grReceive->ColEditor(4)->Items()->Count(), 1);
    EXPECT_EQ(d->grReceive->ColEditor(4)->Items()->Strings(0), "1.系统用户");
    // Only columns 5 to 7 (message, SMS, mail) are check cells; row 1 is the first data row.
    for (int c = 5; c < 8; ++c) EXPECT_TRUE(d->grReceive->IsCheckCell(c, 1)) << c;
    EXPECT_TRUE(d->BitBtn1->Default());
    EXPECT_TRUE(d->BitBtn2->Cancel());
    std::string hint;
    // A hint is given only for the recipient column. Column 3 answers false.
    EXPECT_TRUE(d->grReceive->HintForCell(0, 1, hint));
    EXPECT_EQ(hint, "[F2]系统用户开窗");
    EXPECT_FALSE(d->grReceive->HintForCell(3, 1, hint));

    // Only the first case, portal "Y" with a url, gives the portal line. An empty url or portal
    // "N" falls back to the system user line.
    struct Case {
        const char* portal;
        const char* url;
        const char* line;
    } cases[] = {{"Y", "http://portal/ws", "5.Portal用户"}, {"Y", "", "1.系统用户"}, {"N", "http://portal/ws", "1.系统用户"}};
    for (const Case& c : cases) {
        auto* other = CreateObject<TfrmNotify>(fOwner);
        other->Setup(c.portal, c.url);
        EXPECT_EQ(other->TypeLine, c.line) << c.portal << " " << c.url;
        other->Free();
    }
}

TEST_F(Notify, RecipientsTextOfTheGrid) {
    TfrmNotify* d = Dialog();
    // An empty grid writes the bare "N", not an empty document.
    EXPECT_EQ(d->RecipientsText(), "N");  // no rows filled
    // The default entry's type 5 matches no line of the non-portal dialog: written without Type.
    d->LoadRecipients(DefaultRecipients("U001"));
    // The entry fills the recipient and a "Y" in the message column. The type cell stays empty
    // because type 5 has no line in this dialog.
    EXPECT_EQ(Row(d, 1), (std::vector<std::string>{"U001", "", "", "", "", "Y", "", ""}));
    // Msg joins the three check cells, with an empty cell counting as N: "Y", "", "" gives "YNN".
    // Name is written even when empty.
    EXPECT_EQ(d->RecipientsText(), Decl + "<Root><R1 ID=\"U001\" Name=\"\" Msg=\"YNN\"/></Root>");

    // Rows 1 and 3 filled, row 2 empty: R1 and R3, only the present attributes.
    d->grReceive->SetRowCount(4);
    // Row 3 holds "&" and a quote so the writer's escaping can be checked. Its empty check cells
    // test the N default.
    const std::vector<std::vector<std::string>> rows = {
        {"U002", "李晓梅", "13800000002", "u002@huayuan.example", "1.系统用户", "Y", "N", "Y"},
        {"", "", "", "", "", "", "", ""},
        {"U&3", "张\"志强", "", "", "", "", "Y", ""},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c) d->grReceive->SetCells(c, r + 1, rows[r][c]);
    const std::string text = d->RecipientsText();
    // For row 1, Type keeps only the number before the dot ("1.系统用户" gives "1"), and the checks Y,
    // N, Y give "YNY". For row 3, & becomes &amp; and " becomes &quot;, and "", "Y", "" gives
    // "NYN". The element names follow the grid rows, so the empty row 2 leaves a gap.
    EXPECT_EQ(text, Decl + "<Root><R1 ID=\"U002\" Name=\"李晓梅\" Mob=\"13800000002\" Mail=\"u002@huayuan.example\" "
                           "Type=\"1\" Msg=\"YNY\"/><R3 ID=\"U&amp;3\" Name=\"张&quot;志强\" Msg=\"NYN\"/></Root>");

    // Both come back, in document order, whatever their numbers.
    d->LoadRecipients(text);
    // Three rows means the header plus both entries: R1 and R3 load into rows 1 and 2.
    ASSERT_EQ(d->grReceive->RowCount(), 3);
    // A Msg letter N comes back as an empty check cell, so "YNY" loads as "Y", "", "Y".
    EXPECT_EQ(Row(d, 1), (std::vector<std::string>{"U002", "李晓梅", "13800000002", "u002@huayuan.example",
                                                   "1.系统用户", "Y", "", "Y"}));
    EXPECT_EQ(Row(d, 2), (std::vector<std::string>{"U&3", "张\"志强", "", "", "", "", "Y", ""}));

    // Not a recipients document: one empty row.
    for (const std::string bad : {"", "N", "<Root><R1 ID=", "<Root/>"}) {
        d->LoadRecipients(bad);
        EXPECT_EQ(d->grReceive->RowCount(), 2) << bad;
        EXPECT_EQ(Row(d, 1), std::vector<std::string>(8)) << bad;
        EXPECT_EQ(d->RecipientsText(), "N") << bad;
    }
}

TEST_F(Notify, ShowRecipientsGivesTheResultOnOkAndTheTextPassedInOtherwise) {
    const std::string before = DefaultRecipients("U001");
    TModalResult answer = mrOk;
    // The driver runs while ShowRecipients holds the dialog modal. It removes the only recipient,
    // then either clicks OK or sets the modal result directly.
    Driver([&](TCustomForm& form) {
        auto* d = dynamic_cast<TfrmNotify*>(&form);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->grReceive->Cells(0, 1), "U001");
        d->grReceive->SetCells(0, 1, "");  // the only recipient removed
        if (answer == mrOk)
            ClickAt(d->BitBtn1);
        else
            form.SetModalResult(answer);
    });
    // On OK the grid's new text comes back, here "N" because no one is left.
    EXPECT_EQ(ShowRecipients(fOwner, before, "N", ""), "N");
    answer = mrCancel;
    // On Cancel the text passed in comes back unchanged, even though the grid was edited.
    EXPECT_EQ(ShowRecipients(fOwner, before, "N", ""), before);
}

TEST_F(Notify, PickingFromTheLookupWindowFillsTheRow) {
    TfrmNotify* d = Dialog();
    // The answer is an array of picked rows, taken from the first one. Its fifth field ("6000")
    // does not appear in the grid.
    fOwner->LookupAnswer = VarArrayOf({VarArrayOf({Variant("U003"), Variant("张志强"), Variant("13800000003"),
                                                   Variant("u003@huayuan.example"), Variant("6000")})});
    At(d, 1, 1);
    d->grReceiveEditButtonClick(d->grReceive);  // not column 0: nothing asked
    EXPECT_TRUE(fOwner->Lookups.empty());
    At(d, 0, 1);
    d->grReceiveEditButtonClick(d->grReceive);
    // The click on column 0 made exactly one lookup.
    EXPECT_EQ(fOwner->Lookups, std::vector<std::string>{"QMBMA/04"});
    // A picked row gets the system user type line and a "Y" in the message column. The SMS and
    // mail checks stay empty.
    EXPECT_EQ(Row(d, 1), (std::vector<std::string>{"U003", "张志强", "13800000003", "u003@huayuan.example",
                                                   "1.系统用户", "Y", "", ""}));
    // Nothing picked: the row stays.
    for (const Variant& none : {Variant(), Variant::Null(), VarArrayOf(std::vector<Variant>{})}) {
        fOwner->LookupAnswer = none;
        d->PickRecipient();
        EXPECT_EQ(d->grReceive->Cells(0, 1), "U003");
    }
    // F2 in the grid asks too.
    fOwner->LookupAnswer = VarArrayOf({VarArrayOf({Variant("U004"), Variant("陈静"), Variant(""), Variant("")})});
    d->Show();
    d->grReceive->SetFocus();
    PressKey(VK_F2);
    // Five calls: one edit-button click, three empty answers and this F2.
    EXPECT_EQ(fOwner->Lookups.size(), 5u);
    // A four-field answer is accepted; the missing fifth field does not matter.
    EXPECT_EQ(d->grReceive->Cells(0, 1), "U004");
}

TEST_F(Notify, GridKeysAppendAndDeleteRows) {
    TfrmNotify* d = Dialog();
    // Two rows without Msg attributes.
    d->LoadRecipients(Decl + "<Root><R1 ID=\"A\" Name=\"a\"/><R2 ID=\"B\" Name=\"b\"/></Root>");
    d->Show();
    d->grReceive->SetFocus();
    // Row 2 is the last data row, so Down here appends row 3 and moves onto it.
    At(d, 1, 2);
    PressKey(VK_DOWN);
    EXPECT_EQ(d->grReceive->RowCount(), 4);
    EXPECT_EQ(d->grReceive->Row(), 3);
    // Ctrl+Delete removes the current row, and B moves up into row 1.
    At(d, 1, 1);
    PressKey(VK_DELETE, {ssCtrl});
    ASSERT_EQ(d->grReceive->RowCount(), 3);
    EXPECT_EQ(d->grReceive->Cells(0, 1), "B");
    // With B and the appended empty row left, this press removes B. The next press finds a single
    // data row.
    PressKey(VK_DELETE, {ssCtrl});
    PressKey(VK_DELETE, {ssCtrl});  // the last data row is emptied, not removed
    EXPECT_EQ(d->grReceive->RowCount(), 2);
    // The emptied row writes nothing, so the text is "N".
    EXPECT_EQ(d->RecipientsText(), "N");
}

TEST_F(Notify, HeadersComeFromTheLanguagePackage) {
    // With this code page setting, the test expects the texts of the ENG package copied below.
    Ini("OrreryC.ini", "[CodePage]\nUICodePage=437\nDBCodePage=936\n");
    const fs::path source = fs::path(XQ_SOURCE_DIR) / "data" / "MultiLanguage" / "ENG" / "TfrmNotify.Lng";
    fs::create_directories(fFolder / "MultiLanguage" / "ENG");
    // This copy does not overwrite, so the loop that follows must pass overwrite_existing, because
    // it copies TfrmNotify.Lng again.
    fs::copy_file(source, fFolder / "MultiLanguage" / "ENG" / "TfrmNotify.Lng");
    for (const char* package : {"TfrmNotify.Lng", "TfrmPortalUser.Lng"})
        fs::copy_file(source.parent_path() / package, fFolder / "MultiLanguage" / "ENG" / package,
                      fs::copy_options::overwrite_existing);
    TfrmNotify* d = Dialog();
    const char* headers[] = {"Recipient", "Name", "Mobile", "Mail address", "Type", "Message", "SMS", "Mail"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(d->grReceive->Cells(c, 0), headers[c]) << c;
    std::string hint;
    EXPECT_TRUE(d->grReceive->HintForCell(0, 1, hint));
    EXPECT_EQ(hint, "[F2] Pick a system user");
    // The translated type line keeps the type the document stores.
    EXPECT_EQ(d->TypeLine, "1.System user");
    // A document without the declaration still loads. Its Type 1 is matched to the translated line
    // by number.
    d->LoadRecipients(R"(<Root><R1 ID="U002" Name="李晓梅" Type="1" Msg="YNN"/></Root>)");
    EXPECT_EQ(d->grReceive->Cells(4, 1), "1.System user");
    EXPECT_NE(d->RecipientsText().find(R"(Type="1")"), std::string::npos) << d->RecipientsText();
    d->Show();
    // Caption and button texts are checked after Show, where the translation applies.
    EXPECT_EQ(d->Caption(), "Recipients");
    EXPECT_EQ(d->BitBtn1->Caption(), "OK");
    EXPECT_EQ(d->BitBtn2->Caption(), "Cancel");

    auto* users = CreateObject<TfrmPortalUser>(d);
    TDialogScope scope(users);
    EXPECT_EQ(users->grUser->Cells(0, 0), "User ID");
    EXPECT_EQ(users->grUser->Cells(1, 0), "User name");
    users->Show();
    EXPECT_EQ(users->Caption(), "Recipients");  // the owner's caption stays
    EXPECT_EQ(users->BitBtn1->Caption(), "OK");
}

// ---- The portal -------------------------------------------------------------------------------

class Portal : public Notify {
protected:
    // fServer is declared after fPortal, so it is destroyed first while its handler still uses
    // fPortal.
    std::unique_ptr<xqhttp::PortalStandIn> fPortal;
    std::unique_ptr<xqhttp::LoopbackHttpServer> fServer;
    // The old server is reset before fPortal is replaced, so no running handler ever reaches a
    // freed portal.
    void Serve(xqhttp::AnswerShape shape, std::vector<xqhttp::PortalUser> users = xqhttp::PortalStandIn::SampleUsers()) {
        fServer.reset();
        fPortal = std::make_unique<xqhttp::PortalStandIn>(std::move(users), shape);
        fServer = std::make_unique<xqhttp::LoopbackHttpServer>(
            [this](const xqhttp::Request& r) { return fPortal->Answer(r); });
    }
    // Valid only after a server exists, through Serve or a direct assignment to fServer.
    std::string Url() const { return fServer->BaseUrl() + "/PortalWS"; }
};

TEST_F(Portal, RequestIsTheDocumentThePortalExpects) {
    TfrmNotify* d = Dialog("Y", "http://portal/ws");
    // The document carries the owner's user U001 and company C01, with an empty password and
    // source.
    EXPECT_EQ(d->PortalRequest(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=\"U001\" "
              "password=\"\"/>     <Connection application=\"VELIN\" source=\"\"/>     <Organization name=\"C01\"/>  "
              "   <Locale language=\"zh_CN\"/>   </Access>   <RequestContent/> </Request>");
}

TEST_F(Portal, PickingAPortalUserThroughTheRealLibrary) {
    // Both answer shapes, escaped text and a plain element, must yield the same list and pick.
    for (auto shape : {xqhttp::AnswerShape::kEscaped, xqhttp::AnswerShape::kElement}) {
        Serve(shape);
        auto* d = CreateObject<TfrmNotify>(fOwner);
        d->Setup("Y", Url());
        std::vector<std::string> offered;
        std::string caption;
        Driver([&](TCustomForm& form) {
            auto* users = dynamic_cast<TfrmPortalUser*>(&form);
            ASSERT_NE(users, nullptr);
            caption = users->Caption();
            for (int r = 1; r < users->grUser->RowCount(); ++r)
                offered.push_back(users->grUser->Cells(0, r) + " " + users->grUser->Cells(1, r));
            // Row 3 is U003, because row 0 is the header.
            users->grUser->SetRow(3);
            ClickAt(users->BitBtn1);
        });
        // A mobile number typed before the pick is kept. The pick fills id, name and type, leaves
        // mail empty and sets the message check.
        d->grReceive->SetCells(2, 1, "13900000000");
        At(d, 0, 1);
        d->PickRecipient();
        EXPECT_EQ(caption, "被通知人");  // the recipients dialog owns it
        EXPECT_EQ(offered, (std::vector<std::string>{"U001 王建国", "U002 李晓梅", "U003 张志强", "U004 陈静",
                                                     "U005 周思远", "ADMIN 系统管理员"}));
        EXPECT_EQ(Row(d, 1), (std::vector<std::string>{"U003", "张志强", "13900000000", "", "5.Portal用户", "Y", "", ""}));
        const auto requests = fServer->Requests();
        ASSERT_EQ(requests.size(), 1u);
        // The request document travels XML-escaped inside a request element.
        EXPECT_NE(requests[0].Body.find("<request>&lt;?xml version=&quot;1.0&quot;"), std::string::npos);
        // A successful call shows no message.
        EXPECT_TRUE(DialogTranscript().empty());
        d->Free();
    }
}

TEST_F(Portal, NoRecordsOfferAnEmptyList) {
    // An answer of status 0 without records.
    fServer = std::make_unique<xqhttp::LoopbackHttpServer>([](const xqhttp::Request&) {
        return xqhttp::Response{200, "text/xml; charset=utf-8",
                                "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                "<getAllUserResponse><return>&lt;Response&gt;&lt;Status code=\"0\"/&gt;"
                                "&lt;/Response&gt;</return></getAllUserResponse></soap:Body></soap:Envelope>",
                                {}, -1};
    });
    TfrmNotify* d = Dialog("Y", Url());
    int rows = -1;
    std::string first = "?";
    Driver([&](TCustomForm& form) {
        auto* users = dynamic_cast<TfrmPortalUser*>(&form);
        ASSERT_NE(users, nullptr);
        rows = users->grUser->RowCount();
        first = users->grUser->Cells(0, 1);
        ClickAt(users->BitBtn1);
    });
    At(d, 0, 1);
    d->PickRecipient();
    // With no records the list still has one blank row after the header. OK on it leaves the
    // recipient row untouched and empty.
    EXPECT_EQ(rows, 2);  // one empty row
    EXPECT_EQ(first, "");
    EXPECT_EQ(Row(d, 1), std::vector<std::string>(8));
    EXPECT_TRUE(DialogTranscript().empty());
}

TEST_F(Portal, FailuresShowTheirMessageAndOfferNoOne) {
    Serve(xqhttp::AnswerShape::kEscaped);
    fOwner->CompanyID = "C99";  // the portal does not know it: status 1
    // Each message box is closed with OK.
    Driver([](TCustomForm& form) { form.SetModalResult(mrOk); });
    TfrmNotify* d = Dialog("Y", Url());
    At(d, 0, 1);
    d->PickRecipient();
    ASSERT_EQ(DialogTranscript().size(), 1u);
    // The message is the fixed prefix, "\n\r", then the portal's own text for status 1.
    EXPECT_EQ(DialogTranscript()[0].Text, "Call portal webservice error! \n\rUnknown organization C99");

    // The call itself fails (nobody listens any more).
    const std::string url = Url();
    // Destroying the server stops the listening, so the next call fails.
    fServer.reset();
    ClearDialogTranscript();
    // Setup is called again with the now dead url before the second pick.
    d->Setup("Y", url);
    d->PickRecipient();
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_TRUE(DialogTranscript()[0].Text.starts_with("Call portal webservice error! ")) << DialogTranscript()[0].Text;
    // Nothing follows "Result:" because no answer arrived.
    EXPECT_TRUE(DialogTranscript()[0].Text.ends_with("\n\rResult:")) << DialogTranscript()[0].Text;
    EXPECT_EQ(Row(d, 1), std::vector<std::string>(8));
    // The failed call leaves no files in the installation's tmp folder.
    EXPECT_TRUE(std::filesystem::is_empty(fRoot / "tmp"));
}

// ---- The dialog base and the portal user dialog -----------------------------------------------

TEST_F(Notify, PortalUserDialogKeepsTheCurrentRowWhateverTheClose) {
    auto* dlg = CreateObject<TfrmPortalUser>(fOwner);
    // The dialog takes its owner's caption when created.
    EXPECT_EQ(dlg->Caption(), fOwner->Caption());  // the owner's, not its design caption
    EXPECT_EQ(dlg->grUser->Cells(0, 0), "用户编号");
    EXPECT_EQ(dlg->grUser->Cells(1, 0), "用户名称");
    EXPECT_EQ(dlg->grUser->ColWidths(0), 154);
    EXPECT_EQ(dlg->grUser->ColWidths(1), 143);
    // Whole-row selection, so the current row is what gets picked.
    EXPECT_TRUE(dlg->grUser->Options().Contains(goRowSelect));
    dlg->SetUsers({{"U001", "王建国"}, {"U002", "李晓梅"}});
    dlg->grUser->SetRow(2);
    bool canClose = false;
    // Close query allows the close and copies the current row's id and name into Selected,
    // whatever the close reason.
    dlg->FormCloseQuery(dlg, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(VarToStr(dlg->Selected[0]), "U002");
    EXPECT_EQ(VarToStr(dlg->Selected[1]), "李晓梅");
    dlg->Free();

    const std::vector<std::pair<std::string, std::string>> users = {{"U001", "王建国"}, {"U002", "李晓梅"}};
    // Cancel yields an empty variant, which VarToStr turns into "".
    Driver([](TCustomForm& form) { ClickAt(static_cast<TfrmPortalUser&>(form).BitBtn2); });
    EXPECT_EQ(VarToStr(ShowPortalUsers(fOwner, users)), "");
    Driver([](TCustomForm& form) { ClickAt(static_cast<TfrmPortalUser&>(form).BitBtn1); });
    // OK without moving returns the first data row as a two-element array.
    const Variant picked = ShowPortalUsers(fOwner, users);
    ASSERT_TRUE(picked.IsArray());
    EXPECT_EQ(VarToStr(picked[0]), "U001");
    EXPECT_EQ(VarToStr(picked[1]), "王建国");
}

// A dialog with two edits, a memo and a grid, recording its actions.
class TfrmDialogProbe : public TfrmQMDialog {
    PLAT_CLASS(TfrmDialogProbe)
    explicit TfrmDialogProbe(TComponent* owner) : TfrmQMDialog(owner) {}
    std::vector<std::string> Actions;
    // Each action is recorded as key code and control name ("-" for none). The base action still
    // runs so its default focusing happens.
    void F3Action(uint16_t Key, TWinControl* Control) override {
        Actions.push_back("F3 " + std::to_string(Key) + " " + (Control ? Control->Name() : "-"));
        TfrmQMDialog::F3Action(Key, Control);
    }
};

}  // namespace

namespace {
// The probe is registered with TfrmQMDialog as its base.
PLAT_REGISTER_CLASS(TfrmDialogProbe, TfrmQMDialog) {}

TEST_F(Notify, DialogBaseKeysAndMessages) {
    auto* dlg = CreateObject<TfrmDialogProbe>(fOwner);
    EXPECT_EQ(dlg->Caption(), fOwner->Caption());
    // The base dialog's client area is 394 by 322.
    EXPECT_EQ(dlg->ClientWidth(), 394);
    EXPECT_EQ(dlg->ClientHeight(), 322);
    auto* first = CreateObject<TEdit>(dlg);
    first->SetName("edFirst");
    first->SetParent(dlg);
    first->SetTabOrder(0);
    auto* second = CreateObject<TEdit>(dlg);
    second->SetName("edSecond");
    second->SetParent(dlg);
    second->SetTabOrder(1);
    auto* memo = CreateObject<TMemo>(dlg);
    memo->SetName("mmNote");
    memo->SetParent(dlg);
    memo->SetTabOrder(2);
    dlg->Show();
    first->SetFocus();

    // Enter on an edit moves focus to the control with the next tab order.
    PressKey(VK_RETURN);  // Enter moves on
    EXPECT_EQ(dlg->ActiveControl(), second);
    PressKey(VK_F3);
    // 114 is the F3 key code. The pressed key reaches F3Action together with the focused edit.
    EXPECT_EQ(dlg->Actions, std::vector<std::string>{"F3 114 edSecond"});
    // The message carries the control's handle in lParam. The action still reports key 114 and
    // resolves the handle to edFirst.
    dlg->Perform(WM_F3ACTION, 0, static_cast<LPARAM>(first->Handle()));
    EXPECT_EQ(dlg->Actions.back(), "F3 114 edFirst");
    EXPECT_EQ(dlg->ActiveControl(), first);  // the default action focuses it
    // WM_F2ACTION focuses the control named by its handle, just as the F3 default does.
    dlg->Perform(WM_F2ACTION, 0, static_cast<LPARAM>(memo->Handle()));
    EXPECT_EQ(dlg->ActiveControl(), memo);
    PressKey(VK_RETURN);  // a memo keeps its Enter
    EXPECT_EQ(dlg->ActiveControl(), memo);
    dlg->Free();
}

TEST_F(Notify, ConvertingDialogShowsTheDisplayPartOfBoundComboBoxes) {
    // Code page 950 with Radorudavu.so gives the dialog a translator. 936, set on the second pass,
    // gives none.
    Ini("OrreryC.ini", "[CodePage]\nUICodePage=950\n");
    LinkStagedLibrary("Radorudavu.so");
    for (bool converting : {true, false}) {
        if (!converting) Ini("OrreryC.ini", "[CodePage]\nUICodePage=936\n");
        auto* dlg = CreateObject<TfrmDialogProbe>(fOwner);
        TDialogScope scope(dlg);
        // The converter's translator is present exactly when converting.
        ASSERT_EQ(dlg->QmConverter->Translator() != nullptr, converting);
        auto* bound = CreateObject<TwwDBComboBox>(dlg);
        bound->SetParent(dlg);
        bound->SetDataField("MA003");
        auto* unbound = CreateObject<TwwDBComboBox>(dlg);
        unbound->SetParent(dlg);
        for (TwwDBComboBox* box : {bound, unbound}) {
            // Each item is "display\tvalue". The text is set to the value "M", and only the box
            // bound to a data field is switched to the display part "月", and only when converting.
            box->Items()->Add("日\tD");
            box->Items()->Add("月\tM");
            box->SetItemIndex(1);
            box->SetText("M");
        }
        dlg->Show();
        EXPECT_EQ(bound->Text(), converting ? "月" : "M");
        EXPECT_EQ(unbound->Text(), "M");
    }
}

}  // namespace
