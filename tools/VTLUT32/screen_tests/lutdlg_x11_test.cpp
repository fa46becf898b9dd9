// The contrast dialog on a real X server (Xvfb with openbox), used as a
// person uses it: the value controls dragged, the curve kinds chosen and
// edited with the mouse, the free form drawn fast across the editor, the
// size button and the before/after view.  What the dialog recorded is then
// replayed headless on a fresh copy of the image and applied: the pixels
// equal numpy.take of the display table the dialog left on the pixels.
// Pictures of the dialog with each curve kind and of the before/after view
// are kept under lut-screens/ in the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "tool_screen.h"

#include "batch_run.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace lutscreen {

using namespace toolscreen;

constexpr int kWidth = 200, kHeight = 150;

enum : int {
    kCurveList = 1000,
    kEditor = 1003,
    kGrid = 1004,
    kContrast = 1014,
    kGamma = 1015,
    kApply = 1023,
    kBeforeAfter = 1025,
    kSize = 1032,
    kShowModeBefore = 1026,
};

// Pixel (x, y): min(255, x + y / 2); the oracle writes the same image.
int grey(int x, int y)
{
    return std::min(255, x + y / 2);
}

CORIMG gradient()
{
    return greyImage(kWidth, kHeight, [](int x, int y) { return grey(x, y); });
}

// A drag with the left button through the screen points given.
void drag(const std::string& display, const std::vector<POINT>& points)
{
    if (points.empty())
        return;
    xdo(display, "mousemove " + std::to_string(points[0].x) + " " + std::to_string(points[0].y) + " mousedown 1");
    for (size_t i = 1; i < points.size(); ++i)
        xdo(display, "mousemove " + std::to_string(points[i].x) + " " + std::to_string(points[i].y));
    xdo(display, "mouseup 1");
}

// The contrast dialog: the shown top-level window with the curve editor
// and the Apply button.
HWND findDialog()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            if (IsWindowVisible(window) && GetDlgItem(window, kEditor) && GetDlgItem(window, kApply)) {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The screen point of levels (x, y) of the editor.
POINT levelPoint(HWND dialog, int x, int y)
{
    const RECT r = screenRect(GetDlgItem(dialog, kEditor));
    const int w = r.right - r.left, h = r.bottom - r.top;
    return {r.left + (x * (w - 1) + 127) / 255, r.top + h - 1 - (y * (h - 1) + 127) / 255};
}

void chooseCurve(HWND dialog, int entry)
{
    SendDlgItemMessage(dialog, kCurveList, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kCurveList, CBN_SELCHANGE),
        reinterpret_cast<LPARAM>(GetDlgItem(dialog, kCurveList)));
    vttest::settle(8);
}

void shootDialog(ToolScreenBase& run, HWND dialog, const char* name, vttest::XwdPicture& pic)
{
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    vttest::settle(10);
    if (run.shoot(name, pic))
        checkLayout(run, dialog, pic);
}

// Pixels of the editor's place that are not white: the curve, the grid,
// the point markers and the frame.
int drawnPixels(const vttest::XwdPicture& pic, HWND dialog)
{
    const RECT r = screenRect(GetDlgItem(dialog, kEditor));
    return countNear(pic, RECT {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, 0xFFFFFF, 24, false);
}

const char* kOracle = R"PY(
import sys
import numpy as np
import tifffile

folder = sys.argv[1]
table = np.array([int(v) for v in open(folder + 'table.txt').read().split()], dtype=np.uint8)
y, x = np.mgrid[0:150, 0:200]
before = np.minimum(255, x + y // 2).astype(np.uint8)
if sys.argv[2] == 'write':
    tifffile.imwrite(folder + 'before.tif', before)
    sys.exit(0)
after = tifffile.imread(folder + 'after.tif')
expected = np.take(table, before)
if after.shape != expected.shape or after.dtype != expected.dtype:
    print('shape or type differs', after.shape, after.dtype)
elif not np.array_equal(after, expected):
    print('differs at %d pixels' % np.count_nonzero(after != expected))
elif np.array_equal(table, np.arange(256)):
    print('the table is the identity')
else:
    print('ok')
)PY";

bool oraclePresent()
{
    return std::system("/usr/bin/python3 -c 'import tifffile, numpy' >/dev/null 2>&1") == 0;
}

int dialogOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/lut-screens");
    if (const int code = run.openWith(&gradient, "VTLUT32", SIZE {430, 360}))
        return code;
    if (!run.entry)
        return 6;
    SetRecordingFlag(1);
    ResetStatementBuffer();

    // Enhance > Contrast: the compact dialog first.
    run.entry(run.tool, run.frame, 0, 0, 0, 0, nullptr);
    vttest::settle(10);
    HWND dialog = findDialog();
    if (!dialog)
        return 7;
    moveTo(dialog, 440, 10);
    vttest::settle(8);
    vttest::XwdPicture pic;
    shootDialog(run, dialog, "lut-dialog-compact", pic);
    const RECT compact = screenRect(dialog);
    // The compact dialog's caption is empty, and so is its title bar: no
    // window of the program is given the program's name in its place.
    const std::string fallback = "\"" + QCoreApplication::applicationName().toStdString() + "\": (\"";
    if (vttest::runCommand("xwininfo -display " + display + " -root -tree 2>/dev/null").find(fallback)
        != std::string::npos)
        run.fail("the compact dialog's title bar shows the program's name");
    clickControl(display, GetDlgItem(dialog, kSize));
    const RECT full = screenRect(dialog);
    char caption[64] = {};
    GetWindowText(dialog, caption, sizeof caption);
    std::fprintf(stderr, "compact %d wide, full %d wide, caption \"%s\"\n",
        static_cast<int>(compact.right - compact.left), static_cast<int>(full.right - full.left), caption);
    if (full.right - full.left <= compact.right - compact.left + 100)
        run.fail("the size button does not widen the dialog");
    if (std::string(caption) != "コントラスト強調")
        run.fail("the full dialog's caption is not the contrast tool's");
    if (IsWindowEnabled(GetDlgItem(dialog, 1034)))
        run.fail("the red channel button is enabled on a grey image");

    // The grid on; the free form drawn first (its levels, recorded as
    // index + offset, are then the levels drawn), then contrast and gamma,
    // then a point of each point curve moved.
    clickControl(display, GetDlgItem(dialog, kGrid));
    if (IsDlgButtonChecked(dialog, kGrid) != BST_CHECKED)
        run.fail("the grid box is not checked after its click");
    // The free form drawn fast: a few far-apart positions.
    chooseCurve(dialog, 3);
    drag(display,
        {levelPoint(dialog, 10, 30), levelPoint(dialog, 70, 220), levelPoint(dialog, 130, 90),
            levelPoint(dialog, 200, 250), levelPoint(dialog, 250, 180)});
    shootDialog(run, dialog, "lut-curve-freeform", pic);

    // Contrast up and gamma down by dragging their controls' thumbs (in
    // the middle at the neutral values).
    for (int id : {kContrast, kGamma}) {
        const RECT r = screenRect(GetDlgItem(dialog, id));
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        drag(display, {{x, y}, {x, y + (id == kContrast ? -6 : 4)}, {x, y + (id == kContrast ? -14 : 9)}});
    }

    struct Kind {
        const char* picture;
        int from[2], to[2];
    };
    const Kind kinds[] = {
        {"lut-curve-hishad", {0, 0}, {40, 0}},
        {"lut-curve-4tones", {63, 63}, {63, 110}},
        {"lut-curve-8tones", {191, 191}, {191, 150}},
    };
    int entry = 0;
    for (const Kind& k : kinds) {
        chooseCurve(dialog, entry++);
        drag(display, {levelPoint(dialog, k.from[0], k.from[1]), levelPoint(dialog, k.to[0], k.to[1])});
        shootDialog(run, dialog, k.picture, pic);
        const int drawn = drawnPixels(pic, dialog);
        std::fprintf(stderr, "%s: %d drawn pixels in the editor\n", k.picture, drawn);
        if (drawn < 400)
            run.fail("the editor shows no grid and curve");
    }
    BYTE table[768] = {};
    CorImgControl(run.image, COR_CTL_DISPLAY_MAP, 0, 0, table);

    // The mouse over image pixel (100, 60): the readout shows its level
    // before (min(255, 100 + 30) = 130) and after the adjustment.
    {
        POINT pixel {100, 60}, client {};
        PointListRequest request {run.view, &pixel, &client, 1};
        SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        ClientToScreen(run.view, &client);
        xdo(display, "mousemove " + std::to_string(client.x) + " " + std::to_string(client.y));
        char before[16] = {}, after[16] = {};
        GetDlgItemText(dialog, 1018, before, sizeof before);
        GetDlgItemText(dialog, 1021, after, sizeof after);
        std::fprintf(stderr, "readout at (100, 60): %s -> %s (table %d)\n", before, after, table[130]);
        if (std::string(before) != "130" || std::string(after) != std::to_string(table[130]))
            run.fail("the pixel readout does not show the pixel under the mouse before and after");
        shootDialog(run, dialog, "lut-readout", pic);
    }

    // The before/after view: Before shows the image unadjusted, closing
    // brings the adjustment back.
    bool shown = false;
    pending = {"前/後", [&](HWND modal) {
                   shown = true;
                   moveTo(modal, 440, 420);
                   vttest::settle(10);
                   vttest::XwdPicture p;
                   run.shoot("lut-before-after-after", p);
                   clickControl(display, GetDlgItem(modal, kShowModeBefore));
                   BYTE plain[768] = {};
                   CorImgControl(run.image, COR_CTL_DISPLAY_MAP, 0, 0, plain);
                   for (int i = 0; i < 256; ++i)
                       if (plain[i] != i) {
                           run.fail("Before does not show the image unadjusted");
                           break;
                       }
                   UpdateWindow(run.view);
                   run.shoot("lut-before-after-before", p);
                   clickControl(display, GetDlgItem(modal, IDOK));
               }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(kBeforeAfter, BN_CLICKED),
        reinterpret_cast<LPARAM>(GetDlgItem(dialog, kBeforeAfter)));
    for (int i = 0; i < 30 && !shown; ++i)
        vttest::settle(10);
    vttest::settle(10);
    if (!shown)
        run.fail("the before/after view did not come up");
    BYTE tableAfter[768] = {};
    CorImgControl(run.image, COR_CTL_DISPLAY_MAP, 0, 0, tableAfter);
    if (std::memcmp(table, tableAfter, 256) != 0)
        run.fail("the before/after view lost the adjustment");

    const std::string recorded = RecordedText();
    std::fprintf(stderr, "recorded:\n%s\n", recorded.substr(0, 1500).c_str());
    for (const char* statement : {"VtLutSetAttr(LUT_CONTRAST, ", "VtLutSetAttr(LUT_GAMMA, ", "VtLutSetAttr(CURVE, 6)",
             "VtLutSetControl(LUT_4TONES, Lut(0), 5)", "VtLutSetControl(LUT_FREEFORM, Lut(0), 256)"})
        if (recorded.find(statement) == std::string::npos) {
            std::fprintf(stderr, "missing: %s\n", statement);
            run.fail("a change made in the dialog is not recorded");
        }
    bool identity = true;
    for (int i = 0; i < 256; ++i)
        identity = identity && table[i] == i;
    if (identity)
        run.fail("the dialog left the identity table");

    // The recording replayed headless on a fresh copy of the image, then
    // applied; numpy.take of the table on the pixels is what it must give.
    if (!oraclePresent()) {
        std::fprintf(stderr, "tifffile or numpy missing: the replay is not compared\n");
        return run.result();
    }
    const std::string folder = batch_run::dataFolder() + "lut-replay/";
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    std::string numbers;
    for (int i = 0; i < 256; ++i)
        numbers += std::to_string(table[i]) + "\n";
    batch_run::writeText(folder + "table.txt", numbers);
    batch_run::writeText(folder + "oracle.py", kOracle);
    std::system(("/usr/bin/python3 '" + folder + "oracle.py' '" + folder + "' write").c_str());
    // The replay's statements: all that was recorded, the dialog's opening
    // too when `withDialog` (on the screen it opens there); the image
    // applied and saved into `into`.
    const auto replay = [&](bool withDialog, const std::string& into, const std::string& tail) {
        std::string body = "Sub Replay()\r\n Dim ret As Long, doc As Long, Lut(255) As Integer\r\n doc = VtWsLoad(\""
            + folder + "before.tif\", \"tif\")\r\n";
        std::istringstream lines(recorded);
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || (!withDialog && line.find("VtLutShow(") != std::string::npos))
                continue;
            body += " " + line.substr(start) + "\r\n";
        }
        body += " Show \"brightness\", VtLutData(3, 0)\r\n Show \"contrast\", VtLutData(4, 0)\r\n"
                " Show \"gamma\", VtLutData(5, 0)\r\n";
        return body + " Show \"apply\", VtLutApply()\r\n Show \"save\", VtWsSaveAs(\"" + into
            + "after.tif\", \"tif\")\r\n" + tail + "End Sub\r\n";
    };
    // What the oracle says of the pixels saved in `into` (beside a copy of
    // the table).
    const auto verdictOn = [&](const std::string& into) {
        std::system(("cp '" + folder + "table.txt' '" + folder + "before.tif' '" + into + "' 2>/dev/null").c_str());
        const std::string result = into + "oracle.out";
        std::system(
            ("/usr/bin/python3 '" + folder + "oracle.py' '" + into + "' compare > '" + result + "' 2>&1").c_str());
        std::ifstream f(result);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    const std::string body = replay(false, folder, "");
    batch_run::writeText(folder + "replay.vtm", body);
    if (COR_DISPLAY_RECORD* r = nullptr; CorImgControl(run.image, COR_CTL_DISPLAY_RECORD, 0, 0, &r) == 0 && r)
        std::fprintf(
            stderr, "dialog's record: brightness %d contrast %d gamma %d\n", r->brightness, r->contrast, r->gamma);
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    std::fprintf(stderr, "replayed: %s%s\n", o.out.c_str(), o.err.c_str());
    if (o.out.find("apply 0") == std::string::npos || o.out.find("save 0") == std::string::npos)
        run.fail("the replay did not apply and save");
    const std::string verdict = verdictOn(folder);
    std::fprintf(stderr, "oracle: %s", verdict.c_str());
    if (verdict != "ok\n")
        run.fail("the replayed and applied pixels are not numpy.take of the dialog's table");

    // The same statements run by the program on this screen, the dialog
    // opening there; what it printed saved from its output window, then
    // the program ended.
    const std::string screenFolder = folder + "on-screen/";
    std::system(("mkdir -p '" + screenFolder + "'").c_str());
    const std::string script = screenFolder + "replay.vtm";
    batch_run::writeText(script,
        "Sub Show(ByVal label As String, ByVal v As Long)\r\n Print label & \" \" & CStr(v)\r\nEnd Sub\r\n"
            + replay(true, screenFolder,
                " ret = VtOutputSave(\"" + screenFolder + "printed.txt\", 0)\r\n ret = VtAppExit()\r\n"));
    const batch_run::Outcome onScreen = runMacroOnScreen(display, script, "Replay");
    std::ifstream printed(screenFolder + "printed.txt", std::ios::binary);
    const std::string screenOut((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
    std::fprintf(
        stderr, "replayed on the screen (status %d): %s%s\n", onScreen.status, screenOut.c_str(), onScreen.err.c_str());
    if (onScreen.status != 0 || screenOut.find("apply 0") == std::string::npos
        || screenOut.find("save 0") == std::string::npos)
        run.fail("the replay on the screen did not apply and save");
    if (verdictOn(screenFolder) != "ok\n")
        run.fail("the pixels replayed on the screen are not numpy.take of the dialog's table");
    return run.result();
}

TOOL_SCREEN_TEST(ContrastDialogOnX11, DraggedDrawnRecordedAndReplayed, dialogOnScreen)

} // namespace lutscreen
