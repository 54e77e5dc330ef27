/*
 * Implements the common controls: a tab strip, a page control that shows one tab sheet at a time,
 * a tool bar that lays out tool buttons in flowing rows, a status bar of panels, and a tree view.
 * Page control and sheets keep each other up to date: a sheet joins by being parented to the
 * control, and the control rebuilds its tab strings from the sheets whose tabs are visible. Tree
 * nodes live in one collection in pre-order, so the collection index is the display order. They
 * also link to their parent and list their children, and every insert, delete and sort must keep
 * both views in step. The node tree can be streamed to and from a compact binary form.
 */
#include "platform/widgets/ComCtrls.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/core/Utf8.h"
#include "platform/forms/DfmReader.h"

namespace plat {

PLAT_DEFINE_ENUM(TTabPosition, "tpTop", "tpBottom", "tpLeft", "tpRight")
PLAT_DEFINE_ENUM(TTabStyle, "tsTabs", "tsButtons", "tsFlatButtons")
PLAT_DEFINE_ENUM(TToolButtonStyle, "tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider")
PLAT_DEFINE_ENUM(TEdgeBorder, "ebLeft", "ebTop", "ebRight", "ebBottom")
PLAT_DEFINE_SET(TEdgeBorders, TEdgeBorder)
PLAT_DEFINE_ENUM(TStatusPanelStyle, "psText", "psOwnerDraw")
PLAT_DEFINE_ENUM(TStatusPanelBevel, "pbNone", "pbLowered", "pbRaised")

namespace {
// A local two-value border-style enum for the tree view's BorderStyle property, built once on
// first use.
const TTypeInfo* TypeBorderStyleCC() {
    static const TTypeInfo* t = MakeEnumType("TBorderStyle", {"bsNone", "bsSingle"});
    return t;
}
// Moves the free notification from the old image list to the new one, so the owner's Notification
// can clear the pointer if the list it holds is freed.
void SwapRef(TComponent* self, TCustomImageList*& slot, TCustomImageList* v) {
    if (slot) slot->RemoveFreeNotification(self);
    slot = v;
    if (v) v->FreeNotification(self);
}
}  // namespace

// ---- Tab control ---------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCustomTabControl, TWinControl) {
    // Declared here but left unpublished; TTabControl and TPageControl publish the ones they show.
    b.Property("HotTrack", &Self::HotTrack, &Self::SetHotTrack).Default(0).Unpublished();
    b.Property("Images", &Self::Images, &Self::SetImages).Unpublished();
    b.Property("MultiLine", &Self::MultiLine, &Self::SetMultiLine).Default(0).Unpublished();
    b.Property("OwnerDraw", &Self::OwnerDraw, &Self::SetOwnerDraw).Default(0).Unpublished();
    b.Property("RaggedRight", &Self::RaggedRight, &Self::SetRaggedRight).Default(0).Unpublished();
    b.Property("ScrollOpposite", &Self::ScrollOpposite, &Self::SetScrollOpposite).Default(0).Unpublished();
    b.Property("Style", &Self::Style, &Self::SetStyle).Default(tsTabs).Unpublished();
    b.Property("TabHeight", &Self::TabHeight, &Self::SetTabHeight).TypeName("Smallint").Default(0).Unpublished();
    b.Property("TabIndex", &Self::TabIndex, &Self::SetTabIndex).Default(-1).Unpublished();
    b.Property("TabPosition", &Self::TabPosition, &Self::SetTabPosition).Default(tpTop).Unpublished();
    b.Property("Tabs", &Self::Tabs, &Self::SetTabs).Unpublished();
    b.Property("TabWidth", &Self::TabWidth, &Self::SetTabWidth).TypeName("Smallint").Default(0).Unpublished();
    b.Event("OnChange", &Self::OnChange).Unpublished();
    b.Event("OnChanging", &Self::OnChanging).Unpublished();
    b.Event("OnDrawTab", &Self::OnDrawTab).Unpublished();
    b.Event("OnGetImageIndex", &Self::OnGetImageIndex).Unpublished();
}

PLAT_REGISTER_CLASS(TTabControl, TCustomTabControl) {
    b.Publish({"Align", "Anchors", "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "HotTrack", "Images",
               "MultiLine", "OwnerDraw", "ParentFont", "ParentShowHint", "PopupMenu", "RaggedRight",
               "ScrollOpposite", "ShowHint", "Style", "TabHeight", "TabOrder", "TabPosition", "Tabs", "TabIndex",
               "TabStop", "TabWidth", "Visible", "OnChange", "OnChanging", "OnDragDrop", "OnDragOver", "OnDrawTab",
               "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnGetImageIndex", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnResize", "OnStartDock", "OnStartDrag"});
}

// Any edit of the tab strings goes through TabsChanged, which keeps the selected index in range
// and redoes the layout.
TCustomTabControl::TCustomTabControl(TComponent* owner) : TWinControl(owner) {
    fTabs = std::make_unique<TStringList>();
    fTabs->OnChange = TNotifyEvent::Of<&TCustomTabControl::TabsChanged>(this);
    fCanvas = std::make_unique<TCanvas>();
    fWidth = 289;
    fHeight = 193;
    fTabStop = true;
    fControlStyle.Include(csAcceptsControls);
}

// Clears the string list's handler so the list calls nothing back into this control while it is
// torn down.
TCustomTabControl::~TCustomTabControl() { fTabs->OnChange.Clear(); }

void TCustomTabControl::TabsChanged(TObject*) {
    // Deleting tabs can leave the index past the end; it moves to the last tab, or to -1 once none
    // are left.
    if (fTabIndex >= fTabs->Count()) fTabIndex = fTabs->Count() - 1;
    Realign();
    Invalidate();
}

void TCustomTabControl::SetTabIndex(int v) {
    // An out-of-range index means no selection rather than being clamped. For example, setting 5
    // with three tabs gives -1.
    if (v < -1 || v >= fTabs->Count()) v = -1;
    if (v == fTabIndex) return;
    fTabIndex = v;
    Invalidate();
}

void TCustomTabControl::SetTabHeight(int v) {
    // 0 means automatic height (see TabsHeight). The display area depends on the height, so the
    // children are realigned.
    fTabHeight = std::max(0, v);
    Realign();
}
void TCustomTabControl::SetTabWidth(int v) {
    fTabWidth = std::max(0, v);
    Invalidate();
}
void TCustomTabControl::SetImages(TCustomImageList* v) {
    SwapRef(this, fImages, v);
    Realign();
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == fImages) fImages = nullptr;
}

int TCustomTabControl::TabsHeight() const {
    // Automatic height is the font's line height plus 6, raised to the image height plus 4 when an
    // image list is set.
    if (fTabHeight > 0) return fTabHeight;
    int h = WidgetSet().TextHeight(*fFont, "Wg") + 6;
    if (fImages) h = std::max(h, fImages->Height() + 4);
    return h;
}

// Tabs sit in a single row starting at (2, 2), each either the fixed width or its text width plus
// 12, with room for an image when automatic. For example, texts 30 and 40 wide, no images: tab 0
// is 42 wide at x=2, so tab 1 spans x 44 to 96.
TRect TCustomTabControl::TabRect(int index) const {
    // Out-of-range indexes give an empty rectangle, which contains no point.
    if (index < 0 || index >= fTabs->Count()) return {};
    int x = 2;
    int h = TabsHeight();
    for (int i = 0; i <= index; ++i) {
        int w = fTabWidth > 0 ? fTabWidth : WidgetSet().TextWidth(*fFont, StripHotkey(fTabs->Get(i))) + 12;
        if (fTabWidth == 0 && fImages) w += fImages->Width() + 4;
        if (i == index) return {x, 2, x + w, 2 + h};
        x += w;
    }
    return {};
}

int TCustomTabControl::IndexOfTabAt(int x, int y) const {
    for (int i = 0; i < fTabs->Count(); ++i)
        if (TabRect(i).Contains({x, y})) return i;
    return -1;
}

TRect TCustomTabControl::DisplayRect() const {
    // Child pages sit below the tab row with a 4-pixel inset. Without tabs the area starts 4
    // pixels from the top.
    int top = fTabs->Count() > 0 ? TabsHeight() + 2 : 0;
    TRect r{4, top + 4, fWidth - 4, fHeight - 4};
    // A control too small for the inset gets a zero-sized area instead of a reversed one.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

bool TCustomTabControl::CanChange() {
    // The change goes ahead unless an OnChanging handler sets allow to false.
    bool allow = true;
    OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change() { OnChange(this); }

int TCustomTabControl::GetImageIndex(int tabIndex) {
    // Unless a handler changes it, each tab shows the image with its own index.
    int image = tabIndex;
    OnGetImageIndex(this, tabIndex, image);
    return image;
}

void TCustomTabControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
    // An OnDrawTab handler takes over the drawing of the tab completely.
    if (OnDrawTab.Assigned()) {
        OnDrawTab(this, tabIndex, rect, active);
        return;
    }
    TCanvas* c = Canvas();
    // Default drawing needs a canvas attached to a drawing engine; without one nothing is drawn.
    if (!c || !c->HasEngine()) return;
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(rect);
    TRect r = rect;
    c->Font()->Assign(fFont.get());
    c->Brush()->SetStyle(bsClear);
    c->DrawText(fTabs->Get(tabIndex), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c->Brush()->SetStyle(bsSolid);
}

void TCustomTabControl::PaintTabs(TCanvas* canvas) {
    // fPaintCanvas is set only while the tabs are being drawn and cleared on every way out, an
    // exception included.
    fPaintCanvas = canvas;
    try {
        for (int i = 0; i < fTabs->Count(); ++i) DrawTab(i, TabRect(i), i == fTabIndex);
    } catch (...) {
        fPaintCanvas = nullptr;
        throw;
    }
    fPaintCanvas = nullptr;
}

bool TCustomTabControl::SelectTab(int index) {
    // No events fire for a click on the current tab or outside the tab list.
    if (index < 0 || index >= fTabs->Count() || index == fTabIndex) return false;
    if (!CanChange()) return false;
    // Order: OnChanging may veto, then the index changes, then OnChange reports it.
    SetTabIndex(index);
    Change();
    return true;
}

void TCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The watch tells whether a change handler freed the control, so the base handler is called
    // only while it is still alive.
    TComponentWatch w(this);
    if (button == mbLeft) {
        int i = IndexOfTabAt(x, y);
        if (i >= 0) SelectTab(i);
    }
    if (w.Target) TWinControl::MouseDown(button, shift, x, y);
}

// ---- Tab sheets and the page control -------------------------------------------------------------

PLAT_REGISTER_CLASS(TTabSheet, TWinControl) {
    // PageControl and PageIndex are not stored: on load, a sheet joins its control through its
    // parent, in the order the sheets are read.
    b.Property("Highlighted", &Self::Highlighted, &Self::SetHighlighted).Default(0);
    b.Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Type(TypeImageIndex()).Default(0);
    b.Property("PageControl", &Self::PageControl, &Self::SetPageControl).NotStored();
    b.Property("PageIndex", &Self::PageIndex, &Self::SetPageIndex).NotStored();
    b.Property("TabVisible", &Self::TabVisible, &Self::SetTabVisible).Default(1);
    b.Event("OnHide", &Self::OnHide);
    b.Event("OnShow", &Self::OnShow);
    b.Publish({"Caption", "DragMode", "Enabled", "Font", "Height", "Left", "ParentFont",
               "ParentShowHint", "PopupMenu", "ShowHint", "Top", "Visible", "Width", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnResize", "OnStartDrag"});
}

// Sheets fill the page control's display area and stay hidden until they become the active page.
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    fAlign = alClient;
    fVisible = false;
    fControlStyle.Include(csAcceptsControls);
}

// The sheet leaves its page control before its children go, so the control never keeps a freed
// sheet in its list.
void TTabSheet::BeforeDestruction() {
    if (fPageControl) fPageControl->RemovePage(this);
    TWinControl::BeforeDestruction();
}

void TTabSheet::SetParent(TWinControl* parent) {
    // A nested call from inside the page update below just reparents, without unregistering or
    // registering the sheet again.
    if (fSettingParent) {
        TWinControl::SetParent(parent);
        return;
    }
    fSettingParent = true;
    try {
        // Leaving a page control takes the sheet out of its list first; joining a new one
        // registers it there after the reparent.
        if (fPageControl && fPageControl != parent) fPageControl->RemovePage(this);
        TWinControl::SetParent(parent);
        if (auto* pc = dynamic_cast<TPageControl*>(parent); pc && fPageControl != pc) pc->InsertPage(this);
    } catch (...) {
        // The guard is reset on every way out, an exception included, so a failed reparent does
        // not block later ones.
        fSettingParent = false;
        throw;
    }
    fSettingParent = false;
}

void TTabSheet::SetPageControl(TPageControl* v) {
    if (v == fPageControl) return;
    // Joining a page control goes through reparenting; null detaches the sheet.
    SetParent(v);
}

int TTabSheet::PageIndex() const {
    if (!fPageControl) return -1;
    // The sheet's place in the control's page list; the order of tabs follows it.
    auto& p = fPageControl->fPages;
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

void TTabSheet::SetPageIndex(int v) {
    if (!fPageControl) return;
    auto& p = fPageControl->fPages;
    int cur = PageIndex();
    // Out-of-range targets are clamped. For example, moving a sheet to 9 among four pages puts it
    // last, at 3.
    v = std::clamp(v, 0, static_cast<int>(p.size()) - 1);
    if (v == cur) return;
    p.erase(p.begin() + cur);
    p.insert(p.begin() + v, this);
    fPageControl->UpdateTabs();
}

// Counts only the sheets before this one whose tabs are visible. For example, with pages A, B and
// C where B's tab is hidden, C has tab index 1. A sheet with a hidden tab has no tab index (-1).
int TTabSheet::TabIndex() const {
    if (!fPageControl || !fTabVisible) return -1;
    int n = 0;
    for (TTabSheet* s : fPageControl->fPages) {
        if (s == this) return n;
        if (s->fTabVisible) ++n;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool v) {
    if (v == fTabVisible) return;
    fTabVisible = v;
    // Showing or hiding a tab changes both the tab strings and the tab indexes of later sheets, so
    // the tabs are rebuilt.
    if (fPageControl) fPageControl->UpdateTabs();
}

void TTabSheet::SetImageIndex(int v) {
    fImageIndex = v;
    if (fPageControl) fPageControl->Invalidate();
}

void TTabSheet::TextChanged() {
    // The caption is the tab's text, so a caption change rebuilds the tab strings.
    if (fPageControl) fPageControl->UpdateTabs();
}

void TTabSheet::DoShow() {
    // OnShow and OnHide are not raised while the form is loading.
    if (!IsLoading()) OnShow(this);
}
void TTabSheet::DoHide() {
    if (!IsLoading()) OnHide(this);
}

PLAT_REGISTER_CLASS(TPageControl, TCustomTabControl) {
    // ActivePageIndex is derived from ActivePage and is not stored; only the active sheet itself
    // is streamed.
    b.Property("ActivePage", &Self::ActivePage, &Self::SetActivePage);
    b.Property("ActivePageIndex", &Self::ActivePageIndex, &Self::SetActivePageIndex).NotStored().Unpublished();
    b.Publish({"Align", "Anchors", "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "HotTrack", "Images",
               "MultiLine", "OwnerDraw", "ParentFont", "ParentShowHint", "PopupMenu", "RaggedRight",
               "ScrollOpposite", "ShowHint", "Style", "TabHeight", "TabOrder", "TabPosition", "TabStop",
               "TabWidth", "Visible", "OnChange", "OnChanging", "OnDragDrop", "OnDragOver", "OnDrawTab",
               "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnGetImageIndex", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnResize", "OnStartDock", "OnStartDrag"});
}

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

void TPageControl::BeforeDestruction() {
    // Detaching every sheet first means a sheet that is freed later finds no page control and does
    // not call back into this one.
    for (TTabSheet* s : fPages) s->fPageControl = nullptr;
    fPages.clear();
    fActivePage = nullptr;
    TCustomTabControl::BeforeDestruction();
}

TTabSheet* TPageControl::Pages(int index) const {
    // Out-of-range indexes throw rather than returning null.
    if (index < 0 || index >= PageCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fPages[static_cast<size_t>(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
    // New sheets go to the end of the list. The free notification lets Notification drop a sheet
    // that is freed without leaving first.
    fPages.push_back(page);
    page->fPageControl = this;
    page->FreeNotification(this);
    UpdateTabs();
    // The first sheet to join becomes active, except while loading, when the stored ActivePage
    // decides. Any other sheet is hidden.
    if (!fActivePage && !IsLoading()) SetActivePage(page);
    else if (page != fActivePage) page->fVisible = false;
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(fPages.begin(), fPages.end(), page);
    if (it == fPages.end()) return;
    TTabSheet* next = nullptr;
    if (page == fActivePage) {
        // The successor is found while the sheet is still in the list, because FindNextPage uses
        // its position. With only one page it wraps back to the sheet itself, which means there is
        // no page left to show.
        next = FindNextPage(page, true, false);
        if (next == page) next = nullptr;
    }
    fPages.erase(it);
    page->fPageControl = nullptr;
    if (page == fActivePage) {
        fActivePage = nullptr;
        // During destruction no page is activated and the tabs are not rebuilt.
        if (!IsDestroying()) SetActivePage(next);
    }
    if (!IsDestroying()) UpdateTabs();
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
    TCustomTabControl::Notification(component, operation);
    if (operation == opRemove)
        if (auto* s = dynamic_cast<TTabSheet*>(component)) RemovePage(s);
}

void TPageControl::UpdateTabs() {
    // The guard stops re-entry while the tab strings are being rebuilt.
    if (fUpdatingTabs) return;
    fUpdatingTabs = true;
    // The strings are rebuilt in one batch from the sheets with visible tabs, in page order.
    fTabs->BeginUpdate();
    fTabs->Clear();
    for (TTabSheet* s : fPages)
        if (s->fTabVisible) fTabs->Add(s->Caption());
    fTabs->EndUpdate();
    // Set directly, rather than through SetTabIndex, because the rebuild may have left any value;
    // the active sheet's tab index is the right one.
    fTabIndex = fActivePage ? fActivePage->TabIndex() : -1;
    fUpdatingTabs = false;
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // Pages that belong to another control are ignored.
    if (page && page->fPageControl != this) return;
    if (page == fActivePage) return;
    TTabSheet* old = fActivePage;
    fActivePage = page;
    if (page) {
        // The new page is sized to the display area, shown and raised before the old page is
        // hidden.
        TRect r = DisplayRect();
        page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        page->SetVisible(true);
        page->BringToFront();
    }
    // An old page that has already left this control is not hidden or told here.
    if (old && old->fPageControl == this) {
        old->SetVisible(false);
        old->DoHide();
    }
    // Order: the tab index is set before OnShow, so a handler that reads the selection finds it
    // current.
    fTabIndex = page ? page->TabIndex() : -1;
    if (page) page->DoShow();
    Invalidate();
}

int TPageControl::ActivePageIndex() const { return fActivePage ? fActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v) {
    // Any out-of-range index leaves no page active.
    if (v >= 0 && v < PageCount()) SetActivePage(fPages[static_cast<size_t>(v)]);
    else SetActivePage(nullptr);
}

void TPageControl::SetTabIndex(int v) {
    // Maps a tab index to the sheet showing that tab. A negative or unmatched index changes
    // nothing.
    for (TTabSheet* s : fPages)
        if (s->TabIndex() == v && v >= 0) {
            SetActivePage(s);
            return;
        }
}

void TPageControl::Change() {
    // The tab the user picked is already in fTabIndex; bring its page up.
    TCustomTabControl::Change();
}

// Walks the page list in a circle from the current page. For example, with three pages, forward
// from index 2 gives 0. With no current page, forward starts at the first page and backward at the
// last. After a full circle it may return the current page itself, and it returns null only when
// no page qualifies.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
    int n = PageCount();
    if (n == 0) return nullptr;
    int start = current ? current->PageIndex() : -1;
    if (start < 0) start = goForward ? n - 1 : 0;
    int i = start;
    for (int k = 0; k < n; ++k) {
        i = goForward ? (i + 1) % n : (i - 1 + n) % n;
        TTabSheet* s = fPages[static_cast<size_t>(i)];
        if (!checkTabVisible || s->fTabVisible) return s;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
    TTabSheet* page = FindNextPage(fActivePage, goForward, checkTabVisible);
    // The same events as a tab click: OnChanging may veto, and OnChange follows the switch.
    if (page && page != fActivePage && CanChange()) {
        SetActivePage(page);
        Change();
    }
}

void TPageControl::AlignControls(TRect& rect) {
    // Every sheet, hidden or not, gets the whole display area, so switching pages needs no new
    // layout.
    rect = DisplayRect();
    for (TTabSheet* s : fPages)
        if (s->Parent() == this) s->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void TPageControl::Loaded() {
    TCustomTabControl::Loaded();
    UpdateTabs();
    // Sheets read while loading were all hidden in InsertPage; now only the stored active page is
    // shown.
    for (TTabSheet* s : fPages) s->fVisible = s == fActivePage;
    Realign();
}

// ---- Tool bar ------------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TToolButton, TGraphicControl) {
    // Registers the streamed tool-button properties and their defaults.
    b.Property("AllowAllUp", &Self::AllowAllUp, &Self::SetAllowAllUp).Default(0);
    b.Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(0);
    b.Property("Down", &Self::Down, &Self::SetDown).Default(0);
    b.Property("DropdownMenu", &Self::DropdownMenu, &Self::SetDropdownMenu);
    b.Property("Grouped", &Self::Grouped, &Self::SetGrouped).Default(0);
    b.Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Type(TypeImageIndex()).Default(-1);
    b.Property("Indeterminate", &Self::Indeterminate, &Self::SetIndeterminate).Default(0);
    b.Property("Marked", &Self::Marked, &Self::SetMarked).Default(0);
    b.Property("MenuItem", &Self::MenuItem, &Self::SetMenuItem);
    b.Property("Style", &Self::Style, &Self::SetStyle).Default(tbsButton);
    b.Property("Wrap", &Self::Wrap, &Self::SetWrap).Default(0);
    b.Publish({"Caption", "DragCursor", "DragKind", "DragMode", "Enabled", "Height", "Hint", "Left", "ParentShowHint",
               "PopupMenu", "ShowHint", "Top", "Visible", "Width", "OnClick", "OnDragDrop", "OnDragOver",
               "OnEndDock", "OnEndDrag", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
}

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    fWidth = 23;
    fHeight = 22;
}

// A tool button belongs to a bar only while its parent is a TToolBar.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(fParent); }

// The index among the bar's tool buttons only, not among all of its controls; -1 without a bar.
int TToolButton::Index() const {
    TToolBar* tb = ToolBar();
    if (!tb) return -1;
    for (int i = 0; i < tb->ButtonCount(); ++i)
        if (tb->Buttons(i) == this) return i;
    return -1;
}

void TToolButton::SetParent(TWinControl* parent) {
    TToolBar* old = ToolBar();
    TGraphicControl::SetParent(parent);
    // Both the bar the button left and the one it joined rearrange, closing and opening the gap.
    if (old && old != parent) old->ArrangeButtons();
    if (TToolBar* tb = ToolBar()) tb->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle v) {
    if (v == fStyle) return;
    fStyle = v;
    // Style changes the width (separators and drop-down arrows), so the bar rearranges.
    if (TToolBar* tb = ToolBar()) tb->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetImageIndex(int v) {
    if (v == fImageIndex) return;
    fImageIndex = v;
    Invalidate();
}

void TToolButton::SetDown(bool v) {
    if (v == fDown) return;
    // A grouped check button cannot be raised directly unless AllowAllUp is set, so its group
    // keeps one button down. Loading may still set any stored state.
    if (!v && fGrouped && !fAllowAllUp && fStyle == tbsCheck && !IsLoading()) return;  // the group keeps one down
    fDown = v;
    if (v && fGrouped)
        if (TToolBar* tb = ToolBar()) {
            // The group: adjacent grouped check buttons.
            int i = Index();
            // The group is the run of neighbouring grouped check buttons on each side; the scan
            // stops at the first button that is not one. For example, with buttons 1 to 3 grouped
            // checks and 0 and 4 plain, pressing 2 raises 1 and 3. fDown is set directly,
            // bypassing SetDown and its group rule.
            for (int k = i - 1; k >= 0 && tb->Buttons(k)->fGrouped && tb->Buttons(k)->fStyle == tbsCheck; --k)
                tb->Buttons(k)->fDown = false;
            for (int k = i + 1; k < tb->ButtonCount() && tb->Buttons(k)->fGrouped && tb->Buttons(k)->fStyle == tbsCheck; ++k)
                tb->Buttons(k)->fDown = false;
        }
    Invalidate();
}

void TToolButton::SetWrap(bool v) {
    fWrap = v;
    // Wrap forces a row break after this button, and AutoSize changes the layout, so the bar
    // rearranges for both.
    if (TToolBar* tb = ToolBar()) tb->ArrangeButtons();
}

void TToolButton::SetAutoSize(bool v) {
    fAutoSize = v;
    if (TToolBar* tb = ToolBar()) tb->ArrangeButtons();
}

void TToolButton::SetDropdownMenu(TPopupMenu* v) {
    if (v == fDropdownMenu) return;
    // The free notification follows the menu, so Notification can clear the pointer if the menu is
    // freed.
    if (fDropdownMenu) fDropdownMenu->RemoveFreeNotification(this);
    fDropdownMenu = v;
    if (v) v->FreeNotification(this);
}

void TToolButton::SetMenuItem(TMenuItem* v) {
    if (v == fMenuItem) return;
    if (fMenuItem) fMenuItem->RemoveFreeNotification(this);
    fMenuItem = v;
    if (v) {
        v->FreeNotification(this);
        // A linked menu item supplies caption, hint and image. While loading, the values stored
        // for the button are kept instead.
        if (!IsLoading()) {
            SetCaption(v->Caption());
            SetHint(v->Hint());
            fImageIndex = v->ImageIndex();
        }
    }
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == fDropdownMenu) fDropdownMenu = nullptr;
    if (component == fMenuItem) fMenuItem = nullptr;
}

void TToolButton::TextChanged() {
    // A caption change moves other buttons only when the bar shows captions.
    if (TToolBar* tb = ToolBar())
        if (tb->ShowCaptions()) tb->ArrangeButtons();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The arrow of a drop-down button is its rightmost 12 pixels. For a 37-pixel-wide button, a
    // press at x 25 or more hits the arrow.
    fArrowPressed = button == mbLeft && fStyle == tbsDropDown && x >= fWidth - 12;
    Invalidate();  // the pressed look
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // A release outside the button clicks nothing; the arrow is up again either way.
    fArrowPressed = false;
    Invalidate();
    TGraphicControl::MouseUp(button, shift, x, y);
}

bool TToolButton::CheckMenuDropdown() {
    if (!fDropdownMenu || !Enabled()) return false;
    fDropdownMenu->SetPopupComponent(this);
    // The menu drops from the button's bottom-left corner, converted to screen coordinates.
    TPoint p = ClientToScreen({0, fHeight});
    fDropdownMenu->Popup(p.X, p.Y);
    return true;
}

void TToolButton::Click() {
    if (!Enabled()) return;
    // A press on the arrow shows the menu instead of clicking the button.
    if (fArrowPressed) {
        fArrowPressed = false;
        CheckMenuDropdown();
        return;
    }
    if (fStyle == tbsCheck) {
        // A check button toggles on click, but a grouped one without AllowAllUp stays down when
        // clicked again.
        if (fDown) {
            if (!fGrouped || fAllowAllUp) SetDown(false);
        } else {
            SetDown(true);
        }
    }
    // The watch reports if the menu item's click freed the button; OnClick then does not run.
    TComponentWatch w(this);
    if (fMenuItem) fMenuItem->Click();
    if (w.Target) TGraphicControl::Click();
}

PLAT_REGISTER_CLASS(TToolBar, TWinControl) {
    // Registers the streamed tool-bar properties; button size defaults to 23 x 22.
    b.Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(0);
    b.Property("ButtonHeight", &Self::ButtonHeight, &Self::SetButtonHeight).Default(22);
    b.Property("ButtonWidth", &Self::ButtonWidth, &Self::SetButtonWidth).Default(23);
    b.Property("DisabledImages", &Self::DisabledImages, &Self::SetDisabledImages);
    b.Property("EdgeBorders", &Self::EdgeBorders, &Self::SetEdgeBorders);
    b.Property("Flat", &Self::Flat, &Self::SetFlat).Default(0);
    b.Property("HotImages", &Self::HotImages, &Self::SetHotImages);
    b.Property("Images", &Self::Images, &Self::SetImages);
    b.Property("Indent", &Self::Indent, &Self::SetIndent).Default(0);
    b.Property("List", &Self::List, &Self::SetList).Default(0);
    b.Property("ShowCaptions", &Self::ShowCaptions, &Self::SetShowCaptions).Default(0);
    b.Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(0);
    b.Property("Wrapable", &Self::Wrapable, &Self::SetWrapable).Default(1);
    b.Publish({"Align", "Anchors", "Caption", "Color", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled",
               "Font", "Height", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder",
               "TabStop", "Visible", "OnClick", "OnDblClick", "OnDockDrop", "OnDockOver", "OnDragDrop", "OnDragOver",
               "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnGetSiteInfo", "OnMouseDown", "OnMouseMove",
               "OnMouseUp", "OnResize", "OnStartDock", "OnStartDrag", "OnUnDock"});
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    fAlign = alTop;
    fWidth = 150;
    fHeight = 29;
    fColor = clBtnFace;
    fParentColor = false;
    fControlStyle.Include(csAcceptsControls);
}

// Counts only tool buttons among the controls; other child controls are ignored.
int TToolBar::ButtonCount() const {
    int n = 0;
    for (TControl* c : fControls) n += dynamic_cast<TToolButton*>(c) ? 1 : 0;
    return n;
}

// Walks the controls and counts only tool buttons; an index past the last one throws.
TToolButton* TToolBar::Buttons(int index) const {
    int n = 0;
    for (TControl* c : fControls)
        if (auto* b = dynamic_cast<TToolButton*>(c)) {
            if (n == index) return b;
            ++n;
        }
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Sizes below 1, and indents below 0, are raised to those limits. Every layout setting rearranges
// the buttons at once.
void TToolBar::SetButtonHeight(int v) { fButtonHeight = std::max(1, v); ArrangeButtons(); }
void TToolBar::SetButtonWidth(int v) { fButtonWidth = std::max(1, v); ArrangeButtons(); }
void TToolBar::SetShowCaptions(bool v) { fShowCaptions = v; ArrangeButtons(); }
void TToolBar::SetWrapable(bool v) { fWrapable = v; ArrangeButtons(); }
void TToolBar::SetAutoSize(bool v) { fAutoSize = v; ArrangeButtons(); }
void TToolBar::SetIndent(int v) { fIndent = std::max(0, v); ArrangeButtons(); }
void TToolBar::SetImages(TCustomImageList* v) { SwapRef(this, fImages, v); Invalidate(); }
void TToolBar::SetDisabledImages(TCustomImageList* v) { SwapRef(this, fDisabledImages, v); Invalidate(); }
void TToolBar::SetHotImages(TCustomImageList* v) { SwapRef(this, fHotImages, v); Invalidate(); }

void TToolBar::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == fImages) fImages = nullptr;
    if (component == fDisabledImages) fDisabledImages = nullptr;
    if (component == fHotImages) fHotImages = nullptr;
}

void TToolBar::ArrangeButtons() {
    // Skipped while loading, since Loaded arranges once at the end. The flag stops re-entry while
    // buttons are moved.
    if (fArranging || IsLoading()) return;
    fArranging = true;
    int x = fIndent, y = 0;
    int limit = ClientWidth();
    int bottom = 0;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        // Hidden buttons take no room.
        if (!b->Visible()) continue;
        int w = fButtonWidth;
        // Separators and dividers are 8 wide. With captions shown, a button widens to its text
        // plus 8. A drop-down arrow adds 14.
        if (b->Style() == tbsSeparator || b->Style() == tbsDivider) w = 8;
        else if (fShowCaptions) w = std::max(w, WidgetSet().TextWidth(*fFont, StripHotkey(b->Caption())) + 8);
        if (b->Style() == tbsDropDown) w += 14;
        // Flow layout: a button that would pass the right edge starts a new row. The first button
        // of a row never wraps, so an over-wide button gets a row of its own. For example, with
        // width 100 and 23-pixel buttons, buttons sit at 0, 23, 46 and 69, and the fifth (92 to
        // 115) moves to x 0, y 22.
        if (fWrapable && x > fIndent && x + w > limit) {
            x = fIndent;
            y += fButtonHeight;
        }
        b->SetBounds(x, y, w, fButtonHeight);
        bottom = std::max(bottom, y + fButtonHeight);
        x += w;
        if (b->Wrap()) {
            x = fIndent;
            y += fButtonHeight;
        }
    }
    fArranging = false;
    // AutoSize fits the height to the last row plus 2; an empty bar keeps its height.
    if (fAutoSize && bottom > 0) SetHeight(bottom + 2);
}

void TToolBar::Loaded() {
    TWinControl::Loaded();
    ArrangeButtons();
}

// The width limits the rows, so every resize rearranges.
void TToolBar::Resize() {
    TWinControl::Resize();
    ArrangeButtons();
}

// ---- Status bar ----------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TStatusPanel, TCollectionItem) {
    // Registers the streamed panel properties; Bevel defaults to lowered.
    b.Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify);
    b.Property("Bevel", &Self::Bevel, &Self::SetBevel).Default(pbLowered);
    b.Property("Style", &Self::Style, &Self::SetStyle).Default(psText);
    b.Property("Text", &Self::Text, &Self::SetText);
    b.Property("Width", &Self::Width, &Self::SetWidth);
}

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}
void TStatusPanel::SetAlignment(TAlignment v) { fAlignment = v; Changed(false); }
void TStatusPanel::SetBevel(TStatusPanelBevel v) { fBevel = v; Changed(false); }
void TStatusPanel::SetStyle(TStatusPanelStyle v) { fStyle = v; Changed(false); }
void TStatusPanel::SetText(const std::string& v) {
    if (v == fText) return;
    fText = v;
    Changed(false);
}
void TStatusPanel::SetWidth(int v) {
    fWidth = v;
    // Only a width change passes true to Changed; every other property passes false.
    Changed(true);
}
void TStatusPanel::Assign(TPersistent* source) {
    auto* s = dynamic_cast<TStatusPanel*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    // All five fields are copied first, then reported with a single Changed call.
    fAlignment = s->fAlignment;
    fBevel = s->fBevel;
    fStyle = s->fStyle;
    fText = s->fText;
    fWidth = s->fWidth;
    Changed(false);
}

PLAT_REGISTER_CLASS(TStatusPanels, TOwnedCollection) {}
TStatusPanels::TStatusPanels(TStatusBar* owner) : TOwnedCollection(owner, TStatusPanel::StaticClass()), fStatusBar(owner) {}
// Panel changes from the collection are passed on to the owning bar.
void TStatusPanels::Update(TCollectionItem*) {
    if (fStatusBar) fStatusBar->PanelsChanged();
}

PLAT_REGISTER_CLASS(TStatusBar, TWinControl) {
    b.Property("AutoHint", &Self::AutoHint, &Self::SetAutoHint).Default(0);
    b.Property("Panels", &Self::Panels, &Self::SetPanels);
    b.Property("SimplePanel", &Self::SimplePanel, &Self::SetSimplePanel).Default(0);
    b.Property("SimpleText", &Self::SimpleText, &Self::SetSimpleText);
    b.Property("SizeGrip", &Self::SizeGrip, &Self::SetSizeGrip).Default(1);
    b.Event("OnDrawPanel", &Self::OnDrawPanel);
    b.Event("OnHint", &Self::OnHint);
    b.Publish({"Align", "Anchors", "Color", "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "ParentColor",
               "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Visible", "OnClick", "OnDblClick",
               "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnMouseDown", "OnMouseMove", "OnMouseUp",
               "OnResize", "OnStartDock", "OnStartDrag"});
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
    // The bar owns the panel collection and is its owner for streaming.
    fPanels = std::make_unique<TStatusPanels>(this);
    fAlign = alBottom;
    fWidth = 200;
    fHeight = 19;
    fColor = clBtnFace;
    fParentColor = false;
}

// The panels are freed in the destructor's body, while the bar is still whole, since their updates
// call back into it.
TStatusBar::~TStatusBar() { fPanels.reset(); }

void TStatusBar::PanelsChanged() {
    // fChangeCount grows with every panel or simple-text change.
    ++fChangeCount;
    Invalidate();
}
void TStatusBar::SetSimplePanel(bool v) { fSimplePanel = v; PanelsChanged(); }
void TStatusBar::SetSimpleText(const std::string& v) { fSimpleText = v; PanelsChanged(); }

TRect TStatusBar::PanelRect(int index) const {
    if (index < 0 || index >= fPanels->Count()) return {};
    int x = 0;
    // A panel starts where the widths of the panels before it end.
    for (int i = 0; i < index; ++i) x += fPanels->Items(i)->Width();
    // The last panel stretches to the client's right edge, never to less than zero width. For
    // example, widths 50 and 80 with a third panel, client 300 wide: the third spans x 130 to 300.
    int right = index == fPanels->Count() - 1 ? std::max(x, ClientWidth()) : x + fPanels->Items(index)->Width();
    return {x, 2, right, ClientHeight()};
}

void TStatusBar::PaintPanels(TCanvas* canvas) {
    // fPaintCanvas is set only while the panels are drawn and cleared on every way out, an
    // exception included.
    fPaintCanvas = canvas;
    try {
        for (int i = 0; i < fPanels->Count(); ++i)
            if (fPanels->Items(i)->Style() == psOwnerDraw) OnDrawPanel(this, fPanels->Items(i), PanelRect(i));
    } catch (...) {
        fPaintCanvas = nullptr;
        throw;
    }
    fPaintCanvas = nullptr;
}

// ---- Tree view -------------------------------------------------------------------------------------

using TTreeEditor = TInPlaceCaptionEditor<TCustomTreeView>;

// Registers the streamed node properties; image indexes default to -1.
PLAT_REGISTER_CLASS(TTreeNode, TCollectionItem) {
    b.Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Type(TypeImageIndex()).Default(-1);
    b.Property("SelectedIndex", &Self::SelectedIndex, &Self::SetSelectedIndex).Default(-1);
    b.Property("StateIndex", &Self::StateIndex, &Self::SetStateIndex).Default(-1);
    b.Property("Text", &Self::Text, &Self::SetText);
}

TTreeNode::TTreeNode(TCollection* collection) : TCollectionItem(collection) {}

// Tells the view first, so it drops any selection or edit pointer to this node. The node then
// leaves its parent's child list, and its children lose their parent link but are not freed here;
// Delete frees them first.
TTreeNode::~TTreeNode() {
    if (TCustomTreeView* tv = TreeView()) tv->NodeDestroying(this);
    if (fParent) {
        auto& c = fParent->fChildren;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    for (TTreeNode* ch : fChildren) ch->fParent = nullptr;
}

TTreeNodes* TTreeNode::Owner() const { return dynamic_cast<TTreeNodes*>(Collection()); }
// A node reaches its view through its collection's owner; a node outside a collection has none.
TCustomTreeView* TTreeNode::TreeView() const {
    TTreeNodes* o = Owner();
    return o ? o->Owner() : nullptr;
}

void TTreeNode::SetText(const std::string& v) {
    if (v == fText) return;
    fText = v;
    if (TCustomTreeView* tv = TreeView()) {
        tv->NodesChanged();
        // Under text sorting, renaming re-sorts the whole tree.
        if (tv->SortType() == stText || tv->SortType() == stBoth) tv->AlphaSort();
    }
}
void TTreeNode::SetImageIndex(int v) { fImageIndex = v; if (auto* tv = TreeView()) tv->NodesChanged(); }
void TTreeNode::SetSelectedIndex(int v) { fSelectedIndex = v; if (auto* tv = TreeView()) tv->NodesChanged(); }
void TTreeNode::SetStateIndex(int v) { fStateIndex = v; if (auto* tv = TreeView()) tv->NodesChanged(); }

TTreeNode* TTreeNode::Item(int index) const {
    // Index among this node's own children; out of range throws.
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fChildren[static_cast<size_t>(index)];
}

int TTreeNode::Level() const {
    int l = 0;
    // Roots are level 0; each ancestor adds one.
    for (TTreeNode* p = fParent; p; p = p->fParent) ++l;
    return l;
}

namespace {
// A node's siblings are its parent's children in order, or for a root, all roots in collection
// order.
std::vector<TTreeNode*> Siblings(const TTreeNode* n) {
    if (n->Parent()) {
        std::vector<TTreeNode*> v;
        for (int i = 0; i < n->Parent()->Count(); ++i) v.push_back(n->Parent()->Item(i));
        return v;
    }
    std::vector<TTreeNode*> v;
    if (TTreeNodes* o = n->Owner())
        for (int i = 0; i < o->Count(); ++i)
            if (!o->Item(i)->Parent()) v.push_back(o->Item(i));
    return v;
}
}  // namespace

int TTreeNode::SiblingIndex() const {
    auto s = Siblings(this);
    auto it = std::find(s.begin(), s.end(), this);
    return it == s.end() ? -1 : static_cast<int>(it - s.begin());
}

TTreeNode* TTreeNode::GetNextSibling() const {
    auto s = Siblings(this);
    int i = SiblingIndex();
    // Null at either end of the sibling list.
    return i >= 0 && i + 1 < static_cast<int>(s.size()) ? s[static_cast<size_t>(i) + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
    auto s = Siblings(this);
    int i = SiblingIndex();
    return i > 0 ? s[static_cast<size_t>(i) - 1] : nullptr;
}

// Absolute order is pre-order, so the next node is the one listed next, whatever is expanded or
// collapsed.
TTreeNode* TTreeNode::GetNext() const {
    TTreeNodes* o = Owner();
    int i = Index();
    return o && i + 1 < o->Count() ? o->Item(i + 1) : nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
    TTreeNodes* o = Owner();
    int i = Index();
    return o && i > 0 ? o->Item(i - 1) : nullptr;
}

// Visible here means every ancestor is expanded; whether the row is scrolled into view is not
// considered.
bool TTreeNode::IsVisible() const {
    for (TTreeNode* p = fParent; p; p = p->fParent)
        if (!p->fExpanded) return false;
    return true;
}

bool TTreeNode::HasAsParent(const TTreeNode* node) const {
    for (TTreeNode* p = fParent; p; p = p->fParent)
        if (p == node) return true;
    return false;
}

void TTreeNode::SetExpanded(bool v) {
    if (v == fExpanded) return;
    TCustomTreeView* tv = TreeView();
    bool allow = true;
    // OnExpanding and OnCollapsing may veto, except while loading, when no events are raised.
    if (tv && !tv->IsLoading()) {
        if (v) tv->OnExpanding(tv, this, allow);
        else tv->OnCollapsing(tv, this, allow);
    }
    if (!allow) return;
    fExpanded = v;
    if (tv) {
        // Collapsing over the selected node moves the selection up to this node, so the selection
        // never sits in a hidden row.
        if (!v && tv->fSelected && tv->fSelected->HasAsParent(this)) tv->SetSelected(this);
        tv->NodesChanged();
        if (!tv->IsLoading()) {
            if (v) tv->OnExpanded(tv, this);
            else tv->OnCollapsed(tv, this);
        }
    }
}

void TTreeNode::Expand(bool recurse) {
    SetExpanded(true);
    if (recurse)
        for (TTreeNode* c : std::vector<TTreeNode*>(fChildren)) c->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
    SetExpanded(false);
    if (recurse)
        for (TTreeNode* c : std::vector<TTreeNode*>(fChildren)) c->Collapse(true);
}

void TTreeNode::MakeVisible() {
    // Expands every ancestor, from the nearest up to the root; any of them may veto.
    for (TTreeNode* p = fParent; p; p = p->fParent) p->SetExpanded(true);
}

bool TTreeNode::Selected() const {
    TCustomTreeView* tv = TreeView();
    return tv && tv->Selected() == this;
}

void TTreeNode::SetSelected(bool v) {
    TCustomTreeView* tv = TreeView();
    if (!tv) return;
    if (v) tv->SetSelected(this);
    else if (tv->Selected() == this) tv->SetSelected(nullptr);
}

void TTreeNode::DeleteChildren() {
    while (!fChildren.empty()) fChildren.back()->Delete();
}

void TTreeNode::Delete() {
    // Children go first, so the deepest nodes go before their ancestors. OnDeletion is not raised
    // while the view is being torn down. The node must not be used after this call.
    DeleteChildren();
    TCustomTreeView* tv = TreeView();
    if (tv && !tv->fTearingDown) tv->OnDeletion(tv, this);
    delete this;
}

bool TTreeNode::EditText() {
    TCustomTreeView* tv = TreeView();
    if (!tv || tv->ReadOnly()) return false;
    // A running edit of another node is committed before the new one starts.
    if (tv->IsEditing()) tv->EndEditing(false);
    bool allow = true;
    tv->OnEditing(tv, this, allow);
    if (!allow) return false;
    tv->fEditNode = this;
    // The in-place editor is made on first use, owned by and placed on the tree view.
    if (!tv->fEditor) {
        tv->fEditor = CreateObject<TTreeEditor>(tv);
        tv->fEditor->SetParent(tv);
    }
    TRect r = tv->NodeRect(this, true);
    // The editor covers the node's text, at least 40 pixels wide so short captions stay editable.
    tv->fEditor->SetBounds(r.Left, r.Top, std::max(40, r.Width()), r.Height());
    tv->fEditor->SetText(fText);
    tv->fEditor->SelectAll();
    tv->fEditor->Show();
    if (tv->fEditor->CanFocus()) tv->fEditor->SetFocus();
    // Focus handlers may have ended or switched the edit, so success means this node is still
    // being edited.
    return tv->fEditNode == this;
}

void TTreeNode::Assign(TPersistent* source) {
    auto* s = dynamic_cast<TTreeNode*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    // Copies the node's own data only; parent, children and expanded state are not copied.
    fText = s->fText;
    fImageIndex = s->fImageIndex;
    fSelectedIndex = s->fSelectedIndex;
    fStateIndex = s->fStateIndex;
    fOverlayIndex = s->fOverlayIndex;
    fData = s->fData;
    fHasChildren = s->fHasChildren;
}

PLAT_REGISTER_CLASS(TTreeNodes, TOwnedCollection) {}

// The collection keeps the view pointer for NodesChanged, sorting and update counts.
TTreeNodes::TTreeNodes(TCustomTreeView* owner) : TOwnedCollection(owner, TTreeNode::StaticClass()), fTreeView(owner) {}

namespace {
// The absolute index just after `node` and all its descendants.
int EndOfSubtree(const TTreeNode* node) {
    // Follows last children down to the deepest last descendant. For example, node 3 with children
    // 4 and 5, where 5 has child 6, gives 7.
    const TTreeNode* last = node;
    while (last->Count() > 0) last = last->GetLastChild();
    return last->Index() + 1;
}
}  // namespace

// Adds a node at a child position, then moves it to the matching pre-order place. An out-of-range
// position appends. Example, root A (0) with children B (1) and C (2): AddChild(A) goes after C's
// subtree, at 3, while AddChildFirst(A) takes B's index, 1. The first root in an empty collection
// goes to 0.
TTreeNode* TTreeNodes::InternalAdd(TTreeNode* parent, int childPos, const std::string& text) {
    std::vector<TTreeNode*> sib;
    if (parent) sib = parent->fChildren;
    else
        for (int i = 0; i < Count(); ++i)
            if (!Item(i)->fParent) sib.push_back(Item(i));
    if (childPos < 0 || childPos > static_cast<int>(sib.size())) childPos = static_cast<int>(sib.size());
    int abs;
    if (childPos < static_cast<int>(sib.size())) abs = sib[static_cast<size_t>(childPos)]->Index();
    else if (!sib.empty()) abs = EndOfSubtree(sib.back());
    else abs = parent ? parent->Index() + 1 : 0;
    TCollection::BeginUpdate();
    // The base collection appends the node; SetIndex then moves it to its pre-order place, inside
    // one update.
    auto* node = static_cast<TTreeNode*>(TCollection::Add());
    node->fText = text;
    node->fParent = parent;
    // The parent's child list is updated before the index move, so both orders agree afterwards.
    if (parent) parent->fChildren.insert(parent->fChildren.begin() + childPos, node);
    node->SetIndex(abs);
    TCollection::EndUpdate();
    if (fTreeView) {
        fTreeView->NodesChanged();
        if (fTreeView->SortType() == stText || fTreeView->SortType() == stBoth) fTreeView->AlphaSort();
    }
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
    // Adds at the end of the sibling's level; with no sibling, as the last root.
    return InternalAdd(sibling ? sibling->fParent : nullptr, -1, text);
}
TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text) {
    return InternalAdd(sibling ? sibling->fParent : nullptr, 0, text);
}
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) { return InternalAdd(parent, -1, text); }
TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) { return InternalAdd(parent, 0, text); }
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text) {
    if (!sibling) return Add(nullptr, text);
    // Inserts just before the sibling, taking its position.
    return InternalAdd(sibling->fParent, sibling->SiblingIndex(), text);
}

void TTreeNodes::Delete(TTreeNode* node) {
    if (node) node->Delete();
}

void TTreeNodes::Clear() {
    BeginUpdate();
    try {
        while (Count() > 0) {
            TTreeNode* last = nullptr;
            // The last root is deleted each time, so its subtree goes with it and later roots
            // never shift down.
            for (int i = Count() - 1; i >= 0; --i)
                if (!Item(i)->fParent) {
                    last = Item(i);
                    break;
                }
            last->Delete();
        }
    } catch (...) {
        // The update is closed on every way out, an exception included.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TTreeNodes::BeginUpdate() {
    TCollection::BeginUpdate();
    // The view's own counter stops NodesChanged from repainting during a batch.
    if (fTreeView) ++fTreeView->fUpdateCount;
}

void TTreeNodes::EndUpdate() {
    if (fTreeView && fTreeView->fUpdateCount > 0) --fTreeView->fUpdateCount;
    TCollection::EndUpdate();
    // One NodesChanged at the end reports the whole batch.
    if (fTreeView) fTreeView->NodesChanged();
}

void TTreeNodes::Update(TCollectionItem*) {
    if (fTreeView) fTreeView->NodesChanged();
}

// The description form "Data": int32 Count of top-level nodes, then each node recursively as
// int32 Size (of what follows for this node, its children excluded), int32 ImageIndex,
// SelectedIndex, StateIndex, OverlayIndex, Data (32-bit), Count (children), the text as a length
// byte and that many bytes (UTF-8); then its children the same way.
namespace {
// Reads little-endian 32-bit integers from the byte buffer, throwing when fewer than four bytes
// remain.
struct TTreeReader {
    const std::vector<uint8_t>& B;
    size_t Pos = 0;
    int32_t Int() {
        if (Pos + 4 > B.size()) throw EReadError("Items.Data: data ends early");
        uint32_t v = static_cast<uint32_t>(B[Pos]) | (static_cast<uint32_t>(B[Pos + 1]) << 8) |
                     (static_cast<uint32_t>(B[Pos + 2]) << 16) | (static_cast<uint32_t>(B[Pos + 3]) << 24);
        Pos += 4;
        return static_cast<int32_t>(v);
    }
};
// Writes the value as four little-endian bytes.
void PutInt32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}
// The stored size must cover at least six integers and the length byte (25) and fit in the buffer,
// and the text must fit inside that size. Reading then jumps to the end of the node's record, so
// extra bytes in a record are skipped. The node's children follow straight after it.
void ReadNode(TTreeReader& r, TTreeNodes* nodes, TTreeNode* parent) {
    int32_t size = r.Int();
    size_t start = r.Pos;
    if (size < 25 || start + static_cast<size_t>(size) > r.B.size()) throw EReadError("Items.Data: invalid node size");
    int32_t image = r.Int(), selected = r.Int(), state = r.Int(), overlay = r.Int(), data = r.Int(), count = r.Int();
    size_t len = r.B[r.Pos++];
    if (r.Pos + len > start + static_cast<size_t>(size)) throw EReadError("Items.Data: invalid node text");
    std::string text(r.B.begin() + static_cast<long>(r.Pos), r.B.begin() + static_cast<long>(r.Pos + len));
    r.Pos = start + static_cast<size_t>(size);
    // Values go through the setters, so each one notifies the view; ReadData's update batch holds
    // back the repaints.
    TTreeNode* node = nodes->AddChild(parent, text);
    node->SetImageIndex(image);
    node->SetSelectedIndex(selected);
    node->SetStateIndex(state);
    node->SetOverlayIndex(overlay);
    node->SetData(data);
    for (int32_t i = 0; i < count; ++i) ReadNode(r, nodes, node);
}
void WriteNode(std::vector<uint8_t>& b, const TTreeNode* n) {
    // Text is cut to 255 bytes because its length is stored in one byte. The size field is six
    // integers plus that byte plus the text, which matches the reader's check.
    size_t len = std::min<size_t>(n->Text().size(), 255);
    PutInt32(b, static_cast<int32_t>(24 + 1 + len));
    PutInt32(b, n->ImageIndex());
    PutInt32(b, n->SelectedIndex());
    PutInt32(b, n->StateIndex());
    PutInt32(b, n->OverlayIndex());
    // Data is stored as 32 bits.
    PutInt32(b, static_cast<int32_t>(n->Data()));
    PutInt32(b, n->Count());
    b.push_back(static_cast<uint8_t>(len));
    b.insert(b.end(), n->Text().begin(), n->Text().begin() + static_cast<long>(len));
    for (int i = 0; i < n->Count(); ++i) WriteNode(b, n->Item(i));
}
}  // namespace

bool TTreeNodes::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    // Only the "Data" property is handled here; others go to the base collection.
    if (!SameName(name, "Data")) return TOwnedCollection::ReadDefinedProperty(name, value);
    if (value.Kind != TDfmValueKind::Binary) throw EReadError("Items.Data: binary data expected");
    ReadData(value.Bytes);
    return true;
}

void TTreeNodes::ReadData(const std::vector<uint8_t>& bytes) {
    BeginUpdate();
    try {
        // Old nodes are cleared through the base collection, not through the node-by-node Clear
        // above.
        TCollection::Clear();
        TTreeReader r{bytes};
        int32_t count = r.Int();
        for (int32_t i = 0; i < count; ++i) ReadNode(r, this, nullptr);
    } catch (...) {
        // The update is closed on failure as well; nodes read before the error stay in the tree.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Writes the number of roots, then each root's subtree in pre-order, which is the order ReadData
// rebuilds.
std::vector<uint8_t> TTreeNodes::WriteData() const {
    std::vector<uint8_t> b;
    int32_t roots = 0;
    for (int i = 0; i < Count(); ++i) roots += Item(i)->Parent() ? 0 : 1;
    PutInt32(b, roots);
    for (int i = 0; i < Count(); ++i)
        if (!Item(i)->Parent()) WriteNode(b, Item(i));
    return b;
}

// Declared unpublished here; TTreeView publishes them.
PLAT_REGISTER_CLASS(TCustomTreeView, TWinControl) {
    b.Property("AutoExpand", &Self::AutoExpand, &Self::SetAutoExpand).Default(0).Unpublished();
    b.Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Type(TypeBorderStyleCC()).Default(bsSingle).Unpublished();
    b.Property("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(1).Unpublished();
    b.Property("HotTrack", &Self::HotTrack, &Self::SetHotTrack).Default(0).Unpublished();
    b.Property("Images", &Self::Images, &Self::SetImages).Unpublished();
    b.Property("Indent", &Self::Indent, &Self::SetIndent).Unpublished();
    b.Property("Items", &Self::Items, &Self::SetItems).Unpublished();
    b.Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(0).Unpublished();
    b.Property("RightClickSelect", &Self::RightClickSelect, &Self::SetRightClickSelect).Default(0).Unpublished();
    b.Property("RowSelect", &Self::RowSelect, &Self::SetRowSelect).Default(0).Unpublished();
    b.Property("ShowButtons", &Self::ShowButtons, &Self::SetShowButtons).Default(1).Unpublished();
    b.Property("ShowLines", &Self::ShowLines, &Self::SetShowLines).Default(1).Unpublished();
    b.Property("ShowRoot", &Self::ShowRoot, &Self::SetShowRoot).Default(1).Unpublished();
    b.Property("SortType", &Self::SortType, &Self::SetSortType).Default(stNone).Unpublished();
    b.Property("StateImages", &Self::StateImages, &Self::SetStateImages).Unpublished();
    b.Property("ToolTips", &Self::ToolTips, &Self::SetToolTips).Default(1).Unpublished();
    b.Event("OnChange", &Self::OnChange).Unpublished();
    b.Event("OnChanging", &Self::OnChanging).Unpublished();
    b.Event("OnCollapsed", &Self::OnCollapsed).Unpublished();
    b.Event("OnCollapsing", &Self::OnCollapsing).Unpublished();
    b.Event("OnCompare", &Self::OnCompare).Unpublished();
    b.Event("OnDeletion", &Self::OnDeletion).Unpublished();
    b.Event("OnEdited", &Self::OnEdited).Unpublished();
    b.Event("OnEditing", &Self::OnEditing).Unpublished();
    b.Event("OnExpanded", &Self::OnExpanded).Unpublished();
    b.Event("OnExpanding", &Self::OnExpanding).Unpublished();
    b.Event("OnGetImageIndex", &Self::OnGetImageIndex).Unpublished();
    b.Event("OnGetSelectedIndex", &Self::OnGetSelectedIndex).Unpublished();
}

PLAT_REGISTER_CLASS(TTreeView, TCustomTreeView) {
    b.Publish({"Align", "Anchors", "AutoExpand", "BorderStyle", "Color", "Ctl3D", "DragCursor", "DragKind",
               "DragMode", "Enabled", "Font", "HideSelection", "HotTrack", "Images", "Indent", "Items",
               "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ReadOnly",
               "RightClickSelect", "RowSelect", "ShowButtons", "ShowHint", "ShowLines", "ShowRoot", "SortType",
               "StateImages", "TabOrder", "TabStop", "ToolTips", "Visible", "OnChange", "OnChanging", "OnClick",
               "OnCollapsed", "OnCollapsing", "OnCompare", "OnDblClick", "OnDeletion", "OnDragDrop", "OnDragOver",
               "OnEdited", "OnEditing", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnExpanding", "OnExpanded",
               "OnGetImageIndex", "OnGetSelectedIndex", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown",
               "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
}

// The view owns its node collection.
TCustomTreeView::TCustomTreeView(TComponent* owner) : TWinControl(owner) {
    fItems = std::make_unique<TTreeNodes>(this);
    fWidth = 121;
    fHeight = 97;
    fTabStop = true;
    fColor = clWindow;
    fParentColor = false;
}

TCustomTreeView::~TCustomTreeView() {
    // fTearingDown makes node destructors and deletes skip their callbacks. Selection and edit
    // pointers are cleared before the nodes go.
    fTearingDown = true;
    fSelected = nullptr;
    fEditNode = nullptr;
    fItems.reset();
}

void TCustomTreeView::SetItems(TTreeNodes* v) {
    // Clears and then copies the source. Its nodes are in pre-order, so each parent is copied
    // before its children and can be found in the map. A null source just empties the tree.
    fItems->Clear();
    if (!v) return;
    std::vector<std::pair<TTreeNode*, TTreeNode*>> map;  // source -> copy
    for (int i = 0; i < v->Count(); ++i) {
        TTreeNode* src = v->Item(i);
        TTreeNode* parent = nullptr;
        for (auto& m : map)
            if (m.first == src->Parent()) parent = m.second;
        TTreeNode* n = fItems->AddChild(parent, src->Text());
        n->Assign(src);
        map.emplace_back(src, n);
    }
}

void TCustomTreeView::NodesChanged() {
    // Every node change is counted; repaints wait until all updates end and never happen during
    // teardown.
    ++fChangeCount;
    if (fUpdateCount == 0 && !fTearingDown) Invalidate();
}

// Clears any selection or edit pointer to the node and hides the editor. During teardown these are
// already null.
void TCustomTreeView::NodeDestroying(TTreeNode* node) {
    if (fTearingDown) return;
    if (fSelected == node) fSelected = nullptr;
    if (fEditNode == node) {
        fEditNode = nullptr;
        if (fEditor) fEditor->Hide();
    }
}

void TCustomTreeView::SetSelected(TTreeNode* node) {
    if (node == fSelected) return;
    // OnChanging may veto the selection, except while loading, when no events are raised.
    if (!IsLoading()) {
        bool allow = true;
        OnChanging(this, node, allow);
        if (!allow) return;
    }
    fSelected = node;
    if (node && fAutoExpand) node->Expand(false);
    // The selected node's ancestors are expanded so it has a visible row.
    if (node) node->MakeVisible();
    NodesChanged();
    if (!IsLoading()) OnChange(this, node);
}

TTreeNode* TCustomTreeView::TopItem() const {
    auto v = VisibleNodes();
    int top = TopIndex();
    // Null when the list has no row at the top index, as in an empty tree.
    return top < static_cast<int>(v.size()) ? v[static_cast<size_t>(top)] : nullptr;
}

void TCustomTreeView::SetTopItem(TTreeNode* node) {
    auto v = VisibleNodes();
    auto it = std::find(v.begin(), v.end(), node);
    if (it == v.end()) return;
    // Works only for a visible node, and the position is capped at the scroll bar's maximum.
    ScrollBarMoved(sbVertical, std::min(static_cast<int>(it - v.begin()), ScrollBarInfo(sbVertical).MaxPos()));
}

// At least one row, even when the client is shorter than a row or the row height is zero.
int TCustomTreeView::PageRowCount() const { return std::max(1, ClientHeight() / std::max(1, RowHeight())); }

int TCustomTreeView::TopIndex() const {
    // Collapsing nodes or growing the window may leave fewer rows below the top than fit.
    int rows = static_cast<int>(VisibleNodes().size());
    // For example, with 20 rows and 8 per page, a stored top of 15 reads as 12, so the page stays
    // full.
    return std::clamp(fTopIndex, 0, std::max(0, rows - PageRowCount()));
}

TScrollBarInfo TCustomTreeView::ScrollBarInfo(TScrollBarKind kind) const {
    TScrollBarInfo info;
    // Only a vertical bar is supported; other kinds get default values.
    if (kind != sbVertical) return info;
    int rows = static_cast<int>(VisibleNodes().size());
    info.Max = std::max(0, rows - 1);
    info.Page = PageRowCount();
    info.Pos = TopIndex();
    // The bar is shown only when the rows do not all fit in one page.
    info.Visible = rows > info.Page;
    return info;
}

void TCustomTreeView::ScrollBarMoved(TScrollBarKind kind, int pos) {
    if (kind != sbVertical || pos == fTopIndex) return;
    // The raw position is stored; TopIndex clamps it on read.
    fTopIndex = pos;
    NodesChanged();
}

void TCustomTreeView::ScrollIntoView(const TTreeNode* node) {
    auto v = VisibleNodes();
    auto it = std::find(v.begin(), v.end(), node);
    if (it == v.end()) return;
    int row = static_cast<int>(it - v.begin());
    int top = TopIndex(), page = PageRowCount();
    // Scrolls as little as needed: a row above the view goes to the top, and a row below goes to
    // the bottom. For example, top 5 with 8 rows per page and row 14 gives top 7.
    if (row < top) ScrollBarMoved(sbVertical, row);
    else if (row >= top + page) ScrollBarMoved(sbVertical, row - page + 1);
}

void TCustomTreeView::SetImages(TCustomImageList* v) { SwapRef(this, fImages, v); NodesChanged(); }
void TCustomTreeView::SetStateImages(TCustomImageList* v) { SwapRef(this, fStateImages, v); NodesChanged(); }

void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == fImages) fImages = nullptr;
    if (component == fStateImages) fStateImages = nullptr;
    // A freed editor also ends its edit, with no text saved.
    if (component == fEditor) {
        fEditor = nullptr;
        fEditNode = nullptr;
    }
}

void TCustomTreeView::SetSortType(TSortType v) {
    fSortType = v;
    // Switching to a sort without text leaves the current order.
    if (v == stText || v == stBoth) AlphaSort();
}

void TCustomTreeView::FullExpand() {
    // Every node, in absolute order; each expand can still be vetoed.
    for (int i = 0; i < fItems->Count(); ++i) fItems->Item(i)->SetExpanded(true);
}

void TCustomTreeView::FullCollapse() {
    for (int i = 0; i < fItems->Count(); ++i) fItems->Item(i)->SetExpanded(false);
}

void TCustomTreeView::SortSiblings(std::vector<TTreeNode*>& list) {
    // A stable sort, so nodes that compare equal keep their order. OnCompare, when assigned,
    // decides instead of the text comparison.
    std::stable_sort(list.begin(), list.end(), [this](TTreeNode* a, TTreeNode* b) {
        int r = 0;
        if (OnCompare.Assigned()) OnCompare(this, a, b, 0, r);
        else r = CompareText(a->Text(), b->Text());
        return r < 0;
    });
    // Each node's children are sorted in place, so the whole tree is sorted.
    for (TTreeNode* n : list) SortSiblings(n->fChildren);
}

bool TCustomTreeView::AlphaSort() {
    // While loading no sort is done; Loaded sorts once at the end. Always reports success.
    if (fItems->Count() == 0 || IsLoading()) return true;
    std::vector<TTreeNode*> roots;
    for (int i = 0; i < fItems->Count(); ++i)
        if (!fItems->Item(i)->fParent) roots.push_back(fItems->Item(i));
    SortSiblings(roots);
    // Rebuild the absolute (pre-order) positions.
    std::vector<TTreeNode*> order;
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
        order.push_back(n);
        for (TTreeNode* c : n->fChildren) walk(c);
    };
    for (TTreeNode* r : roots) walk(r);
    fItems->TCollection::BeginUpdate();
    // Nodes are moved to their new places in pre-order. Each move only pulls a later node forward,
    // so the nodes already placed stay put.
    for (size_t i = 0; i < order.size(); ++i) order[i]->SetIndex(static_cast<int>(i));
    fItems->TCollection::EndUpdate();
    NodesChanged();
    return true;
}

void TCustomTreeView::Loaded() {
    TWinControl::Loaded();
    if (fSortType == stText || fSortType == stBoth) AlphaSort();
}

int TCustomTreeView::RowHeight() const {
    // A row is the font's line height plus 4, raised to the image height plus 2 when an image list
    // is set.
    int h = WidgetSet().TextHeight(*fFont, "Wg") + 4;
    if (fImages) h = std::max(h, fImages->Height() + 2);
    return h;
}

// The absolute order filtered to visible nodes, which is also the row order on screen.
std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
    std::vector<TTreeNode*> v;
    for (int i = 0; i < fItems->Count(); ++i)
        if (fItems->Item(i)->IsVisible()) v.push_back(fItems->Item(i));
    return v;
}

TRect TCustomTreeView::NodeRect(const TTreeNode* node, bool textOnly) const {
    auto v = VisibleNodes();
    auto it = std::find(v.begin(), v.end(), node);
    if (it == v.end()) return {};
    // Rows above the top give negative y values.
    int row = static_cast<int>(it - v.begin()) - TopIndex();
    int h = RowHeight();
    int y = row * h;
    if (!textOnly) return {0, y, ClientWidth(), y + h};
    // The text starts one indent per level, plus one more when roots show their lines, plus room
    // for an image. For example, level 1 with ShowRoot and indent 19, no images, gives x = 38.
    int x = (node->Level() + (fShowRoot ? 1 : 0)) * fIndent + (fImages ? fImages->Width() + 2 : 0);
    return {x, y, x + WidgetSet().TextWidth(*fFont, node->Text()) + 4, y + h};
}

// Only y decides the row; x is ignored.
TTreeNode* TCustomTreeView::GetNodeAt(int, int y) const {
    if (y < 0) return nullptr;
    auto v = VisibleNodes();
    int row = y / std::max(1, RowHeight()) + TopIndex();
    return row < static_cast<int>(v.size()) ? v[static_cast<size_t>(row)] : nullptr;
}

void TCustomTreeView::EndEditing(bool cancel) {
    TTreeNode* node = fEditNode;
    if (!node) return;
    // The edit pointer is cleared first, so hiding the editor or moving the focus cannot end this
    // edit a second time.
    fEditNode = nullptr;
    bool hadFocus = fEditor && fEditor->Focused();
    std::string s = fEditor ? fEditor->Text() : node->Text();
    if (fEditor) fEditor->Hide();
    // The focus goes back to the tree only if the editor had it.
    if (hadFocus && CanFocus()) SetFocus();
    if (cancel) return;
    // OnEdited runs before the text is stored; a cancelled edit keeps the old text and raises no
    // event.
    OnEdited(this, node, s);
    node->SetText(s);
}

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // A click commits any running edit first.
    if (IsEditing()) EndEditing(false);
    TComponentWatch w(this);
    if (TTreeNode* n = GetNodeAt(x, y)) {
        // The expand button is one indent wide at the node's level, shifted one indent left
        // without ShowRoot. For example, level 1 with ShowRoot and indent 19 covers x 19 to 37.
        int buttonLeft = (n->Level() + (fShowRoot ? 0 : -1)) * fIndent;
        // A left click on the button toggles the node without selecting it. A right click selects
        // only with RightClickSelect set.
        if (button == mbLeft && n->HasChildren() && x >= buttonLeft && x < buttonLeft + fIndent && fShowButtons)
            n->SetExpanded(!n->Expanded());
        else if (button == mbLeft || fRightClickSelect)
            SetSelected(n);
    }
    if (w.Target) TWinControl::MouseDown(button, shift, x, y);
}

void TCustomTreeView::DefaultKeyDown(uint16_t key, TShiftState shift) {
    // F2 with no modifier edits the selected node.
    if (key == VK_F2 && shift.Empty()) {
        if (fSelected) fSelected->EditText();
        return;
    }
    auto v = VisibleNodes();
    if (v.empty()) return;
    // With no selection, cur is -1, so both Up and Down select the first row.
    int cur = -1;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == fSelected) cur = static_cast<int>(i);
    switch (key) {
        case VK_UP: SetSelected(v[static_cast<size_t>(std::max(0, cur - 1))]); break;
        case VK_DOWN: SetSelected(v[static_cast<size_t>(std::min(static_cast<int>(v.size()) - 1, cur + 1))]); break;
        case VK_HOME: SetSelected(v.front()); break;
        case VK_END: SetSelected(v.back()); break;
        case VK_RIGHT:
            // Right expands a collapsed node, or moves to the first child of one already expanded.
            // Left collapses, or moves to the parent.
            if (fSelected && fSelected->HasChildren()) {
                if (!fSelected->Expanded()) fSelected->Expand(false);
                else if (fSelected->GetFirstChild()) SetSelected(fSelected->GetFirstChild());
            }
            break;
        case VK_LEFT:
            if (fSelected) {
                if (fSelected->Expanded()) fSelected->Collapse(false);
                else if (fSelected->Parent()) SetSelected(fSelected->Parent());
            }
            break;
        default: break;
    }
    // The node the keys moved to stays in view.
    if (fSelected) ScrollIntoView(fSelected);
}

}  // namespace plat
