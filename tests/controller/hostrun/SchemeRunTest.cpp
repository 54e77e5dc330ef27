// A person's scheme round trip through the staged erp-host (headless, scripted): the report form
// saves its conditions as a scheme through the scheme dialog, the scheme is renamed in place in
// the list, reopened into the controls and deleted after the confirmation; the transcript shows
// the server store going through exactly these changes.
#include <string>
#include <vector>

#include "support/HostRun.h"

namespace {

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

class SchemeRun : public xqtest::HostRunTest {
protected:
    void SetUp() override {
        xqtest::HostRunTest::SetUp();
        // Tests run at once: the copy starts no web report service on the sample's port.
        const std::filesystem::path ini = Install() / "OrreryS.ini";
        std::string text = xqtest::ReadFile(ini);
        const size_t at = text.find("[WebReport]");
        if (at != std::string::npos) text.insert(at + 11, "\nEnabled=N");
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
    }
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
