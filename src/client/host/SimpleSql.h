#pragma once
// SIMPLESQL: the one free-text query a module may send through the host's counter service.
//
// Whatever text a module sends, it runs as exactly one read-only SELECT on a read-only
// connection that may read only the tables the company database lists in SQLTABLES: a second
// statement, any write, ATTACH/DETACH, any PRAGMA, a table not listed, and a query that does not
// end within its step budget are refused with an exception saying why. The answer is limited to
// MaxRows rows.
#include <string>
#include <vector>

#include "client/host/CompanyDb.h"

namespace host {

struct TSimpleSqlLimits {
    size_t MaxRows = 10000;
    long long MaxSteps = 50'000'000;  // virtual machine steps before the query is abandoned
};

// Runs `sql` on the database file; answers the rows, each with every selected column in order.
// `column`, when not empty, must name one of the result columns (as the caller's "column" says
// which value it is after); it is checked, not used to cut the rows.
std::vector<TRow> RunSimpleSql(const std::string& dbFile, const std::string& sql, const std::string& column,
                               const TSimpleSqlLimits& limits = {});

}  // namespace host
