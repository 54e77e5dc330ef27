#pragma once
// The contract between a host shell and a report option module (XQTR37C.so and its kind).
//
// Host writers include this header and nothing else of the module. A host loads the module,
// looks up the one export GetController, fills AppObject and OnNotify of the controller it gets,
// and drives it through the virtual operations below. The host reads and writes the four fields
// directly and calls the operations by their slot, so the field order, the slot order and the
// argument types are fixed: never reorder, insert or remove anything here. See
// docs/host-contract.md for the calling order, the parameter array and the payloads.
#include <cstdint>
#include <string>

#include "platform/core/Variant.h"
#include "platform/classes/Classes.h"
#include "platform/classes/Messages.h"

namespace qm {

// The notification event the host installs in OnNotify: (Code, Sender = the controller).
PLAT_DECLARE_EVENT(TDLLNotifyEvent, int32_t, plat::TObject*)

// Notification codes passed to OnNotify.
enum : int32_t {
    NOTIFY_CREATED = 256,    // 0x100 the option form was created (Initialize)
    NOTIFY_SHOWN = 272,      // 0x110 the form was shown (after the form's own show handler)
    NOTIFY_HIDDEN = 288,     // 0x120 the form was hidden (after the form's own hide handler)
    NOTIFY_DESTROYING = 304, // 0x130 the form is being destroyed; ResultCode/ResultValue are filled
    NOTIFY_OTHER = 320,      // 0x140 reserved; nothing in this module raises it
};

// Results the host reads from ResultCode once 304 has been reported.
enum : int32_t {
    RESULT_NONE = 0,      // the form ended without a result
    RESULT_ACCEPTED = 1,  // the request was accepted (job submitted, design or web report opened)
    RESULT_CANCELLED = 2, // the user cancelled
};

// The abstract controller. A new controller has every field zero: AppObject and ResultValue
// unassigned, ResultCode 0, OnNotify unassigned.
//
// Layout: the virtual table pointer, then the four fields in this order. The virtual table holds
// the entries of plat::TObject first (its destructor and its six operations), then slots 0 to 17
// below in declaration order; the controller's own destructor overrides TObject's.
class TDLLBaseController : public plat::TObject {
    PLAT_CLASS(TDLLBaseController)
    TDLLBaseController() = default;

    // ---- Fields (read and written by the host directly) ----
    // 1. The host application object; written by the host before Initialize, copied into the form.
    plat::Variant AppObject;
    // 2. Copied from the form when it is destroyed: 0 no result, 1 accepted, 2 cancelled.
    int32_t ResultCode = 0;
    // 3. Copied from the form when it is destroyed (a submitted job: the server's answer).
    plat::Variant ResultValue;
    // 4. The host's notification handler; unassigned means nothing is reported.
    TDLLNotifyEvent OnNotify;

    // ---- Virtual operations, slot order ----
    // 0: the form's version text; without a form Version is left as the caller passed it in.
    virtual void GetVersion(std::string& Version) = 0;
    // 1: -1 when the form exists and is visible, else 0.
    virtual int32_t GetVisible() = 0;
    // 2: shows (non-zero) or hides the form; a shown form is restored and brought to the front.
    virtual void SetVisible(bool Value) = 0;
    // 3: the form's window handle; 0 without a form.
    virtual plat::HWND GetHandle() = 0;
    // 4: creates and initialises the form from the host parameter array; 0 success, -1 failure.
    virtual int32_t Initialize(const plat::Variant& Params) = 0;
    // 5: hands values to the form (payload [Mode, Values]); 0 or -1, never raises.
    virtual int32_t SetValues(const plat::Variant& Params) = 0;
    // 6: kinds 5 and 9 hand Value to the form; 0 or -1, never raises. Ignored is not used.
    virtual int32_t ReceiveValue(int32_t Kind, int32_t Ignored, const plat::Variant& Value) = 0;
    // 7: runs the form modally; its modal result as an integer; 2 (Cancel) without a form.
    virtual plat::Variant ShowModal() = 0;
    // 8: frees the form (reports 304 on the way).
    virtual void FreeForm() = 0;
    // 9: [UserID, CompanyID, ProgramID, ProgramName] (bounds 0..3) and 0; -1 without a form,
    // leaving Values untouched.
    virtual int32_t GetResults(plat::Variant& Values) = 0;
    // 10: true when the controller holds no form.
    virtual bool FormFreed() = 0;
    // 11..15: report 256, 272, 288, 304, 320 (Sender is not passed on: the host always receives
    // the controller). 12..14 have the shape of a notify event so they can serve as the form's
    // OnShow, OnHide and OnDestroy.
    virtual void NotifyCreated(plat::TObject* Sender);
    virtual void NotifyShow(plat::TObject* Sender);
    virtual void NotifyHide(plat::TObject* Sender);
    virtual void NotifyDestroy(plat::TObject* Sender);
    virtual void NotifyOther(plat::TObject* Sender);
    // 16: calls OnNotify(Code, this) when it is assigned.
    virtual void Notify(int32_t Code);
    // 17: does nothing.
    virtual void EmptyHook();
};

// The module's one export: a new controller of the module's controller class, owned by the
// caller (free it with delete). Raises plat::Exception when the module has no controller class.
using TGetControllerProc = TDLLBaseController* (*)();
inline constexpr const char* GetControllerName = "GetController";

}  // namespace qm

extern "C" qm::TDLLBaseController* GetController();
