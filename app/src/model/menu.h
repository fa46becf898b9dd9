// The menu model of the main program: the site's menu file is read into
// the menu bar and into the MenuItemTable, which tells the rest of the
// program what each menu command or tools-toolbar button runs.
//
// Everything here runs on the user-interface thread.
#pragma once

#include <vtsys/windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- Menu item flags ------------------------------------------------------
// Image types the command works on (bilevel, grey 8, palette, RGB, grey 12,
// float, grey 16, RGB 36, RGB 48); any bit set = needs an active image of
// a listed type.
constexpr DWORD MIF_TYPE_MASK = 0x6B0F;
constexpr DWORD MIF_OPENS_RESULT = 0x20;
constexpr DWORD MIF_COPIES_RESULT = 0x40;
constexpr DWORD MIF_KEEP_LOADED = 0x80;
constexpr DWORD MIF_AUTOSTART = 0x400;
constexpr DWORD MIF_ACQUIRE_SLOT = 0x1000;
constexpr DWORD MIF_UNAVAILABLE = 0x8000; // set by the reader only
constexpr DWORD MIF_NEEDS_SEQUENCE = 0x10000;
constexpr DWORD MIF_NEEDS_TWO_IMAGES = 0x20000;
constexpr DWORD MIF_SEQUENCE_OR_TWO = 0x40000;
constexpr DWORD MIF_NO_TAG_920 = 0x80000;
constexpr DWORD MIF_NEEDS_IMAGE_DB = 0x100000;
constexpr DWORD MIF_HIDE_IF_MISSING = 0x200000;

// The image type bit of image type code 0..9 (type 7 has none: 0).
DWORD menuTypeFlagOfImageType(int imageType);

enum MenuEntryKind : uint16_t {
    MEK_TOOL = 0,     // tool library command or fixed command of the program
    MEK_WINHELP = 1,  // old-style help file
    MEK_MACRO = 2,    // macro of a macro file
    MEK_COM = 3,      // COM object
    MEK_HTMLHELP = 4, // HTML help file
};

struct MenuItemEntry {
    std::string module; // tool library (lower case, ".dll"), macro file, COM library, "winhelp.exe"
    std::string text;   // description; status text and toolbar tooltip
    DWORD flags = 0;
    int32_t number = 0; // tool code, help topic; -1 program commands; 0 macro/COM
    uint16_t commandId = 0;
    int16_t columnIndex = 0;
    std::string label;  // toolbar button label; "SEPARATOR" for a toolbar separator
    std::string target; // help file, macro name or ProgID
    uint16_t kind = MEK_TOOL;
};

// Selectors of REQ_MENU_ITEM_FIELD.
enum MenuItemFieldSelector {
    MIFS_MODULE = 0,
    MIFS_TEXT = 1,
    MIFS_FLAGS = 2,
    MIFS_NUMBER = 3,
    MIFS_COLUMN = 5,
    MIFS_LABEL = 6,
    MIFS_TARGET = 7,
    MIFS_KIND = 8,
};

struct MenuItemTable {
    static constexpr int kMaxEntries = 400;
    static constexpr UINT kFirstAutoId = 400; // automatic ids run 400..799
    static constexpr int kMaxGroupDepth = 6;

    std::vector<MenuItemEntry> entries; // file order, at most kMaxEntries
    UINT nextCommandId = kFirstAutoId;
    int columnCounter = -1;
    bool buttonSection = false;
    HMENU windowMenu = nullptr;  // the column titled with "&W"
    int windowMenuItemCount = 0; // its item count after the load
    DWORD hintsValue = 0;        // MenuHintsValue, answered by REQ_GET_MENU_OPTIONS

    void reset();
};

// The program's one table (rebuilt by every MenuFileReader call).
MenuItemTable& menuItemTable();

// ---- Environment ------------------------------------------------------------
// What the reader needs from the rest of the program.  Defaults: both
// folders are the tool folder of the module loader; a module counts as
// loaded when GetModuleHandle knows it.
struct MenuEnvironment {
    std::string programFolder;    // holds Resources/, scripts/ and the tools; ends with '/'
    std::string executableFolder; // folder of the program file; ends with '/'
    // Is the tool module already loaded (the module cache of the tool loader)?
    std::function<bool(const std::string& module)> isModuleLoaded;
    // Puts the remembered recent files back into the first menu of a
    // freshly built bar (from position `anchor` on).
    std::function<void(HMENU firstMenu, int anchor)> restoreRecentFiles;
    // Program strings by id (61511 Edit menu name, 61512 Undo popup title);
    // empty = the program's string table through LoadString.
    std::function<std::string(UINT id)> loadText;
};
void setMenuEnvironment(const MenuEnvironment& env);
const MenuEnvironment& menuEnvironment();
// Back to the defaults; also forgets the cached image database result.
void resetMenuEnvironment();
// The folder with '/' separators and one '/' at its end (empty stays empty).
std::string menuFolderWithSlash(std::string folder);

// ---- Reading a menu file ------------------------------------------------------
// Clears and rebuilds menuItemTable() and returns the new menu bar (the
// caller owns it).  An unreadable file beeps and gives an empty bar and an
// empty table.
HMENU MenuFileReader(const char* path);
// Same on a given table (tests, tools).
HMENU readMenuFile(MenuItemTable& table, const std::string& path);

// Registers an entry as a `macrobutton` line does (kind 2, column 0, next id).
void AddMacroButtonEntry(
    const char* label, const char* description, const char* macroFile, DWORD flags, const char* macroName);

// A number field of a menu file: "0x1F" -> 31, "0b101" -> 5, "" -> -1.
int32_t parseMenuNumber(const std::string& field);

// The file of a menu file name: the user's copy (Resources/ of the user's
// data folder, model/menu_folders.h) when there is one, else program folder
// + "Resources/" + name.  When both are missing but the program folder
// itself holds the name, that path (the build places the shipped menu file
// beside the program).  A name starting with '/' is the path itself.
std::string menuFilePath(const std::string& name);
// `LastMenu` form of a name: the last path component.
std::string menuFileBaseName(const std::string& path);

// ---- Looking entries up ---------------------------------------------------------
// Index of the first entry with that command id, -1 when none.
int findMenuEntryIndex(UINT commandId);
const MenuItemEntry* findMenuEntry(UINT commandId);
// Index into out; keep-loaded out = MIF_KEEP_LOADED; result non-zero when
// the entry is an HTML help entry or names a module; 0 for command 0 or an
// empty table (index -1 when not found).
int FindMenuEntryByCommand(UINT commandId, int* outIndex, int* outKeepLoaded);
// Command id of the first available entry whose module equals `module`
// (case ignored) and whose number equals `number` (any number when bit
// 0x8000 of number is set; compared as 16-bit values); -1 when none.
int FindMenuCommand(const char* module, int number);
// REQ_MENU_ITEM_FIELD: copies a text field (bufSize bytes) or returns an
// integer field; -1 for a bad index or selector.
LONG_PTR menuItemField(int index, int selector, char* buffer, int bufSize);
// Command ids of the entries to start automatically (MIF_AUTOSTART without
// MIF_UNAVAILABLE), in table order.
std::vector<UINT> autoStartCommands();

// ---- Availability (tools, image database, COM) -------------------------------
// The module is loaded or its file exists in the program folder.
bool IsModulePresent(const char* module);
// Neither the program folder nor the executable's folder holds the file
// (".dll" appended when the name holds neither ".dll" nor ".DLL").
bool IsModuleFileMissing(const char* module);
// HKEY_CLASSES_ROOT\<ProgID without version suffix>\CLSID has a default value.
bool IsComClassRegistered(const char* progId);
// REQ_IMAGE_DB_PRESENT: 1 when the integration list named the executable's
// folder, 0 otherwise (also when not looked up yet).
int imageDatabaseRegistryResult();

// ---- After the bar is built ----------------------------------------------------
// Recent-file anchor and the Undo popup of the Edit menu.
void PostBuildMenuFixups(HMENU menuBar);
// Item count of the first menu after the separator added by the fixups.
int recentFileAnchor();

// Image database test of the entry registration: the database application
// is in the program folder, or the integration list in the registry names
// the executable's folder (read at most once per run).
bool menuImageDatabaseAvailable();
// Back to "unknown" (tests; a new environment).
void menuForgetImageDatabase();

// ---- Keyboard accelerators ----------------------------------------------------
// The key that a menu text's accelerator text names ("&Open...\tCtrl+O").
struct MenuKey {
    UINT key = 0; // virtual key
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool operator==(const MenuKey&) const = default;
};
// Reads "Ctrl+O", "Ctrl+Shift+S", "Shift+F5", "Del", "F1" (modifier and key
// names in any case); false when the text names no key.
bool parseAcceleratorText(const std::string& text, MenuKey& out);

// One item of a menu bar whose text carries an accelerator text.
struct MenuAccelerator {
    MenuKey key;
    int topIndex = -1;     // the top-level menu that holds the item
    HMENU owner = nullptr; // the menu that holds the item
    int position = 0;      // its position there
    UINT commandId = 0;    // 0 for a popup (such as Undo)
    HMENU popup = nullptr; // the popup an accelerator of a popup title opens
};
// The accelerator table of a menu bar: every item at any depth whose text
// has an accelerator text, in menu order.  The table is read from the bar
// itself, so it follows a switched menu file and the popups that the
// program rebuilds while it runs.
std::vector<MenuAccelerator> menuAccelerators(HMENU bar);
