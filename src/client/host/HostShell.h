#pragma once
// erp-host: loads a report program's option module from the installation, gives its controller
// the host application object, initialises it, shows its form modally (real windows, or headless
// driven by a script), and reports ResultCode and ResultValue. See docs/erp-host.md.
#include <optional>
#include <stdexcept>
#include <string>

namespace host {

enum class TPresentationChoice { Auto, Qt, Headless };

struct THostOptions {
    std::string Install;                    // empty: the installation the program belongs to
    std::string User = "U001";
    std::string Company = "C01";
    std::string Db = "DB1";
    std::optional<std::string> ParamsJson;  // exactly this array goes to Initialize
    TPresentationChoice Presentation = TPresentationChoice::Auto;
    std::string Script;                     // a file, or "-" for standard input
    std::string Transcript;                 // where the JSON transcript goes ("-" standard output)
    std::string Program;                    // XQTR37
    // How long to wait, once the form is gone, for the jobs of the run that are due now; unset:
    // 300 s when the server runs in this process (it runs them), else 0 (a daemon runs them).
    std::optional<int> JobWaitSec;
    bool Help = false;
    bool Version = false;
    bool ShowPresentation = false;  // --presentation: print the choice of a person's run and end
};

// A command line that cannot run (exit status 2).
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

THostOptions ParseHostOptions(int argc, char** argv);
std::string HostHelpText();
std::string HostVersionText();
// Runs the program; answers the exit status (0 every expectation held, 1 something failed,
// 2 a usage error).
int RunHost(const THostOptions& options);

}  // namespace host
