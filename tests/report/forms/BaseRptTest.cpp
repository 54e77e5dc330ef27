// The report option form layer through the expense budget report's form: output kinds, date
// styles, default footer and sign-off, code checks, the three output buttons, the host modes,
// direct query and report design with the wait window and the queue manager.
#include "report/forms/ReportTestSupport.h"

namespace rpttest {
namespace {

using BaseRptTest = ReportFixture;

// Builds the job request, failing the test if it cannot, and returns its first element, which
// these tests read as the environment array. Index 13 of that array holds the output-kind value
// checked below.
Variant Env(TfrmBaseRpt* f) {
    EXPECT_TRUE(f->BuildJobRequest());
    return f->JobRequest[0];
}

// With only View checked the kind value is 1. After View and HTML are both checked it is 3, so
// HTML adds 2. The array's high bound is then 14, and direct print is disabled.
TEST_F(BaseRptTest, TheLastOutputKindCannotBeUncheckedAndHtmlAddsTwo) {
    auto* f = OpenReport();
    // ed05 is given a value before any request is built, as in the other tests on this form that
    // build one.
    f->ed05->SetText("P01");
    EXPECT_EQ(Env(f)[13].AsInteger(), 1);

    // Unchecking the last kind raises one I000005 dialog. The box shows unchecked, but the request
    // still carries 1.
    f->chkView->Click();  // the only checked kind
    EXPECT_EQ(DialogsStartingWith("I000005").size(), 1u);
    EXPECT_FALSE(f->chkView->Checked());
    EXPECT_EQ(Env(f)[13].AsInteger(), 1);  // the previous kinds remain in force

    f->chkView->Click();
    f->chkHTML->Click();
    const Variant env = Env(f);
    EXPECT_EQ(env[13].VarType(), varInteger);
    EXPECT_EQ(env[13].AsInteger(), 3);
    EXPECT_EQ(env.HighBound(), 14);
    EXPECT_FALSE(f->chkDirectPrint->Enabled());
}

// Each case sets SYS026 and the user's kind (Sys001), then opens a fresh form. It checks how many
// date styles the combo offers and what the request sends at option 12. For example, SYS026 "1"
// with kind "4" gives five items and sends option 4.
TEST_F(BaseRptTest, DateStylesFollowTheUsersKindAndSys026) {
    const struct {
        const char* sys026;
        const char* kind;
        int items;
        int option;
        const char* text;
    } cases[] = {
        {"1", "4", 5, 4, "民国年 YYMMDD"},
        {"2", "1", 3, 1, "公历 YYYYMMDD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sys026);
        // Both values are set before OpenReport so the newly created form sees them.
        Reports->SysInfo["SYS026"] = c.sys026;
        Reports->SysInfo["Sys001"] = c.kind;
        auto* f = OpenReport();
        EXPECT_EQ(f->cboDateType->Items()->Count(), c.items);
        f->ed05->SetText("P01");
        ASSERT_TRUE(f->BuildJobRequest());
        // JobRequest[1] holds a label and a control name for each option, and JobRequest[2] holds
        // the value and the display text. Option 12 pairs with value 12.
        const Variant options = f->JobRequest[1], values = f->JobRequest[2];
        EXPECT_EQ(options[12][1].AsString(), "cboDateType");
        EXPECT_EQ(options[12][0].AsString(), "日期类型");
        EXPECT_EQ(values[12][0].VarType(), varInteger);
        EXPECT_EQ(values[12][0].AsInteger(), c.option);
        EXPECT_EQ(values[12][1].AsString(), c.text);
    }
}

// The master row gives the footer code at field 0 and its editable flag at field 1, with footer
// lines at fields 3 to 5. It gives the sign-off code at field 6 and its flag at field 7, with
// sign-off lines at fields 9 to 11.
TEST_F(BaseRptTest, TheProgramsMasterRecordGivesFooterAndSignOffAndDecidesWhetherTheyMayChange) {
    for (const char* editable : {"N", "Y"}) {
        SCOPED_TRACE(editable);
        Reports->Rows["CMSMT/01"] = VarArrayOf({"F1", editable, "x", "页脚甲", "页脚乙", "页脚丙", "S1", editable, "x",
                                                "签核甲", "签核乙", "签核丙"});
        auto* f = OpenReport();
        // Checked records every key the fixture was asked for, so this shows the form looked up
        // this program's master row.
        EXPECT_EQ(Reports->Checked.end() != std::find(Reports->Checked.begin(), Reports->Checked.end(),
                                                      "CMSMT/01/XQTR37"),
                  true);
        EXPECT_EQ(f->edNoteID->Text(), "F1");
        EXPECT_EQ(f->edNote3->Text(), "页脚丙");
        EXPECT_EQ(f->edSignInID->Text(), "S1");
        EXPECT_EQ(f->edSignIn1->Text(), "签核甲");
        // "N" disables both pick buttons and makes all eight edits read-only; "Y" does the
        // reverse.
        const bool readOnly = std::string(editable) == "N";
        EXPECT_EQ(f->btnNote->Enabled(), !readOnly);
        EXPECT_EQ(f->btnSignIn->Enabled(), !readOnly);
        for (TEdit* e : {f->edNoteID, f->edNote1, f->edNote2, f->edNote3, f->edSignInID, f->edSignIn1,
                         f->edSignIn2, f->edSignIn3})
            EXPECT_EQ(e->ReadOnly(), readOnly) << e->Name();
    }
}

// The footer table is keyed by kind 1 and the code. Sign-off lookups use kind 2, as the F2 test
// shows.
TEST_F(BaseRptTest, AMissingFooterCodeIsEmptiedKeepsTheFocusAndWarnsOnce) {
    Reports->Rows["CMSMS/01/1|N01"] = VarArrayOf({"N01", "第一行", "第二行", "第三行"});
    auto* f = OpenReport();
    // The footer edits sit on the second option page, which must be active before they can take
    // focus.
    f->pgOption->SetActivePage(f->tsOption2);
    f->edNoteID->SetFocus();
    f->edNoteID->SetText("N01");
    // Leaving the code field runs the check. A known code fills the three lines and raises no
    // warning.
    f->edNote1->SetFocus();  // leaving checks the code
    EXPECT_EQ(f->edNote2->Text(), "第二行");
    EXPECT_TRUE(DialogsStartingWith("W000004").empty());

    f->edNoteID->SetFocus();
    // For an unknown code, all four footer fields are emptied, focus returns to the code field,
    // and one W000004 warning names the field's phrase R100235.
    f->edNoteID->SetText("ZZ9");
    f->edNote1->SetFocus();
    EXPECT_EQ(f->ActiveControl(), f->edNoteID);
    for (TEdit* e : {f->edNoteID, f->edNote1, f->edNote2, f->edNote3}) EXPECT_EQ(e->Text(), "") << e->Name();
    const auto warnings = DialogsStartingWith("W000004");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("R100235"), std::string::npos) << warnings[0];  // the field's phrase

    // With the code now empty, leaving again moves focus normally and adds no second warning.
    f->edNote1->SetFocus();  // leaving again, unchanged
    EXPECT_EQ(f->ActiveControl(), f->edNote1);
    EXPECT_EQ(DialogsStartingWith("W000004").size(), 1u);
}

// The F2 answer is queued before the click. It holds one row: the code first and the three lines
// last.
TEST_F(BaseRptTest, F2InAFooterCodeTakesThePickedBlockWithoutCheckingItAgain) {
    auto* f = OpenReport();
    f->pgOption->SetActivePage(f->tsOption2);
    f->edSignInID->SetFocus();
    Reports->F2Answers.push_back(VarArrayOf({VarArrayOf({"S7", "主管", "一", "二", "三"})}));
    f->btnSignIn->Click();
    ASSERT_EQ(Reports->F2Requests.size(), 1u);
    EXPECT_EQ(Reports->F2Requests[0][0].AsString(), "CMSMS");
    // The request names table CMSMS and passes "2" as its first condition, the sign-off kind.
    EXPECT_EQ(Reports->F2Requests[0][2][0].AsString(), "2");
    EXPECT_EQ(f->edSignInID->Text(), "S7");
    EXPECT_EQ(f->edSignIn3->Text(), "三");
    // Filling fields from a pick must not count as a typed change, so leaving the code adds
    // nothing to Checked.
    const size_t checks = Reports->Checked.size();
    f->edSignIn1->SetFocus();
    EXPECT_EQ(Reports->Checked.size(), checks);  // no check of the picked code
}

// The fourth field of ADMMB/11 decides whether direct query is allowed: "Y" disables it. Periodic
// mode disables query, design and web design without showing any dialog. Leaving periodic mode
// restores their earlier states.
TEST_F(BaseRptTest, TheOutputButtonsFollowPeriodicModeTheLocalServerAndTheMasterRecord) {
    for (const char* forbidden : {"N", "Y"}) {
        SCOPED_TRACE(forbidden);
        Reports->Rows["ADMMB/11"] = VarArrayOf({"", "", "", forbidden});
        auto* f = OpenReport();
        f->ed05->SetText("P01");
        ASSERT_TRUE(f->LocalServer);
        const bool queryAllowed = std::string(forbidden) == "N";
        EXPECT_EQ(f->btnQuery->Enabled(), queryAllowed);
        EXPECT_TRUE(f->btnDesign->Enabled());
        SetPeriodic(f, true);
        ASSERT_TRUE(f->btnPeriod->Down());
        EXPECT_TRUE(DialogTexts().empty());
        EXPECT_FALSE(f->btnQuery->Enabled());
        EXPECT_FALSE(f->btnDesign->Enabled());
        EXPECT_FALSE(f->btnWebDesign->Enabled());
        SetPeriodic(f, false);
        EXPECT_EQ(f->btnQuery->Enabled(), queryAllowed);
        EXPECT_TRUE(f->btnDesign->Enabled());
        EXPECT_TRUE(f->btnWebDesign->Enabled());
    }
}

// " b " becomes "B", and "abcdefghijkl" is cut to its first ten letters after upper-casing. Empty
// input stays empty.
TEST_F(BaseRptTest, LayoutCodesAreTrimmedUpperCasedAndCutToTen) {
    auto* f = OpenReport();
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{" b ", "B"}, {"abcdefghijkl", "ABCDEFGHIJ"}, {"", ""}};
    for (const auto& c : cases) {
        f->SetLayoutCode(c.in);
        EXPECT_EQ(f->LayoutCode, c.out) << c.in;
    }
}

TEST_F(BaseRptTest, HostModeFiveOnlyClosesTheForm) {
    auto* f = OpenReport();
    // The watch's Target turns null once f is freed, so the test can see the close without
    // touching a freed form.
    auto* watch = new TComponentWatch(f);
    const size_t calls = Rpt->Calls.size();
    EXPECT_TRUE(f->RunHostMode(5));
    // Messages are processed before the checks, so a release that is deferred to the message loop
    // has run by then.
    Application->ProcessMessages();
    EXPECT_EQ(watch->Target, nullptr);  // closed and freed
    watch->Free();
    EXPECT_EQ(Rpt->Calls.size(), calls);
    EXPECT_TRUE(Queue.Opened.empty());
}

// Design registers the job with the computer name, stores the job id as ResultValue with
// ResultCode 1, and then hands the queue manager the job and user.
TEST_F(BaseRptTest, DesignRegistersTheJobAndOpensItInTheQueueManagerBehindTheWaitWindow) {
    auto* f = OpenReport();
    f->ed05->SetText("P01");
    f->btnDesign->Click();
    const auto* request = Rpt->Last("Request1");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->Args[1].AsString(), f->ComputerName());
    ASSERT_EQ(f->ResultCode, 1);
    const std::string job = f->ResultValue.AsString();
    ASSERT_FALSE(SameText(job, "ERROR"));
    ASSERT_EQ(Queue.Opened.size(), 1u);
    const Variant& arg = Queue.Opened[0];
    EXPECT_EQ(arg[0][0].AsString(), job);
    // The second id keeps the job id's first eight characters and ends in "0001". For example,
    // "ABCDEFGH12" gives "ABCDEFGH0001".
    EXPECT_EQ(arg[0][1].AsString(), job.substr(0, 8) + "0001");
    EXPECT_EQ(arg[0][2].AsString(), "U001");
    EXPECT_EQ(arg[1].AsString(), "U001");
    EXPECT_EQ(arg[2].VarType(), varBoolean);
    EXPECT_TRUE(arg[2].AsBoolean());
    // Records that the wait window was visible at the moment the queue manager was opened.
    EXPECT_TRUE(Queue.WaitWindowShown[0]);
    EXPECT_EQ(f->RunningWin, nullptr);  // closed afterwards
    EXPECT_TRUE(f->btnDesign->Enabled());
    EXPECT_TRUE(DialogTexts().empty());
    EXPECT_NE(Rpt->Last("UpdateStatus1"), nullptr);
}

// Whether Request1 answers "error" or raises, ResultCode stays 0 and one E000013 dialog appears.
// The status update and queue-manager open still happen, using the job text.
TEST_F(BaseRptTest, DesignAfterErrorStillUpdatesTheStatusAndOpensTheQueueManager) {
    const struct {
        const char* name;
        bool raises;
    } cases[] = {{"answer", false}, {"raises", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDialogTranscript();
        Queue.Opened.clear();
        // Set before the form opens and the button is clicked, so that click's registration takes
        // this path.
        Rpt->Request1Answer = Variant("error");
        Rpt->Request1Raises = c.raises;
        auto* f = OpenReport();
        f->ed05->SetText("P01");
        f->btnDesign->Click();
        EXPECT_EQ(f->ResultCode, 0);
        ASSERT_EQ(DialogsStartingWith("E000013").size(), 1u);
        const std::string job = c.raises ? "ERROR" : "error";  // a call that raised counts as "ERROR"
        const auto* status = Rpt->Last("UpdateStatus1");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->Args[0].AsString(), job);
        ASSERT_EQ(Queue.Opened.size(), 1u);
        EXPECT_EQ(Queue.Opened[0][0][0].AsString(), job);
    }
    // A failed registration that raised still says why.
    EXPECT_NE(DialogsStartingWith("E000013")[0].find("the server went away"), std::string::npos);
}

TEST_F(BaseRptTest, TheWaitWindowIsASmallBorderlessWindowCentredOnTheForm) {
    auto* f = OpenReport();
    f->ShowRunningWin();
    TfrmRunningWinC* w = f->RunningWin;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Owner(), f);
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(w->Animate1->Active());
    EXPECT_EQ(w->Animate1->CommonAVI(), aviFindFile);
    EXPECT_EQ(w->Animate1->StopFrame(), 8);
    EXPECT_EQ(w->BorderStyle(), bsNone);
    EXPECT_EQ(w->ClientWidth(), 158);
    EXPECT_EQ(w->ClientHeight(), 51);
    EXPECT_EQ(w->Color(), clAqua);
    EXPECT_EQ(w->Caption(), "报表开启中，请稍候...");
    EXPECT_EQ(w->Label1->Caption(), w->Caption());
    EXPECT_EQ(w->Label1->Font()->Color(), clRed);
    // The centres may differ by one pixel because of integer halving. For example, a form at Left
    // 0 with width 301 has centre 150, and a window of width 160 at Left 70 also has centre 150.
    EXPECT_NEAR(w->Left() + w->Width() / 2, f->Left() + f->Width() / 2, 1);
    EXPECT_NEAR(w->Top() + w->Height() / 2, f->Top() + f->Height() / 2, 1);
    f->CloseRunningWin();
    EXPECT_EQ(f->RunningWin, nullptr);
}

TEST_F(BaseRptTest, AQueueManagerThatCannotStartOrOpenIsReported) {
    auto* f = OpenReport();
    f->ed05->SetText("P01");
    // A queue answer of 7 makes opening fail, and only the open-failure text is shown.
    Queue.Answer = 7;
    f->btnDesign->Click();
    EXPECT_EQ(DialogTexts(), std::vector<std::string>{"开启报表失败! "});

    ClearDialogTranscript();
    // With no registered class the queue manager cannot start. The wait window is still closed
    // afterwards.
    UnregisterAutoClass("QueueManagerC.Class1");
    f->btnDesign->Click();
    EXPECT_EQ(DialogTexts(), std::vector<std::string>{"启动队列管理员失败! "});
    EXPECT_EQ(f->RunningWin, nullptr);
}

TEST_F(BaseRptTest, DirectQueryRegistersOnlyLoggedProgramsAndReportsTheModulesMessages) {
    for (bool logged : {false, true}) {
        SCOPED_TRACE(logged);
        Reports->WantLog = logged;
        ClearDialogTranscript();
        auto* f = OpenReport();
        ASSERT_EQ(f->WantLog, logged);
        f->ed05->SetText("P01");
        const size_t before = Rpt->Calls.size();
        f->btnQuery->Click();
        size_t registrations = 0;
        // Counts only the Request1 calls made by this click, compared case-insensitively.
        for (size_t i = before; i < Rpt->Calls.size(); ++i) registrations += SameText(Rpt->Calls[i].Name, "Request1");
        EXPECT_EQ(registrations, logged ? 1u : 0u);
        EXPECT_EQ(f->ResultCode, 0);  // a direct query leaves the results alone
        // The test installation has no server module: the run's reason is shown as information.
        ASSERT_FALSE(Trim(f->MessageTexts).empty());
        ASSERT_EQ(DialogTranscript().size(), 1u);
        EXPECT_EQ(DialogTranscript()[0].Kind, "information");
        EXPECT_EQ(DialogTranscript()[0].Text, f->MessageTexts);
        EXPECT_NE(f->MessageTexts.find("XQTR37S"), std::string::npos) << f->MessageTexts;
        EXPECT_TRUE(f->btnQuery->Enabled());
    }
}

TEST_F(BaseRptTest, AReportFormWithoutOptionsOfItsOwnSendsTheFourFrameworkOptions) {
    auto* f = Open<TfrmBaseRpt>("frmXQTRpt");
    EXPECT_EQ(f->EnvCount, 14);
    EXPECT_EQ(f->OptionCount, 4);
    EXPECT_EQ(f->JobKind, "R");
    ASSERT_TRUE(f->BuildJobRequest());
    const Variant options = f->JobRequest[1], values = f->JobRequest[2];
    // Options are read from 1 to OptionCount, so the high bound is 4. These are sign-off, footer,
    // date style and print date.
    ASSERT_EQ(options.HighBound(), 4);
    EXPECT_EQ(options[1][1].AsString(), "grpSignIn");
    EXPECT_EQ(options[2][1].AsString(), "grpNote");
    EXPECT_EQ(options[3][1].AsString(), "cboDateType");
    EXPECT_EQ(options[4][1].AsString(), "edPrintDate");
    EXPECT_EQ(values[2][0].AsString(), "每页打印页脚");
    EXPECT_EQ(values[2][1].VarType(), varBoolean);
    // The sign-off group's value runs to index 5.
    EXPECT_EQ(values[1].HighBound(), 5);
    // Footer and sign-off are part of a condition scheme.
    EXPECT_NE(f->SchemeProperties.find("edNoteID.text;edNote1.text;edNote2.text;edNote3.text;chkNoteEPPrint.checked;"
                                       "edSignInID.text;"),
              std::string::npos)
        << f->SchemeProperties;
}

}  // namespace
}  // namespace rpttest
