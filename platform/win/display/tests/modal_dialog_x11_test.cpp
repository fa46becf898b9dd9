// A modal dialog on a real X server (an Xvfb of the test's own, or the
// display VT_SCREEN_DISPLAY names, with a window manager) shows its face
// colour and its controls' texts wherever it stands: over another top-level
// window of the program, over its own disabled owner (a tool's modeless
// window owned by the main window), and over the empty desktop.  The
// screen is read back with xwd inside the dialog's loop, and each picture
// is kept as display-screens/modal-dialog-<place>.png beside the test
// binary (or in VT_SCREENSHOT_DIR) for a person to look at.  Skipped when
// Xvfb, xwd, xwininfo or openbox is missing.
#include "screen_shots.h"
#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace modal_dialog_x11_test {
namespace {

constexpr int kLabel = 301, kCheck = 302;

struct Place {
    const char* name;
    POINT at; // the dialog's top left corner on the screen
};

// The frame at (20, 20) 360 x 260, the tool window (the dialog's owner)
// at (400, 20) 420 x 320: the dialog (about 270 x 130 with its frame) over
// each in turn, and below both.
constexpr Place kPlaces[] = {
    {"over-owner", {480, 80}},
    {"over-other-window", {60, 80}},
    {"over-desktop", {300, 440}},
};

struct Shot {
    int failures = 0;
    std::string display;
    Place place {};
    bool shown = false;
};
Shot g_shot;

void fail(const char* what)
{
    std::fprintf(stderr, "FAILED (%s): %s\n", g_shot.place.name, what);
    ++g_shot.failures;
}

uint32_t rgbOf(COLORREF c)
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

RECT screenRectOf(HWND window)
{
    RECT r {};
    GetWindowRect(window, &r);
    return r;
}

RECT clientOnScreen(HWND window)
{
    RECT c {};
    GetClientRect(window, &c);
    POINT o {0, 0};
    ClientToScreen(window, &o);
    return {o.x, o.y, o.x + c.right, o.y + c.bottom};
}

// Pixels of `r` equal to `rgb`, and those darker than mid-grey (text).
int pixelsOf(const vttest::XwdPicture& pic, const RECT& r, uint32_t rgb)
{
    int n = 0;
    for (int y = std::max<int>(0, r.top); y < std::min<int>(pic.height, r.bottom); ++y)
        for (int x = std::max<int>(0, r.left); x < std::min<int>(pic.width, r.right); ++x)
            n += (pic.pixels[static_cast<size_t>(y) * pic.width + x] & 0xFFFFFF) == rgb ? 1 : 0;
    return n;
}

int darkPixels(const vttest::XwdPicture& pic, const RECT& r)
{
    int n = 0;
    for (int y = std::max<int>(0, r.top); y < std::min<int>(pic.height, r.bottom); ++y)
        for (int x = std::max<int>(0, r.left); x < std::min<int>(pic.width, r.right); ++x) {
            const uint32_t p = pic.pixels[static_cast<size_t>(y) * pic.width + x];
            n += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 96 ? 1 : 0;
        }
    return n;
}

void savePicture(const vttest::XwdPicture& pic, const std::string& name)
{
    QImage png(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            png.setPixel(x, y, pic.pixels[static_cast<size_t>(y) * pic.width + x]);
    const std::string file = screen_shots::folder() + "/" + name + ".png";
    if (!png.save(QString::fromStdString(file)))
        fail("the picture could not be kept");
    std::fprintf(stderr, "picture: %s\n", file.c_str());
}

// The dialog as the screen shows it, read inside its loop half a second
// after it was moved into place.
void checkDialog(HWND dialog)
{
    vttest::XwdPicture pic;
    for (int i = 0; i < 50 && !pic.width; ++i) {
        vttest::settle(4);
        vttest::readXwd(vttest::runCommand("xwd -display " + g_shot.display + " -silent -root 2>/dev/null"), pic);
    }
    if (!pic.width) {
        fail("the screen could not be read back");
        return;
    }
    savePicture(pic, std::string("modal-dialog-") + g_shot.place.name);
    const RECT client = clientOnScreen(dialog);
    const int area = (client.right - client.left) * (client.bottom - client.top);
    const int face = pixelsOf(pic, client, rgbOf(GetSysColor(COLOR_BTNFACE)));
    const int black = pixelsOf(pic, client, 0);
    std::fprintf(stderr, "%s: client %d pixels, face %d, black %d\n", g_shot.place.name, area, face, black);
    // Most of a dialog is the face its controls stand on.
    if (face < area / 2)
        fail("the dialog's client area is not drawn in the face colour");
    if (black > area / 4)
        fail("the dialog's client area shows black");
    for (int id : {kLabel, kCheck, IDOK})
        if (darkPixels(pic, screenRectOf(GetDlgItem(dialog, id))) < 12) {
            std::fprintf(stderr, "control %d shows no text\n", id);
            fail("a control's text is not drawn");
        }
}

int g_ticks = 0;

void CALLBACK onTick(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = FindWindow(nullptr, "Threshold");
    if (!dialog || !IsWindowVisible(dialog))
        return;
    if (g_ticks++ == 0) {
        RECT r = screenRectOf(dialog);
        MoveWindow(dialog, g_shot.place.at.x, g_shot.place.at.y, r.right - r.left, r.bottom - r.top, TRUE);
        return;
    }
    if (g_ticks < 6)
        return;
    KillTimer(nullptr, id);
    g_shot.shown = true;
    checkDialog(dialog);
    EndDialog(dialog, IDCANCEL);
}

INT_PTR CALLBACK dialogProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

int modalDialogsOnScreen(const std::string& display)
{
    if (!vttest::installOn(display))
        return 2;
    g_shot.display = display;
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = "VtModalX11Frame";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "VtModalX11Frame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 360, 260,
        nullptr, nullptr, nullptr, nullptr);
    // A tool's modeless window owned by the frame, with controls of its own.
    const VtDlgItem toolItems[] = {
        {101, "STATIC", "Measurement tools", WS_VISIBLE, 0, 8, 8, 120, 10},
        {102, "BUTTON", "Auto add", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 8, 24, 80, 12},
    };
    const VtDlgTemplate toolTemplate {nullptr, 0, "Tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0,
        280, 200, toolItems, static_cast<int>(std::size(toolItems)), nullptr, 0};
    HWND tool = CreateDialogIndirect(nullptr, &toolTemplate, frame, dialogProc);
    if (!frame || !tool)
        return 3;
    MoveWindow(tool, 400, 20, 420, 320, TRUE);
    vttest::settle(10);

    const VtDlgItem items[] = {
        {kLabel, "STATIC", "Lowest grey value:", WS_VISIBLE, 0, 7, 7, 100, 10},
        {kCheck, "BUTTON", "Keep for next time", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 24, 100, 12},
        {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 70, 50, 50, 14},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 124, 50, 50, 14},
    };
    const VtDlgTemplate tmpl {nullptr, 0, "Threshold", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 180,
        70, items, static_cast<int>(std::size(items)), nullptr, 0};
    int failures = 0;
    for (const Place& place : kPlaces) {
        g_shot = {0, display, place, false};
        g_ticks = 0;
        SetTimer(nullptr, 0, 100, onTick);
        // Opened from the tool window, as its buttons open their dialogs:
        // the frame, the tool's owner, is the one disabled.
        DialogBoxIndirectParam(nullptr, &tmpl, tool, dialogProc, 0);
        if (!g_shot.shown)
            fail("the dialog did not come up");
        failures += g_shot.failures;
        vttest::settle(4);
    }
    DestroyWindow(tool);
    DestroyWindow(frame);
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

} // namespace

class ModalDialogOnX11 : public vttest::ManagedScreenTest { };

// xwd puts its picture together window by window after their colormaps:
// while the program's windows shared a colormap of their own, one lying
// wholly inside another read black.
TEST_F(ModalDialogOnX11, ShowsItsFaceAndTextsOverAnyWindowOrNone)
{
    runInOwnProcess(modalDialogsOnScreen);
}

} // namespace modal_dialog_x11_test
