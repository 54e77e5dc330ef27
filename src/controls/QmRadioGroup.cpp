/*
 * Radio group whose buttons are TQmGroupButton children built from a string list. Changes to Items
 * run ItemsChanged, which keeps ItemIndex within the list and rebuilds the buttons. UpdateButtons
 * creates or frees buttons to match, copies the captions, checks the chosen one and lays the
 * buttons out in Columns columns. A button click comes back through ButtonClick, which sets
 * ItemIndex and fires the group's Click. During loading the list and index are only stored, and
 * Loaded does the work.
 */
#include "controls/QmRadioGroup.h"

#include <algorithm>

#include "platform/forms/WidgetSet.h"

using namespace plat;

namespace qm {

PLAT_REGISTER_CLASS(TQmGroupButton, TQmRadioButton) {}

PLAT_REGISTER_CLASS(TQmRadioGroup, TCustomGroupBox) {
    b.Property("Columns", &Self::Columns, &Self::SetColumns).Default(1);
    b.Property("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1);
    b.Property("Items", &Self::Items, &Self::SetItems);
    b.Publish({"Align", "Anchors", "Caption", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled",
               "Font", "Hint", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
               "TabOrder", "TabStop", "Visible", "OnClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag",
               "OnEnter", "OnExit", "OnStartDock", "OnStartDrag"});
}

TQmGroupButton::TQmGroupButton(TComponent* owner) : TQmRadioButton(owner) {}

// The unused int separates this group-only constructor from the owner-only one; it parents the
// button to the group and wires its click to the group.
TQmGroupButton::TQmGroupButton(TQmRadioGroup* group, int) : TQmRadioButton(group) {
    fGroup = group;
    SetParent(group);
    OnClick = TNotifyEvent::Of<&TQmRadioGroup::ButtonClick>(group);
}

void TQmGroupButton::KeyPress(char& key) {
    TQmRadioButton::KeyPress(key);
    if (!fGroup) return;
    // The group hears its buttons' keys too.
    fGroup->OnKeyPress(fGroup, key);
    // Backspace and space are swallowed when the group may not be modified.
    if ((key == '\b' || key == ' ') && !fGroup->CanModify()) key = 0;
}

TQmRadioGroup::TQmRadioGroup(TComponent* owner) : TCustomGroupBox(owner), fItems(std::make_unique<TStringList>()) {
    fItems->OnChange = TNotifyEvent::Of<&TQmRadioGroup::ItemsChanged>(this);
}

// Detaches the list's change handler so the list does not call back into the group during
// destruction.
TQmRadioGroup::~TQmRadioGroup() { fItems->OnChange = {}; }

void TQmRadioGroup::ItemsChanged(TObject*) {
    if (IsLoading()) {
        fReading = true;
        return;
    }
    // With an empty list the index becomes -1.
    if (fItemIndex >= fItems->Count()) fItemIndex = fItems->Count() - 1;
    UpdateButtons();
}

void TQmRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    if (fItemIndex >= fItems->Count()) fItemIndex = fItems->Count() - 1;
    UpdateButtons();
}

void TQmRadioGroup::SetButtonCount(int n) {
    // Buttons are only added or freed at the end, so a button's position in fButtons is its item
    // index.
    while (static_cast<int>(fButtons.size()) < n) {
        auto* b = new TQmGroupButton(this, 0);
        b->AfterConstruction();
        fButtons.push_back(b);
    }
    while (static_cast<int>(fButtons.size()) > n) {
        TQmGroupButton* b = fButtons.back();
        fButtons.pop_back();
        b->Free();
    }
}

void TQmRadioGroup::UpdateButtons() {
    SetButtonCount(fItems->Count());
    for (int i = 0; i < ButtonCount(); ++i) fButtons[i]->SetCaption(fItems->Strings(i));
    if (fItemIndex >= 0 && fItemIndex < ButtonCount()) {
        // fUpdating keeps this check from going through ButtonClick, so rebuilding the items fires
        // no Click.
        fUpdating = true;
        fButtons[fItemIndex]->SetChecked(true);
        fUpdating = false;
    }
    ArrangeButtons();
}

void TQmRadioGroup::ArrangeButtons() {
    if (IsLoading() || fButtons.empty()) return;  // no items: nothing to divide among rows
    const int n = ButtonCount();
    // Items fill columns from top to bottom. Example: 5 items in 2 columns give 3 rows, with items
    // 0 to 2 in the first column and items 3 and 4 in the second.
    const int rows = (n + fColumns - 1) / fColumns;
    const int width = (fWidth - 10) / fColumns;
    const int t = WidgetSet().TextHeight(*fFont, "0");
    const int usable = fHeight - t - 5;
    const int height = usable / rows;
    // Example: height 100 and text height 13 leave 82 usable pixels. Three rows get 27 each, and
    // the 1 pixel left over halves to 0, so the first row starts at 14.
    const int top = (usable % rows) / 2 + t + 1;
    for (int i = 0; i < n; ++i) {
        const int column = i / rows, row = i % rows;
        int x = column * width + 8;
        // Right-to-left mirrors each column. Example: width 210 and column width 100 put the first
        // column at 210 - 8 - 100 = 102.
        if (IsRightToLeft()) x = fWidth - x - width;
        fButtons[i]->SetBounds(x, row * height + top, width, height);
        fButtons[i]->SetVisible(true);
    }
}

void TQmRadioGroup::SetItemIndex(int index) {
    if (IsLoading()) {
        fItemIndex = index;
        return;
    }
    // With no buttons the range is -1 to -1, so any index becomes -1.
    index = std::clamp(index, -1, ButtonCount() - 1);
    if (index == fItemIndex) return;
    if (fItemIndex >= 0 && fItemIndex < ButtonCount()) fButtons[fItemIndex]->SetChecked(false);
    fItemIndex = index;
    // Checking the button in code clicks it, and its click is the group's click: handlers that
    // follow the group's choice run for a choice made in code too. Only the group's own updates
    // (its items changed) check a button without a click.
    if (fItemIndex >= 0) fButtons[fItemIndex]->SetChecked(true);
}

void TQmRadioGroup::SetColumns(int c) {
    // Column counts outside 1 to 16 are pulled to the nearest end.
    c = std::clamp(c, 1, 16);
    if (c == fColumns) return;
    fColumns = c;
    ArrangeButtons();
}

void TQmRadioGroup::ButtonClick(TObject* sender) {
    if (fUpdating) return;
    // A sender that is not one of the group's buttons is ignored.
    auto it = std::find(fButtons.begin(), fButtons.end(), sender);
    if (it == fButtons.end()) return;
    fItemIndex = static_cast<int>(it - fButtons.begin());
    Changed(TPeerChange::Style);
    Click();
}

void TQmRadioGroup::Resize() {
    TCustomGroupBox::Resize();
    ArrangeButtons();
}

void TQmRadioGroup::FontChanged() {
    TCustomGroupBox::FontChanged();
    ArrangeButtons();
}

void TQmRadioGroup::EnabledChanged() {
    TCustomGroupBox::EnabledChanged();
    for (TQmGroupButton* b : fButtons) b->SetEnabled(fEnabled);
}

}  // namespace qm
