/*
 * Draws controls that have no native Qt widget. Painters are looked up per class, walking up to
 * the nearest registered ancestor, and PaintControlImage renders a control and then its visible
 * graphic children into one image, which paintEvent copies out. The widget hands window closing to
 * the model as WM_CLOSE. It also copies user moves and resizes of a form into the form's bounds,
 * skipping changes the peer makes itself while Syncing is set. Loading this file registers the
 * painted peer as the default Qt peer.
 */
#include "platform/qt/QtPaintedPeer.h"

#include <QCloseEvent>
#include <QPainter>
#include <QTimer>

#include <map>

#include "platform/forms/Forms.h"
#include "platform/qt/QtPaint.h"
#include "platform/qt/QtScrolling.h"
#include "platform/qt/QtWidgetSet.h"
#include "platform/widgets/Animate.h"

namespace plat {

namespace {
std::map<const TClassInfo*, TQtPainter>& Painters() {
    // A function-local static, so registrations made from other files' static initializers find it
    // built, whatever order they run in.
    static std::map<const TClassInfo*, TQtPainter> m;
    return m;
}
}  // namespace

void RegisterQtPainter(const TClassInfo& cls, TQtPainter painter) { Painters()[&cls] = std::move(painter); }

const TQtPainter* QtPainterOfClass(const TClassInfo& cls) {
    auto it = Painters().find(&cls);
    return it == Painters().end() ? nullptr : &it->second;
}

const TQtPainter* FindQtPainter(const TClassInfo& cls) {
    for (auto* c = &cls; c; c = c->Parent)
        if (const TQtPainter* p = QtPainterOfClass(*c)) return p;
    return nullptr;
}

QImage PaintControlImage(TWinControl* c, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QtColor(c->Color()));
    auto paintOne = [](TControl& ctl, QImage& target) {
        const TQtPainter* painter = FindQtPainter(*ctl.ClassType());
        if (!painter) return;
        TCanvas canvas(std::make_unique<TQtPaintEngine>(&target));
        canvas.SetFont(ctl.Font());
        canvas.Brush()->SetColor(ctl.Color());
        (*painter)(ctl, canvas);
    };
    paintOne(*c, img);
    for (TControl* child : c->ControlList()) {
        // Only graphic children are drawn here; windowed ones have widgets of their own.
        if (dynamic_cast<TWinControl*>(child) || !child->Visible()) continue;
        QRect r(child->Left(), child->Top(), child->Width(), child->Height());
        if (r.isEmpty()) continue;
        // Starts from what lies below, so a transparent control shows its parent.
        QImage sub = img.copy(r);
        // The engine's origin is (0, 0), so the child's painter draws its own top-left at pixel
        // (0, 0) of sub.
        paintOne(*child, sub);
        QPainter p(&img);
        p.drawImage(r.topLeft(), sub);
    }
    return img;
}

// ---- XqPainted -----------------------------------------------------------------------------

void XqPainted::paintEvent(QPaintEvent*) {
    TWinControl* c = QtControlOf(this);
    if (!c) return;
    QImage img = PaintControlImage(c, size());
    QPainter p(this);
    p.drawImage(0, 0, img);
}

void XqPainted::closeEvent(QCloseEvent* e) {
    // The model decides whether the window closes (OnCloseQuery, OnClose, modal result).
    e->ignore();
    if (TWinControl* c = QtControlOf(this)) {
        SendMessage(c->Handle(), WM_CLOSE);
        // Runs the queued model messages now, so the close has taken effect before the event
        // returns.
        DrainModelQueue();
    }
}

void XqPainted::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    auto* f = dynamic_cast<TCustomForm*>(QtControlOf(this));
    if (!f || Syncing || !isWindow()) return;
    // The widget is the client area; dw and dh are the frame the form adds around it. A form Width
    // of 300 with ClientWidth 284 gives dw 16, so a user resize of the widget to 400 sets the form
    // width to 416.
    int dw = f->Width() - f->ClientWidth(), dh = f->Height() - f->ClientHeight();
    if (width() + dw != f->Width() || height() + dh != f->Height())
        f->SetBounds(f->Left(), f->Top(), width() + dw, height() + dh);
}

void XqPainted::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    auto* f = dynamic_cast<TCustomForm*>(QtControlOf(this));
    if (!f || Syncing || !isWindow()) return;
    // frameGeometry includes the window frame, which matches the form's Left and Top.
    QPoint p = frameGeometry().topLeft();
    if (p.x() != f->Left() || p.y() != f->Top()) f->SetBounds(p.x(), p.y(), f->Width(), f->Height());
}

// ---- The peer ------------------------------------------------------------------------------

TQtPaintedPeer::TQtPaintedPeer(TWinControl* control) : TQtPeer(control, new XqPainted(nullptr)) {
    if (auto* anim = dynamic_cast<TAnimate*>(control)) {
        // The model keeps no timer: an active animation moves on a frame every FrameInterval
        // while Qt's loop runs (not while the program blocks in a call of its own).
        auto* timer = new QTimer(fWidget);
        timer->setInterval(anim->FrameInterval());
        // The lambda keeps the handle, not the pointer, and looks the control up again on each
        // tick, checking the result before use.
        HWND h = control->Handle();
        QObject::connect(timer, &QTimer::timeout, fWidget, [h] {
            auto* a = dynamic_cast<TAnimate*>(FindControl(h));
            if (a && a->Active() && a->Visible()) a->NextFrame();
        });
        timer->start();
    }
}

void TQtPaintedPeer::SyncState() { SyncQtScrollBars(Control(), fWidget); }

// The cast holds because both constructors give this peer an XqPainted.
void TQtPaintedPeer::BeginSync() { static_cast<XqPainted*>(fWidget.data())->Syncing = true; }
void TQtPaintedPeer::EndSync() { static_cast<XqPainted*>(fWidget.data())->Syncing = false; }

// Bounds, counts, scrolling: the bars follow (QtScrolling.h).
void TQtPaintedPeer::Refreshed() { SyncQtScrollBarsLater(Control(), fWidget); }

namespace {
const bool gRegistered = [] {
    RegisterQtDefaultPeer([](TWinControl* c) { return std::make_unique<TQtPaintedPeer>(c); });
    return true;
}();
}  // namespace

}  // namespace plat
