// CkGraphOverlay: the layer of vector objects a tool puts over one image
// window, and the process-wide tool state that decides who gets input.
//
//   CkGraphOverlay overlay("OVR=3", nullptr);      // toolbar name
//   overlay.OnInitialUpdate(view, &MyConvert);      // view window, callback
//   overlay.SetZoom(200.0, TRUE);
//   CkGraphObj* line = overlay.CreateObj(RUNTIME_CLASS(CkGraphObjLine), 0, TRUE);
//   overlay.AddObj(line);                           // drawn last, on top
//   ...
//   case WM_PAINT: overlay.Draw(hdc, GOD_WINDOW);
//   case WM_LBUTTONDOWN: overlay.OnLButtonDown(wParam, CPoint(x, y)); // and up, move, double click
//   case WM_SETCURSOR: if (overlay.OnSetCursor(hwnd, LOWORD(lParam), HIWORD(lParam))) return TRUE;
//   case WM_NOTIFY: const OverlayNotify* n = (const OverlayNotify*)lParam;
//
// Why it looks like this: the overlay owns its objects and keeps them in
// drawing order with the selection, the default parameters per object class
// (kept as invisible system objects in the same list, so they travel with
// the stored overlay) and the zoom.  Everything that happens to an object
// reaches the window that owns the overlay as one WM_NOTIFY record; a tool
// needs no other callback.  The toolbar dictionary, the tool list and the
// tool state are shared by every overlay of the process: one overlay at a
// time receives tool input, on the user-interface thread only.
#ifndef KSOVR50_GRAPHOVR_H
#define KSOVR50_GRAPHOVR_H

#include "ksovr50/graphobj.h"

#include <map>
#include <unordered_map>
#include <vector>

class CkGraphTool;

// Converts count points in place: toWindow from image to the view's client
// coordinates, else back.  It converts when the flags, ignoring 0x1000 and
// 0x2000, are exactly GOD_WINDOW, and leaves the points alone otherwise.
typedef void (*OverlayPointConvertProc)(HWND view, POINT* points, int count, BOOL toWindow, UINT flags);
// The library's default callback: converts nothing.
KSOVR_API void PfxPointConvert(HWND view, POINT* points, int count, BOOL toWindow, UINT flags);
// The callback for an overlay over one of the program's image windows: the
// main program converts (REQ_POINTS_TO_WINDOW, REQ_POINTS_TO_IMAGE), in
// place; with 0x2000 the first point is a size, converted as the distance
// from the origin.
KSOVR_API void ImageWindowPointConvert(HWND view, POINT* points, int count, BOOL toWindow, UINT flags);

// Notification codes (OverlayNotify::hdr.code).
#define OVN_DESTROYED 1
#define OVN_SELECTED 101
#define OVN_DESELECTED 102
#define OVN_USEASDEFAULT 103
#define OVN_TOOLCHANGED 120
#define OVN_COPIED 150
#define OVN_PASTED 151
#define OVN_CLEARED 152
#define OVN_CREATED 201
#define OVN_DELKEY 202
#define OVN_REMOVED 203
#define OVN_MOVED 204
#define OVN_HANDLEMOVED 205
#define OVN_MOVING 206
#define OVN_HANDLEMOVING 207
#define OVN_ZOOMFLAG 208
#define OVN_PENCOLOR 209
#define OVN_PENWIDTH 210
#define OVN_PENSTYLE 211
#define OVN_BRUSHCOLOR 212
#define OVN_RECTSTYLE 213
#define OVN_STARTENDING 214
#define OVN_ENDENDING 215
#define OVN_TEXTCOLOR 240
#define OVN_WORDWRAP 241
#define OVN_CENTERED 242
#define OVN_AUTOSIZE 243
#define OVN_TEXTTYPING 244
#define OVN_TEXTFINAL 245
#define OVN_FONTHEIGHT 246
#define OVN_FONTWEIGHT 247
#define OVN_FONTITALIC 248
#define OVN_FONTUNDERLINE 249
#define OVN_FONTFACE 250
#define OVN_FONT 251
#define OVN_POLYCLOSED 260

// The record sent as lParam of WM_NOTIFY (wParam 0) to the view window.
// The header's source window is the view window, its source id the
// toolbar id.  (Pointer-sized fields: the record is not meant to cross a
// process.)
struct OverlayNotify {
    NMHDR hdr;
    CkGraphOverlay* pOverlay;
    CkGraphObj* pObj; // null for overlay events
    int nValue;       // the handle for handle moves, else 0
    DWORD dwUserData; // the object's for object events, the overlay's for overlay events
};

enum tagGETOBJECT {
    GO_SELECTED = 1,
    GO_ALL = 2,
    GO_NOLABELS = 3,
    GO_NOORDINARY = 4,
};

// 0: a click on empty space clears the selection and starts a rubber band.
typedef int tagSELECTMODE;

// The string ids of the library's texts.
#define IDS_OVR_PROPSHEET_TITLE 1301
#define IDS_OVR_SELECT_ONE 1350
#define IDS_OVR_EMPTY_TEXT 1351
#define IDS_OVR_PAGE_COLOR 1302
#define IDS_OVR_PAGE_LINE 1303
#define IDS_OVR_PAGE_RECT 1304
#define IDS_OVR_PAGE_RRECT 1305
#define IDS_OVR_PAGE_ELLIPSE 1306
#define IDS_OVR_PAGE_POLY 1307
#define IDS_OVR_PAGE_CIRCLE 1308
#define IDS_OVR_PAGE_TEXT 1309
#define IDS_OVR_PAGE_FONT 1310
#define IDS_OVR_PROCESSING 1352
#define IDS_OVR_TOOL_UNAVAILABLE 1353
// Tool tips of the font page's tool bar (the ids are its commands).
#define IDS_OVR_TIP_BOLD 1054
#define IDS_OVR_TIP_ITALIC 1055
#define IDS_OVR_TIP_UNDERLINE 1056

class KSOVR_API CkGraphOverlay : public appfw::Object {
    APPFW_DECLARE_SERIAL(CkGraphOverlay)
public:
    CkGraphOverlay();
    CkGraphOverlay(const char* toolbarName, CWnd* ownerDlg);
    CkGraphOverlay(int kind, CWnd* ownerDlg);
    ~CkGraphOverlay() override;

    // The overlay's own record: id counter, toolbar name, count of the
    // objects that are not built-in defaults, the objects.  Reading builds
    // the objects aside and takes them only when the whole record was read;
    // on a throw the overlay is as it was.
    void Serialize(CArchive& ar) override;

    // Attachment.
    void OnInitialUpdate(HWND view, OverlayPointConvertProc convert);
    void OnActivateView(BOOL active);
    BOOL IsActiveView() const { return m_bActive; }
    void SetOwnerDlg(CWnd* dlg) { m_pOwnerDlg = dlg; }
    CWnd* GetOwnerDlg() const { return m_pOwnerDlg; }
    HWND GetOwnerHwnd() const { return m_hView; }
    void SetUserData(DWORD data) { m_dwUserData = data; }
    DWORD GetUserData() const { return m_dwUserData; }
    BOOL IsModified() const { return m_bModified; }
    void SetAllowEmpty(BOOL allow) { m_bAllowEmpty = allow; }
    BOOL DoesAllowEmpty() const { return m_bAllowEmpty; }
    void SetSelectMode(tagSELECTMODE mode) { m_nSelectMode = mode; }
    tagSELECTMODE GetSelectMode() const { return m_nSelectMode; }
    double GetZoom() const { return m_dZoom; }
    long GetIDCounter() const { return m_lIDCounter; }
    // Many objects made or changed at once: between BeginUpdate and the
    // matching EndUpdate the objects invalidate nothing of the view one by
    // one, and a label is sized to its text once, when its object places it
    // or at EndUpdate, which then invalidates the whole view when any
    // object wanted to.  Pairs nest.
    void BeginUpdate() { ++m_nUpdating; }
    void EndUpdate();
    BOOL IsUpdating() const { return m_nUpdating > 0; }

    // Toolbar names.
    static void GenOvrName(CString& name, int kind);
    static BOOL FindToolbar(CString& name, int id);
    void GetToolbarName(CString& name) const;
    int GetToolbarID() const { return m_nToolbarID; }
    BOOL IsOvrKindOf(const char* name) const;
    BOOL IsOvrKindOf(int kind) const;

    // Objects.
    CkGraphObj* CreateObj(const CRuntimeClass* cls, int shape, BOOL copyDefaults);
    void AddObj(CkGraphObj* obj);
    BOOL RemoveObj(CkGraphObj* obj);
    CkGraphObj* GetObjectA(const CPoint& pt);
    CkGraphObj* GetObjectA(long id);
    CkGraphObj* GetObjectA(tagGETOBJECT filter, int index, const CRuntimeClass* cls = nullptr, int shape = -1);
    int GetObjCount(tagGETOBJECT filter, const CRuntimeClass* cls = nullptr, int shape = -1);
    CkGraphObj* GetDefaultObj(const CRuntimeClass* cls, int shape);
    CkGraphObj* GetDefaultObj_StatDefined(const CRuntimeClass* cls, int shape);
    // The whole list in drawing order, system objects included.
    const std::vector<CkGraphObj*>& GetObjList() const { return m_objects; }
    const std::vector<CkGraphObj*>& GetSelList() const { return m_selection; }

    // Selection and order.
    void Select(CkGraphObj* obj, BOOL add);
    void Deselect(CkGraphObj* obj);
    // null: TRUE when exactly one object is selected.
    BOOL IsSelected(CkGraphObj* obj) const;
    void SelectWithinRect(CRect clientRect);
    void InvalObjAll();
    void InvalObjSel();
    void MoveToFront();
    void MoveToBack();
    void MoveForward();
    void MoveBackward();
    BOOL MoveToFront_OnUpdate();
    BOOL MoveToBack_OnUpdate();
    BOOL MoveForward_OnUpdate();
    BOOL MoveBackward_OnUpdate();

    // Drawing, zoom and coordinates.
    void Draw(CDC* dc, UINT flags);
    void Draw(HDC dc, UINT flags);
    double SetZoom(double zoom, BOOL recalc);
    void ClientToDoc(CPoint& pt);
    void ClientToDoc(CRect& rect);
    void DocToClient(CPoint& pt, UINT flags);
    void DocToClient(CPoint* points, int count, UINT flags);
    void DocToClient(CRect& rect, UINT flags);
    void StatToClient(CRect& rect, UINT flags);
    void ClientToStat(CRect& rect);
    void DocToStat(CRect& rect);

    // Notifications and commands.
    void NotifyOwner(CkGraphObj* obj, UINT code, int value);
    BOOL OnDelButton();
    BOOL OnEscButton();
    void EditProperties();
    BOOL EditProperties_OnUpdate();
    CPoint GetPropSheetPosition() const { return m_ptPropSheet; }
    void SetPropSheetPosition(const CPoint& pt) { m_ptPropSheet = pt; }
    const CString& GetPropSheetTitle() const { return m_strPropSheetTitle; }
    void SetPropSheetTitle(const CString& title) { m_strPropSheetTitle = title; }

    // Tools.
    void SetTool(const CRuntimeClass* cls, int shape);
    void SetToolSelection();
    void SetToolUnknown();
    CkGraphTool* FindCurrentTool();
    static BOOL AddTool(CkGraphTool* tool);
    static BOOL IsToolSelected_Any(int toolbarId);
    static BOOL IsToolSelected_Selection(int toolbarId);
    static BOOL IsToolSelected(int toolbarId, const CRuntimeClass* cls, int shape);

    // Mouse input of the view window, pt in its client coordinates: handed
    // to the current tool in image coordinates.  FALSE when this overlay
    // has no current tool (it does not receive input, or no tool serves the
    // chosen class: the first press then tells the user so, once per tool
    // choice).
    BOOL OnLButtonDown(UINT flags, CPoint pt);
    BOOL OnLButtonUp(UINT flags, CPoint pt);
    BOOL OnMouseMove(UINT flags, CPoint pt);
    BOOL OnLButtonDblClk(UINT flags, CPoint pt);
    // WM_SETCURSOR: TRUE (the tool sets the cursor itself) for the client
    // area of the view window while there is a current tool.
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message);

    // Clipboard (clipboard.cpp).  The format is registered as
    // "CkGraphOverlay::" followed by the toolbar name.
    UINT GetClipboardFormat();
    static UINT GetClipboardFormat(int kind);
    static UINT GetClipboardFormat(const char* toolbarName);
    void EditCopy();
    void EditCut();
    void EditPaste();
    void EditClear();
    BOOL EditCopy_OnUpdate();
    BOOL EditCut_OnUpdate();
    BOOL EditClear_OnUpdate();
    BOOL EditPaste_OnUpdate();
    static BOOL EditPaste_OnUpdate(int kind);
    static BOOL EditPaste_OnUpdate(const char* toolbarName);

    static int c_nInstance;
    static std::map<CString, int> c_ToolbarDict;
    static std::vector<CkGraphTool*> c_arOvrTools;

protected:
    void SetToolbar(const char* name);
    BOOL RemoveSysObj(CkGraphObj* obj);
    CkGraphObj* GetDefaultObj_UserDefined(const CRuntimeClass* cls, int shape);
    void SetActiveOverlay(BOOL active);
    // Sends a record without the category and style tests (codes 1 and 120).
    void SendNotify(CkGraphObj* obj, UINT code, int value, DWORD userData);
    // Appends obj and, when it is owned here, gives it this overlay (used
    // by reading and pasting, which keep or assign the ids themselves).
    void AdoptObj(CkGraphObj* obj);
    // The id counter after objects with these ids arrived: never below any
    // of them, so the next new object gets an id no object has.
    void RaiseIDCounter(long id);
    // Removes obj from the selection without notification; TRUE when it was selected.
    BOOL RemoveFromSelection(CkGraphObj* obj);
    // Every entry into and out of m_objects goes through these two, which
    // keep the index by id.
    void AppendToList(CkGraphObj* obj);
    void TakeFromList(std::vector<CkGraphObj*>::iterator at);
    BOOL InList(const CkGraphObj* obj) const;

    HWND m_hView = nullptr;
    CWnd* m_pOwnerDlg = nullptr;
    OverlayPointConvertProc m_pConvert = nullptr;
    CPoint m_ptPropSheet {200, 200};
    CString m_strPropSheetTitle;
    int m_nToolbarID = 0;
    BOOL m_bActive = FALSE;
    std::vector<CkGraphObj*> m_objects;
    std::vector<CkGraphObj*> m_selection;
    // The objects of m_objects by id.  Ids repeat only when objects read
    // from a file bring the same one: an id held by more than one object
    // is looked up in the list, in its order.
    struct IdEntry {
        CkGraphObj* obj = nullptr;
        int holders = 0;
    };
    std::unordered_map<long, IdEntry> m_byId;
    // The system objects of m_objects (defaults and their labels) in its
    // order: the defaults are looked up for every object made.
    std::vector<CkGraphObj*> m_system;
    BOOL m_bModified = FALSE;
    double m_dZoom = 100.0;
    long m_lIDCounter = 0;
    DWORD m_dwUserData = 0;
    BOOL m_bAllowEmpty = FALSE;
    tagSELECTMODE m_nSelectMode = 0;
    int m_nUpdating = 0;
    BOOL m_bInvalidWhileUpdating = FALSE;
    std::vector<long> m_labelsToSize; // ids of the labels sized while updating

    friend class CkGraphObj;
    friend class CkGraphObjText;
    friend class CkGraphTool;
    friend class CkGraphToolRect;
    friend class CkGraphToolPoly;
};

// Reads one object that must be a CkGraphOverlay.
KSOVR_API CArchive& operator>>(CArchive& ar, CkGraphOverlay*& overlay);

// A mouse tool.  The tool objects and the tool state are shared by every
// overlay of the process; the overlay hands each tool the mouse input of
// its view window in image coordinates.
//
// The tool state is one drag at a time: a press chooses what the drag does
// (c_nSelectMode: rubber band, move the selection, drag a handle), the view
// window holds the mouse capture until the matching release, and the
// creating tools make their object on the press and drag its default
// handle through the select tool, so creating and resizing are one path.
class KSOVR_API CkGraphTool : public appfw::Object {
public:
    CkGraphTool(int kind, const CRuntimeClass* cls);
    ~CkGraphTool() override;

    int GetKind() const { return m_nKind; }
    const CRuntimeClass* GetClass() const { return m_pClass; }

    // pt in image coordinates; flags are the mouse message's key flags
    // (MK_LBUTTON, MK_CONTROL).  Each returns FALSE and does nothing when
    // no overlay receives input.
    virtual BOOL OnLButtonDown(UINT flags, const CPoint& pt);
    virtual BOOL OnLButtonDblClk(UINT flags, const CPoint& pt);
    virtual BOOL OnLButtonUp(UINT flags, const CPoint& pt);
    virtual BOOL OnMouseMove(UINT flags, const CPoint& pt);
    // Back to the select tool (Esc, and after every removal of an object).
    virtual BOOL OnCancel();

    static void StaticInit();
    static void SetTool(int toolbarId, int kind, const CRuntimeClass* cls, int shape);
    static void SetTool(CkGraphOverlay* overlay, int toolbarId, int kind, const CRuntimeClass* cls, int shape);
    // An object is going away (removed or its overlay destroyed): no tool
    // may keep it as the object it is creating.
    static void ForgetObject(const CkGraphObj* obj);

    static int c_nTool; // 0 none, 1 select, 2 create
    static const CRuntimeClass* c_pRuntimeClass;
    static int c_nShape;
    static int c_nToolbarID;
    static CkGraphOverlay* c_pOverlay;
    static CkGraphTool* c_pSelectTool;
    static int c_nSelectMode; // 0 none, 1 rubber band, 2 move, 3 handle
    static int c_nDragHandle;
    static BOOL c_bMouseWasMoved;
    static CPoint c_ptDown;
    static CPoint c_ptLast;
    // The user was told that no tool serves the chosen class (cleared by
    // every choice of a tool).
    static BOOL c_bToldUnavailable;

protected:
    // pt limited to the client rectangle of the receiving overlay's view.
    static CPoint ClampToView(const CPoint& pt);
    // The mouse is captured by the receiving overlay's view window.
    static BOOL HasCapture();
    static void ReleaseViewCapture();

    int m_nKind;
    const CRuntimeClass* m_pClass;
};

// Selects, moves and resizes: a press on a handle of the one selected
// resizable object drags the handle, on an object moves the selection
// (Ctrl toggles the object in it), on empty space starts a rubber band.
class KSOVR_API CkGraphToolSelect : public CkGraphTool {
public:
    CkGraphToolSelect();

    BOOL OnLButtonDown(UINT flags, const CPoint& pt) override;
    BOOL OnLButtonDblClk(UINT flags, const CPoint& pt) override;
    BOOL OnLButtonUp(UINT flags, const CPoint& pt) override;
    BOOL OnMouseMove(UINT flags, const CPoint& pt) override;

protected:
    // Draws (and, drawn again, erases) the band from c_ptDown to c_ptLast.
    static void DrawBand();
};

// Creates an object of its class by dragging its default handle from the
// press to the release (lines, boxes, ellipses, texts, circles, markers).
class KSOVR_API CkGraphToolRect : public CkGraphTool {
public:
    explicit CkGraphToolRect(const CRuntimeClass* cls);

    BOOL OnLButtonDown(UINT flags, const CPoint& pt) override;
    BOOL OnLButtonDblClk(UINT flags, const CPoint& pt) override;
    BOOL OnLButtonUp(UINT flags, const CPoint& pt) override;
    BOOL OnMouseMove(UINT flags, const CPoint& pt) override;
};

class CkGraphObjPoly;

// Creates a polyline or polygon (a class derived from CkGraphObjPoly): a
// vertex per click, a vertex per mouse message while the button is held
// (free hand), completed by the release after a double click.
class KSOVR_API CkGraphToolPoly : public CkGraphTool {
public:
    explicit CkGraphToolPoly(const CRuntimeClass* cls);

    BOOL OnLButtonDown(UINT flags, const CPoint& pt) override;
    BOOL OnLButtonDblClk(UINT flags, const CPoint& pt) override;
    BOOL OnLButtonUp(UINT flags, const CPoint& pt) override;
    BOOL OnMouseMove(UINT flags, const CPoint& pt) override;
    BOOL OnCancel() override;

    // The polygon under construction, or null.
    CkGraphObjPoly* GetPoly() const { return m_pPoly; }

    // Drops obj when it is the polygon under construction, without touching it.
    void ForgetCreation(const CkGraphObj* obj);

protected:
    CkGraphObjPoly* m_pPoly = nullptr;
    // Set by a double click, cleared by the release that completes m_pPoly.
    BOOL m_bFinish = FALSE;
};

// An object of `cls` (and `shape`) made on the overlay from points as
// though drawn: added with its notifications off (its owner hears of it
// from the caller, not through the overlay), placed by `place(object)`, its
// creation done.  Null when it cannot be made.
template<typename Place>
CkGraphObj* MakePlacedObject(CkGraphOverlay& overlay, const CRuntimeClass* cls, int shape, Place&& place)
{
    CkGraphObj* object = overlay.CreateObj(cls, shape, TRUE);
    if (!object)
        return nullptr;
    const bool notifies = object->IsStyle(GOS_NOTIFY) != FALSE;
    object->ModifyStyle(GOS_NOTIFY, 0);
    overlay.AddObj(object);
    place(*object);
    object->CreationDone(TRUE);
    if (notifies)
        object->ModifyStyle(0, GOS_NOTIFY);
    return object;
}

// Adds the library to the caller's modules; the classes register
// themselves when the library loads, so this only has to be called once
// from a tool's start-up, as before.
extern "C" KSOVR_API void _InitKsOvrDLL();

#endif
