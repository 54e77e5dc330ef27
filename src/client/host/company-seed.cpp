// company-seed OUT.sqlite [--web-site URL]
//
// Writes the sample company's database (company C01, database DB1) to OUT.sqlite. The build
// runs it to put Data/DB1.sqlite into the staged installation; run it again to reset a sample
// installation's data, or with --web-site to point the web report configuration elsewhere.
#include <iostream>
#include <string>

#include "client/host/CompanyDb.h"

int main(int argc, char** argv) {
    std::string out, site = host::DefaultWebReportSite;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--web-site" && i + 1 < argc) site = argv[++i];
        else if (a == "--help" || a == "-h" || (!a.empty() && a[0] == '-') || !out.empty()) {
            std::cerr << "usage: company-seed OUT.sqlite [--web-site URL]\n"
                         "Writes the sample company's database (company C01) to OUT.sqlite, replacing it.\n"
                         "--web-site URL   the web report site stored in CMSMA (default "
                      << host::DefaultWebReportSite << ")\n";
            return a == "--help" || a == "-h" ? 0 : 2;
        } else out = a;
    }
    if (out.empty()) {
        std::cerr << "usage: company-seed OUT.sqlite [--web-site URL]\n";
        return 2;
    }
    try {
        host::CreateSampleCompany(out, site);
    } catch (const std::exception& e) {
        std::cerr << "company-seed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
