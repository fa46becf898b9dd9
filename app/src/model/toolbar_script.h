// The workflow toolbar script: a macro file whose macros are the buttons of
// the macro toolbar.  Read into the toolbar script buffer, it gives one
// button entry per macro and per group title, for the toolbar editor and
// the floating macro toolbar.
#ifndef VTWIN32_TOOLBAR_SCRIPT_H
#define VTWIN32_TOOLBAR_SCRIPT_H

#include "vtsys/windows.h"

#include <cstdint>
#include <string>
#include <string_view>

// Line kinds the toolbar script adds to those of a macro file.
enum ToolbarLineKind : int16_t {
    TOOLBAR_LINE_DESCRIPTION = 6,       // first comment after a Sub line
    TOOLBAR_LINE_GROUP_TITLE = 7,       // "'______Title______" outside any Sub
    TOOLBAR_LINE_GROUP_DESCRIPTION = 8, // the comment right after a group title
    TOOLBAR_LINE_FLAGS = 9,             // "' Flags=..." in a Sub's header
};

// One button: a macro, or the title of a group of buttons.  The texts lie
// in the same block behind the entries.
struct ToolbarButtonEntry {
    const char* name;        // macro name or group title
    const char* description; // "" when there is none
    int32_t isTitle;         // 1 for a group title
    int32_t flags;
    int32_t hotKey; // virtual key + 0x100 Ctrl + 0x200 Shift, 0 none
};

// Reads the file into the toolbar script buffer and answers the number of
// entries; *entries receives one block (entries, then their texts) that the
// caller frees with std::free, or null when there are none.  A file that
// cannot be read gives 0.
int ParseToolbarScript(const char* fileName, ToolbarButtonEntry** entries);

// The lines of one macro of the toolbar script buffer, from its Sub line to
// its End Sub, each followed by CR LF, in a block the caller frees with
// std::free; *length receives the byte count.  Null when there is no such
// macro.
char* ToolbarMacroText(const char* macroName, LONG* length);

// Hands a button's macro (a temporary script file) to the macro editor;
// the editor's answer (1 shown, 0 not).
LONG EditButtonFunction(const char* scriptPath, HWND notifyWindow, LONG savedId, LONG cancelledId);

// The statement recorded when a workflow toolbar file is opened or saved:
// VtToolbarSelect("path").  The path is written as a macro-language literal
// by the program's one quoting helper, KsBasicQuote (vtutil/basicstr.h): a
// double quote in it is doubled, a control character becomes Chr(n) and
// UTF-8 letters are kept, so the statement replays the same file.  Any
// other text of the toolbars that goes into a statement or a generated
// script as a literal (a button's function name, a title) goes through
// KsBasicQuote too, never through "\"%s\"".
std::string ToolbarSelectStatement(std::string_view path);

#endif
