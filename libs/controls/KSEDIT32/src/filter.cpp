// The inner edit's keystroke filter and the text rules of a numeric field.
//
// Every change a user can make to the field (a typed character, Delete, a
// paste, an undo) goes through the edit's own procedure first and is then
// checked: a text that breaks the rules, or reads as a number too large for
// a double, is replaced by the last accepted text with a beep.  A text set
// from outside (WM_SETTEXT) is checked before it goes in.  So the field
// never holds "nan", "--1" or "1e999", and the value is always the number
// the field shows.
#include "ksedit_internal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace ksedit {

bool acceptable(const std::string& text, bool real)
{
    int dots = 0, exponents = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\0' || !std::strchr("+-0123456789.Ee", ch))
            return false;
        if (ch == '-' && i > 0 && text[i - 1] != 'e' && text[i - 1] != 'E')
            return false;
        if (ch == '.' && (!real || ++dots > 1))
            return false;
        if ((ch == 'e' || ch == 'E') && (!real || ++exponents > 1))
            return false;
    }
    return true;
}

bool readNumber(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec == std::errc::invalid_argument) {
        value = 0.0; // no number at all reads as 0
        return true;
    }
    if (ec != std::errc() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool validText(const Control& c, const std::string& text)
{
    double v = 0.0;
    return isText(c) || (acceptable(text, isReal(c)) && readNumber(text, v));
}

namespace {

LRESULT callEdit(const Control& c, HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return c.editProc ? CallWindowProc(c.editProc, edit, msg, wParam, lParam)
                      : DefWindowProc(edit, msg, wParam, lParam);
}

DWORD selectionStart(HWND edit)
{
    DWORD first = 0, last = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    return first;
}

// Lets the edit make a change, then keeps it only when the text is valid.
LRESULT filteredChange(Control& c, HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const DWORD caret = selectionStart(edit);
    const LRESULT result = callEdit(c, edit, msg, wParam, lParam);
    if (!IsWindow(edit))
        return result;
    const std::string text = fieldText(c);
    if (validText(c, text)) {
        c.acceptedText = text;
        return result;
    }
    setFieldText(c, c.acceptedText);
    SendMessage(edit, EM_SETSEL, caret, caret);
    beep();
    return result;
}

HWND dialogOf(const Control& c)
{
    HWND parent = GetParent(c.self);
    return parent ? parent : c.self;
}

// Enter: the typing ends when the value is in range.
void enterKey(Control& c)
{
    if (inRange(c, fieldText(c))) {
        endEditing(c);
        return;
    }
    beep();
    beep();
}

LRESULT keyDown(Control& c, HWND edit, WPARAM key, LPARAM lParam)
{
    if (c.editing) {
        switch (key) {
        case VK_TAB:
            SendMessage(dialogOf(c), WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            return 0;
        case VK_RETURN:
            enterKey(c);
            return 0;
        case VK_ESCAPE:
            setFieldText(c, c.startText);
            endEditing(c);
            return 0;
        default:
            break;
        }
    }
    if (key == VK_DELETE) {
        if (!c.editing)
            beginEditing(c);
        return filteredChange(c, edit, WM_KEYDOWN, key, lParam);
    }
    return callEdit(c, edit, WM_KEYDOWN, key, lParam);
}

LRESULT character(Control& c, HWND edit, WPARAM ch, LPARAM lParam)
{
    // Enter, Escape and Tab did their work as keys; their characters must
    // not start another round of typing.
    if (ch == '\r' || ch == '\n' || ch == 27 || ch == '\t')
        return 0;
    if (!isText(c) && (ch == kStepUp || ch == kStepDown)) {
        stepValue(c, ch == kStepUp ? 1 : -1);
        return 0;
    }
    if (!c.editing)
        beginEditing(c);
    c.tempStep = 0.0;
    return filteredChange(c, edit, WM_CHAR, ch, lParam);
}

void focusLost(Control& c)
{
    if (!c.editing)
        return;
    if (inRange(c, fieldText(c))) {
        endEditing(c);
        return;
    }
    PostMessage(dialogOf(c), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c.edit), TRUE);
    beep();
    beep();
}

} // namespace

} // namespace ksedit

using namespace ksedit;

VT_EXPORT LRESULT CALLBACK KsEditFilterProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Control* c = controlOf(GetParent(edit));
    if (!c || c->edit != edit)
        return DefWindowProc(edit, msg, wParam, lParam);
    switch (msg) {
    case WM_GETDLGCODE: {
        LRESULT code = callEdit(*c, edit, msg, wParam, lParam);
        if (c->editing)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_KEYDOWN:
        return keyDown(*c, edit, wParam, lParam);
    case WM_CHAR:
        return character(*c, edit, wParam, lParam);
    case WM_SETTEXT:
        if (!validText(*c, lParam ? reinterpret_cast<const char*>(lParam) : "")) {
            beep();
            return FALSE;
        }
        break;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
        if (!isText(*c))
            return filteredChange(*c, edit, msg, wParam, lParam);
        break;
    case WM_KILLFOCUS: {
        const LRESULT result = callEdit(*c, edit, msg, wParam, lParam);
        focusLost(*c);
        return result;
    }
    default:
        break;
    }
    return callEdit(*c, edit, msg, wParam, lParam);
}
