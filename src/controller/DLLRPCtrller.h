#pragma once
// The report controller: drives option forms derived from TfrmBaseGene for the host.
#include "controller/DLLBaseCtrller.h"
#include "optionform/BaseGene.h"

namespace qm {

class TDLLRPCtrller : public TDLLBaseController {
    PLAT_CLASS(TDLLRPCtrller)
    TDLLRPCtrller() = default;
    ~TDLLRPCtrller() override;

    TfrmBaseGene* Form = nullptr;
    plat::TNotifyEvent SavedOnShow, SavedOnHide, SavedOnDestroy;

    void GetVersion(std::string& Version) override;
    int32_t GetVisible() override;
    void SetVisible(bool Value) override;
    plat::HWND GetHandle() override;
    int32_t Initialize(const plat::Variant& Params) override;
    int32_t SetValues(const plat::Variant& Params) override;
    int32_t ReceiveValue(int32_t Kind, int32_t Ignored, const plat::Variant& Value) override;
    plat::Variant ShowModal() override;
    void FreeForm() override;
    int32_t GetResults(plat::Variant& Values) override;
    bool FormFreed() override;
    void NotifyShow(plat::TObject* Sender) override;
    void NotifyHide(plat::TObject* Sender) override;
    void NotifyDestroy(plat::TObject* Sender) override;
};

// A creatable controller class: what GetController makes (set when the module is loaded).
using TControllerFactory = TDLLBaseController* (*)();
extern TControllerFactory DLLControllerClass;

// The file name of the module that holds this code (the library, or the program in a test build).
std::string ModuleFileName();

}  // namespace qm
