/*
 * Runs a single SQL text against the company database under read-only rules and returns its rows.
 * The list of readable tables comes from SQLTABLES. The query then runs on a separate read-only
 * connection that has an authorizer, no attached databases and a step budget. Before the first
 * step, the text must prepare to exactly one statement that does not change the database and that
 * selects any column the caller names. Refusals are raised as one Exception with the reason first;
 * an error at run time gets its own message.
 */
#include "client/host/SimpleSql.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <set>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

using namespace plat;

namespace host {

namespace {

struct TGuard {
    // Names are stored in upper case, so the table check in Authorize ignores case.
    std::set<std::string> Tables;  // upper case
    // Only the first reason is kept because preparing stops at the first denial; a later callback
    // must not replace the message the user sees.
    std::string Refusal;           // why the authorizer said no (first reason)
};

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int Authorize(void* data, int action, const char* a1, const char* a2, const char*, const char*) {
    auto* g = static_cast<TGuard*>(data);
    auto refuse = [&](const std::string& why) {
        if (g->Refusal.empty()) g->Refusal = why;
        return SQLITE_DENY;
    };
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            // Plain SQL functions compute values; none of them writes (load_extension is off).
            return SQLITE_OK;
        case SQLITE_READ: {
            std::string table = a1 ? Upper(a1) : std::string();
            // For SQLITE_READ the first argument is the table being read; each column read of an
            // unlisted table, sqlite_master included, is denied.
            if (g->Tables.count(table)) return SQLITE_OK;
            return refuse("the table " + std::string(a1 ? a1 : "?") + " may not be read");
        }
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return refuse("ATTACH and DETACH are not allowed");
        case SQLITE_PRAGMA:
            return refuse(std::string("PRAGMA ") + (a1 ? a1 : "") + " is not allowed");
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            return refuse(std::string("writing (") + (a1 ? a1 : "") + ") is not allowed");
        default:
            (void)a2;
            // Every other action is refused, for example CREATE, DROP, transactions and ANALYZE.
            return refuse("only a SELECT is allowed (action " + std::to_string(action) + ")");
    }
}

int Progress(void* data) {
    auto* left = static_cast<long long*>(data);
    *left -= 1000;
    return *left <= 0 ? 1 : 0;
}

// True when the rest of a text is only blanks, ";" and comments.
bool OnlyTrailer(const char* p) {
    while (*p) {
        if (std::isspace(static_cast<unsigned char>(*p)) || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            // SQLite treats an unterminated comment as running to the end of the text, so nothing
            // after it can run.
            if (!end) return true;  // an unterminated comment holds nothing to run
            p = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

[[noreturn]] void Refuse(const std::string& why) {
    throw Exception("SIMPLESQL refused the query: " + why +
                    ". It runs one read-only SELECT on the tables the company database lists in SQLTABLES.");
}

}  // namespace

std::vector<TRow> RunSimpleSql(const std::string& dbFile, const std::string& sql, const std::string& column,
                               const TSimpleSqlLimits& limits) {
    TGuard guard;
    {
        TCompanyDb db(dbFile);
        // The whitelist is read through TCompanyDb in its own scope, so that connection is closed
        // before the restricted one opens.
        for (auto& r : db.Query("SELECT TABLENAME FROM SQLTABLES").Rows) guard.Tables.insert(Upper(r[0].AsString()));
    }
    sqlite3* conn = nullptr;
    // A failed open can still hand back a handle that carries the error text, so it is read and
    // then closed; only a null handle means SQLite could not allocate one.
    if (sqlite3_open_v2(dbFile.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::string why = conn ? sqlite3_errmsg(conn) : "out of memory";
        sqlite3_close(conn);
        throw Exception("SIMPLESQL cannot open the company database \"" + dbFile + "\": " + why);
    }
    struct TClose {
        sqlite3* c;
        ~TClose() { sqlite3_close(c); }
    } closer{conn};
    // Setting the limit to zero makes SQLite refuse ATTACH on its own, besides the authorizer's
    // denial.
    sqlite3_limit(conn, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_set_authorizer(conn, Authorize, &guard);

    const char* tail = nullptr;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(conn, sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
    if (rc != SQLITE_OK) {
        // A denial by the authorizer makes prepare fail with a generic "not authorized", so the
        // recorded reason is preferred.
        std::string why = guard.Refusal.empty() ? std::string(sqlite3_errmsg(conn)) : guard.Refusal;
        sqlite3_finalize(st);
        Refuse(why);
    }
    struct TFinal {
        sqlite3_stmt* s;
        ~TFinal() { sqlite3_finalize(s); }
    } finaliser{st};
    // Text that holds only blanks or comments prepares to a null statement with no error.
    if (!st) Refuse("the text holds no statement");
    // Prepare compiles only the first statement; tail points at the rest, which may hold only
    // separators and comments.
    if (tail && !OnlyTrailer(tail)) Refuse("it holds more than one statement");
    // A second check that does not depend on the authorizer, for statements it lets through.
    if (!sqlite3_stmt_readonly(st)) Refuse("the statement would change the database");

    int cols = sqlite3_column_count(st);
    if (!column.empty()) {
        bool found = false;
        // Column names are compared without case against the names the prepared query reports.
        for (int c = 0; c < cols && !found; ++c) found = SameText(sqlite3_column_name(st, c), column);
        if (!found) Refuse("the column " + column + " is not among the columns the query selects");
    }
    long long stepsLeft = limits.MaxSteps;
    // The handler is installed only after preparation, so only execution counts against MaxSteps.
    sqlite3_progress_handler(conn, 1000, Progress, &stepsLeft);
    std::vector<TRow> rows;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Checked before a row is added: exactly MaxRows rows succeed, and row MaxRows + 1 is
        // refused.
        if (rows.size() >= limits.MaxRows)
            Refuse("it answers more than " + std::to_string(limits.MaxRows) + " rows; narrow the WHERE clause");
        TRow row;
        for (int c = 0; c < cols; ++c) row.push_back(ColumnValue(st, c));
        rows.push_back(std::move(row));
    }
    // The progress handler's nonzero answer makes the step end with SQLITE_INTERRUPT.
    if (rc == SQLITE_INTERRUPT) Refuse("it ran too long");
    if (rc != SQLITE_DONE) throw Exception("SIMPLESQL query failed: " + std::string(sqlite3_errmsg(conn)));
    return rows;
}

}  // namespace host
