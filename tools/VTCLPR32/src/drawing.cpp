// Drawing and editing samplers on the image: the toolbar's tools, the
// image window's mouse and keys, the overlay's notifications.
#include "window.h"

#include <ksovr50.h>
#include <kspfx/buttonbar.h>

#include "vtproto/apprequest.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace clpr {

namespace {

// Turns toolbar commands, mouse and key messages of the image window and overlay notices into
// changes of the samplers, and records edits as macro statements. RunToolbarCommand picks a
// drawing tool through ChooseTool, which also remembers it in task.currentTool; RouteImageInput
// then hands mouse messages to the overlay, or serves them itself while the marker tool is on.
// What the overlay did arrives in OverlayNotification, where samplers are created, selected,
// removed and edited. One drag spans several calls, so pressSeen and originDrag in the task and
// g_justCreated carry its state from the press to the release.
constexpr double kPi = 3.141592654;

// The object a tool has just completed: the end of the drag that drew it
// is its creation, no edit of its own.
const CkGraphObj* g_justCreated = nullptr;

// Both circle tools share the ellipse class, so callers pass the tool number along with the class
// to tell them apart. Any other id, kToolSelect and kToolMarker among them, gives null, and
// ChooseTool then sets no drawing class.
const CRuntimeClass* classOfTool(int tool)
{
    switch (tool) {
    case kToolLine:
        return RUNTIME_CLASS(CkGraphObjLine);
    case kToolCwCircle:
    case kToolCcwCircle:
        return RUNTIME_CLASS(CkGraphObjEllipse);
    case kToolPolyline:
        return RUNTIME_CLASS(CkGraphObjPoly);
    default:
        return nullptr;
    }
}

// The other tools of the program told to drop their image tools before the
// caliper takes the mouse (the image-changed event this sends leaves the
// caliper's own tool alone).
void announce(CaliperTask& task)
{
    // The flag is cleared right after the request, so only a handler that runs inside this call
    // sees it.
    task.switchingTool = true;
    pfx::Request(task.MainWindow(), REQ_VIEW_OP_BROADCAST, 0);
    task.switchingTool = false;
}

CaliperImageState* eventState(CaliperTask& task)
{
    // The state belongs to the image of the window the event came from, which need not be the one
    // task.activeState gives. Null is possible and the callers check for it.
    return task.stateOf(pfx::WindowImage(task.MainWindow(), task.EventWindow()), false);
}

// The caliper overlay of the event's image window at the window's zoom,
// while the caliper's window is shown.
CkGraphOverlay* eventOverlay(CaliperTask& task)
{
    // A caliper window that exists but is hidden switches off input to the overlay; with no window
    // at all the overlay is still served.
    if (WindowOf(task, false) && !WindowVisible(task))
        return nullptr;
    CaliperImageState* state = eventState(task);
    CkGraphOverlay* overlay = state ? state->overlay : nullptr;
    // The zoom is set anew for each message, before the handlers convert client points with
    // ClientToDoc.
    if (overlay)
        overlay->SetZoom(pfx::WindowZoomPercent(task.MainWindow(), task.EventWindow()), TRUE);
    return overlay;
}

CPoint clientPoint(LPARAM lParam)
{
    // LOWORD and HIWORD are unsigned. The cast to short restores the sign, so a drag that leaves
    // the window to the left reads 0xFFFF as -1 and not as 65535.
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The selected samplers of the overlay taken away, the last selected first,
// each recorded as its deletion.  How many went.
int deleteSelected(CaliperTask& task, CaliperImageState& state, CkGraphOverlay& overlay)
{
    // The selection is copied first, because each removal below changes the set that GetObjectA
    // counts through.
    std::vector<CkGraphObj*> selected;
    for (int i = 0, n = overlay.GetObjCount(GO_SELECTED); i < n; ++i)
        if (CkGraphObj* o = overlay.GetObjectA(GO_SELECTED, i))
            selected.push_back(o);
    int went = 0;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        // Only the outline of a sampler still in the list counts. Selected objects with another
        // tag or none are passed over and do not add to the result.
        const MarkerTag* tag = TagOf(state, *it);
        if (!tag || tag->kind != MarkerTag::kOutline || state.indexOf(tag->sampler) < 0)
            continue;
        // The delete statement names no sampler, so the macro must select the right one first.
        // With serials 3 and 5 selected in that order and 5 the selected object, the record is
        // delete, select 3, delete, unless the first removal has already made 3 the selected
        // object.
        if (state.selectedObject != *it)
            RecordAction(task, "VtClprSelectSampler(" + std::to_string(tag->sampler->serial) + ")");
        RecordAction(task, "VtClprDeleteSampler()");
        state.selectedObject = *it;
        // The statements are recorded before this call, while the tag and its sampler can still be
        // read for the serial.
        if (SamplerObjectRemoved(task, state, *it, true))
            ++went;
    }
    return went;
}

// The caliper's context menu over the image window: its one popup with
// "move to back", shown by the image window among its own items.
void contextMenu(CaliperTask& task)
{
    CaliperImageState* state = task.activeState(false);
    if (!state || !state->current())
        return;
    // With an overlay, the menu needs the current sampler's outline to be selected. Returning here
    // leaves eventResult at 0, so the right click counts as not taken.
    if (state->overlay && !state->overlay->IsSelected(state->current()->outline))
        return;
    HMENU menu = CreateMenu();
    HMENU popup = CreatePopupMenu();
    // The popup belongs to the menu only once AppendMenu has attached it, so on failure each
    // handle that was made is destroyed by itself.
    if (!menu || !popup) {
        if (menu)
            DestroyMenu(menu);
        if (popup)
            DestroyMenu(popup);
        return;
    }
    AppendMenu(popup, MF_STRING | MF_ENABLED, kCmdMoveToBack, "背面へ移動(&B)");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "キャリパー(&C)");
    char title[50] = {};
    GetMenuString(menu, 0, title, sizeof title - 1, MF_BYPOSITION);
    POINT cursor {};
    GetCursorPos(&cursor);
    PopupRequest request {task.EventWindow(), reinterpret_cast<UINT_PTR>(popup), title, cursor.x, cursor.y};
    pfx::Request(task.MainWindow(), REQ_ZOOM_MENU, &request);
    task.eventResult = 1;
    // The program's menu took the popup with it when it went.
    RemoveMenu(menu, 0, MF_BYPOSITION);
    // RemoveMenu detaches the popup without destroying it, so DestroyMenu on the outer menu would
    // not free it. The test keeps a popup that is already gone from being destroyed twice.
    if (IsMenu(popup))
        DestroyMenu(popup);
    DestroyMenu(menu);
}

void clipboardCommand(CaliperTask& task, int command)
{
    if (command == kCmdPaste) {
        // Asked before the announcement, so that a refusal leaves the other tools as they were.
        if (!MarkersQuestion(task, true))
            return;
        announce(task);
        // The pasted samplers record their own creation, which gives the
        // same samplers again when the macro runs, whatever the clipboard
        // then holds.
        if (CkGraphOverlay* overlay = ActiveOverlay(task, true))
            overlay->EditPaste();
        if (WindowOf(task, false))
            WindowRefreshAll(task, true);
        return;
    }
    announce(task);
    if (CkGraphOverlay* overlay = ActiveOverlay(task, false))
        command == kCmdCut ? overlay->EditCut() : overlay->EditCopy();
    RecordAction(task, command == kCmdCut ? "VtClprClipboard(CLPR_CUT)" : "VtClprClipboard(CLPR_COPY)");
}

} // namespace

// Tool -1 means no tool: nothing is announced, since the caliper gives the mouse up instead of
// taking it. With a null overlay only the remembered tool and the buttons change.
void ChooseTool(CaliperTask& task, CkGraphOverlay* overlay, int tool)
{
    if (overlay) {
        if (tool == -1) {
            overlay->SetToolUnknown();
        } else {
            announce(task);
            if (tool == kToolSelect)
                overlay->SetToolSelection();
            else if (const CRuntimeClass* cls = classOfTool(tool))
                overlay->SetTool(cls, tool);
        }
    }
    task.currentTool = tool;
    UpdateToolbar(task);
}

// The cases that break rely on the UpdateToolbar at the end. A chosen tool returns early because
// ChooseTool has already updated the bar, and an unknown command leaves it untouched.
void RunToolbarCommand(CaliperTask& task, int command)
{
    switch (command) {
    case kToolSelect:
    case kToolLine:
    case kToolCwCircle:
    case kToolCcwCircle:
    case kToolPolyline: {
        CkGraphOverlay* overlay = ActiveOverlay(task, true);
        // A refusal still reaches UpdateToolbar, which sets the buttons' checks back to the tool
        // in use.
        if (!overlay || !MarkersQuestion(task, command != kToolSelect))
            break;
        // The overlay itself is asked whether the tool is on. Clicking the line button while lines
        // are being drawn makes current true, and -1 turns the tool off again.
        const int id = overlay->GetToolbarID();
        const bool current = command == kToolSelect
            ? CkGraphOverlay::IsToolSelected_Selection(id) != FALSE
            : CkGraphOverlay::IsToolSelected(id, classOfTool(command), command) != FALSE;
        ChooseTool(task, overlay, current ? -1 : command);
        return;
    }
    case kToolMarker:
        if (ActiveOverlay(task, true)) {
            // The marker tool exists only as this value: the overlay is given no tool for it, and
            // RouteImageInput answers the mouse while it is set. A second click switches it off.
            if (task.currentTool == kToolMarker) {
                task.currentTool = -1;
            } else {
                announce(task);
                task.currentTool = kToolMarker;
            }
        }
        break;
    case kCmdCut:
    case kCmdCopy:
    case kCmdPaste:
        clipboardCommand(task, command);
        break;
    case kCmdDelete: {
        announce(task);
        CaliperImageState* state = task.activeState(false);
        CkGraphOverlay* overlay = ActiveOverlay(task, false);
        // The collector registration is renewed only if a sampler really went, not for a selection
        // of other objects.
        if (state && overlay && deleteSelected(task, *state, *overlay) > 0)
            UpdateCollectorRegistration(task);
        break;
    }
    case kCmdMoveToBack:
        if (CkGraphOverlay* overlay = ActiveOverlay(task, false))
            overlay->MoveToBack();
        break;
    default:
        return;
    }
    UpdateToolbar(task);
}

void UpdateToolbar(CaliperTask& task)
{
    CkGraphOverlay* overlay = ActiveOverlay(task, false);
    // Done ahead of the return below, so the default marker's style is changed even while no
    // toolbar is shown.
    if (overlay && task.currentTool != kToolMarker)
        if (CkGraphObj* marker = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), kToolMarker))
            marker->ModifyStyle(GOS_HITTEST | GOS_NOTIFY, 0);
    HWND bar = ToolbarOf(task);
    if (!bar || !WindowVisible(task))
        return;
    const CaliperImageState* state = task.activeState(false);
    const bool selection = overlay && overlay->GetObjCount(GO_SELECTED) > 0;
    const int buttons[] = {kToolSelect, kToolLine, kToolCwCircle, kToolCcwCircle, kToolPolyline, kCmdCut, kCmdCopy,
        kCmdPaste, kCmdDelete, kToolMarker};
    for (const int id : buttons) {
        bool enabled = true;
        bool checked = false;
        switch (id) {
        case kCmdCut:
        case kCmdCopy:
        case kCmdDelete:
            enabled = selection;
            break;
        case kCmdPaste:
            enabled = CkGraphOverlay::EditPaste_OnUpdate(kOverlayKind) != FALSE;
            break;
        case kToolMarker:
            // Where a state exists, the tool needs a current sampler and at least one detector. An
            // overlay without a state leaves the button enabled.
            enabled = overlay && !(state && (!state->current() || task.detectors.empty()));
            checked = task.currentTool == kToolMarker;
            break;
        default:
            checked = task.currentTool == id;
            break;
        }
        SendMessage(bar, pfx::kTbEnableButton, static_cast<WPARAM>(id), MAKELONG(enabled ? TRUE : FALSE, 0));
        SendMessage(bar, pfx::kTbCheckButton, static_cast<WPARAM>(id), MAKELONG(checked ? TRUE : FALSE, 0));
    }
    if (HWND list = DetectorListOf(task)) {
        const bool chosen = SendMessage(list, LB_GETCURSEL, 0, 0) != LB_ERR;
        if (HWND window = WindowOf(task, false)) {
            EnableWindow(GetDlgItem(window, kIdDetectorEdit), chosen ? TRUE : FALSE);
            EnableWindow(GetDlgItem(window, kIdDetectorDelete), chosen ? TRUE : FALSE);
        }
    }
}

// A result of 0 means the message was not taken. It is reset on entry, so the answer to an earlier
// message cannot remain.
LRESULT RouteImageInput(CaliperTask& task, UINT message, WPARAM wParam, LPARAM lParam)
{
    task.eventResult = 0;
    // Served before the overlay is fetched, so the menu depends on the active state and not on
    // whether the caliper's window is shown.
    if (message == WM_RBUTTONDOWN) {
        contextMenu(task);
        return task.eventResult;
    }
    CkGraphOverlay* overlay = eventOverlay(task);
    if (!overlay)
        return 0;
    const auto flags = static_cast<UINT>(wParam);
    const bool marker = task.currentTool == kToolMarker;
    CPoint at = clientPoint(lParam);
    switch (message) {
    case WM_LBUTTONDOWN: {
        // A new press ends the creation of the last object; from here on its moves are edits and
        // are recorded.
        g_justCreated = nullptr;
        if (marker) {
            overlay->ClientToDoc(at);
            ToggleMarkerAt(task, {at.x, at.y});
            task.eventResult = 1;
            break;
        }
        task.eventResult = overlay->OnLButtonDown(flags, at);
        // Arms the removal of the markers at the first moving notice after this press. A click
        // that moves nothing therefore keeps them.
        task.pressSeen = true;
        // The overlay's handler takes the client point and GetObjectA the document point, so the
        // conversion has to stand between the two calls.
        overlay->ClientToDoc(at);
        CkGraphObj* hit = overlay->GetObjectA(at);
        if (hit && hit->GetShape() == 1) {
            task.originDrag = true;
            CaliperImageState* state = task.activeState(false);
            const MarkerTag* tag = eventState(task) ? TagOf(*eventState(task), hit) : nullptr;
            // The tag comes from the event window's image but the state from the active one, so
            // the sampler is looked up there before it becomes the selected one.
            if (tag && state && state->indexOf(tag->sampler) >= 0)
                state->selectedObject = tag->sampler->outline;
        }
        break;
    }
    case WM_MOUSEMOVE: {
        // Moves and releases are taken but kept from the overlay, which was not told of the press
        // either.
        if (marker) {
            task.eventResult = 1;
            break;
        }
        task.eventResult = overlay->OnMouseMove(flags, at);
        CaliperImageState* state = task.activeState(false);
        Sampler* current = state ? state->current() : nullptr;
        if (task.originDrag && current && current->outline) {
            const CRect r = current->outline->GetBoundRect();
            const int cx = (r.left + r.right) / 2;
            const int cy = (r.top + r.bottom) / 2;
            overlay->ClientToDoc(at);
            // The y difference is centre minus mouse because y grows downwards, so angles run
            // counter-clockwise from the right, between -180 and 180. With the centre at (150,
            // 150), a mouse at (200, 150) gives 0, at (150, 100) 90 and at (150, 200) -90.
            const double angle = std::atan2(cy - at.y, at.x - cx) * 180 / kPi;
            // Only the arrow follows the drag, and only when the angle changes; the refresh of the
            // caliper's window waits for the release.
            if (angle != current->startAngle) {
                current->startAngle = angle;
                PlaceArrow(*current);
            }
        }
        break;
    }
    case WM_LBUTTONUP: {
        if (marker) {
            task.eventResult = 1;
            break;
        }
        task.eventResult = overlay->OnLButtonUp(flags, at);
        // The drag is recorded once, here, with its final angle. An angle of 90 is written as "
        // 90.0000", ten characters wide.
        if (task.originDrag) {
            WindowRefreshAll(task, true);
            task.originDrag = false;
            CaliperImageState* state = task.activeState(false);
            if (const Sampler* current = state ? state->current() : nullptr) {
                char statement[80];
                std::snprintf(
                    statement, sizeof statement, "VtClprSet(CLPR_CIRCLE_ORIGIN, %10.4f)", current->startAngle);
                RecordAction(task, statement);
            }
        }
        break;
    }
    case WM_LBUTTONDBLCLK:
        task.eventResult = overlay->OnLButtonDblClk(flags, at);
        break;
    case WM_KEYDOWN: {
        // Only the keys the caliper serves are taken from the image window.
        if (task.eventFlag != 0 || (wParam != VK_DELETE && wParam != VK_ESCAPE))
            break;
        CaliperImageState* state = task.activeState(false);
        CkGraphOverlay* active = ActiveOverlay(task, false);
        if (!state || !active)
            break;
        task.eventResult = 1;
        if (wParam == VK_DELETE) {
            // The list's length is compared around the call, so Delete with no sampler removed
            // records nothing and leaves the registration alone.
            const size_t before = state->samplers.size();
            active->OnDelButton();
            if (state->samplers.size() < before) {
                RecordAction(task, "VtClprDeleteSampler()");
                UpdateCollectorRegistration(task);
            }
        } else {
            active->OnEscButton();
        }
        UpdateToolbar(task);
        break;
    }
    default:
        break;
    }
    return task.eventResult;
}

LRESULT OverlayNotification(CaliperTask& task, LPARAM record)
{
    const auto* notice = reinterpret_cast<const OverlayNotify*>(record);
    // The tests run left to right, so the overlay is known to be non-null before it is asked for
    // its kind. Notices from another window or overlay kind, without an object, or of a tool
    // change go back as 0, not handled.
    if (!notice || notice->hdr.hwndFrom != task.EventWindow() || !notice->pOverlay
        || !notice->pOverlay->IsOvrKindOf(kOverlayKind) || !notice->pObj || notice->hdr.code == OVN_TOOLCHANGED)
        return 0;
    CaliperImageState* state = eventState(task);
    // An overlay of the right kind may still belong to another image, and the tags and samplers
    // used below are valid only for this state's own overlay.
    if (!state || state->overlay != notice->pOverlay)
        return 0;
    CkGraphOverlay& overlay = *notice->pOverlay;
    CkGraphObj* object = notice->pObj;
    const MarkerTag* tag = TagOf(*state, object);
    const bool outline = tag && tag->kind == MarkerTag::kOutline;
    switch (notice->hdr.code) {
    case OVN_SELECTED:
        // An object still being drawn is ignored. Otherwise selection is exclusive among samplers:
        // the match is recorded and made the selected object, and other selected outlines are
        // deselected. An OVN_DESELECTED that follows from this only updates the toolbar.
        if (object->IsCreationDone()) {
            for (const auto& s : state->samplers) {
                if (s->outline == object) {
                    RecordAction(task, "VtClprSelectSampler(" + std::to_string(s->serial) + ")");
                    state->selectedObject = object;
                    WindowRefreshAll(task, true);
                } else if (s->outline && overlay.IsSelected(s->outline)) {
                    overlay.Deselect(s->outline);
                }
            }
        }
        UpdateToolbar(task);
        return 1;
    case OVN_DESELECTED:
        UpdateToolbar(task);
        return 1;
    case OVN_CREATED:
        // Remembered only if the object was accepted as a sampler. The move notices that end its
        // drawing drag are then not recorded as edits.
        if (SamplerCreated(task, *state, overlay, object))
            g_justCreated = object;
        return 1;
    case OVN_REMOVED:
        // Cleared before the object goes: a later object could get the same address, and its edits
        // would then be skipped.
        if (object == g_justCreated)
            g_justCreated = nullptr;
        SamplerObjectRemoved(task, *state, object, false);
        return 1;
    case OVN_MOVED:
        // Point number 0 stands for moving the whole sampler, so a move to (40, 60) is recorded as
        // "VtClprEditSampler(0, 40, 60)".
        if (outline && object != g_justCreated) {
            const CPoint p = object->GetPosition();
            RecordAction(task, "VtClprEditSampler(0, " + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
            WindowRefreshAll(task, true);
        }
        return 1;
    case OVN_HANDLEMOVED:
        // The same statement with the handle's number: handle 2 dropped at (40, 60) gives
        // "VtClprEditSampler(2, 40, 60)".
        if (outline && object != g_justCreated) {
            const CPoint p = object->GetHandlePoint(notice->nValue);
            RecordAction(task,
                "VtClprEditSampler(" + std::to_string(notice->nValue) + ", " + std::to_string(p.x) + ", "
                    + std::to_string(p.y) + ")");
            WindowRefreshAll(task, true);
        }
        return 1;
    case OVN_MOVING:
    case OVN_HANDLEMOVING:
        if (object->IsCreationDone())
            if (Sampler* current = state->current()) {
                // One drag can send many moving notices. The flag lets the first one remove the
                // markers and spares the later ones the work, while the arrow is placed again on
                // each.
                if (task.pressSeen) {
                    RemoveMarkers(*state, *current);
                    task.pressSeen = false;
                }
                PlaceArrow(*current);
            }
        return 1;
    default:
        return 0;
    }
}

} // namespace clpr
