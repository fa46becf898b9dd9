// The client procedure of the measurement task: the tool events, the
// mouse, key and paint messages of the image windows, and the overlay
// notifications, each handed to the rule that serves it.
#include "meastools.h"
#include "measwindow.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdint>

namespace vtmsur {

namespace {

// The record of tool event 2019, directly or relayed in event 2012: the
// 16-bit event, its wParam, the device context.
struct DrawRecord {
    // Of these fields only dc is read here, but code and wParam must stay in front of it so that
    // dc keeps its place in the record the sender lays out.
    LONG code;
    LONG wParam;
    HDC dc;
};

// The record of a relayed event 2012: the 16-bit code and its value.
#pragma pack(push, 1)
struct RelayRecord {
    // Packed to 8 bytes: the code at 0, the filler at 2 and the value at 4. Without pad the value
    // would be read two bytes too early.
    int16_t code;
    int16_t pad;
    int32_t value;
};
#pragma pack(pop)

constexpr int kRelayOutline = 517;
constexpr int kRelayOutlineValue = 66; // the area of interest was set

// Features are drawn unless the display settings turned them off.
bool displayOn(MeasurementTask& task)
{
    // Without a tool state there is no setting to turn the features off, so they count as
    // displayed.
    const ToolState* s = task.state(false);
    return !s || s->displayFeatures;
}

// Tools during which the area-of-interest tool has the mouse.
bool outlineTool(const ToolState* s)
{
    // While this holds, the overlay gets no mouse moves and no cursor requests from this task, and
    // points are neither clamped nor refused beside the image.
    return s && (s->currentTool == kKindTrace || s->currentTool == kKindPolygon || s->currentTool == kKindSpotCount);
}

// The casts to short keep the sign of each 16-bit half: a low word of 0xFFFB gives x = -5, where
// LOWORD alone would give 65531. Drags that leave the window to the left or top need this.
CPoint pointOf(LPARAM lParam)
{
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The image's extent in the window's client coordinates; false when the
// window shows no image.
bool imageInWindow(MeasurementTask& task, RECT& rect)
{
    const CORIMG image = pfx::WindowImage(task.MainWindow(), task.eventWindow);
    WORD size[2] = {};
    if (image < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0)
        return false;
    // The second corner is one past the last pixel, so right and bottom of the result are
    // exclusive. The corners are sorted afterwards, so the rectangle is upright whichever way the
    // conversion orders them.
    POINT corners[2] = {{0, 0}, {static_cast<LONG>(size[0]), static_cast<LONG>(size[1])}};
    MeasurePointConvert(task.eventWindow, corners, 2, TRUE, GOD_WINDOW);
    rect = {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
        std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
    // An empty rectangle counts as no image. This also keeps clampToImage from calling std::clamp
    // with a lower bound above its upper one, which is undefined.
    return rect.right > rect.left && rect.bottom > rect.top;
}

// A creation tool draws on the image only: a press beside it is refused
// with a beep, a drag that leaves it stops at its edge.
bool creating(const ToolState* s)
{
    // A negative currentTool means that no tool is armed. A new tool kind counts as a creation
    // tool unless it is added to these exceptions.
    return s && s->currentTool >= 0 && s->currentTool != kKindWriteValues && !outlineTool(s)
        && s->currentTool != kKindDistance && s->currentTool != kKindLineAngle && s->currentTool != kKindHThickness
        && s->currentTool != kKindVThickness && s->currentTool != kKindCThickness;
}

CPoint clampToImage(MeasurementTask& task, CPoint p)
{
    RECT r {};
    if (creating(task.state(false)) && imageInWindow(task, r)) {
        // The last position allowed is right - 1, as right is exclusive: with an image from 10 to
        // 210, x = 250 becomes 209 and x = 3 becomes 10.
        p.x = std::clamp<LONG>(p.x, r.left, r.right - 1);
        p.y = std::clamp<LONG>(p.y, r.top, r.bottom - 1);
    }
    return p;
}

// The same bounds as in clampToImage: a point that clamping would leave alone is never refused
// here. Without an image in the window nothing is beside it.
bool besideImage(MeasurementTask& task, CPoint p)
{
    RECT r {};
    return creating(task.state(false)) && imageInWindow(task, r)
        && (p.x < r.left || p.y < r.top || p.x >= r.right || p.y >= r.bottom);
}

int onMouse(MeasurementTask& task, UINT event, WPARAM keys, LPARAM at)
{
    if (!displayOn(task))
        return 0;
    CkGraphOverlay* overlay = OverlayOfEventWindow(task);
    if (!overlay)
        return 0;
    const auto flags = static_cast<UINT>(keys);
    // Only the press is tested. A release beside the image goes on, clamped, so that the overlay
    // can finish the drag it began.
    if (event == WM_LBUTTONDOWN && besideImage(task, pointOf(at))) {
        MessageBeep(MB_ICONWARNING);
        // The press is claimed although the overlay never sees it; the 0 returned here becomes 1
        // in RouteEvent.
        task.eventHandled = true;
        return 0;
    }
    const CPoint p = clampToImage(task, pointOf(at));
    const BOOL handled = event == WM_LBUTTONDOWN ? overlay->OnLButtonDown(flags, p) : overlay->OnLButtonUp(flags, p);
    task.eventHandled = handled != FALSE;
    return 0;
}

int onMouseMove(MeasurementTask& task, WPARAM keys, LPARAM at)
{
    if (!displayOn(task))
        return 0;
    CkGraphOverlay* overlay = OverlayOfEventWindow(task);
    if (!overlay)
        return 0;
    const ToolState* s = task.state(false);
    // The overlay gets the clamped point, the rubber band below the point as the mouse gave it.
    // The band is also updated for the outline tools, whose moves the overlay does not get.
    if (!outlineTool(s))
        task.eventHandled = overlay->OnMouseMove(static_cast<UINT>(keys), clampToImage(task, pointOf(at))) != FALSE;
    if (s && s->currentTool >= 0) {
        const CPoint p = pointOf(at);
        RubberBandUpdate(task, POINT {p.x, p.y});
    }
    return 0;
}

int onSetCursor(MeasurementTask& task, WPARAM wParam, LPARAM lParam)
{
    if (!displayOn(task) || outlineTool(task.state(false)))
        return 0;
    CkGraphOverlay* overlay = OverlayOfEventWindow(task);
    if (!overlay)
        return 0;
    // The answer goes back as the result itself and not through eventHandled. The low word of
    // lParam is the hit-test code, the high word the mouse message that caused the request.
    return overlay->OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam)) ? 1 : 0;
}

int onPaint(MeasurementTask& task)
{
    // Painting is done only for the call with flag 1; the same message with another flag draws
    // nothing.
    if (task.eventFlag != 1 || !displayOn(task))
        return 0;
    const HWND window = task.eventWindow;
    CkGraphOverlay* overlay = OverlayOfEventWindow(task);
    if (!overlay || !window)
        return 0;
    // GetDC, unlike BeginPaint, does not validate the update region. Every context obtained here
    // must reach the ReleaseDC below.
    HDC dc = GetDC(window);
    if (!dc)
        return 0;
    overlay->Draw(dc, GOD_WINDOW);
    ReleaseDC(window, dc);
    return 0;
}

int onDrawOverlay(MeasurementTask& task, LPARAM record)
{
    const auto* draw = reinterpret_cast<const DrawRecord*>(record);
    if (!draw || !draw->dc || !displayOn(task))
        return 0;
    // The context belongs to the sender of the record and is not released here. It is drawn in
    // GOD_SCALED mode, whereas onPaint uses GOD_WINDOW.
    if (CkGraphOverlay* overlay = OverlayOfEventWindow(task))
        overlay->Draw(draw->dc, GOD_SCALED);
    return 0;
}

// Returns 1 for a notice that is dealt with, even if nothing had to be done, and 0 for one that is
// not this task's or lacks the object it needs.
int onNotify(MeasurementTask& task, LPARAM record)
{
    if (!record)
        return 0;
    const auto& notice = *reinterpret_cast<const OverlayNotify*>(record);
    ToolState* s = task.state(false);
    if (!s || notice.hdr.hwndFrom != task.eventWindow || !notice.pOverlay
        || !notice.pOverlay->IsOvrKindOf(kOverlayKind))
        return 0;
    // An overlay of the right kind is not enough: it must be the very one that belongs to the
    // event window, or the rules would work on another image's features.
    CkGraphOverlay* overlay = OverlayOfEventWindow(task);
    if (overlay != notice.pOverlay)
        return 0;
    CkGraphObj* object = notice.pObj;
    switch (notice.hdr.code) {
    case OVN_SELECTED:
        if (!object)
            return 0;
        SelectionRule(task, object);
        WindowSelectionChanged(task);
        return 1;
    case OVN_DESELECTED:
        if (!object)
            return 0;
        DeselectionRule(task, object);
        WindowSelectionChanged(task);
        return 1;
    case OVN_CREATED: {
        if (!object)
            return 0;
        // An object the tool made for a feature it makes itself (a spot's
        // outline) is that feature's already.
        const MeasurementDocument* document = DocumentOf(task, overlay);
        if (document && !FeatureOfObject(*document, object))
            CreationRule(task, object);
        return 1;
    }
    case OVN_DELKEY: {
        // Objects with a shape of 30 or more are not deleted by the key, yet the notice is still
        // answered with 1.
        if (!object || object->GetShape() >= 30)
            return 1;
        MeasurementDocument* document = DocumentOf(task, overlay);
        MeasurementFeature* feature = document ? FeatureOfObject(*document, object) : nullptr;
        if (feature) {
            // The index must be taken before DeleteFeature, since afterwards the feature can no
            // longer be looked up. For the feature at index 2 the statement recorded is
            // VtMeasDelete(2).
            const int index = document->IndexOf(feature);
            DeleteFeature(task, *feature, object);
            RecordStatement(task, "VtMeasDelete(" + std::to_string(index) + ")");
        }
        return 1;
    }
    case OVN_MOVED:
    case OVN_HANDLEMOVED:
    case OVN_MOVING:
    case OVN_HANDLEMOVING:
        if (!object || s->currentTool >= 0)
            return 1;
        // The end of a move recomputes only with the option to update on moving.
        if ((notice.hdr.code == OVN_MOVING || notice.hdr.code == OVN_HANDLEMOVING) && !s->options.dragUpdate)
            return 1;
        // OVN_MOVED and OVN_HANDLEMOVED get here whatever dragUpdate says; the rule is given the
        // code so that it can tell the four notices apart.
        MovedRule(task, object, static_cast<int>(notice.hdr.code));
        return 1;
    default:
        return 0;
    }
}

void onActivate(MeasurementTask& task, WPARAM wParam, LPARAM lParam)
{
    const HWND window = task.eventWindow;
    // For WM_MDIACTIVATE lParam is the window being activated, so any other value means that the
    // event window is losing its activation.
    const bool activating = reinterpret_cast<HWND>(lParam) == window;
    CkGraphOverlay* overlay = OverlayOfEventWindow(task);
    ToolState* s = task.state(false);
    if (s) {
        if (!activating) {
            if (s->currentTool == kKindTrace || s->currentTool == kKindPolygon)
                StopBorrowedAoiTool(task);
        } else if (!overlay) {
            // With neither a tool nor the selection arrow armed, an image without an overlay gets
            // none; there is just no current document any more.
            if (s->currentTool < 0 && !s->selectionArrow) {
                task.currentDocument = nullptr;
            } else {
                // The tool armed goes on on the image now active.
                overlay = ActiveOverlay(task, true);
                // Set again after the call, so that ArmTool and the lookup further down start from
                // the window being activated.
                task.eventWindow = window;
                if (overlay)
                    ArmTool(task, false, true, false);
            }
        } else {
            // The document and its calibration are brought up to date before the tool is armed
            // again, so that new measurements start from this image's values.
            task.currentDocument = DocumentOf(task, overlay);
            if (task.currentDocument)
                task.refreshCalibration(*task.currentDocument);
            task.eventWindow = window;
            if (s->currentTool >= 0 || s->selectionArrow)
                ArmTool(task, false, true, false);
        }
        if (activating)
            task.currentWindow = window;
        task.eventWindow = window;
        if (!overlay)
            overlay = OverlayOfEventWindow(task);
    }
    if (overlay && displayOn(task))
        overlay->OnActivateView(activating ? TRUE : FALSE);
    (void)wParam;
}

int onImageClosed(MeasurementTask& task)
{
    // Hiding the tool state sends no events of its own, but the closing
    // window is taken first all the same.
    const HWND closing = task.eventWindow;
    const HWND main = task.MainWindow();
    // Image and window are read before anything is hidden or dropped, as the steps below still
    // need them.
    const CORIMG image = pfx::WindowImage(main, closing);
    // A count of 1 means that the closing window is the last one: the borrowed tool is given back,
    // the collected features are emptied and the task's dialog is hidden.
    if (pfx::ImageWindowCount(main) == 1) {
        if (ToolState* s = task.state(false)) {
            if (s->borrowedAoiTool >= 0)
                StopBorrowedAoiTool(task);
            s->collected.clear();
            s->rubberBand = 0;
        }
        task.OnShowTaskDlg(FALSE);
    }
    if (image >= 0) {
        if (ToolState* s = task.state(false); s && OverlayOfImage(task, image)) {
            // The features going with the image leave nothing collected
            // of them behind.
            const MeasurementDocument* gone = task.documentOf(image);
            // This must come before the image is forgotten, as the document is what tells its
            // features from others. With 3, 8 and 12 collected and only 8 in this document, 3 and
            // 12 remain.
            if (gone)
                std::erase_if(s->collected, [&](int id) { return gone->FindById(id) != nullptr; });
            if (gone && task.currentDocument == gone)
                s->rubberBand = 0;
        }
        // From here on the document looked up above must not be used.
        DropOverlay(task, image);
        task.forgetImage(image);
    }
    if (task.currentWindow == closing)
        task.currentWindow = nullptr;
    return 0;
}

int onRelay(MeasurementTask& task, LPARAM record)
{
    if (!record)
        return 0;
    const auto* relay = reinterpret_cast<const RelayRecord*>(record);
    if (relay->code == kRelayOutline && relay->value == kRelayOutlineValue) {
        OutlineRule(task);
        return 0;
    }
    // The record is read again as a DrawRecord: the low half of its first field lies where the
    // 16-bit code is. The unsigned cast keeps codes above 32767 from turning negative in the
    // comparison.
    if (static_cast<uint16_t>(relay->code) == TE_DRAW_OVERLAY)
        return onDrawOverlay(task, record);
    return 0;
}

} // namespace

int RouteEvent(MeasurementTask& task, HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // The handlers read the event from these fields, so they are filled before the switch.
    // eventHandled is cleared here, or the answer to the previous event would carry over.
    task.eventWindow = window;
    task.eventSlot = slot;
    task.eventFlag = flag;
    task.eventCode = event;
    task.eventWParam = wParam;
    task.eventLParam = lParam;
    task.eventHandled = false;
    const HWND main = task.MainWindow();
    int result = 0;
    switch (event) {
    case WM_MDIACTIVATE:
        onActivate(task, wParam, lParam);
        // Comes after onActivate, which settles the current document that the window is to show.
        WindowDocumentChanged(task);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        result = onMouse(task, event, wParam, lParam);
        break;
    case WM_LBUTTONDBLCLK:
        task.eventHandled = displayOn(task) && DoubleClickRule(task);
        break;
    case WM_MOUSEMOVE:
        result = onMouseMove(task, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        // A right press is claimed only while the left button is held, that is, in the middle of a
        // drag. The release below can also be claimed by RightButtonRule.
        task.eventHandled = (wParam & MK_LBUTTON) != 0;
        break;
    case WM_RBUTTONUP:
        task.eventHandled = (wParam & MK_LBUTTON) != 0;
        if (displayOn(task) && RightButtonRule(task))
            task.eventHandled = true;
        break;
    case WM_SETCURSOR:
        result = onSetCursor(task, wParam, lParam);
        break;
    case WM_PAINT:
        result = onPaint(task);
        break;
    case WM_KEYDOWN:
        // The key is claimed whenever a tool state exists, even if nothing was selected.
        if (wParam == VK_DELETE && task.state(false)) {
            UserDeleteSelected(task);
            task.eventHandled = true;
        }
        break;
    case WM_NOTIFY:
        result = onNotify(task, lParam);
        break;
    case TE_IMAGE_CLOSED:
        result = onImageClosed(task);
        break;
    case TE_RELAY_A:
        result = onRelay(task, lParam);
        break;
    case TE_QUERY_CLOSE_APP:
        // The sender passes a pointer to its answer: 0 is written there to hold up the closing
        // while the templates are busy. Otherwise the answer is left as it is.
        if (!TemplatesIdle(task) && lParam) {
            *reinterpret_cast<int*>(lParam) = 0;
            task.eventHandled = true;
        }
        break;
    case TE_DOC_FILE_IO:
        return 0;
    case TE_DRAW_OVERLAY:
        result = onDrawOverlay(task, lParam);
        break;
    case TE_ACTIVE_INFO_CHANGED:
        // Only marks the task as needing an update, and only if the active image has at least one
        // feature; nothing is recomputed here.
        if (wParam == 1)
            if (const MeasurementDocument* d = task.documentOf(pfx::ActiveImage(main)); d && d->Count() > 0)
                task.needsUpdate = true;
        break;
    case TE_IMAGE_CHANGED:
        // Changes this client reported itself are ignored, or its own work on the image would
        // disarm the tool in use.
        if (ToolState* s = task.state(false); s && static_cast<int>(wParam) != task.GetClientId()
            && !s->suppressToolReset && (s->currentTool >= 0 || s->selectionArrow))
            ResetTool(task);
        break;
    case TE_APP_EXIT:
        // Unregistering comes last, after the state, the overlays and the images are gone, and the
        // direct return keeps the task from being read afterwards.
        task.dropState();
        DropAllOverlays(task);
        task.forgetAllImages();
        task.UnregisterClient();
        return 0;
    case TE_CLOSE_TOOLS:
        task.dropState();
        break;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpContext);
        break;
    default:
        break;
    }
    // A claimed event always answers 1, whatever the handler returned.
    return task.eventHandled ? 1 : result;
}

} // namespace vtmsur
