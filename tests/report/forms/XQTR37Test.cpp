// The expense budget report's form: its start state, the options and layout codes it sends, the
// bearer kinds, the budget item tree, the lookups and the checks of plan and currency.
#include "report/forms/ReportTestSupport.h"

namespace rpttest {
namespace {

using XQTR37Test = ReportFixture;

// frmBaseGeneClass is the class the module hands to the base report code to create; it must be
// this form's.
TEST_F(XQTR37Test, TheModuleCreatesThisForm) {
    EXPECT_EQ(frmBaseGeneClass, &TfrmXQTR37::StaticClass());
}

// With currency off, ed08 is disabled, is no tab stop and is painted btnFace, and its lookup
// button is off too.
TEST_F(XQTR37Test, StartsWithAllBearersAndNoCurrency) {
    auto* f = OpenReport();
    EXPECT_EQ(f->cbo01->Text(), "全部");
    for (TSelectPanel* p : {f->sp03, f->sp04, f->SP02, f->sp06}) {
        EXPECT_TRUE(p->Enabled()) << p->Name();
        EXPECT_TRUE(p->IsRangeMode()) << p->Name();
    }
    EXPECT_EQ(f->sp03->edBegin->MaxLength(), 6);
    EXPECT_EQ(f->sp04->edFinal->MaxLength(), 10);
    EXPECT_EQ(f->SP02->edBegin->MaxLength(), 20);
    EXPECT_EQ(f->ed08->MaxLength(), 4);
    EXPECT_FALSE(f->chk07->Checked());
    EXPECT_FALSE(f->ed08->Enabled());
    EXPECT_FALSE(f->ed08->TabStop());
    EXPECT_EQ(f->ed08->Color(), clBtnFace);
    EXPECT_FALSE(f->btn08->Enabled());
    EXPECT_EQ(f->grprg09->ItemIndex(), 0);
    EXPECT_EQ(f->OptionCount, 13);
    EXPECT_NE(std::find(f->PageEndControls.begin(), f->PageEndControls.end(), f->grprg09), f->PageEndControls.end());
    EXPECT_EQ(f->RequiredFields.rfind("ed05", 0), 0u) << f->RequiredFields;
}

// BuildJobRequest puts the one-based options array, each entry [caption, control name], in element
// 1 of JobRequest. Element 2 holds the values in the same order, and the layout code is at element
// 0, index 14.
TEST_F(XQTR37Test, SendsThirteenOptionsInOrder) {
    auto* f = OpenReport();
    f->ed05->SetText("P01");
    f->sp03->edBegin->SetText("D01");
    f->sp03->edFinal->SetText("D09");
    ASSERT_TRUE(f->BuildJobRequest());
    const Variant options = f->JobRequest[1], values = f->JobRequest[2];
    ASSERT_EQ(options.LowBound(), 1);
    ASSERT_EQ(options.HighBound(), 13);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"费用承担中心类型", "cbo01"}, {"选择核算项目编号", "SP02"}, {"选择部门编号", "sp03"},
        {"选择员工编号", "sp04"},     {"选择费用预算方案", "ed05"}, {"选择费用预算项目", "sp06"},
        {"打印外币金额", "chk07"},     {"选择币种", "ed08"},         {"选择统计维度", "grprg09"},
        {"签核", "grpSignIn"},         {"页脚", "grpNote"},          {"日期类型", "cboDateType"},
        {"制表日期", "edPrintDate"}};
    for (int i = 1; i <= 13; ++i) {
        EXPECT_EQ(options[i][0].AsString(), expected[i - 1].first) << i;
        EXPECT_EQ(options[i][1].AsString(), expected[i - 1].second) << i;
    }
    // Choice controls send their ItemIndex plus one with the caption. 全部 is item 3, so it goes as
    // [4, "全部"], and grprg09 at index 0 goes as integer 1.
    EXPECT_EQ(values[1][0].AsInteger(), 4);
    EXPECT_EQ(values[1][1].AsString(), "全部");
    // A range panel sends a leading marker followed by its begin and end codes.
    EXPECT_EQ(values[3][0].AsString(), "\x04");
    EXPECT_EQ(values[3][1].AsString(), "D01");
    EXPECT_EQ(values[3][2].AsString(), "D09");
    EXPECT_EQ(values[5].AsString(), "P01");
    EXPECT_EQ(values[7].AsString(), "N");
    EXPECT_EQ(values[8].AsString(), "");
    EXPECT_EQ(values[9][0].VarType(), varInteger);
    EXPECT_EQ(values[9][0].AsInteger(), 1);
    EXPECT_EQ(values[9][1].AsString(), "费用承担中心 ");  // trailing blank included
    EXPECT_EQ(f->JobRequest[0][14].AsString(), "A");
}

// The layout code comes from the dimension and the foreign-currency box together: 0/off gives A,
// 0/on B, 1/off C, 1/on D.
TEST_F(XQTR37Test, LayoutCodeFollowsDimensionAndForeignCurrency) {
    const struct {
        int dimension;
        bool currency;
        const char* layout;
    } cases[] = {{0, false, "A"}, {0, true, "B"}, {1, false, "C"}, {1, true, "D"}};
    auto* f = OpenReport();
    f->ed05->SetText("P01");
    for (const auto& c : cases) {
        f->grprg09->SetItemIndex(c.dimension);
        // Click toggles the box, so it is clicked only when the state must change; the same form
        // carries over from case to case.
        if (f->chk07->Checked() != c.currency) f->chk07->Click();
        ASSERT_TRUE(f->BuildJobRequest());
        EXPECT_EQ(f->JobRequest[0][14].AsString(), c.layout);
        EXPECT_EQ(f->JobRequest[2][7].AsString(), c.currency ? "Y" : "N");
    }
}

// Unchecking the box empties the currency, so the "USD" typed earlier is not sent as value 8.
TEST_F(XQTR37Test, ForeignCurrencySwitchesTheCurrencyFieldAndUncheckingEmptiesIt) {
    auto* f = OpenReport();
    f->ed05->SetText("P01");
    f->chk07->Click();
    EXPECT_TRUE(f->ed08->Enabled());
    EXPECT_TRUE(f->ed08->TabStop());
    EXPECT_EQ(f->ed08->Color(), clWindow);
    EXPECT_TRUE(f->lbl08->Enabled());
    EXPECT_TRUE(f->btn08->Enabled());
    f->ed08->SetText("USD");
    f->chk07->Click();
    EXPECT_EQ(f->ed08->Text(), "");
    ASSERT_TRUE(f->BuildJobRequest());
    EXPECT_EQ(f->JobRequest[2][8].AsString(), "");
}

// Each panel gets a begin code and a list row first, so it can be seen which ones are emptied.
TEST_F(XQTR37Test, TheBearerKindEnablesItsPanelAndEmptiesTheOthers) {
    auto* f = OpenReport();
    for (TSelectPanel* p : {f->sp03, f->sp04, f->SP02}) {
        p->edBegin->SetText("B" + p->Name());
        p->ListBox->AddRow({"R" + p->Name()});
    }
    f->cbo01->SetItemIndex(1);  // 员工
    // The change handler is called directly after the index is set.
    f->cbo01Change(f->cbo01);
    for (TSelectPanel* p : {f->sp03, f->SP02}) {
        EXPECT_FALSE(p->Enabled()) << p->Name();
        EXPECT_EQ(p->edBegin->Text(), "") << p->Name();
        EXPECT_EQ(p->ListBox->Items()->Count(), 0) << p->Name();
    }
    EXPECT_TRUE(f->sp04->Enabled());
    EXPECT_EQ(f->sp04->edBegin->Text(), "Bsp04");
    EXPECT_EQ(f->sp04->ListBox->Items()->Count(), 1);

    // Turning panels back on does not bring back what an earlier kind emptied: sp03 and SP02 stay
    // empty.
    f->cbo01->SetItemIndex(3);  // 全部: everything enabled again, contents kept
    f->cbo01Change(f->cbo01);
    for (TSelectPanel* p : {f->sp03, f->sp04, f->SP02}) EXPECT_TRUE(p->Enabled()) << p->Name();
    EXPECT_EQ(f->sp04->edBegin->Text(), "Bsp04");
}

// F2 on a budget-item field asks the CodeWinC tree. The arguments are the table, the company, the
// database, the trimmed text, a [table, sub-ID] pair and the user.
TEST_F(XQTR37Test, BudgetItemsComeFromTheCodeTree) {
    auto* f = OpenReport();
    f->sp06->edBegin->SetText(" 61 ");
    Tree.Code = "6101";
    f->F2Lookup(VK_F2, f->sp06->edBegin);  // range mode: the edit takes the code
    EXPECT_EQ(f->sp06->edBegin->Text(), "6101");
    ASSERT_EQ(Tree.Asked.size(), 1u);
    const Variant& asked = Tree.Asked[0];
    EXPECT_EQ(asked[0].AsString(), "OMSMC");
    EXPECT_EQ(asked[1].AsString(), "C01");
    EXPECT_EQ(asked[2].AsString(), "DEMO");
    EXPECT_EQ(asked[3].AsString(), "61");  // trimmed
    EXPECT_EQ(asked[4][0].AsString(), "OMSMC");
    EXPECT_EQ(asked[4][1].AsString(), "02");
    EXPECT_EQ(asked[5].AsString(), "U001");

    // In list mode each answer is added as one row, even the empty one, and the range edit keeps
    // 6101.
    f->sp06->SetUserChoice(false);  // list mode: each pick is one row, even an empty one
    for (const char* code : {"6102", ""}) {
        Tree.Code = code;
        f->F2Lookup(VK_F2, f->sp06->ListBox);
    }
    ASSERT_EQ(f->sp06->ListBox->Items()->Count(), 2);
    EXPECT_EQ(f->sp06->ListBox->Items()->Item(0)->Caption(), "6102");
    EXPECT_EQ(f->sp06->edBegin->Text(), "6101");

    // Once the class is removed, the lookup shows one dialog instead of throwing.
    UnregisterAutoClass("CodeWinC.Class1");  // no tree installed: said, not raised
    EXPECT_NO_THROW(f->F2Lookup(VK_F2, f->sp06->ListBox));
    EXPECT_EQ(DialogTexts().size(), 1u);
}

TEST_F(XQTR37Test, LookupsOfPlanCurrencyAndBearerPanels) {
    auto* f = OpenReport();
    // The host hands out the queued answers one per lookup, in order. Each answer is an array of
    // [code, name] rows.
    Reports->F2Answers = {VarArrayOf({VarArrayOf({"P07", "二〇二四年度预算"})}), VarArrayOf({VarArrayOf({"USD", "美元"})}),
                          VarArrayOf({VarArrayOf({"D01", "销售部"})})};
    f->F2Lookup(VK_F2, f->ed05);
    f->F2Lookup(VK_F2, f->ed08);
    f->F2Lookup(VK_F2, f->sp03->edBegin);
    EXPECT_EQ(f->ed05->Text(), "P07");
    // The plan lookup also fills the plan's name label.
    EXPECT_EQ(f->txt05->Caption(), "二〇二四年度预算");
    EXPECT_EQ(f->ed08->Text(), "USD");
    EXPECT_EQ(f->sp03->edBegin->Text(), "D01");
    ASSERT_EQ(Reports->F2Requests.size(), 3u);
    // These are the lookup IDs for plan, currency and department. The employee and project panels
    // ask CMSMV and ACTMF, and the project panel uses sub-ID 10.
    const char* ids[][2] = {{"OMSMG", "01"}, {"CMSMF", "01"}, {"CMSME", "01"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Reports->F2Requests[i][0].AsString(), ids[i][0]);
        EXPECT_EQ(Reports->F2Requests[i][1].AsString(), ids[i][1]);
    }
    EXPECT_FALSE(Reports->F2Requests[0][3].AsBoolean());  // a single choice
    for (auto [panel, id] : {std::pair{f->sp04, "CMSMV"}, std::pair{f->SP02, "ACTMF"}}) {
        f->F2Lookup(VK_F2, panel->ListBox);
        EXPECT_EQ(Reports->F2Requests.back()[0].AsString(), id);
    }
    EXPECT_EQ(Reports->F2Requests.back()[1].AsString(), "10");
}

// The row is keyed by the exact code, so only P01 is found through the check.
TEST_F(XQTR37Test, LeavingThePlanShowsItsNameOrRefusesAnUnknownCode) {
    Reports->Rows["OMSMG/01/P01"] = VarArrayOf({"P01", "年度费用预算"});
    auto* f = OpenReport();
    f->ed05->SetFocus();
    f->ed05->SetText("P01");
    // Moving focus away runs the exit check.
    f->cbo01->SetFocus();
    EXPECT_EQ(f->txt05->Caption(), "年度费用预算");
    EXPECT_FALSE(f->ValidationFailed);

    f->ed05->SetFocus();
    f->ed05->SetText("P99");
    f->cbo01->SetFocus();
    // An unknown plan keeps the focus in ed05 and selects all three characters of "P99". It raises
    // one E000001 message that names the field.
    EXPECT_TRUE(f->ValidationFailed);
    EXPECT_EQ(f->ActiveControl(), f->ed05);
    EXPECT_EQ(f->ed05->SelLength(), 3);
    const auto errors = DialogsStartingWith("E000001");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("费用预算方案"), std::string::npos) << errors[0];

    f->ed05->SetText("");
    f->cbo01->SetFocus();
    EXPECT_EQ(f->txt05->Caption(), "");
    EXPECT_EQ(DialogsStartingWith("E000001").size(), 1u);  // an empty plan is not a message
}

// Only USD has a row, so XXX fails the check and USD passes it.
TEST_F(XQTR37Test, LeavingAnUnknownCurrencyNamesTheField) {
    Reports->Rows["CMSMF/01/USD"] = VarArrayOf({"USD", "美元"});
    auto* f = OpenReport();
    f->chk07->Click();
    f->ed08->SetText("XXX");
    f->ed08Exit(f->ed08);
    EXPECT_TRUE(f->ValidationFailed);
    const auto errors = DialogsStartingWith("E000001");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("币种"), std::string::npos);
    f->ed08->SetText("USD");
    f->ed08Exit(f->ed08);
    EXPECT_FALSE(f->ValidationFailed);
}

// The scheme's property list must contain cbo01's item index for schemes to restore the bearer
// kind.
TEST_F(XQTR37Test, ARestoredSchemeRunsTheHandlersOfItsControls) {
    auto* f = OpenReport();
    ASSERT_NE(f->SchemeProperties.find("cbo01.itemindex;"), std::string::npos) << f->SchemeProperties;
    f->sp03->edBegin->SetText("D01");
    // The values are separated by CRLF in the order of the property list. Item 2 is 核算项目, and True
    // checks the currency box before ed08 gets EUR.
    ASSERT_TRUE(f->RestoreScheme("cbo01.itemindex;chk07.checked;ed08.text;", "2\r\nTrue\r\nEUR\r\n"));
    EXPECT_FALSE(f->sp03->Enabled());  // 核算项目 only
    EXPECT_EQ(f->sp03->edBegin->Text(), "");
    EXPECT_TRUE(f->SP02->Enabled());
    EXPECT_TRUE(f->ed08->Enabled());  // the currency follows the restored check box
    EXPECT_EQ(f->ed08->Text(), "EUR");
}

}  // namespace
}  // namespace rpttest
