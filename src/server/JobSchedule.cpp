/*
 * Reads a periodic job's period array into a TPeriod and computes its run times. ParsePeriod
 * checks and converts each code. PeriodicRunTime builds the start date of a run from the first run
 * time and index, then lets qm::NextRunDate pick the day under a cycle reduced to interval 1.
 * NextPeriodicRun walks the indexes until one lies past both the last due time and the clock, or
 * the range has ended.
 */
#include "server/JobSchedule.h"

#include <cmath>

#include "environment/LibStrs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

using namespace plat;

namespace rcs {

namespace {

// Text is trimmed before parsing, so " 2 " gives 2; other text raises EConvertError naming the
// field, and non-text goes to AsInteger.
int Code(const Variant& v, const char* what) {
    if (v.IsText()) {
        int value = 0;
        if (!TryStrToInt(Trim(v.AsString()), value)) throw EConvertError(std::string("the period's ") + what + " is not a number");
        return value;
    }
    return v.AsInteger();
}

// The first day of the month `months` after the month of `date`.
double MonthStart(double date, int months) {
    // Counting from day 1 keeps the day of the month out of the step: a date on the 31st with
    // months 1 gives day 1 of the next month.
    int y, m, d;
    DecodeDate(date, y, m, d);
    return IncMonth(EncodeDate(y, m, 1), months);
}

}  // namespace

TPeriod ParsePeriod(const Variant& period) {
    TPeriod p;
    const std::string time = period[1].AsString();
    // Element 0 is skipped. Only the length and the two digit pairs are read here: "08:30" gives 8
    // and 30.
    if (time.size() != 5 || !TryStrToInt(time.substr(0, 2), p.RunHour) || !TryStrToInt(time.substr(3, 2), p.RunMinute))
        throw EConvertError("the period's run time \"" + time + "\" is not \"hh:mm\"");
    const Variant& cycle = period[2];
    p.Style = Code(cycle[0], "cycle style");
    const Variant& settings = cycle[1];
    switch (p.Style) {
        case 0:
            p.Every = Code(settings, "every N days");
            break;
        case 1:
            p.Every = Code(settings[0], "every N weeks");
            p.Weekday = Code(settings[1], "weekday");
            break;
        case 2:
            // The mode comes from the settings' first element whatever its lower bound, the other
            // fields from fixed indexes 1 to 3.
            p.MonthMode = Code(settings[settings.LowBound(1)], "monthly mode");
            p.Every = Code(settings[1], "every N months");
            if (p.MonthMode == 0) {
                p.Day = Code(settings[2], "day");
            } else {
                p.Week = Code(settings[2], "week");
                p.Weekday = Code(settings[3], "weekday");
            }
            break;
        case 3:
            // Fractional hours are allowed: 1.5 repeats every 90 minutes. Every stays 1, so the
            // check below passes.
            p.Hours = settings.IsText() ? StrToFloat(Trim(settings.AsString())) : settings.AsDouble();
            if (!(p.Hours > 0) || !std::isfinite(p.Hours)) throw EConvertError("the period's hours must be more than 0");
            break;
        default:
            throw EConvertError("the period's cycle style " + std::to_string(p.Style) + " is not 0 to 3");
    }
    if (p.Every < 1) throw EConvertError("the period's interval must be at least 1");
    const Variant& range = period[3];
    p.Start = range[0].AsString();
    // Only kinds 1 and 2 read a third range element; other kinds leave Repetitions 0 and End
    // empty.
    p.RangeKind = Code(range[1], "range kind");
    if (p.RangeKind == 1) p.Repetitions = Code(range[2], "repetitions");
    if (p.RangeKind == 2) p.End = range[2].AsString();
    return p;
}

double PeriodicRunTime(const TPeriod& p, double first, int index) {
    if (index == 0) return first;
    // No day alignment: 8 hours gives first + 8/24 per index, so three runs land exactly one day
    // after first.
    if (p.Style == 3) return first + index * p.Hours / 24.0;
    // The first run's day; each index is computed afresh from it, so rounding never adds up over
    // runs.
    const double anchor = std::floor(first);
    std::string start;
    Variant cycle;
    switch (p.Style) {
        case 0:
            start = qm::DateToDate8(anchor + static_cast<double>(p.Every) * index);
            cycle = VarArrayOf({Variant(0), Variant(1)});
            break;
        case 1: {
            // Steps back to the day with DayOfWeek 1, then Every weeks per index; NextRunDate then
            // picks Weekday within that week.
            const double sunday = anchor - (DayOfWeek(anchor) - 1);
            start = qm::DateToDate8(sunday + 7.0 * p.Every * index);
            cycle = VarArrayOf({Variant(1), VarArrayOf({Variant(1), Variant(p.Weekday)})});
            break;
        }
        default:
            // Every 3 and index 2 start from the first of the month six months after first's
            // month, keeping the same day or week-and-weekday rule.
            start = qm::DateToDate8(MonthStart(anchor, p.Every * index));
            cycle = p.MonthMode == 0
                        ? VarArrayOf({Variant(2), VarArrayOf({Variant(0), Variant(1), Variant(p.Day)})})
                        : VarArrayOf({Variant(2), VarArrayOf({Variant(1), Variant(1), Variant(p.Week), Variant(p.Weekday)})});
            break;
    }
    const std::string day = qm::NextRunDate(start, cycle);
    const double date = qm::Date8ToDate(day);
    // A day that cannot be converted (0) means no run and ends the cycle in NextPeriodicRun.
    if (date == 0) return 0;
    // The time of day comes from the period's hh:mm, not from first.
    return date + EncodeTime(p.RunHour, p.RunMinute, 0, 0);
}

double NextPeriodicRun(const TPeriod& p, double first, double lastDue, int runsDone, double now) {
    // RunJob passes the number of the run in progress, so with Repetitions 3, run 3 returns 0 and
    // no fourth run is scheduled.
    if (p.RangeKind == 1 && runsDone >= p.Repetitions) return 0;
    // A cap against a period that never moves forward (it cannot, but a loop must end).
    for (int index = 1; index < 2000000; ++index) {
        const double due = PeriodicRunTime(p, first, index);
        if (due == 0) return 0;
        // "YYYYMMDD" texts sort like the dates they hold, so a plain string compare finds runs
        // past End.
        if (p.RangeKind == 2 && qm::DateToDate8(due) > p.End) return 0;
        // Due times at or before lastDue or now are skipped, so after a long outage only the next
        // future time is returned.
        if (due > lastDue && due > now) return due;
    }
    return 0;
}

}  // namespace rcs
