/*
 * Keeps a label next to a windowed control and, when that control is data-bound, titles it with
 * the bound field's display label. Setting FocusControl, AutoAlign, Pos or Gap ends in the same
 * two steps. RefreshCaption reads the control's DataSource, that source's DataSet and the
 * DataField name through run-time type information. PlaceBesideControl then computes the label's
 * bounds from the control's rectangle. Both steps do nothing without a control, and the placement
 * also needs AutoAlign.
 */
#include "controls/DBLabel.h"

#include <algorithm>

#include "platform/widgets/Dialogs.h"
#include "platform/core/SysUtils.h"
#include "platform/classes/TypInfo.h"
#include "platform/widgets/DB.h"

using namespace plat;

namespace plat {
PLAT_DEFINE_ENUM(qm::TPos, "psTop", "psLeft", "psRight", "psBottom")
}

namespace qm {

// The defaults here (AutoAlign and AutoCaption on, psLeft, Gap 4) match the field initializers in
// the class.
PLAT_REGISTER_CLASS(TDBLabel, TLabel) {
    b.Property("FocusControl", &Self::FocusControl, &Self::SetFocusControl);
    b.Property("AutoAlign", &Self::AutoAlign, &Self::SetAutoAlign).Default(1);
    b.Property("AutoCaption", &Self::AutoCaption, &Self::SetAutoCaption).Default(1);
    b.Property("Pos", &Self::Pos, &Self::SetPos).Default(psLeft);
    b.Property("Gap", &Self::Gap, &Self::SetGap).TypeName("Byte").Default(4);
}

TDBLabel::TDBLabel(TComponent* owner) : TLabel(owner) { SetCaption("挂靠标签"); }

// A null control clears the binding without the duplicate search. Setting the control already held
// returns before anything is refreshed. The search covers only the components listed by the
// parent.
void TDBLabel::SetFocusControl(TWinControl* c) {
    if (c) {
        if (c == fFocusControl) return;
        if (fParent) {
            for (TComponent* comp : fParent->ComponentList()) {
                auto* other = dynamic_cast<TDBLabel*>(comp);
                if (other && other != this && other->FocusControl() == c) {
                    MessageDlg("不能同时有两个 DBLabel 指到同一个 Control.", mtError, {mbOK});
                    return;
                }
            }
        }
    }
    TLabel::SetFocusControl(c);
    if (!c) return;
    // Store, refresh the caption, then place: the caption follows the field also when the label
    // does not place itself.
    RefreshCaption();
    PlaceBesideControl();
}

void TDBLabel::SetAutoAlign(bool v) {
    fAutoAlign = v;
    AlignToControl();
}

void TDBLabel::SetPos(TPos p) {
    fPos = p;
    AlignToControl();
}

void TDBLabel::SetGap(uint8_t g) {
    fGap = g;
    AlignToControl();
}

void TDBLabel::RefreshCaption() {
    if (!fAutoCaption || !fFocusControl) return;
    try {
        // Each link is looked up by name on the run-time class, so any control with a class-typed
        // DataSource property qualifies; a missing or null link leaves the caption as it is.
        const TPropInfo* p = fFocusControl->ClassType()->FindProperty("DataSource");
        if (!p || p->PropType->Kind != tkClass) return;
        TObject* source = GetObjectProp(fFocusControl, p);
        if (!source) return;
        const TPropInfo* dsp = source->ClassType()->FindProperty("DataSet");
        TObject* dataSet = dsp ? GetObjectProp(source, dsp) : nullptr;
        if (!dataSet) return;
        const std::string field = GetStrProp(fFocusControl, "DataField");
        auto* ds = dynamic_cast<TDataSet*>(dataSet);
        TField* f = ds ? ds->FindField(field) : nullptr;
        if (f) SetCaption(f->DisplayLabel());
    } catch (const std::exception&) {
        // No such field (or anything else on the way): the caption stays.
    }
}

void TDBLabel::AlignToControl() {
    if (!fFocusControl || !fAutoAlign) return;
    RefreshCaption();
    PlaceBesideControl();
}

void TDBLabel::PlaceBesideControl() {
    if (!fFocusControl || !fAutoAlign) return;
    const TWinControl& c = *fFocusControl;
    int left = fLeft, top = fTop;
    const int w = fWidth, h = fHeight;
    // Centres the label vertically on the control, or lines up the tops when the heights match.
    // Example: control Top 50 and Height 21 with a label 13 high gives 50 + 10 - 6 = 54.
    auto besideTop = [&] { return h == c.Height() ? c.Top() : std::max(0, c.Top() + c.Height() / 2 - h / 2); };
    switch (fPos) {
        case psTop:
            left = c.Left();
            top = std::max(0, c.Top() - h - fGap);
            break;
        case psLeft:
            top = besideTop();
            // Example: control Left 100, label width 40 and Gap 4 give 56. A control closer to the
            // edge than the label's width plus Gap puts the label at 0.
            left = std::max(0, c.Left() - w - fGap);
            break;
        case psRight:
            top = besideTop();
            left = std::max(0, c.Left() + c.Width() + fGap);
            break;
        case psBottom:
            left = c.Left();
            top = std::max(0, c.Top() + c.Height() + fGap);
            break;
    }
    SetBounds(left, top, w, h);
}

}  // namespace qm
