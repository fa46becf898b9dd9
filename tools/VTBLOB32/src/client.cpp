// The tool's client procedure: image-window events, picking objects, the
// object popup, the end of a range selection, closing and exit.
//
// Registered once, bound to no window (type 1), so it sees the events of
// every image window.  Results are 0 unless an event says otherwise: a 1
// claims the event, and the image window then does not act on it itself.
#include "blob.h"

#include "kspfx/host.h"
#include "kspfx/toolevent.h"

#include "vtproto/apprequest.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace blob {

namespace {

// Commands of the object popup (menu 109) and the split or draw dialog.
constexpr UINT kCmdRestoreObject = 15005;
constexpr UINT kCmdExcludeObject = 15006;
constexpr UINT kCmdObjectInfo = 15007;
constexpr UINT kSplitActivated = 876;
constexpr UINT kSplitDeactivated = 877;
constexpr UINT kSplitEndLine = 741;
constexpr UINT kSplitImageChanged = 8007;
constexpr WORD kRelayRightButtonUp = 517;
constexpr int kHelpTopic = 54;
constexpr UINT kStrPopupTitle = 20103;

// The relayed event of TE_RELAY_A: a 16-bit code in the first word, then
// its wParam and lParam (for TE_DRAW_OVERLAY the device context).
struct RelayRecord {
    LONG code;
    LONG wParam;
    LPARAM lParam;
};

void toSplitDialog(UINT command, LPARAM lParam, bool post)
{
    HWND dialog = tool().splitDialog;
    if (!dialog || !IsWindow(dialog))
        return;
    if (post)
        PostMessage(dialog, WM_COMMAND, command, lParam);
    else
        SendMessage(dialog, WM_COMMAND, command, lParam);
}

void closeMainWindow()
{
    HWND main = tool().mainWindow;
    if (main && IsWindow(main))
        SendMessage(main, WM_CLOSE, 0, 0);
}

// ---- Picking -------------------------------------------------------------------------

// A left click (or double click) on an image window; lParam -1 stands for
// the selected object.
void pick(HWND window, bool doubleClick, LPARAM lParam)
{
    Tool& t = tool();
    if (t.rangeSelection || t.hideMode || !activeRecord())
        return;
    LONG object = t.selObject;
    LONG range = t.selRange;
    if (lParam != -1) {
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        range = 0;
        object = HitTestObjects(window, x, y, &range);
        if (object < 0)
            return;
    }
    t.selObject = object;
    t.selRange = range;
    if (t.objectWindow && IsWindow(t.objectWindow))
        RefreshObjectWindow();
    else if (doubleClick)
        OpenObjectWindow(object, range);
    if (t.pickWaiting) {
        t.pickedObject = object;
        t.pickedRange = range;
        t.pickWaiting = false;
        SendMessage(t.app, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
    }
}

// ---- The object popup ----------------------------------------------------------------

// Menu 109 for an object with the flag word `flags`: restore only for an
// object the user excluded (and no filter rejected), exclude only for one
// that is not excluded by the user or is rejected by a filter.
HMENU objectMenu(LONG flags)
{
    const bool excluded = (flags & OPXBLB_FLAG_EXCLUDED) != 0;
    const bool filtered = (flags & OPXBLB_FLAG_FILTERED) != 0;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    AppendMenu(menu, MF_STRING | (!excluded || filtered ? MF_GRAYED : 0), kCmdRestoreObject, "オブジェクトを戻す");
    AppendMenu(menu, MF_STRING | (excluded && !filtered ? MF_GRAYED : 0), kCmdExcludeObject, "オブジェクトを除外");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, kCmdObjectInfo, "オブジェクト情報...");
    return menu;
}

int objectPopup(HWND window, LPARAM lParam)
{
    Tool& t = tool();
    if (t.splitDialog && IsWindow(t.splitDialog)) {
        SendMessage(t.splitDialog, WM_COMMAND, kSplitEndLine, 0);
        return 1;
    }
    CountState* record = activeRecord();
    if (t.rangeSelection || !record || FindWindow(nullptr, "Outline"))
        return 0;
    LONG object = 0;
    LONG range = 0;
    if (lParam != -1) {
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        object = HitTestObjects(window, x, y, &range);
        if (object < 0)
            return 0;
    }
    if (range < 0 || range >= kRanges || !validSet(record->sets[range]))
        return 0;
    t.selObject = object;
    t.selRange = range;
    LONG flags = 0;
    OpxBlbObjectAttr(record->sets[range], 7, object, 0, &flags);
    HMENU menu = objectMenu(flags);
    if (!menu)
        return 0;
    const std::string title = text(kStrPopupTitle);
    POINT cursor {};
    GetCursorPos(&cursor);
    PopupRequest popup {window, reinterpret_cast<UINT_PTR>(menu), title.c_str(), cursor.x, cursor.y};
    pfx::Request(tool().app, REQ_ZOOM_MENU, reinterpret_cast<LPARAM>(&popup));
    // The image window's context menu takes ours with it when it goes.
    if (IsMenu(menu))
        DestroyMenu(menu);
    return 1;
}

// ---- The end of the range selection --------------------------------------------------

bool colourType(int type)
{
    return type == 3 || type == 8 || type == 9;
}

void recordRanges(const CountState& record, int type)
{
    if (colourType(type))
        return;
    if ((type == 0 || type == 1) && record.rangeCount == 1) {
        char line[96];
        std::snprintf(line, sizeof line, "VtBlbSetRange(%u, %u)", static_cast<unsigned>(record.ranges[0].low[0]),
            static_cast<unsigned>(record.ranges[0].high[0]));
        blob::record(line);
        return;
    }
    for (int i = 0; i < record.rangeCount; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%s(%d) = %s", "vtICal", 2 * i, number(record.ranges[i].low[0], 9).c_str());
        blob::record(line, MACRO_KIND_PLAIN);
        std::snprintf(
            line, sizeof line, "%s(%d) = %s", "vtICal", 2 * i + 1, number(record.ranges[i].high[0], 9).c_str());
        blob::record(line, MACRO_KIND_PLAIN);
    }
    char line[96];
    std::snprintf(line, sizeof line, "VtBlbMultiRanges(%s(0), %d)", "vtICal", static_cast<int>(record.rangeCount));
    blob::record(line);
}

void rangeSelectionEnded(LPARAM senderSlot)
{
    Tool& t = tool();
    t.rangeSelection = false;
    if (t.mainWindow && IsWindow(t.mainWindow))
        ShowWindow(t.mainWindow, SW_SHOW);
    if (senderSlot == t.slot)
        return;
    const CORIMG image = activeImage();
    CountState& record = recordOrDefault();
    const CSegProp* prop = segGetProp(image);
    if (!prop)
        return;
    rangesFromSegmentation(*prop, record);
    if (prop->previewRange == SEG_RANGE_CURRENT)
        record.currentRange = std::clamp<LONG>(prop->currentClass, 0, kRanges - 1);
    if (t.mainWindow)
        RefreshMainWindowControls(t.mainWindow, !hasValidSet(activeRecord()));
    recordRanges(record, imageType(image));
}

// ---- Other events --------------------------------------------------------------------

void imageClosed(HWND window)
{
    const CORIMG image = window == activeWindow() ? activeImage() : windowImage(window);
    if (CountState* record = recordOf(image)) {
        detachRecord(image);
        FreeCountState(record);
    }
    if (pfx::ImageWindowCount(tool().app) <= 1) {
        if (tool().mainWindow && IsWindow(tool().mainWindow))
            closeMainWindow();
        else
            DestroyToolWindows();
    }
}

void applicationExit()
{
    Tool& t = tool();
    if (t.slot >= 0) {
        const int slot = t.slot;
        t.slot = -1;
        pfx::Request(tool().app, REQ_UNREGISTER_CLIENT, slot);
    }
    closeMainWindow();
    // The result windows a macro left open (the main window takes them
    // with it when it is open) go while the tool's code is loaded.
    DestroyToolWindows();
    writeSettings();
    // The program is closing: a later start in this process (as the tests
    // make) begins as a first start does.
    resetToolState();
}

void windowActivated(HWND window, HWND activated)
{
    if (activated != window) {
        toSplitDialog(kSplitDeactivated, reinterpret_cast<LPARAM>(window), false);
        return;
    }
    RefreshToolWindows();
    if (HWND main = tool().mainWindow)
        RefreshMainWindowControls(main, !hasValidSet(recordOf(windowImage(window))));
    toSplitDialog(kSplitActivated, reinterpret_cast<LPARAM>(window), true);
}

void passSysColourChange(WPARAM wParam, LPARAM lParam)
{
    const Tool& t = tool();
    const HWND windows[] = {t.mainWindow, t.objectWindow, t.dataList, t.statistics, t.cluster, t.popDensity,
        t.classesTable, t.rangeStatistics, t.splitDialog, t.histogram, t.scattergram};
    for (HWND w : windows)
        if (w && IsWindow(w))
            SendMessage(w, WM_SYSCOLORCHANGE, wParam, lParam);
}

void paint(HWND window, const RECT* update)
{
    Tool& t = tool();
    if (t.rangeSelection)
        return;
    if (t.previewPainting) {
        PaintRangePreview(window);
    } else {
        DrawAll(window, windowImage(window), update);
    }
    if (t.splitDialog && window == activeWindow())
        toSplitDialog(kSplitActivated, reinterpret_cast<LPARAM>(window), true);
}

// The objects of the window's image drawn into another device context in
// image coordinates, scaled so that they look as they do on the window.
void drawIntoContext(HWND window, HDC dc)
{
    const CORIMG image = windowImage(window);
    CountState* record = recordOf(image);
    if (!record || !dc)
        return;
    const LRESULT zoom = pfx::Request(tool().app, REQ_WINDOW_ZOOM, reinterpret_cast<LPARAM>(window));
    record->drawScale = zoom > 0 ? 1.0f / static_cast<float>(zoom) : static_cast<float>(zoom < 0 ? -zoom : 1);
    tool().externalDc = dc;
    DrawAll(window, image, nullptr);
    tool().externalDc = nullptr;
    record->drawScale = 1.0f;
}

int relayed(HWND window, LPARAM lParam)
{
    if (!lParam)
        return 0;
    const auto* relay = reinterpret_cast<const RelayRecord*>(lParam);
    const WORD code = static_cast<WORD>(relay->code & 0xFFFF);
    if (code == TE_DRAW_OVERLAY) {
        drawIntoContext(window, reinterpret_cast<HDC>(relay->lParam));
        return 0;
    }
    if (code == kRelayRightButtonUp && tool().splitDialog && IsWindow(tool().splitDialog)) {
        toSplitDialog(kSplitEndLine, 0, false);
        return 1;
    }
    return 0;
}

bool aoiRemoved(LPARAM lParam)
{
    if (!lParam)
        return true;
    const RECT* r = reinterpret_cast<const RECT*>(lParam);
    return r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0;
}

int command(HWND window, int flag, WPARAM wParam)
{
    if (flag != 1)
        return 0;
    switch (LOWORD(wParam)) {
    case kCmdRestoreObject:
    case kCmdExcludeObject:
        SetObjectExclusion(3);
        return 0;
    case kCmdObjectInfo:
        pick(window, true, -1);
        return 0;
    default:
        return 0;
    }
}

int clientEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    switch (event) {
    case WM_PAINT:
        if (flag == 1)
            paint(window, reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ENABLE:
        if (HWND main = tool().mainWindow)
            EnableWindow(main, wParam ? TRUE : FALSE);
        return 0;
    case WM_SYSCOLORCHANGE:
        passSysColourChange(wParam, lParam);
        return 0;
    case WM_COMMAND:
        return command(window, flag, wParam);
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        pick(window, event == WM_LBUTTONDBLCLK, lParam);
        return 0;
    case WM_RBUTTONUP:
        return objectPopup(window, lParam);
    case WM_MDIACTIVATE:
        windowActivated(window, reinterpret_cast<HWND>(lParam));
        return 0;
    case TE_IMAGE_CLOSED:
        imageClosed(window);
        return 0;
    case TE_APP_EXIT:
        applicationExit();
        return 0;
    case TE_AOI_CHANGED:
        if (wParam == REQ_SET_AOI && aoiRemoved(lParam))
            toSplitDialog(kSplitEndLine, 0, false);
        return 0;
    case TE_RELAY_A:
        return relayed(window, lParam);
    case TE_RELAY_C:
        rangeSelectionEnded(lParam);
        return 0;
    case TE_IMAGE_CHANGED:
        if (wParam != 1)
            toSplitDialog(kSplitImageChanged, 0, false);
        return 0;
    default:
        return pfx::AnswerCommonEvent(event, lParam, kHelpTopic, closeMainWindow);
    }
}

} // namespace

int ClientEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    return clientEvent(window, flag, event, wParam, lParam);
}

} // namespace blob
