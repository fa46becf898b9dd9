// The colour picker, the palette editor and the colour editor on a real X
// server (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the
// test's own) with a window manager, over the program's frame: the picker
// on a 24-bit image marks the foreground brush's cube cell, a drag picks
// and records once, a double click edits the brush in the colour editor
// (shown in RGB and HSV), and the palette editor edits an entry of a
// palette image.  The pictures are kept as pick-screens/*.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at.  The
// statements recorded on the way replay through the program's macro
// commands to the same brushes and palette, and headless to the same
// palette.  Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "batch_run.h"
#include "colourmath.h"
#include "model/record.h"
#include "tool_screen.h"
#include "vtmcall32_commands.h"

#include "kspfx/host.h"
#include "vtproto/appmsg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>

namespace pickscreen {

using namespace toolscreen;
using vtpick::Grid;

using PickColorsProc = int(WINAPI*)(HWND, int, int);
constexpr const char* kEditorCaption = "選択中の色を編集";

CORIMG colourImage()
{
    const CORIMG image = CorImgCreateEx(64, 48, 1, IMC_RGB, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 48; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 64; ++x) {
            row[3 * x] = BYTE(4 * x);
            row[3 * x + 1] = BYTE(5 * y);
            row[3 * x + 2] = BYTE(128);
        }
    }
    CorImgCloseArea(area);
    return image;
}

// A palette image whose pixel (x, y) is index (x + 16 y) % 256, entry i
// (i, 255 - i, i / 2).
CORIMG paletteImage()
{
    const CORIMG image = CorImgCreateEx(64, 48, 1, IMC_PALETTE, 0);
    uint8_t palette[768] = {};
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = uint8_t(i);
        palette[3 * i + 1] = uint8_t(255 - i);
        palette[3 * i + 2] = uint8_t(i / 2);
    }
    CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 48; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 64; ++x)
            row[x] = BYTE((x + 16 * y) % 256);
    }
    CorImgCloseArea(area);
    return image;
}

Grid gridOf(HWND dialog)
{
    RECT r {};
    GetWindowRect(GetDlgItem(dialog, 100), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return Grid::Fit(int(r.left), int(r.top), int(r.right - r.left));
}

LPARAM centreOf(const Grid& g, int cell)
{
    const RECT r = g.cellRect(cell);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A point of a dialog's client area on the screen.
POINT onScreen(HWND dialog, int x, int y)
{
    POINT p {x, y};
    ClientToScreen(dialog, &p);
    return p;
}

std::array<int32_t, 6> brush(HWND frame, bool foreground)
{
    std::array<int32_t, 6> b {};
    pfx::Request(frame, foreground ? REQ_GET_FG_PAINT : REQ_GET_BG_PAINT, b.data());
    return b;
}

void type(HWND dialog, int edit, const char* value)
{
    SetFocus(GetDlgItem(dialog, edit));
    SetDlgItemText(dialog, edit, value);
}

// The recorded statements sent again through the program's macro commands.
void replay(const std::string& recorded)
{
    std::stringstream lines(recorded);
    for (std::string line; std::getline(lines, line);) {
        long a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(line.c_str(), "\tret = VtPalSetRGBBrush(%ld, %ld, %ld, %ld)", &a, &b, &c, &d) == 4)
            VtPalSetRGBBrush(a, b, c, d);
        else if (std::sscanf(line.c_str(), "\tret = VtPalSetPaletteColor(%ld, %ld, %ld, %ld)", &a, &b, &c, &d) == 4)
            VtPalSetPaletteColor(a, b, c, d);
        else if (std::sscanf(line.c_str(), "\tret = VtPalSetPaletteBrush(%ld, %ld)", &a, &b) == 2)
            VtPalSetPaletteBrush(a, b);
        else if (std::sscanf(line.c_str(), "\tret = VtPalSetGrayBrush(%ld, %ld)", &a, &b) == 2)
            VtPalSetGrayBrush(a, b);
    }
}

int usePickerAndEditors(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/pick-screens");
    if (const int code = run.openWith(&colourImage, "VTPICK32", SIZE {640, 480}))
        return code;
    const auto pickColors = run.lookUp<PickColorsProc>("PickColors");
    if (!pickColors || !run.entry)
        return 5;
    SetRecordingFlag(1);
    ResetStatementBuffer();
    const std::array<int32_t, 6> fore {200, 100, 50, 0, 0, 0};
    pfx::Request(run.frame, REQ_SET_FG_PAINT, fore.data());
    pickColors(run.frame, 1, 0);
    HWND picker = FindWindow(nullptr, "色");
    if (!picker)
        return 6;
    moveTo(picker, 380, 10);
    vttest::settle(8);
    Grid g = gridOf(picker);

    // The foreground brush (200, 100, 50) marks cell 173 (182, 109, 85).
    vttest::XwdPicture pic;
    if (run.shoot("pick-picker", pic)) {
        const RECT cell = g.cellRect(173);
        const POINT inside = onScreen(picker, int(cell.left) + 2, int(cell.top) + 2);
        const POINT mark = onScreen(picker, int(cell.left) - 1, int(cell.top) - 1);
        if (pixelAt(pic, int(inside.x), int(inside.y)) != 0xB66D55)
            run.fail("cell 173 does not show red 182, green 109, blue 85");
        if (pixelAt(pic, int(mark.x), int(mark.y)) != 0)
            run.fail("cell 173 is not marked");
        const RECT swatch = screenRect(GetDlgItem(picker, 107));
        if (countColour(pic, RECT {swatch.left + 3, swatch.top + 3, swatch.left + 8, swatch.top + 8}, 0xC86432) < 20)
            run.fail("the foreground swatch does not show the brush");
    }

    // A drag from cell 0 over 1 and 2 to 35 records one statement.
    SendMessage(picker, WM_LBUTTONDOWN, MK_LBUTTON, centreOf(g, 0));
    for (int cell : {1, 2, 35})
        SendMessage(picker, WM_MOUSEMOVE, MK_LBUTTON, centreOf(g, cell));
    SendMessage(picker, WM_LBUTTONUP, 0, centreOf(g, 35));
    if (RecordedText() != "\tret = VtPalSetRGBBrush(1, 36, 0, 255)\n")
        run.fail("the drag did not record one statement of cell 35");

    // A double click on cell 200 (red 219, green 73, blue 0) edits the
    // brush: the editor in RGB and in HSV, then red 250 typed in.
    bool edited = false;
    pending = {kEditorCaption, [&](HWND editor) {
                   edited = true;
                   moveTo(editor, 380, 200);
                   vttest::XwdPicture rgb, hsv;
                   run.shoot("pick-editor-rgb", rgb);
                   SendDlgItemMessage(editor, 120, CB_SETCURSEL, 1, 0);
                   SendMessage(editor, WM_COMMAND, MAKEWPARAM(120, CBN_SELCHANGE), LPARAM(GetDlgItem(editor, 120)));
                   run.shoot("pick-editor-hsv", hsv);
                   // 73 x 60 / 219 = 20.
                   if (GetDlgItemInt(editor, 110, nullptr, FALSE) != 20)
                       run.fail("the editor does not show hue 20 for red 219, green 73, blue 0");
                   SendDlgItemMessage(editor, 120, CB_SETCURSEL, 0, 0);
                   SendMessage(editor, WM_COMMAND, MAKEWPARAM(120, CBN_SELCHANGE), LPARAM(GetDlgItem(editor, 120)));
                   type(editor, 110, "250");
                   SendMessage(editor, WM_COMMAND, IDOK, 0);
               }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    SendMessage(picker, WM_LBUTTONDOWN, MK_LBUTTON, centreOf(g, 200));
    SendMessage(picker, WM_LBUTTONUP, 0, centreOf(g, 200));
    SendMessage(picker, WM_LBUTTONDBLCLK, MK_LBUTTON, centreOf(g, 200));
    SendMessage(picker, WM_LBUTTONUP, 0, centreOf(g, 200));
    if (!edited)
        run.fail("the colour editor did not come up");
    const auto edited1 = brush(run.frame, true);
    if (edited1[0] != 250 || edited1[1] != 73 || edited1[2] != 0)
        run.fail("the edited brush is not red 250, green 73, blue 0");
    // The background brush: its button, then cell 77 (73, 109, 85).
    SendMessage(GetDlgItem(picker, 110), BM_CLICK, 0, 0);
    SendMessage(picker, WM_LBUTTONDOWN, MK_LBUTTON, centreOf(g, 77));
    SendMessage(picker, WM_LBUTTONUP, 0, centreOf(g, 77));
    const auto back = brush(run.frame, false);
    if (back[0] != 73 || back[1] != 109 || back[2] != 85)
        run.fail("the background brush is not cell 77's red 73, green 109, blue 85");
    pickColors(run.frame, 0, 0);

    // The palette editor on a palette image: entry 40 edited to (10, 20, 30).
    const CORIMG palImage = paletteImage();
    HWND palView = OpenImageWindow(nullptr, palImage, nullptr, 0);
    if (!palView)
        return 4;
    vttest::settle(8);
    bool palShown = false;
    pending = {"ﾊﾟﾚｯﾄ", [&](HWND dialog) {
                   palShown = true;
                   moveTo(dialog, 380, 10);
                   vttest::settle(8);
                   vttest::XwdPicture p;
                   run.shoot("pick-palette", p);
                   const Grid pg = gridOf(dialog);
                   pending = {kEditorCaption, [&](HWND editor) {
                                  type(editor, 110, "10");
                                  type(editor, 111, "20");
                                  type(editor, 112, "30");
                                  SendMessage(editor, WM_COMMAND, IDOK, 0);
                              }};
                   SetTimer(nullptr, 0, 100, onDialogUp);
                   SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, centreOf(pg, 40));
                   SendMessage(dialog, WM_LBUTTONUP, 0, centreOf(pg, 40));
                   SendMessage(dialog, WM_LBUTTONDBLCLK, MK_LBUTTON, centreOf(pg, 40));
                   SendMessage(dialog, WM_LBUTTONUP, 0, centreOf(pg, 40));
                   vttest::settle(8);
                   vttest::XwdPicture after;
                   run.shoot("pick-palette-edited", after);
                   SendMessage(dialog, WM_COMMAND, IDOK, 0);
               }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr);
    if (!palShown)
        run.fail("the palette editor did not come up");
    uint8_t palette[768] = {};
    CorImgControl(palImage, COR_CTL_PALETTE, 0, 0, palette);
    if (palette[120] != 10 || palette[121] != 20 || palette[122] != 30)
        run.fail("palette entry 40 is not (10, 20, 30)");

    const std::string recorded = RecordedText();
    std::fprintf(stderr, "recorded:\n%s", recorded.c_str());
    if (recorded.find("VtPalSetPaletteColor(40, 10, 20, 30)") == std::string::npos)
        run.fail("the palette edit was not recorded");

    // Replayed through the program's macro commands: the same brushes and
    // palette from a reset start.
    const auto madeFore = brush(run.frame, true), madeBack = brush(run.frame, false);
    const std::array<int32_t, 6> zero {};
    pfx::Request(run.frame, REQ_SET_FG_PAINT, zero.data());
    pfx::Request(run.frame, REQ_SET_BG_PAINT, zero.data());
    uint8_t original[768] = {};
    CorImgControl(paletteImage(), COR_CTL_PALETTE, 0, 0, original);
    CorImgControl(palImage, COR_CTL_SET_PALETTE, 0, 0, original);
    replay(recorded);
    const auto againFore = brush(run.frame, true), againBack = brush(run.frame, false);
    if (againFore[0] != madeFore[0] || againFore[1] != madeFore[1] || againFore[2] != madeFore[2])
        run.fail("the replayed foreground brush differs");
    if (againBack[0] != madeBack[0] || againBack[1] != madeBack[1] || againBack[2] != madeBack[2])
        run.fail("the replayed background brush differs");
    uint8_t replayed[768] = {};
    CorImgControl(palImage, COR_CTL_PALETTE, 0, 0, replayed);
    if (std::memcmp(replayed, palette, sizeof palette) != 0)
        run.fail("the replayed palette differs");

    // Headless: the statements run as a macro over a palette image made by
    // converting 256 colours, the first (40, 80, 30), which the conversion
    // gives index 40 of its 3-3-2 cube; the pixels of index 40 become
    // (10, 20, 30).
    const std::string head
        = "Sub Main()\r\n Dim hv As Long, x As Integer, r As Long, doc As Long, whole(0 To 3) As Long\r\n"
          " Dim row(0 To 767) As Integer, idx(0 To 255) As Integer, s As String\r\n"
          " doc = VtWsCreate(256, 1, 72, IMC_RGB)\r\n whole(2) = 256: whole(3) = 1\r\n"
          " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For x = 0 To 255: row(3 * x) = x: row(3 * x + 1) = (x * 7) Mod 256: row(3 * x + 2) = 255 - x: Next x\r\n"
          " row(0) = 40: row(1) = 80: row(2) = 30\r\n"
          " r = VtDocPutLine(hv, 0, row(0), 0)\r\n r = VtDocCloseVri(hv)\r\n"
          " r = VtWsConvertToPaletteMColor()\r\n"
          " hv = VtDocOpenVri(-3, 1, whole(0))\r\n r = VtDocGetLine(hv, 0, idx(0))\r\n r = VtDocCloseVri(hv)\r\n";
    const std::string tail
        = " r = VtWsConvertToRGB()\r\n"
          " hv = VtDocOpenVri(-3, 1, whole(0))\r\n r = VtDocGetLine(hv, 0, row(0))\r\n"
          " r = VtDocCloseVri(hv)\r\n"
          " For x = 0 To 255\r\n"
          "  If idx(x) = 40 Then s = s & \" \" & CStr(row(3 * x)) & \",\" & CStr(row(3 * x + 1))"
          " & \",\" & CStr(row(3 * x + 2))\r\n"
          " Next x\r\n Print \"px\" & s\r\n"
          // The brushes, through the fill tool's fill of a new image
          // with the foreground (source 0) and background (1) brush.
          " Brush 0\r\n Brush 1\r\nEnd Sub\r\n"
          "Sub Brush(ByVal source As Integer)\r\n"
          " Dim hv As Long, r As Long, doc As Long, whole(0 To 3) As Long, row(0 To 2) As Integer\r\n"
          " doc = VtWsCreate(1, 1, 72, IMC_RGB)\r\n r = VtWsFill(0, source, 0)\r\n"
          " whole(2) = 1: whole(3) = 1\r\n"
          " hv = VtDocOpenVri(-3, 1, whole(0))\r\n r = VtDocGetLine(hv, 0, row(0))\r\n"
          " r = VtDocCloseVri(hv)\r\n"
          " Print \"brush \" & CStr(source) & \" \" & CStr(row(0)) & \",\" & CStr(row(1)) & \",\""
          " & CStr(row(2))\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", head + batch_run::macroLines(recorded) + tail);
    if (o.status != 0 || o.out.rfind("px 10,20,30", 0) != 0) {
        std::fprintf(stderr, "replay: %d\n%s\n%s\n", o.status, o.out.substr(0, 400).c_str(), o.err.c_str());
        run.fail("the recorded statements do not replay headless to the same palette entry");
    }
    for (int which : {0, 1}) {
        const auto& b = which == 0 ? madeFore : madeBack;
        const std::string line = "brush " + std::to_string(which) + " " + std::to_string(b[0]) + ","
            + std::to_string(b[1]) + "," + std::to_string(b[2]) + "\n";
        if (o.out.find(line) == std::string::npos) {
            std::fprintf(stderr, "replay: wanted %s%s\n", line.c_str(), o.out.substr(0, 400).c_str());
            run.fail("the recorded statements do not replay headless to the same brushes");
        }
    }
    SetRecordingFlag(0);
    return run.result();
}

TOOL_SCREEN_TEST(PickOnX11, PickerPaletteEditorAndColourEditor, usePickerAndEditors)

} // namespace pickscreen
