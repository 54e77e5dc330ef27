#pragma once
// The peer of a grid's in-place editor with a button (TInplaceEditList): the edit peer's line edit
// with the button drawn at its right end ("..." for an ellipsis cell, an arrow for a pick list) and
// the pick list shown below it while the model holds it open. Clicks on the button reach the model
// as on any edit (it decides what the button does); a click on a line of the list picks it.
#include "platform/qt/QtEditPeer.h"

class QListWidget;

namespace plat {

class TQtInplaceEditPeer : public TQtEditPeer {
public:
    explicit TQtInplaceEditPeer(TWinControl* control);
    ~TQtInplaceEditPeer() override;

protected:
    void SyncStyle() override;

private:
    void SyncPickList();
    QListWidget* fList = nullptr;
};

}  // namespace plat
