/*
 * Implements the Qt paint engine over a QImage, plus the shared tick mark. Every pixel access and
 * fill first subtracts the engine's origin, so callers work in canvas coordinates while the image
 * holds only the part it covers. Colours convert between the model's packed value, which keeps red
 * in the low byte, and Qt's QRgb.
 */
#include "platform/qt/QtPaint.h"

#include <QPainter>
#include <QString>

#include "platform/qt/QtWidgetSet.h"

namespace plat {

namespace {
TColor FromQRgb(QRgb c) {
    // Red goes to bits 0-7, green to 8-15 and blue to 16-23, so qRgb(0x12, 0x34, 0x56) becomes
    // 0x563412; alpha is dropped.
    return static_cast<TColor>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}
QRgb ToQRgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

TColor TQtPaintEngine::GetPixel(int x, int y) const {
    x -= fOrigin.X;
    y -= fOrigin.Y;
    // Points outside the image report CLR_INVALID instead of reading past it.
    if (x < 0 || y < 0 || x >= fImage->width() || y >= fImage->height()) return CLR_INVALID;
    return FromQRgb(fImage->pixel(x, y));
}

void TQtPaintEngine::SetPixel(int x, int y, TColor rgb) {
    x -= fOrigin.X;
    y -= fOrigin.Y;
    if (x < 0 || y < 0 || x >= fImage->width() || y >= fImage->height()) return;
    fImage->setPixel(x, y, ToQRgb(rgb));
}

void TQtPaintEngine::FillRect(const TRect& r, TColor rgb, int rop2) {
    // Only a plain copy can be done with a QPainter fill; other raster operations need the pixels
    // already there.
    if (rop2 != R2_COPYPEN) {
        TPaintEngine::FillRect(r, rgb, rop2);  // pixel by pixel through the operation
        return;
    }
    QPainter p(fImage);
    p.fillRect(QRect(r.Left - fOrigin.X, r.Top - fOrigin.Y, r.Width(), r.Height()), QColor(ToQRgb(rgb)));
}

void TQtPaintEngine::DrawTextRun(const TTextRun& run) {
    if (!run.Font) return;
    QPainter p(fImage);
    p.translate(-fOrigin.X, -fOrigin.Y);
    p.setClipRect(QRect(run.Clip.Left, run.Clip.Top, run.Clip.Width(), run.Clip.Height()));
    QFont f = QtFont(*run.Font);
    // With no prefix mark the text is drawn once, with the baseline a font ascent below run.Y, so
    // run.Y is the top of the text.
    if (run.PrefixIndex < 0) {
        p.setFont(f);
        p.setPen(QColor(ToQRgb(run.Color)));
        QFontMetrics fm(f);
        p.drawText(run.X, run.Y + fm.ascent(), QString::fromStdString(run.Text));
        return;
    }
    // Underline just the prefixed character: draw the text in three parts.
    QString text = QString::fromStdString(run.Text);
    QList<uint> cps = text.toUcs4();
    // Indices count code points, not bytes or UTF-16 units: for "File" with PrefixIndex 0, before
    // is empty, mark is "F" and after is "ile". An index past the end leaves all the text in
    // before.
    int k = std::min<int>(run.PrefixIndex, static_cast<int>(cps.size()));
    QString before = QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), k);
    QString mark = k < cps.size() ? QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()) + k, 1) : QString();
    QString after = k + 1 < cps.size()
                        ? QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()) + k + 1, cps.size() - k - 1)
                        : QString();
    QFontMetrics fm(f);
    p.setPen(QColor(ToQRgb(run.Color)));
    int x = run.X, y = run.Y + fm.ascent();
    p.setFont(f);
    p.drawText(x, y, before);
    x += fm.horizontalAdvance(before);
    QFont u = f;
    u.setUnderline(true);
    p.setFont(u);
    p.drawText(x, y, mark);
    x += fm.horizontalAdvance(mark);
    p.setFont(f);
    p.drawText(x, y, after);
}

void PaintTick(TCanvas& canvas, int cx, int cy, TColor color) {
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(color);
    for (int i = 0; i < 3; ++i) canvas.FillRect({cx - 3 + i, cy - 1 + i, cx - 2 + i, cy + 2 + i});
    for (int i = 0; i < 4; ++i) canvas.FillRect({cx + i, cy + 1 - i, cx + 1 + i, cy + 4 - i});
}

}  // namespace plat
