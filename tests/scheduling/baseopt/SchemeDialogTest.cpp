// The scheme dialog: the name, the replace confirmation, the date rules and their application when
// a scheme is saved.
#include "scheduling/SchedulingTestSupport.h"

namespace schedtest {
namespace {

using SchemeDialogTest = SchedulingFixture;

// This is the same separator as in the period tests, declared again in this file's own anonymous
// namespace.
const std::string kSep(1, ListSep);

// Drives the scheme dialog: `act` works on the dialog; message dialogs it raises are answered
// with `messageButton`.
void DriveDialog(std::function<void(TfrmGeneCondition&)> act, const std::string& messageButton = "OK") {
    // The driver sees every modal form. The scheme dialog gets act and returns early, so the
    // message-button lookup is never applied to it. Any other form, such as a message box, is
    // answered with messageButton.
    HeadlessWidgetSet()->SetModalDriver([act, messageButton](TCustomForm& form) {
        if (auto* dlg = dynamic_cast<TfrmGeneCondition*>(&form)) {
            act(*dlg);
            return;
        }
        // A form without a button of that name is left unanswered.
        if (auto* b = dynamic_cast<TButton*>(form.FindComponent(messageButton))) form.SetModalResult(b->ModalResult());
    });
}

// The rules of a quarterly scheme: the range's end moves to the Saturday of its week, the single
// date a month on to its first day; then the name and OK.
void SetQuarterRules(TfrmGeneCondition& d) {
    // This switches on the range's end rule. Its default unit 0 (weeks) with mode 2 (last day)
    // moves 20240313 to the Saturday, 20240316.
    ClickAt(d.spDate_E);
    d.seSetDay_E1->SetFocus();
    d.cboSetDay_E2->SelectFromList(2);
    // Choosing the single date swaps the range panel for the edit panel.
    d.cbodatecondition->SelectFromList(1);
    EXPECT_TRUE(d.pnEdit->Visible());
    EXPECT_FALSE(d.pnSp->Visible());
    ClickAt(d.edSetDate);
    d.seSetDay1->SetFocus();
    d.seSetDay1->SetText("1");
    d.cboSetDay1->SelectFromList(1);
    // Amount 1, unit 1 (months), mode 1 (first day): 20240315 becomes 20240401.
    d.cboSetDay2->SelectFromList(1);
    d.edConName->SetText("季报");
    d.btnOk->Click();
}

TEST_F(SchemeDialogTest, ANameOfBlanksIsRefusedAndALeadingBlankKept) {
    auto* f = Open();
    int afterBlank = -1;
    DriveDialog([&](TfrmGeneCondition& d) {
        d.edConName->SetText("   ");
        d.btnOk->Click();
        afterBlank = d.ModalResult();
        d.edConName->SetText(" 月报");
        d.btnOk->Click();
    });
    // The driver's act runs inside this call, so afterBlank is already set when it returns.
    const Variant answer = ShowSchemeDialog(f->DateFields, f, 4);
    EXPECT_EQ(afterBlank, mrNone);  // the dialog stayed open
    ASSERT_GE(DialogTranscript().size(), 1u);
    EXPECT_EQ(DialogTranscript()[0].Kind, "error");
    EXPECT_EQ(Trim(DialogTranscript()[0].Text), "方案名不可空白!");
    EXPECT_EQ(answer[0].AsString(), " 月报");
    EXPECT_EQ(answer[1].AsString(), f->DateFields);
    EXPECT_FALSE(answer[2].AsBoolean());
    // Only the second name reaches the host's check, so the blank name is refused before the host
    // is asked. The check receives the name untrimmed along with the user code passed to
    // InitializeForm.
    ASSERT_EQ(Host->SchemeChecks.size(), 1u);
    EXPECT_EQ(VariantToJson(Host->SchemeChecks[0]), R"([" 月报", "U001", "XQTR37"])");
}

TEST_F(SchemeDialogTest, AnExistingNameIsReplacedOnlyWhenConfirmed) {
    Host->ExistingSchemes = {"月报"};
    auto* f = Open();
    // Cancel comes first: it leaves the dialog open on the name (mrNone). The dialog then goes
    // without a choice, so the answer's name is empty. OK gives mrOk and sets the replace flag.
    for (const std::string button : {"Cancel", "OK"}) {
        SCOPED_TRACE(button);
        ClearDialogTranscript();
        int result = -1;
        DriveDialog(
            [&](TfrmGeneCondition& d) {
                d.edConName->SetText("月报");
                d.btnOk->Click();
                result = d.ModalResult();
            },
            button);
        const Variant answer = ShowSchemeDialog(f->DateFields, f, 4);
        ASSERT_EQ(DialogTranscript().size(), 1u);
        EXPECT_EQ(DialogTranscript()[0].Kind, "confirmation");
        EXPECT_EQ(Trim(DialogTranscript()[0].Text), "此方案名已存在！是否将原来的方案替换为此方案?");
        if (button == "OK") {
            EXPECT_EQ(result, mrOk);
            EXPECT_TRUE(answer[2].AsBoolean());
        } else {
            EXPECT_EQ(result, mrNone);  // back to the name
            EXPECT_EQ(answer[0].AsString(), "");  // nothing chosen when the dialog then goes
        }
    }
}

TEST_F(SchemeDialogTest, RulesPerDateControlMoveTheSavedDates) {
    auto* f = Open();
    DriveDialog([](TfrmGeneCondition& d) {
        // The dialog lists the same date captions as the form, in the same order.
        ASSERT_EQ(d.cbodatecondition->Items()->Count(), 2);
        EXPECT_EQ(d.cbodatecondition->Items()->Strings(0), "预算日期");
        EXPECT_EQ(d.cbodatecondition->Items()->Strings(1), "截止日");
        EXPECT_TRUE(d.gbDateFields->Enabled());
        EXPECT_TRUE(d.pnSp->Visible());
        SetQuarterRules(d);
    });
    const Variant answer = ShowSchemeDialog(f->DateFields, f, 4);
    ASSERT_EQ(answer[0].AsString(), "季报");
    ASSERT_EQ(f->DateRules->Count(), 2);
    // The range entry shows the begin row off and the end row on with 0, 0, 2, 0, that is, the
    // last day of the week.
    EXPECT_EQ(f->DateRules->Strings(0), "0" + kSep + "sp03" + kSep + "N" + kSep + "0" + kSep + "0" + kSep + "0" + kSep +
                                            "0" + kSep + "Y" + kSep + "0" + kSep + "0" + kSep + "2" + kSep + "0" + kSep + "D");
    std::string begin = "20240311", end = "20240313";
    // The begin date has its rule off, so it stays as it was, while the end date moves to the
    // Saturday of its week.
    ASSERT_TRUE(ApplySchemeDateRules(*f->DateRules, "sp03", begin, end));
    EXPECT_EQ(begin, "20240311");
    EXPECT_EQ(end, "20240316");
    std::string single = "20240315", unused;
    ASSERT_TRUE(ApplySchemeDateRules(*f->DateRules, "ed04", single, unused));
    EXPECT_EQ(single, "20240401");
    std::string blank;
    // An empty date is left empty and still counts as handled.
    ASSERT_TRUE(ApplySchemeDateRules(*f->DateRules, "ed04", blank, unused));
    EXPECT_EQ(blank, "");
    std::string other = "20240315";
    EXPECT_FALSE(ApplySchemeDateRules(*f->DateRules, "ed99", other, unused));  // stores ""

    // Opening again forgets these rules: every rule is off, the single date keeps its date.
    DriveDialog([](TfrmGeneCondition& d) {
        EXPECT_FALSE(d.spDate_E->Checked());
        EXPECT_FALSE(d.seSetDay_E1->Enabled());
    });
    ShowSchemeDialog(f->DateFields, f, 4);
    single = "20240315";
    ASSERT_TRUE(ApplySchemeDateRules(*f->DateRules, "ed04", single, unused));
    EXPECT_EQ(single, "20240315");
    EXPECT_EQ(f->DateRules->Strings(1), "1" + kSep + "ed04" + kSep + "N" + kSep + "0" + kSep + "0" + kSep + "0" + kSep +
                                            "0" + kSep + "D");
}

// A control's caption comes from the first source that has one: its entry in the options array,
// then its label, then the caption it carries itself. The control's name is used only when none of
// these exists.
TEST_F(SchemeDialogTest, DateControlsAreKnownByTheFirstCaptionFound) {
    auto* f = Open();
    const Variant options = VarArrayOf({VarArrayOf({Variant("选项文字"), Variant("ed04")})});
    EXPECT_EQ(TfrmGeneCondition::DateControlCaption(f, f->ed04, options), "选项文字");
    EXPECT_EQ(TfrmGeneCondition::DateControlCaption(f, f->ed04, Variant()), "截止日");  // its label
    EXPECT_EQ(TfrmGeneCondition::DateControlCaption(f, f->ed05, Variant()), "ed05");    // its name
    auto* labelled = new TQmEdit(f);
    labelled->SetName("ed07");
    labelled->SetCaption("自带");
    EXPECT_EQ(TfrmGeneCondition::DateControlCaption(f, labelled, Variant()), "自带");
}

// A form without date controls disables the date group, so the name alone is enough and no rules
// are stored.
TEST_F(SchemeDialogTest, AReportWithoutOwnDateControlsOnlyAsksForTheName) {
    auto* f = Open<TfrmBaseOpt>("frmXQTBare");
    bool groupEnabled = true;
    DriveDialog([&](TfrmGeneCondition& d) {
        groupEnabled = d.gbDateFields->Enabled();
        d.edConName->SetText("空");
        d.btnOk->Click();
    });
    EXPECT_EQ(ShowSchemeDialog(f->DateFields, f, 4)[0].AsString(), "空");
    EXPECT_FALSE(groupEnabled);
    EXPECT_EQ(f->DateRules->Count(), 0);
}

TEST_F(SchemeDialogTest, SavingAsksForTheNameThenStoresAndReloads) {
    auto* f = Open();
    f->ed05->SetText("A01");
    DriveDialog([](TfrmGeneCondition& d) {
        d.edConName->SetText("月报");
        d.btnOk->Click();
    });
    // Earlier calls are cleared so that index 0 is the insert made by this click.
    Server->Calls.clear();
    f->btnInsert->Click();
    std::vector<std::string> names;
    for (const auto& c : Server->Calls) names.push_back(c.Name);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "InsertConTable");
    EXPECT_EQ(names[1], "LoadTable");
    const Variant& record = Server->Calls[0].Args[0];
    EXPECT_EQ(record[0].AsString(), "月报");
    // The record's fifth field is the form's scheme properties, and its seventh is the replace
    // flag, false for a new name.
    EXPECT_EQ(record[4].AsString(), f->SchemeProperties);
    EXPECT_FALSE(record[6].AsBoolean());
    // The list is refilled by LoadTable and shows the new scheme.
    ASSERT_EQ(f->lstCondition->Items()->Count(), 1);
    EXPECT_EQ(f->lstCondition->Items()->Item(0)->Caption(), "月报");
    // Cancel saves nothing.
    HeadlessWidgetSet()->SetModalDriver(nullptr);
    Server->Calls.clear();
    f->btnInsert->Click();
    EXPECT_TRUE(Server->Calls.empty());
}

}  // namespace
}  // namespace schedtest

namespace schedtest {
namespace {

TEST_F(SchemeDialogTest, ASavedSchemeStoresTheDatesMovedByItsRules) {
    auto* f = Open();
    f->sp03->edBegin->SetText("2024/03/11");
    f->sp03->edFinal->SetText("2024/03/13");
    f->ed04->SetText("2024/03/15");
    f->ed05->SetText("A01");
    DriveDialog(SetQuarterRules);
    Server->Calls.clear();
    f->btnInsert->Click();
    ASSERT_FALSE(Server->Calls.empty());
    ASSERT_EQ(Server->Calls[0].Name, "InsertConTable");
    const std::string values = Server->Calls[0].Args[0][5].AsString();
    // Each value sits on its own CRLF-ended line. The range line starts with "sp_Range" followed
    // by both moved dates, ed04's moved date comes next, then the code and the check box.
    EXPECT_EQ(values, "sp_Range" + kSep + "20240311" + kSep + "20240316\r\n20240401\r\nA01\r\nFalse\r\n-1\r\n0\r\n");
}

}  // namespace
}  // namespace schedtest

namespace schedtest {
namespace {

TEST_F(SchemeDialogTest, EnterMovesOnInsteadOfConfirming) {
    auto* f = Open();
    std::string focused;
    int result = -1;
    DriveDialog([&](TfrmGeneCondition& d) {
        d.edConName->SetFocus();
        TypeText("月报");
        PressKey(VK_RETURN);
        // Return in the name edit does not close the dialog. Focus moves on to the date condition
        // list instead.
        result = d.ModalResult();
        focused = d.ActiveControl() ? d.ActiveControl()->Name() : "";
    });
    ShowSchemeDialog(f->DateFields, f, 4);
    EXPECT_EQ(result, mrNone);
    EXPECT_EQ(focused, "cbodatecondition");
}

}  // namespace
}  // namespace schedtest
