/*
 * Builds the pieces that TFormFixture joins: a temporary installation whose server class is
 * registered in process, a host application object whose services record every call in one shared
 * list, and a test form class swapped in for the base form class. The fixture's members are made
 * in the order Install, Host, UseForm, so GetController builds a TfrmXQTTest against that
 * installation and host. The form is then initialised with Params(5) and its logs are cleared.
 * Teardown runs in reverse: the controller goes first, then the form class, the host and the
 * installation.
 */
#include "optionform/support/OptionFormSupport.h"

#include <cstdlib>
#include <fstream>

#include "platform/core/VariantJson.h"
#include "server/ServerSettings.h"
#include "server/dmReportCounter.h"

using namespace plat;

namespace xqtest {

namespace fs = std::filesystem;

// The call is recorded before the member is looked up, so unknown names still appear in Calls, and
// an argument that cannot be written as JSON shows as ?. Members match without regard to case, and
// the first match answers.
Variant TTestService::DoInvoke(const std::string& name, TInvokeKind kind, TVarArgs args) {
    std::string line = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) line += ", ";
        try {
            line += VariantToJson(args[i].Value());
        } catch (const std::exception&) {
            line += "?";
        }
    }
    fCalls->push_back(line + ")");
    for (auto& [member, fn] : Members) {
        if (SameText(member, name)) {
            TAutoArgs a(args, name);
            return fn(a);
        }
    }
    UnknownMember(name, kind);
}

// Keeps the calls that start with prefix, in call order; rfind at position 0 tests only the start.
std::vector<std::string> TTestHost::CallsOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : Calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

// All four services share Calls, so CallsOf sees one ordered record across them. By default, the
// program master row for XQTR37 answers lookups.
TTestHost::TTestHost() {
    App = std::make_shared<TTestService>("VantorWorkCenter.Manager", &Calls);
    Counter = std::make_shared<TTestService>("Counter", &Calls);
    Validator = std::make_shared<TTestService>("Validator", &Calls);
    LookupWindow = std::make_shared<TTestService>("F2Window", &Calls);
    Rows["ADMMB/01/XQTR37"] = VarArrayOf({Variant("费用预算表"), Variant("1"), Variant("2"), Variant("3"), Variant("Y")});
    App->Members["Com_Counter"] = [this](TAutoArgs&) { return Variant(Counter); };
    App->Members["Com_Validator"] = [this](TAutoArgs&) { return Variant(Validator); };
    App->Members["Com_F2Window"] = [this](TAutoArgs&) { return Variant(LookupWindow); };
    // The key is type plus id, e.g. I + 000004. Without an entry the answer is I000004:%s, which
    // the form then formats with its argument.
    App->Members["GetMessage"] = [this](TAutoArgs& a) {
        const std::string key = a[0].AsString() + a[1].AsString();
        auto it = Messages.find(key);
        return Variant(it != Messages.end() ? it->second : key + ":%s");
    };
    App->Members["CallHelp"] = [](TAutoArgs&) { return Variant(); };
    App->Members["GetFileList"] = [this](TAutoArgs&) { return Variant(FileListAnswer); };
    // Answers a 2 x n array, with keys in row 0 and values in row 1, in the map's key order.
    Counter->Members["GetSysInfo"] = [this](TAutoArgs&) {
        const int n = static_cast<int>(SysInfo.size());
        Variant v = VarArrayCreate({0, 1, 0, n - 1}, varVariant);
        int i = 0;
        for (auto& [k, val] : SysInfo) {
            v.At(0, i) = k;
            v.At(1, i) = val;
            ++i;
        }
        return v;
    };
    // Echoes its first two arguments as a pair.
    Counter->Members["GetCounter"] = [](TAutoArgs& a) { return VarArrayOf({a[0], a.Get(1)}); };
    // CheckValue and QueryData share this. The key is lookup/sub/first key, where the first key is
    // the first element when argument 3 is an array. A found row is written into by-reference
    // argument 4 and true is returned; otherwise the answer is false.
    auto check = [this](TAutoArgs& a) {
        const Variant& keys = a[3];
        const std::string first = keys.IsArray() ? VarToStr(keys[keys.LowBound()]) : VarToStr(keys);
        auto it = Rows.find(a[0].AsString() + "/" + a[1].AsString() + "/" + first);
        if (it == Rows.end()) return Variant(false);
        a.Out(4) = it->second;
        return Variant(true);
    };
    Validator->Members["CheckValue"] = check;
    Validator->Members["QueryData"] = check;
    LookupWindow->Members["F2GetData"] = [this](TAutoArgs&) { return F2Answer; };
    LookupWindow->Members["ShowInputDay"] = [this](TAutoArgs&) { return InputDayAnswer; };
    LookupWindow->Members["GetPhrase"] = [](TAutoArgs&) { return Variant("phrase"); };
}

TTestInstall::TTestInstall(const std::string& extraClientIni, const std::string& uiCodePage) {
    std::string pattern = (fs::temp_directory_path() / "xq-form-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created directory.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    fDir = pattern;
    fs::create_directories(fDir / "Data");
    fs::create_directories(fDir / "Log");
    // XQ_STAGE overrides the build's stage directory, and a failed link is ignored through ec.
    const char* stage = std::getenv("XQ_STAGE");
    const fs::path ext = fs::path(stage ? stage : XQ_STAGE_DIR) / "ext";
    std::error_code ec;
    fs::create_directory_symlink(ext, fDir / "ext", ec);
    std::ofstream(fDir / "OrreryC.ini") << "[CodePage]\nUICodePage=" << uiCodePage << "\nDBCodePage=936\n"
                                           "[Server Information]\nComputerName=127.0.0.1\nServerPort=2211\n"
                                        << extraClientIni;
    std::ofstream(fDir / "OrreryS.ini") << "[DBE Setting]\nMainDBType=SQLITE\nMainDBName=ReportCounterS.db\n";
    // registry.ini points both the client and the server paths at the installation.
    std::ofstream(fDir / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\QMB\\Orrery]\nClientPath=" << Dir()
                                         << "\nServerPath=" << Dir() << "\nProfileType=0\n";
    ::setenv("XQ_REGISTRY", Path("registry.ini").c_str(), 1);
    const std::string dir = Dir();
    // Each creation of the server class builds a report-counter module over this installation's
    // settings, with a callback that ignores its text.
    RegisterAutoClass(rcs::kServerClassName, [dir]() -> TAutoObjectPtr {
        auto context = rcs::MakeServerContext(rcs::TServerSettings::FromInstallation(dir), [](const std::string&) {});
        return std::make_shared<rcs::TdmReportCounter>(context, true);
    });
}

// Overwrites the client file with a server on port 1, dropping any extra lines.
void TTestInstall::UnreachableServer() {
    std::ofstream(fDir / "OrreryC.ini") << "[CodePage]\nUICodePage=936\n[Server Information]\nComputerName=localhost\n"
                                           "ServerPort=1\n";
}

void TTestInstall::ServerIni(const std::string& extra) {
    std::ofstream(fDir / "OrreryS.ini") << "[DBE Setting]\nMainDBType=SQLITE\nMainDBName=ReportCounterS.db\n" << extra;
}

// Undoes the constructor: it removes the class registration and the environment variable, then the
// directory, ignoring removal errors.
TTestInstall::~TTestInstall() {
    UnregisterAutoClass(rcs::kServerClassName);
    ::unsetenv("XQ_REGISTRY");
    std::error_code ec;
    fs::remove_all(fDir, ec);
}

// Registers the test form's controls and handlers by name with the platform class info.
PLAT_REGISTER_CLASS(TfrmXQTTest, qm::TfrmBaseGene) {
    PLAT_FIELD(ed05);
    PLAT_FIELD(sp03);
    PLAT_FIELD(chk07);
    PLAT_FIELD(ed08);
    PLAT_FIELD(mmo01);
    PLAT_FIELD(grd01);
    PLAT_FIELD(cbo01);
    PLAT_FIELD(tsOption3);
    PLAT_FIELD(ed09);
    PLAT_METHOD(btnOkClick);
    PLAT_METHOD(btnCancelClick);
    PLAT_METHOD(ed09Exit);
    PLAT_METHOD(btnPeriodClick);
}

// The base settings are applied first, and then the server name is set to the report server class.
void TfrmXQTTest::PrepareConnection(TSocketConnection* Connection) {
    qm::TfrmBaseGene::PrepareConnection(Connection);
    Connection->SetServerName(qm::ReportServerClass);
}

// Counts the calls and keeps the last mode instead of running one, and always succeeds.
bool TfrmXQTTest::RunHostMode(int32_t Mode) {
    ++HostModes;
    LastHostMode = Mode;
    return true;
}

void TfrmXQTTest::AfterRestoreControl(TComponent* Control, const std::string& Value) {
    Restored.push_back(Control->Name() + "=" + Value);
}

void TfrmXQTTest::btnOkClick(TObject* Sender) {
    qm::TfrmBaseGene::btnOkClick(Sender);
    ++OkClicks;
}

// ResultCode is set after the base handler, so 2 overrides any value it left.
void TfrmXQTTest::btnCancelClick(TObject* Sender) {
    qm::TfrmBaseGene::btnCancelClick(Sender);
    ResultCode = 2;
}

void TfrmXQTTest::ed09Exit(TObject*) { ++Exits09; }
void TfrmXQTTest::btnPeriodClick(TObject*) { ++PeriodClicks; }

// Swaps the class the controller builds its form from; the destructor puts the saved class back.
TUseTestForm::TUseTestForm() : Saved(qm::frmBaseGeneClass) { qm::frmBaseGeneClass = &TfrmXQTTest::StaticClass(); }
TUseTestForm::~TUseTestForm() { qm::frmBaseGeneClass = Saved; }

PLAT_REGISTER_CLASS(TNotifySink, TObject) { PLAT_METHOD(OnNotify); }

// At the destroying notification, the sender is taken as a controller and its ResultCode is kept.
void TNotifySink::OnNotify(int32_t Code, TObject* Sender) {
    Codes.push_back(Code);
    if (Code == qm::NOTIFY_DESTROYING) ResultCodeAt304 = static_cast<qm::TDLLBaseController*>(Sender)->ResultCode;
}

// Clears the transcript and installs a driver that clicks the component named Button when it is a
// TButton. The driver it replaces is kept and reinstalled on destruction.
TDialogAnswers::TDialogAnswers(std::string button) : Button(std::move(button)) {
    ClearDialogTranscript();
    fSaved = HeadlessWidgetSet()->SetModalDriver([this](TCustomForm& form) {
        if (TComponent* b = form.FindComponent(Button)) {
            if (auto* btn = dynamic_cast<TButton*>(b)) btn->Click();
        }
    });
}

TDialogAnswers::~TDialogAnswers() { HeadlessWidgetSet()->SetModalDriver(fSaved); }

// The five defaults are cut to n, or padded with empty Variants when n is above 5; for example,
// Params(3) is [U01, C01, DB01].
Variant Params(int n) {
    std::vector<Variant> all{Variant("U01"), Variant("C01"), Variant("DB01"), Variant(int32_t(0)), Variant(int32_t(0))};
    all.resize(n);
    return VarArrayOf(all);
}

}  // namespace xqtest

namespace xqtest {

// Install, Host and UseForm are built before this body runs, so the controller finds the test form
// class and the registered server. A nonzero Initialize result throws. ProcessMessages runs
// pending work before the logs, calls and transcript are cleared.
TFormFixture::TFormFixture(bool show, const std::string& uiCodePage) : Install("", uiCodePage) {
    Controller.reset(GetController());
    Controller->AppObject = Host.AppObject();
    if (Controller->Initialize(Params(5)) != 0) throw std::runtime_error("the test form did not initialise");
    Form = static_cast<TfrmXQTTest*>(static_cast<qm::TDLLRPCtrller*>(Controller.get())->Form);
    if (show) Controller->SetVisible(true);
    Application->ProcessMessages();
    Form->MessageCodes.clear();
    Form->MessageTexts.clear();
    Host.Calls.clear();
    ClearDialogTranscript();
}

// The controller and its form go before the members, while the host, the test form class and the
// installation still exist; ProcessMessages then runs whatever the destruction left pending.
TFormFixture::~TFormFixture() {
    Controller.reset();
    Application->ProcessMessages();
}

}  // namespace xqtest
