/*
 * Registers a QPlainTextEdit peer for TCustomMemo. SyncState replaces the shown text only when it
 * differs from the model's, with the widget's signals blocked so the change is not reported as an
 * edit.
 */
#include "platform/qt/QtMemoPeer.h"

#include <QPlainTextEdit>

#include "platform/widgets/StdCtrls.h"

namespace plat {

namespace {
const TQtPeerRegistration gRegistration(TCustomMemo::StaticClass(),
                                        [](TWinControl* c) { return std::make_unique<TQtMemoPeer>(c); });

QPlainTextEdit* NewMemo() {
    auto* m = new QPlainTextEdit();
    m->viewport()->setFocusPolicy(Qt::NoFocus);
    return m;
}
}  // namespace

TQtMemoPeer::TQtMemoPeer(TWinControl* control) : TQtPeer(control, NewMemo()) {}

void TQtMemoPeer::SyncState() {
    auto* memo = static_cast<QPlainTextEdit*>(fWidget.data());
    QSignalBlocker block(memo);
    QString t = QStr(Control()->Text());
    if (memo->toPlainText() != t) memo->setPlainText(t);
}

}  // namespace plat
