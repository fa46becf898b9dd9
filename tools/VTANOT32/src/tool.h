// The annotation tool's library object: the framework and the overlay
// library started once, the one task made on first need.
#ifndef VTANOT32_TOOL_H
#define VTANOT32_TOOL_H

#include "task.h"

#include "kspfx/tool.h"

namespace annot {

class AnnotTool : public pfx::Tool, public CkPluginDll {
public:
    ~AnnotTool() override;

    BOOL InitInstance() override;
    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The task, made when there is none and `create` (null when it cannot
    // be); a task of a main window that is gone is dropped first.
    CAnnotTask* task(bool create);
    void dropTask() { m_task.drop(); }

private:
    pfx::TaskSlot<CAnnotTask> m_task;
};

AnnotTool& tool();

} // namespace annot

#endif // VTANOT32_TOOL_H
