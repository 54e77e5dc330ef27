/*
 * Provides the core's text, number, date and file helpers on top of POSIX and the C library. Case
 * mapping goes through a fixed C.UTF-8 locale and collation through the user's locale; each is
 * created once and kept. Each thread's FormatSettings starts as a copy of settings read once from
 * the environment's locale. Every number and date formatter and parser reads separators, names and
 * patterns from the calling thread's copy, so changing it affects only that thread. Failing
 * conversions return false (Try forms), return a default (Def forms) or throw EConvertError.
 */
#include "platform/core/SysUtils.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <mutex>

#include "platform/core/Utf8.h"

namespace plat {

// =============================================================================================
// UTF-8 and case
// =============================================================================================
namespace {

// Case mapping uses the locale-independent Unicode tables of C.UTF-8 (always installed: it
// comes with the C library); the user's locale only decides the collation order. Upper-casing has no
// linguistic rules, so an "i" becomes "I" for every user (stored codes compare the same everywhere).
locale_t CaseLocale() {
    // Created once on first use and never freed. It is null when neither spelling of the UTF-8 C
    // locale exists, and the mapping functions then fall back to ASCII letters only.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", nullptr);
        return l;
    }();
    return loc;
}

// With the locale, a non-ASCII letter such as 'é' maps to its capital; without it, only a to z
// change, by the fixed offset of 32 between the ASCII cases.
char32_t ToUpperCp(char32_t c) {
    if (locale_t l = CaseLocale()) return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l));
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
char32_t ToLowerCp(char32_t c) {
    if (locale_t l = CaseLocale()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l));
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Applies `map` to each decoded code point and re-encodes it, so a mapped character may take a
// different number of bytes than the original. Callers that assume equal lengths must check the
// size, as StringReplace does.
template <typename Map>
std::string MapUtf8(const std::string& s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8(s, i, cp);
        if (n == 0) {  // a stray byte is kept as it is
            out.push_back(s[i++]);
            continue;
        }
        AppendUtf8(out, map(cp));
        i += n;
    }
    return out;
}

// Decodes UTF-8 into one wchar_t per code point and puts U+FFFD for each byte that does not
// decode, so every input byte yields some character for collation.
std::wstring ToWide(const std::string& s) {
    std::wstring w;
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8(s, i, cp);
        if (n == 0) {
            w.push_back(static_cast<wchar_t>(0xFFFD));
            ++i;
            continue;
        }
        w.push_back(static_cast<wchar_t>(cp));
        i += n;
    }
    return w;
}

// The user's collation (LC_COLLATE of the environment), when its locale is installed and uses
// UTF-8; else code point order.
locale_t CollateLocale() {
    // Built once from the environment's locale (empty name). A locale whose codeset is not UTF-8
    // is freed and replaced by null, so collation by locale is used only with UTF-8 locales.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", nullptr);
        if (l) {
            const char* cs = nl_langinfo_l(CODESET, l);
            if (!cs || (std::strcmp(cs, "UTF-8") != 0 && std::strcmp(cs, "utf8") != 0)) {
                freelocale(l);
                l = nullptr;
            }
        }
        return l;
    }();
    return loc;
}

// Collapses any comparison result to -1, 0 or 1.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// When the locale orders two different strings as equal, code point order breaks the tie, so the
// result is 0 only when the decoded wide strings are identical.
int CollateCompare(const std::string& a, const std::string& b) {
    const std::wstring wa = ToWide(a), wb = ToWide(b);
    if (locale_t l = CollateLocale()) {
        const int r = wcscoll_l(wa.c_str(), wb.c_str(), l);
        if (r != 0) return Sign(r);
    }
    return Sign(wa.compare(wb));
}

// Display columns of a code point: East Asian wide characters take two.
int Columns(char32_t c) {
    // Every code point outside these ranges, including combining and zero-width ones, counts as
    // one column.
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
        (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
        (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD))
        return 2;
    return 1;
}

// A byte that does not decode counts as one column and is stepped over alone, the same measure
// TruncateColumns uses, so Format pads a truncated field consistently. Example: "a" followed by
// one character inside the wide ranges gives 3.
int TextColumns(const std::string& s) {
    int cols = 0;
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8(s, i, cp);
        cols += n ? Columns(cp) : 1;
        i += n ? n : 1;
    }
    return cols;
}

// The longest prefix of `s` that fits in `cols` columns, never splitting a character.
std::string TruncateColumns(const std::string& s, int cols) {
    // Example: with cols 3, "ab" followed by a two-column character stops after "ab" (used 2, plus
    // 2, exceeds 3) and returns "ab". A cols of 0 or less returns an empty string.
    int used = 0;
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        size_t n = DecodeUtf8(s, i, cp);
        const int w = n ? Columns(cp) : 1;
        if (!n) n = 1;
        if (used + w > cols) break;
        used += w;
        i += n;
    }
    return s.substr(0, i);
}

// Converts a locale string to UTF-8 with iconv. A null text gives an empty string. UTF-8 or ASCII
// text, a null codeset, or any iconv failure returns the text unchanged.
std::string CodesetToUtf8(const char* text, const char* codeset) {
    if (!text) return {};
    std::string s(text);
    if (!codeset || !std::strcmp(codeset, "UTF-8") || !std::strcmp(codeset, "ANSI_X3.4-1968")) return s;
    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return s;
    // The output buffer allows four bytes per input byte plus four. A conversion needing more
    // makes iconv fail, and the unconverted text is returned.
    std::string out(s.size() * 4 + 4, '\0');
    char* in = s.data();
    size_t inLeft = s.size();
    char* o = out.data();
    size_t oLeft = out.size();
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return s;
    // Drops the unused tail of the buffer, leaving exactly the converted bytes.
    out.resize(out.size() - oLeft);
    return out;
}

}  // namespace

// =============================================================================================
// Settings
// =============================================================================================
namespace {

// English names that DefaultFormatSettings copies in; they remain only when the LC_TIME locale
// cannot be loaded.
const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Printable ASCII other than letters, digits and the blank. The range test comes first, so isalnum
// only ever sees ASCII bytes.
bool IsAsciiPunct(char c) { return c > ' ' && c < 0x7F && !std::isalnum(static_cast<unsigned char>(c)); }

// Uses the POSIX precedence of LC_ALL, then the category variable, then LANG. An unset or empty
// variable is skipped, and "C" is the last resort.
std::string EnvLocaleName(const char* category) {
    for (const char* var : {"LC_ALL", category, "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "C";
}

// strftime time pattern -> our pattern; sets `sep` to the first separator met.
std::string TimePattern(const std::string& f, const std::string& ampmPattern, char& sep) {
    // Translates a strftime time format into the h/n/s/AMPM picture that AppendDateTime reads.
    // Hours become hh or h, %M becomes nn, and the first ASCII punctuation mark becomes the
    // separator, written as ':' so that AppendDateTime replaces it with TimeSeparator. Example:
    // "%H.%M.%S" gives "hh:nn:ss" with sep '.'.
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size()) {
            const char c = f[++i];
            switch (c) {
                case 'H': case 'k': out += "hh"; break;
                case 'I': case 'l': out += "h"; break;
                case 'M': out += "nn"; break;
                case 'S': out += "ss"; break;
                case 'p': case 'P': out += "AMPM"; break;
                // %T and %R write ':' themselves, so ':' is taken as the separator only if none
                // was seen before.
                case 'T': out += "hh:nn:ss"; if (!sep) sep = ':'; break;
                case 'R': out += "hh:nn"; if (!sep) sep = ':'; break;
                // %r expands the locale's 12-hour format, or the POSIX default when the locale has
                // none. The nested call gets an empty 12-hour pattern, so a %r inside it expands
                // to the default, which has no %r, and recursion stops there.
                case 'r': out += TimePattern(ampmPattern.empty() ? "%I:%M:%S %p" : ampmPattern, "", sep); break;
                // Any other conversion, such as %Z, adds nothing to the pattern.
                default: break;
            }
            continue;
        }
        // A punctuation mark other than the chosen separator is kept as it is.
        if (IsAsciiPunct(f[i]) && f[i] != '\'' && f[i] != '"') {
            if (!sep) sep = f[i];
            out += (f[i] == sep) ? ':' : f[i];
        } else if (f[i] == ' ') {
            out += ' ';
        } else {
            // Letters and other bytes are wrapped in double quotes so that AppendDateTime copies
            // them literally instead of reading them as fields.
            out += '"';
            out += f[i];
            out += '"';
        }
    }
    return out;
}

}  // namespace

// Sets only the English month and day names; every other field keeps the default given by the
// TFormatSettings declaration.
TFormatSettings DefaultFormatSettings() {
    TFormatSettings s;
    for (int i = 0; i < 12; ++i) {
        s.ShortMonthNames[i] = kShortMonths[i];
        s.LongMonthNames[i] = kLongMonths[i];
    }
    for (int i = 0; i < 7; ++i) {
        s.ShortDayNames[i] = kShortDays[i];
        s.LongDayNames[i] = kLongDays[i];
    }
    return s;
}

// Reads the environment's locale in three steps. LC_TIME gives names, AM/PM strings and the time
// pattern. LC_NUMERIC (loaded together with LC_MONETARY) gives the separators and currency. The
// LC_TIME date format gives the short and long date patterns. A category whose locale cannot be
// loaded keeps the defaults.
TFormatSettings LocaleFormatSettings() {
    TFormatSettings s = DefaultFormatSettings();
    const std::string timeName = EnvLocaleName("LC_TIME");
    // These are prefix tests on the locale name: "zh" selects the Chinese fallbacks, and zh_CN or
    // zh_SG select the mainland ones for the currency symbol and date separator.
    const bool chinese = timeName.rfind("zh", 0) == 0;
    const bool mainland = timeName.rfind("zh_CN", 0) == 0 || timeName.rfind("zh_SG", 0) == 0;

    std::string dfmt;
    if (locale_t l = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, timeName.c_str(), nullptr)) {
        const char* cs = nl_langinfo_l(CODESET, l);
        // The date format is copied into a string because it is scanned below, after freeing the
        // locale that owns nl_langinfo_l's result.
        dfmt = nl_langinfo_l(D_FMT, l);
        for (int i = 0; i < 12; ++i) {
            // Each name is converted from the locale's codeset, so every name stored in the
            // settings is UTF-8.
            s.ShortMonthNames[i] = CodesetToUtf8(nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), l), cs);
            s.LongMonthNames[i] = CodesetToUtf8(nl_langinfo_l(static_cast<nl_item>(MON_1 + i), l), cs);
        }
        for (int i = 0; i < 7; ++i) {
            s.ShortDayNames[i] = CodesetToUtf8(nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + i), l), cs);
            s.LongDayNames[i] = CodesetToUtf8(nl_langinfo_l(static_cast<nl_item>(DAY_1 + i), l), cs);
        }
        const std::string am = CodesetToUtf8(nl_langinfo_l(AM_STR, l), cs);
        const std::string pm = CodesetToUtf8(nl_langinfo_l(PM_STR, l), cs);
        // An empty AM or PM string, as 24-hour locales report, keeps the default.
        if (!am.empty()) s.TimeAMString = am;
        if (!pm.empty()) s.TimePMString = pm;
        char tsep = 0;
        const std::string tf = TimePattern(nl_langinfo_l(T_FMT, l), nl_langinfo_l(T_FMT_AMPM, l), tsep);
        // The translated pattern is used only if it contains minutes. The short form drops the
        // first ":ss". Example: "hh:nn:ss" gives the short "hh:nn".
        if (tf.find("nn") != std::string::npos) {
            s.LongTimeFormat = tf;
            std::string st = tf;
            if (const size_t p = st.find(":ss"); p != std::string::npos) st.erase(p, 3);
            s.ShortTimeFormat = st;
        }
        if (tsep) s.TimeSeparator = tsep;
        freelocale(l);
    }
    if (const std::string numName = EnvLocaleName("LC_NUMERIC");
        locale_t l = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, numName.c_str(), nullptr)) {
        const char* radix = nl_langinfo_l(RADIXCHAR, l);
        const char* thou = nl_langinfo_l(THOUSEP, l);
        // Both separators must be single bytes. A multibyte thousands separator, or one equal to
        // the decimal separator, is not used; a comma decimal separator then gets '.' for
        // grouping, and any other keeps the default.
        if (radix && std::strlen(radix) == 1) s.DecimalSeparator = radix[0];
        if (thou && std::strlen(thou) == 1 && thou[0] != s.DecimalSeparator) s.ThousandSeparator = thou[0];
        else if (s.DecimalSeparator == ',') s.ThousandSeparator = '.';
        // CRNCYSTR starts with a sign telling where the symbol goes, and the rest is the symbol.
        // '+' (after the number) sets CurrencyFormat 1; '-' or '.' sets 0, the symbol before the
        // number.
        const char* cur = nl_langinfo_l(CRNCYSTR, l);
        if (cur && std::strlen(cur) > 1) {
            s.CurrencyString = cur + 1;
            s.CurrencyFormat = cur[0] == '+' ? 1 : 0;
        }
        freelocale(l);
    }
    // A Chinese locale that reports the dollar sign gets the regional symbol instead.
    if (chinese && s.CurrencyString == "$") s.CurrencyString = mainland ? "¥" : "NT$";

    // Field order and separator of the short date come from the locale's date pattern; a pattern
    // without ASCII separators (年月日) gets the separator the Chinese systems use.
    if (dfmt.empty()) dfmt = chinese ? (mainland ? "%Y-%m-%d" : "%Y/%m/%d") : "%m/%d/%Y";
    // Collects the order of the year, month and day conversions; %F and %D each count for all
    // three. The first ASCII punctuation mark seen after the first field and before the third
    // becomes the separator. Example: "%d.%m.%Y" gives order "dmy" and separator '.'.
    std::string order;
    char sep = 0;
    for (size_t i = 0; i < dfmt.size(); ++i) {
        if (dfmt[i] == '%' && i + 1 < dfmt.size()) {
            const char c = dfmt[++i];
            if (c == 'Y' || c == 'y' || c == 'G') order += 'y';
            else if (c == 'm' || c == 'b' || c == 'B') order += 'm';
            else if (c == 'd' || c == 'e') order += 'd';
            else if (c == 'F') { order += "ymd"; if (!sep) sep = '-'; }
            else if (c == 'D') { order += "mdy"; if (!sep) sep = '/'; }
        } else if (order.size() > 0 && order.size() < 3 && !sep && IsAsciiPunct(dfmt[i])) {
            sep = dfmt[i];
        }
    }
    // A pattern that does not yield exactly three fields falls back to the regional default order.
    if (order.size() != 3) order = chinese ? "ymd" : "mdy";
    if (!sep) sep = mainland ? '-' : '/';
    s.DateSeparator = sep;
    // The short pattern always joins fields with '/', which AppendDateTime writes as
    // DateSeparator. Example: order "dmy" gives "dd/mm/yyyy".
    std::string shortFmt;
    for (char c : order) {
        if (!shortFmt.empty()) shortFmt += '/';
        shortFmt += c == 'y' ? "yyyy" : (c == 'm' ? "mm" : "dd");
    }
    s.ShortDateFormat = shortFmt;
    // A year-first order gets the pattern with quoted CJK characters when the locale is Chinese or
    // its date format contains the first of those characters, and "yyyy mmmm d" otherwise. Every
    // order other than "ymd" and "dmy" gets the month-first long pattern.
    if (order == "ymd")
        s.LongDateFormat = (chinese || dfmt.find("\xE5\xB9\xB4") != std::string::npos)
                               ? "yyyy'\xE5\xB9\xB4'm'\xE6\x9C\x88'd'\xE6\x97\xA5'"
                               : "yyyy mmmm d";
    else if (order == "dmy")
        s.LongDateFormat = "dddd, d mmmm yyyy";
    else
        s.LongDateFormat = "dddd, mmmm d, yyyy";
    return s;
}

namespace {
// The locale's settings, read once: every thread's FormatSettings starts from them.
const TFormatSettings& StartupFormatSettings() {
    // A function-local static, so the first thread to ask reads the locale, and concurrent first
    // callers wait for that single initialization.
    static const TFormatSettings s = LocaleFormatSettings();
    return s;
}
}  // namespace

// Each thread gets its own copy on first use. A change made by one thread is never seen by
// another, and a new thread starts from the startup settings, not from another thread's changes.
thread_local TFormatSettings FormatSettings = StartupFormatSettings();

// =============================================================================================
// Numbers
// =============================================================================================
namespace {

[[noreturn]] void InvalidInteger(const std::string& s) {
    throw EConvertError("'" + s + "' is not a valid integer value");
}
[[noreturn]] void InvalidFloat(const std::string& s) {
    throw EConvertError("'" + s + "' is not a valid floating point value");
}

// Integer parsing as stored texts and callers expect it: leading blanks skipped, optional sign, decimal or
// hexadecimal ('$', '0x', 'x'); nothing may follow.
bool ParseInt(const std::string& s, int64_t minV, int64_t maxV, int64_t& out) {
    // Accumulates into 128 bits so a value just past 64 bits can still be detected and rejected
    // against the caller's bounds. A sign may precede a hex prefix, so "-$10" gives -16.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') { hex = true; ++i; }
    else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { hex = true; i += 2; }
    else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) { hex = true; ++i; }
    // Text consisting only of blanks, a sign or a prefix is not a number.
    if (i >= s.size()) return false;
    unsigned __int128 v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
        // Stops as soon as the value exceeds 2^64, above every range checked below, so long inputs
        // cannot overflow the 128-bit value.
        if (v > (static_cast<unsigned __int128>(1) << 64)) return false;
    }
    if (hex) {
        // Hexadecimal may spell the whole unsigned range ($FFFFFFFF is -1 as an integer).
        const unsigned __int128 span = static_cast<unsigned __int128>(maxV) * 2 + 1;
        if (v > span) return false;
        int64_t r = v > static_cast<unsigned __int128>(maxV)
                        ? static_cast<int64_t>(v - span - 1)
                        : static_cast<int64_t>(v);
        out = neg ? -r : r;
        return true;
    }
    if (neg) {
        // The limit -(minV+1)+1 gives the magnitude of minV without overflowing int64. For int32
        // it is 2147483647 + 1 = 2147483648.
        if (v > static_cast<unsigned __int128>(-(minV + 1)) + 1) return false;
        // Negating v - 1 and then subtracting one reaches INT64_MIN when v is 2^63, the one case
        // where negating v directly would overflow.
        out = v == 0 ? 0 : -static_cast<int64_t>(v - 1) - 1;
    } else {
        if (v > static_cast<unsigned __int128>(maxV)) return false;
        out = static_cast<int64_t>(v);
    }
    return true;
}

}  // namespace

std::string IntToStr(int64_t value) { return std::to_string(value); }

// Prints the 64-bit two's complement in upper-case hex, so -1 gives sixteen F's. `digits` only
// pads with leading zeros and never truncates.
std::string IntToHex(int64_t value, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
    std::string s = buf;
    if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    return s;
}

// Rejects anything outside int32: "2147483648" fails, while "$80000000" is accepted as INT32_MIN.
bool TryStrToInt(const std::string& s, int32_t& value) {
    int64_t v;
    if (!ParseInt(s, INT32_MIN, INT32_MAX, v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(const std::string& s) {
    int32_t v;
    if (!TryStrToInt(s, v)) InvalidInteger(s);
    return v;
}

int32_t StrToIntDef(const std::string& s, int32_t def) {
    int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64(const std::string& s) {
    int64_t v;
    if (!ParseInt(s, INT64_MIN, INT64_MAX, v)) InvalidInteger(s);
    return v;
}

int64_t StrToInt64Def(const std::string& s, int64_t def) {
    int64_t v;
    return ParseInt(s, INT64_MIN, INT64_MAX, v) ? v : def;
}

bool TryStrToFloat(const std::string& s, double& value) {
    // sign digits [sep digits] [E [sign] digits], blanks around; only the settings' separator.
    const std::string t = Trim(s);
    if (t.empty()) return false;
    std::string c;  // the C form strtod understands
    size_t i = 0;
    // Rebuilds the number with '.' as the radix for strtod. Digits are required before or after
    // the separator, so "." or "-" alone fail, while ".5" and "5." pass.
    if (t[i] == '+' || t[i] == '-') c += t[i++];
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { c += t[i++]; digits = true; }
    // Only the settings' DecimalSeparator is accepted, so with ',' as separator "1.5" fails;
    // thousands separators are never accepted.
    if (i < t.size() && t[i] == FormatSettings.DecimalSeparator) {
        c += '.';
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { c += t[i++]; digits = true; }
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
        bool expDigits = false;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { c += t[i++]; expDigits = true; }
        if (!expDigits) return false;
    }
    // Any other trailing character, such as a second separator or a grouping mark, rejects the
    // text.
    if (i != t.size()) return false;
    errno = 0;
    const double v = std::strtod(c.c_str(), nullptr);
    // Overflow to infinity fails. Underflow, which also sets ERANGE, is accepted with strtod's
    // result.
    if (errno == ERANGE && std::isinf(v)) return false;
    value = v;
    return true;
}

double StrToFloat(const std::string& s) {
    double v;
    if (!TryStrToFloat(s, v)) InvalidFloat(s);
    return v;
}

double StrToFloatDef(const std::string& s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

// ---------------------------------------------------------------------------------------------
// Floating-point text. Doubles carry 15 reliable significant digits; every format first rounds
// to at most that many, so 2.675 shows as 2.68 with two decimals, as a person expects.
namespace {

// Example: Digits "25" with Exponent 1 is 2.5, and Digits "5" with Exponent -1 is 0.05.
struct FloatRec {
    bool Negative = false;
    std::string Digits;  // significant digits without trailing zeros; "" for zero
    int Exponent = 0;    // value = 0.Digits * 10^Exponent
};

// Rounds through printf's %e to `sig` significant digits (clamped to 1..17), then reads back the
// mantissa digits and the exponent. Example: 2.675 with sig 15 prints "2.67500000000000e+00",
// giving Digits "2675" and Exponent 1.
FloatRec ToDecimal(double v, int sig) {
    FloatRec r;
    r.Negative = std::signbit(v);
    if (v == 0) {
        // Negative zero is shown as plain zero.
        r.Negative = false;
        return r;
    }
    sig = std::clamp(sig, 1, 17);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(v));
    const char* e = std::strchr(buf, 'e');
    for (const char* p = buf; p < e; ++p)
        if (*p != '.') r.Digits += *p;
    r.Exponent = std::atoi(e + 1) + 1;
    while (!r.Digits.empty() && r.Digits.back() == '0') r.Digits.pop_back();
    if (r.Digits.empty()) r = FloatRec{};
    return r;
}

// Rounds `r` half away from zero to `kept` significant digits.
void RoundDigits(FloatRec& r, int kept) {
    // Nothing changes when at most `kept` digits exist. A negative count means the value lies
    // below half of the last kept place and becomes zero. Example: 0.0006 with two decimals has
    // Exponent -3, so kept is -1.
    if (kept >= static_cast<int>(r.Digits.size())) return;
    if (kept < 0) {
        r = FloatRec{};
        return;
    }
    // Only the first dropped digit decides. Example: Digits "2675", Exponent 1, kept 3: the '5'
    // rounds "267" up to "268", which is 2.68. With kept 0, 0.006 at two decimals becomes "1" with
    // Exponent -1, which is 0.01.
    const bool up = r.Digits[static_cast<size_t>(kept)] >= '5';
    r.Digits.resize(static_cast<size_t>(kept));
    if (up) {
        // A run of nines carries. Example: 0.995 kept to 2 digits turns "99" into "00", then "1"
        // is prepended and Exponent grows to 1, leaving 1 after the trailing zeros go.
        int i = kept - 1;
        while (i >= 0 && r.Digits[static_cast<size_t>(i)] == '9') r.Digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) ++r.Digits[static_cast<size_t>(i)];
        else {
            r.Digits.insert(0, "1");
            ++r.Exponent;
        }
    }
    while (!r.Digits.empty() && r.Digits.back() == '0') r.Digits.pop_back();
    if (r.Digits.empty()) r = FloatRec{};
}

// Positions past either end read as '0', which supplies zeros before the first significant digit
// and after the last one.
char DigitAt(const FloatRec& r, int i) {
    return (i >= 0 && i < static_cast<int>(r.Digits.size())) ? r.Digits[static_cast<size_t>(i)] : '0';
}

std::string Special(double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

// Example: exp -5 with minDigits 3 gives "-005", and exp 12 with plus gives "+12". minDigits 0
// adds no padding.
std::string ExponentText(int exp, bool plus, int minDigits) {
    std::string d = std::to_string(std::abs(exp));
    if (static_cast<int>(d.size()) < minDigits) d.insert(0, static_cast<size_t>(minDigits) - d.size(), '0');
    return std::string(exp < 0 ? "-" : (plus ? "+" : "")) + d;
}

// Inserts ThousandSeparator wherever the digits still to come form whole groups of three. A zero
// separator turns grouping off. Example: "1234567" gives "1,234,567".
std::string GroupThousands(const std::string& intPart) {
    if (!FormatSettings.ThousandSeparator) return intPart;
    std::string out;
    const int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        out += intPart[static_cast<size_t>(i)];
        const int rest = n - 1 - i;
        if (rest > 0 && rest % 3 == 0) out += FormatSettings.ThousandSeparator;
    }
    return out;
}

// Integer and fraction digit texts of a fixed rendering with `decimals` decimals.
void FixedParts(const FloatRec& r, int decimals, std::string& intPart, std::string& fracPart) {
    intPart.clear();
    // Example: Digits "12" with Exponent 3 gives the integer part "120". With Exponent 0 or less
    // it is "0", and the fraction begins with -Exponent zeros.
    for (int i = 0; i < r.Exponent; ++i) intPart += DigitAt(r, i);
    if (intPart.empty()) intPart = "0";
    fracPart.clear();
    for (int i = 0; i < decimals; ++i) fracPart += DigitAt(r, r.Exponent + i);
}

// Positive codes 0..3 put the symbol before or after the number, with or without a space; negative
// codes add a minus sign or parentheses. Any other code gives the layout of code 0 for positives
// and of code 1 for negatives.
std::string CurrencyLayout(const std::string& number, bool negative) {
    const std::string& c = FormatSettings.CurrencyString;
    if (!negative) {
        switch (FormatSettings.CurrencyFormat) {
            case 1: return number + c;
            case 2: return c + " " + number;
            case 3: return number + " " + c;
            default: return c + number;
        }
    }
    switch (FormatSettings.NegCurrFormat) {
        case 0: return "(" + c + number + ")";
        case 2: return c + "-" + number;
        case 3: return c + number + "-";
        case 4: return "(" + number + c + ")";
        case 5: return "-" + number + c;
        case 6: return number + "-" + c;
        case 7: return number + c + "-";
        case 8: return "-" + number + " " + c;
        case 9: return "-" + c + " " + number;
        case 10: return number + " " + c + "-";
        case 11: return c + " " + number + "-";
        case 12: return c + " -" + number;
        case 13: return number + "- " + c;
        case 14: return "(" + c + " " + number + ")";
        case 15: return "(" + number + " " + c + ")";
        default: return "-" + c + number;
    }
}

// Renders `value` after rounding to `precision` significant digits (clamped to 1..15). `digits` is
// the minimum exponent width for ffGeneral and ffExponent and the decimal count for the fixed
// styles. generalPlus adds '+' to positive exponents in general form.
std::string FloatText(double value, TFloatFormat format, int precision, int digits, bool generalPlus = false) {
    if (!std::isfinite(value)) return Special(value);
    precision = std::clamp(precision, 1, 15);
    const char dec = FormatSettings.DecimalSeparator;
    FloatRec r = ToDecimal(value, precision);
    const std::string sign = r.Negative ? "-" : "";
    switch (format) {
        case ffGeneral: {
            if (r.Digits.empty()) return "0";
            // General form switches to scientific when the integer part needs more than
            // `precision` digits or the value is below 0.0001. Example: 123456 with precision 4
            // rounds to Digits "1235" and Exponent 6, giving "1.235E5" with digits 0.
            if (r.Exponent > precision || r.Exponent < -3) {
                std::string m(1, r.Digits[0]);
                if (r.Digits.size() > 1) m += dec + r.Digits.substr(1);
                return sign + m + "E" + ExponentText(r.Exponent - 1, generalPlus, std::clamp(digits, 0, 4));
            }
            std::string intPart, frac;
            // The fraction length is the number of digits past the point, so no trailing zeros
            // appear. Example: Digits "25" with Exponent 1 gives "2.5".
            FixedParts(r, std::max(0, static_cast<int>(r.Digits.size()) - r.Exponent), intPart, frac);
            return sign + intPart + (frac.empty() ? "" : std::string(1, dec) + frac);
        }
        case ffExponent: {
            // Exponent form always shows `precision` significant digits, padded with zeros. Zero
            // gives a zero mantissa with exponent 0.
            std::string m(1, DigitAt(r, 0));
            m += dec;
            for (int i = 1; i < precision; ++i) m += DigitAt(r, i);
            const int exp = r.Digits.empty() ? 0 : r.Exponent - 1;
            return sign + m + "E" + ExponentText(exp, true, std::clamp(digits, 0, 4));
        }
        case ffFixed:
        case ffNumber:
        case ffCurrency: {
            // A number whose integer part needs more than `precision` digits falls back to
            // exponent form with three exponent digits.
            if (r.Exponent > precision) return FloatText(value, ffExponent, precision, 3);
            digits = std::clamp(digits, 0, 18);
            // Rounding to Exponent + digits significant digits rounds at the last decimal shown.
            // Example: 2.675 with two decimals keeps 3 digits and gives "2.68".
            RoundDigits(r, r.Exponent + digits);
            std::string intPart, frac;
            FixedParts(r, digits, intPart, frac);
            if (format != ffFixed) intPart = GroupThousands(intPart);
            const std::string number = intPart + (digits > 0 ? std::string(1, dec) + frac : "");
            // CurrencyLayout places the sign, so the number text passed to it has none.
            if (format == ffCurrency) return CurrencyLayout(number, r.Negative);
            return (r.Negative ? "-" : "") + number;
        }
    }
    return {};
}

}  // namespace

// Gives fifteen significant digits in general form with no exponent padding, so 1e20 gives "1E20".
std::string FloatToStr(double value) { return FloatText(value, ffGeneral, 15, 0); }

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatText(value, format, precision, digits);
}

// ---------------------------------------------------------------------------------------------
// FormatFloat pictures.
namespace {

// Splits a FormatFloat picture at semicolons outside quotes, keeping the quote characters in the
// sections for RenderPicture. An empty format yields one empty section, and ";;" yields three.
std::vector<std::string> SplitSections(const std::string& fmt) {
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : fmt) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// Fills a picture such as "#,##0.00" with `value`, which callers pass without a sign. The first
// pass counts the placeholders and notes the point, grouping and exponent. The value is then
// rounded to fit, and the second pass writes digits into the placeholders and copies quoted text
// and other characters literally.
std::string RenderPicture(const std::string& pic, double value) {
    // Scan the picture: placeholders before/after the point, thousands, exponent.
    int intCount = 0, firstZero = -1, fracZeros = 0, fracCount = 0, expDigits = 0;
    bool point = false, thousands = false, sci = false, expPlus = false;
    {
        char quote = 0;
        for (size_t i = 0; i < pic.size(); ++i) {
            const char c = pic[i];
            if (quote) { if (c == quote) quote = 0; continue; }
            if (c == '"' || c == '\'') { quote = c; continue; }
            // Once an exponent is found, this scan ignores the rest of the picture.
            if (sci) continue;
            if (c == '0' || c == '#') {
                if (point) {
                    ++fracCount;
                    // fracZeros holds the position of the last '0' after the point. Fraction
                    // digits up to it are always shown; later ones are shown only when not zero.
                    if (c == '0') fracZeros = fracCount;
                } else {
                    if (c == '0' && firstZero < 0) firstZero = intCount;
                    ++intCount;
                }
            } else if (c == '.' && !point) {
                point = true;
            } else if (c == ',') {
                thousands = true;
            } else if ((c == 'E' || c == 'e') && i + 1 < pic.size() && (pic[i + 1] == '+' || pic[i + 1] == '-')) {
                sci = true;
                expPlus = pic[i + 1] == '+';
                size_t k = i + 2;
                while (k < pic.size() && pic[k] == '0') { ++expDigits; ++k; }
            }
        }
    }
    // minInt counts the integer placeholders from the first '0' on, so "#0##" forces at least
    // three integer digits.
    const int minInt = firstZero < 0 ? 0 : intCount - firstZero;
    FloatRec r = ToDecimal(value, 15);
    int exponent = 0;
    if (sci) {
        if (!r.Digits.empty()) {
            // The mantissa gets one integer digit per integer placeholder (at least one), and the
            // exponent absorbs the rest. Example: 12345 with "0.00E+00" keeps 3 digits, "123", so
            // the mantissa is 1.23 and the exponent 4, giving "1.23E+04".
            const int lead = std::max(intCount, 1);
            RoundDigits(r, lead + fracCount);
            exponent = r.Exponent - lead;
            r.Exponent = lead;
        }
    } else {
        // Fixed form rounds at the last fraction placeholder, so 2.675 with "0.00" keeps three
        // digits and shows "2.68".
        RoundDigits(r, r.Exponent + fracCount);
    }
    std::string intDigits;
    for (int i = 0; i < r.Exponent; ++i) intDigits += DigitAt(r, i);
    while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, "0");
    // A picture with no integer placeholders shows no integer digits, so 0.5 with ".00" gives
    // ".50".
    if (intCount == 0) intDigits.clear();
    std::string fracDigits;
    // Trailing zeros beyond the last '0' placeholder are dropped afterwards. Example: with "0.0#",
    // 1.5 gives "1.5" and 1.25 gives "1.25".
    for (int i = 0; i < fracCount; ++i) fracDigits += DigitAt(r, r.Exponent + i);
    while (static_cast<int>(fracDigits.size()) > fracZeros && fracDigits.back() == '0') fracDigits.pop_back();

    // Emit: digits go to the placeholders, the first integer placeholder takes any excess.
    std::string out;
    const int nInt = static_cast<int>(intDigits.size());
    // Writes intDigits[from, to), adding a separator wherever the digits still to be written form
    // whole groups of three.
    auto emitInt = [&](int from, int to) {  // digit indexes [from, to) of intDigits
        for (int i = std::max(from, 0); i < to; ++i) {
            out += intDigits[static_cast<size_t>(i)];
            const int rest = nInt - 1 - i;
            if (thousands && rest > 0 && rest % 3 == 0 && FormatSettings.ThousandSeparator)
                out += FormatSettings.ThousandSeparator;
        }
    };
    int intSeen = 0, fracSeen = 0;
    bool inFrac = false, inExp = false;
    char quote = 0;
    for (size_t i = 0; i < pic.size(); ++i) {
        const char c = pic[i];
        if (quote) {
            if (c == quote) quote = 0;
            else out += c;
            continue;
        }
        if (c == '"' || c == '\'') { quote = c; continue; }
        if (inExp) {
            if (c == '0') continue;
            inExp = false;
        }
        if (c == '0' || c == '#') {
            if (!inFrac) {
                // Placeholder k (from the left) shows digit nInt - intCount + k.
                const int idx = nInt - intCount + intSeen;
                // The first placeholder writes every digit up to its own index, so a number wider
                // than the picture still shows in full. Example: 12345 with "#0" puts "1234" at
                // the '#' and "5" at the '0'. A negative index writes nothing, which leaves '#'
                // positions without a digit empty.
                if (intSeen == 0) emitInt(0, idx + 1);
                else emitInt(idx, idx + 1);
                ++intSeen;
            } else {
                if (fracSeen < static_cast<int>(fracDigits.size())) out += fracDigits[static_cast<size_t>(fracSeen)];
                ++fracSeen;
            }
        } else if (c == '.' && !inFrac) {
            inFrac = true;
            // The separator appears only when some fraction digit survives, so 2 with "0.##" gives
            // "2".
            if (!fracDigits.empty()) out += FormatSettings.DecimalSeparator;
        } else if (c == ',') {
            // grouping is applied with the digits
        } else if ((c == 'E' || c == 'e') && sci && i + 1 < pic.size() && (pic[i + 1] == '+' || pic[i + 1] == '-')) {
            // The marker keeps the picture's own case. The '0's after the sign are then skipped
            // through inExp, since ExponentText already wrote at least that many digits.
            out += c;
            out += ExponentText(exponent, expPlus, expDigits);
            ++i;
            inExp = true;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Picks the section: the third for zero when it is present and not empty, then the second (given
// the absolute value) for negatives, and otherwise the first with a minus added. An empty format
// falls back to FloatToStr.
std::string FormatFloat(const std::string& fmt, double value) {
    if (!std::isfinite(value)) return Special(value);
    const auto sections = SplitSections(fmt);
    if (fmt.empty()) return FloatToStr(value);
    if (value == 0 && sections.size() >= 3 && !sections[2].empty()) return RenderPicture(sections[2], 0);
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        return RenderPicture(sections[1], -value);
    }
    // Example: -0.004 with "0.00" renders "0.00", which has no digit from 1 to 9, so no minus is
    // added.
    std::string text = RenderPicture(sections[0], std::fabs(value));
    if (value < 0) {
        // No minus sign when everything shown rounded to zero.
        bool nonZero = false;
        for (char c : text) nonZero = nonZero || (c >= '1' && c <= '9');
        if (nonZero) text.insert(0, "-");
    }
    return text;
}

// =============================================================================================
// Format
// =============================================================================================
namespace {

[[noreturn]] void FormatInvalid(const std::string& fmt) {
    throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
}
[[noreturn]] void FormatMissing(const std::string& fmt) {
    throw EConvertError("No argument for format '" + fmt + "'");
}

// Only these variant types count as integers for %d, %u, %x and '*'. A double or a text is
// rejected.
bool IsIntegerVariant(const Variant& v) {
    const auto t = v.VarType();
    return t == varInteger || t == varSmallint || t == varByte;
}
// Integers and dates are also accepted for the float conversions and are read through AsDouble.
bool IsFloatVariant(const Variant& v) {
    return IsIntegerVariant(v) || v.VarType() == varDouble || v.VarType() == varDate;
}

}  // namespace

// Implements the spec %[index:][-][width][.prec]type, with types d, u, x, e, f, g, n, m and s in
// either case, and "%%" for a literal percent. Arguments are taken in order from `next`, which an
// index moves, and '*' takes a width or precision from the next argument. A malformed spec or a
// mismatched or missing argument throws EConvertError naming the whole format.
std::string Format(const std::string& fmt, const std::vector<Variant>& args) {
    std::string out;
    size_t next = 0;
    const size_t n = fmt.size();
    auto argAt = [&](size_t index) -> const Variant& {
        if (index >= args.size()) FormatMissing(fmt);
        return args[index];
    };
    auto starValue = [&]() -> int {
        const Variant& v = argAt(next++);
        if (!IsIntegerVariant(v)) FormatInvalid(fmt);
        return v.AsInteger();
    };
    for (size_t i = 0; i < n; ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        // A lone '%' at the end of the format is an error.
        if (++i >= n) FormatInvalid(fmt);
        if (fmt[i] == '%') {
            out += '%';
            continue;
        }
        // [index:] [-] [width] [.prec] type
        auto readNum = [&](int& value) -> bool {
            // Reads '*' or a decimal number at i. The value stops growing at 2^20, so very long
            // digit runs cannot overflow int.
            if (fmt[i] == '*') {
                value = starValue();
                ++i;
                return true;
            }
            if (!std::isdigit(static_cast<unsigned char>(fmt[i]))) return false;
            value = 0;
            while (i < n && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
                value = std::min(value * 10 + (fmt[i] - '0'), 1 << 20);
                ++i;
            }
            return true;
        };
        bool left = false;
        int width = -1, prec = -1, num = 0;
        bool haveNum = false;
        // The first number is ambiguous: followed by ':' it is an argument index, otherwise it is
        // the width. Example: "%1:s" takes args[1], and later specs continue from args[2]; a
        // negative '*' index becomes 0.
        if (fmt[i] != '-') haveNum = readNum(num);
        if (i >= n) FormatInvalid(fmt);
        if (haveNum && fmt[i] == ':') {
            next = static_cast<size_t>(std::max(num, 0));
            haveNum = false;
            if (++i >= n) FormatInvalid(fmt);
        }
        if (!haveNum) {
            if (fmt[i] == '-') {
                left = true;
                if (++i >= n) FormatInvalid(fmt);
            }
            if (readNum(num)) width = num;
        } else {
            width = num;
        }
        if (i >= n) FormatInvalid(fmt);
        if (fmt[i] == '.') {
            if (++i >= n) FormatInvalid(fmt);
            // A '.' with no digits after it means precision 0.
            if (!readNum(prec)) prec = 0;
        }
        if (i >= n) FormatInvalid(fmt);
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        std::string field;
        bool text = false;
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                const Variant& v = argAt(next++);
                if (!IsIntegerVariant(v)) FormatInvalid(fmt);
                const int32_t iv = v.AsInteger();
                std::string digits;
                bool neg = false;
                // Negating through int64 keeps INT32_MIN correct, since its magnitude 2147483648
                // does not fit in int32.
                if (type == 'd') {
                    neg = iv < 0;
                    digits = std::to_string(neg ? -static_cast<int64_t>(iv) : static_cast<int64_t>(iv));
                } else if (type == 'u') {
                    digits = std::to_string(static_cast<uint32_t>(iv));
                } else {
                    // %u and %x read the same 32 bits as unsigned, so -1 prints as 4294967295 or
                    // FFFFFFFF.
                    digits = IntToHex(static_cast<uint32_t>(iv), 0);
                }
                // For integers the precision is a minimum digit count, padded with zeros after the
                // sign: "%.4d" of -5 gives "-0005".
                if (prec > 0 && static_cast<int>(digits.size()) < prec)
                    digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
                field = (neg ? "-" : "") + digits;
                break;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                const Variant& v = argAt(next++);
                if (!IsFloatVariant(v)) FormatInvalid(fmt);
                const double d = v.AsDouble();
                switch (type) {
                    // For e and g the precision counts significant digits (default 15). For f, n
                    // and m it counts decimals (default 2, or CurrencyDecimals for m).
                    case 'e': field = FloatText(d, ffExponent, prec < 0 ? 15 : prec, 3); break;
                    case 'g': field = FloatText(d, ffGeneral, prec < 0 ? 15 : prec, 3); break;
                    case 'f': field = FloatText(d, ffFixed, 15, prec < 0 ? 2 : prec); break;
                    case 'n': field = FloatText(d, ffNumber, 15, prec < 0 ? 2 : prec); break;
                    default:
                        field = FloatText(d, ffCurrency, 15, prec < 0 ? FormatSettings.CurrencyDecimals : prec);
                        break;
                }
                break;
            }
            case 's': {
                const Variant& v = argAt(next++);
                if (!v.IsText()) FormatInvalid(fmt);
                field = v.AsString();
                // For %s the precision is a maximum width in display columns, and a character is
                // never cut.
                if (prec >= 0) field = TruncateColumns(field, prec);
                text = true;
                break;
            }
            default:
                FormatInvalid(fmt);
        }
        // Strings are measured in display columns so that wide characters pad correctly; numbers
        // are measured in bytes.
        const int cols = text ? TextColumns(field) : static_cast<int>(field.size());
        // Width only pads, with blanks on the left unless '-' was given; a longer field is never
        // cut.
        if (width > cols) {
            const std::string pad(static_cast<size_t>(width - cols), ' ');
            field = left ? field + pad : pad + field;
        }
        out += field;
    }
    return out;
}

std::string Format(const std::string& fmt, std::initializer_list<Variant> args) {
    return Format(fmt, std::vector<Variant>(args));
}

// =============================================================================================
// Dates
// =============================================================================================
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Example: 1970-01-01 gives 0, and 2000-03-01 gives 10957 + 31 + 29 = 11017.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: 0 gives 1970-01-01, and negative day counts give earlier dates.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kUnixToDelphi = 25569;  // days from 1899-12-30 to 1970-01-01

// Splits a date-time into a day number (days since 1899-12-30) and milliseconds of the day.
// The time is the absolute fraction (-1.25 is 1899-12-29 06:00), as stored date-times mean it.
void SplitDateTime(TDateTime v, int64_t& day, int& ms) {
    // Outside 0001-01-01 .. 9999-12-31 (and NaN) there is no date; keep the arithmetic defined.
    if (!(v >= -693594.0)) v = std::isnan(v) ? 0 : -693594.0;
    if (v > 2958466.0) v = 2958466.0;
    const double t = std::trunc(v);
    day = static_cast<int64_t>(t);
    // The absolute fraction is rounded to a millisecond. A rounding that reaches a whole day
    // raises the day number by one. Example: 0.9999999999 rounds to 86400000 ms, so day 0 becomes
    // day 1 with 0 ms.
    int64_t m = static_cast<int64_t>(std::llround(std::fabs(v - t) * MSecsPerDay));
    if (m >= 86400000) {
        m -= 86400000;
        ++day;
    }
    ms = static_cast<int>(m);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Returns 0 for a month outside 1..12, which makes TryEncodeDate reject every day.
int DaysInAMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Example: 1970-01-01 gives 0 + 25569 = 25569.0. A year outside 1..9999 or a day past the end of
// the month fails.
bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    date = static_cast<double>(DaysFromCivil(year, month, day) + kUnixToDelphi);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // Example: 12:00:00.000 gives 43200000 / MSecsPerDay, which is 0.5.
    time = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
    return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
    return t;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    int64_t d;
    int ms;
    SplitDateTime(date, d, ms);
    // The time part is not used, but a value within half a millisecond of midnight is rounded into
    // the next day.
    CivilFromDays(d - kUnixToDelphi, year, month, day);
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
    int64_t d;
    int ms;
    SplitDateTime(time, d, ms);
    // Example: 45296789 ms gives 12:34:56.789.
    hour = ms / 3600000;
    min = ms / 60000 % 60;
    sec = ms / 1000 % 60;
    msec = ms % 1000;
}

// Returns 1 for Sunday through 7 for Saturday.
int DayOfWeek(TDateTime date) {
    int64_t d;
    int ms;
    // Example: day 0 gives (0 + 13) % 7 + 1 = 7, and day 1 gives 1. Day -1 gives (-1 + 13) % 7 + 1
    // = 6, because the added 7 keeps the remainder non-negative.
    SplitDateTime(date, d, ms);
    // 1899-12-30 was a Saturday (7).
    return static_cast<int>(((d % 7) + 7 + 6) % 7) + 1;
}

TDateTime IncMonth(TDateTime date, int months) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    // Months are counted from year 0, so year and month come back from one division. Example:
    // 2024-01-31 plus one month gives total 24289, which is 2024-02, and the day is clamped to 29.
    int total = y * 12 + (m - 1) + months;
    y = total / 12;
    m = total % 12 + 1;
    d = std::min(d, DaysInAMonth(y, m));
    const double frac = date - std::trunc(date);
    const TDateTime base = EncodeDate(y, m, d);
    // The time of day is kept as an absolute fraction on the same side of zero as the new date.
    return base >= 0 ? base + std::fabs(frac) : base - std::fabs(frac);
}

// Gives local wall-clock time to the millisecond; a leap second reported as 60 is held at 59.
TDateTime Now() {
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm lt {};
    localtime_r(&ts.tv_sec, &lt);
    return EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
           EncodeTime(lt.tm_hour, lt.tm_min, std::min(lt.tm_sec, 59), static_cast<int>(ts.tv_nsec / 1000000));
}

// Truncation gives the date part only for values at or after 1899-12-30, which are non-negative.
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() {
    const TDateTime n = Now();
    return n - std::trunc(n);
}

namespace {

std::string Pad(int v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

// Compares against an upper-case `word` byte by byte, ignoring the case of `s` only.
bool StartsNoCase(const std::string& s, size_t i, const char* word) {
    const size_t len = std::strlen(word);
    if (i + len > s.size()) return false;
    for (size_t k = 0; k < len; ++k)
        if (std::toupper(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
    return true;
}

// Writes `value` by a date-time picture. Runs of y, m, d, h, n, s and z select fields by their
// length, while t, c, ddddd and dddddd insert the settings' patterns. '/' and ':' become the
// settings' separators, quoted text is copied, and any other character is copied as it is. `depth`
// limits nesting to two levels, so a settings pattern containing c or t cannot recurse without
// end.
void AppendDateTime(std::string& out, const std::string& fmt, TDateTime value, int depth) {
    int year, month, day, hour, minute, sec, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, sec, msec);
    // Remembers the last letter, so an m right after an h is read as minutes ("hh:mm" shows
    // minutes), while "mm" elsewhere is the month.
    char lastToken = ' ';
    bool use12 = false;
    const size_t n = fmt.size();
    size_t i = 0;
    // Consumes the run of `c` (in either case) starting at i and returns its length.
    auto count = [&](char c) {
        size_t k = i;
        while (k < n && std::toupper(static_cast<unsigned char>(fmt[k])) == c) ++k;
        const int cnt = static_cast<int>(k - i);
        i = k;
        return cnt;
    };
    auto nested = [&](const std::string& f) {
        if (depth < 2) AppendDateTime(out, f, value, depth + 1);
    };
    while (i < n) {
        const char raw = fmt[i];
        char token = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (token >= 'A' && token <= 'Z') {
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        switch (token) {
            case 'Y': {
                const int c = count('Y');
                // One or two y's give the two-digit year; three or more give the four-digit year.
                out += c <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
                break;
            }
            case 'M': {
                const int c = count('M');
                if (c == 1) out += std::to_string(month);
                else if (c == 2) out += Pad(month, 2);
                else if (c == 3) out += FormatSettings.ShortMonthNames[month - 1];
                else out += FormatSettings.LongMonthNames[month - 1];
                break;
            }
            case 'D': {
                const int c = count('D');
                // DayOfWeek is 1 for Sunday, so dow indexes the Sunday-first name arrays.
                const int dow = DayOfWeek(value) - 1;
                if (c == 1) out += std::to_string(day);
                else if (c == 2) out += Pad(day, 2);
                else if (c == 3) out += FormatSettings.ShortDayNames[dow];
                else if (c == 4) out += FormatSettings.LongDayNames[dow];
                else if (c == 5) nested(FormatSettings.ShortDateFormat);
                else nested(FormatSettings.LongDateFormat);
                break;
            }
            case 'H': {
                const int c = count('H');
                // A 12-hour clock when an am/pm marker follows before the next hour.
                use12 = false;
                // The look-ahead skips quoted text. It stops at the next h, or at the first
                // unquoted 'a'; that 'a' switches to 12 hours only when it begins AM/PM, A/P or
                // AMPM.
                bool quoted = false;
                for (size_t k = i; k < n; ++k) {
                    const char q = fmt[k];
                    if (q == '\'' || q == '"') quoted = !quoted;
                    else if (!quoted && (q == 'a' || q == 'A')) {
                        use12 = StartsNoCase(fmt, k, "AM/PM") || StartsNoCase(fmt, k, "A/P") ||
                                StartsNoCase(fmt, k, "AMPM");
                        break;
                    } else if (q == 'h' || q == 'H') {
                        break;
                    }
                }
                int h = hour;
                if (use12) {
                    h %= 12;
                    // A 12-hour clock shows both 0 and 12 as 12.
                    if (h == 0) h = 12;
                }
                out += c == 1 ? std::to_string(h) : Pad(h, 2);
                break;
            }
            case 'N': {
                // A run that began as an m after h is counted as m's; otherwise it is counted as
                // n's.
                const int c = count(std::toupper(static_cast<unsigned char>(raw)) == 'M' ? 'M' : 'N');
                out += c == 1 ? std::to_string(minute) : Pad(minute, 2);
                break;
            }
            case 'S': {
                const int c = count('S');
                out += c == 1 ? std::to_string(sec) : Pad(sec, 2);
                break;
            }
            case 'Z': {
                const int c = count('Z');
                // One or two z's print the milliseconds unpadded; three or more pad them to three
                // digits.
                out += c <= 2 ? std::to_string(msec) : Pad(msec, 3);
                break;
            }
            case 'T': {
                const int c = count('T');
                nested(c == 1 ? FormatSettings.ShortTimeFormat : FormatSettings.LongTimeFormat);
                break;
            }
            case 'C': {
                count('C');
                nested(FormatSettings.ShortDateFormat);
                // c writes the short date, then the long time only when the value has a time of
                // day.
                if (hour != 0 || minute != 0 || sec != 0 || msec != 0) {
                    out += ' ';
                    nested(FormatSettings.LongTimeFormat);
                }
                break;
            }
            case 'A': {
                if (StartsNoCase(fmt, i, "AM/PM")) {
                    // AM/PM and A/P copy the picture's own letters for the half of the day,
                    // keeping their case: "am/pm" after noon writes "pm".
                    out += fmt.substr(hour >= 12 ? i + 3 : i, 2);
                    i += 5;
                } else if (StartsNoCase(fmt, i, "A/P")) {
                    out += fmt.substr(hour >= 12 ? i + 2 : i, 1);
                    i += 3;
                } else if (StartsNoCase(fmt, i, "AMPM")) {
                    // AMPM writes the AM or PM string stored in the settings.
                    out += hour >= 12 ? FormatSettings.TimePMString : FormatSettings.TimeAMString;
                    i += 4;
                } else {
                    out += raw;
                    ++i;
                }
                break;
            }
            case '/':
                out += FormatSettings.DateSeparator;
                ++i;
                break;
            case ':':
                out += FormatSettings.TimeSeparator;
                ++i;
                break;
            case '\'':
            case '"': {
                const size_t close = fmt.find(raw, i + 1);
                // An unclosed quote copies the rest of the picture literally.
                if (close == std::string::npos) {
                    out += fmt.substr(i + 1);
                    i = n;
                } else {
                    out += fmt.substr(i + 1, close - i - 1);
                    i = close + 1;
                }
                break;
            }
            default:
                out += raw;
                ++i;
                break;
        }
    }
}

}  // namespace

std::string FormatDateTime(const std::string& fmt, TDateTime value) {
    std::string out;
    // An empty picture means "c": the short date plus any time of day.
    AppendDateTime(out, fmt.empty() ? "c" : fmt, value, 0);
    return out;
}

// "ddddd" is the short date pattern, "tt" the long time pattern, and "c" the combined form.
std::string DateToStr(TDateTime date) { return FormatDateTime("ddddd", date); }
std::string TimeToStr(TDateTime time) { return FormatDateTime("tt", time); }
std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

namespace {

void SkipBlanks(const std::string& s, size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
}

// Reads at most nine digits after any blanks, so the value cannot overflow int; a tenth digit is
// left unread.
bool ScanNumber(const std::string& s, size_t& i, int& value, int& digits) {
    SkipBlanks(s, i);
    const size_t start = i;
    value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 9)
        value = value * 10 + (s[i++] - '0');
    digits = static_cast<int>(i - start);
    return digits > 0;
}

bool ScanChar(const std::string& s, size_t& i, char c) {
    SkipBlanks(s, i);
    if (i < s.size() && s[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// Reads two or three numbers separated by DateSeparator and places them by the first field letter
// of ShortDateFormat: y means year-month-day, d means day-month-year, and anything else means
// month-day-year. Two numbers give month and day (day and month when d comes first) in the current
// year.
bool ScanDate(const std::string& s, size_t& i, TDateTime& date) {
    const TFormatSettings& fs = FormatSettings;
    char order = 'm';
    for (char c : fs.ShortDateFormat) {
        const char u = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (u == 'y' || u == 'm' || u == 'd') {
            order = u;
            break;
        }
    }
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    if (!ScanNumber(s, i, n1, l1) || !ScanChar(s, i, fs.DateSeparator) || !ScanNumber(s, i, n2, l2))
        return false;
    bool three = false;
    {
        // Scanning on the copy k leaves i unchanged when no third separator follows. A separator
        // that is found must be followed by a number.
        size_t k = i;
        if (ScanChar(s, k, fs.DateSeparator)) {
            if (!ScanNumber(s, k, n3, l3)) return false;
            i = k;
            three = true;
        }
    }
    int y, m, d, yl;
    int nowY, nowM, nowD;
    DecodeDate(Date(), nowY, nowM, nowD);
    if (three) {
        if (order == 'y') { y = n1; yl = l1; m = n2; d = n3; }
        else if (order == 'm') { m = n1; d = n2; y = n3; yl = l3; }
        else { d = n1; m = n2; y = n3; yl = l3; }
    } else {
        y = nowY;
        yl = 4;
        if (order == 'd') { d = n1; m = n2; }
        else { m = n1; d = n2; }
    }
    // A one- or two-digit year goes into the century of the current year minus
    // TwoDigitYearCenturyWindow, and moves up 100 years when it falls before that point. Example:
    // window 50 in 2024 gives cur 1974, so 80 means 1980 and 30 means 2030.
    if (y <= 99 && yl <= 2) {
        int cur = nowY - fs.TwoDigitYearCenturyWindow;
        y += cur / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && y < cur) y += 100;
    }
    ScanChar(s, i, fs.DateSeparator);  // a trailing separator is tolerated
    return TryEncodeDate(y, m, d, date);
}

// Accepts h, h:m, h:m:s and h:m:s.ms, using TimeSeparator and DecimalSeparator, followed by an
// optional AM/PM word. A bare hour is valid only with such a word.
bool ScanTime(const std::string& s, size_t& i, TDateTime& time) {
    const TFormatSettings& fs = FormatSettings;
    int h, m = 0, sec = 0, ms = 0, l;
    if (!ScanNumber(s, i, h, l)) return false;
    bool haveMin = false;
    if (ScanChar(s, i, fs.TimeSeparator)) {
        if (!ScanNumber(s, i, m, l)) return false;
        haveMin = true;
        if (ScanChar(s, i, fs.TimeSeparator)) {
            if (!ScanNumber(s, i, sec, l)) return false;
            if (ScanChar(s, i, fs.DecimalSeparator)) {
                if (!ScanNumber(s, i, ms, l)) return false;
            }
        }
    }
    SkipBlanks(s, i);
    int ampm = 0;
    // The settings' strings are tried before the English ones, ignoring case through AnsiSameText.
    for (const auto& [word, kind] : {std::pair<std::string, int>{fs.TimeAMString, 1}, {fs.TimePMString, 2},
                                     {"AM", 1}, {"PM", 2}}) {
        if (!word.empty() && i + word.size() <= s.size() && AnsiSameText(s.substr(i, word.size()), word)) {
            ampm = kind;
            i += word.size();
            break;
        }
    }
    if (!haveMin && !ampm) return false;
    if (ampm) {
        // With a marker, 12 AM becomes hour 0 and 1..11 PM gain twelve. Hour 0 or an hour above 12
        // fails.
        if (h == 0 || h > 12) return false;
        if (ampm == 1 && h == 12) h = 0;
        else if (ampm == 2 && h < 12) h += 12;
    }
    return TryEncodeTime(h, m, sec, ms, time);
}

// Takes i by value, so it only tests that nothing but blanks remains.
bool AtEnd(const std::string& s, size_t i) {
    SkipBlanks(s, i);
    return i == s.size();
}

}  // namespace

bool TryStrToDate(const std::string& s, TDateTime& value) {
    size_t i = 0;
    TDateTime d;
    if (!ScanDate(s, i, d) || !AtEnd(s, i)) return false;
    value = d;
    return true;
}

TDateTime StrToDate(const std::string& s) {
    TDateTime d;
    if (!TryStrToDate(s, d)) throw EConvertError("'" + s + "' is not a valid date");
    return d;
}

TDateTime StrToDateDef(const std::string& s, TDateTime def) {
    TDateTime d;
    return TryStrToDate(s, d) ? d : def;
}

bool TryStrToTime(const std::string& s, TDateTime& value) {
    size_t i = 0;
    TDateTime t;
    if (!ScanTime(s, i, t) || !AtEnd(s, i)) return false;
    value = t;
    return true;
}

TDateTime StrToTime(const std::string& s) {
    TDateTime t;
    if (!TryStrToTime(s, t)) throw EConvertError("'" + s + "' is not a valid time");
    return t;
}

// Accepts a date alone, a date followed by a time, or a time alone. The time is added away from
// zero, so a negative date keeps its time as the absolute fraction that SplitDateTime reads.
bool TryStrToDateTime(const std::string& s, TDateTime& value) {
    size_t i = 0;
    TDateTime d = 0, t = 0;
    if (ScanDate(s, i, d)) {
        if (AtEnd(s, i)) {
            value = d;
            return true;
        }
        if (!ScanTime(s, i, t) || !AtEnd(s, i)) return false;
        value = d >= 0 ? d + t : d - t;
        return true;
    }
    // When no date is found, the text is read again from its start as a time.
    return TryStrToTime(s, value);
}

TDateTime StrToDateTime(const std::string& s) {
    TDateTime v;
    if (!TryStrToDateTime(s, v)) throw EConvertError("'" + s + "' is not a valid date and time");
    return v;
}

// =============================================================================================
// Text
// =============================================================================================
namespace {
// Control bytes and the blank count as blank; bytes of multibyte UTF-8 sequences are above 0x7F
// and never do.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && Blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string TrimLeft(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && Blank(s[b])) ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && Blank(s[e - 1])) --e;
    return s.substr(0, e);
}

// ASCII only: bytes of other characters are left unchanged, unlike AnsiUpperCase.
std::string UpperCase(const std::string& s) {
    std::string r = s;
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

std::string LowerCase(const std::string& s) {
    std::string r = s;
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

// Uses the byte order of the ASCII upper-cased texts, so "a" equals "A" and "_" sorts after every
// letter.
int CompareText(const std::string& a, const std::string& b) {
    const int r = UpperCase(a).compare(UpperCase(b));
    return Sign(r);
}

// The length test is a shortcut: ASCII upper-casing never changes length, so texts of unequal
// length cannot match.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

std::string AnsiUpperCase(const std::string& s) { return MapUtf8(s, ToUpperCp); }
std::string AnsiLowerCase(const std::string& s) { return MapUtf8(s, ToLowerCp); }

// Upper-cases both texts with the Unicode tables, then orders them by the user's collation; texts
// equal after upper-casing give 0 without collating.
int AnsiCompareText(const std::string& a, const std::string& b) {
    const std::string ua = AnsiUpperCase(a), ub = AnsiUpperCase(b);
    if (ua == ub) return 0;
    return CollateCompare(ua, ub);
}

bool AnsiSameText(const std::string& a, const std::string& b) {
    return a == b || AnsiUpperCase(a) == AnsiUpperCase(b);
}

int AnsiCompareStr(const std::string& a, const std::string& b) {
    if (a == b) return 0;
    return CollateCompare(a, b);
}

// Doubles each single quote inside the text, so it's gives 'it''s'.
std::string QuotedStr(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        r += c;
        if (c == '\'') r += '\'';
    }
    return r + "'";
}

// rfIgnoreCase matches through AnsiUpperCase, and without rfReplaceAll only the first match is
// replaced. An empty oldPattern returns s unchanged.
std::string StringReplace(const std::string& s, const std::string& oldPattern,
                          const std::string& newPattern, int flags) {
    if (oldPattern.empty()) return s;
    const bool ignoreCase = flags & rfIgnoreCase;
    const std::string hay = ignoreCase ? AnsiUpperCase(s) : s;
    const std::string needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
    // Upper-casing keeps byte lengths for the letters that matter only most of the time; when
    // it does not, fall back to matching per character position on the original text.
    if (hay.size() != s.size()) {
        std::string out;
        size_t i = 0;
        bool replaced = false;
        while (i < s.size()) {
            bool match = false;
            // After one replacement without rfReplaceAll, the rest of the text is copied byte by
            // byte.
            if (!(replaced && !(flags & rfReplaceAll))) {
                // Tries every length from position i and replaces the shortest slice whose
                // upper-cased form equals the needle. With no match, one byte is copied and the
                // scan moves on.
                for (size_t len = 1; len <= s.size() - i; ++len) {
                    if (AnsiUpperCase(s.substr(i, len)) == needle) {
                        out += newPattern;
                        i += len;
                        match = replaced = true;
                        break;
                    }
                }
            }
            if (!match) out += s[i++];
        }
        return out;
    }
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t found = hay.find(needle, pos);
        if (found == std::string::npos) break;
        // Matches are found in the upper-cased copy but text is copied from s at the same offsets,
        // which holds because both have the same byte length on this path.
        out += s.substr(pos, found - pos) + newPattern;
        pos = found + needle.size();
        if (!(flags & rfReplaceAll)) break;
    }
    return out + s.substr(pos);
}

// =============================================================================================
// File names and files
// =============================================================================================
std::string IncludeTrailingPathDelimiter(const std::string& path) {
    // Example: "" gives a lone PathDelim, and "/a" gives "/a/".
    if (!path.empty() && path.back() == PathDelim) return path;
    return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    // A lone delimiter is kept, so the root stays "/".
    if (path.size() > 1 && path.back() == PathDelim) return path.substr(0, path.size() - 1);
    return path;
}

std::string ExtractFilePath(const std::string& fileName) {
    const size_t p = fileName.rfind(PathDelim);
    // Keeps the trailing delimiter: "/a/b.txt" gives "/a/".
    return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

std::string ExtractFileDir(const std::string& fileName) {
    const size_t p = fileName.rfind(PathDelim);
    if (p == std::string::npos) return {};
    // Drops the delimiter except at the root: "/a/b" gives "/a", and "/b" gives "/".
    return p == 0 ? std::string("/") : fileName.substr(0, p);
}

std::string ExtractFileName(const std::string& fileName) {
    const size_t p = fileName.rfind(PathDelim);
    return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
    const size_t slash = fileName.rfind(PathDelim);
    const size_t dot = fileName.rfind('.');
    // A dot in a directory name does not count, so "/a.b/c" has no extension. A found extension
    // includes its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
    const size_t slash = fileName.rfind(PathDelim);
    const size_t dot = fileName.rfind('.');
    // A name without an extension gets `extension` appended.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

std::string GetCurrentDir() {
    char buf[PATH_MAX];
    // Gives an empty string when getcwd fails, for example when the path does not fit in PATH_MAX
    // bytes.
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Makes the name absolute against the current directory and resolves "." and ".." as text, without
// consulting the file system or symlinks. ".." at the root stays at the root, repeated delimiters
// collapse, and a trailing delimiter is kept. Example: "/a/./b/../c/" gives "/a/c/".
std::string ExpandFileName(const std::string& fileName) {
    if (fileName.empty()) return {};
    const std::string full = fileName[0] == PathDelim ? fileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + fileName;
    std::vector<std::string> parts;
    size_t i = 0;
    // The loop runs until i passes the size, so the last component is read even without a trailing
    // delimiter.
    while (i <= full.size()) {
        size_t j = full.find(PathDelim, i);
        if (j == std::string::npos) j = full.size();
        const std::string part = full.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    if (out.empty()) out = "/";
    if (full.back() == PathDelim && out != "/") out += PathDelim;
    return out;
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    // stat follows symlinks, so a link to a file counts and a link to a directory does not.
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
    struct stat st {};
    return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& dir) { return !dir.empty() && ::mkdir(dir.c_str(), 0777) == 0; }

// Creates missing parents first, by recursion on ExtractFileDir. A failed mkdir still counts as
// success when the directory exists afterwards.
bool ForceDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    const std::string d = ExcludeTrailingPathDelimiter(dir);
    if (DirectoryExists(d)) return true;
    const std::string parent = ExtractFileDir(d);
    // The parent != d test stops the recursion at "/", whose parent is itself.
    if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
    return CreateDir(d) || DirectoryExists(d);
}

bool RemoveDir(const std::string& dir) { return !dir.empty() && ::rmdir(dir.c_str()) == 0; }

// Only non-directories are unlinked; a missing file gives false.
bool DeleteFile(const std::string& fileName) {
    return FileExists(fileName) && ::unlink(fileName.c_str()) == 0;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
    // Never replaces an existing file: callers rely on a rename not destroying one.
    struct stat st {};
    // lstat also sees a dangling symlink at the target name, so such a link is not replaced
    // either.
    if (::lstat(newName.c_str(), &st) == 0) return false;
    return std::rename(oldName.c_str(), newName.c_str()) == 0;
}

int64_t FileSizeOf(const std::string& fileName) {
    struct stat st {};
    // Gives -1 for a missing file or a directory.
    if (::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return st.st_size;
}

// Gives the last modification time in local time, to whole seconds, or -1 when stat fails.
TDateTime FileDateOf(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return -1;
    struct tm lt {};
    localtime_r(&st.st_mtim.tv_sec, &lt);
    return EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
           EncodeTime(lt.tm_hour, lt.tm_min, std::min(lt.tm_sec, 59), 0);
}

}  // namespace plat
