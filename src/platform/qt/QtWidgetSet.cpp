#include "platform/qt/QtWidgetSet.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/QtFormPeer.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtProperties.h"
#include "platform/qt/QtScrolling.h"
#include "platform/widgets/AlignGrid.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"

namespace plat {

namespace {

TQtWidgetSet* gQt = nullptr;  // the installed Qt widgetset (nullptr when another is installed)


TShiftState ShiftOf(Qt::KeyboardModifiers m) {
    TShiftState s;
    if (m & Qt::ShiftModifier) s.Include(ssShift);
    if (m & Qt::ControlModifier) s.Include(ssCtrl);
    if (m & Qt::AltModifier) s.Include(ssAlt);
    return s;
}

// The virtual key of a Qt key; 0 for keys that only produce characters (punctuation, CJK).
uint16_t VirtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<uint16_t>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        default: return 0;
    }
}

// The first part of a hint ("short|long").
std::string ShortHint(const std::string& hint) {
    auto bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

}  // namespace

TControl* QtGraphicChildAt(TWinControl* c, QPoint p) {
    const auto& list = c->ControlList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TControl* child = *it;
        if (dynamic_cast<TWinControl*>(child) || !child->Visible()) continue;
        if (child->BoundsRect().Contains({p.x(), p.y()})) return child;
    }
    return nullptr;
}


namespace {

// A key as the platform delivers it (see PressKey): dialog key first, key down with the form's
// key preview, the characters Qt says the key produced, key up.
void DeliverKey(TWinControl* target, uint16_t vk, TShiftState shift, const QString& text) {
    TShiftState saved = KeyboardShiftState();
    SetKeyboardShiftState(shift);
    HWND h = target->Handle();
    bool alt = shift.Contains(ssAlt);
    bool handled = false;
    if (vk) {
        handled = SendMessage(h, alt ? CN_SYSKEYDOWN : CN_KEYDOWN, vk, 0) != 0;
        if (!handled && IsWindow(h)) SendMessage(h, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 0);
    }
    if (!handled && IsWindow(h)) {
        std::string chars;
        bool printable = !text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F;
        if (vk && (alt || shift.Contains(ssCtrl) || !printable)) {
            if (char ch = KeyToChar(vk, shift)) chars.assign(1, ch);
        } else if (printable) {
            chars = text.toStdString();
        }
        for (char ch : chars) {
            if (!IsWindow(h)) break;
            if (alt) SendMessage(h, CN_SYSCHAR, static_cast<unsigned char>(ch), 0);
            else if (SendMessage(h, CN_CHAR, static_cast<unsigned char>(ch), 0) == 0 && IsWindow(h))
                SendMessage(h, WM_CHAR, static_cast<unsigned char>(ch), 0);
        }
    }
    if (vk && IsWindow(h)) SendMessage(h, alt ? WM_SYSKEYUP : WM_KEYUP, vk, 0);
    SetKeyboardShiftState(saved);
}

// Keys go to the control the model has focused on that window (else to the form).
TWinControl* KeyTarget(TWinControl* shown) {
    TCustomForm* form = GetParentForm(shown);
    TWinControl* focused = FindFocusedControl();
    if (focused && (!form || GetParentForm(focused) == form)) return focused;
    return form ? form : shown;
}

uint32_t MouseKeys(QMouseEvent* me) {
    uint32_t k = 0;
    if (me->buttons() & Qt::LeftButton) k |= MK_LBUTTON;
    if (me->buttons() & Qt::RightButton) k |= MK_RBUTTON;
    if (me->buttons() & Qt::MiddleButton) k |= MK_MBUTTON;
    if (me->modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
    if (me->modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// The application's style with the model's hint timing: a tool tip comes up after
// Application->HintPause() (the time it stays is given when it is shown).
class XqStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ToolTip_WakeUpDelay && Application) return std::max(0, Application->HintPause());
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

class XqInputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (!gQt) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w) return false;
        switch (e->type()) {
            case QEvent::ShortcutOverride: case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::InputMethod:
            case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: case QEvent::ToolTip:
                break;
            default:
                return false;
        }
        TWinControl* c = QtControlOf(w);
        if (!c) return false;
        QWidget* shown = QtWidgetOf(c);
        // A native widget's own pop-up (a combo box's list) is left to Qt entirely.
        if (!shown || w->window() != shown->window()) return false;
        switch (e->type()) {
            case QEvent::ShortcutOverride:
                // No Qt shortcut or mnemonic acts on our windows: the key goes to the model.
                e->accept();
                return true;
            case QEvent::KeyPress: {
                auto* ke = static_cast<QKeyEvent*>(e);
                TShiftState shift = ShiftOf(ke->modifiers());
                if (ke->key() == Qt::Key_Backtab) shift.Include(ssShift);
                uint16_t vk = VirtualKeyOf(ke->key());
                if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return true;
                DeliverKey(KeyTarget(c), vk, shift, ke->text());
                AfterInput();
                return true;
            }
            case QEvent::KeyRelease:
                return true;  // the model had its key up with the press
            case QEvent::InputMethod: {
                auto* ie = static_cast<QInputMethodEvent*>(e);
                if (!ie->commitString().isEmpty()) TypeText(ie->commitString().toStdString(), KeyTarget(c));
                AfterInput();
                return true;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                if (e->type() == QEvent::MouseMove && me->buttons() == Qt::NoButton) return false;
                QPoint p = shown->mapFromGlobal(me->globalPosition().toPoint());
                // A list box's client area is its view, inside the frame.
                if (auto* list = qobject_cast<QListWidget*>(shown))
                    p = list->viewport()->mapFromGlobal(me->globalPosition().toPoint());
                TControl* target = c;
                if (TControl* g = QtGraphicChildAt(c, p)) {
                    target = g;
                    p -= QPoint(g->Left(), g->Top());
                }
                // A control that is disabled (or on a disabled parent) takes no mouse input.
                bool enabled = true;
                for (TControl* t = target; t; t = t->Parent()) enabled = enabled && t->Enabled();
                if (!enabled) return true;
                uint32_t msg = 0;
                bool right = me->button() == Qt::RightButton;
                switch (e->type()) {
                    case QEvent::MouseButtonPress: msg = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN; break;
                    case QEvent::MouseButtonDblClick: msg = right ? WM_RBUTTONDOWN : WM_LBUTTONDBLCLK; break;
                    case QEvent::MouseButtonRelease: msg = right ? WM_RBUTTONUP : WM_LBUTTONUP; break;
                    default: msg = WM_MOUSEMOVE; break;
                }
                if (me->button() == Qt::MiddleButton) return true;
                TComponentWatch watch(target);
                target->Perform(msg, MouseKeys(me), MakeLParam(p.x(), p.y()));
                AfterInput();
                // A push button may still show its pressed look and a combo box opens its native
                // list (its choice comes back through SelectFromList); nothing else reaches Qt.
                TQtPeer* peer = watch.Target ? TQtPeer::Of(c) : nullptr;
                return !(peer && target == c && peer->MouseAlsoToQt());
            }
            case QEvent::ToolTip: {
                auto* he = static_cast<QHelpEvent*>(e);
                QPoint p = shown->mapFromGlobal(he->globalPos());
                TControl* target = c;
                if (TControl* g = QtGraphicChildAt(c, p)) target = g;
                std::string hint = ShortHint(target->Hint());
                QRect area;  // where the tip stays; leaving it hides the tip
                if (auto* grid = dynamic_cast<TStringAlignGrid*>(target)) {
                    // Over a cell, that cell's hint (its own or the grid's, as OnShowHintCell
                    // leaves it); moving to another cell asks again.
                    TGridCoord cell = grid->MouseCoord(p.x(), p.y());
                    if (cell.X >= 0 && cell.Y >= 0) {
                        std::string cellHint;
                        hint = grid->HintForCell(cell.X, cell.Y, cellHint) ? ShortHint(cellHint) : std::string();
                        TRect r = grid->CellRect(cell.X, cell.Y);
                        area = QRect(r.Left, r.Top, r.Width(), r.Height());
                    }
                }
                if (Application->ShowHint() && target->ShowHint() && !hint.empty()) {
                    QToolTip::setFont(QtFont(*Screen->HintFont()));
                    QToolTip::showText(he->globalPos(), QStr(hint), shown, area, Application->HintHidePause());
                } else {
                    QToolTip::hideText();
                }
                return true;
            }
            default:
                return false;
        }
    }

private:
    static void AfterInput() {
        DrainModelQueue();
        SyncShownForms();
    }
};

}  // namespace

// ---- Fonts and colours ---------------------------------------------------------------------

std::string QtFontFamily(const std::string& name) {
    static const std::map<std::string, std::string> map = {
        {"宋体", "WenQuanYi Zen Hei"},      {"SimSun", "WenQuanYi Zen Hei"},   {"新宋体", "WenQuanYi Zen Hei"},
        {"NSimSun", "WenQuanYi Zen Hei"},   {"细明体", "WenQuanYi Zen Hei"},   {"MingLiU", "WenQuanYi Zen Hei"},
        {"新细明体", "WenQuanYi Zen Hei"},  {"PMingLiU", "WenQuanYi Zen Hei"}, {"黑体", "WenQuanYi Zen Hei"},
        {"SimHei", "WenQuanYi Zen Hei"},    {"Tahoma", "DejaVu Sans"},         {"MS Sans Serif", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},           {"Verdana", "DejaVu Sans"},        {"Microsoft Sans Serif", "DejaVu Sans"},
        {"Courier New", "DejaVu Sans Mono"}, {"Courier", "DejaVu Sans Mono"},  {"Times New Roman", "DejaVu Serif"},
    };
    auto it = map.find(name);
    if (it != map.end()) return it->second;
    for (auto& [k, v] : map)
        if (QString::compare(QStr(k), QStr(name), Qt::CaseInsensitive) == 0) return v;
    return name.empty() ? std::string("DejaVu Sans") : name;
}

QFont QtFont(const TFont& font) {
    QFont f;
    // The CJK face backs every face, so Chinese text shows whatever the face.
    f.setFamilies({QStr(QtFontFamily(font.Name())), QStringLiteral("WenQuanYi Zen Hei")});
    f.setPixelSize(std::max(1, font.PixelHeight()));
    f.setBold(font.Style().Contains(fsBold));
    f.setItalic(font.Style().Contains(fsItalic));
    f.setUnderline(font.Style().Contains(fsUnderline));
    f.setStrikeOut(font.Style().Contains(fsStrikeOut));
    if (font.Pitch() == fpFixed) f.setFixedPitch(true);
    return f;
}

QColor QtColor(TColor color) {
    TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// ---- Registries ----------------------------------------------------------------------------

void RegisterQtPeerKind(const TClassInfo& cls, TQtPeerKind kind) {
    // Each built-in kind by the class its peer file registers it for.
    static const std::map<TQtPeerKind, const TClassInfo*> defining = {
        {TQtPeerKind::Form, &TCustomForm::StaticClass()},         {TQtPeerKind::Edit, &TCustomEdit::StaticClass()},
        {TQtPeerKind::Button, &TButton::StaticClass()},           {TQtPeerKind::CheckBox, &TCustomCheckBox::StaticClass()},
        {TQtPeerKind::RadioButton, &TRadioButton::StaticClass()}, {TQtPeerKind::ComboBox, &TCustomComboBox::StaticClass()},
        {TQtPeerKind::ListBox, &TCustomListBox::StaticClass()},   {TQtPeerKind::Memo, &TCustomMemo::StaticClass()},
    };
    auto it = defining.find(kind);
    const TClassInfo* from = it != defining.end() ? it->second : &TWinControl::StaticClass();  // the painted peer
    RegisterQtPeer(cls, [from](TWinControl* c) { return MakeQtPeerOfClass(*from, c); });
}


QWidget* QtWidgetOf(TWinControl* control) {
    if (!control || !gQt || &WidgetSet() != gQt) return nullptr;
    control->HandleNeeded();
    TQtPeer* p = TQtPeer::Of(control);
    return p ? p->Widget() : nullptr;
}

TWinControl* QtControlOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(QtHandleProperty);
        if (v.isValid()) return FindControl(static_cast<HWND>(v.toUInt()));
    }
    return nullptr;
}

// ---- The widgetset -------------------------------------------------------------------------

struct TQtWidgetSet::TImpl {
    XqInputFilter* Filter = nullptr;
    QTimer* Drain = nullptr;
    int Pumping = 0;
    bool OverrideCursor = false;
};

TQtWidgetSet::TQtWidgetSet() : fImpl(new TImpl) {
    // Peers register their kinds from their own files (QtPeer.h); the painters of the standard
    // controls and the pop-up menus come with the widgetset.
    InstallQtStandardPainters();
    InstallQtMenus();
    RegisterPeerClass(TWinControl::StaticClass(), CreateQtPeer);
    if (!dynamic_cast<XqStyle*>(QApplication::style())) QApplication::setStyle(new XqStyle(QApplication::style()->name()));
    fImpl->Filter = new XqInputFilter(qApp);
    qApp->installEventFilter(fImpl->Filter);
    InstallQtScrolling();  // after the input filter, so it runs first (wheel, presses on scroll bars)
    // Messages the model posts outside any input (timers, other code) run from Qt's loop.
    fImpl->Drain = new QTimer(qApp);
    fImpl->Drain->setInterval(10);
    QObject::connect(fImpl->Drain, &QTimer::timeout, [] {
        // A menu bar shows changes made to its items in code without waiting for input.
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (TCustomForm* f = Screen->Forms(i); f->Visible() && f->HandleAllocated())
                if (auto* p = dynamic_cast<TQtFormPeer*>(f->Peer())) p->SyncMenuBar();
        if (!Application->PendingMessages()) return;
        DrainModelQueue();
        SyncShownForms();
    });
    fImpl->Drain->start();
}

TQtWidgetSet::~TQtWidgetSet() {
    if (gQt == this) gQt = nullptr;
    if (QCoreApplication::instance()) {
        qApp->removeEventFilter(fImpl->Filter);
        delete fImpl->Filter;
        delete fImpl->Drain;
        if (fImpl->OverrideCursor) QApplication::restoreOverrideCursor();
    }
    delete fImpl;
}

TTextSize TQtWidgetSet::TextExtent(const TFont& font, const std::string& text) {
    QFontMetrics fm(QtFont(font));
    return {fm.horizontalAdvance(QStr(text)), fm.height()};
}

void TQtWidgetSet::RunModal(TCustomForm& form) {
    TComponentWatch watch(&form);
    while (true) {
        DrainModelQueue();
        if (!watch.Target || form.ModalStep() || !watch.Target) return;
        if (!form.Visible()) {
            // Hidden from under the loop (never answered): nothing can answer it any more.
            form.SetModalResult(mrCancel);
            if (form.ModalStep()) return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TQtWidgetSet::PumpEvents() {
    if (fImpl->Pumping) return;
    ++fImpl->Pumping;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --fImpl->Pumping;
}

void TQtWidgetSet::SetCursor(int cursor) {
    if (cursor == crDefault) {
        if (fImpl->OverrideCursor) QApplication::restoreOverrideCursor();
        fImpl->OverrideCursor = false;
        return;
    }
    if (fImpl->OverrideCursor) QApplication::changeOverrideCursor(QCursor(CursorShapeOf(cursor)));
    else QApplication::setOverrideCursor(QCursor(CursorShapeOf(cursor)));
    fImpl->OverrideCursor = true;
}

int TQtWidgetSet::ScreenWidth() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

int TQtWidgetSet::ScreenHeight() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

void TQtWidgetSet::HintSettingsChanged() { QToolTip::hideText(); }

void EnsureQtRuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/xq-runtime-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return;  // Qt only warns then, as it would have anyway
    static std::string folder;  // removed at exit, with whatever Qt put there
    folder = name.data();
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
}

bool InstallQtWidgetSet() {
    if (gQt && &WidgetSet() == gQt) return true;
    if (!QCoreApplication::instance()) {
        EnsureQtRuntimeFolder();
        static int argc = 1;
        static char name[] = "xq";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives as long as the process
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    auto ws = std::make_unique<TQtWidgetSet>();
    // Known as the Qt widgetset before it is installed: installing makes the shown forms' peers,
    // which find their parents' windows through it.
    gQt = ws.get();
    SetWidgetSet(std::move(ws));
    InstallQtShellProperties();
    return true;
}

// ---- Rendering a form ----------------------------------------------------------------------

QImage RenderFormImage(TCustomForm& form) {
    QImage img(std::max(1, form.Width()), std::max(1, form.Height()), QImage::Format_RGB32);
    img.fill(QtColor(clBtnFace));
    QPainter p(&img);
    TPoint origin = form.ClientOrigin();
    if (form.BorderStyle() != bsNone) {
        // A plain frame and caption bar, so the picture has the form's outer size.
        p.setPen(QColor(128, 128, 128));
        p.drawRect(0, 0, img.width() - 1, img.height() - 1);
        int bar = form.Menu() ? FormMenuHeight : 0;  // the menu bar lies below the caption
        QRect caption(2, 2, img.width() - 4, std::max(0, origin.Y - bar - 3));
        p.fillRect(caption, QtColor(clActiveCaption));
        TFont f;
        f.SetName(DefaultFontName);
        f.SetStyle(TFontStyles{fsBold});
        p.setFont(QtFont(f));
        p.setPen(QtColor(clCaptionText));
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, QStr(form.Caption()));
    }
    if (QWidget* w = QtWidgetOf(&form)) {
        form.CreateHandlesDeep();
        w->ensurePolished();
        // The menu bar where the model puts it, between the caption and the client area.
        auto* peer = dynamic_cast<TQtFormPeer*>(form.Peer());
        if (QMenuBar* bar = peer ? peer->MenuBar() : nullptr; bar && !bar->isHidden() && origin.Y >= FormMenuHeight) {
            bar->ensurePolished();
            QPixmap shot = bar->grab(QRect(0, 0, form.ClientWidth(), FormMenuHeight));
            p.drawPixmap(origin.X, origin.Y - FormMenuHeight, shot);
        }
        QPixmap client = w->grab();
        p.drawPixmap(origin.X, origin.Y, client);
    }
    return img;
}

}  // namespace plat

extern "C" int xq_install_qt_widgetset() { return plat::InstallQtWidgetSet() ? 1 : 0; }
