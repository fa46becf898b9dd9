// The macro commands that act on a graph window tool's window as a whole
// (its Maximize, Minimize, Restore, Move and Size): 0 when done; otherwise
// the refusal said on the error output in the command's name, -1000 for a
// record without a window and MCR_BAD_ARGUMENT for a size no window has.
// Destroy closes the window as the user does, or the record alone when it
// has none.  Select makes a record current and brings its window in front;
// Save writes the file it names.
#ifndef GRAPHWIN_WINDOWCOMMANDS_H
#define GRAPHWIN_WINDOWCOMMANDS_H

#include "graphwin/output.h"
#include "graphwin/window.h"
#include "kspfx/host.h"
#include "macrodispatch.h"
#include "vtmcall32_codes.h"

#include <vtsys/winuser.h>

#include <string>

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

// The record of slot `index` made current, and its window, when it has
// one, made the active window without recording: 0, or the refusal in
// `command`'s name for an index outside the task's table (MCR_BAD_ARGUMENT)
// or an empty slot (-2).  `noun` names a record ("histogram").
template<class Task> LONG SelectFromMacro(Task& task, int index, const char* command, const std::string& noun)
{
    if (index < 0 || index >= Task::kSlots)
        return pfx::SayRefusal(command, MCR_BAD_ARGUMENT,
            "the " + noun + " index " + std::to_string(index) + " is not one of 0 to "
                + std::to_string(Task::kSlots - 1));
    if (!task.at(index))
        return pfx::SayRefusal(command, -2, "there is no " + noun + " " + std::to_string(index));
    task.select(index);
    if (auto* w = task.at(index); w && w->view.dialog) {
        const Quiet quiet(w->view);
        SetActiveWindow(w->view.dialog);
    }
    return 0;
}

// The file of a save command written by `write()` (0 or the file's error):
// 0, or the refusal in `command`'s name for a file not named (kFileError)
// or not written.
template<typename Write> LONG SaveFileFromMacro(const char* command, const std::string& file, Write&& write)
{
    if (file.empty())
        return pfx::SayRefusal(command, kFileError, "no file is named");
    if (const int r = write(); r != 0)
        return pfx::SayRefusal(command, r, "the file \"" + file + "\" cannot be written");
    return 0;
}

} // namespace graphwin

#endif // GRAPHWIN_WINDOWCOMMANDS_H
