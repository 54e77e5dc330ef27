#pragma once
// The server's scheduler: runs the jobs of the store when they are due. Queued jobs (generation
// code 0) run in order of submission by a pool of workers, immediate jobs (1) before them, timed
// jobs (2) at their run time, periodic jobs at each run time of their cycle with their dynamic
// date fields moved to that run's date. Each run goes through a report module in a process of
// its own (JobRunner.h); its status, times, output files and messages are recorded, and the
// job's recipients are notified (JobNotification.h).
//
// Several schedulers may share one store (a daemon, several daemons, a client's in-process
// server): a job is claimed with a lease in the store (owner and expiry), renewed while it runs.
// A run is recorded once, together with the next due time, in one transaction; a scheduler that
// dies mid-run leaves its lease to expire, and the run is taken up again by the next scheduler
// that looks. See docs/server.md, "Running jobs".
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/JobNotification.h"
#include "server/dmReportCounter.h"

namespace rcs {

struct TSchedulerOptions {
    int Workers = 2;
    int JobTimeoutSec = 3600;
    int LeaseSec = 60;
    int PollMs = 1000;
    std::string RunnerProgram;                 // empty: DefaultRunnerProgram
    std::string Owner;                         // empty: "host:pid:start"
    std::function<double()> Clock;             // empty: Now() (local automation date-time)

    static TSchedulerOptions FromSettings(const TServerSettings& settings);
};

// The output kinds a run passes to its report module as the flag: environment element 13 of the
// request (bit 1 report file, 2 web page, 4 direct print), with the report file always included;
// 1 when the element is missing or not a number from 1 to 7.
int OutputKindsOf(const plat::Variant& environment);

// What the recipients of a finished run are told (on screen, by mail, by text message), in the
// installation's notification language ([Notify] Language: "CHS", "CHT", else English).
struct TJobMessageText {
    std::string Subject;
    std::string Body;           // the output files follow OutputHeading when the run wrote any
    std::string OutputHeading;
};
TJobMessageText JobMessageText(const std::string& language, const TJobRecord& job, const TRunRecord& run);

class TJobScheduler {
public:
    TJobScheduler(std::shared_ptr<const TServerContext> context, TSchedulerOptions options);
    ~TJobScheduler();  // stops; a run in progress is left to its lease

    // Starts the loop thread; until then nothing runs by itself.
    void Start();
    void Stop();
    // A job was stored: look for due jobs now instead of at the next poll.
    void Wake();

    // Claims every job due at `now` and runs them one after another in this thread; answers how
    // many ran. The loop uses the same steps with its workers; tests call it with a simulated
    // clock.
    int RunDue(double now);

    const std::string& Owner() const { return fOptions.Owner; }

private:
    void Loop();
    // Runs one claimed job on the caller's store; `now` is when it was claimed (the scheduler's
    // clock).
    void RunJob(TReportStore& store, const TJobRecord& job, double now);
    void Notify(const TJobRecord& job, const TRunRecord& run, std::vector<TMessageRecord>& onScreen,
                std::vector<TNotice>& notices);
    double Clock() const { return fOptions.Clock(); }

    std::shared_ptr<const TServerContext> fContext;
    TSchedulerOptions fOptions;
    std::unique_ptr<TNoticeSender> fMail, fText;
    std::mutex fLock;
    std::condition_variable fWakeCv;
    bool fWoken = false;
    std::atomic<bool> fStopping{false};
    std::atomic<int> fBusy{0};
    std::thread fLoop;
    std::vector<std::thread> fWorkers;  // under fLock
};

}  // namespace rcs
