#pragma once
// The painted peer: controls without a native Qt counterpart (panels, grids, list views, tree
// views, the option controls, ...) are drawn through the model's canvas with the painter
// registered for their class (RegisterQtPainter), their graphic children (labels) after them. A
// painted control that reports scroll bars gets real ones (QtScrolling.h). Forms' client areas
// use the same widget (QtFormPeer.h).
#include <QImage>
#include <QWidget>

#include "platform/qt/QtPeer.h"
#include "platform/qt/QtWidgetSet.h"

namespace plat {

// The widget of a painted control or a form's client area.
class XqPainted : public QWidget {
public:
    explicit XqPainted(QWidget* parent) : QWidget(parent) {}
    // Set while the peer itself moves or resizes the widget (not the user).
    bool Syncing = false;

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
};

// The painter registered for exactly this class (RegisterQtPainter); nullptr when none.
const TQtPainter* QtPainterOfClass(const TClassInfo& cls);

// Paints a control (its painter, if any) and then its graphic children into an image of its size.
QImage PaintControlImage(TWinControl* c, QSize size);

class TQtPaintedPeer : public TQtPeer {
public:
    explicit TQtPaintedPeer(TWinControl* control);
    void SyncState() override;

protected:
    TQtPaintedPeer(TWinControl* control, XqPainted* widget) : TQtPeer(control, widget) {}
    void BeginSync() override;
    void EndSync() override;
    void Refreshed() override;
    bool HoldsState() const override { return false; }
};

}  // namespace plat
