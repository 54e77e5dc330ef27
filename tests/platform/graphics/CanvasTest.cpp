// The canvas: raster operations on tiny fixtures (the disabled-glyph emboss among them),
// rectangles, lines, focus rectangles, transparent drawing, text through the widgetset's metrics,
// and a canvas over an engine of its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/forms/WidgetSet.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

using namespace plat;

namespace {

std::unique_ptr<TBitmap> Filled(int w, int h, TColor c) {
    auto b = std::make_unique<TBitmap>(w, h);
    b->Fill(c);
    return b;
}

// Pixels of a bitmap as text rows: '#' where the colour is `ink`, '.' elsewhere.
std::vector<std::string> Ink(const TBitmap& b, TColor ink) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string r;
        // Stored pixels are RGB, so ink is resolved with ColorToRGB first; that lets system
        // colours such as clBtnShadow be matched.
        for (int x = 0; x < b.Width(); ++x) r += b.Pixel(x, y) == ColorToRGB(ink) ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

// Only the low 24 bits are compared, because ~ in the expected formulas also sets the top byte.
uint32_t N(TColor c) { return static_cast<uint32_t>(c) & 0xFFFFFF; }

}  // namespace

TEST(Canvas, RasterOperationsFollowTheirTruthTables) {
    using F = std::function<uint32_t(uint32_t, uint32_t, uint32_t)>;
    // Each copy mode is paired with its boolean formula over pattern p, source s and destination
    // d, applied bit by bit.
    const std::vector<std::pair<TCopyMode, F>> cases = {
        {cmSrcCopy, [](uint32_t, uint32_t s, uint32_t) { return s; }},
        {cmSrcAnd, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
        {cmSrcPaint, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
        {cmSrcInvert, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
        {cmSrcErase, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
        {cmNotSrcCopy, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
        {cmNotSrcErase, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
        {cmMergeCopy, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
        {cmMergePaint, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
        {cmPatCopy, [](uint32_t p, uint32_t, uint32_t) { return p; }},
        {cmPatPaint, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
        {cmPatInvert, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
        {cmDstInvert, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
        {cmBlackness, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        {cmWhiteness, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFu; }},
        {ROP_PSDPxax, [](uint32_t p, uint32_t s, uint32_t d) { return p ^ (s & (d ^ p)); }},
        {ROP_DSPDxax, [](uint32_t p, uint32_t s, uint32_t d) { return d ^ (s & (p ^ d)); }},
    };
    // ApplyRop3 is first checked directly on three fixed colours, comparing 24 bits.
    const TColor p = 0x0F33C5, s = 0x5A0FF0, d = 0x3C6699;
    for (const auto& [rop, f] : cases) EXPECT_EQ(N(ApplyRop3(rop, p, s, d)), f(p, s, d) & 0xFFFFFF) << std::hex << rop;

    // The same through CopyRect on 2 x 2 pictures, with the brush as pattern.
    auto src = std::make_unique<TBitmap>(2, 2);
    const TColor srcPx[4] = {clBlack, clWhite, 0x123456, 0xA0B0C0};
    const TColor dstPx[4] = {0x00FF00, 0x808080, clWhite, 0x0A0B0C};
    // Index i maps to (i % 2, i / 2), so i = 2 is the bottom-left pixel.
    for (int i = 0; i < 4; ++i) src->SetPixel(i % 2, i / 2, srcPx[i]);
    for (const auto& [rop, f] : cases) {
        // A fresh destination for each mode, because every CopyRect overwrites it.
        auto dst = std::make_unique<TBitmap>(2, 2);
        for (int i = 0; i < 4; ++i) dst->SetPixel(i % 2, i / 2, dstPx[i]);
        // The brush serves as pattern p; being a system colour, it is expected in its RGB form.
        dst->Canvas()->Brush()->SetColor(clBtnShadow);
        dst->Canvas()->SetCopyMode(rop);
        dst->Canvas()->CopyRect({0, 0, 2, 2}, src->Canvas(), {0, 0, 2, 2});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(N(dst->Pixel(i % 2, i / 2)), f(N(ColorToRGB(clBtnShadow)), N(srcPx[i]), N(dstPx[i])) & 0xFFFFFF)
                << std::hex << rop << " pixel " << i;
    }
    // Two-operand pen modes: XOR gives 0x00FF0F ^ 0x0F0F0F = 0x0FF000, R2_NOT ignores the pen and
    // inverts the destination, and R2_MASKPENNOT gives pen & ~destination, 0xFFFFFF & ~0x00FF00 =
    // 0xFF00FF.
    EXPECT_EQ(N(ApplyRop2(R2_XORPEN, 0x00FF0F, 0x0F0F0F)), 0x0FF000u);
    EXPECT_EQ(N(ApplyRop2(R2_NOT, 0, 0x0000FF)), 0xFFFF00u);
    EXPECT_EQ(N(ApplyRop2(R2_MASKPENNOT, 0xFFFFFF, 0x00FF00)), 0xFF00FFu);
}

// With ROP_PSDPxax a white source gives p ^ (d ^ p) = d, keeping the destination, and a black
// source gives p, the brush, so only the mask's black pixels are painted.
TEST(Canvas, MaskDrawnWithBrushWhereBlackEmbossesADisabledGlyph) {
    // The mask: black where the glyph was marked.
    auto mask = Filled(4, 3, clWhite);
    mask->SetPixel(1, 0, clBlack);
    mask->SetPixel(1, 1, clBlack);
    mask->SetPixel(2, 1, clBlack);
    // Monochrome makes the mask exactly black and white, the two cases the operation tells apart.
    mask->SetMonochrome(true);
    auto result = Filled(4, 3, clBtnFace);
    TCanvas* c = result->Canvas();
    c->Brush()->SetColor(clBtnHighlight);
    // The highlight pass is shifted one pixel right and down: mask pixels (1,0), (1,1), (2,1) land
    // on (2,1), (2,2), (3,2).
    BitBlt(*c, 1, 1, 4, 3, *mask->Canvas(), 0, 0, ROP_PSDPxax);
    c->Brush()->SetColor(clBtnShadow);
    // The unshifted shadow pass then paints (1,0), (1,1), (2,1), covering the highlight at (2,1)
    // and leaving it only on the bottom row.
    BitBlt(*c, 0, 0, 4, 3, *mask->Canvas(), 0, 0, ROP_PSDPxax);
    EXPECT_EQ(Ink(*result, clBtnShadow), (std::vector<std::string>{".#..", ".##.", "...."}));
    EXPECT_EQ(Ink(*result, clBtnHighlight), (std::vector<std::string>{"....", "....", "..##"}));
    EXPECT_EQ(Ink(*result, clBtnFace), (std::vector<std::string>{"#.##", "#..#", "##.."}));
}

TEST(Canvas, RectanglesFillFrameAndOutlineWithinTheClip) {
    auto b = Filled(6, 5, clWhite);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clRed);
    // FrameRect draws a one-pixel border in the brush colour; right and bottom are exclusive, so
    // {1,1,5,4} covers columns 1-4 and rows 1-3.
    c->FrameRect({1, 1, 5, 4});
    EXPECT_EQ(Ink(*b, clRed), (std::vector<std::string>{"......", ".####.", ".#..#.", ".####.", "......"}));

    b->Fill(clWhite);
    c->Brush()->SetColor(clYellow);
    c->Pen()->SetColor(clBlue);
    // The pen outlines columns and rows 0-3, and the brush fills only the inside.
    c->Rectangle(0, 0, 4, 4);
    EXPECT_EQ(Ink(*b, clBlue), (std::vector<std::string>{"####..", "#..#..", "#..#..", "####..", "......"}));
    EXPECT_EQ(Ink(*b, clYellow), (std::vector<std::string>{"......", ".##...", ".##...", "......", "......"}));

    b->Fill(clWhite);
    c->Pen()->SetStyle(psClear);
    c->Rectangle(0, 0, 3, 3);  // without a pen one pixel less to the right and below
    EXPECT_EQ(Ink(*b, clYellow), (std::vector<std::string>{"##....", "##....", "......", "......", "......"}));

    b->Fill(clWhite);
    // Only pixels inside the clip rectangle, columns 2-3 and rows 1-2, are painted.
    c->SetClipRect({2, 1, 4, 3});
    c->FillRect({0, 0, 6, 5});
    EXPECT_EQ(Ink(*b, clYellow), (std::vector<std::string>{"......", "..##..", "..##..", "......", "......"}));
    c->ResetClipRect();
    c->Brush()->SetStyle(bsClear);
    c->FillRect({0, 0, 6, 5});
    EXPECT_EQ(Ink(*b, clYellow)[0], "......") << "a clear brush paints nothing";
}

TEST(Canvas, LinesLeaveOutTheEndPointAndPenModesCombine) {
    auto b = Filled(5, 4, clWhite);
    TCanvas* c = b->Canvas();
    // Each LineTo paints up to but not including its end point: the first line covers x 0-3, and
    // (4, 0) comes from the second line, which stops before (4, 3).
    c->MoveTo(0, 0);
    c->LineTo(4, 0);
    c->LineTo(4, 3);
    EXPECT_EQ(Ink(*b, clBlack), (std::vector<std::string>{"#####", "....#", "....#", "....."}));
    EXPECT_EQ(c->PenPos(), (TPoint{4, 3}));

    // XOR with white turns black into white and white into black; the line from x 0 to 5 covers
    // the whole row.
    c->Pen()->SetMode(pmXor);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(0, 2);
    c->LineTo(5, 2);
    EXPECT_EQ(Ink(*b, clBlack), (std::vector<std::string>{"#####", "....#", "####.", "....."})) << "XOR with white inverts";
    c->MoveTo(0, 2);
    c->LineTo(5, 2);
    EXPECT_EQ(Ink(*b, clBlack)[2], "....#") << "twice restores";
}

TEST(Canvas, FocusRectangleInvertsEveryOtherBorderPixelAndUndoesItself) {
    auto b = Filled(5, 4, clWhite);
    TCanvas* c = b->Canvas();
    // The top border is hit on even x, the bottom on odd x and the sides at row 2; pixels are
    // inverted, so the second call restores white.
    c->DrawFocusRect({0, 0, 5, 4});
    EXPECT_EQ(Ink(*b, clBlack), (std::vector<std::string>{"#.#.#", ".....", "#...#", ".#.#."}));
    c->DrawFocusRect({0, 0, 5, 4});
    EXPECT_EQ(Ink(*b, clWhite), (std::vector<std::string>(4, "#####")));
}

TEST(Canvas, DrawLeavesTheTransparentColourOutOnlyWhenAsked) {
    auto glyph = Filled(3, 2, clOlive);  // bottom-left olive = transparent colour
    glyph->SetPixel(1, 0, clRed);
    glyph->SetPixel(2, 1, clNavy);
    for (bool transparent : {false, true}) {
        // Transparency is toggled on the same glyph, whose transparent colour stays the
        // bottom-left olive.
        glyph->SetTransparent(transparent);
        auto b = Filled(4, 3, clSilver);
        // Drawn at (1, 1), glyph pixel (1, 0) lands on (2, 1), (2, 1) on (3, 2) and the olive (0,
        // 0) on (1, 1).
        b->Canvas()->Draw(1, 1, glyph.get());
        EXPECT_EQ(b->Pixel(2, 1), clRed);
        EXPECT_EQ(b->Pixel(3, 2), clNavy);
        EXPECT_EQ(b->Pixel(1, 1), transparent ? clSilver : clOlive);
        EXPECT_EQ(b->Pixel(0, 0), clSilver);
    }
    // BrushCopy paints one colour of the picture in the brush colour.
    auto b = Filled(3, 2, clWhite);
    b->Canvas()->Brush()->SetColor(clBtnFace);
    // Olive pixels take the brush colour; the red at (1, 0) and the navy at (2, 1) do not.
    b->Canvas()->BrushCopy({0, 0, 3, 2}, glyph.get(), {0, 0, 3, 2}, clOlive);
    EXPECT_EQ(Ink(*b, clBtnFace), (std::vector<std::string>{"#.#", "##."}));
    // StretchDraw doubles each pixel.
    auto big = Filled(6, 4, clWhite);
    // The loop left transparency on, so it is turned off and the olive is drawn as well.
    glyph->SetTransparent(false);
    // 3 by 2 into 6 by 4: glyph pixel (1, 0) covers columns 2-3 of rows 0-1.
    big->Canvas()->StretchDraw({0, 0, 6, 4}, glyph.get());
    EXPECT_EQ(Ink(*big, clRed), (std::vector<std::string>{"..##..", "..##..", "......", "......"}));
}

TEST(Canvas, TextIsMeasuredByTheWidgetSetAndDrawnAsBoxes) {
    auto b = Filled(60, 30, clWhite);
    TCanvas* c = b->Canvas();
    c->Font()->SetHeight(-13);
    c->Font()->SetColor(clNavy);
    // The canvas asks the widgetset for text sizes, so its width and height must equal the
    // widgetset's extent.
    TTextSize ext = WidgetSet().TextExtent(*c->Font(), "Ab");
    EXPECT_EQ(c->TextWidth("Ab"), ext.cx);
    EXPECT_EQ(c->TextHeight("Ab"), ext.cy);
    // cw is one character cell; the checks below treat A, the blank and b as one cell each.
    int cw = WidgetSet().TextWidth(*c->Font(), "A");

    c->Brush()->SetStyle(bsClear);
    // Each character is drawn as a filled box one pixel in from the left of its cell and two from
    // the top; a blank gets no box.
    c->TextOut(2, 3, "A b");
    EXPECT_EQ(b->Pixel(2 + 1, 3 + 2), clNavy) << "inside the first box";
    EXPECT_EQ(b->Pixel(2, 3 + 2), clWhite) << "one pixel in from the cell";
    EXPECT_EQ(b->Pixel(2 + cw + 2, 3 + 5), clWhite) << "a blank draws nothing";
    EXPECT_EQ(b->Pixel(2 + 2 * cw + 1, 3 + 2), clNavy);
    // After TextOut the pen moves to the end of the text on the same row.
    EXPECT_EQ(c->PenPos(), (TPoint{2 + c->TextWidth("A b"), 3}));

    // A solid brush paints the text cell first.
    b->Fill(clWhite);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clYellow);
    // With a solid brush the cell's background takes the brush colour, so (0, 0) is yellow while x
    // = cw, just past the cell, is not.
    c->TextOut(0, 0, "A");
    EXPECT_EQ(b->Pixel(0, 0), clYellow);
    EXPECT_EQ(b->Pixel(cw, 0), clWhite);
}

TEST(Canvas, TextFollowsTheInstalledMeasureAndRefusesWithoutOne) {
    // A measure of 5 x 9 pixels per code point, put back as it was however the test ends.
    struct Restore {
        TTextMeasure Previous;
        ~Restore() { SetTextMeasure(std::move(Previous)); }
    } restore{SetTextMeasure([](const TFont&, const std::string& text) {
        int codePoints = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so only lead bytes are counted as
        // code points.
        for (unsigned char ch : text) codePoints += (ch & 0xC0) != 0x80;
        return TTextSize{5 * codePoints, 9};
    })};
    ASSERT_TRUE(restore.Previous) << "the forms floor installs the widgetset's measure when the library loads";

    auto b = Filled(20, 12, clWhite);
    TCanvas* c = b->Canvas();
    c->Font()->SetColor(clNavy);
    // A three-byte sequence plus x: two code points, so 10 pixels.
    EXPECT_EQ(c->TextWidth("\xE8\xB5\xB7x"), 10) << "two code points";
    EXPECT_EQ(c->TextHeight("x"), 9);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(0, 0, "ab");
    // With 5 by 9 cells, a occupies columns 0-4 with its box in columns 1-3, rows 2-6, and b's box
    // takes columns 6-8.
    EXPECT_EQ(Ink(*b, clNavy), (std::vector<std::string>{
                                   "....................", "....................", ".###..###...........",
                                   ".###..###...........", ".###..###...........", ".###..###...........",
                                   ".###..###...........", "....................", "....................",
                                   "....................", "....................", "...................."}))
        << "cells of the installed measure, boxes one pixel in and two from the top and bottom";

    // Without a measure, text can be neither measured nor drawn.
    SetTextMeasure(nullptr);
    EXPECT_THROW(c->TextWidth("x"), EInvalidOperation);
    EXPECT_THROW(c->TextOut(0, 0, "x"), EInvalidOperation);
}

TEST(Canvas, DrawTextAlignsUnderlinesPrefixesAndClips) {
    auto b = Filled(60, 30, clWhite);
    TCanvas* c = b->Canvas();
    c->Font()->SetHeight(-13);
    c->Font()->SetColor(clBlack);
    c->Brush()->SetStyle(bsClear);
    // w and h are the text's width and height, used to predict where centred text lands.
    int w = c->TextWidth("ab"), h = c->TextHeight("ab");

    TRect r{0, 0, 60, 30};
    // The & is not drawn; it underlines the character after it.
    int bottom = c->DrawText("a&b", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Centred means x = (60 - w) / 2 and y = (30 - h) / 2; DrawText returns the bottom of the
    // text, y + h.
    int x = (60 - w) / 2, y = (30 - h) / 2;
    EXPECT_EQ(bottom, y + h);
    EXPECT_EQ(b->Pixel(x + 1, y + 2), clBlack);
    EXPECT_EQ(b->Pixel(x - 1, y + 2), clWhite);
    int cw = c->TextWidth("a");
    // The underline sits on the cell's last row, under b, which starts at x + cw.
    EXPECT_EQ(b->Pixel(x + cw, y + h - 1), clBlack) << "b is underlined";
    EXPECT_EQ(b->Pixel(x, y + h - 1), clWhite) << "a is not";

    TRect calc{5, 5, 5, 5};
    // With DT_CALCRECT nothing is drawn; the rectangle is widened to the text's size.
    c->DrawText("a&&b", calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.Right - calc.Left, c->TextWidth("a&b")) << "&& is one &";
    calc = {5, 5, 5, 5};
    c->DrawText("a&b", calc, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(calc.Right - calc.Left, c->TextWidth("a&b"));
    // Two lines: the returned height is 2 * h, and Right becomes the width of the wider line,
    // measured from Left 0.
    calc = {0, 0, 100, 0};
    EXPECT_EQ(c->DrawText("a\r\nbb", calc, DT_CALCRECT), 2 * h);
    EXPECT_EQ(calc.Right, c->TextWidth("bb"));

    // Right-aligned into a rectangle too narrow: what lies outside the rectangle stays clean.
    b->Fill(clWhite);
    // The rectangle is one cell wide but right-aligned ab needs two, so a falls at 10 - cw, left
    // of it.
    TRect narrow{10, 0, 10 + cw, h};
    c->DrawText("ab", narrow, DT_RIGHT | DT_SINGLELINE);
    EXPECT_EQ(b->Pixel(10 + 1, 2), clBlack);
    EXPECT_EQ(b->Pixel(10 - cw + 1, 2), clWhite) << "clipped to the rectangle";
    c->DrawText("ab", narrow, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(b->Pixel(10 - cw + 1, 2), clBlack) << "DT_NOCLIP draws outside";
}

TEST(Canvas, PaintsThroughAnyEngineAndRefusesWithoutOne) {
    // A device that only records pixels: the canvas's plain implementations reach it.
    struct Recorder : TPaintEngine {
        // Set records every pixel written; colours are ignored, and a recorded pixel reads back
        // black.
        std::set<std::pair<int, int>> Set;
        TRect Bounds() const override { return {0, 0, 10, 10}; }
        TColor GetPixel(int x, int y) const override { return Set.count({x, y}) ? clBlack : clWhite; }
        void SetPixel(int x, int y, TColor) override { Set.insert({x, y}); }
    };
    auto engine = std::make_unique<Recorder>();
    Recorder* rec = engine.get();
    // The canvas takes ownership of the engine, and rec keeps a plain pointer for inspection.
    TCanvas canvas(std::move(engine));
    // Bounds is 10 by 10, so only the four pixels at 8-9 are recorded.
    canvas.FillRect({8, 8, 12, 12});
    EXPECT_EQ(rec->Set, (std::set<std::pair<int, int>>{{8, 8}, {8, 9}, {9, 8}, {9, 9}})) << "clipped to the device";
    auto src = Filled(2, 1, clRed);
    // BitBlt into the recorder writes through SetPixel, recording (0, 0) and (1, 0).
    BitBlt(canvas, 0, 0, 2, 1, *src->Canvas(), 0, 0, cmSrcCopy);
    EXPECT_TRUE(rec->Set.count({1, 0}));
    auto grabbed = Filled(2, 2, clWhite);
    // Reading {8,8,10,10} goes through GetPixel; (9, 9) was recorded, so grabbed (1, 1) is black.
    grabbed->Canvas()->CopyRect({0, 0, 2, 2}, &canvas, {8, 8, 10, 10});
    EXPECT_EQ(grabbed->Pixel(1, 1), clBlack) << "a device without pixels of its own is read back";

    // A default canvas has no engine, and painting on it raises.
    TCanvas none;
    EXPECT_THROW(none.FillRect({0, 0, 1, 1}), EInvalidOperation);
    EXPECT_THROW(none.TextOut(0, 0, "x"), EInvalidOperation);
}
