// The macro commands that act on a graph window tool's window as a whole
// (its Maximize, Minimize, Restore, Move and Size): 0 when done; otherwise
// the refusal said on the error output in the command's name, -1000 for a
// record without a window and MCR_BAD_ARGUMENT for a size no window has.
// Destroy closes the window as the user does, or the record alone when it
// has none.
#ifndef GRAPHWIN_WINDOWCOMMANDS_H
#define GRAPHWIN_WINDOWCOMMANDS_H

#include "graphwin/window.h"
#include "macrodispatch.h"

namespace graphwin {

struct WindowCommands {
    WindowState& state;
    // The words for a record without a window ("the histogram has no
    // window to act on").
    const char* noWindow;

    // Shown as `how` (SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE).
    LONG show(int how, const char* command) const;
    // To arguments 0 and 1, the corner or the width and height.
    LONG move(const MacroCall& call, const char* command) const;
    LONG size(const MacroCall& call, const char* command) const;
    // The refusal for a record without a window.
    LONG refuseNoWindow(const char* command) const;
};

// The task's current record closed: through its window when it has one.
template<class Task> LONG DestroyFromMacro(Task& task)
{
    auto* record = task.current();
    if (record && CloseFromMacro(record->view))
        return 0;
    task.close(record);
    return 0;
}

} // namespace graphwin

#endif // GRAPHWIN_WINDOWCOMMANDS_H
