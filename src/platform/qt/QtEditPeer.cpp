/*
 * Registers a QLineEdit peer for TCustomEdit and mirrors the model's text, maximum length,
 * selection and caret onto it. SyncText runs SyncCaret after the text, so the selection is applied
 * to the new string.
 */
#include "platform/qt/QtEditPeer.h"

#include <QLineEdit>

#include "platform/widgets/StdCtrls.h"

namespace plat {

namespace {
const TQtPeerRegistration gRegistration(TCustomEdit::StaticClass(),
                                        [](TWinControl* c) { return std::make_unique<TQtEditPeer>(c); });
}  // namespace

TQtEditPeer::TQtEditPeer(TWinControl* control) : TQtPeer(control, new QLineEdit()) {}

void TQtEditPeer::SyncCaret() {
    auto* le = qobject_cast<QLineEdit*>(fWidget.data());
    auto* edit = dynamic_cast<TCustomEdit*>(Control());
    if (!le || !edit) return;
    const std::string& t = edit->Text();
    // SelStart and SelLength index into the model's std::string. Utf16Index turns them into the
    // UTF-16 positions that QLineEdit uses.
    int start = Utf16Index(t, edit->SelStart());
    int end = Utf16Index(t, edit->SelStart() + edit->SelLength());
    // An empty selection only places the caret.
    if (end > start) le->setSelection(start, end - start);
    else le->setCursorPosition(start);
}

void TQtEditPeer::SyncText() {
    auto* le = static_cast<QLineEdit*>(fWidget.data());
    TWinControl* c = Control();
    QString t = QStr(c->Text());
    if (le->text() != t) le->setText(t);
    // A MaxLength of 0 or less passes 32767, which is QLineEdit's own default limit.
    if (auto* edit = dynamic_cast<TCustomEdit*>(c)) le->setMaxLength(edit->MaxLength() > 0 ? edit->MaxLength() : 32767);
    SyncCaret();
    SyncState();
}

void TQtEditPeer::AdjustPalette(QPalette& palette, const QColor& back) { palette.setColor(QPalette::Base, back); }

}  // namespace plat
