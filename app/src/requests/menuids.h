// The command ids of the main menu that the program serves itself (menu
// files name them in their progitem lines; the rest of the ids belong to the
// menu item table).  A range is named by its first and last id.
#ifndef VTWIN32_REQUESTS_MENUIDS_H
#define VTWIN32_REQUESTS_MENUIDS_H

#include "vtsys/windows.h"

enum MenuCommandId : UINT {
    // File
    MENU_FILE_NEW = 101,
    MENU_FILE_OPEN = 102,
    MENU_FILE_CLOSE = 103,
    MENU_FILE_SAVE = 104,
    MENU_FILE_SAVE_AS = 105,
    MENU_FILE_CAPTURE_OPTIONS = 110,
    MENU_FILE_EXIT = 111,
    MENU_FILE_RELOAD = 112,
    MENU_FILE_PRINT = 117,
    MENU_FILE_PRINT_SCREEN = 122,
    MENU_FILE_RECENT_FIRST = 150,
    MENU_FILE_RECENT_LAST = 157,
    // Area of interest
    MENU_AOI_OUTLINE = 210,
    MENU_AOI_TOOL_FIRST = 211, // rectangle, zoom, pan, ellipse, irregular
    MENU_AOI_RECTANGLE = 211,
    MENU_AOI_ZOOM = 212,
    MENU_AOI_PAN = 213,
    MENU_AOI_ELLIPSE = 214,
    MENU_AOI_IRREGULAR = 215,
    MENU_AOI_TOOL_LAST = 215,
    MENU_AOI_MULTIPLE = 216,
    MENU_VIEW_SYNC = 217,
    MENU_AOI_MULTIPLE_SHOW = 950,
    MENU_AOI_MULTIPLE_APPEND = 951,
    MENU_AOI_MULTIPLE_LAST = 952,
    MENU_AOI_MANAGER = 1100,
    // Window
    MENU_WINDOW_TILE = 601,
    MENU_WINDOW_CASCADE = 602,
    MENU_WINDOW_ARRANGE_ICONS = 603,
    MENU_WINDOW_CLOSE_ALL = 604,
    MENU_WINDOW_NOTHING = 605,
    MENU_WINDOW_ITEM_FIRST = 606, // the image windows listed in the Window menu
    MENU_WINDOW_ITEM_LAST = 615,
    MENU_WINDOW_LIST = 616,
    MENU_WINDOW_NEXT = 657,
    MENU_WINDOW_OVERLAP = 658,
    MENU_WINDOW_PREVIOUS = 659,
    MENU_VIEW_HIDE_FRAME = 660,
    MENU_VIEW_TOOLS_TOOLBAR = 661,
    MENU_WINDOW_ACTIVATE = 662, // the MDI child holding the window in lParam
    MENU_WINDOW_CLOSE_TOOLS = 663,
    MENU_VIEW_MACRO_TOOLBAR = 664,
    MENU_VIEW_TOOLBAR_EDITOR = 665,
    MENU_MENU_CHOOSE = 667,
    MENU_VIEW_DARK_MODE = 668,
    MENU_MENU_EDITOR = 669,
    // Help
    MENU_HELP_INDEX = 701,
    MENU_HELP_KEYS = 702,
    MENU_HELP_CONTENTS = 703,
    MENU_HELP_ABOUT = 704,
    MENU_HELP_INFO_PAGE = 706,
    // Macro
    MENU_MACRO_DIALOG_OLD = 594, // the macro dialog's id in older menu files
    MENU_MACRO_RECORD = 750,
    MENU_MACRO_DIALOG = 751,
    MENU_VIEW_OUTPUT = 754,
    MENU_MACRO_EDIT = 755,
    MENU_MACRO_INSERT = 756,     // the popup of the macro insert commands
    MENU_MACRO_RUN_FIRST = 5000, // macro n + 1 of the current script
    MENU_MACRO_RUN_LAST = 5099,
    MENU_MACRO_OTHER_SEPARATOR = 5101,
    MENU_MACRO_OTHER = 5102, // the run dialog of all macros
    MENU_MACRO_INSERT_FIRST = 6000,
    MENU_MACRO_INSERT_LAST = 6100,
    // Paste placement and the status bar's frame buttons
    MENU_PASTE_PLACE_FIRST = 900,
    MENU_PASTE_PLACE_LAST = 910,
    MENU_FRAMES_APPLY_CURRENT = 1083,
    MENU_FRAMES_APPLY_RANGE = 1084,
    // Edit
    MENU_EDIT_UNDO_FIRST = 2001, // undo slot id - 2001
    MENU_EDIT_UNDO_LAST = 2021,
    MENU_EDIT_CUT = 3000,
    MENU_EDIT_COPY = 3001,
    MENU_EDIT_PASTE = 3002,
    MENU_EDIT_PASTE_NEW = 3003,
    MENU_EDIT_PREFERENCES = 3004,
    MENU_EDIT_IMAGE_INFO = 3005,
    MENU_EDIT_PASTE_OPTIONS = 3006,
    MENU_EDIT_OVERLAY_OPTIONS = 3008,
    MENU_EDIT_REPORT = 3009,
    MENU_FRAMES_CUT = 3100,
    MENU_FRAMES_COPY = 3101,
    MENU_FRAMES_DELETE = 3102,
    MENU_FRAMES_INSERT = 3103,
    MENU_FRAMES_APPEND = 3104,
    MENU_FRAMES_SUBSAMPLE = 3105,
    MENU_EDIT_IMAGE_SET = 3106,
    MENU_VIEW_SYNC_TOOLBAR = 3200, // the synchronise button
};

#endif
