// Control bars, the status bar and the button tool bar.
#include "appfw/app.h"
#include "appfw/bars.h"

#include <algorithm>
#include <cstring>

namespace appfw {

namespace {

// Text height used for layout when no device context tells better.
constexpr int kTextHeight = 16;
constexpr int kCharWidth = 7;

int textWidth(HWND hwnd, HFONT font, const std::string& text)
{
    if (text.empty())
        return 0;
    int width = static_cast<int>(text.size()) * kCharWidth;
    if (HDC dc = GetDC(hwnd)) {
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        SIZE sz {0, 0};
        if (GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz) && sz.cx > 0)
            width = sz.cx;
        if (old)
            SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
    return width;
}

} // namespace

// ---- ControlBar ----------------------------------------------------------------

ControlBar::ControlBar() = default;

ControlBar::~ControlBar()
{
    if (m_frame)
        m_frame->removeControlBar(this);
}

bool ControlBar::createBar(FrameWnd* frame, DWORD style, UINT id, const char* className)
{
    if (!frame || !frame->hwnd())
        return false;
    m_barId = id;
    if (style & CBRS_ALIGN_ANY) {
        for (DWORD s : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
            if (style & s) {
                m_side = s;
                break;
            }
    }
    const DWORD wsStyle = (style & ~CBRS_ALIGN_ANY) | WS_CHILD;
    const RECT rc {0, 0, 0, 0};
    if (!create(className ? className : kControlBarClass, "", wsStyle, rc, frame->hwnd(), id))
        return false;
    frame->addControlBar(this);
    frame->recalcLayout();
    return true;
}

void ControlBar::setFloating(bool floating, POINT where)
{
    m_floating = floating;
    if (floating)
        m_floatPoint = where;
}

int ControlBar::calcFixedThickness(bool, int) const
{
    return m_thickness;
}

LRESULT ControlBar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        // Commands of the bar's controls go to its frame.
        if (m_frame && m_frame->hwnd() && !onCommand(wParam, lParam))
            return SendMessage(m_frame->hwnd(), WM_COMMAND, wParam, lParam);
        return 0;
    default:
        return Window::windowProc(msg, wParam, lParam);
    }
}

// ---- StatusBar -----------------------------------------------------------------

StatusBar::StatusBar()
{
    m_side = CBRS_ALIGN_BOTTOM;
}

bool StatusBar::create(FrameWnd* frame, DWORD style, UINT id)
{
    if (!(style & CBRS_ALIGN_ANY))
        style |= CBRS_ALIGN_BOTTOM;
    if (!createBar(frame, style, id))
        return false;
    if (m_panes.empty()) {
        const UINT one = ID_SEPARATOR;
        setIndicators(&one, 1);
    }
    return true;
}

bool StatusBar::setIndicators(const UINT* ids, int count)
{
    if (count < 0 || (count > 0 && !ids))
        return false;
    m_panes.assign(static_cast<size_t>(count), Pane {});
    HINSTANCE instance = Application::instance() ? Application::instance()->instanceHandle() : nullptr;
    for (int i = 0; i < count; ++i) {
        Pane& p = m_panes[static_cast<size_t>(i)];
        p.id = ids[i];
        if (p.id != ID_SEPARATOR) {
            char buf[256] = {};
            if (LoadString(instance, p.id, buf, sizeof buf) > 0)
                p.text = buf;
            p.width = textWidth(m_hwnd, m_font, p.text);
        }
        p.style = SBPS_NORMAL;
    }
    if (!m_panes.empty() && m_panes[0].id == ID_SEPARATOR)
        m_panes[0].style = SBPS_NOBORDERS | SBPS_STRETCH;
    recalcPanes();
    return true;
}

int StatusBar::commandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return static_cast<int>(i);
    return -1;
}

UINT StatusBar::itemId(int index) const
{
    return index >= 0 && index < paneCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

void StatusBar::getPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    if (index < 0 || index >= paneCount()) {
        id = 0;
        style = 0;
        width = 0;
        return;
    }
    const Pane& p = m_panes[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

void StatusBar::setPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= paneCount())
        return;
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.id = id;
    p.style = style;
    p.width = std::max(width, 0);
    recalcPanes();
}

UINT StatusBar::paneStyle(int index) const
{
    return index >= 0 && index < paneCount() ? m_panes[static_cast<size_t>(index)].style : 0;
}

void StatusBar::setPaneStyle(int index, UINT style)
{
    if (index < 0 || index >= paneCount() || m_panes[static_cast<size_t>(index)].style == style)
        return;
    m_panes[static_cast<size_t>(index)].style = style;
    recalcPanes();
}

int StatusBar::paneWidth(int index) const
{
    return index >= 0 && index < paneCount() ? m_panes[static_cast<size_t>(index)].width : 0;
}

void StatusBar::setPaneWidth(int index, int width)
{
    if (index < 0 || index >= paneCount())
        return;
    m_panes[static_cast<size_t>(index)].width = std::max(width, 0);
    recalcPanes();
}

std::string StatusBar::paneText(int index) const
{
    return index >= 0 && index < paneCount() ? m_panes[static_cast<size_t>(index)].text : std::string();
}

bool StatusBar::setPaneText(int index, const std::string& text, bool update)
{
    if (index < 0 || index >= paneCount())
        return false;
    Pane& p = m_panes[static_cast<size_t>(index)];
    if (p.text == text)
        return true;
    p.text = text;
    if (update && m_hwnd) {
        const RECT rc = itemRect(index);
        InvalidateRect(m_hwnd, &rc, TRUE);
    }
    return true;
}

RECT StatusBar::itemRect(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_rects.size())
        return RECT {0, 0, 0, 0};
    return m_rects[static_cast<size_t>(index)];
}

int StatusBar::hitTest(POINT pt) const
{
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].right > m_rects[i].left && PtInRect(&m_rects[i], pt))
            return static_cast<int>(i);
    return -1;
}

void StatusBar::setMinHeight(int height)
{
    m_minHeight = std::max(height, 0);
    if (m_frame)
        m_frame->recalcLayout();
    recalcPanes();
}

int StatusBar::calcFixedThickness(bool, int) const
{
    return std::max(m_minHeight, kTextHeight + 2) + 2 * kBorderY;
}

void StatusBar::recalcPanes()
{
    m_rects.assign(m_panes.size(), RECT {0, 0, 0, 0});
    const RECT client = clientRect();
    int available = client.right - client.left - kBorderX;
    if (m_hwnd && (GetWindowLong(m_hwnd, GWL_STYLE) & SBARS_SIZEGRIP))
        available -= GetSystemMetrics(SM_CXVSCROLL);
    int fixed = 0, stretching = 0;
    for (const Pane& p : m_panes) {
        if (p.style & SBPS_STRETCH)
            ++stretching;
        else if (p.width > 0)
            fixed += p.width + kGap;
    }
    const int share = stretching ? std::max((available - fixed - stretching * kGap) / stretching, 0) : 0;
    const int top = kBorderY, bottom = std::max<int>(client.bottom - 1, top);
    int x = kBorderX;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& p = m_panes[i];
        const int w = (p.style & SBPS_STRETCH) ? std::max(share, p.width) : p.width;
        m_rects[i] = RECT {x, top, x + w, bottom};
        if (w > 0)
            x += w + kGap;
    }
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

void StatusBar::drawPanes(HDC dc)
{
    const RECT client = clientRect();
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < m_panes.size(); ++i) {
        RECT rc = m_rects[i];
        if (rc.right <= rc.left)
            continue;
        const Pane& p = m_panes[i];
        if (!(p.style & SBPS_NOBORDERS)) {
            // A sunken edge: shadow at top and left, highlight at bottom and right.
            const int shadow = (p.style & SBPS_POPOUT) ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
            const int light = (p.style & SBPS_POPOUT) ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
            RECT edge {rc.left, rc.top, rc.right, rc.top + 1};
            FillRect(dc, &edge, GetSysColorBrush(shadow));
            edge = RECT {rc.left, rc.top, rc.left + 1, rc.bottom};
            FillRect(dc, &edge, GetSysColorBrush(shadow));
            edge = RECT {rc.left, rc.bottom - 1, rc.right, rc.bottom};
            FillRect(dc, &edge, GetSysColorBrush(light));
            edge = RECT {rc.right - 1, rc.top, rc.right, rc.bottom};
            FillRect(dc, &edge, GetSysColorBrush(light));
        }
        if (!p.text.empty() && !(p.style & SBPS_DISABLED)) {
            InflateRect(&rc, -2, -1);
            DrawText(dc, p.text.c_str(), -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    if (oldFont)
        SelectObject(dc, oldFont);
}

LRESULT StatusBar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE:
        recalcPanes();
        return ControlBar::windowProc(msg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(m_hwnd, &ps);
        if (dc)
            drawPanes(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case SB_SETTEXT:
        return setPaneText(static_cast<int>(LOBYTE(wParam)),
                   lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string())
            ? TRUE
            : FALSE;
    case SB_GETTEXT: {
        const std::string t = paneText(static_cast<int>(LOBYTE(wParam)));
        if (auto* buf = reinterpret_cast<char*>(lParam))
            std::memcpy(buf, t.c_str(), t.size() + 1);
        return MAKELONG(t.size(), 0);
    }
    case SB_GETTEXTLENGTH:
        return MAKELONG(paneText(static_cast<int>(LOBYTE(wParam))).size(), 0);
    case SB_SETPARTS: {
        const int n = static_cast<int>(wParam);
        const auto* rights = reinterpret_cast<const int*>(lParam);
        if (n <= 0 || n > 256 || !rights)
            return FALSE;
        std::vector<Pane> panes(static_cast<size_t>(n));
        int left = kBorderX;
        for (int i = 0; i < n; ++i) {
            Pane& p = panes[static_cast<size_t>(i)];
            if (i < paneCount())
                p = m_panes[static_cast<size_t>(i)];
            if (rights[i] < 0) {
                p.style |= SBPS_STRETCH;
                p.width = 0;
            } else {
                p.style &= ~SBPS_STRETCH;
                p.width = std::max(rights[i] - left, 0);
                left = rights[i] + kGap;
            }
        }
        m_panes = std::move(panes);
        recalcPanes();
        return TRUE;
    }
    case SB_GETPARTS: {
        auto* rights = reinterpret_cast<int*>(lParam);
        const int n = std::min(static_cast<int>(wParam), paneCount());
        for (int i = 0; rights && i < n; ++i)
            rights[i] = (m_panes[static_cast<size_t>(i)].style & SBPS_STRETCH) && i == paneCount() - 1
                ? -1
                : static_cast<int>(itemRect(i).right);
        return paneCount();
    }
    case SB_SETMINHEIGHT:
        setMinHeight(static_cast<int>(wParam));
        return 0;
    case SB_GETRECT: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= paneCount() || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = itemRect(i);
        return TRUE;
    }
    default:
        return ControlBar::windowProc(msg, wParam, lParam);
    }
}

// ---- ToolBar -----------------------------------------------------------------------

ToolBar::ToolBar()
{
    m_side = CBRS_ALIGN_TOP;
}

bool ToolBar::create(FrameWnd* frame, DWORD style, UINT id)
{
    if (!(style & CBRS_ALIGN_ANY))
        style |= CBRS_ALIGN_TOP;
    return createBar(frame, style, id);
}

void ToolBar::setButtons(const UINT* ids, int count)
{
    m_buttons.clear();
    int image = 0;
    for (int i = 0; ids && i < count; ++i) {
        Button b;
        b.id = ids[i];
        if (b.id == ID_SEPARATOR) {
            b.style = TBBS_SEPARATOR;
        } else {
            b.image = image++;
        }
        m_buttons.push_back(b);
    }
    if (m_frame)
        m_frame->recalcLayout();
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

int ToolBar::commandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == id && !(m_buttons[i].style & TBBS_SEPARATOR))
            return static_cast<int>(i);
    return -1;
}

void ToolBar::setButtonStyle(int index, UINT style)
{
    if (index < 0 || index >= buttonCount())
        return;
    m_buttons[static_cast<size_t>(index)].style = style;
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

void ToolBar::setSizes(SIZE button, SIZE image)
{
    m_buttonSize = button;
    m_imageSize = image;
    if (m_frame)
        m_frame->recalcLayout();
}

RECT ToolBar::itemRect(int index) const
{
    if (index < 0 || index >= buttonCount())
        return RECT {0, 0, 0, 0};
    constexpr int kMargin = 2, kSeparator = 8;
    const bool horizontal = isHorizontal();
    int pos = kMargin;
    for (int i = 0; i <= index; ++i) {
        const bool sep = (m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR) != 0;
        const int extent = sep ? kSeparator : (horizontal ? m_buttonSize.cx : m_buttonSize.cy);
        if (i == index) {
            if (horizontal)
                return RECT {pos, kMargin, pos + extent, kMargin + m_buttonSize.cy};
            return RECT {kMargin, pos, kMargin + m_buttonSize.cx, pos + extent};
        }
        pos += extent;
    }
    return RECT {0, 0, 0, 0};
}

int ToolBar::hitTest(POINT pt) const
{
    for (int i = 0; i < buttonCount(); ++i) {
        if (m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR)
            continue;
        const RECT rc = itemRect(i);
        if (PtInRect(&rc, pt))
            return i;
    }
    return -1;
}

int ToolBar::calcFixedThickness(bool horizontal, int) const
{
    return (horizontal ? m_buttonSize.cy : m_buttonSize.cx) + 4;
}

LRESULT ToolBar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN: {
        const int i = hitTest(POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (i >= 0 && !(m_buttons[static_cast<size_t>(i)].style & TBBS_DISABLED)) {
            m_pressed = i;
            SetCapture(m_hwnd);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const int pressed = m_pressed;
        m_pressed = -1;
        if (pressed < 0)
            return 0;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        if (hitTest(POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != pressed)
            return 0;
        Button& b = m_buttons[static_cast<size_t>(pressed)];
        if (b.style & TBBS_CHECKBOX)
            b.style ^= TBBS_CHECKED;
        if (m_frame && m_frame->hwnd())
            SendMessage(m_frame->hwnd(), WM_COMMAND, MAKEWPARAM(b.id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hwnd));
        return 0;
    }
    case WM_CANCELMODE:
        m_pressed = -1;
        return ControlBar::windowProc(msg, wParam, lParam);
    default:
        return ControlBar::windowProc(msg, wParam, lParam);
    }
}

} // namespace appfw
