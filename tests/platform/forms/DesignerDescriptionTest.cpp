// Descriptions as a form designer saves them: the designer's own properties are accepted, design
// positions of non-visual components are kept, and a registered class's description read from a
// file is read once.
#include <gtest/gtest.h>

#include "platform/forms/DfmReader.h"
#include "platform/forms/Forms.h"
#include "platform/classes/Resources.h"
#include "platform/widgets/DB.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"

using namespace plat;

namespace {

// Stand-ins for the timers and dialogs a designer drops on a form: plain non-visual components.
class TDesignTimer : public TComponent {
    PLAT_CLASS(TDesignTimer)
    using TComponent::TComponent;
};
PLAT_REGISTER_CLASS(TDesignTimer, TComponent) {}

class TDesignDialog : public TComponent {
    PLAT_CLASS(TDesignDialog)
    using TComponent::TComponent;
};
PLAT_REGISTER_CLASS(TDesignDialog, TComponent) {}

// Every property the designers add, on the form, on controls and on non-visual components.
const char kDesigned[] = R"(object frmDesigned: TForm
  Left = 192
  Top = 107
  Width = 400
  Height = 300
  Caption = 'Designed'
  Font.Height = -13
  OldCreateOrder = False
  PixelsPerInch = 120
  TextHeight = 13
  object edName: TEdit
    Left = 16
    Top = 8
    Width = 121
    Height = 21
    ExplicitLeft = 18
    ExplicitTop = 9
    ExplicitWidth = 120
    ExplicitHeight = 22
    DesignSize = (
      121
      21)
  end
  object mnuMain: TMainMenu
    Left = 8
    Top = 240
  end
  object mnuPopup: TPopupMenu
    Left = 40
    Top = 240
  end
  object imlGlyphs: TImageList
    Left = 72
    Top = 240
  end
  object tmrTick: TDesignTimer
    Left = 104
    Top = 240
  end
  object dsMain: TDataSource
    Left = 136
    Top = 240
  end
  object dlgOpen: TDesignDialog
    Left = -4
    Top = 300
  end
end
)";

TEST(DesignerDescription, EveryDesignerPropertyIsAcceptedAndPositionsKept) {
    TComponent* root = CreateFromDescription(kDesigned, "Designed", nullptr);
    auto* f = dynamic_cast<TForm*>(root);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Left(), 192);
    EXPECT_EQ(f->TextHeight(), 13);
    EXPECT_EQ(f->PixelsPerInch(), 120);
    EXPECT_FALSE(f->OldCreateOrder());
    auto* ed = dynamic_cast<TEdit*>(f->FindComponent("edName"));
    ASSERT_NE(ed, nullptr);
    // The real bounds come from Left/Top/Width/Height; the Explicit* hints change nothing.
    EXPECT_EQ(ed->Left(), 16);
    EXPECT_EQ(ed->Width(), 121);
    EXPECT_EQ(ed->Height(), 21);
    struct Placed {
        const char* Name;
        int Left, Top;
    };
    for (const Placed& p : {Placed{"mnuMain", 8, 240}, Placed{"mnuPopup", 40, 240}, Placed{"imlGlyphs", 72, 240},
                            Placed{"tmrTick", 104, 240}, Placed{"dsMain", 136, 240}, Placed{"dlgOpen", -4, 300}}) {
        TComponent* c = f->FindComponent(p.Name);
        ASSERT_NE(c, nullptr) << p.Name;
        EXPECT_EQ(c->DesignLeft(), p.Left) << p.Name;
        EXPECT_EQ(c->DesignTop(), p.Top) << p.Name;
    }
    EXPECT_EQ(f->FindComponent("mnuMain")->DesignInfo(), (240 << 16) | 8);
    f->Free();
}

struct UnknownCase {
    const char* Text;
    const char* Cause;
};
class UnknownDesignerLikeProperty : public ::testing::TestWithParam<UnknownCase> {};

// Names that are none of the designer's still fail as before; so do designer names with a value of
// the wrong kind.
TEST_P(UnknownDesignerLikeProperty, StillFailsWithItsMessage) {
    try {
        TComponent* root = CreateFromDescription(GetParam().Text, "Unknown", nullptr);
        root->Free();
        ADD_FAILURE() << "no error for: " << GetParam().Text;
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().Cause), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownDesignerLikeProperty,
    ::testing::Values(
        UnknownCase{"object F: TForm\n  TextWidth = 7\nend\n", "property TextWidth does not exist in class TForm"},
        UnknownCase{"object F: TForm\n  TextHeight = 'big'\nend\n", "property TextHeight does not exist in class TForm"},
        UnknownCase{"object F: TForm\n  object m: TMainMenu\n    Width = 5\n  end\nend\n",
                    "property Width does not exist in class TMainMenu"},
        UnknownCase{"object F: TForm\n  object m: TMainMenu\n    Left = 'x'\n  end\nend\n",
                    "property Left does not exist in class TMainMenu"},
        UnknownCase{"object F: TForm\n  object e: TEdit\n    ExplicitRight = 3\n  end\nend\n",
                    "property ExplicitRight does not exist in class TEdit"}));

// A registered form class with a description of its own, and a descendant of it.
class TDescribedForm : public TForm {
    PLAT_CLASS(TDescribedForm)
    using TForm::TForm;
    TLabel* lblTitle = nullptr;
    int Created = 0;
    void FormCreate(TObject*) { ++Created; }
};
PLAT_REGISTER_CLASS(TDescribedForm, TForm) {
    PLAT_FIELD(lblTitle);
    PLAT_METHOD(FormCreate);
}
class TDescribedChild : public TDescribedForm {
    PLAT_CLASS(TDescribedChild)
    using TDescribedForm::TDescribedForm;
};
PLAT_REGISTER_CLASS(TDescribedChild, TDescribedForm) {}

const char kDescribed[] = R"(object DescribedForm: TDescribedForm
  Caption = 'Embedded'
  OnCreate = FormCreate
  object lblTitle: TLabel
    Caption = 'Title'
  end
end
)";
const char kChild[] = R"(inherited DescribedChild: TDescribedChild
  Caption = 'Child embedded'
end
)";
const TResourceRegistration kDescribedRes("test_platform_forms", "DescribedForm", TResourceKind::Description,
                                          reinterpret_cast<const unsigned char*>(kDescribed), sizeof kDescribed - 1);
const TResourceRegistration kChildRes("test_platform_forms", "DescribedChild", TResourceKind::Description,
                                      reinterpret_cast<const unsigned char*>(kChild), sizeof kChild - 1);

TEST(DesignerDescription, FileOfARegisteredClassIsReadOnceInPlaceOfItsOwn) {
    // The class's own description file, changed: read once (no "already exists"), its values win.
    std::string file = std::string(kDescribed);
    file.replace(file.find("'Embedded'"), 10, "'From file'");
    TComponent* root = CreateFromDescription(file, "DescribedForm.dfm", nullptr);
    auto* f = dynamic_cast<TDescribedForm*>(root);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), "From file");
    ASSERT_NE(f->lblTitle, nullptr);
    EXPECT_EQ(f->ComponentCount(), 1);
    EXPECT_EQ(f->Created, 1);
    f->Free();

    // A descendant's file: the ancestor's embedded description first, then the file.
    root = CreateFromDescription("inherited DescribedChild: TDescribedChild\n  Caption = 'Child file'\n"
                                 "  inherited lblTitle: TLabel\n    Caption = 'Changed'\n  end\nend\n",
                                 "DescribedChild.dfm", nullptr);
    auto* c = dynamic_cast<TDescribedChild*>(root);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Caption(), "Child file");
    ASSERT_NE(c->lblTitle, nullptr);
    EXPECT_EQ(c->lblTitle->Caption(), "Changed");
    EXPECT_EQ(c->ComponentCount(), 1);
    c->Free();

    // Creating the class normally still reads its embedded descriptions.
    auto* plain = CreateObject<TDescribedChild>(nullptr);
    EXPECT_EQ(plain->Caption(), "Child embedded");
    plain->Free();
}

TEST(DesignerDescription, ABrokenFileOfARegisteredClassFailsAndLeavesNothingBehind) {
    const int before = Screen->FormCount();
    EXPECT_THROW(CreateFromDescription("object DescribedForm: TDescribedForm\n  Nonsense = 1\nend\n",
                                       "DescribedForm.dfm", nullptr),
                 EReadError);
    EXPECT_EQ(Screen->FormCount(), before);
    // The next normal creation is not affected by the failed one.
    auto* f = CreateObject<TDescribedForm>(nullptr);
    EXPECT_EQ(f->Caption(), "Embedded");
    f->Free();
}

}  // namespace
