/*
 * Turns the server controller's parameter array into a job and runs it. JobFromParameters reads
 * either the full layout (the qm::sjp indices, 12 values) or the job kind "B" layout (the qm::sbp
 * indices, 7 values), each optionally followed by an output folder, and rejects a job without user
 * id or database name. RunExpenseJob parses the option values and builds the report from the
 * company database. It then writes the report file and, when asked, the web page, each through
 * WriteFileAtomically, and finally places the written files in the output folder.
 */
#include "server/xqtr37s/ExpenseJob.h"

#include <filesystem>

#include "controller/SvrController.h"
#include "environment/LibStrs.h"
#include "platform/core/SysUtils.h"
#include "server/xqtr37s/ExpenseData.h"
#include "server/xqtr37s/ExpenseHtml.h"
#include "server/xqtr37s/ExpenseOptions.h"
#include "server/xqtr37s/ReportFiles.h"

using namespace plat;
namespace fs = std::filesystem;

namespace xqr {

namespace {

// Reads a parameter as trimmed text; empty, null and array values give "", so an array in a text
// slot never turns into text.
std::string Text(const Variant& v) { return v.IsEmpty() || v.IsNull() || v.IsArray() ? std::string() : Trim(VarToStr(v)); }

// Reads a parameter as a whole number, falling back to def when it is empty, null, an array or not
// numeric; e.g. " 3 " gives 3, "x" gives def.
int Integer(const Variant& v, int def) {
    if (v.IsEmpty() || v.IsNull() || v.IsArray()) return def;
    int32_t n = def;
    return TryStrToInt(Trim(VarToStr(v)), n) ? n : def;
}

}  // namespace

// Job kind "CR" wants the web page whatever the flag; otherwise bit 2 decides, so Flag 1 (what the
// option form passes) gives only the report file and Flag 3 gives both.
bool TExpenseJob::WantsWebPage() const { return UpperCase(JobKind) == "CR" || (Flag & 2) != 0; }

// A given job number wins; otherwise it is derived from the job text, e.g. job text "00000042"
// gives "000000420001".
std::string TExpenseJob::ReportNumber() const { return JobNo.empty() ? ReportNumberOf(JobText) : JobNo; }

TExpenseJob JobFromParameters(const Variant& params, const std::string& installDir) {
    if (!params.IsArray() || params.DimCount() != 1)
        throw Exception("The expense budget report was started without its job parameters (an array of 12, or 7 for "
                        "job kind \"B\", was expected).");
    // Positions are counted from the array's lower bound, so 0-based and 1-based arrays read
    // alike.
    const int low = params.LowBound(), count = params.ElementCount();
    auto at = [&](int i) -> const Variant& { return params[low + i]; };
    TExpenseJob job;
    job.InstallDir = installDir;
    // One element past the full count is the output folder; any elements after that are not read.
    if (count >= qm::sjpCount) {
        job.JobText = Text(at(qm::sjpJobText));
        job.ExtName = Text(at(qm::sjpExtName));
        job.CompanyID = Text(at(qm::sjpCompanyID));
        job.UserID = Text(at(qm::sjpUserID));
        job.DbName = Text(at(qm::sjpDbName));
        job.Values = at(qm::sjpValues);
        // A missing or non-numeric flag reads as 1 and a missing generate-data value as true.
        job.Flag = Integer(at(qm::sjpFlag), 1);
        job.JobKind = UpperCase(Text(at(qm::sjpJobKind)));
        job.JobNo = Text(at(qm::sjpJobNo));
        job.GenerateData = Integer(at(qm::sjpGenerateData), 1) != 0;
        const std::string cp = Text(at(qm::sjpCodePage));
        // An empty code page keeps the default "936", which the HTML renders with simplified
        // Chinese captions.
        if (!cp.empty()) job.CodePage = cp;
        if (count > qm::sjpCount) job.OutputFolder = Text(at(qm::sjpCount));
    } else if (count == qm::sbpCount || count == qm::sbpCount + 1) {
        job.JobText = Text(at(qm::sbpJobText));
        job.CompanyID = Text(at(qm::sbpCompanyID));
        job.UserID = Text(at(qm::sbpUserID));
        job.Values = at(qm::sbpValues);
        job.DbName = Text(at(qm::sbpDbName));
        job.JobNo = Text(at(qm::sbpJobNo));
        job.JobKind = "B";
        if (count > qm::sbpCount) job.OutputFolder = Text(at(qm::sbpCount));
    } else {
        throw Exception("The expense budget report was given " + std::to_string(count) +
                        " job parameters; it needs 12 (or 7 for job kind \"B\"), and may be given an output "
                        "folder after them.");
    }
    // A flag of 0 would ask for no output kind; it is treated as 1, the report file alone.
    if (job.Flag == 0) job.Flag = 1;
    if (job.UserID.empty()) throw Exception("The expense budget report was started without a user id.");
    if (job.DbName.empty()) throw Exception("The expense budget report was started without a database name.");
    return job;
}

TExpenseJobResult RunExpenseJob(const TExpenseJob& job, const std::string& today) {
    // Options are parsed first, so an unreadable option fails the job before any file is written.
    const TExpenseOptions options = ParseExpenseOptions(job.Values);
    const std::string printDay = today.empty() ? qm::DateToDate8(Date()) : today;
    const TExpenseReport report = BuildExpenseReport(CompanyDatabaseFile(job.InstallDir, job.DbName), job.CompanyID,
                                                     job.DbName, options, printDay);
    TExpenseJobResult result;
    result.ReportNumber = job.ReportNumber();
    const TReportFiles files = ReportFilesFor(job.InstallDir, job.UserID, result.ReportNumber);
    const TPageFacts facts{result.ReportNumber, job.CodePage};
    // The report file is written before the web page; if the web page then fails, the report file
    // stays in place.
    WriteFileAtomically(files.ReportFile, RenderExpenseReport(report, TPageKind::ReportFile, facts));
    result.ReportFile = files.ReportFile;
    if (job.WantsWebPage()) {
        WriteFileAtomically(files.WebPage, RenderExpenseReport(report, TPageKind::WebPage, facts));
        result.WebPage = files.WebPage;
    }
    if (!job.OutputFolder.empty()) {
        // The same files for the caller's record: linked where the file system allows, else copied.
        std::error_code ec;
        // A creation error is not raised here; a folder that cannot be made shows up as the link
        // and copy failing below.
        fs::create_directories(job.OutputFolder, ec);
        // An empty web page entry (web output not asked for) is skipped.
        for (const std::string& file : {result.ReportFile, result.WebPage}) {
            if (file.empty()) continue;
            const fs::path copy = fs::path(job.OutputFolder) / fs::path(file).filename();
            // Removing an earlier copy lets the hard link be made again on a rerun; a missing file
            // only sets ec, which the link call clears on success.
            fs::remove(copy, ec);
            fs::create_hard_link(file, copy, ec);
            // A hard link fails, for instance, across file systems; then a full copy is made,
            // overwriting any file left behind.
            if (ec) fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
            if (ec)
                throw EInOutError("The report was written, but it cannot be placed in the output folder \"" +
                                      job.OutputFolder + "\": " + ec.message() + ".",
                                  ec.value());
            // Copies lists the output-folder paths in the order report file, then web page.
            result.Copies.push_back(copy.string());
        }
    }
    return result;
}

}  // namespace xqr
