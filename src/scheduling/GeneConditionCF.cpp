/*
 * Parses and writes date-rule descriptors, drives the rule rows that edit them, and runs the modal
 * scheme dialog that keeps one descriptor per date control of the owner form in the owner's
 * DateRules. Setup resets the rows, builds the descriptors with every switch off, and selects the
 * first entry. Choosing an entry in cbodatecondition loads its descriptor into the rows. Switch
 * clicks, and mode or amount changes while EditingRule is set, write the rows back into that same
 * entry through StoreRule. ShowSchemeDialog creates, shows and frees the dialog and returns the
 * name, the field list and the replace flag.
 */
#include "scheduling/GeneConditionCF.h"

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/SelectPnl.h"
#include "environment/LibRTTI.h"
#include "environment/LibStrs.h"
#include "optionform/BaseGene.h"
#include "platform/core/SysUtils.h"
#include "platform/classes/Messages.h"

using namespace plat;

namespace qm {

// ---- Rules and descriptors ---------------------------------------------------------------------

std::string TDateRule::Apply(const std::string& date) const {
    // A zero rule returns the date without calling VaryDate, and MonthUnit is never read, so 0
    // weeks and 0 months both leave the date as it is.
    if (IsZero()) return date;
    return VaryDate(date, Amount, MonthUnit, Mode, Days);
}

namespace {

// The field separator is built once as a one-character string so the concatenations below can use
// +.
const std::string kSep(1, ListSep);

void AppendRule(std::string& s, bool moves, const TDateRule& r) {
    // Writes five fields, the Y/N switch and then Amount, MonthUnit, Mode and Days, in the order
    // ReadRule reads them back.
    s += kSep + (moves ? "Y" : "N") + kSep + r.Amount + kSep + r.MonthUnit + kSep + r.Mode + kSep + r.Days;
}

TDateRule ReadRule(const std::vector<std::string>& f, size_t first) {
    // Fields past the end read as "0", so a short descriptor gives a zero rule instead of failing;
    // with 5 fields, ReadRule(f, 3) gives {f[3], f[4], "0", "0"}.
    auto at = [&f](size_t i) { return i < f.size() ? f[i] : std::string("0"); };
    return {at(first), at(first + 1), at(first + 2), at(first + 3)};
}

std::vector<std::string> SplitDescriptor(const std::string& text) {
    std::vector<std::string> f;
    size_t from = 0;
    for (;;) {
        const size_t p = text.find(ListSep, from);
        // Every separator splits, so empty fields are kept; a text with no separator, even the
        // empty text, gives exactly one field, which lets Parse read f[0] without a size check.
        f.push_back(text.substr(from, p == std::string::npos ? std::string::npos : p - from));
        if (p == std::string::npos) break;
        from = p + 1;
    }
    return f;
}

}  // namespace

std::string TDateDescriptor::Text() const {
    // A range is written as "0" and a single date as "1", and Parse tests for "0".
    std::string s = (Range ? "0" : "1") + kSep + ControlName;
    AppendRule(s, BeginMoves, Begin);
    // A single date has no end switch or end rule, which is why Parse finds its date kind at index
    // 7 rather than 12.
    if (Range) AppendRule(s, EndMoves, End);
    s += kSep + DateKind;
    // Extra fields go back after the date kind, so Parse followed by Text keeps them.
    for (const std::string& e : Extra) s += kSep + e;
    return s;
}

TDateDescriptor TDateDescriptor::Parse(const std::string& text) {
    const std::vector<std::string> f = SplitDescriptor(text);
    TDateDescriptor d;
    // Any first field other than "0", including an empty descriptor, reads as a single date.
    d.Range = f[0] == "0";
    if (f.size() > 1) d.ControlName = f[1];
    if (f.size() > 2) d.BeginMoves = f[2] == "Y";
    d.Begin = ReadRule(f, 3);
    // The date kind sits at index 7 for a single date (flag, name and 5 begin fields); a range
    // adds 5 end fields, giving 12.
    size_t kindAt = 7;
    if (d.Range) {
        if (f.size() > 7) d.EndMoves = f[7] == "Y";
        d.End = ReadRule(f, 8);
        kindAt = 12;
    }
    if (f.size() > kindAt) d.DateKind = f[kindAt];
    for (size_t i = kindAt + 1; i < f.size(); ++i) d.Extra.push_back(f[i]);
    return d;
}

// ---- Rule rows ---------------------------------------------------------------------------------

bool TRuleRow::Moves() const { return Switch->Checked(); }

TDateRule TRuleRow::Rule() const {
    // Unit and Mode are stored as the lists' item indexes in text, so the descriptor depends on
    // the order of those list items; with no item selected, "-1" is written.
    return {Amount->Text(), IntToStr(Unit->ItemIndex()), IntToStr(Mode->ItemIndex()), Days->Text()};
}

void TRuleRow::Load(bool moves, const TDateRule& rule, const std::string& dateKind, bool endRow) const {
    Switch->SetChecked(moves);
    // ApplySwitch runs before the rule is loaded, so for a year-month end row it first forces Unit
    // to months, and the stored MonthUnit then overwrites that.
    ApplySwitch(dateKind, endRow);
    Amount->SetText(rule.Amount);
    // StrToIntDef falls back to item 0 for a field that is not a number.
    Unit->SetItemIndex(StrToIntDef(rule.MonthUnit, 0));
    Mode->SetItemIndex(StrToIntDef(rule.Mode, 0));
    Days->SetText(rule.Days);
    // ApplyMode runs last, so Days' enabled state follows the loaded Mode and overrides what
    // ApplySwitch set.
    ApplyMode();
}

void TRuleRow::ApplySwitch(const std::string& dateKind, bool endRow) const {
    const bool on = Switch->Checked();
    Amount->SetEnabled(on);
    // For a year-month kind, Unit, Mode and Days keep their current enabled state; only Amount
    // follows the switch.
    if (dateKind == "M") {
        if (endRow) Unit->SetItemIndex(1);
        return;
    }
    Unit->SetEnabled(on);
    Mode->SetEnabled(on);
    Days->SetEnabled(on);
}

void TRuleRow::ApplyMode() const { Days->SetEnabled(Mode->ItemIndex() == 0); }

// Leaves every editor disabled; Load re-enables them through ApplySwitch and ApplyMode.
void TRuleRow::Reset() const {
    Switch->SetChecked(false);
    Amount->SetText("0");
    Unit->SetItemIndex(0);
    Mode->SetItemIndex(0);
    Days->SetText("0");
    Amount->SetEnabled(false);
    Unit->SetEnabled(false);
    Mode->SetEnabled(false);
    Days->SetEnabled(false);
}

void NormalizeRuleSpin(TCustomEdit* edit) {
    if (!edit) return;
    int32_t v = 0;
    // Text that fails to parse, or parses as zero such as "00" or "-0", becomes "0"; a non-zero
    // integer such as "05" stays as typed, and a text already "0" is not set again.
    if (!TryStrToInt(edit->Text(), v) || v == 0) {
        if (edit->Text() != "0") edit->SetText("0");
    }
}

void TRuleEditor::Load(const std::string& descriptor) const {
    const TDateDescriptor d = TDateDescriptor::Parse(descriptor);
    RangePanel->SetVisible(d.Range);
    if (d.Range) {
        Begin.Load(d.BeginMoves, d.Begin, d.DateKind, false);
        End.Load(d.EndMoves, d.End, d.DateKind, true);
    } else {
        Single.Load(d.BeginMoves, d.Begin, d.DateKind, false);
    }
    // SinglePanel's visibility is the opposite of RangePanel's, read back after RangePanel was
    // set.
    SinglePanel->SetVisible(!RangePanel->Visible());
}

std::string TRuleEditor::Store(const std::string& old) const {
    const TDateDescriptor o = TDateDescriptor::Parse(old);
    TDateDescriptor d;
    d.Range = o.Range;
    d.ControlName = o.ControlName;
    d.DateKind = o.DateKind;
    // A range reads the Begin row and a single date the Single row, the same rows Load filled for
    // that kind; kind, control name and date kind always come from the old text.
    const TRuleRow& first = o.Range ? Begin : Single;
    d.BeginMoves = first.Moves();
    d.Begin = first.Rule();
    if (o.Range) {
        d.EndMoves = End.Moves();
        d.End = End.Rule();
    }
    return d.Text();
}

std::string TRuleEditor::NewDescriptor(bool range, const std::string& controlName,
                                       const std::string& dateKind) const {
    TDateDescriptor d;
    d.Range = range;
    d.ControlName = controlName;
    d.DateKind = dateKind;
    // The rows are read as they stand; straight after SetDateEnv's reset this gives switches off
    // and all-zero rules.
    const TRuleRow& first = range ? Begin : Single;
    d.BeginMoves = first.Moves();
    d.Begin = first.Rule();
    if (range) {
        d.EndMoves = End.Moves();
        d.End = End.Rule();
    }
    return d.Text();
}

bool ApplySchemeDateRules(const TStrings& rules, const std::string& controlName, std::string& begin,
                          std::string& end) {
    for (int i = 0; i < rules.Count(); ++i) {
        const TDateDescriptor d = TDateDescriptor::Parse(rules.Strings(i));
        // The first descriptor naming controlName is used; any later ones for the same control are
        // ignored.
        if (d.ControlName != controlName) continue;
        // Blank dates stay blank, and a rule with its switch off leaves the date unchanged even
        // when it is non-zero.
        if (d.BeginMoves && !Trim(begin).empty()) begin = d.Begin.Apply(begin);
        if (d.Range && d.EndMoves && !Trim(end).empty()) end = d.End.Apply(end);
        return true;
    }
    // An empty rule list counts as success with the dates unmoved; a list without this control
    // gives false.
    return rules.Count() == 0;
}

// ---- The dialog --------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TfrmGeneCondition, TQMForm) {
    PLAT_FIELD(lblCondition);
    PLAT_FIELD(edConName);
    PLAT_FIELD(gbDateFields);
    PLAT_FIELD(lblDateCondition);
    PLAT_FIELD(cbodatecondition);
    PLAT_FIELD(pnEdit);
    PLAT_FIELD(edSetDate);
    PLAT_FIELD(seSetDay1);
    PLAT_FIELD(cboSetDay1);
    PLAT_FIELD(cboSetDay2);
    PLAT_FIELD(seSetDay2);
    PLAT_FIELD(pnSp);
    PLAT_FIELD(spDate_B);
    PLAT_FIELD(seSetDay_B1);
    PLAT_FIELD(cboSetDay_B1);
    PLAT_FIELD(cboSetDay_B2);
    PLAT_FIELD(seSetDay_B2);
    PLAT_FIELD(spDate_E);
    PLAT_FIELD(seSetDay_E1);
    PLAT_FIELD(cboSetDay_E1);
    PLAT_FIELD(cboSetDay_E2);
    PLAT_FIELD(seSetDay_E2);
    PLAT_FIELD(btnOk);
    PLAT_FIELD(btnCancel);
    PLAT_METHOD(FormKeyPress);
    PLAT_METHOD(btnOkClick);
    PLAT_METHOD(cbodateconditionChange);
    PLAT_METHOD(edSetDateClick);
    PLAT_METHOD(spDate_BClick);
    PLAT_METHOD(spDate_EClick);
    PLAT_METHOD(cboSetDay2Change);
    PLAT_METHOD(cboSetDay_B2Change);
    PLAT_METHOD(cboSetDay_E2Change);
    PLAT_METHOD(seSetDay1Change);
    PLAT_METHOD(cboSetDay1Change);
    PLAT_METHOD(seSetDay_B1Change);
    PLAT_METHOD(seSetDay1Enter);
    PLAT_METHOD(seSetDay_B1Enter);
    PLAT_METHOD(seSetDay1Exit);
    PLAT_METHOD(seSetDay_B1Exit);
}

TfrmGeneCondition::TfrmGeneCondition(TComponent* owner) : TQMForm(owner) {}

TfrmBaseGene* TfrmGeneCondition::OwnerForm() const { return dynamic_cast<TfrmBaseGene*>(Owner()); }

void TfrmGeneCondition::Setup(const std::string& dateFieldList, int reserveCount) {
    ConvertOnce();
    if (auto* owner = dynamic_cast<TCustomForm*>(Owner())) SetCaption(owner->Caption());
    DateFieldList = dateFieldList;
    ReserveCount = reserveCount;
    // ReplaceScheme starts false on each Setup; only btnOkClick sets it, once the user confirms
    // replacing an existing scheme.
    ReplaceScheme = false;
    SetDateEnv();
}

void TfrmGeneCondition::SetDateEnv() {
    const TRuleEditor editor = Editor();
    // All three rows are reset before BuildRules, so each descriptor it builds reads switches off
    // and zero rules from them.
    editor.Single.Reset();
    editor.Begin.Reset();
    editor.End.Reset();
    cbodatecondition->Items()->Clear();
    // Whatever happens while the rules are built, the group shows what was built.
    try {
        BuildRules(editor);
    } catch (...) {
        ShowBuiltRules();
        throw;
    }
    ShowBuiltRules();
}

void TfrmGeneCondition::ShowBuiltRules() {
    // With no date controls, the whole group is disabled and no entry is selected.
    if (cbodatecondition->Items()->Count() == 0) {
        gbDateFields->SetEnabled(false);
        return;
    }
    cbodatecondition->SetItemIndex(0);
    // The change handler is called directly, so entry 0's descriptor is loaded into the rows.
    cbodateconditionChange(cbodatecondition);
    gbDateFields->SetEnabled(true);
}

void TfrmGeneCondition::BuildRules(const TRuleEditor& editor) {
    TfrmBaseGene* owner = OwnerForm();
    if (!owner) return;
    // DateRules is rebuilt from scratch, and each combo item below is added together with one
    // descriptor, so combo index i addresses DateRules[i].
    owner->DateRules->Clear();
    Variant options = VarArrayCreate({1, owner->OptionCount});
    owner->FillOptions(options, owner->OptionCount - owner->BaseOptionCount);

    // The last ReserveCount fields of DateFieldList are left out, so a 6-field list with
    // ReserveCount 4 builds at most 2 entries; names are taken from the owner's DateFields by
    // position, and a count of zero or below builds none.
    const int count = FieldCount(DateFieldList, ",") - ReserveCount;
    for (int i = 1; i <= count; ++i) {
        const std::string name = Trim(GetField(owner->DateFields, ",", i));
        // Blank names, unknown names, and components that are neither selection panels nor edits
        // are skipped, so the combo can hold fewer than count entries.
        TComponent* c = name.empty() ? nullptr : owner->FindComponent(name);
        // A selection panel becomes a range descriptor and an edit a single-date one; both start
        // with date kind "D".
        if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
            cbodatecondition->Items()->Add(panel->Caption());
            owner->DateRules->Add(editor.NewDescriptor(true, name, "D"));
        } else if (auto* edit = dynamic_cast<TCustomEdit*>(c)) {
            cbodatecondition->Items()->Add(DateControlCaption(owner, edit, options));
            owner->DateRules->Add(editor.NewDescriptor(false, name, "D"));
        }
    }
}

std::string TfrmGeneCondition::DateControlCaption(TfrmBaseGene* owner, TControl* edit, const Variant& options) {
    // The caption the job shows for the control, else its own caption, else its label's.
    if (options.IsArray()) {
        for (int i = options.LowBound(1); i <= options.HighBound(1); ++i) {
            const Variant& o = options[i];
            // Each option is read as [caption, control name, ...], and the name is compared
            // case-insensitively; options with fewer than two elements are skipped.
            if (o.IsArray() && o.ElementCount(1) >= 2 && SameText(VarToStr(o[o.LowBound(1) + 1]), edit->Name()))
                return VarToStr(o[o.LowBound(1)]);
        }
    }
    if (HasProperty(edit, "Caption")) return GetStringProperty(edit, "Caption");
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto* label = dynamic_cast<TDBLabel*>(owner->Components(i));
        // The first TDBLabel whose FocusControl is this edit supplies the caption.
        if (label && label->FocusControl() == edit) return label->Caption();
    }
    return edit->Name();
}

void TfrmGeneCondition::StoreRule() {
    TfrmBaseGene* owner = OwnerForm();
    const int i = cbodatecondition->ItemIndex();
    // Nothing is stored without an owner or without a selected entry inside DateRules.
    if (!owner || i < 0 || i >= owner->DateRules->Count()) return;
    owner->DateRules->SetStrings(i, Editor().Store(owner->DateRules->Strings(i)));
}

std::string TfrmGeneCondition::SelectedKind() const {
    TfrmBaseGene* owner = OwnerForm();
    const int i = cbodatecondition->ItemIndex();
    // "D" is the fallback kind when no entry is selected.
    if (!owner || i < 0 || i >= owner->DateRules->Count()) return "D";
    return TDateDescriptor::Parse(owner->DateRules->Strings(i)).DateKind;
}

void TfrmGeneCondition::FormKeyPress(TObject*, char& key) {
    if (key != '\r') return;
    // Enter is cleared and focus moves to the next control instead.
    key = 0;
    Perform(WM_NEXTDLGCTL, 0, 0);
}

void TfrmGeneCondition::btnOkClick(TObject*) {
    TfrmBaseGene* owner = OwnerForm();
    std::string text;
    // A blank or whitespace-only name stops OK and puts focus back on the name box.
    if (Trim(edConName->Text()).empty()) {
        GetLangMessage("TfrmGeneCondition", "sEmptyProjName", text, true, "方案名不可空白!");
        ShowMessageDlg(text, mtError, {mbOK});
        edConName->SetFocus();
        return;
    }
    Variant row;
    // Without an owner the lookup is skipped and the name counts as new; the lookup passes the
    // name as typed with the owner's UserID and ProgramID.
    const bool exists = owner && owner->QueryTable("GENES", "01", false, row,
                                                   VarArrayOf({Variant(edConName->Text()), Variant(owner->UserID),
                                                               Variant(owner->ProgramID)}));
    if (exists) {
        GetLangMessage("TfrmGeneCondition", "sReplaceProj", text, true,
                       "此方案名已存在！是否将原来的方案替换为此方案?");
        // Any answer but OK keeps the dialog open and leaves ReplaceScheme as it was.
        if (ShowMessageDlg(text, mtConfirmation, {mbOK, mbCancel}) != mrOk) {
            edConName->SetFocus();
            return;
        }
        ReplaceScheme = true;
    }
    SetModalResult(mrOk);
}

void TfrmGeneCondition::cbodateconditionChange(TObject*) {
    // Cleared so that spin and list changes are stored only after a spin edit gains focus again
    // for this entry.
    EditingRule = false;
    TfrmBaseGene* owner = OwnerForm();
    const int i = cbodatecondition->ItemIndex();
    if (!owner || i < 0 || i >= owner->DateRules->Count()) return;
    Editor().Load(owner->DateRules->Strings(i));
    // The loaded rows are written straight back, which drops any fields after the date kind and
    // rewrites Unit and Mode as the rows' item indexes.
    StoreRule();
}

void TfrmGeneCondition::edSetDateClick(TObject*) {
    // A switch click re-applies enabling for the selected entry's date kind and always stores,
    // whatever EditingRule says.
    SingleRow().ApplySwitch(SelectedKind(), false);
    StoreRule();
}

void TfrmGeneCondition::spDate_BClick(TObject*) {
    BeginRow().ApplySwitch(SelectedKind(), false);
    StoreRule();
}

void TfrmGeneCondition::spDate_EClick(TObject*) {
    // Only the end row passes endRow true, so clicking its switch on a year-month entry sets its
    // unit to months.
    EndRow().ApplySwitch(SelectedKind(), true);
    StoreRule();
}

void TfrmGeneCondition::ModeChanged(const TRuleRow& row) {
    row.ApplyMode();
    // ApplyMode runs on every change, but the rule is stored only while EditingRule is set.
    if (EditingRule) StoreRule();
}

void TfrmGeneCondition::cboSetDay2Change(TObject*) { ModeChanged(SingleRow()); }
void TfrmGeneCondition::cboSetDay_B2Change(TObject*) { ModeChanged(BeginRow()); }
void TfrmGeneCondition::cboSetDay_E2Change(TObject*) { ModeChanged(EndRow()); }

void TfrmGeneCondition::seSetDay1Change(TObject*) {
    if (EditingRule) StoreRule();
}
void TfrmGeneCondition::cboSetDay1Change(TObject* sender) { seSetDay1Change(sender); }
void TfrmGeneCondition::seSetDay_B1Change(TObject* sender) { seSetDay1Change(sender); }
void TfrmGeneCondition::seSetDay1Enter(TObject*) { EditingRule = true; }
void TfrmGeneCondition::seSetDay_B1Enter(TObject*) { EditingRule = true; }
// A sender that is not an edit casts to null, which NormalizeRuleSpin ignores.
void TfrmGeneCondition::seSetDay1Exit(TObject* sender) { NormalizeRuleSpin(dynamic_cast<TCustomEdit*>(sender)); }
void TfrmGeneCondition::seSetDay_B1Exit(TObject* sender) { seSetDay1Exit(sender); }

Variant ShowSchemeDialog(const std::string& dateFieldList, TfrmBaseGene* owner, int reserveCount) {
    auto* dlg = CreateObject<TfrmGeneCondition>(owner);
    // Any modal result other than OK returns three empty strings.
    Variant result = VarArrayOf({Variant(""), Variant(""), Variant("")});
    try {
        dlg->Setup(dateFieldList, reserveCount);
        if (dlg->ShowModal() == mrOk)
            result = VarArrayOf({Variant(dlg->edConName->Text()), Variant(dlg->DateFieldList),
                                 Variant(dlg->ReplaceScheme)});
    } catch (...) {
        // The dialog is freed on both paths; on an exception it is freed first and the exception
        // is then rethrown.
        dlg->Free();
        throw;
    }
    dlg->Free();
    return result;
}

}  // namespace qm
