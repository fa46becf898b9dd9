// The up-down control "msctls_updown32": two arrow buttons that step a
// position within a range, usually beside an edit (its buddy) that shows
// the position as text.
//
// The position is kept as a 32-bit value; the range may run either way
// (minimum above maximum), and the up arrow always moves towards the
// maximum.  With UDS_SETBUDDYINT the buddy's text is the authority: it is
// read before every step and by UDM_GETPOS, so that what the user typed
// is where the next click starts, and a text that is no number within the
// range is reported (high word of UDM_GETPOS) instead of being taken.
//
// With UDS_ARROWKEYS the buddy's procedure is replaced by one that hands
// the up and down keys to the control.  The buddy keeps its previous
// procedure in a window property; when someone replaced the buddy's
// procedure after us, ours stays in their chain and only forwards.
#include "control_internal.h"

#include "vtsys/winbase.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vtsys::controls {
namespace {

constexpr const char* kPrevProcProp = "VtUpDownPrevProc";
constexpr const char* kControlProp = "VtUpDownControl";
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 500;
constexpr UINT kRepeatMs = 100;

enum Arrow { kNoArrow = 0, kUpArrow = 1, kDownArrow = 2 };

struct UpDownState {
    // The documented range until set: 100 down to 0.
    int minimum = 100;
    int maximum = 0;
    int pos = 0;
    int base = 10;
    HWND buddy = nullptr;
    std::vector<UDACCEL> accel {{0, 1}, {2, 5}, {5, 20}};
    Arrow pressed = kNoArrow;
    DWORD pressedAt = 0;
};

int lowest(const UpDownState* s)
{
    return std::min(s->minimum, s->maximum);
}
int highest(const UpDownState* s)
{
    return std::max(s->minimum, s->maximum);
}
bool inRange(const UpDownState* s, int64_t v)
{
    return v >= lowest(s) && v <= highest(s);
}
int clampToRange(const UpDownState* s, int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, lowest(s), highest(s)));
}

std::string thousandsSeparator()
{
    char buffer[8] = {};
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, sizeof buffer) <= 0 || !buffer[0])
        return ",";
    return buffer;
}

// The position as the buddy shows it: signed decimal, grouped by three
// unless UDS_NOTHOUSANDS; hexadecimal as "0x" and at least four digits.
std::string formatPosition(HWND hwnd, const UpDownState* s)
{
    char digits[32];
    if (s->base == 16) {
        std::snprintf(digits, sizeof digits, "0x%04X", static_cast<unsigned>(s->pos));
        return digits;
    }
    std::snprintf(digits, sizeof digits, "%d", s->pos);
    std::string text = digits;
    if (styleOf(hwnd) & UDS_NOTHOUSANDS)
        return text;
    const std::string sep = thousandsSeparator();
    const size_t first = text[0] == '-' ? 1 : 0;
    for (size_t at = text.size(); at > first + 3; at -= 3)
        text.insert(at - 3, sep);
    return text;
}

// A whole buddy text as a number of the control's base: separators of
// the locale and surrounding blanks are ignored; anything else (letters,
// an empty text, a value beyond 32 bits) is no number.
bool parsePosition(const UpDownState* s, std::string text, int64_t& value)
{
    const std::string sep = thousandsSeparator();
    if (s->base == 10 && !sep.empty())
        for (size_t at; (at = text.find(sep)) != std::string::npos;)
            text.erase(at, sep.size());
    size_t i = 0, end = text.size();
    while (i < end && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (s->base == 16 && end - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    if (i == end)
        return false;
    int64_t v = 0;
    for (; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (s->base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return false;
        v = v * s->base + digit;
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    // Hexadecimal texts are the 32-bit pattern of the value.
    if (s->base == 16 && !negative && v > INT32_MAX)
        v -= 0x100000000LL;
    value = negative ? -v : v;
    return value >= INT32_MIN && value <= INT32_MAX;
}

bool setsBuddyText(HWND hwnd, const UpDownState* s)
{
    return s->buddy && IsWindow(s->buddy) && (styleOf(hwnd) & UDS_SETBUDDYINT);
}

// Takes the position from the buddy's text; false (position kept) when
// there is no such buddy or its text is no number within the range.
bool readBuddy(HWND hwnd, UpDownState* s)
{
    if (!setsBuddyText(hwnd, s))
        return false;
    const int n = GetWindowTextLength(s->buddy);
    std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    text.resize(static_cast<size_t>(std::max(GetWindowText(s->buddy, text.data(), n + 1), 0)));
    int64_t v = 0;
    if (!parsePosition(s, text, v) || !inRange(s, v))
        return false;
    s->pos = static_cast<int>(v);
    return true;
}

void writeBuddy(HWND hwnd, const UpDownState* s)
{
    if (setsBuddyText(hwnd, s))
        SetWindowText(s->buddy, formatPosition(hwnd, s).c_str());
}

LRESULT CALLBACK buddyProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const auto prev = reinterpret_cast<WNDPROC>(GetProp(h, kPrevProcProp));
    const auto control = static_cast<HWND>(GetProp(h, kControlProp));
    const bool live = control && IsWindow(control);
    auto forward
        = [&] { return prev ? CallWindowProc(prev, h, msg, wParam, lParam) : DefWindowProc(h, msg, wParam, lParam); };
    switch (msg) {
    case WM_KEYDOWN:
        if (live && (wParam == VK_UP || wParam == VK_DOWN)) {
            SendMessage(control, WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        return forward() | (live ? DLGC_WANTARROWS : 0);
    case WM_NCDESTROY: {
        RemoveProp(h, kPrevProcProp);
        RemoveProp(h, kControlProp);
        if (prev && GetWindowLongPtr(h, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&buddyProc))
            SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
        return prev ? CallWindowProc(prev, h, msg, wParam, lParam) : DefWindowProc(h, msg, wParam, lParam);
    }
    default:
        break;
    }
    return forward();
}

void releaseBuddy(UpDownState* s)
{
    HWND b = s->buddy;
    s->buddy = nullptr;
    if (!b || !IsWindow(b) || !GetProp(b, kPrevProcProp))
        return;
    if (GetWindowLongPtr(b, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&buddyProc)) {
        SetWindowLongPtr(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetProp(b, kPrevProcProp)));
        RemoveProp(b, kPrevProcProp);
    }
    // Still in someone else's chain: ours only forwards from now on.
    RemoveProp(b, kControlProp);
}

// Beside the buddy, as tall as it; the buddy gives up the width.
void alignToBuddy(HWND hwnd, const UpDownState* s)
{
    const DWORD style = styleOf(hwnd);
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !s->buddy)
        return;
    HWND parent = GetParent(hwnd);
    RECT own, b;
    GetWindowRect(hwnd, &own);
    GetWindowRect(s->buddy, &b);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    int width = own.right - own.left;
    if (width <= 0)
        width = GetSystemMetrics(SM_CXVSCROLL);
    width = std::min<int>(width, std::max<int>(0, b.right - b.left));
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (style & UDS_ALIGNRIGHT) {
        SetWindowPos(s->buddy, nullptr, b.left, b.top, b.right - b.left - width, b.bottom - b.top, flags);
        SetWindowPos(hwnd, nullptr, b.right - width, b.top, width, b.bottom - b.top, flags);
    } else {
        SetWindowPos(s->buddy, nullptr, b.left + width, b.top, b.right - b.left - width, b.bottom - b.top, flags);
        SetWindowPos(hwnd, nullptr, b.left, b.top, width, b.bottom - b.top, flags);
    }
}

HWND setBuddy(HWND hwnd, UpDownState* s, HWND buddy)
{
    HWND previous = s->buddy;
    releaseBuddy(s);
    if (buddy && (!IsWindow(buddy) || buddy == hwnd))
        buddy = nullptr;
    s->buddy = buddy;
    if (buddy && (styleOf(hwnd) & UDS_ARROWKEYS) && !GetProp(buddy, kPrevProcProp)) {
        const LONG_PTR prev = SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&buddyProc));
        SetProp(buddy, kPrevProcProp, reinterpret_cast<HANDLE>(prev));
    }
    if (buddy && GetProp(buddy, kPrevProcProp))
        SetProp(buddy, kControlProp, hwnd);
    alignToBuddy(hwnd, s);
    return previous;
}

// Where a step of `delta` from the position lands: past an end it stops
// there, or goes on at the other end with UDS_WRAP.
int landing(HWND hwnd, const UpDownState* s, int64_t delta)
{
    const int64_t target = static_cast<int64_t>(s->pos) + delta;
    if (inRange(s, target))
        return static_cast<int>(target);
    if (styleOf(hwnd) & UDS_WRAP)
        return target > highest(s) ? lowest(s) : highest(s);
    return clampToRange(s, target);
}

int currentStep(const UpDownState* s)
{
    if (s->pressed == kNoArrow || s->accel.empty())
        return s->accel.empty() ? 1 : static_cast<int>(std::max<UINT>(1, s->accel.front().nInc));
    const DWORD heldSeconds = (GetTickCount() - s->pressedAt) / 1000;
    UINT step = std::max<UINT>(1, s->accel.front().nInc);
    for (const UDACCEL& a : s->accel)
        if (a.nSec <= heldSeconds)
            step = std::max<UINT>(1, a.nInc);
    return static_cast<int>(std::min<UINT>(step, 0x7FFFFFFF));
}

void sendScroll(HWND hwnd, WORD code, int pos)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, (styleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
            MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

// One step of the user's towards (up) or away from the maximum.  The
// parent may refuse it or change its size in UDN_DELTAPOS.
void userStep(HWND hwnd, UpDownState* s, bool up)
{
    readBuddy(hwnd, s);
    s->pos = clampToRange(s, s->pos);
    int64_t delta = currentStep(s);
    if (up != (s->maximum >= s->minimum))
        delta = -delta;
    if (landing(hwnd, s, delta) == s->pos)
        return;
    NMUPDOWN nm {};
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = s->pos;
    nm.iDelta = static_cast<int>(delta);
    HWND parent = GetParent(hwnd);
    if (parent && SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0)
        return;
    // The parent may have closed the dialog while answering.
    if (!IsWindow(hwnd) || stateOf<UpDownState>(hwnd) != s)
        return;
    const int moved = landing(hwnd, s, nm.iDelta);
    if (moved == s->pos)
        return;
    s->pos = moved;
    writeBuddy(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    sendScroll(hwnd, SB_THUMBPOSITION, moved);
}

Arrow arrowAt(HWND hwnd, LPARAM lParam)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (styleOf(hwnd) & UDS_HORZ)
        return GET_X_LPARAM(lParam) >= (rc.right - rc.left) / 2 ? kUpArrow : kDownArrow;
    return GET_Y_LPARAM(lParam) < (rc.bottom - rc.top) / 2 ? kUpArrow : kDownArrow;
}

void endPress(HWND hwnd, UpDownState* s, bool notify)
{
    if (s->pressed == kNoArrow)
        return;
    s->pressed = kNoArrow;
    KillTimer(hwnd, kRepeatTimer);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (notify)
        sendScroll(hwnd, SB_ENDSCROLL, s->pos);
}

Answer handleUpDown(HWND hwnd, UpDownState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        if (styleOf(hwnd) & UDS_AUTOBUDDY)
            setBuddy(hwnd, s, GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        endPress(hwnd, s, false);
        releaseBuddy(s);
        return 0;
    case UDM_SETRANGE:
        s->maximum = static_cast<SHORT>(LOWORD(lParam));
        s->minimum = static_cast<SHORT>(HIWORD(lParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(s->maximum), static_cast<WORD>(s->minimum));
    case UDM_SETRANGE32:
        s->minimum = static_cast<int>(wParam);
        s->maximum = static_cast<int>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s->minimum;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s->maximum;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int previous = s->pos;
        const int64_t wanted = msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam);
        s->pos = clampToRange(s, wanted);
        writeBuddy(hwnd, s);
        InvalidateRect(hwnd, nullptr, FALSE);
        return msg == UDM_SETPOS ? static_cast<LRESULT>(static_cast<WORD>(previous)) : previous;
    }
    case UDM_GETPOS: {
        const bool ok = readBuddy(hwnd, s);
        return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(s->pos), ok ? 0 : 1)));
    }
    case UDM_GETPOS32: {
        const bool ok = readBuddy(hwnd, s);
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
        return s->pos;
    }
    case UDM_SETBUDDY:
        return reinterpret_cast<LRESULT>(setBuddy(hwnd, s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s->buddy && IsWindow(s->buddy) ? s->buddy : nullptr);
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16)
            return 0;
        const int previous = s->base;
        s->base = static_cast<int>(wParam);
        if (previous != s->base)
            writeBuddy(hwnd, s);
        return previous;
    }
    case UDM_GETBASE:
        return s->base;
    case UDM_SETACCEL: {
        const auto* table = reinterpret_cast<const UDACCEL*>(lParam);
        if (!table || wParam == 0 || wParam > 1024)
            return FALSE;
        s->accel.assign(table, table + wParam);
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* out = reinterpret_cast<UDACCEL*>(lParam);
        const size_t n = std::min<size_t>(wParam, s->accel.size());
        for (size_t i = 0; out && i < n; ++i)
            out[i] = s->accel[i];
        return static_cast<LRESULT>(s->accel.size());
    }
    case UDM_VTGETPRESSED:
        return s->pressed;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (s->pressed != kNoArrow || !IsWindowEnabled(hwnd))
            return 0;
        s->pressed = arrowAt(hwnd, lParam);
        s->pressedAt = GetTickCount();
        SetCapture(hwnd);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
        InvalidateRect(hwnd, nullptr, FALSE);
        userStep(hwnd, s, s->pressed == kUpArrow);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && s->pressed != kNoArrow) {
            SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
            userStep(hwnd, s, s->pressed == kUpArrow);
        }
        return 0;
    case WM_LBUTTONUP:
        endPress(hwnd, s, true);
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd)
            endPress(hwnd, s, true);
        return 0;
    case WM_CANCELMODE:
        endPress(hwnd, s, true);
        return 0;
    case WM_KEYDOWN:
        if ((styleOf(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
            if (!IsWindowEnabled(hwnd))
                return 0;
            userStep(hwnd, s, wParam == VK_UP);
            // The parent may have closed the dialog while answering.
            if (IsWindow(hwnd) && stateOf<UpDownState>(hwnd) == s)
                sendScroll(hwnd, SB_ENDSCROLL, s->pos);
            return 0;
        }
        break;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    return std::nullopt;
}

} // namespace

extern const WNDPROC upDownProc = controlProc<UpDownState, handleUpDown>;

} // namespace vtsys::controls

VT_EXPORT HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE instance,
    HWND buddy, int upper, int lower, int pos)
{
    vtsys::controls::registerStandardClasses();
    HWND hwnd = CreateWindowEx(0, UPDOWN_CLASS, "", style, x, y, cx, cy, parent,
        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), instance, nullptr);
    if (!hwnd)
        return nullptr;
    SendMessage(hwnd, UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    if (buddy)
        SendMessage(hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessage(hwnd, UDM_SETPOS32, 0, pos);
    return hwnd;
}
