// A chart's own data set: the series that macros fill (VtChrt2DSet,
// VtChrt2DSetArr, VtChrt2DSetStr) and the answers it gives a chart through
// the data source protocol.  Plain data: the task keeps the sets, the
// charts that share one are its users.
#ifndef VTCHRT_OWNDATA_H
#define VTCHRT_OWNDATA_H

#include "vtchrt/chartsource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace chrt {

struct ChartOwnSeries {
    std::vector<double> values;
    std::vector<uint8_t> selected; // bit 0: selected; grown on demand
    int firstPoint = 0;            // points trimmed from the front
    std::string name;              // made with the default name
    int colour = CHART_UNSET;
};

// What the own data source needs of the world around the set: the Ctrl
// key, the number format of printed values, and the charts to tell.
struct OwnDataHost {
    virtual ~OwnDataHost() = default;
    virtual bool ctrlDown() const = 0;
    virtual std::string formatValue(double value) const = 0;
    virtual void update(int chartId, int reason) = 0;
};

class ChartOwnData {
public:
    // `defaultName` is the name new series get ("Measurement").
    explicit ChartOwnData(std::string defaultName);

    std::vector<ChartOwnSeries> valueSeries;
    std::vector<ChartOwnSeries> xSeries;
    int keepLast = -1;
    std::vector<int> users;
    bool busy = false;

    // Series operations of the macro commands.
    void SetValueSeriesCount(int n);
    void SetXSeriesCount(int n);
    void Append(int series, double value);  // then trimmed
    void AppendX(int series, double value); // then trimmed
    void SetKeepLast(int k);                // every value series trimmed
    // False when `series` is not a value series.
    bool Replace(int series, std::vector<double> values);
    // False when there is no such series.
    bool Rename(int series, const char* name);
    bool RenameX(int series, const char* name);
    bool SetColour(int series, int colour);
    // Both series lists emptied; keepLast stays.
    void Clear();
    // The X value of `point` of value series `series`: its X series' value
    // (one X series serves all), or without X series the point number
    // counted from 1 after the trimmed points.
    double XValue(int series, int point) const;

    // The own data source's answer for the chart asking (`request->chartId`
    // is one of the users); 1 for every code it answers, 0 for the others.
    int Answer(int code, ChartDataRequest* request, OwnDataHost& host);

    // Every user told `reason`.
    void Notify(OwnDataHost& host, int reason) const;

private:
    void trim(ChartOwnSeries& s) const;
    void resize(std::vector<ChartOwnSeries>& list, int n, const char* format) const;
    int toggle(ChartDataRequest* request, OwnDataHost& host);
    std::string m_defaultName;
};

} // namespace chrt

#endif // VTCHRT_OWNDATA_H
