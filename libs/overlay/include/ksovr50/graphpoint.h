// CkGraphObjPoint: a marker, a symbol of fixed pixel size drawn at one image
// position (measurement, tracking and calibration points).
//
//   auto* mark = static_cast<CkGraphObjPoint*>(overlay.CreateObj(RUNTIME_CLASS(CkGraphObjPoint), 0, TRUE));
//   mark->AddElement(EK_SQUARE);       // a square ...
//   mark->AddElement(EK_CROSS);        // ... with an upright cross in it
//   mark->MoveObjTo(CPoint(40, 30), FALSE, FALSE);
//
// Why it looks like this: the symbol is a list of drawing elements in view
// pixels relative to the position, never scaled by the zoom, so a marker
// keeps its size on screen.  Consecutive polygon vertices (kind 5) form one
// filled polygon.  The extent and the filled flag are derived from the list.
//
// Archive, after the 84-byte base record: the element count in the
// archive's count encoding, then each element as five 32-bit values
// (kind, x1, y1, x2, y2).
#ifndef KSOVR50_GRAPHPOINT_H
#define KSOVR50_GRAPHPOINT_H

#include "ksovr50/graphobj.h"

#include <vector>

// The element kinds of AddElement: 1-5 are stored elements, 6-19 ready-made
// symbols made of them, 0 clears the list.
enum tagELEMENT {
    EK_CLEAR = 0,
    EK_PIXEL = 1,
    EK_LINE = 2,
    EK_RECT = 3,
    EK_ELLIPSE = 4,
    EK_POLYVERTEX = 5,
    EK_CIRCLE = 6,
    EK_SMALLCIRCLE = 7,
    EK_CROSS = 8,
    EK_DIAGCROSS = 9,
    EK_SMALLCROSS = 10,
    EK_SMALLDIAGCROSS = 11,
    EK_OPENCROSS = 12,
    EK_SQUARE = 13,
    EK_SMALLSQUARE = 14,
    EK_DIAMOND = 15,
    EK_SMALLDIAMOND = 16,
    EK_STAR = 17,
    EK_TRIANGLEUP = 18,
    EK_TRIANGLEDOWN = 19,
};

// One stored element: 20 bytes, in memory as in the archive.
struct GRAPHELEMENT {
    int32_t nKind;
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
    bool operator==(const GRAPHELEMENT&) const = default;
};

class KSOVR_API CkGraphObjPoint : public CkGraphObj {
    APPFW_DECLARE_SERIAL(CkGraphObjPoint)
public:
    CkGraphObjPoint();
    ~CkGraphObjPoint() override;

    void Serialize(CArchive& ar) override;

    // Appends the elements of kind (tagELEMENT), then recalculates; no
    // redraw, no notification.  Unknown kinds append nothing.
    void AddElement(int kind, CPoint point1 = CPoint(0, 0), CPoint point2 = CPoint(0, 0));
    int GetElementCount() const { return static_cast<int>(m_arElements.size()); }
    const std::vector<GRAPHELEMENT>& GetElements() const { return m_arElements; }
    // The bounding box of the elements in view pixels relative to the position.
    CRect GetExtent() const { return m_rcExtent; }
    BOOL IsFilled() const { return m_bFilled; }

    void CopyParam(CkGraphObj* model) override;
    BOOL IsParamEqual(CkGraphObj* other) override;
    void InvalidateObj() override;
    void RecalcObj() override;
    void Draw(CDC* dc, UINT flags) override;
    int MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive) override;
    void GetRgn(CRgn& rgn) override;
    int GetDefaultDragHandle() override { return 1; }
    int GetHandleCount() override { return 1; }
    int GetPointCount() override { return 1; }
    CPoint GetHandlePoint(int handle) override;
    int GetPoint(int index, CPoint& pt) override;
    BOOL IsEmpty() override { return FALSE; }
    UINT GetColorStyle() override;

protected:
    CRect m_rcExtent {0, 0, 1, 1};
    BOOL m_bFilled = FALSE;
    std::vector<GRAPHELEMENT> m_arElements;
};

#endif
