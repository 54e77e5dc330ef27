// webreport-server --install DIR [--listen HOST:PORT]
// Runs the web report service of the installation in DIR on its own (the application server
// daemon starts the same service itself) until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/SysUtils.h"
#include "platform/net/RpcSocket.h"
#include "platform/system/ProgramOptions.h"
#include "server/web/WebReportService.h"

namespace {

// Set only by OnSignal and polled by main's wait loop; a volatile sig_atomic_t is the type a
// signal handler may write.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

constexpr const char* kVersion = "webreport-server 1.1";

const char* const kUsage =
    "usage: webreport-server --install DIR [--listen HOST:PORT]\n"
    "       webreport-server --help | --version\n"
    "  Serves the web report viewer (/Server/ReportView.aspx) and the published module files of the\n"
    "  installation in DIR until SIGINT or SIGTERM. Address, site path and published folder come from\n"
    "  [WebReport] of DIR/OrreryS.ini (default 127.0.0.1:2280, /WebReport, S_PKG); --listen overrides the\n"
    "  address (port 0 takes a free one). Prints \"webreport-server: serving URL\" when ready.\n"
    "Exit status: 0 stopped by a signal, 1 it could not start, 2 a wrong command line.\n";

// Prints a command-line error on stderr and yields exit status 2, which main returns directly.
int Usage(const std::string& message) {
    std::fprintf(stderr, "webreport-server: %s\nTry \"webreport-server --help\" for the usage.\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string install, listen;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Help or version ends the run with status 0 even when other arguments follow.
        if (plat::AnswerHelpOrVersion(a, kUsage, kVersion)) return 0;
        if (a != "--install" && a != "--listen") return Usage("unknown option " + a);
        // Each option takes the next argument as its value; given twice, the later value wins.
        if (i + 1 >= argc) return Usage(a + " needs a value");
        (a == "--install" ? install : listen) = argv[++i];
    }
    if (install.empty()) return Usage("--install DIR is required");
    try {
        auto settings = xqweb::TWebReportSettings::FromInstallation(install);
        if (!listen.empty()) {
            try {
                plat::RpcParseEndpoint(listen, settings.Host, settings.Port);
            } catch (const std::exception& e) {
                // A malformed --listen counts as a command-line error (status 2), not as a failed
                // start (status 1).
                return Usage(std::string("--listen: ") + e.what());
            }
        }
        // Each log line of the service goes to stderr, prefixed with the local time down to
        // milliseconds.
        xqweb::TWebReportService service(settings, [](const std::string& line) {
            std::fprintf(stderr, "[%s] %s\n", plat::FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", plat::Now()).c_str(),
                         line.c_str());
        });
        service.Start();
        // Handlers are installed only after Start succeeds, so a signal during start-up still ends
        // the process the default way.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::printf("webreport-server: serving %s\n", service.BaseUrl().c_str());
        // stdout to a pipe is block-buffered, so without the flush a caller waiting for the ready
        // line would not see it.
        std::fflush(stdout);
        while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The wait loop above wakes every 100 ms to check the flag; Stop then runs on this thread,
        // not inside the handler.
        service.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "webreport-server: %s\n", e.what());
        return 1;
    }
}
