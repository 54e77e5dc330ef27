/*
 * Reads the 13 option values of the report's option form into TExpenseOptions, walking them by
 * option number. Position reads the numbered choices, ParsePanelValue the selection panels and
 * Block the sign-off and footer. Each reader raises EReportOptionError through a text that names
 * the option and shows the value found. Empty or null values mean "not given" and keep the
 * defaults, except the budget plan, which is required. TCodeFilter::Matches then tests codes
 * against a parsed panel as byte strings.
 */
#include "server/xqtr37s/ExpenseOptions.h"

#include <algorithm>

#include "environment/LibStrs.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"

using namespace plat;

namespace xqr {

namespace {

// Indexed by option number, so index 0 is unused and the array holds one more entry than
// ExpenseOptionCount.
const char* const OptionNames[ExpenseOptionCount + 1] = {
    "",
    "option 1 (kind of cost bearer)",
    "option 2 (accounting items)",
    "option 3 (departments)",
    "option 4 (employees)",
    "option 5 (budget plan)",
    "option 6 (budget items)",
    "option 7 (foreign currency)",
    "option 8 (currency)",
    "option 9 (statistics dimension)",
    "option 10 (sign-off)",
    "option 11 (footer)",
    "option 12 (date style)",
    "option 13 (print date)",
};

// The value found, as JSON cut to 80 characters plus "..." so a long array cannot flood the
// message; a value the JSON writer rejects gives a fixed phrase instead.
std::string Shown(const Variant& v) {
    try {
        std::string json = VariantToJson(v);
        return json.size() > 80 ? json.substr(0, 80) + "..." : json;
    } catch (const std::exception&) {
        return "a value that cannot be shown";
    }
}

// Builds the user's message from the option's name, what was expected and the value found, and
// asks for the job to be submitted again.
[[noreturn]] void Fail(int option, const std::string& what, const Variant& found) {
    throw EReportOptionError(std::string("The expense budget report cannot read ") + OptionNames[option] + ": " + what +
                             ", found " + Shown(found) + ". Submit the job again from the report's option form.");
}

// Empty and null give ""; any other value is converted to text and trimmed.
std::string Text(const Variant& v) {
    if (v.IsEmpty() || v.IsNull()) return {};
    return Trim(VarToStr(v));
}

// Element i (counted from 0) of an array whatever its lower bound.
const Variant& Item(const Variant& array, int i) { return array[array.LowBound() + i]; }

// [position, text]: the position counted from 1, checked against 1..max.
int Position(const Variant& value, int option, int max) {
    // Accepts [position, text] or a bare position, reading only the position; e.g. [2, "Employee"]
    // for option 1 gives 2, while "5" with max 4 fails.
    const Variant* p = &value;
    if (value.IsArray()) {
        if (value.DimCount() != 1 || value.ElementCount() < 1) Fail(option, "expected [position, text]", value);
        p = &Item(value, 0);
    }
    int32_t n = 0;
    if (p->IsArray() || !TryStrToInt(Text(*p), n) || n < 1 || n > max)
        Fail(option, "expected a position from 1 to " + std::to_string(max), value);
    return n;
}

TTextBlock Block(const Variant& value, int option) {
    TTextBlock block;
    // An empty, null or blank-text value means no block: EveryPage false, no code, no lines.
    if (value.IsEmpty() || value.IsNull() || (value.IsText() && Text(value).empty())) return block;
    // Caption, every-page flag and code must be present; the caption (element 0) is not read here.
    if (!value.IsArray() || value.DimCount() != 1 || value.ElementCount() < 3)
        Fail(option, "expected [caption, every page, code, line 1, line 2, line 3]", value);
    const int n = value.ElementCount();
    const Variant& every = Item(value, 1);
    try {
        // Empty or null counts as false; a value AsBoolean cannot convert is reported as an option
        // error instead of a conversion error.
        block.EveryPage = every.IsEmpty() || every.IsNull() ? false : every.AsBoolean();
    } catch (const std::exception&) {
        Fail(option, "expected True or False as its second element", value);
    }
    block.Code = Text(Item(value, 2));
    // Only elements 3 to 5 are lines and later ones are ignored. Right-trimming keeps leading
    // spaces for indenting, and blank lines are dropped, e.g. ["Sign", True, "S1", "Made by", "",
    // "Checked"] gives two lines.
    for (int i = 3; i < n && i < 6; ++i) {
        std::string line = TrimRight(VarToStr(Item(value, i).IsNull() ? Variant() : Item(value, i)));
        if (!Trim(line).empty()) block.Lines.push_back(line);
    }
    return block;
}

}  // namespace

bool TCodeFilter::Matches(const std::string& code) const {
    switch (Kind) {
    case TKind::None: return true;
    // Byte-wise comparison with either end open; e.g. Begin "200", End "" matches "300" but not
    // "1999".
    case TKind::Range: return (Begin.empty() || code >= Begin) && (End.empty() || code <= End);
    // Binary search relies on Codes being sorted and free of duplicates, as ParsePanelValue leaves
    // them.
    case TKind::List: return std::binary_search(Codes.begin(), Codes.end(), code);
    }
    // A Kind outside the three enumerators matches every code.
    return true;
}

TCodeFilter ParsePanelValue(const Variant& value, const std::string& what) {
    TCodeFilter filter;
    auto fail = [&](const std::string& why) {
        throw EReportOptionError("The expense budget report cannot read " + what + ": " + why + ", found " +
                                 Shown(value) + ". Submit the job again from the report's option form.");
    };
    // Empty or null is no filter: every code matches.
    if (value.IsEmpty() || value.IsNull()) return filter;
    if (!value.IsArray()) {
        // A plain code (a caller that is not a selection panel): a list of one.
        std::string code = Text(value);
        // A blank code gives no filter rather than a list that only matches "".
        if (!code.empty()) {
            filter.Kind = TCodeFilter::TKind::List;
            filter.Codes.push_back(code);
        }
        return filter;
    }
    if (value.DimCount() != 1 || value.ElementCount() < 1) fail("expected [#4, begin, end] or [#5, row, ...]");
    // The first element is a one-character tag: #4 marks a range, #5 a list.
    const std::string tag = VarToStr(Item(value, 0));
    const int n = value.ElementCount();
    if (tag == "\x04") {
        if (n != 3) fail("a range has three elements [#4, begin, end]");
        filter.Begin = Text(Item(value, 1));
        filter.End = Text(Item(value, 2));
        // A range with both ends blank stays None, so every code matches.
        if (!filter.Begin.empty() || !filter.End.empty()) filter.Kind = TCodeFilter::TKind::Range;
        return filter;
    }
    if (tag != "\x05") fail("expected #4 (a range) or #5 (a list) as its first element");
    // A row is a plain code or an array whose first element is the code, with any further columns
    // ignored; blank codes are skipped.
    for (int i = 1; i < n; ++i) {
        const Variant& row = Item(value, i);
        std::string code;
        if (row.IsArray()) {
            if (row.DimCount() != 1) fail("list row " + std::to_string(i) + " is not a row");
            if (row.ElementCount() > 0) code = Text(Item(row, 0));
        } else {
            code = Text(row);
        }
        if (!code.empty()) filter.Codes.push_back(code);
    }
    // Sorting and dropping duplicates prepares Matches' binary search, e.g. rows "B", "A", "B"
    // become ["A", "B"]; a list of blank codes only stays None.
    std::sort(filter.Codes.begin(), filter.Codes.end());
    filter.Codes.erase(std::unique(filter.Codes.begin(), filter.Codes.end()), filter.Codes.end());
    if (!filter.Codes.empty()) filter.Kind = TCodeFilter::TKind::List;
    return filter;
}

std::string TExpenseOptions::Layout() const {
    // Bearer dimension gives "A" (local currency) or "B" (foreign currency); budget-item dimension
    // gives "C" or "D".
    if (Dimension == TDimension::Bearer) return ForeignCurrency ? "B" : "A";
    return ForeignCurrency ? "D" : "C";
}

TExpenseOptions ParseExpenseOptions(const Variant& values) {
    // More than 13 values are accepted and the rest ignored; fewer fail, with the count found in
    // the message.
    if (!values.IsArray() || values.DimCount() != 1 || values.ElementCount() < ExpenseOptionCount)
        throw EReportOptionError("The expense budget report needs the 13 option values of its option form; the job "
                                 "carries " +
                                 (values.IsArray() ? std::to_string(values.ElementCount()) + " values"
                                                   : std::string("no array of values")) +
                                 ". Submit the job again from the report's option form.");
    // opt takes the form's 1-based option number, so opt(1) is element 0 whatever the lower bound.
    auto opt = [&](int i) -> const Variant& { return Item(values, i - 1); };
    TExpenseOptions o;
    // The range 1..4 equals TBearerKind's values, so the cast always yields a named enumerator;
    // the same holds for 1..2 and TDimension below.
    o.BearerKind = static_cast<TBearerKind>(Position(opt(1), 1, 4));
    o.AccountingItems = ParsePanelValue(opt(2), OptionNames[2]);
    o.Departments = ParsePanelValue(opt(3), OptionNames[3]);
    o.Employees = ParsePanelValue(opt(4), OptionNames[4]);
    o.Plan = Text(opt(5));
    if (o.Plan.empty()) Fail(5, "no budget plan was chosen", opt(5));
    o.BudgetItems = ParsePanelValue(opt(6), OptionNames[6]);
    const std::string foreign = UpperCase(Text(opt(7)));
    // Any case of y or n is accepted through UpperCase, and an empty value reads as N.
    if (foreign != "Y" && foreign != "N" && !foreign.empty()) Fail(7, "expected \"Y\" or \"N\"", opt(7));
    o.ForeignCurrency = foreign == "Y";
    // The currency is kept only with foreign currency on, where "" means every foreign currency.
    o.Currency = o.ForeignCurrency ? Text(opt(8)) : std::string();
    o.Dimension = static_cast<TDimension>(Position(opt(9), 9, 2));
    o.SignOff = Block(opt(10), 10);
    o.Footer = Block(opt(11), 11);
    const Variant& style = opt(12);
    // A missing or blank date style leaves DateStyle 0, the company's own date type.
    if (!(style.IsEmpty() || style.IsNull() || (style.IsText() && Text(style).empty())))
        o.DateStyle = Position(style, 12, 5);
    o.PrintDate = Text(opt(13));
    // A print date must be exactly 8 characters that Date8ToDate turns into a non-zero date; e.g.
    // a 6-character value fails on its length.
    if (!o.PrintDate.empty() && (o.PrintDate.size() != 8 || qm::Date8ToDate(o.PrintDate) == 0))
        Fail(13, "expected a date YYYYMMDD", opt(13));
    return o;
}

}  // namespace xqr
