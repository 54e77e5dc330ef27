/*
 * Provides the base option form. FormCreate prepares data-set text conversion. InitializeForm,
 * which SetModulePath calls in executable mode, reads user, company and database from a parameter
 * array. It then runs PrepareForm to reach the host's automation objects and look the program up,
 * and connects MainMidas. Message codes and error texts accumulate in MessageCodes and
 * MessageTexts; ConfigureConnection refuses to connect when codes were raised during PrepareForm.
 * Date and required-field checks replace controls' handlers, keep the originals in string lists,
 * and call them once validation passes. BuildJobRequest assembles the job for RunServerModule, and
 * schemes save and restore control values through the application server.
 */
#include "optionform/BaseGene.h"

#include <algorithm>

#include "environment/DURozoDevuNewFileU.h"
#include "environment/LibRTTI.h"
#include "environment/LibStrs.h"
#include "environment/LibSys.h"
#include "environment/OrreryINI.h"
#include "optionform/BaseGeneU.h"
#include "controller/SvrController.h"
#include "platform/core/Automation.h"
#include "platform/core/SysUtils.h"
#include "platform/classes/TypInfo.h"
#include "platform/system/Library.h"
#include "platform/system/Shell.h"
#include "platform/system/SysInfo.h"
#include "platform/widgets/Grids.h"

using namespace plat;

namespace qm {

const TClassInfo* frmBaseGeneClass = nullptr;
// Null unless assigned elsewhere; SchemeDates consults it only when both it and DateRules exist.
TSchemeDateRulesFunc SchemeDateRules = nullptr;

// The registered names matter: handlers and properties are looked up by name, and ToolButton1Click
// calls the view methods by their registered names.
PLAT_REGISTER_CLASS(TfrmBaseGene, TQMForm) {
    PLAT_FIELD(pnlCondition);
    PLAT_FIELD(lblCondition);
    PLAT_FIELD(ToolBar1);
    PLAT_FIELD(btnInsert);
    PLAT_FIELD(btnOpen);
    PLAT_FIELD(btnDelete);
    PLAT_FIELD(ToolButton1);
    PLAT_FIELD(lstCondition);
    PLAT_FIELD(Splitter1);
    PLAT_FIELD(pgOption);
    PLAT_FIELD(tsOption1);
    PLAT_FIELD(tsOption2);
    PLAT_FIELD(lblToday);
    PLAT_FIELD(edPrintDate);
    PLAT_FIELD(btnPrintDate);
    PLAT_FIELD(Panel1);
    PLAT_FIELD(btnOk);
    PLAT_FIELD(btnCancel);
    PLAT_FIELD(MainMidas);
    PLAT_FIELD(ObjBroker);
    PLAT_FIELD(ClientDataSet1);
    PLAT_FIELD(muOperation);
    PLAT_FIELD(N2);
    PLAT_FIELD(N3);
    PLAT_FIELD(mnList);
    PLAT_FIELD(N7);
    PLAT_FIELD(N8);
    PLAT_FIELD(N9);
    PLAT_FIELD(N10);
    PLAT_FIELD(ImageList1);
    PLAT_FIELD(ImageList2);
    b.Property("OnDateFieldEnter", &Self::OnDateFieldEnter);
    b.Property("OnDateFieldExit", &Self::OnDateFieldExit);
    b.Property("OnRequiredExit", &Self::OnRequiredExit);
    b.Property("WantLog", &Self::GetWantLog, &Self::SetWantLog);
    PLAT_METHOD(FormCreate);
    PLAT_METHOD(FormClose);
    PLAT_METHOD(FormDestroy);
    PLAT_METHOD(FormKeyDown);
    PLAT_METHOD(FormKeyPress);
    PLAT_METHOD(FormShow);
    PLAT_METHOD(FormResize);
    PLAT_METHOD(btnOkClick);
    PLAT_METHOD(btnCancelClick);
    PLAT_METHOD(pgOptionChange);
    PLAT_METHOD(pgOptionChanging);
    PLAT_METHOD(tsOption2Show);
    PLAT_METHOD(btnInsertClick);
    PLAT_METHOD(btnOpenClick);
    PLAT_METHOD(btnDeleteClick);
    PLAT_METHOD(lstConditionEdited);
    PLAT_METHOD(ToolButton1Click);
    PLAT_METHOD(ViewIconExecute);
    PLAT_METHOD(ViewSmallIconExecute);
    PLAT_METHOD(ViewListExecute);
    PLAT_METHOD(ViewReportExecute);
    PLAT_METHOD(DateFieldEnter);
    PLAT_METHOD(DateFieldExit);
    PLAT_METHOD(RequiredButtonClick);
    b.Message(WM_MOVE, &Self::WMMove);
    b.Message(WM_F2LOOKUP, &Self::WMF2Lookup);
    b.Message(CM_FOCUSCHANGED, &Self::CMFocusChanged);
}

namespace {

// A stored handler part: the code of a method carried as a list line's object (an opaque pointer,
// never used as an object).
TObject* CodeObject(const TMethodInfo* code) {
    // Round trip with ObjectCode: the method code pointer sits in a string list's object slot and
    // is cast back unchanged.
    return reinterpret_cast<TObject*>(const_cast<TMethodInfo*>(code));
}
const TMethodInfo* ObjectCode(TObject* o) { return reinterpret_cast<const TMethodInfo*>(o); }

bool IsSelectPanel(const TObject* c) { return c && c->InheritsFrom("TSelectPanel"); }

// The nearest selection panel a control belongs to (itself, or the owner of a panel part).
TSelectPanel* PanelOf(TComponent* c) {
    // Returns the control itself when it is a selection panel, else its owner when that is one, so
    // a panel part resolves to the panel; null gives null.
    if (!c) return nullptr;
    if (auto* p = dynamic_cast<TSelectPanel*>(c)) return p;
    return dynamic_cast<TSelectPanel*>(c->Owner());
}

// Always returns at least one element: an empty list gives one empty string and "a,,b" gives "a",
// "" and "b", so callers may read the first piece without a size check.
std::vector<std::string> SplitList(const std::string& list, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : list) {
        if (ch == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

std::string Date8Today(TDateTime d) { return FormatDateTime("yyyymmdd", d); }

// Variant arrays' elements walked from the low to the high bound.
bool IsFilledArray(const Variant& v) { return v.IsArray() && v.DimCount() >= 1; }

}  // namespace

TfrmBaseGene::TfrmBaseGene(TComponent* owner) : TQMForm(owner) {}
TfrmBaseGene::TfrmBaseGene(TComponent* owner, int dummy) : TQMForm(owner, dummy) {}
TfrmBaseGene::~TfrmBaseGene() = default;

// After the form's components are loaded, every owned lookup button is made flat.
void TfrmBaseGene::Loaded() {
    TQMForm::Loaded();
    // Lookup buttons of the option forms are flat.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TF2Button*>(Components(i))) b->SetFlat(true);
}

// ---- Creation ----------------------------------------------------------------------------------

void TfrmBaseGene::FormCreate(TObject* Sender) {
    // The inherited FormCreate runs first, so fonts and button glyphs are settled before the
    // fields below are reset.
    TQMForm::FormCreate(Sender);
    // With system code page 950, the date separator follows the locale, falling back to "/" when
    // the locale gives none.
    if (GetSystemCodePage() == "950") {
        const std::string sep = GetLocaleDateSeparator();
        FormatSettings.DateSeparator = sep.empty() ? '/' : sep[0];
    }
    Application->SetHintHidePause(500000);
    Version = FormVersion;
    SetParentWindow(0);
    CompanyID.clear();
    ProgramID.clear();
    ProgramName.clear();
    RequiredFields.clear();
    DateFields.clear();
    MonthFields.clear();
    // The bound handlers are kept so HookDateFields and HookRequiredButtons can install them and
    // compare against them later.
    fOnDateFieldEnter = TNotifyEvent::Of<&TfrmBaseGene::DateFieldEnter>(this);
    fOnDateFieldExit = TNotifyEvent::Of<&TfrmBaseGene::DateFieldExit>(this);
    fOnRequiredExit = TNotifyEvent::Of<&TfrmBaseGene::RequiredButtonClick>(this);
    ValidationFailed = false;
    ChangingPage = false;
    SystemPageArranged = false;
    // FocusedControl starts as the form itself, which MessageBox treats as nothing to refocus.
    FocusedControl = this;
    Interactive = true;
    // The index over name, creator and program is added only when the data set defines none; it
    // covers the fields FindScheme locates by.
    if (ClientDataSet1 && ClientDataSet1->IndexDefs()->Count() == 0) {
        ClientDataSet1->IndexDefs()->Add("Index1", "NCONDITION;CREATOR;PROGRAMME");
        ClientDataSet1->SetIndexName("Index1");
    }
    // Needs QmConverter already set, since every field label is converted.
    PrepareDataSets();
    DateRules = std::make_unique<TStringList>();
    for (int i = 0; i < ComponentCount(); ++i)
        if (HasProperty(Components(i), "ImeName")) SetStringProperty(Components(i), "ImeName", "");
}

// For each owned client data set, display labels are converted from design to UI text. String,
// wide string, fixed char and memo fields get the conversion handlers unless they already have
// their own. Controls are re-enabled on both the normal and the throwing path.
void TfrmBaseGene::PrepareDataSets() {
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* ds = dynamic_cast<TwwClientDataSet*>(Components(i));
        if (!ds) continue;
        ds->DisableControls();
        try {
            for (int f = 0; f < ds->FieldCount(); ++f) {
                TField* field = ds->Fields()->Fields(f);
                field->SetDisplayLabel(QmConverter->ConvertDesignToUI(Variant(field->DisplayLabel())).AsString());
                const bool text = field->DataType() == ftString || field->DataType() == ftWideString ||
                                  field->DataType() == ftFixedChar || field->DataType() == ftMemo;
                if (!text) continue;
                if (!field->OnGetText.Assigned())
                    field->OnGetText = TFieldGetTextEvent::Of<&TfrmBaseGene::FieldGetText>(this);
                if (!field->OnSetText.Assigned())
                    field->OnSetText = TFieldSetTextEvent::Of<&TfrmBaseGene::FieldSetText>(this);
            }
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
    }
}

// Shows stored text after design-to-UI conversion; FieldSetText converts back before storing, so
// the field keeps design text.
void TfrmBaseGene::FieldGetText(TField* Sender, std::string& Text, bool) {
    Text = QmConverter->ConvertDesignToUI(Variant(Sender->AsString())).AsString();
}

void TfrmBaseGene::FieldSetText(TField* Sender, const std::string& Text) {
    Sender->SetAsString(QmConverter->ConvertUIToDesign(Variant(Text)).AsString());
}

// ---- Module path and initialisation ------------------------------------------------------------

void TfrmBaseGene::SetModulePath(const std::string& Path) {
    // In executable mode nothing else supplies parameters, so the form initialises itself with a
    // fixed array.
    ModulePath = Path;
    if (!ModuleIsLibrary()) InitializeForm(VarArrayOf({"796", "SDTest60", "SDTest60"}));
}

bool TfrmBaseGene::ModuleIsLibrary() const { return IsLibraryModule(ModulePath); }

bool TfrmBaseGene::InitializeForm(const Variant& Params) {
    // A non-empty CompanyID marks the form as initialised; a second call returns false and changes
    // nothing.
    if (!CompanyID.empty()) return false;
    // Close requests are posted once initialisation is over: a message dialog shown meanwhile
    // runs posted messages, and a close handled inside this call would free the form under it.
    bool closeRequested = false;
    // Every exit goes through finish, which posts the close only when requested, so it is handled
    // after this call has returned.
    auto finish = [&](bool result) {
        if (closeRequested) PostMessage(Handle(), WM_CLOSE, 0, 0);
        return result;
    };
    try {
        PageEndControls.clear();
        SysInfo = std::make_unique<TStringList>();
        SavedColors = std::make_unique<TStringList>();
        SavedDateEvents = std::make_unique<TStringList>();
        SavedRequiredEvents = std::make_unique<TStringList>();
        LookupWindow = Variant();
        Validator = Variant();
        Counter = Variant();
        // Drops state from a previous run; BaseOptionCount 1 reserves one option slot for the
        // print date.
        BaseOptionCount = 1;
        MessageCodes.clear();
        MessageTexts.clear();
        if (edPrintDate) edPrintDate->SetText("");
        HostValues = Variant::Null();
        HostValuesNamed = true;
        AutoConfirm = false;

        // Index layout: 0 user, 1 company, 2 database, 3 host window handle, 4 a further host
        // parameter. A non-array gives -1, and none of them are read.
        const int high = IsFilledArray(Params) ? Params.HighBound() : -1;
        HostWindow = high >= 3 ? static_cast<HWND>(Params[3].AsInteger()) : 0;
        // Fewer than five elements raises a coded message and a close request, but initialisation
        // continues.
        if (high >= 4) {
            HostParam4 = Params[4];
        } else {
            ShowCodedMessage("E;000038");
            closeRequested = true;
        }
        Hide();
        // A failed conversion leaves the remaining identifiers unchanged.
        try {
            if (high >= 0) UserID = Params[0].AsString();
            if (high >= 1) CompanyID = Params[1].AsString();
            if (high >= 2) DbName = Params[2].AsString();
        } catch (const std::exception&) {
        }
        // Codes raised from here on stop the connection (ConfigureConnection); the parameter
        // array's own report does not, so a short array still connects.
        fCodesBeforePrepare = MessageCodes.size();
        PrepareForm();

        // The fourth to sixth characters of the form name must match the first three of ProgramID,
        // ignoring case: a form named "frmABC" matches program "ABC01". A name of three characters
        // or fewer gives an empty code, which matches only an empty prefix.
        const std::string formCode = Name().size() > 3 ? Name().substr(3, 3) : std::string();
        if (!SameText(formCode, ProgramID.substr(0, 3))) {
            ShowCodedMessage("E;000036");
            closeRequested = true;
            // A mismatch still returns true, with a close posted.
            return finish(true);
        }
        MainMidas->Close();
        bool connected = false;
        // PrepareConnection does nothing in this class. The server is tried only when a server
        // name is set, and success needs both ConnectServer and an open connection.
        if (ConfigureConnection(MainMidas, ObjBroker)) {
            PrepareConnection(MainMidas);
            if (!MainMidas->ServerName().empty()) connected = ConnectServer() && MainMidas->Connected();
        }
        if (!connected) {
            ShowCodedMessage("E;000006");
            closeRequested = true;
            return finish(false);
        }
        return finish(true);
    } catch (const std::exception& e) {
        // Any exception is logged as text and reported as failure; a close requested earlier is
        // still posted.
        LogError(e.what());
        return finish(false);
    }
}

// Order matters. Colours are saved before any required-field colouring. Host objects must exist
// before ConfigureForm looks the program up through the validator. The lookup-window test reads
// HostServices, which ConfigureForm sets.
void TfrmBaseGene::PrepareForm() {
    SaveColors(this);
    AcquireHostServices();
    ConfigureForm();
    AcquireLookupWindow();
}

void TfrmBaseGene::AcquireHostServices() {
    if (!ModuleIsLibrary()) {
        try {
            // In executable mode the host automation object is created here; in library mode
            // AppObject stays as already set. A failed creation leaves it empty, and the calls
            // below then end in their catches.
            AppObject = Variant(CreateOleObject("VantorWorkCenter.Manager"));
        } catch (const std::exception&) {
            AppObject = Variant();
        }
    }
    try {
        Counter = OleCall(AppObject, "Com_Counter");
        // An empty key loads the system information list from the counter; the caption tag is then
        // read from that list.
        SysInfoValue("");
        CaptionTag = SysInfoValue("QMB002");
    } catch (const std::exception&) {
        Counter = Variant();
    }
    try {
        Validator = OleCall(AppObject, "Com_Validator");
    } catch (const std::exception&) {
        Validator = Variant();
    }
}

void TfrmBaseGene::AcquireLookupWindow() {
    // Acquired only when flag value 4 of HostServices is set; ConfigureForm, which runs just
    // before, resets HostServices to 0.
    if (!(HostServices & 4)) return;
    try {
        LookupWindow = OleCall(AppObject, "Com_F2Window");
    } catch (const std::exception&) {
        LookupWindow = Variant();
    }
}

void TfrmBaseGene::ConfigureForm() {
    // Hooks the print-date edit first, so it stays among the date fields when later lists are set
    // (see SetDateFields).
    SetDateFields("edPrintDate");
    JobKind = "R";
    EnvCount = 9;
    HostServices = 0;
    // The program code comes from the module path, upper-cased; the server class appends
    // "S.Class1", so ABC01 gives "ABC01S.Class1".
    const std::string code = ProgramCodeFromModule(ModulePath, ModuleIsLibrary());
    ProgramID = UpperCase(code);
    ServerClass = ProgramID + "S.Class1";
    // Needs the validator from AcquireHostServices; without it the program name stays empty.
    LookupProgram();
    // With BaseOptionCount 1 and OptionCount 0, this sets OptionCount to 1: the base option alone.
    SetOptionCount(0);
}

void TfrmBaseGene::SetCaption(const std::string& Name) {
    CaptionName = Name;
    // Executables get a language-package note appended to the name; library modules do not.
    if (!ModuleIsLibrary()) {
        std::string ver;
        GetLangMessage("TfrmBaseGene", "sExeVer", ver, true, "[您现在运行的是Exe版本!]");
        CaptionName += ver;
    }
    TQMForm::SetCaption(CaptionName + "[" + CaptionTag + "]");
}

void TfrmBaseGene::SetOptionCount(int32_t N) {
    // The result depends on the current OptionCount. With BaseOptionCount 1, a count of 1 or less
    // gets the base added (N 3 gives 4); a count above 1 is replaced by N as given (N 5 gives 5).
    OptionCount = BaseOptionCount < OptionCount ? N : N + BaseOptionCount;
}

void TfrmBaseGene::FormShow(TObject* Sender) {
    // Language packages apply in the inherited FormShow before the caption is rebuilt and the form
    // converted.
    TQMForm::FormShow(Sender);
    TQMForm::SetCaption(CaptionName + "[" + CaptionTag + "]");
    // Activating page 0 through pgOptionChange focuses its first control in tab order.
    if (pgOption->PageCount() > 0) {
        pgOption->SetActivePageIndex(0);
        pgOptionChange(pgOption);
    }
    ConvertOnce();
    // The condition list needs two columns, name and creation date; with fewer, it is rebuilt with
    // exactly two.
    if (lstCondition->Columns()->Count() < 2) {
        lstCondition->Columns()->Clear();
        lstCondition->Columns()->Add();
        lstCondition->Columns()->Add();
    }
    std::string name, created;
    GetLangMessage("TfrmBaseGene", "sProjectName", name, true, "方案名称");
    GetLangMessage("TfrmBaseGene", "sCreateTime", created, true, "创建时间");
    TListColumn* c0 = lstCondition->Columns()->Items(0);
    TListColumn* c1 = lstCondition->Columns()->Items(1);
    c0->SetCaption(name);
    c0->SetAlignment(taRightJustify);
    c1->SetCaption(created);
    c1->SetAlignment(taLeftJustify);
    // Column widths are the header text measured in the list's font, plus 16 pixels.
    Canvas()->Font()->Assign(lstCondition->Font());
    c0->SetWidth(Canvas()->TextWidth(name) + 16);
    c1->SetWidth(Canvas()->TextWidth(created) + 16);
    LoadSchemeList();
}

// ---- Host values -------------------------------------------------------------------------------

void TfrmBaseGene::ApplyHostValues(const Variant& Payload) {
    // The payload is stored even when unusable; a non-array payload returns here, leaving
    // Interactive and AutoConfirm as they were.
    HostValues = Payload;
    if (Payload.IsEmpty() || Payload.IsNull() || !Payload.IsArray()) return;
    // The first element is a mode. Only modes 0 and 1 keep the form interactive, mode 0 rules out
    // automatic confirmation, and modes above 2 hand an accepted payload to RunHostMode.
    const int mode = Payload[Payload.LowBound()].AsInteger();
    Interactive = mode == 0 || mode == 1;
    AutoConfirm = false;
    bool accepted = false;
    // The second element is an array. Its first element says whether values are named; its second
    // holds the entries, checked by CheckNamedValues or applied by ApplyUnnamedValues.
    const Variant values = Payload.HighBound() >= Payload.LowBound() + 1 ? Payload[Payload.LowBound() + 1] : Variant();
    if (IsFilledArray(values) && values.ElementCount() > 0) {
        HostValuesNamed = values[values.LowBound()].AsBoolean();
        const Variant entries =
            values.HighBound() >= values.LowBound() + 1 ? values[values.LowBound() + 1] : Variant();
        if (IsFilledArray(entries) && entries.ElementCount() > 0)
            accepted = HostValuesNamed ? CheckNamedValues(entries) : ApplyUnnamedValues(entries);
        AutoConfirm = accepted && mode != 0;
    }
    // Converts the form here too, since values may arrive before the form is shown; with system
    // code page 950 the caption is converted as well.
    if (!Converted) {
        ConvertOnce();
        if (GetSystemCodePage() == "950")
            SetCaption(QmConverter->ConvertDesignToUI(Variant(CaptionName)).AsString());
    }
    // Mode 1 with accepted values clicks OK, mode 3 with accepted values calls RunHostMode, and
    // mode 0 clicks nothing.
    if (mode > 2 && accepted)
        RunHostMode(mode);
    else if (AutoConfirm)
        ClickControl(btnOk, 0, 0);
}

bool TfrmBaseGene::CheckNamedValues(const Variant& Entries) {
    bool ok = false;
    try {
        // The first entry lists controls, and element 1 of each item is a component name. A
        // component qualifies as a selection panel, a combo box, or by having ItemIndex, Checked,
        // Text or Lines.
        const Variant controls = Entries[Entries.LowBound()];
        for (int i = controls.LowBound(); i <= controls.HighBound(); ++i) {
            const std::string name = controls[i][1].AsString();
            TComponent* c = FindComponent(name);
            ok = c && (IsSelectPanel(c) || dynamic_cast<TCustomComboBox*>(c) || HasProperty(c, "ItemIndex") ||
                       HasProperty(c, "Checked") || HasProperty(c, "Text") || HasProperty(c, "Lines"));
        }
    } catch (const std::exception&) {
        ok = false;
    }
    // Warns when the list is rejected, including when reading it threw.
    if (!ok) ShowCodedMessage("W;000014");
    return ok;
}

// Accepts nothing in this class.
bool TfrmBaseGene::ApplyUnnamedValues(const Variant&) { return false; }

bool TfrmBaseGene::RunHostMode(int32_t) { return true; }

// ---- Virtual hooks of this class ---------------------------------------------------------------

void TfrmBaseGene::PickPhrase(TWinControl* Control) {
    // Needs the host lookup window. User and database go by reference with this window's handle,
    // and only a non-empty answer replaces the control's Text.
    if (LookupWindow.IsEmpty() || !Control) return;
    Variant user = UserID, db = DbName;
    const Variant answer = OleCall(LookupWindow, "GetPhrase", {Ref(user), Ref(db), Variant(int32_t(Handle()))});
    const std::string text = VarToStr(answer);
    if (!text.empty()) SetStringProperty(Control, "Text", text);
}

// These hooks do nothing in this class. They run at fixed points: after rights load, before
// connecting, after a scheme opens, and around each restored control.
void TfrmBaseGene::EmptyHook67() {}
void TfrmBaseGene::EmptyHook70() {}
void TfrmBaseGene::AfterRightsLoaded() {}
void TfrmBaseGene::PrepareConnection(TSocketConnection*) {}
bool TfrmBaseGene::AfterSchemeOpened() { return true; }
void TfrmBaseGene::BeforeRestoreControl(TComponent*, const std::string&) {}
void TfrmBaseGene::AfterRestoreControl(TComponent*, const std::string&) {}

// ---- Job request (base assembly) ---------------------------------------------------------------

bool TfrmBaseGene::BuildJobRequest() {
    // Messages go through ShowMessageArgs with an empty button set, so the buttons follow the
    // message type.
    auto message = [this](const std::string& type, const std::string& id, const std::vector<std::string>& args) {
        ShowMessageArgs(type, id, TMsgDlgButtons{}, args);
    };
    // Refuses when there are no environment slots, or when no options are set and no automatic
    // confirmation is pending.
    if (EnvCount <= 0 || (OptionCount <= 0 && !AutoConfirm)) {
        message("I", "000003", {""});
        return false;
    }
    // Requires the high bound to equal the expected count and rejects any empty or null element,
    // naming the array by its language-package text; a null third element reports position 3.
    auto check = [&](Variant& arr, int count, const char* key, const char* def) {
        std::string name;
        GetLangMessage("TfrmBaseGene", key, name, true, def);
        if (arr.HighBound() != count) {
            message("W", "000002", {name, std::to_string(count), std::to_string(arr.HighBound())});
            return false;
        }
        for (int i = arr.LowBound(); i <= arr.HighBound(); ++i) {
            if (arr[i].IsEmpty() || arr[i].IsNull()) {
                message("W", "000003", {name, std::to_string(count), std::to_string(i)});
                return false;
            }
        }
        return true;
    };
    // A negative OptionCount gives a zero count, so the arrays still get valid bounds.
    const int count = std::max(OptionCount, 0);
    Variant options = VarArrayCreate({1, count}, varVariant);
    // FillOptions receives OptionCount minus BaseOptionCount and writes the base option into the
    // slot after it: with OptionCount 4 and BaseOptionCount 1 it gets 3, and the print date lands
    // in slot 4.
    if (!FillOptions(options, OptionCount - BaseOptionCount) || !check(options, count, "sOption", "选择条件文字"))
        return false;
    Variant values = VarArrayCreate({1, count}, varVariant);
    if (!FillOptionValues(values, OptionCount - BaseOptionCount) ||
        !check(values, count, "sOptionInf", "选择条件信息"))
        return false;
    Variant env = VarArrayCreate({1, EnvCount}, varVariant);
    if (!FillEnvironment(env, EnvCount) || !check(env, EnvCount, "sEnvSetting", "环境设置")) return false;
    // Options and values are converted from UI to database text; the environment goes as built.
    JobRequest = VarArrayOf({env, QmConverter->ConvertUIToDB(options), QmConverter->ConvertUIToDB(values)});
    return true;
}

bool TfrmBaseGene::FillEnvironment(Variant& Env, int32_t) {
    // Fills nine slots from index 1, matching EnvCount 9 from ConfigureForm. A larger EnvCount
    // leaves extra slots empty, which BuildJobRequest then refuses.
    Env[1] = UpperCase(ProgramID);
    Env[2] = Variant(EnvCount);
    Env[3] = Variant(OptionCount);
    Env[4] = CompanyID;
    Env[5] = UserID;
    Env[6] = DbName;
    Env[7] = Variant::Date(Now());
    Env[8] = ServerClass;
    Env[9] = UpperCase(JobKind);
    return true;
}

bool TfrmBaseGene::FillOptions(Variant& Options, int32_t Count) {
    try {
        // Marks that data is being generated; RunServerModule passes this flag to jobs whose kind
        // is not "B".
        GenerateData = true;
        // The base option pairs lblToday's caption with the control name edPrintDate.
        Options[Count + BaseOptionCount] = VarArrayOf({Variant(lblToday->Caption()), Variant("edPrintDate")});
        return true;
    } catch (const std::exception&) {
        ShowCodedMessage("E;000030;" + GetMessageText("I", "000011"));
        return false;
    }
}

bool TfrmBaseGene::FillOptionValues(Variant& Values, int32_t Count) {
    try {
        const std::string text = Trim(edPrintDate->Text());
        const std::string sep = GetDateSeparator();
        std::string value;
        // Empty text, or text beginning or ending with the separator, is stored as an empty value;
        // anything else is converted to eight digits.
        const bool unfinished = !sep.empty() && (text.rfind(sep, 0) == 0 ||
                                                 (text.size() >= sep.size() &&
                                                  text.compare(text.size() - sep.size(), sep.size(), sep) == 0));
        if (!text.empty() && !unfinished) value = DisplayDateToDate8(text, false, "-1");
        Values[Count + BaseOptionCount] = value;
        return true;
    } catch (const std::exception&) {
        ShowCodedMessage("E;000030");
        return false;
    }
}

// ---- The system page ---------------------------------------------------------------------------

void TfrmBaseGene::tsOption2Show(TObject*) {
    // The system page is arranged once per form, the first time it shows.
    if (SystemPageArranged) return;
    ArrangeSystemPage();
    SystemPageArranged = true;
}

void TfrmBaseGene::ArrangeSystemPage() {
    tsOption2->Font()->Assign(tsOption2->Parent()->Font());
    tsOption2->Font()->SetSize(9);
    // Enlarges the form to at least 315 by 110 so the system page's controls fit.
    if (Height() < 110) SetHeight(110);
    if (Width() < 315) SetWidth(315);
    lblToday->SetLeft(8);
    lblToday->SetTop(12);
    lblToday->SetAutoSize(true);
    edPrintDate->SetLeft(60);
    edPrintDate->SetTop(8);
    edPrintDate->SetWidth(85);
    btnPrintDate->SetAutoAlign(false);
    btnPrintDate->SetAutoAlign(true);
}

// ---- Keyboard ----------------------------------------------------------------------------------

void TfrmBaseGene::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // Escape closes, F1 opens program help, and F2 starts a lookup on the active control;
    // Ctrl+Alt+V shows the module file's properties.
    const bool ctrl = Shift.Contains(ssCtrl);
    const bool shift = Shift.Contains(ssShift);
    switch (Key) {
        case VK_ESCAPE: Close(); return;
        case VK_F1: CallProgramHelp(); return;
        case VK_F2: F2Lookup(VK_F2, ActiveControl()); return;
        default: break;
    }
    if (Key == 'V' && Shift == TShiftState{ssCtrl, ssAlt}) {
        ShellProperties(ModulePath);
        return;
    }
    // Ctrl+Shift+Tab and Ctrl+PageUp go to the previous page; Ctrl+Tab and Ctrl+PageDown go to the
    // next. Clearing Key keeps the control from also handling it.
    if (ctrl && ((Key == VK_TAB && shift) || (Key == VK_PRIOR && !shift))) {
        pgOption->SelectNextPage(false);
        Key = 0;
    } else if (ctrl && ((Key == VK_TAB && !shift) || (Key == VK_NEXT && !shift))) {
        pgOption->SelectNextPage(true);
        Key = 0;
    }
}

void TfrmBaseGene::FormKeyPress(TObject*, char& Key) {
    if (Key != '\r') return;
    TWinControl* active = ActiveControl();
    if (auto* grid = dynamic_cast<TDrawGrid*>(active)) {
        Key = 0;
        // In a draw grid, Enter moves one cell right. At the last column it wraps to the first
        // non-fixed column of the next row, adding a row when on the last one: with 3 columns and
        // 1 fixed, Enter in column 2 goes to column 1 of the next row.
        if (grid->Col() >= grid->ColCount() - 1) {
            if (grid->Row() >= grid->RowCount() - 1) grid->SetRowCount(grid->RowCount() + 1);
            grid->SetCol(grid->FixedCols());
            grid->SetRow(grid->Row() + 1);
        } else {
            grid->SetCol(grid->Col() + 1);
        }
        return;
    }
    if (auto* memo = dynamic_cast<TCustomMemo*>(active)) {
        // In a memo, Enter with the caret in its first two lines stays a line break; further down
        // it moves on as in other controls.
        if (memo->CaretPos().Y < 2) return;  // a line break in the first two lines
    }
    // A panel's end edit or list stands for the panel; a button of a radio group for the group.
    TWinControl* owner = active;
    if (active) {
        if (auto* p = PanelOf(active)) owner = p;
        else if (active->Parent() && (active->Parent()->InheritsFrom("TQmRadioGroup") || active->Parent()->InheritsFrom("TCustomRadioGroup")))
            owner = active->Parent();
    }
    // A page-end control advances to the next page unless on the last one; grids other than draw
    // grids keep Enter for themselves.
    if (owner && std::find(PageEndControls.begin(), PageEndControls.end(), owner) != PageEndControls.end()) {
        if (dynamic_cast<TCustomGrid*>(active) && !dynamic_cast<TDrawGrid*>(active)) return;
        Key = 0;
        if (pgOption->ActivePageIndex() < pgOption->PageCount() - 1) pgOption->SelectNextPage(true);
        return;
    }
    Key = 0;
    // Any other control passes Enter on as a move to the next control in tab order.
    Perform(WM_NEXTDLGCTL, 0, 0);
}

// ---- Pages -------------------------------------------------------------------------------------

void TfrmBaseGene::FocusFirstControl(TWinControl* Page) {
    if (!Page) return;
    // Searches tab orders from 0 upward and stops at the first enabled windowed control with that
    // order, even if it cannot take focus. A selection panel focuses its begin edit in range mode,
    // otherwise its list.
    for (int order = 0; order < Page->ControlCount(); ++order) {
        for (int i = 0; i < Page->ControlCount(); ++i) {
            auto* w = dynamic_cast<TWinControl*>(Page->Controls(i));
            if (!w || w->TabOrder() != order || !w->Enabled()) continue;
            if (auto* p = dynamic_cast<TSelectPanel*>(w)) {
                TWinControl* part = p->IsRangeMode() ? static_cast<TWinControl*>(p->edBegin) : p->ListBox;
                if (part->CanFocus()) part->SetFocus();
            } else if (w->CanFocus()) {
                w->SetFocus();
            }
            return;
        }
    }
}

void TfrmBaseGene::pgOptionChange(TObject*) { FocusFirstControl(pgOption->ActivePage()); }

void TfrmBaseGene::pgOptionChanging(TObject*, bool& AllowChange) {
    // While the active control's exit handler runs, ChangingPage makes MessageBox drop non-error
    // dialogs; it is cleared on both the normal and the throwing path.
    ChangingPage = true;
    try {
        if (TWinControl* c = ActiveControl()) FireControlEvent(c, "OnExit");
    } catch (...) {
        ChangingPage = false;
        throw;
    }
    ChangingPage = false;
    // The page changes only if the exit checks did not set ValidationFailed.
    AllowChange = !ValidationFailed;
}

// ---- Closing -----------------------------------------------------------------------------------

void TfrmBaseGene::btnOkClick(TObject*) {}

void TfrmBaseGene::btnCancelClick(TObject*) { Close(); }

// The form frees itself when closed.
void TfrmBaseGene::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

// Releases the lists and automation references; the socket connection is closed only when the
// server was not created locally.
void TfrmBaseGene::FormDestroy(TObject*) {
    PageEndControls.clear();
    SysInfo.reset();
    SavedColors.reset();
    SavedDateEvents.reset();
    SavedRequiredEvents.reset();
    LookupWindow = Variant();
    Validator = Variant();
    Counter = Variant();
    if (!LocalServer && MainMidas) MainMidas->Close();
    AppServer = Variant();
    AppObject = Variant();
    DateRules.reset();
}

void TfrmBaseGene::RepaintHostWindow() {
    // Repaints the host window, when one was passed in, as this form moves or resizes over it.
    if (HostWindow) UpdateWindow(HostWindow);
}

void TfrmBaseGene::FormResize(TObject*) { RepaintHostWindow(); }

void TfrmBaseGene::WMMove(TMessage& Msg) {
    InheritedMessage(Msg, StaticClass());
    RepaintHostWindow();
}

void TfrmBaseGene::WMF2Lookup(TMessage& Msg) {
    // lParam carries the control itself (as the option controls send it).
    F2Lookup(VK_F2, reinterpret_cast<TWinControl*>(Msg.LParam));
}

void TfrmBaseGene::CMFocusChanged(TMessage& Msg) {
    // Remembers the control gaining focus, so MessageBox can return focus there after an error.
    FocusedControl = ActiveControl();
    InheritedMessage(Msg, StaticClass());
}

// ---- Connection --------------------------------------------------------------------------------

bool TfrmBaseGene::ConfigureConnection(TSocketConnection* Connection, TSimpleObjectBroker*) {
    try {
        Connection->Close();
        TOrreryIniC ini;
        // Codes raised during PrepareForm are shown again one by one, split at "; ", and block the
        // connection; earlier codes, such as a short parameter array's, do not.
        if (MessageCodes.size() > fCodesBeforePrepare) {
            // Raise the codes of this initialisation again and leave the connection unconfigured.
            std::string rest = MessageCodes.substr(fCodesBeforePrepare);
            while (!rest.empty()) {
                const std::string item = SplitFirst(rest, "; ");
                if (!Trim(item).empty()) ShowCodedMessage(item);
            }
            return false;
        }
        const Variant& addresses = ini.ServerAddresses;
        // For a two-dimensional address array, elements (0,0) and (1,0) give address and port, and
        // the object broker is cleared; otherwise the connection keeps its settings.
        if (addresses.IsArray() && addresses.ElementCount(1) > 0 && addresses.DimCount() >= 2 &&
            addresses.ElementCount(2) > 0) {
            Connection->SetAddress(addresses.At(0, 0).AsString());
            Connection->SetObjectBroker(nullptr);
            Connection->SetPort(addresses.At(1, 0).AsInteger());
        }
        return true;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

bool TfrmBaseGene::ConnectServer() {
    try {
        AppServer = Variant();
        if (MainMidas->Connected()) MainMidas->Close();
        // For a local address, the server object is created directly by its server name and handed
        // to the connection; otherwise the socket is opened and its application server taken when
        // connected.
        LocalServer = IsLocalHost(MainMidas->Address());
        if (LocalServer) {
            Variant server(CreateOleObject(MainMidas->ServerName()));
            MainMidas->SetAppServer(server);
            AppServer = server;
        } else {
            MainMidas->Open();
            if (MainMidas->Connected()) AppServer = MainMidas->AppServer();
        }
        // Returns true even when the socket did not connect; InitializeForm checks Connected
        // separately.
        return true;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

// ---- Messages ----------------------------------------------------------------------------------

void TfrmBaseGene::ShowCodedMessage(const std::string& Msg) {
    // While Cancel is active, codes are neither recorded nor shown, so leaving a field toward
    // Cancel raises nothing.
    if (btnCancel && ActiveControl() == btnCancel) return;
    if (Msg.empty()) {
        MessageCodes.clear();
        MessageTexts.clear();
        return;
    }
    // Codes read "type;id;args". "E;000038" gives id 000038, which parses to 38 and is shown. An
    // id parsing to 0 or below, such as "-1", is recorded but not shown, and loses its first
    // character before the text lookup, so "-1" becomes "1".
    MessageCodes += Msg + "; ";
    std::vector<std::string> pieces = SplitList(Msg, ';');
    const std::string type = pieces[0];
    std::string id = pieces.size() > 1 ? pieces[1] : std::string();
    int32_t n = 0;
    if (!TryStrToInt(Trim(id), n)) n = 0;
    const bool show = n > 0;
    std::vector<std::string> args(10);
    // Up to ten arguments after type and id are used; the rest stay empty strings.
    for (size_t i = 2; i < pieces.size() && i - 2 < args.size(); ++i) args[i - 2] = pieces[i];
    if (!show && !id.empty()) id.erase(0, 1);
    const std::string raw = GetMessageText(type, id);
    std::string text;
    // When formatting fails, the raw text is shown with each argument appended and followed by
    // ";".
    try {
        text = FormatMessage(raw, args);
    } catch (const std::exception&) {
        text = raw + "\r";
        for (const std::string& a : args) text += a + ";";
    }
    // A text already recorded is not added twice.
    if (MessageTexts.find(text) == std::string::npos) MessageTexts += text + "; ";
    if (show) MessageBox(text, MessageKind(type), TMsgDlgButtons{mbOK});
}

void TfrmBaseGene::LogError(const std::string& Text) {
    if (btnCancel && ActiveControl() == btnCancel) return;
    const std::string t = Trim(Text);
    if (t.empty()) {
        MessageCodes.clear();
        MessageTexts.clear();
        return;
    }
    // Each logged error adds the code "E;-1", which counts toward ConfigureConnection's check.
    MessageCodes += "E;-1; ";
    if (MessageTexts.find(t) == std::string::npos) MessageTexts += t + "; ";
}

std::string TfrmBaseGene::GetMessageText(const std::string& Type, const std::string& ID) {
    std::string text;
    // Without the host object, a fixed English text naming type and id is used; either way the
    // text is converted from database to UI encoding.
    if (AppObject.IsEmpty())
        text = "Can not Get Message\rType= " + Type + ", ID= " + ID + " ";
    else
        text = VarToStr(OleCall(AppObject, "GetMessage", {Variant(Type), Variant(ID)}));
    return VarToStr(QmConverter->ConvertDBToUI(Variant(text)));
}

int TfrmBaseGene::MessageBox(const std::string& Text, TMsgDlgType Kind, TMsgDlgButtons Buttons) {
    // During a page change only error dialogs appear; others return 0 at once.
    if (ChangingPage && Kind != mtError) return 0;
    TMessageForm* dlg = CreateMessageDialog(Text, Kind, Buttons);
    int result = 0;
    try {
        dlg->SetCaption(Caption());
        // Except under code page 437, button captions are replaced by converted captions looked up
        // by button name.
        if (GetUICodePage() != "437") {
            for (int i = 0; i < dlg->ComponentCount(); ++i) {
                auto* b = dynamic_cast<TButton*>(dlg->Components(i));
                if (!b) continue;
                const std::string caption = ButtonCaption(b->Name());
                if (!caption.empty()) b->SetCaption(QmConverter->ConvertDesignToUI(Variant(caption)).AsString());
            }
        }
        TCodeConverter::SetFontForKind(GetConvertKind(), dlg->Font());
        dlg->Arrange();
        result = dlg->ShowModal();
    } catch (...) {
        dlg->Free();
        throw;
    }
    dlg->Free();
    // After the dialog, a button-up message goes to the active control. After an error, focus
    // returns to the control recorded by CMFocusChanged, unless that is the form.
    if (TWinControl* active = ActiveControl()) PostMessage(active->Handle(), WM_LBUTTONUP, 0, 0);
    if (Kind == mtError && FocusedControl && FocusedControl != this && FocusedControl->CanFocus())
        FocusedControl->SetFocus();
    return result;
}

int TfrmBaseGene::ShowMessageArgs(const std::string& Type, const std::string& ID, TMsgDlgButtons Buttons,
                                  const std::vector<std::string>& Args) {
    const std::string raw = GetMessageText(Type, ID);
    std::vector<std::string> args = Args;
    std::string text;
    try {
        text = FormatMessage(raw, args);
    } catch (const std::exception&) {
        text = raw + "\r";
        for (const std::string& a : args) text += a + ";";
    }
    // An empty button set means the buttons follow the message type.
    const TMsgDlgButtons buttons = Buttons == TMsgDlgButtons{} ? MessageArgsButtons(Type) : Buttons;
    return MessageBox(text, MessageKind(Type), buttons);
}

// ---- System information ------------------------------------------------------------------------

std::string TfrmBaseGene::SysInfoValue(const std::string& Key) {
    // An empty key loads the list: each column of the counter's two-dimensional answer appends a
    // "key=value" line from its first two rows, so repeated loads add to earlier lines.
    if (Key.empty()) {
        if (Counter.IsEmpty()) return {};
        Variant company = CompanyID;
        const Variant info = OleCall(Counter, "GetSysInfo", {Ref(company)});
        if (!SysInfo) SysInfo = std::make_unique<TStringList>();
        if (info.IsArray() && info.DimCount() == 2) {
            for (int i = info.LowBound(2); i <= info.HighBound(2); ++i)
                SysInfo->Add(VarToStr(info.At(info.LowBound(1), i)) + "=" + VarToStr(info.At(info.LowBound(1) + 1, i)));
        }
        return {};
    }
    std::string value;
    try {
        if (SysInfo) value = SysInfo->Values(Key);
    } catch (const std::exception&) {
        value.clear();
    }
    // A missing value falls back to a default for the UI code page; once the form is converted,
    // values come back in UI encoding.
    if (value.empty()) value = SysInfoDefault(Key, GetUICodePage());
    if (Converted) value = VarToStr(QmConverter->ConvertDBToUI(Variant(value)));
    return value;
}

int32_t TfrmBaseGene::GetDateKind() {
    int32_t k = 1;
    // Sys001 holds the date kind, 1 when missing or not a number; Sys002 holds the separator, "/"
    // when empty. Both are cached in fields.
    if (!TryStrToInt(Trim(SysInfoValue("Sys001")), k)) k = 1;
    DateKind = k;
    return k;
}

std::string TfrmBaseGene::GetDateSeparator() {
    std::string s = SysInfoValue("Sys002");
    if (s.empty()) s = "/";
    DateSeparator = s;
    return s;
}

std::string TfrmBaseGene::DateMask() { return DateMaskFor(GetDateKind(), GetDateSeparator()); }
std::string TfrmBaseGene::DateBlank() { return DateBlankFor(GetDateKind(), GetDateSeparator()); }

bool TfrmBaseGene::QueryTable(const std::string& LookupId, const std::string& SubId, bool QueryMode, Variant& Row,
                              const Variant& Keys) {
    try {
        // Keys are converted to database text; without the validator, false is returned.
        Variant keys = QmConverter->ConvertUIToDB(Keys);
        if (Validator.IsEmpty()) return false;
        Variant id = LookupId, sub = SubId, db = DbName;
        // QueryMode selects QueryData, otherwise CheckValue. The row comes back by reference and
        // is converted to UI text once the form is converted; any exception gives false.
        const Variant found = OleCall(Validator, QueryMode ? "QueryData" : "CheckValue",
                                      {Ref(id), Ref(sub), Ref(db), Ref(keys), Ref(Row)});
        const bool result = found.AsBoolean();
        if (Converted) Row = QmConverter->ConvertDBToUI(Row);
        return result;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmBaseGene::LookupProgram() {
    std::string name;
    try {
        Variant row;
        // In the answer row, the first element is the name and a fifth element equal to "Y" sets
        // WantLog. Under code page 437, the eighth element of a row with at least 8 elements
        // replaces the name. A failed query leaves the name empty; an exception makes it
        // ProgramID.
        if (QueryTable("ADMMB", "01", false, row, VarArrayOf({Variant(ProgramID)}))) {
            if (row.IsArray()) {
                const int lo = row.LowBound();
                name = VarToStr(row[lo]);
                WantLog = row.HighBound() >= lo + 4 && VarToStr(row[lo + 4]) == "Y";
                if (row.ElementCount() >= 8 && GetUICodePage() == "437") name = VarToStr(row[lo + 7]);
            } else {
                name = VarToStr(row);
            }
        }
    } catch (const std::exception&) {
        name = ProgramID;
        WantLog = false;
    }
    ProgramName = name;
    CaptionName = name;
}

void TfrmBaseGene::ApplyRights(const Variant& Answer) {
    std::string rights;
    try {
        // The rights string is the answer's second element; anything else leaves it empty before
        // RightsFlags fills the two flags.
        if (Answer.IsArray() && Answer.HighBound() >= Answer.LowBound() + 1) rights = VarToStr(Answer[Answer.LowBound() + 1]);
    } catch (const std::exception&) {
        rights.clear();
    }
    RightsFlags(rights, RightFlag7, RightFlag8);
    AfterRightsLoaded();
}

bool TfrmBaseGene::CallProgramHelp() {
    std::string prefix;
    const std::string topic = HelpTopic(ProgramID, prefix);
    // Help needs a topic for the program and the host object; prefix and topic travel as a
    // two-element array.
    if (topic.empty() || AppObject.IsEmpty()) return false;
    OleCall(AppObject, "CallHelp", {VarArrayOf({Variant(prefix), Variant(topic)})});
    return true;
}

// ---- The server module -------------------------------------------------------------------------

bool TfrmBaseGene::RunServerModule(const std::string& JobText, const std::string& ProgramID_,
                                   const std::string& ExtName, const std::string&, const std::string&,
                                   const std::string&, const std::string& JobKind_, const std::string&,
                                   const Variant& Values, int32_t Flag, const std::string& JobNo) {
    Application->ProcessMessages();
    TOrreryIniS ini;
    std::vector<std::string> folders;
    ini.GetWorkDLLPaths(folders);
    const std::string fileName = ProgramID_ + "S.DLL";
    // update asks the host for the file's description by its lower-case name and lets
    // UpdateFromDescription refresh the file at path; a failure of either is logged and rejects
    // that path.
    auto update = [&](const std::string& path) {
        std::string description;
        try {
            if (!AppObject.IsEmpty())
                description = VarToStr(OleCall(AppObject, "GetFileList", {VarArrayOf({Variant(LowerCase(ExtractFileName(path)))})}));
        } catch (const std::exception& e) {
            LogError(e.what());
            return false;
        }
        std::string error;
        const bool ok = UpdateFromDescription(description, path, error, Interactive);
        if (!ok) LogError(error);
        return ok;
    };
    std::string module;
    std::string preferred;
    for (const std::string& f : folders) {
        const std::string folder = IncludeTrailingPathDelimiter(f);
        // The first folder whose upper-cased path contains "S_PKG" is remembered as the place to
        // fetch the module into when no folder has a usable copy.
        if (preferred.empty() && UpperCase(folder).find("S_PKG") != std::string::npos) preferred = folder;
        if (!FileExistsModule(folder, fileName)) continue;
        const std::string path = FindModuleFile(folder, fileName);
        // Folders are tried in configuration order; the first whose copy updates successfully is
        // used.
        if (update(path)) {
            module = path;
            break;
        }
    }
    // With no usable copy, the module is fetched into the remembered folder or the first
    // configured one; with no folders the run fails.
    if (module.empty()) {
        if (folders.empty()) return false;
        const std::string folder = preferred.empty() ? IncludeTrailingPathDelimiter(folders.front()) : preferred;
        const std::string path = folder + LibraryFileName(fileName);
        if (!update(path)) return false;
        module = path;
    }
    // Only a file inside a configured work-module folder is ever loaded.
    bool inside = false;
    const std::string real = ExpandFileName(module);
    for (const std::string& f : folders) {
        const std::string folder = IncludeTrailingPathDelimiter(ExpandFileName(f));
        // The expanded path must start with an expanded folder and contain no further "/" after
        // it, so a file in a subfolder does not count.
        if (real.rfind(folder, 0) == 0 && real.find("/", folder.size()) == std::string::npos) inside = true;
    }
    if (!inside) {
        LogError("The server module " + module + " lies outside the configured work-module folders; it is not loaded.");
        return false;
    }
    HMODULE lib = LoadLibrary(real);
    if (!lib) {
        LogError("The server module " + real + " cannot be loaded: " + LibraryLoadError());
        return false;
    }
    bool result = false;
    auto proc = reinterpret_cast<TGetSvrControllerProc>(GetProcAddress(lib, GetSvrControllerName));
    if (proc) {
        TSvrController* controller = nullptr;
        try {
            controller = proc();
            Variant params;
            // Job kind "B" gets seven parameters in its own order; any other kind gets twelve,
            // including the upper-cased kind, the data flag and the UI code page.
            if (UpperCase(JobKind_) != "B") {
                params = VarArrayOf({Variant(JobText), Variant(ExtName), Variant(CompanyID), Variant(UserID),
                                     Variant(DbName), Values, Variant(Flag), Variant(UpperCase(JobKind_)),
                                     Variant(JobNo), Variant(int32_t(0)), Variant(int32_t(GenerateData ? 1 : 0)),
                                     Variant(GetUICodePage())});
            } else {
                params = VarArrayOf({Variant(JobText), Variant(CompanyID), Variant(UserID), Values, Variant(DbName),
                                     Variant(JobNo), Variant(int32_t(0))});
            }
            if (controller) controller->Run(params);
            // Succeeds only when the entry returned a controller and Run did not throw.
            result = controller != nullptr;
        } catch (const std::exception& e) {
            LogError(e.what());
            result = false;
        }
        if (controller) {
            try {
                // The controller's messages go to the error log, which ignores empty text, before
                // the controller is deleted.
                LogError(controller->GetMessages());
            } catch (const std::exception& e) {
                LogError(e.what());
            }
            delete controller;
        }
    } else {
        LogError("The server module " + real + " has no entry " + GetSvrControllerName + ".");
    }
    // The library is released except when the OS version string equals the one compared here.
    if (GetOSVersion() != "4.90.73010104") FreeLibrary(lib);
    Application->ProcessMessages();
    return result;
}

// ---- Date fields -------------------------------------------------------------------------------

TMethod TfrmBaseGene::SavedHandler(TStringList* List, const std::string& Key) const {
    // A missing key leaves that half of the method empty, and with neither the method is
    // unassigned; IndexOf returns the first matching line.
    TMethod m;
    if (!List) return m;
    const int ci = List->IndexOf(Key + ".Code");
    const int di = List->IndexOf(Key + ".Data");
    if (ci >= 0) m.Code = ObjectCode(List->Objects(ci));
    if (di >= 0) m.Data = List->Objects(di);
    return m;
}

void TfrmBaseGene::SaveHandler(TStringList* List, const std::string& Key, const TMethod& Handler) {
    if (!List) return;
    // Only non-null halves are stored, under "Key.Code" and "Key.Data".
    if (Handler.Code) List->AddObject(Key + ".Code", CodeObject(Handler.Code));
    if (Handler.Data) List->AddObject(Key + ".Data", Handler.Data);
}

void TfrmBaseGene::SetDateFields(std::string List) {
    List = Trim(List);
    // The same list again changes nothing; otherwise the old fields get their saved handlers back
    // first.
    if (List == DateFields) return;
    if (!DateFields.empty()) UnhookDateFields(DateFields);
    // A new list without edPrintDate keeps the old fields: after ConfigureForm, setting "edFrom"
    // gives "edFrom,edPrintDate".
    if (List.find("edPrintDate") == std::string::npos && !DateFields.empty()) List += "," + DateFields;
    DateFields = List;
    HookDateFields();
}

void TfrmBaseGene::HookDateFields() {
    if (!SavedDateEvents) SavedDateEvents = std::make_unique<TStringList>();
    const int kind = GetDateKind();
    const std::string sep = GetDateSeparator();
    // For each named component, the current OnEnter and OnExit handlers are saved and replaced by
    // the date handlers. Selection panels are also switched to date values with the current
    // separator and date kind.
    for (const std::string& raw : SplitList(DateFields, ',')) {
        const std::string name = Trim(raw);
        TComponent* c = name.empty() ? nullptr : FindComponent(name);
        if (!c) continue;
        if (HasProperty(c, "OnEnter")) {
            SaveHandler(SavedDateEvents.get(), name + ".OnEnter", GetMethodProperty(c, "OnEnter"));
            SetMethodProperty(c, "OnEnter", OnDateFieldEnter());
        }
        if (HasProperty(c, "OnExit")) {
            SaveHandler(SavedDateEvents.get(), name + ".OnExit", GetMethodProperty(c, "OnExit"));
            SetMethodProperty(c, "OnExit", OnDateFieldExit());
        }
        if (auto* p = dynamic_cast<TSelectPanel*>(c)) {
            p->SetValueType(vt_Date);
            p->SetDateSign(sep);
            p->SetDateType(PanelDateType(kind));
        }
    }
}

// Names not found are skipped; handlers with no saved entry become unassigned.
void TfrmBaseGene::UnhookDateFields(const std::string& List) {
    for (const std::string& raw : SplitList(List, ',')) {
        const std::string name = Trim(raw);
        TComponent* c = name.empty() ? nullptr : FindComponent(name);
        if (!c) continue;
        if (HasProperty(c, "OnEnter")) SetMethodProperty(c, "OnEnter", SavedHandler(SavedDateEvents.get(), name + ".OnEnter"));
        if (HasProperty(c, "OnExit")) SetMethodProperty(c, "OnExit", SavedHandler(SavedDateEvents.get(), name + ".OnExit"));
    }
}

namespace {
void InvokeNotify(const TMethod& m, TObject* sender) {
    if (!m.Assigned()) return;
    TNotifyEvent e(m);
    e(sender);
}
}  // namespace

void TfrmBaseGene::DateFieldEnter(TObject* Sender) {
    // Entering a listed date field sets its mask or blank date first; the saved original handler
    // runs afterwards unless validation failed.
    ValidationFailed = false;
    auto* c = dynamic_cast<TComponent*>(Sender);
    if (dynamic_cast<TWinControl*>(Sender) && c && OccursInList(c->Name(), DateFields)) {
        std::string code;
        CheckDate(static_cast<TControl*>(static_cast<TWinControl*>(Sender)), true, code);
        if (!code.empty()) ShowCodedMessage(code);
    }
    if (!ValidationFailed && c) InvokeNotify(SavedHandler(SavedDateEvents.get(), c->Name() + ".OnEnter"), Sender);
}

void TfrmBaseGene::DateFieldExit(TObject* Sender) {
    // Leaving toward Cancel skips the check and the original handler, so a bad date never blocks
    // cancelling.
    if (btnCancel && ActiveControl() == btnCancel) return;
    ValidationFailed = false;
    auto* c = dynamic_cast<TComponent*>(Sender);
    if (dynamic_cast<TWinControl*>(Sender) && c && OccursInList(c->Name(), DateFields)) {
        std::string code;
        const bool ok = CheckDate(static_cast<TControl*>(static_cast<TWinControl*>(Sender)), false, code);
        if (!code.empty()) ShowCodedMessage(code);
        // An invalid date sets ValidationFailed, which blocks the original handler and, through
        // pgOptionChanging, the page change.
        ValidationFailed = !ok;
    }
    if (!ValidationFailed && c) InvokeNotify(SavedHandler(SavedDateEvents.get(), c->Name() + ".OnExit"), Sender);
}

bool TfrmBaseGene::CheckDate(TControl* Control, bool Entering, std::string& MsgCode) {
    MsgCode.clear();
    std::vector<TWinControl*> controls;
    // On entry, a panel gets its mask and returns; on exit, both its edits are checked. Plain and
    // masked edits check themselves, and any other control gets an error dialog and fails.
    if (auto* p = dynamic_cast<TSelectPanel*>(Control)) {
        if (Entering) {
            p->SetEditMask(DateMask());
            return true;
        }
        controls = {p->edBegin, p->edFinal};
    } else if (dynamic_cast<TCustomMaskEdit*>(Control) || dynamic_cast<TCustomEdit*>(Control)) {
        controls = {static_cast<TWinControl*>(Control)};
    } else {
        std::string text;
        GetLangMessage("TfrmBaseGene", "sDatePramError", text, true, "判断日期的函数第一个参数错误, 只能传下列三种物件:");
        ShowMessageDlg(text + "\r\nTSelectPanel, TMaskedit, TEdit", mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    if (Entering) {
        // A masked edit gets the date mask; a plain edit gets the blank date text.
        if (auto* m = dynamic_cast<TCustomMaskEdit*>(controls[0]))
            m->SetEditMask(DateMask());
        else
            SetStringProperty(controls[0], "Text", DateBlank());
        return true;
    }
    for (TWinControl* c : controls) {
        // Empty text passes. Non-empty text whose eight-digit form is not a valid date sets code
        // E;000005, focuses that edit and fails.
        const std::string d = DisplayDateToDate8(GetStringProperty(c, "Text"), false, "-1");
        if (!d.empty() && !IsValidDate8(d)) {
            MsgCode = "E;000005";
            if (c->CanFocus()) c->SetFocus();
            return false;
        }
    }
    return true;
}

std::string TfrmBaseGene::DisplayDateToDate8(const std::string& Text, bool FillEmpty, const std::string& Default) {
    // Uses the current date kind and separator, with the day after today passed as eight digits.
    return DisplayDate8(Text, GetDateKind(), GetDateSeparator(), FillEmpty, Default, Date8Today(Date() + 1));
}

std::string TfrmBaseGene::PickDate(const std::string& Text) {
    // Returns empty without the lookup window. An eight-character text is the starting date,
    // otherwise today; an empty answer keeps the text.
    if (LookupWindow.IsEmpty() || LookupWindow.IsNull()) return {};
    const int kind = GetDateKind();
    const std::string start = Text.size() == 8 ? Text : Date8Today(Date());
    const std::string answer =
        Trim(VarToStr(OleCall(LookupWindow, "ShowInputDay",
                              {VarArrayOf({Variant(kind > 3), Variant(start), Variant(DbName)})})));
    if (answer.empty()) return Text;
    return FormatDate(kind, GetDateSeparator(), Date8ToDate(answer));
}

// ---- Required fields ---------------------------------------------------------------------------

void TfrmBaseGene::SetRequiredFields(std::string List) {
    List = Trim(List);
    // Colours from the previous list are restored before the new list is coloured.
    if (!RequiredFields.empty()) RestoreColors(this);
    RequiredFields = List;
    bool any = false;
    for (const std::string& entry : SplitList(RequiredFields, ',')) {
        // Entries read "name;flag;part", where the part selects what of a selection panel is
        // coloured: 1 begin edit, 2 final edit, 3 list, 0 or out of range all three. "pnlDate;Y;2"
        // colours only the final edit.
        const std::string name = Trim(GetField(entry, ";", 1));
        int part = 0;
        if (!TryStrToInt(Trim(GetField(GetField(entry, ";", 3), ";", 1)), part)) part = 0;
        TComponent* c = name.empty() ? nullptr : FindComponent(name);
        if (!c) continue;
        any = true;
        if (auto* p = dynamic_cast<TSelectPanel*>(c)) {
            if (part < 0 || part > 3) part = 0;
            if (part == 0 || part == 1) p->edBegin->SetColor(RequiredColor);
            if (part == 0 || part == 2) p->edFinal->SetColor(RequiredColor);
            if (part == 0 || part == 3) p->ListBox->SetColor(RequiredColor);
        } else if (HasProperty(c, "Color")) {
            SetOrdinalProperty(c, "Color", RequiredColor);
        }
    }
    // The buttons are hooked only when at least one named component exists.
    if (any) HookRequiredButtons();
}

void TfrmBaseGene::HookRequiredButtons() {
    if (!SavedRequiredEvents) SavedRequiredEvents = std::make_unique<TStringList>();
    // Hooks up to four buttons by name. A button whose OnClick is already the required handler is
    // skipped, so its saved original is not replaced by the hook.
    for (const char* name : {"btnOk", "btnQuery", "btnDesign", "btnPeriod"}) {
        TComponent* b = FindComponent(name);
        if (!b || !HasProperty(b, "OnClick")) continue;
        const TMethod current = GetMethodProperty(b, "OnClick");
        if (current == static_cast<const TMethod&>(OnRequiredExit())) continue;
        SaveHandler(SavedRequiredEvents.get(), std::string(name) + ".OnClick", current);
        SetMethodProperty(b, "OnClick", OnRequiredExit());
    }
}

void TfrmBaseGene::RequiredButtonClick(TObject* Sender) {
    TComponent* period = FindComponent("btnPeriod");
    TComponent* ok = FindComponent("btnOk");
    const bool periodDown = period && HasProperty(period, "Down") && GetOrdinalProperty(period, "Down") != 0;
    // The check runs for OK, Query or Design, and for any sender while btnPeriod is down.
    bool run = Sender == ok || (period && periodDown);
    TComponent* query = FindComponent("btnQuery");
    TComponent* design = FindComponent("btnDesign");
    if ((query && Sender == query) || (design && Sender == design)) run = true;
    if (run) ValidationFailed = RequiredCheck(RequiredFields);
    auto* c = dynamic_cast<TComponent*>(Sender);
    const TMethod saved = c ? SavedHandler(SavedRequiredEvents.get(), c->Name() + ".OnClick") : TMethod{};
    // With a period button, a failed check off the last page raises the button and hides the last
    // tab, and a passed check runs the saved handler; without one, only a passed check runs it.
    if (period) {
        TTabSheet* last = pgOption->PageCount() > 0 ? pgOption->Pages(pgOption->PageCount() - 1) : nullptr;
        if (ValidationFailed && last && pgOption->ActivePage() != last) {
            SetOrdinalProperty(period, "Down", 0);
            last->SetTabVisible(false);
        } else if (!ValidationFailed) {
            InvokeNotify(saved, Sender);
        }
    } else if (!ValidationFailed) {
        InvokeNotify(saved, Sender);
    }
}

bool TfrmBaseGene::RequiredCheck(const std::string& List) {
    for (const std::string& entry : SplitList(List, ',')) {
        const std::string name = Trim(GetField(entry, ";", 1));
        // The second field is a flag: "N" or a number skips the entry, so "edName;N" and
        // "edName;2" are skipped while "edName;Y" and "edName" are checked.
        const std::string flag = Trim(GetField(GetField(entry, ";", 2), ";", 1));
        int32_t n = 0;
        if (SameText(flag, "N") || (!flag.empty() && TryStrToInt(flag, n))) continue;
        TComponent* c = name.empty() ? nullptr : FindComponent(name);
        auto* control = dynamic_cast<TControl*>(c);
        if (!control) continue;
        bool failed;
        auto* p = dynamic_cast<TSelectPanel*>(c);
        if (p)
            failed = p->IsRangeMode() ? (IsBlank(p->edBegin) || IsBlank(p->edFinal)) : p->ListBox->Items()->Count() == 0;
        else
            failed = IsBlank(control);
        if (!failed) continue;
        ShowCodedMessage("E;000037");
        // The first blank field raises E;000037, brings its tab sheet to the front (the climb
        // stops at the form), and gets focus when enabled; true then means the check failed.
        for (TWinControl* w = control->Parent(); w; w = w->Parent()) {
            if (auto* sheet = dynamic_cast<TTabSheet*>(w)) {
                if (sheet->PageControl()) sheet->PageControl()->SetActivePage(sheet);
                break;
            }
            if (dynamic_cast<TCustomForm*>(w)) break;
        }
        if (control->Enabled()) {
            TWinControl* target = p ? (p->IsRangeMode() ? static_cast<TWinControl*>(p->edBegin) : p->ListBox)
                                    : dynamic_cast<TWinControl*>(control);
            if (target && target->CanFocus()) target->SetFocus();
        }
        return true;
    }
    return false;
}

bool TfrmBaseGene::IsBlank(TControl* Control) {
    // Controls without Text never count as blank.
    if (!Control || !HasProperty(Control, "Text")) return false;
    std::string empty;
    if (HasProperty(Control, "EditMask")) {
        const std::string mask = GetStringProperty(Control, "EditMask");
        // When the mask's second field starts with "1", literals are part of the text, so an empty
        // entry is not an empty string. The mask is switched to ";0" briefly and the text cleared,
        // which yields the empty template; the original text is then put back.
        if (GetField(mask, ";", 2).substr(0, 1) == "1" && FieldCount(mask, ";") >= 2) {
            const std::string before = GetStringProperty(Control, "Text");
            std::string masked = mask;
            const size_t pos = masked.find(";1");
            masked.replace(pos, 2, ";0");
            SetStringProperty(Control, "EditMask", masked);
            SetStringProperty(Control, "Text", "");
            SetStringProperty(Control, "EditMask", mask);
            empty = GetStringProperty(Control, "Text");
            SetStringProperty(Control, "Text", before);
        }
    }
    // Blank means the trimmed text equals the trimmed empty template, or is empty when there is no
    // such mask.
    return Trim(GetStringProperty(Control, "Text")) == Trim(empty);
}

void TfrmBaseGene::SaveColors(TWinControl* Container) {
    if (!SavedColors) SavedColors = std::make_unique<TStringList>();
    // Walks windowed children. Panels store their three parts under "panel.part", containers other
    // than spin edits are searched recursively, and leaves with Color are stored under their name;
    // lines are appended on each call.
    for (int i = 0; i < Container->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(Container->Controls(i));
        if (!w) continue;
        if (auto* p = dynamic_cast<TSelectPanel*>(w)) {
            SavedColors->Add(p->Name() + ".edBegin=" + std::to_string(p->edBegin->Color()));
            SavedColors->Add(p->Name() + ".edFinal=" + std::to_string(p->edFinal->Color()));
            SavedColors->Add(p->Name() + ".ListBox=" + std::to_string(p->ListBox->Color()));
        } else if (w->ControlCount() > 0 && !w->InheritsFrom("TQmSpinEdit")) {
            SaveColors(w);
        } else if (HasProperty(w, "Color")) {
            SavedColors->Add(w->Name() + "=" + std::to_string(GetOrdinalProperty(w, "Color")));
        }
    }
}

void TfrmBaseGene::RestoreColors(TWinControl* Container) {
    if (!SavedColors) return;
    // A missing or non-numeric stored value leaves that control's colour unchanged.
    auto restore = [this](TControl* c, const std::string& key) {
        const std::string v = SavedColors->Values(key);
        int32_t colour = 0;
        if (!v.empty() && TryStrToInt(v, colour)) c->SetColor(static_cast<TColor>(colour));
    };
    for (int i = 0; i < Container->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(Container->Controls(i));
        if (!w) continue;
        if (auto* p = dynamic_cast<TSelectPanel*>(w)) {
            restore(p->edBegin, p->Name() + ".edBegin");
            restore(p->edFinal, p->Name() + ".edFinal");
            restore(p->ListBox, p->Name() + ".ListBox");
        } else if (w->ControlCount() > 0 && !w->InheritsFrom("TQmSpinEdit")) {
            RestoreColors(w);
        } else if (HasProperty(w, "Color")) {
            restore(w, w->Name());
        }
    }
}

bool TfrmBaseGene::CheckCode(const std::string& LookupId, const std::string& SubId, const std::string& Kind,
                             int32_t Index, Variant& Value, const Variant& Keys) {
    // With Cancel active, and for empty or null keys, the check passes; empty keys also clear
    // Value.
    if (btnCancel && ActiveControl() == btnCancel) return true;
    if (Keys.IsEmpty() || Keys.IsNull()) {
        Value = Variant();
        return true;
    }
    Variant row;
    // Index -2 selects query mode. A failed lookup shows an error for kind E, a warning for kind
    // W, and nothing for other kinds.
    if (!QueryTable(LookupId, SubId, Index == -2, row, Keys)) {
        if (Kind == "E")
            ShowCodedMessage("E;000001;" + GetMessageText("I", "000008"));
        else if (Kind == "W")
            ShowCodedMessage("W;000004;" + GetMessageText("I", "000008"));
        return false;
    }
    Value = Variant();
    if (!row.IsEmpty() && !row.IsNull()) {
        // Value becomes the element at Index when it lies within the row's bounds, otherwise the
        // whole row; an empty row leaves Value empty.
        if (row.IsArray() && Index >= row.LowBound() && Index <= row.HighBound())
            Value = row[Index];
        else
            Value = row;
    }
    return true;
}

void TfrmBaseGene::FireControlEvent(TControl* Control, const std::string& EventName) {
    TComponent* target = Control;
    // A selection panel's part fires the panel's event instead; ValidationFailed is cleared first
    // so only this handler's checks count.
    if (auto* p = dynamic_cast<TSelectPanel*>(Control ? Control->Owner() : nullptr)) target = p;
    ValidationFailed = false;
    if (!target || !HasProperty(target, EventName)) return;
    InvokeNotify(GetMethodProperty(target, EventName), target);
}

// ---- Lookups -----------------------------------------------------------------------------------

void TfrmBaseGene::F2Lookup(uint16_t, TWinControl* Control) {
    if (!Control) return;
    // Only edPrintDate has a lookup here: the date picker's answer replaces its text.
    if (Control->CanFocus()) Control->SetFocus();
    if (Control == edPrintDate) edPrintDate->SetText(PickDate(edPrintDate->Text()));
}

void TfrmBaseGene::GetLookupData(const std::string& LookupId, const std::string& SubId, const Variant& Keys,
                                 const std::string& Text, bool Multi, Variant& Result) {
    if (LookupWindow.IsEmpty() || LookupWindow.IsNull()) {
        Result = Variant();
        return;
    }
    // The lookup takes a 19-element request: ids, converted keys and text, the multi flag,
    // company, database, window handle, program, the two right flags, the host object and the
    // user.
    Variant request = VarArrayCreate({0, 18}, varVariant);
    request[0] = LookupId;
    request[1] = SubId;
    request[2] = QmConverter->ConvertUIToDB(Keys);
    request[3] = Multi;
    request[4] = QmConverter->ConvertUIToDB(Variant(Text));
    request[5] = CompanyID;
    request[6] = DbName;
    request[7] = Variant(int32_t(Handle()));
    request[8] = Variant(int32_t(1));
    request[9] = false;
    request[10] = Variant(int32_t(0));  // reserved: 0 from the option forms
    request[11] = "";
    request[12] = "";
    request[13] = "";
    request[14] = ProgramID;  // the program asking (for the host's own bookkeeping)
    request[15] = RightFlag7;
    request[16] = RightFlag8;
    request[17] = AppObject;
    request[18] = UserID;
    Result = OleCall(LookupWindow, "F2GetData", {request});
    if (Converted) Result = QmConverter->ConvertDBToUI(Result);
}

namespace {
std::string JoinedText(const Variant& e, bool all, const std::string& discard) {
    if (!e.IsArray()) return VarToStr(e);
    std::string out;
    // Without all, only indexes up to 3 are joined: [a, b, c, d, e] with discard "-" gives
    // "a-b-c-d" when the low bound is 0.
    const int hi = all ? e.HighBound() : std::min(e.HighBound(), 3);
    for (int i = e.LowBound(); i <= hi; ++i) {
        if (i > e.LowBound()) out += discard;
        out += VarToStr(e[i]);
    }
    return out;
}
}  // namespace

void TfrmBaseGene::PanelLookup(TWinControl* Control, const std::string& LookupId, const std::string& SubId,
                               bool AllColumns, const std::string& Text, const Variant& Keys) {
    // The control must be a part of a selection panel; otherwise an error dialog appears.
    auto* p = Control ? dynamic_cast<TSelectPanel*>(Control->Owner()) : nullptr;
    if (!p) {
        std::string text;
        GetLangMessage("TfrmBaseGene", "sBBM", text, true,
                       "同学, 你吗帮帮忙, 这个 Procedure 是专门给TSelectPanel元件用的!");
        ShowMessageDlg(text, mtError, TMsgDlgButtons{mbOK});
        return;
    }
    Variant r;
    // The list gets one row per answered element: either joined into one cell with the panel's
    // discard, or split into cells up to index 3 unless AllColumns. Without discard, non-array
    // elements add no row.
    if (Control == p->ListBox) {
        GetLookupData(LookupId, SubId, Keys, Text, true, r);
        if (!r.IsArray()) return;
        for (int i = r.LowBound(); i <= r.HighBound(); ++i) {
            const Variant& e = r[i];
            if (p->UseDiscard()) {
                p->AddRow({JoinedText(e, AllColumns, p->Discard())});
            } else if (e.IsArray()) {
                std::vector<std::string> cells;
                const int hi = AllColumns ? e.HighBound() : std::min(e.HighBound(), 3);
                for (int j = e.LowBound(); j <= hi; ++j) cells.push_back(VarToStr(e[j]));
                p->AddRow(cells);
            }
        }
    } else if (Control == p->edBegin || Control == p->edFinal) {
        // An edit takes one value: the joined answer, the first value of the first element, or the
        // answer itself.
        GetLookupData(LookupId, SubId, Keys, Text, false, r);
        if (r.IsEmpty() || r.IsNull()) return;
        auto* edit = static_cast<TKivMaskEdit*>(Control);
        if (p->UseDiscard())
            edit->SetText(JoinedText(r, AllColumns, p->Discard()));
        else if (r.IsArray()) {
            const Variant& first = r[r.LowBound()];
            edit->SetText(first.IsArray() ? VarToStr(first[first.LowBound()]) : VarToStr(first));
        } else
            edit->SetText(VarToStr(r));
    }
}

void TfrmBaseGene::PanelValue(TSelectPanel* Panel, Variant& Values, int32_t Index) {
    // A range panel gives [marker, begin, final]; a list panel gives its rows through ListValue.
    if (Panel->IsRangeMode())
        Values[Index] = VarArrayOf({Variant(kRangeMarker), Variant(Panel->edBegin->Text()), Variant(Panel->edFinal->Text())});
    else
        ListValue(Panel->ListBox->Items(), Values, Index, kListMarker);
}

void TfrmBaseGene::ListValue(TListItems* Items, Variant& Target, int32_t Index, const std::string& Marker) {
    const int n = Items->Count();
    // Element 0 is the marker and element i is item i as [caption, subitems...]: two items with
    // one subitem each give [marker, [c1, s1], [c2, s2]]. A negative Index replaces the whole
    // Target.
    Variant a = VarArrayCreate({0, n}, varVariant);
    a[0] = Marker;
    for (int i = 1; i <= n; ++i) {
        TListItem* item = Items->Item(i - 1);
        const int s = item->SubItems()->Count();
        Variant row = VarArrayCreate({0, s}, varVariant);
        row[0] = item->Caption();
        for (int j = 0; j < s; ++j) row[j + 1] = item->SubItems()->Strings(j);
        a[i] = row;
    }
    if (Index < 0)
        Target = a;
    else
        Target[Index] = a;
}

void TfrmBaseGene::RunCounterFunction(const std::string& Name, Variant& Params, Variant& Result) {
    Result = Variant();
    if (Counter.IsEmpty()) return;
    Variant env = VarArrayOf({Variant(CompanyID), Variant(DbName)});
    // The name is upper-cased, the parameters go by reference, and company and database follow as
    // a pair.
    Result = OleCall(Counter, "GetCounter", {Variant(UpperCase(Name)), Ref(Params), env});
    if (Converted) Result = QmConverter->ConvertDBToUI(Result);
}

// ---- Condition text ----------------------------------------------------------------------------

void TfrmBaseGene::SchemeDates(TComponent* Control, const std::string& BeginText, const std::string& EndText,
                               std::string& Begin, std::string& End) {
    Begin = DisplayDateToDate8(BeginText, false, "-1");
    End = DisplayDateToDate8(EndText, false, "-1");
    // The optional rule hook can veto the pair, which clears both dates.
    if (SchemeDateRules && DateRules && !SchemeDateRules(*DateRules, Control->Name(), Begin, End)) {
        Begin.clear();
        End.clear();
    }
}

std::string TfrmBaseGene::SchemeValueLine(const std::string& Entry, std::string* Problem) {
    std::string compName, propName;
    // An entry that cannot be split, or names no component, gives an empty line.
    if (!SplitSchemeEntry(Entry, compName, propName)) return {};
    TComponent* c = FindComponent(compName);
    if (!c) return {};
    const TPropInfo* prop = c->ClassType()->FindProperty(propName);
    std::string line;
    if (!prop) {
        // Without that property, a combo box stores its item index.
        if (auto* cb = dynamic_cast<TCustomComboBox*>(c)) line = std::to_string(cb->ItemIndex());
    } else {
        switch (prop->Kind()) {
            case tkInteger:
            case tkChar:
            case tkWChar:
            case tkSet:
            case tkInt64: line = std::to_string(GetOrdProp(c, prop->Name)); break;
            case tkEnumeration: line = GetEnumProp(c, prop->Name); break;
            case tkFloat: line = FloatToStr(GetFloatProp(c, prop->Name)); break;
            case tkString:
            case tkLString:
            case tkWString:
                // A string property of a date field is stored as eight digits.
                if (OccursInList(c->Name(), DateFields)) {
                    std::string end;
                    SchemeDates(c, GetStrProp(c, prop->Name), "", line, end);
                } else
                    line = GetStrProp(c, prop->Name);
                break;
            default: break;
        }
    }
    // Records the first component whose value holds a line break, or, for panel texts, a scheme
    // separator; either would shift the stored lines or fields.
    auto refuse = [&](const std::string& text, bool panelText) {
        const bool bad = panelText ? HasSchemeSeparator(text) : text.find_first_of("\r\n") != std::string::npos;
        if (bad && Problem && Problem->empty()) *Problem = c->Name();
    };
    auto* p = dynamic_cast<TSelectPanel*>(c);
    refuse(line, false);
    if (!p) return line;
    refuse(p->edBegin->Text(), true);
    refuse(p->edFinal->Text(), true);
    for (const TPanelRow& r : p->ListBox->Rows()) {
        refuse(r.Caption, true);
        for (const std::string& sub : r.SubItems) refuse(sub, true);
    }
    // Panels append fields separated by kFieldSep. Range panels add both edits (date fields as
    // eight digits), discrete panels their encoded rows, and user-choice panels "True" with the
    // edits or "False" with the rows.
    switch (p->Style()) {
        case sp_Range:
            if (OccursInList(p->Name(), DateFields)) {
                std::string begin, end;
                SchemeDates(p, p->edBegin->Text(), p->edFinal->Text(), begin, end);
                line += kFieldSep + begin + kFieldSep + end;
            } else
                line += kFieldSep + p->edBegin->Text() + kFieldSep + p->edFinal->Text();
            break;
        case sp_Discrete: line += kFieldSep + EncodePanelRows(p->ListBox->Rows()); break;
        case sp_UserChoice:
            if (p->UserChoice())
                line += kFieldSep + "True" + kFieldSep + p->edBegin->Text() + kFieldSep + p->edFinal->Text();
            else
                line += kFieldSep + "False" + kFieldSep + EncodePanelRows(p->ListBox->Rows());
            break;
    }
    return line;
}

bool TfrmBaseGene::SaveScheme(const std::string& ControlList, const std::string& Name, bool Replace) {
    try {
        std::string list = ControlList;
        std::string values;
        while (!list.empty()) {
            // The control list is consumed entry by entry at ";", producing one CRLF-terminated
            // line per entry, so the nth line belongs to the nth entry.
            const std::string entry = Trim(SplitFirst(list, ";"));
            std::string problem;
            const std::string line = SchemeValueLine(entry, &problem);
            if (!problem.empty()) {
                // A separator inside a value would shift every later line of the stored text.
                LogError("The value of " + problem +
                         " holds a line break or a list separator (characters 1, 3 or 4); the scheme is not saved.");
                return false;
            }
            values += line + "\r\n";
        }
        // The record holds the converted name, user, today in date kind 1 without separator,
        // program, scheme properties, converted values and the replace flag; an empty answer means
        // the server stored it.
        Variant record = VarArrayCreate({0, 6}, varVariant);
        record[0] = QmConverter->ConvertUIToDB(Variant(Name));
        record[1] = UserID;
        record[2] = FormatDate(1, "", Date());
        record[3] = ProgramID;
        record[4] = SchemeProperties;
        record[5] = QmConverter->ConvertUIToDB(Variant(values));
        record[6] = Replace;
        const std::string answer = VarToStr(OleCall(AppServer, "InsertConTable", {Ref(record)}));
        return answer.empty();
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

bool TfrmBaseGene::RestoreScheme(const std::string& ControlList, const std::string& Values) {
    std::string list = ControlList;
    std::string values = Values;
    try {
        while (!list.empty()) {
            const std::string entry = Trim(SplitFirst(list, ";"));
            // A line is taken for every entry, even skipped ones, so the values stay aligned with
            // the control list.
            const std::string line = SplitFirst(values, "\r\n");
            std::string compName, propName;
            if (!SplitSchemeEntry(entry, compName, propName)) continue;
            TComponent* c = FindComponent(compName);
            if (!c) continue;
            // Hooks run before and after each control's value is set; panels skip the after hook.
            BeforeRestoreControl(c, line);
            if (auto* p = dynamic_cast<TSelectPanel*>(c)) {
                const std::string kind = GetField(line, kFieldSep, 1);
                auto rebuild = [p](const std::string& field) {
                    p->ClearRows();
                    for (const TPanelRow& r : DecodePanelRows(field)) {
                        std::vector<std::string> cells{r.Caption};
                        cells.insert(cells.end(), r.SubItems.begin(), r.SubItems.end());
                        p->AddRow(cells);
                    }
                };
                // The first field names the panel style. For sp_Range both edits are filled: date
                // panels show valid eight-digit dates in the current format and blanks otherwise.
                if (kind == "sp_Range") {
                    const std::string f2 = GetField(GetField(line, kFieldSep, 2), kFieldSep, 1);
                    const std::string f3 = GetField(GetField(line, kFieldSep, 3), kFieldSep, 1);
                    if (OccursInList(p->Name(), DateFields)) {
                        p->SetEditMask(DateMask());
                        auto show = [this](const std::string& d8) {
                            return IsValidDate8(d8) ? FormatDate(GetDateKind(), GetDateSeparator(), Date8ToDate(d8))
                                                    : std::string();
                        };
                        p->edBegin->SetText(show(f2));
                        p->edFinal->SetText(show(f3));
                    } else {
                        p->edBegin->SetText(f2);
                        p->edFinal->SetText(f3);
                    }
                } else if (kind == "sp_Discrete") {
                    try {
                        rebuild(GetField(GetField(line, kFieldSep, 2), kFieldSep, 1));
                    } catch (const std::exception&) {
                        // Bad rows abort the restore with a parse error for a discrete panel, but
                        // are ignored for a user-choice panel.
                        throw Exception("parse spSaveValue error");
                    }
                } else if (kind == "sp_UserChoice") {
                    const std::string f2 = GetField(GetField(line, kFieldSep, 2), kFieldSep, 1);
                    SetEnumProp(p, "UserChoice", f2);
                    if (f2 != "True") {
                        try {
                            rebuild(GetField(GetField(line, kFieldSep, 3), kFieldSep, 1));
                        } catch (const std::exception&) {
                        }
                    } else {
                        p->edBegin->SetText(GetField(GetField(line, kFieldSep, 3), kFieldSep, 1));
                        p->edFinal->SetText(GetField(GetField(line, kFieldSep, 4), kFieldSep, 1));
                    }
                }
                continue;
            }
            const TPropInfo* prop = c->ClassType()->FindProperty(propName);
            if (!prop) {
                // A combo box without the property takes its item index from the line.
                if (auto* cb = dynamic_cast<TCustomComboBox*>(c)) cb->SetItemIndex(StrToInt(line));
            } else {
                switch (prop->Kind()) {
                    case tkInteger:
                    case tkChar:
                    case tkWChar:
                    case tkSet:
                    case tkInt64: SetOrdProp(c, prop->Name, StrToInt64(line)); break;
                    case tkEnumeration: SetEnumProp(c, prop->Name, line); break;
                    case tkFloat: SetFloatProp(c, prop->Name, StrToFloat(line)); break;
                    case tkString:
                    case tkLString:
                    case tkWString:
                        if (OccursInList(c->Name(), DateFields)) {
                            if (HasProperty(c, "EditMask")) SetStringProperty(c, "EditMask", DateMask());
                            SetStrProp(c, prop->Name,
                                       IsValidDate8(line)
                                           ? FormatDate(GetDateKind(), GetDateSeparator(), Date8ToDate(line))
                                           : std::string());
                        } else {
                            SetStrProp(c, prop->Name, line);
                        }
                        break;
                    default: return true;  // a property of another kind ends the restore
                }
            }
            AfterRestoreControl(c, line);
        }
        return true;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

// ---- Scheme list -------------------------------------------------------------------------------

bool TfrmBaseGene::LoadSchemeList() {
    // Needs the application server as an object; otherwise returns false.
    if (!AppServer.IsObject()) return false;
    bool result = true;
    lstCondition->Items()->BeginUpdate();
    const TCursor saved = Screen->Cursor();
    Screen->SetCursor(crSQLWait);
    const TViewStyle style = lstCondition->ViewStyle();
    // The list is filled in list view with updates suspended and the wait cursor showing; all
    // three are restored on both paths.
    lstCondition->SetViewStyle(vsList);
    try {
        lstCondition->Items()->Clear();
        Variant key = VarArrayOf({Variant(UserID), Variant(ProgramID)});
        // The server loads this user's schemes for the program before the client data set is
        // reopened to read them.
        OleCall(AppServer, "LoadTable", {Ref(key)});
        ClientDataSet1->Close();
        ClientDataSet1->Open();
        ClientDataSet1->First();
        const int count = ClientDataSet1->RecordCount();
        for (int i = 0; i < count; ++i) {
            TListItem* item = lstCondition->Items()->Add();
            item->SetImageIndex(0);
            item->SetCaption(VarToStr(QmConverter->ConvertDBToUI(Variant(ClientDataSet1->FieldByName("NCONDITION")->AsString()))));
            const std::string d8 = ClientDataSet1->FieldByName("CREATE_DATE")->AsString();
            // A valid eight-digit creation date shows in locale format; anything else shows as
            // stored.
            item->SubItems()->Add(IsValidDate8(d8) ? DateToStr(Date8ToDate(d8)) : d8);
            ClientDataSet1->Next();
        }
    } catch (const std::exception& e) {
        result = false;
        lstCondition->SetViewStyle(style);
        lstCondition->Items()->EndUpdate();
        Screen->SetCursor(saved);
        // Errors are re-raised as a platform exception with the same message once list and cursor
        // are restored.
        throw Exception(e.what());
    }
    lstCondition->SetViewStyle(style);
    lstCondition->Items()->EndUpdate();
    Screen->SetCursor(saved);
    return result;
}

namespace {
bool FindScheme(TwwClientDataSet* ds, const std::string& name, const std::string& user, const std::string& program) {
    // Locate needs an open data set; the name must already be in database encoding.
    if (!ds->Active()) return false;
    return ds->Locate("NCONDITION;CREATOR;PROGRAMME", {Variant(name), Variant(user), Variant(program)});
}
}  // namespace

void TfrmBaseGene::btnOpenClick(TObject*) {
    TListItem* item = lstCondition->Selected();
    if (!item) return;
    // The caption is converted back to database text, since the data set holds database text.
    const std::string key = VarToStr(QmConverter->ConvertUIToDB(Variant(item->Caption())));
    if (!FindScheme(ClientDataSet1, key, UserID, ProgramID)) return;
    const std::string controls = ClientDataSet1->FieldByName("SCONDITION")->AsString();
    const std::string values = ClientDataSet1->FieldByName("VCONDITION")->AsString();
    const TCursor saved = Screen->Cursor();
    Screen->SetCursor(crSQLWait);
    try {
        // Values are converted to UI text before restoring. A failed restore shows message R
        // 200235, and AfterSchemeOpened runs either way.
        if (!RestoreScheme(controls, VarToStr(QmConverter->ConvertDBToUI(Variant(values)))))
            ShowMessageArgs("R", "200235", TMsgDlgButtons{}, {});
        AfterSchemeOpened();
    } catch (...) {
        Screen->SetCursor(saved);
        throw;
    }
    Screen->SetCursor(saved);
}

void TfrmBaseGene::btnDeleteClick(TObject*) {
    TListItem* item = lstCondition->Selected();
    if (!item) return;
    std::string text;
    GetLangMessage("TfrmBaseGene", "sDeleteProj", text, true, "确实要删除此方案吗？");
    // Deletion needs a Yes answer; a non-empty server answer is an error text and is raised,
    // leaving the list unchanged.
    if (ShowMessageDlg(text + item->Caption(), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes) return;
    Variant key = VarArrayOf({QmConverter->ConvertUIToDB(Variant(item->Caption())), Variant(UserID), Variant(ProgramID)});
    const std::string answer = VarToStr(OleCall(AppServer, "DeleteConTable", {Ref(key)}));
    if (!answer.empty()) throw Exception(answer);
    LoadSchemeList();
}

void TfrmBaseGene::btnInsertClick(TObject*) {
    // Leaving the active control runs its exit checks; descendants stop when ValidationFailed is set.
    if (pnlCondition->CanFocus()) pnlCondition->SetFocus();
}

void TfrmBaseGene::lstConditionEdited(TObject*, TListItem* Item, std::string& S) {
    const std::string old = Item->Caption();
    auto refuse = [&](const char* key, const char* def) {
        std::string text;
        GetLangMessage("TfrmBaseGene", key, text, true, def);
        ShowMessageDlg(text, mtError, TMsgDlgButtons{mbOK});
        S = old;
    };
    // A rejected name shows the message and puts the old caption back into S.
    if (Trim(S).empty()) return refuse("sProjNameEmpty", "方案名不可空白!");
    // Length counts bytes in the UI code page, 936 when the page is not a number, so at most 20
    // single-byte characters pass.
    if (WideToAnsiCP(S, StrToIntDef(GetUICodePage(), 936)).size() > 20)
        return refuse("sProjNameError", "方案名长度不可大于20!");
    for (int i = 0; i < lstCondition->Items()->Count(); ++i) {
        TListItem* other = lstCondition->Items()->Item(i);
        if (other != Item && other->Caption() == S) return refuse("sProjNameExist", "此方案名称已经存在！");
    }
    // Duplicate captions are refused first; an unchanged name needs no server call.
    if (S == old) return;
    Variant oldKey = VarArrayOf({QmConverter->ConvertUIToDB(Variant(old)), Variant(UserID), Variant(ProgramID)});
    Variant newKey = VarArrayOf({QmConverter->ConvertUIToDB(Variant(S)), Variant(UserID), Variant(ProgramID)});
    const std::string answer = VarToStr(OleCall(AppServer, "ChangeConName", {Ref(oldKey), Ref(newKey)}));
    if (!answer.empty()) {
        refuse("sFailedRename", "更改方案名失败!");
        throw Exception(answer);
    }
    // After the server renames the scheme, the local record is renamed too, so FindScheme finds it
    // under the new name.
    if (FindScheme(ClientDataSet1, VarToStr(oldKey[0]), UserID, ProgramID)) {
        ClientDataSet1->Edit();
        ClientDataSet1->FieldByName("NCONDITION")->SetAsString(VarToStr(newKey[0]));
        ClientDataSet1->Post();
    }
}

void TfrmBaseGene::SetListViewStyle(int Index) {
    // Index 0 to 3 picks icon, small icon, list or report view and checks the matching menu item.
    static const TViewStyle styles[] = {vsIcon, vsSmallIcon, vsList, vsReport};
    TMenuItem* items[] = {N7, N8, N9, N10};
    lstCondition->Items()->BeginUpdate();
    lstCondition->SetViewStyle(styles[Index]);
    lstCondition->Items()->EndUpdate();
    if (items[Index]) items[Index]->SetChecked(true);
}

void TfrmBaseGene::ViewIconExecute(TObject*) { SetListViewStyle(0); }
void TfrmBaseGene::ViewSmallIconExecute(TObject*) { SetListViewStyle(1); }
void TfrmBaseGene::ViewListExecute(TObject*) { SetListViewStyle(2); }
void TfrmBaseGene::ViewReportExecute(TObject*) { SetListViewStyle(3); }

void TfrmBaseGene::ToolButton1Click(TObject* Sender) {
    static const char* const names[] = {"ViewIcon", "ViewSmallIcon", "ViewList", "ViewReport"};
    // Tag cycles through 0 to 3 and the next view's method is called by its registered name: Tag 3
    // becomes 0 and calls ViewIconExecute.
    const int next = static_cast<int>((ToolButton1->Tag() + 1) % 4);
    ToolButton1->SetTag(next);
    CallPublishedMethod<TObject*>(this, std::string(names[next]) + "Execute", Sender);
}

}  // namespace qm
