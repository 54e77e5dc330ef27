/*
 * Base dialog that takes the owner form's caption on create, shows the display text of converted
 * data-bound combo boxes on show, and routes keys. F2, F3 and F4, whether pressed or sent as
 * WM_F2ACTION to WM_F4ACTION messages, reach F2Action to F4Action, which here only focus the given
 * control when it can take focus. Enter moves focus to the next control except in memos, grids and
 * grid editors.
 */
#include "scheduling/QMDialogCF.h"

#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/wwDBComboBox.h"

using namespace plat;

namespace qm {

PLAT_REGISTER_CLASS(TfrmQMDialog, TQMForm) {
    PLAT_METHOD(FormCreate);
    PLAT_METHOD(FormShow);
    PLAT_METHOD(FormKeyDown);
    PLAT_METHOD(FormKeyPress);
    b.Message(WM_F2ACTION, &Self::WMF2Action);
    b.Message(WM_F3ACTION, &Self::WMF3Action);
    b.Message(WM_F4ACTION, &Self::WMF4Action);
}

TfrmQMDialog::TfrmQMDialog(TComponent* owner) : TQMForm(owner) {}

void TfrmQMDialog::FormCreate(TObject* Sender) {
    TQMForm::FormCreate(Sender);
    ConvertOnce();
    if (auto* owner = dynamic_cast<TCustomForm*>(Owner())) SetCaption(owner->Caption());
}

void TfrmQMDialog::FormShow(TObject* Sender) {
    TQMForm::FormShow(Sender);
    // Combo boxes are left as they are unless a converter with a translator is present.
    if (!QmConverter || !QmConverter->Translator()) return;
    // A converted item list: the box shows the display part of its item, not the stored value.
    for (TComponent* c : ComponentList()) {
        auto* combo = dynamic_cast<TwwDBCustomComboBox*>(c);
        if (combo && !combo->DataField().empty() && combo->ItemIndex() >= 0) combo->ShowDisplayText();
    }
}

void TfrmQMDialog::FocusIfPossible(TWinControl* Control) {
    if (Control && Control->CanFocus()) Control->SetFocus();
}

void TfrmQMDialog::F2Action(uint16_t, TWinControl* Control) { FocusIfPossible(Control); }
void TfrmQMDialog::F3Action(uint16_t, TWinControl* Control) { FocusIfPossible(Control); }
void TfrmQMDialog::F4Action(uint16_t, TWinControl* Control) { FocusIfPossible(Control); }

void TfrmQMDialog::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    switch (Key) {
        case VK_F2: F2Action(Key, ActiveControl()); break;
        case VK_F3: F3Action(Key, ActiveControl()); break;
        case VK_F4: F4Action(Key, ActiveControl()); break;
        default: break;
    }
}

void TfrmQMDialog::FormKeyPress(TObject*, char& Key) {
    if (Key != '\r') return;
    TWinControl* active = ActiveControl();
    // Memos, grids and a grid's in-place editor get Enter unchanged instead of moving focus.
    if (dynamic_cast<TCustomMemo*>(active) || dynamic_cast<TCustomGrid*>(active)) return;
    // The in-place editor of a grid belongs to the grid.
    if (active && dynamic_cast<TCustomGrid*>(active->Parent())) return;
    Key = 0;
    SelectNext(active, true, true);
}

namespace {
// LParam carries the control's window handle; FindControl gives null for an unknown handle, and
// FocusIfPossible ignores a null control.
TWinControl* MessageControl(const TMessage& Msg) { return FindControl(static_cast<HWND>(Msg.LParam)); }
}  // namespace

void TfrmQMDialog::WMF2Action(TMessage& Msg) { F2Action(VK_F2, MessageControl(Msg)); }
void TfrmQMDialog::WMF3Action(TMessage& Msg) { F3Action(VK_F3, MessageControl(Msg)); }
void TfrmQMDialog::WMF4Action(TMessage& Msg) { F4Action(VK_F4, MessageControl(Msg)); }

}  // namespace qm
