// CkGraphObj: the base of every vector object an overlay draws over an
// image window.
//
//   CkGraphObj* box = overlay.CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, TRUE);
//   overlay.AddObj(box);                 // the overlay owns it from now on
//   box->MoveObjTo(CPoint(10, 10), FALSE, FALSE);
//   box->SetPenWidth(3);                 // redraws, notifies 210 to the view
//   box->SetPenWidth(0);                 // FALSE: out of range, nothing changes
//
// Why it looks like this: every object shares one set of parameters (style
// and category bits, position, id, label, pen, brush, line endings, the
// scale-with-image flag), one 84-byte archive record that every stored
// overlay begins each object with, and one set of drawing helpers (pen and
// brush preparation, line endings, selection handles, line regions, zoom
// conversion of extents).  Each setter redraws the object and tells its
// overlay, which tells the window that owns the overlay (WM_NOTIFY with an
// OverlayNotify record, graphovr.h); setters refuse values out of range
// and change nothing then.
//
// Units: the position is always in image coordinates.  An object that
// scales with the image keeps its extent in image units; one that does not
// keeps it in window pixels at zoom 100 ("stat" units), and DocToStat /
// StatToDoc convert at the overlay's zoom.
#ifndef KSOVR50_GRAPHOBJ_H
#define KSOVR50_GRAPHOBJ_H

#include "ksovr50/ovrtypes.h"

#include <appfw/archive.h>

#include <vector>

class CkGraphOverlay;
class CkGraphObjText;
class CkGraphPropSheet;

// Style bits.
#define GOS_VISIBLE 0x1
#define GOS_HANDLES 0x2
#define GOS_KEEPEMPTY 0x4
#define GOS_DEFAULTMARK 0x8
#define GOS_HITTEST 0x100
#define GOS_MOVABLE 0x200
#define GOS_RESIZABLE 0x400
#define GOS_EDITPROPS 0x800
#define GOS_NOTIFY 0x1000
#define GOS_DELETABLE 0x2000
#define GOS_LABEL_TOPLEFT 0x100000
#define GOS_LABEL_TOPRIGHT 0x200000
#define GOS_LABEL_BOTTOMLEFT 0x400000
#define GOS_LABEL_BOTTOMRIGHT 0x800000
#define GOS_LABEL_CENTER 0x1000000
#define GOS_LABEL_CLASS1 0x2000000
#define GOS_LABEL_CLASS2 0x4000000
#define GOS_LABEL_MASK 0x7F00000
#define GOS_LABELHIDDEN 0x10000000
// The style of a new object: visible, handles, hit test, movable,
// resizable, properties, notify, deletable.
#define GOS_DEFAULT 0x3F03

// Category bits.
#define CAT_SYSTEM 1
#define CAT_BUILTIN_DEFAULT 16
#define CAT_USER_DEFAULT 32
#define CAT_ORDINARY 256
#define CAT_LABEL 512

// Drawing flags passed to Draw and on to the overlay's point conversion.
#define GOD_WINDOW 0x1  // on the window: points converted, handles may be drawn
#define GOD_SCALED 0x2  // at image resolution, pens widened by the display reduction
#define GOD_BURN 0x4    // in image pixels for the burn-in
#define GOD_MASK 0x1000 // every pen and brush in CkGraphObj::c_rgbMask

// Line-ending kinds 0-7.
#define GLE_NONE 0
#define GLE_ARROW 1
#define GLE_LONGARROW 2
#define GLE_DIAMOND 3
#define GLE_LARGEDIAMOND 4
#define GLE_CIRCLE 5
#define GLE_BAR 6
#define GLE_LONGBAR 7

// The object archive record that every class begins with, in the order
// Serialize writes it (84 bytes, little-endian, 32-bit fields):
//
//   0 shape   4 style   8 id   12 category   16 position x, y   24 outline
//   28 pen: style, width x, width y, colour   44 fill
//   48 brush: style, colour, hatch   60 start ending   64 end ending
//   68 scale with image   72 label id   76 label offset x, y
//
// The owner, creation done, start page and user data are not stored;
// reading sets creation done.
class KSOVR_API CkGraphObj : public appfw::Object {
    APPFW_DECLARE_SERIAL(CkGraphObj)
public:
    CkGraphObj();
    ~CkGraphObj() override;

    void Serialize(CArchive& ar) override;

    // Attributes.
    int GetShape() const { return m_nShape; }
    long GetID() const { return m_lID; }
    CPoint GetPosition() const { return m_ptPosition; }
    BOOL IsCreationDone() const { return m_bCreationDone; }
    DWORD GetUserData() const { return m_dwUserData; }
    void SetUserData(DWORD data) { m_dwUserData = data; }
    CkGraphOverlay* GetOwner() const { return m_pOwner; }
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetCategory() const { return m_dwCategory; }
    long GetLabelID() const { return m_lLabelID; }
    CSize GetLabelOffset() const { return CSize(m_lLabelOffsetX, m_lLabelOffsetY); }
    int GetStartPage() const { return m_nStartPage; }

    // All the bits set; IsStyle(GOS_LABEL_MASK) is true when any label bit is.
    BOOL IsStyle(DWORD bits) const;
    BOOL IsCategory(DWORD bits) const { return (m_dwCategory & bits) == bits; }
    BOOL ModifyStyle(DWORD remove, DWORD add);

    COLORREF GetPenColor() const { return m_logPen.lopnColor; }
    void SetPenColor(COLORREF colour);
    COLORREF GetBrushColor() const { return m_logBrush.lbColor; }
    void SetBrushColor(COLORREF colour);
    int GetPenWidth() const { return m_logPen.lopnWidth.x; }
    BOOL SetPenWidth(int width);
    int GetPenStyle() const { return static_cast<int>(m_logPen.lopnStyle); }
    void SetPenStyle(int style);
    // 0 outline only, 1 outline and fill, 2 fill only, 3 neither.
    int GetRectStyle() const;
    BOOL SetRectStyle(int style);
    // which: 0 start, 1 end; -1 for any other index.
    int GetLineEnding(int which) const;
    BOOL SetLineEnding(int which, int kind);
    BOOL GetZoomFlag() const { return m_bZoom; }
    void SetZoomFlag(BOOL scaleWithImage);
    const LOGPEN& GetLogPen() const { return m_logPen; }
    const LOGBRUSH& GetLogBrush() const { return m_logBrush; }
    BOOL IsOutline() const { return m_bOutline; }
    BOOL IsFill() const { return m_bFill; }

    static int GetCountPenStyles();
    static int GetPenStyleIndex(int style);
    static BOOL IsRectFlat(RECT* rect);

    // Labels and defaults.
    CkGraphObjText* GetLabelObj();
    void SetLabelOffset(long x, long y);
    void RepositionLabel();
    void UseAsDefault();
    BOOL IsParamDefault();
    CkGraphObj* Clone(CkGraphObj* model, CPoint offset);
    // The property sheet arrives with its pages; until then this does nothing.
    void EditProperties(int page);

    // Geometry.
    CPoint GetCenterPoint();
    void GetPointArray(std::vector<CPoint>& points);

    // The overridable operations, in their slot order.
    virtual void CopyParam(CkGraphObj* model);
    virtual BOOL IsParamEqual(CkGraphObj* other);
    virtual void InvalidateObj();
    virtual void RecalcObj();
    virtual void Draw(CDC* dc, UINT flags);
    virtual void DrawHandle(CDC* dc, int handle);
    virtual BOOL MoveObjTo(const CPoint& pt, BOOL moving, BOOL interactive);
    virtual int MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive);
    // Attaches the object's hit-test region in image coordinates (none: no hit).
    virtual void GetRgn(CRgn& rgn);
    virtual int GetDefaultDragHandle();
    virtual void GetLabelAnchor(CPoint& anchor, CSize& direction);
    virtual int GetHandleCount();
    virtual int GetPointCount();
    virtual CPoint GetHandlePoint(int handle);
    virtual int GetPoint(int index, CPoint& pt);
    virtual HICON GetHandleCursor(int handle);
    virtual CRect GetBoundRect();
    virtual void CreationDone(BOOL flag);
    virtual BOOL IsEmpty();
    virtual double GetLength();
    // Colours the property sheet offers: bit 1 line, bit 2 fill, bit 4 text.
    virtual UINT GetColorStyle();
    virtual void AddAllPages(CkGraphPropSheet* sheet);

    // Handles and hit testing (pt in image coordinates).
    CRect GetHandleRect(int handle);
    int HitTest(CPoint pt);
    BOOL Intersects(const CRect& rect);
    void CreateLineRegion(CRgn& rgn, CPoint p1, CPoint p2);
    void DrawAllHandles(CDC* dc);
    void DrawHandleSelected(CDC* dc, int handle, BOOL cross);
    void DrawHandleSpecial(CDC* dc, int handle);
    void InvalidateObjRect(const CPoint& origin, const CSize& size);

    static double GetAngle(CPoint a, CPoint b);
    static void RotatePoints(POINT* points, int count, CPoint p1, CPoint p2);
    // bounds (when given) receives the ending's extent; dc may be null.
    static BOOL DrawLineEnd(int kind, CPoint end, CPoint other, RECT* bounds, CDC* dc, float scale);

    static const int c_nPenStyle[5];
    static COLORREF c_rgbMask;

    // Zoom conversion of extents for objects that do not scale with the image.
    void DocToStat(CPoint& pt);
    void DocToStat(CSize& size);
    void StatToDoc(CPoint& pt);
    void StatToDoc(CSize& size, BOOL force = FALSE);

protected:
    BOOL CanInvalidate();
    void InflateRectIfFlat(CRect& rect);
    float PrepareScale(UINT flags);
    BOOL PreparePenAndBrush(CDC* dc, CPen& pen, CBrush& brush, UINT flags);
    // The context's state saved into `saved` and the pen and brush
    // prepared; FALSE, the state given back, when they cannot be.
    BOOL BeginDrawing(CDC* dc, CPen& pen, CBrush& brush, UINT flags, int& saved);
    BOOL PrepareLineEndingPenAndBrush(CDC* dc, CPen& pen, CBrush& brush, UINT flags);
    // One pixel at pt in the brush colour for fill-only objects, else the pen colour.
    void DrawEmptyPoint(CDC* dc, POINT pt, UINT flags);
    // Notifies the owner when there is one.
    void Notify(UINT code, int value = 0);

    DWORD m_dwStyle = 0;
    DWORD m_dwCategory = CAT_ORDINARY;
    int m_nShape = 0;
    CkGraphOverlay* m_pOwner = nullptr;
    BOOL m_bCreationDone = FALSE;
    CPoint m_ptPosition;
    long m_lID = 0;
    long m_lLabelID = 0;
    long m_lLabelOffsetX = 1;
    long m_lLabelOffsetY = 1;
    BOOL m_bOutline = TRUE;
    LOGPEN m_logPen {};
    BOOL m_bFill = TRUE;
    LOGBRUSH m_logBrush {};
    int m_nStartEnding = GLE_DIAMOND;
    int m_nEndEnding = GLE_LONGARROW;
    BOOL m_bZoom = TRUE;
    int m_nStartPage = 0;
    DWORD m_dwUserData = 0;

    friend class CkGraphOverlay;
};

// Reads one object that must be a CkGraphObj (another class throws the
// archive's exception).
KSOVR_API CArchive& operator>>(CArchive& ar, CkGraphObj*& obj);

#endif
