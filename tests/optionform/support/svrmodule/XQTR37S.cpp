// A small server module proving the contract of SvrController.h: it writes the job parameters it
// was given to the file named by XQ_SVR_PROBE_OUT, fails when the job text is "fail", and reports
// its messages.
#include <cstdlib>
#include <fstream>

#include "controller/SvrController.h"
#include "platform/core/Exceptions.h"
#include "platform/core/VariantJson.h"

namespace {

class TProbeController : public qm::TSvrController {
public:
    std::string GetMessages() override { return fMessages; }
    void Run(const plat::Variant& JobParams) override {
        if (const char* out = std::getenv("XQ_SVR_PROBE_OUT")) std::ofstream(out) << plat::VariantToJson(JobParams);
        if (JobParams[0].AsString() == "fail") {
            fMessages = "probe: half done";
            throw plat::Exception("probe: the job failed");
        }
        fMessages = "probe: done";
    }

private:
    std::string fMessages;
};

}  // namespace

extern "C" qm::TSvrController* GetSvrController() { return new TProbeController(); }
