// Macro messages of the main window (0x1501-0x1511 except the recording
// message): macro commands, the macro message window and its waits, unique
// wait ids, calls run on the user-interface thread, macro requests and the
// macro-running flag.
#ifndef VTWIN32_MACROMSG_H
#define VTWIN32_MACROMSG_H

#include "model/macroflags.h"
#include "vtsys/windows.h"

// The lParam of MSG_RUN_ON_UI_THREAD.
struct UiThreadCall {
    LONG userData;
    LONG(WINAPI* procedure)(HWND mainWindow, WPARAM wParam, LONG userData, void* progressCallbackAddress);
};

// Every message of 0x1501-0x1511; numbers without a meaning return 0.
LRESULT HandleMacroMessage(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);
inline bool IsMacroMessage(UINT message)
{
    return message > 0x1500 && message <= 0x1511 && message != 0x1507;
}

// The command dispatcher of the main program's macro commands.  Until one is
// installed every command is unknown (-4).
using MacroCommandHandler = LRESULT (*)(HWND mainWindow, UINT command, LPARAM arguments);
void SetMacroCommandHandler(MacroCommandHandler handler);

// While a macro message waits for the user to click an image window:
// true.  AnswerImagePick makes the clicked window's document id the answer
// of that wait.
bool IsWaitingForImagePick();
void AnswerImagePick(int docId);

// The macro message window while a 0x1506 wait shows one, else 0.
HWND GetMacroMessageWindow();

#endif
