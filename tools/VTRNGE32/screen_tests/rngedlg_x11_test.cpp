// The display range dialog on a real X server (Xvfb with openbox), used
// as a user uses it: the program's menu file read into the frame and its
// Enhance > Display Range item chosen (its command sent to the frame) on a
// 16-bit and on a 48-bit image, the high marker dragged, the span between
// the markers dragged, both values typed, Best Fit clicked, all with the
// pointer and the keys of xdotool.  After each step the image's range is
// read back (VtDrGet); a marker on bin m of the 4096 stands for level
// 65535 x m div 4095, a typed value v of these images (intensity range
// 0 .. 65535) for level v.  A picture of the dialog (xwd -id) is kept after
// each step under range-screens/ in the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at, and the statements recorded
// through the dialog are replayed headless on the image as it was saved
// before the dialog opened, to the same range.  Skipped without Xvfb, xwd,
// openbox or xdotool.
#include "tool_screen.h"

#include "batch_run.h"

#include "ksedit.h"
#include "model/menu.h"
#include "rngedlg.h"
#include "vtmcall32_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace rangescreen {

using namespace toolscreen;

constexpr int kWidth = 200, kHeight = 150;
constexpr const char* kCaption = "表示範囲";

// The grey level of pixel (x, y): a ramp over the whole 16-bit scale
// from left to right, darker towards the bottom.
int level(int x, int y)
{
    return (x * 65535 / (kWidth - 1)) * (kHeight - y / 2) / kHeight;
}

CORIMG deepImage(int type)
{
    const CORIMG image = CorImgCreateEx(kWidth, kHeight, 1, type, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    const int channels = type == IMC_RGB48 ? 3 : 1;
    std::vector<uint16_t> row(static_cast<size_t>(kWidth * channels));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
                // Colour: red the ramp, green half of it, blue a third of
                // it above a quarter of the scale.
                row[static_cast<size_t>(x * channels + c)] = static_cast<uint16_t>(
                    c == 0 ? level(x, y) : (c == 1 ? level(x, y) / 2 : 16384 + level(x, y) / 3));
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

CORIMG grey16()
{
    return deepImage(IMC_GRAY16);
}

CORIMG colour48()
{
    return deepImage(IMC_RGB48);
}

std::string at(POINT p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

HWND waitFor(const std::string& prefix)
{
    for (int i = 0; i < 40; ++i) {
        if (HWND w = shownWindow(prefix))
            return w;
        vttest::settle(5);
    }
    return nullptr;
}

// The picture of the dialog's own X window (xwd -id), kept as `name`.
bool shootDialog(ToolScreenBase& run, const char* name, vttest::XwdPicture& pic)
{
    const std::string ids = vttest::runCommand(
        "DISPLAY=" + run.display() + " xdotool search --onlyvisible --name '^" + kCaption + "' 2>/dev/null");
    std::istringstream in(ids);
    std::string id;
    in >> id;
    if (id.empty()
        || !vttest::readXwd(
            vttest::runCommand("xwd -display " + run.display() + " -silent -id " + id + " 2>/dev/null"), pic)) {
        run.fail("the dialog's window could not be read back");
        return false;
    }
    std::string path;
    if (!savePicture(pic, binFolder() + "/range-screens", name, &path)) {
        run.fail("the dialog's picture could not be kept");
        return false;
    }
    std::fprintf(stderr, "picture: %s (%d x %d)\n", path.c_str(), pic.width, pic.height);
    return true;
}

std::pair<LONG, LONG> range()
{
    LONG r[2] = {-1, -1};
    VtDrGet(1, 0, r);
    return {r[0], r[1]};
}

// A marker's place on the screen, as the dialog draws it.
POINT markerOnScreen(HWND dialog, const RngeDialogProbe& p, int marker)
{
    const double width = p.plotRight - p.plotLeft;
    POINT pt {p.plotLeft + static_cast<int>((marker - p.zoomLow) * width / (p.zoomHigh - p.zoomLow) + 0.5),
        (p.plotTop + p.plotBottom) / 2};
    ClientToScreen(dialog, &pt);
    return pt;
}

// Enhance > Display Range on the image of `make`; the dialog's steps, kept
// as pictures named after `kind`.
int dialogOnScreen(const std::string& display, CORIMG (*make)(), const char* kind, int type, int plots)
{
    ToolScreenBase run(display, binFolder() + "/range-screens");
    if (const int code = run.openWith(make, "VTRNGE32", SIZE {430, 360}))
        return code;
    const auto probeOf = run.lookUp<decltype(&RngeDialogProbeForTest)>("RngeDialogProbeForTest");
    if (!run.entry || !probeOf)
        return 6;
    // The image kept as it is now, for the replay.
    mkdir((binFolder() + "/range-screens").c_str(), 0755);
    const std::string saved = binFolder() + "/range-screens/" + kind + ".tif";
    if (VtWsSaveAs(saved.c_str(), "tif") != 0)
        run.fail("the image could not be saved for the replay");
    SetRecordingFlag(1);
    ResetStatementBuffer();

    // The program's menu; Enhance > Display Range chosen.
    HMENU bar = readMenuFile(menuItemTable(), testBinaryFolder() + "Resources/Complete.mnu");
    if (!bar)
        return 7;
    SetMenu(run.frame, bar);
    DrawMenuBar(run.frame);
    UINT command = 0;
    for (int i = 0; i < GetMenuItemCount(bar) && !command; ++i) {
        char top[64] = {};
        GetMenuString(bar, static_cast<UINT>(i), top, sizeof top, MF_BYPOSITION);
        if (std::string(top).find("Enhance") == std::string::npos)
            continue;
        HMENU enhance = GetSubMenu(bar, i);
        for (int j = 0; j < GetMenuItemCount(enhance); ++j) {
            char text[128] = {};
            GetMenuString(enhance, static_cast<UINT>(j), text, sizeof text, MF_BYPOSITION);
            if (std::string(text).find("Display Range") != std::string::npos)
                command = GetMenuItemID(enhance, j);
        }
    }
    if (!command) {
        run.fail("the Enhance menu has no Display Range item");
        return run.result();
    }
    PostMessage(run.frame, WM_COMMAND, command, 0);
    HWND dialog = waitFor(kCaption);
    if (!dialog)
        return 8;
    moveTo(dialog, 440, 10);
    vttest::settle(10);
    InvalidateRect(dialog, nullptr, TRUE);
    vttest::settle(10);
    vttest::XwdPicture pic;
    RngeDialogProbe p {};
    probeOf(&p);
    std::fprintf(stderr, "%s: bins %d markers %d..%d plot %d,%d-%d,%d plots %d\n", kind, p.bins, p.lowMarker,
        p.highMarker, p.plotLeft, p.plotTop, p.plotRight, p.plotBottom, p.visiblePlots);
    if (p.bins != 4096 || !p.hasGraph || p.plotRight - p.plotLeft < 100)
        run.fail("the dialog does not show the image's 4096 bins in its graph");
    if (p.visiblePlots != plots)
        run.fail("the dialog does not show one histogram plot per channel");
    shootDialog(run, (std::string(kind) + "-open").c_str(), pic);
    // Red histogram and the two markers' magenta and yellow lines.
    const RECT all {0, 0, pic.width, pic.height};
    const int red = countNear(pic, all, 0xFF0000, 40), magenta = countColour(pic, all, 0xFF00FF),
              yellow = countColour(pic, all, 0xFFFF00);
    std::fprintf(
        stderr, "red %d, magenta %d, yellow %d, blue %d\n", red, magenta, yellow, countNear(pic, all, 0x0000FF, 40));
    if (red < 30 || magenta < 40 || yellow < 40)
        run.fail("the histogram or the markers are not drawn");
    if (type == IMC_RGB48 && countNear(pic, all, 0x0000FF, 40) < 30)
        run.fail("the blue histogram of the colour image is not drawn");

    // The high marker dragged to the middle of the plot.
    const POINT high = markerOnScreen(dialog, p, p.highMarker);
    const POINT middle = markerOnScreen(dialog, p, 2048);
    xdo(display, "mousemove " + at(high) + " mousedown 1");
    xdo(display, "mousemove " + at({(high.x + middle.x) / 2, middle.y}));
    xdo(display, "mousemove " + at(middle) + " mouseup 1");
    RngeDialogProbe dragged {};
    probeOf(&dragged);
    const std::pair<LONG, LONG> afterHigh = range();
    std::fprintf(stderr, "after the high marker: markers %d..%d, range %ld..%ld\n", dragged.lowMarker,
        dragged.highMarker, static_cast<long>(afterHigh.first), static_cast<long>(afterHigh.second));
    if (dragged.highMarker < 1900 || dragged.highMarker > 2200 || dragged.lowMarker != p.lowMarker)
        run.fail("the high marker did not follow the pointer to the middle");
    if (afterHigh.second != 65535L * dragged.highMarker / 4095)
        run.fail("the image's high level is not the high marker's");
    shootDialog(run, (std::string(kind) + "-high-dragged").c_str(), pic);

    // The span between the markers dragged right by 40 pixels.
    const POINT inside = markerOnScreen(dialog, dragged, (dragged.lowMarker + dragged.highMarker) / 2);
    xdo(display, "mousemove " + at(inside) + " mousedown 1");
    xdo(display, "mousemove " + at({inside.x + 20, inside.y}));
    xdo(display, "mousemove " + at({inside.x + 40, inside.y}) + " mouseup 1");
    RngeDialogProbe both {};
    probeOf(&both);
    std::fprintf(stderr, "after the span: markers %d..%d\n", both.lowMarker, both.highMarker);
    if (both.highMarker - both.lowMarker != dragged.highMarker - dragged.lowMarker || both.lowMarker <= 0)
        run.fail("dragging the span did not move both markers at their distance");
    shootDialog(run, (std::string(kind) + "-span-dragged").c_str(), pic);

    // Both values typed.
    typeInto(display, dialog, rnge::kDrLow, "10000");
    typeInto(display, dialog, rnge::kDrHigh, "30000");
    const std::pair<LONG, LONG> typed = range();
    std::fprintf(stderr, "typed: %ld..%ld\n", static_cast<long>(typed.first), static_cast<long>(typed.second));
    if (typed != std::pair<LONG, LONG>(10000, 30000))
        run.fail("the typed values are not the image's range");
    shootDialog(run, (std::string(kind) + "-typed").c_str(), pic);

    // Best Fit: the markers on the best-fit bins, narrower than all bins.
    clickControl(display, GetDlgItem(dialog, rnge::kDrBestFit));
    vttest::settle(10);
    RngeDialogProbe best {};
    probeOf(&best);
    const std::pair<LONG, LONG> fitted = range();
    std::fprintf(stderr, "best fit: markers %d..%d, range %ld..%ld\n", best.lowMarker, best.highMarker,
        static_cast<long>(fitted.first), static_cast<long>(fitted.second));
    if (best.lowMarker <= 0 || best.highMarker >= 4095 || best.lowMarker >= best.highMarker)
        run.fail("Best Fit did not cut the darkest and brightest pixels off");
    shootDialog(run, (std::string(kind) + "-best-fit").c_str(), pic);

    // The recording replayed headless on the image as it was saved before
    // the dialog opened: the same range, the best fit's included.
    const std::string recorded = RecordedText();
    std::fprintf(stderr, "recorded:\n%s\n", recorded.c_str());
    for (const char* statement : {"VtDrShow(1)", "VtDrSet(DR_RANGE, 0, vtLArray(0))", "VtDrSet(DR_BEST, 0, VTNULL)"})
        if (recorded.find(statement) == std::string::npos)
            run.fail("a change made in the dialog is not recorded");
    // The replay's statements: all that was recorded, the dialog's opening
    // too when `withDialog` (on the screen it opens there).
    const auto replay = [&](bool withDialog, const std::string& tail) {
        std::string body = "Sub Replay()\r\n Dim r As Long, doc As Long, v(2) As Long\r\n doc = VtWsLoad(\"" + saved
            + "\", \"\")\r\n";
        std::istringstream lines(recorded);
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            const size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || (!withDialog && line.find("VtDrShow(") != std::string::npos)
                || line.find("VtAppSize(") != std::string::npos)
                continue;
            body += " " + line.substr(start) + "\r\n";
        }
        return body + " r = VtDrGet(DR_RANGE, 0, v(0))\r\n Print CStr(r) & \" \" & CStr(v(0)) & \" \" & CStr(v(1))\r\n"
            + tail + "End Sub\r\n";
    };
    const std::string expected = "0 " + std::to_string(fitted.first) + " " + std::to_string(fitted.second) + "\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", replay(false, ""));
    std::fprintf(stderr, "replayed: %s%s\n", o.out.c_str(), o.err.c_str());
    if (o.out != expected)
        run.fail("the headless replay does not give the range the dialog left");
    // The same statements run by the program on this screen, the dialog
    // opening there; what it printed saved from its output window, then
    // the program ended.
    const std::string printed = binFolder() + "/range-screens/" + kind + "-replayed.txt";
    std::remove(printed.c_str());
    const std::string script = binFolder() + "/range-screens/" + kind + "-replay.vtm";
    batch_run::writeText(script, replay(true, " r = VtOutputSave(\"" + printed + "\", 0)\r\n r = VtAppExit()\r\n"));
    const batch_run::Outcome onScreen = runMacroOnScreen(display, script, "Replay");
    std::ifstream shown(printed, std::ios::binary);
    const std::string screenOut((std::istreambuf_iterator<char>(shown)), std::istreambuf_iterator<char>());
    std::fprintf(
        stderr, "replayed on the screen (status %d): %s%s\n", onScreen.status, screenOut.c_str(), onScreen.err.c_str());
    if (onScreen.status != 0 || screenOut.find(expected.substr(0, expected.size() - 1)) == std::string::npos)
        run.fail("the replay on the screen does not give the range the dialog left");

    DestroyWindow(dialog);
    vttest::settle(5);
    return run.result();
}

int grey16OnScreen(const std::string& display)
{
    return dialogOnScreen(display, &grey16, "range-16bit", IMC_GRAY16, 1);
}

int colour48OnScreen(const std::string& display)
{
    return dialogOnScreen(display, &colour48, "range-48bit", IMC_RGB48, 3);
}

TOOL_SCREEN_TEST(RangeDialog16BitOnX11, DraggedTypedFittedAndReplayed, grey16OnScreen)
TOOL_SCREEN_TEST(RangeDialog48BitOnX11, DraggedTypedFittedAndReplayed, colour48OnScreen)

} // namespace rangescreen
