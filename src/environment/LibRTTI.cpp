/*
 * Implements the name-based property helpers on top of the platform's type information. Every
 * lookup goes through Find, which rejects a null object or an empty name before asking
 * GetPropInfo. Each accessor then checks the property's kind and that the needed accessor exists
 * before it reads or writes. SetPropertyByPath resolves a dotted path, adjusts the value for
 * integers backed by identifiers and for enumerations and sets, and leaves the conversion to
 * SetPropValue; TrySetPropertyByPath turns its exceptions into false.
 */
#include "environment/LibRTTI.h"

#include "platform/core/SysUtils.h"
#include "platform/classes/TypInfo.h"

using namespace plat;

namespace qm {

namespace {

const TPropInfo* Find(const TObject* obj, const std::string& name) {
    if (!obj || name.empty()) return nullptr;
    return GetPropInfo(obj, name);
}

bool IsIntegerVariant(const Variant& v) {
    // Only these three variant types count as integers; any other type, a floating-point value
    // included, takes the text route for enumerations and sets.
    switch (v.VarType()) {
    case varInteger:
    case varSmallint:
    case varByte: return true;
    default: return false;
    }
}

}  // namespace

bool HasProperty(const TObject* obj, const std::string& name) { return Find(obj, name) != nullptr; }

std::string GetStringProperty(const TObject* obj, const std::string& name) {
    const TPropInfo* p = Find(obj, name);
    // A text property that has no getter also reads as "", the same as an absent one.
    return p && IsStringKind(p->Kind()) && p->GetStr ? GetStrProp(obj, p) : std::string();
}

void SetStringProperty(TObject* obj, const std::string& name, const std::string& value) {
    const TPropInfo* p = Find(obj, name);
    if (p && IsStringKind(p->Kind()) && p->SetStr) SetStrProp(obj, p, value);
}

int64_t GetOrdinalProperty(const TObject* obj, const std::string& name) {
    const TPropInfo* p = Find(obj, name);
    return p && IsOrdinalKind(p->Kind()) && p->GetOrd ? GetOrdProp(obj, p) : 0;
}

void SetOrdinalProperty(TObject* obj, const std::string& name, int64_t value) {
    const TPropInfo* p = Find(obj, name);
    // Ordinal here covers every kind IsOrdinalKind accepts, so a set is written as its bit value.
    if (p && IsOrdinalKind(p->Kind()) && p->SetOrd) SetOrdProp(obj, p, value);
}

TMethod GetMethodProperty(const TObject* obj, const std::string& name) {
    const TPropInfo* p = Find(obj, name);
    return p && p->Kind() == tkMethod && p->GetMethod ? GetMethodProp(obj, p) : TMethod{};
}

void SetMethodProperty(TObject* obj, const std::string& name, const TMethod& handler) {
    const TPropInfo* p = Find(obj, name);
    if (p && p->Kind() == tkMethod && p->SetMethod) SetMethodProp(obj, p, handler);
}

TObject* GetObjectProperty(const TObject* obj, const std::string& name) {
    const TPropInfo* p = Find(obj, name);
    return p && p->Kind() == tkClass && p->GetObj ? GetObjectProp(obj, p) : nullptr;
}

void SetPropertyByPath(TObject* obj, const std::string& path, const Variant& value) {
    if (!obj) throw EPropertyError("Cannot set property " + path + ": there is no object");
    // ResolvePropPath answers the object that owns the last name, together with that name's
    // property; if either is missing, the path does not lead to a property.
    const TPropTarget target = ResolvePropPath(obj, path);
    if (!target.Object || !target.Prop)
        throw EPropertyError("Property " + path + " does not exist in class " + obj->ClassName());
    const TPropInfo* p = target.Prop;
    switch (p->Kind()) {
    case tkInteger:
        // For example, "clRed" for a colour property is stored as its registered number; a text
        // that matches no identifier falls through and is set as it is.
        if (value.IsText() && p->PropType && !p->PropType->Idents.empty()) {
            int64_t ident;
            if (p->PropType->IdentToInt(value.AsString(), ident)) {
                SetOrdProp(target.Object, p, ident);
                return;
            }
        }
        break;
    case tkEnumeration:
    case tkSet:
        if (!IsIntegerVariant(value)) {
            // For example, " alClient " becomes "alClient" before SetPropValue converts it.
            SetPropValue(target.Object, p, Variant(Trim(VarToStr(value))));
            return;
        }
        break;
    default: break;
    }
    SetPropValue(target.Object, p, value);
}

bool TrySetPropertyByPath(TObject* obj, const std::string& path, const Variant& value) noexcept {
    try {
        SetPropertyByPath(obj, path, value);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace qm
