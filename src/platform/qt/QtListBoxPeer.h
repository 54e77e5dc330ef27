#pragma once
// The peer of a list box (TCustomListBox): a QListWidget with the model's items, selections,
// current item and top row. Rows are as high as the model's (QtOwnerDraw.h) and scroll a row at
// a time, so the row under the pointer is the one the model finds there (its client area is the
// view inside the frame); scrolling the view moves the model's TopIndex.
#include "platform/qt/QtPeer.h"

namespace plat {

class TQtListBoxPeer : public TQtPeer {
public:
    explicit TQtListBoxPeer(TWinControl* control);
    void SyncState() override;
};

}  // namespace plat
