// Memory device contexts and bitmaps: monochrome and screen-format bitmaps,
// DIB sections, conversions between DIBs and bitmaps.
#include "gdi_internal.h"

#include <cstring>
#include <mutex>

namespace vtsys::gdi {

int screenCaps(int index); // gdi_window.cpp

namespace {

// Made on the first call and shared from then on: a 1x1 monochrome bitmap whose stock flag makes
// SetDIBits refuse to draw on it. The id is what is kept, and the handle is formed from it on each
// call.
HBITMAP stockBitmap()
{
    static const uint32_t id = [] {
        auto bm = std::make_unique<BitmapObject>();
        bm->stock = true;
        bm->surface = std::make_shared<Surface>();
        bm->surface->mono = true;
        bm->surface->colors = {RGBQUAD {0, 0, 0, 0}, RGBQUAD {255, 255, 255, 0}};
        bm->surface->allocate(1, 1, 1, true);
        return addObject(std::move(bm));
    }();
    return vtHandleFromId<HBITMAP>(id);
}

class MemoryDc final : public DeviceContext {
public:
    MemoryDc()
        : DeviceContext(DcKind::Memory)
    {
        bitmap = stockBitmap();
    }
    // The bitmap stays in the object table; just its selectedInto mark is cleared. SetDIBits nulls
    // the bitmap member before it deletes its context, so that this doesn't touch a bitmap it had
    // merely borrowed.
    ~MemoryDc() override
    {
        if (BitmapObject* bm = findBitmap(bitmap))
            bm->selectedInto = 0;
    }
    // Resolved from the handle on each call, so a bitmap that is no longer found gives a null
    // surface instead of a stale pointer. Callers have to test for it.
    Surface* surface() override
    {
        BitmapObject* bm = findBitmap(bitmap);
        return bm ? bm->surface.get() : nullptr;
    }
    int deviceCaps(int index) const override { return screenCaps(index); }
    int dpiY() const override { return 96; }
};

HBITMAP addBitmap(std::shared_ptr<Surface> surface)
{
    auto bm = std::make_unique<BitmapObject>();
    bm->surface = std::move(surface);
    return addHandle<HBITMAP>(std::move(bm));
}

// Stored value 0 is black and 1 is white. Gives null when allocate fails, which callers pass on as
// a failed creation.
std::shared_ptr<Surface> monoSurface(int w, int h)
{
    auto s = std::make_shared<Surface>();
    s->mono = true;
    s->colors = {RGBQUAD {0, 0, 0, 0}, RGBQUAD {255, 255, 255, 0}};
    if (!s->allocate(w, h, 1, true))
        return nullptr;
    return s;
}

// Keeps the colour table functions to memory contexts: an unknown handle and a context of another
// kind both give null.
Surface* selectedSurface(HDC hdc)
{
    DeviceContext* dc = findDc(hdc);
    return dc && dc->dcKind == DcKind::Memory ? dc->surface() : nullptr;
}

} // namespace

} // namespace vtsys::gdi

using namespace vtsys::gdi;

// The argument is ignored. The new context holds the monochrome stock bitmap, which is why
// CreateCompatibleBitmap on it gives a monochrome bitmap until another one is selected.
VT_EXPORT HDC CreateCompatibleDC(HDC)
{
    return addHandle<HDC>(std::make_unique<MemoryDc>());
}

// A zero side gives the shared stock bitmap rather than a failure, while a negative side or a
// plane count other than 1 gives null. One bit per pixel makes a monochrome surface, and other
// depths a surface in the screen's format.
VT_EXPORT HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width == 0 || height == 0)
        return stockBitmap();
    if (width < 0 || height < 0 || planes != 1)
        return nullptr;
    std::shared_ptr<Surface> s = bitsPerPixel == 1 ? monoSurface(width, height) : makeScreenSurface(width, height);
    if (!s)
        return nullptr;
    if (bits) {
        // Rows of the caller's bits are padded to 16 bits.
        const size_t srcStride = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
        const auto* in = static_cast<const uint8_t*>(bits);
        // Rows are copied raw, so this runs just where both layouts agree. The row strides can
        // still differ, hence the smaller of the two per row: 17 pixels of 1 bit take ((17 + 15) /
        // 16) * 2 = 4 bytes in the caller's bits, whatever s->stride is.
        if (bitsPerPixel == 1 || (bitsPerPixel == 32 && s->bpp == 32)) {
            for (int y = 0; y < height; ++y)
                std::memcpy(s->row(y), in + y * srcStride, std::min<size_t>(srcStride, s->stride));
        }
    }
    return addBitmap(std::move(s));
}

VT_EXPORT HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    if (!bm)
        return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

VT_EXPORT HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc || width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        return stockBitmap();
    Surface* current = dc->dcKind == DcKind::Memory ? dc->surface() : nullptr;
    std::shared_ptr<Surface> s;
    // The selected bitmap decides the format. Monochrome is tested first; a DIB section then
    // passes on its depth, masks, colour table and row order; everything else, including a context
    // that isn't a memory one, gets the screen's format.
    if (current && current->mono) {
        s = monoSurface(width, height); // as the system does for a fresh memory context
    } else if (current && current->dibSection) {
        s = std::make_shared<Surface>();
        s->colors = current->colors;
        std::memcpy(s->masks, current->masks, sizeof s->masks);
        s->dibSection = true;
        if (!s->allocate(width, height, current->bpp, current->topDown))
            s.reset();
    } else {
        s = makeScreenSurface(width, height);
    }
    return s ? addBitmap(std::move(s)) : nullptr;
}

// parseDib is given no pixel bits, as the section brings its own storage. With DIB_PAL_COLORS the
// indices are turned into colours here, through the palette of hdc, so a later palette change
// doesn't alter the section's table.
VT_EXPORT HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD)
{
    // Cleared before anything can fail, so that the caller never keeps an old pointer after a null
    // return.
    if (bits)
        *bits = nullptr;
    DibSource src;
    if (!parseDib(findDc(hdc), info, usage, nullptr, src))
        return nullptr;
    auto s = std::make_shared<Surface>();
    s->dibSection = true;
    std::memcpy(s->masks, src.masks, sizeof s->masks);
    for (COLORREF c : src.colors)
        s->colors.push_back(RGBQUAD {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    if (!s->allocate(src.width, src.height, src.bpp, src.topDown))
        return nullptr;
    // The caller draws straight into this storage, so it must not be reallocated while the bitmap
    // lives. The pointer is taken before the move below, which leaves s empty.
    if (bits)
        *bits = s->storage.data();
    return addBitmap(std::move(s));
}

VT_EXPORT int SetDIBits(
    HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    BitmapObject* bm = findBitmap(hbm);
    DibSource src;
    if (!bm || bm->stock || !bm->surface || !bits || !parseDib(findDc(hdc), info, usage, bits, src))
        return 0;
    Surface& s = *bm->surface;
    const int first = static_cast<int>(start);
    const int n = std::min<int>(static_cast<int>(lines), src.height - first);
    if (n <= 0)
        return 0;
    // Draw the rows through a memory context holding the bitmap, so that
    // colours convert as in any blit.
    HDC mem = CreateCompatibleDC(nullptr);
    DeviceContext* mdc = findDc(mem);
    if (DeviceContext* from = findDc(hdc))
        mdc->palette = from->palette;
    // The bitmap may be selected into another context at this moment. Its mark is remembered here
    // and put back after the drawing, so the borrowing leaves no trace.
    const uint32_t holder = bm->selectedInto;
    mdc->bitmap = hbm;
    const int y = src.topDown ? first : s.height - first - n;
    const int rc = SetDIBitsToDevice(mem, 0, y, static_cast<DWORD>(src.width), static_cast<DWORD>(n), 0, 0, 0,
                       static_cast<UINT>(n), bits, info, usage)
        ? n
        : 0;
    // Must come before DeleteDC, whose destructor would otherwise clear selectedInto on the
    // caller's bitmap.
    mdc->bitmap = nullptr;
    bm->selectedInto = holder;
    DeleteDC(mem);
    return rc;
}

// The header gives the size and picks monochrome or screen format; info describes the bits given
// with CBM_INIT. The result of SetDIBits isn't looked at, so the bitmap is returned even when no
// row could be drawn.
VT_EXPORT HBITMAP CreateDIBitmap(
    HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (!header || header->biWidth <= 0 || header->biHeight == 0)
        return nullptr;
    const int w = header->biWidth, h = std::abs(header->biHeight);
    std::shared_ptr<Surface> s = header->biBitCount == 1 ? monoSurface(w, h) : makeScreenSurface(w, h);
    if (!s)
        return nullptr;
    HBITMAP hbm = addBitmap(std::move(s));
    if ((init & CBM_INIT) && bits && info)
        SetDIBits(hdc, hbm, 0, static_cast<UINT>(std::abs(info->bmiHeader.biHeight)), bits, info, usage);
    return hbm;
}

// Works in three stages: fill in the header, fill in the colour table or masks, then convert the
// rows. A null bits pointer stops after the second stage with 1; otherwise the result is the
// number of rows written. The caller's info must have room for the 2^bpp table entries.
VT_EXPORT int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage)
{
    BitmapObject* bm = findBitmap(hbm);
    if (!bm || !bm->surface || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    const Surface& s = *bm->surface;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        // Only the header is asked for.
        h.biWidth = s.width;
        h.biHeight = s.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(s.bpp);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(((s.width * s.bpp + 31) / 32) * 4 * s.height);
        h.biClrUsed = 0;
        return 1;
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return 0;
    h.biWidth = s.width;
    if (h.biHeight == 0)
        h.biHeight = s.height;
    // Only the sign of the caller's height counts, as the wish for top-down rows. The size is
    // replaced by the bitmap's own, so -1 on a bitmap 100 high becomes -100.
    const bool topDown = h.biHeight < 0;
    h.biHeight = topDown ? -s.height : s.height;
    h.biPlanes = 1;
    if (h.biCompression != BI_BITFIELDS)
        h.biCompression = BI_RGB;
    const int stride = ((s.width * bpp + 31) / 32) * 4;
    h.biSizeImage = static_cast<DWORD>(stride * s.height);
    // The colour table: the bitmap's own at its depth, else a standard one.
    std::vector<COLORREF> table;
    if (bpp <= 8) {
        if (s.bpp == bpp && (!s.colors.empty() || s.systemPalette)) {
            table = s.colorTable();
        } else if (bpp == 1) {
            table = {RGB(0, 0, 0), RGB(255, 255, 255)};
        } else if (bpp == 4) {
            table = {RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0), RGB(0, 0, 128), RGB(128, 0, 128),
                RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),
                RGB(255, 255, 0), RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
        } else {
            DeviceContext* dc = findDc(hdc);
            PaletteObject& p = dc ? paletteOf(*dc) : *findPalette(defaultPalette());
            for (const PALETTEENTRY& e : p.entries)
                table.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
        }
        // Brings the table to exactly 2^bpp entries, the missing ones black, so that a short
        // palette still fills the whole table the caller gets.
        table.resize(size_t(1) << bpp, 0);
        h.biClrUsed = 0;
        if (usage == DIB_PAL_COLORS) {
            auto* idx = reinterpret_cast<uint16_t*>(info->bmiColors);
            for (size_t i = 0; i < table.size(); ++i)
                idx[i] = static_cast<uint16_t>(i);
        } else {
            for (size_t i = 0; i < table.size(); ++i)
                info->bmiColors[i] = RGBQUAD {GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
        }
    } else if (h.biCompression == BI_BITFIELDS) {
        auto* masks = reinterpret_cast<DWORD*>(info->bmiColors);
        if (bpp == 16)
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        else
            masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
        h.biCompression = BI_BITFIELDS;
    }
    if (!bits)
        return 1;
    const int first = static_cast<int>(start);
    const int n = std::min<int>(static_cast<int>(lines), s.height - first);
    if (n <= 0)
        return 0;
    // Describes the wanted format for rawOf and is never allocated; the pixels go directly into
    // the caller's buffer.
    Surface out;
    out.bpp = bpp;
    out.width = s.width;
    out.height = s.height;
    out.stride = stride;
    for (COLORREF c : table)
        out.colors.push_back(RGBQUAD {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    if (bpp == 16)
        out.masks[0] = 0x7C00, out.masks[1] = 0x03E0, out.masks[2] = 0x001F;
    if (bpp == 32)
        out.masks[0] = 0xFF0000, out.masks[1] = 0x00FF00, out.masks[2] = 0x0000FF;
    const bool sameRaw = s.bpp == bpp && s.colorTable() == table && !s.mono;
    std::vector<uint32_t> lut;
    // Up to 8 bits there are at most 256 stored values, so each is converted once here instead of
    // once per pixel. A value beyond the source's colour table becomes black.
    if (!sameRaw && s.bpp <= 8) {
        const std::vector<COLORREF> t = s.colorTable();
        for (size_t i = 0; i < (size_t(1) << s.bpp); ++i)
            lut.push_back(out.rawOf(s.mono ? ((i & 1) ? RGB(255, 255, 255) : 0) : (i < t.size() ? t[i] : 0)));
    }
    auto* dst = static_cast<uint8_t*>(bits);
    for (int k = 0; k < n; ++k) {
        // DIB row (first + k), counted from the first stored row.
        const int dibRow = first + k;
        // The buffer begins with row first, not row 0. For a bottom-up result row 0 is the lowest
        // line: with a height of 100, DIB row 0 reads y 99.
        const int y = topDown ? dibRow : s.height - 1 - dibRow;
        uint8_t* row = dst + static_cast<size_t>(k) * stride;
        for (int x = 0; x < s.width; ++x) {
            const uint32_t raw = s.get(x, y);
            const uint32_t v = sameRaw ? raw : (!lut.empty() ? lut[raw] : out.rawOf(s.colorOf(raw)));
            switch (bpp) {
            case 1: {
                const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
                // The leftmost pixel is the highest bit: x 10 is bit 0x20 of byte 1. Bits are
                // merged into the byte, so unused bits at the end of a row keep what the caller
                // had there.
                row[x >> 3] = (v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
                break;
            }
            case 4:
                row[x >> 1]
                    = (x & 1) ? ((row[x >> 1] & 0xF0) | (v & 0x0F)) : ((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
                break;
            case 8:
                row[x] = static_cast<uint8_t>(v);
                break;
            case 16:
                row[2 * x] = static_cast<uint8_t>(v), row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                break;
            case 24:
                row[3 * x] = static_cast<uint8_t>(v), row[3 * x + 1] = static_cast<uint8_t>(v >> 8),
                        row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
                break;
            default:
                reinterpret_cast<uint32_t*>(row)[x] = v & 0x00FFFFFF;
                break;
            }
        }
    }
    return n;
}

VT_EXPORT UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors)
{
    Surface* s = selectedSurface(hdc);
    if (!s || !s->dibSection || !colors || start >= s->colors.size())
        return 0;
    // start is already known to be below the table size, so the subtraction can't wrap. From 256
    // entries with start 250 and count 10, 6 are copied.
    const UINT n = std::min<UINT>(count, static_cast<UINT>(s->colors.size()) - start);
    std::memcpy(colors, s->colors.data() + start, n * sizeof(RGBQUAD));
    return n;
}

VT_EXPORT UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors)
{
    // The new colours apply to the stored pixel values as they are; no pixel is rewritten.
    Surface* s = selectedSurface(hdc);
    if (!s || !s->dibSection || !colors || start >= s->colors.size())
        return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(s->colors.size()) - start);
    std::memcpy(s->colors.data() + start, colors, n * sizeof(RGBQUAD));
    return n;
}

// Copies from the top row down in the stored format, without conversion, and returns the bytes
// written.
VT_EXPORT LONG GetBitmapBits(HBITMAP hbm, LONG size, LPVOID bits)
{
    BitmapObject* bm = findBitmap(hbm);
    if (!bm || !bm->surface || !bits || size <= 0)
        return 0;
    const Surface& s = *bm->surface;
    // Rows of device-dependent bits are padded to 16 bits.
    const size_t rowBytes = ((static_cast<size_t>(s.width) * s.bpp + 15) / 16) * 2;
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(bits);
    for (int y = 0; y < s.height && done < static_cast<size_t>(size); ++y) {
        // The last row may be cut: with 32-byte rows and a size of 40, the second row gives 8
        // bytes and the loop ends.
        const size_t n = std::min(rowBytes, static_cast<size_t>(size) - done);
        std::memcpy(out + done, s.row(y), n);
        done += n;
    }
    return static_cast<LONG>(done);
}
