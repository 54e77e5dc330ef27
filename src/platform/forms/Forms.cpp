/*
 * Implements forms, data modules, the application's posted-message queue and the screen's list of
 * forms. A normally created form reads its class's descriptions in AfterConstruction, runs
 * OnCreate, and only then shows itself if showing was requested while it was being created or
 * loaded. Screen keeps the forms with the most recently focused first, together with the active
 * and focused form and the active control; focus changes, hiding, destruction and removal keep
 * these pointers current. SetFocusedControl sends the activate, deactivate, exit and enter
 * messages and stops when a handler starts another focus change. ShowModal hands the wait to the
 * widget set's RunModal, and ModalStep turns a set ModalResult into a close decision.
 */
#include "platform/forms/Forms.h"

#include <algorithm>

#include "platform/forms/DfmReader.h"
#include "platform/graphics/Canvas.h"

namespace plat {

PLAT_DEFINE_ENUM(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin")
PLAT_DEFINE_ENUM(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")
PLAT_DEFINE_SET(TBorderIcons, TBorderIcon)
PLAT_DEFINE_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")
PLAT_DEFINE_ENUM(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                 "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")
PLAT_DEFINE_ENUM(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")
PLAT_DEFINE_ENUM(TCloseAction, "caNone", "caHide", "caFree", "caMinimize")

namespace {
// Counts focus changes; a focus message whose handler moved the focus again ends the first move.
int gFocusCount = 0;

// Returns false when the handler started another SetFocusedControl, which moves gFocusCount past
// `count`. For example, with count 5 a handler that refocuses makes the counter 6, and the caller
// abandons its now stale chain.
bool SendFocusMessage(TWinControl* control, uint32_t msg, int count) {
    SendMessage(control->Handle(), msg, 0, 0);
    return gFocusCount == count;
}

[[noreturn]] void CannotFocus() { throw EInvalidOperation("Cannot focus a disabled or invisible window"); }

const TTypeInfo* TypeMainMenuRef() {
    // The menu classes live with the menus; the property holds any component of that kind.
    static const TTypeInfo* t = [] {
        const TTypeInfo* named = NamedType("TMainMenu", tkClass);
        // Patches the shared named type once, inside the static initializer, so the property
        // accepts any TComponent.
        const_cast<TTypeInfo*>(named)->ClassType = &TComponent::StaticClass();
        return named;
    }();
    return t;
}

}  // namespace

// ---- TCustomForm ---------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCustomForm, TCustomControl) {
    // Registered unpublished, so each descendant decides what to publish; TForm publishes these at
    // registration.
    b.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl).Unpublished();
    b.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons).Unpublished();
    b.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Unpublished();
    b.Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Unpublished();
    b.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Unpublished();
    // The TMainMenu-named type makes a description's Menu value a component reference, which the
    // reader resolves as a fixup.
    b.Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu).Type(TypeMainMenuRef()).Unpublished();
    b.Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder).Unpublished();
    b.Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch).Unpublished();
    b.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Unpublished();
    b.Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Unpublished();
    b.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Unpublished();
    b.Event("OnActivate", &TCustomForm::OnActivate).Unpublished();
    b.Event("OnClose", &TCustomForm::OnClose).Unpublished();
    b.Event("OnCloseQuery", &TCustomForm::OnCloseQuery).Unpublished();
    b.Event("OnCreate", &TCustomForm::OnCreate).Unpublished();
    b.Event("OnDeactivate", &TCustomForm::OnDeactivate).Unpublished();
    b.Event("OnDestroy", &TCustomForm::OnDestroy).Unpublished();
    b.Event("OnHelp", &TCustomForm::OnHelp).Unpublished();
    b.Event("OnHide", &TCustomForm::OnHide).Unpublished();
    b.Event("OnPaint", &TCustomForm::OnPaint).Unpublished();
    b.Event("OnShow", &TCustomForm::OnShow).Unpublished();
    b.Message(WM_CLOSE, &TCustomForm::WMClose);
    b.Message(CM_RELEASE, &TCustomForm::CMRelease);
    b.Message(CM_ACTIVATE, &TCustomForm::CMActivate);
    b.Message(CM_DEACTIVATE, &TCustomForm::CMDeactivate);
    b.Message(CM_DIALOGKEY, &TCustomForm::CMDialogKey);
    b.Message(WM_NEXTDLGCTL, &TCustomForm::WMNextDlgCtl);
}

PLAT_REGISTER_CLASS(TForm, TCustomForm) {
    b.Publish({"ActiveControl", "BorderIcons", "BorderStyle", "Caption", "ClientHeight", "ClientWidth", "Color",
               "Ctl3D", "Enabled", "Font", "FormStyle", "Height", "KeyPreview", "Menu", "OldCreateOrder", "ParentFont",
               "PixelsPerInch", "PopupMenu", "Position", "Scaled", "ShowHint", "Visible", "Width", "WindowState",
               "OnActivate", "OnClick", "OnClose", "OnCloseQuery", "OnCreate", "OnDblClick", "OnDeactivate",
               "OnDestroy", "OnHelp", "OnHide", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnPaint", "OnResize", "OnShow"});
}

// Forms start hidden and in the fsCreating state, and they join Screen's list at once, so they are
// already listed while their descriptions are read.
TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner) {
    fVisible = false;
    fColor = clBtnFace;
    fParentColor = false;
    fParentFont = false;
    fParentShowHint = false;
    fLeft = 0;
    fTop = 0;
    fWidth = 320;
    fHeight = 240;
    fFormState.Include(fsCreating);
    Screen->AddForm(this);
}

// The int argument marks the form as created without descriptions; AfterConstruction then skips
// InitInheritedComponent.
TCustomForm::TCustomForm(TComponent* owner, int) : TCustomForm(owner) { fCreateNew = true; }

// Removal also clears Screen's active and focused form if they point at this form.
TCustomForm::~TCustomForm() {
    Screen->RemoveForm(this);
    if (Application->MainForm() == this) Application->SetMainForm(nullptr);
}

// Created on first use and kept for the form's lifetime.
TCanvas* TCustomForm::Canvas() {
    if (!fCanvas) fCanvas = std::make_unique<TCanvas>();
    return fCanvas.get();
}

// Any class other than TForm and TCustomForm must find at least one description, or construction
// fails with EResNotFound.
void TCustomForm::AfterConstruction() {
    TCustomControl::AfterConstruction();
    if (!fCreateNew) {
        if (!InitInheritedComponent(this, TForm::StaticClass()) && ClassType() != &TForm::StaticClass() &&
            ClassType() != &TCustomForm::StaticClass())
            throw EResNotFound("Resource " + ClassName() + " not found");
    }
    fFormState.Exclude(fsCreating);
    DoCreate();
    // SetVisible only records a request made during creation or loading in fsVisible; the request
    // takes effect here, after OnCreate.
    if (fFormState.Contains(fsVisible)) {
        fFormState.Exclude(fsVisible);
        SetVisible(true);
    }
}

void TCustomForm::BeforeDestruction() {
    TCustomControl::BeforeDestruction();  // marks this and what it owns as being destroyed
    if (fVisible) {
        TComponentWatch w(this);
        SetVisible(false);
    }
    DoDestroy();
    // Screen's pointers are cleared so they do not refer to a form being destroyed.
    if (Screen->fActiveForm == this) Screen->fActiveForm = nullptr;
    if (Screen->fFocusedForm == this) Screen->fFocusedForm = nullptr;
    if (Screen->fActiveControl && ContainsControl(Screen->fActiveControl)) Screen->fActiveControl = nullptr;
}

// Handles description names that have no property info: integer TextHeight and PixelsPerInch, and
// the OldCreateOrder identifier. Any identifier other than True stores false, but only True or
// False count as handled.
bool TCustomForm::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    if (value.Kind == TDfmValueKind::Integer) {
        if (SameName(name, "TextHeight")) {
            fTextHeight = static_cast<int>(value.Int);
            return true;
        }
        if (SameName(name, "PixelsPerInch")) {
            fPixelsPerInch = static_cast<int>(value.Int);
            return true;
        }
    }
    if (value.Kind == TDfmValueKind::Ident && SameName(name, "OldCreateOrder")) {
        fOldCreateOrder = SameName(value.Str, "True");
        return SameName(value.Str, "True") || SameName(value.Str, "False");
    }
    return TCustomControl::ReadDefinedProperty(name, value);
}

void TCustomForm::DoCreate() { OnCreate(this); }
void TCustomForm::DoDestroy() { OnDestroy(this); }
void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }
void TCustomForm::Activate() { OnActivate(this); }
void TCustomForm::Deactivate() { OnDeactivate(this); }

// An ActiveControl read from a description takes effect now only if the form is already visible
// and active; otherwise CMActivate or SetActive uses it later.
void TCustomForm::Loaded() {
    TCustomControl::Loaded();
    if (fActiveControl && fVisible && fActive) SetActiveControl(fActiveControl);
}

// Rejects the form itself and controls on other forms. The CanFocus check is skipped while
// loading, and the system focus moves only when the form is active and not loading.
void TCustomForm::SetActiveControl(TWinControl* control) {
    if (fActiveControl == control) return;
    if (control && (control == this || GetParentForm(control) != this || (!IsLoading() && !control->CanFocus())))
        CannotFocus();
    fActiveControl = control;
    if (!IsLoading() && fActive) detail::SetSystemFocus(fActiveControl ? fActiveControl : this);
}

// Moves this form to the front of Screen's list, then deactivates the previously focused form and
// activates this one. It sends CM_EXIT up from the old focused control to the nearest ancestor
// that contains the target, then CM_ENTER down to the target. For example, from Panel1.Edit1 to
// Panel2.Edit2 it exits Edit1 and Panel1, then enters Panel2 and Edit2. It returns false as soon
// as a handler refocuses.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
    int count = ++gFocusCount;
    if (control != this) fActiveControl = control;
    Screen->fActiveControl = control;
    Screen->fActiveForm = this;
    auto& forms = Screen->fForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    forms.insert(forms.begin(), this);
    // A control already being focused gets no second message chain.
    if (control->fControlState.Contains(csFocusing)) return false;
    control->fControlState.Include(csFocusing);
    TComponentWatch watch(control);
    // Clears csFocusing on every return, unless the control was destroyed during the messages.
    struct Done {
        TComponentWatch& w;
        TWinControl* c;
        ~Done() {
            if (w.Target) c->fControlState.Exclude(csFocusing);
        }
    } done{watch, control};

    if (Screen->fFocusedForm != this) {
        if (TCustomForm* old = Screen->fFocusedForm) {
            // Cleared before the message, so the old form's handlers do not see themselves as
            // focused.
            Screen->fFocusedForm = nullptr;
            if (!SendFocusMessage(old, CM_DEACTIVATE, count)) return false;
        }
        Screen->fFocusedForm = this;
        if (!SendFocusMessage(this, CM_ACTIVATE, count)) return false;
    }
    // The focus chain starts at the form itself.
    if (!fFocusedControl) fFocusedControl = this;
    if (fFocusedControl != control) {
        while (fFocusedControl && !fFocusedControl->ContainsControl(control)) {
            TWinControl* leaving = fFocusedControl;
            fFocusedControl = fFocusedControl->Parent();
            if (!SendFocusMessage(leaving, CM_EXIT, count)) return false;
        }
        while (fFocusedControl != control) {
            TWinControl* temp = control;
            while (temp->Parent() != fFocusedControl) temp = temp->Parent();
            fFocusedControl = temp;
            if (!SendFocusMessage(temp, CM_ENTER, count)) return false;
        }
        // Sent only when the focused control actually changed.
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    }
    return true;
}

// An inactive form is brought to focus afterwards, and SetFocus then focuses the new active
// control.
void TCustomForm::FocusControl(TWinControl* control) {
    bool wasActive = fActive;
    SetActiveControl(control);
    if (!wasActive) SetFocus();
}

// When a control is removed, the focus chain falls back to its parent. The active control is
// cleared directly when removing or destroying; otherwise it goes through SetActiveControl, which
// may move the system focus.
void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
    if (removing && fFocusedControl && control->ContainsControl(fFocusedControl)) fFocusedControl = control->Parent();
    if (fActiveControl && control->ContainsControl(fActiveControl)) {
        if (removing || IsDestroying()) fActiveControl = nullptr;
        else SetActiveControl(nullptr);
    }
    // The screen must not keep a control that is going away.
    if (removing && Screen->fActiveControl && control->ContainsControl(Screen->fActiveControl))
        Screen->fActiveControl = nullptr;
}

// An active form does nothing; an inactive form must be visible and enabled.
void TCustomForm::SetFocus() {
    if (!fActive) {
        if (!(fVisible && fEnabled)) CannotFocus();
        detail::SetSystemFocus(fActiveControl ? fActiveControl : this);
    }
}

bool TCustomForm::CanFocus() const { return fVisible && fEnabled; }

// With no active control, the first control found by FindNextControl becomes it before OnActivate
// runs.
void TCustomForm::CMActivate(TMessage&) {
    if (fActive) return;
    fActive = true;
    fFormState.Include(fsActivated);
    if (!fActiveControl) {
        TWinControl* first = FindNextControl(nullptr, true, true, false);
        if (first) fActiveControl = first;
    }
    Activate();
}

void TCustomForm::CMDeactivate(TMessage&) {
    if (!fActive) return;
    fActive = false;
    Deactivate();
}

// Activation goes through the system focus, which leads to CM_ACTIVATE; deactivation sends
// CM_DEACTIVATE directly.
void TCustomForm::SetActive(bool active) {
    if (active) {
        if (!fActiveControl) fActiveControl = FindNextControl(nullptr, true, true, false);
        detail::SetSystemFocus(fActiveControl ? fActiveControl : this);
    } else if (fActive) {
        Perform(CM_DEACTIVATE, 0, 0);
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s) {
    if (s == fBorderStyle) return;
    fBorderStyle = s;
    Changed(TPeerChange::Style);
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
    if (icons == fBorderIcons) return;
    fBorderIcons = icons;
    Changed(TPeerChange::Style);
}

void TCustomForm::SetWindowState(TWindowState s) {
    if (s == fWindowState) return;
    fWindowState = s;
    Changed(TPeerChange::WindowState);
}

// With frame F, caption C and menu M, a 320x240 form has a 320-2F by 240-2F-C-M client area;
// bsNone drops the frame and caption but keeps the menu bar. Sizes are clamped at zero.
TRect TCustomForm::ClientRect() const {
    int bar = fMenu ? FormMenuHeight : 0;
    if (fBorderStyle == bsNone) return {0, 0, fWidth, std::max(0, fHeight - bar)};
    return {0, 0, std::max(0, fWidth - 2 * FormFrameWidth),
            std::max(0, fHeight - 2 * FormFrameWidth - FormCaptionHeight - bar)};
}

// The client origin lies past the frame and caption, and below the menu bar when there is one.
TPoint TCustomForm::ClientOrigin() const {
    int bar = fMenu ? FormMenuHeight : 0;
    if (fBorderStyle == bsNone) return {0, bar};
    return {FormFrameWidth, FormFrameWidth + FormCaptionHeight + bar};
}

// Keeps the client height: adding a menu shrinks ClientHeight by FormMenuHeight, so the window's
// height grows by that much. A free notification lets Notification drop the menu when it is freed.
void TCustomForm::SetMenu(TComponent* menu) {
    if (menu == fMenu) return;
    int clientHeight = ClientHeight();
    if (fMenu) fMenu->RemoveFreeNotification(this);
    fMenu = menu;
    if (menu) menu->FreeNotification(this);
    // The bar is outside the client area: the window grows or shrinks by it.
    if (ClientHeight() != clientHeight) SetHeight(fHeight + (clientHeight - ClientHeight()));
    Changed(TPeerChange::Style);
}

// During destruction the field is cleared without resizing the form.
void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove || component != fMenu) return;
    if (IsDestroying()) fMenu = nullptr;
    else SetMenu(nullptr);
}

void TCustomForm::Resize() { TCustomControl::Resize(); }

// Only the centering positions move the form. Owner-centering falls back to the main form, and a
// form never centers on itself. For example, a 320x240 form on a 1024x768 screen goes to (352,
// 264); negative offsets clamp to 0.
void TCustomForm::ApplyPosition() {
    TCustomForm* center = nullptr;
    switch (fPosition) {
        case poScreenCenter:
        case poDesktopCenter:
            break;
        case poOwnerFormCenter:
            center = dynamic_cast<TCustomForm*>(Owner());
            if (!center) center = Application->MainForm();
            break;
        case poMainFormCenter:
            center = Application->MainForm();
            break;
        default:
            return;
    }
    if (center == this) center = nullptr;
    int l, t;
    if (center) {
        l = center->Left() + (center->Width() - fWidth) / 2;
        t = center->Top() + (center->Height() - fHeight) / 2;
    } else {
        l = (Screen->Width() - fWidth) / 2;
        t = (Screen->Height() - fHeight) / 2;
    }
    SetBounds(std::max(0, l), std::max(0, t), fWidth, fHeight);
}

// During creation or loading this only records the request. Showing runs positioning, OnShow,
// handle creation and activation. Hiding runs OnHide and deactivation, then hands activation to
// the first other visible form in Screen's list, which puts the most recently focused form first.
void TCustomForm::SetVisible(bool v) {
    if (fFormState.Contains(fsCreating) || IsLoading()) {
        if (v) fFormState.Include(fsVisible);
        else fFormState.Exclude(fsVisible);
        return;
    }
    if (v == fVisible) return;
    if (v) {
        fFormState.Include(fsShowing);
        ApplyPosition();
        TComponentWatch w(this);
        DoShow();
        // OnShow may free the form; the watch detects this so nothing else touches it.
        if (!w.Target) return;
        fFormState.Exclude(fsShowing);
        fVisible = true;
        CreateHandlesDeep();
        Changed(TPeerChange::Visible);
        SetActive(true);
    } else {
        TComponentWatch w(this);
        DoHide();
        // Likewise, OnHide may free the form.
        if (!w.Target) return;
        fVisible = false;
        Changed(TPeerChange::Visible);
        if (fActive || Screen->fFocusedForm == this) {
            Perform(CM_DEACTIVATE, 0, 0);
            if (Screen->fFocusedForm == this) Screen->fFocusedForm = nullptr;
            if (Screen->fActiveForm == this) Screen->fActiveForm = nullptr;
            if (FindFocusedControl() && ContainsControl(FindFocusedControl())) detail::SetSystemFocus(nullptr);
            // The next visible form takes the focus, as the window system activates it.
            if (!IsDestroying())
                for (auto* f : Screen->fForms)
                    if (f != this && f->Visible() && !f->IsDestroying()) {
                        f->SetActive(true);
                        break;
                    }
        }
    }
}

void TCustomForm::Show() {
    SetVisible(true);
    BringToForeground();
}

void TCustomForm::Hide() { SetVisible(false); }

// Activation is skipped for hidden, already active and dying forms.
void TCustomForm::BringToForeground() {
    if (auto* p = Peer()) p->BringToForeground();
    if (fVisible && !fActive && !IsDestroying()) SetActive(true);
}

// Refuses visible, disabled, already modal and still-creating forms. It cancels mouse capture and
// resets the cursor for the loop. `restore` runs on both paths: it puts back the cursor, clears
// fsModal if the form survived, and reactivates the previously active form. A form freed during
// the loop yields mrCancel.
int TCustomForm::ShowModal() {
    if (fVisible || !fEnabled || Modal() || fFormState.Contains(fsCreating))
        throw EInvalidOperation("Cannot make a visible window modal");
    if (TControl* cap = GetCaptureControl()) {
        cap->Perform(WM_CANCELMODE, 0, 0);
        SetCaptureControl(nullptr);
    }
    TComponentWatch previous(Screen->fActiveForm);
    TCursor savedCursor = Screen->Cursor();
    Screen->SetCursor(crDefault);
    fFormState.Include(fsModal);
    fModalResult = mrNone;
    TComponentWatch self(this);
    int result = mrCancel;
    auto restore = [&] {
        Screen->SetCursor(savedCursor);
        if (self.Target) fFormState.Exclude(fsModal);
        if (auto* prev = static_cast<TCustomForm*>(previous.Target); prev && prev->Visible() && !prev->IsDestroying())
            prev->SetActive(true);
    };
    try {
        Show();
        if (self.Target) WidgetSet().RunModal(*this);
        if (self.Target) {
            result = fModalResult;
            Hide();
        }
    } catch (...) {
        if (self.Target && fVisible) Hide();
        restore();
        throw;
    }
    restore();
    return result;
}

// Application termination forces mrCancel. A vetoed close, or caNone from OnClose, resets the
// result to mrNone so the loop continues; caFree also posts a release. It returns true when the
// modal wait should end.
bool TCustomForm::ModalStep() {
    if (Application->Terminated()) fModalResult = mrCancel;
    if (fModalResult == mrNone) return false;
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) fModalResult = mrNone;
    else if (action == caFree) Release();
    return fModalResult != mrNone;
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

// A modal form only gets mrCancel, and ModalStep does the rest. Closing the main form terminates
// the application instead of applying the close action.
void TCustomForm::Close() {
    if (Modal()) {
        fModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
        case caHide: Hide(); break;
        case caMinimize: SetWindowState(wsMinimized); break;
        case caFree: Release(); break;
        default: break;
    }
}

// Posted, so the form is freed only when the queue reaches CM_RELEASE, after the current handlers
// have returned.
void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::WMClose(TMessage&) { Close(); }
void TCustomForm::CMRelease(TMessage&) { Free(); }

void TCustomForm::WndProc(TMessage& msg) { TCustomControl::WndProc(msg); }

// Applies only while Alt is up (GetKeyState is negative while a key is down). Tab without Ctrl
// moves to the next control, or the previous one with Shift. Arrow keys ask the active control to
// move, with 1 meaning backward for Left and Up. Everything else goes to the inherited handling.
void TCustomForm::CMDialogKey(TMessage& msg) {
    if (GetKeyState(VK_MENU) >= 0) {
        if (msg.WParam == VK_TAB) {
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(fActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                msg.Result = 1;
                return;
            }
        } else if (msg.WParam == VK_LEFT || msg.WParam == VK_RIGHT || msg.WParam == VK_UP || msg.WParam == VK_DOWN) {
            if (fActiveControl) {
                fActiveControl->Perform(WM_NEXTDLGCTL, (msg.WParam == VK_LEFT || msg.WParam == VK_UP) ? 1 : 0, 0);
                msg.Result = 1;
            }
            return;
        }
    }
    InheritedMessage(msg, TCustomForm::StaticClass());
}

// A nonzero low word of LParam means WParam is the handle of the control to focus; otherwise
// WParam 0 moves forward and any other value moves backward.
void TCustomForm::WMNextDlgCtl(TMessage& msg) {
    if (msg.LParam & 0xFFFF) {
        if (TWinControl* c = FindControl(static_cast<HWND>(msg.WParam))) c->SetFocus();
    } else {
        SelectNext(fActiveControl, msg.WParam == 0, true);
    }
}

// ---- TDataModule ---------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TDataModule, TComponent) {
    b.Property("OldCreateOrder", &TDataModule::OldCreateOrder, &TDataModule::SetOldCreateOrder);
    b.Event("OnCreate", &TDataModule::OnCreate);
    b.Event("OnDestroy", &TDataModule::OnDestroy);
}

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {}
TDataModule::TDataModule(TComponent* owner, int) : TComponent(owner), fCreateNew(true) {}

// As for forms: a descendant of TDataModule must find a description unless it was created with the
// int-argument constructor.
void TDataModule::AfterConstruction() {
    TComponent::AfterConstruction();
    if (!fCreateNew) {
        if (!InitInheritedComponent(this, TDataModule::StaticClass()) && ClassType() != &TDataModule::StaticClass())
            throw EResNotFound("Resource " + ClassName() + " not found");
    }
    OnCreate(this);
}

void TDataModule::BeforeDestruction() {
    TComponent::BeforeDestruction();
    OnDestroy(this);
}

// ---- TApplication --------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TApplication, TComponent) {}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

// Handle 0 is accepted; such messages reach only OnMessage. A nonzero handle that is no longer a
// window is refused.
bool TApplication::PostMessage(HWND handle, uint32_t msg, WPARAM wParam, LPARAM lParam) {
    if (handle != 0 && !IsWindow(handle)) return false;
    fQueue.push_back(TMsg{handle, msg, wParam, lParam});
    return true;
}

// Takes messages first in, first out. OnMessage can claim a message; otherwise it is sent to its
// window if it has one.
bool TApplication::ProcessMessage() {
    if (fQueue.empty()) return false;
    TMsg m = fQueue.front();
    fQueue.pop_front();
    bool handled = false;
    OnMessage(m, handled);
    if (!handled && m.hwnd) SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
    return true;
}

// Widget-set events are pumped first, then the queue is drained, including messages posted while
// draining.
void TApplication::ProcessMessages() {
    WidgetSet().PumpEvents();
    while (ProcessMessage()) {
    }
}

void TApplication::SetShowHint(bool v) {
    if (v == fShowHint) return;
    fShowHint = v;
    // The generation advances only when hints are turned on.
    if (v) ++fHintGeneration;
    WidgetSet().HintSettingsChanged();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == fMainForm) fMainForm = nullptr;
}

// ---- TScreen -------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TScreen, TComponent) {}

TScreen::TScreen(TComponent* owner)
    : TComponent(owner),
      fIconFont(std::make_unique<TFont>()),
      fHintFont(std::make_unique<TFont>()),
      fMenuFont(std::make_unique<TFont>()) {}

void TScreen::SetCursor(TCursor c) {
    if (c == fCursor) return;
    fCursor = c;
    WidgetSet().SetCursor(c);
}

TCustomForm* TScreen::Forms(int index) const {
    if (index < 0 || index >= FormCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fForms[static_cast<size_t>(index)];
}

int TScreen::Width() const { return WidgetSet().ScreenWidth(); }
int TScreen::Height() const { return WidgetSet().ScreenHeight(); }

void TScreen::AddForm(TCustomForm* f) { fForms.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) {
    fForms.erase(std::remove(fForms.begin(), fForms.end(), f), fForms.end());
    if (fActiveForm == f) fActiveForm = nullptr;
    if (fFocusedForm == f) fFocusedForm = nullptr;
}

// Created when the library loads and kept for the life of the process: forms may outlive any
// static destructor order, so these are never freed.
TApplication* const Application = new TApplication(nullptr);
TScreen* const Screen = new TScreen(nullptr);

}  // namespace plat
