#pragma once
// The peer interface of the Qt widgetset: one class per kind of native peer, each in its own file
// (QtEditPeer, QtButtonPeer, QtCheckBoxPeer, QtRadioButtonPeer, QtComboBoxPeer, QtListBoxPeer,
// QtMemoPeer, QtInplaceEditPeer; QtPaintedPeer for controls the model paints; QtFormPeer for forms'
// windows).
//
// TQtPeer does what every peer does: it keeps the widget, marks it with the control's handle,
// leaves the focus to the model, and turns each change the model reports into the matching
// reading of the control (bounds, visibility, enabled state, text, font and colours, cursor,
// parent and stacking order, style). A kind overrides only what its widget shows differently:
// its text, the state it holds besides the text (check marks, items, selections), its palette.
//
// A kind registers its factory for the model classes it shows (RegisterQtPeer, nearest registered
// ancestor wins) from its own file, so a new control touches one file. Classes with no native
// counterpart get the painted peer.
#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/forms/Controls.h"
#include "platform/forms/WidgetSet.h"

class QMenuBar;

namespace plat {

class TQtPeer : public TWidgetPeer {
public:
    // `widget` is the peer's own (it is deleted with the peer).
    TQtPeer(TWinControl* control, QWidget* widget);
    ~TQtPeer() override;

    QWidget* Widget() const { return fWidget; }
    // The window of a top-level form (a frame around the widget when it has a menu bar).
    virtual QWidget* Window() const { return fWidget.data(); }

    void Changed(TControl* which, TPeerChange what) override;
    void Invalidate(TControl* which) override;
    void Update() override;
    void SetFocus() override;
    void BringToForeground() override;

    // Reads what the control holds besides its text (check marks, items, selections): after
    // input, after posted messages, and once a change made in code is over.
    virtual void SyncState() {}
    // The caret and selection of a text peer as the model holds them.
    virtual void SyncCaret() {}
    // Mouse input always goes to the model; a peer answering true lets Qt see it as well (a
    // push button's pressed look, a combo box's native list).
    virtual bool MouseAlsoToQt() const { return false; }
    // The widget takes text from input methods (composed CJK input).
    virtual bool TakesTextInput() const { return false; }

    // The Qt peer of a control whose handle exists (nullptr otherwise).
    static TQtPeer* Of(TWinControl* control);

protected:
    friend std::unique_ptr<TWidgetPeer> CreateQtPeer(TWinControl* control);
// The peer the kind chosen for class `cls` makes for `control`, not yet started (CreateQtPeer
// starts it).
std::unique_ptr<TQtPeer> MakeQtPeerOfClass(const TClassInfo& cls, TWinControl* control);
    // Marks the widget and reads the whole control; called once the peer is fully made.
    void Start();

    virtual void SyncParent();
    virtual void SyncBounds();
    virtual void SyncVisible();
    // The caption or text; the default reads the state only.
    virtual void SyncText() { SyncState(); }
    // Window flags and the like (forms).
    virtual void SyncStyle() {}
    virtual void SyncLook();
    // Colours a kind shows beyond the window and text colours.
    virtual void AdjustPalette(QPalette& palette, const QColor& back) { (void)palette; (void)back; }
    // Around a change: peers whose widget reports moves and resizes back ignore their own.
    virtual void BeginSync() {}
    virtual void EndSync() {}
    // After a change or an invalidation has been shown (the painted peer's scroll bars).
    virtual void Refreshed() {}
    // Whether the widget holds state of its own to read after a change in code.
    virtual bool HoldsState() const { return true; }
    // Reads the state once the model's current operation is over (queued; several make one).
    void SyncStateLater();
    void Restack();
    // Deletes the widget, keeping the widgets of child peers (they are dropped later).
    void ReleaseWidget();

    QPointer<QWidget> fWidget;

private:
    bool fStatePending = false;
};

// Makes the peer of a control: the kind registered for its class (or a native look its control
// library asked for), else the painted peer.
using TQtPeerFactory = std::function<std::unique_ptr<TQtPeer>(TWinControl*)>;
void RegisterQtPeer(const TClassInfo& cls, TQtPeerFactory factory);
// The kind that shows classes asking for a native look (forms/WidgetSet.h).
void RegisterQtNativeLook(TNativeLook look, TQtPeerFactory factory);
// The painted peer, for classes without a native counterpart.
void RegisterQtDefaultPeer(TQtPeerFactory factory);
std::unique_ptr<TWidgetPeer> CreateQtPeer(TWinControl* control);
// The peer the kind chosen for class `cls` makes for `control`, not yet started (CreateQtPeer
// starts it).
std::unique_ptr<TQtPeer> MakeQtPeerOfClass(const TClassInfo& cls, TWinControl* control);

// Registers a peer kind from the kind's own file when the library loads.
struct TQtPeerRegistration {
    TQtPeerRegistration(const TClassInfo& cls, TQtPeerFactory factory) { RegisterQtPeer(cls, std::move(factory)); }
};

// ---- Shared by the peers and the widgetset -------------------------------------------------

// The widget property holding the control's handle.
inline constexpr const char* QtHandleProperty = "xqHandle";

QString QStr(const std::string& s);
// Byte offset into UTF-8 text -> index of UTF-16 units, for carets and selections.
int Utf16Index(const std::string& s, int byteOffset);
Qt::CursorShape CursorShapeOf(TCursor c);
// Runs the messages input posted (not Qt's events: we may be inside one).
void DrainModelQueue();
// Every peer of the shown forms reads its control again (after input, after posted messages).
void SyncShownForms();

}  // namespace plat
