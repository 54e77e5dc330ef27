/*
 * Opens a company SQLite file, checks its schema version and runs SQL against it. The constructor
 * is the gate: it refuses a missing file, a file SQLite cannot open and any file whose SCHEMAINFO
 * version differs from CompanySchemaVersion, and it closes the handle before throwing. Query
 * prepares one statement, binds every parameter as text and converts each cell through ColumnValue
 * into a Variant row. Exec runs a script of statements without results. All failures are reported
 * as plat::Exception carrying SQLite's message.
 */
#include "client/host/CompanyDb.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <filesystem>

#include "platform/core/Exceptions.h"

using namespace plat;

namespace host {

namespace {

// A null handle means sqlite3_open_v2 could not allocate a connection, so the error text cannot be
// asked of it.
std::string Reason(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

}  // namespace

TCompanyDb::TCompanyDb(const std::string& fileName, bool writable) : fFileName(fileName) {
    // Checked before opening because the flags lack SQLITE_OPEN_CREATE; the check lets a wrong
    // name produce the hint about --db rather than SQLite's own text.
    if (!std::filesystem::exists(fileName))
        throw Exception("The company database \"" + fileName +
                        "\" does not exist; check the database name (--db) and the installation's Data folder");
    int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(fileName.c_str(), &fDb, flags, nullptr) != SQLITE_OK) {
        std::string why = Reason(fDb);
        // SQLite can return a handle even when opening fails, so it is closed here before the
        // throw.
        sqlite3_close(fDb);
        fDb = nullptr;
        throw Exception("Cannot open the company database \"" + fileName + "\": " + why);
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(fDb, 5000);
    int version = 0;
    // A file without a SCHEMAINFO table makes the query throw; that counts as version 0, so the
    // mismatch message below is raised instead.
    try {
        version = SchemaVersion();
    } catch (const std::exception&) {
        version = 0;
    }
    if (version != CompanySchemaVersion) {
        sqlite3_close(fDb);
        fDb = nullptr;
        throw Exception("\"" + fileName + "\" is not a company database of schema version " +
                        std::to_string(CompanySchemaVersion) + " (found " + std::to_string(version) +
                        "); create it again with company-seed");
    }
}

TCompanyDb::~TCompanyDb() {
    if (fDb) sqlite3_close(fDb);
}

std::string TCompanyDb::FileFor(const std::string& installFolder, const std::string& dbName) {
    // Rejects empty names, either slash and any "..", including inside a name such as "a..b", so
    // the result always stays in the Data folder. Example: "/opt/app" and "demo" give
    // "/opt/app/Data/demo.sqlite".
    if (dbName.empty() || dbName.find('/') != std::string::npos || dbName.find('\\') != std::string::npos ||
        dbName.find("..") != std::string::npos)
        throw Exception("The database name \"" + dbName +
                        "\" is not a plain name; give the name of a file Data/<name>.sqlite of the installation");
    return (std::filesystem::path(installFolder) / "Data" / (dbName + ".sqlite")).string();
}

int TCompanyDb::SchemaVersion() const {
    auto r = Query("SELECT VALUE FROM SCHEMAINFO WHERE KEYNAME = 'version'");
    if (r.Rows.empty()) return 0;
    // A non-numeric value reads as 0 through atoi and is therefore rejected as a mismatch.
    return std::atoi(r.Rows[0][0].AsString().c_str());
}

Variant ColumnValue(void* statement, int column) {
    auto* st = static_cast<sqlite3_stmt*>(statement);
    switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(st, column);
            // Integers that fit in 32 bits stay integers; 3000000000 becomes a double, which is
            // exact only up to 2^53.
            if (v >= INT_MIN && v <= INT_MAX) return Variant(static_cast<int32_t>(v));
            return Variant(static_cast<double>(v));
        }
        case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, column));
        // NULL becomes an empty string, so callers cannot tell it apart from a stored ''.
        case SQLITE_NULL: return Variant(std::string());
        default: {
            // Every remaining column type, BLOB included, is read as text.
            const unsigned char* t = sqlite3_column_text(st, column);
            return Variant(std::string(t ? reinterpret_cast<const char*>(t) : ""));
        }
    }
}

TQueryResult TCompanyDb::Query(const std::string& sql, const std::vector<std::string>& params) const {
    sqlite3_stmt* st = nullptr;
    // A length of -1 reads the SQL up to its NUL, and only the first statement in it is compiled
    // and run.
    if (sqlite3_prepare_v2(fDb, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw Exception("Company database query failed: " + Reason(fDb));
    TQueryResult result;
    int bound = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= bound; ++i) {
        // "?N" parameters take the N-th value; named or plain "?" parameters take them in order.
        const char* name = sqlite3_bind_parameter_name(st, i);
        int index = i;
        // Example: "?2" binds params[1]. A plain "?" or a named parameter such as ":x" takes the
        // value at its own position i. Any index outside params binds an empty text, never NULL.
        if (name && name[0] == '?' && name[1]) index = std::atoi(name + 1);
        const std::string& v = index >= 1 && static_cast<size_t>(index) <= params.size() ? params[index - 1] : std::string();
        sqlite3_bind_text(st, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    int cols = sqlite3_column_count(st);
    // Column names are collected before stepping, so a query that returns no rows still reports
    // its columns.
    for (int c = 0; c < cols; ++c) result.Columns.emplace_back(sqlite3_column_name(st, c));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        TRow row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c) row.push_back(ColumnValue(st, c));
        result.Rows.push_back(std::move(row));
    }
    // Finalizing comes before the rc check so the statement is released on the error path too.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw Exception("Company database query failed: " + Reason(fDb));
    return result;
}

void TCompanyDb::Exec(const std::string& sql) const {
    char* err = nullptr;
    // Unlike Query, this runs every statement in the text, one after another, and stops at the
    // first failure.
    if (sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // SQLite's own message is used when it gave one; otherwise the connection's last error is
        // used.
        std::string why = err ? err : Reason(fDb);
        sqlite3_free(err);
        throw Exception("Company database statement failed: " + why);
    }
}

const char* CompanySchemaSql() {
    // The script has no IF NOT EXISTS, so running it on a file that already has these tables fails
    // at the first one. It creates SCHEMAINFO but inserts no version row, so the constructor
    // rejects the result until such a row is added.
    return R"SQL(
CREATE TABLE SCHEMAINFO (KEYNAME TEXT PRIMARY KEY, VALUE TEXT NOT NULL);
CREATE TABLE COMPANY (CO001 TEXT PRIMARY KEY, CO002 TEXT NOT NULL, CO003 TEXT NOT NULL DEFAULT '',
  CO004 TEXT NOT NULL DEFAULT 'RMB');
CREATE TABLE SYSINFO (COMPANY TEXT NOT NULL, KEYNAME TEXT NOT NULL, VALUE TEXT NOT NULL DEFAULT '',
  NOTE TEXT NOT NULL DEFAULT '', SEQ INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (COMPANY, KEYNAME));
CREATE TABLE QMBINTMA (MA001 TEXT PRIMARY KEY, MA002 TEXT NOT NULL DEFAULT '', MA003 TEXT NOT NULL DEFAULT '');
CREATE TABLE QMBMA (MA001 TEXT PRIMARY KEY, MA002 TEXT NOT NULL, MA003 TEXT NOT NULL DEFAULT '',
  MA004 TEXT NOT NULL DEFAULT '', MA005 TEXT NOT NULL DEFAULT '', MA006 TEXT NOT NULL DEFAULT 'CHS',
  MA007 TEXT NOT NULL DEFAULT 'Y');
CREATE TABLE MSGCAT (MSGTYPE TEXT NOT NULL, MSGID TEXT NOT NULL, CHS TEXT NOT NULL, ENG TEXT NOT NULL,
  PRIMARY KEY (MSGTYPE, MSGID));
CREATE TABLE LOOKUPDEF (LOOKUPID TEXT NOT NULL, SUBID TEXT NOT NULL, MODE TEXT NOT NULL,
  CAPTION TEXT NOT NULL DEFAULT '', SQLTEXT TEXT NOT NULL DEFAULT '', TITLES TEXT NOT NULL DEFAULT '',
  RETURNCOLS INTEGER NOT NULL DEFAULT 0, SEARCHCOL INTEGER NOT NULL DEFAULT 0,
  SOURCE TEXT NOT NULL DEFAULT 'DB', PRIMARY KEY (LOOKUPID, SUBID, MODE));
CREATE TABLE SQLTABLES (TABLENAME TEXT PRIMARY KEY);
CREATE TABLE PHRASE (PH001 TEXT NOT NULL DEFAULT '', PH002 INTEGER NOT NULL, PH003 TEXT NOT NULL,
  PRIMARY KEY (PH001, PH002));
CREATE TABLE ADMMB (MB001 TEXT PRIMARY KEY, MB002 TEXT NOT NULL, MB003 TEXT NOT NULL DEFAULT '',
  MB004 TEXT NOT NULL DEFAULT '', MB005 TEXT NOT NULL DEFAULT 'N', MB006 TEXT NOT NULL DEFAULT 'N',
  MB007 TEXT NOT NULL DEFAULT '', MB008 TEXT NOT NULL DEFAULT '');
CREATE TABLE CMSMT (MT001 TEXT PRIMARY KEY, MT002 TEXT NOT NULL DEFAULT '', MT003 TEXT NOT NULL DEFAULT 'Y',
  MT004 TEXT NOT NULL DEFAULT '', MT005 TEXT NOT NULL DEFAULT 'Y');
CREATE TABLE CMSMS (MS001 TEXT NOT NULL, MS002 TEXT NOT NULL, MS003 TEXT NOT NULL DEFAULT '',
  MS004 TEXT NOT NULL DEFAULT '', MS005 TEXT NOT NULL DEFAULT '', MS006 TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (MS001, MS002));
CREATE TABLE CMSMA (MA001 TEXT PRIMARY KEY, MA002 TEXT NOT NULL DEFAULT '', MA003 TEXT NOT NULL DEFAULT '');
CREATE TABLE CMSMF (MF001 TEXT PRIMARY KEY, MF002 TEXT NOT NULL, MF003 TEXT NOT NULL DEFAULT '',
  MF004 REAL NOT NULL DEFAULT 1, MF005 TEXT NOT NULL DEFAULT 'N');
CREATE TABLE CMSME (ME001 TEXT PRIMARY KEY, ME002 TEXT NOT NULL, ME003 TEXT NOT NULL DEFAULT '',
  ME004 TEXT NOT NULL DEFAULT '', ME005 TEXT NOT NULL DEFAULT 'Y');
CREATE TABLE CMSMV (MV001 TEXT PRIMARY KEY, MV002 TEXT NOT NULL, MV003 TEXT NOT NULL DEFAULT '',
  MV004 TEXT NOT NULL DEFAULT '', MV005 TEXT NOT NULL DEFAULT '', MV006 TEXT NOT NULL DEFAULT '',
  MV007 TEXT NOT NULL DEFAULT '');
CREATE TABLE ACTMF (MF001 TEXT PRIMARY KEY, MF002 TEXT NOT NULL, MF003 TEXT NOT NULL DEFAULT '',
  MF004 INTEGER NOT NULL DEFAULT 1, MF005 TEXT NOT NULL DEFAULT '', MF006 TEXT NOT NULL DEFAULT 'Y');
CREATE TABLE OMSMC (MC001 TEXT PRIMARY KEY, MC002 TEXT NOT NULL, MC003 TEXT NOT NULL DEFAULT '',
  MC004 INTEGER NOT NULL DEFAULT 1, MC005 TEXT NOT NULL DEFAULT 'Y', MC006 TEXT NOT NULL DEFAULT '');
CREATE TABLE OMSMG (MG001 TEXT PRIMARY KEY, MG002 TEXT NOT NULL, MG003 TEXT NOT NULL DEFAULT '',
  MG004 TEXT NOT NULL DEFAULT '', MG005 TEXT NOT NULL DEFAULT '', MG006 TEXT NOT NULL DEFAULT 'RMB',
  MG007 TEXT NOT NULL DEFAULT 'Y', MG008 TEXT NOT NULL DEFAULT '');
CREATE TABLE OMSMH (MH001 TEXT NOT NULL, MH002 TEXT NOT NULL, MH003 TEXT NOT NULL, MH004 TEXT NOT NULL,
  MH005 TEXT NOT NULL, MH006 REAL NOT NULL DEFAULT 0, PRIMARY KEY (MH001, MH002, MH003, MH004, MH005));
CREATE TABLE OMSTA (TA001 TEXT NOT NULL, TA002 INTEGER NOT NULL, TA003 TEXT NOT NULL, TA004 TEXT NOT NULL,
  TA005 TEXT NOT NULL, TA006 TEXT NOT NULL, TA007 TEXT NOT NULL, TA008 TEXT NOT NULL, TA009 REAL NOT NULL,
  TA010 REAL NOT NULL, TA011 REAL NOT NULL, TA012 TEXT NOT NULL, TA013 TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (TA001, TA002));
CREATE INDEX OMSTA_DATE ON OMSTA (TA003);
CREATE INDEX OMSTA_PLAN_ITEM ON OMSTA (TA012, TA007);
CREATE INDEX OMSTA_DEPT ON OMSTA (TA004);
CREATE INDEX OMSMH_BEARER ON OMSMH (MH001, MH003, MH004);
)SQL";
}

}  // namespace host
