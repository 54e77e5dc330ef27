// The report form the scheduling tests drive (declared in SchedulingTestSupport.h).
#include "scheduling/SchedulingTestSupport.h"

namespace schedtest {

// Registers TfrmOptTest as a TfrmBaseOpt descendant and binds five of the described controls to
// fields by name. The other controls exist only through the description below.
PLAT_REGISTER_CLASS(TfrmOptTest, TfrmBaseOpt) {
    PLAT_FIELD(sp03);
    PLAT_FIELD(lbl04);
    PLAT_FIELD(ed04);
    PLAT_FIELD(ed05);
    PLAT_FIELD(chk06);
}

namespace {

// Form text for frmXQTOptTest, adding controls to the inherited first option page. Their TabOrder
// values, 0 to 7, set the order in which schemes capture them: the memo mm08 and the radio button
// rb10 are left out, while the radio group rg09 is kept.
const char kDescription[] = R"(inherited frmXQTOptTest: TfrmOptTest
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object sp03: TSelectPanel
        Left = 8
        Top = 8
        Width = 300
        Height = 45
        Caption = '预算日期'
        TabOrder = 0
      end
      object lbl04: TDBLabel
        Left = 8
        Top = 64
        Caption = '截止日'
        FocusControl = ed04
      end
      object ed04: TMaskEdit
        Left = 60
        Top = 60
        Width = 85
        Height = 21
        TabOrder = 1
      end
      object ed05: TEdit
        Left = 60
        Top = 90
        Width = 85
        Height = 21
        TabOrder = 2
      end
      object chk06: TBitCheckBox
        Left = 60
        Top = 120
        Width = 85
        Height = 17
        Caption = '明细'
        TabOrder = 3
      end
      object cbo07: TComboBox
        Left = 160
        Top = 60
        Width = 85
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'A'
          'B')
        TabOrder = 4
      end
      object mm08: TMemo
        Left = 160
        Top = 90
        Width = 85
        Height = 40
        TabOrder = 5
      end
      object rg09: TQmRadioGroup
        Left = 160
        Top = 140
        Width = 120
        Height = 60
        Caption = '排序'
        Items.Strings = (
          '代码'
          '名称')
        ItemIndex = 0
        TabOrder = 6
      end
      object rb10: TQmRadioButton
        Left = 8
        Top = 150
        Width = 60
        Height = 17
        Caption = '汇总'
        TabOrder = 7
      end
    end
  end
end
)";

// The size leaves out the literal's terminating NUL, so exactly the description text is
// registered.
const TResourceRegistration kRes("test_scheduling_baseopt", "TfrmOptTest", TResourceKind::Description,
                                 reinterpret_cast<const unsigned char*>(kDescription), sizeof kDescription - 1);

}  // namespace

}  // namespace schedtest
