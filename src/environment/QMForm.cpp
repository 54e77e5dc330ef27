/*
 * Gives the module's forms their shared behaviour. At creation it clears each owned component's
 * input-method name, switches fonts when the UI code page is 437, and turns single-frame button
 * glyphs into two-frame strips whose second frame is an embossed disabled image. When shown, it
 * applies the language packages named after its class chain; ApplyChain tries every existing
 * package and raises the first failure only at the end, and FormShow logs each failing file once
 * per process. QmConverter and LangController may be null, and the four code-page and conversion
 * getters then return fixed defaults.
 */
#include "environment/QMForm.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <set>

#include "environment/KOLTAGeneratorU.h"
#include "environment/LibRTTI.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"

using namespace plat;

namespace qm {

// Registers the two pointer fields and the two handlers with the platform's class information, so
// they can be bound by name.
PLAT_REGISTER_CLASS(TQMForm, TForm) {
    PLAT_FIELD(QmConverter);
    PLAT_FIELD(LangController);
    PLAT_METHOD(FormCreate);
    PLAT_METHOD(FormShow);
}

TQMForm::TQMForm(TComponent* owner) : TForm(owner) {}
TQMForm::TQMForm(TComponent* owner, int dummy) : TForm(owner, dummy) {}

// ---- Disabled glyphs ------------------------------------------------------------------------

TBitmap* MakeDisabledGlyph(TBitmap* bitmap) {
    const int w = bitmap->Width(), h = bitmap->Height();
    const TColor t = bitmap->TransparentColor();
    auto result = std::make_unique<TBitmap>(w, h);
    result->SetPixelFormat(pf24bit);
    result->Fill(t);
    std::vector<bool> marked(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    // Coordinates are clamped into the picture, so a neighbour beyond the border is the pixel
    // itself; an opaque border pixel is marked only if dark or next to a transparent pixel inside.
    auto isT = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return bitmap->Pixel(x, y) == t;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            TColor p = bitmap->Pixel(x, y);
            if (p == t) continue;
            // Dark means a channel sum below 384: (100, 100, 100) sums to 300 and is marked, while
            // (200, 200, 0) sums to 400 and is marked only on an edge.
            bool dark = GetRValue(p) + GetGValue(p) + GetBValue(p) < 384;
            if (dark || isT(x, y - 1) || isT(x, y + 1) || isT(x - 1, y) || isT(x + 1, y)) {
                marked[static_cast<size_t>(y) * w + x] = true;
                result->SetPixel(x, y, clBlack);
            }
        }
    }
    // Mask: black where marked, white elsewhere (whatever colour the transparent one is).
    TBitmap mask(w, h);
    // The mask is drawn in colour and reduced to one bit per pixel only after all marks are set,
    // so black marks and the white rest become its two values.
    mask.Fill(clWhite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (marked[static_cast<size_t>(y) * w + x]) mask.SetPixel(x, y, clBlack);
    mask.SetPixelFormat(pf1bit);

    // Refilling with the face colour discards the black marks drawn above; from here on, only the
    // mask carries the shape.
    result->Fill(ColorToRGB(clBtnFace));
    TCanvas* c = result->Canvas();
    c->Brush()->SetColor(clBtnHighlight);
    // With this raster operation a black mask pixel takes the brush colour and a white one keeps
    // the destination. The highlight copy lands one pixel right and down, and the shadow copy
    // drawn second at the origin covers it except along the lower-right edges.
    BitBlt(*c, 1, 1, w, h, *mask.Canvas(), 0, 0, ROP_PSDPxax);
    c->Brush()->SetColor(clBtnShadow);
    BitBlt(*c, 0, 0, w, h, *mask.Canvas(), 0, 0, ROP_PSDPxax);
    return result.release();
}

// Does nothing for a null or empty bitmap. The bitmap is widened in place, so a 16-pixel glyph
// becomes 32 pixels: the original picture on the left, the disabled image on the right.
void AddDisabledGlyph(TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty()) return;
    std::unique_ptr<TBitmap> disabled(MakeDisabledGlyph(bitmap));
    TBitmap before;
    before.Assign(bitmap);
    // Drawing the copy opaque keeps its transparent-colour pixels, so the left half keeps the same
    // transparent key as the background fill.
    before.SetTransparent(false);
    const int w = bitmap->Width();
    const TColor t = bitmap->TransparentColor();
    bitmap->SetWidth(w * 2);
    bitmap->Fill(t);
    bitmap->Canvas()->Draw(0, 0, &before);
    bitmap->Canvas()->Draw(w, 0, disabled.get());
}

// Skips nulls, objects without a bitmap Glyph, and glyphs whose frame count is not one, so a
// button already holding two frames is not widened again.
void TQMForm::TreatButton(TObject* button) {
    if (!button) return;
    auto* glyph = dynamic_cast<TBitmap*>(GetObjectProperty(button, "Glyph"));
    if (!glyph || GlyphFrameCount(*glyph) != 1) return;
    AddDisabledGlyph(glyph);
    SetOrdinalProperty(button, "NumGlyphs", 2);
}

// ---- Life cycle -----------------------------------------------------------------------------

void TQMForm::FormCreate(TObject*) {
    Converted = false;
    LanguageOnShow = true;
    // Code page 437 selects the font changes below for every component that has a Font property.
    const bool english = GetUICodePage() == "437";
    std::vector<TComponent*> owned = ComponentList();
    for (TComponent* c : owned) {
        if (HasProperty(c, "ImeName")) SetStringProperty(c, "ImeName", "");
        if (english && HasProperty(c, "Font")) {
            TrySetPropertyByPath(c, "Font.Charset", Variant(134));
            TrySetPropertyByPath(c, "Font.Name", Variant("Tahoma"));
        }
        // For the lookup edit classes, the button comes from their F2Button property, or failing
        // that from an owned component of that name.
        if (c->InheritsFrom("TQmBtnDBEdit") || c->InheritsFrom("TQmBtnDBCombo")) {
            TObject* button = GetObjectProperty(c, "F2Button");
            TreatButton(button ? button : c->FindComponent("F2Button"));
        } else if (c->InheritsFrom("TSpeedButton") || c->InheritsFrom("TGSpeedButton") || c->InheritsFrom("TBitBtn")) {
            TreatButton(c);
        } else if (c->InheritsFrom("TSelectPanel")) {
            // Its three lookup buttons: the lookup-button class among its (unnamed) parts.
            for (TComponent* part : c->ComponentList())
                if (part->InheritsFrom("TF2Button")) TreatButton(part);
        }
    }
}

void TQMForm::FormShow(TObject*) {
    if (!LanguageOnShow) return;
    try {
        ApplyLanguage(this, true);
    } catch (const std::exception& e) {
        // One damaged package must not make the form unusable: report it once, show untranslated.
        static std::mutex guard;
        static std::set<std::string> reported;
        // The logged name is the package ApplyChain recorded as failing, else the controller's
        // current file, else empty. The static set is shared by all forms of the process and the
        // mutex guards it.
        std::string file = !fFailedPackage.empty() ? fFailedPackage : LangController ? LangController->FileName() : std::string();
        std::lock_guard<std::mutex> lock(guard);
        if (reported.insert(file).second)
            WriteLog("Language", "Language package " + file + " not applied: " + e.what(), "D");
    }
}

void TQMForm::ConvertOnce() {
    // The flag is set even without a converter, so later calls never convert.
    if (Converted) return;
    if (QmConverter) QmConverter->ConvertForm(this, true);
    Converted = true;
}

void TQMForm::ApplyChain(TComponent* target, bool withAncestors, const TClassInfo& stop) {
    if (!target || !LangController) return;
    std::vector<std::string> names;
    if (withAncestors) {
        names = target->ClassType()->ChainNames(&stop);
        // Reversed so the names run from the most basic class to the target's own, the order the
        // header documents.
        std::reverse(names.begin(), names.end());
    } else {
        names.push_back(target->ClassName());
    }
    // A package that cannot be read must not keep the others from applying: each class's package
    // is tried, and the first failure is raised once all were.
    std::exception_ptr failure;
    fFailedPackage.clear();
    for (const std::string& name : names) {
        LangController->SetLangPackageName(name);
        const std::string file = LangController->FileName();
        // A class without a package file is skipped silently; only an existing file that fails to
        // apply counts as a failure.
        if (file.empty() || !FileExists(file)) continue;
        try {
            LangController->SetActive(true);
            LangController->GetReader()->ApplyTo(target);
        } catch (const std::exception&) {
            if (!failure) {
                failure = std::current_exception();
                fFailedPackage = file;
            }
        }
    }
    // Rethrown only after every name was tried, so one unreadable package still lets the rest
    // apply.
    if (failure) std::rethrow_exception(failure);
}

void TQMForm::ApplyLanguage(TComponent* target, bool withAncestors) {
    // Stops at the platform form class; ApplyOwnLanguage stops at this class instead and so leaves
    // out its package.
    ApplyChain(target, withAncestors, TForm::StaticClass());
}

void TQMForm::ApplyOwnLanguage(TComponent* target, bool withAncestors) {
    ApplyChain(target, withAncestors, TQMForm::StaticClass());
}

void TQMForm::GetLangMessage(const std::string& packageName, const std::string& ident, std::string& text,
                             bool convertDefault, const std::string& def) {
    TDesignType type = LangController ? LangController->DesignType() : dtClient;
    // A message found in the packages wins; the design type is dtClient when there is no
    // controller.
    if (FindLangMessage(type, packageName, ident, text)) return;
    text = convertDefault && QmConverter ? QmConverter->ConvertDesignToUI(Variant(def)).AsString() : def;
}

int TQMForm::ShowMessageDlg(const std::string& text, TMsgDlgType dialogType, TMsgDlgButtons buttons) {
    return QmConverter ? QmConverter->ShowMessageDlg(text, dialogType, buttons) : mrNone;
}

// Without a converter, both code pages read as 936 and both conversion kinds as 0.
std::string TQMForm::GetSystemCodePage() const { return QmConverter ? QmConverter->SystemCodePage : "936"; }
std::string TQMForm::GetUICodePage() const { return QmConverter ? QmConverter->UICodePage : "936"; }
uint8_t TQMForm::GetConvertKind() const { return QmConverter ? QmConverter->ConvertKind : 0; }
uint8_t TQMForm::GetDataConvertKind() const { return QmConverter ? QmConverter->DataConvertKind : 0; }

}  // namespace qm
