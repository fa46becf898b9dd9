// The menu item of a tool whose item shows its task's dialog (a
// pfx::TaskTool): what such a tool's menu answers.  Header only.
//
//   int menu(const pfx::MenuCall& call) override { return pfx::ShowTaskFromMenu(*this, call); }
#ifndef KSPFX_TASKMENU_H
#define KSPFX_TASKMENU_H

#include "kspfx/tool.h"

namespace pfx {

// The entry kept (Enter); code 1 shows the task's dialog, the task made
// first: 0, or -1 for another code or without a task.
template<typename TaskToolT> int ShowTaskFromMenu(TaskToolT& tool, const MenuCall& call)
{
    tool.Enter(call.mainWindow, call.progress);
    if (call.code != 1)
        return -1;
    auto* task = tool.task(true);
    if (!task)
        return -1;
    task->OnShowTaskDlg(TRUE);
    return 0;
}

} // namespace pfx

#endif // KSPFX_TASKMENU_H
