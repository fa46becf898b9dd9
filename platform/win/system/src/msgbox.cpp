// Message boxes.  Without a display the test harness answers (its
// responder, else the default button) and records what was shown.  A
// display backend will show a real box here: that is the one place to
// change when it arrives.
#include "vtsys/winctrl.h"

#include "backend.h"
#include "harness_internal.h"

#include <cstdio>

#include <algorithm>
#include <vector>

namespace {

// The buttons of an MB_ type, in order.
std::vector<int> buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

int showBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    vtsys::harness::ShownMessageBox box;
    box.owner = owner;
    box.text = text ? text : "";
    // The system's caption when none is given.
    box.caption = caption ? caption : "Error";
    box.type = type;

    // An application-modal box disables its owner while it is up; a
    // task-modal one every top-level window of the thread.
    std::vector<HWND> disabled;
    if (type & MB_TASKMODAL) {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM list) -> BOOL {
                if (IsWindowEnabled(window))
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&disabled));
    } else if (HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
               root && !(type & MB_SYSTEMMODAL) && IsWindowEnabled(root)) {
        disabled.push_back(root);
    }
    for (HWND window : disabled)
        EnableWindow(window, FALSE);
    // On a screen the user answers; without one, the harness.
    int answer = vtsys::backend::current().messageBox(owner, box.text, box.caption, type);
    if (answer == 0) {
        // Nobody sees a headless box: its text goes to standard error.
        if (vtsys::backend::current().isHeadless())
            std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
        answer = vtsys::harness::detail::answerMessageBox(box);
    }
    for (HWND window : disabled)
        if (IsWindow(window))
            EnableWindow(window, TRUE);

    // A responder's answer that is not a button of the box (or a Help
    // button, which never closes it) is replaced by the default.
    const auto buttons = buttonsOf(type);
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
        answer = vtsys::harness::detail::defaultMessageBoxAnswer(type);
    return answer;
}

} // namespace

VT_EXPORT int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return showBox(owner, text, caption, type);
}

VT_EXPORT int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD languageId)
{
    (void)languageId;
    return showBox(owner, text, caption, type);
}
