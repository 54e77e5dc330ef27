// platform-selfcheck's command line: help and version on standard output, wrong use named with
// status 2, a stage folder as its one argument.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Stage() {
    const char* v = std::getenv("XQ_STAGE");  // else this build's stage, for runs by hand
    return v && *v ? v : XQ_STAGE_DIR;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TRunCase {
    const char* name;
    const char* args;
    int status;
    const char* out;
    const char* err;
};
class SelfCheckRuns : public ::testing::TestWithParam<TRunCase> {};

TEST_P(SelfCheckRuns, ExitStatusAndMessage) {
    fs::path dir = fs::temp_directory_path() / ("selfcheck-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string cmd = Stage() + "/bin/platform-selfcheck " + GetParam().args + " >" + (dir / "out.txt").string() +
                      " 2>" + (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    const std::string out = Read(dir / "out.txt"), err = Read(dir / "err.txt");
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), GetParam().status) << out << err;
    EXPECT_NE(out.find(GetParam().out), std::string::npos) << out;
    EXPECT_NE(err.find(GetParam().err), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelfCheckRuns,
    ::testing::Values(TRunCase{"Help", "--help", 0, "usage: platform-selfcheck [STAGE]", ""},
                      TRunCase{"ShortHelp", "-h", 0, "usage: platform-selfcheck", ""},
                      TRunCase{"Version", "--version", 0, "platform-selfcheck 1.1", ""},
                      TRunCase{"UnknownOption", "--stage /tmp", 2, "", "unknown option --stage"},
                      TRunCase{"TwoStages", "/tmp /var", 2, "", "too many arguments (/var)"},
                      // A folder that is no installation: the checks of the installation fail.
                      TRunCase{"NoInstallation", "/nonexistent-stage", 1, "FAIL", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
