// Helpers of the tests that play the main program in this process: its
// main window, and macro requests handed to the library's entry as the
// main program's dispatcher hands them.
#ifndef VTMCALL32_FAKE_MAIN_H
#define VTMCALL32_FAKE_MAIN_H

#include "vtmcall32.h"

#include <initializer_list>

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* callbackAddress);

namespace fakemain {

// A main window of the class `className` whose messages go to `proc`;
// null when it cannot be made.
inline HWND createMainWindow(WNDPROC proc, const char* className, int width = 10, int height = 10)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    return CreateWindow(className, "", WS_OVERLAPPED, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

// One argument of a request: a value, or a block with its flags and size.
struct Slot {
    LONG_PTR value;
    DWORD flags = MACRO_ARG_VALUE;
    LONG size = 0;
};

// Runs command `command` of the library's entry with these arguments, as
// the main window `main` received it.
inline LONG callEntry(HWND main, WORD command, std::initializer_list<Slot> slots)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    for (const Slot& s : slots) {
        r.values[r.argCount] = s.value;
        r.flags[r.argCount] = s.flags;
        r.sizes[r.argCount] = s.size;
        ++r.argCount;
    }
    return MacroExecFunction(main, command, &r, nullptr);
}

} // namespace fakemain

#endif
