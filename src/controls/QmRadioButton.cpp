/*
 * Radio button shown as the system's native radio look, with its caption painted by this class. A
 * file-level object registers Paint as the painter for that look when the library loads and
 * removes it when the library unloads. Paint fills and frames the area to the right of an indent
 * chosen from the font size, then draws the caption there.
 */
#include "controls/QmRadioButton.h"

#include "platform/classes/Messages.h"
#include "platform/forms/WidgetSet.h"
#include "platform/graphics/Canvas.h"

using namespace plat;

namespace qm {

PLAT_REGISTER_CLASS(TQmRadioButton, TButtonControl) {
    // Alignment is streamed through the left-or-right type, with right-justified as the stored
    // default.
    b.Property("Alignment", &Self::Alignment, &Self::SetAlignment).Type(TypeLeftRight()).Default(taRightJustify);
    b.Property("Checked", &Self::Checked, &Self::SetChecked).Default(0);
    b.Publish({"Anchors", "Caption", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font",
               "Hint", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
               "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock",
               "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown",
               "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
    // Accelerator characters and 3-D style changes are routed to the two handlers below.
    b.Message(CM_DIALOGCHAR, &Self::CMDialogChar);
    b.Message(CM_CTL3DCHANGED, &Self::CMCtl3DChanged);
}

namespace {
// Shown as the system's radio button (the circle), its caption painted over it by Paint; for as
// long as the library is loaded.
struct TNativeRadioLook {
    TNativeRadioLook() {
        RegisterNativeLook(TQmRadioButton::StaticClass(), TNativeLook::RadioButton,
                           [](TControl& c, TCanvas& canvas) { static_cast<TQmRadioButton&>(c).Paint(canvas); });
    }
    ~TNativeRadioLook() { UnregisterNativeLook(TQmRadioButton::StaticClass()); }
} gNativeRadioLook;
}  // namespace

TQmRadioButton::TQmRadioButton(TComponent* owner) : TButtonControl(owner) { InitRadioButton(); }

// Only buttons of this class make a group: a TRadioButton beside it keeps its check.
void TQmRadioButton::SetChecked(bool value) { SetRadioChecked(fChecked, value, StaticClass()); }

void TQmRadioButton::SetAlignment(TAlignment a) {
    if (a == fAlignment) return;
    fAlignment = a;
    // The system's button takes its text side at creation: a new window.
    if (HandleAllocated()) Changed(TPeerChange::Style);
    Invalidate();
}

void TQmRadioButton::EnabledChanged() {
    TButtonControl::EnabledChanged();
    Invalidate();
}

void TQmRadioButton::CMDialogChar(TMessage& msg) { FocusOnAccel(msg); }

void TQmRadioButton::CMCtl3DChanged(TMessage& msg) {
    // The inherited handling runs first. A window that already exists is then rebuilt so the new
    // style takes effect.
    InheritedMessage(msg, StaticClass());
    if (HandleAllocated()) Changed(TPeerChange::Style);
}

// Maps a font size in points to a pixel indent using the first range that holds it. Size 9 gives
// 19 and size 50 gives 31. Any size outside 1 to 80 gives 44.
int TQmRadioButton::CaptionIndent(int points) {
    struct Step {
        int From, To, Indent;
    };
    static const Step table[] = {{1, 8, 17},   {9, 15, 19},  {16, 17, 20}, {18, 23, 21}, {24, 29, 23}, {30, 35, 25},
                                 {36, 41, 27}, {42, 43, 29}, {44, 60, 31}, {61, 80, 39}};
    for (const Step& s : table)
        if (points >= s.From && points <= s.To) return s.Indent;
    return 44;
}

void TQmRadioButton::Paint(TCanvas& canvas) {
    TRect client = ClientRect();
    const int x = client.Left + CaptionIndent(fFont->Size());
    // The filled and framed area extends 4 pixels past the client rectangle at the top, right and
    // bottom, and starts 4 pixels before the caption on the left.
    TRect area{x - 4, client.Top - 4, client.Right + 4, client.Bottom + 4};
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(fColor);
    canvas.FillRect(area);
    canvas.FrameRect(area);
    canvas.SetFont(fFont.get());
    // A clear brush lets the text draw over the fill just made.
    canvas.Brush()->SetStyle(bsClear);
    TRect r{x, client.Top, client.Right, client.Bottom};
    canvas.DrawText(fText, r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

}  // namespace qm
