// The select-calibration dialog and the scale marker on a real X server
// (Xvfb with openbox): the dialog lists the calibrations, the one chosen
// is attached to the image and recorded, its Marker button puts the bar
// and its text over the image window in the marker colour, and Close
// records the dialog's end.  The recorded session replayed headless gives
// the image the same calibration.  Pictures of the dialog and of the
// marker over the image are kept under cal-screens/ in the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped without
// Xvfb, xwd, xwininfo, openbox or xdotool.
#include "tool_screen.h"

#include "cal_screens.h"

#include "batch_run.h"
#include "markerentries.h"
#include "ksovr50/graphovr.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "model/record.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace calscreen {

using namespace toolscreen;

constexpr const char* kSelectCaption = "Select Calibration";
constexpr int kWidth = 200, kHeight = 150;
constexpr int kList = 1003, kMarkerButton = 1021, kReferenceOnly = 1023;
// The text of the program's word to the user while a macro waits.
constexpr int kWaitText = 1995;

CORIMG gradient()
{
    return greyImage(kWidth, kHeight, [](int x, int y) { return 60 + (x + y) / 3; });
}

// The calibrations both runs start with: two of them, listed but not
// references, and the list showing every calibration.
const char* kSetUp = " r = VtSCalSetLong(0, 14, 0)\r\n"
                     " r = VtSCalCreate()\r\n r = VtSCalSetName(\"Objective 10x\")\r\n"
                     " r = VtSCalSetSng(SCAL_CURRENT_CAL, SCAL_SCALE_X, 2)\r\n"
                     " r = VtSCalSetSng(SCAL_CURRENT_CAL, SCAL_SCALE_Y, 2)\r\n r = VtSCalSetUnitName(\"um\")\r\n"
                     " r = VtSCalCreate()\r\n r = VtSCalSetName(\"Objective 40x\")\r\n"
                     " r = VtSCalSetSng(SCAL_CURRENT_CAL, SCAL_SCALE_X, 8)\r\n"
                     " r = VtSCalSetSng(SCAL_CURRENT_CAL, SCAL_SCALE_Y, 8)\r\n r = VtSCalSetUnitName(\"um\")\r\n";

using calscreens::keepWindow;

std::string listText(HWND combo, int index)
{
    char text[256] = "";
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

CkGraphOverlay* markerOf(CORIMG image)
{
    void* pointer = nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, -866, &size) != 0 || size != static_cast<LONG>(sizeof pointer)
        || CorImgGetData(image, -866, &pointer) != 0)
        return nullptr;
    return static_cast<CkGraphOverlay*>(pointer);
}

// Pixels of the view that are pure marker green (0x00FF00) on the screen.
int greenIn(const std::string& display, HWND view)
{
    vttest::XwdPicture pic;
    if (!grab(display, pic))
        return -1;
    return countColour(pic, clientOnScreen(view), 0x00FF00);
}

int selectOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/cal-screens");
    if (const int code = run.openWith(&gradient, "VTCAL32", SIZE {560, 420}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, -1, nullptr) != 0)
        return 6;
    // The marker as the marker dialog makes it and takes it off.
    const auto markerTable = run.lookUp<const vtcal::MarkerEntries* (*)()>("CalMarkerEntries");
    const vtcal::MarkerEntries* entries = markerTable ? markerTable() : nullptr;
    if (!entries)
        return 8;
    // The same calibrations as the replay makes.
    VtSCalSetLong(0, 14, 0);
    VtSCalCreate();
    VtSCalSetName("Objective 10x");
    VtSCalSetSng(-1, 60, 2.0f);
    VtSCalSetSng(-1, 61, 2.0f);
    VtSCalSetUnitName("um");
    const LONG forty = VtSCalCreate();
    VtSCalSetName("Objective 40x");
    VtSCalSetSng(-1, 60, 8.0f);
    VtSCalSetSng(-1, 61, 8.0f);
    VtSCalSetUnitName("um");
    SetRecordingFlag(1);
    ResetStatementBuffer();

    // Measure > Calibration > Select Calibration.
    run.entry(run.tool, run.frame, 0, 0, 0, 100, nullptr);
    vttest::settle(8);
    HWND dialog = FindWindow(nullptr, kSelectCaption);
    if (!dialog)
        return 7;
    moveTo(dialog, 580, 20);
    vttest::settle(8);
    HWND combo = GetDlgItem(dialog, kList);
    const auto count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    if (count != 3 || listText(combo, 0) != "<なし>" || listText(combo, 1) != "Objective 10x"
        || listText(combo, 2) != "Objective 40x")
        run.fail("the list does not hold <none> and the two calibrations");
    // Reference calibrations only (there are none): the list holds <なし>
    // alone; and back.
    clickControl(display, GetDlgItem(dialog, kReferenceOnly));
    {
        LONG only = -1;
        VtSCalGetLong(0, 14, &only);
        if (SendMessage(combo, CB_GETCOUNT, 0, 0) != 1 || only != 1)
            run.fail("reference calibrations only does not empty the list of non-references");
    }
    clickControl(display, GetDlgItem(dialog, kReferenceOnly));
    if (SendMessage(combo, CB_GETCOUNT, 0, 0) != 3)
        run.fail("the whole list does not come back");
    // The last calibration made is the current one: its item chosen.
    if (SendMessage(combo, CB_GETCURSEL, 0, 0) != 2 || !IsWindowEnabled(GetDlgItem(dialog, kMarkerButton)))
        run.fail("the current calibration is not chosen with the marker button on");
    // <none> chosen: the image has no calibration, no marker is offered.
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    vttest::settle(4);
    if (OpxCalGetSpatial(run.image) || IsWindowEnabled(GetDlgItem(dialog, kMarkerButton)))
        run.fail("<none> leaves a calibration on the image or the marker button on");
    std::fprintf(stderr, "step: the list opened with the pointer\n");
    // The drop-down opened with the pointer, the 40x calibration chosen
    // with the keys.
    // (The open list holds the thread in its own loop: the keys come from
    // a process of their own.)
    {
        RECT r {};
        GetWindowRect(combo, &r);
        vttest::runCommand("(DISPLAY=" + display + " xdotool mousemove " + std::to_string((r.left + r.right) / 2) + " "
            + std::to_string((r.top + r.bottom) / 2)
            + " click 1 sleep 0.8 key Down sleep 0.2 key Down sleep 0.2 key Return) >/dev/null 2>&1 &");
        for (int i = 0; i < 30 && SendMessage(combo, CB_GETCURSEL, 0, 0) != 2; ++i)
            vttest::settle(4);
        vttest::settle(8);
    }
    std::fprintf(stderr, "step: chosen, item %d\n", static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0)));
    if (SendMessage(combo, CB_GETCURSEL, 0, 0) != 2) {
        // Not every window manager gives the list the keys: chosen as the
        // list would tell it.
        SendMessage(combo, CB_SETCURSEL, 2, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        vttest::settle(4);
    }
    if (vtHandleId(OpxCalGetSpatial(run.image)) != static_cast<uint32_t>(forty))
        run.fail("the chosen calibration is not the image's");
    if (!IsWindowEnabled(GetDlgItem(dialog, kMarkerButton)))
        run.fail("the marker button stays off with a calibration");
    if (!keepWindow(run, kSelectCaption, "cal-select-dialog"))
        run.fail("the dialog's picture could not be kept");

    // A bar of 20 um, 160 pixels at 8 pixels a micrometre, with its text
    // above it: from the Marker button.
    VtSCalSetLong(0, 13, 4);
    VtSCalSetSng(0, 66, 20.0f);
    std::fprintf(stderr, "step: the marker button\n");
    clickControl(display, GetDlgItem(dialog, kMarkerButton));
    vttest::settle(10);
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    CkGraphOverlay* marker = markerOf(run.image);
    int bars = 0;
    CPoint from, to;
    std::string label;
    if (marker)
        for (CkGraphObj* obj : marker->GetObjList()) {
            if (!obj->IsCategory(CAT_ORDINARY))
                continue;
            if (obj->GetShape() == 4 && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjLine))) {
                ++bars;
                from = obj->GetHandlePoint(1);
                to = obj->GetHandlePoint(2);
            } else if (obj->GetShape() == 5 && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjText))) {
                label = static_cast<CkGraphObjText*>(obj)->GetText();
            }
        }
    std::fprintf(stderr, "marker: %d bar(s) from (%ld, %ld) to (%ld, %ld), text \"%s\"\n", bars,
        static_cast<long>(from.x), static_cast<long>(from.y), static_cast<long>(to.x), static_cast<long>(to.y),
        label.c_str());
    // W - L = 40: margin 10, x0 = 200 - 160 - 10 = 30; H - L = -10: the bar
    // 10 pixels above the bottom.
    if (!marker || bars != 1 || from != CPoint(30, 140) || to != CPoint(190, 140) || label != "20 um")
        run.fail("the marker is not the bar from (30, 140) to (190, 140) with the text 20 um");
    const int green = greenIn(display, run.view);
    std::fprintf(stderr, "marker green pixels on the screen: %d\n", green);
    if (green < 160)
        run.fail("the marker does not show over the image");
    if (!keepWindow(
            run,
            [&] {
                char title[256] = "";
                GetWindowText(run.frame, title, sizeof title);
                return std::string(title);
            }(),
            "cal-marker-on-image"))
        run.fail("the marker's picture could not be kept");
    // Removed again (as the marker dialog takes it off): nothing green left.
    entries->remove();
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    if (greenIn(display, run.view) > 0)
        run.fail("the removed marker still shows");

    // A bar longer than the image (100 um is 800 pixels): refused, nothing drawn.
    VtSCalSetSng(0, 66, 100.0f);
    if (entries->create() != -7 || (markerOf(run.image) && markerOf(run.image)->GetObjCount(GO_ALL) != 0))
        run.fail("a bar longer than the image is not refused, or leaves objects");
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    if (greenIn(display, run.view) > 0)
        run.fail("the refused marker shows");

    // The burned-in kind (style 1: a white box with a black frame): the
    // bitmap follows the pointer and a right click merges it.
    std::fprintf(stderr, "step: burned in\n");
    VtSCalSetLong(0, 13, 1);
    VtSCalSetSng(0, 66, 10.0f);
    // The program's word to the user (click Continue, drag, right-click)
    // holds the button's click in its own loop: Continue is pressed from a
    // timer in that loop.
    static bool continued;
    continued = false;
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND word = FindWindow(nullptr, "Vistrel Prime");
        if (!word || !GetDlgItem(word, kWaitText))
            return;
        KillTimer(nullptr, id);
        continued = true;
        SendMessage(word, WM_COMMAND, IDOK, 0);
    });
    clickControl(display, GetDlgItem(dialog, kMarkerButton));
    vttest::settle(10);
    if (!continued)
        run.fail("the burned-in marker did not tell the user what to do");
    {
        POINT at {60, 50};
        POINT client {};
        PointListRequest request {run.view, &at, &client, 1};
        SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        ClientToScreen(run.view, &client);
        const std::string p = std::to_string(client.x) + " " + std::to_string(client.y);
        const std::string q = std::to_string(client.x + 20) + " " + std::to_string(client.y + 30);
        xdo(display, "mousemove " + p + " mousedown 1");
        xdo(display, "mousemove " + q);
        xdo(display, "mouseup 1");
        xdo(display, "click 3");
    }
    InvalidateRect(run.view, nullptr, FALSE);
    vttest::settle(10);
    {
        vttest::XwdPicture pic;
        const RECT view = clientOnScreen(run.view);
        const int black = grab(display, pic) ? countColour(pic, view, 0x000000) : -1;
        const int white = countColour(pic, view, 0xFFFFFF);
        std::fprintf(stderr, "burned-in marker: %d black and %d white pixels over the image\n", black, white);
        if (black < 150 || white < 1500)
            run.fail("the burned-in marker is not in the image");
    }
    if (!keepWindow(
            run,
            [&] {
                char title[256] = "";
                GetWindowText(run.frame, title, sizeof title);
                return std::string(title);
            }(),
            "cal-marker-burned-in"))
        run.fail("the burned-in marker's picture could not be kept");

    std::fprintf(stderr, "step: close\n");
    // Close: the dialog goes and says so in the recording.
    clickControl(display, GetDlgItem(dialog, IDOK));
    vttest::settle(8);
    if (FindWindow(nullptr, kSelectCaption))
        run.fail("Close left the dialog open");
    const std::string recorded = RecordedText();
    std::fprintf(stderr, "recorded:\n%s\n", recorded.c_str());
    if (recorded.find("VtSCalSelect(\"<none>\")") == std::string::npos
        || recorded.find("VtSCalSelect(\"Objective 40x\")") == std::string::npos
        || recorded.find("VtSCalShowEx(SCAL_DLG_SELECT, SCAL_HIDE)") == std::string::npos)
        run.fail("the choice and the close are not recorded");

    // The recording replayed headless on an image of the same size.
    std::string body = "Sub Replay()\r\n Dim r As Long, doc As Long, v As Single, t As String\r\n"
                       " doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n"
        + std::string(kSetUp) + " r = VtSCalSelect(\"<none>\")\r\n";
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);) {
        const size_t v = line.find("VtSCal");
        if (v == std::string::npos || line.find("VtSCalShow", v) == v)
            continue;
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        body += " r = " + line.substr(v) + "\r\n";
    }
    body += " t = Space(128)\r\n r = VtCalGet(\"sname\", t)\r\n Print \"name \" & Trim(t)\r\n"
            " r = VtSCalGetSng(SCAL_CURRENT_CAL, SCAL_SCALE_X, v)\r\n Print \"x \" & CStr(v)\r\nEnd Sub\r\n";
    std::fprintf(stderr, "step: the replay\n");
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    // The text comes back in the macro's buffer, its end marked by a NUL
    // and the buffer's blanks after it.
    std::string out;
    for (size_t i = 0; i < o.out.size(); ++i) {
        if (o.out[i] == '\0') {
            i = o.out.find('\n', i);
            if (i == std::string::npos)
                break;
        }
        out += o.out[i];
    }
    std::fprintf(stderr, "replayed: %s%s\n", out.c_str(), o.err.c_str());
    if (out != "name Objective 40x\nx 8\n")
        run.fail("the headless replay did not give the image the 40x calibration");
    return run.result();
}

TOOL_SCREEN_TEST(SelectCalibrationOnX11, ChosenAttachedMarkedRecordedAndReplayed, selectOnScreen)

} // namespace calscreen
