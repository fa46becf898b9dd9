// What the parts of the insert tool share: the string table, the module of
// its dialog templates and the hand-over of a statement.
#ifndef VTINS32_INSERT_INTERNAL_H
#define VTINS32_INSERT_INTERNAL_H

#include "vtsys/windows.h"

#include <string>

namespace vtins {

// The library's texts by string id (empty for an unknown id).
const char* insertText(int id);

// The module whose dialogs these are.
HINSTANCE ownModule();

// The text of a dialog control, at most `limit` characters.
std::string controlText(HWND dialog, int id, int limit);

// Hands the statement to the window: kind 0 is recorded with "ret = " in
// front, kind 1 as a plain line.  The window's answer.
LONG sendStatement(HWND window, int kind, const std::string& statement);

// The dialogs: 1 Insert (the statement was sent), 0 Cancel.
LONG runProgramDialog(HWND window);
LONG runMessageDialog(HWND window, bool pause);
LONG runDelayDialog(HWND window);
LONG runMenuSelectDialog(HWND window);

} // namespace vtins

#endif
