// The whole road of a queued report on the server: the staged daemon (with its scheduler and its
// web report service) runs a job of program XQTR37 with the installed report module, and the
// viewer address the report form would open shows the finished report.
#include <gtest/gtest.h>

#include <regex>

#include "platform/net/HttpRequest.h"
#include "platform/net/RpcClient.h"
#include "server/ServerTestSupport.h"
#include "server/xqtr37s/FixtureCompany.h"
#include "server/xqtr37s/ReportTestSupport.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

TEST(DaemonRun, AQueuedJobEndsAsAReportTheViewerShows) {
    rcstest::TTempInstall install("[Scheduler]\nPollMs=100\n[WebReport]\nListen=127.0.0.1:0\n");
    fs::create_directories(install.Path("Data"));
    const std::string fixture = xqtest::TempInstallation("daemon");
    fs::copy_file(xqtest::WriteFixtureCompany(fixture), install.Path("Data/FX1.sqlite"));
    fs::remove_all(fixture);
    fs::create_directories(install.Path("S_PKG"));
    fs::copy_file(rcstest::StageDir() + "/S_PKG/XQTR37S.so", install.Path("S_PKG/XQTR37S.so"));
    fs::create_directory_symlink(rcstest::StageDir() + "/lib", install.Path("lib"));  // as installed: S_PKG/../lib
    rcstest::TDaemonProcess daemon(install.Dir());

    // The web service's address, from the daemon's log.
    std::smatch m;
    std::string log;
    const std::regex serving("web report service: serving (http://127\\.0\\.0\\.1:[0-9]+/WebReport)");
    for (int i = 0; i < 100 && !std::regex_search(log = daemon.ErrLog(), m, serving); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(m.empty()) << log;
    const std::string site = m[1];

    Variant request = rcstest::MakeJobRequest("U001", 13);
    request[0][6] = Variant("FX1");
    request[0][10] = Variant(0);  // into the queue
    xqtest::TOptionValues values;
    values.Kind = 1;
    request[2] = values.Build();
    auto s = RpcConnectObject("127.0.0.1", daemon.Port(), "ReportCounterS.dmReportCounter");
    const std::string job = s->Call("Request", {request}).AsString();
    ASSERT_EQ(job.size(), 8u) << job << " " << s->Call("ErrorDescript", {}).AsString();

    Variant key = VarArrayOf({Variant("U001"), Variant("XQTR37")});
    std::string status;
    for (int i = 0; i < 300 && status != "DONE" && status != "FAILED"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s->Call("LoadTable", {Ref(key)});
        status = s->Call("ProviderRead", {Variant("pvdJobs")})[1][0][12].AsString();
    }
    ASSERT_EQ(status, "DONE") << daemon.ErrLog();
    EXPECT_TRUE(fs::exists(install.Path("Report/U001/" + job + "0001.html")));
    EXPECT_TRUE(fs::exists(install.Path("Output/" + job + "-0001/" + job + "0001.html")));

    THttpRequest get;
    get.Url = site + "/Server/ReportView.aspx?UserID=U001&CompanyID=C01&DbName=FX1&Culture=zh-CHS&ReportID=XQTR37" +
              "&ExtName=A&MainTable=XQTR37" + job + job + "0001A&IsPageBreak='N'&SendKey=20261212093000";
    const THttpResponse page = HttpPerform(get);
    EXPECT_EQ(page.Status, 200);
    EXPECT_NE(page.Body.find("2,000.00"), std::string::npos);
    EXPECT_NE(page.Body.find("1,360.00"), std::string::npos);
}

}  // namespace
