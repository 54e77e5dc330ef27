// Automation objects: late-bound calls, by-reference write-back, errors crossing a call, and
// creation by class name from built-in registrations and the installation's class file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Automation.h"
#include "platform/core/LibraryLoader.h"

using namespace plat;

namespace {

// A small stand-in for a server object.
class TCounter : public TDispatchObject {
public:
    // TCounter registers every member under the class name "Test.Counter", which the error cases
    // below expect both as the exception Source and inside the messages.
    TCounter() : TDispatchObject("Test.Counter") {
        // Get(0, 1) uses 1 when no first argument is given, so from 0 a bare call gives 1, a call
        // with 5 then gives 6, and the string "2" converts through AsInteger to make 8.
        RegisterMethod("NextValue", [this](TAutoArgs& a) {
            fValue += a.Get(0, 1).AsInteger();
            return Variant(fValue);
        });
        // GetRange(ByRef first, ByRef last): answers through its by-reference arguments.
        RegisterMethod("GetRange", [this](TAutoArgs& a) {
            // Out writes through to the caller's variable only when the caller passed Ref(...); a
            // call with no arguments fails here with "Argument 1 of \"GetRange\" is missing".
            a.Out(0) = fValue;
            a.Out(1) = VarArrayOf({fValue, fValue + 1});
            return Variant(true);
        });
        // a[0] has no default, so calling Fail without arguments gives the missing-argument error
        // rather than the locked-table message.
        RegisterMethod("Fail", [](TAutoArgs& a) -> Variant {
            throw EDatabaseError("table " + a[0].AsString() + " is locked");
        });
        // Throwing something that is not an exception still reaches the caller, as a generic "...
        // failed" automation error with code 0.
        RegisterMethod("FailBadly", [](TAutoArgs&) -> Variant { throw 42; });
        // Value is read-write, and the setter stores whatever AsInteger makes of the assigned
        // value.
        RegisterProperty("Value", [this] { return Variant(fValue); },
                         [this](const Variant& v) { fValue = v.AsInteger(); });
        // Name has no setter, so assigning it raises the "cannot be assigned" error.
        RegisterProperty("Name", [] { return Variant("counter"); });
        // Item reads as twice its index (Item[21] is 42), and its setter receives the index and
        // then the value, storing their sum (Item[3] := 4 leaves Value at 7).
        RegisterIndexedProperty(
            "Item", [](TAutoArgs& a) { return Variant(a[0].AsInteger() * 2); },
            [this](TAutoArgs& a) {
                fValue = a[0].AsInteger() + a[1].AsInteger();
                return Variant();
            });
    }

private:
    // Every member of the object shares this one value, and because it starts at 0 the first
    // NextValue answers 1.
    int fValue = 0;
};

}  // namespace

// Member lookup ignores case, so NextValue, nextvalue and NEXTVALUE all reach the same method, and
// each call adds to the same running value.
TEST(Automation, CallsByNameIgnoreCase) {
    auto counter = std::make_shared<TCounter>();
    Variant obj{TAutoObjectPtr(counter)};
    EXPECT_EQ(OleCall(obj, "NextValue").AsInteger(), 1);
    EXPECT_EQ(OleCall(obj, "nextvalue", {5}).AsInteger(), 6);
    EXPECT_EQ(counter->Call("NEXTVALUE", {Variant("2")}).AsInteger(), 8);
    OlePut(obj, "value", 40);
    EXPECT_EQ(OleGet(obj, "Value").AsInteger(), 40);
    EXPECT_EQ(OleGet(obj, "Item", {21}).AsInteger(), 42);
    std::vector<TVarArg> put{3, 4};  // Item[3] := 4: the value comes last
    // A PropertyPut through Invoke takes the index and the value in one argument list and sets
    // Value to 3 + 4.
    counter->Invoke("Item", TInvokeKind::PropertyPut, put);
    EXPECT_EQ(counter->Get("Value").AsInteger(), 7);
    // Late binding cannot tell obj.Name from obj.Name(): a getter answers a method call too.
    EXPECT_EQ(counter->Call("Name").AsString(), "counter");
    // HasMember ignores case in the same way as calls do.
    EXPECT_TRUE(counter->HasMember("NAME"));
    EXPECT_FALSE(counter->HasMember("Nope"));
}

TEST(Automation, ByReferenceArgumentsAreWrittenBack) {
    auto counter = std::make_shared<TCounter>();
    counter->Put("Value", 9);
    // range receives the whole array as a single variable.
    Variant first, range, byValue = "unchanged";
    EXPECT_TRUE(counter->Call("GetRange", {Ref(first), Ref(range)}).AsBoolean());
    EXPECT_EQ(first.AsInteger(), 9);
    EXPECT_EQ(range, VarArrayOf({9, 10}));
    // By value: the callee writes only its own copy.
    counter->Call("GetRange", {byValue, Ref(range)});
    EXPECT_EQ(byValue.AsString(), "unchanged");
}

// Each case must raise EOleException whose message contains the expected text, whose ErrorCode
// matches and whose Source is the object's class name.
TEST(Automation, ErrorsReachTheCallerAsAutomationErrors) {
    Variant obj{TAutoObjectPtr(std::make_shared<TCounter>())};
    struct Case {
        std::function<void()> call;
        std::string message;
        int code;
    };
    // Errors thrown inside a method carry code 0, while the lookup, assignment and
    // missing-argument errors carry their own non-zero codes.
    const Case cases[] = {
        {[&] { OleCall(obj, "Fail", {"CMSME"}); }, "table CMSME is locked", 0},
        {[&] { OleCall(obj, "FailBadly"); }, "\"FailBadly\" on automation object \"Test.Counter\" failed", 0},
        {[&] { OleCall(obj, "Missing", {1}); }, "Method \"Missing\" is not supported by automation object \"Test.Counter\"",
         static_cast<int>(0x80020006u)},
        {[&] { OleGet(obj, "Missing"); }, "Property \"Missing\" is not supported", static_cast<int>(0x80020006u)},
        {[&] { OlePut(obj, "Name", "x"); }, "Property \"Name\" of automation object \"Test.Counter\" cannot be assigned",
         static_cast<int>(0x80020003u)},
        {[&] { OleCall(obj, "GetRange"); }, "Argument 1 of \"GetRange\" is missing", static_cast<int>(0x8002000Fu)},
        {[&] { OleCall(obj, "Fail"); }, "Argument 1 of \"Fail\" is missing", static_cast<int>(0x8002000Fu)},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call returns normally.
            ADD_FAILURE() << "no error, wanted: " << c.message;
        } catch (const EOleException& e) {
            // The check uses find, so messages may carry more text around the expected part.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(e.ErrorCode, c.code) << e.what();
            EXPECT_EQ(e.Source, "Test.Counter");
        }
    }
}

TEST(Automation, CallingThroughAVariantWithoutAnObjectRaises) {
    // An empty Variant holds no object and fails as a type cast, whereas a Variant holding a null
    // object pointer raises EOleError.
    EXPECT_THROW(OleCall(Variant(), "X"), EVariantTypeCastError);
    EXPECT_THROW(OleCall(Variant(TAutoObjectPtr()), "X"), EOleError);
}

// ---- class registry ------------------------------------------------------------------------

class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep each test's folder, and so its class file, apart
        // from any other test's.
        fFolder = std::filesystem::temp_directory_path() /
                  ("xq-classes-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(fFolder);
        fClassFile = (fFolder / "Classes.ini").string();
        // XQ_CLASSES points the core at this test's class file in place of the installation's.
        setenv("XQ_CLASSES", fClassFile.c_str(), 1);
    }
    void TearDown() override {
        // Clearing the variable keeps later tests, such as ClassFileLocation, on the default
        // lookup.
        unsetenv("XQ_CLASSES");
        std::filesystem::remove_all(fFolder);
    }
    // Each call overwrites the whole class file.
    void WriteClassFile(const std::string& text) { std::ofstream(fClassFile) << text; }
    std::string ErrorOf(const std::string& className) {
        try {
            CreateOleObject(className);
        } catch (const EOleError& e) {
            return e.what();
        }
        // An empty string means creation succeeded, so any expectation searching it for a message
        // fails.
        return "";
    }

    std::filesystem::path fFolder;
    std::string fClassFile;
};

TEST_F(ClassRegistryTest, BuiltInClassIsCreatedByNameIgnoringCase) {
    RegisterAutoClass("Test.Counter", [] { return std::make_shared<TCounter>(); });
    Variant obj = CreateOleObject("test.COUNTER");
    EXPECT_TRUE(obj.IsObject());
    EXPECT_EQ(OleCall(obj, "NextValue").AsInteger(), 1);
    EXPECT_TRUE(IsAutoClassRegistered("Test.Counter"));
    // A nameless object takes the class name it was created by.
    RegisterAutoClass("Test.Anonymous", [] { return std::make_shared<TDispatchObject>(); });
    // A TDispatchObject built without a name takes the name the class was registered under.
    EXPECT_EQ(CreateOleObject("Test.Anonymous")->ClassName(), "Test.Anonymous");
    // Unregistering keeps these classes from lingering into other tests.
    UnregisterAutoClass("Test.Counter");
    UnregisterAutoClass("Test.Anonymous");
    EXPECT_FALSE(IsAutoClassRegistered("Test.Counter"));
}

TEST_F(ClassRegistryTest, UnknownClassNamesTheClass) {
    std::string message = ErrorOf("Nobody.Home");
    // The message names both the class and the class file that was searched.
    EXPECT_NE(message.find("class \"Nobody.Home\" is not registered"), std::string::npos) << message;
    EXPECT_NE(message.find(fClassFile), std::string::npos) << message;
}

TEST_F(ClassRegistryTest, ClassFileEntriesThatCannotBeLoadedSayWhy) {
    // The stage of this build, also when the test runs by hand without XQ_STAGE.
    const char* stage = std::getenv("XQ_STAGE");
    // Falls back to the compile-time XQ_STAGE_DIR when XQ_STAGE is unset or empty.
    std::string platformLib = std::string(stage && *stage ? stage : XQ_STAGE_DIR) + "/lib/libplatform.so";
    // Only the [Classes] entry for Test.Missing is used, which is why the error names
    // ext/Missing.dll: spaces around "=" and ";" are trimmed, and the relative path is resolved
    // against the class file's folder with the backslash read as a separator.
    WriteClassFile("; installation classes\n"
                   "[Other]\nTest.Missing=nowhere.so;Create\n"
                   "[Classes]\n"
                   "Test.Missing = ext\\Missing.dll ; CreateMissing\n"
                   "Test.NoEntry=" + platformLib + ";NoSuchEntry\n"
                   "Test.NoSemicolon=ext/x.so\n");
    // A file entry counts as registered even before its library is loaded, and the lookup ignores
    // case.
    EXPECT_TRUE(IsAutoClassRegistered("test.missing"));
    std::string missing = ErrorOf("Test.Missing");
    EXPECT_NE(missing.find((fFolder / "ext/Missing.dll").string()), std::string::npos) << missing;
    EXPECT_NE(missing.find("cannot be loaded"), std::string::npos) << missing;
    EXPECT_NE(ErrorOf("Test.NoSemicolon").find("without an entry point"), std::string::npos);
    // The missing-entry case is checked only when XQ_STAGE is set.
    if (stage) {
        std::string noEntry = ErrorOf("Test.NoEntry");
        EXPECT_NE(noEntry.find("has no entry \"NoSuchEntry\""), std::string::npos) << noEntry;
    }
}

TEST_F(ClassRegistryTest, ClassFromALibraryListedInTheClassFile) {
    // The probe library is built beside the test executables (tests/platform/core/testlib).
    std::filesystem::path probe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "AutoProbe.so";
    // The test is skipped when the probe library has not been built.
    if (!std::filesystem::exists(probe)) GTEST_SKIP() << probe << " is not built";
    std::filesystem::create_directories(fFolder / "ext");
    // The copy lets the class file name the library relative to its own folder.
    std::filesystem::copy_file(probe, fFolder / "ext" / "AutoProbe.so");
    // Written with the Windows name and separator, relative to the class file's folder.
    WriteClassFile("[Classes]\nTest.AutoProbe=ext\\AutoProbe.dll;CreateAutoProbe\n");
    Variant value = 21;
    {
        Variant obj = CreateOleObject("test.autoprobe");
        // The object takes the class name in the spelling that was requested, not the spelling in
        // the file.
        EXPECT_EQ(obj.AsObject()->ClassName(), "test.autoprobe");  // as it was asked for
        // The test expects Twice to double the by-reference argument from 21 to 42 and to answer
        // "AutoProbe".
        EXPECT_EQ(OleCall(obj, "Twice", {Ref(value)}).AsString(), "AutoProbe");
        EXPECT_EQ(value.AsInteger(), 42);
    }
    // The library stays loaded: a second object after the first is gone works alike.
    Variant again = CreateOleObject("Test.AutoProbe");
    EXPECT_EQ(OleCall(again, "Twice", {Ref(value)}).AsString(), "AutoProbe");
    EXPECT_EQ(value.AsInteger(), 84);
}

// The core loads class libraries only through the loader the system floor installs: a loader put
// in its place is asked for the class file's path and then for the bare name, its reasons reach
// the caller, and the entry it finds makes the object.
TEST_F(ClassRegistryTest, ClassLibrariesLoadThroughTheInstalledLoader) {
    // TRestore puts the previous loader back when it is destroyed, however the test ends.
    struct TRestore {
        TLibraryLoader Saved = InstalledLibraryLoader();
        ~TRestore() { SetLibraryLoader(Saved); }
    } restore;
    std::vector<std::string> asked;
    // Being static, the variable keeps a fixed address, which serves as the library handle that
    // the entry lookup checks against.
    static int library = 0;  // any address stands for a loaded library
    bool load = false;
    // The first function loads a library by name and fills error when it refuses; the second finds
    // an entry in a loaded handle.
    SetLibraryLoader({[&](const std::string& name, std::string& error) -> void* {
                          asked.push_back(name);
                          if (load) return &library;
                          error = "refused " + name;
                          return nullptr;
                      },
                      [](void* lib, const std::string& entry) -> void* {
                          if (lib != &library || entry != "MakeCounter") return nullptr;
                          // Unary + turns the captureless lambda into a function pointer, which is
                          // then cast to void* the way a found entry would be.
                          return reinterpret_cast<void*>(+[]() -> TAutoObject* { return new TCounter; });
                      }});
    WriteClassFile("[Classes]\nTest.Injected=Injected.dll;MakeCounter\n");
    std::string path = (fFolder / "Injected.dll").string();
    std::string refused = ErrorOf("Test.Injected");
    // When loading is refused, the loader is asked first for the path beside the class file and
    // then for the bare name.
    EXPECT_EQ(asked, (std::vector<std::string>{path, "Injected.dll"}));
    // The reasons from both attempts are joined with "; " in the message.
    EXPECT_NE(refused.find("refused " + path + "; refused Injected.dll"), std::string::npos) << refused;
    load = true;
    asked.clear();
    Variant obj = CreateOleObject("Test.Injected");
    // Once the first attempt succeeds, the bare name is never tried.
    EXPECT_EQ(asked, std::vector<std::string>{path});
    EXPECT_EQ(OleCall(obj, "NextValue").AsInteger(), 1);
}

// XQ_CLASSES wins, then XQ_INSTALL with Classes.ini appended, then the folder above the
// executable's folder.
TEST(ClassFileLocation, EnvironmentDecides) {
    setenv("XQ_CLASSES", "/x/y/My.ini", 1);
    EXPECT_EQ(ClassFileName(), "/x/y/My.ini");
    unsetenv("XQ_CLASSES");
    setenv("XQ_INSTALL", "/opt/inst", 1);
    EXPECT_EQ(ClassFileName(), "/opt/inst/Classes.ini");
    unsetenv("XQ_INSTALL");
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    // For an executable at /a/bin/test, for example, this gives /a/Classes.ini.
    EXPECT_EQ(ClassFileName(), (exe.parent_path().parent_path() / "Classes.ini").string());
}

TEST(Automation, AVariantTakesAnyObjectClass) {
    auto counter = std::make_shared<TCounter>();
    // A shared_ptr to any object class converts directly to a Variant of type varDispatch that
    // holds the same object.
    Variant obj = counter;  // no cast to TAutoObjectPtr needed
    EXPECT_EQ(obj.VarType(), varDispatch);
    EXPECT_EQ(obj.AsObject(), counter);
    // OleCall also accepts the object pointer itself.
    EXPECT_EQ(OleCall(counter, "NextValue").AsInteger(), 1);
}
