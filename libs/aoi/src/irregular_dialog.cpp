// The irregular tool's settings dialogs: DLG_OUTLINE while tracing,
// DLG_MAGICWAND with the wand.  Modeless, beside the image windows; only
// the row of settings shows until "?" extends the dialog down over its help
// text.  A value changes the tool's settings at once; the settings go to
// the profile and the dialog's place to the settings store when the dialog
// is destroyed.
#include "aoi_internal.h"
#include "irregular.h"

#include "corimg.h"
#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <algorithm>
#include <cmath>
#include <string>

// A nonzero answer means no one sees the screen; irregularHasScreen turns it round, and
// openIrregularDialog then makes no dialog.
extern "C" int vtsysIsHeadless(void);

namespace aoi {

namespace {

// Both templates give the controls they share the same ids, so initDialog, storeEdit and the
// command handler serve either dialog. The speed field and the automatic box are in the outline
// template only.
enum : int {
    kOutlineDialogId = 110,
    kWandDialogId = 111,
    kThreshold = 108, // the wand's range in DLG_MAGICWAND
    kSmoothing = 113,
    kSpeed = 114,
    kNoise = 115,
    kAutomatic = 116,
    kShowHelp = 1002,
    kHelpText = 1003,
    kHideHelp = 1004,
    kSwitchTool = 1006,
};

// One key serves both dialogs: the place saved when one is destroyed is where the other is put
// after a tool switch.
constexpr const char* kPlacementSection = "AoiManager";
constexpr const char* kPlacementKey = "TraceWinPos";

// The help texts: one string a line, "$$" where a line breaks.
constexpr UINT kOutlineHelpFirst = 10012;
// The ranges include their last id, and helpText walks every id between, so a string added to the
// table shows only if its id falls inside its dialog's range.
constexpr UINT kOutlineHelpLast = 10025;
constexpr UINT kWandHelpFirst = 10035;
constexpr UINT kWandHelpLast = 10041;

const VtStringEntry kHelpStrings[] = {
    {10012, "Click to place the points of the outline one after another.$$"},
    {10013, "Or hold the left button down and draw the outline free hand.$$"},
    {10014, "A quick click of the right button finishes the outline.$$"},
    {10015,
        "Hold the right button or Shift and move the pointer away from the last point to take points "
        "off fast.$$"},
    {10016, "Backspace takes off the last point; held down, it goes on taking points off.$$"},
    {10017, "Points taken off come back as the pointer moves back, until a new point is placed.$$"},
    {10018, "With Automatic checked, a click starts the automatic trace (a double click always does).$$"},
    {10019, "The trace follows the edge on from the last point, towards the click.$$"},
    {10020, "A click or Space stops the trace.$$"},
    {10021, "Wand: outline objects with the magic wand instead.$$"},
    {10022, "Threshold: how strong an edge the trace follows, 1 (weak) to 10 (strong).$$"},
    {10023, "Smoothing: how much the finished outline is smoothed, 0 (not at all) to 9.$$"},
    {10024, "Speed: how fast the trace runs, 1 (slow) to 9 (fast).$$"},
    {10025, "Noise: how much the image is smoothed before the trace seeks edges, 0 to 5."},
    {10035, "Click inside an object: the area of similar values around the click becomes the outline.$$"},
    {10036,
        "Ctrl+click another object to keep the present outline in the image's AOI set and outline the "
        "new one: several AOIs at once.$$"},
    {10037, "A click of the right button confirms the outline.$$"},
    {10038,
        "The object is the pixels joined to the click whose values lie within the range around the mean "
        "of the 3 x 3 pixels under the click.$$"},
    {10039,
        "Range: how far a value may lie from that mean, in the image's values (for real-valued images in "
        "percent of the image's span).$$"},
    {10040, "Smoothing: how much the outline is smoothed, 0 (not at all) to 9.$$"},
    {10041, "Trace: outline by hand or along edges instead."},
};

HINSTANCE ownModule()
{
    // The registration of the strings passes the same address, so the two must go on naming the
    // same object.
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&kHelpStrings));
}

// The library's texts are there from the moment it is loaded.
const bool g_helpRegistered = [] {
    vtsysRegisterStringTable(
        reinterpret_cast<const void*>(&kHelpStrings), kHelpStrings, sizeof kHelpStrings / sizeof kHelpStrings[0]);
    return true;
}();

constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(4);
using namespace vtutil::styles;
constexpr DWORD kHelp = WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
// WS_VISIBLE is left out so that initDialog can shrink and place the window before
// openIrregularDialog shows it.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The settings take the rows above the help text; the help text and the
// button that hides it lie below, out of sight until "?" is pressed.
const VtDlgItem kOutlineItems[] = {
    {kThreshold, KSEDIT_CLASS, "Threshold", kEdit, 0, 6, 6, 100, 12},
    {kSmoothing, KSEDIT_CLASS, "Smoothing", kEdit, 0, 112, 6, 100, 12},
    {kSpeed, KSEDIT_CLASS, "Speed", kEdit, 0, 6, 22, 100, 12},
    {kNoise, KSEDIT_CLASS, "Noise", kEdit, 0, 112, 22, 100, 12},
    {kAutomatic, "BUTTON", "Automatic", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 6, 39, 100, 10},
    {kSwitchTool, "BUTTON", "Wand", kButton, 0, 220, 5, 40, 14},
    {kShowHelp, "BUTTON", "?", kButton, 0, 220, 22, 40, 14},
    {kHelpText, "EDIT", "", kHelp, 0, 0, 54, 266, 216},
    {kHideHelp, "BUTTON", "Hide help", kButton, 0, 206, 274, 54, 14},
};

// The noise field has no WS_VISIBLE and stays hidden here, but it exists, so initDialog can fill
// it without asking which dialog it has.
const VtDlgItem kWandItems[] = {
    {kThreshold, KSEDIT_CLASS, "Range", kEdit, 0, 6, 6, 120, 12},
    {kSmoothing, KSEDIT_CLASS, "Smoothing", kEdit, 0, 6, 22, 120, 12},
    {kNoise, KSEDIT_CLASS, "Noise", WS_TABSTOP | KSES_CAPTION(4), 0, 134, 22, 70, 12},
    {kSwitchTool, "BUTTON", "Trace", kButton, 0, 166, 5, 40, 14},
    {kShowHelp, "BUTTON", "?", kButton, 0, 166, 22, 40, 14},
    {kHelpText, "EDIT", "", kHelp, 0, 0, 40, 212, 196},
    {kHideHelp, "BUTTON", "Hide help", kButton, 0, 152, 240, 54, 14},
};

// The template heights are those of the extended dialog, so the help controls lie inside the
// client area at first; initDialog measures them and then cuts the window down to the settings.
const VtDlgTemplate kOutlineTemplate = {"DLG_OUTLINE", kOutlineDialogId, "Trace", kDialog, 60, 60, 266, 294,
    kOutlineItems, static_cast<int>(sizeof kOutlineItems / sizeof kOutlineItems[0]), "MS Sans Serif", 8};
const VtDlgTemplate kWandTemplate = {"DLG_MAGICWAND", kWandDialogId, "Magic wand", kDialog, 60, 60, 212, 260,
    kWandItems, static_cast<int>(sizeof kWandItems / sizeof kWandItems[0]), "MS Sans Serif", 8};

// There is one of these for both dialogs, so only one can be open at a time.
struct DialogState {
    // Set by initDialog and cleared on WM_DESTROY; null means no dialog, which rightButtonUp also
    // tests before it lets a right click finish an outline.
    HWND dialog = nullptr;
    // Must be set before the window is created, because WM_INITDIALOG arrives during the create
    // call and initDialog already reads it.
    bool wand = false;
    int frameHeight = 0; // window height less client height
    int helpTop = 0;     // client y of the help text: the height of the row of settings
};

DialogState& dialogState()
{
    static DialogState d;
    return d;
}

// The help text of one dialog, the strings first to last joined, each
// "$$" a line break; at most 4000 bytes.
std::string helpText(UINT first, UINT last)
{
    // 3999 characters and the terminating null make up the 4000 bytes.
    constexpr size_t kMost = 4000 - 1;
    std::string text;
    for (UINT id = first; id <= last; ++id) {
        char line[1024] = "";
        LoadString(ownModule(), id, line, sizeof line);
        text += line;
    }
    // Mark and line break are both two bytes long, so the length never changes, and the search
    // goes on just past the break put in. Two marks in a row give an empty line.
    for (size_t at = text.find("$$"); at != std::string::npos; at = text.find("$$", at + 2))
        text.replace(at, 2, "\r\n");
    if (text.size() > kMost)
        text.resize(kMost);
    return text;
}

// The text broken between words so that no line is wider than the edit
// shows: the edit itself keeps lines as they come.
std::string wrapToEdit(HWND edit, const std::string& text)
{
    RECT r {};
    GetClientRect(edit, &r);
    // The lines are kept narrower than the client area by the width of a scroll bar and 8 more
    // pixels.
    const int width = r.right - GetSystemMetrics(SM_CXVSCROLL) - 8;
    HDC dc = GetDC(edit);
    // Without a device context or any usable width nothing can be measured, and the text goes back
    // unbroken.
    if (!dc || width <= 0) {
        if (dc)
            ReleaseDC(edit, dc);
        return text;
    }
    // A fresh device context has the default font; widths measured with it would not match what
    // the edit draws.
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(edit, WM_GETFONT, 0, 0)));
    auto fits = [&](const std::string& line) {
        SIZE size {};
        GetTextExtentPoint32(dc, line.c_str(), static_cast<int>(line.size()), &size);
        return size.cx <= width;
    };
    std::string out;
    size_t at = 0;
    // The test lets at equal the text size, so an empty text, or one ending in a line break, still
    // gets its last, empty pass and leaves through the break below.
    while (at <= text.size()) {
        // A failed find gives npos, the largest size_t, so the minimum turns it into the end of
        // the text.
        const size_t end = std::min(text.find("\r\n", at), text.size());
        std::string line;
        size_t word = at;
        while (word < end) {
            size_t next = text.find(' ', word);
            // A space beyond the line break belongs to a later line, so the word is cut at end.
            next = next == std::string::npos || next > end ? end : next;
            const std::string piece = text.substr(word, next - word);
            // A word wider than the edit is not split: with the line still empty it is taken
            // whole. If "aaa bb" fits and "aaa bb cc" does not, the output is "aaa bb", a break,
            // and "cc" begins the next line.
            if (!line.empty() && !fits(line + " " + piece)) {
                out += line + "\r\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + piece;
            // Steps over the space; after the last word this passes end and stops the inner loop.
            word = next + 1;
        }
        out += line;
        if (end >= text.size())
            break;
        out += "\r\n";
        at = end + 2;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(edit, dc);
    return out;
}

void setNumber(HWND dialog, int id, UINT message, double v)
{
    SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&v));
}

// The limits go in before the value, since the fields refuse a value outside the limits they hold.
void setupEdit(HWND dialog, int id, double low, double high, double value)
{
    setNumber(dialog, id, KSM_SETMIN, low);
    setNumber(dialog, id, KSM_SETMAX, high);
    setNumber(dialog, id, KSM_SETVALUE, value);
}

double editValue(HWND dialog, int id)
{
    // Stays 0 when the dialog has no control with this id.
    double v = 0.0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// The window's height for a client area of `clientHeight`, the width kept.
void setClientHeight(HWND dialog, int clientHeight)
{
    RECT r {};
    GetWindowRect(dialog, &r);
    // Relies on frameHeight, so initDialog must have measured the frame first: with a frame of 26,
    // a client height of 100 asks for a window of 126. The zero position is ignored because of
    // SWP_NOMOVE.
    SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, clientHeight + dialogState().frameHeight,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The image's intensity span as the wand's range field counts it: percent
// for real-valued images.  False without an image.
bool wandSpan(LONG image, double& low, double& high)
{
    if (image < 0)
        return false;
    LONG type = -1;
    double span[2] = {0.0, 0.0};
    // On failure low and high keep what the caller put there.
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) < 0
        || CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, span) < 0)
        return false;
    // An image with values 0 to 255 gives 0 and 255; a real-valued one from -1.5 to 2 gives 0 and
    // 100.
    low = type == IMC_FLOAT ? 0.0 : span[0];
    high = type == IMC_FLOAT ? 100.0 : span[1];
    return true;
}

LONG roundHalfAway(double v)
{
    // 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<LONG>(std::lround(v));
}

// Copies one field into the shared settings, which the tool reads at its next use; the profile is
// written only when the dialog is destroyed.
void storeEdit(HWND dialog, int id)
{
    TraceSettings& s = traceSettings();
    const double v = editValue(dialog, id);
    // The fields refuse values outside their limits; a value typed and
    // not yet confirmed still may be, and must not reach the settings.
    auto whole = [v](LONG low, LONG high) { return std::clamp<LONG>(static_cast<LONG>(v), low, high); };
    switch (id) {
    case kThreshold:
        // The same id is the range in the wand's dialog and the edge threshold in the other. The
        // range is kept as a share of the span, 100000 being all of it, while the threshold drops
        // its fraction before it is limited: 12.7 becomes 12, then 10.
        if (dialogState().wand)
            s.wandRange = std::clamp<LONG>(wandRangeFromEdit(v), 0, 100000);
        else
            s.threshold = whole(1, 10);
        break;
    case kSmoothing:
        s.smoothing = whole(0, 9);
        break;
    case kSpeed:
        s.speed = whole(1, 9);
        break;
    case kNoise:
        s.noise = whole(0, 5);
        break;
    default:
        break;
    }
}

void initDialog(HWND dialog)
{
    DialogState& d = dialogState();
    d.dialog = dialog;
    RECT window {};
    RECT client {};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0, so its bottom is its height.
    d.frameHeight = (window.bottom - window.top) - client.bottom;
    HWND help = GetDlgItem(dialog, kHelpText);
    RECT helpRect {};
    GetWindowRect(help, &helpRect);
    ScreenToClientRect(dialog, &helpRect);
    // Read while the window still has its template size; everything above this line is the row of
    // settings that stays in sight.
    d.helpTop = helpRect.top;
    // The help text gets its final width here, before wrapToEdit measures it below.
    MoveWindow(help, 0, d.helpTop, client.right, helpRect.bottom - helpRect.top, FALSE);
    setClientHeight(dialog, d.helpTop);
    RestoreWindowPlacement(dialog, mainWindow(), kPlacementSection, kPlacementKey);
    SetWindowText(help,
        wrapToEdit(
            help, d.wand ? helpText(kWandHelpFirst, kWandHelpLast) : helpText(kOutlineHelpFirst, kOutlineHelpLast))
            .c_str());

    const TraceSettings& s = traceSettings();
    // One character is enough for 0 to 9.
    SendDlgItemMessage(dialog, kSmoothing, KSM_SETLIMITTEXT, 1, 0);
    setupEdit(dialog, kSmoothing, 0, 9, s.smoothing);
    setupEdit(dialog, kNoise, 0, 5, s.noise);
    // The wand's threshold field holds the range, whose limits depend on the image, so
    // updateWandRangeEdit fills it. That call needs the dialog handle and the wand flag, both set
    // by now.
    if (d.wand) {
        updateWandRangeEdit(nullptr);
        // Puts the tool in phase 1, because pickWandObject turns clicks away in phase 2, where an
        // image that already has an outline would start.
        makeWandReady();
        return;
    }
    setupEdit(dialog, kThreshold, 1, 10, s.threshold);
    setupEdit(dialog, kSpeed, 1, 9, s.speed);
    CheckDlgButton(dialog, kAutomatic, s.automatic ? BST_CHECKED : BST_UNCHECKED);
    // The wand makes closed outlines, so there is no switching to it while open lines are drawn;
    // enableToolSwitch keeps the same rule.
    EnableWindow(GetDlgItem(dialog, kSwitchTool), irregularClosedMode() != 0);
}

INT_PTR CALLBACK settingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    DialogState& d = dialogState();
    switch (message) {
    case WM_INITDIALOG:
        initDialog(dialog);
        return TRUE;
    case WM_CLOSE:
        // The dialog is modeless, so it is ended by destroying it, not with EndDialog.
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        // The window still exists during WM_DESTROY, so its place can still be read.
        SaveWindowPlacement(dialog, mainWindow(), kPlacementSection, kPlacementKey);
        // Clears the handle only if it is this window's, so that another dialog's handle is never
        // lost.
        if (d.dialog == dialog)
            d.dialog = nullptr;
        // The close box, Escape, closeIrregularDialog and the tool switch all end in WM_DESTROY,
        // so saving here covers each of them.
        saveTraceSettings();
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case kThreshold:
        case kSmoothing:
        case kSpeed:
        case kNoise:
            // Values passing by during a spin or while typing are left alone; only the end of
            // either stores one.
            if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
                storeEdit(dialog, id);
            return TRUE;
        case kAutomatic:
            traceSettings().automatic = IsDlgButtonChecked(dialog, kAutomatic) == BST_CHECKED ? 1 : 0;
            return TRUE;
        case kShowHelp: {
            RECT r {};
            GetWindowRect(GetDlgItem(dialog, kHideHelp), &r);
            ScreenToClientRect(dialog, &r);
            // The lower edge of the hide button and 10 pixels below it set the extended height, so
            // the help shows whole however the controls were scaled.
            setClientHeight(dialog, r.bottom + 10);
            return TRUE;
        }
        case kHideHelp:
            setClientHeight(dialog, d.helpTop);
            return TRUE;
        case kSwitchTool:
            // Destroys this dialog and makes the other one.
            switchIrregularTool(d.wand ? 0 : 1);
            // The window behind dialog is gone by now, so nothing after the switch may use it.
            return TRUE;
        case IDCANCEL:
            DestroyWindow(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

} // namespace

bool irregularHasScreen()
{
    return vtsysIsHeadless() == 0;
}

HWND irregularDialog()
{
    return dialogState().dialog;
}

bool openIrregularDialog()
{
    DialogState& d = dialogState();
    // An open dialog is left as it is, and the answer is false for that too.
    if (d.dialog || !irregularHasScreen())
        return false;
    // Must come before the creation: both templates use the KSEDIT_CLASS controls, and a dialog
    // with an unregistered control class is not created.
    LoadKSEdit();
    d.wand = traceSettings().traceTool == 1;
    HWND dialog = CreateDialogIndirectParam(
        ownModule(), d.wand ? &kWandTemplate : &kOutlineTemplate, mainWindow(), &settingsDialogProc, 0);
    if (!dialog)
        return false;
    // Shown without activation, so the keyboard stays with the image window and Backspace still
    // reaches the tool.
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    return true;
}

void closeIrregularDialog()
{
    // DestroyWindow handles WM_DESTROY before it returns, so the settings are saved and the handle
    // is null afterwards; a second call does nothing.
    if (HWND dialog = dialogState().dialog)
        DestroyWindow(dialog);
}

void enableToolSwitch(bool on)
{
    // The wand's dialog may always go back to tracing; the tracing dialog offers the wand for
    // closed outlines only.
    if (HWND dialog = dialogState().dialog)
        EnableWindow(GetDlgItem(dialog, kSwitchTool), on && (dialogState().wand || irregularClosedMode() != 0));
}

void updateWandRangeEdit(HWND window)
{
    DialogState& d = dialogState();
    // The tool is tested apart from the dialog's kind because AoiIrregularSettings can change it
    // while the dialog is open.
    if (!d.dialog || !d.wand || traceSettings().traceTool != 1)
        return;
    if (!window) {
        // The answer is a window id, not a handle; zero or less means no active window and leaves
        // window null.
        const LRESULT active = request(REQ_ACTIVE_WINDOW, 0);
        window = active > 0 ? vtHandleFromId<HWND>(static_cast<uint32_t>(active)) : nullptr;
    }
    const LONG image = static_cast<LONG>(request(REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
    double low = 0.0;
    double high = 0.0;
    if (!wandSpan(image, low, high))
        return;
    const double span = high - low;
    const LONG c = static_cast<LONG>(span * 0.01);
    // The field holds a distance from the mean, so it runs from 0 to the span and not from low to
    // high. With values 0 to 255 and the default range of 10000 it shows 25.5 rounded, 26.
    setupEdit(d.dialog, kThreshold, 0, span, roundHalfAway(span * traceSettings().wandRange * 0.00001));
    // The step grows with a hundredth of the span: a span of 255 gives 2 and a step of 1, 4095
    // gives 40 and a step of 10, 65535 gives 655 and a step of 100.
    setNumber(d.dialog, kThreshold, KSM_SETSTEP, c < 11 ? 1 : c < 101 ? 10 : 100);
}

LONG wandRangeFromEdit(double v)
{
    double low = 0.0;
    double high = 0.0;
    // Written as a negated comparison so that a span that is not a number is turned away along
    // with an empty one, before the division.
    if (!wandSpan(static_cast<LONG>(request(REQ_ACTIVE_IMAGE, 0)), low, high) || !(high > low))
        return 0;
    // The reverse of updateWandRangeEdit, up to rounding: 26 in a span of 255 gives 10196, not the
    // 10000 it was shown for.
    return roundHalfAway(v * 100000.0 / (high - low));
}

} // namespace aoi
