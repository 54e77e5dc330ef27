#pragma once
// The peer of a memo (TCustomMemo): a QPlainTextEdit showing the model's text; its viewport takes
// no focus of its own.
#include "platform/qt/QtPeer.h"

namespace plat {

class TQtMemoPeer : public TQtPeer {
public:
    explicit TQtMemoPeer(TWinControl* control);
    void SyncState() override;
    bool TakesTextInput() const override { return true; }
};

}  // namespace plat
