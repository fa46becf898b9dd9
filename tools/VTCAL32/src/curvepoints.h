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
std::vector<std::string> PointAssignments(const std::vector<CurvePoint>& points);
std::string SetPointsStatement(int count, int fitMode);

// The fit modes of the editor's list in its order, with their texts.
inline constexpr int kFitEntries = 6;
int FitModeOfEntry(int entry);
// The entry of a fit mode; 0 for a mode the list does not hold.
int EntryOfFitMode(int fitMode);
std::string FitEntryText(int entry);

} // namespace vtcal

#endif // VTCAL32_CURVEPOINTS_H
