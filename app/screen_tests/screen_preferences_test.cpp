// The preference sheet on the screen.  On Qt's offscreen platform, with the
// real main frame in-process: each page is shown, one of its settings
// changed and applied, and a change cancelled rolls back; the pages are
// painted in the dialog face colour.  On a real X server with a window
// manager: the program opens the sheet from its Edit menu with the keys a
// user presses (xdotool), every tab shows its page, Escape closes it.  With
// VT_SCREENSHOT_DIR set the pages are kept there as PNG files for a person
// to look at.
#include "app.h"
#include "screen_fixture.h"
#include "screen_helpers.h"
#include "x11_fixture.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "ui/mainframe.h"
#include "ui/preferences.h"

#include "appfw/dialog.h"
#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <functional>
#include <string>

namespace screen_preferences_test {

namespace {

using screen_test::keepPicture;
using screen_test::pumpScreen;
using screen_test::showMainFrame;

HWND showPage(HWND sheet, int index)
{
    SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    pumpScreen(30);
    return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
}

void click(HWND dialog, int id)
{
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    pumpScreen(30);
}

// What runs inside the sheet's own loop: a timer started before the
// command, that drives the sheet once it is up.
std::function<void(HWND)>& driver()
{
    static std::function<void(HWND)> d;
    return d;
}

void CALLBACK driveSheet(HWND window, UINT, UINT_PTR id, DWORD)
{
    HWND sheet = PreferencesSheetWindow();
    if (!sheet)
        return;
    KillTimer(window, id);
    pumpScreen(30);
    auto drive = std::move(driver());
    driver() = nullptr;
    drive(sheet);
}

INT_PTR runSheet(HWND frame, std::function<void(HWND)> drive)
{
    driver() = std::move(drive);
    SetTimer(frame, 0x5e7, 30, driveSheet);
    const INT_PTR r = static_cast<INT_PTR>(SendMessage(frame, WM_COMMAND, 3004, 0));
    KillTimer(frame, 0x5e7);
    return r;
}

// The share of the page's pixels, in the sheet's picture, that have the
// dialog face colour (not white): its background, where no control lies.
double faceShare(HWND sheet, HWND page)
{
    const QImage image = vtdisplay::grabWindow(sheet).convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return -1;
    RECT r {};
    GetClientRect(page, &r);
    MapWindowPoints(page, sheet, reinterpret_cast<POINT*>(&r), 2);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Controls drawn by the style may shade it by a step.
    auto near = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
    long n = 0, all = 0;
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(image.height(), static_cast<int>(r.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(image.width(), static_cast<int>(r.right));
             ++x) {
            ++all;
            const QRgb p = image.pixel(x, y);
            n += near(qRed(p), GetRValue(face)) && near(qGreen(p), GetGValue(face)) && near(qBlue(p), GetBValue(face));
        }
    return all ? static_cast<double>(n) / static_cast<double>(all) : -1;
}

struct PageCase {
    int page;
    const char* name;
    int box;                         // the check box the user clicks
    int32_t ProgramSettings::*value; // the setting it edits
};

} // namespace

TEST(PreferencesOnScreen, EachPageAppliesAChangeAndCancelRollsItBack)
{
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(showMainFrame(frame));
    pumpScreen(30);

    const PageCase cases[] = {
        {PREF_PAGE_GENERAL, "general", IDC_PREF_PROMPT_CLOSE, &ProgramSettings::prfPromptClose},
        {PREF_PAGE_IMAGE_WINDOWS, "image-windows", IDC_PREF_WS_TOP_LEFT, &ProgramSettings::prfWsTopLeft},
        {PREF_PAGE_TOOLBAR, "toolbar", IDC_PREF_WRAP_TOOLBAR, &ProgramSettings::prfWrapToolBar},
        {PREF_PAGE_STATUS_BAR, "status-bar", IDC_PREF_SHOW_FRAME_DIM, &ProgramSettings::prfShowFrameDim},
    };
    ProgramSettings& s = programSettings();
    const ProgramSettings saved = s;
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = s.*c.value;
        bool visible = false;
        double face = 0;
        int32_t applied = -1;
        const INT_PTR r = runSheet(frame, [&](HWND sheet) {
            HWND page = showPage(sheet, c.page);
            visible = IsWindowVisible(sheet) && IsWindowVisible(page);
            click(page, c.box);
            keepPicture(sheet, "preferences-" + std::string(c.name));
            face = faceShare(sheet, page);
            click(sheet, appfw::IDC_SHEET_APPLY);
            applied = s.*c.value;
            // A second change, cancelled.
            click(page, c.box);
            SendMessage(sheet, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(r, IDCANCEL);
        EXPECT_TRUE(visible);
        EXPECT_EQ(applied, before ? 0 : 1);
        EXPECT_EQ(s.*c.value, applied) << "Cancel keeps what Apply took";
        EXPECT_GT(face, 0.25) << "the page's background is the dialog face, not white";
    }
    s = saved;
    DestroyWindow(frame);
}

namespace {

// Where the Edit menu's title lies on the menu bar, from the frame's left edge.
constexpr int kEditMenuX = 56;

class PreferencesOnX11 : public X11DrivenScreen {
protected:
    static double whiteShare(const Picture& pic)
    {
        if (pic.pixels.empty())
            return 1;
        long white = 0;
        for (uint32_t p : pic.pixels)
            white += (p & 0xFFFFFF) == 0xFFFFFF;
        return static_cast<double>(white) / static_cast<double>(pic.pixels.size());
    }
};

} // namespace

TEST_F(PreferencesOnX11, TheSheetOpensFromTheEditMenuAndShowsEachPage)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string macro = m_folder + "/image.vtm";
    std::ofstream(macro) << "Sub Main\r\n    VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\nEnd Sub\r\n";
    startProgram(m_display, {"-S", macro, "-M", "Main"});
    const std::string frame = frameTitled("New");
    ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(700ms);
    const std::string info = run("xwininfo -display " + m_display + " -id " + frame);
    int fx = 0, fy = 0;
    std::sscanf(info.substr(info.find("Absolute upper-left X:")).c_str(), "Absolute upper-left X: %d", &fx);
    std::sscanf(info.substr(info.find("Absolute upper-left Y:")).c_str(), "Absolute upper-left Y: %d", &fy);
    // Preferences is the last item of the Edit menu.
    xdo("mousemove " + std::to_string(fx + kEditMenuX) + " " + std::to_string(fy + 8) + " click 1");
    std::this_thread::sleep_for(600ms);
    xdo("key Up Return");
    const std::string sheet = findWindow("Preferences", 8s);
    ASSERT_FALSE(sheet.empty()) << readFile(m_folder + "/program.log");
    const std::string sheetInfo = run("xwininfo -display " + m_display + " -id " + sheet);
    int sx = 0, sy = 0;
    std::sscanf(sheetInfo.substr(sheetInfo.find("Absolute upper-left X:")).c_str(), "Absolute upper-left X: %d", &sx);
    std::sscanf(sheetInfo.substr(sheetInfo.find("Absolute upper-left Y:")).c_str(), "Absolute upper-left Y: %d", &sy);
    const Picture general = grabPainted(sheet, 800);
    EXPECT_GE(general.darkCount(), 800) << "the general page shows too little";
    EXPECT_LT(whiteShare(general), 0.3) << "the sheet is painted white";
    keepScreenshot(sheet, "x11-preferences-general");
    // The tabs' middles on the tab row.
    const struct {
        int x;
        const char* name;
    } tabs[] = {
        {125, "x11-preferences-image-windows"}, {215, "x11-preferences-toolbar"}, {285, "x11-preferences-status-bar"}};
    for (const auto& tab : tabs) {
        xdo("mousemove " + std::to_string(sx + tab.x) + " " + std::to_string(sy + 20) + " click 1");
        std::this_thread::sleep_for(400ms);
        const Picture page = grabPainted(sheet, 300);
        EXPECT_GE(page.darkCount(), 300) << tab.name;
        EXPECT_NE(page.pixels, general.pixels) << tab.name << " shows the general page";
        EXPECT_LT(whiteShare(page), 0.5) << tab.name;
        keepScreenshot(sheet, tab.name);
    }
    xdo("key Escape");
    // A window closed is no longer viewable (its id may stay in the tree).
    auto viewable = [&] { return isViewable(sheet); };
    for (int i = 0; i < 50 && viewable(); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(viewable()) << "Escape did not close the sheet";
}

} // namespace screen_preferences_test
