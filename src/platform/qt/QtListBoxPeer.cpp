/*
 * Registers a QListWidget peer for TCustomListBox. Its delegate sizes rows through the model, and
 * its vertical scroll bar writes its value back as the model's TopIndex. SyncState rebuilds the
 * items only when their texts change. It then copies the selection mode, selections, current row
 * and row-size mode, and reconciles the scroll position in both directions.
 */
#include "platform/qt/QtListBoxPeer.h"

#include <QListWidget>
#include <QScrollBar>

#include "platform/qt/QtOwnerDraw.h"
#include "platform/widgets/StdCtrls.h"

namespace plat {

namespace {

QListWidget* NewList(TWinControl* c) {
    auto* list = new QListWidget();
    list->setItemDelegate(new TQtItemDelegate(c->Handle(), list));
    // Per-item scrolling makes the scroll bar's value a row index, so it can be compared with
    // TopIndex directly.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    HWND h = c->Handle();
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list, [h](int top) {
        auto* m = dynamic_cast<TCustomListBox*>(FindControl(h));
        // The model is set only when its value differs, so a position that came from the model
        // does not loop back.
        if (m && m->TopIndex() != top) m->SetTopIndex(top);
    });
    return list;
}

const TQtPeerRegistration gRegistration(TCustomListBox::StaticClass(),
                                        [](TWinControl* c) { return std::make_unique<TQtListBoxPeer>(c); });

}  // namespace

TQtListBoxPeer::TQtListBoxPeer(TWinControl* control) : TQtPeer(control, NewList(control)) {}

void TQtListBoxPeer::SyncState() {
    auto* list = static_cast<QListWidget*>(fWidget.data());
    QSignalBlocker block(list);
    auto* m = dynamic_cast<TCustomListBox*>(Control());
    if (!m) return;
    QStringList items;
    for (int i = 0; i < m->Items()->Count(); ++i) items << QStr(m->Items()->Strings(i));
    bool same = list->count() == items.size();
    for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == items[i];
    if (!same) {
        list->clear();
        list->addItems(items);
    }
    list->setSelectionMode(m->MultiSelect() ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(m->Selected(i));
    // NoUpdate moves the current row without touching the selections just copied.
    list->setCurrentRow(m->ItemIndex(), QItemSelectionModel::NoUpdate);
    bool uniform = m->Style() != lbOwnerDrawVariable;
    if (list->uniformItemSizes() != uniform) list->setUniformItemSizes(uniform);
    // Heights may have changed with the style, ItemHeight or the measuring handler.
    list->doItemsLayout();
    QScrollBar* bar = list->verticalScrollBar();
    if (bar->value() != m->TopIndex()) {
        // Blocked so the valueChanged lambda does not call back into the model with a value that
        // came from it.
        QSignalBlocker quiet(bar);
        bar->setValue(m->TopIndex());
    }
    // The view cannot scroll past its last page; the model then takes the top it shows, so its
    // rows stay where they are painted.
    if (list->isVisible() && bar->value() != m->TopIndex()) m->SetTopIndex(bar->value());
    // Repainted even when items and scroll position are unchanged, since selections or owner-drawn
    // rows may look different.
    list->viewport()->update();
}

}  // namespace plat
