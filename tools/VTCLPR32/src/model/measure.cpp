// Measurements between the edges of a sampler: positions of one detector's
// edges, their distances from the start of the path, the spacing of
// consecutive edges, and the distance from edges of one detector to the
// next edges of another.
#include "caliper.h"

#include <algorithm>

namespace clpr {

namespace {

// The edge list of `detector` on the sampler, or null when the detector is
// not in the task's list or the sampler's lists predate it.
const EdgeList* edgesOf(const Sampler& sampler, const CaliperTaskData& task, const EdgeDetector* detector)
{
    const int index = task.detectorIndex(detector);
    if (index < 0 || static_cast<size_t>(index) >= sampler.edges.size())
        return nullptr;
    return &sampler.edges[static_cast<size_t>(index)];
}

// Every end edge is paired with the first unused start edge before it;
// start edges that lie before an end edge already paired are skipped, so
// each start edge is used at most once.
std::vector<double> pairedDistances(const EdgeList& starts, const EdgeList& ends, double step)
{
    std::vector<double> values;
    size_t i = 0;
    for (size_t j = 0; i < starts.size() && j < ends.size(); ++j) {
        if (ends[j] > starts[i]) {
            values.push_back((ends[j] - starts[i]) * step);
            ++i;
            while (i < starts.size() && ends[j] > starts[i])
                ++i;
        }
    }
    return values;
}

const std::string& nameOf(const EdgeDetector* detector)
{
    static const std::string none;
    return detector ? detector->name : none;
}

} // namespace

std::vector<double> MeasurementValues(
    const CaliperMeasurement& measurement, const Sampler& sampler, const CaliperTaskData& task)
{
    const EdgeList* first = edgesOf(sampler, task, measurement.detector1);
    if (!first)
        return {};
    std::vector<double> values;
    switch (measurement.kind) {
    case kPosX:
    case kPosY:
        if (sampler.path.empty())
            return {};
        // The image point of each edge, in pixels whatever the calibration.
        values.reserve(first->size());
        for (const double position : *first) {
            const PointF p = PointAt(sampler, position);
            values.push_back(measurement.kind == kPosX ? p.x : p.y);
        }
        return values;
    case kDist:
        values.reserve(first->size());
        for (const double position : *first)
            values.push_back(position * sampler.step);
        return values;
    case kDist1:
        for (size_t k = 1; k < first->size(); ++k)
            values.push_back(((*first)[k] - (*first)[k - 1]) * sampler.step);
        return values;
    case kDist2:
        if (const EdgeList* second = edgesOf(sampler, task, measurement.detector2))
            return pairedDistances(*first, *second, sampler.step);
        return {};
    default:
        return {};
    }
}

std::vector<double> CurrentMeasurementValues(
    const CaliperMeasurement& measurement, const CaliperImageState* state, const CaliperTaskData& task)
{
    const Sampler* sampler = state ? state->current() : nullptr;
    return sampler ? MeasurementValues(measurement, *sampler, task) : std::vector<double> {};
}

std::string MeasurementTitle(const CaliperMeasurement& measurement)
{
    const std::string& first = nameOf(measurement.detector1);
    switch (measurement.kind) {
    case kPosX:
        return first + ".x";
    case kPosY:
        return first + ".y";
    case kDist:
        return first;
    case kDist1:
        return first + " - " + first;
    case kDist2:
        return first + " - " + nameOf(measurement.detector2);
    default:
        return {};
    }
}

std::string AlignedMeasurementTitle(const CaliperMeasurement& measurement, int precision)
{
    std::string title = MeasurementTitle(measurement);
    // A negative field width would turn into left alignment; none at all
    // leaves the title as it is.
    const long width = std::max(0L, static_cast<long>(precision) + 10);
    if (static_cast<size_t>(width) > title.size())
        title.insert(0, static_cast<size_t>(width) - title.size(), ' ');
    return title;
}

std::string MeasurementListText(const CaliperMeasurement& measurement)
{
    if (!measurement.detector1)
        return {};
    const std::string first = measurement.detector1->displayText();
    switch (measurement.kind) {
    case kPosX:
        return first + ".x";
    case kPosY:
        return first + ".y";
    case kDist1:
        return first + "\t" + first;
    case kDist2:
        return measurement.detector2 ? first + "\t" + measurement.detector2->displayText() : std::string {};
    default:
        return first;
    }
}

} // namespace clpr
