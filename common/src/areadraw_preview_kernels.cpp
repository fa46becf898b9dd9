// Row kernels of the preview overlay: the image's row into display colour,
// and the preview laid over it.  Chosen once per drawing by type.
#include "display_internal.h"

#include "corcnv.h"

namespace vtdisplay {

namespace {

using Context = PreviewOverlay::Context;

// Bytes the aligned bits of a bilevel row take at the start of the work
// buffer; the byte values follow them.
size_t bitBytes(int n)
{
    return (static_cast<size_t>(n) + 7) / 8 + 8;
}

// Bilevel rows start at their area's bit: align them to bit 0, then one
// byte of 0 or 255 per pixel.
const BYTE* unpackBits(BYTE* work, const void* src, int n, int bit)
{
    const BYTE* bits = static_cast<const BYTE*>(src);
    if (bit != 0) {
        CorCnvRowCopyBits(work, bits, n, bit, 0);
        bits = work;
    }
    BYTE* values = work + bitBytes(n);
    CorCnvRowBitsToGray(values, bits, n);
    return values;
}

// ---- The image's row to display colour ------------------------------------

void imageBilevel(const Context& c, BYTE* rgb, const void* src, int n)
{
    CorCnvRowPaletteToRgb(rgb, unpackBits(c.work, src, n, c.bitOffset), c.greyColours, n);
}

void imageGrey8(const Context& c, BYTE* rgb, const void* src, int n)
{
    CorCnvRowMap(c.work, static_cast<const BYTE*>(src), c.table, n);
    CorCnvRowPaletteToRgb(rgb, c.work, c.greyColours, n);
}

void imageGreyDeep(const Context& c, BYTE* rgb, const void* src, int n)
{
    CorCnvRowLut(c.imageType, c.work, src, c.table, n, c.range);
    CorCnvRowPaletteToRgb(rgb, c.work, c.greyColours, n);
}

void imagePalette(const Context& c, BYTE* rgb, const void* src, int n)
{
    CorCnvRowPaletteToRgb(rgb, static_cast<const BYTE*>(src), c.palette, n);
    CorCnvRowMapRgb(rgb, rgb, c.table, n);
}

void imageRgb(const Context& c, BYTE* rgb, const void* src, int n)
{
    CorCnvRowMapRgb(rgb, static_cast<const BYTE*>(src), c.table, n);
}

// ---- The preview over it ---------------------------------------------------

// Set bits mark the pixel red, keeping half of its own red.
void markBilevel(const Context& c, BYTE* rgb, const void* preview, int n)
{
    const BYTE* mask = unpackBits(c.work, preview, n, c.previewBit);
    for (int i = 0; i < n; ++i) {
        BYTE* p = rgb + 3 * i;
        if (mask[i]) {
            p[0] = static_cast<BYTE>((p[0] + 255) / 2);
            p[1] = 0;
            p[2] = 0;
        }
    }
}

// Non-zero values darken the pixel to a grey of a third of its brightness.
template<typename T> void markGrey(const Context&, BYTE* rgb, const void* preview, int n)
{
    const T* values = static_cast<const T*>(preview);
    for (int i = 0; i < n; ++i) {
        BYTE* p = rgb + 3 * i;
        if (values[i] != T(0)) {
            const BYTE v = static_cast<BYTE>((p[0] + p[1] + p[2]) / 6);
            p[0] = v;
            p[1] = v;
            p[2] = v;
        }
    }
}

// Colour previews replace the row, shown through their own display table.
void replaceRgb(const Context& c, BYTE* rgb, const void* preview, int n)
{
    CorCnvRowMapRgb(rgb, static_cast<const BYTE*>(preview), c.previewTable, n);
}

void replaceDeepColour(const Context& c, BYTE* rgb, const void* preview, int n)
{
    CorCnvRowLut(c.previewType, rgb, preview, c.previewTable, n, nullptr);
}

} // namespace

PreviewOverlay::ImageKernel previewImageKernel(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        return imageBilevel;
    case IMC_GRAY:
        return imageGrey8;
    case IMC_GRAY12:
    case IMC_FLOAT:
    case IMC_GRAY16:
        return imageGreyDeep;
    case IMC_PALETTE:
        return imagePalette;
    case IMC_RGB:
        return imageRgb;
    default:
        return nullptr;
    }
}

PreviewOverlay::MarkKernel previewMarkKernel(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        return markBilevel;
    case IMC_GRAY:
    case IMC_PALETTE:
        return markGrey<BYTE>;
    case IMC_GRAY12:
    case IMC_GRAY16:
        return markGrey<WORD>;
    case IMC_FLOAT:
        return markGrey<float>;
    case IMC_RGB:
        return replaceRgb;
    case IMC_RGB36:
    case IMC_RGB48:
        return replaceDeepColour;
    default:
        return nullptr;
    }
}

} // namespace vtdisplay
