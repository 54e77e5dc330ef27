// The bitmap check box: the toggle cycle, no OnClick from code, keys and accelerator, glyph frames
// and painting.
#include <gtest/gtest.h>

#include "controls/BtChkBox.h"
#include "platform/forms/Forms.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Canvas.h"

using namespace plat;
using namespace qm;

namespace {

// Target for the box's OnClick. Clicks counts each OnClick the box raises, so the tests can tell a
// user toggle (counted) from a change made in code (not counted).
struct TClickCount : TObject {
    int Clicks = 0;
    void Clicked(TObject*) { ++Clicks; }
};

class BitCheckBoxTest : public testing::Test {
protected:
    // Each test gets a fresh form holding one box at 10, 10, sized 97 x 17, which matches a new
    // box's default size.
    void SetUp() override {
        Form = CreateObject<TForm>(nullptr, 0);
        Box = CreateObject<TBitCheckBox>(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 97, 17);
        // Counter is a member of the fixture, so the handler's target stays alive until after
        // TearDown has freed the form and the box.
        Box->OnClick = TNotifyEvent::Of<&TClickCount::Clicked>(&Counter);
        Form->Show();
    }
    // The box is created with the form as owner, so freeing the form also frees the box.
    void TearDown() override { Form->Free(); }
    // A strip of square frames of `size`, frame i filled with colours[i]; bottom-left olive.
    static std::unique_ptr<TBitmap> Strip(int frames, int size, std::vector<TColor> colours) {
        // The width is frames * size. For example, Strip(2, 16, ...) gives 32 x 16, with x 0..15
        // red and x 16..31 blue.
        auto b = std::make_unique<TBitmap>(frames * size, size);
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) b->SetPixel(f * size + x, y, colours[f]);
        // The bottom-left pixel gets a colour of its own; the painting test expects that pixel to
        // be left out.
        b->SetPixel(0, size - 1, clOlive);
        return b;
    }
    TForm* Form = nullptr;
    TBitCheckBox* Box = nullptr;
    TClickCount Counter;
};

TEST_F(BitCheckBoxTest, NewBoxDefaults) {
    auto* b = CreateObject<TBitCheckBox>(Form);
    EXPECT_EQ(b->Width(), 97);
    EXPECT_EQ(b->Height(), 17);
    EXPECT_TRUE(b->TabStop());
    EXPECT_EQ(b->State(), cbUnchecked);
    EXPECT_EQ(b->Alignment(), taRightJustify);
    // The checked, unchecked and grayed defaults are each a 19 x 14 picture.
    for (TBitmap* g : {b->CheckedGlyph(), b->UncheckedGlyph(), b->GrayedGlyph()}) {
        EXPECT_EQ(g->Width(), 19);
        EXPECT_EQ(g->Height(), 14);
    }
    EXPECT_EQ(b->CheckedNumGlyphs(), 1);
    // The property is read by name, so Alignment must be registered as an enum property called
    // exactly this.
    EXPECT_EQ(GetEnumProp(b, "Alignment"), "taRightJustify");
}

// With AllowGrayed on, each click moves unchecked to grayed, grayed to checked and checked to
// unchecked. Each of the three clicks raises OnClick.
TEST_F(BitCheckBoxTest, ClicksCycleThroughGrayedWhenAllowed) {
    Box->SetAllowGrayed(true);
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 3; ++i) {
        ClickAt(Box, 5, 5);
        seen.push_back(Box->State());
    }
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    EXPECT_EQ(Counter.Clicks, 3);
    // After the full cycle the state is unchecked again, so with grayed off the next click goes
    // straight to checked.
    Box->SetAllowGrayed(false);
    ClickAt(Box, 5, 5);
    EXPECT_EQ(Box->State(), cbChecked);
}

TEST_F(BitCheckBoxTest, CodeChangesRaiseNoClick) {
    Box->SetChecked(true);
    EXPECT_TRUE(Box->Checked());
    // Only cbChecked counts as Checked, so grayed reads as false. Neither setter raises OnClick.
    Box->SetState(cbGrayed);
    EXPECT_FALSE(Box->Checked());
    EXPECT_EQ(Counter.Clicks, 0);
}

TEST_F(BitCheckBoxTest, SpaceTogglesAndAcceleratorTogglesWithoutClick) {
    Box->SetCaption("&Notify");
    Box->SetFocus();
    // Space on the focused box toggles it and raises OnClick. Alt plus the '&N' accelerator
    // toggles it back without raising one.
    PressKey(VK_SPACE);
    EXPECT_TRUE(Box->Checked());
    EXPECT_EQ(Counter.Clicks, 1);
    PressKey('N', {ssAlt});
    EXPECT_FALSE(Box->Checked());
    EXPECT_EQ(Counter.Clicks, 1);
}

TEST_F(BitCheckBoxTest, GlyphFrameCountsFollowThePictureAndClamp) {
    // The frame count is width / height, kept in the range 1..2. So 32 / 16 gives 2, and 48 / 16 =
    // 3 is cut to 2.
    auto two = Strip(2, 16, {clRed, clBlue});
    Box->SetCheckedGlyph(two.get());
    EXPECT_EQ(Box->CheckedNumGlyphs(), 2);
    auto three = Strip(3, 16, {clRed, clBlue, clLime});
    Box->SetCheckedGlyph(three.get());
    EXPECT_EQ(Box->CheckedNumGlyphs(), 2);  // clamped
    // 20 / 16 leaves a remainder, so the count of 2 set just before is kept.
    TBitmap odd(20, 16);
    Box->SetUncheckedNumGlyphs(2);
    Box->SetUncheckedGlyph(&odd);
    EXPECT_EQ(Box->UncheckedNumGlyphs(), 2);  // not a whole multiple: the count stays
    // A count of 0 is raised to 1, and 7 is cut to 2.
    Box->SetGrayedNumGlyphs(0);
    EXPECT_EQ(Box->GrayedNumGlyphs(), 1);
    Box->SetGrayedNumGlyphs(7);
    EXPECT_EQ(Box->GrayedNumGlyphs(), 2);
    // Height 0 would divide by zero when counting: the default comes back instead. The default
    // picture (19 x 14) is no whole multiple of its height, so a cleared glyph keeps its count.
    TBitmap flat(16, 0);
    Box->SetCheckedGlyph(&flat);
    EXPECT_EQ(Box->CheckedGlyph()->Width(), 19);
    // The count set by the three-frame strip is still 2.
    EXPECT_EQ(Box->CheckedNumGlyphs(), 2);
    Box->SetUncheckedGlyph(nullptr);
    EXPECT_EQ(Box->UncheckedGlyph()->Width(), 19);
    // The restored default picture has a fuchsia bottom-left pixel (0, 13).
    EXPECT_EQ(Box->UncheckedGlyph()->Pixel(0, 13), clFuchsia);
    EXPECT_EQ(Box->UncheckedNumGlyphs(), 2);
    // A count of 1 set first is kept when the glyph is cleared, since the default picture does not
    // divide into whole frames.
    Box->SetGrayedNumGlyphs(1);
    Box->SetGrayedGlyph(nullptr);
    EXPECT_EQ(Box->GrayedNumGlyphs(), 1);
}

TEST_F(BitCheckBoxTest, PaintsTheFrameOfTheStateAndLeavesTheTransparentColourOut) {
    auto two = Strip(2, 16, {clRed, clBlue});
    Box->SetCheckedGlyph(two.get());
    // In the checked state the first frame (red) is drawn. The yellow background shows wherever
    // the picture is left out.
    Box->SetChecked(true);
    Box->SetColor(clYellow);
    Box->SetCaption("Go");
    TBitmap surface(Box->Width(), Box->Height());
    Box->Paint(*surface.Canvas());
    // Glyph at x 0, y (17 - 16) / 2 = 0; the bottom-left olive pixel is left out.
    EXPECT_EQ(surface.Pixel(5, 5), clRed);
    // (0, 15) is the strip's olive corner pixel; the background shows through it.
    EXPECT_EQ(surface.Pixel(0, 15), clYellow);
    // The caption starts at frame width + 4.
    TRect cap = Box->CaptionRect(*surface.Canvas());
    // 16 + 4 = 20.
    EXPECT_EQ(cap.Left, 20);

    Box->SetEnabled(false);
    Box->Paint(*surface.Canvas());
    // The box is still checked, but when disabled it draws the second frame instead.
    EXPECT_EQ(surface.Pixel(5, 5), clBlue);  // second frame when disabled

    Box->SetAlignment(taLeftJustify);
    // The surface is refilled so that pixels left by the earlier paints cannot satisfy the checks.
    surface.Fill(clWhite);
    Box->Paint(*surface.Canvas());
    // With left justification the glyph sits at the right edge: 97 - 16 = 81, so x 84 lies inside
    // it. The caption moves to x 1.
    EXPECT_EQ(surface.Pixel(Box->Width() - 16 + 3, 5), clBlue);
    EXPECT_EQ(surface.Pixel(3, 5) == clBlue, false);
    EXPECT_EQ(Box->CaptionRect(*surface.Canvas()).Left, 1);
}

// The caption rectangle is scanned for any pixel drawn in the disabled text colour. clGrayText is
// a system colour, so it is passed through ColorToRGB before comparing with surface pixels.
TEST_F(BitCheckBoxTest, DisabledCaptionIsGrayed) {
    Box->SetCaption("Go");
    Box->SetEnabled(false);
    Box->SetColor(clWhite);
    TBitmap surface(Box->Width(), Box->Height());
    Box->Paint(*surface.Canvas());
    TRect cap = Box->CaptionRect(*surface.Canvas());
    bool gray = false;
    for (int y = cap.Top; y < cap.Bottom; ++y)
        for (int x = cap.Left; x < cap.Right; ++x)
            if (surface.Pixel(x, y) == ColorToRGB(clGrayText)) gray = true;
    EXPECT_TRUE(gray);
}

}  // namespace
