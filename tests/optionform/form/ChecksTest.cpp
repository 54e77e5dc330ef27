// Date fields, required controls, colours and value checks.
#include <gtest/gtest.h>

#include "optionform/BaseGeneU.h"
#include "optionform/support/OptionFormSupport.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "platform/classes/TypInfo.h"
#include "platform/widgets/Buttons.h"

using namespace plat;
using namespace xqtest;

namespace {

// Each case runs DisplayDate8 with "/" as separator and the blank default switched off. Kind 1
// reads year/month/day, kind 2 month/day/year and kind 3 day/month/year, each packed into eight
// digits with single digits zero-padded. Kinds 4 and 5 add 1911 to a two- or three-digit year, so
// 87 gives 1998 and 113 gives 2024. Kind 9 gives an empty string.
TEST(Dates, DisplayedDatesPerKind) {
    struct Case {
        int kind;
        const char* text;
        const char* date8;
    };
    // Nothing here checks that the date exists: month 13 and day 40 pack to "20241340". Blanks and
    // spaces around the parts are trimmed, so the mask's empty text gives "". A non-digit or a
    // missing part returns the text unchanged.
    for (const Case& c : {Case{1, "2024/2/9", "20240209"}, Case{1, "2024/13/40", "20241340"}, Case{1, "    /  /  ", ""},
                          Case{1, " 2024 / 02 / 09 ", "20240209"}, Case{1, "20a4/02/09", "20a4/02/09"},
                          Case{1, "2024/02", "2024/02"}, Case{2, "01/31/2024", "20240131"},
                          Case{3, "31/01/2024", "20240131"}, Case{4, "87/04/01", "19980401"},
                          Case{5, "113/01/31", "20240131"}, Case{9, "2024/01/31", ""}}) {
        EXPECT_EQ(qm::DisplayDate8(c.text, c.kind, "/", false, "-1", "T"), c.date8) << c.kind << " " << c.text;
    }
    // With the fourth argument true, a blank text takes the fifth argument when the fourth is
    // "-1", and the fourth argument itself otherwise. With it false, a blank text stays "".
    EXPECT_EQ(qm::DisplayDate8("", 1, "/", true, "-1", "20240301"), "20240301");
    EXPECT_EQ(qm::DisplayDate8(" ", 1, "/", true, "19991231", "20240301"), "19991231");
    EXPECT_EQ(qm::DisplayDate8("", 1, "/", false, "-1", "20240301"), "");
}

// Digit places are 9 and the separator passed in goes between the parts. The ";1; " suffix keeps
// the literals and shows empty places as blanks. The blank text is that mask with every 9 turned
// into a space, so it has the width of the displayed date.
TEST(Dates, MasksAndBlanksPerKind) {
    struct Case {
        int kind;
        const char* mask;
        const char* blank;
    };
    for (const Case& c : {Case{1, "9999-99-99;1; ", "    -  -  "}, Case{2, "99-99-9999;1; ", "  -  -    "},
                          Case{3, "99-99-9999;1; ", "  -  -    "}, Case{4, "99-99-99;1; ", "  -  -  "},
                          Case{5, "999-99-99;1; ", "   -  -  "}}) {
        EXPECT_EQ(qm::DateMaskFor(c.kind, "-"), c.mask);
        EXPECT_EQ(qm::DateBlankFor(c.kind, "-"), c.blank);
    }
}

// Each test gets a fresh form fixture and dialog answers, kept as members so both last for the
// whole test.
class ChecksTest : public ::testing::Test {
protected:
    TFormFixture f;
    TDialogAnswers answers;
};

TEST_F(ChecksTest, TomorrowForAnEmptyDate) {
    // Under the "-1" default an empty text maps to tomorrow. The expected value is built with the
    // same format pattern, so the test does not depend on a fixed day.
    EXPECT_EQ(f.Form->DisplayDateToDate8("", true, "-1"), FormatDateTime("yyyymmdd", Date() + 1));
}

TEST_F(ChecksTest, DateFieldsAreMergedHookedAndChecked) {
    // SetDateFields merges the new names in front of the existing list, so edPrintDate stays last.
    // It also sets the panel's value type, date type and sign.
    f.Form->SetDateFields("ed09,sp03");
    EXPECT_EQ(f.Form->DateFields, "ed09,sp03,edPrintDate");
    EXPECT_EQ(f.Form->sp03->ValueType(), qm::vt_Date);
    EXPECT_EQ(f.Form->sp03->DateType(), qm::dt_YYYYMMDD);
    EXPECT_EQ(f.Form->sp03->DateSign(), "/");
    // The third page has to be active before ed09 can take the focus. Taking the focus gives ed09
    // the year-first mask.
    f.Form->pgOption->SetActivePage(f.Form->tsOption3);
    f.Form->ed09->SetFocus();
    EXPECT_EQ(f.Form->ed09->EditMask(), "9999/99/99;1; ");
    // A valid date: the field's own exit handler runs after the check.
    f.Form->ed09->SetText("2024/02/09");
    // Moving the focus to OK fires ed09's exit. The date check runs first, and only when it passes
    // does the field's own handler run, which Exits09 counts.
    f.Form->btnOk->SetFocus();
    EXPECT_EQ(f.Form->Exits09, 1);
    EXPECT_FALSE(f.Form->ValidationFailed);
    EXPECT_TRUE(DialogTranscript().empty());
    // An invalid one: "E;000005", the focus goes back, the own handler does not run.
    f.Form->ed09->SetFocus();
    f.Form->ed09->SetText("2024/13/40");
    // The code "E;000005" reaches the transcript as "E000005:", and the counter stays at 1 because
    // the own handler was skipped.
    f.Form->btnOk->SetFocus();
    EXPECT_EQ(f.Form->Exits09, 1);
    EXPECT_TRUE(f.Form->ValidationFailed);
    EXPECT_EQ(f.Form->ActiveControl(), f.Form->ed09);
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_EQ(DialogTranscript()[0].Text, "E000005:");
    // Leaving by Cancel checks nothing.
    ClearDialogTranscript();
    // The check is skipped when the focus goes to Cancel, so no dialog appears even though the
    // text is still invalid.
    f.Form->btnCancel->SetFocus();
    EXPECT_TRUE(DialogTranscript().empty());
    // Blanks pass.
    f.Form->ed09->SetFocus();
    f.Form->ed09->SetText("");
    f.Form->btnOk->SetFocus();
    EXPECT_FALSE(f.Form->ValidationFailed);
    EXPECT_EQ(f.Form->Exits09, 2);
    // Another list unhooks the old fields: ed09 gets its own handler back.
    f.Form->SetDateFields("ed05");
    EXPECT_EQ(f.Form->DateFields, "ed05,ed09,sp03,edPrintDate");
    f.Form->SetDateFields("edPrintDate");
    // The OnExit method is compared by code address. This proves ed09 got back its own ed09Exit
    // handler and not a wrapper around it.
    EXPECT_EQ(GetMethodProp(f.Form->ed09, "OnExit").Code, f.Form->MethodAddress("ed09Exit"));
}

TEST_F(ChecksTest, DatePanelsAreCheckedOnBothEdits) {
    // On a panel, CheckDate checks both the begin and the final edit. With the second argument
    // true it passes and sets the panel's mask. With it false, February 30 in edFinal fails: the
    // code is written to the out parameter and the focus moves to that edit.
    f.Form->SetDateFields("sp03");
    std::string code;
    f.Form->sp03->edBegin->SetText("2024/01/01");
    f.Form->sp03->edFinal->SetText("2024/02/30");
    EXPECT_TRUE(f.Form->CheckDate(f.Form->sp03, true, code));
    EXPECT_EQ(f.Form->sp03->EditMask(), "9999/99/99;1; ");
    EXPECT_FALSE(f.Form->CheckDate(f.Form->sp03, false, code));
    EXPECT_EQ(code, "E;000005");
    EXPECT_EQ(f.Form->ActiveControl(), f.Form->sp03->edFinal);
    // A control of another kind: a plain box with the language text.
    EXPECT_FALSE(f.Form->CheckDate(f.Form->chk07, false, code));
    ASSERT_EQ(DialogTranscript().size(), 1u);
    // (The localised base form's dialogs pad their text with blanks.)
    EXPECT_EQ(Trim(DialogTranscript()[0].Text),
              "判断日期的函数第一个参数错误, 只能传下列三种物件:\r\nTSelectPanel, TMaskedit, TEdit");
}

TEST_F(ChecksTest, RequiredControlsAreColouredAndStopConfirmation) {
    struct Case {
        const char* list;
        bool panelRange;
        const char* begin;
        const char* final;
        int okClicks;
        const char* focus;
    };
    // The ";N" and ";1" suffixes let OK through with ed05 empty, while plain "ed05" blocks it. A
    // range panel fails with only one edit filled and passes with both filled. A discrete panel
    // with no rows fails and focuses its list.
    for (const Case& c : {Case{"ed05;N", true, "", "", 1, ""}, Case{"ed05", true, "", "", 0, "ed05"},
                          Case{"ed05;1", true, "", "", 1, ""}, Case{"sp03", true, "1", "", 0, "final"},
                          Case{"sp03", false, "", "", 0, "list"}, Case{"sp03", true, "1", "2", 1, ""}}) {
        SCOPED_TRACE(c.list);
        // Each case builds its own fixture and answers, so hooks and colours from one list cannot
        // reach the next.
        TFormFixture g;
        TDialogAnswers a;
        g.Form->sp03->SetStyle(c.panelRange ? qm::sp_Range : qm::sp_Discrete);
        g.Form->sp03->edBegin->SetText(c.begin);
        g.Form->sp03->edFinal->SetText(c.final);
        g.Form->pgOption->SetActivePage(g.Form->tsOption3);
        g.Form->SetRequiredFields(c.list);
        // Hooking the same list twice must still give a single dialog when OK is clicked, not one
        // per hook.
        g.Form->SetRequiredFields(c.list);  // hooking again keeps one chain
        g.Form->btnOk->Click();
        EXPECT_EQ(g.Form->OkClicks, c.okClicks);
        if (std::string(c.focus).empty()) {
            EXPECT_TRUE(DialogTranscript().empty());
            continue;
        }
        // A blocked click shows exactly one "E000037:" box. It then switches to the first page,
        // the one holding the offending control, even though the third page was active.
        ASSERT_EQ(DialogTranscript().size(), 1u);
        EXPECT_EQ(DialogTranscript()[0].Text, "E000037:");
        EXPECT_EQ(g.Form->pgOption->ActivePage(), g.Form->tsOption1);
        const std::string focus = c.focus;
        TWinControl* expected = focus == "ed05"    ? static_cast<TWinControl*>(g.Form->ed05)
                                : focus == "final" ? static_cast<TWinControl*>(g.Form->sp03->edBegin)
                                                   : static_cast<TWinControl*>(g.Form->sp03->ListBox);
        EXPECT_EQ(g.Form->ActiveControl(), expected);
    }
}

TEST_F(ChecksTest, APeriodButtonIsReleasedAndItsPageHiddenWhenTheCheckFails) {
    // The button is created and its OnClick bound before SetRequiredFields runs. The failing click
    // below shows that the required check then runs in front of this handler.
    auto* period = CreateObject<TSpeedButton>(f.Form);
    period->SetName("btnPeriod");
    period->SetParent(f.Form->Panel1);
    period->SetGroupIndex(2);
    period->SetAllowAllUp(true);
    period->OnClick = TNotifyEvent::Of<&TfrmXQTTest::btnPeriodClick>(f.Form);
    f.Form->SetRequiredFields("ed05");
    // Pressed down with ed05 empty: released, the last page's tab hidden, its own handler not run.
    period->SetDown(true);
    period->Click();
    EXPECT_FALSE(period->Down());
    EXPECT_FALSE(f.Form->tsOption3->TabVisible());
    EXPECT_EQ(f.Form->PeriodClicks, 0);
    EXPECT_EQ(DialogTranscript().size(), 1u);
    // Filled: pressed down passes the check and runs the handler.
    f.Form->ed05->SetText("x");
    period->SetDown(true);
    period->Click();
    EXPECT_TRUE(period->Down());
    EXPECT_EQ(f.Form->PeriodClicks, 1);
    // Released: no check at all, the handler runs even with ed05 empty again.
    f.Form->ed05->SetText("");
    // A click that leaves the button up skips the check, so the handler runs and no second dialog
    // appears.
    period->SetDown(false);
    period->Click();
    EXPECT_EQ(f.Form->PeriodClicks, 2);
    EXPECT_EQ(DialogTranscript().size(), 1u);
}

TEST_F(ChecksTest, ColoursOfRequiredPartsAndTheirRestore) {
    const TColor before = f.Form->ed05->Color();
    // ";;2" picks part 2 of the panel, which colours only edFinal.
    f.Form->SetRequiredFields("ed05,sp03;;2");
    EXPECT_EQ(f.Form->ed05->Color(), qm::RequiredColor);
    EXPECT_EQ(f.Form->sp03->edFinal->Color(), qm::RequiredColor);
    EXPECT_NE(f.Form->sp03->edBegin->Color(), qm::RequiredColor);
    EXPECT_NE(f.Form->sp03->ListBox->Color(), qm::RequiredColor);
    // Setting a new list restores the colours of controls left out of it, such as ed05. Original
    // colours are stored in SavedColors under "control.part" as a decimal string.
    f.Form->SetRequiredFields("sp03;;9");  // a part outside 0..3 colours all three
    EXPECT_EQ(f.Form->ed05->Color(), before);
    EXPECT_EQ(f.Form->sp03->edBegin->Color(), qm::RequiredColor);
    EXPECT_EQ(f.Form->sp03->ListBox->Color(), qm::RequiredColor);
    EXPECT_EQ(f.Form->SavedColors->Values("sp03.edBegin"), std::to_string(before));
}

TEST_F(ChecksTest, BlankThroughTheMasksEmptyText) {
    // IsBlank compares the text with the mask's empty text. A masked field holding only separators
    // and blanks counts as blank.
    f.Form->ed09->SetEditMask("9999/99/99;1; ");
    f.Form->ed09->SetText("");
    EXPECT_TRUE(f.Form->IsBlank(f.Form->ed09));
    f.Form->ed09->SetText("2024/01/01");
    EXPECT_FALSE(f.Form->IsBlank(f.Form->ed09));
    // The text is put back after the comparison, so the edit's content is unchanged.
    EXPECT_EQ(f.Form->ed09->Text(), "2024/01/01");  // the text is put back
    EXPECT_TRUE(f.Form->IsBlank(f.Form->ed05));
    EXPECT_FALSE(f.Form->IsBlank(f.Form->chk07));  // no Text property
}

TEST_F(ChecksTest, CodesCheckedWithTheValidator) {
    // Host rows are keyed "table/code/key"; I000008 supplies the text appended to failure codes.
    f.Host.Rows["DEPT/01/D1"] = VarArrayOf({Variant("D1"), Variant("Sales")});
    f.Host.Messages["I000008"] = "not found";
    Variant value = "x";
    // The fourth argument picks what goes into value. Here 1 takes column 1 of the row ("Sales"),
    // -1 takes the whole row, and -2 returns true without changing it.
    EXPECT_TRUE(f.Form->CheckCode("DEPT", "01", "E", 1, value, VarArrayOf({Variant("D1")})));
    EXPECT_EQ(value.AsString(), "Sales");
    EXPECT_TRUE(f.Form->CheckCode("DEPT", "01", "E", -1, value, VarArrayOf({Variant("D1")})));
    EXPECT_EQ(VariantToJson(value), R"(["D1", "Sales"])");
    EXPECT_TRUE(f.Form->CheckCode("DEPT", "01", "E", -2, value, VarArrayOf({Variant("D1")})));
    // After three successful calls with the same key, the host has recorded only one QueryData
    // call.
    EXPECT_EQ(f.Host.CallsOf("QueryData").size(), 1u);
    // An empty key with column 0 passes and leaves value empty.
    EXPECT_TRUE(f.Form->CheckCode("DEPT", "01", "E", 0, value, Variant()));
    EXPECT_TRUE(value.IsEmpty());
    struct Case {
        const char* kind;
        const char* code;
    };
    for (const Case& c : {Case{"E", "E;000001;not found; "}, Case{"W", "W;000004;not found; "}, Case{"I", ""}}) {
        f.Form->MessageCodes.clear();
        EXPECT_FALSE(f.Form->CheckCode("DEPT", "01", c.kind, 0, value, VarArrayOf({Variant("D9")})));
        EXPECT_EQ(f.Form->MessageCodes, c.code);
    }
    // With the focus on Cancel the check is skipped and CheckCode returns true even for a missing
    // key.
    f.Form->btnCancel->SetFocus();
    EXPECT_TRUE(f.Form->CheckCode("DEPT", "01", "E", 0, value, VarArrayOf({Variant("D9")})));
}

TEST_F(ChecksTest, FireControlEventUsesThePanelForItsParts) {
    // FireControlEvent runs the hooked OnExit directly. An invalid date sets ValidationFailed and
    // skips the own handler, so Exits09 reaches 1 only after the valid date.
    f.Form->SetDateFields("ed09,sp03");
    f.Form->ed09->SetText("2024/13/01");
    f.Form->FireControlEvent(f.Form->ed09, "OnExit");
    EXPECT_TRUE(f.Form->ValidationFailed);
    f.Form->ed09->SetText("2024/12/01");
    f.Form->FireControlEvent(f.Form->ed09, "OnExit");
    EXPECT_FALSE(f.Form->ValidationFailed);
    EXPECT_EQ(f.Form->Exits09, 1);
    // A part of a panel raises the panel's handler.
    f.Form->sp03->edBegin->SetText("2024/01/32");
    // Firing on a panel's edit runs the panel's exit handler, which rejects day 32.
    f.Form->FireControlEvent(f.Form->sp03->edBegin, "OnExit");
    EXPECT_TRUE(f.Form->ValidationFailed);
}

}  // namespace
