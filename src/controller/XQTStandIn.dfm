inherited frmXQTStandIn: TfrmXQTStandIn
  Caption = 'frmXQTStandIn'
end
