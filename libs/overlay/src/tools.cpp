// The process-wide tool state and the choice of the current tool.  The
// input handlers of the select and creating tools come with the tools.
#include "ovr_internal.h"

#include <cstring>

int CkGraphTool::c_nTool = 0;
const CRuntimeClass* CkGraphTool::c_pRuntimeClass = nullptr;
int CkGraphTool::c_nShape = 0;
int CkGraphTool::c_nToolbarID = 0;
CkGraphOverlay* CkGraphTool::c_pOverlay = nullptr;
CkGraphTool* CkGraphTool::c_pSelectTool = nullptr;
int CkGraphTool::c_nSelectMode = 0;
int CkGraphTool::c_nDragHandle = 0;
BOOL CkGraphTool::c_bMouseWasMoved = FALSE;
CPoint CkGraphTool::c_ptDown;
CPoint CkGraphTool::c_ptLast;

CkGraphTool::CkGraphTool(int kind, const CRuntimeClass* cls)
    : m_nKind(kind)
    , m_pClass(cls)
{
}

CkGraphTool::~CkGraphTool()
{
    if (c_pSelectTool == this)
        c_pSelectTool = nullptr;
}

BOOL CkGraphTool::OnLButtonDown(UINT flags, const CPoint& pt)
{
    (void)flags;
    c_bMouseWasMoved = FALSE;
    if (c_pOverlay == nullptr)
        return FALSE;
    SetCapture(c_pOverlay->GetOwnerHwnd());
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
    c_ptLast = pt;
    return FALSE;
}

BOOL CkGraphTool::OnCancel()
{
    c_nTool = 1;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void CkGraphTool::StaticInit()
{
    c_pSelectTool = nullptr;
    c_nTool = 0;
    c_pRuntimeClass = nullptr;
    c_pOverlay = nullptr;
    c_nSelectMode = 0;
    c_bMouseWasMoved = FALSE;
}

void CkGraphTool::SetTool(int toolbarId, int kind, const CRuntimeClass* cls, int shape)
{
    c_pRuntimeClass = cls;
    c_nShape = shape;
    c_nToolbarID = toolbarId;
    c_nTool = kind;
}

void CkGraphTool::SetTool(CkGraphOverlay* overlay, int toolbarId, int kind, const CRuntimeClass* cls, int shape)
{
    SetTool(toolbarId, kind, cls, shape);
    if (overlay == nullptr)
        return;
    if (c_pOverlay == overlay && kind == 0)
        overlay->SetActiveOverlay(FALSE);
    else
        overlay->SetActiveOverlay(TRUE);
}

CkGraphToolSelect::CkGraphToolSelect()
    : CkGraphTool(1, nullptr)
{
    c_pSelectTool = this;
}

// ---- The overlay's side ----------------------------------------------------------

void CkGraphOverlay::SetTool(const CRuntimeClass* cls, int shape)
{
    CkGraphTool::SetTool(this, m_nToolbarID, 2, cls, shape);
    Deselect(nullptr);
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

void CkGraphOverlay::SetActiveOverlay(BOOL active)
{
    CkGraphOverlay* next = active ? this : nullptr;
    if (CkGraphTool::c_pOverlay == next)
        return;
    if (CkGraphTool::c_pOverlay != nullptr)
        CkGraphTool::c_pOverlay->InvalObjSel();
    CkGraphTool::c_pOverlay = next;
    CkGraphTool* tool = FindCurrentTool();
    if (tool != nullptr && tool != CkGraphTool::c_pSelectTool)
        m_selection.clear();
    InvalObjSel();
}

void CkGraphOverlay::OnActivateView(BOOL active)
{
    if ((m_bActive != FALSE) == (active != FALSE))
        return;
    if (active) {
        m_bActive = TRUE;
        if (m_nToolbarID == CkGraphTool::c_nToolbarID)
            SetActiveOverlay(TRUE);
    } else {
        if (CkGraphTool::c_pOverlay == this)
            SetActiveOverlay(FALSE);
        m_bActive = FALSE;
    }
}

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
        if (kind == 2 && tool->GetKind() == 2 && tool->GetClass() != nullptr && CkGraphTool::c_pRuntimeClass != nullptr
            && std::strcmp(tool->GetClass()->name, CkGraphTool::c_pRuntimeClass->name) == 0) {
            found = tool;
            break;
        }
    }
    // The built-in creating tools are made here on first use once they exist.
    return CkGraphTool::c_pOverlay == this ? found : nullptr;
}

BOOL CkGraphOverlay::AddTool(CkGraphTool* tool)
{
    if (tool == nullptr)
        return FALSE;
    if (tool->GetKind() == 2)
        for (CkGraphTool* t : c_arOvrTools)
            if (t->GetKind() == 2 && t->GetClass() != nullptr && tool->GetClass() != nullptr
                && std::strcmp(t->GetClass()->name, tool->GetClass()->name) == 0)
                return FALSE;
    c_arOvrTools.push_back(tool);
    return TRUE;
}

BOOL CkGraphOverlay::IsToolSelected_Any(int toolbarId)
{
    return CkGraphTool::c_nTool != 0 && CkGraphTool::c_pOverlay != nullptr && CkGraphTool::c_nToolbarID == toolbarId;
}

BOOL CkGraphOverlay::IsToolSelected_Selection(int toolbarId)
{
    return CkGraphTool::c_nTool == 1 && CkGraphTool::c_pOverlay != nullptr && CkGraphTool::c_nToolbarID == toolbarId;
}

BOOL CkGraphOverlay::IsToolSelected(int toolbarId, const CRuntimeClass* cls, int shape)
{
    return CkGraphTool::c_nTool == 2 && cls != nullptr && CkGraphTool::c_pRuntimeClass != nullptr
        && std::strcmp(cls->name, CkGraphTool::c_pRuntimeClass->name) == 0 && CkGraphTool::c_nShape == shape
        && CkGraphTool::c_pOverlay != nullptr && CkGraphTool::c_nToolbarID == toolbarId;
}
