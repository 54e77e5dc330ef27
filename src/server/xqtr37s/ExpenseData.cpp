/*
 * Builds the expense budget report as data from one company SQLite database. TCompanyDb opens the
 * database read-only and checks its layout version before anything else is read.
 * BuildExpenseReport first reads the company settings and the plan. It then turns the options into
 * one grouped expense query, with one group column per section shown plus budget item and currency
 * columns when needed, and filters those rows through the budget item tree in memory. Each section
 * then merges expenses with the plan's budget lines per code into sorted lines and a total; the
 * budget item section becomes a tree of subtotals.
 */
#include "server/xqtr37s/ExpenseData.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/core/SysUtils.h"

using namespace plat;

namespace xqr {

namespace {

// The company database layout this module reads (SCHEMAINFO 'version').
constexpr const char* CompanySchemaVersion = "1";

// One read-only connection for one report; closed with the object.
class TCompanyDb {
public:
    // The file is checked first so a missing database gets a message naming the Data folder
    // instead of an SQLite error.
    TCompanyDb(const std::string& file, const std::string& dbName) : fDbName(dbName) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            throw Exception("The company database \"" + dbName + "\" is not installed (no file " +
                            std::filesystem::path(file).filename().string() +
                            " in the installation's Data folder). Check the database name the report was run for.");
        if (sqlite3_open_v2(file.c_str(), &fDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            // After a failed open the handle is null only when SQLite could not allocate one;
            // otherwise it carries the error text and must still be closed.
            std::string why = fDb ? sqlite3_errmsg(fDb) : "out of memory";
            sqlite3_close(fDb);
            fDb = nullptr;
            throw Exception("The company database \"" + dbName + "\" cannot be opened: " + why + ".");
        }
        // Waits up to 10 s for locks held by other connections before a read fails as busy.
        sqlite3_busy_timeout(fDb, 10000);
        try {
            std::string version;
            // With no row the version stays empty and is reported as "(none)"; with several rows
            // the last one wins.
            Query("SELECT VALUE FROM SCHEMAINFO WHERE KEYNAME = 'version'", {},
                  [&](sqlite3_stmt* st) { version = Col(st, 0); });
            if (version != CompanySchemaVersion)
                throw Exception("The company database \"" + dbName + "\" has layout version " +
                                (version.empty() ? std::string("(none)") : version) + "; this report reads version " +
                                CompanySchemaVersion + ". Install the report module that belongs to this database.");
        } catch (...) {
            // The destructor does not run for an object whose constructor failed.
            sqlite3_close(fDb);
            fDb = nullptr;
            throw;
        }
    }
    ~TCompanyDb() { sqlite3_close(fDb); }
    TCompanyDb(const TCompanyDb&) = delete;
    TCompanyDb& operator=(const TCompanyDb&) = delete;

    // A NULL column gives an empty string; the byte count keeps any embedded NUL bytes.
    static std::string Col(sqlite3_stmt* st, int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, i)))
                 : std::string();
    }

    // Runs `sql` with the texts bound to ?1, ?2, ...; calls `row` for every row.
    void Query(const std::string& sql, const std::vector<std::string>& params,
               const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(fDb, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Fail();
        // SQLITE_STATIC keeps pointers into `params` rather than copies, which holds because the
        // vector outlives the statement finalized in this call.
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].c_str(), static_cast<int>(params[i].size()),
                              SQLITE_STATIC);
        int rc;
        try {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
        } catch (...) {
            sqlite3_finalize(st);
            throw;
        }
        sqlite3_finalize(st);
        // Any step result other than SQLITE_DONE ends the read with the connection's error text.
        if (rc != SQLITE_DONE) Fail();
    }

private:
    // Every failed prepare or step ends here, so callers see one Exception type that names the
    // database.
    [[noreturn]] void Fail() {
        throw Exception("Reading the company database \"" + fDbName + "\" failed: " + sqlite3_errmsg(fDb) +
                        ". Check that the database belongs to this installation's version.");
    }
    sqlite3* fDb = nullptr;
    std::string fDbName;
};

// SQL condition for one filter on `column`, its values appended to `params`.
std::string Condition(const TCodeFilter& f, const std::string& column, std::vector<std::string>& params) {
    // Placeholders continue the numbering of the parameters already present: with the plan's two
    // days in params, a range on TA004 from "D01" to "D09" adds " AND TA004 >= ?3 AND TA004 <=
    // ?4".
    auto p = [&](const std::string& v) {
        params.push_back(v);
        return "?" + std::to_string(params.size());
    };
    switch (f.Kind) {
    // The result is appended to a WHERE clause, hence every part starts with " AND "; no filter
    // adds nothing.
    case TCodeFilter::TKind::None: return {};
    case TCodeFilter::TKind::Range: {
        std::string c;
        // An open end adds no bound, so a range with both ends empty adds no condition.
        if (!f.Begin.empty()) c += " AND " + column + " >= " + p(f.Begin);
        if (!f.End.empty()) c += " AND " + column + " <= " + p(f.End);
        return c;
    }
    case TCodeFilter::TKind::List: {
        std::string c = " AND " + column + " IN (";
        // Codes become ?n placeholders separated by commas and are never inlined in the SQL text.
        for (size_t i = 0; i < f.Codes.size(); ++i) c += (i ? "," : "") + p(f.Codes[i]);
        return c + ")";
    }
    }
    return {};
}

// Amounts of one group key while collecting.
struct TAmounts {
    double Budget = 0, Actual = 0;
    std::vector<double> Foreign;
    void AddForeign(size_t index, size_t count, double v) {
        // Grows to the full currency count so `index` is in range; existing amounts are kept and
        // new slots start at zero.
        if (Foreign.size() < count) Foreign.resize(count, 0.0);
        Foreign[index] += v;
    }
};

struct TItemTree {
    // Both are keyed by OMSMC item code; Parent holds the upper item's code, and an empty value
    // marks a top item.
    std::map<std::string, std::string> Parent, Name;
    // The item and its upper items, nearest first (a broken or cyclic chain stops).
    std::vector<std::string> Chain(const std::string& code) const {
        std::vector<std::string> chain{code};
        std::set<std::string> seen{code};
        // Follows Parent until a code has no entry or an empty parent; the seen set stops a cycle,
        // e.g. A→B→A yields {A, B}.
        for (auto it = Parent.find(code); it != Parent.end() && !it->second.empty(); it = Parent.find(it->second)) {
            if (!seen.insert(it->second).second) break;
            chain.push_back(it->second);
        }
        return chain;
    }
    // An item matches when it or any upper item does, so choosing an upper item selects everything
    // beneath it.
    bool Matches(const TCodeFilter& f, const std::string& code) const {
        if (f.IsNone()) return true;
        for (const auto& c : Chain(code))
            if (f.Matches(c)) return true;
        return false;
    }
};

// Every other bearer kind, All included, maps to the department section.
TSectionKind SectionOf(TBearerKind k) {
    switch (k) {
    case TBearerKind::Employee: return TSectionKind::Employee;
    case TBearerKind::AccountingItem: return TSectionKind::AccountingItem;
    default: return TSectionKind::Department;
    }
}

// Budget kind code of a section (OMSMH.MH003).
const char* BudgetKindOf(TSectionKind k) {
    // These are the MH003 values the budget loop compares with each plan line's kind.
    switch (k) {
    case TSectionKind::Employee: return "2";
    case TSectionKind::AccountingItem: return "3";
    default: return "1";
    }
}

// The filter on the bearer codes of a section; the budget loop uses it to choose plan lines.
const TCodeFilter& FilterOf(const TExpenseOptions& o, TSectionKind k) {
    switch (k) {
    case TSectionKind::Employee: return o.Employees;
    case TSectionKind::AccountingItem: return o.AccountingItems;
    case TSectionKind::BudgetItem: return o.BudgetItems;
    default: return o.Departments;
    }
}

void Accumulate(TReportLine& into, const TReportLine& from) {
    into.Budget += from.Budget;
    into.Actual += from.Actual;
    // Foreign is widened first so every amount of `from` is added.
    if (into.Foreign.size() < from.Foreign.size()) into.Foreign.resize(from.Foreign.size(), 0.0);
    for (size_t i = 0; i < from.Foreign.size(); ++i) into.Foreign[i] += from.Foreign[i];
}

// Foreign is padded or cut to exactly `currencies` entries, so each line has one amount per
// currency column even where no expense in that currency was seen.
TReportLine LineOf(const std::string& code, const std::string& name, const TAmounts& a, size_t currencies) {
    TReportLine l;
    l.Code = code;
    l.Name = name;
    l.Budget = a.Budget;
    l.Actual = a.Actual;
    l.Foreign = a.Foreign;
    l.Foreign.resize(currencies, 0.0);
    return l;
}

}  // namespace

std::string CompanyDatabaseFile(const std::string& installDir, const std::string& dbName) {
    // Rejects an empty name, "." and "..", any slash or backslash and any embedded NUL, so the
    // result can only name a file directly in the Data folder.
    if (dbName.empty() || dbName == "." || dbName == ".." || dbName.find_first_of("/\\") != std::string::npos ||
        dbName.find('\0') != std::string::npos)
        throw Exception("The database name \"" + dbName +
                        "\" is not a plain name; the report reads only the databases in the installation's Data folder.");
    std::string base = installDir;
    // A slash is added only when missing; an empty installDir gives the relative path
    // "Data/<dbName>.sqlite".
    if (!base.empty() && base.back() != '/') base += '/';
    return base + "Data/" + dbName + ".sqlite";
}

TExpenseReport BuildExpenseReport(const std::string& companyFile, const std::string& companyID,
                                  const std::string& dbName, const TExpenseOptions& options, const std::string& today) {
    // The connection closes when db leaves scope, including when a later step throws.
    TCompanyDb db(companyFile, dbName);
    TExpenseReport r;
    r.Options = options;
    r.CompanyID = companyID;
    r.DbName = dbName;
    r.Plan = options.Plan;

    // Without a COMPANY row both stay empty: the name falls back to the ID, and the currency may
    // still come from SYSINFO.
    db.Query("SELECT CO002, CO004 FROM COMPANY WHERE CO001 = ?1", {companyID}, [&](sqlite3_stmt* st) {
        r.CompanyName = TCompanyDb::Col(st, 0);
        r.LocalCurrency = TCompanyDb::Col(st, 1);
    });
    if (r.CompanyName.empty()) r.CompanyName = companyID;
    db.Query("SELECT KEYNAME, VALUE FROM SYSINFO WHERE COMPANY = ?1", {companyID}, [&](sqlite3_stmt* st) {
        const std::string key = UpperCase(TCompanyDb::Col(st, 0)), value = Trim(TCompanyDb::Col(st, 1));
        // Keys are compared upper-cased and values trimmed. SYS001 gives the date type (1 when not
        // a number), SYS003 is used only when COMPANY gave no currency, and SYS006 decimals are
        // clamped to 0..6, so 9 gives 6.
        if (key == "SYS001") r.DateType = StrToIntDef(value, 1);
        else if (key == "SYS002" && !value.empty()) r.DateSeparator = value;
        else if (key == "SYS003" && !value.empty() && r.LocalCurrency.empty()) r.LocalCurrency = value;
        else if (key == "SYS006") r.Decimals = std::clamp(StrToIntDef(value, 2), 0, 6);
    });
    // A stored date type outside 1..5 falls back to 1; a DateStyle of 1..5 in the options then
    // overrides the database.
    if (r.DateType < 1 || r.DateType > 5) r.DateType = 1;
    if (options.DateStyle >= 1 && options.DateStyle <= 5) r.DateType = options.DateStyle;
    r.PrintDate = options.PrintDate.empty() ? today : options.PrintDate;

    bool planFound = false;
    // The plan's first and last days bound the expense query below; with several rows the last
    // row's values remain.
    db.Query("SELECT MG002, MG004, MG005 FROM OMSMG WHERE MG001 = ?1", {options.Plan}, [&](sqlite3_stmt* st) {
        planFound = true;
        r.PlanName = TCompanyDb::Col(st, 0);
        r.PlanFirstDay = TCompanyDb::Col(st, 1);
        r.PlanLastDay = TCompanyDb::Col(st, 2);
    });
    if (!planFound)
        throw Exception("The budget plan \"" + options.Plan + "\" does not exist in database \"" + dbName +
                        "\". Choose an existing plan (F2 in the plan field) and run the report again.");

    // The sections shown and the expense columns they are grouped by.
    std::vector<TSectionKind> kinds;
    // The budget item dimension gives one section; the bearer dimension gives one per bearer kind,
    // three for All, in the order department, employee, accounting item.
    if (options.Dimension == TDimension::BudgetItem) kinds = {TSectionKind::BudgetItem};
    else if (options.BearerKind == TBearerKind::All)
        kinds = {TSectionKind::Department, TSectionKind::Employee, TSectionKind::AccountingItem};
    else kinds = {SectionOf(options.BearerKind)};
    // The OMSTA column that holds the code of each section kind.
    auto columnOf = [](TSectionKind k) -> std::string {
        switch (k) {
        case TSectionKind::Employee: return "TA005";
        case TSectionKind::AccountingItem: return "TA006";
        case TSectionKind::BudgetItem: return "TA007";
        default: return "TA004";
        }
    };
    std::vector<std::string> groups;
    // The first kinds.size() group columns follow the sections in order, so Keys[s] below is
    // section s's code.
    for (auto k : kinds) groups.push_back(columnOf(k));
    const bool itemFiltered = !options.BudgetItems.IsNone();
    // Position of the budget item column in each grouped row: already present for the item
    // section, appended only when items are filtered, otherwise -1. Bearer dimension with All and
    // an item filter gives TA004, TA005, TA006, TA007, so the index is 3.
    const int itemColumn = [&] {
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i] == "TA007") return static_cast<int>(i);
        if (!itemFiltered) return -1;
        groups.push_back("TA007");
        return static_cast<int>(groups.size() - 1);
    }();
    // The currency column comes last when wanted; in the example above it is index 4 (TA008).
    const int currencyColumn = options.ForeignCurrency ? static_cast<int>(groups.size()) : -1;
    if (options.ForeignCurrency) groups.push_back("TA008");

    TItemTree items;
    // The whole item table is loaded so chains and names resolve in memory.
    db.Query("SELECT MC001, MC002, MC003 FROM OMSMC", {}, [&](sqlite3_stmt* st) {
        items.Name[TCompanyDb::Col(st, 0)] = TCompanyDb::Col(st, 1);
        items.Parent[TCompanyDb::Col(st, 0)] = TCompanyDb::Col(st, 2);
    });

    // Expenses, aggregated by the database over the period and the chosen bearers.
    std::vector<std::string> params{r.PlanFirstDay, r.PlanLastDay};
    std::string select, groupBy;
    for (size_t i = 0; i < groups.size(); ++i) {
        select += groups[i] + ", ";
        groupBy += (i ? ", " : "") + groups[i];
    }
    // One row per distinct combination of group columns; TA011 is summed as the local amount and
    // TA010 as the original-currency amount.
    std::string sql = "SELECT " + select + "SUM(TA011), SUM(TA010) FROM OMSTA WHERE TA003 >= ?1 AND TA003 <= ?2";
    // Bearer filters go into the SQL. The item filter cannot, because matching needs the item
    // tree, so rows are grouped by TA007 and filtered in the row callback.
    sql += Condition(options.Departments, "TA004", params);
    sql += Condition(options.Employees, "TA005", params);
    sql += Condition(options.AccountingItems, "TA006", params);
    sql += " GROUP BY " + groupBy;

    struct TExpenseGroup {
        std::vector<std::string> Keys;
        double Local, Original;
    };
    std::vector<TExpenseGroup> expenses;
    std::set<std::string> foreignSeen;
    const int n = static_cast<int>(groups.size());
    db.Query(sql, params, [&](sqlite3_stmt* st) {
        TExpenseGroup g;
        g.Keys.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) g.Keys.push_back(TCompanyDb::Col(st, i));
        g.Local = sqlite3_column_double(st, n);
        g.Original = sqlite3_column_double(st, n + 1);
        // The row is dropped when neither its item nor any upper item passes the filter.
        if (itemColumn >= 0 && itemFiltered && !items.Matches(options.BudgetItems, g.Keys[static_cast<size_t>(itemColumn)]))
            return;
        // Currencies are collected only from rows that were kept.
        if (currencyColumn >= 0) foreignSeen.insert(g.Keys[static_cast<size_t>(currencyColumn)]);
        expenses.push_back(std::move(g));
    });
    // A chosen currency is the only column; otherwise each currency seen except the local one,
    // sorted by the set. Without ForeignCurrency the list stays empty and nc is 0.
    if (options.ForeignCurrency) {
        if (!options.Currency.empty()) r.Currencies = {options.Currency};
        else
            for (const auto& c : foreignSeen)
                if (c != r.LocalCurrency) r.Currencies.push_back(c);
    }
    const size_t nc = r.Currencies.size();
    // Returns -1 for a currency that has no column, such as the local one or one other than the
    // chosen currency.
    auto currencyIndex = [&](const std::string& code) -> int {
        for (size_t i = 0; i < nc; ++i)
            if (r.Currencies[i] == code) return static_cast<int>(i);
        return -1;
    };

    // Budget lines of the plan, by kind, bearer and item (small: the plan's lines).
    struct TBudgetGroup {
        std::string Kind, Bearer, Item;
        double Amount;
    };
    std::vector<TBudgetGroup> budget;
    // Summed per kind, bearer and item, so each combination of the plan appears once.
    db.Query("SELECT MH003, MH004, MH002, SUM(MH006) FROM OMSMH WHERE MH001 = ?1 GROUP BY MH003, MH004, MH002",
             {options.Plan}, [&](sqlite3_stmt* st) {
                 budget.push_back({TCompanyDb::Col(st, 0), TCompanyDb::Col(st, 1), TCompanyDb::Col(st, 2),
                                   sqlite3_column_double(st, 3)});
             });

    // Names from the master table of a bearer section; the item section takes names from the item
    // tree instead.
    auto names = [&](TSectionKind k) {
        std::map<std::string, std::string> m;
        const char* sql = k == TSectionKind::Employee         ? "SELECT MV001, MV002 FROM CMSMV"
                          : k == TSectionKind::AccountingItem ? "SELECT MF001, MF002 FROM ACTMF"
                                                              : "SELECT ME001, ME002 FROM CMSME";
        db.Query(sql, {}, [&](sqlite3_stmt* st) { m[TCompanyDb::Col(st, 0)] = TCompanyDb::Col(st, 1); });
        return m;
    };
    // Each note is kept once, in the order it was first raised.
    auto addNote = [&](TReportNote note) {
        if (std::find(r.Notes.begin(), r.Notes.end(), note) == r.Notes.end()) r.Notes.push_back(note);
    };

    for (size_t s = 0; s < kinds.size(); ++s) {
        const TSectionKind kind = kinds[s];
        // A map keeps the lines sorted by code.
        std::map<std::string, TAmounts> byCode;
        for (const auto& g : expenses) {
            // Rows that differ only in other group columns add into the same code here.
            TAmounts& a = byCode[g.Keys[s]];
            a.Actual += g.Local;
            if (currencyColumn >= 0) {
                int ci = currencyIndex(g.Keys[static_cast<size_t>(currencyColumn)]);
                // An amount in a currency without a column is left out of the foreign columns but
                // stays in Actual, which is local.
                if (ci >= 0) a.AddForeign(static_cast<size_t>(ci), nc, g.Original);
            }
        }
        // The budget of this section: the bearer kind's plan lines, or for budget items the plan
        // by department (by employee when employees are the bearers).
        std::string budgetKind = BudgetKindOf(kind);
        const TCodeFilter* bearerFilter = &FilterOf(options, kind);
        // The item section takes the plan by department, or by employee when employees are the
        // bearer kind, and filters it by that kind's codes. A note says the other bearer filters
        // limit only the expenses.
        if (kind == TSectionKind::BudgetItem) {
            const bool byEmployee = options.BearerKind == TBearerKind::Employee;
            budgetKind = byEmployee ? "2" : "1";
            bearerFilter = byEmployee ? &options.Employees : &options.Departments;
            if (!byEmployee && (!options.Employees.IsNone() || !options.AccountingItems.IsNone()))
                addNote(TReportNote::BudgetByDepartmentOnly);
            if (byEmployee && (!options.Departments.IsNone() || !options.AccountingItems.IsNone()))
                addNote(TReportNote::BudgetByEmployeeOnly);
        }
        // With All, each section's budget uses only its own kind's filter; the note appears when
        // filters were given for two or more kinds.
        if (kind != TSectionKind::BudgetItem && options.BearerKind == TBearerKind::All) {
            const int chosen = !options.Departments.IsNone() + !options.Employees.IsNone() + !options.AccountingItems.IsNone();
            if (chosen > 1) addNote(TReportNote::BudgetByOwnKindOnly);
        }
        for (const auto& b : budget) {
            if (b.Kind != budgetKind || !bearerFilter->Matches(b.Bearer)) continue;
            if (itemFiltered) {
                // A plan line without an item cannot match chosen items, so it is left out and a
                // note is added.
                if (b.Item.empty()) {
                    addNote(TReportNote::AccountBudgetWithoutItems);
                    continue;
                }
                if (!items.Matches(options.BudgetItems, b.Item)) continue;
            }
            // Budget adds to the item code in the item section and to the bearer code otherwise; a
            // code with budget but no expenses still gets a line.
            byCode[kind == TSectionKind::BudgetItem ? b.Item : b.Bearer].Budget += b.Amount;
        }

        TReportSection section;
        section.Kind = kind;
        // The total has one foreign slot per currency even when the section has no lines.
        section.Total.Foreign.assign(nc, 0.0);
        if (kind != TSectionKind::BudgetItem) {
            const auto nameOf = names(kind);
            for (const auto& [code, a] : byCode) {
                auto it = nameOf.find(code);
                // A code missing from the master table gets an empty name.
                section.Lines.push_back(LineOf(code, it == nameOf.end() ? std::string() : it->second, a, nc));
                Accumulate(section.Total, section.Lines.back());
            }
        } else {
            // Budget items as a tree: every upper item of a line present becomes a subtotal.
            std::map<std::string, std::vector<std::string>> children;
            std::set<std::string> present, roots;
            // Each chain is linked from the code with amounts up to its top item, so upper items
            // without amounts of their own still appear as subtotals; the last code of a chain is
            // a root.
            for (const auto& [code, a] : byCode) {
                auto chain = items.Chain(code);
                for (size_t i = 0; i < chain.size(); ++i) {
                    present.insert(chain[i]);
                    if (i + 1 < chain.size()) children[chain[i + 1]].push_back(chain[i]);
                }
                roots.insert(chain.back());
            }
            for (auto& [code, list] : children) {
                // A child is pushed once per code below it; sorting and removing duplicates lists
                // each child once, in code order.
                std::sort(list.begin(), list.end());
                list.erase(std::unique(list.begin(), list.end()), list.end());
            }
            // Writes the line, then its children depth-first beneath it, and returns the line with
            // its own amounts plus all of its descendants.
            std::function<TReportLine(const std::string&, int)> emit = [&](const std::string& code, int level) {
                auto own = byCode.find(code);
                auto nameIt = items.Name.find(code);
                TReportLine line = LineOf(code, nameIt == items.Name.end() ? std::string() : nameIt->second,
                                          own == byCode.end() ? TAmounts() : own->second, nc);
                line.Level = level;
                // The slot is pushed before the children so the parent comes first. It is
                // rewritten by index because the children's push_backs may move the vector.
                const size_t at = section.Lines.size();
                section.Lines.push_back(line);
                auto kids = children.find(code);
                if (kids != children.end()) {
                    for (const auto& child : kids->second) Accumulate(line, emit(child, level + 1));
                    line.Subtotal = true;
                    // E.g. item A with budget 10 and children A1 (30) and A2 (0): A's line shows
                    // 40 and is marked as a subtotal.
                    section.Lines[at] = line;
                }
                return line;
            };
            // Only roots are added to the total, because each returned line already includes its
            // descendants.
            for (const auto& root : roots) Accumulate(section.Total, emit(root, 0));
        }
        r.Sections.push_back(std::move(section));
    }
    return r;
}

}  // namespace xqr
