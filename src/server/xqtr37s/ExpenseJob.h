#pragma once
// One run of the expense budget report: the job parameters of the server-module contract
// (controller/SvrController.h) read into a job, the report built from the company database and
// written where ReportFiles says.
//
// Outputs: the report file always (Report/<user>/<report number>.html, ReportFiles.h); the web viewer's page when the caller asks for web output —
// job kind "CR" (the option form's web report) or bit 2 of the flag, which carries the job's
// output kinds (1 report file, 2 web page, 4 direct print, not built) when the server runs a job;
// the option form passes 1.
#include <string>
#include <vector>

#include "platform/core/Variant.h"

namespace xqr {

struct TExpenseJob {
    std::string InstallDir;  // the installation: its Data/ holds the company databases
    std::string JobText;
    std::string ExtName;
    std::string CompanyID, UserID, DbName;
    plat::Variant Values;
    int Flag = 1;
    std::string JobKind;
    std::string JobNo;      // the report number ("" = derived from the job text)
    bool GenerateData = true;
    std::string CodePage = "936";
    // A folder of the caller's that gets a copy of the outputs as well (the application server's
    // scheduler records the files of each run there): one more element after the 12 (or the 7).
    std::string OutputFolder;

    bool WantsWebPage() const;
    std::string ReportNumber() const;
};

// Reads the 12-element (or, for job kind "B", 7-element) parameter array, optionally followed by
// the output folder. Raises plat::Exception naming what is missing.
TExpenseJob JobFromParameters(const plat::Variant& params, const std::string& installDir);

struct TExpenseJobResult {
    std::string ReportNumber;
    std::string ReportFile;
    std::string WebPage;  // "" when not written
    std::vector<std::string> Copies;  // the outputs placed in the output folder
};

// Builds and writes the report. `today` (YYYYMMDD, "" = the current date) is the print date when
// the options give none. Raises plat::Exception with a text for the user.
TExpenseJobResult RunExpenseJob(const TExpenseJob& job, const std::string& today = {});

}  // namespace xqr
