/*
 * Draws bitmap-and-caption buttons: a free-standing speed button that can join a group in which
 * only one button stays down, and a push button with a glyph that can take a standard kind.
 * CalcButtonLayout places the glyph and the caption inside a client rectangle. TButtonGlyph holds
 * a picture strip of one to four frames and picks or builds the frame for each button state. Both
 * button classes paint through it. Each change to the glyph reaches the owning button through the
 * callback given to TButtonGlyph, which repaints the button. For a standard kind, the picture,
 * caption and modal result come from lookup tables indexed by the kind's numeric value.
 */
#include "platform/widgets/Buttons.h"

#include <algorithm>

#include "platform/forms/Forms.h"
#include "platform/classes/Resources.h"
#include "platform/graphics/Canvas.h"

namespace plat {

// Each list gives the enum's value names in their numeric order. The tables further down are
// indexed by these values, so they must keep the same order.
PLAT_DEFINE_ENUM(TButtonLayout, "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom")
PLAT_DEFINE_ENUM(TButtonState, "bsUp", "bsDisabled", "bsDown", "bsExclusive")
PLAT_DEFINE_ENUM(TButtonStyle, "bsAutoDetect", "bsWin31", "bsNew")
PLAT_DEFINE_ENUM(TBitBtnKind, "bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort", "bkRetry",
                 "bkIgnore", "bkAll")

const TTypeInfo* TypeNumGlyphs() {
    // Built once on first use and shared by both NumGlyphs properties. As an integer subrange of 1
    // to 4, it holds the property to the number of frames a strip may have.
    static const TTypeInfo* t = MakeIntegerType("TNumGlyphs", {}, 1, 4);
    return t;
}

// ---- Layout and glyph --------------------------------------------------------------------------

TButtonLayoutResult CalcButtonLayout(const TRect& client, TPoint glyphSize, TPoint textSize, TButtonLayout layout,
                                     int margin, int spacing) {
    // Centres the glyph and text across the axis the layout does not run along, then places them
    // along it. Margin -1 means centre, and spacing -1 means spread out. Worked example, 75 x 25
    // client, 16 x 16 glyph, 30 x 13 text, glyph left, margin -1, spacing 4: the glyph Y is
    // (25-16+1)/2 = 5 and the text Y is (25-13+1)/2 = 6. The total is 16+4+30 = 50, so the margin
    // is (75-50+1)/2 = 13, the glyph X is 13 and the text X is 13+16+4 = 33.
    TPoint size{client.Width(), client.Height()};
    TPoint glyphPos, textPos;
    bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    if (horizontal) {
        glyphPos.Y = (size.Y - glyphSize.Y + 1) / 2;
        textPos.Y = (size.Y - textSize.Y + 1) / 2;
    } else {
        glyphPos.X = (size.X - glyphSize.X + 1) / 2;
        textPos.X = (size.X - textSize.X + 1) / 2;
    }
    // With no text or no glyph there is nothing to space apart. Spacing is then 0, not -1, so a -1
    // margin takes the centring branch below.
    if (textSize.X == 0 || glyphSize.X == 0) spacing = 0;
    if (margin == -1) {
        if (spacing == -1) {
            TPoint total{glyphSize.X + textSize.X, glyphSize.Y + textSize.Y};
            // Both free: the leftover room is split evenly into margin, gap and far margin. With
            // the example sizes the leftover is 75-46 = 29, so margin and spacing are both 9.
            margin = horizontal ? (size.X - total.X) / 3 : (size.Y - total.Y) / 3;
            spacing = margin;
        } else {
            TPoint total{glyphSize.X + spacing + textSize.X, glyphSize.Y + spacing + textSize.Y};
            margin = horizontal ? (size.X - total.X + 1) / 2 : (size.Y - total.Y + 1) / 2;
        }
    } else if (spacing == -1) {
        // A fixed margin with free spacing centres the text in the room left after the margin and
        // the glyph.
        TPoint total{size.X - (margin + glyphSize.X), size.Y - (margin + glyphSize.Y)};
        spacing = horizontal ? (total.X - textSize.X) / 2 : (total.Y - textSize.Y) / 2;
    }
    switch (layout) {
        case blGlyphLeft:
            glyphPos.X = margin;
            textPos.X = glyphPos.X + glyphSize.X + spacing;
            break;
        case blGlyphRight:
            glyphPos.X = size.X - margin - glyphSize.X;
            textPos.X = glyphPos.X - spacing - textSize.X;
            break;
        case blGlyphTop:
            glyphPos.Y = margin;
            textPos.Y = glyphPos.Y + glyphSize.Y + spacing;
            break;
        case blGlyphBottom:
            glyphPos.Y = size.Y - margin - glyphSize.Y;
            textPos.Y = glyphPos.Y - spacing - textSize.Y;
            break;
    }
    TButtonLayoutResult r;
    // Positions above are relative to the client rectangle; they are shifted here to the client's
    // origin.
    r.GlyphPos = {glyphPos.X + client.Left, glyphPos.Y + client.Top};
    r.TextRect = Bounds(textPos.X + client.Left, textPos.Y + client.Top, textSize.X, textSize.Y);
    return r;
}

// Builds an embossed, greyed copy of a picture. Every opaque pixel becomes the shadow colour.
// Every transparent pixel whose up-left neighbour is opaque becomes the highlight colour, so a
// highlight edge shows one pixel down and to the right. Everything else stays the transparent
// colour.
std::unique_ptr<TBitmap> CreateDisabledGlyph(const TBitmap& source) {
    auto result = std::make_unique<TBitmap>(source.Width(), source.Height());
    TColor transparent = source.TransparentColor();
    result->Fill(transparent);
    auto shape = [&](int x, int y) {
        // Points outside the bitmap count as transparent, so the neighbour test on the top row and
        // left column needs no special case.
        return x >= 0 && y >= 0 && x < source.Width() && y < source.Height() && source.Pixel(x, y) != transparent;
    };
    // The system colours are resolved to real RGB values because they are written into pixels, not
    // drawn through a canvas.
    TColor highlight = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            if (shape(x, y)) result->SetPixel(x, y, shadow);
            else if (shape(x - 1, y - 1)) result->SetPixel(x, y, highlight);
        }
    result->SetTransparentColor(transparent);
    result->SetTransparent(true);
    return result;
}

// Bridges the bitmap's change event, which needs an object method, to the glyph that owns the
// listener.
struct TButtonGlyph::TListener : TObject {
    TButtonGlyph* Owner = nullptr;
    void Changed(TObject* sender) { Owner->GlyphChanged(sender); }
};

// The glyph keeps a bitmap of its own and routes that bitmap's change event to GlyphChanged. The
// changed callback is how the owning button learns it must repaint.
TButtonGlyph::TButtonGlyph(std::function<void()> changed)
    : fGlyph(std::make_unique<TBitmap>()), fChanged(std::move(changed)), fListener(std::make_unique<TListener>()) {
    fListener->Owner = this;
    fGlyph->OnChange = TNotifyEvent::Of<&TListener::Changed>(fListener.get());
}

// The handler is cleared so the bitmap is left with no event pointing at the listener while the
// members are torn down.
TButtonGlyph::~TButtonGlyph() { fGlyph->OnChange.Clear(); }

// The picture is copied into the glyph's own bitmap, so the caller keeps ownership of the one it
// passes. SetKind relies on this when it frees its temporary strip right after this call.
void TButtonGlyph::SetGlyph(TBitmap* bitmap) { fGlyph->Assign(bitmap); }

void TButtonGlyph::GlyphChanged(TObject*) {
    // A strip of square frames tells how many states it holds.
    if (!fGlyph->Empty() && fGlyph->Width() % fGlyph->Height() == 0) {
        // The frame count follows the strip's shape. For example, 64 x 16 gives 4 frames, and 80 x
        // 16 would give 5, which is more than allowed, so it counts as a single picture. A width
        // that is not a whole multiple of the height leaves the count unchanged.
        int frames = fGlyph->Width() / fGlyph->Height();
        SetNumGlyphs(frames > 4 ? 1 : frames);
    }
    if (fChanged) fChanged();
}

void TButtonGlyph::SetNumGlyphs(TNumGlyphs n) {
    // Out-of-range values are clamped rather than refused, and an unchanged count fires no
    // callback.
    n = std::clamp(n, 1, 4);
    if (n == fNumGlyphs) return;
    fNumGlyphs = n;
    if (fChanged) fChanged();
}

TPoint TButtonGlyph::FrameSize() const {
    if (fGlyph->Empty()) return {0, 0};
    // Each frame is one slice of the strip's width; an empty picture has no frame at all.
    return {fGlyph->Width() / fNumGlyphs, fGlyph->Height()};
}

// The state's numeric value is the frame index. A missing frame falls back to frame 0, and a
// missing disabled frame is synthesised. With 2 frames, bsDown uses the up frame and bsExclusive
// (index 3) also falls back to frame 0. With 1 frame, bsDisabled gets a generated grey copy of
// frame 0.
std::unique_ptr<TBitmap> TButtonGlyph::FrameFor(TButtonState state) const {
    if (fGlyph->Empty()) return nullptr;
    TPoint size = FrameSize();
    if (state == bsDown && fNumGlyphs < 3) state = bsUp;
    int index = static_cast<int>(state);
    // Decided before the index falls back, because the index check would otherwise turn the
    // disabled state into frame 0 and the grey copy would never be made.
    bool makeDisabled = state == bsDisabled && fNumGlyphs < 2;
    if (index >= fNumGlyphs) index = 0;
    auto frame = std::make_unique<TBitmap>(size.X, size.Y);
    for (int y = 0; y < size.Y; ++y)
        for (int x = 0; x < size.X; ++x) frame->SetPixel(x, y, fGlyph->Pixel(index * size.X + x, y));
    // The frame keeps the picture's transparent colour (the strip's bottom-left pixel by default).
    frame->SetTransparentColor(fGlyph->TransparentColor());
    // The frame is transparent by default; Draw turns this off when the caller asks for an opaque
    // glyph.
    frame->SetTransparent(true);
    if (makeDisabled) return CreateDisabledGlyph(*frame);
    return frame;
}

// Measures the caption, lays out glyph and text, moves both by the pressed offset, then draws. It
// returns the final text rectangle so the caller can draw a focus frame around the caption.
TRect TButtonGlyph::Draw(TCanvas& canvas, const TRect& client, TPoint offset, const std::string& caption,
                         TButtonLayout layout, int margin, int spacing, TButtonState state, bool transparent) const {
    // The hotkey marker is stripped before measuring, since it takes no width on screen. An empty
    // caption measures as zero, which also sets spacing to 0 in the layout.
    TTextSize text = caption.empty() ? TTextSize{} : canvas.TextExtent(StripHotkey(caption));
    TButtonLayoutResult r = CalcButtonLayout(client, FrameSize(), {text.cx, text.cy}, layout, margin, spacing);
    r.GlyphPos.X += offset.X;
    r.GlyphPos.Y += offset.Y;
    r.TextRect = OffsetRect(r.TextRect, offset.X, offset.Y);
    if (auto frame = FrameFor(state)) {
        if (!transparent) frame->SetTransparent(false);
        canvas.Draw(r.GlyphPos.X, r.GlyphPos.Y, frame.get());
    }
    if (!caption.empty()) {
        canvas.Brush()->SetStyle(bsClear);
        TRect tr = r.TextRect;
        // A disabled caption is drawn twice: first in highlight, one pixel down and right, then in
        // shadow at its real place, which gives an engraved look.
        if (state == bsDisabled) {
            TRect shifted = OffsetRect(tr, 1, 1);
            canvas.Font()->SetColor(clBtnHighlight);
            canvas.DrawText(caption, shifted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            canvas.Font()->SetColor(clBtnShadow);
        }
        canvas.DrawText(caption, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    return r.TextRect;
}

namespace {
// The raised (or, down, sunken) face of a push button.
void DrawButtonFace(TCanvas& c, const TRect& r, bool down, bool outerFrame) {
    // The face is filled first. The optional one-pixel window-frame border then shrinks the bevel
    // area by one pixel on every side.
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(clBtnFace);
    c.FillRect(r);
    TRect in = r;
    if (outerFrame) {
        c.Brush()->SetColor(clWindowFrame);
        c.FrameRect(in);
        in = InflateRect(in, -1, -1);
    }
    auto line = [&](int x1, int y1, int x2, int y2, TColor color) {
        c.Pen()->SetColor(color);
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    // Pressing swaps the bevel colours, so the light edge moves from top-left to bottom-right and
    // the face looks sunken.
    TColor topLeft = down ? clBtnShadow : clBtnHighlight, bottomRight = down ? clBtnHighlight : clBtnShadow;
    line(in.Left, in.Bottom - 1, in.Left, in.Top, topLeft);
    line(in.Left, in.Top, in.Right, in.Top, topLeft);
    line(in.Right - 1, in.Top, in.Right - 1, in.Bottom, bottomRight);
    line(in.Left, in.Bottom - 1, in.Right, in.Bottom - 1, bottomRight);
}
}  // namespace

// ---- TSpeedButton ------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TSpeedButton, TGraphicControl) {
    // Registers the streamed properties and their defaults. Only values that differ from these
    // defaults need to be stored. Spacing defaults to 4 and Margin to -1, which centres the glyph
    // and caption.
    b.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(0);
    b.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    b.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(0);
    b.Publish({"Anchors", "Caption", "Enabled"});
    b.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(0);
    b.Publish({"Font"});
    b.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    b.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
    b.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
    b.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Type(TypeNumGlyphs()).Default(1);
    b.Publish({"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
    b.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
    b.Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).Default(1);
    b.Publish({"Visible", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    b.Message(CM_DIALOGCHAR, &TSpeedButton::CMDialogChar);
}

// Any change to the glyph only needs a repaint of this button, so the callback invalidates it.
TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), fGlyph([this] { Invalidate(); }) {
    fWidth = 23;
    fHeight = 22;
    fControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
    fColor = clBtnFace;
    fParentColor = false;
}

TSpeedButton::~TSpeedButton() = default;

// A disabled button always paints as disabled, whatever its press state.
TButtonState TSpeedButton::State() const { return fEnabled ? fState : bsDisabled; }

// Changing AllowAllUp or GroupIndex is passed to the rest of the group, so all buttons in a group
// share one AllowAllUp setting.
void TSpeedButton::SetAllowAllUp(bool v) {
    if (v == fAllowAllUp) return;
    fAllowAllUp = v;
    UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int v) {
    if (v == fGroupIndex) return;
    fGroupIndex = v;
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool v) {
    // A button outside any group (index 0) can never stay down.
    if (fGroupIndex == 0) v = false;
    if (v == fDown) return;
    // A down button in a group cannot be raised unless AllowAllUp is set, so a group without it
    // always keeps exactly one button down once one has been pressed.
    if (fDown && !fAllowAllUp) return;
    fDown = v;
    fState = v ? bsExclusive : bsUp;
    Invalidate();
    // Only pressing a button needs the others raised; raising one leaves the rest alone.
    if (v) UpdateExclusive();
}

// Calls ButtonPressed on every speed button under the same parent, including this one;
// ButtonPressed itself skips the sender and other groups. Without a parent or a group there is
// nobody to tell.
void TSpeedButton::UpdateExclusive() {
    if (fGroupIndex == 0 || !fParent) return;
    // The sibling list is copied first, so the loop does not rely on the parent's list staying
    // unchanged while the buttons repaint.
    std::vector<TControl*> siblings = fParent->ControlList();
    for (TControl* c : siblings)
        if (auto* s = dynamic_cast<TSpeedButton*>(c)) s->ButtonPressed(this);
}

void TSpeedButton::ButtonPressed(TSpeedButton* sender) {
    if (sender == this || sender->fGroupIndex != fGroupIndex) return;
    // If the sender is down, any other down button in its group is raised without going through
    // SetDown, whose AllowAllUp rule would refuse it.
    if (sender->fDown && fDown) {
        fDown = false;
        fState = bsUp;
        Invalidate();
    }
    // The group's AllowAllUp follows the sender, which is how SetAllowAllUp reaches the whole
    // group.
    fAllowAllUp = sender->fAllowAllUp;
}

void TSpeedButton::SetFlat(bool v) {
    if (v == fFlat) return;
    fFlat = v;
    Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout v) {
    if (v == fLayout) return;
    fLayout = v;
    Invalidate();
}
void TSpeedButton::SetMargin(int v) {
    // Margin values below -1 are ignored; -1 itself means centre.
    if (v == fMargin || v < -1) return;
    fMargin = v;
    Invalidate();
}
void TSpeedButton::SetSpacing(int v) {
    if (v == fSpacing) return;
    fSpacing = v;
    Invalidate();
}
void TSpeedButton::SetTransparent(bool v) {
    if (v == fTransparent) return;
    fTransparent = v;
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    // Only a left press on an enabled button starts a press. A button already down keeps its
    // exclusive look rather than showing the transient pressed frame.
    if (button != mbLeft || !fEnabled) return;
    if (!fDown) {
        fState = bsDown;
        Invalidate();
    }
    // Marks a press that the next MouseUp must finish; releases without a matching press are
    // ignored there.
    fDragging = true;
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The watch reports when the button is freed during the base handler, for example by an
    // OnMouseUp handler, so nothing further touches this object in that case.
    TComponentWatch w(this);
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!w.Target || !fDragging) return;
    fDragging = false;
    // A release counts as a click only inside the button.
    bool doClick = x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight();
    // A button outside any group springs back up. The hover flag is cleared as well, so a flat
    // button drops its raised face until the mouse enters again.
    if (fGroupIndex == 0) {
        fState = bsUp;
        fMouseInControl = false;
        Invalidate();
    } else if (doClick) {
        // A grouped button toggles on click; SetDown may refuse to raise it when AllowAllUp is
        // off.
        SetDown(!fDown);
    } else {
        // Released outside a group button: a button that was down gets its exclusive look back
        // instead of the pressed one.
        if (fDown) fState = bsExclusive;
        Invalidate();
    }
    if (doClick) Click();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::WndProc(TMessage& msg) {
    // Hover is tracked only while the button is enabled. Only flat buttons change appearance on
    // hover, so only they repaint here.
    if (msg.Msg == CM_MOUSEENTER || msg.Msg == CM_MOUSELEAVE) {
        bool in = msg.Msg == CM_MOUSEENTER;
        if (in != fMouseInControl && fEnabled) {
            fMouseInControl = in;
            if (fFlat) Invalidate();
        }
    }
    TGraphicControl::WndProc(msg);
}

void TSpeedButton::CMDialogChar(TMessage& msg) {
    // The key from the message is matched against the caption's accelerator. The button must also
    // be enabled, visible and on a showing parent. A result of 1 marks the key as handled.
    if (IsAccel(static_cast<char>(msg.WParam), fText) && fEnabled && fVisible && fParent && fParent->Showing()) {
        Click();
        msg.Result = 1;
    }
}

void TSpeedButton::Paint(TCanvas& canvas) {
    TButtonState state = State();
    canvas.Font()->Assign(Font());
    TRect r{0, 0, fWidth, fHeight};
    bool pressed = state == bsDown || state == bsExclusive;
    // A normal button always shows its face and keeps a two-pixel bevel. A flat button shows a
    // face only while pressed or hovered, otherwise fills with its colour unless transparent, and
    // keeps one pixel.
    if (!fFlat) {
        DrawButtonFace(canvas, r, pressed, false);
        r = InflateRect(r, -2, -2);
    } else {
        if (pressed || (fMouseInControl && state != bsDisabled)) {
            DrawButtonFace(canvas, r, pressed, false);
        } else if (!fTransparent) {
            canvas.Brush()->SetStyle(bsSolid);
            canvas.Brush()->SetColor(fColor);
            canvas.FillRect(r);
        }
        r = InflateRect(r, -1, -1);
    }
    // Pressed buttons draw their content one pixel down and right, so it seems to sink with the
    // face.
    TPoint offset = pressed ? TPoint{1, 1} : TPoint{0, 0};
    fGlyph.Draw(canvas, r, offset, fText, fLayout, fMargin, fSpacing, state, fTransparent);
}

// ---- Standard kinds ----------------------------------------------------------------------------

namespace {
// Resource names in TBitBtnKind order; index 0 is bkCustom, which has no picture.
const char* const kKindResource[] = {"", "BBOK", "BBCANCEL", "BBHELP", "BBYES", "BBNO",
                                     "BBCLOSE", "BBABORT", "BBRETRY", "BBIGNORE", "BBALL"};

// The built-in pictures: 16 x 16 signs on olive (the transparent colour), drawn with the pen.
void DrawKindSign(TCanvas& c, TBitBtnKind kind) {
    // Each kind is drawn with pen strokes on a 16 x 16 cell. OK and Yes share a green check, and
    // All adds a second, thinner check. Cancel is a red cross, No and Abort share a red octagon,
    // with No adding a slash, and Close is built from filled rectangles.
    auto pen = [&](TColor color, int width) {
        c.Pen()->SetColor(color);
        c.Pen()->SetWidth(width);
    };
    auto line = [&](int x1, int y1, int x2, int y2) {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    auto check = [&](int dx) {
        pen(clGreen, 2);
        line(2 + dx, 8, 6 + dx, 12);
        line(6 + dx, 12, 13 + dx, 3);
    };
    switch (kind) {
        case bkOK:
        case bkYes: check(0); break;
        case bkAll:
            check(-1);
            pen(clGreen, 1);
            line(6, 8, 8, 10);
            line(8, 10, 14, 3);
            break;
        case bkCancel:
            pen(clRed, 2);
            line(3, 3, 12, 12);
            line(12, 3, 3, 12);
            break;
        case bkNo:
        case bkAbort:
            pen(clRed, 2);
            line(5, 2, 10, 2);
            line(13, 5, 13, 10);
            line(10, 13, 5, 13);
            line(2, 10, 2, 5);
            line(5, 2, 2, 5);
            line(10, 2, 13, 5);
            line(13, 10, 10, 13);
            line(2, 10, 5, 13);
            if (kind == bkNo) line(4, 11, 11, 4);
            break;
        case bkHelp:
            pen(clNavy, 2);
            line(4, 4, 7, 2);
            line(7, 2, 11, 4);
            line(11, 4, 8, 8);
            line(8, 8, 8, 10);
            line(8, 13, 8, 14);
            break;
        case bkClose:
            c.Brush()->SetColor(clMaroon);
            c.FillRect({4, 1, 12, 15});
            c.Brush()->SetColor(clYellow);
            c.FillRect({9, 7, 11, 9});
            break;
        case bkRetry:
            pen(clGreen, 2);
            line(3, 8, 3, 4);
            line(3, 4, 12, 4);
            line(12, 4, 12, 12);
            line(12, 12, 5, 12);
            line(5, 12, 7, 10);
            break;
        case bkIgnore:
            pen(clNavy, 2);
            line(3, 12, 12, 3);
            line(8, 3, 12, 3);
            line(12, 3, 12, 7);
            break;
        case bkCustom: break;
    }
}
}  // namespace

// A bitmap resource with the kind's name is used as it is. Without one, a 32 x 16 strip is built:
// the drawn sign on olive as frame 0 (up), and its embossed grey copy as frame 1 (disabled). This
// matches the two frames SetKind sets. bkCustom has no picture and gives null.
std::unique_ptr<TBitmap> BitBtnGlyph(TBitBtnKind kind) {
    if (kind == bkCustom) return nullptr;
    auto bmp = std::make_unique<TBitmap>();
    if (FindResource(kKindResource[kind], TResourceKind::Bitmap)) {
        bmp->LoadFromResourceName(kKindResource[kind]);
        return bmp;
    }
    TBitmap frame(16, 16);
    frame.Fill(clOlive);
    DrawKindSign(*frame.Canvas(), kind);
    // The sign's background colour must be transparent before CreateDisabledGlyph reads it, or the
    // whole cell would count as shape and turn solid shadow.
    frame.SetTransparentColor(clOlive);
    std::unique_ptr<TBitmap> disabled = CreateDisabledGlyph(frame);
    bmp->SetSize(32, 16);
    // The two frames are copied side by side by hand, in pixel order, into the strip.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bmp->SetPixel(x, y, frame.Pixel(x, y));
            bmp->SetPixel(16 + x, y, disabled->Pixel(x, y));
        }
    return bmp;
}

std::string BitBtnCaption(TBitBtnKind kind) {
    // Captions in kind order; an entry with a hotkey marker gives that letter as the accelerator.
    // bkCustom's empty caption means SetKind leaves the caption alone.
    static const char* const captions[] = {"", "OK", "Cancel", "&Help", "&Yes", "&No", "&Close", "Abort", "&Retry",
                                           "&Ignore", "&All"};
    return captions[kind];
}

TModalResult BitBtnModalResult(TBitBtnKind kind) {
    // Help and Close give no modal result; Close is handled in Click by closing the form instead.
    static const TModalResult results[] = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo,
                                           mrNone, mrAbort, mrRetry, mrIgnore, mrAll};
    return results[kind];
}

// ---- TBitBtn -----------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TBitBtn, TButton) {
    // Registers the properties and defaults. Kind defaults to bkCustom, so a button with no
    // standard kind stores none.
    b.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
    b.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
    b.Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
    b.Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
    b.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Type(TypeNumGlyphs()).Default(1);
    b.Property("Style", &TBitBtn::Style, &TBitBtn::SetStyle).Default(bsAutoDetect);
    b.Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
    b.Publish({"WordWrap"});
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), fGlyph([this] { Invalidate(); }) {}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(TBitmap* bitmap) { fGlyph.SetGlyph(bitmap); }

// The kind is checked against the current Default, Cancel and ModalResult. It falls back to
// bkCustom once any of these no longer matches what the kind sets. For example, a bkOK button
// whose ModalResult was changed to mrNone reports bkCustom from then on.
TBitBtnKind TBitBtn::Kind() const {
    if (fKind != bkCustom) {
        bool isDefault = fKind == bkOK || fKind == bkYes;
        bool isCancel = fKind == bkCancel || fKind == bkNo;
        if (isDefault != fDefault || isCancel != fCancel || fModalResult != BitBtnModalResult(fKind)) fKind = bkCustom;
    }
    return fKind;
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    if (kind == fKind) return;
    // A standard kind sets Default, Cancel, caption, modal result and a two-frame picture.
    // Choosing bkCustom keeps all of these as they are and only records the kind.
    if (kind != bkCustom) {
        SetDefault(kind == bkOK || kind == bkYes);
        SetCancel(kind == bkCancel || kind == bkNo);
        // While loading, a stored caption wins over the kind's.
        if ((!IsLoading() || fText.empty()) && !BitBtnCaption(kind).empty()) SetCaption(BitBtnCaption(kind));
        SetModalResult(BitBtnModalResult(kind));
        // The temporary strip is freed at the end of this block; the glyph holds its own copy by
        // then.
        std::unique_ptr<TBitmap> glyph = BitBtnGlyph(kind);
        fGlyph.SetGlyph(glyph.get());
        fGlyph.SetNumGlyphs(2);
    }
    fKind = kind;
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout v) {
    if (v == fLayout) return;
    fLayout = v;
    Invalidate();
}
void TBitBtn::SetMargin(int v) {
    if (v == fMargin || v < -1) return;
    fMargin = v;
    Invalidate();
}
void TBitBtn::SetSpacing(int v) {
    if (v == fSpacing) return;
    fSpacing = v;
    Invalidate();
}
void TBitBtn::SetStyle(TButtonStyle v) {
    if (v == fStyle) return;
    fStyle = v;
    Invalidate();
}

void TBitBtn::Click() {
    // A Close button on a form closes that form and skips the normal click, so its OnClick does
    // not run. Without a parent form it clicks as usual.
    if (Kind() == bkClose) {
        if (TCustomForm* f = GetParentForm(this)) {
            f->Close();
            return;
        }
    }
    TButton::Click();
}

void TBitBtn::Paint(TCanvas& canvas) {
    canvas.Font()->Assign(Font());
    TRect r{0, 0, fWidth, fHeight};
    bool focused = Focused();
    // The outer black frame marks the button that is focused or default.
    DrawButtonFace(canvas, r, false, focused || fDefault);
    TRect inner = InflateRect(r, -3, -3);
    // The bitmap button has no pressed or exclusive glyph state here; it uses only up and
    // disabled.
    TButtonState state = fEnabled ? bsUp : bsDisabled;
    TRect text = fGlyph.Draw(canvas, inner, {0, 0}, fText, fLayout, fMargin, fSpacing, state, true);
    // The focus frame surrounds the caption's own rectangle, two pixels larger on each side.
    if (focused) canvas.DrawFocusRect(InflateRect(text, 2, 2));
}

}  // namespace plat
