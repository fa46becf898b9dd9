// What a tool asks of the main program, written once for every tool: the
// application request, the list of image windows, a window's title, the
// recording and template states, recording a statement and the progress
// callback of a macro call.
//
// Every call names the main window it goes to; without a live main window a
// request answers 0 and nothing is recorded.
#ifndef KSPFX_HOST_H
#define KSPFX_HOST_H

#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pfx {

// Application request `code` with `argument` (a value or a record's address)
// to `mainWindow`: the main program's answer, 0 when the window is missing or
// gone.
VTSYS_API LRESULT Request(HWND mainWindow, UINT code, LPARAM argument = 0);
// The same with a record's address.
template<typename Record> LRESULT Request(HWND mainWindow, UINT code, Record* record)
{
    return Request(mainWindow, code, reinterpret_cast<LPARAM>(record));
}

// The same request posted: it reaches `mainWindow` after the call returns,
// once the thread's messages are dispatched, so the record `argument` names
// must outlive the call.  Posted rather than sent when the main program's
// answer may call the tool back (a notice it relays to every tool).  Whether
// it was queued: false when the window is missing or gone.
VTSYS_API bool Post(HWND mainWindow, UINT code, LPARAM argument = 0);

// The event a client procedure gets (flag 1) when the main program relays an
// application request it has served to the tools: wParam the request's code,
// lParam its record (the painting colours set: REQ_SET_FG_PAINT,
// REQ_SET_BG_PAINT).
inline constexpr UINT kRelayedRequest = MSG_APP_REQUEST;

// One image window of the program and the core image it shows.
struct ImageWindow {
    int32_t image = -1;
    HWND window = nullptr;
};

// How many image windows the program shows (REQ_LIST_IMAGES without a
// record).
VTSYS_API int ImageWindowCount(HWND mainWindow);
// Every image window in the program's order: the plain list
// (REQ_LIST_IMAGES, up to IMAGE_LIST_CAPACITY), and when the program has
// more, the whole list into arrays of the tool's (REQ_LIST_IMAGES_EX); when
// that is not answered, the plain list's first ones.
VTSYS_API std::vector<ImageWindow> ImageWindows(HWND mainWindow);
// The windows of ImageWindows alone.
VTSYS_API std::vector<HWND> ImageWindowHandles(HWND mainWindow);
// The active image window (REQ_ACTIVE_WINDOW), null when there is none.
VTSYS_API HWND ActiveWindow(HWND mainWindow);
// The core image of the active image window (REQ_ACTIVE_IMAGE) and the one
// `window` shows (REQ_WINDOW_IMAGE); -1 when there is none.
VTSYS_API int32_t ActiveImage(HWND mainWindow);
VTSYS_API int32_t WindowImage(HWND mainWindow, HWND window);
// The title the program shows for `window` (REQ_WINDOW_TEXT); empty when
// it has none.
VTSYS_API std::string WindowTitle(HWND mainWindow, HWND window);
// The zoom the program shows `window` at, in percent (REQ_WINDOW_ZOOM: a
// factor n > 0 gives n * 100, a reduction -n gives 100 / n); 100 without a
// window or an answer.
VTSYS_API int WindowZoomPercent(HWND mainWindow, HWND window);

// Whether a macro runs (REQ_MACRO_RUNNING): no one is there to answer a
// message box.
VTSYS_API bool MacroRunning(HWND mainWindow);

// At WM_ACTIVATE of a tool's window (`activation` its wParam): when the
// window was activated it becomes the program's front window
// (REQ_SET_FRONT_WINDOW) and `slot`, when the tool has one (>= 0), the
// active tool slot (REQ_SET_ACTIVE_SLOT).  Whether it was activated.
VTSYS_API bool TakeFrontWhenActivated(HWND mainWindow, HWND window, WPARAM activation, int slot);
// Whether the running macro runs in template mode (REQ_TEMPLATE_RUNNING):
// a command shows its settings in its dialog and lets the user decide.
VTSYS_API bool TemplateRunning(HWND mainWindow);

// Records one macro statement: MACRO_KIND_RESULT ("ret = " in front),
// MACRO_KIND_PLAIN (a line as it is) or MACRO_KIND_CONFIRM (recorded after
// the user confirms).  The main program's answer, 0 without a main window.
VTSYS_API LRESULT Record(HWND mainWindow, std::string_view statement, int kind = MACRO_KIND_RESULT);

// The progress callback a macro call hands over by address (null: none).
inline ProgressCallback ProgressOf(ProgressCallback* progress)
{
    return progress ? *progress : nullptr;
}

// The event TE_HELP_CONTEXT of a client procedure: the tool's help topic
// `context` into the answer whose address the program passed in lParam
// (none when it passed none).
inline void AnswerHelpContext(LPARAM answer, int context)
{
    if (answer)
        *reinterpret_cast<int*>(answer) = context;
}

// A message box owned by `owner`; while a macro runs (or without a main
// window) nobody is there to answer, so the text goes to standard error as
// "caption: text" and the answer is IDNO for a yes/no question, IDCANCEL
// otherwise.  A box over a modal dialog shown on the screen (not headless)
// is the user's even while a macro runs: the dialog a macro command opened
// for the user to choose in.
VTSYS_API int Message(HWND mainWindow, HWND owner, const std::string& caption, const std::string& text, UINT flags);

// One line to the user on the program's output window (the macro command
// VtOutput); in a headless run, or without a main window, on the error
// output as "Vistrel Prime: TEXT".  For what a tool must tell although no
// one asked (a window that could not be made, values that were lost).
VTSYS_API void SayOnOutput(HWND mainWindow, const std::string& text);

// Says on the error output why a macro command refused, in the words
// every library uses ("Vistrel Prime: COMMAND: WHY (CODE)"); answers `code`.
VTSYS_API LONG SayRefusal(const char* command, LONG code, const std::string& why);

// The file the user picks in the open (or, with `save`, the save) dialog
// over `owner`: starting in `folder` with `name` in the name field, the
// dialog's OFN_ `flags`, `extension` added to a name typed without one
// (null: none).  Empty when the user cancels.
VTSYS_API std::string AskFile(HWND owner, bool save, const char* filter, const char* folder, const char* title,
    DWORD flags, const std::string& name = {}, const char* extension = nullptr);

// An exported entry of another library of the program found by module
// name ("VTRPT32", "VTDATA32"), loading the library first when `load` and
// it is not loaded; null when the library or the entry is not there.
VTSYS_API void* EntryOf(const char* module, const char* entry, bool load = true);

} // namespace pfx

#endif // KSPFX_HOST_H
