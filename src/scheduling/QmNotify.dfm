inherited frmNotify: TfrmNotify
  BorderStyle = bsDialog
  Caption = '被通知人'
  ClientHeight = 250
  ClientWidth = 486
  Font.Height = -12
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  object grReceive: TStringAlignGrid
    Left = 0
    Top = 0
    Width = 486
    Height = 210
    Align = alClient
    ColCount = 8
    DefaultRowHeight = 18
    FixedCols = 0
    RowCount = 2
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goColSizing, goEditing, goAlwaysShowEditor]
    ParentShowHint = False
    ShowHint = True
    TabOrder = 0
    OnKeyDown = grReceiveKeyDown
    OnShowHintCell = grReceiveShowHintCell
    OnEditButtonClick = grReceiveEditButtonClick
    ColWidths = (
      47
      50
      80
      133
      68
      33
      32
      32)
    Cells = (
      0
      0
      '收件人'
      1
      0
      '姓名'
      2
      0
      '手机号码'
      3
      0
      '邮箱地址'
      4
      0
      '类型'
      5
      0
      '消息'
      6
      0
      '短信'
      7
      0
      '邮件')
  end
  object Panel1: TPanel
    Left = 0
    Top = 210
    Width = 486
    Height = 40
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object BitBtn1: TBitBtn
      Left = 310
      Top = 8
      Width = 75
      Height = 25
      Caption = '确定'
      Default = True
      ModalResult = 1
      TabOrder = 0
      OnClick = BitBtn1Click
    end
    object BitBtn2: TBitBtn
      Left = 400
      Top = 8
      Width = 75
      Height = 25
      Cancel = True
      Caption = '取消'
      ModalResult = 2
      TabOrder = 1
    end
  end
end
