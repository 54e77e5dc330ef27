/*
 * Runs stored jobs when they are due and notifies their recipients. Start launches Workers
 * threads, each with its own TReportStore, which claim one due job at a time under a lease held by
 * Owner, run it through RunJob, then wait PollMs or until Wake or Stop; RunDue does the same on
 * the calling thread. RunJob rebuilds the module parameters from the stored request and runs the
 * module while renewing the lease. It then records the run with its next due time and sends mail
 * and text only after the store has accepted that record.
 */
#include "server/JobScheduler.h"

#include <unistd.h>

#include <cstdio>

#include "environment/LibStrs.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "platform/net/RpcClient.h"
#include "server/JobRunner.h"
#include "server/JobSchedule.h"

using namespace plat;

namespace rcs {

namespace {

// One second as a fraction of a day, to add lease seconds to date-times: LeaseSec 60 adds
// 60/86400.
constexpr double kSecond = 1.0 / 86400.0;

std::string Join(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    // The separator goes between items only: {"a", "b"} with "\n" gives "a\nb".
    for (const std::string& item : items) out += (out.empty() ? "" : sep) + item;
    return out;
}

// Used for subjects and log lines; the module's messages come before RunModule's reason, so this
// is the module's first line when it wrote any.
std::string FirstLine(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// The words of the messages about a finished job, by language; %s-free pieces joined in order.
struct TJobWords {
    const char* Job;           // before the job number
    const char* Run;           // periodic runs: before and after the run number
    const char* RunAfter;
    const char* Done;          // subject endings
    const char* Failed;
    const char* At;            // before the end time
    const char* EndedDone;     // after the end time
    const char* EndedFailed;   // after the end time, before the failure's first line
    const char* Advice;        // after the failure's first line
    const char* Output;        // heading of the output files
};

// "CHS" gets the first table and every other language the second; JobMessageText calls this only
// for "CHS" and "CHT". Static locals are built once, on first use.
const TJobWords& WordsOf(const std::string& language) {
    static const TJobWords chs{"作业 ", "第 ", " 次运行", "已完成", "失败", "于 ", " 完成。", " 失败：",
                               "。作业列表列出它的全部消息；请修改条件后重新提交。", "\n输出：\n"};
    static const TJobWords cht{"作業 ", "第 ", " 次執行", "已完成", "失敗", "於 ", " 完成。", " 失敗：",
                               "。作業清單列出它的全部訊息；請修改條件後重新提交。", "\n輸出：\n"};
    return language == "CHS" ? chs : cht;
}

}  // namespace

// Languages other than CHS and CHT get English: a done run 3 of periodic job J12 with program P1
// gives the subject "The job J12 (P1), run 3, is done".
TJobMessageText JobMessageText(const std::string& language, const TJobRecord& job, const TRunRecord& run) {
    const bool done = run.Status == "DONE";
    const std::string when = FormatDateTime("yyyy-mm-dd hh:nn", run.Finished);
    const std::string runNo = std::to_string(run.RunNo);
    TJobMessageText t;
    if (language == "CHS" || language == "CHT") {
        const TJobWords& w = WordsOf(language);
        const std::string what = w.Job + job.JobNo + "（" + job.ProgramID + "）" +
                                 (job.Periodic ? w.Run + runNo + w.RunAfter : std::string());
        t.Subject = what + (done ? w.Done : w.Failed);
        t.Body = what + w.At + when + (done ? std::string(w.EndedDone) : w.EndedFailed + FirstLine(run.Messages) + w.Advice);
        t.OutputHeading = w.Output;
        return t;
    }
    const std::string what = "job " + job.JobNo + " (" + job.ProgramID + ")" + (job.Periodic ? ", run " + runNo + "," : "");
    t.Subject = "The " + what + (done ? " is done" : " failed");
    t.Body = "The " + what + " ended at " + when +
             (done ? ": done."
                   : ": failed: " + FirstLine(run.Messages) +
                         ". The job list shows all its messages; correct the conditions and submit it again.");
    t.OutputHeading = "\nOutput:\n";
    return t;
}

int OutputKindsOf(const Variant& env) {
    // Bit 1 report file, 2 web page, 4 direct print; the report file is always wanted.
    int kinds = 1;
    if (env.IsArray() && env.DimCount() == 1 && env.HighBound(1) >= 13) {
        int value = 0;
        const Variant& v = env[13];
        // Element 13 must be a number from 1 to 7; anything else keeps 1, and the final OR forces
        // bit 1, so 6 becomes 7.
        if (!v.IsArray() && !v.IsObject() && TryStrToInt(VarToStr(v), value) && value > 0 && value <= 7) kinds = value;
    }
    return kinds | 1;
}

// Only four settings are copied; RunnerProgram, Clock and Owner stay empty for the constructor to
// fill.
TSchedulerOptions TSchedulerOptions::FromSettings(const TServerSettings& s) {
    TSchedulerOptions o;
    o.Workers = s.Workers;
    o.JobTimeoutSec = s.JobTimeoutSec;
    o.LeaseSec = s.LeaseSec;
    o.PollMs = s.PollMs;
    return o;
}

TJobScheduler::TJobScheduler(std::shared_ptr<const TServerContext> context, TSchedulerOptions options)
    : fContext(std::move(context)), fOptions(std::move(options)) {
    const TServerSettings& s = fContext->Settings;
    if (fOptions.RunnerProgram.empty()) fOptions.RunnerProgram = DefaultRunnerProgram(s.InstallDir);
    // Clock can be replaced, which RunDue callers and tests use to set the time; the default reads
    // the system time.
    if (!fOptions.Clock) fOptions.Clock = [] { return Now(); };
    if (fOptions.Owner.empty()) {
        // The rest of the array is zero-filled, and passing one byte less keeps the last byte zero
        // if the host name is cut off.
        char host[256] = "?";
        ::gethostname(host, sizeof host - 1);
        // Host, process id and start time to the millisecond, so a restarted scheduler with a
        // reused process id still claims under a new name.
        fOptions.Owner = std::string(host) + ":" + std::to_string(::getpid()) + ":" +
                         FormatDateTime("yyyymmddhhnnsszzz", Now());
    }
    // Only "smtp" selects the mail server, with the password read from a file when one is set;
    // otherwise mail goes as files into Outbox/mail. InstallDir is joined without a separator
    // here, as in RunJob.
    if (s.MailSender == "smtp") {
        std::string password;
        if (!s.SmtpPasswordFile.empty()) password = RpcReadSecretFile(s.SmtpPasswordFile);
        fMail = std::make_unique<TSmtpSender>(s.SmtpUrl, s.SmtpFrom, s.SmtpUser, password);
    } else {
        fMail = std::make_unique<TFileDropSender>(s.InstallDir + "Outbox/mail");
    }
    fText = std::make_unique<TFileDropSender>(s.InstallDir + "Outbox/text");
}

TJobScheduler::~TJobScheduler() { Stop(); }

// Starts workers once only; after Stop, fStopping stays true, so a second Start does nothing.
// Workers 0 starts none and logs that.
void TJobScheduler::Start() {
    std::lock_guard<std::mutex> guard(fLock);
    if (!fWorkers.empty() || fStopping.load()) return;
    for (int i = 0; i < fOptions.Workers; ++i) fWorkers.emplace_back([this] { Loop(); });
    if (fContext->Log)
        fContext->Log("scheduler " + fOptions.Owner + ": " +
                      (fOptions.Workers ? std::to_string(fOptions.Workers) + " workers run the due jobs"
                                        : std::string("runs no jobs ([Scheduler] Workers=0)")));
}

void TJobScheduler::Stop() {
    // The flag is set before the notify, so a waking worker's predicate sees it. The join happens
    // outside fLock, because Loop's wait needs that lock.
    fStopping.store(true);
    fWakeCv.notify_all();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> guard(fLock);
        workers.swap(fWorkers);
    }
    for (auto& w : workers) w.join();
}

void TJobScheduler::Wake() {
    {
        // Setting the flag under the lock means a worker that has not yet started waiting still
        // sees it in its predicate.
        std::lock_guard<std::mutex> guard(fLock);
        fWoken = true;
    }
    fWakeCv.notify_all();
}

// A worker: claims one due job at a time (immediate ones first, then in order) and runs it.
void TJobScheduler::Loop() {
    // Opened lazily per worker and dropped after any error, so the next round reconnects.
    std::unique_ptr<TReportStore> store;
    while (!fStopping.load()) {
        std::vector<TJobRecord> claimed;
        double now = 0;
        try {
            if (!store) store = std::make_unique<TReportStore>(fContext->Settings.StoreFile, fContext->Settings.BusyTimeoutMs);
            now = Clock();
            claimed = store->ClaimDueJobs(fOptions.Owner, now, now + fOptions.LeaseSec * kSecond, 1);
        } catch (const std::exception& e) {
            if (fContext->Log) fContext->Log(std::string("scheduler: looking for due jobs failed: ") + e.what());
            store.reset();
        }
        if (!claimed.empty()) {
            RunJob(*store, claimed[0], now);
            // Loops straight back without waiting, while jobs are still due.
            continue;  // more may be due
        }
        std::unique_lock<std::mutex> lock(fLock);
        fWakeCv.wait_for(lock, std::chrono::milliseconds(fOptions.PollMs), [&] { return fWoken || fStopping.load(); });
        // The first worker to return clears the flag, so one Wake may release only one worker; the
        // others wait out PollMs.
        fWoken = false;
    }
}

// Every job is claimed and run with the same `now`, until nothing is due; a periodic job's next
// time lies after `now`, so it is not claimed again. Store errors propagate to the caller.
int TJobScheduler::RunDue(double now) {
    TReportStore store(fContext->Settings.StoreFile, fContext->Settings.BusyTimeoutMs);
    int ran = 0;
    for (;;) {
        const auto claimed = store.ClaimDueJobs(fOptions.Owner, now, now + fOptions.LeaseSec * kSecond, 1);
        if (claimed.empty()) return ran;
        RunJob(store, claimed[0], now);
        ++ran;
    }
}

void TJobScheduler::RunJob(TReportStore& store, const TJobRecord& job, double now) {
    const TServerSettings& settings = fContext->Settings;
    auto log = [&](const std::string& line) {
        if (fContext->Log) fContext->Log("job " + job.JobNo + ": " + line);
    };
    const double start = now;
    TRunRecord run;
    run.JobNo = job.JobNo;
    run.RunNo = job.Runs + 1;
    run.Scheduled = job.NextRun;
    run.Started = start;
    // Four digits (more after run 9999, so no run's output replaces another's).
    char runNo[16];
    // Run 7 gives "0007"; run 12345 gives "12345".
    std::snprintf(runNo, sizeof runNo, "%04d", run.RunNo);
    const std::string outputDir = settings.InstallDir + "Output/" + job.JobNo + "-" + runNo;
    // Stays 0 for a one-off job, an ended range, or a request that failed before the period was
    // read; CompleteRun gets it as the next run.
    double next = 0;
    Variant request;
    try {
        // A request that will not parse ends in the catch below as a FAILED run, and `request`
        // then stays a non-array, so Notify is skipped.
        request = VariantFromJson(job.RequestJson);
        Variant values = request[2];
        if (job.Periodic) {
            const TPeriod period = ParsePeriod(request[3]);
            // Decided before the run, whatever its outcome: a failing run does not stop the cycle.
            next = NextPeriodicRun(period, job.RunTime, job.NextRun, run.RunNo, start);
            const std::string runDate = qm::DateToDate8(job.NextRun);
            // The run is refused but still recorded below, with next already computed.
            if (period.RangeKind == 2 && runDate > period.End)
                throw EJobRunError("the run's date " + runDate + " is after the cycle's end date " + period.End);
            // The dynamic date fields move relative to this run's date.
            const Variant moved = qm::ApplyDateVariation(VarArrayOf({Variant(), values, request[3], request[4]}), runDate);
            if (!moved.IsArray())
                throw EJobRunError("the dynamic date fields cannot be moved to the run's date " + runDate +
                                   "; check the job's date rules");
            values = moved;
        }
        const std::string module = ModuleForServerClass(settings.InstallDir, job.ServerClass);
        const Variant& env = request[0];
        // Element 14 is read only when env has at least 14 elements; otherwise ext is empty.
        const std::string ext = env.ElementCount(1) >= 14 ? VarToStr(env[14]) : std::string();
        const int outputKinds = OutputKindsOf(env);
        // The job number followed directly by the run digits: "J12" and "0007" give "J120007".
        const std::string reportNo = job.JobNo + runNo;
        // Upper-cased, so the lower-case kinds of periodic jobs match too. Kind "B" gets an
        // 8-element array and every other kind 13; outputDir is last in both.
        const std::string kind = UpperCase(job.JobKind);
        // The parameters of a client-side run, and the output folder as one more element.
        Variant params =
            kind == "B"
                ? VarArrayOf({Variant(job.JobNo), Variant(job.CompanyID), Variant(job.UserID), values,
                              Variant(job.DbName), Variant(reportNo), Variant(0), Variant(outputDir)})
                : VarArrayOf({Variant(job.JobNo), Variant(ext), Variant(job.CompanyID), Variant(job.UserID),
                              Variant(job.DbName), values, Variant(outputKinds), Variant(kind), Variant(reportNo), Variant(0),
                              Variant(1), Variant("936"), Variant(outputDir)});
        auto lastRenew = std::chrono::steady_clock::now();
        auto keepAlive = [&] {
            // Throttled to a third of the lease (at least 1 s) on top of RunModule's one-second
            // pace: LeaseSec 60 renews about every 20 s, each time to clock + 60 s.
            if (std::chrono::steady_clock::now() - lastRenew < std::chrono::seconds(std::max(1, fOptions.LeaseSec / 3)))
                return;
            lastRenew = std::chrono::steady_clock::now();
            // Taking the later of the clock and start keeps a clock behind the start from
            // shortening the lease.
            const double renewedAt = std::max(Clock(), start);
            if (!store.RenewLease(job.JobNo, fOptions.Owner, renewedAt + fOptions.LeaseSec * kSecond))
                throw EJobRunError("another scheduler took the job over (the lease expired)");
            // A Stop ends the run at its next renewal; the throw makes RunModule kill the child.
            if (fStopping.load()) throw EJobRunError("the server stopped during the run");
        };
        const TModuleRunResult result =
            RunModule(fOptions.RunnerProgram, module, params, outputDir, fOptions.JobTimeoutSec, keepAlive);
        run.Status = result.Ok ? "DONE" : "FAILED";
        run.Messages = result.Messages;
    } catch (const std::exception& e) {
        run.Status = "FAILED";
        run.Messages = e.what();
    }
    // Listed whatever the outcome, relative to InstallDir, for the record and the notices.
    run.Output = Join(ListFiles(outputDir, settings.InstallDir), "\n");
    // Never earlier than start, even with a replaced clock.
    run.Finished = std::max(Clock(), start);
    std::vector<TMessageRecord> onScreen;
    std::vector<TNotice> notices;
    // Only collects; nothing is sent before the run is recorded.
    if (request.IsArray()) Notify(job, run, onScreen, notices);
    try {
        // false means the lease is gone, so the run is neither logged as done nor announced, and
        // the other scheduler's record stands.
        if (!store.CompleteRun(run, fOptions.Owner, next, onScreen)) {
            log("run " + std::to_string(run.RunNo) + " not recorded: the job was taken over or recorded by another scheduler");
            return;
        }
    } catch (const std::exception& e) {
        // Nothing is notified; the job stays claimed until its lease expires and then runs again.
        log("run " + std::to_string(run.RunNo) + " could not be recorded (it will run again when its lease expires): " +
            e.what());
        return;
    }
    log("run " + std::to_string(run.RunNo) + " " + run.Status + (run.Messages.empty() ? "" : ": " + FirstLine(run.Messages)) +
        (next > 0 ? "; next run " + FormatDateTime("yyyy-mm-dd hh:nn", next) : ""));
    // Each notice is sent on its own, so one failed send does not stop the rest.
    for (const TNotice& n : notices) {
        try {
            (n.Kind == "mail" ? fMail : fText)->Send(n);
        } catch (const std::exception& e) {
            log("the " + n.Kind + " to " + n.To + " could not be sent: " + e.what());
        }
    }
}

// Reads the recipients again from environment element 12 of the stored request; if that fails, the
// failure is logged and nobody is told.
void TJobScheduler::Notify(const TJobRecord& job, const TRunRecord& run, std::vector<TMessageRecord>& onScreen,
                           std::vector<TNotice>& notices) {
    std::vector<TRecipient> recipients;
    try {
        const Variant request = VariantFromJson(job.RequestJson);
        recipients = ParseRecipients(VarToStr(request[0][12]));
    } catch (const std::exception& e) {
        if (fContext->Log) fContext->Log("job " + job.JobNo + ": nobody notified: " + e.what());
        return;
    }
    if (recipients.empty()) return;
    const TJobMessageText text = JobMessageText(fContext->Settings.NotifyLanguage, job, run);
    const std::string& subject = text.Subject;
    std::string body = text.Body;
    // The output list follows the message, under the language's heading.
    if (!run.Output.empty()) body += text.OutputHeading + run.Output;
    int index = 0;
    for (const TRecipient& r : recipients) {
        ++index;
        // Recipients are counted in order whether or not they get anything, so the second
        // recipient of job J12, run 3 gets the mail key "J12-3-2-mail".
        const std::string key = job.JobNo + "-" + std::to_string(run.RunNo) + "-" + std::to_string(index);
        // On-screen messages are stored with the run by CompleteRun. A mail address or mobile
        // number that is blank after trimming sends nothing.
        if (r.ByScreen) onScreen.push_back({0, r.ID, job.JobNo, body, run.Finished});
        if (r.ByMail && !Trim(r.Mail).empty()) notices.push_back({"mail", Trim(r.Mail), r.Name, subject, body, key + "-mail"});
        if (r.ByText && !Trim(r.Mob).empty()) notices.push_back({"text", Trim(r.Mob), r.Name, subject, body, key + "-text"});
    }
}

}  // namespace rcs
