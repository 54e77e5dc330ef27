// XQTR37S.so: the server module of report program XQTR37, the expense budget report. The option
// form runs it on the workstation (direct query, report design, web report); the application
// server runs it for queued, timed and periodic jobs, possibly on several threads at once. So it
// holds no state beyond its controller and never touches the form library.
//
// The installation it serves is the folder above its own (S_PKG/XQTR37S.so -> the installation
// with Data/ and Report/), so a server serving another folder than the registry names still
// reads and writes its own installation.
#include <filesystem>
#include <string>

#include "controller/SvrController.h"
#include "platform/core/Exceptions.h"
#include "platform/system/Library.h"
#include "server/xqtr37s/ExpenseJob.h"

namespace {

std::string ModuleInstallation() {
    static const int anchor = 0;
    const std::string self = plat::GetModuleFileNameOf(&anchor);
    if (self.empty()) throw plat::Exception("The expense budget report cannot tell which installation it belongs to.");
    return std::filesystem::path(self).parent_path().parent_path().string();
}

class TExpenseController : public qm::TSvrController {
public:
    std::string GetMessages() override { return fMessages; }

    void Run(const plat::Variant& params) override {
        fMessages.clear();
        try {
            const xqr::TExpenseJob job = xqr::JobFromParameters(params, ModuleInstallation());
            xqr::RunExpenseJob(job);
        } catch (const std::exception& e) {
            // The caller logs the failure, then hands these messages on (an empty text would
            // clear its log, losing the reason).
            fMessages = e.what();
            throw;
        }
    }

private:
    std::string fMessages;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) qm::TSvrController* GetSvrController() {
    return new TExpenseController();
}
