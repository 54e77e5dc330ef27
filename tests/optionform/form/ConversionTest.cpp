// A traditional-Chinese interface (code page 950) over a simplified-Chinese database (936): texts
// from the host and the server are shown converted, texts sent to them go back converted.
#include <gtest/gtest.h>

#include "optionform/support/OptionFormSupport.h"
#include "platform/core/VariantJson.h"

using namespace plat;
using namespace xqtest;

namespace {

class ConversionTest : public ::testing::Test {
protected:
    // Every test builds a form whose interface code page is 950. Converted is then true, and texts
    // crossing to the host or server pass through the conversion.
    TFormFixture f{true, "950"};
    TDialogAnswers answers;
};

TEST_F(ConversionTest, TextsFromTheHostAreShownInTheInterfacesCharacters) {
    ASSERT_EQ(f.Form->GetUICodePage(), "950");
    ASSERT_TRUE(f.Form->Converted);
    // The host's message and the SysInfo entry are stored in simplified characters. Both are read
    // back in traditional ones.
    f.Host.Messages["E000001"] = "费用预算";
    EXPECT_EQ(f.Form->GetMessageText("E", "000001"), "費用預算");
    f.Form->SysInfo->Add("SYS008=费用");
    EXPECT_EQ(f.Form->SysInfoValue("SYS008"), "費用");
    // Message dialogs caption their buttons in the interface's characters.
    std::string caption;
    // The modal driver replaces the dialog's modal loop. It reads the OK button's caption and
    // clicks it, so ShowCodedMessage returns.
    HeadlessWidgetSet()->SetModalDriver([&](TCustomForm& form) {
        auto* ok = static_cast<TButton*>(form.FindComponent("OK"));
        caption = ok->Caption();
        ok->Click();
    });
    f.Form->ShowCodedMessage("I;000001");
    EXPECT_EQ(caption, "確定");
}

TEST_F(ConversionTest, KeysGoToTheValidatorInTheDatabasesCharactersAndRowsComeBackConverted) {
    f.Host.Rows["DEPT/01/费用部"] = VarArrayOf({Variant("费用部"), Variant("预算")});
    Variant row;
    // The key is passed in traditional characters, but the host row is stored under the simplified
    // key. The query succeeds only if the key is converted before it is sent, and the row comes
    // back converted.
    ASSERT_TRUE(f.Form->QueryTable("DEPT", "01", false, row, VarArrayOf({Variant("費用部")})));
    EXPECT_EQ(VariantToJson(row), R"(["費用部", "預算"])");
    f.Form->LookupWindow = Variant(f.Host.LookupWindow);
    f.Host.F2Answer = VarArrayOf({VarArrayOf({Variant("1001"), Variant("销售部")})});
    Variant answer;
    f.Form->GetLookupData("DEPT", "01", VarArrayOf({Variant("預算")}), "費用", true, answer);
    EXPECT_EQ(VariantToJson(answer), R"([["1001", "銷售部"]])");
    const auto calls = f.Host.CallsOf("F2GetData");
    ASSERT_EQ(calls.size(), 1u);
    // Only the start of the recorded call is compared. It shows the filter and the search text
    // sent in simplified characters.
    EXPECT_EQ(calls[0].find(R"(F2GetData(["DEPT", "01", ["预算"], true, "费用",)"), 0u) << calls[0];
}

TEST_F(ConversionTest, SchemesAreStoredInTheDatabasesCharacters) {
    f.Form->ed08->SetText("銷售");
    f.Form->SchemeProperties = "ed08.text;";
    // SaveScheme stores both the scheme name and the property values in simplified characters.
    // VCONDITION holds each listed property's value followed by CRLF.
    ASSERT_TRUE(f.Form->SaveScheme(f.Form->SchemeProperties, "費用方案", false));
    ASSERT_TRUE(f.Form->LoadSchemeList());
    ASSERT_TRUE(f.Form->ClientDataSet1->Locate("NCONDITION", {Variant("费用方案")}));
    EXPECT_EQ(f.Form->ClientDataSet1->FieldByName("VCONDITION")->AsString(), "销售\r\n");
    // Listed and reopened in the interface's characters.
    ASSERT_EQ(f.Form->lstCondition->Items()->Count(), 1);
    EXPECT_EQ(f.Form->lstCondition->Items()->Item(0)->Caption(), "費用方案");
    f.Form->ed08->SetText("");
    f.Form->lstCondition->SetSelected(f.Form->lstCondition->Items()->Item(0));
    f.Form->btnOpenClick(f.Form->btnOpen);
    EXPECT_EQ(f.Form->ed08->Text(), "銷售");
}

}  // namespace
