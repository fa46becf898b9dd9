// Pieces the system layer's tests share: a window class of their own, a
// top-level window of it, a queue left empty for the next test, and the
// helper programs built beside the test binary.
#pragma once

#include "vtsys/winuser.h"

#include <climits>
#include <string>
#include <unistd.h>

namespace vtsys::test {

// Registers a class of this process; 0 when the name is taken already
// (tests that keep one class for the whole run ignore that).
inline ATOM registerTestClass(const char* name, WNDPROC proc, int extraBytes = 0)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
    wc.lpszClassName = name;
    return RegisterClass(&wc);
}

// A top-level window of a test class at the screen's origin.
inline HWND createTestWindow(const char* className, const char* title, DWORD style, int width, int height)
{
    return CreateWindowEx(0, className, title, style, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

// Takes (without dispatching) whatever a test left in the thread's queue.
inline void drainQueue()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
}

// A helper program built into the same folder as the running test binary.
inline std::string programBesideTest(const std::string& name)
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    return path.substr(0, path.rfind('/') + 1) + name;
}

} // namespace vtsys::test
