#pragma once
// The dialog that saves a condition scheme under a name, with a date rule for each of the report's
// own date controls (TfrmGeneCondition), and the date-rule descriptors it shares with the periodic
// schedule of the option form: their text form, the rule rows that edit them, and the application
// of the rules when a scheme is saved.
//
// A descriptor is a text of fields separated by #3:
//   range (a selection panel): "0", control name, begin moves Y/N, begin rule (4 fields),
//                              end moves Y/N, end rule (4 fields), date kind "D"/"M"   (13 fields)
//   single date (an edit):     "1", control name, moves Y/N, rule (4 fields), date kind (8 fields)
// A rule is Amount (weeks or months), MonthUnit ("0" weeks, "1" months), Mode ("0" plus/minus
// Days, "1" first day, "2" last day) and Days. A submitted job appends the option index of the
// control as one more field; the server reads the first field after the date kind.
#include <string>
#include <vector>

#include "environment/QMForm.h"
#include "platform/core/Variant.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/StringList.h"

namespace qm {

class TBitCheckBox;
class TDBLabel;
class TfrmBaseGene;

// One date move.
struct TDateRule {
    std::string Amount = "0";
    std::string MonthUnit = "0";
    std::string Mode = "0";
    std::string Days = "0";

    // A rule whose Amount, Mode and Days are all "0" leaves the date as it is.
    bool IsZero() const { return Amount == "0" && Mode == "0" && Days == "0"; }
    // The date (Date8, or a year-month) moved by the rule; the date itself for a zero rule.
    // Raises EConvertError for fields that are not numbers.
    std::string Apply(const std::string& date) const;
};

struct TDateDescriptor {
    bool Range = false;
    std::string ControlName;
    bool BeginMoves = false;  // the single date's switch, or the range's begin
    TDateRule Begin;
    bool EndMoves = false;  // ranges only
    TDateRule End;
    std::string DateKind = "D";
    // Fields after the date kind (option indexes appended at submissions), kept as they are.
    std::vector<std::string> Extra;

    std::string Text() const;
    // Reads a descriptor; missing fields keep their defaults.
    static TDateDescriptor Parse(const std::string& text);
};

// The editors of one rule row: its switch and the four editors of the rule.
struct TRuleRow {
    TBitCheckBox* Switch = nullptr;
    plat::TSpinEdit* Amount = nullptr;
    plat::TComboBox* Unit = nullptr;
    plat::TComboBox* Mode = nullptr;
    plat::TSpinEdit* Days = nullptr;

    bool Moves() const;
    TDateRule Rule() const;
    // Puts a descriptor's switch and rule into the editors (no events), then the enabling and the
    // operation rules.
    void Load(bool moves, const TDateRule& rule, const std::string& dateKind, bool endRow) const;
    // Day dates: the four editors follow the switch. Year-months: only Amount follows it, and the
    // end row's unit becomes months (a year-month moves by months only).
    void ApplySwitch(const std::string& dateKind, bool endRow) const;
    // Days can be typed exactly while the operation is plus/minus (even with the switch off).
    void ApplyMode() const;
    // Lists at their first item, spin edits at "0", switch off, editors disabled.
    void Reset() const;
};

// The rule editors of a form: the single-date row on one panel, the begin and end rows on the
// other; only the panel of the selected descriptor's kind shows.
struct TRuleEditor {
    plat::TPanel* SinglePanel = nullptr;
    plat::TPanel* RangePanel = nullptr;
    TRuleRow Single, Begin, End;

    // Shows the descriptor's panel and puts its rules into the rows.
    void Load(const std::string& descriptor) const;
    // The descriptor rebuilt from its kind, control name and date kind and the rows (fields
    // appended after the date kind are dropped).
    std::string Store(const std::string& old) const;
    // A descriptor for a control from the rows as they stand.
    std::string NewDescriptor(bool range, const std::string& controlName, const std::string& dateKind) const;
};

// A rule spin edit left with a text that is not a non-zero integer shows "0".
void NormalizeRuleSpin(plat::TCustomEdit* edit);

// The dates a date control stores in a saved scheme under the scheme dialog's rules (`rules`, the
// owner's DateRules): `begin` holds the control's date as "YYYYMMDD" (and `end` the end of a
// range); a rule that is switched on and not all zero moves a date that is not blank. False when
// the rules hold entries but none for this control: the control then stores "". Raises
// EConvertError for a rule whose fields are not numbers.
bool ApplySchemeDateRules(const plat::TStrings& rules, const std::string& controlName, std::string& begin,
                          std::string& end);

class TfrmGeneCondition : public TQMForm {
    PLAT_CLASS(TfrmGeneCondition)
    explicit TfrmGeneCondition(plat::TComponent* owner);

    plat::TLabel* lblCondition = nullptr;
    plat::TEdit* edConName = nullptr;
    plat::TGroupBox* gbDateFields = nullptr;
    plat::TLabel* lblDateCondition = nullptr;
    plat::TComboBox* cbodatecondition = nullptr;
    plat::TPanel* pnEdit = nullptr;
    TBitCheckBox* edSetDate = nullptr;
    plat::TSpinEdit* seSetDay1 = nullptr;
    plat::TComboBox* cboSetDay1 = nullptr;
    plat::TComboBox* cboSetDay2 = nullptr;
    plat::TSpinEdit* seSetDay2 = nullptr;
    plat::TPanel* pnSp = nullptr;
    TBitCheckBox* spDate_B = nullptr;
    plat::TSpinEdit* seSetDay_B1 = nullptr;
    plat::TComboBox* cboSetDay_B1 = nullptr;
    plat::TComboBox* cboSetDay_B2 = nullptr;
    plat::TSpinEdit* seSetDay_B2 = nullptr;
    TBitCheckBox* spDate_E = nullptr;
    plat::TSpinEdit* seSetDay_E1 = nullptr;
    plat::TComboBox* cboSetDay_E1 = nullptr;
    plat::TComboBox* cboSetDay_E2 = nullptr;
    plat::TSpinEdit* seSetDay_E2 = nullptr;
    plat::TButton* btnOk = nullptr;
    plat::TButton* btnCancel = nullptr;

    std::string DateFieldList;
    int ReserveCount = 4;
    bool ReplaceScheme = false;
    bool EditingRule = false;

    // Takes the owner's caption, stores the date-field list and builds the rules into the
    // owner's DateRules (all switched off).
    void Setup(const std::string& dateFieldList, int reserveCount);

    void FormKeyPress(plat::TObject* sender, char& key);
    void btnOkClick(plat::TObject* sender);
    void cbodateconditionChange(plat::TObject* sender);
    void edSetDateClick(plat::TObject* sender);
    void spDate_BClick(plat::TObject* sender);
    void spDate_EClick(plat::TObject* sender);
    void cboSetDay2Change(plat::TObject* sender);
    void cboSetDay_B2Change(plat::TObject* sender);
    void cboSetDay_E2Change(plat::TObject* sender);
    void seSetDay1Change(plat::TObject* sender);
    void cboSetDay1Change(plat::TObject* sender);
    void seSetDay_B1Change(plat::TObject* sender);
    void seSetDay1Enter(plat::TObject* sender);
    void seSetDay_B1Enter(plat::TObject* sender);
    void seSetDay1Exit(plat::TObject* sender);
    void seSetDay_B1Exit(plat::TObject* sender);

    TRuleRow SingleRow() const { return {edSetDate, seSetDay1, cboSetDay1, cboSetDay2, seSetDay2}; }
    TRuleRow BeginRow() const { return {spDate_B, seSetDay_B1, cboSetDay_B1, cboSetDay_B2, seSetDay_B2}; }
    TRuleRow EndRow() const { return {spDate_E, seSetDay_E1, cboSetDay_E1, cboSetDay_E2, seSetDay_E2}; }
    TRuleEditor Editor() const { return {pnEdit, pnSp, SingleRow(), BeginRow(), EndRow()}; }

    // The caption a date edit is known by: the job's caption for it, its own caption, the caption
    // of the label describing it, or its name.
    static std::string DateControlCaption(TfrmBaseGene* owner, plat::TControl* edit, const plat::Variant& options);

private:
    TfrmBaseGene* OwnerForm() const;
    void SetDateEnv();
    void BuildRules(const TRuleEditor& editor);
    void ShowBuiltRules();
    void StoreRule();
    std::string SelectedKind() const;
    void ModeChanged(const TRuleRow& row);
};

// Shows the scheme dialog for `owner` modally: Cancel gives ["", "", ""], OK gives [the name as
// typed, the date-field list, the replace flag].
plat::Variant ShowSchemeDialog(const std::string& dateFieldList, TfrmBaseGene* owner, int reserveCount);

}  // namespace qm
