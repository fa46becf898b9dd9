// Shape helpers of the measurements and the editing operations: the local
// mask of one object, hole filling, outline tracing, the marching-squares
// contour, convex hulls and widths.
#pragma once

#include "blbset.h"

#include <vector>

namespace opxblb {

struct PointD {
    double x, y;
};
struct Segment {
    PointD a, b;
};

// The object on its bounding box with a margin of one background pixel:
// pixel (x, y) of the image is m[(y - oy) * W + (x - ox)].
struct LocalMask {
    int W = 0, H = 0, ox = 0, oy = 0;
    std::vector<uint8_t> m;
    void build(const Object& o, const Run* runs, size_t n);
};

// filled = object plus holes (background not reached from the margin; the
// background is 4-connected for 8-connected objects and 8-connected for
// 4-connected ones).  Hole area and count when asked.  `oneRunARow`: the
// caller knows that every row of the mask holds at most one run (so there
// are no holes).
void fillHolesLocal(const LocalMask& L, bool connect8, std::vector<uint8_t>& filled, std::vector<uint8_t>& work,
    double* holeArea, double* holes, std::vector<int>* stack = nullptr, bool oneRunARow = false);

// Moore-neighbour tracing (clockwise on screen, Jacob's stopping rule) of
// the outer boundary of the first object pixel in scan order.  Points in
// image coordinates; codes: 0 E, 1 SE, 2 S, ... 7 NE, one a move, the
// closing move included.
void traceOutline(const std::vector<uint8_t>& m, int W, int H, int ox, int oy, std::vector<POINT>& points,
    std::vector<uint8_t>* codes);

// Length of the marching-squares isoline at 1/2; its segments when asked.
// rowLo, rowHi (when given): the first and last pixel (image x) of each row
// of the object's box (H - 2 rows; lo > hi when empty), which bound every
// row of m.
double contourOf(const std::vector<uint8_t>& m, int W, int H, int ox, int oy, std::vector<Segment>* segments,
    const int* rowLo = nullptr, const int* rowHi = nullptr);

// Length of the line through (cx, cy) at angle theta between its farthest
// crossings with the contour.
double chordThrough(const std::vector<Segment>& contour, double cx, double cy, double theta);
// The contour relative to a centre, for the chords at 0, 2, ..., 178 degrees.
// Each segment is tested only against the rays (every 2 degrees round the
// centre) within its angular span: the farthest and nearest crossing on
// each ray give the chords.
struct ContourSoA {
    double far[180], near[180];
    void load(const std::vector<Segment>& contour, double cx, double cy);
    // Chord at step k (2k degrees).
    double chord(int k) const;
};
void radii(const std::vector<Segment>& contour, double cx, double cy, double& rmax, double& rmin);

void convexHull(std::vector<PointD>& pts, std::vector<PointD>& hull);
// The same for points already in a lexicographic order, (x, y) or (y, x).
void convexHullSorted(const std::vector<PointD>& pts, std::vector<PointD>& hull);
// The same for points in (y, x) order given as levels, top to bottom: the
// left and right end of a row of points (one point when they are equal).
struct Level {
    double xl, xr, y;
};
void convexHullLevels(const std::vector<Level>& levels, std::vector<PointD>& hull);
double polygonPerimeter(const std::vector<PointD>& poly);
double polygonArea(const std::vector<POINT>& poly);
void hullWidths(const std::vector<PointD>& hull, double& wmin, double& wmax);
double extentAlong(const std::vector<PointD>& hull, double ux, double uy);
double dividerDimension(const std::vector<POINT>& outline, int bw, int bh);

// Connected pieces of a local mask as run lists in image coordinates.
std::vector<std::vector<Run>> piecesOf(const std::vector<uint8_t>& m, int W, int H, int ox, int oy, bool connect8);
// Runs of a local mask (one object) in image coordinates.
std::vector<Run> runsOf(const std::vector<uint8_t>& m, int W, int H, int ox, int oy);

} // namespace opxblb
