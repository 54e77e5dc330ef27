/*
 * Implements the late-bound call path and the class registry declared in Automation.h. Every call
 * on a TAutoObject goes through Invoke, which reports the outermost call of each thread to the
 * installed observer and then runs InvokeChecked. InvokeChecked runs DoInvoke and turns any
 * failure into EOleException. TDispatchObject answers DoInvoke from a case-insensitive map of
 * getter and putter functions, and TAutoArgs gives those handlers checked access to the caller's
 * argument span. CreateOleObject tries factories in a process-wide registry, then the class file,
 * loading each library once per normalized path and keeping its handle.
 */
#include "platform/core/Automation.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "platform/core/LibraryLoader.h"
#include "platform/core/SysUtils.h"

namespace plat {

namespace {

// Error codes the automation standard gives these failures (they travel with EOleException).
constexpr int kDispUnknownName = static_cast<int>(0x80020006u);
constexpr int kDispMemberNotFound = static_cast<int>(0x80020003u);
constexpr int kDispParamNotOptional = static_cast<int>(0x8002000Fu);

// An empty class name gives a generic phrase, so messages never show empty quotes.
std::string ObjectLabel(const std::string& className) {
    return className.empty() ? std::string("the automation object") : "automation object \"" + className + "\"";
}

}  // namespace

// ---- TAutoObject ---------------------------------------------------------------------------

TAutoObject::~TAutoObject() = default;

namespace {

// Mirrors whether gObserver is set, so unobserved calls skip the mutex entirely.
std::atomic<bool> gObserving{false};
std::mutex gObserverLock;
TInvokeObserver gObserver;
// Number of calls in progress on this thread; above zero means the current call comes from inside
// another object's answer and is not reported.
thread_local int tInvokeDepth = 0;

// Scope guard, so the depth also drops when the call throws; otherwise one failure would silence
// reporting for the rest of the thread.
struct TDepth {
    TDepth() { ++tInvokeDepth; }
    ~TDepth() { --tInvokeDepth; }
};

}  // namespace

// Swaps under the lock and updates the flag in the same critical section, so Invoke never sees the
// flag set without a function to copy.
TInvokeObserver SetInvokeObserver(TInvokeObserver observer) {
    std::lock_guard<std::mutex> g(gObserverLock);
    TInvokeObserver previous = std::move(gObserver);
    gObserver = std::move(observer);
    gObserving.store(static_cast<bool>(gObserver));
    return previous;
}

Variant TAutoObject::Invoke(const std::string& name, TInvokeKind kind, TVarArgs args) {
    // Nested calls and unobserved threads take the short path, but still raise the depth so calls
    // made while answering count as nested.
    if (tInvokeDepth > 0 || !gObserving.load(std::memory_order_relaxed)) {
        TDepth depth;
        return InvokeChecked(name, kind, args);
    }
    // The observer is copied so it runs outside the lock; it may therefore install another
    // observer without deadlock, and a swap during the call does not change who hears about it.
    TInvokeObserver observer;
    {
        std::lock_guard<std::mutex> g(gObserverLock);
        observer = gObserver;
    }
    TInvokeRecord record;
    record.Object = this;
    record.Name = name;
    record.Kind = kind;
    // Copied before the call, because by-reference arguments may be overwritten by the callee.
    for (auto& a : args) record.Args.push_back(a.Value());
    try {
        TDepth depth;
        record.Result = InvokeChecked(name, kind, args);
    } catch (const std::exception& e) {
        record.Failed = true;
        record.Error = e.what();
        if (observer) observer(record);
        throw;
    }
    for (auto& a : args) record.ArgsAfter.push_back(a.Value());
    if (observer) observer(record);
    return record.Result;
}

// The three handlers differ: an EOleException keeps its code and only gains a Source; a standard
// exception keeps its message with code 0; anything else gets a message naming the member and the
// object.
Variant TAutoObject::InvokeChecked(const std::string& name, TInvokeKind kind, TVarArgs args) {
    try {
        return DoInvoke(name, kind, args);
    } catch (EOleException& e) {
        // A Source set by a deeper object is left alone, so the error still names where it arose.
        if (e.Source.empty()) e.Source = ClassName();
        throw;
    } catch (const std::exception& e) {
        throw EOleException(e.what(), 0, ClassName());
    } catch (...) {
        throw EOleException("The call of \"" + name + "\" on " + ObjectLabel(ClassName()) +
                                " failed with an unknown error",
                            0, ClassName());
    }
}

// The list is copied into a vector because TVarArgs is a span over mutable storage; by-reference
// entries still point at the caller's Variants.
Variant TAutoObject::Call(const std::string& name, std::initializer_list<TVarArg> args) {
    std::vector<TVarArg> list(args);
    return Invoke(name, TInvokeKind::Method, list);
}

Variant TAutoObject::Call(const std::string& name, std::vector<TVarArg>& args) {
    return Invoke(name, TInvokeKind::Method, args);
}

Variant TAutoObject::Get(const std::string& name, std::initializer_list<TVarArg> indices) {
    std::vector<TVarArg> list(indices);
    return Invoke(name, TInvokeKind::PropertyGet, list);
}

// Passes exactly one argument, so indexed properties must be assigned through Invoke with their
// indices before the value.
void TAutoObject::Put(const std::string& name, const Variant& value) {
    TVarArg arg(value);
    Invoke(name, TInvokeKind::PropertyPut, TVarArgs(&arg, 1));
}

// Both property get and put are worded "Property". For example, PropertyGet of "Foo" on class "X"
// gives: Property "Foo" is not supported by automation object "X".
void TAutoObject::UnknownMember(const std::string& name, TInvokeKind kind) const {
    const char* what = kind == TInvokeKind::Method ? "Method" : "Property";
    throw EOleException(std::string(what) + " \"" + name + "\" is not supported by " + ObjectLabel(ClassName()),
                        kDispUnknownName, ClassName());
}

// ---- TAutoArgs -----------------------------------------------------------------------------

const Variant& TAutoArgs::operator[](size_t index) const {
    // The message counts from 1. Asking for index 2 of "Navigate" when one argument was passed
    // gives: Argument 3 of "Navigate" is missing: the call passed 1 argument(s).
    if (index >= fArgs.size())
        throw EOleException("Argument " + std::to_string(index + 1) + (fMember.empty() ? "" : " of \"" + fMember + "\"") +
                                " is missing: the call passed " + std::to_string(fArgs.size()) + " argument(s)",
                            kDispParamNotOptional);
    return fArgs[index].Value();
}

Variant TAutoArgs::Get(size_t index, const Variant& fallback) const {
    return index < fArgs.size() ? fArgs[index].Value() : fallback;
}

// Reuses the bounds check. For a by-value argument, the reference is to the TVarArg's own copy,
// which lives only as long as the caller's span.
Variant& TAutoArgs::Out(size_t index) {
    (void)operator[](index);  // raises when missing
    return fArgs[index].Value();
}

// ---- TDispatchObject -----------------------------------------------------------------------

bool TDispatchObject::TLess::operator()(const std::string& a, const std::string& b) const {
    // Compares byte by byte after lowering each character, and a shorter prefix orders first.
    // "Visible" and "visible" are therefore equivalent, so they share one map entry.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

bool TDispatchObject::HasMember(const std::string& name) const { return fMembers.count(name) != 0; }

// Only the Get slot is replaced; a setter registered earlier under the same name stays. The map
// keeps the spelling of the first registration, which error messages use.
void TDispatchObject::RegisterMethod(const std::string& name, TAutoMethod method) {
    fMembers[name].Get = std::move(method);
}

void TDispatchObject::RegisterProperty(const std::string& name, TAutoGetter getter, TAutoSetter setter) {
    TMember& m = fMembers[name];
    // The wrapper ignores the arguments, so index arguments passed to a plain property get are
    // dropped.
    if (getter) m.Get = [g = std::move(getter)](TAutoArgs&) { return g(); };
    if (setter)
        m.Put = [s = std::move(setter), name](TAutoArgs& a) {
            // The value is the last argument: Put("Visible", true) has Count 1, so a[0] is read.
            // With no arguments, a[0] raises the missing-argument EOleException.
            s(a[a.Count() == 0 ? 0 : a.Count() - 1]);
            return Variant();
        };
}

// A null getter or setter leaves any function already in that slot.
void TDispatchObject::RegisterIndexedProperty(const std::string& name, TAutoMethod getter, TAutoMethod setter) {
    TMember& m = fMembers[name];
    if (getter) m.Get = std::move(getter);
    if (setter) m.Put = std::move(setter);
}

// Method and PropertyGet both use the Get slot; only PropertyPut uses Put. UnknownMember never
// returns, so `it` is valid past the check.
Variant TDispatchObject::DoInvoke(const std::string& name, TInvokeKind kind, TVarArgs args) {
    auto it = fMembers.find(name);
    if (it == fMembers.end()) UnknownMember(name, kind);
    TAutoArgs a(args, it->first);
    if (kind == TInvokeKind::PropertyPut) {
        if (!it->second.Put)
            throw EOleException("Property \"" + it->first + "\" of " + ObjectLabel(ClassName()) +
                                    " cannot be assigned: it is read-only or a method",
                                kDispMemberNotFound, ClassName());
        it->second.Put(a);
        return Variant();
    }
    if (!it->second.Get)
        throw EOleException("Property \"" + it->first + "\" of " + ObjectLabel(ClassName()) +
                                " cannot be read: it is write-only",
                            kDispMemberNotFound, ClassName());
    return it->second.Get(a);
}

// ---- Calls on Variants ---------------------------------------------------------------------

namespace {
// AsObject rejects Variants of other types; a Variant holding an empty object gets a separate
// error naming the member.
TAutoObjectPtr TargetOf(const Variant& object, const std::string& name) {
    TAutoObjectPtr p = object.AsObject();  // raises when the Variant holds no object
    if (!p)
        throw EOleError("Cannot call \"" + name +
                        "\": the Variant holds an empty object reference (the object was never assigned)");
    return p;
}
}  // namespace

Variant OleCall(const Variant& object, const std::string& name, std::initializer_list<TVarArg> args) {
    return TargetOf(object, name)->Call(name, args);
}

Variant OleCall(const Variant& object, const std::string& name, std::vector<TVarArg>& args) {
    return TargetOf(object, name)->Call(name, args);
}

Variant OleGet(const Variant& object, const std::string& name, std::initializer_list<TVarArg> indices) {
    return TargetOf(object, name)->Get(name, indices);
}

void OlePut(const Variant& object, const std::string& name, const Variant& value) {
    TargetOf(object, name)->Put(name, value);
}

// ---- Class registry ------------------------------------------------------------------------

namespace {

// BuiltIn is a vector searched linearly with SameText, because names match without regard to case.
// Libraries is keyed by the normalized path CreateFromFile builds.
struct TClassRegistry {
    std::mutex Lock;
    std::vector<std::pair<std::string, TAutoFactory>> BuiltIn;
    // Libraries loaded for file-registered classes, by full path; kept for the process so
    // objects (and any objects they make) never outlive their code.
    std::map<std::string, void*> Libraries;
};

TClassRegistry& Registry() {
    static TClassRegistry* r = new TClassRegistry;  // never destroyed: objects may die at exit
    return *r;
}

// Returns a copy, so the caller can run the factory after releasing the registry lock.
std::optional<TAutoFactory> FindBuiltIn(TClassRegistry& r, const std::string& className) {
    for (auto& [name, factory] : r.BuiltIn)
        if (SameText(name, className)) return factory;
    return std::nullopt;
}

struct TFileEntry {
    std::string Library;  // as written
    std::string Entry;
};

// Reads the whole file on every call. A missing file answers nothing, as an unlisted class does.
// Lines starting with ';' or '#' are skipped, and the first matching key in a [Classes] section
// wins. A later section header ends the [Classes] section.
std::optional<TFileEntry> FindInClassFile(const std::string& fileName, const std::string& className) {
    std::ifstream in(fileName);
    if (!in) return std::nullopt;
    std::string line;
    bool inClasses = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // The section name is trimmed, so "[ Classes ]" also counts; a header without ']'
            // turns the section off.
            inClasses = close != std::string::npos && SameText(Trim(line.substr(1, close - 1)), "Classes");
            continue;
        }
        if (!inClasses) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (!SameText(Trim(line.substr(0, eq)), className)) continue;
        std::string value = Trim(line.substr(eq + 1));
        // The last ';' splits the value: "S_PKG/R.so;Create" gives library "S_PKG/R.so" and entry
        // "Create".
        size_t semi = value.rfind(';');
        if (semi == std::string::npos)
            throw EOleError("The class file \"" + fileName + "\" lists class \"" + className +
                            "\" without an entry point: write <library>;<entry>");
        return TFileEntry{Trim(value.substr(0, semi)), Trim(value.substr(semi + 1))};
    }
    return std::nullopt;
}

// If /proc/self/exe cannot be read, the answer is ".". Its parent path is empty, so ClassFileName
// then answers a bare "Classes.ini" relative to the working directory.
std::string ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

// Loads the library of a class-file entry by the platform's rules (a ".dll" name stands for the
// ".so" of the same base name, found ignoring case: the installed loader, LibraryLoader.h). A bare
// name that is not beside the class file is searched like any library: beside the calling
// module, the installation, the system.
void* LoadClassLibrary(const std::string& path, const std::string& written, std::string& error) {
    const TLibraryLoader& loader = InstalledLibraryLoader();
    void* h = loader.Load(path, error);
    // Only a written name without '/' is retried through the loader's search; when both attempts
    // fail, the error joins both messages with "; ".
    if (!h && written.find('/') == std::string::npos) {
        std::string first = error;
        h = loader.Load(written, error);
        if (!h) error = first + "; " + error;
    }
    return h;
}

// The path is built step by step. With class file "/opt/x/Classes.ini" and library "S_PKG\R.so",
// the backslash becomes '/', and the relative path resolves to "/opt/x/S_PKG/R.so". It is then
// normalized, so different spellings of one file share a cache entry.
TAutoObjectPtr CreateFromFile(const std::string& className, const std::string& classFile, const TFileEntry& entry) {
    std::string libText = entry.Library;  // may be written with '\\'
    for (auto& c : libText)
        if (c == '\\') c = '/';
    std::filesystem::path lib(libText);
    if (lib.is_relative()) lib = std::filesystem::path(classFile).parent_path() / lib;
    std::string path = lib.lexically_normal().string();

    void* handle = nullptr;
    {
        TClassRegistry& r = Registry();
        // The lock covers the load itself, so two threads creating classes from one library load
        // it once.
        std::lock_guard<std::mutex> g(r.Lock);
        auto it = r.Libraries.find(path);
        if (it != r.Libraries.end()) {
            handle = it->second;
        } else {
            std::string error;
            handle = LoadClassLibrary(path, libText, error);
            if (!handle)
                throw EOleError("Cannot create \"" + className + "\": its library \"" + path +
                                "\" (from " + classFile + ") cannot be loaded: " + error);
            r.Libraries[path] = handle;
        }
    }
    auto entryPoint = reinterpret_cast<TAutoClassEntry>(InstalledLibraryLoader().Entry(handle, entry.Entry));
    if (!entryPoint)
        throw EOleError("Cannot create \"" + className + "\": the library \"" + path + "\" has no entry \"" +
                        entry.Entry + "\" (check " + classFile + ")");
    TAutoObject* raw = nullptr;
    try {
        raw = entryPoint();
    } catch (const std::exception& e) {
        throw EOleError("Cannot create \"" + className + "\": " + e.what());
    }
    if (!raw) throw EOleError("Cannot create \"" + className + "\": its entry \"" + entry.Entry + "\" returned no object");
    // The returned pointer takes ownership of the object the entry made.
    return TAutoObjectPtr(raw);
}

}  // namespace

// A repeated name replaces the factory in place; the stored spelling and the position of the first
// registration remain.
void RegisterAutoClass(const std::string& className, TAutoFactory factory) {
    TClassRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    for (auto& [name, f] : r.BuiltIn)
        if (SameText(name, className)) {
            f = std::move(factory);
            return;
        }
    r.BuiltIn.emplace_back(className, std::move(factory));
}

void UnregisterAutoClass(const std::string& className) {
    TClassRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    std::erase_if(r.BuiltIn, [&](auto& item) { return SameText(item.first, className); });
}

// Empty environment values count as unset. Otherwise, an executable at /opt/stage/bin/app gives
// /opt/stage/Classes.ini.
std::string ClassFileName() {
    if (const char* f = std::getenv("XQ_CLASSES"); f && *f) return f;
    if (const char* i = std::getenv("XQ_INSTALL"); i && *i) return (std::filesystem::path(i) / "Classes.ini").string();
    return (std::filesystem::path(ExecutableFolder()).parent_path() / "Classes.ini").string();
}

// A class listed in the file counts as registered even if its library cannot be loaded.
bool IsAutoClassRegistered(const std::string& className) {
    {
        TClassRegistry& r = Registry();
        std::lock_guard<std::mutex> g(r.Lock);
        if (FindBuiltIn(r, className)) return true;
    }
    return FindInClassFile(ClassFileName(), className).has_value();
}

// The factory runs after the lock is released, so it may itself register classes or create objects
// without deadlock.
TAutoObjectPtr CreateOleObject(const std::string& className) {
    std::optional<TAutoFactory> factory;
    {
        TClassRegistry& r = Registry();
        std::lock_guard<std::mutex> g(r.Lock);
        factory = FindBuiltIn(r, className);
    }
    TAutoObjectPtr object;
    if (factory) {
        try {
            object = (*factory)();
        } catch (const EOleError&) {
            throw;
        } catch (const std::exception& e) {
            throw EOleError("Cannot create \"" + className + "\": " + e.what());
        }
        if (!object) throw EOleError("Cannot create \"" + className + "\": its factory returned no object");
    } else {
        std::string classFile = ClassFileName();
        auto entry = FindInClassFile(classFile, className);
        if (!entry)
            throw EOleError("Invalid class string: class \"" + className +
                            "\" is not registered (neither built in nor listed in " + classFile +
                            "); install the component that provides it");
        object = CreateFromFile(className, classFile, *entry);
    }
    // A name the object reports itself is kept; otherwise the requested spelling becomes its class
    // name.
    if (object->ClassName().empty()) object->SetClassName(className);
    return object;
}

}  // namespace plat
