/*
 * Registers a peer for TInplaceEditList built on TButtonLineEdit, a line edit that reserves a
 * right margin for the editor's button and paints the button there. SyncStyle copies the edit
 * style and button width to it, then calls SyncPickList. SyncPickList shows, refills and places a
 * separate pick-list window, or hides it when the model's list is closed or the editor is hidden.
 * The list window is created on first need and deleted with the peer.
 */
#include "platform/qt/QtInplaceEditPeer.h"

#include <algorithm>

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "platform/widgets/Grids.h"

namespace plat {

namespace {

const TQtPeerRegistration gRegistration(TInplaceEditList::StaticClass(),
                                        [](TWinControl* c) { return std::make_unique<TQtInplaceEditPeer>(c); });

// A line edit that keeps room for the editor's button at its right end and draws it there.
class TButtonLineEdit : public QLineEdit {
public:
    TEditStyle Style = esSimple;
    int ButtonWidth = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLineEdit::paintEvent(e);
        // Nothing is drawn for esSimple or for a zero button width.
        if (Style == esSimple || ButtonWidth <= 0) return;
        QPainter p(this);
        QStyleOptionButton button;
        button.initFrom(this);
        // The button covers the rightmost ButtonWidth pixels, the margin that setTextMargins keeps
        // free of text.
        button.rect = QRect(width() - ButtonWidth, 0, ButtonWidth, height());
        style()->drawControl(QStyle::CE_PushButtonBevel, &button, &p, this);
        if (Style == esPickList) {
            QStyleOption arrow;
            arrow.initFrom(this);
            // The arrow sits 3 pixels inside the bevel on each side.
            arrow.rect = button.rect.adjusted(3, 3, -3, -3);
            style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
        } else {
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(button.rect, Qt::AlignCenter, QStringLiteral("..."));
        }
    }
};

}  // namespace

TQtInplaceEditPeer::TQtInplaceEditPeer(TWinControl* control) : TQtEditPeer(control, new TButtonLineEdit()) {}

TQtInplaceEditPeer::~TQtInplaceEditPeer() { delete fList; }

void TQtInplaceEditPeer::SyncStyle() {
    TQtEditPeer::SyncStyle();
    auto* edit = dynamic_cast<TInplaceEditList*>(Control());
    auto* le = static_cast<TButtonLineEdit*>(Widget());
    if (!edit || !le) return;
    le->Style = edit->EditStyle();
    le->ButtonWidth = edit->ButtonWidth();
    // A right margin equal to the button width keeps text from running under it. For example, a
    // 16-pixel button gets a 16-pixel margin.
    le->setTextMargins(0, 0, le->ButtonWidth, 0);
    le->update();
    SyncPickList();
}

// The open pick list: a frameless window below the editor that takes no focus (the keys stay with
// the model, which moves the picked line); a click on a line picks it and closes the list.
void TQtInplaceEditPeer::SyncPickList() {
    auto* edit = dynamic_cast<TInplaceEditList*>(Control());
    QWidget* le = Widget();
    if (!edit || !le) return;
    if (!edit->ListVisible() || !le->isVisible()) {
        if (fList) fList->hide();
        return;
    }
    if (!fList) {
        fList = new QListWidget();
        fList->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        fList->setAttribute(Qt::WA_ShowWithoutActivating);
        fList->setFocusPolicy(Qt::NoFocus);
        // fList is the connection's context object and is deleted in the peer's destructor, so the
        // connection ends with it.
        QObject::connect(fList, &QListWidget::itemClicked, fList, [this](QListWidgetItem* item) {
            auto* e = dynamic_cast<TInplaceEditList*>(Control());
            if (!e || !fList) return;
            // The row is set before CloseUp(true), so the close sees the clicked line as the pick.
            e->SetPickIndex(fList->row(item));
            e->CloseUp(true);
        });
    }
    // The items are rebuilt on every sync.
    fList->clear();
    TStrings* lines = edit->PickList();
    for (int i = 0; i < lines->Count(); ++i) fList->addItem(QStr(lines->Strings(i)));
    fList->setCurrentRow(edit->PickIndex());
    fList->setFont(le->font());
    // Between 1 and 8 rows are shown: 3 lines give 3 rows, 20 lines give 8 and the rest scroll,
    // and an empty list still gets 1 row.
    const int rows = std::clamp(lines->Count(), 1, 8);
    // A row is at least the font height plus 2, in case the first row's size hint is smaller or
    // missing.
    const int rowHeight = std::max(fList->sizeHintForRow(0), le->fontMetrics().height() + 2);
    // The list is placed in global coordinates just below the editor, at the same width, with 4
    // extra pixels for the frame. For example, 3 rows of 18 pixels make it 58 pixels high.
    fList->setGeometry(QRect(le->mapToGlobal(QPoint(0, le->height())), QSize(le->width(), rows * rowHeight + 4)));
    fList->show();
}

}  // namespace plat
