#include "platform/qt/QtButtonPeer.h"

#include <QPushButton>

#include "platform/qt/QtPaintedPeer.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/StdCtrls.h"

namespace plat {

namespace {
const bool gRegistered = [] {
    RegisterQtPeer(TButton::StaticClass(), [](TWinControl* c) { return std::make_unique<TQtButtonPeer>(c); });
    // A bit button shows its glyph (transparent colour left out) as the model draws it.
    RegisterQtPeer(TBitBtn::StaticClass(), [](TWinControl* c) { return std::make_unique<TQtPaintedPeer>(c); });
    RegisterQtPainter(TBitBtn::StaticClass(), [](TControl& c, TCanvas& cv) { static_cast<TBitBtn&>(c).Paint(cv); });
    return true;
}();
}  // namespace

TQtButtonPeer::TQtButtonPeer(TWinControl* control) : TQtPeer(control, new QPushButton()) {}

void TQtButtonPeer::SyncText() {
    auto* b = static_cast<QPushButton*>(fWidget.data());
    b->setText(QStr(Control()->Caption()));
    if (auto* mb = dynamic_cast<TButton*>(Control())) b->setDefault(mb->Default());
    SyncState();
}

void TQtButtonPeer::SyncState() {
    auto* pb = static_cast<QPushButton*>(fWidget.data());
    QSignalBlocker block(pb);
    // A press the model no longer holds (a left-button up posted to end the capture, a release
    // lost to a modal window) leaves no pressed look behind.
    if (pb->isDown() && GetCaptureControl() != Control()) pb->setDown(false);
}

void TQtButtonPeer::AdjustPalette(QPalette& palette, const QColor& back) { palette.setColor(QPalette::Button, back); }

}  // namespace plat
