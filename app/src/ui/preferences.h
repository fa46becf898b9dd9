// The preference sheet (command 3004): one modal property sheet of four
// pages over the program settings, and the macro buttons' editor on its
// toolbar page.
//
//     ShowPreferencesSheet(mainWindow);   // IDOK or IDCANCEL
//
// Each page takes a snapshot of what it edits when it is made; Apply and OK
// put the page's controls into the settings, Cancel puts the snapshot back.
// A few values change at once while the user edits them (the update
// period, multi-frame undo, the log folder chosen by browsing); Cancel
// rolls those back too.  The sheet opens on the page shown last in this
// run, and keeps its place in "PrfWinPos" of section "Preferences".
//
// The toolbar page edits the macro buttons of the current menu file
// (model/macro_buttons.h): Apply rewrites the menu file and rebuilds the
// buttons' entries; a rewrite that fails is said and the list is read
// again from the file, which it left as it was.
#ifndef VTWIN32_UI_PREFERENCES_H
#define VTWIN32_UI_PREFERENCES_H

#include "model/macro_buttons.h"
#include "vtsys/windows.h"

#include <string>

enum : int {
    IDD_PREF_GENERAL = 230,
    IDD_PREF_STATUS_BAR = 231,
    IDD_PREF_TOOLBAR = 232,
    IDD_PREF_IMAGE_WINDOWS = 233,
    IDD_SELECT_MACRO = 212,

    // General page
    IDC_PREF_UPDATE_RATE = 1602,
    IDC_PREF_PROMPT_CLOSE = 1613,
    IDC_PREF_REPAINT_BACKGROUND = 1603,
    IDC_PREF_MACRO_LOGGING = 1604,
    IDC_PREF_LOG_BROWSE = 1615,
    IDC_PREF_LOG_LABEL = 1616,
    IDC_PREF_LOG_FOLDER = 1617,
    IDC_PREF_LOG_SIGNATURES = 1606,
    IDC_PREF_NEW_LOOK = 1605,
    IDC_PREF_PROMPT_MENU = 1618,
    IDC_PREF_LOAD_TOOLBAR = 1619,
    IDC_PREF_SETTINGS_FOLDER = 1157,
    IDC_PREF_RESET = 1061,

    // Image-window page
    IDC_PREF_WS_PREFIX = 1014,
    IDC_PREF_WS_ZOOM_FIT = 1018,
    IDC_PREF_WS_TOP_LEFT = 1017,
    IDC_PREF_UNDO_BUFFERS = 1601,
    IDC_PREF_FRAME_UNDO = 1614,
    IDC_PREF_SEQUENCE_PROMPT = 1169,
    IDC_PREF_AUTO_SET = 1155,
    IDC_PREF_AUTO_COMPOSITE = 1156,
    IDC_PREF_TILE_RESET_ZOOM = 1158,
    IDC_PREF_TILE_SAME_SIZE = 1159,
    IDC_PREF_TILE_COMPACT = 1160,
    IDC_PREF_TILE_REORDER = 1161,

    // Status bar page
    IDC_PREF_SHOW_CUR_POS = 1622,
    IDC_PREF_SHOW_PIX_VAL = 1623,
    IDC_PREF_SHOW_FRAME_EXT = 1624,
    IDC_PREF_SHOW_FRAME_DIM = 1625,
    IDC_PREF_SHOW_ICAL_UNIT = 1626,
    IDC_PREF_SHOW_SCAL_UNIT = 1627,
    IDC_PREF_CAL_CUR_VAL = 1620,
    IDC_PREF_CAL_CUR_POS = 1621,
    IDC_PREF_ABS_POS = 1115,
    IDC_PREF_REL_POS = 1116,

    // Toolbar page
    IDC_PREF_WRAP_TOOLBAR = 1013,
    IDC_PREF_MACRO_BUTTONS = 1085,
    IDC_PREF_BUTTON_ADD = 1061,
    IDC_PREF_BUTTON_REMOVE = 1062,
    IDC_PREF_BUTTON_EDIT = 1063,

    // Select-macro dialog
    IDC_SELMACRO_LIST = 1087,
    IDC_SELMACRO_SCRIPT = 1088,
    IDC_SELMACRO_NUMBER = 1089,
};

enum PreferencePage : int {
    PREF_PAGE_GENERAL = 0,
    PREF_PAGE_IMAGE_WINDOWS = 1,
    PREF_PAGE_TOOLBAR = 2,
    PREF_PAGE_STATUS_BAR = 3,
    PREF_PAGE_COUNT = 4,
};

enum : UINT {
    IDS_PREFERENCES = 61505,
    IDS_SETTINGS_IN_PROGRAM = 14007, // %s: the application caption
    IDS_SETTINGS_IN_SHARED = 14008,
    IDS_SETTINGS_IN_USER = 14009,
    IDS_RESET_QUESTION = 14010, // %s: the application caption
    IDS_RESET_TITLE = 14011,
    IDS_UNDO_NONE = 30033,
    IDS_LOG_FOLDER_TITLE = 61547,
    IDS_LOG_MOVES_TO = 61554,
    IDS_LOG_MOVED_FROM = 61555,
    IDS_LOG_SIGNATURES_OFF = 61556,
    IDS_LOG_SIGNATURES_ON = 61557,
};

// Help topic while the sheet is up.
constexpr DWORD kPreferencesHelpContext = 189;

// Runs the sheet over `owner`: IDOK, IDCANCEL, or -1 when it cannot be made.
INT_PTR ShowPreferencesSheet(HWND owner);
// The page the next sheet opens on.
int PreferencesStartPage();
// The open sheet window (null when none).
HWND PreferencesSheetWindow();

// The reset of the general page: asks, and on Yes deletes the program's
// whole registry key and loads the preferences again.  1 when reset.
int ResetPreferences(HWND page);

// The path of the current menu file, whose macro button lines are edited.
std::string CurrentMenuFilePath();

// The select-macro record: the macro file, the chosen Sub and the button's id.
struct SelectMacroRecord {
    std::string scriptFile;
    std::string macroName; // at most 259 characters come back
    std::string id;        // "USER%d"
};
// Dialog 212: the Subs of the record's file to choose from.  IDOK (the
// choice in macroName) or IDCANCEL.
INT_PTR SelectMacroDialog(HWND owner, SelectMacroRecord& record);

// Reads the buttons of the current menu file into `list` and shows one line
// per button in the list box.
void FillMacroButtonList(HWND listBox, MacroButtonList& list);
// Rewrites the current menu file with the list (1), or says why not (0).
int WriteMacroButtons(HWND owner, const MacroButtonList& list);
// Puts the buttons into the menu item table and rebuilds the toolbar; a
// button that does not fit into the table is said, not dropped silently.
void RebuildMacroButtonEntries(HWND owner, const MacroButtonList& list);

#endif
