// The user's macro buttons: up to ten buttons of the main toolbar, each
// running one Sub of a macro file.  They are kept as "macrobutton" lines of
// the current menu file and become macro entries of the menu item table.
//
//     MacroButtonList list;
//     readMacroButtons(menuPath, list);               // false: file unreadable, list as it was
//     const int n = nextMacroButtonNumber(list);      // USER1, USER3 -> 2
//     list.insert(list.begin() + (n - 1), newMacroButton(n, "Count", script));
//     if (writeMacroButtons(menuPath, list, owner))   // rewrites the file, keeping every other line
//         rebuildMacroButtonEntries(menuItemTable(), list);
//
// A macro button line reads
//
//     macrobutton USER3,Macro: Count,/home/me/Scripts/cells.vtm,0x0000,Count
//
// keyword (any case, the first 11 characters), then id, label, script file,
// flags and macro name.  Before each field blanks, tabs and commas are
// skipped; a field ends at a comma, a tab or the end of the line.
#ifndef VTWIN32_MODEL_MACRO_BUTTONS_H
#define VTWIN32_MODEL_MACRO_BUTTONS_H

#include "model/menu.h"

#include <string>
#include <vector>

struct MacroButton {
    std::string id;         // "USER%d", the user number 1 to 10
    std::string label;      // "Macro: %s" with the macro name
    std::string scriptFile; // full path of the macro file
    std::string flags;      // text of a number, "0x0000" for new buttons (read as decimal: 0)
    std::string macroName;  // the Sub the button runs
    bool operator==(const MacroButton&) const = default;
};

using MacroButtonList = std::vector<MacroButton>;

constexpr int kMaxMacroButtons = 10;
// Menu file lines are read up to this many characters.
constexpr size_t kMacroButtonLineMax = 512;

// Messages of the menu file rewrite and of the button count.
enum : UINT {
    IDS_MACRO_BUTTONS_MAXIMUM = 61517,    // %d: the maximum count
    IDS_MENU_FILE_NOT_OPENED = 61533,     // %s: the menu file
    IDS_MENU_FILE_NOT_DELETED = 61534,    // %s: the menu file
    IDS_MENU_FILE_NOT_RENAMED = 61535,    // %s, %s: the temporary file, the menu file
    IDS_MENU_FILE_NOT_EDITABLE = 61536,   // %s: the file opened for editing
    IDS_MACRO_BUTTONS_TABLE_FULL = 61590, // %d, %d: buttons left out, the table's size
};

// The first 11 characters are "MACROBUTTON" in any case.
bool isMacroButtonLine(const std::string& line);
// The five fields of a macro button line (missing ones empty).
MacroButton parseMacroButtonLine(const std::string& line);
// "macrobutton id,label,script,flags,name" without the line end.
std::string macroButtonLine(const MacroButton& button);
// The decimal number after "USER" (one or two digits); 0 when there is none.
int macroButtonUserNumber(const MacroButton& button);
// A new button {"USER<n>", "Macro: <name>", script, "0x0000", name}.
MacroButton newMacroButton(int userNumber, const std::string& macroName, const std::string& scriptFile);
// "<number>\t<script file>\t<macro name>", the line of the preference list.
std::string macroButtonListText(const MacroButton& button);

// Replaces the list with the buttons of the menu file, in file order; false
// and the list unchanged when the file cannot be read.
bool readMacroButtons(const std::string& menuPath, MacroButtonList& list);

// Why a rewrite failed; each has its message above.
enum class MacroButtonWriteError {
    None = 0,
    MenuFileUnreadable, // 61533
    MenuFileReadOnly,   // 61534: the file cannot be replaced
    ReplaceFailed,      // 61535: writing or renaming the new file failed
    TemporaryFailed,    // 61536: the new file cannot be created
};
// Rewrites the menu file: every line that is not a macro button line, in
// order and unchanged, then one line per button.  The new file is written
// beside the menu file and renamed over it, so a failure leaves the file as
// it was.
// `temporaryPath` gets the name of the new file once it was created.
MacroButtonWriteError rewriteMacroButtons(
    const std::string& menuPath, const MacroButtonList& list, std::string* temporaryPath = nullptr);
// The same, saying a failure in the application's error box; 1 or 0.
int writeMacroButtons(const std::string& menuPath, const MacroButtonList& list, HWND owner);
// The message of a failure, formatted with its file names.
std::string macroButtonWriteMessage(
    MacroButtonWriteError error, const std::string& menuPath, const std::string& temporaryPath = {});

// The first position n (from 1) whose button does not carry user number n;
// the count plus one when every button carries its position.
int nextMacroButtonNumber(const MacroButtonList& list);

// Removes every macro button entry of the table (kind 2 with a toolbar
// label; the macro items of the menus stay, since their menu items run
// them by command id), keeping the order of the others, then adds one
// macro entry per button while the table holds fewer than
// MenuItemTable::kMaxEntries.  The removed entries' command ids are given
// again first.  Returns how many buttons did not fit.
int rebuildMacroButtonEntries(MenuItemTable& table, const MacroButtonList& list);

// The Subs of a macro file, in file order: every line beginning with "Sub"
// (any case) gives the name after the keyword, its blanks, tabs and commas,
// up to the first "(" or blank.  Empty when the file cannot be read.
std::vector<std::string> macroFileSubs(const std::string& scriptPath);

#endif
