#pragma once
// Fixtures of the scheduling tests: a throw-away client installation whose server address runs the
// real application server in process (behind a proxy that records every call), a host
// application object answering the module's calls from a few settings, and a small report form
// on the job layer (a date range panel, a date edit, a code edit and a check box).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/SelectPnl.h"
#include "environment/LibStrs.h"
#include "platform/core/Automation.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "platform/widgets/Dialogs.h"
#include "platform/classes/Resources.h"
#include "platform/headless/HeadlessWidgetSet.h"
#include "platform/widgets/Mask.h"
#include "scheduling/BaseOpt.h"
#include "scheduling/QmNotify.h"
#include "server/ServerSettings.h"
#include "server/dmReportCounter.h"

namespace schedtest {

using namespace plat;
using namespace qm;
namespace fs = std::filesystem;

// The host application object and its three services in one object.
class TTestHost : public TDispatchObject {
public:
    std::map<std::string, std::string> SysInfo{{"Sys001", "1"}, {"Sys002", "/"}, {"QMB002", "DEMO"}};
    std::set<std::string> ExistingSchemes;  // names the scheme check finds
    std::string PortalStartup = "N", PortalServiceUrl;
    std::string PickedDate;                // what the date picker answers
    std::vector<Variant> SchemeChecks;     // keys of every "GENES" check
    std::vector<std::string> SqlAsked;

    TTestHost() : TDispatchObject("VantorWorkCenter.Manager") {
        for (const char* service : {"Com_Counter", "Com_Validator", "Com_F2Window"})
            RegisterMethod(service, [this](TAutoArgs&) { return Variant(shared_from_this()); });
        // A recognisable text with room for every argument.
        RegisterMethod("GetMessage", [](TAutoArgs& a) {
            return Variant(a[0].AsString() + a[1].AsString() + ":%s|%s");
        });
        RegisterMethod("GetSysInfo", [this](TAutoArgs&) {
            Variant v = VarArrayCreate({0, 1, 0, static_cast<int>(SysInfo.size()) - 1});
            int i = 0;
            for (const auto& [k, val] : SysInfo) {
                v.At(0, i) = Variant(k);
                v.At(1, i) = Variant(val);
                ++i;
            }
            return v;
        });
        RegisterMethod("GetCounter", [this](TAutoArgs& a) {
            const std::string sql = a[1][0].AsString();
            SqlAsked.push_back(sql);
            const std::string& value = sql.find("StartupPortal") != std::string::npos ? PortalStartup : PortalServiceUrl;
            return VarArrayOf({VarArrayOf({Variant(value)})});
        });
        auto check = [this](TAutoArgs& a) {
            const std::string lookup = a[0].AsString();
            if (lookup == "ADMMB") {
                a.Out(4) = VarArrayOf({Variant("费用预算表"), Variant(""), Variant(""), Variant(""), Variant("N")});
                return Variant(true);
            }
            if (lookup == "GENES") {
                SchemeChecks.push_back(a[3]);
                return Variant(ExistingSchemes.count(a[3][0].AsString()) > 0);
            }
            return Variant(false);
        };
        RegisterMethod("CheckValue", check);
        RegisterMethod("QueryData", check);
        RegisterMethod("ShowInputDay", [this](TAutoArgs&) { return Variant(PickedDate); });
        RegisterMethod("F2GetData", [](TAutoArgs&) { return Variant(); });
    }
};

// The real server object behind a proxy that keeps every call; `RequestAnswer`, when set,
// answers Request in place of the server (answers the server never gives).
class TRecordingServer : public TAutoObject {
public:
    struct TCall {
        std::string Name;
        std::vector<Variant> Args;
    };
    explicit TRecordingServer(TAutoObjectPtr inner) : TAutoObject(rcs::kServerClassName), fInner(std::move(inner)) {}
    std::vector<TCall> Calls;
    const Variant* RequestAnswer = nullptr;
    Variant Answer;

    std::vector<Variant> Requests() const {
        std::vector<Variant> r;
        for (const TCall& c : Calls)
            if (SameText(c.Name, "Request")) r.push_back(c.Args.at(0));
        return r;
    }

protected:
    Variant DoInvoke(const std::string& name, TInvokeKind kind, TVarArgs args) override {
        TCall call{name, {}};
        for (const TVarArg& a : args) call.Args.push_back(a.Value());
        Calls.push_back(call);
        if (SameText(name, "Request") && RequestAnswer) return *RequestAnswer;
        return fInner->Invoke(name, kind, args);
    }

private:
    TAutoObjectPtr fInner;
};

// A report form on the job layer: a date range, a date edit with its label, a code edit and a
// check box on the first page.
class TfrmOptTest : public TfrmBaseOpt {
    PLAT_CLASS(TfrmOptTest)
    explicit TfrmOptTest(TComponent* owner) : TfrmBaseOpt(owner) {}
    TSelectPanel* sp03 = nullptr;
    TDBLabel* lbl04 = nullptr;
    TMaskEdit* ed04 = nullptr;
    TEdit* ed05 = nullptr;
    TBitCheckBox* chk06 = nullptr;

    void ConfigureForm() override {
        TfrmBaseOpt::ConfigureForm();
        SetDateFields("sp03,ed04");
        SetOptionCount(3);
    }
    bool FillOptions(Variant& Options, int32_t Count) override {
        Options[1] = VarArrayOf({Variant("预算日期"), Variant("sp03")});
        Options[2] = VarArrayOf({Variant("截止日"), Variant("ed04")});
        Options[3] = VarArrayOf({Variant("代码"), Variant("ed05")});
        return TfrmBaseOpt::FillOptions(Options, Count);
    }
    bool FillOptionValues(Variant& Values, int32_t Count) override {
        PanelValue(sp03, Values, 1);
        Values[2] = Variant(DisplayDateToDate8(ed04->Text(), false, "-1"));
        Values[3] = Variant(ed05->Text());
        return TfrmBaseOpt::FillOptionValues(Values, Count);
    }
};

// One installation, server and host per test; forms made by Open are freed at the end.
class SchedulingFixture : public ::testing::Test {
protected:
    // The screens' code page the installation is configured with.
    virtual std::string UICodePage() const { return "936"; }

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xq-sched-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        std::ofstream(fDir / "OrreryC.ini") << "[Server Information]\nComputerName=127.0.0.1\nServerPort=2211\n"
                                               "[CodePage]\nUICodePage="
                                            << UICodePage() << "\nDBCodePage=936\n";
        // The packages the installation ships.
        fs::create_directory_symlink(fs::path(XQ_SOURCE_DIR) / "data" / "MultiLanguage", fDir / "MultiLanguage");
        std::ofstream(fDir / "OrreryS.ini") << "[DBE Setting]\nMainDBType=SQLITE\nMainDBName=ReportCounterS.db\n"
                                               "[Scheduler]\nWorkers=0\n";  // jobs are stored, not run
        const std::string registry = (fDir / "registry.ini").string();
        std::ofstream(registry) << "[HKEY_LOCAL_MACHINE\\Software\\QMB\\Orrery]\nClientPath=" << fDir.string()
                                << "\nServerPath=" << fDir.string() << "\n";
        ::setenv("XQ_REGISTRY", registry.c_str(), 1);
        auto context = rcs::MakeServerContext(rcs::TServerSettings::FromInstallation(fDir.string()),
                                              [](const std::string&) {});
        Server = std::make_shared<TRecordingServer>(std::make_shared<rcs::TdmReportCounter>(context, true));
        RegisterAutoClass(rcs::kServerClassName, [this] { return TAutoObjectPtr(Server); });
        Host = std::make_shared<TTestHost>();
        ClearDialogTranscript();
    }
    void TearDown() override {
        if (auto* ws = HeadlessWidgetSet()) ws->SetModalDriver(nullptr);
        for (TComponentWatch* w : fForms) {
            if (w->Target) w->Target->Free();
            w->Free();
        }
        Application->ProcessMessages();
        UnregisterAutoClass(rcs::kServerClassName);
        ::unsetenv("XQ_REGISTRY");
        std::error_code ec;
        fs::remove_all(fDir, ec);
        ClearDialogTranscript();
    }

    // Creates, initialises and shows a form as the controller does; `name` overrides the
    // description's name (the program check reads letters 4 to 6 of it).
    template <class T = TfrmOptTest>
    T* Open(const std::string& name = "") {
        auto* f = CreateObject<T>(nullptr);
        fForms.push_back(new TComponentWatch(f));
        if (!name.empty()) f->SetName(name);
        f->SetModulePath((fDir / "C_PKG" / "XQTR37C.so").string());
        f->AppObject = Variant(TAutoObjectPtr(Host));
        EXPECT_TRUE(f->InitializeForm(VarArrayOf({Variant("U001"), Variant("C01"), Variant("DEMO"), Variant(0),
                                                  Variant(0)})));
        f->Show();
        return f;
    }

    // Answers every modal dialog with the button named `button` ("OK", "Cancel", ...).
    void AnswerDialogs(const std::string& button) {
        HeadlessWidgetSet()->SetModalDriver([button](TCustomForm& form) {
            if (auto* b = dynamic_cast<TButton*>(form.FindComponent(button))) form.SetModalResult(b->ModalResult());
        });
    }

    // Texts of the dialogs shown so far.
    std::vector<std::string> DialogTexts() const {
        std::vector<std::string> t;
        for (const TDialogRecord& r : DialogTranscript()) t.push_back(r.Text);
        return t;
    }

    // Presses btnOk as the user does (the required-field check runs first).
    static void Submit(TfrmBaseOpt* f) { f->btnOk->Click(); }

    // Switches periodic mode on or off as a click on the button does.
    static void SetPeriodic(TfrmBaseOpt* f, bool on) {
        if (f->btnPeriod->Down() != on) ClickAt(f->btnPeriod);
    }

    fs::path fDir;
    std::shared_ptr<TRecordingServer> Server;
    std::shared_ptr<TTestHost> Host;
    std::vector<TComponentWatch*> fForms;  // forms may free themselves when they close
};

}  // namespace schedtest
