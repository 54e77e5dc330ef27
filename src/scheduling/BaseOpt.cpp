/*
 * Extends the generation form with the system page's timing choices and a periodic mode, and
 * submits the finished job request to the application server. grpGenTime offers queue, real time
 * or a set time; pressing btnPeriod shows the period page, forces the set time and gathers the
 * cycle, its range and date rules for the report's date fields. btnOkClick builds the request
 * through the base, extends it in periodic mode with period data and moved option values, and
 * sends it. The report and the timing handlers both rewrite one required-field list, which
 * SetRequiredFields merges, and PeriodPageFresh confines the period page's one-time setup to its
 * first showing.
 */
#include "scheduling/BaseOpt.h"

#include <cmath>
#include <limits>

#include "controls/QmRadioGroup.h"
#include "controls/SelectPnl.h"
#include "environment/LibStrs.h"
#include "platform/core/Automation.h"
#include "platform/core/SysUtils.h"
#include "platform/system/SysInfo.h"
#include "scheduling/QmNotify.h"

using namespace plat;

namespace qm {

// ---- Input rules -------------------------------------------------------------------------------

namespace {

// Trims first; "0", empty text and non-numbers give false, and any other integer such as "-2" or "
// 5" gives true.
bool IsNonZeroInteger(const std::string& text) {
    int32_t v = 0;
    return TryStrToInt(Trim(text), v) && v != 0;
}

// A positive number written with digits and at most one decimal point (the hour interval).
bool ReadHours(const std::string& text, double& hours) {
    // A NaN default marks text StrToFloatDefVal cannot read, so no real number is mistaken for
    // failure; being above zero is checked in NormalizeHourIntervalText, not here.
    const double v = StrToFloatDefVal(Trim(text), std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(v)) return false;
    hours = v;
    return true;
}

// Raises the reason a timed generation cannot be computed (caught by FillEnvironment).
[[noreturn]] void NoGenerationTime() { throw EConvertError("no generation date and time"); }

// Default text of the periodic-failure message, passed to GetLangMessage in ExtendPeriodicRequest
// under the key sPeriodFieldsFailed.
const std::string kPeriodFieldsMessage =
    "周期性作业的变动日期无法计算，作业未提交。请检查变动字段的规则和开始日期后再试。";

}  // namespace

// Repeat counts: anything but a non-zero integer becomes "1", so "0" or "x" gives "1" while "3"
// stays.
std::string NormalizeCountText(const std::string& text) { return IsNonZeroInteger(text) ? text : "1"; }

// Day of month clamped to 1..31: "0" or "x" gives "1", "45" gives "31", and a value in range is
// returned as typed, spaces included.
std::string NormalizeMonthDayText(const std::string& text) {
    int32_t v = 0;
    if (!TryStrToInt(Trim(text), v) || v <= 0) return "1";
    if (v >= 32) return "31";
    return text;
}

// Like NormalizeCountText but falling back to "0", for the run hour where zero is a real value;
// "0" itself maps to "0", so it is left untouched.
std::string NormalizeZeroText(const std::string& text) { return IsNonZeroInteger(text) ? text : "0"; }

std::string NormalizeHourIntervalText(const std::string& text) {
    double hours = 0;
    // Text is kept only when it reads as a number above zero: "1.5" stays, while "0", "-2" or
    // "abc" become "1".
    return ReadHours(text, hours) && hours > 0 ? text : "1";
}

bool HourIntervalKeyAllowed(const std::string& text, char key) {
    // Digits and backspace always pass; a "." passes only when the text already has a character
    // and no dot yet, so "" refuses it and "1" accepts it. Any other key is refused.
    if (key >= '0' && key <= '9') return true;
    if (key == '\b') return true;
    if (key == '.') return !text.empty() && text.find('.') == std::string::npos;
    return false;
}

std::string JoinFieldLists(std::initializer_list<std::string> parts) {
    // Skipping empty parts avoids leading or doubled commas: {"", "meDay", "edDate"} gives
    // "meDay,edDate".
    std::string joined;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!joined.empty()) joined += ",";
        joined += p;
    }
    return joined;
}

// ---- Class -------------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TfrmBaseOpt, TfrmBaseGene) {
    PLAT_FIELD(grpGenTime);
    PLAT_FIELD(rdoRealTime);
    PLAT_FIELD(rdoQueue);
    PLAT_FIELD(rdoExceptTime);
    PLAT_FIELD(pnlTime);
    PLAT_FIELD(edDate);
    PLAT_FIELD(btnDate);
    PLAT_FIELD(edHour);
    PLAT_FIELD(edMin);
    PLAT_FIELD(edSec);
    PLAT_FIELD(lblHour);
    PLAT_FIELD(lblMin);
    PLAT_FIELD(lblSec);
    PLAT_FIELD(chkNotify);
    PLAT_FIELD(btnNotify);
    PLAT_FIELD(grpAlarm);
    PLAT_FIELD(chkAlarm);
    PLAT_FIELD(chkQmPager);
    PLAT_FIELD(btnSpd);
    PLAT_FIELD(btnPeriod);
    PLAT_FIELD(btnOK01);
    PLAT_FIELD(btnOK02);
    PLAT_FIELD(pmOKExit);
    PLAT_FIELD(miOKExit);
    PLAT_FIELD(miOKNoExit);
    PLAT_FIELD(tsPeriodOption);
    PLAT_FIELD(lblRunTime);
    PLAT_FIELD(sePeriodHour);
    PLAT_FIELD(sePeriodMin);
    PLAT_FIELD(gbCycleStyle);
    PLAT_FIELD(rdoEveryday);
    PLAT_FIELD(rdoEveryWeek);
    PLAT_FIELD(rdoEveryMonth);
    PLAT_FIELD(rbEveryHour);
    PLAT_FIELD(pnDay);
    PLAT_FIELD(meDay);
    PLAT_FIELD(pnWeek);
    PLAT_FIELD(meWeek);
    PLAT_FIELD(cboDayofWeek);
    PLAT_FIELD(pnMonth);
    PLAT_FIELD(rdomonth_1);
    PLAT_FIELD(meMonth_M1);
    PLAT_FIELD(meMonth_D);
    PLAT_FIELD(rdomonth_2);
    PLAT_FIELD(meMonth_M2);
    PLAT_FIELD(cbo1Month_M2);
    PLAT_FIELD(cbo2Month_M2);
    PLAT_FIELD(pnEveryHour);
    PLAT_FIELD(edEveryHour);
    PLAT_FIELD(gbCycleRang);
    PLAT_FIELD(lblPeriod11);
    PLAT_FIELD(meStartDate);
    PLAT_FIELD(btnStartDate);
    PLAT_FIELD(rbCycleRang_1);
    PLAT_FIELD(rbCycleRang_2);
    PLAT_FIELD(meCycleRang_2);
    PLAT_FIELD(rbCycleRang_3);
    PLAT_FIELD(meEndDate);
    PLAT_FIELD(btnEndDate);
    PLAT_FIELD(gbDynamicFields);
    PLAT_FIELD(cbocondition);
    PLAT_FIELD(pnEdit);
    PLAT_FIELD(edChangeDate);
    PLAT_FIELD(seDay1);
    PLAT_FIELD(cboDay1);
    PLAT_FIELD(cboDay2);
    PLAT_FIELD(seDay2);
    PLAT_FIELD(pnSp);
    PLAT_FIELD(spChangeDate_B);
    PLAT_FIELD(seDay_B1);
    PLAT_FIELD(cboDay_B1);
    PLAT_FIELD(cboDay_B2);
    PLAT_FIELD(seDay_B2);
    PLAT_FIELD(spChangeDate_E);
    PLAT_FIELD(seDay_E1);
    PLAT_FIELD(cboDay_E1);
    PLAT_FIELD(cboDay_E2);
    PLAT_FIELD(seDay_E2);

    PLAT_METHOD(FormCreate);
    PLAT_METHOD(FormDestroy);
    PLAT_METHOD(FormShow);
    PLAT_METHOD(rdoQueueClick);
    PLAT_METHOD(rdoExceptTimeClick);
    PLAT_METHOD(edDateEnter);
    PLAT_METHOD(edDateExit);
    PLAT_METHOD(btnOkClick);
    PLAT_METHOD(btnCancelClick);
    PLAT_METHOD(btnSpdClick);
    PLAT_METHOD(miOKExitClick);
    PLAT_METHOD(miOKNoExitClick);
    PLAT_METHOD(btnInsertClick);
    PLAT_METHOD(pgOptionChange);
    PLAT_METHOD(chkNotifyClick);
    PLAT_METHOD(btnNotifyClick);
    PLAT_METHOD(btnPeriodClick);
    PLAT_METHOD(tsPeriodOptionShow);
    PLAT_METHOD(rdoEverydayClick);
    PLAT_METHOD(rdoEveryWeekClick);
    PLAT_METHOD(rdoEveryMonthClick);
    PLAT_METHOD(rdomonth_1Click);
    PLAT_METHOD(rdomonth_2Click);
    PLAT_METHOD(rbEveryHourClick);
    PLAT_METHOD(rbCycleRang_1Click);
    PLAT_METHOD(rbCycleRang_2Click);
    PLAT_METHOD(rbCycleRang_3Click);
    PLAT_METHOD(meCycleRang_2Change);
    PLAT_METHOD(meEndDateChange);
    PLAT_METHOD(meEndDateExit);
    PLAT_METHOD(meDayExit);
    PLAT_METHOD(meMonth_DExit);
    PLAT_METHOD(sePeriodHourExit);
    PLAT_METHOD(edEveryHourKeyPress);
    PLAT_METHOD(edEveryHourExit);
    PLAT_METHOD(cboconditionChange);
    PLAT_METHOD(edChangeDateClick);
    PLAT_METHOD(spChangeDate_BClick);
    PLAT_METHOD(spChangeDate_EClick);
    PLAT_METHOD(cboDay2Change);
    PLAT_METHOD(cboDay_B2Change);
    PLAT_METHOD(cboDay_E2Change);
    PLAT_METHOD(seDayEnter);
    PLAT_METHOD(seDayChange);
    PLAT_METHOD(seDayExit);
}

TfrmBaseOpt::TfrmBaseOpt(TComponent* owner) : TfrmBaseGene(owner) {}
TfrmBaseOpt::TfrmBaseOpt(TComponent* owner, int dummy) : TfrmBaseGene(owner, dummy) {}
TfrmBaseOpt::~TfrmBaseOpt() = default;

// Periodic mode is the pressed state of btnPeriod; a missing button counts as not periodic.
bool TfrmBaseOpt::PeriodicMode() const { return btnPeriod && btnPeriod->Down(); }

// ---- Creation, showing, destruction --------------------------------------------------------------

void TfrmBaseOpt::FormCreate(TObject* Sender) {
    // Base creation runs first, then the defaults: close after a submit, show the drop-down beside
    // OK, no generation date, SqlType 0.
    TfrmBaseGene::FormCreate(Sender);
    btnOk->SetGlyph(btnOK02->Glyph());
    edDate->SetText("");
    SqlType = 0;
    ShowOkMenu = true;
    CloseAfterSubmit = true;
    // The period page is the last page whatever pages a report adds, and shows only in periodic mode.
    tsPeriodOption->SetPageIndex(pgOption->PageCount() - 1);
    tsPeriodOption->SetTabVisible(false);
}

void TfrmBaseOpt::FormDestroy(TObject* Sender) {
    TfrmBaseGene::FormDestroy(Sender);
    // The dynamic field descriptors are released after the base teardown.
    DynamicFields.reset();
}

void TfrmBaseOpt::FormShow(TObject* Sender) {
    TfrmBaseGene::FormShow(Sender);
    if (ShowOkMenu) {
        // The drop-down button sits against OK's right edge with OK's top and height, so the two
        // act as one split button.
        btnSpd->SetBounds(btnOk->Left() + btnOk->Width(), btnOk->Top(), btnSpd->Width(), btnOk->Height());
        btnSpd->SetVisible(true);
    } else {
        btnSpd->SetVisible(false);
    }
}

void TfrmBaseOpt::ConfigureForm() {
    TfrmBaseGene::ConfigureForm();
    SetDateFields("edDate,meStartDate,meEndDate");
    // Twelve environment slots; FillEnvironment writes slots 9 to 12 of them.
    EnvCount = 12;
    HostServices = 4;
}

bool TfrmBaseOpt::InitializeForm(const Variant& Params) {
    const bool result = TfrmBaseGene::InitializeForm(Params);
    // A form that refused its program has no server to ask; it is closing already.
    if (result && AppServer.IsObject()) {
        edDate->SetText("");
        SqlType = static_cast<uint8_t>(OleCall(AppServer, "SQLType").AsInteger());
        LoadRights();
        tsPeriodOption->SetTabVisible(false);
        PeriodPageFresh = true;
    }
    // Recipients are cleared on every initialisation, even a failed one, so an earlier job's list
    // is not carried into this one.
    NotifyRecipients.clear();
    return result;
}

void TfrmBaseOpt::LoadRights() {
    // Rights are requested for this database, user and program and handed to ApplyRights.
    const Variant answer = OleCall(
        AppServer, "GetPower", {VarArrayOf({Variant(DbName), Variant(UserID), Variant(ProgramID), Variant("")})});
    ApplyRights(answer);
}

void TfrmBaseOpt::AfterRightsLoaded() {
    TfrmBaseGene::AfterRightsLoaded();
    // Scheme properties are built once rights are in; a form with no savable controls hides the
    // condition panel.
    BuildSchemeProperties();
    if (Trim(SchemeProperties).empty()) pnlCondition->SetVisible(false);
}

void TfrmBaseOpt::PrepareConnection(TSocketConnection* Connection) {
    TfrmBaseGene::PrepareConnection(Connection);
    // The socket connection is pointed at the report server class.
    Connection->SetServerName(ReportServerClass);
}

bool TfrmBaseOpt::RunServerModule(const std::string& JobText, const std::string& ProgramID,
                                  const std::string& ExtName, const std::string& CompanyID,
                                  const std::string& UserID, const std::string& ServerClass,
                                  const std::string& JobKind, const std::string& DbName, const Variant& Values,
                                  int32_t Flag, const std::string& JobNo) {
    return TfrmBaseGene::RunServerModule(JobText, ProgramID, ExtName, CompanyID, UserID, ServerClass, JobKind,
                                         DbName, Values, Flag, JobNo);
}

std::string TfrmBaseOpt::ComputerName() {
    try {
        const std::string name = GetComputerName();
        // The name is cut to its first 15 characters; an empty name or an exception gives
        // "Unknown".
        if (!name.empty()) return name.substr(0, 15);
    } catch (const std::exception&) {
    }
    return "Unknown";
}

void TfrmBaseOpt::F2Lookup(uint16_t Key, TWinControl* Control) {
    TfrmBaseGene::F2Lookup(Key, Control);
    // Only the three own date controls open the date picker; it starts from the current text and
    // its result replaces it.
    if (Control != edDate && Control != meStartDate && Control != meEndDate) return;
    auto* edit = static_cast<TMaskEdit*>(Control);
    edit->SetText(PickDate(edit->Text()));
}

// ---- The system page ------------------------------------------------------------------------------

void TfrmBaseOpt::ArrangeSystemPage() {
    TfrmBaseGene::ArrangeSystemPage();
    // The system page needs at least 340 by 275; a larger form keeps its size.
    if (Width() < 340) SetWidth(340);
    if (Height() < 275) SetHeight(275);
    edPrintDate->SetTabOrder(0);
    grpGenTime->SetBounds(8, 41, 220, 115);
    grpGenTime->SetTabOrder(1);
    rdoRealTime->SetBounds(5, 12, rdoRealTime->Width(), rdoRealTime->Height());
    rdoQueue->SetBounds(5, 28, rdoQueue->Width(), rdoQueue->Height());
    rdoExceptTime->SetBounds(5, 43, rdoExceptTime->Width(), rdoExceptTime->Height());
    pnlTime->SetBounds(15, 60, 200, 50);
    rdoRealTime->SetTabOrder(0);
    rdoQueue->SetTabOrder(1);
    rdoExceptTime->SetTabOrder(2);
    pnlTime->SetTabOrder(3);
    edDate->SetBounds(1, 1, edDate->Width(), edDate->Height());
    edHour->SetBounds(1, 27, edHour->Width(), edHour->Height());
    edMin->SetBounds(64, 27, edMin->Width(), edMin->Height());
    edSec->SetBounds(130, 27, edSec->Width(), edSec->Height());
    edDate->SetTabOrder(0);
    edHour->SetTabOrder(1);
    edMin->SetTabOrder(2);
    edSec->SetTabOrder(3);
    lblHour->SetBounds(36, 32, lblHour->Width(), lblHour->Height());
    lblMin->SetBounds(100, 32, lblMin->Width(), lblMin->Height());
    lblSec->SetBounds(165, 32, lblSec->Width(), lblSec->Height());
    btnDate->SetAutoAlign(false);
    btnDate->SetAutoAlign(true);
    chkNotify->SetBounds(10, 162, chkNotify->Width(), chkNotify->Height());
    chkNotify->SetTabOrder(2);
    // The notify button's left edge depends on the UI code page: 160 when it is "437", otherwise
    // 108.
    btnNotify->SetBounds(GetUICodePage() == "437" ? 160 : 108, 156, btnNotify->Width(), btnNotify->Height());
}

void TfrmBaseOpt::UpdateRequiredFields(const std::string& List) {
    // A scope guard raises UpdatingTimingFields for the merge and lowers it on return or
    // exception; the flag decides which old entries SetRequiredFields keeps.
    struct TFlag {
        bool& f;
        explicit TFlag(bool& b) : f(b) { f = true; }
        ~TFlag() { f = false; }
    } flag(UpdatingTimingFields);
    SetRequiredFields(List);
}

// Entries of the new list always stay; an old entry survives only when its control exists, is not
// named in the new list, and is on the right page. During a timing update only entries off the
// system and period pages are kept, with their ';' options; otherwise only timing-page entries are
// kept, by name. Old "ed05;x,meDay" updated with "edDate" gives "edDate,ed05;x".
void TfrmBaseOpt::SetRequiredFields(std::string List) {
    std::string result = Trim(List);
    // Names already in the result: the new list wins over an entry of the same control.
    std::vector<std::string> names;
    for (int i = 1, n = FieldCount(result, ","); i <= n; ++i)
        names.push_back(UpperCase(Trim(GetField(GetField(result, ",", i), ";", 1))));
    auto taken = [&names](const std::string& name) {
        for (const std::string& n : names)
            if (n == UpperCase(name)) return true;
        return false;
    };
    for (int i = 1, n = FieldCount(RequiredFields, ","); i <= n; ++i) {
        const std::string entry = GetField(RequiredFields, ",", i);
        const std::string name = Trim(GetField(entry, ";", 1));
        auto* control = dynamic_cast<TWinControl*>(name.empty() ? nullptr : FindComponent(name));
        // Unknown controls and names the new list already holds are dropped.
        if (!control || taken(name)) continue;
        // The page holding the control: the ancestor whose parent is the page control or the form.
        TWinControl* page = control;
        while (page->Parent() && page->Parent() != pgOption && page->Parent() != this) page = page->Parent();
        const bool timingPage = page == tsOption2 || page == tsPeriodOption;
        std::string kept;
        if (UpdatingTimingFields) {
            if (timingPage) continue;
            const size_t semi = entry.find(';');
            kept = semi == std::string::npos ? name : name + entry.substr(semi);
            // An entry such as "ed05;" would leave a bare trailing ';', which is removed.
            if (kept.back() == ';') kept.pop_back();
        } else {
            if (!timingPage) continue;
            kept = name;
        }
        result += result.empty() ? kept : "," + kept;
        // Recorded so a repeat later in the old list is not added twice.
        names.push_back(UpperCase(name));
    }
    TfrmBaseGene::SetRequiredFields(result);
}

// ---- Generation time ------------------------------------------------------------------------------

void TfrmBaseOpt::rdoQueueClick(TObject*) {
    // Queued jobs need no time: the time panel is disabled and no timing field is required.
    pnlTime->SetEnabled(false);
    TimingRequiredFields.clear();
    // The period page's required controls count only in periodic mode: outside it the user cannot
    // reach them to fill them in.
    UpdateRequiredFields(PeriodicMode() ? JoinFieldLists({CycleStyleFields, CycleRangeFields, TimingRequiredFields})
                                        : TimingRequiredFields);
}

void TfrmBaseOpt::rdoExceptTimeClick(TObject*) {
    pnlTime->SetEnabled(true);
    // A set time requires the generation date.
    TimingRequiredFields = "edDate";
    UpdateRequiredFields(PeriodicMode() ? JoinFieldLists({CycleStyleFields, CycleRangeFields, TimingRequiredFields})
                                        : TimingRequiredFields);
}

void TfrmBaseOpt::edDateEnter(TObject*) {}
void TfrmBaseOpt::edDateExit(TObject*) {}

std::string TfrmBaseOpt::EditDate8(TMaskEdit* Edit) { return DisplayDateToDate8(Edit->Text(), false, "-1"); }

bool TfrmBaseOpt::FillEnvironment(Variant& Env, int32_t Count) {
    if (!TfrmBaseGene::FillEnvironment(Env, Count)) return false;
    const bool periodic = PeriodicMode();
    // Periodic jobs send their job kind in lower case in slot 9.
    if (periodic) Env[9] = Variant(LowerCase(JobKind));
    // One moment for the request: a queued job is due when it was built, not a tick later.
    const TDateTime now = Env[7].AsDate();
    Env[11] = Variant::Date(now);
    bool ok = true;
    // Slot 10 holds the generation kind and slot 11 the due time; queue and real time keep the
    // build moment.
    if (rdoQueue->Checked()) {
        Env[10] = Variant(int32_t(gcQueue));
    } else if (rdoRealTime->Checked()) {
        Env[10] = Variant(int32_t(gcRealTime));
    } else {
        Env[10] = Variant(int32_t(gcAtTime));
        try {
            TDateTime date = 0;
            if (periodic) {
                // The first run date is derived from the start date and the cycle; the period
                // page's run time replaces the system page's hour and minute, with seconds at
                // zero.
                BuildCycle();
                FirstRunDate = NextRunDate(EditDate8(meStartDate), Cycle);
                edHour->SetText(sePeriodHour->Text());
                edMin->SetText(sePeriodMin->Text());
                edSec->SetText("00");
                date = Date8ToDate(FirstRunDate);
            } else {
                date = ParseDate(edDate->Text(), GetDateKind(), GetDateSeparator());
            }
            // An hourly cycle is due at the build moment rather than at a computed date.
            if (periodic && Cycle[0].AsInteger() == csHourly) {
                Env[11] = Variant::Date(now);
            } else {
                // A date that cannot be read would schedule the job at the epoch: refuse it.
                if (date == 0) NoGenerationTime();
                TDateTime time = 0;
                // Hour, minute and second must form a valid time: 9, 30, 0 adds nine and a half
                // hours to the date, while an hour of 25 makes TryEncodeTime fail and refuses the
                // job.
                if (!TryEncodeTime(StrToInt(Trim(edHour->Text())), StrToInt(Trim(edMin->Text())),
                                   StrToInt(Trim(edSec->Text())), 0, time))
                    NoGenerationTime();
                Env[11] = Variant::Date(date + time);
            }
        } catch (const std::exception&) {
            // On any failure slot 10 falls back to queue, the user is told, and false is returned
            // although the other slots are already written.
            Env[10] = Variant(int32_t(gcQueue));
            ShowCodedMessage("E;000005;" + GetMessageText("I", "000009") + GetMessageText("I", "000010"));
            ok = false;
        }
    }
    // Recipients go out only when notification is checked; otherwise slot 12 is an empty text.
    Env[12] = Variant(chkNotify->Checked() ? NotifyRecipients : std::string());
    return ok;
}

// ---- Submission -----------------------------------------------------------------------------------

bool TfrmBaseOpt::BuildJobRequest() {
    if (!TfrmBaseGene::BuildJobRequest()) return false;
    // Non-periodic jobs are complete after the base; periodic ones still need their period data.
    if (!PeriodicMode()) return true;
    return ExtendPeriodicRequest();
}

Variant TfrmBaseOpt::BuildPeriodArray() {
    const std::string start = EditDate8(meStartDate);
    Variant range;
    // Range shapes: a repeat count gives {start, crRepeat, count text}, an end date {start,
    // crEndDate, end as yyyymmdd}, no end {start, crNoEnd}.
    if (rbCycleRang_2->Checked())
        range = VarArrayOf({Variant(start), Variant(int32_t(crRepeat)), Variant(meCycleRang_2->Text())});
    else if (rbCycleRang_3->Checked())
        range = VarArrayOf({Variant(start), Variant(int32_t(crEndDate)), Variant(EditDate8(meEndDate))});
    else
        range = VarArrayOf({Variant(start), Variant(int32_t(crNoEnd))});
    // Run time as two-digit hour and minute: 7 and 5 give "07:05".
    const std::string runTime =
        Format("%.2d:%.2d", {Variant(sePeriodHour->Value()), Variant(sePeriodMin->Value())});
    // Cycle is whatever BuildCycle last stored, so the cycle must have been built before this
    // array is made.
    return VarArrayOf({Variant("Y"), Variant(runTime), Cycle, range});
}

Variant TfrmBaseOpt::BuildDynamicFieldsArray(const Variant& Options) {
    const int k = cbocondition->Items()->Count();
    // Element 0 holds the count k and elements 1..k one descriptor each, in cbocondition's order.
    Variant fields = VarArrayCreate({0, k});
    fields[0] = Variant(int32_t(k));
    for (int i = 1; i <= k; ++i) {
        std::string descriptor = DynamicFields && i - 1 < DynamicFields->Count() ? DynamicFields->Strings(i - 1) : "";
        const std::string name = TDateDescriptor::Parse(descriptor).ControlName;
        if (Options.IsArray()) {
            for (int j = Options.LowBound(1); j <= Options.HighBound(1); ++j) {
                const Variant& o = Options[j];
                // The option whose second element is the descriptor's control name supplies the
                // index: a match at option 3 appends ListSep and "3".
                if (o.IsArray() && o.ElementCount(1) >= 2 && VarToStr(o[o.LowBound(1) + 1]) == name) {
                    // Kept on the stored descriptor too: a later submission appends again, and
                    // readers take the first index.
                    descriptor += std::string(1, ListSep) + IntToStr(j);
                    if (DynamicFields && i - 1 < DynamicFields->Count()) DynamicFields->SetStrings(i - 1, descriptor);
                    break;
                }
            }
        }
        fields[i] = Variant(descriptor);
    }
    return fields;
}

bool TfrmBaseOpt::ExtendPeriodicRequest() {
    std::string reason;
    try {
        const Variant period = BuildPeriodArray();
        // JobRequest[1] holds the options and [2] their values; the values are moved to the first
        // run date before the request grows to four slots.
        const Variant dynamic = BuildDynamicFieldsArray(JobRequest[1]);
        const Variant moved =
            ApplyDateVariation(VarArrayOf({Variant(), JobRequest[2], period, dynamic}), FirstRunDate);
        // Sending the job without its date conditions would run it on wrong or no dates.
        if (moved.IsArray()) {
            JobRequest[2] = moved;
            JobRequest.Redim(4);
            JobRequest[3] = period;
            JobRequest[4] = dynamic;
            return true;
        }
        reason = "the moved dates of the dynamic fields could not be computed from the first run date \"" +
                 FirstRunDate + "\"";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    // An exception and an uncomputable result end alike: the cause is logged, the user sees the
    // translated message, and false stops the submission.
    LogError(reason);
    std::string text;
    GetLangMessage("TfrmBaseOpt", "sPeriodFieldsFailed", text, true, kPeriodFieldsMessage);
    MessageBox(text, mtError, {mbOK});
    return false;
}

void TfrmBaseOpt::btnOkClick(TObject*) {
    if (!BuildJobRequest()) return;
    std::string answer;
    try {
        // The request is converted with code page 936 before the call; an exception in the call is
        // treated like an "ERROR" answer.
        JobRequest = VarToWideCP(JobRequest, 936);
        answer = VarToStr(OleCall(AppServer, "Request", {JobRequest}));
    } catch (const std::exception&) {
        answer = "ERROR";
    }
    // "ERROR", in any letter case, means the server refused; its description is fetched for the
    // message and the form stays open.
    if (SameText(answer, "ERROR")) {
        ShowCodedMessage("E;000013;" + VarToStr(OleCall(AppServer, "ErrorDescript")));
        return;
    }
    // Any other answer is shown, kept in ResultValue with ResultCode 1, and closes the form only
    // when CloseAfterSubmit is set; the message code differs when the form is not interactive.
    ShowCodedMessage((Interactive ? "I;000004;" : "I;-000004;") + answer);
    ResultCode = 1;
    ResultValue = Variant(answer);
    if (CloseAfterSubmit) Close();
}

void TfrmBaseOpt::btnCancelClick(TObject* Sender) {
    TfrmBaseGene::btnCancelClick(Sender);
    // ResultCode 2 marks a cancel, as 1 marks a submit.
    ResultCode = 2;
}

void TfrmBaseOpt::btnSpdClick(TObject*) {
    // The menu opens under OK's bottom-left corner, converted to screen coordinates.
    const TPoint p = btnOk->ClientToScreen(TPoint{0, btnOk->Height()});
    pmOKExit->Popup(p.X, p.Y);
}

void TfrmBaseOpt::miOKExitClick(TObject*) {
    btnOk->SetGlyph(btnOK02->Glyph());
    // The choice persists for later plain OK clicks, since btnOkClick reads CloseAfterSubmit each
    // time.
    CloseAfterSubmit = true;
    btnOk->Click();
}

void TfrmBaseOpt::miOKNoExitClick(TObject*) {
    btnOk->SetGlyph(btnOK02->Glyph());
    // Submitting while keeping the form open; this too stays in force for later OK clicks.
    CloseAfterSubmit = false;
    btnOk->Click();
}

// ---- Schemes --------------------------------------------------------------------------------------

void TfrmBaseOpt::AppendSchemeProperties(TWinControl* Container) {
    // Each named control in the list GetTabOrderList returns adds "name.property;" to
    // SchemeProperties, so an edit ed05 adds "ed05.text;"; controls of no listed kind add nothing.
    std::vector<TWinControl*> controls;
    Container->GetTabOrderList(controls);
    for (TWinControl* c : controls) {
        if (Trim(c->Name()).empty()) continue;
        const char* property = nullptr;
        // Memos are excluded before the edit test so they never fall into the .text case.
        if (dynamic_cast<TCustomMemo*>(c)) continue;
        // The first matching kind wins, so the order of these tests decides the property saved.
        if (dynamic_cast<TSelectPanel*>(c)) property = ".style";
        else if (dynamic_cast<TQmRadioGroup*>(c)) property = ".itemindex";
        else if (dynamic_cast<TCustomEdit*>(c)) property = ".text";
        else if (dynamic_cast<TCustomComboBox*>(c)) property = ".itemindex";
        else if (dynamic_cast<TCustomCheckBox*>(c) || dynamic_cast<TBitCheckBox*>(c) || dynamic_cast<TRadioButton*>(c))
            property = ".checked";
        if (property) SchemeProperties += c->Name() + property + ";";
    }
}

void TfrmBaseOpt::BuildSchemeProperties() {
    for (int i = 0; i < pgOption->PageCount(); ++i) {
        TTabSheet* page = pgOption->Pages(i);
        // The system page and the period page are never saved in a scheme.
        if (page == tsOption2 || page == tsPeriodOption) continue;
        AppendSchemeProperties(page);
    }
}

void TfrmBaseOpt::btnInsertClick(TObject* Sender) {
    TfrmBaseGene::btnInsertClick(Sender);
    // A failed field check stops the save.
    if (ValidationFailed) return;
    const Variant answer = ShowSchemeDialog(DateFields, this, 4);
    // The dialog answers with the scheme name at index 0 and a flag at index 2; an empty name
    // means nothing is saved.
    const std::string name = VarToStr(answer[0]);
    if (name.empty()) return;
    SaveScheme(SchemeProperties, name, answer[2].AsBoolean());
    LoadSchemeList();
}

// ---- Notification ---------------------------------------------------------------------------------

void TfrmBaseOpt::chkNotifyClick(TObject*) {
    btnNotify->SetEnabled(chkNotify->Checked());
    // The first check fills the user's default recipients; later toggles keep the list as edited.
    if (chkNotify->Checked() && NotifyRecipients.empty()) NotifyRecipients = DefaultRecipients(UserID);
}

void TfrmBaseOpt::btnNotifyClick(TObject*) {
    // The portal settings are read again each time: the company may switch its portal on meanwhile.
    auto readSetting = [this](const std::string& key, std::string& value) {
        // Each key reads MA003 of its QMBINTMA row; with no row the previous value stays, and the
        // row may come back as an array or as a single value.
        Variant params = VarArrayOf({Variant("SELECT MA003 FROM QMBINTMA WHERE MA001='" + key + "' "), Variant("MA003")});
        Variant rows;
        RunCounterFunction("SimpleSQL", params, rows);
        if (!rows.IsArray() || rows.ElementCount(1) == 0) return;
        const Variant& row = rows[rows.LowBound(1)];
        if (row.IsArray() && row.ElementCount(1) > 0) value = VarToStr(row[row.LowBound(1)]);
        else if (!row.IsArray()) value = VarToStr(row);
    };
    readSetting("StartupPortal", PortalStartup);
    readSetting("Portal WS", PortalServiceUrl);
    // The dialog gets the current recipients and returns the edited list.
    NotifyRecipients = ShowRecipients(this, NotifyRecipients, PortalStartup, PortalServiceUrl);
}

// ---- Periodic mode --------------------------------------------------------------------------------

void TfrmBaseOpt::CheckDateField(TWinControl* Control) {
    std::string code;
    // The result code is not used; only CheckDate's own handling of the control applies.
    CheckDate(Control, true, code);
}

void TfrmBaseOpt::btnPeriodClick(TObject*) {
    try {
        // The rule editor is hidden and focus moved away from it before pages change.
        pnEdit->SetVisible(false);
        if (Panel1->CanFocus()) Panel1->SetFocus();
        const bool down = btnPeriod->Down();
        tsPeriodOption->SetTabVisible(down);
        if (down) {
            if (PeriodPageFresh) {
                // On the first showing the report's own required fields are saved as
                // OwnRequiredFields before timing entries join them, and the three style panels
                // get one shared position.
                OwnRequiredFields = RequiredFields;
                for (TPanel* p : {pnDay, pnWeek, pnMonth}) p->SetBounds(110, 13, p->Width(), p->Height());
            }
            PreparePeriodPage();
            pgOption->SetActivePage(tsPeriodOption);
            // Periodic jobs run at a set time, so the timing group is locked and rdoExceptTime
            // selected; when it is already checked its handler is called directly to apply its
            // required fields.
            grpGenTime->SetEnabled(false);
            if (rdoExceptTime->Checked()) rdoExceptTimeClick(rdoExceptTime);
            else rdoExceptTime->SetChecked(true);
            CheckDateField(edDate);
            // The set-time date follows the period start date.
            edDate->SetText(meStartDate->Text());
            UpdateRequiredFields(JoinFieldLists({CycleStyleFields, CycleRangeFields, TimingRequiredFields}));
        } else {
            // Leaving periodic mode returns to the first page, unlocks the timing group, selects
            // queue and drops the period page's required entries in the merge.
            pgOption->SetActivePage(pgOption->Pages(0));
            grpGenTime->SetEnabled(true);
            if (rdoQueue->Checked()) rdoQueueClick(rdoQueue);
            else rdoQueue->SetChecked(true);
            UpdateRequiredFields(TimingRequiredFields);
        }
    } catch (const std::exception& e) {
        // Errors only reach the log; the button keeps its new state.
        LogError(e.what());
    }
}

void TfrmBaseOpt::AddDynamicFields(const std::string& names, int skipLast, const std::string& kind,
                                   const Variant& options) {
    const TRuleEditor editor{pnEdit, pnSp, SingleRow(), BeginRow(), EndRow()};
    // The last skipLast names are left out: five names with skipLast 4 leave only the first.
    const int n = FieldCount(names, ",") - skipLast;
    for (int i = 1; i <= n; ++i) {
        const std::string name = Trim(GetField(names, ",", i));
        TComponent* c = name.empty() ? nullptr : FindComponent(name);
        // A select panel always becomes a condition, labelled with its caption.
        if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
            cbocondition->Items()->Add(panel->Caption());
            DynamicFields->Add(editor.NewDescriptor(true, name, kind));
            continue;
        }
        // An edit becomes a condition only if an option names it, labelled with that option's
        // first element; other controls are ignored.
        if (!dynamic_cast<TCustomEdit*>(c) || !options.IsArray()) continue;
        for (int j = options.LowBound(1); j <= options.HighBound(1); ++j) {
            const Variant& o = options[j];
            if (o.IsArray() && o.ElementCount(1) >= 2 && VarToStr(o[o.LowBound(1) + 1]) == name) {
                cbocondition->Items()->Add(VarToStr(o[o.LowBound(1)]));
                DynamicFields->Add(editor.NewDescriptor(false, name, kind));
                break;
            }
        }
    }
}

void TfrmBaseOpt::PreparePeriodPage() {
    // The one-time setup runs on the first showing after InitializeForm; later showings only
    // restore dates and required fields.
    const bool fresh = PeriodPageFresh;
    try {
        if (fresh) {
            // Fresh setup: every rule combo starts at its first item and every count spin at 1.
            for (TComboBox* c : {cboDayofWeek, cbo1Month_M2, cbo2Month_M2, cboDay1, cboDay2, cboDay_B1, cboDay_B2,
                                 cboDay_E1, cboDay_E2})
                c->SetItemIndex(0);
            for (TQmSpinEdit* e : {meDay, meWeek, meMonth_M1, meMonth_D, meMonth_M2}) e->SetText("1");
            // Options go into a temporary array of OptionCount slots so conditions can take their
            // labels from it.
            Variant options = VarArrayCreate({1, OptionCount});
            FillOptions(options, OptionCount - BaseOptionCount);
            DynamicFields = std::make_unique<TStringList>();
            cbocondition->Items()->Clear();
            // The last four date fields are the form's own (edDate, meStartDate, meEndDate, edPrintDate).
            AddDynamicFields(DateFields, 4, "D", options);
            if (!MonthFields.empty()) {
                cboDay_B1->SetItemIndex(1);
                cboDay1->SetItemIndex(1);
                AddDynamicFields(MonthFields, 0, "M", options);
            }
            // Without any date field there is nothing to vary, so the group is disabled; otherwise
            // the first condition is loaded into the editor.
            if (cbocondition->Items()->Count() == 0) {
                gbDynamicFields->SetEnabled(false);
            } else {
                cbocondition->SetItemIndex(0);
                cboconditionChange(cbocondition);
                gbDynamicFields->SetEnabled(true);
            }
        }
        // Every showing resets the start date to today and the style fields to the daily default.
        meStartDate->SetText(FormatDate(GetDateKind(), GetDateSeparator(), Date()));
        CycleStyleFields = "meDay,meStartDate";
        if (!fresh) {
            // Later showings rerun the handlers of the checked choices so the required-field list
            // matches the page again.
            if (cbocondition->ItemIndex() >= 0) cboconditionChange(cbocondition);
            if (rdoEveryday->Checked()) rdoEverydayClick(rdoEveryday);
            else if (rdoEveryWeek->Checked()) rdoEveryWeekClick(rdoEveryWeek);
            else if (rbEveryHour->Checked()) rbEveryHourClick(rbEveryHour);
            else if (rdoEveryMonth->Checked()) rdoEveryMonthClick(rdoEveryMonth);
        }
    } catch (const std::exception&) {
        // On failure the first condition is selected, and the page still counts as prepared below.
        if (cbocondition->Items()->Count() > 0) cbocondition->SetItemIndex(0);
    }
    PeriodPageFresh = false;
}

void TfrmBaseOpt::BuildCycle() {
    // Cycle is a two-slot array, [0] the style and [1] its parameters: weekly gives {every-n text,
    // day-of-week index}, monthly by date {0, months, day}, monthly by weekday {1, months, two
    // combo indexes}, hourly the hour count as a number.
    Cycle = VarArrayCreate({0, 1});
    try {
        if (rdoEveryday->Checked()) {
            Cycle[0] = Variant(int32_t(csDaily));
            Cycle[1] = Variant(meDay->Text());
        } else if (rdoEveryWeek->Checked()) {
            Cycle[0] = Variant(int32_t(csWeekly));
            Cycle[1] = VarArrayOf({Variant(meWeek->Text()), Variant(int32_t(cboDayofWeek->ItemIndex()))});
        } else if (rdoEveryMonth->Checked()) {
            Cycle[0] = Variant(int32_t(csMonthly));
            if (rdomonth_1->Checked())
                Cycle[1] = VarArrayOf({Variant(int32_t(0)), Variant(meMonth_M1->Text()), Variant(meMonth_D->Text())});
            else
                Cycle[1] = VarArrayOf({Variant(int32_t(1)), Variant(meMonth_M2->Text()),
                                       Variant(int32_t(cbo1Month_M2->ItemIndex())),
                                       Variant(int32_t(cbo2Month_M2->ItemIndex()))});
        } else if (rbEveryHour->Checked()) {
            Cycle[0] = Variant(int32_t(csHourly));
            double hours = 0;
            // Unreadable hours leave slot 1 unassigned.
            if (ReadHours(edEveryHour->Text(), hours)) Cycle[1] = Variant(hours);
        }
    } catch (const std::exception&) {
    }
}

void TfrmBaseOpt::pgOptionChange(TObject* Sender) {
    TfrmBaseGene::pgOptionChange(Sender);
    // In periodic mode each page change shows the coming first run on the system page.
    if (!PeriodicMode()) return;
    try {
        BuildCycle();
        const std::string first = NextRunDate(EditDate8(meStartDate), Cycle);
        CheckDateField(edDate);
        // An hourly cycle shows today with the current hour and minute; other cycles show the
        // computed first run date and the period run time.
        if (Cycle[0].AsInteger() == csHourly) {
            const TDateTime now = Now();
            edDate->SetText(FormatDate(GetDateKind(), GetDateSeparator(), Date()));
            edHour->SetText(FormatDateTime("hh", now));
            edMin->SetText(FormatDateTime("nn", now));
        } else {
            edDate->SetText(FormatDate(GetDateKind(), GetDateSeparator(), Date8ToDate(first)));
            edHour->SetText(sePeriodHour->Text());
            edMin->SetText(sePeriodMin->Text());
        }
    } catch (const std::exception&) {
    }
}

void TfrmBaseOpt::tsPeriodOptionShow(TObject*) {
    // The period page needs at least 538 by 424.
    if (Width() < 538) SetWidth(538);
    if (Height() < 424) SetHeight(424);
}

// ---- Cycle style and range ------------------------------------------------------------------------

void TfrmBaseOpt::ShowCycleStyle(TPanel* Panel, const std::string& Fields) {
    for (TPanel* p : {pnDay, pnWeek, pnMonth, pnEveryHour}) {
        // The hourly panel sits lower, at (103, 70), the others at (110, 13); only the given panel
        // stays visible.
        if (p == pnEveryHour) p->SetBounds(103, 70, p->Width(), p->Height());
        else p->SetBounds(110, 13, p->Width(), p->Height());
        p->SetVisible(p == Panel);
    }
    CycleStyleFields = Fields;
    // Required fields are rebuilt from the saved own list plus style, range and timing fields,
    // empty parts skipped.
    UpdateRequiredFields(JoinFieldLists({OwnRequiredFields, CycleStyleFields, CycleRangeFields, TimingRequiredFields}));
}

void TfrmBaseOpt::SetCycleRange(const std::string& Fields) {
    CycleRangeFields = Fields;
    UpdateRequiredFields(JoinFieldLists({OwnRequiredFields, CycleStyleFields, CycleRangeFields, TimingRequiredFields}));
}

void TfrmBaseOpt::rdoEverydayClick(TObject*) { ShowCycleStyle(pnDay, "meDay,meStartDate"); }
void TfrmBaseOpt::rdoEveryWeekClick(TObject*) { ShowCycleStyle(pnWeek, "meWeek,meStartDate"); }

void TfrmBaseOpt::rdoEveryMonthClick(TObject*) {
    ShowCycleStyle(pnMonth, "meMonth_M1,meMonth_D,meStartDate");
    // The required controls follow the monthly choice that is checked.
    if (rdomonth_2->Checked()) rdomonth_2Click(rdomonth_2);
}

void TfrmBaseOpt::StyleFieldsOnly(const std::string& Fields) {
    // Like ShowCycleStyle without touching panels, for the two monthly variants inside pnMonth.
    CycleStyleFields = Fields;
    UpdateRequiredFields(JoinFieldLists({OwnRequiredFields, CycleStyleFields, CycleRangeFields, TimingRequiredFields}));
}

void TfrmBaseOpt::rdomonth_1Click(TObject*) { StyleFieldsOnly("meMonth_M1,meMonth_D,meStartDate"); }
void TfrmBaseOpt::rdomonth_2Click(TObject*) { StyleFieldsOnly("meMonth_M2,meStartDate"); }
void TfrmBaseOpt::rbEveryHourClick(TObject*) { ShowCycleStyle(pnEveryHour, "edEveryHour,meStartDate"); }
// No end date: no range field is required.
void TfrmBaseOpt::rbCycleRang_1Click(TObject*) { SetCycleRange(""); }
void TfrmBaseOpt::rbCycleRang_2Click(TObject*) { SetCycleRange("meCycleRang_2"); }
void TfrmBaseOpt::rbCycleRang_3Click(TObject*) { SetCycleRange("meEndDate"); }
// Typing in a range field selects its option.
void TfrmBaseOpt::meCycleRang_2Change(TObject*) { rbCycleRang_2->SetChecked(true); }
void TfrmBaseOpt::meEndDateChange(TObject*) { rbCycleRang_3->SetChecked(true); }

void TfrmBaseOpt::meEndDateExit(TObject*) {
    if (!rbCycleRang_3->Checked()) return;
    // Dates compare as yyyymmdd texts; the displayed texts do not sort by date in every format.
    const std::string start = EditDate8(meStartDate), end = EditDate8(meEndDate);
    // Nothing is checked when either date cannot be read or the end is not earlier than the start.
    if (start.empty() || end.empty() || !(end < start)) return;
    ValidationFailed = true;
    ShowCodedMessage("E;100082;" + rbCycleRang_3->Caption() + ";" + lblPeriod11->Caption());
    if (meEndDate->CanFocus()) meEndDate->SetFocus();
    // Taking the focus back leaves the control the user went to, whose own check passes.
    ValidationFailed = true;
}

// ---- Input normalisation --------------------------------------------------------------------------

namespace {
// Rewrites an edit sender's text with the rule only when the rule changed it; non-edit senders are
// ignored.
void Normalize(TObject* sender, std::string (*rule)(const std::string&)) {
    auto* edit = dynamic_cast<TCustomEdit*>(sender);
    if (!edit) return;
    const std::string text = rule(edit->Text());
    if (text != edit->Text()) edit->SetText(text);
}
}  // namespace

void TfrmBaseOpt::meDayExit(TObject* Sender) { Normalize(Sender, NormalizeCountText); }
void TfrmBaseOpt::meMonth_DExit(TObject* Sender) { Normalize(Sender, NormalizeMonthDayText); }
void TfrmBaseOpt::sePeriodHourExit(TObject* Sender) { Normalize(Sender, NormalizeZeroText); }
void TfrmBaseOpt::edEveryHourExit(TObject* Sender) { Normalize(Sender, NormalizeHourIntervalText); }

void TfrmBaseOpt::edEveryHourKeyPress(TObject*, char& Key) {
    // Setting Key to 0 drops the refused keystroke.
    if (!HourIntervalKeyAllowed(edEveryHour->Text(), Key)) Key = 0;
}

// ---- Dynamic fields -------------------------------------------------------------------------------

TRuleEditor TfrmBaseOpt::Editor() const { return {pnEdit, pnSp, SingleRow(), BeginRow(), EndRow()}; }

std::string TfrmBaseOpt::SelectedDateKind() const {
    const int i = cbocondition->ItemIndex();
    // With no condition selected the date kind defaults to "D".
    if (!DynamicFields || i < 0 || i >= DynamicFields->Count()) return "D";
    return TDateDescriptor::Parse(DynamicFields->Strings(i)).DateKind;
}

void TfrmBaseOpt::cboconditionChange(TObject*) {
    // Cleared before loading so spin changes made by Load are not stored through seDayChange; the
    // descriptor is then stored once from the loaded editor.
    EditingDynamicField = false;
    try {
        const int i = cbocondition->ItemIndex();
        if (!DynamicFields || i < 0 || i >= DynamicFields->Count()) return;
        Editor().Load(DynamicFields->Strings(i));
        StoreDynamicField();
    } catch (const std::exception&) {
    }
}

void TfrmBaseOpt::StoreDynamicField() {
    const int i = cbocondition->ItemIndex();
    if (!DynamicFields || i < 0 || i >= DynamicFields->Count()) return;
    // The editor's current rule is written back over the selected descriptor.
    DynamicFields->SetStrings(i, Editor().Store(DynamicFields->Strings(i)));
}

void TfrmBaseOpt::edChangeDateClick(TObject*) {
    // Each switch acts on its own rule row with the selected date kind, and only the end row
    // passes true; the descriptor is stored at once.
    SingleRow().ApplySwitch(SelectedDateKind(), false);
    StoreDynamicField();
}

void TfrmBaseOpt::spChangeDate_BClick(TObject*) {
    BeginRow().ApplySwitch(SelectedDateKind(), false);
    StoreDynamicField();
}

void TfrmBaseOpt::spChangeDate_EClick(TObject*) {
    EndRow().ApplySwitch(SelectedDateKind(), true);
    StoreDynamicField();
}

void TfrmBaseOpt::RuleModeChanged(const TRuleRow& Row) {
    // The row always follows the new mode, but the descriptor is stored only while the user is
    // editing, as set by seDayEnter.
    Row.ApplyMode();
    if (EditingDynamicField) StoreDynamicField();
}

void TfrmBaseOpt::cboDay2Change(TObject*) { RuleModeChanged(SingleRow()); }
void TfrmBaseOpt::cboDay_B2Change(TObject*) { RuleModeChanged(BeginRow()); }
void TfrmBaseOpt::cboDay_E2Change(TObject*) { RuleModeChanged(EndRow()); }
// Entering a day spin marks user editing, so its later changes are stored.
void TfrmBaseOpt::seDayEnter(TObject*) { EditingDynamicField = true; }

void TfrmBaseOpt::seDayChange(TObject*) {
    if (EditingDynamicField) StoreDynamicField();
}

void TfrmBaseOpt::seDayExit(TObject* Sender) { NormalizeRuleSpin(dynamic_cast<TCustomEdit*>(Sender)); }

}  // namespace qm
