// F2 lookups, selection panels filled from the lookup window, option values and counter functions.
#include <gtest/gtest.h>

#include "optionform/support/OptionFormSupport.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"

using namespace plat;
using namespace xqtest;

namespace {

class LookupsTest : public ::testing::Test {
protected:
    // Every test starts with the host's lookup window, so F2 lookups reach the test host.
    void SetUp() override { f.Form->LookupWindow = Variant(f.Host.LookupWindow); }
    // Turns each list row into its caption followed by its sub-items, for direct comparison.
    std::vector<std::vector<std::string>> Rows() const {
        std::vector<std::vector<std::string>> out;
        for (const qm::TPanelRow& r : f.Form->sp03->ListBox->Rows()) {
            std::vector<std::string> row{r.Caption};
            row.insert(row.end(), r.SubItems.begin(), r.SubItems.end());
            out.push_back(row);
        }
        return out;
    }
    TFormFixture f;
    TDialogAnswers answers;
};

// One answer row of five columns whose first column is a number.
Variant Answer() {
    return VarArrayOf({VarArrayOf({Variant(1001), Variant("销售部"), Variant("A"), Variant("B"), Variant("C")})});
}

TEST_F(LookupsTest, ListRowsFromAMultipleChoice) {
    f.Form->sp03->SetStyle(qm::sp_Discrete);
    f.Host.F2Answer = Answer();
    f.Form->PanelLookup(f.Form->sp03->ListBox, "DEPT", "01");
    // A default lookup into the list keeps the first four columns, with the number turned into
    // text.
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"1001", "销售部", "A", "B"}}));
    f.Form->sp03->ClearRows();
    // With the fourth argument true, all five columns are kept.
    f.Form->PanelLookup(f.Form->sp03->ListBox, "DEPT", "01", true);
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"1001", "销售部", "A", "B", "C"}}));
    f.Form->sp03->ClearRows();
    f.Form->sp03->SetUseDiscard(true);
    f.Form->sp03->SetDiscard(" - ");
    // With UseDiscard set, the columns are joined by Discard into a single caption.
    f.Form->PanelLookup(f.Form->sp03->ListBox, "DEPT", "01");
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"1001 - 销售部 - A - B"}}));
    // A cancelled lookup changes nothing.
    f.Host.F2Answer = Variant();
    // An empty answer counts as cancelled and leaves the existing row.
    f.Form->PanelLookup(f.Form->sp03->ListBox, "DEPT", "01");
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(LookupsTest, TheRequestOfNineteenElements) {
    f.Host.F2Answer = VarArrayOf({VarArrayOf({Variant(1001), Variant("销售部")})});
    f.Form->RightFlag7 = true;
    // The first column of the answer goes into the edit as text.
    f.Form->PanelLookup(f.Form->sp03->edBegin, "DEPT", "01", false, "", VarArrayOf({Variant("k")}));
    EXPECT_EQ(f.Form->sp03->edBegin->Text(), "1001");
    const auto calls = f.Host.CallsOf("F2GetData");
    ASSERT_EQ(calls.size(), 1u);
    const std::string handle = std::to_string(f.Form->Handle());
    // The request has nineteen elements: table, code, filter, flag and search text come first,
    // then company, database, form handle and fixed values. Program ID, the true flag, the app
    // object and the user ID come last.
    EXPECT_EQ(calls[0], "F2GetData([\"DEPT\", \"01\", [\"k\"], false, \"\", \"C01\", \"DB01\", " + handle +
                            ", 1, false, 0, \"\", \"\", \"\", \"XQTR37\", true, false, {\"$object\": "
                            "\"VantorWorkCenter.Manager\"}, \"U01\"])");
    // A plain answer goes into the edit as text.
    f.Host.F2Answer = Variant("2002");
    // A plain non-array answer is written into the edit as it is.
    f.Form->PanelLookup(f.Form->sp03->edFinal, "DEPT", "01");
    EXPECT_EQ(f.Form->sp03->edFinal->Text(), "2002");
}

TEST_F(LookupsTest, APanelLookupForAnotherControlOnlyComplains) {
    f.Host.F2Answer = Answer();
    // ed05 is not part of a select panel, so no lookup is sent and only an error naming
    // TSelectPanel is shown.
    f.Form->PanelLookup(f.Form->ed05, "DEPT", "01");
    EXPECT_TRUE(f.Host.CallsOf("F2GetData").empty());
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_EQ(DialogTranscript()[0].Kind, "error");
    EXPECT_NE(DialogTranscript()[0].Text.find("TSelectPanel"), std::string::npos);
}

TEST_F(LookupsTest, PanelAndListValues) {
    Variant values = VarArrayCreate({1, 2});
    f.Form->sp03->edBegin->SetText("01");
    f.Form->sp03->edFinal->SetText("99");
    // A range panel stores a marker followed by the begin and final texts. A discrete panel with
    // no rows stores only its own marker. The values array starts at index 1.
    f.Form->PanelValue(f.Form->sp03, values, 1);
    f.Form->sp03->SetStyle(qm::sp_Discrete);
    f.Form->PanelValue(f.Form->sp03, values, 2);
    EXPECT_EQ(VariantToJson(values), "{\"$array\": [[\"\\u0004\", \"01\", \"99\"], [\"\\u0005\"]], \"low\": 1}");
    f.Form->sp03->AddRow({"1001", "销售部"});
    f.Form->sp03->ListBox->Items()->Add()->SetCaption("1002");  // a row without sub-items
    Variant target;
    // With -1, ListValue writes the marker followed by one array per row, the caption then its
    // sub-items. A row without sub-items becomes a one-element array.
    qm::TfrmBaseGene::ListValue(f.Form->sp03->ListBox->Items(), target, -1, "\x05");
    EXPECT_EQ(VariantToJson(target), R"(["\u0005", ["1001", "销售部"], ["1002"]])");
}

TEST_F(LookupsTest, F2OnThePrintDate) {
    f.Form->pgOption->SetActivePage(f.Form->tsOption2);
    f.Form->edPrintDate->SetText("2024/01/05");
    f.Host.InputDayAnswer = Variant("20240229");
    // ShowInputDay receives today's date rather than the field's text. The eight-digit answer is
    // shown with the mask's separators and the focus goes to the edit.
    f.Form->btnPrintDate->Click();  // the lookup button asks its form with WM_F2LOOKUP
    EXPECT_EQ(f.Form->edPrintDate->Text(), "2024/02/29");
    EXPECT_EQ(f.Form->ActiveControl(), f.Form->edPrintDate);
    const std::string today = FormatDateTime("yyyymmdd", Date());
    EXPECT_EQ(f.Host.CallsOf("ShowInputDay"),
              std::vector<std::string>{"ShowInputDay([false, \"" + today + "\", \"DB01\"])"});
    // Cancelled: the text stays; no lookup window: the field is cleared.
    f.Host.InputDayAnswer = Variant("");
    // An empty answer leaves the text as it is.
    PressKey(VK_F2);
    EXPECT_EQ(f.Form->edPrintDate->Text(), "2024/02/29");
    f.Form->LookupWindow = Variant();
    // Without a lookup window, F2 clears the field to its mask blank.
    PressKey(VK_F2);
    EXPECT_EQ(Trim(f.Form->edPrintDate->Text()), "/  /");
}

TEST_F(LookupsTest, CounterFunctionsAndPhrases) {
    Variant params = VarArrayOf({Variant("select 1"), Variant("X")});
    Variant result;
    // The function name is upper-cased and sent with the parameters and a company and database
    // pair. The result is what the host returns.
    f.Form->RunCounterFunction("SimpleSql", params, result);
    EXPECT_EQ(VariantToJson(result), R"(["SIMPLESQL", ["select 1", "X"]])");
    EXPECT_EQ(f.Host.CallsOf("GetCounter"),
              std::vector<std::string>{R"(GetCounter("SIMPLESQL", ["select 1", "X"], ["C01", "DB01"]))"});
    // Without a Counter object no call is made and the result stays empty.
    f.Form->Counter = Variant();
    f.Form->RunCounterFunction("SimpleSql", params, result);
    EXPECT_TRUE(result.IsEmpty());
    // PickPhrase writes the host's chosen phrase into the edit.
    f.Form->PickPhrase(f.Form->ed08);
    EXPECT_EQ(f.Form->ed08->Text(), "phrase");
}

}  // namespace
