// Derived features: their drawing objects computed from their parents, a
// move followed by everything built on the moved feature, deletion with
// what depends on a feature, and the drawing layer's coordinate limit.
//
// The coordinate limit: the old drawing layer could not draw an ellipse
// whose extreme coordinates passed 16384 and shrank large best-fit circles
// toward their last fit point.  Our drawing layer draws into the window's
// surface and clips there (the derived tests draw a circle of radius
// 100000 and read the window's pixels), so the true circle is drawn.
#include "meastools.h"
#include "measwindow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <numbers>

namespace vtmsur {

namespace {

// Shown as written. The question warns that related figures and measurement data go too, which is
// what collectDoomed and forgetRows bring about, so wording and cascade must change together.
constexpr const char* kAskDeleteSelected = "選択した図形とそれに関連する図形及び測定データを削除しますか?";
constexpr const char* kAskDeleteCaption = "図形を削除しますか?";
constexpr const char* kAskDeleteAll = "全ての図形と測定データを削除しますか?";
constexpr const char* kUseArrowToDelete = "図形を削除するには選択ツールを使ってください";

// The three kinds whose shape is fitted to their sources. The fit points themselves
// (kKindBestFitPoint) do not count, so DeleteFeature can tell a fit from the points it rests on.
bool isBestFit(int kind)
{
    return kind == kKindBestFitLine || kind == kKindBestFitCircle || kind == kKindBestFitArc;
}

// The object's notifications off while the tool itself moves it.
class Quiet {
public:
    // Remembers whether notifications were on, so an object that was already quiet stays quiet
    // afterwards. A null object is accepted and makes both ends do nothing.
    explicit Quiet(CkGraphObj* object)
        : m_object(object)
        , m_notified(object && (object->GetStyle() & GOS_NOTIFY))
    {
        if (m_notified)
            m_object->ModifyStyle(GOS_NOTIFY, 0);
    }
    ~Quiet()
    {
        if (m_notified)
            m_object->ModifyStyle(0, GOS_NOTIFY);
    }
    // A copy would switch the notifications on again when it died, while the first guard still
    // needs them off.
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    CkGraphObj* m_object;
    bool m_notified;
};

Point fitPointPosition(const MeasurementFeature& f)
{
    // A point without a position counts as the origin (0, 0).
    return f.points.empty() ? Point {} : f.points.front();
}

// The order of the sources is kept: fit.nearest and fit.farthest are indices into this list, and
// the circle and arc fits nudge its last entry.
std::vector<Point> positionsOf(const MeasurementFeature& f)
{
    std::vector<Point> p;
    p.reserve(f.sources.size());
    for (const MeasurementFeature* s : f.sources)
        p.push_back(fitPointPosition(*s));
    return p;
}

// What an object's shape is before a recomputation changes it.
struct SavedShape {
    std::vector<CPoint> points;
    CRect box;
};

// Taken before a fit is tried, for restoreShape. A null object gives an empty shape.
SavedShape saveShape(CkGraphObj* o)
{
    SavedShape s;
    if (o) {
        o->GetPointArray(s.points);
        s.box = o->GetBoundRect();
    }
    return s;
}

} // namespace

void PlaceLine(CkGraphObj* o, Point a, Point b)
{
    if (!o)
        return;
    // The whole object is moved first and its second handle after it; the other way round, the
    // move would carry the far end away from b.
    o->MoveObjTo(CPoint(a.x, a.y), FALSE, FALSE);
    o->MoveHandleTo(2, CPoint(b.x, b.y), FALSE, FALSE);
}

void PlaceBox(CkGraphObj* o, Point topLeft, Point bottomRight)
{
    if (!o)
        return;
    // As with the line, the move comes before the handle. Handle 5 is the corner opposite the one
    // MoveObjTo places.
    o->MoveObjTo(CPoint(topLeft.x, topLeft.y), FALSE, FALSE);
    o->MoveHandleTo(5, CPoint(bottomRight.x, bottomRight.y), FALSE, FALSE);
}

void RemoveQuietly(CkGraphOverlay* overlay, CkGraphObj* o)
{
    if (!overlay || !o)
        return;
    // Notifications go off before the removal, so taking the object away is not reported as if the
    // user had done it.
    o->ModifyStyle(GOS_NOTIFY, 0);
    overlay->RemoveObj(o);
}

CkGraphObj* CreateQuietly(CkGraphOverlay* overlay, const CRuntimeClass* cls, int shape)
{
    CkGraphObj* o = overlay ? overlay->CreateObj(cls, shape, FALSE) : nullptr;
    if (!o)
        return nullptr;
    // Copying the parameters tells of the rectangle style when it changes:
    // it is set first, while the object tells nobody, so copying finds it.
    o->ModifyStyle(GOS_NOTIFY, 0);
    // The default object of the same class and shape supplies the look; without one the new object
    // keeps its own parameters. Notifications are cleared again after the copy, so the object is
    // handed out silent whatever the copy brought with it.
    if (CkGraphObj* kind = overlay->GetDefaultObj(cls, shape)) {
        o->SetRectStyle(kind->GetRectStyle());
        o->CopyParam(kind);
        o->ModifyStyle(GOS_NOTIFY, 0);
    }
    return o;
}

CkGraphObj* PlacedSegment(CkGraphOverlay& overlay, const CRuntimeClass* cls, Point from, Point to)
{
    // The two ends are set inside the callback, in the same order as in PlaceLine.
    return MakePlacedObject(overlay, cls, 0, [&](CkGraphObj& o) {
        o.MoveObjTo(CPoint(from.x, from.y), FALSE, FALSE);
        o.MoveHandleTo(2, CPoint(to.x, to.y), FALSE, FALSE);
    });
}

// The list must hold at least one point, since the object is first moved to points[0]. A closed
// polyline is joined by SetConnect, so the first point need not be repeated at the end.
CkGraphObj* PlacedPolyline(CkGraphOverlay& overlay, const std::vector<Point>& points, bool closed)
{
    return MakePlacedObject(overlay, RUNTIME_CLASS(CkGraphObjPoly), 0, [&](CkGraphObj& o) {
        std::vector<POINT> all(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            all[i] = {points[i].x, points[i].y};
        o.MoveObjTo(CPoint(points[0].x, points[0].y), FALSE, FALSE);
        auto& poly = static_cast<CkGraphObjPoly&>(o);
        poly.AddPointArray(all.data(), static_cast<int>(all.size()), FALSE);
        if (closed)
            poly.SetConnect(TRUE);
    });
}

namespace {

void placePolyline(CkGraphObj* o, const std::vector<Point>& points)
{
    // An empty list leaves the old polyline standing. The class test also protects the cast below.
    if (!o || points.empty() || !o->IsKindOf(RUNTIME_CLASS(CkGraphObjPoly)))
        return;
    std::vector<POINT> raw(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        raw[i] = {points[i].x, points[i].y};
    auto* poly = static_cast<CkGraphObjPoly*>(o);
    // Invalidated while the old points are still there, so that the area they covered is repainted
    // as well.
    poly->InvalidateObj();
    poly->ClearPointArray();
    poly->AddPointArray(raw.data(), static_cast<int>(raw.size()), FALSE);
}

// Undoes a placement with the same helpers that made it: polylines and lines from their saved
// points, boxes from the saved bounding rectangle. A line with fewer than two saved points is left
// as it is.
void restoreShape(CkGraphObj* o, const SavedShape& s)
{
    if (!o)
        return;
    std::vector<Point> p;
    for (const CPoint& q : s.points)
        p.push_back({q.x, q.y});
    if (o->IsKindOf(RUNTIME_CLASS(CkGraphObjPoly)))
        placePolyline(o, p);
    else if (o->IsKindOf(RUNTIME_CLASS(CkGraphObjLine)) && p.size() >= 2)
        PlaceLine(o, p[0], p[1]);
    else if (o->IsKindOf(RUNTIME_CLASS(CkGraphObjRectBase)))
        PlaceBox(o, {s.box.left, s.box.top}, {s.box.right, s.box.bottom});
}

// Nearest and farthest of the residuals, first found on ties.
void keepExtremes(MeasurementFeature& f, const std::vector<double>& residuals)
{
    // With no residuals both stay -1, which stands for none. Strict comparisons keep the first on
    // ties: residuals 2, 0, 3, 3 give nearest 1 and farthest 2.
    f.fit.nearest = f.fit.farthest = -1;
    for (size_t i = 0; i < residuals.size(); ++i) {
        if (f.fit.nearest < 0 || residuals[i] < residuals[static_cast<size_t>(f.fit.nearest)])
            f.fit.nearest = static_cast<int>(i);
        if (f.fit.farthest < 0 || residuals[i] > residuals[static_cast<size_t>(f.fit.farthest)])
            f.fit.farthest = static_cast<int>(i);
    }
}

// False means only that the fit itself failed. With fewer than two points there is nothing to fit,
// and the object stays where it is.
bool fitBestLine(MeasurementFeature& f, CkGraphObj* o)
{
    const std::vector<Point> p = positionsOf(f);
    if (p.size() < 2)
        return true;
    f.fit.nearest = f.fit.farthest = -1;
    // Two points are joined directly. Both lie on the line, so nearest and farthest stay -1.
    if (p.size() == 2) {
        PlaceLine(o, p[0], p[1]);
        return true;
    }
    double m = 0, b = 0;
    if (!FitLine(p, m, b))
        return false;
    // The outermost points are sought along the axis the line mostly follows, x for slopes from -1
    // to 1 and y for steeper ones. With slope 0.5 and x values 10, 40, 25, lo is 0 and hi is 1. On
    // a nearly vertical line the x values would hardly tell the ends apart.
    const bool byX = m >= -1 && m <= 1;
    size_t lo = 0, hi = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        const int32_t v = byX ? p[i].x : p[i].y;
        if (v < (byX ? p[lo].x : p[lo].y))
            lo = i;
        if (v > (byX ? p[hi].x : p[hi].y))
            hi = i;
    }
    // The line is drawn between the feet of the two outermost points, so it spans just the stretch
    // the points cover.
    PlaceLine(o, PerpendicularFootOnFit(m, b, p[lo]), PerpendicularFootOnFit(m, b, p[hi]));
    std::vector<double> residuals;
    std::vector<Point> feet;
    for (const Point& q : p) {
        const Point foot = PerpendicularFootOnFit(m, b, q);
        feet.push_back(foot);
        // Measured to the foot in whole pixels, the same place that is stored as nearestOnFit or
        // farthestOnFit.
        residuals.push_back(std::hypot(double(q.x) - foot.x, double(q.y) - foot.y));
    }
    keepExtremes(f, residuals);
    // At least three residuals exist here, so keepExtremes has set both indices and neither is -1.
    f.fit.nearestOnFit = feet[static_cast<size_t>(f.fit.nearest)];
    f.fit.farthestOnFit = feet[static_cast<size_t>(f.fit.farthest)];
    return true;
}

// The circle of the points; a failed fit is tried again with the last
// point (of three: the third) moved one pixel left, then one pixel up.
bool circleOf(std::vector<Point> p, double& cx, double& cy, double& r)
{
    // Three points determine a circle exactly and go to the direct solution; more of them need the
    // best fit.
    auto attempt = [&](const std::vector<Point>& q) {
        if (q.size() == 3) {
            std::array<Point, 3> t {q[0], q[1], q[2]};
            return CircleFrom3Points(std::span<Point, 3>(t), cx, cy, r) != 0;
        }
        return FitCircle(q, cx, cy, r);
    };
    if (attempt(p))
        return true;
    // The list is a copy, so the nudges do not reach the caller. The second nudge starts from the
    // original point, not from the first one: (50, 20) is tried as (49, 20), then as (50, 19). The
    // list must not be empty.
    const Point last = p.back();
    p.back().x = last.x - 1;
    if (attempt(p))
        return true;
    p.back() = {last.x, last.y - 1};
    return attempt(p);
}

void circleResiduals(MeasurementFeature& f, const std::vector<Point>& p, double cx, double cy, double r)
{
    // A circle through three points leaves no deviation to rank, so there is no nearest or
    // farthest point.
    if (p.size() <= 3) {
        f.fit.nearest = f.fit.farthest = -1;
        return;
    }
    std::vector<double> residuals;
    // The distance to the circle counts alike inside and outside. For radius 5 about (0, 0), the
    // point (6, 8) gives 10 - 5 = 5 and the point (3, 0) gives 2.
    for (const Point& q : p)
        residuals.push_back(std::abs(std::hypot(q.x - cx, q.y - cy) - r));
    keepExtremes(f, residuals);
}

// A failed fit returns before anything in f.fit is written, so the centre and extremes of the last
// good fit remain.
bool fitBestCircle(MeasurementFeature& f, CkGraphObj* o)
{
    const std::vector<Point> p = positionsOf(f);
    if (p.size() < 3)
        return true;
    double cx = 0, cy = 0, r = 0;
    if (!circleOf(p, cx, cy, r))
        return false;
    f.fit.centreX = RoundNearest(cx);
    f.fit.centreY = RoundNearest(cy);
    circleResiduals(f, p, cx, cy, r);
    // The box is built about the rounded centre, which keeps it even on both sides of the centre
    // that is stored. With cx 10.4 and r 5.3 the centre is 10 and the sides are 5 and 15; from the
    // unrounded centre they would be 5 and 16.
    const CircleExtremes e = ExtremesOf(f.fit.centreX, f.fit.centreY, r);
    PlaceBox(o, {e.left.x, e.top.y}, {e.right.x, e.bottom.y});
    return true;
}

bool fitBestArc(MeasurementTask& task, MeasurementFeature& f, CkGraphObj* o)
{
    std::vector<Point> p = positionsOf(f);
    if (p.size() < 3)
        return true;
    Arc arc;
    double length = 0;
    // Exact for three points and fitted for more, with the same nudges of the last point as in
    // circleOf. They are repeated here because the arc also delivers its length.
    auto attempt = [&](const std::vector<Point>& q) {
        return q.size() == 3 ? ArcFrom3Points(q[0], q[1], q[2], arc, length) : FitArc(q, arc, length);
    };
    bool fitted = attempt(p);
    if (!fitted) {
        const Point last = p.back();
        p.back().x = last.x - 1;
        fitted = attempt(p);
        if (!fitted) {
            p.back() = {last.x, last.y - 1};
            fitted = attempt(p);
        }
        // The true last point goes back before the residuals and the chord are measured; only the
        // arc itself may come from a nudged point.
        p.back() = last;
    }
    if (!fitted)
        return false;
    f.fit.centreX = RoundNearest(arc.cx);
    f.fit.centreY = RoundNearest(arc.cy);
    f.fit.arcRadius = arc.r;
    f.fit.arcLength = length;
    circleResiduals(f, p, arc.cx, arc.cy, arc.r);
    const double span = std::hypot(double(p.front().x) - p.back().x, double(p.front().y) - p.back().y);
    const double sweep = std::abs(arc.start - arc.end) * 180 / std::numbers::pi;
    // The polyline's fineness is the larger of the chord in pixels and the sweep in degrees, kept
    // within 2 to 300. A chord of 40 with a sweep of 90 degrees gives 90; a chord of 1000 gives
    // 300.
    const int n = std::clamp(static_cast<int>(std::max(span, sweep)), 2, 300);
    std::vector<Point> polyline;
    // The fit's values are already stored by now. Trouble with the drawing therefore still returns
    // true, or RecomputeGeometry would report a failed fit.
    try {
        if (ArcToPolygon(arc, n, 1, 1, polyline) < 2)
            return true;
    } catch (const std::bad_alloc&) {
        // The polyline keeps its points.
        Warn(task, kTextOutOfMemory);
        return true;
    }
    placePolyline(o, polyline);
    return true;
}

// The direction of a line's far end seen from the vertex (radians,
// clockwise from straight up).
double armDirection(const MeasurementFeature& line, Point vertex)
{
    // The caller must have made sure that the line has two points.
    const Point a = line.points[0], b = line.points[1];
    const double da = std::hypot(double(a.x) - vertex.x, double(a.y) - vertex.y);
    const double db = std::hypot(double(b.x) - vertex.x, double(b.y) - vertex.y);
    // The end closer to the vertex is the start of the arm, whichever way the line was drawn; on a
    // tie the first point is taken.
    const Point nearEnd = da <= db ? a : b, farEnd = da <= db ? b : a;
    // Screen y grows downwards, hence the minus sign. An arm from (0, 0) to (10, 0) points right
    // and gives pi / 2.
    return std::atan2(double(farEnd.x) - nearEnd.x, -(double(farEnd.y) - nearEnd.y));
}

void drawAngle(MeasurementTask& task, MeasurementFeature& f, CkGraphObj* o)
{
    // Comes before angleMark is read below, so the arc is drawn from the recalculated mark.
    f.Recalculate(true);
    const MeasurementFeature* a = f.SourceAt(0);
    const MeasurementFeature* b = f.SourceAt(static_cast<int>(f.sources.size()) - 1);
    if (!a || !b)
        return;
    std::vector<Point> polyline;
    if (f.angleMark.radius != 0 && a->points.size() >= 2 && b->points.size() >= 2) {
        const double dirA = armDirection(*a, f.angleMark.vertex);
        double dirB = armDirection(*b, f.angleMark.vertex);
        // Brings the second direction to the first or past it, so the arc runs one way round even
        // across the jump at pi. Directions 3.0 and -3.0 become 3.0 and about 3.28, a sweep of
        // 0.28 and not 6.
        while (dirB < dirA)
            dirB += 2 * std::numbers::pi;
        const Arc arc {f.angleMark.radius, double(f.angleMark.vertex.x), double(f.angleMark.vertex.y), dirB, dirA};
        const int n = std::clamp(static_cast<int>(f.angleMark.extent), 2, 300);
        ArcToPolygon(arc, n, 1, 1, polyline);
    }
    // Without a usable arc (radius 0, an arm with fewer than two points, or too few arc points)
    // the mark becomes a straight line between the centres of the two sources.
    if (polyline.size() < 2) {
        CkGraphOverlay* overlay = o ? o->GetOwner() : OverlayOf(task, f.document);
        polyline = {FeatureCentre(overlay, *a), FeatureCentre(overlay, *b)};
    }
    placePolyline(o, polyline);
}

} // namespace

Point FeatureCentre(CkGraphOverlay* overlay, const MeasurementFeature& feature)
{
    // The arc is drawn as a polyline, whose own centre is not the centre of the circle it belongs
    // to, so the fitted centre is used.
    if (feature.kind == kKindBestFitArc)
        return {RoundNearest(feature.fit.centreX), RoundNearest(feature.fit.centreY)};
    if (CkGraphObj* o = ObjectOfFeature(overlay, feature)) {
        const CPoint c = o->GetCenterPoint();
        return {c.x, c.y};
    }
    if (feature.points.empty())
        return {};
    // With no object on the overlay, the middle of the points' bounding box serves: (0, 0), (10,
    // 4) and (4, 20) give (5, 10).
    int32_t l = feature.points[0].x, r = l, t = feature.points[0].y, b = t;
    for (const Point& p : feature.points) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    return {(l + r) / 2, (t + b) / 2};
}

// Places the feature's object from its sources and returns false only when a fit failed. Measured
// values are the caller's task: both callers run Recalculate afterwards.
bool RecomputeGeometry(MeasurementTask& task, MeasurementFeature& feature)
{
    CkGraphOverlay* overlay = OverlayOf(task, feature.document);
    CkGraphObj* object = ObjectOfFeature(overlay, feature);
    if (ToolState* s = task.state(false)) {
        s->collected.clear();
        for (const MeasurementFeature* p : feature.sources)
            s->collected.push_back(p->id);
    }
    // Stays in force until the return, so it covers the placing as well as the restoring after a
    // failed fit.
    const Quiet quiet(object);
    const SavedShape before = saveShape(object);
    const MeasurementFeature* first = feature.SourceAt(0);
    const MeasurementFeature* last = feature.SourceAt(static_cast<int>(feature.sources.size()) - 1);
    bool fitted = true;
    switch (feature.kind) {
    case kKindBestFitLine:
        fitted = fitBestLine(feature, object);
        break;
    case kKindBestFitCircle:
        fitted = fitBestCircle(feature, object);
        break;
    case kKindBestFitArc:
        fitted = fitBestArc(task, feature, object);
        break;
    case kKindDistance:
    case kKindPerpDistance:
    case kKindHThickness:
    case kKindVThickness:
    case kKindCThickness:
        if (first && last) {
            // The line joins the centres of the first and last source, and the feature's own
            // points follow it.
            const Segment centres {FeatureCentre(overlay, *first), FeatureCentre(overlay, *last)};
            PlaceLine(object, centres.from, centres.to);
            feature.points = {centres.from, centres.to};
            // For the two distances the measured segment is this very line. The thickness kinds
            // keep their segments, from which RefreshDerivedObjects takes the second line.
            if (feature.kind == kKindDistance || feature.kind == kKindPerpDistance)
                feature.segments.fill(centres);
        }
        break;
    case kKindAngle:
    case kKindLineAngle:
        drawAngle(task, feature, object);
        break;
    default:
        break;
    }
    if (!fitted) {
        // The fit failed with the perturbed points too: the object goes
        // back to where it was and the user hears of it.
        restoreShape(object, before);
        WarnText(task, "The fit of " + feature.name + " failed: the points do not define its shape");
        return false;
    }
    // The fit has moved the object, so the feature's points are read back from it. The distances
    // above have set theirs already.
    if (object && isBestFit(feature.kind))
        CopyObjectPoints(object, feature);
    return true;
}

// Both callers run it after Recalculate, so the second line shows the current segment.
void RefreshDerivedObjects(MeasurementTask& task, MeasurementFeature& feature)
{
    CkGraphOverlay* overlay = OverlayOf(task, feature.document);
    // Relies on the thickness kinds being numbered in one run from kKindHThickness to
    // kKindCThickness; a new kind placed between them would be taken for a thickness.
    const bool thickness = feature.kind >= kKindHThickness && feature.kind <= kKindCThickness;
    if (!overlay || !thickness)
        return;
    // The first line joins the centres, the second shows the thickest place.
    CkGraphObj* o = ObjectOfFeature(overlay, feature, 1);
    const Segment& s = feature.segments[kSegMax];
    const Quiet quiet(o);
    PlaceLine(o, s.from, s.to);
}

// Everything derived from the feature, depth first: each feature's own
// derived features before those of its siblings.
void CollectDerived(MeasurementFeature& feature, std::vector<MeasurementFeature*>& out)
{
    for (MeasurementFeature* d : feature.dependants) {
        // A feature reached through two parents is listed once. As it is added before its own
        // derived features are visited, a loop of links would end here too.
        if (std::find(out.begin(), out.end(), d) != out.end())
            continue;
        out.push_back(d);
        CollectDerived(*d, out);
    }
}

// The order matters: the shape from the parents, then the values, then the second line and the
// label that show them.
void RecomputeDerived(MeasurementTask& task, MeasurementFeature& feature)
{
    RecomputeGeometry(task, feature);
    feature.Recalculate(true);
    RefreshDerivedObjects(task, feature);
    feature.UpdateLabel(true);
    ShowFeatureLabel(task, OverlayOf(task, feature.document), feature);
    WindowFeatureChanged(task, feature);
}

void MovedRule(MeasurementTask& task, CkGraphObj* object, int code)
{
    CkGraphOverlay* overlay = object ? object->GetOwner() : nullptr;
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    MeasurementFeature* feature = document ? FeatureOfObject(*document, object) : nullptr;
    if (!feature)
        return;
    const bool final = code == OVN_HANDLEMOVED || code == OVN_HANDLEMOVING;
    // A feature without sources takes its points from where the object now stands. A derived one
    // goes the other way: its object is put back where its parents say, whatever the move did.
    if (feature->sources.empty()) {
        CopyObjectPoints(object, *feature);
        feature->Recalculate(final);
    } else {
        RecomputeGeometry(task, *feature);
        feature->Recalculate(final);
        RefreshDerivedObjects(task, *feature);
    }
    feature->UpdateLabel(true);
    ShowFeatureLabel(task, overlay, *feature);
    WindowFeatureChanged(task, *feature);
    std::vector<MeasurementFeature*> derived;
    CollectDerived(*feature, derived);
    // The list was gathered beforehand, so membership in the document is checked again before a
    // feature is touched.
    for (MeasurementFeature* d : derived)
        if (document->IndexOf(d) >= 0)
            RecomputeDerived(task, *d);
}

namespace {

void forgetRows(MeasurementTask& task, const MeasurementFeature& f)
{
    // Rows are matched by document and id together, so a row of another document with the same id
    // stays.
    std::erase_if(task.rows, [&](const MeasurementRow& r) { return r.document == f.document && r.featureId == f.id; });
    WindowFeatureRemoved(task, f.id);
}

bool objectSelected(CkGraphOverlay* overlay, const MeasurementFeature& f)
{
    // Only the feature's first object counts; a feature without one is not selected.
    CkGraphObj* o = ObjectOfFeature(overlay, f);
    return o && overlay->IsSelected(o);
}

// The feature leaves its document alone: what was derived from it is
// the caller's business (already detached or gone).
void removeFromDocument(MeasurementFeature& f)
{
    MeasurementDocument* d = f.document;
    if (!d || d->IndexOf(&f) < 0)
        return;
    // The parents must drop their links before the feature is deleted, or they would keep a
    // pointer to it. Treat f as gone once this function returns.
    for (MeasurementFeature* p : f.sources)
        std::erase(p->dependants, &f);
    f.dependants.clear();
    d->Delete(d->IndexOf(&f));
}

// The feature's objects off the overlay; a selected second object other
// than `keep` is only unlinked (the selection's own deletion takes it).
void removeObjects(CkGraphOverlay* overlay, MeasurementFeature& f, CkGraphObj* trigger, bool keepSelectedSecond)
{
    RemoveQuietly(overlay, ObjectOfFeature(overlay, f, 0));
    if (CkGraphObj* second = ObjectOfFeature(overlay, f, 1)) {
        // An unlinked object no longer leads to a feature, so DeleteOne later removes it as a bare
        // object. The triggering object is removed here, as its own turn is the one now running.
        if (keepSelectedSecond && overlay->IsSelected(second) && second != trigger)
            second->SetUserData(0);
        else
            RemoveQuietly(overlay, second);
    }
    if (f.kind == kKindSpotCount) {
        for (long id : f.spotObjectIds)
            RemoveQuietly(overlay, overlay ? overlay->GetObjectA(id) : nullptr);
        f.spotObjectIds.clear();
    }
}

void collectDoomed(CkGraphOverlay* overlay, MeasurementFeature& f, std::vector<MeasurementFeature*>& doomed)
{
    // A fit takes its fit points along. Selected ones are left out, because they are deleted in
    // their own turn.
    if (isBestFit(f.kind)) {
        for (MeasurementFeature* p : f.sources)
            if (p->kind == kKindBestFitPoint && !objectSelected(overlay, *p)
                && std::find(doomed.begin(), doomed.end(), p) == doomed.end())
                doomed.push_back(p);
    }
    // Runs over a copy, since links are erased from f.dependants inside the loop.
    for (MeasurementFeature* d : std::vector<MeasurementFeature*>(f.dependants)) {
        if (std::find(doomed.begin(), doomed.end(), d) != doomed.end())
            continue;
        if (objectSelected(overlay, *d)) {
            // The selection's deletion takes it: only its link goes.
            std::erase(d->sources, &f);
            std::erase(f.dependants, d);
            continue;
        }
        doomed.push_back(d);
        collectDoomed(overlay, *d, doomed);
    }
}

} // namespace

void DeleteFeature(MeasurementTask& task, MeasurementFeature& feature, CkGraphObj* triggeringObject)
{
    MeasurementDocument* document = feature.document;
    if (!document || document->IndexOf(&feature) < 0)
        return;
    CkGraphOverlay* overlay = OverlayOf(task, document);
    forgetRows(task, feature);

    // A fit that can spare the point survives. If the minimum is 3, a circle of 5 points is
    // refitted to the other 4, while a circle of 3 falls through and is deleted with its points. A
    // selected fit also falls through, and collectDoomed only cuts its link.
    if (feature.kind == kKindBestFitPoint) {
        MeasurementFeature* fit = nullptr;
        for (MeasurementFeature* d : feature.dependants)
            if (isBestFit(d->kind))
                fit = d;
        if (fit && !objectSelected(overlay, *fit) && static_cast<int>(fit->sources.size()) > MinSources(fit->kind)) {
            // Both links are cut before the refit, so that the fit is computed without this point.
            std::erase(fit->sources, &feature);
            std::erase(feature.dependants, fit);
            RecomputeDerived(task, *fit);
            removeObjects(overlay, feature, triggeringObject, false);
            removeFromDocument(feature);
            return;
        }
    }

    for (MeasurementFeature* p : feature.sources)
        std::erase(p->dependants, &feature);
    std::vector<MeasurementFeature*> doomed;
    collectDoomed(overlay, feature, doomed);
    // Deleting a fit point can doom its fit, which in turn lists its points, this one among them.
    // The feature is taken out here because it is removed last, on its own.
    std::erase(doomed, &feature);
    for (MeasurementFeature* d : doomed) {
        if (document->IndexOf(d) < 0)
            continue;
        forgetRows(task, *d);
        removeObjects(overlay, *d, triggeringObject, true);
        d->dependants.clear();
        d->sources.clear();
    }
    // A separate pass, as the one above still reads the doomed features for their rows and
    // objects. The index is looked up afresh for each, because a deletion can shift the others.
    for (MeasurementFeature* d : doomed)
        if (document->IndexOf(d) >= 0)
            document->Delete(document->IndexOf(d));
    removeObjects(overlay, feature, triggeringObject, true);
    feature.sources.clear();
    removeFromDocument(feature);
}

void DeleteOne(MeasurementTask& task, CkGraphObj* object)
{
    if (!object)
        return;
    CkGraphOverlay* overlay = object->GetOwner();
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    MeasurementFeature* feature = document ? FeatureOfObject(*document, object) : nullptr;
    // An object that belongs to no feature is simply taken off the overlay, and no statement is
    // recorded.
    if (!feature) {
        RemoveQuietly(overlay, object);
        return;
    }
    ToolState* s = task.state(false);
    // Holds the id only while the deletion runs; 0 means that none is under way.
    if (s)
        s->deletingFeature = feature->id;
    // Read before the deletion, since afterwards the feature has no index and must not be touched.
    const int index = document->IndexOf(feature);
    DeleteFeature(task, *feature, object);
    if (s)
        s->deletingFeature = 0;
    if (!s || !s->macroRunning)
        RecordStatement(task, "VtMeasDelete(" + std::to_string(index) + ")");
}

int DeleteSelected(MeasurementTask& task)
{
    CkGraphOverlay* overlay = ActiveOverlay(task, false);
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : nullptr;
    if (!overlay || !document || overlay->GetSelList().empty())
        return 0;
    // A perpendicular distance on a selected reference line brings its point, the last source,
    // into the selection, so the point is deleted as well. The loop runs over a copy because
    // Select changes the list.
    for (CkGraphObj* o : std::vector<CkGraphObj*>(overlay->GetSelList())) {
        const MeasurementFeature* base = FeatureOfObject(*document, o);
        if (!base || base->kind != kKindReferenceLine)
            continue;
        for (const MeasurementFeature* d : base->dependants)
            if (d->kind == kKindPerpDistance)
                if (const MeasurementFeature* point = d->SourceAt(static_cast<int>(d->sources.size()) - 1))
                    if (CkGraphObj* po = ObjectOfFeature(overlay, *point); po && !overlay->IsSelected(po))
                        overlay->Select(po, TRUE);
    }
    // Ids are kept, not pointers: deleting one object may remove others of the selection, and
    // looking up the id then finds nothing and skips it.
    std::vector<long> ids;
    for (CkGraphObj* o : overlay->GetSelList())
        ids.push_back(o->GetID());
    // Decided before the loop, which changes the document's count.
    const bool all = static_cast<int>(ids.size()) == document->Count();
    ToolState* s = task.state(true);
    const bool wasRunning = s->macroRunning;
    // Keeps DeleteOne from recording a statement for each object; a single one is recorded at the
    // end. The earlier value is put back, so a macro that was already running stays marked and
    // records nothing here.
    s->macroRunning = true;
    for (size_t i = ids.size(); i-- > 0;)
        if (CkGraphObj* o = overlay->GetObjectA(ids[i]))
            DeleteOne(task, o);
    s->macroRunning = wasRunning;
    if (!wasRunning)
        RecordStatement(task, all ? "VtMeasDelete(MEAS_ALL)" : "VtMeasDelete(MEAS_TAG)");
    return 1;
}

int DeleteAll(MeasurementTask& task)
{
    CkGraphOverlay* overlay = ActiveOverlay(task, false);
    MeasurementDocument* document = overlay ? DocumentOf(task, overlay) : task.currentDocument;
    if (!document || document->Count() == 0)
        return 0;
    // All links are cut first, so the deletions below neither cascade nor refit a shape whose
    // points are about to go.
    for (int i = 0; i < document->Count(); ++i) {
        document->FeatureAt(i)->sources.clear();
        document->FeatureAt(i)->dependants.clear();
    }
    ToolState* s = task.state(true);
    const bool wasRunning = s->macroRunning;
    s->macroRunning = true;
    while (document->Count() > 0) {
        MeasurementFeature* f = document->FeatureAt(document->Count() - 1);
        // A feature without an object cannot go through DeleteOne and is deleted directly, so the
        // count still falls to 0.
        if (CkGraphObj* o = ObjectOfFeature(overlay, *f))
            DeleteOne(task, o);
        else
            DeleteFeature(task, *f, nullptr);
    }
    s->macroRunning = wasRunning;
    if (!wasRunning)
        RecordStatement(task, "VtMeasDelete(MEAS_ALL)");
    return 1;
}

void UpdateAll(MeasurementTask& task)
{
    // The active overlay's document takes precedence over the task's current one.
    MeasurementDocument* document = task.currentDocument;
    if (CkGraphOverlay* overlay = ActiveOverlay(task, false))
        document = DocumentOf(task, overlay);
    if (!document)
        return;
    for (int i = 0; i < document->Count(); ++i)
        document->FeatureAt(i)->Recalculate(true);
    // Cleared only after the recalculation; with no document the request stays pending.
    task.needsUpdate = false;
    WindowDocumentChanged(task);
}

namespace {

// The selection arrow armed again after a deletion: on it stays on (its
// button pressed again would drop it).
void rearmArrow(MeasurementTask& task)
{
    ToolState* s = task.state(false);
    if (!s)
        return;
    if (!s->selectionArrow) {
        SelectArrow(task);
        return;
    }
    s->currentTool = -1;
    ArmTool(task, true, true, false);
}

} // namespace

void UserDeleteSelected(MeasurementTask& task)
{
    ToolState* s = task.state(true);
    CkGraphOverlay* overlay = ActiveOverlay(task, false);
    if (!s->selectionArrow) {
        // The hint appears only if the overlay holds something besides labels. Without the arrow
        // nothing is deleted either way.
        if (overlay && overlay->GetObjCount(GO_NOLABELS) > 0)
            WarnText(task, kUseArrowToDelete);
        return;
    }
    if (overlay && !overlay->GetSelList().empty()
        && pfx::Message(
               task.MainWindow(), task.MainWindow(), kAskDeleteCaption, kAskDeleteSelected, MB_YESNO | MB_ICONQUESTION)
            == IDYES)
        DeleteSelected(task);
    // Reached after a refusal or an empty selection too, so the arrow is armed again in those
    // cases as well.
    rearmArrow(task);
}

void UserDeleteAll(MeasurementTask& task)
{
    ToolState* s = task.state(true);
    if (!s->selectionArrow)
        SelectArrow(task);
    if (pfx::Message(task.MainWindow(), task.MainWindow(), kAskDeleteCaption, kAskDeleteAll, MB_YESNO | MB_ICONQUESTION)
        == IDNO)
        return;
    if (CkGraphOverlay* overlay = ActiveOverlay(task, false)) {
        // Index 0 is asked for again each time, because a removal brings the next value text to
        // the front; the loop ends when none is left.
        while (CkGraphObj* text = overlay->GetObjectA(GO_NOLABELS, 0, RUNTIME_CLASS(CkGraphObjText), kShapeValueText))
            RemoveQuietly(overlay, text);
    }
    DeleteAll(task);
    rearmArrow(task);
}

CircleExtremes ExtremesOf(double cx, double cy, double radius)
{
    const auto r = [](double v) { return static_cast<LONG>(RoundNearest(v)); };
    // Screen y grows downwards, so the top is cy - radius. Each value is rounded by itself: centre
    // (10, 20) with radius 5.3 gives left 5, right 15, top 15 and bottom 25.
    return {{r(cx - radius), r(cy)}, {r(cx + radius), r(cy)}, {r(cx), r(cy - radius)}, {r(cx), r(cy + radius)}};
}

} // namespace vtmsur
