// What the histogram tool's parts share: the tool object with its table of
// histogram records (one per image, at most kMaxHistograms), the current
// record that macro commands address, the settings section, and the ways a
// histogram leaves the tool (files, clipboard, data transfer).
//
// A record stands for its histogram window: it exists exactly while the
// window would, and the commands that act on the window itself answer that
// no window is shown while the window is not built.
#ifndef VTHIST32_HIST_H
#define VTHIST32_HIST_H

#include "graph.h"
#include "graphwin/output.h"
#include "graphwin/recordtask.h"
#include "graphwin/tool.h"
#include "histo.h"
#include "window.h"

#include <array>
#include <string>

namespace vthist {

inline constexpr int kMaxHistograms = 20;
inline constexpr const char* kSection = "Histogram";
inline constexpr int kHelpContext = 107;

// Output flags of VtHstSave and of the output commands, and the answer of a
// file that cannot be written.
using namespace graphwin::output_flags;
using graphwin::kFileError;

// One histogram window's record: the histogram and what the window adds.
struct HistoWindow {
    HWND mainWindow = nullptr;
    HWND imageWindow = nullptr;
    int slot = -1;
    bool bars = false;
    std::array<bool, 3> channelShown {true, true, true};
    HistogramRecord histo;
    WindowView view;
    GraphView graph;
};

// The task: the table of records and the library's state beside it.
class HistoTask : public graphwin::RecordTask<HistoWindow, kMaxHistograms> {
public:
    explicit HistoTask(HWND mainWindow);
    ~HistoTask() override;

    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The menu item and VtHstCreate: the record of the active image, made
    // when there is none.  1 when the active image has a record afterwards,
    // 0 otherwise; `why` says what stood in the way.
    int open(bool record, std::string* why);
    // The record of the image `window` shows (null: the active image).
    HistoWindow* forWindow(HWND window) const override;
    HistoWindow* forImage(CORIMG image) const;
    // Ends a record as its window's end would: settings written, buffers
    // freed, its slot cleared.
    void close(HistoWindow* record) override;
    // Counts the histogram again and its statistics; a fault is said on the
    // error output (the counts are then 0) and answered.
    HistoFault recompute(HistoWindow& record);

    // Library state that outlives the records.
    WORD fileBits = 0;     // "SaveHeader": header, legend, X axis of files
    WORD transferBits = 0; // "DDESaveHeader": the same and statistics for transfers
    WORD displayMode = 2;  // "Display": the panel of new records
    // The fault of the latest count (None when it counted).
    HistoFault lastFault = HistoFault::None;
    // The save dialog's remembered folder and name of each kind of file.
    std::string dataFolder, dataName, statsFolder, statsName;

private:
    void readLibrarySettings();
    void writeSettings(const HistoWindow& record);
};

class HistoTool : public graphwin::GraphTool<HistoTask> {
public:
    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    LONG unknownCommand(const MacroCall& call) override;

    // The report object "Histo Chart".
    void registerReport();
    // The data-collector source "Histogram", registered once the data
    // collector is there.
    void registerCollector();

private:
    bool m_collectorRegistered = false;
};

HistoTool& tool();

// Tells the data collector that the current histogram has new values.
void TellCollector();

// ---- Output (export.cpp) ----

// The data text or the statistics text of `record` as the files hold it.
std::string HistogramDataText(const HistoTask& task, const HistoWindow& record, unsigned flags);
std::string HistogramStatsText(const HistoTask& task, const HistoWindow& record, unsigned flags);
// The data file (with kData) or the statistics file written whole: 0, or
// kFileError when it cannot be written (an existing file is then as it was).
int WriteHistogramData(const HistoTask& task, const std::string& file, const HistoWindow& record, unsigned flags);
int WriteHistogramStats(const HistoTask& task, const std::string& file, const HistoWindow& record, unsigned flags);
// The statistics (kStats) or data text onto the clipboard; false when there
// was nothing to put there (the clipboard keeps what it held).
bool CopyHistogramText(const HistoTask& task, const HistoWindow& record, unsigned flags);
// The clipboard's text sent to the spreadsheet program; false when no
// program took it.
bool TransferClipboard();

} // namespace vthist

#endif // VTHIST32_HIST_H
