// The numeric edit and time-span controls of the property dialogs.
//
// The time-span field sits on a numeric edit in text style and takes over
// both of its windows: the control itself, for the clicks on its spin
// buttons, and its inner edit, so that nothing can be typed and the
// arrow keys move between and step the segments.  The inner edit finds its
// object through a window property rather than one program-wide pointer,
// so two time-span fields in one dialog each keep their own keys.
#include "ui/prop_controls.h"

#include "ksedit.h"
#include "vtbase/text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

// ---- CNumericEdit ---------------------------------------------------------

CNumericEdit::CNumericEdit(DWORD style)
    : m_style(style)
{
}

CNumericEdit::~CNumericEdit() = default; // the framework's window object destroys the window

bool CNumericEdit::Attach(HWND control)
{
    return subclassWindow(control);
}

bool CNumericEdit::hasWindow() const
{
    return m_hwnd && IsWindow(m_hwnd);
}

HWND CNumericEdit::innerEdit() const
{
    return reinterpret_cast<HWND>(sendMessage(KSM_GETEDIT));
}

void CNumericEdit::SetMinimum(double minimum)
{
    m_minimum = minimum;
    if (hasWindow())
        sendMessage(KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&m_minimum));
}

void CNumericEdit::SetMaximum(double maximum)
{
    m_maximum = maximum;
    if (hasWindow())
        sendMessage(KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&m_maximum));
}

void CNumericEdit::SetIncrement(double increment)
{
    m_increment = increment;
    if (hasWindow())
        sendMessage(KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&m_increment));
}

void CNumericEdit::SetValue(double value)
{
    m_value = value;
    if (hasWindow())
        sendMessage(KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&m_value));
}

void CNumericEdit::GetValue(double& value)
{
    if (hasWindow())
        sendMessage(KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&m_value));
    value = m_value;
}

void CNumericEdit::GetValue(int& value)
{
    double v = 0.0;
    GetValue(v);
    // Toward zero; a value beyond int (or not a number) stops at its end
    // instead of being undefined.
    if (std::isnan(v))
        value = 0;
    else if (v >= static_cast<double>(INT_MAX))
        value = INT_MAX;
    else if (v <= static_cast<double>(INT_MIN))
        value = INT_MIN;
    else
        value = static_cast<int>(v);
}

void CNumericEdit::SetTextLimit(int characters)
{
    if (hasWindow())
        sendMessage(KSM_SETLIMITTEXT, static_cast<WPARAM>(characters), 0);
}

void CNumericEdit::SetText(const std::string& text)
{
    m_text = text;
    if (!hasWindow())
        return;
    if (HWND edit = innerEdit())
        SetWindowText(edit, m_text.c_str());
}

void CNumericEdit::GetText(std::string& text)
{
    if (hasWindow()) {
        m_text.clear();
        if (HWND edit = innerEdit()) {
            const int length = GetWindowTextLength(edit);
            if (length > 0) {
                std::vector<char> buffer(static_cast<size_t>(length) + 1);
                const int got = GetWindowText(edit, buffer.data(), length + 1);
                m_text.assign(buffer.data(), static_cast<size_t>(std::max(got, 0)));
            }
        }
    }
    text = m_text;
}

void CNumericEdit::GetText(char* buffer, int length)
{
    if (!buffer || length <= 0)
        return;
    if (hasWindow()) {
        m_text.clear();
        if (HWND edit = innerEdit()) {
            std::vector<char> read(static_cast<size_t>(length) + 1, '\0');
            const int got = GetWindowText(edit, read.data(), length);
            m_text.assign(read.data(), static_cast<size_t>(std::clamp(got, 0, length - 1)));
        }
    }
    const size_t n = std::min(m_text.size(), static_cast<size_t>(length - 1));
    std::copy_n(m_text.data(), n, buffer);
    buffer[n] = '\0';
}

// ---- TimeSpan ---------------------------------------------------------------

TimeSpan TimeSpan::fromParts(
    uint64_t days, uint64_t hours, uint64_t minutes, uint64_t seconds, uint64_t milliseconds, uint64_t microseconds)
{
    const uint64_t us
        = (((((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds) * 1000) + microseconds;
    return TimeSpan(us * kTicksPerMicrosecond);
}

uint64_t TimeSpan::part(int segment) const
{
    switch (segment) {
    case kSegmentDays:
        return days();
    case kSegmentHours:
        return hours();
    case kSegmentMinutes:
        return minutes();
    case kSegmentSeconds:
        return seconds();
    case kSegmentMilliseconds:
        return milliseconds();
    case kSegmentMicroseconds:
        return microseconds();
    default:
        return 0;
    }
}

TimeSpan operator+(const TimeSpan& a, const TimeSpan& b)
{
    if (a.m_status == TimeSpan::Null || b.m_status == TimeSpan::Null)
        return TimeSpan(0, TimeSpan::Null);
    if (a.m_status == TimeSpan::Invalid || b.m_status == TimeSpan::Invalid)
        return TimeSpan(0, TimeSpan::Invalid);
    return TimeSpan(a.m_ticks + b.m_ticks);
}

TimeSpan& TimeSpan::operator+=(const TimeSpan& other)
{
    *this = *this + other;
    return *this;
}

bool operator<(const TimeSpan& a, const TimeSpan& b)
{
    return a.valid() && b.valid() && a.m_ticks < b.m_ticks;
}

bool operator>(const TimeSpan& a, const TimeSpan& b)
{
    return a.valid() && b.valid() && a.m_ticks > b.m_ticks;
}

// ---- The text of a time-span field ---------------------------------------------

namespace {

// One field of a format: its segment, digits and the character before it.
struct FormatPiece {
    int segment;
    int width;
    char separator; // 0 for the first piece
};

struct FormatRow {
    int count;
    FormatPiece pieces[4];
};

// The six formats, as the comment in the header draws them.
constexpr FormatRow kFormats[kTimeFormatCount] = {
    {4, {{kSegmentDays, 3, 0}, {kSegmentHours, 2, ':'}, {kSegmentMinutes, 2, ':'}, {kSegmentSeconds, 2, ':'}}},
    {3, {{kSegmentHours, 2, 0}, {kSegmentMinutes, 2, ':'}, {kSegmentSeconds, 2, ':'}}},
    {4, {{kSegmentHours, 2, 0}, {kSegmentMinutes, 2, ':'}, {kSegmentSeconds, 2, ':'}, {kSegmentMilliseconds, 3, '.'}}},
    {3, {{kSegmentMinutes, 2, 0}, {kSegmentSeconds, 2, ':'}, {kSegmentMilliseconds, 3, '.'}}},
    {4,
        {{kSegmentMinutes, 2, 0}, {kSegmentSeconds, 2, ':'}, {kSegmentMilliseconds, 3, ':'},
            {kSegmentMicroseconds, 3, '.'}}},
    {3, {{kSegmentSeconds, 2, 0}, {kSegmentMilliseconds, 3, ':'}, {kSegmentMicroseconds, 3, '.'}}},
};

bool validFormat(int format)
{
    return format >= 0 && format < kTimeFormatCount;
}

} // namespace

TimeSpanText formatTimeSpan(const TimeSpan& value, int format)
{
    TimeSpanText out;
    if (!validFormat(format))
        return out;
    const FormatRow& row = kFormats[format];
    out.first = row.pieces[0].segment;
    out.last = row.pieces[row.count - 1].segment;
    // The time-of-day formats have hours but no days: a day or more is
    // shown in front so that the hours (0-23) do not hide it.
    if (out.first == kSegmentHours && value.days() > 0)
        out.text = std::to_string(value.days()) + "d ";
    for (int i = 0; i < row.count; ++i) {
        const FormatPiece& piece = row.pieces[i];
        if (piece.separator)
            out.text += piece.separator;
        char digits[32];
        std::snprintf(
            digits, sizeof digits, "%0*llu", piece.width, static_cast<unsigned long long>(value.part(piece.segment)));
        SegmentRange& range = out.ranges[static_cast<size_t>(piece.segment)];
        range.start = static_cast<int>(out.text.size());
        out.text += digits;
        range.end = static_cast<int>(out.text.size());
    }
    return out;
}

uint64_t segmentMaximum(int segment)
{
    switch (segment) {
    case kSegmentHours:
        return 23;
    case kSegmentMinutes:
    case kSegmentSeconds:
        return 59;
    default:
        return 999;
    }
}

TimeSpan stepSegment(const TimeSpan& value, int segment, bool up, uint64_t step)
{
    if (segment < 0 || segment >= kSegmentCount)
        return value;
    const uint64_t top = segmentMaximum(segment);
    const uint64_t p = value.part(segment);
    const uint64_t stepped = up ? (p + step <= top ? p + step : 0) : (p >= step ? p - step : top);
    uint64_t parts[kSegmentCount];
    for (int s = 0; s < kSegmentCount; ++s)
        parts[s] = s == segment ? stepped : value.part(s);
    return TimeSpan::fromParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

// ---- The spin repeat -----------------------------------------------------------

void SpinRepeat::press(DWORD now)
{
    m_press = now;
    m_last = now;
    m_wait = kFirstDelay;
    m_level = 0;
    m_multiplier = 1;
}

DWORD SpinRepeat::untilDue(DWORD now) const
{
    const DWORD elapsed = now - m_last;
    return elapsed > m_wait ? 1 : m_wait - elapsed + 1;
}

int SpinRepeat::repeat(DWORD now)
{
    const int last = static_cast<int>(kIntervals.size()) - 1;
    if (m_level == last)
        m_multiplier = 10;
    const int step = m_multiplier;
    if (m_level < last && now - m_press > kThresholds[static_cast<size_t>(m_level)])
        ++m_level;
    m_last = now;
    m_wait = kIntervals[static_cast<size_t>(m_level)];
    return step;
}

// ---- CTimeSpanEdit ---------------------------------------------------------

namespace {

// The inner edit's property naming its CTimeSpanEdit.
constexpr const char* kEditOwnerProp = "VtTimeSpanEdit";
// Distinct from the numeric edit's own repeat timer (1).
constexpr UINT_PTR kSpinTimer = 0x7453;

// The character boundary nearest to x in a single-line edit, measured with
// its font from the left of its text area (two pixels in, as the edit
// draws).  Used when the edit does not answer EM_CHARFROMPOS.
int measuredCharIndex(HWND edit, int x)
{
    const int length = GetWindowTextLength(edit);
    if (length <= 0)
        return 0;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    GetWindowText(edit, text.data(), length + 1);
    HDC dc = GetDC(edit);
    if (!dc)
        return 0;
    HGDIOBJ oldFont = nullptr;
    if (auto font = reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0)))
        oldFont = SelectObject(dc, font);
    const int target = x - 2;
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i <= length; ++i) {
        SIZE size {};
        GetTextExtentPoint32(dc, text.data(), i, &size);
        const int distance = std::abs(static_cast<int>(size.cx) - target);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    ReleaseDC(edit, dc);
    return best;
}

} // namespace

CTimeSpanEdit::CTimeSpanEdit(DWORD style)
    : m_style(style)
{
    SetFormat(1);
}

CTimeSpanEdit::~CTimeSpanEdit()
{
    if (m_spin != SpinNone && m_hwnd && IsWindow(m_hwnd)) {
        KillTimer(m_hwnd, kSpinTimer);
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
    }
    restoreEdit();
    // The framework's window object destroys the window.
}

BOOL CTimeSpanEdit::Attach(HWND item)
{
    if (!item || !IsWindow(item) || m_hwnd)
        return FALSE;
    char className[64] = {};
    GetClassName(item, className, sizeof className);
    if (!vtbase::equalNoCase(className, KSEDIT_CLASS))
        return FALSE;
    if (!subclassWindow(item))
        return FALSE;
    // The control's own filter takes only numbers; a duration is text.
    const LONG style = GetWindowLong(item, GWL_STYLE);
    if (!(style & KSES_TEXT))
        SetWindowLong(item, GWL_STYLE, style | KSES_TEXT);
    m_edit = reinterpret_cast<HWND>(sendMessage(KSM_GETEDIT));
    if (m_edit && !m_editProc) {
        SetProp(m_edit, kEditOwnerProp, reinterpret_cast<HANDLE>(this));
        m_editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTimeSpanEdit::innerEditProc)));
    }
    writeText();
    return TRUE;
}

void CTimeSpanEdit::SetFormat(int format)
{
    if (!validFormat(format))
        return;
    m_format = format;
    const TimeSpanText layout = formatTimeSpan(m_value, format);
    m_first = layout.first;
    m_last = layout.last;
    m_active = kSegmentNone;
    m_activeMaximum = 0;
    if (m_hwnd && IsWindow(m_hwnd))
        writeText();
}

void CTimeSpanEdit::SetLowerBound(const TimeSpan& bound)
{
    m_lower = bound;
    if (m_value < bound) {
        m_value = bound;
        if (m_hwnd && IsWindow(m_hwnd))
            writeText();
    }
}

void CTimeSpanEdit::SetUpperBound(const TimeSpan& bound)
{
    m_upper = bound;
    if (m_value > bound) {
        m_value = bound;
        if (m_hwnd && IsWindow(m_hwnd))
            writeText();
    }
}

void CTimeSpanEdit::SetValue(const TimeSpan& value)
{
    m_value = value;
    if (m_hwnd && IsWindow(m_hwnd))
        writeText();
}

SegmentRange CTimeSpanEdit::segmentRange(int segment) const
{
    if (segment < 0 || segment >= kSegmentCount)
        return {};
    return formatTimeSpan(m_value, m_format).ranges[static_cast<size_t>(segment)];
}

void CTimeSpanEdit::writeText()
{
    if (!m_edit)
        m_edit = reinterpret_cast<HWND>(sendMessage(KSM_GETEDIT));
    if (!m_edit)
        return;
    const TimeSpanText t = formatTimeSpan(m_value, m_format);
    SetWindowText(m_edit, t.text.c_str());
    if (m_active != kSegmentNone) {
        const SegmentRange r = t.ranges[static_cast<size_t>(m_active)];
        if (r.start >= 0)
            SendMessage(m_edit, EM_SETSEL, static_cast<WPARAM>(r.start), r.end);
    }
}

void CTimeSpanEdit::selectAt(int charIndex)
{
    const TimeSpanText t = formatTimeSpan(m_value, m_format);
    for (int s = m_first; s <= m_last; ++s) {
        const SegmentRange r = t.ranges[static_cast<size_t>(s)];
        if (r.start <= charIndex && charIndex <= r.end) {
            m_active = s;
            m_activeMaximum = segmentMaximum(s);
            break;
        }
    }
    writeText();
}

void CTimeSpanEdit::step(bool up)
{
    if (m_active == kSegmentNone)
        return;
    const int multiplier = m_spinRepeat.multiplier();
    const uint64_t s = m_spin != SpinNone && multiplier >= 2 ? static_cast<uint64_t>(multiplier) : 1;
    m_value = stepSegment(m_value, m_active, up, s);
}

LRESULT CTimeSpanEdit::callEdit(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return m_editProc ? CallWindowProc(m_editProc, edit, msg, wParam, lParam)
                      : DefWindowProc(edit, msg, wParam, lParam);
}

LRESULT CALLBACK CTimeSpanEdit::innerEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<CTimeSpanEdit*>(GetProp(edit, kEditOwnerProp));
    if (!self || self->m_edit != edit)
        return DefWindowProc(edit, msg, wParam, lParam);
    return self->editMessage(edit, msg, wParam, lParam);
}

LRESULT CTimeSpanEdit::editMessage(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case EM_SETSEL:
        // A dialog selects a field's whole text when Tab reaches it.
        if (wParam == 0 && static_cast<int>(lParam) == -1)
            return 0;
        break;
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
        return 0;
    // Nothing else may change the text either: Delete and the clipboard.
    case WM_KEYDOWN:
        if (wParam == VK_DELETE)
            return 0;
        break;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
        return 0;
    case WM_LBUTTONDOWN: {
        const LRESULT result = callEdit(edit, msg, wParam, lParam);
        int index = LOWORD(SendMessage(edit, EM_CHARFROMPOS, 0, lParam));
        if (index == 0)
            index = measuredCharIndex(edit, GET_X_LPARAM(lParam));
        selectAt(index);
        return result;
    }
    case WM_KEYUP:
        switch (wParam) {
        case VK_LEFT:
            if (m_active != kSegmentNone && m_active - 1 >= m_first)
                --m_active;
            break;
        case VK_RIGHT:
            // With none active, Right takes the first segment of the format.
            if (m_active == kSegmentNone)
                m_active = m_first;
            else if (m_active + 1 <= m_last)
                ++m_active;
            break;
        case VK_UP:
        case VK_DOWN:
            step(wParam == VK_UP);
            break;
        default:
            return callEdit(edit, msg, wParam, lParam);
        }
        if (m_active != kSegmentNone)
            m_activeMaximum = segmentMaximum(m_active);
        writeText();
        return 0;
    case WM_NCDESTROY: {
        WNDPROC previous = m_editProc;
        RemoveProp(edit, kEditOwnerProp);
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        m_editProc = nullptr;
        m_edit = nullptr;
        return previous ? CallWindowProc(previous, edit, msg, wParam, lParam)
                        : DefWindowProc(edit, msg, wParam, lParam);
    }
    default:
        break;
    }
    return callEdit(edit, msg, wParam, lParam);
}

void CTimeSpanEdit::restoreEdit()
{
    if (!m_editProc)
        return;
    if (m_edit && IsWindow(m_edit)) {
        RemoveProp(m_edit, kEditOwnerProp);
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(m_edit, GWLP_WNDPROC)) == &CTimeSpanEdit::innerEditProc)
            SetWindowLongPtr(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_editProc));
    }
    m_editProc = nullptr;
}

LRESULT CTimeSpanEdit::spinDown(int x, int y)
{
    const int captionWidth = static_cast<int>(GetWindowWord(m_hwnd, KSWW_CAPTIONWIDTH));
    const int half = static_cast<int>(GetWindowWord(m_hwnd, KSWW_BUTTONSIZE)) / 2;
    RECT client {};
    GetClientRect(m_hwnd, &client);
    if (half <= 0 || x < captionWidth + 1 || x >= client.right || y < 0 || y >= 2 * half)
        return 0;
    m_spin = y < half ? SpinUp : SpinDown;
    SetCapture(m_hwnd);
    const DWORD now = GetTickCount();
    m_spinRepeat.press(now);
    SendMessage(
        GetParent(m_hwnd), WM_COMMAND, MAKEWPARAM(dlgCtrlId(), kTimeSpanSpinPressed), reinterpret_cast<LPARAM>(m_hwnd));
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
    if (m_spin != SpinNone)
        SetTimer(m_hwnd, kSpinTimer, m_spinRepeat.untilDue(now), nullptr);
    return 0;
}

void CTimeSpanEdit::spinTimer()
{
    if (m_spin == SpinNone) {
        KillTimer(m_hwnd, kSpinTimer);
        return;
    }
    const DWORD now = GetTickCount();
    // The release may be on its way: no repeat once the button is up.
    if (m_spinRepeat.due(now) && GetKeyState(VK_LBUTTON) < 0) {
        m_spinRepeat.repeat(now);
        if (m_edit)
            SendMessage(m_edit, WM_KEYUP, m_spin == SpinUp ? VK_UP : VK_DOWN, kTimeSpanSpinKeyData);
    }
    if (m_spin != SpinNone && m_hwnd)
        SetTimer(m_hwnd, kSpinTimer, m_spinRepeat.untilDue(GetTickCount()), nullptr);
}

LRESULT CTimeSpanEdit::spinUp()
{
    if (m_spin == SpinNone)
        return 0;
    const int spin = m_spin;
    KillTimer(m_hwnd, kSpinTimer);
    if (GetCapture() == m_hwnd)
        ReleaseCapture();
    // The last step: a single click steps once.
    if (m_edit)
        SendMessage(m_edit, WM_KEYUP, spin == SpinUp ? VK_UP : VK_DOWN, kTimeSpanSpinKeyData);
    SendMessage(GetParent(m_hwnd), WM_COMMAND, MAKEWPARAM(dlgCtrlId(), kTimeSpanSpinReleased),
        reinterpret_cast<LPARAM>(m_hwnd));
    m_spin = SpinNone;
    InvalidateRect(m_hwnd, nullptr, FALSE);
    return 0;
}

void CTimeSpanEdit::endSpin()
{
    KillTimer(m_hwnd, kSpinTimer);
    m_spin = SpinNone;
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

LRESULT CTimeSpanEdit::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
    // The second press of a double click is a press as well.
    case WM_LBUTTONDBLCLK:
        if (m_spin != SpinNone)
            return 0;
        return spinDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_LBUTTONUP:
        return spinUp();
    case WM_TIMER:
        if (wParam == kSpinTimer) {
            spinTimer();
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // Another window took the mouse (not our own release in spinUp,
        // which lets go of the capture before its last step).
        if (m_spin != SpinNone && reinterpret_cast<HWND>(lParam) != m_hwnd && GetCapture() != m_hwnd
            && GetKeyState(VK_LBUTTON) < 0)
            endSpin();
        break;
    case WM_DESTROY:
        if (m_spin != SpinNone)
            endSpin();
        restoreEdit();
        break;
    default:
        break;
    }
    return appfw::Window::windowProc(msg, wParam, lParam);
}
