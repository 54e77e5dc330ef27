/*
 * Each Notify operation sends its fixed code to Notify, which calls the host's OnNotify with the
 * controller as sender only when a handler is assigned; EmptyHook does nothing.
 */
#include "controller/DLLBaseCtrller.h"

using namespace plat;

namespace qm {

PLAT_REGISTER_CLASS(TDLLBaseController, TObject) {}

void TDLLBaseController::NotifyCreated(TObject*) { Notify(NOTIFY_CREATED); }
void TDLLBaseController::NotifyShow(TObject*) { Notify(NOTIFY_SHOWN); }
void TDLLBaseController::NotifyHide(TObject*) { Notify(NOTIFY_HIDDEN); }
void TDLLBaseController::NotifyDestroy(TObject*) { Notify(NOTIFY_DESTROYING); }
void TDLLBaseController::NotifyOther(TObject*) { Notify(NOTIFY_OTHER); }

void TDLLBaseController::Notify(int32_t Code) {
    if (OnNotify.Assigned()) OnNotify(Code, this);
}

void TDLLBaseController::EmptyHook() {}

}  // namespace qm
