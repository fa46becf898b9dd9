// The data collector on the tool kit: the tool object holds the registry of
// every measurement that sources registered; its task ("Data Collector")
// holds the column list, the data table, the statistics table and the
// settings of the collection cycle, which its window (window/window.h)
// shows.  While the task exists, registrations reach the column list and
// updates collect, with or without the window.
#ifndef VTDATA32_COLLECTOR_H
#define VTDATA32_COLLECTOR_H

#include "datatable.h"
#include "registry.h"
#include "userexpr.h"

#include "kspfx/tool.h"
#include "vtchrt/chartsource.h"
#include "vtproto/datacollector.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vtdata {

inline constexpr const char* kTaskName = "Data Collector";
inline constexpr const char* kImageDataSet = "Image";
inline constexpr const char* kUserSource = "UserDefModuleID";
inline constexpr const char* kUserMeasurementName = "UserMeasID";
inline constexpr int kUserMeasurementCode = 100;
inline constexpr UINT kDataCollectedEvent = 2039; // TE_DATA_COLLECTED

// Results of the commands.
inline constexpr LONG kEmptyTable = -2;
inline constexpr LONG kUnknownCommand = -5;
inline constexpr LONG kBadArgument = -7;
inline constexpr LONG kNoMemory = -8;
inline constexpr LONG kColumnsLocked = -9;
inline constexpr LONG kCancelled = -10;

// What steers the collection cycle and the look of the table (the options
// page's settings, their defaults until it stores them).
struct CollectSettings {
    bool autoCollect = false;
    int collectMode = 0;         // 0 append every block; 1 conditional update
    bool collectAnyImage = true; // automatic collection from any active image
    bool collectBitmap = false;  // compare images by their pixels too
    bool collectImage = false;   // a block from the same image replaces the last
    bool collectPrior = true;    // a block equal to an earlier one is dropped
    int skipLine = 0;            // a blank row after every block that added rows
    int showModuleName = 0;      // source titles in the column headers
    int rowTitles = 3;           // bits: row number, block number, row in block
    int columnWidth = 15;
    int significantDigits = 9;
    int autoSave = 0;
    std::string logName;
    // The output page's title check boxes, which the auto-save log follows.
    bool saveColumnTitles = true;
    bool saveRowTitles = true;
    int retainLast = 0;
    int bufferLength = 50;

    // 0 off, 1 on appending, 2 on with conditional update.
    int autoState() const { return autoCollect ? 1 + (collectMode == 1 ? 1 : 0) : 0; }
};

// The values one Values request gave an entry, kept until they are stored.
// Their buffers are kept for the next collection, which then finds its
// memory at hand.
struct FetchedValues {
    MeasurementEntry* entry = nullptr;
    int type = 0;
    size_t size = 0; // bytes of one value
    std::vector<int16_t> status;
    std::vector<unsigned char> values;
};

class CollectorWindow;

class CollectorTask : public CkPluginTask {
public:
    explicit CollectorTask(HWND mainWindow);
    ~CollectorTask() override;

    // The window shown (made at its first showing) and activated, or
    // hidden; FALSE when it cannot be made.
    BOOL OnShowTaskDlg(BOOL show) override;

    MeasurementList columns;
    DataTable table;
    DataTable stats {7, 1};
    CollectSettings settings;
    std::vector<FetchedValues> spareBuffers;
    // The column list as variables of user-defined measurements.
    expr::UserExpressions expressions;
    // The 2D charts of the chart library that draw the table, by id in the
    // order they were made (kept here, beside the tables, until the
    // collector has its window); a chart leaves the list when it closes.
    std::vector<int32_t> boundCharts;
    // Set while a selection of cells runs (selectCells).
    bool selecting = false;
    // The sub-item the selection page last chose, kept while the collector
    // runs.
    int lastSubItem = 0;
    // The tool window, null until it is first needed and after it is gone.
    CollectorWindow* window = nullptr;
    // Above 0 while a macro command of the collector is served: the
    // window records nothing of what the command does.
    int commandDepth = 0;

protected:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What one collection gave: whether its block was collected (false: it
// ended before, as an automatic collection from another image does) and
// whether values were lost for want of memory.
struct CollectOutcome {
    bool collected = false;
    bool lostValues = false;
};

class CollectorTool : public pfx::TaskTool<CollectorTask> {
public:
    ~CollectorTool() override;

    // The task, made at the first call with `create`: it registers its client
    // procedure and the collector's own sources.
    CollectorTask* collector(bool create);

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;

    // Starts the tool that owns the known data set `dataSet` (it is then
    // expected to register its measurements): 1 when its InterfaceFunction
    // was called, 0 for an unknown data set or a tool that is not there
    // (said on the output window).
    int startSource(const std::string& dataSet);

    // ---- The source protocol ----
    void registerMeasurements(const char* title, const char* dataSet, const DataCollectorMeasDesc* descriptors,
        LONG count, DataCollectorHandlerProc handler);
    void update(const char* dataSet, const DataCollectorMeasDesc* descriptors, LONG count);

    // ---- Requests to sources (fetch.cpp) ----
    // Sizes (and Labels) of one entry; `keepColumns` while the table has rows.
    void askSizes(MeasurementEntry& entry, bool keepColumns);
    // Lays the column list out, asking every source entry its sizes first.
    void layoutAsking(CollectorTask& task);
    void sendSelected(MeasurementEntry& entry);
    // One entry's values into the current block: whether a Values request
    // was made; `lost` is set when memory ran out.
    bool fetchEntry(CollectorTask& task, MeasurementEntry& entry, int cellCount, bool& lost);
    // The two halves of fetchEntry: the Values request into `out` (whether
    // one was made), and the values of several entries stored into the
    // current block (emptying `fetched`).
    bool requestValues(MeasurementEntry& entry, FetchedValues& out, bool& lost);
    void storeValues(CollectorTask& task, std::vector<FetchedValues>& fetched, int cellCount, bool& lost);
    void registerBuiltInSources();
    // The column list made anew into the variables of expressions (before
    // every collection); expressionsOf rebuilds only when the list changed.
    void rebuildExpressions(CollectorTask& task);
    expr::UserExpressions& expressionsOf(CollectorTask& task);

    // ---- The collection cycle (cycle.cpp) ----
    CollectOutcome collect(CollectorTask& task, bool automatic);
    // collect now (DC_FETCH): whether values were lost.
    bool collectNow(CollectorTask& task);
    void reset(CollectorTask& task);
    void resetLast(CollectorTask& task);
    // The statistics made anew: whether there was memory for them (said
    // unless `say` is false).
    bool refresh(CollectorTask& task, bool say = true);
    // Says once that a collection lost values for want of memory.
    void sayLostValues(const char* what) const;

    // ---- The charts of the table (chartlink.cpp) ----
    // A 2D chart of type 0 (graph), 1 (histogram) or 2 (correlation graph)
    // made, bound to the table and shown: its id, or -1 when none was made.
    LONG createChart(CollectorTask& task, int type);
    // Chrt2DUpdate(id, {reason, 0, 0}) for every bound chart, in order.
    void notifyCharts(CollectorTask& task, int reason);
    // Selects cells of `entry` (null: the first column) as the data list
    // and the charts do: the linear indexes located by object offset `o`,
    // mode `m` and block `b`; the objects sent to the entry's source unless
    // `requestingDataSet` is the entry's own data set; `chartFlags` bit 0
    // sets instead of toggling and keeps the other selections, bit 1
    // leaves the charts unnotified.  1 done, 0 when a value was not found,
    // the column list is empty or a selection is already running.
    int selectCells(CollectorTask& task, MeasurementEntry* entry, int o, int m, int b, std::span<const int> indexes,
        bool noScroll, const char* requestingDataSet, int chartFlags);
    // The table's answer to one request of a chart (the data source the
    // charts are bound to): 1 answered, 0 not.
    int answerChart(int code, ChartDataRequest* request);

    // ---- The column list (columns.cpp) ----
    // The selection page's add operation: 1 added or already there, 0 not.
    int addEntry(CollectorTask& task, MeasurementEntry* registryEntry, int subIndex,
        std::unique_ptr<UserMeasurementDef> definition);
    void removeColumn(CollectorTask& task, int index);
    // Appends a placeholder for a measurement no source registered yet.
    bool addPlaceholder(CollectorTask& task, const std::string& name, const std::string& dataSet, int subIndex);
    int32_t nextUserColumnId();

    // The significant digits of numbers turned into text, plus 4.
    int textDigits(const CollectorTask& task) const { return task.settings.significantDigits + 4; }
    bool macroRunning() const;

    MeasurementList registry;

private:
    void selectObject(CollectorTask& task, const char* dataSet, const DataCollectorMeasDesc& d);
    int32_t m_userColumnCounter = 0;
    bool m_saidNoChartLibrary = false;
};

CollectorTool& tool();

// The selection page of the window (when there is one) shows the column
// list again, or the registry and the column list.
void ShowColumnsChanged(CollectorTask& task);
void ShowRegistryChanged(CollectorTask& task);

// The measurement list file saved from the column list, or loaded into it,
// as VtDcMeasList does: 0, or the command's refusal.
LONG SaveMeasurementList(CollectorTask& task, const std::string& path);
LONG LoadMeasurementList(CollectorTask& task, const std::string& path);

// While one lives the collector serves a macro command of its own.
class ServingCommand {
public:
    explicit ServingCommand(CollectorTask& task)
        : m_task(task)
    {
        ++m_task.commandDepth;
    }
    ~ServingCommand() { --m_task.commandDepth; }
    ServingCommand(const ServingCommand&) = delete;
    ServingCommand& operator=(const ServingCommand&) = delete;

private:
    CollectorTask& m_task;
};

// ---- The output of the tables (savedata.cpp) ----

// Where the output goes.
enum OutputDestination : int {
    kToFile = 0,
    kAppendToFile = 1,
    kToClipboard = 2,
    kToPrinter = 3,
    kToSpreadsheet = 4,
};
// Flags of the grid text: no column titles, no row titles, only the rows
// of the newest block (the auto-save log).
inline constexpr int kGridNoColumnTitles = 0x1, kGridNoRowTitles = 0x2, kGridNewestBlock = 0x20;

// The data list (or the statistics) to `destination`; a file destination
// without a name asks for one.  Recorded as VtDcSaveData unless for the
// log.  0; kCancelled when no file was chosen; kBadArgument when the file
// could not be written (said, the old file kept); kUnknownCommand when the
// destination needs a window there is not.
LONG OutputTable(CollectorTask& task, std::string path, bool statistics, int destination, int gridFlags);
// The statement that repeats that output.
std::string SaveDataStatement(const std::string& path, bool statistics, int destination, int gridFlags);
// After a collection: the newest block appended to the log file, when the
// auto-save log is on and has a name.
void WriteAutoSaveLog(CollectorTask& task);

// The source handlers of the two built-in sources.
LONG imageInfoHandler(LONG type, DataCollectorRequest* request);
LONG userMeasurementHandler(LONG type, DataCollectorRequest* request);

} // namespace vtdata

#endif // VTDATA32_COLLECTOR_H
