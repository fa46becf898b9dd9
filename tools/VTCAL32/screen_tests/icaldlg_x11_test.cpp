// The intensity calibration dialog, the optical density dialog, the
// free-form curve editor and its level picker on a real X server (Xvfb
// with openbox), clicked and typed into as a user does: a new calibration
// made standard optical density with black 0 and incident 200 gives the
// densities log10(200 / v) (Python's math: 0 at 200, 1 at 20, 2 at 2),
// the curve is drawn in the graph with the points of a free-form curve as
// blue markers, and the level picker takes the mean under its square from
// a click on the image.  Pictures of each window are kept under
// cal-screens/ in the build's bin folder (or VT_SCREENSHOT_DIR) for a
// person to look at.  Skipped without Xvfb, xwd, xwininfo, openbox or
// xdotool.
#include "tool_screen.h"

#include "batch_run.h"

#include "opxcal.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace icalscreen {

using namespace toolscreen;

constexpr int kWidth = 200, kHeight = 150;

enum : int {
    kNew = 1200,
    kOptions = 1202,
    kFreeCurve = 1207,
    kDensity = 1208,
    kGraph = 1210,
    kCurveAdd = 1300,
    kCurveDelete = 1302,
    kCurvePick = 1303,
    kCurveInput = 1304,
    kCurveOutput = 1305,
    kCurveList = 1306,
    kPickerValue = 1400,
    kDensityBlack = 1501,
    kDensityIncident = 1503,
};

// Pixel (x, y) of the image: 40 + x / 2 + y / 3.
CORIMG gradient()
{
    return greyImage(kWidth, kHeight, [](int x, int y) { return 40 + x / 2 + y / 3; });
}

void clickAt(const std::string& display, int x, int y)
{
    xdo(display, "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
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

// The client rectangle of control `id` of `dialog` on the screen.
RECT areaOf(HWND dialog, int id)
{
    return screenRect(GetDlgItem(dialog, id));
}

// The window shot, kept, and its layout checked.
void shootWindow(ToolScreenBase& run, HWND window, const char* name, vttest::XwdPicture& pic)
{
    InvalidateRect(window, nullptr, TRUE);
    vttest::settle(10);
    if (!run.shoot(name, pic))
        return;
    checkLayout(run, window, pic, {[](HWND w) { return isGroupBox(w); }});
}

int dialogsOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/cal-screens");
    if (const int code = run.openWith(&gradient, "VTCAL32", SIZE {430, 360}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, -1, nullptr) != 0)
        return 6;
    SetRecordingFlag(1);
    ResetStatementBuffer();

    // Measure > Calibration > Intensity.
    run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr);
    HWND dialog = waitFor("輝度較正");
    if (!dialog)
        return 7;
    moveTo(dialog, 440, 10);
    vttest::settle(8);
    vttest::XwdPicture pic;
    shootWindow(run, dialog, "ical-dialog-empty", pic);
    // Without a calibration the graph's place is a white box.
    const RECT graph = areaOf(dialog, kGraph);
    if (countNear(pic, graph, 0xFFFFFF, 8) < (graph.right - graph.left - 4) * (graph.bottom - graph.top - 4))
        run.fail("the graph's place is not white without a calibration");

    // New, then Standard optical density.
    clickControl(display, GetDlgItem(dialog, kNew));
    const OPXCAL cal = OpxCalGetIntensity(run.image);
    if (!cal)
        run.fail("New did not put a calibration on the image");
    clickControl(display, GetDlgItem(dialog, kDensity));
    if (IsDlgButtonChecked(dialog, kDensity) != BST_CHECKED)
        run.fail("the optical density button is not checked after its click");

    // Options: the optical density dialog, black 0 and incident 200 typed.
    clickControl(display, GetDlgItem(dialog, kOptions));
    HWND density = waitFor("標準光学濃度");
    if (!density)
        return 8;
    moveTo(density, 440, 10);
    vttest::settle(8);
    if (IsWindowVisible(dialog))
        run.fail("the intensity dialog stays shown under the optical density dialog");
    typeInto(display, density, kDensityBlack, "0");
    typeInto(display, density, kDensityIncident, "200");
    shootWindow(run, density, "ical-density-dialog", pic);
    clickControl(display, GetDlgItem(density, IDOK));
    vttest::settle(10);
    if (IsWindow(density) && IsWindowVisible(density))
        run.fail("OK left the optical density dialog open");
    double black = -1, incident = -1;
    OpxCalIntensityAttr(cal, OPXCAL_IN_BLACK, 0, 0, &black);
    OpxCalIntensityAttr(cal, OPXCAL_IN_INCIDENT, 0, 0, &incident);
    double in[3] = {200, 20, 2}, out[3] = {-1, -1, -1};
    OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, in, 3, out);
    std::fprintf(stderr, "black %g incident %g: %.15g %.15g %.15g\n", black, incident, out[0], out[1], out[2]);
    if (black != 0 || incident != 200 || std::fabs(out[0]) > 1e-12 || std::fabs(out[1] - 1) > 1e-12
        || std::fabs(out[2] - 2) > 1e-12)
        run.fail("the typed levels do not give densities 0, 1 and 2 at 200, 20 and 2");
    dialog = waitFor("輝度較正");
    if (!dialog)
        return 9;
    shootWindow(run, dialog, "ical-dialog-density", pic);
    const int curve = darkPixels(pic, areaOf(dialog, kGraph));
    std::fprintf(stderr, "dark pixels in the graph (density): %d\n", curve);
    if (curve < 400)
        run.fail("the density curve and its axes are not drawn");

    // Back to a free curve; the editor: (0, 0) and (255, 1), then three
    // points between them.
    clickControl(display, GetDlgItem(dialog, kFreeCurve));
    clickControl(display, GetDlgItem(dialog, kOptions));
    HWND editor = waitFor("自由曲線");
    if (!editor)
        return 10;
    moveTo(editor, 440, 10);
    vttest::settle(8);
    const HWND list = GetDlgItem(editor, kCurveList);
    while (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
        SendMessage(list, LB_SETCURSEL, 0, 0);
        clickControl(display, GetDlgItem(editor, kCurveDelete));
        if (SendMessage(list, LB_GETCOUNT, 0, 0) > 2)
            break;
    }
    const char* points[][2] = {{"0", "0"}, {"255", "1"}, {"64", "0.5"}, {"128", "0.6"}, {"192", "0.9"}};
    for (const auto& p : points) {
        typeInto(display, editor, kCurveInput, p[0]);
        typeInto(display, editor, kCurveOutput, p[1]);
        clickControl(display, GetDlgItem(editor, kCurveAdd));
    }
    if (SendMessage(list, LB_GETCOUNT, 0, 0) != 5)
        run.fail("the editor does not list the five points typed");

    // Set from image: the picker, a click on image point (100, 60) with
    // the 3 x 3 cursor: the mean of 40 + x / 2 + y / 3 there, 109.
    SendMessage(list, LB_SETCURSEL, 2, 0);
    SendMessage(editor, WM_COMMAND, MAKEWPARAM(kCurveList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    clickControl(display, GetDlgItem(editor, kCurvePick));
    HWND picker = waitFor("入力レベル");
    if (!picker)
        return 11;
    moveTo(picker, 440, 10);
    vttest::settle(8);
    {
        POINT at {100, 60}, client {};
        PointListRequest request {run.view, &at, &client, 1};
        SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        ClientToScreen(run.view, &client);
        clickAt(display, client.x, client.y);
    }
    char value[64] = {};
    GetDlgItemText(picker, kPickerValue, value, sizeof value);
    std::fprintf(stderr, "picked: %s\n", value);
    if (std::string(value) != "109")
        run.fail("the picker does not show the mean under its square");
    shootWindow(run, picker, "ical-level-picker", pic);
    clickControl(display, GetDlgItem(picker, IDOK));
    vttest::settle(10);
    editor = waitFor("自由曲線");
    if (!editor)
        return 12;
    double input = -1;
    SendDlgItemMessage(editor, kCurveInput, 1029, 0, reinterpret_cast<LPARAM>(&input));
    if (input != 109)
        run.fail("the picked level did not reach the editor's input field");
    // The point put back as it was typed.
    typeInto(display, editor, kCurveInput, "128");
    shootWindow(run, editor, "ical-curve-editor", pic);
    clickControl(display, GetDlgItem(editor, IDOK));
    vttest::settle(10);
    dialog = waitFor("輝度較正");
    if (!dialog)
        return 13;
    shootWindow(run, dialog, "ical-dialog-curve", pic);
    const RECT area = areaOf(dialog, kGraph);
    const int blue = countNear(pic, area, 0x0000FF, 40);
    std::fprintf(stderr, "blue marker pixels: %d, dark pixels: %d\n", blue, darkPixels(pic, area));
    if (blue < 20)
        run.fail("the curve's points are not drawn as blue markers");
    {
        double v[3] = {32, 160, 224}, w[3] = {};
        OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, v, 3, w);
        // numpy.interp([32, 160, 224], [0, 64, 128, 192, 255], [0, .5, .6, .9, 1])
        if (std::fabs(w[0] - 0.25) > 1e-12 || std::fabs(w[1] - 0.75) > 1e-12
            || std::fabs(w[2] - 0.9507936507936507) > 1e-12)
            run.fail("the edited curve does not convert as numpy.interp does");
    }
    const std::string recorded = RecordedText();
    std::fprintf(stderr, "recorded:\n%s\n", recorded.c_str());
    for (const char* statement :
        {"VtICalShowFormat(1)", "VtICalSetOptDens(0, 200)", "VtICalShowFormat(0)", "VtICalSetPoints(vtICal(0), 5, 4)"})
        if (recorded.find(statement) == std::string::npos)
            run.fail("a change made in the dialogs is not recorded");

    // The recording replayed headless on an image of the same size: the
    // same curve, and the levels typed (seen as densities once the type is
    // optical density again).
    std::string body = "Sub Replay()\r\n Dim r As Long, doc As Long, n As Long, d(3) As Double, e(3) As Double\r\n"
                       " doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n r = VtICalDestroyEx(ICAL_ALL)\r\n";
    std::istringstream lines(recorded);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.find("VtICalShow(") != std::string::npos)
            continue;
        body += " " + line.substr(start) + "\r\n";
    }
    body += " r = VtICalGetLong(ICAL_CURRENT_CAL, 5, n)\r\n d(0) = 32: d(1) = 160: d(2) = 224\r\n"
            " r = VtICalCalibValues(ICAL_CURRENT_CAL, 3, d(0), e(0))\r\n"
            " Print CStr(n) & \" \" & CStr(e(0)) & \" \" & CStr(e(1)) & \" \" & CStr(e(2))\r\n"
            " r = VtICalShowFormat(1)\r\n d(0) = 200: d(1) = 20: d(2) = 2\r\n"
            " r = VtICalCalibValues(ICAL_CURRENT_CAL, 3, d(0), e(0))\r\n"
            " Print CStr(e(0)) & \" \" & CStr(e(1)) & \" \" & CStr(e(2))\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    std::fprintf(stderr, "replayed: %s%s\n", o.out.c_str(), o.err.c_str());
    // numpy.interp as above, of the points as Singles (the macros' arrays
    // hold Singles): [0.25, 0.75, 0.9507936390619429]; math.log10(200 / v)
    // at 200, 20, 2.
    std::istringstream got(o.out);
    double n = 0, v[6] = {-1, -1, -1, -1, -1, -1};
    got >> n >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
    const double expected[6] = {0.25, 0.75, 0.9507936390619429, 0, 1, 2};
    bool same = n == 5;
    for (int i = 0; i < 6; ++i)
        same = same && std::fabs(v[i] - expected[i]) < 1e-12;
    if (!same)
        run.fail("the headless replay does not give the same calibration");
    return run.result();
}

TOOL_SCREEN_TEST(IntensityDialogsOnX11, ClickedTypedPickedAndDrawn, dialogsOnScreen)

} // namespace icalscreen
