// The floating workflow toolbar and the macro pause dialog on the screen.
// Offscreen: the toolbar window with its buttons, and the pause dialog of
// each kind, which closes itself after its time-out, all on the dialog face
// colour.  On a real X server with a window manager: the program started
// with a macro that shows the toolbar and pauses; the pause ends by itself,
// and a click on a toolbar button runs that button's macro.  With
// VT_SCREENSHOT_DIR set the windows are kept there as PNG files for a
// person to look at.
#include "app.h"
#include "model/strings_app.h"
#include "screen_fixture.h"
#include "screen_helpers.h"
#include "ui/macro_pause.h"
#include "ui/mainframe.h"
#include "ui/workflow_bar.h"
#include "x11_fixture.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace screen_workflow {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using screen_test::keepPicture;
using screen_test::pumpScreen;
using screen_test::showMainFrame;

QRgb faceColour()
{
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The share of the picture's pixels that are the dialog face colour.
double faceShare(const QImage& picture)
{
    if (picture.isNull())
        return 0;
    const QRgb face = faceColour();
    long n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += (picture.pixel(x, y) & 0xFFFFFF) == (face & 0xFFFFFF) ? 1 : 0;
    return static_cast<double>(n) / (static_cast<double>(picture.width()) * picture.height());
}

struct Grabbed {
    QImage picture;
    bool seen = false;
};
Grabbed g_pause;

// Grabs the pause dialog while it waits for its time-out.
void CALLBACK grabPause(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (HWND dialog = FindWindow(nullptr, "Macro Message")) {
        QCoreApplication::processEvents();
        g_pause.picture = vtdisplay::grabWindow(dialog);
        g_pause.seen = IsWindowVisible(dialog) != FALSE;
    }
}

LONG acceptScript(const char*)
{
    return 1;
}
LONG runNothing(const char*)
{
    return 1;
}
void closeNothing()
{
}
const WorkflowScriptHost kQuietHost = {&acceptScript, &runNothing, &closeNothing};

TEST(WorkflowOnScreen, TheToolbarAndEachKindOfPauseShowOnTheDialogFace)
{
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(showMainFrame(frame));

    const fs::path dir = fs::path(testBinaryFolder()) / ("screen-workflow-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "lab.vtt";
    {
        WorkflowToolbarDef t;
        t.title = "Lab Flow";
        for (const char* label : {"Snap", "Count Cells", "Measure"}) {
            auto d = std::make_unique<CKsToolbarBtnDef>();
            d->label = label;
            const std::string code = std::string("Sub M()\r\n Print \"") + label + "\"\r\nEnd Sub\r\n";
            d->SetFunctionFromText(code.data(), code.size(), "M");
            d->SetWidth(110);
            d->height = 28;
            t.AddButton(std::move(d));
        }
        ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, file.string().c_str()), 1);
    }
    SetWorkflowScriptHost(&kQuietHost);
    CDlgToolbar bar;
    bar.toolbarPath = file.string();
    ASSERT_EQ(bar.CreateWorkflowToolbarWindow(frame), 1);
    pumpScreen();
    EXPECT_TRUE(IsWindowVisible(bar.hwnd()));
    const QImage toolbar = vtdisplay::grabWindow(bar.hwnd());
    keepPicture(toolbar, "workflow-toolbar");
    EXPECT_GT(faceShare(toolbar), 0.2) << "the window stands on the dialog face";
    bar.Destroy();
    SetWorkflowScriptHost(nullptr);

    const struct {
        uint32_t flags;
        const char* name;
        int result;
    } kinds[] = {
        {0x10 | 0x800 | 0x400, "macro-pause-yes-no", IDNO},
        {0x20 | 0x200, "macro-pause-ok-cancel", IDOK},
        {0x40 | 0x1000 | 0x100, "macro-pause-yes-no-cancel", IDCANCEL},
        {0, "macro-pause-continue", IDOK},
    };
    for (const auto& kind : kinds) {
        g_pause = Grabbed {};
        SetTimer(nullptr, 0, 250, &grabPause);
        CDlgMacroPause pause;
        pause.text = "Focus the sample, then go on. The macro continues by itself after a while.";
        pause.flags = kind.flags;
        pause.timeout = 700;
        const auto start = std::chrono::steady_clock::now();
        const int result = pause.DoModal(frame);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result, kind.result) << kind.name;
        EXPECT_GE(waited, 700ms) << kind.name;
        EXPECT_LT(waited, 10s) << kind.name;
        EXPECT_TRUE(g_pause.seen) << kind.name;
        keepPicture(g_pause.picture, kind.name);
        EXPECT_GT(faceShare(g_pause.picture), 0.3) << kind.name << ": the dialog stands on the dialog face";
    }

    DestroyWindow(frame);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// ---- The program on an X server ------------------------------------------------------------

using WorkflowOnX11 = X11DrivenScreen;

TEST_F(WorkflowOnX11, ThePauseEndsByItselfAndAToolbarButtonRunsItsMacro)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string marker = m_folder + "/pressed.txt";
    const std::string toolbar = m_folder + "/flow.vtt";
    {
        WorkflowToolbarDef t;
        t.title = "Lab Flow";
        auto d = std::make_unique<CKsToolbarBtnDef>();
        d->label = "Mark";
        const std::string code = "Sub Mark()\r\n Open \"" + marker
            + "\" For Output As #1\r\n Print #1, \"pressed\"\r\n Close #1\r\nEnd Sub\r\n";
        d->SetFunctionFromText(code.data(), code.size(), "Mark");
        d->SetWidth(160);
        d->height = 60;
        t.AddButton(std::move(d));
        ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, toolbar.c_str()), 1);
    }
    const std::string macro = m_folder + "/start.vtm";
    std::ofstream(macro)
        << "Sub Main\r\n"
           "    VtToolbarSelect(\""
        << toolbar
        << "\")\r\n"
           "    VtToolbarShow(1)\r\n"
           "    VtMacroPause(\"Check the toolbar, then wait.\", &H2 Or &H10 Or &H800 Or &H400, 5000)\r\n"
           "End Sub\r\n";
    startProgram(m_display, {"-S", macro, "-M", "Main"});
    const std::string pause = findWindow("Macro Message", 30s);
    ASSERT_FALSE(pause.empty()) << readFile(m_folder + "/program.log");
    const auto shown = std::chrono::steady_clock::now();
    // The toolbar is moved off the pause, so that each shows whole.
    const std::string bar = findWindow("Lab Flow", 10s);
    ASSERT_FALSE(bar.empty()) << readFile(m_folder + "/program.log");
    ASSERT_EQ(std::system(("DISPLAY=" + m_display + " xdotool windowmove " + bar + " 900 60").c_str()), 0);
    std::this_thread::sleep_for(800ms);
    Picture pic = grab(pause);
    EXPECT_GT(pic.darkCount(), 100) << "the pause shows its text and buttons";
    keepScreenshot(pause, "x11-macro-pause");
    // It goes by itself once the time-out has passed, not before.
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() - shown < 20s) {
        gone = !isViewable(pause);
        if (!gone)
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(gone) << "the pause did not end by itself\n"
                      << run("xwininfo -display " + m_display + " -root -tree 2>/dev/null");
    EXPECT_GE(std::chrono::steady_clock::now() - shown, 4s);

    keepScreenshot(bar, "x11-workflow-toolbar");
    // The button covers 10-170 by 10-70 of the client: its middle is inside
    // it whether or not the window shows a caption of its own.
    ASSERT_EQ(
        std::system(("DISPLAY=" + m_display + " xdotool mousemove --window " + bar + " 80 55 click 1").c_str()), 0);
    bool pressed = false;
    for (const auto end = std::chrono::steady_clock::now() + 15s; !pressed && std::chrono::steady_clock::now() < end;) {
        pressed = readFile(marker).find("pressed") != std::string::npos;
        if (!pressed)
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(pressed) << "the button's macro did not run\n" << readFile(m_folder + "/program.log");
}

} // namespace screen_workflow
