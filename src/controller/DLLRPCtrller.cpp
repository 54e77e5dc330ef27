/*
 * Implements the report controller that GetController hands out. Initialize creates the option
 * form from frmBaseGeneClass and wraps its OnShow, OnHide and OnDestroy so each host notification
 * follows the form's own handler; the other operations forward to that form. When the form is
 * destroyed, NotifyDestroy copies its result into the controller, reports 304 and drops the
 * pointer, so FormFreed and later operations see no form.
 */
#include "controller/DLLRPCtrller.h"

#include "platform/core/Exceptions.h"
#include "platform/system/Library.h"

using namespace plat;

namespace qm {

PLAT_REGISTER_CLASS(TDLLRPCtrller, TDLLBaseController) {
    PLAT_METHOD(NotifyShow);
    PLAT_METHOD(NotifyHide);
    PLAT_METHOD(NotifyDestroy);
}

TControllerFactory DLLControllerClass = nullptr;

namespace {
TDLLBaseController* NewReportController() { return new TDLLRPCtrller(); }
// The unit's initialisation: the module's controllers are report controllers.
const bool kControllerClassSet = (DLLControllerClass = &NewReportController, true);
}  // namespace

std::string ModuleFileName() {
    // The file that holds this function; the name is taken up to a terminating NUL as a fixed
    // buffer of 261 characters would give it.
    std::string name = GetModuleFileNameOf(reinterpret_cast<const void*>(&ModuleFileName));
    if (auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    if (name.size() > 260) name.resize(260);
    return name;
}

// Freeing the form runs NotifyDestroy through OnDestroy, which reports 304 and clears Form.
TDLLRPCtrller::~TDLLRPCtrller() {
    if (Form) FreeForm();
}

void TDLLRPCtrller::GetVersion(std::string& Version) {
    if (Form) Version = Form->Version;
}

// -1 is the host's true.
int32_t TDLLRPCtrller::GetVisible() { return Form && Form->Visible() ? -1 : 0; }

void TDLLRPCtrller::SetVisible(bool Value) {
    if (!Form) return;
    Form->SetVisible(Value);
    if (Value) {
        // A minimised form is restored before it is brought to the front.
        if (Form->WindowState() == wsMinimized) Form->SetWindowState(wsNormal);
        Form->BringToForeground();
    }
}

HWND TDLLRPCtrller::GetHandle() { return Form ? Form->Handle() : 0; }

int32_t TDLLRPCtrller::Initialize(const Variant& Params) {
    const Variant params = Params;  // a private copy: the host may change its array meanwhile
    int32_t result = -1;
    bool created = false;
    // An existing form is reused: only InitializeForm runs again, and the creation notice and
    // handler wrapping are skipped.
    if (!Form) {
        if (!frmBaseGeneClass)
            throw Exception("QMB DLL Internal Error :\rNot Assign \"frmBaseGeneClass\" varible");
        if (!frmBaseGeneClass->CreateComponent)
            throw Exception("QMB DLL Internal Error :\rthe form class " + frmBaseGeneClass->Name +
                            " cannot be created by name");
        TComponent* c = frmBaseGeneClass->CreateComponent(nullptr);
        Form = dynamic_cast<TfrmBaseGene*>(c);
        if (!Form) {
            // A created component that is not an option form is freed before raising, so it does
            // not outlive the failed call.
            if (c) c->Free();
            throw Exception("QMB DLL Internal Error :\rthe form class " + frmBaseGeneClass->Name +
                            " is not an option form");
        }
        created = true;
        Form->SetModulePath(ModuleFileName());
        Form->AppObject = AppObject;
        NotifyCreated(this);
    }
    if (created) {
        // Installed once per form, so that a saved handler is never the controller's own.
        SavedOnShow = Form->OnShow;
        Form->OnShow = TNotifyEvent::Of<&TDLLRPCtrller::NotifyShow>(this);
        SavedOnHide = Form->OnHide;
        Form->OnHide = TNotifyEvent::Of<&TDLLRPCtrller::NotifyHide>(this);
        SavedOnDestroy = Form->OnDestroy;
        Form->OnDestroy = TNotifyEvent::Of<&TDLLRPCtrller::NotifyDestroy>(this);
    }
    // Unlike SetValues, the setup errors above raise to the host; a false InitializeForm only
    // returns -1.
    if (Form->InitializeForm(params)) result = 0;
    return result;
}

int32_t TDLLRPCtrller::SetValues(const Variant& Params) {
    try {
        if (!Form || Params.IsNull() || !Params.IsArray()) return -1;
        // Only element 1 of the payload reaches the form, flagged true (ReceiveValue passes
        // false). A missing element 1 raises and ends as -1.
        Form->ApplyHostValues(VarArrayOf({Variant(true), Params[1]}));
        return 0;
    } catch (...) {
        return -1;
    }
}

int32_t TDLLRPCtrller::ReceiveValue(int32_t Kind, int32_t, const Variant& Value) {
    try {
        if (!Form || (Kind != 5 && Kind != 9)) return -1;
        Form->ApplyHostValues(VarArrayOf({Variant(false), Value}));
        return 0;
    } catch (...) {
        return -1;
    }
}

Variant TDLLRPCtrller::ShowModal() {
    if (!Form) return Variant(int32_t(2));
    return Variant(int32_t(Form->ShowModal()));
}

void TDLLRPCtrller::FreeForm() {
    // Skipped while the form is already being destroyed, so a call made during its own destruction
    // does not free it twice.
    if (Form && !Form->ComponentState().Contains(csDestroying)) Form->Free();
}

int32_t TDLLRPCtrller::GetResults(Variant& Values) {
    if (!Form) return -1;
    Variant v = VarArrayCreate({0, 3}, varVariant);
    v[0] = Form->UserID;
    v[1] = Form->CompanyID;
    v[2] = Form->ProgramID;
    v[3] = Form->ProgramName;
    Values = v;
    return 0;
}

bool TDLLRPCtrller::FormFreed() { return Form == nullptr; }

void TDLLRPCtrller::NotifyShow(TObject* Sender) {
    SavedOnShow(Sender);
    TDLLBaseController::NotifyShow(Sender);
}

void TDLLRPCtrller::NotifyHide(TObject* Sender) {
    SavedOnHide(Sender);
    TDLLBaseController::NotifyHide(Sender);
}

void TDLLRPCtrller::NotifyDestroy(TObject* Sender) {
    // Results are copied before the host hears 304, so a host reading ResultCode then gets the
    // form's values.
    if (Form) {
        ResultCode = Form->ResultCode;
        ResultValue = Form->ResultValue;
        SavedOnDestroy(Sender);
        TDLLBaseController::NotifyDestroy(Sender);
    }
    // Cleared even when no form was held. This makes FormFreed true and keeps the destructor from
    // freeing again.
    Form = nullptr;
}

}  // namespace qm
