/*
 * Converts between UTF-8 strings and code-point strings, and implements input masks for edit
 * controls. A TEditMask parses a mask string once into per-position character types, the display
 * length fMaxChars, the save flag and the blank character, and the other methods read these. Mask
 * offsets are 1-based. Display offsets into the edit text are 0-based and skip directive and
 * trailing field positions. A stored value becomes edit text through AddEditFormat or
 * PadInputLiterals and returns through RemoveEditFormat and TextOf, while the key handlers edit a
 * TMaskEditBuffer in place, moving a one-character overwrite selection over the editable
 * positions.
 */
#include "platform/widgets/MaskUtils.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/core/Utf8.h"

namespace plat {

// ---- Characters ----------------------------------------------------------------------------

std::u32string Utf8ToChars(const std::string& text) {
    std::u32string r;
    // Each code point uses at least one byte, so the byte count bounds the result's size.
    r.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        char32_t cp = 0;
        size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) {  // not UTF-8: keep the byte
            // The byte is kept as 0xDC00 plus its value, which lands in 0xDC80 to 0xDCFF for bytes
            // at or above 0x80, so CharToUtf8 can write the same byte back; len 1 makes decoding
            // resume at the next byte.
            cp = 0xDC00 + static_cast<unsigned char>(text[i]);
            len = 1;
        }
        r += cp;
        i += len;
    }
    return r;
}

std::string CharToUtf8(char32_t c) {
    std::string r;
    // Only the 0xDC80 to 0xDCFF range produced by Utf8ToChars goes out as a single raw byte; every
    // other value is encoded normally.
    if (c >= 0xDC80 && c <= 0xDCFF) r += static_cast<char>(c - 0xDC00);
    else AppendUtf8(r, c);
    return r;
}

std::string CharsToUtf8(const std::u32string& chars) {
    std::string r;
    r.reserve(chars.size());
    for (char32_t c : chars) r += CharToUtf8(c);
    return r;
}

// Counts code points, with each kept non-UTF-8 byte counting as one character.
int Utf8CharCount(const std::string& text) { return static_cast<int>(Utf8ToChars(text).size()); }

namespace {
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Letters: ASCII letters and, standing for the double-byte characters the letter positions have
// always accepted, every character beyond ASCII but the Latin-1 signs and kept non-UTF-8 bytes.
bool IsAlpha(char32_t c) {
    if (c < 0x80) return IsAsciiAlpha(c);
    if (c <= 0xBF || c == 0xD7 || c == 0xF7) return false;
    return !(c >= 0xDC80 && c <= 0xDCFF);
}
char32_t ChangeCase(char32_t c, bool upper) {
    // Case goes through the UTF-8 form; when the converted text does not decode to exactly one
    // character, the original is returned so one position never becomes several.
    std::string s = CharToUtf8(c);
    std::u32string r = Utf8ToChars(upper ? AnsiUpperCase(s) : AnsiLowerCase(s));
    return r.size() == 1 ? r[0] : c;
}
bool In(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }
}  // namespace

char32_t MaskIntlLiteralToChar(char32_t c) {
    // Both separators are single bytes; the cast through unsigned char keeps bytes above 0x7F from
    // turning into negative code points.
    if (c == mMskTimeSeparator) return static_cast<unsigned char>(FormatSettings.TimeSeparator);
    if (c == mMskDateSeparator) return static_cast<unsigned char>(FormatSettings.DateSeparator);
    return c;
}

// ---- TEditMask -------------------------------------------------------------------------------

void TEditMask::Parse(const std::string& mask) {
    fMaskText = mask;
    fMask = Utf8ToChars(mask);
    const std::u32string& m = fMask;
    int n = static_cast<int>(m.size());
    // at() returns 0 outside 1..n, so the look-backs from the first positions need no bounds
    // checks.
    auto at = [&](int o) -> char32_t { return o >= 1 && o <= n ? m[static_cast<size_t>(o - 1)] : 0; };
    fTypes.assign(m.size(), mcNone);
    for (int o = 1; o <= n; ++o) {
        char32_t c = at(o);
        TMaskCharType t;
        // A character right after mDirLiteral is a literal, unless that mDirLiteral itself follows
        // another one, which makes the pair count as escaped. Field separators and the field after
        // each are only recognised in the last four positions, so a mask shorter than four has
        // neither.
        if (o > 1 && at(o - 1) == mDirLiteral && !(o > 2 && at(o - 2) == mDirLiteral))
            t = mcLiteral;
        else if (c == MaskFieldSeparator && n >= 4 && o > n - 4)
            t = mcFieldSeparator;
        else if (n >= 4 && o > n - 4 && at(o - 1) == MaskFieldSeparator && !(o > 2 && at(o - 2) == mDirLiteral))
            t = mcField;
        else if (c == mMskTimeSeparator || c == mMskDateSeparator)
            t = mcIntlLiteral;
        else if (In(c, U"!><\\"))
            t = mcDirective;
        else if (In(c, U"lac#9"))
            t = mcMaskOpt;
        else if (In(c, U"LAC0"))
            t = mcMask;
        else
            t = mcLiteral;
        fTypes[static_cast<size_t>(o - 1)] = t;
    }
    // fMaxChars, the length of the edit text, counts every position except directives, fields and
    // field separators.
    fMaxChars = MaskOffsetToOffset(n);

    fSave = true;
    // The scan runs backwards over the last positions only, taking the last field separator as
    // sep1 and the one before it as sep2, or sep1 again when there is just one. Example: n = 9
    // with separators at 6 and 8 gives sep1 = 8, sep2 = 6, so position 7 is compared with
    // MaskNoSave; without any separator fSave stays true.
    if (n >= 4) {
        int sep1 = -1, sep2 = -1, i = n;
        while (sep2 < 0) {
            if (CharType(i) == mcFieldSeparator) {
                if (sep1 < 0) sep1 = i;
                else sep2 = i;
            }
            --i;
            if (i <= 0 || i < n - 4) break;
        }
        if (sep2 < 0) sep2 = sep1;
        if (sep2 >= 1 && sep2 != n) fSave = at(sep2 + 1) != MaskNoSave;
    }
    // DefaultBlank holds unless position n - 1 is a field separator with another one one or two
    // places before it; with separators at 6 and 8 of 9, position 9 becomes the blank.
    fBlank = DefaultBlank;
    // A blank field counts only after a save field.
    if (n >= 4 && CharType(n - 1) == mcFieldSeparator &&
        (CharType(n - 2) == mcFieldSeparator || CharType(n - 3) == mcFieldSeparator))
        fBlank = at(n);
}

// Out-of-range offsets give 0 here and mcNone in CharType, which lets callers probe offsets such
// as -1 or Length() + 1.
char32_t TEditMask::MaskChar(int o) const { return o >= 1 && o <= Length() ? fMask[static_cast<size_t>(o - 1)] : 0; }

TMaskCharType TEditMask::CharType(int o) const {
    return o >= 1 && o <= Length() ? fTypes[static_cast<size_t>(o - 1)] : mcNone;
}

// The reverse directive counts wherever it stands, but only case directives before maskOffset do,
// the last one winning. An upper-case directive right after a lower-case one clears both, so that
// pair switches case conversion off. mdLiteralChar marks plain literals only, not international
// ones.
TMaskDirectives TEditMask::Directives(int maskOffset) const {
    TMaskDirectives r;
    for (int i = 1; i <= Length(); ++i) {
        char32_t c = MaskChar(i);
        if (c == mDirReverse) {
            r.Include(mdReverseDir);
        } else if (c == mDirUpperCase && i < maskOffset) {
            r.Exclude(mdLowerCase);
            if (!(i > 1 && MaskChar(i - 1) == mDirLowerCase)) r.Include(mdUpperCase);
        } else if (c == mDirLowerCase && i < maskOffset) {
            r.Exclude(mdUpperCase);
            r.Include(mdLowerCase);
        }
    }
    if (CharType(maskOffset) == mcLiteral) r.Include(mdLiteralChar);
    return r;
}

// Counts display positions up to and including maskOffset, giving the display offset just after
// it; with "99-99", where '-' is a literal, mask offset 3 gives 3.
int TEditMask::MaskOffsetToOffset(int maskOffset) const {
    int r = 0;
    for (int i = 1; i <= maskOffset; ++i) {
        TMaskCharType t = CharType(i);
        if (t != mcDirective && t != mcField && t != mcFieldSeparator) ++r;
    }
    return r;
}

// Walks the mask until offset + 1 non-directive positions are passed. Offsets beyond fMaxChars
// give -1; offset fMaxChars gives the first position after the display characters, or Length()
// when there is none.
int TEditMask::OffsetToMaskOffset(int offset) const {
    if (offset > fMaxChars) return -1;
    int r = 0, count = offset;
    for (int i = 1; i <= Length(); ++i) {
        ++r;
        if (CharType(i) != mcDirective && --count < 0) return r;
    }
    return r;
}

bool TEditMask::IsLiteralChar(int offset) const {
    int mo = OffsetToMaskOffset(offset);
    // A negative mask offset means past the end, which counts as no literal.
    if (mo < 0) return false;
    TMaskCharType t = CharType(mo);
    return t == mcLiteral || t == mcIntlLiteral;
}

std::u32string TEditMask::DoFormatText(const std::u32string& value, char32_t blank) const {
    // value holds only editable characters: literals are inserted at their display offsets and
    // missing editable ones become blank, so "99-99" with "12" and blank '_' gives "12-__". Under
    // the reverse directive value is consumed from its right and blanks go in front: "!99-99" with
    // "5" gives "__-_5". Surplus value characters stay at the unaligned end.
    std::u32string r = value;
    if (!Directives(1).Contains(mdReverseDir)) {
        size_t offset = 0;  // 0-based insertion point
        for (int mo = 1; mo <= Length(); ++mo) {
            TMaskCharType t = CharType(mo);
            if (t == mcLiteral || t == mcIntlLiteral) {
                // std::min keeps the insertion in range when value is shorter than the literal's
                // offset.
                r.insert(std::min(offset, r.size()), 1, MaskIntlLiteralToChar(MaskChar(mo)));
                ++offset;
            } else if (t == mcMask || t == mcMaskOpt) {
                if (offset >= r.size()) r += blank;
                ++offset;
            }
        }
    } else {
        int offset = static_cast<int>(r.size());
        for (int mo = Length(); mo >= 1; --mo) {
            TMaskCharType t = CharType(mo);
            if (t == mcLiteral || t == mcIntlLiteral) {
                r.insert(static_cast<size_t>(std::max(offset, 0)), 1, MaskIntlLiteralToChar(MaskChar(mo)));
            } else if (t == mcMask || t == mcMaskOpt) {
                if (offset < 1) r.insert(r.begin(), blank);
                else --offset;
            }
        }
    }
    return r;
}

std::u32string TEditMask::PadInputLiterals(const std::u32string& value, char32_t blank) const {
    // Nothing is done for an unmasked control, or for a value that already has fMaxChars
    // characters or more.
    if (!IsMasked() || static_cast<int>(value.size()) >= fMaxChars) return value;
    auto literalAt = [&](int offset) { return MaskIntlLiteralToChar(MaskChar(OffsetToMaskOffset(offset))); };
    const bool reverse = Directives(1).Contains(mdReverseDir);

    // The value's literals are put where the mask has them, so a value that lost blanks (a
    // trimmed "/  /" under "9999/99/99") gets them back where they were, not at its end. Walk the
    // positions from the side the text is aligned to; a character that an editable position
    // cannot take and that is the next literal of the mask stands for that literal: blanks fill
    // the positions before it.
    std::u32string src = value;
    // Reversing lets the forward index k consume the value from its aligned end, while offset
    // counts down from fMaxChars - 1.
    if (reverse) std::reverse(src.begin(), src.end());
    std::u32string aligned(static_cast<size_t>(fMaxChars), blank);
    size_t k = 0;
    for (int step = 0; step < fMaxChars; ++step) {
        const int offset = reverse ? fMaxChars - 1 - step : step;
        // A literal position always gets the mask's literal; a matching value character is
        // consumed, otherwise the literal was dropped from the value and nothing is consumed.
        if (IsLiteralChar(offset)) {
            const char32_t lit = literalAt(offset);
            if (k < src.size() && src[k] == lit) ++k;
            aligned[offset] = lit;
            continue;
        }
        // Once the value is used up, the remaining editable positions keep blank.
        if (k >= src.size()) continue;
        char32_t c = src[k];
        // Example with "99-99", value "1-2" and blank '_': '1' takes offset 0; at offset 1 '-' is
        // no digit and matches the next literal, so offset 1 stays blank; offset 2 consumes '-',
        // offset 3 takes '2', offset 4 stays blank, giving "1_-2_".
        if (c != blank && c != U' ') {
            int next = step + 1;
            auto at = [&](int st) { return reverse ? fMaxChars - 1 - st : st; };
            while (next < fMaxChars && !IsLiteralChar(at(next))) ++next;
            // A copy is probed because DoInputChar may rewrite the character.
            char32_t probe = c;
            if (next < fMaxChars && literalAt(at(next)) == c && !DoInputChar(probe, OffsetToMaskOffset(offset)))
                continue;  // a blank here; the character is the literal further on
        }
        aligned[offset] = c;
        ++k;
    }
    if (k == src.size()) return aligned;

    // The value does not fit the mask's layout that way: complete it at its end (start for '!').
    auto fill = [&](int offset) { return IsLiteralChar(offset) ? literalAt(offset) : blank; };
    // missing is positive, as longer values returned early; each padded offset gets the mask's
    // literal there or blank.
    int missing = fMaxChars - static_cast<int>(value.size());
    std::u32string r;
    if (reverse) {
        for (int i = 0; i < missing; ++i) r += fill(i);
        r += value;
    } else {
        r = value;
        for (int i = static_cast<int>(value.size()); i < fMaxChars; ++i) r += fill(i);
    }
    return r;
}

std::u32string TEditMask::RemoveEditFormat(const std::u32string& editText) const {
    // Literals are erased at their display offsets, offset advancing only at editable positions
    // since the erase closes the gap. Example: "1_-2_" under "99-99" with fBlank '_' becomes
    // "1_2_", is trimmed to "1_2" and returned as "1 2".
    std::u32string r = editText;
    size_t offset = 0;
    for (int mo = 1; mo <= Length(); ++mo) {
        TMaskCharType t = CharType(mo);
        if (t == mcLiteral || t == mcIntlLiteral) {
            if (offset < r.size()) r.erase(offset, 1);
        }
        if (t == mcMask || t == mcMaskOpt) ++offset;
    }
    if (Directives(1).Contains(mdReverseDir)) {
        size_t lead = 0;
        while (lead < r.size() && r[lead] == fBlank) ++lead;
        r.erase(0, lead);
    } else {
        while (!r.empty() && r.back() == fBlank) r.pop_back();
    }
    if (fBlank != U' ') std::replace(r.begin(), r.end(), fBlank, U' ');
    return r;
}

std::u32string TEditMask::AddEditFormat(const std::u32string& value, bool active) const {
    // The inactive form pads with spaces instead of fBlank.
    return DoFormatText(value, active ? fBlank : U' ');
}

std::string TEditMask::TextOf(const std::string& editText) const {
    // A save mask's stored text keeps its literals, padded with spaces; otherwise it is the bare
    // editable characters with blanks trimmed.
    if (!IsMasked()) return editText;
    std::u32string r = RemoveEditFormat(Utf8ToChars(editText));
    if (fSave) r = AddEditFormat(r, false);
    return CharsToUtf8(r);
}

std::string TEditMask::EditTextFor(const std::string& text) const {
    // A save-mask text already holds its literals, so PadInputLiterals only restores the missing
    // positions; other text gets literals inserted.
    if (!IsMasked()) return text;
    std::u32string v = Utf8ToChars(text);
    return CharsToUtf8(fSave ? PadInputLiterals(v, fBlank) : AddEditFormat(v, true));
}

std::string TEditMask::Reformat(const std::string& editText, const TEditMask& newMask) const {
    // The old mask strips the text to its editable characters, which are cut to the new mask's
    // fMaxChars and formatted with the new mask's blank.
    std::u32string old = RemoveEditFormat(Utf8ToChars(editText));
    old = old.substr(0, static_cast<size_t>(std::max(newMask.fMaxChars, 0)));
    return CharsToUtf8(newMask.AddEditFormat(old, true));
}

std::string TEditMask::EmptyEditText() const { return CharsToUtf8(AddEditFormat(std::u32string(), true)); }
// The stored text of an edit holding only blanks and literals; IsBlankText compares against it
// after trimming both sides.
std::string TEditMask::EmptyText() const { return TextOf(EmptyEditText()); }
bool TEditMask::IsBlankText(const std::string& text) const { return Trim(text) == Trim(EmptyText()); }

bool TEditMask::Validate(const std::u32string& value, int& pos) const {
    // value is edit text: literal and optional positions are skipped, and a required position
    // fails when it holds fBlank, or a space unless its mask char is mMskAscii, with pos set to
    // its 0-based offset. An empty value always passes; directives and fields do not advance
    // offset.
    size_t offset = 0;
    for (int mo = 1; mo <= Length(); ++mo) {
        TMaskCharType t = CharType(mo);
        if (t == mcLiteral || t == mcIntlLiteral || t == mcMaskOpt) {
            ++offset;
        } else if (t == mcMask && !value.empty()) {
            char32_t c = offset < value.size() ? value[offset] : 0;
            if (c == fBlank || (c == U' ' && MaskChar(mo) != mMskAscii)) {
                pos = static_cast<int>(offset);
                return false;
            }
            ++offset;
        }
    }
    return true;
}

// ---- Editing -------------------------------------------------------------------------------

int TEditMask::GetNextEditChar(int offset) const {
    while (offset < fMaxChars && IsLiteralChar(offset)) ++offset;
    // The result is fMaxChars when no editable position follows.
    return offset;
}

int TEditMask::GetPriorEditChar(int offset) const {
    while (offset >= 0 && IsLiteralChar(offset)) --offset;
    // When every position before is a literal, the walk reaches -1 and goes forward to the first
    // editable position.
    if (offset < 0) offset = GetNextEditChar(offset);
    return offset;
}

void TEditMask::SetCursor(TMaskEditBuffer& b, int pos) const {
    // Negative pos is taken as 0; at or past fMaxChars the selection is empty at the end, where
    // typed characters are inserted rather than overwritten.
    int start = std::max(pos, 0), stop = start + 1;
    if (start >= fMaxChars) {
        start = fMaxChars;
        stop = start;
    }
    b.SelStart = start;
    b.SelStop = stop;
    b.CaretPos = start;
}

void TEditMask::CheckCursor(TMaskEditBuffer& b) const {
    // An empty selection becomes the one-character overwrite cursor.
    if (b.SelStart == b.SelStop) SetCursor(b, b.SelStart);
}

void TEditMask::CursorInc(TMaskEditBuffer& b, int cursorPos, int incr) const {
    // incr is 0 after CharKeys, as ReplaceSel already moved past the typed character, and 1 for
    // the right arrow. A result still reading as a literal, as at fMaxChars when the mask ends
    // with a literal, keeps the cursor at cursorPos.
    int nu = GetNextEditChar(cursorPos + incr);
    if (IsLiteralChar(nu)) nu = cursorPos;
    SetCursor(b, nu);
}

void TEditMask::CursorDec(TMaskEditBuffer& b, int cursorPos) const { SetCursor(b, GetPriorEditChar(cursorPos - 1)); }

int TEditMask::FindLiteralChar(int maskOffset, char32_t c) const {
    // Only the first literal after maskOffset is checked, so a typed separator only jumps to the
    // next literal, never further.
    while (maskOffset < Length()) {
        ++maskOffset;
        TMaskCharType t = CharType(maskOffset);
        if (t == mcLiteral || t == mcIntlLiteral) {
            char32_t lit = MaskChar(maskOffset);
            if (t == mcIntlLiteral) lit = MaskIntlLiteralToChar(lit);
            return lit == c ? maskOffset : -1;
        }
    }
    return -1;
}

bool TEditMask::DoInputChar(char32_t& c, int maskOffset) const {
    // Literal positions accept anything and turn c into the literal; letter-taking positions apply
    // the case directives to letters. Positions whose mask char matches no case, such as
    // directives, accept anything unchanged.
    TMaskCharType t = CharType(maskOffset);
    if (t == mcLiteral || t == mcIntlLiteral) {
        c = MaskIntlLiteralToChar(MaskChar(maskOffset));
        return true;
    }
    TMaskDirectives dir = Directives(maskOffset);
    auto applyCase = [&] {
        if (dir.Contains(mdUpperCase)) c = ChangeCase(c, true);
        else if (dir.Contains(mdLowerCase)) c = ChangeCase(c, false);
    };
    switch (MaskChar(maskOffset)) {
        case mMskNumeric:
        case mMskNumericOpt:
            return IsDigit(c);
        case mMskNumSymOpt:
            return IsDigit(c) || c == U' ' || c == U'+' || c == U'-';
        case mMskAscii:
        case mMskAsciiOpt:
            if (IsAlpha(c)) applyCase();
            return true;
        case mMskAlpha:
        case mMskAlphaOpt:
        case mMskAlphaNum:
        case mMskAlphaNumOpt: {
            char32_t m = MaskChar(maskOffset);
            // A non-letter passes only as a digit at an alphanumeric position.
            if (!IsAlpha(c)) return (m == mMskAlphaNum || m == mMskAlphaNumOpt) && IsDigit(c);
            applyCase();
            return true;
        }
        default:
            return true;
    }
}

bool TEditMask::InputChar(TMaskEditBuffer& b, char32_t& c, int offset) const {
    if (!IsMasked()) return true;
    int mo = OffsetToMaskOffset(offset);
    if (mo < 0) return false;
    TMaskCharType t = CharType(mo);
    char32_t typed = c;
    bool ok = DoInputChar(c, mo);
    // A rejected character equal to the next literal moves the cursor past that literal while
    // false is still returned, so nothing is typed: '-' at offset 1 of "99-99" finds mask offset
    // 3, and MaskOffsetToOffset(3) = 3 is the digit after it.
    if (!ok && (t == mcMask || t == mcMaskOpt)) {
        int lit = FindLiteralChar(mo, typed);
        if (lit > 0) SetCursor(b, MaskOffsetToOffset(lit));
    }
    return ok;
}

void TEditMask::ReplaceSel(TMaskEditBuffer& b, const std::u32string& s) {
    int len = static_cast<int>(b.Text.size());
    // The selection is ordered and clamped to the text. Example: text of 5, MaxLength 5, selection
    // 1..2 and s of 3 characters keeps rest = 4, so only 1 character is inserted.
    int s0 = std::clamp(std::min(b.SelStart, b.SelStop), 0, len);
    int e0 = std::clamp(std::max(b.SelStart, b.SelStop), 0, len);
    int rest = len - (e0 - s0);
    std::u32string ins = s;
    if (b.MaxLength > 0 && rest + static_cast<int>(ins.size()) > b.MaxLength)
        ins.resize(static_cast<size_t>(std::max(b.MaxLength - rest, 0)));
    b.Text.replace(static_cast<size_t>(s0), static_cast<size_t>(e0 - s0), ins);
    b.SelStart = b.SelStop = b.CaretPos = s0 + static_cast<int>(ins.size());
}

bool TEditMask::CharKeys(TMaskEditBuffer& b, char32_t c) const {
    int selStart = b.SelStart;
    // A wider selection is blanked and the cursor moved to its first editable position before the
    // one-character selection is overwritten by ReplaceSel.
    if (b.SelStop - b.SelStart > 1) {
        DeleteKeys(b, false);
        selStart = GetNextEditChar(selStart);
        SetCursor(b, selStart);
    }
    bool typed = InputChar(b, c, selStart);
    if (typed) {
        ReplaceSel(b, std::u32string(1, c));
        CursorInc(b, b.SelStart, 0);
    }
    return typed;
}

void TEditMask::DeleteSelection(std::u32string& value, int offset, int len) const {
    if (len == 0) return;
    // str follows display offsets from offset; literals are skipped and keep their characters, and
    // value keeps its length.
    int str = offset, endDel = offset + len;
    int first = OffsetToMaskOffset(offset);
    if (first < 0) return;
    for (int mo = first; mo <= Length(); ++mo) {
        TMaskCharType t = CharType(mo);
        if (t == mcLiteral || t == mcIntlLiteral) {
            ++str;
        } else if (t == mcMask || t == mcMaskOpt) {
            if (str >= 0 && str < static_cast<int>(value.size())) value[static_cast<size_t>(str)] = fBlank;
            ++str;
        }
        if (str >= endDel) break;
    }
}

void TEditMask::DeleteKeys(TMaskEditBuffer& b, bool backspace) const {
    int s = b.SelStart, e = b.SelStop;
    // Backspace on at most one selected character first steps to the prior editable position and
    // stops if the cursor could not move.
    if (e - s <= 1 && backspace) {
        int before = s;
        CursorDec(b, s);
        s = b.SelStart;
        e = b.SelStop;
        if (s == before) return;
    }
    if (e - s < 1) return;
    std::u32string str = b.Text;
    // The range is blanked in a copy and written back as a piece of the same length, so the text
    // keeps its length and literals.
    DeleteSelection(str, s, e - s);
    std::u32string piece = s < static_cast<int>(str.size()) ? str.substr(static_cast<size_t>(s), static_cast<size_t>(e - s))
                                                            : std::u32string();
    ReplaceSel(b, piece);
    // After ReplaceSel, SelStart sits one past a single deleted character, so the cursor returns
    // onto it.
    if (e - s != 1) SetCursor(b, GetNextEditChar(s));
    else SetCursor(b, b.SelStart - 1);
}

void TEditMask::ArrowKeys(TMaskEditBuffer& b, bool right, bool shift, bool ctrl) const {
    // Ctrl combinations do nothing. With shift, right shrinks a wider selection from its start
    // when the caret is there, else grows its end up to fMaxChars, and left mirrors this.
    if (ctrl) return;
    int s = b.SelStart, e = b.SelStop;
    if (shift) {
        // The selection grows or shrinks at the caret's end.
        if (right) {
            if (b.CaretPos <= s && e > s + 1) {
                b.SelStart = b.CaretPos = s + 1;
            } else {
                b.SelStop = std::min(e + 1, fMaxChars);
                b.CaretPos = b.SelStop;
            }
        } else {
            if (b.CaretPos >= e && e > s + 1) {
                b.SelStop = b.CaretPos = e - 1;
            } else {
                b.SelStart = std::max(s - 1, 0);
                b.CaretPos = b.SelStart;
            }
        }
        return;
    }
    // Without shift a wider selection collapses to the character at the caret, or before it when
    // the caret is at the end; right on an empty selection at the end stays put.
    if (e - s > 1) {
        int caret = b.CaretPos;
        if (e == caret) --caret;
        SetCursor(b, caret);
    } else if (!right) {
        CursorDec(b, s);
    } else if (e == s) {
        SetCursor(b, s);
    } else {
        CursorInc(b, s, 1);
    }
}

void TEditMask::HomeEndKeys(TMaskEditBuffer& b, bool home, bool shift) const {
    int s = b.SelStart, e = b.SelStop;
    if (home) {
        if (shift) {
            // When the caret is not at the start and more than one character is selected, only the
            // first character stays as the anchor before extending to 0; End mirrors this from the
            // last character. CheckCursor turns an empty result into the cursor.
            if (s != b.CaretPos && e != s + 1) e = s + 1;
            b.SelStart = 0;
            b.SelStop = e;
            CheckCursor(b);
        } else {
            SetCursor(b, 0);
        }
        b.CaretPos = 0;
    } else {
        if (shift) {
            if (e != b.CaretPos && e != s + 1) s = e - 1;
            b.SelStart = s;
            b.SelStop = fMaxChars;
            CheckCursor(b);
        } else {
            SetCursor(b, fMaxChars);
        }
        b.CaretPos = fMaxChars;
    }
}

// ---- The routines on mask texts --------------------------------------------------------------

TMaskCharType MaskGetCharType(const std::string& editMask, int maskOffset) {
    // Each routine below builds a TEditMask from editMask on every call, so repeated use parses
    // the mask again.
    return TEditMask(editMask).CharType(maskOffset);
}
TMaskDirectives MaskGetCurrentDirectives(const std::string& editMask, int maskOffset) {
    return TEditMask(editMask).Directives(maskOffset);
}
int MaskGetFldSeparator(const std::string& editMask) {
    TEditMask m(editMask);
    // Returns the 1-based mask offset of the last field separator, or -1 when there is none.
    for (int i = m.Length(); i >= 1; --i)
        if (m.CharType(i) == mcFieldSeparator) return i;
    return -1;
}
bool MaskGetMaskSave(const std::string& editMask) { return TEditMask(editMask).Save(); }
std::string MaskGetMaskBlank(const std::string& editMask) { return CharToUtf8(TEditMask(editMask).Blank()); }
int MaskOffsetToOffset(const std::string& editMask, int maskOffset) {
    return TEditMask(editMask).MaskOffsetToOffset(maskOffset);
}
int OffsetToMaskOffset(const std::string& editMask, int offset) { return TEditMask(editMask).OffsetToMaskOffset(offset); }
bool IsLiteralChar(const std::string& editMask, int offset) { return TEditMask(editMask).IsLiteralChar(offset); }

std::string MaskDoFormatText(const std::string& editMask, const std::string& value, char32_t blank) {
    return CharsToUtf8(TEditMask(editMask).DoFormatText(Utf8ToChars(value), blank));
}
std::string PadInputLiterals(const std::string& editMask, const std::string& value, char32_t blank) {
    return CharsToUtf8(TEditMask(editMask).PadInputLiterals(Utf8ToChars(value), blank));
}
std::string FormatMaskText(const std::string& editMask, const std::string& value) {
    TEditMask m(editMask);
    std::u32string v = Utf8ToChars(value);
    // Save masks keep the value's literals and pad it, others get literals inserted; both pad with
    // spaces.
    return CharsToUtf8(m.Save() ? m.PadInputLiterals(v, U' ') : m.DoFormatText(v, U' '));
}

std::string MaskBlankText(const std::string& editMask) { return TEditMask(editMask).EmptyText(); }

}  // namespace plat
