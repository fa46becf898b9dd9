// Finding the object under the mouse among 10,000 mixed overlay objects
// (rectangles, ellipses, rounded rectangles, lines, two-point circles; pens
// 1-5 wide) spread over a 4096 x 4096 image, for 1,000 points spread over
// the whole image (hits and misses), beside, in the same run and the same
// rounds:
//   floor   one pass over the 10,000 bounding rectangles per point, testing
//           the 5 x 5 box: the least work any hit test must do
//   peer    Qt: QPainterPath::intersects of the same shapes (lines as the
//           stroke of their width plus the same margin), topmost first, as
//           a Qt program would keep them; and the same with QRegion
//   before  the hit test without its shortcut: a region built for every
//           object (10 points only: it is slow)
// The figures are per point (one GetObjectA call).  Everything runs on the
// calling thread: the overlay hit-tests on its caller's thread and so do
// the Qt calls.
#include "bench_stats.h"

#include "ksovr50.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kObjects = 10000;
constexpr int kPoints = 1000;
constexpr int kBeforePoints = 10;

struct Shape {
    int kind; // 0 rectangle, 1 ellipse, 2 rounded rectangle, 3 line, 4 circle (centre and rim)
    int x0, y0, x1, y1;
    int pen;
};

std::vector<Shape> shapes()
{
    std::mt19937 rng(12345);
    auto uni = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    std::vector<Shape> out;
    for (int i = 0; i < kObjects; ++i) {
        Shape s;
        s.kind = i % 5;
        s.x0 = uni(140, kSide - 140);
        s.y0 = uni(140, kSide - 140);
        s.x1 = s.x0 + uni(-128, 128);
        s.y1 = s.y0 + uni(-128, 128);
        if (s.kind == 4) {
            s.x1 = s.x0 + uni(-40, 40);
            s.y1 = s.y0 + uni(-40, 40);
        }
        s.pen = uni(1, 5);
        out.push_back(s);
    }
    return out;
}

std::vector<CPoint> points()
{
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> uni(0, kSide - 1);
    std::vector<CPoint> out;
    for (int i = 0; i < kPoints; ++i) {
        const int x = uni(rng);
        out.push_back(CPoint(x, uni(rng)));
    }
    return out;
}

std::unique_ptr<CkGraphOverlay> overlayOf(const std::vector<Shape>& list)
{
    auto overlay = std::make_unique<CkGraphOverlay>("OVR=9002", nullptr);
    overlay->OnInitialUpdate(nullptr, &PfxPointConvert);
    const CRuntimeClass* classes[] = {RUNTIME_CLASS(CkGraphObjRect), RUNTIME_CLASS(CkGraphObjEllipse),
        RUNTIME_CLASS(CkGraphObjRRect), RUNTIME_CLASS(CkGraphObjLine), RUNTIME_CLASS(CkGraphObjCircle2Point)};
    for (const Shape& s : list) {
        CkGraphObj* obj = overlay->CreateObj(classes[s.kind], 0, FALSE);
        overlay->AddObj(obj);
        obj->MoveObjTo(CPoint(s.x0, s.y0), FALSE, FALSE);
        obj->MoveHandleTo(obj->GetDefaultDragHandle(), CPoint(s.x1, s.y1), FALSE, FALSE);
        obj->SetPenWidth(s.pen);
        obj->CreationDone(TRUE);
    }
    return overlay;
}

// The shapes as a Qt program would keep them for hit testing.
std::vector<QPainterPath> pathsOf(const std::vector<Shape>& list)
{
    std::vector<QPainterPath> out;
    for (const Shape& s : list) {
        QPainterPath p;
        const QRectF box = QRectF(QPointF(s.x0, s.y0), QPointF(s.x1, s.y1)).normalized();
        if (s.kind == 0) {
            p.addRect(box);
        } else if (s.kind == 1) {
            p.addEllipse(box);
        } else if (s.kind == 2) {
            p.addRoundedRect(box, 20, 20);
        } else if (s.kind == 3) {
            QPainterPath segment;
            segment.moveTo(s.x0, s.y0);
            segment.lineTo(s.x1, s.y1);
            QPainterPathStroker stroker;
            stroker.setWidth(2 * ((s.pen + 1) / 2 + 3));
            p = stroker.createStroke(segment);
        } else {
            const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
            const double r = static_cast<int>(std::sqrt(dx * dx + dy * dy));
            p.addEllipse(QPointF(s.x0, s.y0), r, r);
        }
        out.push_back(p);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::vector<Shape> list = shapes();
    const std::vector<CPoint> pts = points();
    const std::unique_ptr<CkGraphOverlay> overlay = overlayOf(list);
    std::vector<CkGraphObj*> objects;
    for (CkGraphObj* obj : overlay->GetObjList())
        if (!obj->IsCategory(CAT_SYSTEM))
            objects.push_back(obj);
    std::vector<CRect> bounds;
    for (CkGraphObj* obj : objects) {
        CRect b = obj->GetBoundRect();
        b.NormalizeRect();
        b.InflateRect(obj->GetPenWidth() / 2 + 4, obj->GetPenWidth() / 2 + 4);
        bounds.push_back(b);
    }
    const std::vector<QPainterPath> paths = pathsOf(list);
    std::vector<QRegion> regions;
    for (const QPainterPath& p : paths)
        regions.push_back(QRegion(p.toFillPolygon().toPolygon()));

    int oursHits = 0, floorHits = 0, pathHits = 0, regionHits = 0, beforeHits = 0;
    auto ours = [&] {
        int hits = 0;
        for (const CPoint& pt : pts)
            hits += overlay->GetObjectA(pt) != nullptr;
        oursHits = hits;
    };
    auto floor = [&] {
        int hits = 0;
        for (const CPoint& pt : pts) {
            const CRect box(pt.x, pt.y, pt.x + 5, pt.y + 5);
            int found = -1;
            for (size_t i = bounds.size(); i-- > 0;) {
                const CRect& b = bounds[i];
                if (box.left < b.right && b.left < box.right && box.top < b.bottom && b.top < box.bottom) {
                    found = static_cast<int>(i);
                    break;
                }
            }
            hits += found >= 0;
        }
        floorHits = hits;
    };
    auto qtPath = [&] {
        int hits = 0;
        for (const CPoint& pt : pts) {
            const QRectF box(pt.x, pt.y, 5, 5);
            for (size_t i = paths.size(); i-- > 0;)
                if (paths[i].intersects(box)) {
                    ++hits;
                    break;
                }
        }
        pathHits = hits;
    };
    auto qtRegion = [&] {
        int hits = 0;
        for (const CPoint& pt : pts) {
            const QRect box(pt.x, pt.y, 5, 5);
            for (size_t i = regions.size(); i-- > 0;)
                if (regions[i].intersects(box)) {
                    ++hits;
                    break;
                }
        }
        regionHits = hits;
    };
    // The hit test as it was: every object's region built and asked.
    auto before = [&] {
        int hits = 0;
        for (int n = 0; n < kBeforePoints; ++n) {
            const CPoint& pt = pts[static_cast<size_t>(n)];
            CRect box(pt.x, pt.y, pt.x + 5, pt.y + 5);
            for (size_t i = objects.size(); i-- > 0;) {
                CRgn rgn;
                objects[i]->GetRgn(rgn);
                if (rgn.GetSafeHandle() != nullptr && rgn.RectInRegion(&box)) {
                    ++hits;
                    break;
                }
            }
        }
        beforeHits = hits;
    };

    std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds, {ours, floor, qtPath, qtRegion, before});
    // Per point.
    for (size_t i = 0; i < f.size(); ++i) {
        const double n = i == 4 ? kBeforePoints : kPoints;
        f[i].median /= n, f[i].min /= n, f[i].max /= n, f[i].cold /= n;
    }

    std::printf("overlay hit test (GetObjectA at a point) among %d mixed objects on a %d x %d image, %d points "
                "(%d hit); threads: 1 (ours), 1 (Qt); times in ms per point, median (min-max) of %d rounds, "
                "cold = first run\n",
        kObjects, kSide, kSide, kPoints, oursHits, rounds);
    std::printf("%-40s %-26s %9s %7s %6s\n", "case", "time", "cold", "ratio", "hits");
    std::printf("%-40s %-26s %9.4f %7s %6d\n", "ours: GetObjectA(point)", benchstats::show(f[0], 4).c_str(), f[0].cold,
        benchstats::ratio(f[0], f[1]).c_str(), oursHits);
    std::printf("%-40s %-26s %9.4f %7s %6d\n", "floor: 10,000 bounding rectangles", benchstats::show(f[1], 4).c_str(),
        f[1].cold, "1.00x", floorHits);
    std::printf("%-40s %-26s %9.4f %7s %6d\n", "peer: QPainterPath::intersects", benchstats::show(f[2], 4).c_str(),
        f[2].cold, benchstats::ratio(f[2], f[1]).c_str(), pathHits);
    std::printf("%-40s %-26s %9.4f %7s %6d\n", "peer: QRegion::intersects", benchstats::show(f[3], 4).c_str(),
        f[3].cold, benchstats::ratio(f[3], f[1]).c_str(), regionHits);
    std::printf("%-40s %-26s %9.4f %7s %6d\n", "before: a region per object (10 points)",
        benchstats::show(f[4], 4).c_str(), f[4].cold, benchstats::ratio(f[4], f[1]).c_str(), beforeHits);
    std::printf("ratio: to the floor (medians); the floor's hits count bounding rectangles, not shapes\n");
    return 0;
}
