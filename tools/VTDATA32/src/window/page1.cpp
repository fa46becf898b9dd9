// The data list page: the data table in a grid whose every title and cell
// is answered from the table when it is drawn (listgrid.h), sorted by a
// click on a column title, a click on a row selecting its objects in their
// source tool.
#include "listgrid.h"
#include "window.h"

#include "kspfx/export.h"
#include "vtutil/resources.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <new>

VT_EXPORT void WINAPI Page1GridCallBack(int itemId, GridRequest* request);

namespace vtdata {

namespace {

constexpr int kTemplateId = 11;
constexpr int kIdGrid = 1000;

enum : UINT { kTextRowHeader = 10013, kTextBlockHeader = 10014, kTextRowInBlockHeader = 10015 };

const VtStringEntry kStrings[] = {
    {kTextRowHeader, "行:"},
    {kTextBlockHeader, "ﾌﾞﾛｯｸ:"},
    {kTextRowInBlockHeader, "ｻﾌﾞ行:"},
};
const vtutil::StringTable g_strings(kStrings);

const VtDlgItem kItems[] = {
    {kIdGrid, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 2, 2, 266, 186},
};
const VtDlgTemplate kTemplate = {
    nullptr, kTemplateId, "データ一覧", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

class DataListPage : public GridPage {
public:
    explicit DataListPage(CollectorTask& task)
        : GridPage(task, kTemplate, kIdGrid)
    {
    }

    void redraw() const
    {
        if (m_grid)
            RedrawWindow(m_grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    // The list scrolled to show table row `row`.
    void showRow(int row) const
    {
        if (!m_grid || row < 0)
            return;
        const int shown = m_sort.displayRow(row);
        SendMessage(m_grid, GM_SCROLLTOROW, static_cast<WPARAM>(shown >= 0 ? shown : row), 0);
    }

    // Forgets the sort and describes the grid again for the table as it is.
    void rebuild() override
    {
        if (!window())
            return;
        m_sort.clear();
        const CollectSettings& s = m_task.settings;
        const int columns = m_task.columns.columnCount();
        const char* const* titles = columnTitles();
        m_caption = RowCaption(s.rowTitles, Text(kTextRowHeader), Text(kTextBlockHeader), Text(kTextRowInBlockHeader));

        GridDesc d {};
        d.columns = columns;
        d.rows = m_task.table.lastRow() + 1;
        d.cellWidth = std::max(1, s.columnWidth);
        d.rowTitleWidth = RowTitleWidth(s.rowTitles);
        d.columnTitles = titles;
        d.columnFlags = GRID_SELECT;
        d.rowFlags = GRID_SELECT;
        d.caption = m_caption.c_str();
        m_grid = GridCreate(window(), kIdGrid, &d);
        if (!m_grid)
            return;
        SendMessage(m_grid, GM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(&Page1GridCallBack));
        SendMessage(m_grid, GM_SCROLLTOROW, static_cast<WPARAM>(m_task.table.lastBlockFirstRow()), 0);
        redraw();
    }

    void answer(GridRequest& r)
    {
        switch (r.code) {
        case GRQ_ROW_SELECTION:
            rowClicked(r);
            break;
        case GRQ_COLUMN_SELECTION:
            columnClicked(r.column);
            break;
        default:
            AnswerDataList(m_task.table, look(), m_sort, r);
            break;
        }
    }

private:
    ListLook look() const
    {
        ListLook l;
        l.rowTitles = m_task.settings.rowTitles;
        l.significantDigits = m_task.settings.significantDigits;
        l.commaDecimal = m_task.table.commaDecimal();
        l.highlight = static_cast<int32_t>(GetSysColor(COLOR_HIGHLIGHT));
        l.highlightText = static_cast<int32_t>(GetSysColor(COLOR_HIGHLIGHTTEXT));
        return l;
    }

    // A row selected with the mouse: its objects toggled in the table and
    // selected in the first column's source; the grid keeps no selection.
    void rowClicked(const GridRequest& r)
    {
        if (r.state != GRID_STATE_SELECTED)
            return;
        const DataTable& table = m_task.table;
        const int row = m_sort.tableRow(r.row);
        const DataRow* each = table.row(row);
        if (each && !each->isBlank()) {
            const int block = table.blockOfRow(row);
            const int index = row - table.firstRowOfBlock(block);
            tool().selectCells(
                m_task, nullptr, -1, kOneBlock, block, std::span<const int>(&index, 1), true, nullptr, 0);
        }
        if (m_grid)
            SendMessage(m_grid, GM_DESELROWS, 0, 0);
        redraw();
    }

    // A column title clicked: the list sorted by it (the grid keeps no
    // column selected).
    void columnClicked(int column)
    {
        if (m_busy)
            return;
        m_busy = true;
        if (m_grid)
            SendMessage(m_grid, GM_DESELCOLUMNS, 0, 0);
        m_sort.sortBy(m_task.table, column);
        m_busy = false;
        redraw();
    }

    ListSort m_sort;
    bool m_busy = false;
    std::string m_caption;
};

DataListPage* PageOf(CollectorTask& task)
{
    CollectorWindow* w = WindowOf(task, false);
    return w ? dynamic_cast<DataListPage*>(w->page(kPageDataList)) : nullptr;
}

void AnswerDataListGrid(GridRequest& request)
{
    CollectorTask* task = tool().task(false);
    if (DataListPage* page = task ? PageOf(*task) : nullptr)
        page->answer(request);
}

} // namespace

std::unique_ptr<CollectorPage> MakeDataListPage(CollectorTask& task)
{
    return std::unique_ptr<CollectorPage>(new (std::nothrow) DataListPage(task));
}

void RefreshGrids(CollectorTask& task)
{
    CollectorWindow* w = WindowOf(task, false);
    for (int index : {kPageDataList, kPageStatistics})
        if (CollectorPage* p = w ? w->page(index) : nullptr)
            p->refresh();
}

void ShowSelectedRows(CollectorTask& task, int row)
{
    if (DataListPage* list = PageOf(task)) {
        list->showRow(row);
        list->redraw();
    }
}

} // namespace vtdata

// The grid's owner callback of the data list (its requests answered under
// the library's guard).
PFX_EXPORT_VOID(Page1GridCallBack, (int itemId, GridRequest* request), (itemId, request))
{
    (void)itemId;
    if (request)
        vtdata::AnswerDataListGrid(*request);
}
