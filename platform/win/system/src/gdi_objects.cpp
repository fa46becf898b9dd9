// The table of drawing objects, stock objects, pens, brushes, fonts and
// object selection.
#include "gdi_internal.h"

#include "backend.h"
#include "id_table.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace vtsys::gdi {
namespace {

// Ids of drawing objects start high so that a stray small integer passed as
// a handle is never taken for one.
constexpr uint32_t kFirstId = 0x00010000;

using ObjectTable = IdTable<std::unique_ptr<GdiObject>>;

// A function-local static, so the table is built on first use and is there even for code that runs
// during static initialisation.
ObjectTable& table()
{
    static auto* t = new ObjectTable(kFirstId, UINT32_MAX, 1); // outlives static destructors
    return *t;
}

} // namespace

// The table takes ownership; the id returned is what a handle carries from then on.
uint32_t addObject(std::unique_ptr<GdiObject> object)
{
    return table().add(std::move(object));
}

// The pointer is borrowed from the table and is good only until the object is removed, so callers
// look handles up again instead of keeping pointers.
GdiObject* findObject(uint32_t id)
{
    return table().find(id);
}

namespace {
// The kind is compared before the cast, which makes the static_cast valid: a brush handle passed
// to findPen() gives null, not a brush read as a pen.
template<typename T> T* findAs(const void* h, ObjectKind k)
{
    GdiObject* o = findObject(vtHandleId(h));
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
} // namespace

PenObject* findPen(HPEN h)
{
    return findAs<PenObject>(h, ObjectKind::Pen);
}
BrushObject* findBrush(HBRUSH h)
{
    return findAs<BrushObject>(h, ObjectKind::Brush);
}
BitmapObject* findBitmap(HBITMAP h)
{
    return findAs<BitmapObject>(h, ObjectKind::Bitmap);
}
PaletteObject* findPalette(HPALETTE h)
{
    return findAs<PaletteObject>(h, ObjectKind::Palette);
}
RegionObject* findRegion(HRGN h)
{
    return findAs<RegionObject>(h, ObjectKind::Region);
}
MetaFileObject* findMetaFile(const void* h)
{
    return findAs<MetaFileObject>(h, ObjectKind::MetaFile);
}

DeviceContext* findDc(HDC dc)
{
    GdiObject* o = findObject(vtHandleId(dc));
    return o && o->kind == ObjectKind::DeviceContext ? static_cast<DeviceContext*>(o) : nullptr;
}

FontObject* findFont(HFONT font)
{
    GdiObject* o = findObject(vtHandleId(font));
    return o && o->kind == ObjectKind::Font ? static_cast<FontObject*>(o) : nullptr;
}

bool removeObject(uint32_t id)
{
    // Destroyed outside the lock: a printer context ends its job here.
    return table().take(id) != nullptr;
}

bool ensureGuiApplication()
{
    // A screen backend makes the application object itself (one with
    // widgets): it is chosen first.
    backend::current();
    // The lock makes the check and the creation one step, so two threads asking at once cannot
    // both build an application object.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    // Qt allows one application object per process. If a plain QCoreApplication is already there,
    // no GUI one can be made, and callers that need text have to give up.
    if (QCoreApplication::instance())
        return false;
    // Headless, the application object only measures and draws text: it
    // takes the offscreen platform whatever DISPLAY says, since a display
    // that does not answer would make Qt end the program.  Given as an
    // argument, so that programs this one starts still see the environment.
    static int argc = 1;
    // These are static because QGuiApplication keeps referring to argc and argv for as long as it
    // lives.
    static char arg0[] = "vistrel";
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[] = {arg0, nullptr, nullptr, nullptr};
    if (backend::current().isHeadless()) {
        argv[1] = platformOption;
        argv[2] = offscreen;
        argc = 3;
    }
    // Kept for the life of the process: other parts of the system layer
    // share it, and tearing Qt down at exit only risks ordering faults.
    new QGuiApplication(argc, argv);
    return true;
}

namespace {

// DEFAULT_GUI_FONT is the highest index served, so the count is one more; stockId() turns away
// anything outside the range.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

// Builds the object for one stock index and returns its id, or 0 for an index in the range that
// has no object.
uint32_t makeStock(int index)
{
    auto pen = [](UINT style, COLORREF c) {
        auto p = std::make_unique<PenObject>();
        p->pen = LOGPEN {style, POINT {1, 0}, c};
        return std::unique_ptr<GdiObject>(std::move(p));
    };
    auto brush = [](UINT style, COLORREF c) {
        auto b = std::make_unique<BrushObject>();
        b->brush = LOGBRUSH {style, c, 0};
        return std::unique_ptr<GdiObject>(std::move(b));
    };
    std::unique_ptr<GdiObject> o;
    switch (index) {
    case WHITE_BRUSH:
        o = brush(BS_SOLID, RGB(255, 255, 255));
        break;
    case LTGRAY_BRUSH:
        o = brush(BS_SOLID, RGB(192, 192, 192));
        break;
    case GRAY_BRUSH:
        o = brush(BS_SOLID, RGB(128, 128, 128));
        break;
    case DKGRAY_BRUSH:
        o = brush(BS_SOLID, RGB(64, 64, 64));
        break;
    case BLACK_BRUSH:
        o = brush(BS_SOLID, RGB(0, 0, 0));
        break;
    case NULL_BRUSH:
        o = brush(BS_NULL, 0);
        break;
    case WHITE_PEN:
        o = pen(PS_SOLID, RGB(255, 255, 255));
        break;
    case BLACK_PEN:
        o = pen(PS_SOLID, RGB(0, 0, 0));
        break;
    case NULL_PEN:
        o = pen(PS_NULL, 0);
        break;
    case DEFAULT_PALETTE: {
        auto p = std::make_unique<PaletteObject>();
        p->entries.assign(staticColors(), staticColors() + 20);
        o = std::move(p);
        break;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: {
        auto f = std::make_unique<FontObject>();
        // The face name stays empty: the fixed pitch flag alone makes qtFontFor() choose its list
        // of fixed-width families.
        f->logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        o = std::move(f);
        break;
    }
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
        o = std::make_unique<FontObject>();
        break;
    default:
        return 0;
    }
    // The flag makes DeleteObject() report success without removing the object. The fallbacks in
    // penOf(), brushOf() and paletteOf() dereference stock objects unchecked and depend on that.
    o->stock = true;
    return addObject(std::move(o));
}

// Makes each stock object on first request and then keeps giving out the same id, so stock handles
// can be compared. The lock is held through makeStock(); otherwise two threads could each make one
// for the same index.
uint32_t stockId(int index)
{
    static std::mutex mutex;
    static uint32_t ids[kStockCount] = {};
    if (index < 0 || index >= kStockCount)
        return 0;
    std::lock_guard lock(mutex);
    if (!ids[index])
        ids[index] = makeStock(index);
    return ids[index];
}

} // namespace

HFONT stockFont()
{
    return vtHandleFromId<HFONT>(stockId(SYSTEM_FONT));
}
HPALETTE defaultPalette()
{
    return vtHandleFromId<HPALETTE>(stockId(DEFAULT_PALETTE));
}

// Never fails: a context with no pen selected uses the black stock pen. The same happens when the
// selected pen has been deleted, since DeleteObject() holds back only bitmaps that are in use and
// dc.pen may then name nothing.
PenObject& penOf(DeviceContext& dc)
{
    if (PenObject* p = findPen(dc.pen))
        return *p;
    return *findPen(vtHandleFromId<HPEN>(stockId(BLACK_PEN)));
}

BrushObject& brushOf(DeviceContext& dc)
{
    if (BrushObject* b = findBrush(dc.brush))
        return *b;
    return *findBrush(vtHandleFromId<HBRUSH>(stockId(WHITE_BRUSH)));
}

PaletteObject& paletteOf(DeviceContext& dc)
{
    if (PaletteObject* p = findPalette(dc.palette))
        return *p;
    return *findPalette(defaultPalette());
}

// ---- mapping and colours of a context ----

double DeviceContext::scaleX() const
{
    if (mapMode != MM_ISOTROPIC && mapMode != MM_ANISOTROPIC)
        return playback.m11();
    // With a viewport extent of 500, a window extent of 1000 and a playback factor of 2, the
    // result is 0.5 * 2 = 1. A zero window extent counts as a scale of 1 and is never divided by.
    return (windowExt.cx ? double(viewportExt.cx) / windowExt.cx : 1.0) * playback.m11();
}

double DeviceContext::scaleY() const
{
    if (mapMode != MM_ISOTROPIC && mapMode != MM_ANISOTROPIC)
        return playback.m22();
    return (windowExt.cy ? double(viewportExt.cy) / windowExt.cy : 1.0) * playback.m22();
}

// The order is fixed: take off the window origin, scale, add the viewport origin, then apply the
// playback transform. With window origin 100, extents 500 over 1000, viewport origin 10 and no
// playback, x = 300 gives 200, then 100, then 110. If either window extent is 0, neither axis is
// scaled.
QPointF DeviceContext::toDeviceF(double x, double y) const
{
    double dx = x - windowOrg.x;
    double dy = y - windowOrg.y;
    if ((mapMode == MM_ISOTROPIC || mapMode == MM_ANISOTROPIC) && windowExt.cx && windowExt.cy) {
        dx = dx * viewportExt.cx / windowExt.cx;
        dy = dy * viewportExt.cy / windowExt.cy;
    }
    return playback.map(QPointF(dx + viewportOrg.x, dy + viewportOrg.y));
}

QPoint DeviceContext::toDevice(int x, int y) const
{
    // Unscaled and unmapped (the common case: a window's own context), the
    // point only moves by whole origins: no rounding to pay for.
    const bool scaled = (mapMode == MM_ISOTROPIC || mapMode == MM_ANISOTROPIC) && windowExt.cx && windowExt.cy;
    if (!scaled && playback.isIdentity())
        return QPoint(x - windowOrg.x + viewportOrg.x, y - windowOrg.y + viewportOrg.y);
    // lround() rounds halves away from zero, so 10.5 becomes 11 and -10.5 becomes -11; a plain
    // cast would cut both towards zero.
    const QPointF p = toDeviceF(x, y);
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

// Undoes toDeviceF() step by step in reverse: 110 less the viewport origin 10 is 100, times 1000 /
// 500 is 200, plus the window origin 100 is 300. Here the viewport extents are the divisors, so
// they are the ones tested. For a transform with no inverse Qt returns the identity, and the point
// passes through unchanged.
POINT DeviceContext::toLogical(int x, int y) const
{
    bool ok = true;
    const QPointF d = playback.inverted(&ok).map(QPointF(x, y));
    double lx = d.x() - viewportOrg.x;
    double ly = d.y() - viewportOrg.y;
    if ((mapMode == MM_ISOTROPIC || mapMode == MM_ANISOTROPIC) && viewportExt.cx && viewportExt.cy) {
        lx = lx * windowExt.cx / viewportExt.cx;
        ly = ly * windowExt.cy / viewportExt.cy;
    }
    return POINT {static_cast<LONG>(std::lround(lx + windowOrg.x)), static_cast<LONG>(std::lround(ly + windowOrg.y))};
}

// Starts from the whole drawing area, which is the surface or, for a context with just a painter,
// the device's resolution, and narrows it by the system clip and the program's own clip. A missing
// clip means no limit. A context with neither surface nor painter gives an empty region.
QRegion DeviceContext::effectiveClip()
{
    QRegion r;
    if (Surface* s = surface())
        r = QRegion(0, 0, s->width, s->height);
    else if (painter())
        r = QRegion(0, 0, deviceCaps(HORZRES), deviceCaps(VERTRES));
    else
        return {};
    if (auto sys = systemClip())
        r &= *sys;
    if (clip)
        r &= *clip;
    return r;
}

// A top byte of 0x01 marks a palette index in the low 16 bits: 0x01000005 means entry 5 of the
// context's palette. An index past the end gives black. For other values the top byte is dropped
// and the rest is taken as RGB.
COLORREF DeviceContext::resolveColor(COLORREF color)
{
    if ((color >> 24) == 0x01) {
        PaletteObject& p = paletteOf(*this);
        const size_t i = color & 0xFFFF;
        if (i >= p.entries.size())
            return 0;
        const PALETTEENTRY& e = p.entries[i];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return color & 0x00FFFFFF;
}

// Turns a COLORREF into the value stored in a pixel of this context's surface. Without a surface
// there is no pixel format to convert to, and the resolved RGB is returned.
uint32_t DeviceContext::rawColor(COLORREF color)
{
    Surface* s = surface();
    if (!s)
        return resolveColor(color);
    // On a surface that uses the system palette, an index is mapped directly by systemIndexOf()
    // without a detour through RGB. An index past the palette falls through to resolveColor(),
    // which makes it black.
    if (s->systemPalette && (color >> 24) == 0x01) {
        PaletteObject& p = paletteOf(*this);
        const int i = static_cast<int>(color & 0xFFFF);
        if (i < static_cast<int>(p.entries.size()))
            return systemIndexOf(p, i);
    }
    return s->rawOf(resolveColor(color));
}

// A context whose font is missing or deleted keeps the zeroed LOGFONT, which gives the default
// size and no family name.
QFont qtFontFor(const DeviceContext& dc)
{
    LOGFONT lf {};
    if (const FontObject* f = findFont(dc.font))
        lf = f->logFont;
    QFont font;
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const int family = lf.lfPitchAndFamily & 0xF0;
    const bool fixed = (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN || face == "Courier"
        || face == "Courier New";
    if (!face.empty())
        font.setFamily(QString::fromUtf8(face.c_str()));
    if (fixed) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        // setFamilies() replaces the single family set above. The requested Courier stays first,
        // and the rest are tried in turn where it is not installed. A fixed-pitch font with
        // another name keeps that name and has only the hint to fall back on.
        if (face.empty() || face == "Courier" || face == "Courier New")
            font.setFamilies({QString::fromUtf8(face.empty() ? "Courier" : face.c_str()), QStringLiteral("Courier New"),
                QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    } else if (family == FF_ROMAN) {
        font.setStyleHint(QFont::Serif);
    } else if (family == FF_SWISS) {
        font.setStyleHint(QFont::SansSerif);
    }
    // A negative height is the character height, a positive one the cell
    // height (character plus internal leading), 0 the device's default.
    int pixels = 0;
    // -20 gives 20 pixels, 24 gives 24 * 5 / 6 = 20, and 0 gives ten points at the context's
    // resolution: 10 * 96 / 72 = 13 at 96 dots per inch. The two max() calls are there because Qt
    // accepts no pixel size below 1.
    if (lf.lfHeight < 0)
        pixels = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        pixels = std::max(1, lf.lfHeight * 5 / 6);
    else
        pixels = std::max(1, 10 * dc.dpiY() / 72);
    font.setPixelSize(pixels);
    applyFontStyle(font, lf);
    return font;
}

// Shared by qtFontFor() and the SVG player, so that screen text and exported text get the same
// weight and decorations. A weight of 0 means no preference and leaves Qt's default; others are
// held to 100 to 900.
void applyFontStyle(QFont& font, const LOGFONT& lf)
{
    if (lf.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
}

} // namespace vtsys::gdi

using namespace vtsys::gdi;

// The LOGFONT is copied, so the caller's may go away. The last byte of the name is zeroed because
// the caller's array may be filled to the end.
VT_EXPORT HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    auto font = std::make_unique<FontObject>();
    font->logFont = *lf;
    font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return vtHandleFromId<HFONT>(addObject(std::move(font)));
}

VT_EXPORT HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
    DWORD pitchAndFamily, LPCSTR faceName)
{
    LOGFONT lf {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // lf starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a longer name is cut
    // and still ends in a zero.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

VT_EXPORT HGDIOBJ GetStockObject(int index)
{
    return vtHandleFromId<HGDIOBJ>(stockId(index));
}

// Stores the pen in a normal form: the unused y of the width is 0, and a negative width becomes 0,
// the thinnest pen.
VT_EXPORT HPEN CreatePenIndirect(const LOGPEN* lp)
{
    if (!lp)
        return nullptr;
    auto pen = std::make_unique<PenObject>();
    pen->pen = *lp;
    pen->pen.lopnWidth.y = 0;
    if (pen->pen.lopnWidth.x < 0)
        pen->pen.lopnWidth.x = 0;
    return addHandle<HPEN>(std::move(pen));
}

VT_EXPORT HPEN CreatePen(int style, int width, COLORREF color)
{
    // Only the style bits under the mask are compared, with PS_INSIDEFRAME as the highest
    // accepted; the style is then stored with its other bits intact.
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME)
        return nullptr;
    const LOGPEN lp {static_cast<UINT>(style), POINT {width, 0}, color};
    return CreatePenIndirect(&lp);
}

// lbHatch means something different for each style: a hatch index, a bitmap handle or a pointer to
// a packed DIB, for which lbColor carries the colour table usage. The two pattern styles are
// handed on to functions that copy the pixels.
VT_EXPORT HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
        break;
    case BS_HATCHED:
        if (lb->lbHatch > HS_DIAGCROSS)
            return nullptr;
        break;
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), static_cast<UINT>(lb->lbColor));
    default:
        return nullptr;
    }
    auto brush = std::make_unique<BrushObject>();
    brush->brush = *lb;
    if (lb->lbStyle == BS_NULL)
        brush->brush.lbColor = 0;
    return addHandle<HBRUSH>(std::move(brush));
}

VT_EXPORT HBRUSH CreateSolidBrush(COLORREF color)
{
    const LOGBRUSH lb {BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

VT_EXPORT HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    // A negative hatch turns into a huge unsigned value here, so the single upper bound in
    // CreateBrushIndirect() rejects it too.
    const LOGBRUSH lb {BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
    return CreateBrushIndirect(&lb);
}

// The brush takes a copy of the pixels, so the bitmap can be changed or deleted afterwards without
// touching the brush. lbHatch still holds the bitmap's handle, which GetObject() reports.
VT_EXPORT HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    BitmapObject* bm = findBitmap(hbm);
    if (!bm || !bm->surface)
        return nullptr;
    const Surface& s = *bm->surface;
    auto brush = std::make_unique<BrushObject>();
    brush->brush = LOGBRUSH {BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(hbm)};
    brush->patternWidth = s.width;
    brush->patternHeight = s.height;
    brush->monoPattern = s.mono;
    brush->pattern.reserve(static_cast<size_t>(s.width) * s.height);
    // Pixels are stored row by row, so (x, y) is at y * width + x. A monochrome bitmap keeps its
    // raw bits, as monoPattern tells, leaving their colours open; others are stored as colours.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            brush->pattern.push_back(s.mono ? s.get(x, y) : s.colorOf(s.get(x, y)));
    return addHandle<HBRUSH>(std::move(brush));
}

VT_EXPORT HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage)
{
    if (!packed)
        return nullptr;
    const auto* info = static_cast<const BITMAPINFO*>(packed);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, info, usage, &bits, nullptr, 0);
    if (!bm)
        return nullptr;
    // The pixels follow the header, the masks and the colour table.
    size_t colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
    // For a 4-bit bitmap with biClrUsed 0 there are 16 colours, and the pixels start at 40 + 16 *
    // 4 = 104. With DIB_PAL_COLORS the table holds 2-byte palette indices instead, giving 40 + 32
    // = 72. Larger headers already contain the three masks, so the 12 bytes are added only for the
    // plain one.
    size_t offset = h.biSize + colours * (usage == DIB_PAL_COLORS ? 2 : 4);
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER))
        offset += 12;
    // DIB rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
    // words, so 32 bytes instead of 30.
    const size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    std::memcpy(bits, static_cast<const uint8_t*>(packed) + offset, stride * std::abs(h.biHeight));
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    // CreatePatternBrush() has recorded the temporary bitmap, which is gone by now. The record is
    // replaced so that GetObject() describes the brush as it was asked for.
    if (BrushObject* b = findBrush(brush)) {
        b->brush = LOGBRUSH {BS_DIBPATTERNPT, usage, reinterpret_cast<ULONG_PTR>(packed)};
    }
    return brush;
}

// Returns the handle that was selected before, so the caller can put it back. A context field that
// is still null stands for the stock default, which is returned in its place. Fonts, pens and
// brushes also go to recordObject().
VT_EXPORT HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return nullptr;
    GdiObject* o = findObject(vtHandleId(object));
    if (!o)
        return nullptr;
    switch (o->kind) {
    case ObjectKind::Font: {
        recordObject(*dc, object);
        HFONT previous = dc->font ? dc->font : stockFont();
        dc->font = static_cast<HFONT>(object);
        return previous;
    }
    case ObjectKind::Pen: {
        recordObject(*dc, object);
        HPEN previous = dc->pen ? dc->pen : static_cast<HPEN>(GetStockObject(BLACK_PEN));
        dc->pen = static_cast<HPEN>(object);
        return previous;
    }
    case ObjectKind::Brush: {
        recordObject(*dc, object);
        HBRUSH previous = dc->brush ? dc->brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        dc->brush = static_cast<HBRUSH>(object);
        return previous;
    }
    case ObjectKind::Region: {
        // A region is the exception: the result is SelectClipRgn()'s code for the kind of clip,
        // dressed as a handle, and must not be selected back.
        const int rc = SelectClipRgn(hdc, static_cast<HRGN>(object));
        return rc == ERROR ? nullptr : vtHandleFromId<HGDIOBJ>(static_cast<uint32_t>(rc));
    }
    case ObjectKind::Bitmap: {
        if (dc->dcKind != DcKind::Memory)
            return nullptr;
        auto* bm = static_cast<BitmapObject*>(o);
        const uint32_t self = vtHandleId(hdc);
        // Selecting a bitmap again into the context that already holds it is allowed.
        if (bm->selectedInto && bm->selectedInto != self)
            return nullptr; // a bitmap is in one context at a time
        HBITMAP previous = dc->bitmap;
        // The old mark is cleared before the new one is set. When the same bitmap is selected
        // again, old and bm are one object, and the other order would leave it unmarked and open
        // to deletion while in use.
        if (BitmapObject* old = findBitmap(previous))
            old->selectedInto = 0;
        // A stock bitmap is never marked, so several memory contexts can hold it at once.
        bm->selectedInto = bm->stock ? 0 : self;
        dc->bitmap = static_cast<HBITMAP>(object);
        return previous;
    }
    default:
        return nullptr;
    }
}

// Contexts are refused here, and stock objects report success but stay. Pens, brushes and fonts
// are removed even while selected; penOf(), brushOf() and qtFontFor() cope with the dangling
// handle by using defaults.
VT_EXPORT BOOL DeleteObject(HGDIOBJ object)
{
    GdiObject* o = findObject(vtHandleId(object));
    if (!o || o->kind == ObjectKind::DeviceContext)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->kind == ObjectKind::Bitmap && static_cast<BitmapObject*>(o)->selectedInto)
        return FALSE; // still selected into a memory context
    return removeObject(vtHandleId(object)) ? TRUE : FALSE;
}

VT_EXPORT DWORD GetObjectType(HGDIOBJ object)
{
    GdiObject* o = findObject(vtHandleId(object));
    if (!o)
        return 0;
    switch (o->kind) {
    case ObjectKind::Font:
        return OBJ_FONT;
    case ObjectKind::Pen:
        return OBJ_PEN;
    case ObjectKind::Brush:
        return OBJ_BRUSH;
    case ObjectKind::Bitmap:
        return OBJ_BITMAP;
    case ObjectKind::Palette:
        return OBJ_PAL;
    case ObjectKind::Region:
        return OBJ_REGION;
    case ObjectKind::MetaFile:
        return static_cast<MetaFileObject*>(o)->enhanced ? OBJ_ENHMETAFILE : OBJ_METAFILE;
    case ObjectKind::DeviceContext:
        switch (static_cast<DeviceContext*>(o)->dcKind) {
        case DcKind::Memory:
            return OBJ_MEMDC;
        case DcKind::MetaFile:
            // A metafile context that is not recording counts as a plain OBJ_METADC.
            return static_cast<DeviceContext*>(o)->recording() && static_cast<DeviceContext*>(o)->recording()->enhanced
                ? OBJ_ENHMETADC
                : OBJ_METADC;
        default:
            return OBJ_DC;
        }
    }
    return 0;
}

// Gives the same stock defaults as SelectObject() for fields that are still null. A bitmap has no
// default, so a context without one returns null.
VT_EXPORT HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DeviceContext* dc = findDc(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->pen ? dc->pen : GetStockObject(BLACK_PEN);
    case OBJ_BRUSH:
        return dc->brush ? dc->brush : GetStockObject(WHITE_BRUSH);
    case OBJ_FONT:
        return dc->font ? dc->font : stockFont();
    case OBJ_PAL:
        return dc->palette ? dc->palette : defaultPalette();
    case OBJ_BITMAP:
        return dc->bitmap;
    default:
        return nullptr;
    }
}

namespace {

// Without a buffer, returns the size needed. Otherwise it copies as much as fits and returns that
// number: a 60-byte object into a 28-byte buffer gives its first 28 bytes. A zero or negative
// buffer size copies nothing and returns 0.
int copyOut(const void* data, int size, int bufferSize, void* buffer)
{
    if (!buffer)
        return size;
    const int n = std::min(size, bufferSize);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, data, static_cast<size_t>(n));
    return n;
}

} // namespace

VT_EXPORT int GetObject(HANDLE object, int size, LPVOID buffer)
{
    GdiObject* o = findObject(vtHandleId(object));
    if (!o)
        return 0;
    switch (o->kind) {
    case ObjectKind::Font:
        return copyOut(&static_cast<FontObject*>(o)->logFont, sizeof(LOGFONT), size, buffer);
    case ObjectKind::Pen:
        return copyOut(&static_cast<PenObject*>(o)->pen, sizeof(LOGPEN), size, buffer);
    case ObjectKind::Brush:
        return copyOut(&static_cast<BrushObject*>(o)->brush, sizeof(LOGBRUSH), size, buffer);
    case ObjectKind::Palette: {
        // A palette answers with its number of entries (a WORD).
        const WORD n = static_cast<WORD>(static_cast<PaletteObject*>(o)->entries.size());
        return copyOut(&n, sizeof n, size, buffer);
    }
    case ObjectKind::Bitmap: {
        const Surface* s = static_cast<BitmapObject*>(o)->surface.get();
        if (!s)
            return 0;
        DIBSECTION ds {};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = s->width;
        ds.dsBm.bmHeight = s->height;
        // Ordinary bitmaps report rows padded to 2 bytes: 3 pixels of 24 bits are 72 bits, (72 +
        // 15) / 16 = 5, so 10 bytes. A DIB section reports its real stride, because callers walk
        // its memory with it.
        ds.dsBm.bmWidthBytes = s->dibSection ? s->stride : ((s->width * s->bpp + 15) / 16) * 2;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(s->bpp);
        if (!s->dibSection)
            return copyOut(&ds.dsBm, sizeof(BITMAP), size, buffer);
        // This points at the live pixels, not at a copy: writes through it change the bitmap, and
        // it is good only while the bitmap exists.
        ds.dsBm.bmBits = const_cast<uint8_t*>(s->storage.data());
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = s->width;
        ds.dsBmih.biHeight = s->topDown ? -s->height : s->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(s->bpp);
        // 0x7C00 and 0xFF0000 are the red masks of the plain 5-5-5 and 8-8-8 layouts that BI_RGB
        // implies. Another red mask, such as 0xF800 for 5-6-5, has to be announced as
        // BI_BITFIELDS.
        const bool fields = (s->bpp == 16 && s->masks[0] != 0x7C00) || (s->bpp == 32 && s->masks[0] != 0xFF0000);
        ds.dsBmih.biCompression = fields ? BI_BITFIELDS : BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(s->stride) * s->height;
        ds.dsBmih.biClrUsed = static_cast<DWORD>(s->colors.size());
        if (s->bpp == 16 || s->bpp == 32)
            for (int i = 0; i < 3; ++i)
                ds.dsBitfields[i] = s->masks[i];
        // The size passed decides which structure the caller gets: room for a full DIBSECTION gets
        // all of it, anything smaller gets the BITMAP at its start. A null buffer with size 0 is
        // therefore told sizeof(BITMAP), even for a DIB section.
        if (size >= static_cast<int>(sizeof(DIBSECTION)))
            return copyOut(&ds, sizeof(DIBSECTION), size, buffer);
        return copyOut(&ds.dsBm, sizeof(BITMAP), size, buffer);
    }
    case ObjectKind::Region:
    case ObjectKind::MetaFile:
    case ObjectKind::DeviceContext:
        return 0;
    }
    return 0;
}

VT_EXPORT BOOL GdiFlush(void)
{
    return TRUE; // drawing is synchronous
}
