/*
 * Implements the expense budget report's option form on top of TfrmBaseRpt. ConfigureForm fixes
 * nine own options and makes the plan required, and InitializeForm sets input lengths and the
 * starting enabled states. FillOptions pairs each option slot with a caption and control name, and
 * FillOptionValues writes the matching values into slots 1 to 9 after choosing the layout code.
 * The exit, change and click handlers keep dependent controls in step and set ValidationFailed.
 * AfterRestoreControl reruns them when a scheme refills a control, and F2Lookup routes the lookup
 * key by control to server lookups or the code tree.
 */
#include "report/XQTR37CF.h"

#include "platform/core/Automation.h"
#include "platform/core/SysUtils.h"

using namespace plat;

namespace qm {

// Any index other than 1, including -1 for no selection, falls to the A/B pair: (1, true) gives
// "D", (0, false) gives "A".
std::string XQTR37LayoutCode(int dimensionIndex, bool foreignCurrency) {
    if (dimensionIndex == 1) return foreignCurrency ? "D" : "C";
    return foreignCurrency ? "B" : "A";
}

PLAT_REGISTER_CLASS(TfrmXQTR37, TfrmBaseRpt) {
    PLAT_FIELD(lbl05);
    PLAT_FIELD(ed05);
    PLAT_FIELD(btn05);
    PLAT_FIELD(txt05);
    PLAT_FIELD(lbl01);
    PLAT_FIELD(cbo01);
    PLAT_FIELD(sp03);
    PLAT_FIELD(sp04);
    PLAT_FIELD(SP02);
    PLAT_FIELD(sp06);
    PLAT_FIELD(chk07);
    PLAT_FIELD(lbl08);
    PLAT_FIELD(ed08);
    PLAT_FIELD(btn08);
    PLAT_FIELD(grprg09);
    PLAT_FIELD(mmo1);
    PLAT_METHOD(ed08Exit);
    PLAT_METHOD(cbo01Change);
    PLAT_METHOD(ed05Exit);
    PLAT_METHOD(chk07Click);
}

TfrmXQTR37::TfrmXQTR37(TComponent* owner) : TfrmBaseRpt(owner) {}
TfrmXQTR37::TfrmXQTR37(TComponent* owner, int dummy) : TfrmBaseRpt(owner, dummy) {}
TfrmXQTR37::~TfrmXQTR37() = default;

void TfrmXQTR37::ConfigureForm() {
    TfrmBaseRpt::ConfigureForm();
    // Nine own options: FillOptions and FillOptionValues write slots 1 to 9, so this count and
    // those slots must change together.
    SetOptionCount(9);
    SetRequiredFields("ed05");  // no report without a budget plan
}

bool TfrmXQTR37::InitializeForm(const Variant& Params) {
    // The form's own setup runs even when the base refused; only an exception here turns the
    // result false.
    bool result = TfrmBaseRpt::InitializeForm(Params);
    try {
        // Maximum lengths: 20 for the plan and the SP02 and sp06 ranges, 6 for sp03, 10 for sp04
        // and 4 for ed08.
        ed05->SetMaxLength(20);
        for (TSelectPanel* p : {sp06, SP02}) {
            p->edBegin->SetMaxLength(20);
            p->edFinal->SetMaxLength(20);
        }
        sp03->edBegin->SetMaxLength(6);
        sp03->edFinal->SetMaxLength(6);
        sp04->edBegin->SetMaxLength(10);
        sp04->edFinal->SetMaxLength(10);
        ed08->SetMaxLength(4);
        // "全部" without its change handler, so all three bearer panels start enabled.
        cbo01->SetItemIndex(cbo01->Items()->IndexOf("全部"));
        // Unchecked and then passed through its click handler, so ed08, lbl08 and btn08 start
        // disabled and ed08 empty, whatever the designer left.
        chk07->SetChecked(false);
        chk07Click(chk07);
        PageEndControls.push_back(grprg09);  // Enter in the last control moves to the next page
    } catch (const std::exception& e) {
        LogError(e.what());
        result = false;
    }
    return result;
}

bool TfrmXQTR37::FillOptions(Variant& Options, int32_t Count) {
    if (!TfrmBaseRpt::FillOptions(Options, Count)) return false;
    try {
        // Slot order differs from control numbering: slot 1 is cbo01 and slot 2 is SP02. The
        // second element is the control name that links the option to its control.
        Options[1] = VarArrayOf({lbl01->Caption(), "cbo01"});
        Options[2] = VarArrayOf({SP02->Caption(), "SP02"});
        Options[3] = VarArrayOf({sp03->Caption(), "sp03"});
        Options[4] = VarArrayOf({sp04->Caption(), "sp04"});
        Options[5] = VarArrayOf({lbl05->Caption(), "ed05"});
        Options[6] = VarArrayOf({sp06->Caption(), "sp06"});
        Options[7] = VarArrayOf({chk07->Caption(), "chk07"});
        Options[8] = VarArrayOf({lbl08->Caption(), "ed08"});
        Options[9] = VarArrayOf({grprg09->Caption(), "grprg09"});
        return true;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

bool TfrmXQTR37::FillOptionValues(Variant& Values, int32_t Count) {
    // The layout is chosen before the base fills its values, from the statistics dimension and the
    // foreign-currency box.
    SetLayoutCode(XQTR37LayoutCode(grprg09->ItemIndex(), chk07->Checked()));
    if (!TfrmBaseRpt::FillOptionValues(Values, Count)) return false;
    try {
        // The kind is sent one-based together with its text: the third item, index 2, goes as {3,
        // its text}.
        Values[1] = VarArrayOf({Variant(int32_t(cbo01->ItemIndex() + 1)), cbo01->Text()});
        PanelValue(SP02, Values, 2);
        PanelValue(sp03, Values, 3);
        PanelValue(sp04, Values, 4);
        Values[5] = Variant(ed05->Text());
        PanelValue(sp06, Values, 6);
        Values[7] = Variant(std::string(chk07->Checked() ? "Y" : "N"));
        Values[8] = Variant(ed08->Text());
        const int i = grprg09->ItemIndex();
        // With no dimension chosen (index -1) the slot becomes {0, ""} rather than reading outside
        // the item list.
        const std::string item = i >= 0 && i < grprg09->Items()->Count() ? grprg09->Items()->Strings(i) : "";
        Values[9] = VarArrayOf({Variant(int32_t(i + 1)), item});
        return true;
    } catch (const std::exception& e) {
        LogError(e.what());
        return false;
    }
}

void TfrmXQTR37::AfterRestoreControl(TComponent* Control, const std::string& Value) {
    // The base restore runs first, so the handlers below see the value it has just set.
    TfrmBaseRpt::AfterRestoreControl(Control, Value);
    // The enabled states and the plan's name follow the restored values.
    if (Control == ed08)
        ed08Exit(ed08);
    else if (Control == cbo01)
        cbo01Change(cbo01);
    else if (Control == ed05)
        ed05Exit(ed05);
    else if (Control == chk07)
        chk07Click(chk07);
}

// ---- Lookups -------------------------------------------------------------------------------

Variant TfrmXQTR37::FirstLookupRow(const std::string& LookupId, const std::string& SubId, const std::string& Text) {
    Variant answer;
    // Only an answer array whose first element is itself an array counts as a row; anything else
    // gives an unassigned Variant, which the callers test with IsArray.
    GetLookupData(LookupId, SubId, VarArrayOf({""}), Text, false, answer);
    if (answer.IsArray() && answer.HighBound(1) >= answer.LowBound(1)) {
        const Variant& first = answer[answer.LowBound(1)];
        if (first.IsArray()) return first;
    }
    return Variant();
}

void TfrmXQTR37::BudgetItemTreeLookup(TWinControl* Control) {
    std::string text;
    if (auto* edit = dynamic_cast<TCustomEdit*>(Control)) text = Trim(edit->Text());
    try {
        // The tree is a COM object created by its ProgID for each lookup; the request carries
        // company, database, the trimmed typed text and the user.
        Variant tree(CreateOleObject("CodeWinC.Class1"));
        const Variant request = VarArrayOf({"OMSMC", CompanyID, DbName, text,
                                            VarArrayOf({"OMSMC", "02", VarArrayOf({""})}), UserID});
        const std::string code = VarToStr(OleCall(tree, "ShowTree", {request}));
        tree = Variant();  // released right after the call
        // In range mode the code goes into whichever range edit the key came from; in list mode it
        // is appended as a new row of the panel's list.
        if (sp06->IsRangeMode()) {
            if (Control == sp06->edBegin || Control == sp06->edFinal) static_cast<TCustomEdit*>(Control)->SetText(code);
        } else {
            sp06->ListBox->AddRow({code});
        }
    } catch (const std::exception& e) {
        // Without the code tree there is no pick; say why instead of leaving the key unanswered.
        LogError(e.what());
        MessageBox(ForDisplay(e.what()), mtError, {mbOK});
    }
}

void TfrmXQTR37::F2Lookup(uint16_t Key, TWinControl* Control) {
    // The base handler runs first for every control; the null check after it guards only the
    // branches below.
    TfrmBaseRpt::F2Lookup(Key, Control);
    if (!Control) return;
    if (Control == ed05) {
        const Variant row = FirstLookupRow("OMSMG", "01", ed05->Text());
        if (row.IsArray()) {
            // The first column of the row is the plan code; a second column, when present, is the
            // name shown in txt05.
            ed05->SetText(VarToStr(row[row.LowBound(1)]));
            if (row.HighBound(1) > row.LowBound(1)) txt05->SetCaption(VarToStr(row[row.LowBound(1) + 1]));
        }
    } else if (Control->Owner() == sp06) {
        BudgetItemTreeLookup(Control);
    } else if (Control->Owner() == sp03) {
        PanelLookup(Control, "CMSME", "01");
    } else if (Control->Owner() == sp04) {
        PanelLookup(Control, "CMSMV", "01");
    } else if (Control->Owner() == SP02) {
        PanelLookup(Control, "ACTMF", "10");
    } else if (Control == ed08) {
        const Variant row = FirstLookupRow("CMSMF", "01", ed08->Text());
        if (row.IsArray()) ed08->SetText(VarToStr(row[row.LowBound(1)]));
    }
}

// ---- Checks and dependent controls ---------------------------------------------------------

void TfrmXQTR37::ed05Exit(TObject* Sender) {
    (void)Sender;
    // An empty plan clears the shown name and leaves ValidationFailed as it was; the plan being
    // required is handled by the list set in ConfigureForm.
    if (ed05->Text().empty()) {
        txt05->SetCaption("");
        return;
    }
    try {
        Variant row;
        if (CheckCode("OMSMG", "01", "N", -1, row, VarArrayOf({ed05->Text()}))) {
            // A known plan shows the row's second column as its name, or nothing when the row has
            // a single column.
            txt05->SetCaption(row.IsArray() && row.HighBound(1) > row.LowBound(1)
                                  ? VarToStr(row[row.LowBound(1) + 1])
                                  : std::string());
            ValidationFailed = false;
        } else {
            // An unknown plan keeps the user in ed05 with the text selected for retyping; the
            // message is built from the second and third lines of mmo1.
            ShowCodedMessage("E;000001;" + mmo1->Lines()->Strings(1) + mmo1->Lines()->Strings(2));
            ValidationFailed = true;
            if (ed05->CanFocus()) ed05->SetFocus();
            ed05->SelectAll();
        }
    } catch (...) {
        // A plan that cannot be checked now is checked again when the job is built.
    }
}

void TfrmXQTR37::ed08Exit(TObject* Sender) {
    (void)Sender;
    // An empty currency is valid: ed08 is not in the required list, and chk07Click empties it
    // whenever foreign amounts are off.
    if (ed08->Text().empty()) {
        ValidationFailed = false;
        return;
    }
    Variant row;
    // Unlike ed05Exit, this check has no try block, so an exception from CheckCode leaves the
    // handler.
    if (CheckCode("CMSMF", "01", "N", -1, row, VarArrayOf({ed08->Text()}))) {
        ValidationFailed = false;
        return;
    }
    ShowCodedMessage("E;000001;" + mmo1->Lines()->Strings(0));
    ValidationFailed = true;
    if (ed08->CanFocus()) ed08->SetFocus();
    ed08->SelectAll();
}

void TfrmXQTR37::EmptyPanel(TSelectPanel* Panel) {
    // Clearing both range edits and the list keeps a disabled panel from sending an earlier
    // selection.
    Panel->edBegin->SetText("");
    Panel->edFinal->SetText("");
    Panel->ListBox->ClearRows();
}

void TfrmXQTR37::cbo01Change(TObject* Sender) {
    (void)Sender;
    // Items: 部门 (departments), 员工 (employees), 核算项目 (accounting items), 全部 (all).
    const int kind = cbo01->ItemIndex();
    // An index outside the four items, such as -1 with nothing selected, leaves the panels as they
    // are.
    if (kind < 0 || kind > 3) return;
    TSelectPanel* const own[] = {sp03, sp04, SP02};
    for (int i = 0; i < 3; ++i) {
        TSelectPanel* p = own[i];
        // Item i enables only the panel at position i of own, and item 3 enables all: kind 1 keeps
        // sp04 and empties and disables sp03 and SP02.
        const bool enabled = kind == 3 || kind == i;
        if (!enabled) EmptyPanel(p);
        p->SetEnabled(enabled);
    }
}

void TfrmXQTR37::chk07Click(TObject* Sender) {
    (void)Sender;
    const bool on = chk07->Checked();
    // Turning the box off empties ed08 first, so no currency goes out while foreign amounts are
    // off.
    if (!on) ed08->SetText("");
    ed08->SetEnabled(on);
    // A grey background and no tab stop make the disabled edit look and act inactive.
    ed08->SetColor(on ? clWindow : clBtnFace);
    ed08->SetTabStop(on);
    lbl08->SetEnabled(on);
    btn08->SetEnabled(on);
}

}  // namespace qm
