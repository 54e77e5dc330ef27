/*
 * Implements the report option form and the free helpers that build the web report address.
 * FormCreate, ConfigureForm and InitializeForm prepare the date styles, the footer and sign-off
 * blocks from the program's master record, and the button states. ArrangeSystemPage lays out the
 * system page. The Fill methods add three options, their values and two environment elements to
 * the job request the base class builds. The three action handlers share BuildJobRequest,
 * registration and RunReportModule, then open the result in the queue manager or a browser while
 * the wait window shows, and each re-enables its button however it ends.
 */
#include "report/BaseRpt.h"

#include "environment/LibStrs.h"
#include "platform/core/Automation.h"
#include "platform/system/Shell.h"
#include "platform/widgets/XMLHTTP.h"

using namespace plat;

namespace qm {

namespace {

const char* const kFailedReason = "产生报表失败! 原因: ";
// Used only as the default text of the sFailedReason key when the web report cannot be reached.
const char* const kWebSiteUnreachable = "web报表网址配置不正确或无法访问！";
const char* const kFailedRunJobQ = "启动队列管理员失败! ";
const char* const kFailedOpenRep = "开启报表失败! ";
const char* const kNoWebSite = "WebReportSiteUrl not Exists, Please Check the table WebReportConfig";

// Enables a button again when a handler ends, however it ends.
struct TReenable {
    TControl* Button;
    // The destructor runs on every exit from the handler's scope, returns and exceptions alike;
    // Button must outlive the holder.
    ~TReenable() { Button->SetEnabled(true); }
};

// The first row of a lookup answer: a single choice may answer the row itself or a list of rows.
Variant FirstRow(const Variant& answer) {
    // Only an array whose first element is itself an array counts as a list of rows: [[A,B],[C,D]]
    // gives [A,B], while [A,B] or a scalar comes back unchanged.
    if (answer.IsArray() && answer.HighBound(1) >= answer.LowBound(1)) {
        const Variant& first = answer[answer.LowBound(1)];
        if (first.IsArray()) return first;
    }
    return answer;
}

// Element i of a row counted from its low bound, as text ("" when the row is shorter).
std::string RowText(const Variant& row, int i) {
    // A scalar acts as a one-element row: offset 0 gives its text, any other offset gives "".
    if (!row.IsArray()) return i == 0 ? VarToStr(row) : std::string();
    // For a row bounded 1..4, offset 1 reads element 2, and offset 4 reads past the bound and
    // gives "".
    const int at = row.LowBound(1) + i;
    return at <= row.HighBound(1) ? VarToStr(row[at]) : std::string();
}

void Rebind(TF2Button* button, TWinControl* edit) {
    // The button is unbound and bound again to the same edit, so the binding is set anew after the
    // edits may have moved.
    button->SetF2Control(nullptr);
    button->SetF2Control(edit);
}

}  // namespace

// ---- The web report's URL ------------------------------------------------------------------

std::string ReportNumber(const std::string& jobText) { return jobText.substr(0, 8) + "0001"; }

std::string WebReportCulture(const std::string& codePage) {
    // Only code pages 437 and 936 have their own culture; any other value, the empty string
    // included, gives zh-CHT.
    if (codePage == "437") return "en";
    if (codePage == "936") return "zh-CHS";
    return "zh-CHT";
}

std::string BuildWebReportUrl(const std::string& site, const std::string& userID, const std::string& companyID,
                              const std::string& dbName, const std::string& codePage, const std::string& programID,
                              const std::string& layoutCode, const std::string& jobText, TDateTime now) {
    // MainTable joins program, job text, report number and layout with no separator: program P1,
    // job ABCDEFGH12 and layout L give P1ABCDEFGH12ABCDEFGH0001L. SendKey is the given time as 14
    // digits, from year to second.
    return site + "/Server/ReportView.aspx" + "?" + "UserID=" + userID + "&" + "CompanyID=" + companyID + "&" +
           "DbName=" + dbName + "&" + "Culture=" + WebReportCulture(codePage) + "&" + "ReportID=" + programID +
           "&" + "ExtName=" + layoutCode + "&" + "MainTable=" + programID + jobText + ReportNumber(jobText) +
           layoutCode + "&" + "IsPageBreak='N'" + "&" + "SendKey=" + FormatDateTime("yyyymmddhhnnss", now);
}

// ---- The form ------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TfrmBaseRpt, TfrmBaseOpt) {
    PLAT_FIELD(lblDateType);
    PLAT_FIELD(cboDateType);
    PLAT_FIELD(grpGenType);
    PLAT_FIELD(chkView);
    PLAT_FIELD(chkHTML);
    PLAT_FIELD(chkDirectPrint);
    PLAT_FIELD(grpNote);
    PLAT_FIELD(lblNoteID);
    PLAT_FIELD(edNoteID);
    PLAT_FIELD(btnNote);
    PLAT_FIELD(lblNote1);
    PLAT_FIELD(lblNote2);
    PLAT_FIELD(lblNote3);
    PLAT_FIELD(edNote1);
    PLAT_FIELD(edNote2);
    PLAT_FIELD(edNote3);
    PLAT_FIELD(chkNoteEPPrint);
    PLAT_FIELD(grpSignIn);
    PLAT_FIELD(lblSignInID);
    PLAT_FIELD(edSignInID);
    PLAT_FIELD(btnSignIn);
    PLAT_FIELD(lblSignIn1);
    PLAT_FIELD(lblSignIn2);
    PLAT_FIELD(lblSignIn3);
    PLAT_FIELD(edSignIn1);
    PLAT_FIELD(edSignIn2);
    PLAT_FIELD(edSignIn3);
    PLAT_FIELD(chkSignInEPPrint);
    PLAT_FIELD(btnQuery);
    PLAT_FIELD(btnDesign);
    PLAT_FIELD(btnWebDesign);
    PLAT_METHOD(chkViewClick);
    PLAT_METHOD(FormCreate);
    PLAT_METHOD(edNoteIDEnter);
    PLAT_METHOD(edNoteIDExit);
    PLAT_METHOD(edSignInIDExit);
    PLAT_METHOD(btnQueryClick);
    PLAT_METHOD(btnDesignClick);
    PLAT_METHOD(btnPeriodClick);
    PLAT_METHOD(FormShow);
    PLAT_METHOD(btnWebDesignClick);
}

TfrmBaseRpt::TfrmBaseRpt(TComponent* owner) : TfrmBaseOpt(owner) {}
TfrmBaseRpt::TfrmBaseRpt(TComponent* owner, int dummy) : TfrmBaseOpt(owner, dummy) {}
TfrmBaseRpt::~TfrmBaseRpt() = default;

void TfrmBaseRpt::SetLayoutCode(const std::string& Code) {
    // Layout codes are ASCII letters and digits; the cut keeps whole characters all the same.
    std::string code = UpperCase(Trim(Code));
    size_t bytes = 0;
    // Each step reads a lead byte and skips the whole UTF-8 sequence, one character per step, up
    // to 10: "ABCDEFGHIJKL" stops at 10 bytes, while ten three-byte characters take 30.
    for (int chars = 0; bytes < code.size() && chars < 10; ++chars) {
        const unsigned char c = static_cast<unsigned char>(code[bytes]);
        bytes += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    // The min covers a last sequence whose lead byte promises more bytes than remain.
    LayoutCode = code.substr(0, std::min(bytes, code.size()));
}

std::string TfrmBaseRpt::LangText(const std::string& Key, const std::string& Default) {
    std::string text;
    // The text comes from this class's language entries, with Default passed for a missing one.
    GetLangMessage("TfrmBaseRpt", Key, text, true, Default);
    return text;
}

std::string TfrmBaseRpt::ForDisplay(const std::string& Text) {
    // Without a converter the text is shown as stored.
    return QmConverter ? VarToStr(QmConverter->ConvertDBToUI(Variant(Text))) : Text;
}

// ---- Life cycle ----------------------------------------------------------------------------

void TfrmBaseRpt::FormCreate(TObject* Sender) {
    TfrmBaseOpt::FormCreate(Sender);
    LayoutCode.clear();
    RememberedID.clear();
    // The web design button sits 15 pixels right of the period button's right edge.
    btnWebDesign->SetLeft(btnPeriod->Left() + btnPeriod->Width() + 15);
}

void TfrmBaseRpt::FormShow(TObject* Sender) {
    TfrmBaseOpt::FormShow(Sender);
    Rebind(btnNote, edNoteID);
    Rebind(btnSignIn, edSignInID);
    // Only the exact value N hides the web design button; an empty or other setting shows it.
    btnWebDesign->SetVisible(SysInfoValue("SYS181") != "N");
}

void TfrmBaseRpt::ConfigureForm() {
    TfrmBaseOpt::ConfigureForm();
    // Room for environment elements 13 and 14, which FillEnvironment writes.
    EnvCount = 14;
    BaseOptionCount = 4;
    SetOptionCount(0);
    JobKind = "R";
    OutputKinds = okReportFile;
    // The items are in the order of the date kinds 1 to 5.
    const int kind = GetDateKind();
    // Date kind 3 selects item 2; kind 0, or one beyond the item count, leaves the selection
    // unchanged.
    if (kind >= 1 && kind <= cboDateType->Items()->Count()) cboDateType->SetItemIndex(kind - 1);
    for (TEdit* e : {edNote1, edNote2, edNote3, edSignIn1, edSignIn2, edSignIn3}) e->SetMaxLength(255);
    SetWidth(Width() + 80);
}

bool TfrmBaseRpt::InitializeForm(const Variant& Params) {
    bool result = TfrmBaseOpt::InitializeForm(Params);
    if (result) {
        try {
            // The program's master record decides whether the user may change footer and sign-off.
            btnNote->SetEnabled(true);
            btnSignIn->SetEnabled(true);
            Variant row;
            // The row is read by fixed positions: 0 and 3 to 5 are the footer code and lines, 1
            // its flag, 6 and 9 to 11 the sign-off code and lines, 7 its flag.
            if (QueryTable("CMSMT", "01", false, row, VarArrayOf({ProgramID})) && !VarIsEmptyOrNull(row)) {
                if (QmConverter) row = QmConverter->ConvertDBToUI(row);
                edNoteID->SetText(VarToStr(row[0]));
                edNote1->SetText(VarToStr(row[3]));
                edNote2->SetText(VarToStr(row[4]));
                edNote3->SetText(VarToStr(row[5]));
                // Any flag other than exactly Y disables the block's lookup button.
                btnNote->SetEnabled(VarToStr(row[1]) == "Y");
                edSignInID->SetText(VarToStr(row[6]));
                edSignIn1->SetText(VarToStr(row[9]));
                edSignIn2->SetText(VarToStr(row[10]));
                edSignIn3->SetText(VarToStr(row[11]));
                btnSignIn->SetEnabled(VarToStr(row[7]) == "Y");
            }
            // Edits are read-only exactly when their block's lookup button is disabled.
            for (TEdit* e : {edNoteID, edNote1, edNote2, edNote3}) e->SetReadOnly(!btnNote->Enabled());
            for (TEdit* e : {edSignInID, edSignIn1, edSignIn2, edSignIn3}) e->SetReadOnly(!btnSignIn->Enabled());
            // Companies that print no Republic-of-China dates do not offer those styles.
            if (SysInfoValue("SYS026") == "2")
                for (const char* item : {"民国年 YYYMMDD", "民国年 YYMMDD"}) {
                    // A style missing from the list is skipped rather than deleted.
                    const int i = cboDateType->Items()->IndexOf(item);
                    if (i >= 0) cboDateType->Items()->Delete(i);
                }
        } catch (const std::exception& e) {
            // The error is logged and the form reports failure, but the button setup below still
            // runs.
            LogError(e.what());
            result = false;
        }
    }
    // These run whatever the result; the direct query check comes last, after btnQuery is switched
    // on.
    btnQuery->SetEnabled(LocalServer);
    btnDesign->SetEnabled(LocalServer);
    ApplyDirectQueryCheck();
    return result;
}

void TfrmBaseRpt::ApplyDirectQueryCheck() {
    try {
        Variant row;
        // This only ever disables btnQuery and never enables it; the row's fourth element (offset
        // 3) must be exactly Y.
        if (QueryTable("ADMMB", "11", false, row, VarArrayOf({UpperCase(ProgramID)})) && !VarIsEmptyOrNull(row) &&
            RowText(row, 3) == "Y")
            btnQuery->SetEnabled(false);
    } catch (const std::exception& e) {
        // A failing lookup leaves the button as it was.
        LogError(e.what());
    }
}

// ---- The job request -----------------------------------------------------------------------

bool TfrmBaseRpt::FillOptions(Variant& Options, int32_t Count) {
    if (!TfrmBaseOpt::FillOptions(Options, Count)) return false;
    try {
        // The entries follow the base class's Count entries; each is a caption and a control name,
        // and FillOptionValues fills the same positions in the same order.
        Options[Count + 1] = VarArrayOf({grpSignIn->Caption(), "grpSignIn"});
        Options[Count + 2] = VarArrayOf({grpNote->Caption(), "grpNote"});
        Options[Count + 3] = VarArrayOf({lblDateType->Caption(), "cboDateType"});
        return true;
    } catch (const std::exception& e) {
        LogError(e.what());  // the request is not sent
        return false;
    }
}

bool TfrmBaseRpt::FillOptionValues(Variant& Values, int32_t Count) {
    if (!TfrmBaseOpt::FillOptionValues(Values, Count)) return false;
    try {
        // A block's value is its check box caption and state, then the code and three lines.
        Values[Count + 1] = VarArrayOf({chkSignInEPPrint->Caption(), chkSignInEPPrint->Checked(), edSignInID->Text(),
                                        edSignIn1->Text(), edSignIn2->Text(), edSignIn3->Text()});
        Values[Count + 2] = VarArrayOf({chkNoteEPPrint->Caption(), chkNoteEPPrint->Checked(), edNoteID->Text(),
                                        edNote1->Text(), edNote2->Text(), edNote3->Text()});
        // The date kind is the item index plus one, so the first item sends 1 and no selection
        // sends 0.
        Values[Count + 3] = VarArrayOf({Variant(int32_t(cboDateType->ItemIndex() + 1)), cboDateType->Text()});
        return true;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

bool TfrmBaseRpt::FillEnvironment(Variant& Env, int32_t Count) {
    const bool result = TfrmBaseOpt::FillEnvironment(Env, Count);
    // Elements 13 and 14 are written even when the base fill failed, whose result is still
    // returned; only the three output bits are sent.
    Env[13] = Variant(int32_t(OutputKinds & (okReportFile | okHTML | okDirectPrint)));
    Env[14] = Variant(LayoutCode);
    return result;
}

void TfrmBaseRpt::AppendBlockProperties(TWinControl* Group) {
    // Only direct children are walked, each adding name.property; for example
    // edNote1.text;chkNoteEPPrint.checked;.
    for (int i = 0; i < Group->ControlCount(); ++i) {
        TControl* c = Group->Controls(i);
        // Unnamed controls are skipped, since each entry is built from the name.
        if (c->Name().empty()) continue;
        // Memos are excluded from the edits; both check box kinds record their checked state.
        if (dynamic_cast<TCustomEdit*>(c) && !dynamic_cast<TCustomMemo*>(c))
            SchemeProperties += c->Name() + ".text" + ";";
        else if (dynamic_cast<TBitCheckBox*>(c) || dynamic_cast<TCustomCheckBox*>(c))
            SchemeProperties += c->Name() + ".checked" + ";";
    }
}

void TfrmBaseRpt::BuildSchemeProperties() {
    TfrmBaseOpt::BuildSchemeProperties();
    // The footer block's entries come first, then the sign-off block's, after the base class's.
    AppendBlockProperties(grpNote);
    AppendBlockProperties(grpSignIn);
}

// ---- System page ---------------------------------------------------------------------------

void TfrmBaseRpt::ArrangeSystemPage() {
    TfrmBaseOpt::ArrangeSystemPage();
    // The base layout is overridden below; the form is only ever enlarged, to at least 585 x 460.
    if (Width() < 585) SetWidth(585);
    if (Height() < 460) SetHeight(460);
    // Moves a control and keeps its current size.
    auto place = [](TControl* c, int left, int top) { c->SetBounds(left, top, c->Width(), c->Height()); };
    place(lblToday, 8, 9);
    edPrintDate->SetBounds(70, 5, 75, edPrintDate->Height());
    // Tab order runs print date 0, date type 1, generation time 2, generation type 3, notify 4,
    // footer 5, sign-off 6.
    edPrintDate->SetTabOrder(0);
    place(lblDateType, 224, 9);
    place(cboDateType, 280, 5);
    cboDateType->SetTabOrder(1);
    grpGenTime->SetBounds(grpGenTime->Left(), 31, 225, grpGenTime->Height());
    grpGenTime->SetTabOrder(2);
    grpGenType->SetBounds(242, 31, 146, 62);
    grpGenType->SetTabOrder(3);
    place(chkView, 8, 13);
    place(chkHTML, 8, 28);
    place(chkDirectPrint, 8, 43);
    place(chkNotify, 241, 120);
    chkNotify->SetTabOrder(4);
    place(btnNotify, 350, 116);
    grpNote->SetBounds(8, 152, 420, 99);
    grpNote->SetTabOrder(5);
    place(lblNoteID, 22, 16);
    place(lblNote1, 10, 39);
    place(lblNote2, 10, 59);
    place(lblNote3, 10, 79);
    edNoteID->SetBounds(53, 12, 65, edNoteID->Height());
    edNote1->SetBounds(53, 34, 365, edNote1->Height());
    edNote2->SetBounds(53, 54, 365, edNote2->Height());
    edNote3->SetBounds(53, 74, 365, edNote3->Height());
    chkNoteEPPrint->SetBounds(148, 15, 261, chkNoteEPPrint->Height());
    // Placed 104 pixels below the footer group, with the same size and inner layout.
    grpSignIn->SetBounds(8, 256, 420, 99);
    grpSignIn->SetTabOrder(6);
    place(lblSignInID, 22, 16);
    place(lblSignIn1, 9, 38);
    place(lblSignIn2, 9, 58);
    place(lblSignIn3, 9, 78);
    edSignInID->SetBounds(53, 12, 65, edSignInID->Height());
    edSignIn1->SetBounds(53, 34, 365, edSignIn1->Height());
    edSignIn2->SetBounds(53, 54, 365, edSignIn2->Height());
    edSignIn3->SetBounds(53, 74, 365, edSignIn3->Height());
    place(chkSignInEPPrint, 148, 16);
    // The buttons line up with their moved edits again.
    Rebind(btnPrintDate, edPrintDate);
    Rebind(btnNote, edNoteID);
    Rebind(btnSignIn, edSignInID);
}

// ---- Output kinds, footer and sign-off -----------------------------------------------------

void TfrmBaseRpt::chkViewClick(TObject* Sender) {
    (void)Sender;
    // With View and Direct print checked, OutputKinds becomes 1 | 4 = 5.
    if (chkHTML->Checked() || chkView->Checked() || chkDirectPrint->Checked())
        OutputKinds = (chkView->Checked() ? okReportFile : 0) | (chkHTML->Checked() ? okHTML : 0) |
                      (chkDirectPrint->Checked() ? okDirectPrint : 0);
    else
        ShowCodedMessage("I;000005;");  // at least one kind must stay; the previous kinds remain
}

void TfrmBaseRpt::edNoteIDEnter(TObject* Sender) {
    // Any edit sender works; the exit handlers compare the code with the text remembered here.
    if (auto* edit = dynamic_cast<TCustomEdit*>(Sender)) RememberedID = edit->Text();
}

bool TfrmBaseRpt::CheckNoteBlock(const std::string& Kind, const std::string& Phrase, TEdit* Code, TEdit* Line1,
                                 TEdit* Line2, TEdit* Line3) {
    const std::string c = Code->Text();
    // All four edits are emptied first, so a code that is not found leaves the whole block blank.
    for (TEdit* e : {Code, Line1, Line2, Line3}) e->SetText("");
    // An empty code is accepted and leaves the block empty.
    if (c.empty()) return true;
    Variant row;
    // A found code is put back as typed, with row elements 1 to 3 as its lines.
    if (QueryTable("CMSMS", "01", false, row, VarArrayOf({Kind, c}))) {
        Code->SetText(c);
        Line1->SetText(RowText(row, 1));
        Line2->SetText(RowText(row, 2));
        Line3->SetText(RowText(row, 3));
        return true;
    }
    // The warning names the block through the message text of Phrase.
    ShowCodedMessage("W;000004;" + GetMessageText("R", Phrase));
    return false;
}

void TfrmBaseRpt::edNoteIDExit(TObject* Sender) {
    (void)Sender;
    // An unchanged code, including one just picked by lookup, is not checked again.
    if (edNoteID->Text() == RememberedID) return;
    // The outcome stays in ValidationFailed; focus returns to the code only when the edit can take
    // it.
    ValidationFailed = !CheckNoteBlock("1", "100235", edNoteID, edNote1, edNote2, edNote3);
    if (ValidationFailed && edNoteID->CanFocus()) edNoteID->SetFocus();
}

void TfrmBaseRpt::edSignInIDExit(TObject* Sender) {
    (void)Sender;
    if (edSignInID->Text() == RememberedID) return;
    ValidationFailed = !CheckNoteBlock("2", "100236", edSignInID, edSignIn1, edSignIn2, edSignIn3);
    if (ValidationFailed && edSignInID->CanFocus()) edSignInID->SetFocus();
}

void TfrmBaseRpt::LookupNoteBlock(const std::string& Kind, TEdit* Code, TEdit* Line1, TEdit* Line2, TEdit* Line3) {
    Variant answer;
    GetLookupData("CMSMS", "01", VarArrayOf({Kind}), "", false, answer);
    // An empty answer, nothing picked, leaves the edits untouched.
    if (VarIsEmptyOrNull(answer)) return;
    const Variant row = FirstRow(answer);
    // The picked row gives the code at offset 0 and the lines at offsets 2 to 4.
    Code->SetText(RowText(row, 0));
    RememberedID = Code->Text();  // so leaving the edit does not check the picked code again
    Line1->SetText(RowText(row, 2));
    Line2->SetText(RowText(row, 3));
    Line3->SetText(RowText(row, 4));
}

void TfrmBaseRpt::F2Lookup(uint16_t Key, TWinControl* Control) {
    // Kind 1 is the footer block and kind 2 the sign-off block, as in the exit checks; other
    // controls go to the base lookup.
    if (Control == edNoteID)
        LookupNoteBlock("1", edNoteID, edNote1, edNote2, edNote3);
    else if (Control == edSignInID)
        LookupNoteBlock("2", edSignInID, edSignIn1, edSignIn2, edSignIn3);
    else
        TfrmBaseOpt::F2Lookup(Key, Control);
}

// ---- Periodic switch and host modes --------------------------------------------------------

void TfrmBaseRpt::btnPeriodClick(TObject* Sender) {
    TfrmBaseOpt::btnPeriodClick(Sender);
    // A periodic job can only be submitted.
    const bool periodic = btnPeriod->Down();
    btnQuery->SetEnabled(!periodic && LocalServer);
    btnDesign->SetEnabled(!periodic && LocalServer);
    // The web design button does not depend on LocalServer.
    btnWebDesign->SetEnabled(!periodic);
    // Run again because the lines above may have re-enabled btnQuery.
    ApplyDirectQueryCheck();
}

bool TfrmBaseRpt::RunHostMode(int32_t Mode) {
    // Mode 3 designs and mode 4 runs the direct query; the form closes after any mode, and true is
    // returned for all.
    if (Mode == 3)
        btnDesign->Click();
    else if (Mode == 4)
        btnQuery->Click();
    Close();
    return true;
}

// ---- Producing the report ------------------------------------------------------------------

std::string TfrmBaseRpt::RegisterJob() {
    try {
        // Converted from code page 936 before the call; it stays converted, and callers that run
        // the module convert it back.
        JobRequest = VarToWideCP(JobRequest, 936);
        // Cleared before the call, so a successful registration leaves it empty.
        LastRegisterError.clear();
        return OleCall(AppServer, "Request1", {JobRequest, ComputerName()}).AsString();
    } catch (const std::exception& e) {
        LastRegisterError = e.what();
        // The sentinel that RegisterAndRun compares without regard to case.
        return "ERROR";
    }
}

void TfrmBaseRpt::ShowRegistrationError() {
    std::string error;
    try {
        // The server's error is asked for even after a registration that raised; if that call
        // fails too, its own message becomes the text.
        error = VarToStr(OleCall(AppServer, "ErrorDescript"));
    } catch (const std::exception& e) {
        error = e.what();
    }
    // A registration that raised never reached the server's error: its own failure is the reason.
    if (!LastRegisterError.empty()) error = LastRegisterError;
    ShowCodedMessage("E;000013;" + ForDisplay(error));
}

void TfrmBaseRpt::UpdateJobStatus(const std::string& JobText) {
    try {
        Variant job(JobText), texts(MessageTexts), now = Variant::Date(Now());
        // All three values go by reference.
        OleCall(AppServer, "UpdateStatus1", {Ref(job), Ref(texts), Ref(now)});
    } catch (...) {
        // The status is informative only.
    }
}

void TfrmBaseRpt::RunReportModule(const std::string& JobText) {
    // The report number comes from JobText, so an empty job text gives "0001".
    RunServerModule(JobText, ProgramID, LayoutCode, CompanyID, UserID, ServerClass, JobKind, DbName, JobRequest[2], 1,
                    ReportNumber(JobText));
}

void TfrmBaseRpt::ShowFailedReason(const std::string& Default) {
    MessageBox(LangText("sFailedReason", Default) + "\r" + ForDisplay(MessageTexts), mtError, {mbOK});
}

void TfrmBaseRpt::ShowRunningWin() {
    // Created once with this form as owner and reused until CloseRunningWin frees it.
    if (!RunningWin) RunningWin = CreateObject<TfrmRunningWinC>(this);
    RunningWin->ShowRunning();
}

void TfrmBaseRpt::CloseRunningWin() {
    // FreeAndNil also clears RunningWin, so the next ShowRunningWin builds a new window; with none
    // open nothing happens.
    if (RunningWin) FreeAndNil(RunningWin);
}

void TfrmBaseRpt::btnQueryClick(TObject* Sender) {
    (void)Sender;
    btnQuery->SetEnabled(false);
    // The button stays off for the whole run and comes back on at every exit.
    TReenable reenable{btnQuery};
    if (!BuildJobRequest()) return;
    std::string jobText;
    // Without logging the job text stays empty; a failed registration gives "ERROR", which is
    // passed on unchanged.
    if (WantLog) jobText = RegisterJob();  // a logged program records the run on the server
    try {
        // Only a registered request was converted by RegisterJob, so only then is it converted
        // back.
        if (WantLog) JobRequest = VarToAnsiCP(JobRequest, 936);
        RunReportModule(jobText);
    } catch (const std::exception& e) {
        LogError(e.what());
        ShowFailedReason(kFailedReason);
        return;
    }
    // The texts are shown only when their first ;-separated field is not blank: "W;x" shows, ";x"
    // does not; a text without ";" is taken whole.
    const std::string head = MessageTexts.substr(0, MessageTexts.find(';'));
    if (!Trim(head).empty()) MessageBox(ForDisplay(MessageTexts), mtInformation, {mbOK});
}

bool TfrmBaseRpt::RegisterAndRun(const std::string& RunKind, std::string& JobText) {
    JobText = RegisterJob();
    // The comparison ignores case, so any spelling of ERROR counts as refused.
    if (!SameText(JobText, "ERROR")) {
        // ResultCode and ResultValue are set only for an accepted job.
        ResultCode = 1;
        ResultValue = JobText;
        try {
            JobRequest = VarToAnsiCP(JobRequest, 936);
            GenerateData = false;
            // The web report passes "CR"; an empty RunKind keeps the current JobKind.
            if (!RunKind.empty()) JobKind = RunKind;
            RunReportModule(JobText);
        } catch (const std::exception& e) {
            LogError(e.what());
            ShowFailedReason(kFailedReason);
            // A failed run returns before the status update and the wait window, so the calling
            // handler stops too.
            return false;
        }
    } else {
        // The status update and the opening are still attempted, with "ERROR" as the job text.
        ShowRegistrationError();
    }
    UpdateJobStatus(JobText);
    ShowRunningWin();
    return true;
}

void TfrmBaseRpt::btnDesignClick(TObject* Sender) {
    (void)Sender;
    btnDesign->SetEnabled(false);
    TReenable reenable{btnDesign};
    std::string jobText;
    // Both steps must succeed; a failed run was already reported by RegisterAndRun.
    if (!BuildJobRequest() || !RegisterAndRun("", jobText)) return;
    Variant manager;
    try {
        // If the queue manager cannot be created, no report opens: the wait window closes and the
        // start failure is shown.
        manager = Variant(CreateOleObject("QueueManagerC.Class1"));
    } catch (const std::exception& e) {
        LogError(e.what());
        CloseRunningWin();
        MessageBox(LangText("sFailedRunJobQ", kFailedRunJobQ), mtError, {mbOK});
        return;
    }
    bool opened = false;
    try {
        const Variant job = VarArrayOf({jobText, ReportNumber(jobText), UserID, Variant(int32_t(0))});
        // The job is the job text, report number, user and 0; a result of 0 counts as opened,
        // while any other value or an exception counts as not opened.
        opened = OleCall(manager, "OpenReport", {VarArrayOf({job, UserID, true})}).AsInteger() == 0;
    } catch (const std::exception& e) {
        LogError(e.what());  // a failing queue manager is a report that did not open
    }
    if (!opened) MessageBox(LangText("sFailedOpenRep", kFailedOpenRep), mtError, {mbOK});
    // The manager is released before the wait window closes.
    manager = Variant();
    CloseRunningWin();
}

bool TfrmBaseRpt::WebReportSite(std::string& Site) {
    // Site is cleared first, so a false result leaves it empty.
    Site.clear();
    Variant row;
    if (!CheckCode("CMSMA", "02", "", -1, row, VarArrayOf({""}))) return false;
    // A passed check with no array data returns true with an empty Site, and the URL then starts
    // with "/Server".
    if (row.IsArray() && row.HighBound(1) >= row.LowBound(1)) Site = VarToStr(row[row.LowBound(1)]);
    return true;
}

void TfrmBaseRpt::ProbeWebReport(const std::string& Url) {
    // The object is freed on both paths; an exception is passed on after the free.
    auto* http = CreateObject<TXMLHTTP>(this);
    try {
        http->open("Get", Url, false);
        // send raises only when no answer comes, so any status, 404 included, counts as reachable.
        http->send();
    } catch (...) {
        http->Free();
        throw;
    }
    http->Free();
}

void TfrmBaseRpt::OpenWebReport(const std::string& Url) {
    try {
        // Any failure while creating or driving the browser object, even after its window became
        // visible, falls back to the shell.
        const Variant browser(CreateOleObject("InternetExplorer.Application"));
        OlePut(browser, "Visible", true);
        OlePut(browser, "left", Variant(int32_t(0)));
        OlePut(browser, "top", Variant(int32_t(0)));
        OlePut(browser, "height", Variant(int32_t(720)));
        OlePut(browser, "width", Variant(int32_t(1024)));
        OlePut(browser, "menubar", Variant(int32_t(0)));
        OlePut(browser, "addressbar", Variant(int32_t(0)));
        OlePut(browser, "toolbar", Variant(int32_t(0)));
        OleCall(browser, "Navigate", {Url});
    } catch (const std::exception& e) {
        // Shell results of 32 or less are errors, so when both ways fail the caller gets an
        // exception.
        LogError(e.what());
        // No usable browser object: the system's default browser through the shell.
        if (ShellExecute("open", Url, "", "", SW_SHOWNORMAL) <= 32)
            throw EOleError("The web report could not be opened: neither a browser nor the shell took \"" + Url + "\"");
    }
}

void TfrmBaseRpt::btnWebDesignClick(TObject* Sender) {
    (void)Sender;
    btnWebDesign->SetEnabled(false);
    // Resets JobKind to "R", undoing the "CR" set by RegisterAndRun, and re-enables the button on
    // every exit.
    struct TRestore {
        TfrmBaseRpt* Form;
        ~TRestore() {
            Form->JobKind = "R";
            Form->btnWebDesign->SetEnabled(true);
        }
    } restore{this};
    std::string jobText;
    if (!BuildJobRequest() || !RegisterAndRun("CR", jobText)) return;
    bool failed = false;
    try {
        std::string site;
        if (!WebReportSite(site)) {
            MessageBox(kNoWebSite, mtError, {mbOK});
            // A missing site shows its own message and then the general open failure as well.
            failed = true;
        } else {
            const std::string url = BuildWebReportUrl(site, UserID, CompanyID, DbName, GetUICodePage(), ProgramID,
                                                      LayoutCode, jobText, Now());
            bool reachable = true;
            try {
                ProbeWebReport(url);
            } catch (const std::exception& e) {
                LogError(e.what());
                MessageBox(LangText("sFailedReason", kWebSiteUnreachable) + "\r" + ForDisplay(MessageTexts), mtError,
                           {mbOK});
                // An unreachable viewer gets only its own message: failed stays false, so no open
                // failure message follows.
                reachable = false;
            }
            if (reachable) OpenWebReport(url);
        }
    } catch (const std::exception& e) {
        LogError(e.what());
        // An exception from OpenWebReport, raised when the shell also failed, ends up here and
        // shows the open failure message.
        failed = true;
    }
    if (failed) MessageBox(LangText("sFailedOpenRep", kFailedOpenRep), mtError, {mbOK});
    // The wait window closes on every path that got past RegisterAndRun.
    CloseRunningWin();
}

}  // namespace qm
