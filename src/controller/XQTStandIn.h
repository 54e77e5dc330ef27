#pragma once
// The option form the module creates until the report's own form is part of it: a plain
// TfrmBaseGene descendant whose component name (frmXQTStandIn) belongs to program XQTR37, so a
// host can load, initialise, show and free the module end to end.
#include "optionform/BaseGene.h"

namespace qm {

class TfrmXQTStandIn : public TfrmBaseGene {
    PLAT_CLASS(TfrmXQTStandIn)
    explicit TfrmXQTStandIn(plat::TComponent* owner) : TfrmBaseGene(owner) {}
    // Connects to the report server object, as every report form does.
    void PrepareConnection(plat::TSocketConnection* Connection) override;
};

}  // namespace qm
