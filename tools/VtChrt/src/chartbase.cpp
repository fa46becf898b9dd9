// The chart windows' base: placement, toolbar buttons, block buttons, the
// recording of moves, sizes and closing, the layout (toolbar on top, the
// chart below it) and the painting of the chart.
//
// Moves and sizes are recorded as the window's own corner and size, the
// values VtChrt2DMove and VtChrt2DSize set again: a recorded macro puts
// the window back where the user left it.  The window's own placing while
// it is made and initialised (its stored placement) is not recorded, nor a
// move or size of VtChrt2DMove / VtChrt2DSize, nor a minimised window's
// size.
#include "chart.h"

#include "kspfx/host.h"
#include "vtutil/placement.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdint>
#include <cstdio>

namespace chrt {

namespace {

// The key depends on the chart type only, so charts of one type share a single stored legend
// switch: type 2 reads and writes "ShowLegend_2".
std::string legendKey(int chartType)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s_%d", "ShowLegend", chartType);
    return key;
}

// Gives the symbolic name that goes into a recorded statement. A mode other than the three listed
// is written as CHRT_BLOCKS_LAST.
const char* blockModeName(int mode)
{
    switch (mode) {
    case CHRT_BLOCKS_ALL_IN_ONE:
        return "CHRT_BLOCKS_ALL_IN_ONE";
    case CHRT_BLOCKS_ALL_SEPARATE:
        return "CHRT_BLOCKS_ALL_SEPARATE";
    case CHRT_BLOCKS_ALL_SEP_BY_VAL:
        return "CHRT_BLOCKS_ALL_SEP_BY_VAL";
    default:
        return "CHRT_BLOCKS_LAST";
    }
}

// Takes three numbers whatever the format uses, and printf ignores the surplus ones. CloseChart
// relies on this: its format has one %d and the other two arguments are zeros.
std::string format(const char* fmt, int a, int b, int c)
{
    char text[96];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

} // namespace

DChartBase::DChartBase(const VtDlgTemplate* tmpl, const char* windowName, ChartTask& task, int type, bool threeD)
    : CkTaskDlg(tmpl, task.MainWindow(), nullptr)
    , chartType(type)
    , name(windowName)
    , m_task(task)
    , m_threeD(threeD)
    , m_control(std::make_unique<ChartControl>(threeD))
{
    rangeSettings.showLegend = CkSetting(task.MainWindow(), kSection).GetInt(legendKey(chartType).c_str(), 1);
}

DChartBase::~DChartBase()
{
    // Stores the switch as it stands at the end, including a value set by VtChrt2DSet attribute
    // 16. The last chart of a type to be destroyed therefore decides how the next one of that type
    // starts.
    CkSetting(m_task.MainWindow(), kSection).SetInt(legendKey(chartType).c_str(), rangeSettings.showLegend);
}

bool DChartBase::Create(HWND)
{
    return CkTaskDlg::Create();
}

// Builds the key from window name and chart id: the name "Abc" with id 3 gives "Abc3_POS".
// Restoring and saving both pass initialId, so they meet at the same key even after chartId has
// become -1.
std::string DChartBase::PlacementKey(int id) const
{
    char key[64];
    std::snprintf(key, sizeof key, "%s%d_POS", name.c_str(), id);
    return key;
}

std::vector<ChartToolBar::Button> DChartBase::ToolBarButtons(int type)
{
    using B = ChartToolBar;
    const bool scatter = type == CHRT_TYPE_SCAT;
    struct Row {
        int image, style;
        bool scatterToo;
    };
    // The rows stand in display order. A scatter chart skips the rows whose last field is false,
    // and its last button is a plain one instead of a drop-down.
    const Row rows[] = {
        {2, B::kButton, true},
        {4, B::kDropDown, true},
        {9, B::kButton, true},
        {3, B::kButton, false},
        {8, B::kSeparator, true},
        {1, B::kCheck, true},
        {5, B::kCheck, false},
        {6, B::kCheck, false},
        {8, B::kSeparator, true},
        {0, scatter ? B::kButton : B::kDropDown, true},
    };
    std::vector<B::Button> out;
    for (const Row& r : rows) {
        if (scatter && !r.scatterToo)
            continue;
        B::Button b {};
        b.image = r.image;
        // The image number is also the command's offset, so image 4 becomes command 5504, under
        // which its text is looked up. Both separators get 5508, so only their position tells them
        // apart.
        b.command = 5500 + r.image;
        b.style = r.style;
        if (r.style != B::kSeparator) {
            const std::string entry = Text(b.command);
            // Only the part before the line break becomes the button's text. An entry without a
            // line break is taken whole, because find then returns npos.
            b.text = entry.substr(0, entry.find('\n'));
        }
        out.push_back(b);
    }
    return out;
}

void DChartBase::MoveTo(int x, int y)
{
    RECT now {};
    GetWindowRect(hwnd(), &now);
    // Coordinates are cut to signed 16 bits, so 65535 becomes -1. The comparison below uses the
    // cut values because those are what SetWindowPos receives; comparing the raw arguments could
    // set the flag for a move that never comes.
    const int nx = static_cast<int16_t>(x), ny = static_cast<int16_t>(y);
    // Only a move that happens is not recorded: one to where the window is
    // sends no move, and the user's next move would go unrecorded.
    if (now.left != nx || now.top != ny)
        suppressMove = true;
    SetWindowPos(hwnd(), nullptr, nx, ny, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void DChartBase::SizeTo(int width, int height)
{
    RECT now {};
    GetWindowRect(hwnd(), &now);
    const int w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    if (now.right - now.left != w || now.bottom - now.top != h)
        suppressSize = true;
    SetWindowPos(hwnd(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd(), nullptr, TRUE);
}

// Brings the buttons in line with blockMode and the source; BlockModeFromButtons goes the other
// way. Call it after either changes, otherwise the next click computes a mode from stale check
// marks.
void DChartBase::RefreshBlockButtons()
{
    hasBlocks = m_threeD ? false : SourceHasBlocks();
    ChartToolBar& bar = m_toolBar;
    bool firstSeparator = true;
    for (ChartToolBar::Button& b : bar.Buttons()) {
        const bool block = b.command == kCmdAllBlocks || b.command == kCmdSeparateBlocks || b.command == kCmdBlocksOnX;
        // Just the first separator disappears together with the block buttons. The second one
        // divides off the last button and stays visible.
        const bool separator = b.command == kCmdSeparator && firstSeparator;
        if (b.command == kCmdSeparator)
            firstSeparator = false;
        if (block || separator)
            b.hidden = !hasBlocks;
    }
    if (hasBlocks) {
        if (ChartToolBar::Button* all = bar.Find(kCmdAllBlocks))
            all->checked = blockMode != CHRT_BLOCKS_LAST;
        if (chartType != CHRT_TYPE_SCAT) {
            // The three buttons form a chain in which each is enabled only if the one before is
            // checked. CHRT_BLOCKS_ALL_IN_ONE checks the first, enables but does not check the
            // second, and disables the third; CHRT_BLOCKS_ALL_SEP_BY_VAL checks all three.
            const bool separate = blockMode == CHRT_BLOCKS_ALL_SEPARATE || blockMode == CHRT_BLOCKS_ALL_SEP_BY_VAL;
            if (ChartToolBar::Button* sep = bar.Find(kCmdSeparateBlocks)) {
                sep->enabled = blockMode != CHRT_BLOCKS_LAST;
                sep->checked = separate;
            }
            if (ChartToolBar::Button* onX = bar.Find(kCmdBlocksOnX)) {
                onX->enabled = separate;
                onX->checked = blockMode == CHRT_BLOCKS_ALL_SEP_BY_VAL;
            }
        }
    }
    bar.Refresh();
    bar.FitRows();
}

// Walks the same chain from the first button on and stops at the first unchecked one. A scatter
// chart has no second or third button, so its checked first button already means
// CHRT_BLOCKS_ALL_SEPARATE.
int DChartBase::BlockModeFromButtons()
{
    const ChartToolBar::Button* all = m_toolBar.Find(kCmdAllBlocks);
    if (!hasBlocks || !all || !all->checked)
        return CHRT_BLOCKS_LAST;
    if (chartType == CHRT_TYPE_SCAT)
        return CHRT_BLOCKS_ALL_SEPARATE;
    const ChartToolBar::Button* sep = m_toolBar.Find(kCmdSeparateBlocks);
    if (!sep || !sep->checked)
        return CHRT_BLOCKS_ALL_IN_ONE;
    const ChartToolBar::Button* onX = m_toolBar.Find(kCmdBlocksOnX);
    return onX && onX->checked ? CHRT_BLOCKS_ALL_SEP_BY_VAL : CHRT_BLOCKS_ALL_SEPARATE;
}

void DChartBase::OnBlockCommand()
{
    // The clicked button must already carry its new check mark here, since the mode is read from
    // the buttons. blockMode has to be set before RefreshBlockButtons, which derives the button
    // states from it.
    blockMode = BlockModeFromButtons();
    char text[96];
    std::snprintf(text, sizeof text, "VtChrt2DSet(%d,CHRT_DC_BLOCKS,0,%s)", chartId, blockModeName(blockMode));
    Record(text);
    RefreshBlockButtons();
    OnUpdate(CHART_UPDATE_CONTENTS);
}

void DChartBase::Record(const std::string& statement)
{
    // Nothing is recorded while a macro runs, so replayed commands do not end up in a recording a
    // second time.
    if (!pfx::MacroRunning(m_task.MainWindow()))
        pfx::Record(m_task.MainWindow(), statement);
}

// Hides the window without destroying it. The id is cleared last, because the recorded statement,
// the detach request and the release of own data still need it. A second call finds -1 and does
// nothing.
void DChartBase::CloseChart()
{
    if (chartId == -1)
        return;
    Record(format(m_threeD ? "VtChrt3DShow(%d, 0)" : "VtChrt2DShow(%d, 0)", chartId, 0, 0));
    ShowWindow(hwnd(), SW_HIDE);
    if (!m_threeD && source)
        DetachSource();
    chartId = -1;
}

RECT DChartBase::ChartRect() const
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    const int top = m_toolBar.Height();
    RECT r {client.left + 1, top + 1, client.right - 1, client.bottom - 1};
    // A toolbar taller than the window would turn the rectangle inside out. With a client height
    // of 20 and a toolbar of 30, top is 31 and bottom 19; bottom is raised to 31, and PaintChart
    // skips the empty area.
    if (r.bottom < r.top)
        r.bottom = r.top;
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

bool DChartBase::onInitDialog()
{
    // The framework's initialisation, without the task window's own
    // placement: a chart keeps its placement under its own key.
    const bool focus = appfw::Dialog::onInitDialog();
    hasBlocks = m_threeD ? false : SourceHasBlocks();
    // Kept apart from chartId because CloseChart sets that to -1, while OnDestroy still has to
    // find the placement key and any own data.
    initialId = chartId;
    suppressMove = suppressSize = true;
    ::RestoreWindowPlacement(m_hwnd, m_task.MainWindow(), kSection, PlacementKey(initialId).c_str());
    m_toolBar.Create(m_hwnd, kToolBarId);
    m_toolBar.SetButtons(ToolBarButtons(m_threeD ? 0 : chartType));
    m_tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr, nullptr, nullptr);
    if (m_tip) {
        SendMessage(m_tip, TTM_SETMAXTIPWIDTH, 0, 32767);
        // The tooltip delays are signed 16-bit milliseconds, so 32767 is the longest display time
        // possible, about 33 seconds.
        SendMessage(m_tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 32767);
        SendMessage(m_tip, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
        SendMessage(m_tip, TTM_SETDELAYTIME, TTDT_RESHOW, 200);
        TOOLINFO ti {};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = m_hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(m_hwnd);
        ti.lpszText = LPSTR_TEXTCALLBACK;
        SendMessage(m_tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessage(m_tip, TTM_ACTIVATE, TRUE, 0);
    }
    RefreshBlockButtons();
    m_toolBar.SetSection(kToolBarSection, false);
    if (IsIconic(m_hwnd))
        ShowWindow(m_hwnd, SW_RESTORE);
    pfx::Request(m_task.MainWindow(), REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(m_hwnd));
    pfx::Request(m_task.MainWindow(), REQ_SET_ACTIVE_SLOT, m_task.clientSlot());
    RECT client {};
    GetClientRect(m_hwnd, &client);
    Layout(client.right, client.bottom);
    RECT outer {};
    GetWindowRect(m_hwnd, &outer);
    // The starting point for the comparisons in windowProc: a later WM_MOVE or WM_SIZE that leaves
    // the window at this corner and size is not recorded.
    m_lastCorner = POINT {outer.left, outer.top};
    m_lastSize = SIZE {outer.right - outer.left, outer.bottom - outer.top};
    // The window's own placing is over: without a stored placement no move
    // came to take the flags, and the user's first move or size would be
    // lost from the recording.
    suppressMove = suppressSize = false;
    return focus;
}

LRESULT DChartBase::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE: {
        const LRESULT done = CkTaskDlg::windowProc(msg, wParam, lParam);
        if (wParam != SIZE_MINIMIZED) {
            RECT r {};
            GetWindowRect(m_hwnd, &r);
            const SIZE now {r.right - r.left, r.bottom - r.top};
            // lParam carries the client size, but the recorded value is the outer size, hence
            // GetWindowRect. Minimising leaves m_lastSize alone, so restoring the window to its
            // former size records nothing.
            const bool changed = now.cx != m_lastSize.cx || now.cy != m_lastSize.cy;
            m_lastSize = now;
            if (!suppressSize && chartId != -1 && changed)
                Record(format(
                    m_threeD ? "VtChrt3DSize(%d, %d, %d)" : "VtChrt2DSize(%d, %d, %d)", chartId, now.cx, now.cy));
            suppressSize = false;
            Layout(LOWORD(lParam), HIWORD(lParam));
        }
        return done;
    }
    case WM_MOVE: {
        const LRESULT done = CkTaskDlg::windowProc(msg, wParam, lParam);
        // A minimised window reports a parking position, which must neither be recorded nor
        // replace the last real corner.
        if (!IsIconic(m_hwnd)) {
            RECT r {};
            GetWindowRect(m_hwnd, &r);
            const bool changed = r.left != m_lastCorner.x || r.top != m_lastCorner.y;
            m_lastCorner = POINT {r.left, r.top};
            if (!suppressMove && chartId != -1 && changed)
                Record(
                    format(m_threeD ? "VtChrt3DMove(%d, %d, %d)" : "VtChrt2DMove(%d, %d, %d)", chartId, r.left, r.top));
            suppressMove = false;
        }
        return done;
    }
    case WM_CLOSE:
        CloseChart();
        return 0;
    case WM_COMMAND: {
        const UINT command = LOWORD(wParam);
        if (command == kCloseCommand) {
            CloseChart();
            return 0;
        }
        // Enter and Escape leave the chart as it is: it is closed only
        // through its close box or its close command.
        if (command == IDOK || command == IDCANCEL)
            return 0;
        if (!m_threeD && (command == kCmdAllBlocks || command == kCmdSeparateBlocks || command == kCmdBlocksOnX)) {
            OnBlockCommand();
            return 0;
        }
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(m_hwnd, &ps);
        if (dc)
            PaintChart(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

void DChartBase::OnDestroy()
{
    if (!m_threeD)
        ::SaveWindowPlacement(m_hwnd, m_task.MainWindow(), kSection, PlacementKey(initialId).c_str());
    if (ownData) {
        // A chart closed earlier has the id -1, so a set it still holds is released under the id
        // it had at initialisation.
        m_task.ReleaseOwnData(chartId != -1 ? chartId : initialId);
        ownData = nullptr;
    }
    if (m_tip && IsWindow(m_tip))
        DestroyWindow(m_tip);
    m_tip = nullptr;
}

void DChartBase::Layout(int width, int)
{
    // Restoring the stored placement can send WM_SIZE before onInitDialog has created the toolbar;
    // there is nothing to lay out then.
    if (!m_toolBar.hwnd())
        return;
    SetWindowPos(m_toolBar.hwnd(), nullptr, 0, 0, width, m_toolBar.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_toolBar.FitRows();
    // The chart has no child window to move here. PaintChart takes its area from ChartRect at each
    // paint, so a repaint is enough to follow the new size.
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void DChartBase::PaintChart(HDC dc)
{
    const RECT area = ChartRect();
    if (area.right > area.left && area.bottom > area.top)
        control().Paint(dc, area);
}

} // namespace chrt
