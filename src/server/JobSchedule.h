#pragma once
// When the runs of a job are due. A job runs once at its run time (generation codes 0 and 1: when
// it was stored, code 2: at environment element 11); a periodic job runs at that first run time and
// then on the cycle of its period array, until its cycle range ends. Pure functions of the period
// and the clock, so the scheduler and the tests share them.
#include <string>

#include "platform/core/Variant.h"

namespace rcs {

// The period array (job request element 3), read once. The literal codes may have come as
// integers or as their texts (the request check accepts both).
struct TPeriod {
    int RunHour = 0, RunMinute = 0;  // "hh:mm"
    int Style = 0;                   // 0 daily, 1 weekly, 2 monthly, 3 every N hours
    int Every = 1;                   // N days, weeks or months
    int Weekday = 0;                 // weekly and monthly by weekday: 0 Sunday .. 6 Saturday
    int MonthMode = 0;               // monthly: 0 on a day, 1 on a weekday of a week
    int Day = 1;                     // monthly on a day: 1..31 (the month's last day when shorter)
    int Week = 0;                    // monthly on a weekday: 0..3 the 1st..4th, 4 the last
    double Hours = 0;                // every N hours
    std::string Start;               // "YYYYMMDD"
    int RangeKind = 0;               // 0 no end, 1 after Repetitions runs, 2 until End
    int Repetitions = 0;
    std::string End;                 // "YYYYMMDD"
};

// Raises plat::EConvertError naming what is wrong.
TPeriod ParsePeriod(const plat::Variant& period);

// When run number `index` (0 for the first) of a periodic job is due; `first` is the job's run
// time. Daily, weekly and monthly runs are computed with NextRunDate from the start of their
// day, week or month, at the period's run time.
double PeriodicRunTime(const TPeriod& period, double first, int index);

// The due time of the run after one that was due at `lastDue`, when `runsDone` runs have finished
// and the clock says `now`: the first run time after both, so runs missed while no scheduler ran
// are not caught up one by one (the missed run ran once, late). 0 when the cycle range has ended.
double NextPeriodicRun(const TPeriod& period, double first, double lastDue, int runsDone, double now);

}  // namespace rcs
