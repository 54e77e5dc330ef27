/*
 * Converts text between UTF-8 and the six code pages CodePageName accepts, using iconv. Both
 * converting functions first map the page number to an iconv name, which throws for any other
 * page. For page 65001 they return input that is already valid UTF-8 unchanged. Otherwise they run
 * a Converter, whose Run writes '?' for each unconvertible or malformed unit and carries on. So
 * bad input never makes a conversion fail; only an unsupported page or missing iconv support does.
 */
#include "platform/system/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Utf8.h"

namespace plat {

namespace {

// Lowers ASCII letters only; every other byte, including UTF-8 lead and trail bytes, passes
// through unchanged.
std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is malformed there.
size_t Utf8SeqLen(const std::string& s, size_t i) {
    char32_t cp;
    return DecodeUtf8(s, i, cp);
}

class Converter {
public:
    Converter(const std::string& to, const std::string& from) {
        fCd = iconv_open(to.c_str(), from.c_str());
        // iconv_open reports failure with (iconv_t)-1, not null, so that is the value compared.
        if (fCd == reinterpret_cast<iconv_t>(-1))
            throw EConvertError("Text conversion from " + from + " to " + to +
                                " is not available on this system (iconv)");
    }
    ~Converter() { iconv_close(fCd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; at an unconvertible or malformed input unit writes '?' (in the target
    // encoding, which is ASCII-compatible for every supported page) and skips `skip(in, pos)`
    // bytes.
    template <typename Skip>
    std::string Run(const std::string& in, Skip skip) {
        std::string out;
        out.reserve(in.size() * 2 + 8);
        char buf[4096];
        size_t pos = 0;
        // Resets the conversion state so a shift state left by an earlier Run cannot affect this
        // input.
        iconv(fCd, nullptr, nullptr, nullptr, nullptr);
        while (pos < in.size()) {
            char* src = const_cast<char*>(in.data()) + pos;
            size_t srcLeft = in.size() - pos;
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            // iconv moves src and dst past what it converted even when it stops early, so the
            // output so far is kept and pos resumes from src.
            const size_t r = iconv(fCd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            pos = static_cast<size_t>(src - in.data());
            if (r == static_cast<size_t>(-1)) {
                // E2BIG only means buf is full; the next pass starts again from the new pos with
                // an empty buffer.
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL (truncated sequence at the end).
                out.push_back('?');
                // At least one byte is skipped, so the loop always advances even if skip reports
                // 0.
                pos += std::max<size_t>(1, skip(in, pos));
                // The state is reset after the error before conversion resumes behind the skipped
                // unit.
                iconv(fCd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        // Appends any closing sequence a stateful target needs to return to its initial state.
        dstFlush(out);
        return out;
    }

private:
    void dstFlush(std::string& out) {
        char buf[64];
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(fCd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
    }
    iconv_t fCd;
};

// How many bytes a malformed/unmappable unit of a code page occupies: a lead byte of a
// double-byte page takes its trail byte with it when there is one.
size_t CodePageUnitLen(int codePage, const std::string& s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Example: on page 936, bytes B0 A1 at i give 2, so both become a single '?'; a lone B0 as the
    // last byte gives 1.
    if ((codePage == 936 || codePage == 950 || codePage == 54936) && b >= 0x81 && b <= 0xFE &&
        i + 1 < s.size())
        return 2;
    return 1;
}

}  // namespace

std::string CodePageName(int codePage) {
    switch (codePage) {
        case 936: return "CP936";
        case 950: return "CP950";
        case 437: return "CP437";
        case 1252: return "CP1252";
        case 54936: return "GB18030";
        case 65001: return "UTF-8";
        default:
            throw EConvertError("Code page " + std::to_string(codePage) +
                                " is not supported (use 936, 950, 437, 1252, 54936 or 65001)");
    }
}

int CodePageFromName(const std::string& name) {
    // Example: " CP936\t" is lowered, trimmed to "cp936", loses its prefix and gives 936; "cpbig5"
    // gives 950; an unknown name gives 0 instead of throwing.
    std::string n = Lower(name);
    while (!n.empty() && (n.front() == ' ' || n.front() == '\t')) n.erase(0, 1);
    while (!n.empty() && (n.back() == ' ' || n.back() == '\t')) n.pop_back();
    if (n.rfind("cp", 0) == 0) n.erase(0, 2);
    if (n == "936" || n == "gbk" || n == "gb2312") return 936;
    if (n == "950" || n == "big5") return 950;
    if (n == "437") return 437;
    if (n == "1252" || n == "windows-1252") return 1252;
    if (n == "54936" || n == "gb18030") return 54936;
    if (n == "65001" || n == "utf-8" || n == "utf8") return 65001;
    return 0;
}

bool IsValidUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = Utf8SeqLen(bytes, i);
        // An empty string has no sequences and counts as valid.
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Utf8ToCodePage(const std::string& text, int codePage) {
    const std::string name = CodePageName(codePage);
    if (codePage == 65001) {
        // Invalid input still goes through iconv from UTF-8 to UTF-8, so "a\xFFb" comes back as
        // "a?b".
        if (IsValidUtf8(text)) return text;
    }
    Converter c(name, "UTF-8");
    return c.Run(text, [](const std::string& s, size_t i) {
        // The skip covers the whole UTF-8 sequence, so one unmappable character yields one '?'; a
        // malformed byte skips only itself.
        const size_t n = Utf8SeqLen(s, i);
        return n == 0 ? size_t{1} : n;
    });
}

std::string CodePageToUtf8(const std::string& bytes, int codePage) {
    const std::string name = CodePageName(codePage);
    if (codePage == 65001 && IsValidUtf8(bytes)) return bytes;
    Converter c("UTF-8", name);
    return c.Run(bytes, [codePage](const std::string& s, size_t i) {
        if (codePage == 65001) {
            const size_t n = Utf8SeqLen(s, i);
            return n == 0 ? size_t{1} : n;
        }
        // On double-byte pages a lead byte is skipped together with its trail byte; on other pages
        // one byte is skipped.
        return CodePageUnitLen(codePage, s, i);
    });
}

int CodePageByteLength(const std::string& text, int codePage) {
    // Counts the converted bytes, with each replaced unit counted as its single '?'.
    return static_cast<int>(Utf8ToCodePage(text, codePage).size());
}

}  // namespace plat
