/*
 * Renders a TExpenseReport as one HTML page with its style inline, either for the browser or as a
 * report file for printing. TWriter appends everything to one string in page order: the head
 * facts, one table per section, the notes, then the sign-off and footer blocks. The caption table
 * is chosen once from the code page: English for 437, traditional Chinese for 950, simplified
 * Chinese otherwise. Report and option texts pass through HtmlEscape, and amounts go through
 * FormatAmount with the report's decimals.
 */
#include "server/xqtr37s/ExpenseHtml.h"

#include <cmath>
#include <cstdio>

#include "client/callwebservice/XmlText.h"
#include "environment/LibStrs.h"

namespace xqr {

namespace {

// Indexes into the caption tables; cCount sizes them, so each table lists one text per entry in
// this order.
enum TCap {
    cTitle, cPlan, cPeriod, cBearerKind, cDimension, cCurrency, cPrintDate, cReportNo, cCode, cName, cBudget,
    cActual, cVariance, cRate, cTotal, cNoData, cDepartment, cEmployee, cAccount, cItem, cAllKinds, cByBearer,
    cByItem, cLocal, cAllForeign, cNotes, cNoteAccount, cNoteDept, cNoteEmp, cNoteOwnKind, cForeignSuffix, cSignOff, cFooter,
    cCount
};

const char* const Chinese[cCount] = {
    "费用预算执行表", "预算方案", "期间", "费用承担中心类型", "统计维度", "币种", "制表日期", "报表编号", "编号", "名称",
    "预算金额", "实际金额", "差异", "执行率", "合计", "没有符合条件的资料", "部门", "员工", "核算项目", "费用预算项目",
    "全部", "费用承担中心", "费用预算项目", "本币", "全部外币", "说明",
    "按核算项目编制的预算不分费用预算项目，选择了费用预算项目时未计入。",
    "按费用预算项目的预算取自按部门编制的预算；员工与核算项目的选择只限定实际费用。",
    "按费用预算项目的预算取自按员工编制的预算；部门与核算项目的选择只限定实际费用。",
    "各费用承担中心的预算只按其本身的编号选择；其他类型的选择只限定实际费用。", "外币金额", "签核", "页脚",
};
const char* const Traditional[cCount] = {
    "費用預算執行表", "預算方案", "期間", "費用承擔中心類型", "統計維度", "幣種", "製表日期", "報表編號", "編號", "名稱",
    "預算金額", "實際金額", "差異", "執行率", "合計", "沒有符合條件的資料", "部門", "員工", "核算項目", "費用預算項目",
    "全部", "費用承擔中心", "費用預算項目", "本幣", "全部外幣", "說明",
    "按核算項目編製的預算不分費用預算項目，選擇了費用預算項目時未計入。",
    "按費用預算項目的預算取自按部門編製的預算；員工與核算項目的選擇只限定實際費用。",
    "按費用預算項目的預算取自按員工編製的預算；部門與核算項目的選擇只限定實際費用。",
    "各費用承擔中心的預算只按其本身的編號選擇；其他類型的選擇只限定實際費用。", "外幣金額", "簽核", "頁腳",
};
const char* const English[cCount] = {
    "Expense Budget Report", "Budget plan", "Period", "Cost bearer", "Statistics by", "Currency", "Printed",
    "Report no.", "Code", "Name", "Budget", "Expenses", "Variance", "Rate", "Total", "No data matches the conditions",
    "Department", "Employee", "Accounting item", "Budget item", "All", "Cost bearer", "Budget item",
    "local currency", "all foreign currencies", "Notes",
    "Budgets by accounting item are not split by budget item; with budget items chosen they are left out.",
    "The budget by budget item is the plan by department; chosen employees and accounting items limit the "
    "expenses only.",
    "The budget by budget item is the plan by employee; chosen departments and accounting items limit the "
    "expenses only.",
    "Each bearer's budget is chosen by its own codes only; the codes chosen for the other bearer kinds limit the "
    "expenses only.",
    "in foreign currency", "Sign-off", "Footer",
};

class TWriter {
public:
    // The writer keeps references to the report and facts, so both must outlive it.
    TWriter(const TExpenseReport& r, TPageKind kind, const TPageFacts& facts)
        : fR(r), fKind(kind), fFacts(facts), fEnglish(facts.CodePage == "437"),
          fCaptions(fEnglish ? English : facts.CodePage == "950" ? Traditional : Chinese) {}

    std::string Page() {
        Out("<!DOCTYPE html>\n<html lang=\"");
        // The language tag follows the caption table in use.
        Out(fEnglish ? "en" : fCaptions == Traditional ? "zh-TW" : "zh-CN");
        Out("\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"xq-report\" content=\"");
        Out(Esc(fFacts.ReportNumber));
        Out("\">\n<title>");
        Out(Esc(C(cTitle)) + " " + Esc(fFacts.ReportNumber));
        Out("</title>\n<style>\n");
        Out(Style());
        Out("</style>\n</head>\n<body class=\"");
        Out(fKind == TPageKind::WebPage ? "web" : "file");
        Out("\">\n");
        Head();
        for (const auto& s : fR.Sections) Section(s);
        if (!fR.Notes.empty()) Notes();
        // Blocks not repeated on every page are written once here; repeated ones go into each
        // section's table footer instead.
        if (!EveryPage(fR.Options.SignOff)) Block(fR.Options.SignOff, "signoff");
        if (!EveryPage(fR.Options.Footer)) Block(fR.Options.Footer, "footer");
        Out("</body>\n</html>\n");
        // The string is moved out, so RenderExpenseReport builds a fresh writer for each page.
        return std::move(fOut);
    }

private:
    const char* C(TCap c) const { return fCaptions[c]; }
    static std::string Esc(const std::string& s) { return HtmlEscape(s); }
    void Out(const std::string& s) { fOut += s; }

    // Repeated at the foot of every printed page only in the report file.
    bool EveryPage(const TTextBlock& b) const { return fKind == TPageKind::ReportFile && b.EveryPage; }

    // Shows the raw YYYYMMDD text when formatting yields an empty string.
    std::string Date(const std::string& date8) const {
        std::string shown = qm::FormatDate(fR.DateType, fR.DateSeparator, qm::Date8ToDate(date8));
        return shown.empty() ? date8 : shown;
    }

    // In print, the report file uses A4 landscape, and thead and tfoot repeat on each printed
    // page, which carries the per-page sign-off and footer.
    static std::string Style() {
        return "body{font-family:\"Noto Sans CJK SC\",\"WenQuanYi Zen Hei\",sans-serif;font-size:10pt;margin:12px}\n"
               "h1{font-size:14pt;text-align:center;margin:0}\n"
               "h2{font-size:16pt;text-align:center;margin:4px 0 10px}\n"
               "table.facts{margin:0 auto 10px;border-collapse:collapse}\n"
               "table.facts th{text-align:right;font-weight:normal;padding:1px 6px}\n"
               "table.facts td{padding:1px 12px 1px 0}\n"
               "h3{font-size:11pt;margin:14px 0 4px}\n"
               "table.data{border-collapse:collapse;width:100%}\n"
               "table.data th,table.data td{border:1px solid #888;padding:2px 6px}\n"
               "table.data thead th{background:#e8e8e8}\n"
               "td.num{text-align:right;white-space:nowrap}\n"
               "tr.subtotal td{font-weight:bold}\n"
               "tr.total td{font-weight:bold;border-top:2px solid #000}\n"
               "td.over{color:#b00000}\n"
               "tfoot td{border:none;padding-top:8px}\n"
               "div.signoff,div.footer{margin-top:16px}\n"
               "div.signoff span{display:inline-block;min-width:30%}\n"
               "div.footer span{display:block}\n"
               "ul.notes{font-size:9pt;color:#444}\n"
               "body.web{max-width:1100px;margin:16px auto}\n"
               "@media print{body.file{margin:0}@page{size:A4 landscape;margin:12mm}"
               "thead{display:table-header-group}tfoot{display:table-footer-group}}\n";
    }

    void Fact(TCap caption, const std::string& value) {
        Out("<tr><th>" + Esc(C(caption)) + "</th><td>" + Esc(value) + "</td></tr>\n");
    }

    void Head() {
        const auto& o = fR.Options;
        Out("<h1>" + Esc(fR.CompanyName) + "</h1>\n<h2>" + Esc(C(cTitle)) + "</h2>\n<table class=\"facts\">\n");
        Fact(cPlan, fR.Plan + (fR.PlanName.empty() ? "" : "  " + fR.PlanName));
        Fact(cPeriod, Date(fR.PlanFirstDay) + " - " + Date(fR.PlanLastDay));
        static const TCap kinds[] = {cDepartment, cDepartment, cEmployee, cAccount, cAllKinds};
        Fact(cBearerKind, C(kinds[static_cast<int>(o.BearerKind)]));
        Fact(cDimension, C(o.Dimension == TDimension::Bearer ? cByBearer : cByItem));
        // The local currency is always listed; with foreign currency added, either the chosen one
        // or the "all foreign" caption.
        std::string currency = fR.LocalCurrency + " (" + C(cLocal) + ")";
        if (o.ForeignCurrency) currency += ", " + (o.Currency.empty() ? std::string(C(cAllForeign)) : o.Currency);
        Fact(cCurrency, currency);
        Fact(cPrintDate, Date(fR.PrintDate));
        Fact(cReportNo, fFacts.ReportNumber);
        Out("</table>\n");
    }

    std::string Amount(double v) const { return FormatAmount(v, fR.Decimals); }

    // A total row spans the code and name columns with the Total caption; other rows indent the
    // code by three non-breaking spaces per level.
    void Row(const TReportLine& l, const char* cls, bool total) {
        Out(std::string("<tr") + (cls ? std::string(" class=\"") + cls + "\"" : "") + ">");
        if (total) {
            Out("<td colspan=\"2\">" + Esc(C(cTotal)) + "</td>");
        } else {
            std::string indent;
            for (int i = 0; i < l.Level; ++i) indent += "&#160;&#160;&#160;";
            Out("<td>" + indent + Esc(l.Code) + "</td><td>" + Esc(l.Name) + "</td>");
        }
        Out("<td class=\"num\">" + Amount(l.Budget) + "</td><td class=\"num\">" + Amount(l.Actual) + "</td>");
        // A variance below a tiny negative threshold, meaning expenses over budget, gets the red
        // "over" class, so rounding noise near zero is not flagged.
        Out(std::string("<td class=\"num") + (l.Variance() < -0.0000001 ? " over" : "") + "\">" + Amount(l.Variance()) +
            "</td>");
        // The rate has one decimal and stays blank when the budget is zero.
        Out("<td class=\"num\">" + (l.HasRate() ? FormatAmount(l.Rate(), 1) + "%" : std::string()) + "</td>");
        for (size_t i = 0; i < fR.Currencies.size(); ++i)
            Out("<td class=\"num\">" + Amount(i < l.Foreign.size() ? l.Foreign[i] : 0.0) + "</td>");
        Out("</tr>\n");
    }

    void Section(const TReportSection& s) {
        static const TCap titles[] = {cDepartment, cEmployee, cAccount, cItem};
        const TCap title = titles[static_cast<int>(s.Kind)];
        Out("<h3>" + Esc(C(title)) + "</h3>\n<table class=\"data\">\n<thead><tr><th>" + Esc(C(title)) + " " +
            Esc(C(cCode)) + "</th><th>" + Esc(C(cName)) + "</th><th>" + Esc(C(cBudget)) + "</th><th>" +
            Esc(C(cActual)) + "</th><th>" + Esc(C(cVariance)) + "</th><th>" + Esc(C(cRate)) + "</th>");
        for (const auto& c : fR.Currencies) Out("<th>" + Esc(c) + " " + Esc(C(cForeignSuffix)) + "</th>");
        Out("</tr></thead>\n");
        // Six fixed columns plus one per foreign currency; the no-data row and the tfoot cell span
        // all of them.
        const int columns = 6 + static_cast<int>(fR.Currencies.size());
        // In the report file, per-page blocks go into tfoot, which the print style repeats at the
        // foot of every printed page.
        if (EveryPage(fR.Options.SignOff) || EveryPage(fR.Options.Footer)) {
            Out("<tfoot><tr><td colspan=\"" + std::to_string(columns) + "\">");
            if (EveryPage(fR.Options.SignOff)) Block(fR.Options.SignOff, "signoff");
            if (EveryPage(fR.Options.Footer)) Block(fR.Options.Footer, "footer");
            Out("</td></tr></tfoot>\n");
        }
        Out("<tbody>\n");
        // An empty section still gets its header, a no-data row and a zero total.
        if (s.Lines.empty())
            Out("<tr><td colspan=\"" + std::to_string(columns) + "\">" + Esc(C(cNoData)) + "</td></tr>\n");
        for (const auto& l : s.Lines) Row(l, l.Subtotal ? "subtotal" : nullptr, false);
        Row(s.Total, "total", true);
        Out("</tbody>\n</table>\n");
    }

    void Notes() {
        Out("<ul class=\"notes\">\n");
        for (auto n : fR.Notes) {
            // Every note other than the first three maps to the own-kind caption.
            TCap c = n == TReportNote::AccountBudgetWithoutItems ? cNoteAccount
                     : n == TReportNote::BudgetByDepartmentOnly  ? cNoteDept
                     : n == TReportNote::BudgetByEmployeeOnly    ? cNoteEmp
                                                                 : cNoteOwnKind;
            Out("<li>" + Esc(C(c)) + "</li>\n");
        }
        Out("</ul>\n");
    }

    void Block(const TTextBlock& b, const char* cls) {
        // An empty block writes nothing, not even its div.
        if (b.Lines.empty()) return;
        Out(std::string("<div class=\"") + cls + "\">");
        for (const auto& line : b.Lines) Out("<span>" + Esc(line) + "</span>");
        Out("</div>\n");
    }

    const TExpenseReport& fR;
    TPageKind fKind;
    const TPageFacts& fFacts;
    bool fEnglish;
    const char* const* fCaptions;
    std::string fOut;
};

}  // namespace

// Attribute values are always written in double quotes, so the XML escape is enough.
std::string HtmlEscape(const std::string& text) { return xqxml::Escape(text); }

// Rounds the absolute value to a whole number of the smallest unit, then places the point and
// groups thousands: -1234567.891 with 2 decimals gives 123456789, then "-1,234,567.89". Infinity
// and NaN give "-".
std::string FormatAmount(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    const double scale = std::pow(10.0, decimals);
    double scaled = std::round(std::fabs(value) * scale);
    // The sign is kept only when something nonzero survives rounding, so -0.001 with 2 decimals
    // prints "0.00", not "-0.00".
    const bool negative = value < 0 && scaled != 0;
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", scaled);
    std::string d = digits;
    // Left-pads so that at least one whole digit remains: 5 with 2 decimals becomes "005", which
    // gives "0.05".
    if (static_cast<int>(d.size()) <= decimals) d.insert(0, static_cast<size_t>(decimals + 1) - d.size(), '0');
    std::string whole = d.substr(0, d.size() - static_cast<size_t>(decimals));
    std::string frac = d.substr(d.size() - static_cast<size_t>(decimals));
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before each digit whose remaining digit count is a multiple of three:
        // "1234567" becomes "1,234,567".
        if (i && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    // With 0 decimals frac is empty and no point is written.
    return (negative ? "-" : "") + grouped + (decimals > 0 ? "." + frac : "");
}

std::string RenderExpenseReport(const TExpenseReport& report, TPageKind kind, const TPageFacts& facts) {
    return TWriter(report, kind, facts).Page();
}

}  // namespace xqr
