/*
 * Holds a picture as a row-major vector of RGB triples, width times height, with row 0 at the top,
 * and moves it to and from BMP and PNG bytes. Reading accepts a file, a stream, a resource or the
 * Data property of a form description. It recognises PNG by its signature and BMP by "BM", decodes
 * into a fresh buffer and swaps that buffer in only after decoding succeeds, then calls Changed,
 * which sets the modified flag and fires OnChange. Writing gives an uncompressed 24-bit bottom-up
 * BMP, or a PNG through libpng's simplified API. The pixel format pf1bit marks a monochrome
 * picture, whose pixels are kept to pure white or black; the lazily made canvas draws into the
 * same pixels and reports its edits through CanvasChanged.
 */
#include "platform/graphics/Bitmap.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/classes/DfmParser.h"
#include "platform/classes/Resources.h"
#include "platform/graphics/Canvas.h"

namespace plat {

PLAT_DEFINE_ENUM(TPixelFormat, "pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit",
                 "pf32bit", "pfCustom")
PLAT_DEFINE_ENUM(TTransparentMode, "tmAuto", "tmFixed")

PLAT_REGISTER_CLASS(TGraphic, TPersistent) {}
PLAT_REGISTER_CLASS(TBitmap, TGraphic) {}

namespace {

// Larger pictures are refused as damaged data rather than allocated.
constexpr int64_t MaxDimension = 32768;
// 2^26 = 67,108,864 pixels: a 32768 x 32768 picture passes the per-side limit but fails this one
// (2^30 pixels).
constexpr int64_t MaxPixels = int64_t(1) << 26;

// int64 arguments with the side limits tested first, so the product is only taken when both sides
// are at most 32768 and cannot overflow.
void CheckSize(int64_t width, int64_t height) {
    if (width < 0 || height < 0) throw EInvalidGraphic("Bitmap size cannot be negative");
    if (width > MaxDimension || height > MaxDimension || width * height > MaxPixels)
        throw EInvalidGraphic("Bitmap is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels)");
}

// Compares the last strlen(ext) characters with SameName; a name shorter than the extension never
// matches.
bool HasExtension(const std::string& fileName, const char* ext) {
    size_t n = std::strlen(ext);
    if (fileName.size() < n) return false;
    return SameName(fileName.substr(fileName.size() - n), ext);
}

std::string ReadAll(std::istream& stream) {
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Little-endian fields of a byte image, each access bounds-checked.
class TBytes {
public:
    TBytes(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    size_t Size() const { return fSize; }
    // Tests offset against the size before subtracting, so offset + count is never computed and
    // cannot wrap. With size 54 and offset 50, a count of 4 passes and a count of 5 throws.
    void Need(size_t offset, size_t count) const {
        if (offset > fSize || count > fSize - offset) throw EInvalidGraphic("Bitmap image is truncated");
    }
    uint8_t U8(size_t o) const { Need(o, 1); return fData[o]; }
    // Little-endian: bytes 0x34, 0x12 give 0x1234.
    uint16_t U16(size_t o) const { Need(o, 2); return static_cast<uint16_t>(fData[o] | (fData[o + 1] << 8)); }
    uint32_t U32(size_t o) const {
        Need(o, 4);
        return uint32_t(fData[o]) | (uint32_t(fData[o + 1]) << 8) | (uint32_t(fData[o + 2]) << 16) |
               (uint32_t(fData[o + 3]) << 24);
    }
    // Reinterprets the bits, so a stored 0xFFFFFF9C reads as -100 (a top-down BMP height).
    int32_t I32(size_t o) const { return static_cast<int32_t>(U32(o)); }
    // Unchecked; ReadBmp calls Need over the whole pixel area before it reads rows through this.
    const uint8_t* At(size_t o) const { return fData + o; }

private:
    const uint8_t* fData;
    size_t fSize;
};

void PutU16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A channel described by a bit mask, scaled to 0..255.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;
    explicit TChannel(uint32_t mask) : Mask(mask) {
        if (!mask) return;
        while (!((mask >> Shift) & 1)) ++Shift;
        Max = mask >> Shift;
    }
    // A zero mask means the channel is absent and always reads 0.
    uint8_t Get(uint32_t px) const {
        if (!Mask) return 0;
        return static_cast<uint8_t>(((px & Mask) >> Shift) * 255 / Max);
    }
};

// Compression codes as stored in the BMP info header.
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Only pure white survives; every other colour, even {254,255,255}, becomes the value-initialised
// (black) triple.
TRGBTriple Quantise(TRGBTriple t) {
    static const TRGBTriple white{255, 255, 255};
    return t == white ? white : TRGBTriple{};
}

}  // namespace

// ---- TGraphic --------------------------------------------------------------------------------

void TGraphic::SetTransparent(bool value) {
    if (value == fTransparent) return;
    fTransparent = value;
    Changed();
}

// True goes through Changed, so OnChange fires too; false only clears the flag, without notifying.
void TGraphic::SetModified(bool value) {
    if (value)
        Changed();
    else
        fModified = false;
}

void TGraphic::Changed() {
    fModified = true;
    OnChange(this);
}

// errno is read at once, before building the message can change it.
void TGraphic::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        int err = errno;
        throw EInOutError("Cannot open file \"" + fileName + "\". " + std::strerror(err), err);
    }
    LoadFromStream(in);
}

// The stream is flushed and then tested, so a failed write is reported; EIO is passed because a
// stream failure leaves no errno of its own.
void TGraphic::SaveToFile(const std::string& fileName) const {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        int err = errno;
        throw EInOutError("Cannot create file \"" + fileName + "\". " + std::strerror(err), err);
    }
    SaveToStream(out);
    out.flush();
    if (!out) throw EInOutError("Cannot write file \"" + fileName + "\"", EIO);
}

// ---- TBitmap ---------------------------------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { Resize(width, height); }

TBitmap::~TBitmap() = default;

// Keeps the overlapping top-left block and fills the rest with the canvas brush colour (white when
// there is no canvas yet), quantised when monochrome. Going from 4x3 to 2x5 copies 2 pixels from
// each of the 3 old rows, and rows 3 and 4 are fill. Raises no change itself: SetSize does, and
// the sizing constructor stays silent.
void TBitmap::Resize(int width, int height) {
    CheckSize(width, height);
    if (width == fWidth && height == fHeight) return;
    TColor fill = fCanvas ? ColorToRGB(fCanvas->Brush()->Color()) : clWhite;
    TRGBTriple t = ColorToTriple(fill);
    if (Monochrome()) t = Quantise(t);
    // The copy below reads old rows with the old width fWidth as stride and writes them with the
    // new width.
    std::vector<TRGBTriple> pixels(static_cast<size_t>(width) * height, t);
    int w = std::min(width, fWidth), h = std::min(height, fHeight);
    for (int y = 0; y < h; ++y)
        std::copy_n(fPixels.begin() + static_cast<ptrdiff_t>(y) * fWidth, w,
                    pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    fPixels.swap(pixels);
    fWidth = width;
    fHeight = height;
}

void TBitmap::SetWidth(int width) { SetSize(width, fHeight); }
void TBitmap::SetHeight(int height) { SetSize(fWidth, height); }

void TBitmap::SetSize(int width, int height) {
    if (width == fWidth && height == fHeight) return;
    Resize(width, height);
    Changed();
}

// Made on first use; its OnChange forwards to Changed, so drawing marks the bitmap modified.
TCanvas* TBitmap::Canvas() {
    if (!fCanvas) {
        fCanvas = std::make_unique<TCanvas>(std::make_unique<TBitmapPaintEngine>(this));
        fCanvas->OnChange = TNotifyEvent::Of<&TBitmap::CanvasChanged>(this);
    }
    return fCanvas.get();
}

void TBitmap::CanvasChanged(TObject*) { Changed(); }

void TBitmap::Changed() { TGraphic::Changed(); }

// pf1bit goes through SetMonochrome so the pixels get quantised; every other format only changes
// the label, because pixels are always stored as triples.
void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == fPixelFormat) return;
    if (format == pf1bit) {
        SetMonochrome(true);
        return;
    }
    fPixelFormat = format;
    Changed();
}

// Leaving monochrome sets pf24bit but cannot bring back colours lost to quantising.
void TBitmap::SetMonochrome(bool value) {
    if (value == Monochrome()) return;
    if (value) {
        for (auto& p : fPixels) p = Quantise(p);
        fPixelFormat = pf1bit;
    } else {
        fPixelFormat = pf24bit;
    }
    Changed();
}

// A fixed mode with a colour set returns that colour; otherwise an empty bitmap gives clNone, a
// monochrome one gives white, and any other gives the bottom-left pixel (column 0, last row).
TColor TBitmap::TransparentColor() const {
    if (fTransparentMode == tmFixed && fTransparentColor != clDefault) return fTransparentColor;
    if (Empty()) return clNone;
    if (Monochrome()) return clWhite;
    return Pixel(0, fHeight - 1);
}

// Returns early only when both the colour and the mode it implies are unchanged; clDefault selects
// tmAuto and any other colour selects tmFixed.
void TBitmap::SetTransparentColor(TColor color) {
    if (color == fTransparentColor && (color == clDefault) == (fTransparentMode == tmAuto)) return;
    fTransparentMode = color == clDefault ? tmAuto : tmFixed;
    fTransparentColor = color;
    Changed();
}

// Switching to tmFixed pins the colour in effect now (for example, the current bottom-left pixel),
// so later edits to that pixel no longer move it.
void TBitmap::SetTransparentMode(TTransparentMode mode) {
    if (mode == fTransparentMode) return;
    if (mode == tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(TransparentColor());
}

// Pixels equal to the key become white and all others black, and the bitmap becomes pf1bit.
void TBitmap::Mask(TColor transparentColor) {
    TRGBTriple key = ColorToTriple(ColorToRGB(transparentColor));
    for (auto& p : fPixels) p = p == key ? TRGBTriple{255, 255, 255} : TRGBTriple{};
    fPixelFormat = pf1bit;
    Changed();
}

// Outside the picture answers CLR_INVALID rather than throwing, unlike ScanLine.
TColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return CLR_INVALID;
    return TripleToColor(fPixels[static_cast<size_t>(y) * fWidth + x]);
}

// Out-of-range writes are ignored, and no change notification is raised.
void TBitmap::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return;
    TRGBTriple t = ColorToTriple(ColorToRGB(color));
    fPixels[static_cast<size_t>(y) * fWidth + x] = Monochrome() ? Quantise(t) : t;
}

// Points at fWidth triples; a later resize or load swaps the buffer out from under it.
TRGBTriple* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= fHeight) throw EInvalidGraphic("Scan line index out of range");
    return fPixels.data() + static_cast<size_t>(y) * fWidth;
}

const TRGBTriple* TBitmap::ScanLine(int y) const {
    if (y < 0 || y >= fHeight) throw EInvalidGraphic("Scan line index out of range");
    return fPixels.data() + static_cast<size_t>(y) * fWidth;
}

void TBitmap::Fill(TColor color) {
    TRGBTriple t = ColorToTriple(ColorToRGB(color));
    std::fill(fPixels.begin(), fPixels.end(), Monochrome() ? Quantise(t) : t);
    Changed();
}

// nullptr empties the bitmap, a source that is not a TBitmap goes to TPersistent::Assign, and
// assigning to itself does nothing.
void TBitmap::Assign(TPersistent* source) {
    if (!source) {
        fPixels.clear();
        fWidth = fHeight = 0;
        Changed();
        return;
    }
    auto* src = dynamic_cast<TBitmap*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    if (src == this) return;
    fPixels = src->fPixels;
    fWidth = src->fWidth;
    fHeight = src->fHeight;
    fPixelFormat = src->fPixelFormat;
    fTransparentColor = src->fTransparentColor;
    fTransparentMode = src->fTransparentMode;
    // Exactly one change is raised either way.
    if (Transparent() != src->Transparent())
        SetTransparent(src->Transparent());  // raises the change itself
    else
        Changed();
}

// ---- Reading ---------------------------------------------------------------------------------

void TBitmap::LoadFromStream(std::istream& stream) {
    // The whole stream is read into memory, because both decoders need the complete byte image.
    std::string bytes = ReadAll(stream);
    LoadFromMemory(bytes.data(), bytes.size());
}

void TBitmap::LoadFromMemory(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // No bytes at all empty the bitmap instead of failing.
    if (size == 0) {
        Assign(nullptr);
        return;
    }
    if (size >= 8 && png_sig_cmp(p, 0, 8) == 0)
        ReadPng(p, size);
    else if (size >= 2 && p[0] == 'B' && p[1] == 'M')
        ReadBmp(p, size);
    else
        throw EInvalidGraphic("Bitmap image is not valid (neither a BMP nor a PNG image)");
    // Reached only when a decoder finished; when one throws, the previous pixels and size are
    // still in place.
    Changed();
}

void TBitmap::ReadBmp(const uint8_t* data, size_t size) {
    TBytes b(data, size);
    // The BMP file header is 14 bytes: offset 10 holds where the pixel data starts, and the info
    // header begins at 14 with its own size.
    uint32_t offBits = b.U32(10);
    uint32_t headerSize = b.U32(14);
    int64_t width = 0, height = 0;
    int bpp = 0;
    uint32_t compression = BI_RGB;
    size_t paletteAt = 14 + headerSize, paletteEntry = 4, colors = 0;
    uint32_t masks[3] = {0, 0, 0};
    // A 12-byte header has 16-bit width and height and 3-byte palette entries; sizes 40 to 124
    // have 32-bit fields and 4-byte entries.
    if (headerSize == 12) {
        width = b.U16(18);
        // Read as signed 16 bits, so a negative height here also means top-down.
        height = static_cast<int16_t>(b.U16(20));
        bpp = b.U16(24);
        paletteEntry = 3;
        if (bpp <= 8) colors = size_t(1) << bpp;
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = b.I32(18);
        height = b.I32(22);
        bpp = b.U16(28);
        compression = b.U32(30);
        // The palette entry count stored at offset 46; 0 means the full 2^bpp entries.
        uint32_t used = b.U32(46);
        if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
            // Headers of 52 bytes or more hold the masks inside themselves at 54 (14 + 40). After
            // a 40-byte header they follow it and push the palette back by 12 bytes, or by 16 when
            // an alpha mask is present too.
            size_t at = headerSize >= 52 ? 54 : 14 + headerSize;
            for (int i = 0; i < 3; ++i) masks[i] = b.U32(at + 4 * i);
            if (headerSize < 52) paletteAt += compression == BI_ALPHABITFIELDS ? 16 : 12;
        }
        if (bpp <= 8) {
            // More entries than a bpp-bit index can address are refused.
            if (used > (uint32_t(1) << bpp)) throw EInvalidGraphic("Bitmap palette is too large");
            colors = used ? used : size_t(1) << bpp;
        }
    } else {
        throw EInvalidGraphic("Bitmap header is not valid (size " + std::to_string(headerSize) + ")");
    }
    if (compression == BI_RLE8 || compression == BI_RLE4)
        throw EInvalidGraphic("Run-length compressed bitmaps are not supported");
    if (compression != BI_RGB && compression != BI_BITFIELDS && compression != BI_ALPHABITFIELDS)
        throw EInvalidGraphic("Bitmap compression " + std::to_string(compression) + " is not supported");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        throw EInvalidGraphic("Bitmap with " + std::to_string(bpp) + " bits per pixel is not supported");
    // After the check above, compression is BI_BITFIELDS or BI_ALPHABITFIELDS here, and those need
    // 16 or 32 bits per pixel.
    if (compression != BI_RGB && bpp != 16 && bpp != 32)
        throw EInvalidGraphic("Bit-field masks need 16 or 32 bits per pixel");
    bool topDown = height < 0;
    if (topDown) height = -height;
    // A negative width, or a zero side, is refused even after the top-down height was flipped.
    if (width <= 0 || height <= 0) throw EInvalidGraphic("Bitmap size is not valid");
    CheckSize(width, height);

    std::vector<TRGBTriple> palette(colors);
    for (size_t i = 0; i < colors; ++i) {
        size_t at = paletteAt + i * paletteEntry;
        // Each palette entry is read byte by byte with bounds checks and stored in the file's
        // order (blue, green, red), the same order the triples are filled in below.
        palette[i] = {b.U8(at), b.U8(at + 1), b.U8(at + 2)};
    }
    if (compression == BI_RGB) {
        if (bpp == 16) {
            // Without masks, 16 bits are 5-5-5 and 32 bits are 8-8-8 with the top byte ignored.
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else if (bpp == 32) {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        }
    }
    const TChannel red(masks[0]), green(masks[1]), blue(masks[2]);

    // Rows are padded to whole 4-byte words. Width 10 at 24 bpp: 240 bits give (240+31)/32 = 8
    // words, 32 bytes, with 2 of padding; width 3 at 1 bpp gives 4 bytes.
    size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    // With a zero data offset the pixels are taken to follow the palette directly.
    size_t pixelsAt = offBits ? offBits : paletteAt + colors * paletteEntry;
    // The last row may come without its padding.
    b.Need(pixelsAt, stride * (height - 1) + (static_cast<size_t>(width) * bpp + 7) / 8);

    std::vector<TRGBTriple> pixels(static_cast<size_t>(width * height));
    // An index past the palette gives black instead of reading beyond it.
    auto index = [&](size_t i) { return i < palette.size() ? palette[i] : TRGBTriple{}; };
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = b.At(pixelsAt + stride * row);
        // Bottom-up files store the last picture row first.
        int64_t y = topDown ? row : height - 1 - row;
        TRGBTriple* dst = pixels.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            switch (bpp) {
                // The most significant bit is the leftmost pixel: x = 9 reads byte 1, bit 6.
                case 1: dst[x] = index((src[x >> 3] >> (7 - (x & 7))) & 1); break;
                // The high nibble holds the left pixel of each pair.
                case 4: dst[x] = index((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
                case 8: dst[x] = index(src[x]); break;
                case 16: {
                    uint32_t px = src[2 * x] | (src[2 * x + 1] << 8);
                    dst[x] = {blue.Get(px), green.Get(px), red.Get(px)};
                    break;
                }
                // The file's byte order (blue, green, red) already matches the triple's.
                case 24: dst[x] = {src[3 * x], src[3 * x + 1], src[3 * x + 2]}; break;
                case 32: {
                    uint32_t px = uint32_t(src[4 * x]) | (uint32_t(src[4 * x + 1]) << 8) |
                                  (uint32_t(src[4 * x + 2]) << 16) | (uint32_t(src[4 * x + 3]) << 24);
                    dst[x] = {blue.Get(px), green.Get(px), red.Get(px)};
                    break;
                }
            }
        }
    }
    fPixels.swap(pixels);
    fWidth = static_cast<int>(width);
    fHeight = static_cast<int>(height);
    switch (bpp) {
        case 1: fPixelFormat = pf1bit; break;
        case 4: fPixelFormat = pf4bit; break;
        case 8: fPixelFormat = pf8bit; break;
        // A 6-bit green mask (0x07E0) means 5-6-5 and is labelled pf16bit; any other 16-bit layout
        // is labelled pf15bit.
        case 16: fPixelFormat = masks[1] == 0x07E0 ? pf16bit : pf15bit; break;
        case 24: fPixelFormat = pf24bit; break;
        default: fPixelFormat = pf32bit; break;
    }
}

void TBitmap::ReadPng(const uint8_t* data, size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        throw EInvalidGraphic(std::string("PNG image is not valid: ") + image.message);
    try {
        // png_image_free is called on this failure path to release what
        // png_image_begin_read_from_memory allocated.
        CheckSize(image.width, image.height);
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    // Asks libpng for 8-bit blue, green, red so that rows land directly in the triples, each row
    // width*3 bytes long.
    image.format = PNG_FORMAT_BGR;
    // Transparent parts are composited onto the white the buffer starts with.
    std::vector<TRGBTriple> pixels(static_cast<size_t>(image.width) * image.height, TRGBTriple{255, 255, 255});
    if (!png_image_finish_read(&image, nullptr, pixels.data(), static_cast<png_int_32>(image.width * 3), nullptr))
        throw EInvalidGraphic(std::string("PNG image is not valid: ") + image.message);
    fPixels.swap(pixels);
    fWidth = static_cast<int>(image.width);
    fHeight = static_cast<int>(image.height);
    // Every PNG is labelled pf24bit, whatever depth it was stored with.
    fPixelFormat = pf24bit;
}

// ---- Writing ---------------------------------------------------------------------------------

std::string TBitmap::WriteBmp() const {
    // An empty bitmap gives no bytes, so WriteData stores a zero length, and reading that back
    // empties the bitmap again.
    if (Empty()) return {};
    // Width 5: 120 bits give (120+31)/32 = 4 words, 16 bytes per row, so 1 padding byte.
    uint32_t stride = ((static_cast<uint32_t>(fWidth) * 24 + 31) / 32) * 4;
    uint32_t imageSize = stride * static_cast<uint32_t>(fHeight);
    std::string s;
    s.reserve(54 + imageSize);
    s += "BM";
    // Total file size: the 54-byte header (14 + 40) plus the image, with no palette, which is also
    // why the data offset below is 54.
    PutU32(s, 54 + imageSize);
    PutU32(s, 0);
    PutU32(s, 54);
    PutU32(s, 40);
    PutU32(s, static_cast<uint32_t>(fWidth));
    PutU32(s, static_cast<uint32_t>(fHeight));  // bottom-up
    PutU16(s, 1);
    PutU16(s, 24);
    PutU32(s, BI_RGB);
    PutU32(s, imageSize);
    PutU32(s, 3780);  // 96 dots per inch
    PutU32(s, 3780);
    // Zero colours used and zero important colours: there is no palette.
    PutU32(s, 0);
    PutU32(s, 0);
    // The height is written as a positive number, so rows go out last to first.
    for (int y = fHeight - 1; y >= 0; --y) {
        const TRGBTriple* row = ScanLine(y);
        for (int x = 0; x < fWidth; ++x) {
            s.push_back(static_cast<char>(row[x].rgbtBlue));
            s.push_back(static_cast<char>(row[x].rgbtGreen));
            s.push_back(static_cast<char>(row[x].rgbtRed));
        }
        s.append(stride - static_cast<uint32_t>(fWidth) * 3, '\0');
    }
    return s;
}

std::string TBitmap::WritePng() const {
    // Unlike BMP, an empty picture cannot be written as PNG and throws.
    if (Empty()) throw EInvalidGraphic("An empty bitmap cannot be saved as PNG");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(fWidth);
    image.height = static_cast<png_uint_32>(fHeight);
    image.format = PNG_FORMAT_BGR;
    png_int_32 stride = static_cast<png_int_32>(fWidth * 3);
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only computes the size needed; the second call writes
    // into a buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, fPixels.data(), stride, nullptr))
        throw EInvalidGraphic(std::string("PNG image cannot be written: ") + image.message);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, fPixels.data(), stride, nullptr))
        throw EInvalidGraphic(std::string("PNG image cannot be written: ") + image.message);
    // Trimmed to what the second pass actually wrote.
    out.resize(size);
    return out;
}

std::string TBitmap::SaveToMemory(TImageFormat format) const {
    return format == TImageFormat::Png ? WritePng() : WriteBmp();
}

// Streams get BMP unless a format is asked for.
void TBitmap::SaveToStream(std::ostream& stream) const { SaveToStream(stream, TImageFormat::Bmp); }

void TBitmap::SaveToStream(std::ostream& stream, TImageFormat format) const {
    std::string bytes = SaveToMemory(format);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    // Only a ".png" suffix selects PNG; every other name goes through TGraphic::SaveToFile and
    // SaveToStream, which write BMP.
    if (!HasExtension(fileName, ".png")) {
        TGraphic::SaveToFile(fileName);
        return;
    }
    std::string bytes = WritePng();  // before the file is created: an empty bitmap leaves none
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        int err = errno;
        throw EInOutError("Cannot create file \"" + fileName + "\". " + std::strerror(err), err);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) throw EInOutError("Cannot write file \"" + fileName + "\"", EIO);
}

// ---- Descriptions ----------------------------------------------------------------------------

bool TBitmap::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    // Other property names go to the base class; Data must be binary.
    if (!SameName(name, "Data")) return TGraphic::ReadDefinedProperty(name, value);
    if (value.Kind != TDfmValueKind::Binary) throw EReadError("Bitmap data must be a binary value");
    ReadData(std::string(value.Bytes.begin(), value.Bytes.end()));
    return true;
}

void TBitmap::LoadFromResourceName(const std::string& resName) {
    const TResource* res = FindResource(resName, TResourceKind::Bitmap);
    if (!res) throw EResNotFound("Resource " + resName + " not found");
    LoadFromMemory(res->Bytes, res->Size);
}

// The layout is a 4-byte little-endian length followed by that many image bytes, and bytes after
// them are ignored. The size check above makes bytes.size() - 4 unable to wrap, and a length of 0
// empties the bitmap.
void TBitmap::ReadData(const std::string& bytes) {
    if (bytes.size() < 4) throw EInvalidGraphic("Bitmap data is truncated");
    TBytes b(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    uint32_t length = b.U32(0);
    if (length > bytes.size() - 4) throw EInvalidGraphic("Bitmap data is truncated");
    LoadFromMemory(bytes.data() + 4, length);
}

// Mirrors ReadData: a length prefix followed by the BMP image.
std::string TBitmap::WriteData() const {
    std::string image = WriteBmp();
    std::string s;
    PutU32(s, static_cast<uint32_t>(image.size()));
    return s + image;
}

// The frames are squares as tall as the bitmap, placed side by side; the division rounds down, so
// 64x16 and 70x16 both give 4.
int GlyphFrameCount(const TBitmap& bitmap) {
    if (bitmap.Empty()) return 0;
    return bitmap.Width() / bitmap.Height();
}

}  // namespace plat
