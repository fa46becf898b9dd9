// The families of application requests.  Each family (one file) lists the
// codes it serves in one table of code and handler; the dispatcher looks a
// code up in those tables.  A handler returns the request's result.
#ifndef VTWIN32_REQUESTS_HANDLERS_H
#define VTWIN32_REQUESTS_HANDLERS_H

#include "vtsys/windows.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct RequestContext {
    HWND mainWindow;
    HWND active; // the active image window, fetched once per request
};

using RequestHandler = LRESULT (*)(const RequestContext& ctx, WPARAM code, LPARAM lParam);

struct RequestEntry {
    WPARAM code;
    RequestHandler handler;
};

// The tables of the families, one per file of this folder.
extern const std::span<const RequestEntry> ProgramRequests;     // program.cpp
extern const std::span<const RequestEntry> MacroRequests;       // macro.cpp
extern const std::span<const RequestEntry> SettingRequests;     // settings.cpp
extern const std::span<const RequestEntry> FileRequests;        // files.cpp
extern const std::span<const RequestEntry> TitleMenuRequests;   // title.cpp
extern const std::span<const RequestEntry> AoiRequests;         // aoi.cpp
extern const std::span<const RequestEntry> ImageWindowRequests; // imagewin.cpp
extern const std::span<const RequestEntry> PasteRequests;       // paste.cpp

// All tables in the order the dispatcher searches them.
std::vector<std::span<const RequestEntry>> RequestFamilies();

// The handler of a code, or null when no family serves it.
RequestHandler FindRequestHandler(WPARAM code);

// The families of the main program's own macro commands, in tables of the
// same shape: the code is the command number, lParam its argument block
// (see macrocommand.h).
extern const std::span<const RequestEntry> WorkspaceCommands; // macro_workspace.cpp (VtWs...)
extern const std::span<const RequestEntry> AoiCommands;       // macro_aoi.cpp (VtAoi...)
extern const std::span<const RequestEntry> PaintCommands;     // macro_paint.cpp (VtPal...)
extern const std::span<const RequestEntry> ToolbarCommands;   // macro_toolbar.cpp (VtToolbar...)
extern const std::span<const RequestEntry> WindowCommands;    // macro_windows.cpp (tool and output windows)
extern const std::span<const RequestEntry> ProgramCommands;   // macro_program.cpp (VtApp..., VtTemplateMode, VtDde)
extern const std::span<const RequestEntry> PasteCommands;     // paste.cpp (VtWsPaste..., VtWsOverlay...)

std::vector<std::span<const RequestEntry>> MacroCommandFamilies();

// The handler of a macro command, or null when no family serves it.
RequestHandler FindMacroCommandHandler(WPARAM command);

// Copies at most size - 1 bytes of text and a terminator into the caller's
// buffer; nothing for a null buffer or a size of 0.  Returns 1 when copied.
LRESULT CopyRequestText(LPARAM buffer, const std::string& text, size_t size);
LRESULT CopyRequestText(void* buffer, const std::string& text, size_t size);

// REQ_FORMAT_TITLE on plain arguments: false when the format is too long.
bool FormatWindowTitle(const char* name, const char* format, char* output);

#endif
