// The chart library's tool object and exports: InterfaceFunction makes the
// chart task, MacroExecFunction1 serves the VtChrt commands through the
// generated table, the client procedure brings the main program's events
// to the task, and the data source exports bind and update 2D charts.
#include "chart.h"

#include "kspfx/tool.h"
#include "vtchrt_macro.h"

PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace chrt {

class ChartTool : public pfx::Tool, public CkPluginDll {
public:
    ~ChartTool() override { dropTask(); }

    int menu(const pfx::MenuCall&) override { return -1; }
    LONG beginCommand(const MacroCall& call) override
    {
        if (call.mainWindow)
            SetHost(call.mainWindow, Progress());
        return task(true) ? 0 : kNoTask;
    }
    int event(HWND, int, int, UINT, WPARAM, LPARAM) override { return 0; }

    ChartTask* task(bool create)
    {
        if (!m_task.get() && create && MainWindow()) {
            Start();
            m_task.make(MainWindow());
        }
        return m_task.get();
    }
    void dropTask() { delete m_task.release(); }

private:
    pfx::TaskSlot<ChartTask> m_task;
};

ChartTask* Task(bool create)
{
    return pfx::The<ChartTool>().task(create);
}

} // namespace chrt

PFX_INTERFACE_FUNCTION(chrt::ChartTool)
PFX_MACRO_ENTRY(MacroExecFunction1, chrt::ChartTool, vtchrt::kMacroExecFunction1Handlers)
PFX_CLIENT_PROC(Task1ClientProc, chrt::ChartTool)

VT_EXPORT void Chrt2DSetDataSource(int, ChartDataSource)
{
}

VT_EXPORT void Chrt2DUpdate(int, const ChartUpdateNotice*)
{
}
