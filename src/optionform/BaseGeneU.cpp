/*
 * Helpers of the base option form that need no form state. They derive a program code and a help
 * topic from a module file name, read rights flags, choose message kinds and buttons, and fill
 * "%s" placeholders. They also build date masks and turn displayed dates into eight-digit text,
 * and encode or decode the selection panel's rows with the one-character markers declared in the
 * header. Each routine works only on its arguments and, in SysInfoDefault, on constant tables.
 */
#include "optionform/BaseGeneU.h"

#include "environment/LibStrs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

using namespace plat;

namespace qm {

// ---- Module and program -----------------------------------------------------------------------

bool IsLibraryModule(const std::string& path) {
    // Taking the file name first keeps a dot in a directory name out of the extension.
    const std::string ext = ExtractFileExt(ExtractFileName(path));
    return SameText(ext, ".dll") || SameText(ext, ".so");
}

std::string ProgramCodeFromModule(const std::string& path, bool isLibrary) {
    const std::string name = ExtractFileName(path);
    // The extension, dot included, is cut from the end of the name.
    std::string code = name.substr(0, name.size() - ExtractFileExt(name).size());
    const size_t cut = isLibrary ? 1 : 2;
    // keep is the length after cutting one (library) or two characters, and floor is the length
    // capped at six; the larger wins, so names of six characters or fewer come back whole. For a
    // non-library, "XQTR37CD" gives "XQTR37", while "ABC" stays "ABC".
    const size_t keep = code.size() > cut ? code.size() - cut : 0;
    const size_t floor = std::min<size_t>(code.size(), 6);
    code.resize(std::max(keep, floor));
    return code;
}

std::string HelpTopic(const std::string& programID, std::string& prefix) {
    // The prefix is set before any early return, so callers get it even when there is no topic; a
    // shorter code gives a shorter prefix.
    prefix = programID.substr(0, 3);
    const std::string id = UpperCase(programID);
    if (id.size() < 4) return {};
    const char c = id[3];
    std::string topic;
    char letter = 0;
    // A fourth character 'A' or 'M' chooses topic 6 or 8 and reads the B/R letter from the fifth
    // position; any other fourth character is itself that letter under topic 1. "XQTAB01" gives
    // "6", then "63", then "63010000".
    if (c == 'A' || c == 'M') {
        topic = c == 'A' ? "6" : "8";
        letter = id.size() > 4 ? id[4] : 0;
    } else {
        topic = "1";
        letter = c;
    }
    if (letter == 'B')
        topic += "3";
    else if (letter == 'R')
        topic += "2";
    else
        return {};
    // The last two characters come from the code as given, not the upper-cased copy.
    topic += programID.size() >= 2 ? programID.substr(programID.size() - 2) : programID;
    return topic + "0000";
}

void RightsFlags(const std::string& rightsText, bool& flag7, bool& flag8) {
    const std::string code = GetField(rightsText, ",", 4);
    // A flag is false when the field is too short or its character is 'N'; any other character,
    // lower-case 'n' included, sets it.
    flag7 = code.size() >= 7 && code[6] != 'N';
    flag8 = code.size() >= 8 && code[7] != 'N';
}

// ---- Messages ---------------------------------------------------------------------------------

TMsgDlgType MessageKind(const std::string& type) {
    if (type == "C" || type == "D" || type == "W") return mtWarning;
    if (type == "E") return mtError;
    if (type == "I") return mtInformation;
    if (type == "Q") return mtConfirmation;
    // Unknown types, the empty one included, fall through to mtCustom.
    return mtCustom;
}

TMsgDlgButtons MessageArgsButtons(const std::string& type) {
    if (type == "C" || type == "Q" || type == "W") return mbOKCancel;
    // D is the only type offering Yes/No/Cancel; every type not listed gets OK alone.
    if (type == "D") return mbYesNoCancel;
    return TMsgDlgButtons{mbOK};
}

std::string FormatMessage(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    // Each '%' also consumes the character after it (the ++i below), so "%%" yields one '%', and
    // "Row %s of %s" with {"3","9"} gives "Row 3 of 9".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' as the last character has no directive to read.
        if (i + 1 >= text.size()) throw EConvertError("Format '" + text + "' invalid or incompatible with argument");
        const char d = text[i + 1];
        if (d == '%') {
            out += '%';
        } else if (d == 's' || d == 'S') {
            // Running out of arguments throws; arguments left over are ignored.
            if (next >= args.size()) throw EConvertError("Format '" + text + "' invalid or incompatible with argument");
            out += args[next++];
        } else {
            throw EConvertError("Format '" + text + "' invalid or incompatible with argument");
        }
        ++i;
    }
    return out;
}

std::string SysInfoDefault(const std::string& key, const std::string& uiCodePage) {
    static const char* const english[] = {"Inv.Cate.1", "Inv.Cate.2", "Inv.Cate.3", "Inv.Cate.3"};
    static const char* const chinese[] = {"商品分类方式一", "商品分类方式二", "商品分类方式三", "商品分类方式四"};
    const std::string k = UpperCase(key);
    for (int i = 0; i < 4; ++i) {
        // Appending 10 to "SYS00" would not give "SYS010", so the fourth key has its own test;
        // code page "437" picks the first table, any other the second.
        if (k == "SYS00" + std::to_string(7 + i) || (i == 3 && k == "SYS010"))
            return uiCodePage == "437" ? english[i] : chinese[i];
    }
    return {};
}

// ---- Dates ------------------------------------------------------------------------------------

namespace {
struct TDateShape {
    int a, b, c;  // digits of the three parts as displayed
};
// Kinds 2 and 3 put a four-digit year last, kind 4 has a two-digit year first, and kind 5 a
// three-digit one; kind 1 and any unknown kind use four year digits, then month and day.
TDateShape ShapeOf(int kind) {
    switch (kind) {
        case 2:
        case 3: return {2, 2, 4};
        case 4: return {2, 2, 2};
        case 5: return {3, 2, 2};
        default: return {4, 2, 2};
    }
}
}  // namespace

std::string DateMaskFor(int kind, const std::string& sep) {
    const TDateShape s = ShapeOf(kind);
    // Kind 3 with "/" gives "99/99/9999;1; ".
    return std::string(s.a, '9') + sep + std::string(s.b, '9') + sep + std::string(s.c, '9') + ";1; ";
}

std::string DateBlankFor(int kind, const std::string& sep) {
    const TDateShape s = ShapeOf(kind);
    // The same shape filled with spaces, which DisplayDate8 compares against to recognise an
    // untouched mask.
    return std::string(s.a, ' ') + sep + std::string(s.b, ' ') + sep + std::string(s.c, ' ');
}

std::string DisplayDate8(const std::string& text, int kind, const std::string& sep, bool fillEmpty,
                         const std::string& def, const std::string& tomorrow) {
    const std::string t = Trim(text);
    // A mask left blank counts as no date and is never replaced by the default.
    if (t == Trim(DateBlankFor(kind, sep))) return {};
    if (t.empty()) {
        if (!fillEmpty) return {};
        // Empty text takes the default only when fillEmpty is set; a default of "-1" stands for
        // the tomorrow text.
        return def == "-1" ? tomorrow : def;
    }
    try {
        int p[3];
        for (int i = 0; i < 3; ++i) {
            // With an empty sep the parts are split at "/"; a part that is not a number returns
            // the trimmed text unconverted.
            const std::string piece = Trim(GetField(t, sep.empty() ? "/" : sep, i + 1));
            int32_t v = -1;
            if (!TryStrToInt(piece, v)) v = -1;
            if (v == -1) return t;
            p[i] = v;
        }
        int y, m, d;
        // Kinds 4 and 5 add 1911 to the year, so "112/03/05" in kind 5 becomes 2023, 3, 5 and then
        // "20230305"; kinds outside 1..5 give empty text.
        switch (kind) {
            case 1: y = p[0], m = p[1], d = p[2]; break;
            case 2: y = p[2], m = p[0], d = p[1]; break;
            case 3: y = p[2], m = p[1], d = p[0]; break;
            case 4:
            case 5: y = p[0] + 1911, m = p[1], d = p[2]; break;
            default: return {};
        }
        char buf[48];
        // %.2d pads month and day to two digits; the values are written as read, without a range
        // check.
        std::snprintf(buf, sizeof buf, "%d%.2d%.2d", y, m, d);
        return buf;
    } catch (const std::exception&) {
        return t;
    }
}

TDateType PanelDateType(int kind) {
    switch (kind) {
        // The kind numbers match those of ShapeOf and DisplayDate8.
        case 1: return dt_YYYYMMDD;
        case 2: return dt_MMDDYYYY;
        case 3: return dt_DDMMYYYY;
        case 4: return dt_YYMMDD;
        case 5: return dt_YYYMMDD;
        default: return dt_NoneCare;
    }
}

// ---- Condition text ---------------------------------------------------------------------------

bool SplitSchemeEntry(const std::string& entry, std::string& component, std::string& property) {
    const std::string e = Trim(entry);
    const size_t dot = e.find('.');
    if (dot == std::string::npos) return false;
    component = Trim(e.substr(0, dot));
    property = Trim(e.substr(dot + 1));
    // Both sides are trimmed before the test, so " . X" fails; text after the first dot may hold
    // more dots.
    return !component.empty() && !property.empty();
}

std::string EncodePanelRows(const std::vector<TPanelRow>& rows) {
    std::string out;
    for (const TPanelRow& r : rows) {
        out += r.Caption;
        // Each sub-item is preceded by its marker even when empty, so the number of sub-items
        // survives decoding.
        for (const std::string& s : r.SubItems) out += kSubItemSep + s;
        out += kRowEnd;
    }
    return out;
}

std::vector<TPanelRow> DecodePanelRows(const std::string& text) {
    std::vector<TPanelRow> rows;
    size_t start = 0;
    // After a final row marker, start equals the size, which yields one empty piece that is
    // skipped; "A#1b#4C#4" gives row A with sub-item b, then row C.
    while (start <= text.size()) {
        size_t end = text.find(kRowEnd, start);
        const std::string row = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!row.empty()) {
            TPanelRow r;
            size_t cs = 0;
            bool first = true;
            while (true) {
                size_t ce = row.find(kSubItemSep, cs);
                std::string cell = row.substr(cs, ce == std::string::npos ? std::string::npos : ce - cs);
                if (first)
                    r.Caption = cell;
                else
                    r.SubItems.push_back(cell);
                first = false;
                if (ce == std::string::npos) break;
                // Stepping by one relies on the markers being a single character.
                cs = ce + 1;
            }
            rows.push_back(std::move(r));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

bool HasSchemeSeparator(const std::string& text) {
    // Tests CR, LF and the markers #1, #3 and #4.
    return text.find_first_of(std::string("\r\n\x01\x03\x04", 5)) != std::string::npos;
}

bool OccursInList(const std::string& name, const std::string& list) {
    // A plain substring test, so "Qty" also occurs in "Qty2,Price"; an empty name never occurs.
    return !name.empty() && list.find(name) != std::string::npos;
}

}  // namespace qm
