// The tool bar of a tool's window.
#include "kspfx/buttonbar.h"

#include "kspfx/buttonedge.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>

namespace pfx {

ButtonBar::ButtonBar() = default;

// The tooltip window is still there only if the bar never received WM_DESTROY, since that case
// destroys it and clears m_tips.
ButtonBar::~ButtonBar()
{
    if (m_tips)
        DestroyWindow(m_tips);
}

// Makes the bar once: a second call, a null parent or a positive count without buttons is refused
// before anything changes. The rows in `glyphs` are not copied here but read at each paint, so
// they have to outlive the bar.
bool ButtonBar::Create(HWND parent, UINT id, int x, int y, const BarButton* buttons, int count, const BarGlyphs& glyphs)
{
    if (m_hwnd || !parent || (count > 0 && !buttons))
        return false;
    m_glyphs = glyphs;
    m_buttons.clear();
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = buttons[i].id;
        // A glyph number outside the table, or a table without rows, becomes -1, which paint()
        // skips. That check lets paint() index the rows without testing the number again.
        b.glyph = buttons[i].glyph >= 0 && buttons[i].glyph < glyphs.count && glyphs.rows ? buttons[i].glyph : -1;
        b.tip = buttons[i].tip ? buttons[i].tip : "";
        m_buttons.push_back(b);
    }
    // The size of one button is only a start; layOut() below sets the real one once the rows are
    // known.
    if (!createEx(0, appfw::kWndClass, "", WS_CHILD | WS_VISIBLE, x, y, kButtonWidth, kButtonHeight, parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return false;
    // A failed tooltip window does not fail Create: addTips() does nothing when m_tips is null.
    m_tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, nullptr);
    layOut(1);
    return true;
}

int ButtonBar::indexOf(UINT id) const
{
    // Id 0 marks a separator, so asking for id 0 finds nothing even when the bar has separators.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == id && id != 0)
            return static_cast<int>(i);
    return -1;
}

int ButtonBar::buttonAt(POINT pt) const
{
    // The right and bottom edges are exclusive, so a point on the border of two neighbours hits
    // just one of them. Separators are never hit.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const RECT& r = m_buttons[i].rect;
        if (m_buttons[i].id != 0 && pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Places the buttons in about `rows` rows, sizes the window to fit, then renews the tips, whose
// rectangles have moved. A separator starts a new row, so there can be more rows than asked for:
// three buttons, a separator and three buttons with `rows` 1 give two rows.
void ButtonBar::layOut(int rows)
{
    rows = std::max(1, rows);
    int count = 0;
    for (const Button& b : m_buttons)
        count += b.id != 0 ? 1 : 0;
    // Rounded up so that no button is left over: 7 buttons in 2 rows give (7 + 1) / 2 = 4 columns,
    // filled as 4 and 3. The outer max keeps a bar without buttons at one column.
    const int columns = std::max(1, (count + rows - 1) / rows);
    int column = 0, row = 0, width = 0;
    for (Button& b : m_buttons) {
        if (b.id == 0) {
            // A separator at the start of a row adds no further break, so two in a row or a
            // leading one leave no empty row.
            if (column > 0) {
                column = 0;
                ++row;
            }
            b.rect = RECT {};
            continue;
        }
        if (column == columns) {
            column = 0;
            ++row;
        }
        b.rect
            = RECT {column * kButtonWidth, row * kButtonHeight, (column + 1) * kButtonWidth, (row + 1) * kButtonHeight};
        width = std::max(width, static_cast<int>(b.rect.right));
        ++column;
    }
    // `row` counts the finished rows; the current one is added only if it holds a button. After a
    // trailing separator column is 0 and the row has been counted already.
    m_rows = row + (column > 0 ? 1 : 0);
    SetWindowPos(m_hwnd, nullptr, 0, 0, width, m_rows * kButtonHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    addTips();
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

// Gives the tooltip window one tool a button, known by the bar's window and the button's id. It
// runs after every layout because a tool keeps the rectangle it was added with.
void ButtonBar::addTips()
{
    if (!m_tips)
        return;
    for (const Button& b : m_buttons) {
        if (b.id == 0)
            continue;
        TOOLINFO ti {};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hwnd;
        ti.uId = b.id;
        // The old tool goes first, otherwise a second layout would add the same id twice. On the
        // first layout there is nothing to delete.
        SendMessage(m_tips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
        ti.uFlags = TTF_SUBCLASS;
        ti.rect = b.rect;
        ti.lpszText = const_cast<char*>(b.tip.c_str());
        SendMessage(m_tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void ButtonBar::paint(HDC dc)
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    // The whole client area is filled here because barMessage() answers WM_ERASEBKGND without
    // erasing.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        if (b.id == 0)
            continue;
        const RECT& r = b.rect;
        // A checked button looks down even when disabled, while a press shows only on an enabled
        // one.
        const bool down = b.checked || (m_pressed == static_cast<int>(i) && b.enabled);
        if (b.checked) {
            HBRUSH light = CreateSolidBrush(RGB(232, 232, 232));
            const RECT inner {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            FillRect(dc, &inner, light);
            DeleteObject(light);
        }
        pfx::DrawButtonEdge(dc, r, down);
        if (b.glyph < 0 || !m_glyphs.colour)
            continue;
        // The glyph moves one pixel right and down with a button that is down.
        const int offset = down ? 1 : 0;
        const int x0 = r.left + (kButtonWidth - m_glyphs.width) / 2 + offset;
        const int y0 = r.top + (kButtonHeight - m_glyphs.height) / 2 + offset;
        // The glyphs lie one below the other in a single table of rows: with a height of 16, glyph
        // 2 starts at row 32.
        const char* const* rows = m_glyphs.rows + static_cast<size_t>(b.glyph) * static_cast<size_t>(m_glyphs.height);
        for (int y = 0; y < m_glyphs.height; ++y) {
            const char* row = rows[y];
            // A null row draws nothing and a short one ends at its terminator; a '.' leaves the
            // background as it is.
            for (int x = 0; x < m_glyphs.width && row && row[x]; ++x)
                if (row[x] != '.')
                    SetPixel(dc, x0 + x, y0 + y, m_glyphs.colour(row[x], b.enabled));
        }
    }
}

// barMessage() calls this after it has cleared m_pressed and released the capture, and only when
// press and release hit the same button. The parent gets an ordinary WM_COMMAND with the button's
// id.
void ButtonBar::released(int index, POINT)
{
    // A click counts only while the button is enabled.
    if (m_buttons[static_cast<size_t>(index)].enabled)
        SendMessage(GetParent(m_hwnd), WM_COMMAND, MAKEWPARAM(m_buttons[static_cast<size_t>(index)].id, BN_CLICKED),
            reinterpret_cast<LPARAM>(m_hwnd));
}

LRESULT ButtonBar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT answer = 0;
    if (barMessage(msg, wParam, lParam, answer))
        return answer;
    switch (msg) {
    case WM_DESTROY:
        if (m_tips) {
            DestroyWindow(m_tips);
            // Cleared so that the destructor does not destroy the window a second time.
            m_tips = nullptr;
        }
        break;
    case kTbEnableButton:
    case kTbCheckButton: {
        const int i = indexOf(static_cast<UINT>(wParam));
        if (i < 0)
            return FALSE;
        Button& b = m_buttons[static_cast<size_t>(i)];
        // Both messages share the code below; the reference picks the flag that is changed.
        bool& state = msg == kTbEnableButton ? b.enabled : b.checked;
        const bool on = LOWORD(lParam) != 0;
        if (state != on) {
            state = on;
            InvalidateRect(m_hwnd, &b.rect, FALSE);
        }
        return TRUE;
    }
    case kTbIsButtonEnabled:
    case kTbIsButtonChecked: {
        const int i = indexOf(static_cast<UINT>(wParam));
        if (i < 0)
            return -1;
        const Button& b = m_buttons[static_cast<size_t>(i)];
        return (msg == kTbIsButtonEnabled ? b.enabled : b.checked) ? TRUE : FALSE;
    }
    case kTbButtonCount:
        return static_cast<LRESULT>(m_buttons.size());
    case kTbCommandToIndex:
        return indexOf(static_cast<UINT>(wParam));
    case kTbGetItemRect:
        // Here wParam is a position in the list, not an id. A separator counts as a position and
        // answers an empty rectangle.
        if (wParam < m_buttons.size() && lParam) {
            *reinterpret_cast<RECT*>(lParam) = m_buttons[wParam].rect;
            return TRUE;
        }
        return FALSE;
    case kTbSetRows:
        // The bar is resized before its rectangle is read, so the caller gets the new size, in
        // screen coordinates.
        layOut(LOWORD(wParam));
        if (lParam) {
            RECT r {};
            GetWindowRect(m_hwnd, &r);
            *reinterpret_cast<RECT*>(lParam) = r;
        }
        return 0;
    case kTbGetRows:
        return m_rows;
    case kTbGetButtonText: {
        const int i = indexOf(static_cast<UINT>(wParam));
        if (i < 0)
            return -1;
        const std::string& tip = m_buttons[static_cast<size_t>(i)].tip;
        if (lParam) {
            // The caller's buffer has to hold 128 bytes: at most 127 characters and the
            // terminator. The answer is the full length, so a tip of 200 characters copies 127 and
            // answers 200.
            const size_t n = std::min<size_t>(tip.size(), 127);
            std::memcpy(reinterpret_cast<char*>(lParam), tip.data(), n);
            reinterpret_cast<char*>(lParam)[n] = 0;
        }
        return static_cast<LRESULT>(tip.size());
    }
    default:
        break;
    }
    return appfw::Window::windowProc(msg, wParam, lParam);
}

} // namespace pfx
