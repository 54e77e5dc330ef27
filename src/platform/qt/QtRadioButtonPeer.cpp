#include "platform/qt/QtRadioButtonPeer.h"

#include <QApplication>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>

#include <algorithm>
#include <exception>

#include "platform/classes/TypInfo.h"
#include "platform/qt/QtPaint.h"
#include "platform/qt/QtPaintedPeer.h"
#include "platform/widgets/StdCtrls.h"

namespace plat {

namespace {

// The text side of a radio button: its Alignment (a "TLeftRight"), read by name for the radio
// buttons of control libraries.
bool TextOnLeft(TControl* c) {
    if (auto* rb = dynamic_cast<TRadioButton*>(c)) return rb->Alignment() == taLeftJustify;
    const TPropInfo* p = GetPropInfo(c, "Alignment");
    return p && p->GetOrd && GetOrdProp(c, p) == taLeftJustify;
}

// What draws over the native circle: the nearest of the class's own paint-over (a native look)
// and a painter registered here.
TQtPainter OverPainterFor(const TClassInfo& cls) {
    for (auto* c = &cls; c; c = c->Parent) {
        if (const TNativeLookEntry* look = NativeLookOf(*c); look && look->PaintOver) return look->PaintOver;
        if (const TQtPainter* painter = QtPainterOfClass(*c)) return *painter;
    }
    return {};
}

// The caption of a radio button, drawn over the native circle: beside it where the style puts a
// radio button's text (on the left with taLeftJustify), grey when disabled, a focus rectangle
// around it while focused.
void PaintRadioCaption(TControl& ctl, TCanvas& canvas) {
    auto& rb = static_cast<TRadioButton&>(ctl);
    QStyleOptionButton opt;
    opt.rect = QRect(0, 0, ctl.Width(), ctl.Height());
    opt.direction = rb.Alignment() == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight;
    QRect text = QApplication::style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, nullptr);
    TRect r{text.left(), 0, text.left() + text.width(), ctl.Height()};
    canvas.SetFont(ctl.Font());
    if (!ctl.Enabled()) canvas.Font()->SetColor(clGrayText);
    canvas.Brush()->SetStyle(bsClear);
    unsigned flags = rb.WordWrap() ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
    canvas.DrawText(ctl.Caption(), r, flags);
    if (rb.Focused()) {
        TRect calc = r;
        canvas.DrawText(ctl.Caption(), calc, flags | DT_CALCRECT);
        int top = rb.WordWrap() ? r.Top : r.Top + (r.Height() - calc.Height()) / 2;
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(ctl.Color());
        canvas.DrawFocusRect({calc.Left - 1, top - 1, std::min(calc.Right + 1, r.Right), top + calc.Height() + 1});
    }
}

class XqRadioButton : public QRadioButton {
public:
    XqRadioButton() { setAutoExclusive(false); }  // the model unchecks the others

protected:
    void paintEvent(QPaintEvent*) override {
        TWinControl* c = QtControlOf(this);
        if (!c) return;
        QImage img(size(), QImage::Format_RGB32);
        img.fill(QtColor(c->Color()));
        {
            QPainter p(&img);
            QStyleOptionButton opt;
            initStyleOption(&opt);
            opt.text.clear();
            opt.icon = QIcon();
            opt.state &= ~QStyle::State_HasFocus;  // the caption's focus rectangle is the model's
            opt.direction = TextOnLeft(c) ? Qt::RightToLeft : Qt::LeftToRight;
            style()->drawControl(QStyle::CE_RadioButton, &opt, &p, this);
        }
        if (TQtPainter over = OverPainterFor(*c->ClassType())) {
            TCanvas canvas(std::make_unique<TQtPaintEngine>(&img));
            canvas.SetFont(c->Font());
            canvas.Brush()->SetColor(c->Color());
            try {
                over(*c, canvas);
            } catch (const std::exception&) {
                // Nothing to carry a failure back to from a paint event; the native part stays.
            }
        }
        QPainter p(this);
        p.drawImage(0, 0, img);
    }
};

const bool gRegistered = [] {
    auto make = [](TWinControl* c) { return std::make_unique<TQtRadioButtonPeer>(c); };
    RegisterQtPeer(TRadioButton::StaticClass(), make);
    RegisterQtNativeLook(TNativeLook::RadioButton, make);
    RegisterQtPainter(TRadioButton::StaticClass(), PaintRadioCaption);
    return true;
}();

}  // namespace

TQtRadioButtonPeer::TQtRadioButtonPeer(TWinControl* control) : TQtPeer(control, new XqRadioButton()) {}

void TQtRadioButtonPeer::SyncText() {
    static_cast<QRadioButton*>(fWidget.data())->setText(QStr(Control()->Caption()));
    SyncState();
}

void TQtRadioButtonPeer::SyncState() {
    auto* rb = static_cast<QRadioButton*>(fWidget.data());
    QSignalBlocker block(rb);
    if (auto* m = dynamic_cast<TButtonControl*>(Control())) rb->setChecked(m->Checked());
}

}  // namespace plat
