// System information on the screen: the dialog opened from the About box's
// button, its report of the program folder drawn in columns on the text
// view, the dialog's face around it, scrolling by pages, and OK; once in
// process on Qt's offscreen platform, once as a user reaches it with the
// mouse on a real X server with a window manager.  With VT_SCREENSHOT_DIR
// set the About box and the dialog are kept there as PNG files for a person
// to look at.
#include "app.h"
#include "own_process.h"
#include "x11_fixture.h"
#include "screen_fixture.h"
#include "screen_helpers.h"
#include "model/strings_app.h"
#include "ui/mainframe.h"
#include "ui/signon.h"
#include "ui/system_info.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <string>

namespace sysinfo_screen {

namespace {

struct Seen {
    bool aboutShown = false;
    bool dialogShown = false;
    std::string caption;
    std::string report;
    int firstLine = -1; // the scroll position before and after a page down
    int pagedLine = -1;
    int darkPixels = 0;  // text drawn on the view
    QRgb viewColour = 0; // the view's ground
    QRgb faceColour = 0; // the dialog's ground below the view
    bool ended = false;
} g_seen;

using screen_test::keepPicture;
using screen_test::showMainFrame;

HWND findTitled(const char* title)
{
    struct Search {
        const char* title;
        HWND found;
    } search {title, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            char caption[64] = {};
            GetWindowText(window, caption, sizeof caption);
            if (std::string(caption) != s->title || !IsWindowVisible(window))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int scrollPosition(HWND view)
{
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    return GetScrollInfo(view, SB_VERT, &si) ? si.nPos : -1;
}

QImage grab(HWND window)
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    return vtdisplay::grabWindow(window);
}

// Inside the system information dialog's loop: reads it, keeps its
// pictures, pages down once and presses OK.
void CALLBACK answerSystemInfo(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = findTitled("Version Information");
    if (!dialog)
        return;
    KillTimer(nullptr, timer);
    g_seen.dialogShown = true;
    char caption[64] = {};
    GetWindowText(dialog, caption, sizeof caption);
    g_seen.caption = caption;
    g_seen.report = SystemInfoReportText(dialog);
    HWND view = GetDlgItem(dialog, IDC_SYSINFO_REPORT);
    g_seen.firstLine = scrollPosition(view);
    const QImage top = grab(dialog);
    keepPicture(top, "system-information");
    // The view's place in the picture: its client rectangle from the
    // dialog's client origin, which the picture's frame lies around.
    RECT client {}, inView {};
    GetClientRect(dialog, &client);
    GetWindowRect(view, &inView);
    POINT origin {0, 0};
    ClientToScreen(dialog, &origin);
    const int dx = (top.width() - (client.right - client.left)) / 2;
    const int dy = top.height() - (client.bottom - client.top) - dx;
    const int left = inView.left - origin.x + dx, topY = inView.top - origin.y + dy;
    for (int y = topY + 2; y < topY + 40 && y < top.height(); ++y)
        for (int x = left + 2; x < left + 200 && x < top.width(); ++x)
            if (qGray(top.pixel(x, y)) < 100)
                ++g_seen.darkPixels;
    g_seen.viewColour = top.pixel(left + (inView.right - inView.left) / 2, inView.bottom - origin.y + dy - 4);
    g_seen.faceColour = top.pixel(left + 4, inView.bottom - origin.y + dy + 4);
    SendMessage(view, WM_VSCROLL, SB_PAGEDOWN, 0);
    g_seen.pagedLine = scrollPosition(view);
    UpdateWindow(view);
    keepPicture(grab(dialog), "system-information-scrolled");
    SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    g_seen.ended = true;
}

// Inside the About box's loop: keeps its picture and presses System Info,
// whose dialog the next timer answers.
void CALLBACK answerAbout(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND about = findTitled("About");
    if (!about)
        return;
    KillTimer(nullptr, timer);
    g_seen.aboutShown = true;
    keepPicture(grab(about), "about");
    SetTimer(nullptr, 0, 50, answerSystemInfo);
    SendMessage(GetDlgItem(about, IDC_SIGNON_SYSINFO), BM_CLICK, 0, 0);
    SendMessage(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
}

TEST(SystemInfoOnScreen, TheAboutBoxOpensTheReportInColumnsOnTheDialogFace)
{
    inOwnProcess([&] {
        HWND frame = nullptr;
        ASSERT_NO_FATAL_FAILURE(showMainFrame(frame));
        UpdateWindow(frame);

        SetTimer(nullptr, 0, 50, answerAbout);
        SendMessage(frame, WM_COMMAND, 704, 0); // Help > About
        EXPECT_TRUE(g_seen.aboutShown);
        ASSERT_TRUE(g_seen.dialogShown) << "System Info opened no dialog";
        EXPECT_TRUE(g_seen.ended);
        EXPECT_EQ(g_seen.caption, "Version Information");
        EXPECT_NE(g_seen.report.find("\tVTWIN32\t6.1.0.372\t"), std::string::npos) << g_seen.report;
        EXPECT_EQ(g_seen.firstLine, 0);
        EXPECT_GT(g_seen.pagedLine, 5) << "a page down moves by the lines the view shows";
        EXPECT_GT(g_seen.darkPixels, 20) << "the first lines are drawn";
        const QRgb face = qRgb(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
            GetBValue(GetSysColor(COLOR_BTNFACE)));
        EXPECT_EQ(g_seen.faceColour & 0xffffff, face & 0xffffff) << "the dialog stands on the face colour";
        EXPECT_NE(g_seen.viewColour & 0xffffff, g_seen.faceColour & 0xffffff) << "the view is set off from it";

        DestroyWindow(frame);
        SetMainWindow(nullptr);
    });
}

// Where the title of the Help menu lies on the menu bar, from the frame's
// left edge.
constexpr int kHelpMenuX = 485;

// The program on an X server with openbox, driven as a user does
// (xdotool): Help, About, then System Info.
class SystemInfoOnX11 : public X11DrivenScreen {
protected:
    // The id and geometry of the mapped top-level window titled `title`
    // ("" when none within the time).
    std::string viewable(const std::string& title, Geometry* where, std::chrono::milliseconds limit = 8s)
    {
        const TopWindow w
            = waitFor([&](const TopWindow& shown) { return shown.title == title && shown.width >= 100; }, limit);
        if (!w.id.empty())
            *where = {w.x, w.y, w.width, w.height};
        return w.id;
    }
};

TEST_F(SystemInfoOnX11, HelpAboutSystemInfoShowsTheReportOnTheDialogFace)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    startProgram(m_display);
    const std::string frameId = frameTitled("Vistrel Prime");
    ASSERT_FALSE(frameId.empty()) << readFile(m_folder + "/program.log");
    // The sign-on window (titled as the About box) goes once the start is over.
    ASSERT_TRUE(waitGone("About", 20s)) << "the sign-on window stays";
    const std::string frameLine = mainFrameLine();
    const Geometry frame = geometryOf(frameLine);
    std::stringstream words(frameLine);
    std::string mainId;
    words >> mainId;
    ASSERT_GT(frame.width, 600);
    xdo("mousemove " + std::to_string(frame.x + kHelpMenuX) + " " + std::to_string(frame.y + 8) + " click 1");
    // The Help menu open (a popup of the program's), then its About entry.
    const TopWindow help = waitFor(
        [&](const TopWindow& w) {
            return w.title == "Vistrel Prime" && w.width > 40 && w.width < 400 && w.height > 15 && w.id != mainId;
        },
        5s);
    ASSERT_FALSE(help.id.empty()) << "the Help menu did not open";
    xdo("key a");
    Geometry aboutAt {};
    const std::string about = viewable("About", &aboutAt);
    ASSERT_FALSE(about.empty()) << "Help, About opened nothing\n" << readFile(m_folder + "/program.log");
    const Picture aboutPic = grabPainted(about, 500);
    keepScreenshot(about, "x11-about");
    // System Info is the first of the three buttons along the bottom, its
    // middle at 3/8 of the box's width (the About box's layout); the
    // lowest row with dark pixels is the buttons' lower edge.
    int buttonY = aboutPic.height - 2;
    while (buttonY > aboutPic.height / 2 && aboutPic.darkCount(0, buttonY, aboutPic.width, buttonY + 1) < 20)
        --buttonY;
    xdo("mousemove " + std::to_string(aboutAt.x + aboutAt.width * 3 / 8) + " " + std::to_string(aboutAt.y + buttonY - 8)
        + " click 1");
    Geometry infoAt {};
    const std::string info = viewable("Version Information", &infoAt);
    ASSERT_FALSE(info.empty()) << "System Info opened nothing\n" << readFile(m_folder + "/program.log");
    const Picture pic = grabPainted(info, 3000);
    keepScreenshot(info, "x11-system-information");
    ASSERT_GT(pic.width, 300);
    ASSERT_GT(pic.height, 200);
    // Text in the report's upper part, and the dialog's face along its
    // bottom edge: a grey, not white.
    EXPECT_GT(pic.darkCount(0, 0, pic.width, pic.height / 3), 500) << "the report's first lines are not drawn";
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    int faceCount = 0, whiteCount = 0;
    for (int y = pic.height - 5; y < pic.height - 2; ++y)
        for (int x = pic.width / 3; x < pic.width / 2; ++x) {
            const uint32_t p = pic.pixels[static_cast<size_t>(y) * pic.width + x] & 0xffffff;
            faceCount += p == faceRgb ? 1 : 0;
            whiteCount += p == 0xffffff ? 1 : 0;
        }
    EXPECT_GT(faceCount, 0) << "the dialog does not stand on the face colour";
    EXPECT_EQ(whiteCount, 0) << "the dialog's ground is white";
    xdo("key Escape");
}

} // namespace

} // namespace sysinfo_screen
