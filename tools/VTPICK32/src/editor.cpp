// The colour editor (export EditColor, dialog procedure EditColorFunc):
// one colour edited in RGB or HSV, in a square field of two components
// with a strip of the third beside it, or typed or stepped in three edits,
// the colour before and after side by side.
#include "pick.h"

#include "kspfx/dialogitems.h"
#include "kspfx/host.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace vtpick {

namespace {

using namespace vtutil::styles;

// Runs one modal dialog over an Editor that lives on the stack of EditColour and can be reached
// through tool() while the dialog is open. The pointer (fromPointer), the edits (edited) and the
// spin buttons (step) each write components of the current model and invalidate the dialog, and
// WM_PAINT draws the field, strip and swatch from that state. Only the components of the current
// model are up to date; setModel converts them when the model changes. The caller's bytes are
// written after the dialog has ended with OK.
enum : int {
    kField = 100,
    kVerticalAxis = 102,
    kHorizontalAxis = 103,
    // The label, edit and spin ids run in threes: component i uses kLabel1 + i, kEdit1 + i and
    // kSpin1 + i, and the message handling subtracts the base to get i back.
    kLabel1 = 107,
    kEdit1 = 110,
    kModelList = 120,
    kModelLabel = 121,
    kSpin1 = 130,
    kSwatch = 140,
    kBeforeLabel = 141,
    kAfterLabel = 142,
    kLane = 150,
    kStrip = 2008,
};

enum : UINT {
    kTextH = 10020,
    kTextS = 10021,
    kTextV = 10023,
    kTextR = 10024,
    kTextG = 10025,
    kTextB = 10026,
    kAxisG = 10028,
    kAxisB = 10029,
    kAxisS = 10030,
    kAxisV = 10032,
};

const VtStringEntry kStrings[] = {
    {kTextH, "H:"},
    {kTextS, "S:"},
    {kTextV, "V:"},
    {kTextR, "R:"},
    {kTextG, "G:"},
    {kTextB, "B:"},
    {kAxisG, "G"},
    {kAxisB, "B"},
    {kAxisS, "S"},
    {kAxisV, "V"},
};
const vtutil::StringTable g_strings(kStrings);

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Without WS_VISIBLE these controls stay hidden. They mark places in the template, whose
// rectangles WM_INITDIALOG reads in pixels; the dialog paints there itself and gets the mouse
// messages.
constexpr DWORD kPlace = WS_CHILD | SS_LEFT;
constexpr DWORD kEditStyle = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// No buddy style is set, so the spin control does not write to the edit; step shows the new
// number.
constexpr DWORD kSpinStyle = kChild | UDS_ARROWKEYS | UDS_ALIGNRIGHT;

const VtDlgItem kItems[] = {
    {kField, "STATIC", "", kPlace, 0, 12, 7, 100, 100},
    {kStrip, "STATIC", "", kPlace, 0, 118, 7, 12, 100},
    {kLane, "STATIC", "", kPlace, 0, 131, 3, 10, 108},
    {kVerticalAxis, "STATIC", "", kChild | SS_LEFT, 0, 3, 52, 8, 8},
    {kHorizontalAxis, "STATIC", "", kChild | SS_LEFT, 0, 58, 109, 8, 8},
    {kLabel1, "STATIC", "", kChild | SS_LEFT, 0, 146, 10, 12, 8},
    {kEdit1, "EDIT", "", kEditStyle, 0, 158, 8, 30, 12},
    {kSpin1, UPDOWN_CLASS, "", kSpinStyle, 0, 188, 8, 10, 12},
    {kLabel1 + 1, "STATIC", "", kChild | SS_LEFT, 0, 146, 28, 12, 8},
    {kEdit1 + 1, "EDIT", "", kEditStyle, 0, 158, 26, 30, 12},
    {kSpin1 + 1, UPDOWN_CLASS, "", kSpinStyle, 0, 188, 26, 10, 12},
    {kLabel1 + 2, "STATIC", "", kChild | SS_LEFT, 0, 146, 46, 12, 8},
    {kEdit1 + 2, "EDIT", "", kEditStyle, 0, 158, 44, 30, 12},
    {kSpin1 + 2, UPDOWN_CLASS, "", kSpinStyle, 0, 188, 44, 10, 12},
    {kModelLabel, "STATIC", "ﾓﾃﾞﾙ:", kChild | SS_LEFT, 0, 146, 66, 40, 8},
    {kModelList, "COMBOBOX", "", WS_CHILD | kDropList, 0, 146, 76, 52, 40},
    {kBeforeLabel, "STATIC", "変更前", kChild | SS_LEFT, 0, 12, 120, 40, 8},
    {kAfterLabel, "STATIC", "変更後", kChild | SS_LEFT, 0, 64, 120, 40, 8},
    {kSwatch, "STATIC", "", kPlace, 0, 12, 130, 100, 14},
    {IDOK, "BUTTON", "OK", WS_CHILD | kDefault, 0, 146, 110, 52, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", WS_CHILD | kButton, 0, 146, 128, 52, 14},
};
const VtDlgTemplate kTemplate = {
    "EDITCOLOR", 0, "選択中の色を編集", kModal, 0, 0, 207, 149, kItems, vtutil::ItemCount(kItems), "MS Sans Serif", 8};
const vtutil::DialogTemplates g_templates {&kTemplate};

constexpr const char* kSection = "ColorEditor";
constexpr const char* kPlacementValue = "ClrEditWinPos";
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

} // namespace

// The open colour editor (pick.h names it, the tool object points at it).
struct Editor {
    HWND main = nullptr;
    HWND dialog = nullptr;
    int drag = 0; // 0 none, 1 the field, 2 the strip
    int hue = 0, saturation = 100, value = 100;
    int red = 0, green = 0, blue = 0;
    int model = kModelRgb;
    FieldGeometry geometry;
    RECT lane {};
    RECT swatch {};
    Rgb before;
    bool writing = false;        // the dialog itself writes an edit
    HBRUSH background = nullptr; // light grey, behind the labels too
    // The last accepted number of each edit, which edited puts back after a bad entry.
    std::array<int, 3> shown {};
};

namespace {

std::string text(UINT id)
{
    return vtutil::LoadText(vtsysModuleFromAddress(&kStrings), id);
}

int maximumOf(const Editor& e, int component)
{
    if (e.model == kModelRgb)
        return 255;
    return component == 0 ? 359 : 100;
}

int componentOf(const Editor& e, int i)
{
    if (e.model == kModelRgb)
        return i == 0 ? e.red : i == 1 ? e.green : e.blue;
    // RgbToHsv gives a grey the hue 360, which lies outside the range of the edit, so it is shown
    // as 359.
    return i == 0 ? std::min(e.hue, 359) : i == 1 ? e.saturation : e.value;
}

void setComponent(Editor& e, int i, int v)
{
    if (e.model == kModelRgb)
        (i == 0 ? e.red : i == 1 ? e.green : e.blue) = v;
    else
        (i == 0 ? e.hue : i == 1 ? e.saturation : e.value) = v;
}

Rgb current(const Editor& e)
{
    if (e.model == kModelRgb)
        return Rgb {e.red, e.green, e.blue};
    return HsvToRgb(Hsv {e.hue, e.saturation, e.value});
}

void showComponents(Editor& e)
{
    // Setting the text makes an edit send EN_CHANGE before SetDlgItemInt returns. The flag makes
    // edited ignore it, so that a number being shown is not taken for a typed one.
    e.writing = true;
    for (int i = 0; i < 3; ++i) {
        e.shown[size_t(i)] = componentOf(e, i);
        SetDlgItemInt(e.dialog, kEdit1 + i, UINT(e.shown[size_t(i)]), FALSE);
    }
    e.writing = false;
}

void label(Editor& e)
{
    const bool rgb = e.model == kModelRgb;
    SetDlgItemText(e.dialog, kLabel1, text(rgb ? kTextR : kTextH).c_str());
    SetDlgItemText(e.dialog, kLabel1 + 1, text(rgb ? kTextG : kTextS).c_str());
    SetDlgItemText(e.dialog, kLabel1 + 2, text(rgb ? kTextB : kTextV).c_str());
    SetDlgItemText(e.dialog, kVerticalAxis, text(rgb ? kAxisB : kAxisV).c_str());
    SetDlgItemText(e.dialog, kHorizontalAxis, text(rgb ? kAxisG : kAxisS).c_str());
}

void redraw(Editor& e)
{
    // No erase is asked for, because clearing the dialog on each pointer move would flicker.
    InvalidateRect(e.dialog, nullptr, FALSE);
}

// Rows of 24-bit pixels (blue, green, red) drawn at (x, y).
void blit(HDC dc, int x, int y, int width, int height, const std::vector<uint8_t>& pixels)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height declares the rows top-down, which matches put, where row 0 is the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(
        dc, x, y, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
}

size_t stride(int width)
{
    // DIB rows are padded to a multiple of four bytes: 201 pixels take 603 bytes, rounded up to
    // 604.
    return (size_t(width) * 3 + 3) & ~size_t(3);
}

void put(std::vector<uint8_t>& pixels, int width, int x, int y, Rgb c)
{
    // The point must lie inside the buffer, and the buffer must have been sized with the stride of
    // the same width.
    uint8_t* p = pixels.data() + stride(width) * size_t(y) + size_t(x) * 3;
    p[0] = uint8_t(c.blue);
    p[1] = uint8_t(c.green);
    p[2] = uint8_t(c.red);
}

void paintField(HDC dc, const Editor& e)
{
    const RECT& f = e.geometry.field;
    // The pixels fill the inside of the one-pixel frame. Here n - 1 equals the width - 3 on which
    // scale bases fieldScale, so the last pixel reaches the end of the range.
    const int n = int(f.right - f.left) - 2;
    if (n <= 1)
        return;
    std::vector<uint8_t> pixels(stride(n) * size_t(n));
    const int scale = e.geometry.fieldScale;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Rgb c {192, 192, 192};
            if (e.model == kModelRgb) {
                c = Rgb {e.red, std::clamp(MulDiv(x, 10000, scale), 0, 255),
                    std::clamp(255 - MulDiv(y, 10000, scale), 0, 255)};
            } else if (x < n - y) {
                // In HSV the coloured part is a triangle, n - y pixels wide in row y. With n =
                // 201, pixel (50, 100) has value 50 and width 5000, so its unscaled 25 is
                // stretched to saturation 50.
                const int v = std::clamp(MulDiv(n - y - 1, 10000, scale), 0, 100);
                const int width = MulDiv(n - y - 1, 10000, n - 1);
                // The bottom row is a single pixel with width 0, which cannot be divided by; it
                // gets saturation 100, and with value 0 it is black anyway.
                const int s = width <= 0 ? 100 : std::min(MulDiv(MulDiv(x, 10000, scale), 10000, width), 100);
                c = HsvToRgb(Hsv {std::min(e.hue, 359), s, v});
            } else if (x == n - y) {
                c = Rgb {0, 0, 0};
            }
            put(pixels, n, x, y, c);
        }
    blit(dc, int(f.left) + 1, int(f.top) + 1, n, n, pixels);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &f, black);
    // The marker: a ring of black and white around the field position.
    const POINT m
        = e.model == kModelRgb ? e.geometry.rgbMarker(e.green, e.blue) : e.geometry.hsvMarker(e.saturation, e.value);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // Right and bottom are exclusive, so the black ring is 9 pixels across and the white one
    // inside it 7, both centred on m. Two colours keep the marker visible on dark and light parts
    // of the field.
    const RECT outer {m.x - 4, m.y - 4, m.x + 5, m.y + 5};
    const RECT inner {m.x - 3, m.y - 3, m.x + 4, m.y + 4};
    FrameRect(dc, &outer, black);
    FrameRect(dc, &inner, white);
    DeleteObject(white);
    DeleteObject(black);
}

void paintStrip(HDC dc, const Editor& e)
{
    const RECT& s = e.geometry.strip;
    const int width = int(s.right - s.left) - 2, height = int(s.bottom - s.top) - 2;
    if (width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> pixels(stride(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const int at = int(s.top) + 1 + y;
        // The RGB strip varies red while keeping the current green and blue, so it changes while
        // the field is dragged. The HSV strip shows pure hues, whatever the saturation and value.
        const Rgb c = e.model == kModelRgb ? Rgb {e.geometry.redFromStrip(at), e.green, e.blue}
                                           : HsvToRgb(Hsv {e.geometry.hueFromStrip(at), 100, 100});
        for (int x = 0; x < width; ++x)
            put(pixels, width, x, y, c);
    }
    blit(dc, int(s.left) + 1, int(s.top) + 1, width, height, pixels);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &s, black);
    // The lane and the strip marker: a black wedge pointing at the strip.
    HBRUSH grey = CreateSolidBrush(kLightGrey);
    // The lane is cleared on each paint because redraw does not erase; otherwise the wedge would
    // leave a trail as it moves.
    FillRect(dc, &e.lane, grey);
    const int at = e.geometry.stripPosition(e.model, e.model == kModelRgb ? e.red : std::min(e.hue, 359)) + 1;
    // Column i is 2i + 1 pixels high, from a single pixel at the side of the strip to 11 in the
    // sixth column.
    for (int i = 0; i < 6; ++i) {
        const RECT row {e.lane.left + i, at - i, e.lane.left + i + 1, at + i + 1};
        FillRect(dc, &row, black);
    }
    DeleteObject(grey);
    DeleteObject(black);
}

void paintSwatch(HDC dc, const Editor& e)
{
    const RECT& r = e.swatch;
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &r, black);
    DeleteObject(black);
    const int middle = int(r.left + r.right) / 2;
    const Rgb after = current(e);
    for (const auto& [left, right, c] :
        {std::tuple {int(r.left) + 1, middle, e.before}, std::tuple {middle, int(r.right) - 1, after}}) {
        HBRUSH b = CreateSolidBrush(RGB(c.red, c.green, c.blue));
        const RECT half {left, r.top + 1, right, r.bottom - 1};
        FillRect(dc, &half, b);
        DeleteObject(b);
    }
}

void setModel(Editor& e, int model)
{
    // This has to be read before the model changes, because current chooses between the RGB and
    // HSV fields by the model.
    const Rgb c = current(e);
    e.model = model;
    if (model == kModelRgb) {
        e.red = c.red;
        e.green = c.green;
        e.blue = c.blue;
    } else {
        const Hsv h = RgbToHsv(c);
        e.hue = h.hue;
        e.saturation = h.saturation;
        e.value = h.value;
    }
    // The field spans 255 units in RGB but 100 in HSV, and the strip 255 or 360, so the old
    // factors would put the markers and pointer positions in the wrong place.
    e.geometry.scale(model);
    showComponents(e);
    label(e);
    redraw(e);
}

void fromPointer(Editor& e, int x, int y)
{
    // The target is the one chosen when the button went down, not the one under the pointer now.
    // FieldGeometry clips points that lie outside, so a drag past an edge holds the component at
    // its limit.
    if (e.drag == 1) {
        if (e.model == kModelRgb)
            e.geometry.rgbFromField(x, y, e.green, e.blue);
        else
            e.geometry.hsvFromField(x, y, e.saturation, e.value);
    } else if (e.drag == 2) {
        if (e.model == kModelRgb)
            e.red = e.geometry.redFromStrip(y);
        else
            e.hue = e.geometry.hueFromStrip(y);
    }
    showComponents(e);
    redraw(e);
}

// A change of an edit: a number within the component's range is taken;
// anything else puts the last value back and beeps.
void edited(Editor& e, int i)
{
    if (e.writing)
        return;
    char buffer[16] = {};
    GetDlgItemText(e.dialog, kEdit1 + i, buffer, sizeof buffer);
    const size_t length = std::strlen(buffer);
    int v = 0;
    // The number may have a leading minus and parsing stops at the first other character, so both
    // the range and the end position are checked: -5 fails the first test and 12a the second.
    const auto [end, error] = std::from_chars(buffer, buffer + length, v);
    const bool empty = length == 0;
    if (!empty && (error != std::errc() || end != buffer + length || v < 0 || v > maximumOf(e, i))) {
        e.writing = true;
        SetDlgItemInt(e.dialog, kEdit1 + i, UINT(e.shown[size_t(i)]), FALSE);
        e.writing = false;
        MessageBeep(0);
        return;
    }
    if (empty)
        return; // an edit being retyped: the colour waits for a number
    e.shown[size_t(i)] = v;
    if (v != componentOf(e, i)) {
        setComponent(e, i, v);
        redraw(e);
    }
}

void step(Editor& e, int i, int delta)
{
    // Only the sign of delta counts, so an accelerating spin button still moves by one. At the
    // ends the value stays put: 255 stepped up in RGB remains 255.
    const int v = std::clamp(componentOf(e, i) + (delta > 0 ? 1 : -1), 0, maximumOf(e, i));
    setComponent(e, i, v);
    showComponents(e);
    redraw(e);
}

void end(Editor& e, int result)
{
    // The placement is saved first, while the dialog window is still there to be measured.
    SaveWindowPlacement(e.dialog, e.main, kSection, kPlacementValue);
    EndDialog(e.dialog, result);
}

INT_PTR editorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        Editor& e = *reinterpret_cast<Editor*>(lParam);
        // From here on messages find the Editor through DWLP_USER. Those that come before
        // WM_INITDIALOG, such as WM_SETFONT, read a null pointer and get the default handling.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        e.dialog = dialog;
        e.background = CreateSolidBrush(kLightGrey);
        // The field square: as high as it is wide.
        RECT f = pfx::ItemClientRect(dialog, kField);
        // Dialog units scale differently across and down, so a 100 x 100 template item need not be
        // square in pixels. FieldGeometry applies one scale to both axes and relies on a square.
        f.bottom = f.top + (f.right - f.left);
        MoveWindow(GetDlgItem(dialog, kField), f.left, f.top, f.right - f.left, f.bottom - f.top, FALSE);
        RECT s = pfx::ItemClientRect(dialog, kStrip);
        s.top = f.top;
        s.bottom = f.bottom;
        MoveWindow(GetDlgItem(dialog, kStrip), s.left, s.top, s.right - s.left, s.bottom - s.top, FALSE);
        e.geometry.field = f;
        e.geometry.strip = s;
        e.lane = pfx::ItemClientRect(dialog, kLane);
        // Eight more pixels at each end leave room for the wedge, which reaches five pixels above
        // and below its point.
        e.lane.top = s.top - 8;
        e.lane.bottom = s.bottom + 8;
        e.swatch = pfx::ItemClientRect(dialog, kSwatch);
        // The factors depend on the rectangles set above, so this cannot move further up.
        e.geometry.scale(e.model);
        // Three digits are enough for the maxima 255, 359 and 100.
        for (int i = 0; i < 3; ++i)
            SendDlgItemMessage(dialog, kEdit1 + i, EM_LIMITTEXT, 3, 0);
        showComponents(e);
        label(e);
        // The list index is used directly as a Model value, both in CB_SETCURSEL below and when
        // the selection changes, so these strings must stay in the order of the enum.
        SendDlgItemMessage(dialog, kModelList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("RGB"));
        SendDlgItemMessage(dialog, kModelList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("HSV"));
        SendDlgItemMessage(dialog, kModelList, CB_SETCURSEL, WPARAM(e.model), 0);
        RestoreWindowPlacement(dialog, e.main, kSection, kPlacementValue);
        return TRUE;
    }
    Editor* p = reinterpret_cast<Editor*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (!p)
        return FALSE;
    Editor& e = *p;
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r {};
        GetClientRect(dialog, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, e.background);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), kLightGrey);
        // For this message a dialog procedure returns the brush itself. The system does not take
        // ownership, so EditColour deletes it once the dialog has gone.
        return reinterpret_cast<INT_PTR>(e.background);
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(dialog, &ps);
        paintStrip(dc, e);
        paintField(dc, e);
        paintSwatch(dc, e);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK) {
            end(e, 1);
        } else if (id == IDCANCEL) {
            end(e, 0);
        } else if (id >= kEdit1 && id < kEdit1 + 3 && HIWORD(wParam) == EN_CHANGE) {
            edited(e, id - kEdit1);
        } else if (id == kModelList && HIWORD(wParam) == CBN_SELCHANGE) {
            const LRESULT model = SendDlgItemMessage(dialog, kModelList, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives -1 when nothing is selected, which neither comparison accepts.
            if (model == kModelRgb || model == kModelHsv)
                setModel(e, int(model));
        }
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (n && n->hdr.code == UDN_DELTAPOS && n->hdr.idFrom >= UINT_PTR(kSpin1)
            && n->hdr.idFrom < UINT_PTR(kSpin1 + 3)) {
            const int i = int(n->hdr.idFrom) - kSpin1;
            SetFocus(GetDlgItem(dialog, kEdit1 + i));
            step(e, i, n->iDelta);
            // A nonzero result tells the spin control to leave its own position alone; the
            // component in the Editor is the count that matters.
            SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
            return TRUE;
        }
        return FALSE;
    }
    case WM_LBUTTONDOWN: {
        // The coordinates are signed: during capture the pointer can be left of or above the
        // client area, and an unsigned word would turn -1 into 65535.
        const int x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
        const RECT& s = e.geometry.strip;
        const RECT& f = e.geometry.field;
        auto in = [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        // The lane counts as part of the strip, so the wedge itself can be grabbed.
        if (in(e.lane) || in(s))
            e.drag = 2;
        else if (in(f))
            e.drag = 1;
        else
            return TRUE;
        // Capture keeps the moves and the release coming when the pointer leaves the dialog;
        // without it drag could stay set after a release outside.
        SetCapture(dialog);
        fromPointer(e, x, y);
        return TRUE;
    }
    case WM_MOUSEMOVE:
        if (e.drag)
            fromPointer(e, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        return TRUE;
    case WM_LBUTTONUP:
        if (e.drag) {
            fromPointer(e, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
            e.drag = 0;
            ReleaseCapture();
        }
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

bool EditorOpen()
{
    return tool().editor != nullptr;
}

// Returns 1 with the new colour in bgr, 0 when the user cancels, and -1 when bgr is null, an
// editor is already open or the dialog fails. The bytes change only when the result is 1.
int EditColour(HWND owner, HWND main, uint8_t* bgr)
{
    if (!bgr || tool().editor)
        return -1;
    Editor e;
    e.main = main;
    e.red = bgr[2];
    e.green = bgr[1];
    e.blue = bgr[0];
    e.before = Rgb {e.red, e.green, e.blue};
    // The pointer to this local object is valid because DialogBoxParam returns only after the
    // dialog has ended; it is cleared right after that, which also lets the next editor open.
    tool().editor = &e;
    const INT_PTR answer = DialogBoxParam(
        vtsysModuleFromAddress(&kTemplate), "EDITCOLOR", owner, &EditColorFunc, reinterpret_cast<LPARAM>(&e));
    tool().editor = nullptr;
    if (e.background)
        DeleteObject(e.background);
    if (answer != 1)
        return answer == 0 ? 0 : -1;
    // The dialog may have ended in HSV, so the colour is converted here instead of being read from
    // red, green and blue.
    const Rgb c = current(e);
    bgr[0] = uint8_t(c.blue);
    bgr[1] = uint8_t(c.green);
    bgr[2] = uint8_t(c.red);
    if (owner)
        InvalidateRect(owner, nullptr, FALSE);
    return 1;
}

} // namespace vtpick

PFX_DIALOG_EXPORT(EditColorFunc, vtpick::editorProc)

// EditColor (owner window, main window, three bytes blue, green, red).
PFX_EXPORT(int, EditColor, (HWND owner, HWND main, uint8_t* colour), (owner, main, colour), -1)
{
    return vtpick::EditColour(owner, main, colour);
}
