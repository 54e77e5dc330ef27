/*
 * Keeps the global input state (focused control, mouse capture, modifier keys, left/middle/right
 * buttons) and maps handle numbers to the windowed controls that own them. The control tree is
 * built on top of that state: TControl holds bounds, parent-following properties and mouse
 * handling, and TWinControl adds children, tab order, focus, keyboard routing, alignment, anchors
 * and scrolling. Every message goes through Perform, then the replaceable WindowProc, then
 * WndProc, and finally Dispatch. PressKey, TypeText and ClickAt drive that same path from code.
 * Keys go first as CN_ messages that the form or a menu may consume, and only then as WM_ messages
 * to the control.
 */
#include "platform/forms/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/forms/Forms.h"

namespace plat {

PLAT_DEFINE_ENUM(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom")
PLAT_DEFINE_ENUM(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
PLAT_DEFINE_SET(TAnchors, TAnchorKind)
PLAT_DEFINE_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle")
PLAT_DEFINE_ENUM(TDragMode, "dmManual", "dmAutomatic")
PLAT_DEFINE_ENUM(TDragKind, "dkDrag", "dkDock")
PLAT_DEFINE_ENUM(TDragState, "dsDragEnter", "dsDragLeave", "dsDragMove")
PLAT_DEFINE_ENUM(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")
PLAT_DEFINE_ENUM(TBiDiMode, "bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly")

const TTypeInfo* TypeCursor() {
    // Built once, on the first call, as a function-local static. The range -32768..32767 also
    // admits cursor numbers that have no name here.
    static const TTypeInfo* t = MakeIntegerType(
        "TCursor",
        {{crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"},
         {crIBeam, "crIBeam"}, {crSize, "crSize"}, {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},
         {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"},
         {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"}, {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"},
         {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"}, {crAppStart, "crAppStart"},
         {crHelp, "crHelp"}, {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"}},
        -32768, 32767);
    return t;
}
const TTypeInfo* TypeCaption() {
    static const TTypeInfo* t = NamedType("TCaption", tkLString);
    return t;
}
const TTypeInfo* TypeTabOrder() {
    // -1 is the lowest allowed value, the same value TabOrder() returns for a control that has no
    // place in a tab list.
    static const TTypeInfo* t = MakeIntegerType("TTabOrder", {}, -1, 32767);
    return t;
}
const TTypeInfo* TypeModalResult() {
    static const TTypeInfo* t = MakeIntegerType("TModalResult");
    return t;
}
static const TTypeInfo* TypePopupMenuRef() {
    // The menu classes live with the menus; the property holds any component of that kind.
    static const TTypeInfo* t = [] {
        const TTypeInfo* named = NamedType("TPopupMenu", tkClass);
        // Runs only once, inside the static initializer. It changes the shared named type so that
        // its class is TComponent rather than any menu class.
        const_cast<TTypeInfo*>(named)->ClassType = &TComponent::StaticClass();
        return named;
    }();
    return t;
}

// ---- Global input state --------------------------------------------------------------------

namespace {
// Map holds exactly the controls that currently have a handle. Next only grows, so a handle number
// is never handed out twice, even after DestroyHandle.
struct THandleTable {
    std::unordered_map<HWND, TWinControl*> Map;
    HWND Next = 0x10000;
};
// A function-local static is built on first use, so constructors and destructors of other static
// objects can reach the table safely whatever order they run in.
THandleTable& Handles() {
    static THandleTable t;
    return t;
}
// gFocused is changed only by SetSystemFocus and by the destructor and removal paths, which clear
// it without sending focus messages.
TWinControl* gFocused = nullptr;
TControl* gCapture = nullptr;
TShiftState gShift;
// Index 0 is the left button, 1 the right and 2 the middle. GetKeyState reads these flags, and
// ClickAt sets the left one.
bool gMouseButtons[3] = {false, false, false};


// Adds the MK_ flags to the stored keyboard state and never removes anything from it. For example,
// gShift {ssAlt} with wParam MK_LBUTTON|MK_SHIFT gives {ssAlt, ssLeft, ssShift}.
TShiftState MouseShift(WPARAM w) {
    TShiftState s = gShift;
    if (w & MK_LBUTTON) s.Include(ssLeft);
    if (w & MK_RBUTTON) s.Include(ssRight);
    if (w & MK_MBUTTON) s.Include(ssMiddle);
    if (w & MK_SHIFT) s.Include(ssShift);
    if (w & MK_CONTROL) s.Include(ssCtrl);
    return s;
}

}  // namespace

namespace detail {
void SetSystemFocus(TWinControl* c) {
    if (c == gFocused) return;
    TWinControl* old = gFocused;
    // gFocused is updated before WM_KILLFOCUS is sent, so the old control's handler already sees
    // the new focus.
    gFocused = c;
    HWND newHandle = c ? c->Handle() : 0;
    if (old) old->Perform(WM_KILLFOCUS, static_cast<WPARAM>(newHandle), 0);
    // Checked again because the WM_KILLFOCUS handler may itself have moved focus somewhere else.
    // In that case c gets neither the peer focus nor WM_SETFOCUS.
    if (c && gFocused == c) {
        if (auto* peer = c->Peer()) peer->SetFocus();
        // HandleAllocated is tested first so that no handle is created for the old control only to
        // report it.
        c->Perform(WM_SETFOCUS, old && old->HandleAllocated() ? old->Handle() : 0, 0);
    }
}
}  // namespace detail

TShiftState KeyboardShiftState() { return gShift; }
// Only keyboard modifiers are kept. Mouse-button and double-click flags are stripped, because
// MouseShift adds them per message from the MK_ bits.
void SetKeyboardShiftState(TShiftState shift) { gShift = shift - TShiftState{ssLeft, ssRight, ssMiddle, ssDouble}; }

// Follows the Win32 convention that a pressed key has the high bit set. A pressed key returns
// -32768 (only the sign bit), so callers testing for a negative result see it as down. Toggle
// state is never reported, and keys other than these six always read as up.
short GetKeyState(int vk) {
    bool down = false;
    switch (vk) {
        case VK_SHIFT: down = gShift.Contains(ssShift); break;
        case VK_CONTROL: down = gShift.Contains(ssCtrl); break;
        case VK_MENU: down = gShift.Contains(ssAlt); break;
        case VK_LBUTTON: down = gMouseButtons[0]; break;
        case VK_RBUTTON: down = gMouseButtons[1]; break;
        case VK_MBUTTON: down = gMouseButtons[2]; break;
        default: break;
    }
    return down ? static_cast<short>(-32767 - 1) : 0;
}

TControl* GetCaptureControl() { return gCapture; }
// The control losing capture gets WM_CAPTURECHANGED after gCapture already points to the new
// holder. The control gaining capture is not told.
void SetCaptureControl(TControl* control) {
    if (gCapture == control) return;
    TControl* old = gCapture;
    gCapture = control;
    if (old) old->Perform(WM_CAPTURECHANGED, 0, 0);
}

// Only the first single '&' counts, and the character after it is compared case-insensitively for
// ASCII letters only. "Save &As" matches 'a'. "A&&B" matches nothing, since "&&" is a literal
// ampersand. A trailing '&' is never examined.
bool IsAccel(char c, const std::string& caption) {
    auto up = [](char x) { return (x >= 'a' && x <= 'z') ? static_cast<char>(x - 32) : x; };
    for (size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&') {
            if (caption[i + 1] == '&') {
                ++i;
                continue;
            }
            return up(caption[i + 1]) == up(c);
        }
    return false;
}

// "&&" becomes "&", a single '&' is dropped and a trailing '&' disappears. "Fish && &Chips"
// becomes "Fish & Chips".
std::string StripHotkey(const std::string& caption) {
    std::string r;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') r += '&', ++i;
            continue;
        }
        r += caption[i];
    }
    return r;
}

char KeyToChar(uint16_t key, TShiftState shift) {
    bool sh = shift.Contains(ssShift);
    // Ctrl without Alt turns letters into control codes: 'C' gives 3 ('C'-'A'+1). Every other key
    // gives 0. Ctrl together with Alt falls through to the plain mapping below.
    if (shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
        if (key >= 'A' && key <= 'Z') return static_cast<char>(key - 'A' + 1);
        return 0;
    }
    // Adding 32 turns an upper-case virtual key into its lower-case letter: 'A' (65) becomes 'a'
    // (97). Shifted digits produce 0.
    if (key >= 'A' && key <= 'Z') return static_cast<char>(sh ? key : key + 32);
    if (key >= '0' && key <= '9' && !sh) return static_cast<char>(key);
    switch (key) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_ESCAPE: return 27;
        case VK_BACK: return 8;
        case VK_TAB: return '\t';
        default: return 0;
    }
}

// ---- Handles and window functions ----------------------------------------------------------

TWinControl* FindControl(HWND handle) {
    // Handle 0 never names a control, so the map lookup is skipped.
    if (!handle) return nullptr;
    auto& t = Handles();
    auto it = t.Map.find(handle);
    return it == t.Map.end() ? nullptr : it->second;
}
// A handle counts as a window exactly while it is in the table. DestroyHandle erases it, which is
// why PressKey and TypeText test this after every send.
bool IsWindow(HWND handle) { return FindControl(handle) != nullptr; }

// Synchronous. An unknown handle gives 0, which the caller cannot tell apart from a handler that
// returned 0.
LRESULT SendMessage(HWND handle, uint32_t msg, WPARAM wParam, LPARAM lParam) {
    TWinControl* c = FindControl(handle);
    return c ? c->Perform(msg, wParam, lParam) : 0;
}

bool PostMessage(HWND handle, uint32_t msg, WPARAM wParam, LPARAM lParam) {
    return Application->PostMessage(handle, msg, wParam, lParam);
}

bool SetForegroundWindow(HWND handle) {
    TWinControl* c = FindControl(handle);
    if (!c) return false;
    // A control inside a form raises the whole form. Otherwise its own peer is asked, if it has
    // one.
    TCustomForm* f = GetParentForm(c);
    if (f) f->BringToForeground();
    else if (auto* p = c->Peer()) p->BringToForeground();
    return true;
}

bool UpdateWindow(HWND handle) {
    TWinControl* c = FindControl(handle);
    if (!c) return false;
    c->Update();
    return true;
}

bool InvalidateWindow(HWND handle) {
    TWinControl* c = FindControl(handle);
    if (!c) return false;
    c->Invalidate();
    return true;
}

// Returns 0 when nothing has focus.
HWND GetFocus() { return gFocused ? gFocused->Handle() : 0; }
TWinControl* FindFocusedControl() { return gFocused; }

// Walks up to the top of the parent chain. The result is that root only if it is a TCustomForm, so
// a parentless form is its own parent form.
TCustomForm* GetParentForm(const TControl* control) {
    const TControl* c = control;
    while (c && c->Parent()) c = c->Parent();
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

TCustomForm* ValidParentForm(const TControl* control) {
    TCustomForm* f = GetParentForm(control);
    // A null control gives a message with an empty name rather than a crash.
    if (!f) throw EInvalidOperation("Control '" + (control ? control->Name() : std::string()) + "' has no parent window");
    return f;
}

// ---- Input ---------------------------------------------------------------------------------

bool PressKey(uint16_t key, TShiftState shift, TWinControl* target) {
    // The modifier state is swapped in for the duration of the key. Restore puts the old state
    // back in its destructor, so this also happens when a handler throws.
    TShiftState saved = gShift;
    SetKeyboardShiftState(shift);
    struct Restore {
        TShiftState s;
        ~Restore() { gShift = s; }
    } restore{saved};
    // With no target given, the key goes to the focused control. False means there was nowhere to
    // send it.
    if (!target) target = gFocused;
    if (!target) return false;
    HWND h = target->Handle();
    bool alt = shift.Contains(ssAlt);
    // A nonzero result from CNKeyDown means a menu or the form's dialog-key handling consumed the
    // key. Key down and char are then skipped, but the key-up below is still sent.
    bool handled = SendMessage(h, alt ? CN_SYSKEYDOWN : CN_KEYDOWN, key, 0) != 0;
    if (!handled && IsWindow(h)) {
        SendMessage(h, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 0);
        char ch = KeyToChar(key, shift);
        if (ch && IsWindow(h)) {
            // With Alt held, only CN_SYSCHAR goes out, and a WM_CHAR is never sent. Without Alt,
            // WM_CHAR follows only if CN_CHAR left the character unconsumed.
            if (alt) {
                SendMessage(h, CN_SYSCHAR, static_cast<unsigned char>(ch), 0);
            } else if (SendMessage(h, CN_CHAR, static_cast<unsigned char>(ch), 0) == 0 && IsWindow(h)) {
                SendMessage(h, WM_CHAR, static_cast<unsigned char>(ch), 0);
            }
        }
    }
    if (IsWindow(h)) SendMessage(h, alt ? WM_SYSKEYUP : WM_KEYUP, key, 0);
    // True whenever a target existed, even if a handler destroyed it partway through.
    return true;
}

bool TypeText(const std::string& text, TWinControl* target) {
    if (!target) target = gFocused;
    if (!target) return false;
    HWND h = target->Handle();
    // Each byte is sent as an unsigned char, so UTF-8 bytes arrive as 128..255 rather than
    // negative values. The modifier state is left as it is, and no key-down or key-up messages are
    // sent.
    for (char ch : text) {
        // If a handler destroys the target, the remaining characters are dropped and false is
        // returned.
        if (!IsWindow(h)) return false;
        if (SendMessage(h, CN_CHAR, static_cast<unsigned char>(ch), 0) == 0 && IsWindow(h))
            SendMessage(h, WM_CHAR, static_cast<unsigned char>(ch), 0);
    }
    return true;
}

void ClickAt(TControl* control, int x, int y) {
    // A disabled window receives no mouse input, and neither does anything inside one.
    for (TControl* c = control; c; c = c->Parent())
        if (!c->Enabled()) return;
    // Kept so the button-up is sent only if the down handler did not destroy the control.
    TComponentWatch w(control);
    // The left button reads as down (through GetKeyState) only while WM_LBUTTONDOWN is being
    // handled. The up message then carries wParam 0, meaning no buttons are held.
    gMouseButtons[0] = true;
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    gMouseButtons[0] = false;
    if (w.Target) control->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
}

// ---- TControl ------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TControl, TComponent) {
    // Registered unpublished: each control class publishes the ones it shows.
    b.Property("Left", &TControl::Left, &TControl::SetLeft);
    // Left, Top, Width, Height, Cursor and Hint carry no Unpublished() call, unlike every entry
    // after them.
    b.Property("Top", &TControl::Top, &TControl::SetTop);
    b.Property("Width", &TControl::Width, &TControl::SetWidth);
    b.Property("Height", &TControl::Height, &TControl::SetHeight);
    b.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TypeCursor()).Default(crDefault);
    b.Property("Hint", &TControl::Hint, &TControl::SetHint);
    b.Property("Align", &TControl::Align, &TControl::SetAlign).Unpublished();
    b.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Unpublished();
    b.Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight).Unpublished();
    b.Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth).Unpublished();
    // Caption and Text share the TCaption type.
    b.Property("Caption", &TControl::Caption, &TControl::SetCaption).Type(TypeCaption()).Unpublished();
    b.Property("Text", &TControl::Text, &TControl::SetText).Type(TypeCaption()).Unpublished();
    b.Property("Color", &TControl::Color, &TControl::SetColor).Type(TypeColor()).Unpublished();
    b.Property("Ctl3D", &TControl::Ctl3D, &TControl::SetCtl3D).Unpublished();
    b.Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Type(TypeCursor()).Unpublished();
    b.Property("DragKind", &TControl::DragKind, &TControl::SetDragKind).Unpublished();
    b.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Unpublished();
    b.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Unpublished();
    b.Property("Font", &TControl::Font, &TControl::SetFont).Unpublished();
    b.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Unpublished();
    b.Property("ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D).Unpublished();
    b.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Unpublished();
    b.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Unpublished();
    b.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu).Type(TypePopupMenuRef()).Unpublished();
    b.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Unpublished();
    b.Property("Visible", &TControl::Visible, &TControl::SetVisible).Unpublished();
    b.Event("OnClick", &TControl::OnClick).Unpublished();
    b.Event("OnDblClick", &TControl::OnDblClick).Unpublished();
    b.Event("OnResize", &TControl::OnResize).Unpublished();
    b.Event("OnMouseDown", &TControl::OnMouseDown).Unpublished();
    b.Event("OnMouseMove", &TControl::OnMouseMove).Unpublished();
    b.Event("OnMouseUp", &TControl::OnMouseUp).Unpublished();
    b.Event("OnDragDrop", &TControl::OnDragDrop).Unpublished();
    b.Event("OnDragOver", &TControl::OnDragOver).Unpublished();
    b.Event("OnStartDrag", &TControl::OnStartDrag).Unpublished();
    b.Event("OnEndDrag", &TControl::OnEndDrag).Unpublished();
    b.Event("OnStartDock", &TControl::OnStartDock).Unpublished();
    b.Event("OnEndDock", &TControl::OnEndDock).Unpublished();
    b.Event("OnMouseWheel", &TControl::OnMouseWheel).Unpublished();
    b.Event("OnMouseWheelDown", &TControl::OnMouseWheelDown).Unpublished();
    b.Event("OnMouseWheelUp", &TControl::OnMouseWheelUp).Unpublished();
}

TControl::TControl(TComponent* owner) : TComponent(owner), fFont(std::make_unique<TFont>()) {
    // WindowProc starts as this control's own WndProc. Perform calls whatever WindowProc holds, so
    // replacing it intercepts every message, and the replacement can still chain to WndProc.
    WindowProc = TWndMethod::Of<&TControl::WndProc>(this);
    // Every change to the font reaches FontChangedHandler, which switches ParentFont off unless
    // the change came from inheriting the parent's font.
    fFont->OnChange = TNotifyEvent::Of<&TControl::FontChangedHandler>(this);
}

TControl::~TControl() {
    // Releases capture without sending WM_CAPTURECHANGED to an object that is half destroyed.
    if (gCapture == this) gCapture = nullptr;
    // Leaves the parent's child list and tab list without a dangling pointer.
    if (fParent) fParent->RemoveControl(this);
}

void TControl::BeforeDestruction() {
    TComponent::BeforeDestruction();
    // Clears capture directly, not through SetCaptureControl, so the dying control is sent no
    // WM_CAPTURECHANGED.
    if (gCapture == this) gCapture = nullptr;
}

TComponent* TControl::GetParentComponent() const { return fParent; }

void TControl::SetParentComponent(TComponent* c) {
    // A parent component that is not windowed is ignored.
    if (auto* w = dynamic_cast<TWinControl*>(c)) SetParent(w);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == fParent) return;
    // Only a direct self-reference is rejected.
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (fParent) fParent->RemoveControl(this);
    if (parent) {
        parent->InsertControl(this);
        // After insertion each inheritable property is pulled from the new parent. Each call does
        // nothing unless the matching Parent* flag is on. Passing null only detaches.
        ParentFontChanged();
        ParentColorChanged();
        ParentShowHintChanged();
        ParentCtl3DChanged();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes become 0: SetBounds(10, 10, -5, 20) stores width 0. An unchanged rectangle
    // sends nothing.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    bool resized = width != fWidth || height != fHeight;
    bool moved = left != fLeft || top != fTop;
    if (!resized && !moved) return;
    fLeft = left;
    fTop = top;
    fWidth = width;
    fHeight = height;
    // Order: the fields are stored, the peer is told, WM_MOVE and then WM_SIZE are sent, and
    // OnResize fires only when not loading.
    Changed(TPeerChange::Bounds);
    if (moved) Perform(WM_MOVE, 0, MakeLParam(left, top));
    if (resized) {
        Perform(WM_SIZE, 0, MakeLParam(width, height));
        if (!IsLoading()) Resize();
    }
    // Because RequestAlign does nothing while the parent is aligning, the net effect is that the
    // parent realigns whenever it exists and is not already aligning. This keeps AlignControls'
    // own SetBounds calls from starting it again.
    if (fAlign != alNone || (fParent && !fParent->fAligning)) RequestAlign();
}

void TControl::Resize() { OnResize(this); }

// Adds this control's client origin and position to reach the parent's client coordinates, then
// lets the parent continue. A child at (10, 20) with origin (0, 0), inside a root at (100, 50)
// with origin (4, 30), maps (1, 1) to (115, 101).
TPoint TControl::ClientToScreen(TPoint p) const {
    TPoint o = ClientOrigin();
    p.X += o.X + fLeft;
    p.Y += o.Y + fTop;
    return fParent ? fParent->ClientToScreen(p) : p;
}

TPoint TControl::ScreenToClient(TPoint p) const {
    // Subtracts the screen position of client point (0, 0), which inverts ClientToScreen.
    TPoint origin = ClientToScreen({0, 0});
    return {p.X - origin.X, p.Y - origin.Y};
}

void TControl::SetAlign(TAlign a) {
    if (a == fAlign) return;
    fAlign = a;
    RequestAlign();
}

void TControl::RequestAlign() {
    // Does nothing for a parentless control, or while the parent is mid-alignment.
    if (fParent && !fParent->fAligning) fParent->Realign();
}

// The front of the z order is the end of the parent's fControls. A parentless form is raised to
// the foreground instead, and a parentless non-form is left alone.
void TControl::BringToFront() {
    if (!fParent) {
        if (auto* f = dynamic_cast<TCustomForm*>(this)) f->BringToForeground();
        return;
    }
    auto& v = fParent->fControls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
    Changed(TPeerChange::ZOrder);
    // Realigns because AlignControls breaks position ties by fControls order, so moving a control
    // in the list can change where an aligned control ends up.
    RequestAlign();
}

void TControl::SendToBack() {
    if (!fParent) return;
    auto& v = fParent->fControls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // The start of fControls is the back of the z order.
    v.insert(v.begin(), this);
    Changed(TPeerChange::ZOrder);
    RequestAlign();
}

void TControl::SetVisible(bool v) {
    if (v == fVisible) return;
    fVisible = v;
    VisibleChanged();
}

void TControl::VisibleChanged() {
    Changed(TPeerChange::Visible);
    // Realigns because AlignControls skips hidden controls, so the others take over or give back
    // the space.
    RequestAlign();
}

// True only if this control and every ancestor are visible. No form is needed, unlike CanFocus.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->fParent)
        if (!c->fVisible) return false;
    return true;
}

void TControl::SetEnabled(bool v) {
    if (v == fEnabled) return;
    fEnabled = v;
    EnabledChanged();
}

void TControl::EnabledChanged() { Changed(TPeerChange::Enabled); }

void TControl::SetColor(TColor c) {
    // When ParentColor is on, even the same colour gets through, so that setting it switches
    // inheritance off. Children with ParentColor then copy the new value.
    if (c == fColor && !fParentColor) return;
    fColor = c;
    fParentColor = false;
    Changed(TPeerChange::Color);
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->NotifyChildren(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentColor(bool v) {
    if (v == fParentColor) return;
    fParentColor = v;
    // Switching inheritance on copies the parent's colour at once. Switching it off keeps the
    // current colour.
    if (v) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!fParentColor || !fParent) return;
    // Written straight to the field rather than through SetColor, so ParentColor stays on.
    fColor = fParent->fColor;
    Changed(TPeerChange::Color);
}

void TControl::SetParentFont(bool v) {
    if (v == fParentFont) return;
    fParentFont = v;
    if (v) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!fParentFont || !fParent) return;
    // The flag tells FontChangedHandler that the OnChange raised by Assign comes from inheriting,
    // so ParentFont stays true.
    fSettingParentFont = true;
    fFont->Assign(fParent->Font());
    fSettingParentFont = false;
}

void TControl::FontChangedHandler(TObject*) {
    // Any other change to the font, such as a property set by user code, switches inheritance off.
    if (!fSettingParentFont) fParentFont = false;
    FontChanged();
}

void TControl::FontChanged() { Changed(TPeerChange::Font); }

void TControl::SetCtl3D(bool v) {
    // ParentCtl3D is cleared even when the value does not change, in which case no change and no
    // child notification is sent. SetShowHint works the same way.
    fParentCtl3D = false;
    if (v == fCtl3D) return;
    fCtl3D = v;
    Changed(TPeerChange::Style);
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->NotifyChildren(CM_PARENTCTL3DCHANGED);
}

void TControl::SetParentCtl3D(bool v) {
    if (v == fParentCtl3D) return;
    fParentCtl3D = v;
    if (v) ParentCtl3DChanged();
}

void TControl::ParentCtl3DChanged() {
    if (!fParentCtl3D || !fParent) return;
    fCtl3D = fParent->fCtl3D;
    Changed(TPeerChange::Style);
}

void TControl::SetText(const std::string& s) {
    if (s == fText) return;
    fText = s;
    // Order: the peer is told, then the TextChanged hook runs, then CM_TEXTCHANGED goes through
    // Perform to the window procedure.
    Changed(TPeerChange::Text);
    TextChanged();
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetHint(const std::string& s) {
    if (s == fHint) return;
    fHint = s;
    Changed(TPeerChange::Hint);
}

void TControl::SetShowHint(bool v) {
    fParentShowHint = false;
    if (v == fShowHint) return;
    fShowHint = v;
    Changed(TPeerChange::Hint);
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->NotifyChildren(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
    if (v == fParentShowHint) return;
    fParentShowHint = v;
    if (v) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
    if (!fParentShowHint || !fParent) return;
    fShowHint = fParent->fShowHint;
    Changed(TPeerChange::Hint);
}

void TControl::SetPopupMenu(TComponent* menu) {
    if (menu == fPopupMenu) return;
    // Registers for a free notification so that Notification nulls fPopupMenu when the menu is
    // destroyed. The old menu is unregistered first.
    if (fPopupMenu) fPopupMenu->RemoveFreeNotification(this);
    fPopupMenu = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::SetCursor(TCursor c) {
    if (c == fCursor) return;
    fCursor = c;
    Changed(TPeerChange::Cursor);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // A removed menu leaves no dangling pointer.
    if (operation == opRemove && component == fPopupMenu) fPopupMenu = nullptr;
}

void TControl::Loaded() {
    TComponent::Loaded();
    // Parent-following properties the description did not store take the parent's values now.
    ParentFontChanged();
    ParentColorChanged();
    ParentShowHintChanged();
    ParentCtl3DChanged();
}

// Non-windowed controls paint through the nearest windowed ancestor's peer. There is none while
// detached.
TWidgetPeer* TControl::Peer() const { return fParent ? fParent->Peer() : nullptr; }

void TControl::Changed(TPeerChange what) {
    // Without a peer the change notice is simply not sent.
    if (auto* p = Peer()) p->Changed(this, what);
}

void TControl::Invalidate() {
    if (auto* p = Peer()) p->Invalidate(this);
}

void TControl::Update() {
    // Only windowed controls have a peer to update, so a graphic control asks its parent.
    if (fParent) fParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

// Runs synchronously and returns whatever the handlers left in m.Result. If WindowProc is
// unassigned, WndProc handles the message directly.
LRESULT TControl::Perform(uint32_t msg, WPARAM wParam, LPARAM lParam) {
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    if (WindowProc.Assigned()) WindowProc(m);
    else WndProc(m);
    return m.Result;
}

namespace {
TContextMenuHandler gContextMenuHandler = nullptr;

// Offers the menu of the control, then of each parent in turn, until one is shown.
void ContextMenu(TControl* control, TPoint clientPoint) {
    if (!gContextMenuHandler) return;
    // The point is converted to screen coordinates once. Each ancestor then gets it back in its
    // own client coordinates, so the handler always sees the point relative to the control whose
    // menu it is offered.
    TPoint screen = control->ClientToScreen(clientPoint);
    for (TControl* c = control; c; c = c->Parent())
        if (c->PopupMenu() && gContextMenuHandler(c, c->ScreenToClient(screen))) return;
}
}  // namespace

void SetContextMenuHandler(TContextMenuHandler handler) { gContextMenuHandler = handler; }

namespace {
TMenuKeyHandler gMenuKeyHandler = nullptr;

// Offers the key to the popup menu of the control, then of each ancestor, and finally to the
// parent form's main menu. The watch stops the walk if a handler destroyed the control. True means
// the key was consumed.
bool IsMenuKey(TWinControl* control, uint16_t key, TShiftState shift) {
    if (!gMenuKeyHandler) return false;
    TComponentWatch w(control);
    for (TControl* c = control; c && w.Target; c = c->Parent())
        if (c->PopupMenu() && gMenuKeyHandler(c->PopupMenu(), key, shift)) return true;
    if (!w.Target) return false;
    TCustomForm* form = GetParentForm(control);
    return form && form->Menu() && gMenuKeyHandler(form->Menu(), key, shift);
}
}  // namespace

void SetMenuKeyHandler(TMenuKeyHandler handler) { gMenuKeyHandler = handler; }

void TControl::WndProc(TMessage& msg) {
    switch (msg.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // Controls that capture the mouse take capture on the press, and the next left-button
            // up ends it.
            if (fControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
            // csClicked records the press so the matching button-up can fire Click.
            if (fControlStyle.Contains(csClickEvents)) fControlState.Include(csClicked);
            TShiftState s = MouseShift(msg.WParam);
            // On a double click, OnDblClick fires before MouseDown, and MouseDown gets ssDouble in
            // its shift state.
            if (msg.Msg == WM_LBUTTONDBLCLK) {
                s.Include(ssDouble);
                if (fControlStyle.Contains(csDoubleClicks)) DblClick();
            }
            MouseDown(mbLeft, s, LParamX(msg.LParam), LParamY(msg.LParam));
            break;
        }
        case WM_LBUTTONUP: {
            TComponentWatch w(this);
            SetCaptureControl(nullptr);  // a left-button up ends any capture
            TPoint pt{LParamX(msg.LParam), LParamY(msg.LParam)};
            if (fControlState.Contains(csClicked)) {
                fControlState.Exclude(csClicked);
                // Click fires only if the release lands inside the client area. With ClientWidth
                // 75, a release at x = 200 cancels the click without error.
                if (TRect{0, 0, ClientWidth(), ClientHeight()}.Contains(pt)) Click();
            }
            // MouseUp is skipped if Click destroyed the control.
            if (w.Target) MouseUp(mbLeft, MouseShift(msg.WParam), pt.X, pt.Y);
            break;
        }
        case WM_RBUTTONDOWN:
            MouseDown(mbRight, MouseShift(msg.WParam), LParamX(msg.LParam), LParamY(msg.LParam));
            break;
        case WM_RBUTTONUP: {
            TComponentWatch w(this);
            TPoint pt{LParamX(msg.LParam), LParamY(msg.LParam)};
            MouseUp(mbRight, MouseShift(msg.WParam), pt.X, pt.Y);
            // The context menu is offered after MouseUp, unless a handler destroyed the control.
            if (w.Target) ContextMenu(this, pt);
            break;
        }
        case WM_MOUSEMOVE:
            MouseMove(MouseShift(msg.WParam), LParamX(msg.LParam), LParamY(msg.LParam));
            break;
        case WM_MOUSEWHEEL: {
            // wParam: key state (low word), delta (high word); lParam: the pointer on the screen.
            // Unhandled, the wheel goes on to the parent, as the system's default does.
            TComponentWatch w(this);
            // The low word holds the MK_ flags that MouseShift expects. The signed high word is
            // the wheel delta.
            bool handled = DoMouseWheel(MouseShift(WParamLow(msg.WParam)), WParamHighSigned(msg.WParam),
                                        TPoint{LParamX(msg.LParam), LParamY(msg.LParam)});
            if (handled) msg.Result = 1;
            else if (w.Target && fParent) msg.Result = fParent->Perform(msg.Msg, msg.WParam, msg.LParam);
            break;
        }
        // Cancels a pending click and releases capture only if this control holds it.
        case WM_CANCELMODE:
            fControlState.Exclude(csClicked);
            if (gCapture == this) SetCaptureControl(nullptr);
            break;
        case CM_PARENTFONTCHANGED: ParentFontChanged(); break;
        case CM_FONTCHANGED: FontChanged(); break;  // also sent when the measuring widgetset changes
        case CM_PARENTCOLORCHANGED: ParentColorChanged(); break;
        case CM_PARENTSHOWHINTCHANGED: ParentShowHintChanged(); break;
        case CM_PARENTCTL3DCHANGED: ParentCtl3DChanged(); break;
        default: break;
    }
    // Every message, including those handled above, then goes to Dispatch.
    Dispatch(msg);
}

bool TControl::MouseCapture() const { return gCapture == this; }
// Releasing capture does nothing unless this control holds it.
void TControl::SetMouseCapture(bool v) {
    if (v) SetCaptureControl(this);
    else if (gCapture == this) SetCaptureControl(nullptr);
}

// Hooks that WndProc and SetBounds call. Each one forwards to its event.
void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::DragDrop(TObject* source, int x, int y) { OnDragDrop(this, source, x, y); }
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) { OnMouseDown(this, b, s, x, y); }
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) { OnMouseUp(this, b, s, x, y); }
void TControl::MouseMove(TShiftState s, int x, int y) { OnMouseMove(this, s, x, y); }

// OnMouseWheel gets the first chance. If it leaves handled false, a negative delta (for example
// -120) goes to DoMouseWheelDown and a positive one to DoMouseWheelUp. A zero delta is unhandled.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (handled) return true;
    if (wheelDelta < 0) return DoMouseWheelDown(shift, mousePos);
    if (wheelDelta > 0) return DoMouseWheelUp(shift, mousePos);
    return false;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

// ---- TWinControl ---------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TWinControl, TControl) {
    // The message map sends CN_KEYDOWN and CN_SYSKEYDOWN to the same handler, and both scroll
    // messages to WMScroll.
    b.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Type(TypeTabOrder()).Unpublished();
    b.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Unpublished();
    b.Event("OnEnter", &TWinControl::OnEnter).Unpublished();
    b.Event("OnExit", &TWinControl::OnExit).Unpublished();
    b.Event("OnKeyDown", &TWinControl::OnKeyDown).Unpublished();
    b.Event("OnKeyPress", &TWinControl::OnKeyPress).Unpublished();
    b.Event("OnKeyUp", &TWinControl::OnKeyUp).Unpublished();
    b.Event("OnDockDrop", &TWinControl::OnDockDrop).Unpublished();
    b.Event("OnDockOver", &TWinControl::OnDockOver).Unpublished();
    b.Event("OnGetSiteInfo", &TWinControl::OnGetSiteInfo).Unpublished();
    b.Event("OnUnDock", &TWinControl::OnUnDock).Unpublished();
    b.Message(WM_SETFOCUS, &TWinControl::WMSetFocus);
    b.Message(WM_NEXTDLGCTL, &TWinControl::WMNextDlgCtl);
    b.Message(CM_DIALOGKEY, &TWinControl::CMDialogKey);
    b.Message(CM_DIALOGCHAR, &TWinControl::CMDialogChar);
    b.Message(CN_KEYDOWN, &TWinControl::CNKeyDown);
    b.Message(CN_SYSKEYDOWN, &TWinControl::CNKeyDown);
    b.Message(CN_CHAR, &TWinControl::CNChar);
    b.Message(CN_SYSCHAR, &TWinControl::CNSysChar);
    b.Message(WM_VSCROLL, &TWinControl::WMScroll);
    b.Message(WM_HSCROLL, &TWinControl::WMScroll);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Children not owned by anyone else go with their parent.
    while (!fControls.empty()) {
        TControl* c = fControls.back();
        // The parent link is cleared before Free so the child's destructor does not call
        // RemoveControl on this half-destroyed parent.
        c->fParent = nullptr;
        fControls.pop_back();
        // Children with no owner, and children already being destroyed, are only detached. Every
        // other child is freed here.
        if (!c->Owner() || c->IsDestroying()) continue;
        c->Free();
    }
    fTabList.clear();
    // Destroys the handles of the remaining subtree and this control's peer, then clears focus if
    // this control held it.
    DestroyHandle();
    if (gFocused == this) gFocused = nullptr;
}

void TWinControl::BeforeDestruction() {
    TControl::BeforeDestruction();
    // Asks the form to move focus away while the form and this control are still whole. A form
    // being destroyed is skipped.
    if (TCustomForm* f = GetParentForm(this); f && f != this && !f->IsDestroying()) f->DefocusControl(this, true);
    // If focus is in this subtree, it is cleared directly, without focus messages.
    if (gFocused && ContainsControl(gFocused)) gFocused = nullptr;
}

TControl* TWinControl::Controls(int index) const {
    // Throws EListError with the bad index for anything outside 0..ControlCount()-1.
    if (index < 0 || index >= ControlCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fControls[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* c) {
    // SetParent calls this only after detaching the control from any old parent. Appending makes
    // the newcomer the front of the z order and the last entry in the tab order.
    c->fParent = this;
    fControls.push_back(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) fTabList.push_back(w);
    Changed(TPeerChange::Children);
    // Only aligned children change the layout of their siblings when added.
    if (c->fAlign != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* c) {
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
        // The form is asked to defocus before anything is erased, so it can still reach the
        // control through the tree.
        if (TCustomForm* f = GetParentForm(this); f && !f->IsDestroying()) f->DefocusControl(w, true);
        if (gFocused && w->ContainsControl(gFocused)) gFocused = nullptr;
        fTabList.erase(std::remove(fTabList.begin(), fTabList.end(), w), fTabList.end());
    }
    fControls.erase(std::remove(fControls.begin(), fControls.end(), c), fControls.end());
    c->fParent = nullptr;
    // While this parent is being destroyed, no peer notice or realignment is sent.
    if (!IsDestroying()) {
        Changed(TPeerChange::Children);
        if (c->fAlign != alNone) Realign();
    }
}

bool TWinControl::ContainsControl(const TControl* c) const {
    // Also true when c is this control itself.
    for (; c; c = c->fParent)
        if (c == this) return true;
    return false;
}

TControl* TWinControl::FindChildControl(const std::string& name) const {
    // Searches direct children only, not grandchildren.
    for (auto* c : fControls)
        if (SameName(c->Name(), name)) return c;
    return nullptr;
}

HWND TWinControl::Handle() {
    // Handles are made on first use. A control being destroyed gets 0 and never a new handle.
    if (fHandle) return fHandle;
    if (IsDestroying()) return 0;
    // The parent's handle is made first, so an ancestor always has its handle, and later its peer,
    // before a descendant does.
    if (fParent) fParent->Handle();
    auto& t = Handles();
    fHandle = t.Next;
    // Successive handles are 4 apart, counting up from the table's starting value.
    t.Next += 4;
    t.Map[fHandle] = this;
    Changed(TPeerChange::Created);  // Peer() makes the peer
    return fHandle;
}

void TWinControl::DestroyHandle() {
    // Children lose their handles first, then the peer is dropped and the table entry erased.
    // After this, IsWindow is false for the old number, and a later Handle() call gets a new one.
    if (!fHandle) return;
    for (auto* c : fControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    fPeer.reset();
    Handles().Map.erase(fHandle);
    fHandle = 0;
}

TWidgetPeer* TWinControl::Peer() const {
    // The peer is made lazily, once a handle exists. fMakingPeer makes a call back into Peer()
    // during CreatePeer return null instead of recursing.
    if (fHandle && !fPeer && !fMakingPeer && !IsDestroying()) {
        fMakingPeer = true;
        fPeer = WidgetSet().CreatePeer(const_cast<TWinControl*>(this));
        fMakingPeer = false;
    }
    return fPeer.get();
}

void TWinControl::DropPeers() {
    for (auto* c : fControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DropPeers();
    // Handles survive, so the next Peer() call on any of these controls makes a fresh peer from
    // WidgetSet().
    fPeer.reset();
}

void TWinControl::CreateHandlesDeep() {
    // Parents before children, matching the order Handle() itself enforces.
    Handle();
    for (auto* c : fControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreateHandlesDeep();
}

int TWinControl::TabOrder() const {
    // The position in the parent's tab list, or -1 when the control has no parent or is not in
    // that list.
    if (!fParent) return -1;
    auto& v = fParent->fTabList;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TWinControl::SetTabOrder(int order) {
    // While loading, the value is only stored. Loaded applies it once all siblings exist.
    if (IsLoading()) {
        fPendingTabOrder = order;
        return;
    }
    int cur = TabOrder();
    if (cur < 0) return;
    auto& v = fParent->fTabList;
    int count = static_cast<int>(v.size());
    if (order < 0) order = 0;
    // Clamped into the list: with three siblings, order 9 becomes 2 and order -4 becomes 0. For
    // [A, B, C], B.SetTabOrder(2) erases B and inserts it at 2, giving [A, C, B].
    if (order >= count) order = count - 1;
    if (order == cur) return;
    v.erase(v.begin() + cur);
    v.insert(v.begin() + order, this);
}

void TWinControl::SetTabStop(bool v) {
    if (v == fTabStop) return;
    fTabStop = v;
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    // Depth-first, each child before its own descendants. Children [A (with X, Y), B] give A, X,
    // Y, B.
    for (auto* c : fTabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

std::vector<TWinControl*> TWinControl::TabList() const {
    std::vector<TWinControl*> l;
    GetTabOrderList(l);
    return l;
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    auto it = std::find(list.begin(), list.end(), current);
    // When current is not in the list, the start is set just before index 0 going forward, or just
    // after the last index going backward. The first candidate is then the first or the last
    // entry.
    int start = it == list.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - list.begin());
    int i = start;
    // Walks round the list with wrap-around. With n = 4 and current at 1 going forward, it tries
    // 2, 3, 0 and then 1. Current itself is tested last, so it is returned if it is the only
    // control that qualifies.
    do {
        if (goForward) {
            if (++i == n) i = 0;
        } else {
            if (i == 0) i = n;
            --i;
        }
        TWinControl* c = list[static_cast<size_t>(i)];
        // checkParent limits the candidates to direct children of this control.
        if (c->CanFocus() && (!checkTabStop || c->fTabStop) && (!checkParent || c->fParent == this)) return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // When tab stops are ignored, only direct children are candidates. When tab stops count, the
    // whole subtree is searched.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::SelectFirst() {
    TCustomForm* f = GetParentForm(this);
    // Prefers the first control with a tab stop anywhere in the subtree, and otherwise any control
    // that can take focus. Without a parent form nothing happens.
    TWinControl* c = FindNextControl(nullptr, true, true, false);
    if (!c) c = FindNextControl(nullptr, true, false, false);
    if (c && f) f->SetActiveControl(c);
}

bool TWinControl::CanFocus() const {
    // Needs a parent form and a chain of controls that are all visible and enabled, up to the top.
    if (!GetParentForm(this)) return false;
    for (const TControl* c = this; c; c = c->fParent)
        if (!c->fVisible || !c->fEnabled) return false;
    return true;
}

bool TWinControl::Focused() const { return gFocused == this; }

void TWinControl::SetFocus() {
    TCustomForm* f = GetParentForm(this);
    if (!f) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    // Focus always goes through the form, which decides the order of exit and enter notices.
    f->FocusControl(this);
}

void TWinControl::WMSetFocus(TMessage&) {
    TCustomForm* f = GetParentForm(this);
    // When system focus arrives, the form records this control as the focused one.
    if (f) f->SetFocusedControl(this);
}

void TWinControl::WMNextDlgCtl(TMessage& msg) {
    TCustomForm* f = GetParentForm(this);
    // The form itself skips forwarding, so the message cannot loop back to it.
    if (f && f != this) f->Perform(WM_NEXTDLGCTL, msg.WParam, msg.LParam);
}

void TWinControl::Broadcast(TMessage& msg) {
    // A copy is walked so handlers may add or remove children. A child that has already left is
    // skipped. The same msg is handed to each child, and the first nonzero Result ends the
    // broadcast.
    std::vector<TControl*> children = fControls;
    for (auto* c : children) {
        if (std::find(fControls.begin(), fControls.end(), c) == fControls.end()) continue;
        c->WindowProc.Assigned() ? c->WindowProc(msg) : c->WndProc(msg);
        if (msg.Result != 0) return;
    }
}

void TWinControl::CMDialogKey(TMessage& msg) { Broadcast(msg); }
void TWinControl::CMDialogChar(TMessage& msg) { Broadcast(msg); }

void TWinControl::CNKeyDown(TMessage& msg) {
    // Result 1 means consumed, and PressKey then skips the key-down and char messages. Menu keys
    // are checked first.
    msg.Result = 1;
    if (IsMenuKey(this, static_cast<uint16_t>(msg.WParam), KeyboardShiftState())) return;
    uint32_t mask = 0;
    switch (msg.WParam) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN:
        case VK_ESCAPE: mask = DLGC_WANTALLKEYS; break;
        default: break;
    }
    // Tab, the arrows, Return and Escape are offered to the form as dialog keys unless the control
    // claims them, through CM_WANTSPECIALKEY or a DialogCode bit. An edit whose DialogCode has
    // DLGC_WANTARROWS keeps VK_LEFT. Keys outside this group never go to the form.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, msg.WParam, 0) == 0 && (DialogCode() & (mask | DLGC_WANTALLKEYS)) == 0) {
        if (TCustomForm* f = GetParentForm(this))
            if (f->Perform(CM_DIALOGKEY, msg.WParam, msg.LParam) != 0) return;
    }
    msg.Result = 0;
}

void TWinControl::CNChar(TMessage& msg) {
    msg.Result = 1;
    // Unless the control wants characters, the form gets CM_DIALOGCHAR first and may consume the
    // character.
    if ((DialogCode() & DLGC_WANTCHARS) == 0) {
        if (TCustomForm* f = GetParentForm(this))
            if (f->Perform(CM_DIALOGCHAR, msg.WParam, msg.LParam) != 0) return;
    }
    msg.Result = 0;
}

void TWinControl::CNSysChar(TMessage& msg) {
    // Alt+Space is left unhandled, with Result as it was. Any other Alt character gets the result
    // of the form's CM_DIALOGCHAR.
    if (msg.WParam == ' ') return;
    if (TCustomForm* f = GetParentForm(this)) msg.Result = f->Perform(CM_DIALOGCHAR, msg.WParam, msg.LParam);
}

void TWinControl::WndProc(TMessage& msg) {
    switch (msg.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Windows that take the focus take it on a press.
            if (fTabStop && CanFocus() && !Focused()) {
                TComponentWatch w(this);
                SetFocus();
                if (!w.Target) return;
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Keyboard, enter and exit messages return here, so they never reach TControl::WndProc
            // or Dispatch. DefaultKeyDown runs only if no handler set the key to 0.
            if (!DoKeyDown(msg)) DefaultKeyDown(static_cast<uint16_t>(msg.WParam), KeyboardShiftState());
            return;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            DoKeyUp(msg);
            return;
        case WM_CHAR:
            if (!DoKeyPress(msg)) DefaultChar(static_cast<char>(msg.WParam));
            return;
        case CM_ENTER:
            DoEnter();
            return;
        case CM_EXIT:
            DoExit();
            return;
        default:
            break;
    }
    TControl::WndProc(msg);
}

bool TWinControl::DoKeyDown(TMessage& msg) {
    TCustomForm* f = GetParentForm(this);
    // With KeyPreview on, the form's handler sees the key first. If it sets the key to 0, the
    // control's KeyDown is skipped. Otherwise any replacement key it wrote into msg is what the
    // control receives.
    if (f && f != this && f->KeyPreview() && static_cast<TWinControl*>(f)->DoKeyDown(msg)) return true;
    uint16_t key = static_cast<uint16_t>(msg.WParam);
    KeyDown(key, KeyboardShiftState());
    // Written back so the caller and DefaultKeyDown see any key a handler substituted.
    msg.WParam = key;
    return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& msg) {
    TCustomForm* f = GetParentForm(this);
    if (f && f != this && f->KeyPreview() && static_cast<TWinControl*>(f)->DoKeyUp(msg)) return true;
    uint16_t key = static_cast<uint16_t>(msg.WParam);
    KeyUp(key, KeyboardShiftState());
    msg.WParam = key;
    return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& msg) {
    TCustomForm* f = GetParentForm(this);
    if (f && f != this && f->KeyPreview() && static_cast<TWinControl*>(f)->DoKeyPress(msg)) return true;
    char key = static_cast<char>(msg.WParam);
    KeyPress(key);
    // Stored as unsigned char so characters above 127 do not become negative WParam values.
    msg.WParam = static_cast<unsigned char>(key);
    return key == 0;
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) { OnKeyDown(this, key, shift); }
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) { OnKeyUp(this, key, shift); }
void TWinControl::KeyPress(char& key) { OnKeyPress(this, key); }
void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }

void TWinControl::NotifyChildren(uint32_t msg) {
    // A copy is walked so handlers may reparent children. Unlike Broadcast, removed children are
    // still notified and results are ignored.
    std::vector<TControl*> children = fControls;
    for (auto* c : children) c->Perform(msg, 0, 0);
}

void TWinControl::ParentFontChanged() { TControl::ParentFontChanged(); }
void TWinControl::ParentColorChanged() {
    TControl::ParentColorChanged();
    // Children are told only when this control follows its parent. Otherwise its value did not
    // change and there is nothing to pass on.
    if (fParentColor) NotifyChildren(CM_PARENTCOLORCHANGED);
}
void TWinControl::ParentShowHintChanged() {
    TControl::ParentShowHintChanged();
    if (fParentShowHint) NotifyChildren(CM_PARENTSHOWHINTCHANGED);
}
void TWinControl::ParentCtl3DChanged() {
    TControl::ParentCtl3DChanged();
    if (fParentCtl3D) NotifyChildren(CM_PARENTCTL3DCHANGED);
}
void TWinControl::FontChanged() {
    TControl::FontChanged();
    // Always notifies children, who copy the font only if their ParentFont is on.
    NotifyChildren(CM_PARENTFONTCHANGED);
}
void TWinControl::EnabledChanged() {
    TControl::EnabledChanged();
    // Tells each direct child's peer, since a disabled parent disables what is drawn inside it.
    // Grandchildren are not told here.
    for (auto* c : fControls) c->Changed(TPeerChange::Enabled);
}
void TWinControl::VisibleChanged() {
    if (!fVisible && fParent)
        if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(this, false);
    TControl::VisibleChanged();
}

void TWinControl::Loaded() {
    // Tab orders read from the description take effect once all siblings exist.
    std::vector<std::pair<int, TWinControl*>> order;
    for (size_t i = 0; i < fTabList.size(); ++i) {
        TWinControl* c = fTabList[i];
        // Controls with no stored order get 100000 plus their current index, which puts them after
        // every stored order below 100000 while keeping their relative order. For [A, B, C] with
        // only B stored as 0, the keys are 100000, 0 and 100002, giving [B, A, C].
        order.emplace_back(c->fPendingTabOrder >= 0 ? c->fPendingTabOrder : 100000 + static_cast<int>(i), c);
    }
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < order.size(); ++i) {
        fTabList[i] = order[i].second;
        // Cleared so later SetTabOrder calls, made outside loading, are not mistaken for pending
        // ones.
        order[i].second->fPendingTabOrder = -1;
    }
    TControl::Loaded();
    // Realign is skipped while loading, so the first real layout happens here.
    Realign();
}

void TWinControl::EnableAlign() {
    // Realigns only when the disable count drops to zero. A call at zero does nothing.
    if (fAlignLevel > 0 && --fAlignLevel == 0) Realign();
}

void TWinControl::Realign() {
    // Skipped while alignment is disabled, already running, loading or destroying.
    if (fAlignLevel > 0 || fAligning || IsLoading() || IsDestroying()) return;
    TRect r = AdjustClientRect();
    fAligning = true;
    try {
        AlignControls(r);
    } catch (...) {
        fAligning = false;
        throw;
    }
    fAligning = false;
}

void TWinControl::AlignControls(TRect& r) {
    // Each group holds the visible children with that alignment. Top and left groups are sorted by
    // their near edge, bottom and right groups by far edge with the nearest to their side first.
    // Ties keep fControls order. alNone and alCustom children are never moved.
    auto take = [&](TAlign a) {
        std::vector<TControl*> list;
        for (auto* c : fControls)
            if (c->fAlign == a && c->fVisible) list.push_back(c);
        auto key = [a](TControl* c) {
            switch (a) {
                case alTop: return c->fTop;
                case alBottom: return -(c->fTop + c->fHeight);
                case alLeft: return c->fLeft;
                case alRight: return -(c->fLeft + c->fWidth);
                default: return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(), [&](TControl* x, TControl* y) { return key(x) < key(y); });
        return list;
    };
    // Starting from a 200x100 area, a top child 20 high, a bottom child 10 high and a left child
    // 50 wide leave the alClient child at (50, 20, 150, 70). r is the caller's rectangle, so it
    // ends up holding the leftover area.
    for (auto* c : take(alTop)) {
        c->SetBounds(r.Left, r.Top, r.Width(), c->fHeight);
        r.Top += c->fHeight;
    }
    for (auto* c : take(alBottom)) {
        c->SetBounds(r.Left, r.Bottom - c->fHeight, r.Width(), c->fHeight);
        r.Bottom -= c->fHeight;
    }
    for (auto* c : take(alLeft)) {
        c->SetBounds(r.Left, r.Top, c->fWidth, r.Height());
        r.Left += c->fWidth;
    }
    for (auto* c : take(alRight)) {
        c->SetBounds(r.Right - c->fWidth, r.Top, c->fWidth, r.Height());
        r.Right -= c->fWidth;
    }
    // Every client-aligned child gets the same leftover rectangle. A negative remainder becomes
    // size 0 in SetBounds.
    for (auto* c : take(alClient)) c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Client size is measured before and after, so anchors follow the client area rather than the
    // outer bounds.
    int oldW = ClientWidth(), oldH = ClientHeight();
    TControl::SetBounds(left, top, width, height);
    int dx = ClientWidth() - oldW, dy = ClientHeight() - oldH;
    if ((dx || dy) && !IsLoading()) {
        // Anchored children keep their distance to the right and bottom edges.
        for (auto* c : fControls) {
            if (c->fAlign != alNone) continue;
            int l = c->fLeft, t = c->fTop, w = c->fWidth, h = c->fHeight;
            // When the parent grows 30 wider, a child anchored left and right grows 30 wider, one
            // anchored only right moves 30 right, and one anchored only left is unchanged. Aligned
            // children are skipped, because Realign places them.
            if (c->fAnchors.Contains(akRight)) {
                if (c->fAnchors.Contains(akLeft)) w += dx;
                else l += dx;
            }
            if (c->fAnchors.Contains(akBottom)) {
                if (c->fAnchors.Contains(akTop)) h += dy;
                else t += dy;
            }
            if (l != c->fLeft || t != c->fTop || w != c->fWidth || h != c->fHeight) c->SetBounds(l, t, w, h);
        }
        Realign();
    }
}

void TWinControl::Update() {
    if (fPeer) fPeer->Update();
}

// ---- Scrolling -----------------------------------------------------------------------------

TScrollBarInfo TWinControl::ScrollBarInfo(TScrollBarKind) const { return {}; }

bool TWinControl::ScrollBy(TScrollBarKind kind, int lines) {
    TScrollBarInfo info = ScrollBarInfo(kind);
    // The new position is clamped into Min..MaxPos(). False means the position would not change,
    // so nothing moved.
    int pos = std::clamp(info.Pos + lines, info.Min, info.MaxPos());
    if (pos == info.Pos) return false;
    ScrollBarMoved(kind, pos);
    return true;
}

void TWinControl::WMScroll(TMessage& msg) {
    TScrollBarKind kind = msg.Msg == WM_VSCROLL ? sbVertical : sbHorizontal;
    TScrollBarInfo info = ScrollBarInfo(kind);
    // A page is at least one line. With Pos 5, Page 10 and MaxPos 12, SB_PAGEDOWN gives 15, which
    // is clamped to 12.
    int page = std::max(1, info.Page);
    int pos = info.Pos;
    switch (WParamLow(msg.WParam)) {
        case SB_LINEUP: pos -= 1; break;
        case SB_LINEDOWN: pos += 1; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = WParamHigh(msg.WParam); break;
        case SB_TOP: pos = info.Min; break;
        case SB_BOTTOM: pos = info.MaxPos(); break;
        // Codes not listed leave Result untouched and move nothing.
        default: return;  // SB_ENDSCROLL
    }
    pos = std::clamp(pos, info.Min, info.MaxPos());
    if (pos != info.Pos) ScrollBarMoved(kind, pos);
    msg.Result = 0;
}

bool TWinControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    // The default: a control with a vertical bar scrolls three lines a notch (a page when that is
    // less); parts of a notch (fine wheels) add up.
    TScrollBarInfo info = ScrollBarInfo(sbVertical);
    if (!info.Visible) return false;
    // Integer division truncates toward zero, so remainders of either sign carry over. Fine deltas
    // of 40, 40 and 40 make one notch only on the third. A delta of -150 gives -1 notch and leaves
    // -30.
    fWheelAccumulator += wheelDelta;
    int notches = fWheelAccumulator / WHEEL_DELTA;
    fWheelAccumulator -= notches * WHEEL_DELTA;
    // Each notch scrolls three lines, or fewer when the page is smaller: Page 2 gives 2. A
    // positive delta (wheel up) scrolls toward Min.
    int step = std::min(3, std::max(1, info.Page));
    if (notches != 0) ScrollBy(sbVertical, -notches * step);
    // True whenever the vertical bar is visible, even with no whole notch yet, so the wheel does
    // not go on to the parent.
    return true;
}

// ---- TCustomControl, TGraphicControl -------------------------------------------------------

PLAT_REGISTER_CLASS(TCustomControl, TWinControl) {}
// Adds nothing to its base's properties or messages.
PLAT_REGISTER_CLASS(TGraphicControl, TControl) {}

}  // namespace plat
