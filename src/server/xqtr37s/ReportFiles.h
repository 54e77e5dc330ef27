#pragma once
// Where a produced report lives, so that every party finds it by its report number alone: the
// report module writes it, the queue manager opens it, the web viewer serves it, the scheduler
// records it.
//
//   <installation>/Report/<user>/<report number>.html       the report file (desktop viewer, print)
//   <installation>/Report/<user>/<report number>.web.html   the page of the web report viewer
//
// The report number is the first 8 characters of the job text followed by "0001" (a job number
// "00000042" gives "000000420001"). User id and report number are written with SafeName, so no
// value can leave the report folder. Files are replaced whole (written beside and renamed), so
// a reader never sees half a report. docs/report-module.md has the whole rule.
#include <string>

namespace xqr {

// The first 8 characters (not bytes) of the job text followed by "0001".
std::string ReportNumberOf(const std::string& jobText);

// A name usable as one path component: ASCII letters, digits, '-' and '_' stay, every other byte
// becomes "%XX" (upper-case hex). Different names give different results. Raises plat::Exception
// for an empty name.
std::string SafeName(const std::string& name);

struct TReportFiles {
    std::string Folder;      // <installation>/Report/<user>/
    std::string ReportFile;  // ... <report number>.html
    std::string WebPage;     // ... <report number>.web.html
};

// The files of one report; `installDir` with or without a trailing '/'.
TReportFiles ReportFilesFor(const std::string& installDir, const std::string& userID, const std::string& reportNumber);

// Writes `contents` to a new file beside `fileName` and renames it over `fileName` (the folder is
// created when missing). Raises plat::EInOutError naming the file when that fails.
void WriteFileAtomically(const std::string& fileName, const std::string& contents);

}  // namespace xqr
