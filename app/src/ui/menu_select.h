// Choice of the menu file (dialog 227, `CMenuSelect`).
#pragma once

#include <vtsys/windows.h>

#include <string>
#include <vector>

// Names (without folder and ".mnu") of the menu files in the user's menu
// folder and in programFolder + "Resources/", sorted case-insensitively; a
// name in both folders once (model/menu_folders.h).  The first form takes
// the user's menu folder of this run.
std::vector<std::string> listMenuFiles(const std::string& programFolder);
std::vector<std::string> listMenuFiles(const std::string& programFolder, const std::string& userFolder);
// Index of `current` (folder and extension ignored, case ignored) in
// names; else the first name starting with "Complete"; else -1.
int preselectMenuFile(const std::vector<std::string>& names, const std::string& current);

struct MenuChoice {
    bool ok = false;              // OK ended the dialog
    std::string fileName;         // chosen name + ".mnu"
    bool promptOnStartup = false; // new value of PromptForMenuOnStartup
};
// Shows the dialog.  `mandatory` (the current file is missing): Cancel and
// Escape do nothing, and the dialog ends only with OK on a selected file.
MenuChoice ChooseMenuFile(HWND owner, const std::string& currentFile, bool mandatory, bool promptOnStartup);

// Dialog id and control ids.
enum {
    IDD_MENU_SELECT = 227,
    IDC_MENUSEL_CURRENT = 1001,  // static: current menu name
    IDC_MENUSEL_LIST = 1002,     // list box of menu files
    IDC_MENUSEL_NOPROMPT = 1003, // check box: do not ask at start
};
