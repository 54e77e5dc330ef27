// The periodic schedule: input rules, cycle arrays and first runs, the dynamic date fields and
// the periodic job request.
#include "scheduling/SchedulingTestSupport.h"

namespace schedtest {
namespace {

using PeriodTest = SchedulingFixture;

// Holds the one-character list separator that the descriptor and rule texts put between their
// fields.
const std::string kSep(1, ListSep);

// Puts kSep between fields but not before the first. An empty leading field makes the next one
// join with no separator. Every call here passes only non-empty fields.
std::string Join(std::initializer_list<std::string> fields) {
    std::string s;
    for (const std::string& f : fields) s += (s.empty() ? "" : kSep) + f;
    return s;
}

// Each row pairs a normaliser with an input and the text it must give back. Counts below 1, blank
// or letters become "1". Month days are clamped into 1..31. The zero rule keeps signed whole
// numbers but turns blanks and letters into "0". Hour intervals of zero or blank become "1", while
// "2." keeps its trailing point.
TEST(PeriodInputRules, NormalisationTable) {
    // The rule is a plain function pointer, so all four normalisers share one table; rule_name
    // only labels a failing row.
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
    // The streamed rule name and input identify the failing row, since EXPECT lets the loop run on
    // through the remaining cases.
    for (const TCase& c : cases) EXPECT_EQ(c.rule(c.in), c.out) << c.rule_name << " of \"" << c.in << "\"";
}

// The key filter accepts digits and backspace. It accepts a point only after at least one digit
// and only while the text has no point yet. Signs and letters are refused.
TEST(PeriodInputRules, HourIntervalTakesDigitsAndOneInnerPoint) {
    EXPECT_TRUE(HourIntervalKeyAllowed("", '1'));
    EXPECT_FALSE(HourIntervalKeyAllowed("", '.'));    // no leading point
    EXPECT_TRUE(HourIntervalKeyAllowed("1", '.'));
    EXPECT_FALSE(HourIntervalKeyAllowed("1.5", '.'));  // no second point
    EXPECT_TRUE(HourIntervalKeyAllowed("1.5", '\b'));
    EXPECT_FALSE(HourIntervalKeyAllowed("1", 'a'));
    EXPECT_FALSE(HourIntervalKeyAllowed("1", '-'));
}

// The layout the expected texts pin down is as follows. First comes "0" for a range or "1" for a
// single date, then the control name. Each rule row follows as a Y/N switch and four rule numbers,
// then the date kind (by default "D"), then the Extra fields.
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
    // Text of Parse of a text must equal that text, so Parse reads back every field that Text
    // writes.
    EXPECT_EQ(TDateDescriptor::Parse(text).Text(), text);
    TDateDescriptor single;
    single.ControlName = "ed04";
    single.DateKind = "M";
    // With Range left false the text starts with "1" and carries one rule row. BeginMoves left
    // false writes "N". No Extra is set, so the text ends at the kind.
    EXPECT_EQ(single.Text(), Join({"1", "ed04", "N", "0", "0", "0", "0", "M"}));
    EXPECT_EQ(TDateDescriptor::Parse(single.Text()).DateKind, "M");
    EXPECT_FALSE(TDateDescriptor::Parse(single.Text()).Range);
}

// The fields are amount, unit, mode and days. As these cases show, unit 0 moves by weeks and 1 by
// months, while mode 1 takes the first day and mode 2 the last. For example, a week on from
// 20240315 is 20240322, and two days back gives 20240320.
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
    // The base date is streamed into the message so a failing case can be told apart from the
    // others.
    for (const TCase& c : cases) EXPECT_EQ(c.rule.Apply(c.base), c.moved) << c.base;
}

// Sets the cycle controls and answers the first run from the start date.
struct TCycleCase {
    const char* name;
    const char* start;
    // Each case's set is a lambda without captures, so it converts to this plain function pointer.
    void (*set)(TfrmBaseOpt*);
    // This is the expected first run as yyyymmdd text, or empty where the cycle has no first day.
    const char* firstRun;
};

// One form serves every case. Each case sets its own controls and the start date, rebuilds the
// cycle, then asks NextRunDate. The start date 2024/03/06 is a Wednesday.
TEST_F(PeriodTest, CyclesAndTheirFirstRuns) {
    const TCycleCase cases[] = {
        {"weekly on Monday", "2024/03/06",
         [](TfrmBaseOpt* f) {
             f->rdoEveryWeek->SetChecked(true);
             f->meWeek->SetText("1");
             // Item 1 of the weekday list is Monday, so the first run is the next Monday,
             // 20240311.
             f->cboDayofWeek->SetItemIndex(1);
         },
         "20240311"},
        {"weekly on Friday", "2024/03/06",
         [](TfrmBaseOpt* f) {
             f->rdoEveryWeek->SetChecked(true);
             f->meWeek->SetText("1");
             // Item 5 is Friday, so the run falls on the same week's Friday, 20240308.
             f->cboDayofWeek->SetItemIndex(5);
         },
         "20240308"},
        {"every 2 weeks on Friday", "2024/03/06",
         [](TfrmBaseOpt* f) {
             f->rdoEveryWeek->SetChecked(true);
             // With an interval of 2 the first Friday (0308) is skipped and the run is 20240315.
             f->meWeek->SetText("2");
             f->cboDayofWeek->SetItemIndex(5);
         },
         "20240315"},
        {"monthly on day 31", "2024/01/31",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_1->SetChecked(true);
             f->meMonth_M1->SetText("1");
             // Day 31 is the start date itself, so the start day counts as a possible run.
             f->meMonth_D->SetText("31");
         },
         "20240131"},
        {"monthly on day 30", "2024/01/31",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_1->SetChecked(true);
             f->meMonth_M1->SetText("1");
             // January 30 has already passed, so the run moves to February. February 2024 has only
             // 29 days, so day 30 clamps to 20240229.
             f->meMonth_D->SetText("30");
         },
         "20240229"},
        {"first Monday", "2024/03/20",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_2->SetChecked(true);
             f->meMonth_M2->SetText("1");
             f->cbo1Month_M2->SetItemIndex(0);
             // Index 0 of the first list means the first occurrence and item 1 is Monday. March's
             // first Monday (0304) lies before 0320, so the run is April's first Monday, 20240401.
             f->cbo2Month_M2->SetItemIndex(1);
         },
         "20240401"},
        {"last Friday", "2024/03/20",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_2->SetChecked(true);
             f->meMonth_M2->SetText("1");
             f->cbo1Month_M2->SetItemIndex(4);
             // Index 4 means the last occurrence and 5 is Friday, giving 20240329, the last Friday
             // of March 2024.
             f->cbo2Month_M2->SetItemIndex(5);
         },
         "20240329"},
        {"daily", "2024/03/06", [](TfrmBaseOpt* f) { f->rdoEveryday->SetChecked(true); }, "20240306"},
        {"hourly", "2024/03/06",
         [](TfrmBaseOpt* f) {
             f->rbEveryHour->SetChecked(true);
             // An hourly cycle has no first day, so NextRunDate is expected to answer "".
             f->edEveryHour->SetText("1.5");
         },
         ""},
    };
    auto* f = Open();
    SetPeriodic(f, true);
    // The cases only make sense in periodic mode, so the test stops here if the toggle did not
    // take.
    ASSERT_TRUE(f->btnPeriod->Down());
    for (const TCycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(f);
        f->meStartDate->SetText(c.start);
        // f->Cycle is read only after BuildCycle has rebuilt it from the controls just set.
        f->BuildCycle();
        // The host's Sys001 is "1", so the year-first display date "2024/03/06" becomes
        // "20240306".
        EXPECT_EQ(NextRunDate(f->DisplayDateToDate8(f->meStartDate->Text(), false, "-1"), f->Cycle), c.firstRun);
    }
}

}  // namespace
}  // namespace schedtest

namespace schedtest {
namespace {

// Focuses a control as the user does (so its enter handlers run).
void Enter(TWinControl* c) { c->SetFocus(); }

// Sets a dynamic-field row as the user does: the switch by a click, the editors by entering them.
void SetRule(TfrmBaseOpt* f, const TRuleRow& row, const char* amount, int unit, int mode, const char* days) {
    // A click toggles the switch, so this expects the row's switch to be off, as it is on a
    // freshly opened form.
    ClickAt(row.Switch);
    // Each editor is focused before it is set, so its enter handling runs just as it would for a
    // user.
    Enter(row.Amount);
    row.Amount->SetText(amount);
    Enter(row.Unit);
    row.Unit->SelectFromList(unit);
    Enter(row.Mode);
    row.Mode->SelectFromList(mode);
    // Days is disabled while the mode is 2, as RuleEditorsFollowTheirSwitchAndOperation shows, so
    // it is only set when enabled.
    if (row.Days->Enabled()) {  // only while the operation is plus/minus
        Enter(row.Days);
        row.Days->SetText(days);
    }
    // Focusing the condition list takes focus from the last editor, so its leave handling runs
    // before the caller reads the form.
    Enter(f->cbocondition);
}

TEST_F(PeriodTest, APeriodicJobCarriesItsScheduleAndTheDatesOfItsFirstRun) {
    auto* f = Open();
    TComponentWatch watch(f);
    SetPeriodic(f, true);
    ASSERT_TRUE(f->btnPeriod->Down());
    // Turning periodic mode on shows the period page and makes it active. It also picks the timed
    // run and disables the generation-time group.
    EXPECT_TRUE(f->tsPeriodOption->TabVisible());
    EXPECT_EQ(f->pgOption->ActivePage(), f->tsPeriodOption);
    EXPECT_TRUE(f->rdoExceptTime->Checked());
    EXPECT_FALSE(f->grpGenTime->Enabled());
    // The list offers only the date controls named in SetDateFields, with the captions FillOptions
    // gives them. The code edit ed05 is not offered.
    ASSERT_EQ(f->cbocondition->Items()->Count(), 2);
    EXPECT_EQ(f->cbocondition->Items()->Strings(0), "预算日期");
    EXPECT_EQ(f->cbocondition->Items()->Strings(1), "截止日");

    f->sePeriodHour->SetText("8");
    f->sePeriodMin->SetText("30");
    f->meStartDate->SetText("2024/03/06");
    f->sp03->edBegin->SetText("2024/01/01");
    f->sp03->edFinal->SetText("2024/01/31");
    f->ed04->SetText("2024/01/15");
    // The range: from the first to the last day of the month before the run.
    f->cbocondition->SelectFromList(0);
    EXPECT_TRUE(f->pnSp->Visible());
    EXPECT_FALSE(f->pnEdit->Visible());
    SetRule(f, f->BeginRow(), "-1", 1, 1, "0");
    SetRule(f, f->EndRow(), "-1", 1, 2, "0");
    // The single date: the day before the run.
    f->cbocondition->SelectFromList(1);
    EXPECT_TRUE(f->pnEdit->Visible());
    EXPECT_FALSE(f->pnSp->Visible());
    // Amount 0 and mode 0 with days -1 give the day before the run: 20240305.
    SetRule(f, f->SingleRow(), "0", 0, 0, "-1");

    // The form is kept open after a successful submit so that ResultCode and the request can still
    // be read.
    f->CloseAfterSubmit = false;
    Submit(f);
    // On failure the message shows the last dialog text, which usually explains why the submit was
    // refused.
    ASSERT_EQ(Server->Requests().size(), 1u) << (DialogTexts().empty() ? "" : DialogTexts().back());
    EXPECT_EQ(f->ResultCode, 1);  // the server took it
    const Variant r = Server->Requests()[0];
    // The request has five parts, indexed 0 to 4.
    EXPECT_EQ(r.HighBound(1), 4);
    EXPECT_EQ(r[0][9].AsString(), "r");
    EXPECT_EQ(r[0][10].AsInteger(), 2);
    // The first-run moment joins the start date with the hour and minute typed on the period page.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", r[0][11].AsDate()), "2024-03-06 08:30:00");
    // The comparison goes through JSON so that value types count: the cycle code 0 and the range
    // kind 0 must be integers, while the count "1" stays text. No cycle control was set, so the
    // default cycle is sent.
    EXPECT_EQ(VariantToJson(r[3]), VariantToJson(VarArrayOf({Variant("Y"), Variant("08:30"),
                                                             VarArrayOf({Variant(0), Variant("1")}),
                                                             VarArrayOf({Variant("20240306"), Variant(0)})})));
    ASSERT_EQ(r[4].HighBound(1), 2);
    EXPECT_EQ(r[4][0].VarType(), varInteger);
    // The dynamic-field part starts with the descriptor count as an integer, followed by one text
    // per date control.
    EXPECT_EQ(r[4][0].AsInteger(), 2);
    // Both range rows are now switched on. The trailing 1 here and 2 in the single descriptor
    // match the option numbers sp03 and ed04 have in FillOptions.
    EXPECT_EQ(r[4][1].AsString(), Join({"0", "sp03", "Y", "-1", "1", "1", "0", "Y", "-1", "1", "2", "0", "D", "1"}));
    EXPECT_EQ(r[4][2].AsString(), Join({"1", "ed04", "Y", "0", "0", "0", "-1", "D", "2"}));
    // The option values carry dates moved by the rules from the first-run date, not the January
    // dates typed into the controls.
    EXPECT_EQ(r[2][1][1].AsString(), "20240201");
    EXPECT_EQ(r[2][1][2].AsString(), "20240229");
    EXPECT_EQ(r[2][2].AsString(), "20240305");
}

// Cycle codes and list indexes travel as integers, while counts and days stay text exactly as
// typed. The one exception is the hourly interval, which travels as the number 1.5.
TEST_F(PeriodTest, CodesTravelAsIntegersAndCountsAsTyped) {
    struct TCase {
        const char* name;
        void (*set)(TfrmBaseOpt*);
        const char* json;
    };
    const TCase cases[] = {
        {"weekly",
         [](TfrmBaseOpt* f) {
             f->rdoEveryWeek->SetChecked(true);
             f->meWeek->SetText("2");
             f->cboDayofWeek->SetItemIndex(5);
         },
         R"([1, ["2", 5]])"},
        {"monthly by day",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_1->SetChecked(true);
             f->meMonth_M1->SetText("1");
             f->meMonth_D->SetText("31");
         },
         R"([2, [0, "1", "31"]])"},
        {"monthly by weekday",
         [](TfrmBaseOpt* f) {
             f->rdoEveryMonth->SetChecked(true);
             f->rdomonth_2->SetChecked(true);
             f->meMonth_M2->SetText("3");
             f->cbo1Month_M2->SetItemIndex(4);
             f->cbo2Month_M2->SetItemIndex(5);
         },
         R"([2, [1, "3", 4, 5]])"},
        {"hourly",
         [](TfrmBaseOpt* f) {
             f->rbEveryHour->SetChecked(true);
             f->edEveryHour->SetText("1.5");
         },
         R"([3, 1.5])"},
    };
    auto* f = Open();
    SetPeriodic(f, true);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(f);
        f->BuildCycle();
        EXPECT_EQ(VariantToJson(f->Cycle), c.json);
    }
    // The run range is the fourth part of the period array: the start date, the kind (1 for a
    // number of runs), then the count as text.
    f->rbCycleRang_2->SetChecked(true);
    f->meCycleRang_2->SetText("5");
    f->meStartDate->SetText("2024/03/06");
    EXPECT_EQ(VariantToJson(f->BuildPeriodArray()[3]), R"(["20240306", 1, "5"])");
    // Kind 2 ends the range on a date, and that date is sent as yyyymmdd text.
    f->rbCycleRang_3->SetChecked(true);
    f->meEndDate->SetText("2024/12/31");
    EXPECT_EQ(VariantToJson(f->BuildPeriodArray()[3]), R"(["20240306", 2, "20241231"])");
}

// The plain base form declares no date controls. Its request still goes out, but the dynamic part
// holds only the count 0.
TEST_F(PeriodTest, AReportWithoutOwnDateControlsSendsNoDynamicField) {
    auto* f = Open<TfrmBaseOpt>("frmXQTBare");
    SetPeriodic(f, true);
    EXPECT_FALSE(f->gbDynamicFields->Enabled());
    EXPECT_EQ(f->cbocondition->Items()->Count(), 0);
    f->CloseAfterSubmit = false;
    Submit(f);
    ASSERT_EQ(Server->Requests().size(), 1u);
    EXPECT_EQ(f->ResultCode, 1);
    const Variant dynamic = Server->Requests()[0][4];
    EXPECT_EQ(dynamic.HighBound(1), 0);
    EXPECT_EQ(dynamic[0].AsInteger(), 0);
}

TEST_F(PeriodTest, DatesThatCannotBeMovedStopTheJob) {
    auto* f = Open();
    SetPeriodic(f, true);
    // Entry 1 is ed04's descriptor (entry 0 is sp03's). Its amount "x" cannot move a date, so the
    // job is refused before any request is sent.
    f->DynamicFields->SetStrings(1, Join({"1", "ed04", "Y", "x", "0", "0", "0", "D"}));
    f->ed04->SetText("2024/01/15");
    Submit(f);
    EXPECT_TRUE(Server->Requests().empty());
    EXPECT_EQ(f->ResultCode, 0);
    ASSERT_FALSE(DialogTranscript().empty());
    EXPECT_EQ(DialogTranscript().back().Kind, "error");
    EXPECT_NE(DialogTranscript().back().Text.find("作业未提交"), std::string::npos);
}

TEST_F(PeriodTest, SwitchingPeriodicModeOffReturnsToTheQueue) {
    auto* f = Open();
    SetPeriodic(f, true);
    ASSERT_TRUE(f->btnPeriod->Down());
    // Turning the mode off hides the period page and returns to the first page. It also re-enables
    // the time group, selects the queue and clears the timing required fields.
    SetPeriodic(f, false);
    EXPECT_FALSE(f->tsPeriodOption->TabVisible());
    EXPECT_EQ(f->pgOption->ActivePage(), f->pgOption->Pages(0));
    EXPECT_TRUE(f->grpGenTime->Enabled());
    EXPECT_TRUE(f->rdoQueue->Checked());
    EXPECT_FALSE(f->pnlTime->Enabled());
    EXPECT_EQ(f->RequiredFields, "");
    // The descriptors keep their edits; the start date is today again next time.
    f->DynamicFields->SetStrings(1, Join({"1", "ed04", "Y", "2", "0", "0", "0", "D"}));
    f->meStartDate->SetText("2020/01/01");
    SetPeriodic(f, true);
    EXPECT_EQ(f->DynamicFields->Strings(1), Join({"1", "ed04", "Y", "2", "0", "0", "0", "D"}));
    // The start date is today in the year-first format set by Sys001 "1".
    EXPECT_EQ(f->meStartDate->Text(), FormatDate(1, "/", Date()));
}

TEST_F(PeriodTest, RuleEditorsFollowTheirSwitchAndOperation) {
    auto* f = Open();
    SetPeriodic(f, true);
    f->cbocondition->SelectFromList(1);
    const TRuleRow row = f->SingleRow();
    // While the switch is off, the amount and unit editors are disabled. The days editor is
    // enabled only because the mode is still 0.
    EXPECT_FALSE(row.Amount->Enabled());
    EXPECT_FALSE(row.Unit->Enabled());
    // Days follow the operation even while the switch is off.
    EXPECT_TRUE(row.Days->Enabled());
    ClickAt(row.Switch);
    EXPECT_TRUE(row.Amount->Enabled() && row.Unit->Enabled() && row.Mode->Enabled() && row.Days->Enabled());
    // Switching the row on writes "Y" and all-zero rule numbers into ed04's descriptor straight
    // away.
    EXPECT_EQ(f->DynamicFields->Strings(1), Join({"1", "ed04", "Y", "0", "0", "0", "0", "D"}));
    Enter(row.Mode);
    row.Mode->SelectFromList(2);
    // Mode 2 (last day) turns the days editor off and is written as the third rule number.
    EXPECT_FALSE(row.Days->Enabled());
    EXPECT_EQ(f->DynamicFields->Strings(1), Join({"1", "ed04", "Y", "0", "0", "2", "0", "D"}));
    // A year-month moves by months only: the end row's unit is months, only Amount follows the switch.
    const TRuleRow end = f->EndRow();
    end.Switch->SetChecked(false);
    end.Unit->SetItemIndex(0);
    // For kind "M" the unit is forced from weeks (0) to months (1). With the switch off the amount
    // editor stays disabled.
    end.ApplySwitch("M", true);
    EXPECT_EQ(end.Unit->ItemIndex(), 1);
    EXPECT_FALSE(end.Amount->Enabled());
    // A rule spin edit left blank shows 0.
    Enter(row.Amount);
    row.Amount->SetText("");
    Enter(f->cbocondition);
    // Leaving a blank rule amount writes "0" back into the editor.
    EXPECT_EQ(row.Amount->Text(), "0");
}

TEST_F(PeriodTest, InputIsNormalisedWhenLeavingAField) {
    auto* f = Open();
    SetPeriodic(f, true);
    f->rdoEveryMonth->SetChecked(true);
    Enter(f->meMonth_D);
    f->meMonth_D->SetText("45");
    Enter(f->meMonth_M1);
    // Leaving the day field clamps 45 to 31.
    EXPECT_EQ(f->meMonth_D->Text(), "31");
    f->rbEveryHour->SetChecked(true);
    Enter(f->edEveryHour);
    f->edEveryHour->SetText("");
    // The key filter drops the leading point, the second point and the letter, leaving "1.5".
    TypeText(".1.5.x");
    EXPECT_EQ(f->edEveryHour->Text(), "1.5");
    f->edEveryHour->SetText("0");
    Enter(f->meStartDate);
    // A zero interval becomes "1" when the field is left.
    EXPECT_EQ(f->edEveryHour->Text(), "1");
}

// Sys001 selects the date format: 1 is year-first, 2 month-first and 3 day-first. The test sets it
// before each Open, so each case gets a fresh form.
TEST_F(PeriodTest, TheEndDateMustNotLieBeforeTheStartInEveryDateFormat) {
    struct TCase {
        const char* kind;
        const char* start;
        const char* end;
        bool refused;
    };
    // Day-first texts: "01/04/2024" sorts before "05/03/2024" but is the later date.
    const TCase cases[] = {
        {"3", "05/03/2024", "01/04/2024", false},
        {"3", "05/03/2024", "10/02/2024", true},
        {"2", "03/05/2024", "12/01/2023", true},
        {"1", "2024/03/05", "2024/03/05", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        ClearDialogTranscript();
        Host->SysInfo["Sys001"] = c.kind;
        auto* f = Open();
        SetPeriodic(f, true);
        f->meStartDate->SetText(c.start);
        Enter(f->meEndDate);
        f->meEndDate->SetText(c.end);
        // Entering the end date switches the run range to "ends on a date".
        EXPECT_TRUE(f->rbCycleRang_3->Checked());
        Enter(f->meStartDate);
        EXPECT_EQ(f->ValidationFailed, c.refused);
        if (c.refused) {
            ASSERT_FALSE(DialogTranscript().empty());
            // The host's GetMessage returns the code followed by ":%s|%s", and the two captions
            // fill those placeholders.
            EXPECT_EQ(DialogTranscript().back().Text, "E100082:退出日期|开始日期");
            EXPECT_EQ(f->ActiveControl(), f->meEndDate);
        } else {
            EXPECT_TRUE(DialogTranscript().empty());
        }
        // The form is closed and messages processed so it is gone before the next case opens
        // another; the fixture's watch notices it has freed itself.
        f->Close();
        Application->ProcessMessages();
    }
}

// The report's own required entry survives every timing switch, while the timing entries come and
// go with the mode. A timed run adds edDate. Periodic mode adds the cycle's count field and
// meStartDate. An end-date range adds meEndDate.
TEST_F(PeriodTest, TimingAndReportRequiredControlsSurviveEachOther) {
    auto* f = Open();
    f->ed05->SetText("A01");
    f->sp03->edBegin->SetText("2024/01/01");
    f->sp03->edFinal->SetText("2024/01/31");
    f->rdoExceptTime->SetChecked(true);
    EXPECT_EQ(f->RequiredFields, "edDate");
    f->SetRequiredFields("ed05,sp03;Y;1");  // the report declares its own
    EXPECT_EQ(f->RequiredFields, "ed05,sp03;Y;1,edDate");
    f->rdoQueue->SetChecked(true);
    EXPECT_EQ(f->RequiredFields, "ed05,sp03;Y;1");
    SetPeriodic(f, true);
    EXPECT_EQ(f->RequiredFields, "meDay,meStartDate,edDate,ed05,sp03;Y;1");
    f->rbCycleRang_3->SetChecked(true);
    f->rdoEveryWeek->SetChecked(true);
    EXPECT_EQ(f->RequiredFields, "ed05,sp03;Y;1,meWeek,meStartDate,meEndDate,edDate");
    SetPeriodic(f, false);
    EXPECT_EQ(f->RequiredFields, "ed05,sp03;Y;1");
    // Outside periodic mode the period page's controls are not required (it cannot be reached).
    f->rdoRealTime->SetChecked(true);
    EXPECT_EQ(f->RequiredFields, "ed05,sp03;Y;1");
}

}  // namespace
}  // namespace schedtest

namespace schedtest {
namespace {

TEST_F(PeriodTest, TheSystemPageFollowsTheScheduleWhenPagesChange) {
    auto* f = Open();
    SetPeriodic(f, true);
    // Periodic mode grows the form to at least 538 by 424.
    EXPECT_GE(f->Width(), 538);
    EXPECT_GE(f->Height(), 424);
    f->rdoEveryWeek->SetChecked(true);
    f->cboDayofWeek->SetItemIndex(5);
    f->meStartDate->SetText("2024/03/06");
    f->sePeriodHour->SetText("8");
    f->sePeriodMin->SetText("30");
    f->pgOption->SetActivePage(f->tsOption2);
    // The page-change handler is called directly after the page is set. It copies the first run
    // into the system page: a weekly Friday from Wednesday 0306 gives 2024/03/08 at 8:30.
    f->pgOptionChange(f->pgOption);
    EXPECT_EQ(f->edDate->Text(), "2024/03/08");
    EXPECT_EQ(f->edHour->Text(), "8");
    EXPECT_EQ(f->edMin->Text(), "30");
    f->rbEveryHour->SetChecked(true);
    f->pgOption->SetActivePage(f->tsOption2);
    f->pgOptionChange(f->pgOption);
    // An hourly cycle has no first day, so the system page shows today.
    EXPECT_EQ(f->edDate->Text(), FormatDate(1, "/", Date()));
}

}  // namespace
}  // namespace schedtest

namespace schedtest {
namespace {

TEST_F(PeriodTest, AnHourlyJobStartsFromTheMomentOfBuilding) {
    auto* f = Open();
    SetPeriodic(f, true);
    f->rbEveryHour->SetChecked(true);
    f->edEveryHour->SetText("1.5");
    f->CloseAfterSubmit = false;
    const TDateTime before = Now();
    Submit(f);
    ASSERT_EQ(Server->Requests().size(), 1u) << (DialogTexts().empty() ? "" : DialogTexts().back());
    EXPECT_EQ(f->ResultCode, 1);
    const Variant r = Server->Requests()[0];
    EXPECT_EQ(VariantToJson(r[3][2]), "[3, 1.5]");
    EXPECT_EQ(r[0][10].AsInteger(), 2);
    // The first-run moment is taken at build time, so it cannot be earlier than the moment just
    // before Submit.
    EXPECT_GE(r[0][11].AsDate(), before);
    EXPECT_EQ(f->FirstRunDate, "");  // no first day: the server counts hours from now
}

}  // namespace
}  // namespace schedtest
