// A form's main menu in the model: the Menu property (descriptions included) and the bar lying
// outside the client area, so the client keeps its size when a menu comes or goes.
#include <gtest/gtest.h>

#include "platform/forms/DfmReader.h"
#include "platform/forms/Forms.h"
#include "platform/widgets/Menus.h"

using namespace plat;

namespace {

// Each test starts from an unowned 320 x 240 form and a main menu it owns but does not show yet,
// so the form's Height starts at 240.
class FormMainMenu : public testing::Test {
protected:
    void SetUp() override {
        form = CreateObject<TForm>(nullptr, 0);
        form->SetBounds(0, 0, 320, 240);
        menu = CreateObject<TMainMenu>(form);
    }
    void TearDown() override { form->Free(); }
    TForm* form = nullptr;
    TMainMenu* menu = nullptr;
};

TEST_F(FormMainMenu, TheBarLiesOutsideTheClientArea) {
    int clientWidth = form->ClientWidth(), clientHeight = form->ClientHeight();
    TPoint origin = form->ClientOrigin();
    form->SetMenu(menu);
    EXPECT_EQ(form->Menu(), menu);
    EXPECT_EQ(form->ClientWidth(), clientWidth);
    EXPECT_EQ(form->ClientHeight(), clientHeight) << "the client area keeps its size";
    // The client size and the window height are both taken before the menu is set, so only the
    // window grows: from 240 to 240 + FormMenuHeight.
    EXPECT_EQ(form->Height(), 240 + FormMenuHeight) << "the window grows by the bar";
    EXPECT_EQ(form->Height() - form->ClientHeight(), 2 * FormFrameWidth + FormCaptionHeight + FormMenuHeight);
    EXPECT_EQ(form->ClientOrigin().Y, origin.Y + FormMenuHeight);
    // Setting the client height with a menu keeps the bar outside it.
    form->SetClientHeight(100);
    // A client height of 100 makes the window 100 plus two frame widths, the caption and the bar,
    // so the bar stays outside the client area here too.
    EXPECT_EQ(form->Height(), 100 + 2 * FormFrameWidth + FormCaptionHeight + FormMenuHeight);
    form->SetMenu(nullptr);
    // Taking the menu away leaves the client at 100 and takes only the bar's height off the
    // window.
    EXPECT_EQ(form->ClientHeight(), 100);
    EXPECT_EQ(form->Height(), 100 + 2 * FormFrameWidth + FormCaptionHeight);
}

// Without a border there is no frame or caption, so the client origin sits just under the bar, at
// FormMenuHeight, and the client keeps the full 240.
TEST_F(FormMainMenu, ABorderlessFormAlsoKeepsItsClientArea) {
    form->SetBorderStyle(bsNone);
    form->SetMenu(menu);
    EXPECT_EQ(form->ClientHeight(), 240);
    EXPECT_EQ(form->Height(), 240 + FormMenuHeight);
    EXPECT_EQ(form->ClientOrigin().Y, FormMenuHeight);
}

TEST_F(FormMainMenu, AFreedMenuLeavesTheForm) {
    form->SetMenu(menu);
    int clientHeight = form->ClientHeight();
    // Freeing the menu must also clear the form's reference to it; the client height stays as it
    // was with the menu set.
    menu->Free();
    EXPECT_EQ(form->Menu(), nullptr);
    EXPECT_EQ(form->ClientHeight(), clientHeight);
}

// Menu = MainMenu1 names an object that is read later in the same description, and the stored
// ClientHeight and ClientWidth must still come out as 200 and 300 once the bar is added.
TEST(FormMainMenuDescription, MenuIsReadFromTheDescriptionAndTheClientSizeKept) {
    TForm* form = CreateObject<TForm>(nullptr, 0);
    ReadDescriptionInto(form, R"(object Form1: TForm
  Left = 10
  Top = 20
  ClientHeight = 200
  ClientWidth = 300
  Menu = MainMenu1
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
      object Exit1: TMenuItem
        Caption = 'E&xit'
      end
    end
  end
end
)",
                        "Form1.dfm");
    auto* mm = dynamic_cast<TMainMenu*>(form->FindComponent("MainMenu1"));
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(form->Menu(), mm);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(form->ClientWidth(), 300);
    // Only File1 is a top-level item; Exit1 is its sub-item and is not counted here.
    EXPECT_EQ(mm->Items()->Count(), 1);
    form->Free();
}

}  // namespace
