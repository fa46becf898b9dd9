// The calibration tool's library object: the framework started once, the
// spatial and intensity tasks made by the start-up call, and (through the
// kit) the nesting count of the library's entries with the idle processing
// after the outermost.
#ifndef VTCAL32_TOOL_H
#define VTCAL32_TOOL_H

#include "itask.h"
#include "task.h"

#include "kspfx/tool.h"

namespace vtcal {

class CalTool : public pfx::Tool, public CkPluginDll {
public:
    ~CalTool() override;

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;
    // After the outermost of nested entries: the tool windows' buttons as
    // the calls left the task.
    void idle(LONG count) override;

    // The spatial task, made for the latest main window when there is none
    // and `create` (null when it cannot be).
    SpatialCalTask* spatial(bool create);
    void dropSpatial() { m_spatial.drop(); }
    // The intensity task, likewise.
    IntensityCalTask* intensity(bool create);
    void dropIntensity() { m_intensity.drop(); }

private:
    pfx::TaskSlot<SpatialCalTask> m_spatial;
    pfx::TaskSlot<IntensityCalTask> m_intensity;
};

CalTool& tool();

} // namespace vtcal

#endif // VTCAL32_TOOL_H
