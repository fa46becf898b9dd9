// Restricted dilation: its dialog, the dilation and its macro commands (32000, 32010).
//
// The objects of an image grow, iteration by iteration, only into the pixels
// a mask image allows (mask pixels at or above a threshold).  The tool keeps
// one state per main window (a configuration block "RDILENVPTRLO") holding
// the dialog's record while the dialog is open.
#include "rdil.h"
#include "kspfx/host.h"
#include "kspfx/tool.h"

#include "flt.h"
#include "vtutil/resources.h"

#include "ksedit.h"
#include "opxaoi.h"
#include "vtflt32_macro.h"
#include "vtproto/apprequest.h"
#include "vtutil/imageprops.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Runs a mask-limited dilation from two entrances, a modeless dialog and macro commands, which
// both end in ApplyRstrDilate. Each main window has one state block; the record in it lives as
// long as the dialog and is edited directly by the dialog's controls. The client procedure passes
// main-window events on to the dialog, refreshes its lists when images change and frees the state
// on exit. Settings are read from the profile when the dialog opens and written when it is
// destroyed. The state must exist before the client is registered, because it keeps the slot
// number.
VT_EXPORT int WINAPI rdilClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

namespace flt {

namespace {

constexpr const char* kStateName = "RDILENVPTRLO";

constexpr UINT kStrTitle = 10608;
constexpr UINT kStrSameImage = 10692;

const VtStringEntry kStrings[] = {
    {kStrTitle, "制限付き膨張"},
    {kStrSameImage, "ﾏｽｸには膨張する画像と別の画像を選んで下さい"},
};
const StringTable g_strings(kStrings);

constexpr int kDialogId = 5205;
constexpr int kImageList = 1304;
constexpr int kMaskList = 1305;
constexpr int kFourConnected = 1306;
constexpr int kEightConnected = 1307;
constexpr int kIterationsField = 1308;
constexpr int kThresholdField = 1309;

constexpr LPCSTR kIniSection = "RDILLIB";
constexpr LPCSTR kPlacementSection = "Filter";
constexpr LPCSTR kPlacementKey = "RDilWinPos";
constexpr LPCSTR kModuleName = "VTFLT32.DLL";
constexpr int kMenuNumber = 103;

using namespace vtutil::styles;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(5);

// The order matters for the keyboard: the eight-connected button opens a group with WS_GROUP and
// the run button starts the next one, so the arrow keys stay within the two connectivity buttons.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "膨張する画像:", kLabel, 0, 8, 8, 70, 10},
    {kImageList, "COMBOBOX", "", kList | WS_GROUP, 0, 80, 6, 120, 80},
    {-1, "STATIC", "ﾏｽｸ画像:", kLabel, 0, 8, 26, 70, 10},
    {kMaskList, "COMBOBOX", "", kList | WS_GROUP, 0, 80, 24, 120, 80},
    {kThresholdField, KSEDIT_CLASS, "ﾏｽｸのしきい値 (%)", kNumber | WS_GROUP, 0, 8, 44, 192, 14},
    {kIterationsField, KSEDIT_CLASS, "繰り返し回数", kNumber | WS_GROUP, 0, 8, 62, 192, 14},
    {kEightConnected, "BUTTON", "8 連結", kRadio | WS_GROUP, 0, 16, 92, 80, 11},
    {kFourConnected, "BUTTON", "4 連結", kRadio, 0, 104, 92, 80, 11},
    {IDOK, "BUTTON", "実行", kDefault | WS_GROUP, 0, 84, 116, 56, 14},
    {IDCANCEL, "BUTTON", "閉じる", kButton, 0, 144, 116, 56, 14},
    // Last, so that the frame lies under the buttons it holds.
    {-1, "BUTTON", "連結", WS_VISIBLE | BS_GROUPBOX, 0, 8, 80, 192, 30},
};

const VtDlgTemplate kTemplate = {"DLG_RDIL", kDialogId, "制限付き膨張", kModeless, 40, 40, 208, 138, kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const DialogTemplates g_template {&kTemplate};

// ---- State -------------------------------------------------------------------------------

RstrDilateToolState* findState(HWND app)
{
    return FindState<RstrDilateToolState>(app, kStateName);
}

RstrDilateToolState* getOrCreateState(HWND app)
{
    return FindOrCreateState<RstrDilateToolState>(app, kStateName, [](RstrDilateToolState& s) {
        // -1 means no client slot is held; registerClient and ReleaseRDilState both test for it.
        s.clientSlot = -1;
        s.progress = nullptr;
        s.record = nullptr;
    });
}

RstrDilateSettings defaults()
{
    RstrDilateSettings r {};
    r.threshold = 50;
    r.iterations = 1;
    // Type 0 is eight-connected and type 2 four-connected; ApplyRstrDilate refuses other values.
    r.type = 0;
    return r;
}

// The values already in r serve as the defaults for missing keys, so the caller fills it first.
// Without a profile path r stays as it was.
void readSettings(HWND app, RstrDilateSettings& r)
{
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return;
    const int type = static_cast<int>(GetPrivateProfileInt(kIniSection, "DilationType", r.type, ini.c_str()));
    const int iterations = static_cast<int>(GetPrivateProfileInt(kIniSection, "Iterations", r.iterations, ini.c_str()));
    const int threshold = static_cast<int>(GetPrivateProfileInt(kIniSection, "Threshold", r.threshold, ini.c_str()));
    // Values outside the fields' ranges (a hand-edited file) fall back to
    // the nearest allowed value.
    r.type = static_cast<uint16_t>(type == 2 ? 2 : 0);
    // Clamping comes before the narrowing to 16 bits: 70000 becomes 65535, where a bare cast would
    // give 4464.
    r.iterations = static_cast<uint16_t>(std::clamp(iterations, 1, 65535));
    r.threshold = static_cast<uint16_t>(std::clamp(threshold, 1, 100));
}

// Only the three numbers are stored. The image and mask are window handles, which mean nothing in
// a later session.
void writeSettings(HWND app, const RstrDilateSettings& r)
{
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return;
    pfx::WriteProfileInt(ini, kIniSection, "DilationType", r.type);
    pfx::WriteProfileInt(ini, kIniSection, "Iterations", r.iterations);
    pfx::WriteProfileInt(ini, kIniSection, "Threshold", r.threshold);
}

// Does nothing once a slot is held, so the dialog and the macro commands can call it freely; while
// the slot is -1, each call tries again.
void registerClient(RstrDilateToolState& s)
{
    if (s.clientSlot == -1)
        s.clientSlot = RegisterClient(s.app, &rdilClientProc);
}

// ---- Dialog helpers --------------------------------------------------------------------------

// Fills one list and selects the record's window; when that window is not
// listed the image list takes the first window and the mask list the
// second (none when there are fewer).
void fillList(HWND dialog, int id, HWND app, HWND& window)
{
    FillWindowList(dialog, id, app, pfx::ImageWindowHandles(app), id == kImageList ? 0 : 1, window);
}

void showValues(HWND dialog, const RstrDilateSettings& r)
{
    SetFieldValue(dialog, kThresholdField, r.threshold);
    SetFieldValue(dialog, kIterationsField, r.iterations);
    CheckDlgButton(dialog, kFourConnected, r.type == 2 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kEightConnected, r.type == 2 ? BST_UNCHECKED : BST_CHECKED);
}

bool anyImageWindow(HWND app)
{
    return pfx::ImageWindowCount(app) > 0 || ActiveWindow(app) != nullptr;
}

void refillLists(HWND dialog, RstrDilateToolState& s)
{
    RstrDilateSettings& r = *s.record;
    // Clearing the mask lets its list fall back to the second window, while the image choice is
    // kept if it is still listed. A caller that wants a certain mask must set it afterwards and
    // fill that list again, as the macro command does.
    r.mask = nullptr;
    fillList(dialog, kImageList, s.app, r.image);
    fillList(dialog, kMaskList, s.app, r.mask);
}

} // namespace

// ---- The dilation -------------------------------------------------------------------------

RstrDilateToolState* FindRDilState(HWND app)
{
    return findState(app);
}

RstrDilateToolState* GetOrCreateRDilState(HWND app)
{
    return getOrCreateState(app);
}

void ReleaseRDilState(HWND app)
{
    RstrDilateToolState* s = findState(app);
    if (!s)
        return;
    if (s->record) {
        if (s->record->dialog && IsWindow(s->record->dialog))
            DestroyWindow(s->record->dialog);
        // DestroyWindow runs the dialog's WM_DESTROY before it returns. If the cleanup callback
        // there has already deleted the record, the pointer is null and this delete does nothing;
        // otherwise the record is freed here.
        delete s->record;
        s->record = nullptr;
    }
    if (s->clientSlot != -1)
        pfx::Request(app, REQ_UNREGISTER_CLIENT, s->clientSlot);
    s->clientSlot = -1;
    // Comes last, because s points into the block and the slot number is read from it above.
    DestroyStateBlock(app, kStateName);
}

// Checks the settings, measures the target area, saves the undo state, dilates one image or a
// range of frames, then records and reports. The settings come from r and not from the open
// record, so a macro can run without a dialog; s supplies the main window and the progress
// callback. A null dialog suppresses the message boxes but not the returned codes.
int ApplyRstrDilate(const RstrDilateSettings& r, RstrDilateToolState& s, HWND dialog, RDilOutcome* outcome)
{
    RDilOutcome local;
    // A local stands in for a missing outcome, so the code below can write to out without testing
    // it.
    RDilOutcome& out = outcome ? *outcome : local;
    out = RDilOutcome {};
    const HWND app = s.app;
    const std::string title = Text(kStrTitle);
    const CORIMG image = WindowImage(app, r.image);
    const CORIMG mask = WindowImage(app, r.mask);
    // The recorded statement names the mask by document ID, which the macro command turns back
    // into a window; -1 stands for no mask.
    const LRESULT maskDocId = r.mask ? pfx::Request(app, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(r.mask)) : -1;

    // Meant for the checks before the work starts: it closes no area and ends no progress, so it
    // must not be used once an area is open.
    auto fail = [&](UINT textId, int code) {
        if (dialog)
            Message(app, dialog, textId, MB_OK | MB_ICONEXCLAMATION);
        out.result = code;
        return code;
    };
    if (image < 0)
        return fail(kStrSourceError, -985);
    // The target's own pixels as the mask would change under the dilation
    // while it reads them: a mask must be another image.
    if (mask >= 0 && mask == image)
        return fail(kStrSameImage, -7);
    // Checked again here because values from the dialog's fields arrive in the record without a
    // range test.
    if (r.threshold < 1 || r.threshold > 100 || r.iterations < 1 || (r.type != 0 && r.type != 2))
        return fail(kStrSourceError, -7);

    // The area: the image's AOI, or the mask's while the image has none.
    pfx::Request(app, REQ_GET_AOI, 0);
    bool borrowed = false;
    if (mask >= 0 && !OpxAoiGetImageAoi(image)) {
        if (AOISHAPE maskAoi = OpxAoiGetImageAoi(mask)) {
            OpxAoiSetImageAoi(image, maskAoi);
            borrowed = true;
        }
    }
    CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // The loan ends as soon as the open has been tried, whether it worked or not, so the early
    // return below cannot leave the mask's shape attached to the image.
    if (borrowed)
        OpxAoiSetImageAoi(image, nullptr);
    if (!area)
        return fail(kStrSourceError, -998);
    // Decides whether the undo state of a frame range is limited to the rectangle or covers whole
    // frames.
    const bool shaped = OpxAoiGetAreaShape(area) != nullptr;
    RECT rect {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);

    COR_FRAME_RANGE range {};
    CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range);
    // A range that is switched off or empty leads to the single-area path.
    const bool frames = range.on != 0 && range.count > 0;
    int count = 1;
    int maskFirst = 0;
    int divisor = 1;
    bool progressBegun = false;
    if (frames) {
        // This area served only to measure the rectangle and the shape; in a range, the loop opens
        // and closes an area for each frame.
        OpxAoiCloseArea(area);
        area = nullptr;
        // The mask's frames: its working range when on, else all its frames.
        int maskCount = 1;
        if (mask >= 0) {
            COR_FRAME_RANGE maskRange {};
            CorImgControl(mask, COR_CTL_FRAME_RANGE, 0, 0, &maskRange);
            if (maskRange.on && maskRange.count > 0) {
                maskFirst = maskRange.first;
                maskCount = maskRange.count;
            } else {
                LONG n = 1;
                CorImgControl(mask, COR_CTL_FRAME_COUNT, 0, 0, &n);
                maskCount = std::max<LONG>(n, 1);
            }
        }
        // Frames are paired one to one, so the shorter side decides: 10 image frames against 4
        // mask frames give 4 passes. The requested number stays 10, which makes the shortfall line
        // after the loop appear.
        count = std::min<int>(range.count, maskCount);
        out.requested = range.count;
        // Keeps the progress range below 32000: 31999 frames use divisor 1, while 32000 frames use
        // divisor 2 and a range of 16000.
        divisor = count >= 32000 ? count / 32000 + 1 : 1;
        if (s.progress) {
            progressStep(s.progress, PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(title.c_str()));
            progressStep(s.progress, PROGRESS_RANGE, 0, count / divisor, 0);
            progressBegun = true;
        }
        // Saved before the first frame is touched and limited to the frames that have a partner in
        // the mask. The -1 stands where RangeCopy puts its image handle, so no ready copy is given
        // here.
        FrameUndoRequest undo {
            r.image, FRAME_UNDO_CHANGED, title.c_str(), -1, range.first, count, shaped ? &rect : nullptr};
        pfx::Request(app, REQ_SAVE_UNDO_KIND, reinterpret_cast<LPARAM>(&undo));
    } else {
        out.requested = 1;
        SaveUndoRequest undo {title.c_str(), rect, r.image};
        pfx::Request(app, REQ_SAVE_UNDO, reinterpret_cast<LPARAM>(&undo));
    }

    char statement[128];
    // The third argument is a flag, not the type: type 0 is written as 1 and type 2 as 0. Mask
    // document 3 with threshold 50, eight-connected, one iteration gives VtFltRstrDilate(3, 50, 1,
    // 1).
    std::snprintf(statement, sizeof statement, "VtFltRstrDilate(%d, %d, %d, %d)", static_cast<int>(maskDocId),
        r.threshold, r.type == 0 ? 1 : 0, r.iterations);
    OPXPROGRESS progress {s.progress, title.c_str()};
    bool loopFailed = false;
    bool maskFailed = false;
    int lastResult = 0;
    for (int i = 0; i < count; ++i) {
        CORAREA target = area;
        if (frames) {
            // A borrowed AOI is lent again for each frame's open.
            AOISHAPE lent = borrowed ? OpxAoiGetImageAoi(mask) : nullptr;
            if (lent)
                OpxAoiSetImageAoi(image, lent);
            // Each frame is opened over the rectangle measured before the loop, the same one the
            // undo request and the mask use.
            target = OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, &rect, range.first + i);
            if (lent)
                OpxAoiSetImageAoi(image, nullptr);
            if (!target) {
                loopFailed = true;
                break;
            }
        }
        // The mask over the target's rectangle: its own AOI, or a
        // rectangle of that size.
        CORAREA maskArea = nullptr;
        // Without a usable mask maskArea stays null, and the first pass ends the loop with the
        // mask error.
        if (mask >= 0) {
            // Image frame range.first + i goes with mask frame maskFirst + i: with firsts 2 and 5,
            // the third pass pairs frames 4 and 7. The -1 selects the plain open for a single
            // image.
            const int maskFrame = frames ? maskFirst + i : -1;
            AOISHAPE temporary = nullptr;
            if (!OpxAoiGetImageAoi(mask)) {
                temporary = OpxAoiCreate(&rect, 1, AOI_KIND_RECT);
                OpxAoiSetImageAoi(mask, temporary);
            }
            maskArea = maskFrame >= 0 ? OpxAoiOpenFrameArea(mask, COR_ACCESS_READ, &rect, maskFrame)
                                      : OpxAoiOpenArea(mask, COR_ACCESS_READ, &rect);
            // Detached before it is freed, so the mask is not left pointing at a freed shape.
            if (temporary) {
                OpxAoiSetImageAoi(mask, nullptr);
                OpxAoiFree(temporary);
            }
        }
        if (!maskArea) {
            // For a single image target is area itself, which is closed after the loop; closing it
            // here too would close it twice.
            if (frames)
                OpxAoiCloseArea(target);
            loopFailed = true;
            maskFailed = true;
            break;
        }
        // Only one side drives the progress: over a range the loop steps it frame by frame, and
        // for a single image the dilation gets the callback.
        lastResult = OpxFltRstrDilate(
            target, maskArea, r.threshold, r.type, r.iterations, frames || !s.progress ? nullptr : &progress);
        OpxAoiCloseArea(maskArea);
        ++out.processed;
        if (frames) {
            OpxAoiCloseArea(target);
            // A nonzero answer ends the loop without setting loopFailed, so a stop asked for by
            // the callback does not count as an error. The frames already dilated stay as they
            // are.
            if (progressStep(s.progress, PROGRESS_STEP, (i + 1) / divisor, 0, 0) != 0)
                break;
        }
    }
    // A run that ended before its first dilation leaves no line in the macro.
    if (out.processed > 0) {
        pfx::Record(app, statement, MACRO_KIND_RESULT);
        out.recorded = true;
    }
    if (frames && out.processed < out.requested) {
        char line[96];
        std::snprintf(line, sizeof line, "%d of %d frames dilated", out.processed, out.requested);
        OutputLine(app, line);
    }
    if (!frames) {
        pfx::Request(app, REQ_DISCARD_UNDO, 0);
        OpxAoiCloseArea(area);
    }
    if (loopFailed || lastResult != 0) {
        const bool sourceFailed = loopFailed && !maskFailed;
        if (dialog)
            Message(app, dialog, sourceFailed ? kStrSourceError : kStrSecondError, MB_OK | MB_ICONEXCLAMATION);
        // A mask that could not be opened takes precedence, then the dilation's own code; -998 is
        // left for a target frame that could not be opened.
        out.result = maskFailed ? -985 : (lastResult != 0 ? lastResult : -998);
    } else {
        // rect is inclusive while InvalidateRect takes exclusive right and bottom edges, hence the
        // added 1: columns 0 to 99 give the points 0 and 100, and the last column is redrawn too.
        POINT imagePoints[2] = {{rect.left, rect.top}, {rect.right + 1, rect.bottom + 1}};
        POINT windowPoints[2] = {};
        PointListRequest points {r.image, imagePoints, windowPoints, 2};
        pfx::Request(app, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&points));
        RECT changed {windowPoints[0].x, windowPoints[0].y, windowPoints[1].x, windowPoints[1].y};
        if (r.image && IsWindow(r.image))
            InvalidateRect(r.image, &changed, FALSE);
        out.result = 0;
    }
    // The flag pairs this with PROGRESS_BEGIN on failed runs as well; the early returns all lie
    // before the progress starts.
    if (progressBegun)
        progressStep(s.progress, PROGRESS_END, 0, 0, 0);
    return out.result;
}

// ---- Opening and closing ---------------------------------------------------------------

int OpenRstrDilateTool(HWND app, ProgressCallback callback)
{
    RstrDilateToolState* s = getOrCreateState(app);
    if (!s)
        return -1;
    // Stored before the test for an open dialog, so a dialog that is already up uses the new
    // callback too. Every path returns -1, success included, so the result does not tell whether a
    // dialog was opened.
    s->progress = callback;
    if (s->record) {
        if (s->record->dialog && IsWindow(s->record->dialog))
            SetActiveWindow(s->record->dialog);
        return -1;
    }
    auto* record = new (std::nothrow) RstrDilateSettings(defaults());
    if (!record)
        return -1;
    readSettings(app, *record);
    // Must be attached before the dialog is created, because WM_INITDIALOG runs inside
    // CreateDialogParam and fills the record.
    s->record = record;
    const HWND dialog = CreateDialogParam(Module(), "DLG_RDIL", app, &dlgRDil, reinterpret_cast<LPARAM>(s));
    if (!dialog) {
        // A record left behind would make the next call take the tool for open and never create a
        // dialog.
        delete s->record;
        s->record = nullptr;
        return -1;
    }
    pfx::Record(app, "VtFltRstrDilateShow(1)", MACRO_KIND_CONFIRM);
    registerClient(*s);
    return -1;
}

// Does nothing without a record. The record is not deleted here but in the dialog's WM_DESTROY.
void CloseRstrDilateDialog(RstrDilateToolState& s)
{
    if (s.record)
        CloseToolDialog(s.record->dialog, s.app, kPlacementSection, kPlacementKey);
}

} // namespace flt

using namespace flt;

// ---- The client procedure ---------------------------------------------------------------

// Declared through the tool kit: nothing leaves it by exception.
PFX_CLIENT_PROC_BODY(rdilClientProc)
{
    const HWND app = ClientMainWindow(window);
    RstrDilateToolState* s = findState(app);
    if (!s)
        return 0;
    // The handle is still null between the making of the record and WM_INITDIALOG, so the cases
    // below test the dialog and not just the record.
    const HWND dialog = s->record ? s->record->dialog : nullptr;
    switch (event) {
    case WM_ENABLE:
        if (dialog)
            EnableWindow(dialog, static_cast<BOOL>(wParam));
        break;
    case WM_SYSCOLORCHANGE:
        if (dialog)
            SendMessage(dialog, WM_SYSCOLORCHANGE, wParam, lParam);
        break;
    case 546:
    case TE_IMAGE_CLOSED:
        if (!dialog)
            break;
        if (event == 546 && window == reinterpret_cast<HWND>(wParam))
            break;
        // With no image window left there is nothing to dilate, so the run button is disabled.
        EnableWindow(GetDlgItem(dialog, IDOK), anyImageWindow(s->app));
        // Event 546 moves the image choice to the active window, while a closed image leaves the
        // choice alone as long as its window is still listed.
        if (event == 546)
            s->record->image = ActiveWindow(s->app);
        refillLists(dialog, *s);
        showValues(dialog, *s->record);
        break;
    case TE_APP_EXIT:
        // This destroys the block s points to, so nothing after it may use s.
        ReleaseRDilState(app);
        break;
    case TE_CLOSE_TOOLS:
        // Destroying the window is enough: its WM_DESTROY saves the settings and frees the record.
        if (dialog)
            DestroyWindow(dialog);
        break;
    case TE_HELP_CONTEXT:
        if (dialog && lParam)
            *reinterpret_cast<int*>(lParam) = kRDilHelpContext;
        break;
    default:
        break;
    }
    return 0;
}

// ---- The dialog ---------------------------------------------------------------------------

PFX_DIALOG_PROC(dlgRDil)
{
    // The state can be null here, so the cases that need it test it first.
    RstrDilateToolState* s = DialogState(dialog, message, lParam, &RstrDilateToolState::record);
    switch (message) {
    case WM_INITDIALOG: {
        if (!s)
            return TRUE;
        RestoreWindowPlacement(dialog, s->app, kPlacementSection, kPlacementKey);
        s->record->dialog = dialog;
        pfx::Request(s->app, REQ_SET_BUSY_CODE, kRDilHelpContext);
        EnableWindow(GetDlgItem(dialog, IDOK), anyImageWindow(s->app));
        // Preselects the active window before the lists are filled, because refillLists tries to
        // keep the image already in the record.
        if (!s->record->image)
            s->record->image = ActiveWindow(s->app);
        refillLists(dialog, *s);
        const HWND threshold = GetDlgItem(dialog, kThresholdField);
        const HWND iterations = GetDlgItem(dialog, kIterationsField);
        // The limits are passed as pointers to doubles. Both fields share low, and high is reused,
        // so the threshold's messages must be sent before it changes to 65535.
        double low = 1, high = 100;
        SendMessage(threshold, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
        SendMessage(threshold, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
        // Three characters hold the largest threshold, 100, as five hold 65535 for the iterations
        // below.
        SendMessage(threshold, KSM_SETLIMITTEXT, 3, 0);
        high = 65535;
        SendMessage(iterations, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
        SendMessage(iterations, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
        SendMessage(iterations, KSM_SETLIMITTEXT, 5, 0);
        showValues(dialog, *s->record);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (s && LOWORD(wParam) != WA_INACTIVE)
            FrontToolDialog(dialog, s->app, s->clientSlot);
        return FALSE;
    case WM_SYSCOLORCHANGE:
        // Windows sends this message to top-level windows only, so the dialog passes it on to its
        // edit fields.
        SendDlgItemMessage(dialog, kThresholdField, WM_SYSCOLORCHANGE, wParam, lParam);
        SendDlgItemMessage(dialog, kIterationsField, WM_SYSCOLORCHANGE, wParam, lParam);
        return TRUE;
    case WM_COMMAND: {
        if (!s || !s->record)
            return FALSE;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        RstrDilateSettings& r = *s->record;
        switch (id) {
        case IDOK:
            // The result can be ignored: with the dialog passed in, failures are shown in a
            // message box. The dialog stays open for another run.
            ApplyRstrDilate(r, *s, dialog, nullptr);
            ReleaseMacroWait(s->app);
            pfx::Request(s->app, REQ_REDRAW_WINDOW, 0);
            SaveWindowPlacement(dialog, s->app, kPlacementSection, kPlacementKey);
            return TRUE;
        case IDCANCEL:
            CloseRstrDilateDialog(*s);
            return TRUE;
        case kImageList:
        case kMaskList:
            if (code == CBN_SELCHANGE) {
                // Each item carries its window handle as item data. Without a selection the index
                // is negative and the choice becomes null.
                const LRESULT item = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
                const HWND chosen = item >= 0 ? reinterpret_cast<HWND>(
                                        SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(item), 0))
                                              : nullptr;
                (id == kImageList ? r.image : r.mask) = chosen;
            }
            return TRUE;
        case kFourConnected:
        case kEightConnected:
            // Only the button that is now checked sets the type, so a notification from the other
            // one cannot overwrite it.
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                r.type = static_cast<uint16_t>(id == kFourConnected ? 2 : 0);
            return TRUE;
        case kIterationsField:
        case kThresholdField:
            if (code == KSN_SPINRELEASED || code == KSN_EDITEND) {
                const double value = FieldValue(dialog, id);
                // The fraction is dropped and the low 16 bits are kept: 12.7 becomes 12. Going
                // through long avoids a direct conversion from double to 16 bits, which is
                // undefined for values that do not fit.
                const auto v = static_cast<uint16_t>(static_cast<long>(value) & 0xFFFF);
                (id == kIterationsField ? r.iterations : r.threshold) = v;
            }
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_CLOSE:
        // Without a state there is no record to close through, so the window is destroyed
        // directly.
        if (s)
            CloseRstrDilateDialog(*s);
        else
            DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        if (s && s->record) {
            // Must come before EndToolDialog, whose callback deletes the record these values are
            // read from.
            writeSettings(s->app, *s->record);
            EndToolDialog(dialog, s->app, kPlacementSection, kPlacementKey, "VtFltRstrDilateShow(0)", [s] {
                delete s->record;
                s->record = nullptr;
            });
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- Macro commands -------------------------------------------------------------------------

namespace {

// A missing argument reads as 0, so VtFltRstrDilateShow without arguments closes the dialog.
LONG_PTR argument(const MacroCall& call, int i)
{
    return call.request && i < call.request->argCount && i < MACRO_MAX_ARGS ? call.request->values[i] : 0;
}

} // namespace

LONG vtflt32::serveVtFltRstrDilateShow(const MacroCall& call)
{
    RstrDilateToolState* s = getOrCreateState(call.mainWindow);
    if (!s)
        return -7;
    // The client's exit event frees the state the command made.
    registerClient(*s);
    // Only the low 16 bits count, so 65536 also reads as 0.
    const int show = static_cast<int16_t>(argument(call, 0) & 0xFFFF);
    if (show == 0)
        CloseRstrDilateDialog(*s);
    return 0;
}

// Dilates the image of the active window with the arguments in the order ApplyRstrDilate records
// them: mask document ID, threshold, connectivity flag, iterations. Returns -6 without an active
// window and -7 for arguments that cannot be used; otherwise the dilation's error code or, at the
// end, a document ID.
LONG vtflt32::serveVtFltRstrDilate(const MacroCall& call)
{
    const HWND app = call.mainWindow;
    RstrDilateToolState* s = getOrCreateState(app);
    if (!s)
        return -7;
    registerClient(*s);
    if (!call.request || call.request->argCount < 4)
        return -7;
    // A call without its own callback keeps the one stored earlier.
    if (call.progress)
        s->progress = *call.progress;
    RstrDilateSettings command = defaults();
    command.image = ActiveWindow(app);
    if (!command.image)
        return -6;
    const LONG maskDocId = static_cast<LONG>(argument(call, 0));
    command.mask = reinterpret_cast<HWND>(pfx::Request(app, REQ_WINDOW_BY_DOC_ID, maskDocId));
    command.threshold = static_cast<uint16_t>(argument(call, 1) & 0xFFFF);
    // Reverses the recorded flag: any nonzero value gives type 0, eight-connected, and 0 gives
    // type 2.
    command.type = static_cast<uint16_t>(argument(call, 2) != 0 ? 0 : 2);
    command.iterations = static_cast<uint16_t>(argument(call, 3) & 0xFFFF);
    // Tested before the template branch, so no dialog is opened for a mask that cannot be used.
    if (!command.mask || WindowImage(app, command.mask) < 0)
        return -7;
    if (command.threshold < 1 || command.threshold > 100 || command.iterations < 1)
        return -7;

    bool perform = true;
    if (pfx::TemplateRunning(app)) {
        // A dialog that was already open keeps its values and stays open; one that appears through
        // the menu command is filled from the arguments and closed after the wait.
        const bool wasOpen = s->record && s->record->dialog && IsWindow(s->record->dialog);
        FindMenuCommandRequest find {kModuleName, static_cast<uint16_t>(kMenuNumber)};
        const LRESULT menuCommand = pfx::Request(app, REQ_FIND_MENU_COMMAND, reinterpret_cast<LPARAM>(&find));
        // Sent and not posted, so a dialog opened by the command already exists when the next test
        // looks for it.
        if (menuCommand > 0)
            SendMessage(app, WM_COMMAND, static_cast<WPARAM>(menuCommand), 0);
        if (!wasOpen && s->record && s->record->dialog) {
            const HWND dialog = s->record->dialog;
            // The command carries no dialog handle, so copying it over the record would clear the
            // handle needed to close the dialog; it is kept aside and put back.
            const HWND keep = dialog;
            *s->record = command;
            s->record->dialog = keep;
            refillLists(dialog, *s);
            // refillLists has cleared the mask and may have picked another window, so the
            // command's mask is set again and its list refilled.
            s->record->mask = command.mask;
            fillList(dialog, kMaskList, app, s->record->mask);
            showValues(dialog, *s->record);
        }
        const bool answer = WaitForUser(app, kStrSelectOperation);
        if (!wasOpen)
            CloseRstrDilateDialog(*s);
        perform = answer;
    }
    if (perform) {
        // With no dialog passed, a failure reaches the macro as a return code and no message box
        // interrupts it.
        const int result = ApplyRstrDilate(command, *s, nullptr, nullptr);
        // An image or a mask that cannot be read is, to the macro, a
        // document that names no usable image.
        if (result == -985) {
            std::fprintf(stderr, "Filters: VtFltRstrDilate: the image or the mask cannot be read (-7)\n");
            return -7;
        }
        if (result != 0)
            return result;
    }
    pfx::Request(app, REQ_REDRAW_WINDOW, 0);
    return static_cast<LONG>(pfx::Request(app, REQ_WINDOW_DOC_ID, 0));
}
