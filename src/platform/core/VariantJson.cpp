/*
 * Converts Variant values to JSON text and reads them back, including date-times stored as a
 * serial day count from 1899-12-30. Writing is one recursive walk (Write, WriteDouble,
 * WriteArray). It emits plain JSON where the kind reads back unchanged, and a one-member
 * "$"-tagged object otherwise. Reading runs in two passes: TReader parses the whole text into a
 * TJson tree, then TBuilder turns that tree into a Variant. TBuilder reports its errors through
 * the same TReader, so the text must stay alive until building ends; reading errors become an
 * EConvertError naming offset, line and column.
 */
#include "platform/core/VariantJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/Automation.h"
#include "platform/core/Utf8.h"

namespace plat {

// ---- dates ---------------------------------------------------------------------------------

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Moves January and February to the end of the previous year so the leap day is the last day
    // of a year, then counts 400-year eras of 146097 days; for example 2000-03-01 gives era 5, yoe
    // 0, doy 0 and 5*146097-719468 = 11017.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil: splits the day count into era, year of era and a March-based day of
// year, then maps back to a January-based month; z = 0 gives 1970-01-01.
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// So a serial of 25569.5 is noon on 1970-01-01.
constexpr long long kEpochOffset = 25569;  // 1899-12-30 is 25569 days before 1970-01-01
constexpr long long kMsPerDay = 86400000;

bool IsLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12 because it indexes the table directly; TryIsoTextToDateTime checks the month
// before calling.
unsigned DaysInMonth(long long y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

std::string DateTimeToIsoText(TDateTime value, char separator, bool withMilliseconds) {
    if (!std::isfinite(value)) throw EConvertError("A date-time that is not a finite number cannot be written as a date");
    // Only years 1 to 9999 have this text form (and the reader accepts no other); refusing here also
    // keeps the conversion to a whole number of days defined.
    if (value < -693593 || value >= 2958466)
        throw EConvertError("A date-time outside the years 1 to 9999 cannot be written as a date");
    // The whole part counts days; the fraction is the time of day, also for dates before 1899-12-30.
    double whole = std::trunc(value);
    // Only the size of the fraction counts, so -1.25 is the day before 1899-12-30 at 06:00,
    // matching how TryIsoTextToDateTime builds negative serials.
    long long ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    long long day = static_cast<long long>(whole);
    // Rounding can reach a full day, as for 5.9999999999; the time then becomes 00:00:00.000 of
    // the next day away from serial 0, so hours never reach 24.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value < 0 ? -1 : 1;
    }
    long long y;
    unsigned m, d;
    // The serial counts from 1899-12-30 and CivilFromDays from 1970-01-01, hence the shift by
    // kEpochOffset.
    CivilFromDays(day - kEpochOffset, y, m, d);
    char buf[64];
    int hh = static_cast<int>(ms / 3600000), nn = static_cast<int>(ms / 60000 % 60),
        ss = static_cast<int>(ms / 1000 % 60), zzz = static_cast<int>(ms % 1000);
    if (withMilliseconds)
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u%c%02d:%02d:%02d.%03d", y, m, d, separator, hh, nn, ss, zzz);
    else
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u%c%02d:%02d:%02d", y, m, d, separator, hh, nn, ss);
    return buf;
}

// Parses "yyyy-mm-dd", optionally followed by 'T' or a space and "hh:nn", an optional ":ss" and,
// only after seconds, an optional fraction; other text, trailing characters or an impossible date
// or time return false and leave value unchanged.
bool TryIsoTextToDateTime(const std::string& text, TDateTime& value) {
    size_t pos = 0;
    // Reads exactly count decimal digits at pos into out and advances only on success; a sign or a
    // short field fails, so each field has a fixed width.
    auto digits = [&](size_t count, int& out) {
        if (pos + count > text.size()) return false;
        out = 0;
        for (size_t i = 0; i < count; ++i) {
            char c = text[pos + i];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        pos += count;
        return true;
    };
    auto expect = [&](char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    int y, m, d, hh = 0, nn = 0, ss = 0, ms = 0;
    if (!digits(4, y) || !expect('-') || !digits(2, m) || !expect('-') || !digits(2, d)) return false;
    // Text after the date must be a time; a date alone means midnight, since the time fields start
    // at 0.
    if (pos < text.size()) {
        if (!(expect('T') || expect(' '))) return false;
        if (!digits(2, hh) || !expect(':') || !digits(2, nn)) return false;
        // Seconds may be left out ("hh:nn"), and then no fraction can follow.
        if (expect(':')) {
            if (!digits(2, ss)) return false;
            if (expect('.')) {
                // Up to three digits count (milliseconds); more are read and rounded away.
                size_t start = pos;
                double frac = 0, scale = 0.1;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    frac += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
                if (pos == start) return false;
                // For example ".1234" sums to 0.1234 and gives 123 ms, ".5" gives 500, and ".9996"
                // rounds to 1000.
                ms = static_cast<int>(std::llround(frac * 1000));
            }
        }
        if (pos != text.size()) return false;
    }
    // The date is checked only after the whole text matched, using the real month length, so
    // 1900-02-29 fails while 2000-02-29 passes.
    if (y < 1 || m < 1 || m > 12 || d < 1 || static_cast<unsigned>(d) > DaysInMonth(y, static_cast<unsigned>(m)))
        return false;
    // 1000 ms is let through so a fraction that rounds up, such as ".9996", still reads; it then
    // adds a whole second to the time.
    if (hh > 23 || nn > 59 || ss > 59 || ms > 1000) return false;
    long long day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kEpochOffset;
    double time = (static_cast<double>(hh) * 3600000 + nn * 60000 + ss * 1000 + ms) / kMsPerDay;
    // For days before 1899-12-30 the time is subtracted, mirroring the writer: day -1 at 06:00
    // becomes -1.25.
    value = day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
    return true;
}

// ---- writer --------------------------------------------------------------------------------

void AppendJsonString(std::string& out, const std::string& s) {
    // Wraps s in double quotes, escaping the quote, the backslash and every byte below 0x20; all
    // other bytes, UTF-8 sequences included, are copied unchanged.
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

namespace {

// Writes a double so that the reader gives back a double: NaN and the infinities have no JSON
// number form and become tagged texts.
void WriteDouble(std::string& out, double d) {
    if (std::isnan(d)) {
        out += "{\"$double\": \"NaN\"}";
        return;
    }
    if (std::isinf(d)) {
        out += d > 0 ? "{\"$double\": \"Infinity\"}" : "{\"$double\": \"-Infinity\"}";
        return;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);  // shortest text that reads back exactly
    std::string text(buf, res.ptr);
    // A whole-valued double such as 2.0 prints as "2", which the reader would take as an integer,
    // so it goes inside {"$double": ...}; other finite values always contain '.' or 'e' and read
    // back as reals.
    if (std::trunc(d) == d) {
        out += "{\"$double\": " + text + "}";
    } else {
        out += text;
    }
}

// Declared ahead because WriteArray writes each element through it.
void Write(std::string& out, const Variant& v);

// Writes the nested lists of a Variant array with the first dimension outermost; a one-dimensional
// array with low bound 0 is a bare list, any other array an {"$array": ..., "low": ...} object.
void WriteArray(std::string& out, const Variant& v) {
    int dims = v.DimCount();
    // Outer list = first dimension; storage has the first index fastest, so walk strides.
    auto writeNested = [&](auto& self, int dim, size_t offset) -> void {
        // dim: 1-based dimension being listed; stride of dimension k = product of counts before k.
        size_t stride = 1;
        // With element counts 2 and 3, dimension 1 has stride 1 and dimension 2 stride 2, so the
        // outer list holds the elements at offsets 0, 2, 4 and then 1, 3, 5.
        for (int k = 1; k < dim; ++k) stride *= static_cast<size_t>(v.ElementCount(k));
        int count = v.ElementCount(dim);
        out += '[';
        for (int i = 0; i < count; ++i) {
            if (i) out += ", ";
            size_t at = offset + static_cast<size_t>(i) * stride;
            if (dim == dims)
                Write(out, v.Elements()[at]);
            else
                self(self, dim + 1, at);
        }
        out += ']';
    };
    // Only this shape goes without bounds; every other array carries its low bounds so BuildArray
    // can rebuild it.
    if (dims == 1 && v.LowBound(1) == 0) {
        writeNested(writeNested, 1, 0);
        return;
    }
    out += "{\"$array\": ";
    writeNested(writeNested, 1, 0);
    // "low" is one number for one dimension and a list for more, the two forms BuildArray accepts.
    out += ", \"low\": ";
    if (dims == 1) {
        out += std::to_string(v.LowBound(1));
    } else {
        out += '[';
        for (int k = 1; k <= dims; ++k) {
            if (k > 1) out += ", ";
            out += std::to_string(v.LowBound(k));
        }
        out += ']';
    }
    out += '}';
}

// Appends the JSON form of one Variant; null, booleans, varInteger values, non-whole doubles and
// strings are plain JSON, the other handled kinds a one-member tagged object.
void Write(std::string& out, const Variant& v) {
    // Any flag bit outside varTypeMask sends the value to the array branch, whatever its base
    // type.
    switch (v.VarType() & ~varTypeMask ? varArray : v.VarType()) {
        case varEmpty: out += "{\"$empty\": true}"; break;
        case varNull: out += "null"; break;
        case varBoolean: out += v.AsBoolean() ? "true" : "false"; break;
        // Bare integers read back as int32 Variants when they fit, so this kind needs no tag,
        // unlike varSmallint and varByte.
        case varInteger: out += std::to_string(v.AsInteger()); break;
        case varSmallint: out += "{\"$smallint\": " + std::to_string(v.AsInteger()) + "}"; break;
        case varByte: out += "{\"$byte\": " + std::to_string(v.AsInteger()) + "}"; break;
        case varDouble: WriteDouble(out, v.AsDouble()); break;
        case varDate:
            out += "{\"$date\": ";
            AppendJsonString(out, DateTimeToIsoText(v.AsDate()));
            out += '}';
            break;
        case varString: AppendJsonString(out, v.AsString()); break;
        case varOleStr:
            out += "{\"$wide\": ";
            AppendJsonString(out, v.AsString());
            out += '}';
            break;
        // Only the class name is written, or an empty text for a null object; BuildObject refuses
        // "$object", so this form is output only.
        case varDispatch: {
            TAutoObjectPtr o = v.AsObject();
            out += "{\"$object\": ";
            AppendJsonString(out, o ? o->ClassName() : std::string());
            out += '}';
            break;
        }
        case varArray: WriteArray(out, v); break;
        default:
            // Any other type throws rather than being written; the message names the type.
            throw EConvertError("A Variant of type " + Variant::TypeName(v.VarType()) + " has no JSON form");
    }
}

// ---- reader --------------------------------------------------------------------------------

// A parsed JSON value, kept only as long as reading needs it.
struct TJson {
    enum Kind { Null, Bool, Int, Real, String, List, Object } K = Null;
    bool B = false;
    long long I = 0;
    double D = 0;
    std::string S;
    std::vector<TJson> Items;                            // List
    std::vector<std::pair<std::string, TJson>> Members;  // Object, in input order
    size_t Pos = 0;                                      // where it started, for error texts
};

// Recursive-descent JSON parser over a borrowed text, with the current byte offset in fPos; it
// builds a TJson tree and throws on the first error.
class TReader {
public:
    explicit TReader(const std::string& text) : fText(text) {}

    // The whole text must be one value with only spaces, tabs and line breaks around it; anything
    // after it fails at its offset.
    TJson ParseDocument() {
        SkipSpace();
        TJson v = Parse(0);
        SkipSpace();
        if (fPos != fText.size()) Fail(fPos, "unexpected text after the value");
        return v;
    }

    // Turns a byte offset into a 1-based line and column by counting '\n' before it; columns count
    // bytes, so a multi-byte UTF-8 character adds more than one.
    [[noreturn]] void Fail(size_t pos, const std::string& what) const {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < pos && i < fText.size(); ++i) {
            if (fText[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw EConvertError("Invalid Variant JSON at offset " + std::to_string(pos) + " (line " +
                            std::to_string(line) + ", column " + std::to_string(column) + "): " + what);
    }

private:
    // Bounds the recursion of Parse so deep nesting ends in an error at a fixed depth; the top
    // value is depth 0, so 256 nested levels below it still parse.
    static constexpr int kMaxDepth = 256;

    // Skips only the four JSON whitespace bytes.
    void SkipSpace() {
        while (fPos < fText.size() &&
               (fText[fPos] == ' ' || fText[fPos] == '\t' || fText[fPos] == '\n' || fText[fPos] == '\r'))
            ++fPos;
    }

    // Parses one value at fPos and leaves fPos just past it; Pos records the start for later error
    // texts.
    TJson Parse(int depth) {
        if (depth > kMaxDepth) Fail(fPos, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        if (fPos >= fText.size()) Fail(fPos, "a value was expected but the text ends");
        TJson v;
        v.Pos = fPos;
        char c = fText[fPos];
        if (c == '{') {
            v.K = TJson::Object;
            ++fPos;
            SkipSpace();
            // An empty object parses here; BuildObject rejects it afterwards.
            if (Peek('}')) return ++fPos, v;
            for (;;) {
                SkipSpace();
                if (!Peek('"')) Fail(fPos, "a member name in double quotes was expected");
                std::string key = ParseString();
                SkipSpace();
                if (!Peek(':')) Fail(fPos, "\":\" was expected after the member name");
                ++fPos;
                SkipSpace();
                // Members keep input order and duplicates are not rejected here; BuildObject and
                // ExpectOnly decide which names count.
                v.Members.emplace_back(std::move(key), Parse(depth + 1));
                SkipSpace();
                // After a comma another member must follow, so a trailing comma fails at the '}'
                // as a missing member name; in lists it fails as an unexpected ']'.
                if (Peek(',')) {
                    ++fPos;
                    continue;
                }
                if (Peek('}')) return ++fPos, v;
                Fail(fPos, "\",\" or \"}\" was expected");
            }
        }
        if (c == '[') {
            v.K = TJson::List;
            ++fPos;
            SkipSpace();
            if (Peek(']')) return ++fPos, v;
            for (;;) {
                SkipSpace();
                v.Items.push_back(Parse(depth + 1));
                SkipSpace();
                if (Peek(',')) {
                    ++fPos;
                    continue;
                }
                if (Peek(']')) return ++fPos, v;
                Fail(fPos, "\",\" or \"]\" was expected");
            }
        }
        if (c == '"') {
            v.K = TJson::String;
            v.S = ParseString();
            return v;
        }
        // Literals match case-sensitively; "True" falls through to the unexpected-character error.
        if (Word("true")) return v.K = TJson::Bool, v.B = true, v;
        if (Word("false")) return v.K = TJson::Bool, v.B = false, v;
        if (Word("null")) return v.K = TJson::Null, v;
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber();
        // Fail never returns, so Parse needs no return after it.
        Fail(fPos, std::string("unexpected character '") + c + "'");
    }

    bool Peek(char c) const { return fPos < fText.size() && fText[fPos] == c; }

    // Matches w only in full at fPos and advances past it; compare stops at the end of the text,
    // so a cut-off "tru" does not match.
    bool Word(const char* w) {
        size_t n = std::char_traits<char>::length(w);
        if (fText.compare(fPos, n, w) != 0) return false;
        fPos += n;
        return true;
    }

    // Checks the JSON number grammar itself (optional '-', no leading zeros, no '+', digits after
    // '.' and in the exponent) before converting; whole numbers that fit a long long become Int,
    // everything else Real.
    TJson ParseNumber() {
        TJson v;
        v.Pos = fPos;
        size_t start = fPos;
        auto isDigit = [&] { return fPos < fText.size() && fText[fPos] >= '0' && fText[fPos] <= '9'; };
        if (Peek('-')) ++fPos;
        if (!isDigit()) Fail(fPos, "a digit was expected in the number");
        // A lone 0 may still be followed by a fraction or exponent, as in 0.5; "01" fails.
        if (Peek('0')) {
            ++fPos;
            if (isDigit()) Fail(fPos, "a number cannot have a leading zero");
        } else {
            while (isDigit()) ++fPos;
        }
        bool integral = true;
        if (Peek('.')) {
            integral = false;
            ++fPos;
            if (!isDigit()) Fail(fPos, "a digit was expected after the decimal point");
            while (isDigit()) ++fPos;
        }
        if (Peek('e') || Peek('E')) {
            integral = false;
            ++fPos;
            if (Peek('+') || Peek('-')) ++fPos;
            if (!isDigit()) Fail(fPos, "a digit was expected in the exponent");
            while (isDigit()) ++fPos;
        }
        const char* first = fText.data() + start;
        const char* last = fText.data() + fPos;
        // A whole number too large for long long, such as 9223372036854775808, fails this
        // conversion and is read as a double below.
        if (integral) {
            long long i = 0;
            auto [p, ec] = std::from_chars(first, last, i);
            if (ec == std::errc() && p == last) {
                v.K = TJson::Int;
                v.I = i;
                return v;
            }
        }
        double d = 0;
        auto [p, ec] = std::from_chars(first, last, d);
        // from_chars stores no value on a range error, so the signs decide: "1e400" gives
        // +infinity, "-1e-400" gives -0.0, and 400 digits without exponent give infinity.
        if (ec == std::errc::result_out_of_range) {
            // Overflow reads as an infinity, underflow as zero, keeping the sign.
            bool negative = *first == '-';
            bool tiny = false;
            // The last 'e' decides; the grammar already guarantees a sign or digit after it.
            for (const char* q = first; q < last; ++q)
                if (*q == 'e' || *q == 'E') tiny = q[1] == '-';
            d = tiny ? (negative ? -0.0 : 0.0)
                     : (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
        } else if (ec != std::errc() || p != last) {
            Fail(start, "the number cannot be read");
        }
        v.K = TJson::Real;
        v.D = d;
        return v;
    }

    // Reads exactly four hexadecimal digits of either case and returns their value, 0 to 0xFFFF;
    // the error points at the first bad digit.
    unsigned Hex4() {
        if (fPos + 4 > fText.size()) Fail(fPos, "four hexadecimal digits were expected after \\u");
        unsigned u = 0;
        for (int i = 0; i < 4; ++i) {
            char c = fText[fPos++];
            u <<= 4;
            if (c >= '0' && c <= '9') u |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') u |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') u |= static_cast<unsigned>(c - 'A' + 10);
            else Fail(fPos - 1, "four hexadecimal digits were expected after \\u");
        }
        return u;
    }

    // Reads a quoted text starting at its opening quote and returns its bytes as UTF-8 with
    // escapes resolved; fPos ends just past the closing quote.
    std::string ParseString() {
        size_t start = fPos;
        ++fPos;  // opening quote
        std::string out;
        for (;;) {
            if (fPos >= fText.size()) Fail(start, "the text has no closing double quote");
            unsigned char c = static_cast<unsigned char>(fText[fPos]);
            if (c == '"') {
                ++fPos;
                return out;
            }
            // Raw bytes below 0x20, a line break included, must be written as escapes.
            if (c < 0x20) Fail(fPos, "a control character must be escaped inside a text");
            if (c != '\\') {
                // Texts must be UTF-8 where they enter: a value read here may be stored and sent on.
                size_t n = 1;
                char32_t cp;
                // ASCII bytes are copied one at a time; from a lead byte of 0x80 or above
                // DecodeUtf8 measures the whole sequence, which is copied as it stands, and a
                // length of 0 means invalid.
                if (c >= 0x80 && (n = DecodeUtf8(fText, fPos, cp)) == 0) Fail(fPos, "a text must be valid UTF-8");
                out.append(fText, fPos, n);
                fPos += n;
                continue;
            }
            size_t escape = fPos++;
            if (fPos >= fText.size()) Fail(escape, "the text ends inside an escape");
            char e = fText[fPos++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = Hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF) Fail(escape, "a low surrogate without a high surrogate before it");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (fText.compare(fPos, 2, "\\u") != 0)
                            Fail(escape, "a high surrogate must be followed by a \\u low surrogate");
                        fPos += 2;
                        unsigned low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF)
                            Fail(fPos - 6, "a high surrogate must be followed by a low surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default: Fail(escape, std::string("unknown escape \\") + e);
            }
        }
    }

    // Borrowed, not copied: the text passed to the constructor must outlive the reader and every
    // TBuilder that reports through it.
    const std::string& fText;
    size_t fPos = 0;
};

// ---- JSON value -> Variant -----------------------------------------------------------------

class TBuilder {
public:
    // Turns a TJson tree into a Variant, keeping the reader only to report errors at the offsets
    // stored in each node.
    explicit TBuilder(const TReader& reader) : fReader(reader) {}

    // Plain JSON maps directly: null to a Null Variant, true and false to booleans, texts to
    // string Variants, lists to arrays of their built items; objects go to BuildObject.
    Variant Build(const TJson& j) {
        switch (j.K) {
            case TJson::Null: return Variant::Null();
            case TJson::Bool: return Variant(j.B);
            case TJson::Int:
                // Integers outside int32 become doubles, which hold them exactly only up to 2^53
                // in size.
                if (j.I >= std::numeric_limits<int32_t>::min() && j.I <= std::numeric_limits<int32_t>::max())
                    return Variant(static_cast<int32_t>(j.I));
                return Variant(static_cast<double>(j.I));
            case TJson::Real: return Variant(j.D);
            case TJson::String: return Variant(j.S);
            case TJson::List: {
                std::vector<Variant> items;
                items.reserve(j.Items.size());
                for (const TJson& item : j.Items) items.push_back(Build(item));
                return VarArrayOf(items);
            }
            case TJson::Object: return BuildObject(j);
        }
        // Reached only if K holds none of the enumerators; it returns an unassigned Variant.
        return Variant();
    }

private:
    [[noreturn]] void Fail(const TJson& at, const std::string& what) const { fReader.Fail(at.Pos, what); }

    // Linear search for the first member with that name; callers run ExpectOnly first, so it is
    // the only one.
    const TJson* Member(const TJson& j, const char* name) const {
        for (const auto& [k, v] : j.Members)
            if (k == name) return &v;
        return nullptr;
    }

    // Fails on any member not in names or any name given twice; the first entry of names serves as
    // the object kind in the error text.
    void ExpectOnly(const TJson& j, std::initializer_list<const char*> names) const {
        for (const auto& [k, v] : j.Members) {
            bool known = false;
            for (const char* n : names) known = known || k == n;
            if (!known) Fail(v, "unexpected member \"" + k + "\" in a " + *names.begin() + " object");
        }
        // Each later copy of a name is reported at its own value.
        for (size_t i = 0; i < j.Members.size(); ++i)
            for (size_t k = i + 1; k < j.Members.size(); ++k)
                if (j.Members[i].first == j.Members[k].first)
                    Fail(j.Members[k].second, "member \"" + j.Members[k].first + "\" appears twice");
    }

    // Accepts only an Int node, so 1.0 or 1e0 is refused; both bounds are inclusive.
    int SmallInt(const TJson& v, long long low, long long high, const char* what) const {
        if (v.K != TJson::Int || v.I < low || v.I > high)
            Fail(v, std::string(what) + " must be an integer in " + std::to_string(low) + ".." + std::to_string(high));
        return static_cast<int>(v.I);
    }

    // Decodes a tagged object: the tag is the first member name starting with '$', wherever it
    // stands, and ExpectOnly then allows only the names that kind takes.
    Variant BuildObject(const TJson& j) {
        if (j.Members.empty()) Fail(j, "an empty object is not a Variant (write {\"$empty\": true} for unassigned)");
        const std::string* tagp = nullptr;
        // So {"low": 1, "$array": []} has the tag "$array", while {"x": 1} has none and fails.
        for (const auto& m : j.Members)
            if (!tagp && !m.first.empty() && m.first[0] == '$') tagp = &m.first;
        if (!tagp) Fail(j, "an object must name its Variant kind with a \"$\" member such as \"$array\"");
        const std::string& tag = *tagp;
        if (tag == "$empty") {
            ExpectOnly(j, {"$empty"});
            const TJson& v = *Member(j, "$empty");
            if (v.K != TJson::Bool || !v.B) Fail(v, "\"$empty\" must be true");
            return Variant();
        }
        if (tag == "$double") {
            ExpectOnly(j, {"$double"});
            const TJson& v = *Member(j, "$double");
            // {"$double": 2} reads as the double 2.0, the form WriteDouble gives whole values.
            if (v.K == TJson::Int) return Variant(static_cast<double>(v.I));
            if (v.K == TJson::Real) return Variant(v.D);
            if (v.K == TJson::String) {
                if (v.S == "NaN") return Variant(std::numeric_limits<double>::quiet_NaN());
                if (v.S == "Infinity") return Variant(std::numeric_limits<double>::infinity());
                if (v.S == "-Infinity") return Variant(-std::numeric_limits<double>::infinity());
            }
            Fail(v, "\"$double\" must be a number or \"NaN\", \"Infinity\", \"-Infinity\"");
        }
        if (tag == "$date") {
            ExpectOnly(j, {"$date"});
            const TJson& v = *Member(j, "$date");
            TDateTime d;
            if (v.K != TJson::String || !TryIsoTextToDateTime(v.S, d))
                Fail(v, "\"$date\" must be a text \"yyyy-mm-ddThh:nn:ss.zzz\" with a valid date and time");
            return Variant::Date(d);
        }
        if (tag == "$wide") {
            ExpectOnly(j, {"$wide"});
            const TJson& v = *Member(j, "$wide");
            if (v.K != TJson::String) Fail(v, "\"$wide\" must be a text");
            return Variant::Wide(v.S);
        }
        if (tag == "$byte") {
            ExpectOnly(j, {"$byte"});
            return Variant::Byte(static_cast<uint8_t>(SmallInt(*Member(j, "$byte"), 0, 255, "\"$byte\"")));
        }
        if (tag == "$smallint") {
            ExpectOnly(j, {"$smallint"});
            return Variant::Smallint(
                static_cast<int16_t>(SmallInt(*Member(j, "$smallint"), -32768, 32767, "\"$smallint\"")));
        }
        // The writer's {"$object": ...} holds only a class name, which cannot bring the object
        // back.
        if (tag == "$object") Fail(j, "an automation object cannot be read from JSON (\"$object\" is output only)");
        if (tag == "$array") return BuildArray(j);
        Fail(j, "unknown Variant object \"" + tag + "\" (expected $empty, $double, $date, $wide, $byte, "
                "$smallint or $array)");
    }

    // Reads {"$array": nested lists, "low": bounds}; the number of low bounds fixes the number of
    // dimensions, and the nesting fixes each dimension's element count.
    Variant BuildArray(const TJson& j) {
        ExpectOnly(j, {"$array", "low"});
        const TJson& list = *Member(j, "$array");
        const TJson* low = Member(j, "low");
        if (!low) Fail(j, "\"$array\" needs \"low\": a number for one dimension, a list for more");
        if (list.K != TJson::List) Fail(list, "\"$array\" must be a list");
        std::vector<int> lows;
        // One integer means one dimension; a list gives one bound per dimension and must not be
        // empty.
        if (low->K == TJson::Int) {
            lows.push_back(SmallInt(*low, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                    "\"low\""));
        } else if (low->K == TJson::List && !low->Items.empty()) {
            for (const TJson& l : low->Items)
                lows.push_back(SmallInt(l, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                        "each low bound"));
        } else {
            Fail(*low, "\"low\" must be an integer or a non-empty list of integers");
        }
        size_t dims = lows.size();
        // Element counts from the nesting: every list at one depth must have the same length.
        std::vector<int> counts(dims, 0);
        std::vector<bool> seen(dims, false);
        // Walks every list down to dimension dims; the first list seen at a depth sets its count
        // and any other of different length fails. Dimensions below an empty list are never
        // reached and keep count 0.
        auto measure = [&](auto& self, const TJson& node, size_t dim) -> void {
            if (node.K != TJson::List)
                Fail(node, "a list was expected for dimension " + std::to_string(dim + 1) + " of the array");
            int n = static_cast<int>(node.Items.size());
            if (!seen[dim]) {
                seen[dim] = true;
                counts[dim] = n;
            } else if (counts[dim] != n) {
                Fail(node, "the lists of dimension " + std::to_string(dim + 1) + " differ in length (" +
                               std::to_string(counts[dim]) + " and " + std::to_string(n) + ")");
            }
            // Lists inside the last dimension are element values, not measured, and are built as
            // nested Variants.
            if (dim + 1 < dims)
                for (const TJson& child : node.Items) self(self, child, dim + 1);
        };
        measure(measure, list, 0);
        std::vector<TVarArrayBound> bounds;
        for (size_t d = 0; d < dims; ++d) {
            // The highest index, low + count - 1, must fit an int32; for example low 2147483647
            // with two elements fails.
            if (static_cast<long long>(lows[d]) + counts[d] - 1 > std::numeric_limits<int32_t>::max())
                Fail(*low, "the array's bounds exceed the 32-bit range");
            bounds.push_back({lows[d], counts[d]});
        }
        // Elements are Variants, so one array can hold mixed kinds.
        Variant result = VarArrayCreate(bounds, varVariant);
        std::vector<int> index(dims);
        // Walks the lists again in the same order, setting index from each low bound; {"$array":
        // [[1, 2, 3], [4, 5, 6]], "low": [1, 0]} gives counts 2 and 3, and 6 lands at index (2,
        // 2).
        auto fill = [&](auto& self, const TJson& node, size_t dim) -> void {
            for (size_t i = 0; i < node.Items.size(); ++i) {
                index[dim] = lows[dim] + static_cast<int>(i);
                if (dim + 1 == dims) {
                    result.At(index) = Build(node.Items[i]);
                } else {
                    self(self, node.Items[i], dim + 1);
                }
            }
        };
        fill(fill, list, 0);
        return result;
    }

    const TReader& fReader;
};

}  // namespace

// Writes value as one JSON text; kinds without a JSON form throw EConvertError.
std::string VariantToJson(const Variant& value) {
    std::string out;
    Write(out, value);
    return out;
}

// Parses the whole text first and only then builds, so any error anywhere in the text means no
// Variant is returned.
Variant VariantFromJson(const std::string& json) {
    TReader reader(json);
    TJson doc = reader.ParseDocument();
    // The builder reports through reader, which lives until the end of this statement.
    return TBuilder(reader).Build(doc);
}

}  // namespace plat
