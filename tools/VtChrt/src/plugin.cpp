// The chart library's tool object and exports: InterfaceFunction makes the
// chart task, MacroExecFunction1 serves the VtChrt commands through the
// generated table, the client procedure brings the main program's events
// to the task, and the data source exports bind and update 2D charts.
#include "chart.h"

#include "kspfx/export.h"
#include "kspfx/tool.h"
#include "vtchrt_macro.h"

PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace chrt {

// The tool's work is its one task: a macro command makes it first (-8
// without it), the program's events go to it, the program's exit ends it,
// and so does unloading the library.
class ChartTool : public pfx::TaskTool<ChartTask> {
public:
    ~ChartTool() override { dropTask(); }

    // Code 1 makes the task (nothing is shown: the charts have no window
    // of the tool's own); every other code is refused.
    int menu(const pfx::MenuCall& call) override
    {
        Enter(call.mainWindow, call.progress);
        if (call.code != 1)
            return -1;
        return task(true) ? 0 : -1;
    }
    // The toolbar's pictures are the chart windows' own.
    int resources(int, LPARAM) override { return 1; }
};

ChartTask* Task(bool create)
{
    return pfx::The<ChartTool>().task(create);
}

void DropTask()
{
    pfx::The<ChartTool>().dropTask();
}

} // namespace chrt

PFX_INTERFACE_FUNCTION(chrt::ChartTool)
PFX_RESOURCE_FUNCTION(chrt::ChartTool)
PFX_MACRO_ENTRY(MacroExecFunction1, chrt::ChartTool, vtchrt::kMacroExecFunction1Handlers)
PFX_CLIENT_PROC(Task1ClientProc, chrt::ChartTool)

// Only 2D charts take a source; an unknown id does nothing.
PFX_EXPORT_VOID(Chrt2DSetDataSource, (int chartId, ChartDataSource callback), (chartId, callback))
{
    chrt::ChartTask* task = chrt::Task(false);
    if (!task)
        return;
    if (chrt::DChart2D* chart = task->Find2D(chartId))
        chart->BindSource(callback);
}

// Reason 1 rebuilds the chart's lists and redraws, 2 redraws; other
// reasons and unknown ids do nothing.
PFX_EXPORT_VOID(Chrt2DUpdate, (int chartId, const ChartUpdateNotice* notice), (chartId, notice))
{
    chrt::ChartTask* task = chrt::Task(false);
    if (!task || !notice)
        return;
    task->update(chartId, notice->reason);
}
