inherited frmXQTTest: TfrmXQTTest
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object ed05: TEdit
        Left = 8
        Top = 8
        Width = 80
        Height = 21
        TabOrder = 0
      end
      object sp03: TSelectPanel
        Left = 8
        Top = 40
        Width = 300
        Height = 60
        TabOrder = 1
      end
      object chk07: TCheckBox
        Left = 8
        Top = 110
        Width = 80
        Height = 17
        Caption = 'chk07'
        TabOrder = 2
      end
      object ed08: TEdit
        Left = 100
        Top = 8
        Width = 80
        Height = 21
        TabOrder = 3
      end
      object mmo01: TMemo
        Left = 8
        Top = 130
        Width = 150
        Height = 60
        TabOrder = 4
      end
      object grd01: TStringGrid
        Left = 160
        Top = 130
        Width = 150
        Height = 60
        ColCount = 3
        RowCount = 2
        FixedCols = 1
        FixedRows = 1
        TabOrder = 5
      end
      object cbo01: TComboBox
        Left = 200
        Top = 8
        Width = 80
        Height = 21
        TabOrder = 6
      end
    end
    object tsOption3: TTabSheet
      Caption = 'tsOption3'
      object ed09: TMaskEdit
        Left = 8
        Top = 8
        Width = 80
        Height = 21
        TabOrder = 0
        OnExit = ed09Exit
      end
    end
  end
end
