// Components, class information, published properties and events.
#include <gtest/gtest.h>

#include "platform/classes/Classes.h"
#include "platform/classes/TypInfo.h"

using namespace plat;

namespace plat {
// Registered through the PLAT_DECLARE_ENUM and PLAT_DEFINE_ENUM lines below. The name list given
// to PLAT_DEFINE_ENUM is the order that EnumNames reports. It is also the order that an ordinal
// written as text selects, so "1" sets tmTwo.
enum TTestMode { tmOne, tmTwo, tmThree };
enum TTestStyle { tsBold, tsWide, tsTall };
using TTestStyles = TSet<TTestStyle>;
PLAT_DECLARE_ENUM(TTestMode)
PLAT_DECLARE_ENUM(TTestStyle)
PLAT_DECLARE_SET(TTestStyles)
PLAT_DEFINE_ENUM(TTestMode, "tmOne", "tmTwo", "tmThree")
PLAT_DEFINE_ENUM(TTestStyle, "tsBold", "tsWide", "tsTall")
PLAT_DEFINE_SET(TTestStyles, TTestStyle)
PLAT_DECLARE_EVENT(TTestKeyEvent, TObject*, uint16_t&, TShiftState)
}  // namespace plat

namespace {

// Built on the first call and reused by the Colour registration. It is an integer type with two
// named constants, so Colour accepts a name or a number as text but always reads back as the
// number. For example, tcGreen stores 0x00FF00, which reads back as "65280".
const TTypeInfo* TestColourType() {
    static const TTypeInfo* t = MakeIntegerType("TTestColour", {{0x0000FF, "tcRed"}, {0x00FF00, "tcGreen"}});
    return t;
}

// A persistent sub-object reached by the path "Sub.Size". Its one property goes through getter and
// setter methods rather than a field.
class TTestSub : public TPersistent {
    PLAT_CLASS(TTestSub)
    int Size() const { return fSize; }
    void SetSize(int v) { fSize = v; }
    int fSize = 10;
};
PLAT_REGISTER_CLASS(TTestSub, TPersistent) { b.Property("Size", &TTestSub::Size, &TTestSub::SetSize); }

// Item class for TTestWidget::Items. Assign copies Text from another TTestItem and hands any other
// source to the base class.
class TTestItem : public TCollectionItem {
    PLAT_CLASS(TTestItem)
    using TCollectionItem::TCollectionItem;
    std::string Text;
    void Assign(TPersistent* s) override {
        if (auto* o = dynamic_cast<TTestItem*>(s)) Text = o->Text;
        else TCollectionItem::Assign(s);
    }
};
PLAT_REGISTER_CLASS(TTestItem, TCollectionItem) { b.Property("Text", &TTestItem::Text); }

// Carries one property of each kind the type-information layer handles, an unpublished string, two
// events and a component reference. Most tests here run against it.
class TTestWidget : public TComponent {
    PLAT_CLASS(TTestWidget)
    explicit TTestWidget(TComponent* owner) : TComponent(owner), fItems(this, TTestItem::StaticClass()) {}
    int Count = 0;
    char Letter = 'a';
    TTestMode Mode = tmOne;
    bool Active = false;
    TTestStyles Styles;
    double Ratio = 0;
    std::string Caption;
    int Colour = 0;
    // Sub and Items return pointers to members, so the sub-object and the collection live exactly
    // as long as the widget. The const_cast lets const getters serve as property readers.
    TTestSub* Sub() const { return const_cast<TTestSub*>(&fSub); }
    TOwnedCollection* Items() const { return const_cast<TOwnedCollection*>(&fItems); }
    // Plain pointer with no ownership. It is cleared by Notification, which only happens when the
    // pointed-to component reports its removal to this widget, through FreeNotification or a
    // shared owner.
    TComponent* Buddy = nullptr;
    TNotifyEvent OnChange;
    TTestKeyEvent OnKey;
    std::string Secret;  // registered unpublished

    // Forwards to the base class first. It then clears Buddy only when the removed component is
    // the one Buddy points to; insertions and other components leave it unchanged.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove && c == Buddy) Buddy = nullptr;
    }

private:
    TTestSub fSub;
    TOwnedCollection fItems;
};
// The builder infers each kind from the member's C++ type, for example bool becomes the Boolean
// enumeration and char becomes Char. TypeNamesKindsAndEnumerationOrder checks this mapping.
PLAT_REGISTER_CLASS(TTestWidget, TComponent) {
    b.Property("Count", &Self::Count);
    b.Property("Letter", &Self::Letter);
    b.Property("Mode", &Self::Mode);
    b.Property("Active", &Self::Active);
    b.Property("Styles", &Self::Styles);
    b.Property("Ratio", &Self::Ratio);
    // Keeps the string kind but reports the type name TCaption instead of the default.
    b.Property("Caption", &Self::Caption).TypeName("TCaption");
    // Swaps in the named integer type so that tcRed and tcGreen are accepted as text.
    b.Property("Colour", &Self::Colour).Type(TestColourType());
    b.Property("Sub", &Self::Sub);
    b.Property("Items", &Self::Items);
    b.Property("Buddy", &Self::Buddy);
    b.Event("OnChange", &Self::OnChange);
    b.Event("OnKey", &Self::OnKey);
    // Registered but hidden: IsPublishedProp reports false and GetPropList leaves it out for this
    // class.
    b.Property("Secret", &Self::Secret).Unpublished();
}

class TTestWidget2 : public TTestWidget {
    PLAT_CLASS(TTestWidget2)
    using TTestWidget::TTestWidget;
};
// Publishes the inherited Secret by name and adds nothing else. Its property list is therefore
// exactly one entry longer than TTestWidget's, with Secret last.
PLAT_REGISTER_CLASS(TTestWidget2, TTestWidget) { b.Publish({"Secret"}); }

// An object whose published methods serve as handlers.
class TListener : public TComponent {
    PLAT_CLASS(TListener)
    using TComponent::TComponent;
    // Each handler appends here, so tests compare the exact order of calls.
    std::vector<std::string> Log;
    void FirstChange(TObject*) { Log.push_back("first"); }
    void SecondChange(TObject*) { Log.push_back("second"); }
    // Logs the key, then zeroes it through the reference so the caller sees it as consumed. The
    // text ends in " ctrl" only when the shift state contains ssCtrl.
    void KeyHandler(TObject*, uint16_t& key, TShiftState shift) {
        Log.push_back("key " + std::to_string(key) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
        key = 0;
    }
    // Chaining: runs its own check, then the handler saved before it was installed.
    TNotifyEvent Saved;
    // Saved must be filled before this handler is installed. Logging comes first and Saved runs
    // second, which gives the "chained", "first" order in the event test.
    void Chained(TObject* sender) {
        Log.push_back("chained");
        Saved(sender);
    }
};
// The methods listed here are what MethodAddress, MethodName and CallPublishedMethod find by name.
// The event test looks up "secondchange", so the lookup ignores case.
PLAT_REGISTER_CLASS(TListener, TComponent) {
    PLAT_METHOD(FirstChange);
    PLAT_METHOD(SecondChange);
    PLAT_METHOD(KeyHandler);
    PLAT_METHOD(Chained);
}

// A form-like owner with a published field that follows its component of that name.
class TTestOwner : public TComponent {
    PLAT_CLASS(TTestOwner)
    using TComponent::TComponent;
    // Registered with PLAT_FIELD. The owner sets it when a child is named edCode and resets it to
    // null when that child is renamed to something else.
    TTestWidget* edCode = nullptr;
    // Optional; while null, BeforeDestruction logs nothing.
    std::vector<std::string>* DestroyLog = nullptr;
    // Runs while the owned components still exist, so ComponentCount still counts them at this
    // point. The test expects 1 after freeing one of two.
    void BeforeDestruction() override {
        TComponent::BeforeDestruction();
        if (DestroyLog) DestroyLog->push_back("owner destroying with " + std::to_string(ComponentCount()) + " components");
        Free();  // freeing again while being destroyed does nothing
    }
};
PLAT_REGISTER_CLASS(TTestOwner, TComponent) { PLAT_FIELD(edCode); }

// One case of the parameterised test. The text read back may differ from the text written, for
// example "$1F" reads back as "31".
struct PropCase {
    const char* Path;
    const char* Text;      // set as text
    const char* Expected;  // read back as text
};

class PropertyByName : public ::testing::TestWithParam<PropCase> {};

// Two items are added first so that the path Items[1] resolves; each case starts from a new
// widget.
TEST_P(PropertyByName, SetAsTextReadsBack) {
    TTestWidget w(nullptr);
    w.Items()->Add();
    w.Items()->Add();
    const PropCase& c = GetParam();
    SetPropTextByPath(&w, c.Path, c.Text);
    EXPECT_EQ(GetPropTextByPath(&w, c.Path), c.Expected);
}

// The cases show several rules. Property names match ignoring case. An enumeration accepts a name
// with surrounding spaces or an ordinal. Set text may have brackets and spaces but reads back
// comma-separated without them. An empty set reads back empty. A named integer reads back as its
// number.
INSTANTIATE_TEST_SUITE_P(
    EachKind, PropertyByName,
    ::testing::Values(PropCase{"Count", "42", "42"}, PropCase{"count", "$1F", "31"}, PropCase{"Letter", "z", "z"},
                      PropCase{"Mode", " tmThree ", "tmThree"}, PropCase{"Mode", "1", "tmTwo"},
                      PropCase{"Active", "True", "True"}, PropCase{"ACTIVE", "false", "False"},
                      PropCase{"Styles", "[tsBold, tsTall]", "tsBold,tsTall"}, PropCase{"Styles", "", ""},
                      PropCase{"Ratio", "2.5", "2.5"}, PropCase{"Caption", "费用预算", "费用预算"},
                      PropCase{"Colour", "tcGreen", "65280"}, PropCase{"Colour", "255", "255"},
                      PropCase{"Sub.Size", "7", "7"}, PropCase{"Items[1].Text", "second", "second"}));

// Each Variant is converted to the property's kind: the string "12" becomes integer 12, and
// "tmTwo" sets the enumeration, which reads back as its name.
TEST(PropertyByNameTest, VariantFormFollowsTheKind) {
    TTestWidget w(nullptr);
    SetPropValue(&w, "Active", Variant(true));
    SetPropValue(&w, "Mode", Variant("tmTwo"));
    SetPropValue(&w, "Count", Variant("12"));
    SetPropValue(&w, "Ratio", Variant(0.25));
    // A bool property reads back as varBoolean rather than as an integer.
    EXPECT_EQ(GetPropValue(&w, "Active").VarType(), varBoolean);
    EXPECT_TRUE(GetPropValue(&w, "Active").AsBoolean());
    EXPECT_EQ(GetPropValue(&w, "Mode").AsString(), "tmTwo");
    EXPECT_EQ(GetPropValue(&w, "Count").AsInteger(), 12);
    EXPECT_DOUBLE_EQ(GetPropValueByPath(&w, "Ratio").AsDouble(), 0.25);
    SetPropValueByPath(&w, "Sub.Size", Variant(3));
    EXPECT_EQ(w.Sub()->Size(), 3);
}

TEST(PropertyByNameTest, TypeNamesKindsAndEnumerationOrder) {
    TTestWidget w(nullptr);
    struct {
        const char* Name;
        TTypeKind Kind;
        const char* TypeName;
    } cases[] = {{"Count", tkInteger, "Integer"}, {"Letter", tkChar, "Char"},       {"Mode", tkEnumeration, "TTestMode"},
                 {"Active", tkEnumeration, "Boolean"}, {"Styles", tkSet, "TTestStyles"}, {"Ratio", tkFloat, "Double"},
                 {"Caption", tkLString, "TCaption"}, {"Colour", tkInteger, "TTestColour"}, {"Sub", tkClass, "TTestSub"},
                 {"Items", tkClass, "TOwnedCollection"}, {"OnChange", tkMethod, "TNotifyEvent"},
                 {"OnKey", tkMethod, "TTestKeyEvent"}, {"Name", tkLString, "TComponentName"}};
    // The bool property reports the enumeration kind with type name Boolean. The inherited Name
    // reports TComponentName.
    for (auto& c : cases) {
        const TPropInfo* p = GetPropInfo(&w, c.Name);
        ASSERT_NE(p, nullptr) << c.Name;
        EXPECT_EQ(p->Kind(), c.Kind) << c.Name;
        EXPECT_EQ(p->PropType->Name, c.TypeName) << c.Name;
    }
    // EnumNames follow the order of the define list; Boolean lists False before True.
    EXPECT_EQ(GetPropInfo(&w, "Mode")->PropType->EnumNames, (std::vector<std::string>{"tmOne", "tmTwo", "tmThree"}));
    EXPECT_EQ(TypeBoolean()->EnumNames, (std::vector<std::string>{"False", "True"}));
}

// Unknown names, bad paths and unknown set elements raise EPropertyError. Unparsable text and an
// ordinal beyond the three modes raise EConvertError. An index past the collection's end raises
// EListError. An object property such as Sub cannot be read as a Variant.
TEST(PropertyByNameTest, ErrorsNameTheProblem) {
    TTestWidget w(nullptr);
    EXPECT_FALSE(IsPublishedProp(&w, "Nothing"));
    EXPECT_THROW(GetPropText(&w, "Nothing"), EPropertyError);
    EXPECT_THROW(SetPropText(&w, "Mode", "tmFour"), EConvertError);
    EXPECT_THROW(SetPropText(&w, "Mode", "7"), EConvertError);
    EXPECT_THROW(SetPropText(&w, "Styles", "[tsBold, tsHuge]"), EPropertyError);
    EXPECT_THROW(SetPropText(&w, "Count", "12x"), EConvertError);
    EXPECT_THROW(SetPropTextByPath(&w, "Caption.Size", "1"), EPropertyError);
    EXPECT_THROW(SetPropTextByPath(&w, "Items[3].Text", "x"), EListError);
    EXPECT_THROW(GetPropValue(&w, "Sub"), EPropertyError);
    EXPECT_TRUE(HasPropertyPath(&w, "Sub.Size"));
    EXPECT_FALSE(HasPropertyPath(&w, "Sub.Width"));
    // The message must name both the missing property and the class it was looked up in.
    try {
        GetPropText(&w, "Nothing");
    } catch (const EPropertyError& e) {
        EXPECT_NE(std::string(e.what()).find("Nothing"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("TTestWidget"), std::string::npos);
    }
}

TEST(PropertyByNameTest, UnpublishedPropertyPublishedByDescendant) {
    TTestWidget w(nullptr);
    TTestWidget2 w2(nullptr);
    EXPECT_FALSE(IsPublishedProp(&w, "Secret"));
    ASSERT_TRUE(IsPublishedProp(&w2, "Secret"));
    SetStrProp(&w2, "Secret", "x");
    EXPECT_EQ(w2.Secret, "x");
    auto names = [](const TObject* o) {
        std::vector<std::string> r;
        for (auto* p : GetPropList(o)) r.push_back(p->Name);
        return r;
    };
    auto list = names(&w2);
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0], "Name");  // ancestors' properties first
    EXPECT_EQ(list.back(), "Secret");
    // Publishing Secret adds one entry and removes none.
    EXPECT_EQ(names(&w).size() + 1, list.size());
}

// ChainNames runs from the most derived class and stops before the given ancestor, so TComponent
// is not listed. Class-name lookups in InheritsFrom and CreateComponentByClassName ignore case.
TEST(ClassInfoTest, ChainCreationByNameAndInheritance) {
    const TClassInfo& c = TTestWidget2::StaticClass();
    EXPECT_EQ(c.ChainNames(&TComponent::StaticClass()), (std::vector<std::string>{"TTestWidget2", "TTestWidget"}));
    EXPECT_TRUE(c.InheritsFrom("tcomponent"));
    EXPECT_FALSE(c.InheritsFrom("TListener"));
    TTestOwner owner(nullptr);
    TComponent* made = CreateComponentByClassName("ttestwidget2", &owner);
    EXPECT_EQ(made->ClassName(), "TTestWidget2");
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_THROW(CreateComponentByClassName("TNoSuchClass", &owner), EClassNotFound);
}

TEST(EventTest, SavedReplacedAndChainedInFront) {
    TListener l(nullptr);
    TTestWidget w(nullptr);
    w.OnChange = TNotifyEvent::Of<&TListener::FirstChange>(&l);
    // Save in two parts (code and data, as saved handlers are kept), then put back together.
    TMethod current = GetMethodProp(&w, "OnChange");
    const TMethodInfo* code = current.Code;
    TObject* data = current.Data;
    EXPECT_EQ(l.MethodName(code), "FirstChange");
    EXPECT_EQ(data, &l);
    // Filled before Chained is installed, so Chained calls FirstChange.
    l.Saved = TMethod{code, data};
    EXPECT_TRUE(l.Saved == w.OnChange);

    // Replaced by another handler found by name, compared.
    SetMethodProp(&w, "OnChange", TMethod{l.MethodAddress("secondchange"), &l});
    EXPECT_FALSE(w.OnChange == l.Saved);
    // Logs "second", the first entry of the expected log.
    w.OnChange(&w);
    // Chained in front of the saved one.
    w.OnChange = TNotifyEvent::Of<&TListener::Chained>(&l);
    w.OnChange(&w);
    EXPECT_EQ(l.Log, (std::vector<std::string>{"second", "chained", "first"}));
    // Converting the event back yields the same code and data pair that a name lookup on the
    // listener gives.
    EXPECT_EQ(TMethod(w.OnChange), (TMethod{l.MethodAddress("Chained"), &l}));
}

TEST(EventTest, VarParametersAndSignatureChecks) {
    TListener l(nullptr);
    TTestWidget w(nullptr);
    // SetMethodProp checks the handler's parameter list against the event type; this pair matches.
    SetMethodProp(&w, "OnKey", TMethod{l.MethodAddress("KeyHandler"), &l});
    uint16_t key = 13;
    // The key goes by reference, so the handler's change is visible afterwards.
    w.OnKey(&w, key, TShiftState{ssCtrl});
    EXPECT_EQ(key, 0);  // the handler consumed the key
    EXPECT_EQ(l.Log.back(), "key 13 ctrl");
    // A notify handler cannot go into a key event, nor the other way round.
    EXPECT_THROW(SetMethodProp(&w, "OnKey", TMethod{l.MethodAddress("FirstChange"), &l}), EPropertyError);
    EXPECT_THROW((w.OnChange = TMethod{l.MethodAddress("KeyHandler"), &l}), EPropertyError);
    // An unassigned event does nothing; calling a published method by name works.
    w.OnChange = TMethod{};
    w.OnChange(&w);
    // The template argument gives the parameter list and the method is found by name at run time;
    // unknown names raise EInvalidOperation.
    CallPublishedMethod<TObject*>(&l, "SecondChange", &w);
    EXPECT_EQ(l.Log.back(), "second");
    EXPECT_THROW(CallPublishedMethod<TObject*>(&l, "NoSuchHandler", &w), EInvalidOperation);
}

TEST(ComponentTest, OwnerFindsAndFreesWhatItOwns) {
    std::vector<std::string> log;
    auto* owner = CreateObject<TTestOwner>(nullptr);
    owner->DestroyLog = &log;
    auto* a = CreateObject<TTestWidget>(owner);
    a->SetName("edCode");
    auto* b = CreateObject<TTestWidget>(owner);
    b->SetName("edName");
    EXPECT_EQ(owner->edCode, a);  // the published field follows the component of its name
    // FindComponent ignores case.
    EXPECT_EQ(owner->FindComponent("EDNAME"), b);
    // Components are indexed in insertion order: a is 0 and b is 1.
    EXPECT_EQ(owner->Components(1), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
    // Names must be unique within the owner, ignoring case, and must be valid identifiers.
    EXPECT_THROW(b->SetName("EdCode"), EComponentError);
    EXPECT_THROW(b->SetName("1abc"), EComponentError);
    a->SetName("edOther");
    EXPECT_EQ(owner->edCode, nullptr);
    // Freeing an owned component removes it from its owner's list, so the count drops from 2 to 1.
    a->Free();
    EXPECT_EQ(owner->ComponentCount(), 1);
    owner->Free();
    EXPECT_EQ(log, (std::vector<std::string>{"owner destroying with 1 components"}));
}

TEST(ComponentTest, FreeNotificationClearsReferences) {
    auto* holder = CreateObject<TTestWidget>(nullptr);
    auto* other = CreateObject<TTestWidget>(nullptr);
    holder->Buddy = other;
    // Asks other to notify holder when other is freed; holder's Notification then clears Buddy.
    holder->FreeNotification(other);
    other->Free();
    EXPECT_EQ(holder->Buddy, nullptr);
    // Siblings of one owner hear of each other's removal without asking.
    auto* owner = CreateObject<TTestOwner>(nullptr);
    auto* x = CreateObject<TTestWidget>(owner);
    auto* y = CreateObject<TTestWidget>(owner);
    x->Buddy = y;
    y->Free();
    EXPECT_EQ(x->Buddy, nullptr);
    // A holder freed first is forgotten by the component it watched.
    auto* watched = CreateObject<TTestWidget>(nullptr);
    holder->Buddy = watched;
    holder->FreeNotification(watched);
    holder->Free();
    watched->Free();  // must not notify the freed holder
    owner->Free();
}

TEST(CollectionTest, ItemsByIndexAndAssign) {
    TTestWidget w(nullptr), v(nullptr);
    auto* i0 = static_cast<TTestItem*>(w.Items()->Add());
    auto* i1 = static_cast<TTestItem*>(w.Items()->Add());
    i0->Text = "a";
    i1->Text = "b";
    // Moving i1 to index 0 puts i0 at index 1, so Items[0] now reads "b".
    i1->SetIndex(0);
    EXPECT_EQ(GetPropTextByPath(&w, "Items[0].Text"), "b");
    // Copies the items in their current order, so v's item 1 holds "a".
    v.Items()->Assign(w.Items());
    ASSERT_EQ(v.Items()->Count(), 2);
    EXPECT_EQ(static_cast<TTestItem*>(v.Items()->Items(1))->Text, "a");
    // Removes the "b" item, leaving one.
    w.Items()->Delete(0);
    EXPECT_EQ(w.Items()->Count(), 1);
    // Index 5 is past the single remaining item, which raises EListError.
    EXPECT_THROW(w.Items()->Items(5), EListError);
}

}  // namespace
