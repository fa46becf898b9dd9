// The pseudo-colour area statistics window on a real X server (Xvfb with
// openbox) over a horizontal grey ramp (pixel (x, y) = x) carrying eight
// divisions over 0..255: the table with a colour swatch per division, the
// line and the bar graph with the strip of division colours below it; the
// table saved to a file through the save dialog (the path typed with
// xdotool), copied to the clipboard, and both recorded.  Pictures of each
// view are kept under pcarea-screens/ in the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "clipboard_text.h"
#include "tool_screen.h"

#include "pcmodel.h"

#include "model/record.h"
#include "vtmcall32_commands.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace pcareascreen {

using namespace toolscreen;
using vtlut::PseudoColorState;

// Opens the statistics window twice through an entry looked up by name, with a hand-built
// pseudo-colour state each time. The entry returns only once the window has closed, so a handler
// stored in `pending` beforehand drives the window from inside that call, started by a timer. The
// first pass photographs the views, saves, copies and closes; the second measures where the colour
// strip lies for a narrower range. The file, the clipboard and the recorded statements are
// compared after both passes.
constexpr int kWidth = 256, kHeight = 64;
constexpr int kDivisions = 8;
constexpr const char* kCaption = "擬似ｶﾗｰ面積統計";

// With 256 columns each grey level fills exactly one column of 64 pixels, so a division's pixel
// count is its number of levels times 64.
CORIMG ramp()
{
    return greyImage(kWidth, kHeight, [](int x, int) { return x; });
}

// Eight divisions of different widths over 0..255 in colours far apart.
PseudoColorState eightDivisions(HWND frame)
{
    // Any two of these colours differ by at least 127 in some channel, far more than the tolerance
    // of 20 used when counting them, so one division's colour is not taken for another's.
    static const COLORREF colours[kDivisions] = {RGB(255, 0, 0), RGB(255, 128, 0), RGB(255, 255, 0), RGB(0, 200, 0),
        RGB(0, 255, 255), RGB(0, 0, 255), RGB(128, 0, 255), RGB(255, 0, 255)};
    PseudoColorState s {};
    s.mainWindow = frame;
    s.divisions = kDivisions;
    s.lower = 0;
    s.upper = 255;
    // Each bound is the last level of its division, and the next division starts one above it: 20
    // and 50 give levels 0-20 and 21-50. They must rise and end at `upper`.
    static const int16_t bounds[kDivisions] = {20, 50, 90, 127, 150, 200, 230, 255};
    for (int k = 0; k < kDivisions; ++k) {
        s.boundaries[size_t(k)] = bounds[k];
        s.red[size_t(k)] = GetRValue(colours[k]);
        s.green[size_t(k)] = GetGValue(colours[k]);
        s.blue[size_t(k)] = GetBValue(colours[k]);
    }
    s.scale = 1;
    s.imageType = IMC_GRAY;
    return s;
}

void xdo(const std::string& display, const std::string& args)
{
    vttest::runCommand("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1");
    vttest::settle(10);
}

// Read as binary so that the CR LF line ends survive for the comparisons below. A file that cannot
// be opened gives an empty string, which then fails the line count.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How many of the division colours show inside `r` (at least 20 pixels
// each).
int coloursShown(const vttest::XwdPicture& pic, const RECT& r, const PseudoColorState& s)
{
    int n = 0;
    // The colour is packed as 0xRRGGBB, so orange (255, 128, 0) becomes 0xFF8000; a COLORREF holds
    // red in its low byte and could not be passed as it is.
    for (int k = 0; k < kDivisions; ++k)
        if (countNear(pic, r,
                (uint32_t(s.red[size_t(k)]) << 16) | (uint32_t(s.green[size_t(k)]) << 8) | s.blue[size_t(k)], 20)
            >= 20)
            ++n;
    return n;
}

// Repaints the window with its children at once and lets it settle before the picture is taken, so
// that `pic` holds the view just chosen and not the one before it.
void shootWindow(ToolScreenBase& run, HWND window, const char* name, vttest::XwdPicture& pic)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vttest::settle(15);
    run.shoot(name, pic);
}

// Returns early with a code when the window cannot be opened at all. Later failures are noted
// through `run.fail` and the run goes on, so one run can report several of them.
int windowOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/pcarea-screens");
    if (const int code = run.openWith(&ramp, "VTLUT32", SIZE {300, 200}))
        return code;
    // Settings stored by an earlier run are removed before the window opens, so they cannot
    // influence how it starts.
    if (HKEY root = OpenRootKey(run.frame, 1, KEY_ALL_ACCESS)) {
        RegDeleteTree(root, vtlut::kPseudoColorSection);
        CloseRootKey(root);
    }
    SetRecordingFlag(1);
    ResetStatementBuffer();
    const auto open = run.lookUp<int (*)(HWND, PseudoColorState*)>("PcAreaStatisticsForTest");
    if (!open)
        return 6;
    PseudoColorState state = eightDivisions(run.frame);
    const std::string saved = binFolder() + "/pcarea-screens/areas.pc";
    // A file left by an earlier run would otherwise pass for this run's save.
    std::remove(saved.c_str());
    bool shown = false;
    // Must be set before `open` is called, which does not return while the window is up. The
    // handler captures locals by reference, which holds because they outlive that call.
    pending = {kCaption, [&](HWND window) {
                   shown = true;
                   moveTo(window, 310, 10);
                   SetWindowPos(window, nullptr, 0, 0, 560, 430, SWP_NOMOVE | SWP_NOZORDER);
                   vttest::settle(10);
                   // Taken after the move and the resize, as the pictures are searched in screen
                   // coordinates; an earlier rectangle would point at the wrong place.
                   const RECT inside = screenRect(GetDlgItem(window, 410));

                   // The table: a swatch of each division's colour beside
                   // its row, the values in the cells.
                   vttest::XwdPicture table;
                   shootWindow(run, window, "pcarea-table", table);
                   const int swatches = coloursShown(table, inside, state);
                   std::fprintf(stderr, "division colours in the table: %d\n", swatches);
                   if (swatches < kDivisions)
                       run.fail("the table does not show every division's colour");
                   if (darkPixels(table, inside) < 400)
                       run.fail("the table shows no values");

                   // The line graph and the bar graph: the strip of
                   // colours below the plot.
                   SendMessage(window, WM_COMMAND, 118, 0);
                   vttest::XwdPicture line;
                   shootWindow(run, window, "pcarea-line-graph", line);
                   // Only the lowest ten rows are searched, so colours drawn higher up in the
                   // control do not count as the strip.
                   const RECT strip {inside.left, inside.bottom - 10, inside.right, inside.bottom};
                   const int inStrip = coloursShown(line, strip, state);
                   std::fprintf(stderr, "division colours in the strip: %d\n", inStrip);
                   if (inStrip < kDivisions)
                       run.fail("the strip below the graph does not show every division's colour");
                   if (darkPixels(line, inside) < 200)
                       run.fail("the line graph draws nothing");
                   SendMessage(window, WM_COMMAND, 122, 0);
                   vttest::XwdPicture bars;
                   shootWindow(run, window, "pcarea-bar-graph", bars);
                   if (differingPixels(line, bars, inside) < 100)
                       run.fail("the bar graph looks like the line graph");
                   SendMessage(window, WM_COMMAND, 116, 0);

                   // Saved through the save dialog, the path typed.
                   const std::string keys
                       = "sleep 1.5; xdotool type --delay 30 '" + saved + "'; sleep 0.3; xdotool key Return";
                   // Started in the background before the save command is sent, because that
                   // SendMessage does not return until the save dialog is closed. The first sleep
                   // gives the dialog time to come up before the path is typed.
                   vttest::runCommand("(DISPLAY=" + display + " sh -c \"" + keys + "\") >/dev/null 2>&1 &");
                   SendMessage(window, WM_COMMAND, 102, 0);
                   vttest::settle(10);
                   // Copied.
                   SendMessage(window, WM_COMMAND, 107, 0);
                   vttest::XwdPicture after;
                   shootWindow(run, window, "pcarea-after-save", after);
                   // Ends the window, which lets `open` return; the answer is expected to be 0.
                   SendMessage(window, WM_COMMAND, 1, 0);
               }};
    // A timer without a window is served by whichever message loop the thread is running, here the
    // one inside `open`.
    SetTimer(nullptr, 0, 100, onDialogUp);
    const int answer = open(run.frame, &state);
    vttest::settle(10);
    if (!shown)
        run.fail("the area statistics window did not come up");
    if (answer != 0)
        run.fail("the window did not end with its close command");

    // Four divisions over 64..191 in the graph: the strip runs from 64/255
    // to 191/255 of the plot's width in four equal parts.
    PseudoColorState four = eightDivisions(run.frame);
    four.divisions = 4;
    four.lower = 64;
    four.upper = 191;
    // Integer division gives the bounds 95, 127, 159 and 191, the last equal to `upper`. The
    // entries from the fifth on keep their old values, beyond the count of four.
    for (int k = 0; k < 4; ++k)
        four.boundaries[size_t(k)] = static_cast<int16_t>(64 + ((k + 1) * 127) / 4);
    const auto plotRect = run.lookUp<int (*)(int32_t*)>("PcAreaPlotRectForTest");
    bool stripShown = false;
    pending = {kCaption, [&](HWND window) {
                   stripShown = true;
                   moveTo(window, 310, 10);
                   SendMessage(window, WM_COMMAND, 118, 0);
                   vttest::settle(10);
                   vttest::XwdPicture graph;
                   shootWindow(run, window, "pcarea-four-divisions", graph);
                   int32_t plot[4] = {};
                   // The close command is sent on this path too; without it `open` would never
                   // return and the test would hang.
                   if (!plotRect || plotRect(plot) != 0 || plot[2] <= plot[0]) {
                       run.fail("the graph's plot rectangle is not known");
                       SendMessage(window, WM_COMMAND, 1, 0);
                       return;
                   }
                   // The plot rectangle is relative to the window's client area, the picture to
                   // the screen.
                   POINT origin {0, 0};
                   ClientToScreen(window, &origin);
                   const int left = origin.x + plot[0], width = plot[2] - plot[0];
                   const int y = screenRect(GetDlgItem(window, 410)).bottom - 5;
                   // Levels are scaled over the full 0..255 axis, not over the division range:
                   // with a plot 510 pixels wide the strip runs from 128 to 382 pixels right of
                   // `left`.
                   const int xl = left + 64 * width / 255, xu = left + 191 * width / 255;
                   for (int k = 0; k < 4; ++k) {
                       // The middle of part k lies (2k + 1) eighths of the way along: for a strip
                       // 254 pixels long, 31, 95, 158 and 222 pixels in.
                       const int x = xl + (2 * k + 1) * (xu - xl) / 8;
                       const uint32_t want = (uint32_t(four.red[size_t(k)]) << 16)
                           | (uint32_t(four.green[size_t(k)]) << 8) | four.blue[size_t(k)];
                       // All nine pixels of the 3 x 3 square must match, so a thin line of the
                       // colour is not enough.
                       if (countNear(graph, RECT {x - 1, y - 1, x + 2, y + 2}, want, 20) < 9) {
                           std::fprintf(
                               stderr, "strip part %d at x %d: %06x, wanted %06x\n", k, x, pixelAt(graph, x, y), want);
                           run.fail("a part of the strip does not show its division's colour");
                       }
                   }
                   // The squares cover 3 to 5 pixels outside each end, leaving room for rounding
                   // at the edge; not one pixel of the four colours may appear there.
                   for (const int x : {xl - 4, xu + 4})
                       for (int k = 0; k < 4; ++k)
                           if (countNear(graph, RECT {x - 1, y - 1, x + 2, y + 2},
                                   (uint32_t(four.red[size_t(k)]) << 16) | (uint32_t(four.green[size_t(k)]) << 8)
                                       | four.blue[size_t(k)],
                                   20)
                               > 0)
                               run.fail("the strip reaches beyond the lower or the upper limit");
                   SendMessage(window, WM_COMMAND, 1, 0);
               }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    open(run.frame, &four);
    vttest::settle(10);
    if (!stripShown)
        run.fail("the window did not come up a second time");

    // The second pass saves nothing, so this is still the table of the eight divisions.
    const std::string table = readText(saved);
    std::fprintf(stderr, "saved:\n%s\n", table.c_str());
    size_t lines = 0;
    // Counts line ends, so the last division's line must have one too: nine in all.
    for (char c : table)
        lines += c == '\n';
    if (lines != 1 + kDivisions)
        run.fail("the saved table does not have its titles and eight division lines");
    // 256 columns of 64 rows: division 1 covers levels 0-20, 21 x 64
    // pixels of 16384; division 6 levels 151-200, 50 x 64.
    if (table.find("         1\t         0\t        20\t      1344\t  8.203125\r\n") == std::string::npos)
        run.fail("the first division's line is not 0 to 20 with 1344 pixels, 8.203125 %");
    // Starts at 151, one above the fifth bound of 150; 3200 x 100 / 16384 is exactly 19.53125, so
    // no rounding is involved.
    if (table.find("         6\t       151\t       200\t      3200\t  19.53125\r\n") == std::string::npos)
        run.fail("the sixth division's line is not 151 to 200 with 3200 pixels, 19.53125 %");
    // Compared byte for byte, titles and line ends included; the copy has to outlast the window
    // that made it and the second pass.
    if (clipboardText() != table)
        run.fail("the copy on the clipboard is not the saved table");
    const std::string recorded = RecordedText();
    std::fprintf(stderr, "recorded:\n%s\n", recorded.c_str());
    if (recorded.find("VtPcSaveData(\"" + saved + "\", S_HEADER + S_X_AXIS)") == std::string::npos)
        run.fail("the save is not recorded");
    // A copy is recorded as the same statement as a save, told apart by S_CLIPBOARD.
    if (recorded.find("VtPcSaveData(\"\", S_CLIPBOARD + S_HEADER + S_X_AXIS)") == std::string::npos)
        run.fail("the copy is not recorded");
    return run.result();
}

TOOL_SCREEN_TEST(PcAreaWindowOnX11, TableGraphsSavedAndCopied, windowOnScreen)

} // namespace pcareascreen
