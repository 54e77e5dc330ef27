// The expense budget report's figures on the fixture company (FixtureCompany.h), each expected
// value worked out by hand from the rows listed there.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/xqtr37s/ExpenseData.h"
#include "server/xqtr37s/ExpenseHtml.h"
#include "server/xqtr37s/ExpenseOptions.h"
#include "server/xqtr37s/FixtureCompany.h"
#include "server/xqtr37s/ReportTestSupport.h"

using namespace xqr;
using xqtest::List;
using xqtest::Range;
using xqtest::TOptionValues;

namespace {

// One expected report line: code, budget, actual, and one amount per foreign currency column;
// Foreign stays empty for layouts without such columns.
struct TExpectLine {
    std::string Code;
    double Budget, Actual;
    std::vector<double> Foreign = {};
};

class ExpenseReport : public ::testing::Test {
protected:
    void SetUp() override {
        fInstall = xqtest::TempInstallation("data");
        fFile = xqtest::WriteFixtureCompany(fInstall);
    }
    void TearDown() override { std::filesystem::remove_all(fInstall); }
    // Every report reads the fixture file as company C01 in database FX1, with a fixed day that
    // stands in for an empty print date.
    TExpenseReport Build(const TOptionValues& v) {
        return BuildExpenseReport(fFile, "C01", "FX1", ParseExpenseOptions(v.Build()), "20261231");
    }
    // Lines are compared in order and by count, amounts within 0.001; the total's Code is never
    // compared, so expectations pass "" for it.
    static void ExpectSection(const TReportSection& s, const std::vector<TExpectLine>& lines, const TExpectLine& total) {
        ASSERT_EQ(s.Lines.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("line " + lines[i].Code);
            EXPECT_EQ(s.Lines[i].Code, lines[i].Code);
            EXPECT_NEAR(s.Lines[i].Budget, lines[i].Budget, 0.001);
            EXPECT_NEAR(s.Lines[i].Actual, lines[i].Actual, 0.001);
            ASSERT_EQ(s.Lines[i].Foreign.size(), lines[i].Foreign.size());
            for (size_t c = 0; c < lines[i].Foreign.size(); ++c) EXPECT_NEAR(s.Lines[i].Foreign[c], lines[i].Foreign[c], 0.001);
        }
        EXPECT_NEAR(s.Total.Budget, total.Budget, 0.001);
        EXPECT_NEAR(s.Total.Actual, total.Actual, 0.001);
        ASSERT_EQ(s.Total.Foreign.size(), total.Foreign.size());
        for (size_t c = 0; c < total.Foreign.size(); ++c) EXPECT_NEAR(s.Total.Foreign[c], total.Foreign[c], 0.001);
    }
    std::string fInstall, fFile;
};

// Kind and Dimension choose bearer and budget items, Foreign and Currency the foreign columns;
// Layout is the letter the parsed options must resolve to, and Currencies the columns the report
// must carry.
struct TLayoutCase {
    const char* Name;
    int Kind, Dimension;
    bool Foreign;
    const char* Currency;
    const char* Layout;
    std::vector<std::string> Currencies;
    std::vector<TExpectLine> Lines;
    TExpectLine Total;
};

TEST_F(ExpenseReport, LayoutsAToDGiveTheTotalsWorkedOutByHand) {
    // The letter follows Dimension and Foreign: A and B by bearer, C and D by budget item, B and D
    // with foreign columns. Actuals total 1360 whatever the bearer, while budgets differ by kind
    // (2000, 200, 1200); by budget item kind 4 takes the department budgets and kind 2 only the
    // employee budget on 02. Upper items sum their children: 01 = 800 + 350 = 1150 actual. EUR has
    // no expenses, yet its column stays, filled with 0.
    const std::vector<TLayoutCase> cases = {
        {"A by department", 1, 1, false, "", "A", {}, {{"D1", 1500, 950}, {"D2", 500, 410}}, {"", 2000, 1360}},
        {"A by employee", 2, 1, false, "", "A", {}, {{"E1", 100, 950}, {"E2", 100, 410}}, {"", 200, 1360}},
        {"A by accounting item", 3, 1, false, "", "A", {}, {{"A1", 800, 800}, {"A2", 400, 560}}, {"", 1200, 1360}},
        {"B every foreign currency", 1, 1, true, "", "B", {"USD"},
         {{"D1", 1500, 950, {50}}, {"D2", 500, 410, {30}}}, {"", 2000, 1360, {80}}},
        {"B one currency without expenses", 3, 1, true, "EUR", "B", {"EUR"},
         {{"A1", 800, 800, {0}}, {"A2", 400, 560, {0}}}, {"", 1200, 1360, {0}}},
        {"C budget items, plan by department", 4, 2, false, "", "C", {},
         {{"01", 1800, 1150}, {"0101", 1300, 800}, {"0102", 500, 350}, {"02", 200, 210}, {"0201", 200, 210}},
         {"", 2000, 1360}},
        {"C budget items, plan by employee", 2, 2, false, "", "C", {},
         {{"01", 0, 1150}, {"0101", 0, 800}, {"0102", 0, 350}, {"02", 200, 210}, {"0201", 200, 210}},
         {"", 200, 1360}},
        {"D budget items in USD", 1, 2, true, "USD", "D", {"USD"},
         {{"01", 1800, 1150, {50}}, {"0101", 1300, 800, {0}}, {"0102", 500, 350, {50}}, {"02", 200, 210, {30}},
          {"0201", 200, 210, {30}}},
         {"", 2000, 1360, {80}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOptionValues v;
        v.Kind = c.Kind;
        v.Dimension = c.Dimension;
        v.Foreign = c.Foreign;
        v.Currency = c.Currency;
        TExpenseReport r = Build(v);
        EXPECT_EQ(r.Options.Layout(), c.Layout);
        EXPECT_EQ(r.Currencies, c.Currencies);
        ASSERT_EQ(r.Sections.size(), 1u);
        ExpectSection(r.Sections[0], c.Lines, c.Total);
    }
}

// Budget items come in code order: an upper item is a subtotal at level 0, its children sit at
// level 1.
TEST_F(ExpenseReport, BudgetItemSubtotalsAreMarkedAndIndented) {
    TOptionValues v;
    v.Dimension = 2;
    TExpenseReport r = Build(v);
    const auto& lines = r.Sections.at(0).Lines;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].Subtotal);
    EXPECT_EQ(lines[0].Level, 0);
    EXPECT_FALSE(lines[1].Subtotal);
    EXPECT_EQ(lines[1].Level, 1);
    EXPECT_EQ(lines[1].Name, "国内差旅");
    // Variance is budget minus actual: 200 - 210 = -10.
    EXPECT_NEAR(lines[3].Variance(), -10, 0.001);  // 02: over budget
}

// The three sections repeat the same 1360 actual, each against its own kind's budget.
TEST_F(ExpenseReport, AllBearerKindsGiveOneSectionEach) {
    TOptionValues v;  // kind 4, by cost bearer
    TExpenseReport r = Build(v);
    ASSERT_EQ(r.Sections.size(), 3u);
    EXPECT_EQ(r.Sections[0].Kind, TSectionKind::Department);
    EXPECT_EQ(r.Sections[1].Kind, TSectionKind::Employee);
    EXPECT_EQ(r.Sections[2].Kind, TSectionKind::AccountingItem);
    ExpectSection(r.Sections[0], {{"D1", 1500, 950}, {"D2", 500, 410}}, {"", 2000, 1360});
    ExpectSection(r.Sections[1], {{"E1", 100, 950}, {"E2", 100, 410}}, {"", 200, 1360});
    ExpectSection(r.Sections[2], {{"A1", 800, 800}, {"A2", 400, 560}}, {"", 1200, 1360});
    EXPECT_EQ(r.Sections[1].Lines[0].Name, "张三");
}

struct TFilterCase {
    const char* Name;
    TOptionValues Values;
    std::vector<TExpectLine> Lines;
    TExpectLine Total;
    std::vector<TReportNote> Notes;
};

TEST_F(ExpenseReport, ChosenCodesLimitExpensesAndBudget) {
    auto with = [](auto change) {
        TOptionValues v;
        change(v);
        return v;
    };
    // An empty range end leaves the range open. Choosing upper item 01 keeps its children 0101 and
    // 0102: D2 falls from 500/410 to 300/200 because item 02's 200/210 belong to D2. Filtering
    // accounting items by budget item empties their budget and adds a note. Employees in
    // budget-item mode limit only the actuals: E2's 410 is 200 on 0101 plus 210 on 0201, while
    // budgets stay those of the departments.
    const std::vector<TFilterCase> cases = {
        {"department list", with([](TOptionValues& v) { v.Kind = 1; v.Departments = List({"D1"}); }),
         {{"D1", 1500, 950}}, {"", 1500, 950}, {}},
        {"department range open at the end", with([](TOptionValues& v) { v.Kind = 1; v.Departments = Range("D2", ""); }),
         {{"D2", 500, 410}}, {"", 500, 410}, {}},
        {"employee range", with([](TOptionValues& v) { v.Kind = 2; v.Employees = Range("E1", "E1"); }),
         {{"E1", 100, 950}}, {"", 100, 950}, {}},
        {"upper budget item chooses its children",
         with([](TOptionValues& v) { v.Kind = 1; v.Items = List({"01"}); }),
         {{"D1", 1500, 950}, {"D2", 300, 200}}, {"", 1800, 1150}, {}},
        {"budget item leaf by item", with([](TOptionValues& v) { v.Dimension = 2; v.Items = List({"0102"}); }),
         {{"01", 500, 350}, {"0102", 500, 350}}, {"", 500, 350}, {}},
        {"accounting item budgets have no budget item",
         with([](TOptionValues& v) { v.Kind = 3; v.Items = Range("02", "02ZZ"); }),
         {{"A2", 0, 210}}, {"", 0, 210}, {TReportNote::AccountBudgetWithoutItems}},
        {"employees limit only the expenses by budget item",
         with([](TOptionValues& v) { v.Dimension = 2; v.Employees = List({"E2"}); }),
         {{"01", 1800, 200}, {"0101", 1300, 200}, {"0102", 500, 0}, {"02", 200, 210}, {"0201", 200, 210}},
         {"", 2000, 410}, {TReportNote::BudgetByDepartmentOnly}},
    };
    {  // all bearer kinds with codes of two kinds: each budget by its own codes, the expenses by both
        // D1's 950 of expenses all belong to E1, so requiring both D1 and E2 leaves no expense,
        // and every actual is 0.
        TOptionValues v;
        v.Departments = List({"D1"});
        v.Employees = List({"E2"});
        TExpenseReport r = Build(v);
        ASSERT_EQ(r.Sections.size(), 3u);
        ExpectSection(r.Sections[0], {{"D1", 1500, 0}}, {"", 1500, 0});
        ExpectSection(r.Sections[1], {{"E2", 100, 0}}, {"", 100, 0});
        ExpectSection(r.Sections[2], {{"A1", 800, 0}, {"A2", 400, 0}}, {"", 1200, 0});
        EXPECT_EQ(r.Notes, std::vector<TReportNote>{TReportNote::BudgetByOwnKindOnly});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TExpenseReport r = Build(c.Values);
        ASSERT_EQ(r.Sections.size(), 1u);
        ExpectSection(r.Sections[0], c.Lines, c.Total);
        EXPECT_EQ(r.Notes, c.Notes);
    }
}

// Plan P0 has no budget lines: actuals remain, budgets are 0, and with a zero budget the total has
// no rate.
TEST_F(ExpenseReport, APlanWithoutLinesHasNoRate) {
    TOptionValues v;
    v.Kind = 1;
    v.Plan = "P0";
    TExpenseReport r = Build(v);
    ExpectSection(r.Sections.at(0), {{"D1", 0, 950}, {"D2", 0, 410}}, {"", 0, 1360});
    EXPECT_FALSE(r.Sections[0].Total.HasRate());
}

// An empty PrintDate takes the day passed to Build; DateStyle comes back as DateType.
TEST_F(ExpenseReport, ReadsDatesAndCompanyFromTheDatabase) {
    TOptionValues v;
    v.PrintDate = "";
    v.DateStyle = 4;
    TExpenseReport r = Build(v);
    EXPECT_EQ(r.CompanyName, "测试公司");
    EXPECT_EQ(r.PlanName, "2026年预算");
    EXPECT_EQ(r.PlanFirstDay, "20260101");
    EXPECT_EQ(r.PrintDate, "20261231");  // the day given for an empty print date
    EXPECT_EQ(r.DateType, 4);
    EXPECT_EQ(r.LocalCurrency, "RMB");
}

// An unknown plan throws naming the plan, and a missing database file throws as well.
TEST_F(ExpenseReport, RefusesWhatItCannotReport) {
    TOptionValues unknown;
    unknown.Plan = "NOPE";
    try {
        Build(unknown);
        FAIL() << "an unknown plan was reported";
    } catch (const plat::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("\"NOPE\" does not exist"), std::string::npos) << e.what();
    }
    const auto options = ParseExpenseOptions(TOptionValues().Build());
    EXPECT_THROW(BuildExpenseReport(fInstall + "/Data/none.sqlite", "C01", "none", options, "20261231"),
                 plat::Exception);
    // CompanyDatabaseFile refuses a name with a path part or an empty name and maps FX1 to
    // Data/FX1.sqlite, without doubling a trailing slash on the installation.
    EXPECT_THROW(CompanyDatabaseFile(fInstall, "../FX1"), plat::Exception);
    EXPECT_THROW(CompanyDatabaseFile(fInstall, ""), plat::Exception);
    EXPECT_EQ(CompanyDatabaseFile(fInstall + "/", "FX1"), fInstall + "/Data/FX1.sqlite");

    {  // a database of another layout version
        // The block ends the fixture writer before the report reads the file; a SCHEMAINFO version
        // of 2 must be refused with a message naming that version.
        xqtest::TFixtureDb other(fInstall + "/Data/V2.sqlite");
        other.Exec(xqtest::FixtureSchema());
        other.Row("SCHEMAINFO", "'version','2'");
    }
    try {
        BuildExpenseReport(fInstall + "/Data/V2.sqlite", "C01", "V2", options, "20261231");
        FAIL() << "a database of version 2 was read";
    } catch (const plat::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("version 2"), std::string::npos) << e.what();
    }
}

// ---- The pages ----

std::string Count(const std::string& text, const std::string& what) {
    // The search resumes one character past each hit, so overlapping hits count too; the count
    // comes back as text.
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return std::to_string(n);
}

TEST_F(ExpenseReport, PageShowsFactsFiguresFooterAndSignOff) {
    TOptionValues v;
    v.Kind = 1;
    v.DateStyle = 3;  // DDMMYYYY
    TExpenseReport r = Build(v);
    // The third argument holds the report number and a code page, here 936.
    const std::string page = RenderExpenseReport(r, TPageKind::ReportFile, {"000000420001", "936"});
    // D1's figures: 1500 budget - 950 actual = 550 left, 950 / 1500 = 63.3%; total 1360 / 2000 =
    // 68.0%. Date style 3 prints the day before the month.
    for (const char* expected : {"<meta charset=\"utf-8\">", "测试公司", "费用预算执行表", "P1  2026年预算",
                                 "01/01/2026 - 31/12/2026", "12/12/2026", "000000420001", "<td>D1</td><td>销售部</td>",
                                 "1,500.00", "950.00", "550.00", "63.3%", "2,000.00", "1,360.00", "68.0%",
                                 "<span>制表：</span><span>审核：</span><span>核准：</span>", "测试公司 财务部"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected;
    // Without a footer block the file has no <tfoot>, and no page carries a script.
    EXPECT_EQ(page.find("<tfoot>"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);

    struct TLanguage {
        const char* CodePage;
        const char* Lang;
        const char* Title;
        const char* Budget;
    };
    // The code page chooses the language of fixed texts: 437 English, 950 traditional and 936
    // simplified Chinese; names stored in the database are shown as stored.
    for (const TLanguage& l : {TLanguage{"437", "en", "Expense Budget Report", "Budget"},
                               TLanguage{"950", "zh-TW", "費用預算執行表", "預算金額"},
                               TLanguage{"936", "zh-CN", "费用预算执行表", "预算金额"}}) {
        const std::string shown = RenderExpenseReport(r, TPageKind::WebPage, {"000000420001", l.CodePage});
        EXPECT_NE(shown.find(std::string("<html lang=\"") + l.Lang + "\">"), std::string::npos) << l.CodePage;
        EXPECT_NE(shown.find(std::string("<h2>") + l.Title + "</h2>"), std::string::npos) << l.CodePage;
        EXPECT_NE(shown.find(std::string("<th>") + l.Budget + "</th>"), std::string::npos) << l.CodePage;
        EXPECT_NE(shown.find("测试公司"), std::string::npos) << l.CodePage;  // stored texts as stored
    }
}

TEST_F(ExpenseReport, EveryPageBlocksRepeatOnlyInTheReportFile) {
    TOptionValues v;
    v.Footer = plat::VarArrayOf({plat::Variant("页脚"), plat::Variant(true), plat::Variant("F01"),
                                 plat::Variant("每页页脚"), plat::Variant(""), plat::Variant("")});
    // With this footer the report file repeats it in a <tfoot> of each of the three sections,
    // while the web page shows it once, next to a single sign-off.
    TExpenseReport r = Build(v);  // three sections
    const std::string file = RenderExpenseReport(r, TPageKind::ReportFile, {"1", "936"});
    const std::string web = RenderExpenseReport(r, TPageKind::WebPage, {"1", "936"});
    EXPECT_EQ(Count(file, "<tfoot>"), "3");
    EXPECT_EQ(Count(file, "每页页脚"), "3");
    EXPECT_EQ(Count(web, "<tfoot>"), "0");
    EXPECT_EQ(Count(web, "每页页脚"), "1");
    EXPECT_EQ(Count(web, "制表："), "1");
}

TEST_F(ExpenseReport, TextsFromTheDatabaseAreEscaped) {
    TOptionValues v;
    // The footer text holds markup, an ampersand and quotes, which must reach the page as
    // entities.
    v.Footer = plat::VarArrayOf({plat::Variant("页脚"), plat::Variant(false), plat::Variant("F09"),
                                 plat::Variant("<script>alert(1)</script> & \"x\""), plat::Variant(""), plat::Variant("")});
    TExpenseReport r = Build(v);
    const std::string page = RenderExpenseReport(r, TPageKind::WebPage, {"1", "936"});
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"), std::string::npos);
}

TEST(FormatAmount, GroupsRoundsAndSigns) {
    // Amounts round half away from zero (12.5 to 13, 999.996 to 1,000.00), get comma groups of
    // three, and lose the sign when they round to zero (-0.001 to 0.00).
    const std::vector<std::tuple<double, int, std::string>> cases = {
        {0, 2, "0.00"},          {1234567.891, 2, "1,234,567.89"}, {-1234.5, 2, "-1,234.50"},
        {-0.001, 2, "0.00"},     {999.996, 2, "1,000.00"},         {12.5, 0, "13"},
        {100, 1, "100.0"},       {0.05, 2, "0.05"},
    };
    for (const auto& [value, decimals, text] : cases) EXPECT_EQ(FormatAmount(value, decimals), text) << value;
}

}  // namespace

// The sample company of the staged installation (written by company-seed at every build): the
// report's totals equal the sums of its rows counted directly.
TEST(SampleCompany, TotalsEqualTheDatabaseSums) {
    const std::string file = std::string(XQ_STAGE_DIR) + "/Data/DB1.sqlite";
    // The test is skipped, not failed, when the staged sample database is absent.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "the sample company is not staged (company-seed not built)";
    // Each query opens its own read-only connection and closes it; -1 stands for a query that
    // returned no row.
    auto sum = [&](const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        double v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return v;
    };
    const double expenses = sum("SELECT SUM(TA011) FROM OMSTA WHERE TA003 BETWEEN '20260101' AND '20261231'");
    // A positive sum guards against an empty sample, which would make every comparison below
    // trivial.
    ASSERT_GT(expenses, 0);
    struct TCase {
        int Kind, Dimension;
        const char* Budget;
    };
    // Kinds 1 to 3 compare against budgets of type "1", "2" and "3" in MH003; kind 4 by budget
    // item takes the department budgets, type "1". The actual total must equal the sum of TA011
    // over the year for every case.
    for (const TCase& c : {TCase{1, 1, "1"}, TCase{2, 1, "2"}, TCase{3, 1, "3"}, TCase{4, 2, "1"}}) {
        SCOPED_TRACE(std::to_string(c.Kind) + "/" + std::to_string(c.Dimension));
        TOptionValues v;
        v.Kind = c.Kind;
        v.Dimension = c.Dimension;
        v.Plan = "B2026A";
        TExpenseReport r = BuildExpenseReport(file, "C01", "DB1", ParseExpenseOptions(v.Build()), "20261231");
        ASSERT_EQ(r.Sections.size(), 1u);
        EXPECT_NEAR(r.Sections[0].Total.Actual, expenses, 0.01);
        EXPECT_NEAR(r.Sections[0].Total.Budget,
                    sum(std::string("SELECT SUM(MH006) FROM OMSMH WHERE MH001 = 'B2026A' AND MH003 = '") + c.Budget + "'"),
                    0.01);
        EXPECT_EQ(r.CompanyName, "华源商贸有限公司");
    }
}
