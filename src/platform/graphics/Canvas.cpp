/*
 * Carries out all drawing on a canvas: brush and pen settings, raster-operation arithmetic,
 * rectangle helpers, a generic paint engine and its bitmap-backed variant, and the TCanvas drawing
 * calls. A TCanvas call normalises its rectangle, clips it against ClipRect and resolves colours
 * with ColorToRGB. It then hands pixels to the engine through FillRect, SetPixel, GetPixel, Blit
 * or DrawTextRun. Nearly every drawing call brackets its work with Changing and Changed, which
 * fire OnChanging and OnChange. When a copy's source has no bitmap behind it, or shares the
 * destination's bitmap, the source pixels are first grabbed into a separate bitmap.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>


namespace plat {

// The names list each enum's values in order; the TPenMode names and the codes table in
// PenModeToRop2 run in the same order.
PLAT_DEFINE_ENUM(TBrushStyle, "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                 "bsCross", "bsDiagCross")
PLAT_DEFINE_ENUM(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame")
PLAT_DEFINE_ENUM(TPenMode, "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                 "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask",
                 "pmXor", "pmNotXor")

PLAT_REGISTER_CLASS(TBrush, TPersistent) {
    // These defaults match the fields a new brush starts with, so unchanged values are left out
    // when a description is written.
    b.Property("Color", &TBrush::Color, &TBrush::SetColor).Type(TypeColor()).Default(clWhite);
    b.Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

PLAT_REGISTER_CLASS(TPen, TPersistent) {
    b.Property("Color", &TPen::Color, &TPen::SetColor).Type(TypeColor()).Default(clBlack);
    b.Property("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
    b.Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
    b.Property("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

PLAT_REGISTER_CLASS(TCanvas, TPersistent) {
    b.Property("Brush", &TCanvas::Brush, &TCanvas::SetBrush);
    // CopyMode is published under the type name TCopyMode and is passed to Blit as a
    // raster-operation code by StretchDraw, CopyRect and BitBlt.
    b.Property("CopyMode", &TCanvas::CopyMode, &TCanvas::SetCopyMode).TypeName("TCopyMode").Default(cmSrcCopy);
    b.Property("Font", &TCanvas::Font, &TCanvas::SetFont);
    b.Property("Pen", &TCanvas::Pen, &TCanvas::SetPen);
}

// ---- Raster operations -----------------------------------------------------------------------

TColor ApplyRop3(uint32_t rop, TColor pattern, TColor source, TColor dest) {
    // Only bits 16 to 23 of the code are used: they form an eight-entry truth table over pattern,
    // source and destination bits.
    uint32_t table = (rop >> 16) & 0xFF;
    // All three colours are cut to 24 bits so the complements below only touch colour bits.
    uint32_t p = static_cast<uint32_t>(pattern) & 0xFFFFFF, s = static_cast<uint32_t>(source) & 0xFFFFFF,
             d = static_cast<uint32_t>(dest) & 0xFFFFFF;
    uint32_t r = 0;
    // Bit i of the table is the result for pattern = bit 2 of i, source = bit 1, destination = bit 0.
    for (int i = 0; i < 8; ++i)
        if ((table >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    // The complements set bits above 24, so the result is masked again. Example: a table of 0xCC
    // has bits 2, 3, 6 and 7 set, which are every case with the source bit on, so the result
    // equals the source.
    return static_cast<TColor>(r & 0xFFFFFF);
}

TColor ApplyRop2(int rop2, TColor pen, TColor dest) {
    // Codes outside the known range are treated as a plain pen copy, not rejected.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
    // The table is the code minus one. Example: a table of 0b1010 has bits 1 and 3 set, giving (~p
    // & d) | (p & d), which is the destination unchanged.
    uint32_t table = static_cast<uint32_t>(rop2 - 1);
    uint32_t p = static_cast<uint32_t>(pen) & 0xFFFFFF, d = static_cast<uint32_t>(dest) & 0xFFFFFF;
    uint32_t r = 0;
    // Bit i of the table is the result for pen = bit 1 of i, destination = bit 0.
    for (int i = 0; i < 4; ++i)
        if ((table >> i) & 1) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    return static_cast<TColor>(r & 0xFFFFFF);
}

int PenModeToRop2(TPenMode mode) {
    static const int codes[] = {R2_BLACK,      R2_WHITE,      R2_NOP,         R2_NOT,        R2_COPYPEN,
                                R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN,
                                R2_MERGEPEN,   R2_NOTMERGEPEN, R2_MASKPEN,    R2_NOTMASKPEN, R2_XORPEN,
                                R2_NOTXORPEN};
    // An out-of-range mode falls back to R2_COPYPEN, the same fallback ApplyRop2 uses.
    return mode >= pmBlack && mode <= pmNotXor ? codes[mode] : R2_COPYPEN;
}

// ---- Rectangles ------------------------------------------------------------------------------

TRect IntersectRect(const TRect& a, const TRect& b) {
    // Overlap of the two rectangles. Example: {0,0,10,10} and {5,5,20,20} give {5,5,10,10}.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    // No overlap, including rectangles that only touch at an edge, yields the all-zero rectangle,
    // which IsRectEmpty reports as empty.
    if (r.Left >= r.Right || r.Top >= r.Bottom) return {};
    return r;
}
bool IsRectEmpty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }
TRect InflateRect(const TRect& r, int dx, int dy) { return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy}; }
TRect OffsetRect(const TRect& r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

namespace {
TRect Normalised(const TRect& r) {
    // Swaps reversed corners so the later Left < Right and Top < Bottom tests and loops work on
    // rectangles given backwards.
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

// Code points of UTF-8 text, each as its byte string (bad bytes stand alone).
std::vector<std::string> CodePoints(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte alone sets the length. Example: 0xC3 has (c >> 5) == 6, so two bytes.
        // Continuation bytes are not checked, and an unrecognised lead byte counts as one.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text becomes a single byte, so substr never runs
        // past the end.
        if (i + n > text.size()) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// A space, a tab or one of two multi-byte blank code points; DrawTextRun draws no block for these.
bool IsBlank(const std::string& cp) { return cp == " " || cp == "\t" || cp == "\xC2\xA0" || cp == "\xE3\x80\x80"; }

// Hatch brushes: which pixels of an 8 x 8 cell carry the brush colour.
bool HatchHit(TBrushStyle style, int x, int y) {
    // Cells are anchored at canvas coordinates, not at the rectangle, so hatching lines up across
    // separate fills. Example: bsFDiagonal at (10,2) gives u = v = 2, a hit.
    int u = x & 7, v = y & 7;
    switch (style) {
        case bsHorizontal: return v == 0;
        case bsVertical: return u == 0;
        case bsFDiagonal: return u == v;
        case bsBDiagonal: return u == 7 - v;
        case bsCross: return u == 0 || v == 0;
        case bsDiagCross: return u == v || u == 7 - v;
        // bsSolid and any other style fill every pixel.
        default: return true;
    }
}

// Dash patterns of one-pixel pens: alternating on/off run lengths.
const std::vector<int>& DashPattern(TPenStyle style) {
    // The solid pattern is empty, which DashOn takes as always on; patterns are returned by
    // reference to these statics.
    static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
        case psDash: return dash;
        case psDot: return dot;
        case psDashDot: return dashDot;
        case psDashDotDot: return dashDotDot;
        default: return solid;
    }
}
bool DashOn(const std::vector<int>& pattern, int step) {
    if (pattern.empty()) return true;
    int period = 0;
    for (int n : pattern) period += n;
    // Position within one period. Example: dot {3,3} at step 4 gives pos 4, which passes the first
    // run and leaves 1 in the second (odd) run, so the pixel is off.
    int pos = step % period;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Even-indexed runs are drawn and odd-indexed runs are gaps.
        if (pos < pattern[i]) return i % 2 == 0;
        pos -= pattern[i];
    }
    return true;
}

// "&x" underlines x, "&&" is one "&", a lone trailing "&" is dropped.
std::string StripPrefix(const std::string& line, int& prefixIndex) {
    // -1 means no underlined character; otherwise the index counts code points of the returned
    // text, not bytes.
    prefixIndex = -1;
    std::string out;
    int cps = 0;
    std::vector<std::string> cp = CodePoints(line);
    for (size_t i = 0; i < cp.size(); ++i) {
        if (cp[i] == "&") {
            // A lone "&" at the end ends the loop, so it is dropped.
            if (i + 1 >= cp.size()) break;
            ++i;
            // Example: "Fi&le" returns "File" with prefixIndex 2; "A&&B" returns "A&B" with
            // prefixIndex left at -1. With several markers the last one wins.
            if (cp[i] != "&") prefixIndex = cps;
        }
        out += cp[i];
        ++cps;
    }
    return out;
}

std::string ExpandTabs(const std::string& line) {
    std::string out;
    int col = 0;
    for (const std::string& cp : CodePoints(line)) {
        if (cp == "\t") {
            // Tab stops fall every eight columns, counted in code points. Example: after "ab"
            // (column 2) a tab adds 6 spaces.
            int n = 8 - col % 8;
            out.append(static_cast<size_t>(n), ' ');
            col += n;
        } else {
            out += cp;
            ++col;
        }
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(cur);
            cur.clear();
            // CR, LF and CRLF each end one line; the LF of a CRLF pair is skipped so it does not
            // add an empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += text[i];
        }
    }
    // The text after the last break is always added, so the result is never empty and a trailing
    // newline yields a final empty line.
    lines.push_back(cur);
    return lines;
}
}  // namespace

// ---- Brush and pen ---------------------------------------------------------------------------

void TBrush::SetColor(TColor color) {
    // Setters fire OnChange only when the value really changes, so repeated assignments cause no
    // redraws.
    if (color == fColor) return;
    fColor = color;
    Changed();
}
void TBrush::SetStyle(TBrushStyle style) {
    if (style == fStyle) return;
    fStyle = style;
    Changed();
}
// Assign copies both fields and always fires Changed, even when nothing differs; any other source
// type goes to the base class.
void TBrush::Assign(TPersistent* source) {
    if (auto* b = dynamic_cast<TBrush*>(source)) {
        fColor = b->fColor;
        fStyle = b->fStyle;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}
void TBrush::Changed() { OnChange(this); }

void TPen::SetColor(TColor color) {
    if (color == fColor) return;
    fColor = color;
    Changed();
}
void TPen::SetWidth(int width) {
    // Widths below one are raised to one before the comparison, so setting 0 on a width-1 pen is
    // no change.
    width = std::max(width, 1);
    if (width == fWidth) return;
    fWidth = width;
    Changed();
}
void TPen::SetStyle(TPenStyle style) {
    if (style == fStyle) return;
    fStyle = style;
    Changed();
}
void TPen::SetMode(TPenMode mode) {
    if (mode == fMode) return;
    fMode = mode;
    Changed();
}
// All four fields are copied before a single Changed, so listeners see the pen only in its final
// state.
void TPen::Assign(TPersistent* source) {
    if (auto* p = dynamic_cast<TPen*>(source)) {
        fColor = p->fColor;
        fWidth = p->fWidth;
        fStyle = p->fStyle;
        fMode = p->fMode;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}
void TPen::Changed() { OnChange(this); }

// ---- Paint engines ---------------------------------------------------------------------------

void TPaintEngine::FillRect(const TRect& r, TColor rgb, int rop2) {
    // Generic per-pixel fill with no clipping of its own: callers pass an already clipped
    // rectangle, and copy mode writes without reading.
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            if (rop2 == R2_COPYPEN) {
                SetPixel(x, y, rgb);
                continue;
            }
            // Other modes read the destination first and skip pixels the engine reports as
            // CLR_INVALID.
            TColor d = GetPixel(x, y);
            if (d != CLR_INVALID) SetPixel(x, y, ApplyRop2(rop2, rgb, d));
        }
}

// Nearest-neighbour scaling from sourceRect onto dest, applied only to the pixels inside clip.
void TPaintEngine::Blit(const TRect& clip, const TRect& dest, const TBitmap* source, const TRect& sourceRect,
                        uint32_t rop, TColor pattern) {
    int dw = dest.Width(), dh = dest.Height();
    if (dw <= 0 || dh <= 0) return;
    int sw = sourceRect.Width(), sh = sourceRect.Height();
    for (int y = clip.Top; y < clip.Bottom; ++y) {
        // 64-bit products keep large offsets from overflowing. Example: dest height 20, source
        // height 10, row offset 7 gives 7 * 10 / 20 = 3.
        int sy = sourceRect.Top + static_cast<int>(static_cast<int64_t>(y - dest.Top) * sh / dh);
        for (int x = clip.Left; x < clip.Right; ++x) {
            int sx = sourceRect.Left + static_cast<int>(static_cast<int64_t>(x - dest.Left) * sw / dw);
            TColor s = 0;
            // With no source bitmap the source term stays 0, so only pattern and destination
            // affect the result.
            if (source) {
                s = source->Pixel(sx, sy);
                // Source positions outside the bitmap leave the destination pixel untouched.
                if (s == CLR_INVALID) continue;
            }
            TColor d = GetPixel(x, y);
            if (d == CLR_INVALID) continue;
            SetPixel(x, y, ApplyRop3(rop, pattern, s, d));
        }
    }
}

// Text appears as one filled block per visible code point rather than as glyph shapes.
void TPaintEngine::DrawTextRun(const TTextRun& run) {
    if (!run.Font) return;
    std::vector<std::string> cps = CodePoints(run.Text);
    // Empty text is measured as a space so underline and strike-out still get a line height.
    int height = MeasureText(*run.Font, run.Text.empty() ? " " : run.Text).cy;
    std::string prefix;
    int x = run.X, prevWidth = 0;
    auto fill = [&](TRect r) {
        r = IntersectRect(r, run.Clip);
        if (!IsRectEmpty(r)) FillRect(r, run.Color, R2_COPYPEN);
    };
    for (size_t i = 0; i < cps.size(); ++i) {
        prefix += cps[i];
        // Each cell is the growth of the measured prefix, so the cell widths add up exactly to the
        // width of the whole run.
        int width = MeasureText(*run.Font, prefix).cx;
        int cell = width - prevWidth;
        prevWidth = width;
        // The block is inset one pixel left and right and two pixels top and bottom, and clipped
        // to run.Clip.
        if (!IsBlank(cps[i])) fill({x + 1, run.Y + 2, x + cell - 1, run.Y + height - 2});
        // The prefix-underlined character gets a one-pixel bar on the bottom row of its cell.
        if (static_cast<int>(i) == run.PrefixIndex) fill({x, run.Y + height - 1, x + cell, run.Y + height});
        x += cell;
    }
    TFontStyles style = run.Font->Style();
    if (style.Contains(fsUnderline)) fill({run.X, run.Y + height - 1, x, run.Y + height});
    if (style.Contains(fsStrikeOut)) fill({run.X, run.Y + height / 2, x, run.Y + height / 2 + 1});
}

std::unique_ptr<TBitmap> TPaintEngine::Grab(const TRect& r) const {
    // Copies the area into a new bitmap; pixels the engine cannot read come out black. A backwards
    // rectangle is normalised first.
    TRect n = Normalised(r);
    auto bmp = std::make_unique<TBitmap>(n.Width(), n.Height());
    for (int y = 0; y < n.Height(); ++y)
        for (int x = 0; x < n.Width(); ++x) {
            TColor c = GetPixel(n.Left + x, n.Top + y);
            bmp->SetPixel(x, y, c == CLR_INVALID ? clBlack : c);
        }
    return bmp;
}

void TBitmapPaintEngine::SetPixel(int x, int y, TColor rgb) { fBitmap->SetPixel(x, y, rgb); }

void TBitmapPaintEngine::FillRect(const TRect& r, TColor rgb, int rop2) {
    // Clipped to the bitmap here, so the fast path below never indexes outside a row.
    TRect c = IntersectRect(r, Bounds());
    if (IsRectEmpty(c)) return;
    // Raster modes and monochrome bitmaps go through the per-pixel path, so each pixel passes
    // through the bitmap's own SetPixel.
    if (rop2 != R2_COPYPEN || fBitmap->Monochrome()) {
        TPaintEngine::FillRect(c, rgb, rop2);
        return;
    }
    TRGBTriple t = ColorToTriple(rgb);
    // Copy-mode fills write whole row spans straight into the scan lines.
    for (int y = c.Top; y < c.Bottom; ++y) std::fill_n(fBitmap->ScanLine(y) + c.Left, c.Width(), t);
}

// ---- TCanvas ---------------------------------------------------------------------------------

TCanvas::TCanvas() : fFont(std::make_unique<TFont>()), fBrush(std::make_unique<TBrush>()), fPen(std::make_unique<TPen>()) {}

// The canvas owns the engine. Without one, every drawing call raises through RequireEngine.
TCanvas::TCanvas(std::unique_ptr<TPaintEngine> engine) : TCanvas() { fEngine = std::move(engine); }

TCanvas::~TCanvas() = default;

void TCanvas::SetEngine(std::unique_ptr<TPaintEngine> engine) { fEngine = std::move(engine); }

// Font, brush and pen are copied through Assign; the canvas keeps its own objects and never takes
// the caller's.
void TCanvas::SetFont(TFont* font) { fFont->Assign(font); }
void TCanvas::SetBrush(TBrush* brush) { fBrush->Assign(brush); }
void TCanvas::SetPen(TPen* pen) { fPen->Assign(pen); }

TPaintEngine& TCanvas::RequireEngine() const {
    // Raised by any drawing call on a canvas without an engine, such as one created for measuring
    // only.
    if (!fEngine) throw EInvalidOperation("Canvas does not allow drawing");
    return *fEngine;
}

TRect TCanvas::ClipRect() const {
    // With no engine the stored clip, or an empty rectangle, is returned without any bounds to cut
    // it down.
    if (!fEngine) return fHasClip ? fClip : TRect{};
    TRect bounds = fEngine->Bounds();
    return fHasClip ? IntersectRect(fClip, bounds) : bounds;
}

void TCanvas::SetClipRect(const TRect& r) {
    // The clip is stored normalised but is only cut to the engine bounds when ClipRect is read.
    fClip = Normalised(r);
    fHasClip = true;
}

void TCanvas::ResetClipRect() { fHasClip = false; }

void TCanvas::Changing() { OnChanging(this); }
void TCanvas::Changed() { OnChange(this); }

void TCanvas::FillClipped(const TRect& r, TColor rgb, int rop2) {
    // Shared by the solid fills and frames: normalise, clip, then let the engine fill. A
    // clipped-away rectangle never reaches the engine.
    TRect c = IntersectRect(Normalised(r), ClipRect());
    if (!IsRectEmpty(c)) RequireEngine().FillRect(c, rgb, rop2);
}

void TCanvas::FillRect(const TRect& r) {
    // The engine check comes before the bsClear test, so a clear brush on an engineless canvas
    // still raises.
    TPaintEngine& e = RequireEngine();
    if (fBrush->Style() == bsClear) return;
    Changing();
    TColor rgb = ColorToRGB(fBrush->Color());
    if (fBrush->Style() == bsSolid) {
        FillClipped(r, rgb, R2_COPYPEN);
    } else {
        // Hatched styles write only the pixels HatchHit selects; the gaps keep what was there.
        TRect c = IntersectRect(Normalised(r), ClipRect());
        for (int y = c.Top; y < c.Bottom; ++y)
            for (int x = c.Left; x < c.Right; ++x)
                if (HatchHit(fBrush->Style(), x, y)) e.SetPixel(x, y, rgb);
    }
    Changed();
}

void TCanvas::FrameRect(const TRect& r) {
    RequireEngine();
    TRect n = Normalised(r);
    if (IsRectEmpty(n) || fBrush->Style() == bsClear) return;
    Changing();
    TColor rgb = ColorToRGB(fBrush->Color());
    // Top row, then the bottom row only when the rectangle is taller than one pixel, so a
    // one-pixel-high frame is filled once.
    FillClipped({n.Left, n.Top, n.Right, n.Top + 1}, rgb, R2_COPYPEN);
    if (n.Bottom - 1 > n.Top) FillClipped({n.Left, n.Bottom - 1, n.Right, n.Bottom}, rgb, R2_COPYPEN);
    // The side columns skip the top and bottom rows, so no pixel is covered twice.
    FillClipped({n.Left, n.Top + 1, n.Left + 1, n.Bottom - 1}, rgb, R2_COPYPEN);
    if (n.Right - 1 > n.Left) FillClipped({n.Right - 1, n.Top + 1, n.Right, n.Bottom - 1}, rgb, R2_COPYPEN);
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    RequireEngine();
    TRect n = Normalised({x1, y1, x2, y2});
    if (IsRectEmpty(n)) return;
    Changing();
    bool pen = fPen->Style() != psClear;
    if (fBrush->Style() != bsClear) {
        // Without a pen the filled area is one pixel smaller to the right and below.
        TRect inner = pen ? n : TRect{n.Left, n.Top, n.Right - 1, n.Bottom - 1};
        TColor rgb = ColorToRGB(fBrush->Color());
        if (fBrush->Style() == bsSolid) {
            FillClipped(inner, rgb, R2_COPYPEN);
        } else {
            TRect c = IntersectRect(inner, ClipRect());
            for (int y = c.Top; y < c.Bottom; ++y)
                for (int x = c.Left; x < c.Right; ++x)
                    if (HatchHit(fBrush->Style(), x, y)) fEngine->SetPixel(x, y, rgb);
        }
    }
    if (pen) {
        int w = fPen->Width();
        if (w <= 1) {
            // Each segment leaves out its end point, so every border pixel is drawn once (XOR pens).
            std::vector<TPoint> pts{{n.Left, n.Top}, {n.Right - 1, n.Top}, {n.Right - 1, n.Bottom - 1},
                                    {n.Left, n.Bottom - 1}, {n.Left, n.Top}};
            // A one-pixel-wide or one-pixel-high rectangle is a single line that includes its end;
            // the four-segment outline would double back over itself.
            if (n.Width() == 1 || n.Height() == 1)
                DrawLine(pts[0], pts[2], true);
            else
                for (size_t i = 1; i < pts.size(); ++i) DrawLine(pts[i - 1], pts[i], false);
        } else {
            int rop2 = PenModeToRop2(fPen->Mode());
            TColor rgb = ColorToRGB(fPen->Color());
            // The pen is limited to half the size, rounded up. Example: a 5 x 5 rectangle with pen
            // 4 gives w = min(4, 3, 3) = 3.
            w = std::min({w, (n.Width() + 1) / 2, (n.Height() + 1) / 2});
            FillClipped({n.Left, n.Top, n.Right, n.Top + w}, rgb, rop2);
            // The max keeps the bottom band from overlapping the top one. In the 5 x 5 case the
            // top covers rows 0 to 2 and the bottom rows 3 to 4, so XOR modes touch each pixel
            // once.
            FillClipped({n.Left, std::max(n.Bottom - w, n.Top + w), n.Right, n.Bottom}, rgb, rop2);
            // The side bands cover only the rows between the top and bottom bands; in the 5 x 5
            // case that range is empty.
            FillClipped({n.Left, n.Top + w, n.Left + w, n.Bottom - w}, rgb, rop2);
            FillClipped({std::max(n.Right - w, n.Left + w), n.Top + w, n.Right, n.Bottom - w}, rgb, rop2);
        }
    }
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
    TPaintEngine& e = RequireEngine();
    TRect n = Normalised(r);
    if (IsRectEmpty(n)) return;
    Changing();
    TRect clip = ClipRect();
    auto invert = [&](int x, int y) {
        // Only pixels with an even x + y are inverted, giving a dotted outline. Each pixel is
        // inverted at most once, so drawing the same rectangle again restores it.
        if (((x + y) & 1) != 0 || !clip.Contains({x, y})) return;
        TColor d = e.GetPixel(x, y);
        // R2_NOT ignores the pen colour and inverts the destination.
        if (d != CLR_INVALID) e.SetPixel(x, y, ApplyRop2(R2_NOT, 0, d));
    };
    for (int x = n.Left; x < n.Right; ++x) {
        invert(x, n.Top);
        if (n.Bottom - 1 > n.Top) invert(x, n.Bottom - 1);
    }
    for (int y = n.Top + 1; y < n.Bottom - 1; ++y) {
        invert(n.Left, y);
        if (n.Right - 1 > n.Left) invert(n.Right - 1, y);
    }
    Changed();
}

void TCanvas::PlotPen(int x, int y, int rop2, TColor rgb, int width) {
    if (width <= 1) {
        // A single-pixel pen is clipped here because it writes through the engine directly rather
        // than through FillClipped.
        if (ClipRect().Contains({x, y})) {
            if (rop2 == R2_COPYPEN) {
                fEngine->SetPixel(x, y, rgb);
            } else {
                TColor d = fEngine->GetPixel(x, y);
                if (d != CLR_INVALID) fEngine->SetPixel(x, y, ApplyRop2(rop2, rgb, d));
            }
        }
        return;
    }
    // Wider pens plot a width-sided square around the point. Example: width 4 at (10,10) fills
    // {8,8,12,12}.
    int half = width / 2;
    FillClipped({x - half, y - half, x - half + width, y - half + width}, rgb, rop2);
}

void TCanvas::DrawLine(TPoint a, TPoint b, bool includeEnd) {
    if (fPen->Style() == psClear) return;
    int rop2 = PenModeToRop2(fPen->Mode());
    TColor rgb = ColorToRGB(fPen->Color());
    int width = fPen->Width();
    // Dash patterns apply only to one-pixel pens; wider pens always draw solid.
    const std::vector<int>& dashes = width <= 1 ? DashPattern(fPen->Style()) : DashPattern(psSolid);
    int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    // Bresenham's line algorithm with a combined error term; step counts the positions visited, so
    // dashes restart at each call, at the start of each segment.
    int err = dx + dy, x = a.X, y = a.Y, step = 0;
    while (true) {
        bool atEnd = x == b.X && y == b.Y;
        // Without includeEnd the end point is left for the next segment; a zero-length line then
        // draws nothing.
        if (atEnd && !includeEnd) break;
        if (DashOn(dashes, step++)) PlotPen(x, y, rop2, rgb, width);
        if (atEnd) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void TCanvas::LineTo(int x, int y) {
    RequireEngine();
    Changing();
    DrawLine(fPenPos, {x, y}, false);
    // The pen position moves to the target, so consecutive LineTo calls chain into one path.
    fPenPos = {x, y};
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    RequireEngine();
    // A single point draws nothing but still fires Changing and Changed.
    if (points.empty()) return;
    Changing();
    for (size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1], points[i], false);
    Changed();
}

// Reads unclipped through the engine, which decides what outside positions return.
TColor TCanvas::Pixels(int x, int y) const { return RequireEngine().GetPixel(x, y); }

void TCanvas::SetPixels(int x, int y, TColor color) {
    TPaintEngine& e = RequireEngine();
    Changing();
    // Points outside the clip are dropped silently; the change events still fire.
    if (ClipRect().Contains({x, y})) e.SetPixel(x, y, ColorToRGB(color));
    Changed();
}

// ---- Text ------------------------------------------------------------------------------------

TTextSize TCanvas::TextExtent(const std::string& text) const { return MeasureText(*fFont, text); }

void TCanvas::DrawTextLine(int x, int y, const std::string& text, int prefixIndex, const TRect& clip) {
    TTextRun run;
    run.X = x;
    run.Y = y;
    run.Text = text;
    run.Font = fFont.get();
    run.Color = ColorToRGB(fFont->Color());
    run.Clip = clip;
    run.PrefixIndex = prefixIndex;
    // Uses fEngine directly, so callers must already have passed RequireEngine; an empty clip
    // draws nothing.
    if (!IsRectEmpty(clip)) fEngine->DrawTextRun(run);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    RequireEngine();
    Changing();
    TTextSize ext = TextExtent(text);
    // Only a solid brush paints the text background; hatched and clear brushes leave it.
    if (fBrush->Style() == bsSolid) FillClipped({x, y, x + ext.cx, y + ext.cy}, ColorToRGB(fBrush->Color()), R2_COPYPEN);
    DrawTextLine(x, y, text, -1, ClipRect());
    // The pen position moves to the end of the text on the same baseline row.
    fPenPos = {x + ext.cx, y};
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    RequireEngine();
    Changing();
    // Any non-clear brush fills the whole rectangle in its colour, hatched styles included.
    if (fBrush->Style() != bsClear) FillClipped(r, ColorToRGB(fBrush->Color()), R2_COPYPEN);
    DrawTextLine(x, y, text, -1, IntersectRect(Normalised(r), ClipRect()));
    Changed();
}

int TCanvas::DrawText(const std::string& text, TRect& r, unsigned flags) {
    bool calc = (flags & DT_CALCRECT) != 0;
    // DT_CALCRECT only measures, so it works on a canvas without an engine.
    if (!calc) RequireEngine();
    bool single = (flags & DT_SINGLELINE) != 0;
    bool prefix = (flags & DT_NOPREFIX) == 0;

    struct Line {
        std::string Text;
        int Prefix = -1;
        int Width = 0, Height = 0;
    };
    std::vector<Line> lines;
    auto add = [&](const std::string& raw) {
        Line l;
        std::string t = (flags & DT_EXPANDTABS) ? ExpandTabs(raw) : raw;
        l.Text = prefix ? StripPrefix(t, l.Prefix) : t;
        TTextSize ext = TextExtent(l.Text.empty() ? " " : l.Text);
        // Empty lines take no width but keep the height of a space, so blank lines still advance
        // y.
        l.Width = l.Text.empty() ? 0 : ext.cx;
        l.Height = ext.cy;
        lines.push_back(std::move(l));
    };
    for (const std::string& para : single ? std::vector<std::string>{text} : SplitLines(text)) {
        if (single || !(flags & DT_WORDBREAK)) {
            add(para);
            continue;
        }
        // Word wrap: as many words as fit the width; a word wider than the rectangle stands alone.
        std::vector<std::string> words;
        size_t start = 0;
        // The text is split at single spaces; consecutive spaces give empty words, and an empty
        // paragraph yields one empty word.
        while (start <= para.size()) {
            size_t sp = para.find(' ', start);
            if (sp == std::string::npos) sp = para.size();
            words.push_back(para.substr(start, sp - start));
            start = sp + 1;
        }
        std::string cur;
        bool has = false;
        for (const std::string& w : words) {
            std::string candidate = has ? cur + " " + w : w;
            int ignored = -1;
            // The candidate is measured without prefix markers, since those are not drawn.
            std::string measured = prefix ? StripPrefix(candidate, ignored) : candidate;
            // The first word of a line is always taken, so a word wider than r sits alone on its
            // line.
            if (has && TextWidth(measured) > r.Width()) {
                add(cur);
                cur = w;
            } else {
                cur = candidate;
            }
            has = true;
        }
        add(cur);
    }

    int total = 0, widest = 0;
    for (const Line& l : lines) {
        total += l.Height;
        widest = std::max(widest, l.Width);
    }
    if (calc) {
        // r becomes as wide as the widest line and as tall as all lines together; the return value
        // is that height.
        r.Right = r.Left + widest;
        r.Bottom = r.Top + total;
        return total;
    }

    Changing();
    int y = r.Top;
    // Vertical alignment applies only to single-line text; multi-line text always starts at r.Top.
    if (single && (flags & DT_VCENTER))
        y = r.Top + (r.Height() - total) / 2;
    else if (single && (flags & DT_BOTTOM))
        y = r.Bottom - total;
    int top = y;
    TRect clip = (flags & DT_NOCLIP) ? ClipRect() : IntersectRect(Normalised(r), ClipRect());
    for (const Line& l : lines) {
        int x = r.Left;
        if (flags & DT_CENTER)
            x = r.Left + (r.Width() - l.Width) / 2;
        else if (flags & DT_RIGHT)
            x = r.Right - l.Width;
        // The background covers each line's own extent, not the whole rectangle.
        if (fBrush->Style() == bsSolid && l.Width > 0) {
            TRect back = IntersectRect({x, y, x + l.Width, y + l.Height}, clip);
            if (!IsRectEmpty(back)) fEngine->FillRect(back, ColorToRGB(fBrush->Color()), R2_COPYPEN);
        }
        DrawTextLine(x, y, l.Text, l.Prefix, clip);
        y += l.Height;
    }
    Changed();
    // With centred or bottom alignment the result is the bottom of the text relative to r.Top.
    // Example: r height 100, total 20, DT_VCENTER puts y at 40 and returns 60.
    if (single && (flags & (DT_VCENTER | DT_BOTTOM))) return top + total - r.Top;
    return total;
}

// ---- Pictures and raster operations -----------------------------------------------------------

void TCanvas::BlitFrom(const TRect& dest, const TBitmap& src, const TRect& srcRect, uint32_t rop) {
    TRect d = Normalised(dest);
    TRect clip = IntersectRect(d, ClipRect());
    if (IsRectEmpty(clip)) return;
    // The brush colour serves as the pattern term for raster operations that use one.
    fEngine->Blit(clip, d, &src, Normalised(srcRect), rop, ColorToRGB(fBrush->Color()));
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    // Only TBitmap pictures are drawn; other graphics and empty bitmaps are ignored.
    auto* bmp = dynamic_cast<TBitmap*>(graphic);
    if (!bmp || bmp->Empty()) return;
    StretchDraw({x, y, x + bmp->Width(), y + bmp->Height()}, graphic);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
    TPaintEngine& e = RequireEngine();
    auto* bmp = dynamic_cast<TBitmap*>(graphic);
    if (!bmp || bmp->Empty()) return;
    TRect d = Normalised(r);
    if (IsRectEmpty(d)) return;
    Changing();
    // A picture drawn onto itself is read from a copy.
    std::unique_ptr<TBitmap> copy;
    const TBitmap* src = bmp;
    // When drawing onto its own bitmap, reading from the copy keeps already written pixels from
    // being read back.
    if (e.Target() == bmp) {
        copy = std::make_unique<TBitmap>();
        copy->Assign(bmp);
        src = copy.get();
    }
    // Opaque pictures go through the canvas copy mode; transparent ones ignore it and copy
    // plainly.
    if (!bmp->Transparent()) {
        BlitFrom(d, *src, {0, 0, src->Width(), src->Height()}, static_cast<uint32_t>(fCopyMode));
    } else {
        TColor key = ColorToRGB(bmp->TransparentColor());
        TRect clip = IntersectRect(d, ClipRect());
        for (int y = clip.Top; y < clip.Bottom; ++y) {
            int sy = static_cast<int>(static_cast<int64_t>(y - d.Top) * src->Height() / d.Height());
            for (int x = clip.Left; x < clip.Right; ++x) {
                int sx = static_cast<int>(static_cast<int64_t>(x - d.Left) * src->Width() / d.Width());
                TColor c = src->Pixel(sx, sy);
                // Pixels matching the transparent colour are skipped; the rest are scaled
                // nearest-neighbour like Blit.
                if (c != key) e.SetPixel(x, y, c);
            }
        }
    }
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
    TPaintEngine& e = RequireEngine();
    if (!source) return;
    TPaintEngine& s = source->RequireEngine();
    Changing();
    const TBitmap* src = s.Target();
    std::unique_ptr<TBitmap> grabbed;
    TRect sr = Normalised(sourceRect);
    // Sources without a bitmap target, or sharing the destination bitmap, are grabbed first; the
    // grabbed copy starts at (0,0), so the source rectangle is moved there.
    if (!src || src == e.Target()) {
        grabbed = s.Grab(sr);
        src = grabbed.get();
        sr = {0, 0, sr.Width(), sr.Height()};
    }
    BlitFrom(dest, *src, sr, static_cast<uint32_t>(fCopyMode));
    Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
    RequireEngine();
    if (!bitmap) return;
    Changing();
    TRect sr = Normalised(source);
    // Works on a copy of the source area, so the caller's bitmap is not modified.
    TBitmap tmp(sr.Width(), sr.Height());
    TColor key = ColorToRGB(color), brush = ColorToRGB(fBrush->Color());
    for (int y = 0; y < sr.Height(); ++y)
        for (int x = 0; x < sr.Width(); ++x) {
            TColor c = bitmap->Pixel(sr.Left + x, sr.Top + y);
            // Key-coloured pixels take the brush colour and unreadable ones become black.
            tmp.SetPixel(x, y, c == key ? brush : c == CLR_INVALID ? clBlack : c);
        }
    // Always a plain copy, whatever CopyMode holds.
    BlitFrom(dest, tmp, {0, 0, tmp.Width(), tmp.Height()}, static_cast<uint32_t>(cmSrcCopy));
    Changed();
}

void BitBlt(TCanvas& dest, int x, int y, int w, int h, TCanvas& source, int sx, int sy, uint32_t rop) {
    TPaintEngine& e = dest.RequireEngine();
    TPaintEngine& s = source.RequireEngine();
    // Both canvases must have engines even for a zero-sized copy, which then returns before any
    // change event.
    if (w <= 0 || h <= 0) return;
    dest.Changing();
    const TBitmap* src = s.Target();
    std::unique_ptr<TBitmap> grabbed;
    TRect sr{sx, sy, sx + w, sy + h};
    // Same rule as CopyRect: copy through a grabbed bitmap when the source has none or it is the
    // destination's own.
    if (!src || src == e.Target()) {
        grabbed = s.Grab(sr);
        src = grabbed.get();
        sr = {0, 0, w, h};
    }
    dest.BlitFrom({x, y, x + w, y + h}, *src, sr, rop);
    dest.Changed();
}

}  // namespace plat
