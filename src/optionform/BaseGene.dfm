inherited frmBaseGene: TfrmBaseGene
  Width = 509
  Height = 355
  BorderIcons = [biMaximize]
  Caption = 'frmBaseGene'
  Font.Height = -13
  Font.Name = '宋体'
  KeyPreview = True
  Position = poScreenCenter
  OnClose = FormClose
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnKeyDown = FormKeyDown
  OnKeyPress = FormKeyPress
  OnResize = FormResize
  OnShow = FormShow
  object pnlCondition: TPanel
    Left = 0
    Top = 0
    Width = 151
    Height = 285
    Align = alLeft
    BevelOuter = bvNone
    TabOrder = 0
    object lblCondition: TLabel
      Left = 0
      Top = 0
      Width = 151
      Height = 21
      Align = alTop
      AutoSize = False
      Caption = ' 条件方案'
      Layout = tlCenter
    end
    object ToolBar1: TToolBar
      Left = 0
      Top = 21
      Width = 151
      Height = 26
      ButtonHeight = 24
      ButtonWidth = 25
      Flat = True
      Images = ImageList1
      TabOrder = 0
      object btnInsert: TToolButton
        Left = 0
        Top = 0
        Caption = '保存(&S)'
        Hint = '保存'
        ImageIndex = 1
        OnClick = btnInsertClick
      end
      object btnOpen: TToolButton
        Left = 25
        Top = 0
        Caption = '开启(&O)'
        Hint = '开启'
        ImageIndex = 2
        OnClick = btnOpenClick
      end
      object btnDelete: TToolButton
        Left = 50
        Top = 0
        Caption = '删除(&D)'
        Hint = '删除'
        ImageIndex = 3
        OnClick = btnDeleteClick
      end
      object ToolButton1: TToolButton
        Left = 75
        Top = 0
        Caption = 'ViewIcon'
        DropdownMenu = mnList
        ImageIndex = 4
        Style = tbsDropDown
        OnClick = ToolButton1Click
      end
    end
    object lstCondition: TListView
      Left = 0
      Top = 47
      Width = 151
      Height = 238
      Align = alClient
      ColumnClick = False
      IconOptions.AutoArrange = True
      LargeImages = ImageList2
      PopupMenu = muOperation
      SmallImages = ImageList1
      SortType = stText
      TabOrder = 1
      OnDblClick = btnOpenClick
      OnEdited = lstConditionEdited
    end
  end
  object Splitter1: TSplitter
    Left = 151
    Top = 0
    Width = 3
    Height = 285
  end
  object pgOption: TExtPageControl
    Left = 154
    Top = 0
    Width = 347
    Height = 285
    ActivePage = tsOption1
    Align = alClient
    Hint = '请输入选项条件'
    TabOrder = 1
    OnChange = pgOptionChange
    OnChanging = pgOptionChanging
    object tsOption1: TTabSheet
      Caption = '基本选项'
    end
    object tsOption2: TTabSheet
      Caption = '系统选项'
      OnShow = tsOption2Show
      object lblToday: TDBLabel
        Left = 8
        Top = 12
        Caption = '制表日期'
        FocusControl = edPrintDate
      end
      object edPrintDate: TMaskEdit
        Left = 60
        Top = 8
        Width = 85
        Height = 21
        Hint = '[F2]日期快手'
        TabOrder = 0
      end
      object btnPrintDate: TF2Button
        Left = 147
        Top = 8
        Width = 21
        Height = 21
        Hint = '日期快手'
        F2Control = edPrintDate
        GlyphIndex = 9
      end
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 285
    Width = 501
    Height = 43
    Align = alBottom
    Alignment = taRightJustify
    TabOrder = 2
    object btnOk: TBitBtn
      Left = 330
      Top = 9
      Width = 75
      Height = 25
      Caption = '确定'
      Hint = '确定'
      TabOrder = 0
      OnClick = btnOkClick
    end
    object btnCancel: TBitBtn
      Left = 416
      Top = 9
      Width = 75
      Height = 25
      Cancel = True
      Caption = '取消'
      Hint = '取消'
      ModalResult = 2
      TabOrder = 1
      OnClick = btnCancelClick
    end
  end
  object MainMidas: TSocketConnection
    SupportCallbacks = False
  end
  object ObjBroker: TSimpleObjectBroker
  end
  object ClientDataSet1: TwwClientDataSet
    ProviderName = 'pvdConSave'
    RemoteServer = MainMidas
  end
  object muOperation: TPopupMenu
    Images = ImageList1
    object N2: TMenuItem
      Caption = '开启(&O)'
      Hint = '开启'
      ImageIndex = 2
      OnClick = btnOpenClick
    end
    object N3: TMenuItem
      Caption = '删除(&D)'
      Hint = '删除'
      ImageIndex = 3
      OnClick = btnDeleteClick
    end
  end
  object mnList: TPopupMenu
    object N7: TMenuItem
      Caption = '大型图标(&G)'
      Checked = True
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewIconExecute
    end
    object N8: TMenuItem
      Caption = '小型图标(&M)'
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewSmallIconExecute
    end
    object N9: TMenuItem
      Caption = '清单(&L)'
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewListExecute
    end
    object N10: TMenuItem
      Caption = '详细信息(&D)'
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewReportExecute
    end
  end
  object ImageList1: TImageList
    Height = 18
    Width = 18
    Bitmap = {
      89504E470D0A1A0A0000000D494844520000005A00000012080200000054C15E
      54000001364944415478DAED984D0EC22010853949D71EC7B52B8FE192537808
      4FE1B26BD71EC21B208664C4F9832243DAA4931763A6D6305F1F0CD405177681
      DCF71B17DE7BF14EE7EBB5491C8144C4F1C90B380EA7392908013F0022FEECA8
      0CCB131E8C982FE2889F2C91661CF3758A926E516A8BA37E4C53147B29890EF2
      727B81721C7CBE06074B04E1B893D0DD21D1502C03381011C84B38D23F531C4C
      BE88238F01EE4857251C94489EE9EF0E2800891AA4D91DCD3828119D45FFC9F2
      33A9551C03DCC112515874584AA9296A70148570B0FDA5BEE9508F0C6AB47638
      C2F358948203B9C30A47DBDAB10847471652AFB1DA77D4BB832EA51638100BB6
      D71876964538D2F0EC70B0EB454EC47CDFB14E1CA8ECDCF4ABD8772CC2F1CF4C
      616B1EB749375A3B9A5BECD0235C319A0FF85B39E3BBFD954FAE3746D2FE6C97
      C9D6B10000000049454E44AE426082}
  end
  object ImageList2: TImageList
    Height = 24
    Width = 24
    Bitmap = {
      89504E470D0A1A0A0000000D4948445200000078000000180802000000BEF2AE
      DF0000017C4944415478DAEDD94DCEC2201006604ED2B5C771EDCA63B8E4141E
      C253B8ECDAB587F00688C13404981F2830544BDEB8F84A347DBE090CAD32CAEC
      E910B51308402B7868AD595FA77459FE0EDA00C3427FAE32A00FA7798941873F
      737C6BBC44C802CA80B69FA4752D687D56500A8CEC1D3FA6C90599B304BAB5CB
      ED15C48746AE664393D631F41D1824F47C9D6C0C67E44027ADFD0938B4FFB331
      3474B5041AB7AE5ED11C67B2D803E8C03AB83A1034622D52D16E260E0D59C77F
      975F3AE2D1B4A22B4243D67CE526D0FEFD43818A7ACC8A46AC99CAFD2A3AB103
      F1A007A968D25A331AAA1EED9D14343FCCCE0F5A43040E2CF88A9105CD0F048D
      34D4658D3654D1A39C0CCB2ABA0AB4791EF921B744648DDEF0D261036D861CE8
      D6CA787FBDA5AEC341BBFFAD2C745219E9AFC50E2C6B2ABA0FF477325B19DA1B
      854F86FDA1DB9573401958F73B19D6ED3A46834E3A065BD8F60E2C6BA07395C9
      671D08E2408F49FB771DD53BE8B11EFC678D8AAFB27EFE6DD6FE727687FEADBC
      010C6E81963B4952C50000000049454E44AE426082}
  end
end
