#pragma once
// Writes the expense budget report as HTML: the report file a desktop viewer opens and prints, or
// the page the web report viewer serves. Both are complete UTF-8 documents without scripts or
// outside resources. The report file prints on A4 landscape; a footer or sign-off marked "every
// page" is repeated at the foot of every printed page (the table foot), otherwise both stand once
// at the end. Captions are English for the user-interface code page "437", traditional Chinese for
// "950", simplified Chinese otherwise; texts from the database are shown as stored.
#include <string>

#include "server/xqtr37s/ExpenseData.h"

namespace xqr {

enum class TPageKind { ReportFile, WebPage };

struct TPageFacts {
    std::string ReportNumber;
    std::string CodePage;  // "936", "950", "437"
};

std::string RenderExpenseReport(const TExpenseReport& report, TPageKind kind, const TPageFacts& facts);

// Amount text: thousands separated by ",", `decimals` places, rounded half away from zero.
std::string FormatAmount(double value, int decimals);

// Text safe inside HTML elements and double-quoted attribute values.
std::string HtmlEscape(const std::string& text);

}  // namespace xqr
