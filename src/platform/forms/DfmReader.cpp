/*
 * Turns parsed form descriptions into live components. TReaderState walks a TDfmObject tree: it
 * finds or creates each child under the root, assigns each property through the type-info setters,
 * and queues component references as fixups. Read may run several times on one state, once per
 * ancestor description, and Finish must follow once. Finish resolves the fixups, clears the
 * loading flag on every marked component and only then calls Loaded on each. The public functions
 * differ in where the text comes from and whether the root already exists. CreateFromDescription
 * uses a thread-local override so that creating a class reads the given text in place of that
 * class's registered description.
 */
#include "platform/forms/DfmReader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/classes/Resources.h"
#include "platform/classes/TypInfo.h"
#include "platform/forms/Forms.h"

namespace plat {

namespace {

// ---- Reader --------------------------------------------------------------------------------

struct TFixup {
    // An object and one of its class-typed properties whose description value names a component;
    // it is kept until Finish because the named component may be described later, even in a
    // descendant's description.
    TObject* Instance;
    const TPropInfo* Prop;
    // The name as written; it may be qualified with the root's name and a dot, as Resolve accepts.
    std::string Name;
    // Source and line are copied because fSource is overwritten by each Read, and errors raised in
    // Finish must still point at the right description.
    std::string Source;
    int Line;
};

// Holds what one load needs across several Read calls: the root, the pending fixups and the
// components in loading state.
class TReaderState {
public:
    explicit TReaderState(TComponent* root) : fRoot(root) {}

    // Checks the class, renames the root if the description names it differently, then reads the
    // root's properties and its children recursively; references are only queued here, so Finish
    // must run afterwards.
    void Read(const TDfmObject& top, const std::string& source) {
        fSource = source;
        if (!fRoot->InheritsFrom(top.ClassName)) {
            // A description of an ancestor class names that class; any class in the chain is fine.
            DescriptionError(source, top.Line, "the description is of class " + top.ClassName + ", not of " + fRoot->ClassName());
        }
        // An empty name in the description leaves the root's current name.
        if (!top.Name.empty() && !SameName(fRoot->Name(), top.Name)) SetRootName(top.Name, top.Line);
        // Marked before any property is read, so setters already see the root in loading state.
        MarkLoading(fRoot);
        ReadProps(fRoot, top.Props);
        for (auto& child : top.Children) ReadChild(child, fRoot);
    }

    // Runs the deferred work in order: first the references, then the end of loading for all
    // components, then Loaded.
    void Finish() {
        for (auto& f : fFixups) {
            TComponent* target = Resolve(f.Name);
            if (!target) DescriptionError(f.Source, f.Line, "component " + f.Name + " not found for property " + f.Prop->Name);
            try {
                SetObjectProp(f.Instance, f.Prop, target);
            } catch (const EReadError&) {
                // EReadError passes through unchanged so its own source and line survive; other
                // setter exceptions are reported with the fixup's source and line.
                throw;
            } catch (const std::exception& e) {
                DescriptionError(f.Source, f.Line, e.what());
            }
        }
        fFixups.clear();
        // Every flag is cleared before any Loaded runs, so each Loaded handler sees all the other
        // components already out of loading state; Loaded runs in marking order, which starts with
        // the root and follows the description order.
        for (auto* c : fLoaded) c->SetLoadingState(false);
        for (auto* c : fLoaded) c->Loaded();
        fLoaded.clear();
    }

private:
    // Tries the described name, then suffixes it with _1, _2 and so on while the owner holds a
    // different component of that name; for example, with "Form1" taken, it tries "Form1_1". A
    // root that already carries the name keeps it.
    void SetRootName(const std::string& name, int line) {
        std::string n = name;
        TComponent* owner = fRoot->Owner();
        for (int i = 1; owner && owner->FindComponent(n) && owner->FindComponent(n) != fRoot; ++i)
            n = name + "_" + std::to_string(i);
        try {
            fRoot->SetName(n);
        } catch (const std::exception& e) {
            DescriptionError(fSource, line, e.what());
        }
    }

    // Duplicates are ignored, so a component read by several ancestor descriptions, or marked
    // twice by ReadChild, gets a single Loaded call per Finish.
    void MarkLoading(TComponent* c) {
        if (std::find(fLoaded.begin(), fLoaded.end(), c) != fLoaded.end()) return;
        c->SetLoadingState(true);
        fLoaded.push_back(c);
    }

    // Accepts a plain name or Root.Name. With a root named Form1, "Form1.Edit1" looks up Edit1,
    // "Other.Edit1" gives null, and "Form1" gives the root itself; all other names are looked up
    // in the root's FindComponent.
    TComponent* Resolve(const std::string& name) {
        if (SameName(name, "nil")) return nullptr;
        std::string local = name;
        size_t dot = name.find('.');
        if (dot != std::string::npos) {
            std::string rootName = name.substr(0, dot);
            if (!SameName(rootName, fRoot->Name())) return nullptr;
            local = name.substr(dot + 1);
        }
        if (SameName(local, fRoot->Name())) return fRoot;
        return fRoot->FindComponent(local);
    }

    // An inherited object must already exist from an ancestor's description, and a new named
    // object must not exist yet. New components are always owned by the root, whatever their
    // nesting; `parent` only decides SetParentComponent.
    void ReadChild(const TDfmObject& obj, TComponent* parent) {
        TComponent* c = nullptr;
        if (obj.Inherited) {
            c = fRoot->FindComponent(obj.Name);
            if (!c) DescriptionError(fSource, obj.Line, "ancestor component " + obj.Name + " not found");
        } else {
            // Unnamed objects are created without a duplicate check.
            if (obj.Name.empty() || !fRoot->FindComponent(obj.Name)) {
                try {
                    c = CreateComponentByClassName(obj.ClassName, fRoot);
                } catch (const EClassNotFound&) {
                    DescriptionError(fSource, obj.Line, "class " + obj.ClassName + " not found");
                } catch (const EReadError&) {
                    throw;
                } catch (const std::exception& e) {
                    DescriptionError(fSource, obj.Line, "cannot create " + obj.ClassName + ": " + e.what());
                }
                MarkLoading(c);
                try {
                    c->SetName(obj.Name);
                } catch (const std::exception& e) {
                    DescriptionError(fSource, obj.Line, e.what());
                }
            } else {
                DescriptionError(fSource, obj.Line, "a component named " + obj.Name + " already exists");
            }
        }
        MarkLoading(c);
        // Only components that report HasParent are attached to the enclosing object; the others
        // stay owned by the root alone.
        if (c->HasParent() && parent != c) c->SetParentComponent(parent);
        ReadProps(c, obj.Props);
        // Recursion depth follows the nesting depth of the description.
        for (auto& child : obj.Children) ReadChild(child, c);
    }

    void ReadProps(TObject* obj, const std::vector<TDfmProperty>& props) {
        for (auto& p : props) ReadProp(obj, p);
    }

    // Handles dotted names by walking object-valued properties; for example, "Font.Size" reads the
    // Font object and sets Size on it. A final name with no property info goes to the target's
    // ReadDefinedProperty when the target is a TPersistent.
    void ReadProp(TObject* obj, const TDfmProperty& p) {
        try {
            // Walk the path through class-typed properties.
            TObject* target = obj;
            std::string last = p.Name;
            size_t pos = 0;
            size_t dot;
            while ((dot = last.find('.', pos)) != std::string::npos) {
                std::string seg = last.substr(pos, dot - pos);
                const TPropInfo* pi = GetPropInfo(target, seg);
                if (!pi) throw EPropertyError("property " + seg + " does not exist in class " + target->ClassName());
                if (pi->Kind() != tkClass) throw EPropertyError("property " + seg + " is not an object property");
                target = GetObjectProp(target, pi);
                if (!target) throw EPropertyError("property " + seg + " holds no object");
                pos = dot + 1;
            }
            last = last.substr(pos);
            const TPropInfo* pi = GetPropInfo(target, last);
            if (!pi) {
                auto* pers = dynamic_cast<TPersistent*>(target);
                if (pers && pers->ReadDefinedProperty(last, p.Value)) return;
                throw EPropertyError("property " + last + " does not exist in class " + target->ClassName());
            }
            Assign(target, pi, p.Value);
        } catch (const EReadError&) {
            throw;
        } catch (const std::exception& e) {
            // Any other failure is reported at the property's line, with the full dotted name
            // appended.
            DescriptionError(fSource, p.Line, std::string(e.what()) + " (" + p.Name + ")");
        }
    }

    // Picks the conversion from the property's kind and the value's kind; each pairing not listed
    // ends in bad().
    void Assign(TObject* target, const TPropInfo* pi, const TDfmValue& v) {
        // Always throws, so no case continues past a call to it.
        auto bad = [&]() -> void { throw EPropertyError("invalid value for property " + pi->Name + " of type " + pi->PropType->Name); };
        switch (pi->Kind()) {
            case tkInteger:
            case tkInt64:
                if (v.Kind == TDfmValueKind::Integer) SetOrdProp(target, pi, v.Int);
                else if (v.Kind == TDfmValueKind::Ident) {
                    int64_t n = 0;
                    if (!pi->PropType->IdentToInt(v.Str, n)) throw EPropertyError("unknown identifier " + v.Str + " for property " + pi->Name);
                    SetOrdProp(target, pi, n);
                } else bad();
                break;
            case tkChar:
            case tkWChar:
                // A one-character string is stored as its byte value: 'A' gives 65. The unsigned
                // char cast keeps bytes above 127 positive.
                if (v.Kind == TDfmValueKind::Integer) SetOrdProp(target, pi, v.Int);
                else if (v.Kind == TDfmValueKind::String && v.Str.size() == 1) SetOrdProp(target, pi, static_cast<unsigned char>(v.Str[0]));
                else bad();
                break;
            case tkEnumeration: {
                if (v.Kind != TDfmValueKind::Ident) bad();
                int e = pi->PropType->EnumValue(v.Str);
                if (e < 0) throw EPropertyError("invalid value " + v.Str + " for property " + pi->Name + " of type " + pi->PropType->Name);
                SetOrdProp(target, pi, e);
                break;
            }
            case tkSet: {
                if (v.Kind != TDfmValueKind::Set) bad();
                std::string text;
                // Items are joined with commas, for example [akLeft, akTop] becomes
                // "akLeft,akTop", which is the text StringToSet parses.
                for (auto& s : v.SetItems) text += (text.empty() ? "" : ",") + s;
                SetOrdProp(target, pi, StringToSet(pi->PropType, text));
                break;
            }
            case tkFloat:
                if (v.Kind == TDfmValueKind::Float) SetFloatProp(target, pi, v.Float);
                else if (v.Kind == TDfmValueKind::Integer) SetFloatProp(target, pi, static_cast<double>(v.Int));
                else bad();
                break;
            case tkString:
            case tkLString:
            case tkWString:
                if (v.Kind != TDfmValueKind::String) bad();
                SetStrProp(target, pi, v.Str);
                break;
            case tkVariant:
                // Integer values are narrowed to int32_t when stored in a variant.
                if (v.Kind == TDfmValueKind::String) SetPropValue(target, pi, Variant(v.Str));
                else if (v.Kind == TDfmValueKind::Integer) SetPropValue(target, pi, Variant(static_cast<int32_t>(v.Int)));
                else if (v.Kind == TDfmValueKind::Float) SetPropValue(target, pi, Variant(v.Float));
                else bad();
                break;
            case tkMethod: {
                if (v.Kind != TDfmValueKind::Ident) bad();
                // "nil" clears the handler with an empty TMethod.
                if (SameName(v.Str, "nil")) {
                    SetMethodProp(target, pi, TMethod{});
                    break;
                }
                // Handler names are looked up only among the root's methods, and the root is bound
                // as the instance.
                const TMethodInfo* m = fRoot->MethodAddress(v.Str);
                if (!m) throw EPropertyError("method " + v.Str + " not found in class " + fRoot->ClassName());
                SetMethodProp(target, pi, TMethod{m, fRoot});
                break;
            }
            case tkClass: {
                if (v.Kind == TDfmValueKind::Ident) {
                    // References are not resolved now; Finish sets them after all descriptions are
                    // read.
                    fFixups.push_back(TFixup{target, pi, v.Str, fSource, v.Line});
                } else if (v.Kind == TDfmValueKind::Collection) {
                    // A collection value replaces the collection's whole contents: it clears the
                    // collection, then adds one item per entry and reads that item's properties.
                    // EndUpdate runs on both the normal and the exception path.
                    auto* coll = dynamic_cast<TCollection*>(GetObjectProp(target, pi));
                    if (!coll) bad();
                    coll->BeginUpdate();
                    try {
                        coll->Clear();
                        for (auto& item : v.Items) {
                            TCollectionItem* ci = coll->Add();
                            ReadProps(ci, item.Props);
                        }
                    } catch (...) {
                        coll->EndUpdate();
                        throw;
                    }
                    coll->EndUpdate();
                } else {
                    bad();
                }
                break;
            }
            default:
                bad();
        }
    }

    TComponent* fRoot;
    std::string fSource;
    // Filled by Assign, emptied by Finish.
    std::vector<TFixup> fFixups;
    // Kept in marking order, which sets the order of the Loaded calls.
    std::vector<TComponent*> fLoaded;
};

// Reads the whole file as bytes into a string; a file that cannot be opened raises EReadError.
std::string ReadFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EReadError("Cannot open form description " + fileName);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace


namespace {

// A description that takes the place of a class's embedded one while CreateFromDescription builds
// an instance of that class: the ancestors' descriptions are read as usual, then this one, so
// a file describing a registered class is read once, not after the class's own description.
struct TDescriptionOverride {
    const TClassInfo* Class = nullptr;
    const std::string* Text = nullptr;
    std::string Source;
    // Set by InitInheritedComponent when it uses the text, so the override applies to at most one
    // class in the chain; CreateFromDescription reads it to decide whether to fall back.
    bool Used = false;
};
// Thread-local and saved or restored around each use, so nested or concurrent creations do not see
// each other's override.
thread_local TDescriptionOverride* gOverride = nullptr;

}  // namespace

// Walks from the instance's class up toward rootAncestor, inserting at the front so the most basic
// class comes first. For example, TForm2 from TForm1 from TForm, with rootAncestor TForm, reads
// TForm1's description and then TForm2's. One reader serves the whole chain, so fixups and Loaded
// run once, after all of them.
bool InitInheritedComponent(TComponent* instance, const TClassInfo& rootAncestor) {
    // Most basic class first, so a descendant's description changes what its ancestor's made.
    struct TText {
        std::string Text, Name;
    };
    std::vector<TText> descriptions;
    TDescriptionOverride* over = gOverride;
    for (auto* c = instance->ClassType(); c && c != &rootAncestor; c = c->Parent) {
        // The override stands in for the class's registered description and is used at most once.
        if (over && !over->Used && c == over->Class) {
            over->Used = true;
            descriptions.insert(descriptions.begin(), TText{*over->Text, over->Source});
        } else if (auto* r = FindDescriptionForClass(c->Name)) {
            descriptions.insert(descriptions.begin(), TText{r->Text(), r->Name});
        }
    }
    if (descriptions.empty()) return false;
    TReaderState reader(instance);
    // Each description is parsed and read with its own name as the source for errors.
    for (auto& d : descriptions) reader.Read(ParseDescription(d.Text, d.Name), d.Name);
    reader.Finish();
    return true;
}

// Reads exactly one description and finishes it; the root's class must inherit from the class the
// text names.
void ReadDescriptionInto(TComponent* root, const std::string& text, const std::string& source) {
    TDfmObject top = ParseDescription(text, source);
    TReaderState reader(root);
    reader.Read(top, source);
    reader.Finish();
}

void ReadDescriptionFile(TComponent* root, const std::string& fileName) {
    ReadDescriptionInto(root, ReadFile(fileName), fileName);
}

void ReadDescriptionResource(TComponent* root, const std::string& resourceName) {
    const TResource* r = FindResource(resourceName, TResourceKind::Description);
    // A missing resource raises EResNotFound before any reading.
    if (!r) throw EResNotFound("Resource " + resourceName + " not found");
    ReadDescriptionInto(root, r->Text(), r->Name);
}

// Parses once, then chooses how to build the root. A registered, creatable class with a
// description of its own is created with the override in place, so its construction reads this
// text instead of its own description. If nothing consumed the override, that instance is freed
// and the generic path below builds the root.
TComponent* CreateFromDescription(const std::string& text, const std::string& source, TComponent* owner) {
    TDfmObject top = ParseDescription(text, source);
    const TClassInfo* cls = FindClass(top.ClassName);
    if (cls && cls->CreateComponent && FindDescriptionForClass(top.ClassName)) {
        // A class with a description of its own reads its descriptions while it is created: this
        // text is read in place of the class's own one.
        TDescriptionOverride over{cls, &text, source, false};
        TDescriptionOverride* saved = gOverride;
        gOverride = &over;
        TComponent* root = nullptr;
        try {
            root = cls->CreateComponent(owner);
        } catch (...) {
            // The previous override is restored on both paths, so an exception during construction
            // cannot leave this stack-allocated override published.
            gOverride = saved;
            throw;
        }
        gOverride = saved;
        if (over.Used) return root;
        root->Free();  // the class reads no descriptions of its own: read the text below
    }
    TComponent* root = nullptr;
    // Creatable classes that are not forms are created directly. Form classes and unknown classes
    // become a plain TForm built with the int-argument constructor, which skips the description
    // lookup in AfterConstruction.
    if (cls && cls->CreateComponent && !cls->InheritsFrom(&TCustomForm::StaticClass())) root = cls->CreateComponent(owner);
    else root = CreateObject<TForm>(owner, 0);
    try {
        TReaderState reader(root);
        // The class name is replaced so that Read's class check accepts the substituted root.
        top.ClassName = root->ClassName();  // an unknown form class is read into a plain form
        reader.Read(top, source);
        reader.Finish();
    } catch (...) {
        // Any failure frees the root, so the caller never receives a partly read component.
        root->Free();
        throw;
    }
    return root;
}

}  // namespace plat
