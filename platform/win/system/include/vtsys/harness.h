/*
 * Headless backend and test harness.
 *
 * Without a display the window tree lives in memory only.  A test (or a
 * scripted run with nobody at the screen) decides how modal dialogs and
 * message boxes are answered, reads what was shown, advances the clock that
 * drives timers and feeds synthetic mouse and keyboard input.
 *
 * Default answers, used when no responder is set: a message box returns its
 * default button (the first button unless MB_DEFBUTTON2/3 says otherwise);
 * a modal dialog is ended with its default push button's id (IDOK when
 * it has none), after WM_INITDIALOG has run.
 */
#ifndef VTSYS_HARNESS_H
#define VTSYS_HARNESS_H

#include "vtsys/wintypes.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace vtsys::harness {

struct ShownMessageBox {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;  // MB_ flags as passed
    int answer = 0; // the IDxxx value MessageBox returned
};

// Returns the button id to answer (IDOK, IDYES, ...); 0 takes the default.
using MessageBoxResponder = std::function<int(const ShownMessageBox&)>;
VTSYS_API void setMessageBoxResponder(MessageBoxResponder responder);
VTSYS_API const std::vector<ShownMessageBox>& shownMessageBoxes();
VTSYS_API void clearShownMessageBoxes();

// Called once a modal dialog (DialogBox... family) has been created and
// WM_INITDIALOG has run, from inside its modal loop.  The responder drives
// the dialog through messages and control ids and normally ends it (for
// example by clicking a button).  If the dialog is still open when the
// responder returns and the queue is empty, it is ended with the default
// answer.  Also called for every nested modal dialog.
using DialogResponder = std::function<void(HWND dialog)>;
VTSYS_API void setDialogResponder(DialogResponder responder);
// Titles of the modal dialogs shown so far, in order.
VTSYS_API const std::vector<std::string>& shownDialogs();
VTSYS_API void clearShownDialogs();

// The clock behind GetTickCount, GetMessageTime and timers.  By default it
// is the monotonic clock; a test switches to a manual clock and advances it.
VTSYS_API void useManualClock(bool manual);
VTSYS_API void advanceClock(DWORD milliseconds);

// Synthetic input, delivered as the system would: mouse messages to the
// window under the point (client coordinates of `window`), key messages to
// the focus window through the thread's message queue.  Key state follows
// (GetKeyState / GetAsyncKeyState).
VTSYS_API void mouseMove(HWND window, int x, int y, WPARAM keys = 0);
VTSYS_API void mouseDown(HWND window, int x, int y, int button = 0); // 0 left, 1 right, 2 middle
VTSYS_API void mouseUp(HWND window, int x, int y, int button = 0);
VTSYS_API void click(HWND window, int x, int y, int button = 0);
VTSYS_API void keyDown(UINT virtualKey);
VTSYS_API void keyUp(UINT virtualKey);
VTSYS_API void typeText(const std::string& text); // WM_KEYDOWN/WM_CHAR/WM_KEYUP per character

VTSYS_API void doubleClick(HWND window, int x, int y, int button = 0); // down, up, double-click, up

// What a press of a mouse button on `target` does before the press itself
// arrives, as the system does it: WM_MOUSEACTIVATE (with the hit-test code
// and the button message) to the target when it is a child window or its
// top-level window is not active, then the top-level window activated
// unless the answer says not to.  False when the answer eats the press.
// The synthetic presses above go through it; a screen's own handling of a
// press on a window's frame (caption, border) calls it with that hit code.
VTSYS_API bool mouseActivate(HWND target, int hitTest, UINT message);

// MessageBeep calls since the start or the last clearBeeps().
VTSYS_API unsigned beepCount();
VTSYS_API void clearBeeps();

// Runs the calling thread's queue until it is empty (no waiting).
VTSYS_API void pumpPending();

// Size of the screen (1280 x 1024 unless set: the screen backend sets the
// display's size); the work area and the full-screen metrics follow it (see
// vtsys/winuser.h).
VTSYS_API void setScreenSize(int width, int height);

// A menu choice as the user makes it: WM_COMMAND with the item id (high
// word 0, lParam 0) posted to the window.
VTSYS_API void chooseMenuItem(HWND window, UINT id);

// Answers TrackPopupMenu while nobody is at the screen: the id of the item
// chosen, 0 to dismiss the menu (also the default without a responder).
using PopupMenuResponder = std::function<UINT(HMENU menu)>;
VTSYS_API void setPopupMenuResponder(PopupMenuResponder responder);

// Bit depth of the screen as GetDeviceCaps(BITSPIXEL) of a screen context
// reports it: 32 unless set; 8 makes a palette screen (RC_PALETTE, 256
// entries of which 20 static), 4 a sixteen-colour screen.  Set it before
// windows draw: existing window surfaces are dropped.
VTSYS_API void setScreenBitDepth(int bits);

// What a window's client area shows: the colour of one pixel (CLR_INVALID
// outside or before anything was drawn), and the whole surface as 32-bit
// values 0x00RRGGBB, top row first.
VTSYS_API COLORREF readPixel(HWND window, int x, int y);
VTSYS_API bool windowImageBGRA(HWND window, std::vector<uint32_t>& pixels, int& width, int& height);

// Common file dialogs (GetOpenFileNameA / GetSaveFileNameA) while nobody is
// at the screen.  The responder sees what the dialog would show and answers
// with the chosen full paths; an empty answer is a cancel (also the default
// without a responder).  More than one path counts only for a dialog that
// allows multiple selection, and all of them must lie in one folder.
struct ShownFileDialog {
    HWND owner = nullptr;
    bool save = false;
    std::string title;
    std::string initialDir;
    std::string fileName;            // the initial name in lpstrFile
    std::vector<std::string> filter; // display text, pattern, display text, ...
    DWORD filterIndex = 0;
    DWORD flags = 0; // OFN_ flags as passed
    std::string defaultExtension;
    // With a hook procedure (OFN_ENABLEHOOK): the hidden file dialog and
    // the hook's child dialog, live only while the responder runs (it may
    // click a control, e.g. SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0)),
    // and the controls on either as they were after CDN_INITDONE, in the
    // order they were made.
    struct HookControl {
        int id = 0;
        std::string className; // as GetClassName gives it ("BUTTON")
        std::string text;
        bool checked = false;      // BM_GETCHECK of a button
        bool onHookDialog = false; // false: on the file dialog itself
    };
    HWND dialog = nullptr;
    HWND hookDialog = nullptr;
    std::vector<HookControl> hookControls;
    // What the user does before OK, callable while the responder runs (with
    // or without a hook): `select` chooses files (full paths in one folder;
    // a folder that differs from the one shown is entered first; a path
    // ending in a separator only enters its folder), as a click in the
    // list would, and the hook hears CDN_FOLDERCHANGE and CDN_SELCHANGE;
    // `chooseType` picks the file type at a 1-based filter position and the
    // hook hears CDN_TYPECHANGE.  The responder's answer is then still the
    // paths confirmed with OK; the type chosen last becomes nFilterIndex.
    std::function<void(const std::vector<std::string>& paths)> select;
    std::function<void(DWORD filterIndex)> chooseType;
};
using FileDialogResponder = std::function<std::vector<std::string>(const ShownFileDialog&)>;
VTSYS_API void setFileDialogResponder(FileDialogResponder responder);
VTSYS_API const std::vector<ShownFileDialog>& shownFileDialogs();
VTSYS_API void clearShownFileDialogs();

// The colour dialog (ChooseColorA) while nobody is at the screen.  The
// responder sees what the dialog would show; `colour` and `custom` come in
// as the dialog starts (the starting colour, the caller's custom colours)
// and it changes them as the user would.  It returns true for OK, false
// for Cancel (also the default without a responder).
struct ShownColorDialog {
    HWND owner = nullptr;
    COLORREF initial = 0; // rgbResult with CC_RGBINIT, else black
    DWORD flags = 0;      // CC_ flags as passed
    std::array<COLORREF, 16> custom {};
};
using ColorDialogResponder
    = std::function<bool(const ShownColorDialog& shown, COLORREF& colour, std::array<COLORREF, 16>& custom)>;
VTSYS_API void setColorDialogResponder(ColorDialogResponder responder);
VTSYS_API const std::vector<ShownColorDialog>& shownColorDialogs();
VTSYS_API void clearShownColorDialogs();

} // namespace vtsys::harness

#endif /* VTSYS_HARNESS_H */
