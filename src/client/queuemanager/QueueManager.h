#pragma once
// The report queue manager of the client installation, the automation class
// "QueueManagerC.Class1" (QueueManagerC.so in ext/, registered in Classes.ini). Report option
// forms create it to open a report they produced or registered:
//
//   OpenReport([[job text, report number, UserID, number], UserID, True]) -> integer
//
// It finds the report by report number and user (Report/<user>/<report number>.html, see
// server/xqtr37s/ReportFiles.h) in the installations the registry names (ServerPath, then
// ClientPath) and in its own, and opens it with the desktop's viewer (the shell's "open" verb).
// Without a display (the headless presentation: scripted and batch runs) it opens nothing; the
// host's transcript records the call. Answers:
//   0  opened (or, headless, found)
//   1  no such report: it has not been produced in any of these installations
//   2  the argument does not name a report (no report number and no job text, or no user)
//   3  the desktop could not open it (no viewer for HTML files)
// The property LastReport holds the report file the last OpenReport found ("" when none).
#include <string>
#include <vector>

#include "platform/core/Automation.h"

namespace xqqueue {

enum TOpenResult { orOpened = 0, orNotFound = 1, orBadArguments = 2, orNoViewer = 3 };

class TQueueManager : public plat::TDispatchObject {
public:
    TQueueManager();

    int OpenReport(const plat::Variant& request);
    const std::string& LastReport() const { return fLastReport; }

    // The installations searched, in order, each once.
    static std::vector<std::string> Installations();

private:
    std::string fLastReport;
};

}  // namespace xqqueue

extern "C" __attribute__((visibility("default"))) plat::TAutoObject* CreateQueueManager();
