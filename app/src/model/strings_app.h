// The main program's string table and the two helpers every part uses to
// show its texts.
#ifndef VTWIN32_STRINGS_H
#define VTWIN32_STRINGS_H

#include "vtsys/windows.h"

#include <cstdarg>
#include <string>

// Registers the main program's string table (idempotent).
void RegisterAppStrings();

// Loads string `id` of the main program into one shared buffer of 160
// characters and returns it; the next call overwrites it.  Empty when the
// id is missing.
const char* LoadText(UINT id);

// Formats with printf rules (into 520 characters) and shows an error box
// with the application name as caption (through the model's port).
void ShowAppError(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats with printf rules into a text of any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextList(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Copies a menu text dropping each '&' (the character after it is kept),
// stopping at a tab or the end; a final "..." is removed.  Returns the
// number of lines (1 plus the line feeds).
int StripMenuText(const char* text, char* out, int outSize);

// Ids of the texts used by the main program core.
enum AppStringId : UINT {
    IDS_OLE_INIT_FAILED = 960,
    IDS_TOO_MANY_PARAMS = 13961,
    IDS_PARAMS_MAXIMUM = 13963,
    IDS_PARAMS_ONLY_ABOVE = 13964,
    IDS_PARAMS_OVERFLOW = 13965,
    IDS_NOT_ENOUGH_MEMORY = 30016,
    IDS_WELCOME = 30053,
    IDS_LOW_COLOURS_1 = 30077,
    IDS_LOW_COLOURS_2 = 30078,
    IDS_LOW_COLOURS_3 = 30079,
    IDS_LOW_COLOURS_4 = 30080,
    IDS_SCRIPT_SIZE_LIMIT = 30083,
    IDS_CONFIRM_RECORD = 30088,
    IDS_CANNOT_PASTE = 30131,
    IDS_PASTE_HINT = 30132,
    IDS_PASTE_NO_PREVIEW = 30133,
    IDS_PASTE_UNDO = 30134,
    IDS_PASTING = 30135,
    IDS_CHOOSE_FROM_MENU = 30136,
    IDS_CLOSE_DIALOGS_FIRST = 30138,
    IDS_ABOUT_ITEM = 30183,
    IDS_PLUGIN_LOAD_ERROR = 30184,
    IDS_PLUGIN_MISSING = 30185,
    IDS_PLUGIN_WRONG_WINDOWS = 30186,
    IDS_PLUGIN_LOAD_FAILED = 30187,
    IDS_PLUGIN_NOT_PROPER = 30204,
    IDS_UNKNOWN_CLIPBOARD_FORMAT = 30206,
    IDS_LOG_OPEN_FAILED = 61500,
    IDS_LOG_LOGIN = 61501,
    IDS_LOG_LOGOUT = 61502,
    IDS_LOG_SESSION_ENDED = 61541,
    IDS_LOG_SESSION_STARTED = 61543,
    IDS_IMAGE_WINDOWS_ITEM = 14052,
    IDS_RECORD_MACRO_ITEM = 61509,
    IDS_STOP_RECORDING_ITEM = 61510,
    IDS_INSTANCE_BUSY = 13990,
    IDS_BAD_MODULE_NAME = 13991,
    IDS_TOOL_NOT_INSTALLED = 13992,
    IDS_NOT_WHILE_MACRO_RUNS = 13993,
    IDS_SUBSAMPLED_TITLE = 14005,
    IDS_DELETE_FRAMES = 30191,
    IDS_CUT_FRAMES = 30192,
    IDS_CUT_ALL_RANGE_OFF = 30193,
    IDS_PASTE_FRAMES = 30195,
    IDS_APPEND_FRAMES = 30196,
    IDS_SAMPLING_FRAMES = 30197,
    IDS_CUT_ALL_FRAMES = 30199,
    IDS_DELETE_ALL_RANGE_OFF = 30200,
    IDS_DELETE_ALL_FRAMES = 30201,
    IDS_FRAME_RANGE_ON = 30202,
    IDS_FRAME_RANGE_OFF = 30203,
    IDS_SEQUENCE_EDIT_TEXT = 13100, // + command - 3100: 13100 to 13104
    IDS_COPY_ALL_RANGE_OFF = 13201,
    IDS_COPY_ALL_FRAMES = 13301,
    IDS_SEQUENCE_EDIT_TITLE = 13400, // + command - 3100: 13400 to 13404
    IDS_NOT_A_SEQUENCE = 13105,
    IDS_SUBSAMPLE_CAPTION = 13106,
    IDS_OVERLAY_UNDO = 14001,
    IDS_PLACE_PASTE_HINT = 61540,
};

#endif
