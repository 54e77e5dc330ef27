// The scheduler's own cost per job with 10 000 jobs queued: claiming and recording in the store
// (BM_ClaimAndComplete), and the whole path of RunDue for jobs whose module is not installed
// (claim, request parsed, module looked up, run recorded: everything but the run's process).
// The process a real run starts is measured separately (BM_RunnerProcess: reportcounter-runjob
// started and ended, from the staged installation when XQ_STAGE is set).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "server/JobScheduler.h"
#include "server/dmReportCounter.h"

using namespace plat;
namespace fs = std::filesystem;

// Passed to posix_spawn so the child process inherits this process's environment.
extern char** environ;

namespace {

// Builds a job whose user cycles through 50 values by n % 50: n = 123 gives "U23".
Variant TrivialJob(int n) {
    Variant env = VarArrayCreate({1, 12});
    env[1] = Variant("XQTR37");
    env[2] = Variant(12);
    env[3] = Variant(1);
    env[4] = Variant("C01");
    env[5] = Variant("U" + std::to_string(n % 50));
    env[6] = Variant("DEMO");
    env[7] = Variant::Date(45356.5);
    env[8] = Variant("NOTINSTALLED.Class1");
    env[9] = Variant("R");
    env[10] = Variant(0);
    env[11] = Variant::Date(45356.5);
    env[12] = Variant("");
    Variant options = VarArrayCreate({1, 1});
    options[1] = VarArrayOf({Variant("date"), Variant("spDate")});
    Variant values = VarArrayCreate({1, 1});
    values[1] = VarArrayOf({Variant("\x04"), Variant("20240101"), Variant("20241231")});
    return VarArrayOf({env, options, values});
}

// Fills a fresh installation's store with the given number of jobs through a local in-process
// server. The server is destroyed when the constructor ends, but the jobs remain in the store
// file.
struct TQueue {
    explicit TQueue(int jobs) {
        std::string pattern = (fs::temp_directory_path() / "rcs-sched-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        std::ofstream(dir + "/OrreryS.ini") << "[DBE Setting]\nMainDBType=SQLITE\n";
        context = rcs::MakeServerContext(rcs::TServerSettings::FromInstallation(dir), [](const std::string&) {});
        rcs::TdmReportCounter server(context, false);
        for (int i = 0; i < jobs; ++i) server.Call("Request", {TrivialJob(i)});
    }
    ~TQueue() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir;
    std::shared_ptr<const rcs::TServerContext> context;
};

constexpr int kJobs = 10000;

void BM_ClaimAndComplete(benchmark::State& state) {
    TQueue queue(kJobs);
    rcs::TReportStore store(queue.context->Settings.StoreFile);
    const double now = Now() + 1;
    int done = 0;
    for (auto _ : state) {
        // Only the first claimed job is completed in each iteration.
        const auto claimed = store.ClaimDueJobs("bench", now, now + 1, 1);
        // If no job can be claimed, the run stops rather than timing empty claims.
        if (claimed.empty()) {
            state.SkipWithError("the queue ran empty");
            break;
        }
        rcs::TRunRecord run{claimed[0].JobNo, 1, claimed[0].NextRun, now, now, "DONE", "", ""};
        store.CompleteRun(run, "bench", 0, {});
        // Only completed jobs are counted, so a skipped iteration adds nothing to the items
        // processed.
        ++done;
    }
    state.SetItemsProcessed(done);
}
// One iteration per queued job, so a full run drains the queue exactly.
BENCHMARK(BM_ClaimAndComplete)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(kJobs);

void BM_RunDueWithoutProcess(benchmark::State& state) {
    TQueue queue(kJobs);
    rcs::TSchedulerOptions options;
    options.Owner = "bench";
    rcs::TJobScheduler scheduler(queue.context, options);
    int ran = 0;
    // With Iterations(1), RunDue runs once over the whole queue, and ran receives its returned
    // count.
    for (auto _ : state) ran = scheduler.RunDue(Now() + 1);
    if (ran != kJobs) state.SkipWithError("not every job ran");
    // An iteration-invariant rate multiplies kJobs by the iterations and divides by the time;
    // kInvert turns that into time per job. For example, 10 000 jobs in 2 s give 0.0002 s, which
    // is 200 µs.
    state.counters["us_per_job"] = benchmark::Counter(kJobs, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kJobs);
}
BENCHMARK(BM_RunDueWithoutProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RunnerProcess(benchmark::State& state) {
    const char* stage = std::getenv("XQ_STAGE");
    // Without XQ_STAGE, the runner is looked for under "stage" relative to the working directory.
    const std::string runner = std::string(stage ? stage : "stage") + "/bin/reportcounter-runjob";
    if (!fs::exists(runner)) {
        state.SkipWithError("set XQ_STAGE to the staged installation");
        return;
    }
    // The arguments live in std::string objects because posix_spawn's argv needs mutable char*.
    std::string a0 = runner, a1 = "--help";
    char* argv[] = {a0.data(), a1.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output goes to /dev/null so the help text does not mix into the benchmark
        // output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // waitpid is inside the timed loop, so each iteration covers both the start and the exit
        // of the process.
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_RunnerProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
