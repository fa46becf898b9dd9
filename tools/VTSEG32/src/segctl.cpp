#include "segctl.h"

#include "kspfx/colourchoice.h"
#include "kspfx/export.h"
#include "seg.h"
#include "segpreview.h"
#include "segtags.h"
#include "vtutil/display.h"
#include "vtutil/errors.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace seg {
namespace {

// ---- The button bitmaps: drawn in code, handed to LoadImage as .bmp files ----

constexpr int kGlyphSide = 20;
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kFaceDown = RGB(168, 168, 168);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(192, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 192);

// A small picture of 0x00BBGGRR values (COLORREF), rows top down.
struct Canvas {
    explicit Canvas(COLORREF face)
        : pixels(size_t(kGlyphSide) * kGlyphSide, face)
    {
    }
    void set(int x, int y, COLORREF c)
    {
        x += dx;
        y += dy;
        if (x >= 0 && y >= 0 && x < kGlyphSide && y < kGlyphSide)
            pixels[size_t(y) * kGlyphSide + size_t(x)] = c;
    }
    void line(int x0, int y0, int x1, int y1, COLORREF c)
    {
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        const int ax = std::abs(x1 - x0), ay = -std::abs(y1 - y0);
        int err = ax + ay;
        for (;;) {
            set(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                return;
            const int e2 = 2 * err;
            if (e2 >= ay) {
                err += ay;
                x0 += sx;
            }
            if (e2 <= ax) {
                err += ax;
                y0 += sy;
            }
        }
    }
    void fill(int l, int t, int r, int b, COLORREF c) // inclusive
    {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                set(x, y, c);
    }
    void frame(int l, int t, int r, int b, COLORREF c)
    {
        line(l, t, r, t, c);
        line(r, t, r, b, c);
        line(r, b, l, b, c);
        line(l, b, l, t, c);
    }
    std::vector<COLORREF> pixels;
    int dx = 0, dy = 0; // the down pictures draw their glyph one pixel right and down
};

// The pipette of the pick and subtract tools, its tip at the lower left.
void pipette(Canvas& c)
{
    c.line(3, 16, 10, 9, kInk);
    c.line(4, 16, 11, 9, kInk);
    c.line(3, 15, 10, 8, kInk);
    c.fill(10, 5, 14, 9, kInk);
    c.fill(13, 3, 16, 6, kInk);
}

void undoArrow(Canvas& c)
{
    // An arc from the right turning back to an arrow head at the left.
    c.line(15, 14, 15, 9, kInk);
    c.line(15, 9, 13, 7, kInk);
    c.line(13, 7, 6, 7, kInk);
    c.line(6, 7, 9, 4, kInk);
    c.line(6, 7, 9, 10, kInk);
    c.line(14, 14, 14, 9, kInk);
}

void resetCircle(Canvas& c, COLORREF ink)
{
    // A circle open at the top right with an arrow head.
    const int cx = 10, cy = 10;
    const int pts[][2]
        = {{10, 4}, {7, 5}, {5, 7}, {4, 10}, {5, 13}, {7, 15}, {10, 16}, {13, 15}, {15, 13}, {16, 10}, {15, 7}};
    for (size_t i = 0; i + 1 < std::size(pts); ++i)
        c.line(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], ink);
    c.line(15, 7, 15, 3, ink);
    c.line(15, 7, 11, 7, ink);
    c.set(cx, cy, ink);
}

// The picture of a button bitmap id (up pictures on the face colour, down
// pictures shifted on a darker face).
std::vector<COLORREF> drawGlyph(int id)
{
    const bool down = id == 223 || id == 224 || id == 229 || id == 240 || id == 242 || id == 246 || id == 228
        || id == 230 || id == 231;
    Canvas c(down ? kFaceDown : kFace);
    if (down)
        c.dx = c.dy = 1;
    switch (id) {
    case 219: // the size of the tool pictures
    case 225:
    case 223: // pick: a pipette and a plus
        pipette(c);
        if (id != 219) {
            c.line(12, 14, 18, 14, kGreen);
            c.line(15, 11, 15, 17, kGreen);
            c.line(12, 15, 18, 15, kGreen);
            c.line(16, 11, 16, 17, kGreen);
        }
        break;
    case 226:
    case 224: // subtract: a pipette and a minus
        pipette(c);
        c.line(12, 14, 18, 14, kRed);
        c.line(12, 15, 18, 15, kRed);
        break;
    case 227:
    case 229:
        undoArrow(c);
        break;
    case 241:
    case 242: // reset the current class
        resetCircle(c, kInk);
        break;
    case 239:
    case 240: // reset every class: the circle over three bars
        c.fill(3, 15, 16, 16, kRed);
        c.fill(3, 12, 16, 13, kGreen);
        c.fill(3, 9, 16, 10, kBlue);
        resetCircle(c, kInk);
        break;
    case 245:
    case 246: // invert: a square half white, half black
        c.fill(4, 4, 9, 15, kWhite);
        c.fill(10, 4, 15, 15, kInk);
        c.frame(4, 4, 15, 15, kInk);
        break;
    default: { // the other pictures of the set: a frame with a mark of its own
        c.frame(3, 3, 16, 16, kInk);
        const int k = id % 8;
        c.fill(6 + k, 8, 8 + k, 11, kBlue);
        break;
    }
    }
    return c.pixels;
}

// A 24-bit bitmap file of a picture (rows bottom up, padded to 4 bytes).
std::vector<uint8_t> bitmapFile(const std::vector<COLORREF>& pixels, int width, int height)
{
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t imageBytes = uint32_t(stride) * uint32_t(height);
    const uint32_t offset = 14 + 40;
    std::vector<uint8_t> out(offset + imageBytes, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageBytes);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &out[offset + size_t(height - 1 - y) * size_t(stride)];
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixels[size_t(y) * size_t(width) + size_t(x)];
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    return out;
}

// ---- Cursors ----

// A magnifying glass with a plus (zoom in) or a minus (zoom out); the hot
// spot is the lens's centre.
constexpr const char* kZoomInRows[] = {
    "   ####         ",
    "  #oooo#        ",
    " #oo##oo#       ",
    "#oo o#ooo#      ",
    "#o ###oo #      ",
    "#oo o#ooo#      ",
    " #ooooo##       ",
    "  #oooo###      ",
    "   ####o###     ",
    "        o###    ",
    "         o###   ",
    "          o###  ",
    "           o### ",
    "            o## ",
    "                ",
    "                ",
};
constexpr const char* kZoomOutRows[] = {
    "   ####         ",
    "  #oooo#        ",
    " #oooooo#       ",
    "#ooooooo #      ",
    "#o ####o #      ",
    "#ooooooo #      ",
    " #oooooo#       ",
    "  #oooo###      ",
    "   ####o###     ",
    "        o###    ",
    "         o###   ",
    "          o###  ",
    "           o### ",
    "            o## ",
    "                ",
    "                ",
};

HINSTANCE moduleInstance()
{
    static const int anchor = 0;
    return reinterpret_cast<HINSTANCE>(vtsysModuleFromAddress(&anchor));
}

std::string bitmapName(int id)
{
    return "#" + std::to_string(id);
}

void deletePen(HPEN& pen)
{
    if (pen)
        DeleteObject(pen);
    pen = nullptr;
}

COLORREF classColour(const CSegClass& c)
{
    return RGB(c.red, c.green, c.blue);
}

// Which picture a button shows and whether it is drawn sunken.
struct ButtonLook {
    int upId = 0, downId = 0, sizeId = 0;
    bool showDown = false, sunken = false;
};

ButtonLook lookOf(int id, const DRAWITEMSTRUCT& item, const CSegProp* prop)
{
    const bool pressed = (item.itemAction & ODA_SELECT) && (item.itemState & ODS_SELECTED);
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const int tool = prop ? prop->activeTool : 0;
    const bool inverted = prop && prop->currentClass >= 0 && prop->currentClass < SEG_MAX_CLASSES
        && prop->classes[prop->currentClass].invert == 1;
    ButtonLook look;
    switch (id) {
    case kIdResetClass:
        look = {241, 242, 241, disabled || pressed};
        break;
    case kIdResetAll:
        look = {239, 240, 239, pressed};
        break;
    case kIdPick:
        look = {225, 223, 219, pressed || tool == kIdPick};
        break;
    case kIdSubtract:
        look = {226, 224, 219, pressed || tool == kIdSubtract};
        break;
    case kIdUndo:
        look = {227, 229, 227, disabled || pressed};
        break;
    case kIdInvert:
        look = {245, 246, 245, pressed || inverted};
        break;
    default:
        break;
    }
    const bool toolActive = (id == kIdPick || id == kIdSubtract) && tool == id;
    look.sunken = id == kIdInvert ? inverted : toolActive || pressed;
    return look;
}

} // namespace

const std::vector<uint8_t>& ButtonBitmapFile(int id)
{
    static const std::vector<uint8_t> none;
    if (std::find(std::begin(kBitmapIds), std::end(kBitmapIds), id) == std::end(kBitmapIds))
        return none;
    auto& files = tool().drawing.bitmapFiles;
    auto found = files.find(id);
    if (found == files.end())
        found = files.emplace(id, bitmapFile(drawGlyph(id), kGlyphSide, kGlyphSide)).first;
    return found->second;
}

void CreateSegDrawingTools(HWND mainWindow)
{
    DeleteSegDrawingTools();
    SegDrawingTools& t = tool().drawing;
    t.channelPens[0] = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    t.channelPens[1] = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    t.channelPens[2] = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    t.backgroundPen = CreatePen(PS_SOLID, 1, GetBkgndColor(mainWindow));
    t.markerPens[0] = CreatePen(PS_SOLID, 1, RGB(0, 255, 255));
    t.markerPens[1] = CreatePen(PS_SOLID, 1, RGB(255, 0, 255));
    t.markerPens[2] = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));

    const HINSTANCE module = moduleInstance();
    t.arrow = LoadCursor(nullptr, IDC_ARROW);
    t.sizeWE = LoadCursor(nullptr, IDC_SIZEWE);
    t.sizeAll = LoadCursor(nullptr, IDC_SIZEALL);
    const VtCursorImage zoomIn {16, 16, 5, 4, kZoomInRows};
    const VtCursorImage zoomOut {16, 16, 5, 4, kZoomOutRows};
    vtsysRegisterCursorImage(module, MAKEINTRESOURCE(kCursorZoomIn), &zoomIn);
    vtsysRegisterCursorImage(module, MAKEINTRESOURCE(kCursorZoomOut), &zoomOut);
    t.zoomIn = LoadCursor(module, MAKEINTRESOURCE(kCursorZoomIn));
    t.zoomOut = LoadCursor(module, MAKEINTRESOURCE(kCursorZoomOut));

    for (const int id : kBitmapIds)
        t.bitmaps[id] = static_cast<HBITMAP>(LoadImage(module, bitmapName(id).c_str(), IMAGE_BITMAP, 0, 0, 0));

    t.labelFont = CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "MS Sans Serif");
    t.ownFont = t.labelFont != nullptr;
    if (!t.labelFont)
        t.labelFont = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    t.made = true;
}

void DeleteSegDrawingTools()
{
    SegDrawingTools& t = tool().drawing;
    for (HPEN& pen : t.channelPens)
        deletePen(pen);
    deletePen(t.backgroundPen);
    for (HPEN& pen : t.markerPens)
        deletePen(pen);
    for (HBITMAP& bitmap : t.bitmaps) {
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = nullptr;
    }
    if (t.ownFont && t.labelFont)
        DeleteObject(t.labelFont);
    t.labelFont = nullptr;
    t.ownFont = false;
    // The cursors are shared handles of the system and of the module: they stay.
    t.arrow = t.sizeWE = t.sizeAll = t.zoomIn = t.zoomOut = nullptr;
    t.made = false;
}

const SegDrawingTools& DrawingTools()
{
    return tool().drawing;
}

HBRUSH PageBackgroundBrush(HWND page)
{
    HBRUSH brush = page ? GetBkgndBrush(page) : nullptr;
    return brush ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

void DrawSegButton(HWND page, const DRAWITEMSTRUCT* item, const CSegProp* prop)
{
    if (!item || !prop || item->itemID == UINT(-1))
        return;
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    const int id = int(item->CtlID);
    FillRect(dc, &r, PageBackgroundBrush(page));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const ButtonLook look = lookOf(id, *item, prop);
    const SegDrawingTools& t = tool().drawing;

    if (look.upId) {
        const HBITMAP picture = t.bitmaps[look.showDown ? look.downId : look.upId];
        BITMAP size {};
        if (picture && t.bitmaps[look.sizeId] && GetObject(t.bitmaps[look.sizeId], sizeof size, &size)) {
            const int x = std::max(0, int(r.right - r.left - size.bmWidth) / 2);
            const int y = std::max(0, int(r.bottom - r.top - size.bmHeight) / 2);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ oldBitmap = SelectObject(memory, picture);
            // MERGECOPY ands the picture with the brush: white keeps it as drawn.
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
            BitBlt(dc, int(r.left) + x, int(r.top) + y, size.bmWidth, size.bmHeight, memory, 0, 0, MERGECOPY);
            SelectObject(dc, oldBrush);
            SelectObject(memory, oldBitmap);
            DeleteDC(memory);
        }
    } else if (id == kIdClassColour) {
        int index = page ? int(SendDlgItemMessage(page, kIdClassList, CB_GETCURSEL, 0, 0)) : -1;
        if (index < 0 || index >= prop->classCount || index >= SEG_MAX_CLASSES)
            index = std::clamp(prop->currentClass, 0, SEG_MAX_CLASSES - 1);
        HBRUSH brush = CreateSolidBrush(classColour(prop->classes[index]));
        const RECT inner {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        FillRect(dc, &inner, brush);
        DeleteObject(brush);
    }

    if (item->itemState & ODS_FOCUS) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, int(r.left) + 2, int(r.top) + 2, int(r.right) - 2, int(r.bottom) - 2);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }

    // The edge: top and left from the top-right corner to the bottom-left,
    // then bottom and right back up, one pixel inside the right and bottom.
    const int right = int(r.right) - 1, bottom = int(r.bottom) - 1;
    HGDIOBJ first = GetStockObject(look.sunken ? BLACK_PEN : WHITE_PEN);
    HGDIOBJ second = GetStockObject(look.sunken ? WHITE_PEN : BLACK_PEN);
    HGDIOBJ oldPen = SelectObject(dc, first);
    MoveToEx(dc, right, int(r.top), nullptr);
    LineTo(dc, int(r.left), int(r.top));
    LineTo(dc, int(r.left), bottom);
    SelectObject(dc, second);
    LineTo(dc, right, bottom);
    LineTo(dc, right, int(r.top));
    SelectObject(dc, oldPen);
    SetBkMode(dc, oldMode);
}

void FillClassCombo(HWND page, const CSegProp& prop)
{
    HWND list = GetDlgItem(page, kIdClassList);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    const int count = std::clamp(prop.classCount, 0, SEG_MAX_CLASSES);
    for (int i = 0; i < count; ++i) {
        char name[SEG_NAME_CHARS] {};
        std::memcpy(name, prop.classes[i].name, SEG_NAME_CHARS - 1);
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    SendMessage(list, CB_SETCURSEL, WPARAM(prop.currentClass), 0);
    // The buttons that show the current class: its invert flag and colour.
    InvalidateRect(GetDlgItem(page, kIdInvert), nullptr, TRUE);
    InvalidateRect(GetDlgItem(page, kIdClassColour), nullptr, TRUE);
}

int ChooseClassColor(HWND page, CSegProp& prop, int id)
{
    if (id != kIdClassColour || prop.currentClass < 0 || prop.currentClass >= SEG_MAX_CLASSES)
        return 0;
    CSegClass& cls = prop.classes[prop.currentClass];
    constexpr const char* kSubKey = "Segmentation";
    constexpr const char* kValue = "CustColors";
    std::array<COLORREF, 16> custom;
    custom.fill(RGB(255, 255, 255));
    const std::array<COLORREF, 16> white = custom;
    if (HKEY key = OpenRootKey(MainWindow(), 1, KEY_READ)) {
        GetRegistryBinary(kSubKey, kValue, custom.data(), sizeof custom, white.data(), sizeof white, key);
        CloseRootKey(key);
    }
    COLORREF chosen = classColour(cls);
    if (!pfx::ChooseColourFor(page, chosen, custom.data(), false))
        return 0;
    cls.red = GetRValue(chosen);
    cls.green = GetGValue(chosen);
    cls.blue = GetBValue(chosen);
    const char* command = CommandName(22580);
    const std::pair<const char*, int> attributes[]
        = {{"SEGCLR_RED", cls.red}, {"SEGCLR_GREEN", cls.green}, {"SEGCLR_BLUE", cls.blue}};
    for (const auto& [name, value] : attributes)
        Record(std::string(command) + "(" + name + ", " + std::to_string(value) + ")", MACRO_KIND_RESULT);
    if (HKEY key = OpenRootKey(MainWindow(), 1, KEY_WRITE)) {
        SetRegistryBinary(kSubKey, kValue, custom.data(), sizeof custom, key);
        CloseRootKey(key);
    }
    return 1;
}

void SetPreviewCombos(HWND page, int mode, int range)
{
    SendDlgItemMessage(page, kIdPreviewMode, CB_SETCURSEL, WPARAM(mode), 0);
    SendDlgItemMessage(page, kIdPreviewRange, CB_SETCURSEL, WPARAM(range), 0);
}

void FillCursorSizeCombo(HWND page, int size)
{
    HWND list = GetDlgItem(page, kIdCursorSize);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (const char* entry : {"1x1", "3x3", "5x5", "7x7"})
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    SendMessage(list, CB_SETCURSEL, WPARAM(size / 2), 0);
}

namespace {

// The pick view's frame as its static style draws it: a black frame, or a
// sunken edge (shadow above and left, light below and right).
void DrawPickBoxFrame(HDC dc, HWND control, const RECT& client)
{
    const LONG style = GetWindowLong(control, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_BLACKFRAME) {
        FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    if (!(style & SS_SUNKEN))
        return;
    const HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    const HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    const RECT top {client.left, client.top, client.right, client.top + 1};
    const RECT left {client.left, client.top, client.left + 1, client.bottom};
    const RECT bottom {client.left, client.bottom - 1, client.right, client.bottom};
    const RECT right {client.right - 1, client.top, client.right, client.bottom};
    FillRect(dc, &top, shadow);
    FillRect(dc, &left, shadow);
    FillRect(dc, &bottom, light);
    FillRect(dc, &right, light);
}

} // namespace

namespace {

// The pick view as `view` holds it, into `dc` of its window: the face, the
// frame its style names, then the square, so that what was drawn before
// never shows.
void PaintPickBox(HDC dc, HWND control, const SegDrawingTools::PickView& view)
{
    RECT client {};
    GetClientRect(control, &client);
    const RECT inner {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    FillRect(dc, &inner, PageBackgroundBrush(GetParent(control)));
    DrawPickBoxFrame(dc, control, client);
    if (view.control != control || view.size <= 0)
        return;
    constexpr int kFactor = 9;
    const int half = view.size / 2;
    const POINT point = view.point;
    const RECT wanted {point.x - half, point.y - half, point.x + half, point.y + half};
    const int side = kFactor * view.size;
    const int left = int(client.left) + (int(client.right - client.left) - side) / 2;
    const int top = int(client.top) + (int(client.bottom - client.top) - side) / 2;
    // A square cut by the image's edge keeps its pixels where they lie
    // around the centre.
    RECT whole {};
    if (CorImgControl(view.image, COR_CTL_RECT, 0, 0, &whole) != 0)
        return;
    const RECT cut {std::max(wanted.left, whole.left), std::max(wanted.top, whole.top),
        std::min(wanted.right, whole.right), std::min(wanted.bottom, whole.bottom)};
    if (cut.left > cut.right || cut.top > cut.bottom)
        return;
    if (CORAREA area = CorImgOpenArea(view.image, COR_ACCESS_READ, &cut)) {
        const int x = left + kFactor * int(cut.left - wanted.left);
        const int y = top + kFactor * int(cut.top - wanted.top);
        DisplayInstFactor(dc, x, y, left + side - 1, top + side - 1, area, kFactor, 0, 0);
        CorImgCloseArea(area);
    }
}

// The pick view's window procedure: it repaints what was last drawn in it
// whenever it is uncovered or redrawn; everything else is the static's.
LRESULT CALLBACK PickBoxProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    SegDrawingTools& tools = tool().drawing;
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        if (HDC dc = BeginPaint(control, &ps)) {
            PaintPickBox(dc, control, tools.pickView);
            EndPaint(control, &ps);
        }
        return 0;
    }
    case WM_NCDESTROY:
        if (tools.pickView.control == control)
            tools.pickView = {};
        break;
    default:
        break;
    }
    return tools.staticProc ? CallWindowProc(tools.staticProc, control, message, wParam, lParam)
                            : DefWindowProc(control, message, wParam, lParam);
}

} // namespace

void DrawPickBox(HWND page, CORIMG image, POINT point, int size, bool clear)
{
    HWND control = GetDlgItem(page, kIdPickBox);
    if (!control)
        return;
    SegDrawingTools& tools = tool().drawing;
    const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(control, GWLP_WNDPROC));
    if (proc != &PickBoxProc) {
        tools.staticProc = proc;
        SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PickBoxProc));
    }
    tools.pickView
        = clear || size <= 0 ? SegDrawingTools::PickView {} : SegDrawingTools::PickView {control, image, point, size};
    if (HDC dc = GetDC(control)) {
        PaintPickBox(dc, control, tools.pickView);
        ReleaseDC(control, dc);
    }
}

// The numeric edit's messages (KSEDITWCLASS32): a double by address.
constexpr UINT kEditSetMin = 1026;
constexpr UINT kEditSetMax = 1028;
constexpr UINT kEditGetValue = 1029;
constexpr UINT kEditSetValue = 1030;

void SetEditRange(HWND edit, double minimum, double maximum, double value)
{
    SendMessage(edit, kEditSetMin, 0, reinterpret_cast<LPARAM>(&minimum));
    SendMessage(edit, kEditSetMax, 0, reinterpret_cast<LPARAM>(&maximum));
    SendMessage(edit, kEditSetValue, 0, reinterpret_cast<LPARAM>(&value));
}

double EditValue(HWND page, int id)
{
    double value = 0.0;
    SendDlgItemMessage(page, id, kEditGetValue, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

int ListSelection(HWND page, int id)
{
    return int(SendDlgItemMessage(page, id, CB_GETCURSEL, 0, 0));
}

void RedrawItem(HWND page, int id)
{
    if (HWND item = page ? GetDlgItem(page, id) : nullptr)
        InvalidateRect(item, nullptr, TRUE);
}

void RedrawActiveWindow()
{
    if (HWND window = ActiveWindow())
        InvalidateRect(window, nullptr, FALSE);
}

void RecordAttribute(const char* attribute, int value)
{
    Record(std::string("VtSegSetAttr(") + attribute + ", " + std::to_string(value) + ")");
}

bool ClassListNoticeEnds(bool& editingName, int code)
{
    switch (code) {
    case CBN_SETFOCUS:
        editingName = false;
        return false;
    case CBN_EDITCHANGE:
        editingName = true;
        return false;
    case CBN_KILLFOCUS:
    case CBN_SELCHANGE:
        return true;
    default:
        return false;
    }
}

void CursorSizeChosen(HWND page, CSegProp& prop)
{
    DrawPickBox(page, -1, POINT {}, 0, true);
    const int selected = ListSelection(page, kIdCursorSize);
    prop.cursorSize = selected >= 0 ? 2 * selected + 1 : 3;
    RecordAttribute("CURSORSIZE", prop.cursorSize);
}

// The description of the preview mode's colours: odd modes paint the
// selected area black.
constexpr const char* kTextBlackOnWhite
    = "The selected area is painted to Black and the unselected area is painted to White.";
constexpr const char* kTextWhiteOnBlack
    = "The selected area is painted to White and the unselected area is painted to Black.";

void PreviewChosen(HWND page, CSegProp& prop, int id, void (*update)(CSegProp&))
{
    const int selected = std::max(ListSelection(page, id), 0);
    (id == kIdPreviewRange ? prop.previewRange : prop.previewMode) = selected;
    update(prop);
    if (id == kIdPreviewMode)
        SetDlgItemText(page, kIdPreviewText, prop.previewMode % 2 == 1 ? kTextBlackOnWhite : kTextWhiteOnBlack);
    RecordPreview(prop);
}

int PickSquareReach(int zoom, int size)
{
    return zoom < 0 ? (size - 1) / -zoom : zoom * (size / 2) + zoom / 2;
}

void DrawPickSquare(HWND window, const RECT& square)
{
    if (HDC dc = GetDC(window)) {
        HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN));
        HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, square.left, square.top, square.right, square.bottom);
        SelectObject(dc, brush);
        SelectObject(dc, pen);
        ReleaseDC(window, dc);
    }
}

bool PickPointCounts(HWND window, POINT at, HWND sheet)
{
    if (!window)
        return false;
    RECT client {};
    GetClientRect(window, &client);
    if (!PtInRect(&client, at))
        return false;
    POINT screen = at;
    ClientToScreen(window, &screen);
    RECT sheetRect {};
    return !(sheet && GetWindowRect(sheet, &sheetRect) && PtInRect(&sheetRect, screen));
}

const char* LoadSegText(UINT id)
{
    char* buffer = tool().drawing.text;
    buffer[0] = '\0';
    LoadString(moduleInstance(), id, buffer, int(sizeof tool().drawing.text));
    return buffer;
}

} // namespace seg

// The module's bitmaps as LoadImage asks for them: name "#<id>", the bytes
// of a bitmap file and their count; null for a name the module has not.
PFX_EXPORT(const uint8_t*, VtBitmapResource, (const char* name, DWORD* size), (name, size), nullptr)
{
    if (!name || name[0] != '#')
        return nullptr;
    const std::vector<uint8_t>& file = seg::ButtonBitmapFile(std::atoi(name + 1));
    if (file.empty())
        return nullptr;
    if (size)
        *size = DWORD(file.size());
    return file.data();
}

// Test entry: button `id` drawn as WM_DRAWITEM asks (item state and
// action as given, no page) for the record of `image` into a width x
// height picture; the pixels (0x00RRGGBB, rows top down) go to `pixels`.
// The drawing tools are made for the drawing when no sheet has made them.
// 1, or 0 without a record or picture.
PFX_EXPORT(int, SegDrawButtonForTest,
    (CORIMG image, int id, int state, int action, int width, int height, uint32_t* pixels),
    (image, id, state, action, width, height, pixels), 0)
{
    CSegProp* prop = seg::AttachedProp(image);
    if (!prop || width <= 0 || height <= 0)
        return 0;
    const bool madeHere = !seg::tool().drawing.made;
    if (madeHere)
        seg::CreateSegDrawingTools(seg::MainWindow());
    int done = 0;
    {
        seg::OffscreenPicture picture(width, height);
        if (picture.dc()) {
            DRAWITEMSTRUCT item {};
            item.CtlType = ODT_BUTTON;
            item.CtlID = UINT(id);
            item.itemAction = UINT(action);
            item.itemState = UINT(state);
            item.hDC = picture.dc();
            item.rcItem = {0, 0, width, height};
            seg::DrawSegButton(nullptr, &item, prop);
            done = picture.copyTo(pixels) ? 1 : 0;
        }
    }
    if (madeHere)
        seg::DeleteSegDrawingTools();
    return done;
}

// Test entry: a page window (hidden) holding the pick-square list 1023,
// the pick view 1074 (a static control width x height at (100, 10)) and
// the channel buttons 1002 to 1004 (30 x 20 at x = width + 130 + 40 i,
// y = 40; the page at least 80 high), the class list 1032 and the preview
// lists 1025 and 1026 (holding 3 and 8 entries), for the page controls'
// calls; the caller destroys it.
PFX_EXPORT(HWND, SegControlPageForTest, (int width, int height), (width, height), nullptr)
{
    HWND page = CreateWindowEx(
        0, "STATIC", "", WS_POPUP, 0, 0, width + 260, std::max(height + 20, 80), nullptr, nullptr, nullptr, nullptr);
    if (!page)
        return nullptr;
    CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 80, 100, page,
        reinterpret_cast<HMENU>(INT_PTR(seg::kIdCursorSize)), nullptr, nullptr);
    CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 100, 10, width, height, page,
        reinterpret_cast<HMENU>(INT_PTR(seg::kIdPickBox)), nullptr, nullptr);
    for (const auto& [id, entries] :
        {std::pair {seg::kIdClassList, 0}, {seg::kIdPreviewRange, 3}, {seg::kIdPreviewMode, 8}}) {
        HWND list = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 0, 0, 80, 100, page,
            reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
        for (int i = 0; i < entries; ++i)
            SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    }
    constexpr const char* kNames[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c)
        CreateWindowEx(0, "BUTTON", kNames[c], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, width + 130 + 40 * c, 40, 30, 20,
            page, reinterpret_cast<HMENU>(INT_PTR(1002 + c)), nullptr, nullptr);
    return page;
}

// Test entry: the frames of the channel buttons of a page of
// SegControlPageForTest (DrawChannelFrames with the record of `image`)
// drawn into a white width x height picture of the page's client area;
// 1, or 0 without a record or picture.
PFX_EXPORT(int, SegChannelFramesForTest, (HWND page, CORIMG image, int width, int height, uint32_t* pixels),
    (page, image, width, height, pixels), 0)
{
    CSegProp* prop = seg::AttachedProp(image);
    if (!prop || width <= 0 || height <= 0)
        return 0;
    seg::OffscreenPicture picture(width, height);
    if (!picture.dc())
        return 0;
    const RECT whole {0, 0, width, height};
    FillRect(picture.dc(), &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    seg::DrawChannelFrames(picture.dc(), page, *prop);
    return picture.copyTo(pixels) ? 1 : 0;
}

// Test entry: the zoom-in (0) or zoom-out (1) cursor of the drawing tools,
// the tools made for the call when no sheet has made them (the cursors
// are shared handles: they outlive the tools).
PFX_EXPORT(HCURSOR, SegZoomCursorForTest, (int out), (out), nullptr)
{
    const bool madeHere = !seg::tool().drawing.made;
    if (madeHere)
        seg::CreateSegDrawingTools(seg::MainWindow());
    const HCURSOR cursor = out ? seg::tool().drawing.zoomOut : seg::tool().drawing.zoomIn;
    if (madeHere)
        seg::DeleteSegDrawingTools();
    return cursor;
}

// Test entry: FillCursorSizeCombo on a page of SegControlPageForTest.
PFX_EXPORT_VOID(SegFillCursorSizeForTest, (HWND page, int size), (page, size))
{
    seg::FillCursorSizeCombo(page, size);
}

// Test entry: FillClassCombo with the record of `image` on a page of
// SegControlPageForTest; 0 without a record.
PFX_EXPORT(int, SegFillClassListForTest, (HWND page, CORIMG image), (page, image), 0)
{
    CSegProp* prop = seg::AttachedProp(image);
    if (!prop)
        return 0;
    seg::FillClassCombo(page, *prop);
    return 1;
}

// Test entry: SetPreviewCombos on a page of SegControlPageForTest.
PFX_EXPORT_VOID(SegSetPreviewListsForTest, (HWND page, int mode, int range), (page, mode, range))
{
    seg::SetPreviewCombos(page, mode, range);
}

// Test entry: DrawPickBox of `image` on a page of SegControlPageForTest.
PFX_EXPORT_VOID(
    SegPickBoxForTest, (HWND page, CORIMG image, int x, int y, int size, int clear), (page, image, x, y, size, clear))
{
    seg::DrawPickBox(page, image, POINT {x, y}, size, clear != 0);
}

// Test entry: the class colour chooser (ChooseClassColor) for the record
// of `image`, owned by no page; its answer, -1 without a record.
PFX_EXPORT(int, SegChooseClassColourForTest, (CORIMG image, int id), (image, id), -1)
{
    CSegProp* prop = seg::AttachedProp(image);
    return prop ? seg::ChooseClassColor(nullptr, *prop, id) : -1;
}
