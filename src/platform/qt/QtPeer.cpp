/*
 * Connects model controls to Qt widgets. A factory is chosen per control class from three
 * registries, tried in order: exact class, native look, then default. The new peer is then
 * started, which sets its widget's handle property and syncs every aspect. After that the model
 * reports changes through Changed, which applies only the affected aspect between BeginSync and
 * EndSync, repaints and calls Refreshed. State the model does not report is re-read through
 * SyncState, either right away across the shown forms or coalesced into one queued call per peer.
 * The file also holds string, cursor and message-queue helpers shared by the Qt peers.
 */
#include "platform/qt/QtPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <map>

#include "platform/forms/Forms.h"
#include "platform/qt/QtWidgetSet.h"

namespace plat {

namespace {

// Factories by exact class and by native look, plus a fallback used when neither matches.
struct TQtPeerRegistry {
    std::map<const TClassInfo*, TQtPeerFactory> ByClass;
    std::map<TNativeLook, TQtPeerFactory> ByLook;
    TQtPeerFactory Default;
};

TQtPeerRegistry& Registry() {
    static TQtPeerRegistry r;
    return r;
}

// The factory of the nearest class that registered one or asked for a native look.
const TQtPeerFactory* FactoryFor(const TClassInfo& cls) {
    TQtPeerRegistry& r = Registry();
    // At each level an exact class registration wins over that class's native look, and a nearer
    // class wins over any ancestor; the default is tried only after the root.
    for (auto* c = &cls; c; c = c->Parent) {
        if (auto it = r.ByClass.find(c); it != r.ByClass.end()) return &it->second;
        if (const TNativeLookEntry* look = NativeLookOf(*c); look && look->Look != TNativeLook::None)
            if (auto it = r.ByLook.find(look->Look); it != r.ByLook.end()) return &it->second;
    }
    return r.Default ? &r.Default : nullptr;
}

}  // namespace

void RegisterQtPeer(const TClassInfo& cls, TQtPeerFactory factory) { Registry().ByClass[&cls] = std::move(factory); }
void RegisterQtNativeLook(TNativeLook look, TQtPeerFactory factory) { Registry().ByLook[look] = std::move(factory); }
void RegisterQtDefaultPeer(TQtPeerFactory factory) { Registry().Default = std::move(factory); }

std::unique_ptr<TQtPeer> MakeQtPeerOfClass(const TClassInfo& cls, TWinControl* control) {
    const TQtPeerFactory* factory = FactoryFor(cls);
    return factory ? (*factory)(control) : nullptr;
}

std::unique_ptr<TWidgetPeer> CreateQtPeer(TWinControl* control) {
    std::unique_ptr<TQtPeer> peer = MakeQtPeerOfClass(*control->ClassType(), control);
    // Started only after construction, so the syncs that Start triggers reach the derived peer's
    // overrides, which a base constructor would not call.
    if (peer) peer->Start();
    return peer;
}

// ---- Shared helpers ------------------------------------------------------------------------

QString QStr(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

int Utf16Index(const std::string& s, int byteOffset) {
    // Out-of-range offsets are clamped to the string. The result is the UTF-16 length of that byte
    // prefix, so for "aé" (3 bytes) offset 3 gives 2.
    byteOffset = std::clamp(byteOffset, 0, static_cast<int>(s.size()));
    return static_cast<int>(QString::fromUtf8(s.data(), byteOffset).size());
}

Qt::CursorShape CursorShapeOf(TCursor c) {
    switch (c) {
        case crNone: return Qt::BlankCursor;
        case crCross: return Qt::CrossCursor;
        case crIBeam: return Qt::IBeamCursor;
        case crSizeNESW: return Qt::SizeBDiagCursor;
        case crSizeNS: return Qt::SizeVerCursor;
        case crSizeNWSE: return Qt::SizeFDiagCursor;
        case crSizeWE: return Qt::SizeHorCursor;
        case crUpArrow: return Qt::UpArrowCursor;
        case crHourGlass: case crSQLWait: return Qt::WaitCursor;
        case crAppStart: return Qt::BusyCursor;
        case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
        case crNoDrop: case crNo: return Qt::ForbiddenCursor;
        case crHSplit: return Qt::SplitHCursor;
        case crVSplit: return Qt::SplitVCursor;
        case crHelp: return Qt::WhatsThisCursor;
        case crHandPoint: return Qt::PointingHandCursor;
        case crSizeAll: return Qt::SizeAllCursor;
        default: return Qt::ArrowCursor;
    }
}

void DrainModelQueue() {
    // Processes model messages until ProcessMessage reports none left.
    while (Application->ProcessMessage()) {
    }
}

namespace {

// Input may have changed state the model does not report (check marks, selections, carets):
// every peer on the form reads its control again.
void SyncStates(TWinControl* c) {
    if (!c || !c->HandleAllocated()) return;
    if (TQtPeer* p = TQtPeer::Of(c)) p->SyncState();
    // Graphic children cast to nullptr and are dropped by the check on entry.
    for (TControl* child : c->ControlList()) SyncStates(dynamic_cast<TWinControl*>(child));
}

void SyncFocusedCaret() {
    if (TQtPeer* p = TQtPeer::Of(FindFocusedControl())) p->SyncCaret();
}

}  // namespace

void SyncShownForms() {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Visible()) SyncStates(Screen->Forms(i));
    SyncFocusedCaret();
}

// ---- TQtPeer -------------------------------------------------------------------------------

TQtPeer::TQtPeer(TWinControl* control, QWidget* widget) : TWidgetPeer(control), fWidget(widget) {}

TQtPeer::~TQtPeer() { ReleaseWidget(); }

void TQtPeer::ReleaseWidget() {
    if (!fWidget) return;
    // Child peers outlive this widget only when dropped later; keep their widgets alive.
    for (QObject* o : fWidget->children())
        if (auto* cw = qobject_cast<QWidget*>(o); cw && cw->property(QtHandleProperty).isValid()) {
            cw->hide();
            cw->setParent(nullptr);
        }
    delete fWidget.data();
}

TQtPeer* TQtPeer::Of(TWinControl* control) {
    // Returns null for a missing control, a control without a handle, or a peer of another kind.
    if (!control || !control->HandleAllocated()) return nullptr;
    return dynamic_cast<TQtPeer*>(control->Peer());
}

void TQtPeer::Start() {
    TWinControl* c = Control();
    // This property marks the widget as a peer's own, which ReleaseWidget relies on.
    fWidget->setProperty(QtHandleProperty, static_cast<uint>(c->Handle()));
    // Qt never moves the focus by itself: the model decides and the peer follows.
    fWidget->setFocusPolicy(Qt::NoFocus);
    fWidget->setAttribute(Qt::WA_InputMethodEnabled, TakesTextInput());
    Changed(c, TPeerChange::All);
}

void TQtPeer::Changed(TControl* which, TPeerChange what) {
    if (!fWidget) return;
    if (which != Control()) {
        fWidget->update();  // a graphic child: repaint where it lies
        return;
    }
    TWinControl* c = Control();
    // BeginSync and EndSync bracket the changes, so a widget that checks them (XqPainted's
    // Syncing) does not send the peer's own moves and resizes back to the model.
    BeginSync();
    switch (what) {
        case TPeerChange::Bounds: SyncBounds(); break;
        case TPeerChange::Visible: case TPeerChange::WindowState: SyncVisible(); break;
        case TPeerChange::Enabled: fWidget->setEnabled(c->Enabled()); break;
        case TPeerChange::Text: SyncText(); break;
        case TPeerChange::Font: case TPeerChange::Color: SyncLook(); break;
        case TPeerChange::Cursor: fWidget->setCursor(CursorShapeOf(c->Cursor())); break;
        case TPeerChange::ZOrder: case TPeerChange::Children: SyncParent(); Restack(); break;
        case TPeerChange::Style: SyncStyle(); SyncStateLater(); break;
        case TPeerChange::Hint: case TPeerChange::Focus: break;  // hints are read when shown
        // The parent is set first, since SyncVisible shows nothing that has no parent widget.
        case TPeerChange::Created: case TPeerChange::All:
            SyncParent();
            SyncStyle();
            SyncLook();
            SyncText();
            fWidget->setEnabled(c->Enabled());
            fWidget->setCursor(CursorShapeOf(c->Cursor()));
            SyncBounds();
            SyncVisible();
            break;
    }
    EndSync();
    fWidget->update();
    Refreshed();
}

void TQtPeer::Invalidate(TControl*) {
    if (!fWidget) return;
    fWidget->update();
    SyncStateLater();
    Refreshed();
}

void TQtPeer::Update() {
    if (!fWidget || !fWidget->isVisible()) return;
    // A window shown a moment ago is exposed by the platform a little later; painting "now"
    // (a wait window before the blocking work that follows) must not be lost to that.
    if (QWindow* handle = fWidget->window()->windowHandle(); handle && !handle->isExposed()) {
        QElapsedTimer t;
        t.start();
        while (!handle->isExposed() && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    fWidget->repaint();
}

void TQtPeer::SetFocus() {
    if (!fWidget) return;
    fWidget->setFocus(Qt::OtherFocusReason);
    SyncCaret();
}

void TQtPeer::BringToForeground() {
    if (!fWidget) return;
    QWidget* win = fWidget->window();
    if (win->isMinimized()) win->showNormal();
    if (!win->isVisible() && Control()->Visible()) win->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) win->raise();  // nothing to raise there
    win->activateWindow();
}

void TQtPeer::SyncParent() {
    QWidget* parent = Control()->Parent() ? QtWidgetOf(Control()->Parent()) : nullptr;
    if (fWidget->parentWidget() != parent) {
        // Qt hides a widget when it is reparented, so bounds and visibility are applied again.
        fWidget->setParent(parent);
        SyncBounds();
        SyncVisible();
    }
}

void TQtPeer::Restack() {
    TWinControl* parent = Control()->Parent();
    if (!parent) return;
    // Raising the windowed siblings in list order leaves the last one in ControlList on top.
    for (TControl* sib : parent->ControlList())
        if (auto* w = dynamic_cast<TWinControl*>(sib))
            if (TQtPeer* p = Of(w); p && p->Widget()) p->Widget()->raise();
}

void TQtPeer::SyncBounds() {
    TWinControl* c = Control();
    // Negative widths or heights become 0 for Qt.
    fWidget->setGeometry(c->Left(), c->Top(), std::max(0, c->Width()), std::max(0, c->Height()));
}

void TQtPeer::SyncVisible() {
    // A control without a parent has nowhere to show.
    fWidget->setVisible(Control()->Visible() && fWidget->parentWidget());
}

void TQtPeer::SyncLook() {
    TWinControl* c = Control();
    fWidget->setFont(QtFont(*c->Font()));
    QPalette pal = fWidget->palette();
    QColor back = QtColor(c->Color()), text = QtColor(c->Font()->Color());
    // Window is the background role; WindowText, Text and ButtonText all take the font colour.
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    AdjustPalette(pal, back);
    fWidget->setPalette(pal);
}

void TQtPeer::SyncStateLater() {
    // Requests are coalesced: while a queued sync is pending, further requests do nothing, and
    // peers whose HoldsState is false never queue one.
    if (fStatePending || !HoldsState()) return;
    fStatePending = true;
    HWND h = Control()->Handle();
    // The call is queued, so it runs after the current event is handled. The handle is captured
    // and the peer looked up again, so nothing runs when that lookup fails.
    QMetaObject::invokeMethod(fWidget.data(), [h] {
        TQtPeer* peer = Of(FindControl(h));
        if (!peer) return;
        peer->fStatePending = false;
        peer->SyncState();
    }, Qt::QueuedConnection);
}

}  // namespace plat
