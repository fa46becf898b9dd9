// The irregular tool's settings dialogs on a real X server (the display
// named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager, driven as the user drives them: clicks on their buttons, numbers
// typed into their fields, a right click on the image window.  Each dialog
// is read back with xwd with its help shown and kept as
// aoi-screens/aoi-dialogs-*.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped when Xvfb, xwd,
// xwininfo or openbox is not installed.
#include "vtaoi32.h"

#include "irregular_fake_app.h"
#include "irregular_screen_fixture.h"

#include "corimg.h"
#include "ksedit.h"
#include "vtdisplay/display.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"
#include "vttest/x11.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct DlgScreenHost {
    CORIMG image = -1;
    HWND view = nullptr;
    std::string profile;
};
DlgScreenHost g_dlgScreen;

LRESULT CALLBACK dlgScreenMain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != MSG_APP_REQUEST)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (wParam) {
    case REQ_GET_REGISTRY_KEY:
        std::snprintf(reinterpret_cast<char*>(lParam), REQ_REGISTRY_KEY_SIZE, "%s", "Software\\VistrelTest\\Aoi");
        return 0;
    case REQ_ACTIVE_WINDOW:
        return static_cast<LRESULT>(vtHandleId(g_dlgScreen.view));
    default:
        return irregfake::answerRequest(wParam, lParam, g_dlgScreen.image, &g_dlgScreen.profile);
    }
}

LRESULT CALLBACK dlgScreenView(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return irregscreen::imageView(hwnd, msg, wParam, lParam, 300, 200);
}

void dlgScreenSettle()
{
    irregscreen::settle(8);
}

// The checks of a run in the child process: each failure said on stderr.
struct DlgScreenChecks {
    int failures = 0;
    void operator()(bool ok, const std::string& what)
    {
        if (!ok) {
            std::fprintf(stderr, "FAILED: %s\n", what.c_str());
            ++failures;
        }
    }
};

// The program's side: a main window, an image window over a 300 x 200
// image with an outline buffer, and the profile the tool's settings live in.
class DlgScreenScene {
public:
    explicit DlgScreenScene(const std::string& profileText)
    {
        g_dlgScreen.profile = std::string(std::getenv("VT_TEST_ROOT") ? std::getenv("VT_TEST_ROOT") : "/tmp")
            + "/irregular_dialog_profile.ini";
        std::ofstream(g_dlgScreen.profile) << profileText;
        main = irregfake::makeMainWindow(
            "DlgScreenMain", dlgScreenMain, "DlgScreenView", dlgScreenView, LoadCursor(nullptr, IDC_ARROW));
        view = irregscreen::makeImageWindow("DlgScreenView", "Image", 420, 40, 300, 200);
        g_dlgScreen.view = view;
        g_dlgScreen.image = CorImgCreate(300, 200, IMC_GRAY, 0);
        points.assign(AOI_OUTLINE_CAPACITY, POINT {});
        irregfake::attachOutline(g_dlgScreen.image, points);
        LONG zero = 0;
        CorImgSetData(g_dlgScreen.image, &zero, sizeof zero, AOI_TAG_OUTLINE_COUNT);
        double span[2] = {0, 255};
        CorImgControl(g_dlgScreen.image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, span);
        ShowWindow(view, SW_SHOW);
        AoiInit(main, nullptr);
    }
    int profileValue(const char* key) const
    {
        return static_cast<int>(GetPrivateProfileInt("AutoTrace", key, -99, g_dlgScreen.profile.c_str()));
    }
    LONG count() const
    {
        LONG n = 0;
        CorImgGetData(g_dlgScreen.image, AOI_TAG_OUTLINE_COUNT, &n);
        return n;
    }
    HWND main = nullptr;
    HWND view = nullptr;
    std::vector<POINT> points;
};

HWND dlgScreenFind(const char* caption)
{
    dlgScreenSettle();
    HWND w = FindWindow(nullptr, caption);
    return w && IsWindowVisible(w) ? w : nullptr;
}

// A click on a dialog's button where the user clicks it: its middle.
void dlgScreenPress(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    RECT r {};
    GetClientRect(button, &r);
    vtsys::harness::click(button, r.right / 2, r.bottom / 2);
    dlgScreenSettle();
}

// A number typed into a numeric field and confirmed with Enter.
void dlgScreenType(HWND dialog, int id, const std::string& text)
{
    HWND field = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, KSM_GETEDIT, 0, 0));
    RECT r {};
    GetClientRect(field, &r);
    vtsys::harness::click(field, r.right / 2, r.bottom / 2);
    dlgScreenSettle();
    SendMessage(field, EM_SETSEL, 0, -1);
    vtsys::harness::typeText(text);
    vtsys::harness::keyDown(VK_RETURN);
    vtsys::harness::keyUp(VK_RETURN);
    dlgScreenSettle();
}

double dlgScreenValue(HWND dialog, int id)
{
    double v = -1;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

int dlgScreenClientHeight(HWND w)
{
    RECT r {};
    GetClientRect(w, &r);
    return r.bottom;
}

// The client y of a dialog item's top.
int dlgScreenTop(HWND dialog, int id)
{
    RECT r {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT p {r.left, r.top};
    ScreenToClient(dialog, &p);
    return p.y;
}

class IrregularDialogsOnX11 : public irregscreen::XServerTest { };

bool dlgScreenInstall(const std::string& display)
{
    return irregscreen::installOn(display);
}

// The window with its frame read back from the server, kept as `name`.png.
bool dlgScreenShot(const std::string& display, HWND window, const std::string& name)
{
    vttest::XwdPicture pic;
    return irregscreen::readWindow(display, window, pic, 8) && irregscreen::savePicture(pic, name);
}

// The trace dialog shows the profile's settings, changes them as the user
// types and clicks, shows and hides its help, and hands over to the wand's
// dialog and back; each dialog saves the settings when it goes.
int dlgScreenSettingsRun(const std::string& display)
{
    if (!dlgScreenInstall(display))
        return 2;
    DlgScreenChecks check;
    DlgScreenScene scene(
        "[AutoTrace]\nThreshold=4\nSmoothing=2\nSpeed=6\nNoise=3\nAutomatic=0\nTraceTool=0\nWandRange=20000\n");
    AoiIrregular(scene.main, scene.main, AOI_CMD_START, nullptr);
    HWND trace = dlgScreenFind("Trace");
    check(trace != nullptr, "the trace dialog shows at the start");
    if (!trace)
        return 1;
    check(dlgScreenValue(trace, 108) == 4 && dlgScreenValue(trace, 113) == 2 && dlgScreenValue(trace, 114) == 6
            && dlgScreenValue(trace, 115) == 3 && IsDlgButtonChecked(trace, 116) == BST_UNCHECKED,
        "the fields show the profile's settings");
    check(AoiIrregular(scene.main, scene.main, AOI_CMD_START, nullptr) == -1 && dlgScreenFind("Trace") == trace,
        "a second start while the dialog is open changes nothing");

    // The help is out of sight until "?", and goes with "Hide help".
    const int collapsed = dlgScreenClientHeight(trace);
    check(collapsed <= dlgScreenTop(trace, 1003), "only the settings show at the start");
    dlgScreenPress(trace, 1002);
    RECT hide {};
    GetWindowRect(GetDlgItem(trace, 1004), &hide);
    POINT hideBottom {0, hide.bottom};
    ScreenToClient(trace, &hideBottom);
    check(dlgScreenClientHeight(trace) == hideBottom.y + 10, "\"?\" shows the help down to below its button");
    char help[4000] = "";
    GetDlgItemText(trace, 1003, help, sizeof help);
    check(std::string(help).find("\r\n") != std::string::npos && std::string(help).find("$$") == std::string::npos,
        "the help text is broken into lines");
    check(dlgScreenShot(display, trace, "aoi-dialogs-trace-help"), "the trace dialog is read back");
    dlgScreenPress(trace, 1004);
    check(dlgScreenClientHeight(trace) == collapsed, "\"Hide help\" hides it again");

    // Typed values change the settings; out of range the field refuses them.
    dlgScreenType(trace, 108, "9");
    dlgScreenType(trace, 114, "2");
    dlgScreenType(trace, 115, "0");
    dlgScreenType(trace, 113, "5");
    dlgScreenPress(trace, 116);
    check(dlgScreenShot(display, trace, "aoi-dialogs-trace"), "the trace dialog is read back");

    // The Wand button: the trace dialog goes (saving), the wand's comes.
    dlgScreenPress(trace, 1006);
    check(!IsWindow(trace), "the Wand button closes the trace dialog");
    check(scene.profileValue("Threshold") == 9 && scene.profileValue("Speed") == 2 && scene.profileValue("Noise") == 0
            && scene.profileValue("Smoothing") == 5 && scene.profileValue("Automatic") == 1,
        "the typed settings are saved when the dialog goes");
    check(scene.profileValue("TraceTool") == 1, "the wand is the tool saved");
    HWND wand = dlgScreenFind("Magic wand");
    check(wand != nullptr, "the wand's dialog shows");
    if (!wand)
        return 1;
    check(AoiIrregular(scene.main, scene.main, AOI_CMD_DRAGSTATE, nullptr) == 1, "the wand is ready to pick");
    // 20000 of 100000 of the span 0-255: 51.
    check(dlgScreenValue(wand, 108) == 51 && dlgScreenValue(wand, 113) == 5, "the wand's fields show the settings");
    check(!IsWindowVisible(GetDlgItem(wand, 115)), "the wand's dialog hides the noise field");
    dlgScreenType(wand, 108, "102");
    dlgScreenPress(wand, 1002);
    check(dlgScreenShot(display, wand, "aoi-dialogs-wand-help"), "the wand's dialog is read back");
    dlgScreenPress(wand, 1004);
    check(dlgScreenShot(display, wand, "aoi-dialogs-wand"), "the wand's dialog is read back");

    // The Trace button: back to the trace dialog with the settings kept.
    dlgScreenPress(wand, 1006);
    check(!IsWindow(wand), "the Trace button closes the wand's dialog");
    check(scene.profileValue("WandRange") == 40000, "the range typed is saved in 1/100000 of the span");
    check(scene.profileValue("TraceTool") == 0, "tracing is the tool saved");
    trace = dlgScreenFind("Trace");
    check(trace && dlgScreenValue(trace, 108) == 9 && IsDlgButtonChecked(trace, 116) == BST_CHECKED,
        "the trace dialog comes back with the settings changed");
    check(AoiIrregular(scene.main, scene.main, AOI_CMD_DRAGSTATE, nullptr) == 0, "tracing waits for a first click");

    // An open line cannot be made with the wand.
    LONG open = 0;
    AoiIrregular(scene.main, scene.main, 5, &open);
    check(trace && !IsWindowEnabled(GetDlgItem(trace, 1006)), "no Wand button for an open line");
    AoiIrregular(scene.main, scene.main, AOI_CMD_STOP, nullptr);
    check(dlgScreenFind("Trace") == nullptr, "stopping the tool closes its dialog");
    return check.failures == 0 ? 0 : 1;
}

void dlgScreenRightClick(HWND view, int x, int y)
{
    namespace h = vtsys::harness;
    h::mouseDown(view, x, y, 1);
    h::mouseUp(view, x, y, 1);
    dlgScreenSettle();
}

void dlgScreenClick(HWND view, int x, int y)
{
    vtsys::harness::click(view, x, y);
    dlgScreenSettle();
}

// The quick right click finishes the outline only while the dialog is
// open, and closes it; the first click disables the switch between tools.
int dlgScreenRightClickRun(const std::string& display)
{
    if (!dlgScreenInstall(display))
        return 2;
    DlgScreenChecks check;
    DlgScreenScene scene("[AutoTrace]\nTraceTool=0\n");
    AoiIrregular(scene.main, scene.main, AOI_CMD_START, nullptr);
    HWND trace = dlgScreenFind("Trace");
    check(trace != nullptr, "the trace dialog shows");
    dlgScreenClick(scene.view, 50, 50);
    check(trace && !IsWindowEnabled(GetDlgItem(trace, 1006)), "the first point disables the Wand button");
    dlgScreenClick(scene.view, 150, 50);
    dlgScreenClick(scene.view, 150, 150);
    // Closed as the window manager's close box does it.
    if (trace)
        SendMessage(trace, WM_CLOSE, 0, 0);
    dlgScreenSettle();
    check(dlgScreenFind("Trace") == nullptr, "the user closed the dialog");
    dlgScreenRightClick(scene.view, 150, 150);
    check(AoiIrregular(scene.main, scene.main, AOI_CMD_DRAGSTATE, nullptr) == 1 && scene.count() == 3,
        "a right click with the dialog closed does nothing");

    // A new outline (its points let go) opens the dialog again; the right
    // click finishes the outline placed then.
    AoiIrregular(scene.main, scene.main, AOI_CMD_HIDE, nullptr);
    trace = dlgScreenFind("Trace");
    check(trace != nullptr && IsWindowEnabled(GetDlgItem(trace, 1006)), "a new outline brings the dialog back");
    check(scene.count() == 0, "a new outline starts without points");
    dlgScreenClick(scene.view, 60, 60);
    dlgScreenClick(scene.view, 140, 60);
    dlgScreenClick(scene.view, 140, 140);
    dlgScreenRightClick(scene.view, 140, 140);
    check(AoiIrregular(scene.main, scene.main, AOI_CMD_DRAGSTATE, nullptr) == 2,
        "a quick right click with the dialog open finishes the outline");
    check(dlgScreenFind("Trace") == nullptr, "finishing closes the dialog");
    AoiIrregular(scene.main, scene.main, AOI_CMD_STOP, nullptr);
    return check.failures == 0 ? 0 : 1;
}

// The wand's range field counts in the image's values (real images: in
// percent of the span) and gives back 1/100000 of the span; the dialog
// comes back where the user left it.
int dlgScreenRangeRun(const std::string& display)
{
    if (!dlgScreenInstall(display))
        return 2;
    DlgScreenChecks check;
    DlgScreenScene scene("[AutoTrace]\nTraceTool=1\nWandRange=10000\n");
    struct Case {
        const char* name;
        LONG type;
        double low, high;
        LONG wandRange;
        double shown, step;
        const char* typed;
        int saved;
    } cases[] = {
        // 10 % of 255 is 25.5, shown rounded half away from zero.
        {"8 bits", IMC_GRAY, 0, 255, 10000, 26, 1, "51", 20000},
        // 6553.5 shown as 6554; 6554 back is 10000.76 -> 10001.
        {"16 bits", IMC_GRAY16, 0, 65535, 10000, 6554, 100, "6554", 10001},
        // Percent whatever the span: 10 % shows 10, 25 % is 25000.
        {"real", IMC_FLOAT, -3, 1000, 10000, 10, 1, "25", 25000},
        // Spans up to 1100 step by 1, up to 10100 by 10.
        {"12 bits", IMC_GRAY12, 0, 4095, 50000, 2048, 10, "4095", 100000},
    };
    const CORIMG first = g_dlgScreen.image;
    for (const Case& c : cases) {
        std::ofstream(g_dlgScreen.profile) << "[AutoTrace]\nTraceTool=1\nWandRange=" << c.wandRange << "\n";
        g_dlgScreen.image = CorImgCreate(300, 200, c.type, 0);
        double span[2] = {c.low, c.high};
        CorImgControl(g_dlgScreen.image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, span);
        AoiIrregular(scene.main, scene.main, AOI_CMD_START, nullptr);
        HWND wand = dlgScreenFind("Magic wand");
        check(wand != nullptr, std::string(c.name) + ": the wand's dialog shows");
        if (!wand)
            continue;
        double step = 0;
        SendDlgItemMessage(wand, 108, KSM_GETSTEP, 0, reinterpret_cast<LPARAM>(&step));
        check(dlgScreenValue(wand, 108) == c.shown && step == c.step,
            std::string(c.name) + ": shows " + std::to_string(dlgScreenValue(wand, 108)) + " step "
                + std::to_string(step));
        dlgScreenType(wand, 108, c.typed);
        AoiIrregular(scene.main, scene.main, AOI_CMD_STOP, nullptr);
        check(scene.profileValue("WandRange") == c.saved,
            std::string(c.name) + ": saved " + std::to_string(scene.profileValue("WandRange")));
        CorImgFree(g_dlgScreen.image);
    }
    g_dlgScreen.image = first;

    // Moved by the user, the dialog opens there the next time.
    AoiIrregular(scene.main, scene.main, AOI_CMD_START, nullptr);
    HWND wand = dlgScreenFind("Magic wand");
    check(wand != nullptr, "the wand's dialog shows again");
    if (wand) {
        SetWindowPos(wand, nullptr, 333, 444, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dlgScreenSettle();
    }
    RECT moved {};
    GetWindowRect(wand, &moved);
    AoiIrregular(scene.main, scene.main, AOI_CMD_STOP, nullptr);
    AoiIrregular(scene.main, scene.main, AOI_CMD_START, nullptr);
    wand = dlgScreenFind("Magic wand");
    RECT again {};
    GetWindowRect(wand, &again);
    check(wand && again.left == moved.left && again.top == moved.top,
        "the dialog comes back at " + std::to_string(again.left) + "," + std::to_string(again.top) + ", left at "
            + std::to_string(moved.left) + "," + std::to_string(moved.top));
    AoiIrregular(scene.main, scene.main, AOI_CMD_STOP, nullptr);
    return check.failures == 0 ? 0 : 1;
}

TEST_F(IrregularDialogsOnX11, WandRangeInImageValuesAndPlacementKept)
{
    runInOwnProcess(dlgScreenRangeRun);
}

TEST_F(IrregularDialogsOnX11, SettingsDialogsChangeTheSettingsAndSwitchTools)
{
    runInOwnProcess(dlgScreenSettingsRun);
}

TEST_F(IrregularDialogsOnX11, RightClickFinishesOnlyWhileTheDialogIsOpen)
{
    runInOwnProcess(dlgScreenRightClickRun);
}

} // namespace
