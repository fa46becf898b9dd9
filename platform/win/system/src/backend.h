// Presentation backend: everything that would reach a real display.
//
// The window core keeps the window tree, geometry, text and update regions
// itself and tells the backend what changed.  Without a display the default
// backend ignores the notifications and waits on plain descriptors; a
// display backend (a later addition) draws the windows and pumps its own
// events inside waitForEvents, so one wait serves both.
#pragma once

#include "vtsys/commdlg.h"
#include "vtsys/winuser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtsys::backend {

// What a file dialog shows at this moment, as the backend that shows it
// knows it: the common dialog code answers the CDM_ messages from it.
class FileDialogView {
public:
    // The folder shown, without a final separator (empty: none).
    virtual std::string currentFolder() const = 0;
    // The names chosen in that folder (or typed in the name field), in
    // order; empty when there is none.
    virtual std::vector<std::string> selectedNames() const = 0;
    // CDM_SETCONTROLTEXT and CDM_HIDECONTROL for one of the file dialog's
    // own controls (IDOK, IDCANCEL, the kFileDlg ids below,
    // FILEDLG_TYPE_LIST): false when the id is none the backend maps.
    virtual bool setControlText(int id, const std::string& text) = 0;
    virtual bool hideControl(int id) = 0;

protected:
    ~FileDialogView() = default;
};

// Ids of file dialog controls a hook may name in CDM_ messages.
constexpr int kFileDlgTypeLabel = 1089;
constexpr int kFileDlgNameLabel = 1090;
constexpr int kFileDlgNameField = 1152;

// The window-layer side of one Open or Save As dialog, made by the common
// dialog code for every call.  With a hook procedure (OFN_ENABLEHOOK) or a
// template (OFN_ENABLETEMPLATE) it has a panel: `dialog` stands for the
// file dialog (a captionless popup that holds what the hook puts on the
// parent and the type list FILEDLG_TYPE_LIST), `hookDialog` is its child
// made from the template (or empty) whose dialog procedure calls the hook.
// The backend tells it what the user does; it lays the answer into the
// record and notifies the hook.
class FileDialogHook {
public:
    // Whether there is a panel to show (then start must be called first).
    virtual bool hasPanel() const = 0;
    // Makes both dialogs `width` pixels wide and sends WM_INITDIALOG and
    // CDN_INITDONE; then `dialog` is as large as the controls on it and on
    // `hookDialog` need.  False when the dialogs cannot be made.
    virtual bool start(int width) = 0;
    // The user entered another folder, changed the selection, or chose the
    // file type at a 1-based filter position: the hook hears
    // CDN_FOLDERCHANGE, CDN_SELCHANGE, CDN_TYPECHANGE (the last only when
    // the type differs from the current one; nFilterIndex and the type
    // list follow first).
    virtual void folderChanged() = 0;
    virtual void selectionChanged() = 0;
    virtual void typeChosen(DWORD filterIndex) = 0;
    // Lays `paths` into the record and sends CDN_FILEOK (also when they do
    // not fit the record: its buffer then holds the needed size): 1 to
    // close with the choice, 0 when the hook keeps the dialog open, -1 when
    // the call fails (CommDlgExtendedError says why).
    virtual int fileOk(const std::vector<std::string>& paths) = 0;
    HWND dialog = nullptr;
    HWND hookDialog = nullptr;
    // Set by the backend before start; null: the harness's state.
    FileDialogView* view = nullptr;

protected:
    ~FileDialogHook() = default;
};

class VTSYS_API Backend {
public:
    virtual ~Backend() = default;

    virtual bool isHeadless() const { return true; }

    virtual void windowCreated(HWND) { }
    virtual void windowDestroyed(HWND) { }
    // Window rectangle in screen coordinates after a move or resize.
    virtual void windowMoved(HWND, const RECT&) { }
    virtual void windowShown(HWND, bool /*visible*/) { }
    virtual void windowTextChanged(HWND, const std::string&) { }
    virtual void windowEnabled(HWND, bool) { }
    virtual void windowActivated(HWND) { }
    virtual void focusChanged(HWND) { }
    // rect null: the whole client area.
    virtual void windowInvalidated(HWND, const RECT*) { }
    virtual void menuChanged(HWND) { }

    // Window contexts draw into the window's surface (see gdi_window.cpp);
    // a display backend calls these and shows the surface on release.
    virtual HDC getDC(HWND, bool wholeWindow);
    virtual int releaseDC(HWND, HDC);
    // Clips the paint context to the part being painted.
    virtual void beginPaint(HWND, PAINTSTRUCT&);
    virtual void endPaint(HWND, const PAINTSTRUCT&) { }

    virtual void cursorChanged(HCURSOR) { }
    virtual void beep(UINT) { }
    virtual void flash(HWND, bool) { }

    // Blocks until one of the descriptors is readable, the backend has
    // events of its own, or timeoutMs passes (-1: no limit).  Returns the
    // number of readable descriptors (as poll does), 0 on timeout.
    virtual int waitForEvents(const int* fds, int count, int timeoutMs);

    // A common Open (save false) or Save As dialog.  Returns -1 when the
    // backend does not show file dialogs (the harness answers then), 0 when
    // the user cancelled, 1 when ofn holds the choice in the documented form
    // (see vtsys/commdlg.h).
    // `host` is the call's window-layer side: the backend sets host.view,
    // and when host.hasPanel() calls host.start with the width it gives the
    // panel and shows host.dialog in it; it reports the user's folder,
    // selection and type changes, and calls host.fileOk as the user
    // confirms (the dialog stays open when it answers 0, fails when it
    // answers -1).
    virtual int runFileDialog(OPENFILENAMEA& /*ofn*/, bool /*save*/, FileDialogHook& /*host*/) { return -1; }
    // The colour dialog, starting at `initial` with the 16 custom colours
    // of `custom`.  Returns -1 when the backend does not show it (the
    // harness answers then), 0 when the user cancelled, 1 with the choice
    // in `colour` and the custom colours as the user left them in `custom`.
    virtual int runColorDialog(
        HWND /*owner*/, COLORREF /*initial*/, DWORD /*flags*/, COLORREF& /*colour*/, COLORREF (&/*custom*/)[16])
    {
        return -1;
    }

    // Handles the display's pending events without waiting.  Called by
    // GetMessage and PeekMessage, so that every loop of the program (main
    // loop, modal dialogs, progress polling, tool loops) keeps the screen
    // alive.
    virtual void pumpEvents() { }

    // A message box shown on the screen: the IDxxx of the button chosen, 0
    // when the backend shows none (the harness answers then).
    virtual int messageBox(HWND /*owner*/, const std::string& /*text*/, const std::string& /*caption*/, UINT /*type*/)
    {
        return 0;
    }
    // Answers every box, file dialog and popup menu the backend shows now
    // as Escape would (a signal ends the program and nobody is there to
    // answer).  Without a display nothing is up.
    virtual void cancelModal() { }
    // A popup menu tracked on the screen at (x, y) in screen coordinates:
    // sets `shown` and returns the chosen id (0: dismissed).  Without a
    // display `shown` stays false and the harness answers.
    virtual UINT trackPopupMenu(HMENU, HWND /*owner*/, int /*x*/, int /*y*/, UINT /*flags*/, bool& shown)
    {
        shown = false;
        return 0;
    }

    // The dropped list of a combo box, shown on the screen under `below`
    // (the field of the combo box `combo`, screen coordinates) with `rows` visible rows:
    // sets `shown` and returns the index chosen with the mouse or Enter,
    // -1 when closed by Escape or a click elsewhere.  Without a display
    // `shown` stays false and the list stays a state of the control.
    virtual int trackDropList(HWND /*combo*/, const std::vector<std::string>& /*items*/, int /*current*/,
        const RECT& /*below*/, int /*width*/, int /*rows*/, bool& shown)
    {
        shown = false;
        return -1;
    }

    // The desktop's clipboard.  The system layer's clipboard stays the
    // store of record (clipboard.cpp); a backend mirrors the formats it can
    // carry to and from the clipboard other programs see, as the bytes of
    // the global memory blocks: a display backend the desktop's, this
    // headless one the clipboard the session's headless processes share
    // (clipboard_session.h).
    struct ClipboardItem {
        UINT format = 0;
        std::vector<unsigned char> bytes;
    };
    // Whether the format travels to other programs (private and GDI formats
    // never do: they hold handles of this process).
    virtual bool clipboardCarries(UINT format) const;
    // This process took the clipboard: its contents in the carried formats
    // (possibly none) replace the shared ones.
    virtual void clipboardPublish(const std::vector<ClipboardItem>& items);
    // 0 while the shared clipboard holds what this process published last;
    // otherwise a number that changes with every new content another
    // program puts there.
    virtual uint64_t clipboardForeignSerial();
    // The formats that content offers, and the bytes of one of them (false
    // when it cannot be had).
    virtual std::vector<UINT> clipboardFormats();
    virtual bool clipboardFetch(UINT format, std::vector<unsigned char>& bytes);
};

// The active backend.  Chosen on first use: VISTREL_BACKEND=screen or
// =headless forces one; otherwise a display (DISPLAY or WAYLAND_DISPLAY)
// gives the screen backend, none the headless one.  The screen backend
// lives in libvtdisplay.so beside this library; when it cannot be loaded
// the headless backend is used and the reason goes to stderr.
VTSYS_API Backend& current();
// Replaces the backend; null restores the headless one.
VTSYS_API void install(std::unique_ptr<Backend> backend);
// Chooses by name ("screen", "headless", "auto") before first use, as a
// command-line option does; true when the choice was taken.
VTSYS_API bool select(const std::string& name);

// Whether the display server named by DISPLAY / WAYLAND_DISPLAY answers,
// checked before Qt's platform plugin would be loaded (that one ends the
// program when it cannot connect).  Each probe is bounded to about two
// seconds.  `why` tells what failed.
VTSYS_API bool x11Reachable(const std::string& display, std::string& why);
VTSYS_API bool waylandReachable(const std::string& display, std::string& why);
// Whether Qt's platform (QT_QPA_PLATFORM, or its own choice) will find its
// display server; platforms without one (offscreen, vnc) always will.
VTSYS_API bool screenReachable(std::string& why);

} // namespace vtsys::backend
