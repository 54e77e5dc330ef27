#pragma once
// The address of the web report viewer as the report option form builds it: the site, then
// "/Server/ReportView.aspx?UserID=..&CompanyID=..&DbName=..&Culture=..&ReportID=..&ExtName=..
// &MainTable=..&IsPageBreak='N'&SendKey=..", the values inserted by plain concatenation without
// any escaping, MainTable being program id + job text + report number + layout code.
//
// Because values may hold "&" (a user id) the query is split at the known keys, in their order,
// not at every "&"; each value is then percent-decoded (blanks and non-ASCII characters arrive
// escaped by the HTTP client or browser).
#include <string>

namespace xqweb {

struct TReportView {
    std::string UserID, CompanyID, DbName, Culture, ReportID, ExtName, MainTable, IsPageBreak, SendKey;
    // From MainTable: the job text and the report number (first 8 characters of the job text +
    // "0001"); both empty when MainTable does not have that shape.
    std::string JobText, ReportNumber;

    bool English() const;  // Culture "en"
};

// Parses the query (the part after "?", as sent). Unknown keys are ignored; a missing key leaves
// its value empty.
TReportView ParseReportView(const std::string& rawQuery);

// Splits MainTable into job text and report number; false when it has not the viewer's shape.
bool SplitMainTable(const std::string& mainTable, const std::string& reportID, const std::string& extName,
                    std::string& jobText, std::string& reportNumber);

// %XX sequences decoded ("+" stays: the viewer's address is no form submission).
std::string PercentDecode(const std::string& text);

}  // namespace xqweb
