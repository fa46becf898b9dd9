// The 2D chart window.
#include "chart.h"

namespace chrt {

namespace {

constexpr DWORD kChartStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
const VtDlgTemplate k2DTemplate = {nullptr, 301, "", kChartStyle, 0, 0, 320, 220, nullptr, 0, nullptr, 0};

} // namespace

DChart2D::DChart2D(ChartTask& task, int type)
    : DChartBase(&k2DTemplate, "CHART_2D", task, type, false)
{
}
// Reason 1: the series changed, the chart is built again from its source;
// 2: only values or selections changed, the points of the series it keeps
// are read again; others change nothing.  A source may send a notice
// while it is being asked (after a toggle, or in the middle of a rebuild):
// the chart then finishes what it does and acts on the notice once after
// it, so no rebuild runs inside another, and a source that notices on
// every request cannot keep the chart redrawing for ever.
void DChart2D::OnUpdate(int reason)
{
    if (reason != CHART_UPDATE_CONTENTS && reason != CHART_UPDATE_VALUES)
        return;
    if (DeferUpdate(reason))
        return;
    m_updating = true;
    for (int round = 0; round < 2 && reason; ++round) {
        m_pendingReason = 0;
        if (reason == CHART_UPDATE_CONTENTS) {
            RebuildChart();
        } else {
            ChartControl& c = control();
            c.Suspend(true);
            ReadPoints();
            c.Suspend(false);
        }
        reason = m_pendingReason;
    }
    m_pendingReason = 0;
    m_updating = false;
    const RECT area = ChartRect();
    InvalidateRect(hwnd(), &area, FALSE);
}

// The drop-down menus of the toolbar; everything else as every chart window.
LRESULT DChart2D::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleDropDownMessage(hwnd(), msg, wParam, lParam, result))
        return result;
    if (HandleChartMouse(msg, wParam, lParam))
        return 0;
    // The chart-type menu's items: Plot 2D 40016, Area 2D 40015, Bar 2D
    // 40014, Plot 3D 40013, Area 3D 40011, Bar 3D 40012.
    if (msg == WM_COMMAND && HIWORD(wParam) == 0) {
        static constexpr int kTypeOfCommand[] = {4, 5, 3, 2, 1, 0}; // 40011 ... 40016
        const int command = LOWORD(wParam);
        if (command >= 40011 && command <= 40016) {
            ApplyPredefinedType(*this, kTypeOfCommand[command - 40011]);
            return 0;
        }
    }
    return DChartBase::windowProc(msg, wParam, lParam);
}

void DChart2D::SelectComboItem(int box, int data)
{
    (box == 1 ? measChoice1 : measChoice2) = data;
}

void DChart2D::SetBinCount(int count)
{
    bins = count;
}

bool DChart2D::LoadTemplate(bool, bool)
{
    return false;
}

bool DChart2D::LoadOrSaveTemplateFile(bool load, const std::string& path)
{
    return load ? control().LoadAppearance(path.c_str()) : control().SaveAppearance(path.c_str());
}

} // namespace chrt
