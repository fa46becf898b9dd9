// The charts of the table: 2D charts of the chart library made through its
// macro commands, bound to the collector as their data source, told when
// the table or its selection changed, and answered from the table request
// by request.
//
// A series handle handed to a chart is the position of its entry in the
// column list plus 1 (0 is what a chart presets): it is looked up anew on
// every request, and a handle the list no longer has answers nothing, so
// the chart keeps its presets.  Nothing a chart passes is followed but the
// text buffer and the list it lends, and those only through the protocol's
// own helpers.
#include "collector.h"
#include "window/window.h"

#include "kspfx/export.h"
#include "kspfx/host.h"
#include "vtmcall32_codes.h"
#include "vtmcall32_commands.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <string>
#include <vector>

VT_EXPORT int WINAPI DataCollectChartSource(int code, ChartDataRequest* request);

namespace vtdata {

namespace {

// The chart library's module, as the program loads it for its commands.
constexpr const char* kChartModule = "VTCHRT";

struct ChartKind {
    const char* constant; // recorded
    const char* title;    // the chart window's title
};
constexpr ChartKind kChartKinds[3] = {
    {"CHRT_TYPE_GRAPH", "ﾃﾞｰﾀｺﾚｸﾀ ｸﾞﾗﾌ"},
    {"CHRT_TYPE_HIST", "ﾃﾞｰﾀｺﾚｸﾀ ﾋｽﾄｸﾞﾗﾑ"},
    {"CHRT_TYPE_SCAT", "ﾃﾞｰﾀｺﾚｸﾀ 相関ｸﾞﾗﾌ"},
};

using SetDataSourceProc = void (*)(int chartId, ChartDataSource callback);
using UpdateProc = void (*)(int chartId, const ChartUpdateNotice* notice);

// An export of the chart library, null when the library is not loaded.
template<typename F> F chartExport(const char* name)
{
    HMODULE module = GetModuleHandle(kChartModule);
    return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
}

HWND appOf(const CollectorTool& t)
{
    return t.mainWindow() ? t.mainWindow() : t.MainWindow();
}

// A user column is filled by macros, never fetched: its values of the last
// block are the rows that block has (a blank separator row after them left
// out), not the rows of a fetch it never had.
ColumnSpan spanOf(const DataTable& table, const MeasurementEntry& e)
{
    int rows = e.rows;
    if (e.isUserColumn() && table.lastBlock() >= 0) {
        rows = table.rowCount() - table.lastBlockFirstRow();
        const DataRow* last = table.row(table.lastRow());
        if (rows > 0 && last && last->isBlank())
            --rows;
    }
    return ColumnSpan {e.firstColumn, e.columns, rows};
}

int32_t handleOf(int position)
{
    return position + 1;
}

MeasurementEntry* entryOf(const CollectorTask& task, int32_t handle)
{
    return handle > 0 ? task.columns.at(handle - 1) : nullptr;
}

// A text answer: cut at a character boundary to what the buffer holds,
// then copied by the protocol's helper.
void answerText(ChartDataRequest* r, const std::string& text)
{
    ChartCopyText(r, std::string(cutText(text, CHART_TEXT_SIZE - 1)).c_str());
}

// Clears the busy flag of a selection however it ends.
class Busy {
public:
    explicit Busy(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~Busy() { m_flag = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& m_flag;
};

} // namespace

LONG CollectorTool::createChart(CollectorTask& task, int type)
{
    if (type < 0 || type > 2)
        return -1;
    const ChartKind& kind = kChartKinds[type];
    const LONG id = VtChrt2DCreate(kind.title, type);
    const auto bind = id >= 0 ? chartExport<SetDataSourceProc>("Chrt2DSetDataSource") : nullptr;
    if (id == MCR_NO_MODULE || id == MCR_NO_PROCEDURE || (id >= 0 && !bind)) {
        // Said once: without the library every chart button and command
        // fails the same way.
        if (!m_saidNoChartLibrary)
            pfx::SayOnOutput(appOf(*this),
                "Data Collector: the chart library VtChrt could not be loaded: no chart of the table can be made.");
        m_saidNoChartLibrary = true;
        return -1;
    }
    if (id < 0)
        return -1;
    task.boundCharts.push_back(static_cast<int32_t>(id));
    bind(static_cast<int>(id), &DataCollectChartSource);
    VtChrt2DShow(id, 1);
    PfxRecordFunction("VtDcCreateChart(%s)", kind.constant);
    return id;
}

void CollectorTool::notifyCharts(CollectorTask& task, int reason)
{
    if (task.boundCharts.empty())
        return;
    const auto update = chartExport<UpdateProc>("Chrt2DUpdate");
    if (!update)
        return;
    const ChartUpdateNotice notice {reason, 0, 0};
    // A chart may close while it redraws: the ids of the notice's start.
    const std::vector<int32_t> ids = task.boundCharts;
    for (const int32_t id : ids)
        update(id, &notice);
}

int CollectorTool::selectCells(CollectorTask& task, MeasurementEntry* entry, int o, int m, int b,
    std::span<const int> indexes, bool noScroll, const char* requestingDataSet, int chartFlags)
{
    if (task.selecting)
        return 0;
    const Busy busy(task.selecting);
    const bool setOnly = (chartFlags & CDS_TOGGLE_ADD) != 0;
    const bool clearFirst = !setOnly && (GetKeyState(VK_CONTROL) & 0x8000) == 0;
    const bool updateCharts = (chartFlags & CDS_TOGGLE_MORE) == 0;
    if (clearFirst)
        task.table.clearSelection();
    if (!entry)
        entry = task.columns.at(0);
    if (!entry)
        return 0;
    const CellSelection selection
        = task.table.selectCells(spanOf(task.table, *entry), o, m, b, indexes, setOnly, false);
    if (!selection.located)
        return 0;
    // The data list shows the marks (scrolled to the first row unless
    // `noScroll`).
    ShowSelectedRows(task, noScroll ? -1 : selection.firstRow);
    const bool fromItsOwnSet = requestingDataSet && entry->dataSet == requestingDataSet;
    if (entry->handler && !fromItsOwnSet) {
        // The request counts its objects in 16 bits.
        const size_t count = std::min<size_t>(selection.objects.size(), 0xFFFF);
        std::vector<ObjectRef> objects(selection.objects.begin(), selection.objects.begin() + count);
        DataCollectorRequest r {};
        r.code = entry->code;
        r.subIndex = static_cast<int16_t>(entry->subIndex);
        r.param = entry->param;
        r.columns = static_cast<uint16_t>(std::clamp(entry->columns, 0, 0xFFFF));
        r.rows = static_cast<uint16_t>(count);
        r.valueType = static_cast<uint16_t>(entry->valueType());
        r.data = objects.data();
        r.image = -1;
        r.textSize = DATA_COLLECTOR_TEXT_SLOT;
        r.entry = entry;
        entry->handler(DataCollectorSelectObjects, &r);
    }
    if (updateCharts)
        notifyCharts(task, CHART_UPDATE_VALUES);
    return 1;
}

int CollectorTool::answerChart(int code, ChartDataRequest* r)
{
    CollectorTask* task = collector(false);
    if (!task || !r)
        return 0;
    DataTable& table = task->table;
    const int mode = r->blockMode;
    switch (code) {
    case CDS_DETACH: {
        auto& ids = task->boundCharts;
        const auto at = std::find(ids.begin(), ids.end(), r->chartId);
        if (at == ids.end())
            return 0;
        ids.erase(at);
        return 1;
    }
    case CDS_LIST_VALUE_SERIES:
    case CDS_LIST_LABEL_SERIES: {
        ChartIntList* list = ChartRequestList(r);
        if (!list)
            return 0;
        int pairs = 0;
        for (int i = 0; i < task->columns.count(); ++i) {
            const MeasurementEntry& e = *task->columns.at(i);
            if (code == CDS_LIST_VALUE_SERIES) {
                // Texts are labels, not values; an entry without a value in
                // the last block has nothing to plot.
                if (table.isTextValue(spanOf(table, e), 0, -1))
                    continue;
                if (e.columns >= 2 && e.rows != 1) {
                    for (int j = 0; j < e.rows; ++j, ++pairs) {
                        list->Add(handleOf(i));
                        list->Add(j);
                    }
                    continue;
                }
            }
            list->Add(handleOf(i));
            list->Add(-1);
            ++pairs;
        }
        r->series = pairs;
        return 1;
    }
    case CDS_HAS_BLOCKS:
        r->series = 1;
        return 1;
    case CDS_X_VALUE:
        r->value = static_cast<double>(r->point) + 1;
        return 1;
    case CDS_SERIES_COLOR:
        r->series = static_cast<int32_t>(r->point == 0 ? table.blockColour(r->part) : blockColourEntry(r->part));
        return 1;
    default:
        break;
    }
    // The rest asks about one series.
    const MeasurementEntry* e = entryOf(*task, r->series);
    if (!e)
        return 0;
    const ColumnSpan span = spanOf(table, *e);
    switch (code) {
    case CDS_POINT_COUNT:
        r->series = table.valueCount(span, r->subIndex, mode, r->part);
        return 1;
    case CDS_VALUE:
        r->value = table.valueAt(span, r->point, r->subIndex, mode, r->part);
        return 1;
    case CDS_SERIES_NAME: {
        std::string name = e->listText();
        if (r->subIndex >= 0)
            name += " " + std::to_string(static_cast<long long>(r->subIndex) + 1);
        answerText(r, name);
        return 1;
    }
    case CDS_TOGGLE_SELECTION: {
        std::vector<int> indexes;
        if (const ChartIntList* list = ChartRequestList(r)) {
            indexes.reserve(static_cast<size_t>(list->Count()));
            for (int i = 0; i < list->Count(); ++i)
                indexes.push_back(list->At(i));
        }
        return selectCells(
            *task, entryOf(*task, r->series), r->subIndex, mode, r->part, indexes, false, nullptr, r->point);
    }
    case CDS_IS_SELECTED:
        r->value = table.valueSelected(span, r->point, r->subIndex, mode, r->part) ? 1 : 0;
        return 1;
    case CDS_VALUE_TEXT: {
        // The list field carries the label series' handle here.
        const MeasurementEntry* label = entryOf(*task, r->list);
        if (!label)
            return 0;
        answerText(
            r, table.valueText(span, r->point, r->subIndex, mode, r->part, spanOf(table, *label), textDigits(*task)));
        return 1;
    }
    case CDS_LIST_PARTS: {
        ChartIntList* list = ChartRequestList(r);
        if (!list || (mode != kOneBlock && mode != kBlockFirst))
            return 0;
        int parts = 0;
        if (mode == kOneBlock) {
            parts = table.blockCount();
        } else {
            for (int b = 0; b <= table.lastBlock(); ++b)
                parts = std::max(parts, r->subIndex < 0 ? e->columns * table.rowsInBlock(span, b) : e->columns);
        }
        for (int k = 0; k < parts; ++k) {
            list->Add(r->series);
            list->Add(r->subIndex);
            list->Add(k);
        }
        r->series = parts;
        return 1;
    }
    default:
        // No X series (CDS_X_MODE, CDS_X_NAME), no dropped points
        // (CDS_FIRST_POINT), and codes the protocol does not know.
        return 0;
    }
}

} // namespace vtdata

// The data source the collector binds its charts to.
PFX_EXPORT(int, DataCollectChartSource, (int code, ChartDataRequest* request), (code, request), 0)
{
    return vtdata::tool().answerChart(code, request);
}
