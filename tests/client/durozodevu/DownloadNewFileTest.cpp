// Bringing a work module up to date through the real download library: the registry switch, the
// file description, the remote name, Abort/Retry, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <memory>

#include "DownloadFixtures.h"
#include "client/portal/LoopbackHttpServer.h"
#include "environment/DURozoDevuNewFileU.h"
#include "environment/KOLTAGeneratorU.h"
#include "platform/core/SysUtils.h"
#include "platform/widgets/Dialogs.h"
#include "platform/headless/HeadlessWidgetSet.h"

namespace fs = std::filesystem;
using namespace dltest;
using namespace plat;
using namespace qm;
using envtest::ReadFile;
using envtest::WriteFile;

namespace {

TDateTime FixedClock() { return EncodeDate(2026, 12, 12) + EncodeTime(22, 0, 0, 0); }

// Fixture for updating one module through the staged download library: the switch is on, the log
// file is cleared, no dialogs are recorded and an old module is in place.
class Update : public envtest::Installation {
protected:
    void SetUp() override {
        envtest::Installation::SetUp();
        LinkStagedLibrary("DURozoDevu.so");
        GoAhead("1");
        SetLogClock(&FixedClock);
        fLog = fs::path(HostProgramFolder()) / "Log" / "Alert_DURozoDevuNewFileU_20261212.log";
        fs::remove(fLog);
        ClearDialogTranscript();
        // The installed module, older than any stamp the tests give.
        fModule = fFolder / "S_PKG" / "XQTR37S.so";
        WriteFile(fModule, "old module");
        // 2026-01-01 is older than the 2026-12-12 stamp that Description gives.
        SetFileTime(fModule, 2026, 1, 1, 0, 0, 0);
        // fZip holds the archive bytes the servers return, with the replacement module inside.
        fZip = ZipBytes(fRoot / "scratch.zip", {{"XQTR37S.so", "new module"}});
    }
    void TearDown() override {
        // The modal driver is cleared because its lambda holds this test's answers.
        if (auto* ws = HeadlessWidgetSet()) ws->SetModalDriver(nullptr);
        SetLogClock(nullptr);
        envtest::Installation::TearDown();
    }
    // Writes the installation key and the update switch; "" leaves the value out, and a null
    // value leaves the switch's key out.
    void GoAhead(const char* value) {
        std::string text = "[HKEY_LOCAL_MACHINE\\Software\\QMB\\Orrery]\nClientPath=" + Folder() +
                           "\nServerPath=" + Folder() + "\n";
        if (value) text += "[HKEY_LOCAL_MACHINE\\Software\\PLQT\\Quillon]\n" + std::string(*value ? "GoAhead=" : "Other=") + value + "\n";
        WriteFile(fRoot / "registry.ini", text);
    }
    // The log is read as empty while no file exists.
    std::string Log() const { return fs::exists(fLog) ? ReadFile(fLog) : ""; }
    // Answers the modal dialogs with these results, one per dialog.
    void Answer(std::vector<TModalResult> answers) {
        THeadlessWidgetSet* ws = HeadlessWidgetSet();
        ASSERT_NE(ws, nullptr);
        // The widgetset may copy the driver for each dialog: the count lives outside it.
        auto next = std::make_shared<size_t>(0);
        ws->SetModalDriver([answers, next](TCustomForm& form) {
            // Dialogs beyond the given answers get mrCancel.
            form.SetModalResult(*next < answers.size() ? answers[(*next)++] : mrCancel);
        });
    }
    std::string Description(const std::string& base) const {
        // Description gives the tagged form, stamped 2026-12-12 10:00:00, for
        // base/S_PKG/XQTR37S.so.
        return "<File><Modify>2026-12-12 10:00:00</Modify><Path>" + base + "/S_PKG/XQTR37S.so</Path></File>";
    }

    fs::path fLog, fModule;
    std::string fZip;
};

// Both description forms yield the same stamp and folder. The folder is the path up to and
// including its last / or \. Missing closing tags yield neither, and a bare file name yields its
// stamp with an empty folder.
TEST(Description, BothFormsGiveTheSameStampAndFolder) {
    struct Case {
        const char* name;
        std::string text, stamp, folder;
    } cases[] = {
        {"tagged", "<Modify>2026-12-12 10:00:00</Modify><Path>http://srv/S_PKG/XQTR37S.so</Path>",
         "2026-12-12 10:00:00", "http://srv/S_PKG/"},
        {"assignment", "Modify = '2026-12-12 10:00:00'\r\nPath = 'http://srv/S_PKG/XQTR37S.so'", "2026-12-12 10:00:00",
         "http://srv/S_PKG/"},
        {"back slashes", "Modify = '20261212' Path = '\\\\srv\\S_PKG\\XQTR37S.DLL'", "20261212", "\\\\srv\\S_PKG\\"},
        {"no closing tags", "<Modify>2026<Path>/srv/x", "", ""},
        {"no folder", "<Modify>1</Modify><Path>XQTR37S.so</Path>", "1", ""},
        {"neither", "nothing here", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescriptionStamp(c.text), c.stamp) << c.name;
        EXPECT_EQ(DescriptionFolder(c.text), c.folder) << c.name;
    }
}

TEST_F(Update, SwitchedOffLeavesTheFileAndAsksNoOne) {
    int requests = 0;
    xqhttp::LoopbackHttpServer server([&](const xqhttp::Request&) {
        ++requests;
        return xqhttp::Response{200, "application/zip", fZip, {}, -1};
    });
    const struct {
        const char* name;
        const char* value;
        bool logged;
    } cases[] = {{"0", "0", false}, {"missing value", "", false}, {"missing key", nullptr, true}, {"2", "2", false}};
    for (const auto& c : cases) {
        GoAhead(c.value);
        fs::remove(fLog);
        std::string error = "before";
        EXPECT_TRUE(UpdateFromDescription(Description(server.BaseUrl()), fModule.string(), error, true)) << c.name;
        EXPECT_EQ(ReadFile(fModule), "old module") << c.name;
        EXPECT_EQ(Log().find("Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH") != std::string::npos, c.logged)
            << c.name;
    }
    GoAhead(" 1 ");  // trimmed
    std::string error;
    EXPECT_TRUE(UpdateFromDescription(Description(server.BaseUrl()), fModule.string(), error, true));
    EXPECT_EQ(ReadFile(fModule), "new module");
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(DialogTranscript().empty());
}

TEST_F(Update, NewerServerCopyIsDownloadedUnderItsLowerCaseNameAndUnpacked) {
    xqhttp::LoopbackHttpServer server([&](const xqhttp::Request& r) {
        // The description names /S_PKG/XQTR37S.so, so only the lowercased name with ".zip" added
        // is served.
        if (r.Target != "/s_pkg/xqtr37s.so.zip") return xqhttp::Response{404, "text/plain", "", {}, -1};
        return xqhttp::Response{200, "application/zip", fZip, {}, -1};
    });
    std::string error = "before";
    ASSERT_TRUE(UpdateFromDescription(Description(server.BaseUrl()), fModule.string(), error, false)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadFile(fModule), "new module");
    EXPECT_EQ(ReadFile(fRoot / "tmp" / "XQTR37S.so.zip"), fZip);  // the archive stays in the temporary folder
    EXPECT_TRUE(Leftovers(fModule.parent_path(), ".unzip-").empty());
    ASSERT_EQ(server.Requests().size(), 1u);

    // Now current: nothing is fetched again.
    EXPECT_TRUE(UpdateFromDescription(Description(server.BaseUrl()), fModule.string(), error, false));
    EXPECT_EQ(server.Requests().size(), 1u);

    // The folder given without its separator gets one.
    SetFileTime(fModule, 2026, 1, 1, 0, 0, 0);
    EXPECT_TRUE(DownloadNewFile("2026-12-12 10:00:00", " " + server.BaseUrl() + "/S_PKG ", fModule.string(), false, error))
        << error;
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].Target, "/s_pkg/xqtr37s.so.zip");
    EXPECT_TRUE(DialogTranscript().empty());
}

// The first request gets 503 and the one dialog is answered Retry. The second request repeats the
// same target and headers and succeeds. The dialog text is "DownLoad new file[module] failed."
// followed by the library's message.
TEST_F(Update, RetryRepeatsTheSameDownload) {
    int calls = 0;
    xqhttp::LoopbackHttpServer server([&](const xqhttp::Request&) {
        if (++calls == 1) return xqhttp::Response{503, "text/plain", "", {}, -1};
        return xqhttp::Response{200, "application/zip", fZip, {}, -1};
    });
    Answer({mrRetry});
    std::string error;
    ASSERT_TRUE(UpdateFromDescription(Description(server.BaseUrl()), fModule.string(), error, true)) << error;
    EXPECT_EQ(ReadFile(fModule), "new module");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Target, requests[0].Target);
    EXPECT_EQ(requests[1].Headers, requests[0].Headers);
    ASSERT_EQ(DialogTranscript().size(), 1u);
    const TDialogRecord& dialog = DialogTranscript()[0];
    EXPECT_EQ(dialog.Kind, "error");
    EXPECT_EQ(dialog.Buttons, (std::vector<std::string>{"Abort", "Retry"}));
    EXPECT_EQ(dialog.Text, "DownLoad new file[" + fModule.string() + "] failed. HTTP status 503: " + server.BaseUrl() +
                               "/s_pkg/xqtr37s.so.zip");
}

// 500 and then 404, answered Retry and then Abort: two dialogs, and the returned error and log
// line give the last failure (404). Without interaction one more request (calls reaches 3) ends it
// without a dialog.
TEST_F(Update, AbortEndsWithTheLastFailure) {
    int calls = 0;
    xqhttp::LoopbackHttpServer server([&](const xqhttp::Request&) {
        return xqhttp::Response{++calls == 1 ? 500 : 404, "text/plain", "", {}, -1};
    });
    Answer({mrRetry, mrAbort});
    std::string error;
    EXPECT_FALSE(UpdateFromDescription(Description(server.BaseUrl()), fModule.string(), error, true));
    const std::string last = "DownLoad new file[" + fModule.string() + "] failed. HTTP status 404: " +
                             server.BaseUrl() + "/s_pkg/xqtr37s.so.zip";
    EXPECT_EQ(error, last);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(DialogTranscript().size(), 2u);
    EXPECT_EQ(DialogTranscript()[1].Text, last);
    EXPECT_EQ(ReadFile(fModule), "old module");
    EXPECT_NE(Log().find("] " + last), std::string::npos) << Log();

    // Not interactive: the first failure ends it, without a dialog.
    ClearDialogTranscript();
    EXPECT_FALSE(UpdateFromDescription(Description(server.BaseUrl()), fModule.string(), error, false));
    EXPECT_EQ(error, last);
    EXPECT_TRUE(DialogTranscript().empty());
    EXPECT_EQ(calls, 3);
}

// A local path on a network share is refused before any request. An archive holding "../x" is
// fetched once and then refused at unpacking with the "Unzip new file[...] failed." text. Each
// failure is logged, and neither changes the module or writes x beside it.
TEST_F(Update, RefusedUpdatesFailWithTheirTextAndALogLine) {
    int requests = 0;
    xqhttp::LoopbackHttpServer server([&](const xqhttp::Request& r) {
        ++requests;
        if (r.Target == "/evil/xqtr37s.so.zip")
            return xqhttp::Response{
                200, "application/zip",
                ZipBytes(fRoot / "evil.zip", {{"XQTR37S.so", "new module"}, {"../x", "outside"}}), {}, -1};
        return xqhttp::Response{200, "application/zip", fZip, {}, -1};
    });
    struct Case {
        const char* name;
        std::string folder, local, error;
        int requests;
    } cases[] = {
        {"network file", server.BaseUrl() + "/S_PKG/", "\\\\fileserver\\S_PKG\\XQTR37S.so",
         "Net File can't update![\\\\fileserver\\S_PKG\\XQTR37S.so]", 0},
        {"archive leaving the folder", server.BaseUrl() + "/EVIL/", fModule.string(),
         "Unzip new file[" + fModule.string() + "] failed. Entry \"../x\" leaves the destination folder; nothing unpacked",
         1},
    };
    for (const Case& c : cases) {
        fs::remove(fLog);
        requests = 0;
        std::string error;
        EXPECT_FALSE(DownloadNewFile("2026-12-12 10:00:00", c.folder, c.local, false, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(requests, c.requests) << c.name;
        EXPECT_NE(Log().find("] " + c.error), std::string::npos) << c.name;
    }
    EXPECT_EQ(ReadFile(fModule), "old module");
    EXPECT_FALSE(fs::exists(fFolder / "x"));
}

// Without the library, DownloadNewFile fails at its first lookup even in interactive mode, so the
// port 1 address is never used and no dialog appears. A default TDURozoDevu reports each missing
// function by name.
TEST_F(Update, MissingLibraryFailsWithItsNotFoundText) {
    fs::remove(fFolder / "ext" / "DURozoDevu.so");
    std::string error;
    EXPECT_FALSE(DownloadNewFile("2026-12-12 10:00:00", "http://127.0.0.1:1/S_PKG/", fModule.string(), true, error));
    EXPECT_EQ(error, "function DuRozoDevu.CompareFileToDown not found!");
    EXPECT_NE(Log().find("function DuRozoDevu.CompareFileToDown not found!"), std::string::npos);
    TDURozoDevu none;
    EXPECT_FALSE(none.DownloadFile("a", "b", error));
    EXPECT_EQ(error, "function DuRozoDevu.DURozoDevuFile not found!");
    EXPECT_FALSE(none.Unzip("a", "b", error));
    EXPECT_EQ(error, "function DuRozoDevu.UnZipFilesOrDir not found!");
    EXPECT_TRUE(DialogTranscript().empty());
}

}  // namespace
