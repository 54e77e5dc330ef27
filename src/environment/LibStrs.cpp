/*
 * Text, date and variant helpers shared by the environment. Texts are split on a separator by
 * SplitFirst, which GetField repeats and ParseDate uses. Dates move between TDateTime, eight-digit
 * "YYYYMMDD" texts and the five display orders of the dtc constants; the run-date and variation
 * functions build on ShiftDate8, Date8ToDate and DateToDate8. Most date functions answer 0 or an
 * empty text instead of raising. The code-page and variant conversions fall back rather than fail:
 * to the system code page, to the unchanged text, or to a partly converted variant after logging.
 */
#include "environment/LibStrs.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "environment/KOLTAGeneratorU.h"
#include "platform/core/SysUtils.h"
#include "platform/system/CodePage.h"
#include "platform/system/SysInfo.h"

using namespace plat;

namespace qm {

namespace {

// printf-style pieces of the date texts ("%.4d", "%.2d" ...): a negative number keeps its sign.
std::string Digits(int value, int width) {
    char buf[32];
    // The precision pads with zeros but never cuts: Digits(7, 2) is "07" and Digits(2024, 2) is
    // "2024".
    std::snprintf(buf, sizeof buf, "%.*d", width, value);
    return buf;
}

// Date texts use only the first character of the separator, so "/-" gives "/".
std::string FirstChar(const std::string& sep) { return sep.empty() ? std::string() : sep.substr(0, 1); }

bool ValidDate(int year, int month, int day) {
    TDateTime d;
    return TryEncodeDate(year, month, day, d);
}

}  // namespace

// ---- Text --------------------------------------------------------------------------------------

std::string GetField(const std::string& s, const std::string& sep, int n) {
    // Fields are counted from 1.
    if (n < 1) return {};
    std::string rest = s;
    std::string piece;
    bool more = true;  // whether a piece is still left in `rest`
    // Trace of GetField("a;b;c", ";", 4): the pieces are "a", "b", then "c" with more set false,
    // so the fourth pass answers "".
    for (int i = 1; i <= n; ++i) {
        if (!more) return {};
        // An empty separator makes the whole text a single piece.
        if (sep.empty() || rest.find(sep) == std::string::npos) more = false;
        piece = SplitFirst(rest, sep);
    }
    return piece;
}

int FieldCount(const std::string& s, const std::string& sep) {
    // An empty text has no fields; a non-empty text with an empty separator has one.
    if (s.empty()) return 0;
    if (sep.empty()) return 1;
    // Blotting the find's first character with that very character would find it again for ever;
    // any separator beginning with "#" is therefore blotted with "*".
    const char blot = sep[0] == '#' ? '*' : '#';
    std::string work = s;
    int count = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t p = work.find(sep, from);
        if (p == std::string::npos) break;
        ++count;
        work[p] = blot;
        // Only windows touching the blotted character can change; searching again from there finds
        // what a search from the start would find.
        from = p >= sep.size() - 1 ? p - (sep.size() - 1) : 0;
    }
    // n separators make n + 1 fields, empty ones included, so "a,,b" with "," gives 3.
    return count + 1;
}

std::string SplitFirst(std::string& s, const std::string& sep) {
    // With no separator found, or an empty one, the whole text is returned and s is left empty.
    const std::size_t p = sep.empty() ? std::string::npos : s.find(sep);
    if (p == std::string::npos) {
        std::string head = std::move(s);
        s.clear();
        return head;
    }
    std::string head = s.substr(0, p);
    // The separator itself is removed along with the head.
    s.erase(0, p + sep.size());
    return head;
}

std::string ReplaceAll(const std::string& s, const std::string& oldText, const std::string& newText,
                       bool trim) {
    std::string work = s;
    // When the old and new texts differ only in case, nothing is replaced.
    if (!oldText.empty() && !SameText(oldText, newText)) {
        if (newText.find(oldText) != std::string::npos) {
            // Searching from the start again would find the new text itself without end: one pass.
            std::size_t from = 0;
            for (std::size_t p; (p = work.find(oldText, from)) != std::string::npos;) {
                work.replace(p, oldText.size(), newText);
                // The search resumes after the inserted text, so replacing "a" with "ab" in "aa"
                // gives "abab".
                from = p + newText.size();
            }
        } else {
            // A rewrite whose results keep making new finds could grow for ever; stop it at a size
            // no real text reaches.
            const std::size_t limit = 16 * s.size() + 4096;
            // Replacements can form new finds: "aaaa" with "aa" replaced by "a" ends as "a". When
            // the limit stops the loop, the text is only partly rewritten.
            std::size_t from = 0;
            for (std::size_t p; (p = work.find(oldText, from)) != std::string::npos;) {
                work.replace(p, oldText.size(), newText);
                if (work.size() > limit) break;
                // Windows entirely before the replacement cannot have changed.
                from = p >= oldText.size() - 1 ? p - (oldText.size() - 1) : 0;
            }
        }
    }
    // Trimming applies to the result whether or not anything was replaced.
    return trim ? Trim(work) : work;
}

std::string BuildCountedList(const std::string& prefix, const Variant& v) {
    // v[0] holds the count and elements 1..count follow; the result is the prefix, the count and
    // each element, each followed by ListSep.
    const int count = v[0].AsInteger();
    std::string result = prefix + ListSep + VarToStr(v[0]) + ListSep;
    for (int i = 1; i <= count; ++i) result += VarToStr(v[i]) + ListSep;
    return result;
}

double StrToFloatDefVal(const std::string& s, double def) {
    // Only spaces are trimmed; a tab anywhere makes the text invalid and answers def.
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return def;
    std::size_t e = s.find_last_not_of(' ') + 1;
    std::string t = s.substr(b, e - b);
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken off here and applied at the end, because from_chars does not accept a
    // leading "+".
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    const std::size_t numberStart = i;
    int digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    // The mantissa needs at least one digit, so ".", "-" and "e5" all answer def.
    if (digits == 0) return def;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        int expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return def;
    }
    // Trailing text such as "12abc" answers def.
    if (i != t.size()) return def;
    std::string number = t.substr(numberStart);
    // For example, "-.5" is parsed as "0.5" and answered as -0.5.
    if (number[0] == '.') number.insert(number.begin(), '0');
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value out of range, such as "1e999", also answers def.
    if (ec != std::errc() || ptr != number.data() + number.size()) return def;
    return negative ? -value : value;
}

// ---- Dates -------------------------------------------------------------------------------------

std::string FormatDate(int dateType, const std::string& sep, TDateTime date) {
    // A zero date formats as an empty text.
    if (date == 0) return {};
    int y, m, d;
    try {
        DecodeDate(date, y, m, d);
    } catch (const std::exception&) {
        return {};
    }
    const std::string s = FirstChar(sep);
    switch (dateType) {
    case dtcYYYYMMDD: return Digits(y, 4) + s + Digits(m, 2) + s + Digits(d, 2);
    case dtcMMDDYYYY: return Digits(m, 2) + s + Digits(d, 2) + s + Digits(y, 4);
    case dtcDDMMYYYY: return Digits(d, 2) + s + Digits(m, 2) + s + Digits(y, 4);
    // 5 March 2024 with "/" gives "113/03/05" in both year-offset orders, because Digits does not
    // cut the year; a 1990 date gives "79/..." here and "079/..." in the three-digit order.
    case dtcYYMMDD: return Digits(y - 1911, 2) + s + Digits(m, 2) + s + Digits(d, 2);
    case dtcYYYMMDD: return Digits(y - 1911, 3) + s + Digits(m, 2) + s + Digits(d, 2);
    default: return {};
    }
}

std::string FormatYearMonth(int dateType, const std::string& sep, TDateTime date) {
    // FormatDate answers "" for every type outside its cases.
    if (dateType < dtcYYYYMMDD || dateType > dtcYYYMMDD) return FormatDate(dateType, sep, date);
    int y, m, d;
    try {
        DecodeDate(date, y, m, d);
    } catch (const std::exception&) {
        return {};
    }
    const std::string s = FirstChar(sep);
    switch (dateType) {
    case dtcYYYYMMDD: return Digits(y, 4) + s + Digits(m, 2);
    case dtcMMDDYYYY:
    // The month-first and day-first orders both give month, then year.
    case dtcDDMMYYYY: return Digits(m, 2) + s + Digits(y, 4);
    case dtcYYMMDD: return Digits(y - 1911, 2) + s + Digits(m, 2);
    default: return Digits(y - 1911, 3) + s + Digits(m, 2);
    }
}

TDateTime ParseDate(const std::string& text, int dateType, const std::string& sep) {
    std::string rest = Trim(text);
    if (rest.empty()) return 0;
    int p[3];
    // A missing or non-numeric piece becomes -1, so any text with fewer than three pieces answers
    // 0: in "2024/3" the third piece is "".
    for (int& piece : p) piece = StrToIntDef(Trim(SplitFirst(rest, sep)), -1);
    if (p[0] <= 0 || p[1] <= 0 || p[2] <= 0 || dateType < dtcYYYYMMDD || dateType > dtcYYYMMDD) return 0;
    int year, month, day;
    switch (dateType) {
    case dtcYYYYMMDD: year = p[0], month = p[1], day = p[2]; break;
    case dtcMMDDYYYY: year = p[2], month = p[0], day = p[1]; break;
    case dtcDDMMYYYY: year = p[2], month = p[1], day = p[0]; break;
    // The two year-offset orders add 1911, so 113 becomes 2024.
    default: year = p[0] + 1911, month = p[1], day = p[2]; break;
    }
    TDateTime first;
    if (!TryEncodeDate(year, month, 1, first)) return 0;
    // Days past the month's end roll over instead of failing: 2024/02/31 gives 2 March 2024.
    return first + (day - 1);
}

TDateTime Date8ToDate(const std::string& date8) {
    if (date8.size() != 8) return 0;
    const int y = StrToIntDef(date8.substr(0, 4), 0);
    const int m = StrToIntDef(date8.substr(4, 2), 0);
    const int d = StrToIntDef(date8.substr(6, 2), 0);
    // Any non-numeric part, or a zero part such as "00", answers 0.
    if (y == 0 || m == 0 || d == 0) return 0;
    TDateTime result;
    return TryEncodeDate(y, m, d, result) ? result : 0;
}

std::string DateToDate8(TDateTime date) {
    if (date == 0) return {};
    int y, m, d;
    try {
        DecodeDate(date, y, m, d);
    } catch (const std::exception&) {
        return {};
    }
    // Years outside four digits give an empty text.
    if (y < 1 || y > 9999) return {};
    return Digits(y, 4) + Digits(m, 2) + Digits(d, 2);
}

bool IsValidDate8(const std::string& text) {
    // An empty text counts as valid.
    if (text.empty()) return true;
    int y, m, d;
    // A text shorter than eight characters leaves a part empty, which fails to parse.
    if (!TryStrToInt(text.substr(0, 4), y)) return false;
    if (!TryStrToInt(text.size() > 4 ? text.substr(4, 2) : std::string(), m)) return false;
    if (!TryStrToInt(text.size() > 6 ? text.substr(6, 2) : std::string(), d)) return false;
    if (!ValidDate(y, m, d)) return false;
    // The range is checked by comparing texts, which works because both bounds are eight digits.
    return text >= "17530101" && text <= "99991231";
}

std::string ShiftDate8(const Variant& date, const std::string& unit, int amount) {
    TDateTime value;
    if (date.IsText())
        value = Date8ToDate(date.AsString());
    else if (date.VarType() == varDate)
        value = date.AsDate();
    else
        return {};
    if (value == 0) return {};
    int y, m, d;
    try {
        DecodeDate(value, y, m, d);
    } catch (const std::exception&) {
        return {};
    }
    // The unit letter is case-insensitive.
    const std::string u = UpperCase(unit);
    if (u == "Y") {
        TDateTime moved;
        if (TryEncodeDate(y + amount, m, d, moved)) value = moved;  // 29 February stays put
    } else if (u == "M") {
        // Months are counted on one scale: 2024-01 minus 1 gives t = 24288, which is month 0 of
        // year 2024, adjusted to December 2023.
        const long long t = static_cast<long long>(y) * 12 + m + amount;
        long long ny = t / 12, nm = t % 12;
        if (nm == 0) nm = 12, ny -= 1;
        if (ny < 1 || ny > 9999 || nm < 1) return {};
        int nd = d;
        while (nd > 1 && !ValidDate(static_cast<int>(ny), static_cast<int>(nm), nd)) --nd;
        value = EncodeDate(static_cast<int>(ny), static_cast<int>(nm), nd);
    } else if (u == "D") {
        value += amount;
    } else {
        return {};
    }
    return DateToDate8(value);
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Gregorian leap years: 2000 has 29 February days, 1900 has 28; any month outside 1..12 gives
    // 0.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

std::string NextRunDate(const std::string& start, const Variant& period) {
    std::string result;
    try {
        const TDateTime s = Date8ToDate(start);
        if (s == 0) return result;
        const int kind = period[0].AsInteger();
        // Kind 0 answers the start unchanged, but only once the start has been checked as a valid
        // date.
        if (kind == 0) return start;
        const Variant& p = period[1];
        if (kind == 1) {
            const int n = p[0].AsInteger();
            // The weekday comes 0-based and is moved to DayOfWeek's numbering; the other p values
            // are read the same way below.
            const int target = p[1].AsInteger() + 1;
            const int wd = DayOfWeek(s);
            // Start on a Wednesday (4) with n = 1: for Friday (6), 0 weeks are added and then 2
            // days; for Monday (2), 7 days are added and then -2, giving Monday of the next week.
            const TDateTime d = s + (target >= wd ? (n - 1) * 7 : n * 7);
            result = DateToDate8(d + (target - DayOfWeek(d)));
            return result;
        }
        if (kind != 2) return result;
        const int mode = p[0].AsInteger();
        const int n = p[1].AsInteger();
        int y, m, d;
        DecodeDate(s, y, m, d);
        if (mode == 0) {
            const int day = p[2].AsInteger();
            // When the wanted day is still ahead in the start's month, n - 1 months are added;
            // otherwise n. For example, 20240115 with day 10 and n = 1 gives 20240210.
            const std::string moved = ShiftDate8(Variant(start), "M", day >= d ? n - 1 : n);
            if (moved.empty()) return result;
            const std::string candidate = moved.substr(0, 6) + Digits(day, 2);
            if (IsValidDate8(candidate)) {
                result = candidate;
            } else {
                const int my = StrToInt(moved.substr(0, 4)), mm = StrToInt(moved.substr(4, 2));
                // A day the month lacks becomes its last day, so day 31 in February 2024 gives
                // 20240229.
                result = moved.substr(0, 6) + Digits(DaysInMonth(my, mm), 2);
            }
            return result;
        }
        if (mode != 1) return result;
        const int w = p[2].AsInteger();
        const int target = p[3].AsInteger() + 1;
        // The search for a run on or after the start only ends for these.
        if (n < 1 || w < 0 || w > 4) return result;
        // The first try uses n - 1 months; if that run falls before the start, a single retry uses
        // n months.
        int months = n - 1;
        for (;;) {
            const std::string moved = ShiftDate8(Variant(start), "M", months);
            if (moved.empty()) return result;
            const int my = StrToInt(moved.substr(0, 4)), mm = StrToInt(moved.substr(4, 2));
            const TDateTime first = EncodeDate(my, mm, 1);
            const int diff = target - DayOfWeek(first);
            TDateTime run;
            if (w == 4) {
                const TDateTime last = EncodeDate(my, mm, DaysInMonth(my, mm));
                // For the last occurrence, the search steps back from the month's last day to the
                // wanted weekday.
                int back = DayOfWeek(last) - target;
                if (back < 0) back += 7;
                run = last - back;
            } else {
                // If the month starts on a Thursday (5) and Monday (2) is wanted, diff is -3, so w
                // = 0 gives first + 4, the first Monday.
                run = first + diff + 7 * (diff < 0 ? w + 1 : w);
            }
            result = DateToDate8(run);
            if (result < start && months != n) {
                months = n;
                continue;
            }
            return result;
        }
    } catch (const std::exception&) {
        // Any exception from reading the period or building a date answers the result as it stood.
        return result;
    }
}

std::string VaryDate(const std::string& base, const std::string& amount, const std::string& monthUnit,
                     const std::string& mode, const std::string& days) {
    const int shift = StrToInt(amount);
    // A base of six or fewer characters is a month: "202401" shifted by 2 becomes "20240101", then
    // "20240301", then "202403".
    if (base.size() <= 6) return ShiftDate8(Variant(base + "01"), "M", shift).substr(0, 6);
    if (monthUnit != "0") {
        const std::string moved = ShiftDate8(Variant(base), "M", shift);
        if (moved.empty()) return {};
        const TDateTime d = Date8ToDate(moved);
        // Mode 0 adds days, mode 1 takes the first day of the month, mode 2 its last day; anything
        // else keeps the shifted date.
        switch (StrToIntDef(mode, -1)) {
        case 0: return DateToDate8(d + StrToInt(days));
        case 1: return moved.substr(0, 6) + "01";
        case 2: {
            const int y = StrToInt(moved.substr(0, 4)), m = StrToInt(moved.substr(4, 2));
            return moved.substr(0, 6) + Digits(DaysInMonth(y, m), 2);
        }
        default: return moved;
        }
    }
    const TDateTime b = Date8ToDate(base);
    if (b == 0) return {};
    // Without a month unit the amount counts weeks; mode "0" also adds the given days.
    if (mode == "0") return DateToDate8(b + shift * 7 + StrToInt(days));
    const TDateTime d = b + shift * 7;
    // Otherwise the day is moved to its week's day 1 (mode "1") or day 7, in DayOfWeek's
    // numbering.
    return DateToDate8(mode == "1" ? d + 1 - DayOfWeek(d) : d + 7 - DayOfWeek(d));
}

Variant ApplyDateVariation(const Variant& scheme, const std::string& base) {
    try {
        // scheme[1] holds the values and scheme[3] a counted list of rules, each a
        // ListSep-separated text whose fields are read by position.
        Variant values = scheme[1];
        const Variant& rules = scheme[3];
        const int count = rules[0].AsInteger();
        for (int i = 1; i <= count; ++i) {
            const std::string rule = VarToStr(rules[i]);
            auto field = [&rule](int k) { return GetField(rule, std::string(1, ListSep), k); };
            auto vary = [&field](const std::string& from, int first) -> Variant {
                // When the amount, mode and days are all "0", the value is kept as it is.
                if (field(first) == "0" && field(first + 2) == "0" && field(first + 3) == "0") return Variant(from);
                return Variant(VaryDate(from, field(first), field(first + 1), field(first + 2), field(first + 3)));
            };
            if (field(1) != "0") {
                // Field 8 "D" varies from the whole base; any other value varies from its month
                // part.
                const std::string from = field(8) == "D" ? base : base.substr(0, 6);
                // For a single value, field 9 selects the value, field 3 "Y" turns the variation
                // on, and fields 4 to 7 are the VaryDate arguments.
                Variant& value = values[StrToInt(field(9))];
                if (field(3) == "Y") value = vary(from, 4);
            } else {
                const std::string from = field(13) == "D" ? base : base.substr(0, 6);
                const int index = StrToInt(field(14));
                // For a range, field 14 selects the range, which is copied, changed and written
                // back; fields 3 and 8 turn on the variation of its start and end.
                Variant range = values[index];
                if (field(3) == "Y") range[1] = vary(from, 4);
                if (field(8) == "Y") range[2] = vary(from, 9);
                values[index] = range;
            }
        }
        return values;
    } catch (const std::exception&) {
        // Any failure, such as a malformed scheme or a non-numeric field, answers an empty text
        // instead of the values.
        return Variant(std::string());
    }
}

// ---- Variants ----------------------------------------------------------------------------------

Variant IIF(bool flag, const Variant& whenTrue, const Variant& whenFalse) { return flag ? whenTrue : whenFalse; }

// A code page the system cannot convert falls back to the system's own (the ordinary
// conversion); when even that is unusable the text passes unchanged.
std::string WideToAnsiCP(const std::string& text, int codePage) {
    try {
        return Utf8ToCodePage(text, codePage);
    } catch (const EConvertError&) {
    }
    try {
        // If the system code page is not a number, 437 is used.
        return Utf8ToCodePage(text, StrToIntDef(GetSystemCodePage(), 437));
    } catch (const EConvertError&) {
        return text;
    }
}

std::string AnsiToWideCP(const std::string& bytes, int codePage) {
    try {
        return CodePageToUtf8(bytes, codePage);
    } catch (const EConvertError&) {
    }
    try {
        return CodePageToUtf8(bytes, StrToIntDef(GetSystemCodePage(), 437));
    } catch (const EConvertError&) {
        return bytes;
    }
}

namespace {

using TRetag = Variant (*)(std::string);

// Walks `v` in place so a failure leaves the conversion as far as it got. `make` gives the text
// its new tag (narrow or wide): the text at the top, and wide texts inside one- and
// two-dimensional arrays (nested arrays of a one-dimensional array recursively).
void Retag(Variant& v, bool top, TRetag make) {
    if (v.IsText()) {
        // Only the top-level text is retagged whatever its type; nested elements are retagged only
        // when they are wide texts.
        if (top || v.VarType() == varOleStr) v = make(v.AsString());
        return;
    }
    if (!v.IsArray()) return;
    // Arrays with three or more dimensions are left unchanged.
    const int dims = v.DimCount();
    if (dims == 1) {
        for (int i = v.LowBound(1); i <= v.HighBound(1); ++i) {
            Variant& e = v[i];
            if (e.IsArray())
                Retag(e, false, make);
            else if (e.VarType() == varOleStr)
                e = make(e.AsString());
        }
    } else if (dims == 2) {
        for (int i = v.LowBound(1); i <= v.HighBound(1); ++i)
            for (int j = v.LowBound(2); j <= v.HighBound(2); ++j) {
                Variant& e = v.At(i, j);
                if (e.VarType() == varOleStr) e = make(e.AsString());
            }
    }
}

}  // namespace

Variant VarToAnsiCP(const Variant& v, int /*codePage*/) {
    Variant result = v;
    try {
        // On failure the error is logged and the variant is returned as far as the conversion got.
        Retag(result, true, &Variant::Narrow);
    } catch (const std::exception& e) {
        WriteLog("libstrs", std::string("LINE[2735] ") + e.what(), "D");
    }
    return result;
}

Variant VarToWideCP(const Variant& v, int /*codePage*/) {
    Variant result = v;
    try {
        // This works the same way as VarToAnsiCP, in the other direction.
        Retag(result, true, &Variant::Wide);
    } catch (const std::exception& e) {
        WriteLog("libstrs", std::string("LINE[115] ") + e.what(), "D");
    }
    return result;
}

}  // namespace qm
