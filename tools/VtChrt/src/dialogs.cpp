// The 2D chart window's dialogs: graph options (the axis ranges, the
// legend, the chart's default look) and the selection of the measurements
// that the value box's item of the selected measurements draws; the
// window applies and records what they give.
//
// The chart here is drawn by the program's own graph library, which has no
// property editor of its own: the options dialog's "Chart options..."
// button is shown disabled.  The selection list is a list box whose items
// carry a tick box (this system has no list view control): a click on an
// item, or the space bar, ticks or unticks it.
#include "chart.h"

#include "kspfx/host.h"
#include "vtutil/fieldnumbers.h"

#include <vtsys/wingdi.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace chrt {

namespace {

using Ids = ChartDialogIds;

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;

const VtDlgItem kOptionsItems[] = {
    {IDC_STATIC, "BUTTON", "X axis", kGroup, 0, 7, 7, 110, 64},
    {Ids::kXAuto, "BUTTON", "Automatic scaling", kCheck, 0, 14, 19, 98, 10},
    {Ids::kXMinCaption, "STATIC", "Lower limit", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 14, 35, 46, 8},
    {Ids::kXMin, "EDIT", "", kEdit, 0, 60, 33, 50, 12},
    {Ids::kXMaxCaption, "STATIC", "Upper limit", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 14, 51, 46, 8},
    {Ids::kXMax, "EDIT", "", kEdit, 0, 60, 49, 50, 12},
    {IDC_STATIC, "BUTTON", "Y axis", kGroup, 0, 123, 7, 110, 64},
    {Ids::kYAuto, "BUTTON", "Automatic scaling", kCheck, 0, 130, 19, 98, 10},
    {Ids::kYMinCaption, "STATIC", "Lower limit", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 130, 35, 46, 8},
    {Ids::kYMin, "EDIT", "", kEdit, 0, 176, 33, 50, 12},
    {Ids::kYMaxCaption, "STATIC", "Upper limit", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 130, 51, 46, 8},
    {Ids::kYMax, "EDIT", "", kEdit, 0, 176, 49, 50, 12},
    {IDC_STATIC, "BUTTON", "Options", kGroup, 0, 7, 75, 226, 26},
    {Ids::kLegend, "BUTTON", "Show legend and title", kCheck, 0, 14, 86, 140, 10},
    {IDC_STATIC, "BUTTON", "Chart", kGroup, 0, 7, 105, 226, 28},
    {Ids::kChartOptions, "BUTTON", "Chart options...", kButton | WS_DISABLED, 0, 14, 115, 80, 14},
    {Ids::kReset, "BUTTON", "Reset", kButton, 0, 100, 115, 60, 14},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 129, 139, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 183, 139, 50, 14},
};
const VtDlgTemplate kOptionsTemplate = {nullptr, 307, "グラフのｵﾌﾟｼｮﾝ", kDialogStyle, 0, 0, 240, 160, kOptionsItems,
    static_cast<int>(sizeof kOptionsItems / sizeof kOptionsItems[0]), nullptr, 0};

const VtDlgItem kSelectItems[] = {
    {Ids::kMeasList, "LISTBOX", "",
        WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY
            | LBS_NOINTEGRALHEIGHT,
        0, 7, 7, 150, 120},
    {Ids::kSelectAll, "BUTTON", "Select all", kButton, 0, 164, 7, 60, 14},
    {Ids::kDeselectAll, "BUTTON", "Deselect all", kButton, 0, 164, 25, 60, 14},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 164, 95, 60, 14},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 164, 113, 60, 14},
};
const VtDlgTemplate kSelectTemplate = {nullptr, 310, "測定項目を選択", kDialogStyle, 0, 0, 231, 134, kSelectItems,
    static_cast<int>(sizeof kSelectItems / sizeof kSelectItems[0]), nullptr, 0};

// A limit as the dialog shows it: as many digits as a double holds.
std::string limitText(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

// A limit in a statement: "%f" as the statements have always written it,
// unless that loses the value (a range of 1e-9 would be recorded as
// 0.000000): then the shortest text that reads back as the same number.
std::string statementNumber(double v)
{
    char text[512];
    std::snprintf(text, sizeof text, "%f", v);
    if (std::strtod(text, nullptr) == v)
        return text;
    return PfxMakeNumberString(v);
}

// ---- The graph options dialog ----

class DChartOptions : public appfw::Dialog {
public:
    explicit DChartOptions(DChart2D& chart)
        : appfw::Dialog(&kOptionsTemplate, chart.hwnd())
        , m_chart(chart)
    {
    }

    int xAuto = 1;
    double xMin = 0.0, xMax = 0.0;
    int yAuto = 1;
    double yMin = 0.0, yMax = 0.0;
    int legend = 1;

    bool onInitDialog() override
    {
        const bool focus = appfw::Dialog::onInitDialog();
        m_opened = {xAuto, xMin, xMax, yAuto, yMin, yMax, legend};
        check(Ids::kXAuto, xAuto != 0);
        check(Ids::kYAuto, yAuto != 0);
        check(Ids::kLegend, legend != 0);
        setItemText(Ids::kXMin, limitText(xMin));
        setItemText(Ids::kXMax, limitText(xMax));
        setItemText(Ids::kYMin, limitText(yMin));
        setItemText(Ids::kYMax, limitText(yMax));
        enableLimits();
        return focus;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case Ids::kXAuto:
            case Ids::kYAuto:
                xAuto = isChecked(Ids::kXAuto) ? 1 : 0;
                yAuto = isChecked(Ids::kYAuto) ? 1 : 0;
                enableLimits();
                return true;
            case Ids::kReset:
                reset();
                return true;
            default:
                break;
            }
        }
        return appfw::Dialog::onCommand(wParam, lParam);
    }

    // The fields taken; a limit that is no number keeps the dialog open.
    // The user's template is saved only when something changed: a reset,
    // or a field.
    void onOK() override
    {
        Fields f {isChecked(Ids::kXAuto) ? 1 : 0, xMin, xMax, isChecked(Ids::kYAuto) ? 1 : 0, yMin, yMax,
            isChecked(Ids::kLegend) ? 1 : 0};
        // The limits of an automatic axis cannot be edited: only those the
        // user can change are read.
        if ((!f.xAuto && (!limit(Ids::kXMin, f.xMin) || !limit(Ids::kXMax, f.xMax)))
            || (!f.yAuto && (!limit(Ids::kYMin, f.yMin) || !limit(Ids::kYMax, f.yMax))))
            return;
        xAuto = f.xAuto;
        xMin = f.xMin;
        xMax = f.xMax;
        yAuto = f.yAuto;
        yMin = f.yMin;
        yMax = f.yMax;
        legend = f.legend;
        if (m_reset || !(f == m_opened))
            m_chart.LoadTemplate(false, false);
        endDialog(IDOK);
    }

private:
    struct Fields {
        int xAuto;
        double xMin, xMax;
        int yAuto;
        double yMin, yMax;
        int legend;
        bool operator==(const Fields&) const = default;
    };

    void enableLimits()
    {
        const bool x = !isChecked(Ids::kXAuto), y = !isChecked(Ids::kYAuto);
        for (int id : {Ids::kXMin, Ids::kXMax, Ids::kXMinCaption, Ids::kXMaxCaption})
            EnableWindow(item(id), x);
        for (int id : {Ids::kYMin, Ids::kYMax, Ids::kYMinCaption, Ids::kYMaxCaption})
            EnableWindow(item(id), y);
    }

    bool limit(int id, double& value)
    {
        if (vtutil::ParseFieldDouble(itemText(id), value))
            return true;
        pfx::Message(m_chart.task().MainWindow(), m_hwnd, "グラフのｵﾌﾟｼｮﾝ", "Please enter a number.",
            MB_OK | MB_ICONEXCLAMATION);
        SetFocus(item(id));
        SendMessage(item(id), EM_SETSEL, 0, -1);
        return false;
    }

    // The chart's default look: its template loaded (the style record
    // reset first) and the chart built again.  Cancel keeps it.
    void reset()
    {
        ChartControl& c = m_chart.control();
        c.Suspend(true);
        m_chart.LoadTemplate(true, true);
        m_chart.RebuildChart();
        c.Suspend(false);
        m_reset = true;
    }

    DChart2D& m_chart;
    Fields m_opened {};
    bool m_reset = false;
};

// ---- The measurement selection dialog ----

// The list of measurements with tick boxes, drawn by itself.
class TickList : public appfw::Window {
public:
    explicit TickList(const std::vector<int>& ticked)
        : m_ticked(ticked)
    {
    }
    std::function<void(int index)> toggle;

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_LBUTTONDOWN) {
            // Only a click on an item ticks it (the high word says none).
            const LRESULT hit = SendMessage(m_hwnd, LB_ITEMFROMPOINT, 0, lParam);
            const LRESULT done = appfw::Window::windowProc(msg, wParam, lParam);
            if (HIWORD(hit) == 0 && toggle)
                toggle(LOWORD(hit));
            return done;
        }
        if (msg == WM_KEYDOWN && wParam == VK_SPACE) {
            const int at = static_cast<int>(SendMessage(m_hwnd, LB_GETCURSEL, 0, 0));
            if (at >= 0 && toggle)
                toggle(at);
            return 0;
        }
        return appfw::Window::windowProc(msg, wParam, lParam);
    }

    bool onDrawItem(DRAWITEMSTRUCT* d) override
    {
        if (static_cast<int>(d->itemID) < 0)
            return true;
        const bool selected = (d->itemState & ODS_SELECTED) != 0;
        FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        const int data = static_cast<int>(SendMessage(m_hwnd, LB_GETITEMDATA, d->itemID, 0));
        const bool on = std::find(m_ticked.begin(), m_ticked.end(), data) != m_ticked.end();
        // The tick box, 13 pixels square, white with a dark frame.
        const int top = d->rcItem.top + (d->rcItem.bottom - d->rcItem.top - 13) / 2;
        const int left = d->rcItem.left + 2;
        RECT box {left, top, left + 13, top + 13};
        FillRect(d->hDC, &box, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT inner {left + 1, top + 1, left + 12, top + 12};
        FillRect(d->hDC, &inner, GetSysColorBrush(COLOR_WINDOW));
        if (on) {
            HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
            HGDIOBJ old = SelectObject(d->hDC, pen);
            const POINT tick[] = {{left + 3, top + 6}, {left + 5, top + 9}, {left + 10, top + 3}};
            Polyline(d->hDC, tick, 3);
            SelectObject(d->hDC, old);
            DeleteObject(pen);
        }
        char text[CHART_TEXT_SIZE] = {};
        const LRESULT length = SendMessage(m_hwnd, LB_GETTEXTLEN, d->itemID, 0);
        if (length >= 0 && length < static_cast<LRESULT>(sizeof text))
            SendMessage(m_hwnd, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
        SetBkMode(d->hDC, TRANSPARENT);
        SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT r = d->rcItem;
        r.left = left + 18;
        DrawText(d->hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return true;
    }

private:
    const std::vector<int>& m_ticked;
};

class DSelectMeas : public appfw::Dialog {
public:
    explicit DSelectMeas(DChart2D& chart)
        : appfw::Dialog(&kSelectTemplate, chart.hwnd())
        , m_chart(chart)
        , m_list(selection)
    {
    }
    ~DSelectMeas() override
    {
        if (m_list.hwnd())
            m_list.unsubclassWindow();
    }

    // The measurements ticked, in the order the user ticked them.
    std::vector<int> selection;

    bool onInitDialog() override
    {
        const bool focus = appfw::Dialog::onInitDialog();
        HWND list = item(Ids::kMeasList);
        m_list.subclassWindow(list);
        m_list.toggle = [this](int at) { toggle(at); };
        SendMessage(list, LB_SETITEMHEIGHT, 0, 18);
        fill();
        return focus;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == Ids::kSelectAll) {
            selection.clear();
            for (size_t i = 0; i < m_chart.valueRefs.size(); ++i)
                selection.push_back(static_cast<int>(i));
            fill();
            return true;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == Ids::kDeselectAll) {
            selection.clear();
            fill();
            return true;
        }
        return appfw::Dialog::onCommand(wParam, lParam);
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The dialog ends while its list is still subclassed: it is given
        // back its own procedure first.
        if (msg == WM_DESTROY && m_list.hwnd())
            m_list.unsubclassWindow();
        return appfw::Dialog::windowProc(msg, wParam, lParam);
    }

private:
    // One item per entry of the window's value list; the view stays where
    // it was scrolled to.
    void fill()
    {
        HWND list = item(Ids::kMeasList);
        const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        for (size_t i = 0; i < m_chart.valueRefs.size(); ++i) {
            const std::string name = m_chart.SourceSeriesName(m_chart.valueRefs[i], false);
            const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            if (at >= 0)
                SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
        }
        if (top > 0)
            SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        InvalidateRect(list, nullptr, TRUE);
    }

    void toggle(int at)
    {
        HWND list = item(Ids::kMeasList);
        const int data = static_cast<int>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        auto it = std::find(selection.begin(), selection.end(), data);
        if (it != selection.end())
            selection.erase(it);
        else
            selection.push_back(data);
        RECT r {};
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&r));
        InvalidateRect(list, &r, TRUE);
    }

    DChart2D& m_chart;
    TickList m_list;
};

} // namespace

bool DChart2D::SelectMeasurements()
{
    DSelectMeas dialog(*this);
    dialog.selection = selectedMeasurements;
    if (dialog.doModal() != IDOK)
        return false;
    selectedMeasurements = dialog.selection;
    char text[96];
    std::snprintf(text, sizeof text, "VtChrt2DSet(%d,CHRT_RESET_SEL_MEAS,0,0)", chartId);
    Record(text);
    for (int index : selectedMeasurements) {
        std::snprintf(text, sizeof text, "VtChrt2DSet(%d,CHRT_ADD_SEL_MEAS,0,%d)", chartId, index);
        Record(text);
    }
    return true;
}

// What OK changed is stored and recorded side by side: an axis' automatic
// flag, its limits when it is not automatic and they changed (both), the
// legend; then the chart is built again.  Nothing changed, nothing is
// recorded.
void DChart2D::GraphOptions()
{
    ChartRangeSettings& r = rangeSettings;
    DChartOptions dialog(*this);
    dialog.xAuto = r.xAuto;
    dialog.xMin = r.xMin;
    dialog.xMax = r.xMax;
    dialog.yAuto = r.yAuto;
    dialog.yMin = r.yMin;
    dialog.yMax = r.yMax;
    dialog.legend = r.showLegend;
    if (dialog.doModal() != IDOK)
        return;
    bool changed = false;
    char text[640];
    auto side = [&](int index, int& automatic, double& lo, double& hi, int newAuto, double newLo, double newHi) {
        if (newAuto != automatic) {
            std::snprintf(text, sizeof text, "VtChrt2DSet(%d,CHRT_RANGE_AUTO,%d,%d)", chartId, index, newAuto);
            Record(text);
            automatic = newAuto;
            changed = true;
        }
        if (newAuto)
            return;
        if (newLo != lo || newHi != hi) {
            std::snprintf(text, sizeof text, "VtChrt2DSet(%d,CHRT_RANGE_MIN,%d,%s)", chartId, index,
                statementNumber(newLo).c_str());
            Record(text);
            std::snprintf(text, sizeof text, "VtChrt2DSet(%d,CHRT_RANGE_MAX,%d,%s)", chartId, index,
                statementNumber(newHi).c_str());
            Record(text);
            changed = true;
        }
        lo = newLo;
        hi = newHi;
    };
    side(0, r.xAuto, r.xMin, r.xMax, dialog.xAuto, dialog.xMin, dialog.xMax);
    side(1, r.yAuto, r.yMin, r.yMax, dialog.yAuto, dialog.yMin, dialog.yMax);
    if (dialog.legend != r.showLegend) {
        std::snprintf(text, sizeof text, "VtChrt2DSet(%d,CHRT_SHOW_LEGEND,0,%d)", chartId, dialog.legend);
        Record(text);
        r.showLegend = dialog.legend;
        changed = true;
    }
    if (!changed)
        return;
    std::snprintf(text, sizeof text, "VtChrt2DUpdate(%d)", chartId);
    Record(text);
    RebuildChart();
}

} // namespace chrt
