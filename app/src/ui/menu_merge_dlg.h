// The update of the site's menu files at start: the warning that the main
// menu file has changed (dialog 251, `CMenuWarning`) and the choice of the
// menu files to change (dialog 250, `CMenuMerge`).
#pragma once

#include "model/menu_merge.h"

#include <vtsys/windows.h>

#include <string>
#include <vector>

// The check of a start, before the first menu file is read: when the main
// menu file differs from its reference copy the warning dialog runs.  The
// places are those of the program (menuUpdatePlaces of the menu
// environment's program folder and the user's data folder).
void CheckMenuUpdateAtStart(HWND frame);

// The same with given places.  1 when the warning was shown.
int checkMenuUpdateAt(HWND frame, const MenuUpdatePlaces& places);

// 1 when the warning is to be shown; a main menu file that cannot be opened
// is said in a message box of the owner (message 61533) and gives 0.
int MenuUpdateNeeded(HWND owner, const MenuUpdatePlaces& places);

// The warning dialog: merges into every site file (OK), into the files
// chosen in the merge dialog (Select), or not at all (Cancel).  1 when the
// merge ran and the reference copy was refreshed.
int RunMenuWarning(HWND owner, const MenuUpdatePlaces& places);

// The merge dialog on a file list: true for OK, with the checks copied
// back into `files`.
bool ChooseMenuFilesToMerge(HWND owner, std::vector<MenuFileChoice>& files);

// Merges the blocks into the selected files and refreshes the reference
// copy; asks (message 13987) when some files could not be rewritten.  1 when
// the reference copy was refreshed.  `caption` is the warning's title.
int mergeSelectedMenuFiles(HWND owner, const MenuUpdatePlaces& places, const std::vector<MenuUpdateBlock>& blocks,
    const std::vector<MenuFileChoice>& files, const char* caption);

// Dialog ids, control ids and message ids.
enum {
    IDD_MENU_MERGE = 250,
    IDD_MENU_WARNING = 251,
    IDC_MENUWARN_SELECT = 3,       // opens the merge dialog
    IDC_MENUWARN_ICON = 1140,      // the warning icon
    IDC_MENUWARN_COMMAND = 1141,   // the name of the first new command
    IDC_MENUMERGE_FILES = 1142,    // the menu files, selected = checked
    IDC_MENUMERGE_ALL = 1147,      // select all
    IDC_MENUMERGE_NONE = 1148,     // deselect all
    IDS_MAIN_MENU_MISSING = 61533, // the main menu file cannot be opened
    IDS_MENUS_NOT_UPDATED = 13987, // these menu files cannot be updated
    IDS_NO_MENU_CHOSEN = 14000,    // no menu has been selected
};
