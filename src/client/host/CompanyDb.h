#pragma once
// The company database: one SQLite file per database name, Data/<DbName>.sqlite below the
// installation. It holds the company's master data, the lookup definitions and the message
// catalogue the host answers the module from, the system information, the company parameters,
// the users, and the expense and budget data the reports read. docs/company-database.md has the
// schema; SchemaVersion() tells which one a file carries.
#include <string>
#include <vector>

#include "platform/core/Variant.h"

struct sqlite3;

namespace host {

// The schema this program writes and reads.
constexpr int CompanySchemaVersion = 1;

using TRow = std::vector<plat::Variant>;

struct TQueryResult {
    std::vector<std::string> Columns;
    std::vector<TRow> Rows;
};

class TCompanyDb {
public:
    // Opens an existing database file. Read-only unless `writable`. Raises plat::Exception
    // naming the file when it cannot be opened or is not a company database of a schema this
    // program knows.
    explicit TCompanyDb(const std::string& fileName, bool writable = false);
    ~TCompanyDb();
    TCompanyDb(const TCompanyDb&) = delete;
    TCompanyDb& operator=(const TCompanyDb&) = delete;

    // Data/<dbName>.sqlite below `installFolder`. The name may not leave the folder (no "/",
    // "\\" or ".."): raises otherwise.
    static std::string FileFor(const std::string& installFolder, const std::string& dbName);

    const std::string& FileName() const { return fFileName; }
    sqlite3* Handle() const { return fDb; }
    int SchemaVersion() const;

    // One statement with its "?N" parameters bound to `params` (as text; a missing one binds
    // as ""). Values: INTEGER as a 32-bit integer (a double beyond), REAL as a double, TEXT as
    // narrow text, NULL as the empty text (the module reads columns as texts). Raises
    // plat::Exception with SQLite's reason.
    TQueryResult Query(const std::string& sql, const std::vector<std::string>& params = {}) const;
    // Runs statements that answer no rows (schema, seed). Raises on failure.
    void Exec(const std::string& sql) const;

private:
    std::string fFileName;
    sqlite3* fDb = nullptr;
};

// Converts one column of the current row of a prepared statement into a Variant as Query does.
plat::Variant ColumnValue(void* statement, int column);

// The schema (version CompanySchemaVersion) as SQL statements.
const char* CompanySchemaSql();

// Writes the sample company's database to `fileName` (replacing it): company C01, database DB1,
// its users, master data, lookup definitions, message catalogue, system information, budgets and
// a year of expenses. Deterministic: the same program writes the same rows every time.
// `webReportSite` is the address stored for the web report configuration (CMSMA).
void CreateSampleCompany(const std::string& fileName, const std::string& webReportSite);

// The default address of the web report site in the sample company: a loopback placeholder.
constexpr const char* DefaultWebReportSite = "http://127.0.0.1:2280/WebReport";

}  // namespace host
