#pragma once
// The peer of a push button (TButton): a QPushButton with the model's caption and default mark.
// Presses reach the model first and Qt as well, so the button shows its pressed look; a press the
// model no longer holds leaves no pressed look behind. A bit button (TBitBtn) is no native push
// button: it shows its glyph as the model draws it (the painted peer).
#include "platform/qt/QtPeer.h"

namespace plat {

class TQtButtonPeer : public TQtPeer {
public:
    explicit TQtButtonPeer(TWinControl* control);
    void SyncState() override;
    bool MouseAlsoToQt() const override { return true; }

protected:
    void SyncText() override;
    void AdjustPalette(QPalette& palette, const QColor& back) override;
};

}  // namespace plat
