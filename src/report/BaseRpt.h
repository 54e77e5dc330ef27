#pragma once
// TfrmBaseRpt: the option-form layer of printed reports. On top of job submission (TfrmBaseOpt)
// it adds, on the system page, the date style of printed dates, the output kinds, a page footer
// and a sign-off block (each picked by a code from the master table of footers and sign-offs and
// editable in three lines); in the button bar the direct query (the report is produced at once
// on this workstation), the report design (the job is registered and opened in the queue
// manager's designer) and the web report (opened in a browser); four framework options and two
// environment elements of the job request; and the wait window shown while a report opens.
//
// OK is relabelled "后台处理": for a report it means processing through the server's job queue.
#include <cstdint>
#include <string>

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "platform/core/SysUtils.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/StdCtrls.h"
#include "report/RunningWinCF.h"
#include "scheduling/BaseOpt.h"

namespace qm {

// Output kinds (environment element 13): report file, web-viewable output, direct print.
enum : uint8_t { okReportFile = 1, okHTML = 2, okDirectPrint = 4 };

// The report number of a job: the first 8 characters of the job text followed by "0001".
std::string ReportNumber(const std::string& jobText);
// The culture code the web report viewer is given for a user-interface code page.
std::string WebReportCulture(const std::string& codePage);
// The web report viewer's URL, by plain concatenation. The values are inserted unencoded, as the
// viewer pages read them that way: a value holding "&" ends its parameter there (the rest reads
// as a parameter of its own), "#" cuts the rest of the URL off, "+" reads as a blank.
std::string BuildWebReportUrl(const std::string& site, const std::string& userID, const std::string& companyID,
                              const std::string& dbName, const std::string& codePage, const std::string& programID,
                              const std::string& layoutCode, const std::string& jobText, plat::TDateTime now);

class TfrmBaseRpt : public TfrmBaseOpt {
    PLAT_CLASS(TfrmBaseRpt)
    explicit TfrmBaseRpt(plat::TComponent* owner);
    TfrmBaseRpt(plat::TComponent* owner, int dummy);
    ~TfrmBaseRpt() override;

    // ---- System page ----
    TDBLabel* lblDateType = nullptr;
    plat::TComboBox* cboDateType = nullptr;
    plat::TGroupBox* grpGenType = nullptr;
    TBitCheckBox* chkView = nullptr;
    TBitCheckBox* chkHTML = nullptr;
    TBitCheckBox* chkDirectPrint = nullptr;
    plat::TGroupBox* grpNote = nullptr;
    TDBLabel* lblNoteID = nullptr;
    plat::TEdit* edNoteID = nullptr;
    TF2Button* btnNote = nullptr;
    TDBLabel* lblNote1 = nullptr;
    TDBLabel* lblNote2 = nullptr;
    TDBLabel* lblNote3 = nullptr;
    plat::TEdit* edNote1 = nullptr;
    plat::TEdit* edNote2 = nullptr;
    plat::TEdit* edNote3 = nullptr;
    TBitCheckBox* chkNoteEPPrint = nullptr;
    plat::TGroupBox* grpSignIn = nullptr;
    TDBLabel* lblSignInID = nullptr;
    plat::TEdit* edSignInID = nullptr;
    TF2Button* btnSignIn = nullptr;
    TDBLabel* lblSignIn1 = nullptr;
    TDBLabel* lblSignIn2 = nullptr;
    TDBLabel* lblSignIn3 = nullptr;
    plat::TEdit* edSignIn1 = nullptr;
    plat::TEdit* edSignIn2 = nullptr;
    plat::TEdit* edSignIn3 = nullptr;
    TBitCheckBox* chkSignInEPPrint = nullptr;

    // ---- Button bar ----
    plat::TBitBtn* btnQuery = nullptr;
    plat::TBitBtn* btnDesign = nullptr;
    plat::TBitBtn* btnWebDesign = nullptr;

    // ---- State ----
    uint8_t OutputKinds = okReportFile;  // bits of the three output check boxes
    std::string LayoutCode;              // the report layout the concrete form chose (at most 10)
    std::string RememberedID;            // a footer or sign-off code as it was when its edit was entered
    TfrmRunningWinC* RunningWin = nullptr;  // the wait window while a report opens
    std::string LastRegisterError;          // why the last Request1 call raised

    // Upper-cased and trimmed; cut to its first 10 characters.
    void SetLayoutCode(const std::string& Code);

    // ---- Base operations ----
    void ArrangeSystemPage() override;
    void ConfigureForm() override;
    bool InitializeForm(const plat::Variant& Params) override;
    bool FillOptionValues(plat::Variant& Values, int32_t Count) override;
    bool FillEnvironment(plat::Variant& Env, int32_t Count) override;
    bool FillOptions(plat::Variant& Options, int32_t Count) override;
    bool RunHostMode(int32_t Mode) override;
    void BuildSchemeProperties() override;
    void F2Lookup(uint16_t Key, plat::TWinControl* Control) override;

    // ---- Published handlers ----
    void chkViewClick(plat::TObject* Sender);
    void FormCreate(plat::TObject* Sender);
    void edNoteIDEnter(plat::TObject* Sender);
    void edNoteIDExit(plat::TObject* Sender);
    void edSignInIDExit(plat::TObject* Sender);
    void btnQueryClick(plat::TObject* Sender);
    void btnDesignClick(plat::TObject* Sender);
    void btnPeriodClick(plat::TObject* Sender);
    void FormShow(plat::TObject* Sender);
    void btnWebDesignClick(plat::TObject* Sender);

    // ---- Pieces the handlers share ----
    // Disables btnQuery when the program master forbids the direct query (lookup ADMMB/11).
    void ApplyDirectQueryCheck();
    // Re-encodes JobRequest for the server and registers it with Request1; "ERROR" when that
    // raises. The request stays re-encoded (the caller undoes it when it needs the values).
    std::string RegisterJob();
    // The message of a failed server module run: sFailedReason, a carriage return, MessageTexts.
    void ShowFailedReason(const std::string& Default);
    // The server's error for a refused registration ("E;000013;" + ErrorDescript).
    void ShowRegistrationError();
    // Design and web report: registers the job; when the server took it, sets the results and runs
    // the report's server module (GenerateData off, JobKind RunKind unless empty); then updates the
    // job's status and shows the wait window. False (the handler stops) when the run raised.
    bool RegisterAndRun(const std::string& RunKind, std::string& JobText);
    // UpdateStatus1 with every failure ignored.
    void UpdateJobStatus(const std::string& JobText);
    // Runs the report's server module in the client for JobText (RunServerModule, flag 1).
    void RunReportModule(const std::string& JobText);
    void ShowRunningWin();
    void CloseRunningWin();
    // The web report site's address (lookup CMSMA/02): false when no configuration row exists.
    bool WebReportSite(std::string& Site);
    // The HTTP GET that tells whether the viewer answers; raises when it does not.
    void ProbeWebReport(const std::string& Url);
    // Opens the URL in a browser window (1024 x 720 at the top left, no bars), else through the shell.
    void OpenWebReport(const std::string& Url);
    // Lookup of a footer (kind "1") or sign-off (kind "2") code into its four edits.
    void LookupNoteBlock(const std::string& Kind, plat::TEdit* Code, plat::TEdit* Line1, plat::TEdit* Line2,
                         plat::TEdit* Line3);
    // Checks a typed footer or sign-off code; false (code and lines emptied) when it does not exist.
    bool CheckNoteBlock(const std::string& Kind, const std::string& Phrase, plat::TEdit* Code, plat::TEdit* Line1,
                        plat::TEdit* Line2, plat::TEdit* Line3);

protected:
    // A language text of this class's package with its built-in default.
    std::string LangText(const std::string& Key, const std::string& Default);
    // Text shown to the user from data (the message logs, server texts).
    std::string ForDisplay(const std::string& Text);
    void AppendBlockProperties(plat::TWinControl* Group);
};

}  // namespace qm
