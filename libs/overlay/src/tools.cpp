// The mouse tools: the process-wide tool state, the choice of the current
// tool, the select, box and polygon tools, and the overlay's forwarding of
// the view window's mouse input to them.
//
// One drag at a time: the press decides what the drag does
// (c_nSelectMode), the view window holds the capture until the release,
// and the creating tools drag their new object's default handle through
// the select tool, so creating an object and resizing it are one path.
#include "ovr_internal.h"
#include "tool_cursors.h"

#include <appfw/window.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The kind of tool in use: 0 for none, 1 for the select tool, 2 for a creating tool. Kind 2 alone
// doesn't name a tool; FindCurrentTool also compares c_pRuntimeClass. The state here is static, so
// all overlays and views share one choice and one drag.
int CkGraphTool::c_nTool = 0;
const CRuntimeClass* CkGraphTool::c_pRuntimeClass = nullptr;
int CkGraphTool::c_nShape = 0;
int CkGraphTool::c_nToolbarID = 0;
CkGraphOverlay* CkGraphTool::c_pOverlay = nullptr;
CkGraphTool* CkGraphTool::c_pSelectTool = nullptr;
// What the drag in progress does: 0 nothing, 1 stretches the selection band, 2 moves the selected
// objects, 3 drags handle c_nDragHandle. Creating tools set 3 themselves and let the select tool
// do the work.
int CkGraphTool::c_nSelectMode = 0;
int CkGraphTool::c_nDragHandle = 0;
BOOL CkGraphTool::c_bMouseWasMoved = FALSE;
// Both points are in document coordinates, because the overlay converts the mouse position before
// it calls a tool.
CPoint CkGraphTool::c_ptDown;
CPoint CkGraphTool::c_ptLast;
BOOL CkGraphTool::c_bToldUnavailable = FALSE;

namespace {

// Classes are matched by name, not by address, so two descriptors with the same name count as one
// class. Null matches nothing, not even another null.
bool sameName(const CRuntimeClass* a, const CRuntimeClass* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a->name, b->name) == 0;
}

bool ctrlHeld(UINT flags)
{
    return (flags & MK_CONTROL) != 0;
}

void showCursor(HCURSOR cursor)
{
    if (cursor != nullptr)
        SetCursor(cursor);
}

// Calls f for each selected object.  The notifications each call sends may
// change the live selection, so the walk follows a copy and skips what left
// the live list; while the list is as it was (the usual case) the check is
// one comparison, so a drag of thousands of objects stays linear.
template<typename F> void forEachSelected(CkGraphOverlay* overlay, F f)
{
    const std::vector<CkGraphObj*> copy = overlay->GetSelList();
    for (size_t i = 0; i < copy.size(); ++i) {
        const std::vector<CkGraphObj*>& live = overlay->GetSelList();
        // If f removed the first of three objects, copy[1] now sits at live[0]; the index test
        // fails and the search finds it. An object that left the list fails both tests and is
        // skipped without being touched.
        const bool unchanged = i < live.size() && live[i] == copy[i];
        if (unchanged || std::find(live.begin(), live.end(), copy[i]) != live.end())
            f(copy[i]);
    }
}

// The only selected object, or null.
CkGraphObj* onlySelected(CkGraphOverlay* overlay)
{
    const std::vector<CkGraphObj*>& sel = overlay->GetSelList();
    return sel.size() == 1 ? sel.front() : nullptr;
}

// The classes whose objects are made by dragging a box.
const char* const kBoxClasses[] = {"CkGraphObjLine", "CkGraphObjRect", "CkGraphObjRRect", "CkGraphObjEllipse",
    "CkGraphObjText", "CkGraphObjCircle2Point", "CkGraphObjPoint"};

// The built-in tool for the class named like cls, or null when it has none
// (or the class of that name is not registered).
CkGraphTool* makeBuiltInTool(const CRuntimeClass* cls)
{
    if (cls == nullptr)
        return nullptr;
    for (const char* name : kBoxClasses)
        if (std::strcmp(cls->name, name) == 0) {
            // The tool gets the descriptor registered under this name, which need not be the one
            // the caller passed.
            const CRuntimeClass* registered = CRuntimeClass::FromName(name);
            return registered != nullptr ? new CkGraphToolRect(registered) : nullptr;
        }
    if (std::strcmp(cls->name, "CkGraphObjPoly") == 0) {
        const CRuntimeClass* registered = CRuntimeClass::FromName("CkGraphObjPoly");
        return registered != nullptr ? new CkGraphToolPoly(registered) : nullptr;
    }
    return nullptr;
}

} // namespace

// ---- The base tool ------------------------------------------------------------------

CkGraphTool::CkGraphTool(int kind, const CRuntimeClass* cls)
    : m_nKind(kind)
    , m_pClass(cls)
{
    ksovr::loadToolCursors();
}

CkGraphTool::~CkGraphTool()
{
    // The creating tools forward to c_pSelectTool, so it must not outlive its object. The test
    // leaves the pointer alone when a later select tool has taken over.
    if (c_pSelectTool == this)
        c_pSelectTool = nullptr;
}

// Moves a document point to the nearest point inside the view. The clamping is done in client
// coordinates and the result converted back. Without a view, or with an empty client area, the
// point is returned unchanged, as there is no range to clamp to.
CPoint CkGraphTool::ClampToView(const CPoint& pt)
{
    if (c_pOverlay == nullptr || c_pOverlay->GetOwnerHwnd() == nullptr)
        return pt;
    RECT client {};
    if (!GetClientRect(c_pOverlay->GetOwnerHwnd(), &client) || client.right <= client.left
        || client.bottom <= client.top)
        return pt;
    CPoint q = pt;
    c_pOverlay->DocToClient(q, GOD_WINDOW);
    // The right and bottom edges are exclusive: in a client area 800 wide, x = 850 becomes 799.
    q.x = std::clamp(q.x, client.left, client.right - 1);
    q.y = std::clamp(q.y, client.top, client.bottom - 1);
    c_pOverlay->ClientToDoc(q);
    return q;
}

BOOL CkGraphTool::HasCapture()
{
    return c_pOverlay != nullptr && c_pOverlay->GetOwnerHwnd() != nullptr && GetCapture() == c_pOverlay->GetOwnerHwnd();
}

void CkGraphTool::ReleaseViewCapture()
{
    if (HasCapture())
        ReleaseCapture();
}

BOOL CkGraphTool::OnLButtonDown(UINT flags, const CPoint& pt)
{
    (void)flags;
    c_bMouseWasMoved = FALSE;
    if (c_pOverlay == nullptr)
        return FALSE;
    // With the capture, moves and the release reach the view even when the pointer leaves it.
    // HasCapture later tells a drag from plain hovering.
    if (c_pOverlay->GetOwnerHwnd() != nullptr)
        SetCapture(c_pOverlay->GetOwnerHwnd());
    // Both points start at the press, so a band begins empty and the first move step is measured
    // from here.
    c_ptDown = c_ptLast = pt;
    return TRUE;
}

BOOL CkGraphTool::OnLButtonDblClk(UINT flags, const CPoint& pt)
{
    (void)flags;
    (void)pt;
    c_bMouseWasMoved = FALSE;
    return FALSE;
}

BOOL CkGraphTool::OnLButtonUp(UINT flags, const CPoint& pt)
{
    (void)flags;
    (void)pt;
    if (c_pOverlay == nullptr)
        return FALSE;
    c_bMouseWasMoved = FALSE;
    return TRUE;
}

BOOL CkGraphTool::OnMouseMove(UINT flags, const CPoint& pt)
{
    (void)flags;
    c_bMouseWasMoved = TRUE;
    // Clamped, so a band or a move step ends at the view's edge however far the pointer goes.
    c_ptLast = ClampToView(pt);
    return FALSE;
}

BOOL CkGraphTool::OnCancel()
{
    c_nTool = 1;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

// Forgets the shared state without deleting any tool. The next select tool to be constructed sets
// c_pSelectTool again; until then the creating tools skip their forwarding.
void CkGraphTool::StaticInit()
{
    c_pSelectTool = nullptr;
    c_nTool = 0;
    c_pRuntimeClass = nullptr;
    c_pOverlay = nullptr;
    c_nSelectMode = 0;
    c_bMouseWasMoved = FALSE;
    c_bToldUnavailable = FALSE;
}

// Records the choice only. Which overlay is current, and whether anyone is told, is left to the
// callers.
void CkGraphTool::SetTool(int toolbarId, int kind, const CRuntimeClass* cls, int shape)
{
    c_pRuntimeClass = cls;
    c_nShape = shape;
    c_nToolbarID = toolbarId;
    c_nTool = kind;
    c_bToldUnavailable = FALSE;
}

void CkGraphTool::SetTool(CkGraphOverlay* overlay, int toolbarId, int kind, const CRuntimeClass* cls, int shape)
{
    // The choice must be recorded first: SetActiveOverlay calls FindCurrentTool, which reads it to
    // decide whether the selection stays.
    SetTool(toolbarId, kind, cls, shape);
    if (overlay == nullptr)
        return;
    if (c_pOverlay == overlay && kind == 0)
        overlay->SetActiveOverlay(FALSE);
    else
        overlay->SetActiveOverlay(TRUE);
}

// A polygon tool keeps a plain pointer to its unfinished object from one message to the next; this
// makes it let go. Each polygon tool in the list is asked, and only the address is compared, so
// obj itself is not read.
void CkGraphTool::ForgetObject(const CkGraphObj* obj)
{
    if (obj == nullptr)
        return;
    for (CkGraphTool* tool : CkGraphOverlay::c_arOvrTools)
        if (auto* poly = dynamic_cast<CkGraphToolPoly*>(tool))
            poly->ForgetCreation(obj);
}

// ---- The select tool -----------------------------------------------------------------

CkGraphToolSelect::CkGraphToolSelect()
    : CkGraphTool(1, nullptr)
{
    // The select tool constructed last is the one the creating tools forward to.
    c_pSelectTool = this;
}

// DrawFocusRect inverts pixels, so drawing the same band twice removes it. Callers therefore call
// this once before c_ptLast changes and once after. An empty band draws nothing either time, which
// keeps the pairs matched.
void CkGraphToolSelect::DrawBand()
{
    HWND view = c_pOverlay->GetOwnerHwnd();
    CRect band(c_ptDown, c_ptLast);
    band.NormalizeRect();
    c_pOverlay->DocToClient(band, GOD_WINDOW);
    // Normalized again, since the conversion could swap edges and an inverted rectangle would
    // count as empty.
    band.NormalizeRect();
    if (view == nullptr || band.IsRectEmpty())
        return;
    HDC dc = GetDC(view);
    if (dc == nullptr)
        return;
    DrawFocusRect(dc, &band);
    ReleaseDC(view, dc);
}

// Decides the drag by trying three things in order: a handle of the only selected object, an
// object under the pointer, then empty ground. Handles come first so that one lying over another
// object can still be grabbed.
BOOL CkGraphToolSelect::OnLButtonDown(UINT flags, const CPoint& pt)
{
    c_bMouseWasMoved = FALSE;
    if (c_pOverlay == nullptr)
        return FALSE;
    CkGraphTool::OnLButtonDown(flags, pt);
    c_nSelectMode = 0;
    CkGraphOverlay* overlay = c_pOverlay;
    if (CkGraphObj* only = onlySelected(overlay); only != nullptr && only->IsStyle(GOS_RESIZABLE)) {
        // HitTest gives the handle's number, with 0 for no handle.
        c_nDragHandle = only->HitTest(pt);
        if (c_nDragHandle != 0) {
            c_nSelectMode = 3;
            return TRUE;
        }
    }
    if (CkGraphObj* obj = overlay->GetObjectA(pt)) {
        c_nSelectMode = 2;
        // A plain press on an object already selected changes nothing, so a group can be dragged
        // by any of its members. With Ctrl the object leaves the selection, but the mode stays 2
        // and a drag moves those that remain.
        if (!overlay->IsSelected(obj)) {
            overlay->Select(obj, ctrlHeld(flags));
            showCursor(ksovr::handCursor());
        } else if (ctrlHeld(flags)) {
            overlay->Deselect(obj);
        }
        return TRUE;
    }
    // In such a select mode no band is started. The drag mode stays 0, though the capture taken
    // above is held until the release.
    if (overlay->GetSelectMode() != 0)
        return TRUE;
    // With Ctrl the present selection is kept while the band is drawn.
    if (!ctrlHeld(flags))
        overlay->Select(nullptr, FALSE);
    c_nSelectMode = 1;
    return TRUE;
}

// Also runs for the creating tools, which forward their moves here. In that case c_nTool is not 1,
// and the cursor is left to the forwarding tool.
BOOL CkGraphToolSelect::OnMouseMove(UINT flags, const CPoint& pt)
{
    c_bMouseWasMoved = TRUE;
    if (c_pOverlay == nullptr)
        return FALSE;
    CkGraphOverlay* overlay = c_pOverlay;
    const bool current = c_nTool == 1;
    if (HasCapture()) {
        if (c_nSelectMode == 1) {
            // Removes the band at the old c_ptLast; the base handler then stores the new point and
            // the second call draws there.
            DrawBand();
            CkGraphTool::OnMouseMove(flags, pt);
            DrawBand();
            return FALSE;
        }
        if (c_nSelectMode == 2) {
            const CPoint q = ClampToView(pt);
            // The step is the distance from the last point: from (100,100) to (105,98) each
            // selected object moves by (5,-2). All get the same step, so their arrangement is
            // kept.
            const CSize step = q - c_ptLast;
            forEachSelected(overlay, [&](CkGraphObj* obj) { obj->MoveObjTo(obj->GetPosition() + step, TRUE, TRUE); });
        } else if (c_nSelectMode == 3) {
            const CPoint q = ClampToView(pt);
            // A handle goes to the pointer's position itself rather than by a step, so no error
            // adds up over a long drag.
            forEachSelected(overlay, [&](CkGraphObj* obj) { obj->MoveHandleTo(c_nDragHandle, q, TRUE, TRUE); });
        }
        c_ptLast = pt;
        if (c_nSelectMode == 3) {
            // Moving a handle can send notifications that empty the selection, so it is checked
            // again before front().
            if (current && !overlay->GetSelList().empty())
                showCursor(overlay->GetSelList().front()->GetHandleCursor(c_nDragHandle));
        } else if (current) {
            // Replaces the raw point stored above with the clamped one. If the pointer goes to 850
            // where the edge is 799 and returns to 790, the next step is -9; from the raw point it
            // would be -60 and the objects would run ahead of the pointer.
            CkGraphTool::OnMouseMove(flags, pt);
        }
        return TRUE;
    }
    if (current) {
        // Hovering tests handles before objects, in the order a press does, so the cursor shows
        // what a press would do.
        if (CkGraphObj* only = onlySelected(overlay); only != nullptr && only->IsStyle(GOS_RESIZABLE)) {
            const int handle = only->HitTest(pt);
            if (handle != 0) {
                showCursor(only->GetHandleCursor(handle));
                return FALSE;
            }
        }
        CkGraphObj* under = overlay->GetObjectA(pt);
        showCursor(
            under != nullptr && overlay->IsSelected(under) ? ksovr::handCursor() : LoadCursor(nullptr, IDC_ARROW));
        CkGraphTool::OnMouseMove(flags, pt);
    }
    return FALSE;
}

BOOL CkGraphToolSelect::OnLButtonUp(UINT flags, const CPoint& pt)
{
    (void)flags;
    (void)pt;
    if (c_pOverlay == nullptr) {
        c_bMouseWasMoved = FALSE;
        return FALSE;
    }
    CkGraphOverlay* overlay = c_pOverlay;
    // If the capture was lost during the drag, the band is dropped and the selection stays as it
    // was.
    if (HasCapture() && c_nSelectMode == 1) {
        // Removes the band from the screen before the selection changes what is drawn there.
        DrawBand();
        CRect band(c_ptDown, c_ptLast);
        band.NormalizeRect();
        overlay->DocToClient(band, GOD_WINDOW);
        overlay->SelectWithinRect(band);
    }
    // A click without movement skips this, so it sends no moves for objects that stayed in place.
    if (c_bMouseWasMoved) {
        // Copied because the moves below can send notifications, and code run from them could
        // change the shared handle number.
        const int handle = c_nDragHandle;
        if (c_nSelectMode == 2) {
            // The objects go to where they already are, but with FALSE for the flag that was TRUE
            // during the drag. This is the closing call of the move, not another step.
            forEachSelected(overlay, [&](CkGraphObj* obj) { obj->MoveObjTo(obj->GetPosition(), FALSE, TRUE); });
        } else if (c_nSelectMode == 3) {
            forEachSelected(overlay,
                [&](CkGraphObj* obj) { obj->MoveHandleTo(handle, obj->GetHandlePoint(handle), FALSE, FALSE); });
        }
    }
    ReleaseViewCapture();
    // The drag ends here: a later release that no press began (the button
    // went down in another window) must not repeat its final moves.
    c_nSelectMode = 0;
    c_bMouseWasMoved = FALSE;
    return TRUE;
}

BOOL CkGraphToolSelect::OnLButtonDblClk(UINT flags, const CPoint& pt)
{
    (void)flags;
    (void)pt;
    c_bMouseWasMoved = FALSE;
    if (c_pOverlay == nullptr)
        return FALSE;
    // With none or several objects selected there is no single set of properties to edit, and the
    // double click does nothing.
    if (CkGraphObj* only = onlySelected(c_pOverlay))
        only->EditProperties(-1);
    return TRUE;
}

// ---- The box tool ------------------------------------------------------------------------

CkGraphToolRect::CkGraphToolRect(const CRuntimeClass* cls)
    : CkGraphTool(2, cls)
{
}

// Creates an object at the press and hands the rest of the drag to the select tool. That tool acts
// on the selection, so the new object must be the one selected.
BOOL CkGraphToolRect::OnLButtonDown(UINT flags, const CPoint& pt)
{
    c_bMouseWasMoved = FALSE;
    if (c_pOverlay == nullptr || !CkGraphTool::OnLButtonDown(flags, pt))
        return FALSE;
    CkGraphOverlay* overlay = c_pOverlay;
    CkGraphObj* obj = overlay->CreateObj(m_pClass, c_nShape, TRUE);
    if (obj == nullptr) {
        // The base handler has taken the capture already; without this the view would keep it
        // after a failed creation.
        ReleaseViewCapture();
        return FALSE;
    }
    obj->MoveObjTo(pt, FALSE, TRUE);
    overlay->AddObj(obj);
    overlay->Select(obj, FALSE);
    // These two values are all the select tool needs to treat the coming moves as a resize.
    c_nDragHandle = obj->GetDefaultDragHandle();
    c_nSelectMode = 3;
    return TRUE;
}

BOOL CkGraphToolRect::OnMouseMove(UINT flags, const CPoint& pt)
{
    c_bMouseWasMoved = TRUE;
    if (c_pOverlay == nullptr)
        return FALSE;
    // The cross stays, because the select tool sets no cursor while another tool is current.
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    if (c_pSelectTool != nullptr)
        c_pSelectTool->OnMouseMove(flags, pt);
    return TRUE;
}

// Ends the creation: an object with no extent is removed unless the overlay or its style keeps
// empty ones, any other is completed. The select tool then gets the release for its final handle
// move.
BOOL CkGraphToolRect::OnLButtonUp(UINT flags, const CPoint& pt)
{
    if (c_pOverlay == nullptr) {
        c_bMouseWasMoved = FALSE;
        return FALSE;
    }
    CkGraphOverlay* overlay = c_pOverlay;
    CkGraphObj* obj = overlay->GetObjectA(GO_SELECTED, 0, nullptr, 0);
    // Only the object this drag created is completed or dropped: one that
    // is done already (a release no press of this tool began) is left alone.
    if (obj != nullptr && !obj->IsCreationDone()) {
        if (obj->IsEmpty() && !overlay->DoesAllowEmpty() && !obj->IsStyle(GOS_KEEPEMPTY)) {
            // Saved because RemoveObj changes the current tool; the saved values let the choice be
            // restored below.
            const int tool = c_nTool;
            const CRuntimeClass* cls = c_pRuntimeClass;
            overlay->RemoveObj(obj); // cancels the current tool
            // The release is exactly at the press, so it was a click and not a drag: the select
            // tool takes over and the owner is told.
            if (pt == c_ptDown) {
                c_nTool = 1;
                overlay->SendNotify(nullptr, OVN_TOOLCHANGED, 0, 0);
            } else if (c_nTool == 1 && c_pRuntimeClass == cls) {
                // Dragged back to nothing: the box tool stays for the next
                // try (unless the owner chose another tool meanwhile).
                c_nTool = tool;
            }
            // The click is passed on as a press, so it can pick an object lying under the pointer.
            if (c_pSelectTool != nullptr)
                c_pSelectTool->OnLButtonDown(flags, pt);
        } else {
            obj->CreationDone(0);
        }
    }
    // Released before the select tool's turn. A band begun by the press passed on above then finds
    // no capture and selects nothing, and since that press also cleared c_bMouseWasMoved, no final
    // moves follow.
    ReleaseViewCapture();
    if (c_pSelectTool != nullptr)
        c_pSelectTool->OnLButtonUp(flags, pt);
    return TRUE;
}

BOOL CkGraphToolRect::OnLButtonDblClk(UINT flags, const CPoint& pt)
{
    (void)flags;
    (void)pt;
    if (c_pOverlay == nullptr)
        return FALSE;
    // Back to the select tool, told to the toolbar as every return to it.
    if (c_nTool != 1) {
        c_nTool = 1;
        c_pOverlay->SendNotify(nullptr, OVN_TOOLCHANGED, 0, 0);
    }
    return TRUE;
}

// ---- The polygon tool -----------------------------------------------------------------------

CkGraphToolPoly::CkGraphToolPoly(const CRuntimeClass* cls)
    : CkGraphTool(2, cls)
{
}

void CkGraphToolPoly::ForgetCreation(const CkGraphObj* obj)
{
    // The finish mark belongs to the forgotten polygon; left set, it would end the next one at its
    // first release.
    if (obj != nullptr && obj == m_pPoly) {
        m_pPoly = nullptr;
        m_bFinish = FALSE;
    }
}

// The first press creates the polygon and each press adds a point, so m_pPoly stays set across
// several clicks until a double click or a cancel.
BOOL CkGraphToolPoly::OnLButtonDown(UINT flags, const CPoint& pt)
{
    c_bMouseWasMoved = FALSE;
    if (c_pOverlay == nullptr || !CkGraphTool::OnLButtonDown(flags, pt))
        return FALSE;
    CkGraphOverlay* overlay = c_pOverlay;
    const CPoint q = ClampToView(pt);
    if (m_pPoly != nullptr && m_pPoly->GetOwner() != overlay) {
        // Started on another view: that overlay keeps it, uncompleted, for its Esc.
        m_pPoly = nullptr;
        m_bFinish = FALSE;
    }
    if (m_pPoly == nullptr) {
        if (overlay->GetOwnerHwnd() != nullptr)
            SetCapture(overlay->GetOwnerHwnd());
        CkGraphObj* obj = overlay->CreateObj(m_pClass, c_nShape, TRUE);
        // The class is checked before the static_cast below. A failed object was not yet added to
        // the overlay, so it is deleted here; deleting null does nothing.
        if (obj == nullptr || !obj->IsKindOf(RUNTIME_CLASS(CkGraphObjPoly))) {
            delete obj;
            ReleaseViewCapture();
            return FALSE;
        }
        obj->MoveObjTo(q, FALSE, TRUE);
        overlay->AddObj(obj);
        overlay->Select(obj, FALSE);
        m_pPoly = static_cast<CkGraphObjPoly*>(obj);
        m_bFinish = FALSE;
    }
    // The creating press adds its point too: three single clicks give three points.
    m_pPoly->AddPoint(q);
    c_nSelectMode = 3;
    // Read after the point is added, so that it is the handle of the polygon as it now stands.
    c_nDragHandle = m_pPoly->GetDefaultDragHandle();
    return TRUE;
}

BOOL CkGraphToolPoly::OnMouseMove(UINT flags, const CPoint& pt)
{
    c_bMouseWasMoved = TRUE;
    if (c_pOverlay == nullptr)
        return FALSE;
    // Between clicks the button is up but the capture is still held and the mode is still 3, so
    // the select tool moves the polygon's drag handle along with the pointer until the next press.
    if (m_pPoly == nullptr || (flags & MK_LBUTTON) == 0) {
        SetCursor(LoadCursor(nullptr, IDC_CROSS));
        if (c_pSelectTool != nullptr)
            c_pSelectTool->OnMouseMove(flags, pt);
        return TRUE;
    }
    const CPoint q = ClampToView(pt);
    // With the button held, each move adds a point, which makes a free-hand line.
    m_pPoly->AddPoint(q);
    c_nDragHandle = m_pPoly->GetDefaultDragHandle();
    c_ptLast = q;
    showCursor(ksovr::pencilCursor());
    return TRUE;
}

BOOL CkGraphToolPoly::OnLButtonDblClk(UINT flags, const CPoint& pt)
{
    (void)flags;
    (void)pt;
    c_bMouseWasMoved = FALSE;
    if (c_pOverlay == nullptr)
        return FALSE;
    // Only marks the polygon. Windows sends press, release, double click, release: the first press
    // added the last point, and the second release completes the object.
    if (m_pPoly != nullptr)
        m_bFinish = TRUE;
    return TRUE;
}

BOOL CkGraphToolPoly::OnLButtonUp(UINT flags, const CPoint& pt)
{
    (void)flags;
    (void)pt;
    if (c_pOverlay == nullptr)
        return FALSE;
    // An ordinary release between clicks leaves the polygon, the capture and the drag mode as they
    // are, so drawing goes on.
    if (m_pPoly == nullptr || !m_bFinish) {
        c_bMouseWasMoved = FALSE;
        return TRUE;
    }
    CkGraphObjPoly* poly = m_pPoly;
    // Taken from the polygon, and before RemoveObj, after which poly must not be used.
    CkGraphOverlay* overlay = poly->GetOwner();
    m_bFinish = FALSE;
    // Cleared before the calls below, which can send notifications: a handler that comes back into
    // this tool then finds no polygon in progress.
    m_pPoly = nullptr;
    ReleaseViewCapture();
    c_nSelectMode = 0;
    // Comes before the test for emptiness, so that the test sees the finished shape.
    poly->NormalizeObj();
    if (!poly->IsEmpty() || poly->IsStyle(GOS_KEEPEMPTY)) {
        poly->CreationDone(0);
    } else if (overlay != nullptr) {
        overlay->RemoveObj(poly);
        c_nTool = 1;
        overlay->SendNotify(nullptr, OVN_TOOLCHANGED, 0, 0);
    }
    return TRUE;
}

BOOL CkGraphToolPoly::OnCancel()
{
    if (c_pOverlay == nullptr)
        return FALSE;
    ReleaseViewCapture();
    // The tool only lets go of the polygon; it neither completes nor removes it.
    m_pPoly = nullptr;
    m_bFinish = FALSE;
    c_nTool = 1;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

// ---- The overlay's side ----------------------------------------------------------

void CkGraphOverlay::SetTool(const CRuntimeClass* cls, int shape)
{
    CkGraphTool::SetTool(this, m_nToolbarID, 2, cls, shape);
    Deselect(nullptr);
    // Sent last, so an owner that asks IsToolSelected in its handler gets the new tool.
    SendNotify(nullptr, OVN_TOOLCHANGED, 0, 0);
}

void CkGraphOverlay::SetToolSelection()
{
    CkGraphTool::SetTool(this, m_nToolbarID, 1, nullptr, 0);
    SendNotify(nullptr, OVN_TOOLCHANGED, 0, 0);
}

void CkGraphOverlay::SetToolUnknown()
{
    CkGraphTool::SetTool(this, m_nToolbarID, 0, nullptr, 0);
    SendNotify(nullptr, OVN_TOOLCHANGED, 0, 0);
}

// Makes this overlay the current one, or none. FALSE clears the current overlay whichever it is,
// so callers first check that it is theirs.
void CkGraphOverlay::SetActiveOverlay(BOOL active)
{
    CkGraphOverlay* next = active ? this : nullptr;
    if (CkGraphTool::c_pOverlay == next)
        return;
    // The outgoing overlay's selection is invalidated before the switch and this one's after it,
    // so both are repainted.
    if (CkGraphTool::c_pOverlay != nullptr)
        CkGraphTool::c_pOverlay->InvalObjSel();
    CkGraphTool::c_pOverlay = next;
    CkGraphTool* tool = FindCurrentTool();
    // With a creating tool the overlay starts without a selection. When it is being deactivated,
    // FindCurrentTool gives null because c_pOverlay is no longer this one, and the selection is
    // kept.
    if (tool != nullptr && tool != CkGraphTool::c_pSelectTool)
        m_selection.clear();
    InvalObjSel();
}

void CkGraphOverlay::OnActivateView(BOOL active)
{
    // Compared as truth values, since a BOOL can hold any nonzero number for true.
    if ((m_bActive != FALSE) == (active != FALSE))
        return;
    if (active) {
        // Set before SetActiveOverlay, because FindCurrentTool finds nothing for an inactive
        // overlay.
        m_bActive = TRUE;
        // A view takes over the tool only if its overlay belongs to the toolbar the tool was
        // chosen from.
        if (m_nToolbarID == CkGraphTool::c_nToolbarID)
            SetActiveOverlay(TRUE);
    } else {
        if (CkGraphTool::c_pOverlay == this)
            SetActiveOverlay(FALSE);
        m_bActive = FALSE;
    }
}

// Looks up the tool for the shared choice, null when this overlay is inactive or not the current
// one. Listed tools are tried first, so an added tool goes before the built-in one for its class.
CkGraphTool* CkGraphOverlay::FindCurrentTool()
{
    const int kind = CkGraphTool::c_nTool;
    if (!m_bActive || kind == 0)
        return nullptr;
    CkGraphTool* found = nullptr;
    for (CkGraphTool* tool : c_arOvrTools) {
        if (kind == 1 && tool->GetKind() == 1) {
            found = tool;
            break;
        }
        if (kind == 2 && tool->GetKind() == 2 && sameName(tool->GetClass(), CkGraphTool::c_pRuntimeClass)) {
            found = tool;
            break;
        }
    }
    if (found == nullptr && kind == 2) {
        found = makeBuiltInTool(CkGraphTool::c_pRuntimeClass);
        // Kept in the list, so the built-in tool is made once per class and later lookups find it
        // by name.
        if (found != nullptr)
            c_arOvrTools.push_back(found);
    }
    return CkGraphTool::c_pOverlay == this ? found : nullptr;
}

BOOL CkGraphOverlay::AddTool(CkGraphTool* tool)
{
    if (tool == nullptr)
        return FALSE;
    // One creating tool per class. Built-in tools made by FindCurrentTool count as well, so a tool
    // of one's own has to be added before its class is first used. On FALSE the list has not taken
    // the tool.
    if (tool->GetKind() == 2)
        for (CkGraphTool* t : c_arOvrTools)
            if (t->GetKind() == 2 && sameName(t->GetClass(), tool->GetClass()))
                return FALSE;
    c_arOvrTools.push_back(tool);
    return TRUE;
}

BOOL CkGraphOverlay::IsToolSelected_Any(int toolbarId)
{
    // Needs a current overlay too: with no view active no button shows as pressed, although the
    // choice itself is remembered.
    return CkGraphTool::c_nTool != 0 && CkGraphTool::c_pOverlay != nullptr && CkGraphTool::c_nToolbarID == toolbarId;
}

BOOL CkGraphOverlay::IsToolSelected_Selection(int toolbarId)
{
    return CkGraphTool::c_nTool == 1 && CkGraphTool::c_pOverlay != nullptr && CkGraphTool::c_nToolbarID == toolbarId;
}

BOOL CkGraphOverlay::IsToolSelected(int toolbarId, const CRuntimeClass* cls, int shape)
{
    return CkGraphTool::c_nTool == 2 && sameName(cls, CkGraphTool::c_pRuntimeClass) && CkGraphTool::c_nShape == shape
        && CkGraphTool::c_pOverlay != nullptr && CkGraphTool::c_nToolbarID == toolbarId;
}

// ---- Input forwarding --------------------------------------------------------------
//
// The handlers run inside the view window's procedure: nothing may escape
// them, so a failure inside a tool ends that message as not handled.

namespace {

template<typename Handler> BOOL guarded(Handler handler)
{
    try {
        return handler();
    } catch (...) {
        return FALSE;
    }
}

// A mouse message at `pt` (the view's client coordinates) for the current
// tool's `handler`; FALSE when there is no current tool.
BOOL toCurrentTool(CkGraphOverlay& overlay, UINT flags, CPoint pt, BOOL (CkGraphTool::*handler)(UINT, const CPoint&))
{
    return guarded([&] {
        CkGraphTool* tool = overlay.FindCurrentTool();
        if (tool == nullptr)
            return FALSE;
        // Converted only once a tool is found; pt is this function's own copy, so the caller's
        // point stays in client coordinates.
        overlay.ClientToDoc(pt);
        return (tool->*handler)(flags, pt);
    });
}

} // namespace

BOOL CkGraphOverlay::OnLButtonDown(UINT flags, CPoint pt)
{
    return guarded([&] {
        CkGraphTool* tool = FindCurrentTool();
        if (tool == nullptr) {
            // A creating class that no tool serves: the press would go
            // nowhere.  Said once per choice of the tool, so that a user
            // clicking on is not met by a box at every press.
            if (CkGraphTool::c_nTool == 2 && CkGraphTool::c_pOverlay == this && m_bActive
                && !CkGraphTool::c_bToldUnavailable) {
                // Set before the box opens: MessageBox runs its own message loop, and a press
                // arriving meanwhile must not open a second one.
                CkGraphTool::c_bToldUnavailable = TRUE;
                const std::string text = ksovr::loadText(IDS_OVR_TOOL_UNAVAILABLE);
                MessageBox(m_hView, text.c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
            }
            return FALSE;
        }
        ClientToDoc(pt);
        return tool->OnLButtonDown(flags, pt);
    });
}

BOOL CkGraphOverlay::OnLButtonUp(UINT flags, CPoint pt)
{
    return toCurrentTool(*this, flags, pt, &CkGraphTool::OnLButtonUp);
}

BOOL CkGraphOverlay::OnMouseMove(UINT flags, CPoint pt)
{
    return toCurrentTool(*this, flags, pt, &CkGraphTool::OnMouseMove);
}

BOOL CkGraphOverlay::OnLButtonDblClk(UINT flags, CPoint pt)
{
    return toCurrentTool(*this, flags, pt, &CkGraphTool::OnLButtonDblClk);
}

BOOL CkGraphOverlay::OnSetCursor(HWND wnd, UINT hitTest, UINT message)
{
    (void)message;
    // True only over the client area of this overlay's own view while a tool is current, since the
    // tools set the cursor themselves as the mouse moves.
    return wnd != nullptr && wnd == m_hView && hitTest == HTCLIENT && FindCurrentTool() != nullptr;
}

BOOL CkGraphOverlay::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    return wnd != nullptr && OnSetCursor(wnd->hwnd(), hitTest, message);
}
