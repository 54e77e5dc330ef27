/*
 * Runtime type information. Type descriptions and class descriptions live in two process-wide
 * registries, each keyed by upper-cased name and guarded by its own mutex. Factory functions build
 * a TTypeInfo and pass it to Keep, which owns it for the life of the process and returns a stable
 * pointer; the Type* accessors cache those pointers in function-local statics. TClassInfo lookups
 * walk the Parent chain from the class toward the root, so the nearest declaration answers, and
 * the class registry keeps every registration of a name, with the latest one found first. TObject
 * routes messages through those descriptions and falls back to DefaultHandler.
 */
#include "platform/classes/ClassInfo.h"

#include <algorithm>
#include <mutex>

#include "platform/classes/Classes.h"
#include "platform/classes/Messages.h"

namespace plat {

// Case folding covers ASCII letters only; other bytes, UTF-8 sequences included, must match
// exactly.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

namespace {
// Folds the same letters as SameName, so registry keys built here agree with SameName comparisons.
std::string Upper(const std::string& s) {
    std::string r = s;
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

// Type and class registries. Function-local so any translation unit may use them while the
// libraries are still being initialised.
struct TTypeRegistry {
    std::mutex Lock;
    // Non-owning pointers into Owned; emplace keeps the first type of a name, and later ones of
    // that name are reachable only through the pointer Keep returned.
    std::map<std::string, const TTypeInfo*> ByName;          // upper-case name
    std::map<std::string, std::unique_ptr<TTypeInfo>> Owned;  // name + kind for NamedType/events
};
TTypeRegistry& Types() {
    static TTypeRegistry r;
    return r;
}
// The running count in the key makes every call a new slot, even for a repeated name and kind, so
// no TTypeInfo is replaced or freed and returned pointers stay valid. Keeping "Color" as an
// enumeration and then as a method stores both, while lookups by name find the enumeration.
const TTypeInfo* Keep(std::unique_ptr<TTypeInfo> t) {
    auto& r = Types();
    std::lock_guard<std::mutex> g(r.Lock);
    std::string key = Upper(t->Name) + "#" + std::to_string(t->Kind);
    auto& slot = r.Owned[key + "#" + std::to_string(r.Owned.size())];
    slot = std::move(t);
    r.ByName.emplace(Upper(slot->Name), slot.get());
    return slot.get();
}

struct TClassRegistry {
    std::mutex Lock;
    std::map<std::string, std::vector<const TClassInfo*>> ByName;  // upper-case; last wins
};
TClassRegistry& Classes() {
    static TClassRegistry r;
    return r;
}
}  // namespace

const char* TypeKindName(TTypeKind k) {
    static const char* names[] = {"tkUnknown", "tkInteger", "tkChar",   "tkEnumeration", "tkFloat",
                                  "tkString",  "tkSet",     "tkClass",  "tkMethod",      "tkWChar",
                                  "tkLString", "tkWString", "tkVariant", "tkArray",      "tkRecord",
                                  "tkInterface", "tkInt64", "tkDynArray"};
    // The table is indexed by the enum value, so its order follows TTypeKind; values outside
    // tkUnknown..tkDynArray read as "tkUnknown".
    return k >= tkUnknown && k <= tkDynArray ? names[k] : "tkUnknown";
}

// Case-insensitive; the position of the first match is the value, and -1 means absent.
int TTypeInfo::EnumValue(const std::string& name) const {
    for (size_t i = 0; i < EnumNames.size(); ++i)
        if (SameName(EnumNames[i], name)) return static_cast<int>(i);
    return -1;
}

std::string TTypeInfo::EnumName(int64_t value) const {
    // Values without a name come back as decimal text, so 5 on Boolean gives "5".
    if (value >= 0 && value < static_cast<int64_t>(EnumNames.size())) return EnumNames[static_cast<size_t>(value)];
    return std::to_string(value);
}

bool TTypeInfo::IdentToInt(const std::string& ident, int64_t& value) const {
    // The first entry whose name matches, ignoring case, answers; value is left untouched on
    // failure.
    for (auto& e : Idents)
        if (SameName(e.Name, ident)) {
            value = e.Value;
            return true;
        }
    return false;
}

bool TTypeInfo::IntToIdent(int64_t value, std::string& ident) const {
    // When several identifiers share a value, the first listed wins.
    for (auto& e : Idents)
        if (e.Value == value) {
            ident = e.Name;
            return true;
        }
    return false;
}

const TTypeInfo* MakeEnumType(const std::string& name, std::initializer_list<const char*> names) {
    auto t = std::make_unique<TTypeInfo>();
    t->Name = name;
    t->Kind = tkEnumeration;
    for (auto* n : names) t->EnumNames.emplace_back(n);
    t->MinValue = 0;
    // An empty name list gives MaxValue -1.
    t->MaxValue = static_cast<int64_t>(t->EnumNames.size()) - 1;
    return Keep(std::move(t));
}

const TTypeInfo* MakeSetType(const std::string& name, const TTypeInfo* element) {
    auto t = std::make_unique<TTypeInfo>();
    t->Name = name;
    t->Kind = tkSet;
    t->CompType = element;
    return Keep(std::move(t));
}

const TTypeInfo* MakeIntegerType(const std::string& name, std::vector<TIdentMapEntry> idents, int64_t minValue,
                                 int64_t maxValue) {
    auto t = std::make_unique<TTypeInfo>();
    t->Name = name;
    t->Kind = tkInteger;
    t->Idents = std::move(idents);
    t->MinValue = minValue;
    t->MaxValue = maxValue;
    return Keep(std::move(t));
}

const TTypeInfo* NamedType(const std::string& name, TTypeKind kind) {
    {
        auto& r = Types();
        std::lock_guard<std::mutex> g(r.Lock);
        auto it = r.ByName.find(Upper(name));
        // A type is reused only when both name and kind match.
        if (it != r.ByName.end() && it->second->Kind == kind) return it->second;
    }
    // The lock was released above because Keep takes the same non-recursive mutex.
    auto t = std::make_unique<TTypeInfo>();
    t->Name = name;
    t->Kind = kind;
    return Keep(std::move(t));
}

const TTypeInfo* FindTypeInfo(const std::string& name) {
    {
        auto& r = Types();
        std::lock_guard<std::mutex> g(r.Lock);
        auto it = r.ByName.find(Upper(name));
        if (it != r.ByName.end()) return it->second;
    }
    // A registered class answers with its embedded Type; FindClass locks the class registry, not
    // this one.
    if (auto* c = FindClass(name)) return &c->Type;
    return nullptr;
}

const TTypeInfo* TypeBoolean() {
    // Each accessor builds its type once, on first call, through a function-local static.
    static const TTypeInfo* t = MakeEnumType("Boolean", {"False", "True"});
    return t;
}
const TTypeInfo* TypeInteger() {
    static const TTypeInfo* t = MakeIntegerType("Integer");
    return t;
}
const TTypeInfo* TypeInt64() {
    // Built directly because its kind is tkInt64, which MakeIntegerType does not set; Char below
    // does the same for tkChar.
    static const TTypeInfo* t = [] {
        auto x = std::make_unique<TTypeInfo>();
        x->Name = "Int64";
        x->Kind = tkInt64;
        x->MinValue = INT64_MIN;
        x->MaxValue = INT64_MAX;
        return Keep(std::move(x));
    }();
    return t;
}
const TTypeInfo* TypeWord() {
    static const TTypeInfo* t = MakeIntegerType("Word", {}, 0, 65535);
    return t;
}
const TTypeInfo* TypeChar() {
    static const TTypeInfo* t = [] {
        auto x = std::make_unique<TTypeInfo>();
        x->Name = "Char";
        x->Kind = tkChar;
        x->MinValue = 0;
        x->MaxValue = 255;
        return Keep(std::move(x));
    }();
    return t;
}
const TTypeInfo* TypeDouble() {
    static const TTypeInfo* t = NamedType("Double", tkFloat);
    return t;
}
const TTypeInfo* TypeString() {
    static const TTypeInfo* t = NamedType("string", tkLString);
    return t;
}
const TTypeInfo* TypeVariant() {
    static const TTypeInfo* t = NamedType("Variant", tkVariant);
    return t;
}

namespace detail {
const TTypeInfo* EventTypeInfo(const char* name, std::type_index sig) {
    auto& r = Types();
    {
        std::lock_guard<std::mutex> g(r.Lock);
        auto it = r.ByName.find(Upper(name));
        // An event type is reused only for the same name and the same signature, so two events of
        // one name with different parameter lists get separate types.
        if (it != r.ByName.end() && it->second->Kind == tkMethod && it->second->Signature == sig) return it->second;
    }
    auto t = std::make_unique<TTypeInfo>();
    t->Name = name;
    t->Kind = tkMethod;
    t->Signature = sig;
    return Keep(std::move(t));
}

void RaiseWrongClass(const TObject* self, const TClassInfo& expected) {
    // A null object appears as "nil" in the message.
    throw EInvalidOperation("Invalid class typecast: " + (self ? self->ClassName() : std::string("nil")) +
                            " is not a " + expected.Name);
}

void RaiseSignatureMismatch(const TMethodInfo* code) {
    // Null or unnamed method info appears as "(method)".
    throw EPropertyError("Incompatible handler " + (code && !code->Name.empty() ? code->Name : std::string("(method)")) +
                         ": its parameters do not match the event");
}
}  // namespace detail

// ---- TClassInfo ----------------------------------------------------------------------------

bool TClassInfo::InheritsFrom(const TClassInfo* other) const {
    // The walk starts at the class itself, so a class inherits from itself.
    for (auto* c = this; c; c = c->Parent)
        if (c == other) return true;
    return false;
}

bool TClassInfo::InheritsFrom(const std::string& className) const {
    // Same walk, matching names without regard to case.
    for (auto* c = this; c; c = c->Parent)
        if (SameName(c->Name, className)) return true;
    return false;
}

const TPropInfo* TClassInfo::FindAnyProperty(const std::string& name) const {
    // Answered from an index of the whole chain (properties are looked up by name all the time:
    // descriptions, language packages, saved schemes); rebuilt when a class of the chain has
    // gained properties since, which happens only while classes are being described.
    size_t total = 0;
    // The summed property count of the chain serves as the index's change stamp; it and the key
    // are computed before locking.
    for (auto* c = this; c; c = c->Parent) total += c->Props.size();
    const std::string key = Upper(name);
    // Lookups on one class may run at once, so rebuilding and reading share fPropIndexLock.
    std::lock_guard<std::mutex> g(fPropIndexLock);
    if (fPropIndexSize != total) {
        fPropIndex.clear();
        // The nearest class first, and in a class the latest declaration first: the first entry
        // of a name is the one that answers.
        for (auto* c = this; c; c = c->Parent)
            for (auto it = c->Props.rbegin(); it != c->Props.rend(); ++it) fPropIndex.try_emplace(Upper((*it)->Name), it->get());
        fPropIndexSize = total;
    }
    auto it = fPropIndex.find(key);
    return it == fPropIndex.end() ? nullptr : it->second;
}

const TPropInfo* TClassInfo::FindProperty(const std::string& name) const {
    const TPropInfo* p = FindAnyProperty(name);
    // The nearest declaration decides, so an unpublished redeclaration hides a published property
    // of an ancestor.
    return p && p->Published ? p : nullptr;
}

std::vector<const TPropInfo*> TClassInfo::PropList() const {
    std::vector<const TClassInfo*> chain;
    for (auto* c = this; c; c = c->Parent) chain.push_back(c);
    std::vector<const TPropInfo*> all;
    // Walks from the root down, so a redeclared property replaces the ancestor's entry in place
    // and keeps its position; publishing is checked only on the surviving entry. With a root
    // declaring X then Y and a descendant redeclaring X, the order is the descendant's X, then Y.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& p : (*it)->Props) {
            auto same = std::find_if(all.begin(), all.end(), [&](const TPropInfo* q) { return SameName(q->Name, p->Name); });
            if (same != all.end()) *same = p.get();
            else all.push_back(p.get());
        }
    std::vector<const TPropInfo*> result;
    for (auto* p : all)
        if (p->Published) result.push_back(p);
    return result;
}

const TMethodInfo* TClassInfo::FindMethod(const std::string& name) const {
    // Nearest class first, and within a class in declaration order; names match without regard to
    // case.
    for (auto* c = this; c; c = c->Parent)
        for (auto* m : c->Methods)
            if (SameName(m->Name, name)) return m;
    return nullptr;
}

const TFieldInfo* TClassInfo::FindField(const std::string& name) const {
    for (auto* c = this; c; c = c->Parent)
        for (auto& f : c->Fields)
            if (SameName(f.Name, name)) return &f;
    return nullptr;
}

const TMessageHandler* TClassInfo::FindMessage(uint32_t msg) const {
    for (auto* c = this; c; c = c->Parent) {
        auto it = c->Messages.find(msg);
        // The nearest class with a handler for the message number wins.
        if (it != c->Messages.end()) return &it->second;
    }
    return nullptr;
}

std::vector<std::string> TClassInfo::ChainNames(const TClassInfo* stop) const {
    std::vector<std::string> names;
    // Names run from this class up to, but not including, stop; a null stop runs to the root.
    for (auto* c = this; c && c != stop; c = c->Parent) names.push_back(c->Name);
    return names;
}

void PublishInherited(TClassInfo& info, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        // The lookup covers the whole parent chain, so the copy may come from any ancestor; a
        // class without a parent throws for any name.
        const TPropInfo* base = info.Parent ? info.Parent->FindAnyProperty(n) : nullptr;
        if (!base) throw EPropertyError(std::string("Cannot publish ") + n + " in " + info.Name + ": no such property");
        // The copy keeps the base entry's other data; appending it raises the chain's property
        // count, so FindAnyProperty rebuilds its index and answers with the new entry.
        auto p = std::make_unique<TPropInfo>(*base);
        p->Published = true;
        p->Declarer = &info;
        info.Props.push_back(std::move(p));
    }
}

// ---- Class registry ------------------------------------------------------------------------

void RegisterClass(const TClassInfo& info) {
    auto& r = Classes();
    std::lock_guard<std::mutex> g(r.Lock);
    // Registering a name again pushes onto its list, and FindClass answers with the latest.
    r.ByName[Upper(info.Name)].push_back(&info);
}

void UnregisterClass(const TClassInfo& info) {
    auto& r = Classes();
    std::lock_guard<std::mutex> g(r.Lock);
    auto it = r.ByName.find(Upper(info.Name));
    if (it == r.ByName.end()) return;
    auto& v = it->second;
    // Removes every registration of this very object, leaving other classes of the same name; an
    // emptied name is dropped, so FindClass reports none.
    v.erase(std::remove(v.begin(), v.end(), &info), v.end());
    if (v.empty()) r.ByName.erase(it);
}

const TClassInfo* FindClass(const std::string& name) {
    auto& r = Classes();
    std::lock_guard<std::mutex> g(r.Lock);
    auto it = r.ByName.find(Upper(name));
    // The back of the list is the most recent registration still present.
    return it == r.ByName.end() || it->second.empty() ? nullptr : it->second.back();
}

const TClassInfo& GetClass(const std::string& name) {
    if (auto* c = FindClass(name)) return *c;
    throw EClassNotFound("Class " + name + " not found");
}

TComponent* CreateComponentByClassName(const std::string& className, TComponent* owner) {
    const TClassInfo& c = GetClass(className);
    // A class without a factory can be found by name but not created.
    if (!c.CreateComponent) throw EClassNotFound("Class " + className + " cannot be created by name");
    return c.CreateComponent(owner);
}

// ---- TObject -------------------------------------------------------------------------------

const TClassInfo& TObject::StaticClass() {
    static TClassInfo info("TObject", nullptr);
    // Described makes the set-up run once; Type points back to the class, which is how
    // FindTypeInfo can return a class's Type.
    if (!info.Described) {
        info.Described = true;
        info.Type.Name = info.Name;
        info.Type.Kind = tkClass;
        info.Type.ClassType = &info;
    }
    return info;
}
static const TClassRegistration TObject_Registration_(&TObject::StaticClass);

std::string TObject::MethodName(const TMethodInfo* code) const {
    if (!code) return {};
    // Matches the method info by address, not by name, through the object's class chain; the
    // result is empty when code is null or not declared there.
    for (auto* c = ClassType(); c; c = c->Parent)
        for (auto* m : c->Methods)
            if (m == code) return m->Name;
    return {};
}

void TObject::Dispatch(TMessage& msg) {
    if (auto* h = ClassType()->FindMessage(msg.Msg)) (*h)(this, msg);
    else DefaultHandler(msg);
}

void TObject::DefaultHandler(TMessage&) {}

void TObject::InheritedMessage(TMessage& msg, const TClassInfo& from) {
    // Starting at the parent of `from`, not of the object's class, lets a handler pass the message
    // to its ancestor without finding itself again.
    const TMessageHandler* h = from.Parent ? from.Parent->FindMessage(msg.Msg) : nullptr;
    if (h) (*h)(this, msg);
    else DefaultHandler(msg);
}

void TObject::Free() {
    // BeforeDestruction runs while the object is still whole; delete this requires that the object
    // came from new and is not touched afterwards.
    BeforeDestruction();
    delete this;
}

}  // namespace plat
