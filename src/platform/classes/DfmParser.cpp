/*
 * Turns the text of a form description into a tree of TDfmObject nodes holding properties, values
 * and child objects. TParser is a single-pass recursive-descent reader over a borrowed string that
 * keeps only a position and a line counter, skips blanks and // comments before each token, and
 * raises EReadError through DescriptionError with the source name and current line. ParseObject
 * reads nested objects and their properties; ParseValue chooses the value kind from the value's
 * first character and recurses for lists and collection items. ParseDescription is the entry
 * point, and StringList flattens a parsed list value into text.
 */
#include "platform/classes/DfmParser.h"

#include <charconv>

#include "platform/classes/TypInfo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Utf8.h"

namespace plat {

[[noreturn]] void DescriptionError(const std::string& source, int line, const std::string& cause) {
    throw EReadError("Error reading form description " + source + ", line " + std::to_string(line) + ": " + cause);
}

namespace {

// ---- Parser --------------------------------------------------------------------------------

class TParser {
public:
    // fText is a reference, so the text must outlive the parser. A leading UTF-8 byte order mark
    // is skipped.
    TParser(const std::string& text, const std::string& source) : fText(text), fSource(source) {
        if (fText.compare(0, 3, "\xEF\xBB\xBF") == 0) fPos = 3;
    }

    TDfmObject ParseRoot() {
        // A description holds one root object; only blanks and comments may follow its end.
        TDfmObject obj = ParseObject();
        SkipBlanks();
        if (fPos < fText.size()) Fail("text after the final end");
        return obj;
    }

private:
    [[noreturn]] void Fail(const std::string& cause) const { DescriptionError(fSource, fLine, cause); }

    void SkipBlanks() {
        while (fPos < fText.size()) {
            char c = fText[fPos];
            // Lines are counted only at '\n', so a CR LF pair counts once; a // comment stops
            // before its newline so the next pass counts it.
            if (c == '\n') {
                ++fLine;
                ++fPos;
            } else if (static_cast<unsigned char>(c) <= ' ') {
                ++fPos;
            } else if (c == '/' && fPos + 1 < fText.size() && fText[fPos + 1] == '/') {
                while (fPos < fText.size() && fText[fPos] != '\n') ++fPos;
            } else {
                break;
            }
        }
    }
    // '\0' stands for the end of the text to every caller; nothing is consumed.
    char Peek() {
        SkipBlanks();
        return fPos < fText.size() ? fText[fPos] : '\0';
    }
    bool IsIdentStart(char c) const { return isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    std::string Ident() {
        SkipBlanks();
        if (fPos >= fText.size() || !IsIdentStart(fText[fPos]))
            Fail(fPos >= fText.size() ? "unexpected end of the description" : std::string("identifier expected but '") + fText[fPos] + "' found");
        size_t b = fPos;
        while (fPos < fText.size() && (isalnum(static_cast<unsigned char>(fText[fPos])) || fText[fPos] == '_')) ++fPos;
        return fText.substr(b, fPos - b);
    }
    // Dotted identifier: a property path or a component reference.
    std::string DottedIdent() {
        std::string s = Ident();
        // No blanks may come before a dot, as fText is checked directly: "Font.Name" and "Font.
        // Name" join, "Font .Name" stops after Font.
        while (fPos < fText.size() && fText[fPos] == '.') {
            ++fPos;
            s += "." + Ident();
        }
        return s;
    }
    void Expect(char c) {
        if (Peek() != c) Fail(std::string("'") + c + "' expected" + (fPos < fText.size() ? std::string(" but '") + fText[fPos] + "' found" : std::string(" at the end")));
        ++fPos;
    }

    TDfmObject ParseObject() {
        TDfmObject obj;
        // Blanks are skipped first so Line is the keyword's line, not where the previous token
        // ended.
        obj.Line = (SkipBlanks(), fLine);
        std::string kw = Ident();
        // Keywords are case-insensitive. The header is either "object Button1: TButton" or an
        // unnamed "object TButton".
        if (SameName(kw, "inherited")) obj.Inherited = true;
        else if (SameName(kw, "inline")) obj.Inline = true;
        else if (!SameName(kw, "object")) Fail("'object' expected but '" + kw + "' found");
        std::string first = Ident();
        if (Peek() == ':') {
            ++fPos;
            obj.Name = first;
            obj.ClassName = Ident();
        } else {
            obj.ClassName = first;
        }
        if (Peek() == '[') {  // child order index of an inherited component: not needed here
            ++fPos;
            ParseNumber();
            Expect(']');
        }
        while (true) {
            SkipBlanks();
            // An object cut off by the end of the text is reported by its name, or its class when
            // unnamed.
            if (fPos >= fText.size()) Fail("'end' expected for object " + (obj.Name.empty() ? obj.ClassName : obj.Name));
            size_t save = fPos;
            int saveLine = fLine;
            // Each entry is read as a word only to classify it; position and line are rewound so
            // the object or property is read from its start. A property named end, object,
            // inherited or inline cannot be written, as it is taken for the keyword.
            std::string word = Ident();
            if (SameName(word, "end")) break;
            if (SameName(word, "object") || SameName(word, "inherited") || SameName(word, "inline")) {
                fPos = save;
                fLine = saveLine;
                obj.Children.push_back(ParseObject());
                continue;
            }
            fPos = save;
            fLine = saveLine;
            obj.Props.push_back(ParseProperty());
        }
        return obj;
    }

    TDfmProperty ParseProperty() {
        TDfmProperty p;
        // Same blank skip as in ParseObject, so the property's line is its name's line.
        p.Line = (SkipBlanks(), fLine);
        p.Name = DottedIdent();
        Expect('=');
        p.Value = ParseValue();
        return p;
    }

    TDfmValue ParseNumber() {
        TDfmValue v;
        v.Line = fLine;
        SkipBlanks();
        size_t b = fPos;
        if (fText[fPos] == '-' || fText[fPos] == '+') ++fPos;
        // "$FF" gives 255 and "-$10" gives -16: the digits are read unsigned and the sign applied
        // afterwards. "$" alone or more than 16 hex digits fails.
        if (fPos < fText.size() && fText[fPos] == '$') {
            ++fPos;
            size_t hb = fPos;
            while (fPos < fText.size() && isxdigit(static_cast<unsigned char>(fText[fPos]))) ++fPos;
            uint64_t u = 0;
            auto r = std::from_chars(fText.data() + hb, fText.data() + fPos, u, 16);
            if (r.ec != std::errc() || hb == fPos) Fail("invalid hexadecimal number");
            v.Int = fText[b] == '-' ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
            return v;
        }
        bool isFloat = false;
        while (fPos < fText.size()) {
            char c = fText[fPos];
            if (isdigit(static_cast<unsigned char>(c))) {
                ++fPos;
            } else if (c == '.' || c == 'e' || c == 'E') {
                isFloat = true;
                ++fPos;
                if ((c == 'e' || c == 'E') && fPos < fText.size() && (fText[fPos] == '-' || fText[fPos] == '+')) ++fPos;
            } else {
                break;
            }
        }
        std::string num = fText.substr(b, fPos - b);
        if (num.empty() || num == "-" || num == "+") Fail("number expected");
        // std::from_chars does not accept a leading '+', so it is skipped; a '-' stays and is
        // parsed.
        const char* s = num.data() + (num[0] == '+' ? 1 : 0);
        if (isFloat) {
            v.Kind = TDfmValueKind::Float;
            auto r = std::from_chars(s, num.data() + num.size(), v.Float);
            // The whole text must be used, so "1.2.3" fails.
            if (r.ec != std::errc() || r.ptr != num.data() + num.size()) Fail("invalid number " + num);
        } else {
            auto r = std::from_chars(s, num.data() + num.size(), v.Int);
            if (r.ec != std::errc() || r.ptr != num.data() + num.size()) Fail("invalid number " + num);
        }
        return v;
    }

    // 'abc' #13#10 'def' + 'ghi' ... as one string.
    std::string ParseString() {
        // Quoted parts use '' for one quote; #n codes are written as UTF-8, and a high surrogate
        // is held until its low half: #55357#56832 is 0xD83D then 0xDE00, giving 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        std::string out;
        uint32_t pendingHigh = 0;
        while (true) {
            char c = Peek();
            if (c == '\'') {
                ++fPos;
                while (true) {
                    // A quoted part cannot run past the end of its line.
                    if (fPos >= fText.size() || fText[fPos] == '\n') Fail("unterminated string");
                    if (fText[fPos] == '\'') {
                        if (fPos + 1 < fText.size() && fText[fPos + 1] == '\'') {
                            out += '\'';
                            fPos += 2;
                            continue;
                        }
                        ++fPos;
                        break;
                    }
                    out += fText[fPos++];
                }
            } else if (c == '#') {
                ++fPos;
                size_t b = fPos;
                while (fPos < fText.size() && isdigit(static_cast<unsigned char>(fText[fPos]))) ++fPos;
                if (b == fPos) Fail("character code expected after '#'");
                uint32_t cp = 0;
                std::from_chars(fText.data() + b, fText.data() + fPos, cp);
                if (cp >= 0xD800 && cp < 0xDC00) {
                    pendingHigh = cp;  // first half of a pair written as two codes
                    continue;
                }
                if (cp >= 0xDC00 && cp < 0xE000 && pendingHigh) cp = 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00);
                pendingHigh = 0;
                AppendUtf8(out, cp);
            } else if (c == '+') {
                ++fPos;
                char n = Peek();
                // Peek skips newlines, so a '+' may join a part on the next line.
                if (n != '\'' && n != '#') Fail("string expected after '+'");
            } else {
                break;
            }
            // Adjacent parts without '+' join only on the same line ('a'#13'b').
            if (fPos < fText.size() && fText[fPos] != '\'' && fText[fPos] != '#') {
                // Otherwise blanks are only looked past for a '+'; without one the position and
                // line are rewound for the caller. A part joins the next without '+' only when
                // they touch, as in 'a'#13'b'.
                size_t save = fPos;
                int saveLine = fLine;
                if (Peek() == '+') continue;
                fPos = save;
                fLine = saveLine;
                break;
            }
        }
        return out;
    }

    TDfmValue ParseValue() {
        // The first character picks the kind: quote or # a string, sign, $ or digit a number, a
        // letter an identifier or dotted reference, [ a set, ( a list, < collection items, {
        // binary data.
        char c = Peek();
        TDfmValue v;
        v.Line = fLine;
        if (c == '\0') Fail("value expected at the end of the description");
        if (c == '\'' || c == '#') {
            v.Kind = TDfmValueKind::String;
            v.Str = ParseString();
        } else if (c == '-' || c == '+' || c == '$' || isdigit(static_cast<unsigned char>(c))) {
            v = ParseNumber();
        } else if (IsIdentStart(c)) {
            v.Kind = TDfmValueKind::Ident;
            v.Str = DottedIdent();
        } else if (c == '[') {
            ++fPos;
            v.Kind = TDfmValueKind::Set;
            // "[]" is an empty set; items need commas between them, and "[a,]" fails since an
            // identifier must follow each comma.
            if (Peek() != ']') {
                while (true) {
                    v.SetItems.push_back(Ident());
                    if (Peek() == ',') {
                        ++fPos;
                        continue;
                    }
                    break;
                }
            }
            Expect(']');
        } else if (c == '(') {
            ++fPos;
            v.Kind = TDfmValueKind::List;
            // The comma between elements is optional: "(1 2)" and "(1, 2)" both give two elements.
            while (Peek() != ')') {
                if (Peek() == '\0') Fail("')' expected at the end of the list");
                v.List.push_back(ParseValue());
                if (Peek() == ',') ++fPos;
            }
            ++fPos;
        } else if (c == '<') {
            ++fPos;
            v.Kind = TDfmValueKind::Collection;
            // Each item is "item", an optional ignored [n], properties, then "end"; an early end
            // of text fails inside Ident.
            while (Peek() != '>') {
                TDfmItem item;
                item.Line = fLine;
                std::string kw = Ident();
                if (!SameName(kw, "item")) Fail("'item' expected but '" + kw + "' found");
                if (Peek() == '[') {
                    ++fPos;
                    ParseNumber();
                    Expect(']');
                }
                while (true) {
                    SkipBlanks();
                    size_t save = fPos;
                    int saveLine = fLine;
                    std::string w = Ident();
                    if (SameName(w, "end")) break;
                    fPos = save;
                    fLine = saveLine;
                    item.Props.push_back(ParseProperty());
                }
                v.Items.push_back(std::move(item));
            }
            ++fPos;
        } else if (c == '{') {
            ++fPos;
            v.Kind = TDfmValueKind::Binary;
            int nibble = -1;
            // Digits pair into bytes, high nibble first, and Peek skips blanks and newlines
            // between them: "{0A FF}" gives 0x0A, 0xFF.
            while (Peek() != '}') {
                char h = fText[fPos++];
                if (!isxdigit(static_cast<unsigned char>(h))) Fail(std::string("hexadecimal digit expected in binary data but '") + h + "' found");
                int d = isdigit(static_cast<unsigned char>(h)) ? h - '0' : (tolower(h) - 'a' + 10);
                if (nibble < 0) nibble = d;
                else {
                    v.Bytes.push_back(static_cast<uint8_t>(nibble * 16 + d));
                    nibble = -1;
                }
                if (fPos >= fText.size()) Fail("'}' expected at the end of binary data");
            }
            if (nibble >= 0) Fail("odd number of hexadecimal digits in binary data");
            ++fPos;
        } else {
            Fail(std::string("invalid value starting with '") + c + "'");
        }
        return v;
    }

    const std::string& fText;
    std::string fSource;
    size_t fPos = 0;
    int fLine = 1;
};

}  // namespace

std::vector<std::string> TDfmValue::StringList() const {
    // The error names "(value)" because a value carries no source name. Strings and identifiers
    // are kept as written, numbers converted to text, and any nested list, set or other kind fails
    // at that element's line.
    if (Kind != TDfmValueKind::List) DescriptionError("(value)", Line, "a list of strings expected");
    std::vector<std::string> r;
    for (auto& e : List) {
        switch (e.Kind) {
            case TDfmValueKind::String:
            case TDfmValueKind::Ident: r.push_back(e.Str); break;
            case TDfmValueKind::Integer: r.push_back(std::to_string(e.Int)); break;
            case TDfmValueKind::Float: r.push_back(FloatToText(e.Float)); break;
            default: DescriptionError("(value)", e.Line, "a list of strings expected");
        }
    }
    return r;
}

TDfmObject ParseDescription(const std::string& text, const std::string& source) {
    // The temporary parser lasts until the end of this full expression, while text is still alive.
    return TParser(text, source).ParseRoot();
}

}  // namespace plat
