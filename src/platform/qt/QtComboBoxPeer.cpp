/*
 * Registers an XqComboBox peer for TCustomComboBox. XqComboBox routes the opening and closing of
 * its list through the model's DroppedDown. SyncState copies items, style, selection, drop-down
 * count and text from the model. It also opens or closes the native list when DroppedDown differs
 * from the widget's fOpen. A pick in the list reaches SelectFromList through the activated signal,
 * after which the model queue is drained.
 */
#include "platform/qt/QtComboBoxPeer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>

#include <algorithm>

#include "platform/qt/QtOwnerDraw.h"
#include "platform/widgets/StdCtrls.h"

namespace plat {

namespace {

class XqComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool Open() const { return fOpen; }
    void showPopup() override {
        auto* m = dynamic_cast<TCustomComboBox*>(QtControlOf(this));
        if (m) {
            // The handle is kept because OnDropDown runs while the queue drains and may free the
            // control. FindControl on the handle afterwards tells whether the control still
            // exists.
            HWND h = m->Handle();
            m->SetDroppedDown(true);
            DrainModelQueue();
            m = dynamic_cast<TCustomComboBox*>(FindControl(h));
            if (!m || !m->DroppedDown() || !isVisible()) return;  // freed, closed or hidden by OnDropDown
            fOpen = true;  // before reading the model, which would otherwise open the list again
            if (TQtPeer* peer = TQtPeer::Of(m)) peer->SyncState();  // items OnDropDown filled
        }
        // With no model behind the widget, the list simply opens.
        fOpen = true;
        QComboBox::showPopup();
    }
    // Closed natively and not yet told to the model (a pick is still being reported).
    bool Closing() const { return fClosing; }
    void hidePopup() override {
        fOpen = false;
        QComboBox::hidePopup();
        TWinControl* c = QtControlOf(this);
        if (!c) return;
        HWND h = c->Handle();
        // fClosing stays set until the queued lambda runs, so a SyncState in between does not
        // reopen a list the model still holds as dropped down.
        fClosing = true;
        // The QPointer tells the queued lambda whether the widget was destroyed before it ran.
        QPointer<XqComboBox> self(this);
        // Queued, so the model hears of the close only after the current event has finished.
        QMetaObject::invokeMethod(this, [h, self] {
            if (self) self->fClosing = false;
            auto* m = dynamic_cast<TCustomComboBox*>(FindControl(h));
            if (m && m->DroppedDown()) m->SetDroppedDown(false);
        }, Qt::QueuedConnection);
    }

protected:
    // In the owner-drawn styles the face shows the selected item as the model draws it.
    void paintEvent(QPaintEvent* e) override {
        auto* m = dynamic_cast<TCustomComboBox*>(QtControlOf(this));
        if (!m || !IsOwnerDrawn(m)) {
            QComboBox::paintEvent(e);
            return;
        }
        PaintOwnerDrawnComboFace(this, *m);
    }

private:
    bool fOpen = false;
    bool fClosing = false;
};

XqComboBox* NewCombo(TWinControl* c) {
    auto* cb = new XqComboBox();
    cb->setItemDelegate(new TQtItemDelegate(c->Handle(), cb));
    HWND h = c->Handle();
    // The handle is captured instead of the pointer, so a freed model is found missing by
    // FindControl rather than dereferenced.
    QObject::connect(cb, &QComboBox::activated, cb, [h](int index) {
        if (auto* combo = dynamic_cast<TCustomComboBox*>(FindControl(h))) combo->SelectFromList(index);
        DrainModelQueue();
    });
    return cb;
}

const TQtPeerRegistration gRegistration(TCustomComboBox::StaticClass(),
                                        [](TWinControl* c) { return std::make_unique<TQtComboBoxPeer>(c); });

}  // namespace

TQtComboBoxPeer::TQtComboBoxPeer(TWinControl* control) : TQtPeer(control, NewCombo(control)) {}

void TQtComboBoxPeer::SyncState() {
    auto* combo = static_cast<XqComboBox*>(fWidget.data());
    QSignalBlocker block(combo);
    auto* m = dynamic_cast<TCustomComboBox*>(Control());
    if (!m) return;
    QStringList items;
    for (int i = 0; i < m->Items()->Count(); ++i) items << QStr(m->Items()->Strings(i));
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    // Items are rebuilt only when their texts differ. For example, model [a,b] against shown [a,b]
    // skips clear(), which would reset the current index.
    if (items != shown) {
        combo->clear();
        combo->addItems(items);
    }
    // Only csSimple and csDropDown have a text field; the other styles are lists only.
    bool editable = m->Style() == csSimple || m->Style() == csDropDown;
    if (combo->isEditable() != editable) combo->setEditable(editable);
    // Owner-drawn variable items may differ in height, so only csOwnerDrawVariable turns uniform
    // sizes off.
    if (auto* view = qobject_cast<QListView*>(combo->view())) view->setUniformItemSizes(m->Style() != csOwnerDrawVariable);
    combo->setCurrentIndex(m->ItemIndex());
    // A DropDownCount of 0 or less still shows one row.
    combo->setMaxVisibleItems(std::max(1, m->DropDownCount()));
    // A hidden widget, or a close still being reported, is left alone.
    if (combo->isVisible() && !combo->Closing() && combo->Open() != m->DroppedDown()) {
        // The model opened or closed its list (F4, Alt+arrows, Enter, Esc, code).
        if (m->DroppedDown()) combo->showPopup();
        else combo->hidePopup();
    }
    if (editable && combo->lineEdit()) {
        // The embedded line edit gets no focus. Its text is set only when it differs, which leaves
        // the cursor alone otherwise.
        combo->lineEdit()->setFocusPolicy(Qt::NoFocus);
        if (combo->lineEdit()->text() != QStr(m->Text())) combo->lineEdit()->setText(QStr(m->Text()));
    }
}

}  // namespace plat
