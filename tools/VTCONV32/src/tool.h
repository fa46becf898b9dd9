// What the parts of the conversion tool share: the tool object, the macro
// argument block, the finishing of a new image, the tool's texts, and the
// entries by which the tool's front door (entry.cpp) hands each menu code
// and macro command to the part that serves it.  Requests and recording go
// through the tool kit (kspfx/host.h).
//
//   entry.cpp        the tool object's entries: the menu codes, the macro
//                    commands through the generated table, the client
//                    procedure and the exports of the print tool
//   tool.cpp         the shared helpers below
//   engine.cpp       the type conversion engine
//   convmacro.cpp    the type conversion macro commands (23025-23130)
//   convdialogs.cpp  the type conversion menu commands and their dialogs
//   rotate*.cpp      orientation and free rotation, the Rotate dialog
//   resize*.cpp      resizing, the Resize dialog, calibration carried along
//   strip*.cpp       test strips: commands, dialogs and the strip builder
#ifndef VTCONV32_TOOL_H
#define VTCONV32_TOOL_H

#include "corimg.h"
#include "vtutil/resources.h"
#include "kspfx/profile.h"
#include "kspfx/tool.h"
#include "vtmcall32.h"
#include "vtproto/toolproto.h"
#include "vtsys/wintypes.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>

namespace conv {

struct RotationState;

// The library's tool object: the menu codes, the events of the client
// procedure (the rotation dialog's), and the state of the rotation dialog
// and of the angle selection.
class ConvTool : public pfx::Tool {
public:
    ~ConvTool() override;
    int menu(const pfx::MenuCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    RotationState* rotation = nullptr; // while the rotation dialog or a command needs it
    int selectTenths = 900;            // the angle of the selection dialog, in tenths
    bool selectLeft = true;
};
ConvTool& Tool();

// The main program's argument block of a macro command; a missing
// argument reads as 0.
struct Args {
    const MacroCommandArgs* block;
    int count() const { return block ? std::clamp<int>(block->argCount, 0, MACRO_MAX_ARGS) : 0; }
    LONG_PTR at(int i) const { return i < count() ? block->values[i] : 0; }
    int i16(int i) const { return static_cast<SHORT>(at(i) & 0xFFFF); }
    int u16(int i) const { return static_cast<int>(at(i) & 0xFFFF); }
};

// Marks a new image changed and gives it the zoom and the properties of
// the active window's image.
void FinishNewImage(HWND app, CORIMG image);

// The tool's module, and its texts (each part registers its own string
// table with vtutil::StringTable; ids are the tool's resource ids).
HINSTANCE Module();
std::string Text(UINT id);

// A message box under the program's caption; while a macro runs nobody is
// there to answer, so the text goes to standard error and a question
// counts as No (Cancel for OK/Cancel).
int Message(HWND app, HWND owner, const std::string& text, UINT flags);

// Says why a macro command failed on standard error, as
// "Conversion: <command>: <why> (<code>)", and answers the code.
int SayFailure(const char* command, const char* why, int code);

// The user's profile the tool keeps its settings in (REQ_GET_PROFILE_PATH),
// empty without one.
using pfx::ProfilePath;
// The text of `window`'s caption, empty without a window.
std::string CaptionOf(HWND window);

// ---- The modal dialogs --------------------------------------------------
// What one of the tool's modal dialogs does itself, its record of type
// State kept by the dialog; ModalProcedure does the rest the same way for
// every dialog.  A null entry is not needed by the dialog.
template<typename State> struct ModalDialog {
    State* (*stateOf)(HWND dialog);
    // WM_INITDIALOG: the dialog's answer (TRUE when the dialog manager is
    // to give the first control the focus).
    INT_PTR (*initialise)(HWND dialog, LPARAM parameter);
    // A control other than OK and Cancel: the dialog's answer.
    INT_PTR (*command)(HWND dialog, State* s, int id, int code);
    // OK: whether the fields hold what the command may take.
    bool (*accept)(HWND dialog, State* s);
    // The dialog ended with `result` (1 OK, 0 Cancel); null: EndDialog.
    void (*end)(HWND dialog, State* s, INT_PTR result);
    // A spin stepped by `delta`: true when the dialog took the step itself.
    bool (*spin)(HWND dialog, State* s, int id, int delta);
    // WM_DESTROY.
    void (*destroyed)(HWND dialog);
    // Without its record the dialog answers no command and no spin.
    bool needsState;
    // The close box is Cancel.
    bool closeCancels;
};

// The state a dialog keeps in its DWLP_USER word (ModalDialog::stateOf).
template<typename State> State* DialogStateOf(HWND dialog)
{
    return reinterpret_cast<State*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// A new state for the dialog of a command, kept in the dialog's DWLP_USER
// word: its `record` the command's, passed by DialogBoxParam, else in the
// main window's extra window word at offset 4; its `app` the dialog's
// owner.  Null without a record or without memory.
template<typename State> State* AttachDialogState(HWND dialog, LPARAM parameter)
{
    using Record = std::remove_pointer_t<decltype(State::record)>;
    const HWND owner = GetWindow(dialog, GW_OWNER);
    Record* record = reinterpret_cast<Record*>(parameter);
    if (!record && owner)
        record = reinterpret_cast<Record*>(GetWindowLongPtr(owner, 4));
    if (!record)
        return nullptr;
    auto* s = new (std::nothrow) State;
    if (!s)
        return nullptr;
    s->record = record;
    s->app = owner;
    SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    return s;
}

// Frees the state AttachDialogState gave the dialog (ModalDialog::destroyed).
template<typename State> void FreeDialogState(HWND dialog)
{
    delete DialogStateOf<State>(dialog);
    SetWindowLongPtr(dialog, DWLP_USER, 0);
}

// The dialog procedure of every modal dialog of the tool: OK ends it with 1
// once the fields are accepted, Cancel with 0; a spin's step is the
// dialog's, the spin's own position staying where it is.
template<typename State>
INT_PTR ModalProcedure(const ModalDialog<State>& d, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto finish = [&](State* s, INT_PTR result) {
        if (d.end)
            d.end(dialog, s, result);
        else
            EndDialog(dialog, result);
    };
    switch (message) {
    case WM_INITDIALOG:
        return d.initialise(dialog, lParam);
    case WM_COMMAND: {
        State* s = d.stateOf ? d.stateOf(dialog) : nullptr;
        if (d.needsState && !s)
            return FALSE;
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
            if (id == IDCANCEL || !d.accept || d.accept(dialog, s))
                finish(s, id == IDOK ? 1 : 0);
            return TRUE;
        }
        return d.command ? d.command(dialog, s, id, HIWORD(wParam)) : FALSE;
    }
    case WM_NOTIFY: {
        State* s = d.stateOf ? d.stateOf(dialog) : nullptr;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!d.spin || (d.needsState && !s) || !header || header->code != UDN_DELTAPOS)
            return FALSE;
        const auto* step = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (!d.spin(dialog, s, static_cast<int>(header->idFrom), step->iDelta))
            return FALSE;
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_CLOSE:
        if (!d.closeCancels)
            return FALSE;
        finish(d.stateOf ? d.stateOf(dialog) : nullptr, 0);
        return TRUE;
    case WM_DESTROY:
        if (d.destroyed)
            d.destroyed(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- The parts' entries -------------------------------------------------
// Menu codes of InterfaceFunction: the area is the active image's, opened
// read-write and clipped to the area of interest (0 when none was given).
// Each answers the new image for the program to open, or a negative code.
int ConversionMenu(HINSTANCE instance, HWND app, UINT menuCommand, CORAREA area, int code, ProgressCallback progress);
int RotationMenu(HINSTANCE instance, HWND app, UINT menuCommand, CORAREA area, int code, ProgressCallback progress);
int ResizeMenu(HINSTANCE instance, HWND app, UINT menuCommand, CORAREA area, int code, ProgressCallback progress);
int TestStripMenu(HINSTANCE instance, HWND app, UINT menuCommand, CORAREA area, int code, ProgressCallback progress);

// Macro commands; each answers the command's result.  The conversion
// commands (23025-23130) are served in convmacro.cpp.
int OrientCommand(HWND app, const Args& args, ProgressCallback* progress);                 // 23210
int RotateCommand(HWND app, const Args& args, ProgressCallback* progress);                 // 23260
int ScaleCommand(HWND app, const Args& args, ProgressCallback* progress);                  // 23310
int TestStripCommand(HWND app, int command, const Args& args, ProgressCallback* progress); // 23320-23340
// The rotation dialog's events of the client procedure.
int RotationEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam);

} // namespace conv

#endif // VTCONV32_TOOL_H
