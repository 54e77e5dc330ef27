/*
 * Finds the language package for the configured UI code page and applies its XML texts to
 * components. LanguageFolder maps the code page to a folder under the client or server path, and
 * FindLangMessage reads a single Msg attribute from a package. TLangReader walks a component tree
 * and finds the element named after each component, either by XPath or through a name index built
 * on first use. It hands that element to a reader chosen by TReaderFactory. Each reader turns the
 * element's attributes into property assignments, where a dotted attribute name is a path through
 * sub-objects, collection items and string lists. The combo box readers restore the item index
 * they found before the load.
 */
#include "environment/LangCommon.h"

#include "environment/LibRTTI.h"
#include "environment/OrreryINI.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Forms.h"
#include "platform/classes/TypInfo.h"
#include "platform/widgets/StdCtrls.h"

#include <cctype>

using namespace plat;

namespace plat {
const TTypeInfo* TTypeInfoOf<qm::TDesignType>::Get() {
    // Built on the first call and reused afterwards through the function-local static.
    static const TTypeInfo* t = MakeEnumType("TDesignType", {"dtClient", "dtServer"});
    return t;
}
}  // namespace plat

namespace qm {

namespace {

// A published or protected property's object (combo boxes keep ItemIndex unpublished in places).
const TPropInfo* AnyProp(const TObject* obj, const std::string& name) {
    return obj ? obj->ClassType()->FindAnyProperty(name) : nullptr;
}

// Accepts only an optional sign followed by digits: "-2" gives -2, while "", "-", " 3" and "3a"
// are refused; the range check is left to TryStrToInt.
bool ParseIndex(const std::string& text, int& value) {
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    return TryStrToInt(text, value);
}

// Element names are XML names; a component name that is not one can have no element.
bool IsXmlName(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // The first character may be a letter, '_' or any byte of 0x80 or above; later ones may
        // also be digits, '-' or '.'. So "Edit1" passes and "1Edit" fails. This matters because
        // the name is pasted into an XPath "//" expression.
        bool ok = c >= 0x80 || std::isalpha(c) || c == '_' || (i > 0 && (std::isdigit(c) || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

// The item at `index` of the collection a property holds; nullptr when there is none.
TObject* CollectionItemOf(TObject* owner, const std::string& prop, int index) {
    // The dynamic_cast gives nullptr when the property holds something other than a collection.
    auto* coll = dynamic_cast<TCollection*>(GetObjectProperty(owner, prop));
    if (!coll || index < 0 || index >= coll->Count()) return nullptr;
    return coll->Items(index);
}

int ItemIndexOf(TComponent* c) {
    const TPropInfo* p = AnyProp(c, "ItemIndex");
    // Gives -1 when the component has no readable ItemIndex.
    return p && p->GetOrd ? static_cast<int>(p->GetOrd(c)) : -1;
}
void SetItemIndexOf(TComponent* c, int index) {
    const TPropInfo* p = AnyProp(c, "ItemIndex");
    if (p && p->SetOrd) p->SetOrd(c, index);
}

}  // namespace

// Only these three code pages have a language; any other gives "", which disables packages.
std::string LanguageCode(const std::string& uiCodePage) {
    if (uiCodePage == "936") return "CHS";
    if (uiCodePage == "950") return "CHT";
    if (uiCodePage == "437") return "ENG";
    return "";
}

std::string LanguageFolder(TDesignType designType) {
    std::string base, ui;
    if (designType == dtServer) {
        TOrreryIniS ini;
        base = ini.ServerPath;
        ui = ini.UICodePage;
    } else {
        TOrreryIniC ini;
        base = ini.ClientPath;
        ui = ini.UICodePage;
    }
    std::string code = LanguageCode(ui);
    if (code.empty() || base.empty()) return "";
    // Example: ClientPath "app/" with UI code page "950" gives "app/MultiLanguage/CHT/".
    std::string folder = base + "MultiLanguage/" + code + "/";
    // A folder that does not exist gives "", just as an unknown code page does.
    return DirectoryExists(folder) ? folder : "";
}

std::string LanguagePackageFile(TDesignType designType, const std::string& packageName) {
    std::string folder = LanguageFolder(designType);
    return folder.empty() ? std::string() : folder + packageName + ".Lng";
}

bool FindLangMessage(TDesignType designType, const std::string& packageName, const std::string& key,
                     std::string& text) {
    std::string file = LanguagePackageFile(designType, packageName);
    // The key becomes part of an XPath expression, so a key that is not an XML name is never
    // searched. Load or query exceptions give false below.
    if (file.empty() || !FileExists(file) || !IsXmlName(key)) return false;
    try {
        TXmlDocument doc;
        if (!doc.Load(file)) return false;
        TXmlNode root = doc.DocumentElement();
        if (!root) return false;
        // Takes the Msg attribute of the first element named by the key, at any depth.
        TXmlNode node = root.SelectSingleNode("//" + key + "/@Msg");
        if (!node || node.NodeType() != ntAttribute) return false;
        text = node.Text();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ReadLangMessage(TDesignType designType, const std::string& packageName, const std::string& key,
                     std::string& text, const std::string& def) {
    // On any failure the caller gets the default text.
    if (!FindLangMessage(designType, packageName, key, text)) text = def;
}

// ---- Component readers ----------------------------------------------------------------------

TComponentRead::TComponentRead(TComponent* component, const TXmlNode& element)
    : fComponent(component), fElement(element) {}

void TComponentRead::ReadAttribute(const Variant& index) {
    // A reader with no element does nothing.
    if (!fElement) return;
    TXmlNode attr;
    if (index.IsNumeric()) {
        // Any number (double and date-time too) selects by position, rounded as automation
        // callers pass it; one that does not fit an integer selects nothing.
        int32_t position = -1;
        try {
            position = index.AsInteger();
        } catch (const std::exception&) {
            return;
        }
        // Selects by position among the element's attributes.
        attr = fElement.Attribute(position);  // none outside the attributes
    } else if (index.VarType() == varString || index.VarType() == varOleStr) {
        // Selects by attribute name.
        attr = fElement.GetAttributeNode(index.AsString());
    } else {
        return;
    }
    if (attr) ApplyAttribute(attr);
}

void TComponentRead::ReadAll() {
    if (!fElement) return;
    int n = fElement.AttributeCount();
    // Goes through ReadAttribute by position, so each attribute takes the same path as a single
    // read.
    for (int i = 0; i < n; ++i) ReadAttribute(Variant(i));
}

void TComponentRead::ApplyAttribute(const TXmlNode& attribute) {
    // Example: "Columns_1.Caption" on a list view splits into "Columns_1" and "Caption"; the first
    // segment reaches column 1 through CollectionItemOf, and its Caption is set.
    const std::string path = attribute.NodeName();
    const std::string value = attribute.Text();
    TObject* t = fComponent;
    if (!t) return;

    std::string last = Trim(path);
    if (path.find('.') != std::string::npos) {
        std::vector<std::string> segs;
        size_t start = 0;
        for (;;) {
            size_t dot = path.find('.', start);
            // The split keeps empty segments, so "a..b" gives three segments.
            segs.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        last = Trim(segs.back());
        for (size_t i = 0; i + 1 < segs.size(); ++i) {
            std::string seg = Trim(segs[i]);
            size_t us = seg.find('_');
            if (us == std::string::npos) {
                TObject* obj = GetObjectProperty(t, seg);
                // When an intermediate sub-object is missing, the whole attribute is dropped.
                if (!obj) return;
                t = obj;
                continue;
            }
            std::string name = seg.substr(0, us);
            int index = 0;
            // Example: "Font_x.Size" fails ParseIndex, and "Tabs_1.Caption" is not Items or
            // Columns, so "Font" or "Tabs" is assigned instead.
            if (!ParseIndex(seg.substr(us + 1), index) || !(SameText(name, "Items") || SameText(name, "Columns"))) {
                // The walk stops here: the rest of the path is dropped and this segment's name,
                // without its index, receives the value.
                last = name;
                break;
            }
            // The target stays on the item list itself, and the following segment applies to it.
            if (t->InheritsFrom("TListItems")) {
                // a list view's item list: the index does not move into it
            } else if (auto* coll = dynamic_cast<TCollection*>(t)) {
                // An index outside the collection leaves the target unchanged.
                if (index >= 0 && index < coll->Count()) t = coll->Items(index);
            } else if (t->InheritsFrom("TCustomListView") || t->InheritsFrom("TCustomTreeView")) {
                // columns and list items are collections; tree nodes a collection in pre-order,
                // so the index is the node's absolute index
                if (TObject* item = CollectionItemOf(t, name, index)) t = item;
            } else {
                // The index is ignored here; only the property named before "_" is followed.
                TObject* obj = GetObjectProperty(t, name);
                if (!obj) return;
                t = obj;
            }
        }
    }

    // Without a valid "_index" suffix, n stays -1 and the whole name is the property.
    int n = -1;
    std::string name = last;
    size_t us = last.find('_');
    if (us != std::string::npos) {
        name = last.substr(0, us);
        if (!ParseIndex(last.substr(us + 1), n)) n = -1;
    }
    // Only when the path never left the component does "Lines_2" mean the object held by Lines;
    // after a walk, the reached object is used as it is.
    if (t == fComponent && n >= 0) {
        t = GetObjectProperty(t, name);
        if (!t) return;
    }

    if (t->InheritsFrom(TStrings::StaticClass())) {
        auto* lines = static_cast<TStrings*>(t);
        if (n < 0 || n > MaxLangLineIndex) return;
        lines->BeginUpdate();
        while (lines->Count() <= n) lines->Add("");
        lines->SetStrings(n, value);
        lines->EndUpdate();
        return;
    }
    // Any other target gets the attribute's text as a string Variant under the final name.
    TrySetPropertyByPath(t, name, Variant(value));
}

void TCustomComboBoxRead::ReadAll() {
    // The selection read before the attributes are applied is put back afterwards, whatever they
    // changed.
    int index = ItemIndexOf(fComponent);
    TComponentRead::ReadAll();
    SetItemIndexOf(fComponent, index);
}

void TwwDBCustomComboBoxRead::ReadAll() {
    int index = ItemIndexOf(fComponent);
    TComponentRead::ReadAll();
    SetItemIndexOf(fComponent, index);
}

// The data-aware check sits inside the combo box branch, because that class also passes the combo
// box test.
ILangReadPtr TReaderFactory::CreateReader(TComponent* component, const TXmlNode& element) {
    // The data-aware combo box is a combo box too; only combo boxes are asked for it by name.
    if (component && component->InheritsFrom(TCustomComboBox::StaticClass())) {
        if (component->InheritsFrom("TwwDBCustomComboBox"))
            return std::make_shared<TwwDBCustomComboBoxRead>(component, element);
        return std::make_shared<TCustomComboBoxRead>(component, element);
    }
    return std::make_shared<TComponentRead>(component, element);
}

// ---- The package reader ---------------------------------------------------------------------

TLangReader::TLangReader(const TXmlDocument& document) : fDocument(document) {}

bool TLangReader::IsExcluded(const std::string& name) const {
    // Exclusions match after trimming, ignoring case.
    std::string n = Trim(name);
    for (int i = 0; i < fExclusions.Count(); ++i)
        if (AnsiSameText(Trim(fExclusions.Strings(i)), n)) return true;
    return false;
}

void TLangReader::BuildIndex() {
    fIndex.clear();
    // Pre-order walk = document order; the first element of a name is the one kept. The parser
    // limits the depth of a document, and so the depth of this walk.
    auto walk = [this](const TXmlNode& node, auto& self) -> void {
        // try_emplace keeps the first element of each name, the one document order reaches first.
        fIndex.try_emplace(node.NodeName(), node);
        for (TXmlNode c = node.FirstChild(); c; c = c.NextSibling())
            if (c.NodeType() == ntElement) self(c, self);
    };
    // An empty document still marks the index as built, so the walk is not repeated.
    if (TXmlNode root = fDocument.DocumentElement()) walk(root, walk);
    fIndexed = true;
}

TXmlNode TLangReader::FindElement(const std::string& name) {
    if (!IsXmlName(name)) return TXmlNode();
    // Without the index, each lookup runs an XPath query; any query exception means no element.
    if (!UseIndex) {
        try {
            return fDocument.SelectSingleNode("//" + name);
        } catch (const std::exception&) {
            return TXmlNode();
        }
    }
    if (!fIndexed) BuildIndex();
    auto it = fIndex.find(name);
    return it == fIndex.end() ? TXmlNode() : it->second;
}

void TLangReader::Apply(TComponent* component, const TXmlNode& node) {
    // The hooks run around the reader in this fixed order: before, read, after.
    DoBeforeLoadComponent(component, node);
    TReaderFactory::CreateReader(component, node)->ReadAll();
    DoAfterLoadComponent(component, node);
}

void TLangReader::ApplyTo(TComponent* component) {
    if (!component) return;
    // Forms and data modules also take the root element's attributes, in addition to their own
    // named element.
    if (component->InheritsFrom(TCustomForm::StaticClass()) || component->InheritsFrom(TDataModule::StaticClass())) {
        if (TXmlNode root = fDocument.DocumentElement()) Apply(component, root);
    }
    const std::string& name = component->Name();
    // Unnamed or excluded components skip their own element, but the components they own are still
    // walked.
    if (!name.empty() && !IsExcluded(name)) {
        if (TXmlNode node = FindElement(name)) Apply(component, node);
    }
    // A reader may create or free components; walk a snapshot.
    std::vector<TComponent*> owned = component->ComponentList();
    for (TComponent* c : owned) ApplyTo(c);
}

void TLangReader::DoAfterLoadComponent(TComponent* component, const TXmlNode& node) {
    AfterLoadComponent(component, node);
}
void TLangReader::DoBeforeLoadComponent(TComponent* component, const TXmlNode& node) {
    BeforeLoadComponent(component, node);
}

}  // namespace qm
