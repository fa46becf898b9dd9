// The profile's path drawn over its image window: the current path white
// with black borders and its handles, the reference dashed, the frozen path
// dotted, the range cursors as green ticks with a black and a white edge.
//
// Paths are kept in image coordinates.  Into the image window they are
// converted to its client coordinates by the program (REQ_POINTS_TO_WINDOW);
// into a device context the program hands over (TE_DRAW_OVERLAY) they are
// drawn as they are, with a pen as wide as one image pixel of a reduced
// view.
#include "prof.h"
#include "profile/pathmarks.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vtprof {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr WPARAM kOutputCommand = 26230; // VtOutput: a text into the output window

// Pen styles by path.
constexpr int kCurrent = PS_SOLID;
constexpr int kReference = PS_DASH;
constexpr int kFrozen = PS_DOT;

// Points in a block of the image core, as the sampler's own buffers: a
// block that cannot be had is an empty buffer, never an exception.
class CorePoints {
public:
    explicit CorePoints(size_t count)
    {
        if (count == 0 || count > 0x7FFFFFFF / sizeof(POINT))
            return;
        m_data = static_cast<POINT*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, DWORD(count * sizeof(POINT))));
        if (m_data)
            m_size = count;
    }
    ~CorePoints()
    {
        if (m_data)
            CorImgFreeMem(m_data);
    }
    CorePoints(const CorePoints&) = delete;
    CorePoints& operator=(const CorePoints&) = delete;

    POINT* data() { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_data == nullptr; }
    void shrink(size_t size) { m_size = std::min(m_size, size); }
    std::span<const POINT> span() const { return {m_data, m_size}; }

private:
    POINT* m_data = nullptr;
    size_t m_size = 0;
};

// A failure to have a buffer, said once per profile on the output window.
void sayBufferFault(ProfileWindow& w, const char* what)
{
    if (w.overlay.bufferFaultSaid)
        return;
    w.overlay.bufferFaultSaid = true;
    const std::string line
        = std::string("Line profile: there is no memory for ") + what + "; the path is not fully drawn on the image.";
    std::fprintf(stderr, "Vistrel Prime: %s\n", line.c_str());
    if (!w.mainWindow)
        return;
    const std::string text = line + "\r\n";
    MacroCommandArgs args {};
    args.argCount = 2;
    args.values[0] = reinterpret_cast<LONG_PTR>(text.c_str());
    args.values[1] = -1;
    SendMessage(w.mainWindow, MSG_MACRO_COMMAND, kOutputCommand, reinterpret_cast<LPARAM>(&args));
}

// The outline of the ellipse inscribed in `r` as the sampler walks it
// (the area library's ellipse), into a block of the core.
bool readEllipse(const RECT& r, std::unique_ptr<CorePoints>& out)
{
    OPXAOI_ELLIPSE e {};
    e.centreX = (r.left + r.right) / 2;
    e.centreY = (r.top + r.bottom) / 2;
    const double w = double(r.right) - r.left + 1, h = double(r.bottom) - r.top + 1;
    e.major = std::max(w, h);
    e.minor = std::min(w, h);
    e.angle = w < h ? 1.57 : 0;
    const AOISHAPE shape = OpxAoiCreate(&e, 0, AOI_KIND_ELLIPSE);
    if (!shape)
        return false;
    const LONG count = OpxAoiGetInfo(shape, AOI_INFO_COUNT, 0, 0, nullptr);
    bool read = false;
    if (count > 0) {
        out = std::make_unique<CorePoints>(size_t(count));
        read = !out->empty() && OpxAoiGetInfo(shape, AOI_INFO_POINTS, 0, 0, out->data()) == count;
    }
    OpxAoiFree(shape);
    return read;
}

// The device context the overlay is drawn into and the coordinates it is
// drawn in.
class Canvas {
public:
    explicit Canvas(ProfileWindow& w)
        : m_record(w)
        , m_window(w.imageWindow)
    {
        if (w.overlay.externalDc) {
            m_dc = w.overlay.externalDc;
        } else if (m_window && IsWindow(m_window)) {
            m_dc = GetDC(m_window);
            m_own = true;
            m_convert = true;
        }
        if (m_dc) {
            m_rop = SetROP2(m_dc, R2_COPYPEN);
            m_mode = SetBkMode(m_dc, OPAQUE);
            m_back = SetBkColor(m_dc, kBlack);
            m_brush = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
            m_pen = SelectObject(m_dc, GetStockObject(WHITE_PEN));
        }
    }
    ~Canvas()
    {
        if (!m_dc)
            return;
        SelectObject(m_dc, m_pen);
        SelectObject(m_dc, m_brush);
        SetBkColor(m_dc, m_back);
        SetBkMode(m_dc, m_mode);
        SetROP2(m_dc, m_rop);
        if (m_own)
            ReleaseDC(m_window, m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc; }
    int width() const { return std::max(1, static_cast<int>(m_record.overlay.penWidth)); }

    // Image coordinates into the drawing coordinates, in place.
    void convert(POINT* points, size_t count) const
    {
        if (!m_convert || !count)
            return;
        PointListRequest r {m_window, points, points, static_cast<int32_t>(count)};
        pfx::Request(m_record.mainWindow, REQ_POINTS_TO_WINDOW, &r);
    }
    RECT convert(const RECT& r) const
    {
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        convert(corners, 2);
        return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }

private:
    ProfileWindow& m_record;
    HWND m_window;
    HDC m_dc = nullptr;
    bool m_own = false;
    bool m_convert = false;
    int m_rop = R2_COPYPEN;
    int m_mode = OPAQUE;
    COLORREF m_back = kBlack;
    HGDIOBJ m_brush = nullptr;
    HGDIOBJ m_pen = nullptr;
};

// A pen selected for a scope.
class Pen {
public:
    Pen(HDC dc, int style, int width, COLORREF colour)
        : m_dc(dc)
        , m_pen(CreatePen(style, width, colour))
        , m_old(m_pen ? SelectObject(dc, m_pen) : nullptr)
    {
    }
    ~Pen()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
        if (m_pen)
            DeleteObject(m_pen);
    }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_old;
};

void line(HDC dc, POINT a, POINT b)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

// The 7 x 7 handle: white with a black border.
void handle(HDC dc, POINT at)
{
    const Pen pen(dc, PS_SOLID, 1, kBlack);
    const HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, at.x - 3, at.y - 3, at.x + 4, at.y + 4);
    SelectObject(dc, old);
}

void drawSegment(HDC dc, POINT a, POINT b, int style, int w)
{
    if (b.x < a.x)
        std::swap(a, b);
    if (style == kCurrent)
        handle(dc, a);
    {
        const Pen white(dc, style, w, kWhite);
        line(dc, a, b);
    }
    // The black borders one pixel to each side, across the segment.
    const Pen black(dc, style, w, kBlack);
    const bool flat = std::abs(b.y - a.y) < std::abs(b.x - a.x);
    const POINT step = flat ? POINT {0, 1} : POINT {1, 0};
    line(dc, {a.x - step.x, a.y - step.y}, {b.x - step.x, b.y - step.y});
    line(dc, {a.x + step.x, a.y + step.y}, {b.x + step.x, b.y + step.y});
}

void polyline(HDC dc, std::initializer_list<POINT> points)
{
    Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

void drawCircle(HDC dc, RECT r, int style, int w)
{
    if (r.right < r.left)
        std::swap(r.left, r.right);
    {
        const Pen white(dc, style, w, kWhite);
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
    }
    {
        const Pen black(dc, style, w, kBlack);
        Ellipse(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
        Ellipse(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
    const LONG d = r.top + (r.bottom - r.top) / 2;
    if (style != kCurrent)
        return;
    handle(dc, r.right - r.left + 1 >= r.bottom - r.top + 1 ? POINT {r.right, d} : POINT {r.left, d});
    // The chevrons: left below the centre line, right above it.
    const LONG x1 = r.left, x2 = r.right;
    {
        const Pen black(dc, PS_SOLID, 1, kBlack);
        polyline(dc, {{x1 - 6, d + 9}, {x1, d + 3}, {x1 + 7, d + 10}});
        polyline(dc, {{x1 - 6, d + 12}, {x1, d + 6}, {x1 + 7, d + 13}});
        polyline(dc, {{x2 - 7, d - 9}, {x2 - 1, d - 3}, {x2 + 6, d - 10}});
        polyline(dc, {{x2 - 7, d - 12}, {x2 - 1, d - 6}, {x2 + 6, d - 13}});
    }
    const Pen white(dc, PS_SOLID, 1, kWhite);
    polyline(dc, {{x1 - 6, d + 10}, {x1, d + 4}, {x1 + 7, d + 11}});
    polyline(dc, {{x1 - 6, d + 11}, {x1, d + 5}, {x1 + 7, d + 12}});
    polyline(dc, {{x2 - 7, d - 10}, {x2 - 1, d - 4}, {x2 + 6, d - 11}});
    polyline(dc, {{x2 - 7, d - 11}, {x2 - 1, d - 5}, {x2 + 6, d - 12}});
}

// The path a geometry keeps for one of the three profiles.
struct DrawnPath {
    RECT rect {};
    ThickType thick = ThickType::Normal;
    const std::vector<POINT>* vertices = nullptr;
    int style = kCurrent;
};

// The free-form vertices of a path in drawing coordinates; the count is the
// current path's (the reference and frozen copies are as long).
bool freeFormPoints(ProfileWindow& w, const Canvas& c, const DrawnPath& p, std::unique_ptr<CorePoints>& out)
{
    const size_t count = std::min(w.profile.freeForm.size(), p.vertices->size());
    if (count < 2)
        return false;
    out = std::make_unique<CorePoints>(count);
    if (out->empty()) {
        sayBufferFault(w, "the free-form outline");
        return false;
    }
    std::copy_n(p.vertices->begin(), count, out->data());
    c.convert(out->data(), count);
    return true;
}

// The edges of a line or band (one for a plain line), drawing coordinates.
int edgesOf(const Canvas& c, const DrawnPath& p, POINT (&edges)[2][2])
{
    const RECT r = c.convert(p.rect);
    switch (p.thick) {
    case ThickType::Horizontal:
        edges[0][0] = {r.left, r.top}, edges[0][1] = {r.right, r.top};
        edges[1][0] = {r.left, r.bottom}, edges[1][1] = {r.right, r.bottom};
        return 2;
    case ThickType::Vertical:
        edges[0][0] = {r.left, r.top}, edges[0][1] = {r.left, r.bottom};
        edges[1][0] = {r.right, r.top}, edges[1][1] = {r.right, r.bottom};
        return 2;
    default:
        edges[0][0] = {r.left, r.top}, edges[0][1] = {r.right, r.bottom};
        return 1;
    }
}

void drawPath(ProfileWindow& w, const Canvas& c, const DrawnPath& p)
{
    HDC dc = c.dc();
    const int width = c.width();
    switch (w.profile.geometry) {
    case ProfileGeometry::Circle:
        drawCircle(dc, c.convert(p.rect), p.style, width);
        return;
    case ProfileGeometry::FreeForm: {
        std::unique_ptr<CorePoints> points;
        if (!freeFormPoints(w, c, p, points))
            return;
        const int n = static_cast<int>(points->size());
        if (p.style == kCurrent)
            handle(dc, points->data()[0]);
        if (w.profile.freeFormState == FreeFormState::Complete) {
            {
                const Pen black(dc, p.style, 2 * width, kBlack);
                Polyline(dc, points->data(), n);
            }
            const Pen white(dc, p.style, width, kWhite);
            Polyline(dc, points->data(), n);
        } else {
            const Pen red(dc, p.style, width, kRed);
            Polyline(dc, points->data(), n);
        }
        return;
    }
    default: {
        POINT edges[2][2];
        const int count = edgesOf(c, p, edges);
        for (int i = 0; i < count; ++i)
            drawSegment(dc, edges[i][0], edges[i][1], p.style, width);
        return;
    }
    }
}

// A tick: green, its black edge one pixel along the path, its white edge
// one pixel back.
void drawTick(HDC dc, const CursorTick& t, int width)
{
    const auto shifted = [&](int s) {
        line(dc, {t.from.x + s * t.edgeStep.x, t.from.y + s * t.edgeStep.y},
            {t.to.x + s * t.edgeStep.x, t.to.y + s * t.edgeStep.y});
    };
    {
        const Pen green(dc, PS_SOLID, width, kGreen);
        shifted(0);
    }
    {
        const Pen black(dc, PS_SOLID, width, kBlack);
        shifted(1);
    }
    const Pen white(dc, PS_SOLID, width, kWhite);
    shifted(-1);
}

// The two cursors' ticks on the current path, drawing coordinates; bits 1
// X1, 2 X2.  Outlines that cannot be had give none.
std::vector<CursorTick> cursorTicks(ProfileWindow& w, const Canvas& c, int bits, bool& onOutline)
{
    std::vector<CursorTick> ticks;
    const ProfileRecord& r = w.profile;
    const int n = r.sampleCount;
    const int index[2] = {r.cursorX1, r.cursorX2};
    onOutline = r.geometry != ProfileGeometry::Line;
    const auto each = [&](auto&& tickAt) {
        for (int k = 0; k < 2; ++k) {
            CursorTick t;
            if ((bits & (1 << k)) && tickAt(index[k], k == 1, t))
                ticks.push_back(t);
        }
    };
    if (n < 2)
        return ticks;
    const DrawnPath current {r.path, r.thickType, &r.freeForm, kCurrent};
    switch (r.geometry) {
    case ProfileGeometry::Circle: {
        RECT rect = c.convert(r.path);
        if (rect.right < rect.left)
            std::swap(rect.left, rect.right);
        if (rect.bottom < rect.top)
            std::swap(rect.top, rect.bottom);
        std::unique_ptr<CorePoints> outline;
        if (!readEllipse(rect, outline)) {
            sayBufferFault(w, "the circle's outline");
            return ticks;
        }
        each([&](int i, bool half, CursorTick& t) { return OutlineTick(outline->span(), i, n, half, t); });
        return ticks;
    }
    case ProfileGeometry::FreeForm: {
        std::unique_ptr<CorePoints> vertices;
        if (!freeFormPoints(w, c, current, vertices))
            return ticks;
        CorePoints dense(16 * static_cast<size_t>(n));
        if (dense.empty()) {
            sayBufferFault(w, "the range cursors");
            return ticks;
        }
        dense.shrink(static_cast<size_t>(DensifyPolyline(
            vertices->data(), static_cast<int>(vertices->size()), dense.data(), static_cast<int>(dense.size()))));
        each([&](int i, bool half, CursorTick& t) { return OutlineTick(dense.span(), i, n, half, t); });
        return ticks;
    }
    default: {
        POINT edges[2][2];
        const int count = edgesOf(c, current, edges);
        for (int e = 0; e < count; ++e)
            each([&](int i, bool half, CursorTick& t) { return SegmentTick(edges[e][0], edges[e][1], i, n, half, t); });
        return ticks;
    }
    }
}

void drawCursors(ProfileWindow& w, const Canvas& c)
{
    bool onOutline = false;
    const std::vector<CursorTick> ticks = cursorTicks(w, c, 3, onOutline);
    // On a circle or a free-form path the ticks are one pixel wide
    // whatever the pen.
    const int width = onOutline ? 1 : c.width();
    for (const CursorTick& t : ticks)
        drawTick(c.dc(), t, width);
}

bool drawable(const ProfileWindow& w)
{
    return !w.overlay.suppressed
        && !(w.profile.geometry == ProfileGeometry::FreeForm && w.profile.freeForm.size() <= 1);
}

RECT widened(RECT r, int by)
{
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    return {r.left - by, r.top - by, r.right + by + 1, r.bottom + by + 1};
}

void invalidate(HWND window, const RECT& r)
{
    InvalidateRect(window, &r, FALSE);
}

// The area of one path in window coordinates: per segment or edge its
// rectangle widened by 8, and the handles at both ends for the current one.
void invalidatePath(ProfileWindow& w, const Canvas& c, const DrawnPath& p)
{
    const HWND window = w.imageWindow;
    switch (w.profile.geometry) {
    case ProfileGeometry::Circle:
        // Widened past the chevrons, which stand 13 pixels off the centre
        // line and 7 beside the sides.
        invalidate(window, widened(c.convert(p.rect), 14));
        return;
    case ProfileGeometry::FreeForm: {
        std::unique_ptr<CorePoints> points;
        if (!freeFormPoints(w, c, p, points))
            return;
        RECT box {points->data()[0].x, points->data()[0].y, points->data()[0].x, points->data()[0].y};
        for (const POINT& q : points->span()) {
            box.left = std::min(box.left, q.x);
            box.right = std::max(box.right, q.x);
            box.top = std::min(box.top, q.y);
            box.bottom = std::max(box.bottom, q.y);
        }
        invalidate(window, widened(box, 8));
        return;
    }
    default: {
        POINT edges[2][2];
        const int count = edgesOf(c, p, edges);
        for (int i = 0; i < count; ++i) {
            invalidate(window, widened({edges[i][0].x, edges[i][0].y, edges[i][1].x, edges[i][1].y}, 8));
            if (p.style == kCurrent)
                for (const POINT& end : edges[i])
                    invalidate(window, {end.x - 3, end.y - 3, end.x + 4, end.y + 4});
        }
        return;
    }
    }
}

bool onWindow(const ProfileWindow& w)
{
    return !w.overlay.externalDc && w.imageWindow && IsWindow(w.imageWindow);
}

DrawnPath referencePath(const ProfileRecord& r)
{
    return {r.referencePath, r.referenceThickType, &r.referenceVertices, kReference};
}

DrawnPath frozenPath(const ProfileRecord& r)
{
    return {r.frozenPath, r.frozenThickType, &r.frozenVertices, kFrozen};
}

DrawnPath currentPath(const ProfileRecord& r)
{
    return {r.path, r.thickType, &r.freeForm, kCurrent};
}

// `each` of the paths the image shows: the current one, then the reference
// and the frozen copy while they are on.
template<typename Each> void eachShownPath(const ProfileRecord& r, Each&& each)
{
    each(currentPath(r));
    if (r.referenceOn)
        each(referencePath(r));
    if (r.freezeOn)
        each(frozenPath(r));
}

} // namespace

void DrawProfileOverlay(ProfileWindow& w)
{
    if (!drawable(w))
        return;
    const Canvas c(w);
    if (!c.dc())
        return;
    eachShownPath(w.profile, [&](const DrawnPath& p) { drawPath(w, c, p); });
    if (w.displayMode == 2)
        drawCursors(w, c);
}

void DrawRangeCursors(ProfileWindow& w)
{
    if (!drawable(w) || w.displayMode != 2)
        return;
    const Canvas c(w);
    if (c.dc())
        drawCursors(w, c);
}

void InvalidateRangeCursors(ProfileWindow& w, int bits)
{
    if (!onWindow(w))
        return;
    const WORD mode = w.displayMode;
    w.displayMode = 0;
    {
        const Canvas c(w);
        bool onOutline = false;
        if (w.profile.geometry == ProfileGeometry::Line) {
            for (const CursorTick& t : cursorTicks(w, c, bits, onOutline)) {
                RECT box {std::min(t.from.x, t.to.x), std::min(t.from.y, t.to.y), std::max(t.from.x, t.to.x),
                    std::max(t.from.y, t.to.y)};
                invalidate(w.imageWindow, {box.left - 2, box.top - 2, box.right + 3 + 1, box.bottom + 3 + 1});
            }
        } else if (bits & 3) {
            invalidate(w.imageWindow, widened(c.convert(w.profile.path), 10));
        }
    }
    UpdateWindow(w.imageWindow);
    w.displayMode = mode;
}

void InvalidateCurrentPath(ProfileWindow& w)
{
    if (!onWindow(w))
        return;
    invalidatePath(w, Canvas(w), currentPath(w.profile));
}

void InvalidateProfileOverlay(ProfileWindow& w)
{
    if (!onWindow(w))
        return;
    {
        const Canvas c(w);
        eachShownPath(w.profile, [&](const DrawnPath& p) { invalidatePath(w, c, p); });
    }
    InvalidateRangeCursors(w, 3);
}

void BeginOverlayChange(ProfileWindow& w)
{
    // Repainted at once without marks: the old path is gone before the
    // new one is set.
    const bool suppressed = w.overlay.suppressed;
    w.overlay.suppressed = true;
    InvalidateProfileOverlay(w);
    w.overlay.suppressed = suppressed;
}

void EndOverlayChange(ProfileWindow& w)
{
    InvalidateProfileOverlay(w);
    DrawProfileOverlay(w);
}

void DrawProfileOverlayInto(ProfileWindow& w, HDC dc)
{
    if (!dc || w.overlay.suppressed)
        return;
    // The context holds the image at full size; a reduced view (negative
    // zoom) shows it that many times smaller, so the pen grows as much to
    // look as wide as on the window.
    const LRESULT zoom
        = w.imageWindow ? pfx::Request(w.mainWindow, REQ_WINDOW_ZOOM, reinterpret_cast<LPARAM>(w.imageWindow)) : 1;
    w.overlay.penWidth = zoom < 0 ? static_cast<double>(-zoom) : 1.0;
    w.overlay.externalDc = dc;
    DrawProfileOverlay(w);
    w.overlay.externalDc = nullptr;
    w.overlay.penWidth = 1.0;
}

void PrepareOverlayDrag(ProfileWindow& w)
{
    if (!onWindow(w))
        return;
    InvalidateCurrentPath(w);
    InvalidateRangeCursors(w, 3);
    UpdateWindow(w.imageWindow);
    const ProfileRecord& r = w.profile;
    if (!r.referenceOn && !r.freezeOn)
        return;
    const Canvas c(w);
    if (!c.dc())
        return;
    if (r.referenceOn)
        drawPath(w, c, referencePath(r));
    if (r.freezeOn)
        drawPath(w, c, frozenPath(r));
}

void DrawDragOutline(ProfileWindow& w, const RECT& edit)
{
    if (!onWindow(w))
        return;
    const Canvas c(w);
    if (!c.dc())
        return;
    HDC dc = c.dc();
    SetROP2(dc, R2_XORPEN);
    const Pen white(dc, PS_SOLID, 1, kWhite);
    const ProfileRecord& r = w.profile;
    switch (r.geometry) {
    case ProfileGeometry::Circle: {
        const RECT e = c.convert(edit);
        Ellipse(dc, std::min(e.left, e.right), std::min(e.top, e.bottom), std::max(e.left, e.right),
            std::max(e.top, e.bottom));
        break;
    }
    case ProfileGeometry::FreeForm: {
        std::unique_ptr<CorePoints> points;
        if (freeFormPoints(w, c, {edit, r.thickType, &r.freeForm, kCurrent}, points))
            Polyline(dc, points->data(), static_cast<int>(points->size()));
        break;
    }
    default: {
        POINT edges[2][2];
        const int count = edgesOf(c, {edit, r.thickType, nullptr, kCurrent}, edges);
        for (int i = 0; i < count; ++i)
            line(dc, edges[i][0], edges[i][1]);
        break;
    }
    }
    SetROP2(dc, R2_COPYPEN);
}

void DrawFreeFormSegment(ProfileWindow& w, POINT from, POINT to, bool rubber)
{
    if (!onWindow(w))
        return;
    const Canvas c(w);
    if (!c.dc())
        return;
    POINT ends[2] = {from, to};
    c.convert(ends, 2);
    HDC dc = c.dc();
    if (rubber) {
        SetROP2(dc, R2_NOT);
        line(dc, ends[0], ends[1]);
        SetROP2(dc, R2_COPYPEN);
        return;
    }
    const Pen red(dc, PS_SOLID, 1, kRed);
    line(dc, ends[0], ends[1]);
}

} // namespace vtprof
