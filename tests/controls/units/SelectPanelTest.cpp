// The selection panel control: defaults, the style change with its size swap and events, rows,
// duplicates, delete and clear, Enabled reaching every child, leaving the panel.
#include <gtest/gtest.h>

#include "controls/SelectPnl.h"
#include "platform/forms/Forms.h"

using namespace plat;
using namespace qm;

namespace {

// Events are recorded in Log. Changing can replace the requested style (when Replace >= 0) and
// answers with Accept; Delete answers with Accept too.
struct TPanelEvents : TObject {
    bool Accept = true;
    int Replace = -1;
    std::vector<std::string> Log;
    void Changing(TObject*, TSelectStyle now, TSelectStyle& next, bool& accept) {
        // std::to_string prints the enum's number, so "changing 0>2" reads as sp_Range to
        // sp_UserChoice.
        Log.push_back("changing " + std::to_string(now) + ">" + std::to_string(next));
        // RefusedAndReplacedStyleChanges uses this to turn a request for sp_Discrete into
        // sp_UserChoice.
        if (Replace >= 0) next = static_cast<TSelectStyle>(Replace);
        accept = Accept;
    }
    void Change(TObject*, TSelectStyle old, TSelectStyle next) {
        Log.push_back("change " + std::to_string(old) + ">" + std::to_string(next));
    }
    void Delete(TObject*, bool& accept) { accept = Accept; }
    void Exited(TObject*) { Log.push_back("exit"); }
};

// The panel and the edit Other share one form, so focus can leave the panel. Events is a fixture
// member, so the bound handlers stay valid until TearDown frees the form.
class SelectPanelTest : public testing::Test {
protected:
    void SetUp() override {
        Form = CreateObject<TForm>(nullptr, 0);
        Panel = CreateObject<TSelectPanel>(Form);
        Panel->SetParent(Form);
        Other = CreateObject<TEdit>(Form);
        Other->SetParent(Form);
        Other->SetBounds(0, 300, 80, 21);
        Panel->OnStyleChanging = TStyleChangingEvent::Of<&TPanelEvents::Changing>(&Events);
        Panel->OnStyleChange = TStyleChangeEvent::Of<&TPanelEvents::Change>(&Events);
        Form->Show();
    }
    void TearDown() override { Form->Free(); }
    TForm* Form = nullptr;
    TSelectPanel* Panel = nullptr;
    TEdit* Other = nullptr;
    TPanelEvents Events;
};

// Defaults: range style at 353×45, the range page shown, the list page hidden, and chkRange hidden
// outside sp_UserChoice.
TEST_F(SelectPanelTest, NewPanel) {
    EXPECT_EQ(Panel->Width(), 353);
    EXPECT_EQ(Panel->Height(), 45);
    EXPECT_EQ(Panel->Style(), sp_Range);
    EXPECT_EQ(Panel->GlyphIndex(), 8);
    EXPECT_EQ(Panel->HintWord(), "区间选择");
    EXPECT_EQ(Panel->chkRange->Hint(), "用户自定输入方式");
    EXPECT_EQ(Panel->btnClear->Hint(), "多选-删除己选信息");
    EXPECT_EQ(Panel->btnDelete->GlyphIndex(), 47);
    EXPECT_EQ(Panel->btnClear->GlyphIndex(), 4);
    EXPECT_TRUE(Panel->IsRangeMode());
    EXPECT_TRUE(Panel->pnlRange->Visible());
    EXPECT_FALSE(Panel->pnlList->Visible());
    EXPECT_FALSE(Panel->chkRange->Visible());
}

// Going from the range style to a list style swaps the current size with OtherWidth/OtherHeight:
// 167×102 becomes 353×64, and the others become 167×102. Going back swaps them again. Between two
// list styles nothing swaps. The log shows OnStyleChanging before OnStyleChange.
TEST_F(SelectPanelTest, StyleChangeSwapsTheSizeAndBack) {
    Panel->SetBounds(0, 0, 167, 102);
    Panel->SetOtherWidth(353);
    Panel->SetOtherHeight(64);
    Panel->SetStyle(sp_UserChoice);
    EXPECT_EQ(Panel->Width(), 353);
    EXPECT_EQ(Panel->Height(), 64);
    EXPECT_EQ(Panel->OtherWidth(), 167);
    EXPECT_EQ(Panel->OtherHeight(), 102);
    EXPECT_EQ(Panel->Style(), sp_UserChoice);
    EXPECT_TRUE(Panel->chkRange->Visible());
    Panel->SetStyle(sp_Discrete);  // between two list styles: the size stays
    EXPECT_EQ(Panel->Width(), 353);
    Panel->SetStyle(sp_Range);
    EXPECT_EQ(Panel->Width(), 167);
    EXPECT_EQ(Panel->Height(), 102);
    EXPECT_EQ(Events.Log.front(), "changing 0>2");
    EXPECT_EQ(Events.Log[1], "change 0>2");
}

// A refused change leaves the style, the size and the visible page as they were. When the change
// is accepted, the style the handler wrote into next is the one applied.
TEST_F(SelectPanelTest, RefusedAndReplacedStyleChanges) {
    Events.Accept = false;
    Panel->SetStyle(sp_Discrete);
    EXPECT_EQ(Panel->Style(), sp_Range);
    EXPECT_EQ(Panel->Width(), 353);
    EXPECT_TRUE(Panel->pnlRange->Visible());
    Events.Accept = true;
    Events.Replace = sp_UserChoice;
    Panel->SetStyle(sp_Discrete);
    EXPECT_EQ(Panel->Style(), sp_UserChoice);
}

// UserChoice only switches pages in sp_UserChoice; in sp_Range, false still leaves range mode on.
TEST_F(SelectPanelTest, UserChoiceOnlyInUserChoiceStyle) {
    Panel->SetUserChoice(false);
    EXPECT_TRUE(Panel->IsRangeMode());
    Panel->SetStyle(sp_UserChoice);
    Panel->SetUserChoice(true);
    EXPECT_TRUE(Panel->IsRangeMode());
    EXPECT_TRUE(Panel->pnlRange->Visible());
    Panel->SetUserChoice(false);
    EXPECT_FALSE(Panel->IsRangeMode());
    EXPECT_TRUE(Panel->pnlList->Visible());
}

// An empty row is refused and adds nothing. The first row creates one column per text, named Data1
// to Data3. A shorter row is padded to 2 sub-items, the column count less the caption.
TEST_F(SelectPanelTest, AddRowCreatesColumnsAndPads) {
    EXPECT_FALSE(Panel->AddRow({}));
    EXPECT_EQ(Panel->ListBox->Items()->Count(), 0);
    ASSERT_TRUE(Panel->AddRow({"a", "b", "c"}));
    ASSERT_EQ(Panel->ListBox->Columns()->Count(), 3);
    EXPECT_EQ(Panel->ListBox->Columns()->Items(2)->Caption(), "Data3");
    ASSERT_TRUE(Panel->AddRow({"d"}));
    EXPECT_EQ(Panel->ListBox->Items()->Item(1)->SubItems()->Count(), 2);
    Panel->ClearRows();
    EXPECT_EQ(Panel->ListBox->Items()->Count(), 0);
}

// With cd_CaseInsensitive, "abc" repeats "ABC" and is not kept, so one row remains.
TEST_F(SelectPanelTest, CaseInsensitiveDuplicatesLeaveOne) {
    Panel->SetStyle(sp_Discrete);
    Panel->SetCheckDuplicate(cd_CaseInsensitive);
    EXPECT_TRUE(Panel->SortListBox());
    Panel->AddRow({"ABC"});
    Panel->AddRow({"abc"});
    EXPECT_EQ(Panel->ListBox->Items()->Count(), 1);
}

// OnDeleteClick decides: refused, both selected rows stay; accepted, every selected row is
// removed.
TEST_F(SelectPanelTest, RefusedDeleteKeepsTheRows) {
    Panel->SetStyle(sp_Discrete);
    Panel->AddRow({"a"});
    Panel->AddRow({"b"});
    Panel->ListBox->SelectAll();
    Panel->OnDeleteClick = TDeleteClickEvent::Of<&TPanelEvents::Delete>(&Events);
    Events.Accept = false;
    Panel->btnDelete->Click();
    EXPECT_EQ(Panel->ListBox->Items()->Count(), 2);
    Events.Accept = true;
    Panel->btnDelete->Click();
    EXPECT_EQ(Panel->ListBox->Items()->Count(), 0);
}

// The controls checked include those on the hidden list page, so disabling reaches them regardless
// of style.
TEST_F(SelectPanelTest, DisablingReachesEveryChild) {
    Panel->SetEnabled(false);
    for (TControl* c : std::initializer_list<TControl*>{Panel->edBegin, Panel->edFinal, Panel->btnBegin,
                                                        Panel->ListBox, Panel->btnClear, Panel->chkRange})
        EXPECT_FALSE(c->Enabled()) << c->ClassName();
}

// Moving focus between the panel's own edits does nothing. Leaving the panel trims " B " and swaps
// the ends, then raises OnPanelExit, which logs "exit" last.
TEST_F(SelectPanelTest, LeavingThePanelPutsTheRangeInOrder) {
    Panel->OnPanelExit = TNotifyEvent::Of<&TPanelEvents::Exited>(&Events);
    Panel->edBegin->SetText(" B ");
    Panel->edFinal->SetText("A");
    Panel->edBegin->SetFocus();
    Panel->edFinal->SetFocus();  // inside the panel: nothing yet
    EXPECT_EQ(Panel->edBegin->Text(), " B ");
    Other->SetFocus();
    EXPECT_EQ(Panel->edBegin->Text(), "A");
    EXPECT_EQ(Panel->edFinal->Text(), "B");
    EXPECT_EQ(Events.Log.back(), "exit");
}

// Every date panel of the option forms has this mask. Leaving it with one or both edits empty
// keeps them empty (the blank text) instead of writing a mangled text back, so nothing is swapped.
TEST_F(SelectPanelTest, LeavingAMaskedDatePanelKeepsEmptyEditsEmpty) {
    // With this mask an empty edit shows "    /  /  ". An empty end stays blank and is not
    // swapped. Two full dates in the wrong order are swapped. "200413" holds month 13, so it reads
    // as 0, counts as earlier, and moves to the begin edit as typed.
    Panel->SetEditMask("9999/99/99;1; ");
    Panel->SetValueType(vt_Date);
    Panel->SetDateType(dt_YYYYMMDD);
    Panel->SetDateSign("/");
    const std::string blank = "    /  /  ";
    struct Case {
        const char* typedBegin;
        const char* typedFinal;
        std::string begin, final;
    };
    const Case cases[] = {
        {"20040501", "", "2004/05/01", blank},
        {"", "20040501", blank, "2004/05/01"},
        {"", "", blank, blank},
        {"20040501", "20040430", "2004/04/30", "2004/05/01"},
        {"20040501", "200413", "2004/13/  ", "2004/05/01"},  // an end that is no date reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typedBegin) + " .. " + c.typedFinal);
        // Both edits are cleared so a case does not start with the previous case's texts.
        Panel->edBegin->SetText("");
        Panel->edFinal->SetText("");
        Panel->edBegin->SetFocus();
        TypeText(c.typedBegin);
        Panel->edFinal->SetFocus();
        TypeText(c.typedFinal);
        Other->SetFocus();
        EXPECT_EQ(Panel->edBegin->Text(), c.begin);
        EXPECT_EQ(Panel->edFinal->Text(), c.final);
        // Leaving again changes nothing more.
        Panel->edBegin->SetFocus();
        Other->SetFocus();
        EXPECT_EQ(Panel->edBegin->Text(), c.begin);
        EXPECT_EQ(Panel->edFinal->Text(), c.final);
    }
}

}  // namespace

namespace {

// The first click on column 1 sorts its values "0", "1", "2" ascending, giving "cba". A second
// click on the same column reverses it and clears SortAscending. Clicking column 0 then orders the
// captions "abc". The captions list holds the two Data columns that the two-text rows created.
TEST_F(SelectPanelTest, ColumnClicksSortAndReverse) {
    Panel->SetStyle(sp_Discrete);
    Panel->SetShowColumnHeader(true);
    Panel->AddRow({"b", "1"});
    Panel->AddRow({"a", "2"});
    Panel->AddRow({"c", "0"});
    auto captions = [&] {
        std::string s;
        for (int i = 0; i < Panel->ListBox->Items()->Count(); ++i) s += Panel->ListBox->Items()->Item(i)->Caption();
        return s;
    };
    Panel->ColumnClick(Panel->ListBox, Panel->ListBox->Columns()->Items(1));
    EXPECT_EQ(captions(), "cba");
    Panel->ColumnClick(Panel->ListBox, Panel->ListBox->Columns()->Items(1));
    EXPECT_EQ(captions(), "abc");
    EXPECT_FALSE(Panel->SortAscending());
    Panel->ColumnClick(Panel->ListBox, Panel->ListBox->Columns()->Items(0));
    EXPECT_EQ(captions(), "abc");
    EXPECT_EQ(Panel->ColumnCaptions()->CommaText(), "Data1,Data2");
}

}  // namespace

namespace {

// Counts OnChange calls and records each target passed to OnOpenWinClick.
struct TEditChanges : TObject {
    int Count = 0;
    std::vector<TObject*> Opened;
    void Changed(TObject*) { ++Count; }
    void OpenWin(TObject*, TObject* target) { Opened.push_back(target); }
};

// Host form that records the LParam of every WM_F2LOOKUP it receives; the mapping is registered by
// PLAT_REGISTER_CLASS further down.
class TPanelForm : public TForm {
    PLAT_CLASS(TPanelForm)
    explicit TPanelForm(TComponent* owner) : TForm(owner, 0) {}
    std::vector<TObject*> Requests;
    void WMLookup(TMessage& m) { Requests.push_back(reinterpret_cast<TObject*>(m.LParam)); }
};

// Setting the mask applies it to both edits without raising edBegin's OnChange, and keeps the
// begin text instead of blanking it. An empty mask gives an empty BlankText.
TEST_F(SelectPanelTest, MaskSwapKeepsTheBeginTextWithoutChangeEvents) {
    TEditChanges log;
    Panel->edBegin->OnChange = TNotifyEvent::Of<&TEditChanges::Changed>(&log);
    Panel->edBegin->SetText("12");
    log.Count = 0;
    Panel->SetEditMask("9999/99/99;1;_");
    EXPECT_EQ(log.Count, 0);
    EXPECT_EQ(Panel->BlankText(), "    /  /  ");  // the text an empty edit reads
    EXPECT_EQ(Panel->edFinal->EditMask(), "9999/99/99;1;_");
    EXPECT_NE(Panel->edBegin->Text(), Panel->BlankText());
    Panel->SetEditMask("");
    EXPECT_EQ(Panel->BlankText(), "");
}

// Each lookup button sends WM_F2LOOKUP to the owner form with its target (edFinal, then ListBox),
// then raises OnOpenWinClick with the same target. After the list button, focus is in the list
// box.
TEST(SelectPanelLookup, ButtonsAskTheOwnerFormAndRaiseOpenWinClick) {
    auto* form = CreateObject<TPanelForm>(nullptr);
    auto* panel = CreateObject<TSelectPanel>(form);
    panel->SetParent(form);
    form->Show();
    TEditChanges log;
    panel->OnOpenWinClick = TOpenWinClickEvent::Of<&TEditChanges::OpenWin>(&log);
    panel->btnFinal->Click();
    panel->SetStyle(sp_Discrete);
    panel->btnList->Click();
    EXPECT_EQ(form->Requests, (std::vector<TObject*>{panel->edFinal, panel->ListBox}));
    EXPECT_EQ(log.Opened, form->Requests);
    EXPECT_TRUE(panel->ListBox->Focused());
    form->Free();
}

// Horizontal gaps: label to edit 1, edit to button 2, button to next label 2. Both edits have the
// same width. Without the open buttons, the final label sits 4 right of the begin edit, the same
// two gaps with no button between them.
TEST_F(SelectPanelTest, HorizontalLayoutPlacesEditsAndButtons) {
    auto* r = Panel->pnlRange;
    EXPECT_EQ(r->Left(), 2);
    EXPECT_EQ(Panel->lblBegin->Left(), 2);
    EXPECT_EQ(Panel->edBegin->Left(), Panel->lblBegin->Left() + Panel->lblBegin->Width() + 1);
    EXPECT_EQ(Panel->edBegin->Top(), (r->Height() - Panel->edBegin->Height()) / 2);
    EXPECT_EQ(Panel->btnBegin->Left(), Panel->edBegin->Left() + Panel->edBegin->Width() + 2);
    EXPECT_EQ(Panel->lblFinal->Left(), Panel->btnBegin->Left() + Panel->btnBegin->Width() + 2);
    EXPECT_EQ(Panel->edFinal->Width(), Panel->edBegin->Width());
    EXPECT_EQ(Panel->btnFinal->Left(), Panel->edFinal->Left() + Panel->edFinal->Width() + 2);
    Panel->SetCanOpenWin(false);
    EXPECT_FALSE(Panel->btnBegin->Visible());
    EXPECT_EQ(Panel->lblFinal->Left(), Panel->edBegin->Left() + Panel->edBegin->Width() + 4);
}

}  // namespace

// Maps WM_F2LOOKUP to WMLookup for TPanelForm; this is what fills Requests in the lookup test.
PLAT_REGISTER_CLASS(TPanelForm, TForm) { b.Message(WM_F2LOOKUP, &Self::WMLookup); }

namespace {

// OnExit handler that pulls focus back to Keep, so focus cannot leave it.
struct TStubborn : TObject {
    TWinControl* Keep = nullptr;
    void Exited(TObject*) { Keep->SetFocus(); }
};

// A press on a list row selects only if the list box gets the focus. While Other refuses to lose
// focus, nothing is selected; once the handler is removed, the same click focuses the list and
// selects row 0.
TEST_F(SelectPanelTest, ListPressCountsOnlyWithTheFocus) {
    Panel->SetStyle(sp_Discrete);
    Panel->AddRow({"a"});
    TStubborn stubborn;
    stubborn.Keep = Other;
    Other->SetFocus();
    Other->OnExit = TNotifyEvent::Of<&TStubborn::Exited>(&stubborn);
    const TRect row = Panel->ListBox->ItemRect(Panel->ListBox->Items()->Item(0));
    ClickAt(Panel->ListBox, row.Left + 2, row.Top + 2);
    EXPECT_TRUE(Other->Focused());
    EXPECT_EQ(Panel->ListBox->Selected(), nullptr);
    Other->OnExit = {};
    ClickAt(Panel->ListBox, row.Left + 2, row.Top + 2);
    EXPECT_TRUE(Panel->ListBox->Focused());
    EXPECT_EQ(Panel->ListBox->Selected(), Panel->ListBox->Items()->Item(0));
}

// SetUseVertical outside loading swaps in OtherWidth/OtherHeight (200×105). The edits are stacked,
// with equal lefts and aligned buttons.
TEST_F(SelectPanelTest, VerticalRangeSwapsSizeOutsideLoading) {
    Panel->SetOtherWidth(200);
    Panel->SetOtherHeight(105);
    Panel->SetUseVertical(true);
    EXPECT_EQ(Panel->Width(), 200);
    EXPECT_EQ(Panel->Height(), 105);
    EXPECT_EQ(Panel->edFinal->Left(), Panel->edBegin->Left());
    EXPECT_GT(Panel->edFinal->Top(), Panel->edBegin->Top());
    EXPECT_EQ(Panel->btnFinal->Left(), Panel->btnBegin->Left());
}

}  // namespace

namespace {

// Records each mouse-down with its sender and point, and each click's sender.
struct TMouseLog : TObject {
    std::vector<std::pair<TObject*, TPoint>> Downs;
    std::vector<TObject*> Clicks;
    void Down(TObject* s, TMouseButton, TShiftState, int x, int y) { Downs.push_back({s, {x, y}}); }
    void Clicked(TObject* s) { Clicks.push_back(s); }
};

// An edit's events reach the panel with the edit as sender and the edit's own coordinates. A
// label's events come with the panel as sender and the point converted to panel client
// coordinates. Clicks report the same senders.
TEST_F(SelectPanelTest, ChildMouseEventsReachThePanel) {
    TMouseLog log;
    Panel->OnMouseDown = TMouseEvent::Of<&TMouseLog::Down>(&log);
    Panel->OnClick = TNotifyEvent::Of<&TMouseLog::Clicked>(&log);
    ClickAt(Panel->edBegin, 3, 4);
    ClickAt(Panel->lblFinal, 1, 1);
    ASSERT_EQ(log.Downs.size(), 2u);
    EXPECT_EQ(log.Downs[0].first, Panel->edBegin);
    EXPECT_EQ(log.Downs[0].second.X, 3);
    EXPECT_EQ(log.Downs[1].first, Panel);
    // The label's point in the panel's client coordinates.
    TPoint expected = Panel->ScreenToClient(Panel->lblFinal->ClientToScreen({1, 1}));
    EXPECT_EQ(log.Downs[1].second.X, expected.X);
    EXPECT_EQ(log.Downs[1].second.Y, expected.Y);
    EXPECT_EQ(log.Clicks, (std::vector<TObject*>{Panel->edBegin, Panel}));
}

}  // namespace

#include "platform/forms/DfmReader.h"

namespace {

// Loading applies Style and then UserChoice without swapping the size: 353×64 and OtherWidth 167
// stay as written. UserChoice = False leaves range mode off, and the two caption strings create
// two columns.
TEST(SelectPanelDescription, LoadingSetsStyleThenUserChoiceWithoutSwappingTheSize) {
    const char* text = R"(object frmPanelHost: TForm
  Left = 0
  Top = 0
  Width = 500
  Height = 300
  object sp03: TSelectPanel
    Left = 8
    Top = 8
    Width = 353
    Height = 64
    Caption = '选择部门编号'
    TabOrder = 0
    Style = sp_UserChoice
    UserChoice = False
    OtherWidth = 167
    OtherHeight = 102
    ValueType = vt_Date
    DateType = dt_YYYYMMDD
    CheckDuplicate = cd_CaseInsensitive
    ColumnCaptions.Strings = (
      '编号'
      '名称')
  end
end
)";
    // The root is built from the description text under the name frmPanelHost and is freed at the
    // end of the test.
    TComponent* root = CreateFromDescription(text, "frmPanelHost", nullptr);
    auto* sp = dynamic_cast<TSelectPanel*>(root->FindComponent("sp03"));
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->Width(), 353);
    EXPECT_EQ(sp->Height(), 64);
    EXPECT_EQ(sp->OtherWidth(), 167);
    EXPECT_EQ(sp->Style(), sp_UserChoice);
    EXPECT_FALSE(sp->IsRangeMode());
    EXPECT_EQ(sp->ValueType(), vt_Date);
    EXPECT_TRUE(sp->SortListBox());
    EXPECT_EQ(sp->Columns()->Count(), 2);
    EXPECT_EQ(sp->Caption(), "选择部门编号");
    static_cast<TForm*>(root)->Free();
}

}  // namespace
