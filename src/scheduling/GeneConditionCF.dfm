inherited frmGeneCondition: TfrmGeneCondition
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'frmGeneCondition'
  ClientHeight = 216
  ClientWidth = 392
  KeyPreview = True
  OnKeyPress = FormKeyPress
  object lblCondition: TDBLabel
    Left = 8
    Top = 15
    Width = 91
    Height = 13
    Caption = '         方案名'
    FocusControl = edConName
  end
  object edConName: TEdit
    Left = 104
    Top = 12
    Width = 180
    Height = 21
    Color = 11534335
    MaxLength = 20
    TabOrder = 0
  end
  object gbDateFields: TGroupBox
    Left = 8
    Top = 42
    Width = 376
    Height = 128
    Caption = '日期字段'
    TabOrder = 1
    object lblDateCondition: TLabel
      Left = 8
      Top = 23
      Width = 78
      Height = 13
      Caption = '      条件'
    end
    object cbodatecondition: TComboBox
      Left = 96
      Top = 19
      Width = 200
      Height = 21
      Style = csDropDownList
      TabOrder = 0
      OnChange = cbodateconditionChange
    end
    object pnEdit: TPanel
      Left = 4
      Top = 46
      Width = 368
      Height = 44
      BevelOuter = bvNone
      TabOrder = 1
      object lblSetRunDay: TLabel
        Left = 96
        Top = 2
        Width = 72
        Height = 13
        Caption = '=预定运行日'
      end
      object edSetDate: TBitCheckBox
        Left = 4
        Top = 21
        Width = 88
        Height = 17
        Caption = '变动日期'
        TabOrder = 0
        OnClick = edSetDateClick
      end
      object seSetDay1: TSpinEdit
        Left = 96
        Top = 18
        Width = 48
        Height = 22
        Enabled = False
        MaxLength = 3
        MaxValue = 99
        MinValue = -99
        TabOrder = 1
        Value = 0
        OnChange = seSetDay1Change
        OnEnter = seSetDay1Enter
        OnExit = seSetDay1Exit
      end
      object cboSetDay1: TComboBox
        Left = 148
        Top = 18
        Width = 44
        Height = 21
        Style = csDropDownList
        Enabled = False
        Items.Strings = (
          '周'
          '月')
        TabOrder = 2
        OnChange = cboSetDay1Change
        OnEnter = seSetDay1Enter
      end
      object cboSetDay2: TComboBox
        Left = 196
        Top = 18
        Width = 84
        Height = 21
        Style = csDropDownList
        Enabled = False
        Items.Strings = (
          '加/减'
          '第一天'
          '最后一天')
        TabOrder = 3
        OnChange = cboSetDay2Change
        OnEnter = seSetDay1Enter
      end
      object seSetDay2: TSpinEdit
        Left = 284
        Top = 18
        Width = 56
        Height = 22
        Enabled = False
        MaxLength = 4
        MaxValue = 999
        MinValue = -999
        TabOrder = 4
        Value = 0
        OnChange = seSetDay1Change
        OnEnter = seSetDay1Enter
        OnExit = seSetDay1Exit
      end
      object lblSetDay: TLabel
        Left = 344
        Top = 21
        Width = 13
        Height = 13
        Caption = '天'
      end
    end
    object pnSp: TPanel
      Left = 4
      Top = 46
      Width = 368
      Height = 76
      BevelOuter = bvNone
      TabOrder = 2
      Visible = False
      object lblSpRunDay: TLabel
        Left = 20
        Top = 2
        Width = 150
        Height = 13
        Caption = '        =预定运行日'
      end
      object spDate_B: TBitCheckBox
        Left = 4
        Top = 21
        Width = 88
        Height = 17
        Caption = '起始日期'
        TabOrder = 0
        OnClick = spDate_BClick
      end
      object seSetDay_B1: TSpinEdit
        Left = 96
        Top = 18
        Width = 48
        Height = 22
        Enabled = False
        MaxLength = 3
        MaxValue = 99
        MinValue = -99
        TabOrder = 1
        Value = 0
        OnChange = seSetDay_B1Change
        OnEnter = seSetDay_B1Enter
        OnExit = seSetDay_B1Exit
      end
      object cboSetDay_B1: TComboBox
        Left = 148
        Top = 18
        Width = 44
        Height = 21
        Style = csDropDownList
        Enabled = False
        Items.Strings = (
          '周'
          '月')
        TabOrder = 2
        OnChange = seSetDay_B1Change
        OnEnter = seSetDay_B1Enter
      end
      object cboSetDay_B2: TComboBox
        Left = 196
        Top = 18
        Width = 84
        Height = 21
        Style = csDropDownList
        Enabled = False
        Items.Strings = (
          '加/减'
          '第一天'
          '最后一天')
        TabOrder = 3
        OnChange = cboSetDay_B2Change
        OnEnter = seSetDay_B1Enter
      end
      object seSetDay_B2: TSpinEdit
        Left = 284
        Top = 18
        Width = 56
        Height = 22
        Enabled = False
        MaxLength = 4
        MaxValue = 999
        MinValue = -999
        TabOrder = 4
        Value = 0
        OnChange = seSetDay_B1Change
        OnEnter = seSetDay_B1Enter
        OnExit = seSetDay_B1Exit
      end
      object lblSetDay_B: TLabel
        Left = 344
        Top = 21
        Width = 13
        Height = 13
        Caption = '天'
      end
      object spDate_E: TBitCheckBox
        Left = 4
        Top = 49
        Width = 88
        Height = 17
        Caption = '截止日期'
        TabOrder = 5
        OnClick = spDate_EClick
      end
      object seSetDay_E1: TSpinEdit
        Left = 96
        Top = 46
        Width = 48
        Height = 22
        Enabled = False
        MaxLength = 3
        MaxValue = 99
        MinValue = -99
        TabOrder = 6
        Value = 0
        OnChange = seSetDay_B1Change
        OnEnter = seSetDay_B1Enter
        OnExit = seSetDay_B1Exit
      end
      object cboSetDay_E1: TComboBox
        Left = 148
        Top = 46
        Width = 44
        Height = 21
        Style = csDropDownList
        Enabled = False
        Items.Strings = (
          '周'
          '月')
        TabOrder = 7
        OnChange = seSetDay_B1Change
        OnEnter = seSetDay_B1Enter
      end
      object cboSetDay_E2: TComboBox
        Left = 196
        Top = 46
        Width = 84
        Height = 21
        Style = csDropDownList
        Enabled = False
        Items.Strings = (
          '加/减'
          '第一天'
          '最后一天')
        TabOrder = 8
        OnChange = cboSetDay_E2Change
        OnEnter = seSetDay_B1Enter
      end
      object seSetDay_E2: TSpinEdit
        Left = 284
        Top = 46
        Width = 56
        Height = 22
        Enabled = False
        MaxLength = 4
        MaxValue = 999
        MinValue = -999
        TabOrder = 9
        Value = 0
        OnChange = seSetDay_B1Change
        OnEnter = seSetDay_B1Enter
        OnExit = seSetDay_B1Exit
      end
      object lblSetDay_E: TLabel
        Left = 344
        Top = 49
        Width = 13
        Height = 13
        Caption = '天'
      end
    end
  end
  object btnOk: TButton
    Left = 216
    Top = 180
    Width = 80
    Height = 25
    Caption = '确定'
    TabOrder = 2
    OnClick = btnOkClick
  end
  object btnCancel: TButton
    Left = 304
    Top = 180
    Width = 80
    Height = 25
    Cancel = True
    Caption = '取消'
    ModalResult = 2
    TabOrder = 3
  end
end
