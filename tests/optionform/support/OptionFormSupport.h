#pragma once
// Fixtures of the option-form and controller tests: a throw-away installation whose client
// configuration names the in-process application server (the real one, over SQLite), a test host
// application object with its counter, validator and lookup-window services (answers set by the
// test, every call recorded), and a small option form of program XQT with the controls the tests
// act on (TfrmXQTTest, description XQTTest.dfm).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controller/DLLRPCtrller.h"
#include "controls/SelectPnl.h"
#include "optionform/BaseGene.h"
#include "platform/core/Automation.h"
#include "platform/widgets/Dialogs.h"
#include "platform/headless/HeadlessWidgetSet.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"

namespace xqtest {

// One service of the test host: answers by member name, every call recorded as
// "Member(arg, arg, ...)" with the arguments in their JSON form.
class TTestService : public plat::TAutoObject {
public:
    explicit TTestService(std::string name, std::vector<std::string>* calls)
        : plat::TAutoObject(std::move(name)), fCalls(calls) {}
    // The answer of a member; a function may also write by-reference arguments.
    std::map<std::string, std::function<plat::Variant(plat::TAutoArgs&)>> Members;

protected:
    plat::Variant DoInvoke(const std::string& name, plat::TInvokeKind kind, plat::TVarArgs args) override;

private:
    std::vector<std::string>* fCalls;
};

// The host application object with its three services. GetMessage answers Messages[type + id]
// or "<type><id>:%s" when the table has none.
struct TTestHost {
    TTestHost();
    std::vector<std::string> Calls;
    std::map<std::string, std::string> Messages;
    std::map<std::string, std::string> SysInfo{{"Sys001", "1"}, {"Sys002", "/"}, {"QMB002", "Test Co"}};
    // Validator rows by "lookup/sub/first key"; the program master answers for XQTR37 by default.
    std::map<std::string, plat::Variant> Rows;
    plat::Variant F2Answer;        // what F2GetData answers
    plat::Variant InputDayAnswer;  // what ShowInputDay answers
    std::string FileListAnswer;    // what GetFileList answers
    std::shared_ptr<TTestService> App, Counter, Validator, LookupWindow;
    plat::Variant AppObject() const { return plat::Variant(App); }
    // The recorded calls whose text begins with the prefix.
    std::vector<std::string> CallsOf(const std::string& prefix) const;
};

// A fresh installation (OrreryC.ini naming 127.0.0.1, OrreryS.ini with an SQLite store), the
// registry stand-in pointing at it, and the server class registered in process for it.
class TTestInstall {
public:
    // uiCodePage "950" makes the form convert between the (GB) database and a BIG5 interface
    // through the staged conversion library (ext/ of the stage is linked into the installation).
    explicit TTestInstall(const std::string& extraClientIni = "", const std::string& uiCodePage = "936");
    ~TTestInstall();
    std::string Dir() const { return fDir.string(); }
    std::string Path(const std::string& name) const { return (fDir / name).string(); }
    // A client configuration naming a daemon nobody runs (the connection cannot be made).
    void UnreachableServer();
    // Rewrites OrreryS.ini with extra lines after the store settings.
    void ServerIni(const std::string& extra);

private:
    std::filesystem::path fDir;
};

// The test form: pages tsOption1 (ed05, sp03, chk07, ed08, mmo01, grd01, cbo01) and tsOption3
// (ed09); sp03 is a selection panel, mmo01 a memo, grd01 a string grid.
class TfrmXQTTest : public qm::TfrmBaseGene {
    PLAT_CLASS(TfrmXQTTest)
    explicit TfrmXQTTest(plat::TComponent* owner) : qm::TfrmBaseGene(owner) {}
    plat::TEdit* ed05 = nullptr;
    qm::TSelectPanel* sp03 = nullptr;
    plat::TCheckBox* chk07 = nullptr;
    plat::TEdit* ed08 = nullptr;
    plat::TMemo* mmo01 = nullptr;
    plat::TStringGrid* grd01 = nullptr;
    plat::TComboBox* cbo01 = nullptr;
    plat::TTabSheet* tsOption3 = nullptr;
    plat::TMaskEdit* ed09 = nullptr;

    int OkClicks = 0;
    int HostModes = 0;
    int LastHostMode = -1;
    std::vector<std::string> Restored;  // AfterRestoreControl calls: "name=line"
    void PrepareConnection(plat::TSocketConnection* Connection) override;
    bool RunHostMode(int32_t Mode) override;
    void AfterRestoreControl(plat::TComponent* Control, const std::string& Value) override;
    void btnOkClick(plat::TObject* Sender);
    // Cancelling gives result 2, as the job layer's form does.
    void btnCancelClick(plat::TObject* Sender);
    int Exits09 = 0;
    int PeriodClicks = 0;
    void btnPeriodClick(plat::TObject* Sender);
    void ed09Exit(plat::TObject* Sender);
};

// Sets frmBaseGeneClass to the test form for the test's life and back afterwards.
struct TUseTestForm {
    TUseTestForm();
    ~TUseTestForm();
    const plat::TClassInfo* Saved;
};

// Records the notifications of a controller: "256", "272", ... with ResultCode at 304.
class TNotifySink : public plat::TObject {
    PLAT_CLASS(TNotifySink)
    TNotifySink() = default;
    std::vector<int> Codes;
    int ResultCodeAt304 = -100;
    void OnNotify(int32_t Code, plat::TObject* Sender);
};

// Answers every modal dialog with the named button (or Cancel when it has none) and counts them.
class TDialogAnswers {
public:
    explicit TDialogAnswers(std::string button = "OK");
    ~TDialogAnswers();
    std::string Button;

private:
    plat::THeadlessWidgetSet::TModalDriver fSaved;
};

// A form of the test class made through GetController and initialised with five parameters;
// messages and dialogs from before the test body are cleared. The form is shown (not modally)
// so that focus moves work.
class TFormFixture {
public:
    explicit TFormFixture(bool show = true, const std::string& uiCodePage = "936");
    ~TFormFixture();
    TTestInstall Install;
    TTestHost Host;
    TUseTestForm UseForm;
    std::unique_ptr<qm::TDLLBaseController> Controller;
    TfrmXQTTest* Form = nullptr;
};

// A parameter array of n elements: ["U01", "C01", "DB01", host window, 0].
plat::Variant Params(int n);

}  // namespace xqtest
