inherited frmPortalUser: TfrmPortalUser
  Caption = 'Portal 用户信息查询'
  ClientHeight = 322
  ClientWidth = 330
  OnCloseQuery = FormCloseQuery
  object grUser: TStringAlignGrid
    Left = 0
    Top = 0
    Width = 330
    Height = 282
    Align = alClient
    ColCount = 2
    DefaultRowHeight = 18
    FixedCols = 0
    RowCount = 2
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goRowSelect]
    TabOrder = 0
    ColWidths = (
      154
      143)
    Cells = (
      0
      0
      '用户编号'
      1
      0
      '用户名称')
  end
  object Panel1: TPanel
    Left = 0
    Top = 282
    Width = 330
    Height = 40
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object BitBtn1: TBitBtn
      Left = 150
      Top = 8
      Width = 75
      Height = 25
      Caption = '确定'
      Default = True
      ModalResult = 1
      TabOrder = 0
    end
    object BitBtn2: TBitBtn
      Left = 240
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
