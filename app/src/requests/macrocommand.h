// What the families of the main program's own macro commands share (the
// files macro_*.cpp of this folder).  A family lists its command numbers
// with their handlers in a table of the requests' shape (handlers.h); the
// handler's lParam is the command's argument block (MacroCommandArgs of
// vtmcall32.h), its answer the command's result:
//
//     LRESULT zoom(const RequestContext& ctx, WPARAM, LPARAM lParam)
//     {
//         const CommandArgs a(lParam);
//         if (!ctx.active)
//             return kNoImage;
//         ...
//     }
//     constexpr RequestEntry kWorkspaceCommands[] = {{23360, &zoom}, ...};
#ifndef VTWIN32_REQUESTS_MACROCOMMAND_H
#define VTWIN32_REQUESTS_MACROCOMMAND_H

#include "vtsys/windows.h"

#include <cstdint>
#include <string>

namespace macrocmd {

// The results the program gives itself; a tool's own come from the tool.
constexpr LRESULT kUnknown = -4; // not served here: a tool serves it
constexpr LRESULT kNoImage = -6;
constexpr LRESULT kBadArgument = -7;
constexpr LRESULT kRefused = -8;
constexpr LRESULT kNoModule = -3;
constexpr LRESULT kNotSupported = -1000;

// The argument block of a command; a missing argument reads as 0.
struct CommandArgs {
    explicit CommandArgs(LPARAM block);
    const LONG_PTR* values = nullptr;
    int count = 0;
    LONG_PTR at(int i) const { return i < count ? values[i] : 0; }
    int16_t i16(int i) const { return static_cast<int16_t>(at(i)); }
    const char* text(int i) const { return reinterpret_cast<const char*>(at(i)); }
};

// The document id of an image window, -1 for none.
int DocumentIdOf(HWND view);
// Opens the tool's window through its menu item (WM_COMMAND of the item);
// false when the menus hold no such item of the tool.
bool OpenToolMenuItem(HWND mainWindow, int toolId, int item);
// True while the macro runs in template mode (commands open their dialogs).
bool InTemplateMode();
// Answers `code` for the command being served; headless its refusal is said
// in the words `why` instead of those of the code.
LRESULT Refuse(LRESULT code, std::string why);

} // namespace macrocmd

#endif
