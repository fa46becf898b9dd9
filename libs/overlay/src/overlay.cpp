// The overlay: its objects in drawing order, the selection, default
// objects, coordinates, notifications and its archive record.
#include "ovr_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Manages the objects of one overlay and their link to the view window. m_objects owns them in
// drawing order and also holds the default objects, which carry CAT_SYSTEM and are neither drawn
// nor hit. m_system and m_byId are indexes over that list, kept in step by AppendToList and
// TakeFromList. CreateObj makes an object, and AddObj puts it in the list as a separate step.
// Changes are reported through NotifyOwner; because the receiver may alter the lists while it
// handles a message, code that notifies in a loop works on a copy or looks at the list afresh.
APPFW_IMPLEMENT_SERIAL(CkGraphOverlay, appfw::Object, 1)

int CkGraphOverlay::c_nInstance = 0;
std::map<CString, int> CkGraphOverlay::c_ToolbarDict;
std::vector<CkGraphTool*> CkGraphOverlay::c_arOvrTools;

namespace {

bool isSystem(const CkGraphObj* obj)
{
    return obj->IsCategory(CAT_SYSTEM);
}

bool isLabel(const CkGraphObj* obj)
{
    return obj->IsCategory(CAT_LABEL);
}

template<typename T> bool contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// ---- Construction ---------------------------------------------------------------

CkGraphOverlay::CkGraphOverlay()
{
    ++c_nInstance;
    m_objects.reserve(10);
    m_selection.reserve(10);
    m_strPropSheetTitle = ksovr::loadText(IDS_OVR_PROPSHEET_TITLE);
    // The tools are shared by the overlays through c_arOvrTools. The select tool, kind 1, is added
    // only when none is registered, so a second overlay does not make another.
    bool haveSelect = false;
    for (CkGraphTool* tool : c_arOvrTools)
        haveSelect = haveSelect || tool->GetKind() == 1;
    if (!haveSelect)
        c_arOvrTools.push_back(new CkGraphToolSelect);
}

CkGraphOverlay::CkGraphOverlay(const char* toolbarName, CWnd* ownerDlg)
    : CkGraphOverlay()
{
    m_pOwnerDlg = ownerDlg;
    SetToolbar(toolbarName);
}

CkGraphOverlay::CkGraphOverlay(int kind, CWnd* ownerDlg)
    : CkGraphOverlay()
{
    m_pOwnerDlg = ownerDlg;
    CString name;
    GenOvrName(name, kind);
    SetToolbar(name.c_str());
}

CkGraphOverlay::~CkGraphOverlay()
{
    // The view is told first, while the objects still exist. RemoveObj then takes the ordinary
    // ones away, along with their labels and with their own notifications.
    SendNotify(nullptr, OVN_DESTROYED, 0, m_dwUserData);
    RemoveObj(nullptr);
    // What is left, such as the default objects, goes without notifications. The list is moved out
    // and the indexes are cleared before the first delete, so that no lookup meets a deleted
    // object.
    std::vector<CkGraphObj*> rest;
    rest.swap(m_objects);
    m_byId.clear();
    m_system.clear();
    m_selection.clear();
    for (CkGraphObj* obj : rest) {
        CkGraphTool::ForgetObject(obj);
        delete obj;
    }
    if (CkGraphTool::c_pOverlay == this) {
        // A drag in progress ends with the overlay.
        if (m_hView != nullptr && GetCapture() == m_hView)
            ReleaseCapture();
        CkGraphTool::c_nSelectMode = 0;
        CkGraphTool::c_pOverlay = nullptr;
    }
    // The last overlay also ends the shared tools. Their list is emptied before they are deleted,
    // so it never holds a dead pointer.
    if (--c_nInstance == 0) {
        std::vector<CkGraphTool*> tools;
        tools.swap(c_arOvrTools);
        for (CkGraphTool* tool : tools)
            delete tool;
        CkGraphTool::StaticInit();
    }
}

// ---- Toolbar names ------------------------------------------------------------------

void CkGraphOverlay::GenOvrName(CString& name, int kind)
{
    char text[32];
    std::snprintf(text, sizeof text, "OVR=%d", kind);
    name = text;
}

void CkGraphOverlay::SetToolbar(const char* name)
{
    // A null name shares the entry of the empty one. Ids run from 1 in order of first use: with
    // two names known, a third gets 3. They stay unique as long as no entry is erased from the
    // dictionary.
    const CString key = name != nullptr ? name : "";
    auto it = c_ToolbarDict.find(key);
    if (it != c_ToolbarDict.end()) {
        m_nToolbarID = it->second;
        return;
    }
    m_nToolbarID = static_cast<int>(c_ToolbarDict.size()) + 1;
    c_ToolbarDict.emplace(key, m_nToolbarID);
}

BOOL CkGraphOverlay::FindToolbar(CString& name, int id)
{
    for (const auto& [key, value] : c_ToolbarDict)
        if (value == id) {
            name = key;
            return TRUE;
        }
    name.clear();
    return FALSE;
}

void CkGraphOverlay::GetToolbarName(CString& name) const
{
    FindToolbar(name, m_nToolbarID);
}

BOOL CkGraphOverlay::IsOvrKindOf(const char* name) const
{
    CString own;
    GetToolbarName(own);
    return name != nullptr && own == name;
}

BOOL CkGraphOverlay::IsOvrKindOf(int kind) const
{
    CString name;
    GenOvrName(name, kind);
    return IsOvrKindOf(name.c_str());
}

// ---- Attachment and coordinates ---------------------------------------------------------

void CkGraphOverlay::OnInitialUpdate(HWND view, OverlayPointConvertProc convert)
{
    m_hView = view;
    m_pConvert = convert;
    // A copy, so that a RecalcObj that changes m_objects cannot upset the loop's iterators.
    const std::vector<CkGraphObj*> objects = m_objects;
    for (CkGraphObj* obj : objects)
        if (!isSystem(obj))
            obj->RecalcObj();
}

// The conversions pass FALSE to m_pConvert for view to document and TRUE for the other direction.
// Without a converter the coordinates stay as they are, as if both systems were one.
void CkGraphOverlay::ClientToDoc(CPoint& pt)
{
    if (m_pConvert != nullptr)
        m_pConvert(m_hView, &pt, 1, FALSE, GOD_WINDOW);
}

void CkGraphOverlay::ClientToDoc(CRect& rect)
{
    POINT p[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (m_pConvert != nullptr)
        m_pConvert(m_hView, p, 2, FALSE, GOD_WINDOW);
    rect.SetRect(p[0].x, p[0].y, p[1].x, p[1].y);
}

void CkGraphOverlay::DocToClient(CPoint& pt, UINT flags)
{
    if (m_pConvert != nullptr)
        m_pConvert(m_hView, &pt, 1, TRUE, flags);
}

void CkGraphOverlay::DocToClient(CPoint* points, int count, UINT flags)
{
    if (m_pConvert != nullptr && points != nullptr && count > 0)
        m_pConvert(m_hView, points, count, TRUE, flags);
}

void CkGraphOverlay::DocToClient(CRect& rect, UINT flags)
{
    POINT p[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (m_pConvert != nullptr)
        m_pConvert(m_hView, p, 2, TRUE, flags);
    rect.SetRect(p[0].x, p[0].y, p[1].x, p[1].y);
}

// Only the corner is converted, while the size is taken as view pixels and kept. At a plain factor
// of 2, (10, 10)-(30, 20) becomes (20, 20)-(40, 30).
void CkGraphOverlay::StatToClient(CRect& rect, UINT flags)
{
    const CSize size = rect.Size();
    CPoint topLeft = rect.TopLeft();
    DocToClient(topLeft, flags);
    rect = CRect(topLeft, size);
}

void CkGraphOverlay::ClientToStat(CRect& rect)
{
    const CSize size = rect.Size();
    CPoint topLeft = rect.TopLeft();
    ClientToDoc(topLeft);
    rect = CRect(topLeft, size);
}

// Gives the document area covered by a box of fixed pixel size. At a plain factor of 2, (10,
// 10)-(30, 20) goes to (20, 20)-(40, 30) in the view and comes back as (10, 10)-(20, 15).
void CkGraphOverlay::DocToStat(CRect& rect)
{
    StatToClient(rect, GOD_WINDOW);
    ClientToDoc(rect);
}

double CkGraphOverlay::SetZoom(double zoom, BOOL recalc)
{
    // The sign is ignored. A value close to zero or to the present zoom changes nothing, and the
    // present zoom is returned.
    const double a = std::fabs(zoom);
    const double previous = m_dZoom;
    if (a < ksovr::kZoomEpsilon || std::fabs(m_dZoom - a) < ksovr::kZoomEpsilon)
        return m_dZoom;
    // Only the number changes here; the objects are neither moved nor invalidated.
    if (!recalc) {
        m_dZoom = a;
        return previous;
    }
    const std::vector<CkGraphObj*> objects = m_objects;
    // Objects that do not zoom cover a different document area at each factor, so they are
    // invalidated under the old one here and under the new one below.
    for (CkGraphObj* obj : objects)
        if (!isSystem(obj) && !obj->GetZoomFlag())
            obj->InvalidateObj();
    m_dZoom = a;
    for (CkGraphObj* obj : objects) {
        // Zooming objects need no new calculation, except that those with a label style still have
        // the label placed again.
        if (isSystem(obj) || (obj->GetZoomFlag() && !obj->IsStyle(GOS_LABEL_MASK)))
            continue;
        if (obj->IsStyle(GOS_LABEL_MASK))
            obj->RepositionLabel();
        if (!obj->GetZoomFlag()) {
            obj->RecalcObj();
            obj->InvalidateObj();
        }
    }
    return previous;
}

// ---- Drawing ------------------------------------------------------------------------------

void CkGraphOverlay::Draw(CDC* dc, UINT flags)
{
    // Handles appear only in the plain window drawing of the active overlay that the tools are
    // working on, so they get into neither printed nor scaled output.
    const bool handles = m_bActive && CkGraphTool::c_pOverlay == this && flags == GOD_WINDOW && !dc->IsPrinting();
    // Later objects are drawn over earlier ones. The index and the size read anew in each round
    // keep working if the list changes during a Draw.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CkGraphObj* obj = m_objects[i];
        if (isSystem(obj) || !obj->IsStyle(GOS_VISIBLE))
            continue;
        obj->Draw(dc, flags);
        if (handles && IsSelected(obj) && obj->IsStyle(GOS_HITTEST | GOS_HANDLES)
            && (!obj->IsEmpty() || obj->IsCreationDone()))
            obj->DrawAllHandles(dc);
    }
}

void CkGraphOverlay::Draw(HDC dc, UINT flags)
{
    CDC wrapped(dc, GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER);
    Draw(&wrapped, flags);
}

// ---- Notifications ------------------------------------------------------------------------

void CkGraphOverlay::EndUpdate()
{
    // A call without an open update is ignored. Nested updates count down, and only the outermost
    // one sizes the labels and repaints.
    if (m_nUpdating <= 0)
        return;
    if (m_nUpdating == 1) {
        // Sized while still updating: what they invalidate is in the view.
        std::vector<long> labels;
        // Moved out first, so that an id queued during the sizing does not change the vector being
        // walked.
        labels.swap(m_labelsToSize);
        ksovr::TextMeasure measure;
        // Ids are queued and not pointers, so a label deleted during the update is simply not
        // found. An id listed twice does no harm, since sizeIfDue returns at once when nothing is
        // due.
        for (long id : labels) {
            CkGraphObj* obj = GetObjectA(id);
            if (obj != nullptr && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjText)))
                static_cast<CkGraphObjText*>(obj)->sizeIfDue(&measure);
        }
    }
    if (--m_nUpdating > 0)
        return;
    // One repaint of the whole view stands for the invalidations noted during the update.
    if (m_bInvalidWhileUpdating && m_hView != nullptr)
        InvalidateRect(m_hView, nullptr, FALSE);
    m_bInvalidWhileUpdating = FALSE;
}

void CkGraphOverlay::SendNotify(CkGraphObj* obj, UINT code, int value, DWORD userData)
{
    // SendMessage returns only when the receiver is done, so the record can live on the stack, and
    // the receiver must not keep its address. Callers have to expect changed lists afterwards.
    OverlayNotify record {};
    record.hdr.hwndFrom = m_hView;
    record.hdr.idFrom = static_cast<UINT_PTR>(m_nToolbarID);
    record.hdr.code = code;
    record.pOverlay = this;
    record.pObj = obj;
    record.nValue = value;
    record.dwUserData = userData;
    if (m_hView != nullptr)
        SendMessage(m_hView, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&record));
}

// System objects report nothing. Codes above 200 mark the overlay as modified, even when the
// object lacks GOS_NOTIFY and the message is then not sent. Codes below 50 concern the overlay
// itself: they go out without an object and with the overlay's own user data.
void CkGraphOverlay::NotifyOwner(CkGraphObj* obj, UINT code, int value)
{
    if (obj != nullptr && isSystem(obj))
        return;
    if (code > 200)
        m_bModified = TRUE;
    if (code < 50) {
        SendNotify(nullptr, code, value, m_dwUserData);
        return;
    }
    if (obj != nullptr && !obj->IsStyle(GOS_NOTIFY))
        return;
    SendNotify(obj, code, value, obj != nullptr ? obj->GetUserData() : 0);
}

// ---- Objects ---------------------------------------------------------------------------------

CkGraphObj* CkGraphOverlay::CreateObj(const CRuntimeClass* cls, int shape, BOOL copyDefaults)
{
    // The class is checked before anything is made, so that no object of
    // a foreign class is created only to be thrown away.
    if (cls == nullptr || cls->create == nullptr || !cls->IsDerivedFrom(RUNTIME_CLASS(CkGraphObj)))
        return nullptr;
    auto* obj = static_cast<CkGraphObj*>(cls->CreateObject());
    if (obj == nullptr)
        return nullptr;
    // Owner, id and shape are set, but the object is in no list yet: the caller has to add it or
    // delete it.
    obj->m_pOwner = this;
    obj->m_lID = ++m_lIDCounter;
    obj->m_nShape = shape;
    // GetDefaultObj may have to make the built-in default, which takes an id too: on a new overlay
    // the object gets 1 and its default 2. The default is made with FALSE here, which ends the
    // recursion.
    if (copyDefaults)
        obj->CopyParam(GetDefaultObj(cls, shape));
    return obj;
}

// The category and id must be final before this call. The system list and the id index are filled
// from them here and do not follow later changes.
void CkGraphOverlay::AppendToList(CkGraphObj* obj)
{
    m_objects.push_back(obj);
    if (isSystem(obj))
        m_system.push_back(obj);
    // Ids can repeat, for instance when a record is read into an overlay that already has objects.
    // holders counts the objects with this id, and obj is one of them.
    IdEntry& entry = m_byId[obj->GetID()];
    if (entry.holders++ == 0)
        entry.obj = obj;
}

void CkGraphOverlay::TakeFromList(std::vector<CkGraphObj*>::iterator at)
{
    CkGraphObj* obj = *at;
    m_objects.erase(at);
    if (const auto system = std::find(m_system.begin(), m_system.end(), obj); system != m_system.end())
        m_system.erase(system);
    const auto entry = m_byId.find(obj->GetID());
    if (entry == m_byId.end())
        return;
    if (--entry->second.holders == 0) {
        m_byId.erase(entry);
    } else if (entry->second.obj == obj) {
        // Other holders remain, and the first of them in drawing order takes over the entry. The
        // search must find one, because the count is still above 0 and obj has already left
        // m_objects.
        const long id = obj->GetID();
        entry->second.obj
            = *std::find_if(m_objects.begin(), m_objects.end(), [id](CkGraphObj* o) { return o->GetID() == id; });
    }
}

BOOL CkGraphOverlay::InList(const CkGraphObj* obj) const
{
    const auto entry = m_byId.find(obj->GetID());
    if (entry == m_byId.end())
        return FALSE;
    // With a single holder the index answers directly; for a shared id the list itself is searched
    // for the pointer.
    return entry->second.holders == 1 ? entry->second.obj == obj : contains(m_objects, obj);
}

void CkGraphOverlay::AddObj(CkGraphObj* obj)
{
    if (obj == nullptr || InList(obj))
        return;
    // An owner set earlier is kept. Once in the list the object belongs to the overlay, which
    // deletes it on removal or in the destructor.
    if (obj->m_pOwner == nullptr)
        obj->m_pOwner = this;
    AppendToList(obj);
}

// For objects just read. Unlike AddObj this does not look for duplicates, so the caller must have
// ruled them out.
void CkGraphOverlay::AdoptObj(CkGraphObj* obj)
{
    obj->m_pOwner = this;
    AppendToList(obj);
}

// The counter only goes up here, so the next id from CreateObj lies above the one passed in.
void CkGraphOverlay::RaiseIDCounter(long id)
{
    if (id > m_lIDCounter)
        m_lIDCounter = id;
}

BOOL CkGraphOverlay::RemoveFromSelection(CkGraphObj* obj)
{
    auto it = std::find(m_selection.begin(), m_selection.end(), obj);
    if (it == m_selection.end())
        return FALSE;
    m_selection.erase(it);
    return TRUE;
}

// Null removes the ordinary objects, and their labels go with them; default objects stay. The
// search starts over in each round, because one removal can take out a label as well and its
// receiver may change the list. A single label or default object is refused.
BOOL CkGraphOverlay::RemoveObj(CkGraphObj* obj)
{
    if (obj == nullptr) {
        for (;;) {
            auto it = std::find_if(
                m_objects.begin(), m_objects.end(), [](CkGraphObj* o) { return !isSystem(o) && !isLabel(o); });
            if (it == m_objects.end())
                break;
            RemoveSysObj(*it);
        }
        return TRUE;
    }
    if (isSystem(obj) || isLabel(obj))
        return FALSE;
    return RemoveSysObj(obj);
}

BOOL CkGraphOverlay::RemoveSysObj(CkGraphObj* obj)
{
    if (obj == nullptr)
        return FALSE;
    // The object and then its label, one after the other: a label has no
    // label of its own, so this ends after two rounds.
    CkGraphObj* current = obj;
    bool first = true;
    while (current != nullptr) {
        // Read now, because current is deleted before its label is looked up.
        const long labelId = current->GetLabelObj() != nullptr ? current->m_lLabelID : 0;
        if (m_hView != nullptr && IsWindow(m_hView))
            current->InvalidateObj();
        auto it = std::find(m_objects.begin(), m_objects.end(), current);
        if (it == m_objects.end()) {
            if (first)
                return FALSE;
            break;
        }
        TakeFromList(it);
        // The object is off the list but not yet deleted, so the receiver can still read it. The
        // selection and the tools are made to drop the pointer before the delete below.
        NotifyOwner(current, OVN_REMOVED, 0);
        RemoveFromSelection(current);
        CkGraphTool::ForgetObject(current);
        delete current;
        first = false;
        // Looked up again: the receiver of 203 may have changed the list.
        current = nullptr;
        if (labelId != 0) {
            CkGraphObj* label = GetObjectA(labelId);
            if (label != nullptr && isLabel(label) && label->IsKindOf(RUNTIME_CLASS(CkGraphObjText)))
                current = label;
        }
    }
    if (CkGraphTool* tool = FindCurrentTool())
        tool->OnCancel();
    return TRUE;
}

CkGraphObj* CkGraphOverlay::GetObjectA(const CPoint& pt)
{
    // The hit box reaches 5 units right and down from the point: (100, 50) gives (100, 50)-(105,
    // 55). Objects of the marker class win over whatever lies on top of them, and both passes go
    // backwards, so the last drawn is tried first.
    const CRect box(pt.x, pt.y, pt.x + 5, pt.y + 5);
    const CRuntimeClass* marker = CRuntimeClass::FromName("CkGraphObjPoint");
    if (marker != nullptr) {
        for (size_t i = m_objects.size(); i-- > 0;) {
            CkGraphObj* obj = m_objects[i];
            if (!isSystem(obj) && !isLabel(obj) && ksovr::sameClassName(obj, marker) && obj->Intersects(box))
                return obj;
        }
    }
    for (size_t i = m_objects.size(); i-- > 0;) {
        CkGraphObj* obj = m_objects[i];
        if (!isSystem(obj) && !isLabel(obj) && obj->Intersects(box))
            return obj;
    }
    return nullptr;
}

// Labels and system objects are found as well. When an id is shared, the first holder in drawing
// order is returned, whichever one the index names.
CkGraphObj* CkGraphOverlay::GetObjectA(long id)
{
    const auto entry = m_byId.find(id);
    if (entry == m_byId.end())
        return nullptr;
    if (entry->second.holders == 1)
        return entry->second.obj;
    for (CkGraphObj* obj : m_objects)
        if (obj->GetID() == id)
            return obj;
    return nullptr;
}

namespace {

bool matchesFilter(CkGraphObj* obj, tagGETOBJECT filter, const CRuntimeClass* cls, int shape)
{
    if (isSystem(obj))
        return false;
    if (filter == GO_NOLABELS && isLabel(obj))
        return false;
    if (filter == GO_NOORDINARY && obj->IsCategory(CAT_ORDINARY))
        return false;
    // The shape counts only together with a class, and -1 accepts any shape of that class.
    if (cls != nullptr && (!ksovr::sameClassName(obj, cls) || (shape != -1 && obj->GetShape() != shape)))
        return false;
    return true;
}

} // namespace

CkGraphObj* CkGraphOverlay::GetObjectA(tagGETOBJECT filter, int index, const CRuntimeClass* cls, int shape)
{
    const std::vector<CkGraphObj*>& list = filter == GO_SELECTED ? m_selection : m_objects;
    // index counts matches from 0 and drops only when the filter accepts an object: with matches
    // A, B and C, index 1 gives B. An index past the last match gives null.
    for (CkGraphObj* obj : list)
        if (matchesFilter(obj, filter, cls, shape) && index-- == 0)
            return obj;
    return nullptr;
}

int CkGraphOverlay::GetObjCount(tagGETOBJECT filter, const CRuntimeClass* cls, int shape)
{
    // The number of indexes GetObjectA answers, counted in one walk.
    const std::vector<CkGraphObj*>& list = filter == GO_SELECTED ? m_selection : m_objects;
    int n = 0;
    for (CkGraphObj* obj : list)
        n += matchesFilter(obj, filter, cls, shape) ? 1 : 0;
    return n;
}

// ---- Default objects ------------------------------------------------------------------------------

namespace {

// The default object of a class and shape of one kind (category bits
// CAT_SYSTEM with CAT_USER_DEFAULT or CAT_BUILTIN_DEFAULT), or null.
CkGraphObj* findDefault(const std::vector<CkGraphObj*>& objects, DWORD kind, const CRuntimeClass* cls, int shape)
{
    for (CkGraphObj* obj : objects)
        if (obj->IsCategory(CAT_SYSTEM | kind) && !isLabel(obj) && ksovr::sameClassName(obj, cls)
            && obj->GetShape() == shape)
            return obj;
    return nullptr;
}

} // namespace

CkGraphObj* CkGraphOverlay::GetDefaultObj(const CRuntimeClass* cls, int shape)
{
    // The user's default wins; otherwise the built-in one is used, which is made on the first
    // request.
    if (CkGraphObj* user = findDefault(m_system, CAT_USER_DEFAULT, cls, shape))
        return user;
    return GetDefaultObj_StatDefined(cls, shape);
}

CkGraphObj* CkGraphOverlay::GetDefaultObj_StatDefined(const CRuntimeClass* cls, int shape)
{
    if (CkGraphObj* builtIn = findDefault(m_system, CAT_BUILTIN_DEFAULT, cls, shape))
        return builtIn;
    CkGraphObj* def = CreateObj(cls, shape, FALSE);
    if (def == nullptr)
        return nullptr;
    // Set before AppendToList, which files the object by its category. Until that call def is in
    // no list, so it cannot be picked as its own model below.
    def->m_dwCategory = CAT_SYSTEM | CAT_BUILTIN_DEFAULT;
    // The classes from the base-most (below the root) down to cls: each
    // one's system object of this shape, else of shape -1, lends its
    // parameters, so derived and shape-specific ones win.
    std::vector<const CRuntimeClass*> chain;
    // Inserting at the front turns the walk from cls upwards into base-first order, so that the
    // copies from derived classes come last and overwrite the earlier ones.
    for (const CRuntimeClass* c = cls; c != nullptr && std::strcmp(c->name, "CObject") != 0; c = c->base)
        chain.insert(chain.begin(), c);
    for (const CRuntimeClass* c : chain) {
        CkGraphObj* model = nullptr;
        for (CkGraphObj* obj : m_system)
            if (ksovr::sameClassName(obj, c) && obj->GetShape() == shape) {
                model = obj;
                break;
            }
        if (model == nullptr)
            for (CkGraphObj* obj : m_system)
                if (ksovr::sameClassName(obj, c) && obj->GetShape() == -1) {
                    model = obj;
                    break;
                }
        if (model != nullptr)
            def->CopyParam(model);
    }
    AppendToList(def);
    return def;
}

CkGraphObj* CkGraphOverlay::GetDefaultObj_UserDefined(const CRuntimeClass* cls, int shape)
{
    if (CkGraphObj* user = findDefault(m_system, CAT_USER_DEFAULT, cls, shape))
        return user;
    // FALSE keeps the built-in default from being copied, so a new user default starts with the
    // values from its own construction.
    CkGraphObj* def = CreateObj(cls, shape, FALSE);
    if (def == nullptr)
        return nullptr;
    def->m_dwCategory = CAT_SYSTEM | CAT_USER_DEFAULT;
    AppendToList(def);
    return def;
}

// ---- Selection ---------------------------------------------------------------------------------------

void CkGraphOverlay::Select(CkGraphObj* obj, BOOL add)
{
    if (obj != nullptr && (isSystem(obj) || isLabel(obj)))
        return;
    // Without add the selection is emptied first, so an object that was selected is deselected and
    // selected again, with both notifications. A null object without add just clears the
    // selection.
    if (!add)
        Deselect(nullptr);
    if (obj == nullptr || contains(m_selection, obj))
        return;
    m_selection.push_back(obj);
    obj->InvalidateObj();
    NotifyOwner(obj, OVN_SELECTED, 0);
}

void CkGraphOverlay::Deselect(CkGraphObj* obj)
{
    if (obj != nullptr) {
        if (!contains(m_selection, obj))
            return;
        obj->InvalidateObj();
        RemoveFromSelection(obj);
        NotifyOwner(obj, OVN_DESELECTED, 0);
        return;
    }
    // Each object is popped before its notification, and the loop asks the list afresh, so a
    // receiver that changes the selection does not upset it.
    while (!m_selection.empty()) {
        CkGraphObj* last = m_selection.back();
        m_selection.pop_back();
        last->InvalidateObj();
        if (!isSystem(last))
            NotifyOwner(last, OVN_DESELECTED, 0);
    }
}

BOOL CkGraphOverlay::IsSelected(CkGraphObj* obj) const
{
    // Null asks whether exactly one object is selected.
    if (obj == nullptr)
        return m_selection.size() == 1;
    return contains(m_selection, obj);
}

// Toggles what the rectangle touches: selected objects are deselected, and the others are added,
// except for labels.
void CkGraphOverlay::SelectWithinRect(CRect clientRect)
{
    ClientToDoc(clientRect);
    const std::vector<CkGraphObj*> objects = m_objects;
    for (CkGraphObj* obj : objects) {
        // The search in m_objects must come first: the receiver of an earlier notification may
        // have deleted obj, and then the copied pointer may be compared but not followed.
        if (!contains(m_objects, obj) || isSystem(obj) || !obj->Intersects(clientRect))
            continue;
        if (contains(m_selection, obj)) {
            Deselect(obj);
        } else if (!isLabel(obj)) {
            m_selection.push_back(obj);
            obj->InvalidateObj();
            NotifyOwner(obj, OVN_SELECTED, 0);
        }
    }
}

void CkGraphOverlay::InvalObjAll()
{
    for (CkGraphObj* obj : m_objects)
        if (!isSystem(obj))
            obj->InvalidateObj();
}

void CkGraphOverlay::InvalObjSel()
{
    for (CkGraphObj* obj : m_selection)
        obj->InvalidateObj();
}

// ---- Drawing order -------------------------------------------------------------------------------------

namespace {

// The first selected object taken out of the drawing order, to be put
// back at one end; null when nothing selected is drawn.
CkGraphObj* takeFirstSelected(std::vector<CkGraphObj*>& objects, const std::vector<CkGraphObj*>& selection)
{
    if (selection.empty())
        return nullptr;
    CkGraphObj* obj = selection.front();
    auto it = std::find(objects.begin(), objects.end(), obj);
    if (it == objects.end())
        return nullptr;
    // Erased without TakeFromList, because the object goes straight back in and the indexes do not
    // have to change for a new order.
    objects.erase(it);
    return obj;
}

} // namespace

void CkGraphOverlay::MoveToFront()
{
    // The end of the list is drawn last and so lies in front.
    if (CkGraphObj* obj = takeFirstSelected(m_objects, m_selection))
        m_objects.push_back(obj);
}

void CkGraphOverlay::MoveToBack()
{
    if (CkGraphObj* obj = takeFirstSelected(m_objects, m_selection))
        m_objects.insert(m_objects.begin(), obj);
}

void CkGraphOverlay::MoveForward()
{
    if (m_selection.empty())
        return;
    CkGraphObj* obj = m_selection.front();
    auto it = std::find(m_objects.begin(), m_objects.end(), obj);
    if (it == m_objects.end() || it + 1 == m_objects.end())
        return;
    // Passes one ordinary object and any system objects before it. In A, S, B, C with S a system
    // object, A has index 0 and next is 2; erased and put in again at 2, it gives S, B, A, C.
    size_t index = static_cast<size_t>(it - m_objects.begin());
    size_t next = index + 1;
    while (next < m_objects.size() && isSystem(m_objects[next]))
        ++next;
    m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(index));
    // After the erase the next ordinary object sits at next - 1; insert after it.
    if (next >= m_objects.size() + 1)
        m_objects.push_back(obj);
    else
        m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(next), obj);
}

void CkGraphOverlay::MoveBackward()
{
    if (m_selection.empty())
        return;
    CkGraphObj* obj = m_selection.front();
    auto it = std::find(m_objects.begin(), m_objects.end(), obj);
    if (it == m_objects.end() || it == m_objects.begin())
        return;
    // The same step towards the start: in A, S, B with S a system object, B finds A at 0, and the
    // result is B, A, S. With only system objects before it, the object goes to the very start.
    const size_t index = static_cast<size_t>(it - m_objects.begin());
    size_t previous = index;
    bool found = false;
    while (previous > 0) {
        --previous;
        if (!isSystem(m_objects[previous])) {
            found = true;
            break;
        }
    }
    m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(index));
    m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(found ? previous : 0), obj);
}

namespace {

CkGraphObj* soleSelected(const std::vector<CkGraphObj*>& selection)
{
    CkGraphObj* sole = nullptr;
    int n = 0;
    for (CkGraphObj* obj : selection)
        if (!isSystem(obj)) {
            sole = obj;
            ++n;
        }
    // With two or more selected there is no sole object, so the answer is null just as for none.
    return n == 1 ? sole : nullptr;
}

// The ends of the drawing order among the objects that are drawn (the
// default objects, kept in the same list, are not).
CkGraphObj* firstOrdinary(const std::vector<CkGraphObj*>& objects)
{
    const auto it = std::find_if(objects.begin(), objects.end(), [](CkGraphObj* o) { return !isSystem(o); });
    return it == objects.end() ? nullptr : *it;
}

CkGraphObj* lastOrdinary(const std::vector<CkGraphObj*>& objects)
{
    const auto it = std::find_if(objects.rbegin(), objects.rend(), [](CkGraphObj* o) { return !isSystem(o); });
    return it == objects.rend() ? nullptr : *it;
}

} // namespace

BOOL CkGraphOverlay::MoveForward_OnUpdate()
{
    // Needs a single selected object and another one to pass. The end of the order is sought among
    // drawn objects, since a default object later in the list would not count as something in
    // front.
    CkGraphObj* obj = soleSelected(m_selection);
    return obj != nullptr && GetObjCount(GO_ALL) > 1 && lastOrdinary(m_objects) != obj;
}

BOOL CkGraphOverlay::MoveToFront_OnUpdate()
{
    return MoveForward_OnUpdate();
}

BOOL CkGraphOverlay::MoveBackward_OnUpdate()
{
    CkGraphObj* obj = soleSelected(m_selection);
    return obj != nullptr && GetObjCount(GO_ALL) > 1 && firstOrdinary(m_objects) != obj;
}

BOOL CkGraphOverlay::MoveToBack_OnUpdate()
{
    return MoveBackward_OnUpdate();
}

// ---- Keys and properties ------------------------------------------------------------------------------

BOOL CkGraphOverlay::OnDelButton()
{
    if (FindCurrentTool() == nullptr)
        return FALSE;
    // A round either deletes the object it found or drops it from the selection, so the same one
    // does not come up twice. The search starts over because both steps, and the receiver, may
    // change the selection.
    for (;;) {
        auto it = std::find_if(m_selection.begin(), m_selection.end(),
            [](CkGraphObj* o) { return !isLabel(o) && o->IsStyle(GOS_DELETABLE); });
        if (it == m_selection.end())
            break;
        CkGraphObj* obj = *it;
        NotifyOwner(obj, OVN_DELKEY, 0);
        // The receiver may have removed it already.
        if (!contains(m_objects, obj)) {
            // Here obj may already be deleted, so its address is only compared and never followed.
            RemoveFromSelection(obj);
            continue;
        }
        if (!RemoveObj(obj))
            RemoveFromSelection(obj);
    }
    // The rest: their tools may delete them themselves.
    const std::vector<CkGraphObj*> rest = m_selection;
    // The walk is over a copy, and an object that an earlier receiver took out of the selection is
    // skipped before its pointer is used.
    for (CkGraphObj* obj : rest)
        if (contains(m_selection, obj))
            NotifyOwner(obj, OVN_DELKEY, 0);
    return TRUE;
}

BOOL CkGraphOverlay::OnEscButton()
{
    CkGraphTool* tool = FindCurrentTool();
    if (tool == nullptr)
        return FALSE;
    // Remembered because OnCancel may switch the tool; comparing afterwards shows whether it did.
    const int before = CkGraphTool::c_nTool;
    tool->OnCancel();
    // An object still being created when Esc is pressed is removed rather than left half made. It
    // is looked up after OnCancel, which may have changed the selection.
    if (!m_selection.empty() && !m_selection.front()->IsCreationDone())
        RemoveObj(m_selection.front());
    // A creating tool cancelled returns to the select tool: the toolbar
    // shows the change as for every other return to it.
    if (CkGraphTool::c_nTool != before)
        SendNotify(nullptr, OVN_TOOLCHANGED, 0, 0);
    return TRUE;
}

void CkGraphOverlay::EditProperties()
{
    if (m_selection.size() == 1) {
        m_selection.front()->EditProperties(-1);
        return;
    }
    const std::string text = ksovr::loadText(IDS_OVR_SELECT_ONE);
    MessageBox(m_hView, text.c_str(), nullptr, MB_OK);
}

BOOL CkGraphOverlay::EditProperties_OnUpdate()
{
    return soleSelected(m_selection) != nullptr;
}

// ---- Archive ------------------------------------------------------------------------------------------
//
// The overlay's record, after its object tag ("CkGraphOverlay", schema 1):
//
//   id counter        32 bits
//   toolbar name      archive string
//   n                 32 bits: the objects that are not built-in defaults
//   n objects         each with WriteObject, in drawing order
//
// Reading builds the objects in a list of its own and adds them to the
// overlay only when all n were read: a short or foreign record leaves the
// overlay as it was and frees what was read.

void CkGraphOverlay::Serialize(CArchive& ar)
{
    appfw::Object::Serialize(ar);
    if (ar.IsStoring()) {
        CString name;
        GetToolbarName(name);
        ar << int32_t(m_lIDCounter);
        ar.WriteString(name);
        uint32_t n = 0;
        // Counted beforehand, because the number precedes the objects in the record. Labels and
        // the user's defaults are stored; built-in defaults are left out, as
        // GetDefaultObj_StatDefined makes them again on request.
        for (CkGraphObj* obj : m_objects)
            n += obj->IsCategory(CAT_SYSTEM | CAT_BUILTIN_DEFAULT) ? 0 : 1;
        ar << n;
        for (CkGraphObj* obj : m_objects)
            if (!obj->IsCategory(CAT_SYSTEM | CAT_BUILTIN_DEFAULT))
                ar.WriteObject(obj);
        m_bModified = FALSE;
        return;
    }
    int32_t counter = 0;
    ar >> counter;
    const std::string name = ar.ReadString();
    uint32_t n = 0;
    // The count is checked before memory is reserved for it: with 100 bytes left, a count of 51 is
    // refused.
    ar >> n;
    // Every object takes at least its 2-byte tag.
    if (n > ar.Remaining() / 2)
        throw appfw::ArchiveException(appfw::ArchiveException::tooLarge, "overlay object count beyond the data");
    std::vector<CkGraphObj*> read;
    try {
        read.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CkGraphObj));
            // A null tag, or a reference to something read before (which
            // belongs elsewhere or is already in the list), is no object
            // of this overlay.
            if (object == nullptr || !object->IsKindOf(RUNTIME_CLASS(CkGraphObj)))
                throw appfw::ArchiveException(appfw::ArchiveException::badClass, "overlay object missing");
            auto* obj = static_cast<CkGraphObj*>(object);
            if (obj->m_pOwner != nullptr || contains(read, obj))
                throw appfw::ArchiveException(appfw::ArchiveException::badIndex, "overlay object stored twice");
            // Also marks the object as taken: a second reference to it in the same record then
            // meets an owner and is refused.
            obj->m_pOwner = this;
            read.push_back(obj);
        }
    } catch (...) {
        for (CkGraphObj* obj : read)
            delete obj;
        throw;
    }
    SetToolbar(name.c_str());
    // The counter must not stay below an id in the list, or CreateObj would hand that id out
    // again. With 5 in the record and an object of id 9 present it becomes 9, and the next new
    // object gets 10.
    m_lIDCounter = counter;
    for (CkGraphObj* obj : m_objects)
        RaiseIDCounter(obj->GetID());
    for (CkGraphObj* obj : read) {
        AdoptObj(obj);
        RaiseIDCounter(obj->GetID());
    }
    m_bModified = FALSE;
}

CArchive& operator>>(CArchive& ar, CkGraphOverlay*& overlay)
{
    overlay = static_cast<CkGraphOverlay*>(ar.ReadObject(RUNTIME_CLASS(CkGraphOverlay)));
    return ar;
}
