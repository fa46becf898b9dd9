// Burning an overlay into the pixels of its image.
//
// The visible objects are drawn twice per band of image rows into memory
// pictures of the window layer: once in their colours (Draw with GOD_BURN,
// points in image pixels) and once as a mask (GOD_BURN | GOD_MASK: every pen
// and brush white on black).  A pixel the mask covers takes the colour of
// the first picture, written in the image's own type:
//
//   grey g = (77 R + 151 G + 28 B + 128) >> 8
//   IMC_GRAY, IMC_PALETTE (grey mode)   g
//   IMC_PALETTE (colour mode)           index of the nearest palette entry
//   IMC_RGB                             R, G, B
//   IMC_GRAY12                          (g * 257) >> 4       (0 .. 4095)
//   IMC_GRAY16                          g * 257
//   IMC_FLOAT                           g * (high - low) / 255 + low
//   IMC_RGB36                           c * 16 + c / 16 per channel
//   IMC_RGB48                           c * 257 per channel
//   IMC_BILEVEL, type 7                 never burnt
//
// Every band is rendered before the first pixel changes: the covered pixels
// are kept as runs with their colours (BurnPlan), so a band that cannot be
// drawn leaves the image untouched and the overlay with its objects.  Then
// an undo state of the changed rows is saved, one read-write area over them
// is opened and the runs are written by the type's row writer.  A band's
// pictures stay within 1 MiB at the screen's depth, as they always have.
#include "burn_internal.h"

#include "ksovr50/graphtext.h"
#include "ksovr50/ovrstorage.h"

#include "corimg.h"
#include "corimg_guards.h"
#include "vtutil/errors.h"

#include <vtsys/windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ksovr {

int bandRowsFor(int width, int bytesPerPixel)
{
    if (width <= 0 || bytesPerPixel <= 0)
        return 1;
    const int rows = 1048576 / width / bytesPerPixel;
    return rows > 0 ? rows : 1;
}

int bandCountFor(int height, int bandRows)
{
    if (height <= 0 || bandRows <= 0)
        return 0;
    return (height + bandRows - 1) / bandRows;
}

uint8_t nearestPaletteIndex(const uint8_t* palette, uint32_t rgb)
{
    const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const int dr = palette[3 * i] - r, dg = palette[3 * i + 1] - g, db = palette[3 * i + 2] - b;
        const long d = static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

namespace {

// ---- Converters: one plain loop per image type --------------------------

inline unsigned red(uint32_t c)
{
    return (c >> 16) & 0xFF;
}
inline unsigned green(uint32_t c)
{
    return (c >> 8) & 0xFF;
}
inline unsigned blue(uint32_t c)
{
    return c & 0xFF;
}

void toGray8(const uint32_t* c, size_t n, uint8_t* out, const BurnContext&)
{
    for (size_t k = 0; k < n; ++k)
        out[k] = static_cast<uint8_t>(greyOf(c[k]));
}

void toPalette(const uint32_t* c, size_t n, uint8_t* out, const BurnContext& ctx)
{
    if (ctx.paletteGrey || !ctx.palette || !ctx.nearest) {
        toGray8(c, n, out, ctx);
        return;
    }
    for (size_t k = 0; k < n; ++k) {
        const uint32_t rgb = c[k] & 0xFFFFFFu;
        auto [it, fresh] = ctx.nearest->try_emplace(rgb, 0);
        if (fresh)
            it->second = nearestPaletteIndex(ctx.palette, rgb);
        out[k] = it->second;
    }
}

void toRgb(const uint32_t* c, size_t n, uint8_t* out, const BurnContext&)
{
    for (size_t k = 0; k < n; ++k) {
        out[3 * k] = static_cast<uint8_t>(red(c[k]));
        out[3 * k + 1] = static_cast<uint8_t>(green(c[k]));
        out[3 * k + 2] = static_cast<uint8_t>(blue(c[k]));
    }
}

void toGray12(const uint32_t* c, size_t n, uint8_t* out, const BurnContext&)
{
    auto* p = reinterpret_cast<uint16_t*>(out);
    for (size_t k = 0; k < n; ++k)
        p[k] = static_cast<uint16_t>((greyOf(c[k]) * 257u) >> 4);
}

void toGray16(const uint32_t* c, size_t n, uint8_t* out, const BurnContext&)
{
    auto* p = reinterpret_cast<uint16_t*>(out);
    for (size_t k = 0; k < n; ++k)
        p[k] = static_cast<uint16_t>(greyOf(c[k]) * 257u);
}

void toFloat(const uint32_t* c, size_t n, uint8_t* out, const BurnContext& ctx)
{
    auto* p = reinterpret_cast<float*>(out);
    for (size_t k = 0; k < n; ++k)
        p[k] = static_cast<float>(greyOf(c[k]) * ctx.floatScale + ctx.floatMin);
}

void toRgb36(const uint32_t* c, size_t n, uint8_t* out, const BurnContext&)
{
    auto* p = reinterpret_cast<uint16_t*>(out);
    auto widen = [](unsigned v) { return static_cast<uint16_t>(v * 16u + v / 16u); };
    for (size_t k = 0; k < n; ++k) {
        p[3 * k] = widen(red(c[k]));
        p[3 * k + 1] = widen(green(c[k]));
        p[3 * k + 2] = widen(blue(c[k]));
    }
}

void toRgb48(const uint32_t* c, size_t n, uint8_t* out, const BurnContext&)
{
    auto* p = reinterpret_cast<uint16_t*>(out);
    for (size_t k = 0; k < n; ++k) {
        p[3 * k] = static_cast<uint16_t>(red(c[k]) * 257u);
        p[3 * k + 1] = static_cast<uint16_t>(green(c[k]) * 257u);
        p[3 * k + 2] = static_cast<uint16_t>(blue(c[k]) * 257u);
    }
}

} // namespace

BurnWriter burnWriterFor(int imageType)
{
    switch (imageType) {
    case IMC_GRAY:
        return {&toGray8, 1};
    case IMC_PALETTE:
        return {&toPalette, 1};
    case IMC_RGB:
        return {&toRgb, 3};
    case IMC_GRAY12:
        return {&toGray12, 2};
    case IMC_FLOAT:
        return {&toFloat, 4};
    case IMC_GRAY16:
        return {&toGray16, 2};
    case IMC_RGB36:
        return {&toRgb36, 6};
    case IMC_RGB48:
        return {&toRgb48, 6};
    default:
        return {};
    }
}

namespace {

// ---- Rendering ----------------------------------------------------------

// An object to draw with the image rows and columns it can touch
// (inclusive, within the image).
struct Drawable {
    CkGraphObj* obj;
    int top;
    int bottom;
    int left;
    int right;
};

void unite(CRect& extent, const RECT& r)
{
    CRect n(r);
    n.NormalizeRect();
    CRect out;
    out.UnionRect(extent, n);
    extent = out;
}

// The rows an object can touch: its bound rectangle with the extents of its
// line endings, widened by half its pen, with its label's rectangle.  Two
// more rows each way cover the inclusive and exclusive edges of the shapes.
} // namespace

CRect drawnExtentOf(CkGraphObj& obj)
{
    CRect extent = obj.GetBoundRect();
    extent.NormalizeRect();
    const int handles = obj.GetHandleCount();
    if (handles >= 2) {
        RECT e {};
        if (CkGraphObj::DrawLineEnd(
                obj.GetLineEnding(0), obj.GetHandlePoint(1), obj.GetHandlePoint(2), &e, nullptr, 1.0f))
            unite(extent, e);
        e = RECT {};
        if (CkGraphObj::DrawLineEnd(
                obj.GetLineEnding(1), obj.GetHandlePoint(handles), obj.GetHandlePoint(handles - 1), &e, nullptr, 1.0f))
            unite(extent, e);
    }
    const int half = (obj.GetPenWidth() + 1) / 2;
    extent.InflateRect(half + 2, half + 2);
    if (obj.IsStyle(GOS_LABEL_MASK))
        if (CkGraphObj* label = obj.GetLabelObj())
            unite(extent, label->GetBoundRect());
    return extent;
}

MemoryPicture::MemoryPicture(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    BITMAPINFO info {};
    info.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    m_dc = CreateCompatibleDC(nullptr);
    if (!m_dc)
        return;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits)
        return;
    m_old = SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<uint32_t*>(bits);
    m_width = width;
}

MemoryPicture::~MemoryPicture()
{
    if (m_dc && m_old)
        SelectObject(m_dc, m_old);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_dc)
        DeleteDC(m_dc);
}

namespace {

std::vector<Drawable> drawablesOf(CkGraphOverlay& overlay, int width, int height)
{
    std::vector<Drawable> out;
    for (CkGraphObj* obj : overlay.GetObjList()) {
        if (!obj || obj->IsCategory(CAT_SYSTEM) || !(obj->GetStyle() & GOS_VISIBLE))
            continue;
        const CRect e = drawnExtentOf(*obj);
        const int top = std::max<LONG>(e.top, 0);
        const int bottom = std::min<LONG>(e.bottom, height - 1);
        // Columns: the object is drawn even when its extent lies left or
        // right of the image (it may draw more than the extent says); only
        // the scan of the pictures is limited to the image.
        const int left = static_cast<int>(std::clamp<LONG>(e.left, 0, width - 1));
        const int right = static_cast<int>(std::clamp<LONG>(e.right, 0, width - 1));
        if (top <= bottom)
            out.push_back(Drawable {obj, top, bottom, left, right});
    }
    return out;
}

// Draws the band's objects into both pictures.  The mask colour is white
// for the whole pass, whatever a tool left in c_rgbMask.
void drawBand(const std::vector<const Drawable*>& objects, int top, MemoryPicture& colour, MemoryPicture& mask)
{
    struct MaskColour {
        COLORREF saved = CkGraphObj::c_rgbMask;
        MaskColour() { CkGraphObj::c_rgbMask = RGB(255, 255, 255); }
        ~MaskColour() { CkGraphObj::c_rgbMask = saved; }
    } white;
    SetWindowOrgEx(colour.dc(), 0, top, nullptr);
    SetWindowOrgEx(mask.dc(), 0, top, nullptr);
    CDC colourDc(colour.dc());
    CDC maskDc(mask.dc());
    for (const Drawable* d : objects) {
        d->obj->Draw(&colourDc, GOD_BURN);
        d->obj->Draw(&maskDc, GOD_BURN | GOD_MASK);
    }
    SetWindowOrgEx(colour.dc(), 0, 0, nullptr);
    SetWindowOrgEx(mask.dc(), 0, 0, nullptr);
}

// Appends the covered runs of columns [from, to) of one picture row to the
// plan, their pixels converted to the image's type.
void collectRow(const uint32_t* mask, const uint32_t* colour, int from, int to, const BurnWriter& writer,
    const BurnContext& ctx, BurnPlan& plan)
{
    const size_t bytes = static_cast<size_t>(writer.pixelBytes);
    int x = from;
    while (x < to) {
        while (x < to && !(mask[x] & 0xFFFFFFu))
            ++x;
        if (x == to)
            break;
        const int start = x;
        while (x < to && (mask[x] & 0xFFFFFFu))
            ++x;
        const size_t at = plan.pixels.size(), n = static_cast<size_t>(x - start);
        plan.runs.push_back(BurnRun {start, x - start, at});
        plan.pixels.resize(at + n * bytes);
        writer.convert(colour + start, n, plan.pixels.data() + at, ctx);
    }
}

// The band pictures, made once for the full bands (and once more for a
// shorter last band) and cleared to black before each band, as a fresh
// picture is.
struct BandPictures {
    std::unique_ptr<MemoryPicture> colour;
    std::unique_ptr<MemoryPicture> mask;
    int rows = 0;

    bool prepare(int width, int bandRows)
    {
        if (bandRows != rows || !colour || !mask) {
            colour.reset();
            mask.reset();
            colour = std::make_unique<MemoryPicture>(width, bandRows);
            mask = std::make_unique<MemoryPicture>(width, bandRows);
            rows = bandRows;
            // Fresh bits are black already.
            return colour->ready() && mask->ready();
        }
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(bandRows) * sizeof(uint32_t);
        std::memset(colour->row(0), 0, bytes);
        std::memset(mask->row(0), 0, bytes);
        return true;
    }
};

// Renders every band; false when a band's pictures cannot be made (the plan
// is then incomplete and must not be written).
bool renderPlan(CkGraphOverlay& overlay, int width, int height, int bandRows, const BurnWriter& writer,
    const BurnContext& ctx, BurnPlan& plan)
{
    plan = BurnPlan {};
    plan.pixelBytes = writer.pixelBytes;
    plan.width = width;
    plan.height = height;
    plan.rows.assign(static_cast<size_t>(height) + 1, 0);
    const std::vector<Drawable> drawables = drawablesOf(overlay, width, height);
    // Per row the columns some object can touch, [spanFrom, spanTo); rows
    // no object touches (spanFrom >= spanTo) are never scanned.
    std::vector<int> spanFrom(static_cast<size_t>(height), width);
    std::vector<int> spanTo(static_cast<size_t>(height), 0);
    size_t reach = 0; // pixels the spans hold at most (a reserve for the plan)
    for (const Drawable& d : drawables)
        for (int y = d.top; y <= d.bottom; ++y) {
            int& from = spanFrom[static_cast<size_t>(y)];
            int& to = spanTo[static_cast<size_t>(y)];
            from = std::min(from, d.left);
            to = std::max(to, d.right + 1);
        }
    for (int y = 0; y < height; ++y)
        if (spanFrom[static_cast<size_t>(y)] < spanTo[static_cast<size_t>(y)])
            reach += static_cast<size_t>(spanTo[static_cast<size_t>(y)] - spanFrom[static_cast<size_t>(y)]);
    // Address space only: pages are touched as pixels are stored.
    plan.pixels.reserve(std::min<size_t>(reach, size_t {1} << 26) * static_cast<size_t>(writer.pixelBytes));
    std::vector<const Drawable*> inBand;
    BandPictures pictures;
    const int bands = bandCountFor(height, bandRows);
    for (int k = 0; k < bands; ++k) {
        const int top = k * bandRows;
        const int bottom = std::min(top + bandRows - 1, height - 1);
        inBand.clear();
        for (const Drawable& d : drawables)
            if (d.top <= bottom && d.bottom >= top)
                inBand.push_back(&d);
        if (inBand.empty()) {
            for (int y = top; y <= bottom; ++y)
                plan.rows[static_cast<size_t>(y)] = static_cast<uint32_t>(plan.runs.size());
            continue;
        }
        const int rows = bottom - top + 1;
        if (!pictures.prepare(width, rows))
            return false;
        const MemoryPicture& colour = *pictures.colour;
        const MemoryPicture& mask = *pictures.mask;
        drawBand(inBand, top, *pictures.colour, *pictures.mask);
        for (int y = top; y <= bottom; ++y) {
            plan.rows[static_cast<size_t>(y)] = static_cast<uint32_t>(plan.runs.size());
            const int from = spanFrom[static_cast<size_t>(y)], to = spanTo[static_cast<size_t>(y)];
            if (from >= to)
                continue;
            const size_t before = plan.runs.size();
            collectRow(mask.row(y - top), colour.row(y - top), from, to, writer, ctx, plan);
            if (plan.runs.size() != before) {
                if (plan.firstRow < 0)
                    plan.firstRow = y;
                plan.lastRow = y;
            }
        }
    }
    plan.rows[static_cast<size_t>(height)] = static_cast<uint32_t>(plan.runs.size());
    return true;
}

int screenBytesPerPixel()
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 4;
    const int bits = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    const int b = (bits + 4) / 8;
    return b > 0 ? b : 4;
}

// What the writers of the image's type need, read before anything changes.
bool contextOf(CORIMG image, int type, BurnContext& ctx, std::vector<uint8_t>& palette)
{
    if (type == IMC_FLOAT) {
        double range[2] = {0, 0};
        if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) != 0)
            return false;
        ctx.floatMin = range[0];
        ctx.floatScale = (range[1] - range[0]) * (1.0 / 255.0);
    } else if (type == IMC_PALETTE) {
        LONG greyMode = 1;
        if (CorImgControl(image, COR_CTL_PALETTE_MODE, 0, 0, &greyMode) != 0)
            greyMode = 1;
        ctx.paletteGrey = greyMode != 0;
        if (!ctx.paletteGrey) {
            palette.assign(768, 0);
            if (CorImgControl(image, COR_CTL_PALETTE, 0, 0, palette.data()) != 0)
                return false;
            ctx.palette = palette.data();
        }
    }
    return true;
}

// Writes the plan into the image: an undo state of the changed rows first,
// then one area over them.  False (nothing written) when the area cannot
// be opened.
bool writePlan(CORIMG image, const BurnPlan& plan)
{
    if (plan.firstRow < 0)
        return true;
    const size_t bytes = static_cast<size_t>(plan.pixelBytes);
    const RECT rows {0, plan.firstRow, plan.width - 1, plan.lastRow};
    const LONG undo = CorImgUndoSave(image, &rows, 0);
    corimg::AreaOwner area(CorImgOpenArea(image, COR_ACCESS_READWRITE, &rows));
    if (!area) {
        if (undo > 0)
            CorImgUndoFree(image, undo);
        return false;
    }
    if (undo > 0)
        CorImgUndoSetCurrent(undo);
    for (int y = plan.firstRow; y <= plan.lastRow; ++y) {
        const uint32_t from = plan.rows[static_cast<size_t>(y)], to = plan.rows[static_cast<size_t>(y) + 1];
        if (from == to)
            continue;
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area.get(), y - plan.firstRow));
        if (!row)
            continue;
        for (uint32_t i = from; i < to; ++i) {
            const BurnRun& run = plan.runs[i];
            std::memcpy(row + static_cast<size_t>(run.x) * bytes, plan.pixels.data() + run.at,
                static_cast<size_t>(run.n) * bytes);
        }
    }
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return true;
}

} // namespace

} // namespace ksovr

using namespace ksovr;

KSOVR_API BOOL PfxDoBurnOverlay(int image, CkGraphOverlay* overlay)
try {
    if (!overlay)
        return FALSE;
    WORD size[2] = {0, 0};
    LONG type = -1;
    if (CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0 || CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0)
        return FALSE;
    const int width = size[0], height = size[1];
    // A type without a writer keeps its pixels and the overlay its objects:
    // removing them would lose what was never burnt.
    const BurnWriter writer = burnWriterFor(type);
    if (!writer.convert || width <= 0 || height <= 0)
        return FALSE;
    BurnContext ctx;
    std::vector<uint8_t> palette;
    std::unordered_map<uint32_t, uint8_t> nearest;
    ctx.nearest = &nearest;
    if (!contextOf(image, type, ctx, palette))
        return FALSE;

    vtutil::WaitCursor wait;
    overlay->Deselect(nullptr); // no handles in the pictures
    BurnPlan plan;
    if (!renderPlan(*overlay, width, height, bandRowsFor(width, screenBytesPerPixel()), writer, ctx, plan))
        return FALSE;
    if (!writePlan(image, plan))
        return FALSE;
    overlay->RemoveObj(nullptr);
    if (HWND view = overlay->GetOwnerHwnd(); view && IsWindow(view))
        InvalidateRect(view, nullptr, FALSE);
    return TRUE;
} catch (...) {
    // An object that could not draw (out of memory): nothing was written.
    return FALSE;
}
