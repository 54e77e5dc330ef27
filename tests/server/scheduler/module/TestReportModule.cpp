// A report module for the scheduler's tests (class "XQTESTS.Class1"): writes its job parameters
// into the run's output folder and appends the job's report number to runs.log in the
// installation, so tests see what ran, in which order and with which values. An option value
// "FAIL" makes the run raise, "CRASH" makes the process die.
#include <cstdlib>
#include <fstream>

#include "controller/SvrController.h"
#include "platform/core/Exceptions.h"
#include "platform/core/VariantJson.h"

namespace {

bool Holds(const plat::Variant& v, const std::string& text) {
    if (v.IsArray()) {
        for (const plat::Variant& item : v.Elements())
            if (Holds(item, text)) return true;
        return false;
    }
    return v.IsText() && v.AsString() == text;
}

class TTestController : public qm::TSvrController {
public:
    std::string GetMessages() override { return fMessages; }
    void Run(const plat::Variant& params) override {
        const int count = params.ElementCount(1);
        const std::string output = params[count - 1].AsString();
        const std::string reportNo = params[count == 13 ? int{qm::sjpJobNo} : int{qm::sbpJobNo}].AsString();
        std::ofstream(output + "/params.json") << plat::VariantToJson(params);
        std::ofstream(output + "/../../runs.log", std::ios::app) << reportNo << "\n";
        fMessages = "report " + reportNo + " written";
        const plat::Variant& values = params[count == 13 ? int{qm::sjpValues} : int{qm::sbpValues}];
        if (Holds(values, "CRASH")) std::abort();
        if (Holds(values, "FAIL")) throw plat::Exception("the test module was asked to fail");
    }

private:
    std::string fMessages;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) qm::TSvrController* GetSvrController() {
    return new TTestController();
}
