#include "client/host/JobWatch.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "environment/OrreryINI.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/net/RpcClient.h"
#include "platform/remote/SConnect.h"
#include "platform/system/IniFiles.h"

using namespace plat;

namespace host {

namespace {

const char* const ServerClass = "ReportCounterS.dmReportCounter";
constexpr const char* InProcessAddress = "127.0.0.1";

// pvdJobs fields (docs/server.md): JOBNO 0, STATUS 12, MESSAGES 13, RUNS 17, OUTPUT 21.
enum { kJobNo = 0, kStatus = 12, kMessages = 13, kRuns = 17, kOutput = 21 };

// Splits on '\n' and drops empty pieces, so "a\n\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A job number is exactly eight decimal digits; any other answer means the call made no job.
bool IsJobNumber(const std::string& s) {
    return s.size() == 8 && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

TSubmittedJob SubmittedJobOf(const Variant& args, const Variant& answer) {
    TSubmittedJob job;
    // Any answer that is not an eight-digit text leaves JobNo empty, which callers read as "no
    // job".
    if (!answer.IsText() || !IsJobNumber(answer.AsString())) return job;
    job.JobNo = answer.AsString();
    try {
        const Variant& request = args[args.LowBound(1)];
        const Variant& env = request[request.LowBound(1)];
        // Offsets are relative to the array's own low bound, so element 9 is at low + 8 whatever
        // that bound is.
        const int low = env.LowBound(1);
        // Environment from 1: job kind at 9, generation code at 10, layout code at 14.
        const std::string kind = VarToStr(env[low + 8]);
        int code = -1;
        TryStrToInt(VarToStr(env[low + 9]), code);
        // Due now only for generation code 0 or 1 with a kind that has no lower-case letters; an
        // empty kind also passes that check.
        job.DueNow = (code == 0 || code == 1) && kind == UpperCase(kind);
        // The layout is read only when the environment reaches element 14, that is when the high
        // bound is at least low + 13.
        if (env.HighBound(1) - low >= 13) job.Layout = VarToStr(env[low + 13]);
    } catch (const std::exception&) {
        job.DueNow = false;  // a shape the server took but this host cannot read: not waited for
    }
    return job;
}

TJobWatch::TJobWatch(std::string install, std::string user, std::string program)
    : fInstall(std::move(install)), fUser(std::move(user)), fProgram(std::move(program)) {
    qm::TOrreryIniC ini;
    // ServerAddresses is read as a two-dimensional array: its first column, row 0 holding the
    // address and row 1 the port.
    const Variant& a = ini.ServerAddresses;
    if (a.IsArray() && a.ElementCount(2) > 0) {
        fAddress = Trim(VarToStr(a.At(0, a.LowBound(2))));
        TryStrToInt(VarToStr(a.At(1, a.LowBound(2))), fPort);
    }
    // Exact text comparison after trimming: "localhost" or another loopback spelling counts as a
    // remote daemon.
    fInProcess = fAddress == InProcessAddress;
}

bool TJobWatch::RunsJobsHere() const {
    if (!fInProcess) return false;
    std::string folder = fInstall;
    // An empty install reads OrreryS.ini relative to the working directory.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    TMemIniFile ini(folder + "OrreryS.ini");
    // A missing key counts as allowed: InProcess defaults to "Y" and Workers to 2, so only an
    // explicit N or a worker count of 0 or less turns this off.
    return !SameText(Trim(ini.ReadString("Scheduler", "InProcess", "Y")), "N") &&
           ini.ReadInteger("Scheduler", "Workers", 2) > 0;
}

TAutoObjectPtr TJobWatch::Server() {
    // The object is made once and cached; later calls reuse it, and a failed creation or
    // connection throws and is tried again on the next call.
    if (fServer) return fServer;
    if (fInProcess) {
        fServer = CreateOleObject(ServerClass);
    } else {
        if (fAddress.empty())
            throw Exception("OrreryC.ini names no application server ([Server Information] ComputerName)");
        TRpcClientOptions options;
        options.Secret = ClientSharedSecret();
        fServer = RpcConnectObject(fAddress, static_cast<uint16_t>(fPort), ServerClass, options);
    }
    return fServer;
}

TJobOutcome TJobWatch::Wait(const std::string& jobNo, double timeoutSec) {
    TJobOutcome outcome;
    outcome.JobNo = jobNo;
    // The deadline is fixed before the first poll; timeoutSec 0 makes it "now", so the loop reads
    // the table exactly once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(timeoutSec * 1000));
    auto server = Server();
    Variant key = VarArrayOf({Variant(fUser), Variant(fProgram)});
    // The pause doubles from 20 ms up to a cap of 250 ms: 20, 40, 80, 160, 250, 250 …
    for (auto pause = std::chrono::milliseconds(20);; pause = std::min(pause * 2, std::chrono::milliseconds(250))) {
        // LoadTable is called before each ProviderRead, keyed by user and program, so every pass
        // reads the job's latest state.
        server->Call("LoadTable", {Ref(key)});
        const Variant data = server->Call("ProviderRead", {Variant("pvdJobs")});
        // Status is cleared on each pass so a job whose row is no longer there reads as "" rather
        // than keeping an older status.
        outcome.Status.clear();
        for (const Variant& row : data[1].Elements()) {
            if (VarToStr(row[kJobNo]) != jobNo) continue;
            outcome.Status = VarToStr(row[kStatus]);
            outcome.Messages = VarToStr(row[kMessages]);
            outcome.Runs = row[kRuns].AsInteger();
            outcome.Files = Lines(VarToStr(row[kOutput]));
            break;
        }
        // A missing row also ends the wait, since there is nothing to wait for.
        const bool ended = outcome.Status == "DONE" || outcome.Status == "FAILED" || outcome.Status.empty();
        // The loop returns rather than sleeping past the deadline, so the last status may be
        // WAITING or RUNNING.
        if (ended || std::chrono::steady_clock::now() + pause > deadline) return outcome;
        std::this_thread::sleep_for(pause);
    }
}

std::vector<TUserMessage> TJobWatch::TakeMessages() {
    const Variant taken = Server()->Call("PollMessages", {Variant(fUser)});
    std::vector<TUserMessage> out;
    if (!taken.IsArray()) return out;
    // Each message element is read as job number, text and time at positions 0, 1 and 2.
    for (const Variant& m : taken.Elements()) out.push_back({VarToStr(m[0]), VarToStr(m[1]), m[2].AsDouble()});
    return out;
}

std::string ViewerAddress(const std::string& site, const std::string& user, const std::string& company,
                          const std::string& db, const std::string& codePage, const std::string& program,
                          const std::string& layout, const std::string& jobNo, int run, double now) {
    // Code page 437 maps to "en" and 936 to "zh-CHS"; every other code page, including an empty
    // one, maps to "zh-CHT".
    const std::string culture = codePage == "437" ? "en" : codePage == "936" ? "zh-CHS" : "zh-CHT";
    char runNo[16];
    // The run number is zero-padded to four digits, and a run below 1 is shown as 1: run 0 or 1
    // gives "0001", run 12 gives "0012".
    std::snprintf(runNo, sizeof runNo, "%04d", run < 1 ? 1 : run);
    return site + "/Server/ReportView.aspx?UserID=" + user + "&CompanyID=" + company + "&DbName=" + db +
           "&Culture=" + culture + "&ReportID=" + program + "&ExtName=" + layout + "&MainTable=" + program + jobNo +
           jobNo.substr(0, 8) + runNo + layout + "&IsPageBreak='N'&SendKey=" + FormatDateTime("yyyymmddhhnnss", now);
}

}  // namespace host
