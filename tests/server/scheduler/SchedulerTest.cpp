// The server's scheduler: every generation code runs, periodic jobs run on their cycle with moved
// dates and stop by their range, restarts neither lose nor repeat a run, only installed modules
// run, and recipients are told. The clock is simulated (RunDue), the module is the test module
// (class XQTESTS.Class1) in a throw-away installation.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "environment/LibStrs.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "platform/net/RpcClient.h"
#include "platform/net/RpcSocket.h"
#include "server/JobNotification.h"
#include "server/JobSchedule.h"
#include "server/JobScheduler.h"
#include "server/ServerTestSupport.h"
#include "server/dmReportCounter.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

double At(int y, int m, int d, int hh = 0, int nn = 0) { return EncodeDate(y, m, d) + EncodeTime(hh, nn, 0, 0); }

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(install.Path("S_PKG"));
        fs::copy_file(XQ_TEST_MODULE, install.Path("S_PKG/XQTESTS.so"));
        context = rcs::MakeServerContext(rcs::TServerSettings::FromInstallation(install.Dir()),
                                         [this](const std::string& line) {
                                             std::lock_guard<std::mutex> guard(logLock);
                                             log += line + "\n";
                                         });
        server = std::make_shared<rcs::TdmReportCounter>(context, true);
        rcs::TSchedulerOptions options;
        options.RunnerProgram = rcstest::StageDir() + "/bin/reportcounter-runjob";
        options.Owner = "test";
        options.Clock = [this] { return clock; };
        scheduler = std::make_unique<rcs::TJobScheduler>(context, options);
    }

    // A request for the test module; `code` its generation code, `runTime` its element 11.
    Variant Request(int code, double runTime = 0, const std::string& value = "v") {
        Variant r = rcstest::MakeJobRequest("U001", 2, false);
        r[0][8] = Variant("XQTESTS.Class1");
        r[0][10] = Variant(code);
        if (runTime) r[0][11] = Variant::Date(runTime);
        r[2][2] = Variant(value);
        return r;
    }
    std::string Submit(const Variant& request) {
        const std::string job = server->Call("Request", {request}).AsString();
        EXPECT_EQ(job.size(), 8u) << server->Call("ErrorDescript").AsString();
        return job;
    }
    rcs::TJobRecord Job(const std::string& no) { return *rcs::TReportStore(context->Settings.StoreFile).FindJob(no); }
    std::vector<std::string> RunsLog() {
        std::ifstream in(install.Path("runs.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    Variant Params(const std::string& job, int run) {
        char folder[64];
        std::snprintf(folder, sizeof folder, "Output/%s-%04d/params.json", job.c_str(), run);
        return VariantFromJson(rcstest::Slurp(install.Path(folder)));
    }

    rcstest::TTempInstall install;
    std::shared_ptr<const rcs::TServerContext> context;
    std::shared_ptr<rcs::TdmReportCounter> server;
    std::unique_ptr<rcs::TJobScheduler> scheduler;
    double clock = At(2024, 3, 6, 9, 0);
    std::mutex logLock;
    std::string log;
};

}  // namespace

TEST_F(SchedulerTest, EveryGenerationCodeRunsWhenDue) {
    const std::string queued1 = Submit(Request(0));
    const std::string queued2 = Submit(Request(0));
    const std::string timed = Submit(Request(2, At(2024, 3, 6, 18, 0)));
    const std::string immediate = Submit(Request(1));
    // Queued and immediate jobs are due from their (real) submission; the timed one since 2024.
    EXPECT_EQ(scheduler->RunDue(Now() + 1), 4);
    // Immediate first, then by due time: the timed job, then the queue in order.
    EXPECT_EQ(RunsLog(), (std::vector<std::string>{immediate + "0001", timed + "0001", queued1 + "0001", queued2 + "0001"}));
    EXPECT_EQ(scheduler->RunDue(Now() + 1), 0);  // each ran once

    const rcs::TJobRecord job = Job(queued1);
    EXPECT_EQ(job.Status, "DONE");
    EXPECT_EQ(job.Runs, 1);
    EXPECT_EQ(job.NextRun, 0);
    EXPECT_EQ(job.Messages, "report " + queued1 + "0001 written");
    EXPECT_EQ(job.Output, "Output/" + queued1 + "-0001/params.json");
    // The module got the parameters of a client-side run plus its output folder.
    const Variant p = Params(queued1, 1);
    ASSERT_EQ(p.ElementCount(1), 13);
    EXPECT_EQ(p[0].AsString(), queued1);           // job text
    EXPECT_EQ(p[1].AsString(), "A");               // layout code (environment element 14)
    EXPECT_EQ(p[3].AsString(), "U001");
    EXPECT_EQ(p[5][2].AsString(), "v");            // the option values
    EXPECT_EQ(p[7].AsString(), "R");
    EXPECT_EQ(p[8].AsString(), queued1 + "0001");  // report number
    EXPECT_EQ(p[12].AsString(), install.Dir() + "/Output/" + queued1 + "-0001");
}

// The flag a run passes carries the request's output kinds (environment element 13), so a job that
// asked for the web page gets it; the report file is always among them.
TEST_F(SchedulerTest, TheRequestsOutputKindsReachTheModule) {
    Variant request = Request(0);
    request[0][13] = Variant(2);
    const std::string job = Submit(request);
    EXPECT_EQ(scheduler->RunDue(Now() + 1), 1);
    EXPECT_EQ(Params(job, 1)[6].AsInteger(), 3);

    const struct {
        Variant Kinds;
        int Flag;
    } cases[] = {{Variant(1), 1},   {Variant(2), 3},       {Variant(3), 3},     {Variant("3"), 3},
                 {Variant(0), 1},   {Variant(9), 1},       {Variant("web"), 1}, {Variant(), 1},
                 {VarArrayOf({Variant(3)}), 1}};
    for (const auto& c : cases) {
        Variant env = Request(0)[0];
        env[13] = c.Kinds;
        EXPECT_EQ(rcs::OutputKindsOf(env), c.Flag) << VariantToJson(c.Kinds);
    }
    // An environment without element 13 (a short request) asks for the report file.
    EXPECT_EQ(rcs::OutputKindsOf(VarArrayCreate({1, 12})), 1);
}

TEST_F(SchedulerTest, TimedJobsWaitForTheirTime) {
    const std::string timed = Submit(Request(2, At(2030, 1, 1, 8, 0)));
    EXPECT_EQ(scheduler->RunDue(At(2029, 12, 31, 23, 59)), 0);
    EXPECT_EQ(Job(timed).Status, "WAITING");
    EXPECT_EQ(scheduler->RunDue(At(2030, 1, 1, 8, 0)), 1);
    EXPECT_EQ(Job(timed).Status, "DONE");
}

// A daily job with a date rule "the day before the run": each run gets its own dates, and the
// cycle range ends it.
TEST_F(SchedulerTest, PeriodicJobsRunOnTheirDaysWithMovedDatesAndStop) {
    struct Case {
        const char* what;
        Variant range;
        std::vector<std::string> runDays;  // the days that run, from 2024-03-06 on, one check a day
    };
    const std::vector<Case> cases = {
        {"after 3 runs", VarArrayOf({Variant("20240306"), Variant(1), Variant("3")}), {"20240306", "20240307", "20240308"}},
        {"until an end date", VarArrayOf({Variant("20240306"), Variant(2), Variant("20240307")}), {"20240306", "20240307"}},
        {"no end", VarArrayOf({Variant("20240306"), Variant(0)}), {"20240306", "20240307", "20240308", "20240309", "20240310"}},
    };
    for (const Case& c : cases) {
        Variant r = rcstest::MakeJobRequest("U001", 2, true);
        r[0][8] = Variant("XQTESTS.Class1");
        r[0][11] = Variant::Date(At(2024, 3, 6, 8, 30));
        r[3][3] = c.range;
        // Begin and end of option 1 move to the day before the run.
        r[4][1] = Variant(std::string("0\x03") + "ed1\x03Y\x03" + "0\x03" + "0\x03" + "0\x03-1\x03" + "Y\x03" + "0\x03" +
                          "0\x03" + "0\x03-1\x03" + "D\x03" + "1");
        const std::string job = Submit(r);
        std::vector<std::string> ran;
        for (int day = 0; day < 5; ++day) {
            const double now = At(2024, 3, 6 + day, 9, 0);
            const int before = Job(job).Runs;
            scheduler->RunDue(now);
            const rcs::TJobRecord after = Job(job);
            if (after.Runs == before) continue;
            ASSERT_EQ(after.Status, "DONE") << c.what << ": " << after.Messages;
            const std::string runDay = qm::DateToDate8(now);
            ran.push_back(runDay);
            const Variant moved = Params(job, after.Runs)[5][1];
            const std::string dayBefore = qm::DateToDate8(qm::Date8ToDate(runDay) - 1);
            EXPECT_EQ(moved[1].AsString(), dayBefore) << c.what << " run " << after.Runs;
            EXPECT_EQ(moved[2].AsString(), dayBefore) << c.what << " run " << after.Runs;
        }
        EXPECT_EQ(ran, c.runDays) << c.what;
        EXPECT_EQ(Job(job).NextRun == 0, std::string(c.what) != "no end") << c.what;
    }
}

// The run times of each cycle style, from the first run the client computed.
TEST(JobSchedule, RunTimesFollowTheCycle) {
    struct Case {
        const char* what;
        Variant cycle;
        double first;
        std::vector<std::string> next;  // runs 1, 2, 3 as "YYYYMMDD hh:nn"
    };
    const std::vector<Case> cases = {
        {"every 2 days", VarArrayOf({Variant(0), Variant("2")}), At(2024, 2, 27, 8, 30),
         {"20240229 08:30", "20240302 08:30", "20240304 08:30"}},
        {"every 2 weeks on Friday", VarArrayOf({Variant(1), VarArrayOf({Variant("2"), Variant(5)})}), At(2024, 3, 8, 8, 30),
         {"20240322 08:30", "20240405 08:30", "20240419 08:30"}},
        {"monthly on day 31", VarArrayOf({Variant(2), VarArrayOf({Variant(0), Variant("1"), Variant("31")})}),
         At(2024, 1, 31, 8, 30), {"20240229 08:30", "20240331 08:30", "20240430 08:30"}},
        {"monthly on the last Friday", VarArrayOf({Variant(2), VarArrayOf({Variant(1), Variant("1"), Variant(4), Variant(5)})}),
         At(2024, 3, 29, 8, 30), {"20240426 08:30", "20240531 08:30", "20240628 08:30"}},
        {"every 2 months on the first Monday", VarArrayOf({Variant("2"), VarArrayOf({Variant("1"), Variant("2"), Variant("0"), Variant("1")})}),
         At(2024, 4, 1, 8, 30), {"20240603 08:30", "20240805 08:30", "20241007 08:30"}},
        {"every 1.5 hours", VarArrayOf({Variant(3), Variant(1.5)}), At(2024, 3, 6, 23, 0),
         {"20240307 00:30", "20240307 02:00", "20240307 03:30"}},
    };
    for (const Case& c : cases) {
        const rcs::TPeriod p = rcs::ParsePeriod(
            VarArrayOf({Variant("Y"), Variant("08:30"), c.cycle, VarArrayOf({Variant("20240101"), Variant(0)})}));
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(FormatDateTime("yyyymmdd hh:nn", rcs::PeriodicRunTime(p, c.first, i)), c.next[i - 1])
                << c.what << " run " << i;
    }
}

// A daemon that was down: the missed run runs once when it is back, the next one is the next
// future time; a run claimed by a scheduler that died runs again only after its lease expired,
// and a run is recorded once.
TEST_F(SchedulerTest, RestartsNeitherLoseNorRepeatARun) {
    Variant r = rcstest::MakeJobRequest("U001", 2, true);
    r[0][8] = Variant("XQTESTS.Class1");
    r[0][11] = Variant::Date(At(2024, 3, 6, 8, 30));
    const std::string job = Submit(r);
    // Down from before the first run until 2024-03-09 10:00: one run now, for the day it was due.
    EXPECT_EQ(scheduler->RunDue(At(2024, 3, 9, 10, 0)), 1);
    EXPECT_EQ(scheduler->RunDue(At(2024, 3, 9, 11, 0)), 0);
    rcs::TJobRecord after = Job(job);
    EXPECT_EQ(after.Runs, 1);
    EXPECT_EQ(FormatDateTime("yyyymmdd hh:nn", after.NextRun), "20240310 08:30");
    // Moved for the day it was due (the fixture's rule: the day before the run), not for today.
    EXPECT_EQ(Params(job, 1)[5][1][1].AsString(), "20240305");

    // Another scheduler claims the next run and dies.
    rcs::TReportStore store(context->Settings.StoreFile);
    const double due = At(2024, 3, 10, 8, 31);
    ASSERT_EQ(store.ClaimDueJobs("dead", due, due + 60.0 / 86400, 10).size(), 1u);
    EXPECT_EQ(scheduler->RunDue(due + 30.0 / 86400), 0);  // its lease still holds
    EXPECT_EQ(scheduler->RunDue(due + 61.0 / 86400), 1);  // expired: taken over
    // The dead one's late report of the same run is refused.
    rcs::TRunRecord late{job, 2, due, due, due, "DONE", "", ""};
    EXPECT_FALSE(store.CompleteRun(late, "dead", 0, {}));
    EXPECT_EQ(store.ListRuns(job).size(), 2u);
    EXPECT_EQ(Job(job).Runs, 2);
}

TEST_F(SchedulerTest, OnlyInstalledModulesRunAndFailuresAreRecorded) {
    struct Case {
        const char* what;
        std::string serverClass;
        std::string value;
        std::string message;  // must occur in the job's messages
    };
    const std::vector<Case> cases = {
        {"no such module", "NOSUCH.Class1", "v", "no report module is installed for the server class \"NOSUCH.Class1\""},
        {"a path in the class", "../bin/reportcounter-server.Class1", "v", "is not a report module's class"},
        {"not a report class", "XQTESTS.Other", "v", "is not a report module's class"},
        {"the module raises", "XQTESTS.Class1", "FAIL", "the test module was asked to fail"},
        {"the module crashes", "XQTESTS.Class1", "CRASH", "the report module crashed"},
    };
    for (const Case& c : cases) {
        Variant r = Request(0, 0, c.value);
        r[0][8] = Variant(c.serverClass);
        const std::string job = Submit(r);
        EXPECT_EQ(scheduler->RunDue(Now() + 1), 1) << c.what;
        const rcs::TJobRecord after = Job(job);
        EXPECT_EQ(after.Status, "FAILED") << c.what;
        EXPECT_NE(after.Messages.find(c.message), std::string::npos) << c.what << ": " << after.Messages;
    }
}

TEST_F(SchedulerTest, RecipientsAreToldWhenAJobEnds) {
    Variant r = Request(1);
    r[0][12] = Variant(std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?><Root>") +
                       "<R1 ID=\"U001\" Name=\"王\" Mob=\"13800000000\" Mail=\"wang@example.com\" Type=\"1\" Msg=\"YYY\"/>" +
                       "<R3 ID=\"U002\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>");
    const std::string job = Submit(r);
    ASSERT_EQ(scheduler->RunDue(Now() + 1), 1);
    for (const char* user : {"U001", "U002"}) {
        const Variant messages = server->Call("PollMessages", {Variant(user)});
        ASSERT_EQ(messages.ElementCount(1), 1) << user;
        EXPECT_EQ(messages[0][0].AsString(), job);
        EXPECT_NE(messages[0][1].AsString().find("The job " + job + " (XQTR37) ended at"), std::string::npos)
            << messages[0][1].AsString();
        EXPECT_EQ(server->Call("PollMessages", {Variant(user)}).ElementCount(1), 0) << "taken once";
    }
    const std::string mail = rcstest::Slurp(install.Path("Outbox/mail/" + job + "-1-1-mail.txt"));
    EXPECT_NE(mail.find("To: wang@example.com\nName: 王\nSubject: The job " + job + " (XQTR37) is done\n"), std::string::npos)
        << mail;
    EXPECT_NE(rcstest::Slurp(install.Path("Outbox/text/" + job + "-1-1-text.txt")).find("To: 13800000000"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(install.Path("Outbox/mail/" + job + "-1-2-mail.txt")));  // U002 asked for the screen only
}

// What recipients read about a run, in the installation's notification language.
TEST(JobMessages, SubjectAndBodyInEachLanguage) {
    rcs::TJobRecord job;
    job.JobNo = "00000042";
    job.ProgramID = "XQTR37";
    rcs::TRunRecord done;
    done.RunNo = 3;
    done.Status = "DONE";
    done.Finished = EncodeDate(2026, 12, 13) + EncodeTime(8, 5, 0, 0);
    rcs::TRunRecord failed = done;
    failed.Status = "FAILED";
    failed.Messages = "no budget plan B2099\nsecond line";
    struct TCase {
        const char* Language;
        bool Periodic;
        const rcs::TRunRecord* Run;
        const char* Subject;
        const char* Body;
    };
    const TCase cases[] = {
        {"ENG", false, &done, "The job 00000042 (XQTR37) is done", "The job 00000042 (XQTR37) ended at 2026-12-13 08:05: done."},
        {"ENG", true, &failed, "The job 00000042 (XQTR37), run 3, failed",
         "The job 00000042 (XQTR37), run 3, ended at 2026-12-13 08:05: failed: no budget plan B2099. The job list shows "
         "all its messages; correct the conditions and submit it again."},
        {"CHS", false, &done, "作业 00000042（XQTR37）已完成", "作业 00000042（XQTR37）于 2026-12-13 08:05 完成。"},
        {"CHS", true, &failed, "作业 00000042（XQTR37）第 3 次运行失败",
         "作业 00000042（XQTR37）第 3 次运行于 2026-12-13 08:05 失败：no budget plan B2099。作业列表列出它的全部消息；"
         "请修改条件后重新提交。"},
        {"CHT", false, &failed, "作業 00000042（XQTR37）失敗",
         "作業 00000042（XQTR37）於 2026-12-13 08:05 失敗：no budget plan B2099。作業清單列出它的全部訊息；"
         "請修改條件後重新提交。"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Language) + (c.Periodic ? " periodic " : " ") + c.Run->Status);
        job.Periodic = c.Periodic;
        const rcs::TJobMessageText text = rcs::JobMessageText(c.Language, job, *c.Run);
        EXPECT_EQ(text.Subject, c.Subject);
        EXPECT_EQ(text.Body, c.Body);
    }
}

TEST(JobMessages, TheLanguageComesFromTheInstallation) {
    struct TCase {
        const char* Ini;
        const char* Language;
        bool Noted;  // a value that is none of the three leaves a note for the log
    };
    for (const TCase& c : {TCase{"", "ENG", false}, TCase{"[Notify]\nLanguage= chs\n", "CHS", false},
                           TCase{"[Notify]\nLanguage=CHT\n", "CHT", false}, TCase{"[Notify]\nLanguage=French\n", "ENG", true}}) {
        SCOPED_TRACE(c.Ini);
        rcstest::TTempInstall install(c.Ini);
        const auto settings = rcs::TServerSettings::FromInstallation(install.Dir());
        EXPECT_EQ(settings.NotifyLanguage, c.Language);
        bool noted = false;
        for (const std::string& note : settings.Notes) noted = noted || note.find("[Notify] Language=French") != std::string::npos;
        EXPECT_EQ(noted, c.Noted);
    }
}

// The daemon runs jobs by itself: a job submitted over the wire is done a moment later.
TEST(SchedulerDaemon, TheDaemonRunsSubmittedJobs) {
    rcstest::TTempInstall install("[Scheduler]\nPollMs=100\n");
    fs::create_directories(install.Path("S_PKG"));
    fs::copy_file(XQ_TEST_MODULE, install.Path("S_PKG/XQTESTS.so"));
    rcstest::TDaemonProcess daemon(install.Dir());
    auto s = RpcConnectObject("127.0.0.1", daemon.Port(), rcs::kServerClassName);
    Variant r = rcstest::MakeJobRequest();
    r[0][8] = Variant("XQTESTS.Class1");
    r[0][10] = Variant(1);
    const std::string job = s->Call("Request", {r}).AsString();
    ASSERT_EQ(job.size(), 8u);
    Variant key = VarArrayOf({Variant("U001"), Variant("XQTR37")});
    std::string status;
    for (int i = 0; i < 200 && status != "DONE" && status != "FAILED"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s->Call("LoadTable", {Ref(key)});
        status = s->Call("ProviderRead", {Variant("pvdJobs")})[1][0][12].AsString();
    }
    EXPECT_EQ(status, "DONE") << daemon.ErrLog();
    EXPECT_TRUE(fs::exists(install.Path("Output/" + job + "-0001/params.json")));
}

// The server object in a client's process (the 127.0.0.1 rule) runs the jobs stored through it:
// its first job starts a scheduler in the process.
TEST(SchedulerInProcess, TheFirstJobStartsASchedulerInTheProcess) {
    rcstest::TTempInstall install("[Scheduler]\nPollMs=100\n");
    fs::create_directories(install.Path("S_PKG"));
    fs::copy_file(XQ_TEST_MODULE, install.Path("S_PKG/XQTESTS.so"));
    // The runner is found in the installation's bin/ (the test program is not beside it).
    fs::create_directory_symlink(rcstest::StageDir() + "/bin", install.Path("bin"));
    rcstest::TInProcessRegistration registration(install);
    Variant server(CreateOleObject("ReportCounterS.dmReportCounter"));
    Variant r = rcstest::MakeJobRequest();
    r[0][8] = Variant("XQTESTS.Class1");
    r[0][10] = Variant(1);
    const std::string job = OleCall(server, "Request", {r}).AsString();
    ASSERT_EQ(job.size(), 8u);
    std::string status;
    for (int i = 0; i < 200 && status != "DONE" && status != "FAILED"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = rcs::TReportStore(install.Path("Data/ReportCounterS.db")).FindJob(job)->Status;
    }
    EXPECT_EQ(status, "DONE") << rcs::TReportStore(install.Path("Data/ReportCounterS.db")).FindJob(job)->Messages;
}

// The SMTP sender hands a mail to an SMTP server (a minimal one on a loopback port here).
TEST(JobNotification, TheSmtpSenderDeliversAMail) {
    TRpcSocket listener = TRpcSocket::Listen("127.0.0.1", 0);
    const uint16_t port = listener.LocalPort();
    std::string received;
    std::thread server([&] {
        TRpcSocket c = listener.Accept(10000);
        if (!c.Valid()) return;
        auto say = [&](const std::string& line) { c.WriteAll(line + "\r\n", 5000); };
        auto readLine = [&] {
            std::string line;
            char ch;
            while (::recv(c.Fd(), &ch, 1, 0) == 1) {
                line += ch;
                if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) break;
            }
            return line;
        };
        say("220 test SMTP");
        for (;;) {
            const std::string line = readLine();
            if (line.empty()) return;
            received += line;
            const std::string verb = UpperCase(line.substr(0, 4));
            if (verb == "EHLO" || verb == "HELO") say("250 test");
            else if (verb == "MAIL" || verb == "RCPT") say("250 ok");
            else if (verb == "DATA") {
                say("354 go on");
                for (std::string body = readLine(); !body.empty() && body != ".\r\n"; body = readLine()) received += body;
                say("250 queued");
            } else if (verb == "QUIT") {
                say("221 bye");
                return;
            } else say("502 not here");
        }
    });
    rcs::TSmtpSender sender("smtp://127.0.0.1:" + std::to_string(port), "server@example.com", "", "");
    sender.Send({"mail", "wang@example.com", "王", "The job 00000042 (XQTR37) is done", "The job ended: done.", "k"});
    server.join();
    EXPECT_NE(received.find("MAIL FROM:<server@example.com>"), std::string::npos) << received;
    EXPECT_NE(received.find("RCPT TO:<wang@example.com>"), std::string::npos) << received;
    EXPECT_NE(received.find("Subject: The job 00000042 (XQTR37) is done"), std::string::npos) << received;
    EXPECT_NE(received.find("The job ended: done."), std::string::npos) << received;
    // Nobody listening: the sender says where it failed and what to check.
    rcs::TSmtpSender nowhere("smtp://127.0.0.1:1", "server@example.com", "", "");
    try {
        nowhere.Send({"mail", "wang@example.com", "", "s", "b", "k"});
        FAIL() << "a mail to nowhere was reported as sent";
    } catch (const EOSError& e) {
        EXPECT_NE(std::string(e.what()).find("check SmtpUrl and SmtpFrom in OrreryS.ini [Notify]"), std::string::npos);
    }
}
