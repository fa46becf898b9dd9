// The main program's string table.
#include "model/strings_app.h"

#include "model/port.h"
#include "model/programinfo.h"
#include "model/state.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Pairs each id with its text. Many texts are printf formats, so a changed placeholder must still
// match the arguments passed by the code that formats it, and a literal percent sign in a format
// is written twice. LoadText offers a buffer of 160 bytes, so a text has to stay within 159
// characters to come through whole. In menu texts an ampersand marks the access key and a tab
// separates the shortcut; StripMenuText relies on both.
const VtStringEntry kStrings[] = {
    {IDS_OLE_INIT_FAILED, "The OLE libraries cannot be initialised. Check the version of the OLE libraries."},
    {IDS_TOO_MANY_PARAMS, "Too many parameters were passed to"},
    {IDS_PARAMS_MAXIMUM, "Maximum number of parameters:"},
    {IDS_PARAMS_ONLY_ABOVE, "Only the parameters up to that number are processed."},
    {IDS_PARAMS_OVERFLOW, " - parameter overflow"},
    {IDS_NOT_ENOUGH_MEMORY, "There is not enough memory to run %s."},
    {IDS_SUBSAMPLED_TITLE, "%s sub-sampling"},
    {IDS_DELETE_FRAMES, "Delete frames"},
    {IDS_CUT_FRAMES, "Cut frames"},
    {IDS_CUT_ALL_RANGE_OFF,
        "The multiple-frame button is not on, so all frames will be cut and the workspace closed. Continue?"},
    {IDS_PASTE_FRAMES, "Paste frames"},
    {IDS_APPEND_FRAMES, "Append frames"},
    {IDS_SAMPLING_FRAMES, "Sampling frames..."},
    {IDS_CUT_ALL_FRAMES, "All frames will be cut and the workspace closed. Continue?"},
    {IDS_DELETE_ALL_RANGE_OFF,
        "The multiple-frame button is not on, so all frames will be deleted and the workspace closed. Continue?"},
    {IDS_DELETE_ALL_FRAMES, "All frames will be deleted and the workspace closed. This cannot be undone. Continue?"},
    {IDS_FRAME_RANGE_ON, "The multiple-frame button is on."},
    {IDS_FRAME_RANGE_OFF, "The multiple-frame button is not on."},
    {13100, "Frames %ld to %ld will be cut and moved to the clipboard."},
    {13101, "Frames %ld to %ld will be copied to the clipboard."},
    {13102, "Frames %ld to %ld will be deleted. This can be undone."},
    {13103, "The clipboard frames will be pasted before frame %lu."},
    {13104, "The clipboard frames will be appended at the end of the sequence."},
    {IDS_COPY_ALL_RANGE_OFF, "The multiple-frame button is not on, so all frames will be copied to the clipboard."},
    {IDS_COPY_ALL_FRAMES, "All frames will be copied to the clipboard."},
    {13400, "Cut Frames"},
    {13401, "Copy Frames"},
    {13402, "Delete Frames"},
    {13403, "Paste Frames"},
    {13404, "Append Frames"},
    {IDS_NOT_A_SEQUENCE, "The active image must be a sequence of at least two frames."},
    {IDS_SUBSAMPLE_CAPTION, "Sub-sampling of Sequence"},
    {IDS_WELCOME, "Welcome to"},
    {IDS_LOW_COLOURS_1, "The display shows too few colours."},
    {IDS_LOW_COLOURS_2, "256 colours or more are recommended"},
    {IDS_LOW_COLOURS_3, " for the display of images."},
    {IDS_LOW_COLOURS_4, "\nThis message is not shown after the fifth time."},
    {IDS_SCRIPT_SIZE_LIMIT, "The script file has reached its size limit. Stop recording."},
    {IDS_CONFIRM_RECORD, "This is an arbitrary command. Record it?"},
    {IDS_CANNOT_PASTE, "The clipboard's contents cannot be pasted: no image on it can be read whole."},
    {IDS_UNKNOWN_CLIPBOARD_FORMAT, "The clipboard holds no image in a format the program knows."},
    {IDS_PASTE_HINT, "Drag the image to its place; the right mouse button or Enter pastes it, Esc cancels."},
    {IDS_PASTE_NO_PREVIEW, "The preview of the pasted image cannot be shown."},
    {IDS_PASTE_UNDO, "Paste"},
    {IDS_PASTING, "Pasting..."},
    {IDS_OVERLAY_UNDO, "Overlay"},
    {15000, "Closes the list"},
    {15001, "Activates the selected image window (a double click does the same)"},
    {15002, "Closes the selected image windows"},
    {15003, "Saves the selected image windows"},
    {15004, "The open image windows: select entries to close or save them"},
    {61514, "All pixels"},
    {61515, "Bright pixels only"},
    {61516, "Dark pixels only"},
    {IDS_PLACE_PASTE_HINT, "Drag the image to its place, then click the right mouse button or press Enter."},
    {IDS_CHOOSE_FROM_MENU, "Choose a command from the menu."},
    {IDS_CLOSE_DIALOGS_FIRST, "Close all dialogs before ending the program."},
    {IDS_ABOUT_ITEM, "&About %s..."},
    {IDS_PLUGIN_LOAD_ERROR, "Plug-in load error"},
    {IDS_PLUGIN_MISSING, "The plug-in module is missing or damaged. Check the installation of %s."},
    {IDS_PLUGIN_WRONG_WINDOWS, "The plug-in module does not support this version of the system (%s)."},
    {IDS_PLUGIN_LOAD_FAILED, "An error occurred while loading the plug-in module (%s)."},
    {IDS_PLUGIN_NOT_PROPER, "The plug-in module of this item is not a proper plug-in. Check the installation of %s."},
    {IDS_LOG_OPEN_FAILED, "The log file %s cannot be opened."},
    {IDS_LOG_LOGIN, "Program login time: %s"},
    {IDS_LOG_LOGOUT, "Program logout time: %s"},
    {IDS_LOG_SESSION_ENDED, "%s: the %s session was ended by user %s."},
    {IDS_LOG_SESSION_STARTED, "%s: a session of %s version %d.%d.%d.%d was started by user %s."},
    {IDS_INSTANCE_BUSY, "Another instance of %s is starting and did not answer in time. This start ends."},
    {IDS_BAD_MODULE_NAME, "The module name is not a plain file name of the program folder:"},
    {IDS_TOOL_NOT_INSTALLED, "This tool is not installed"},
    {IDS_NOT_WHILE_MACRO_RUNS, "Not available while a macro runs or waits at a breakpoint"},
    {14012, "Allocating the undo buffer..."},
    {30151, "Select the area of interest."},
    {30194, "(Redo)"},
    {61512, "&Undo\tCtrl+Z"},
    {IDS_RECORD_MACRO_ITEM, "&Record Macro"},
    {IDS_STOP_RECORDING_ITEM, "&Stop Recording"},
    {30011, "cm"},
    {30013, "In"},
    {30014, "Px"},
    {30110, "&Image"},
    {30111, "Image with &overlay"},
    {30112, "Image"},
    {30113, "Image with overlay"},
    {30120, "&Output text"},
    {30121, "The text of the output window"},
    {30165, "Zoom %d %%: the left button magnifies, Shift+left button reduces"},
    {30169, "Move the image with the left button held down"},
    {30173, "Width, height: %d,%d"},
    {30205, "Width, height: %s, %s"},
    {61551, "none"},
    {61552, "Image: %s  System: %s"},
    {61553, "none (pixels)"},
    {61544, "System information of %s"},
    {61545, "Application folder: %s"},
    {61546, "Application Settings (*.reg)|*.reg||"},
    {61548, "Operating system: %s"},
    {61549, "The settings cannot be saved to %s: %s"},
    {61550, "Physical memory: %u MB, available: %u MB, available page file: %u MB"},
    {14013, "unknown"},
    {13977, "Toolbar"},
    {13984, "The workflow toolbar script cannot be loaded."},
    {14003, "Drag the blue frame around the selected button to move it."},
    {14050, "Delete the set of areas of interest?"},
    {14051, "Multiple AOIs"},
    {30092, "Start recording a macro first."},
    {14052, "&Image windows..."},
    {14045, "Opening several images..."},
    {14049, "There is not enough memory to create the image workspace. Close other images or programs and try again."},
    {30021, "Save changes to %s?"},
    {30023, "Bilevel"},
    {30024, "8-bit Gray Scale"},
    {30025, "Palette Color"},
    {30026, "24-bit Full Color"},
    {30027, "12-bit Gray Scale"},
    {30028, "Floating Point"},
    {30029, "16-bit Gray Scale"},
    {30030, "12-bit Gray Scale"},
    {30031, "16-bit Gray Scale"},
    {30032, "Floating Point"},
    {61503, "36-bit Full Color"},
    {61504, "48-bit Full Color"},
    {30010, "inch"},
    {30040, "pixels"},
    {30041, "Dots / Inch:"},
    {30042, "Dots / cm:"},
    {30072, "The image width is not valid."},
    {30073, "The image height is not valid."},
    {30074, "The resolution must lie between 10 and 9999."},
    {30075, "overflow"},
    {30160, "%s, %s, %d x %d pixels"},
    {30161, "%s, %s, zoom %d%%"},
    {30178, "Reloading the image discards its changes. Continue?"},
    // The property editors.
    {20030, "The frames have time points. Choose the frames to set the times of."},
    {20051, "To apply to the frames selected in the sequence toolbar, press the multi-frame button first. Continue?"},
    {20052, "%lu frames remaining"},
    {20053, "The Z spacing matters for exact deconvolution and 3D rendering."},
    {20054,
        "The Z spacing matters for exact deconvolution and 3D rendering. The number of images per stack defines "
        "multi-dimensional images."},
    {20057,
        "The image is not part of an image set. The channel information can go to all frames or to the selected "
        "frames."},
    {20058,
        "The image is not part of an image set. The channel information can go to all frames or to the frames "
        "selected in the sequence toolbar."},
    {20059, "The frame is part of an image set. Choose the frames for the channel properties."},
    {20065, "Water"},
    {20066, "Air"},
    {20067, "Oil"},
    {20068, "Glycerine"},
    {20069, "User setting"},
    // The preference sheet and the macro buttons.
    {61505, "Preferences"},
    {14007, "%s settings folder"},
    {14008, "Shared documents of all users"},
    {14009, "My documents"},
    {14010,
        "Resetting keeps %s installed, but returns file paths and similar settings to their defaults. Reset the "
        "preferences?"},
    {14011, "Reset Preferences"},
    {30033, "None"},
    {61547, "Select the log file location"},
    {61554, "The log location changes to "},
    {61555, "The log location changed from "},
    {61556, "Image signatures are now left out of the log.\r\n"},
    {61557, "Image signatures are now recorded in the log.\r\n"},
    {61517, "The maximum number of macro buttons (%d) is exceeded. Delete a macro button first."},
    {61533, "The menu file %s cannot be opened.\r\nIt may not exist."},
    {61534, "The file %s cannot be deleted.\r\nIt may not exist or may be read-only."},
    {61535, "The file %s cannot be renamed to %s."},
    {61536, "The file %s cannot be opened for editing.\r\nIt may not exist or may be read-only."},
    {61590, "Macro buttons left out: %d. The menu item table is full (%d entries)."},
};

} // namespace

// Can be called any number of times; LoadText does so on each call, so no start-up step has to
// register the table before the first text is wanted.
void RegisterAppStrings()
{
    static std::once_flag once;
    // The address of the table serves as its key here and is the same address LoadText resolves to
    // a module, so the two must stay in step. call_once lets concurrent first callers wait until
    // the registration is complete.
    std::call_once(once, [] { vtsysRegisterStringTable(&kStrings, kStrings, std::size(kStrings)); });
}

// Returns a pointer into the one buffer of the model state, not a copy. Two calls within one
// argument list therefore give the same pointer, and both arguments show whichever text was loaded
// last. Copy the first text into a std::string before loading a second one.
const char* LoadText(UINT id)
{
    RegisterAppStrings();
    // The table is named by an address of this module.
    char* text = Model().loadedText;
    // Emptied first, so that an id whose load writes nothing gives an empty text instead of the
    // one loaded before.
    text[0] = 0;
    HMODULE self = vtsysModuleFromAddress(&kStrings);
    // The size is taken from the member array, because sizeof text would give the size of a
    // pointer. Without a module for the address, the lookup runs with a null instance.
    LoadString(self ? reinterpret_cast<HINSTANCE>(self) : nullptr, id, text, sizeof Model().loadedText);
    return text;
}

// Formats into a local buffer and shows the result with the program's name as title. Messages are
// cut after 519 characters; vsnprintf still ends them with a zero.
void ShowAppError(HWND owner, const char* format, ...)
{
    char text[520];
    va_list args;
    va_start(args, format);
    // The format may itself come from LoadText: it is used up here, before Ask runs, so a text
    // loaded later cannot change the message.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Ask(owner, {text, GetAppName(), MB_OK | MB_ICONEXCLAMATION});
}

// Turns a menu text into plain text and returns its number of lines. For example, "&Undo" followed
// by a tab and "Ctrl+Z" gives "Undo", and "&Image windows..." gives "Image windows", each with the
// result 1.
int StripMenuText(const char* text, char* out, int outSize)
{
    // Without room for even the terminator nothing is written, and 0 tells this apart from an
    // empty text, which counts as one line.
    if (!out || outSize <= 0)
        return 0;
    int lines = 1;
    int n = 0;
    // A null text is treated as empty. The tab ends the copy because what follows it is the
    // shortcut.
    for (const char* p = text ? text : ""; *p && *p != '\t'; ++p) {
        char c = *p;
        if (c == '&') {
            // An ampersand at the very end is dropped. Stepping over it would land on the
            // terminator, and the loop's own increment would then move past the end of the text.
            if (!p[1])
                break;
            // The character after the ampersand is taken as it stands, so a doubled ampersand
            // yields a single one.
            c = *++p;
        }
        // Counted before the check for room, so the result covers line breaks that no longer fit
        // into the output.
        if (c == '\n')
            ++lines;
        // Keeps the last byte free for the terminator. The loop goes on when the output is full,
        // because the line count still needs the rest of the text.
        if (n < outSize - 1)
            out[n++] = c;
    }
    out[n] = 0;
    // Works on the copy, after the shortcut has been removed, so dots that stood before the tab
    // are found too. The length test keeps the comparison from starting before the buffer; a text
    // of three dots alone becomes empty.
    if (n >= 3 && std::strcmp(out + n - 3, "...") == 0)
        out[n - 3] = 0;
    return lines;
}

// Formats in two passes, one to measure and one to write, so the result has no fixed length limit.
// The caller's list is used up by the first pass: afterwards the caller may only end it with
// va_end, as FormatText does.
std::string FormatTextList(const char* format, va_list args)
{
    va_list again;
    // The copy has to be made before the first pass, since a va_list cannot be read a second time
    // once vsnprintf has gone through it.
    va_copy(again, args);
    // With no buffer, vsnprintf only reports the length without the terminator: "%d x %d" with 640
    // and 480 gives 9. A negative result means a formatting error and ends, like a length of 0, in
    // an empty string.
    const int length = vsnprintf(nullptr, 0, format, args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size passed includes the terminator, which lands on the zero the string already keeps
    // behind its last character. With the plain size the last character of the text would be lost.
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// The result owns its characters, so it stays valid when LoadText is called again. The arguments
// must match the format in number and type, and a std::string has to be passed through c_str().
std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextList(format, args);
    va_end(args);
    return text;
}
