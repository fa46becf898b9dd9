// The numeric edit control "KSEDITWCLASS32".
//
// The control is a frame around a standard EDIT child: it keeps minimum,
// maximum, step and value, rewrites the edit's text whenever the value
// changes, and turns the edit's focus and change notifications into its
// own (4 editing starts, 3 value changed, 6 editing ended).  Typed values
// are taken as they come and only clamped when the edit ends, so a user can
// pass through out-of-range texts on the way to a valid one.
#include "ksedit.h"
#include "slider.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Extra window bytes: slot 0 holds window words 0 (caption width) and 2
// (spin size); offset 4 holds the control's state.
constexpr int kStateOffset = 4;
constexpr int kExtraBytes = kStateOffset + static_cast<int>(sizeof(LONG_PTR));
constexpr int kInnerEditId = 1;
constexpr UINT kDefaultTextLimit = 256;

struct KsEdit {
    HWND self = nullptr;
    HWND edit = nullptr;
    bool textMode = false;
    bool realMode = false;
    double minimum = 0.0;
    double maximum = 100000.0;
    double step = 1.0;
    double value = 0.0;
    UINT textLimit = kDefaultTextLimit;
    bool writing = false; // our own text change: no notification
    bool spinning = false;
};

KsEdit* stateOf(HWND hwnd)
{
    return reinterpret_cast<KsEdit*>(GetWindowLongPtr(hwnd, kStateOffset));
}

void notifyParent(const KsEdit& s, WORD code)
{
    HWND parent = GetParent(s.self);
    if (!parent)
        return;
    const int id = GetDlgCtrlID(s.self);
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(s.self));
}

std::string formatValue(const KsEdit& s)
{
    if (!s.realMode) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", s.value);
        return buf;
    }
    // Shortest text that reads back as the same double, independent of
    // the process locale.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, s.value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool parseNumber(const std::string& text, double& out)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    if (b < e && text[b] == '+')
        ++b;
    if (b == e)
        return false;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, v);
    if (ec != std::errc() || ptr != text.data() + e || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

std::string editText(const KsEdit& s)
{
    const int len = GetWindowTextLength(s.edit);
    std::string text(static_cast<size_t>(std::max(len, 0)) + 1, '\0');
    const int got = GetWindowText(s.edit, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

void setEditText(KsEdit& s, const std::string& text)
{
    s.writing = true;
    SetWindowText(s.edit, text.c_str());
    s.writing = false;
}

double normalized(const KsEdit& s, double v)
{
    return s.realMode ? v : std::floor(v);
}

void clampValue(KsEdit& s)
{
    s.value = std::clamp(s.value, s.minimum, s.maximum);
}

void writeValue(KsEdit& s)
{
    if (!s.textMode)
        setEditText(s, formatValue(s));
}

void layout(KsEdit& s)
{
    RECT rc {};
    GetClientRect(s.self, &rc);
    const int height = rc.bottom - rc.top;
    const int spin = std::clamp(height, 12, 32);
    const int caption = GetWindowWord(s.self, KSWW_CAPTIONWIDTH);
    SetWindowWord(s.self, KSWW_SPINSIZE, static_cast<WORD>(spin));
    const int editWidth = std::max(0, static_cast<int>(rc.right - rc.left) - caption - spin);
    if (s.edit)
        MoveWindow(s.edit, caption, 0, editWidth, height, FALSE);
}

// The value the user has in the edit, taken at the end of an edit.
void commitEdit(KsEdit& s)
{
    if (s.textMode)
        return;
    double typed = 0.0;
    if (parseNumber(editText(s), typed))
        s.value = normalized(s, typed);
    clampValue(s);
    writeValue(s);
}

LRESULT onCreate(HWND hwnd, const CREATESTRUCT* cs)
{
    auto* s = new KsEdit;
    s->self = hwnd;
    const LONG style = GetWindowLong(hwnd, GWL_STYLE);
    s->textMode = (style & KSES_TEXT) != 0;
    s->realMode = (style & KSES_REAL) != 0;
    SetWindowLongPtr(hwnd, kStateOffset, reinterpret_cast<LONG_PTR>(s));
    SetWindowWord(hwnd, KSWW_CAPTIONWIDTH, 0);
    const HINSTANCE module = cs ? cs->hInstance : nullptr;
    s->edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 0, 0, hwnd,
        vtHandleFromId<HMENU>(kInnerEditId), module, nullptr);
    if (!s->edit)
        return -1;
    SendMessage(s->edit, EM_LIMITTEXT, s->textLimit, 0);
    layout(*s);
    if (s->textMode)
        setEditText(*s, cs && cs->lpszName ? cs->lpszName : "");
    else
        writeValue(*s);
    return 0;
}

void onInnerCommand(KsEdit& s, WORD code)
{
    switch (code) {
    case EN_SETFOCUS:
        notifyParent(s, KSN_EDITSTART);
        break;
    case EN_CHANGE:
        if (s.writing)
            break;
        if (!s.textMode) {
            double typed = 0.0;
            if (parseNumber(editText(s), typed))
                s.value = normalized(s, typed);
        }
        notifyParent(s, KSN_CHANGED);
        break;
    case EN_KILLFOCUS:
        commitEdit(s);
        notifyParent(s, KSN_EDITEND);
        break;
    default:
        break;
    }
}

LRESULT onSpinDown(KsEdit& s, int x, int y)
{
    RECT rc {};
    GetClientRect(s.self, &rc);
    const int spin = GetWindowWord(s.self, KSWW_SPINSIZE);
    const int caption = GetWindowWord(s.self, KSWW_CAPTIONWIDTH);
    if (x <= caption || x >= rc.right || x < rc.right - spin)
        return 0;
    int direction = 0;
    if (y >= 0 && y < spin / 2)
        direction = 1;
    else if (y >= spin / 2 && y < 2 * (spin / 2))
        direction = -1;
    if (!direction || s.textMode)
        return 0;
    SetCapture(s.self);
    s.spinning = true;
    notifyParent(s, KSN_SPINPRESSED);
    s.value = normalized(s, s.value + direction * s.step);
    clampValue(s);
    writeValue(s);
    return 0;
}

LRESULT CALLBACK ksEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
        return onCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
    KsEdit* s = stateOf(hwnd);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    auto* number = reinterpret_cast<double*>(lParam);
    switch (msg) {
    case KSM_GETMIN:
        if (number)
            *number = s->minimum;
        return TRUE;
    case KSM_SETMIN:
        if (!number)
            return FALSE;
        s->minimum = s->realMode ? *number : std::floor(*number);
        if (s->maximum < s->minimum)
            s->maximum = s->minimum;
        clampValue(*s);
        writeValue(*s);
        return TRUE;
    case KSM_GETMAX:
        if (number)
            *number = s->maximum;
        return TRUE;
    case KSM_SETMAX:
        if (!number)
            return FALSE;
        s->maximum = s->realMode ? *number : std::ceil(*number);
        if (s->minimum > s->maximum)
            s->minimum = s->maximum;
        clampValue(*s);
        writeValue(*s);
        return TRUE;
    case KSM_GETVALUE:
        if (!lParam)
            return 0;
        if (s->textMode) {
            const size_t size = (wParam == 0 || wParam > 255) ? 256 : wParam;
            const std::string text = editText(*s);
            const size_t n = std::min(text.size(), size - 1);
            auto* out = reinterpret_cast<char*>(lParam);
            std::memcpy(out, text.data(), n);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        *number = s->value;
        return TRUE;
    case KSM_SETVALUE:
        if (!lParam)
            return FALSE;
        if (s->textMode) {
            setEditText(*s, reinterpret_cast<const char*>(lParam));
            return TRUE;
        }
        s->value = normalized(*s, *number);
        clampValue(*s);
        writeValue(*s);
        return TRUE;
    case KSM_GETSTEP:
        if (number)
            *number = s->step;
        return TRUE;
    case KSM_SETSTEP:
        if (number)
            s->step = *number;
        return TRUE;
    case KSM_SETSEL:
        return SendMessage(s->edit, EM_SETSEL, wParam, lParam);
    case KSM_SETLIMITTEXT:
        s->textLimit = static_cast<UINT>(wParam);
        SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case KSM_GETLIMITTEXT:
        return static_cast<LRESULT>(s->textLimit & 0xFFFF);
    case KSM_GETEDIT:
        return reinterpret_cast<LRESULT>(s->edit);
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == s->edit && s->edit) {
            onInnerCommand(*s, HIWORD(wParam));
            return 0;
        }
        break;
    case WM_SIZE:
        layout(*s);
        return 0;
    case WM_SETFOCUS:
        if (s->edit)
            SetFocus(s->edit);
        return 0;
    case WM_ENABLE:
        if (s->edit)
            EnableWindow(s->edit, static_cast<BOOL>(wParam));
        return 0;
    case WM_SETFONT:
        if (s->edit)
            SendMessage(s->edit, WM_SETFONT, wParam, lParam);
        return 0;
    case WM_SETTEXT:
        if (s->textMode) {
            setEditText(*s, lParam ? reinterpret_cast<const char*>(lParam) : "");
            return TRUE;
        }
        if (double v = 0.0; lParam && parseNumber(reinterpret_cast<const char*>(lParam), v)) {
            s->value = normalized(*s, v);
            clampValue(*s);
            writeValue(*s);
        }
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return SendMessage(s->edit, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
        return onSpinDown(*s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_LBUTTONUP:
        if (s->spinning) {
            s->spinning = false;
            ReleaseCapture();
            notifyParent(*s, KSN_CHANGED);
        }
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtr(hwnd, kStateOffset, 0);
        delete s;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registered when the library is loaded, so that dialog templates naming
// the class work in every program that links it.
__attribute__((constructor)) void registerAtLoad()
{
    LoadKSEdit();
    ksedit::registerSliderClass();
}

__attribute__((destructor)) void unregisterAtUnload()
{
    ksedit::unregisterSliderClass();
}

} // namespace

VT_EXPORT void LoadKSEdit(void)
{
    WNDCLASS wc {};
    if (GetClassInfo(nullptr, KSEDIT_CLASS, &wc))
        return;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = ksEditProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hInstance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&ksEditProc));
    wc.lpszClassName = KSEDIT_CLASS;
    RegisterClass(&wc);
}
