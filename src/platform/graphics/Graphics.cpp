/*
 * Colour conversion, the system colour table, the font's change-notified properties and the text
 * measure hook are implemented here. Colours pass through ColorToRGB before drawing, with system
 * colours resolved through a mutable table. Colour names and numbers go both ways through the
 * registered integer type "TColor". TFont raises OnChange after each real change, and Assign
 * raises it once after copying every field. MeasureText forwards to whichever measure
 * SetTextMeasure last installed and fails when none is installed.
 */
#include "platform/graphics/Graphics.h"

#include <cstdio>

#include "platform/classes/TypInfo.h"
#include "platform/core/Exceptions.h"

namespace plat {

PLAT_DEFINE_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
PLAT_DEFINE_SET(TFontStyles, TFontStyle)
PLAT_DEFINE_ENUM(TFontPitch, "fpDefault", "fpVariable", "fpFixed")

namespace {
// Classic light scheme, as $00BBGGRR.
TColor gSysColors[SystemColorCount] = {
    0xC8C8C8,  // scroll bar
    0x000000,  // background
    0x800000,  // active caption
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application work space
    0x800000,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grayed text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x000000,  // 3D dark shadow
    0xDFDFDF,  // 3D light
    0x000000,  // info text
    0xE1FFFF,  // info background
};

// Built on first call, so the list exists whenever TypeColor first needs it, even during another
// static initialiser.
const std::vector<TIdentMapEntry>& ColorIdents() {
    static const std::vector<TIdentMapEntry> idents = {
        {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
        {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
        {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
        {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
        {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
        {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
        {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
        {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
        {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
        {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
        {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
        {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
        {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"}, {clNone, "clNone"}, {clDefault, "clDefault"},
        // Aliases read from descriptions; the first name of a value is the one written.
        {clLtGray, "clLtGray"}, {clDkGray, "clDkGray"}};
    return idents;
}
}  // namespace

// An index outside 0..SystemColorCount-1 reads as black and is ignored when writing.
TColor GetSysColor(int index) { return index >= 0 && index < SystemColorCount ? gSysColors[index] : 0; }
void SetSysColor(int index, TColor rgb) {
    if (index >= 0 && index < SystemColorCount) gSysColors[index] = rgb;
}

TColor ColorToRGB(TColor color) {
    // The low byte is the table index; clNone and clDefault lack the system-colour high byte, so
    // they come back unchanged.
    if (IsSystemColor(color)) return GetSysColor(color & 0xFF);
    return color;
}

bool ColorToIdent(TColor color, std::string& ident) { return TypeColor()->IntToIdent(color, ident); }

bool IdentToColor(const std::string& ident, TColor& color) {
    int64_t v = 0;
    if (!TypeColor()->IdentToInt(ident, v)) return false;
    color = static_cast<TColor>(v);
    return true;
}

// An identifier is preferred; otherwise eight hex digits, e.g. 0x123456 becomes "$00123456".
std::string ColorToString(TColor color) {
    std::string ident;
    if (ColorToIdent(color, ident)) return ident;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%.8X", static_cast<unsigned>(color));
    return buf;
}

// Tries an identifier first, then "$" plus hex, then decimal.
TColor StringToColor(const std::string& text) {
    TColor c = 0;
    if (IdentToColor(text, c)) return c;
    try {
        std::string t = text;
        size_t pos = 0;
        // An empty text or a lone "$" goes to the decimal branch, where stoll throws; out-of-range
        // numbers throw too, and all of these become EConvertError.
        long long v = t.size() > 1 && t[0] == '$' ? std::stoll(t.substr(1), &pos, 16) : std::stoll(t, &pos, 10);
        // Trailing characters are rejected: "$FF" parses two digits plus the "$" and matches
        // length 3, but "12x" stops after 2 of 3.
        if (pos + (t[0] == '$' ? 1 : 0) != t.size()) throw std::invalid_argument(t);
        return static_cast<TColor>(v);
    } catch (const std::exception&) {
        throw EConvertError("'" + text + "' is not a valid colour");
    }
}

const TTypeInfo* TypeColor() {
    static const TTypeInfo* t = MakeIntegerType("TColor", ColorIdents());
    return t;
}

const TTypeInfo* TypeFontCharset() {
    static const TTypeInfo* t = MakeIntegerType(
        "TFontCharset",
        {{ANSI_CHARSET, "ANSI_CHARSET"}, {DEFAULT_CHARSET, "DEFAULT_CHARSET"}, {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
         {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, "HANGEUL_CHARSET"}, {GB2312_CHARSET, "GB2312_CHARSET"},
         {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {OEM_CHARSET, "OEM_CHARSET"}},
        0, 255);
    return t;
}

// ---- TFont ---------------------------------------------------------------------------------

PLAT_REGISTER_CLASS(TFont, TPersistent) {
    // Property registration order here is the order these properties are listed.
    b.Property("Charset", &TFont::Charset, &TFont::SetCharset).Type(TypeFontCharset());
    b.Property("Color", &TFont::Color, &TFont::SetColor).Type(TypeColor());
    b.Property("Height", &TFont::Height, &TFont::SetHeight);
    b.Property("Name", &TFont::Name, &TFont::SetName).TypeName("TFontName");
    b.Property("Pitch", &TFont::Pitch, &TFont::SetPitch);
    // Size is derived from Height, so only Height is written when a font is stored.
    b.Property("Size", &TFont::Size, &TFont::SetSize).NotStored();
    b.Property("Style", &TFont::Style, &TFont::SetStyle);
}

TFont::TFont() : fName(DefaultFontName), fHeight(DefaultFontHeight) {}

// OnChange is held back while fUpdating is above zero.
void TFont::Changed() {
    if (fUpdating == 0) OnChange(this);
}

void TFont::SetName(const std::string& name) {
    // An empty name is ignored, so a font always keeps a name.
    if (name.empty() || name == fName) return;
    fName = name;
    Changed();
}

void TFont::SetHeight(int height) {
    if (height == fHeight) return;
    fHeight = height;
    Changed();
}

int TFont::Size() const {
    // Points = pixels * 72 / 96, rounded half away from zero (as stored font sizes were computed).
    int px = -fHeight;
    // A positive Height gives a negative px and a negative size: Height -11 gives 792, (792+48)/96
    // = 8 points, while Height 11 gives -8.
    int num = px * 72;
    return num >= 0 ? (num + ScreenPixelsPerInch / 2) / ScreenPixelsPerInch : -((-num + ScreenPixelsPerInch / 2) / ScreenPixelsPerInch);
}

void TFont::SetSize(int size) {
    int num = size * ScreenPixelsPerInch;
    // Rounds pixels half away from zero, so sizes round-trip: size 8 gives 768, (768+36)/72 = 11,
    // Height -11.
    int px = num >= 0 ? (num + 36) / 72 : -((-num + 36) / 72);
    SetHeight(-px);
}

void TFont::SetCharset(int charset) {
    if (charset == fCharset) return;
    fCharset = charset;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == fStyle) return;
    fStyle = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == fColor) return;
    fColor = color;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == fPitch) return;
    fPitch = pitch;
    Changed();
}

// Compares every stored property; the update counter and OnChange are not part of equality.
bool TFont::Equals(const TFont& o) const {
    return fName == o.fName && fHeight == o.fHeight && fCharset == o.fCharset && fStyle == o.fStyle &&
           fColor == o.fColor && fPitch == o.fPitch;
}

void TFont::Assign(TPersistent* source) {
    auto* f = dynamic_cast<TFont*>(source);
    // A source that is not a font is handed to TPersistent::Assign.
    if (!f) {
        TPersistent::Assign(source);
        return;
    }
    // Self-assignment or an equal font raises no OnChange.
    if (f == this || Equals(*f)) return;
    ++fUpdating;
    fName = f->fName;
    fHeight = f->fHeight;
    fCharset = f->fCharset;
    fStyle = f->fStyle;
    fColor = f->fColor;
    fPitch = f->fPitch;
    --fUpdating;
    // One notification covers all six copied fields.
    Changed();
}

namespace {
// The measure is a function-local static, so it exists whenever it is first used.
TTextMeasure& InstalledTextMeasure() {
    static TTextMeasure measure;
    return measure;
}
}  // namespace

TTextMeasure SetTextMeasure(TTextMeasure measure) {
    // Swapping hands back the previous measure; installing an empty function removes the measure,
    // after which MeasureText raises.
    std::swap(InstalledTextMeasure(), measure);
    return measure;
}

TTextSize MeasureText(const TFont& font, const std::string& text) {
    const TTextMeasure& measure = InstalledTextMeasure();
    if (!measure)
        throw EInvalidOperation("No text measure is installed; "
                                "link the platform library whole (its forms floor installs the widgetset's measure)");
    return measure(font, text);
}

}  // namespace plat
