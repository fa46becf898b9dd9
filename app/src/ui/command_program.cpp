// Program commands: files, the dialogs of the program, the about box, the
// information page and the macro recording.
#include "ui/command_internal.h"

#include "model/programinfo.h"
#include "ui/info_pages.h"
#include "ui/record_dialogs.h"
#include "ui/signon.h"
#include "ui/system_info.h"
#include "ui/fileopen.h"
#include "ui/info_sheet.h"
#include "ui/newimage.h"
#include "ui/paste_dialogs.h"
#include "ui/preferences.h"

namespace {

// One handler serves the whole range of recent-file items, and the id says which one was chosen.
// What OpenRecentFile returns becomes the message's result, so a sender of the command can use it.
int recentFile(const MenuCommandContext&, UINT id, LPARAM, LRESULT* result)
{
    *result = reinterpret_cast<LRESULT>(OpenRecentFile(static_cast<int>(id)));
    return 1;
}

int newImage(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    NewImageCommand();
    return 1;
}

int openFiles(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    OpenImageFiles();
    return 1;
}

int closeImage(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    CloseActiveImage();
    return 1;
}

int save(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT* result)
{
    // The save's answer (0, or the file library's failure code), -6
    // without an image window: a macro's VtWsSave passes it on.
    *result = ctx.active ? SaveImageWindow(ctx.active) : -6;
    return 1;
}

int saveAs(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    SaveImageAs();
    return 1;
}

// The sheet's return value becomes the message's result.
int preferences(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT* result)
{
    *result = ShowPreferencesSheet(ctx.mainWindow);
    return 1;
}

// Two menu items lead here and open the same sheet; the flag is true only for MENU_EDIT_IMAGE_SET.
int imageInfo(const MenuCommandContext& ctx, UINT id, LPARAM, LRESULT* result)
{
    *result = ShowImageInfoSheet(ctx.mainWindow, id == MENU_EDIT_IMAGE_SET);
    return 1;
}

int pasteOptions(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    // The named object lives until the handler returns, so help context 186 holds while the dialog
    // call runs and is set to 0 afterwards. An unnamed temporary would clear it before the dialog
    // opened.
    HelpContextScope help(186);
    ShowPasteOptionsDialog(ctx.mainWindow);
    return 1;
}

int overlayOptions(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    // Same pattern as for the paste options, with help context 121.
    HelpContextScope help(121);
    ShowOverlayOptionsDialog(ctx.mainWindow);
    return 1;
}

int about(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    // The services go in first, so that they are in place when the box is shown.
    InstallAboutBoxServices();
    ShowSignOn(0, 1);
    return 1;
}

int infoPage(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    RunInfoPagesDialog(ctx.mainWindow);
    return 1;
}

int record(const MenuCommandContext& ctx, UINT, LPARAM, LRESULT*)
{
    StartRecording(ctx.mainWindow);
    return 1;
}

// Each row holds an inclusive id range and its handler; only the recent files use a real range.
// imageInfo is listed twice, since its two ids stand in separate rows and the handler tells them
// apart.
constexpr MenuCommandEntry kFileMenuCommands[] = {
    {MENU_FILE_NEW, MENU_FILE_NEW, &newImage},
    {MENU_FILE_OPEN, MENU_FILE_OPEN, &openFiles},
    {MENU_FILE_CLOSE, MENU_FILE_CLOSE, &closeImage},
    {MENU_FILE_SAVE, MENU_FILE_SAVE, &save},
    {MENU_FILE_SAVE_AS, MENU_FILE_SAVE_AS, &saveAs},
    {MENU_FILE_RECENT_FIRST, MENU_FILE_RECENT_LAST, &recentFile},
    {MENU_HELP_ABOUT, MENU_HELP_ABOUT, &about},
    {MENU_HELP_INFO_PAGE, MENU_HELP_INFO_PAGE, &infoPage},
    {MENU_MACRO_RECORD, MENU_MACRO_RECORD, &record},
    {MENU_EDIT_PREFERENCES, MENU_EDIT_PREFERENCES, &preferences},
    {MENU_EDIT_IMAGE_INFO, MENU_EDIT_IMAGE_INFO, &imageInfo},
    {MENU_EDIT_PASTE_OPTIONS, MENU_EDIT_PASTE_OPTIONS, &pasteOptions},
    {MENU_EDIT_OVERLAY_OPTIONS, MENU_EDIT_OVERLAY_OPTIONS, &overlayOptions},
    {MENU_EDIT_IMAGE_SET, MENU_EDIT_IMAGE_SET, &imageInfo},
};

} // namespace

// Only this span is visible outside; the table and its handlers stay local, so a new command needs
// just a handler and a row above.
constinit const std::span<const MenuCommandEntry> FileMenuCommands = kFileMenuCommands;
