// The small value types and drawing owners of the overlay class library.
//
//   CRect box(CPoint(10, 20), CSize(30, -5));   // (10, 20, 40, 15)
//   box.NormalizeRect();                        // (10, 15, 40, 20)
//   CDC dc(hdc);                                // borrows the context
//   CPen pen;
//   if (pen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0))) {
//       HGDIOBJ old = dc.SelectObject(&pen);
//       dc.Rectangle(box);
//       dc.SelectObject(old);
//   }                                           // the pen dies with its owner
//
// Why these exist: the overlay classes' interfaces are written in terms of
// points, sizes, rectangles, device contexts, pens, brushes and regions, as
// the tools that use them expect.  These are thin layers over the window
// layer's POINT, SIZE, RECT and GDI handles: a CPoint is a POINT, a CRect
// is a RECT (so either can be passed where the handle functions want one),
// and the GDI owners delete what they created, once.  They carry only the
// operations the library and its users need; nothing here is a general
// class library.
#ifndef KSOVR50_OVRTYPES_H
#define KSOVR50_OVRTYPES_H

#include <vtsys/windows.h>

#include <string>

#define KSOVR_API __attribute__((visibility("default")))

namespace appfw {
class Object;
class Archive;
struct RuntimeClass;
class Window;
}

// The names the overlay interfaces use for the framework's classes.
using CObject = appfw::Object;
using CArchive = appfw::Archive;
using CRuntimeClass = appfw::RuntimeClass;
using CWnd = appfw::Window;
using CString = std::string;

#define RUNTIME_CLASS(cls) (cls::RuntimeClassOf())

class CSize : public SIZE {
public:
    CSize()
        : SIZE {0, 0}
    {
    }
    CSize(LONG x, LONG y)
        : SIZE {x, y}
    {
    }
    CSize(const SIZE& s)
        : SIZE(s)
    {
    }
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
    CSize operator+(const SIZE& o) const { return CSize(cx + o.cx, cy + o.cy); }
    CSize operator-(const SIZE& o) const { return CSize(cx - o.cx, cy - o.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
public:
    CPoint()
        : POINT {0, 0}
    {
    }
    CPoint(LONG px, LONG py)
        : POINT {px, py}
    {
    }
    CPoint(const POINT& p)
        : POINT(p)
    {
    }
    void Offset(LONG dx, LONG dy)
    {
        x += dx;
        y += dy;
    }
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
    CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is the size from the second to the first.
    CSize operator-(const POINT& p) const { return CSize(x - p.x, y - p.y); }
    CPoint& operator+=(const SIZE& s)
    {
        x += s.cx;
        y += s.cy;
        return *this;
    }
    CPoint& operator-=(const SIZE& s)
    {
        x -= s.cx;
        y -= s.cy;
        return *this;
    }
};

class CRect : public RECT {
public:
    CRect()
        : RECT {0, 0, 0, 0}
    {
    }
    CRect(LONG l, LONG t, LONG r, LONG b)
        : RECT {l, t, r, b}
    {
    }
    CRect(const RECT& r)
        : RECT(r)
    {
    }
    CRect(const POINT& topLeft, const SIZE& size)
        : RECT {topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy}
    {
    }
    CRect(const POINT& topLeft, const POINT& bottomRight)
        : RECT {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
    {
    }
    operator LPRECT() { return this; }
    operator const RECT*() const { return this; }

    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Each coordinate (a + b) / 2, truncated toward zero.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Inside, with the right and bottom edges excluded.
    bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(LONG l, LONG t, LONG r, LONG b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void NormalizeRect()
    {
        if (left > right) {
            LONG t = left;
            left = right;
            right = t;
        }
        if (top > bottom) {
            LONG t = top;
            top = bottom;
            bottom = t;
        }
    }
    void InflateRect(LONG dx, LONG dy)
    {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void OffsetRect(LONG dx, LONG dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // The smallest rectangle holding both (normalised inputs); an empty
    // input is ignored, as the window layer's UnionRect does.
    void UnionRect(const RECT& a, const RECT& b)
    {
        const CRect ra(a), rb(b);
        if (ra.IsRectEmpty()) {
            *this = rb;
            return;
        }
        if (rb.IsRectEmpty()) {
            *this = ra;
            return;
        }
        SetRect(ra.left < rb.left ? ra.left : rb.left, ra.top < rb.top ? ra.top : rb.top,
            ra.right > rb.right ? ra.right : rb.right, ra.bottom > rb.bottom ? ra.bottom : rb.bottom);
    }
    friend bool operator==(const CRect& a, const CRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// A GDI object owned by exactly one C++ object: deleted when the owner
// dies or another object is attached.
template<typename H> class CGdiObjectT {
public:
    CGdiObjectT() = default;
    ~CGdiObjectT() { DeleteObject(); }
    CGdiObjectT(const CGdiObjectT&) = delete;
    CGdiObjectT& operator=(const CGdiObjectT&) = delete;
    H GetSafeHandle() const { return m_handle; }
    operator H() const { return m_handle; }
    BOOL Attach(H handle)
    {
        DeleteObject();
        m_handle = handle;
        return handle != nullptr;
    }
    H Detach()
    {
        H h = m_handle;
        m_handle = nullptr;
        return h;
    }
    BOOL DeleteObject()
    {
        if (m_handle == nullptr)
            return FALSE;
        ::DeleteObject(m_handle);
        m_handle = nullptr;
        return TRUE;
    }

protected:
    H m_handle = nullptr;
};

class CPen : public CGdiObjectT<HPEN> {
public:
    BOOL CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
    BOOL CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
};

class CBrush : public CGdiObjectT<HBRUSH> {
public:
    BOOL CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
    BOOL CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
};

class CFont : public CGdiObjectT<HFONT> {
public:
    BOOL CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }
};

class CRgn : public CGdiObjectT<HRGN> {
public:
    BOOL CreateRectRgnIndirect(const RECT* r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateEllipticRgnIndirect(const RECT* r) { return Attach(::CreateEllipticRgnIndirect(r)); }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
    {
        return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
    }
    BOOL CreatePolygonRgn(const POINT* points, int count, int mode)
    {
        return Attach(::CreatePolygonRgn(points, count, mode));
    }
    BOOL RectInRegion(const RECT* r) const { return m_handle != nullptr && ::RectInRegion(m_handle, r); }
    BOOL PtInRegion(int x, int y) const { return m_handle != nullptr && ::PtInRegion(m_handle, x, y); }
};

// A device context borrowed from its owner (never released here).  A
// printing context is marked by whoever wraps it.
class CDC {
public:
    CDC() = default;
    explicit CDC(HDC dc, BOOL printing = FALSE)
        : m_hDC(dc)
        , m_bPrinting(printing)
    {
    }
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL IsPrinting() const { return m_bPrinting; }
    void SetPrinting(BOOL printing) { m_bPrinting = printing; }

    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    HGDIOBJ SelectObject(CPen* pen) { return ::SelectObject(m_hDC, pen->GetSafeHandle()); }
    HGDIOBJ SelectObject(CBrush* brush) { return ::SelectObject(m_hDC, brush->GetSafeHandle()); }
    HGDIOBJ SelectObject(CFont* font) { return ::SelectObject(m_hDC, font->GetSafeHandle()); }
    HGDIOBJ SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
    BOOL MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
    BOOL MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(const RECT* r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(const RECT* r, POINT p)
    {
        return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y);
    }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    COLORREF SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
    COLORREF SetPixel(POINT p, COLORREF colour) { return SetPixel(p.x, p.y, colour); }
    BOOL FillRect(const RECT* r, CBrush* brush) { return ::FillRect(m_hDC, r, brush->GetSafeHandle()); }
    int DrawText(const char* text, int count, LPRECT r, UINT format)
    {
        return ::DrawText(m_hDC, text, count, r, format);
    }
    BOOL TextOut(int x, int y, const char* text, int count) { return ::TextOut(m_hDC, x, y, text, count); }

private:
    HDC m_hDC = nullptr;
    BOOL m_bPrinting = FALSE;
};

#endif
