// Window commands of the main frame: arranging, activating and closing the
// image windows, the hidden frame, dark mode, the tools toolbar and the
// menu file.
#include "ui/command.h"
#include "ui/state.h"
#include "ui/command_internal.h"

#include "model/programinfo.h"
#include "appfw/frame.h"
#include "ui/imagewin.h"
#include "model/menu.h"
#include "model/menu_folders.h"
#include "ui/menu_select.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "ui/toolbar.h"
#include "ui/toolbar_editors.h"
#include "ui/window_list.h"
#include "ui/workflow_bar.h"
#include "model/toolmod.h"
#include "vtins32.h"
#include "vtmcall32.h"
#include "vtbase/file.h"
#include "vtutil/placement.h"
#include "ui/zoom.h"

#include <vtbase/safefile.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

// The handlers, the free functions and the MDI client's window procedure share this one state: the
// hidden, sizing and dark flags, the saved rectangle and the subclassed client.
FrameContext& frame()
{
    return Ui().frame;
}

// Gives null when the handle belongs to no framework window or to one that is not an MDI frame, so
// callers test the result before using it.
appfw::MdiFrameWnd* mdiFrame(HWND mainWindow)
{
    return dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(mainWindow));
}

HWND mdiClient(HWND mainWindow)
{
    appfw::MdiFrameWnd* frame = mdiFrame(mainWindow);
    return frame ? frame->mdiClient() : nullptr;
}

void activateChild(HWND mainWindow, HWND child)
{
    if (!child)
        return;
    if (appfw::MdiFrameWnd* frame = mdiFrame(mainWindow))
        frame->mdiActivate(child);
    else if (HWND client = mdiClient(mainWindow))
        SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
}

// Activates the neighbour of the active image window and returns its view, or 0 when there is
// none; in that case nothing is recorded either.
LRESULT selectAdjacent(HWND mainWindow, int forward)
{
    HWND view = nullptr;
    {
        // The inner block ends the suspension before RecordStatement below. The activation itself
        // must not add statements, while the one that stands for the whole command must get
        // through.
        RecordSuspension suspended;
        view = FindAdjacentWindow(GetActiveImageWindow(), forward);
        if (view)
            activateChild(mainWindow, FindFrameOfView(view));
    }
    if (!view)
        return 0;
    RecordStatement(forward ? "VtAppSelectDoc(DOCSEL_NEXTID)" : "VtAppSelectDoc(DOCSEL_PREVID)");
    return reinterpret_cast<LRESULT>(view);
}

void chooseMenuFile(HWND mainWindow)
{
    MenuChoice choice;
    {
        // The help context covers the choice dialog only; it is cleared before the menu is
        // switched.
        HelpContextScope help(221);
        choice = ChooseMenuFile(mainWindow, GetMenuFileName(), false, programSettings().promptForMenuOnStartup != 0);
    }
    if (!choice.ok || choice.fileName.empty())
        return;
    // The answer about prompting at startup is kept even when the chosen file gives no menu bar,
    // but lastMenu changes only after a successful switch, so it does not name a file that failed
    // here.
    programSettings().promptForMenuOnStartup = choice.promptOnStartup ? 1 : 0;
    if (SwitchMenuFile(mainWindow, choice.fileName.c_str()))
        programSettings().lastMenu = menuFileBaseName(choice.fileName);
}

// A file that cannot be read and an empty one both give "", so the caller cannot tell them apart.
std::string fileBytes(const std::string& path)
{
    std::string bytes;
    return vtbase::readRegularFile(path, bytes, vtbase::kLargestMenuFile) == 0 ? bytes : std::string();
}

// The menu file the editor changes: the user's copy, made from the file the
// program reads when there is none yet (the program's folder is never
// written); `made` holds the bytes of a copy made now.  "" when the copy
// cannot be made.
std::string userMenuCopy(const std::string& name, std::string* made)
{
    const std::string inUse = menuFilePath(name);
    const std::string copy = userMenuFolder() + menuFileBaseName(name);
    std::error_code ec;
    // When the user's copy is already in use or already exists, it is edited as it stands. `made`
    // then stays empty, which keeps runMenuEditor from removing a file it did not create.
    if (inUse == copy || std::filesystem::exists(copy, ec))
        return copy;
    std::string bytes;
    if (vtbase::readRegularFile(inUse, bytes, vtbase::kLargestMenuFile) != 0)
        return {};
    // The error code is not looked at: if the folder could not be made, the write below fails and
    // the function returns "".
    std::filesystem::create_directories(userMenuFolder(), ec);
    if (vtbase::writeFileSafely(copy, bytes) != 0)
        return {};
    *made = bytes;
    return copy;
}

void runMenuEditor(HWND mainWindow)
{
    char name[MAX_PATH] = {};
    std::string made;
    const std::string copy = userMenuCopy(GetMenuFileName(), &made);
    // Without a copy the editor gets the plain menu file name instead. snprintf cuts a longer name
    // to fit and terminates it.
    std::snprintf(name, sizeof name, "%s", copy.empty() ? GetMenuFileName().c_str() : copy.c_str());
    // Attribute 4 carries the file name in both directions: it is set before the editor is shown
    // and read back further down. The steps after VtMenuEdShow count on the editing being over
    // when it returns.
    VtMenuEdSet(4, 0, name);
    VtMenuEdShow(1);
    // A copy made for the editor and left as it was goes again: the
    // program keeps reading the installed menu file, with its updates.
    if (!made.empty() && fileBytes(copy) == made) {
        std::error_code ec;
        std::filesystem::remove(copy, ec);
    }
    // Attribute 7 tells whether the editor produced a menu file to load.
    char produced[MAX_PATH] = {};
    // Both leading bytes must be 0 for the answer to count as empty; a value whose first byte
    // alone is 0 still passes. The buffer was zeroed, so an untouched one reads as empty.
    if (VtMenuEdGet(7, 0, produced) < 0 || (produced[0] == 0 && produced[1] == 0))
        return;
    char chosen[MAX_PATH] = {};
    if (VtMenuEdGet(4, 0, chosen) < 0 || !chosen[0])
        return;
    // The library filled the buffer, so the last byte is forced to 0 before it is used as a
    // string.
    chosen[sizeof chosen - 1] = 0;
    SwitchMenuFile(mainWindow, chosen);
}

} // namespace

// Scopes do not nest: the destructor sets 0 and not the earlier id, so an inner scope would also
// end the context of an outer one.
HelpContextScope::HelpContextScope(int id)
{
    SetHelpContextId(id);
}
HelpContextScope::~HelpContextScope()
{
    SetHelpContextId(0);
}

int IsAppHidden()
{
    return frame().window.hidden ? 1 : 0;
}

void ToggleAppHide(HWND mainWindow)
{
    // Worked out once at the start, since the hidden flag itself changes only in the last line.
    // Until then IsAppHidden still reports the old state, even to code that runs during the moves.
    const bool hiding = !frame().window.hidden;
    {
        RecordSuspension suspended;
        // Set around all the moves and cleared after them, so that code reacting to the size
        // messages can tell this change from one made by the user.
        frame().window.sizing = true;
        if (hiding) {
            // Saved only on the way into hiding; the other branch depends on it to put the window
            // back.
            GetWindowRect(mainWindow, &frame().window.savedRect);
            RECT m {}, c {}, work {};
            GetWindowRect(mainWindow, &m);
            // Without an MDI client the window's own rectangle stands in, so the differences below
            // become 0 and only the system metrics count.
            if (HWND client = mdiClient(mainWindow))
                GetWindowRect(client, &c);
            else
                c = m;
            SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
            const int frameX = GetSystemMetrics(SM_CXFRAME);
            const int frameY = GetSystemMetrics(SM_CYFRAME);
            const int caption = GetSystemMetrics(SM_CYCAPTION);
            const int styleOffset = GetGuiStyle() == 1 ? 3 : 0;
            // The window is moved up and left by the width of its border, so that the border falls
            // off the screen. With m.left 100, c.left 108 and frameY 4, x is 100 - 108 - 4 - 1 =
            // -13.
            const int x = m.left - c.left - frameY - 1;
            const int y = m.top - c.top - caption - frameX - styleOffset;
            // The size grows by twice the border, once for each side. With a work area 1920 wide
            // and the same numbers, the width is 1920 + 2 * (8 + 4) = 1944. The height follows the
            // same pattern, with the caption added.
            const int width = (work.right - work.left) + 2 * (c.left - m.left + frameY);
            const int height = (work.bottom - work.top) + 2 * (c.top - m.top + caption + frameX);
            SetWindowPos(mainWindow, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
            if (HWND view = GetActiveImageWindow()) {
                // The active image goes to the client area's origin without a change of size;
                // ApplyFrameFit then deals with the fit for the enlarged client area.
                if (HWND frame = FindFrameOfView(view))
                    SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
                ApplyFrameFit(view);
            }
        } else {
            const RECT& r = frame().window.savedRect;
            SetWindowPos(
                mainWindow, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
        }
        frame().window.sizing = false;
    }
    // Recorded after the suspension has ended; the argument is the new state, 1 for hidden, and
    // not the one the flag still holds at this point.
    RecordStatement("VtAppHide(%d)", hiding ? 1 : 0);
    frame().window.hidden = hiding;
}

int ToggleDarkMode(HWND /*mainWindow*/)
{
    // The colours of this display cannot be changed for one program, so
    // the state and the preference are all that switch; the frame starts
    // with dark mode off whatever the preference says and posts the command
    // to switch it on.
    frame().window.dark = !frame().window.dark;
    programSettings().prfDarkMode = frame().window.dark ? 1 : 0;
    return programSettings().prfDarkMode;
}

void ActivateWindowMenuItem(HWND mainWindow, UINT id)
{
    HWND client = mdiClient(mainWindow);
    if (!client)
        return;
    // Counts visible children only, in the same z-order walk as RebuildWindowMenu, so the numbers
    // agree with the list. For id 608 the first two visible windows use up 606 and 607, and the
    // third is activated. An id beyond the last window does nothing.
    UINT number = kFirstWindowItem;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        if (number++ != id)
            continue;
        // When the client reports no active child, the chosen one is restored before it is
        // activated.
        if (!SendMessage(client, WM_MDIGETACTIVE, 0, 0))
            ShowWindow(child, SW_RESTORE);
        activateChild(mainWindow, child);
        return;
    }
}

HMENU GetWindowMenuPopup(HMENU menuBar)
{
    if (HMENU marked = menuItemTable().windowMenu)
        return marked;
    const int count = menuBar ? GetMenuItemCount(menuBar) : 0;
    // A bar with 8 entries gives the popup at position 6. With fewer than two entries, or no bar
    // at all, the result is null and callers have to cope with that.
    return count >= 2 ? GetSubMenu(menuBar, count - 2) : nullptr;
}

int RebuildWindowMenu(HWND mainWindow)
{
    HMENU menu = GetWindowMenuPopup(GetMenu(mainWindow));
    HWND client = mdiClient(mainWindow);
    if (!menu)
        return 1;
    // A popup marked by the menu file keeps its first windowMenuItemCount items, which came from
    // that file. A popup found by position alone has no such count and is emptied completely.
    const int first = menuItemTable().windowMenu == menu ? menuItemTable().windowMenuItemCount : 0;
    // Goes from the end so that the remaining positions stay valid. With 9 items and first = 5,
    // positions 8, 7, 6 and 5 are deleted in turn.
    for (int n = GetMenuItemCount(menu); n > first; --n)
        DeleteMenu(menu, static_cast<UINT>(n - 1), MF_BYPOSITION);
    // Tested after the deletion, so that a frame without a client is left with no stale window
    // items.
    if (!client)
        return 1;
    UINT listed = 0;
    bool more = false;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        // An eleventh visible window ends the walk, because there are only ten item ids; the rest
        // can be reached through the window list item.
        if (listed == kWindowListItems) {
            more = true;
            break;
        }
        // The separator comes with the first window, so an empty list leaves no stray line at the
        // end of the popup.
        if (listed == 0)
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        char title[260] = {};
        GetWindowText(child, title, sizeof title);
        char text[300];
        // The number doubles as the access key: the third window becomes "&3 " plus its title and
        // gets id 608. A long title is cut to fit the buffer.
        std::snprintf(text, sizeof text, "&%u %s", listed + 1, title);
        AppendMenu(menu, MF_STRING, kFirstWindowItem + listed, text);
        ++listed;
    }
    if (more || listed > 0)
        AppendMenu(menu, MF_STRING, kWindowListMoreItem, LoadText(IDS_IMAGE_WINDOWS_ITEM));
    return 1;
}

namespace {

LRESULT CALLBACK mdiClientProc(HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null while SetWindowLongPtr is still installing this procedure and again after WM_DESTROY; a
    // message arriving then gets the default handling. The local copy also stays usable once the
    // field has been cleared.
    WNDPROC previous = frame().previousMdiClientProc;
    if (!previous)
        return DefWindowProc(client, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
        // The key is posted as a copy; the break lets the client's own procedure see it too.
        if (HWND main = GetParent(client))
            PostMessage(main, WM_KEYDOWN, wParam, lParam);
        break;
    case WM_MDIREFRESHMENU:
        // Answered here and not passed on, so that the client does not write its own window list
        // into the menu.
        return RebuildWindowMenu(GetParent(client));
    case WM_DESTROY:
        // Put the client's own procedure back before it goes.
        SetWindowLongPtr(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        // Both fields are cleared before the last call, which uses the local copy. With the handle
        // forgotten, SubclassMdiClient accepts a later client even if the system gives it the same
        // handle.
        frame().previousMdiClientProc = nullptr;
        frame().subclassedMdiClient = nullptr;
        return CallWindowProc(previous, client, message, wParam, lParam);
    default:
        break;
    }
    // The client works first, so that the rebuild below sees the windows, titles and order as they
    // are after the message.
    const LRESULT result = CallWindowProc(previous, client, message, wParam, lParam);
    // Windows that come, go, change their title or their order change the
    // list of the Window menu.
    switch (message) {
    case WM_MDICREATE:
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
    case WM_MDINEXT:
    case WM_MDISETMENU:
    case WM_PARENTNOTIFY:
        RebuildWindowMenu(GetParent(client));
        break;
    default:
        // The client's private messages tell of children that go, change
        // their size or their title.
        if (message >= WM_USER)
            RebuildWindowMenu(GetParent(client));
        break;
    }
    return result;
}

} // namespace

void SubclassMdiClient(HWND client)
{
    // A second call for the same client would store mdiClientProc as its own predecessor, and each
    // forwarded message would then call itself without end.
    if (!client || client == frame().subclassedMdiClient)
        return;
    frame().previousMdiClientProc
        = reinterpret_cast<WNDPROC>(SetWindowLongPtr(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&mdiClientProc)));
    frame().subclassedMdiClient = client;
}

void ShowControlBarOnScreen(HWND bar, int show, int /*delay*/)
{
    if (!bar)
        return;
    ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
    // A bar with WS_CHILD sits inside the frame and has no screen position of its own to correct;
    // a bar being hidden needs none either.
    if (!show || (GetWindowLong(bar, GWL_STYLE) & WS_CHILD))
        return;
    // A floating bar is a top-level window: keep it inside the work area.
    KeepWindowOnWorkArea(bar);
}

bool SwitchMenuFile(HWND mainWindow, const char* name)
{
    if (!name || !*name)
        return false;
    appfw::MdiFrameWnd* frame = mdiFrame(mainWindow);
    HMENU oldBar = GetMenu(mainWindow);
    // Fetched before the new file is read, because reading it can replace the marked popup in the
    // shared table; both popups are needed for the copy below.
    HMENU oldWindowMenu = menuItemTable().windowMenu;
    HMENU bar = MenuFileReader(menuFilePath(name).c_str());
    // Up to here neither the bar in use nor the stored file name has changed, so a file that
    // cannot be used leaves the window's menu as it was.
    if (!bar)
        return false;
    SetMenuFileName(name);
    const int count = GetMenuItemCount(bar);
    // The About item is added by the program and not expected in the menu file. If the last entry
    // of the bar is not a popup, GetSubMenu gives null and the item is left out.
    if (HMENU last = count > 0 ? GetSubMenu(bar, count - 1) : nullptr) {
        char text[200];
        std::snprintf(text, sizeof text, LoadText(IDS_ABOUT_ITEM), GetAppName().c_str());
        AppendMenu(last, MF_STRING, MENU_HELP_ABOUT, text);
    }
    HMENU windowMenu = menuItemTable().windowMenu;
    // Carries the current window list over to the new popup by copying the texts from the old one,
    // provided both menus mark a Window popup and an image window is active.
    if (GetActiveImageWindow() && oldWindowMenu && windowMenu) {
        bool any = false;
        for (UINT id = kFirstWindowItem; id < kFirstWindowItem + kWindowListItems; ++id) {
            char text[300] = {};
            // The ids are handed out without gaps, so the first missing one ends the list: with
            // three windows, 606 to 608 are copied and 609 stops the loop.
            if (!GetMenuString(oldWindowMenu, id, text, sizeof text, MF_BYCOMMAND))
                break;
            if (!any)
                AppendMenu(windowMenu, MF_SEPARATOR, 0, nullptr);
            any = true;
            AppendMenu(windowMenu, MF_STRING, id, text);
        }
        AppendMenu(windowMenu, MF_STRING, kWindowListMoreItem, LoadText(IDS_IMAGE_WINDOWS_ITEM));
    }
    // No window popup is handed to the framework, since RebuildWindowMenu keeps that list itself.
    if (frame)
        frame->mdiSetMenu(bar, nullptr);
    else
        SetMenu(mainWindow, bar);
    DrawMenuBar(mainWindow);
    PostBuildMenuFixups(bar);
    BuildMacroInsertMenu(mainWindow, MENU_MACRO_INSERT);
    // Destroyed only after the window has its new bar and the old window list has been copied,
    // because DestroyMenu takes the submenus, and with them the old Window popup, along.
    if (oldBar && oldBar != bar)
        DestroyMenu(oldBar);
    RebuildToolsToolbar();
    return true;
}

namespace {

int activateListed(const MenuCommandContext& ctx, UINT id, LPARAM, LRESULT*)
{
    ActivateWindowMenuItem(ctx.mainWindow, id);
    return 1;
}

int syncView(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    // Toggled first, so that the recorded value is the new state.
    ToggleSyncView();
    RecordStatement("VtAppSet(SYNC_PAN_SCROLL_ZOOM, %d)", IsSyncViewOn() ? 1 : 0);
    return 1;
}

int tile(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    ArrangeImageWindows();
    return 1;
}

int cascade(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    if (appfw::MdiFrameWnd* frame = mdiFrame(ctx.mainWindow)) {
        // The framework's cascade moves every window; the suspension keeps those moves out of the
        // recording, which gets one statement after the block.
        RecordSuspension suspended;
        frame->mdiCascade();
    }
    RecordStatement("VtAppArrange(DOCS_CASCADE)");
    return 1;
}

int arrangeIcons(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    if (appfw::MdiFrameWnd* frame = mdiFrame(ctx.mainWindow))
        frame->mdiIconArrange();
    return 1;
}

int closeAll(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    // Recorded first: the statement repeats the request even when an image
    // refuses to close.
    RecordStatement("VtAppCloseAll()");
    {
        RecordSuspension suspended;
        CloseAllImages();
    }
    // Makes the client area visible again once the images have been asked to close.
    if (HWND client = mdiClient(ctx.mainWindow))
        ShowWindow(client, SW_SHOW);
    return 1;
}

int windowList(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    ShowWindowListDialog(ctx.mainWindow);
    return 1;
}

// Serves both directions: MENU_WINDOW_NEXT goes forward, the other id in the table goes back. The
// view's handle, or 0, is the message's result.
int adjacent(const MenuCommandContext& ctx, UINT id, LPARAM, LRESULT* result)
{
    *result = selectAdjacent(ctx.mainWindow, id == MENU_WINDOW_NEXT);
    return 1;
}

int overlap(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    {
        RecordSuspension suspended;
        MoveAllImageWindowsHome();
    }
    RecordStatement("VtAppArrange(DOCS_OVERLAP)");
    return 1;
}

int hideFrame(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    ToggleAppHide(ctx.mainWindow);
    return 1;
}

int toolsToolbar(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    if (HWND bar = GetAoiToolbar()) {
        // Visibility is read and reversed, so the command works as a toggle. The layout is then
        // recalculated, because a docked bar takes room from the client area or gives it back.
        ShowControlBarOnScreen(bar, !IsWindowVisible(bar), 0);
        if (appfw::MdiFrameWnd* frame = mdiFrame(ctx.mainWindow))
            frame->recalcLayout();
    }
    return 1;
}

int activateHolder(const MenuCommandContext& ctx, UINT, LPARAM lParam, LRESULT*)
{
    // Here lParam carries a window handle and not the usual control handle. It is checked with
    // IsWindow since the window may be gone by now, and its parent is the child that gets
    // activated.
    if (HWND window = reinterpret_cast<HWND>(lParam); window && IsWindow(window))
        activateChild(ctx.mainWindow, GetParent(window));
    return 1;
}

int macroToolbar(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    // Without a current workflow toolbar: the offer to make one.
    if (programSettings().currentToolbar.empty()) {
        AskForNewToolbar(ctx.mainWindow);
        return 1;
    }
    // Shows the toolbar when there is none and passes 0 when it already exists.
    ShowFloatingToolbar(ctx.mainWindow, FloatingToolbarExists() ? 0 : 1);
    return 1;
}

int toolbarEditor(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    OpenToolbarEditor(ctx.mainWindow, false);
    return 1;
}

int chooseMenu(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    chooseMenuFile(ctx.mainWindow);
    return 1;
}

int darkMode(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    // Must come before the statement: it updates prfDarkMode, which the statement reads as the new
    // state.
    ToggleDarkMode(ctx.mainWindow);
    RecordStatement("VtAppSet(DARK_LAB_MODE, %d)", programSettings().prfDarkMode);
    return 1;
}

int menuEditor(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    runMenuEditor(ctx.mainWindow);
    return 1;
}

// Ids that do the same work share a handler: syncView serves the menu item and the toolbar button,
// adjacent serves both directions. Only the window items 606 to 615 form a real range.
constexpr MenuCommandEntry kWindowMenuCommands[] = {
    {MENU_VIEW_SYNC, MENU_VIEW_SYNC, &syncView},
    {MENU_VIEW_SYNC_TOOLBAR, MENU_VIEW_SYNC_TOOLBAR, &syncView},
    {MENU_WINDOW_TILE, MENU_WINDOW_TILE, &tile},
    {MENU_WINDOW_CASCADE, MENU_WINDOW_CASCADE, &cascade},
    {MENU_WINDOW_ARRANGE_ICONS, MENU_WINDOW_ARRANGE_ICONS, &arrangeIcons},
    {MENU_WINDOW_CLOSE_ALL, MENU_WINDOW_CLOSE_ALL, &closeAll},
    {MENU_WINDOW_ITEM_FIRST, MENU_WINDOW_ITEM_LAST, &activateListed},
    {MENU_WINDOW_LIST, MENU_WINDOW_LIST, &windowList},
    {MENU_WINDOW_NEXT, MENU_WINDOW_NEXT, &adjacent},
    {MENU_WINDOW_OVERLAP, MENU_WINDOW_OVERLAP, &overlap},
    {MENU_WINDOW_PREVIOUS, MENU_WINDOW_PREVIOUS, &adjacent},
    {MENU_VIEW_HIDE_FRAME, MENU_VIEW_HIDE_FRAME, &hideFrame},
    {MENU_VIEW_TOOLS_TOOLBAR, MENU_VIEW_TOOLS_TOOLBAR, &toolsToolbar},
    {MENU_WINDOW_ACTIVATE, MENU_WINDOW_ACTIVATE, &activateHolder},
    {MENU_VIEW_MACRO_TOOLBAR, MENU_VIEW_MACRO_TOOLBAR, &macroToolbar},
    {MENU_VIEW_TOOLBAR_EDITOR, MENU_VIEW_TOOLBAR_EDITOR, &toolbarEditor},
    {MENU_MENU_CHOOSE, MENU_MENU_CHOOSE, &chooseMenu},
    {MENU_VIEW_DARK_MODE, MENU_VIEW_DARK_MODE, &darkMode},
    {MENU_MENU_EDITOR, MENU_MENU_EDITOR, &menuEditor},
};

} // namespace

// The span takes its length from the array, so a row added above is included without further
// change.
constinit const std::span<const MenuCommandEntry> WindowMenuCommands = kWindowMenuCommands;
