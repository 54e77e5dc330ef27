#pragma once
// The peer of a form. A top-level form is a window of its own: its client area is painted like
// any painted control (the form's colour, Paint, OnPaint on the form's Canvas), the window follows
// the model's bounds, visibility, window state, modality, border style and caption, and a form
// with a main menu gets a frame window holding a menu bar above the client area (the bar lies
// outside the client area, as descriptions were laid out for). A form placed on another control
// behaves like a painted control.
#include <QPointer>

#include "platform/qt/QtPaintedPeer.h"

class QMenuBar;

namespace plat {

class TCustomForm;
class XqFrame;

class TQtFormPeer : public TQtPaintedPeer {
public:
    explicit TQtFormPeer(TWinControl* control);
    ~TQtFormPeer() override;

    QWidget* Window() const override;
    // The menu bar of a form with a main menu (nullptr otherwise).
    QMenuBar* MenuBar() const;
    // The menu bar re-reads the model's menu when it changed.
    void SyncMenuBar();
    void SyncState() override { SyncMenuBar(); }

protected:
    void SyncParent() override;
    void SyncBounds() override;
    void SyncVisible() override;
    void SyncText() override;
    void SyncStyle() override;
    void BeginSync() override;
    void EndSync() override;
    void Refreshed() override {}

private:
    TCustomForm* Form() const;
    // A top-level form's window (its client widget, or the frame holding its menu bar).
    bool TopLevel() const;
    void SyncMenu();

    QPointer<XqFrame> fFrame;  // a top-level form's window holding its menu bar
};

}  // namespace plat
