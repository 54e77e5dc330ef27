// The selection panel's words beside its edits are placed by the text's size as the installed
// widgetset measures it: when another widgetset (with other fonts) takes over a shown form, the
// words are measured again and the edits move beside them, so no word is cut by its edit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/SelectPnl.h"
#include "platform/forms/Forms.h"
#include "platform/headless/HeadlessWidgetSet.h"

using namespace plat;
using namespace qm;

namespace {

// Wider and taller text than the headless measure, as a real font often is.
class TWideTextWidgetSet : public THeadlessWidgetSet {
public:
    TTextSize TextExtent(const TFont& font, const std::string& text) override {
        TTextSize s = THeadlessWidgetSet::TextExtent(font, text);
        return {s.cx * 3 / 2 + 1, s.cy + 4};
    }
};

struct TPanelCase {
    const char* name;
    TSelectStyle style;
    bool vertical;
    const char* begin;
    const char* final;
};

class SelectPanelMetrics : public testing::TestWithParam<TPanelCase> {
protected:
    void SetUp() override {
        Form = CreateObject<TForm>(nullptr, 0);
        Form->SetBounds(0, 0, 500, 300);
        Panel = CreateObject<TSelectPanel>(Form);
        Panel->SetParent(Form);
        Panel->SetBounds(8, 8, 260, 102);
        Panel->SetUseVertical(GetParam().vertical);
        Panel->SetStyle(GetParam().style);
        Panel->BeginWords()->SetText(std::string(GetParam().begin) + "\n" + GetParam().begin);
        Panel->FinalWords()->SetText(std::string(GetParam().final) + "\n" + GetParam().final);
        Label = CreateObject<TLabel>(Form);
        Label->SetParent(Form);
        Label->SetBounds(8, 200, 10, 10);
        Label->SetCaption("选择费用预算方案");
        Form->Show();
    }
    void TearDown() override { Form->Free(); }

    // Every word as large as the installed widgetset measures it, and each edit right of its word.
    void ExpectWordsBesideTheEdits() {
        for (auto [word, edit] : {std::pair{Panel->lblBegin, Panel->edBegin}, std::pair{Panel->lblFinal, Panel->edFinal}}) {
            SCOPED_TRACE(word->Caption());
            TTextSize size = WidgetSet().TextExtent(*word->Font(), word->Caption());
            EXPECT_EQ(word->Width(), size.cx);
            EXPECT_EQ(word->Height(), size.cy);
            EXPECT_GE(word->Left(), 0);
            EXPECT_GT(edit->Left(), word->Left() + word->Width());
        }
        if (Panel->chkRange->Visible()) {
            EXPECT_EQ(Panel->chkRange->Width(), WidgetSet().TextExtent(*Panel->chkRange->Font(), "区间选择").cx + 24);
        }
        EXPECT_EQ(Label->Width(), WidgetSet().TextExtent(*Label->Font(), Label->Caption()).cx);
    }

    TForm* Form = nullptr;
    TSelectPanel* Panel = nullptr;
    TLabel* Label = nullptr;
};

TEST_P(SelectPanelMetrics, WordsAreMeasuredAgainWhenAnotherWidgetsetTakesOver) {
    ASSERT_NE(HeadlessWidgetSet(), nullptr);
    ExpectWordsBesideTheEdits();
    const int headlessWidth = Panel->lblBegin->Width();
    std::unique_ptr<TWidgetSet> previous = SetWidgetSet(std::make_unique<TWideTextWidgetSet>());
    {
        SCOPED_TRACE("wide text");
        EXPECT_GT(Panel->lblBegin->Width(), headlessWidth);
        ExpectWordsBesideTheEdits();
    }
    SetWidgetSet(std::move(previous));
    SCOPED_TRACE("back to the headless measure");
    EXPECT_EQ(Panel->lblBegin->Width(), headlessWidth);
    ExpectWordsBesideTheEdits();
}

INSTANTIATE_TEST_SUITE_P(Layouts, SelectPanelMetrics,
                         testing::Values(TPanelCase{"RangeSideBySide", sp_Range, false, "起", "止"},
                                         TPanelCase{"RangeOneAboveTheOther", sp_Range, true, "起", "止"},
                                         TPanelCase{"UserChoice", sp_UserChoice, false, "起", "止"},
                                         TPanelCase{"UserChoiceEnglishWords", sp_UserChoice, false, "From", "To"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
