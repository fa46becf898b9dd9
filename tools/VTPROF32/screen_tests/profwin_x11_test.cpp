// The profile window on a real X server (Xvfb with openbox): opened from
// the menu entry over a grey and a colour image, in graph, statistics,
// range and table modes.  Pictures of each are kept under prof-screens/ in
// the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at;
// the run checks that the window lies in view, shows its texts, keeps its
// controls apart, shows the statistics panel only in the modes that have
// it and the channel button only for the colour image.  Skipped without
// Xvfb, xwd, xwininfo, openbox or xdotool.
#include "tool_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace profscreen {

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

// A shown profile window other than `except`, waited for.
HWND waitForProfile(HWND except = nullptr)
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
                    && std::string(text).rfind("ラインプロファイル - ", 0) == 0) {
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

// Each mode of the window shot and checked; `tag` names the image.
void shootModes(ToolScreenBase& run, HWND dialog, const std::string& tag, bool colourImage)
{
    struct Mode {
        int command; // the menu command that leads there (0: none)
        const char* name;
        bool panel;
    };
    // The window opens in range mode (the library's default display).
    const Mode modes[] = {
        {0, "range", true},
        {1311, "statistics", true},
        {1311, "graph", false},
        {1312, "table", false},
    };
    for (const Mode& m : modes) {
        if (m.command)
            command(dialog, m.command);
        InvalidateRect(dialog, nullptr, TRUE);
        vttest::settle(10);
        vttest::XwdPicture pic;
        const std::string name = "profile-" + tag + "-" + m.name;
        if (!run.shoot(name.c_str(), pic))
            return;
        checkLayout(run, dialog, pic, {[](HWND w) { return isGroupBox(w); }});
        const int dark = darkPixels(pic, panelOf(dialog));
        std::fprintf(stderr, "%s: panel dark pixels %d\n", name.c_str(), dark);
        if (m.panel && dark < 40)
            run.fail("the statistics panel shows no texts in a mode that has it");
        if (!m.panel && dark > 0)
            run.fail("the statistics panel shows in graph-only mode");
        const bool button = IsWindowVisible(GetDlgItem(dialog, 115)) != FALSE;
        if (button != (colourImage && m.panel))
            run.fail("the channel button shows where it should not, or not where it should");
    }
    command(dialog, 1312);
}

// The screen columns of the graph area where a range cursor's mark draws a
// vertical line (magenta inverted over the white graph shows green; the
// green curve and its legend square hold far fewer pixels of a column).
std::vector<int> markColumns(const vttest::XwdPicture& pic, const RECT& area, int& middle)
{
    std::vector<int> columns;
    int top = area.bottom, bottom = area.top;
    for (int x = area.left; x < area.right; ++x) {
        const int n = countColour(pic, RECT {x, area.top, x + 1, area.bottom}, 0x00FF00);
        if (n >= 30)
            columns.push_back(x);
        for (int y = area.top; n >= 30 && y < area.bottom; ++y)
            if (pixelAt(pic, x, y) == 0x00FF00) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    middle = (top + bottom) / 2;
    return columns;
}

// X1 dragged with the mouse past the graph's right end: its mark follows
// to the last sample and the panel shows the range it chose.
void dragX1(ToolScreenBase& run, HWND dialog)
{
    command(dialog, 1313);
    InvalidateRect(dialog, nullptr, TRUE);
    vttest::settle(10);
    const RECT area = screenRect(GetDlgItem(dialog, 101));
    vttest::XwdPicture pic;
    if (!run.shoot("profile-colour-range-before-drag", pic))
        return;
    int middle = 0;
    const std::vector<int> before = markColumns(pic, area, middle);
    std::fprintf(stderr, "mark columns before the drag: %zu\n", before.size());
    if (before.size() != 4) {
        run.fail("the range cursors' marks are not where the graph shows them");
        return;
    }
    char panel[64] = {};
    GetDlgItemText(dialog, 108, panel, sizeof panel);
    const std::string highBefore = panel;
    xdo(run.display(),
        "mousemove " + std::to_string(before[0] + 1) + " " + std::to_string(middle) + " mousedown 1 mousemove "
            + std::to_string((before[1] + before[2]) / 2) + " " + std::to_string(middle) + " mousemove "
            + std::to_string(area.right + 60) + " " + std::to_string(middle) + " mouseup 1");
    vttest::settle(10);
    if (!run.shoot("profile-colour-range-dragged", pic))
        return;
    const std::vector<int> after = markColumns(pic, area, middle);
    std::fprintf(stderr, "marks before %d, after %d\n", before[0], after.empty() ? -1 : after[0]);
    if (after.size() != 4 || after[0] <= before[1])
        run.fail("X1's mark did not follow the mouse to the graph's end");
    GetDlgItemText(dialog, 108, panel, sizeof panel);
    if (highBefore == panel)
        run.fail("the panel does not show the range the drag chose");
}

int windowOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/prof-screens");
    if (const int code = run.openWith(&grey, "VTPROF32", SIZE {430, 360}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 0, nullptr) != 1)
        return 6;
    HWND dialog = waitForProfile();
    if (!dialog)
        return 7;
    // Larger than it opens, so that the graph, its legend and the table's
    // columns show whole: the graph area grows with the window.
    MoveWindow(dialog, 440, 10, 580, 370, TRUE);
    vttest::settle(8);
    shootModes(run, dialog, "grey", false);

    const CORIMG rgb = colour();
    HWND view = OpenImageWindow(nullptr, rgb, nullptr, 0);
    if (!view)
        return 8;
    vttest::settle(8);
    if (run.entry(run.tool, run.frame, 0, 0, 0, 0, nullptr) != 1)
        return 9;
    HWND second = waitForProfile(dialog);
    if (!second)
        return 10;
    MoveWindow(second, 440, 390, 580, 370, TRUE);
    vttest::settle(8);
    shootModes(run, second, "colour", true);
    dragX1(run, second);
    return run.result();
}

TOOL_SCREEN_TEST(ProfileWindowOnX11, GreyAndColourInEveryMode, windowOnScreen)

} // namespace profscreen
