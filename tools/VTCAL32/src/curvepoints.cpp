// The points of a free-form intensity curve (curvepoints.h).
#include "curvepoints.h"
#include "numbertext.h"

#include <cstdio>
#include <utility>

namespace vtcal {
namespace {

constexpr int kFitModes[kFitEntries] = {4, 5, 6, 1, 2, 3};

} // namespace

void SortByInput(std::vector<CurvePoint>& points)
{
    // Adjacent exchanges of strictly greater inputs only: a point added
    // with the input of an older one stays after it.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < points.size(); ++i)
            if (points[i - 1].in > points[i].in) {
                std::swap(points[i - 1], points[i]);
                swapped = true;
            }
    }
}

std::string PointLine(const CurvePoint& point)
{
    return NumberText(point.in, 8) + " \t " + NumberText(point.out, 8);
}

std::vector<std::string> PointAssignments(const std::vector<CurvePoint>& points, const std::string& array)
{
    std::vector<std::string> lines;
    lines.reserve(2 * points.size());
    int index = 0;
    for (const CurvePoint& p : points)
        for (double v : {p.in, p.out})
            lines.push_back(array + "(" + std::to_string(index++) + ") = " + (v == 0.0 ? "0.0" : NumberText(v, 9)));
    return lines;
}

std::string SetPointsStatement(int count, int fitMode, const std::string& array)
{
    return "VtICalSetPoints(" + array + "(0), " + std::to_string(count) + ", " + std::to_string(fitMode) + ")";
}

PointRecording RecordPoints(const std::vector<CurvePoint>& points, int fitMode, int serial)
{
    const auto count = static_cast<int>(points.size());
    if (count <= kMacroArrayPoints)
        return {PointAssignments(points), SetPointsStatement(count, fitMode)};
    const std::string array = "vtICalPoints" + std::to_string(serial);
    PointRecording r {{"Dim " + array + "(" + std::to_string(2 * count - 1) + ") As Single"}, {}};
    for (std::string& line : PointAssignments(points, array))
        r.lines.push_back(std::move(line));
    r.statement = SetPointsStatement(count, fitMode, array);
    return r;
}

bool SharedInput(const std::vector<CurvePoint>& points, double& input)
{
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].in == points[i - 1].in) {
            input = points[i].in;
            return true;
        }
    return false;
}

int FitModeOfEntry(int entry)
{
    return entry >= 0 && entry < kFitEntries ? kFitModes[entry] : kFitModes[0];
}

int EntryOfFitMode(int fitMode)
{
    for (int i = 0; i < kFitEntries; ++i)
        if (kFitModes[i] == fitMode)
            return i;
    return 0;
}

std::string FitEntryText(int entry)
{
    const int mode = FitModeOfEntry(entry);
    // Lagrange interpolation of order 1-3 (modes 4-6), polynomials of
    // order 1-3 (modes 1-3).
    return mode >= 4 ? "ラグランジュ, order " + std::to_string(mode - 3) : "多項式, order " + std::to_string(mode);
}

} // namespace vtcal
