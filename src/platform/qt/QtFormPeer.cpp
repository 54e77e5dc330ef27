#include "platform/qt/QtFormPeer.h"

#include <QCloseEvent>

#include <algorithm>
#include <exception>

#include "platform/forms/Forms.h"
#include "platform/qt/QtMainMenu.h"
#include "platform/qt/QtPaint.h"
#include "platform/qt/QtWidgetSet.h"
#include "platform/widgets/Menus.h"

namespace plat {

// The window of a form with a main menu: the menu bar on top, the form's client area (its peer's
// widget) below it at the model's client size.
class XqFrame : public QWidget {
public:
    XqFrame(HWND form, QWidget* client) : QWidget(nullptr, Qt::Window), fForm(form), fClient(client) {}
    bool Syncing = false;
    XqMenuBar* Bar = nullptr;
    // The bar's height at the window's width (it wraps when its items do not fit in one row).
    int BarHeight() const {
        if (!Bar || Bar->isHidden()) return 0;
        int h = Bar->heightForWidth(width());
        return h > 0 ? h : Bar->sizeHint().height();
    }
    // Places the bar and the client area inside the window.
    void Arrange() {
        int bar = BarHeight();
        if (Bar) Bar->setGeometry(0, 0, width(), bar);
        if (fClient) fClient->setGeometry(0, bar, width(), std::max(1, height() - bar));
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();  // the model decides
        if (FindControl(fForm)) {
            SendMessage(fForm, WM_CLOSE);
            DrainModelQueue();
        }
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        Arrange();
        auto* f = dynamic_cast<TCustomForm*>(FindControl(fForm));
        if (!f || Syncing) return;
        int w = width(), h = height() - BarHeight();
        int dw = f->Width() - f->ClientWidth(), dh = f->Height() - f->ClientHeight();
        if (w + dw != f->Width() || h + dh != f->Height()) f->SetBounds(f->Left(), f->Top(), w + dw, h + dh);
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        auto* f = dynamic_cast<TCustomForm*>(FindControl(fForm));
        if (!f || Syncing) return;
        QPoint p = frameGeometry().topLeft();
        if (p.x() != f->Left() || p.y() != f->Top()) f->SetBounds(p.x(), p.y(), f->Width(), f->Height());
    }

private:
    HWND fForm;
    QPointer<QWidget> fClient;
};

namespace {

// A form's window: the background in the form's colour, the form's own Paint, then OnPaint on the
// form's Canvas, which covers the same picture while the handler runs.
void PaintForm(TControl& ctl, TCanvas& canvas) {
    auto& form = static_cast<TCustomForm&>(ctl);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(form.Color());
    canvas.FillRect({0, 0, form.ClientWidth(), form.ClientHeight()});
    form.Paint(canvas);
    auto* engine = dynamic_cast<TQtPaintEngine*>(canvas.Engine());
    if (!form.OnPaint.Assigned() || !engine) return;
    TCanvas* own = form.Canvas();
    own->SetEngine(std::make_unique<TQtPaintEngine>(engine->Image(), engine->Origin()));
    own->ResetClipRect();
    own->SetFont(form.Font());
    own->Brush()->SetStyle(bsSolid);
    own->Brush()->SetColor(form.Color());
    try {
        form.OnPaint(&form);
    } catch (const std::exception&) {
        // A failing handler leaves the picture as far as it got; a paint event carries nothing back.
    }
    own->SetEngine(nullptr);
}

const bool gRegistered = [] {
    RegisterQtPeer(TCustomForm::StaticClass(), [](TWinControl* c) { return std::make_unique<TQtFormPeer>(c); });
    RegisterQtPainter(TCustomForm::StaticClass(), PaintForm);
    return true;
}();

}  // namespace

TQtFormPeer::TQtFormPeer(TWinControl* control) : TQtPaintedPeer(control, new XqPainted(nullptr)) {}

TQtFormPeer::~TQtFormPeer() {
    ReleaseWidget();  // first: the client widget lies inside the frame
    delete fFrame.data();
}

TCustomForm* TQtFormPeer::Form() const { return static_cast<TCustomForm*>(Control()); }

QWidget* TQtFormPeer::Window() const { return fFrame ? fFrame.data() : fWidget.data(); }

QMenuBar* TQtFormPeer::MenuBar() const { return fFrame ? fFrame->Bar : nullptr; }

void TQtFormPeer::SyncMenuBar() {
    if (fFrame && fFrame->Bar && fFrame->Bar->Sync()) SyncMenu();
}

bool TQtFormPeer::TopLevel() const { return fFrame || fWidget->isWindow(); }

void TQtFormPeer::BeginSync() {
    TQtPaintedPeer::BeginSync();
    if (fFrame) fFrame->Syncing = true;
}

void TQtFormPeer::EndSync() {
    TQtPaintedPeer::EndSync();
    if (fFrame) fFrame->Syncing = false;
}

void TQtFormPeer::SyncParent() {
    if (!Form()->Parent()) return;  // a window of its own
    TQtPaintedPeer::SyncParent();
}

// A form with a main menu gets a frame window: the bar above, the client widget below. The frame
// stays once made (a menu removed later only hides the bar).
void TQtFormPeer::SyncMenu() {
    TCustomForm* form = Form();
    if (form->Parent() || !fWidget) return;
    bool wanted = dynamic_cast<TMainMenu*>(form->Menu()) != nullptr;
    if (!fFrame && !wanted) return;
    if (!fFrame) {
        bool shown = fWidget->isVisible();
        auto* frame = new XqFrame(form->Handle(), fWidget);
        frame->Syncing = true;
        frame->setWindowTitle(fWidget->windowTitle());
        frame->setWindowFlags(fWidget->windowFlags());
        frame->setWindowModality(fWidget->windowModality());
        frame->setFocusPolicy(Qt::NoFocus);
        frame->Bar = new XqMenuBar(form->Handle(), [] { DrainModelQueue(); SyncShownForms(); }, frame);
        frame->Bar->setFocusPolicy(Qt::NoFocus);
        fWidget->hide();
        fWidget->setParent(frame);
        fWidget->show();
        fFrame = frame;
        SyncBounds();
        if (shown) SyncVisible();
        frame->Syncing = false;
    }
    fFrame->Bar->setVisible(wanted);
    fFrame->Bar->Sync();
    SyncBounds();
}

void TQtFormPeer::SyncBounds() {
    TCustomForm* form = Form();
    if (fFrame && TopLevel()) {
        fFrame->resize(std::max(1, form->ClientWidth()), std::max(1, form->ClientHeight()) + fFrame->BarHeight());
        fFrame->Arrange();
        fFrame->move(form->Left(), form->Top());
    } else if (TopLevel()) {
        fWidget->resize(std::max(1, form->ClientWidth()), std::max(1, form->ClientHeight()));
        fWidget->move(form->Left(), form->Top());
    } else {
        TQtPaintedPeer::SyncBounds();
    }
}

void TQtFormPeer::SyncVisible() {
    if (!TopLevel()) {
        TQtPaintedPeer::SyncVisible();
        return;
    }
    TCustomForm* form = Form();
    QWidget* win = Window();
    if (!form->Visible()) {
        win->hide();
        return;
    }
    win->setWindowModality(form->Modal() ? Qt::ApplicationModal : Qt::NonModal);
    switch (form->WindowState()) {
        case wsMinimized: win->showMinimized(); break;
        case wsMaximized: win->showMaximized(); break;
        default: win->showNormal(); break;
    }
}

void TQtFormPeer::SyncText() {
    fWidget->setWindowTitle(QStr(Control()->Caption()));
    if (fFrame) fFrame->setWindowTitle(QStr(Control()->Caption()));
}

void TQtFormPeer::SyncStyle() {
    SyncMenu();
    if (!TopLevel()) return;
    TCustomForm* form = Form();
    QWidget* win = Window();
    Qt::WindowFlags flags = Qt::Window;
    switch (form->BorderStyle()) {
        case bsNone: flags |= Qt::FramelessWindowHint; break;
        case bsDialog: flags = Qt::Dialog; break;
        case bsToolWindow: case bsSizeToolWin: flags = Qt::Tool; break;
        default: break;
    }
    if (form->FormStyle() == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    if (flags != win->windowFlags()) {
        bool shown = win->isVisible();
        win->setWindowFlags(flags);
        if (shown) win->show();
    }
}

}  // namespace plat
