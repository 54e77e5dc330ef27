#pragma once
// The contract of a report's server module (XQTR37S.so and its kind): the part of a report that
// produces it from the company database. The option form runs it in the client for a direct query
// or a report design; the application server runs it for queued, timed and periodic jobs.
//
// A server module exports one function, GetSvrController, returning a new controller. The caller
// runs the job through slot 3, reads the module's messages through slot 2 and frees the
// controller through its virtual destructor (slots 0 and 1). Loaders call by slot, so the order
// of the virtual operations is fixed: never reorder, insert or remove anything here. This header
// depends on the Variant only, so server code that stays off the form library can include it.
// See docs/host-contract.md, "Server modules".
#include <string>

#include "platform/core/Variant.h"

namespace qm {

class TSvrController {
public:
    TSvrController() = default;
    TSvrController(const TSvrController&) = delete;
    TSvrController& operator=(const TSvrController&) = delete;

    // Slots 0 and 1: the destructor (the caller frees the controller with delete).
    virtual ~TSvrController() = default;
    // Slot 2: the messages the module collected while running (one text; empty when none).
    virtual std::string GetMessages() = 0;
    // Slot 3: runs the job with the job parameters (a Variant array from 0; see the document for
    // the 12-element array of report jobs and the 7-element array of kind "B"). Failures raise
    // plat::Exception (or a descendant) with a text for the log.
    virtual void Run(const plat::Variant& JobParams) = 0;
};

// The one export of a server module.
using TGetSvrControllerProc = TSvrController* (*)();
inline constexpr const char* GetSvrControllerName = "GetSvrController";

// Indexes of the job parameter array for every job kind but "B" (12 elements).
enum TSvrJobParam {
    sjpJobText = 0,      // the job text (the request the option form built)
    sjpExtName = 1,      // output file extension
    sjpCompanyID = 2,
    sjpUserID = 3,
    sjpDbName = 4,
    sjpValues = 5,       // the option values
    sjpFlag = 6,         // integer: the caller's run flag
    sjpJobKind = 7,      // upper case
    sjpJobNo = 8,
    sjpHostNumber = 9,   // integer: 0 from the option form (reserved)
    sjpGenerateData = 10,  // integer 0 or 1
    sjpCodePage = 11,    // the user-interface code page ("936", "950", "437")
    sjpCount = 12,
};

// Indexes of the job parameter array for job kind "B" (7 elements).
enum TSvrBatchParam {
    sbpJobText = 0,
    sbpCompanyID = 1,
    sbpUserID = 2,
    sbpValues = 3,
    sbpDbName = 4,
    sbpJobNo = 5,
    sbpHostNumber = 6,   // integer: 0 from the option form (reserved)
    sbpCount = 7,
};

}  // namespace qm

extern "C" qm::TSvrController* GetSvrController();
