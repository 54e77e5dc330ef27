/*
 * Converts the texts, fonts and values of forms and data between two Chinese encodings, and shows
 * message dialogs in the matching font. LoadSettings reads five settings from a server or client
 * INI object, picked by DesignType. The constructor creates the TTranslator only when ConvertKind
 * is non-zero, and every text conversion returns its input unchanged without it. Kind 1 goes
 * through ToGB and kind 2 through ToBIG5; the screen-to-database and screen-to-design paths swap 1
 * and 2. ConvertForm walks a form's owned components through ConvertComponent, which reaches
 * properties by name through RTTI.
 */
#include "environment/CodeConverter.h"

#include "environment/KOLTAGeneratorU.h"
#include "environment/LibRTTI.h"
#include "environment/OrreryINI.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Graphics.h"
#include "platform/widgets/AlignGrid.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StringList.h"

using namespace plat;

namespace qm {

// Publishes DesignType with the default dtClient; DesignType decides which INI class LoadSettings
// reads.
PLAT_REGISTER_CLASS(TCodeConverter, TComponent) {
    b.Property("DesignType", &Self::DesignType, &Self::SetDesignType).Default(dtClient);
}

namespace {

// Looks the name up with FindAnyProperty, unlike the GetPropInfo lookup in PropOfType; a null
// object gives null.
const TPropInfo* AnyProp(const TObject* obj, const std::string& name) {
    return obj ? obj->ClassType()->FindAnyProperty(name) : nullptr;
}

// The published property of that name when its type is `typeName` (or, for an object, a class
// deriving from it).
const TPropInfo* PropOfType(const TObject* obj, const std::string& name, const std::string& typeName) {
    const TPropInfo* p = GetPropInfo(obj, name);
    if (!p || !p->PropType) return nullptr;
    if (SameName(p->PropType->Name, typeName)) return p;
    if (p->Kind() == tkClass && p->PropType->ClassType && p->PropType->ClassType->InheritsFrom(typeName)) return p;
    return nullptr;
}

// Returns -1 when the property is missing or has no ordinal getter, so callers can pass the result
// straight back to SetIndexProp.
int GetIndexProp(TObject* obj, const std::string& name) {
    const TPropInfo* p = AnyProp(obj, name);
    return p && p->GetOrd ? static_cast<int>(p->GetOrd(obj)) : -1;
}
// Does nothing when the property is missing or has no ordinal setter.
void SetIndexProp(TObject* obj, const std::string& name, int value) {
    const TPropInfo* p = AnyProp(obj, name);
    if (p && p->SetOrd) p->SetOrd(obj, value);
}

}  // namespace

// LoadSettings runs here, while DesignType still holds its value from construction, so the
// translator exists only if that configuration's ConvertKind is non-zero.
TCodeConverter::TCodeConverter(TComponent* owner) : TComponent(owner) {
    LoadSettings();
    if (ConvertKind != 0) fTranslator = std::make_unique<TTranslator>();
}

TCodeConverter::~TCodeConverter() = default;

// Both branches copy the same five fields; only the INI class differs.
void TCodeConverter::LoadSettings() {
    if (fDesignType == dtServer) {
        TOrreryIniS ini;
        SystemCodePage = ini.SystemCodePage;
        UICodePage = ini.UICodePage;
        DBCodePage = ini.DBCodePage;
        ConvertKind = ini.ConvertKind;
        DataConvertKind = ini.DataConvertKind;
    } else {
        TOrreryIniC ini;
        SystemCodePage = ini.SystemCodePage;
        UICodePage = ini.UICodePage;
        DBCodePage = ini.DBCodePage;
        ConvertKind = ini.ConvertKind;
        DataConvertKind = ini.DataConvertKind;
    }
}

std::string TCodeConverter::ConvertText(uint8_t kind, const std::string& text) const {
    if (!fTranslator || text.empty()) return text;
    if (kind == 1) return fTranslator->ToGB(text);
    if (kind == 2) return fTranslator->ToBIG5(text);
    return text;
}

Variant TCodeConverter::ConvertValue(uint8_t kind, const Variant& value) const {
    // Kind 0, no translator, and empty or null values return the input as it is.
    if (kind == 0 || !fTranslator || value.IsEmpty() || value.IsNull()) return value;
    if (value.IsArray()) {
        Variant result = value;
        // Arrays are copied first, so elements that are not converted, and arrays with more than
        // two dimensions, come back unchanged.
        if (value.DimCount() == 1) {
            for (int i = value.LowBound(1); i <= value.HighBound(1); ++i) {
                const Variant& e = value[i];
                // Nested arrays always recurse, and scalar elements are converted only for kinds 1
                // and 2.
                if (e.IsArray())
                    result[i] = ConvertValue(kind, e);
                else if ((kind == 1 || kind == 2) && !e.IsEmpty() && !e.IsNull())
                    result[i] = ConvertValue(kind, e);
            }
        } else if (value.DimCount() == 2) {
            for (int i = value.LowBound(1); i <= value.HighBound(1); ++i)
                for (int j = value.LowBound(2); j <= value.HighBound(2); ++j)
                    result.At(i, j) = ConvertValue(kind, value.At(i, j));
        }
        return result;
    }
    // Any other kind passes scalars through; wide strings stay wide after conversion.
    if (kind != 1 && kind != 2) return value;
    std::string text = ConvertText(kind, value.AsString());
    return value.VarType() == varOleStr ? Variant::Wide(text) : Variant(text);
}

Variant TCodeConverter::ConvertToUI(uint8_t kind, const Variant& value, const char* direction) const {
    try {
        return ConvertValue(kind, value);
    } catch (const std::exception& e) {
        // A failed conversion is logged and the original value is returned, so the screen still
        // shows something.
        WriteLog("Convert", std::string(direction) + " conversion (kind " + std::to_string(kind) +
                                ") failed, the text is shown unconverted: " + e.what(), "D");
        return value;
    }
}

Variant TCodeConverter::ConvertDBToUI(const Variant& value) const { return ConvertToUI(DataConvertKind, value, "Database to screen"); }
Variant TCodeConverter::ConvertDesignToUI(const Variant& value) const { return ConvertToUI(ConvertKind, value, "Design to screen"); }

Variant TCodeConverter::ConvertUIToDB(const Variant& value) const {
    // Screen to database reverses the database kind: 1 becomes 2 and 2 becomes 1, and anything
    // else leaves the value as it is. Failures return the input without logging.
    uint8_t kind = DataConvertKind == 1 ? 2 : DataConvertKind == 2 ? 1 : 0;
    if (kind == 0) return value;
    try {
        return ConvertValue(kind, value);
    } catch (const std::exception&) {
        return value;
    }
}

Variant TCodeConverter::ConvertUIToDesign(const Variant& value) const {
    // Same swap as ConvertUIToDB, but using ConvertKind.
    uint8_t kind = ConvertKind == 1 ? 2 : ConvertKind == 2 ? 1 : 0;
    if (kind == 0) return value;
    try {
        return ConvertValue(kind, value);
    } catch (const std::exception&) {
        return value;
    }
}

std::string TCodeConverter::TranslateToGB(const std::string& text) const {
    if (text.empty() || !fTranslator) return text;
    return fTranslator->ToGB(text);
}

std::string TCodeConverter::TranslateToBIG5(const std::string& text) const {
    if (text.empty() || !fTranslator) return text;
    return fTranslator->ToBIG5(text);
}

void TCodeConverter::SetFontForKind(uint8_t kind, TFont* font) {
    if (!font) return;
    // The names and character sets are what the screens were designed for; the widgetset shows
    // them with an installed font that has the characters.
    font->SetName("SimSun");
    // Kinds 2 and 3 get the BIG5 character set, and every other kind, including 0, gets GB2312.
    font->SetCharset(kind == 2 || kind == 3 ? CHINESEBIG5_CHARSET : GB2312_CHARSET);
}

void TCodeConverter::ConvertStringProp(TObject* obj, const std::string& name) {
    const TPropInfo* p = GetPropInfo(obj, name);
    // Skips names that are not string properties or have no string setter, and writes back only
    // when the text changed.
    if (!p || !IsStringKind(p->Kind()) || !p->SetStr) return;
    std::string text = GetStrProp(obj, p);
    std::string converted = ConvertText(ConvertKind, text);
    if (converted != text) SetStrProp(obj, p, converted);
}

void TCodeConverter::ConvertStringsProp(TObject* obj, const std::string& name, bool keepIndex) {
    const TPropInfo* p = PropOfType(obj, name, "TStrings");
    if (!p) return;
    auto* lines = dynamic_cast<TStrings*>(GetObjectProp(obj, p));
    if (!lines || lines->Count() == 0) return;
    // Replacing Text can reset ItemIndex, so the old index is saved and written back; -1 is saved
    // when the property is absent.
    int index = keepIndex ? GetIndexProp(obj, "ItemIndex") : -1;
    std::string text = lines->Text();
    std::string converted = ConvertText(ConvertKind, text);
    if (converted != text) lines->SetText(converted);
    if (keepIndex) SetIndexProp(obj, "ItemIndex", index);
}

void TCodeConverter::ConvertListView(TComponent* listView) {
    auto* lv = dynamic_cast<TCustomListView*>(listView);
    if (!lv) return;
    TListColumns* columns = lv->Columns();
    for (int i = 0; i < columns->Count(); ++i) ConvertStringProp(columns->Items(i), "Caption");
    TListItems* items = lv->Items();
    for (int i = 0; i < items->Count(); ++i) {
        TListItem* item = items->Item(i);
        item->SetCaption(ConvertText(ConvertKind, item->Caption()));
        // Sub-item c - 1 belongs to column c; sub-items without a column stay as they are.
        TStrings* subs = item->SubItems();
        // With 3 columns and 5 sub-items, c runs 1 and 2, so sub-items 0 and 1 are converted and 2
        // to 4 are not.
        for (int c = 1; c < columns->Count() && c - 1 < subs->Count(); ++c)
            subs->SetStrings(c - 1, ConvertText(ConvertKind, subs->Strings(c - 1)));
    }
}

void TCodeConverter::ConvertGrid(TComponent* c) {
    auto* grid = dynamic_cast<TStringGrid*>(c);
    if (!grid) return;
    // Row-major over every cell, including fixed ones; empty cells are not written.
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int col = 0; col < grid->ColCount(); ++col) {
            std::string text = grid->Cells(col, r);
            if (!text.empty()) grid->SetCells(col, r, ConvertText(ConvertKind, text));
        }
    // Only an align grid also has cell hints, per-cell fonts and editor item lists to convert.
    auto* align = dynamic_cast<TStringAlignGrid*>(c);
    if (!align) return;
    for (const TGridCoord& cell : align->HintCells())
        align->SetCellHint(cell.X, cell.Y, ConvertText(ConvertKind, align->CellHint(cell.X, cell.Y)));
    for (TFont* font : align->AllFonts()) SetFontForKind(ConvertKind, font);
    for (TStrings* lines : align->AllEditorItems())
        if (lines && lines->Count() > 0) lines->SetText(ConvertText(ConvertKind, lines->Text()));
}

void TCodeConverter::ConvertComponent(TComponent* c, bool deep) {
    // Fonts and styles in this first part are applied for any kind; class-specific texts below
    // need kind 1 or 2.
    const uint8_t kind = ConvertKind;
    // General properties, each only when published with the type named.
    for (const char* name : {"Font", "TitleFont"})
        if (const TPropInfo* p = PropOfType(c, name, "TFont")) SetFontForKind(kind, dynamic_cast<TFont*>(GetObjectProp(c, p)));
    for (const char* name : {"Caption", "Hint", "ButtonHint"}) ConvertStringProp(c, name);
    // Only combo boxes keep their ItemIndex across the Items rewrite.
    ConvertStringsProp(c, "Items", c->InheritsFrom("TCustomComboBox"));
    ConvertStringsProp(c, "Lines", false);
    if (const TPropInfo* p = PropOfType(c, "Panels", "TStatusPanels"))
        if (auto* panels = dynamic_cast<TCollection*>(GetObjectProp(c, p)))
            for (int i = 0; i < panels->Count(); ++i) ConvertStringProp(panels->Items(i), "Text");
    if (const TPropInfo* p = PropOfType(c, "Style", "TComboBoxStyle")) {
        int64_t style = GetOrdProp(c, p);
        // Combo style ordinal 0 becomes 4 and 2 becomes 3, and other values stay; ItemIndex is
        // saved and restored around the change.
        int64_t to = style == 0 ? 4 : style == 2 ? 3 : style;
        if (to != style && p->SetOrd) {
            int index = GetIndexProp(c, "ItemIndex");
            SetOrdProp(c, p, to);
            SetIndexProp(c, "ItemIndex", index);
        }
    } else if (const TPropInfo* p = PropOfType(c, "Style", "TListBoxStyle")) {
        // List box style 0 becomes 1.
        if (GetOrdProp(c, p) == 0 && p->SetOrd) SetOrdProp(c, p, 1);
    }

    // Class-specific texts.
    const bool texts = kind == 1 || kind == 2;
    // Only the first class that matches in this chain is handled.
    if (c->InheritsFrom("TCustomListView")) {
        if (texts) ConvertListView(c);
    } else if (c->InheritsFrom("TTabSet")) {
        if (texts) {
            // The tab index is kept across the Tabs rewrite.
            int index = GetIndexProp(c, "TabIndex");
            ConvertStringsProp(c, "Tabs", false);
            SetIndexProp(c, "TabIndex", index);
        }
    } else if (c->InheritsFrom("TSelectPanel")) {
        if (texts) {
            for (const char* name : {"ChildHints", "BeginWords", "FinalWords"}) ConvertStringsProp(c, name, false);
            ConvertStringProp(c, "HintWord");
            // Its inner list view, the only list view it owns (the panel's parts are unnamed).
            for (TComponent* part : c->ComponentList())
                if (part->InheritsFrom("TCustomListView")) {
                    ConvertListView(part);
                    break;
                }
        }
    } else if (c->InheritsFrom("TCustomComboBox")) {
        // Runs for any kind: every style except 1 is forced to 3, after the mapping above has
        // already run.
        if (const TPropInfo* p = AnyProp(c, "Style"); p && p->SetOrd && p->GetOrd) {
            if (p->GetOrd(c) != 1 /* csSimple */) {
                int index = GetIndexProp(c, "ItemIndex");
                p->SetOrd(c, 3 /* csOwnerDrawFixed */);
                SetIndexProp(c, "ItemIndex", index);
            }
        }
        auto* items = dynamic_cast<TStrings*>(GetObjectProperty(c, "Items"));
        // A combo box with items but no selection is set to its first item.
        if (GetIndexProp(c, "ItemIndex") < 0 && items && items->Count() > 0) SetIndexProp(c, "ItemIndex", 0);
    } else if (c->InheritsFrom("TDBNavigator")) {
        if (texts) ConvertStringsProp(c, "Hints", false);
    } else if (c->InheritsFrom("TMenu")) {
        // Sets OwnerDraw through the ordinal helper, so it is skipped if the menu has no such
        // property.
        SetIndexProp(c, "OwnerDraw", 1);
    } else if (deep && texts && c->InheritsFrom("TCustomTreeView")) {
        // Tree nodes: an item collection in pre-order, each with its text.
        if (auto* nodes = dynamic_cast<TCollection*>(GetObjectProperty(c, "Items")))
            for (int i = 0; i < nodes->Count(); ++i) ConvertStringProp(nodes->Items(i), "Text");
    } else if (deep && texts && c->InheritsFrom("TStringGrid")) {
        // Trees and grids are converted only when deep is set.
        ConvertGrid(c);
    }
}

void TCodeConverter::ConvertForm(TCustomForm* form, bool deep) {
    if (!fTranslator || !form) return;
    // The caption goes through ToBIG5 only for that system code page; otherwise it is left alone.
    if (SystemCodePage == "950") form->SetCaption(fTranslator->ToBIG5(form->Caption()));
    ConvertStringProp(form, "Hint");
    ConvertStringProp(form, "ButtonHint");
    // The shared screen fonts are changed for the whole application, not just this form.
    SetFontForKind(ConvertKind, Screen->IconFont());
    SetFontForKind(ConvertKind, Screen->HintFont());
    SetFontForKind(ConvertKind, Screen->MenuFont());
    // Hints are turned off and then on, so they end up enabled whatever they were before.
    Application->SetShowHint(false);
    Application->SetShowHint(true);
    // The list is copied before the loop, so it does not change while converting.
    std::vector<TComponent*> owned = form->ComponentList();
    for (TComponent* c : owned) ConvertComponent(c, deep);
}

int TCodeConverter::ShowMessageDlg(const std::string& text, TMsgDlgType dialogType, TMsgDlgButtons buttons) {
    // An empty text shows no dialog and returns mrNone.
    if (text.empty()) return mrNone;
    std::string shown = text;
    // The dialog measures GB texts too short by a few characters; blanks keep them whole.
    if (UICodePage == "936" || SystemCodePage == "936") shown += "      ";
    // The dialog is created here and freed on both paths below; the exception path frees it and
    // then rethrows.
    TMessageForm* dlg = CreateMessageDialog(shown, dialogType, buttons);
    int result = mrNone;
    try {
        // Only a form owner is restored from minimized and lends its caption to the dialog.
        if (auto* owner = dynamic_cast<TCustomForm*>(Owner())) {
            if (owner->WindowState() == wsMinimized) owner->SetWindowState(wsNormal);
            dlg->SetCaption(owner->Caption());
        }
        SetFontForKind(ConvertKind, dlg->Font());
        result = dlg->ShowModal();
    } catch (...) {
        dlg->Free();
        throw;
    }
    dlg->Free();
    return result;
}

}  // namespace qm
