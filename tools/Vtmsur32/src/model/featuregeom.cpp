// How each feature kind computes its values from its points and sources.
//
// Distances are taken in calibrated space: with pixels of unequal sides a
// foot of a perpendicular found among pixels is not the foot among
// calibrated points, so feet, intersections and segment tests work on
// calibrated doubles and only the segments shown are turned into pixels.
#include "measfeatures.h"

#include "opxaoi.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>

namespace vtmsur {

namespace {

// Turns a feature's points, fit results and sources into the numbers, segments and angle mark
// stored on that feature. Recalculate checks the sources, picks the calibration and walks the
// value codes in rising order, handing each to a Geometry object that writes straight into the
// feature. Later steps read what earlier ones left there: an angle needs the start and end, or the
// length and radius, and a circle residual needs the radius. Source values are read as they stand,
// so parents have to be recalculated before the features derived from them. SetDataCode then lays
// the feature's own line on one of the computed distances.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// A position or a direction in doubles. Most code here holds calibrated units in it, but
// TwoArmAngle fills it with pixels, so the two must not be mixed in one expression.
struct Vec {
    double x = 0;
    double y = 0;
};

Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec operator*(Vec a, double s)
{
    return {a.x * s, a.y * s};
}
double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}
// Calibrated image coordinates square far inside the range of a double,
// so the plain root serves (hypot's care for overflow costs a recalculation
// a tenth of its time).
double Length(Vec a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}
double Dist(Vec a, Vec b)
{
    return Length(a - b);
}

// Foot of the perpendicular from p on the line through s and e, with its
// place along s-e (0 at s, 1 at e).  Coincident ends give s.
struct Foot {
    // The foot lies on the unbounded line and is not clamped to the segment; callers that need a
    // place on the segment ask Within first.
    Vec at;
    double t = 0;
    // The small tolerance keeps a foot that rounding pushed just past an end, such as t = 1 +
    // 1e-15, counted as on the segment.
    bool Within() const { return t >= -1e-12 && t <= 1 + 1e-12; }
};

// Projects p - s on the direction s-e. For p (3,4), s (0,0) and e (10,0) the squared length is 100
// and the dot product 30, so t is 0.3 and the foot is (3,0).
Foot FootOn(Vec p, Vec s, Vec e)
{
    const Vec d = e - s;
    const double len2 = Dot(d, d);
    // The length is the divisor below, so coincident ends have to leave here; t = 0 makes Within
    // true and the single place counts as the foot.
    if (len2 == 0)
        return {s, 0};
    const double t = Dot(p - s, d) / len2;
    return {s + d * t, t};
}

// The bounding box of the points: left, top, right, bottom.
struct Box {
    // All four sides are coordinates that occur among the points, so right and bottom are not one
    // past the end: points at x 3 and 7 give a width of 4.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // The conversion to double comes before the subtraction, so sides far apart do not overflow 32
    // bits.
    double Width() const { return static_cast<double>(right) - left; }
    double Height() const { return static_cast<double>(bottom) - top; }
    // The centre as the overlay gives it: halves cut toward zero (in 64
    // bits: coordinates near the 32-bit limit do not overflow).
    Point Centre() const
    {
        // Integer division drops the half on either side of zero: sides 0 and 5 give 2, sides -5
        // and 0 give -2.
        return {static_cast<int32_t>((int64_t {left} + right) / 2), static_cast<int32_t>((int64_t {top} + bottom) / 2)};
    }
};

Box BoundsOf(const std::vector<Point>& points)
{
    // No points give a box of zeros, so callers get zero width and height and a centre at pixel
    // (0,0) instead of an error.
    if (points.empty())
        return {};
    Box b {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

bool IsAngleKind(int kind)
{
    return kind == kKindAngle || kind == kKindLineAngle;
}

// The outline of a rectangle, trace or polygon: the rectangle's four
// corners from its bounding box.
std::vector<Point> VerticesOf(const MeasurementFeature& f)
{
    if (f.kind != kKindRect)
        return f.points;
    // The stored points may be any two opposite corners; going through the box gives the corners
    // in a fixed order around the outline. The first corner is not repeated, so the closing side
    // is up to the caller.
    const Box b = BoundsOf(f.points);
    return {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
}

bool IsOutlineKind(int kind)
{
    return kind == kKindRect || kind == kKindTrace || kind == kKindPolygon;
}

// One distance with the segment it is shown by (calibrated ends).
struct Measured {
    // The value keeps full precision, while the ends are turned into pixels only by ToSegment; a
    // length measured again from the stored segment can therefore differ slightly.
    double value = 0;
    Vec from;
    Vec to;
};

// The four distances a pair of features gives.
struct PairResult {
    // A distance that a combination of kinds does not set stays 0 with both ends at the calibrated
    // origin.
    Measured minimum, maximum, centre, perp;
};

// Bound by reference to one feature for the length of a recalculation: the methods read its
// points, fit and sources and write their results into it at once, so the order of the calls
// matters.
class Geometry {
public:
    explicit Geometry(MeasurementFeature& f)
        : m_f(f)
    {
    }

    // Pixels of the sources go through here too, so both sides of a distance are converted with
    // the calibration of the feature being computed, not with that of each source.
    Vec Calibrated(Point p) const
    {
        Vec v;
        m_f.ToCalibrated(p.x, p.y, v.x, v.y);
        return v;
    }

    // A feature's calibrated position (values 0 and 1), start and end.
    static Vec PositionOf(const MeasurementFeature& f) { return {f.values[MDATA_POS], f.values[MDATA_POSY]}; }
    static Vec StartOf(const MeasurementFeature& f) { return {f.values[MDATA_START], f.values[MDATA_STARTY]}; }
    static Vec EndOf(const MeasurementFeature& f) { return {f.values[MDATA_END], f.values[MDATA_ENDY]}; }

    Segment ToSegment(const Measured& m) const
    {
        return {m_f.ToPixel(m.from.x, m.from.y), m_f.ToPixel(m.to.x, m.to.y)};
    }

    // Stores x under the code and y under the next one. A best-fit arc takes its fitted centre as
    // position and its first and last source points as start and end; other kinds use their box
    // centre and their first and last points.
    void Position(int code)
    {
        Vec v;
        if (m_f.kind == kKindBestFitArc) {
            if (code == MDATA_POS) {
                m_f.ToCalibrated(m_f.fit.centreX, m_f.fit.centreY, v.x, v.y);
            } else {
                const MeasurementFeature* s
                    = m_f.SourceAt(code == MDATA_START ? 0 : static_cast<int>(m_f.sources.size()) - 1);
                if (s)
                    v = PositionOf(*s);
            }
        } else if (code == MDATA_POS) {
            // The centre of the object's bounding box, as the overlay gives it.
            const Box b = BoundsOf(m_f.points);
            v = Calibrated(b.Centre());
        } else if (m_f.points.size() > 1) {
            v = Calibrated(code == MDATA_START ? m_f.points.front() : m_f.points.back());
        } else {
            // With fewer than two points there is no start or end, and the calibrated place of
            // pixel (0,0) is stored, which need not be zero.
            v = Calibrated({0, 0});
        }
        m_f.values[static_cast<size_t>(code)] = v.x;
        m_f.values[static_cast<size_t>(code) + 1] = v.y;
    }

    // The semi-axes of a circle object in calibrated units (an ellipse
    // when the pixels are not square).
    void SemiAxes(double& a, double& b) const
    {
        const Box box = BoundsOf(m_f.points);
        // The absolute value keeps the axes positive when a scale is negative. A box of 10 by 10
        // pixels with scales 1 and 2 gives semi-axes 5 and 10.
        a = std::abs(box.Width() * m_f.calibration.scaleX) / 2;
        b = std::abs(box.Height() * m_f.calibration.scaleY) / 2;
    }

    // Rectangles and circles are computed from the bounding box, polygons from counted pixels
    // times the area of one pixel. Kinds without an area store 0, and a polygon that could not be
    // counted stores 0 with its missing mark set, which tells it from a real zero.
    void Area()
    {
        double area = 0;
        switch (m_f.kind) {
        case kKindRect: {
            const Box b = BoundsOf(m_f.points);
            area = std::abs(b.Width() * m_f.calibration.scaleX) * std::abs(b.Height() * m_f.calibration.scaleY);
            break;
        }
        case kKindCircle:
        case kKindBestFitCircle: {
            double a = 0, b = 0;
            SemiAxes(a, b);
            area = std::numbers::pi * a * b;
            break;
        }
        case kKindPolygon: {
            const std::optional<double> pixels = PolygonPixels();
            if (!pixels) {
                m_f.missing[MDATA_AREA] = true;
                break;
            }
            area = *pixels * m_f.calibration.scaleX * m_f.calibration.scaleY;
            break;
        }
        default:
            break;
        }
        m_f.values[MDATA_AREA] = area;
    }

    // The number of pixels the area library covers with the polygon; none
    // when the shape or its row buffer cannot be made.
    // The count depends on the points alone: a recalculation after a
    // calibration change takes it from the feature.
    std::optional<double> PolygonPixels()
    {
        // The whole point list is compared, so a moved vertex forces a new count. A failed count
        // is kept as -1 and never matches here, so the next call tries again, while a count of 0
        // is a valid stored result.
        if (m_f.pixelAreaOf == m_f.points && m_f.pixelArea >= 0)
            return m_f.pixelArea;
        const std::optional<double> count = CountPolygonPixels();
        m_f.pixelAreaOf = m_f.points;
        m_f.pixelArea = count.value_or(-1);
        return count;
    }

    std::optional<double> CountPolygonPixels() const
    {
        std::vector<POINT> vertices;
        vertices.reserve(m_f.points.size());
        for (const Point& p : m_f.points)
            vertices.push_back({p.x, p.y});
        const AOISHAPE shape = OpxAoiCreate(vertices.data(), static_cast<LONG>(vertices.size()), AOI_KIND_POLYGON);
        if (!shape)
            return std::nullopt;
        // The destructor frees the shape on each way out below, including the early returns and an
        // exception from the buffer's allocation.
        struct Release {
            AOISHAPE shape;
            ~Release() { OpxAoiFree(shape); }
        } release {shape};
        RECT bounds {};
        if (OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &bounds) != AOI_OK)
            return std::nullopt;
        // Only the runs a row gives are read: the buffer is not cleared.
        const std::unique_ptr<OPXAOI_RUN[]> runs(new OPXAOI_RUN[AOI_MAX_ROW_RUNS]);
        double count = 0;
        // The bottom row belongs to the shape, hence the inclusive test.
        for (LONG row = bounds.top; row <= bounds.bottom; ++row) {
            const LONG result = OpxAoiGetRowRuns(shape, runs.get(), row);
            if (result < 0)
                return std::nullopt;
            // Only the low 16 bits of the result hold the number of runs; a negative result is a
            // failure and has been sorted out before the mask.
            const int n = static_cast<int>(result & 0xFFFF);
            for (int i = 0; i < n; ++i)
                count += runs[static_cast<size_t>(i)].last - runs[static_cast<size_t>(i)].first + 1;
        }
        return count;
    }

    // Lines give the distance of their ends, rectangles and circles their perimeter, outlines the
    // sum of their sides. Serves MDATA_COUNT as well: a spot count stores its number there and
    // leaves before the length is written.
    void LengthValue()
    {
        double length = 0;
        const double sx = m_f.calibration.scaleX;
        const double sy = m_f.calibration.scaleY;
        switch (m_f.kind) {
        case kKindLine:
        case kKindBestFitLine:
        case kKindReferenceLine:
        case kKindDistanceLine:
            if (m_f.points.size() >= 2)
                length = Dist(Calibrated(m_f.points[0]), Calibrated(m_f.points[1]));
            break;
        case kKindRect: {
            const Box b = BoundsOf(m_f.points);
            length = 2 * (std::abs(b.Width() * sx) + std::abs(b.Height() * sy));
            break;
        }
        case kKindCircle:
        case kKindBestFitCircle: {
            double a = 0, b = 0;
            SemiAxes(a, b);
            // The larger semi-axis has to be a, because the eccentricity is only real with b no
            // greater than a.
            if (a < b)
                std::swap(a, b);
            // The perimeter of the ellipse: 4 a E(e), e its eccentricity.
            length = a == 0 ? 0 : 4 * a * std::comp_ellint_2(std::sqrt(std::max(0.0, 1 - (b * b) / (a * a))));
            break;
        }
        case kKindTrace:
        case kKindPolygon:
            for (size_t i = 1; i < m_f.points.size(); ++i)
                length += Dist(Calibrated(m_f.points[i - 1]), Calibrated(m_f.points[i]));
            // The closing side is added only when the feature is marked closed and has at least
            // three points; with two points it would count the same side twice.
            if (m_f.closed && m_f.points.size() > 2)
                length += Dist(Calibrated(m_f.points.back()), Calibrated(m_f.points.front()));
            break;
        case kKindBestFitArc:
            // The fit works in pixels and its length is converted with the horizontal scale alone,
            // as is its radius in Radius.
            length = sx * m_f.fit.arcLength;
            break;
        case kKindSpotCount:
            m_f.values[MDATA_COUNT] = m_f.spotCount;
            return;
        default:
            break;
        }
        m_f.values[MDATA_LEN] = length;
    }

    // A circle whose pixels are not square is an ellipse in calibrated units, and its radius is
    // then the mean of the semi-axes: 5 and 10 give 7.5. Kinds without a radius get 0.
    void Radius()
    {
        double radius = 0;
        if (IsCircleKind(m_f.kind)) {
            double a = 0, b = 0;
            SemiAxes(a, b);
            radius = (a + b) / 2;
        } else if (m_f.kind == kKindBestFitArc) {
            radius = m_f.calibration.scaleX * m_f.fit.arcRadius;
        }
        m_f.values[MDATA_RADIUS] = radius;
    }

    // Three sources of an angle: length over radius for an arc, the two source lines for the angle
    // kinds, and start to end for the rest. The arc and start-to-end cases read values stored
    // earlier, so those have to be up to date.
    void Angle()
    {
        const bool angle180 = m_f.document && m_f.document->angle180;
        double angle = 0;
        if (m_f.kind == kKindBestFitArc) {
            const double r = m_f.values[MDATA_RADIUS];
            // Length over radius is the sweep in radians: 15.708 over 10 gives 1.5708, or 90
            // degrees.
            angle = r != 0 ? m_f.values[MDATA_LEN] / r * kDegrees : 0;
            if (angle180 && angle < 0)
                angle += 180;
        } else if (IsAngleKind(m_f.kind)) {
            angle = TwoArmAngle(angle180);
        } else {
            const double dx = m_f.values[MDATA_END] - m_f.values[MDATA_START];
            const double dy = m_f.values[MDATA_ENDY] - m_f.values[MDATA_STARTY];
            // Coincident ends have no direction. Without this test atan2 of 0 and negative zero
            // would answer 180 degrees.
            if (dx != 0 || dy != 0) {
                // Zero points towards smaller y and the angle grows towards larger x: an end 10 to
                // the right of the start gives 90, one 10 further down in y gives 180. The turn
                // added or taken below brings the result into 0 to 360 for calibration angles
                // between -180 and 180.
                angle = std::atan2(dx, -dy) * kDegrees - m_f.calibration.angle;
                if (angle < 0)
                    angle += 360;
                else if (angle > 360)
                    angle -= 360;
                // In the 180-degree mode opposite directions count as one, so 270 becomes 90;
                // exactly 180 stays.
                if (angle180 && angle > 180)
                    angle -= 180;
            }
        }
        m_f.values[MDATA_ANGLE] = angle;
    }

    // The angle from the first source line to the second, clockwise, in
    // pixels; 0 for parallel arms.
    double TwoArmAngle(bool angle180)
    {
        // Cleared first, so that an early return for missing sources or parallel arms does not
        // leave the mark of an earlier calculation.
        m_f.angleMark = {};
        const MeasurementFeature* a = m_f.SourceAt(0);
        const MeasurementFeature* b = m_f.SourceAt(1);
        if (!a || !b || a->points.size() < 2 || b->points.size() < 2)
            return 0;
        Point x;
        if (IntersectLines(a->points[0], a->points[1], b->points[0], b->points[1], x) == 0)
            return 0;
        const Vec vx {static_cast<double>(x.x), static_cast<double>(x.y)};
        auto pixel = [](Point p) { return Vec {static_cast<double>(p.x), static_cast<double>(p.y)}; };
        auto direction = [](Vec q, Vec r) { return std::atan2(r.x - q.x, -(r.y - q.y)); };
        struct Arm {
            Vec nearEnd, farEnd;
            double nearDist, farDist;
        };
        auto arm = [&](const MeasurementFeature& line) {
            const Vec p0 = pixel(line.points[0]);
            const Vec p1 = pixel(line.points[1]);
            const double d0 = Dist(p0, vx);
            const double d1 = Dist(p1, vx);
            // An arm runs from the end nearer the crossing to the farther one, so the order in
            // which the user drew the line does not matter. At equal distances the first point
            // counts as the near end.
            return d0 <= d1 ? Arm {p0, p1, d0, d1} : Arm {p1, p0, d1, d0};
        };
        const Arm armA = arm(*a);
        const Arm armB = arm(*b);
        // In the 180-degree mode the first arm keeps its drawn order, from the second point to the
        // first, wherever the crossing lies; the second arm is still directed away from the
        // crossing.
        const double dirA
            = angle180 ? direction(pixel(a->points[1]), pixel(a->points[0])) : direction(armA.nearEnd, armA.farEnd);
        const double dirB = direction(armB.nearEnd, armB.farEnd);
        double angle = (dirB - dirA) * kDegrees;
        if (angle < 0)
            angle += 360;
        else if (angle > 360)
            angle -= 360;
        if (angle180 && angle > 180) {
            angle -= 180;
            // Tells whoever draws the mark that half a turn was taken off, since the arms as
            // directed above then do not enclose the stored angle.
            m_f.angleMark.armsSwapped = true;
        }
        m_f.angleMark.vertex = x;
        // Half way between the nearest and the farthest arm end: near distances 2 and 4 with far
        // distances 10 and 12 give (2 + 12) / 2 = 7.
        m_f.angleMark.radius = (std::min(armA.nearDist, armB.nearDist) + std::max(armA.farDist, armB.farDist)) / 2;
        const Vec centreA = (pixel(a->points[0]) + pixel(a->points[1])) * 0.5;
        const Vec centreB = (pixel(b->points[0]) + pixel(b->points[1])) * 0.5;
        // The larger of the whole pixels between the arms' centres and the whole degrees: a
        // distance of 40.7 and an angle of 90.2 give 90.
        m_f.angleMark.extent = std::max(std::floor(Dist(centreA, centreB)), std::floor(angle));
        return angle;
    }

    // Best-fit residuals (codes 11 and 12).
    void Residual(int code)
    {
        const int index = code == MDATA_MINDIST ? m_f.fit.nearest : m_f.fit.farthest;
        const MeasurementFeature* p = m_f.SourceAt(index);
        double value = 0;
        if (p && m_f.kind == kKindBestFitLine) {
            const Point on = code == MDATA_MINDIST ? m_f.fit.nearestOnFit : m_f.fit.farthestOnFit;
            value = Dist(PositionOf(*p), Calibrated(on));
        } else if (p) {
            Vec c;
            m_f.ToCalibrated(m_f.fit.centreX, m_f.fit.centreY, c.x, c.y);
            value = std::abs(Dist(PositionOf(*p), c) - m_f.values[MDATA_RADIUS]);
        }
        m_f.values[static_cast<size_t>(code)] = value;
    }

    // The distances between the two sources of a distance feature.
    PairResult Pair() const
    {
        PairResult r;
        const MeasurementFeature& a = *m_f.sources[0];
        const MeasurementFeature& b = *m_f.sources[1];
        r.centre = {Dist(PositionOf(a), PositionOf(b)), PositionOf(a), PositionOf(b)};
        const bool pointA = IsPointLike(a.kind);
        const bool pointB = IsPointLike(b.kind);
        if (pointA && pointB) {
            r.minimum = r.maximum = r.perp = r.centre;
        } else if (pointA || pointB) {
            // The point is passed first whichever source it is, so the segments start at the point
            // and not necessarily at the first source.
            PointToFeature(PositionOf(pointA ? a : b), pointA ? b : a, r);
        } else if (IsLineLike(a.kind) || IsLineLike(b.kind)) {
            const bool lineA = IsLineLike(a.kind);
            SegmentToFeature(lineA ? a : b, lineA ? b : a, r);
        } else if (IsCircleKind(a.kind) && IsCircleKind(b.kind)) {
            CircleToCircle(a, b, r);
        }
        return r;
    }

    // The segments run from the point p to the other feature, whose stored start, end, position
    // and radius are used.
    void PointToFeature(Vec p, const MeasurementFeature& t, PairResult& r) const
    {
        if (IsLineLike(t.kind)) {
            const Vec s = StartOf(t), e = EndOf(t);
            const Foot f = FootOn(p, s, e);
            const double ds = Dist(p, s), de = Dist(p, e);
            // The minimum may use the foot only when it lies on the segment; the perpendicular
            // uses it regardless. For p (15,4) and a line from (0,0) to (10,0), t is 1.5: the
            // minimum is 6.40 to the end, the maximum 15.52 to the start and the perpendicular 4.
            if (f.Within())
                r.minimum = {Dist(p, f.at), p, f.at};
            else
                r.minimum = ds < de ? Measured {ds, p, s} : Measured {de, p, e};
            r.maximum = de > ds ? Measured {de, p, e} : Measured {ds, p, s};
            r.perp = {Dist(p, f.at), p, f.at};
        } else if (IsOutlineKind(t.kind)) {
            const std::vector<Point> pixels = VerticesOf(t);
            if (pixels.empty())
                return;
            std::vector<Vec> v;
            for (const Point& q : pixels)
                v.push_back(Calibrated(q));
            // Starting values that the first vertex replaces, even at distance 0. The maximum
            // needs vertices only, because the farthest place of a straight side is one of its
            // ends.
            r.minimum = {std::numeric_limits<double>::infinity(), p, p};
            r.maximum = {-1, p, p};
            // Takes indices rather than points, because the size test needs the pixels and the
            // foot needs the calibrated copies at the same places.
            auto edge = [&](size_t i, size_t j) {
                // Edges of no more than a pixel are the vertices' own business.
                if (std::abs(pixels[i].x - pixels[j].x) <= 1 && std::abs(pixels[i].y - pixels[j].y) <= 1)
                    return;
                const Foot f = FootOn(p, v[i], v[j]);
                if (f.Within() && Dist(p, f.at) < r.minimum.value)
                    r.minimum = {Dist(p, f.at), p, f.at};
            };
            for (size_t i = 0; i < v.size(); ++i) {
                const double d = Dist(p, v[i]);
                if (d < r.minimum.value)
                    r.minimum = {d, p, v[i]};
                if (d > r.maximum.value)
                    r.maximum = {d, p, v[i]};
                if (i > 0)
                    edge(i - 1, i);
            }
            // A trace is open, so its last and first vertices are not joined; rectangles and
            // polygons get their closing side here.
            if (t.kind != kKindTrace && v.size() > 2)
                edge(v.size() - 1, 0);
        } else if (IsCircleKind(t.kind)) {
            const Vec c = PositionOf(t);
            const double radius = t.values[MDATA_RADIUS];
            const double d = Dist(p, c);
            // The direction from the centre to the point; a point exactly at the centre has none,
            // and an arbitrary one avoids dividing by zero. With distance 3 and radius 5 the
            // minimum is 2 and the maximum 8, so a point inside still has its distance to the rim.
            const Vec u = d > 0 ? (p - c) * (1 / d) : Vec {1, 0};
            r.minimum = {std::abs(d - radius), p, c + u * radius};
            r.maximum = {d + radius, p, c - u * radius};
        } else if (t.kind == kKindBestFitArc) {
            const Vec s = StartOf(t), e = EndOf(t);
            const double ds = Dist(p, s), de = Dist(p, e);
            r.maximum = de > ds ? Measured {de, p, e} : Measured {ds, p, s};
            r.minimum = ds <= de ? Measured {ds, p, s} : Measured {de, p, e};
            Vec c;
            m_f.ToCalibrated(t.fit.centreX, t.fit.centreY, c.x, c.y);
            const double radius = t.values[MDATA_RADIUS];
            auto dir = [&](Vec q) { return std::atan2(q.y - c.y, q.x - c.x) * kDegrees; };
            const double dirS = dir(s);
            double dirE = dir(e);
            const double dirP = dir(p);
            if (dirE < 0 && dirE < dirS)
                dirE += 360;
            // A sweep through 0 degrees counts every direction as on the arc.
            const bool onArc = dirS <= dirE ? (dirP >= dirS && dirP <= dirE) : true;
            const double d = Dist(p, c);
            // The ends have already given a minimum, and the rim replaces it only when it is
            // nearer. The distance must be above zero because the place on the rim is found by
            // scaling with radius / d.
            if (onArc && d > 0) {
                const double radial = std::abs(d - radius);
                if (radial < r.minimum.value)
                    r.minimum = {radial, p, c + (p - c) * (radius / d)};
            }
        }
    }

    // Here the line is always the first argument, whatever the order of the sources. The
    // perpendicular from the other feature's position falls on the unbounded line; two lines have
    // no perpendicular and leave it at 0.
    void SegmentToFeature(const MeasurementFeature& line, const MeasurementFeature& t, PairResult& r) const
    {
        const Vec s = StartOf(line), e = EndOf(line);
        if (!IsLineLike(t.kind)) {
            const Vec tp = PositionOf(t);
            const Foot f = FootOn(tp, s, e);
            r.perp = {Dist(tp, f.at), tp, f.at};
        }
        if (IsCircleKind(t.kind)) {
            const Vec c = PositionOf(t);
            const double radius = t.values[MDATA_RADIUS];
            const Foot f = FootOn(c, s, e);
            const double p = Dist(c, f.at);
            Vec u;
            if (p > 0) {
                u = (f.at - c) * (1 / p);
            } else {
                const double len = Dist(s, e);
                // A line through the centre gives no direction from the centre to the foot, so the
                // line's normal is used, or an arbitrary direction when the line has no length.
                u = len > 0 ? Vec {-(e.y - s.y) / len, (e.x - s.x) / len} : Vec {1, 0};
            }
            r.minimum = {p < radius ? 0 : p - radius, f.at, c + u * radius};
            r.maximum = {p + radius, f.at, c - u * radius};
        } else if (IsOutlineKind(t.kind)) {
            const std::vector<Point> pixels = VerticesOf(t);
            if (pixels.empty())
                return;
            r.minimum = {std::numeric_limits<double>::infinity(), s, s};
            r.maximum = {-1, s, s};
            for (const Point& q : pixels) {
                const Vec v = Calibrated(q);
                for (const Vec end : {s, e}) {
                    const double d = Dist(v, end);
                    if (d < r.minimum.value)
                        r.minimum = {d, v, end};
                    if (d > r.maximum.value)
                        r.maximum = {d, v, end};
                }
                const Foot f = FootOn(v, s, e);
                if (f.Within() && Dist(v, f.at) < r.minimum.value)
                    r.minimum = {Dist(v, f.at), v, f.at};
            }
        } else if (IsLineLike(t.kind)) {
            const Vec s2 = StartOf(t), e2 = EndOf(t);
            Vec crossing;
            if (SegmentsCross(s, e, s2, e2, crossing)) {
                // Lines that meet have the crossing as both ends of the segment, so it shrinks to
                // one place.
                r.minimum = {0, crossing, crossing};
            } else {
                struct Try {
                    Vec from, a, b;
                };
                const Try tries[] = {{s, s2, e2}, {e, s2, e2}, {s2, s, e}, {e2, s, e}};
                r.minimum = {std::numeric_limits<double>::infinity(), s, s};
                for (const Try& t4 : tries) {
                    const Foot f = FootOn(t4.from, t4.a, t4.b);
                    if (f.Within() && Dist(t4.from, f.at) < r.minimum.value)
                        r.minimum = {Dist(t4.from, f.at), t4.from, f.at};
                }
                if (std::isinf(r.minimum.value)) {
                    for (const auto& [x, y] : {std::pair {s, s2}, {s, e2}, {e, s2}, {e, e2}}) {
                        if (Dist(x, y) < r.minimum.value)
                            r.minimum = {Dist(x, y), x, y};
                    }
                }
            }
            // The two farthest places of two straight segments are ends of them, so the four pairs
            // of ends suffice; between equal distances the first pair listed stays.
            r.maximum = {-1, s, s};
            for (const auto& [x, y] : {std::pair {s, e2}, {e, s2}, {s, s2}, {e, e2}}) {
                if (Dist(x, y) > r.maximum.value)
                    r.maximum = {Dist(x, y), x, y};
            }
        }
    }

    // Whether the segments a0-a1 and b0-b1 meet, and where.
    static bool SegmentsCross(Vec a0, Vec a1, Vec b0, Vec b1, Vec& at)
    {
        const Vec da = a1 - a0, db = b1 - b0;
        const double den = da.x * db.y - da.y * db.x;
        // Parallel segments answer false, also when they lie on one line and overlap; the caller's
        // perpendicular feet then find the distance of zero.
        if (den == 0)
            return false;
        const double ta = ((b0.x - a0.x) * db.y - (b0.y - a0.y) * db.x) / den;
        const double tb = ((b0.x - a0.x) * da.y - (b0.y - a0.y) * da.x) / den;
        constexpr double eps = 1e-12;
        if (ta < -eps || ta > 1 + eps || tb < -eps || tb > 1 + eps)
            return false;
        at = a0 + da * ta;
        return true;
    }

    // Works along the line of centres. Radii 3 and 4 with centres 10 apart give a minimum of 3 and
    // a maximum of 17; circles that overlap or lie inside each other have a minimum of 0.
    // Concentric circles use an arbitrary direction.
    static void CircleToCircle(const MeasurementFeature& a, const MeasurementFeature& b, PairResult& r)
    {
        const Vec c1 = PositionOf(a), c2 = PositionOf(b);
        const double r1 = a.values[MDATA_RADIUS], r2 = b.values[MDATA_RADIUS];
        const double d = Dist(c1, c2);
        const Vec u = d > 0 ? (c2 - c1) * (1 / d) : Vec {1, 0};
        r.minimum = {r1 + r2 > d ? 0 : d - r1 - r2, c1 + u * r1, c2 - u * r2};
        r.maximum = {d + r1 + r2, c1 - u * r1, c2 + u * r2};
    }

    // Stores one distance and its segment together. The feature's own points are not touched here;
    // SetDataCode lays them on the chosen segment once all codes are done.
    void PairDistance(int code)
    {
        const PairResult r = Pair();
        const Measured* m = nullptr;
        int segment = kSegMin;
        switch (code) {
        case MDATA_MINDIST:
            m = &r.minimum;
            break;
        case MDATA_MAXDIST:
            m = &r.maximum;
            segment = kSegMax;
            break;
        case MDATA_CTRDIST:
            m = &r.centre;
            segment = kSegCentre;
            break;
        case MDATA_PERPDIST:
            m = &r.perp;
            segment = kSegPerp;
            break;
        default:
            return;
        }
        m_f.values[static_cast<size_t>(code)] = m->value;
        m_f.segments[static_cast<size_t>(segment)] = ToSegment(*m);
    }

    // The point list of a thickness source: a circle as a polygon on its
    // bounding circle, a rectangle closed by its first corner.
    static std::vector<Point> CurveOf(const MeasurementFeature& s)
    {
        if (IsCircleKind(s.kind)) {
            const Box b = BoundsOf(s.points);
            const double w = b.Width();
            Arc arc {w / 2, (b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0, 2 * std::numbers::pi, 0};
            std::vector<Point> out;
            // Asks for as many points as the circumference has whole pixels: a width of 100 gives
            // 314. The centre above keeps its half pixels, unlike Box::Centre.
            ArcToPolygon(arc, static_cast<int>(std::floor(std::numbers::pi * w)), 1, 1, out);
            return out;
        }
        std::vector<Point> out = VerticesOf(s);
        if (s.kind == kKindRect && !out.empty())
            out.push_back(out.front());
        return out;
    }

    // Fills average, minimum and maximum in one go, since one comparison of the two curves yields
    // all three. When there is no result all three are marked missing and the feature's points
    // stay as they were.
    void ThicknessValues()
    {
        const std::vector<Point> a = CurveOf(*m_f.sources[0]);
        const std::vector<Point> b = CurveOf(*m_f.sources[1]);
        std::optional<CurveDistanceResult> t;
        if (!a.empty() && !b.empty())
            t = Thickness(a, b, m_f.kind - kKindHThickness, {m_f.calibration.scaleX, m_f.calibration.scaleY});
        if (!t) {
            for (int code : {MDATA_AVGDIST, MDATA_MINDIST, MDATA_MAXDIST})
                m_f.missing[static_cast<size_t>(code)] = true;
            return;
        }
        m_f.values[MDATA_AVGDIST] = t->mean;
        m_f.values[MDATA_MINDIST] = t->minimum;
        m_f.values[MDATA_MAXDIST] = t->maximum;
        m_f.segments[kSegMin] = {t->minFrom, t->minTo};
        m_f.segments[kSegMax] = {t->maxFrom, t->maxTo};
        // The feature's own line shows the thinnest place.
        m_f.points = {t->minFrom, t->minTo};
        // Start and end were derived from the old points earlier in the same pass and have to
        // follow the new line.
        Position(MDATA_START);
        Position(MDATA_END);
    }

    void Distance(int code)
    {
        switch (m_f.kind) {
        case kKindBestFitLine:
        case kKindBestFitCircle:
        case kKindBestFitArc:
            Residual(code);
            break;
        case kKindDistance:
        case kKindPerpDistance:
            PairDistance(code);
            break;
        case kKindHThickness:
        case kKindVThickness:
        case kKindCThickness:
            // The other codes are skipped on purpose: the maximum's turn fills them too, and the
            // curves are compared only once.
            if (code == MDATA_MAXDIST)
                ThicknessValues();
            break;
        default:
            m_f.values[static_cast<size_t>(code)] = 0;
            break;
        }
    }

private:
    MeasurementFeature& m_f;
};

} // namespace

// A full pass computes everything again; otherwise only positions, the spot count and an arc's
// angle are redone, and lengths, areas and distances keep their values. Too few or null sources
// are refused before anything is changed.
int MeasurementFeature::Recalculate(bool full)
{
    if (static_cast<int>(sources.size()) < MinSources(kind))
        return kMeasBadArgument;
    for (const MeasurementFeature* source : sources) {
        if (!source)
            return kMeasBadArgument;
    }

    if (IsAngleKind(kind)) {
        // Angles between two lines are taken in pixels, so the document's scale must not apply to
        // them; only the unit text is set.
        calibration = Calibration {};
        calibration.unit = MeasText(kTextDegreeUnit);
    } else if (document) {
        calibration = document->GetCalibration();
    }

    if (full) {
        // Which distances exist depends on the kinds of the two sources, so the flags are set anew
        // here; -1 makes the loop below skip a code.
        if (kind == kKindDistance) {
            for (int code = MDATA_MINDIST; code <= MDATA_PERPDIST; ++code)
                flags[static_cast<size_t>(code)]
                    = KindHasValue(kind, code) && PairApplies(code, sources[0]->kind, sources[1]->kind) ? 1 : -1;
        }
        // Values and missing marks are cleared only in a full pass. In a partial one a value
        // marked missing earlier stays marked.
        values.fill(0);
        missing.fill(false);
    }

    Geometry g(*this);
    // The rising order is relied on: values that another calculation reads must have the lower
    // code.
    for (int code = 0; code < kValueCount; ++code) {
        if (flags[static_cast<size_t>(code)] == -1)
            continue;
        try {
            switch (code) {
            case MDATA_POS:
            case MDATA_START:
            case MDATA_END:
                g.Position(code);
                break;
            case MDATA_AREA:
                if (full)
                    g.Area();
                break;
            case MDATA_LEN:
                if (full)
                    g.LengthValue();
                break;
            case MDATA_RADIUS:
                if (full)
                    g.Radius();
                break;
            case MDATA_ANGLE:
                if (full || kind == kKindBestFitArc)
                    g.Angle();
                break;
            case MDATA_AVGDIST:
            case MDATA_MINDIST:
            case MDATA_MAXDIST:
            case MDATA_CTRDIST:
            case MDATA_PERPDIST:
                if (full)
                    g.Distance(code);
                break;
            case MDATA_COUNT:
                g.LengthValue();
                break;
            // The y halves of position, start and end arrive here; Position has already stored
            // them with their x.
            default:
                break;
            }
        } catch (const std::exception&) {
            // No memory for a point list: the value is missing, not 0.
            values[static_cast<size_t>(code)] = 0;
            missing[static_cast<size_t>(code)] = true;
        }
    }

    // Runs after the loop because the segments have to be filled first. If the pair does not have
    // the chosen distance, SetDataCode refuses and the feature's points stay. An empty name of a
    // perpendicular distance is joined from its sources, so L1 and P1 give L1P1.
    if (full && (kind == kKindDistance || kind == kKindPerpDistance)) {
        if (dataCode >= MDATA_MINDIST && dataCode <= MDATA_PERPDIST)
            SetDataCode(dataCode);
        if (kind == kKindPerpDistance && name.empty())
            name = sources[0]->name + sources[1]->name;
    }
    computed = true;
    // Comes last, so that the label is made from the new values.
    if (labelMode & 2)
        UpdateLabel(true);
    return kMeasOk;
}

// Chooses the value the feature shows; -1 keeps the present one and only refreshes. For the two
// pair distances it also moves the feature's line, while other kinds accept any code in range.
int MeasurementFeature::SetDataCode(int code)
{
    if (code == -1)
        code = dataCode;
    if (code < 0 || code >= kValueCount)
        return kMeasBadArgument;
    if (kind == kKindDistance || kind == kKindPerpDistance) {
        // Other values of a pair distance have no segment to show; the request is answered as done
        // and changes nothing.
        if (code < MDATA_MINDIST || code > MDATA_PERPDIST)
            return kMeasOk;
        // A distance the pair of sources does not have has no segment.
        if (flags[static_cast<size_t>(code)] == -1)
            return kMeasBadArgument;
        // The segment is indexed by the code's offset from the minimum, so the segment numbers
        // used in PairDistance must keep the order of the distance codes.
        const Segment& s = segments[static_cast<size_t>(code - MDATA_MINDIST)];
        points = {s.from, s.to};
        dataCode = code;
        // Start and end are taken from the pixel segment, so they are rounded to pixels while the
        // stored distance is not.
        ToCalibrated(s.from.x, s.from.y, values[MDATA_START], values[MDATA_STARTY]);
        ToCalibrated(s.to.x, s.to.y, values[MDATA_END], values[MDATA_ENDY]);
        UpdateLabel(true);
        return kMeasOk;
    }
    dataCode = code;
    UpdateLabel(true);
    return kMeasOk;
}

} // namespace vtmsur
