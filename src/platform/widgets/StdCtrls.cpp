/*
 * Implements the standard controls (label, single- and multi-line edit, button, group box, check
 * box, radio button, combo box and list box) as logic over text held as UTF-8 bytes. Each
 * registration block names a class's properties, events and dialog messages; the leaf classes then
 * publish a chosen list of them by name. Edits keep the selection as byte offsets fSelStart and
 * fSelLength, with fSelectingBack telling which end is the caret, and every move keeps those
 * offsets on character boundaries. Memo lines are derived from the text by splitting at CRLF, and
 * TMemoStrings changes lines by selecting and replacing text. Combo and list boxes keep their
 * items in TItemStrings, whose Inserted, Deleted, Cleared and ItemsChanged hooks call back into
 * the owning control so its item index, selection flags and cached heights stay in step.
 */
#include "platform/widgets/StdCtrls.h"

#include <algorithm>
#include <chrono>

#include "platform/core/SysUtils.h"
#include "platform/core/Utf8.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/MaskUtils.h"

namespace plat {

// Names for the enums and the owner-draw set, listed in the order of their values.
PLAT_DEFINE_ENUM(TTextLayout, "tlTop", "tlCenter", "tlBottom")
PLAT_DEFINE_ENUM(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")
PLAT_DEFINE_ENUM(TImeMode, "imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira", "imSKata",
                 "imKata", "imChinese", "imSHanguel", "imHanguel")
PLAT_DEFINE_ENUM(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed")
PLAT_DEFINE_ENUM(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth")
PLAT_DEFINE_ENUM(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable")
PLAT_DEFINE_ENUM(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                 "lbVirtualOwnerDraw")
PLAT_DEFINE_ENUM(TOwnerDrawStateItem, "odSelected", "odGrayed", "odDisabled", "odChecked", "odFocused", "odDefault",
                 "odHotLight", "odInactive", "odNoAccel", "odNoFocusRect", "odReserved1", "odReserved2",
                 "odComboBoxEdit")
PLAT_DEFINE_SET(TOwnerDrawState, TOwnerDrawStateItem)

const TTypeInfo* TypeBorderStyle() {
    // The function-local static builds the type once, on the first call, and every later call
    // returns that same pointer.
    static const TTypeInfo* t = MakeEnumType("TBorderStyle", {"bsNone", "bsSingle"});
    return t;
}
const TTypeInfo* TypeLeftRight() {
    static const TTypeInfo* t = MakeEnumType("TLeftRight", {"taLeftJustify", "taRightJustify"});
    return t;
}
const TTypeInfo* TypeImeName() {
    // A named long-string type, so a property can carry the type name TImeName.
    static const TTypeInfo* t = NamedType("TImeName", tkLString);
    return t;
}

namespace {
// Only ASCII letters change case. Bytes of a multi-byte UTF-8 character are all 0x80 or above, so
// they pass through and the text stays valid UTF-8. For example, upper case turns "abé" into
// "ABé".
std::string Cased(const std::string& s, TEditCharCase c) {
    if (c == ecNormal) return s;
    std::string r = s;
    for (auto& ch : r) {
        if (c == ecUpperCase && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        if (c == ecLowerCase && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    }
    return r;
}

// True when s begins with prefix, without regard to case.
bool AnsiStartsText(const std::string& prefix, const std::string& s) {
    // The first prefix.size() bytes of s are compared ignoring case, so an empty prefix matches
    // every s. For example, prefix "ab" matches "Abc" but not "a".
    return s.size() >= prefix.size() && AnsiSameText(s.substr(0, prefix.size()), prefix);
}
}  // namespace

// ---- Labels --------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCustomLabel, TGraphicControl) {
    // The label's properties are registered unpublished here; TLabel publishes them by name below.
    b.Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Unpublished();
    b.Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Unpublished();
    b.Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl).Unpublished();
    b.Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Unpublished();
    b.Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Unpublished();
    b.Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Unpublished();
    b.Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Unpublished();
    // Routes CM_DIALOGCHAR to CMDialogChar, which moves focus to FocusControl on the label's
    // accelerator key.
    b.Message(CM_DIALOGCHAR, &TCustomLabel::CMDialogChar);
}

PLAT_REGISTER_CLASS(TLabel, TCustomLabel) {
    // Every name in this list must be a property or event registered on TLabel or one of its
    // ancestors.
    b.Publish({"Align", "Alignment", "Anchors", "AutoSize", "Caption", "Color", "DragCursor", "DragKind", "DragMode",
               "Enabled", "FocusControl", "Font", "Layout", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",
               "ShowAccelChar", "ShowHint", "Transparent", "Visible", "WordWrap", "OnClick", "OnDblClick",
               "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnMouseDown", "OnMouseMove", "OnMouseUp",
               "OnStartDock", "OnStartDrag"});
}

// Default size is 65 by 17; csOpaque marks the label as painting its whole area.
TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    fWidth = 65;
    fHeight = 17;
    fControlStyle.Include(csOpaque);
}

// Unsubscribes from the old control before switching and subscribes to the new one. Notification
// can then clear the pointer when the current target is removed, and an old target no longer
// reports to this label.
void TCustomLabel::SetFocusControl(TWinControl* c) {
    if (c == fFocusControl) return;
    if (fFocusControl) fFocusControl->RemoveFreeNotification(this);
    fFocusControl = c;
    if (c) c->FreeNotification(this);
}

// AutoSize, ShowAccelChar and WordWrap change the text's measured size, so their setters call
// AdjustBounds; the purely visual setters only call Invalidate.
void TCustomLabel::SetAutoSize(bool v) {
    if (v == fAutoSize) return;
    fAutoSize = v;
    AdjustBounds();
}
void TCustomLabel::SetAlignment(TAlignment a) {
    if (a == fAlignment) return;
    fAlignment = a;
    Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout l) {
    if (l == fLayout) return;
    fLayout = l;
    Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool v) {
    if (v == fShowAccelChar) return;
    fShowAccelChar = v;
    AdjustBounds();
}
void TCustomLabel::SetTransparent(bool v) {
    if (v == fTransparent) return;
    fTransparent = v;
    Invalidate();
}
void TCustomLabel::SetWordWrap(bool v) {
    if (v == fWordWrap) return;
    fWordWrap = v;
    AdjustBounds();
}

// With ShowAccelChar on, the hotkey marker is stripped before the text is drawn or measured.
std::string TCustomLabel::DisplayText() const { return fShowAccelChar ? StripHotkey(fText) : fText; }

// Paragraphs end at CR, LF or CRLF. Within a paragraph, words are taken with their trailing space,
// and a line is closed before a word that would make it wider than width.
std::vector<std::string> TCustomLabel::WrapText(const std::string& text, int width) const {
    // Breaks at line breaks and between words; a word wider than the label stands alone.
    std::vector<std::string> lines;
    // Widths come from the widget set's measurement with the label's font.
    auto fits = [&](const std::string& s) { return WidgetSet().TextWidth(*fFont, s) <= width; };
    size_t p = 0;
    while (true) {
        // A lone CR, a lone LF or the first byte of a CRLF ends the paragraph.
        size_t e = text.find_first_of("\r\n", p);
        std::string para = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
        std::string line;
        size_t w = 0;
        while (w < para.size()) {
            size_t ws = para.find(' ', w);
            // The word keeps its trailing space, so the space counts in the width test of the line
            // it joins.
            std::string word = para.substr(w, ws == std::string::npos ? std::string::npos : ws - w + 1);
            w = ws == std::string::npos ? para.size() : ws + 1;
            // An empty line accepts the next word without a width test, which is why an over-wide
            // word still gets a line of its own.
            if (!line.empty() && !fits(line + word)) {
                lines.push_back(line);
                line.clear();
            }
            line += word;
        }
        // Each paragraph adds at least one line, even an empty one, so an empty text gives one
        // empty line.
        lines.push_back(line);
        if (e == std::string::npos) break;
        p = e + 1;
        // A CRLF counts as a single break. For example, "a\r\n\r\nb" gives three lines: "a", ""
        // and "b".
        if (text[e] == '\r' && p < text.size() && text[p] == '\n') ++p;
    }
    return lines;
}

// Does nothing while loading; Loaded calls it again once all properties are in.
void TCustomLabel::AdjustBounds() {
    if (!fAutoSize || IsLoading()) return;
    if (fWordWrap) {
        // A wrapped label keeps its width and takes the height of its lines.
        int lines = static_cast<int>(WrapText(DisplayText(), fWidth).size());
        // The height is the line count times the height of "0" in the font, with at least one
        // line, so an empty caption still keeps one line of height.
        SetBounds(fLeft, fTop, fWidth, std::max(lines, 1) * WidgetSet().TextHeight(*fFont, "0"));
        return;
    }
    // An unwrapped label takes the exact extent of its text and keeps the edge its alignment
    // anchors. For example, with left 10 and width 100, a 40-wide text right-justified moves left
    // to 70, and centered moves left to 10 + (100 - 40) / 2 = 40.
    TTextSize sz = WidgetSet().TextExtent(*fFont, DisplayText());
    int left = fLeft;
    if (fAlignment == taRightJustify) left = fLeft + fWidth - sz.cx;
    else if (fAlignment == taCenter) left = fLeft + (fWidth - sz.cx) / 2;
    SetBounds(left, fTop, sz.cx, sz.cy);
}

// A new font changes the text extent, so the bounds are recomputed after the inherited handling.
void TCustomLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

// Clears the pointer when the focus control is removed, so the label never focuses a destroyed
// control.
void TCustomLabel::Notification(TComponent* c, TOperation op) {
    TGraphicControl::Notification(c, op);
    if (op == opRemove && c == fFocusControl) fFocusControl = nullptr;
}

// Handles the key only when the label is enabled, shows accelerators, the character matches its
// hotkey and the target can take focus. Result 1 marks the message as handled.
void TCustomLabel::CMDialogChar(TMessage& msg) {
    if (fFocusControl && fEnabled && fShowAccelChar && IsAccel(static_cast<char>(msg.WParam), fText) &&
        fFocusControl->CanFocus()) {
        fFocusControl->SetFocus();
        msg.Result = 1;
    }
}

// ---- Edits ---------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCustomEdit, TWinControl) {
    // Properties of the edit base class, registered unpublished and published by TEdit and TMemo.
    b.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Unpublished();
    b.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Unpublished();
    b.Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName).TypeName("TImeName").Unpublished();
    b.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Unpublished();
    b.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Unpublished();
    b.Event("OnChange", &TCustomEdit::OnChange).Unpublished();
    b.Property("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize).Unpublished();
    b.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Type(TypeBorderStyle()).Unpublished();
    b.Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Unpublished();
    b.Property("ImeMode", &TCustomEdit::ImeMode, &TCustomEdit::SetImeMode).Unpublished();
    b.Property("OEMConvert", &TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert).Unpublished();
    b.Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Unpublished();
}

PLAT_REGISTER_CLASS(TEdit, TCustomEdit) {
    b.Publish({"Anchors", "AutoSelect", "AutoSize", "BorderStyle", "CharCase", "Color", "Ctl3D", "DragCursor",
               "DragKind", "DragMode", "Enabled", "Font", "HideSelection", "ImeMode", "ImeName", "MaxLength",
               "OEMConvert", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PasswordChar", "PopupMenu",
               "ReadOnly", "ShowHint", "TabOrder", "TabStop", "Text", "Visible", "OnChange", "OnClick", "OnDblClick",
               "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
               "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
}

// Defaults: 121 by 21, a tab stop, and its own window colour instead of the parent's.
TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    fWidth = 121;
    fHeight = 21;
    fTabStop = true;
    fColor = clWindow;
    fParentColor = false;
}

// Converts the current text through SetText, so a change of CharCase also recases text already
// typed.
void TCustomEdit::SetCharCase(TEditCharCase c) {
    if (c == fCharCase) return;
    fCharCase = c;
    SetText(Cased(fText, c));
}

// Clamps to the byte length, then steps back over UTF-8 continuation bytes (10xxxxxx) to the start
// of a character, and collapses the selection. For example, in "aé" (bytes 61 C3 A9), 2 becomes 1.
void TCustomEdit::SetSelStart(int v) {
    v = std::clamp(v, 0, static_cast<int>(fText.size()));
    while (v > 0 && v < static_cast<int>(fText.size()) && (static_cast<unsigned char>(fText[static_cast<size_t>(v)]) & 0xC0) == 0x80) --v;
    fSelStart = v;
    fSelLength = 0;
    fSelectingBack = false;
}

// A negative length counts as 0. The end is clamped between the start and the text end, then
// pushed forward past continuation bytes so the selection ends on a character boundary.
void TCustomEdit::SetSelLength(int v) {
    int end = std::clamp(fSelStart + std::max(v, 0), fSelStart, static_cast<int>(fText.size()));
    while (end < static_cast<int>(fText.size()) && (static_cast<unsigned char>(fText[static_cast<size_t>(end)]) & 0xC0) == 0x80) ++end;
    fSelLength = end - fSelStart;
}

void TCustomEdit::SetSelText(const std::string& s) { ReplaceSelection(s); }

// Offset 0 or less gives 0; otherwise steps back one byte, then over continuation bytes to the
// character's first byte.
int TCustomEdit::PrevCharStart(int offset) const {
    if (offset <= 0) return 0;
    int b = offset - 1;
    while (b > 0 && (static_cast<unsigned char>(fText[static_cast<size_t>(b)]) & 0xC0) == 0x80) --b;
    return b;
}

// Offsets at or past the end give the text length; otherwise steps past the lead byte and its
// continuation bytes.
int TCustomEdit::NextCharStart(int offset) const {
    int n = static_cast<int>(fText.size());
    if (offset >= n) return n;
    int e = offset + 1;
    while (e < n && (static_cast<unsigned char>(fText[static_cast<size_t>(e)]) & 0xC0) == 0x80) ++e;
    return e;
}

// Border style and password character are window style matters, sent to the peer through
// Changed(TPeerChange::Style).
void TCustomEdit::SetBorderStyle(TFormBorderStyle v) {
    if (v == fBorderStyle) return;
    fBorderStyle = v;
    Changed(TPeerChange::Style);
}

void TCustomEdit::SetPasswordChar(char c) {
    if (c == fPasswordChar) return;
    fPasswordChar = c;
    Changed(TPeerChange::Style);
}

// The selection as bytes; the offsets are kept on character boundaries, so the substring is whole
// UTF-8.
std::string TCustomEdit::SelText() const { return fText.substr(static_cast<size_t>(fSelStart), static_cast<size_t>(fSelLength)); }

void TCustomEdit::SelectAll() {
    fSelStart = 0;
    fSelLength = static_cast<int>(fText.size());
}

void TCustomEdit::Change() { OnChange(this); }

// Trims the selection to fit a shorter text. fUserEdit is set only while ReplaceSelection stores a
// user's edit, so any other text change clears fModified. OnChange is not fired during loading.
void TCustomEdit::TextChanged() {
    fSelStart = std::min(fSelStart, static_cast<int>(fText.size()));
    fSelLength = std::min(fSelLength, static_cast<int>(fText.size()) - fSelStart);
    // Text assigned in code is not a user's modification.
    if (!fUserEdit) fModified = false;
    if (!IsLoading()) Change();
}

// Builds the new text from the selection and s, and flags the change as a user edit. The caret
// then goes right after the inserted bytes, clamped in case the stored text is shorter than the
// text built here.
void TCustomEdit::ReplaceSelection(const std::string& s) {
    std::string t = fText;
    t.replace(static_cast<size_t>(fSelStart), static_cast<size_t>(fSelLength), s);
    int caret = fSelStart + static_cast<int>(s.size());
    fModified = true;
    fSelLength = 0;
    fSelectingBack = false;
    fUserEdit = true;
    // Clears fUserEdit again if storing the text throws, so a later assignment from code is not
    // counted as a user edit.
    try {
        TControl::SetText(t);  // the window text itself, whatever a descendant makes of Text
    } catch (...) {
        fUserEdit = false;
        throw;
    }
    fUserEdit = false;
    fSelStart = std::min(caret, static_cast<int>(fText.size()));
}

// MaxLength counts characters: the current count, minus those the selection replaces, plus those
// typed. For example, at MaxLength 5 with 5 characters and 1 selected, one typed character is
// accepted.
void TCustomEdit::TypeChar(const std::string& ch) {
    if (fMaxLength > 0 && Utf8CharCount(fText) - Utf8CharCount(SelText()) + Utf8CharCount(ch) > fMaxLength) return;
    ReplaceSelection(Cased(ch, fCharCase));
}

// Read-only edits ignore typing. CollectTypedByte keeps the bytes received so far in fPendingChar
// and returns a character only once it is complete.
void TCustomEdit::DefaultChar(char key) {
    if (fReadOnly) return;
    unsigned char u = static_cast<unsigned char>(key);
    // The bytes of a multi-byte character arrive one by one; the character goes in whole.
    std::string typed = CollectTypedByte(fPendingChar, key);
    // A byte of a multi-byte character is only collected; the finished character is typed when its
    // last byte arrives.
    if (u >= 0x80) {
        if (!typed.empty()) TypeChar(typed);
        return;
    }
    // Backspace (8) deletes the selection or, with none, the whole UTF-8 character before the
    // caret.
    if (u == 8) {
        if (fSelLength > 0) {
            ReplaceSelection("");
        } else if (fSelStart > 0) {
            int b = fSelStart - 1;
            while (b > 0 && (static_cast<unsigned char>(fText[static_cast<size_t>(b)]) & 0xC0) == 0x80) --b;
            fSelLength = fSelStart - b;
            fSelStart = b;
            ReplaceSelection("");
        }
        return;
    }
    // Other control characters and DEL (127) are ignored.
    if (u < 32 || u == 127) return;
    TypeChar(std::string(1, key));
}

// Delete with no selection selects the character under the caret first, so both cases delete
// through ReplaceSelection.
void TCustomEdit::DefaultKeyDown(uint16_t key, TShiftState shift) {
    int n = static_cast<int>(fText.size());
    if (key == VK_DELETE) {
        if (fReadOnly) return;
        if (fSelLength == 0 && fSelStart < n) fSelLength = NextCharStart(fSelStart) - fSelStart;
        if (fSelLength > 0) ReplaceSelection("");
        return;
    }
    if (key != VK_HOME && key != VK_END && key != VK_LEFT && key != VK_RIGHT) return;
    // The caret is the moving end of the selection; Shift keeps the other end where it is.
    int caret = fSelectingBack ? fSelStart : fSelStart + fSelLength;
    int anchor = fSelectingBack ? fSelStart + fSelLength : fSelStart;
    if (key == VK_HOME) caret = 0;
    else if (key == VK_END) caret = n;
    else if (key == VK_LEFT) caret = (!shift.Contains(ssShift) && fSelLength > 0) ? fSelStart : PrevCharStart(caret);
    else caret = (!shift.Contains(ssShift) && fSelLength > 0) ? fSelStart + fSelLength : NextCharStart(caret);
    (void)anchor;
    MoveCaret(caret, shift.Contains(ssShift));
}

// Without extend the selection collapses at the caret. With extend, the anchor (the fixed end of
// the current selection) stays and the selection spans from the anchor to the caret. For example,
// start 2 and length 3 forward gives anchor 2; a caret moved to 0 gives start 0, length 2,
// selecting back.
void TCustomEdit::MoveCaret(int caret, bool extend) {
    if (!extend) {
        SetSelStart(caret);
        return;
    }
    int anchor = fSelectingBack ? fSelStart + fSelLength : fSelStart;
    fSelStart = std::min(caret, anchor);
    fSelLength = std::abs(caret - anchor);
    fSelectingBack = caret < anchor;
}

// With AutoSelect on, entering the edit selects its whole text.
void TCustomEdit::DoEnter() {
    if (fAutoSelect) SelectAll();
    TWinControl::DoEnter();
}

// ---- Buttons -------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TButtonControl, TWinControl) {
    b.Property("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap).Unpublished();
}

PLAT_REGISTER_CLASS(TButton, TButtonControl) {
    // Cancel, Default and ModalResult are published with defaults of 0.
    b.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(0);
    b.Property("Default", &TButton::Default, &TButton::SetDefault).Default(0);
    b.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Type(TypeModalResult()).Default(0);
    b.Publish({"Anchors", "Caption", "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "ParentFont",
               "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDragDrop",
               "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
               "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
    // Routes dialog keys (Enter, Escape) and accelerator characters to the button.
    b.Message(CM_DIALOGKEY, &TButton::CMDialogKey);
    b.Message(CM_DIALOGCHAR, &TButton::CMDialogChar);
}

// Button controls default to a tab stop in the button face colour.
TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
    fTabStop = true;
    fColor = clBtnFace;
    fParentColor = false;
}

void TButtonControl::SetWordWrap(bool v) {
    if (v == fWordWrap) return;
    fWordWrap = v;
    Changed(TPeerChange::Style);
}

// A control whose style has csClickEvents leaves its mouse messages to the base class; the others
// track a press and release here.
void TButtonControl::WndProc(TMessage& msg) {
    if (fControlStyle.Contains(csClickEvents)) {
        TWinControl::WndProc(msg);
        return;
    }
    // A button of its own clicks: a press and a release inside it, while enabled.
    switch (msg.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // The watch's Target is tested after the base handler, which can run user handlers, so
            // nothing more is done to the control once the watch has lost it.
            TComponentWatch w(this);
            TWinControl::WndProc(msg);
            // A press counts only while the control is enabled.
            if (w.Target) fPressed = fEnabled;
            return;
        }
        case WM_LBUTTONUP: {
            // fPressed is cleared before the message goes on, so only the release that ends this
            // press can click.
            bool pressed = fPressed;
            fPressed = false;
            TComponentWatch w(this);
            TWinControl::WndProc(msg);
            TPoint pt{LParamX(msg.LParam), LParamY(msg.LParam)};
            // Clicks only for a press that began here, with the control still enabled and the
            // release inside the client area.
            if (w.Target && pressed && fEnabled && ClientRect().Contains(pt)) ButtonClicked();
            return;
        }
        default:
            TWinControl::WndProc(msg);
    }
}

// Space without modifiers clicks the controls that track their own clicks.
void TButtonControl::DefaultKeyDown(uint16_t key, TShiftState shift) {
    if (key == VK_SPACE && shift.Empty() && !fControlStyle.Contains(csClickEvents)) ButtonClicked();
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    fWidth = 75;
    fHeight = 25;
}

void TButton::SetDefault(bool v) {
    if (v == fDefault) return;
    fDefault = v;
    Changed(TPeerChange::Style);
}

// Hands the button's ModalResult to the parent form before the base Click runs.
void TButton::Click() {
    if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(fModalResult);
    TButtonControl::Click();
}

// A focused button is active. A Default button is also active when the focused control is not a
// button; with no focused control, dynamic_cast of nullptr yields nullptr, so the default button
// is active then too.
bool TButton::IsActive() const {
    if (Focused()) return true;
    return fDefault && !dynamic_cast<TButton*>(FindFocusedControl());
}

void TButton::DefaultKeyDown(uint16_t key, TShiftState shift) {
    if (key == VK_SPACE && shift.Empty()) Click();
}

// Enter clicks the active button and Escape the Cancel button. Held mouse buttons are taken out of
// the shift state, so only keyboard modifiers stop the click. Result 1 marks the key as used.
void TButton::CMDialogKey(TMessage& msg) {
    bool enter = msg.WParam == VK_RETURN && IsActive();
    bool esc = msg.WParam == VK_ESCAPE && fCancel;
    if ((enter || esc) && (KeyboardShiftState() - TShiftState{ssLeft, ssRight, ssMiddle}).Empty() && CanFocus()) {
        Click();
        msg.Result = 1;
    }
}

// The accelerator focuses the button, then clicks it if the focus change left the control alive.
void TButton::CMDialogChar(TMessage& msg) {
    if (IsAccel(static_cast<char>(msg.WParam), fText) && CanFocus()) {
        TComponentWatch w(this);
        SetFocus();
        if (w.Target) Click();
        msg.Result = 1;
    }
}

// ---- Group box -----------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCustomGroupBox, TCustomControl) {
    b.Message(CM_DIALOGCHAR, &TCustomGroupBox::CMDialogChar);
}

PLAT_REGISTER_CLASS(TGroupBox, TCustomGroupBox) {
    b.Publish({"Align", "Anchors", "Caption", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font",
               "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder",
               "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDockDrop", "OnDockOver", "OnDragOver",
               "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnGetSiteInfo", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnStartDock", "OnStartDrag", "OnUnDock"});
}

// Defaults to 185 by 105 and accepts child controls.
TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
    fWidth = 185;
    fHeight = 105;
    fControlStyle.Include(csAcceptsControls);
}

// Children are placed below a caption strip one text height high, then inset by 2 (3D) or 1 on
// every side. For example, a 185 by 105 client with text height 13 in 3D gives {2, 15, 183, 103}.
TRect TCustomGroupBox::AdjustClientRect() const {
    TRect r = ClientRect();
    r.Top += WidgetSet().TextHeight(*fFont, "0");
    int inset = fCtl3D ? 2 : 1;
    return {r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
}

// The caption strip follows the font height, so the children are realigned after a font change.
void TCustomGroupBox::FontChanged() {
    TCustomControl::FontChanged();
    Realign();
}

// Its own accelerator focuses the first child; otherwise the character is passed on to the
// children so their accelerators still work.
void TCustomGroupBox::CMDialogChar(TMessage& msg) {
    if (IsAccel(static_cast<char>(msg.WParam), fText) && CanFocus()) {
        SelectFirst();
        msg.Result = 1;
        return;
    }
    Broadcast(msg);
}

// ---- Check box -----------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCustomCheckBox, TButtonControl) {
    // Checked is not stored; the stored State carries the value.
    b.Property("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment).Type(TypeLeftRight()).Unpublished();
    b.Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Unpublished();
    b.Property("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Unpublished().NotStored();
    b.Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Unpublished();
    b.Message(CM_DIALOGCHAR, &TCustomCheckBox::CMDialogChar);
}

PLAT_REGISTER_CLASS(TCheckBox, TCustomCheckBox) {
    b.Publish({"Alignment", "AllowGrayed", "Anchors", "Caption", "Checked", "Color", "Ctl3D", "DragCursor", "DragKind",
               "DragMode", "Enabled", "Font", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
               "ShowHint", "State", "TabOrder", "TabStop", "Visible", "WordWrap", "OnClick", "OnDragDrop",
               "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
               "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
}

// The style set replaces the inherited one and leaves out csClickEvents, so
// TButtonControl::WndProc tracks the clicks.
TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
    fWidth = 97;
    fHeight = 17;
    fControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
    fParentColor = true;
}

// Every actual change of state fires Click unless fClicksDisabled is set.
void TCustomCheckBox::SetState(TCheckBoxState state) {
    if (state == fState) return;
    fState = state;
    Changed(TPeerChange::Style);
    if (!fClicksDisabled) Click();
}

// Changing AllowGrayed does not touch the current state.
void TCustomCheckBox::SetAllowGrayed(bool v) { fAllowGrayed = v; }

void TCustomCheckBox::SetAlignment(TAlignment a) {
    if (a == fAlignment) return;
    fAlignment = a;
    Changed(TPeerChange::Style);
}

// Cycles unchecked to grayed (when allowed) or checked, checked to unchecked, and grayed to
// checked.
void TCustomCheckBox::Toggle() {
    switch (fState) {
        case cbUnchecked: SetState(fAllowGrayed ? cbGrayed : cbChecked); break;
        case cbChecked: SetState(cbUnchecked); break;
        case cbGrayed: SetState(cbChecked); break;
    }
}

// Toggles only when the focus change left the box alive and focused.
void TCustomCheckBox::CMDialogChar(TMessage& msg) {
    if (IsAccel(static_cast<char>(msg.WParam), fText) && CanFocus()) {
        TComponentWatch w(this);
        SetFocus();
        if (w.Target && Focused()) Toggle();
        msg.Result = 1;
    }
}

// ---- Radio button --------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TRadioButton, TButtonControl) {
    // Radio buttons store Alignment unless it is taRightJustify, and Checked unless it is 0.
    b.Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Type(TypeLeftRight()).Default(taRightJustify);
    b.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(0);
    b.Publish({"Anchors", "Caption", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font",
               "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder",
               "TabStop", "Visible", "WordWrap", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock",
               "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnStartDock", "OnStartDrag"});
    b.Message(CM_DIALOGCHAR, &TRadioButton::CMDialogChar);
}

// A radio button starts out not a tab stop; SetRadioChecked sets the tab stop to the checked
// state, so within a group the checked button is the one reached by Tab.
void TButtonControl::InitRadioButton() {
    fWidth = 113;
    fHeight = 17;
    fControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
    fParentColor = true;
    fTabStop = false;
}

// Setting true unchecks every sibling in the same parent that inherits from group. For a
// TRadioButton sibling, SetChecked(false) returns before this loop and the click. The control list
// is copied into a local vector before the loop.
void TButtonControl::SetRadioChecked(bool& checked, bool value, const TClassInfo& group) {
    if (value == checked) return;
    checked = value;
    SetTabStop(value);
    Changed(TPeerChange::Style);
    if (!value) return;
    if (fParent) {
        std::vector<TControl*> siblings = fParent->ControlList();
        for (TControl* c : siblings)
            if (auto* r = dynamic_cast<TButtonControl*>(c); r && r != this && r->InheritsFrom(group)) r->SetChecked(false);
    }
    // Only checking a button fires Click; unchecking does not.
    if (!fClicksDisabled) Click();
}

// The accelerator only moves focus here; the message is marked handled.
void TButtonControl::FocusOnAccel(TMessage& msg) {
    if (IsAccel(static_cast<char>(msg.WParam), fText) && CanFocus()) {
        SetFocus();
        msg.Result = 1;
    }
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { InitRadioButton(); }

// StaticClass() as group makes every sibling TRadioButton, including descendants, part of one
// group.
void TRadioButton::SetChecked(bool value) { SetRadioChecked(fChecked, value, StaticClass()); }

void TRadioButton::SetAlignment(TAlignment a) {
    if (a == fAlignment) return;
    fAlignment = a;
    Changed(TPeerChange::Style);
}

void TRadioButton::CMDialogChar(TMessage& msg) { FocusOnAccel(msg); }

// ---- Memo ----------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TMemoStrings, TStrings) {}

// A line runs from its start to two bytes before the next start, which leaves out its CRLF; the
// last line runs to the text end.
std::string TMemoStrings::Get(int index) const {
    CheckIndex(index, GetCount());
    std::vector<int> starts = fMemo->LineStarts();
    const std::string& t = fMemo->Text();
    size_t b = static_cast<size_t>(starts[static_cast<size_t>(index)]);
    size_t e = static_cast<size_t>(index) + 1 < starts.size() ? static_cast<size_t>(starts[static_cast<size_t>(index) + 1]) - 2
                                                               : t.size();
    return t.substr(b, e - b);
}

// An empty text has no lines, and a text ending in CRLF gets no empty line after it. For example,
// "a\r\nb\r\n" has starts {0, 3, 6} and size 6, so the count is 2.
int TMemoStrings::GetCount() const {
    const std::string& t = fMemo->Text();
    if (t.empty()) return 0;
    std::vector<int> starts = fMemo->LineStarts();
    int n = static_cast<int>(starts.size());
    if (starts.back() == static_cast<int>(t.size())) --n;  // an empty last line does not count
    return n;
}

void TMemoStrings::Clear() { fMemo->Clear(); }

// The line is removed with its following CRLF (through to the next start); the last line is
// removed up to the text end and leaves the CRLF before it.
void TMemoStrings::Delete(int index) {
    std::vector<int> starts = fMemo->LineStarts();
    if (index < 0 || index >= static_cast<int>(starts.size())) return;
    int b = starts[static_cast<size_t>(index)];
    int e = static_cast<size_t>(index) + 1 < starts.size() ? starts[static_cast<size_t>(index) + 1]
                                                          : static_cast<int>(fMemo->Text().size());
    fMemo->SetSelStart(b);
    fMemo->SetSelLength(e - b);
    fMemo->SetSelText("");
}

// Before an existing start, s plus CRLF is inserted at that start. For index equal to the number
// of starts, CRLF plus s is appended, but only when the last line has text. For example, "a" with
// Insert(1, "b") becomes "a\r\nb", and "a\r\n" with Insert(1, "b") becomes "a\r\nb\r\n".
void TMemoStrings::Insert(int index, const std::string& s) {
    if (index < 0) return;
    std::vector<int> starts = fMemo->LineStarts();
    int at;
    std::string line;
    if (index < static_cast<int>(starts.size())) {
        at = starts[static_cast<size_t>(index)];
        line = s + "\r\n";
    } else {
        // After the last line: only when there is one with text to follow.
        if (index - 1 >= static_cast<int>(starts.size())) return;
        int prev = starts[static_cast<size_t>(index) - 1];
        int len = static_cast<int>(fMemo->Text().size()) - prev;
        if (len == 0) return;
        at = prev + len;
        line = "\r\n" + s;
    }
    fMemo->SetSelStart(at);
    fMemo->SetSelText(line);
}

// Replaces only the line's text, keeping its CRLF; an index outside the starts goes to Error.
void TMemoStrings::Put(int index, const std::string& s) {
    std::vector<int> starts = fMemo->LineStarts();
    if (index < 0 || index >= static_cast<int>(starts.size())) Error("List index out of bounds (%d)", index);
    int b = starts[static_cast<size_t>(index)];
    int e = static_cast<size_t>(index) + 1 < starts.size() ? starts[static_cast<size_t>(index) + 1] - 2
                                                          : static_cast<int>(fMemo->Text().size());
    fMemo->SetSelStart(b);
    fMemo->SetSelLength(e - b);
    fMemo->SetSelText(s);
}

std::string TMemoStrings::Text() const { return fMemo->Text(); }

// Lone CR, lone LF and CRLF all become CRLF. The text is stored through TControl::SetText, and
// only when it differs from the memo's current text.
void TMemoStrings::SetText(const std::string& text) {
    std::string t;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            t += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            t += "\r\n";
        } else {
            t += text[i];
        }
    }
    if (t != fMemo->Text()) fMemo->TControl::SetText(t);
}

// Repaints the memo when an update ends.
void TMemoStrings::SetUpdateState(bool updating) {
    if (!updating) fMemo->Invalidate();
}

PLAT_REGISTER_CLASS(TCustomMemo, TCustomEdit) {
    b.Property("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Unpublished();
    b.Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines).Unpublished();
    b.Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Unpublished();
    b.Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Unpublished();
    b.Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Unpublished();
    b.Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Unpublished();
}

PLAT_REGISTER_CLASS(TMemo, TCustomMemo) {
    // A memo publishes its Lines, not its Text.
    b.Publish({"Align", "Alignment", "Anchors", "BorderStyle", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode",
               "Enabled", "Font", "HideSelection", "ImeMode", "ImeName", "Lines", "MaxLength", "OEMConvert",
               "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ReadOnly", "ScrollBars",
               "ShowHint", "TabOrder", "TabStop", "Visible", "WantReturns", "WantTabs", "WordWrap", "OnChange",
               "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit",
               "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock",
               "OnStartDrag"});
}

// The memo owns its Lines object, which reaches the memo's text through the pointer passed here.
TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), fLines(std::make_unique<TMemoStrings>(this)) {
    fWidth = 185;
    fHeight = 89;
    // A memo keeps its size whatever its text.
    fAutoSize = false;
}

TCustomMemo::~TCustomMemo() = default;

// Starts are byte offsets: 0, then the offset after each CRLF. Lone CR or LF bytes do not start a
// line, and the list always has at least one entry.
std::vector<int> TCustomMemo::LineStarts() const {
    std::vector<int> starts{0};
    for (size_t p = fText.find("\r\n"); p != std::string::npos; p = fText.find("\r\n", p + 2))
        starts.push_back(static_cast<int>(p) + 2);
    return starts;
}

TPoint TCustomMemo::CaretPos() const {
    int caret = fSelectingBack ? fSelStart : fSelStart + fSelLength;
    std::vector<int> starts = LineStarts();
    int line = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), caret) - starts.begin()) - 1;
    int b = starts[static_cast<size_t>(line)];
    return {Utf8CharCount(fText.substr(static_cast<size_t>(b), static_cast<size_t>(caret - b))), line};
}

// Lines outside the text are ignored. X steps whole characters but stops before the line's CRLF,
// so a column past the line's length lands at its end.
void TCustomMemo::SetCaretPos(TPoint p) {
    std::vector<int> starts = LineStarts();
    if (p.Y < 0 || p.Y >= static_cast<int>(starts.size())) return;
    int b = starts[static_cast<size_t>(p.Y)];
    int e = static_cast<size_t>(p.Y) + 1 < starts.size() ? starts[static_cast<size_t>(p.Y) + 1] - 2 : static_cast<int>(fText.size());
    int at = b;
    for (int i = 0; i < p.X && at < e; ++i) at = NextCharStart(at);
    SetSelStart(at);
}

// Arrow keys and characters always go to the memo; Return (with all keys) and Tab go to it only
// when WantReturns and WantTabs are set.
uint32_t TCustomMemo::DialogCode() const {
    uint32_t code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (fWantReturns) code |= DLGC_WANTALLKEYS;
    if (fWantTabs) code |= DLGC_WANTTAB;
    return code;
}

// Enter types a CRLF pair and Tab a tab character, each only when wanted and not read-only; all
// other characters take the edit's path.
void TCustomMemo::DefaultChar(char key) {
    if (key == '\r') {
        if (fWantReturns && !fReadOnly) TypeChar("\r\n");
        return;
    }
    if (key == '\t') {
        if (fWantTabs && !fReadOnly) TypeChar("\t");
        return;
    }
    TCustomEdit::DefaultChar(key);
}

// Ctrl+Enter inserts a line break even when WantReturns is off.
void TCustomMemo::DefaultKeyDown(uint16_t key, TShiftState shift) {
    if (key == VK_RETURN && !fWantReturns && shift.Contains(ssCtrl)) {
        if (!fReadOnly) TypeChar("\r\n");
        return;
    }
    // Up and Down keep the column in characters; SetCaretPos pulls it back to a shorter line's end
    // and collapses the selection.
    if (key == VK_UP || key == VK_DOWN) {
        TPoint p = CaretPos();
        int line = p.Y + (key == VK_UP ? -1 : 1);
        if (line >= 0 && line < static_cast<int>(LineStarts().size())) SetCaretPos({p.X, line});
        return;
    }
    // End targets the byte before the line's CRLF, or the text end on the last line.
    if (key == VK_HOME || key == VK_END) {
        // Home and End stay on the caret's line.
        std::vector<int> starts = LineStarts();
        size_t line = static_cast<size_t>(CaretPos().Y);
        int target = key == VK_HOME ? starts[line]
                     : line + 1 < starts.size() ? starts[line + 1] - 2 : static_cast<int>(fText.size());
        MoveCaret(target, shift.Contains(ssShift));
        return;
    }
    TCustomEdit::DefaultKeyDown(key, shift);
}

// Calls TWinControl::DoEnter directly, skipping TCustomEdit::DoEnter, so AutoSelect never selects
// a memo's whole text on entry.
void TCustomMemo::DoEnter() {
    // A multi-line edit keeps its caret where it was.
    TWinControl::DoEnter();
}

// ---- Item lists ----------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TItemStrings, TStrings) {}

// Indexes are checked against the item count before the item is read.
std::string TItemStrings::Get(int index) const {
    CheckIndex(index, GetCount());
    return fItems[static_cast<size_t>(index)].S;
}

TObject* TItemStrings::GetObject(int index) const {
    CheckIndex(index, GetCount());
    return fItems[static_cast<size_t>(index)].Obj;
}

void TItemStrings::PutObject(int index, TObject* obj) {
    CheckIndex(index, GetCount());
    fItems[static_cast<size_t>(index)].Obj = obj;
}

// The Cleared and ItemsChanged hooks run even on an empty list, so the owning control always
// resets.
void TItemStrings::Clear() {
    // Emptying the list resets its control even when it held no items.
    fItems.clear();
    Cleared();
    ItemsChanged();
}

// The item is erased before Deleted runs, so the hook sees the count already reduced.
void TItemStrings::Delete(int index) {
    CheckIndex(index, GetCount());
    fItems.erase(fItems.begin() + index);
    Deleted(index);
    ItemsChanged();
}

// Index -1 appends, and an index equal to the count is allowed. Insert places the item where asked
// even in a sorted list; only Add sorts.
void TItemStrings::Insert(int index, const std::string& s) {
    if (index == -1) index = GetCount();
    if (index < 0 || index > GetCount()) Error("List index out of bounds (%d)", index);
    InsertAt(index, s);
}

// In a sorted list, upper_bound with a case-insensitive compare puts the new item after items
// equal to it. For example, adding "b" to "a", "B", "c" gives index 2.
int TItemStrings::Add(const std::string& s) {
    int index = GetCount();
    if (SortedAdd()) {
        auto it = std::upper_bound(fItems.begin(), fItems.end(), s,
                                   [](const std::string& v, const TItem& item) { return AnsiCompareText(v, item.S) < 0; });
        index = static_cast<int>(it - fItems.begin());
    }
    InsertAt(index, s);
    return index;
}

// A new item starts with no object.
void TItemStrings::InsertAt(int index, const std::string& s) {
    fItems.insert(fItems.begin() + index, TItem{s, nullptr});
    Inserted(index);
    ItemsChanged();
}

// stable_sort keeps items that differ only in case in their present order.
void TItemStrings::SortItems() {
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const TItem& a, const TItem& b) { return AnsiCompareText(a.S, b.S) < 0; });
    ItemsChanged();
}

// ---- Combo box -----------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TComboBoxStrings, TItemStrings) {}

// The combo box's strings pass the sort flag and each change on to the combo box.
bool TComboBoxStrings::SortedAdd() const { return fCombo->Sorted(); }
void TComboBoxStrings::Inserted(int index) { fCombo->ItemInserted(index); }
void TComboBoxStrings::Deleted(int index) { fCombo->ItemDeleted(index); }
void TComboBoxStrings::Cleared() { fCombo->ItemsCleared(); }
void TComboBoxStrings::ItemsChanged() { fCombo->Changed(TPeerChange::Children); }

PLAT_REGISTER_CLASS(TCustomComboBox, TWinControl) {
    b.Property("AutoComplete", &TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete).Unpublished();
    b.Property("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Unpublished();
    b.Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Unpublished();
    b.Property("ImeMode", &TCustomComboBox::ImeMode, &TCustomComboBox::SetImeMode).Unpublished();
    b.Property("ImeName", &TCustomComboBox::ImeName, &TCustomComboBox::SetImeName).Type(TypeImeName()).Unpublished();
    b.Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Unpublished();
    b.Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Unpublished();
    b.Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems).Unpublished();
    b.Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Unpublished();
    b.Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Unpublished();
    b.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Unpublished();
    b.Event("OnChange", &TCustomComboBox::OnChange).Unpublished();
    b.Event("OnCloseUp", &TCustomComboBox::OnCloseUp).Unpublished();
    b.Event("OnDrawItem", &TCustomComboBox::OnDrawItem).Unpublished();
    b.Event("OnDropDown", &TCustomComboBox::OnDropDown).Unpublished();
    b.Event("OnMeasureItem", &TCustomComboBox::OnMeasureItem).Unpublished();
    b.Event("OnSelect", &TCustomComboBox::OnSelect).Unpublished();
    b.Message(CM_WANTSPECIALKEY, &TCustomComboBox::CMWantSpecialKey);
}

// Style comes first in the published list.
PLAT_REGISTER_CLASS(TComboBox, TCustomComboBox) {
    // Items last: a stored ItemIndex waits for them until the description is loaded.
    b.Publish({"Style", "Anchors", "AutoComplete", "CharCase", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode",
               "DropDownCount", "Enabled", "Font", "ImeMode", "ImeName", "ItemHeight", "ItemIndex", "MaxLength",
               "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Sorted",
               "TabOrder", "TabStop", "Text", "Visible", "OnChange", "OnClick", "OnCloseUp", "OnDblClick",
               "OnDragDrop", "OnDragOver", "OnDrawItem", "OnDropDown", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit",
               "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnSelect", "OnStartDock", "OnStartDrag",
               "Items"});
}

// Defaults: 145 by 21, a tab stop, and a fixed height.
TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), fItems(std::make_unique<TComboBoxStrings>(this)) {
    fWidth = 145;
    fHeight = 21;
    fTabStop = true;
    fColor = clWindow;
    fParentColor = false;
    fControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight};
}

TCustomComboBox::~TCustomComboBox() = default;

// The canvas is created on first use.
TCanvas* TCustomComboBox::Canvas() {
    if (!fCanvas) fCanvas = std::make_unique<TCanvas>();
    return fCanvas.get();
}

// Shows the selected item's text, or empty for -1, and selects all of it.
void TCustomComboBox::ShowItemText() {
    TControl::SetText(fItemIndex >= 0 ? fItems->Get(fItemIndex) : std::string());
    fSelStart = 0;
    fSelLength = static_cast<int>(fText.size());
}

// During loading the index is stored as given for Loaded. Otherwise the same index returns early,
// and an out-of-range one becomes -1 before the text is refreshed.
void TCustomComboBox::SetItemIndex(int index) {
    if (IsLoading()) {
        // The items of a description come after its ItemIndex; Loaded applies it.
        fItemIndex = index;
        return;
    }
    if (index == fItemIndex) return;
    fItemIndex = index >= 0 && index < fItems->Count() ? index : -1;
    ShowItemText();
}

// Edit styles, and any style while loading, take the text as given; edit styles then put the caret
// at its end. A list style selects the matching item and ignores text that matches none.
void TCustomComboBox::SetText(const std::string& s) {
    if (HasEdit() || IsLoading()) {
        TControl::SetText(s);
        if (HasEdit()) {
            fSelStart = static_cast<int>(fText.size());
            fSelLength = 0;
        }
        return;
    }
    int index = fItems->IndexOf(s);
    if (index >= 0) SetItemIndex(index);
}

// The stored index is moved out of fItemIndex first, so SetItemIndex does not skip it as
// unchanged. A list style with an unusable index selects the item matching its loaded text, or
// clears the text; an edit style keeps its text.
void TCustomComboBox::Loaded() {
    TWinControl::Loaded();
    int index = fItemIndex;
    fItemIndex = -1;
    if (index >= 0 && index < fItems->Count()) {
        SetItemIndex(index);
    } else if (!HasEdit()) {
        int match = fItems->IndexOf(fText);
        if (match >= 0) SetItemIndex(match);
        else TControl::SetText("");
    }
}

// A list style shows its selected item's text when the style changes.
void TCustomComboBox::SetStyle(TComboBoxStyle style) {
    if (style == fStyle) return;
    fStyle = style;
    if (!HasEdit() && !IsLoading()) ShowItemText();
    Changed(TPeerChange::Style);
}

// Heights of zero or less are ignored.
void TCustomComboBox::SetItemHeight(int v) {
    if (v <= 0) return;
    fItemHeight = v;
    Changed(TPeerChange::Style);
}

// Only turning sorting on reorders. The index number is kept, not the item. Setting -2 first makes
// SetItemIndex refresh the text even though the number is unchanged. For example, with 1 selected,
// after sorting the item now at 1 is shown.
void TCustomComboBox::SetSorted(bool v) {
    if (v == fSorted) return;
    fSorted = v;
    if (!v) return;
    // The items are put in order; the selection keeps its number, as re-creating the list does.
    int index = fItemIndex;
    fItems->SortItems();
    if (IsLoading()) return;
    fItemIndex = -2;
    SetItemIndex(index);
}

// Only edit styles hold typed text to recase.
void TCustomComboBox::SetCharCase(TEditCharCase c) {
    if (c == fCharCase) return;
    fCharCase = c;
    if (HasEdit()) TControl::SetText(Cased(fText, c));
}

// The peer learns of the new state before OnDropDown or OnCloseUp runs.
void TCustomComboBox::SetDroppedDown(bool v) {
    if (v == fDroppedDown) return;
    fDroppedDown = v;
    Changed(TPeerChange::Style);
    if (v) DropDown();
    else CloseUp();
}

// Clamped to the byte length and collapsed.
void TCustomComboBox::SetSelStart(int v) {
    fSelStart = std::clamp(v, 0, static_cast<int>(fText.size()));
    fSelLength = 0;
}

// The length is clamped to the bytes after the start.
void TCustomComboBox::SetSelLength(int v) { fSelLength = std::clamp(v, 0, static_cast<int>(fText.size()) - fSelStart); }

std::string TCustomComboBox::SelText() const {
    return fText.substr(static_cast<size_t>(fSelStart), static_cast<size_t>(fSelLength));
}

void TCustomComboBox::SelectAll() {
    fSelStart = 0;
    fSelLength = static_cast<int>(fText.size());
}

// Clears the selection, then the items; ItemsCleared also empties the text.
void TCustomComboBox::Clear() {
    SetItemIndex(-1);
    fItems->Clear();
}

void TCustomComboBox::Change() { OnChange(this); }
// OnSelect takes precedence; without it a selection fires OnChange.
void TCustomComboBox::Select() {
    if (OnSelect.Assigned()) OnSelect(this);
    else Change();
}
void TCustomComboBox::DropDown() { OnDropDown(this); }
void TCustomComboBox::CloseUp() { OnCloseUp(this); }

// Insertions during loading leave the index as loaded. An insertion at or before the selected item
// shifts the index; for example, inserting at 1 with 2 selected gives 3.
void TCustomComboBox::ItemInserted(int index) {
    if (IsLoading()) return;
    if (fItemIndex >= 0 && index <= fItemIndex) ++fItemIndex;
}

// Deleting the selected item clears the selection, and the text in a list style; deleting an
// earlier item shifts the index down.
void TCustomComboBox::ItemDeleted(int index) {
    if (IsLoading()) return;
    if (index == fItemIndex) {
        fItemIndex = -1;
        if (!HasEdit()) TControl::SetText("");
    } else if (index < fItemIndex) {
        --fItemIndex;
    }
}

// Resets index, text and selection unless loading.
void TCustomComboBox::ItemsCleared() {
    if (IsLoading()) return;
    fItemIndex = -1;
    TControl::SetText("");
    fSelStart = fSelLength = 0;
}

// Shows the chosen item, fires Click, then Select if Click left the box alive.
void TCustomComboBox::SelectByUser(int index) {
    fItemIndex = index;
    ShowItemText();
    TComponentWatch w(this);
    Click();
    if (w.Target) Select();
}

// Out-of-range rows are ignored, and picking the selected row fires no events; the list closes
// either way.
void TCustomComboBox::SelectFromList(int index) {
    if (index < 0 || index >= fItems->Count()) return;
    TComponentWatch w(this);
    if (index != fItemIndex) SelectByUser(index);
    if (w.Target && fDroppedDown) SetDroppedDown(false);
}

// The typed text stands and no item is selected. While the list is open, the first item beginning
// with the text is highlighted without changing the text. OnChange fires every time.
void TCustomComboBox::UserEdited(const std::string& text, int caret) {
    TControl::SetText(text);
    fSelStart = std::clamp(caret, 0, static_cast<int>(fText.size()));
    fSelLength = 0;
    fItemIndex = -1;
    if (fDroppedDown && !fText.empty()) {
        for (int i = 0; i < fItems->Count(); ++i)
            if (AnsiStartsText(fText, fItems->Get(i))) {
                fItemIndex = i;
                break;
            }
    }
    Change();
}

// Nothing happens until a multi-byte character is complete. AutoCompleteKey gets the first chance
// and returns true for keys it has used.
void TCustomComboBox::DefaultChar(char key) {
    // The bytes of a multi-byte character arrive one by one; the character goes in whole.
    std::string ch = CollectTypedByte(fPendingChar, key);
    if (ch.empty()) return;
    if (fAutoComplete && AutoCompleteKey(ch)) return;
    // In a list style, completion (when on), backspace and control characters end here. Without
    // completion, the search wraps from the item after the selected one: with 3 items and 2
    // selected it tries 0, 1, then 2.
    if (!HasEdit()) {
        if (fAutoComplete || ch[0] == 8 || static_cast<unsigned char>(ch[0]) < 32) return;
        // Without completion a list jumps to the next item beginning with the character.
        int n = fItems->Count();
        for (int k = 1; k <= n; ++k) {
            int i = (std::max(fItemIndex, -1) + k) % n;
            if (AnsiStartsText(ch, fItems->Get(i))) {
                if (i != fItemIndex) SelectByUser(i);
                break;
            }
        }
        return;
    }
    // Backspace in an edit style deletes the selection or the whole character before the caret.
    if (ch[0] == 8) {
        int b = fSelStart, e = fSelStart + fSelLength;
        if (b == e) {
            if (b == 0) return;
            --b;
            while (b > 0 && (static_cast<unsigned char>(fText[static_cast<size_t>(b)]) & 0xC0) == 0x80) --b;
        }
        UserEdited(fText.substr(0, static_cast<size_t>(b)) + fText.substr(static_cast<size_t>(e)), b);
        return;
    }
    // Other control characters are ignored.
    if (static_cast<unsigned char>(ch[0]) < 32) return;
    // One typed character is counted against MaxLength, net of the selected characters it
    // replaces.
    if (fMaxLength > 0 && Utf8CharCount(fText) - Utf8CharCount(SelText()) + 1 > fMaxLength) return;
    ch = Cased(ch, fCharCase);
    // The cased character replaces the selection, and the caret goes after its bytes.
    UserEdited(fText.substr(0, static_cast<size_t>(fSelStart)) + ch +
                   fText.substr(static_cast<size_t>(fSelStart + fSelLength)),
               fSelStart + static_cast<int>(ch.size()));
}

bool TCustomComboBox::AutoCompleteKey(const std::string& ch) {
    // Completion works on what has been typed: the text of an edit style, or for a list style
    // the characters typed within half a second of each other.
    if (HasEdit()) {
        // An edit style completes the whole current text.
        fFilter = fText;
    } else {
        // A list style restarts its typed filter after a pause of 500 ms or more.
        auto now = std::chrono::steady_clock::now();
        if (now - fLastKeyTime >= std::chrono::milliseconds(500)) fFilter.clear();
        fLastKeyTime = now;
    }
    unsigned char c = static_cast<unsigned char>(ch[0]);
    // Escape and Tab return false, so the ordinary key handling gets them.
    if (c == 27) return false;
    if (c == 9) return false;
    // Backspace is always used here and fires OnChange. It deletes the selection and deselects the
    // item. Without a selection, an edit style deletes the character before the caret, and a list
    // style drops the filter's last character.
    if (c == 8) {
        if (fSelLength > 0) {
            std::string t = fText;
            t.erase(static_cast<size_t>(fSelStart), static_cast<size_t>(fSelLength));
            int at = fSelStart;
            fItemIndex = -1;
            TControl::SetText(t);
            fSelStart = at;
            fSelLength = 0;
        } else if (HasEdit() && !fText.empty()) {
            int b = fSelStart;
            if (b > 0) {
                --b;
                while (b > 0 && (static_cast<unsigned char>(fText[static_cast<size_t>(b)]) & 0xC0) == 0x80) --b;
            }
            std::string t = fText.substr(0, static_cast<size_t>(b)) + fText.substr(static_cast<size_t>(fSelStart));
            TControl::SetText(t);
            fSelStart = b;
            fSelLength = 0;
            fFilter = fText;
        } else if (!fFilter.empty()) {
            size_t b = fFilter.size() - 1;
            while (b > 0 && (static_cast<unsigned char>(fFilter[b]) & 0xC0) == 0x80) --b;
            fFilter.erase(b);
        }
        Change();
        return true;
    }
    // A selection holds the completed part of the last match, so the typed character replaces it.
    // For example, "Apple" with "ple" selected (start 2) and "r" typed searches for "Apr".
    std::string item = fSelLength > 0 ? fFilter.substr(0, static_cast<size_t>(fSelStart)) + ch : fFilter + ch;
    return SelectItem(item);
}

// An empty prefix clears the selection and returns false. Otherwise the first item beginning with
// the prefix is taken; no match returns false, so the key gets its ordinary handling.
bool TCustomComboBox::SelectItem(const std::string& prefix) {
    if (prefix.empty()) {
        SetItemIndex(-1);
        Change();
        return false;
    }
    int index = -1;
    for (int i = 0; i < fItems->Count(); ++i)
        if (AnsiStartsText(prefix, fItems->Get(i))) {
            index = i;
            break;
        }
    if (index < 0) return false;
    bool changed = index != fItemIndex;
    fItemIndex = index;
    // The edit shows the prefix as typed plus the rest of the item, with that rest selected. For
    // example, "ap" over "Apple" shows "apple" with bytes 2 to 5 selected.
    if (HasEdit()) {
        std::string item = fItems->Get(index);
        TControl::SetText(prefix + (prefix.size() < item.size() ? item.substr(prefix.size()) : std::string()));
        fSelStart = static_cast<int>(prefix.size());
        fSelLength = static_cast<int>(fText.size()) - fSelStart;
    } else {
        ShowItemText();
        fFilter = prefix;
    }
    // Click and Select fire only when the match is a different item.
    if (changed) {
        TComponentWatch w(this);
        Click();
        if (w.Target) Select();
    }
    return true;
}

// F4 or Alt+Up/Down toggles the list; Enter or Escape closes an open list.
void TCustomComboBox::DefaultKeyDown(uint16_t key, TShiftState shift) {
    int n = fItems->Count();
    if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt))) {
        SetDroppedDown(!fDroppedDown);
        return;
    }
    if ((key == VK_RETURN || key == VK_ESCAPE) && fDroppedDown) {
        SetDroppedDown(false);
        return;
    }
    // -2 marks keys that move no item. Down and Up from -1 both reach 0. PageDown moves
    // DropDownCount - 1 rows: with 8, row 3 of 20 goes to 10.
    int target = -2;
    switch (key) {
        case VK_DOWN: target = n ? std::min(fItemIndex + 1, n - 1) : -2; break;
        case VK_UP: target = n ? std::max(fItemIndex - 1, 0) : -2; break;
        case VK_NEXT: target = n ? std::min(std::max(fItemIndex, 0) + fDropDownCount - 1, n - 1) : -2; break;
        case VK_PRIOR: target = n ? std::max(fItemIndex - fDropDownCount + 1, 0) : -2; break;
        // Home and End pick the first or last item only in list styles; in edit styles they move
        // the caret below.
        case VK_HOME: if (!HasEdit() && n) target = 0; break;
        case VK_END: if (!HasEdit() && n) target = n - 1; break;
        default: break;
    }
    if (target >= 0) {
        if (target != fItemIndex) SelectByUser(target);
        return;
    }
    // List styles have no caret, so the remaining keys do nothing there.
    if (!HasEdit()) return;
    int len = static_cast<int>(fText.size());
    // Step to the previous or next UTF-8 character start, clamped to the text.
    auto prev = [&](int o) {
        if (o <= 0) return 0;
        --o;
        while (o > 0 && (static_cast<unsigned char>(fText[static_cast<size_t>(o)]) & 0xC0) == 0x80) --o;
        return o;
    };
    auto next = [&](int o) {
        if (o >= len) return len;
        ++o;
        while (o < len && (static_cast<unsigned char>(fText[static_cast<size_t>(o)]) & 0xC0) == 0x80) ++o;
        return o;
    };
    switch (key) {
        // Left and Right over a selection collapse it to its start or end.
        case VK_HOME: SetSelStart(0); break;
        case VK_END: SetSelStart(len); break;
        case VK_LEFT: SetSelStart(fSelLength > 0 ? fSelStart : prev(fSelStart)); break;
        case VK_RIGHT: SetSelStart(fSelLength > 0 ? fSelStart + fSelLength : next(fSelStart)); break;
        // Delete removes the selection or the next character through UserEdited, which clears the
        // item and fires OnChange.
        case VK_DELETE: {
            int b = fSelStart, e = fSelLength > 0 ? fSelStart + fSelLength : next(fSelStart);
            if (e > b) UserEdited(fText.substr(0, static_cast<size_t>(b)) + fText.substr(static_cast<size_t>(e)), b);
            break;
        }
        default: break;
    }
}

// Entering a combo box always selects its whole text.
void TCustomComboBox::DoEnter() {
    SelectAll();
    TWinControl::DoEnter();
}

// Claims Enter and Escape while the list is open; DefaultKeyDown then uses them to close the list.
void TCustomComboBox::CMWantSpecialKey(TMessage& msg) {
    if (fDroppedDown && (msg.WParam == VK_RETURN || msg.WParam == VK_ESCAPE)) msg.Result = 1;
}

// Without an OnDrawItem handler, the rectangle is filled and the item text drawn 2 pixels in.
void TCustomComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
    if (OnDrawItem.Assigned()) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas* c = Canvas();
    c->FillRect(rect);
    if (index >= 0 && index < fItems->Count()) c->TextOut(rect.Left + 2, rect.Top, fItems->Get(index));
}

// ---- List box ------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TListBoxStrings, TItemStrings) {}

// The selected index is read before the replacement and assigned again after it, so the row
// selected before stays selected whatever the replacement did to fItemIndex.
void TListBoxStrings::Put(int index, const std::string& s) {
    int selected = fListBox->ItemIndex();
    TItemStrings::Put(index, s);
    fListBox->SetItemIndex(selected);
}
bool TListBoxStrings::SortedAdd() const { return fListBox->Sorted(); }
void TListBoxStrings::Inserted(int index) { fListBox->ItemInserted(index); }
void TListBoxStrings::Deleted(int index) { fListBox->ItemDeleted(index); }
void TListBoxStrings::Cleared() { fListBox->ItemsCleared(); }
// Any change to the items drops the cached heights.
void TListBoxStrings::ItemsChanged() {
    fListBox->fHeights.clear();  // a replaced or moved line is measured again
    fListBox->Changed(TPeerChange::Children);
}

PLAT_REGISTER_CLASS(TCustomListBox, TWinControl) {
    b.Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Type(TypeBorderStyle()).Unpublished();
    b.Property("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns).Unpublished();
    b.Property("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Unpublished();
    b.Property("ImeMode", &TCustomListBox::ImeMode, &TCustomListBox::SetImeMode).Unpublished();
    b.Property("ImeName", &TCustomListBox::ImeName, &TCustomListBox::SetImeName).Type(TypeImeName()).Unpublished();
    b.Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Unpublished();
    b.Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Unpublished();
    b.Property("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex).Unpublished();
    b.Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems).Unpublished();
    b.Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Unpublished();
    b.Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Unpublished();
    b.Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Unpublished();
    b.Property("TabWidth", &TCustomListBox::TabWidth, &TCustomListBox::SetTabWidth).Unpublished();
    b.Event("OnDrawItem", &TCustomListBox::OnDrawItem).Unpublished();
    b.Event("OnMeasureItem", &TCustomListBox::OnMeasureItem).Unpublished();
}

PLAT_REGISTER_CLASS(TListBox, TCustomListBox) {
    b.Publish({"Style", "Align", "Anchors", "BorderStyle", "Color", "Columns", "Ctl3D", "DragCursor", "DragKind",
               "DragMode", "Enabled", "ExtendedSelect", "Font", "ImeMode", "ImeName", "IntegralHeight", "ItemHeight",
               "Items", "MultiSelect", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
               "ShowHint", "Sorted", "TabOrder", "TabStop", "TabWidth", "Visible", "OnClick", "OnDblClick",
               "OnDragDrop", "OnDragOver", "OnDrawItem", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
               "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock",
               "OnStartDrag"});
}

// Defaults: 121 by 97, a tab stop, in the window colour.
TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner), fItems(std::make_unique<TListBoxStrings>(this)) {
    fWidth = 121;
    fHeight = 97;
    fTabStop = true;
    fColor = clWindow;
    fParentColor = false;
    fControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csOpaque};
}

TCustomListBox::~TCustomListBox() = default;

TCanvas* TCustomListBox::Canvas() {
    if (!fCanvas) fCanvas = std::make_unique<TCanvas>();
    return fCanvas.get();
}

// An out-of-range index clears a single selection but leaves a multi-select index as it was.
void TCustomListBox::SetItemIndex(int index) {
    if (index == fItemIndex) return;
    if (index < 0 || index >= fItems->Count()) {
        if (!fMultiSelect) fItemIndex = -1;
        Invalidate();
        return;
    }
    fItemIndex = index;
    Invalidate();
}

// Out-of-range indexes throw EListError. Multi-select reads the flags; single-select compares with
// ItemIndex.
bool TCustomListBox::Selected(int index) const {
    if (index < 0 || index >= fItems->Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fMultiSelect ? static_cast<bool>(fSelected[static_cast<size_t>(index)]) : index == fItemIndex;
}

// Selecting in single-select goes through SetItemIndex; deselecting clears the index only when it
// is the selected row.
void TCustomListBox::SetSelected(int index, bool value) {
    if (index < 0 || index >= fItems->Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (fMultiSelect) fSelected[static_cast<size_t>(index)] = value;
    else if (value) SetItemIndex(index);
    else if (index == fItemIndex) fItemIndex = -1;
    Invalidate();
}

// Single-select has no count and answers -1.
int TCustomListBox::SelCount() const {
    if (!fMultiSelect) return -1;
    return static_cast<int>(std::count(fSelected.begin(), fSelected.end(), true));
}

void TCustomListBox::ClearSelection() {
    if (fMultiSelect) std::fill(fSelected.begin(), fSelected.end(), false);
    else fItemIndex = -1;
    Invalidate();
}

// Has an effect only with multi-select.
void TCustomListBox::SelectAll() {
    if (fMultiSelect) std::fill(fSelected.begin(), fSelected.end(), true);
    Invalidate();
}

// The flags are rebuilt all false, one per item. Turning multi-select on marks the current item.
// ItemInserted and ItemDeleted keep the flags the same length as the items after that.
void TCustomListBox::SetMultiSelect(bool v) {
    if (v == fMultiSelect) return;
    fMultiSelect = v;
    fSelected.assign(static_cast<size_t>(fItems->Count()), false);
    if (v && fItemIndex >= 0) fSelected[static_cast<size_t>(fItemIndex)] = true;
    Changed(TPeerChange::Style);
}

// Heights of zero or less are ignored; others drop the cached variable heights.
void TCustomListBox::SetItemHeight(int v) {
    if (v <= 0) return;
    fItemHeight = v;
    fHeights.clear();
    Invalidate();
}

// Every assignment, even of the same style, clears the cache and updates the peer.
void TCustomListBox::SetStyle(TListBoxStyle v) {
    fStyle = v;
    fHeights.clear();
    Changed(TPeerChange::Style);
}

void TCustomListBox::RemeasureItems() {
    fHeights.clear();
    Invalidate();
}

void TCustomListBox::Loaded() {
    TWinControl::Loaded();
    fHeights.clear();  // the measuring handler is bound only now
}

// Only lbOwnerDrawVariable measures rows; other styles and invalid indexes give ItemHeight. A
// cache of the wrong size is rebuilt for all rows at once. Each row starts at ItemHeight, the
// handler may change it, and it is kept at least 1.
int TCustomListBox::ItemHeightOf(int index) const {
    if (fStyle != lbOwnerDrawVariable || index < 0 || index >= fItems->Count()) return fItemHeight;
    if (fHeights.size() != static_cast<size_t>(fItems->Count())) {
        std::vector<int> heights(static_cast<size_t>(fItems->Count()), fItemHeight);
        if (OnMeasureItem.Assigned())
            for (int i = 0; i < fItems->Count(); ++i) {
                int h = fItemHeight;
                // const_cast lets the handler receive the list box from this const method.
                OnMeasureItem(const_cast<TCustomListBox*>(this), i, h);
                heights[static_cast<size_t>(i)] = std::max(h, 1);
            }
        fHeights = std::move(heights);
    }
    return fHeights[static_cast<size_t>(index)];
}

// Only turning Sorted on reorders the items.
void TCustomListBox::SetSorted(bool v) {
    if (v == fSorted) return;
    fSorted = v;
    if (v) fItems->SortItems();
}

// Kept between 0 and the last index, and 0 for an empty list.
void TCustomListBox::SetTopIndex(int v) {
    fTopIndex = std::clamp(v, 0, std::max(fItems->Count() - 1, 0));
    Invalidate();
}

// A false flag is inserted so the flags stay aligned with the items.
void TCustomListBox::ItemInserted(int index) {
    fHeights.clear();
    if (fMultiSelect) fSelected.insert(fSelected.begin() + index, false);
    if (fItemIndex >= 0 && index <= fItemIndex) ++fItemIndex;
}

// The items were erased before this hook, so Count() is already the new count; a top index past
// the end is pulled back to the last row.
void TCustomListBox::ItemDeleted(int index) {
    fHeights.clear();
    if (fMultiSelect) fSelected.erase(fSelected.begin() + index);
    if (index == fItemIndex) fItemIndex = -1;
    else if (index < fItemIndex) --fItemIndex;
    if (fTopIndex > 0 && fTopIndex >= fItems->Count()) fTopIndex = std::max(fItems->Count() - 1, 0);
}

// An empty list has no selection, anchor or scroll offset.
void TCustomListBox::ItemsCleared() {
    fHeights.clear();
    fSelected.clear();
    fItemIndex = -1;
    fAnchor = -1;
    fTopIndex = 0;
}

// Points above the area give -1 with existing, else 0; points below the last row give -1 with
// existing, else Count(). Fixed rows divide: height 16, top 3 and y 40 give 3 + 2 = 5.
int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
    if (p.Y < 0) return existing ? -1 : 0;
    int n = fItems->Count();
    int index = fTopIndex;
    if (fStyle == lbOwnerDrawVariable) {
        for (int y = 0; index < n; ++index) {
            y += ItemHeightOf(index);
            if (p.Y < y) break;
        }
    } else {
        index += p.Y / fItemHeight;
    }
    if (index >= n) return existing ? -1 : n;
    return index;
}

// The rectangle is relative to the top row, so rows above it get a negative top; with height 16,
// top 3 and index 1 the top is -32.
TRect TCustomListBox::ItemRect(int index) const {
    int top = 0;
    if (fStyle == lbOwnerDrawVariable) {
        for (int i = fTopIndex; i < index; ++i) top += ItemHeightOf(i);
        for (int i = index; i < fTopIndex; ++i) top -= ItemHeightOf(i);
    } else {
        top = (index - fTopIndex) * fItemHeight;
    }
    return {0, top, ClientWidth(), top + ItemHeightOf(index)};
}

// Counts rows from `from` in direction step until their heights exceed the client height; the
// first row always counts. With 16-high rows and a 50-high area the count is 3.
int TCustomListBox::ItemsFitting(int from, int step) const {
    int n = fItems->Count(), count = 0;
    for (int i = from, used = 0; i >= 0 && i < n; i += step) {
        used += ItemHeightOf(i);
        if (used > ClientHeight() && count > 0) break;
        ++count;
    }
    return std::max(count, 1);
}

// An item above the top becomes the top. Otherwise the loop finds the lowest top that still shows
// rows top..index whole, and scrolls there only when the item's bottom is cut off.
void TCustomListBox::MakeVisible(int index) {
    if (index < 0 || index >= fItems->Count()) return;
    if (index < fTopIndex) {
        SetTopIndex(index);
        return;
    }
    // The lowest top that shows the item whole (the item itself when it is taller than the area).
    int top = index;
    for (int used = ItemHeightOf(index); top > fTopIndex && used + ItemHeightOf(top - 1) <= ClientHeight(); --top)
        used += ItemHeightOf(top - 1);
    if (ItemRect(index).Bottom > ClientHeight() && top != fTopIndex) SetTopIndex(top);
}

// Single-select ignores the row already selected. Multi-select without extended selection, or with
// Ctrl, toggles the row and makes it the anchor. Shift selects the range from the anchor and
// clears the rest; a plain click selects only the row.
void TCustomListBox::SelectByUser(int index, TShiftState shift) {
    if (index < 0 || index >= fItems->Count()) return;
    if (!fMultiSelect) {
        if (index == fItemIndex) return;
        fItemIndex = index;
    } else if (!fExtendedSelect || shift.Contains(ssCtrl)) {
        fSelected[static_cast<size_t>(index)] = !fSelected[static_cast<size_t>(index)];
        fItemIndex = fAnchor = index;
    } else if (shift.Contains(ssShift) && fAnchor >= 0) {
        std::fill(fSelected.begin(), fSelected.end(), false);
        for (int i = std::min(fAnchor, index); i <= std::max(fAnchor, index); ++i) fSelected[static_cast<size_t>(i)] = true;
        fItemIndex = index;
    } else {
        std::fill(fSelected.begin(), fSelected.end(), false);
        fSelected[static_cast<size_t>(index)] = true;
        fItemIndex = fAnchor = index;
    }
    Invalidate();
    Click();
}

// The base handler runs first. Then, if the list is still alive, a left press while enabled
// selects the row under the point; a point below the last row gives Count(), which SelectByUser
// ignores.
void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TComponentWatch w(this);
    TWinControl::MouseDown(button, shift, x, y);
    if (w.Target && button == mbLeft && fEnabled) SelectByUser(ItemAtPos({x, y}), shift);
}

// An empty list ignores the keys. From no selection (-1), Down and Up both reach row 0.
void TCustomListBox::DefaultKeyDown(uint16_t key, TShiftState shift) {
    int n = fItems->Count();
    if (n == 0) return;
    int cur = fItemIndex;
    int target = -1;
    // A page is as many rows as fit into the client area from the current one on.
    switch (key) {
        case VK_DOWN: target = std::min(cur + 1, n - 1); break;
        case VK_UP: target = std::max(cur - 1, 0); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = n - 1; break;
        // PageDown moves one page less a row. With 16-high rows in a 50-high area, 3 fit, so row 4
        // goes to 6.
        case VK_NEXT: target = std::min(std::max(cur, 0) + ItemsFitting(std::max(cur, 0), 1) - 1, n - 1); break;
        case VK_PRIOR: target = std::max(cur - ItemsFitting(std::max(cur, 0), -1) + 1, 0); break;
        // Space toggles the current row in multi-select, as a Ctrl click does.
        case VK_SPACE:
            if (fMultiSelect && cur >= 0) SelectByUser(cur, TShiftState{ssCtrl});
            return;
        default: return;
    }
    // Single-select does nothing when the key does not move the selection.
    if (target == cur && !fMultiSelect) return;
    TComponentWatch w(this);
    // Multi-select without Shift makes the target the only selected row; with Shift it selects
    // from the anchor.
    SelectByUser(target, fMultiSelect && !shift.Contains(ssShift) ? TShiftState{} : shift);
    // The row the keys moved to is scrolled into view, as the list box does.
    if (w.Target) MakeVisible(fItemIndex);
}

// Only bytes 33 to 127 start a search, so space and every byte of a multi-byte character are
// ignored. The search wraps from the row after the selected one.
void TCustomListBox::DefaultChar(char key) {
    unsigned char u = static_cast<unsigned char>(key);
    if (u < 33 || u >= 0x80) return;
    int n = fItems->Count();
    for (int k = 1; k <= n; ++k) {
        int i = (std::max(fItemIndex, -1) + k) % n;
        if (AnsiStartsText(std::string(1, key), fItems->Get(i))) {
            SelectByUser(i, {});
            return;
        }
    }
}

// The handler draws only owner-draw styles; lbStandard always uses the default fill and text.
void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
    if (OnDrawItem.Assigned() && fStyle != lbStandard) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas* c = Canvas();
    c->FillRect(rect);
    if (index >= 0 && index < fItems->Count()) c->TextOut(rect.Left + 2, rect.Top, fItems->Get(index));
}

}  // namespace plat
