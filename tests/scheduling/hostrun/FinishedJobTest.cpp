// The user's whole road with the embedded default (the application server inside erp-host): the
// report form submits a queued job asking for the web page and a message, erp-host waits while
// the server in its process runs the job, then shows the finished report's files, the web report
// address and the message the server left for the user; the address shows the report.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "server/ServerTestSupport.h"
#include "support/HostRun.h"

namespace {

// A loopback port nobody listens on now.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        ADD_FAILURE() << "no free loopback port";
    ::close(s);
    return ntohs(a.sin_port);
}

class FinishedJob : public xqtest::HostRunTest {
protected:
    void SetUp() override {
        xqtest::HostRunTest::SetUp();
        // The web report service on a port of this test's own, and the company's site naming it.
        port = std::to_string(FreePort());
        site = "http://127.0.0.1:" + port + "/WebReport";
        const std::filesystem::path ini = Install() / "OrreryS.ini";
        std::string text = xqtest::ReadFile(ini);
        const size_t at = text.find("[WebReport]");
        ASSERT_NE(at, std::string::npos);
        text.insert(at + 11, "\nListen=127.0.0.1:" + port);
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
        const std::string seed = "'" + (Install() / "bin" / "company-seed").string() + "' '" +
                                 (Install() / "Data" / "DB1.sqlite").string() + "' --web-site " + site;
        ASSERT_EQ(std::system(seed.c_str()), 0);
    }

    std::string port, site;
};

TEST_F(FinishedJob, TheUserSeesTheFinishedReportItsAddressAndTheMessage) {
    ASSERT_EQ(Run("type ed05 B2026\n"
                  "set pgOption.ActivePage tsOption2\n"
                  "click chkHTML\n"
                  "click chkNotify\n"
                  "answer OK\n"
                  "click btnOk\n"),
              0)
        << output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(transcript, m, std::regex(R"re("kind": "server", "operation": "Request", .*"answer": "([0-9]{8})")re")))
        << transcript;
    const std::string job = m[1];
    // The job ran in erp-host's process with the output kinds asked for: report file and web page.
    const std::string output0 = (Install() / "Output" / (job + "-0001")).string();
    EXPECT_NE(transcript.find(R"("kind": "job", "job": ")" + job + R"(", "status": "DONE", "runs": 1, "files": [")" +
                              output0 + "/" + job + "0001.html\", \"" + output0 + "/" + job + "0001.web.html\"]"),
              std::string::npos)
        << transcript;
    EXPECT_TRUE(std::filesystem::exists(Install() / "Report" / "U001" / (job + "0001.web.html")));
    // The server's on-screen message reached the user who asked for it, in the installation's
    // notification language (the sample's users read simplified Chinese).
    EXPECT_TRUE(std::regex_search(transcript, std::regex(R"("kind": "message", "user": "U001", "job": ")" + job +
                                                         R"(", "text": "作业 )" + job + R"(（XQTR37）于 [^"]* 完成。)")))
        << transcript;
    // The summary names the files and the viewer's address, built as the report form builds it.
    EXPECT_NE(output.find("file:       " + output0 + "/" + job + "0001.html"), std::string::npos) << output;
    ASSERT_TRUE(std::regex_search(output, m, std::regex("web report: (" + site + "/Server/ReportView\\.aspx\\?UserID=U001&CompanyID=C01&DbName=DB1&Culture=zh-CHS&ReportID=XQTR37&ExtName=([A-D])&MainTable=XQTR37" + job + job + "0001[A-D]&IsPageBreak='N'&SendKey=[0-9]{14})")))
        << output;
    const std::string address = m[1];
    // While erp-host ran, the web report service ran inside it.
    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(Install() / "Log")) log += xqtest::ReadFile(e.path());
    EXPECT_NE(log.find("web report service: serving " + site), std::string::npos) << log;

    // The address shows the finished report (served now by the installation's own program).
    rcstest::TBackgroundProgram program((Install() / "bin" / "webreport-server").string(),
                                        {"--install", Install().string(), "--listen", "127.0.0.1:" + port});
    const std::string& line = program.FirstLine();
    plat::THttpRequest get;
    get.Url = address;
    plat::THttpResponse page;
    try {
        page = plat::HttpPerform(get);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << " " << line;
    }
    program.Stop();
    EXPECT_EQ(page.Status, 200) << line;
    EXPECT_NE(page.Body.find("2026年度费用预算"), std::string::npos) << page.Body.substr(0, 400);
}

// Direct query and report design produce the report in erp-host's own process: XQTR37 is a logged
// program, so each registers a job first; the module writes the report by that job's number, and
// design opens it through the queue manager (recorded, not shown, in a headless run).
TEST_F(FinishedJob, DirectQueryAndDesignProduceTheReportInTheClient) {
    ASSERT_EQ(Run("type ed05 B2026\nclick btnQuery\nclick btnDesign\nclick btnCancel\n"), 0) << output;
    std::vector<std::string> jobs;
    const std::regex registered(R"re("kind": "server", "operation": "Request1", .*"answer": "([0-9]{8})")re");
    for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), registered); it != std::sregex_iterator(); ++it)
        jobs.push_back((*it)[1]);
    ASSERT_EQ(jobs.size(), 2u) << transcript;
    for (const std::string& job : jobs) {
        const std::filesystem::path report = Install() / "Report" / "U001" / (job + "0001.html");
        ASSERT_TRUE(std::filesystem::exists(report)) << report;
        EXPECT_NE(xqtest::ReadFile(report).find("2026年度费用预算"), std::string::npos) << report;
    }
    EXPECT_NE(transcript.find(R"("class": "QueueManagerC.Class1", "operation": "OpenReport", "args": [[[")" + jobs[1] +
                              "\", \"" + jobs[1] + R"(0001", "U001", 0], "U001", true]], "answer": 0)"),
              std::string::npos)
        << transcript;
    // Both runs succeeded, so neither button had anything to tell.
    EXPECT_EQ(transcript.find(R"("kind": "dialog")"), std::string::npos) << transcript;
}

// With a daemon (the client configured with "localhost"), the daemon runs the job and serves the
// viewer; erp-host, told to wait, follows the job over the wire and takes the message from it.
TEST_F(FinishedJob, ADaemonRunsTheJobAndErpHostTakesTheMessageFromIt) {
    rcstest::TDaemonProcess daemon(Install().string());
    const std::filesystem::path clientIni = Install() / "OrreryC.ini";
    std::string text = xqtest::ReadFile(clientIni);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"ComputerName=127.0.0.1", "ComputerName=localhost"},
                                   {"ServerPort=2211", "ServerPort=" + std::to_string(daemon.Port())}}) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    std::ofstream(clientIni, std::ios::binary | std::ios::trunc) << text;
    std::ofstream(dir / "script.txt") << "type ed05 B2026\nset pgOption.ActivePage tsOption2\nclick chkNotify\n"
                                         "answer OK\nclick btnOk\n";
    const std::string command = "cd '" + dir.string() + "' && XQ_PRESENTATION=headless '" +
                                (Install() / "bin" / "erp-host").string() + "' --install '" + Install().string() +
                                "' --job-wait 60 --script script.txt --transcript transcript.json XQTR37 >out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << xqtest::ReadFile(dir / "out.txt") << daemon.ErrLog();
    const std::string run = xqtest::ReadFile(dir / "transcript.json");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run, m, std::regex(R"re("kind": "job", "job": "([0-9]{8})", "status": "DONE", "runs": 1, "files": \["Output/)re")))
        << run;
    const std::string job = m[1];
    EXPECT_NE(run.find(R"("kind": "message", "user": "U001", "job": ")" + job + "\""), std::string::npos) << run;
    // The daemon's own web report service shows the address erp-host names.
    ASSERT_TRUE(std::regex_search(run, m, std::regex(R"re("viewer": "([^"]+)")re"))) << run;
    plat::THttpRequest get;
    get.Url = m[1];
    const plat::THttpResponse page = plat::HttpPerform(get);
    EXPECT_EQ(page.Status, 200) << get.Url;
    EXPECT_NE(page.Body.find("2026年度费用预算"), std::string::npos);
}

}  // namespace
