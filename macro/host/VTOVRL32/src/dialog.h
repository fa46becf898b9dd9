// Dialogs that a running macro builds at run time: the records behind the
// VtDlg* exports, the reading of control descriptions, and the window that
// shows them.
//
//     SHORT dlg = VtDlgCreate("Settings");
//     VtDlgInsert(dlg, "check [auto] 8,8,80,10", "Automatic", "1");   // id 1
//     VtDlgInsert(dlg, "button [ok] 8,24,40,14", "OK", "");           // id 2
//     VtDlgShow(dlg, 1, &rect);      // modeless: a click runs the sub ok_click
//
// A record lives from VtDlgCreate until VtDlgDestroy (or, for a modeless
// dialog, until its window closes).  Control windows exist only while the
// dialog is shown; whatever the user left in them is stored back into the
// records when the window goes, so a modal dialog can still be read after it
// has closed.  Events reach the macro as calls of subs by name through the
// macro host, re-entrantly from the window procedure; a record is never
// touched through a pointer kept across such a call, only looked up again
// by its id.
#ifndef VTOVRL32_DIALOG_H
#define VTOVRL32_DIALOG_H

#include "vtsys/windows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vtovrl {

enum class ControlKind : int32_t {
    None = 0,
    Button = 1,
    Radio = 2,
    Check = 3,
    // 4 is not used
    Frame = 5,
    Text = 6,
    Int = 7,
    Float = 8,
    Label = 9,
    Scroll = 10,
    List = 11,
    Combo = 12,
    Memo = 13,
    SysMenu = 14,
    Timer = 15,
    ScrollText = 16,
};

constexpr int kMaxControls = 50;
constexpr size_t kMaxTitle = 100;
constexpr size_t kMaxName = 30;
constexpr size_t kMaxKindWord = 128;
constexpr size_t kMaxWord = 31;
constexpr DWORD kReadOnlyStyle = 0x800;
constexpr DWORD kGroupStyle = 0x20000;
constexpr double kLargestNumber = 1e9;

// What a description text says: "kind [name] options left,top,width,height".
struct ControlDescription {
    ControlKind kind = ControlKind::None;
    std::string name;
    DWORD style = 0;
    bool hasRect = false;
    int left = 0, top = 0, width = 0, height = 0;
};

// The kind of a keyword (any case); None when unknown.
ControlKind controlKind(const std::string& keyword);
// Reads a description; false when its first word names no kind.
bool parseDescription(const char* text, ControlDescription& out);
// The numbers of a values text separated by blanks or commas, held within
// +-kLargestNumber; a word that is no number counts as 0.
std::vector<double> parseNumbers(const char* text);
// The items of a list or combo caption joined by "@".
std::vector<std::string> listItems(const std::string& caption);
// The longest prefix of text that fits size - 1 bytes without cutting a
// UTF-8 sequence.
size_t fittingLength(const std::string& text, size_t size);

struct MacroDialogControl {
    HWND window = nullptr; // timer: its id while it runs
    uint32_t id = 0;
    ControlKind kind = ControlKind::None;
    int32_t textLimit = 0;
    DWORD style = 0;
    RECT rect {}; // pixels within the dialog (right and bottom inclusive)
    std::string text;
    std::string name;
    double minimum = 0.0, maximum = 0.0, value = 0.0; // timer: start (s), -, interval (s)
    int32_t state = 0;                                // check, selected index, scroll page, timer running
    int32_t link = 0;                                 // scroll bar <-> scroll text
};

struct MacroDialog {
    HWND window = nullptr;
    int16_t id = 0;
    int16_t mode = 0;
    HFONT font = nullptr;
    std::string title;
    std::string closeName;
    std::string pendingEvent;
    std::vector<MacroDialogControl> controls;
    int16_t waitId = 0;
    uint32_t result = 0;
    bool delivering = false;
    bool closePending = false;
    bool destroying = false;
    bool mouseEvents = false;
    bool consumeClick = false;
    int32_t clickX = 0, clickY = 0;
    int16_t clickDocument = 0;
};

// The record of an id; null when there is none.
MacroDialog* findDialog(int16_t id);
// The ids of all records, newest first.
std::vector<int16_t> dialogIds();

// The window side (dialog_window.cpp).
LONG showDialog(MacroDialog& dialog, int16_t mode, const RECT* rect);
// Raises NAME + suffix for the dialog (see raiseEvent in the window code).
void raiseEvent(int16_t dialogId, const std::string& event, bool click);
// Stops the timers, destroys control windows, the window and the font.
void destroyDialogWindows(MacroDialog& dialog);
int deliverImageClick(HWND window, WPARAM wParam, LPARAM lParam);
bool registerDialogClass();

// Seams for the tests: how an event's sub is run (VtMacroRun by default),
// and what answers a modal dialog while nobody is at the screen (by default
// the first push button ends it at once).
using SubRunner = std::function<void(const std::string& sub)>;
void setSubRunner(SubRunner runner);
void runSub(const std::string& sub);
using ModalResponder = std::function<void(HWND dialog)>;
void setModalResponder(ModalResponder responder);
const ModalResponder& modalResponder();
// Whether a modal dialog waits in the main program's loop: on a screen
// always; without one only when a test asks for it.
void setMainProgramWait(bool wait);
bool mainProgramWait();

struct OverlayState;

// What only the in-process tests reach (OverlayDialogTestEntries): the
// records, the readers of the texts, the seams and the shared state.
struct DialogTestEntries {
    MacroDialog* (*findDialog)(int16_t id);
    bool (*parseDescription)(const char* text, ControlDescription& out);
    std::vector<double> (*parseNumbers)(const char* text);
    std::vector<std::string> (*listItems)(const std::string& caption);
    size_t (*fittingLength)(const std::string& text, size_t size);
    void (*setSubRunner)(SubRunner runner);
    void (*setModalResponder)(ModalResponder responder);
    OverlayState& (*overlayState)();
    void (*ensureAttached)();
    bool (*anyDialog)();
    void (*setMainProgramWait)(bool wait);
};

} // namespace vtovrl

VT_EXPORT const vtovrl::DialogTestEntries* OverlayDialogTestEntries(void);

#endif
