/*
 * Prepares the connection as the base form does, then sets its server name to ReportServerClass.
 */
#include "controller/XQTStandIn.h"

namespace qm {

PLAT_REGISTER_CLASS(TfrmXQTStandIn, TfrmBaseGene) {}

void TfrmXQTStandIn::PrepareConnection(plat::TSocketConnection* Connection) {
    TfrmBaseGene::PrepareConnection(Connection);
    Connection->SetServerName(ReportServerClass);
}

}  // namespace qm
