// The library XQTR37C: the option module of report program XQTR37. Its one export hands the host
// a controller (docs/host-contract.md).
#include "controller/DLLBaseCtrller.h"
#include "controller/DLLRPCtrller.h"
#include "platform/core/Exceptions.h"
#include "report/XQTR37CF.h"
#include "scheduling/GeneConditionCF.h"

using namespace plat;

namespace {
// The library's main block: the form class the controller creates. The class information is
// built on first use, so this does not depend on the order in which units register.
const bool kFormClassSet = (qm::frmBaseGeneClass = &qm::TfrmXQTR37::StaticClass(), true);
// Saved schemes move their dates by the scheme dialog's rules.
const bool kSchemeRulesSet = (qm::SchemeDateRules = &qm::ApplySchemeDateRules, true);
}  // namespace

extern "C" qm::TDLLBaseController* GetController() {
    if (!qm::DLLControllerClass)
        throw Exception("QMB DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    return qm::DLLControllerClass();
}
