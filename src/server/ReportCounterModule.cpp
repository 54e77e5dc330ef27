// The loadable server module: the class file registers "ReportCounterS.dmReportCounter" with this
// library and its entry CreateReportCounter. The object serves the installation the registry
// names and administers it, as only a process with access to that installation can load it.
// When that installation's OrreryS.ini asks for it ([WebReport] InProcess=Y, the sample's
// choice), the first object also starts the installation's web report service in this process,
// as the daemon does, so the web report button and the viewer addresses of finished jobs work
// without a daemon; it serves as long as the process runs.
#include <cstdlib>
#include <mutex>

#include "platform/core/Automation.h"
#include "server/dmReportCounter.h"
#include "server/web/WebReportService.h"

namespace {

void StartWebReportServiceOnce(const rcs::TServerContext& context) {
    static std::once_flag once;
    std::call_once(once, [&context] {
        auto log = context.Log;
        static xqweb::TWebReportService* service =
            xqweb::StartWebReportService(context.Settings.InstallDir, log, true).release();
        // Stopped before the process ends (its threads must not outlive the program's data).
        if (service) std::atexit([] { service->Stop(); });
    });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) plat::TAutoObject* CreateReportCounter() {
    auto context = rcs::InProcessServerContext();
    StartWebReportServiceOnce(*context);
    return new rcs::TdmReportCounter(context, true);
}
