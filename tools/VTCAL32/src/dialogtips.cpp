#include "dialogtips.h"

#include "ksedit.h"

#include <vtsys/winctrl.h>

namespace vtcal {

HWND MakeDialogTips(HWND dialog)
{
    return CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
        dialog, nullptr, nullptr, nullptr);
}

void AddDialogTip(HWND tips, HWND dialog, HWND tool, const char* text)
{
    if (!tool)
        return;
    TOOLINFO info {};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = dialog;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = const_cast<char*>(text);
    SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
}

HWND ShowDialogTips(HWND dialog, std::span<const DialogTip> tips, bool (*isNumericEdit)(int id))
{
    const HWND window = MakeDialogTips(dialog);
    if (!window)
        return nullptr;
    for (const DialogTip& tip : tips) {
        const HWND control = GetDlgItem(dialog, tip.id);
        AddDialogTip(window, dialog, control, tip.text);
        if (control && isNumericEdit && isNumericEdit(tip.id))
            AddDialogTip(window, dialog, reinterpret_cast<HWND>(SendMessage(control, KSM_GETEDIT, 0, 0)), tip.text);
    }
    SendMessage(window, TTM_ACTIVATE, TRUE, 0);
    return window;
}

} // namespace vtcal
