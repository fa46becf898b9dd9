// The hook of a graph window's save dialog and the windows disabled while
// a dialog is open.
#include "graphwin/savedlg.h"

#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>

namespace graphwin {

namespace {

OutputChoice* choiceOf(HWND hook)
{
    return reinterpret_cast<OutputChoice*>(GetWindowLongPtr(hook, GWLP_USERDATA));
}

} // namespace

UINT_PTR OutputOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool explorer = GetGuiStyle() == VT_GUISTYLE_WIN95;
    switch (message) {
    case WM_INITDIALOG: {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        auto* choice = ofn ? reinterpret_cast<OutputChoice*>(ofn->lCustData) : nullptr;
        SetWindowLongPtr(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(choice));
        if (choice)
            for (const auto& [id, bit] : choice->boxes)
                CheckDlgButton(dialog, id, (choice->bits & bit) ? BST_CHECKED : BST_UNCHECKED);
        if (!explorer)
            CenterDlgBox(dialog, nullptr);
        return 1;
    }
    case WM_COMMAND: {
        OutputChoice* choice = choiceOf(dialog);
        if (!choice)
            return 0;
        const int id = LOWORD(wParam);
        const auto box = std::find_if(
            choice->boxes.begin(), choice->boxes.end(), [id](const OutputBox& b) { return b.first == id; });
        if (box == choice->boxes.end())
            return 0;
        if (HIWORD(wParam) == BN_CLICKED)
            choice->bits ^= box->second;
        return 1;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const bool setUp = header && header->code == CDN_INITDONE;
        if (setUp && !explorer)
            CenterDlgBox(GetParent(dialog), nullptr);
        const OutputChoice* choice = choiceOf(dialog);
        return setUp || (choice && choice->answersEveryNotice) ? 1 : 0;
    }
    default:
        return 0;
    }
}

DisabledWhileOpen::DisabledWhileOpen(HWND window)
    : m_window(window && IsWindow(window) && IsWindowEnabled(window) ? window : nullptr)
{
    if (m_window)
        EnableWindow(m_window, FALSE);
}

DisabledWhileOpen::~DisabledWhileOpen()
{
    if (m_window && IsWindow(m_window))
        EnableWindow(m_window, TRUE);
}

} // namespace graphwin
