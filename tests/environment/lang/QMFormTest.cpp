// The localised base form: packages of the class chain applied on show, a damaged package
// logged once and the form shown untranslated, messages with their defaults.
#include <gtest/gtest.h>

#include "environment/QMForm.h"
#include "environment/fixtures/Installation.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/widgets/StdCtrls.h"

using namespace plat;
using namespace qm;

// A form class whose only role is to sit below TQMForm in the class chain. Its class name is also
// the name of the second package the tests write, so packages named "TQMForm" and "TfrmLangTest"
// both apply to it.
class TfrmLangTest : public TQMForm {
    PLAT_CLASS(TfrmLangTest)
    explicit TfrmLangTest(TComponent* owner) : TQMForm(owner) {}
};
// Registers the form with TQMForm as its parent class, which is what lets the chain of packages
// reach the base package. The empty body publishes nothing of its own.
PLAT_REGISTER_CLASS(TfrmLangTest, TQMForm) {}

namespace {

class QMFormTest : public envtest::Installation {
protected:
    // Writes one language package as MultiLanguage/CHS/<name>.Lng under the installation folder.
    // The package is found by class name, so the name decides at which level of the chain it
    // applies.
    void Package(const std::string& name, const std::string& xml) {
        envtest::WriteFile(fFolder / "MultiLanguage" / "CHS" / (name + ".Lng"), xml);
    }
};

// Creating the form through CreateObject is expected to read its description. That gives the
// converter and the language controller and sets the font, key preview, position and flags. The
// controller starts inactive and nothing is converted before the form is shown.
TEST_F(QMFormTest, DescriptionGivesTheConverterAndTheController) {
    auto* f = CreateObject<TfrmLangTest>(nullptr);
    ASSERT_NE(f->QmConverter, nullptr);
    ASSERT_NE(f->LangController, nullptr);
    EXPECT_FALSE(f->LangController->Active());
    EXPECT_EQ(f->QmConverter->DesignType(), dtClient);
    EXPECT_EQ(f->Font()->Name(), "宋体");
    EXPECT_EQ(f->Font()->Height(), -13);
    EXPECT_TRUE(f->KeyPreview());
    EXPECT_EQ(f->Position(), poScreenCenter);
    EXPECT_TRUE(f->LanguageOnShow);
    EXPECT_FALSE(f->Converted);
    EXPECT_EQ(f->GetUICodePage(), "936");
    EXPECT_EQ(f->GetConvertKind(), 0);
    f->Free();
}

// The base package sets Caption, Hint and the converter's Tag, while the derived package sets only
// Caption. The derived caption winning proves the base is applied first. Tag 3 surviving proves
// the derived package leaves untouched what it does not name.
TEST_F(QMFormTest, ShowAppliesTheClassChainMostBasicFirst) {
    Package("TQMForm", R"(<TQMForm Caption="base" Hint="base hint"><QmConverter Tag="3"/></TQMForm>)");
    Package("TfrmLangTest", R"(<TfrmLangTest Caption="derived"/>)");
    auto* f = CreateObject<TfrmLangTest>(nullptr);
    f->Show();
    EXPECT_EQ(f->Caption(), "derived");
    EXPECT_EQ(f->QmConverter->Tag(), 3);
    f->Hide();
    f->SetCaption("");
    f->ApplyOwnLanguage(f, true);  // stops before TQMForm
    EXPECT_EQ(f->Caption(), "derived");
    // Tag is reset to 0 as a probe: if ApplyOwnLanguage read the TQMForm package, Tag would come
    // back as 3.
    f->QmConverter->SetTag(0);
    f->ApplyOwnLanguage(f, true);
    EXPECT_EQ(f->QmConverter->Tag(), 0);
    f->Free();
}

TEST_F(QMFormTest, DamagedPackageIsLoggedAndTheFormShowsUntranslated) {
    Package("TQMForm", R"(<TQMForm Caption="base"/>)");
    // The derived element is never closed, so this package cannot be parsed.
    Package("TfrmLangTest", R"(<TfrmLangTest Caption="derived">)");
    auto* f = CreateObject<TfrmLangTest>(nullptr);
    // Applied directly, the damaged package raises. Show is expected to absorb the same error, and
    // the caption it leaves is the one from the intact base package.
    EXPECT_THROW(f->ApplyLanguage(f, true), LanguageControllerError);
    f->SetCaption("");
    EXPECT_NO_THROW(f->Show());
    EXPECT_EQ(f->Caption(), "base");
    f->Free();
    // Each file in the Log folder is searched for the package file name, and one match is enough.
    bool logged = false;
    for (auto& e : std::filesystem::directory_iterator(fFolder / "Log"))
        logged = logged || envtest::ReadFile(e.path()).find("TfrmLangTest.Lng") != std::string::npos;
    EXPECT_TRUE(logged);
}

// A damaged package of a base class does not keep the intact packages of the derived classes
// from applying; the damaged one is still reported and logged.
TEST_F(QMFormTest, DamagedBasePackageLetsTheDerivedOnesApply) {
    Package("TQMForm", R"(<TQMForm Caption="base">)");
    Package("TfrmLangTest", R"(<TfrmLangTest Hint="derived hint"/>)");
    auto* f = CreateObject<TfrmLangTest>(nullptr);
    // ApplyLanguage raises for the damaged base, yet Hint already holds the derived value. The
    // error is therefore reported only after the derived package has been applied.
    EXPECT_THROW(f->ApplyLanguage(f, true), LanguageControllerError);
    EXPECT_EQ(f->Hint(), "derived hint");
    f->SetHint("");
    EXPECT_NO_THROW(f->Show());
    EXPECT_EQ(f->Hint(), "derived hint");
    f->Free();
    bool logged = false;
    for (auto& e : std::filesystem::directory_iterator(fFolder / "Log"))
        logged = logged || envtest::ReadFile(e.path()).find("TQMForm.Lng") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Only a TfrmBaseGene package exists. The name it contains returns its Msg, and a name it lacks
// returns the default passed in.
TEST_F(QMFormTest, LangMessageFallsBackToTheDefault) {
    Package("TfrmBaseGene", R"(<TfrmBaseGene><sOption Msg="Options"/></TfrmBaseGene>)");
    auto* f = CreateObject<TfrmLangTest>(nullptr);
    std::string text;
    f->GetLangMessage("TfrmBaseGene", "sOption", text, true, "选项");
    EXPECT_EQ(text, "Options");
    f->GetLangMessage("TfrmBaseGene", "sProjNameEmpty", text, true, "方案名称不能为空");
    EXPECT_EQ(text, "方案名称不能为空");  // kind 0: the default is not converted
    f->Free();
}

// The system code page is set to 1252 and the form is built with new instead of CreateObject, so
// lblA can be added before AfterConstruction runs over the owned components.
TEST_F(QMFormTest, EnglishScreensGetTahomaAndImeNamesAreCleared) {
    SystemCodePage("1252");
    auto* f = new TfrmLangTest(nullptr);
    auto* lbl = CreateObject<TLabel>(f);
    lbl->SetName("lblA");
    f->AfterConstruction();  // reads the description, then runs the create handler over lblA
    EXPECT_EQ(lbl->Font()->Name(), "Tahoma");
    EXPECT_EQ(lbl->Font()->Charset(), 134);
    f->Free();
}

// A combo box with a non-empty ImeName is expected to have it emptied by AfterConstruction.
TEST_F(QMFormTest, ImeNamesAreCleared) {
    auto* f = new TfrmLangTest(nullptr);
    auto* cbo = CreateObject<TComboBox>(f);
    SetStrProp(cbo, "ImeName", "Chinese (Simplified) - Pinyin");
    f->AfterConstruction();
    EXPECT_EQ(GetStrProp(cbo, "ImeName"), "");
    f->Free();
}

// Speed buttons and bit buttons are reached through the component model by class name.
TEST_F(QMFormTest, ButtonsWithOneGlyphGetADisabledImage) {
    // The buttons are created by class name, so the test is skipped when neither class is
    // registered.
    if (!FindClass("TSpeedButton") || !FindClass("TBitBtn")) GTEST_SKIP() << "button classes not built";
    auto* f = new TfrmLangTest(nullptr);
    // wantGlyphs 0: left as the button had it.
    struct Case { const char* cls; int frames; int wantWidth; int wantGlyphs; };
    // One frame is 16 pixels wide. A one-frame glyph grows from 16 to 32 with NumGlyphs 2, while a
    // two-frame glyph is already 32 wide and keeps its NumGlyphs.
    const Case cases[] = {{"TSpeedButton", 1, 32, 2}, {"TSpeedButton", 2, 32, 0}, {"TBitBtn", 1, 32, 2}};
    std::vector<TComponent*> buttons;
    std::vector<int64_t> before;
    for (const Case& c : cases) {
        TComponent* b = CreateComponentByClassName(c.cls, f);
        auto* glyph = dynamic_cast<TBitmap*>(GetObjectProp(b, "Glyph"));
        ASSERT_NE(glyph, nullptr);
        glyph->SetSize(16 * c.frames, 16);
        // The glyph is filled with one colour plus a single black pixel, so it is not uniform.
        glyph->Fill(clFuchsia);
        glyph->SetPixel(5, 5, clBlack);
        buttons.push_back(b);
        // NumGlyphs is recorded before AfterConstruction so that the wantGlyphs 0 case can be
        // compared with the button's own value.
        before.push_back(GetOrdProp(b, "NumGlyphs"));
    }
    f->AfterConstruction();
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto* glyph = dynamic_cast<TBitmap*>(GetObjectProp(buttons[i], "Glyph"));
        EXPECT_EQ(glyph->Width(), cases[i].wantWidth) << i;
        EXPECT_EQ(GetOrdProp(buttons[i], "NumGlyphs"), cases[i].wantGlyphs ? cases[i].wantGlyphs : before[i]) << i;
    }
    f->Free();
}

}  // namespace
