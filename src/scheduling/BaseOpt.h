#pragma once
// TfrmBaseOpt: the option-form layer that turns the conditions into a job for the application
// server. It decides when the server generates the output (queue, at once, at a date and time),
// runs jobs periodically (the page tsPeriodOption: run time, cycle style and range, and the date
// conditions that move with each run), builds and submits the job request, captures the controls
// a condition scheme keeps and saves schemes through the scheme dialog.
//
// The job request: [environment 1..12, options 1..N, values 1..N] and, for a periodic job, the
// period array and the dynamic-fields array (docs/scheduling.md). Literal codes (timing, cycle
// style, monthly mode, week and weekday indexes, range kind, counts of the arrays) travel as
// 32-bit integers; the "every N" counts and the day of the month as the texts typed.
#include <cstdint>
#include <memory>
#include <string>

#include "controls/BtChkBox.h"
#include "controls/F2Button.h"
#include "controls/QmRadioButton.h"
#include "controls/QmSpin.h"
#include "controls/QmcEdit.h"
#include "optionform/BaseGene.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Mask.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/StringList.h"
#include "scheduling/GeneConditionCF.h"

namespace qm {

// Generation-time codes (environment element 10).
enum TGenerationCode : int32_t { gcQueue = 0, gcRealTime = 1, gcAtTime = 2 };
// Cycle styles (element 0 of the cycle array).
enum TCycleStyle : int32_t { csDaily = 0, csWeekly = 1, csMonthly = 2, csHourly = 3 };
// Cycle range kinds (element 1 of the range array).
enum TCycleRangeKind : int32_t { crNoEnd = 0, crRepeat = 1, crEndDate = 2 };

// ---- Input rules of the period page (pure, so the handlers and tests share them) ----

// "Every N" counts: a text that is not a non-zero integer becomes "1".
std::string NormalizeCountText(const std::string& text);
// Day of the month: 0 or no number becomes "1", 32 or more "31".
std::string NormalizeMonthDayText(const std::string& text);
// Run time and rule spin edits: a text that is not a non-zero integer becomes "0".
std::string NormalizeZeroText(const std::string& text);
// The hour interval: a text that is not a number above 0 becomes "1".
std::string NormalizeHourIntervalText(const std::string& text);
// Whether a key typed into the hour interval holding `text` is taken: digits, backspace, and a
// "." when the field holds something and no "." yet.
bool HourIntervalKeyAllowed(const std::string& text, char key);
// Comma-joins the non-empty parts.
std::string JoinFieldLists(std::initializer_list<std::string> parts);

class TfrmBaseOpt : public TfrmBaseGene {
    PLAT_CLASS(TfrmBaseOpt)
    explicit TfrmBaseOpt(plat::TComponent* owner);
    TfrmBaseOpt(plat::TComponent* owner, int dummy);
    ~TfrmBaseOpt() override;

    // ---- System page: generation time and notification ----
    plat::TGroupBox* grpGenTime = nullptr;
    TQmRadioButton* rdoRealTime = nullptr;
    TQmRadioButton* rdoQueue = nullptr;
    TQmRadioButton* rdoExceptTime = nullptr;
    plat::TPanel* pnlTime = nullptr;
    plat::TMaskEdit* edDate = nullptr;
    TF2Button* btnDate = nullptr;
    plat::TSpinEdit* edHour = nullptr;
    plat::TSpinEdit* edMin = nullptr;
    plat::TSpinEdit* edSec = nullptr;
    plat::TLabel* lblHour = nullptr;
    plat::TLabel* lblMin = nullptr;
    plat::TLabel* lblSec = nullptr;
    TBitCheckBox* chkNotify = nullptr;
    TF2Button* btnNotify = nullptr;
    plat::TGroupBox* grpAlarm = nullptr;
    TBitCheckBox* chkAlarm = nullptr;
    TBitCheckBox* chkQmPager = nullptr;

    // ---- Button bar and the OK menu ----
    plat::TSpeedButton* btnSpd = nullptr;
    plat::TSpeedButton* btnPeriod = nullptr;
    plat::TSpeedButton* btnOK01 = nullptr;
    plat::TSpeedButton* btnOK02 = nullptr;
    plat::TPopupMenu* pmOKExit = nullptr;
    plat::TMenuItem* miOKExit = nullptr;
    plat::TMenuItem* miOKNoExit = nullptr;

    // ---- Period page ----
    plat::TTabSheet* tsPeriodOption = nullptr;
    plat::TLabel* lblRunTime = nullptr;
    plat::TSpinEdit* sePeriodHour = nullptr;
    plat::TSpinEdit* sePeriodMin = nullptr;
    plat::TGroupBox* gbCycleStyle = nullptr;
    TQmRadioButton* rdoEveryday = nullptr;
    TQmRadioButton* rdoEveryWeek = nullptr;
    TQmRadioButton* rdoEveryMonth = nullptr;
    TQmRadioButton* rbEveryHour = nullptr;
    plat::TPanel* pnDay = nullptr;
    TQmSpinEdit* meDay = nullptr;
    plat::TPanel* pnWeek = nullptr;
    TQmSpinEdit* meWeek = nullptr;
    plat::TComboBox* cboDayofWeek = nullptr;
    plat::TPanel* pnMonth = nullptr;
    TQmRadioButton* rdomonth_1 = nullptr;
    TQmSpinEdit* meMonth_M1 = nullptr;
    TQmSpinEdit* meMonth_D = nullptr;
    TQmRadioButton* rdomonth_2 = nullptr;
    TQmSpinEdit* meMonth_M2 = nullptr;
    plat::TComboBox* cbo1Month_M2 = nullptr;
    plat::TComboBox* cbo2Month_M2 = nullptr;
    plat::TPanel* pnEveryHour = nullptr;
    TQmEdit* edEveryHour = nullptr;
    plat::TGroupBox* gbCycleRang = nullptr;
    plat::TLabel* lblPeriod11 = nullptr;
    plat::TMaskEdit* meStartDate = nullptr;
    TF2Button* btnStartDate = nullptr;
    TQmRadioButton* rbCycleRang_1 = nullptr;
    TQmRadioButton* rbCycleRang_2 = nullptr;
    TQmSpinEdit* meCycleRang_2 = nullptr;
    TQmRadioButton* rbCycleRang_3 = nullptr;
    plat::TMaskEdit* meEndDate = nullptr;
    TF2Button* btnEndDate = nullptr;
    plat::TGroupBox* gbDynamicFields = nullptr;
    plat::TComboBox* cbocondition = nullptr;
    plat::TPanel* pnEdit = nullptr;
    TBitCheckBox* edChangeDate = nullptr;
    plat::TSpinEdit* seDay1 = nullptr;
    plat::TComboBox* cboDay1 = nullptr;
    plat::TComboBox* cboDay2 = nullptr;
    plat::TSpinEdit* seDay2 = nullptr;
    plat::TPanel* pnSp = nullptr;
    TBitCheckBox* spChangeDate_B = nullptr;
    plat::TSpinEdit* seDay_B1 = nullptr;
    plat::TComboBox* cboDay_B1 = nullptr;
    plat::TComboBox* cboDay_B2 = nullptr;
    plat::TSpinEdit* seDay_B2 = nullptr;
    TBitCheckBox* spChangeDate_E = nullptr;
    plat::TSpinEdit* seDay_E1 = nullptr;
    plat::TComboBox* cboDay_E1 = nullptr;
    plat::TComboBox* cboDay_E2 = nullptr;
    plat::TSpinEdit* seDay_E2 = nullptr;

    // ---- State ----
    std::unique_ptr<plat::TStringList> DynamicFields;  // from the first activation of periodic mode
    std::string OwnRequiredFields;
    std::string TimingRequiredFields;
    std::string CycleStyleFields;
    std::string CycleRangeFields;
    plat::Variant Cycle;
    bool EditingDynamicField = false;
    bool UpdatingTimingFields = false;
    bool PeriodPageFresh = false;
    std::string FirstRunDate;
    bool ShowOkMenu = true;
    bool CloseAfterSubmit = true;
    std::string NotifyRecipients;
    std::string PortalServiceUrl, PortalStartup;
    uint8_t SqlType = 0;

    // Periodic mode: btnPeriod is down.
    bool PeriodicMode() const;

    // ---- Virtual operations introduced here, in slot order ----
    virtual void LoadRights();
    virtual void PreparePeriodPage();
    virtual void BuildCycle();
    virtual void StoreDynamicField();
    virtual void BuildSchemeProperties();

    // ---- Base operations ----
    void ArrangeSystemPage() override;
    bool BuildJobRequest() override;
    void ConfigureForm() override;
    void SetRequiredFields(std::string List) override;
    bool InitializeForm(const plat::Variant& Params) override;
    bool FillEnvironment(plat::Variant& Env, int32_t Count) override;
    void AfterRightsLoaded() override;
    void PrepareConnection(plat::TSocketConnection* Connection) override;
    bool RunServerModule(const std::string& JobText, const std::string& ProgramID, const std::string& ExtName,
                         const std::string& CompanyID, const std::string& UserID, const std::string& ServerClass,
                         const std::string& JobKind, const std::string& DbName, const plat::Variant& Values,
                         int32_t Flag, const std::string& JobNo) override;
    void F2Lookup(uint16_t Key, plat::TWinControl* Control) override;

    // The local computer's name (at most 15 characters), "Unknown" when it cannot be read.
    std::string ComputerName();
    // The period array [ "Y", "hh:mm", Cycle, range ] of the current page.
    plat::Variant BuildPeriodArray();
    // The dynamic-fields array [K, descriptor + #3 + option index, ...] for an options array.
    plat::Variant BuildDynamicFieldsArray(const plat::Variant& Options);
    // The three rule rows of the period page.
    TRuleRow SingleRow() const { return {edChangeDate, seDay1, cboDay1, cboDay2, seDay2}; }
    TRuleRow BeginRow() const { return {spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2}; }
    TRuleRow EndRow() const { return {spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2}; }
    TRuleEditor Editor() const;

    // ---- Published handlers ----
    void FormCreate(plat::TObject* Sender);
    void FormDestroy(plat::TObject* Sender);
    void FormShow(plat::TObject* Sender);
    void rdoQueueClick(plat::TObject* Sender);
    void rdoExceptTimeClick(plat::TObject* Sender);
    void edDateEnter(plat::TObject* Sender);
    void edDateExit(plat::TObject* Sender);
    void btnOkClick(plat::TObject* Sender);
    void btnCancelClick(plat::TObject* Sender);
    void btnSpdClick(plat::TObject* Sender);
    void miOKExitClick(plat::TObject* Sender);
    void miOKNoExitClick(plat::TObject* Sender);
    void btnInsertClick(plat::TObject* Sender);
    void pgOptionChange(plat::TObject* Sender);
    void chkNotifyClick(plat::TObject* Sender);
    void btnNotifyClick(plat::TObject* Sender);
    void btnPeriodClick(plat::TObject* Sender);
    void tsPeriodOptionShow(plat::TObject* Sender);
    void rdoEverydayClick(plat::TObject* Sender);
    void rdoEveryWeekClick(plat::TObject* Sender);
    void rdoEveryMonthClick(plat::TObject* Sender);
    void rdomonth_1Click(plat::TObject* Sender);
    void rdomonth_2Click(plat::TObject* Sender);
    void rbEveryHourClick(plat::TObject* Sender);
    void rbCycleRang_1Click(plat::TObject* Sender);
    void rbCycleRang_2Click(plat::TObject* Sender);
    void rbCycleRang_3Click(plat::TObject* Sender);
    void meCycleRang_2Change(plat::TObject* Sender);
    void meEndDateChange(plat::TObject* Sender);
    void meEndDateExit(plat::TObject* Sender);
    void meDayExit(plat::TObject* Sender);
    void meMonth_DExit(plat::TObject* Sender);
    void sePeriodHourExit(plat::TObject* Sender);
    void edEveryHourKeyPress(plat::TObject* Sender, char& Key);
    void edEveryHourExit(plat::TObject* Sender);
    void cboconditionChange(plat::TObject* Sender);
    void edChangeDateClick(plat::TObject* Sender);
    void spChangeDate_BClick(plat::TObject* Sender);
    void spChangeDate_EClick(plat::TObject* Sender);
    void cboDay2Change(plat::TObject* Sender);
    void cboDay_B2Change(plat::TObject* Sender);
    void cboDay_E2Change(plat::TObject* Sender);
    void seDayEnter(plat::TObject* Sender);
    void seDayChange(plat::TObject* Sender);
    void seDayExit(plat::TObject* Sender);

protected:
    // SetRequiredFields with UpdatingTimingFields set (a timing or period handler asking).
    void UpdateRequiredFields(const std::string& List);
    // The cycle style handlers' common part: the style's panel, its required controls.
    void ShowCycleStyle(plat::TPanel* Panel, const std::string& Fields);
    void SetCycleRange(const std::string& Fields);
    // The monthly choices: only the required controls change.
    void StyleFieldsOnly(const std::string& Fields);
    // The date kind of the selected dynamic field ("D" when none).
    std::string SelectedDateKind() const;
    void RuleModeChanged(const TRuleRow& Row);
    // Date8 of a date edit in the user's format ("" when blank or not a date).
    std::string EditDate8(plat::TMaskEdit* Edit);
    // Adds the descriptors of the controls named in `names` (kind "D" or "M").
    void AddDynamicFields(const std::string& names, int skipLast, const std::string& kind, const plat::Variant& options);
    void CheckDateField(plat::TWinControl* Control);
    bool ExtendPeriodicRequest();
    void AppendSchemeProperties(plat::TWinControl* Container);
};

}  // namespace qm
