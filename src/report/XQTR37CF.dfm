inherited frmXQTR37: TfrmXQTR37
  Width = 660
  Height = 526
  Caption = 'frmXQTR37'
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object lbl05: TDBLabel
        Left = 22
        Top = 13
        Width = 104
        Height = 13
        Caption = '选择费用预算方案'
        FocusControl = ed05
      end
      object ed05: TEdit
        Left = 130
        Top = 9
        Width = 132
        Height = 21
        Hint = '[F2] 费用预算方案查询'
        MaxLength = 20
        TabOrder = 0
        OnExit = ed05Exit
      end
      object btn05: TF2Button
        Left = 264
        Top = 9
        Width = 21
        Height = 21
        Hint = '费用预算方案查询'
        F2Control = ed05
        GlyphIndex = 8
      end
      object txt05: TLabel
        Left = 292
        Top = 15
        Width = 0
        Height = 13
        Caption = ''
      end
      object lbl01: TLabel
        Left = 22
        Top = 48
        Width = 104
        Height = 13
        Caption = '费用承担中心类型'
      end
      object cbo01: TComboBox
        Left = 130
        Top = 44
        Width = 96
        Height = 21
        Style = csDropDownList
        TabOrder = 1
        OnChange = cbo01Change
        Items.Strings = (
          '部门'
          '员工'
          '核算项目'
          '全部')
      end
      object sp03: TSelectPanel
        Left = 22
        Top = 79
        Width = 167
        Height = 102
        Caption = '选择部门编号'
        TabOrder = 2
        Style = sp_UserChoice
        UserChoice = True
        HintWord = '区间选择'
        BeginWords.Strings = (
          '起'
          '起')
        FinalWords.Strings = (
          '止'
          '止')
        ChildHints.Strings = (
          '用户自定输入方式'
          '[F2]部门信息查询'
          '部门信息查询'
          '[F2]部门信息查询'
          '部门信息查询'
          '[F2]部门信息查询'
          '部门信息查询'
          '多选-删除一笔信息'
          '多选-删除己选信息')
        ValueType = vt_String
        DateSign = '/'
        UseDiscard = False
        CanOpenWin = True
        GlyphIndex = 78
        UseVertical = False
        OtherWidth = 353
        OtherHeight = 64
        ColumnsAutoSize = True
        ShowColumnHeader = False
        HideSelection = False
      end
      object sp04: TSelectPanel
        Left = 20
        Top = 197
        Width = 173
        Height = 102
        Caption = '选择员工编号'
        TabOrder = 3
        Style = sp_UserChoice
        UserChoice = True
        HintWord = '区间选择'
        BeginWords.Strings = (
          '起'
          '起')
        FinalWords.Strings = (
          '止'
          '止')
        ChildHints.Strings = (
          '用户自定输入方式'
          '[F2]员工信息查询'
          '员工信息查询'
          '[F2]员工信息查询'
          '员工信息查询'
          '[F2]员工信息查询'
          '员工信息查询'
          '多选-删除一笔信息'
          '多选-删除己选信息')
        ValueType = vt_String
        DateSign = '/'
        UseDiscard = False
        CanOpenWin = True
        GlyphIndex = 39
        UseVertical = False
        OtherWidth = 353
        OtherHeight = 64
        ColumnsAutoSize = True
        ShowColumnHeader = False
        HideSelection = False
      end
      object SP02: TSelectPanel
        Left = 23
        Top = 311
        Width = 165
        Height = 105
        Caption = '选择核算项目编号'
        TabOrder = 4
        Style = sp_UserChoice
        UserChoice = True
        HintWord = '区间选择'
        BeginWords.Strings = (
          '起'
          '起')
        FinalWords.Strings = (
          '止'
          '止')
        ChildHints.Strings = (
          '使用者自定输入方式'
          '[F2]核算项目信息查询'
          '核算项目信息查询'
          '[F2]核算项目信息查询'
          '核算项目信息查询'
          '[F2]核算项目信息查询'
          '核算项目信息查询'
          '多选 - 删除一笔资料'
          '多选 - 删除己选资料')
        ValueType = vt_String
        DateSign = '/'
        UseDiscard = False
        CanOpenWin = True
        GlyphIndex = 84
        UseVertical = False
        OtherWidth = 200
        OtherHeight = 105
        ColumnsAutoSize = True
        ShowColumnHeader = False
        HideSelection = False
      end
      object sp06: TSelectPanel
        Left = 268
        Top = 82
        Width = 197
        Height = 102
        Caption = '选择费用预算项目'
        TabOrder = 5
        Style = sp_UserChoice
        UserChoice = True
        HintWord = '区间选择'
        BeginWords.Strings = (
          '起'
          '起')
        FinalWords.Strings = (
          '止'
          '止')
        ChildHints.Strings = (
          '用户自定输入方式'
          '[F2]费用预算项目查询'
          '费用预算项目查询'
          '[F2]费用预算项目查询'
          '费用预算项目查询'
          '[F2]费用预算项目查询'
          '费用预算项目查询'
          '多选-删除一笔信息'
          '多选-删除己选信息')
        ValueType = vt_String
        DateSign = '/'
        UseDiscard = False
        CanOpenWin = True
        GlyphIndex = 84
        UseVertical = False
        OtherWidth = 353
        OtherHeight = 64
        ColumnsAutoSize = True
        ShowColumnHeader = False
        HideSelection = False
      end
      object chk07: TBitCheckBox
        Left = 268
        Top = 211
        Width = 197
        Height = 17
        Caption = '打印外币金额'
        TabOrder = 6
        OnClick = chk07Click
      end
      object lbl08: TDBLabel
        Left = 267
        Top = 258
        Width = 52
        Height = 13
        Caption = '选择币种'
        FocusControl = ed08
      end
      object ed08: TEdit
        Left = 323
        Top = 254
        Width = 53
        Height = 21
        Hint = '[F2] 币种信息查询'
        MaxLength = 4
        TabOrder = 7
        OnExit = ed08Exit
      end
      object btn08: TF2Button
        Left = 378
        Top = 254
        Width = 21
        Height = 21
        Hint = '币种信息查询'
        F2Control = ed08
        GlyphIndex = 44
      end
      object grprg09: TQmRadioGroup
        Left = 268
        Top = 315
        Width = 217
        Height = 43
        Caption = '选择统计维度'
        Columns = 2
        Items.Strings = (
          '费用承担中心 '
          '费用预算项目')
        ItemIndex = 0
        TabOrder = 8
      end
      object mmo1: TMemo
        Left = 400
        Top = 400
        Width = 80
        Height = 60
        Lines.Strings = (
          '币种'
          '费用预算方'
          '案')
        TabOrder = 9
        Visible = False
      end
    end
  end
  inherited Panel1: TPanel
    inherited btnQuery: TBitBtn
      Left = 62
      TabOrder = 0
    end
    inherited btnDesign: TBitBtn
      Left = 167
      TabOrder = 1
    end
    inherited btnOk: TBitBtn
      Left = 274
      TabOrder = 2
    end
    inherited btnCancel: TBitBtn
      Left = 384
      TabOrder = 3
    end
    inherited btnPeriod: TSpeedButton
      Left = 486
    end
  end
end
