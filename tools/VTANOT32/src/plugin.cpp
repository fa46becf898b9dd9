// The annotation tool library VTANOT32: its exports (InterfaceFunction,
// MacroExecFunction, Task1ClientProc) on the kit, and the library object.
#include "tool.h"

#include "ksovr50/graphovr.h"
#include "vtanot32_macro.h"

#include <vtsys/winuser.h>

namespace annot {

AnnotTool& tool()
{
    return pfx::The<AnnotTool>();
}

AnnotTool::~AnnotTool()
{
    dropTask();
}

BOOL AnnotTool::InitInstance()
{
    // The overlay library is initialised before the kit; only the kit's result decides whether
    // loading succeeds.
    _InitKsOvrDLL();
    return InitKsPfxDLL();
}

CAnnotTask* AnnotTool::task(bool create)
{
    // A task whose main window is gone is dropped first, so that callers never get one tied to a
    // dead window.
    if (m_task.get() && !IsWindow(m_task.get()->MainWindow()))
        m_task.drop();
    return create ? m_task.make(MainWindow()) : m_task.get();
}

int AnnotTool::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    // Code -1 only makes the task; code 1 also shows the tool window. Any other code is refused
    // with -1.
    if (call.code == -1)
        return task(true) ? 0 : -1;
    if (call.code != 1)
        return -1;
    CAnnotTask* t = task(true);
    if (!t)
        return -1;
    t->OnShowTaskDlg(TRUE);
    return 0;
}

LONG AnnotTool::beginCommand(const MacroCall& call)
{
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    return task(true) ? 0 : pfx::kMacroRefused;
}

int AnnotTool::event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // Events do not create a task: task(false) may hand over null. The lambda lets TaskEvent have
    // the task dropped through this object, which owns it.
    return pfx::TaskEvent(task(false), window, slot, flag, event, wParam, lParam, [this] { dropTask(); });
}

} // namespace annot

PFX_INTERFACE_FUNCTION(annot::AnnotTool)
PFX_MACRO_ENTRY(MacroExecFunction, annot::AnnotTool, vtanot32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(Task1ClientProc, annot::AnnotTool)
