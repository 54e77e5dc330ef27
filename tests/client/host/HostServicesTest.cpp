// The host application object as the module calls it: lookup definitions answering the row
// shapes the forms read, messages in three languages, system information, SIMPLESQL's guard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <regex>

#include "client/host/SimpleSql.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "client/host/HostTestSupport.h"

using namespace plat;
using namespace hosttest;

namespace {

// Id and Sub select a lookup definition, and Keys are the codes looked up. Index and Value name
// one element of the answered row.
struct TCheckCase {
    const char* Id;
    const char* Sub;
    std::vector<std::string> Keys;
    int Index;          // element of the row the module reads
    const char* Value;  // what it must hold
};

// Builds the one-dimensional variant array that Check and CheckValue take as keys; for example,
// {"1", "F03"} gives two elements.
Variant KeyArray(const std::vector<std::string>& keys) {
    std::vector<Variant> v;
    for (auto& k : keys) v.emplace_back(k);
    return VarArrayOf(v);
}

}  // namespace

TEST(HostValidator, EveryLookupAnswersTheRowShapeTheFormsRead) {
    const TCheckCase cases[] = {
        {"ADMMB", "01", {"XQTR37"}, 0, "费用预算执行表"},           // program name
        {"ADMMB", "01", {"XQTR37"}, 4, "Y"},                        // logged
        {"ADMMB", "01", {"XQTR37"}, 7, "Expense Budget Report"},    // English name
        {"ADMMB", "11", {"XQTR37"}, 3, "N"},                        // direct query allowed
        {"CMSMT", "01", {"XQTR37"}, 0, "F01"},                      // default footer
        {"CMSMT", "01", {"XQTR37"}, 1, "Y"},
        {"CMSMT", "01", {"XQTR37"}, 3, "华源商贸有限公司 财务部"},
        {"CMSMT", "01", {"XQTR37"}, 6, "S01"},                      // default sign-off
        {"CMSMT", "01", {"XQTR37"}, 7, "Y"},
        {"CMSMT", "01", {"XQTR37"}, 11, "核准："},
        {"CMSMT", "01", {"XQTR38"}, 7, "N"},                        // not changeable
        {"CMSMS", "01", {"1", "F03"}, 1, "预算执行数据截至制表日"}, // [code, line 1..3]
        {"CMSMS", "01", {"2", "S03"}, 3, "总经理："},
        {"CMSMA", "02", {""}, 0, host::DefaultWebReportSite},
        {"OMSMG", "01", {"B2026"}, 1, "2026年度费用预算"},
        {"CMSME", "01", {"5100"}, 1, "华东销售组"},
        {"CMSMV", "01", {"E0001"}, 2, "1000"},
        {"ACTMF", "10", {"660101"}, 1, "销售费用-差旅费"},
        {"CMSMF", "01", {"USD"}, 1, "美元"},
        {"QMBMA", "04", {"U001"}, 1, "王建国"},
        {"OMSMC", "02", {"0101"}, 2, "01"},                         // parent in the tree
    };
    auto app = SampleApp();
    // The validator is fetched and called by name through OleCall, the same late-bound path the
    // module takes.
    Variant validator = OleCall(Variant(std::static_pointer_cast<TAutoObject>(app)), "Com_Validator");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Id) + "/" + c.Sub + " [" + c.Keys[0] + "] element " + std::to_string(c.Index));
        // All five arguments go by reference, and CheckValue fills `row` as its out parameter.
        Variant id(c.Id), sub(c.Sub), db("DB1"), keys = KeyArray(c.Keys), row;
        Variant found = OleCall(validator, "CheckValue", {Ref(id), Ref(sub), Ref(db), Ref(keys), Ref(row)});
        ASSERT_TRUE(found.AsBoolean());
        ASSERT_TRUE(row.IsArray());
        // HighBound is the last valid index, so this assertion keeps row[c.Index] inside the
        // array.
        ASSERT_LE(c.Index, row.HighBound());
        EXPECT_EQ(row[c.Index].AsString(), c.Value);
    }
}

TEST(HostValidator, MissingCodesAndUnknownLookupsAreNotFound) {
    auto app = SampleApp();
    // Starting from a non-empty row lets IsEmpty show that a miss cleared it.
    Variant row = Variant("untouched");
    EXPECT_FALSE(app->Check("OMSMG", "01", "DB1", KeyArray({"NOPLAN"}), row, false));
    EXPECT_TRUE(row.IsEmpty());
    EXPECT_FALSE(app->Check("NOSUCH", "01", "DB1", KeyArray({"x"}), row, true));
    // QueryData falls back to the check definition.
    EXPECT_TRUE(app->Check("CMSMF", "01", "DB1", KeyArray({"RMB"}), row, true));
    // A database name that would leave the Data folder is refused, not opened.
    EXPECT_THROW(app->Check("CMSMF", "01", "../DB1", KeyArray({"RMB"}), row, false), Exception);
}

TEST(HostMessages, EveryCodeTheModuleRaisesHasATextWithItsArguments) {
    // code, number of "%s" the callers fill
    const std::pair<const char*, int> codes[] = {
        {"E;000001", 1}, {"E;000005", 1}, {"E;000006", 0}, {"E;000013", 1}, {"E;000015", 0}, {"E;000016", 0},
        {"E;000030", 1}, {"E;000036", 0}, {"E;000037", 0}, {"E;000038", 0}, {"E;100082", 2}, {"I;000003", 1},
        {"I;000004", 1}, {"I;000005", 1}, {"I;000008", 0}, {"I;000009", 0}, {"I;000010", 0}, {"I;000011", 0},
        {"W;000002", 3}, {"W;000003", 3}, {"W;000004", 1}, {"W;000014", 0}, {"R;100235", 0}, {"R;100236", 0},
        {"R;200235", 0}};
    // Each code is checked under code pages 936 and 437, which select the language as the next
    // test shows.
    for (const char* cp : {"936", "437"}) {
        auto app = SampleApp(cp);
        for (auto& [code, args] : codes) {
            SCOPED_TRACE(std::string(code) + " in " + cp);
            // std::string(code, 1) keeps the type letter, and code + 2 skips the letter and the
            // semicolon; for example, "E;000038" becomes "E" and "000038".
            std::string type(code, 1), id(code + 2);
            std::string text = app->GetMessage(type, id);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find("message catalogue"), std::string::npos);
            EXPECT_EQ(text.find("不在消息表"), std::string::npos);
            size_t n = 0;
            // Steps past each match by two, counting non-overlapping "%s"; for example, "a %s b
            // %s" counts 2.
            for (size_t p = text.find("%s"); p != std::string::npos; p = text.find("%s", p + 2)) ++n;
            EXPECT_EQ(n, static_cast<size_t>(args));
            // With at least one "%s", the first '%' must begin the first "%s". With none, the text
            // may hold no '%' at all.
            EXPECT_EQ(text.find('%'), n ? text.find("%s") : std::string::npos);  // no other format marks
        }
    }
}

TEST(HostMessages, LanguageFollowsTheInterfaceCodePage) {
    EXPECT_NE(SampleApp("936")->GetMessage("E", "000006").find("无法连接"), std::string::npos);
    EXPECT_NE(SampleApp("437")->GetMessage("E", "000006").find("Cannot connect"), std::string::npos);
    // Traditional characters through the installation's conversion library.
    setenv("XQ_REGISTRY", (StageDir() / "registry.ini").c_str(), 1);
    EXPECT_NE(SampleApp("950")->GetMessage("E", "000006").find("無法連接"), std::string::npos);
    // An unknown code still says what is wrong.
    EXPECT_NE(SampleApp("936")->GetMessage("E", "999999").find("E;999999"), std::string::npos);
}

TEST(HostCounter, SystemInformationIsTwoDimensional) {
    auto app = SampleApp();
    Variant info = app->GetSysInfo("C01");
    // Dimension 1 holds two rows, keys and values, and dimension 2 runs over the entries.
    ASSERT_EQ(info.DimCount(), 2);
    std::map<std::string, std::string> values;
    // Column i pairs At(0, i), the key, with At(1, i), the value; a key that repeats keeps its
    // last value.
    for (int i = info.LowBound(2); i <= info.HighBound(2); ++i) values[info.At(0, i).AsString()] = info.At(1, i).AsString();
    EXPECT_EQ(values["Sys001"], "1");
    EXPECT_EQ(values["Sys002"], "/");
    EXPECT_EQ(values["QMB002"], "华源商贸");
    EXPECT_EQ(values["SYS181"], "Y");
    EXPECT_TRUE(values.count("SYS007") && values.count("SYS010") && values.count("SYS026"));
    // An unknown company is not an error: the answer's second dimension is empty.
    EXPECT_EQ(app->GetSysInfo("C99").ElementCount(2), 0);
}

TEST(HostCounter, SimpleSqlAnswersRowsOfOneReadOnlySelect) {
    auto app = SampleApp();
    // The parameters are [SQL, column to answer], and the context passed next is [company,
    // database].
    Variant params = VarArrayOf({Variant("SELECT MA003 FROM QMBINTMA WHERE MA001='StartupPortal' "), Variant("MA003")});
    Variant rows = app->GetCounter("SIMPLESQL", params, VarArrayOf({Variant("C01"), Variant("DB1")}));
    ASSERT_TRUE(rows.IsArray());
    ASSERT_EQ(rows.ElementCount(), 1);
    EXPECT_EQ(rows[0][0].AsString(), "N");
    // A trailing semicolon and a line comment still count as one statement.
    params = VarArrayOf({Variant("select MA003 from QMBINTMA where MA001 = 'Portal WS'; -- the address\n"), Variant("MA003")});
    rows = app->GetCounter("SIMPLESQL", params, VarArrayOf({Variant("C01"), Variant("DB1")}));
    // rfind at position 0 tests a prefix: the answer must start with the given local address.
    EXPECT_EQ(rows[0][0].AsString().rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_THROW(app->GetCounter("NOSUCHFUNCTION", params, Variant()), Exception);
}

TEST(HostCounter, SimpleSqlRefusesAnythingButOneReadOnlySelectOnListedTables) {
    // Runs directly against the shared sample database file, so a write that got through would
    // show in the final read.
    std::string db = (SampleInstall() / "Data" / "DB1.sqlite").string();
    struct TCase {
        const char* Sql;
        const char* Why;  // part of the refusal
    };
    const TCase refused[] = {
        {"UPDATE QMBINTMA SET MA003 = 'Y' WHERE MA001 = 'StartupPortal'", "not allowed"},
        {"SELECT MA003 FROM QMBINTMA; DELETE FROM QMBMA", "more than one statement"},
        {"SELECT 1; SELECT 2", "more than one statement"},
        {"ATTACH DATABASE '/tmp/other.db' AS other", "ATTACH"},
        {"PRAGMA writable_schema = 1", "PRAGMA"},
        {"PRAGMA table_info(QMBMA)", "PRAGMA"},
        {"SELECT * FROM MSGCAT", "MSGCAT may not be read"},
        {"SELECT name FROM sqlite_master", "may not be read"},
        {"DELETE FROM OMSTA", "not allowed"},
        {"CREATE TABLE X (A)", "not allowed"},
        {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS MA003 FROM c", "rows"},
        {"", "no statement"},
        {"SELECT MA002 FROM QMBINTMA", ""},  // asks for column MA003 below: not selected
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Sql);
        try {
            // The limits passed here are what the endless recursive query in the table is expected
            // to hit, with a refusal mentioning rows.
            host::RunSimpleSql(db, c.Sql, "MA003", {1000, 50'000'000});
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "not refused";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("SIMPLESQL refused"), std::string::npos) << e.what();
            // find("") returns 0, so a case with an empty Why checks only the common "SIMPLESQL
            // refused" prefix.
            EXPECT_NE(std::string(e.what()).find(c.Why), std::string::npos) << e.what();
        }
    }
    // The file is unchanged: the write above never happened.
    auto rows = host::RunSimpleSql(db, "SELECT MA003 FROM QMBINTMA WHERE MA001 = 'StartupPortal'", "");
    // Still "N" after the loop: the refused UPDATE changed nothing in the file.
    EXPECT_EQ(rows.at(0).at(0).AsString(), "N");
}

TEST(HostValidator, SchemeNamesAreCheckedInTheApplicationServersStore) {
    // An installation whose client configuration names the in-process server (127.0.0.1).
    TScratch install;
    // A separate scratch installation keeps the inserted scheme out of the shared sample.
    host::CreateSampleCompany((install.Path() / "Data" / "DB1.sqlite").string(), host::DefaultWebReportSite);
    fs::copy_file(StageDir() / "OrreryC.ini", install.Path() / "OrreryC.ini");
    fs::copy_file(StageDir() / "OrreryS.ini", install.Path() / "OrreryS.ini");
    DisableWebReport(install.Path() / "OrreryS.ini");
    // Each Classes.ini entry maps a class name to a module path and, after ';', an entry function.
    std::ofstream(install.Path() / "Classes.ini")
        << "[Classes]\nReportCounterS.dmReportCounter=" << (StageDir() / "S_PKG" / "ReportCounterS.so").string()
        << ";CreateReportCounter\n";
    std::ofstream(install.Path() / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\QMB\\Orrery]\nClientPath="
                                                   << install.Path().string() << "\nServerPath=" << install.Path().string() << "\n";
    // Keeps any XQ_REGISTRY already set, for example by the language test, so the restorer can put
    // it back.
    std::string savedRegistry = std::getenv("XQ_REGISTRY") ? std::getenv("XQ_REGISTRY") : "";
    setenv("XQ_REGISTRY", (install.Path() / "registry.ini").c_str(), 1);
    setenv("XQ_CLASSES", (install.Path() / "Classes.ini").c_str(), 1);
    // The destructor also runs when an ASSERT returns early, so neither variable leaks into later
    // tests.
    struct TRestore {
        std::string Registry;
        ~TRestore() {
            unsetenv("XQ_CLASSES");
            if (Registry.empty()) unsetenv("XQ_REGISTRY");
            else setenv("XQ_REGISTRY", Registry.c_str(), 1);
        }
    } restore{savedRegistry};

    // Created only after XQ_CLASSES and XQ_REGISTRY point at the scratch files.
    Variant server(CreateOleObject("ReportCounterS.dmReportCounter"));
    Variant scheme = VarArrayOf({Variant("月度部门费用"), Variant("U002"), Variant("20261201"), Variant("XQTR37"),
                                 Variant("ed05.Text;"), Variant("B2026"), Variant(false)});
    // An empty answer from InsertConTable counts as success.
    ASSERT_EQ(VarToStr(OleCall(server, "InsertConTable", {Ref(scheme)})), "");

    auto app = std::make_shared<host::THostApplication>(host::THostSettings{install.Path().string(), "C01", "DB1", "936"});
    Variant row;
    // The keys [scheme name, user, program] match the inserted scheme, and row[3] then holds its
    // date, 20261201.
    ASSERT_TRUE(app->Check("GENES", "01", "DB1", KeyArray({"月度部门费用", "U002", "XQTR37"}), row, true));
    EXPECT_EQ(row[0].AsString(), "月度部门费用");
    EXPECT_EQ(row[3].AsString(), "20261201");
    EXPECT_FALSE(app->Check("GENES", "01", "DB1", KeyArray({"月度部门费用", "U001", "XQTR37"}), row, true));  // another user's
    EXPECT_FALSE(app->Check("GENES", "01", "DB1", KeyArray({"月度部门费用", "U002", "XQTR38"}), row, true));  // another program
    EXPECT_FALSE(app->Check("GENES", "01", "DB1", KeyArray({"年度", "U002", "XQTR37"}), row, true));
}

// GetFileList describes a server module so the new-file download can fetch it: the company's web
// report site publishes S_PKG under "<site>/Modules/" (answering "<name>.zip" with the file
// zipped); without a site, the file's own path. Only files of S_PKG, found ignoring case.
TEST(HostApp, ModuleDescriptionsNameTheWebReportsPublishedFile) {
    struct TCase {
        const char* Site;
        const char* Asked;
        const char* Path;  // "" no description; "@" the file's own path
    } cases[] = {
        {host::DefaultWebReportSite, "xqtr37s.so", "http://127.0.0.1:2280/WebReport/Modules/XQTR37S.so"},
        {"http://reports.example:8080/WebReport/", "XQTR37S.so", "http://reports.example:8080/WebReport/Modules/XQTR37S.so"},
        {"", "xqtr37s.so", "@"},
        {host::DefaultWebReportSite, "XQTR99S.so", ""},
        {host::DefaultWebReportSite, "../OrreryS.ini", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Site) + " " + c.Asked);
        TScratch install;
        host::CreateSampleCompany((install.Path() / "Data" / "DB1.sqlite").string(), c.Site);
        fs::create_directories(install.Path() / "S_PKG");
        const fs::path module = install.Path() / "S_PKG" / "XQTR37S.so";
        std::ofstream(module) << "module";
        struct tm t{};
        // tm_mon counts from 0, so 11 is December, and tm_isdst -1 lets mktime decide daylight
        // saving. Together these give local time 2026-12-12 10:30:05.
        t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 12, t.tm_hour = 10, t.tm_min = 30, t.tm_sec = 5, t.tm_isdst = -1;
        // The two entries are access and modification time, both set to the same moment.
        const timespec times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, module.c_str(), times, 0), 0);
        host::THostApplication app(host::THostSettings{install.Path().string(), "C01", "DB1", "936"});
        // "@" stands for the module's own path, which is known only once the scratch folder
        // exists.
        const std::string path = std::string(c.Path) == "@" ? module.string() : c.Path;
        // <Modify> carries the file time as YYYYMMDDhhmmss, 20261212103005 from the time set
        // above. An empty path expects an empty answer.
        EXPECT_EQ(app.GetFileList(VarArrayOf({Variant(c.Asked)})),
                  path.empty() ? "" : "<Modify>20261212103005</Modify><Path>" + path + "</Path>");
    }
}
