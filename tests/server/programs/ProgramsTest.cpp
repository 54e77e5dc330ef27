// The server's programs as an operator meets them: usage, version, wrong command lines, failed
// operations and their exit statuses and messages.
#include <gtest/gtest.h>

#include "server/ServerTestSupport.h"

namespace {

// One command line to run: the program, its arguments, the exit status it must end with, and a
// piece of text each of its two outputs must contain.
struct TCase {
    const char* what;
    const char* program;  // below the stage's bin/
    // Both placeholders are replaced in the loop below with the matching temporary folder; any
    // other argument is passed unchanged.
    std::vector<std::string> args;  // "@DIR" is the installation, "@EMPTY" a folder without OrreryS.ini
    int status;
    // An empty expectation passes by itself, because std::string::find("") returns 0 on any
    // output, even an empty one.
    const char* out;  // must occur in standard output ("" for no check)
    const char* err;  // must occur in standard error ("" for no check)
};

}  // namespace

TEST(Programs, CommandLinesExitStatusesAndMessages) {
    rcstest::TTempInstall install;
    // A second installation whose OrreryS.ini is removed next serves as "@EMPTY", a folder the
    // programs must refuse rather than set up.
    rcstest::TTempInstall empty;
    rcstest::fs::remove(empty.Path("OrreryS.ini"));
    // The same job record is inserted twice below, so the first insert must succeed and the second
    // must hit the scheme it created.
    const std::string record = R"(["Plan", "U001", "20240305", "XQTR37", "ed08.text;", "v", false])";
    // Cases run in order against one shared installation, so "cli insert" must stay before "cli
    // duplicate insert". The table expects status 0 for success, help and version, 2 for a wrong
    // command line, and 1 for an operation that fails after its command line was accepted. "cli
    // refused request" expects status 1 even though the refusal is also printed as a result on
    // standard output.
    const std::vector<TCase> cases = {
        {"server help", "reportcounter-server", {"--help"}, 0, "usage: reportcounter-server --install DIR", ""},
        {"server version", "reportcounter-server", {"--version"}, 0, "reportcounter-server 1.", ""},
        {"server unknown option", "reportcounter-server", {"--frobnicate"}, 2, "", "unknown option --frobnicate"},
        {"server without install", "reportcounter-server", {}, 2, "", "--install DIR is required"},
        {"server on a folder without OrreryS.ini", "reportcounter-server", {"--install", "@EMPTY"}, 1, "",
         "has no OrreryS.ini; give the server installation's folder"},
        {"server bad listen", "reportcounter-server", {"--install", "@DIR", "--listen", "nowhere"}, 2, "",
         "--listen: \"nowhere\" is not HOST:PORT"},
        {"cli help", "reportcounter-cli", {"--help"}, 0, "usage: reportcounter-cli", ""},
        {"cli version", "reportcounter-cli", {"--version"}, 0, "reportcounter-cli 1.", ""},
        {"cli unknown option", "reportcounter-cli", {"--frobnicate"}, 2, "", "unknown option --frobnicate"},
        {"cli no command", "reportcounter-cli", {"--install", "@DIR"}, 2, "",
         "no command given; use call METHOD [ARG ...], provider NAME or bench"},
        {"cli provider without LoadTable", "reportcounter-cli", {"--install", "@DIR", "provider", "pvdConSave"}, 2, "",
         "provider pvdConSave serves nothing before a LoadTable call"},
        {"cli on a folder without OrreryS.ini", "reportcounter-cli", {"--install", "@EMPTY", "call", "SQLType"}, 1, "",
         "has no OrreryS.ini"},
        {"cli unreadable secret file", "reportcounter-cli",
         {"--connect", "127.0.0.1:1", "--secret-file", "/nonexistent/secret", "call", "SQLType"}, 1, "",
         "cannot read the shared-secret file /nonexistent/secret: No such file or directory"},
        {"cli insert", "reportcounter-cli", {"--install", "@DIR", "call", "InsertConTable", record}, 0,
         R"({"result": "")", ""},
        {"cli duplicate insert", "reportcounter-cli", {"--install", "@DIR", "call", "InsertConTable", record}, 1, "",
         "InsertConTable failed: a scheme named \"Plan\" already exists"},
        {"cli delete missing", "reportcounter-cli",
         {"--install", "@DIR", "call", "DeleteConTable", R"(["Nope", "U001", "XQTR37"])"}, 1, "",
         "DeleteConTable failed: no scheme named \"Nope\""},
        {"cli refused request", "reportcounter-cli", {"--install", "@DIR", "call", "Request", "\"job\""}, 1,
         R"({"result": "ERROR")", "Request failed: job request must be an array"},
        {"web help", "webreport-server", {"--help"}, 0, "usage: webreport-server --install DIR", ""},
        {"web version", "webreport-server", {"--version"}, 0, "webreport-server 1.", ""},
        {"web unknown option", "webreport-server", {"--frobnicate"}, 2, "", "unknown option --frobnicate"},
        {"web without install", "webreport-server", {}, 2, "", "--install DIR is required"},
        {"cli bench without daemon", "reportcounter-cli", {"--install", "@DIR", "bench"}, 2, "",
         "bench drives a running daemon: give --connect HOST:PORT"},
    };
    const std::string bin = rcstest::StageDir() + "/bin/";
    for (const TCase& c : cases) {
        std::vector<std::string> args;
        // For example {"--install", "@DIR"} becomes {"--install", <the installation's folder>}.
        for (const std::string& a : c.args) args.push_back(a == "@DIR" ? install.Dir() : a == "@EMPTY" ? empty.Dir() : a);
        // Every program runs with the installation as its working folder and with
        // REPORTCOUNTER_SECRET given an empty value, so a secret set where the tests run cannot
        // change the outcome.
        const auto run = rcstest::RunProgram(bin + c.program, args, install.Dir(), {"REPORTCOUNTER_SECRET="});
        // Each failure names the case and shows standard error, which holds the program's reason
        // for an unexpected status.
        EXPECT_EQ(run.ExitCode, c.status) << c.what << "\n" << run.Err;
        EXPECT_NE(run.Out.find(c.out), std::string::npos) << c.what << "\nout: " << run.Out;
        EXPECT_NE(run.Err.find(c.err), std::string::npos) << c.what << "\nerr: " << run.Err;
    }
    // A folder without OrreryS.ini is not turned into an installation.
    EXPECT_FALSE(rcstest::fs::exists(empty.Path("Data")));
}

// A daemon that wants a secret: the command-line client says how to give one.
TEST(Programs, TheClientSaysHowToGiveASecret) {
    // The installation's settings name a shared secret, so the daemon started from it refuses
    // clients that do not give the same one.
    rcstest::TTempInstall secured("[ReportCounterS]\nSharedSecret=correct horse\n");
    rcstest::TDaemonProcess daemon(secured.Dir());
    const std::string cli = rcstest::StageDir() + "/bin/reportcounter-cli";
    // The first attempt has an empty REPORTCOUNTER_SECRET and no --secret-file, so the client must
    // fail with status 1 and name both ways to give the secret.
    auto run = rcstest::RunProgram(cli, {"--connect", daemon.Endpoint(), "call", "SQLType"}, secured.Dir(),
                                   {"REPORTCOUNTER_SECRET="});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("requires a shared secret; configure the same secret for the client; give it with "
                           "--secret-file FILE or the environment variable REPORTCOUNTER_SECRET"),
              std::string::npos)
        << run.Err;
    // With the secret and --verbose, the connection is reported.
    run = rcstest::RunProgram(cli, {"--connect", daemon.Endpoint(), "--verbose", "call", "SQLType"}, secured.Dir(),
                              {"REPORTCOUNTER_SECRET=correct horse"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Err.find("connected to " + daemon.Endpoint() + " (authenticated)"), std::string::npos) << run.Err;
    // The whole of standard output is compared, one JSON line ending in a newline, so any change
    // to how the client prints a result breaks this check.
    EXPECT_EQ(run.Out, "{\"result\": 3, \"args\": []}\n");
}

// The load tool drives a daemon and checks that every acknowledged write is readable.
TEST(Programs, TheLoadToolReportsAndVerifies) {
    rcstest::TTempInstall install;
    rcstest::TDaemonProcess daemon(install.Dir());
    // Four bench clients for one second, against a daemon whose installation names no secret.
    const auto run = rcstest::RunProgram(rcstest::StageDir() + "/bin/reportcounter-cli",
                                         {"--connect", daemon.Endpoint(), "bench", "--clients", "4", "--seconds", "1"},
                                         install.Dir());
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Each piece must appear somewhere in standard output; their order is not checked.
    for (const char* part : {"clients 4,", "p50 µs", "p99 µs", "insert ", "request ", "load ", "acknowledged writes are readable"})
        EXPECT_NE(run.Out.find(part), std::string::npos) << part << "\n" << run.Out;
    // A "0 of 0" verification would let the readable-writes line pass without anything checked, so
    // it is ruled out.
    EXPECT_EQ(run.Out.find("verified: 0 of 0"), std::string::npos) << run.Out;
}
