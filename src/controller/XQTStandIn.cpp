#include "controller/XQTStandIn.h"

namespace qm {

PLAT_REGISTER_CLASS(TfrmXQTStandIn, TfrmBaseGene) {}

}  // namespace qm
