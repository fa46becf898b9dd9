// The text on the clipboard (CF_TEXT), for tests that check what a copy
// put there.
#pragma once

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <string>

// Empty when the clipboard cannot be opened or holds no text.
inline std::string clipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            text = p;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}
