/*
 * Turns the viewer's query string into a TReportView. ParseReportView finds each known key in a
 * lowercased copy of the query, cuts the raw query between consecutive keys it found, and
 * percent-decodes each piece. SplitMainTable then derives the job text and report number from
 * MainTable, ReportID and ExtName. Positions found in the lowercased copy index the raw query
 * directly, because Lower changes bytes one for one.
 */
#include "server/web/ReportViewUrl.h"

#include <vector>

#include "platform/core/SysUtils.h"
#include "server/xqtr37s/ReportFiles.h"

namespace xqweb {

namespace {

// The order here is both the order the keys are searched in and the order of the TReportView
// fields filled at the construction below, so changing one means changing the other.
const char* const Keys[] = {"UserID", "CompanyID", "DbName", "Culture", "ReportID",
                            "ExtName", "MainTable", "IsPageBreak", "SendKey"};

std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Where "key=" starts a parameter at or after `from`: at the start or right after "&".
size_t FindKey(const std::string& lowerQuery, const std::string& key, size_t from) {
    // The key is matched ignoring ASCII case. A hit inside a value, such as "xuserid=" or
    // "a=userid=", is skipped because it is neither at position 0 nor right after "&".
    const std::string k = Lower(key) + "=";
    for (size_t p = lowerQuery.find(k, from); p != std::string::npos; p = lowerQuery.find(k, p + 1))
        if (p == 0 || lowerQuery[p - 1] == '&') return p;
    return std::string::npos;
}

}  // namespace

bool TReportView::English() const { return plat::SameText(Culture, "en"); }

std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" not followed by two hex digits, such as "%zz" or a trailing "%4", is copied
        // unchanged.
        if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool SplitMainTable(const std::string& mainTable, const std::string& reportID, const std::string& extName,
                    std::string& jobText, std::string& reportNumber) {
    jobText.clear();
    reportNumber.clear();
    // ReportID must start MainTable ignoring case, while ExtName below must end it with the exact
    // case.
    if (reportID.empty() || mainTable.size() < reportID.size() ||
        !plat::SameText(mainTable.substr(0, reportID.size()), reportID))
        return false;
    std::string middle = mainTable.substr(reportID.size());
    if (!extName.empty()) {
        if (middle.size() < extName.size() || middle.compare(middle.size() - extName.size(), extName.size(), extName) != 0)
            return false;
        middle.resize(middle.size() - extName.size());
    }
    // middle = job text + first 8 characters of it + "0001": one split fits.
    for (size_t k = middle.size(); k-- > 0;) {
        const std::string job = middle.substr(0, k);
        if (xqr::ReportNumberOf(job) == middle.substr(k)) {
            jobText = job;
            reportNumber = middle.substr(k);
            return true;
        }
    }
    return false;
}

TReportView ParseReportView(const std::string& rawQuery) {
    const std::string lower = Lower(rawQuery);
    constexpr size_t n = sizeof Keys / sizeof Keys[0];
    std::vector<size_t> at(n, std::string::npos);
    // Each key is searched only after the previous key found, so keys must come in Keys order. A
    // key placed before an earlier-listed one is not found, and its value stays empty.
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
        at[i] = FindKey(lower, Keys[i], from);
        if (at[i] != std::string::npos) from = at[i] + 1;
    }
    std::string values[n];
    for (size_t i = 0; i < n; ++i) {
        if (at[i] == std::string::npos) continue;
        // The value runs from after "key=" to the "&" before the next key found, or to the end of
        // the query. For example, "UserID=a&b&CompanyID=7" gives UserID "a&b": begin is 7,
        // CompanyID is found at 11, so end is 10.
        const size_t begin = at[i] + std::string(Keys[i]).size() + 1;
        size_t end = rawQuery.size();
        for (size_t j = i + 1; j < n; ++j)
            if (at[j] != std::string::npos) {
                end = at[j] - 1;  // the "&" before the next key
                break;
            }
        if (end < begin) end = begin;
        std::string value = rawQuery.substr(begin, end - begin);
        values[i] = PercentDecode(value);
    }
    TReportView v{values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8], {}, {}};
    // The result is ignored: on a mismatch both fields are left cleared, and View reads an empty
    // ReportNumber as no report.
    SplitMainTable(v.MainTable, v.ReportID, v.ExtName, v.JobText, v.ReportNumber);
    return v;
}

}  // namespace xqweb
