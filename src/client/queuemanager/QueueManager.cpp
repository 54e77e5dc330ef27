/*
 * Implements the queue manager's OpenReport. It takes the report number and user from the nested
 * request array, then tries each path from Installations in order and stops at the first one
 * holding the report file. It keeps that file for the LastReport property and opens it with the
 * shell unless the presentation is headless.
 */
#include "client/queuemanager/QueueManager.h"

#include <filesystem>

#include "platform/core/SysUtils.h"
#include "platform/forms/Presentation.h"
#include "platform/system/Library.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "server/xqtr37s/ReportFiles.h"

using namespace plat;
namespace fs = std::filesystem;

namespace xqqueue {

namespace {

// Empty, null, array and object values all read as "", so a missing part of the request and a
// blank one are treated alike.
std::string Text(const Variant& v) {
    if (v.IsEmpty() || v.IsNull() || v.IsArray() || v.IsObject()) return {};
    return Trim(VarToStr(v));
}

// Counts i from the array's low bound; gives nullptr unless the value is a one-dimensional array
// with more than i elements.
const Variant* Element(const Variant& array, int i) {
    if (!array.IsArray() || array.DimCount() != 1 || i >= array.ElementCount()) return nullptr;
    return &array[array.LowBound() + i];
}

}  // namespace

TQueueManager::TQueueManager() {
    RegisterMethod("OpenReport", [this](TAutoArgs& a) { return Variant(OpenReport(a[0])); });
    RegisterProperty("LastReport", [this] { return Variant(fLastReport); });
}

std::vector<std::string> TQueueManager::Installations() {
    std::vector<std::string> list;
    // Normalises each path: C:\Orrery becomes "C:/Orrery/", blanks are skipped and a repeat is
    // dropped, keeping first-seen order.
    auto add = [&](std::string path) {
        for (auto& c : path)
            if (c == '\\') c = '/';
        path = Trim(path);
        if (path.empty()) return;
        if (path.back() != '/') path += '/';
        for (const auto& known : list)
            if (known == path) return;
        list.push_back(path);
    };
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    if (reg.OpenKeyReadOnly("Software\\QMB\\Orrery")) {
        add(reg.ReadString("ServerPath"));
        add(reg.ReadString("ClientPath"));
    }
    // This static lies inside the loaded module, so its address names the module's own file; two
    // parent steps go up past ext/ to the installation.
    static const int anchor = 0;
    const std::string self = GetModuleFileNameOf(&anchor);  // <installation>/ext/QueueManagerC.so
    if (!self.empty()) add(fs::path(self).parent_path().parent_path().string());
    return list;
}

int TQueueManager::OpenReport(const Variant& request) {
    fLastReport.clear();
    const Variant* job = Element(request, 0);
    if (!job || !job->IsArray()) return orBadArguments;
    const Variant* jobText = Element(*job, 0);
    const Variant* number = Element(*job, 1);
    const Variant* user = Element(*job, 2);
    std::string reportNumber = number ? Text(*number) : std::string();
    // A blank report number is derived from the job text when there is one.
    if (reportNumber.empty() && jobText && !Text(*jobText).empty()) reportNumber = xqr::ReportNumberOf(Text(*jobText));
    std::string userID = user ? Text(*user) : std::string();
    if (userID.empty()) {
        const Variant* outer = Element(request, 1);
        userID = outer ? Text(*outer) : std::string();
    }
    if (reportNumber.empty() || userID.empty()) return orBadArguments;

    for (const auto& install : Installations()) {
        const std::string file = xqr::ReportFilesFor(install, userID, reportNumber).ReportFile;
        std::error_code ec;
        // The error_code form makes an unreadable path count as a miss rather than raise.
        if (!fs::is_regular_file(file, ec)) continue;
        fLastReport = file;
        if (ChoosePresentation() == TPresentationKind::Headless) return orOpened;
        // Shell results of 32 or below are failures and are answered as no viewer.
        return ShellExecute("open", file) > 32 ? orOpened : orNoViewer;
    }
    return orNotFound;
}

}  // namespace xqqueue

plat::TAutoObject* CreateQueueManager() { return new xqqueue::TQueueManager(); }
