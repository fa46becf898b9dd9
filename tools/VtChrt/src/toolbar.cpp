// The chart windows' toolbar: icons, or icons with text, fitted into rows
// across the parent's width; a right click switches the look, which is kept
// in the toolbar's settings section for every chart window made after.
//
// The pictures are drawn by the toolbar itself (no bitmap resources): a
// few lines and boxes in a 24-pixel square per image index.
#include "chart.h"
#include "iconmenu.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>

namespace chrt {

namespace {

// Lays out, paints and answers a row of buttons in a child window of the chart window. Layout is
// the centre: changes to the buttons, the look or the row count end in layOut, which gives each
// button its rectangle, and painting, hit testing and tooltips read those rectangles. Clicks go to
// the parent as WM_COMMAND or as the drop-down message. When the bar's height changes, the parent
// gets a WM_SIZE to arrange itself anew. Whether text is shown lives both in m_text and, once a
// section is set, in the settings.
constexpr int kPad = 2;         // around the rows
constexpr int kTextHeight = 14; // the text line under the icon
constexpr int kArrowWidth = 8;  // the drop-down arrow at a button's right

struct Ink {
    HDC dc;
    COLORREF colour;
    void line(int x0, int y0, int x1, int y1) const { DrawLine(dc, x0, y0, x1, y1, colour); }
    void box(int x0, int y0, int x1, int y1) const // outline, corners inclusive
    {
        line(x0, y0, x1, y0);
        line(x1, y0, x1, y1);
        line(x1, y1, x0, y1);
        line(x0, y1, x0, y0);
    }
    // A RECT leaves out its right and bottom edges; the added 1 makes both corners inclusive, so a
    // fill covers the same square as a box with the same numbers.
    void fill(int x0, int y0, int x1, int y1, COLORREF c) const { FillColour(dc, {x0, y0, x1 + 1, y1 + 1}, c); }
};

COLORREF tint(COLORREF c, bool enabled)
{
    return enabled ? c : RGB(160, 160, 160);
}

// Image `image` with its top-left corner at (x, y).
void drawIcon(HDC dc, int image, int x, int y, bool enabled)
{
    const Ink ink {dc, tint(RGB(0, 0, 0), enabled)};
    const COLORREF blue = tint(RGB(0, 70, 200), enabled), red = tint(RGB(200, 30, 30), enabled);
    // A disabled icon's paper gets a lighter grey than its ink, otherwise outline and sheet would
    // merge into one patch.
    const COLORREF green = tint(RGB(0, 140, 60), enabled), paper = enabled ? RGB(255, 255, 255) : RGB(230, 230, 230);
    switch (image) {
    case 0: { // options: a line graph on axes, with a pen
        ink.line(x + 3, y + 3, x + 3, y + 20);
        ink.line(x + 3, y + 20, x + 21, y + 20);
        const Ink b {dc, blue};
        b.line(x + 4, y + 16, x + 9, y + 10);
        b.line(x + 9, y + 10, x + 13, y + 14);
        b.line(x + 13, y + 14, x + 20, y + 5);
        ink.fill(x + 15, y + 14, x + 21, y + 16, red);
        break;
    }
    case 1: // all blocks: three stacked blocks
        for (int i = 0; i < 3; ++i) {
            // Each block lies 3 right of and 5 below the last and is filled before it is outlined,
            // so it covers part of the one behind: the tops are at y+3, y+8 and y+13.
            ink.fill(x + 4 + i * 3, y + 3 + i * 5, x + 16 + i * 3, y + 8 + i * 5, paper);
            Ink {dc, blue}.box(x + 4 + i * 3, y + 3 + i * 5, x + 16 + i * 3, y + 8 + i * 5);
        }
        break;
    case 2: // save: a floppy disk
        ink.fill(x + 3, y + 3, x + 20, y + 20, blue);
        ink.fill(x + 7, y + 3, x + 16, y + 9, paper);
        ink.fill(x + 6, y + 13, x + 17, y + 20, paper);
        ink.box(x + 3, y + 3, x + 20, y + 20);
        break;
    case 3: // select measurements: a list with ticks
        for (int i = 0; i < 3; ++i) {
            const int row = y + 5 + i * 6;
            const Ink g {dc, green};
            g.line(x + 3, row, x + 5, row + 2);
            g.line(x + 5, row + 2, x + 9, row - 2);
            ink.line(x + 11, row, x + 21, row);
        }
        break;
    case 4: { // export: a sheet with an arrow out of it
        ink.fill(x + 3, y + 5, x + 14, y + 20, paper);
        ink.box(x + 3, y + 5, x + 14, y + 20);
        const Ink r {dc, red};
        r.line(x + 9, y + 12, x + 21, y + 12);
        r.line(x + 9, y + 13, x + 21, y + 13);
        r.line(x + 17, y + 8, x + 21, y + 12);
        r.line(x + 17, y + 17, x + 21, y + 13);
        break;
    }
    case 5: // separate blocks: two small graphs side by side
        for (int i = 0; i < 2; ++i) {
            const int x0 = x + 2 + i * 11;
            ink.line(x0, y + 5, x0, y + 18);
            ink.line(x0, y + 18, x0 + 9, y + 18);
            const Ink b {dc, i ? red : blue};
            b.line(x0 + 1, y + 15, x0 + 4, y + 9);
            b.line(x0 + 4, y + 9, x0 + 8, y + 12);
        }
        break;
    case 6: // block number on X: bars over a numbered axis
        ink.line(x + 3, y + 17, x + 21, y + 17);
        for (int i = 0; i < 3; ++i) {
            // The feet stay at y+16 while the tops rise by 4: y+14, y+10, y+6, giving bars 3, 7
            // and 11 pixels high.
            ink.fill(x + 5 + i * 6, y + 14 - i * 4, x + 8 + i * 6, y + 16, i == 1 ? red : blue);
            ink.line(x + 6 + i * 6, y + 19, x + 6 + i * 6, y + 21);
        }
        break;
    case 9: // copy to clipboard: a clipboard with a sheet
        ink.fill(x + 4, y + 4, x + 18, y + 21, tint(RGB(180, 130, 60), enabled));
        ink.fill(x + 8, y + 2, x + 14, y + 5, ink.colour);
        ink.fill(x + 7, y + 8, x + 20, y + 22, paper);
        ink.box(x + 7, y + 8, x + 20, y + 22);
        for (int row = y + 11; row <= y + 19; row += 4)
            ink.line(x + 9, row, x + 18, row);
        break;
    default:
        break;
    }
}

// The command a tooltip asks the text of.
UINT idOf(const NMHDR* hdr)
{
    return static_cast<UINT>(hdr->idFrom);
}

} // namespace

// Gives the part after the first line break, or the whole entry when it has none, as with 5507.
// The cut to kTipLength counts bytes; windowProc copies the result into a fixed buffer without a
// check of its own and relies on this limit.
std::string ChartToolBar::TipText(const std::string& entry)
{
    const size_t cut = entry.find('\n');
    std::string tip = cut == std::string::npos ? entry : entry.substr(cut + 1);
    if (tip.size() > kTipLength)
        tip.resize(kTipLength);
    return tip;
}

ChartToolBar::ChartToolBar() = default;
ChartToolBar::~ChartToolBar()
{
    // The tip window is owned by the parent, not by the bar, and may already have gone with it;
    // IsWindow keeps a stale handle from being destroyed again.
    if (m_tips && IsWindow(m_tips))
        DestroyWindow(m_tips);
}

// Refuses a second call or a null parent. The bar starts one row high and at least one pixel wide,
// even if the parent's client area is still empty. A tooltip window that cannot be made is no
// failure: updateTips then does nothing.
bool ChartToolBar::Create(HWND parent, int id)
{
    if (m_hwnd || !parent)
        return false;
    RECT client {};
    GetClientRect(parent, &client);
    if (!createEx(0, appfw::kWndClass, "", WS_CHILD | WS_VISIBLE, 0, 0, std::max<int>(1, client.right),
            buttonHeight() + 2 * kPad, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))))
        return false;
    m_tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, nullptr);
    return true;
}

// Replaces the whole list, so pointers got from Find before this call are dead. The row count
// stays as it was until FitRows is called.
void ChartToolBar::SetButtons(std::vector<Button> buttons)
{
    m_buttons = std::move(buttons);
    Refresh();
}

// Finds hidden buttons too, and null means no such command. A caller that changes hidden through
// the pointer must call Refresh, since the rectangles are not recomputed by themselves.
ChartToolBar::Button* ChartToolBar::Find(int command)
{
    for (Button& b : m_buttons)
        if (b.command == command)
            return &b;
    return nullptr;
}

// A stored choice wins over defaultText. ShowText writes the result straight back, so the default
// becomes the stored value on first use and FitRows reads that, not its own fallback of 0.
void ChartToolBar::SetSection(const char* section, bool defaultText)
{
    m_section = section ? section : "";
    const int on = CkSetting(PfxMainWindow(), m_section.c_str()).GetInt(kShowTextKey, defaultText ? 1 : 0);
    ShowText(on != 0);
}

void ChartToolBar::ShowText(bool on)
{
    // Set and saved before FitRows, which reads the stored value as well as the widths that follow
    // m_text. FitRows lays out only if the row count changes, so layOut is called after it for the
    // new button size.
    m_text = on;
    if (!m_section.empty())
        CkSetting(PfxMainWindow(), m_section.c_str()).SetInt(kShowTextKey, on ? 1 : 0);
    FitRows();
    layOut();
}

void ChartToolBar::FitRows()
{
    const HWND parent = m_hwnd ? GetParent(m_hwnd) : nullptr;
    if (!parent)
        return;
    RECT client {};
    GetClientRect(parent, &client);
    const int w = client.right - client.left;
    const bool t
        = m_section.empty() ? m_text : CkSetting(PfxMainWindow(), m_section.c_str()).GetInt(kShowTextKey, 0) != 0;
    int s = 0;
    // With text, a separator counts at its own narrow width; with icons only, it counts as a full
    // button.
    for (const Button& b : m_buttons)
        if (!b.hidden)
            s += t ? ownWidth(b) : ButtonWidth();
    // Also keeps the division below from dividing by zero.
    if (w <= 0)
        return;
    // 500 pixels of buttons in a width of 200 give 500 / 200 + 1 = 3 rows; an exact fit of 200 in
    // 200 already gives 2. The count is held to the number of buttons, and to 1 for an empty list.
    const int rows = std::min(s / w + 1, std::max<int>(1, static_cast<int>(m_buttons.size())));
    if (rows != m_rows) {
        setRows(1);
        if (rows != 1)
            setRows(rows);
    }
}

void ChartToolBar::setRows(int rows)
{
    // Never below 1, as layOut divides by m_rows.
    m_rows = std::max(1, rows);
    layOut();
}

int ChartToolBar::Height() const
{
    return m_hwnd ? m_rows * buttonHeight() + 2 * kPad : 0;
}

int ChartToolBar::ButtonWidth() const
{
    return m_text ? kTextWidth : kIconWidth;
}

int ChartToolBar::ownWidth(const Button& b) const
{
    return b.style == kSeparator ? kSeparatorWidth : ButtonWidth();
}

int ChartToolBar::buttonHeight() const
{
    // The 6 is the room around the icon, 3 of it above, where paintButton starts drawing.
    return kIconSize + 6 + (m_text ? kTextHeight : 0);
}

void ChartToolBar::Refresh()
{
    layOut();
}

// The shown buttons in m_rows rows of (nearly) equal count, left to right.
void ChartToolBar::layOut()
{
    int shown = 0;
    for (const Button& b : m_buttons)
        shown += b.hidden ? 0 : 1;
    // Rounds up, so the buttons never need more than m_rows rows: 10 shown in 3 rows give 12 / 3 =
    // 4, laid as 4, 4 and 2. The floor of 1 serves a bar with nothing shown.
    const int perRow = std::max(1, (shown + m_rows - 1) / m_rows);
    const int h = buttonHeight();
    int column = 0, row = 0, x = kPad;
    for (Button& b : m_buttons) {
        if (b.hidden) {
            // An empty rectangle, so no old position outlives the hiding.
            b.rect = RECT {};
            continue;
        }
        // Wraps by count, not by width, and only when another button follows, so a full last row
        // opens no empty one.
        if (column == perRow) {
            column = 0;
            ++row;
            x = kPad;
        }
        const int w = ownWidth(b);
        b.rect = RECT {x, kPad + row * h, x + w, kPad + (row + 1) * h};
        x += w;
        ++column;
    }
    if (!m_hwnd)
        return;
    const HWND parent = GetParent(m_hwnd);
    RECT client {};
    if (parent)
        GetClientRect(parent, &client);
    SetWindowPos(
        m_hwnd, nullptr, 0, 0, std::max<int>(1, client.right), Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    updateTips();
    InvalidateRect(m_hwnd, nullptr, FALSE);
    // A new height moves what the window shows below the bar: the window
    // lays itself out again (a size message without a change of its size,
    // which records nothing).
    const int height = Height();
    // A negative m_laidHeight marks the first layout in a window, which sends the parent nothing.
    const bool first = m_laidHeight < 0;
    if (height != m_laidHeight) {
        // Stored before the send: if the parent's WM_SIZE handling comes back into layOut at the
        // same height, no second message goes out.
        m_laidHeight = height;
        if (parent && !first && !IsIconic(parent))
            SendMessage(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
}

void ChartToolBar::updateTips()
{
    if (!m_tips)
        return;
    for (const Button& b : m_buttons) {
        if (b.style == kSeparator)
            continue;
        TOOLINFO ti {};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hwnd;
        ti.uId = static_cast<UINT_PTR>(b.command);
        // A tool is known by window and id. Taking it out first lets the same pass move shown
        // buttons, drop hidden ones and avoid adding one twice.
        SendMessage(m_tips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
        if (b.hidden)
            continue;
        ti.uFlags = TTF_SUBCLASS;
        ti.rect = b.rect;
        // The text is fetched when the tip is about to show, through the TTN_GETDISPINFO branch of
        // windowProc, with the command as the string id.
        ti.lpszText = LPSTR_TEXTCALLBACK;
        SendMessage(m_tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// Gives an index into m_buttons, or -1 for gaps, separators and hidden buttons. Right and bottom
// edges are excluded, so a pixel between neighbours belongs to one of them. Disabled buttons are
// found; released turns them away.
int ChartToolBar::buttonAt(POINT pt) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        if (!b.hidden && b.style != kSeparator && pt.x >= b.rect.left && pt.x < b.rect.right && pt.y >= b.rect.top
            && pt.y < b.rect.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void ChartToolBar::paintButton(HDC dc, const Button& b, bool pressed)
{
    const RECT& r = b.rect;
    if (b.style == kSeparator) {
        const int mid = (r.left + r.right) / 2;
        Ink {dc, GetSysColor(COLOR_BTNSHADOW)}.line(mid, r.top + 3, mid, r.bottom - 4);
        Ink {dc, GetSysColor(COLOR_BTNHIGHLIGHT)}.line(mid + 1, r.top + 3, mid + 1, r.bottom - 4);
        return;
    }
    // A checked button looks down even when disabled, whereas a press shows only on an enabled
    // one.
    const bool down = b.checked || (pressed && b.enabled);
    if (b.checked) {
        HBRUSH light = CreateSolidBrush(RGB(232, 232, 232));
        const RECT inner {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        FillRect(dc, &inner, light);
        DeleteObject(light);
    }
    if (down) { // flat buttons show an edge only when pressed or checked
        Ink {dc, GetSysColor(COLOR_BTNSHADOW)}.line(r.left, r.bottom - 1, r.left, r.top);
        Ink {dc, GetSysColor(COLOR_BTNSHADOW)}.line(r.left, r.top, r.right - 1, r.top);
        Ink {dc, GetSysColor(COLOR_BTNHIGHLIGHT)}.line(r.right - 1, r.top, r.right - 1, r.bottom - 1);
        Ink {dc, GetSysColor(COLOR_BTNHIGHLIGHT)}.line(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    }
    const int offset = down ? 1 : 0;
    // The icon is centred in what the arrow leaves free, not in the whole button.
    const int room = (r.right - r.left) - (b.style == kDropDown ? kArrowWidth : 0);
    const int ix = r.left + std::max(0, (room - kIconSize) / 2) + offset;
    const int iy = r.top + 3 + offset;
    drawIcon(dc, b.image, ix, iy, b.enabled);
    if (b.style == kDropDown) { // a small arrow in the right part
        const Ink ink {dc, tint(RGB(0, 0, 0), b.enabled)};
        const int ax = r.right - kArrowWidth + 1 + offset, ay = iy + kIconSize / 2 - 1;
        for (int i = 0; i < 3; ++i)
            ink.line(ax + i, ay + i, ax + 5 - i, ay + i);
    }
    if (m_text && !b.text.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, b.enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT text {r.left + 1 + offset, iy + kIconSize + 1, r.right - 1 + offset, r.bottom - 1};
        DrawText(dc, b.text.c_str(), -1, &text, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
}

void ChartToolBar::paint(HDC dc)
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (!m_buttons[i].hidden)
            paintButton(dc, m_buttons[i], m_pressed == static_cast<int>(i));
}

// A release over the pressed button: a check button flips, a drop-down
// arrow tells the parent where to open the button's menu, any other part
// sends the command.
void ChartToolBar::released(int index, POINT pt)
{
    Button& b = m_buttons[static_cast<size_t>(index)];
    if (!b.enabled)
        return;
    const HWND parent = GetParent(m_hwnd);
    // The arrow's hit zone doubles when text is shown: with the right edge at 100 it starts at 84
    // instead of 92.
    if (b.style == kDropDown && pt.x >= b.rect.right - (m_text ? 2 * kArrowWidth : kArrowWidth)) {
        POINT corner {b.rect.left, b.rect.bottom};
        ClientToScreen(m_hwnd, &corner);
        // The button's lower left corner in screen coordinates, packed into 16 bits each; the
        // receiver must read them as signed, since a monitor left of or above the main one gives
        // negative values.
        SendMessage(parent, kDropDownMessage, static_cast<WPARAM>(b.command),
            MAKELPARAM(static_cast<WORD>(corner.x), static_cast<WORD>(corner.y)));
        return;
    }
    // Flipped before the command is sent, so the parent's handler already finds the new state.
    if (b.style == kCheck)
        b.checked = !b.checked;
    InvalidateRect(m_hwnd, &b.rect, FALSE);
    // Kept last: a handler that calls SetButtons replaces the list b refers to.
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(b.command, BN_CLICKED), reinterpret_cast<LPARAM>(m_hwnd));
}

void ChartToolBar::OnContextMenu(POINT screen)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenu(menu, MF_STRING, kCmdIconsOnly, "ｱｲｺﾝのみ表示");
    AppendMenu(menu, MF_STRING, kCmdShowText, "ﾎﾞﾀﾝのﾃｷｽﾄを表示");
    // TPM_RETURNCMD makes the choice the return value instead of a WM_COMMAND. A dismissed menu
    // gives 0, which the test below turns away with the look unchanged.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, m_hwnd, nullptr));
    DestroyMenu(menu);
    if (chosen != kCmdIconsOnly && chosen != kCmdShowText)
        return;
    ShowText(chosen == kCmdShowText);
    const HWND parent = GetParent(m_hwnd);
    RECT client {};
    GetClientRect(parent, &client);
    // Sent whether or not the height changed, unlike the message from layOut.
    SendMessage(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

LRESULT ChartToolBar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT answer = 0;
    if (barMessage(msg, wParam, lParam, answer))
        return answer;
    switch (msg) {
    case WM_RBUTTONUP: {
        // The halves are sign-extended because client coordinates can be negative.
        POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(m_hwnd, &pt);
        OnContextMenu(pt);
        return 0;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // idFrom is the command that updateTips registered as the tool's id. Ids outside 5000 to
        // 10000 fall through to the base class.
        if (hdr && hdr->code == TTN_GETDISPINFO && idOf(hdr) >= 5000 && idOf(hdr) <= 10000) {
            auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
            const std::string tip = TipText(Text(static_cast<int>(idOf(hdr))));
            // The added 1 copies the terminator; an id without a string gives an empty tip.
            std::memcpy(info->szText, tip.c_str(), tip.size() + 1);
            info->lpszText = info->szText;
            return 0;
        }
        break;
    }
    case WM_DESTROY:
        if (m_tips && IsWindow(m_tips))
            DestroyWindow(m_tips);
        // Cleared so that neither updateTips nor the destructor uses the handle again; the base
        // class still gets the message.
        m_tips = nullptr;
        break;
    default:
        break;
    }
    return appfw::Window::windowProc(msg, wParam, lParam);
}

} // namespace chrt
