// Condition text (saving and restoring controls) and the scheme list against the in-process server.
#include <gtest/gtest.h>

#include "optionform/BaseGeneU.h"
#include "optionform/support/OptionFormSupport.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"

using namespace plat;
using namespace xqtest;

namespace {

// These are the separators of a panel's value line. F3 follows the style and each field, S1 joins
// a row's code to its sub-item, and R4 ends every row, as the expected lines below show.
const std::string F3 = "\x03", S1 = "\x01", R4 = "\x04";

// answers clicks Yes on each dialog, which the delete confirmation needs. Save stores chk07 and
// ed08 under a name and fails the test with the logged texts if the save is refused.
class SchemeTest : public ::testing::Test {
protected:
    // Returns the text that saving would store for one "control.property" entry.
    std::string Line(const std::string& entry) { return f.Form->SchemeValueLine(entry); }
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (int i = 0; i < f.Form->lstCondition->Items()->Count(); ++i)
            out.push_back(f.Form->lstCondition->Items()->Item(i)->Caption());
        return out;
    }
    TListItem* Item(const std::string& caption) {
        for (int i = 0; i < f.Form->lstCondition->Items()->Count(); ++i)
            if (f.Form->lstCondition->Items()->Item(i)->Caption() == caption) return f.Form->lstCondition->Items()->Item(i);
        return nullptr;
    }
    void Save(const std::string& name) {
        f.Form->SchemeProperties = "chk07.checked;ed08.text;";
        ASSERT_TRUE(f.Form->SaveScheme(f.Form->SchemeProperties, name, false)) << f.Form->MessageTexts;
    }
    TFormFixture f;
    TDialogAnswers answers{"Yes"};
};

// Entries are trimmed and matched without regard to case. An unknown property gives the combo's
// item index but nothing for an edit, and Tag gives its integer. An entry lacking a control, a
// property or the dot gives an empty line.
TEST_F(SchemeTest, ValueLinesByPropertyKind) {
    f.Form->chk07->SetChecked(true);
    f.Form->ed08->SetText("A01");
    f.Form->cbo01->Items()->SetText("a\nb\n");
    f.Form->cbo01->SetItemIndex(1);
    struct Case {
        const char* entry;
        std::string line;
    };
    for (const Case& c : {Case{"chk07.checked", "True"}, Case{" ED08 . Text ", "A01"}, Case{"cbo01.itemindex", "1"},
                          Case{"cbo01.nosuch", "1"}, Case{"ed08.nosuch", ""}, Case{"ed08.Tag", "0"},
                          Case{"ed08.", ""}, Case{".text", ""}, Case{"missing.text", ""}, Case{"ed08", ""},
                          Case{"sp03.style", "sp_Range" + F3 + F3}}) {
        EXPECT_EQ(Line(c.entry), c.line) << c.entry;
    }
    // A discrete panel writes its style and then one entry per row. A row without sub-items is its
    // code alone, e.g. 1002 followed by R4.
    f.Form->sp03->SetStyle(qm::sp_Discrete);
    EXPECT_EQ(Line("sp03.style"), "sp_Discrete" + F3);
    f.Form->sp03->AddRow({"1001", "销售部"});
    f.Form->sp03->ListBox->Items()->Add()->SetCaption("1002");  // a row without sub-items
    EXPECT_EQ(Line("sp03.style"), "sp_Discrete" + F3 + "1001" + S1 + "销售部" + R4 + "1002" + R4);
    // The user-choice style adds its choice flag, False here, before the rows.
    f.Form->sp03->SetStyle(qm::sp_UserChoice);
    f.Form->sp03->SetUserChoice(false);
    EXPECT_EQ(Line("sp03.style"), "sp_UserChoice" + F3 + "False" + F3 + "1001" + S1 + "销售部" + R4 + "1002" + R4);
}

// Each line belongs to the entry at the same position, so the missing control's line is used up
// and ed08 still gets A01. The panel receives its rows but keeps its current range style.
TEST_F(SchemeTest, RestoringSkipsMissingControlsAndKeepsLinesInOrder) {
    f.Form->SchemeProperties = "chk07.checked;missing.text;ed08.text;sp03.style;";
    const std::string values = "True\r\nignored\r\nA01\r\nsp_Discrete" + F3 + "1001" + S1 + "A" + R4 + "1002" + R4 + "\r\n";
    ASSERT_TRUE(f.Form->RestoreScheme(f.Form->SchemeProperties, values));
    EXPECT_TRUE(f.Form->chk07->Checked());
    EXPECT_EQ(f.Form->ed08->Text(), "A01");
    ASSERT_EQ(f.Form->sp03->ListBox->Rows().size(), 2u);
    EXPECT_EQ(f.Form->sp03->ListBox->Rows()[0], (qm::TPanelRow{"1001", {"A"}}));
    EXPECT_EQ(f.Form->sp03->Style(), qm::sp_Range);  // the style is not changed
    // Panels get no AfterRestoreControl.
    EXPECT_EQ(f.Form->Restored, (std::vector<std::string>{"chk07=True", "ed08=A01"}));
}

// ed08.Tag needs an integer and its line is empty, so the restore stops and returns false. ed08
// has already been set by then, and chk07 is never reached.
TEST_F(SchemeTest, AnEmptyIntegerLineStopsTheRestore) {
    EXPECT_FALSE(f.Form->RestoreScheme("ed08.text;ed08.Tag;chk07.checked;", "A01\r\n\r\nTrue\r\n"));
    EXPECT_EQ(f.Form->ed08->Text(), "A01");  // restored before the error
    EXPECT_FALSE(f.Form->chk07->Checked());
}

// ed09 and sp03 are date fields. A stored YYYYMMDD is shown through the mask 9999/99/99, and an
// impossible date such as month 13, day 40 leaves the mask blank.
TEST_F(SchemeTest, DateFieldsRestoreInTheUsersFormat) {
    f.Form->SetDateFields("ed09,sp03");
    struct Case {
        const char* line;
        const char* text;
    };
    for (const Case& c : {Case{"20240131", "2024/01/31"}, Case{"20241340", "    /  /  "}}) {
        ASSERT_TRUE(f.Form->RestoreScheme("ed09.text;", std::string(c.line) + "\r\n"));
        EXPECT_EQ(f.Form->ed09->Text(), c.text) << c.line;
        EXPECT_EQ(f.Form->ed09->EditMask(), "9999/99/99;1; ");
    }
    // In a range panel each bound is converted on its own, so "bad" leaves only the final edit
    // blank.
    ASSERT_TRUE(f.Form->RestoreScheme("sp03.style;", "sp_Range" + F3 + "20240101" + F3 + "bad\r\n"));
    EXPECT_EQ(f.Form->sp03->edBegin->Text(), "2024/01/01");
    EXPECT_EQ(Trim(f.Form->sp03->edFinal->Text()), "/  /");
    // Saved back: the dates as "YYYYMMDD" (no rules: as entered).
    f.Form->ed09->SetText("2024/02/09");
    EXPECT_EQ(Line("ed09.text"), "20240209");
    // The blank final bound is saved as an empty field.
    EXPECT_EQ(Line("sp03.style"), "sp_Range" + F3 + "20240101" + F3);
}

// A value that holds one of the separators it would be stored with is refused, and the log names
// the control. Here that is R4 inside a panel row and CR LF inside an edit.
TEST_F(SchemeTest, ASeparatorInsideAValueRefusesTheSave) {
    f.Form->SchemeProperties = "ed08.text;sp03.style;";
    f.Form->sp03->SetStyle(qm::sp_Discrete);
    f.Form->sp03->AddRow({"10" + R4 + "01"});
    EXPECT_FALSE(f.Form->SaveScheme(f.Form->SchemeProperties, "bad", false));
    EXPECT_NE(f.Form->MessageTexts.find("sp03"), std::string::npos);
    f.Form->sp03->ClearRows();
    f.Form->ed08->SetText("a\r\nb");
    EXPECT_FALSE(f.Form->SaveScheme(f.Form->SchemeProperties, "bad", false));
    EXPECT_NE(f.Form->MessageTexts.find("ed08"), std::string::npos);
    // Neither save stored anything, so the list is empty.
    f.Form->LoadSchemeList();
    EXPECT_TRUE(Captions().empty());
}

// The list is sorted, with Plan before the Chinese name, and each item's first sub-item is the
// date it was saved.
TEST_F(SchemeTest, SavedListedOpenedRenamedAndDeleted) {
    f.Form->chk07->SetChecked(true);
    f.Form->ed08->SetText("A01");
    Save("方案一");
    Save("Plan");
    ASSERT_TRUE(f.Form->LoadSchemeList());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Plan", "方案一"}));
    const std::string today = DateToStr(Date());
    EXPECT_EQ(Item("方案一")->SubItems()->Strings(0), today);

    // Open: the values go back into the controls.
    f.Form->chk07->SetChecked(false);
    f.Form->ed08->SetText("");
    f.Form->lstCondition->SetSelected(Item("方案一"));
    f.Form->btnOpenClick(f.Form->btnOpen);
    EXPECT_TRUE(f.Form->chk07->Checked());
    EXPECT_EQ(f.Form->ed08->Text(), "A01");

    // Renaming.
    struct Case {
        std::string name;
        bool accepted;
        const char* message;
    };
    // Blank and duplicate names are refused. The length limit counts two per Chinese character:
    // ten characters make 20 and pass, eleven make 22 and fail. The item's own name is accepted,
    // and so is plan, which differs from Plan only in case.
    for (const Case& c : {Case{"  ", false, "方案名不可空白!"}, Case{"一二三四五六七八九十一", false, "方案名长度不可大于20!"},
                          Case{"Plan", false, "此方案名称已经存在！"}, Case{"方案一", true, ""},
                          Case{"plan", true, ""}, Case{"一二三四五六七八九十", true, ""}}) {
        SCOPED_TRACE(c.name);
        ClearDialogTranscript();
        f.Host.Calls.clear();
        TListItem* item = f.Form->lstCondition->Items()->Item(1);  // sorted: Plan, then the Chinese name
        const std::string old = item->Caption();
        std::string s = c.name;
        f.Form->lstConditionEdited(f.Form->lstCondition, item, s);
        if (!c.accepted) {
            EXPECT_EQ(s, old);
            ASSERT_EQ(DialogTranscript().size(), 1u);
            EXPECT_EQ(Trim(DialogTranscript()[0].Text), c.message);
            continue;
        }
        EXPECT_EQ(s, c.name);
        EXPECT_TRUE(DialogTranscript().empty());
        item->SetCaption(s);
    }
    // Reloading shows that the renames were stored.
    ASSERT_TRUE(f.Form->LoadSchemeList());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Plan", "一二三四五六七八九十"}));

    // Deleting asks with the text followed by the name.
    f.Form->lstCondition->SetSelected(Item("Plan"));
    ClearDialogTranscript();
    // answers clicks Yes, so the scheme is deleted and leaves the list.
    f.Form->btnDeleteClick(f.Form->btnDelete);
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_EQ(Trim(DialogTranscript()[0].Text), "确实要删除此方案吗？Plan");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"一二三四五六七八九十"}));
}

// A stored line that is not an integer for ed08.Tag makes the open fail, and R200235's text is
// shown with OK alone.
TEST_F(SchemeTest, ARestoreThatFailsShowsR200235) {
    f.Host.Messages["R200235"] = "restore failed";
    f.Form->SchemeProperties = "ed08.Tag;";
    ASSERT_TRUE(f.Form->SaveScheme(f.Form->SchemeProperties, "broken", false));
    // Stored text whose line is no number.
    ASSERT_TRUE(f.Form->LoadSchemeList());
    // The stored text is overwritten through ClientDataSet1 after the list has been loaded.
    ASSERT_TRUE(f.Form->ClientDataSet1->Locate("NCONDITION", {Variant("broken")}));
    f.Form->ClientDataSet1->Edit();
    f.Form->ClientDataSet1->FieldByName("VCONDITION")->SetAsString("x\r\n");
    f.Form->ClientDataSet1->Post();
    f.Form->lstCondition->SetSelected(Item("broken"));
    ClearDialogTranscript();
    f.Form->btnOpenClick(f.Form->btnOpen);
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_EQ(DialogTranscript()[0].Text, "restore failed");
    EXPECT_EQ(DialogTranscript()[0].Buttons, std::vector<std::string>{"OK"});
}

// Without AppServer the list cannot load. ToolButton1 steps the view through icon, small icon,
// list and report and back, so four clicks return to the start. The menu items N7 and N10 follow
// the view.
TEST_F(SchemeTest, NoServerMeansAnEmptyListAndViewsCycle) {
    f.Form->AppServer = Variant();
    EXPECT_FALSE(f.Form->LoadSchemeList());
    EXPECT_TRUE(Captions().empty());
    const TViewStyle start = f.Form->lstCondition->ViewStyle();
    std::vector<TViewStyle> seen;
    for (int i = 0; i < 4; ++i) {
        f.Form->ToolButton1Click(f.Form->ToolButton1);
        seen.push_back(f.Form->lstCondition->ViewStyle());
    }
    EXPECT_EQ(seen, (std::vector<TViewStyle>{vsSmallIcon, vsList, vsReport, vsIcon}));
    EXPECT_EQ(f.Form->lstCondition->ViewStyle(), start);
    EXPECT_TRUE(f.Form->N7->Checked());
    f.Form->ViewReportExecute(nullptr);
    EXPECT_TRUE(f.Form->N10->Checked());
    EXPECT_FALSE(f.Form->N7->Checked());
}

}  // namespace
