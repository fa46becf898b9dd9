// Packed DIBs of image areas, images of packed DIBs, and the fill of an
// area with one colour.
#include "display_internal.h"

#include "corcnv.h"
#include "opxaoi.h"
#include "vtutil/errors.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace vtdisplay;

namespace {

constexpr CORIMG kBadDib = -998;
constexpr CORIMG kUnsupportedBits = -984;

// Red and blue exchanged; works in place.
void swapRedBlue(BYTE* out, const BYTE* in, int n)
{
    for (int i = 0; i < n; ++i) {
        const BYTE r = in[3 * i], g = in[3 * i + 1], b = in[3 * i + 2];
        out[3 * i] = b;
        out[3 * i + 1] = g;
        out[3 * i + 2] = r;
    }
}

bool readRect(CORAREA area, RECT& rect, int& width, int& height)
{
    if (CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect) != 0)
        return false;
    width = rect.right - rect.left + 1;
    height = rect.bottom - rect.top + 1;
    return width > 0 && height > 0;
}

} // namespace

VT_EXPORT HGLOBAL PresDibFromInst(CORAREA area)
{
    if (!area)
        return nullptr;
    LONG type = -1;
    RECT rect {};
    int width = 0, height = 0;
    if (CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0 || !readRect(area, rect, width, height))
        return nullptr;
    bool colour;
    switch (type) {
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_GRAY12:
    case IMC_FLOAT:
    case IMC_GRAY16:
        colour = false;
        break;
    case IMC_RGB:
    case IMC_RGB36:
    case IMC_RGB48:
        colour = true;
        break;
    default:
        return nullptr;
    }
    const uint64_t rowBytes = colour ? 3ull * width : static_cast<uint64_t>(width);
    const uint64_t stride = (rowBytes + 3) & ~uint64_t {3};
    const uint64_t tableBytes = colour ? 0 : 1024;
    const uint64_t total = sizeof(BITMAPINFOHEADER) + tableBytes + stride * static_cast<uint64_t>(height);
    if (total > 0x7FFFFFFFull)
        return nullptr;

    std::vector<BYTE> table;
    try {
        table.assign(displayTableSize(type), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const int tableCode = type == IMC_PALETTE ? COR_CTL_PALETTE : COR_CTL_DISPLAY_TABLE;
    if (CorImgAreaInfo(area, tableCode, 0, 0, table.data()) != 0 && type != IMC_PALETTE)
        buildDefaultTable(type, table.data());
    double range[2] = {0.0, 1.0};
    if (type == IMC_FLOAT)
        CorImgAreaInfo(area, COR_CTL_INTENSITY_RANGE, 0, 0, range);

    BYTE* base = nullptr;
    HGLOBAL block
        = vtsysGlobalAllocLocked(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, static_cast<SIZE_T>(total), &base);
    if (!block)
        return nullptr;
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(base);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = colour ? 24 : 8;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(stride * static_cast<uint64_t>(height));
    header->biClrUsed = colour ? 0 : 256;
    auto* quads = reinterpret_cast<RGBQUAD*>(base + sizeof(BITMAPINFOHEADER));
    if (!colour)
        for (int i = 0; i < 256; ++i) {
            if (type == IMC_PALETTE)
                quads[i] = RGBQUAD {table[3 * i + 2], table[3 * i + 1], table[3 * i], 0};
            else
                quads[i] = RGBQUAD {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        }
    BYTE* bits = base + sizeof(BITMAPINFOHEADER) + tableBytes;

    {
        vtutil::WaitCursor wait;
        for (int y = height - 1, stored = 0; y >= 0; --y, ++stored) {
            const void* row = CorImgGetRowPtr(area, y);
            if (!row)
                break;
            BYTE* out = bits + static_cast<size_t>(stored) * stride;
            switch (type) {
            case IMC_GRAY:
                CorCnvRowMap(out, static_cast<const BYTE*>(row), table.data(), width);
                break;
            case IMC_PALETTE:
                std::memcpy(out, row, static_cast<size_t>(width));
                break;
            case IMC_RGB:
                swapRedBlue(out, static_cast<const BYTE*>(row), width);
                break;
            case IMC_RGB36:
            case IMC_RGB48:
                CorCnvRowLut(type, out, row, table.data(), width, nullptr);
                swapRedBlue(out, out, width);
                break;
            default:
                CorCnvRowLut(type, out, row, table.data(), width, range);
                break;
            }
        }
    }
    GlobalUnlock(block);
    return block;
}

VT_EXPORT CORIMG VriFromPresDib(const void* dib)
{
    if (!dib)
        return kBadDib;
    // Clipboard data is only as good as its block: every size the header
    // names must fit the global memory block that holds it.
    HGLOBAL handle = GlobalHandle(dib);
    const uint64_t blockSize = handle ? GlobalSize(handle) : 0;
    if (blockSize < sizeof(BITMAPINFOHEADER))
        return kBadDib;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return kUnsupportedBits;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > blockSize || h.biWidth <= 0 || h.biHeight == 0)
        return kBadDib;
    const uint64_t width = static_cast<uint64_t>(h.biWidth);
    const bool topDown = h.biHeight < 0;
    const uint64_t height = topDown ? uint64_t {0} - static_cast<uint64_t>(static_cast<int64_t>(h.biHeight))
                                    : static_cast<uint64_t>(h.biHeight);
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return kBadDib;
    uint64_t colours = h.biClrUsed ? h.biClrUsed : (bits <= 8 ? (uint64_t {1} << bits) : 0);
    if (colours > 0x10000)
        return kBadDib;
    const uint64_t stride = ((width * bits + 31) / 32) * 4;
    const uint64_t tableOffset = h.biSize;
    const uint64_t bitsOffset = tableOffset + 4 * colours;
    if (bitsOffset > blockSize || stride * height > blockSize - bitsOffset)
        return kBadDib;

    const auto* base = static_cast<const BYTE*>(dib);
    const auto* quads = reinterpret_cast<const RGBQUAD*>(base + tableOffset);
    const BYTE* pixels = base + bitsOffset;

    BYTE palette[768] {};
    for (uint64_t i = 0; i < std::min<uint64_t>(colours, 256) && bits <= 8; ++i) {
        palette[3 * i] = quads[i].rgbRed;
        palette[3 * i + 1] = quads[i].rgbGreen;
        palette[3 * i + 2] = quads[i].rgbBlue;
    }
    int type;
    switch (bits) {
    case 1:
        type = IMC_GRAY;
        break;
    case 2:
    case 4:
        type = IMC_PALETTE;
        break;
    case 8: {
        bool ramp = colours == 256;
        for (int i = 0; ramp && i < 256; ++i)
            ramp = quads[i].rgbRed == i && quads[i].rgbGreen == i && quads[i].rgbBlue == i;
        type = ramp ? IMC_GRAY : IMC_PALETTE;
        break;
    }
    default:
        type = IMC_RGB;
        break;
    }

    const CORIMG image = CorImgCreate(static_cast<int>(width), static_cast<int>(height), type, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area) {
        CorImgFree(image);
        return kBadDib;
    }
    if (type == IMC_PALETTE)
        CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);

    std::vector<BYTE> row;
    try {
        row.assign(static_cast<size_t>(width) * 3, 0);
    } catch (const std::bad_alloc&) {
        CorImgCloseArea(area);
        CorImgFree(image);
        return COR_ERR_NO_MEMORY;
    }
    const int w = static_cast<int>(width);
    for (uint64_t stored = 0; stored < height; ++stored) {
        const BYTE* in = pixels + stored * stride;
        BYTE* out = row.data();
        switch (bits) {
        case 1:
            CorCnvRowBitsToGray(out, in, w);
            break;
        case 2:
            for (int x = 0; x < w; ++x)
                out[x] = static_cast<BYTE>((in[x >> 2] >> (6 - 2 * (x & 3))) & 3);
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                out[x] = static_cast<BYTE>((in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
            break;
        case 8:
            std::memcpy(out, in, static_cast<size_t>(w));
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                const int v = in[2 * x] | (in[2 * x + 1] << 8);
                auto expand = [](int c) { return static_cast<BYTE>(c == 31 ? 255 : c * 8); };
                out[3 * x] = expand((v >> 10) & 31);
                out[3 * x + 1] = expand((v >> 5) & 31);
                out[3 * x + 2] = expand(v & 31);
            }
            break;
        case 24:
            swapRedBlue(out, in, w);
            break;
        default:
            for (int x = 0; x < w; ++x) {
                out[3 * x] = in[4 * x + 2];
                out[3 * x + 1] = in[4 * x + 1];
                out[3 * x + 2] = in[4 * x];
            }
            break;
        }
        const int y = static_cast<int>(topDown ? stored : height - 1 - stored);
        CorImgWriteRow(area, y, out, 0);
    }
    CorImgCloseArea(area);
    return image;
}

namespace {

// Index of the 3-3-2 palette entry nearest to a colour.
BYTE nearest332(int r, int g, int b)
{
    auto level = [](int k) { return (k * 3643 + 50) / 100; };
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = level(i >> 5) - r, dg = level((i >> 2) & 7) - g, db = 85 * (i & 3) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<BYTE>(best);
}

template<typename T> void fillSamples(BYTE* row, size_t count, T value)
{
    T* p = reinterpret_cast<T*>(row);
    std::fill(p, p + count, value);
}

template<typename T> void fillTriples(BYTE* row, size_t count, T r, T g, T b)
{
    T* p = reinterpret_cast<T*>(row);
    for (size_t i = 0; i < count; ++i) {
        p[3 * i] = r;
        p[3 * i + 1] = g;
        p[3 * i + 2] = b;
    }
}

} // namespace

VT_EXPORT void FillInst(CORAREA area, COLORREF colour)
{
    if (!area)
        return;
    LONG type = -1;
    RECT rect {};
    int width = 0, height = 0;
    if (CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0 || !readRect(area, rect, width, height))
        return;
    const LONG lineBytes = CorImgLineBytes(width, type);
    if (lineBytes <= 0)
        return;
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    const int grey = (2 * r + 3 * g + b) / 6;
    std::vector<BYTE> row;
    try {
        row.assign(static_cast<size_t>(lineBytes) + 4, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    const size_t n = static_cast<size_t>(width);
    switch (type) {
    case IMC_BILEVEL: {
        std::vector<BYTE> greys(n, static_cast<BYTE>(grey));
        CorCnvRowGrayToBits(row.data(), greys.data(), width);
        break;
    }
    case IMC_GRAY:
        fillSamples<BYTE>(row.data(), n, static_cast<BYTE>(grey));
        break;
    case IMC_PALETTE:
        fillSamples<BYTE>(row.data(), n, nearest332(r, g, b));
        break;
    case IMC_RGB:
        fillTriples<BYTE>(row.data(), n, static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
        break;
    case IMC_GRAY12:
        fillSamples<WORD>(row.data(), n, static_cast<WORD>(grey * 4095 / 255));
        break;
    case IMC_GRAY16:
        fillSamples<WORD>(row.data(), n, static_cast<WORD>(grey * 257));
        break;
    case IMC_FLOAT: {
        double range[2] = {0.0, 1.0};
        CorImgAreaInfo(area, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        // The value sits within the intensity range: low + share of the span.
        fillSamples<float>(row.data(), n, static_cast<float>(range[0] + (range[1] - range[0]) * grey / 255.0));
        break;
    }
    case IMC_RGB36:
        fillTriples<WORD>(row.data(), n, static_cast<WORD>(r * 4095 / 255), static_cast<WORD>(g * 4095 / 255),
            static_cast<WORD>(b * 4095 / 255));
        break;
    case IMC_RGB48:
        fillTriples<WORD>(
            row.data(), n, static_cast<WORD>(r * 257), static_cast<WORD>(g * 257), static_cast<WORD>(b * 257));
        break;
    default:
        return;
    }
    // Areas opened on an area of interest carry its mask: write only there.
    AOISHAPE shape = OpxAoiGetAreaShape(area);
    for (int y = 0; y < height; ++y) {
        const int result
            = shape ? OpxAoiWriteRow(area, shape, y, row.data(), 0) : CorImgWriteRow(area, y, row.data(), 0);
        if (result != 0)
            break;
    }
}
