// The histogram window on a real X server (Xvfb with openbox): opened from
// the menu entry over a grey and a colour image, in range, statistics,
// graph-only, bar and table views.  Pictures of each are kept under
// hist-screens/ in the build's bin folder (or VT_SCREENSHOT_DIR) for a
// person to look at; the run checks that the window lies in view, keeps its
// controls apart, shows the statistics panel only in the modes that have
// it, the zoom and reset buttons only in range mode and the channel button
// only for the colour image.  Skipped without Xvfb, xwd, xwininfo, openbox
// or xdotool.
#include "tool_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace histscreen {

using namespace toolscreen;

constexpr int kWidth = 240, kHeight = 180;

CORIMG grey()
{
    return greyImage(kWidth, kHeight, [](int x, int y) { return (7 * x + 13 * y + (x * y) % 17) % 251; });
}

CORIMG colour()
{
    const CORIMG image = CorImgCreateEx(kWidth, kHeight, 1, IMC_RGB, 0);
    if (CORAREA area = image >= 0 ? CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr) : nullptr) {
        for (int y = 0; y < kHeight; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = static_cast<BYTE>(x);
                row[3 * x + 1] = static_cast<BYTE>(y);
                row[3 * x + 2] = static_cast<BYTE>((x + y) / 2);
            }
        }
        CorImgCloseArea(area);
    }
    return image;
}

// A shown histogram window other than `except`, waited for.
HWND waitForHistogram(HWND except = nullptr)
{
    struct Search {
        HWND except;
        HWND found = nullptr;
    };
    for (int i = 0; i < 40; ++i) {
        Search search {except};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                char text[512] = {};
                GetWindowText(window, text, sizeof text);
                if (window != s->except && IsWindowVisible(window)
                    && std::string(text).rfind("ヒストグラム - ", 0) == 0) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        vttest::settle(5);
    }
    return nullptr;
}

void command(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    vttest::settle(8);
}

// The panel's rectangle on the screen: from its first label to its last
// value.
RECT panelOf(HWND dialog)
{
    const RECT first = screenRect(GetDlgItem(dialog, 103)), last = screenRect(GetDlgItem(dialog, 112));
    return {first.left, first.top, last.right, last.bottom};
}

bool shown(HWND dialog, int id)
{
    return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
}

// Each view and mode of the window shot and checked; `tag` names the image.
void shootModes(ToolScreenBase& run, HWND dialog, const std::string& tag, bool colourImage)
{
    struct Mode {
        int command; // the menu command that leads there (0: none)
        const char* name;
        int mode; // 0 graph only, 1 statistics, 2 range
    };
    // The window opens in range mode (the tool's first default display).
    const Mode modes[] = {
        {0, "range", 2},
        {1309, "statistics", 1},
        {1308, "statistics-bars", 1},
        {1309, "graph", 0},
        {1311, "table", 0},
    };
    for (const Mode& m : modes) {
        if (m.command)
            command(dialog, m.command);
        InvalidateRect(dialog, nullptr, TRUE);
        vttest::settle(10);
        vttest::XwdPicture pic;
        const std::string name = "histogram-" + tag + "-" + m.name;
        if (!run.shoot(name.c_str(), pic))
            return;
        checkLayout(run, dialog, pic);
        const int dark = darkPixels(pic, panelOf(dialog));
        std::fprintf(stderr, "%s: panel dark pixels %d\n", name.c_str(), dark);
        if (m.mode != 0 && dark < 40)
            run.fail("the statistics panel shows no texts in a mode that has it");
        if (m.mode == 0 && dark > 0)
            run.fail("the statistics panel shows in graph-only mode");
        if (shown(dialog, 112) != (m.mode == 1))
            run.fail("the total row shows outside statistics mode, or not in it");
        if (shown(dialog, 114) != (m.mode == 2) || shown(dialog, 115) != (m.mode == 2))
            run.fail("zoom and reset show outside range mode, or not in it");
        if (shown(dialog, 113) != (colourImage && m.mode != 0))
            run.fail("the channel button shows where it should not, or not where it should");
    }
    command(dialog, 1307); // back to the line graph, out of the table
    command(dialog, 1312);
}

int windowOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/hist-screens");
    if (const int code = run.openWith(&grey, "VTHIST32", SIZE {430, 360}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 0, nullptr) != 1)
        return 6;
    HWND dialog = waitForHistogram();
    if (!dialog)
        return 7;
    // Larger than it opens, so that the graph shows its axes whole: the
    // graph area grows with the window.
    MoveWindow(dialog, 440, 10, 560, 360, TRUE);
    vttest::settle(8);
    shootModes(run, dialog, "grey", false);

    const CORIMG rgb = colour();
    HWND view = OpenImageWindow(nullptr, rgb, nullptr, 0);
    if (!view)
        return 8;
    vttest::settle(8);
    if (run.entry(run.tool, run.frame, 0, 0, 0, 0, nullptr) != 1)
        return 9;
    HWND second = waitForHistogram(dialog);
    if (!second)
        return 10;
    MoveWindow(second, 440, 390, 560, 360, TRUE);
    vttest::settle(8);
    shootModes(run, second, "colour", true);
    return run.result();
}

TOOL_SCREEN_TEST(HistogramWindowOnX11, GreyAndColourInEveryViewAndMode, windowOnScreen)

} // namespace histscreen
