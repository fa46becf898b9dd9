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

#include <cstdio>
#include <functional>
#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace optscreen {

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

CORIMG screenImage()
{
    return blobscreen::greyImage(200, 150, [](int x, int y) { return (x / 20 + y / 20) % 2 ? 180 : 40; });
}

// Runs in the test's own process: the dialog shown, read back and checked;
// the exit status.
int showOptions(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    if (const int code = run.open(&screenImage))
        return code;
    HWND main = run.openMainWindow(440, 10);
    if (!main)
        return 6;

    bool driven = false;
    blobscreen::pending = {kOptionsCaption, [&](HWND dialog) {
                               driven = true;
                               blobscreen::moveTo(dialog, 20, 340);
                               const RECT sample = blobscreen::screenRect(GetDlgItem(dialog, kSample));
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
                                   if (!run.shoot(s.name, pic))
                                       continue;
                                   if (blobscreen::countColour(pic, sample, s.background) < 2000)
                                       run.fail("the sample area does not show its background");
                                   if (blobscreen::countColour(pic, sample, 0xFF0000) < 100)
                                       run.fail("the sample area shows no objects in the range colour");
                               }
                               SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                           }};
    SetTimer(nullptr, 0, 100, blobscreen::onDialogUp);
    SendMessage(main, WM_COMMAND, MAKEWPARAM(kMainOptions, BN_CLICKED),
        reinterpret_cast<LPARAM>(GetDlgItem(main, kMainOptions)));
    if (!driven)
        run.fail("the options dialog did not come up");
    return run.result();
}

TOOL_SCREEN_TEST(CountOptionsOnX11, TheDialogShowsItsControlsAndTheSampleInThreeSettings, showOptions)

} // namespace optscreen
