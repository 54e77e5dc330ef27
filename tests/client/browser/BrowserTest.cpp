// "InternetExplorer.Application" as the installation registers it: created by class name from the
// staged class file, driven the way the report forms drive it. The browser programs are stand-ins
// (empty executables) and the shell's "open" hook records the command instead of starting it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Automation.h"
#include "platform/system/Shell.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// Fixture for the browser tests: SetUp points the class lookup at the staged Classes.ini, makes a
// scratch folder, and swaps in a shell hook that records each open request; TearDown undoes all
// three.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XQ_CLASSES", (std::string(XQ_STAGE_DIR) + "/Classes.ini").c_str(), 1);
        // The process id in the folder name keeps concurrent runs of this test binary from sharing
        // or deleting each other's folder.
        fDir = fs::temp_directory_path() / ("xq-browser-test-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
        // The hook answers SE_OK so the object treats the open as successful. The previous hook is
        // kept so TearDown can restore it, because the lambda captures this and must not outlive
        // the fixture.
        fPrevious = SetShellOpenHook([this](const TShellRequest& r) {
            fRequests.push_back(r);
            return SE_OK;
        });
    }
    void TearDown() override {
        SetShellOpenHook(fPrevious);
        unsetenv("XQ_BROWSER");
        fs::remove_all(fDir);
    }
    // An executable stand-in for a browser program of that name.
    std::string FakeBrowser(const std::string& name) {
        const fs::path p = fDir / name;
        std::ofstream(p) << "#!/bin/sh\nexit 0\n";
        fs::permissions(p, fs::perms::owner_all);
        setenv("XQ_BROWSER", p.c_str(), 1);
        return p.string();
    }
    // What the web report does: properties in this order, then Navigate.
    static void OpenLikeTheReportForm(const Variant& ie, const std::string& url, int bars) {
        // Visible comes first and Navigate last, so every size and bar property is already set
        // when the open request is recorded.
        OlePut(ie, "Visible", true);
        OlePut(ie, "left", Variant(int32_t(0)));
        OlePut(ie, "top", Variant(int32_t(0)));
        OlePut(ie, "height", Variant(int32_t(720)));
        OlePut(ie, "width", Variant(int32_t(1024)));
        OlePut(ie, "menubar", Variant(int32_t(bars)));
        OlePut(ie, "addressbar", Variant(int32_t(bars)));
        OlePut(ie, "toolbar", Variant(int32_t(bars)));
        OleCall(ie, "Navigate", {url});
    }

    fs::path fDir;
    TShellHook fPrevious;
    std::vector<TShellRequest> fRequests;
};

// kUrl holds a space in UserID, and kWire is the same address with only that space written as %20;
// the quotes and the rest are passed unchanged.
const std::string kUrl =
    "http://reports.example/Server/ReportView.aspx?UserID=U 1&CompanyID=C01&IsPageBreak='N'&SendKey=20240305080500";
const std::string kWire =
    "http://reports.example/Server/ReportView.aspx?UserID=U%201&CompanyID=C01&IsPageBreak='N'&SendKey=20240305080500";

}  // namespace

TEST_F(BrowserTest, OpensAWindowOfTheAskedSizeWithoutBars) {
    // One row per browser program and bar setting, with the exact argument string the recorded
    // open request must carry.
    const struct {
        std::string program;
        int bars;
        std::string arguments;  // "{profile}" stands for the private Firefox profile
    } cases[] = {
        {"chromium", 0, "--window-position=0,0 --window-size=1024,720 --app=" + kWire},
        {"chromium", 1, "--window-position=0,0 --window-size=1024,720 --new-window " + kWire},
        {"firefox", 0, "--profile {profile} --width 1024 --height 720 --new-window " + kWire},
        {"firefox-esr", 1, "--width 1024 --height 720 --new-window " + kWire},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " bars " + std::to_string(c.bars));
        // Clearing the requests lets each case expect exactly one.
        fRequests.clear();
        const std::string path = FakeBrowser(c.program);
        const Variant ie(CreateOleObject("InternetExplorer.Application"));
        OpenLikeTheReportForm(ie, kUrl, c.bars);
        ASSERT_EQ(fRequests.size(), 1u);
        EXPECT_EQ(fRequests[0].Verb, "open");
        EXPECT_EQ(fRequests[0].File, path);
        std::string expected = c.arguments;
        // The private Firefox profile folder is not known in advance, so it is read back from the
        // recorded parameters. They start with "--profile " (10 characters), and the path runs to
        // the next space: "--profile /tmp/p --width ..." gives "/tmp/p", which then replaces the 9
        // characters of "{profile}".
        if (const auto at = expected.find("{profile}"); at != std::string::npos) {
            const std::string& got = fRequests[0].Parameters;
            const std::string profile = got.substr(10, got.find(' ', 10) - 10);
            expected.replace(at, 9, profile);
            // The profile hides the bars through its style sheet.
            std::ifstream css(profile + "/chrome/userChrome.css");
            std::string text((std::istreambuf_iterator<char>(css)), {});
            EXPECT_NE(text.find("#nav-bar"), std::string::npos);
        }
        EXPECT_EQ(fRequests[0].Parameters, expected);
        // LocationURL reports the address as given, not its encoded form.
        EXPECT_EQ(OleGet(ie, "LocationURL").AsString(), kUrl);
    }
}

// Navigate on a hidden object records nothing; the single open happens only once Visible becomes
// true.
TEST_F(BrowserTest, AnInvisibleObjectWaitsUntilItIsShown) {
    FakeBrowser("chromium");
    const Variant ie(CreateOleObject("InternetExplorer.Application"));
    OleCall(ie, "Navigate", {kUrl});
    EXPECT_TRUE(fRequests.empty());
    OlePut(ie, "Visible", true);
    ASSERT_EQ(fRequests.size(), 1u);
    // A new object shows its bars until told otherwise.
    EXPECT_NE(fRequests[0].Parameters.find("--new-window " + kWire), std::string::npos) << fRequests[0].Parameters;
}

// XQ_BROWSER names a file that does not exist. Navigate must throw EOleException with the
// not-found text, so FAIL is reached only if it returns, and no open request may be recorded.
TEST_F(BrowserTest, WithoutABrowserNavigateRaisesSoTheCallerCanFallBack) {
    setenv("XQ_BROWSER", (fDir / "no-such-browser").c_str(), 1);
    const Variant ie(CreateOleObject("InternetExplorer.Application"));
    OlePut(ie, "Visible", true);
    try {
        OleCall(ie, "Navigate", {kUrl});
        FAIL() << "Navigate succeeded without a browser";
    } catch (const EOleException& e) {
        EXPECT_NE(e.Message().find("No web browser was found"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(fRequests.empty());
}
