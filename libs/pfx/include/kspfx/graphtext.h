// The graph control's records as the tools fill them: texts shown in the
// window's text colour, plots made from the control's own plot record.
#ifndef KSPFX_GRAPHTEXT_H
#define KSPFX_GRAPHTEXT_H

#include "ksgrph32.h"

#include <cstdio>

namespace pfx {

// `text` into a text block of the graph control, cut to what the block
// holds, in the window's text colour.
inline void SetGraphText(GrText& block, const char* text)
{
    std::snprintf(block.text, sizeof block.text, "%s", text);
    block.colour = 0xFFFFFFFF;
}

// A line graph with its title and axis labels, no second y label, and the
// legend titled "Legend".
inline void MakeLineGraph(GrGraph& graph, const char* title, const char* xLabel, const char* yLabel)
{
    SetGraphText(graph.title, title);
    SetGraphText(graph.xLabel, xLabel);
    SetGraphText(graph.yLabel, yLabel);
    SetGraphText(graph.y2Label, "");
    SetGraphText(graph.legend, "Legend");
    graph.type = GRT_LINE;
}

// A plot of `graph`: the control's plot record as `edit` changes it, its
// values asked of `callback`; null when the control makes none.
template<typename Edit> HGRPLOT MakePlot(HGRGRAPH graph, GrPlotProc callback, Edit&& edit)
{
    const HGRPLOT plot = GrPlotCreate(graph, nullptr);
    if (!plot)
        return nullptr;
    GrPlot record {};
    GrPlotControl(plot, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&record), nullptr);
    edit(record);
    GrPlotControl(plot, GRP_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&record), nullptr);
    GrPlotControl(plot, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(callback));
    return plot;
}

} // namespace pfx

#endif // KSPFX_GRAPHTEXT_H
