// Radio buttons (exclusive per parent, tab stop follows the check, caption indent) and the radio
// group (arrangement in columns, ItemIndex clamping, clicks).
#include <gtest/gtest.h>

#include "controls/QmRadioGroup.h"
#include "platform/forms/Forms.h"
#include "platform/forms/WidgetSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/ExtCtrls.h"

using namespace plat;
using namespace qm;

namespace {

// Counts OnClick calls for a radio button or the group.
struct TRadioClicks : TObject {
    int Clicks = 0;
    void Clicked(TObject*) { ++Clicks; }
};

class RadioTest : public testing::Test {
protected:
    void SetUp() override {
        Form = CreateObject<TForm>(nullptr, 0);
        Form->Show();
    }
    void TearDown() override { Form->Free(); }
    // Every radio is owned by the form whatever its parent, so freeing the form frees them all.
    TQmRadioButton* Radio(TWinControl* parent) {
        auto* r = CreateObject<TQmRadioButton>(Form);
        r->SetParent(parent);
        return r;
    }
    TForm* Form = nullptr;
    TRadioClicks Counter;
};

TEST_F(RadioTest, CheckingIsExclusivePerParent) {
    auto* p1 = CreateObject<TPanel>(Form);
    p1->SetParent(Form);
    auto* p2 = CreateObject<TPanel>(Form);
    p2->SetParent(Form);
    // a and b share one panel and c sits on another. Exclusivity is per parent, so checking b
    // unchecks only a.
    auto *a = Radio(p1), *b = Radio(p1), *c = Radio(p2);
    EXPECT_EQ(a->Width(), 113);
    EXPECT_EQ(a->Height(), 17);
    EXPECT_FALSE(a->TabStop());
    c->SetChecked(true);
    a->SetChecked(true);
    // The handler is attached after the checks made in code, so the count covers only the click.
    b->OnClick = TNotifyEvent::Of<&TRadioClicks::Clicked>(&Counter);
    ClickAt(b);
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->Checked());
    EXPECT_FALSE(a->TabStop());
    EXPECT_TRUE(c->Checked());
    EXPECT_EQ(Counter.Clicks, 1);
}

TEST_F(RadioTest, CaptionIndentByPointSize) {
    // Each pair is a point size and its caption indent in pixels. The indent rises in steps: up to
    // 8 points gives 17, 61 to 80 gives 39, and 81 and above gives 44, as does 0.
    const std::pair<int, int> cases[] = {{1, 17}, {8, 17}, {9, 19}, {10, 19}, {15, 19}, {16, 20}, {18, 21},
                                         {24, 23}, {30, 25}, {36, 27}, {42, 29}, {44, 31}, {60, 31}, {61, 39},
                                         {80, 39}, {81, 44}, {0, 44}};
    for (auto [points, indent] : cases) EXPECT_EQ(TQmRadioButton::CaptionIndent(points), indent) << points;
    // Height -13 is 10 points at 96 DPI, so 19 pixels.
    auto* r = Radio(Form);
    r->Font()->SetHeight(-13);
    // 13 pixels * 72 / 96 = 9.75, which the font reports as 10 points.
    EXPECT_EQ(r->Font()->Size(), 10);
}

TEST_F(RadioTest, PaintsTheCaptionAfterTheIndentAlsoWhenDisabled) {
    auto* r = Radio(Form);
    r->SetCaption("AB");
    r->Font()->SetHeight(-13);
    r->Font()->SetColor(clRed);
    r->SetColor(clYellow);
    r->SetEnabled(false);
    TBitmap surface(r->Width(), r->Height());
    surface.Fill(clWhite);
    r->Paint(*surface.Canvas());
    // The yellow background reaches x 15, four pixels before the indent of 19, but x 10 keeps the
    // white fill.
    EXPECT_EQ(surface.Pixel(19 - 4, 8), clYellow);
    EXPECT_EQ(surface.Pixel(10, 8), clWhite);
    // Even when disabled the caption is drawn in the font's red, starting at the indent.
    bool red = false;
    for (int x = 19; x < 40; ++x)
        if (surface.Pixel(x, 8) == clRed) red = true;
    EXPECT_TRUE(red);
}

// Group fixture: a radio group 210 x 105 at the form's origin.
class RadioGroupTest : public RadioTest {
protected:
    void SetUp() override {
        RadioTest::SetUp();
        Group = CreateObject<TQmRadioGroup>(Form);
        Group->SetParent(Form);
        Group->SetBounds(0, 0, 210, 105);
    }
    TQmRadioGroup* Group = nullptr;
};

TEST_F(RadioGroupTest, ThreeItemsInTwoColumns) {
    Group->SetColumns(2);
    Group->Items()->SetText("a\nb\nc");
    ASSERT_EQ(Group->ButtonCount(), 3);
    const int t = WidgetSet().TextHeight(*Group->Font(), "0");
    // t is the height of one text line, and u = 105 - t - 5 is the height left for rows. With two
    // rows per column, h = u / 2, and half the remainder is added below t + 1. For example, if t
    // is 13: u = 87, h = 43, top = 14.
    const int u = 105 - t - 5, h = u / 2, top = (u % 2) / 2 + t + 1;
    // Items fill the first column top to bottom before the next, so c starts the second column at
    // 100 + 8.
    EXPECT_EQ(Group->Buttons(0)->Left(), 8);
    EXPECT_EQ(Group->Buttons(1)->Left(), 8);
    EXPECT_EQ(Group->Buttons(2)->Left(), 100 + 8);
    EXPECT_EQ(Group->Buttons(0)->Top(), top);
    EXPECT_EQ(Group->Buttons(1)->Top(), h + top);
    EXPECT_EQ(Group->Buttons(2)->Top(), top);
    EXPECT_EQ(Group->Buttons(0)->Width(), 100);
    EXPECT_EQ(Group->Buttons(2)->Caption(), "c");
}

// Columns are kept in the range 1..16. An index past the end becomes the last item, a negative one
// becomes -1, and with no items it stays -1.
TEST_F(RadioGroupTest, ColumnsAndItemIndexAreClamped) {
    Group->SetColumns(0);
    EXPECT_EQ(Group->Columns(), 1);
    Group->SetColumns(40);
    EXPECT_EQ(Group->Columns(), 16);
    Group->SetItemIndex(2);  // no items yet
    EXPECT_EQ(Group->ItemIndex(), -1);
    Group->Items()->SetText("a\nb\nc");
    Group->SetItemIndex(7);
    EXPECT_EQ(Group->ItemIndex(), 2);
    EXPECT_TRUE(Group->Buttons(2)->Checked());
    Group->SetItemIndex(-5);
    EXPECT_EQ(Group->ItemIndex(), -1);
    EXPECT_FALSE(Group->Buttons(2)->Checked());
    Group->SetItemIndex(2);
    // Shrinking the list to one item moves index 2 to 0 and checks that button.
    Group->Items()->SetText("a");  // past the end: the last one
    EXPECT_EQ(Group->ItemIndex(), 0);
    EXPECT_TRUE(Group->Buttons(0)->Checked());
}

// Clearing the items and then resizing or re-columning must not divide by zero when no buttons
// remain.
TEST_F(RadioGroupTest, NoItemsArrangeWithoutDividingByZero) {
    Group->Items()->SetText("a\nb");
    Group->Items()->Clear();
    EXPECT_EQ(Group->ButtonCount(), 0);
    Group->SetBounds(0, 0, 300, 120);
    Group->SetColumns(3);
    EXPECT_EQ(Group->ItemIndex(), -1);
}

// A button checked by a click or by setting ItemIndex in code raises the group's click; the
// group's own update (its items changed) and an index that checks no button raise none.
TEST_F(RadioGroupTest, ClickingAButtonOrSettingItemIndexClicksTheGroup) {
    Group->Items()->SetText("a\nb\nc");
    Group->OnClick = TNotifyEvent::Of<&TRadioClicks::Clicked>(&Counter);
    Group->SetItemIndex(0);
    EXPECT_EQ(Counter.Clicks, 1);
    Group->SetItemIndex(0);  // no change, no click
    EXPECT_EQ(Counter.Clicks, 1);
    ClickAt(Group->Buttons(1), 2, 2);
    EXPECT_EQ(Group->ItemIndex(), 1);
    EXPECT_FALSE(Group->Buttons(0)->Checked());
    EXPECT_EQ(Counter.Clicks, 2);
    Group->Items()->SetText("x\ny\nz");  // re-checks button 1 while updating
    EXPECT_TRUE(Group->Buttons(1)->Checked());
    EXPECT_EQ(Counter.Clicks, 2);
    // -1 checks no button, so no click is raised.
    Group->SetItemIndex(-1);
    EXPECT_EQ(Counter.Clicks, 2);
    Group->SetItemIndex(2);
    EXPECT_EQ(Group->ItemIndex(), 2);
    EXPECT_EQ(Counter.Clicks, 3);
    // Disabling the group disables each of its buttons.
    Group->SetEnabled(false);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Group->Buttons(i)->Enabled());
}

}  // namespace
