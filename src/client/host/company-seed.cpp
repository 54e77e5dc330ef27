// company-seed OUT.sqlite [--web-site URL]
//
// Writes the sample company's database (company C01, database DB1) to OUT.sqlite. The build
// runs it to put Data/DB1.sqlite into the staged installation; run it again to reset a sample
// installation's data, or with --web-site to point the web report configuration elsewhere.
#include <iostream>
#include <string>

#include "client/host/CompanyDb.h"
#include "platform/system/ProgramOptions.h"

namespace {

constexpr const char* kVersion = "company-seed 1.1";

const std::string& UsageText() {
    static const std::string text = std::string(
        "usage: company-seed OUT.sqlite [--web-site URL]\n"
        "       company-seed --help | --version\n"
        "Writes the sample company's database (company C01) to OUT.sqlite, replacing it.\n"
        "  --web-site URL   the web report site stored in CMSMA (default ") +
        host::DefaultWebReportSite + ")\n"
        "Exit status: 0 written, 1 it could not be written, 2 a wrong command line.\n";
    return text;
}

int Usage(const std::string& message) {
    std::cerr << "company-seed: " << message << "\nTry \"company-seed --help\" for the usage.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, site = host::DefaultWebReportSite;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (plat::AnswerHelpOrVersion(a, UsageText().c_str(), kVersion)) return 0;
        if (a == "--web-site") {
            if (i + 1 >= argc) return Usage("--web-site needs a value");
            site = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (!out.empty()) {
            return Usage("only one OUT.sqlite may be given (" + out + ", " + a + ")");
        } else {
            out = a;
        }
    }
    if (out.empty()) return Usage("OUT.sqlite is required");
    try {
        host::CreateSampleCompany(out, site);
    } catch (const std::exception& e) {
        std::cerr << "company-seed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
