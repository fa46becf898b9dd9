// The families of menu commands that the user interface serves, each a
// table of ids and handlers (requests/menucommand.h).
#ifndef VTWIN32_COMMAND_INTERNAL_H
#define VTWIN32_COMMAND_INTERNAL_H

#include "requests/menucommand.h"
#include "vtsys/windows.h"

// Arranging, activating and closing image windows; the frame's own state
// (hidden frame, dark mode, tools toolbar, menu file).
extern const std::span<const MenuCommandEntry> WindowMenuCommands; // command_window.cpp
// Commands on the active image window: AOI outline and tools, paste
// placement, frame-range buttons, reload, cut, copy and paste.
extern const std::span<const MenuCommandEntry> ImageMenuCommands; // command_image.cpp
// Files and the dialogs of the program.
extern const std::span<const MenuCommandEntry> FileMenuCommands; // command_program.cpp

// Sets the help context for the life of the object (F1 inside a modal
// dialog of a command) and clears it afterwards.
class HelpContextScope {
public:
    explicit HelpContextScope(int id);
    ~HelpContextScope();
    HelpContextScope(const HelpContextScope&) = delete;
    HelpContextScope& operator=(const HelpContextScope&) = delete;
};

#endif
