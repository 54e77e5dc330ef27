// portal-standin [--port N] [--path /PortalWS] [--users FILE] [--shape escaped|element]
//
// Serves the portal's "PORTAL.getAllUser" on 127.0.0.1 until it is stopped (SIGINT/SIGTERM), for
// the sample installation: its company database names http://127.0.0.1:2290/PortalWS. Without
// --users it knows the sample company's users (C01).
#include <charconv>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

#include "client/portal/PortalStandIn.h"
#include "platform/system/ProgramOptions.h"

namespace {

// Set only by OnSignal. The main loop tests it each time pause returns, so SIGINT or SIGTERM ends
// the loop.
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

constexpr const char* kVersion = "portal-standin 1.1";

constexpr const char* kUsage =
    "usage: portal-standin [--port N] [--path /PortalWS] [--users FILE] [--shape escaped|element]\n"
    "       portal-standin --help | --version\n"
    "Answers PORTAL.getAllUser on 127.0.0.1 (default port 2290) with the sample company's users\n"
    "or those of FILE (lines company<TAB>id<TAB>name) until SIGINT or SIGTERM; prints\n"
    "\"portal-standin: URL\" when ready.\n"
    "Exit status: 0 stopped by a signal, 1 it could not start, 2 a wrong command line.\n";

// Reports a command-line error on standard error and yields exit status 2, which main returns
// directly.
int Usage(const std::string& message) {
    std::cerr << "portal-standin: " << message << "\nTry \"portal-standin --help\" for the usage.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 2290;
    std::string path = "/PortalWS", usersFile;
    xqhttp::AnswerShape shape = xqhttp::AnswerShape::kEscaped;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help and version are answered wherever they appear, ending the program with status 0
        // before any later argument is checked.
        if (plat::AnswerHelpOrVersion(arg, kUsage, kVersion)) return 0;
        const bool hasValue = i + 1 < argc;
        // A value-taking option given as the last argument is refused here, so the branches below
        // can read argv[++i] without going past argc.
        if ((arg == "--port" || arg == "--path" || arg == "--users" || arg == "--shape") && !hasValue)
            return Usage(arg + " needs a value");
        if (arg == "--port") {
            const std::string v = argv[++i];
            // The whole text must be a number in range. For "80x", from_chars stops at x, so end
            // differs from the string's end and the option is refused.
            const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), port);
            if (error != std::errc() || end != v.data() + v.size() || port < 0 || port > 65535)
                return Usage("--port needs a port number from 0 to 65535, got " + v);
        } else if (arg == "--path" && hasValue) {
            path = argv[++i];
        } else if (arg == "--users" && hasValue) {
            usersFile = argv[++i];
        } else if (arg == "--shape" && hasValue) {
            const std::string s = argv[++i];
            // Only "element" changes the shape; "escaped" keeps the default and anything else is
            // an error.
            if (s == "element")
                shape = xqhttp::AnswerShape::kElement;
            else if (s != "escaped")
                return Usage("--shape is escaped or element, got " + s);
        } else {
            return Usage("unknown option " + arg);
        }
    }
    try {
        // An unreadable users file raises std::runtime_error, which the catch below turns into
        // exit status 1.
        auto users = usersFile.empty() ? xqhttp::PortalStandIn::SampleUsers() : xqhttp::PortalStandIn::ReadUsers(usersFile);
        xqhttp::PortalStandIn portal(std::move(users), shape, path);
        // The server is declared after portal, so it is destroyed first and never outlives the
        // answerer its lambda refers to.
        xqhttp::LoopbackHttpServer server([&portal](const xqhttp::Request& r) { return portal.Answer(r); }, port);
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        // The ready line ends with endl, so it is flushed before the program starts waiting.
        std::cout << "portal-standin: " << server.BaseUrl() << path << std::endl;
        while (!stopRequested) pause();
        server.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "portal-standin: " << e.what() << "\n";
        return 1;
    }
}
