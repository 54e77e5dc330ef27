// Scripted runs of the staged erp-host for tests: each test gets a copy of the staged installation
// in a folder of its own (with an empty server store), runs a script there headless and reads the
// transcript and the program's output. Header only; include it as "support/HostRun.h".
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace xqtest {

// The staged installation: XQ_STAGE when set, else the one the test was built beside.
inline std::filesystem::path StageDir() {
    const char* s = std::getenv("XQ_STAGE");
    return s ? std::filesystem::path(s) : std::filesystem::path(XQ_STAGE_DIR);
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HostRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "xq-hostrun-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::filesystem::copy(StageDir(), Install(), std::filesystem::copy_options::recursive);
        // Every test starts from an empty server store.
        std::error_code ec;
        std::filesystem::remove(Install() / "Data" / "ReportCounterS.db", ec);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The copied installation the runs use.
    std::filesystem::path Install() const { return dir / "stage"; }

    // Runs erp-host headless on XQTR37 with the script; answers its exit status (-1 when it did
    // not exit) and leaves the transcript and the standard output and error in the members.
    int Run(const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        const std::string command = "cd '" + dir.string() + "' && XQ_PRESENTATION=headless '" +
                                    (Install() / "bin" / "erp-host").string() + "' --install '" + Install().string() +
                                    "' --script script.txt --transcript transcript.json XQTR37 >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        transcript = ReadFile(dir / "transcript.json");
        output = ReadFile(dir / "out.txt") + ReadFile(dir / "err.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::filesystem::path dir;
    std::string transcript, output;
};

}  // namespace xqtest
