// The web report: the viewer's URL, the site from the master data, the probe and the browser.
#include <cstdlib>

#include "platform/net/LoopbackHttpServer.h"
#include "platform/system/Shell.h"
#include "report/forms/ReportTestSupport.h"

namespace rpttest {
namespace {

// The MainTable part is the report ID, the job, the job's first eight characters, "0001" and the
// layout code: job "J" gives XQTR37 + J + J + 0001 + B. SendKey is the stamp as YYYYMMDDhhmmss,
// here 20240305080509. Code page 936 gives Culture zh-CHS.
TEST(WebReportUrl, IsBuiltByPlainConcatenation) {
    const TDateTime stamp = EncodeDate(2024, 3, 5) + EncodeTime(8, 5, 9, 0);
    EXPECT_EQ(BuildWebReportUrl("S", "U001", "C01", "DB1", "936", "XQTR37", "B", "J", stamp),
              "S/Server/ReportView.aspx?UserID=U001&CompanyID=C01&DbName=DB1&Culture=zh-CHS&ReportID=XQTR37"
              "&ExtName=B&MainTable=XQTR37JJ0001B&IsPageBreak='N'&SendKey=20240305080509");
    // With a 13-character job the eight-character prefix is "20240305", so MainTable becomes
    // XQTR37, then the job, then 20240305, then 0001B. An empty site leaves the URL starting at
    // "/Server".
    const std::string job = "2024030500012";
    EXPECT_NE(BuildWebReportUrl("", "U001", "C01", "DB1", "936", "XQTR37", "B", job, stamp)
                  .find("&MainTable=XQTR37" + job + "202403050001B&"),
              std::string::npos);
    // Code page 1252 is not one of the three named pages, and it maps to zh-CHT just as 950 does.
    const struct {
        const char* codePage;
        const char* culture;
    } cultures[] = {{"936", "zh-CHS"}, {"950", "zh-CHT"}, {"437", "en"}, {"1252", "zh-CHT"}};
    for (const auto& c : cultures) EXPECT_EQ(WebReportCulture(c.codePage), c.culture) << c.codePage;
    // Values are not encoded: the viewer reads a user "A&B" as user "A" and a stray parameter "B".
    EXPECT_NE(BuildWebReportUrl("S", "A&B C", "C01", "DB1", "437", "XQTR37", "A", "J", stamp)
                  .find("?UserID=A&B C&CompanyID=C01&DbName=DB1&Culture=en&"),
              std::string::npos);
}

class WebReportTest : public ReportFixture {
protected:
    // Points XQ_CLASSES at the staged Classes.ini. It also writes a shell script that exits 0 and
    // names it in XQ_BROWSER, so the form finds a browser program. The shell hook records each
    // open request instead of launching anything.
    void SetUp() override {
        ReportFixture::SetUp();
        setenv("XQ_CLASSES", (std::string(XQ_STAGE_DIR) + "/Classes.ini").c_str(), 1);
        fBrowser = fDir / "chromium";
        std::ofstream(fBrowser) << "#!/bin/sh\nexit 0\n";
        // Read, write and execute for the owner, so the script is runnable.
        fs::permissions(fBrowser, fs::perms::owner_all);
        setenv("XQ_BROWSER", fBrowser.c_str(), 1);
        // The previous hook is kept so TearDown can put it back. Answering SE_OK makes every open
        // look successful to the form.
        fPrevious = SetShellOpenHook([this](const TShellRequest& r) {
            Opened.push_back(r);
            return SE_OK;
        });
    }
    // Restores the hook and removes both variables before the base teardown, so later tests see
    // neither.
    void TearDown() override {
        SetShellOpenHook(fPrevious);
        unsetenv("XQ_BROWSER");
        unsetenv("XQ_CLASSES");
        ReportFixture::TearDown();
    }
    // The plan is a required field, so a form without it could not build a job.
    TfrmXQTR37* Ready() {
        auto* f = OpenReport();
        f->ed05->SetText("P01");
        return f;
    }
    fs::path fBrowser;
    TShellHook fPrevious;
    std::vector<TShellRequest> Opened;
};

TEST_F(WebReportTest, OpensTheViewerInABrowserWindowWithoutBars) {
    // The local site answers every request with an empty 200, so the form's probe of the viewer
    // URL succeeds.
    xqnettest::TTinyServer site("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    Reports->Rows["CMSMA/02"] = VarArrayOf({site.Url("")});
    auto* f = Ready();
    f->btnWebDesign->Click();
    ASSERT_EQ(f->ResultCode, 1);
    const std::string job = f->ResultValue.AsString();
    // ExtName A is the layout code for dimension 0 without foreign currency. DEMO is the fixture's
    // database, and the job is the ResultValue of the registered job.
    const std::string path = "/Server/ReportView.aspx?UserID=U001&CompanyID=C01&DbName=DEMO&Culture=zh-CHS"
                             "&ReportID=XQTR37&ExtName=A&MainTable=XQTR37" +
                             job + job.substr(0, 8) + "0001A&IsPageBreak='N'&SendKey=";
    EXPECT_EQ(site.LastRequest().rfind("GET " + path, 0), 0u) << site.LastRequest();  // the probe
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0].File, fBrowser.string());
    // The browser gets the viewer URL as an app window at 0,0 of 1024 by 720.
    EXPECT_NE(Opened[0].Parameters.find("--window-position=0,0 --window-size=1024,720 --app=" + site.Url(path)),
              std::string::npos)
        << Opened[0].Parameters;
    EXPECT_TRUE(DialogTexts().empty());
    EXPECT_EQ(f->JobKind, "R");
    EXPECT_TRUE(f->btnWebDesign->Enabled());
    EXPECT_EQ(f->RunningWin, nullptr);
    EXPECT_NE(Rpt->Last("UpdateStatus1"), nullptr);
}

// XQ_BROWSER now names a file that does not exist. The shell then opens the viewer address itself,
// as File, shown normally.
TEST_F(WebReportTest, WithoutABrowserObjectTheShellOpensTheAddress) {
    xqnettest::TTinyServer site("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    Reports->Rows["CMSMA/02"] = VarArrayOf({site.Url("")});
    setenv("XQ_BROWSER", (fDir / "no-browser").c_str(), 1);
    auto* f = Ready();
    f->btnWebDesign->Click();
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0].File.rfind(site.Url("/Server/ReportView.aspx?UserID=U001&"), 0), 0u) << Opened[0].File;
    EXPECT_EQ(Opened[0].ShowCmd, SW_SHOWNORMAL);
    EXPECT_TRUE(DialogTexts().empty());
}

// There are three failing sites: no CMSMA/02 row, a row with an empty address, and an address on a
// port nobody listens on. Only the missing row adds the second "开启报表失败" dialog.
TEST_F(WebReportTest, AnUnreachableOrMissingSiteOpensNoBrowser) {
    const struct {
        const char* name;
        std::optional<Variant> row;
        std::vector<std::string> dialogs;  // the beginnings of the dialog texts
    } cases[] = {
        {"not configured", std::nullopt,
         {"WebReportSiteUrl not Exists, Please Check the table WebReportConfig", "开启报表失败! "}},
        {"empty row", VarArrayOf({Variant("")}), {"web报表网址配置不正确或无法访问！\r"}},
        {"nobody listens", VarArrayOf({Variant("http://127.0.0.1:" + std::to_string(xqnettest::ClosedPort()))}),
         {"web报表网址配置不正确或无法访问！\r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The transcript and the open requests are cleared so each case counts only its own
        // dialogs and opens.
        ClearDialogTranscript();
        Opened.clear();
        if (c.row)
            Reports->Rows["CMSMA/02"] = *c.row;
        else
            Reports->Rows.erase("CMSMA/02");
        auto* f = Ready();
        f->btnWebDesign->Click();
        const auto texts = DialogTexts();
        ASSERT_EQ(texts.size(), c.dialogs.size());
        // rfind(prefix, 0) == 0 is a "starts with" test: only the beginnings of the texts are
        // fixed.
        for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].rfind(c.dialogs[i], 0), 0u) << texts[i];
        EXPECT_TRUE(Opened.empty());
        // The job is registered before the site is looked up, so a bad site still leaves
        // ResultCode 1.
        EXPECT_EQ(f->ResultCode, 1);  // the job was registered all the same
        EXPECT_EQ(f->JobKind, "R");
        EXPECT_EQ(f->RunningWin, nullptr);
    }
    // The check asked for the site with the key [""].
    EXPECT_NE(std::find(Reports->Checked.begin(), Reports->Checked.end(), "CMSMA/02/"), Reports->Checked.end());
}

TEST_F(WebReportTest, TheButtonIsHiddenWhenTheCompanyTurnsWebReportsOff) {
    // A new form is opened for each setting. Only "N" hides the button.
    for (const char* setting : {"Y", "N"}) {
        Reports->SysInfo["SYS181"] = setting;
        auto* f = Ready();
        EXPECT_EQ(f->btnWebDesign->Visible(), std::string(setting) != "N");
        // Whether shown or not, the button sits 15 pixels right of btnPeriod's right edge: Left
        // 100 and Width 75 would give 190.
        EXPECT_EQ(f->btnWebDesign->Left(), f->btnPeriod->Left() + f->btnPeriod->Width() + 15);
    }
}

}  // namespace
}  // namespace rpttest
