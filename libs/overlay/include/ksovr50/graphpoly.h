// CkGraphObjPoly: an open polyline or a closed (filled) polygon, a list of
// vertices relative to the object's position.
//
//   auto* poly = static_cast<CkGraphObjPoly*>(overlay.CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 0, TRUE));
//   overlay.AddObj(poly);
//   POINT pts[] = {{10, 10}, {60, 10}, {60, 40}};
//   poly->AddPointArray(pts, 3, FALSE);   // image coordinates; creation done
//   poly->SetConnect(TRUE);               // closed; notifies 260
//
// Why it looks like this: the polygon tool builds the object click by click
// with AddPoint (the last vertex follows the mouse, a double click repeats
// it) and NormalizeObj removes the repeats at the end.  Vertex 0 stays at
// (0, 0): moving handle 1 moves the position and keeps the other vertices
// where they were in the image.  A polyline whose vertices lie on one line
// is hit-tested as the one segment between its extreme vertices.
//
// With both GOS_MOVABLE and GOS_RESIZABLE every vertex is a handle;
// otherwise the four handles are the corners of the bound box (1 left top,
// 2 right top, 3 right bottom, 4 left bottom) and dragging one scales the
// vertices into the new box.
//
// Units: vertex offsets are image units when the object scales with the
// image, else window pixels at zoom 100.
//
// Archive, after the 84-byte base record: the vertex count in the archive's
// count encoding, the vertices (x, y, 32-bit each) and the closed flag (4).
#ifndef KSOVR50_GRAPHPOLY_H
#define KSOVR50_GRAPHPOLY_H

#include "ksovr50/graphobj.h"

#include <vector>

class KSOVR_API CkGraphObjPoly : public CkGraphObj {
    APPFW_DECLARE_SERIAL(CkGraphObjPoly)
public:
    CkGraphObjPoly();
    ~CkGraphObjPoly() override;

    void Serialize(CArchive& ar) override;

    // A vertex at pt (image coordinates) while the object is created.
    void AddPoint(CPoint pt);
    // Appends count points (image coordinates, or offsets from the position
    // when relative), skipping repeats of the vertex before; ends creation.
    void AddPointArray(const POINT* points, int count, BOOL relative);
    // Removes every vertex (no redraw, no recalculation).
    void ClearPointArray();
    // Removes each vertex equal to the one before it.
    void NormalizeObj();
    BOOL GetConnect() const { return m_bConnect; }
    // Notifies 260 when the flag changes.
    void SetConnect(BOOL closed);

    int GetVertexCount() const { return static_cast<int>(m_arPoints.size()); }
    const std::vector<CPoint>& GetVertices() const { return m_arPoints; }
    // Derived by RecalcObj: all vertices on one line, and its extreme vertices.
    BOOL IsStraight() const { return m_bStraight; }
    CPoint GetSegmentStart() const { return m_ptSegStart; }
    CPoint GetSegmentEnd() const { return m_ptSegEnd; }

    void CopyParam(CkGraphObj* model) override;
    BOOL IsParamEqual(CkGraphObj* other) override;
    void InvalidateObj() override;
    void RecalcObj() override;
    void Draw(CDC* dc, UINT flags) override;
    BOOL MoveObjTo(const CPoint& pt, BOOL moving, BOOL interactive) override;
    int MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive) override;
    void GetRgn(CRgn& rgn) override;
    int GetDefaultDragHandle() override { return GetVertexCount(); }
    void GetLabelAnchor(CPoint& anchor, CSize& direction) override;
    int GetHandleCount() override;
    int GetPointCount() override { return GetVertexCount(); }
    CPoint GetHandlePoint(int handle) override;
    int GetPoint(int index, CPoint& pt) override;
    HICON GetHandleCursor(int handle) override;
    CRect GetBoundRect() override;
    BOOL IsEmpty() override;
    double GetLength() override;
    UINT GetColorStyle() override { return m_bConnect ? 3 : 1; }
    void AddAllPages(CkGraphPropSheet* sheet) override;

protected:
    // Every vertex is a handle (GOS_MOVABLE and GOS_RESIZABLE).
    BOOL IsVertexEditing() const;
    // A corner drag without vertex editing: scales the vertices into the box.
    int ScaleToCorner(int handle, CPoint pt, BOOL moving, BOOL interactive);
    void NotifyHandleMoved(int handle, BOOL moving);

    CRect m_rcBound {0, 0, 0, 0};
    std::vector<CPoint> m_arPoints;
    BOOL m_bConnect = FALSE;
    BOOL m_bStraight = TRUE;
    CPoint m_ptSegStart;
    CPoint m_ptSegEnd;
};

#endif
