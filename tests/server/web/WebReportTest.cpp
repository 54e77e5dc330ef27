// The web report service on a loopback port: the viewer page for addresses built exactly as the
// report option form builds them (fetched over HTTP with the platform's libcurl request, which
// escapes as a browser does), the published module files for the new-file download, settings.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>

#include "platform/core/SysUtils.h"
#include "platform/net/HttpRequest.h"
#include "server/web/ReportViewUrl.h"
#include "server/web/WebReportService.h"
#include "server/xqtr37s/ExpenseJob.h"
#include "server/xqtr37s/FixtureCompany.h"
#include "server/xqtr37s/ReportFiles.h"
#include "server/xqtr37s/ReportTestSupport.h"

namespace fs = std::filesystem;
using namespace xqweb;

namespace {

// Parent folders are created first so files can land in nested folders such as S_PKG/Sub; the
// temporary stream writes in binary and is closed at the end of the statement.
void WriteText(const std::string& file, const std::string& text) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The viewer address as the report option form builds it: plain concatenation, no escaping.
std::string ViewerUrl(const std::string& site, const std::string& user, const std::string& culture,
                      const std::string& layout, const std::string& jobText) {
    // Values go in unescaped, so a user such as "王 & Co" puts a raw "&" and space into the query
    // and the service must split at its known keys, not at every "&". MainTable is "XQTR37" + job
    // text + report number + layout, e.g. job 00000042 gives XQTR3700000042000000420001A.
    return site + "/Server/ReportView.aspx" + "?" + "UserID=" + user + "&" + "CompanyID=" + "C01" + "&" + "DbName=" +
           "FX1" + "&" + "Culture=" + culture + "&" + "ReportID=" + "XQTR37" + "&" + "ExtName=" + layout + "&" +
           "MainTable=" + "XQTR37" + jobText + xqr::ReportNumberOf(jobText) + layout + "&" + "IsPageBreak='N'" + "&" +
           "SendKey=" + "20261212093000";
}

class WebReport : public ::testing::Test {
protected:
    // Each test gets a fresh installation with the fixture company and a service on port 0, so
    // tests never compete for a fixed port.
    void SetUp() override {
        fInstall = xqtest::TempInstallation("web");
        xqtest::WriteFixtureCompany(fInstall);
        TWebReportSettings s;
        s.InstallDir = fInstall;
        s.Port = 0;
        fService = std::make_unique<TWebReportService>(s);
        fService->Start();
    }
    void TearDown() override {
        // The service is released before its installation folder is removed, the reverse of the
        // order in SetUp.
        fService.reset();
        fs::remove_all(fInstall);
    }
    // Runs the report module's job as the form's web report does (job kind "CR").
    void Produce(const std::string& user, const std::string& jobText, const std::string& kind = "CR") {
        xqr::TExpenseJob job;
        job.InstallDir = fInstall;
        job.JobText = jobText;
        job.UserID = user;
        job.CompanyID = "C01";
        job.DbName = "FX1";
        job.JobKind = kind;
        job.Values = xqtest::TOptionValues().Build();
        xqr::RunExpenseJob(job, "20261212");
    }
    // One plain GET; the response carries status, content type and body for the checks.
    plat::THttpResponse Get(const std::string& url) {
        plat::THttpRequest r;
        r.Url = url;
        return plat::HttpPerform(r);
    }
    std::string fInstall;
    std::unique_ptr<TWebReportService> fService;
};

TEST_F(WebReport, ShowsTheReportForTheAddressTheFormBuilds) {
    struct TCase {
        const char* User;
        const char* Job;
    };
    // Three users: a plain one, one whose name holds non-ASCII text, a space and a raw "&", and a
    // job text of two characters, short of the eight-digit shape.
    for (const TCase& c : {TCase{"U001", "00000042"}, TCase{"王 & Co", "00000043"}, TCase{"U002", "12"}}) {
        SCOPED_TRACE(c.User);
        Produce(c.User, c.Job);
        const auto answer = Get(ViewerUrl(fService->BaseUrl(), c.User, "zh-CHS", "A", c.Job));
        EXPECT_EQ(answer.Status, 200);
        EXPECT_NE(answer.ContentType.find("text/html"), std::string::npos);
        EXPECT_NE(answer.Body.find("class=\"web\""), std::string::npos);  // the web page, not the file
        // 1,360.00 is the fixture's total of actual expenses, the same figure worked out in
        // ExpenseReportTest.
        EXPECT_NE(answer.Body.find("1,360.00"), std::string::npos);
        // The page shows the report number derived from the job text, proving the job text
        // survived the trip through the unescaped address.
        EXPECT_NE(answer.Body.find(xqr::ReportNumberOf(c.Job)), std::string::npos);
    }
}

TEST_F(WebReport, PathsMatchIgnoringCaseWithOrWithoutTheSite) {
    Produce("U001", "00000044");
    const std::string base = "http://127.0.0.1:" + std::to_string(fService->Port());
    // The site prefix is matched ignoring case and may be left out entirely; the empty suffix
    // addresses the viewer straight under host and port.
    for (const std::string& site : {base + "/WebReport", base + "/webreport", base + ""}) {
        std::string url = ViewerUrl(site, "U001", "en", "A", "00000044");
        // 23 is the length of "/Server/ReportView.aspx"; the page path is swapped for a mixed-case
        // spelling of the same length.
        if (site == base + "/webreport") url.replace(url.find("/Server/ReportView.aspx"), 23, "/SERVER/reportview.ASPX");
        EXPECT_EQ(Get(url).Status, 200) << url;
    }
}

TEST_F(WebReport, ServesTheReportFileWhenNoWebPageWasWritten) {
    // With kind "R" no web page exists, so the viewer falls back to the report file, marked
    // class="file".
    Produce("U001", "00000045", "R");  // report file only
    const auto answer = Get(ViewerUrl(fService->BaseUrl(), "U001", "zh-CHS", "A", "00000045"));
    EXPECT_EQ(answer.Status, 200);
    EXPECT_NE(answer.Body.find("class=\"file\""), std::string::npos);
}

TEST_F(WebReport, SaysWhatIsMissing) {
    struct TCase {
        const char* Name;
        std::string Url;
        int Status;
        const char* Says;
    };
    const std::string site = fService->BaseUrl();
    // A missing report gives 404 with a message in the language of Culture; a job registered as
    // ERROR is looked up as report ERROR0001 and found missing; a query without parameters or with
    // a MainTable of the wrong shape gives 400; any other page under /Server gives 404 naming
    // ReportView.aspx.
    const std::vector<TCase> cases = {
        {"not produced", ViewerUrl(site, "U001", "en", "A", "00000099"), 404, "has not been produced"},
        {"not produced, Chinese", ViewerUrl(site, "U001", "zh-CHS", "A", "00000099"), 404, "尚未生成"},
        {"a failed registration", ViewerUrl(site, "U001", "en", "A", "ERROR"), 404, "ERROR0001"},
        {"no parameters", site + "/Server/ReportView.aspx", 400, "缺少"},
        {"MainTable of another shape", site + "/Server/ReportView.aspx?UserID=U001&ReportID=XQTR37&ExtName=A&MainTable=X&Culture=en",
         400, "names no report"},
        {"another page", site + "/Server/Other.aspx", 404, "ReportView.aspx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto answer = Get(c.Url);
        EXPECT_EQ(answer.Status, c.Status);
        EXPECT_NE(answer.Body.find(c.Says), std::string::npos) << answer.Body;
        // No body, error pages included, may contain the installation path.
        EXPECT_EQ(answer.Body.find(fInstall), std::string::npos);  // no file names of the server
    }
}

TEST(ReportViewUrl, SplitsAtTheKnownKeys) {
    // UserID's value holds a raw "&"; since "B c" is no known key, the parser keeps it inside
    // UserID.
    const std::string query = "UserID=A&B c&CompanyID=C01&DbName=DB1&Culture=zh-CHT&ReportID=XQTR37&ExtName=D&"
                              "MainTable=XQTR3700000042000000420001D&IsPageBreak='N'&SendKey=20261212093000";
    const TReportView v = ParseReportView(query);
    EXPECT_EQ(v.UserID, "A&B c");
    EXPECT_EQ(v.CompanyID, "C01");
    EXPECT_EQ(v.DbName, "DB1");
    EXPECT_EQ(v.Culture, "zh-CHT");
    EXPECT_FALSE(v.English());
    EXPECT_EQ(v.ExtName, "D");
    EXPECT_EQ(v.IsPageBreak, "'N'");
    EXPECT_EQ(v.SendKey, "20261212093000");
    // Job text and report number come from MainTable: between the prefix XQTR37 and the layout
    // letter D lie 00000042 and 000000420001.
    EXPECT_EQ(v.JobText, "00000042");
    EXPECT_EQ(v.ReportNumber, "000000420001");

    // Percent escapes are decoded before use; "XQTR37abab0001A" shows the split works for any job
    // text, here "ab" with report number "ab0001".
    const TReportView escaped = ParseReportView("UserID=%E7%8E%8B%20x&ReportID=XQTR37&ExtName=A&MainTable=XQTR37ab" "ab0001A");
    EXPECT_EQ(escaped.UserID, "王 x");
    EXPECT_EQ(escaped.JobText, "ab");
    EXPECT_EQ(escaped.ReportNumber, "ab0001");
}

TEST(ReportViewUrl, MainTableShapes) {
    struct TCase {
        std::string MainTable, ReportID, ExtName;
        bool Ok;
        std::string Job, Number;
    };
    // The rows accept the prefix in either case and an empty layout letter; the failing rows
    // differ in prefix, in layout letter against ExtName, and in lacking a trailing 0001, and each
    // expects job and number to stay empty.
    const std::vector<TCase> cases = {
        {"XQTR3700000042000000420001B", "XQTR37", "B", true, "00000042", "000000420001"},
        {"XQTR370000004299000000420001B", "XQTR37", "B", true, "0000004299", "000000420001"},
        {"XQTR37000100010001", "XQTR37", "", true, "0001", "00010001"},
        {"XQTR370001", "XQTR37", "", true, "", "0001"},
        {"XQTR37ERRORERROR0001A", "XQTR37", "A", true, "ERROR", "ERROR0001"},
        {"xqtr3700000042000000420001B", "XQTR37", "B", true, "00000042", "000000420001"},
        {"XQTR3800000042000000420001B", "XQTR37", "B", false, "", ""},
        {"XQTR3700000042000000420001C", "XQTR37", "B", false, "", ""},
        {"XQTR370000004200000042", "XQTR37", "", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string job, number;
        EXPECT_EQ(SplitMainTable(c.MainTable, c.ReportID, c.ExtName, job, number), c.Ok) << c.MainTable;
        EXPECT_EQ(job, c.Job) << c.MainTable;
        EXPECT_EQ(number, c.Number) << c.MainTable;
    }
}

// ---- Published module files ----

std::string ZipEntry(const std::string& archive, std::string& name) {
    // Opens the archive from memory and returns the contents of its only entry, setting name; an
    // archive with any other number of entries gives empty contents and leaves name as it was.
    zip_error_t error;
    zip_error_init(&error);
    // The last-but-one argument 0 keeps libzip from freeing the buffer, which belongs to archive
    // and outlives the source within this call.
    zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    std::string contents;
    if (z && zip_get_num_entries(z, 0) == 1) {
        zip_stat_t st;
        zip_stat_index(z, 0, 0, &st);
        name = st.name;
        contents.resize(st.size);
        zip_file_t* f = zip_fopen_index(z, 0, 0);
        if (f) {
            zip_fread(f, contents.data(), st.size);
            zip_fclose(f);
        }
    }
    // Once zip_open_from_source succeeds the archive owns the source, so the source is freed by
    // hand only when opening failed.
    if (z) zip_discard(z);
    else if (src) zip_source_free(src);
    zip_error_fini(&error);
    return contents;
}

TEST_F(WebReport, PublishesModuleFilesForTheDownload) {
    WriteText(fInstall + "/S_PKG/XQTR37S.so", "module bytes");
    WriteText(fInstall + "/S_PKG/Sub/Extra.txt", "extra");
    WriteText(fInstall + "/OrreryS.ini", "[secret]\n");
    const std::string modules = fService->BaseUrl() + "/Modules/";

    auto exact = Get(modules + "XQTR37S.so");
    EXPECT_EQ(exact.Status, 200);
    EXPECT_EQ(exact.Body, "module bytes");
    // Folder and file names under the module folder match ignoring case.
    EXPECT_EQ(Get(modules + "sub/extra.TXT").Body, "extra");

    // What the download asks for: the whole address in lower case, the file name + ".zip".
    std::string lowerUrl = plat::LowerCase(modules + "xqtr37s.so.zip");
    // XQTR37S.so exists only unzipped, so the service zips it for the ".zip" request; the entry
    // keeps the stored spelling, not the lower-case one asked for.
    auto zipped = Get(lowerUrl);
    ASSERT_EQ(zipped.Status, 200);
    EXPECT_EQ(zipped.ContentType, "application/zip");
    std::string entry;
    EXPECT_EQ(ZipEntry(zipped.Body, entry), "module bytes");
    EXPECT_EQ(entry, "XQTR37S.so");

    // A zip that is published as such is served as it is.
    WriteText(fInstall + "/S_PKG/Other.so.zip", "a real archive");
    EXPECT_EQ(Get(modules + "other.so.zip").Body, "a real archive");

    // Nothing outside the published folder.
    fs::create_symlink(fInstall + "/OrreryS.ini", fInstall + "/S_PKG/link.ini");
    // Encoded dot segments, a symlink leading out of S_PKG (plain and zipped), a folder, the
    // folder itself and missing files each give 404, and the ini's contents never leak into a
    // body.
    for (const char* name : {"%2e%2e/OrreryS.ini", "..%2fOrreryS.ini", "link.ini", "link.ini.zip", "Sub",
                                    "", "missing.so", "missing.so.zip", "Sub/%2e%2e/XQTR37S.so"}) {
        const auto answer = Get(modules + std::string(name));
        EXPECT_EQ(answer.Status, 404) << name;
        EXPECT_EQ(answer.Body.find("[secret]"), std::string::npos) << name;
    }
}

TEST(WebReportSettings, ReadFromOrrerySIni) {
    const std::string dir = xqtest::TempInstallation("settings");
    // Without OrreryS.ini the defaults apply: enabled, loopback host, port 2280, site /WebReport
    // and modules from S_PKG under the installation.
    auto s = TWebReportSettings::FromInstallation(dir);  // no file: defaults
    EXPECT_TRUE(s.Enabled);
    EXPECT_EQ(s.Host, "127.0.0.1");
    EXPECT_EQ(s.Port, 2280);
    EXPECT_EQ(s.Site, "/WebReport");
    EXPECT_EQ(s.ModuleFolder, dir + "/S_PKG/");

    // Site "reports/" gains a leading slash and loses the trailing one; the backslashed
    // ModuleFolder becomes a folder under the installation with forward slashes; a trailing "/" on
    // the installation is not doubled.
    WriteText(dir + "/OrreryS.ini", "[WebReport]\nListen=127.0.0.1:0\nSite=reports/\nModuleFolder=\\Published\\\nThreads=2\n");
    s = TWebReportSettings::FromInstallation(dir + "/");
    EXPECT_EQ(s.Port, 0);
    EXPECT_EQ(s.Site, "/reports");
    EXPECT_EQ(s.ModuleFolder, dir + "/Published/");
    EXPECT_EQ(s.Threads, 2);
    {
        std::vector<std::string> log;
        // StartWebReportService reads the settings itself and starts the service; a second Stop is
        // accepted and leaves it stopped.
        auto service = StartWebReportService(dir, [&](const std::string& l) { log.push_back(l); });
        ASSERT_NE(service, nullptr);
        EXPECT_TRUE(service->Running());
        EXPECT_EQ(service->BaseUrl(), "http://127.0.0.1:" + std::to_string(service->Port()) + "/reports");
        service->Stop();
        service->Stop();
        EXPECT_FALSE(service->Running());
    }

    // Inside a client's process (an in-process server) only when the installation asks for it.
    EXPECT_FALSE(s.InProcess);
    // The third argument asks for an in-process start, which gives null unless InProcess=Y;
    // Enabled=N refuses both kinds of start.
    EXPECT_EQ(StartWebReportService(dir, {}, true), nullptr);
    WriteText(dir + "/OrreryS.ini", "[WebReport]\nListen=127.0.0.1:0\nInProcess=Y\n");
    EXPECT_TRUE(TWebReportSettings::FromInstallation(dir).InProcess);
    EXPECT_NE(StartWebReportService(dir, {}, true), nullptr);

    WriteText(dir + "/OrreryS.ini", "[WebReport]\nEnabled=N\nListen=127.0.0.1:0\nInProcess=Y\n");
    EXPECT_EQ(StartWebReportService(dir, {}), nullptr);
    EXPECT_EQ(StartWebReportService(dir, {}, true), nullptr);

    // An unusable Listen value gives null and exactly one log line quoting the setting, not an
    // exception.
    WriteText(dir + "/OrreryS.ini", "[WebReport]\nListen=nowhere\n");
    std::vector<std::string> log;
    EXPECT_EQ(StartWebReportService(dir, [&](const std::string& l) { log.push_back(l); }), nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Listen=nowhere"), std::string::npos) << log[0];
    fs::remove_all(dir);
}

TEST(WebReportService, ATakenPortIsReportedWithWhatToDo) {
    TWebReportSettings s;
    // The installation folder need not exist for listening; reusing the first service's port must
    // throw, and the message points at Listen in OrreryS.ini.
    s.InstallDir = "/nonexistent";
    s.Port = 0;
    TWebReportService first(s);
    first.Start();
    s.Port = first.Port();
    TWebReportService second(s);
    try {
        second.Start();
        FAIL() << "two services on one port";
    } catch (const plat::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Listen in OrreryS.ini"), std::string::npos) << e.what();
    }
}

}  // namespace
