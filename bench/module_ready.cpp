// From GetController to an option form ready to show: created from its descriptions, initialised
// with the host's parameters (host services, program look-up, in-process server connected) and the
// English language packages of its class chain applied; headless. Compared in the same run with the
// bare cost of creating the same form class from its descriptions and freeing it.
//
// Goal: BM_GetControllerToReady median <= 30 ms and <= 2x BM_ReadDescriptions.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "controller/DLLRPCtrller.h"
#include "platform/core/Automation.h"
#include "platform/forms/Forms.h"
#include "server/ServerSettings.h"
#include "server/dmReportCounter.h"

using namespace plat;

namespace {

namespace fs = std::filesystem;

// A host application object answering what initialisation asks.
class TBenchHost : public TDispatchObject {
public:
    // The constructor only registers handlers by name; initialisation reaches the host through
    // these names, so each handler answers just what that caller reads.
    TBenchHost() : TDispatchObject("VantorWorkCenter.Manager") {
        auto self = [this]() { return Variant(std::static_pointer_cast<TAutoObject>(shared_from_this())); };
        // These three accessors return the host itself, so calls made on the objects they return
        // land in this same table of handlers.
        RegisterMethod("Com_Counter", [self](TAutoArgs&) { return self(); });
        RegisterMethod("Com_Validator", [self](TAutoArgs&) { return self(); });
        RegisterMethod("Com_F2Window", [self](TAutoArgs&) { return self(); });
        // Joins its first two arguments: "A" and "B" give "AB".
        RegisterMethod("GetMessage", [](TAutoArgs& a) { return Variant(a[0].AsString() + a[1].AsString()); });
        RegisterMethod("GetSysInfo", [](TAutoArgs&) {
            // Bounds {0, 1, 0, 2} make a 2 x 3 array: the first index 0..1 picks a name or its
            // value, and the second index 0..2 picks one of three entries.
            Variant v = VarArrayCreate({0, 1, 0, 2});
            v.At(0, 0) = "Sys001", v.At(1, 0) = "1";
            v.At(0, 1) = "Sys002", v.At(1, 1) = "/";
            v.At(0, 2) = "QMB002", v.At(1, 2) = "Bench";
            return v;
        });
        RegisterMethod("GetCounter", [](TAutoArgs&) { return Variant(); });
        // One handler serves both CheckValue and QueryData: it writes a 20-element row into output
        // argument 4 and always reports success.
        auto check = [](TAutoArgs& a) {
            // One row for every look-up: the program's name, not logged, its English name.
            Variant row = VarArrayCreate({0, 19});
            // Every element starts as an empty string, so fields other than 0, 4 and 7 read as ""
            // rather than as unassigned variants.
            for (int i = 0; i <= 19; ++i) row[i] = "";
            row[0] = "Expense budget";
            row[4] = "N";
            row[7] = "Expense budget";
            a.Out(4) = row;
            return Variant(true);
        };
        RegisterMethod("CheckValue", check);
        RegisterMethod("QueryData", check);
    }
};

// Builds a throwaway installation in a fresh temporary folder and registers the server class on
// it; removing it undoes both.
struct TInstall {
    TInstall() {
        std::string pattern = (fs::temp_directory_path() / "xq-bench-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable buffer. Without a
        // folder nothing else can run, so failure aborts.
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        fs::create_directories(dir / "Data");
        fs::create_directories(dir / "Log");
        fs::copy(fs::path(XQ_SOURCE_DIR) / "data" / "MultiLanguage", dir / "MultiLanguage", fs::copy_options::recursive);
        std::ofstream(dir / "OrreryC.ini") << "[Client Components]\nLangType=ENG\n[CodePage]\nUICodePage=437\n"
                                              "DBCodePage=936\n[Server Information]\nComputerName=127.0.0.1\n";
        std::ofstream(dir / "OrreryS.ini") << "[DBE Setting]\nMainDBType=SQLITE\nMainDBName=ReportCounterS.db\n";
        // The registry file points both install paths at the temporary folder, and XQ_REGISTRY is
        // set to it with overwrite on, replacing any value inherited from the environment.
        std::ofstream(dir / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\QMB\\Orrery]\nClientPath=" << dir.string()
                                            << "\nServerPath=" << dir.string() << "\n";
        ::setenv("XQ_REGISTRY", (dir / "registry.ini").c_str(), 1);
        // The log callback discards every message.
        auto context = rcs::MakeServerContext(rcs::TServerSettings::FromInstallation(dir.string()), [](const std::string&) {});
        // The factory captures the shared context, so every in-process creation of this class gets
        // a new TdmReportCounter over the same installation.
        RegisterAutoClass(rcs::kServerClassName,
                          [context]() -> TAutoObjectPtr { return std::make_shared<rcs::TdmReportCounter>(context, true); });
    }
    // The class is unregistered before the folder goes. The error_code overload of remove_all
    // keeps a failed removal from throwing during static teardown.
    ~TInstall() {
        UnregisterAutoClass(rcs::kServerClassName);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// A function-local static: it is built on the first call, shared by both benchmarks, and destroyed
// at exit.
TInstall& Install() {
    static TInstall install;
    return install;
}

void BM_GetControllerToReady(benchmark::State& state) {
    Install();
    const Variant host(std::make_shared<TBenchHost>());
    const Variant params = VarArrayOf({Variant("U01"), Variant("C01"), Variant("DB01"), Variant(0), Variant(0)});
    for (auto _ : state) {
        // Each iteration times a fresh controller from GetController through Initialize and
        // ApplyLanguage.
        std::unique_ptr<qm::TDLLBaseController> controller(GetController());
        controller->AppObject = host;
        const int32_t result = controller->Initialize(params);
        auto* form = static_cast<qm::TDLLRPCtrller*>(controller.get())->Form;
        // A nonzero result stops the run and reports the form's messages; break leaves the loop at
        // once.
        if (result != 0) {
            state.SkipWithError(("the form did not initialise: " + form->MessageTexts).c_str());
            break;
        }
        form->ApplyLanguage(form, true);  // what showing the form applies
        if (!form->MainMidas->Connected()) state.SkipWithError("not connected");
        // Teardown is kept out of the timing. Draining the message queue after the reset keeps
        // deferred work from spilling into the next timed iteration.
        state.PauseTiming();
        controller.reset();
        Application->ProcessMessages();
        state.ResumeTiming();
    }
    state.SetLabel(qm::frmBaseGeneClass->Name);
}

void BM_ReadDescriptions(benchmark::State& state) {
    Install();
    for (auto _ : state) {
        // The form is created with no owner, so the caller must free it. Freeing is untimed, as in
        // the other benchmark.
        TComponent* form = qm::frmBaseGeneClass->CreateComponent(nullptr);
        state.PauseTiming();
        form->Free();
        state.ResumeTiming();
    }
    state.SetLabel(qm::frmBaseGeneClass->Name);
}

// Five repetitions with aggregates only give the median that the goal compares.
BENCHMARK(BM_ReadDescriptions)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetControllerToReady)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
