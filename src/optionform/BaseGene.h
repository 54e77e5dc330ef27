#pragma once
// TfrmBaseGene: the base of every report option form. It takes the host's parameters, connects to
// the application server, shows coded messages, checks dates and required controls, answers F2
// lookups, turns the option controls into condition text and back, and keeps the scheme list.
//
// Descendants (TfrmBaseOpt, TfrmBaseRpt, the report's own form) override the numbered virtual
// operations below and call the inherited operation first. The fields are public so that the
// dialogs of the module (scheme dialog, notification dialogs) can read them; treat them as the
// form's own state and change only those a layer is said to own (docs/option-form.md).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/DBLabel.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "controls/SelectPnl.h"
#include "environment/QMForm.h"
#include "platform/core/Variant.h"
#include "platform/widgets/Dialogs.h"
#include "platform/classes/Messages.h"
#include "platform/remote/DBClient.h"
#include "platform/remote/SConnect.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DB.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Mask.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/StringList.h"

namespace qm {

// The colour of required controls (blue $AF, green $FF, red $FF).
inline constexpr plat::TColor RequiredColor = 0xAFFFFF;
// The version text every form reports to the host.
inline constexpr const char* FormVersion = "870401-0.00.00";
// The server object the forms connect to.
inline constexpr const char* ReportServerClass = "ReportCounterS.dmReportCounter";

class TfrmBaseGene : public TQMForm {
    PLAT_CLASS(TfrmBaseGene)
    explicit TfrmBaseGene(plat::TComponent* owner);
    TfrmBaseGene(plat::TComponent* owner, int dummy);
    ~TfrmBaseGene() override;

    // ---- Components of the description ----
    plat::TPanel* pnlCondition = nullptr;
    plat::TLabel* lblCondition = nullptr;
    plat::TToolBar* ToolBar1 = nullptr;
    plat::TToolButton* btnInsert = nullptr;
    plat::TToolButton* btnOpen = nullptr;
    plat::TToolButton* btnDelete = nullptr;
    plat::TToolButton* ToolButton1 = nullptr;
    plat::TListView* lstCondition = nullptr;
    plat::TSplitter* Splitter1 = nullptr;
    TExtPageControl* pgOption = nullptr;
    plat::TTabSheet* tsOption1 = nullptr;
    plat::TTabSheet* tsOption2 = nullptr;
    TDBLabel* lblToday = nullptr;
    plat::TMaskEdit* edPrintDate = nullptr;
    TF2Button* btnPrintDate = nullptr;
    plat::TPanel* Panel1 = nullptr;
    plat::TBitBtn* btnOk = nullptr;
    plat::TBitBtn* btnCancel = nullptr;
    plat::TSocketConnection* MainMidas = nullptr;
    plat::TSimpleObjectBroker* ObjBroker = nullptr;
    plat::TwwClientDataSet* ClientDataSet1 = nullptr;
    plat::TPopupMenu* muOperation = nullptr;
    plat::TMenuItem* N2 = nullptr;
    plat::TMenuItem* N3 = nullptr;
    plat::TPopupMenu* mnList = nullptr;
    plat::TMenuItem* N7 = nullptr;
    plat::TMenuItem* N8 = nullptr;
    plat::TMenuItem* N9 = nullptr;
    plat::TMenuItem* N10 = nullptr;
    plat::TImageList* ImageList1 = nullptr;
    plat::TImageList* ImageList2 = nullptr;

    // ---- State ----
    plat::Variant AppObject;     // host application object (copied in by the controller)
    plat::Variant LookupWindow;  // host services, acquired by PrepareForm
    plat::Variant Validator;
    plat::Variant Counter;
    int32_t DateKind = 1;             // cache of GetDateKind()
    std::string DateSeparator = "/";  // cache of GetDateSeparator()
    uint8_t HostServices = 0;         // bit value 4: acquire LookupWindow
    std::string UserID, CompanyID, DbName;
    std::string CaptionTag;
    std::string Version;
    std::unique_ptr<plat::TStringList> SysInfo;
    std::string ServerClass;
    int32_t EnvCount = 0, OptionCount = 0, BaseOptionCount = 0;
    std::string CaptionName, ProgramName;
    std::string ProgramID;
    std::vector<plat::TWinControl*> PageEndControls;
    std::string JobKind;
    plat::Variant JobRequest;
    std::string MessageCodes, MessageTexts;
    plat::Variant HostValues;
    bool HostValuesNamed = true;
    bool AutoConfirm = false;
    plat::HWND HostWindow = 0;
    std::unique_ptr<plat::TStringList> SavedColors, SavedDateEvents, SavedRequiredEvents;
    std::string DateFields, MonthFields, RequiredFields;
    bool ValidationFailed = false;
    bool RightFlag7 = false, RightFlag8 = false;
    plat::TWinControl* FocusedControl = nullptr;  // the control that last received the focus
    bool ChangingPage = false;
    int32_t ResultCode = 0;
    plat::Variant ResultValue;
    bool SystemPageArranged = false;
    plat::Variant AppServer;
    plat::Variant HostParam4;
    bool Interactive = true;
    std::string SchemeProperties;
    bool GenerateData = false;
    std::string ModulePath;
    bool LocalServer = false;
    std::unique_ptr<plat::TStringList> DateRules;
    bool WantLog = false;

    // Published read-only events holding the form's own date-field and required-field handlers.
    plat::TNotifyEvent OnDateFieldEnter() const { return fOnDateFieldEnter; }
    plat::TNotifyEvent OnDateFieldExit() const { return fOnDateFieldExit; }
    plat::TNotifyEvent OnRequiredExit() const { return fOnRequiredExit; }
    bool GetWantLog() const { return WantLog; }
    void SetWantLog(bool v) { WantLog = v; }

    // ---- Virtual operations, in slot order (58..82) ----
    virtual void ArrangeSystemPage();                                                 // 58
    virtual bool BuildJobRequest();                                                   // 59
    virtual void ConfigureForm();                                                     // 60
    virtual void PickPhrase(plat::TWinControl* Control);                              // 61
    virtual void SetRequiredFields(std::string List);                                 // 62
    virtual bool RunServerModule(const std::string& JobText, const std::string& ProgramID,
                                 const std::string& ExtName, const std::string& CompanyID,
                                 const std::string& UserID, const std::string& ServerClass,
                                 const std::string& JobKind, const std::string& DbName,
                                 const plat::Variant& Values, int32_t Flag, const std::string& JobNo);  // 63
    virtual void PrepareDataSets();                                                   // 64
    virtual void PrepareForm();                                                       // 65
    virtual bool InitializeForm(const plat::Variant& Params);                         // 66
    virtual void EmptyHook67();                                                       // 67 (not called)
    virtual bool FillOptionValues(plat::Variant& Values, int32_t Count);              // 68
    virtual bool ApplyUnnamedValues(const plat::Variant& Values);                     // 69
    virtual void EmptyHook70();                                                       // 70 (not called)
    virtual bool FillEnvironment(plat::Variant& Env, int32_t Count);                  // 71
    virtual bool FillOptions(plat::Variant& Options, int32_t Count);                  // 72
    virtual void AfterRightsLoaded();                                                 // 73
    virtual void GetLookupData(const std::string& LookupId, const std::string& SubId, const plat::Variant& Keys,
                               const std::string& Text, bool Multi, plat::Variant& Result);  // 74
    virtual void PrepareConnection(plat::TSocketConnection* Connection);              // 75
    virtual bool SaveScheme(const std::string& ControlList, const std::string& Name, bool Replace);  // 76
    virtual bool RestoreScheme(const std::string& ControlList, const std::string& Values);           // 77
    virtual bool LoadSchemeList();                                                    // 78
    virtual bool AfterSchemeOpened();                                                 // 79
    virtual bool RunHostMode(int32_t Mode);                                           // 80
    virtual void BeforeRestoreControl(plat::TComponent* Control, const std::string& Value);  // 81
    virtual void AfterRestoreControl(plat::TComponent* Control, const std::string& Value);   // 82

    // ---- Dynamic operations ----
    // The F2 lookup of a control (F2 key, WM_F2LOOKUP). Descendants call this first.
    virtual void F2Lookup(uint16_t Key, plat::TWinControl* Control);
    virtual void AcquireHostServices();
    virtual void AcquireLookupWindow();

    // ---- Life cycle and host parameters ----
    void SetModulePath(const std::string& Path);
    bool ModuleIsLibrary() const;
    void ApplyHostValues(const plat::Variant& Payload);
    bool CheckNamedValues(const plat::Variant& Entries);
    void SetCaption(const std::string& Name);
    void SetOptionCount(int32_t N);

    // ---- Server connection, messages, host services ----
    bool ConfigureConnection(plat::TSocketConnection* Connection, plat::TSimpleObjectBroker* Broker);
    bool ConnectServer();
    void ShowCodedMessage(const std::string& Msg);
    void LogError(const std::string& Text);
    std::string GetMessageText(const std::string& Type, const std::string& ID);
    int MessageBox(const std::string& Text, plat::TMsgDlgType Kind, plat::TMsgDlgButtons Buttons);
    // Buttons empty: the type's default buttons.
    int ShowMessageArgs(const std::string& Type, const std::string& ID, plat::TMsgDlgButtons Buttons,
                        const std::vector<std::string>& Args);
    std::string SysInfoValue(const std::string& Key);
    int32_t GetDateKind();             // re-read from "Sys001" (1 when not a number)
    std::string GetDateSeparator();    // re-read from "Sys002" ("/" when empty)
    std::string DateMask();            // the edit mask of the user's date format
    std::string DateBlank();           // what an empty date field shows
    bool QueryTable(const std::string& LookupId, const std::string& SubId, bool QueryMode, plat::Variant& Row,
                    const plat::Variant& Keys);
    void LookupProgram();
    void ApplyRights(const plat::Variant& Answer);
    bool CallProgramHelp();

    // ---- Input checks and date fields ----
    void SetDateFields(std::string List);
    bool RequiredCheck(const std::string& List);
    // Entering: prepares the field; leaving: checks it. False with MsgCode "E;000005" when a date
    // is invalid (the field is focused), false with no code for an unsupported control.
    bool CheckDate(plat::TControl* Control, bool Entering, std::string& MsgCode);
    std::string DisplayDateToDate8(const std::string& Text, bool FillEmpty, const std::string& Default);
    std::string PickDate(const std::string& Text);
    bool IsBlank(plat::TControl* Control);
    void SaveColors(plat::TWinControl* Container);
    void RestoreColors(plat::TWinControl* Container);
    bool CheckCode(const std::string& LookupId, const std::string& SubId, const std::string& Kind, int32_t Index,
                   plat::Variant& Value, const plat::Variant& Keys);
    void FireControlEvent(plat::TControl* Control, const std::string& EventName);

    // ---- Lookups and option values ----
    void PanelLookup(plat::TWinControl* Control, const std::string& LookupId, const std::string& SubId,
                     bool AllColumns = false, const std::string& Text = {},
                     const plat::Variant& Keys = plat::Variant());
    void PanelValue(TSelectPanel* Panel, plat::Variant& Values, int32_t Index);
    static void ListValue(plat::TListItems* Items, plat::Variant& Target, int32_t Index, const std::string& Marker);
    void RunCounterFunction(const std::string& Name, plat::Variant& Params, plat::Variant& Result);

    // ---- Condition text ----
    // The value line of one control-list entry (as SaveScheme writes it). A text that would break
    // the condition text (a line break anywhere, #1, #3 or #4 inside a panel's texts) is named in
    // Problem when given.
    std::string SchemeValueLine(const std::string& Entry, std::string* Problem = nullptr);
    // The dates a scheme stores for a date field: the displayed dates as "YYYYMMDD" moved by the
    // scheme dialog's rules in DateRules (SchemeDateRules); both empty when the rules hold entries
    // but none for this control. A blank date stays empty.
    void SchemeDates(plat::TComponent* Control, const std::string& BeginText, const std::string& EndText,
                     std::string& Begin, std::string& End);

    // ---- Published handlers ----
    void FormCreate(plat::TObject* Sender);
    void FormClose(plat::TObject* Sender, plat::TCloseAction& Action);
    void FormDestroy(plat::TObject* Sender);
    void FormKeyDown(plat::TObject* Sender, uint16_t& Key, plat::TShiftState Shift);
    void FormKeyPress(plat::TObject* Sender, char& Key);
    void FormShow(plat::TObject* Sender);
    void FormResize(plat::TObject* Sender);
    void btnOkClick(plat::TObject* Sender);
    void btnCancelClick(plat::TObject* Sender);
    void pgOptionChange(plat::TObject* Sender);
    void pgOptionChanging(plat::TObject* Sender, bool& AllowChange);
    void tsOption2Show(plat::TObject* Sender);
    void btnInsertClick(plat::TObject* Sender);
    void btnOpenClick(plat::TObject* Sender);
    void btnDeleteClick(plat::TObject* Sender);
    void lstConditionEdited(plat::TObject* Sender, plat::TListItem* Item, std::string& S);
    void ToolButton1Click(plat::TObject* Sender);
    void ViewIconExecute(plat::TObject* Sender);
    void ViewSmallIconExecute(plat::TObject* Sender);
    void ViewListExecute(plat::TObject* Sender);
    void ViewReportExecute(plat::TObject* Sender);
    // The handlers behind OnDateFieldEnter, OnDateFieldExit and OnRequiredExit.
    void DateFieldEnter(plat::TObject* Sender);
    void DateFieldExit(plat::TObject* Sender);
    void RequiredButtonClick(plat::TObject* Sender);
    // Texts of the form's client data sets shown and stored through the code converter.
    void FieldGetText(plat::TField* Sender, std::string& Text, bool DisplayText);
    void FieldSetText(plat::TField* Sender, const std::string& Text);

protected:
    void WMMove(plat::TMessage& Msg);
    void WMF2Lookup(plat::TMessage& Msg);
    void CMFocusChanged(plat::TMessage& Msg);
    void Loaded() override;
    // A saved handler of SavedDateEvents/SavedRequiredEvents under key (name.Event).
    plat::TMethod SavedHandler(plat::TStringList* List, const std::string& Key) const;
    void SaveHandler(plat::TStringList* List, const std::string& Key, const plat::TMethod& Handler);
    void HookDateFields();
    void UnhookDateFields(const std::string& List);
    void HookRequiredButtons();
    void RepaintHostWindow();
    void FocusFirstControl(plat::TWinControl* Page);
    void SetListViewStyle(int Index);

    plat::TNotifyEvent fOnDateFieldEnter, fOnDateFieldExit, fOnRequiredExit;
    size_t fCodesBeforePrepare = 0;  // MessageCodes' length when PrepareForm began
};

// The scheme dialog's date-rule application (set by the module's library, which holds the dialog):
// moves begin (and end) by the rule for the control in rules; false when the rules hold entries
// but none for it. Without it, dates are stored as entered.
using TSchemeDateRulesFunc = bool (*)(const plat::TStrings& rules, const std::string& controlName, std::string& begin,
                                      std::string& end);
extern TSchemeDateRulesFunc SchemeDateRules;

// The class the controller creates: a TfrmBaseGene descendant (set when the module is loaded).
extern const plat::TClassInfo* frmBaseGeneClass;

}  // namespace qm
