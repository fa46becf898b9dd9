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
    // The ids must stay consecutive and in this order: rebuild() counts from the first to the last
    // to make the row titles, and these have to match the rows of the statistics table.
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

// The static control takes the grid's place in the template and carries the id that rebuild()
// passes to GridCreate().
const VtDlgItem kItems[] = {
    {kIdGrid, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 2, 2, 266, 186},
};
const VtDlgTemplate kTemplate
    = {nullptr, kTemplateId, "統計", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

class StatisticsPage : public GridPage {
public:
    explicit StatisticsPage(CollectorTask& task)
        : GridPage(task, kTemplate, kIdGrid)
    {
    }

    void rebuild() override
    {
        if (!window())
            return;
        const CollectSettings& s = m_task.settings;
        const int columns = m_task.columns.columnCount();
        const char* const* titles = columnTitles();
        // The strings live in a member and so outlast this call, whereas the array of pointers to
        // them ends with it. The pointers are collected only after the last string is in, as
        // growing the vector may move the earlier ones.
        m_rowTitles.clear();
        for (UINT id = kTextMinimum; id <= kTextBlocks; ++id)
            m_rowTitles.push_back(Text(id));
        std::vector<const char*> rowTitles;
        for (const std::string& t : m_rowTitles)
            rowTitles.push_back(t.c_str());

        GridDesc d {};
        d.columns = columns;
        // The title array has seven entries, so kStatRows must not be larger than that.
        d.rows = kStatRows;
        // A column width of zero or less in the settings becomes 1.
        d.cellWidth = std::max(1, s.columnWidth);
        d.rowTitleWidth = kStatisticsRowTitleWidth;
        d.columnTitles = titles;
        d.rowTitles = rowTitles.data();
        m_grid = GridCreate(window(), kIdGrid, &d);
        if (!m_grid)
            return;
        SendMessage(m_grid, GM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(&Page2GridCallBack));
        RedrawWindow(m_grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    void answer(GridRequest& r) const
    {
        // Only the digits are taken from the settings; AnswerStatistics() reads no other field of
        // the look, so the defaults can stay.
        ListLook look;
        look.significantDigits = m_task.settings.significantDigits;
        AnswerStatistics(m_task.stats, look, r);
    }

private:
    std::vector<std::string> m_rowTitles;
};

void AnswerStatisticsGrid(GridRequest& request)
{
    // The callback gets no page pointer, so the page is looked up for each request. If the task,
    // its window or the page is absent, or the page is of another type, the request stays as it
    // came.
    CollectorTask* task = tool().task(false);
    CollectorWindow* w = task ? WindowOf(*task, false) : nullptr;
    if (const auto* page = w ? dynamic_cast<const StatisticsPage*>(w->page(kPageStatistics)) : nullptr)
        page->answer(request);
}

} // namespace

std::unique_ptr<CollectorPage> MakeStatisticsPage(CollectorTask& task)
{
    // When memory runs out the result is an empty pointer, not an exception, so the caller has to
    // check it.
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
