// Data sets, data sources and the data-aware controls; a description with every control of the
// grids and data units.
#include <gtest/gtest.h>

#include "platform/forms/DfmReader.h"
#include "platform/widgets/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/classes/TypInfo.h"
#include "platform/headless/HeadlessWidgetSet.h"
#include "platform/widgets/AlignGrid.h"
#include "platform/widgets/DB.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/wwDBComboBox.h"

using namespace plat;

namespace {

// Builds a list of string Variants in the given order; it serves both as a record for LoadRecords
// and as a key for FindKey.
std::vector<Variant> Row(std::initializer_list<const char*> v) {
    std::vector<Variant> r;
    for (auto* s : v) r.emplace_back(std::string(s));
    return r;
}

// Condition schemes as the server's provider hands them over: names and text values.
class SchemeData : public ::testing::Test {
protected:
    // The records are loaded out of Index1's order, so a search that found rows in load order
    // would fail the index tests.
    void SetUp() override {
        ds = CreateObject<TDataSet>(nullptr);
        ds->SetName("ClientDataSet1");
        ds->IndexDefs()->Add("Index1", "NCONDITION;CREATOR;PROGRAMME");
        ds->LoadRecords({"NCONDITION", "CREATOR", "PROGRAMME", "CREATE_DATE"},
                        {Row({"month end", "u02", "XQTR37", "20260101"}), Row({"plan a", "u01", "XQTR37", "20260102"}),
                         Row({"month end", "u01", "XQTR37", "20260103"}), Row({"month end", "u01", "XQTR12", "20260104"})});
    }
    // The data set was created with no owner, so the fixture frees it itself.
    void TearDown() override { ds->Free(); }
    TDataSet* ds = nullptr;
};

// Sorted by Index1 (NCONDITION, CREATOR, PROGRAMME), the rows run: month end/u01/XQTR12
// (20260104), month end/u01/XQTR37 (20260103), month end/u02/XQTR37 (20260101), plan a/u01/XQTR37
// (20260102). A partial key lands on the first row in this order with those leading values, so
// "month end" alone finds 20260104.
TEST_F(SchemeData, FindKeyOnSeveralIndexFields) {
    ds->SetIndexName("Index1");
    struct Case {
        std::vector<Variant> key;
        bool found;
        const char* date;
    } cases[] = {
        {Row({"month end", "u01", "XQTR37"}), true, "20260103"},
        {Row({"month end", "u01", "XQTR12"}), true, "20260104"},
        {Row({"month end", "u02"}), true, "20260101"},  // leading fields only
        {Row({"month end"}), true, "20260104"},         // first in index order
        {Row({"plan a", "u02", "XQTR37"}), false, nullptr},
    };
    for (const auto& c : cases) {
        // First() before each search gives a known cursor position for the not-found check.
        ds->First();
        int before = ds->RecNo();
        EXPECT_EQ(ds->FindKey(c.key), c.found);
        if (c.found) EXPECT_EQ(ds->FieldByName("CREATE_DATE")->AsString(), c.date);
        else EXPECT_EQ(ds->RecNo(), before);  // not found: the cursor stays
    }
    // Three kinds of misuse throw: a key with more values than the index has fields, FindKey with
    // no current index, and an index name not in IndexDefs.
    EXPECT_THROW(ds->FindKey(Row({"a", "b", "c", "d"})), EDatabaseError);
    ds->SetIndexName("");
    EXPECT_THROW(ds->FindKey(Row({"month end"})), EDatabaseError);
    EXPECT_THROW(ds->SetIndexName("Index9"), EDatabaseError);
}

// Changing an indexed field moves the record within Index1's order. "a first" sorts before "month
// end", so after Post the record is number 1, and the cursor is still on it, as its CREATE_DATE
// shows.
TEST_F(SchemeData, PostingARenamedKeyKeepsTheCursorOnTheRecord) {
    ds->SetIndexName("Index1");
    ASSERT_TRUE(ds->FindKey(Row({"plan a", "u01", "XQTR37"})));
    ds->Edit();
    ds->FieldByName("NCONDITION")->SetAsString("a first");
    EXPECT_EQ(ds->State(), dsEdit);
    ds->Post();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->FieldByName("CREATE_DATE")->AsString(), "20260102");
    EXPECT_TRUE(ds->FindKey(Row({"a first", "u01", "XQTR37"})));
    EXPECT_FALSE(ds->FindKey(Row({"plan a"})));
}

// With no index set the records keep their load order, so Last is the fourth loaded row, whose
// CREATOR is "u01".
TEST_F(SchemeData, NavigationAndEditingRules) {
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_TRUE(ds->Bof());
    int n = 0;
    // Eof becomes true only after Next moves past the last record, so the loop counts each record
    // once.
    for (ds->First(); !ds->Eof(); ds->Next()) ++n;
    EXPECT_EQ(n, 4);
    ds->Last();
    ds->Edit();
    ds->FieldByName("CREATOR")->SetAsString("zz");
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("CREATOR")->AsString(), "u01");
    // Writing a field is allowed only in an editing state; after Cancel the set is back in browse.
    EXPECT_THROW(ds->FieldByName("CREATOR")->SetAsString("x"), EDatabaseError);  // not editing
    EXPECT_THROW(ds->FieldByName("NOPE"), EDatabaseError);
    // FindField matches field names without regard to case.
    EXPECT_EQ(ds->FindField("nCondition"), ds->Fields()->Fields(0));
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->Close();
    // Navigating a closed data set throws.
    EXPECT_THROW(ds->First(), EDatabaseError);
    EXPECT_EQ(ds->FieldCount(), 0);  // fields made from definitions go with the close
}

// Fields are made from FieldDefs when Open runs; the memo definition yields a blob field of class
// TMemoField, and the string field's size 20 is passed as the third argument.
TEST(DataSet, StringAndMemoFieldsTextEventsAndKinds) {
    TDataSet* ds = CreateObject<TDataSet>(nullptr);
    ds->FieldDefs()->Add("NAME", ftString, 20);
    ds->FieldDefs()->Add("NOTE", ftMemo);
    ds->FieldDefs()->Add("QTY", ftInteger);
    ds->Open();
    TField* name = ds->FieldByName("NAME");
    TField* note = ds->FieldByName("NOTE");
    TField* qty = ds->FieldByName("QTY");
    EXPECT_EQ(name->DataType(), ftString);
    EXPECT_FALSE(name->IsBlob());
    EXPECT_EQ(note->DataType(), ftMemo);
    EXPECT_TRUE(note->IsBlob());
    EXPECT_STREQ(note->ClassName().c_str(), "TMemoField");
    EXPECT_EQ(name->DisplayLabel(), "NAME");
    name->SetDisplayLabel("Name of scheme");
    EXPECT_EQ(name->DisplayLabel(), "Name of scheme");

    // Get wraps the value in angle brackets only when display text is asked for; Set stores the
    // typed text in square brackets. Each path through the events therefore leaves a visible mark
    // in the result.
    struct Texts : TObject {
        void Get(TField* f, std::string& text, bool display) { text = (display ? "<" : "") + f->AsString() + (display ? ">" : ""); }
        void Set(TField* f, const std::string& text) { f->SetAsString("[" + text + "]"); }
    } t;
    name->OnGetText = TFieldGetTextEvent::Of<&Texts::Get>(&t);
    name->OnSetText = TFieldSetTextEvent::Of<&Texts::Set>(&t);
    ds->Append();
    // SetText goes through OnSetText, so the stored value becomes "[abc]" rather than "abc".
    name->SetText("abc");
    note->SetAsString("line 1\r\nline 2");
    qty->SetAsString("42");
    // A non-numeric string for an integer field throws EConvertError; the later check shows that
    // the earlier 42 is kept.
    EXPECT_THROW(qty->SetAsString("4x"), EConvertError);
    ds->Post();
    EXPECT_EQ(name->AsString(), "[abc]");
    // Per the Get handler, Text() asks for the raw form and gets no angle brackets; DisplayText()
    // asks for display and gets them.
    EXPECT_EQ(name->Text(), "[abc]");
    EXPECT_EQ(name->DisplayText(), "<[abc]>");
    EXPECT_EQ(qty->AsInteger(), 42);
    EXPECT_EQ(note->AsString(), "line 1\r\nline 2");
    ds->Free();
}

// ---- Data-aware controls on a form ----

class BoundForm : public ::testing::Test {
protected:
    // Each component is created with the form as its owner, and TearDown frees only the form.
    void SetUp() override {
        form = CreateObject<TForm>(nullptr, 0);
        ds = CreateObject<TDataSet>(form);
        ds->FieldDefs()->Add("CODE", ftString, 4);
        ds->FieldDefs()->Add("KIND", ftString, 1);
        ds->Open();
        // Each row is appended, filled and posted in turn; First() then puts the cursor on "A01",
        // where every test starts.
        for (auto [c, k] : {std::pair{"A01", "Y"}, std::pair{"B02", "N"}}) {
            ds->Append();
            ds->FieldByName("CODE")->SetAsString(c);
            ds->FieldByName("KIND")->SetAsString(k);
            ds->Post();
        }
        ds->First();
        ds->FieldByName("CODE")->SetDisplayLabel("Code");
        // The edit is bound through a TwwDataSource. The property-type check below still expects
        // the edit's published DataSource to be typed TDataSource.
        src = CreateObject<TwwDataSource>(form);
        src->SetDataSet(ds);
        edit = CreateObject<TDBEdit>(form);
        edit->SetParent(form);
        edit->SetDataSource(src);
        edit->SetDataField("CODE");
        // A second focusable control, used to move focus off the edit.
        other = CreateObject<TEdit>(form);
        other->SetParent(form);
        other->SetTop(40);
        // The form is shown so that focus and typed keys reach its controls.
        form->Show();
    }
    void TearDown() override { form->Free(); }
    TForm* form = nullptr;
    TDataSet* ds = nullptr;
    TwwDataSource* src = nullptr;
    TDBEdit* edit = nullptr;
    TEdit* other = nullptr;
};

TEST_F(BoundForm, EditShowsTypesIntoAndPostsTheField) {
    EXPECT_EQ(edit->Text(), "A01");
    EXPECT_EQ(edit->MaxLength(), 4);
    edit->SetFocus();
    // End puts the caret after "A01", so the typed "9" appends. MaxLength 4, taken from the field
    // size, allows "A019".
    PressKey(VK_END);
    TypeText("9");
    EXPECT_EQ(ds->State(), dsEdit);  // typing started editing
    EXPECT_EQ(ds->FieldByName("CODE")->AsString(), "A01");  // not written before leaving
    // Leaving the edit writes its text into the field; the record stays in dsEdit until Post.
    other->SetFocus();
    EXPECT_EQ(ds->FieldByName("CODE")->AsString(), "A019");
    ds->Post();
    ds->Next();
    EXPECT_EQ(edit->Text(), "B02");  // the edit follows the cursor

    edit->SetFocus();
    TypeText("X");
    PressKey(VK_ESCAPE);  // restores the field's text
    EXPECT_EQ(edit->Text(), "B02");
    // With AutoEdit off and the set back in browse after Cancel, a key can no longer start an
    // edit.
    src->SetAutoEdit(false);
    ds->Cancel();
    TypeText("Q");
    EXPECT_EQ(edit->Text(), "B02");  // no automatic edit: the key is dropped
}

TEST_F(BoundForm, DisabledControlsCatchUpWhenEnabled) {
    // While controls are disabled, cursor moves are not shown; EnableControls brings the bound
    // edit up to the current record.
    ds->DisableControls();
    ds->Next();
    EXPECT_EQ(edit->Text(), "A01");
    ds->EnableControls();
    EXPECT_EQ(edit->Text(), "B02");
}

TEST_F(BoundForm, AttachedLabelFindsTheDisplayLabelThroughPublishedProperties) {
    // What a label bound to the edit does: DataSource -> DataSet -> field named by DataField.
    TObject* source = GetObjectProp(edit, "DataSource");
    ASSERT_NE(source, nullptr);
    auto* set = dynamic_cast<TDataSet*>(GetObjectProp(source, "DataSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->FieldByName(GetStrProp(edit, "DataField"))->DisplayLabel(), "Code");
    // The property's declared type is TDataSource, even though the object assigned is a
    // TwwDataSource.
    EXPECT_EQ(GetPropInfo(edit, "DataSource")->PropType->Name, "TDataSource");
    // A plain TEdit publishes no DataSource, which is how a bound control is told apart.
    EXPECT_FALSE(IsPublishedProp(other, "DataSource"));
}

// Each item is "shown text, tab, stored value". With the map list on, the combo shows the part
// before the tab and writes the part after it.
TEST_F(BoundForm, ComboBoxShowsTheTextBeforeTheTabAndStoresTheValue) {
    auto* cbo = CreateObject<TwwDBComboBox>(form);
    cbo->SetParent(form);
    cbo->SetStyle(csDropDownList);
    cbo->Items()->SetText("Yes\tY\nNo\tN\n");
    cbo->SetDataSource(src);
    cbo->SetDataField("KIND");
    EXPECT_TRUE(cbo->InheritsFrom("TCustomComboBox"));
    // The first record's KIND is "Y", which maps to item 0, "Yes".
    EXPECT_EQ(cbo->ItemIndex(), 0);
    EXPECT_EQ(cbo->Text(), "Yes");
    ds->Next();
    EXPECT_EQ(cbo->Text(), "No");
    // With AutoEdit on, choosing from the list starts editing and stores the mapped "Y", although
    // the record held "N".
    cbo->SelectFromList(0);
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(ds->FieldByName("KIND")->AsString(), "Y");
    EXPECT_EQ(cbo->Text(), "Yes");
    // With the map list off, the shown text itself ("No") is stored.
    cbo->SetMapList(false);
    cbo->SelectFromList(1);
    EXPECT_EQ(ds->FieldByName("KIND")->AsString(), "No");
}

TEST_F(BoundForm, NavigatorMovesAndCarriesButtonHints) {
    auto* nav = CreateObject<TDBNavigator>(form);
    nav->SetParent(form);
    nav->SetDataSource(src);
    EXPECT_EQ(nav->Buttons(nbNext)->Hint(), "Next record");
    // The lines map to buttons in order: nbFirst, nbPrior, nbNext, nbLast.
    nav->Hints()->SetText("First\nPrior\n\nLast\n");
    EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), "First");
    EXPECT_EQ(nav->Buttons(nbNext)->Hint(), "Next record");  // empty line: default stays
    // On the first record Prior is disabled; it becomes enabled once the cursor moves on.
    EXPECT_FALSE(nav->Buttons(nbPrior)->Enabled());
    ClickAt(nav->Buttons(nbNext));
    EXPECT_EQ(edit->Text(), "B02");
    EXPECT_TRUE(nav->Buttons(nbPrior)->Enabled());
    THeadlessWidgetSet* ws = HeadlessWidgetSet();
    ASSERT_NE(ws, nullptr);
    // Delete asks for confirmation through a modal form. The driver answers it with mrOk and is
    // cleared right after, so later modal forms are not answered automatically.
    ws->SetModalDriver([](TCustomForm& f) { f.SetModalResult(mrOk); });
    nav->BtnClick(nbDelete);  // confirmed
    ws->SetModalDriver(nullptr);
    // Two records less the deleted one leaves one.
    EXPECT_EQ(ds->RecordCount(), 1);
}

// ---- A description with every control ----

const char kForm[] = R"(object frmAll: TfrmAllControls
  Width = 600
  Height = 400
  object ClientDataSet1: TDataSet
    FieldDefs = <
      item
        Name = 'NCONDITION'
        DataType = ftString
        Size = 20
      end
      item
        Name = 'KIND'
        DataType = ftString
        Size = 1
      end>
    IndexDefs = <
      item
        Name = 'Index1'
        Fields = 'NCONDITION;KIND'
        Options = [ixCaseInsensitive]
      end>
    IndexName = 'Index1'
    Active = True
  end
  object DataSource1: TDataSource
    DataSet = ClientDataSet1
  end
  object wwDataSource1: TwwDataSource
    DataSet = ClientDataSet1
    AutoEdit = False
  end
  object edName: TDBEdit
    Left = 8
    Top = 8
    DataSource = DataSource1
    DataField = 'NCONDITION'
  end
  object cboKind: TwwDBComboBox
    Left = 8
    Top = 40
    DataSource = wwDataSource1
    DataField = 'KIND'
    Items.Strings = (
      'Yes'#9'Y'
      'No'#9'N')
    Style = csDropDownList
  end
  object DBNavigator1: TDBNavigator
    Top = 70
    DataSource = DataSource1
    VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast]
    Hints.Strings = (
      'To the first')
  end
  object grUser: TStringGrid
    Top = 100
    ColCount = 2
    RowCount = 3
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect]
    ColWidths = (
      154
      143)
  end
  object grReceive: TStringAlignGrid
    Top = 200
    ColCount = 8
    FixedCols = 0
    RowCount = 2
    DefaultRowHeight = 18
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goColSizing, goEditing, goAlwaysShowEditor]
    ScrollBars = ssVertical
    Alignment = taCenter
    ShowHint = True
    ColWidths = (
      47
      50
      80)
    Cells = (
      0 0 'Recipient'
      1 0 'Name')
    CellHints = (
      0 1 '[F2] lookup')
    OnShowHintCell = grReceiveShowHintCell
    OnEditButtonClick = grReceiveEditButtonClick
  end
  object DrawGrid1: TDrawGrid
    Top = 300
    FixedColor = clBtnFace
  end
end
)";

// The form class the description names. Its fields grReceive and cboKind are filled by component
// name, and its two methods are the handlers that the description's OnShowHintCell and
// OnEditButtonClick name.
class TfrmAllControls : public TForm {
    PLAT_CLASS(TfrmAllControls)
    using TForm::TForm;
    TStringAlignGrid* grReceive = nullptr;
    TwwDBComboBox* cboKind = nullptr;
    int Clicks = 0;
    void grReceiveShowHintCell(TObject*, int, int, std::string& hint, bool&) { hint = "handled " + hint; }
    void grReceiveEditButtonClick(TObject*) { ++Clicks; }
};
// The registration lists these fields and methods by name, so the description reader can find
// them.
PLAT_REGISTER_CLASS(TfrmAllControls, TForm) {
    PLAT_FIELD(grReceive);
    PLAT_FIELD(cboKind);
    PLAT_METHOD(grReceiveShowHintCell);
    PLAT_METHOD(grReceiveEditButtonClick);
}

TEST(Descriptions, EveryGridAndDataControlLoads) {
    auto* form = CreateObject<TfrmAllControls>(nullptr, 0);
    ReadDescriptionInto(form, kForm, "all controls");
    auto* ds = dynamic_cast<TDataSet*>(form->FindComponent("ClientDataSet1"));
    ASSERT_NE(ds, nullptr);
    EXPECT_TRUE(ds->Active());
    // Index1 lists two fields, NCONDITION and KIND.
    EXPECT_EQ(ds->IndexFieldCount(), 2);
    auto* ed = dynamic_cast<TDBEdit*>(form->FindComponent("edName"));
    ASSERT_NE(ed, nullptr);
    // DataField binds edName to the NCONDITION field object itself.
    EXPECT_EQ(ed->Field(), ds->FieldByName("NCONDITION"));
    ASSERT_NE(form->cboKind, nullptr);
    EXPECT_EQ(form->cboKind->Items()->Count(), 2);
    EXPECT_EQ(form->cboKind->DataField(), "KIND");
    auto* nav = dynamic_cast<TDBNavigator*>(form->FindComponent("DBNavigator1"));
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), "To the first");
    // VisibleButtons names only four buttons, so Insert is hidden.
    EXPECT_FALSE(nav->Buttons(nbInsert)->Visible());
    auto* users = dynamic_cast<TStringGrid*>(form->FindComponent("grUser"));
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->ColWidths(1), 143);
    TStringAlignGrid* g = form->grReceive;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ColCount(), 8);
    EXPECT_EQ(g->FixedCols(), 0);
    // DefaultRowHeight 18 applies to rows that have no height of their own.
    EXPECT_EQ(g->RowHeights(1), 18);
    EXPECT_EQ(g->ColWidths(2), 80);
    EXPECT_EQ(g->Cells(1, 0), "Name");
    EXPECT_EQ(g->ScrollBars(), ssVertical);
    // Alignment taCenter is the grid-wide setting; cell (3,1) has none of its own.
    EXPECT_EQ(g->CellAlignment(3, 1), taCenter);
    std::string hint;
    EXPECT_TRUE(g->HintForCell(0, 1, hint));
    // The hint stored in CellHints passes through the form's handler, which puts "handled " in
    // front of it.
    EXPECT_EQ(hint, "handled [F2] lookup");
    // Calling the event directly shows that it was bound to the form's method.
    g->OnEditButtonClick(g);
    EXPECT_EQ(form->Clicks, 1);
    EXPECT_NE(form->FindComponent("DrawGrid1"), nullptr);
    EXPECT_NE(dynamic_cast<TwwDataSource*>(form->FindComponent("wwDataSource1")), nullptr);
    form->Free();
}

}  // namespace
