// Image lists.  A list keeps its images side by side in one 32-bit surface
// (plain colours) and, with ILC_MASK, their masks in a monochrome one
// (1 = transparent), each shared with a bitmap object so that
// ImageList_GetImageInfo can hand out bitmaps that callers select and blit.
//
// Drawing composes the pixels first (background colour, blend with the
// foreground colour) and then goes through the context's own blits, as the
// system this code was written for does: a transparent image is the mask
// ANDed in (the opaque part turns black) and the image, black where
// transparent, ORed on top.  Mapping modes, clipping, palettes, printers
// and metafile recording thus behave as for any other blit.
#include "gdi_internal.h"
#include "id_table.h"
#include "vtsys/imagelist.h"
#include "vtsys/winuser.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace vtsys::gdi {

namespace {

// Images of one list are limited so that a row of them stays well inside
// what a surface may hold, and a count asked for is refused before any
// memory is taken for it.
constexpr int kMaxSide = 4096;
constexpr int kMaxImages = 65536;
constexpr size_t kMaxPixels = size_t(1) << 26;

struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    COLORREF background = CLR_NONE;
    int count = 0;
    // Colours as COLORREF, image after image (cx * cy each, rows top
    // first), so that an image added at the end leaves the others where
    // they are.  mask: 1 = transparent, same layout (empty without
    // ILC_MASK).
    std::vector<COLORREF> pixels;
    std::vector<uint8_t> mask;
    // Bitmaps handed out by ImageList_GetImageInfo, made on demand and
    // brought up to date there.
    uint32_t imageBitmap = 0;
    uint32_t maskBitmap = 0;

    bool hasMask() const { return (flags & ILC_MASK) != 0; }
    size_t at(int image, int x, int y) const { return (static_cast<size_t>(image) * cy + y) * cx + x; }
};

// Lists live in a table of their own; their ids sit above the kernel
// handles' and the drawing objects' ranges, so a list handle given to
// another kind of call finds nothing.
using ListTable = IdTable<std::unique_ptr<ImageList>>;

ListTable& lists()
{
    static auto* t = new ListTable(0x40000000u, 0x7FFFFFECu, 4); // lists may be destroyed from static destructors
    return *t;
}

ImageList* findList(HIMAGELIST handle)
{
    return lists().find(vtHandleId(handle));
}

// Rebuilds the pixel rows for a new image count, keeping images
// [0, keep) and shifting those from `from` onwards to `to`.
bool relayout(ImageList& list, int newCount, int keep, int from, int to)
{
    if (newCount < 0 || newCount > kMaxImages || static_cast<size_t>(newCount) * list.cx * list.cy > kMaxPixels)
        return false;
    const size_t block = static_cast<size_t>(list.cx) * list.cy;
    // Images added or dropped at the end: the others stay in place (the
    // rows grow as a vector does, not image by image).
    if (keep >= std::min(newCount, list.count) && (from >= list.count || newCount <= keep)) {
        try {
            list.pixels.resize(static_cast<size_t>(newCount) * block, RGB(0, 0, 0));
            if (list.hasMask())
                list.mask.resize(list.pixels.size(), 1);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Images kept past the old end come back black and transparent.
        std::fill(list.pixels.begin() + static_cast<std::ptrdiff_t>(std::min(newCount, list.count) * block),
            list.pixels.end(), RGB(0, 0, 0));
        if (list.hasMask())
            std::fill(list.mask.begin() + static_cast<std::ptrdiff_t>(std::min(newCount, list.count) * block),
                list.mask.end(), uint8_t(1));
        list.count = newCount;
        return true;
    }
    std::vector<COLORREF> pixels;
    std::vector<uint8_t> mask;
    try {
        pixels.assign(static_cast<size_t>(newCount) * list.cx * list.cy, RGB(0, 0, 0));
        if (list.hasMask())
            mask.assign(pixels.size(), 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto move = [&](int src, int dst) {
        const size_t s = list.at(src, 0, 0);
        const size_t d = static_cast<size_t>(dst) * block;
        std::copy_n(list.pixels.begin() + static_cast<std::ptrdiff_t>(s), block,
            pixels.begin() + static_cast<std::ptrdiff_t>(d));
        if (list.hasMask())
            std::copy_n(list.mask.begin() + static_cast<std::ptrdiff_t>(s), block,
                mask.begin() + static_cast<std::ptrdiff_t>(d));
    };
    for (int i = 0; i < std::min({keep, newCount, list.count}); ++i)
        move(i, i);
    for (int i = from; i < list.count && to + (i - from) < newCount; ++i)
        if (to + (i - from) >= 0)
            move(i, to + (i - from));
    list.pixels = std::move(pixels);
    list.mask = std::move(mask);
    list.count = newCount;
    return true;
}

// The colour of a bitmap's pixel and whether it counts as set in a mask
// (1 of a monochrome bitmap, white of a colour one).
struct BitmapReader {
    const Surface* surface = nullptr;
    bool valid() const { return surface && surface->width > 0 && surface->height > 0; }
    bool inside(int x, int y) const { return x < surface->width && y < surface->height; }
    COLORREF color(int x, int y) const { return surface->colorOf(surface->get(x, y)) & 0x00FFFFFF; }
    bool maskSet(int x, int y) const
    {
        if (surface->mono)
            return (surface->get(x, y) & 1u) != 0;
        return color(x, y) == RGB(255, 255, 255);
    }
};

BitmapReader readerOf(HBITMAP bitmap)
{
    BitmapObject* bm = findBitmap(bitmap);
    return BitmapReader {bm ? bm->surface.get() : nullptr};
}

// A plain 32-bit surface (a byte each for red, green and blue, no palette
// and no snapping to standard colours): its colours are read straight
// from the rows.
bool plain32(const Surface& s)
{
    return s.bpp == 32 && !s.mono && !s.systemPalette && !s.sixteenColours && s.masks[0] == 0xFF0000u
        && s.masks[1] == 0x00FF00u && s.masks[2] == 0x0000FFu;
}

// Copies images [first, first + n) of the bitmaps into list images from
// `index` on.  Pixels outside the source bitmap are black and, with a
// mask, transparent.
void copyImages(
    ImageList& list, int index, int n, const BitmapReader& image, const BitmapReader* mask, const COLORREF* maskColour)
{
    const bool direct = plain32(*image.surface);
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < list.cy; ++y) {
            const uint32_t* row = direct && y < image.surface->height
                ? reinterpret_cast<const uint32_t*>(image.surface->row(y))
                : nullptr;
            for (int x = 0; x < list.cx; ++x) {
                const int sx = i * list.cx + x;
                const size_t d = list.at(index + i, x, y);
                if (!image.inside(sx, y)) {
                    list.pixels[d] = RGB(0, 0, 0);
                    if (list.hasMask())
                        list.mask[d] = 1;
                    continue;
                }
                COLORREF c
                    = row ? RGB((row[sx] >> 16) & 0xFF, (row[sx] >> 8) & 0xFF, row[sx] & 0xFF) : image.color(sx, y);
                bool transparent = false;
                if (maskColour)
                    transparent = c == (*maskColour & 0x00FFFFFF);
                else if (mask && mask->valid())
                    transparent = mask->inside(sx, y) && mask->maskSet(sx, y);
                if (list.hasMask()) {
                    list.mask[d] = transparent ? 1 : 0;
                    // The colour keyed out is stored black, so that ORing the
                    // image over the masked destination leaves it there.
                    if (transparent && maskColour)
                        c = RGB(0, 0, 0);
                }
                list.pixels[d] = c;
            }
        }
}

int addImages(HIMAGELIST handle, HBITMAP image, HBITMAP mask, const COLORREF* maskColour)
{
    ImageList* list = findList(handle);
    const BitmapReader src = readerOf(image);
    if (!list || !src.valid())
        return -1;
    const int n = src.surface->width / list->cx;
    if (n <= 0 || list->count + n > kMaxImages)
        return -1;
    const int first = list->count;
    if (!relayout(*list, first + n, first, first, first))
        return -1;
    const BitmapReader m = readerOf(mask);
    copyImages(*list, first, n, src, &m, maskColour);
    return first;
}

// A 32-bit top-down DIB of w x h pixels.
struct Dib {
    Dib(int w, int h)
        : width(w)
        , height(h)
        , info(vtsysTopDown32(w, h))
        , bits(static_cast<size_t>(w) * h)
    {
    }
    void set(int x, int y, COLORREF c)
    {
        bits[static_cast<size_t>(y) * width + x]
            = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    BOOL draw(HDC dc, int x, int y, DWORD rop) const
    {
        return StretchDIBits(dc, x, y, width, height, 0, 0, width, height, bits.data(), &info, DIB_RGB_COLORS, rop) != 0
            ? TRUE
            : FALSE;
    }
    int width;
    int height;
    BITMAPINFO info;
    std::vector<uint32_t> bits;
};

// Mixes a colour with `parts` quarters of another, rounding to nearest.
COLORREF blend(COLORREF c, COLORREF with, int parts)
{
    const auto mix = [&](int a, int b) { return (a * (4 - parts) + b * parts + 2) / 4; };
    return RGB(
        mix(GetRValue(c), GetRValue(with)), mix(GetGValue(c), GetGValue(with)), mix(GetBValue(c), GetBValue(with)));
}

BOOL drawImage(
    HIMAGELIST handle, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg, UINT style)
{
    ImageList* list = findList(handle);
    if (!list || index < 0 || index >= list->count || !findDc(hdc))
        return FALSE;
    const int w = dx > 0 ? std::min(dx, list->cx) : list->cx;
    const int h = dy > 0 ? std::min(dy, list->cy) : list->cy;
    if (dx < 0 || dy < 0)
        return FALSE;
    const bool masked = list->hasMask() && !(style & ILD_IMAGE);
    const auto transparentAt = [&](int px, int py) { return masked && list->mask[list->at(index, px, py)] != 0; };

    Dib out(w, h);
    if (style & ILD_MASK) {
        // Black where the image is opaque, white where it is transparent.
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                out.set(px, py, transparentAt(px, py) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        return out.draw(hdc, x, y, SRCCOPY);
    }

    if (bk == CLR_DEFAULT)
        bk = list->background;
    if (style & ILD_TRANSPARENT)
        bk = CLR_NONE;
    int parts = 0;
    if (style & ILD_BLEND50)
        parts = 2;
    else if (style & ILD_BLEND25)
        parts = 1;
    if (fg == CLR_NONE)
        parts = 0;
    else if (fg == CLR_DEFAULT)
        fg = GetSysColor(COLOR_HIGHLIGHT);
    fg &= 0x00FFFFFF;

    const bool seeThrough = masked && bk == CLR_NONE;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            COLORREF c = list->pixels[list->at(index, px, py)];
            if (transparentAt(px, py))
                c = seeThrough ? RGB(0, 0, 0) : (bk & 0x00FFFFFF);
            else if (parts)
                c = blend(c, fg, parts);
            out.set(px, py, c);
        }
    if (!seeThrough)
        return out.draw(hdc, x, y, SRCCOPY);
    Dib andMask(w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            andMask.set(px, py, transparentAt(px, py) ? RGB(255, 255, 255) : RGB(0, 0, 0));
    if (!andMask.draw(hdc, x, y, SRCAND))
        return FALSE;
    return out.draw(hdc, x, y, SRCPAINT);
}

// The bitmap object of an id, made anew when it is missing (never handed
// out yet, or deleted by a caller).
BitmapObject* bitmapOf(uint32_t& id, bool mono)
{
    if (GdiObject* o = findObject(id); o && o->kind == ObjectKind::Bitmap)
        return static_cast<BitmapObject*>(o);
    auto bm = std::make_unique<BitmapObject>();
    bm->surface = std::make_shared<Surface>();
    if (mono) {
        bm->surface->mono = true;
        bm->surface->colors = {RGBQUAD {0, 0, 0, 0}, RGBQUAD {255, 255, 255, 0}};
    }
    BitmapObject* raw = bm.get();
    id = addObject(std::move(bm));
    return raw;
}

// Brings the handed-out bitmaps up to date with the list's pixels.  An
// empty list gives 1 x 1 bitmaps (a surface has at least one pixel).
bool publish(ImageList& list)
{
    const int w = std::max(1, list.count * list.cx);
    BitmapObject* image = bitmapOf(list.imageBitmap, false);
    auto s = std::make_shared<Surface>();
    if (!s->allocate(w, list.cy, 32, true))
        return false;
    for (int y = 0; y < list.cy; ++y)
        for (int x = 0; x < list.count * list.cx; ++x)
            s->set(x, y, s->rawOf(list.pixels[list.at(x / list.cx, x % list.cx, y)]));
    image->surface = std::move(s);
    if (!list.hasMask())
        return true;
    BitmapObject* mask = bitmapOf(list.maskBitmap, true);
    auto m = std::make_shared<Surface>();
    m->mono = true;
    m->colors = {RGBQUAD {0, 0, 0, 0}, RGBQUAD {255, 255, 255, 0}};
    if (!m->allocate(w, list.cy, 1, true))
        return false;
    for (int y = 0; y < list.cy; ++y)
        for (int x = 0; x < list.count * list.cx; ++x)
            m->set(x, y, list.mask[list.at(x / list.cx, x % list.cx, y)]);
    mask->surface = std::move(m);
    return true;
}

bool validFlags(UINT flags)
{
    switch (flags & 0xFE) {
    case ILC_COLOR:
    case ILC_COLOR4:
    case ILC_COLOR8:
    case ILC_COLOR16:
    case ILC_COLOR24:
    case ILC_COLOR32:
    case ILC_COLORDDB:
        return true;
    default:
        return false;
    }
}

} // namespace

} // namespace vtsys::gdi

using namespace vtsys::gdi;

VT_EXPORT HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide || !validFlags(flags))
        return nullptr;
    try {
        auto list = std::make_unique<ImageList>();
        list->cx = cx;
        list->cy = cy;
        list->flags = flags;
        return vtHandleFromId<HIMAGELIST>(lists().add(std::move(list)));
    } catch (...) {
        return nullptr;
    }
}

VT_EXPORT BOOL ImageList_Destroy(HIMAGELIST handle)
{
    const std::unique_ptr<ImageList> doomed = lists().take(vtHandleId(handle));
    if (!doomed)
        return FALSE;
    for (uint32_t id : {doomed->imageBitmap, doomed->maskBitmap})
        if (GdiObject* o = findObject(id); o && o->kind == ObjectKind::Bitmap)
            removeObject(id);
    return TRUE;
}

VT_EXPORT int ImageList_GetImageCount(HIMAGELIST handle)
{
    const ImageList* list = findList(handle);
    return list ? list->count : 0;
}

VT_EXPORT BOOL ImageList_SetImageCount(HIMAGELIST handle, UINT count)
{
    ImageList* list = findList(handle);
    if (!list || count > static_cast<UINT>(kMaxImages))
        return FALSE;
    const int n = static_cast<int>(count);
    return relayout(*list, n, n, list->count, list->count) ? TRUE : FALSE;
}

VT_EXPORT int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    try {
        return addImages(list, image, mask, nullptr);
    } catch (...) {
        return -1;
    }
}

VT_EXPORT int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour)
{
    try {
        return addImages(list, image, nullptr, &maskColour);
    } catch (...) {
        return -1;
    }
}

VT_EXPORT BOOL ImageList_Replace(HIMAGELIST handle, int index, HBITMAP image, HBITMAP mask)
{
    ImageList* list = findList(handle);
    const BitmapReader src = readerOf(image);
    if (!list || index < 0 || index >= list->count || !src.valid())
        return FALSE;
    const BitmapReader m = readerOf(mask);
    copyImages(*list, index, 1, src, &m, nullptr);
    return TRUE;
}

VT_EXPORT BOOL ImageList_Remove(HIMAGELIST handle, int index)
{
    ImageList* list = findList(handle);
    if (!list || index < -1 || index >= list->count)
        return FALSE;
    if (index == -1)
        return relayout(*list, 0, 0, 0, 0) ? TRUE : FALSE;
    return relayout(*list, list->count - 1, index, index + 1, index) ? TRUE : FALSE;
}

VT_EXPORT BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    try {
        return drawImage(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
    } catch (...) {
        return FALSE;
    }
}

VT_EXPORT BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF background,
    COLORREF foreground, UINT style)
{
    try {
        return drawImage(list, index, dc, x, y, dx, dy, background, foreground, style);
    } catch (...) {
        return FALSE;
    }
}

VT_EXPORT BOOL ImageList_GetImageInfo(HIMAGELIST handle, int index, IMAGEINFO* info)
{
    ImageList* list = findList(handle);
    if (!list || !info || index < 0 || index >= list->count)
        return FALSE;
    try {
        if (!publish(*list))
            return FALSE;
    } catch (...) {
        return FALSE;
    }
    *info = IMAGEINFO {};
    info->hbmImage = vtHandleFromId<HBITMAP>(list->imageBitmap);
    info->hbmMask = list->hasMask() ? vtHandleFromId<HBITMAP>(list->maskBitmap) : nullptr;
    info->rcImage = RECT {index * list->cx, 0, (index + 1) * list->cx, list->cy};
    return TRUE;
}

VT_EXPORT BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy)
{
    const ImageList* list = findList(handle);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

VT_EXPORT BOOL ImageList_SetIconSize(HIMAGELIST handle, int cx, int cy)
{
    ImageList* list = findList(handle);
    if (!list || cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide)
        return FALSE;
    list->pixels.clear();
    list->mask.clear();
    list->count = 0;
    list->cx = cx;
    list->cy = cy;
    return TRUE;
}

VT_EXPORT COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF colour)
{
    ImageList* list = findList(handle);
    if (!list)
        return CLR_NONE;
    const COLORREF previous = list->background;
    list->background = colour == CLR_NONE ? CLR_NONE : (colour & 0x00FFFFFF);
    return previous;
}

VT_EXPORT COLORREF ImageList_GetBkColor(HIMAGELIST handle)
{
    const ImageList* list = findList(handle);
    return list ? list->background : CLR_NONE;
}

VT_EXPORT BOOL vtsysImageListGetPixels(HIMAGELIST handle, int first, int count, COLORREF* colours, BYTE* mask)
{
    const ImageList* list = findList(handle);
    if (!list || first < 0 || count < 0 || count > list->count - first)
        return FALSE;
    const size_t block = static_cast<size_t>(list->cx) * list->cy;
    const size_t from = static_cast<size_t>(first) * block, n = static_cast<size_t>(count) * block;
    if (colours)
        std::copy_n(list->pixels.begin() + static_cast<std::ptrdiff_t>(from), n, colours);
    if (mask) {
        if (list->hasMask())
            std::copy_n(list->mask.begin() + static_cast<std::ptrdiff_t>(from), n, mask);
        else
            std::fill_n(mask, n, BYTE(0));
    }
    return TRUE;
}

VT_EXPORT int vtsysImageListSetPixels(
    HIMAGELIST handle, int first, int count, const COLORREF* colours, const BYTE* mask)
{
    ImageList* list = findList(handle);
    if (!list || !colours || first < 0 || first > list->count || count <= 0 || count > kMaxImages - first)
        return -1;
    try {
        const int old = list->count;
        if (first + count > old && !relayout(*list, first + count, old, old, old))
            return -1;
    } catch (...) {
        return -1;
    }
    const size_t block = static_cast<size_t>(list->cx) * list->cy;
    const size_t at = static_cast<size_t>(first) * block, n = static_cast<size_t>(count) * block;
    for (size_t i = 0; i < n; ++i)
        list->pixels[at + i] = colours[i] & 0x00FFFFFF;
    if (list->hasMask()) {
        if (mask)
            for (size_t i = 0; i < n; ++i)
                list->mask[at + i] = mask[i] ? 1 : 0;
        else
            std::fill_n(list->mask.begin() + static_cast<std::ptrdiff_t>(at), n, uint8_t(0));
    }
    return first;
}
