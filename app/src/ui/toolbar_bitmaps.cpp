// Bitmaps of the toolbars: the program's own button glyphs, loading of
// bitmaps by name, the bitmap button, and the workflow toolbar button
// window with its normal and disabled images.
#include "ui/toolbar.h"
#include "ui/dialog_items.h"
#include "vtbase/bytes.h"

#include "model/programinfo.h"
#include "model/imagewin.h"
#include "model/menu.h"

#include "corimg.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// The painters below use fixed coordinates inside a 24 by 24 square, so changing this size alone
// would crop or pad the glyphs, not scale them.
constexpr int kGlyph = 24;
constexpr char kBitmapButtonClass[] = "VtCntlBitmapButton";
constexpr char kBitmapExport[] = "VtBitmapResource";
// Longest side accepted from a bitmap file. It bounds the decoded buffer at 4096 * 4096 * 3 =
// 50331648 bytes, so a damaged header cannot ask for an enormous allocation.
constexpr LONG kMaxBitmapSide = 4096;

// ---- Glyphs ---------------------------------------------------------------------

struct Pen {
    // Selects a solid pen for the lifetime of the object and puts the former one back before
    // deleting its own, because GDI does not delete a pen that is still selected. The DC has to
    // outlive the object.
    Pen(HDC dc, COLORREF colour, int width = 1)
        : dc(dc)
        , pen(CreatePen(PS_SOLID, width, colour))
    {
        old = SelectObject(dc, pen);
    }
    ~Pen()
    {
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    HDC dc;
    HPEN pen;
    HGDIOBJ old;
};

// The same scoped selection for the fill. CLR_INVALID stands for no fill: the stock null brush is
// selected, shapes are drawn as outlines over the button face, and nothing is deleted at the end
// because stock objects are not ours.
struct Brush {
    Brush(HDC dc, COLORREF colour)
        : dc(dc)
        , brush(colour == CLR_INVALID ? nullptr : CreateSolidBrush(colour))
    {
        old = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    }
    ~Brush()
    {
        SelectObject(dc, old);
        if (brush)
            DeleteObject(brush);
    }
    HDC dc;
    HBRUSH brush;
    HGDIOBJ old;
};

// LineTo leaves out the end point itself, so a line from x 2 to x 22 colours the pixels 2 to 21.
void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A painter draws on the button face with a black pen already chosen.
using GlyphPainter = void (*)(HDC);

// The table is built on the first call and then shared. Names are matched exactly, case included.
// The lambdas capture nothing, which is what lets them convert to plain function pointers.
const std::map<std::string, GlyphPainter>& glyphs()
{
    static const std::map<std::string, GlyphPainter> table = {
        {"AOIRECTup",
            [](HDC dc) {
                Brush b(dc, CLR_INVALID);
                Rectangle(dc, 4, 6, 20, 18);
            }},
        {"AOIELLIPSEup",
            [](HDC dc) {
                Brush b(dc, CLR_INVALID);
                Ellipse(dc, 3, 6, 21, 18);
            }},
        {"AOIIRREGULARup",
            [](HDC dc) {
                Brush b(dc, CLR_INVALID);
                const POINT pts[] = {{4, 10}, {9, 4}, {19, 7}, {16, 13}, {20, 19}, {8, 18}};
                Polygon(dc, pts, 6);
            }},
        {"ZOOMup",
            [](HDC dc) {
                Pen p(dc, RGB(0, 0, 0), 2);
                Brush b(dc, RGB(255, 255, 255));
                Ellipse(dc, 4, 4, 15, 15);
                line(dc, 13, 13, 20, 20);
            }},
        {"HANDup",
            [](HDC dc) {
                Brush b(dc, RGB(255, 224, 192));
                RoundRect(dc, 6, 9, 18, 20, 4, 4);
                // Four fingers, at x 7, 10, 13 and 16, drawn after the palm so that their lower
                // ends overlap its top edge.
                for (int x = 7; x <= 16; x += 3)
                    Rectangle(dc, x, 4, x + 3, 11);
            }},
        {"MULTIAOIup",
            [](HDC dc) {
                Brush b(dc, CLR_INVALID);
                Rectangle(dc, 3, 4, 12, 12);
                Ellipse(dc, 10, 10, 21, 20);
            }},
        {"OPENup",
            [](HDC dc) {
                Brush b(dc, RGB(255, 224, 96));
                const POINT pts[] = {{3, 8}, {9, 8}, {11, 6}, {20, 6}, {20, 18}, {3, 18}};
                Polygon(dc, pts, 6);
            }},
        {"SAVEup",
            [](HDC dc) {
                Brush b(dc, RGB(0, 0, 160));
                Rectangle(dc, 4, 4, 20, 20);
                // The second brush replaces the first until the end of the block. Destruction runs
                // in reverse order, so the first brush is selected again before it restores the
                // one the DC came with.
                Brush w(dc, RGB(255, 255, 255));
                Rectangle(dc, 7, 4, 17, 10);
            }},
        {"PRINTup",
            [](HDC dc) {
                Brush w(dc, RGB(255, 255, 255));
                Rectangle(dc, 7, 3, 17, 10);
                Brush b(dc, RGB(160, 160, 160));
                Rectangle(dc, 3, 10, 21, 18);
            }},
        {"CONTRASTup",
            [](HDC dc) {
                Brush w(dc, RGB(255, 255, 255));
                Ellipse(dc, 4, 4, 20, 20);
                Brush b(dc, RGB(0, 0, 0));
                // Pie runs counterclockwise by default, here from the bottom point (12, 20) to the
                // top point (12, 4), which fills the right half of the circle.
                Pie(dc, 4, 4, 20, 20, 12, 20, 12, 4);
            }},
        {"FILTERSup",
            [](HDC dc) {
                Brush b(dc, RGB(96, 160, 255));
                const POINT pts[] = {{3, 4}, {21, 4}, {14, 12}, {14, 20}, {10, 20}, {10, 12}};
                Polygon(dc, pts, 6);
            }},
        {"COUNTSIZEup",
            [](HDC dc) {
                Brush b(dc, RGB(0, 128, 0));
                Ellipse(dc, 3, 3, 10, 10);
                Ellipse(dc, 13, 5, 21, 13);
                Ellipse(dc, 6, 13, 14, 21);
            }},
        {"HISTOGRAMup",
            [](HDC dc) {
                Brush b(dc, RGB(64, 64, 64));
                const int heights[] = {4, 9, 14, 10, 6};
                // Bars stand 4 pixels apart on the base line at y 20. For i = 1 the rectangle is
                // (7, 11, 10, 20); Rectangle excludes its right and bottom edges, so the bar
                // covers columns 7 to 9 and column 10 stays free as the gap.
                for (int i = 0; i < 5; ++i)
                    Rectangle(dc, 3 + i * 4, 20 - heights[i], 6 + i * 4, 20);
                line(dc, 2, 20, 22, 20);
            }},
    };
    return table;
}

// ---- Bitmap files ---------------------------------------------------------------

struct DecodedBitmap {
    int width = 0, height = 0, bits = 0;
    std::vector<uint8_t> bgr; // top-down, 3 bytes per pixel, no padding
};

// A Windows bitmap file (uncompressed 1, 4, 8, 24 or 32 bits).  Palette
// images get the 3D greys mapped to the system's colours, as buttons show
// them.
bool decodeBitmapFile(const uint8_t* data, size_t size, DecodedBitmap& out)
{
    // 14 bytes of file header and 40 of info header must be there before any field is read; the
    // fixed offsets used below all lie within these 54 bytes.
    if (!data || size < 14 + 40 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t offBits = vtbase::getLE32(data + 10);
    const uint8_t* info = data + 14;
    const uint32_t headerSize = vtbase::getLE32(info);
    if (headerSize < 40 || 14 + size_t(headerSize) > size)
        return false;
    const LONG width = static_cast<LONG>(vtbase::getLE32(info + 4));
    const LONG rawHeight = static_cast<LONG>(vtbase::getLE32(info + 8));
    const int bits = vtbase::getLE16(info + 14);
    const uint32_t compression = vtbase::getLE32(info + 16);
    uint32_t colours = vtbase::getLE32(info + 32);
    const bool topDown = rawHeight < 0;
    const LONG height = topDown ? -rawHeight : rawHeight;
    // Checked before any size is computed from the two sides, so the products below stay small.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return false;
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32))
        return false;
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && bits == 32))
        return false;
    std::vector<RGBQUAD> palette;
    if (bits <= 8) {
        // A count of 0 means a full table by the format's convention, and a count too large for
        // the depth is cut to it: at 8 bits both 0 and 300 become 256 entries, which take 1024
        // bytes of the file.
        if (colours == 0 || colours > (1u << bits))
            colours = 1u << bits;
        const size_t at = 14 + headerSize;
        if (at + size_t(colours) * 4 > size)
            return false;
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* q = data + at + i * 4;
            RGBQUAD c {q[0], q[1], q[2], 0};
            auto is = [&c](int v) { return c.rgbBlue == v && c.rgbGreen == v && c.rgbRed == v; };
            // CLR_INVALID marks an entry that is no 3D grey and keeps its own colour. Only exact
            // greys match: (192, 192, 192) becomes the face colour, (192, 192, 193) stays.
            COLORREF mapped = CLR_INVALID;
            if (is(128))
                mapped = GetSysColor(COLOR_BTNSHADOW);
            else if (is(192))
                mapped = GetSysColor(COLOR_BTNFACE);
            else if (is(223))
                mapped = GetSysColor(COLOR_3DLIGHT);
            // A COLORREF holds red in its lowest byte while the palette entry starts with blue, so
            // the channels are moved one by one.
            if (mapped != CLR_INVALID)
                c = RGBQUAD {GetBValue(mapped), GetGValue(mapped), GetRValue(mapped), 0};
            palette.push_back(c);
        }
    }
    // Rows in the file are padded to a multiple of 4 bytes. A 24-bit image 5 pixels wide has 120
    // bits per row, giving (120 + 31) / 32 = 4 words or 16 bytes, the last of them padding.
    const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    // The offset is compared first because size - offBits is unsigned and would wrap round for an
    // offset past the end.
    if (offBits > size || size - offBits < stride * size_t(height))
        return false;
    // The result is written only after every check has passed, so a refused file leaves `out` as
    // it was.
    out.width = width;
    out.height = height;
    out.bits = bits;
    out.bgr.assign(size_t(width) * height * 3, 0);
    for (LONG y = 0; y < height; ++y) {
        // Files normally store the bottom row first. With height 3, output row 0 is read from file
        // row 2; a negative height in the header means the rows are already in top-down order.
        const uint8_t* row = data + offBits + stride * size_t(topDown ? y : height - 1 - y);
        uint8_t* dst = out.bgr.data() + size_t(y) * width * 3;
        for (LONG x = 0; x < width; ++x, dst += 3) {
            // Direct colours are already in blue, green, red order; the fourth byte of a 32-bit
            // pixel is dropped.
            if (bits >= 24) {
                const uint8_t* p = row + size_t(x) * (bits / 8);
                dst[0] = p[0];
                dst[1] = p[1];
                dst[2] = p[2];
                continue;
            }
            const size_t bit = size_t(x) * bits;
            // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts at
            // bit 8 and is shifted by 4 (upper half of byte 1), while x = 3 starts at bit 12 and
            // is shifted by 0 (lower half).
            const int shift = 8 - bits - static_cast<int>(bit % 8);
            const unsigned index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
            // A file may carry fewer palette entries than its depth allows; a pixel that points
            // past them is drawn black.
            const RGBQUAD c = index < palette.size() ? palette[index] : RGBQUAD {0, 0, 0, 0};
            dst[0] = c.rgbBlue;
            dst[1] = c.rgbGreen;
            dst[2] = c.rgbRed;
        }
    }
    return true;
}

// Makes a 24-bit DIB section from tightly packed top-down rows. The caller owns the bitmap and has
// to delete it; null when it could not be created.
HBITMAP bitmapFromBgr(int width, int height, const uint8_t* bgr)
{
    BITMAPINFO bi {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, matching the row order of `bgr`.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return bitmap;
    // Rows of the section are padded to 4 bytes but those of `bgr` are not, so they are copied one
    // at a time.
    const size_t stride = ((size_t(width) * 24 + 31) / 32) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + stride * y, bgr + size_t(y) * width * 3, size_t(width) * 3);
    return bitmap;
}

// ---- The bitmap button ------------------------------------------------------------

constexpr int kNormalSlot = 0;
// Byte offsets into the window's extra memory: the normal image's handle at 0, the disabled one's
// directly after it. registerBitmapButton reserves room for exactly these two.
constexpr int kDisabledSlot = static_cast<int>(sizeof(LONG_PTR));

LRESULT CALLBACK bitmapButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case VTCNTL_BTN_ENABLE:
        // EnableWindow sends WM_ENABLE only when the state changes; the explicit invalidation
        // repaints the button in the other case too.
        EnableWindow(hwnd, wParam ? TRUE : FALSE);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The image is picked at paint time from the window's enabled state, which is why each
        // change of that state has to invalidate the window.
        auto bitmap
            = reinterpret_cast<HBITMAP>(GetWindowLongPtr(hwnd, IsWindowEnabled(hwnd) ? kNormalSlot : kDisabledSlot));
        if (bitmap) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, bitmap);
            BITMAP info {};
            GetObject(bitmap, sizeof info, &info);
            BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONUP:
        // Reports the click with the same WM_COMMAND a standard push button sends, so the parent
        // can handle bitmap and text buttons alike.
        if (IsWindowEnabled(hwnd))
            SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool registerBitmapButton(HINSTANCE instance)
{
    // Registering a class name twice for one instance fails, so a class that already exists counts
    // as success.
    WNDCLASS existing {};
    if (GetClassInfo(instance, kBitmapButtonClass, &existing))
        return true;
    WNDCLASS wc {};
    wc.lpfnWndProc = bitmapButtonProc;
    wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kBitmapButtonClass;
    return RegisterClass(&wc) != 0;
}

} // namespace

void FillButtonFace(HDC dc, const RECT& area)
{
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &area, face);
    DeleteObject(face);
}

// Draws the glyph in a memory DC and hands the bitmap to the caller, who has to delete it. Null
// for a null or unknown name.
HBITMAP CreateGlyphBitmap(const char* name)
{
    if (!name)
        return nullptr;
    auto it = glyphs().find(name);
    if (it == glyphs().end())
        return nullptr;
    HDC screen = GetDC(nullptr);
    // Made compatible with the screen, not with the memory DC: a fresh memory DC holds a
    // monochrome bitmap and would yield a black and white one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kGlyph, kGlyph);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillButtonFace(dc, RECT {0, 0, kGlyph, kGlyph});
    {
        // The inner block ends the pen's life, and so its selection, before the DC is deleted.
        Pen outline(dc, RGB(0, 0, 0));
        it->second(dc);
    }
    // The bitmap must leave the DC before it is returned, since a bitmap can be selected into only
    // one DC at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

HBITMAP VtCntlLoadBitmap(HMODULE module, const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (!module || module == reinterpret_cast<HMODULE>(AppInstance()))
        return CreateGlyphBitmap(name);
    using Export = const uint8_t* (*)(const char*, DWORD*);
    auto find = reinterpret_cast<Export>(GetProcAddress(module, kBitmapExport));
    if (!find)
        return nullptr;
    // Starts at 0 so that an export that leaves the size unset is refused by the decoder's length
    // check.
    DWORD size = 0;
    const uint8_t* bytes = find(name, &size);
    DecodedBitmap decoded;
    if (!bytes || !decodeBitmapFile(bytes, size, decoded))
        return nullptr;
    // The pixels are copied into a new bitmap, so the module's bytes are neither kept nor freed
    // here.
    return bitmapFromBgr(decoded.width, decoded.height, decoded.bgr.data());
}

// The style argument is ignored. The window takes the size of the normal image; without one the
// zeroed `info` gives it a size of 0 by 0.
HWND VtCntlBitmapButton(HINSTANCE instance, HWND parent, int id, int x, int y, DWORD, HBITMAP normal, HBITMAP disabled)
{
    if (!instance)
        instance = AppInstance();
    if (!registerBitmapButton(instance))
        return nullptr;
    BITMAP info {};
    if (normal)
        GetObject(normal, sizeof info, &info);
    HWND button = CreateWindow(kBitmapButtonClass, "", WS_CHILD | WS_VISIBLE, x, y, info.bmWidth, info.bmHeight, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!button)
        return nullptr;
    SetWindowLongPtr(button, kNormalSlot, reinterpret_cast<LONG_PTR>(normal));
    // Without a disabled image the normal one is shown in both states.
    SetWindowLongPtr(button, kDisabledSlot, reinterpret_cast<LONG_PTR>(disabled ? disabled : normal));
    return button;
}

// Both buffers hold 3 bytes per pixel. Palette images arrive with their greys already mapped by
// decodeBitmapFile, while deep ones still hold the raw greys and get them replaced here. Colours
// that are none of the known greys keep their normal look and are reduced in the disabled image to
// two tones, face for bright and shadow for dark.
void MakeButtonImages(uint8_t* normal, uint8_t* disabled, size_t pixels, bool deep)
{
    const COLORREF faceRef = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadowRef = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF lightRef = GetSysColor(COLOR_3DLIGHT);
    const uint8_t face[3] = {GetBValue(faceRef), GetGValue(faceRef), GetRValue(faceRef)};
    const uint8_t shadow[3] = {GetBValue(shadowRef), GetGValue(shadowRef), GetRValue(shadowRef)};
    const uint8_t light[3] = {GetBValue(lightRef), GetGValue(lightRef), GetRValue(lightRef)};
    auto set = [](uint8_t* p, const uint8_t* c) { std::memcpy(p, c, 3); };
    auto grey = [](const uint8_t* p, int v) { return p[0] == v && p[1] == v && p[2] == v; };
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* n = normal + i * 3;
        uint8_t* d = disabled + i * 3;
        // Taken before `normal` is changed. A pixel of 200, 100 and 90 averages 130 and counts as
        // bright; a mid grey of 128 does not.
        const bool bright = (n[0] + n[1] + n[2]) / 3 > 128;
        if (deep) {
            if (grey(n, 192)) {
                set(n, face);
                set(d, face);
            } else if (grey(n, 64)) {
                set(n, shadow);
                set(d, face);
            } else if (grey(n, 223)) {
                set(n, light);
                set(d, light);
            } else {
                set(d, bright ? face : shadow);
            }
        } else if (std::memcmp(n, shadow, 3) == 0 || std::memcmp(n, light, 3) == 0) {
            set(d, n);
        } else {
            set(d, bright ? face : shadow);
        }
    }
}

// ---- WorkflowButtonWindow -------------------------------------------------------------

WorkflowButtonWindow::~WorkflowButtonWindow()
{
    // The window goes first, because a bitmap button paints from the handles stored in its window
    // and does not own them.
    if (m_hwnd && IsWindow(m_hwnd))
        DestroyWindow(m_hwnd);
    if (normalBitmap)
        DeleteObject(normalBitmap);
    if (disabledBitmap)
        DeleteObject(disabledBitmap);
}

// Copies what the window needs from the definition and builds both images. Call it before Create:
// Create chooses the kind of button by normalBitmap and stores the image handles in the window,
// and a later call deletes those bitmaps.
void WorkflowButtonWindow::Prepare(const CKsToolbarBtnDef& definition)
{
    label = definition.label;
    runName = definition.runName;
    imageTypeMask = definition.imageTypeMask;
    description = definition.description;
    mode = definition.mode;
    width = definition.width;
    height = definition.height;
    if (normalBitmap)
        DeleteObject(normalBitmap);
    if (disabledBitmap)
        DeleteObject(disabledBitmap);
    // Cleared before the early returns below, so that the destructor cannot delete the old handles
    // a second time.
    normalBitmap = disabledBitmap = nullptr;
    if (definition.bitmap.empty())
        return;
    // A bitmap that cannot be read leaves a text button.
    DecodedBitmap image;
    if (!decodeBitmapFile(definition.bitmap.data(), definition.bitmap.size(), image))
        return;
    std::vector<uint8_t> dim(image.bgr.size());
    // More than 8 bits per pixel means there was no palette, so the greys are still unmapped.
    MakeButtonImages(image.bgr.data(), dim.data(), image.bgr.size() / 3, image.bits > 8);
    normalBitmap = bitmapFromBgr(image.width, image.height, image.bgr.data());
    disabledBitmap = bitmapFromBgr(image.width, image.height, dim.data());
    // Both images or none: the other methods test only normalBitmap to tell a bitmap button from a
    // text button.
    if (!normalBitmap || !disabledBitmap) {
        if (normalBitmap)
            DeleteObject(normalBitmap);
        if (disabledBitmap)
            DeleteObject(disabledBitmap);
        normalBitmap = disabledBitmap = nullptr;
    }
}

bool WorkflowButtonWindow::Create(HWND parent, int x, int y, int controlId)
{
    HWND window = nullptr;
    // A bitmap button takes its size from its image; width and height of the definition apply only
    // to a text button.
    if (normalBitmap) {
        window = VtCntlBitmapButton(AppInstance(), parent, controlId, x, y, 0x8000, normalBitmap, disabledBitmap);
    } else {
        window = CreateWindow("BUTTON", label.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, y, width, height,
            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), AppInstance(), nullptr);
    }
    if (!window)
        return false;
    return subclassWindow(window);
}

LRESULT WorkflowButtonWindow::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The mouse as the toolbar's tooltip control needs to hear it: moves,
    // presses and releases (not the double clicks).
    if (tooltip && msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP && msg != WM_LBUTTONDBLCLK && msg != WM_RBUTTONDBLCLK
        && IsWindow(tooltip)) {
        // The tooltip control is not owned here and may be destroyed before the button, hence the
        // IsWindow test ahead of the relay. The message still goes on to the button's normal
        // handling.
        RelayToTooltip(tooltip, m_hwnd, msg, wParam, lParam);
    }
    return appfw::Window::windowProc(msg, wParam, lParam);
}

// Enables the button when the active image's type is among those in imageTypeMask. A mask of 0
// ties the button to no image type and leaves its state alone. With a mask set, having no active
// image window, no image in it or a failed type query disables the button.
void WorkflowButtonWindow::UpdateEnable()
{
    if (imageTypeMask == 0 || !m_hwnd)
        return;
    bool enabled = false;
    if (HWND view = GetActiveImageWindow()) {
        if (ImageWindowRecord* rec = GetImageWindowRecord(view)) {
            LONG type = -1;
            // The range test comes first so that menuTypeFlagOfImageType is asked only about types
            // 0 to 9 without 7; type 7 disables the button whatever the mask holds.
            if (rec->image >= 0 && CorImgControl(rec->image, COR_CTL_TYPE, 0, 0, &type) == 0)
                enabled = type >= 0 && type <= 9 && type != 7
                    && (static_cast<DWORD>(imageTypeMask) & menuTypeFlagOfImageType(type)) != 0;
        }
    }
    if (normalBitmap)
        SendMessage(m_hwnd, VTCNTL_BTN_ENABLE, enabled ? 1 : 0, 0);
    else
        EnableWindow(m_hwnd, enabled ? TRUE : FALSE);
}
