// XQTR37S.so through its one export, as the option form and the server load it: a copy placed in
// the S_PKG folder of a temporary installation that holds the fixture company, so the module
// reads and writes that installation. Also the naming rule every party finds reports by.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "controller/SvrController.h"
#include "server/xqtr37s/FixtureCompany.h"
#include "server/xqtr37s/ReportFiles.h"
#include "server/xqtr37s/ReportTestSupport.h"

namespace fs = std::filesystem;
using plat::Variant;
using plat::VarArrayOf;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string rather than an
// error, so tests that compare two reads also check that one is not empty.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh temporary installation holding the fixture company "FX1" and its own copy
// of the module, loaded from that installation. TearDown removes both.
class ReportModule : public ::testing::Test {
protected:
    void SetUp() override {
        fInstall = xqtest::TempInstallation("module");
        xqtest::WriteFixtureCompany(fInstall);
        fs::create_directories(fInstall + "/S_PKG");
        // The built module is copied out of the staging folder rather than loaded in place, so the
        // copy in this installation's S_PKG is the one that runs.
        fs::copy_file(std::string(XQ_STAGE_DIR) + "/S_PKG/XQTR37S.so", fInstall + "/S_PKG/XQTR37S.so");
        // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
        // dlerror's text instead of partway through a test.
        fHandle = dlopen((fInstall + "/S_PKG/XQTR37S.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(fHandle, nullptr) << dlerror();
        // Every test wraps the controller this returns in a unique_ptr that dies inside the test
        // body, so each controller is deleted before TearDown calls dlclose.
        fGet = reinterpret_cast<qm::TGetSvrControllerProc>(dlsym(fHandle, qm::GetSvrControllerName));
        ASSERT_NE(fGet, nullptr);
    }
    // The module is closed first and the folder removed after; fHandle is checked because a failed
    // ASSERT in SetUp still leads to TearDown.
    void TearDown() override {
        if (fHandle) dlclose(fHandle);
        fs::remove_all(fInstall);
    }
    // The 12 job parameters as the option form passes them.
    static Variant Params(const std::string& jobText, const std::string& kind, int flag, const Variant& values,
                          const std::string& user = "U001") {
        // The twelve elements in order: job text, "A", company, user, database "FX1", option
        // values, flag, kind, the report number derived from the job text ("00000042" gives
        // "000000420001"), 0, 1 and "936".
        return VarArrayOf({Variant(jobText), Variant("A"), Variant("C01"), Variant(user), Variant("FX1"), values,
                           Variant(flag), Variant(kind), Variant(xqr::ReportNumberOf(jobText)), Variant(0), Variant(1),
                           Variant("936")});
    }
    std::string fInstall;
    void* fHandle = nullptr;
    qm::TGetSvrControllerProc fGet = nullptr;
};

// Kind 1 selects the department budget lines, which in the fixture sum to 1000 + 500 + 300 + 200 =
// 2000, shown as "2,000.00".
TEST_F(ReportModule, WritesTheReportWhereItsNumberSays) {
    std::unique_ptr<qm::TSvrController> c(fGet());
    xqtest::TOptionValues v;
    v.Kind = 1;
    c->Run(Params("00000042", "R", 1, v.Build()));
    EXPECT_EQ(c->GetMessages(), "");
    // The report path is <install>/Report/<user>/<number>.html, so this run writes under U001.
    const auto files = xqr::ReportFilesFor(fInstall, "U001", "000000420001");
    EXPECT_EQ(files.ReportFile, fInstall + "/Report/U001/000000420001.html");
    const std::string page = ReadFile(files.ReportFile);
    EXPECT_NE(page.find("2,000.00"), std::string::npos);
    EXPECT_NE(page.find("000000420001"), std::string::npos);
    EXPECT_FALSE(fs::exists(files.WebPage));  // report file only: no web output asked for
    // Nothing is left beside it (the file was written under another name and renamed).
    EXPECT_EQ(std::distance(fs::directory_iterator(files.Folder), fs::directory_iterator()), 1);
}

TEST_F(ReportModule, WritesTheWebPageWhenAskedFor) {
    struct TCase {
        const char* Kind;
        int Flag;
        bool Web;
    };
    // n gives each case its own job text, "00000100" to "00000104", so no case reads another
    // case's files.
    int n = 0;
    // Kind "CR" with flag 1, and kind "R" with flag 3 or 2, must produce the web page. Kind "R"
    // with flag 1 or 0 must produce only the report file.
    for (const TCase& c : {TCase{"CR", 1, true}, TCase{"R", 3, true}, TCase{"R", 2, true}, TCase{"R", 1, false},
                           TCase{"R", 0, false}}) {
        SCOPED_TRACE(std::string(c.Kind) + " " + std::to_string(c.Flag));
        const std::string job = "0000010" + std::to_string(n++);
        std::unique_ptr<qm::TSvrController> ctl(fGet());
        ctl->Run(Params(job, c.Kind, c.Flag, xqtest::TOptionValues().Build()));
        const auto files = xqr::ReportFilesFor(fInstall, "U001", xqr::ReportNumberOf(job));
        EXPECT_TRUE(fs::exists(files.ReportFile));
        EXPECT_EQ(fs::exists(files.WebPage), c.Web);
        if (c.Web) {
            EXPECT_NE(ReadFile(files.WebPage).find("class=\"web\""), std::string::npos);
        }
    }
}

// The seven-parameter batch form is job, company, user, option values, database, an explicit
// report number and 0. The report lands under that user (U002) and that number, with nothing
// derived from the job text.
TEST_F(ReportModule, RunsBatchJobsOfSevenParameters) {
    std::unique_ptr<qm::TSvrController> c(fGet());
    c->Run(VarArrayOf({Variant("00000077"), Variant("C01"), Variant("U002"), xqtest::TOptionValues().Build(),
                       Variant("FX1"), Variant("000000770001"), Variant(0)}));
    EXPECT_TRUE(fs::exists(fInstall + "/Report/U002/000000770001.html"));
}

TEST_F(ReportModule, PlacesItsOutputsInTheFolderTheServerGives) {
    // As the server's scheduler runs a job: the parameters of a client-side run (kind "B": of a
    // batch run) and the run's output folder after them.
    const std::string folder = fInstall + "/Output/00000081-0001";
    Variant params = Params("00000081", "CR", 1, xqtest::TOptionValues().Build());
    // The twelve client-side parameters are copied and the output folder is appended as a
    // thirteenth.
    std::vector<Variant> elements(params.Elements().begin(), params.Elements().end());
    elements.push_back(Variant(folder));
    std::unique_ptr<qm::TSvrController> c(fGet());
    c->Run(VarArrayOf(elements));
    const auto files = xqr::ReportFilesFor(fInstall, "U001", "000000810001");
    // The server's folder gets both outputs under the same names, and they are byte-for-byte the
    // same as the copies under Report.
    EXPECT_EQ(ReadFile(folder + "/000000810001.html"), ReadFile(files.ReportFile));
    EXPECT_EQ(ReadFile(folder + "/000000810001.web.html"), ReadFile(files.WebPage));
    // Without this check, two missing files would both read as "" and the comparisons above would
    // pass.
    EXPECT_FALSE(ReadFile(files.ReportFile).empty());

    // The eight-parameter batch form is the seven batch parameters plus the folder. The report
    // must exist in that folder and also under Report/<user>.
    const std::string batchFolder = fInstall + "/Output/00000082-0002";
    c->Run(VarArrayOf({Variant("00000082"), Variant("C01"), Variant("U001"), xqtest::TOptionValues().Build(),
                       Variant("FX1"), Variant("000000820002"), Variant(0), Variant(batchFolder)}));
    EXPECT_TRUE(fs::exists(batchFolder + "/000000820002.html"));
    EXPECT_TRUE(fs::exists(fInstall + "/Report/U001/000000820002.html"));
}

TEST_F(ReportModule, AFailedRunKeepsItsReasonAmongTheMessages) {
    xqtest::TOptionValues unknownPlan;
    unknownPlan.Plan = "NOPE";
    struct TCase {
        const char* Name;
        Variant Params;
        const char* Reason;
    };
    // The cases cover a plan missing from OMSMG, a database with no Data/NODB.sqlite, a parameter
    // count that matches neither the 7/8 nor the 12/13 forms, and option values that are not an
    // array.
    const std::vector<TCase> cases = {
        {"unknown plan", Params("00000050", "R", 1, unknownPlan.Build()), "\"NOPE\" does not exist"},
        {"unknown database", VarArrayOf({Variant("00000051"), Variant("A"), Variant("C01"), Variant("U001"),
                                         Variant("NODB"), xqtest::TOptionValues().Build(), Variant(1), Variant("R"),
                                         Variant("000000510001"), Variant(0), Variant(1), Variant("936")}),
         "\"NODB\" is not installed"},
        {"five parameters", VarArrayOf({Variant(1), Variant(2), Variant(3), Variant(4), Variant(5)}), "5 job parameters"},
        {"no values", Params("00000052", "R", 1, Variant("x")), "13 option values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<qm::TSvrController> ctl(fGet());
        // Each failure must raise plat::Exception and also leave its reason readable through
        // GetMessages.
        EXPECT_THROW(ctl->Run(c.Params), plat::Exception);
        EXPECT_NE(ctl->GetMessages().find(c.Reason), std::string::npos) << ctl->GetMessages();
        // A later successful run on the same controller has no messages.
        ctl->Run(Params("00000053", "R", 1, xqtest::TOptionValues().Build()));
        EXPECT_EQ(ctl->GetMessages(), "");
    }
    // The failed unknown-plan run must not leave a report file behind.
    EXPECT_FALSE(fs::exists(fInstall + "/Report/U001/000000500001.html"));
}

// Six threads each create a fresh controller from the one loaded module, three times over. Each
// thread reuses its own job number across rounds, so later rounds overwrite its files. Threads 0,
// 2 and 4 write as U0 and threads 1, 3 and 5 as U1.
TEST_F(ReportModule, RunsOnSeveralThreadsAtOnce) {
    constexpr int kThreads = 6;
    std::vector<std::thread> threads;
    std::vector<std::string> errors(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            try {
                for (int round = 0; round < 3; ++round) {
                    std::unique_ptr<qm::TSvrController> c(fGet());
                    xqtest::TOptionValues v;
                    // Dimension alternates between 1 and 2 by thread, and the foreign-currency
                    // flag is set only for threads 0 and 3.
                    v.Dimension = 1 + (t % 2);
                    v.Foreign = t % 3 == 0;
                    c->Run(Params("0000020" + std::to_string(t), "CR", 1, v.Build(), "U" + std::to_string(t % 2)));
                }
            } catch (const std::exception& e) {
                errors[t] = e.what();
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(errors[t], "") << "thread " << t;
    // Every thread's report holds its own figures: the same options give the same page.
    for (int t = 0; t < kThreads; ++t) {
        const auto files = xqr::ReportFilesFor(fInstall, "U" + std::to_string(t % 2), "0000020" + std::to_string(t) + "0001");
        const std::string page = ReadFile(files.WebPage);
        // With the default kind 4 and plan P1, the in-period expenses total 600 + 350 + 200 + 210
        // = 1360. The 999 dated 20251231 falls before the plan's period and is left out. The total
        // is the same whatever dimension the thread used.
        EXPECT_NE(page.find("1,360.00"), std::string::npos) << t;
        // "USD" must appear on exactly the pages of threads 0 and 3, the ones that asked for
        // foreign currency.
        EXPECT_EQ(page.find("USD") != std::string::npos, t % 3 == 0) << t;
    }
}

// The report number is the first eight characters of the job text, counted as characters rather
// than bytes, followed by "0001". A shorter text is kept whole, so "" gives "0001" and "ERROR"
// gives "ERROR0001".
TEST(ReportFiles, NamesFollowTheReportNumber) {
    const std::vector<std::pair<std::string, std::string>> numbers = {
        {"00000042", "000000420001"}, {"0000004299", "000000420001"}, {"", "0001"},
        {"ERROR", "ERROR0001"},       {"作业编号一二三四五六", "作业编号一二三四0001"},
    };
    for (const auto& [job, number] : numbers) EXPECT_EQ(xqr::ReportNumberOf(job), number) << job;

    // Letters, digits, "-" and "_" are kept. ".", "/", "%" and each UTF-8 byte of a non-ASCII
    // character become %XX with uppercase hex, and an empty name raises plat::Exception.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"U001", "U001"}, {"a-b_c", "a-b_c"}, {"..", "%2E%2E"}, {"a/b", "a%2Fb"}, {"a%b", "a%25b"}, {"王", "%E7%8E%8B"},
    };
    for (const auto& [name, safe] : names) EXPECT_EQ(xqr::SafeName(name), safe) << name;
    EXPECT_THROW(xqr::SafeName(""), plat::Exception);

    // The trailing slash on the installation path does not double. The user "../x" becomes the
    // single folder name "%2E%2E%2Fx", so it stays inside Report.
    const auto f = xqr::ReportFilesFor("/inst/", "../x", "0001");
    EXPECT_EQ(f.ReportFile, "/inst/Report/%2E%2E%2Fx/0001.html");
    EXPECT_EQ(f.WebPage, "/inst/Report/%2E%2E%2Fx/0001.web.html");
}

// Only Data exists in the new installation, so the first write must create Report/U itself.
TEST(ReportFiles, WritingReplacesTheWholeFile) {
    const std::string dir = xqtest::TempInstallation("files");
    const std::string file = dir + "/Report/U/1.html";
    xqr::WriteFileAtomically(file, "first, longer contents");
    xqr::WriteFileAtomically(file, "second");
    // The shorter second contents replace the file completely, with no tail of the first write
    // left over.
    EXPECT_EQ(ReadFile(file), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/Report/U"), fs::directory_iterator()), 1);
    // A target that cannot be replaced (a folder in the way) fails with the file's name and leaves
    // nothing behind.
    fs::create_directories(dir + "/Report/U/2.html/x");
    try {
        xqr::WriteFileAtomically(dir + "/Report/U/2.html", "third");
        ADD_FAILURE() << "wrote over a folder";
    } catch (const plat::EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("2.html"), std::string::npos) << e.what();
    }
    // The two entries are 1.html and the 2.html folder; the failed write left no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/Report/U"), fs::directory_iterator()), 2);
    fs::remove_all(dir);
}

}  // namespace
