// Reading the report's options: from a whole job request as the option form submits it (checked
// by the server's own request validation first), and the values the form never sends.
#include <gtest/gtest.h>

#include "platform/core/VariantJson.h"
#include "server/JobRequest.h"
#include "server/xqtr37s/ExpenseOptions.h"
#include "server/xqtr37s/ReportTestSupport.h"

using namespace xqr;
using plat::Variant;
using plat::VarArrayOf;

namespace {

// A job request of program XQTR37 in the canonical JSON form: environment (14 elements), the 13
// options as [caption, control name] and their values, bounds from 1 as the form builds them.
// Departments as a list of two rows, accounting items and employees as empty panels, budget items
// as a range, foreign currency USD, statistics by budget item, the footer printed on every page.
const char* const kJobRequest = R"json([
 {"$array": ["XQTR37", 14, 13, "C01", "U001", "DB1", {"$date": "2026-12-12T09:30:00.000"}, "XQTR37S.Class1", "R",
   0, {"$date": "2026-12-12T09:30:00.000"}, "", 3, "D"], "low": 1},
 {"$array": [["费用承担中心类型", "cbo01"], ["选择核算项目编号", "SP02"], ["选择部门编号", "sp03"],
   ["选择员工编号", "sp04"], ["选择费用预算方案", "ed05"], ["选择费用预算项目", "sp06"], ["打印外币金额", "chk07"],
   ["选择币种", "ed08"], ["选择统计维度", "grprg09"], ["签核", "grpSignIn"], ["页脚", "grpNote"],
   ["日期类型", "cboDateType"], ["制表日期", "edPrintDate"]], "low": 1},
 {"$array": [[1, "部门"], ["\u0004", "", ""], ["\u0005", ["2000", "财务部"], ["1100", "销售一部"], ["2000", "财务部"]],
   ["\u0004", "", ""], "B2026", ["\u0004", "01", "03"], "Y", "USD", [2, "费用预算项目"],
   ["每页打印签核", false, "S01", "制表：", "审核：", "核准："], ["每页打印页脚", true, "F01", "华源商贸有限公司 财务部", "", ""],
   [3, "公历 DDMMYYYY"], "20261212"], "low": 1}
])json";

// The request passes the server's own validation before its third element, the option values, is
// parsed. The department list holds "2000" twice and out of order, and the footer's two empty
// lines are dropped, leaving one line.
TEST(ExpenseOptions, ReadsTheValuesOfAJobRequestTheServerAccepts) {
    const Variant request = plat::VariantFromJson(kJobRequest);
    const rcs::TJobFacts facts = rcs::ValidateJobRequest(request);  // raises when the shape is wrong
    EXPECT_EQ(facts.ProgramID, "XQTR37");

    // Element 2 is the values array. Its bounds start at 1 ("low": 1), as the form builds it.
    const TExpenseOptions o = ParseExpenseOptions(request[2]);
    EXPECT_EQ(o.BearerKind, TBearerKind::Department);
    EXPECT_TRUE(o.AccountingItems.IsNone());
    EXPECT_TRUE(o.Employees.IsNone());
    EXPECT_EQ(o.Departments.Kind, TCodeFilter::TKind::List);
    EXPECT_EQ(o.Departments.Codes, (std::vector<std::string>{"1100", "2000"}));  // sorted, once each
    EXPECT_EQ(o.Plan, "B2026");
    EXPECT_EQ(o.BudgetItems.Kind, TCodeFilter::TKind::Range);
    EXPECT_EQ(o.BudgetItems.Begin, "01");
    EXPECT_EQ(o.BudgetItems.End, "03");
    EXPECT_TRUE(o.ForeignCurrency);
    EXPECT_EQ(o.Currency, "USD");
    EXPECT_EQ(o.Dimension, TDimension::BudgetItem);
    EXPECT_EQ(o.Layout(), "D");
    EXPECT_FALSE(o.SignOff.EveryPage);
    EXPECT_EQ(o.SignOff.Code, "S01");
    EXPECT_EQ(o.SignOff.Lines, (std::vector<std::string>{"制表：", "审核：", "核准："}));
    EXPECT_TRUE(o.Footer.EveryPage);
    EXPECT_EQ(o.Footer.Lines, (std::vector<std::string>{"华源商贸有限公司 财务部"}));
    EXPECT_EQ(o.DateStyle, 3);
    EXPECT_EQ(o.PrintDate, "20261212");
}

// Build gives an array with bounds 1..13. Copying its elements into VarArrayOf gives the same
// values from index 0, and both must parse alike, so the parser reads by position rather than by
// absolute index.
TEST(ExpenseOptions, ValuesFromIndexZeroReadTheSame) {
    xqtest::TOptionValues v;
    v.Kind = 2;
    v.Foreign = true;
    // With the foreign flag set, the currency "HKD" is kept, unlike the unflagged case in
    // EmptyBlocksAndDatesAreAllowed.
    v.Currency = "HKD";
    const Variant fromOne = v.Build();
    std::vector<Variant> elements(fromOne.Elements().begin(), fromOne.Elements().end());
    const TExpenseOptions a = ParseExpenseOptions(fromOne), b = ParseExpenseOptions(VarArrayOf(elements));
    EXPECT_EQ(b.BearerKind, TBearerKind::Employee);
    EXPECT_EQ(a.Currency, b.Currency);
    EXPECT_EQ(a.Layout(), "B");
    EXPECT_EQ(b.Layout(), "B");
}

// A range with both ends empty, a list tag with no codes, and an unset Variant all give None,
// which matches every code.
TEST(ExpenseOptions, PanelValues) {
    struct TCase {
        const char* Name;
        Variant Value;
        TCodeFilter::TKind Kind;
        std::vector<std::string> Matching, NotMatching;
    };
    const std::vector<TCase> cases = {
        {"empty range", xqtest::Range("", ""), TCodeFilter::TKind::None, {"", "anything"}, {}},
        {"empty list", VarArrayOf({Variant("\x05")}), TCodeFilter::TKind::None, {"x"}, {}},
        {"range", xqtest::Range("1000", "1999"), TCodeFilter::TKind::Range, {"1000", "1500", "1999"}, {"0999", "2000"}},
        {"range open at the start", xqtest::Range("", "B"), TCodeFilter::TKind::Range, {"A", "B"}, {"C"}},
        {"list of rows", xqtest::List({"E2", "E1"}), TCodeFilter::TKind::List, {"E1", "E2"}, {"E3", "E"}},
        {"list of plain codes", VarArrayOf({Variant("\x05"), Variant(" E7 ")}), TCodeFilter::TKind::List, {"E7"}, {"E8"}},
        {"a single code", Variant("D1"), TCodeFilter::TKind::List, {"D1"}, {"D2"}},
        {"nothing", Variant(), TCodeFilter::TKind::None, {"x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCodeFilter f = ParsePanelValue(c.Value, "a panel");
        EXPECT_EQ(f.Kind, c.Kind);
        for (const auto& code : c.Matching) EXPECT_TRUE(f.Matches(code)) << code;
        for (const auto& code : c.NotMatching) EXPECT_FALSE(f.Matches(code)) << code;
    }
}

TEST(ExpenseOptions, RefusesValuesTheFormNeverSends) {
    // changed builds the default values and replaces the element at the given 1-based index, the
    // same number the error message must name as "option N".
    auto changed = [](int index, Variant value) {
        Variant v = xqtest::TOptionValues().Build();
        v[index] = std::move(value);
        return v;
    };
    struct TCase {
        const char* Name;
        Variant Values;
        const char* Named;
    };
    // Bearer kind and dimension are numeric choices in fixed ranges, with 5 and 3 out of range.
    // The plan must not be blank after trimming, a range panel needs three elements, and the
    // foreign flag must be a Y/N value.
    const std::vector<TCase> cases = {
        {"too few values", VarArrayOf({Variant(1), Variant(2)}), "13 option values"},
        {"not an array", Variant("x"), "13 option values"},
        {"bearer kind 5", changed(1, VarArrayOf({Variant(5), Variant("?")})), "option 1"},
        {"bearer kind not a number", changed(1, VarArrayOf({Variant("x"), Variant("?")})), "option 1"},
        {"no plan", changed(5, Variant("  ")), "option 5"},
        {"unknown panel tag", changed(3, VarArrayOf({Variant("\x06"), Variant("a")})), "option 3"},
        {"range of two", changed(6, VarArrayOf({Variant("\x04"), Variant("a")})), "option 6"},
        {"foreign flag", changed(7, Variant("maybe")), "option 7"},
        {"dimension 3", changed(9, VarArrayOf({Variant(3), Variant("?")})), "option 9"},
        {"footer not a block", changed(11, Variant(7)), "option 11"},
        {"date style 6", changed(12, VarArrayOf({Variant(6), Variant("?")})), "option 12"},
        {"print date", changed(13, Variant("2026-12-12")), "option 13"},
        {"print date not a day", changed(13, Variant("20261332")), "option 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ParseExpenseOptions(c.Values);
            ADD_FAILURE() << "accepted";
        } catch (const EReportOptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Named), std::string::npos) << e.what();
        }
    }
}

// An empty string is accepted for the sign-off block, the date style and the print date. The block
// gives no lines, the style becomes 0, and the date stays empty.
TEST(ExpenseOptions, EmptyBlocksAndDatesAreAllowed) {
    xqtest::TOptionValues v;
    Variant values = v.Build();
    values[10] = Variant("");
    values[12] = Variant("");
    values[13] = Variant("");
    const TExpenseOptions o = ParseExpenseOptions(values);
    EXPECT_TRUE(o.SignOff.Lines.empty());
    EXPECT_EQ(o.DateStyle, 0);
    EXPECT_EQ(o.PrintDate, "");
    EXPECT_FALSE(o.ForeignCurrency);
    EXPECT_EQ(o.Currency, "");  // a currency without the foreign-currency flag is not used
}

}  // namespace
