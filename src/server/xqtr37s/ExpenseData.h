#pragma once
// The expense budget report as data: read from a company database (docs/company-database.md)
// for the options of a job, before it is written as a page (ExpenseHtml).
//
// What is compared:
// - expenses: the expense lines (OMSTA) dated within the budget plan's first and last day that
//   match every chosen department, employee and accounting item; a budget item matches when it
//   or one of its upper items (the OMSMC tree) was chosen; amounts in local currency (TA011);
// - budget: the plan's budget lines (OMSMH) of the bearer kind shown, matching the chosen codes
//   of that kind and, when budget items were chosen, the line's budget item.
// By cost bearer (layouts A, B) there is one section per bearer kind (three for "all"); by
// budget item (C, D) one section, the budget taken from the plan by department (by employee when
// the bearer kind is employee), with upper items as subtotals of their children. Variance is
// budget minus expenses; the rate is expenses / budget in percent (none without budget). Layouts
// B and D add, per foreign currency, the expenses in that currency (TA010).
#include <string>
#include <vector>

#include "server/xqtr37s/ExpenseOptions.h"

namespace xqr {

struct TReportLine {
    std::string Code, Name;
    int Level = 0;          // 0 = top; budget item subtotals and their children
    bool Subtotal = false;  // an upper budget item: the sum of the lines below it
    double Budget = 0;
    double Actual = 0;
    std::vector<double> Foreign;  // one per TExpenseReport::Currencies

    double Variance() const { return Budget - Actual; }
    bool HasRate() const { return Budget != 0; }
    double Rate() const { return HasRate() ? Actual / Budget * 100.0 : 0; }
};

enum class TSectionKind { Department, Employee, AccountingItem, BudgetItem };

struct TReportSection {
    TSectionKind Kind = TSectionKind::Department;
    std::vector<TReportLine> Lines;
    TReportLine Total;
};

// Why a part of the budget could not be matched to the chosen codes (shown under the report).
enum class TReportNote { AccountBudgetWithoutItems, BudgetByDepartmentOnly, BudgetByEmployeeOnly, BudgetByOwnKindOnly };

struct TExpenseReport {
    TExpenseOptions Options;
    std::string CompanyID, CompanyName, DbName;
    std::string Plan, PlanName, PlanFirstDay, PlanLastDay;  // days as YYYYMMDD
    std::string LocalCurrency;
    std::vector<std::string> Currencies;  // the foreign currency columns (layouts B, D)
    int DateType = 1;                     // 1..5, the date routines' types
    std::string DateSeparator = "/";
    std::string PrintDate;  // YYYYMMDD
    int Decimals = 2;
    std::vector<TReportSection> Sections;
    std::vector<TReportNote> Notes;
};

// The company database of `dbName` below the installation: <installDir>/Data/<dbName>.sqlite.
// Raises plat::Exception when the name is not a plain name.
std::string CompanyDatabaseFile(const std::string& installDir, const std::string& dbName);

// Reads the report from the company database `companyFile` (opened read-only). `today` is the
// print date used when the options give none (YYYYMMDD). Raises plat::Exception with a text for
// the user (a missing database or plan, a database of another version).
TExpenseReport BuildExpenseReport(const std::string& companyFile, const std::string& companyID,
                                  const std::string& dbName, const TExpenseOptions& options, const std::string& today);

}  // namespace xqr
