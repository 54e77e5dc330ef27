#pragma once
// What erp-host does about the jobs of a run once the module's form is gone (docs/erp-host.md,
// "Jobs and messages"):
//   - a job the module submitted to the server's queue (a Request answered with a job number)
//     and due now is waited for when the application server runs in erp-host's own process
//     (address 127.0.0.1, the embedded default): this process is the server that runs it, and a
//     run left behind at exit would wait for the next process that runs jobs;
//   - the user's on-screen messages the server recorded for finished jobs (PollMessages) are
//     taken and shown.
// The server is reached the way the module reaches it: the address and port of OrreryC.ini
// [Server Information]; exactly 127.0.0.1 creates the server object in this process, anything
// else connects to the daemon (with the client's shared secret).
#include <string>
#include <vector>

#include "platform/core/Automation.h"
#include "platform/core/Variant.h"

namespace host {

// A job the module submitted, as the transcript saw it.
struct TSubmittedJob {
    std::string JobNo;
    std::string Layout;   // environment element 14 ("" without it)
    bool DueNow = false;  // queued or immediate (generation code 0 or 1), not timed or periodic
};

// The job's Request call: the job it made, or an empty JobNo when the call made none.
TSubmittedJob SubmittedJobOf(const plat::Variant& args, const plat::Variant& answer);

struct TJobOutcome {
    std::string JobNo;
    std::string Status;  // DONE, FAILED; WAITING or RUNNING when it did not end in time; "" unknown
    std::string Messages;
    int Runs = 0;
    std::vector<std::string> Files;  // output files of the last run, relative to the server's installation
};

struct TUserMessage {
    std::string JobNo;
    std::string Text;
    double Time = 0;
};

class TJobWatch {
public:
    // `install` is the client installation (its OrreryC.ini and OrreryS.ini).
    TJobWatch(std::string install, std::string user, std::string program);

    // The server runs in this process and its configuration lets this process run jobs
    // (OrreryS.ini [Scheduler] InProcess is not N and Workers is not 0).
    bool InProcess() const { return fInProcess; }
    bool RunsJobsHere() const;
    // Waits until the job ended or `timeoutSec` passed (0: looks once).
    TJobOutcome Wait(const std::string& jobNo, double timeoutSec);
    // The user's on-screen messages not yet taken, oldest first (taken now).
    std::vector<TUserMessage> TakeMessages();

private:
    plat::TAutoObjectPtr Server();

    std::string fInstall, fUser, fProgram;
    bool fInProcess = false;
    std::string fAddress;
    int fPort = 0;
    plat::TAutoObjectPtr fServer;
};

// The web report viewer's address of a finished run, built as the report option form builds it:
// site + "/Server/ReportView.aspx?UserID=..&CompanyID=..&DbName=..&Culture=..&ReportID=..&ExtName=..
// &MainTable=..&IsPageBreak='N'&SendKey=..", MainTable = program + job number + report number
// (job number + the run's four digits) + layout code.
std::string ViewerAddress(const std::string& site, const std::string& user, const std::string& company,
                          const std::string& db, const std::string& codePage, const std::string& program,
                          const std::string& layout, const std::string& jobNo, int run, double now);

}  // namespace host
