// A graph window's save dialog with its hook, and the windows disabled
// while a dialog is open.
#include "graphwin/savedlg.h"

#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>

namespace graphwin {

namespace {

// Shows a save dialog with a tool's own check boxes and hands back the chosen path and the output
// bits. AskOutputFile passes the caller's OutputChoice as custom data; OutputOptionsHook, when
// used as the hook, keeps that pointer in its window's user data and changes the bits in place
// with each click. The choice must therefore outlive the dialog. Two scoped guards keep the owner
// and a second window disabled while it is open.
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
        // Commands can arrive before the pointer is stored, or without a choice; they are left
        // unhandled.
        if (!choice)
            return 0;
        const int id = LOWORD(wParam);
        const auto box = std::find_if(
            choice->boxes.begin(), choice->boxes.end(), [id](const OutputBox& b) { return b.first == id; });
        // Controls outside the boxes, such as the OK button, are left to the dialog.
        if (box == choice->boxes.end())
            return 0;
        // Flipping stays in step with the display because the boxes were set from the same bits at
        // the start. With bits 0x501, a click on the 0x200 box gives 0x701 and a second click
        // gives 0x501 again.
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
        // The end of the set-up is answered with 1 in any case, other notices only if the tool
        // asks for it.
        return setUp || (choice && choice->answersEveryNotice) ? 1 : 0;
    }
    default:
        return 0;
    }
}

bool AskOutputFile(
    const SaveFileDialog& dialog, bool append, const std::string& folder, OutputChoice& choice, std::span<char> file)
{
    constexpr DWORD kExplorerFlags = OFN_EXPLORER | OFN_LONGNAMES | OFN_ENABLETEMPLATE;
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog.owner;
    // The template is looked up by name in the module that contains it.
    ofn.hInstance = vtsysModuleFromAddress(dialog.boxes);
    ofn.lpstrFilter = dialog.filter;
    ofn.nFilterIndex = 1;
    // The buffer works both ways: it brings in the suggested name and receives the chosen path, so
    // it must hold a terminated string on entry.
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = dialog.title;
    ofn.lpstrDefExt = dialog.defaultExtension;
    ofn.Flags
        = dialog.flags | (append ? 0 : OFN_OVERWRITEPROMPT) | (GetGuiStyle() == VT_GUISTYLE_WIN95 ? kExplorerFlags : 0);
    ofn.lCustData = reinterpret_cast<LPARAM>(&choice);
    ofn.lpfnHook = dialog.hook;
    ofn.lpTemplateName = dialog.boxes->name;

    BOOL chosen = FALSE;
    {
        // The inner scope enables both windows again before the result is examined. If both are
        // the same window, the second guard finds it disabled and holds nothing.
        const DisabledWhileOpen disabledOwner(dialog.owner);
        const DisabledWhileOpen disabledToo(dialog.alsoDisabled);
        chosen = GetSaveFileName(&ofn);
    }
    if (chosen && !file.empty() && file[0])
        return true;
    // A cancel leaves the error at 0 and stays silent. A path too long for the buffer gives
    // 0x3003, printed as 12291.
    if (const DWORD error = CommDlgExtendedError())
        std::fprintf(stderr, "Vistrel Prime: %s: the save dialog could not be shown (error %lu)\n", dialog.tool,
            static_cast<unsigned long>(error));
    return false;
}

// A window that is already disabled is not remembered, so the destructor does not enable what
// someone else disabled.
DisabledWhileOpen::DisabledWhileOpen(HWND window)
    : m_window(window && IsWindow(window) && IsWindowEnabled(window) ? window : nullptr)
{
    if (m_window)
        EnableWindow(m_window, FALSE);
}

DisabledWhileOpen::~DisabledWhileOpen()
{
    // The window may have been destroyed while the dialog was open.
    if (m_window && IsWindow(m_window))
        EnableWindow(m_window, TRUE);
}

} // namespace graphwin
