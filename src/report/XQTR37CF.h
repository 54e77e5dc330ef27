#pragma once
// TfrmXQTR37: the option form of the expense budget report (expenses by cost bearer or budget
// item against a budget plan). Its own page holds the budget plan, the kind of cost bearer and
// the bearers (departments, employees or accounting items), the budget items (picked from the
// code tree), whether amounts in foreign currency are printed and in which currency, and the
// statistics dimension. From these it fills nine report options of the job request and chooses
// the report layout A to D.
#include <string>

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "controls/QmRadioGroup.h"
#include "controls/SelectPnl.h"
#include "platform/widgets/StdCtrls.h"
#include "report/BaseRpt.h"

namespace qm {

// The report layout: statistics dimension first item (cost bearer) A/B, second (budget item)
// C/D; the second letter of each pair when foreign-currency amounts are printed.
std::string XQTR37LayoutCode(int dimensionIndex, bool foreignCurrency);

class TfrmXQTR37 : public TfrmBaseRpt {
    PLAT_CLASS(TfrmXQTR37)
    explicit TfrmXQTR37(plat::TComponent* owner);
    TfrmXQTR37(plat::TComponent* owner, int dummy);
    ~TfrmXQTR37() override;

    TDBLabel* lbl05 = nullptr;
    plat::TEdit* ed05 = nullptr;
    TF2Button* btn05 = nullptr;
    plat::TLabel* txt05 = nullptr;
    plat::TLabel* lbl01 = nullptr;
    plat::TComboBox* cbo01 = nullptr;
    TSelectPanel* sp03 = nullptr;
    TSelectPanel* sp04 = nullptr;
    TSelectPanel* SP02 = nullptr;
    TSelectPanel* sp06 = nullptr;
    TBitCheckBox* chk07 = nullptr;
    TDBLabel* lbl08 = nullptr;
    plat::TEdit* ed08 = nullptr;
    TF2Button* btn08 = nullptr;
    TQmRadioGroup* grprg09 = nullptr;
    plat::TMemo* mmo1 = nullptr;

    // ---- Base operations ----
    void ConfigureForm() override;
    bool InitializeForm(const plat::Variant& Params) override;
    bool FillOptionValues(plat::Variant& Values, int32_t Count) override;
    bool FillOptions(plat::Variant& Options, int32_t Count) override;
    void AfterRestoreControl(plat::TComponent* Control, const std::string& Value) override;
    void F2Lookup(uint16_t Key, plat::TWinControl* Control) override;

    // ---- Published handlers ----
    void ed08Exit(plat::TObject* Sender);
    void cbo01Change(plat::TObject* Sender);
    void ed05Exit(plat::TObject* Sender);
    void chk07Click(plat::TObject* Sender);

protected:
    // The budget item tree ("CodeWinC.Class1") for a control of sp06.
    void BudgetItemTreeLookup(plat::TWinControl* Control);
    // A single-choice lookup whose answer is a list of rows; the first row, or Unassigned.
    plat::Variant FirstLookupRow(const std::string& LookupId, const std::string& SubId, const std::string& Text);
    static void EmptyPanel(TSelectPanel* Panel);
};

}  // namespace qm
