// The measurement page: the measurements of the current sampler and their
// statistics.
//
// The page holds the button that opens the measurement definition dialog
// and a panel with two KSGRID32 grids, the measurement grid above (one
// column per measurement, one row per value) and the statistics grid below
// (minimum, maximum, mean, standard deviation, number of values and sum of
// each measurement), with a splitter bar between them.  The texts of both
// tables are kept by the page as cells (row 0 the titles, column 0 the row
// titles); the grids ask for them when they paint, and the tables' output
// and VtClprGetData read the same cells.
#include "source.h"
#include "window.h"

#include "kspfx/dialogowner.h"
#include "kspfx/dialogpage.h"
#include "kspfx/fieldtext.h"
#include "kspfx/host.h"
#include "ksgrid_grid.h"
#include "vtutil/resources.h"
#include "vtutil/splitter.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace clpr {

namespace {

using namespace vtutil::styles;

constexpr int kIdMeasure = 1051;
constexpr int kIdPanelFrame = 1098;
constexpr int kIdMeasurementGrid = 1049;
constexpr int kIdStatisticsGrid = 1050;
constexpr int kIdSplitter = 999;
constexpr int kPanelTemplate = 151;

constexpr const char* kStatisticsHeightKey = "StatisticsHeight";

// The row titles of the statistics table, rows 1 to 6.
constexpr const char* kStatisticsTitles[6] = {"最小値", "最大値", "平均", "標準偏差", "サンプル数", "合計"};

const VtDlgItem kPageItems[] = {
    {kIdMeasure, "BUTTON", "測定", kButton, 0, 7, 4, 50, 14},
    {kIdPanelFrame, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 22, 221, 122},
};
const VtDlgTemplate kPageTemplate = {nullptr, 148, "測定", WS_CHILD | DS_CONTROL, 0, 0, 235, 151, kPageItems,
    vtutil::ItemCount(kPageItems), "MS PGothic", 9};

const VtDlgItem kPanelItems[] = {
    {kIdMeasurementGrid, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 0, 0, 266, 70},
    {kIdStatisticsGrid, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 0, 74, 266, 42},
};
const VtDlgTemplate kPanelTemplateData = {nullptr, kPanelTemplate, "", WS_CHILD | DS_CONTROL, 0, 0, 266, 116,
    kPanelItems, vtutil::ItemCount(kPanelItems), "MS PGothic", 9};

// The texts of one table, row by row; row 0 the column titles, column 0
// the row titles.
struct CellTable {
    int rows = 1;
    int columns = 1;
    std::vector<std::string> cells = std::vector<std::string>(1);

    // The table made `rows` x `columns`, the cells that stay keeping
    // their texts.
    void resize(int newRows, int newColumns)
    {
        std::vector<std::string> next(static_cast<size_t>(newRows) * static_cast<size_t>(newColumns));
        for (int r = 0; r < std::min(rows, newRows); ++r)
            for (int c = 0; c < std::min(columns, newColumns); ++c)
                next[static_cast<size_t>(r * newColumns + c)] = std::move(at(r, c));
        cells = std::move(next);
        rows = newRows;
        columns = newColumns;
    }
    std::string& at(int r, int c) { return cells[static_cast<size_t>(r * columns + c)]; }
    const std::string& at(int r, int c) const { return cells[static_cast<size_t>(r * columns + c)]; }
    bool holds(int r, int c) const { return r >= 0 && r < rows && c >= 0 && c < columns; }
};

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
}

void copyText(GridRequest& r, const std::string& text)
{
    pfx::copyField(r.text, sizeof r.text, text);
}

class MeasPage final : public pfx::DialogPage<MeasurementPage> {
public:
    explicit MeasPage(CaliperTask& task)
        : m_task(task)
    {
        fillTables();
    }
    ~MeasPage() override
    {
        if (m_window && IsWindow(m_window)) {
            SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
            if (m_panel && IsWindow(m_panel))
                SetWindowLongPtr(m_panel, GWLP_USERDATA, 0);
            DestroyWindow(m_window);
        }
    }

    HWND Create(HWND toolWindow, const RECT& area) override
    {
        if (Window())
            return m_window;
        if (!makeWindow(ToolModule(), kPageTemplate, toolWindow))
            return nullptr;
        ShowWindow(m_window, SW_HIDE);
        MoveWindow(m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
        makePanel(ToolModule());
        RefreshGrids();
        return m_window;
    }
    void Place(const RECT& area) override
    {
        if (!Window())
            return;
        MoveWindow(m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        layoutPage();
    }
    void Refresh() override { RefreshGrids(); }

    void RefreshGrids() override
    {
        fillTables();
        describeGrids();
    }

    LONG GridData(int what, int row, int column, std::string& text) override
    {
        const bool statistics = (what & 0x800) != 0;
        if (!grid(statistics))
            return kMissing;
        const CellTable& t = statistics ? m_statistics : m_measurements;
        switch (what & ~0x800) {
        case 1:
            text = std::to_string(statistics ? t.rows : t.rows - 1);
            return 0;
        case 2:
            text = std::to_string(t.columns - 1);
            return 0;
        case 3:
            if (row < 0 || row >= t.rows || column < 1 || column >= t.columns)
                return kBad;
            text = t.at(row, column);
            return 0;
        default:
            return kUnknown;
        }
    }

    bool TableText(bool statistics, std::string& text) override
    {
        HWND g = grid(statistics);
        if (!g)
            return false;
        // The cells are written as they are (they are already as wide as
        // the precision makes them); the statistics table has no title row.
        const LONG flags = GRID_SAVE_NO_PADDING | (statistics ? GRID_SAVE_NO_TITLES : 0);
        text.clear();
        if (HGLOBAL block = GridToHandle(g, flags)) {
            if (const char* p = static_cast<const char*>(GlobalLock(block))) {
                text.assign(p, strnlen(p, GlobalSize(block)));
                GlobalUnlock(block);
            }
            GlobalFree(block);
        }
        return true;
    }

    HWND Grid(bool statistics) const override { return grid(statistics); }

private:
    HWND grid(bool statistics) const
    {
        HWND g = statistics ? m_statsGrid : m_measGrid;
        return g && IsWindow(g) ? g : nullptr;
    }

    // ---- The tables ----

    void fillTables()
    {
        m_measurements.resize(1, 1);
        m_statistics.resize(7, 1);
        m_measurements.at(0, 0) = printed("%-7s", " ");
        m_statistics.at(0, 0).clear();
        for (int r = 1; r <= 6; ++r)
            m_statistics.at(r, 0) = printed("%-7s", kStatisticsTitles[r - 1]);
        m_precision = std::clamp(m_task.precision, 0, 6);
        CaliperImageState* state = m_task.activeState(false);
        const Sampler* sampler = state ? state->current() : nullptr;
        const int n = static_cast<int>(m_task.measurements.size());
        if (!sampler || n < 1)
            return;
        m_measurements.resize(1, n + 1);
        m_statistics.resize(7, n + 1);
        for (int i = 0; i < n; ++i) {
            const CaliperMeasurement& m = m_task.measurements[static_cast<size_t>(i)];
            m_measurements.at(0, i + 1) = AlignedMeasurementTitle(m, m_precision);
            const std::vector<double> v = MeasurementValues(m, *sampler, m_task);
            const int rows = static_cast<int>(std::min<size_t>(v.size(), 0x7FFF)) + 1;
            if (m_measurements.rows < rows)
                m_measurements.resize(rows, n + 1);
            for (int r = 0; r + 1 < rows; ++r)
                m_measurements.at(r + 1, i + 1) = number(v[static_cast<size_t>(r)]);
            // Minimum, maximum, mean, deviation, number and sum; all 0
            // without values.
            constexpr int kWhich[6] = {1, 2, 4, 5, 7, 6};
            for (int r = 0; r < 6; ++r)
                m_statistics.at(r + 1, i + 1) = number(ValueStatistic(v, kWhich[r]).value_or(0.0));
        }
        for (int r = 1; r < m_measurements.rows; ++r)
            m_measurements.at(r, 0) = printed("%-7d", r);
    }

    // A value as the precision writes it ("%12.2f" for 2 decimals), its
    // decimal point a comma when the system writes one.
    std::string number(double value) const
    {
        std::string text = printed("%*.*f", m_precision + 10, m_precision, value);
        if (m_task.commaDecimal) {
            const size_t point = text.find('.', 1);
            if (point != std::string::npos)
                text[point] = ',';
        }
        return text;
    }

    // ---- The windows ----

    void makePanel(HINSTANCE module)
    {
        m_panel = CreateDialogIndirectParam(
            module, &kPanelTemplateData, m_window, &MeasPage::panelProc, reinterpret_cast<LPARAM>(this));
        if (!m_panel)
            return;
        {
            const CkSetting setting(m_task.MainWindow(), kSection);
            m_statsHeight = std::clamp(setting.GetInt(kStatisticsHeightKey, 80), 1, 1000);
        }
        m_measGrid = GetDlgItem(m_panel, kIdMeasurementGrid);
        m_statsGrid = GetDlgItem(m_panel, kIdStatisticsGrid);
        describeGrids();
        RECT r {0, 0, 10, 4};
        if (m_splitter.Create(WS_CHILD | WS_VISIBLE, r, m_panel, kIdSplitter)) {
            const int b = barUnit();
            m_splitter.SetMinimumDistances(b + GetSystemMetrics(SM_CYHSCROLL), b);
        }
        layoutPage();
        ShowWindow(m_panel, SW_SHOW);
    }

    static int barUnit() { return HIWORD(GetDialogBaseUnits()) * 12 / 8; }

    // The panel from the frame's top-left corner to the page's edges less
    // the same margin.
    void layoutPage()
    {
        if (!m_panel || !IsWindow(m_panel))
            return;
        RECT client {};
        GetClientRect(m_window, &client);
        RECT frame {};
        if (HWND f = GetDlgItem(m_window, kIdPanelFrame)) {
            GetWindowRect(f, &frame);
            MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&frame), 2);
            ShowWindow(f, SW_HIDE);
        }
        const int left = frame.left, top = frame.top;
        MoveWindow(m_panel, left, top, std::max<int>(1, client.right - 2 * left),
            std::max<int>(1, client.bottom - top - left), TRUE);
        layoutPanel();
    }

    void layoutPanel()
    {
        if (!m_panel || !m_measGrid || !m_statsGrid)
            return;
        RECT client {};
        GetClientRect(m_panel, &client);
        const int w = client.right, h = client.bottom;
        const int b = barUnit();
        if (h < m_statsHeight + b + 4)
            m_statsHeight = std::max(1, h - b - 4);
        MoveWindow(m_statsGrid, 0, h - m_statsHeight, w, m_statsHeight, TRUE);
        if (m_splitter.Window()) {
            // The bar goes across the measurement grid's bottom edge and
            // moves both grids' edges to its own, less the border: the
            // grid ends where the statistics grid then starts at its
            // height.
            const int half = GetSystemMetrics(SM_CXFRAME) / 2, border = GetSystemMetrics(SM_CXBORDER);
            MoveWindow(m_measGrid, 0, 0, w, std::max(1, h - m_statsHeight - half + border), TRUE);
            m_splitter.Attach(m_measGrid, m_statsGrid);
        } else {
            MoveWindow(m_measGrid, 0, 0, w, std::max(1, h - m_statsHeight - 4), TRUE);
        }
        SendMessage(m_measGrid, GM_LAYOUT, 0, 0);
        SendMessage(m_statsGrid, GM_LAYOUT, 0, 0);
    }

    void splitterMoved()
    {
        RECT r {};
        GetWindowRect(m_statsGrid, &r);
        m_statsHeight = std::clamp(static_cast<int>(r.bottom - r.top), 1, 1000);
        CkSetting setting(m_task.MainWindow(), kSection);
        setting.SetInt(kStatisticsHeightKey, m_statsHeight);
        SendMessage(m_measGrid, GM_LAYOUT, 0, 0);
        SendMessage(m_statsGrid, GM_LAYOUT, 0, 0);
    }

    // Both grids made again over the tables as they are now.
    // The grid of `table`, its first row and column the titles: cells as
    // wide as the numbers, rows titled in 7 characters, a cell selectable.
    GridDesc gridOf(const CellTable& table) const
    {
        GridDesc d {};
        d.columns = table.columns - 1;
        d.rows = table.rows - 1;
        d.cellWidth = m_precision + 10;
        d.rowTitleWidth = 7;
        d.cellFlags = GRID_CELL_SELECT;
        return d;
    }

    void describeGrids()
    {
        if (!m_panel || !IsWindow(m_panel))
            return;
        const std::string caption = m_measurements.at(0, 0);
        GridDesc desc = gridOf(m_measurements);
        desc.rowFlags = GRID_RIGHT_ALIGN;
        desc.caption = caption.c_str();
        if (HWND g = GridCreate(m_panel, kIdMeasurementGrid, &desc))
            m_measGrid = g;
        const GridDesc stats = gridOf(m_statistics);
        if (HWND g = GridCreate(m_panel, kIdStatisticsGrid, &stats))
            m_statsGrid = g;
        for (HWND g : {m_measGrid, m_statsGrid})
            if (g)
                RedrawWindow(g, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    // A grid asks for a title or a cell: grid row r is table row r + 1,
    // grid column c table column c + 1.
    void answer(int id, GridRequest& r)
    {
        const CellTable& t = id == kIdStatisticsGrid ? m_statistics : m_measurements;
        switch (r.code) {
        case GRQ_COLUMN_TITLE:
            if (id == kIdMeasurementGrid && t.holds(0, r.column + 1))
                copyText(r, t.at(0, r.column + 1));
            break;
        case GRQ_ROW_TITLE:
            if (t.holds(r.row + 1, 0))
                copyText(r, t.at(r.row + 1, 0));
            break;
        case GRQ_CAPTION:
            if (id == kIdMeasurementGrid)
                copyText(r, t.at(0, 0));
            break;
        case GRQ_CELL:
            if (t.holds(r.row + 1, r.column + 1))
                copyText(r, t.at(r.row + 1, r.column + 1));
            break;
        default:
            break;
        }
    }

    void measureButton()
    {
        // The list as it was, for Cancel.
        const std::vector<CaliperMeasurement> backup = m_task.measurements;
        if (ShowMeasurementDialog(m_task, m_window) != IDOK) {
            m_task.measurements = backup;
            return;
        }
        WindowRefreshMeasurements(m_task, true);
        if (!MeasurementPageOf(m_task))
            RefreshGrids();
        for (const std::string& s : MeasurementListStatements(m_task))
            pfx::Record(m_task.MainWindow(), s);
    }

    bool initialised() override { return true; }
    void command(int id, int code) override
    {
        if (id == kIdMeasure && code == BN_CLICKED)
            measureButton();
    }
    INT_PTR message(UINT msg, WPARAM, LPARAM) override
    {
        if (msg != WM_SIZE)
            return FALSE;
        layoutPage();
        return TRUE;
    }
    void destroyed() override
    {
        m_panel = nullptr;
        m_measGrid = nullptr;
        m_statsGrid = nullptr;
    }

    static INT_PTR CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* page = pfx::dialogOwner<MeasPage>(window, message, lParam);
        if (!page)
            return FALSE;
        if (message == WM_INITDIALOG)
            return TRUE;
        switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if ((id == kIdMeasurementGrid || id == kIdStatisticsGrid) && lParam)
                page->answer(id, *reinterpret_cast<GridRequest*>(lParam));
            return TRUE;
        }
        case WM_SIZE:
            page->layoutPanel();
            return TRUE;
        case vtutil::kSplitterMoved:
            page->splitterMoved();
            return TRUE;
        default:
            return FALSE;
        }
    }

    CaliperTask& m_task;
    HWND m_panel = nullptr;
    HWND m_measGrid = nullptr;
    HWND m_statsGrid = nullptr;
    vtutil::SplitterBar m_splitter;
    int m_statsHeight = 80;
    int m_precision = 2;
    CellTable m_measurements;
    CellTable m_statistics;
};

} // namespace

std::vector<std::string> MeasurementListStatements(const CaliperTaskData& task)
{
    std::vector<std::string> out {"VtClprDeleteMeas(-1, \"\", \"\")"};
    for (const CaliperMeasurement& m : task.measurements) {
        const char* kind = m.kind == kPosX ? "CLPR_MEAS_POSX"
            : m.kind == kPosY              ? "CLPR_MEAS_POSY"
            : m.kind == kDist1             ? "CLPR_MEAS_DIST1"
            : m.kind == kDist2             ? "CLPR_MEAS_DIST2"
                                           : "CLPR_MEAS_DIST";
        out.push_back(std::string("VtClprCreateMeas(") + kind + ", "
            + PfxMakeQuoteString(m.detector1 ? m.detector1->name.c_str() : "") + ", "
            + PfxMakeQuoteString(m.detector2 ? m.detector2->name.c_str() : "") + ")");
    }
    return out;
}

std::unique_ptr<MeasurementPage> MakeMeasurementPage(CaliperTask& task)
{
    return std::unique_ptr<MeasurementPage>(new (std::nothrow) MeasPage(task));
}

} // namespace clpr
