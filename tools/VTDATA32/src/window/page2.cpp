// The statistics page: the seven statistics of every column in a grid
// whose cells are answered from the statistics table when drawn.
#include "listgrid.h"
#include "window.h"

#include "kspfx/export.h"
#include "vtutil/resources.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <new>

VT_EXPORT void WINAPI Page2GridCallBack(int itemId, GridRequest* request);

namespace vtdata {

namespace {

constexpr int kTemplateId = 12;
constexpr int kIdGrid = 1000;
constexpr int kStatisticsRowTitleWidth = 12;

enum : UINT {
    kTextMinimum = 10003,
    kTextMaximum = 10004,
    kTextMean = 10005,
    kTextDeviation = 10006,
    kTextSum = 10007,
    kTextSamples = 10008,
    kTextBlocks = 10009,
};

const VtStringEntry kStrings[] = {
    {kTextMinimum, "最小値"},
    {kTextMaximum, "最大値"},
    {kTextMean, "平均"},
    {kTextDeviation, "標準偏差"},
    {kTextSum, "合計値"},
    {kTextSamples, "サンプル数"},
    {kTextBlocks, "ﾃﾞｰﾀﾌﾞﾛｯｸ数"},
};
const vtutil::StringTable g_strings(kStrings);

const VtDlgItem kItems[] = {
    {kIdGrid, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 2, 2, 266, 186},
};
const VtDlgTemplate kTemplate
    = {nullptr, kTemplateId, "統計", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

void fillPage(HWND page, int id)
{
    HWND item = GetDlgItem(page, id);
    if (!item)
        return;
    RECT client {};
    GetClientRect(page, &client);
    MoveWindow(item, 2, 2, std::max<int>(1, client.right - 4), std::max<int>(1, client.bottom - 4), TRUE);
}

class StatisticsPage : public CollectorPage {
public:
    explicit StatisticsPage(CollectorTask& task)
        : CollectorPage(task, kTemplate)
    {
    }

    void activate() override
    {
        if (!m_grid)
            rebuild();
    }
    void refresh() override { rebuild(); }
    HWND grid() const override { return m_grid; }

    void rebuild()
    {
        if (!window())
            return;
        const CollectSettings& s = m_task.settings;
        const int columns = m_task.columns.columnCount();
        m_titles.clear();
        for (int c = 0; c < columns; ++c)
            m_titles.push_back(ColumnTitle(m_task.columns, c, s.showModuleName != 0));
        std::vector<const char*> titles;
        for (const std::string& t : m_titles)
            titles.push_back(t.c_str());
        m_rowTitles.clear();
        for (UINT id = kTextMinimum; id <= kTextBlocks; ++id)
            m_rowTitles.push_back(Text(id));
        std::vector<const char*> rowTitles;
        for (const std::string& t : m_rowTitles)
            rowTitles.push_back(t.c_str());

        GridDesc d {};
        d.columns = columns;
        d.rows = kStatRows;
        d.cellWidth = std::max(1, s.columnWidth);
        d.rowTitleWidth = kStatisticsRowTitleWidth;
        d.columnTitles = titles.empty() ? nullptr : titles.data();
        d.rowTitles = rowTitles.data();
        m_grid = GridCreate(window(), kIdGrid, &d);
        if (!m_grid)
            return;
        SendMessage(m_grid, GM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(&Page2GridCallBack));
        RedrawWindow(m_grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    void answer(GridRequest& r) const
    {
        ListLook look;
        look.significantDigits = m_task.settings.significantDigits;
        AnswerStatistics(m_task.stats, look, r);
    }

protected:
    bool message(UINT msg, WPARAM, LPARAM, INT_PTR& result) override
    {
        switch (msg) {
        case WM_INITDIALOG:
            fillPage(window(), kIdGrid);
            rebuild();
            result = TRUE;
            return true;
        case WM_SIZE:
            if (m_grid) {
                fillPage(window(), kIdGrid);
                SendMessage(m_grid, GM_LAYOUT, 0, 0);
            }
            return false;
        default:
            return false;
        }
    }

private:
    HWND m_grid = nullptr;
    std::vector<std::string> m_titles;
    std::vector<std::string> m_rowTitles;
};

void AnswerStatisticsGrid(GridRequest& request)
{
    CollectorTask* task = tool().task(false);
    CollectorWindow* w = task ? WindowOf(*task, false) : nullptr;
    if (const auto* page = w ? dynamic_cast<const StatisticsPage*>(w->page(kPageStatistics)) : nullptr)
        page->answer(request);
}

} // namespace

std::unique_ptr<CollectorPage> MakeStatisticsPage(CollectorTask& task)
{
    return std::unique_ptr<CollectorPage>(new (std::nothrow) StatisticsPage(task));
}

} // namespace vtdata

// The grid's owner callback of the statistics page.
PFX_EXPORT_VOID(Page2GridCallBack, (int itemId, GridRequest* request), (itemId, request))
{
    (void)itemId;
    if (request)
        vtdata::AnswerStatisticsGrid(*request);
}
