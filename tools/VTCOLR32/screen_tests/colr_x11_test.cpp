// The colour channel sheet on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// opened from its menu entry over a 24-bit image, the Extract page takes
// the image apart into Red, Green and Blue, the Merge page (which finds
// them by name) puts them together into a new image, the Convert page
// turns that into HSV in place, and OK closes the sheet.  Each page is
// read back with xwd and kept as colr-screens/colr-extract.png,
// colr-merge.png and colr-convert.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  The statements recorded on
// the way replay headless to the same pixels.  Skipped when Xvfb, xwd,
// xwininfo or openbox is not installed.
#include "batch_run.h"
#include "model/record.h"
#include "tool_screen.h"

#include "appfw/dialog.h"
#include "kspfx/host.h"
#include "vtproto/appmsg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace colrscreen {

using namespace toolscreen;

constexpr int kWidth = 64, kHeight = 48;

int red(int x, int)
{
    return 4 * x;
}
int green(int, int y)
{
    return 5 * y;
}
int blue(int x, int y)
{
    return (x * y) % 200 + 30;
}

CORIMG colourImage()
{
    const CORIMG image = CorImgCreateEx(kWidth, kHeight, 1, IMC_RGB, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = BYTE(red(x, y));
            row[3 * x + 1] = BYTE(green(x, y));
            row[3 * x + 2] = BYTE(blue(x, y));
        }
    }
    CorImgCloseArea(area);
    return image;
}

std::string samplesOf(CORIMG image)
{
    std::string s;
    const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return s;
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 3 * kWidth; ++x)
            s += " " + std::to_string(row[x]);
    }
    CorImgCloseArea(area);
    return s;
}

// The same image made by a macro, and the samples of the active image.
const char* kReplayHead
    = "Sub Picture()\r\n"
      " Dim hv As Long, x As Integer, y As Integer, r As Long, doc As Long, whole(0 To 3) As Long\r\n"
      " Dim row(0 To 191) As Integer\r\n"
      " doc = VtWsCreate(64, 48, 72, IMC_RGB)\r\n"
      " whole(2) = 64: whole(3) = 48\r\n"
      " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For y = 0 To 47\r\n"
      "  For x = 0 To 63\r\n"
      "   row(3 * x) = 4 * x: row(3 * x + 1) = 5 * y: row(3 * x + 2) = ((x * y) Mod 200) + 30\r\n"
      "  Next x\r\n"
      "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(hv)\r\n"
      "End Sub\r\n"
      "Sub Dump()\r\n"
      " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long, s As String\r\n"
      " Dim row(0 To 191) As Integer\r\n"
      " whole(2) = 64: whole(3) = 48\r\n"
      " hv = VtDocOpenVri(-3, 1, whole(0))\r\n"
      " s = \"px\"\r\n"
      " For y = 0 To 47\r\n"
      "  r = VtDocGetLine(hv, y, row(0))\r\n"
      "  For x = 0 To 191: s = s & \" \" & CStr(row(x) And 255): Next x\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(hv)\r\n"
      " Print s\r\n"
      "End Sub\r\n";

void choose(HWND page, int id, int index)
{
    SendDlgItemMessage(page, id, CB_SETCURSEL, WPARAM(index), 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(GetDlgItem(page, id)));
}

void tick(HWND page, int id, bool on)
{
    CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(page, id)));
}

HWND currentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
}

int useEveryPage(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/colr-screens");
    if (const int code = run.openWith(&colourImage, "VTCOLR32", SIZE {640, 480}))
        return code;
    if (!run.entry)
        return 5;
    SetRecordingFlag(1);
    ResetStatementBuffer();
    run.entry(run.tool, run.frame, 0, 0, 0, 0, nullptr);
    HWND sheet = FindWindow(nullptr, "Colour Channels");
    if (!sheet)
        return 6;
    // Right of the frame, wholly on the 1024-wide screen.
    RECT placed {};
    GetWindowRect(sheet, &placed);
    moveTo(sheet, std::min(660, int(1024 - (placed.right - placed.left))), 10);
    vttest::settle(8);

    // Extract: R, G and B of the image.
    SendMessage(sheet, appfw::PSM_SETCURSEL, 0, 0);
    HWND page = currentPage(sheet);
    choose(page, 1003, 0);
    for (int id : {1011, 1012, 1013})
        tick(page, id, true);
    vttest::XwdPicture extract;
    if (run.shoot("colr-extract", extract))
        checkLayout(run, page, extract);
    char title[64] = {};
    GetDlgItemText(page, 1007, title, sizeof title);
    if (std::string(title).rfind("Red", 0) != 0)
        run.fail("the first title does not begin with Red");
    const int before = pfx::ImageWindowCount(run.frame);
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(appfw::IDC_SHEET_APPLY, BN_CLICKED), 0);
    vttest::settle(8);
    if (pfx::ImageWindowCount(run.frame) != before + 3)
        run.fail("extracting three channels did not open three windows");

    // Merge: the three found by their names, into a new image.
    SendMessage(sheet, appfw::PSM_SETCURSEL, 1, 0);
    page = currentPage(sheet);
    choose(page, 1010, 0);
    for (int id : {1011, 1012, 1013})
        tick(page, id, true);
    tick(page, 1019, true);
    char chosen[3][128] = {};
    for (int i = 0; i < 3; ++i)
        GetDlgItemText(page, 1014 + i, chosen[i], sizeof chosen[i]);
    if (std::string(chosen[0]).rfind("Red", 0) != 0 || std::string(chosen[1]).rfind("Green", 0) != 0
        || std::string(chosen[2]).rfind("Blue", 0) != 0)
        run.fail("the merge page did not choose the channels by their names");
    vttest::XwdPicture merge;
    if (run.shoot("colr-merge", merge))
        checkLayout(run, page, merge);
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(appfw::IDC_SHEET_APPLY, BN_CLICKED), 0);
    vttest::settle(8);
    const CORIMG merged = pfx::ActiveImage(run.frame);
    if (samplesOf(merged) != samplesOf(run.image))
        run.fail("merging the extracted channels does not give the image back");

    // Convert: the merged image into HSV in place; OK applies and closes.
    SendMessage(sheet, appfw::PSM_SETCURSEL, 2, 0);
    page = currentPage(sheet);
    choose(page, 1000, 0);
    choose(page, 1003, 2);
    vttest::XwdPicture convert;
    if (run.shoot("colr-convert", convert))
        checkLayout(run, page, convert);
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    vttest::settle(8);
    if (IsWindow(sheet) && IsWindowVisible(sheet))
        run.fail("OK leaves the sheet shown");
    const std::string made = samplesOf(pfx::ActiveImage(run.frame));

    // The session replayed headless.
    const std::string recorded = RecordedText();
    for (const char* step : {"VtCmChannelExtract(CM_RGB, CM_RGB, 15)", "VtCmChannelMerge3(0, 1, 2, 3, CM_RGB, 1)",
             "VtCmTransform(CM_HSV, CM_RGB, 0)"})
        if (recorded.find(step) == std::string::npos) {
            std::fprintf(stderr, "recorded:\n%s\n", recorded.c_str());
            run.fail(step);
        }
    const batch_run::Outcome o = batch_run::runMacro("Replay",
        std::string(kReplayHead) + "Sub Replay()\r\n Picture\r\n" + batch_run::macroLines(recorded)
            + " Dump\r\nEnd Sub\r\n");
    if (o.status != 0 || o.out.find("px" + made + "\n") == std::string::npos) {
        std::fprintf(stderr, "replay: %d\n%s\n%s\n", o.status, o.out.substr(0, 400).c_str(), o.err.c_str());
        run.fail("the recorded session does not replay to the same pixels");
    }
    SetRecordingFlag(0);
    return run.result();
}

TOOL_SCREEN_TEST(ColrSheetOnX11, EveryPageUsedAndTheSessionReplayed, useEveryPage)

} // namespace colrscreen
