// The sample installation's helper programs as an operator meets them: usage, version, wrong
// command lines and their exit statuses and messages.
#include <gtest/gtest.h>

#include "server/ServerTestSupport.h"

TEST(ClientPrograms, CommandLinesExitStatusesAndMessages) {
    struct TCase {
        const char* What;
        const char* Program;  // below the stage's bin/
        std::vector<std::string> Args;
        int Status;
        const char* Out;  // must occur in standard output ("" for no check)
        const char* Err;  // must occur in standard error ("" for no check)
    };
    const std::vector<TCase> cases = {
        {"seed help", "company-seed", {"--help"}, 0, "usage: company-seed OUT.sqlite", ""},
        {"seed version", "company-seed", {"--version"}, 0, "company-seed 1.", ""},
        {"seed unknown option", "company-seed", {"--frobnicate"}, 2, "", "unknown option --frobnicate"},
        {"seed without file", "company-seed", {}, 2, "", "OUT.sqlite is required"},
        {"seed two files", "company-seed", {"a.sqlite", "b.sqlite"}, 2, "", "only one OUT.sqlite"},
        {"seed site without value", "company-seed", {"x.sqlite", "--web-site"}, 2, "", "--web-site needs a value"},
        {"seed unwritable", "company-seed", {"/dev/null/DB1.sqlite"}, 1, "", "Cannot create the company database"},
        {"portal help", "portal-standin", {"--help"}, 0, "usage: portal-standin", ""},
        {"portal version", "portal-standin", {"--version"}, 0, "portal-standin 1.", ""},
        {"portal unknown option", "portal-standin", {"--frobnicate"}, 2, "", "unknown option --frobnicate"},
        {"portal bad port", "portal-standin", {"--port", "http"}, 2, "", "--port needs a port number"},
        {"portal port out of range", "portal-standin", {"--port", "70000"}, 2, "", "--port needs a port number"},
        {"portal bad shape", "portal-standin", {"--shape", "json"}, 2, "", "--shape is escaped or element"},
        {"portal missing value", "portal-standin", {"--users"}, 2, "", "--users needs a value"},
    };
    const std::string bin = rcstest::StageDir() + "/bin/";
    // The runs' captured output goes to a folder of this test's own (ctest runs tests side by side).
    const rcstest::fs::path work = rcstest::fs::temp_directory_path() / ("xq-client-programs-" + std::to_string(::getpid()));
    rcstest::fs::create_directories(work);
    for (const TCase& c : cases) {
        const auto run = rcstest::RunProgram(bin + c.Program, c.Args, work.string());
        EXPECT_EQ(run.ExitCode, c.Status) << c.What << "\n" << run.Err;
        EXPECT_NE(run.Out.find(c.Out), std::string::npos) << c.What << "\nout: " << run.Out;
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << c.What << "\nerr: " << run.Err;
    }
    rcstest::fs::remove_all(work);
}
