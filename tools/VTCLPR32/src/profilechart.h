// What the profile page's chart shows: the series of the current sampler's
// profile, the y range, a label at every edge, the axis titles and the
// fonts.  The page fills it from the task and the sampler and draws it
// with the graph library; the tests read it back.
#ifndef VTCLPR32_PROFILECHART_H
#define VTCLPR32_PROFILECHART_H

#include "caliper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace clpr {

class ProfilePage;

// A label standing at one edge: its text, the profile point at or before
// the edge, the detector's colour.
struct ProfileLabel {
    std::string text;
    int point = 0;
    uint32_t colour = 0;
};

struct ProfileChart {
    // The sampler's name; empty while the chart holds no series.
    std::string name;
    // The distance of each point along the path (shared by the series).
    std::vector<double> x;
    // The profile, then (with the debug switch) its two derivatives.
    std::vector<std::vector<double>> series;
    // The y range follows the series, or stands at yLow .. yHigh.
    bool autoScale = false;
    double yLow = 0;
    double yHigh = 0;
    std::vector<ProfileLabel> labels;
    std::string xTitle;
    std::string yTitle;
};

// The two derivative series are shown too while a file "caliper.dbg" is in
// the current folder.
bool DerivativeSeriesWanted();

// The fonts of the chart ("face,points") for the system's character set:
// the smaller for the tick labels and the legend, the larger for the axis
// titles.
struct ChartFonts {
    const char* small;
    const char* large;
};
ChartFonts ChartFontsFor(int charset);

// The chart filled for `sampler`: the series (none for an empty profile:
// the chart is then left as it was, and false is the answer), the y range
// by the task's options, the edge labels (when shown) and the axis titles.
bool FillProfileChart(ProfileChart& chart, const CaliperTaskData& task, const Sampler& sampler, bool derivatives,
    const std::string& xTitle, const std::string& yTitle);

// What the page's chart shows now.
const ProfileChart& ShownProfileChart(const ProfilePage& page);

} // namespace clpr

#endif
