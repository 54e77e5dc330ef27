#pragma once
// Fixtures of the host tests: a scratch installation holding a fresh sample company database, and
// a modal driver that answers the host's windows the way a person would.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "client/host/CompanyDb.h"
#include "client/host/HostApp.h"
#include "platform/headless/HeadlessWidgetSet.h"

namespace hosttest {

namespace fs = std::filesystem;

inline fs::path StageDir() {
    const char* s = std::getenv("XQ_STAGE");
    return s && *s ? fs::path(s) : fs::path(XQ_STAGE_DIR);
}

// A folder below the temporary folder, removed with the object.
class TScratch {
public:
    TScratch() {
        std::string tmpl = (fs::temp_directory_path() / "xqhost-test-XXXXXX").string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back(0);
        fPath = mkdtemp(name.data());
    }
    ~TScratch() {
        std::error_code ec;
        fs::remove_all(fPath, ec);
    }
    const fs::path& Path() const { return fPath; }

private:
    fs::path fPath;
};

// Turns the web report service of an installation copied from the stage off (the sample starts
// it inside erp-host): tests running at once must not fight over its port.
inline void DisableWebReport(const fs::path& orreryS) {
    std::ifstream in(orreryS, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("[WebReport]");
    text = at == std::string::npos ? text + "\n[WebReport]\nEnabled=N\n"
                                   : text.insert(at + std::string("[WebReport]").size(), "\nEnabled=N");
    std::ofstream(orreryS, std::ios::binary | std::ios::trunc) << text;
}

// The sample company, written once per test program into its own installation folder.
inline const fs::path& SampleInstall() {
    static TScratch scratch;
    static bool made = [] {
        host::CreateSampleCompany((scratch.Path() / "Data" / "DB1.sqlite").string(), host::DefaultWebReportSite);
        return true;
    }();
    (void)made;
    return scratch.Path();
}

inline std::shared_ptr<host::THostApplication> SampleApp(const std::string& codePage = "936") {
    return std::make_shared<host::THostApplication>(host::THostSettings{SampleInstall().string(), "C01", "DB1", codePage});
}

// Installs a modal driver for the test's duration.
class TDriver {
public:
    explicit TDriver(std::function<void(plat::TCustomForm&)> fn) {
        fPrevious = plat::HeadlessWidgetSet()->SetModalDriver(std::move(fn));
    }
    ~TDriver() { plat::HeadlessWidgetSet()->SetModalDriver(fPrevious); }

private:
    plat::THeadlessWidgetSet::TModalDriver fPrevious;
};

}  // namespace hosttest
