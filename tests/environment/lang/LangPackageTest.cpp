// Language packages: the property-path grammar, combo boxes keeping their selection, exclusions,
// the language folder, messages, the controller's states and the element index.
#include <gtest/gtest.h>

#include "environment/LangCommon.h"
#include "environment/LanguageController.h"
#include "environment/fixtures/Installation.h"
#include "platform/forms/Forms.h"
#include "platform/classes/TypInfo.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"

using namespace plat;
using namespace qm;

// A component with a collection and a string list, the shapes "Panels.Items_1.Text" and
// "Lines_0" address.
class TLangTestPanel : public TCollectionItem {
    // A collection item with a registered Text property, so the reader can reach it by name
    // through a path such as "Panels.Items_1.Text".
    PLAT_CLASS(TLangTestPanel)
    explicit TLangTestPanel(TCollection* c) : TCollectionItem(c) {}
    std::string Text() const { return fText; }
    void SetText(const std::string& t) { fText = t; }
    std::string fText;
};
PLAT_REGISTER_CLASS(TLangTestPanel, TCollectionItem) { b.Property("Text", &Self::Text, &Self::SetText); }

// A component holding an owned collection of TLangTestPanel items, published as Panels.
class TLangTestHolder : public TComponent {
    PLAT_CLASS(TLangTestHolder)
    explicit TLangTestHolder(TComponent* owner)
        : TComponent(owner), fPanels(this, TLangTestPanel::StaticClass()) {}
    // The getter is const but returns a mutable collection, because the reader writes into its
    // items.
    TCollection* Panels() const { return const_cast<TOwnedCollection*>(&fPanels); }
    TOwnedCollection fPanels;
};
PLAT_REGISTER_CLASS(TLangTestHolder, TComponent) { b.Property("Panels", &Self::Panels); }

namespace {

// Each test gets a fresh installation folder and a form named frmTest; the form owns every
// component made, so TearDown's Free releases them.
class LangPackage : public envtest::Installation {
protected:
    void SetUp() override {
        envtest::Installation::SetUp();
        form = new TForm(nullptr, 0);
        form->SetName("frmTest");
    }
    void TearDown() override {
        form->Free();
        envtest::Installation::TearDown();
    }
    // Opens a controller on the text and applies it to the form.
    void Apply(const std::string& xml, const std::string& exclude = "") {
        auto* lc = CreateObject<TQmLangController>(form);
        lc->SetName("lc");
        if (!exclude.empty()) lc->ExcludeControls()->Add(exclude);
        lc->XMLText()->SetText(xml);
        lc->SetActive(true);
        lc->GetReader()->ApplyTo(form);
    }
    template <class T>
    T* Make(const std::string& name) {
        T* c = CreateObject<T>(form);
        c->SetName(name);
        return c;
    }
    // A package lives at MultiLanguage/<code>/<name>.Lng under the installation folder, which is
    // where the language folder lookup and ReadLangMessage look.
    void Package(const std::string& code, const std::string& name, const std::string& xml) {
        envtest::WriteFile(fFolder / "MultiLanguage" / code / (name + ".Lng"), xml);
    }
    TForm* form = nullptr;
};

TEST_F(LangPackage, PathGrammar) {
    auto* lbl = Make<TLabel>("lblA");
    auto* memo = Make<TMemo>("mmoA");
    auto* holder = Make<TLangTestHolder>("hld");
    for (int i = 0; i < 3; ++i) holder->fPanels.Add();
    auto* lv = Make<TListView>("lvA");
    for (int i = 0; i < 3; ++i) lv->Columns()->Add();
    for (int i = 0; i < 5; ++i) lv->Items()->Add();
    // Dotted paths descend into sub-objects, and "_n" picks index n. Unknown properties such as
    // Nope or Foo.Bar.Caption are skipped silently. Writing Lines_0 and Lines_2 grows the memo to
    // three lines with a blank in the middle. The list view's "Items.Items_1" form does not apply,
    // and neither does a non-numeric index such as Items_x.
    Apply(R"(<?xml version="1.0" encoding="GB2312"?>
<TfrmTest Caption="标题">
  <lblA Caption="你好" Font.Name="Arial" Hint="h" Foo.Bar.Caption="x" Nope="y"/>
  <mmoA Lines_0="first" Lines_2="third"/>
  <lvA Columns_2.Caption="Col2" Items_4.Caption="Item4" Items.Items_1.Caption="stays"/>
  <hld Panels.Items_1.Text="P1" Panels.Items_x.Text="ignored"/>
</TfrmTest>)");
    EXPECT_EQ(form->Caption(), "标题");
    EXPECT_EQ(lbl->Caption(), "你好");
    EXPECT_EQ(lbl->Font()->Name(), "Arial");
    EXPECT_EQ(lbl->Hint(), "h");
    ASSERT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(0), "first");
    EXPECT_EQ(memo->Lines()->Strings(1), "");
    EXPECT_EQ(memo->Lines()->Strings(2), "third");
    EXPECT_EQ(lv->Columns()->Items(2)->GetNamePath().empty(), false);
    EXPECT_EQ(GetStrProp(lv->Columns()->Items(2), "Caption"), "Col2");
    EXPECT_EQ(lv->Items()->Item(4)->Caption(), "Item4");
    // Item 1 stays empty, because the list view's "Items.Items_1" path does not address its items.
    EXPECT_EQ(lv->Items()->Item(1)->Caption(), "");  // an index into the item list does not move
    EXPECT_EQ(static_cast<TLangTestPanel*>(holder->fPanels.Items(1))->Text(), "P1");
    EXPECT_EQ(static_cast<TLangTestPanel*>(holder->fPanels.Items(0))->Text(), "");
}

// Tree nodes are counted across the whole tree in order: a is 0, its child a1 is 1 and b is 2.
// Index 9 does not exist and changes nothing.
TEST_F(LangPackage, TreeNodesByAbsoluteIndexAndStatusPanels) {
    auto* tv = Make<TTreeView>("tvA");
    TTreeNode* a = tv->Items()->Add(nullptr, "a");
    tv->Items()->AddChild(a, "a1");
    tv->Items()->Add(nullptr, "b");
    auto* sb = Make<TStatusBar>("sbA");
    sb->Panels()->Add();
    sb->Panels()->Add();
    Apply(R"(<F><tvA Items_1.Text="child" Items_2.Text="second" Items_9.Text="none"/><sbA Panels.Items_1.Text="P1"/></F>)");
    EXPECT_EQ(tv->Items()->Item(0)->Text(), "a");
    EXPECT_EQ(tv->Items()->Item(1)->Text(), "child");
    EXPECT_EQ(tv->Items()->Item(2)->Text(), "second");
    EXPECT_EQ(static_cast<TStatusPanel*>(sb->Panels()->Items(1))->Text(), "P1");
}

TEST_F(LangPackage, ComboBoxGetsEmptyLinesAndKeepsItsSelection) {
    auto* cbo = Make<TComboBox>("cboA");
    cbo->Items()->Add("a");
    cbo->Items()->Add("b");
    cbo->SetItemIndex(1);
    // Items_5 pads the two-item list with three empty lines so that item 5 exists. Items_100000 is
    // ignored, so the count stays 6. The selected index survives the edit.
    Apply(R"(<F><cboA Items_5="five" Items_100000="too far"/></F>)");
    ASSERT_EQ(cbo->Items()->Count(), 6);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(cbo->Items()->Strings(i), "");
    EXPECT_EQ(cbo->Items()->Strings(5), "five");
    EXPECT_EQ(cbo->ItemIndex(), 1);
}

TEST_F(LangPackage, ExcludedNamesIgnoreBlanksAndCase) {
    auto* a = Make<TLabel>("lblA");
    auto* b = Make<TLabel>("lblB");
    a->SetCaption("old");
    // The exclusion "  LBLa " matches lblA once its blanks are trimmed and case is ignored.
    Apply(R"(<F><lblA Caption="new"/><lblB Caption="new"/></F>)", "  LBLa ");
    EXPECT_EQ(a->Caption(), "old");
    EXPECT_EQ(b->Caption(), "new");
}

TEST_F(LangPackage, ReaderReportsEachComponentItLoads) {
    Make<TLabel>("lblA");
    std::vector<std::string> seen;
    // The sink derives from TObject so that its methods can be bound as events through Of.
    struct Sink : TObject {
        std::vector<std::string>* out;
        void Before(TComponent* c, TXmlNode n) { out->push_back("before " + c->Name() + " " + n.NodeName()); }
        void After(TComponent* c, TXmlNode n) { out->push_back("after " + c->Name() + " " + n.NodeName()); }
    } sink;
    sink.out = &seen;
    auto* lc = CreateObject<TQmLangController>(form);
    lc->BeforeLoadComponent = TLoadComponentEvent::Of<&Sink::Before>(&sink);
    lc->AfterLoadComponent = TLoadComponentEvent::Of<&Sink::After>(&sink);
    lc->XMLText()->SetText("<Root><lblA Caption='x'/></Root>");
    lc->SetActive(true);
    lc->GetReader()->ApplyTo(form);
    // The root element is reported against the form, and each child against its named component:
    // before and after each, in document order.
    EXPECT_EQ(seen, (std::vector<std::string>{"before frmTest Root", "after frmTest Root", "before lblA lblA",
                                              "after lblA lblA"}));
}

TEST_F(LangPackage, IndexAnswersTheFirstElementInDocumentOrder) {
    TXmlDocument doc;
    ASSERT_TRUE(doc.LoadXML(R"(<R><a id="1"><b id="2"><c id="3"/></b></a><c id="4"/><b id="5"/><R id="6"/></R>)"));
    // One reader uses the element index and the other searches without it; for every name,
    // including unknown and invalid ones, both must return the same node.
    TLangReader indexed(doc), naive(doc);
    naive.UseIndex = false;
    for (const char* name : {"R", "a", "b", "c", "missing", "1bad", ""}) {
        SCOPED_TRACE(name);
        TXmlNode x = indexed.FindElement(name), y = naive.FindElement(name);
        EXPECT_TRUE(x == y);
    }
    // The first match in document order wins: the nested c with id 3 rather than the later
    // top-level c with id 4, and the root R, which has no id, rather than the inner R.
    EXPECT_EQ(indexed.FindElement("c").GetAttribute("id"), "3");
    EXPECT_EQ(indexed.FindElement("R").GetAttribute("id"), "");
}

TEST_F(LangPackage, FolderFollowsTheUserInterfaceCodePage) {
    for (const char* code : {"CHS", "CHT", "ENG"}) std::filesystem::create_directories(fFolder / "MultiLanguage" / code);
    // The folder is CHS by default, ENG under system page 1252 and CHT when the UI page is 950;
    // for page 1250 it is empty.
    EXPECT_EQ(LanguageFolder(dtClient), Folder() + "/MultiLanguage/CHS/");
    SystemCodePage("1252");
    EXPECT_EQ(LanguageFolder(dtClient), Folder() + "/MultiLanguage/ENG/");
    Ini("OrreryC.ini", "[CodePage]\nUICodePage=950\n");
    EXPECT_EQ(LanguageFolder(dtClient), Folder() + "/MultiLanguage/CHT/");
    Ini("OrreryC.ini", "[CodePage]\nUICodePage=1250\n");
    EXPECT_EQ(LanguageFolder(dtClient), "");
    // With no language folder, the message is not looked up even though a CHS package exists, so
    // the default is returned.
    Package("CHS", "TfrmX", "<TfrmX><sA Msg='a'/></TfrmX>");
    std::string text;
    ReadLangMessage(dtClient, "TfrmX", "sA", text, "default");
    EXPECT_EQ(text, "default");
}

TEST_F(LangPackage, MissingFolderMeansNoPackageNotTheWorkingDirectory) {
    std::filesystem::path cwd = std::filesystem::current_path();
    // The working directory is moved to a folder holding a package, to show it is never used as a
    // fallback; it is restored before the check, so a failure does not leave it moved.
    std::filesystem::current_path(fRoot);
    envtest::WriteFile(fRoot / "TfrmX.Lng", "<TfrmX><sA Msg='from cwd'/></TfrmX>");
    auto* lc = CreateObject<TQmLangController>(form);
    lc->SetLangPackageName("TfrmX");
    EXPECT_EQ(lc->FileName(), "");
    std::string text;
    ReadLangMessage(dtClient, "TfrmX", "sA", text, "default");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(text, "default");
}

TEST_F(LangPackage, Messages) {
    Package("CHS", "TfrmX", R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrmX><lblA Caption="c"/><Msgs><sOk Msg="确定了"/><sNoMsg Text="x"/></Msgs></TfrmX>)");
    struct Case { const char* key; const char* expected; };
    for (Case c : {Case{"sOk", "确定了"}, Case{"sNoMsg", "default"}, Case{"sMissing", "default"}, Case{"bad key", "default"}}) {
        // The output starts as "junk", so each case shows the output is always overwritten, with
        // the default at worst.
        std::string text = "junk";
        ReadLangMessage(dtClient, "TfrmX", c.key, text, "default");
        EXPECT_EQ(text, c.expected) << c.key;
    }
    std::string text;
    ReadLangMessage(dtClient, "TfrmNone", "sOk", text, "default");
    EXPECT_EQ(text, "default");
}

TEST_F(LangPackage, ControllerStates) {
    auto* lc = CreateObject<TQmLangController>(form);
    EXPECT_FALSE(lc->Active());
    // GetReader raises while the controller is inactive; SetActive raises when there is neither a
    // text nor a file to read.
    try {
        lc->GetReader();
        FAIL();
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "No active LanguageController!");
    }
    try {
        lc->SetActive(true);
        FAIL();
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "Cannot Find File !");
    }
    // A text clears the file name; a file name clears the text; both close.
    lc->SetFileName("/nowhere/X.Lng");
    lc->XMLText()->SetText("<R/>");
    EXPECT_EQ(lc->FileName(), "");
    lc->SetActive(true);
    EXPECT_TRUE(lc->Active());
    // Setting a file name closes the open controller and empties the text. That file does not
    // exist, so activation fails.
    lc->SetFileName("/nowhere/X.Lng");
    EXPECT_FALSE(lc->Active());
    EXPECT_EQ(lc->XMLText()->Count(), 0);
    EXPECT_THROW(lc->SetActive(true), LanguageControllerError);
    // A malformed text raises with the parser's reason.
    lc->XMLText()->SetText("<R><unclosed></R>");
    try {
        lc->SetActive(true);
        FAIL();
    } catch (const LanguageControllerError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_FALSE(lc->Active());
}

TEST_F(LangPackage, ActiveWhileLoadingWaitsForTheEndOfLoading) {
    auto* lc = CreateObject<TQmLangController>(form);
    lc->XMLText()->SetText("<R/>");
    // While loading, SetActive only records the request. Loaded, called through the TComponent
    // base, then performs it.
    lc->SetLoadingState(true);
    lc->SetActive(true);
    EXPECT_FALSE(lc->Active());
    lc->SetLoadingState(false);
    static_cast<TComponent*>(lc)->Loaded();
    EXPECT_TRUE(lc->Active());
}

TEST_F(LangPackage, ReadAttributeByPositionOrName) {
    auto* lbl = Make<TLabel>("lblA");
    TXmlDocument doc;
    ASSERT_TRUE(doc.LoadXML(R"(<R><lblA Caption="first" Hint="second"/></R>)"));
    ILangReadPtr reader = TReaderFactory::CreateReader(lbl, doc.SelectSingleNode("//lblA"));
    // Position 1 counts from zero, so it picks the second attribute, Hint, and leaves Caption
    // alone. A name picks its attribute directly.
    reader->ReadAttribute(Variant(1));
    EXPECT_EQ(lbl->Hint(), "second");
    EXPECT_EQ(lbl->Caption(), "");
    reader->ReadAttribute(Variant("Caption"));
    EXPECT_EQ(lbl->Caption(), "first");
    lbl->SetCaption("");
    reader->ReadAttribute(Variant(true));  // neither a number nor a text: nothing
    reader->ReadAttribute(Variant(7));     // no such position: nothing
    EXPECT_EQ(lbl->Caption(), "");
}

// Every kind of number selects by position (rounded); what does not fit or lies outside selects
// nothing.
TEST_F(LangPackage, ReadAttributeByAnyNumber) {
    auto* lbl = Make<TLabel>("lblA");
    TXmlDocument doc;
    ASSERT_TRUE(doc.LoadXML(R"(<R><lblA Caption="first" Hint="second"/></R>)"));
    ILangReadPtr reader = TReaderFactory::CreateReader(lbl, doc.SelectSingleNode("//lblA"));
    struct Case {
        const char* what;
        Variant index;
        const char* hint;
    };
    const Case cases[] = {{"double", Variant(1.0), "second"},
                          {"date", Variant::Date(1.0), "second"},
                          {"byte", Variant::Byte(1), "second"},
                          {"smallint", Variant::Smallint(1), "second"},
                          {"double rounded", Variant(0.6), "second"},
                          {"negative", Variant(-1.0), ""},
                          {"too large for an integer", Variant(1e12), ""}};
    for (const Case& c : cases) {
        lbl->SetHint("");
        reader->ReadAttribute(c.index);
        EXPECT_EQ(lbl->Hint(), c.hint) << c.what;
    }
}

// A segment with an index that is not a number, or that is not Items/Columns, ends the walk: its
// name without the index receives the value and the rest of the path is dropped.
TEST_F(LangPackage, WalkStopsAtASegmentThatCannotBeIndexed) {
    auto* memo = Make<TMemo>("mmoA");
    memo->Lines()->SetText("a\nb\nc");
    auto* lblA = Make<TLabel>("lblA");
    auto* lblB = Make<TLabel>("lblB");
    auto* lv = Make<TListView>("lvA");
    lv->Items()->Add()->SetCaption("row");
    // Traced: Lines_2.Foo assigns "v" to Lines itself, which cannot take it, so the memo is
    // unchanged. Caption_1.X and Caption_x.Y.Z each set Caption. Items_x.Caption would target
    // Items, and the row's caption survives.
    Apply(R"(<F><mmoA Lines_2.Foo="v"/><lblA Caption_1.X="cap"/><lblB Caption_x.Y.Z="capx"/>)"
          R"(<lvA Items_x.Caption="c"/></F>)");
    // Lines cannot take a text: nothing changes (line 2 is not set).
    ASSERT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(2), "c");
    EXPECT_EQ(lblA->Caption(), "cap");
    EXPECT_EQ(lblB->Caption(), "capx");
    EXPECT_EQ(lv->Items()->Item(0)->Caption(), "row");
}

// The controller raises its two load events through operations a descendant can override.
class TLoggingLangController : public TQmLangController {
public:
    using TQmLangController::TQmLangController;
    std::vector<std::string> Seen;
    void DoBeforeLoadComponent(TComponent* c, TXmlNode n) override {
        Seen.push_back("before " + c->Name() + " " + n.NodeName());
        TQmLangController::DoBeforeLoadComponent(c, n);
    }
    void DoAfterLoadComponent(TComponent* c, TXmlNode n) override {
        Seen.push_back("after " + c->Name());
        TQmLangController::DoAfterLoadComponent(c, n);
    }
};

TEST_F(LangPackage, LoadEventsGoThroughOverridableOperations) {
    Make<TLabel>("lblA");
    // Built with new instead of CreateObject, so AfterConstruction is called here explicitly
    // before the controller is used.
    auto* lc = new TLoggingLangController(form);
    lc->AfterConstruction();
    int handled = 0;
    struct Sink : TObject {
        int* count;
        void After(TComponent*, TXmlNode) { ++*count; }
    } sink;
    sink.count = &handled;
    lc->AfterLoadComponent = TLoadComponentEvent::Of<&Sink::After>(&sink);
    lc->XMLText()->SetText("<Root><lblA Caption='x'/></Root>");
    lc->SetActive(true);
    lc->GetReader()->ApplyTo(form);
    EXPECT_EQ(lc->Seen, (std::vector<std::string>{"before frmTest Root", "after frmTest", "before lblA lblA", "after lblA"}));
    // The handler runs twice, once for the root and once for lblA, so the overrides did not cut
    // off the events.
    EXPECT_EQ(handled, 2);  // the overrides still reach the handler
}

// A text of blanks only is not empty: it replaces the file and fails to parse.
TEST_F(LangPackage, BlankXmlTextIsUsedInsteadOfTheFile) {
    Package("CHS", "TfrmX", "<TfrmX Caption='from file'/>");
    auto* lc = CreateObject<TQmLangController>(form);
    lc->SetLangPackageName("TfrmX");
    ASSERT_FALSE(lc->FileName().empty());
    lc->SetActive(true);
    EXPECT_TRUE(lc->Active());
    for (const char* blank : {"   ", "\n", " \t \n "}) {
        // The file name is set again in every round, so each blank text is tested against a
        // controller that was given a file.
        lc->SetFileName(Folder() + "/MultiLanguage/CHS/TfrmX.Lng");
        lc->XMLText()->SetText(blank);
        EXPECT_EQ(lc->FileName(), "") << "[" << blank << "]";
        EXPECT_FALSE(lc->Active());
        try {
            lc->SetActive(true);
            ADD_FAILURE() << "a blank text opened: [" << blank << "]";
        } catch (const LanguageControllerError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        EXPECT_FALSE(lc->Active());
    }
}

TEST_F(LangPackage, FactoryChoosesTheReaderByClass) {
    TXmlNode none;
    auto* cbo = Make<TComboBox>("cbo");
    auto* lbl = Make<TLabel>("lbl");
    // Combo boxes get the combo box reader; other classes get a plain reader that reports the
    // component it was built for. A null node is enough to pick the reader.
    EXPECT_NE(dynamic_cast<TCustomComboBoxRead*>(TReaderFactory::CreateReader(cbo, none).get()), nullptr);
    ILangReadPtr plain = TReaderFactory::CreateReader(lbl, none);
    EXPECT_EQ(dynamic_cast<TCustomComboBoxRead*>(plain.get()), nullptr);
    EXPECT_EQ(plain->GetComponent(), lbl);
    // The TwwDBComboBox check runs only when that class is registered.
    if (FindClass("TwwDBComboBox")) {
        TComponent* ww = CreateComponentByClassName("TwwDBComboBox", form);
        EXPECT_NE(dynamic_cast<TwwDBCustomComboBoxRead*>(TReaderFactory::CreateReader(ww, none).get()), nullptr);
    }
}

}  // namespace

namespace {

// Records the order of the four open and close notifications.
struct TOpenCloseLog : TObject {
    std::vector<std::string> Log;
    void BeforeOpen(TObject*) { Log.push_back("before open"); }
    void AfterOpen(TObject*) { Log.push_back("after open"); }
    void BeforeClose(TObject*) { Log.push_back("before close"); }
    void AfterClose(TObject*) { Log.push_back("after close"); }
};

// The four notifications around opening and closing; a failed open raises only the first.
TEST_F(LangPackage, OpenAndCloseNotifications) {
    auto* lc = CreateObject<TQmLangController>(form);
    TOpenCloseLog log;
    lc->BeforeOpen = TNotifyEvent::Of<&TOpenCloseLog::BeforeOpen>(&log);
    lc->AfterOpen = TNotifyEvent::Of<&TOpenCloseLog::AfterOpen>(&log);
    lc->BeforeClose = TNotifyEvent::Of<&TOpenCloseLog::BeforeClose>(&log);
    lc->AfterClose = TNotifyEvent::Of<&TOpenCloseLog::AfterClose>(&log);
    lc->XMLText()->SetText("<R/>");
    // Setting a text on a controller that is already closed sends no close notifications.
    EXPECT_TRUE(log.Log.empty());  // closed already: nothing to close
    lc->SetActive(true);
    lc->SetActive(true);  // no change, no notification
    lc->XMLText()->SetText("<R><A/></R>");  // a new text closes
    // The second SetActive(true) adds nothing, and the new text closes with both close
    // notifications.
    EXPECT_EQ(log.Log, (std::vector<std::string>{"before open", "after open", "before close", "after close"}));
    log.Log.clear();
    // An unclosed root fails to parse, so only "before open" is sent.
    lc->XMLText()->SetText("<R>");
    EXPECT_THROW(lc->SetActive(true), LanguageControllerError);
    EXPECT_EQ(log.Log, std::vector<std::string>{"before open"});
}

}  // namespace
