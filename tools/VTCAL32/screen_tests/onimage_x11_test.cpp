// The on-image reference dialogs and the calibration marker dialog on a
// real X server (Xvfb with openbox): each on-image dialog with its line
// or point over the image window, and the marker dialog, kept as pictures
// under cal-screens/ in the build's bin folder (or VT_SCREENSHOT_DIR) for
// a person to look at.  Skipped without Xvfb, xwd, xwininfo, openbox or
// xdotool.
#include "tool_screen.h"

#include "markerdlg.h"
#include "markerentries.h"
#include "onimagedlg.h"
#include "ui/macromsg.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace calscreen {
namespace {

using namespace toolscreen;

CORIMG pattern()
{
    return greyImage(320, 240, [](int x, int y) { return ((x / 40 + y / 40) % 2) ? 180 : 90; });
}

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/cal-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// The whole screen kept as `name`.png.
void keepScreen(ToolScreenBase& run, const char* name)
{
    const std::string path = folder() + "/" + name + ".png";
    vttest::runCommand("xwd -display " + run.display() + " -silent -root | convert xwd:- '" + path + "'");
    std::fprintf(stderr, "picture: %s\n", path.c_str());
}

// While the properties dialog runs modally: its picture kept, then it is
// cancelled.
ToolScreenBase* g_run = nullptr;
LONG WINAPI pictureProperties(HWND, WPARAM, LONG, void*)
{
    const HWND d = FindWindow(nullptr, "マーカーのプロパティ");
    if (!d || !g_run)
        return 0;
    moveTo(d, 560, 40);
    vttest::settle(10);
    keepScreen(*g_run, "cal-marker-properties");
    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    return 1;
}

int dialogsOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(&pattern, "VTCAL32", SIZE {520, 400}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, -1, nullptr) != 0)
        return 6;
    const auto onImageTable = run.lookUp<const vtcal::OnImageEntries* (*)()>("CalOnImageEntries");
    const auto markerTable = run.lookUp<const vtcal::MarkerDialogEntries* (*)()>("CalMarkerDialogEntries");
    const vtcal::OnImageEntries* onImage = onImageTable ? onImageTable() : nullptr;
    const vtcal::MarkerDialogEntries* marker = markerTable ? markerTable() : nullptr;
    if (!onImage || !marker)
        return 8;
    VtSCalCreate();
    VtSCalSetUnit(2.0f, 2.0f);
    VtSCalSetUnitName("um");
    VtSCalSetLong(-1, 32, 0);
    struct Shot {
        vtcal::OnImageKind kind;
        int x1, y1, x2, y2;
        const char* name;
    };
    const Shot shots[] = {
        {vtcal::OnImageKind::Scale, 40, 60, 240, 60, "cal-onimage-scale"},
        {vtcal::OnImageKind::Origin, 120, 100, 120, 100, "cal-onimage-origin"},
        {vtcal::OnImageKind::Angle, 60, 40, 200, 180, "cal-onimage-angle"},
        {vtcal::OnImageKind::Aspect, 80, 40, 200, 160, "cal-onimage-aspect"},
    };
    for (const Shot& s : shots) {
        const HWND d = onImage->open(run.frame, static_cast<int>(s.kind));
        if (!d) {
            run.fail(s.name);
            continue;
        }
        moveTo(d, 560, 40);
        onImage->place(s.x1, s.y1, s.x2, s.y2);
        InvalidateRect(run.view, nullptr, TRUE);
        vttest::settle(10);
        keepScreen(run, s.name);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        vttest::settle(4);
    }
    // The scale line selected and its right end dragged with the mouse from
    // x 240 to 140:
    // OK gives 100 pixels for the known length of 10.
    {
        const HWND d = onImage->open(run.frame, static_cast<int>(vtcal::OnImageKind::Scale));
        if (!d)
            return 10;
        moveTo(d, 560, 40);
        onImage->place(40, 60, 240, 60);
        InvalidateRect(run.view, nullptr, TRUE);
        vttest::settle(10);
        const RECT client = clientOnScreen(run.view);
        const auto at
            = [&](int x, int y) { return std::to_string(client.left + x) + " " + std::to_string(client.top + y); };
        // A click on the line selects it; then its end is dragged.
        xdo(display, "mousemove " + at(140, 60) + " click 1");
        xdo(display,
            "mousemove " + at(240, 60) + " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + at(200, 60)
                + " sleep 0.2 mousemove " + at(140, 60) + " sleep 0.2 mouseup 1");
        vttest::settle(10);
        int where[4] = {};
        onImage->where(where);
        std::fprintf(stderr, "dragged line: %d,%d-%d,%d\n", where[0], where[1], where[2], where[3]);
        if (where[0] != 40 || where[2] != 140 || where[1] != 60 || where[3] != 60)
            run.fail("the line's end did not follow the mouse");
        keepScreen(run, "cal-onimage-scale-dragged");
        clickControl(display, GetDlgItem(d, IDOK));
        vttest::settle(10);
        float x = 0;
        VtSCalGetSng(-1, 60, &x);
        if (onImage->window() || x != 10.0f)
            run.fail("OK after the drag does not set 10 pixels per unit");
    }
    const HWND m = marker->open(run.frame);
    if (!m)
        return 9;
    moveTo(m, 560, 40);
    vttest::settle(10);
    keepScreen(run, "cal-marker-dialog");
    // The overlay kind, its second style chosen.
    const HWND kind = GetDlgItem(m, vtcal::kMarkerKind);
    SendMessage(kind, CB_SETCURSEL, 1, 0);
    SendMessage(m, WM_COMMAND, MAKEWPARAM(vtcal::kMarkerKind, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kind));
    clickControl(display, GetDlgItem(m, vtcal::kMarkerPicture1));
    vttest::settle(10);
    if (marker->style() != 5)
        run.fail("the picture clicked on the screen does not choose style 5");
    keepScreen(run, "cal-marker-dialog-overlay");
    // The burned-in kind's black box with a white frame, then the overlay
    // kind again: style 7, shown framed as the horizontal bar it makes.
    SendMessage(kind, CB_SETCURSEL, 0, 0);
    SendMessage(m, WM_COMMAND, MAKEWPARAM(vtcal::kMarkerKind, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kind));
    vttest::settle(4);
    clickControl(display, GetDlgItem(m, vtcal::kMarkerPicture3));
    SendMessage(kind, CB_SETCURSEL, 1, 0);
    SendMessage(m, WM_COMMAND, MAKEWPARAM(vtcal::kMarkerKind, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kind));
    vttest::settle(10);
    if (marker->style() != 7)
        run.fail("the overlay kind after style 3 is not style 7");
    keepScreen(run, "cal-marker-dialog-style7");
    SendMessage(m, WM_COMMAND, IDCANCEL, 0);
    vttest::settle(4);

    // The properties of a marker of style 4 (a bar of 20 um, 200 pixels at
    // the 10 pixels a micrometre set above).
    const auto entriesTable = run.lookUp<const vtcal::MarkerEntries* (*)()>("CalMarkerEntries");
    const vtcal::MarkerEntries* made = entriesTable ? entriesTable() : nullptr;
    VtSCalSetLong(0, 13, 4);
    VtSCalSetSng(0, 66, 20.0f);
    if (!made || made->create() != 0)
        return 11;
    InvalidateRect(run.view, nullptr, TRUE);
    vttest::settle(10);
    g_run = &run;
    static UiThreadCall call {0, &pictureProperties};
    PostMessage(run.frame, MSG_RUN_ON_UI_THREAD, 0, reinterpret_cast<LPARAM>(&call));
    marker->properties();
    g_run = nullptr;
    vttest::settle(4);
    if (FindWindow(nullptr, "マーカーのプロパティ"))
        run.fail("the properties dialog stays open");
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(OnImageDialogsOnX11, EachDialogWithItsLine, dialogsOnScreen)

} // namespace calscreen
