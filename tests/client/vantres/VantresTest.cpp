// The glyph library as the option controls use it: loaded by its Windows file name through the
// platform's loader, entry points looked up by name, glyphs filled into the shared TBitmap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "client/vantres/Vantres.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Library.h"

using namespace plat;

namespace {

// Holds the library handle and both entry points. If loading fails, or a name is not exported,
// that member stays null; the tests assert on this before calling anything.
struct Vantres {
    HMODULE Handle = nullptr;
    TGetMaxBmpIDFunc GetMaxBmpID = nullptr;
    TLoadBmpFunc LoadBmp = nullptr;
    Vantres() {
        // The stage named by XQ_STAGE, else this build's (a run by hand from the build folder).
        const char* stage = std::getenv("XQ_STAGE");
        // The stage's ext folder is used; an empty XQ_STAGE counts as unset and falls back to
        // XQ_STAGE_DIR.
        Handle = LoadLibraryFrom(std::string(stage && *stage ? stage : XQ_STAGE_DIR) + "/ext", "Vantres.dll");
        if (!Handle) return;
        GetMaxBmpID = reinterpret_cast<TGetMaxBmpIDFunc>(GetProcAddress(Handle, "GetMaxBmpID"));
        LoadBmp = reinterpret_cast<TLoadBmpFunc>(GetProcAddress(Handle, "LoadBmp"));
    }
};

// The function-local static loads the library on the first call. Every later test in the process
// then shares that one handle.
const Vantres& Lib() {
    static const Vantres lib;  // loaded once, as the controls do
    return lib;
}

// The numbers the option forms use.
const std::set<int> Used = {4, 8, 9, 39, 44, 47, 78, 81, 84};

}  // namespace

TEST(Vantres, LoadsByItsDllNameAndExportsBothEntryPoints) {
    ASSERT_NE(Lib().Handle, nullptr) << LibraryLoadError();
    ASSERT_NE(Lib().GetMaxBmpID, nullptr);
    ASSERT_NE(Lib().LoadBmp, nullptr);
    // The highest number has to reach at least the largest used one, 84, and that highest number
    // must load.
    int max = Lib().GetMaxBmpID();
    EXPECT_GE(max, *Used.rbegin());
    TBitmap b;
    EXPECT_TRUE(Lib().LoadBmp(&b, max)) << "the highest number is held";
}

// Frames are squares set side by side, so the width is a multiple of the height; glyph 4 has two
// frames and every other used glyph has one. Each loads as a 24-bit bitmap in tmAuto mode, and the
// transparent colour is its bottom-left pixel.
TEST(Vantres, EveryUsedNumberGivesASquareFramedGlyphWithTheBottomLeftTransparent) {
    ASSERT_NE(Lib().LoadBmp, nullptr);
    for (int id : Used) {
        SCOPED_TRACE(id);
        TBitmap b;
        ASSERT_TRUE(Lib().LoadBmp(&b, id));
        ASSERT_GT(b.Height(), 0);
        EXPECT_EQ(b.Width() % b.Height(), 0);
        EXPECT_EQ(GlyphFrameCount(b), id == 4 ? 2 : 1);
        EXPECT_EQ(b.PixelFormat(), pf24bit);
        EXPECT_EQ(b.TransparentMode(), tmAuto);
        TColor key = b.Pixel(0, b.Height() - 1);
        EXPECT_EQ(b.TransparentColor(), key);
        // A picture, not a blank: a good part of the first frame is drawn.
        int drawn = 0;
        // Only the first frame, the leftmost Height×Height square, is counted. More than a fifth
        // of it must differ from the key: for a 16-pixel height, more than 51 of 256 pixels.
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Height(); ++x) drawn += b.Pixel(x, y) != key;
        EXPECT_GT(drawn, b.Height() * b.Height() / 5);
    }
}

// Glyph 4's second frame begins at x = Height. It may hold only the key, clGray and clWhite, and
// needs at least one grey pixel.
TEST(Vantres, TheClearGlyphsSecondFrameIsGreyed) {
    ASSERT_NE(Lib().LoadBmp, nullptr);
    TBitmap b;
    ASSERT_TRUE(Lib().LoadBmp(&b, 4));
    TColor key = b.TransparentColor();
    int grey = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = b.Height(); x < b.Width(); ++x) {
            TColor c = b.Pixel(x, y);
            EXPECT_TRUE(c == key || c == clGray || c == clWhite) << x << "," << y;
            grey += c == clGray;
        }
    EXPECT_GT(grey, 0);
}

TEST(Vantres, NumbersWithoutAPictureAnswerFalseAndLeaveTheBitmapAlone) {
    ASSERT_NE(Lib().LoadBmp, nullptr);
    int max = Lib().GetMaxBmpID();
    TBitmap b(2, 1);
    b.SetPixel(0, 0, clRed);
    b.SetPixel(1, 0, clLime);
    // gap is the smallest positive number not in Used. With Used starting at 4, it is 1.
    int gap = 1;
    while (Used.count(gap)) ++gap;
    // Zero, a negative number, one past the highest, and a gap must each answer false. The 2×1 red
    // and lime bitmap stays as it was each time.
    for (int id : {0, -3, max + 1, gap}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Lib().LoadBmp(&b, id));
        EXPECT_EQ(b.Width(), 2);
        EXPECT_EQ(b.Pixel(0, 0), clRed);
        EXPECT_EQ(b.Pixel(1, 0), clLime);
    }
    // A null bitmap also answers false, without touching memory.
    EXPECT_FALSE(Lib().LoadBmp(nullptr, 8));
}

// For both Transparent settings, loading keeps the caller's flag. The mode becomes tmAuto even
// after a fixed clRed colour was set, and OnChange fires exactly once per load.
TEST(Vantres, LoadingKeepsTheCallersTransparentSettingAndRaisesOneChange) {
    ASSERT_NE(Lib().LoadBmp, nullptr);
    struct Counter : TObject {
        int Count = 0;
        void Changed(TObject*) { ++Count; }
    } counter;
    for (bool transparent : {false, true}) {
        TBitmap b;
        b.SetTransparent(transparent);
        b.SetTransparentColor(clRed);
        b.OnChange = TNotifyEvent::Of<&Counter::Changed>(&counter);
        counter.Count = 0;
        ASSERT_TRUE(Lib().LoadBmp(&b, 8));
        EXPECT_EQ(b.Transparent(), transparent);
        EXPECT_EQ(b.TransparentMode(), tmAuto) << "a fixed colour gives way to the picture's";
        EXPECT_EQ(counter.Count, 1);
    }
}
