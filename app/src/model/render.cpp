// Rendering core images for Windows consumers: packed DIBs, bitmaps,
// palettes and report metafiles, and the image report objects.
#include "model/render.h"
#include "model/state.h"

#include "model/programinfo.h"
#include "model/imagewin.h"
#include "model/owners.h"
#include "model/port.h"
#include "model/record.h"
#include "model/strings_app.h"

#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "vtutil/errors.h"
#include <corcnv.h>
#include <corimg.h>
#include <vtrpt32.h>
#include <vtutil/placement.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

namespace {

// Converts rows of core images into DIBs in global memory and builds bitmaps, palettes and report
// pictures around them. CreateDibFromImage and RenderDibForScreen read an area's type and size,
// settle bit depth, row length and colour table in a DibPlan, and leave allocation and the row
// loop to buildDib. The bitmap and the report metafile both start from CreateDibFromImage, find
// the pixels through dibPixels and free the DIB after drawing it. The report functions share the
// main window and object id in Model().report, which registering fills and unregistering clears.
// Returned DIBs, bitmaps and palettes are not kept here, so the caller releases them.
constexpr UINT IDS_OUT_OF_MEMORY = 30016;

// The 3-3-2 palette's 8 levels of red and green: i * 36.43 rounded.
int level8(int i)
{
    // Integer rounding in hundredths: level 1 gives 3693 / 100 = 36, level 4 gives 14622 / 100 =
    // 146, and level 7 gives 25551 / 100 = 255, so the top level is full intensity.
    return (i * 3643 + 50) / 100;
}

void showOutOfMemory()
{
    char text[256];
    // The loaded text serves as the format string, with the application name as its single
    // argument.
    snprintf(text, sizeof text, LoadText(IDS_OUT_OF_MEMORY), GetAppName().c_str());
    Ask(GetMainWindow(), {text, GetAppName(), MB_OK | MB_ICONEXCLAMATION});
}

// Types whose samples go through a lookup table to become 8-bit values. A type added here also
// needs a size in lutBytes and a row case in buildDib.
bool isDeep(int type)
{
    return type == IMC_GRAY12 || type == IMC_FLOAT || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48;
}

// One byte per possible sample value: 4096 for 12 bits, 65536 for 16 bits and for float, and three
// such planes for the colour types. The sizes must agree with what defaultLut writes.
DWORD lutBytes(int type)
{
    switch (type) {
    case IMC_GRAY12:
        return 4096;
    case IMC_RGB36:
        return 3 * 4096;
    case IMC_FLOAT:
    case IMC_GRAY16:
        return 65536;
    case IMC_RGB48:
        return 3 * 65536;
    default:
        return 0;
    }
}

// Linear display table for images that carry none of their own.
void defaultLut(int type, BYTE* table)
{
    // The shift keeps the top 8 bits of a sample: 4095 >> 4 and 65535 >> 8 both give 255. Colour
    // types get three identical planes one after the other, so plane p starts at p * entries.
    const int entries = (type == IMC_GRAY12 || type == IMC_RGB36) ? 4096 : 65536;
    const int shift = entries == 4096 ? 4 : 8;
    const int planes = (type == IMC_RGB36 || type == IMC_RGB48) ? 3 : 1;
    for (int p = 0; p < planes; ++p)
        for (int i = 0; i < entries; ++i)
            table[p * entries + i] = static_cast<BYTE>(i >> shift);
}

// Bits per pixel of the DIB, not of the image: the deep grey and float types count as 8 and the
// deep colour types as 24, because buildDib reduces their rows through the lookup table.
int bitCountOf(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        return 1;
    case IMC_RGB:
    case IMC_RGB36:
    case IMC_RGB48:
        return 24;
    default:
        return 8;
    }
}

bool isColour(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// What the DIB builders need to know about an area; valid once readAreaInfo has returned true.
// bitOffset stays 0 for types other than bilevel.
struct AreaInfo {
    int type = -1;
    RECT rect {};
    int width = 0;
    int height = 0;
    int bitOffset = 0;
};

bool readAreaInfo(CORAREA area, AreaInfo& info)
{
    LONG type = -1;
    if (!area || CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0)
        return false;
    if (CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &info.rect) != 0)
        return false;
    info.type = type;
    // The rectangle includes its right and bottom edges, hence the + 1: left 10 and right 19 make
    // a width of 10.
    info.width = info.rect.right - info.rect.left + 1;
    info.height = info.rect.bottom - info.rect.top + 1;
    LONG offset = 0;
    // A bilevel area can begin inside a byte; the offset tells copyBilevelRow how many leading
    // bits to skip. When the query fails the offset stays 0.
    if (type == IMC_BILEVEL && CorImgAreaInfo(area, COR_AREA_BIT_OFFSET, 0, 0, &offset) == 0)
        info.bitOffset = offset;
    // Callers go on to size memory from these values, so empty rectangles and types outside the
    // accepted range, as well as type 7, are refused here.
    return info.width > 0 && info.height > 0 && type >= 0 && type <= IMC_RGB48 && type != 7;
}

// Fills 2 entries for bilevel and 256 for the 8-bit types, so the table must have that much room.
// An RGBQUAD is stored blue, green, red, which is why the palette's R, G, B triplets are read
// backwards. 24-bit types leave the table untouched.
void writeColourTable(RGBQUAD* table, int type, CORAREA area)
{
    if (type == IMC_BILEVEL) {
        table[0] = RGBQUAD {0, 0, 0, 0};
        table[1] = RGBQUAD {255, 255, 255, 0};
    } else if (type == IMC_PALETTE) {
        // Cleared beforehand because the result of the palette query is not checked.
        BYTE rgb[768] = {};
        CorImgControl(CorImgAreaImage(area), COR_CTL_PALETTE, 1, 0, rgb);
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD {rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
    } else if (bitCountOf(type) == 8) {
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD {BYTE(i), BYTE(i), BYTE(i), 0};
    }
}

// Index bits are RRRGGGBB: index 227 (binary 11100011) has red 7, green 0 and blue 3, giving 255,
// 0, 255. Two bits of blue give steps of 85. create332 builds the same colours as a logical
// palette, so the two must change together.
void write332Table(RGBQUAD* table)
{
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD {BYTE((i & 3) * 85), BYTE(level8((i >> 2) & 7)), BYTE(level8(i >> 5)), 0};
}

// Bilevel row of the area moved to start at bit 7.
void copyBilevelRow(BYTE* out, const BYTE* in, int width, int bitOffset)
{
    const int bytes = (width + 7) / 8;
    if (bitOffset == 0) {
        std::memcpy(out, in, bytes);
    } else {
        // Each output byte joins the low bits of one source byte to the high bits of the next:
        // with offset 3, five bits come from in[i] and three from in[i + 1].
        for (int i = 0; i < bytes; ++i)
            out[i] = static_cast<BYTE>((in[i] << bitOffset) | (in[i + 1] >> (8 - bitOffset)));
    }
    // Clears the bits beyond the width in the last byte. For width 10 the tail is 2 and the mask
    // 0xC0, which keeps the two leftmost pixels of the second byte.
    if (const int tail = width % 8)
        out[bytes - 1] &= static_cast<BYTE>(0xFF << (8 - tail));
}

// The pixels of a packed DIB as built here: after the header and a full
// colour table (none for 24 bits).
const BYTE* dibPixels(const BITMAPINFOHEADER* bih)
{
    // With a 40-byte header the pixels begin at 40 for 24 bits, at 48 for 1 bit and at 1064 for 8
    // bits. This holds only while tableEntries is the full 1 << bits, as both planners set it; a
    // shortened table would shift the pixels away from this address.
    return reinterpret_cast<const BYTE*>(bih) + bih->biSize
        + (bih->biBitCount == 24 ? 0 : (size_t(1) << bih->biBitCount) * sizeof(RGBQUAD));
}

// The choices that differ between the two DIB builders. rowLength must already be rounded up to a
// multiple of 4, and tableEntries must match bits, since buildDib takes both as given. Zeroed
// memory leaves the padding at the row ends at 0.
struct DibPlan {
    int bits = 8;
    int rowLength = 0;
    int tableEntries = 0;
    bool reduce332 = false;  // colour rows to 3-3-2 indices
    bool displayMap = false; // grey and 24-bit rows through attribute 33
    UINT memoryFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE;
};

// The DIB of an area; the common part of the clipboard DIB and the preview
// DIB.  Shows the out-of-memory message and returns null on failure.
HGLOBAL buildDib(CORAREA area, const AreaInfo& info, const DibPlan& plan)
{
    const int w = info.width, h = info.height;
    const CORIMG image = CorImgAreaImage(area);
    CoreMemoryOwner lutBlock;
    BYTE* lut = nullptr;
    double range[2] = {0.0, 1.0};
    // Deep samples need a table to reach 8 bits: the image's own display table if it has one, else
    // the linear one. lutBlock owns the memory and releases it on every return path.
    if (isDeep(info.type)) {
        lutBlock.reset(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, lutBytes(info.type)));
        if (!lutBlock) {
            showOutOfMemory();
            return nullptr;
        }
        lut = static_cast<BYTE*>(lutBlock.get());
        if (CorImgControl(image, COR_CTL_DISPLAY_TABLE, 0, 0, lut) != 0)
            defaultLut(info.type, lut);
        // Float samples have no fixed scale, so the image's intensity range is passed along with
        // the table; the other deep types keep the initial 0 to 1.
        if (info.type == IMC_FLOAT)
            CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    }
    // Three tables of 256 bytes, for red, green and blue in that order; grey rows are given the
    // start of the array. Without a map the samples are used as they are.
    BYTE map[768];
    bool haveMap = false;
    if (plan.displayMap && (info.type == IMC_GRAY || info.type == IMC_RGB))
        haveMap = CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, map) == 0;

    // Sizes are computed in size_t so that large images do not overflow int. An 8-bit area of 100
    // by 50 takes 40 + 1024 bytes of header and 5000 of pixels, 6064 in all.
    const size_t header = sizeof(BITMAPINFOHEADER) + size_t(plan.tableEntries) * sizeof(RGBQUAD);
    const size_t total = header + size_t(plan.rowLength) * size_t(h);
    HGLOBAL memory = GlobalAlloc(plan.memoryFlags, total);
    if (!memory) {
        showOutOfMemory();
        return nullptr;
    }
    BYTE* base = static_cast<BYTE*>(GlobalLock(memory));
    if (!base) {
        GlobalFree(memory);
        showOutOfMemory();
        return nullptr;
    }
    auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(base);
    // Clearing the header leaves biClrUsed at 0, which means a full colour table for the bit
    // depth, the layout dibPixels expects.
    std::memset(bih, 0, sizeof *bih);
    bih->biSize = sizeof(BITMAPINFOHEADER);
    bih->biWidth = w;
    bih->biHeight = h;
    bih->biPlanes = 1;
    bih->biBitCount = static_cast<WORD>(plan.bits);
    bih->biCompression = BI_RGB;
    bih->biSizeImage = static_cast<DWORD>(size_t(plan.rowLength) * size_t(h));
    auto* table = reinterpret_cast<RGBQUAD*>(base + sizeof(BITMAPINFOHEADER));
    if (plan.reduce332)
        write332Table(table);
    else if (plan.tableEntries)
        writeColourTable(table, info.type, area);

    std::vector<BYTE> row;
    try {
        // Scratch space for colour rows that are converted or mapped before packing. They need 3
        // bytes a pixel, well within this size.
        row.assign(size_t(7) * size_t(w) + 12, 0);
    } catch (const std::bad_alloc&) {
        // No owner object holds the DIB block, so it has to be unlocked and freed by hand before
        // leaving.
        GlobalUnlock(memory);
        GlobalFree(memory);
        showOutOfMemory();
        return nullptr;
    }
    HCURSOR old = SetCursorToWait();
    BYTE* pixels = base + header;
    // A positive biHeight means the bottom row comes first in memory. With h = 3, image row 2 goes
    // to offset 0 and row 0 to 2 * rowLength.
    for (int y = h - 1; y >= 0; --y) {
        const void* src = CorImgGetRowPtr(area, y);
        if (!src) {
            showOutOfMemory();
            break;
        }
        BYTE* out = pixels + size_t(h - 1 - y) * size_t(plan.rowLength);
        // Colour rows are brought to 24-bit R, G, B first.
        const BYTE* rgb = nullptr;
        switch (info.type) {
        case IMC_BILEVEL:
            copyBilevelRow(out, static_cast<const BYTE*>(src), w, info.bitOffset);
            break;
        case IMC_GRAY:
            if (haveMap)
                CorCnvRowMap(out, static_cast<const BYTE*>(src), map, w);
            else
                std::memcpy(out, src, size_t(w));
            break;
        case IMC_PALETTE:
            std::memcpy(out, src, size_t(w));
            break;
        case IMC_GRAY12:
        case IMC_GRAY16:
        case IMC_FLOAT:
            CorCnvRowLut(info.type, out, src, lut, w, range);
            break;
        case IMC_RGB36:
        case IMC_RGB48:
            CorCnvRowLut(info.type, row.data(), src, lut, w, range);
            rgb = row.data();
            break;
        case IMC_RGB:
            if (haveMap) {
                BYTE* m = row.data();
                const auto* s = static_cast<const BYTE*>(src);
                for (int x = 0; x < w; ++x) {
                    m[3 * x] = map[s[3 * x]];
                    m[3 * x + 1] = map[256 + s[3 * x + 1]];
                    m[3 * x + 2] = map[512 + s[3 * x + 2]];
                }
                rgb = m;
            } else {
                // No copy is needed here: the packing step below only reads from rgb.
                rgb = static_cast<const BYTE*>(src);
            }
            break;
        default:
            break;
        }
        // Grey, palette and bilevel rows were written straight to out and leave rgb null. Colour
        // rows still have to be packed, either to one index byte or to the blue, green, red order
        // of a 24-bit DIB.
        if (rgb) {
            if (plan.reduce332)
                CorCnvRowRgbTo332(out, rgb, nullptr, w);
            else
                SwapRgbTriplets(out, rgb, w);
        }
    }
    SetCursorToNormal(old);
    GlobalUnlock(memory);
    return memory;
}

} // namespace

// ---- Copies and palettes -----------------------------------------------------

int CopyImageArea(int image, const RECT* rect)
{
    if (!rect)
        return COR_ERR_BAD_RECT;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, rect);
    if (!area)
        return COR_ERR_BAD_RECT;
    LONG type = -1;
    CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type);
    const CORIMG copy = CorCnvToType(area, type, nullptr);
    // The area is closed before the result is checked, so a failed conversion does not leave it
    // open.
    CorImgCloseArea(area);
    if (copy < 0)
        return copy;
    // How a deep image is displayed is kept apart from its samples, so it is carried over in a
    // separate step. If a query on the source fails, the copy keeps its own settings and is still
    // returned.
    if (type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48) {
        COR_DISPLAY_RANGE range {};
        if (CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range) == 0)
            CorImgControl(copy, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    } else if (type == IMC_FLOAT) {
        COR_DISPLAY_RECORD* source = nullptr;
        COR_DISPLAY_RECORD* target = nullptr;
        if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &source) == 0
            && CorImgControl(copy, COR_CTL_DISPLAY_RECORD, 0, 0, &target) == 0 && source && target)
            *target = *source;
        double range[2];
        if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0)
            CorImgControl(copy, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    }
    return copy;
}

HPALETTE CreateGreyRampPalette(int count)
{
    // Fewer than two entries would make the divisor below zero or negative.
    if (count < 2)
        return nullptr;
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(count));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(count);
    // Whole steps: 2 entries give a step of 255, black and white, and 256 entries give a step of
    // 1. These are the two counts used in this module.
    const int step = 255 / (count - 1);
    for (int i = 0; i < count; ++i) {
        const BYTE s = static_cast<BYTE>(i * step);
        palette->palPalEntry[i] = PALETTEENTRY {s, s, s, 0};
    }
    return CreatePalette(palette);
}

// Reads 256 triplets, so rgb must point to 768 bytes. With reversed nonzero they are taken as
// blue, green, red.
HPALETTE CreatePaletteFromRgb(const uint8_t* rgb, int reversed)
{
    if (!rgb)
        return nullptr;
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* t = rgb + 3 * i;
        palette->palPalEntry[i] = reversed ? PALETTEENTRY {t[2], t[1], t[0], 0} : PALETTEENTRY {t[0], t[1], t[2], 0};
    }
    return CreatePalette(palette);
}

HPALETTE PaletteFromColourTable(CORAREA area)
{
    BYTE rgb[768] = {};
    if (CorImgControl(CorImgAreaImage(area), COR_CTL_PALETTE, 0, 0, rgb) != 0)
        return nullptr;
    return CreatePaletteFromRgb(rgb, 0);
}

namespace {

// The logical counterpart of write332Table. A PALETTEENTRY starts with red where an RGBQUAD starts
// with blue, so the three terms stand in the opposite order.
HPALETTE create332()
{
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        palette->palPalEntry[i]
            = PALETTEENTRY {BYTE(level8(i >> 5)), BYTE(level8((i >> 2) & 7)), BYTE((i & 3) * 85), 0};
    return CreatePalette(palette);
}

} // namespace

// The deep types get the palettes of their 8-bit relatives, since their samples are reduced before
// display. The caller deletes the palette.
HPALETTE CreateImagePalette(CORAREA area)
{
    LONG type = -1;
    if (CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0)
        return nullptr;
    switch (type) {
    case IMC_BILEVEL:
        return CreateGreyRampPalette(2);
    case IMC_GRAY:
    case IMC_GRAY12:
    case IMC_GRAY16:
    case IMC_FLOAT:
        return CreateGreyRampPalette(256);
    case IMC_PALETTE:
        return PaletteFromColourTable(area);
    case IMC_RGB:
    case IMC_RGB36:
    case IMC_RGB48:
        return create332();
    default:
        return nullptr;
    }
}

int PaletteSizeForDepth(int bits, int mode)
{
    if (bits == 24 && mode != 1)
        return 0;
    if (bits < 0 || bits > 24)
        return 0;
    // Four bytes an entry: 8 for 1 bit and 1024 for 8 bits.
    return 4 * (1 << bits);
}

void SwapRgbTriplets(uint8_t* destination, const uint8_t* source, int count)
{
    // Each triplet is read completely before it is written, so source and destination may be the
    // same buffer.
    for (int i = 0; i < count; ++i) {
        const uint8_t r = source[3 * i], g = source[3 * i + 1], b = source[3 * i + 2];
        destination[3 * i] = b;
        destination[3 * i + 1] = g;
        destination[3 * i + 2] = r;
    }
}

// The output grows from 2 to 3 bytes a pixel, so the conversion cannot run in place: writing the
// first triplet would already overwrite the second pixel. Bit 15 is ignored.
void Rgb555ToTriplets(uint8_t* destination, const uint8_t* source, int count)
{
    for (int i = 0; i < count; ++i) {
        const unsigned v = source[2 * i] | (unsigned(source[2 * i + 1]) << 8);
        const unsigned b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
        // Repeating the top three bits at the bottom stretches 0 to 31 over the full 0 to 255: 31
        // becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
        destination[3 * i] = static_cast<uint8_t>((b << 3) | (b >> 2));
        destination[3 * i + 1] = static_cast<uint8_t>((g << 3) | (g >> 2));
        destination[3 * i + 2] = static_cast<uint8_t>((r << 3) | (r >> 2));
    }
}

int CopyBytes(void* destination, const void* source, int count)
{
    // memmove allows the ranges to overlap. A zero or negative count copies nothing and is
    // returned unchanged.
    if (count > 0)
        std::memmove(destination, source, size_t(count));
    return count;
}

// ---- DIBs and bitmaps ----------------------------------------------------------

HGLOBAL CreateDibFromImage(CORAREA area)
{
    AreaInfo info;
    if (!readAreaInfo(area, info))
        return nullptr;
    DibPlan plan;
    plan.bits = bitCountOf(info.type);
    const int64_t rowBytes = plan.bits == 1 ? (int64_t {info.width} + 7) / 8 : int64_t {info.width} * plan.bits / 8;
    // DIB rows end on 4-byte boundaries: 10 grey pixels take 12 bytes, 10 bilevel pixels take 2
    // bytes padded to 4, and 5 colour pixels take 15 padded to 16.
    plan.rowLength = static_cast<int>((rowBytes + 3) & ~int64_t {3});
    plan.tableEntries = plan.bits == 24 ? 0 : 1 << plan.bits;
    return buildDib(area, info, plan);
}

HGLOBAL RenderDibForScreen(CORAREA area, int screenDepth)
{
    AreaInfo info;
    if (!readAreaInfo(area, info))
        return nullptr;
    DibPlan plan;
    plan.displayMap = true;
    plan.memoryFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;
    // Colour is reduced to indices only on screens of 8 bits or less; deeper screens get 24-bit
    // rows. Grey, palette and bilevel areas keep their own depth on either.
    if (isColour(info.type) && screenDepth <= 8) {
        plan.bits = 8;
        plan.reduce332 = true;
    } else {
        plan.bits = bitCountOf(info.type);
    }
    // The same rounding as in CreateDibFromImage, done in bits: 10 pixels of 8 bits give 111 / 8 =
    // 13, cut to 12.
    plan.rowLength = static_cast<int>(((int64_t {info.width} * plan.bits + 31) / 8) & ~int64_t {3});
    plan.tableEntries = plan.bits == 24 ? 0 : 1 << plan.bits;
    return buildDib(area, info, plan);
}

HBITMAP CreateBitmapFromImage(CORAREA area, int imageType)
{
    HGLOBAL dib = CreateDibFromImage(area);
    if (!dib)
        return nullptr;
    // A memory context of the screen's format makes the screen's kind of
    // bitmap, under the image's palette.
    HDC screen = CreateCompatibleDC(nullptr);
    if (GetWindowsVersion(nullptr, nullptr, nullptr) == VT_WINVER_8001) {
        MoveToEx(screen, 0, 0, nullptr);
        LineTo(screen, 1, 0);
    }
    // The imageType argument decides the palette, not the type of the area: IMC_GRAY selects the
    // grey ramp and other values the 3-3-2 colours.
    HPALETTE palette = imageType == IMC_GRAY ? CreateGreyRampPalette(256) : create332();
    HPALETTE oldPalette = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
    RealizePalette(screen);
    auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    HBITMAP bitmap = nullptr;
    if (bih) {
        const BYTE* bits = dibPixels(bih);
        bitmap = CreateDIBitmap(screen, bih, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(bih), DIB_RGB_COLORS);
        GlobalUnlock(dib);
    }
    // The palette must be out of the context before it is deleted, and the context is deleted in
    // between. CreateDIBitmap has copied the pixels, so the DIB can go as well.
    if (oldPalette)
        SelectPalette(screen, oldPalette, FALSE);
    RealizePalette(screen);
    DeleteDC(screen);
    if (palette)
        DeleteObject(palette);
    GlobalFree(dib);
    return bitmap;
}

// ---- Report metafiles --------------------------------------------------------

void ReportMetafileExtents(int width, int height, int dotsPerMetre, LONG* xExt, LONG* yExt)
{
    if (dotsPerMetre > 0) {
        // Pixels over dots per metre give metres, and 100000 hundredths of a millimetre make one:
        // 800 pixels at 4000 dots per metre give 20000, or 200 mm. The product needs 64 bits from
        // 21475 pixels on. Results above 32767 fall through to the aspect ratio.
        const int64_t x = int64_t {width} * 100000 / dotsPerMetre;
        const int64_t y = int64_t {height} * 100000 / dotsPerMetre;
        if (x >= 0 && x <= 32767 && y >= 0 && y <= 32767) {
            *xExt = static_cast<LONG>(x);
            *yExt = static_cast<LONG>(y);
            return;
        }
    }
    // Only the aspect ratio: negative extents of at most 32767, halved at
    // least once.
    do {
        // Both sides are halved together to keep the ratio: 40000 by 20000 becomes -20000 by
        // -10000.
        width /= 2;
        height /= 2;
    } while (width > 32767 || height > 32767);
    *xExt = -width;
    *yExt = -height;
}

HGLOBAL CreateReportMetafile(int image, int withOverlay)
{
    LONG type = -1;
    WORD size[2] = {0, 0};
    LONG dpm = 0;
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0)
        return nullptr;
    // The result is not checked: without a resolution dpm stays 0, and ReportMetafileExtents falls
    // back to the aspect ratio.
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &dpm);
    const int width = size[0], height = size[1];
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return nullptr;
    const BYTE* pseudo = nullptr;
    {
        void* pointer = nullptr;
        LONG bytes = 0;
        // The tag holds a pointer to a pseudo-colour table, not the table itself, so the data is
        // accepted only if it has exactly the size of a pointer. The table is 256 bytes each of
        // red, green and blue; it is only read here and not freed.
        if (withOverlay && CorImgGetDataSize(image, COR_TAG_LUT_PTR, &bytes) == 0 && bytes == sizeof pointer
            && CorImgGetData(image, COR_TAG_LUT_PTR, &pointer) == 0)
            pseudo = static_cast<const BYTE*>(pointer);
    }
    HGLOBAL dib = CreateDibFromImage(area);
    if (!dib) {
        CorImgCloseArea(area);
        return nullptr;
    }
    HPALETTE palette = nullptr;
    if (pseudo) {
        BYTE rgb[768];
        for (int i = 0; i < 256; ++i) {
            rgb[3 * i] = pseudo[i];
            rgb[3 * i + 1] = pseudo[256 + i];
            rgb[3 * i + 2] = pseudo[512 + i];
        }
        palette = CreatePaletteFromRgb(rgb, 0);
    } else {
        palette = CreateImagePalette(area);
    }
    // The DIB and the palette both read from the area, so it can be closed only after they exist.
    CorImgCloseArea(area);

    HDC meta = CreateMetaFile(nullptr);
    if (!meta) {
        GlobalFree(dib);
        if (palette)
            DeleteObject(palette);
        return nullptr;
    }
    auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    // The grey ramp written by CreateDibFromImage is replaced with the pseudo colours, so the
    // pixel indices stay as they are. DIBs of other depths keep their colours.
    if (pseudo && bih && bih->biBitCount == 8) {
        auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(bih) + bih->biSize);
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD {pseudo[512 + i], pseudo[256 + i], pseudo[i], 0};
    }
    SetWindowOrgEx(meta, 0, 0, nullptr);
    // One logical unit is one image pixel, so the bits are drawn unscaled and the overlays, drawn
    // afterwards on top, share the image's coordinates. The final size comes from the extents
    // passed on below.
    SetWindowExtEx(meta, width, height, nullptr);
    HPALETTE oldPalette = palette ? SelectPalette(meta, palette, FALSE) : nullptr;
    RealizePalette(meta);
    SetStretchBltMode(meta, COLORONCOLOR);
    if (bih) {
        const BYTE* bits = dibPixels(bih);
        StretchDIBits(meta, 0, 0, width, height, 0, 0, width, height, bits, reinterpret_cast<const BITMAPINFO*>(bih),
            DIB_RGB_COLORS, SRCCOPY);
        GlobalUnlock(dib);
    }
    GlobalFree(dib);
    // The tools draw their overlays into the metafile.
    if (withOverlay)
        DrawToolOverlays(meta);
    if (oldPalette)
        SelectPalette(meta, oldPalette, TRUE);
    if (palette)
        DeleteObject(palette);
    LONG xExt = 0, yExt = 0;
    ReportMetafileExtents(width, height, dpm, &xExt, &yExt);
    return vtsysMetaFilePicture(CloseMetaFile(meta), xExt, yExt);
}

// ---- Report objects ------------------------------------------------------------

namespace {

ReportContext& report()
{
    return Model().report;
}

HGLOBAL copyToGlobal(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n);
    if (void* p = memory ? GlobalLock(memory) : nullptr) {
        std::memcpy(p, text, n);
        GlobalUnlock(memory);
    }
    return memory;
}

} // namespace

HGLOBAL ImageReportHandler(const RptObjRequest* request, HWND)
{
    if (!request)
        return nullptr;
    HWND active = GetActiveImageWindow();
    const ImageWindowRecord* record = active ? GetImageWindowRecord(active) : nullptr;
    // The answer to this request is a plain 1 or 0 in the handle's place, not a memory block, so
    // it must not be locked or freed.
    if (request->request == RPTREQ_AVAILABLE)
        return reinterpret_cast<HGLOBAL>(static_cast<LONG_PTR>(record ? 1 : 0));
    if (request->request != RPTREQ_PICTURE || !record)
        return nullptr;
    // A text request gets the requested name back instead of a picture.
    if (request->format == CF_TEXT)
        return copyToGlobal(request->requestedName);
    HGLOBAL result = nullptr;
    // These names must match the ones RegisterReportObjects fills in, apart from case. An unknown
    // name leaves the result null.
    if (strcasecmp(request->itemName, "Image") == 0)
        result = CreateReportMetafile(record->image, 0);
    else if (strcasecmp(request->itemName, "Image Overlay") == 0)
        result = CreateReportMetafile(record->image, 1);
    BringViewToFront(active);
    return result;
}

int RegisterReportObjects(HWND mainWindow)
{
    // Stored before anything can fail, so UnregisterReportObjects can sign the window off even
    // when registering the object returned 0.
    report().reportMain = mainWindow;
    RptRegisterApp(mainWindow);
    // The extra RptItem makes room for the second item behind the descriptor. An added item needs
    // a larger block, a new itemCount and a branch in ImageReportHandler.
    std::vector<BYTE> block(sizeof(RptObjectDesc) + sizeof(RptItem));
    auto* desc = reinterpret_cast<RptObjectDesc*>(block.data());
    desc->itemCount = 2;
    auto fill = [](RptItem& item, const char* name, UINT menu, UINT description) {
        snprintf(item.name, sizeof item.name, "%s", name);
        snprintf(item.menuText, sizeof item.menuText, "%s", LoadText(menu));
        snprintf(item.description, sizeof item.description, "%s", LoadText(description));
        item.kind = 1;
    };
    fill(desc->items[0], "Image", 30110, 30112);
    fill(desc->items[1], "Image Overlay", 30111, 30113);
    const LONG object = RegisterRptObject(desc);
    if (object <= 0)
        return 0;
    report().reportObject = object;
    RegisterRptObjectHandler(object, ImageReportHandler, mainWindow, 0, 0);
    return 1;
}

void UnregisterReportObjects()
{
    // The handler is detached before its object is removed, and the id is reset so that a second
    // call skips this part.
    if (report().reportObject > 0) {
        RegisterRptObjectHandler(report().reportObject, nullptr, nullptr, 0, 0);
        UnregisterRptObject(report().reportObject);
        report().reportObject = 0;
    }
    RptUnregisterApp(report().reportMain);
    report().reportMain = nullptr;
}

void ShowReportGenerator()
{
    // Recorded before the generator opens, so the statement precedes anything recorded while
    // RptShow runs.
    RecordStatement("VtRptShow()");
    RptShow();
}
