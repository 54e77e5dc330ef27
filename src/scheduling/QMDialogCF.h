#pragma once
// TfrmQMDialog: the plain dialog base of the module's small pick dialogs (TfrmPortalUser). It
// converts its texts for the configured code page and takes its owner's caption when created;
// F2, F3 and F4 (and the messages WM_USER + 10, + 11, + 12 naming a control) run overridable
// actions; Enter moves to the next control except in memos and grids.
#include <cstdint>

#include "environment/QMForm.h"
#include "platform/classes/Messages.h"

namespace qm {

// The messages that ask a dialog for its F2, F3 and F4 action on the control in LParam
// (WM_USER + 10 is the lookup message of the option controls).
inline constexpr uint32_t WM_F2ACTION = plat::WM_USER + 10;
inline constexpr uint32_t WM_F3ACTION = plat::WM_USER + 11;
inline constexpr uint32_t WM_F4ACTION = plat::WM_USER + 12;

// Frees a dialog made for one modal showing when the scope ends, by an exception too.
class TDialogScope {
public:
    explicit TDialogScope(plat::TComponent* dialog) : fDialog(dialog) {}
    ~TDialogScope() { fDialog->Free(); }
    TDialogScope(const TDialogScope&) = delete;
    TDialogScope& operator=(const TDialogScope&) = delete;

private:
    plat::TComponent* fDialog;
};

class TfrmQMDialog : public TQMForm {
    PLAT_CLASS(TfrmQMDialog)
    explicit TfrmQMDialog(plat::TComponent* owner);

    // By default each moves the focus to the control when it can take it.
    virtual void F2Action(uint16_t Key, plat::TWinControl* Control);
    virtual void F3Action(uint16_t Key, plat::TWinControl* Control);
    virtual void F4Action(uint16_t Key, plat::TWinControl* Control);

    void FormCreate(plat::TObject* Sender);
    void FormShow(plat::TObject* Sender);
    void FormKeyDown(plat::TObject* Sender, uint16_t& Key, plat::TShiftState Shift);
    void FormKeyPress(plat::TObject* Sender, char& Key);

protected:
    void WMF2Action(plat::TMessage& Msg);
    void WMF3Action(plat::TMessage& Msg);
    void WMF4Action(plat::TMessage& Msg);
    static void FocusIfPossible(plat::TWinControl* Control);
};

}  // namespace qm
