#pragma once
// The peer of a check box (TCustomCheckBox): a QCheckBox with the model's caption and its three
// states (unchecked, checked, greyed). A click reaches the model, which toggles; the box follows.
#include "platform/qt/QtPeer.h"

namespace plat {

class TQtCheckBoxPeer : public TQtPeer {
public:
    explicit TQtCheckBoxPeer(TWinControl* control);
    void SyncState() override;

protected:
    void SyncText() override;
};

}  // namespace plat
