// The Count/Size tool's counting options over the program's frame on a real
// X server (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the
// test's own) with a window manager: the dialog opened from the Options
// button of the tool's main window, shown in three settings, each read back
// with xwd and kept as blob-screens/options-*.png under the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at, and its sample
// area checked where it must show the background and the objects.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "corimg.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace optscreen {

constexpr const char* kMainCaption = "ｶｳﾝﾄ/ｻｲｽﾞ";
constexpr const char* kOptionsCaption = "カウント/サイズ オプション";
constexpr int kMainOptions = 1011;
constexpr int kLabelMode = 1013;
constexpr int kOutline = 1015;
constexpr int kBorder = 1019;
constexpr int kFillHoles = 1020;
constexpr int kLabelColour = 1022;
constexpr int kConvex = 501;
constexpr int kConnect8 = 3041;
constexpr int kSample = 3110;
constexpr int kDark = 3112;

void pick(HWND dialog, int id, int entry)
{
    HWND list = GetDlgItem(dialog, id);
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void check(HWND dialog, int id, bool on)
{
    if ((IsDlgButtonChecked(dialog, id) == BST_CHECKED) != on)
        SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// How many pixels of the sample area, as the screen shows it, have the colour.
int countOnScreen(const vttest::XwdPicture& pic, HWND sample, uint32_t colour)
{
    RECT r {};
    GetWindowRect(sample, &r);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height
                && (pic.pixels[static_cast<size_t>(y * pic.width + x)] & 0xFFFFFF) == colour)
                ++n;
    return n;
}

std::function<void(HWND)> g_drive;

void CALLBACK onOptionsUp(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = FindWindow(nullptr, kOptionsCaption);
    if (!dialog)
        return; // not yet: the timer comes again
    KillTimer(nullptr, id);
    auto drive = std::move(g_drive);
    g_drive = nullptr;
    if (drive)
        drive(dialog);
}

CORIMG screenImage()
{
    const CORIMG image = CorImgCreateEx(200, 150, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(200);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x)
            row[static_cast<size_t>(x)] = static_cast<BYTE>((x / 20 + y / 20) % 2 ? 180 : 40);
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

// Runs in the test's own process: the dialog shown, read back and checked;
// the exit status.
int showOptions(const std::string& display)
{
    if (!vttest::installOn(display))
        return 2;
    HWND frame = nullptr;
    openImageFrame(frame);
    if (!frame)
        return 3;
    MoveWindow(frame, 0, 0, 420, 320, TRUE);
    ShowWindow(frame, SW_SHOW);
    InitIpcPrivate(frame, nullptr);
    SetMacroCommandHandler(&DispatchMacroCommand);
    if (!OpenImageWindow(nullptr, screenImage(), nullptr, 0))
        return 4;
    HMODULE tool = LoadLibrary("VTBLOB32");
    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    auto entry = tool ? reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    if (!entry)
        return 5;
    entry(nullptr, frame, 0, 0, 0, 1000, nullptr);
    vttest::settle(8);
    HWND main = FindWindow(nullptr, kMainCaption);
    if (!main)
        return 6;
    RECT place {};
    GetWindowRect(main, &place);
    MoveWindow(main, 440, 10, place.right - place.left, place.bottom - place.top, TRUE);

    int failures = 0;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    };
    bool driven = false;
    g_drive = [&](HWND dialog) {
        driven = true;
        RECT r {};
        GetWindowRect(dialog, &r);
        MoveWindow(dialog, 20, 340, r.right - r.left, r.bottom - r.top, TRUE);
        HWND sample = GetDlgItem(dialog, kSample);
        struct Shot {
            const char* name;
            std::function<void()> set;
            uint32_t background; // 0x00RRGGBB
        };
        const Shot shots[] = {
            {"options-outlines",
                [&] {
                    check(dialog, kDark, false);
                    pick(dialog, kOutline, 2);
                    pick(dialog, kLabelMode, 1);
                    pick(dialog, kLabelColour, 2);
                },
                0xE0E0E0},
            {"options-filled-dark",
                [&] {
                    check(dialog, kDark, true);
                    pick(dialog, kOutline, 3);
                    pick(dialog, kLabelMode, 2);
                    pick(dialog, kLabelColour, 3);
                    check(dialog, kFillHoles, true);
                    check(dialog, kConnect8, true);
                },
                0x404040},
            {"options-convex-border",
                [&] {
                    check(dialog, kFillHoles, false);
                    check(dialog, kConvex, true);
                    pick(dialog, kOutline, 1);
                    pick(dialog, kBorder, 1);
                    pick(dialog, kLabelMode, 1);
                    pick(dialog, kLabelColour, 4);
                },
                0x404040},
        };
        for (const Shot& s : shots) {
            s.set();
            vttest::XwdPicture pic;
            if (!blobscreen::grab(display, pic) || !blobscreen::save(pic, s.name)) {
                fail("the screen could not be read back and kept");
                continue;
            }
            if (countOnScreen(pic, sample, s.background) < 2000)
                fail("the sample area does not show its background");
            if (countOnScreen(pic, sample, 0xFF0000) < 100)
                fail("the sample area shows no objects in the range colour");
        }
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    SetTimer(nullptr, 0, 100, onOptionsUp);
    SendMessage(main, WM_COMMAND, MAKEWPARAM(kMainOptions, BN_CLICKED),
        reinterpret_cast<LPARAM>(GetDlgItem(main, kMainOptions)));
    if (!driven)
        fail("the options dialog did not come up");
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class CountOptionsOnX11 : public vttest::ManagedScreenTest { };

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(CountOptionsOnX11, TheDialogShowsItsControlsAndTheSampleInThreeSettings)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(showOptions(m_display)), ::testing::ExitedWithCode(0), "");
}

} // namespace optscreen
