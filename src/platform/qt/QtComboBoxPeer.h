#pragma once
// The peer of a combo box (TCustomComboBox): a QComboBox with the model's items, selection, style
// (editable or not) and drop-down count; in the owner-drawn styles its face and items are drawn
// by the model (QtOwnerDraw.h). Its native list opens and closes with the model's DroppedDown:
// opening asks the model first (OnDropDown may still fill the items), closing tells it once a
// pick made in the list has been reported (OnCloseUp after OnSelect, as SelectFromList closes an
// open list). A choice in the native list is the user's choice in the model.
#include "platform/qt/QtPeer.h"

namespace plat {

class TQtComboBoxPeer : public TQtPeer {
public:
    explicit TQtComboBoxPeer(TWinControl* control);
    void SyncState() override;
    bool MouseAlsoToQt() const override { return true; }
    bool TakesTextInput() const override { return true; }
};

}  // namespace plat
