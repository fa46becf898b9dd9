// The system reference calibration window and every page of the
// calibration wizard on a real X server (Xvfb with openbox): the window
// with two references, the wizard's active-image route (start, name,
// reference lines, result) and its reference route (welcome, capture test,
// magnifier, objective, micrometer capture, reference lines, result) with
// the capture library's stand-in answering from a stage micrometer.  Each
// window is kept as a picture under cal-screens/ in the build's bin folder
// (or VT_SCREENSHOT_DIR) for a person to look at, and its controls are
// checked to lie inside it and apart.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "tool_screen.h"

#include "cal_screens.h"

#include "caldialogs.h"
#include "capturepeer.h"
#include "model/toolmod.h"
#include "vtmcall32_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace wizscreen {

using namespace toolscreen;

constexpr const char* kSystemCaption = "システム基準較正(空間較正)";
constexpr int kNext = 1701;
constexpr int kStartReference = 1935, kStartImage = 1936;
constexpr int kObjectiveName = 1835, kMicrometerCapture = 1939, kLineStatistics = 1840;
constexpr int kPitch = 20;

CORIMG micrometerImage()
{
    return greyImage(400, 120, [](int x, int y) {
        const int division = x / kPitch;
        const int top = division % 10 == 0 ? 30 : 40;
        return (x % kPitch < 2 && x >= kPitch && y >= top && y < 120 - top) ? 30 : 220;
    });
}

// The window kept by its X window id (its own picture, wherever it lies).
bool keepWindow(ToolScreenBase& run, HWND window, const char* name)
{
    char title[256] = {};
    GetWindowText(window, title, sizeof title);
    return calscreens::keepWindow(run, title, name);
}

// The wizard page showing: the visible child dialog holding `control`.
HWND pageWith(HWND wizard, int control)
{
    for (HWND child = GetWindow(wizard, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && GetDlgItem(child, control))
            return child;
    return nullptr;
}

void press(HWND wizard, int button)
{
    SendMessage(
        wizard, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(wizard, button)));
    vttest::settle(6);
}

// The page shown now kept and checked.
void keepPage(ToolScreenBase& run, HWND wizard, const char* name)
{
    vttest::settle(6);
    vttest::XwdPicture pic;
    if (!keepWindow(run, wizard, name))
        run.fail("the wizard window could not be kept");
    if (run.shoot((std::string(name) + "-screen").c_str(), pic))
        checkLayout(run, wizard, pic);
}

void acceptLine(HWND page, double pixels, double known)
{
    vtcal::WizardLine measured {pixels, known};
    SendMessage(page, WM_COMMAND, MAKEWPARAM(2001, 0), reinterpret_cast<LPARAM>(&measured));
    vttest::settle(4);
}

int wizardOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/cal-screens");
    if (const int code = run.openWith(&micrometerImage, "VTCAL32", SIZE {560, 420}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, -1, nullptr) != 0)
        return 6;
    VtSCalDestroyEx(-3);
    VtSCalSetLong(-4, 31, 0);
    // The capture library's stand-in, with the micrometer.
    std::string folder = VTCAL32_CAPTUREPEER;
    folder.resize(folder.find_last_of('/'));
    char saved[1024] = {};
    vtsysGetModuleFolder(saved, sizeof saved);
    vtsysSetModuleFolder(folder.c_str());
    HMODULE peer = LoadToolModule(run.frame, "kscapt32.dll");
    vtsysSetModuleFolder(saved[0] ? saved : nullptr);
    auto getState = peer ? reinterpret_cast<CapturePeerStateFn>(GetProcAddress(peer, "CapturePeerGetState")) : nullptr;
    if (!getState)
        return 7;
    CapturePeerState* capture = getState();
    capture->mainWindow = run.frame;
    capture->width = 400;
    capture->height = 120;
    capture->pixels.assign(400 * 120, 220);
    for (int x = kPitch; x < 400 - kPitch; x += kPitch)
        for (int y = 35; y < 85; ++y)
            capture->pixels[static_cast<size_t>(y * 400 + x)] = 30;

    // The system reference window with two references.
    const LONG a = VtSCalCreate();
    VtSCalSetName("Objective 10x");
    VtSCalSetLong(a, 30, 0);
    const LONG b = VtSCalCreate();
    VtSCalSetName("Objective 40x");
    VtSCalSetLong(b, 12, 0);
    run.entry(run.tool, run.frame, 0, 0, 0, 103, nullptr);
    vttest::settle(8);
    const HWND system = FindWindow(nullptr, kSystemCaption);
    if (!system)
        return 8;
    moveTo(system, 480, 440);
    vttest::settle(6);
    if (!keepWindow(run, system, "system-window"))
        run.fail("the system reference window could not be kept");
    vttest::XwdPicture pic;
    if (run.shoot("system-window-screen", pic))
        checkLayout(run, system, pic);
    DestroyWindow(system);
    vttest::settle(4);

    // The active-image route.
    run.entry(run.tool, run.frame, 0, 0, 0, 102, nullptr);
    vttest::settle(8);
    HWND wizard = FindWindow(nullptr, "空間較正作成");
    if (!wizard)
        return 9;
    moveTo(wizard, 420, 60);
    keepPage(run, wizard, "wizard-25-start");
    press(wizard, kNext);
    keepPage(run, wizard, "wizard-39-name");
    press(wizard, kNext);
    HWND lines = pageWith(wizard, kLineStatistics);
    if (!lines)
        run.fail("the reference-line page did not come");
    else {
        acceptLine(lines, 200, 100);
        acceptLine(lines, 202, 100);
    }
    keepPage(run, wizard, "wizard-29-lines");
    press(wizard, kNext);
    keepPage(run, wizard, "wizard-38-done");
    DestroyWindow(wizard);
    vttest::settle(4);

    // The reference route.
    run.entry(run.tool, run.frame, 0, 0, 0, 102, nullptr);
    vttest::settle(8);
    wizard = FindWindow(nullptr, "空間較正作成");
    if (!wizard)
        return 10;
    moveTo(wizard, 420, 60);
    if (HWND start = pageWith(wizard, kStartImage)) {
        CheckDlgButton(start, kStartImage, BST_UNCHECKED);
        CheckDlgButton(start, kStartReference, BST_CHECKED);
    }
    press(wizard, kNext);
    keepPage(run, wizard, "wizard-36-welcome");
    press(wizard, kNext);
    keepPage(run, wizard, "wizard-26-capture-test");
    press(wizard, kNext);
    keepPage(run, wizard, "wizard-27-magnifier");
    press(wizard, kNext);
    if (HWND objective = pageWith(wizard, kObjectiveName)) {
        SetDlgItemText(objective, kObjectiveName, "Objective 20x");
        SendMessage(objective, WM_COMMAND, MAKEWPARAM(kObjectiveName, CBN_EDITCHANGE),
            reinterpret_cast<LPARAM>(GetDlgItem(objective, kObjectiveName)));
    }
    keepPage(run, wizard, "wizard-28-objective");
    press(wizard, kNext);
    keepPage(run, wizard, "wizard-31-micrometer");
    if (HWND micrometer = pageWith(wizard, kMicrometerCapture))
        SendMessage(micrometer, WM_COMMAND, MAKEWPARAM(kMicrometerCapture, BN_CLICKED),
            reinterpret_cast<LPARAM>(GetDlgItem(micrometer, kMicrometerCapture)));
    vttest::settle(6);
    if (capture->snaps != 1)
        run.fail("the micrometer was not captured");
    moveTo(wizard, 420, 60);
    press(wizard, kNext);
    lines = pageWith(wizard, kLineStatistics);
    if (!lines)
        run.fail("the reference route's line page did not come");
    else
        acceptLine(lines, 10 * kPitch, 100);
    keepPage(run, wizard, "wizard-29-lines-reference");
    press(wizard, kNext);
    keepPage(run, wizard, "wizard-30-done");
    DestroyWindow(wizard);
    vttest::settle(4);
    return run.result();
}

TOOL_SCREEN_TEST(CalibrationWizardOnX11, SystemWindowAndEveryPageShown, wizardOnScreen)

} // namespace wizscreen
