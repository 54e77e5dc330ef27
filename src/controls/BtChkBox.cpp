/*
 * Implements a check box drawn with bitmaps. Each of the three states has its own glyph, and a
 * glyph may hold one or two side-by-side frames; the second frame is drawn when the control is
 * disabled. Glyphs start as built-in pictures, and assigning one recounts its frames from width
 * and height. State, alignment, focus, font and glyph changes invalidate, so Paint redraws the
 * caption and glyph. Clicks, the space key and the caption's accelerator all change the state
 * through Toggle.
 */
#include "controls/BtChkBox.h"

#include <algorithm>

#include "platform/classes/Messages.h"
#include "platform/graphics/Canvas.h"

using namespace plat;

namespace qm {

PLAT_REGISTER_CLASS(TBitCheckBox, TCustomControl) {
    b.Property("Alignment", &Self::Alignment, &Self::SetAlignment).Type(TypeLeftRight()).Default(taRightJustify);
    b.Property("AllowGrayed", &Self::AllowGrayed, &Self::SetAllowGrayed).Default(0);
    b.Property("Checked", &Self::Checked, &Self::SetChecked).Default(0);
    b.Property("State", &Self::State, &Self::SetState).Default(cbUnchecked);
    b.Property("CheckedGlyph", &Self::CheckedGlyph, &Self::SetCheckedGlyph);
    b.Property("UncheckedGlyph", &Self::UncheckedGlyph, &Self::SetUncheckedGlyph);
    b.Property("GrayedGlyph", &Self::GrayedGlyph, &Self::SetGrayedGlyph);
    b.Property("CheckedNumGlyphs", &Self::CheckedNumGlyphs, &Self::SetCheckedNumGlyphs).Default(1);
    b.Property("UncheckedNumGlyphs", &Self::UncheckedNumGlyphs, &Self::SetUncheckedNumGlyphs).Default(1);
    b.Property("GrayedNumGlyphs", &Self::GrayedNumGlyphs, &Self::SetGrayedNumGlyphs).Default(1);
    b.Publish({"Anchors", "Caption", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font",
               "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Hint",
               "TabOrder", "TabStop", "Visible", "OnClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag",
               "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnStartDock", "OnStartDrag"});
    b.Message(CM_DIALOGCHAR, &Self::CMDialogChar);
    b.Message(CM_CTL3DCHANGED, &Self::CMCtl3DChanged);
}

namespace {

// Pixel art of the default pictures: a sunken 13 x 13 box on a fuchsia background (the bottom
// row is background, so the bottom-left pixel names the transparent colour).
const char* const kBox[14] = {
    ".GGGGGGGGGGGGW.....", ".GKKKKKKKKKKSW.....", ".GKiiiiiiiiiSW.....", ".GKiiiiiiiiiSW.....",
    ".GKiiiiiiiiiSW.....", ".GKiiiiiiiiiSW.....", ".GKiiiiiiiiiSW.....", ".GKiiiiiiiiiSW.....",
    ".GKiiiiiiiiiSW.....", ".GKiiiiiiiiiSW.....", ".GKiiiiiiiiiSW.....", ".GSSSSSSSSSSSW.....",
    ".WWWWWWWWWWWWW.....", "...................",
};
// The check mark inside the 9 x 9 interior (rows 2..10, columns 3..11).
const char* const kMark[9] = {
    ".........", ".......x.", "......xx.", ".x...xxx.", ".xx.xxx..", ".xxxxx...", "..xxx....", "...x.....", ".........",
};

}  // namespace

// Builds a 19 x 14 picture from kBox. Cells marked 'i' take the interior colour; for the checked
// and grayed states, cells under an x of kMark take the mark colour, with kMark offset by row 2
// and column 3. Every other character stays fuchsia.
std::unique_ptr<TBitmap> TBitCheckBox::DefaultGlyph(TCheckBoxState which) {
    auto bmp = std::make_unique<TBitmap>(19, 14);
    // Grayed uses a silver interior with a gray mark; the other states use white with black.
    const TColor interior = which == cbGrayed ? clSilver : clWhite;
    const TColor mark = which == cbGrayed ? clGray : clBlack;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 19; ++x) {
            TColor c = clFuchsia;
            switch (kBox[y][x]) {
                case 'G': c = clGray; break;
                case 'K': c = clBlack; break;
                case 'S': c = clSilver; break;
                case 'W': c = clWhite; break;
                case 'i':
                    c = interior;
                    if (which != cbUnchecked && kMark[y - 2][x - 3] == 'x') c = mark;
                    break;
                default: break;
            }
            bmp->SetPixel(x, y, c);
        }
    return bmp;
}

TBitCheckBox::TBitCheckBox(TComponent* owner) : TCustomControl(owner) {
    fWidth = 97;
    fHeight = 17;
    fTabStop = true;
    fParentColor = true;
    fControlStyle = TControlStyle{csSetCaption, csClickEvents, csCaptureMouse};
    const TNotifyEvent handlers[3] = {TNotifyEvent::Of<&TBitCheckBox::UncheckedChanged>(this),
                                      TNotifyEvent::Of<&TBitCheckBox::CheckedChanged>(this),
                                      TNotifyEvent::Of<&TBitCheckBox::GrayedChanged>(this)};
    // Handlers are attached only after the default pictures are built, so construction raises no
    // OnChange. Glyph index i is the TCheckBoxState of the same value.
    for (int i = 0; i < 3; ++i) {
        fGlyphs[i] = DefaultGlyph(static_cast<TCheckBoxState>(i));
        fGlyphs[i]->OnChange = handlers[i];
    }
}

TBitCheckBox::~TBitCheckBox() {
    // Detaches the handlers so that glyph changes from here on no longer reach the control.
    for (auto& g : fGlyphs) g->OnChange = {};
}

void TBitCheckBox::SetState(TCheckBoxState s) {
    if (s == fState) return;
    fState = s;
    Invalidate();
}

void TBitCheckBox::SetAlignment(TAlignment a) {
    if (a == fAlignment) return;
    fAlignment = a;
    Invalidate();
}

void TBitCheckBox::SetGlyph(TCheckBoxState which, TBitmap* b) {
    TBitmap& g = *fGlyphs[which];
    // A null or empty bitmap restores the built-in picture for that state instead of leaving the
    // glyph blank.
    if (b == nullptr || b->Empty()) {
        auto def = DefaultGlyph(which);
        g.Assign(def.get());
    } else {
        g.Assign(b);
    }
    // Assign raised OnChange, which recounted the frames. The default picture (19 x 14) is no
    // whole multiple of its height, so a cleared glyph keeps the frame count it had.
}

void TBitCheckBox::GlyphChanged(TCheckBoxState which) {
    const TBitmap& g = *fGlyphs[which];
    // A picture of height 0 has no frames to count.
    if (g.Height() > 0 && g.Width() % g.Height() == 0) SetNumGlyphs(which, g.Width() / g.Height());
    Invalidate();
}

void TBitCheckBox::SetNumGlyphs(TCheckBoxState which, int n) {
    // Only one or two frames are used: a 56 x 14 strip counts 4 and is held as 2.
    n = std::clamp(n, 1, 2);
    if (fNumGlyphs[which] == n) return;
    fNumGlyphs[which] = n;
    Invalidate();
}

void TBitCheckBox::Toggle() {
    switch (fState) {
        // Without AllowGrayed the box alternates between unchecked and checked; with it, the order
        // is unchecked, grayed, checked. A grayed box always goes to checked.
        case cbUnchecked: SetState(fAllowGrayed ? cbGrayed : cbChecked); break;
        case cbChecked: SetState(cbUnchecked); break;
        case cbGrayed: SetState(cbChecked); break;
    }
}

void TBitCheckBox::Click() {
    // The state changes before the inherited Click, so OnClick handlers see the new state.
    Toggle();
    TCustomControl::Click();
}

void TBitCheckBox::DefaultKeyDown(uint16_t key, TShiftState shift) {
    // Only a space with no Shift, Ctrl or Alt held toggles.
    if (key == VK_SPACE && shift.Empty()) Click();
}

// Focus changes repaint, drawing or erasing the focus rectangle around the caption.
void TBitCheckBox::DoEnter() {
    Invalidate();
    TCustomControl::DoEnter();
}

void TBitCheckBox::DoExit() {
    Invalidate();
    TCustomControl::DoExit();
}

void TBitCheckBox::EnabledChanged() {
    TCustomControl::EnabledChanged();
    Invalidate();
}

void TBitCheckBox::FontChanged() {
    TCustomControl::FontChanged();
    Invalidate();
}

void TBitCheckBox::CMDialogChar(TMessage& msg) {
    // The character must be an accelerator of the caption and the control must accept focus;
    // Result 1 marks the message handled.
    if (IsAccel(static_cast<char>(msg.WParam), fText) && CanFocus()) {
        TComponentWatch w(this);
        SetFocus();
        // SetFocus can run other handlers, so Toggle is skipped when the watch's target no longer
        // holds the control.
        if (w.Target) Toggle();
        msg.Result = 1;
    }
}

void TBitCheckBox::CMCtl3DChanged(TMessage& msg) {
    InheritedMessage(msg, StaticClass());
    Invalidate();
}

TRect TBitCheckBox::CaptionRect(TCanvas& canvas) const {
    canvas.SetFont(fFont.get());
    const TBitmap& g = *fGlyphs[fState];
    // The glyph width is one frame: a 38-pixel strip of 2 frames is 19 wide, so a right-justified
    // caption starts at 23.
    const int w = g.Width() / fNumGlyphs[fState];
    TRect client = ClientRect();
    TTextSize ext = canvas.TextExtent(fText);
    // An ampersand marks the accelerator and is not drawn, so its width is taken off the caption
    // width.
    int amp = fText.find('&') != std::string::npos ? canvas.TextWidth("&") : 0;
    TRect r;
    r.Left = fAlignment == taRightJustify ? w + 4 : 1;
    r.Right = r.Left + ext.cx - amp;
    // Centred vertically, raised by 2 and made 3 pixels taller than the text, then clipped to the
    // client area.
    r.Top = (client.Height() - ext.cy) / 2 - 2;
    r.Bottom = r.Top + ext.cy + 3;
    r.Left = std::max(r.Left, client.Left);
    r.Top = std::max(r.Top, client.Top);
    r.Right = std::min(r.Right, client.Right);
    r.Bottom = std::min(r.Bottom, client.Bottom);
    return r;
}

void TBitCheckBox::Paint(TCanvas& canvas) {
    TRect client = ClientRect();
    canvas.Brush()->SetColor(fColor);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.FillRect(client);

    TRect cap = CaptionRect(canvas);
    canvas.Brush()->SetStyle(bsClear);
    const unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    if (fEnabled) {
        canvas.Font()->SetColor(fFont->Color());
        TRect r = cap;
        canvas.DrawText(fText, r, flags);
    } else {
        // With Ctl3D, a disabled caption is first drawn in highlight one pixel down and right; the
        // gray text drawn next overlays it for an etched look.
        if (fCtl3D) {
            TRect r{cap.Left + 1, cap.Top + 1, cap.Right + 1, cap.Bottom + 1};
            canvas.Font()->SetColor(clBtnHighlight);
            canvas.DrawText(fText, r, flags);
        }
        TRect r = cap;
        canvas.Font()->SetColor(clGrayText);
        canvas.DrawText(fText, r, flags);
    }
    if (Focused()) {
        // One pixel larger than the caption on each side, but never outside the client area.
        TRect f{std::max(cap.Left - 1, client.Left), std::max(cap.Top - 1, client.Top),
                std::min(cap.Right + 1, client.Right), std::min(cap.Bottom + 1, client.Bottom)};
        canvas.Brush()->SetStyle(bsSolid);
        canvas.DrawFocusRect(f);
    }

    const TBitmap& g = *fGlyphs[fState];
    const int frames = fNumGlyphs[fState];
    const int w = g.Width() / frames;
    // Nothing is drawn for an empty glyph or one narrower than its frame count; the second frame
    // is chosen only when disabled and two frames exist.
    if (w <= 0 || g.Height() <= 0) return;
    const int frame = (!fEnabled && frames == 2) ? 1 : 0;
    TBitmap pic(w, g.Height());
    // The chosen frame is copied row by row into its own bitmap, so only that frame is drawn,
    // keeping the source's transparent colour.
    for (int y = 0; y < g.Height(); ++y)
        std::copy_n(g.ScanLine(y) + frame * w, w, pic.ScanLine(y));
    pic.SetTransparentColor(g.TransparentColor());
    pic.SetTransparent(true);
    // Right-justified puts the glyph at the left edge with the caption after it; otherwise the
    // glyph sits at the right edge.
    const int x = fAlignment == taRightJustify ? 0 : client.Width() - w;
    // Centred vertically: a 14-high glyph in the 17-high default control is drawn at y 1.
    canvas.Draw(x, (client.Height() - g.Height()) / 2, &pic);
}

}  // namespace qm
