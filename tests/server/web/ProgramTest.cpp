// The program webreport-server: its command line and exit statuses, and a started program that
// serves the viewer until it is told to stop.
#include <gtest/gtest.h>

#include "platform/net/HttpRequest.h"
#include "server/ServerTestSupport.h"
#include "server/xqtr37s/FixtureCompany.h"
#include "server/xqtr37s/ReportFiles.h"

namespace {

// The staged program (XQ_STAGE when ctest sets it, else the stage the test was built with).
std::string Program() {
    // XQ_STAGE wins only when it is set and non-empty; an empty variable falls back to the stage
    // compiled in as XQ_STAGE_DIR.
    const char* stage = std::getenv("XQ_STAGE");
    return std::string(stage && *stage ? stage : XQ_STAGE_DIR) + "/bin/webreport-server";
}

TEST(WebReportProgram, CommandLine) {
    const std::string dir = xqtest::TempInstallation("program");
    // Each case pairs arguments with the expected exit status and a text that must appear on
    // stdout when OnOut is set, else on stderr; help exits 0, every usage error exits 2.
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        const char* Says;
        bool OnOut;
    };
    const std::vector<TCase> cases = {
        {{"--help"}, 0, "usage: webreport-server", true},
        {{"--bogus"}, 2, "unknown option --bogus", false},
        {{"--install"}, 2, "--install needs a value", false},
        {{}, 2, "--install DIR is required", false},
        {{"--install", dir, "--listen", "nowhere"}, 2, "--listen", false},
    };
    for (const auto& c : cases) {
        const auto r = rcstest::RunProgram(Program(), c.Args, dir);
        EXPECT_EQ(r.ExitCode, c.Status) << r.Err;
        EXPECT_NE((c.OnOut ? r.Out : r.Err).find(c.Says), std::string::npos) << r.Out << r.Err;
    }
    std::filesystem::remove_all(dir);
}

TEST(WebReportProgram, ServesUntilTerminated) {
    const std::string dir = xqtest::TempInstallation("program");
    xqr::WriteFileAtomically(xqr::ReportFilesFor(dir, "U001", "000000420001").WebPage, "<p>the report</p>");
    // Port 0 lets the program bind any free port, so the address is read from its first output
    // line instead of being fixed.
    rcstest::TBackgroundProgram program(Program(), {"--install", dir, "--listen", "127.0.0.1:0"});
    const std::string& line = program.FirstLine();
    ASSERT_EQ(line.rfind("webreport-server: serving http://127.0.0.1:", 0), 0u) << line;
    const std::string base = line.substr(line.find("http://"), line.find('\n') - line.find("http://"));
    EXPECT_EQ(base.substr(base.size() - 10), "/WebReport");

    plat::THttpRequest request;
    // MainTable is XQTR37 + job text 00000042 + report number 000000420001 + layout A, naming the
    // page written above.
    request.Url = base + "/Server/ReportView.aspx?UserID=U001&ReportID=XQTR37&ExtName=A&MainTable=XQTR3700000042000000420001A";
    const auto answer = plat::HttpPerform(request);
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, "<p>the report</p>");

    // Stop returns a wait status; the program must have exited normally with status 0, not died by
    // a signal.
    const int status = program.Stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
