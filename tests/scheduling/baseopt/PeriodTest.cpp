// The periodic schedule: input rules, cycle arrays and first runs, the dynamic date fields and
// the periodic job request.
#include "scheduling/SchedulingTestSupport.h"

namespace schedtest {
namespace {

using PeriodTest = SchedulingFixture;

const std::string kSep(1, ListSep);

std::string Join(std::initializer_list<std::string> fields) {
    std::string s;
    for (const std::string& f : fields) s += (s.empty() ? "" : kSep) + f;
    return s;
}

TEST(PeriodInputRules, NormalisationTable) {
    struct TCase {
        std::string (*rule)(const std::string&);
        const char* rule_name;
        const char* in;
        const char* out;
    };
    const TCase cases[] = {
        {NormalizeCountText, "count", "3", "3"},          {NormalizeCountText, "count", "0", "1"},
        {NormalizeCountText, "count", "", "1"},           {NormalizeCountText, "count", "x", "1"},
        {NormalizeMonthDayText, "day", "45", "31"},       {NormalizeMonthDayText, "day", "32", "31"},
        {NormalizeMonthDayText, "day", "31", "31"},       {NormalizeMonthDayText, "day", "0", "1"},
        {NormalizeMonthDayText, "day", "", "1"},          {NormalizeZeroText, "zero", "7", "7"},
        {NormalizeZeroText, "zero", "-3", "-3"},          {NormalizeZeroText, "zero", "", "0"},
        {NormalizeZeroText, "zero", "a", "0"},            {NormalizeHourIntervalText, "hours", "1.5", "1.5"},
        {NormalizeHourIntervalText, "hours", "0.0", "1"}, {NormalizeHourIntervalText, "hours", "", "1"},
        {NormalizeHourIntervalText, "hours", "2.", "2."},
    };
    for (const TCase& c : cases) EXPECT_EQ(c.rule(c.in), c.out) << c.rule_name << " of \"" << c.in << "\"";
}

TEST(PeriodInputRules, HourIntervalTakesDigitsAndOneInnerPoint) {
    EXPECT_TRUE(HourIntervalKeyAllowed("", '1'));
    EXPECT_FALSE(HourIntervalKeyAllowed("", '.'));    // no leading point
    EXPECT_TRUE(HourIntervalKeyAllowed("1", '.'));
    EXPECT_FALSE(HourIntervalKeyAllowed("1.5", '.'));  // no second point
    EXPECT_TRUE(HourIntervalKeyAllowed("1.5", '\b'));
    EXPECT_FALSE(HourIntervalKeyAllowed("1", 'a'));
    EXPECT_FALSE(HourIntervalKeyAllowed("1", '-'));
}

TEST(PeriodInputRules, DescriptorsReadBackAsWritten) {
    TDateDescriptor range;
    range.Range = true;
    range.ControlName = "sp03";
    range.BeginMoves = true;
    range.Begin = {"-1", "1", "2", "0"};
    range.End = {"0", "0", "1", "5"};
    range.Extra = {"1", "1"};
    const std::string text = range.Text();
    EXPECT_EQ(text, Join({"0", "sp03", "Y", "-1", "1", "2", "0", "N", "0", "0", "1", "5", "D", "1", "1"}));
    EXPECT_EQ(TDateDescriptor::Parse(text).Text(), text);
    TDateDescriptor single;
    single.ControlName = "ed04";
    single.DateKind = "M";
    EXPECT_EQ(single.Text(), Join({"1", "ed04", "N", "0", "0", "0", "0", "M"}));
    EXPECT_EQ(TDateDescriptor::Parse(single.Text()).DateKind, "M");
    EXPECT_FALSE(TDateDescriptor::Parse(single.Text()).Range);
}

TEST(PeriodInputRules, RuleExamples) {
    struct TCase {
        const char* base;
        TDateRule rule;
        const char* moved;
    };
    const TCase cases[] = {
        {"20240315", {"-1", "1", "2", "0"}, "20240229"},  // a month back, last day
        {"20240315", {"0", "0", "1", "0"}, "20240310"},   // this week's Sunday
        {"20240315", {"1", "0", "0", "-2"}, "20240320"},  // a week on, two days back
        {"202403", {"-2", "1", "0", "0"}, "202401"},      // a year-month moves by months
        {"20240315", {"0", "0", "0", "0"}, "20240315"},   // an all-zero rule keeps the date
        {"20240315", {"1", "1", "1", "0"}, "20240401"},
    };
    for (const TCase& c : cases) EXPECT_EQ(c.rule.Apply(c.base), c.moved) << c.base;
}

// Sets the cycle controls and answers the first run from the start date.
struct TCycleCase {
    const char* name;
    const char* start;
    void (*set)(TfrmBaseOpt*);
    const char* firstRun;
};

TEST_F(PeriodTest, CyclesAndTheirFirstRuns) {
    const TCycleCase cases[] = {
        {"weekly on Monday", "2024/03/06",
         [](TfrmBaseOpt* f) {
             f->rdoEveryWeek->SetChecked(true);
             f->meWeek->SetText("1");
             f->cboDayofWeek->SetItemIndex(1);
         },
         "20240311"},
        {"weekly on Friday", "2024/03/06",
         [](TfrmBaseOpt* f) {
             f->rdoEveryWeek->SetChecked(true);
             f->meWeek->SetText("1");
             f->cboDayofWeek->SetItemIndex(5);
         },
         "20240308"},
        {"every 2 weeks on Friday", "2024/03/06",
         [](TfrmBaseOpt* f) {
             f->rdoEveryWeek->SetChecked(true);
             f->meWeek->SetText("2");
             f->cboDayofWeek->SetItemIndex(5);
         },
         "20240315"},
        {"monthly on day 31", "2024/01/31",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_1->SetChecked(true);
             f->meMonth_M1->SetText("1");
             f->meMonth_D->SetText("31");
         },
         "20240131"},
        {"monthly on day 30", "2024/01/31",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_1->SetChecked(true);
             f->meMonth_M1->SetText("1");
             f->meMonth_D->SetText("30");
         },
         "20240229"},
        {"first Monday", "2024/03/20",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_2->SetChecked(true);
             f->meMonth_M2->SetText("1");
             f->cbo1Month_M2->SetItemIndex(0);
             f->cbo2Month_M2->SetItemIndex(1);
         },
         "20240401"},
        {"last Friday", "2024/03/20",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_2->SetChecked(true);
             f->meMonth_M2->SetText("1");
             f->cbo1Month_M2->SetItemIndex(4);
             f->cbo2Month_M2->SetItemIndex(5);
         },
         "20240329"},
        {"daily", "2024/03/06", [](TfrmBaseOpt* f) { f->rdoEveryday->SetChecked(true); }, "20240306"},
        {"hourly", "2024/03/06",
         [](TfrmBaseOpt* f) {
             f->rbEveryHour->SetChecked(true);
             f->edEveryHour->SetText("1.5");
         },
         ""},
    };
    auto* f = Open();
    SetPeriodic(f, true);
    ASSERT_TRUE(f->btnPeriod->Down());
    for (const TCycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(f);
        f->meStartDate->SetText(c.start);
        f->BuildCycle();
        EXPECT_EQ(NextRunDate(f->DisplayDateToDate8(f->meStartDate->Text(), false, "-1"), f->Cycle), c.firstRun);
    }
}

}  // namespace
}  // namespace schedtest
