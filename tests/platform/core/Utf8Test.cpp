// UTF-8 by code point (decoding, encoding, characters typed a byte at a time) and the JSON string
// form every JSON writer of the platform uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Utf8.h"
#include "platform/core/VariantJson.h"

using namespace plat;

namespace {

// One row of the decode table: the bytes read from offset 0, the byte count the decoder must
// report, and, for well-formed input, the code point it must yield. Name becomes the test's
// suffix.
struct TDecodeCase {
    const char* Name;
    std::string Bytes;
    size_t Length;  // 0: malformed at the start
    char32_t CodePoint;
};

class DecodeUtf8Test : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeUtf8Test, LengthAndCodePoint) {
    const TDecodeCase& c = GetParam();
    // cp starts at a value outside Unicode, so a decoder that reported a length without writing cp
    // would fail the comparison below.
    char32_t cp = 0xFFFFFFFF;
    EXPECT_EQ(DecodeUtf8(c.Bytes, 0, cp), c.Length);
    // For malformed input only the zero length is checked; what cp holds afterwards is not part of
    // the contract tested here.
    if (c.Length == 0) return;
    EXPECT_EQ(cp, c.CodePoint);
    std::string back;
    AppendUtf8(back, cp);
    // Re-encoding must give back exactly the consumed bytes, so decoding and AppendUtf8
    // round-trip. In "ThreeBytes" the trailing '!' lies beyond Length 3 and is not compared.
    EXPECT_EQ(back, c.Bytes.substr(0, c.Length));
}

// The rejected cases cover a stray continuation byte, overlong two- and three-byte forms, a
// surrogate, a value above U+10FFFF, a sequence cut short by the end of the string, and a lead
// byte followed by a byte that is not a continuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUtf8Test,
    ::testing::Values(TDecodeCase{"Ascii", "A", 1, U'A'}, TDecodeCase{"TwoBytes", "\xC3\xA9", 2, U'\u00E9'},
                      TDecodeCase{"ThreeBytes", "\xE4\xB8\xAD!", 3, U'\u4E2D'},
                      TDecodeCase{"FourBytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
                      TDecodeCase{"LargestCodePoint", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
                      TDecodeCase{"StrayContinuation", "\x80", 0, 0}, TDecodeCase{"OverlongTwo", "\xC0\xAF", 0, 0},
                      TDecodeCase{"OverlongThree", "\xE0\x80\xAF", 0, 0},
                      TDecodeCase{"Surrogate", "\xED\xA0\x80", 0, 0},
                      TDecodeCase{"BeyondUnicode", "\xF4\x90\x80\x80", 0, 0},
                      TDecodeCase{"CutShort", "\xE4\xB8", 0, 0}, TDecodeCase{"BadContinuation", "\xE4" "A" "\xAD", 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Decoding from a running offset, the lengths 1, 3, 4 and 1 step i through 0, 1, 4 and 8 to the
// end at 9. ASSERT_GT leaves the test on the first zero length, which would otherwise never
// advance i.
TEST(Utf8, DecodingWalksMixedText) {
    const std::string text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80z";
    std::vector<char32_t> seen;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t n = DecodeUtf8(text, i, cp);
        ASSERT_GT(n, 0u) << "at " << i;
        seen.push_back(cp);
        i += n;
    }
    EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'\u4E2D', U'\U0001F600', U'z'}));
}

// Key messages carry a character's bytes one by one: the character comes out whole, once.
TEST(Utf8, TypedBytesMakeWholeCharacters) {
    // pending carries the bytes of an unfinished character from one call to the next, so it must
    // outlive every call in the sequence.
    std::string pending;
    EXPECT_EQ(CollectTypedByte(pending, '\xE4'), "");
    EXPECT_EQ(CollectTypedByte(pending, '\xB8'), "");
    EXPECT_EQ(CollectTypedByte(pending, '\xAD'), "\xE4\xB8\xAD");
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(CollectTypedByte(pending, '\xAD'), "") << "a stray continuation byte is dropped";
    EXPECT_EQ(CollectTypedByte(pending, '\xC3'), "");
    EXPECT_EQ(CollectTypedByte(pending, 'x'), "x") << "an ASCII key drops the unfinished character";
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(CollectTypedByte(pending, '\xF0'), "");
    EXPECT_EQ(CollectTypedByte(pending, '\xC3'), "") << "a new lead byte starts over";
    EXPECT_EQ(CollectTypedByte(pending, '\xA9'), "\xC3\xA9");
}

TEST(JsonString, EscapesWhatJsonRequires) {
    struct TCase {
        std::string Text;
        std::string Json;
    };
    const std::vector<TCase> cases = {
        {"plain", "\"plain\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x01\x1F", 2), "\"\\u0001\\u001F\""},
        {std::string(1, '\0'), "\"\\u0000\""},
        {"/\x7F", "\"/\x7F\""},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\"\xE4\xB8\xAD\xE6\x96\x87\""},
    };
    for (const TCase& c : cases) {
        // out starts non-empty to show that AppendJsonString appends after existing text rather
        // than replacing it.
        std::string out = "x";
        AppendJsonString(out, c.Text);
        EXPECT_EQ(out, "x" + c.Json);
        // What is written reads back as the same text.
        EXPECT_EQ(VariantFromJson(c.Json).AsString(), c.Text);
    }
}

}  // namespace
