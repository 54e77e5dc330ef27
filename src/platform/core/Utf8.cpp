/*
 * Converts between UTF-8 bytes and Unicode code points, and builds typed characters from single
 * bytes. DecodeUtf8 reads one sequence at a given index and answers its length, or 0 when the
 * bytes there are malformed. AppendUtf8 writes one code point. CollectTypedByte keeps a partial
 * character in a buffer the caller owns between calls.
 */
#include "platform/core/Utf8.h"

namespace plat {

size_t DecodeUtf8(const std::string& s, size_t i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n;
    if (b < 0x80) { cp = b; return 1; }
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above are rejected here: the first two only begin
    // overlong forms, and the rest would exceed U+10FFFF. The lead keeps 5, 4 or 3 payload bits.
    if (b >= 0xC2 && b <= 0xDF) { n = 2; cp = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; cp = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; cp = b & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, so it is an overlong form and rejected.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// The length follows from the size of cp: U+00E9 gives C3 A9, since 0xE9 >> 6 = 3 and 0xE9 & 0x3F
// = 0x29.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string CollectTypedByte(std::string& pending, char byte) {
    const auto u = static_cast<unsigned char>(byte);
    if (u < 0x80) {
        pending.clear();
        return std::string(1, byte);
    }
    if ((u & 0xC0) == 0x80) {
        if (pending.empty()) return {};
        pending += byte;
    } else {
        // A new lead byte restarts collection and drops any unfinished earlier character.
        pending.assign(1, byte);
    }
    const auto lead = static_cast<unsigned char>(pending[0]);
    // The needed length comes from the lead byte alone; the bytes are not validated here.
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (pending.size() < need) return {};
    std::string ch;
    // The swap returns the bytes and leaves pending empty for the next character.
    ch.swap(pending);
    return ch;
}

}  // namespace plat
