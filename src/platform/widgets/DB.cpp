/*
 * Keeps an in-memory table of records with typed fields, a sort order taken from an index, and an
 * edit buffer, and broadcasts every change to the controls bound to it. Opening runs a load step
 * that fills the definitions, creates fields and loads rows, then Rebuild fills fOrder with record
 * numbers in index order, and fPos is a position in fOrder rather than a record number. A field
 * reads from fBuffer while the set is editing or inserting and from fRecords otherwise. Post
 * copies the buffer back and rebuilds the order. DataEvent passes each event through every
 * TDataSource to its TDataLink objects, which turn them into virtual hooks.
 */
#include "platform/widgets/DB.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SysUtils.h"

namespace plat {

PLAT_DEFINE_ENUM(TFieldType, "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
                 "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc",
                 "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary",
                 "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference",
                 "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant", "ftInterface", "ftIDispatch", "ftGuid",
                 "ftTimeStamp", "ftFMTBcd")
PLAT_DEFINE_ENUM(TDataSetState, "dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey", "dsCalcFields",
                 "dsFilter", "dsNewValue", "dsOldValue", "dsCurValue", "dsBlockRead", "dsInternalCalc", "dsOpening")
PLAT_DEFINE_ENUM(TFieldKind, "fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate")
PLAT_DEFINE_ENUM(TIndexOption, "ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive", "ixExpression",
                 "ixNonMaintained")
PLAT_DEFINE_SET(TIndexOptions, TIndexOption)

namespace {
// The position of a definition by name (ignoring case) in a collection of definitions; -1 if none.
template <class Defs, class NameOf>
int IndexOfName(const Defs& defs, const std::string& name, NameOf nameOf) {
    // A linear scan where the first match wins, so if names repeat, the lowest position is
    // returned.
    for (int i = 0; i < defs.Count(); ++i)
        if (SameName(nameOf(defs.Item(i)), name)) return i;
    return -1;
}
// `index` when a definition was found; `kind` names what is missing otherwise.
int FoundAt(int index, const char* kind, const std::string& name) {
    // For example, FoundAt(-1, "Index", "ByName") throws "Index 'ByName' not found", and any index
    // of 0 or more passes through unchanged.
    if (index < 0) throw EDatabaseError(std::string(kind) + " '" + name + "' not found");
    return index;
}

// Folds only ASCII a–z ('a' is 97, minus 32 gives 'A', 65), and leaves every other byte as it is,
// so letters outside ASCII are not matched ignoring case.
std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}
// Orders two values: nulls first, numbers by value, everything else by text.
int CompareValues(const Variant& a, const Variant& b, bool caseInsensitive) {
    // Null and empty count as the same missing value.
    bool an = a.IsNull() || a.IsEmpty(), bn = b.IsNull() || b.IsEmpty();
    // Missing values sort before everything else and two missing values are equal, so (Null, 5)
    // gives -1 and (Null, Empty) gives 0.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    // Booleans join the numeric path, so a boolean and a number are compared as doubles. A number
    // against text falls through to the text comparison below, which orders by characters, not by
    // size.
    if ((a.IsNumeric() || a.BaseType() == varBoolean) && (b.IsNumeric() || b.BaseType() == varBoolean)) {
        double x = a.AsDouble(), y = b.AsDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    std::string x = a.AsString(), y = b.AsString();
    if (caseInsensitive) {
        x = Upper(x);
        y = Upper(y);
    }
    // The result is always -1, 0 or 1, so callers can flip its sign for descending order.
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}
}  // namespace

// Splits a ';'-separated list, trims each part and drops empty ones, so "A; ;B;" gives {"A","B"}
// and an empty string gives an empty list.
std::vector<std::string> SplitFieldNames(const std::string& names) {
    std::vector<std::string> out;
    size_t start = 0;
    // Uses <= so that the text after the last ';' is still read when start reaches the end; that
    // part is empty and gets dropped.
    while (start <= names.size()) {
        size_t p = names.find(';', start);
        std::string part = Trim(names.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (!part.empty()) out.push_back(part);
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// ---- TField --------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TField, TComponent) {
    // The last four properties read and write through the data set at run time, so they are not
    // streamed or published.
    b.Property("Alignment", &TField::Alignment, &TField::SetAlignment).Default(taLeftJustify);
    b.Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel);
    b.Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth);
    b.Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
    b.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
    b.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(0);
    b.Property("Required", &TField::Required, &TField::SetRequired).Default(0);
    b.Property("Size", &TField::Size, &TField::SetSize).Default(0);
    b.Property("Visible", &TField::Visible, &TField::SetVisible).Default(1);
    b.Property("DataSet", &TField::DataSet, &TField::SetDataSet).NotStored().Unpublished();
    b.Property("AsString", &TField::AsString, &TField::SetAsString).NotStored().Unpublished();
    b.Property("Text", &TField::Text, &TField::SetText).NotStored().Unpublished();
    b.Property("Value", &TField::Value, &TField::SetValue).NotStored().Unpublished();
    b.Event("OnChange", &TField::OnChange);
    b.Event("OnGetText", &TField::OnGetText);
    b.Event("OnSetText", &TField::OnSetText);
    b.Event("OnValidate", &TField::OnValidate);
}

TField::TField(TComponent* owner) : TComponent(owner) {}
TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), fDataType(type) {}

// Takes the field out of its data set's list so the list never holds a pointer to a freed field.
// The data set's own destructor clears fDataSet first, so this never reaches a data set that is
// being destroyed.
TField::~TField() {
    if (fDataSet) fDataSet->Fields()->Remove(this);
}

// The old and the new data set must both be closed, because CheckInactive throws on an open one.
// FreeNotification makes Notification below clear fDataSet when the data set is freed.
void TField::SetDataSet(TDataSet* ds) {
    if (ds == fDataSet) return;
    if (fDataSet) {
        fDataSet->CheckInactive();
        fDataSet->Fields()->Remove(this);
        fDataSet->RemoveFreeNotification(this);
    }
    if (ds) {
        ds->CheckInactive();
        ds->Fields()->Add(this);
        ds->FreeNotification(this);
    }
    fDataSet = ds;
}

void TField::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    if (op == opRemove && c == fDataSet) fDataSet = nullptr;
}

void TField::SetDisplayLabel(const std::string& s) {
    // A label equal to the field name is stored as empty, so only a label that differs from the
    // name is kept. The layout change lets bound controls redraw their headings.
    fDisplayLabel = s == fFieldName ? std::string() : s;
    if (fDataSet) fDataSet->DataEvent(deLayoutChange);
}

// The position in the data set's field list is also the column of this field in every record and
// in the edit buffer, as GetFieldValue and SetFieldValue use it.
int TField::Index() const { return fDataSet ? fDataSet->Fields()->IndexOf(this) : -1; }

// All four must hold: the field is not read-only, it is a data field, it has a data set, and that
// data set can be modified.
bool TField::CanModify() const { return !fReadOnly && fFieldKind == fkData && fDataSet && fDataSet->CanModify(); }

Variant TField::Value() const {
    if (!fDataSet) throw EDatabaseError("Field '" + fFieldName + "' has no dataset");
    return fDataSet->GetFieldValue(this);
}

// Null and empty become Null. Any other value goes through the subclass's Convert first, so an
// EConvertError is thrown before the data set is touched. SetFieldValue then requires edit or
// insert state.
void TField::SetValue(const Variant& v) {
    if (!fDataSet) throw EDatabaseError("Field '" + fFieldName + "' has no dataset");
    Variant c = (v.IsNull() || v.IsEmpty()) ? Variant::Null() : Convert(v);
    fDataSet->SetFieldValue(this, c);
}

// The typed readers below map a missing value to "", 0, 0.0 or false instead of throwing.
bool TField::IsNull() const {
    Variant v = Value();
    return v.IsNull() || v.IsEmpty();
}

std::string TField::AsString() const {
    Variant v = Value();
    return v.IsNull() || v.IsEmpty() ? std::string() : v.AsString();
}
void TField::SetAsString(const std::string& s) { SetValue(Variant(s)); }
int TField::AsInteger() const {
    Variant v = Value();
    return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger();
}
double TField::AsFloat() const {
    Variant v = Value();
    return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble();
}
bool TField::AsBoolean() const {
    Variant v = Value();
    return !(v.IsNull() || v.IsEmpty()) && v.AsBoolean();
}

// The base class ignores whether display or edit text is wanted.
std::string TField::GetText(bool) const { return AsString(); }

// An assigned OnGetText replaces the text completely. It starts from an empty string, so a handler
// that sets nothing yields "". The flag is false here for edit text and true in DisplayText.
std::string TField::Text() const {
    if (OnGetText.Assigned()) {
        std::string s;
        OnGetText(const_cast<TField*>(this), s, false);
        return s;
    }
    return GetText(false);
}

std::string TField::DisplayText() const {
    if (OnGetText.Assigned()) {
        std::string s;
        OnGetText(const_cast<TField*>(this), s, true);
        return s;
    }
    return GetText(true);
}

// An assigned OnSetText replaces the conversion, and storing a value becomes the handler's job.
void TField::SetText(const std::string& s) {
    if (OnSetText.Assigned()) OnSetText(this, s);
    else SetAsString(s);
}

PLAT_REGISTER_CLASS(TStringField, TField) {}
// String fields default to a size of 20, and CreateFields replaces it only when the definition
// gives a size above 0.
TStringField::TStringField(TComponent* owner) : TField(owner, ftString) { fSize = 20; }
Variant TStringField::Convert(const Variant& v) const {
    std::string s = v.AsString();
    return Variant(s);
}

PLAT_REGISTER_CLASS(TNumericField, TField) {}
PLAT_REGISTER_CLASS(TIntegerField, TNumericField) {}
TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner, ftInteger) { fAlignment = taRightJustify; }
// Text is trimmed, and blank text becomes Null. The whole string must parse and fit in 32 bits:
// "12abc" stops after 2 of its 5 characters and "3000000000" is above INT32_MAX, so both throw
// EConvertError, as do the exceptions stoll itself raises.
Variant TIntegerField::Convert(const Variant& v) const {
    if (v.IsText()) {
        std::string s = Trim(v.AsString());
        if (s.empty()) return Variant::Null();
        try {
            size_t used = 0;
            long long n = std::stoll(s, &used);
            if (used == s.size() && n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
        } catch (const std::exception&) {
        }
        throw EConvertError("'" + s + "' is not a valid integer value");
    }
    return Variant(v.AsInteger());
}

PLAT_REGISTER_CLASS(TSmallintField, TIntegerField) {}
// Only the reported data type differs; conversion is inherited from TIntegerField.
TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner) { fDataType = ftSmallint; }

PLAT_REGISTER_CLASS(TFloatField, TNumericField) {}
TFloatField::TFloatField(TComponent* owner) : TNumericField(owner, ftFloat) { fAlignment = taRightJustify; }
// Works like the integer conversion: "1.5e3" gives 1500, while "1,5" stops after one character and
// throws EConvertError.
Variant TFloatField::Convert(const Variant& v) const {
    if (v.IsText()) {
        std::string s = Trim(v.AsString());
        if (s.empty()) return Variant::Null();
        try {
            size_t used = 0;
            double d = std::stod(s, &used);
            if (used == s.size()) return Variant(d);
        } catch (const std::exception&) {
        }
        throw EConvertError("'" + s + "' is not a valid floating point value");
    }
    return Variant(v.AsDouble());
}

PLAT_REGISTER_CLASS(TBooleanField, TField) {}
TBooleanField::TBooleanField(TComponent* owner) : TField(owner, ftBoolean) {}
// A null value gives "", and any other value gives "True" or "False".
std::string TBooleanField::AsString() const {
    if (IsNull()) return {};
    return AsBoolean() ? "True" : "False";
}
Variant TBooleanField::Convert(const Variant& v) const {
    if (v.IsText()) {
        // Accepts the listed spellings in any case after trimming, so " yes " gives true. Blank
        // text is not one of them and throws, whereas the numeric fields turn it into Null. The
        // message quotes the untrimmed input.
        std::string s = Upper(Trim(v.AsString()));
        if (s == "TRUE" || s == "T" || s == "Y" || s == "YES" || s == "1") return Variant(true);
        if (s == "FALSE" || s == "F" || s == "N" || s == "NO" || s == "0") return Variant(false);
        throw EConvertError("'" + v.AsString() + "' is not a valid boolean value");
    }
    return Variant(v.AsBoolean());
}

PLAT_REGISTER_CLASS(TDateTimeField, TField) {}
TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner, ftDateTime) {}
// Null needs no case here because SetValue and AppendRecord filter out missing values before
// calling Convert.
Variant TDateTimeField::Convert(const Variant& v) const { return Variant::Date(v.AsDate()); }

PLAT_REGISTER_CLASS(TBlobField, TField) {}
TBlobField::TBlobField(TComponent* owner) : TField(owner, ftBlob) {}
// Blob contents are kept as a string value.
Variant TBlobField::Convert(const Variant& v) const { return Variant(v.AsString()); }

PLAT_REGISTER_CLASS(TMemoField, TBlobField) {}
TMemoField::TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}

// ---- TFields -------------------------------------------------------------------------------

TField* TFields::Fields(int i) const {
    // Throws EListError instead of reading past the end of the list.
    if (i < 0 || i >= Count()) throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return fList[static_cast<size_t>(i)];
}

// The first field whose name matches ignoring case wins; returns null when none does, while
// FieldByName throws with the data set's name as prefix.
TField* TFields::FindField(const std::string& name) const {
    for (auto* f : fList)
        if (SameName(f->FieldName(), name)) return f;
    return nullptr;
}

TField* TFields::FieldByName(const std::string& name) const {
    if (TField* f = FindField(name)) return f;
    std::string owner = fDataSet ? fDataSet->Name() : std::string();
    throw EDatabaseError(owner + ": Field '" + name + "' not found");
}

int TFields::IndexOf(const TField* f) const {
    auto it = std::find(fList.begin(), fList.end(), f);
    return it == fList.end() ? -1 : static_cast<int>(it - fList.begin());
}

// Adding a field that is already listed does nothing, and Remove erases every occurrence.
void TFields::Add(TField* f) {
    if (IndexOf(f) < 0) fList.push_back(f);
}
void TFields::Remove(TField* f) { fList.erase(std::remove(fList.begin(), fList.end(), f), fList.end()); }

// ---- Definitions ---------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TFieldDef, TCollectionItem) {
    b.Property("Name", &TFieldDef::Name);
    b.Property("DataType", &TFieldDef::DataType);
    b.Property("Size", &TFieldDef::Size);
    b.Property("Required", &TFieldDef::Required);
}

// Several data types share one class, so ftLargeint and ftAutoInc become TIntegerField with its
// 32-bit conversion, and ftCurrency becomes TFloatField. Types with no case, such as ftVariant,
// ftCursor or ftUnknown, throw, which aborts CreateFields.
const TClassInfo& TFieldDef::FieldClass() const {
    switch (DataType) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid: return TStringField::StaticClass();
        case ftSmallint:
        case ftWord: return TSmallintField::StaticClass();
        case ftInteger:
        case ftAutoInc:
        case ftLargeint: return TIntegerField::StaticClass();
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd: return TFloatField::StaticClass();
        case ftBoolean: return TBooleanField::StaticClass();
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: return TDateTimeField::StaticClass();
        case ftMemo:
        case ftFmtMemo:
        case ftOraClob: return TMemoField::StaticClass();
        case ftBlob:
        case ftGraphic:
        case ftTypedBinary:
        case ftOraBlob:
        case ftBytes:
        case ftVarBytes: return TBlobField::StaticClass();
        default: throw EDatabaseError("Field '" + Name + "' is of an unsupported type");
    }
}

PLAT_REGISTER_CLASS(TFieldDefs, TOwnedCollection) {}
TFieldDefs::TFieldDefs(TDataSet* owner) : TOwnedCollection(owner, TFieldDef::StaticClass()) {}

// Names are checked for duplicates ignoring case before the item is created, so a failed Add
// leaves the collection unchanged.
TFieldDef* TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate field name '" + name + "'");
    auto* d = static_cast<TFieldDef*>(TCollection::Add());
    d->Name = name;
    d->DataType = type;
    d->Size = size;
    d->Required = required;
    return d;
}

int TFieldDefs::IndexOf(const std::string& name) const {
    return IndexOfName(*this, name, [](const TFieldDef* d) { return d->Name; });
}

// Never returns null; an unknown name throws "Field 'x' not found".
TFieldDef* TFieldDefs::Find(const std::string& name) const { return Item(FoundAt(IndexOf(name), "Field", name)); }

PLAT_REGISTER_CLASS(TIndexDef, TCollectionItem) {
    b.Property("Name", &TIndexDef::Name, &TIndexDef::SetName);
    b.Property("Fields", &TIndexDef::Fields, &TIndexDef::SetFields);
    b.Property("Options", &TIndexDef::Options, &TIndexDef::SetOptions);
}

PLAT_REGISTER_CLASS(TIndexDefs, TOwnedCollection) {}
TIndexDefs::TIndexDefs(TDataSet* owner) : TOwnedCollection(owner, TIndexDef::StaticClass()) {}

// Unlike TFieldDefs::Add, repeated names are accepted, and lookups by name then reach the first
// one.
TIndexDef* TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
    auto* d = static_cast<TIndexDef*>(TCollection::Add());
    d->SetName(name);
    d->SetFields(fields);
    d->SetOptions(options);
    return d;
}

int TIndexDefs::IndexOf(const std::string& name) const {
    return IndexOfName(*this, name, [](const TIndexDef* d) { return d->Name(); });
}

// Never returns null; an unknown name throws "Index 'x' not found".
TIndexDef* TIndexDefs::Find(const std::string& name) const { return Item(FoundAt(IndexOf(name), "Index", name)); }

// ---- TDataSet ------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TDataSet, TComponent) {
    // While the form is loading, SetActive only records the wish, and Loaded opens the data set
    // afterwards.
    b.Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(0);
    b.Property("FieldDefs", &TDataSet::FieldDefs, &TDataSet::SetFieldDefs);
    b.Property("IndexDefs", &TDataSet::IndexDefs, &TDataSet::SetIndexDefs);
    b.Property("IndexName", &TDataSet::IndexName, &TDataSet::SetIndexName);
    b.Property("IndexFieldNames", &TDataSet::IndexFieldNames, &TDataSet::SetIndexFieldNames);
    b.Property("ReadOnly", &TDataSet::ReadOnly, &TDataSet::SetReadOnly).Default(0);
    b.Event("AfterCancel", &TDataSet::AfterCancel);
    b.Event("AfterClose", &TDataSet::AfterClose);
    b.Event("AfterDelete", &TDataSet::AfterDelete);
    b.Event("AfterEdit", &TDataSet::AfterEdit);
    b.Event("AfterInsert", &TDataSet::AfterInsert);
    b.Event("AfterOpen", &TDataSet::AfterOpen);
    b.Event("AfterPost", &TDataSet::AfterPost);
    b.Event("AfterScroll", &TDataSet::AfterScroll);
    b.Event("BeforeCancel", &TDataSet::BeforeCancel);
    b.Event("BeforeClose", &TDataSet::BeforeClose);
    b.Event("BeforeDelete", &TDataSet::BeforeDelete);
    b.Event("BeforeEdit", &TDataSet::BeforeEdit);
    b.Event("BeforeInsert", &TDataSet::BeforeInsert);
    b.Event("BeforeOpen", &TDataSet::BeforeOpen);
    b.Event("BeforePost", &TDataSet::BeforePost);
    b.Event("BeforeScroll", &TDataSet::BeforeScroll);
    b.Event("OnNewRecord", &TDataSet::OnNewRecord);
}

// The data set owns its field definitions, index definitions and field list for its whole life.
TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner),
      fFieldDefs(std::make_unique<TFieldDefs>(this)),
      fIndexDefs(std::make_unique<TIndexDefs>(this)),
      fFields(std::make_unique<TFields>(this)) {}

// Works on a copy because SetDataSet(nullptr) removes each source from fDataSources during the
// loop.
TDataSet::~TDataSet() {
    auto sources = fDataSources;
    for (auto* s : sources) s->SetDataSet(nullptr);
    // Fields outlive the field list when they are freed after this body (owned ones).
    for (int i = 0; i < fFields->Count(); ++i) fFields->Fields(i)->fDataSet = nullptr;
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError(Name() + ": Cannot perform this operation on a closed dataset");
}
void TDataSet::CheckInactive() const {
    if (Active()) throw EDatabaseError(Name() + ": Cannot perform this operation on an open dataset");
}

// Opening waits until every streamed property, such as IndexName, has been set, so the first
// Rebuild uses them.
void TDataSet::Loaded() {
    TComponent::Loaded();
    if (fStreamedActive) SetActive(true);
}

// Forgets freed data sources and fields. Erasing a freed field from fOwnFields keeps DestroyFields
// from freeing it a second time.
void TDataSet::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    if (op != opRemove) return;
    fDataSources.erase(std::remove(fDataSources.begin(), fDataSources.end(), c), fDataSources.end());
    if (auto* f = dynamic_cast<TField*>(c)) {
        fFields->Remove(f);
        fOwnFields.erase(std::remove(fOwnFields.begin(), fOwnFields.end(), f), fOwnFields.end());
    }
}

// On close, the state and buffers are cleared before deUpdateState, so the links see an inactive
// set and field links drop their field pointers (UpdateField) before DestroyFields frees those
// fields.
void TDataSet::SetActive(bool v) {
    if (IsLoading()) {
        fStreamedActive = v;
        return;
    }
    if (v == Active()) return;
    if (v) {
        BeforeOpen(this);
        OpenWith([this] {
            fRecords.clear();
            InternalInitFieldDefs();
            CreateFields();
            InternalLoadRecords();
        });
    } else {
        BeforeClose(this);
        fState = dsInactive;
        fRecords.clear();
        fOrder.clear();
        fBuffer.clear();
        fPos = -1;
        fBof = fEof = true;
        DataEvent(deUpdateState);
        DestroyFields();
        AfterClose(this);
    }
}

void TDataSet::CreateFields() {
    // Fields made beforehand (with this data set) stay; the others come from the definitions.
    if (fFields->Count() > 0) return;
    for (int i = 0; i < fFieldDefs->Count(); ++i) {
        TFieldDef* d = fFieldDefs->Item(i);
        // Each created field is owned by this data set, and fOwnFields marks it to be freed on
        // close. Fields that existed beforehand are not listed there and survive a close.
        TComponent* c = d->FieldClass().CreateComponent(this);
        auto* f = static_cast<TField*>(c);
        f->SetFieldName(d->Name);
        if (d->Size > 0) f->SetSize(d->Size);
        f->SetRequired(d->Required);
        f->fDataSet = this;  // owned here: no notification needed, and the set is opening
        fFields->Add(f);
        fOwnFields.push_back(f);
    }
}

// Copies and clears the list before freeing, because each Free leads back into Notification, which
// edits fOwnFields and the field list during the loop.
void TDataSet::DestroyFields() {
    auto own = fOwnFields;
    fOwnFields.clear();
    for (auto* f : own) f->Free();
}

// Replaces the definitions with all-string columns and opens without the load hooks. If fields
// already exist, CreateFields keeps them, so each row is converted by those fields' types. A
// repeated name makes FieldDefs::Add throw before opening.
void TDataSet::LoadRecords(const std::vector<std::string>& fieldNames, const std::vector<std::vector<Variant>>& rows) {
    Close();
    fFieldDefs->Clear();
    for (const auto& n : fieldNames) fFieldDefs->Add(n, ftString, 0);
    OpenWith([&] {
        CreateFields();
        for (const auto& r : rows) AppendRecord(r);
    });
}

// dsOpening lets Rebuild resolve the index while loading. On any failure the set goes back to
// inactive, its own fields are freed and the exception is rethrown, so neither deUpdateState nor
// AfterOpen happens.
void TDataSet::OpenWith(const std::function<void()>& load) {
    fState = dsOpening;
    try {
        load();
        fState = dsBrowse;
        Rebuild(-1);
    } catch (...) {
        fState = dsInactive;
        DestroyFields();
        throw;
    }
    // After a successful open the cursor sits on the first record with Bof set, and Eof is set
    // only when there are no records.
    fPos = fOrder.empty() ? -1 : 0;
    fBof = true;
    fEof = fOrder.empty();
    DataEvent(deUpdateState);
    AfterOpen(this);
}

// Rows are cut or padded with Null to the field count. For example, with 3 fields, {"1"} becomes
// {converted "1", Null, Null}. A conversion that throws leaves nothing appended.
void TDataSet::AppendRecord(std::vector<Variant> values) {
    values.resize(static_cast<size_t>(FieldCount()), Variant::Null());
    for (size_t i = 0; i < values.size(); ++i)
        if (!values[i].IsNull() && !values[i].IsEmpty()) values[i] = fFields->Fields(static_cast<int>(i))->Convert(values[i]);
        else values[i] = Variant::Null();
    fRecords.push_back(std::move(values));
}

// Turns a name list into column positions in the given order. An unknown name throws through
// FieldByName, and an empty list gives an empty result, which the setters below use as a check.
std::vector<int> TDataSet::FieldIndexes(const std::string& names) const {
    std::vector<int> out;
    for (const auto& n : SplitFieldNames(names)) out.push_back(FieldByName(n)->Index());
    return out;
}

// Compares only the first n index fields, which is how FindKey matches a partial key. With index
// "A;B" and n = 1, only A is compared. A descending index flips the sign of every field's result.
int TDataSet::CompareRecords(const std::vector<Variant>& a, const std::vector<Variant>& b, size_t n) const {
    for (size_t i = 0; i < n && i < fIndexFields.size(); ++i) {
        size_t f = static_cast<size_t>(fIndexFields[i]);
        int c = CompareValues(a[f], b[f], fIndexCaseInsensitive);
        if (c != 0) return fIndexDescending ? -c : c;
    }
    return 0;
}

// keepRecord is a record number, not a position. After sorting, fPos becomes where that record now
// sits. For example, with 3 records, keepRecord 2 and a new order {2,0,1}, fPos becomes 0. With
// -1, fPos stays as it was and is only clamped.
void TDataSet::Rebuild(int keepRecord) {
    fIndexFields.clear();
    fIndexCaseInsensitive = fIndexDescending = false;
    if (Active() || fState == dsOpening) {
        if (!fIndexName.empty()) {
            // An unknown index name throws here; during opening it reaches OpenWith's catch.
            TIndexDef* d = fIndexDefs->Find(fIndexName);
            fIndexFields = FieldIndexes(d->Fields());
            fIndexCaseInsensitive = d->Options().Contains(ixCaseInsensitive);
            fIndexDescending = d->Options().Contains(ixDescending);
        } else if (!fIndexFieldNames.empty()) {
            fIndexFields = FieldIndexes(fIndexFieldNames);
        }
    }
    fOrder.resize(fRecords.size());
    // Starts from natural order, and the stable sort keeps records with equal keys in the order
    // they were added.
    for (size_t i = 0; i < fOrder.size(); ++i) fOrder[i] = static_cast<int>(i);
    if (!fIndexFields.empty())
        std::stable_sort(fOrder.begin(), fOrder.end(), [this](int a, int b) {
            return CompareRecords(fRecords[static_cast<size_t>(a)], fRecords[static_cast<size_t>(b)], fIndexFields.size()) < 0;
        });
    if (keepRecord >= 0) {
        auto it = std::find(fOrder.begin(), fOrder.end(), keepRecord);
        fPos = it == fOrder.end() ? -1 : static_cast<int>(it - fOrder.begin());
    }
    // Keeps the cursor in range after records disappear, and on the first record when it had none
    // but records exist.
    if (fPos >= RecordCount()) fPos = RecordCount() - 1;
    if (fPos < 0 && !fOrder.empty()) fPos = 0;
}

// IndexName and IndexFieldNames exclude each other: setting one to a non-empty value clears the
// other. On an open set, a pending edit is posted or cancelled first, and the name is checked
// through Find so that a bad name throws before anything changes. The cursor stays on the same
// record.
void TDataSet::SetIndexName(const std::string& s) {
    if (IsLoading() || !Active()) {
        fIndexName = s;
        if (!s.empty()) fIndexFieldNames.clear();
        return;
    }
    CheckBrowseMode();
    if (!s.empty()) fIndexDefs->Find(s);
    int keep = CurrentRecord();
    fIndexName = s;
    if (!s.empty()) fIndexFieldNames.clear();
    Rebuild(keep);
    DataEvent(deDataSetChange);
}

// FieldIndexes is called only as a check, so an unknown field name throws before the current index
// changes.
void TDataSet::SetIndexFieldNames(const std::string& s) {
    if (IsLoading() || !Active()) {
        fIndexFieldNames = s;
        if (!s.empty()) fIndexName.clear();
        return;
    }
    CheckBrowseMode();
    FieldIndexes(s);
    int keep = CurrentRecord();
    fIndexFieldNames = s;
    if (!s.empty()) fIndexName.clear();
    Rebuild(keep);
    DataEvent(deDataSetChange);
}

// Maps the cursor position to a row of fRecords; -1 when the cursor is on no record.
int TDataSet::CurrentRecord() const {
    if (fPos < 0 || fPos >= RecordCount()) return -1;
    return fOrder[static_cast<size_t>(fPos)];
}

// One-based position in the current order, and 0 while inserting or when there is no record.
int TDataSet::RecNo() const {
    if (fState == dsInsert || fPos < 0) return 0;
    return fPos + 1;
}

// Scroll events follow only a real move, although ScrollTo and MoveBy fire BeforeScroll either
// way.
void TDataSet::Scrolled(int oldPos) {
    if (fPos != oldPos) {
        DataEvent(deDataSetScroll);
        AfterScroll(this);
    }
}

void TDataSet::ScrollTo(int pos, bool bof, bool eof) {
    BeforeScroll(this);
    int old = fPos;
    fPos = pos;
    fBof = bof;
    fEof = eof;
    Scrolled(old);
}

// A number outside 1..RecordCount is ignored without an error or any scroll event.
void TDataSet::SetRecNo(int n) {
    CheckBrowseMode();
    if (n < 1 || n > RecordCount()) return;
    ScrollTo(n - 1, false, false);
}

// On an empty set the cursor goes to -1 with both Bof and Eof set.
void TDataSet::First() {
    CheckBrowseMode();
    ScrollTo(fOrder.empty() ? -1 : 0, true, fOrder.empty());
}

// Eof is always set after Last, and Bof only when the set is empty.
void TDataSet::Last() {
    CheckBrowseMode();
    ScrollTo(RecordCount() - 1, fOrder.empty(), true);
}

// Returns the distance actually moved after clamping. For example, with 5 records at position 3,
// MoveBy(4) clamps the target 7 to 4, sets Eof and returns 1. A zero move on a non-empty set
// leaves the flags unchanged and fires no events.
int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (distance == 0 || fOrder.empty()) {
        if (fOrder.empty()) fBof = fEof = true;
        return 0;
    }
    BeforeScroll(this);
    int old = fPos;
    int target = fPos + distance;
    fBof = fEof = false;
    if (target < 0) {
        target = 0;
        fBof = true;
    } else if (target >= RecordCount()) {
        target = RecordCount() - 1;
        fEof = true;
    }
    fPos = target;
    Scrolled(old);
    return target - old;
}

// Gives Null for a field of another set or a closed set. While editing or inserting it reads the
// buffer, so changes show before Post.
Variant TDataSet::GetFieldValue(const TField* f) const {
    int i = fFields->IndexOf(f);
    if (i < 0 || !Active()) return Variant::Null();
    if (fState == dsEdit || fState == dsInsert) return fBuffer[static_cast<size_t>(i)];
    int rec = CurrentRecord();
    if (rec < 0) return Variant::Null();
    return fRecords[static_cast<size_t>(rec)][static_cast<size_t>(i)];
}

// OnValidate runs before the value is stored, so a handler that throws leaves the buffer
// unchanged. A field not in this set is ignored without an error. The field pointer travels as the
// event info so that only its own links refresh.
void TDataSet::SetFieldValue(TField* f, const Variant& v) {
    if (fState != dsEdit && fState != dsInsert)
        throw EDatabaseError(Name() + ": Dataset not in edit or insert mode");
    if (f->ReadOnly()) throw EDatabaseError("Field '" + f->FieldName() + "' cannot be modified");
    int i = fFields->IndexOf(f);
    if (i < 0) return;
    f->OnValidate(f);
    fBuffer[static_cast<size_t>(i)] = v;
    fModified = true;
    f->OnChange(f);
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(f));
}

// Links hear about a state change only when the state really changes.
void TDataSet::SetState(TDataSetState s) {
    if (s == fState) return;
    fState = s;
    DataEvent(deUpdateState);
}

// Calling Edit while already editing or inserting does nothing, and on an empty set it starts an
// insert instead. fEditRecord keeps the record number, not the position, so Post writes the right
// row even if the order changes meanwhile.
void TDataSet::Edit() {
    if (fState == dsEdit || fState == dsInsert) return;
    CheckActive();
    if (!CanModify()) throw EDatabaseError(Name() + ": Cannot modify a read-only dataset");
    if (fOrder.empty()) {
        Insert();
        return;
    }
    BeforeEdit(this);
    fEditRecord = CurrentRecord();
    fBuffer = fRecords[static_cast<size_t>(fEditRecord)];
    fModified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    AfterEdit(this);
}

// CheckBrowseMode first posts or cancels a pending edit. OnNewRecord runs after the state is
// dsInsert, so its SetFieldValue calls are accepted and mark the record modified.
void TDataSet::Insert() {
    CheckBrowseMode();
    if (!CanModify()) throw EDatabaseError(Name() + ": Cannot modify a read-only dataset");
    BeforeInsert(this);
    fEditRecord = -1;
    fBuffer.assign(static_cast<size_t>(FieldCount()), Variant::Null());
    fModified = false;
    SetState(dsInsert);
    OnNewRecord(this);
    DataEvent(deDataSetChange);
    AfterInsert(this);
}

// Same as Insert; Post always adds the new row at the end of fRecords, and the index decides where
// it shows.
void TDataSet::Append() { Insert(); }

// deUpdateRecord lets the links write pending control text into the buffer. DataEvent lets this
// event through even while controls are disabled.
void TDataSet::UpdateRecord() {
    if (fState != dsEdit && fState != dsInsert) throw EDatabaseError(Name() + ": Dataset not in edit or insert mode");
    DataEvent(deUpdateRecord);
}

// The required-field check runs after the links have flushed their text, and a missing value
// throws while the set stays in edit or insert state with its buffer intact. An inserted row
// becomes the last record number, and InternalPost sees the row after it is stored.
void TDataSet::Post() {
    if (fState != dsEdit && fState != dsInsert) throw EDatabaseError(Name() + ": Dataset not in edit or insert mode");
    UpdateRecord();
    BeforePost(this);
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = fFields->Fields(i);
        Variant& v = fBuffer[static_cast<size_t>(i)];
        if (f->Required() && (v.IsNull() || v.IsEmpty()))
            throw EDatabaseError("Field '" + f->DisplayLabel() + "' must have a value");
    }
    int rec = fEditRecord;
    if (fState == dsInsert) {
        fRecords.push_back(fBuffer);
        rec = static_cast<int>(fRecords.size()) - 1;
    } else {
        fRecords[static_cast<size_t>(rec)] = fBuffer;
    }
    InternalPost(rec, fBuffer);
    fBuffer.clear();
    fModified = false;
    fState = dsBrowse;
    // A posted key change moves the record to its place in the index; the cursor follows it.
    Rebuild(rec);
    fBof = fEof = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    AfterPost(this);
}

// Edits live only in the buffer, so clearing it is enough to drop them; fRecords is never touched.
// Cancel does nothing outside edit or insert state.
void TDataSet::Cancel() {
    if (fState != dsEdit && fState != dsInsert) return;
    BeforeCancel(this);
    fBuffer.clear();
    fModified = false;
    fState = dsBrowse;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    AfterCancel(this);
}

// In insert state the unposted row is just cancelled. The cursor keeps its position, clamped, so
// deleting the last of 3 records at position 2 leaves it at 1. AfterScroll fires without
// BeforeScroll or deDataSetScroll.
void TDataSet::Delete() {
    CheckActive();
    if (fState == dsInsert) {
        Cancel();
        return;
    }
    if (fOrder.empty()) throw EDatabaseError(Name() + ": Cannot perform this operation on an empty dataset");
    if (!CanModify()) throw EDatabaseError(Name() + ": Cannot modify a read-only dataset");
    CheckBrowseMode();
    BeforeDelete(this);
    int rec = CurrentRecord();
    InternalDelete(rec);
    fRecords.erase(fRecords.begin() + rec);
    int pos = fPos;
    Rebuild(-1);
    fPos = std::min(pos, RecordCount() - 1);
    fBof = fEof = fOrder.empty();
    DataEvent(deDataSetChange);
    AfterDelete(this);
    AfterScroll(this);
}

// UpdateRecord runs before fModified is read, because the links' writes are what may set it. An
// edit where no field changed is cancelled, not posted.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (fState == dsEdit || fState == dsInsert) {
        UpdateRecord();
        if (fModified) Post();
        else Cancel();
    }
}

// Needs an active index and from 1 to as many values as it has fields. Each value is converted by
// its field, so a bad one throws EConvertError. The key vector is full width because
// CompareRecords reads columns by field position. The first match in index order wins, and a miss
// leaves the cursor where it was.
bool TDataSet::FindKey(const std::vector<Variant>& keyValues) {
    CheckBrowseMode();
    if (fIndexFields.empty()) throw EDatabaseError(Name() + ": No index currently active");
    if (keyValues.size() > fIndexFields.size() || keyValues.empty())
        throw EDatabaseError(Name() + ": Too many key fields specified");
    std::vector<Variant> key(static_cast<size_t>(FieldCount()), Variant::Null());
    for (size_t i = 0; i < keyValues.size(); ++i) {
        TField* f = fFields->Fields(fIndexFields[i]);
        key[static_cast<size_t>(fIndexFields[i])] = keyValues[i].IsNull() ? Variant::Null() : f->Convert(keyValues[i]);
    }
    for (int p = 0; p < RecordCount(); ++p) {
        if (CompareRecords(fRecords[static_cast<size_t>(fOrder[static_cast<size_t>(p)])], key, keyValues.size()) == 0) {
            ScrollTo(p, false, false);
            return true;
        }
    }
    return false;
}

// Works without an index and scans in the current order. The values are not converted, so text "5"
// against an integer field falls to the text comparison in CompareValues.
bool TDataSet::Locate(const std::string& keyFields, const std::vector<Variant>& keyValues, bool caseInsensitive) {
    CheckBrowseMode();
    std::vector<int> idx = FieldIndexes(keyFields);
    if (idx.size() != keyValues.size()) throw EDatabaseError(Name() + ": Field and value counts differ");
    for (int p = 0; p < RecordCount(); ++p) {
        const auto& rec = fRecords[static_cast<size_t>(fOrder[static_cast<size_t>(p)])];
        bool match = true;
        for (size_t i = 0; i < idx.size() && match; ++i)
            match = CompareValues(rec[static_cast<size_t>(idx[i])], keyValues[i], caseInsensitive) == 0;
        if (match) {
            ScrollTo(p, false, false);
            return true;
        }
    }
    return false;
}

// Calls nest; each DisableControls needs a matching EnableControls.
void TDataSet::DisableControls() { ++fDisableCount; }

// Extra calls at zero are ignored. When the count reaches zero, one state change and one data set
// change stand for every event that was held back.
void TDataSet::EnableControls() {
    if (fDisableCount == 0) return;
    if (--fDisableCount == 0 && fPendingChange) {
        fPendingChange = false;
        DataEvent(deUpdateState);
        DataEvent(deDataSetChange);
    }
}

void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
    // While controls are disabled only what must reach them now (writing their text before a
    // post) goes through; the rest is summed up as one change when they are enabled again.
    if (fDisableCount > 0 && event != deUpdateRecord && event != deCheckBrowseMode) {
        fPendingChange = true;
        return;
    }
    // Works on a copy and checks that each source is still registered, since a link's handler may
    // detach a source during the loop.
    auto sources = fDataSources;
    for (auto* s : sources)
        if (std::find(fDataSources.begin(), fDataSources.end(), s) != fDataSources.end()) s->NotifyLinks(event, info);
}

// A source is registered at most once.
void TDataSet::AddDataSource(TDataSource* ds) {
    if (std::find(fDataSources.begin(), fDataSources.end(), ds) == fDataSources.end()) fDataSources.push_back(ds);
}
void TDataSet::RemoveDataSource(TDataSource* ds) {
    fDataSources.erase(std::remove(fDataSources.begin(), fDataSources.end(), ds), fDataSources.end());
}

// ---- TDataSource ---------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TDataSource, TComponent) {
    b.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(1);
    b.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
    b.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(1);
    b.Event("OnDataChange", &TDataSource::OnDataChange);
    b.Event("OnStateChange", &TDataSource::OnStateChange);
    b.Event("OnUpdateData", &TDataSource::OnUpdateData);
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Detaches every link first, working on a copy because SetDataSource(nullptr) removes each link
// from fLinks, and then unregisters from the data set.
TDataSource::~TDataSource() {
    auto links = fLinks;
    for (auto* l : links) l->SetDataSource(nullptr);
    if (fDataSet) fDataSet->RemoveDataSource(this);
}

// Links hear a state change and a layout change so they recompute Active and rebind their fields
// to the new set.
void TDataSource::SetDataSet(TDataSet* ds) {
    if (ds == fDataSet) return;
    if (fDataSet) {
        fDataSet->RemoveDataSource(this);
        fDataSet->RemoveFreeNotification(this);
    }
    fDataSet = ds;
    if (ds) {
        ds->AddDataSource(this);
        ds->FreeNotification(this);
    }
    NotifyLinks(deUpdateState, 0);
    NotifyLinks(deLayoutChange, 0);
}

// When the data set is freed, the links turn inactive through the state event.
void TDataSource::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    if (op == opRemove && c == fDataSet) {
        fDataSet = nullptr;
        NotifyLinks(deUpdateState, 0);
    }
}

// A disabled source reports dsInactive, so its links deactivate without being detached.
void TDataSource::SetEnabled(bool v) {
    fEnabled = v;
    NotifyLinks(deUpdateState, 0);
}

TDataSetState TDataSource::State() const { return fDataSet && fEnabled ? fDataSet->State() : dsInactive; }

// Starts editing only when AutoEdit is on and the set is browsing; otherwise it does nothing.
void TDataSource::Edit() {
    if (fAutoEdit && fDataSet && fDataSet->State() == dsBrowse) fDataSet->Edit();
}

void TDataSource::AddLink(TDataLink* link) {
    if (std::find(fLinks.begin(), fLinks.end(), link) == fLinks.end()) fLinks.push_back(link);
}
void TDataSource::RemoveLink(TDataLink* link) { fLinks.erase(std::remove(fLinks.begin(), fLinks.end(), link), fLinks.end()); }

// OnStateChange fires only when State() differs from the last state seen. OnUpdateData runs before
// the links and OnDataChange after them. A field change passes its field, while the other record,
// set, scroll and layout changes pass null.
void TDataSource::NotifyLinks(TDataEvent event, intptr_t info) {
    if (event == deUpdateState && State() != fLastState) {
        fLastState = State();
        OnStateChange(this);
    }
    if (event == deUpdateRecord) OnUpdateData(this);
    auto links = fLinks;
    for (auto* l : links)
        if (std::find(fLinks.begin(), fLinks.end(), l) != fLinks.end()) l->DataEvent(event, info);
    if (event == deFieldChange) OnDataChange(this, reinterpret_cast<TField*>(info));
    else if (event == deRecordChange || event == deDataSetChange || event == deDataSetScroll || event == deLayoutChange)
        OnDataChange(this, nullptr);
}

// ---- Data links ----------------------------------------------------------------------------

TDataLink::TDataLink() = default;
// Unregisters from its source so the source never notifies a freed link.
TDataLink::~TDataLink() {
    if (fDataSource) fDataSource->RemoveLink(this);
}

// UpdateState brings fActive and fEditing in line with the new source and fires the change hooks
// if needed.
void TDataLink::SetDataSource(TDataSource* ds) {
    if (ds == fDataSource) return;
    if (fDataSource) fDataSource->RemoveLink(this);
    fDataSource = ds;
    if (ds) ds->AddLink(this);
    UpdateState();
}

bool TDataLink::Active() const { return fDataSource && fDataSource->State() != dsInactive; }

// ActiveChanged always runs before EditingChanged. Editing needs an active link, an edit or insert
// state, and a link that is not read-only.
void TDataLink::UpdateState() {
    bool active = Active();
    if (active != fActive) {
        fActive = active;
        ActiveChanged();
    }
    bool editing = active && (fDataSource->State() == dsEdit || fDataSource->State() == dsInsert) && !fReadOnly;
    if (editing != fEditing) {
        fEditing = editing;
        EditingChanged();
    }
}

// Returns whether the link is editing afterwards. Starting an edit depends on the source's
// AutoEdit, and the result reflects the state only once the source has updated the link.
bool TDataLink::Edit() {
    if (!fReadOnly && fDataSource) fDataSource->Edit();
    return fEditing;
}

// While UpdateData writes, fUpdating makes DataEvent skip the field change events caused by that
// write, so the control is not reloaded over its own text. The guard clears the flag even if
// UpdateData throws.
void TDataLink::UpdateRecord() {
    fUpdating = true;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{fUpdating};
    UpdateData();
}

// Every event except deUpdateState is ignored while the link is inactive.
void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
    switch (event) {
        case deUpdateState: UpdateState(); break;
        case deFieldChange:
        case deRecordChange:
            if (fActive && !fUpdating) RecordChanged(reinterpret_cast<TField*>(info));
            break;
        case deDataSetChange:
            if (fActive) DataSetChanged();
            break;
        case deDataSetScroll:
            if (fActive) DataSetScrolled();
            break;
        case deLayoutChange:
            if (fActive) LayoutChanged();
            break;
        case deUpdateRecord:
            if (fActive) UpdateRecord();
            break;
        case deFocusControl:
            if (fActive) FocusControl(reinterpret_cast<TField*>(info));
            break;
        default: break;
    }
}

void TFieldDataLink::SetFieldName(const std::string& s) {
    if (s == fFieldName) return;
    fFieldName = s;
    UpdateField();
}

// FindField returns null rather than throwing, so a missing field name just leaves the link
// unbound. The control is refreshed either way.
void TFieldDataLink::UpdateField() {
    fField = nullptr;
    if (fActive && !fFieldName.empty()) fField = DataSet()->FindField(fFieldName);
    RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const { return !fReadOnly && fField && fField->CanModify(); }

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() { OnEditingChange(this); }

void TFieldDataLink::LayoutChanged() { UpdateField(); }

// A change to another field is ignored, and null means the whole record. Clearing fModified after
// the reload drops any text not yet written back.
void TFieldDataLink::RecordChanged(TField* field) {
    if (field && field != fField) return;
    OnDataChange(this);
    fModified = false;
}

// Writes back only when the control marked itself modified. The flag is cleared even when no field
// is bound.
void TFieldDataLink::UpdateData() {
    if (!fModified) return;
    if (fField) OnUpdateData(this);
    fModified = false;
}

void TFieldDataLink::FocusControl(TField*) {}

}  // namespace plat
