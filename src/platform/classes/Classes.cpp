/*
 * Implements the persistent-object base, collections of items and the component ownership tree. An
 * item joins or leaves its collection only through InsertItem and RemoveItem, which keep the
 * item's back pointer and ID in step and report each change through Update unless an update count
 * is held. An owner keeps its components in creation order, binds each named one to its published
 * field of the same name, and frees them last-first. Free marks the owned subtree as destroying,
 * runs Teardown while the object is whole, then deletes; a plain delete runs the same steps from
 * the destructor, and fTornDown keeps Teardown to one pass.
 */
#include "platform/classes/Classes.h"

#include <algorithm>

#include "platform/classes/DfmParser.h"

namespace plat {

PLAT_DEFINE_ENUM(TShiftStateItem, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble")
PLAT_DEFINE_SET(TShiftState, TShiftStateItem)

bool IsValidIdent(const std::string& name) {
    // Only ASCII letters, digits and underscore count: "_a1" passes, "1a" fails on its first
    // character, "a-b" fails on the hyphen.
    if (name.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(name[0])) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// ---- TPersistent ---------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TPersistent, TObject) {}

void TPersistent::Assign(TPersistent* source) {
    // The source's AssignTo fills a destination it knows. With no source, AssignTo(this) makes the
    // text read "Cannot assign a nil to a <this class>".
    if (source) source->AssignTo(this);
    else AssignTo(this);  // raises below with a nil source
}

void TPersistent::AssignTo(TPersistent* dest) {
    // this == dest happens only on the nil-source path from Assign.
    std::string src = this == dest ? std::string("nil") : ClassName();
    throw EConvertError("Cannot assign a " + src + " to a " + (dest ? dest->ClassName() : std::string("nil")));
}

std::string TPersistent::GetNamePath() const { return ClassName(); }

bool TPersistent::ReadDefinedProperty(const std::string&, const TDfmValue&) { return false; }

// ---- Collections ---------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TCollectionItem, TPersistent) {}
PLAT_REGISTER_CLASS(TCollection, TPersistent) {}
PLAT_REGISTER_CLASS(TOwnedCollection, TCollection) {}

// fCollection starts null, so SetCollection appends the item through InsertItem, which also sets
// its back pointer and ID.
TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() {
    // Leaving the collection here is what lets Clear and the collection's destructor loop on
    // fItems.back(): each delete shrinks the vector.
    if (fCollection) fCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
    // fCollection is not written here; InsertItem and RemoveItem set and clear it.
    if (collection == fCollection) return;
    if (fCollection) fCollection->RemoveItem(this);
    if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!fCollection) return -1;
    auto& v = fCollection->fItems;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TCollectionItem::SetIndex(int index) {
    int cur = Index();
    // An item outside a collection ignores the call.
    if (cur < 0 || index == cur) return;
    auto& v = fCollection->fItems;
    // The target is clamped: with 3 items, SetIndex(7) moves to 2 and SetIndex(-4) to 0. For A,B,C
    // and C.SetIndex(0): erase gives A,B, insert at 0 gives C,A,B.
    if (index < 0) index = 0;
    if (index >= static_cast<int>(v.size())) index = static_cast<int>(v.size()) - 1;
    v.erase(v.begin() + cur);
    v.insert(v.begin() + index, this);
    // Every item between the old and new places changes index, so all items are reported.
    Changed(true);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

TPersistent* TCollectionItem::GetOwner() const { return fCollection; }

std::string TCollectionItem::GetNamePath() const {
    if (!fCollection) return ClassName();
    return fCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool allItems) {
    // A change made inside BeginUpdate/EndUpdate is dropped here; EndUpdate reports one change of
    // all items instead.
    if (fCollection && fCollection->fUpdateCount == 0) fCollection->Update(allItems ? nullptr : this);
}

TCollection::TCollection(const TClassInfo& itemClass) : fItemClass(&itemClass) {}

TCollection::~TCollection() {
    fUpdateCount = 1;  // no Update calls into a half-destroyed owner
    while (!fItems.empty()) delete fItems.back();
}

TCollectionItem* TCollection::Add() {
    // CreateItem receives this collection; Insert relies on the new item being in it, because
    // SetIndex does nothing for an item outside a collection.
    if (!fItemClass->CreateItem) throw EInvalidOperation("Collection items of class " + fItemClass->Name + " cannot be created");
    return fItemClass->CreateItem(this);
}

TCollectionItem* TCollection::Insert(int index) {
    // Add appends, then SetIndex moves it; an index past the end clamps, so Insert(Count()) acts
    // as Add.
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

// Items raises EListError out of range before anything is deleted; the item's destructor removes
// it from the list.
void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
    if (fItems.empty()) return;
    // One Update(nullptr) at EndUpdate replaces one per deleted item; an empty collection sends no
    // notification at all.
    BeginUpdate();
    while (!fItems.empty()) delete fItems.back();
    EndUpdate();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fItems[static_cast<size_t>(index)];
}

void TCollection::EndUpdate() {
    // An unmatched EndUpdate leaves the count at 0. With two BeginUpdate calls, only the second
    // EndUpdate notifies.
    if (fUpdateCount > 0 && --fUpdateCount == 0) Changed();
}

void TCollection::Assign(TPersistent* source) {
    // A source that is not a collection goes to the base, which raises EConvertError unless the
    // source's AssignTo knows this class.
    auto* src = dynamic_cast<TCollection*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    try {
        // Clear's own Begin/End nests inside this one, so nothing is reported until the final
        // EndUpdate.
        Clear();
        for (auto* item : src->fItems) Add()->Assign(item);
    } catch (...) {
        // The count is restored before rethrowing so later changes are not silenced; items added
        // before the failure stay.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TCollection::GetNamePath() const {
    // Owner path plus class name, e.g. "StatusBar1.<collection class>"; a plain TCollection has no
    // owner and gives only its class name.
    if (auto* o = GetOwner()) return o->GetNamePath() + "." + ClassName();
    return ClassName();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
    if (fUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
    // No class check here: the item's constructor calls this before its own class exists.
    fItems.push_back(item);
    item->fCollection = this;
    // fNextID only grows, so IDs are not reused: with items 0, 1, 2, deleting 1 and adding gives
    // the new item 3.
    item->fID = fNextID++;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
    // The back pointer is cleared so the item's destructor or SetCollection does not remove it
    // twice.
    fItems.erase(std::remove(fItems.begin(), fItems.end(), item), fItems.end());
    item->fCollection = nullptr;
    Changed();
}

// ---- TComponent ----------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TComponent, TPersistent) {
    // Name goes through SetName, so assigned names get the identifier and uniqueness checks.
    b.Property("Name", &TComponent::Name, &TComponent::SetName).TypeName("TComponentName").NotStored();
    b.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* owner) {
    // During construction the name is empty, so InsertComponent binds no field; it only notifies.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Components freed with Free() were taken apart already; this covers a plain delete.
    Destroying();
    Teardown();
}

void TComponent::Teardown() {
    if (fTornDown) return;
    fTornDown = true;
    // A partner is popped before it is called because its Notification calls
    // RemoveFreeNotification, which edits this list too.
    while (!fFreeNotifies.empty()) {
        TComponent* c = fFreeNotifies.back();
        fFreeNotifies.pop_back();
        c->RemoveNotification(this);
        c->Notification(this, opRemove);
    }
    DestroyComponents();
    // Leaving the owner last lets the owner and the siblings hear opRemove and clears the owner's
    // field of this name.
    if (fOwner) fOwner->RemoveComponent(this);
}

void TComponent::Free() {
    // delete this needs a component created with new.
    if (fState.Contains(csDestroying)) return;
    BeforeDestruction();
    Teardown();
    delete this;
}

void TComponent::BeforeDestruction() { Destroying(); }

void TComponent::Destroying() {
    if (fState.Contains(csDestroying)) return;
    fState.Include(csDestroying);
    // The whole owned subtree is marked before any of it is torn down, so IsDestroying is already
    // true for children while the parent's teardown runs.
    for (auto* c : fComponents) c->Destroying();
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fComponents[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!fOwner) return -1;
    auto& v = fOwner->fComponents;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // An empty name matches nothing, so unnamed components are never found.
    if (name.empty()) return nullptr;
    for (auto* c : fComponents)
        if (SameName(c->fName, name)) return c;
    return nullptr;
}

void TComponent::SetName(const std::string& name) {
    if (name == fName) return;
    // An empty name is allowed and unbinds the field; the duplicate check is case-insensitive, so
    // "button1" clashes with "Button1".
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError("\"" + name + "\" is not a valid component name");
    if (fOwner && !name.empty()) {
        TComponent* other = fOwner->FindComponent(name);
        if (other && other != this) throw EComponentError("A component named " + name + " already exists");
    }
    // Renaming Button1 to OK clears the owner's Button1 field while it still holds this component,
    // then sets the OK field.
    SetReference(false);
    fName = name;
    SetReference(true);
}

void TComponent::SetReference(bool enable) {
    // Only an owned, named component whose owner's class registered a field of that name is bound;
    // clearing leaves a field that points at another component.
    if (!fOwner || fName.empty()) return;
    const TFieldInfo* f = fOwner->ClassType()->FindField(fName);
    if (!f) return;
    if (enable) f->Set(fOwner, this);
    else if (f->Get(fOwner) == this) f->Set(fOwner, nullptr);
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component) return;
    // The duplicate check comes before any change, so a failing insert leaves the component with
    // its old owner.
    if (!component->fName.empty() && FindComponent(component->fName))
        throw EComponentError("A component named " + component->fName + " already exists");
    if (component->fOwner) component->fOwner->RemoveComponent(component);
    Insert(component);
    component->SetReference(true);
    // The new owner and each component it owns, the inserted one included, hear opInsert.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->fOwner != this) return;
    // Notifying before the removal lets the leaving component hear its own opRemove through the
    // loop in Notification.
    Notification(component, opRemove);
    component->SetReference(false);
    Remove(component);
}

void TComponent::Insert(TComponent* c) {
    fComponents.push_back(c);
    c->fOwner = this;
}

void TComponent::Remove(TComponent* c) {
    fComponents.erase(std::remove(fComponents.begin(), fComponents.end(), c), fComponents.end());
    c->fOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Last created first, each leaving the list as it goes.
    while (!fComponents.empty()) {
        TComponent* c = fComponents.back();
        // A child whose own Free is under way only needs unlinking, since that Free deletes it.
        if (c->fState.Contains(csDestroying) && c->fTornDown) {
            Remove(c);  // already on its way out through its own Free
            continue;
        }
        c->fState.Exclude(csDestroying);  // so Free proceeds; Destroying() marks it again
        c->Free();
    }
}

void TComponent::FreeNotification(TComponent* component) {
    // Null and self are ignored; each side lists the other once however often this is called.
    if (!component || component == this) return;
    if (std::find(fFreeNotifies.begin(), fFreeNotifies.end(), component) == fFreeNotifies.end())
        fFreeNotifies.push_back(component);
    if (std::find(component->fFreeNotifies.begin(), component->fFreeNotifies.end(), this) == component->fFreeNotifies.end())
        component->fFreeNotifies.push_back(this);
    fState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* c) {
    fFreeNotifies.erase(std::remove(fFreeNotifies.begin(), fFreeNotifies.end(), c), fFreeNotifies.end());
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // A removed component loses any free-notification link, so it is not told about later frees.
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // Owned components hear of each other's removal, so references between siblings clear.
    for (size_t i = 0; i < fComponents.size(); ++i) fComponents[i]->Notification(component, operation);
}

void TComponent::SetLoadingState(bool loading) {
    // csLoading and csReading come and go together here; Loaded clears only csLoading.
    if (loading) fState = fState + TComponentState{csLoading, csReading};
    else fState = fState - TComponentState{csLoading, csReading};
}

void TComponent::Loaded() { fState.Exclude(csLoading); }

bool TComponent::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    const bool number = value.Kind == TDfmValueKind::Integer;
    // Example: from 0, Left=100 gives 0x00000064; then Top=-2 gives half 0xFFFE and info
    // 0xFFFE0064, which DesignTop reads back as -2. Values outside 16 bits wrap: Left=70000 stores
    // 4464.
    if (number && (SameName(name, "Left") || SameName(name, "Top"))) {
        // Left and Top share the design information as two 16-bit halves.
        uint32_t info = static_cast<uint32_t>(fDesignInfo);
        uint32_t half = static_cast<uint16_t>(static_cast<int16_t>(value.Int));
        info = SameName(name, "Left") ? (info & 0xFFFF0000u) | half : (info & 0x0000FFFFu) | (half << 16);
        fDesignInfo = static_cast<int32_t>(info);
        return true;
    }
    // Integer Explicit* values are accepted and dropped; any other kind falls to the base and is
    // refused.
    if (number && (SameName(name, "ExplicitLeft") || SameName(name, "ExplicitTop") ||
                   SameName(name, "ExplicitWidth") || SameName(name, "ExplicitHeight")))
        return true;
    if (value.Kind == TDfmValueKind::List && SameName(name, "DesignSize")) return true;
    return TPersistent::ReadDefinedProperty(name, value);
}

TComponentWatch::TComponentWatch(TComponent* target) : TComponent(nullptr), Target(target) {
    // The watch has no owner; the mutual link makes the target's Teardown call this watch's
    // Notification with opRemove.
    if (target) FreeNotification(target);
}

TComponentWatch::~TComponentWatch() {
    // Unhooking keeps a target that outlives the watch from notifying a deleted object.
    if (Target) RemoveFreeNotification(Target);
}

void TComponentWatch::Notification(TComponent* c, TOperation op) {
    // The base drops the link first; Target is then cleared so callers can test it after a call
    // that may free it.
    TComponent::Notification(c, op);
    if (op == opRemove && c == Target) Target = nullptr;
}

}  // namespace plat
