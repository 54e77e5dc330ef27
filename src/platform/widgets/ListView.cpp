/*
 * Keeps a list view's items and columns in two owned collections that report each change back to
 * the view, which counts it in ItemsChanged and repaints only while no update is open. Item
 * setters send caption, image, selection and check changes through CanChange and Change, so
 * OnChanging can refuse a change and OnChange and OnSelectItem report it. Sorting waits while an
 * update is open or the form is loading, and runs from EndUpdate or Loaded. Layout is worked out
 * on demand from the font, image lists and view style: ItemRect underlies hit testing, check
 * boxes, scrolling and in-place caption editing. Descriptions hold the items as a packed binary
 * block that ReadData and WriteData convert.
 */
#include "platform/widgets/ListView.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/core/Utf8.h"
#include "platform/forms/DfmReader.h"
#include "platform/forms/Forms.h"
#include "platform/widgets/Menus.h"

namespace plat {

PLAT_DEFINE_ENUM(TViewStyle, "vsIcon", "vsSmallIcon", "vsList", "vsReport")
PLAT_DEFINE_ENUM(TSortType, "stNone", "stData", "stText", "stBoth")
PLAT_DEFINE_ENUM(TItemChange, "ctText", "ctImage", "ctState")
PLAT_DEFINE_ENUM(TIconArrangement, "iaTop", "iaLeft")
PLAT_DEFINE_ENUM(TItemState, "isNone", "isCut", "isDropHilited", "isFocused", "isSelected", "isActivating")
PLAT_DEFINE_SET(TItemStates, TItemState)

namespace {
// Built once, on first call, as a function-local static. Only the two names are offered, and
// SetBorderStyle maps any other value to bsSingle.
const TTypeInfo* TypeBorderStyleLV() {
    static const TTypeInfo* t = MakeEnumType("TBorderStyle", {"bsNone", "bsSingle"});
    return t;
}
// Integer type named "TWidth", built once and used by the column width properties (Width,
// MinWidth, MaxWidth).
const TTypeInfo* TypeWidth() {
    static const TTypeInfo* t = MakeIntegerType("TWidth");
    return t;
}

using TListViewEditor = TInPlaceCaptionEditor<TCustomListView>;

// ---- the "Data" layout of descriptions ------------------------------------------------------
// int32 Size (of everything, Size included), int32 Count, then per item: int32 ImageIndex,
// StateIndex, OverlayIndex, SubItemCount, Data (a 32-bit pointer, read as a number), the caption
// and SubItemCount sub-item texts, each a length byte and that many bytes (UTF-8); then, when
// Size leaves room, one int32 image index per sub-item of every item. "ItemData" is the same with
// texts as a length byte counting UTF-16 units followed by UTF-16LE units.
struct TReaderBuf {
    // Refers to the caller's bytes, which must outlive the reader. End limits every read, and
    // ReadData narrows it to the stored Size once that is known.
    const std::vector<uint8_t>& B;
    size_t Pos = 0;
    size_t End;
    // Little-endian: the first byte is the lowest. For example, bytes 10 00 00 00 give 16. Pos
    // does not move when fewer than four bytes remain before End, because the throw comes first.
    int32_t Int() {
        if (Pos + 4 > End) throw EReadError("Items.Data: data ends early");
        uint32_t v = static_cast<uint32_t>(B[Pos]) | (static_cast<uint32_t>(B[Pos + 1]) << 8) |
                     (static_cast<uint32_t>(B[Pos + 2]) << 16) | (static_cast<uint32_t>(B[Pos + 3]) << 24);
        Pos += 4;
        return static_cast<int32_t>(v);
    }
    // The length byte counts bytes for narrow text and UTF-16 units for wide text, so a wide text
    // takes 2n bytes after the length. Both forms are limited to 255 of their units.
    std::string Str(bool wide) {
        if (Pos + 1 > End) throw EReadError("Items.Data: data ends early");
        size_t n = B[Pos++];
        if (!wide) {
            if (Pos + n > End) throw EReadError("Items.Data: data ends early");
            std::string s(B.begin() + static_cast<long>(Pos), B.begin() + static_cast<long>(Pos + n));
            Pos += n;
            return s;
        }
        if (Pos + 2 * n > End) throw EReadError("Items.Data: data ends early");
        std::u16string u;
        // Each unit is read low byte first (UTF-16LE).
        for (size_t i = 0; i < n; ++i) u.push_back(static_cast<char16_t>(B[Pos + 2 * i] | (B[Pos + 2 * i + 1] << 8)));
        Pos += 2 * n;
        std::string r;
        for (size_t i = 0; i < u.size(); ++i) {
            uint32_t c = u[i];
            // A high surrogate joins with the following unit. For example, D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate in last place is passed on as a
            // value of its own.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size()) c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
            AppendUtf8(r, c);
        }
        return r;
    }
};

// Writes the low byte first, the mirror of TReaderBuf::Int, so PutInt then Int returns the same
// value.
void PutInt(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// Decodes UTF-8 from the lead byte: bytes from 0xC0 up bring one continuation byte, from 0xE0 up
// two, and from 0xF0 up three. Each continuation byte adds 6 bits. A sequence cut short at the end
// of the string uses the bits it has, and i still moves past the end, so the loop stops.
std::u16string ToUtf16(const std::string& s) {
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Keeps the lead byte's payload bits: 0x1F for two-byte, 0x0F for three-byte and 0x07 for
        // four-byte sequences. For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        if (extra) cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        // Code points above the 16-bit range become a surrogate pair. For example, 0x1F600 -
        // 0x10000 = 0xF600 gives high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            r.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            r.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            r.push_back(static_cast<char16_t>(cp));
        }
    }
    return r;
}

// The single length byte caps a text at 255 bytes (narrow) or 255 UTF-16 units (wide). A longer
// text is cut to that count before writing, so it reads back shorter.
void PutStr(std::vector<uint8_t>& b, const std::string& s, bool wide) {
    if (!wide) {
        size_t n = std::min<size_t>(s.size(), 255);
        b.push_back(static_cast<uint8_t>(n));
        b.insert(b.end(), s.begin(), s.begin() + static_cast<long>(n));
        return;
    }
    std::u16string u = ToUtf16(s);
    size_t n = std::min<size_t>(u.size(), 255);
    b.push_back(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
        b.push_back(static_cast<uint8_t>(u[i] & 0xFF));
        b.push_back(static_cast<uint8_t>(u[i] >> 8));
    }
}
}  // namespace

// ---- Columns -----------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TListColumn, TCollectionItem) {
    b.Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify);
    b.Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(0);
    b.Property("Caption", &Self::Caption, &Self::SetCaption);
    // ImageIndex, StateIndex and OverlayIndex use TypeImageIndex, an index into an image list
    // where -1 means none.
    b.Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Type(TypeImageIndex()).Default(-1);
    b.Property("MaxWidth", &Self::MaxWidth, &Self::SetMaxWidth).Type(TypeWidth()).Default(0);
    b.Property("MinWidth", &Self::MinWidth, &Self::SetMinWidth).Type(TypeWidth()).Default(0);
    b.Property("Tag", &Self::Tag, &Self::SetTag).Default(0);
    b.Property("Width", &Self::Width, &Self::SetWidth).Type(TypeWidth()).Default(50);
}

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

// The owning view is found through the collection. A column outside a TListColumns has no view, so
// Width then answers the stored width and SetWidth treats the fit values as plain numbers.
TCustomListView* TListColumn::ListView() const {
    auto* c = dynamic_cast<TListColumns*>(Collection());
    return c ? c->Owner() : nullptr;
}

// Each setter returns early on an unchanged value, so no change is reported.
void TListColumn::SetAlignment(TAlignment v) {
    if (v == fAlignment) return;
    fAlignment = v;
    Changed(false);
}
void TListColumn::SetAutoSize(bool v) {
    if (v == fAutoSize) return;
    fAutoSize = v;
    Changed(true);
}
void TListColumn::SetCaption(const std::string& v) {
    if (v == fCaption) return;
    fCaption = v;
    Changed(false);
}
void TListColumn::SetImageIndex(int v) {
    if (v == fImageIndex) return;
    fImageIndex = v;
    Changed(false);
}
// Negative values become 0, which means no maximum. Lowering the maximum below the current width
// shrinks the column through SetWidth, which also applies the minimum again.
void TListColumn::SetMaxWidth(int v) {
    fMaxWidth = std::max(0, v);
    if (fMaxWidth > 0 && fWidth > fMaxWidth) SetWidth(fMaxWidth);
}
// Raising the minimum above the width widens the column through SetWidth. When the minimum exceeds
// the maximum, SetWidth applies the maximum last, so it wins. For example, with min 100 and max
// 80, a width of 120 becomes 100 and then 80.
void TListColumn::SetMinWidth(int v) {
    fMinWidth = std::max(0, v);
    if (fWidth < fMinWidth) SetWidth(fMinWidth);
}

// Auto-sized columns share the client width left over by fixed columns equally. For example, with
// a client width of 400, fixed columns of 100 and 60 and two auto columns, each gets (400 - 160) /
// 2 = 120. The share is then held to MinWidth, to MaxWidth if set, and never below 0.
int TListColumn::Width() const {
    TCustomListView* lv = ListView();
    if (!fAutoSize || !lv) return fWidth;
    int fixed = 0, autos = 0;
    for (int i = 0; i < lv->Columns()->Count(); ++i) {
        TListColumn* c = lv->Columns()->Items(i);
        if (c->fAutoSize) ++autos;
        else fixed += c->fWidth;
    }
    int share = autos ? (lv->ClientWidth() - fixed) / autos : fWidth;
    share = std::max(share, fMinWidth);
    if (fMaxWidth > 0) share = std::min(share, fMaxWidth);
    return std::max(share, 0);
}

void TListColumn::SetWidth(int v) {
    TCustomListView* lv = ListView();
    // ColumnTextWidth asks for the widest cell text of this column. ColumnHeaderWidth asks for
    // that or the caption, whichever is wider. Both are resolved here into a real width before
    // clamping.
    if ((v == ColumnTextWidth || v == ColumnHeaderWidth) && lv) {
        int idx = Index();
        int w = lv->FitColumnWidth(idx, false);
        if (v == ColumnHeaderWidth) w = std::max(w, lv->FitColumnWidth(idx, true));
        v = w;
    }
    // Clamped in this order: 0, then the minimum, then the maximum.
    if (v < 0) v = 0;
    if (fMinWidth > 0 && v < fMinWidth) v = fMinWidth;
    if (fMaxWidth > 0 && v > fMaxWidth) v = fMaxWidth;
    if (v == fWidth) return;
    fWidth = v;
    Changed(false);
}

// Falls back to the class name when the caption is empty.
std::string TListColumn::DisplayName() const { return fCaption.empty() ? ClassName() : fCaption; }

// Copies the fields directly, so the source's width is taken as stored without being held to the
// copied limits again. A single Changed reports the whole copy.
void TListColumn::Assign(TPersistent* source) {
    auto* s = dynamic_cast<TListColumn*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    fAlignment = s->fAlignment;
    fAutoSize = s->fAutoSize;
    fCaption = s->fCaption;
    fImageIndex = s->fImageIndex;
    fMaxWidth = s->fMaxWidth;
    fMinWidth = s->fMinWidth;
    fTag = s->fTag;
    fWidth = s->fWidth;
    Changed(false);
}

PLAT_REGISTER_CLASS(TListColumns, TOwnedCollection) {}

TListColumns::TListColumns(TCustomListView* owner)
    : TOwnedCollection(owner, TListColumn::StaticClass()), fListView(owner) {}

// Any column change, including a width change, repaints the whole view.
void TListColumns::Update(TCollectionItem*) {
    if (fListView) fListView->ItemsChanged();
}

// ---- Items -------------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TListItem, TCollectionItem) {
    b.Property("Caption", &Self::Caption, &Self::SetCaption);
    b.Property("Checked", &Self::Checked, &Self::SetChecked).Default(0);
    b.Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Type(TypeImageIndex()).Default(-1);
    b.Property("OverlayIndex", &Self::OverlayIndex, &Self::SetOverlayIndex).Type(TypeImageIndex()).Default(-1);
    // NotStored: selection is not written into descriptions.
    b.Property("Selected", &Self::Selected, &Self::SetSelected).NotStored();
    b.Property("StateIndex", &Self::StateIndex, &Self::SetStateIndex).Type(TypeImageIndex()).Default(-1);
    b.Property("SubItems", &Self::SubItems, &Self::SetSubItems);
}

// The sub-item list reports its changes through SubItemsChanged. It is wired before the item
// joins, so sub-item edits are reported from the start.
TListItem::TListItem(TCollection* collection) : TCollectionItem(nullptr) {
    fSubItems = std::make_unique<TStringList>();
    fSubItems->OnChange = TNotifyEvent::Of<&TListItem::SubItemsChanged>(this);
    // Joined only now, so the list sees a complete item.
    SetCollection(collection);
}

// The view drops any focus, anchor or edit pointer to this item before it goes. The handler is
// then cleared so that destroying fSubItems after this body cannot call back into this item.
TListItem::~TListItem() {
    if (TCustomListView* lv = ListView()) lv->ItemDestroying(this);
    fSubItems->OnChange.Clear();
}

TListItems* TListItem::Owner() const { return dynamic_cast<TListItems*>(Collection()); }
TCustomListView* TListItem::ListView() const {
    TListItems* o = Owner();
    return o ? o->Owner() : nullptr;
}

// Sub-item edits are reported as ctText, with no CanChange check, so OnChanging cannot refuse
// them.
void TListItem::SubItemsChanged(TObject*) {
    if (TCustomListView* lv = ListView()) lv->Change(this, ctText);
}

// OnChanging can refuse the new caption, which then leaves the old one. A change that goes through
// is reported and may re-sort the items, since captions order text sorts.
void TListItem::SetCaption(const std::string& v) {
    if (v == fCaption) return;
    TCustomListView* lv = ListView();
    if (lv && !lv->CanChange(this, ctText)) return;
    fCaption = v;
    if (lv) {
        lv->Change(this, ctText);
        lv->SortIfNeeded();
    }
}

// Same flow as SetCaption, but without re-sorting, since no sort order uses images.
void TListItem::SetImageIndex(int v) {
    if (v == fImageIndex) return;
    TCustomListView* lv = ListView();
    if (lv && !lv->CanChange(this, ctImage)) return;
    fImageIndex = v;
    if (lv) lv->Change(this, ctImage);
}

// No OnChanging or OnChange: only a repaint.
void TListItem::SetStateIndex(int v) {
    if (v == fStateIndex) return;
    fStateIndex = v;
    if (TCustomListView* lv = ListView()) lv->ItemsChanged();
}

// The index must name an existing sub-item. The image vector may be shorter than the sub-item
// list, and entries past its end read as -1.
int TListItem::SubItemImages(int index) const {
    if (index < 0 || index >= fSubItems->Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return static_cast<size_t>(index) < fSubItemImages.size() ? fSubItemImages[static_cast<size_t>(index)] : -1;
}

void TListItem::SetSubItemImages(int index, int image) {
    if (index < 0 || index >= fSubItems->Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Grows the vector with -1 entries. For example, with 3 sub-items and an empty vector, setting
    // index 2 gives [-1, -1, image].
    if (fSubItemImages.size() <= static_cast<size_t>(index)) fSubItemImages.resize(static_cast<size_t>(index) + 1, -1);
    fSubItemImages[static_cast<size_t>(index)] = image;
    if (TCustomListView* lv = ListView()) lv->ItemsChanged();
}

// Re-sorts only when the sort order uses Data (stData or stBoth). No change events fire.
void TListItem::SetData(intptr_t v) {
    if (v == fData) return;
    fData = v;
    if (TCustomListView* lv = ListView())
        if (lv->SortType() == stData || lv->SortType() == stBoth) lv->SortIfNeeded();
}

void TListItem::SetSelected(bool v) {
    if (v == fSelected) return;
    TCustomListView* lv = ListView();
    if (lv && !lv->CanChange(this, ctState)) return;
    // In single-select mode, every other selected item is deselected first, each through its own
    // SetSelected, so each gets its own OnChanging, OnChange and OnSelectItem.
    if (v && lv && !lv->MultiSelect())
        for (int i = 0; i < lv->Items()->Count(); ++i) {
            TListItem* o = lv->Items()->Item(i);
            if (o != this && o->fSelected) o->SetSelected(false);
        }
    fSelected = v;
    if (lv) {
        lv->Change(this, ctState);
        lv->DoSelectItem(this, v);
    }
}

// Focus is not stored on the item; it is whether the view's focused item is this one.
bool TListItem::Focused() const {
    TCustomListView* lv = ListView();
    return lv && lv->ItemFocused() == this;
}

void TListItem::SetFocused(bool v) {
    TCustomListView* lv = ListView();
    if (!lv) return;
    // Unfocusing clears the view's focus only when this item holds it.
    if (v) lv->SetItemFocused(this);
    else if (lv->ItemFocused() == this) lv->SetItemFocused(nullptr);
}

void TListItem::SetChecked(bool v) {
    if (v == fChecked) return;
    TCustomListView* lv = ListView();
    if (lv && !lv->CanChange(this, ctState)) return;
    fChecked = v;
    if (lv) lv->Change(this, ctState);
}

// In icon views, an item that was never placed, or any item while AutoArrange is on, sits in its
// computed grid cell. Other views answer the top-left corner of the item's rectangle. Without a
// view, the stored position is answered.
TPoint TListItem::Position() const {
    TCustomListView* lv = ListView();
    if (!lv) return fPosition;
    if (lv->ViewStyle() == vsIcon || lv->ViewStyle() == vsSmallIcon) {
        if (lv->IconOptions()->AutoArrange() || !fPositionSet) return lv->GridCell(Index());
        return fPosition;
    }
    TRect r = lv->ItemRect(this);
    return {r.Left, r.Top};
}

// The position is kept even in report or list view, and is used later in an icon view when
// AutoArrange is off.
void TListItem::SetPosition(TPoint p) {
    fPosition = p;
    fPositionSet = true;
    if (TCustomListView* lv = ListView()) lv->ItemsChanged();
}

// OnDeletion fires while the item is still whole. The item is then destroyed, and the caller must
// not touch it afterwards.
void TListItem::Delete() {
    if (TCustomListView* lv = ListView()) lv->Delete(this);
    delete this;
}

// Any running edit is committed before OnEditing is asked. The editor is created once, as a child
// of the view, and laid over the label rectangle at least 40 pixels wide. The return value tells
// whether this item is still the one being edited after the editor is shown and focused.
bool TListItem::EditCaption() {
    TCustomListView* lv = ListView();
    if (!lv || lv->ReadOnly()) return false;
    if (lv->IsEditing()) lv->EndEditing(false);
    if (!lv->CanEdit(this)) return false;
    lv->fEditItem = this;
    if (!lv->fEditor) {
        lv->fEditor = CreateObject<TListViewEditor>(lv);
        lv->fEditor->SetParent(lv);
    }
    TRect r = DisplayRect(drLabel);
    lv->fEditor->SetBounds(r.Left, r.Top, std::max(r.Width(), 40), r.Height());
    lv->fEditor->SetText(fCaption);
    lv->fEditor->SelectAll();
    lv->fEditor->Show();
    if (lv->fEditor->CanFocus()) lv->fEditor->SetFocus();
    return lv->fEditItem == this;
}

// Only acts when this item is the one being edited. The caption stays unchanged.
void TListItem::CancelEdit() {
    TCustomListView* lv = ListView();
    if (lv && lv->EditingItem() == this) lv->EndEditing(true);
}

// Only report and list views scroll, and the parameter is ignored.
void TListItem::MakeVisible(bool) {
    TCustomListView* lv = ListView();
    if (!lv || (lv->ViewStyle() != vsReport && lv->ViewStyle() != vsList)) return;
    int i = Index();
    // The top index moves just enough to show the item as the first or last visible row. For
    // example, with 10 rows, top 0 and item 15, the top becomes 15 - 10 + 1 = 6.
    if (lv->ViewStyle() == vsReport) {
        int rows = std::max(1, lv->VisibleRowCount());
        int top = lv->TopIndex();
        if (i < top) lv->fTopIndex = i;
        else if (i >= top + rows) lv->fTopIndex = i - rows + 1;
        lv->ItemsChanged();
    } else {
        // In list view, items fill columns of ListRowCount rows each. For example, with 5 rows,
        // item 12 lies in column 2. The column moves into the page reported by the horizontal
        // scroll bar.
        TScrollBarInfo info = lv->ScrollBarInfo(sbHorizontal);
        int col = i / lv->ListRowCount();
        int page = std::max(1, info.Page);
        if (col < info.Pos) lv->fLeftColumn = col;
        else if (col >= info.Pos + page) lv->fLeftColumn = col - page + 1;
        lv->ItemsChanged();
    }
}

void TListItem::Update() {
    if (TCustomListView* lv = ListView()) lv->ItemsChanged();
}

// Without a view, the rectangle is empty.
TRect TListItem::DisplayRect(TDisplayCode code) const {
    TCustomListView* lv = ListView();
    return lv ? lv->ItemRect(this, code) : TRect{};
}

// Caption and image go through their setters, so OnChanging can refuse them and OnChange reports
// them. The other fields are copied directly. Selection, focus and position are not copied.
void TListItem::Assign(TPersistent* source) {
    auto* s = dynamic_cast<TListItem*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    SetCaption(s->fCaption);
    fData = s->fData;
    SetImageIndex(s->fImageIndex);
    fOverlayIndex = s->fOverlayIndex;
    fStateIndex = s->fStateIndex;
    fSubItems->Assign(s->fSubItems.get());
    fSubItemImages = s->fSubItemImages;
    fChecked = s->fChecked;
}

PLAT_REGISTER_CLASS(TListItems, TOwnedCollection) {}

TListItems::TListItems(TCustomListView* owner) : TOwnedCollection(owner, TListItem::StaticClass()), fListView(owner) {}

// The view hears of the appended item through InsertItem (OnInsert, plus a re-sort for data
// sorts).
TListItem* TListItems::Add() {
    auto* item = static_cast<TListItem*>(TCollection::Add());
    if (fListView) fListView->InsertItem(item);
    return item;
}

// A negative index appends. The source is copied after the new item has joined, so its caption and
// image changes are reported by the view.
TListItem* TListItems::AddItem(TListItem* item, int index) {
    TListItem* n = index < 0 ? Add() : Insert(index);
    if (item) n->Assign(item);
    return n;
}

// Count is a valid index and appends. The item is added at the end and moved to its place before
// the view hears of it.
TListItem* TListItems::Insert(int index) {
    if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto* item = static_cast<TListItem*>(TCollection::Add());
    item->SetIndex(index);
    if (fListView) fListView->InsertItem(item);
    return item;
}

void TListItems::Delete(int index) { Item(index)->Delete(); }

// Deletes from the last item backwards, so the indices still to be deleted never shift. Each
// deletion still fires OnDeletion, and the update bracket limits the repaints to one at the end,
// even when a deletion throws.
void TListItems::Clear() {
    BeginUpdate();
    try {
        while (Count() > 0) Item(Count() - 1)->Delete();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TListItems::IndexOf(const TListItem* item) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i) == item) return i;
    return -1;
}

// Nests with the view's own counter, which holds back both repaints and sorts while above zero.
void TListItems::BeginUpdate() {
    TCollection::BeginUpdate();
    if (fListView) ++fListView->fUpdateCount;
}

// When the outermost update closes, any sort deferred meanwhile runs, and then the view repaints
// once.
void TListItems::EndUpdate() {
    if (fListView && fListView->fUpdateCount > 0) --fListView->fUpdateCount;
    TCollection::EndUpdate();
    if (fListView && fListView->fUpdateCount == 0) {
        if (fListView->fSortPending) fListView->SortIfNeeded();
        fListView->ItemsChanged();
    }
}

void TListItems::Update(TCollectionItem*) {
    if (fListView) fListView->ItemsChanged();
}

// "Data" holds narrow UTF-8 texts and "ItemData" wide UTF-16 texts. Any other name goes to the
// base class.
bool TListItems::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    bool wide = SameName(name, "ItemData");
    if (!wide && !SameName(name, "Data")) return TOwnedCollection::ReadDefinedProperty(name, value);
    if (value.Kind != TDfmValueKind::Binary) throw EReadError("Items." + name + ": binary data expected");
    ReadData(value.Bytes, wide);
    return true;
}

// Size must at least cover the Size and Count fields (8 bytes) and fit in the bytes given. Reads
// then stop at Size instead of at the end of the buffer.
void TListItems::ReadData(const std::vector<uint8_t>& bytes, bool wide) {
    TReaderBuf r{bytes, 0, bytes.size()};
    int32_t size = r.Int();
    if (size < 8 || static_cast<size_t>(size) > bytes.size()) throw EReadError("Items.Data: invalid size");
    r.End = static_cast<size_t>(size);
    int32_t count = r.Int();
    if (count < 0) throw EReadError("Items.Data: invalid count");
    BeginUpdate();
    try {
        // Uses the base collection's Clear, not TListItems::Clear with its per-item Delete.
        TCollection::Clear();
        for (int32_t i = 0; i < count; ++i) {
            // Each declarator is initialised in turn, so the five fields are read in the stored
            // order.
            int32_t image = r.Int(), state = r.Int(), overlay = r.Int(), subCount = r.Int(), data = r.Int();
            if (subCount < 0) throw EReadError("Items.Data: invalid sub-item count");
            // Fields are set directly, past the setters, so no OnChanging, OnChange or re-sort
            // happens per item. Add still goes through InsertItem. Data is read as a signed 32-bit
            // number.
            TListItem* item = Add();
            item->fCaption = r.Str(wide);
            item->fImageIndex = image;
            item->fStateIndex = state;
            item->fOverlayIndex = overlay;
            item->fData = data;
            item->fSubItems->BeginUpdate();
            for (int32_t k = 0; k < subCount; ++k) item->fSubItems->Add(r.Str(wide));
            item->fSubItems->EndUpdate();
        }
        // The trailing image block is present only when bytes remain before Size. It is read item
        // by item and sub-item by sub-item, and every index is valid because the sub-items were
        // added above.
        if (r.Pos < r.End)
            for (int i = 0; i < Count(); ++i)
                for (int k = 0; k < Item(i)->fSubItems->Count(); ++k) Item(i)->SetSubItemImages(k, r.Int());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Writes a zero placeholder for Size, then patches it once the total is known. For example, one
// item captioned "A" with no sub-items, written narrow, takes 8 + 20 + 2 = 30 bytes.
std::vector<uint8_t> TListItems::WriteData(bool wide) const {
    std::vector<uint8_t> b;
    PutInt(b, 0);
    PutInt(b, Count());
    bool images = false;
    for (int i = 0; i < Count(); ++i) {
        TListItem* it = Item(i);
        PutInt(b, it->fImageIndex);
        PutInt(b, it->fStateIndex);
        PutInt(b, it->fOverlayIndex);
        PutInt(b, it->fSubItems->Count());
        // Data is cut to 32 bits.
        PutInt(b, static_cast<int32_t>(it->fData));
        PutStr(b, it->fCaption, wide);
        for (int k = 0; k < it->fSubItems->Count(); ++k) PutStr(b, it->fSubItems->Get(k), wide);
        for (int img : it->fSubItemImages) images = images || img != -1;
    }
    // The image block is written only when some sub-item has an image other than -1. It then
    // covers every sub-item of every item, in the order ReadData expects, with -1 where none was
    // set.
    if (images)
        for (int i = 0; i < Count(); ++i)
            for (int k = 0; k < Item(i)->fSubItems->Count(); ++k) PutInt(b, Item(i)->SubItemImages(k));
    uint32_t size = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>((size >> (8 * i)) & 0xFF);
    return b;
}

// ---- Icon options ------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TIconOptions, TPersistent) {
    b.Property("Arrangement", &Self::Arrangement, &Self::SetArrangement).Default(iaTop);
    b.Property("AutoArrange", &Self::AutoArrange, &Self::SetAutoArrange).Default(0);
    b.Property("WrapText", &Self::WrapText, &Self::SetWrapText).Default(1);
}

// These setters do not compare with the old value, so each call repaints.
void TIconOptions::SetArrangement(TIconArrangement v) {
    fArrangement = v;
    if (fOwner) fOwner->ItemsChanged();
}
void TIconOptions::SetAutoArrange(bool v) {
    fAutoArrange = v;
    if (fOwner) fOwner->ItemsChanged();
}
// Copies the fields directly and repaints once, instead of going through the setters.
void TIconOptions::Assign(TPersistent* source) {
    auto* s = dynamic_cast<TIconOptions*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    fArrangement = s->fArrangement;
    fAutoArrange = s->fAutoArrange;
    fWrapText = s->fWrapText;
    if (fOwner) fOwner->ItemsChanged();
}
TPersistent* TIconOptions::GetOwner() const { return fOwner; }

// ---- The list view -------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCustomListView, TWinControl) {
    // The custom class registers everything Unpublished. TListView publishes the names it exposes
    // in its own list.
    b.Property("AllocBy", &Self::AllocBy, &Self::SetAllocBy).Default(0).Unpublished();
    b.Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Type(TypeBorderStyleLV()).Default(bsSingle).Unpublished();
    b.Property("Checkboxes", &Self::Checkboxes, &Self::SetCheckboxes).Default(0).Unpublished();
    b.Property("Columns", &Self::Columns, &Self::SetColumns).Unpublished();
    b.Property("ColumnClick", &Self::ColumnClick, &Self::SetColumnClick).Default(1).Unpublished();
    b.Property("FlatScrollBars", &Self::FlatScrollBars, &Self::SetFlatScrollBars).Default(0).Unpublished();
    b.Property("FullDrag", &Self::FullDrag, &Self::SetFullDrag).Default(0).Unpublished();
    b.Property("GridLines", &Self::GridLines, &Self::SetGridLines).Default(0).Unpublished();
    b.Property("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(1).Unpublished();
    b.Property("HotTrack", &Self::HotTrack, &Self::SetHotTrack).Default(0).Unpublished();
    b.Property("IconOptions", &Self::IconOptions, &Self::SetIconOptions).Unpublished();
    b.Property("Items", &Self::Items, &Self::SetItems).Unpublished();
    b.Property("LargeImages", &Self::LargeImages, &Self::SetLargeImages).Unpublished();
    b.Property("MultiSelect", &Self::MultiSelect, &Self::SetMultiSelect).Default(0).Unpublished();
    b.Property("OwnerDraw", &Self::OwnerDraw, &Self::SetOwnerDraw).Default(0).Unpublished();
    b.Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(0).Unpublished();
    b.Property("RowSelect", &Self::RowSelect, &Self::SetRowSelect).Default(0).Unpublished();
    b.Property("ShowColumnHeaders", &Self::ShowColumnHeaders, &Self::SetShowColumnHeaders).Default(1).Unpublished();
    b.Property("SmallImages", &Self::SmallImages, &Self::SetSmallImages).Unpublished();
    b.Property("SortType", &Self::SortType, &Self::SetSortType).Default(stNone).Unpublished();
    b.Property("StateImages", &Self::StateImages, &Self::SetStateImages).Unpublished();
    b.Property("ViewStyle", &Self::ViewStyle, &Self::SetViewStyle).Default(vsIcon).Unpublished();
    b.Event("OnChange", &Self::OnChange).Unpublished();
    b.Event("OnChanging", &Self::OnChanging).Unpublished();
    b.Event("OnColumnClick", &Self::OnColumnClick).Unpublished();
    b.Event("OnColumnRightClick", &Self::OnColumnRightClick).Unpublished();
    b.Event("OnCompare", &Self::OnCompare).Unpublished();
    b.Event("OnDeletion", &Self::OnDeletion).Unpublished();
    b.Event("OnDrawItem", &Self::OnDrawItem).Unpublished();
    b.Event("OnEdited", &Self::OnEdited).Unpublished();
    b.Event("OnEditing", &Self::OnEditing).Unpublished();
    b.Event("OnInfoTip", &Self::OnInfoTip).Unpublished();
    b.Event("OnInsert", &Self::OnInsert).Unpublished();
    b.Event("OnSelectItem", &Self::OnSelectItem).Unpublished();
}

PLAT_REGISTER_CLASS(TListView, TCustomListView) {
    b.Publish({"Align", "AllocBy", "Anchors", "BorderStyle", "Checkboxes", "Color", "Columns", "ColumnClick",
               "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "FlatScrollBars", "FullDrag",
               "GridLines", "HideSelection", "HotTrack", "IconOptions", "Items", "LargeImages", "MultiSelect",
               "OwnerDraw", "ReadOnly", "RowSelect", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",
               "ShowColumnHeaders", "ShowHint", "SmallImages", "SortType", "StateImages", "TabOrder", "TabStop",
               "ViewStyle", "Visible", "OnChange", "OnChanging", "OnClick", "OnColumnClick", "OnColumnRightClick",
               "OnCompare", "OnDblClick", "OnDeletion", "OnDrawItem", "OnEdited", "OnEditing", "OnEndDock",
               "OnEndDrag", "OnEnter", "OnExit", "OnDragDrop", "OnDragOver", "OnInfoTip", "OnInsert", "OnKeyDown",
               "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize", "OnSelectItem",
               "OnStartDock", "OnStartDrag"});
}

// Columns, items and icon options are created with this view as owner, so their changes reach
// ItemsChanged.
TCustomListView::TCustomListView(TComponent* owner) : TWinControl(owner) {
    fColumns = std::make_unique<TListColumns>(this);
    fItems = std::make_unique<TListItems>(this);
    fIconOptions = std::make_unique<TIconOptions>(this);
    fWidth = 250;
    fHeight = 150;
    fTabStop = true;
    fColor = clWindow;
    fParentColor = false;
}

// Marked before the base teardown, so the notifications of items destroyed from here on skip
// events, pointer clean-up and repaints.
void TCustomListView::BeforeDestruction() {
    fTearingDown = true;
    TWinControl::BeforeDestruction();
}

// Items are released here, before the base destructor runs, with fEditItem already cleared.
TCustomListView::~TCustomListView() {
    fTearingDown = true;
    fEditItem = nullptr;
    fItems.reset();
    fColumns.reset();
}

// The counter rises on every change, even inside an update, so ChangeCount-style polling still
// sees changes. The repaint waits for the outermost EndUpdate.
void TCustomListView::ItemsChanged() {
    ++fChangeCount;
    if (fUpdateCount == 0 && !fTearingDown) Invalidate();
}

// Clears every pointer that would be left dangling. An item whose caption is being edited also
// hides the editor.
void TCustomListView::ItemDestroying(TListItem* item) {
    if (fTearingDown) return;
    if (fFocusedItem == item) fFocusedItem = nullptr;
    if (fAnchorItem == item) fAnchorItem = nullptr;
    if (fEditItem == item) {
        fEditItem = nullptr;
        if (fEditor) fEditor->Hide();
    }
}

// A running edit is cancelled, because the editor was placed for the old layout.
void TCustomListView::SetViewStyle(TViewStyle v) {
    if (v == fViewStyle) return;
    if (IsEditing()) EndEditing(true);
    fViewStyle = v;
    ItemsChanged();
}

// Sorts at once, or defers the sort when an update is open or the form is loading.
void TCustomListView::SetSortType(TSortType v) {
    if (v == fSortType) return;
    fSortType = v;
    SortIfNeeded();
}

void TCustomListView::SetMultiSelect(bool v) {
    if (v == fMultiSelect) return;
    fMultiSelect = v;
    // Flags are cleared directly, so the dropped items get no events. For example, with items 1, 3
    // and 4 selected, only item 1 stays selected.
    if (!v) {
        // Only the first selected item stays selected.
        bool first = true;
        for (int i = 0; i < fItems->Count(); ++i) {
            TListItem* it = fItems->Item(i);
            if (!it->fSelected) continue;
            if (first) first = false;
            else it->fSelected = false;
        }
    }
    ItemsChanged();
}

void TCustomListView::SetRowSelect(bool v) { fRowSelect = v; ItemsChanged(); }
// Turning read-only on cancels a running edit and discards its text.
void TCustomListView::SetReadOnly(bool v) {
    fReadOnly = v;
    if (v && IsEditing()) EndEditing(true);
}
void TCustomListView::SetHideSelection(bool v) { fHideSelection = v; ItemsChanged(); }
void TCustomListView::SetShowColumnHeaders(bool v) { fShowColumnHeaders = v; ItemsChanged(); }
void TCustomListView::SetCheckboxes(bool v) { fCheckboxes = v; ItemsChanged(); }
void TCustomListView::SetGridLines(bool v) { fGridLines = v; ItemsChanged(); }
void TCustomListView::SetOwnerDraw(bool v) { fOwnerDraw = v; ItemsChanged(); }
// Any value other than bsNone is stored as bsSingle.
void TCustomListView::SetBorderStyle(TFormBorderStyle v) {
    fBorderStyle = v == bsNone ? bsNone : bsSingle;
    Changed(TPeerChange::Style);
}

namespace {
// Moves the free notification from the old list to the new one, so that Notification clears the
// slot when the new list is freed. Passing the list already held removes and re-adds it.
void SwapImages(TComponent* self, TCustomImageList*& slot, TCustomImageList* v) {
    if (slot) slot->RemoveFreeNotification(self);
    slot = v;
    if (v) v->FreeNotification(self);
}
}  // namespace
void TCustomListView::SetLargeImages(TCustomImageList* v) { SwapImages(this, fLargeImages, v); ItemsChanged(); }
void TCustomListView::SetSmallImages(TCustomImageList* v) { SwapImages(this, fSmallImages, v); ItemsChanged(); }
void TCustomListView::SetStateImages(TCustomImageList* v) { SwapImages(this, fStateImages, v); ItemsChanged(); }

// On removal, each pointer to the freed component is cleared. A freed editor also ends the edit
// without committing it.
void TCustomListView::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == fLargeImages) fLargeImages = nullptr;
    if (component == fSmallImages) fSmallImages = nullptr;
    if (component == fStateImages) fStateImages = nullptr;
    if (component == fEditor) {
        fEditor = nullptr;
        fEditItem = nullptr;
    }
}

// ---- item notifications ----------------------------------------------------------------------

bool TCustomListView::CanChange(TListItem* item, TItemChange change) {
    // While loading or tearing down, changes are always allowed and OnChanging is not raised.
    // allow starts true, so a handler that leaves it alone allows the change.
    if (IsLoading() || fTearingDown) return true;
    bool allow = true;
    OnChanging(this, item, change, allow);
    return allow;
}

void TCustomListView::Change(TListItem* item, TItemChange change) {
    // The change is counted and repainted even while loading. Only the event waits for loading to
    // end.
    ItemsChanged();
    if (IsLoading() || fTearingDown) return;
    OnChange(this, item, change);
}

void TCustomListView::DoSelectItem(TListItem* item, bool selected) {
    if (IsLoading() || fTearingDown) return;
    OnSelectItem(this, item, selected);
}

// OnDeletion is skipped only during teardown, not while loading.
void TCustomListView::Delete(TListItem* item) {
    if (fTearingDown) return;
    OnDeletion(this, item);
}

// OnInsert is held back while loading. Only data sorts re-sort here; text sorts re-sort when the
// caption is set.
void TCustomListView::InsertItem(TListItem* item) {
    ItemsChanged();
    if (!IsLoading()) OnInsert(this, item);
    if (fSortType == stData || fSortType == stBoth) SortIfNeeded();
}

void TCustomListView::ColClick(TListColumn* column) { OnColumnClick(this, column); }

bool TCustomListView::CanEdit(TListItem* item) {
    bool allow = true;
    OnEditing(this, item, allow);
    return allow;
}

// The handler may rewrite s, and EndEditing uses the rewritten text as the caption.
void TCustomListView::Edit(TListItem* item, std::string& s) { OnEdited(this, item, s); }

// ---- selection ---------------------------------------------------------------------------------

TListItem* TCustomListView::Selected() const {
    for (int i = 0; i < fItems->Count(); ++i)
        if (fItems->Item(i)->fSelected) return fItems->Item(i);
    return nullptr;
}

void TCustomListView::SetSelected(TListItem* item) {
    if (item) {
        item->SetSelected(true);
        return;
    }
    ClearSelection();
}

int TCustomListView::SelCount() const {
    int n = 0;
    for (int i = 0; i < fItems->Count(); ++i) n += fItems->Item(i)->fSelected ? 1 : 0;
    return n;
}

// Changing focus repaints but raises no event.
void TCustomListView::SetItemFocused(TListItem* item) {
    if (item == fFocusedItem) return;
    fFocusedItem = item;
    ItemsChanged();
}

int TCustomListView::ItemIndex() const {
    TListItem* s = Selected();
    return s ? s->Index() : -1;
}

// An out-of-range index clears the selection and leaves focus where it was. A valid index selects
// that item alone and focuses it.
void TCustomListView::SetItemIndex(int index) {
    if (index < 0 || index >= fItems->Count()) {
        ClearSelection();
        return;
    }
    ClearSelection();
    fItems->Item(index)->SetSelected(true);
    SetItemFocused(fItems->Item(index));
}

// Goes through each item's SetSelected, so only items that were selected raise events.
void TCustomListView::ClearSelection() {
    for (int i = 0; i < fItems->Count(); ++i) fItems->Item(i)->SetSelected(false);
}

// Does nothing in single-select mode.
void TCustomListView::SelectAll() {
    if (!fMultiSelect) return;
    for (int i = 0; i < fItems->Count(); ++i) fItems->Item(i)->SetSelected(true);
}

void TCustomListView::DeleteSelected() {
    BeginUpdate();
    try {
        // Walks backwards so deletions do not shift the indices still to be visited. The Count
        // check skips indices that an OnDeletion handler has already removed.
        for (int i = fItems->Count() - 1; i >= 0; --i)
            if (i < fItems->Count() && fItems->Item(i)->fSelected) fItems->Item(i)->Delete();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Steps by index in both directions; above and left go back, anything else goes forward. The start
// item is never answered, and an empty state set matches every item. With no start item, a forward
// search begins at index 0 and a backward search finds nothing.
TListItem* TCustomListView::GetNextItem(TListItem* start, TSearchDirection direction, TItemStates states) const {
    int n = fItems->Count();
    int from = start ? start->Index() : -1;
    auto matches = [&](TListItem* it) {
        if (states.Contains(isSelected) && !it->fSelected) return false;
        if (states.Contains(isFocused) && it != fFocusedItem) return false;
        if (states.Contains(isCut) && !it->fCut) return false;
        if (states.Contains(isDropHilited) && !it->fDropTarget) return false;
        return true;
    };
    bool backward = direction == sdAbove || direction == sdLeft;
    if (backward) {
        for (int i = from - 1; i >= 0; --i)
            if (matches(fItems->Item(i))) return fItems->Item(i);
    } else {
        for (int i = from + 1; i < n; ++i)
            if (matches(fItems->Item(i))) return fItems->Item(i);
    }
    return nullptr;
}

namespace {
// The first item from startIndex (or the one after it, unless `inclusive`) on that `hit` accepts,
// going round to the top when `wrap` is set.
TListItem* SearchItems(TListItems* items, int startIndex, bool inclusive, bool wrap,
                       const std::function<bool(TListItem*)>& hit) {
    // Visits at most n items. For example, with n = 5, start 3, not inclusive and wrap on, the
    // order is 4, 0, 1, 2, 3. Negative indices are skipped, so a start of -1 that is not inclusive
    // begins at 0.
    int n = items->Count();
    int first = inclusive ? startIndex : startIndex + 1;
    for (int k = 0; k < n; ++k) {
        int i = first + k;
        if (i >= n) {
            if (!wrap) break;
            i -= n;
        }
        if (i >= 0 && hit(items->Item(i))) return items->Item(i);
    }
    return nullptr;
}
}  // namespace

TListItem* TCustomListView::FindCaption(int startIndex, const std::string& value, bool partial, bool inclusive,
                                        bool wrap) const {
    return SearchItems(fItems.get(), startIndex, inclusive, wrap, [&](TListItem* item) {
        const std::string& c = item->fCaption;
        // Case-insensitive through CompareText. Partial matches a caption that begins with value,
        // with the lengths compared in bytes.
        return partial ? (c.size() >= value.size() && CompareText(c.substr(0, value.size()), value) == 0)
                       : CompareText(c, value) == 0;
    });
}

TListItem* TCustomListView::FindData(int startIndex, intptr_t value, bool inclusive, bool wrap) const {
    return SearchItems(fItems.get(), startIndex, inclusive, wrap, [&](TListItem* item) { return item->fData == value; });
}

// Every item is touched: those between the two indices are selected and all others deselected. A
// null start counts as index 0, and the range works in either direction.
void TCustomListView::SelectRange(TListItem* from, TListItem* to) {
    int a = from ? from->Index() : 0, b = to->Index();
    if (a > b) std::swap(a, b);
    for (int i = 0; i < fItems->Count(); ++i) fItems->Item(i)->SetSelected(i >= a && i <= b);
}

// ---- sorting ---------------------------------------------------------------------------------

bool TCustomListView::SortWith(const std::function<int(TListItem*, TListItem*)>& cmp) {
    // fSorting blocks sorts started from inside the compare function or its events. A re-entrant
    // call answers false.
    if (fSorting) return false;
    fSorting = true;
    std::vector<TListItem*> order;
    for (int i = 0; i < fItems->Count(); ++i) order.push_back(fItems->Item(i));
    try {
        // The sort runs on a snapshot, and the stable sort keeps items that compare equal in their
        // present order. If the compare throws, the flag is reset and the items keep their order.
        std::stable_sort(order.begin(), order.end(), [&](TListItem* a, TListItem* b) { return cmp(a, b) < 0; });
    } catch (...) {
        fSorting = false;
        throw;
    }
    // Only the base collection's update is opened, so the view's update count and its pending-sort
    // handling are bypassed. Setting indices 0 to n-1 in order leaves each earlier place settled,
    // so the result matches the snapshot. Repainting follows once.
    fItems->TCollection::BeginUpdate();
    for (size_t i = 0; i < order.size(); ++i) order[i]->SetIndex(static_cast<int>(i));
    fItems->TCollection::EndUpdate();
    fSorting = false;
    fSortPending = false;
    ItemsChanged();
    return true;
}

bool TCustomListView::AlphaSort() {
    // Inside an update, the sort is only marked as pending and true is answered. EndUpdate
    // performs it.
    if (fUpdateCount > 0) {
        fSortPending = true;
        return true;
    }
    return CustomSort(nullptr, 0);
}

bool TCustomListView::CustomSort(TLVCompare compare, intptr_t data) {
    // An explicit compare function wins. Otherwise OnCompare decides, and without a handler the
    // sort type does.
    if (compare) return SortWith([&](TListItem* a, TListItem* b) { return compare(a, b, data); });
    return SortWith([&](TListItem* a, TListItem* b) {
        if (OnCompare.Assigned()) {
            int r = 0;
            // data is narrowed to int for the handler.
            OnCompare(this, a, b, static_cast<int>(data), r);
            return r;
        }
        if (fSortType == stData) return a->fData < b->fData ? -1 : a->fData > b->fData ? 1 : 0;
        // Text order is used for stText, stBoth and, when sorting is called directly, stNone. For
        // example, under stBoth, "a" with Data 5 and "A" with Data 3 compare equal as text, so
        // Data puts the second first.
        int r = CompareText(a->fCaption, b->fCaption);
        if (r == 0 && fSortType == stBoth) r = a->fData < b->fData ? -1 : a->fData > b->fData ? 1 : 0;
        return r;
    });
}

void TCustomListView::SortIfNeeded() {
    // Re-entrant calls, stNone and teardown do nothing. While an update is open or loading, only
    // the pending flag is set.
    if (fSortType == stNone || fSorting || fTearingDown) return;
    if (fUpdateCount > 0 || IsLoading()) {
        fSortPending = true;
        return;
    }
    CustomSort(nullptr, 0);
}

void TCustomListView::Loaded() {
    TWinControl::Loaded();
    // Sorts once after every item has been read, whatever the pending flag says.
    if (fSortType != stNone) CustomSort(nullptr, 0);
    ItemsChanged();
}

void TCustomListView::Resize() {
    TWinControl::Resize();
    ItemsChanged();
}

// ---- layout ---------------------------------------------------------------------------------

int TCustomListView::StringWidth(const std::string& s) const { return WidgetSet().TextWidth(*fFont, s); }

int TCustomListView::HeaderHeight() const {
    if (fViewStyle != vsReport || !fShowColumnHeaders) return 0;
    // "Wg" gives a height covering both ascenders and descenders, and 8 pixels pad the header.
    return WidgetSet().TextHeight(*fFont, "Wg") + 8;
}

// The tallest of text plus 4, a small image plus 2 and a check box plus 2. For example, with
// 13-pixel text and 16-pixel images, the row is max(17, 18) = 18.
int TCustomListView::RowHeight() const {
    int h = WidgetSet().TextHeight(*fFont, "Wg") + 4;
    if (fSmallImages) h = std::max(h, fSmallImages->Height() + 2);
    if (fCheckboxes) h = std::max(h, CheckBoxSize + 2);
    return h;
}

int TCustomListView::VisibleRowCount() const {
    // Counts only whole rows. For example, with a client height of 200, a 21-pixel header and
    // 18-pixel rows, (200 - 21) / 18 = 9.
    return std::max(0, (ClientHeight() - HeaderHeight()) / std::max(1, RowHeight()));
}

// Column 0 measures captions and column k measures sub-item k-1, with a missing sub-item counting
// as empty. The header variant measures the column caption. Each adds 12 pixels of padding, and
// column 0 also leaves room for the small image and the check box.
int TCustomListView::FitColumnWidth(int index, bool header) const {
    if (index < 0 || index >= fColumns->Count()) return 0;
    if (header) return StringWidth(fColumns->Items(index)->Caption()) + 12;
    int w = 0;
    for (int i = 0; i < fItems->Count(); ++i) {
        TListItem* it = fItems->Item(i);
        std::string t = index == 0 ? it->fCaption : (index - 1 < it->fSubItems->Count() ? it->fSubItems->Get(index - 1) : "");
        w = std::max(w, StringWidth(t));
    }
    w += 12;
    if (index == 0 && fSmallImages) w += fSmallImages->Width() + 4;
    if (index == 0) w += CheckBoxRoom();
    return w;
}

TTextSize TCustomListView::CellSize() const {
    int widest = 0;
    for (int i = 0; i < fItems->Count(); ++i) widest = std::max(widest, StringWidth(fItems->Item(i)->fCaption));
    int h = WidgetSet().TextHeight(*fFont, "Wg");
    switch (fViewStyle) {
        case vsIcon: {
            // The large icon counts as at least 32x32. For example, with no large image list and
            // 13-pixel text, the cell is 75 x (32 + 26 + 10) = 75 x 68.
            int iw = fLargeImages ? std::max(fLargeImages->Width(), 32) : 32;
            int ih = fLargeImages ? std::max(fLargeImages->Height(), 32) : 32;
            return {iw + 43, ih + 2 * h + 10};
        }
        case vsSmallIcon:
        case vsList: {
            int iw = fSmallImages ? fSmallImages->Width() : 16;
            // Wide enough for the check box, the small image and the widest caption of all items,
            // so all list cells share one width.
            return {CheckBoxRoom() + iw + widest + 12, RowHeight()};
        }
        case vsReport:
        default: return {0, RowHeight()};
    }
}

// iaLeft fills columns top to bottom, and iaTop fills rows left to right. For example, with 75x68
// cells and a client width of 300, there are 4 columns, so index 5 sits at (75, 68).
TPoint TCustomListView::GridCell(int index) const {
    TTextSize cell = CellSize();
    int cw = std::max(1, cell.cx), ch = std::max(1, cell.cy);
    if (fIconOptions->Arrangement() == iaLeft) {
        int rows = std::max(1, ClientHeight() / ch);
        return {(index / rows) * cw, (index % rows) * ch};
    }
    int cols = std::max(1, ClientWidth() / cw);
    return {(index % cols) * cw, (index / cols) * ch};
}

void TCustomListView::Arrange(TListArrangement) {
    // Forgets placed positions, so Position falls back to grid cells. The arrangement argument is
    // not used.
    for (int i = 0; i < fItems->Count(); ++i) fItems->Item(i)->fPositionSet = false;
    ItemsChanged();
}

TRect TCustomListView::ItemRect(const TListItem* item, TDisplayCode code) const {
    int idx = item->Index();
    if (idx < 0) return {};
    int smallW = fSmallImages ? fSmallImages->Width() : 16;
    const int box = CheckBoxRoom();
    switch (fViewStyle) {
        case vsReport: {
            int r = RowHeight();
            // Rows are offset by the clamped top index, so rows scrolled off the top get y values
            // above the header.
            int y = HeaderHeight() + (idx - TopIndex()) * r;
            int total = 0;
            for (int i = 0; i < fColumns->Count(); ++i) total += fColumns->Items(i)->Width();
            int col0 = fColumns->Count() ? fColumns->Items(0)->Width() : ClientWidth();
            int iconLeft = 2 + box;
            int iconRight = iconLeft + (fSmallImages ? smallW + 2 : 0);
            switch (code) {
                case drIcon: return {iconLeft, y, iconLeft + (fSmallImages ? smallW : 0), y + r};
                // The label runs from after the icon to the end of the first column, never
                // narrower than nothing.
                case drLabel: return {iconRight, y, std::max(iconRight, col0), y + r};
                // With RowSelect, the selectable area spans all columns. Otherwise it is the label
                // part of the first column.
                case drSelectBounds: return {fRowSelect ? 0 : iconRight, y, fRowSelect ? std::max(total, col0) : col0, y + r};
                case drBounds:
                default: return {0, y, std::max(total, col0), y + r};
            }
        }
        case vsList: {
            TTextSize cell = CellSize();
            int rows = ListRowCount();
            // Item idx sits in column idx / rows, shifted left by the first visible column, and in
            // row idx % rows.
            int x = (idx / rows - LeftColumn()) * cell.cx, y = (idx % rows) * cell.cy;
            if (code == drIcon) return {x + box, y, x + box + smallW, y + cell.cy};
            if (code == drLabel) return {x + box + smallW + 2, y, x + cell.cx, y + cell.cy};
            return {x, y, x + cell.cx, y + cell.cy};
        }
        case vsSmallIcon:
        case vsIcon:
        default: {
            TPoint p = item->Position();
            TTextSize cell = CellSize();
            if (fViewStyle == vsSmallIcon) {
                if (code == drIcon) return {p.X + box, p.Y, p.X + box + smallW, p.Y + cell.cy};
                if (code == drLabel) return {p.X + box + smallW + 2, p.Y, p.X + cell.cx, p.Y + cell.cy};
                return {p.X, p.Y, p.X + cell.cx, p.Y + cell.cy};
            }
            int ih = fLargeImages ? std::max(fLargeImages->Height(), 32) : 32;
            if (code == drIcon) return {p.X, p.Y, p.X + cell.cx, p.Y + ih + 4};
            if (code == drLabel) return {p.X, p.Y + ih + 4, p.X + cell.cx, p.Y + cell.cy};
            return {p.X, p.Y, p.X + cell.cx, p.Y + cell.cy};
        }
    }
}

TRect TCustomListView::CheckBoxRect(const TListItem* item) const {
    if (!fCheckboxes || item->Index() < 0) return {};
    int x, y;
    if (fViewStyle == vsIcon) {
        // Left of the large icon, which is centred in its cell, level with the icon's middle.
        TRect icon = ItemRect(item, drIcon);
        x = icon.Left + 2;
        y = icon.Top + (icon.Height() - CheckBoxSize) / 2;
    } else {
        TRect row = ItemRect(item, drIcon);
        // In the other views, the box occupies the CheckBoxRoom strip that ItemRect leaves before
        // the icon, and is centred vertically in the row.
        x = row.Left - CheckBoxRoom();
        y = row.Top + (row.Height() - CheckBoxSize) / 2;
    }
    return {x, y, x + CheckBoxSize, y + CheckBoxSize};
}

TListItem* TCustomListView::GetItemAt(int x, int y) const {
    // Clicks on the report header never hit an item.
    if (fViewStyle == vsReport && y < HeaderHeight()) return nullptr;
    for (int i = 0; i < fItems->Count(); ++i) {
        TListItem* it = fItems->Item(i);
        TRect r = ItemRect(it, fViewStyle == vsReport ? drSelectBounds : drBounds);
        // Without RowSelect, the hit area still reaches from the left edge, so clicks on the check
        // box or icon find the item. Its right edge stays at the first column.
        if (fViewStyle == vsReport && !fRowSelect) r.Left = 0;
        if (r.Contains({x, y})) return it;
    }
    return nullptr;
}

// Adds up column widths from the client's left edge and answers -1 past the last column.
int TCustomListView::ColumnAtX(int x) const {
    int left = 0;
    for (int i = 0; i < fColumns->Count(); ++i) {
        int w = fColumns->Items(i)->Width();
        if (x >= left && x < left + w) return i;
        left += w;
    }
    return -1;
}

TListItem* TCustomListView::TopItem() const {
    if (fViewStyle != vsReport && fViewStyle != vsList) return nullptr;
    // In list view, the top item is the first one of the first visible column.
    int top = fViewStyle == vsList ? LeftColumn() * ListRowCount() : TopIndex();
    return top < fItems->Count() ? fItems->Item(top) : nullptr;
}

int TCustomListView::TopIndex() const {
    // The stored value is clamped so that the last page stays full. For example, with 30 items and
    // 9 visible rows, the top index lies between 0 and 21.
    return std::clamp(fTopIndex, 0, std::max(0, fItems->Count() - std::max(1, VisibleRowCount())));
}

int TCustomListView::LeftColumn() const {
    int rows = ListRowCount();
    // Ceiling division: for example, 11 items in columns of 5 rows make 3 columns.
    int columns = (fItems->Count() + rows - 1) / rows;
    int page = std::max(1, ClientWidth() / std::max(1, CellSize().cx));
    return std::clamp(fLeftColumn, 0, std::max(0, columns - page));
}

int TCustomListView::ListRowCount() const {
    return std::max(1, ClientHeight() / std::max(1, CellSize().cy));
}

// Pixel deltas become whole columns (list view) or rows (report view), and the remainder is
// dropped. The icon views do not scroll.
void TCustomListView::Scroll(int dx, int dy) {
    if (fViewStyle == vsList) {
        int cols = dx / std::max(1, CellSize().cx);
        if (cols) ScrollBy(sbHorizontal, cols);
        return;
    }
    if (fViewStyle != vsReport) return;
    int rows = dy / std::max(1, RowHeight());
    if (rows) ScrollBy(sbVertical, rows);
}

// Only the report view's vertical bar and the list view's horizontal bar carry values. Every other
// request gets a default info.
TScrollBarInfo TCustomListView::ScrollBarInfo(TScrollBarKind kind) const {
    TScrollBarInfo info;
    int n = fItems->Count();
    if (fViewStyle == vsReport && kind == sbVertical) {
        info.Max = std::max(0, n - 1);
        info.Page = std::max(1, VisibleRowCount());
        info.Pos = TopIndex();
        info.Visible = n > info.Page;
    } else if (fViewStyle == vsList && kind == sbHorizontal) {
        int columns = (n + ListRowCount() - 1) / ListRowCount();
        info.Max = std::max(0, columns - 1);
        info.Page = std::max(1, ClientWidth() / std::max(1, CellSize().cx));
        info.Pos = LeftColumn();
        info.Visible = columns > info.Page;
    }
    return info;
}

bool TCustomListView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TWinControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    if (fViewStyle != vsList || !ScrollBarInfo(sbHorizontal).Visible) return false;
    // Partial deltas accumulate, so two deltas of half WHEEL_DELTA make one notch. Integer
    // division keeps the remainder's sign, so the two wheel directions accumulate evenly. A
    // positive delta scrolls left.
    fWheelAccumulator += wheelDelta;
    int notches = fWheelAccumulator / WHEEL_DELTA;
    fWheelAccumulator -= notches * WHEEL_DELTA;
    if (notches) ScrollBy(sbHorizontal, -notches);
    return true;
}

void TCustomListView::ScrollBarMoved(TScrollBarKind kind, int pos) {
    // Stores the raw position. TopIndex and LeftColumn clamp it when read.
    if (fViewStyle == vsReport && kind == sbVertical) fTopIndex = pos;
    else if (fViewStyle == vsList && kind == sbHorizontal) fLeftColumn = pos;
    else return;
    ItemsChanged();
}

// ---- editing ---------------------------------------------------------------------------------

TCustomEdit* TCustomListView::EditControl() const { return fEditItem ? fEditor : nullptr; }

void TCustomListView::EndEditing(bool cancel) {
    TListItem* item = fEditItem;
    if (!item) return;
    // Cleared first, so calls made again while the editor hides or focus moves find no edit and
    // return.
    fEditItem = nullptr;
    bool hadFocus = fEditor && fEditor->Focused();
    std::string s = fEditor ? fEditor->Text() : item->fCaption;
    if (fEditor) fEditor->Hide();
    // Focus returns to the view only when the editor had it.
    if (hadFocus && CanFocus()) SetFocus();
    if (cancel) return;
    // OnEdited may rewrite the text. SetCaption then still lets OnChanging refuse it.
    Edit(item, s);
    item->SetCaption(s);
}

// ---- input ---------------------------------------------------------------------------------------

void TCustomListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // A running edit is committed before the click is handled.
    if (IsEditing()) EndEditing(false);
    if (fViewStyle == vsReport && y < HeaderHeight()) {
        int col = ColumnAtX(x);
        // A left click raises OnColumnClick only when ColumnClick is on. A right click always
        // raises OnColumnRightClick with the click point.
        if (col >= 0 && button == mbLeft && fColumnClick) ColClick(fColumns->Items(col));
        else if (col >= 0 && button == mbRight) OnColumnRightClick(this, fColumns->Items(col), TPoint{x, y});
        TWinControl::MouseDown(button, shift, x, y);
        return;
    }
    TListItem* hit = GetItemAt(x, y);
    // Steps that follow event handlers run only while w.Target is still set.
    TComponentWatch w(this);
    if (hit && button == mbLeft && fCheckboxes && CheckBoxRect(hit).Contains({x, y})) {
        // A click on the box checks or unchecks the item and leaves the selection as it is.
        hit->SetChecked(!hit->fChecked);
        if (w.Target) TWinControl::MouseDown(button, shift, x, y);
        return;
    }
    if (hit) {
        // Ctrl toggles the item and moves the anchor. Shift selects from the anchor to the item,
        // starting at index 0 when no anchor is set, and leaves the anchor in place.
        if (fMultiSelect && button == mbLeft && shift.Contains(ssCtrl)) {
            hit->SetSelected(!hit->fSelected);
            fAnchorItem = hit;
        } else if (fMultiSelect && button == mbLeft && shift.Contains(ssShift)) {
            SelectRange(fAnchorItem, hit);
        } else if (!hit->fSelected || button == mbLeft) {
            if (!(button == mbRight && hit->fSelected)) {
                for (int i = 0; i < fItems->Count(); ++i)
                    if (fItems->Item(i) != hit) fItems->Item(i)->SetSelected(false);
                hit->SetSelected(true);
            }
            fAnchorItem = hit;
        }
        if (w.Target) SetItemFocused(hit);
    } else if (!shift.Contains(ssCtrl) && button == mbLeft) {
        ClearSelection();
    }
    if (w.Target) TWinControl::MouseDown(button, shift, x, y);
}

void TCustomListView::DefaultKeyDown(uint16_t key, TShiftState shift) {
    int n = fItems->Count();
    // F2 edits the focused item, or the first selected one when nothing has focus.
    if (key == VK_F2 && shift.Empty()) {
        if (TListItem* it = fFocusedItem ? fFocusedItem : Selected()) it->EditCaption();
        return;
    }
    if (n == 0) return;
    // Movement follows index order in every view style. Up and left both go one back. With nothing
    // focused, cur is -1, so Down starts at 0 and Up stays at 0.
    int cur = fFocusedItem ? fFocusedItem->Index() : -1;
    int next = cur;
    switch (key) {
        case VK_UP:
        case VK_LEFT: next = std::max(0, cur - 1); break;
        case VK_DOWN:
        case VK_RIGHT: next = std::min(n - 1, cur + 1); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = n - 1; break;
        // Page keys move by one less than the visible rows, and at least 1. For example, with 9
        // visible rows they move by 8.
        case VK_PRIOR: next = std::max(0, cur - std::max(1, VisibleRowCount() - 1)); break;
        case VK_NEXT: next = std::min(n - 1, cur + std::max(1, VisibleRowCount() - 1)); break;
        case VK_SPACE:
            // Ctrl+Space toggles the selection in multi-select mode; otherwise Space toggles the
            // check box. Neither moves focus.
            if (fMultiSelect && shift.Contains(ssCtrl) && fFocusedItem) fFocusedItem->SetSelected(!fFocusedItem->fSelected);
            else if (fCheckboxes && fFocusedItem) fFocusedItem->SetChecked(!fFocusedItem->fChecked);
            return;
        default: return;
    }
    if (next < 0) next = 0;
    TListItem* it = fItems->Item(next);
    // Shift extends from the anchor, or from the target itself when there is none, without moving
    // the anchor. Ctrl with multi-select only moves focus. Anything else selects the target alone
    // and makes it the anchor.
    if (fMultiSelect && shift.Contains(ssShift)) {
        SelectRange(fAnchorItem ? fAnchorItem : it, it);
    } else if (!(fMultiSelect && shift.Contains(ssCtrl))) {
        for (int i = 0; i < n; ++i)
            if (fItems->Item(i) != it) fItems->Item(i)->SetSelected(false);
        it->SetSelected(true);
        fAnchorItem = it;
    }
    SetItemFocused(it);
    // The new focus is then scrolled into view.
    it->MakeVisible(false);
}

}  // namespace plat
