// The numeric edit control "KSEDITWCLASS32": its window procedure, its
// messages, the spin and OK/Cancel buttons under the mouse, and the class
// registration when the library is loaded.
//
// The spin auto-repeat runs on a window timer rather than a busy loop that
// polls the mouse: the dialog keeps painting while a button is held, and
// the repeat follows the clock that timers run on.
#include "ksedit_internal.h"
#include "slider.h"

#include "vtutil/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ksedit {

namespace {

// 42 extra bytes: words 0 (caption width) and 2 (button size), then the
// address of the control's state.
constexpr int kStateOffset = 4;
constexpr int kExtraBytes = 42;
// An address of 8 bytes takes bytes 4 to 11, clear of the two words before it.
static_assert(kStateOffset + sizeof(LONG_PTR) <= kExtraBytes);

} // namespace

// Null until create has stored the state and again once WM_NCDESTROY has cleared it; both window
// procedures then fall back to DefWindowProc.
Control* controlOf(HWND self)
{
    return self ? reinterpret_cast<Control*>(GetWindowLongPtr(self, kStateOffset)) : nullptr;
}

// Read from the window at each call, so a style changed at run time counts from the next use on.
DWORD styleOf(const Control& c)
{
    return static_cast<DWORD>(GetWindowLong(c.self, GWL_STYLE));
}

bool isText(const Control& c)
{
    return (styleOf(c) & KSES_TEXT) != 0;
}

bool isReal(const Control& c)
{
    return (styleOf(c) & KSES_REAL) != 0;
}

// The message is sent, not posted, so the parent's handler has run when this returns.
// beginEditing, endEditing and stepValue call it last, when their state is settled.
void notify(const Control& c, WORD code)
{
    HWND parent = GetParent(c.self);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c.self), code), reinterpret_cast<LPARAM>(c.self));
}

void beep()
{
    MessageBeep(0);
}

std::string formatValue(const Control& c, double value)
{
    char text[64] = "";
    if (!isReal(c)) {
        // The fraction is cut towards zero, so 2.9 shows as "2". -0.4 truncates to -0.0, and
        // adding 0.0 makes that a plain 0.
        std::snprintf(text, sizeof text, "%.0f", std::trunc(value) + 0.0); // + 0.0: never "-0"
        return text;
    }
    // The width follows the text limit, but its cap of 31 keeps it well below the 64 bytes of the
    // buffer.
    const int width = std::min<int>(c.textLimit + 1, 31);
    ftoa(value, text, static_cast<WORD>(width));
    if (std::strcmp(text, "ovf") == 0) // too wide for the field: as short as it gets
        std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The buffer has one byte more than the text for the terminator and is then cut to the count
// copied; an empty field gives an empty string.
std::string fieldText(const Control& c)
{
    const int length = GetWindowTextLength(c.edit);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    const int got = GetWindowText(c.edit, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

// Arrives at KsEditFilterProc as WM_SETTEXT, so a text that breaks the number rules is refused
// with a beep and the field keeps what it had.
void setFieldText(Control& c, const std::string& text)
{
    SetWindowText(c.edit, text.c_str());
}

bool fieldValue(const Control& c, double& value)
{
    const std::string text = fieldText(c);
    // The rules are checked before the reading because readNumber stops at the first character
    // that doesn't fit: alone it would read "12abc" as 12.
    if (validText(c, text) && readNumber(text, value))
        return true;
    // The last accepted text stands in for an unusable one. False means that neither could be
    // read, and value is then unchanged.
    return validText(c, c.acceptedText) && readNumber(c.acceptedText, value);
}

// Both limits belong to the range. An empty numeric field reads as 0, so it is out of range when
// the minimum is 1.
bool inRange(const Control& c, const std::string& text)
{
    if (isText(c))
        return true;
    double v = 0.0;
    return validText(c, text) && readNumber(text, v) && v >= c.minimum && v <= c.maximum;
}

void beginEditing(Control& c)
{
    if (c.editing)
        return;
    // Taken before the first change reaches the edit, so Escape can bring back startText. The
    // early return above keeps a second call from overwriting it with half-typed text.
    c.startText = c.acceptedText = fieldText(c);
    c.editing = true;
    // Must follow the change of c.editing, because buttonsWidth reads it to make room for OK and
    // Cancel.
    layout(c);
    InvalidateRect(c.self, nullptr, TRUE);
    notify(c, KSN_EDITSTART);
}

// Does not check the range itself: enterKey and focusLost do so before calling, while Escape and
// KSM_SETEDITING end the typing without a check.
void endEditing(Control& c)
{
    if (!c.editing)
        return;
    c.editing = false;
    // Drops the selection, leaves the caret at its end and scrolls the caret into view.
    DWORD first = 0, last = 0;
    SendMessage(c.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    SendMessage(c.edit, EM_SETSEL, last, last);
    SendMessage(c.edit, EM_SCROLLCARET, 0, 0);
    layout(c);
    InvalidateRect(c.self, nullptr, TRUE);
    notify(c, KSN_EDITEND);
}

// Direction is 1 or -1. On success the new text is shown and the parent told; otherwise the field
// stays as it is and the control beeps.
void stepValue(Control& c, int direction)
{
    double value = 0.0;
    if (!fieldValue(c, value)) {
        beep();
        return;
    }
    // A tempStep other than 0 takes the place of the increment; typing a character sets it back to
    // 0.
    const double step = c.tempStep != 0.0 ? c.tempStep : c.increment;
    // The range is checked on the number as it will be shown, so that a
    // step of 0.1 reaches a maximum of 0.3 despite binary rounding.
    const std::string text = formatValue(c, value + direction * step);
    double shown = 0.0;
    // A step past a limit is refused, not shortened: from 9 with a step of 5 and a maximum of 10
    // the value stays 9.
    if (!readNumber(text, shown) || !(shown >= c.minimum && shown <= c.maximum)) {
        beep();
        return;
    }
    setFieldText(c, text);
    // While typing, a later refused keystroke must fall back to the stepped number and not to the
    // one before it.
    if (c.editing)
        c.acceptedText = text;
    notify(c, KSN_STEPPED);
}

namespace {

// std::clamp needs the minimum not above the maximum, which setLimit keeps up. A whole-number
// field rounds down before clamping, so -2.5 becomes -3.
void showValue(Control& c, double value)
{
    value = std::clamp(isReal(c) ? value : std::floor(value), c.minimum, c.maximum);
    const std::string text = formatValue(c, value);
    setFieldText(c, text);
    c.acceptedText = text;
}

// After a limit changed: the shown value clamped into the range and shown again.
void reshow(Control& c)
{
    if (isText(c))
        return;
    double value = 0.0;
    // The minimum is shown when neither the field nor the last accepted text gives a number.
    if (!fieldValue(c, value))
        value = c.minimum;
    showValue(c, value);
}

// Null for a missing address, an infinity or a NaN; callers then leave the control unchanged.
const double* numberArg(LPARAM lParam)
{
    const auto* p = reinterpret_cast<const double*>(lParam);
    return p && std::isfinite(*p) ? p : nullptr;
}

// The number travels through the caller's address, so the result is 0 with or without one.
LRESULT putNumber(LPARAM lParam, double value)
{
    if (auto* p = reinterpret_cast<double*>(lParam))
        *p = value;
    return 0;
}

LRESULT getValue(const Control& c, WPARAM wParam, LPARAM lParam)
{
    if (!lParam)
        return 0;
    if (isText(c)) {
        // wParam is the size of the caller's buffer with the terminator. For 0 or more than 255 a
        // buffer of 256 bytes is assumed, so a caller passing 0 must supply that many. A size of 1
        // gives only the terminator.
        const size_t size = (wParam == 0 || wParam > 255) ? 256 : wParam;
        const std::string text = fieldText(c);
        const size_t n = std::min(text.size(), size - 1);
        auto* out = reinterpret_cast<char*>(lParam);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    double value = 0.0;
    // The number is not clamped, so during typing it can lie outside the limits.
    if (!fieldValue(c, value))
        value = c.minimum;
    return putNumber(lParam, value);
}

LRESULT setValue(Control& c, LPARAM lParam)
{
    if (isText(c)) {
        setFieldText(c, lParam ? reinterpret_cast<const char*>(lParam) : "");
        // Read back from the edit, so that acceptedText holds what the field really took.
        c.acceptedText = fieldText(c);
        return 0;
    }
    if (const double* v = numberArg(lParam))
        showValue(c, *v);
    return 0;
}

LRESULT setLimit(Control& c, UINT msg, LPARAM lParam)
{
    const double* v = numberArg(lParam);
    if (!v)
        return 0;
    // A whole-number field widens fractional limits: a minimum of 0.5 becomes 0 and a maximum of
    // 9.2 becomes 10. The other limit is moved along when the two would cross: with 5 to 10, a new
    // minimum of 20 makes both 20.
    if (msg == KSM_SETMIN) {
        c.minimum = isReal(c) ? *v : std::floor(*v);
        c.maximum = std::max(c.maximum, c.minimum);
    } else {
        c.maximum = isReal(c) ? *v : std::ceil(*v);
        c.minimum = std::min(c.minimum, c.maximum);
    }
    reshow(c);
    return 0;
}

void setEditingState(Control& c, bool on)
{
    if (on)
        beginEditing(c);
    else
        endEditing(c);
}

// ---- buttons under the mouse ------------------------------------------

WORD hitButton(const Control& c, int x, int y)
{
    RECT rc {};
    GetClientRect(c.self, &rc);
    const int w = rc.right;
    const int s = GetWindowWord(c.self, KSWW_BUTTONSIZE);
    const DWORD style = styleOf(c);
    // With w = 200 and s = 12, OK covers x from 176 to 187 and Cancel from 188 to 199. The height
    // is not tested for these two, but it is for the spin buttons below.
    if (c.editing && !(style & KSES_NOOKCANCEL)) {
        if (x >= w - 2 * s && x < w - s)
            return kOk;
        if (x >= w - s && x < w)
            return kCancel;
        return kNone;
    }
    // A text field has nothing to step, so its spin buttons take no clicks while it is being typed
    // in.
    if ((style & KSES_NOSPIN) || (c.editing && isText(c)))
        return kNone;
    if (x < w - s || x >= w || y < 0 || y >= s)
        return kNone;
    return y < s / 2 ? kUp : kDown;
}

// Intervals of the auto-repeat: the first step 300 + 200 ms after the
// press, then faster the longer the button is held.
UINT repeatInterval(DWORD heldFor)
{
    // Tested from the longest hold down, so the first match counts: 1000 ms gives 150, 1600 gives
    // 100 and 3200 gives 10.
    if (heldFor >= 3200)
        return 10;
    if (heldFor >= 2400)
        return 50;
    if (heldFor >= 1600)
        return 100;
    if (heldFor >= 800)
        return 150;
    return 200;
}

// The step goes to the inner edit as a character, where the filter turns it into stepValue,
// without starting the typing state.
void sendStep(Control& c, WORD button)
{
    if (!isText(c))
        SendMessage(c.edit, WM_CHAR, button == kUp ? kStepUp : kStepDown, 0);
}

LRESULT buttonDown(Control& c, int x, int y)
{
    const WORD button = hitButton(c, x, y);
    if (button == kNone)
        return 0;
    // With the mouse captured, the release arrives here even when it happens outside the control.
    SetCapture(c.self);
    c.pressed = button;
    InvalidateRect(c.self, nullptr, FALSE);
    SetFocus(c.edit);
    if (button == kUp || button == kDown) {
        notify(c, KSN_SPINPRESSED);
        // The timer makes its first step after half a second; a shorter click gets its single step
        // from buttonUp.
        c.pressTime = GetTickCount();
        SetTimer(c.self, kRepeatTimer, 300 + 200, nullptr);
    }
    return 0;
}

void repeat(Control& c)
{
    // KillTimer does not take back a WM_TIMER already queued, so one can still arrive after the
    // release.
    if (c.pressed != kUp && c.pressed != kDown) {
        KillTimer(c.self, kRepeatTimer);
        return;
    }
    sendStep(c, c.pressed);
    // Setting a timer with the same id replaces it, which is how the pace changes while the button
    // is held.
    SetTimer(c.self, kRepeatTimer, repeatInterval(GetTickCount() - c.pressTime), nullptr);
}

// The button that was pressed acts wherever the mouse is let go; the position is not tested again.
LRESULT buttonUp(Control& c)
{
    const WORD button = c.pressed;
    if (button == kNone)
        return 0;
    // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise be taken for an
    // abandoned press. The copy above still says what to do.
    c.pressed = kNone;
    KillTimer(c.self, kRepeatTimer);
    if (GetCapture() == c.self)
        ReleaseCapture();
    switch (button) {
    case kOk:
        // OK and Cancel take the path of the Enter and Escape keys, so OK on a value out of range
        // beeps and the typing goes on.
        SendMessage(c.edit, WM_KEYDOWN, VK_RETURN, 0);
        break;
    case kCancel:
        SendMessage(c.edit, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    default:
        // A spin button can be clicked during typing only with KSES_NOOKCANCEL. The typed number
        // is confirmed as by Enter before the step is sent.
        if (c.editing)
            SendMessage(c.edit, WM_KEYDOWN, VK_RETURN, 0);
        sendStep(c, button);
        notify(c, KSN_SPINRELEASED);
        break;
    }
    InvalidateRect(c.self, nullptr, FALSE);
    return 0;
}

// ---- life ---------------------------------------------------------------

LRESULT create(HWND hwnd, const CREATESTRUCT* cs)
{
    auto* c = new Control;
    c->self = hwnd;
    // Stored before the inner edit is made, since creating a child can already send messages to
    // this window. The window owns the state until WM_NCDESTROY deletes it.
    SetWindowLongPtr(hwnd, kStateOffset, reinterpret_cast<LONG_PTR>(c));
    SetWindowWord(hwnd, KSWW_CAPTIONWIDTH, 0);
    SetWindowWord(hwnd, KSWW_BUTTONSIZE, 0);
    acquireDitherBrushes();
    // A control created disabled needs its edit disabled too; later changes come through
    // WM_ENABLE.
    const DWORD disabled = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_DISABLED;
    c->edit = CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "",
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | ES_AUTOHSCROLL | disabled, 0, 0, 0, 0, hwnd,
        vtHandleFromId<HMENU>(KSEDIT_INNER_ID), cs ? cs->hInstance : nullptr, nullptr);
    // A result of -1 makes the window creation fail; the system then destroys the window, and the
    // destroy messages release the state and the brushes.
    if (!c->edit)
        return -1;
    SendMessage(c->edit, EM_LIMITTEXT, c->textLimit, 0);
    // The edit's own procedure is kept, because the filter passes messages on to it and destroy
    // puts it back.
    c->editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(c->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KsEditFilterProc)));
    layout(*c);
    return 0;
}

void destroy(Control& c)
{
    // A parent gets WM_DESTROY before its children do, so the edit still exists here and handles
    // its last messages without the filter.
    if (c.edit && c.editProc)
        SetWindowLongPtr(c.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c.editProc));
    c.editProc = nullptr;
    KillTimer(c.self, kRepeatTimer);
    if (c.pressed != kNone && GetCapture() == c.self)
        ReleaseCapture();
    c.pressed = kNone;
    freeButtons(c);
    // Balances the acquireDitherBrushes of create.
    releaseDitherBrushes();
}

// BeginPaint marks the area as painted; without it WM_PAINT would come again and again.
LRESULT paintMessage(Control& c)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(c.self, &ps);
    if (dc)
        paint(c, dc);
    EndPaint(c.self, &ps);
    return 0;
}

LRESULT messages(Control& c, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case KSM_GETMIN:
        return putNumber(lParam, c.minimum);
    case KSM_SETMIN:
    case KSM_SETMAX:
        return setLimit(c, msg, lParam);
    case KSM_GETMAX:
        return putNumber(lParam, c.maximum);
    case KSM_GETVALUE:
        return getValue(c, wParam, lParam);
    case KSM_SETVALUE:
        return setValue(c, lParam);
    case KSM_GETSTEP:
        return putNumber(lParam, c.increment);
    case KSM_SETSTEP:
        if (const double* v = numberArg(lParam))
            c.increment = *v;
        return 0;
    case KSM_SETSEL:
        SendMessage(c.edit, EM_SETSEL, wParam, lParam);
        return 0;
    case KSM_SETLIMITTEXT:
        // Larger limits are held at 65535; a bare cast would turn 70000 into 4464. The limit also
        // sets the width that formatValue allows a real number.
        c.textLimit = static_cast<WORD>(std::min<WPARAM>(wParam, 0xFFFF));
        SendMessage(c.edit, EM_LIMITTEXT, c.textLimit, 0);
        return 0;
    case KSM_GETLIMITTEXT:
        if (auto* out = reinterpret_cast<WORD*>(lParam))
            *out = c.textLimit;
        return c.textLimit;
    case KSM_GETEDIT:
        return reinterpret_cast<LRESULT>(c.edit);
    case KSM_SETEDITING:
        setEditingState(c, wParam != 0);
        return 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == c.edit)
            return 0; // the inner edit's own notifications stay here
        break;
    case WM_SIZE:
        layout(c);
        return 0;
    case WM_PAINT:
        return paintMessage(c);
    case WM_SETTEXT: {
        // The window's own text is the caption, not the field, so it goes to DefWindowProc and
        // only needs a redraw.
        const LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_SETFOCUS:
        // Typing belongs in the inner edit, so the control hands the focus straight on.
        SetFocus(c.edit);
        return 0;
    case WM_ENABLE:
        // The edit follows the control's state, and the redraw greys the caption and the spin
        // buttons.
        EnableWindow(c.edit, static_cast<BOOL>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        // The font stays the sender's: it is kept for the caption and never deleted here.
        c.font = reinterpret_cast<HFONT>(wParam);
        SendMessage(c.edit, WM_SETFONT, wParam, lParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c.font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return buttonDown(c, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_LBUTTONUP:
        return buttonUp(c);
    case WM_TIMER:
        if (wParam == kRepeatTimer) {
            repeat(c);
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // buttonUp has already cleared c.pressed when its own release gets here, so this catches
        // only a capture lost in mid-press. No final step is made.
        if (c.pressed != kNone && reinterpret_cast<HWND>(lParam) != hwnd) {
            // Another window took the mouse: the press is abandoned.
            c.pressed = kNone;
            KillTimer(hwnd, kRepeatTimer);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_DESTROY:
        destroy(c);
        return 0;
    case WM_NCDESTROY:
        // Cleared before the delete, so that controlOf gives null for a message that still
        // arrives. After the delete only hwnd may be used.
        SetWindowLongPtr(hwnd, kStateOffset, 0);
        delete &c;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool registerClass()
{
    WNDCLASS wc {};
    // A class already there counts as success, so LoadKSEdit may be called any number of times.
    if (GetClassInfo(nullptr, KSEDIT_CLASS, &wc))
        return true;
    // The global style lets other modules of the process create the control. The redraw styles
    // repaint all of it on a change of size, which the buttons need as they sit at the right edge.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = KsEditWndProc;
    wc.cbWndExtra = kExtraBytes;
    // The module that holds this code, found by address; unregisterAtUnload must name the same
    // one.
    wc.hInstance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&KsEditWndProc));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = KSEDIT_CLASS;
    return RegisterClass(&wc) != 0;
}

// Registered when the library is loaded, so that dialog templates naming
// the classes work in every program that links it.
__attribute__((constructor)) void registerAtLoad()
{
    // When this fails the slider class is not registered either.
    if (!registerClass()) {
        static const char kMessage[] = "ｸﾗｽ登録ｴﾗｰ"; // class registration error
        std::fprintf(stderr, "KSEDIT32: the window class %s could not be registered\n", KSEDIT_CLASS);
        MessageBox(nullptr, kMessage, KSEDIT_CLASS, MB_OK | MB_ICONWARNING);
        return;
    }
    registerSliderClass();
}

__attribute__((destructor)) void unregisterAtUnload()
{
    unregisterSliderClass();
    UnregisterClass(KSEDIT_CLASS, vtsysModuleFromAddress(reinterpret_cast<const void*>(&KsEditWndProc)));
}

} // namespace

} // namespace ksedit

using namespace ksedit;

VT_EXPORT LRESULT CALLBACK KsEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Handled before the lookup, as there is no state yet. Messages that come even earlier find
    // null and go to DefWindowProc.
    if (msg == WM_CREATE)
        return create(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
    Control* c = controlOf(hwnd);
    if (!c)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // The control's own messages name texts and records by address: those
    // of another process, whose addresses mean nothing here, are refused,
    // as the system's controls refuse them.
    if (msg >= WM_USER && vtsysMessageSenderProcess() != 0)
        return 0;
    return messages(*c, hwnd, msg, wParam, lParam);
}

VT_EXPORT void LoadKSEdit(void)
{
    // The classes are registered when the library is loaded; this only
    // puts them back should a caller have unregistered them.
    registerClass();
}
