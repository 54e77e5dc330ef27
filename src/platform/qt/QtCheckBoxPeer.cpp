/*
 * Registers a QCheckBox peer for TCustomCheckBox while static objects are initialised, and copies
 * the model's caption and state onto the box. SyncText ends with SyncState, so a caption change
 * also refreshes the check mark.
 */
#include "platform/qt/QtCheckBoxPeer.h"

#include <QCheckBox>

#include "platform/widgets/StdCtrls.h"

namespace plat {

namespace {
const TQtPeerRegistration gRegistration(TCustomCheckBox::StaticClass(),
                                        [](TWinControl* c) { return std::make_unique<TQtCheckBoxPeer>(c); });
}  // namespace

TQtCheckBoxPeer::TQtCheckBoxPeer(TWinControl* control) : TQtPeer(control, new QCheckBox()) {}

void TQtCheckBoxPeer::SyncText() {
    static_cast<QCheckBox*>(fWidget.data())->setText(QStr(Control()->Caption()));
    SyncState();
}

void TQtCheckBoxPeer::SyncState() {
    auto* cb = static_cast<QCheckBox*>(fWidget.data());
    // Blocked so that setting the state only mirrors the model and does not emit the box's change
    // signals.
    QSignalBlocker block(cb);
    if (auto* m = dynamic_cast<TCustomCheckBox*>(Control()))
        cb->setCheckState(m->State() == cbChecked ? Qt::Checked
                          : m->State() == cbGrayed ? Qt::PartiallyChecked
                                                   : Qt::Unchecked);
}

}  // namespace plat
