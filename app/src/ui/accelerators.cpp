// Keys of the menu bar's accelerators: a key pressed anywhere in the
// program (the frame, an image window, a tool window that is not a dialog)
// runs the menu command whose text shows that key, through WM_COMMAND of
// the frame as a click on the item would.
#include "mainframe.h"
#include "model/menu.h"

namespace {

MenuKey pressedKey(const MSG& msg)
{
    MenuKey key;
    key.key = static_cast<UINT>(msg.wParam);
    key.ctrl = GetKeyState(VK_CONTROL) < 0;
    key.shift = GetKeyState(VK_SHIFT) < 0;
    key.alt = GetKeyState(VK_MENU) < 0 || (msg.lParam & (1L << 29));
    return key;
}

const MenuAccelerator* findKey(const std::vector<MenuAccelerator>& table, const MenuKey& key)
{
    for (const MenuAccelerator& a : table)
        if (a.key == key)
            return &a;
    return nullptr;
}

bool itemEnabled(HMENU menu, int position)
{
    const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

} // namespace

bool TranslateMenuAccelerator(HWND frame, const MSG* msg)
{
    if (!msg || !frame || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return false;
    HMENU bar = GetMenu(frame);
    const MenuKey key = pressedKey(*msg);
    if (!bar || !findKey(menuAccelerators(bar), key))
        return false;
    // A modal dialog owns the keyboard while it runs.
    if (!IsWindowEnabled(frame))
        return false;
    // The item's top-level menu is brought up to date first, as when it
    // opens: a key never runs a command that its greyed item would refuse.
    const int top = findKey(menuAccelerators(bar), key)->topIndex;
    SendMessage(frame, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    if (HMENU popup = GetSubMenu(bar, top))
        SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(top, FALSE));
    // Updating may rebuild popups (Undo): look the key up again.
    const std::vector<MenuAccelerator> table = menuAccelerators(GetMenu(frame));
    const MenuAccelerator* a = findKey(table, key);
    if (!a)
        return true;
    if (!itemEnabled(a->owner, a->position))
        return true;
    UINT command = a->commandId;
    if (a->popup) {
        // A popup's key runs its first item (Undo's latest step).
        SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(a->popup), MAKELPARAM(a->position, FALSE));
        if (GetMenuItemCount(a->popup) <= 0 || !itemEnabled(a->popup, 0) || GetSubMenu(a->popup, 0))
            return true;
        command = GetMenuItemID(a->popup, 0);
    }
    if (command && command != static_cast<UINT>(-1))
        SendMessage(frame, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return true;
}

bool CMainFrame::preTranslateMessage(MSG* msg)
{
    if (MdiFrameWnd::preTranslateMessage(msg))
        return true;
    return TranslateMenuAccelerator(m_hwnd, msg);
}
