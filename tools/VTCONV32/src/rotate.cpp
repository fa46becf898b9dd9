// The rotation tool: its state, the Rotate dialog that works on the active
// image window with a grid of lines shown on it (turned by the angle edit
// or by dragging with the mouse through the client procedure), the
// VtWsOrient and VtWsRotate macro commands (also in template mode, where
// the macro waits for the user to confirm in the dialog), the settings, and
// the angle selection dialog kept for other modules.
#include "rotate.h"

#include "corimg.h"
#include "ksedit.h"
#include "opxaoi.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cmath>
#include <cstring>
#include <new>

extern "C" {
VT_EXPORT INT_PTR CALLBACK RotateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK SelectAngle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
PFX_DECLARE_CLIENT_PROC(ToolClient);
VT_EXPORT const conv::RotationTestEntries* RotationTestTable(void);
}

namespace conv {

namespace {

// Radians per degree, about 1e-12 above pi/180. RotateDlgProc writes the same number out for the
// angle field; the two have to stay equal so that an angle shown and read back does not drift.
constexpr double kDegree = 0.017453292520882225;
constexpr double kPi = 3.14159265358979323846;

constexpr int kDialogId = 103;
constexpr int kFreeButton = 2345;
constexpr int kUpDownButton = 2346;
constexpr int kLeftRightButton = 2347;
constexpr int kHalfTurnButton = 2348;
constexpr int kClockwiseButton = 2349;
constexpr int kCounterclockwiseButton = 2350;
constexpr int kTransposeButton = 1001;
constexpr int kKeepSizeBox = 1003;
constexpr int kAngleEdit = 1051;
// These four numbers belong to no control of the template. RotationEvent, mouseMove and
// templateRotate send or post them as WM_COMMAND, so the grid and the angle field are updated by
// the dialog's own procedure.
constexpr int kCmdGridHide = 1233;
constexpr int kCmdGridShow = 1234;
constexpr int kCmdShowAngle = 1236;
constexpr int kCmdTurnToState = 1237;

constexpr int kSelectEdit = 301;
constexpr int kSelectLeft = 304;
constexpr int kSelectRight = 305;

constexpr UINT kTextCaption = 2040;
constexpr UINT kTextFinishFirst = 2041;
constexpr UINT kTextWait = 2043;
constexpr int kHelpContext = 209;

constexpr LPCSTR kSection = "XFORMLIB";
constexpr LPCSTR kPlacementKey = "Settings";
constexpr LPCSTR kPlacementValue = "DialogsPos";

// In the two texts with an angle the %%s comes out of a first formatting as %s: the degrees and
// hundredths go in first, and the remaining placeholder is left for a second one.
const VtStringEntry kStrings[] = {
    {1507, "%%s 回転 %d.%02d"},
    {1508, "%s 上下反転"},
    {1509, "%s 左右反転"},
    {1510, "%s 180度回転"},
    {1511, "%s 90 度右廻り"},
    {1512, "%s 90度左廻り"},
    {1513, "%s 転置"},
    {1515, "%%s 回転 %d.%02d"},
    {2037, "Rotating Image"},
    {kTextCaption, "Rotate"},
    {kTextFinishFirst, "ｱﾌﾟﾘｹｰｼｮﾝ終了前に回転機能を終了もしくは取り消しして下さい"},
    {kTextWait, "角度を選んでOKをｸﾘｯｸして下さい。取り消すには継続ﾎﾞﾀﾝをｸﾘｯｸして下さい"},
};

const vtutil::StringTable g_strings(kStrings);

using namespace vtutil::styles;
constexpr DWORD kReal = WS_VISIBLE | WS_TABSTOP | WS_GROUP | KSES_REAL | KSES_CAPTION(3);

// The seven orientation buttons make one group: WS_GROUP stands on the first, and the angle
// field's own WS_GROUP ends it. A button added between them joins the group and also needs an
// entry in checkOrientation.
const VtDlgItem kItems[] = {
    {kFreeButton, "BUTTON", "自由角度 (矢印が上)", kRadio | WS_GROUP, 0, 12, 18, 110, 11},
    {kUpDownButton, "BUTTON", "上下反転", kRadio, 0, 12, 32, 70, 11},
    {kLeftRightButton, "BUTTON", "左右反転", kRadio, 0, 12, 46, 70, 11},
    {kHalfTurnButton, "BUTTON", "180度", kRadio, 0, 12, 60, 70, 11},
    {kClockwiseButton, "BUTTON", "90度右廻り", kRadio, 0, 90, 32, 70, 11},
    {kCounterclockwiseButton, "BUTTON", "90度左廻り", kRadio, 0, 90, 46, 70, 11},
    {kTransposeButton, "BUTTON", "転置", kRadio, 0, 90, 60, 70, 11},
    {kAngleEdit, KSEDIT_CLASS, "角度", kReal, 0, 12, 82, 150, 14},
    {kKeepSizeBox, "BUTTON", "ｻｲｽﾞを保持", kCheck | WS_GROUP, 0, 12, 100, 100, 11},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 56, 118, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 112, 118, 50, 14},
    // Last, so that the frame lies under the buttons it holds.
    {-1, "BUTTON", "向き", WS_VISIBLE | BS_GROUPBOX, 0, 6, 4, 162, 72},
};

const VtDlgTemplate kTemplate = {"ROTATE", kDialogId, "回転", kModeless, 40, 40, 174, 138, kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const VtDlgItem kSelectItems[] = {
    {kSelectEdit, KSEDIT_CLASS, "角度", kReal, 0, 8, 8, 150, 14},
    {kSelectLeft, "BUTTON", "左廻り", kRadio | WS_GROUP, 0, 8, 28, 70, 11},
    {kSelectRight, "BUTTON", "右廻り", kRadio, 0, 84, 28, 70, 11},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 50, 46, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 106, 46, 50, 14},
};

const VtDlgTemplate kSelectTemplate = {"SELECTANGLE", 0, "角度", kModal, 40, 40, 166, 66, kSelectItems,
    static_cast<int>(sizeof kSelectItems / sizeof kSelectItems[0]), "MS Sans Serif", 8};

const vtutil::DialogTemplates g_templates {&kTemplate, &kSelectTemplate};

// ---- Settings ---------------------------------------------------------------------------

void writeInt(const std::string& ini, LPCSTR key, int value)
{
    pfx::WriteProfileInt(ini, kSection, key, value);
}

void readSettings(RotationState& s)
{
    // Without a profile path the state keeps the values it has.
    const std::string ini = ProfilePath(s.app);
    if (ini.empty())
        return;
    s.keepSize = GetPrivateProfileInt(kSection, "KeepSize", 1, ini.c_str()) != 0 ? 1 : 0;
    // GetPrivateProfileInt returns an unsigned value; the cast brings back the sign of a stored
    // negative part.
    const int whole = static_cast<int>(GetPrivateProfileInt(kSection, "RotateAngInt", 0, ini.c_str()));
    const int hundredths = static_cast<int>(GetPrivateProfileInt(kSection, "RotateAngFrac", 0, ini.c_str()));
    // A hand-edited file may hold anything: the angle stays within a turn.
    const double degrees = whole + hundredths / 100.0;
    s.angle = std::isfinite(degrees) && std::fabs(degrees) <= 180 ? degrees * kDegree : 0;
}

// Stores the box alone. The template commands end with it, so an angle a macro put into the state
// does not reach the profile unless the user's OK stored it through writeSettings.
void writeKeepSize(const RotationState& s)
{
    const std::string ini = ProfilePath(s.app);
    if (!ini.empty())
        writeInt(ini, "KeepSize", s.keepSize);
}

void writeSettings(const RotationState& s)
{
    const std::string ini = ProfilePath(s.app);
    if (ini.empty())
        return;
    // Division and remainder both truncate toward zero, so both parts carry the sign: -1234 is
    // stored as -12 and -34, and -50 as 0 and -50. readSettings adds them up again to -12.34 and
    // -0.50 degrees.
    const int c = Hundredths(s.angle);
    writeInt(ini, "KeepSize", s.keepSize);
    writeInt(ini, "RotateAngInt", c / 100);
    writeInt(ini, "RotateAngFrac", c % 100);
}

// ---- Cursors ----------------------------------------------------------------------------

HCURSOR cursor(LPCSTR name)
{
    // A missing cursor resource is no failure: the system's four-way arrow takes its place.
    if (HCURSOR own = LoadCursor(Module(), name))
        return own;
    return LoadCursor(nullptr, IDC_SIZEALL);
}

// ---- The grid on the target window ------------------------------------------------------

bool dialogOpen(const RotationState& s)
{
    // The handle is also checked with IsWindow, because a window may be gone while the state still
    // holds its handle.
    return s.dialog && IsWindow(s.dialog);
}

// Each drawing takes a context of its own and lets it go: the display
// shows what was drawn on a window's context when the context is released,
// so a context kept for the dialog's life would show no change.
void drawOnTarget(const RotationState& s)
{
    if (!s.target || !IsWindow(s.target))
        return;
    if (HDC dc = GetDC(s.target)) {
        DrawGrid(dc, s.grid);
        ReleaseDC(s.target, dc);
    }
}

void showGrid(RotationState& s)
{
    // The lines are drawn by inverting pixels, so drawing them a second time removes them.
    // gridDrawn must therefore match what is on the window, or a call would do the opposite of its
    // name. The context s.dc is not drawn on; being set, it tells that the dialog is using the
    // target.
    if (s.gridDrawn || !s.dc)
        return;
    drawOnTarget(s);
    s.gridDrawn = true;
}

void hideGrid(RotationState& s)
{
    // Removal works while the grid still holds the coordinates it was drawn with. Code that turns
    // or rebuilds the grid has to call this first, or the old lines stay on the image.
    if (!s.gridDrawn || !s.dc)
        return;
    drawOnTarget(s);
    s.gridDrawn = false;
}

void rebuildGrid(RotationState& s)
{
    RECT client {};
    if (s.target)
        GetClientRect(s.target, &client);
    // Without a target the client rectangle is empty and the grid shrinks to a point, which is
    // harmless since nothing is drawn then.
    BuildGrid(s.grid, client.right - client.left, client.bottom - client.top);
    // BuildGrid leaves the lines unturned, so the current angle is applied after it.
    RotateGrid(s.grid, s.angle);
}

void turnGrid(RotationState& s)
{
    // Noted before hideGrid clears it, so that a grid that was visible comes back even when no
    // free rotation is chosen.
    const bool shown = s.gridDrawn;
    hideGrid(s);
    RotateGrid(s.grid, s.angle);
    if (shown || s.preview > 0)
        showGrid(s);
}

// ---- The dialog -------------------------------------------------------------------------

int orientationOfButton(int id)
{
    switch (id) {
    case kUpDownButton:
        return kFlipUpDown;
    case kLeftRightButton:
        return kFlipLeftRight;
    case kHalfTurnButton:
        return kTurn180;
    case kClockwiseButton:
        return kTurnClockwise;
    case kCounterclockwiseButton:
        return kTurnCounterclockwise;
    case kTransposeButton:
        return kTranspose;
    // Any other id, the free-angle button among them, gives -1. RotateDlgProc takes a positive
    // result as a fixed orientation and goes on to its other commands otherwise.
    default:
        return -1;
    }
}

// The dialog's button of a VtWsOrient code (1-6), and the orientation.
int buttonOfCode(int code)
{
    // The order is that of the codes and has to agree with orientationOfCode: code 4 gives the
    // counterclockwise button here and kTurnCounterclockwise there.
    static constexpr int kButtons[] = {
        kLeftRightButton, kUpDownButton, kTransposeButton, kCounterclockwiseButton, kClockwiseButton, kHalfTurnButton};
    return code >= 1 && code <= 6 ? kButtons[code - 1] : 0;
}

void showAngle(const RotationState& s, bool truncate)
{
    if (!dialogOpen(s))
        return;
    // Truncation forgives the last bits of the sum of the drag's steps.
    const double hundredths = s.angle / kDegree * 100;
    // While dragging, 12.349 degrees shows as 12.34; a set or typed angle is rounded and shows as
    // 12.35. The small addition makes 1234.9999999 hundredths count as 1235, and it follows the
    // sign so that negative angles behave alike.
    double shown
        = truncate ? std::trunc(hundredths + (hundredths < 0 ? -1e-6 : 1e-6)) / 100 : std::round(hundredths) / 100;
    // The field takes the address of a double. A local variable will do, as SendMessage returns
    // after the message has been handled.
    SendDlgItemMessage(s.dialog, kAngleEdit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&shown));
}

void enableFreeControls(const RotationState& s)
{
    const BOOL on = s.preview > 0;
    EnableWindow(GetDlgItem(s.dialog, kAngleEdit), on);
    EnableWindow(GetDlgItem(s.dialog, kKeepSizeBox), on);
}

void checkOrientation(HWND dialog, int button)
{
    static constexpr int kAll[] = {kFreeButton, kUpDownButton, kLeftRightButton, kHalfTurnButton, kClockwiseButton,
        kCounterclockwiseButton, kTransposeButton};
    // CheckDlgButton changes just the one button it is given, so the others are cleared
    // explicitly.
    for (int id : kAll)
        CheckDlgButton(dialog, id, id == button ? BST_CHECKED : BST_UNCHECKED);
}

void endMacroWait(const RotationState& s)
{
    // The counterpart of the message waitForUser sends with 0 and a text. It goes out whether or
    // not a macro is waiting.
    SendMessage(s.app, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
}

void chooseFixed(RotationState& s, int orientation)
{
    s.orientation = orientation;
    hideGrid(s);
    // The values of preview: 0 for a fixed orientation without grid or dragging, 1 for a free
    // angle with the grid shown, 2 while the mouse button is held and the grid follows it.
    s.preview = 0;
    enableFreeControls(s);
}

void chooseFree(RotationState& s)
{
    s.orientation = kFreeAngle;
    // Coming from a fixed orientation the grid has to be rebuilt: RotationEvent ignores WM_SIZE
    // while preview is 0, so the window may have another size by now. If the free angle is already
    // chosen, the grid stays as it is.
    if (s.preview == 0) {
        s.preview = 1;
        rebuildGrid(s);
        showGrid(s);
    }
    enableFreeControls(s);
}

// OK: the rotation made and its window opened.
void confirm(RotationState& s)
{
    // The grid's lines are inverted pixels on the target and come off before the rotation starts,
    // while the target is still the window they were drawn on.
    hideGrid(s);
    s.keepSize = IsDlgButtonChecked(s.dialog, kKeepSizeBox) == BST_CHECKED ? 1 : 0;
    int c = Hundredths(s.angle);
    const int orientation = s.orientation;
    const CORIMG made = ApplyRotation(s.app, s.target, orientation, c, s.keepSize != 0, nullptr);
    int orientationMade = orientation;
    // A free angle is turned into the orientation it amounts to before the window is opened; a
    // fixed orientation is passed on as chosen.
    if (orientation == kFreeAngle)
        orientationMade = OrientationOfHundredths(c);
    // Set before the dialog goes and the wait ends, because the template commands read it once
    // waitForUser returns. It holds the opened window's number, or -1 when no image was made.
    s.macroResult = made >= 0 ? OpenRotatedWindow(s.app, s.target, made, orientationMade, c, s.keepSize != 0) : -1;
    // WM_DESTROY is handled within this call: closing has run and s.dialog is null when it
    // returns. The state itself stays, so its settings can still be written below.
    DestroyWindow(s.dialog);
    endMacroWait(s);
    writeSettings(s);
}

void initDialog(HWND dialog, RotationState& s)
{
    SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&s));
    s.dialog = dialog;
    s.target = reinterpret_cast<HWND>(pfx::Request(s.app, REQ_ACTIVE_WINDOW, 0));
    s.orientation = kFreeAngle;
    checkOrientation(dialog, kFreeButton);
    // Cancel and WM_CLOSE put this angle back, so typing and dragging leave no trace in the state
    // unless OK was chosen.
    s.savedAngle = s.angle;
    s.preview = 1;
    CheckDlgButton(dialog, kKeepSizeBox, s.keepSize ? BST_CHECKED : BST_UNCHECKED);
    // Held until closing releases it. showGrid and hideGrid do nothing while it is null, so it has
    // to be set before the first showGrid below.
    s.dc = s.target ? GetDC(s.target) : nullptr;
    s.gridDrawn = false;
    rebuildGrid(s);
    showGrid(s);
    double low = -90, high = 90, step = 0.1;
    SendDlgItemMessage(dialog, kAngleEdit, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, kAngleEdit, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    SendDlgItemMessage(dialog, kAngleEdit, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
    showAngle(s, false);
    enableFreeControls(s);
    CenterDlgBox(dialog, s.app);
    // Comes after centring, so that a position restored from the settings replaces the centred
    // one.
    RestoreWindowPlacement(dialog, s.app, kPlacementKey, kPlacementValue);
    pfx::Request(s.app, REQ_SET_BUSY_CODE, kHelpContext);
}

// Runs from WM_DESTROY, so OK, Cancel, a closed image and the release of the state all pass
// through here.
void closing(RotationState& s)
{
    // Must come before s.dc is cleared, since hideGrid does nothing without it and the lines would
    // stay on the image.
    hideGrid(s);
    if (s.dc && s.target)
        ReleaseDC(s.target, s.dc);
    s.dc = nullptr;
    s.preview = 0;
    // The dialog can close in the middle of a drag, when no button-up will be handled any more.
    // The capture and the clipped cursor that buttonDown set up are undone here as well.
    if (GetCapture() == s.target && s.target)
        ReleaseCapture();
    ClipCursor(nullptr);
    pfx::Request(s.app, REQ_SET_FRONT_WINDOW, 0);
    pfx::Request(s.app, REQ_SET_ACTIVE_SLOT, static_cast<LPARAM>(static_cast<uint16_t>(-1)));
    // The window still exists during WM_DESTROY, so its position can be read; the handle is
    // dropped right after.
    SaveWindowPlacement(s.dialog, s.app, kPlacementKey, kPlacementValue);
    s.dialog = nullptr;
}

void closeDialog(RotationState& s)
{
    if (dialogOpen(s))
        DestroyWindow(s.dialog);
    // closing has already cleared the handle if a window was destroyed; this also clears one whose
    // window was gone before.
    s.dialog = nullptr;
}

// ---- Dragging through the target window's events --------------------------------------

POINT pointOf(LPARAM lParam)
{
    // Each half is a signed 16-bit number. With the mouse captured a position can lie left of or
    // above the client area: 0x0005FFFE means x = -2 and y = 5, where an unsigned reading would
    // give 65534.
    return {static_cast<SHORT>(lParam & 0xFFFF), static_cast<SHORT>((lParam >> 16) & 0xFFFF)};
}

void mouseMove(RotationState& s, POINT p)
{
    const double px = p.x - s.grid.cx, py = p.y - s.grid.cy;
    const double lx = s.last.x - s.grid.cx, ly = s.last.y - s.grid.cy;
    // At the centre itself a point has no direction, so a move from or to it turns nothing.
    if ((px != 0 || py != 0) && (lx != 0 || ly != 0)) {
        // The angle grows by the difference between the directions of the two points as seen from
        // the centre. As y runs downward, a move from right of the centre to below it adds 90
        // degrees, clockwise on the screen, which is also how RotateGrid turns.
        s.angle += std::atan2(py, px) - std::atan2(ly, lx);
        // atan2 jumps by a full turn left of the centre: a move from 179 to -179 degrees yields
        // -358 instead of 2. From 10 degrees that makes -348, and adding 360 gives the right 12.
        // One correction is enough because the angle was within half a turn before.
        if (s.angle > kPi)
            s.angle -= 2 * kPi;
        else if (s.angle < -kPi)
            s.angle += 2 * kPi;
    }
    // Old lines off, new coordinates, new lines on: with inverted drawing no other order leaves
    // the image intact.
    hideGrid(s);
    RotateGrid(s.grid, s.angle);
    showGrid(s);
    s.last = p;
    // Posted, not sent, so the drag does not wait for the field. The handler shows the angle the
    // state has by the time the message is taken from the queue.
    PostMessage(s.dialog, WM_COMMAND, kCmdShowAngle, 0);
}

void buttonDown(RotationState& s, POINT p)
{
    s.preview = 2;
    // The capture keeps moves and the button-up coming to the target even when the mouse leaves
    // it, so that a drag has an end.
    SetCapture(s.target);
    RECT client {};
    GetClientRect(s.target, &client);
    // ClipCursor wants screen coordinates, while GetClientRect gives them relative to the window.
    ClientToScreenRect(s.target, &client);
    ClipCursor(&client);
    SetCursor(cursor("ROTDRAGCUR"));
    s.last = p;
}

void buttonUp(RotationState& s)
{
    // The angle reached stays in the state; what ends is the following of the mouse.
    s.preview = 1;
    if (GetCapture() == s.target)
        ReleaseCapture();
    ClipCursor(nullptr);
}

void resized(RotationState& s)
{
    // The old lines are taken off with the old coordinates before rebuildGrid replaces them and
    // moves the centre.
    hideGrid(s);
    rebuildGrid(s);
    showGrid(s);
}

// Events with an int at lParam are answered only when they come with the
// main window the state serves, a window of this process: an address from
// any other caller is not followed.
int* answerOf(const RotationState& s, HWND window, LPARAM lParam)
{
    if (!lParam || !window || window != s.app || !IsWindow(window))
        return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId())
        return nullptr;
    return reinterpret_cast<int*>(lParam);
}

// ---- Macro commands ---------------------------------------------------------------------

// The dialog opened through the program's menu command for the tool's
// item 108, as the user opens it.
bool openDialogByMenu(HWND app)
{
    FindMenuCommandRequest find {"Vtconv32.dll", 108};
    const LRESULT command = pfx::Request(app, REQ_FIND_MENU_COMMAND, reinterpret_cast<LPARAM>(&find));
    if (command > 0)
        SendMessage(app, WM_COMMAND, static_cast<WPARAM>(command), 0);
    // Success is judged by the dialog being open and not by the command's answer, since
    // RotationMenu returns -1 in every case. The state is looked up afresh because the menu
    // command may have created it.
    RotationState* s = FindRotationState();
    return s && dialogOpen(*s);
}

LRESULT waitForUser(RotationState& s)
{
    const std::string text = Text(kTextWait);
    // Set for the length of the wait so that RotationEvent can refuse to let the program close.
    // The text is a local that lives until SendMessage has returned.
    s.macroWaiting = true;
    const LRESULT answer = SendMessage(s.app, MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>(text.c_str()));
    s.macroWaiting = false;
    return answer;
}

int templateOrient(HWND app, int code)
{
    if (code < 1 || code > 6)
        return SayFailure(
            "VtWsOrient", "the orientation code is not one of OR_LEFTRIGHT ... OR_ROTATE180", kBadArgument);
    if (!openDialogByMenu(app))
        return SayFailure("VtWsOrient", "the Rotate dialog could not be opened", kFailed);
    // The state exists here: openDialogByMenu has just found it with its dialog open.
    RotationState& s = *FindRotationState();
    const int button = buttonOfCode(code);
    CheckDlgButton(s.dialog, kFreeButton, BST_UNCHECKED);
    checkOrientation(s.dialog, button);
    chooseFixed(s, orientationOfButton(button));
    EnableWindow(s.dialog, TRUE);
    // Stands for no result yet. OK replaces it with a window number or -1; Cancel leaves it, so a
    // cancelled command returns -1000.
    s.macroResult = -1000;
    const LRESULT answer = waitForUser(s);
    int result = s.macroResult;
    // Applies the orientation here if the wait ended with a nonzero answer while the dialog is
    // still open and OK has not run. The state's orientation is used, so a button chosen during
    // the wait counts.
    if (answer != 0 && dialogOpen(s) && result == -1000) {
        int c = 0;
        const CORIMG made = ApplyRotation(s.app, s.target, s.orientation, c, false, nullptr);
        result = made >= 0 ? OpenRotatedWindow(s.app, s.target, made, s.orientation, c, false) : kBadArgument;
    }
    closeDialog(s);
    writeKeepSize(s);
    return result;
}

int templateRotate(HWND app, double degrees, int keep)
{
    if (!openDialogByMenu(app))
        return SayFailure("VtWsRotate", "the Rotate dialog could not be opened", kFailed);
    RotationState& s = *FindRotationState();
    // With keep at -1 the dialog stays as it opened, with the state's own angle and box, and the
    // degrees passed in are not used.
    if (keep != -1) {
        checkOrientation(s.dialog, kFreeButton);
        chooseFree(s);
        s.keepSize = keep != 0 ? 1 : 0;
        CheckDlgButton(s.dialog, kKeepSizeBox, s.keepSize ? BST_CHECKED : BST_UNCHECKED);
        // The angle has to be in the state before kCmdTurnToState is sent, because the handler
        // turns the grid to it and shows it rounded in the field.
        s.angle = degrees * kDegree;
        SendMessage(s.dialog, WM_COMMAND, kCmdTurnToState, 0);
    }
    s.macroResult = -1000;
    waitForUser(s);
    closeDialog(s);
    writeKeepSize(s);
    // Unlike templateOrient nothing is rotated here: without an OK the value stays -1000.
    return s.macroResult;
}

// The macro command's rotation of the active window.
int rotateActive(HWND app, const char* name, int orientation, int c, bool keepSize, ProgressCallback* progress)
{
    const HWND window = reinterpret_cast<HWND>(pfx::Request(app, REQ_ACTIVE_WINDOW, 0));
    RotationState* s = GetOrCreateRotationState(app);
    if (!s)
        return SayFailure(name, "no memory for the rotation state", kBadArgument);
    s->orientation = orientation;
    s->keepSize = keepSize ? 1 : 0;
    s->target = window;
    const CORIMG made = ApplyRotation(app, window, orientation, c, keepSize, progress ? *progress : nullptr);
    // Tested before the general failure so that lack of memory gets its own message.
    if (made == kNoMemory)
        return SayFailure(name, "the rotated image does not fit in the memory; no image was made", kBadArgument);
    if (made < 0)
        return SayFailure(name, "the image could not be rotated", kBadArgument);
    int orientationMade = orientation;
    if (orientation == kFreeAngle)
        orientationMade = OrientationOfHundredths(c);
    const int doc = OpenRotatedWindow(app, window, made, orientationMade, c, keepSize);
    if (doc < 0)
        return SayFailure(name, "no window opened for the rotated image", kBadArgument);
    // The number of the new window is what the macro command returns; the failures above are told
    // apart from it by being negative.
    return doc;
}

// The checks both commands share outside template mode: an active image
// and an area on it.
int checkActive(HWND app, const char* name)
{
    const CORIMG image = static_cast<CORIMG>(pfx::Request(app, REQ_ACTIVE_IMAGE, 0));
    if (!app || image < 0)
        return SayFailure(name, "no active image", kNoImage);
    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return SayFailure(name, "the image could not be read", kNoArea);
    // The rectangle goes in holding the whole image and is passed by address, so that the request
    // can put the active area there.
    pfx::Request(app, REQ_ACTIVE_IMAGE_RECT, reinterpret_cast<LPARAM>(&rect));
    LONG frame = 0;
    CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame);
    // Opened just to find out whether the area can be read, and closed again at once;
    // ApplyRotation is given the window, not this area.
    const CORAREA area = OpenFrameArea(image, COR_ACCESS_READ, &rect, static_cast<int>(frame), true);
    if (!area)
        return SayFailure(name, "the image could not be read", kNoArea);
    CloseArea(area);
    return 0;
}

// The orientation of a VtWsOrient code (OR_ constants).
int orientationOfCode(int code)
{
    static constexpr int kOrientations[]
        = {kFlipLeftRight, kFlipUpDown, kTranspose, kTurnCounterclockwise, kTurnClockwise, kTurn180};
    // A code outside 1 to 6 gives -1, which OrientCommand reports. Code 5, for example, gives
    // kTurnClockwise.
    return code >= 1 && code <= 6 ? kOrientations[code - 1] : -1;
}

} // namespace

// ---- The state --------------------------------------------------------------------------

RotationState* FindRotationState()
{
    return Tool().rotation;
}

} // namespace conv

// The program may unload the tool after a macro command without an
// application-exit event: the state goes with the library's tool object.
conv::ConvTool::~ConvTool()
{
    // Frees the memory and nothing more: no dialog is closed and no request is made to the program
    // here. That orderly part belongs to ReleaseRotationState, which leaves a null pointer behind,
    // so deleting it again does nothing.
    delete rotation;
}

namespace conv {

RotationState* GetOrCreateRotationState(HWND app)
{
    // A reference to the tool's pointer, so that the assignment below stores the new state where
    // FindRotationState looks for it.
    RotationState*& state = Tool().rotation;
    if (!state) {
        state = new (std::nothrow) RotationState;
        if (!state)
            return nullptr;
    }
    // A null window keeps the one already known.
    if (app)
        state->app = app;
    return state;
}

void ReleaseRotationState()
{
    RotationState*& state = Tool().rotation;
    if (!state)
        return;
    // The dialog goes first, since closing still uses the state and its main window. Then the
    // client slot is given back, and only after that is the state freed.
    closeDialog(*state);
    if (state->clientSlot != -1)
        pfx::Request(state->app, REQ_UNREGISTER_CLIENT, state->clientSlot);
    delete state;
    state = nullptr;
}

// ---- The grid ---------------------------------------------------------------------------

void BuildGrid(PreviewGrid& grid, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    for (int i = 0; i < kGridLines; ++i) {
        // The first line lies at 0 and the last exactly at the height, as the product is divided
        // last. The long long keeps that product from overflowing for large windows.
        const LONG y = static_cast<LONG>(static_cast<long long>(i) * height / (kGridLines - 1));
        const LONG x = static_cast<LONG>(static_cast<long long>(i) * width / (kGridLines - 1));
        grid.horizontal[i].from = {0, y};
        grid.horizontal[i].to = {width, y};
        grid.vertical[i].from = {x, 0};
        grid.vertical[i].to = {x, height};
    }
    // For a width of 200 the centre is at 100.5. mouseMove measures its directions from the same
    // point, so the grid turns about the place the mouse turns around.
    grid.cx = (width + 1) / 2.0;
    grid.cy = (height + 1) / 2.0;
    RotateGrid(grid, 0);
}

void RotateGrid(PreviewGrid& grid, double angle)
{
    // Turns the original end points, not the shown ones. The rounding to whole pixels thus does
    // not add up over the many small steps of a drag.
    const double c = std::cos(angle), s = std::sin(angle);
    auto turn = [&](POINT p) {
        // With y running downward a positive angle turns clockwise. About the centre (100.5,
        // 100.5), 90 degrees takes the top left corner (0, 0) to (201, 0).
        const double x = grid.cx + c * (p.x - grid.cx) - s * (p.y - grid.cy);
        const double y = grid.cy + s * (p.x - grid.cx) + c * (p.y - grid.cy);
        return POINT {static_cast<LONG>(std::round(x)), static_cast<LONG>(std::round(y))};
    };
    for (GridLine* lines : {grid.horizontal, grid.vertical})
        for (int i = 0; i < kGridLines; ++i) {
            lines[i].shownFrom = turn(lines[i].from);
            lines[i].shownTo = turn(lines[i].to);
        }
}

void ArrowStrokes(const PreviewGrid& grid, int i, POINT& a, POINT& tip, POINT& b)
{
    const POINT first = grid.vertical[1].shownFrom, last = grid.vertical[kGridLines - 2].shownFrom;
    const POINT left = grid.horizontal[1].shownFrom, right = grid.horizontal[1].shownTo;
    // C++ division truncates toward zero, as the strokes want.
    const POINT u {(first.x - left.x) / 4, (first.y - left.y) / 4};
    const POINT v {(last.x - right.x) / 4, (last.y - right.y) / 4};
    tip = grid.vertical[i].shownFrom;
    a = {tip.x - u.x, tip.y - u.y};
    b = {tip.x - v.x, tip.y - v.y};
}

void DrawGrid(HDC dc, const PreviewGrid& grid)
{
    if (!dc)
        return;
    // Exclusive-or with a white pen inverts the pixels below, so the same call draws the grid and
    // removes it again. The image needs no repaint in between.
    const int rop = SetROP2(dc, R2_XORPEN);
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN));
    for (const GridLine* lines : {grid.horizontal, grid.vertical})
        for (int i = 0; i < kGridLines; ++i) {
            MoveToEx(dc, lines[i].shownFrom.x, lines[i].shownFrom.y, nullptr);
            LineTo(dc, lines[i].shownTo.x, lines[i].shownTo.y);
        }
    // The outermost two lines get no arrow head, as half of it would fall outside the grid.
    for (int i = 1; i <= kGridLines - 2; ++i) {
        POINT a, tip, b;
        ArrowStrokes(grid, i, a, tip, b);
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, tip.x, tip.y);
        LineTo(dc, b.x, b.y);
    }
    // The context goes back to its owner with the pen and drawing mode it came with.
    SelectObject(dc, pen);
    SetROP2(dc, rop);
}

void ToggleGrid(RotationState& s)
{
    if (s.gridDrawn)
        hideGrid(s);
    else
        showGrid(s);
}

HWND OpenRotateDialog(RotationState& s)
{
    if (dialogOpen(s))
        return s.dialog;
    if (!pfx::Request(s.app, REQ_ACTIVE_WINDOW, 0))
        return nullptr;
    // The dialog keeps the address of the state it is given here, so the state must outlive it;
    // ReleaseRotationState closes the dialog before freeing the state for that reason.
    return CreateDialogParam(Module(), MAKEINTRESOURCE(kDialogId), s.app, &RotateDlgProc, reinterpret_cast<LPARAM>(&s));
}

// ---- Entries ----------------------------------------------------------------------------

int RotationMenu(HINSTANCE, HWND app, UINT, CORAREA, int, ProgressCallback)
{
    const bool first = FindRotationState() == nullptr;
    RotationState* s = GetOrCreateRotationState(app);
    if (!s)
        return -1;
    // A macro command may have created the state without a caption, so an empty one is fetched as
    // well.
    if (first || s->caption.empty()) {
        char caption[REQ_TEXT_BUFFER_SIZE] = {};
        pfx::Request(app, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
        caption[sizeof caption - 1] = '\0';
        s->caption = caption;
    }
    // Registered once for the life of the state; ReleaseRotationState gives the slot back. An
    // answer outside the range of slots leaves -1, and the next menu call tries again.
    if (s->clientSlot == -1) {
        ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &ToolClient};
        const LRESULT slot = pfx::Request(app, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration));
        if (slot >= 0 && slot < TOOL_EVENT_SLOTS)
            s->clientSlot = static_cast<int>(slot);
    }
    // Read once, so that later openings start from the angle of the session and not from the
    // profile.
    if (!s->settingsRead) {
        readSettings(*s);
        s->settingsRead = true;
    }
    if (!dialogOpen(*s))
        OpenRotateDialog(*s);
    return -1;
}

int OrientCommand(HWND app, const Args& args, ProgressCallback* progress)
{
    if (Tool().templateMode()) {
        GetOrCreateRotationState(app);
        // A missing argument becomes code 0, which templateOrient refuses like any other code
        // outside 1 to 6.
        return templateOrient(app, args.count() < 1 ? 0 : args.i16(0));
    }
    if (const int rc = checkActive(app, "VtWsOrient"); rc < 0)
        return rc;
    if (!GetOrCreateRotationState(app))
        return SayFailure("VtWsOrient", "no memory for the rotation state", kBadArgument);
    const int orientation = args.count() < 1 ? -1 : orientationOfCode(args.i16(0));
    if (orientation < 0)
        return SayFailure(
            "VtWsOrient", "the orientation code is not one of OR_LEFTRIGHT ... OR_ROTATE180", kBadArgument);
    return rotateActive(app, "VtWsOrient", orientation, 0, false, progress);
}

int RotateCommand(HWND app, const Args& args, ProgressCallback* progress)
{
    // The angle travels as the bits of a 32-bit float.
    const auto bits = static_cast<uint32_t>(args.at(0) & 0xFFFFFFFF);
    float single = 0;
    // Copies the bit pattern instead of converting the number: 0x42340000 becomes 45.0.
    std::memcpy(&single, &bits, sizeof single);
    const double degrees = single;
    const double radians = degrees * kDegree;
    const bool angleGood = args.count() >= 2 && std::isfinite(radians) && radians >= -90 && radians <= 90;
    const int keep = args.i16(1);
    if (Tool().templateMode()) {
        // With keep at -1 templateRotate does not use the angle, so a bad one is let pass and
        // replaced by 0.
        if (!angleGood && keep != -1)
            return SayFailure("VtWsRotate", "the angle is not a number of degrees the tool can turn by", kBadArgument);
        GetOrCreateRotationState(app);
        return templateRotate(app, angleGood ? degrees : 0, keep);
    }
    if (const int rc = checkActive(app, "VtWsRotate"); rc < 0)
        return rc;
    if (!GetOrCreateRotationState(app))
        return SayFailure("VtWsRotate", "no memory for the rotation state", kBadArgument);
    if (!angleGood)
        return SayFailure("VtWsRotate", "the angle is not a number of degrees the tool can turn by", kBadArgument);
    RotationState& s = *FindRotationState();
    s.angle = radians;
    return rotateActive(app, "VtWsRotate", kFreeAngle, Hundredths(radians), keep != 0, progress);
}

} // namespace conv

using namespace conv;

PFX_EXPORT(INT_PTR, RotateDlgProc, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), FALSE)
{
    RotationState* s = DialogStateOf<RotationState>(dialog);
    switch (message) {
    case WM_INITDIALOG:
        if (lParam)
            initDialog(dialog, *reinterpret_cast<RotationState*>(lParam));
        return TRUE;
    case WM_ACTIVATE:
        if (s)
            pfx::TakeFrontWhenActivated(s->app, dialog, wParam, s->clientSlot);
        return FALSE;
    case WM_COMMAND: {
        if (!s)
            return FALSE;
        const int id = static_cast<int>(wParam & 0xFFFF);
        const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
        // The fixed orientations are handled here in one go; everything else falls through to the
        // switch.
        if (const int orientation = orientationOfButton(id); orientation > 0) {
            chooseFixed(*s, orientation);
            return TRUE;
        }
        switch (id) {
        case kFreeButton:
            chooseFree(*s);
            return TRUE;
        case kAngleEdit:
            // The angle is taken when the spin is released or the editing ends, so a half-typed
            // number does not turn the grid.
            if (code == KSN_SPINRELEASED || code == KSN_EDITEND) {
                double value = 0;
                SendDlgItemMessage(dialog, kAngleEdit, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
                if (std::isfinite(value)) {
                    s->angle = value * 0.017453292520882225;
                    turnGrid(*s);
                }
            }
            return TRUE;
        case kCmdGridHide:
            hideGrid(*s);
            return TRUE;
        case kCmdGridShow:
            // The grid comes back after painting just for a free angle; with a fixed orientation
            // it stays off.
            if (s->preview > 0)
                showGrid(*s);
            return TRUE;
        case kCmdShowAngle:
            showAngle(*s, true);
            return TRUE;
        case kCmdTurnToState:
            turnGrid(*s);
            showAngle(*s, false);
            return TRUE;
        case IDOK:
            confirm(*s);
            return TRUE;
        case IDCANCEL:
            // The angle is restored before the window goes. macroResult is left alone, so a
            // waiting template command sees that OK was not chosen.
            s->angle = s->savedAngle;
            DestroyWindow(dialog);
            endMacroWait(*s);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_CLOSE:
        if (s) {
            s->angle = s->savedAngle;
            DestroyWindow(dialog);
            endMacroWait(*s);
        }
        return TRUE;
    case WM_DESTROY:
        if (s)
            closing(*s);
        // Cleared after closing, so that messages arriving later find no state.
        SetWindowLongPtr(dialog, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

int conv::RotationEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    RotationState* s = FindRotationState();
    if (!s)
        return 0;
    const bool onTarget = s->target && window == s->target && dialogOpen(*s);
    switch (event) {
    case WM_SIZE:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // Everything else, including mouse events while a fixed orientation is chosen, is left to
        // the window itself.
        if (flag != 1 || !onTarget || s->preview == 0)
            return 0;
        if (event == WM_SIZE) {
            resized(*s);
        } else if (event == WM_SETCURSOR) {
            SetCursor(cursor(s->preview == 2 ? "ROTDRAGCUR" : "ROTEDITCUR"));
            // Returning 1 marks the cursor as set. The other events return 0 even when they were
            // used here.
            return 1;
        } else if (event == WM_MOUSEMOVE) {
            if (s->preview == 2)
                mouseMove(*s, pointOf(lParam));
        } else if (event == WM_LBUTTONDOWN) {
            if (s->preview == 1)
                buttonDown(*s, pointOf(lParam));
        } else if (s->preview == 2) {
            buttonUp(*s);
        }
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Scrolling moves the image's pixels together with the inverted lines on them, so the
        // whole window is repainted to get rid of the shifted lines.
        if (onTarget && s->preview > 0)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        // With flag 0 the grid is taken off, otherwise it is put back, so the image is painted
        // without lines on it. Painting over a grid still counted as drawn would make the next
        // hideGrid draw lines instead of removing them.
        if (onTarget)
            SendMessage(s->dialog, WM_COMMAND, flag == 0 ? kCmdGridHide : kCmdGridShow, 0);
        return 0;
    case WM_ENABLE:
        // The modeless dialog is enabled and disabled along with the program's window, as it would
        // otherwise stay usable while another dialog blocks the program.
        if (dialogOpen(*s))
            EnableWindow(s->dialog, static_cast<BOOL>(wParam));
        return 0;
    case TE_IMAGE_CLOSED:
        if (window && window == s->target) {
            if (dialogOpen(*s)) {
                // The window goes: no grid is drawn on it any more.
                s->gridDrawn = false;
                DestroyWindow(s->dialog);
            }
            // Cleared even if no dialog is open, so that a later window with the same handle is
            // not taken for the target.
            s->target = nullptr;
        }
        SendMessage(s->app, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
        return 0;
    case TE_APP_EXIT:
        ReleaseRotationState();
        return 0;
    case TE_QUERY_CLOSE_APP:
        if (s->macroWaiting) {
            if (int* answer = answerOf(*s, window, lParam)) {
                Message(s->app, s->dialog, Text(kTextFinishFirst), MB_OK | MB_ICONEXCLAMATION);
                *answer = 0;
            }
        }
        return 0;
    case TE_HELP_CONTEXT:
        if (int* answer = answerOf(*s, window, lParam))
            *answer = kHelpContext;
        return 0;
    default:
        return 0;
    }
}

namespace conv {
namespace {

INT_PTR startSelectAngle(HWND dialog, LPARAM)
{
    // The angle is kept as whole tenths of a degree: 1234 is shown as 123.4.
    double low = 0.1, high = 359.9, step = 0.1, value = Tool().selectTenths / 10.0;
    SendDlgItemMessage(dialog, kSelectEdit, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, kSelectEdit, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    SendDlgItemMessage(dialog, kSelectEdit, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
    SendDlgItemMessage(dialog, kSelectEdit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    CheckRadioButton(dialog, kSelectLeft, kSelectRight, Tool().selectLeft ? kSelectLeft : kSelectRight);
    return TRUE;
}

INT_PTR selectAngleCommand(HWND dialog, ConvTool*, int id, int code)
{
    switch (id) {
    case kSelectLeft:
    case kSelectRight:
        // Both choices live in the tool object and change at once, so the next opening starts with
        // what was last set here.
        Tool().selectLeft = id == kSelectLeft;
        return TRUE;
    case kSelectEdit:
        if (code == KSN_EDITEND || code == KSN_SPINRELEASED) {
            double value = 0;
            SendDlgItemMessage(dialog, kSelectEdit, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
            // Clamped before it is scaled, so the stored value lies within 1 and 3599. Rounding
            // keeps a product slightly below a whole number from losing a tenth.
            if (std::isfinite(value))
                Tool().selectTenths = static_cast<int>(std::lround(std::clamp(value, 0.1, 359.9) * 10));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

const ModalDialog<ConvTool> kSelectAngleDialog
    = {nullptr, &startSelectAngle, &selectAngleCommand, nullptr, nullptr, nullptr, nullptr, false, true};

} // namespace
} // namespace conv

PFX_DIALOG_EXPORT(SelectAngle, ModalProcedure, kSelectAngleDialog)

namespace {

RotationState* testState()
{
    return FindRotationState();
}

// Hook gives a reference, while the table holds a function that returns a pointer.
TestHook* testHook()
{
    return &Hook();
}

const conv::RotationTestEntries kTestEntries = {
    &testHook,
    &testState,
    &RotateArea,
    &BuildGrid,
    &RotateGrid,
    &ArrowStrokes,
    &Hundredths,
    &RotationStatement,
};

} // namespace

PFX_TABLE_EXPORT(conv::RotationTestEntries, RotationTestTable, kTestEntries)
