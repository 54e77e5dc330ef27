// Generation timing and job submission: the environment the form builds, the answer handling, the
// OK menu, notification and the controls schemes capture.
#include <cmath>

#include "scheduling/SchedulingTestSupport.h"

namespace schedtest {
namespace {

using SubmissionTest = SchedulingFixture;

// Converts the gap between two TDateTime values, which count in days, to seconds; fabs makes the
// order of the arguments irrelevant, so half a day apart in either order gives 0.5 * 86400 =
// 43200.
double Seconds(TDateTime a, TDateTime b) { return std::fabs(a - b) * 86400.0; }

// Queue and at-once modes differ only in element 10 of the 1-based, 12-element environment (0 and
// 1). Element 11 must equal the build moment in element 7 to within a second. Element 9 stays "R",
// and JobRequest ends at index 2.
TEST_F(SubmissionTest, QueueAndAtOnceStampElevenWithTheMomentOfBuilding) {
    struct TCase {
        const char* name;
        // Each case reaches its radio button through a captureless lambda converted to a plain
        // function pointer, so the one form opened below serves both cases.
        TQmRadioButton* (*pick)(TfrmBaseOpt*);
        int code;
    };
    const TCase cases[] = {
        {"queue", [](TfrmBaseOpt* f) { return f->rdoQueue; }, 0},
        {"at once", [](TfrmBaseOpt* f) { return f->rdoRealTime; }, 1},
    };
    auto* f = Open();
    f->CloseAfterSubmit = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.pick(f)->SetChecked(true);
        // The environment is read only after a successful build; ASSERT stops the case rather than
        // indexing an empty JobRequest.
        ASSERT_TRUE(f->BuildJobRequest());
        const Variant env = f->JobRequest[0];
        EXPECT_EQ(env.LowBound(1), 1);
        EXPECT_EQ(env.HighBound(1), 12);
        EXPECT_EQ(env[10].VarType(), varInteger);
        EXPECT_EQ(env[10].AsInteger(), c.code);
        EXPECT_EQ(env[11].VarType(), varDate);
        // Under one second apart means elements 11 and 7 hold the same moment, allowing for
        // rounding when they are stamped.
        EXPECT_LT(Seconds(env[11].AsDate(), env[7].AsDate()), 1.0);
        EXPECT_EQ(env[9].AsString(), "R");
        EXPECT_EQ(f->JobRequest.HighBound(1), 2);
    }
}

TEST_F(SubmissionTest, AtAGivenTimeWhetherOrNotPeriodicModeWasUsed) {
    // Switching periodic mode on and then off must leave timed submission working as if periodic
    // mode had never been used.
    for (const bool periodicBefore : {false, true}) {
        SCOPED_TRACE(periodicBefore ? "after periodic mode" : "periodic mode never used");
        auto* f = Open();
        if (periodicBefore) {
            SetPeriodic(f, true);
            SetPeriodic(f, false);
            // Leaving periodic mode must fall back to the queue button, which is the state a
            // freshly opened form starts in.
            ASSERT_TRUE(f->rdoQueue->Checked());
        }
        f->rdoExceptTime->SetChecked(true);
        f->edDate->SetText("2024/03/05");
        f->edHour->SetText("8");
        f->edMin->SetText("5");
        f->edSec->SetText("0");
        ASSERT_TRUE(f->BuildJobRequest());
        const Variant env = f->JobRequest[0];
        EXPECT_EQ(env[10].AsInteger(), 2);
        // edDate plus edHour 8, edMin 5 and edSec 0 combine into one date-time: 2024/03/05 with
        // 8:05:00 becomes 2024-03-05 08:05:00, with hour and minute padded to two digits.
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", env[11].AsDate()), "2024-03-05 08:05:00");
        EXPECT_EQ(env[9].AsString(), "R");
        EXPECT_EQ(f->JobRequest.HighBound(1), 2);
    }
}

// An empty hour makes the timed moment unreadable. BuildJobRequest then returns false after an
// error dialog, and nothing reaches the server.
TEST_F(SubmissionTest, ATimeThatCannotBeReadStopsTheSubmission) {
    auto* f = Open();
    f->rdoExceptTime->SetChecked(true);
    f->edDate->SetText("2024/03/05");
    f->edHour->SetText("");
    EXPECT_FALSE(f->BuildJobRequest());
    ASSERT_FALSE(DialogTranscript().empty());
    EXPECT_EQ(DialogTranscript().back().Kind, "error");
    // The dialog text is compared verbatim, as the transcript records it.
    EXPECT_EQ(DialogTranscript().back().Text, "E000005:I000009:%s|%sI000010:%s|%s|");
    EXPECT_TRUE(Server->Requests().empty());
}

// A normal submit leaves ResultCode 1 and the eight-character job number in ResultValue. It shows
// that number in an information message and closes the form. In the request, the control name sits
// at [1][3][1] and its typed value at [2][3].
TEST_F(SubmissionTest, ASubmittedJobIsAnsweredWithItsNumberAndClosesTheForm) {
    auto* f = Open();
    TComponentWatch watch(f);
    f->ed05->SetText("A01");
    Submit(f);
    ASSERT_EQ(Server->Requests().size(), 1u);
    // The server accepted the request as built: its answer is the job number.
    EXPECT_EQ(f->ResultCode, 1);
    const std::string job = VarToStr(f->ResultValue);
    EXPECT_EQ(job.size(), 8u) << job;
    EXPECT_EQ(DialogTexts().back(), "I000004:" + job + "|");
    const Variant request = Server->Requests()[0];
    EXPECT_EQ(request[1][3][1].AsString(), "ed05");
    EXPECT_EQ(request[2][3].AsString(), "A01");
    // The close takes effect only once pending messages are processed; the watch then sees the
    // form freed.
    Application->ProcessMessages();
    EXPECT_EQ(watch.Target, nullptr);  // closed and freed
}

// Only the answer "error", in any letter case, makes the submission fail (ResultCode 0, an error
// beginning with its code). An empty answer or a job number is accepted and echoed in ResultValue.
TEST_F(SubmissionTest, OnlyErrorInAnyCaseIsAFailure) {
    struct TCase {
        const char* answer;
        bool failure;
    };
    const TCase cases[] = {{"error", true}, {"ERROR", true}, {"", false}, {"00000042", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.answer);
        // Cleared for each case, so back() is the dialog this case produced.
        ClearDialogTranscript();
        auto* f = Open();
        f->CloseAfterSubmit = false;
        Server->Answer = Variant(c.answer);
        // Pointing RequestAnswer at Answer makes the server reply with this case's text; it is
        // reset to nullptr after Submit so the next step gets the server's own answer again.
        Server->RequestAnswer = &Server->Answer;
        Submit(f);
        Server->RequestAnswer = nullptr;
        if (c.failure) {
            EXPECT_EQ(f->ResultCode, 0);
            EXPECT_EQ(DialogTranscript().back().Kind, "error");
            // rfind with start position 0 tests only for a prefix.
            EXPECT_EQ(DialogTranscript().back().Text.rfind("E000013:", 0), 0u) << DialogTranscript().back().Text;
        } else {
            EXPECT_EQ(f->ResultCode, 1);
            EXPECT_EQ(VarToStr(f->ResultValue), c.answer);
            EXPECT_EQ(DialogTranscript().back().Kind, "information");
        }
    }
}

// The "OK, no exit" menu item clears CloseAfterSubmit and submits. The form survives message
// processing. A second submit sends a new request carrying the new value B02, which becomes
// Requests()[1], and gets a different job number.
TEST_F(SubmissionTest, StayingOpenSubmitsAgainWithAFreshRequest) {
    auto* f = Open();
    TComponentWatch watch(f);
    f->ed05->SetText("A01");
    f->miOKNoExit->Click();
    Application->ProcessMessages();
    ASSERT_NE(watch.Target, nullptr);
    EXPECT_FALSE(f->CloseAfterSubmit);
    EXPECT_EQ(f->ResultCode, 1);
    const std::string first = VarToStr(f->ResultValue);
    f->ed05->SetText("B02");
    Submit(f);
    Application->ProcessMessages();
    ASSERT_NE(watch.Target, nullptr);
    ASSERT_EQ(Server->Requests().size(), 2u);
    EXPECT_EQ(Server->Requests()[1][2][3].AsString(), "B02");
    EXPECT_NE(VarToStr(f->ResultValue), first);
    EXPECT_EQ(f->ResultCode, 1);
}

// Checking chkNotify enables btnNotify and installs a default recipients document for the current
// user U001. Environment element 12 carries it only while the box is checked; unchecking sends an
// empty string but leaves the document in place.
TEST_F(SubmissionTest, RecipientsTravelOnlyWhileNotificationIsOn) {
    auto* f = Open();
    ClickAt(f->chkNotify);
    ASSERT_TRUE(f->chkNotify->Checked());
    EXPECT_TRUE(f->btnNotify->Enabled());
    EXPECT_EQ(f->NotifyRecipients,
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"U001\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>");
    ASSERT_TRUE(f->BuildJobRequest());
    EXPECT_EQ(f->JobRequest[0][12].AsString(), f->NotifyRecipients);
    ClickAt(f->chkNotify);
    EXPECT_FALSE(f->btnNotify->Enabled());
    ASSERT_TRUE(f->BuildJobRequest());
    EXPECT_EQ(f->JobRequest[0][12].AsString(), "");
    EXPECT_FALSE(f->NotifyRecipients.empty());  // kept for when it is switched on again
}

// Properties are captured in the tab order set by the form's description, one property per control
// kind: style, text, checked or itemindex.
TEST_F(SubmissionTest, SchemesCaptureTheReportsOwnControlsInTabOrder) {
    auto* f = Open();
    // Memos and the form's own radio buttons are not captured; the radio group's buttons neither.
    EXPECT_EQ(f->SchemeProperties, "sp03.style;ed04.text;ed05.text;chk06.checked;cbo07.itemindex;rg09.itemindex;");
    EXPECT_TRUE(f->pnlCondition->Visible());
}

// An empty SchemeProperties string hides pnlCondition, the opposite of the populated case above.
TEST_F(SubmissionTest, AFormWithoutCapturedControlsHidesTheSchemePanel) {
    auto* f = Open<TfrmBaseOpt>("frmXQTBare");
    EXPECT_EQ(f->SchemeProperties, "");
    EXPECT_FALSE(f->pnlCondition->Visible());
}

}  // namespace
}  // namespace schedtest

namespace schedtest {
namespace {

// With PortalStartup set to N, btnNotify reads two portal settings in this order. A cancelled
// dialog leaves the recipients unchanged. When the dialog is accepted through BitBtn1, its answer
// replaces them: U001 stays, but the Type attribute is gone.
TEST_F(SubmissionTest, TheNotifyButtonReadsThePortalSettingsAndKeepsTheDialogsAnswer) {
    Host->PortalStartup = "N";
    auto* f = Open();
    ClickAt(f->chkNotify);
    const std::string initial = f->NotifyRecipients;
    ClickAt(f->btnNotify);  // no driver: the dialog is cancelled
    EXPECT_EQ(Host->SqlAsked, (std::vector<std::string>{"SELECT MA003 FROM QMBINTMA WHERE MA001='StartupPortal' ",
                                                        "SELECT MA003 FROM QMBINTMA WHERE MA001='Portal WS' "}));
    EXPECT_EQ(f->PortalStartup, "N");
    EXPECT_EQ(f->NotifyRecipients, initial);
    // The driver runs for every modal form; dynamic_cast limits the click to the notify dialog.
    HeadlessWidgetSet()->SetModalDriver([](TCustomForm& form) {
        if (auto* dlg = dynamic_cast<TfrmNotify*>(&form)) dlg->BitBtn1->Click();
    });
    ClickAt(f->btnNotify);
    // Outside the portal the default recipient's portal type is unknown, so the dialog drops it.
    EXPECT_NE(f->NotifyRecipients, initial);
    EXPECT_NE(f->NotifyRecipients.find("ID=\"U001\""), std::string::npos) << f->NotifyRecipients;
    EXPECT_EQ(f->NotifyRecipients.find("Type="), std::string::npos) << f->NotifyRecipients;
}

// PickedDate is given as yyyymmdd and written into the field as yyyy/mm/dd, so 20240320 becomes
// 2024/03/20. Picking an end date through btnEndDate also selects the end-date cycle option
// rbCycleRang_3.
TEST_F(SubmissionTest, F2OnTheDateFieldsAsksTheDatePicker) {
    Host->PickedDate = "20240320";
    auto* f = Open();
    f->rdoExceptTime->SetChecked(true);
    f->pgOption->SetActivePage(f->tsOption2);
    f->edDate->SetFocus();
    PressKey(VK_F2);
    EXPECT_EQ(f->edDate->Text(), "2024/03/20");
    SetPeriodic(f, true);
    Host->PickedDate = "20241231";
    ClickAt(f->btnEndDate);  // the lookup button of the field
    EXPECT_EQ(f->meEndDate->Text(), "2024/12/31");
    EXPECT_TRUE(f->rbCycleRang_3->Checked());
}

}  // namespace
}  // namespace schedtest

namespace schedtest {
namespace {

class EnglishScreens : public SchedulingFixture {
protected:
    // Code page 437 makes the fixture load the English texts of the screens.
    std::string UICodePage() const override { return "437"; }
};

// The weekday list has seven entries, with index 1 being Monday, and periodic mode selects entry
// 0. On the English screens btnNotify sits at 160 instead of 108 so the longer caption fits.
TEST_F(EnglishScreens, TheJobLayersPackageTranslatesItsControlsAndMessage) {
    auto* f = Open();
    EXPECT_EQ(f->btnPeriod->Caption(), "Periodic");
    EXPECT_EQ(f->rdoQueue->Caption(), "Put in the work queue");
    EXPECT_EQ(f->tsPeriodOption->Caption(), "Periodic schedule");
    ASSERT_EQ(f->cbo2Month_M2->Items()->Count(), 7);
    EXPECT_EQ(f->cbo2Month_M2->Items()->Strings(1), "Monday");
    EXPECT_EQ(f->cboDay_B2->Items()->Strings(2), "Last day");
    f->pgOption->SetActivePage(f->tsOption2);
    f->tsOption2Show(f->tsOption2);
    EXPECT_EQ(f->btnNotify->Left(), 160);  // room for the longer caption
    SetPeriodic(f, true);
    EXPECT_EQ(f->cbo2Month_M2->ItemIndex(), 0);
    // The literal is split after each \x03 that precedes a hex digit ("ed04", "0", "D"): without
    // the split, the escape would swallow those digits. With this entry, a periodic submit cannot
    // compute its moving dates.
    f->DynamicFields->SetStrings(1, std::string("1\x03" "ed04\x03Y\x03x\x03" "0\x03" "0\x03" "0\x03" "D"));
    Submit(f);
    ASSERT_FALSE(DialogTranscript().empty());
    // Trim lets the comparison ignore whitespace around the message text.
    EXPECT_EQ(Trim(DialogTranscript().back().Text),
              "The moving dates of the periodic job cannot be computed, so the job was not submitted. Check the "
              "rules of the moving dates and the start date, then try again.");
}

}  // namespace
}  // namespace schedtest

namespace schedtest {
namespace {

// An opened form has already asked the server for the user's rights on XQTR37, listed its date
// fields and sized the environment at 12. It starts queued, with the time panel disabled and the
// periodic page hidden last. btnSpd sits directly right of btnOk at the same top and height.
TEST_F(SubmissionTest, AnOpenedFormHasAskedTheServerAndStartsQueued) {
    auto* f = Open();
    EXPECT_EQ(f->SqlType, 3);  // the embedded store
    ASSERT_NE(f->btnOk->Glyph(), nullptr);
    EXPECT_GT(f->btnOk->Glyph()->Width(), 0);  // lent by btnOK02
    EXPECT_EQ(f->btnOk->Glyph()->Width(), f->btnOK02->Glyph()->Width());
    bool askedRights = false;
    // Each GetPower call overwrites the flag, so the last such call decides the result.
    for (const auto& c : Server->Calls)
        if (c.Name == "GetPower")
            askedRights = VariantToJson(c.Args.at(0)) == R"(["DEMO", "U001", "XQTR37", ""])";
    EXPECT_TRUE(askedRights);
    EXPECT_EQ(f->DateFields, "sp03,ed04,edDate,meStartDate,meEndDate,edPrintDate");
    EXPECT_EQ(f->EnvCount, 12);
    EXPECT_TRUE(f->rdoQueue->Checked());
    EXPECT_FALSE(f->pnlTime->Enabled());
    EXPECT_EQ(f->edDate->Text(), "");
    EXPECT_FALSE(f->btnPeriod->Down());
    EXPECT_FALSE(f->tsPeriodOption->TabVisible());
    EXPECT_EQ(f->pgOption->Pages(f->pgOption->PageCount() - 1), f->tsPeriodOption);
    EXPECT_TRUE(f->btnSpd->Visible());
    EXPECT_EQ(f->btnSpd->Left(), f->btnOk->Left() + f->btnOk->Width());
    EXPECT_EQ(f->btnSpd->Top(), f->btnOk->Top());
    EXPECT_EQ(f->btnSpd->Height(), f->btnOk->Height());
}

// The layout of the system page is applied by tsOption2Show; these bounds are the ones it sets for
// the Chinese screens.
TEST_F(SubmissionTest, TheSystemPageIsLaidOutWhenFirstShown) {
    auto* f = Open();
    f->pgOption->SetActivePage(f->tsOption2);
    f->tsOption2Show(f->tsOption2);
    EXPECT_EQ(f->grpGenTime->BoundsRect(), TRect(8, 41, 228, 156));
    EXPECT_EQ(f->pnlTime->BoundsRect(), TRect(15, 60, 215, 110));
    EXPECT_EQ(f->edSec->Left(), 130);
    EXPECT_EQ(f->chkNotify->Top(), 162);
    EXPECT_EQ(f->btnNotify->Left(), 108);
    EXPECT_EQ(f->btnNotify->Top(), 156);
    EXPECT_GE(f->Width(), 340);
}

// With Interactive off, no dialog appears; the job number is recorded only in MessageCodes, under
// the entry I;-000004;.
TEST_F(SubmissionTest, WithoutInformationMessagesTheJobNumberIsOnlyLogged) {
    auto* f = Open();
    f->Interactive = false;
    f->CloseAfterSubmit = false;
    Submit(f);
    EXPECT_EQ(f->ResultCode, 1);
    EXPECT_TRUE(DialogTranscript().empty());
    EXPECT_NE(f->MessageCodes.find("I;-000004;" + VarToStr(f->ResultValue)), std::string::npos) << f->MessageCodes;
}

// The three result codes: 1 for a submission, 0 for a refused one, 2 for cancel.
TEST_F(SubmissionTest, CancelAnswersTwo) {
    auto* f = Open();
    f->btnCancel->Click();
    EXPECT_EQ(f->ResultCode, 2);
}

}  // namespace
}  // namespace schedtest
