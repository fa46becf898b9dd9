// Error texts of the image core and the file format library, and finding
// windows by title.
#include "vtutil/errors.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

HINSTANCE thisModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&ShowCorErrorMessage));
}

// The text of `id`, or empty when the table has none.
std::string loadText(UINT id)
{
    char text[512];
    const int n = LoadString(thisModule(), id, text, sizeof text);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

std::string windowTitle(HWND window)
{
    const int length = GetWindowTextLength(window);
    std::string title(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    const int got = GetWindowText(window, title.data(), static_cast<int>(title.size()));
    title.resize(static_cast<size_t>(got > 0 ? got : 0));
    return title;
}

struct FindState {
    const char* title;
    HWND found;
    bool inChildren;
};

} // namespace

VT_EXPORT void ShowCorErrorMessage(HWND owner, LPCSTR caption, int code)
{
    if (code >= 0 || code == -500 || code == COR_CANCELLED_CODE)
        return;
    if (code > -500) {
        ShowPxfErrorMessage(owner, caption, "", code + 500);
        return;
    }
    MessageBox(owner, vtutil::CorErrorText(code).c_str(), caption, MB_OK);
}

VTSYS_API std::string vtutil::CorErrorText(int code)
{
    std::string text = loadText(static_cast<UINT>(IDS_COR_ERROR_BASE + code));
    if (text.empty()) {
        char number[16];
        std::snprintf(number, sizeof number, " %d", code);
        text = loadText(IDS_UNKNOWN_ERROR) + number;
    }
    return text;
}

VT_EXPORT void ShowPxfErrorMessage(HWND owner, LPCSTR caption, LPCSTR context, int code)
{
    if (!owner || !caption || !context || code == 0)
        return;
    std::string text = code > 0 ? loadText(static_cast<UINT>(IDS_PXF_ERROR_BASE + code)) : std::string();
    if (text.empty())
        text = loadText(IDS_UNKNOWN_ERROR);
    const std::string message = std::string(context) + "\n" + text + "\nError code: " + std::to_string(code);
    MessageBox(owner, message.c_str(), caption, MB_OK);
}

VT_EXPORT HWND KsFindWindow(HWND parent, LPCSTR title)
{
    if (!title)
        return nullptr;
    HWND found = nullptr;
    struct Exact {
        const char* title;
        HWND* found;
    } state {title, &found};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Exact*>(lParam);
            if (windowTitle(window) == s->title) {
                *s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&state));
    if (found || !parent)
        return found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (windowTitle(child) == title)
            return child;
    return nullptr;
}

VT_EXPORT BOOL CALLBACK EnumWindowsProc(HWND window, LPARAM lParam)
{
    auto* state = reinterpret_cast<FindState*>(lParam);
    if (!state)
        return FALSE;
    if (strcasecmp(windowTitle(window).c_str(), state->title) == 0) {
        state->found = window;
        return FALSE;
    }
    if (!state->inChildren) {
        // EnumChildWindows already walks every descendant; the same body
        // serves it without descending again.
        state->inChildren = true;
        EnumChildWindows(window, EnumChildProc, lParam);
        state->inChildren = false;
        if (state->found)
            return FALSE;
    }
    return TRUE;
}

VT_EXPORT BOOL CALLBACK EnumChildProc(HWND window, LPARAM lParam)
{
    return EnumWindowsProc(window, lParam);
}

VT_EXPORT HWND FindAllWindows(LPCSTR title)
{
    if (!title)
        return nullptr;
    FindState state {title, nullptr, false};
    EnumWindows(EnumWindowsProc, reinterpret_cast<LPARAM>(&state));
    return state.found;
}
