// The daemon is multi-threaded and shows no windows: the libraries it loads while it serves calls,
// schedules and runs its web report service are the platform's and the environment's without forms,
// never the form model (which runs on one user-interface thread).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/net/RpcClient.h"
#include "server/ServerTestSupport.h"
#include "server/dmReportCounter.h"

using namespace plat;

namespace {

// The file names of the shared objects mapped into a process.
std::set<std::string> MappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> names;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            names.insert(line.substr(slash + 1));
    }
    return names;
}

}  // namespace

TEST(DaemonLibraries, ServingCallsAndJobsLoadsNoFormCode) {
    rcstest::TTempInstall install("[Scheduler]\nPollMs=100\n[WebReport]\nListen=127.0.0.1:0\n");
    rcstest::TDaemonProcess daemon(install.Dir());
    TAutoObjectPtr server = RpcConnectObject("127.0.0.1", daemon.Port(), rcs::kServerClassName);
    EXPECT_EQ(server->Call("SQLType").AsInteger(), rcs::kSqlTypeSqlite);
    EXPECT_FALSE(server->Call("Request", {rcstest::MakeJobRequest()}).AsString().empty()) << "a queued job";

    const std::set<std::string> loaded = MappedLibraries(daemon.Pid());
    ASSERT_TRUE(daemon.Alive()) << daemon.ErrLog();
    const struct {
        const char* library;
        bool wanted;
    } cases[] = {
        {"libplatform-base.so", true},  // core, system, xml, the wire protocol
        {"libqmbase.so", true},         // text routines, settings, the log writer
        {"libplatform.so", false},      // class model, graphics, forms, widgets
        {"libplatform-qt.so", false},
        {"libqmenv.so", false},  // the environment with its localised forms
        {"libqmcontrols.so", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loaded.count(c.library) == 1, c.wanted)
            << c.library << (c.wanted ? " is not loaded" : " is loaded") << " by the daemon";
}
