// The new-file download of the client (the real download library and update routine) against
// the module files the web report service publishes: a workstation's older module is replaced by
// the server's copy, asked for in lower case and zipped by the service.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "environment/DURozoDevuNewFileU.h"
#include "environment/fixtures/Installation.h"
#include "server/web/WebReportService.h"

namespace fs = std::filesystem;

namespace {

void Age(const fs::path& file, time_t when) {
    utimbuf times{when, when};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
}

class Download : public envtest::Installation {};

TEST_F(Download, AnOlderWorkstationModuleIsReplacedByThePublishedOne) {
    LinkStagedLibrary("DURozoDevu.so");
    Registry({{"ClientPath", Folder()}, {"ServerPath", Folder()}});
    envtest::WriteFile(fRoot / "registry.ini", envtest::ReadFile(fRoot / "registry.ini") +
                                                   "[HKEY_LOCAL_MACHINE\\Software\\PLQT\\Quillon]\nGoAhead=1\n");
    const fs::path local = fFolder / "S_PKG" / "XQTR37S.so";
    envtest::WriteFile(local, "old module");
    Age(local, 1767225600);  // 2026-01-01

    const fs::path server = fRoot / "server";
    envtest::WriteFile(server / "S_PKG" / "XQTR37S.so", "new module");
    xqweb::TWebReportSettings settings;
    settings.InstallDir = server.string();
    settings.Port = 0;
    xqweb::TWebReportService service(settings);
    service.Start();

    // The description a host gives of the server's file, pointing at the service.
    const std::string description =
        "<Modify>2026-12-12 10:00:00</Modify><Path>" + service.BaseUrl() + "/Modules/XQTR37S.so</Path>";
    std::string error;
    ASSERT_TRUE(qm::UpdateFromDescription(description, local.string(), error, false)) << error;
    EXPECT_EQ(envtest::ReadFile(local), "new module");

    // A module the server does not publish fails with the download's reason.
    const fs::path other = fFolder / "S_PKG" / "XQTR99S.so";
    envtest::WriteFile(other, "old");
    Age(other, 1767225600);
    EXPECT_FALSE(qm::UpdateFromDescription(
        "<Modify>2026-12-12 10:00:00</Modify><Path>" + service.BaseUrl() + "/Modules/XQTR99S.so</Path>", other.string(),
        error, false));
    EXPECT_NE(error.find("404"), std::string::npos) << error;
    EXPECT_EQ(envtest::ReadFile(other), "old");
}

}  // namespace
