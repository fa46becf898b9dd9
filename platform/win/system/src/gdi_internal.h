// Drawing objects of this process: device contexts, bitmaps, palettes, pens,
// brushes, regions, fonts and metafiles.
//
// Every object lives in one table keyed by its 32-bit handle id.  A device
// context has a kind.  Raster kinds (memory bitmaps, window surfaces) draw
// into a Surface: pixels stored in the DIB layout of the system this code
// was written for, so that raster operations act on stored values as there.
// Shapes are first rasterised into a coverage mask (QPainter for curves and
// wide pens, own line stepping for thin lines so that the last point is left
// out) and the mask is combined with the surface pixel by pixel through the
// context's raster operation.  Where the result is the same without it,
// rectangles, region fills and thin copied lines skip the mask and masks
// are combined a row at a time (gdi_rowkernels.h).  The printer kind has no
// surface: the mask is coloured and painted through its QPainter instead.
#pragma once

#include "vtsys/wingdi.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGuiApplication;

namespace vtsys::gdi {

enum class ObjectKind { Font, DeviceContext, Pen, Brush, Bitmap, Palette, Region, MetaFile };

struct GdiObject {
    explicit GdiObject(ObjectKind k)
        : kind(k)
    {
    }
    virtual ~GdiObject() = default;
    const ObjectKind kind;
    bool stock = false; // stock objects are never deleted
};

struct FontObject final : GdiObject {
    FontObject()
        : GdiObject(ObjectKind::Font)
    {
    }
    LOGFONT logFont {};
};

struct PenObject final : GdiObject {
    PenObject()
        : GdiObject(ObjectKind::Pen)
    {
    }
    LOGPEN pen {};
};

struct BrushObject final : GdiObject {
    BrushObject()
        : GdiObject(ObjectKind::Brush)
    {
    }
    LOGBRUSH brush {};
    // Pattern brushes: the pattern's colours, row-major, top row first.
    // A monochrome pattern stores 0/1 and takes the text colour for 0 and
    // the background colour for 1 when drawn.
    std::vector<COLORREF> pattern;
    int patternWidth = 0;
    int patternHeight = 0;
    bool monoPattern = false;
};

struct PaletteObject final : GdiObject {
    PaletteObject()
        : GdiObject(ObjectKind::Palette)
    {
    }
    std::vector<PALETTEENTRY> entries;
    // Logical index -> system palette index after the last realisation
    // (empty until realised).
    std::vector<uint8_t> toSystem;
    uint64_t version = 1; // bumped on every change of entries
};

struct RegionObject final : GdiObject {
    RegionObject()
        : GdiObject(ObjectKind::Region)
    {
    }
    QRegion region;
};

// Pixels of a bitmap or window surface.
struct Surface {
    int width = 0;
    int height = 0;
    int bpp = 32;   // 1, 4, 8, 16, 24 or 32
    int stride = 0; // bytes per row, a multiple of 4
    bool topDown = true;
    bool dibSection = false;
    bool mono = false;             // monochrome device-dependent bitmap
    bool systemPalette = false;    // 8-bit indices into the system palette
    bool sixteenColours = false;   // colours snap to the 16 standard colours
    std::vector<RGBQUAD> colors;   // colour table of 1/4/8-bit surfaces
    uint32_t masks[3] = {0, 0, 0}; // red, green, blue masks of 16/32 bits
    std::vector<uint8_t> storage;

    // Allocates zeroed pixels; false when the size is refused.
    bool allocate(int w, int h, int bitsPerPixel, bool topDownRows);
    uint8_t* row(int y) { return storage.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
    const uint8_t* row(int y) const
    {
        return storage.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
    }
    uint32_t get(int x, int y) const;
    void set(int x, int y, uint32_t raw);
    // Sets the pixels [x0, x1) of row y to one stored value.
    void fillSpan(int y, int x0, int x1, uint32_t raw);
    // Mask of the bits a stored pixel has.
    uint32_t rawMask() const { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1u); }
    // Stored value for a plain RGB colour, and back.
    uint32_t rawOf(COLORREF rgb) const;
    COLORREF colorOf(uint32_t raw) const;
    // Colour table entries as COLORREF (the system palette for
    // systemPalette surfaces).
    std::vector<COLORREF> colorTable() const;
};

// Nearest entry of a colour table (squared distance; first of equals).
int nearestIndex(const COLORREF* table, int count, COLORREF color);

struct BitmapObject final : GdiObject {
    BitmapObject()
        : GdiObject(ObjectKind::Bitmap)
    {
    }
    std::shared_ptr<Surface> surface;
    uint32_t selectedInto = 0; // the memory DC holding it, 0 when free
};

struct MetaRecord {
    uint16_t op = 0;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bytes;
};

struct MetaFileObject final : GdiObject {
    MetaFileObject()
        : GdiObject(ObjectKind::MetaFile)
    {
    }
    bool enhanced = false;
    RECT frame {}; // picture bounds in logical units of the recording
    std::vector<MetaRecord> records;
};

enum class DcKind { Printer, Memory, Window, MetaFile };

// The state SaveDC keeps.
struct DcState {
    HPEN pen = nullptr;         // null: the stock black pen
    HBRUSH brush = nullptr;     // null: the stock white brush
    HFONT font = nullptr;       // null: the stock font
    HPALETTE palette = nullptr; // null: the default palette
    HBITMAP bitmap = nullptr;   // memory contexts
    bool paletteBackground = false;
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = 0;
    POINT position {0, 0};
    POINT brushOrg {0, 0};
    int mapMode = MM_TEXT;
    POINT windowOrg {0, 0};
    POINT viewportOrg {0, 0};
    SIZE windowExt {1, 1};
    SIZE viewportExt {1, 1};
    std::optional<QRegion> clip; // device units; none: no clipping region
    QTransform playback;         // extra mapping while a metafile plays
};

class DeviceContext : public GdiObject, public DcState {
public:
    explicit DeviceContext(DcKind k)
        : GdiObject(ObjectKind::DeviceContext)
        , dcKind(k)
    {
    }
    const DcKind dcKind;

    // The painter while drawing is possible on a painter device (a printer:
    // between StartDoc and EndDoc), else null.
    virtual QPainter* painter() { return nullptr; }
    // The pixels drawn into, null for painter and metafile contexts.
    virtual Surface* surface() { return nullptr; }
    virtual int deviceCaps(int index) const = 0;
    // Dots per inch, used to size fonts whose height is 0.
    virtual int dpiY() const = 0;
    // Region of the device that may be drawn (device units); none: all.
    virtual std::optional<QRegion> systemClip() const { return std::nullopt; }
    // The metafile being recorded, null for other kinds.
    virtual MetaFileObject* recording() { return nullptr; }

    std::vector<DcState> saved;

    // Logical -> device.
    QPoint toDevice(int x, int y) const;
    QPoint toDevice(const POINT& p) const { return toDevice(p.x, p.y); }
    QPointF toDeviceF(double x, double y) const;
    // Device -> logical.
    POINT toLogical(int x, int y) const;
    // Scale of logical lengths along x and y.
    double scaleX() const;
    double scaleY() const;
    // Where drawing may land: the surface (or page), the system clip and
    // the clipping region (device units).
    QRegion effectiveClip();
    // Stored value of a colour on this context's surface (palette indices
    // resolved through the selected palette).
    uint32_t rawColor(COLORREF color);
    // The plain RGB a colour stands for on this context.
    COLORREF resolveColor(COLORREF color);
};

// Registers an object and returns its handle id (never 0).
uint32_t addObject(std::unique_ptr<GdiObject> object);
template<typename H, typename T> H addHandle(std::unique_ptr<T> object)
{
    return vtHandleFromId<H>(addObject(std::move(object)));
}
// The object of a handle id, null when unknown.  The pointer stays valid
// until the object is deleted; drawing runs on one thread.
GdiObject* findObject(uint32_t id);
DeviceContext* findDc(HDC dc);
FontObject* findFont(HFONT font);
PenObject* findPen(HPEN pen);
BrushObject* findBrush(HBRUSH brush);
BitmapObject* findBitmap(HBITMAP bitmap);
PaletteObject* findPalette(HPALETTE palette);
RegionObject* findRegion(HRGN region);
MetaFileObject* findMetaFile(const void* handle);
// Removes and destroys the object.
bool removeObject(uint32_t id);

// The device's default font (height 0: 10 points at the device's dpi).
HFONT stockFont();
HPALETTE defaultPalette();
// The objects selected into a context (stock ones when none).
PenObject& penOf(DeviceContext& dc);
BrushObject& brushOf(DeviceContext& dc);
PaletteObject& paletteOf(DeviceContext& dc);

// The font selected into a DC as a Qt font sized in device units.
QFont qtFontFor(const DeviceContext& dc);
// A logical font's weight (when it gives one), italic, underline and
// strike-out on a Qt font.
void applyFontStyle(QFont& font, const LOGFONT& lf);

// Text needs a QGuiApplication; one is created on first use when the
// process has none and kept for the life of the process.  False when it
// cannot be had (another kind of Qt application already exists).
bool ensureGuiApplication();

// ---- screen and palettes (gdi_palette.cpp) ----
int screenBitDepth();
bool paletteScreen();
// The 20 static colours of the default palette.
const PALETTEENTRY* staticColors();
// The system palette of a palette screen (256 colours).
const COLORREF* systemPaletteColors();
uint64_t systemPaletteVersion();
// Nearest system palette index of a colour (palette screens).
uint8_t nearestSystemIndex(COLORREF color);
// Nearest of the 16 standard colours (sixteen-colour screens).
COLORREF nearestStandardColor(COLORREF color);
// System index of a logical palette entry (realising nothing).
uint8_t systemIndexOf(PaletteObject& palette, int index);
// 5-5-5 colour -> nearest system index (32768 entries).
const uint8_t* systemInverseTable();
void setScreenBits(int bits);
// Maps a logical palette into the system palette; the number of system
// entries whose colour changed.
UINT realize(PaletteObject& palette, bool background);

// ---- raster operations (gdi_blit.cpp) ----
inline uint32_t applyRop2(int rop2, uint32_t p, uint32_t d)
{
    switch (rop2) {
    case R2_BLACK:
        return 0;
    case R2_NOTMERGEPEN:
        return ~(p | d);
    case R2_MASKNOTPEN:
        return ~p & d;
    case R2_NOTCOPYPEN:
        return ~p;
    case R2_MASKPENNOT:
        return p & ~d;
    case R2_NOT:
        return ~d;
    case R2_XORPEN:
        return p ^ d;
    case R2_NOTMASKPEN:
        return ~(p & d);
    case R2_MASKPEN:
        return p & d;
    case R2_NOTXORPEN:
        return ~(p ^ d);
    case R2_NOP:
        return d;
    case R2_MERGENOTPEN:
        return ~p | d;
    case R2_MERGEPEN:
        return p | d;
    case R2_MERGEPENNOT:
        return p | ~d;
    case R2_WHITE:
        return 0xFFFFFFFFu;
    default:
        return p; // R2_COPYPEN
    }
}
// Ternary raster operation: the truth table is the third byte of the code,
// indexed by pattern (bit 2), source (bit 1) and destination (bit 0).
inline uint32_t applyRop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d)
{
    const uint32_t table = (rop >> 16) & 0xFF;
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (table & (1u << i))
            out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return out;
}
inline bool ropUsesSource(DWORD rop)
{
    return ((rop >> 2) & 0x330000) != (rop & 0x330000);
}
inline bool ropUsesPattern(DWORD rop)
{
    return ((rop >> 4) & 0x0F0000) != (rop & 0x0F0000);
}

// ---- DIBs and blits (gdi_blit.cpp) ----
// A DIB as the caller passed it, colours resolved for one context.
struct DibSource {
    int width = 0;
    int height = 0; // rows, positive
    int bpp = 0;
    int stride = 0;
    bool topDown = false;
    const uint8_t* bits = nullptr;
    uint32_t masks[3] = {0, 0, 0};
    std::vector<COLORREF> colors;  // resolved colour table
    std::vector<uint16_t> indices; // DIB_PAL_COLORS: the logical indices
    // Row r counted from the top of the picture.
    const uint8_t* rowFromTop(int r) const { return bits + static_cast<size_t>(topDown ? r : height - 1 - r) * stride; }
};
// Reads the header and colour table; false for formats not handled.
bool parseDib(DeviceContext* dc, const BITMAPINFO* info, UINT usage, const void* bits, DibSource& out);
// Size in bytes of a header with its masks and colour table.
size_t dibHeaderSize(const BITMAPINFO* info, UINT usage);

// Where pixels go: a surface, or a painter (colours as 0x00RRGGBB).
struct Target {
    Surface* surface = nullptr;
    QPainter* painter = nullptr;
    QRegion clip;
};
Target targetOf(DeviceContext& dc);

// The brush of a context, ready for filling pixels of a surface.
struct BrushFill {
    BrushFill(DeviceContext& dc, BrushObject& brush, const Surface* format);
    bool none = false;
    // False where the pixel stays (hatch background in transparent mode).
    bool at(int x, int y, uint32_t& raw) const;
    int style = BS_SOLID;
    uint32_t solid = 0;
    uint32_t background = 0;
    bool opaque = true;
    int hatch = 0;
    std::vector<uint32_t> pattern;
    int pw = 0, ph = 0;
    POINT org {0, 0};
};

// ---- shapes (gdi_draw.cpp) ----
// A coverage mask over a box of device pixels: red marks the brush's
// pixels, green the pen's, blue the gaps of styled lines and the opaque
// background of text.
struct Mask {
    // Shapes may use ARGB32_Premultiplied: every colour drawn is opaque and
    // aliased, so both formats hold the same values, and Qt fills the
    // premultiplied one without its generic (and thread-pooled) blending.
    explicit Mask(const QRect& box, QImage::Format format = QImage::Format_ARGB32);
    // A mask drawn before, placed at the box's top left (shared, not copied).
    Mask(const QRect& box, const QImage& drawn);
    QRect box;
    QImage image; // ARGB32 (or premultiplied), box-sized
    static constexpr QRgb kFill = 0xFFFF0000u;
    static constexpr QRgb kPen = 0xFF00FF00u;
    static constexpr QRgb kGap = 0xFF0000FFu;
    void plot(int x, int y, QRgb what);
    // Sets [x0, x1) of row y (within the box) to kFill or kPen.
    void fillRow(int y, int x0, int x1, QRgb what);
    // A painter in device coordinates, aliased.
    std::unique_ptr<QPainter> painter();
};
// Combines the mask into the context's pixels with the context's raster
// operation, pen and brush (or the brush given).  textMode: green takes the
// text colour and blue the background colour, both copied.
void composeMask(DeviceContext& dc, const Mask& mask, bool textMode = false, BrushObject* brush = nullptr);
// Device box a drawing may touch: the bounds of the points grown by
// `margin`, limited to the context's drawable region.
QRect drawBox(DeviceContext& dc, const QRect& bounds, int margin);
// Brush of a handle, or of a system colour index + 1 as window classes
// give it.
BrushObject* brushFromHandle(HBRUSH brush);

// ---- window surfaces (gdi_window.cpp) ----
std::shared_ptr<Surface> makeScreenSurface(int width, int height);
int screenCaps(int index);
// A context on the window's surface (the desktop's for null); released by
// releaseWindowDc (ReleaseDC, EndPaint) or DeleteDC.
HDC createWindowDc(HWND hwnd);
int releaseWindowDc(HDC dc);
// Limits a window context to the part being painted (BeginPaint).
void setPaintClip(HDC dc, const RECT& rect);

// ---- metafiles (gdi_metafile.cpp) ----
enum class MetaOp : uint16_t {
    SelectPen = 1,
    SelectBrush,
    SelectFont,
    SelectPalette,
    RealizePalette,
    SetRop2,
    SetBkColor,
    SetTextColor,
    SetBkMode,
    SetStretchMode,
    SetPolyFill,
    SetTextAlign,
    SetMapMode,
    SetWindowOrg,
    SetWindowExt,
    SetViewportOrg,
    SetViewportExt,
    MoveTo,
    LineTo,
    Polyline,
    Polygon,
    Rectangle,
    RoundRect,
    Ellipse,
    Arc,
    Pie,
    Chord,
    SetPixel,
    TextOut,
    StretchDib,
    PatBlt,
    FillRect,
    IntersectClip,
    SaveDc,
    RestoreDc,
    PolyPolygon,
    ExtTextOut,
    OffsetViewportOrg
};
// Records a call when the context is a metafile context; true when it was
// (the caller then draws nothing).
bool record(DeviceContext& dc, MetaOp op, std::vector<int32_t> ints, std::vector<uint8_t> bytes = {});
bool recordObject(DeviceContext& dc, HGDIOBJ object);

} // namespace vtsys::gdi
