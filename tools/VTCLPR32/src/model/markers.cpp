// Edge markers set and removed by hand with the marker tool: a click on a
// marker removes it and its edge, a click on a sampler adds an edge of the
// selected detector at the sample nearest to the click.
#include "caliper.h"

#include <algorithm>
#include <cmath>

namespace clpr {

namespace {

// A calibration scale that cannot divide (none read, or a broken one)
// leaves that axis in pixels.
float usableScale(float scale)
{
    return std::isfinite(scale) && scale != 0.0f ? scale : 1.0f;
}

EdgeList* listOf(Sampler& sampler, int detectorIndex)
{
    if (detectorIndex < 0 || static_cast<size_t>(detectorIndex) >= sampler.edges.size())
        return nullptr;
    return &sampler.edges[static_cast<size_t>(detectorIndex)];
}

} // namespace

PointF ClickOnPath(const CaliperImageState& state, PointI click)
{
    return {(static_cast<float>(click.x) - state.calOrigin[0]) / usableScale(state.calScale[0]),
        (static_cast<float>(click.y) - state.calOrigin[1]) / usableScale(state.calScale[1])};
}

int NearestSample(const Sampler& sampler, PointF point, double tolerance)
{
    // Every sample counts, the last one too: a click at the far end of a
    // sampler puts the edge there, not one sample short of it.
    const size_t n = std::min(static_cast<size_t>(std::max(sampler.count, 0)), sampler.path.size());
    int best = -1;
    double bestDistance = tolerance;
    for (size_t i = 0; i < n; ++i) {
        const double dx = static_cast<double>(point.x) - sampler.path[i].x;
        const double dy = static_cast<double>(point.y) - sampler.path[i].y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool AddEdge(Sampler& sampler, int detectorIndex, double position, int* insertedAt)
{
    EdgeList* list = listOf(sampler, detectorIndex);
    if (!list)
        return false;
    const auto at = std::find_if(list->begin(), list->end(), [position](double e) { return e > position; });
    const auto index = at - list->begin();
    list->insert(at, position);
    sampler.edgesEdited = true;
    if (insertedAt)
        *insertedAt = static_cast<int>(index);
    return true;
}

bool RemoveEdge(Sampler& sampler, int detectorIndex, int edgeIndex)
{
    EdgeList* list = listOf(sampler, detectorIndex);
    if (!list || edgeIndex < 0 || static_cast<size_t>(edgeIndex) >= list->size())
        return false;
    list->erase(list->begin() + edgeIndex);
    sampler.edgesEdited = true;
    return true;
}

bool MarkerContains(const MarkerBox& marker, PointI point)
{
    const int left = std::min(marker.left, marker.right) - 2;
    const int right = std::max(marker.left, marker.right) + 2;
    const int top = std::min(marker.top, marker.bottom) - 2;
    const int bottom = std::max(marker.top, marker.bottom) + 2;
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

void RenumberMarkers(const std::vector<MarkerBox>& markers, const Sampler* sampler, const EdgeDetector* detector,
    int fromIndex, int delta)
{
    for (const MarkerBox& marker : markers) {
        MarkerTag* tag = marker.tag;
        if (tag && tag->kind == MarkerTag::kMarker && tag->sampler == sampler && tag->detector == detector
            && tag->edgeIndex >= fromIndex)
            tag->edgeIndex += delta;
    }
}

MarkerToggle ToggleMarker(CaliperImageState& state, const CaliperTaskData& task, const std::vector<MarkerBox>& markers,
    const MarkerTag* outline, const EdgeDetector* selected, PointI click)
{
    MarkerToggle toggle;

    // The marker drawn last lies on top, so it is the one clicked.
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        const MarkerTag* tag = it->tag;
        if (!tag || tag->kind != MarkerTag::kMarker || !MarkerContains(*it, click))
            continue;
        toggle.outcome = MarkerToggle::kRemoved;
        toggle.marker = &*it;
        toggle.edgeIndex = tag->edgeIndex;
        // A marker left over from a sampler or detector that is gone is
        // only taken away: there is no edge list to change.
        if (state.indexOf(tag->sampler) < 0)
            return toggle;
        Sampler& sampler = *tag->sampler;
        toggle.sampler = &sampler;
        sampler.edgesEdited = true;
        const int detectorIndex = task.detectorIndex(tag->detector);
        if (RemoveEdge(sampler, detectorIndex, tag->edgeIndex)) {
            toggle.detectorIndex = detectorIndex;
            RenumberMarkers(markers, &sampler, tag->detector, tag->edgeIndex + 1, -1);
        }
        return toggle;
    }

    if (!selected || !outline || outline->kind != MarkerTag::kOutline || state.indexOf(outline->sampler) < 0)
        return toggle;
    const int detectorIndex = task.detectorIndex(selected);
    if (detectorIndex < 0)
        return toggle;
    Sampler& sampler = *outline->sampler;
    toggle.sampler = &sampler;
    toggle.outcome = MarkerToggle::kNoSample;
    const int sample = NearestSample(sampler, ClickOnPath(state, click), sampler.count);
    int index = -1;
    if (sample < 0 || !AddEdge(sampler, detectorIndex, sample, &index))
        return toggle;
    // The new edge is in the list already; the markers that were at its
    // index or after it now stand one further on.
    RenumberMarkers(markers, &sampler, selected, index, 1);
    toggle.outcome = MarkerToggle::kAdded;
    toggle.detectorIndex = detectorIndex;
    toggle.edgeIndex = index;
    toggle.position = sample;
    return toggle;
}

} // namespace clpr
