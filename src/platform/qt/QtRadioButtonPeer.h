#pragma once
// The peer of a radio button (TRadioButton, and the classes of control libraries that ask for the
// radio button's native look, forms/WidgetSet.h): the style draws the circle, the model's canvas
// the caption over it (the class's paint-over, else the painter registered for it). The model
// unchecks the other buttons; Qt's own exclusivity is off.
#include "platform/qt/QtPeer.h"

namespace plat {

class TQtRadioButtonPeer : public TQtPeer {
public:
    explicit TQtRadioButtonPeer(TWinControl* control);
    void SyncState() override;

protected:
    void SyncText() override;
};

}  // namespace plat
