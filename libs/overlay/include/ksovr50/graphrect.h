// Box objects: rectangle, ellipse, rounded rectangle, and the box read as a
// segment: the line and the two-point circle.
//
//   auto* box = static_cast<CkGraphObjRect*>(overlay.CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, TRUE));
//   box->MoveObjTo(CPoint(10, 10), FALSE, FALSE);
//   box->MoveHandleTo(5, CPoint(110, 50), FALSE, FALSE); // 100 x 40
//
// Why it looks like this: a box is a position (the corner where the drag
// started) and a signed size to the second corner, never normalised in
// storage, so the first corner stays the reference handle whichever way
// the box was dragged; drawing, regions and label anchors normalise copies.
// Handles run 1 (first corner) to 8 clockwise for a box dragged down-right:
//
//   1 ---- 2 ---- 3
//   |             |
//   8             4
//   |             |
//   7 ---- 6 ---- 5
//
// Archive, after the 84-byte base record: size cx, cy and the square flag
// (12 bytes); the rounded rectangle adds its roundness (8); the circle its
// type and show-line flag (8).
#ifndef KSOVR50_GRAPHRECT_H
#define KSOVR50_GRAPHRECT_H

#include "ksovr50/graphobj.h"

class KSOVR_API CkGraphObjRectBase : public CkGraphObj {
    APPFW_DECLARE_SERIAL(CkGraphObjRectBase)
public:
    CkGraphObjRectBase() = default;
    ~CkGraphObjRectBase() override;

    void Serialize(CArchive& ar) override;

    CSize GetSize() const { return m_size; }
    BOOL GetSquare() const { return m_bSquare; }
    // Stores the flag only (no redraw, no notification).
    void SetSquare(BOOL square) { m_bSquare = square; }

    void CopyParam(CkGraphObj* model) override;
    BOOL IsParamEqual(CkGraphObj* other) override;
    void InvalidateObj() override;
    int MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive) override;
    int GetDefaultDragHandle() override { return 5; }
    void GetLabelAnchor(CPoint& anchor, CSize& direction) override;
    int GetHandleCount() override { return 8; }
    int GetPointCount() override { return 4; }
    CPoint GetHandlePoint(int handle) override;
    int GetPoint(int index, CPoint& pt) override;
    HICON GetHandleCursor(int handle) override;
    CRect GetBoundRect() override;
    BOOL IsEmpty() override;
    double GetLength() override;

protected:
    // The square flag, or Shift held down now.
    BOOL IsSquare();
    // The box (x, y, x + cx, y + cy) in view pixels with the draw flags.
    CRect GetClientBox(UINT flags);
    // The start of a handle move: `refused` 1 when an interactive move may
    // not resize the object, 0 without an overlay, else -1 with the size to
    // move from (in document units when `converted`, an interactive move
    // of an object that does not zoom).
    struct HandleMove {
        int refused = -1;
        CSize size;
        bool converted = false;
    };
    HandleMove StartHandleMove(BOOL interactive);
    // Ends a handle move at the new position and size (see the source).
    int PlaceMovedHandle(int handle, CPoint position, CSize newSize, CSize oldSize, bool converted, BOOL moving);
    // Draws the box as shape 0 (rectangle), 1 (ellipse) or 2 (rounded, with
    // the corner ellipse roundPixels in the pixels drawn in).
    void DrawBox(CDC* dc, UINT flags, int shape, POINT roundPixels);
    // The normalised box widened when flat, in image coordinates.
    CRect GetRgnBox();

    CSize m_size;
    BOOL m_bSquare = FALSE;
};

class KSOVR_API CkGraphObjRect : public CkGraphObjRectBase {
    APPFW_DECLARE_SERIAL(CkGraphObjRect)
public:
    void Draw(CDC* dc, UINT flags) override;
    void GetRgn(CRgn& rgn) override;
    UINT GetColorStyle() override { return 3; }
    void AddAllPages(CkGraphPropSheet* sheet) override;
};

class KSOVR_API CkGraphObjEllipse : public CkGraphObjRectBase {
    APPFW_DECLARE_SERIAL(CkGraphObjEllipse)
public:
    void Draw(CDC* dc, UINT flags) override;
    void GetRgn(CRgn& rgn) override;
    UINT GetColorStyle() override { return 3; }
    void AddAllPages(CkGraphPropSheet* sheet) override;
    double GetLength() override;
};

class KSOVR_API CkGraphObjRRect : public CkGraphObjRectBase {
    APPFW_DECLARE_SERIAL(CkGraphObjRRect)
public:
    CkGraphObjRRect() = default;
    ~CkGraphObjRRect() override;

    void Serialize(CArchive& ar) override;

    CPoint GetRoundness() const { return m_ptRoundness; }
    void SetRoundness(CPoint roundness);

    void CopyParam(CkGraphObj* model) override;
    BOOL IsParamEqual(CkGraphObj* other) override;
    void Draw(CDC* dc, UINT flags) override;
    void DrawHandle(CDC* dc, int handle) override;
    int MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive) override;
    void GetRgn(CRgn& rgn) override;
    int GetHandleCount() override { return 9; }
    CPoint GetHandlePoint(int handle) override;
    HICON GetHandleCursor(int handle) override;
    UINT GetColorStyle() override { return 3; }
    double GetLength() override;
    void AddAllPages(CkGraphPropSheet* sheet) override;

protected:
    CPoint m_ptRoundness {40, 40};
};

class KSOVR_API CkGraphObjLine : public CkGraphObjRectBase {
    APPFW_DECLARE_SERIAL(CkGraphObjLine)
public:
    BOOL IsParamEqual(CkGraphObj* other) override;
    void InvalidateObj() override;
    void Draw(CDC* dc, UINT flags) override;
    int MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive) override;
    void GetRgn(CRgn& rgn) override;
    int GetDefaultDragHandle() override { return 2; }
    void GetLabelAnchor(CPoint& anchor, CSize& direction) override;
    int GetHandleCount() override { return 2; }
    int GetPointCount() override { return 2; }
    CPoint GetHandlePoint(int handle) override;
    int GetPoint(int index, CPoint& pt) override;
    HICON GetHandleCursor(int handle) override;
    double GetLength() override;
    void AddAllPages(CkGraphPropSheet* sheet) override;
};

// 0: the start is the centre and the end lies on the circle; 1: start and
// end are the ends of a diameter.
enum tagCIRCLE2POINT {
    C2P_CENTER_RIM = 0,
    C2P_DIAMETER = 1,
};

class KSOVR_API CkGraphObjCircle2Point : public CkGraphObjLine {
    APPFW_DECLARE_SERIAL(CkGraphObjCircle2Point)
public:
    CkGraphObjCircle2Point() = default;
    ~CkGraphObjCircle2Point() override;

    void Serialize(CArchive& ar) override;

    int GetCircleType() const { return m_nCircleType; }
    // Both store only (no redraw, no notification).
    void SetCircleType(int type) { m_nCircleType = type; }
    BOOL IsLineShown() const { return m_bShowLine; }
    void ShowLine(BOOL show) { m_bShowLine = show; }
    // The circle's centre and radius from the two points.
    void GetCircle(CPoint& centre, long& radius);

    void CopyParam(CkGraphObj* model) override;
    BOOL IsParamEqual(CkGraphObj* other) override;
    void InvalidateObj() override;
    void Draw(CDC* dc, UINT flags) override;
    void GetRgn(CRgn& rgn) override;
    void GetLabelAnchor(CPoint& anchor, CSize& direction) override;
    int GetPointCount() override { return 4; }
    int GetPoint(int index, CPoint& pt) override;
    CRect GetBoundRect() override;
    double GetLength() override;
    UINT GetColorStyle() override { return 3; }
    void AddAllPages(CkGraphPropSheet* sheet) override;

protected:
    int m_nCircleType = C2P_CENTER_RIM;
    BOOL m_bShowLine = FALSE;
};

#endif
