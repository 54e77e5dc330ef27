inherited frmBaseOpt: TfrmBaseOpt
  Caption = 'frmBaseOpt'
  inherited pgOption: TExtPageControl
    inherited tsOption2: TTabSheet
      object grpGenTime: TGroupBox
        Left = 8
        Top = 41
        Width = 220
        Height = 115
        Caption = '生成时间'
        TabOrder = 1
        object rdoRealTime: TQmRadioButton
          Left = 5
          Top = 12
          Width = 180
          Height = 17
          Caption = '实时生成信息'
          TabOrder = 0
          Hint = '信息需要立即生成'
          OnClick = rdoQueueClick
        end
        object rdoQueue: TQmRadioButton
          Left = 5
          Top = 28
          Width = 180
          Height = 17
          Caption = '放入工作队列'
          TabOrder = 1
          Checked = True
          Hint = '排入工作队列等候运行'
          OnClick = rdoQueueClick
        end
        object rdoExceptTime: TQmRadioButton
          Left = 5
          Top = 43
          Width = 180
          Height = 17
          Caption = '在下列时间生成信息'
          TabOrder = 2
          Hint = '按设置时间生成报表'
          OnClick = rdoExceptTimeClick
        end
        object pnlTime: TPanel
          Left = 15
          Top = 60
          Width = 200
          Height = 50
          BevelOuter = bvNone
          TabOrder = 3
          Enabled = False
          object edDate: TMaskEdit
            Left = 1
            Top = 1
            Width = 85
            Height = 21
            Hint = '[F2]日期快手'
            TabOrder = 0
            OnEnter = edDateEnter
            OnExit = edDateExit
          end
          object btnDate: TF2Button
            Left = 88
            Top = 1
            Width = 21
            Height = 21
            Hint = '日期快手'
            F2Control = edDate
            GlyphIndex = 9
          end
          object edHour: TSpinEdit
            Left = 1
            Top = 27
            Width = 34
            Height = 22
            MaxLength = 2
            MaxValue = 23
            MinValue = 0
            TabOrder = 1
            Value = 0
          end
          object lblHour: TLabel
            Left = 36
            Top = 32
            Width = 13
            Height = 13
            Caption = '时'
          end
          object edMin: TSpinEdit
            Left = 64
            Top = 27
            Width = 34
            Height = 22
            MaxLength = 2
            MaxValue = 59
            MinValue = 0
            TabOrder = 2
            Value = 0
          end
          object lblMin: TLabel
            Left = 100
            Top = 32
            Width = 13
            Height = 13
            Caption = '分'
          end
          object edSec: TSpinEdit
            Left = 130
            Top = 27
            Width = 34
            Height = 22
            MaxLength = 2
            MaxValue = 59
            MinValue = 0
            TabOrder = 3
            Value = 0
          end
          object lblSec: TLabel
            Left = 165
            Top = 32
            Width = 13
            Height = 13
            Caption = '秒'
          end
        end
      end
      object chkNotify: TBitCheckBox
        Left = 10
        Top = 162
        Width = 96
        Height = 17
        Caption = '完成后通知'
        TabOrder = 2
        OnClick = chkNotifyClick
      end
      object btnNotify: TF2Button
        Left = 108
        Top = 156
        Width = 23
        Height = 23
        Hint = '选择需要通知的用户'
        Enabled = False
        AutoAlign = False
        GlyphIndex = 39
        OnClick = btnNotifyClick
      end
      object grpAlarm: TGroupBox
        Left = 236
        Top = 41
        Width = 120
        Height = 60
        Caption = '通知方式'
        TabOrder = 3
        Visible = False
        object chkAlarm: TBitCheckBox
          Left = 8
          Top = 16
          Width = 100
          Height = 17
          Caption = '显示讯息'
          TabOrder = 0
        end
        object chkQmPager: TBitCheckBox
          Left = 8
          Top = 36
          Width = 100
          Height = 17
          Caption = 'B.B.CALL'
          TabOrder = 1
        end
      end
    end
    object tsPeriodOption: TTabSheet
      Caption = '周期性设置'
      OnShow = tsPeriodOptionShow
      object lblRunTime: TLabel
        Left = 8
        Top = 9
        Width = 52
        Height = 13
        Caption = '运行时间'
      end
      object sePeriodHour: TSpinEdit
        Left = 64
        Top = 4
        Width = 40
        Height = 22
        MaxLength = 2
        MaxValue = 23
        MinValue = 0
        TabOrder = 0
        Value = 0
        OnExit = sePeriodHourExit
      end
      object lblPeriodHour: TLabel
        Left = 106
        Top = 9
        Width = 13
        Height = 13
        Caption = '时'
      end
      object sePeriodMin: TSpinEdit
        Left = 124
        Top = 4
        Width = 40
        Height = 22
        MaxLength = 2
        MaxValue = 59
        MinValue = 0
        TabOrder = 1
        Value = 0
        OnExit = sePeriodHourExit
      end
      object lblPeriodMin: TLabel
        Left = 166
        Top = 9
        Width = 13
        Height = 13
        Caption = '分'
      end
      object gbCycleStyle: TGroupBox
        Left = 4
        Top = 28
        Width = 360
        Height = 96
        Caption = '循环模式'
        TabOrder = 2
        object rdoEveryday: TQmRadioButton
          Left = 8
          Top = 16
          Width = 90
          Height = 17
          Caption = '每天'
          TabOrder = 0
          Checked = True
          OnClick = rdoEverydayClick
        end
        object rdoEveryWeek: TQmRadioButton
          Left = 8
          Top = 34
          Width = 90
          Height = 17
          Caption = '每周'
          TabOrder = 1
          OnClick = rdoEveryWeekClick
        end
        object rdoEveryMonth: TQmRadioButton
          Left = 8
          Top = 52
          Width = 90
          Height = 17
          Caption = '每月'
          TabOrder = 2
          OnClick = rdoEveryMonthClick
        end
        object rbEveryHour: TQmRadioButton
          Left = 8
          Top = 70
          Width = 90
          Height = 17
          Caption = '每小时'
          TabOrder = 3
          OnClick = rbEveryHourClick
        end
        object pnDay: TPanel
          Left = 110
          Top = 13
          Width = 244
          Height = 26
          BevelOuter = bvNone
          TabOrder = 4
          object lblDay1: TLabel
            Left = 0
            Top = 5
            Width = 13
            Height = 13
            Caption = '每'
          end
          object meDay: TQmSpinEdit
            Left = 16
            Top = 1
            Width = 52
            Height = 22
            MaxLength = 3
            MaxValue = 999
            MinValue = 1
            TabOrder = 0
            Value = 1
            OnExit = meDayExit
          end
          object lblDay2: TLabel
            Left = 72
            Top = 5
            Width = 13
            Height = 13
            Caption = '天'
          end
        end
        object pnWeek: TPanel
          Left = 110
          Top = 13
          Width = 244
          Height = 26
          BevelOuter = bvNone
          TabOrder = 5
          Visible = False
          object lblWeek1: TLabel
            Left = 0
            Top = 5
            Width = 60
            Height = 13
            Caption = ' 重复于每'
          end
          object meWeek: TQmSpinEdit
            Left = 62
            Top = 1
            Width = 44
            Height = 22
            MaxLength = 2
            MaxValue = 99
            MinValue = 1
            TabOrder = 0
            Value = 1
            OnExit = meDayExit
          end
          object lblWeek2: TLabel
            Left = 110
            Top = 5
            Width = 26
            Height = 13
            Caption = '周的'
          end
          object cboDayofWeek: TComboBox
            Left = 140
            Top = 1
            Width = 90
            Height = 21
            Style = csDropDownList
            Items.Strings = (
          '星期日'
          '星期一'
          '星期二'
          '星期三'
          '星期四'
          '星期五'
          '星期六')
            TabOrder = 1
          end
        end
        object pnMonth: TPanel
          Left = 110
          Top = 13
          Width = 244
          Height = 54
          BevelOuter = bvNone
          TabOrder = 6
          Visible = False
          object rdomonth_1: TQmRadioButton
            Left = 0
            Top = 4
            Width = 36
            Height = 17
            Caption = '每'
            TabOrder = 0
            Checked = True
            OnClick = rdomonth_1Click
          end
          object meMonth_M1: TQmSpinEdit
            Left = 38
            Top = 1
            Width = 44
            Height = 22
            MaxLength = 2
            MaxValue = 99
            MinValue = 1
            TabOrder = 1
            Value = 1
            OnExit = meDayExit
          end
          object lblMonth1: TLabel
            Left = 86
            Top = 5
            Width = 39
            Height = 13
            Caption = '个月的'
          end
          object meMonth_D: TQmSpinEdit
            Left = 128
            Top = 1
            Width = 44
            Height = 22
            MaxLength = 2
            MaxValue = 31
            MinValue = 1
            TabOrder = 2
            Value = 1
            OnExit = meMonth_DExit
          end
          object lblMonth2: TLabel
            Left = 176
            Top = 5
            Width = 13
            Height = 13
            Caption = '日'
          end
          object rdomonth_2: TQmRadioButton
            Left = 0
            Top = 30
            Width = 36
            Height = 17
            Caption = '每'
            TabOrder = 3
            OnClick = rdomonth_2Click
          end
          object meMonth_M2: TQmSpinEdit
            Left = 38
            Top = 27
            Width = 44
            Height = 22
            MaxLength = 2
            MaxValue = 99
            MinValue = 1
            TabOrder = 4
            Value = 1
            OnExit = meDayExit
          end
          object lblMonth3: TLabel
            Left = 86
            Top = 31
            Width = 39
            Height = 13
            Caption = '个月的'
          end
          object cbo1Month_M2: TComboBox
            Left = 128
            Top = 27
            Width = 56
            Height = 21
            Style = csDropDownList
            Items.Strings = (
          '第 1 个'
          '第 2 个'
          '第 3 个'
          '第 4 个'
          '最后')
            TabOrder = 5
          end
          object cbo2Month_M2: TComboBox
            Left = 186
            Top = 27
            Width = 58
            Height = 21
            Style = csDropDownList
            Items.Strings = (
          '星期日'
          '星期一'
          '星期二'
          '星期三'
          '星期四'
          '星期五'
          '星期六')
            TabOrder = 6
          end
        end
        object pnEveryHour: TPanel
          Left = 103
          Top = 70
          Width = 250
          Height = 24
          BevelOuter = bvNone
          TabOrder = 7
          Visible = False
          object lblHour1: TLabel
            Left = 0
            Top = 5
            Width = 26
            Height = 13
            Caption = '每隔'
          end
          object edEveryHour: TQmEdit
            Left = 30
            Top = 1
            Width = 52
            Height = 21
            MaxLength = 6
            TabOrder = 0
            Text = '1'
            OnExit = edEveryHourExit
            OnKeyPress = edEveryHourKeyPress
          end
          object lblHour2: TLabel
            Left = 86
            Top = 5
            Width = 104
            Height = 13
            Caption = '小时处理一次数据'
          end
        end
      end
      object gbCycleRang: TGroupBox
        Left = 4
        Top = 126
        Width = 360
        Height = 72
        Caption = '循环范围'
        TabOrder = 3
        object lblPeriod11: TDBLabel
          Left = 8
          Top = 19
          Width = 52
          Height = 13
          Caption = '开始日期'
          FocusControl = meStartDate
        end
        object meStartDate: TMaskEdit
          Left = 64
          Top = 15
          Width = 84
          Height = 21
          TabOrder = 0
        end
        object btnStartDate: TF2Button
          Left = 150
          Top = 15
          Width = 21
          Height = 21
          Hint = '日期快手'
          F2Control = meStartDate
          GlyphIndex = 9
        end
        object rbCycleRang_1: TQmRadioButton
          Left = 190
          Top = 17
          Width = 150
          Height = 17
          Caption = '没有退出日期'
          TabOrder = 1
          Checked = True
          OnClick = rbCycleRang_1Click
        end
        object rbCycleRang_2: TQmRadioButton
          Left = 8
          Top = 45
          Width = 60
          Height = 17
          Caption = '在反复'
          TabOrder = 2
          OnClick = rbCycleRang_2Click
        end
        object meCycleRang_2: TQmSpinEdit
          Left = 70
          Top = 42
          Width = 46
          Height = 22
          MaxLength = 3
          MaxValue = 999
          MinValue = 1
          TabOrder = 3
          Value = 1
          OnChange = meCycleRang_2Change
          OnExit = meDayExit
        end
        object lblCycleRang2: TLabel
          Left = 120
          Top = 46
          Width = 52
          Height = 13
          Caption = '次后退出'
        end
        object rbCycleRang_3: TQmRadioButton
          Left = 190
          Top = 45
          Width = 76
          Height = 17
          Caption = '退出日期'
          TabOrder = 4
          OnClick = rbCycleRang_3Click
        end
        object meEndDate: TMaskEdit
          Left = 266
          Top = 42
          Width = 70
          Height = 21
          TabOrder = 5
          OnChange = meEndDateChange
          OnExit = meEndDateExit
        end
        object btnEndDate: TF2Button
          Left = 338
          Top = 42
          Width = 21
          Height = 21
          Hint = '日期快手'
          F2Control = meEndDate
          GlyphIndex = 9
        end
      end
      object gbDynamicFields: TGroupBox
        Left = 4
        Top = 200
        Width = 360
        Height = 118
        Caption = '变动字段'
        TabOrder = 4
        object lblCondition2: TLabel
          Left = 8
          Top = 20
          Width = 70
          Height = 13
          Caption = '   条件:'
        end
        object cbocondition: TComboBox
          Left = 80
          Top = 16
          Width = 200
          Height = 21
          Style = csDropDownList
          Items.Strings = (
)
          TabOrder = 0
          OnChange = cboconditionChange
        end
        object pnEdit: TPanel
          Left = 4
          Top = 40
          Width = 352
          Height = 44
          BevelOuter = bvNone
          TabOrder = 1
          object lblChangeRunDay: TLabel
            Left = 102
            Top = 2
            Width = 80
            Height = 13
            Caption = '=预定运行日'
          end
          object edChangeDate: TBitCheckBox
            Left = 2
            Top = 21
            Width = 98
            Height = 17
            Caption = '变动日期'
            TabOrder = 0
            OnClick = edChangeDateClick
          end
          object seDay1: TSpinEdit
            Left = 102
            Top = 18
            Width = 44
            Height = 22
            MaxLength = 3
            MaxValue = 99
            MinValue = -99
            TabOrder = 1
            Value = 0
            Enabled = False
            OnChange = seDayChange
            OnEnter = seDayEnter
            OnExit = seDayExit
          end
          object cboDay1: TComboBox
            Left = 148
            Top = 18
            Width = 44
            Height = 21
            Style = csDropDownList
            Items.Strings = (
          '周'
          '月')
            TabOrder = 2
            Enabled = False
            OnChange = seDayChange
            OnEnter = seDayEnter
          end
          object cboDay2: TComboBox
            Left = 194
            Top = 18
            Width = 80
            Height = 21
            Style = csDropDownList
            Items.Strings = (
          '加/减'
          '第一天'
          '最后一天')
            TabOrder = 3
            Enabled = False
            OnChange = cboDay2Change
            OnEnter = seDayEnter
          end
          object seDay2: TSpinEdit
            Left = 276
            Top = 18
            Width = 48
            Height = 22
            MaxLength = 4
            MaxValue = 999
            MinValue = -999
            TabOrder = 4
            Value = 0
            Enabled = False
            OnChange = seDayChange
            OnEnter = seDayEnter
            OnExit = seDayExit
          end
          object lblChangeDay: TLabel
            Left = 328
            Top = 22
            Width = 13
            Height = 13
            Caption = '天'
          end
        end
        object pnSp: TPanel
          Left = 4
          Top = 40
          Width = 352
          Height = 74
          BevelOuter = bvNone
          TabOrder = 2
          Visible = False
          object lblSpRunDay: TLabel
            Left = 102
            Top = 2
            Width = 80
            Height = 13
            Caption = '=预定运行日'
          end
          object spChangeDate_B: TBitCheckBox
            Left = 2
            Top = 21
            Width = 98
            Height = 17
            Caption = '变动起始日期'
            TabOrder = 0
            OnClick = spChangeDate_BClick
          end
          object seDay_B1: TSpinEdit
            Left = 102
            Top = 18
            Width = 44
            Height = 22
            MaxLength = 3
            MaxValue = 99
            MinValue = -99
            TabOrder = 1
            Value = 0
            Enabled = False
            OnChange = seDayChange
            OnEnter = seDayEnter
            OnExit = seDayExit
          end
          object cboDay_B1: TComboBox
            Left = 148
            Top = 18
            Width = 44
            Height = 21
            Style = csDropDownList
            Items.Strings = (
          '周'
          '月')
            TabOrder = 2
            Enabled = False
            OnChange = seDayChange
            OnEnter = seDayEnter
          end
          object cboDay_B2: TComboBox
            Left = 194
            Top = 18
            Width = 80
            Height = 21
            Style = csDropDownList
            Items.Strings = (
          '加/减'
          '第一天'
          '最后一天')
            TabOrder = 3
            Enabled = False
            OnChange = cboDay_B2Change
            OnEnter = seDayEnter
          end
          object seDay_B2: TSpinEdit
            Left = 276
            Top = 18
            Width = 48
            Height = 22
            MaxLength = 4
            MaxValue = 999
            MinValue = -999
            TabOrder = 4
            Value = 0
            Enabled = False
            OnChange = seDayChange
            OnEnter = seDayEnter
            OnExit = seDayExit
          end
          object lblChangeDay_B: TLabel
            Left = 328
            Top = 22
            Width = 13
            Height = 13
            Caption = '天'
          end
          object spChangeDate_E: TBitCheckBox
            Left = 2
            Top = 49
            Width = 98
            Height = 17
            Caption = '变动截止日期'
            TabOrder = 5
            OnClick = spChangeDate_EClick
          end
          object seDay_E1: TSpinEdit
            Left = 102
            Top = 46
            Width = 44
            Height = 22
            MaxLength = 3
            MaxValue = 99
            MinValue = -99
            TabOrder = 6
            Value = 0
            Enabled = False
            OnChange = seDayChange
            OnEnter = seDayEnter
            OnExit = seDayExit
          end
          object cboDay_E1: TComboBox
            Left = 148
            Top = 46
            Width = 44
            Height = 21
            Style = csDropDownList
            Items.Strings = (
          '周'
          '月')
            TabOrder = 7
            Enabled = False
            OnChange = seDayChange
            OnEnter = seDayEnter
          end
          object cboDay_E2: TComboBox
            Left = 194
            Top = 46
            Width = 80
            Height = 21
            Style = csDropDownList
            Items.Strings = (
          '加/减'
          '第一天'
          '最后一天')
            TabOrder = 8
            Enabled = False
            OnChange = cboDay_E2Change
            OnEnter = seDayEnter
          end
          object seDay_E2: TSpinEdit
            Left = 276
            Top = 46
            Width = 48
            Height = 22
            MaxLength = 4
            MaxValue = 999
            MinValue = -999
            TabOrder = 9
            Value = 0
            Enabled = False
            OnChange = seDayChange
            OnEnter = seDayEnter
            OnExit = seDayExit
          end
          object lblChangeDay_E: TLabel
            Left = 328
            Top = 50
            Width = 13
            Height = 13
            Caption = '天'
          end
        end
      end
    end
  end
  inherited Panel1: TPanel
    object btnSpd: TSpeedButton
      Left = 0
      Top = 8
      Width = 13
      Height = 25
      Caption = '▼'
      Hint = '确定后的动作'
      Visible = False
      OnClick = btnSpdClick
    end
    object btnPeriod: TSpeedButton
      Left = 8
      Top = 8
      Width = 75
      Height = 25
      AllowAllUp = True
      GroupIndex = 2
      Caption = '周期性'
      Hint = '周期性工作设置'
      OnClick = btnPeriodClick
    end
    object btnOK01: TSpeedButton
      Left = 90
      Top = 8
      Width = 23
      Height = 23
      Visible = False
      Glyph.Data = {
        36030000424D3603000000000000360000002800000010000000100000000100
        1800000000000003000000000000000000000000000000000000FF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF008000FF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FF008000008000008000FF00FFFF00FFFF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF00800000800000800000
        8000008000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FF008000008000008000008000008000008000008000FF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FF008000008000008000FF00FFFF00FF00
        8000008000008000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        008000008000FF00FFFF00FFFF00FFFF00FF008000008000008000FF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FF008000008000008000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF0080000080000080
        00FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FF008000008000008000FF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF0080
        00008000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF}
    end
    object btnOK02: TSpeedButton
      Left = 116
      Top = 8
      Width = 23
      Height = 23
      Visible = False
      Glyph.Data = {
        36030000424D3603000000000000360000002800000010000000100000000100
        1800000000000003000000000000000000000000000000000000FF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FF800000800000800000800000800000FF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF800000FF00FFFF00
        FFFF00FF800000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF008000FF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FF008000008000008000FF00FFFF00FFFF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF00800000800000800000
        8000008000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FF008000008000008000008000008000008000008000FF00FFFF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FF008000008000008000FF00FFFF00FF00
        8000008000008000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        008000008000FF00FFFF00FFFF00FFFF00FF008000008000008000FF00FFFF00
        FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FF008000008000008000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF0080000080000080
        00FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FF008000008000008000FF00FFFF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF0080
        00008000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FF800000FF00FFFF00FFFF00FF800000FF00FFFF00FFFF00FF
        FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF8000008000008000
        00800000800000FF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF
        00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FFFF00FF}
    end
  end
  object pmOKExit: TPopupMenu
    object miOKExit: TMenuItem
      Caption = '处理后直接退出作业(&C)'
      OnClick = miOKExitClick
    end
    object miOKNoExit: TMenuItem
      Caption = '处理后并不退出作业(&B)'
      OnClick = miOKNoExitClick
    end
  end
end
