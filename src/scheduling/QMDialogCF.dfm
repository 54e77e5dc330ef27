inherited frmQMDialog: TfrmQMDialog
  BorderStyle = bsDialog
  Caption = 'frmQMDialog'
  ClientHeight = 322
  ClientWidth = 394
  Font.Height = -12
  Font.Name = '宋体'
  KeyPreview = True
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  OnKeyPress = FormKeyPress
  OnShow = FormShow
end
