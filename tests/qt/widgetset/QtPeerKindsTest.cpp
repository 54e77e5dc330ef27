// Peer kinds are classes of their own that register themselves: a new kind of native control is one
// TQtPeer subclass and one registration (here a gauge shown as a QProgressBar), found for the class
// and its descendants; the built-in kinds can still be named for a class (RegisterQtPeerKind).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>

#include "qt/QtTestSupport.h"
#include "platform/forms/Forms.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtWidgetSet.h"
#include "platform/widgets/StdCtrls.h"

using namespace plat;
using qttest::StartQt;

namespace {

class TGauge : public TWinControl {
    PLAT_CLASS(TGauge)
    explicit TGauge(TComponent* owner) : TWinControl(owner) {}
    int Position() const { return fPosition; }
    void SetPosition(int v) {
        fPosition = v;
        Invalidate();
    }

private:
    int fPosition = 0;
};
PLAT_REGISTER_CLASS(TGauge, TWinControl) {}

class TBigGauge : public TGauge {
    PLAT_CLASS(TBigGauge)
    explicit TBigGauge(TComponent* owner) : TGauge(owner) {}
};
PLAT_REGISTER_CLASS(TBigGauge, TGauge) {}

// An edit shown painted, as a class may ask for by naming a built-in kind.
class TPaintedEdit : public TEdit {
    PLAT_CLASS(TPaintedEdit)
    explicit TPaintedEdit(TComponent* owner) : TEdit(owner) {}
};
PLAT_REGISTER_CLASS(TPaintedEdit, TEdit) {}

// The whole of a new kind: what its widget shows besides what every peer reads.
class TQtGaugePeer : public TQtPeer {
public:
    explicit TQtGaugePeer(TWinControl* c) : TQtPeer(c, new QProgressBar()) {}
    void SyncState() override {
        auto* bar = static_cast<QProgressBar*>(Widget());
        if (auto* g = dynamic_cast<TGauge*>(Control())) bar->setValue(g->Position());
    }
};
const TQtPeerRegistration gGaugePeer(TGauge::StaticClass(), [](TWinControl* c) { return std::make_unique<TQtGaugePeer>(c); });

class QtPeerKinds : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(StartQt()); }
    void SetUp() override {
        form = CreateObject<TForm>(nullptr, 0);
        form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override {
        form->Free();
        QCoreApplication::processEvents();
    }
    template <class T>
    T* Add() {
        auto* c = CreateObject<T>(form);
        c->SetParent(form);
        c->SetBounds(10, 10, 120, 20);
        return c;
    }
    TForm* form = nullptr;
};

TEST_F(QtPeerKinds, ARegisteredKindShowsItsClassAndDescendants) {
    TGauge* gauge = Add<TGauge>();
    TBigGauge* big = Add<TBigGauge>();
    gauge->SetPosition(30);
    form->Show();
    auto* bar = qobject_cast<QProgressBar*>(QtWidgetOf(gauge));
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(qobject_cast<QProgressBar*>(QtWidgetOf(big)), nullptr) << "nearest registered ancestor";
    EXPECT_EQ(bar->geometry(), QRect(10, 10, 120, 20)) << "what every peer reads";
    EXPECT_EQ(bar->value(), 30);
    // A change made in code shows once the model's call is over, without input.
    gauge->SetPosition(70);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 70);
}

TEST_F(QtPeerKinds, BuiltInKindsCanStillBeNamedForAClass) {
    RegisterQtPeerKind(TPaintedEdit::StaticClass(), TQtPeerKind::Generic);
    TEdit* plain = Add<TEdit>();
    TPaintedEdit* painted = Add<TPaintedEdit>();
    form->Show();
    EXPECT_NE(qobject_cast<QLineEdit*>(QtWidgetOf(plain)), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QtWidgetOf(painted)), nullptr) << "the painted peer";
    RegisterQtPeerKind(TPaintedEdit::StaticClass(), TQtPeerKind::Edit);
    TPaintedEdit* native = Add<TPaintedEdit>();
    EXPECT_NE(qobject_cast<QLineEdit*>(QtWidgetOf(native)), nullptr);
}

}  // namespace
