// The profile of one profile window as data: its path over the image (a
// line, a band of rows or columns, a circle or a free-form polyline), the
// samples along it per channel with the image position of each, the
// reference and frozen copies, the distance axis and the statistics.
//
// Everything here is plain data over the image core and the histogram
// library: no window, no graph.  The tool keeps one ProfileRecord inside the
// record of each of its windows and calls, in this order:
//
//     vtprof::ProfileRecord rec;
//     if (vtprof::SetProfileImage(rec, image) != vtprof::ProfileFault::None) ...
//     RECT line {10, 10, 200, 40};
//     if (vtprof::SetProfilePath(rec, line, &remembered) != vtprof::ProfileFault::None) ... // keep the old path
//     const vtprof::ProfileFault f = vtprof::ComputeProfile(rec);  // say ProfileFaultText(f) when not None
//     vtprof::ComputeProfileStats(rec);
//
// SetProfilePath fixes the sample count N and owns the sample buffers;
// ComputeProfile samples the image through OPXHST32 (OpxHstLineProfile,
// OpxHstPathProfile); the statistics come from OpxHstArrayStats.
#ifndef VTPROF32_PROFILE_H
#define VTPROF32_PROFILE_H

#include "corimg.h"
#include "graphwin/corearray.h"
#include "graphwin/valuestats.h"
#include "vtsys/wintypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vtprof {

// ---- Kinds ------------------------------------------------------------------

// The shape of the path; the numbers are those of PROFTYPE_LINE,
// PROFTYPE_CIRCLE and PROFTYPE_FREEFORM of the macro commands.
enum class ProfileGeometry : int16_t { Line = 1016, Circle = 1017, FreeForm = 1018 };

// A line's band: THICKNORMAL, THICKHORZ (a band of rows, one sample per
// column) and THICKVERT (a band of columns, one sample per row).
enum class ThickType : int16_t { Normal = 0, Horizontal = 1, Vertical = 2 };

// How the rows (or columns) of a band are combined: THICKAVG, THICKSTDDEV
// (the population standard deviation).
enum class ThickFunction : int16_t { Average = 3, StdDev = 4 };

enum class FreeFormState : int16_t { Empty = 0, Drawing = 1, Complete = 2 };

// Colour models of the record: 1 RGB, 2 HSI, 3 HSV, 4 YIQ (CM_RGB ... CM_YIQ
// of the macro commands plus 1); 0, the stored default, is RGB.
constexpr int kColourRgb = 1;
constexpr int kColourHsi = 2;
constexpr int kColourHsv = 3;
constexpr int kColourYiq = 4;

// The record holds at most this many free-form vertices per list.
constexpr int kMaxVertices = 32000;

// 0 line, 1 circle, 2 free-form: the index of the geometry's save slot.
int GeometryIndex(ProfileGeometry geometry);

// ---- Answers ----------------------------------------------------------------

// Why a path was refused or a profile could not be sampled.  None is
// success; every other answer comes with a text for the user
// (ProfileFaultText), which the tool says on the error output or shows.
enum class ProfileFault {
    None = 0,
    NoImage,         // the record has no image (or the handle is not an image)
    TooFewSamples,   // the path gives fewer than 2 samples
    TooFewVertices,  // a free-form path of fewer than 2 vertices
    TooManyVertices, // more than kMaxVertices free-form vertices
    BadBand,         // a band of no column (or row), or wider than 32767
    AreaNotOpened,   // the path lies wholly outside the image
    NoMemory,        // the sample buffers or the band's sums could not be allocated
    SamplerRefused,  // OPXHST32 refused the path (its count differs from the record's)
};

// "the profile path lies outside the image", ...: words for the user.
const char* ProfileFaultText(ProfileFault fault);

// ---- Buffers ----------------------------------------------------------------

// Doubles in a block of the image core, movable, never copied.
using graphwin::CoreArray;

// ---- Statistics -------------------------------------------------------------

// Five doubles in the order OpxHstArrayStats fills them.
using ProfileStats = graphwin::ValueStats;

// The statistics between the two range cursors, in the order the macro
// command PROFGET_RANGE gives them.
struct ProfileRangeStats {
    double lowDistance = 0;  // distance at the low cursor
    double highDistance = 0; // distance at the high cursor
    double area = 0;         // sum of the values from the low to the high cursor
    double percent = 0;      // area in percent of the sum of all values
    double lowValue = 0;     // value at the low cursor
    double highValue = 0;    // value at the high cursor
    int32_t low = 0;         // low cursor index
    int32_t high = 0;        // high cursor index
};

// What each geometry keeps while another one is shown.
struct GeometrySlot {
    RECT path {};
    ThickType thickType = ThickType::Normal; // a line's band comes back with its rectangle
    RECT referencePath {};
    bool referenceOn = false;
    ThickType referenceThickType = ThickType::Normal;
    RECT frozenPath {};
    bool freezeOn = false;
    ThickType frozenThickType = ThickType::Normal;
};

// ---- The record -------------------------------------------------------------

struct ProfileRecord {
    // The path.
    ProfileGeometry geometry = ProfileGeometry::Line;
    // Line: the end points in the order drawn.  Bands: the band's rectangle
    // (x1 <= x2, y1 <= y2).  Circle: the ellipse's bounding rectangle,
    // normalised.  Free-form: the vertices' bounding rectangle.  Image
    // coordinates.
    RECT path {};
    ThickType thickType = ThickType::Normal;
    ThickFunction thickFunction = ThickFunction::Average;
    std::vector<POINT> freeForm;          // current free-form path
    std::vector<POINT> referenceVertices; // free-form path of the reference
    std::vector<POINT> frozenVertices;    // free-form path of the frozen profile
    FreeFormState freeFormState = FreeFormState::Empty;
    std::array<GeometrySlot, 3> slots {};

    // The image sampled; -1 none (the values are then cleared).
    CORIMG image = -1;
    LONG imageType = -1;
    int channels = 1; // 3 for the colour types 3, 8 and 9
    int imageWidth = 0;
    int imageHeight = 0;
    int colourModel = kColourRgb;
    bool spatialCalibration = true;   // distances in the image's calibrated unit
    bool intensityCalibration = true; // values through the image's intensity calibration

    // The samples: N of them, values channel after channel (channel c at
    // c x N).  All six arrays are replaced together by SetProfilePath.
    int sampleCount = 0;
    CoreArray values;
    CoreArray distances;
    CoreArray xPositions;
    CoreArray yPositions;
    CoreArray referenceValues;
    CoreArray frozenValues;

    // The reference (the values become differences from it) and the frozen
    // profile shown beside the live one.
    bool referenceOn = false;
    RECT referencePath {};
    ThickType referenceThickType = ThickType::Normal;
    bool freezeOn = false;
    RECT frozenPath {};
    ThickType frozenThickType = ThickType::Normal;

    // Intensity range of the image or of its intensity calibration, widened
    // by differences from the reference.
    double valueLow = 0;
    double valueHigh = 0;

    // Statistics of the statistics channel, and between the range cursors.
    ProfileStats stats;
    int cursorX1 = 0;
    int cursorX2 = 0;
    ProfileRangeStats rangeStats;
    // The channel numbers of the graph's curves in plot order (0x8000 added
    // for a frozen curve); the statistics of a colour profile are those of
    // the third curve's channel.
    std::vector<int> plotOrder {0, 1, 2};

    // The first computation is timed: when it takes less than 300 ms the
    // wait cursor is not shown for the later ones.
    bool timeFirstRun = true;
    bool waitCursor = true;

    // Channel c of the values (channel 0 for grey images).
    std::span<const double> Channel(int c) const;
};

// ---- Operations -------------------------------------------------------------

// Takes `image` for the record: its type, size and channels.  The path and
// its buffers stay; the next ComputeProfile samples the new image.  -1
// detaches the image (ComputeProfile then clears the values).
ProfileFault SetProfileImage(ProfileRecord& record, CORIMG image);

// Sets the path: fixes N, replaces the buffers when N changes (switching
// the reference and the freeze off), resets range cursors that no longer
// fit and recomputes the distances.  On success the record's path, and
// `remembered` when given, become `path`; for the free-form geometry `path`
// is first set to the vertices' bounding rectangle.  On refusal the record
// keeps its previous path and buffers.
ProfileFault SetProfilePath(ProfileRecord& record, RECT& path, RECT* remembered = nullptr);

// Copies `count` free-form vertices (two 32-bit ints x, y each) into the
// record and marks the path complete; more than kMaxVertices are refused
// and change nothing.  The path is set by SetProfilePath afterwards.
ProfileFault SetFreeFormVertices(ProfileRecord& record, const POINT* points, int count);

// Samples the image along the path: fills the values, the positions and
// the value range, and subtracts the reference when it is on.  A fault
// clears the values to 0, so that nothing of an earlier path is shown as
// this one's.
ProfileFault ComputeProfile(ProfileRecord& record);

// The distance of every sample from the path's start, in pixels or, with
// the spatial calibration on, in the image's calibrated unit.
void ComputeDistanceAxis(ProfileRecord& record);

// The record's statistics of the statistics channel, then its range
// statistics for the same channel.
void ComputeProfileStats(ProfileRecord& record);

// The range statistics of one channel (channel 0 for grey images).
void ComputeRangeStats(const ProfileRecord& record, int channel, ProfileRangeStats& out);

// The channel whose statistics are shown: 0 for grey images, else the
// channel of the third curve of the plot order.
int StatsChannel(const ProfileRecord& record);

// Switch the reference (the values become differences from a copy of the
// current values) and the frozen copy on or off.  `path` is the copy's
// rectangle, null for the current path.  Nothing happens while the buffers
// are missing or the flag already has the asked value.
void SetReference(ProfileRecord& record, bool on, const RECT* path = nullptr);
void SetFreeze(ProfileRecord& record, bool on, const RECT* path = nullptr);

// The sample positions along a point path, in the order OPXHST32 samples
// them: each pixel visited, (x + origin.x, y + origin.y), at most `n` of
// them; the end point of an inner segment is the first of the next.
void TracePathSamples(const POINT* points, int count, int n, double* xs, double* ys, POINT origin);

} // namespace vtprof

#endif // VTPROF32_PROFILE_H
