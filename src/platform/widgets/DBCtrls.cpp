/*
 * TDBEdit shows one field of a data source and writes edits back to it, and TDBNavigator drives
 * that source's dataset with ten buttons. Each control owns a TFieldDataLink whose events call
 * back into it. The edit shows the display text while unfocused and the editable text while
 * focused. Keystrokes ask the link to start editing, and Enter or leaving the control posts
 * through UpdateRecord. The navigator's TNavButton children forward clicks by index to BtnClick,
 * which runs the dataset operation. UpdateButtons then re-enables the buttons from the dataset's
 * state.
 */
#include "platform/widgets/DBCtrls.h"

#include "platform/widgets/Dialogs.h"
#include "platform/forms/Forms.h"

namespace plat {

// The names follow TNavigateBtn order. kButtonNames, kDefaultHints and the enable table in
// UpdateButtons are indexed by the same order.
PLAT_DEFINE_ENUM(TNavigateBtn, "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost",
                 "nbCancel", "nbRefresh")
PLAT_DEFINE_SET(TButtonSet, TNavigateBtn)

// ---- TDBEdit -------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TDBEdit, TCustomEdit) {
    b.Property("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField);
    b.Property("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource);
    b.Property("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly).Default(0);
    b.Publish({"Anchors", "AutoSelect", "CharCase", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled",
               "Font", "ImeName", "MaxLength", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
               "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnChange", "OnClick", "OnDblClick",
               "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
               "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
}

// The link's callbacks are bound to this control, so the destructor has to clear them before the
// link is unbound.
TDBEdit::TDBEdit(TComponent* owner) : TCustomEdit(owner), fDataLink(std::make_unique<TFieldDataLink>()) {
    fDataLink->SetControl(this);
    fDataLink->OnDataChange = TNotifyEvent::Of<&TDBEdit::DataChange>(this);
    fDataLink->OnEditingChange = TNotifyEvent::Of<&TDBEdit::EditingChange>(this);
    fDataLink->OnUpdateData = TNotifyEvent::Of<&TDBEdit::UpdateData>(this);
    TCustomEdit::SetReadOnly(true);  // nothing to edit until bound
}

TDBEdit::~TDBEdit() {
    // Unbinding tells the link; this control is half gone by now and must not hear of it.
    fDataLink->OnDataChange.Clear();
    fDataLink->OnEditingChange.Clear();
    fDataLink->OnUpdateData.Clear();
    fDataLink->OnActiveChange.Clear();
    fDataLink->SetDataSource(nullptr);
}

// The old source no longer reports its freeing to this control. The new one does, so Notification
// can drop the binding before the link points at a freed source.
void TDBEdit::SetDataSource(TDataSource* ds) {
    if (TDataSource* old = fDataLink->DataSource()) old->RemoveFreeNotification(this);
    fDataLink->SetDataSource(ds);
    if (ds) ds->FreeNotification(this);
    ShowField();
}

void TDBEdit::Notification(TComponent* c, TOperation op) {
    TCustomEdit::Notification(c, op);
    // Only the removal of the bound source unbinds the link. Other components being freed pass
    // through to the base handler.
    if (op == opRemove && fDataLink && c == fDataLink->DataSource()) fDataLink->SetDataSource(nullptr);
}

// The flag lives in the link. ShowField then recomputes the edit's own read-only state from it.
void TDBEdit::SetReadOnly(bool v) {
    fDataLink->SetReadOnly(v);
    ShowField();
}

// True when typing may put the dataset into edit mode: the link allows changes, a source is bound
// and that source has AutoEdit set.
bool TDBEdit::CanWrite() const { return fDataLink->CanModify() && fDataLink->DataSource() && fDataLink->DataSource()->AutoEdit(); }

// fShowing stays set while the text is replaced, so Change does not report the refresh to the link
// as a user modification.
void TDBEdit::ShowField() {
    TField* f = fDataLink->Field();
    fShowing = true;
    if (f) {
        // The focused edit shows the editable text, otherwise the display text.
        SetText(Focused() ? f->Text() : f->DisplayText());
        // String fields limit typing to the field's Size. Every other data type sets the length to
        // 0.
        fMaxLength = f->DataType() == ftString ? f->Size() : 0;
    } else {
        SetText("");
    }
    fShowing = false;
    fModified = false;
    // The edit is read-only with no field, or when the dataset is neither editing nor able to
    // start editing. For example, a bound field with AutoEdit off and browse state gives
    // read-only.
    TCustomEdit::SetReadOnly(!f || !(fDataLink->Editing() || CanWrite()));
}

void TDBEdit::DataChange(TObject*) { ShowField(); }
// This applies the same read-only rule as ShowField, but keeps the current text, because only the
// dataset's editing state changed.
void TDBEdit::EditingChange(TObject*) { TCustomEdit::SetReadOnly(!fDataLink->Field() || !(fDataLink->Editing() || CanWrite())); }

void TDBEdit::UpdateData(TObject*) {
    // The link asks for the control's text to be stored in the field. With no field bound, nothing
    // is written.
    if (TField* f = fDataLink->Field()) f->SetText(fText);
}

void TDBEdit::Change() {
    // Only changes typed by the user mark the link modified. Text put in by ShowField or by focus
    // changes does not.
    if (!fShowing) fDataLink->Modified();
    TCustomEdit::Change();
}

void TDBEdit::KeyPress(char& key) {
    // The base handler runs first, so a key it replaced or cleared is what the checks below see.
    TCustomEdit::KeyPress(key);
    unsigned char u = static_cast<unsigned char>(key);
    if (key == 27) {
        // Esc restores the field's text.
        fDataLink->Reset();
        SelectAll();
        key = 0;
        return;
    }
    // Printable characters and backspace (8) need the dataset in edit mode first. Editing starts
    // only when a field is bound.
    if ((u >= 32 || key == 8) && fDataLink->Field()) {
        if (!fDataLink->Edit()) key = 0;  // could not start editing: the key is dropped
    }
}

void TDBEdit::DefaultKeyDown(uint16_t key, TShiftState shift) {
    // Delete also needs edit mode. When editing cannot start, the key never reaches the edit.
    if (key == VK_DELETE && fDataLink->Field() && !fDataLink->Edit()) return;
    TCustomEdit::DefaultKeyDown(key, shift);
}

void TDBEdit::DefaultChar(char key) {
    // Enter posts the pending text while editing, and is never passed to the edit as a character.
    if (key == '\r') {
        if (fDataLink->Editing()) fDataLink->UpdateRecord();
        return;
    }
    TCustomEdit::DefaultChar(key);
}

void TDBEdit::DoEnter() {
    fFocusedShow = true;
    // A modified, unposted text stays in the control on entry. Only an unmodified one is swapped
    // for the field's editable text.
    if (fDataLink->Field() && !fDataLink->IsModified()) {
        fShowing = true;
        SetText(fDataLink->Field()->Text());
        fShowing = false;
    }
    TCustomEdit::DoEnter();
}

void TDBEdit::DoExit() {
    // A text the field refuses keeps the focus here and passes the error on.
    try {
        // The post happens before the focus flag is cleared. If it throws, the exit never reaches
        // the base handler, so the control keeps the focus.
        if (fDataLink->Editing()) fDataLink->UpdateRecord();
    } catch (...) {
        SelectAll();
        throw;
    }
    fFocusedShow = false;
    // After a successful post, the unfocused control returns to the field's display text.
    if (fDataLink->Field() && !fDataLink->IsModified()) {
        fShowing = true;
        SetText(fDataLink->Field()->DisplayText());
        fShowing = false;
    }
    TCustomEdit::DoExit();
}

// ---- TDBNavigator --------------------------------------------------------------------------

namespace {
// Hints and names are indexed by TNavigateBtn, one per button.
const char* const kDefaultHints[10] = {"First record", "Prior record", "Next record", "Last record", "Insert record",
                                       "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
const char* const kButtonNames[10] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh"};
}  // namespace

PLAT_REGISTER_CLASS(TNavButton, TGraphicControl) {}

TNavButton::TNavButton(TComponent* owner) : TGraphicControl(owner) {}

void TNavButton::Click() {
    TGraphicControl::Click();
    // Only a button whose parent is a navigator forwards its click. It passes its own index as the
    // action.
    if (auto* nav = dynamic_cast<TDBNavigator*>(fParent)) nav->BtnClick(fIndex);
}

PLAT_REGISTER_CLASS(TDBNavigator, TCustomControl) {
    b.Property("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource);
    b.Property("VisibleButtons", &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons);
    b.Property("Flat", &TDBNavigator::Flat, &TDBNavigator::SetFlat).Default(0);
    b.Property("Hints", &TDBNavigator::Hints, &TDBNavigator::SetHints);
    b.Property("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete).Default(1);
    b.Event("BeforeAction", &TDBNavigator::BeforeAction);
    b.Event("OnClick", &TDBNavigator::OnClick);
    b.Publish({"Align", "Anchors", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "ParentCtl3D",
               "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnDblClick", "OnDragDrop",
               "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnStartDock", "OnStartDrag"});
}

TDBNavigator::TDBNavigator(TComponent* owner)
    : TCustomControl(owner), fDataLink(std::make_unique<TFieldDataLink>()), fHints(std::make_unique<TStringList>()) {
    fWidth = 240;
    fHeight = 25;
    // The ten buttons are created as child controls in TNavigateBtn order. Each gets its enum
    // index, name and default hint.
    for (int i = 0; i < 10; ++i) {
        auto* btn = CreateObject<TNavButton>(this);
        btn->fIndex = static_cast<TNavigateBtn>(i);
        btn->SetName(kButtonNames[i]);
        btn->SetHint(kDefaultHints[i]);
        btn->SetParent(this);
        fButtons[static_cast<size_t>(i)] = btn;
    }
    // The hint list and all three link events share HintsChanged. That method tells them apart by
    // the sender.
    fHints->OnChange = TNotifyEvent::Of<&TDBNavigator::HintsChanged>(this);
    fDataLink->OnDataChange = TNotifyEvent::Of<&TDBNavigator::HintsChanged>(this);
    fDataLink->OnEditingChange = TNotifyEvent::Of<&TDBNavigator::HintsChanged>(this);
    fDataLink->OnActiveChange = TNotifyEvent::Of<&TDBNavigator::HintsChanged>(this);
    // With the default width of 240 and all ten buttons visible, each button is 24 wide.
    Arrange();
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() {
    // Unbinding tells the link; this control is half gone by now and must not hear of it.
    fDataLink->OnDataChange.Clear();
    fDataLink->OnEditingChange.Clear();
    fDataLink->OnUpdateData.Clear();
    fDataLink->OnActiveChange.Clear();
    fDataLink->SetDataSource(nullptr);
}

void TDBNavigator::SetDataSource(TDataSource* ds) {
    // The enabled states follow the new source at once, including none when the source is null.
    fDataLink->SetDataSource(ds);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(TButtonSet s) {
    fVisibleButtons = s;
    // Hidden buttons keep their place in fButtons. Only Arrange's spacing changes.
    for (int i = 0; i < 10; ++i) fButtons[static_cast<size_t>(i)]->SetVisible(s.Contains(static_cast<TNavigateBtn>(i)));
    Arrange();
}

void TDBNavigator::HintsChanged(TObject* sender) {
    // Line i of the hint list captions button i. A missing or empty line falls back to the default
    // hint, so a short list only overrides the first buttons.
    if (sender == fHints.get()) {
        for (int i = 0; i < 10; ++i) {
            std::string h = i < fHints->Count() ? fHints->Strings(i) : std::string();
            fButtons[static_cast<size_t>(i)]->SetHint(h.empty() ? kDefaultHints[i] : h);
        }
        return;
    }
    // Any other sender is a link event, which changes what the dataset allows, so only the enabled
    // states are refreshed.
    UpdateButtons();
}

void TDBNavigator::Resize() {
    TCustomControl::Resize();
    Arrange();
}

void TDBNavigator::Arrange() {
    int n = 0;
    for (auto* b : fButtons)
        if (b && b->Visible()) ++n;
    if (n == 0) return;
    // Visible buttons share the width equally by integer division. For example, 7 visible buttons
    // in 240 get 34 each, leaving 2 blank at the right.
    int w = fWidth / n, x = 0;
    for (auto* b : fButtons) {
        if (!b || !b->Visible()) continue;
        b->SetBounds(x, 0, w, fHeight);
        x += w;
    }
}

void TDBNavigator::UpdateButtons() {
    // An inactive link counts as no dataset, which disables every button.
    TDataSet* ds = fDataLink->Active() ? fDataLink->DataSet() : nullptr;
    bool browse = ds && ds->State() == dsBrowse;
    bool editing = ds && (ds->State() == dsEdit || ds->State() == dsInsert);
    bool canModify = ds && ds->CanModify();
    bool upEnable = browse && !ds->Bof();
    bool downEnable = browse && !ds->Eof();
    // The rules in order: First and Prior need browse mode away from Bof, and Next and Last away
    // from Eof. Insert needs a modifiable dataset that is not editing, and Delete also needs a
    // non-empty one. Edit needs a non-empty modifiable dataset in browse mode. Post and Cancel are
    // enabled only while editing, and Refresh in browse mode.
    bool enable[10] = {upEnable, upEnable, downEnable, downEnable, canModify && !editing, canModify && !editing && !ds->IsEmpty(),
                       canModify && browse && !ds->IsEmpty(), editing, editing, ds && browse};
    for (int i = 0; i < 10; ++i) fButtons[static_cast<size_t>(i)]->SetEnabled(enable[i]);
}

void TDBNavigator::BtnClick(TNavigateBtn b) {
    TDataSet* ds = fDataLink->Active() ? fDataLink->DataSet() : nullptr;
    if (ds) {
        // BeforeAction sees the chosen button before the dataset is touched, and only when a
        // dataset is active.
        BeforeAction(this, b);
        switch (b) {
            case nbFirst: ds->First(); break;
            case nbPrior: ds->Prior(); break;
            case nbNext: ds->Next(); break;
            case nbLast: ds->Last(); break;
            case nbInsert: ds->Insert(); break;
            case nbEdit: ds->Edit(); break;
            case nbPost: ds->Post(); break;
            case nbCancel: ds->Cancel(); break;
            case nbRefresh: ds->CheckBrowseMode(); break;
            case nbDelete:
                // With ConfirmDelete set, the record is deleted only when the dialog answers OK.
                // Cancel or closing the dialog keeps it.
                if (!fConfirmDelete || MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel}) == mrOk) ds->Delete();
                break;
        }
    }
    // The buttons are refreshed and OnClick fires even when no dataset was active and nothing ran.
    UpdateButtons();
    OnClick(this, b);
}

}  // namespace plat
