// reportcounter-server --install DIR [--listen HOST:PORT] [--idle-timeout SEC] [--read-timeout SEC]
// Serves the installation in DIR over TCP until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>

#include "environment/KOLTAGeneratorU.h"
#include "platform/core/SysUtils.h"
#include "server/JobScheduler.h"
#include "server/ReportCounterDaemon.h"
#include "platform/system/ProgramOptions.h"
#include "server/web/WebReportService.h"

using namespace plat;

namespace {

std::atomic<bool>* gStop = nullptr;

void OnSignal(int) {
    if (gStop) gStop->store(true);
}

constexpr const char* kVersion = "reportcounter-server 1.1 (protocol 1)";

const char* const kUsage =
    "usage: reportcounter-server --install DIR [--listen HOST:PORT] [--idle-timeout SEC] [--read-timeout SEC]\n"
    "       reportcounter-server --help | --version\n"
    "  Serves the application server of the installation in DIR (its OrreryS.ini, Data/ and Log/)\n"
    "  until SIGINT or SIGTERM, and runs its jobs.\n"
    "  Default listen address: 127.0.0.1 and the ServerPort of OrreryS.ini; --listen 127.0.0.1:0\n"
    "  takes a free port. Prints \"reportcounter-server: listening on HOST:PORT\" when ready.\n"
    "Exit status: 0 stopped by a signal, 1 it could not start, 2 a wrong command line.\n";

int Usage(const std::string& message) {
    std::fprintf(stderr, "reportcounter-server: %s\nTry \"reportcounter-server --help\" for the usage.\n",
                 message.c_str());
    return 2;
}

int ParseSeconds(const char* text, const char* option) {
    int value = 0;
    if (!TryStrToInt(text, value) || value < 1 || value > 86400) {
        std::fprintf(stderr, "reportcounter-server: %s needs a number of seconds from 1 to 86400, got \"%s\"\n",
                     option, text);
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    std::string install, listen;
    int idle = 0, read = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (AnswerHelpOrVersion(a, kUsage, kVersion)) return 0;
        const bool takesValue = a == "--install" || a == "--listen" || a == "--idle-timeout" || a == "--read-timeout";
        if (!takesValue) return Usage("unknown option " + a);
        if (i + 1 >= argc) return Usage(a + " needs a value");
        const char* value = argv[++i];
        if (a == "--install") install = value;
        else if (a == "--listen") listen = value;
        else if (a == "--idle-timeout") idle = ParseSeconds(value, "--idle-timeout");
        else read = ParseSeconds(value, "--read-timeout");
    }
    if (install.empty()) return Usage("--install DIR is required");

    try {
        rcs::TServerSettings settings = rcs::TServerSettings::FromInstallation(install, true);
        if (!listen.empty()) {
            try {
                RpcParseEndpoint(listen, settings.ListenHost, settings.Port);
            } catch (const EConvertError& e) {
                return Usage(std::string("--listen: ") + e.what());
            }
        }
        if (idle) settings.IdleTimeoutSec = idle;
        if (read) settings.ReadTimeoutSec = read;

        // The log goes into the installation served (its Log/ folder), whichever the registry names.
        static std::mutex logLock;
        const std::string logBase = settings.InstallDir;
        auto log = [logBase](const std::string& line) {
            {
                std::lock_guard<std::mutex> guard(logLock);
                std::fprintf(stderr, "[%s] %s\n", FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", Now()).c_str(),
                             line.c_str());
            }
            qm::WriteLog(logBase, "ReportCounterS", line, "D");
        };
        auto context = rcs::MakeServerContext(settings, log);
        // Opening one store connection up front creates and migrates the store before anyone
        // connects, and fails early when the store cannot be used.
        { rcs::TReportStore probe(settings.StoreFile, settings.BusyTimeoutMs); }

        rcs::TReportCounterDaemon daemon(context, rcs::TDaemonOptions::FromSettings(settings));
        daemon.Listen();
        // The daemon runs the installation's jobs; jobs stored through it wake the scheduler.
        rcs::TJobScheduler scheduler(context, rcs::TSchedulerOptions::FromSettings(settings));
        context->Jobs->Set([&scheduler] { scheduler.Wake(); });
        scheduler.Start();
        // The installation's web report service (viewer pages, published module files); one that
        // cannot start is logged and the daemon serves its clients without it.
        auto web = xqweb::StartWebReportService(settings.InstallDir, log);
        gStop = &daemon.StopFlag();
        struct sigaction sa{};
        sa.sa_handler = OnSignal;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        std::signal(SIGPIPE, SIG_IGN);
        std::printf("reportcounter-server: listening on %s\n", daemon.Address().c_str());
        std::fflush(stdout);
        daemon.Run();
        context->Jobs->Set({});
        scheduler.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reportcounter-server: %s\n", e.what());
        return 1;
    }
}
