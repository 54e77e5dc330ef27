// A person's scheme round trip through the staged erp-host (headless, scripted): the report form
// saves its conditions as a scheme through the scheme dialog, the scheme is renamed in place in
// the list, reopened into the controls and deleted after the confirmation; the transcript shows
// the server store going through exactly these changes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path StageDir() {
    const char* s = std::getenv("XQ_STAGE");
    return s ? fs::path(s) : fs::path(XQ_STAGE_DIR);
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The transcript's server events, one line each, as "Operation args".
std::vector<std::string> ServerCalls(const std::string& transcript) {
    std::vector<std::string> out;
    std::istringstream in(transcript);
    std::string line;
    const std::string opKey = "\"operation\": \"", argsKey = "\"args\": ";
    while (std::getline(in, line)) {
        if (line.find("\"kind\": \"server\"") == std::string::npos) continue;
        const size_t op = line.find(opKey) + opKey.size();
        const std::string name = line.substr(op, line.find('"', op) - op);
        if (name != "InsertConTable" && name != "ChangeConName" && name != "DeleteConTable") continue;
        const size_t a = line.find(argsKey) + argsKey.size();
        // The first two elements of each argument array are enough to tell the calls apart.
        out.push_back(name + " " + line.substr(a, line.find(", \"U001\"", a) - a));
    }
    return out;
}

class SchemeRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xq-hostrun-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::copy(StageDir(), dir / "stage", fs::copy_options::recursive);
        std::error_code ec;
        fs::remove(dir / "stage" / "Data" / "ReportCounterS.db", ec);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int Run(const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        const fs::path install = dir / "stage";
        const std::string command = "cd '" + dir.string() + "' && XQ_PRESENTATION=headless '" +
                                    (install / "bin" / "erp-host").string() + "' --install '" + install.string() +
                                    "' --script script.txt --transcript transcript.json XQTR37 >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        transcript = ReadFile(dir / "transcript.json");
        output = ReadFile(dir / "out.txt") + ReadFile(dir / "err.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    fs::path dir;
    std::string transcript, output;
};

TEST_F(SchemeRun, SavedRenamedReopenedAndDeleted) {
    const int status = Run(R"(type ed05 B2026
click btnInsert
wait-form frmGeneCondition
type edConName Plan1
click btnOk
# Rename in place: F2 on the list item, type the new name, Enter.
focus lstCondition
key Home
key F2
key N
key E
key W
key Enter
set ed05.Text XXX
focus lstCondition
key Home
click btnOpen
expect ed05.Text B2026
answer Yes
click btnDelete
)");
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(ServerCalls(transcript),
              (std::vector<std::string>{R"(InsertConTable [["Plan1")", R"(ChangeConName [["Plan1")",
                                        R"(DeleteConTable [["new")"}));
    EXPECT_NE(transcript.find(R"(["Plan1", "U001", "XQTR37"], ["new", "U001", "XQTR37"])"), std::string::npos);
    EXPECT_NE(transcript.find("确实要删除此方案吗？new"), std::string::npos);
    // The last read of the store: no scheme left.
    const size_t last = transcript.rfind("\"operation\": \"ProviderRead\"");
    ASSERT_NE(last, std::string::npos);
    const std::string tail = transcript.substr(last, transcript.find('\n', last) - last);
    EXPECT_NE(tail.find("\"CREATE_DATE\"], []]"), std::string::npos) << tail;
}

}  // namespace
