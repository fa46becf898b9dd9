// The main window and the image windows driven by macros: closing,
// arranging, placing, selecting and updating them.  Each command runs in
// the main program's process (see appcommands.h).
#include "appcommands.h"
#include "failure.h"
#include "capacity.h"
#include "state.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <cstdint>
#include <cstring>

namespace vtmcall {

// Carries window commands from a macro's process into the main program and performs them there.
// Each export passes its arguments to runInMainProgram, which has them packed into a MacroRequest
// and either served directly, when already in the main process, or sent by name. On the serving
// side serveAppCommand tries the window commands and then the control commands, and the helpers
// turn them into window messages. Both ways need the main window first: the remembered handle is
// used, and a search is made only when there is none. Results below 0 are failures, which
// runInMainProgram puts into words.
LONG preludeMainWindow(HWND* mainWindow)
{
    *mainWindow = knownMainWindow();
    if (!*mainWindow) {
        if (const LONG rc = findMainWindow(); rc != 0)
            return rc;
        *mainWindow = knownMainWindow();
    }
    return *mainWindow ? 0 : MCR_NO_MAIN_WINDOW;
}

namespace {

// Why a window, menu or control command failed, in words.
const char* appFailureReason(AppCommand command, LONG code)
{
    // Relies on the order of the AppCommand values: from kAppMenuSelect on they are menu and
    // control commands, for which the same codes mean something else. A window command numbered
    // after it would get the wrong words.
    const bool controls = command >= kAppMenuSelect;
    switch (code) {
    case MCR_NO_MAIN_WINDOW:
        return "the main program's window is not there";
    case -2:
        return controls ? "no such control or window" : nullptr;
    case -6:
        return controls ? "the menu item is disabled or the window is missing" : "no image window for it";
    case -7:
        return "an argument is out of range or a buffer the macro passed is too small";
    case -1000:
        return controls ? "no tool window is open" : nullptr;
    default:
        // A menu command that ran and failed (a save that could not be
        // written) answers its own code.
        return command == kAppMenuSelect ? "the menu command failed" : nullptr;
    }
}

LONG serveInMainProgram(AppCommand command, std::initializer_list<AppArg> args);

} // namespace

LONG runInMainProgram(AppCommand command, std::initializer_list<AppArg> args, const char* name)
{
    // The count is taken before the command runs, so a change afterwards shows that the failure
    // was already reported: with 4 before and 5 after, a negative result is passed on silently.
    const unsigned saidBefore = failuresSaid();
    const LONG result = serveInMainProgram(command, args);
    // A failure the program has said already (a menu command's) is not
    // said again.
    if (result < 0 && failuresSaid() != saidBefore)
        return result;
    return sayFailure(name, result, appFailureReason(command, result));
}

namespace {

LONG serveInMainProgram(AppCommand command, std::initializer_list<AppArg> args)
{
    HWND mainWindow = nullptr;
    if (const LONG rc = preludeMainWindow(&mainWindow); rc != 0)
        return rc;
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    CallerTexts texts;
    for (const AppArg& a : args) {
        // Arguments beyond MACRO_MAX_ARGS are left out, which keeps the writes to the three
        // parallel arrays in bounds.
        if (r.argCount == MACRO_MAX_ARGS)
            break;
        LONG_PTR value = a.value;
        // Only outputs with an address and a size are checked. A text that may be too long gets a
        // larger buffer and is judged by its real length later, while any other output must have
        // its full room now.
        if (value && a.size > 0 && (a.flags & MACRO_ARG_OUT)) {
            auto* p = reinterpret_cast<char*>(value);
            if (a.flags & MACRO_ARG_TEXT)
                value = reinterpret_cast<LONG_PTR>(texts.substitute(p, static_cast<size_t>(a.size)));
            else if (!callerHolds(p, static_cast<size_t>(a.size)))
                return MCR_DOES_NOT_FIT;
        }
        r.values[r.argCount] = value;
        r.flags[r.argCount] = a.flags;
        r.sizes[r.argCount] = a.size;
        ++r.argCount;
    }
    if (isMainProcess()) {
        // The answer stays 0 if neither handler takes the command. Serving directly avoids a
        // request from the main program to itself.
        LONG result = 0;
        serveAppCommand(mainWindow, command, &r, &result);
        return texts.deliver(result);
    }
    return texts.deliver(SendNamedRequest(&r, command, "MacroExecFunction", "VTMCALL32"));
}

} // namespace

// Marks the main program as running a macro while the message is handled. The answer to the first
// message is put back afterwards instead of a plain 0, so calls can nest: an inner call finds 1
// and restores 1, and only the outer one returns to 0.
LRESULT sendAsMacro(HWND mainWindow, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT previous = SendMessage(mainWindow, MSG_MACRO_RUNNING, 0, 1);
    const LRESULT result = SendMessage(window, message, wParam, lParam);
    SendMessage(mainWindow, MSG_MACRO_RUNNING, 0, previous);
    return result;
}

// The control commands are tried only when the window handler returns false. A handler must
// therefore return true for each command it knows, even one that failed, and report the failure
// through result.
bool serveAppCommand(HWND mainWindow, WORD command, const MacroRequest* request, LONG* result)
{
    return serveAppWindowCommand(mainWindow, command, request, result)
        || serveAppControlCommand(mainWindow, command, request, result);
}

} // namespace vtmcall

namespace {

using vtmcall::appArg;
using vtmcall::appRequest;
using vtmcall::docIdOf;
using vtmcall::integerArg;
using vtmcall::sendAsMacro;
using vtmcall::windowOfDocId;

HWND activeImageWindow(HWND mainWindow)
{
    return reinterpret_cast<HWND>(appRequest(mainWindow, REQ_ACTIVE_WINDOW, 0));
}

// The MDI frame of the active image window.
HWND activeImageFrame(HWND mainWindow)
{
    const HWND view = activeImageWindow(mainWindow);
    return view ? GetParent(view) : nullptr;
}

// Drops the answer of the message and reports 0, so a caller that needs the answer has to use
// sendAsMacro itself, as selectDoc does.
LONG command(HWND mainWindow, WPARAM id, LPARAM lParam = 0)
{
    sendAsMacro(mainWindow, mainWindow, WM_COMMAND, id, lParam);
    return 0;
}

// Arguments 1 and 2 are a position or a size, depending on the flag. With size true, 800 and 600
// become width and height, and the zero position is ignored because of SWP_NOMOVE.
void place(HWND window, const MacroRequest* r, bool size)
{
    const int a = integerArg(r, 1);
    const int b = integerArg(r, 2);
    const UINT keep = SWP_NOACTIVATE | SWP_NOZORDER | (size ? SWP_NOMOVE : SWP_NOSIZE);
    SetWindowPos(window, nullptr, size ? 0 : a, size ? 0 : b, size ? a : 0, size ? b : 0, keep);
}

// The main window counts as hidden when the hidden layout has made it more
// than 10 pixels wider and higher than the screen.
bool mainWindowHidden(HWND mainWindow)
{
    RECT rect {};
    GetWindowRect(mainWindow, &rect);
    // Both sides must exceed the limit: on a 1920 by 1080 screen, 1931 by 1091 counts as hidden,
    // 1930 by 1091 does not.
    return rect.right - rect.left > GetSystemMetrics(SM_CXSCREEN) + 10
        && rect.bottom - rect.top > GetSystemMetrics(SM_CYSCREEN) + 10;
}

LONG selectDoc(HWND mainWindow, const MacroRequest* r)
{
    const int doc = integerArg(r, 1);
    HWND window = nullptr;
    if (doc == -1 || doc == -2) {
        // Commands 657 and 659 choose the window themselves and answer with its handle, which is
        // needed below for the id.
        window = reinterpret_cast<HWND>(sendAsMacro(mainWindow, mainWindow, WM_COMMAND, doc == -1 ? 657 : 659, 0));
    } else {
        window = windowOfDocId(mainWindow, doc);
        if (!window)
            return MCR_NO_WINDOW;
        // Here the window is already known, so it is handed over in lParam.
        command(mainWindow, 662, reinterpret_cast<LPARAM>(window));
    }
    // The macro gets the id of the selected window as its result, which matters for -1 and -2,
    // where it did not name one.
    return docIdOf(mainWindow, window);
}

// The argument is a document id or one of three special values: -3 the active image window, -4 the
// same after sending it command 123, -5 all windows. An id without a window still sends the update
// command and answers 0.
LONG updateDoc(HWND mainWindow, const MacroRequest* r)
{
    const int doc = integerArg(r, 1);
    HWND window = nullptr;
    if (doc == -4 || doc == -3) {
        window = activeImageWindow(mainWindow);
        if (doc == -4 && window)
            sendAsMacro(mainWindow, window, WM_COMMAND, 123, 0);
    } else if (doc != -5) {
        window = windowOfDocId(mainWindow, doc);
    }
    // The main program keeps the argument as its update-all flag.
    MacroCommandArgs args {};
    args.argCount = 1;
    args.values[0] = doc == -5 ? 1 : 0;
    // The arguments lie on this stack, so the message must be sent, not posted: SendMessage
    // returns only after they have been used.
    SendMessage(mainWindow, MSG_MACRO_COMMAND, 3150, reinterpret_cast<LPARAM>(&args));
    if (window) {
        // UpdateWindow paints only what is marked invalid, so the whole window is marked first;
        // FALSE leaves the background unerased.
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
    return 0;
}

LONG docSysCommand(HWND mainWindow, WPARAM code)
{
    const HWND frame = activeImageFrame(mainWindow);
    // Restoring with no image window open counts as done, whereas maximizing and minimizing report
    // MCR_NO_WINDOW.
    if (!frame)
        return code == SC_RESTORE ? 0 : MCR_NO_WINDOW;
    sendAsMacro(mainWindow, frame, WM_SYSCOMMAND, code, 0);
    return 0;
}

} // namespace

bool vtmcall::serveAppWindowCommand(HWND mainWindow, WORD number, const MacroRequest* r, LONG* result)
{
    switch (number) {
    case kAppCloseAll:
        *result = command(mainWindow, 604);
        return true;
    case kAppExit:
        // Posted, so that this command can answer before the program starts to close. Sent, it
        // would close while the macro's request was still being served.
        PostMessage(mainWindow, WM_COMMAND, 111, 0);
        *result = 0;
        return true;
    case kAppMaximize:
    case kAppMinimize:
    case kAppRestore: {
        const WPARAM code = number == kAppMaximize ? SC_MAXIMIZE : number == kAppMinimize ? SC_MINIMIZE : SC_RESTORE;
        sendAsMacro(mainWindow, mainWindow, WM_SYSCOMMAND, code, 0);
        *result = 0;
        return true;
    }
    case kAppMove:
    case kAppSize:
        place(mainWindow, r, number == kAppSize);
        *result = 0;
        return true;
    case kAppArrange:
        switch (integerArg(r, 1)) {
        case 0:
            *result = command(mainWindow, 602);
            break;
        case 1:
            // The main program's own arrangement, as command 3110 does it.
            appRequest(mainWindow, REQ_ARRANGE, 0);
            *result = 0;
            break;
        case 2:
            *result = command(mainWindow, 658);
            break;
        // An unknown arrangement is ignored and still answers 0.
        default:
            *result = 0;
            break;
        }
        return true;
    case kAppSelectDoc:
        *result = selectDoc(mainWindow, r);
        return true;
    case kAppUpdateDoc:
        *result = updateDoc(mainWindow, r);
        return true;
    // Any non-zero argument asks for hiding. Asking to hide a window that is already hidden gives
    // true != true, so nothing is sent and repeated calls do not flip it back.
    case kAppHide:
        // Command 660 toggles the hidden layout: sent only when it changes
        // the state asked for.
        if ((integerArg(r, 1) != 0) != mainWindowHidden(mainWindow))
            command(mainWindow, 660);
        *result = 0;
        return true;
    case kAppCloseTools:
        *result = command(mainWindow, 663);
        return true;
    case kDocClose:
    case kDocCloseEx: {
        // Both forms need an active image window, even when the document to close is given by id.
        if (!activeImageWindow(mainWindow)) {
            *result = MCR_NO_WINDOW;
            return true;
        }
        // An id without a window closes nothing and still answers 0. The message goes to the frame
        // around the view, not to the view itself.
        const HWND view = number == kDocClose ? activeImageWindow(mainWindow) : windowOfDocId(mainWindow, appArg(r, 1));
        if (const HWND frame = view ? GetParent(view) : nullptr)
            sendAsMacro(mainWindow, frame, WM_CLOSE, 0, 0);
        *result = 0;
        return true;
    }
    case kDocMaximize:
        *result = docSysCommand(mainWindow, SC_MAXIMIZE);
        return true;
    case kDocMinimize:
        *result = activeImageWindow(mainWindow) ? docSysCommand(mainWindow, SC_MINIMIZE) : MCR_NO_WINDOW;
        return true;
    case kDocRestore:
        *result = docSysCommand(mainWindow, SC_RESTORE);
        return true;
    case kDocMove:
    case kDocSize: {
        const HWND frame = activeImageFrame(mainWindow);
        if (frame)
            place(frame, r, number == kDocSize);
        *result = frame ? 0 : MCR_NO_WINDOW;
        return true;
    }
    // Tells serveAppCommand that the number is not a window command, so that it goes on to the
    // control commands.
    default:
        return false;
    }
}

using vtmcall::appValue;
using vtmcall::runInMainProgram;

VT_EXPORT LONG VtAppCloseAll(void)
{
    return runInMainProgram(vtmcall::kAppCloseAll, {});
}
// A result of 0 means that the exit was requested, not that the program has ended.
VT_EXPORT LONG VtAppExit(void)
{
    return runInMainProgram(vtmcall::kAppExit, {});
}
VT_EXPORT LONG VtAppMaximize(void)
{
    return runInMainProgram(vtmcall::kAppMaximize, {});
}
VT_EXPORT LONG VtAppMinimize(void)
{
    return runInMainProgram(vtmcall::kAppMinimize, {});
}
VT_EXPORT LONG VtAppRestore(void)
{
    return runInMainProgram(vtmcall::kAppRestore, {});
}
// The order of the list fixes the argument numbers: x becomes argument 1 and y argument 2, as
// place reads them.
VT_EXPORT LONG VtAppMove(LONG x, LONG y)
{
    return runInMainProgram(vtmcall::kAppMove, {appValue(x), appValue(y)});
}
VT_EXPORT LONG VtAppSize(LONG width, LONG height)
{
    return runInMainProgram(vtmcall::kAppSize, {appValue(width), appValue(height)});
}
VT_EXPORT LONG VtAppArrange(LONG kind)
{
    return runInMainProgram(vtmcall::kAppArrange, {appValue(kind)});
}
// Answers the id of the selected document or a negative code, so success is not always 0.
VT_EXPORT LONG VtAppSelectDoc(LONG doc)
{
    return runInMainProgram(vtmcall::kAppSelectDoc, {appValue(doc)});
}
VT_EXPORT LONG VtAppUpdateDoc(LONG doc)
{
    return runInMainProgram(vtmcall::kAppUpdateDoc, {appValue(doc)});
}
VT_EXPORT LONG VtAppHide(LONG hide)
{
    return runInMainProgram(vtmcall::kAppHide, {appValue(hide)});
}
VT_EXPORT LONG VtAppCloseTools(void)
{
    return runInMainProgram(vtmcall::kAppCloseTools, {});
}
VT_EXPORT LONG VtDocClose(void)
{
    return runInMainProgram(vtmcall::kDocClose, {});
}
VT_EXPORT LONG VtDocCloseEx(LONG doc)
{
    return runInMainProgram(vtmcall::kDocCloseEx, {appValue(doc)});
}
VT_EXPORT LONG VtDocMaximize(void)
{
    return runInMainProgram(vtmcall::kDocMaximize, {});
}
VT_EXPORT LONG VtDocMinimize(void)
{
    return runInMainProgram(vtmcall::kDocMinimize, {});
}
VT_EXPORT LONG VtDocRestore(void)
{
    return runInMainProgram(vtmcall::kDocRestore, {});
}
VT_EXPORT LONG VtDocMove(LONG x, LONG y)
{
    return runInMainProgram(vtmcall::kDocMove, {appValue(x), appValue(y)});
}
VT_EXPORT LONG VtDocSize(LONG width, LONG height)
{
    return runInMainProgram(vtmcall::kDocSize, {appValue(width), appValue(height)});
}
