// Drawing the counted objects and their labels over image windows.
//
// The drawing goes over the window's current picture and never touches the
// image.  Two targets:
//   - the image window: its own device context, image points converted to
//     window points through the main program (request 58), a clip region
//     that keeps the drawing off the rulers;
//   - an external device context (tool().externalDc, set while the objects
//     are drawn into another context, see client.cpp): coordinates stay
//     image coordinates, no clip region, no visibility test.
//
// The main program maps an image point to the centre of the pixel's square
// on the window at zooms of 2 and more: outline points, crosses and label
// anchors land in the middle of their magnified pixels, and the corners of
// a run move up and left by half the zoom so that the run covers its
// pixels' squares exactly.
//
// Speed: the boxes of all objects come in one call and are tested against
// the update rectangle before any outline is traced; the points of up to 20
// objects (the Escape check's step) are converted in one request; each
// outline is one Polyline call; the runs of a fill are collected and their
// corners converted in one request per pass.
#include "blob.h"
#include "kspfx/export.h"

#include "kspfx/host.h"
#include "vtimg/threadpool.h"

#include "vtproto/apprequest.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace blob {

namespace {

constexpr LONG kOutlineCapacity = 32000;
constexpr int kEscapeStep = 20;
constexpr int kClassColours = 16;
constexpr int kMaxClasses = 255;

// The record ShowBlobLine receives: window, device context, brush and the
// half-zoom offset by which converted corners move up and left.
struct BlobLineRecord {
    HWND window;
    HDC dc;
    HBRUSH brush;
    LONG offset;
};

// One run rectangle on the target: filled when at least two pixels high,
// else a line along its top edge (a one-pixel pen leaves out the end point,
// so the line covers left .. right - 1).
void paintRun(HDC dc, HBRUSH brush, const RECT& r)
{
    if (r.bottom - r.top >= 2) {
        FillRect(dc, &r, brush);
    } else {
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.top);
    }
}

int windowZoom(HWND window)
{
    const LRESULT z = pfx::Request(tool().app, REQ_WINDOW_ZOOM, reinterpret_cast<LPARAM>(window));
    return z == 0 ? 1 : static_cast<int>(z);
}

// Where the drawing goes, for the life of one drawing step.
class Target {
public:
    explicit Target(HWND window)
        : m_window(window)
    {
        if (HDC external = tool().externalDc) {
            m_dc = external;
            m_external = true;
            return;
        }
        if (!window)
            return;
        m_zoom = windowZoom(window);
        m_halfZoom = m_zoom >= 2 ? m_zoom / 2 : 0;
        m_dc = GetDC(window);
        if (m_dc)
            makeClip();
    }
    ~Target()
    {
        if (m_external || !m_dc)
            return;
        if (m_clip) {
            SelectClipRgn(m_dc, nullptr);
            DeleteObject(m_clip);
        }
        ReleaseDC(m_window, m_dc);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    HDC dc() const { return m_dc; }
    HWND window() const { return m_window; }
    bool external() const { return m_external; }
    int zoom() const { return m_zoom; }

    // Image points (pixel centres) to target points.
    void pointsToTarget(POINT* points, int count) const
    {
        if (!m_external && count > 0)
            toWindow(m_window, points, count);
    }
    // Pixel corners to target points: converted as points, then moved up
    // and left by the half-zoom offset.
    void cornersToTarget(POINT* points, int count) const
    {
        if (m_external || count <= 0)
            return;
        toWindow(m_window, points, count);
        if (m_halfZoom)
            for (int i = 0; i < count; ++i) {
                points[i].x -= m_halfZoom;
                points[i].y -= m_halfZoom;
            }
    }

    // The update rectangle (window coordinates) in image pixels, inclusive.
    bool imageRect(const RECT* update, RECT& out) const
    {
        if (m_external || !update)
            return false;
        POINT p[2] = {{update->left, update->top}, {update->right, update->bottom}};
        toImage(m_window, p, 2);
        out = RECT {
            std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
        return true;
    }

private:
    // The clip box with its left and top raised to those of the window's
    // visible image rectangle: the rulers stay clear.
    void makeClip()
    {
        RECT box {};
        if (GetClipBox(m_dc, &box) == ERROR)
            GetClientRect(m_window, &box);
        RECT visible {};
        if (m_window == activeWindow()) {
            pfx::Request(tool().app, REQ_VISIBLE_RECT, reinterpret_cast<LPARAM>(&visible));
        } else {
            // Request 40 answers for the active window only: the image's
            // first pixel gives the corner of another window's image.
            POINT origin {0, 0};
            toWindow(m_window, &origin, 1);
            visible.left = std::max<LONG>(origin.x - m_halfZoom, 0);
            visible.top = std::max<LONG>(origin.y - m_halfZoom, 0);
        }
        box.left = std::max(box.left, visible.left);
        box.top = std::max(box.top, visible.top);
        m_clip = CreateRectRgnIndirect(&box);
        if (m_clip)
            SelectClipRgn(m_dc, m_clip);
    }

    HWND m_window = nullptr;
    HDC m_dc = nullptr;
    HRGN m_clip = nullptr;
    bool m_external = false;
    int m_zoom = 1;
    int m_halfZoom = 0;
};

// A GDI object selected into a context for a scope.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object)
        : m_dc(dc)
        , m_object(object)
        , m_previous(object ? SelectObject(dc, object) : nullptr)
    {
    }
    ~Selected()
    {
        if (m_object) {
            SelectObject(m_dc, m_previous);
            DeleteObject(m_object);
        }
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_object;
    HGDIOBJ m_previous;
};

// The boxes of all objects of a set (attribute 3), empty on failure.
std::vector<RECT> objectBoxes(LONG set)
{
    const LONG count = OpxBlbObjectAttr(set, 30, 0, 0, nullptr);
    if (count <= 0)
        return {};
    std::vector<RECT> boxes(static_cast<size_t>(count));
    const LONG got = OpxBlbObjectAttr(set, 3, 0, 0, boxes.data());
    if (got <= 0)
        return {};
    boxes.resize(static_cast<size_t>(std::min(got, count)));
    return boxes;
}

bool drawable(LONG set, LONG object)
{
    LONG flags = 0;
    OpxBlbObjectAttr(set, 7, object, 0, &flags);
    return (flags & OPXBLB_FLAG_OUT) == 0;
}

bool meets(const RECT& box, const RECT& area)
{
    return box.left <= area.right && box.right >= area.left && box.top <= area.bottom && box.bottom >= area.top;
}

// Whether Escape is waiting in the thread's queue (a pending key-down is
// taken either way).
bool escapePressed()
{
    MSG msg {};
    return PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) && msg.wParam == VK_ESCAPE;
}

int penWidth(float scale)
{
    return scale > 1.0f ? static_cast<int>(scale) : 1;
}

// The points of one object in `mode` appended to `points`; their number.
LONG objectPoints(LONG set, LONG object, int mode, const RECT& box, std::vector<POINT>& points)
{
    // One buffer of the largest outline for every object: the list grows
    // by what each object has, not by the capacity.
    static thread_local std::vector<POINT> scratch(static_cast<size_t>(kOutlineCapacity));
    LONG n = 0;
    if (mode == 1)
        n = OpxBlbGetOutlineEx(set, object, scratch.data(), kOutlineCapacity);
    else if (mode == 4)
        n = OpxBlbGetEllipse(set, object, scratch.data(), 65);
    n = std::clamp<LONG>(n, 0, mode == 1 ? kOutlineCapacity : 65);
    if (mode == 4 && n > 1)
        --n; // without the closing point
    points.insert(points.end(), scratch.begin(), scratch.begin() + n);
    if (n == 0) {
        points.push_back(POINT {(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        n = 1;
    }
    return n;
}

void drawShape(HDC dc, const POINT* p, LONG n)
{
    if (n == 1) {
        MoveToEx(dc, p[0].x - 2, p[0].y, nullptr);
        LineTo(dc, p[0].x + 3, p[0].y);
        MoveToEx(dc, p[0].x, p[0].y - 2, nullptr);
        LineTo(dc, p[0].x, p[0].y + 3);
        return;
    }
    Polyline(dc, p, static_cast<int>(n));
    if (n > 2) {
        MoveToEx(dc, p[n - 1].x, p[n - 1].y, nullptr);
        LineTo(dc, p[0].x, p[0].y);
    }
}

// Outlines, ellipses or crosses of the drawable objects of one set.  False
// when Escape stopped the drawing.
bool drawOutlines(const Target& target, LONG set, const RECT* update, int mode, COLORREF colour, float scale)
{
    const std::vector<RECT> boxes = objectBoxes(set);
    if (boxes.empty() || !target.dc())
        return true;
    HDC dc = target.dc();
    Selected pen(dc, CreatePen(PS_SOLID, penWidth(scale), colour));
    RECT area {};
    const bool test = target.imageRect(update, area);
    if (mode == 4 && OpxBlbSetStat(set, 10, 0, nullptr) != 0)
        mode = 1;

    std::vector<POINT> points;
    std::vector<LONG> counts;
    points.reserve(4096);
    auto flush = [&] {
        target.pointsToTarget(points.data(), static_cast<int>(points.size()));
        const POINT* p = points.data();
        for (LONG n : counts) {
            drawShape(dc, p, n);
            p += n;
        }
        points.clear();
        counts.clear();
    };
    int taken = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const LONG object = static_cast<LONG>(i);
        if (test && !meets(boxes[i], area))
            continue;
        if (!drawable(set, object))
            continue;
        counts.push_back(objectPoints(set, object, mode, boxes[i], points));
        if (++taken % kEscapeStep == 0) {
            flush();
            if (escapePressed())
                return false;
        }
    }
    flush();
    return true;
}

// Runs of one set collected in image pixels (first column, row, last
// column + 1, row + 1).
int collectRun(LONG xStart, LONG xEnd, LONG row, void* user)
{
    static_cast<std::vector<RECT>*>(user)->push_back(RECT {xStart, row, xEnd + 1, row + 1});
    return 1;
}

// Below zoom 1 several image rows land on one window row and the runs of
// neighbouring objects on the same window pixels: each run is then a line
// on its top row (covering left .. right - 1), and drawing the lines of a
// row once, joined where they meet or overlap, paints the same pixels as
// drawing every run.  Runs two or more pixels high (zoom 2 and more) stay
// as they are.
void joinLines(std::vector<RECT>& runs)
{
    for (const RECT& r : runs)
        if (r.bottom - r.top >= 2)
            return;
    std::erase_if(runs, [](const RECT& r) { return r.right <= r.left; });
    std::sort(runs.begin(), runs.end(),
        [](const RECT& a, const RECT& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    size_t kept = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (kept > 0 && runs[kept - 1].top == runs[i].top && runs[i].left <= runs[kept - 1].right) {
            runs[kept - 1].right = std::max(runs[kept - 1].right, runs[i].right);
            continue;
        }
        runs[kept++] = RECT {runs[i].left, runs[i].top, runs[i].right, runs[i].top + 1};
    }
    runs.resize(kept);
}

// The runs of a set inside the clip.  A tall clip is cut into bands of
// rows whose runs are collected on the image libraries' threads (a band
// holds each run of its rows, clipped as the whole clip clips it, so the
// bands hold every run once); one colour paints them in any order alike.
std::vector<RECT> runsOf(LONG set, const RECT* clip, LONG selection, LONG boundary)
{
    std::vector<RECT> runs;
    const int rows = clip ? static_cast<int>(clip->bottom - clip->top + 1) : 0;
    const int threads = vtimg::poolThreads();
    constexpr int kBandRows = 64;
    if (threads <= 1 || rows < 2 * kBandRows) {
        OpxBlbScanRuns(set, &collectRun, clip, selection, boundary, &runs);
        return runs;
    }
    const int band = std::max(kBandRows, (rows + 2 * threads - 1) / (2 * threads));
    std::vector<std::vector<RECT>> bands(static_cast<size_t>((rows + band - 1) / band));
    vtimg::forEachBand(rows, band, [&](int index, int y0, int y1) {
        RECT part = *clip;
        part.top = clip->top + y0;
        part.bottom = clip->top + y1 - 1;
        OpxBlbScanRuns(set, &collectRun, &part, selection, boundary, &bands[static_cast<size_t>(index)]);
    });
    size_t total = 0;
    for (const auto& b : bands)
        total += b.size();
    runs.reserve(total);
    for (const auto& b : bands)
        runs.insert(runs.end(), b.begin(), b.end());
    return runs;
}

void fillRuns(const Target& target, LONG set, const RECT* clip, LONG selection, LONG boundary, COLORREF colour)
{
    std::vector<RECT> runs = runsOf(set, clip, selection, boundary);
    if (runs.empty())
        return;
    // A RECT is two POINTs: both corners convert in place in one request.
    static_assert(sizeof(RECT) == 2 * sizeof(POINT), "a rectangle is two points");
    target.cornersToTarget(reinterpret_cast<POINT*>(runs.data()), static_cast<int>(runs.size() * 2));
    if (!target.external() && target.zoom() < 0)
        joinLines(runs);
    HDC dc = target.dc();
    HBRUSH brush = CreateSolidBrush(colour);
    Selected pen(dc, CreatePen(PS_SOLID, 1, colour));
    for (const RECT& r : runs)
        paintRun(dc, brush, r);
    DeleteObject(brush);
}

// The palette entry of class k (from 1) among n classes: c(1) = 0,
// c(k + 1) = trunc(k m / n) with m = 16 above 12 classes, else 12.  Classes
// above 16 repeat the colours from the first.
int classPaletteIndex(int k, int n)
{
    n = std::clamp(n, 1, kClassColours);
    k = (k - 1) % kClassColours + 1;
    const int m = n > 12 ? 16 : 12;
    return k == 1 ? 0 : (k - 1) * m / n;
}

void drawFills(const Target& target, CountState& record, CORIMG image, const RECT* update)
{
    RECT clip {};
    const RECT* clipRect = nullptr;
    if (target.external()) {
        if (image >= 0 && CorImgControl(image, COR_CTL_RECT, 0, 0, &clip) == 0)
            clipRect = &clip;
    } else if (target.imageRect(update, clip)) {
        clipRect = &clip;
    }
    const int mode = record.outlineMode;
    const LONG boundary = mode == 2 || mode == 5 ? 1 : 0;
    const bool byClass = (mode == 5 || mode == 6) && !record.colourByRange;
    const int classes = std::clamp<int>(record.classCount, 1, kMaxClasses);
    for (int r = 0; r < kRanges; ++r) {
        const LONG set = record.sets[r];
        if (!validSet(set))
            continue;
        if (!byClass) {
            fillRuns(target, set, clipRect, 0x4000, boundary, rangeColour(record.ranges[r]));
            continue;
        }
        for (int k = 1; k <= classes; ++k) {
            const LONG selection = (static_cast<LONG>(k) << 16) | 2;
            // Among many classes most are empty: skip those without objects.
            const LONG inClass = (static_cast<LONG>(k) << 16) | OPXBLB_FLAG_OUT;
            if (classes > kClassColours && OpxBlbObjectAttr(set, 30, 0, inClass, nullptr) <= 0)
                continue;
            fillRuns(target, set, clipRect, selection, boundary,
                paletteColour(classPaletteIndex(k, std::min(classes, kClassColours))));
        }
    }
}

void drawObjectsOn(const Target& target, CountState& record, CORIMG image, const RECT* update)
{
    switch (record.outlineMode) {
    case 2:
    case 3:
    case 5:
    case 6:
        drawFills(target, record, image, update);
        return;
    case 1:
    case 4:
    case 7:
        for (int r = 0; r < kRanges; ++r)
            if (validSet(record.sets[r])
                && !drawOutlines(target, record.sets[r], update, record.outlineMode, rangeColour(record.ranges[r]),
                    record.drawScale))
                return;
        return;
    default:
        return;
    }
}

// Label mode 3 needs its measurement enabled; without it numbers are shown.
void checkLabelMode(CountState& record)
{
    if (record.labelMode != 3)
        return;
    const LONG id = record.labelMeasurement;
    if (id < 0 || id >= kMeas || !record.measEnabled[id])
        record.labelMode = 1;
}

HFONT labelFont(HDC dc, float scale)
{
    if (scale <= 1.0f)
        return nullptr;
    LOGFONT font {};
    GetObject(GetStockObject(SYSTEM_FONT), sizeof font, &font);
    int height = std::abs(static_cast<int>(font.lfHeight));
    if (height == 0) {
        TEXTMETRIC metrics {};
        HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        GetTextMetrics(dc, &metrics);
        SelectObject(dc, previous);
        height = static_cast<int>(metrics.tmHeight);
    }
    font.lfHeight = std::max(10, static_cast<int>(scale * static_cast<float>(height)));
    font.lfWidth = 0;
    return CreateFontIndirect(&font);
}

std::string labelText(LONG set, LONG object, int mode, LONG measurement, int classSource)
{
    char text[64] = {};
    if (mode == 1) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(object + 1));
    } else if (mode == 2) {
        LONG flags = 0;
        OpxBlbObjectAttr(set, 7, object, 0, &flags);
        std::snprintf(text, sizeof text, "%d", classSource >= 0 ? classSource + 1 : static_cast<int>(flags & 0xFF));
    } else if (mode == 3) {
        double value = 0.0;
        if (OpxBlbMeasure(set, static_cast<int>(measurement), object, &value) != 0)
            return {};
        return number(value, 7);
    }
    return text;
}

// Labels of one set; classSource is the range index when the class shown
// is the range, else -1.
void drawSetLabels(const Target& target, LONG set, int colour, int mode, LONG measurement, int classSource, float scale)
{
    if (mode <= 0 || mode > 3 || !target.dc())
        return;
    std::vector<RECT> boxes = objectBoxes(set);
    if (boxes.empty())
        return;
    HDC dc = target.dc();
    Selected font(dc, labelFont(dc, scale));
    const COLORREF oldColour = SetTextColor(dc, labelColour(colour));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT client {};
    if (!target.external())
        GetClientRect(target.window(), &client);
    target.pointsToTarget(reinterpret_cast<POINT*>(boxes.data()), static_cast<int>(boxes.size() * 2));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const RECT& box = boxes[i];
        const LONG object = static_cast<LONG>(i);
        if (!target.external() && !meets(box, RECT {client.left, client.top, client.right - 1, client.bottom - 1}))
            continue;
        if (!drawable(set, object))
            continue;
        const std::string text = labelText(set, object, mode, measurement, classSource);
        if (!text.empty())
            TextOut(dc, (box.left + box.right) / 2 - 1, (box.top + box.bottom) / 2 - 1, text.c_str(),
                static_cast<int>(text.size()));
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
}

void drawLabelsOn(const Target& target, CountState& record)
{
    checkLabelMode(record);
    if (record.labelMode == 0)
        return;
    for (int r = 0; r < kRanges; ++r)
        if (validSet(record.sets[r]))
            drawSetLabels(target, record.sets[r], record.labelColor, record.labelMode, record.labelMeasurement,
                record.colourByRange ? r : -1, record.drawScale);
}

} // namespace

void DrawAll(HWND window, CORIMG image, const RECT* update)
{
    CountState* record = recordOf(image);
    if (!record || !record->showMeasureGraphics || (!hasValidSet(record) && !validSet(record->sitesSet)))
        return;
    if (!window && !tool().externalDc)
        return;
    WaitCursor wait;
    RECT area {};
    if (update)
        area = *update;
    else if (window)
        GetClientRect(window, &area);
    const RECT* rect = tool().externalDc ? nullptr : &area;
    if (validSet(record->sitesSet)) {
        checkLabelMode(*record);
        Target target(window);
        drawOutlines(target, record->sitesSet, rect, 1, paletteColour(record->labelColor), record->drawScale);
        drawSetLabels(target, record->sitesSet, record->labelColor, 1, 0, -1, record->drawScale);
    }
    if (record->outlineMode != 0) {
        Target target(window);
        if (target.dc())
            drawObjectsOn(target, *record, image, rect);
    }
    if (record->labelMode != 0) {
        Target target(window);
        if (target.dc())
            drawLabelsOn(target, *record);
    }
}

void DrawObjects(HWND window, CountState* record, const RECT* update)
{
    if (!record)
        return;
    Target target(window);
    if (target.dc())
        drawObjectsOn(target, *record, windowImage(window), update);
}

void DrawLabels(HWND window, CountState* record)
{
    if (!record)
        return;
    Target target(window);
    if (target.dc())
        drawLabelsOn(target, *record);
}

void RedrawActiveObjects()
{
    HWND window = activeWindow();
    if (!window)
        return;
    if (tool().slot >= 0) {
        // The window paints its image again and the client procedure draws
        // the objects over it: a changed mode leaves nothing of the old one.
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        return;
    }
    DrawAll(window, windowImage(window), nullptr);
}

} // namespace blob

using namespace blob;

PFX_EXPORT(int, ShowBlobLine, (LONG xStart, LONG xEnd, LONG row, void* user), (xStart, xEnd, row, user), 1)
{
    auto* line = static_cast<BlobLineRecord*>(user);
    if (!line || !line->dc)
        return 1;
    RECT r {xStart, row, xEnd + 1, row + 1};
    if (!tool().externalDc && line->window) {
        toWindow(line->window, reinterpret_cast<POINT*>(&r), 2);
        r.left -= line->offset;
        r.right -= line->offset;
        r.top -= line->offset;
        r.bottom -= line->offset;
    }
    paintRun(line->dc, line->brush, r);
    return 1;
}
