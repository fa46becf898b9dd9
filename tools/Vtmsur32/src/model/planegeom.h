// Plane geometry of the measurement tool: best-fit lines, circles and arcs,
// feet of perpendiculars, intersections, arcs as polygons, pixel paths along
// polylines and the distances between two curves that the thickness
// features take their widths from.
//
// Points are image pixels (32-bit integers, y grows downwards); the rest is
// double precision.  Angles of arcs are radians measured clockwise on the
// screen from straight up: a point at angle t lies at
// (cx + r sin t, cy - r cos t).  Results that must be whole pixels are
// rounded to nearest with halves away from zero (`RoundNearest`).
//
//     double m = 0, b = 0;
//     if (vtmsur::FitLine(points, m, b)) ...          // y = m x + b
//     double cx, cy, r;
//     if (vtmsur::FitCircle(points, cx, cy, r)) ...
//     std::optional<vtmsur::CurveDistanceResult> t = vtmsur::Thickness(a, b, 2, scale);
#pragma once

#include "opxcal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vtmsur {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A circular arc from `start` down to `end` (the arc runs clockwise on the
// screen from the end to the start, that is with decreasing angle from the
// start).
struct Arc {
    double r = 0;
    double cx = 0;
    double cy = 0;
    double start = 0;
    double end = 0;
};

// Size of one pixel on each axis in calibrated units.
struct PixelScale {
    double x = 1;
    double y = 1;
};

// The smallest and the largest distance between two curves with the pairs
// of points where they are found, and the mean distance.
struct CurveDistanceResult {
    Point minFrom, minTo; // point of the first curve, point of the second curve
    Point maxFrom, maxTo;
    double minimum = 0;
    double maximum = 0;
    double mean = 0;
};

// The tolerance of the routines' tests for zero.
inline constexpr double kEps = 1.1920929e-7;

// Largest number of points fitted from their best triples of points; above
// it a circle is fitted to all points by least squares.
inline constexpr int kCircleTripleFitMaxPoints = 20;

// v rounded to nearest, halves away from zero (add 0.5, or -0.5 below zero,
// then truncate).
int32_t RoundNearest(double v);

// Orthogonal regression line y = m x + b through the points.  A vertical
// set of points gives a slope of the order of 1e16; one point (or only
// coincident points) gives the horizontal line through it.  False for no
// points.
bool FitLine(std::span<const Point> points, double& m, double& b);

// Foot of the perpendicular from p on y = m x + b.  For a horizontal line
// (m = 0) the foot is (p.x, b) rounded.
Point PerpendicularFootOnFit(double m, double b, Point p);

// Foot of the perpendicular from p on the infinite line through p0 and p1
// (for coincident p0 and p1: the vertical line through them).
Point PerpendicularFoot(Point p0, Point p1, Point p);

// Intersection of the infinite line a0-a1 with the infinite line b0-b1:
// 1 with the point, or 0 with (0, 0) for parallel lines (a line whose two
// points coincide counts as vertical and parallel to every vertical line).
int IntersectLines(Point a0, Point a1, Point b0, Point b1, Point& at);

// Circle through three points: 1 with centre and radius, 0 for collinear or
// coincident points.  The second and third point may be exchanged in place.
int CircleFrom3Points(std::span<Point, 3> p, double& cx, double& cy, double& r);

// Start and end angle of the arc from `start` through `middle` to `end`
// around (cx, cy); the result is its extent in [0, 2 pi).
double ArcAngles(Point start, Point middle, Point end, double cx, double cy, double& startAngle, double& endAngle);

// Up to n points along the arc from its start to its end, scaled per axis
// and rounded; a point equal to the one before is left out.  The result is
// the number of points made (0 for n below 2); `out` holds them.
int ArcToPolygon(const Arc& arc, int n, double xScale, double yScale, std::vector<Point>& out);

// Points where the infinite line p0-p1 meets the circle: 0, 1 (a tangent)
// or 2, written to out[0..result).  0 also when p0 and p1 coincide.
int IntersectCircleLine(double cx, double cy, double r, Point p0, Point p1, std::span<Point, 2> out);

// Number of k-element subsets of n elements; 1 when k >= n or k <= 0.
int64_t BinomialCoefficient(int k, int n);

// The k-element combination of 0 .. n-1 after the one in `index` (k is its
// size), in colexicographic order ({0,1,2}, {0,1,3}, {0,2,3}, {1,2,3},
// {0,1,4}, ...).  A first index below 0 starts the enumeration.  False when
// the enumeration is done (or k is 0 or above n).
bool NextCombination(std::span<int> index, int n);

// Best-fit circle.  Three points: the circle through them.  Up to 20 points:
// the weighted mean of the circles through the point triples, the better
// spread half of them (weight: the triangle's smallest squared side).  More
// points: the geometric least-squares circle (sum of squared distances from
// the circle), started from the algebraic fit.  False for fewer than three
// points and when no three points define a circle (all collinear).
bool FitCircle(std::span<const Point> points, double& cx, double& cy, double& r);

// The arc from p0 through p1 to p2 with its length in pixels; false for
// collinear or coincident points.
bool ArcFrom3Points(Point p0, Point p1, Point p2, Arc& arc, double& length);

// The best-fit circle of the points as an arc from the first through the
// middle (index n / 2) to the last point, with its length in pixels.
bool FitArc(std::span<const Point> points, Arc& arc, double& length);

// Every pixel along the polyline, starting with its first point; false (and
// no path) when there is no point or no memory.
bool PixelPath(std::span<const Point> polyline, std::vector<Point>& path);

// Stable sorts by x or by y, ascending.
void SortPointsByX(std::span<Point> points);
void SortPointsByY(std::span<Point> points);

// Size of one pixel of a spatial calibration (1 x 1 for none).
PixelScale ScaleOf(OPXCAL calibration);

// Distances from each pixel of curve a to the nearest pixel of curve b.
std::optional<CurveDistanceResult> CurveDistance(
    std::span<const Point> a, std::span<const Point> b, const PixelScale& scale);

// Distances between the pixels of a and b along one axis: axis 0 compares
// pixels of equal x (distances along y), axis 1 pixels of equal y.
std::optional<CurveDistanceResult> AxisDistance(
    std::span<const Point> a, std::span<const Point> b, int axis, const PixelScale& scale);

// Thickness between two curves: mode 0 vertical distances at equal x, mode 1
// horizontal distances at equal y, any other mode the nearest-point
// distances taken both ways.
std::optional<CurveDistanceResult> Thickness(
    std::span<const Point> a, std::span<const Point> b, int mode, const PixelScale& scale);

// The irregular area of interest kept on an image (the caller resolves
// "the active image"): the image's tag -930 holds the process-local address
// of a buffer of kAoiPointCapacity points that the main program owns, tag
// -929 the number of points in use.
inline constexpr LONG kTagAoiPointBuffer = -930;
inline constexpr LONG kTagAoiPointCount = -929;
inline constexpr LONG kAoiPointCapacity = 32000;

// A copy of the image's irregular points; false (and none) when the image
// holds no buffer or fewer than two points, or there is no memory.
bool GetIrregularAoiPoints(CORIMG image, std::vector<Point>& points);

// A copy of the outline of the image's active area of interest, which the
// caller has first had the main program bring up to date; false (and none)
// without an area, with 32,000 points or more, or without memory.
bool GetAoiOutline(CORIMG image, std::vector<Point>& points);

// Stores the points as the image's irregular points, in its buffer (made
// when the image has none); beyond the buffer's capacity the first
// kAoiPointCapacity points are kept.  The number of points stored, or -1
// when there is no memory (the image keeps what it had).
int SetIrregularAoiPoints(CORIMG image, std::span<const Point> points);

} // namespace vtmsur
