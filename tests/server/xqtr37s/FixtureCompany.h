#pragma once
// A small company database for the expense budget report tests, written into a temporary
// installation (Data/<db>.sqlite). Small enough that every total can be worked out by hand:
//
//   departments D1 销售部, D2 行政部; employees E1 (D1), E2 (D2); accounting items A1, A2;
//   budget items 01 > 0101, 0102 and 02 > 0201; currencies RMB (local), USD (rate 7);
//   plan P1 2026-01-01..2026-12-31 with lines, plan P0 without any.
//
//   budget P1  kind 1 (department): D1/0101 1000, D1/0102 500, D2/0101 300, D2/0201 200
//              kind 2 (employee):   E1/0201 100,  E2/0201 100
//              kind 3 (account):    A1 800, A2 400 (no budget item)
//   expenses   20260115 D1 E1 A1 0101 RMB 600     (local 600)
//              20260210 D1 E1 A2 0102 USD 50      (local 350)
//              20260305 D2 E2 A1 0101 RMB 200     (local 200)
//              20260320 D2 E2 A2 0201 USD 30      (local 210)
//              20251231 D1 E1 A1 0101 RMB 999     (before the plan's period)
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace xqtest {

inline std::string TempInstallation(const std::string& tag) {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("xqtr37s-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Data");
    return dir.string();
}

class TFixtureDb {
public:
    explicit TFixtureDb(const std::string& file) {
        std::filesystem::remove(file);
        if (sqlite3_open(file.c_str(), &fDb) != SQLITE_OK) throw std::runtime_error("cannot create " + file);
    }
    ~TFixtureDb() { sqlite3_close(fDb); }
    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string why = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(why + " in " + sql);
        }
    }
    // Values are SQL literals.
    void Row(const std::string& table, const std::string& values) { Exec("INSERT INTO " + table + " VALUES (" + values + ")"); }

private:
    sqlite3* fDb = nullptr;
};

inline const char* FixtureSchema() {
    return "CREATE TABLE SCHEMAINFO (KEYNAME TEXT PRIMARY KEY, VALUE TEXT NOT NULL);"
           "CREATE TABLE COMPANY (CO001 TEXT PRIMARY KEY, CO002 TEXT, CO003 TEXT, CO004 TEXT);"
           "CREATE TABLE SYSINFO (COMPANY TEXT, KEYNAME TEXT, VALUE TEXT, NOTE TEXT, SEQ INTEGER);"
           "CREATE TABLE CMSMF (MF001 TEXT PRIMARY KEY, MF002 TEXT, MF003 TEXT, MF004 REAL, MF005 TEXT);"
           "CREATE TABLE CMSME (ME001 TEXT PRIMARY KEY, ME002 TEXT, ME003 TEXT, ME004 TEXT, ME005 TEXT);"
           "CREATE TABLE CMSMV (MV001 TEXT PRIMARY KEY, MV002 TEXT, MV003 TEXT, MV004 TEXT, MV005 TEXT, MV006 TEXT,"
           " MV007 TEXT);"
           "CREATE TABLE ACTMF (MF001 TEXT PRIMARY KEY, MF002 TEXT, MF003 TEXT, MF004 INTEGER, MF005 TEXT, MF006 TEXT);"
           "CREATE TABLE OMSMC (MC001 TEXT PRIMARY KEY, MC002 TEXT, MC003 TEXT, MC004 INTEGER, MC005 TEXT, MC006 TEXT);"
           "CREATE TABLE OMSMG (MG001 TEXT PRIMARY KEY, MG002 TEXT, MG003 TEXT, MG004 TEXT, MG005 TEXT, MG006 TEXT,"
           " MG007 TEXT, MG008 TEXT);"
           "CREATE TABLE OMSMH (MH001 TEXT, MH002 TEXT, MH003 TEXT, MH004 TEXT, MH005 TEXT, MH006 REAL);"
           "CREATE TABLE OMSTA (TA001 TEXT, TA002 INTEGER, TA003 TEXT, TA004 TEXT, TA005 TEXT, TA006 TEXT, TA007 TEXT,"
           " TA008 TEXT, TA009 REAL, TA010 REAL, TA011 REAL, TA012 TEXT, TA013 TEXT);";
}

// Writes the fixture company into <install>/Data/<db>.sqlite; answers the file name.
inline std::string WriteFixtureCompany(const std::string& install, const std::string& db = "FX1") {
    const std::string file = install + "/Data/" + db + ".sqlite";
    TFixtureDb d(file);
    d.Exec("BEGIN");
    d.Exec(FixtureSchema());
    d.Row("SCHEMAINFO", "'version','1'");
    d.Row("COMPANY", "'C01','测试公司','测试','RMB'");
    d.Row("SYSINFO", "'C01','Sys001','1','',1");
    d.Row("SYSINFO", "'C01','Sys002','/','',2");
    d.Row("SYSINFO", "'C01','Sys006','2','',3");
    d.Row("CMSMF", "'RMB','人民币','¥',1,'Y'");
    d.Row("CMSMF", "'USD','美元','$',7,'N'");
    d.Row("CMSME", "'D1','销售部','','E1','Y'");
    d.Row("CMSME", "'D2','行政部','','E2','Y'");
    d.Row("CMSMV", "'E1','张三','D1','经理','','',''");
    d.Row("CMSMV", "'E2','李四','D2','专员','','',''");
    d.Row("ACTMF", "'A1','差旅费','',1,'损益','Y'");
    d.Row("ACTMF", "'A2','办公费','',1,'损益','Y'");
    d.Row("OMSMC", "'01','差旅','',1,'N',''");
    d.Row("OMSMC", "'0101','国内差旅','01',2,'Y','A1'");
    d.Row("OMSMC", "'0102','国外差旅','01',2,'Y','A1'");
    d.Row("OMSMC", "'02','办公','',1,'N',''");
    d.Row("OMSMC", "'0201','办公用品','02',2,'Y','A2'");
    d.Row("OMSMG", "'P1','2026年预算','2026','20260101','20261231','RMB','Y',''");
    d.Row("OMSMG", "'P0','空预算','2026','20260101','20261231','RMB','Y',''");
    d.Row("OMSMH", "'P1','0101','1','D1','202601',1000");
    d.Row("OMSMH", "'P1','0102','1','D1','202602',500");
    d.Row("OMSMH", "'P1','0101','1','D2','202601',300");
    d.Row("OMSMH", "'P1','0201','1','D2','202603',200");
    d.Row("OMSMH", "'P1','0201','2','E1','202601',100");
    d.Row("OMSMH", "'P1','0201','2','E2','202601',100");
    d.Row("OMSMH", "'P1','','3','A1','202601',800");
    d.Row("OMSMH", "'P1','','3','A2','202601',400");
    d.Row("OMSTA", "'X1',1,'20260115','D1','E1','A1','0101','RMB',1,600,600,'P1',''");
    d.Row("OMSTA", "'X2',1,'20260210','D1','E1','A2','0102','USD',7,50,350,'P1',''");
    d.Row("OMSTA", "'X3',1,'20260305','D2','E2','A1','0101','RMB',1,200,200,'P1',''");
    d.Row("OMSTA", "'X4',1,'20260320','D2','E2','A2','0201','USD',7,30,210,'P1',''");
    d.Row("OMSTA", "'X0',1,'20251231','D1','E1','A1','0101','RMB',1,999,999,'P1',''");
    d.Exec("COMMIT");
    return file;
}

}  // namespace xqtest
