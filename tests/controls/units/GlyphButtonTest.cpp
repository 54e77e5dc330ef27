// Glyph buttons (pictures by number, caption fallback, frames, the error dialog) and lookup
// buttons (placement, the lookup request, uniqueness).
#include <gtest/gtest.h>

#include "controls/F2Button.h"
#include "platform/core/Exceptions.h"
#include "platform/widgets/Dialogs.h"
#include "platform/forms/Forms.h"

using namespace plat;
using namespace qm;

namespace {

// Highest glyph number the fake library reports. A number above it, such as 51, falls back to the
// caption.
int FakeMax() { return 50; }
// Glyph n is a strip of n / 16 frames of 16 x 16; 13 raises; 20 is missing.
bool FakeLoad(TBitmap* b, int n) {
    if (n == 13) throw EInvalidGraphic("broken picture");
    if (n == 20) return false;
    // The width is at least 16, so n = 48 gives a 48 x 16 strip of three frames, and any n below
    // 16 gives one frame.
    b->SetSize(std::max(16, n), 16);
    b->Fill(clRed);
    return true;
}

// The form that answers lookup requests.
class TLookupForm : public TForm {
    PLAT_CLASS(TLookupForm)
    explicit TLookupForm(TComponent* owner) : TForm(owner, 0) {}
    std::vector<TObject*> Requests;
    void WMLookup(TMessage& m) { Requests.push_back(reinterpret_cast<TObject*>(m.LParam)); }
};

class GlyphButtonTest : public testing::Test {
protected:
    void SetUp() override {
        // The fakes go into the shared library instance. TearDown sets both functions back to null
        // so no other test sees them.
        TGlyphLibrary::Instance().SetFunctions(&FakeMax, &FakeLoad);
        Form = CreateObject<TLookupForm>(nullptr);
        Form->Show();
        ClearDialogTranscript();
    }
    void TearDown() override {
        Form->Free();
        TGlyphLibrary::Instance().SetFunctions(nullptr, nullptr);
    }
    TLookupForm* Form = nullptr;
};

// Index 0, a number above the maximum, and a missing picture each give the number as caption and
// raise no dialog. A picture that throws also gives the caption, but shows one error dialog and
// keeps the index.
TEST_F(GlyphButtonTest, GlyphByNumberWithCaptionFallback) {
    auto* b = CreateObject<TGSpeedButton>(Form);
    b->SetParent(Form);
    EXPECT_TRUE(b->Flat());
    b->SetGlyphIndex(48);  // 48 x 16: three frames
    EXPECT_EQ(b->Caption(), "");
    EXPECT_EQ(b->NumGlyphs(), 3);
    EXPECT_EQ(b->Glyph()->Width(), 48);
    b->SetGlyphIndex(0);
    EXPECT_EQ(b->Caption(), "0");
    EXPECT_TRUE(b->Glyph()->Empty());
    b->SetGlyphIndex(51);  // above the highest number
    EXPECT_EQ(b->Caption(), "51");
    b->SetGlyphIndex(20);  // the library has no such picture
    EXPECT_EQ(b->Caption(), "20");
    EXPECT_TRUE(DialogTranscript().empty());
    b->SetGlyphIndex(13);
    EXPECT_EQ(b->GlyphIndex(), 13);
    EXPECT_EQ(b->Caption(), "13");
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_EQ(DialogTranscript()[0].Text, "读取 BMP 发生错误");
    EXPECT_EQ(DialogTranscript()[0].Kind, "error");
}

TEST_F(GlyphButtonTest, WithoutTheLibraryButtonsShowTheirNumbers) {
    TGlyphLibrary::Instance().SetFunctions(nullptr, nullptr);
    // The library is reset, then given only the maximum. With no loader the number shows as
    // caption, without a dialog.
    TGlyphLibrary::Instance().SetFunctions(&FakeMax, nullptr);  // no LoadBmp: counts as missing
    auto* b = CreateObject<TGSpeedButton>(Form);
    b->SetGlyphIndex(8);
    EXPECT_EQ(b->Caption(), "8");
    EXPECT_TRUE(DialogTranscript().empty());
}

// Adds an edit at 130, 20, sized 132 x 21, and a lookup button on the same form.
class LookupButtonTest : public GlyphButtonTest {
protected:
    void SetUp() override {
        GlyphButtonTest::SetUp();
        Edit = CreateObject<TEdit>(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(130, 20, 132, 21);
        Button = CreateObject<TF2Button>(Form);
        Button->SetParent(Form);
    }
    TEdit* Edit = nullptr;
    TF2Button* Button = nullptr;
};

TEST_F(LookupButtonTest, PlacesItselfBesideTheEdit) {
    EXPECT_EQ(Button->GlyphIndex(), 8);
    EXPECT_TRUE(Button->Flat());
    Button->SetF2Control(Edit);
    // Left = 130 + 132 + 2 = 264, so the default gap is 2. With a gap of 5 it is 267. Top and
    // Height follow the edit, and the width equals the height.
    EXPECT_EQ(Button->Left(), 264);
    EXPECT_EQ(Button->Top(), 20);
    EXPECT_EQ(Button->Height(), 21);
    EXPECT_EQ(Button->Width(), 21);
    Button->SetGap(5);
    EXPECT_EQ(Button->Left(), 267);
}

// A click focuses the edit and sends the form one lookup request carrying the edit. Once the edit
// is disabled, a click sends nothing.
TEST_F(LookupButtonTest, ClickAsksTheFormForTheLookup) {
    Button->SetF2Control(Edit);
    Button->Click();
    EXPECT_TRUE(Edit->Focused());
    ASSERT_EQ(Form->Requests.size(), 1u);
    EXPECT_EQ(Form->Requests[0], Edit);
    Edit->SetEnabled(false);
    Button->Click();
    EXPECT_EQ(Form->Requests.size(), 1u);
}

TEST_F(LookupButtonTest, SecondButtonForTheSameEditIsRefused) {
    Button->SetF2Control(Edit);
    auto* other = CreateObject<TF2Button>(Form);
    other->SetParent(Form);
    other->SetF2Control(Edit);
    EXPECT_EQ(other->F2Control(), nullptr);
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_EQ(DialogTranscript()[0].Text, "不能同时有两个 F2Button 指到同一个 Edit.");
    // Freeing the edit unbinds the button that pointed to it.
    Edit->Free();
    EXPECT_EQ(Button->F2Control(), nullptr);
}

}  // namespace

// Routes WM_F2LOOKUP to WMLookup. Without this, Requests would stay empty.
PLAT_REGISTER_CLASS(TLookupForm, TForm) { b.Message(WM_F2LOOKUP, &Self::WMLookup); }
