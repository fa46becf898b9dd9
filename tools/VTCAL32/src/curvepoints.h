// The points of a free-form intensity curve as the curve editor keeps,
// shows and records them.
#ifndef VTCAL32_CURVEPOINTS_H
#define VTCAL32_CURVEPOINTS_H

#include <string>
#include <vector>

namespace vtcal {

struct CurvePoint {
    double in = 0.0;
    double out = 0.0;
    bool operator==(const CurvePoint&) const = default;
};

// Sorted by input, ascending; points with equal inputs keep their order.
void SortByInput(std::vector<CurvePoint>& points);

// The line of the editor's list for one point: input and output with 8
// significant digits, a tab between them.
std::string PointLine(const CurvePoint& point);

// What the editor records for its points: one assignment "vtICal(i) = v"
// per coordinate (input 0, output 0, input 1, ...), each value with 9
// significant digits and zero as "0.0", then the statement that sets them.
// `array` names another array of Singles to assign to.
std::vector<std::string> PointAssignments(const std::vector<CurvePoint>& points, const std::string& array = "vtICal");
std::string SetPointsStatement(int count, int fitMode, const std::string& array = "vtICal");

// The points vtICal (the macros' array of 256 Singles) holds.
inline constexpr int kMacroArrayPoints = 128;
// The plain lines and the statement that set `points` with `fitMode` in a
// recorded macro: through vtICal for up to 128 points; more go into an
// array of their own, declared first and named with `serial` so that two
// in one macro do not meet.
struct PointRecording {
    std::vector<std::string> lines;
    std::string statement;
};
PointRecording RecordPoints(const std::vector<CurvePoint>& points, int fitMode, int serial);

// The first input that two points share (points sorted by input); false
// when every input differs.
bool SharedInput(const std::vector<CurvePoint>& points, double& input);

// The fit modes of the editor's list in its order, with their texts.
inline constexpr int kFitEntries = 6;
int FitModeOfEntry(int entry);
// The entry of a fit mode; 0 for a mode the list does not hold.
int EntryOfFitMode(int fitMode);
std::string FitEntryText(int entry);

} // namespace vtcal

#endif // VTCAL32_CURVEPOINTS_H
