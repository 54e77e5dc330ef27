#pragma once
// TfrmRunningWinC: the small borderless window that says a report is being opened. The report
// forms show it (owned by themselves, centred on them) before calls that block the user-interface
// thread for a while (the report's server module, the queue manager), so it is painted at once
// rather than when the loop next runs.
#include "environment/QMForm.h"
#include "platform/widgets/Animate.h"
#include "platform/widgets/StdCtrls.h"

namespace qm {

class TfrmRunningWinC : public TQMForm {
    PLAT_CLASS(TfrmRunningWinC)
    explicit TfrmRunningWinC(plat::TComponent* owner);

    plat::TLabel* Label1 = nullptr;
    plat::TAnimate* Animate1 = nullptr;

    // Shows the window, paints it at once and starts the animation.
    void ShowRunning();
};

}  // namespace qm
