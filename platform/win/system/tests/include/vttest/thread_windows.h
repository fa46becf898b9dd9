// The windows of the test's own thread found by their caption, for tests
// that wait for a dialog a command brings up.
#pragma once

#include "vtsys/windows.h"

#include <string>

namespace vttest {

// A window of this thread with the caption (only a visible one when
// `visibleOnly`), null while there is none.
inline HWND threadWindowTitled(const std::string& caption, bool visibleOnly = true)
{
    struct Search {
        const std::string& caption;
        bool visibleOnly;
        HWND found;
    } search {caption, visibleOnly, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char text[128] = "";
            GetWindowText(window, text, sizeof text);
            if (text != s->caption || (s->visibleOnly && !IsWindowVisible(window)))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace vttest
