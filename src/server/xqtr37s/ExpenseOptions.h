#pragma once
// The options of an expense budget report job, read from the option values the option form put
// into the job request (13 values, from any lower bound):
//
//    1 kind of cost bearer  [position 1..4, text]: department, employee, accounting item, all
//    2 accounting items     selection panel: [#4, begin, end] or [#5, row, ...]
//    3 departments          selection panel
//    4 employees            selection panel
//    5 budget plan          code (required)
//    6 budget items         selection panel
//    7 foreign currency     "Y" / "N"
//    8 currency             code, "" = every foreign currency
//    9 statistics dimension [position 1..2, text]: cost bearer, budget item
//   10 sign-off             [caption, every page (Boolean), code, line 1, line 2, line 3]
//   11 footer               [caption, every page (Boolean), code, line 1, line 2, line 3]
//   12 date style           [position 1..5, text]: the date types of the date routines
//   13 print date           "YYYYMMDD", "" = the day the report is produced
//
// A value that cannot be read raises EReportOptionError naming the option and what was found.
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace xqr {

class EReportOptionError : public plat::Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EReportOptionError"; }
};

enum class TBearerKind { Department = 1, Employee = 2, AccountingItem = 3, All = 4 };
enum class TDimension { Bearer = 1, BudgetItem = 2 };

// The codes a selection panel chose: nothing (every code), a range (either end may be open) or a
// list. Codes compare as byte strings, as the database compares them.
struct TCodeFilter {
    enum class TKind { None, Range, List };
    TKind Kind = TKind::None;
    std::string Begin, End;          // Range: "" = open
    std::vector<std::string> Codes;  // List, sorted, without duplicates

    bool IsNone() const { return Kind == TKind::None; }
    bool Matches(const std::string& code) const;
};

struct TTextBlock {
    bool EveryPage = false;
    std::string Code;
    std::vector<std::string> Lines;  // the non-empty lines, in order
};

struct TExpenseOptions {
    TBearerKind BearerKind = TBearerKind::All;
    TCodeFilter AccountingItems, Departments, Employees, BudgetItems;
    std::string Plan;
    bool ForeignCurrency = false;
    std::string Currency;
    TDimension Dimension = TDimension::Bearer;
    TTextBlock SignOff, Footer;
    int DateStyle = 0;      // 1..5; 0 = not given (the company's date type is used)
    std::string PrintDate;  // "YYYYMMDD" or ""

    // "A" to "D": dimension x foreign currency.
    std::string Layout() const;
};

constexpr int ExpenseOptionCount = 13;

// Reads the option values (a Variant array of at least 13 elements). Raises EReportOptionError.
TExpenseOptions ParseExpenseOptions(const plat::Variant& values);

// One selection panel value; `what` names the option in error texts.
TCodeFilter ParsePanelValue(const plat::Variant& value, const std::string& what);

}  // namespace xqr
