// "QueueManagerC.Class1" created by class name from a class file naming the built library, as the
// report forms create it: OpenReport finds reports by number and user in the installations the
// registry names and opens them through the shell (a hook records what would be opened).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Automation.h"
#include "platform/system/Shell.h"
#include "server/xqtr37s/ReportFiles.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

// Each test works in its own folder, named by process id, with a server and a client installation.
// A registry file names both, and a class file maps QueueManagerC.Class1 to the built library.
// Environment variables point the platform at these files. A shell hook stands in for the desktop,
// so nothing is really opened.
class QueueManager : public ::testing::Test {
protected:
    void SetUp() override {
        fRoot = fs::temp_directory_path() / ("xq-queue-" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "server");
        fs::create_directories(fRoot / "client");
        // ServerPath and ClientPath are the two installations that OpenReport searches for a
        // report.
        std::ofstream(fRoot / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\QMB\\Orrery]\nServerPath="
                                               << (fRoot / "server").string() << "\nClientPath="
                                               << (fRoot / "client").string() << "\n";
        // The class entry names the library path, then after ';' the function that creates the
        // object.
        std::ofstream(fRoot / "Classes.ini") << "[Classes]\nQueueManagerC.Class1=" << QUEUEMANAGER_PATH
                                              << ";CreateQueueManager\n";
        setenv("XQ_REGISTRY", (fRoot / "registry.ini").c_str(), 1);
        setenv("XQ_CLASSES", (fRoot / "Classes.ini").c_str(), 1);
        setenv("XQ_PRESENTATION", "qt", 1);  // a desktop: reports are opened
        // The hook records each file it is asked to open and answers fShellAnswer. A test can set
        // fShellAnswer before calling Open to make opening fail.
        SetShellOpenHook([this](const TShellRequest& r) {
            fOpened.push_back(r.File);
            return fShellAnswer;
        });
    }
    // The hook and the variables are reset so that later tests in the same process do not reach
    // into this folder, which is then removed.
    void TearDown() override {
        SetShellOpenHook({});
        unsetenv("XQ_REGISTRY");
        unsetenv("XQ_CLASSES");
        unsetenv("XQ_PRESENTATION");
        fs::remove_all(fRoot);
    }
    // Writes a small HTML report at the path ReportFilesFor gives for this installation, user and
    // number. It returns that path so tests can compare it with what was opened and with
    // LastReport.
    std::string Produce(const std::string& install, const std::string& user, const std::string& number) {
        const std::string file = xqr::ReportFilesFor((fRoot / install).string(), user, number).ReportFile;
        xqr::WriteFileAtomically(file, "<html>report</html>");
        return file;
    }
    // The argument the report forms pass: [[job text, report number, UserID, number], UserID, True].
    static Variant Request(const Variant& jobText, const Variant& number, const Variant& user, const Variant& outerUser) {
        return VarArrayOf({VarArrayOf({jobText, number, user, Variant(0)}), outerUser, Variant(true)});
    }
    // A new object is created for every call, so nothing carries over between cases except the
    // files and the environment. LastReport is read after OpenReport has run.
    int Open(const Variant& request) {
        Variant qm = CreateOleObject("QueueManagerC.Class1");
        Variant result = OleCall(qm, "OpenReport", {request});
        fLast = VarToStr(OleGet(qm, "LastReport"));
        return result.AsInteger();
    }
    fs::path fRoot;
    std::vector<std::string> fOpened;
    int fShellAnswer = SE_OK;
    std::string fLast;
};

// The report number is the job number followed by a four-digit run number: 00000042 and 0001 give
// 000000420001.
TEST_F(QueueManager, OpensTheReportWithTheDesktopViewer) {
    const std::string file = Produce("server", "U001", "000000420001");
    EXPECT_EQ(Open(Request(Variant("00000042"), Variant("000000420001"), Variant("U001"), Variant("U001"))), 0);
    ASSERT_EQ(fOpened.size(), 1u);
    EXPECT_EQ(fOpened[0], file);
    EXPECT_EQ(fLast, file);
}

// The results seen here: 0 when the report is found, 1 when this user has no such report, 2 when
// the request has no user or no number or is not an array. The next test adds 3, for when the
// shell cannot open the file.
TEST_F(QueueManager, FindsTheReportFromWhatTheFormPasses) {
    struct TCase {
        const char* Name;
        Variant Request;
        int Result;
        std::string Opened;
    };
    const std::string server = Produce("server", "U001", "000000500001");
    const std::string client = Produce("client", "U002", "000000510001");
    // A four-digit number with no job number before it. It is found even though the job text is
    // empty.
    const std::string direct = Produce("server", "U001", "0001");  // a direct query of a program not logged
    const std::vector<TCase> cases = {
        {"number from the job text", Request(Variant("00000050"), Variant(""), Variant("U001"), Variant("U001")), 0, server},
        {"user from the outer array", Request(Variant("00000050"), Variant("000000500001"), Variant(), Variant("U001")),
         0, server},
        {"in the client installation", Request(Variant("00000051"), Variant("000000510001"), Variant("U002"), Variant("U002")),
         0, client},
        {"empty job text", Request(Variant(""), Variant("0001"), Variant("U001"), Variant("U001")), 0, direct},
        {"another user's report", Request(Variant("00000050"), Variant("000000500001"), Variant("U002"), Variant("U002")),
         1, ""},
        {"not produced", Request(Variant("00000052"), Variant("000000520001"), Variant("U001"), Variant("U001")), 1, ""},
        {"no user", Request(Variant("00000050"), Variant("000000500001"), Variant(""), Variant("")), 2, ""},
        {"no number", Request(Variant(""), Variant(""), Variant("U001"), Variant("U001")), 2, ""},
        {"not an array", Variant("000000500001"), 2, ""},
        {"an empty array", VarArrayOf({}), 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fOpened.clear();
        EXPECT_EQ(Open(c.Request), c.Result);
        // A file is opened only in the cases that expect one. LastReport holds that file's path,
        // and it is empty whenever nothing was found.
        EXPECT_EQ(fOpened, c.Opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Opened});
        EXPECT_EQ(fLast, c.Opened);
    }
}

// The hook's SE_ERR_NOASSOC answer comes back from OpenReport as result 3, even though the report
// exists.
TEST_F(QueueManager, SaysWhenTheDesktopCannotOpenIt) {
    Produce("server", "U001", "000000600001");
    fShellAnswer = SE_ERR_NOASSOC;
    EXPECT_EQ(Open(Request(Variant("00000060"), Variant("000000600001"), Variant("U001"), Variant("U001"))), 3);
}

// With the headless presentation a report that is found still gives 0 and is named in LastReport,
// but the shell is never asked to open it. A report that was never produced still gives 1.
TEST_F(QueueManager, HeadlessRunsOpenNothing) {
    const std::string file = Produce("server", "U001", "000000700001");
    setenv("XQ_PRESENTATION", "headless", 1);
    EXPECT_EQ(Open(Request(Variant("00000070"), Variant("000000700001"), Variant("U001"), Variant("U001"))), 0);
    EXPECT_TRUE(fOpened.empty());
    EXPECT_EQ(fLast, file);
    EXPECT_EQ(Open(Request(Variant("00000071"), Variant("000000710001"), Variant("U001"), Variant("U001"))), 1);
}

}  // namespace
