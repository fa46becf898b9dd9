// The 3D chart window: the chart below the toolbar within a frame of one
// pixel, its File menu (copy to the clipboard, close), and the chart's
// mouse and key bindings set anew at every size.  It has no data source:
// what it shows is what macros set.
#include "chart.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>

namespace chrt {

namespace {

constexpr DWORD kChartStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
const VtDlgTemplate k3DTemplate = {nullptr, 303, "", kChartStyle, 0, 0, 320, 220, nullptr, 0, nullptr, 0};

// The chart's bindings (message, modifier, key, action), in the order they
// are set: the left button starts, the mouse with the button drags, the
// left button's release ends, Escape leaves and the right button acts on
// the chart.  The action numbers are the chart's own.
constexpr ChartControl::Binding kBindings[] = {
    {WM_LBUTTONDOWN, 0, 0, 1},
    {WM_MOUSEMOVE, 1, 0, 4},
    {WM_LBUTTONUP, 0, 0, 2},
    {WM_KEYDOWN, 1, 27, 3},
    {WM_RBUTTONDOWN, 0, 0, 12},
};

} // namespace

DChart3D::DChart3D(ChartTask& task)
    : DChartBase(&k3DTemplate, "CHART_3D", task, 0, true)
{
}

bool DChart3D::onInitDialog()
{
    // The File menu (menu 305): its two commands come as WM_COMMAND.
    if (HMENU bar = CreateMenu()) {
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, kCmdCopyMenu, "ｸﾞﾗﾌをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ");
        AppendMenu(file, MF_STRING, kCloseCommand, "閉じる");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");
        SetMenu(m_hwnd, bar);
    }
    return DChartBase::onInitDialog();
}

void DChart3D::OnDestroy()
{
    if (HMENU bar = GetMenu(m_hwnd)) {
        SetMenu(m_hwnd, nullptr);
        DestroyMenu(bar);
    }
    DChartBase::OnDestroy();
}

void DChart3D::Layout(int width, int height)
{
    DChartBase::Layout(width, height);
    ChartControl& c = control();
    c.bindings.clear();
    c.bindings.assign(std::begin(kBindings), std::end(kBindings));
}

LRESULT DChart3D::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == kCmdCopyMenu && lParam == 0) {
        // Recorded only when the picture went to the clipboard.
        const RECT r = ChartRect();
        const int w = std::max(1, static_cast<int>(r.right - r.left));
        const int h = std::max(1, static_cast<int>(r.bottom - r.top));
        if (control().CopyToClipboard(hwnd(), w, h)) {
            char text[64];
            std::snprintf(text, sizeof text, "VtChrt3DGraphToClipboard(%d)", chartId);
            Record(text);
        } else {
            SayOnOutput(
                task().MainWindow(), "Charts: the 3D chart could not be copied: the clipboard could not be had.");
        }
        return 0;
    }
    return DChartBase::windowProc(msg, wParam, lParam);
}

} // namespace chrt
