// The expense budget report over 1 000 000 expense lines against the raw SQL aggregate of the
// same data, in the same run: for each layout the raw query groups the period's lines by exactly
// what the layout shows (bearer or budget item, and currency for B and D) and sums the amounts;
// the report does that and everything else (options, plan, budget, names, subtotals, the HTML
// page, writing the file). Goal: report <= 1.5 x raw.
//
// The company database is generated once per run (deterministic, the company database's indexes)
// in the temporary folder: 14 departments, 45 employees, 22 accounting items, 16 leaf budget
// items under 5 upper ones, 5 currencies, a year of lines.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "server/xqtr37s/ExpenseJob.h"
#include "server/xqtr37s/FixtureCompany.h"
#include "server/xqtr37s/ReportTestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 1000000;

// Zero-pads to two digits: 3 gives "03" and 12 gives "12"; callers pass only 1..28.
std::string Two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

struct TCompany {
    std::string Install;
    std::string File;
    TCompany() {
        // The folder name carries the process id so that simultaneous runs use separate databases.
        // remove_all first clears anything left by an earlier process with the same id.
        Install = (fs::temp_directory_path() / ("xq-bench-xqtr37s-" + std::to_string(::getpid()))).string();
        fs::remove_all(Install);
        fs::create_directories(Install + "/Data");
        File = Install + "/Data/BIG.sqlite";
        xqtest::TFixtureDb d(File);
        // Journal and sync are off and everything runs in one transaction, which makes the bulk
        // load fast.
        d.Exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
        d.Exec(xqtest::FixtureSchema());
        d.Exec("CREATE INDEX OMSTA_DATE ON OMSTA (TA003); CREATE INDEX OMSTA_PLAN_ITEM ON OMSTA (TA012, TA007);"
               "CREATE INDEX OMSTA_DEPT ON OMSTA (TA004); CREATE INDEX OMSMH_BEARER ON OMSMH (MH001, MH003, MH004);");
        d.Row("SCHEMAINFO", "'version','1'");
        d.Row("COMPANY", "'C01','基准公司','基准','RMB'");
        d.Row("OMSMG", "'B2026','2026年度费用预算','2026','20260101','20261231','RMB','Y',''");
        std::vector<std::string> depts, emps, accts, items, curs = {"RMB", "USD", "HKD", "JPY", "EUR"};
        for (int i = 0; i < 14; ++i) {
            depts.push_back(std::to_string(1000 + i * 100));
            d.Row("CMSME", "'" + depts.back() + "','部门" + std::to_string(i) + "','','','Y'");
        }
        for (int i = 0; i < 45; ++i) {
            // substr(1) drops the leading 1: i = 0 gives "E0001" and i = 44 gives "E0045".
            emps.push_back("E" + std::to_string(10001 + i).substr(1));
            d.Row("CMSMV", "'" + emps.back() + "','员工" + std::to_string(i) + "','','','','',''");
        }
        for (int i = 0; i < 22; ++i) {
            // Account codes run from 661000 to 661021.
            accts.push_back("66" + std::to_string(1000 + i));
            d.Row("ACTMF", "'" + accts.back() + "','科目" + std::to_string(i) + "','',2,'损益','Y'");
        }
        // Five upper items, "01" to "05", each get three leaves, except "05", which gets four: 4 x
        // 3 + 4 = 16 leaf codes such as "0101" or "0504". Single-digit p and c keep every code at
        // four characters.
        for (int p = 1; p <= 5; ++p) {
            d.Row("OMSMC", "'0" + std::to_string(p) + "','大类" + std::to_string(p) + "','',1,'N',''");
            for (int c = 1; c <= (p == 5 ? 4 : 3); ++c) {
                items.push_back("0" + std::to_string(p) + "0" + std::to_string(c));
                d.Row("OMSMC", "'" + items.back() + "','项目" + items.back() + "','0" + std::to_string(p) + "',2,'Y',''");
            }
        }
        // 14 departments x 16 items x 12 months give 2 688 rows at 1000. These are followed by 45
        // x 12 employee rows at 500 on item 0201 and 22 x 12 account rows at 8000 with an empty
        // item.
        for (const auto& dept : depts)
            for (const auto& item : items)
                for (int m = 1; m <= 12; ++m)
                    d.Row("OMSMH", "'B2026','" + item + "','1','" + dept + "','2026" + Two(m) + "',1000");
        for (const auto& e : emps)
            for (int m = 1; m <= 12; ++m) d.Row("OMSMH", "'B2026','0201','2','" + e + "','2026" + Two(m) + "',500");
        for (const auto& a : accts)
            for (int m = 1; m <= 12; ++m) d.Row("OMSMH", "'B2026','','3','" + a + "','2026" + Two(m) + "',8000");
        d.Exec("COMMIT");

        sqlite3* db = nullptr;
        // The lines are inserted through a separate connection with one prepared statement that is
        // rebound for each row.
        sqlite3_open(File.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO OMSTA VALUES (?1,?2,?3,?4,?5,?6,?7,?8,1,?9,?10,'B2026','')", -1, &st, nullptr);
        // A fixed seed in a 64-bit linear congruential generator makes the million lines identical
        // on every run.
        uint64_t seed = 20261212;
        auto next = [&](uint32_t n) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The high bits (seed >> 33) are used, reduced modulo n, so the result lies in [0, n).
            return static_cast<uint32_t>(seed >> 33) % n;
        };
        for (int i = 0; i < kLines; ++i) {
            // Three consecutive lines share a document, numbered 1, 2, 3 by i % 3 + 1. Days stop
            // at 28, so every generated date is valid in every month.
            const std::string doc = "D" + std::to_string(i / 3), date = "2026" + Two(1 + next(12)) + Two(1 + next(28));
            // The department is e % 14, so each employee always appears under the same department.
            const size_t e = next(45);
            // About 92 in 100 lines take RMB; the others take one of the four remaining
            // currencies. next(4) is drawn only on that branch.
            const std::string& cur = curs[next(100) < 92 ? 0 : 1 + next(4)];
            // Amounts range from 10.00 to 1009.99.
            const double amount = 10 + next(100000) / 100.0;
            // doc and date are recreated on each pass, so SQLITE_TRANSIENT makes SQLite copy them.
            // The vector strings outlive the step, so SQLITE_STATIC suffices for those.
            sqlite3_bind_text(st, 1, doc.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, i % 3 + 1);
            sqlite3_bind_text(st, 3, date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, depts[e % 14].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 5, emps[e].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, accts[next(22)].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 7, items[next(static_cast<uint32_t>(items.size()))].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 8, cur.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 9, amount);
            // The tenth value is the amount itself for RMB and seven times the amount for any
            // other currency.
            sqlite3_bind_double(st, 10, cur == "RMB" ? amount : amount * 7);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // ANALYZE runs after the load so the query planner has statistics for both the raw query
        // and the report.
        sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~TCompany() { fs::remove_all(Install); }
};

// Built on first use, outside any timed loop, and shared by both benchmarks.
TCompany& Company() {
    static TCompany company;
    return company;
}

// Kind, Dimension and Foreign feed the report's option values; GroupBy is the raw query's column
// list for the same layout.
struct TLayout {
    int Kind, Dimension;
    bool Foreign;
    const char* GroupBy;
};
// A, B, C, D by department (items for C, D), and "all bearers" (three sections).
const TLayout Layouts[] = {
    {1, 1, false, "TA004"}, {1, 1, true, "TA004, TA008"}, {1, 2, false, "TA007"}, {1, 2, true, "TA007, TA008"},
    {4, 1, false, "TA004, TA005, TA006"},
};

void RawAggregate(benchmark::State& state) {
    const TLayout& l = Layouts[state.range(0)];
    sqlite3* db = nullptr;
    // The database is opened read-only, so the raw query cannot change the data the report reads.
    sqlite3_open_v2(Company().File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql = std::string("SELECT ") + l.GroupBy +
                            ", SUM(TA011), SUM(TA010) FROM OMSTA WHERE TA003 >= ?1 AND TA003 <= ?2 GROUP BY " + l.GroupBy;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // The statement is prepared inside the loop, so each iteration pays for parsing, as the
        // report does.
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, "20260101", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "20261231", -1, SQLITE_STATIC);
        double sum = 0;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_double(st, 1);
            ++rows;
        }
        sqlite3_finalize(st);
        // Accumulating a column value and passing it to DoNotOptimize ensures every group row is
        // actually stepped through.
        benchmark::DoNotOptimize(sum);
        // Holds the group count from the last iteration.
        state.counters["groups"] = rows;
    }
    sqlite3_close(db);
}

void Report(benchmark::State& state) {
    // state.range(0) is 0..4 from DenseRange and indexes Layouts.
    const TLayout& l = Layouts[state.range(0)];
    xqtest::TOptionValues v;
    v.Kind = l.Kind;
    v.Dimension = l.Dimension;
    v.Foreign = l.Foreign;
    v.Plan = "B2026";
    xqr::TExpenseJob job;
    job.InstallDir = Company().Install;
    job.JobText = "00000001";
    job.CompanyID = "C01";
    job.UserID = "U001";
    job.DbName = "BIG";
    job.JobKind = "R";
    job.Values = v.Build();
    for (auto _ : state) benchmark::DoNotOptimize(xqr::RunExpenseJob(job, "20261231"));
}

// Both benchmarks use the same DenseRange, so RawAggregate/n and Report/n measure the same layout.
BENCHMARK(RawAggregate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Report)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
