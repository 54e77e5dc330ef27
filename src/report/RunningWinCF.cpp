#include "report/RunningWinCF.h"

using namespace plat;

namespace qm {

PLAT_REGISTER_CLASS(TfrmRunningWinC, TQMForm) {
    b.Field("Label1", &Self::Label1);
    b.Field("Animate1", &Self::Animate1);
}

TfrmRunningWinC::TfrmRunningWinC(TComponent* owner) : TQMForm(owner) {}

void TfrmRunningWinC::ShowRunning() {
    Show();
    Update();  // paint now: the caller is about to block the loop
    Animate1->SetActive(true);
}

}  // namespace qm
