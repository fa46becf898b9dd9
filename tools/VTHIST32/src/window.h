// The histogram window: the modeless dialog of one histogram record, with
// its menu, the graph area (which also hosts the data table) and the
// statistics panel.  Every user action in it records the statement that
// repeats it; moves and sizes the program makes itself are not recorded.
#ifndef VTHIST32_WINDOW_H
#define VTHIST32_WINDOW_H

#include "graphwin/window.h"

#include <vtsys/windows.h>

#include <string>

namespace vthist {

struct HistoWindow;
class HistoTask;

// Controls of the histogram window (dialog 100).
enum HistoControl : int {
    kGraphArea = 101,
    kMeanLabel = 103, // labels 103, 105, ... 111; values 104, 106, ... 112
    kSumLabel = 111,
    kSumValue = 112,
    kChannelButton = 113,
    kZoomButton = 114,
    kResetButton = 115,
};

// What the window keeps of itself beside the record: the graph window's
// state (its dialog, the moves and sizes not to record) and the task.
struct WindowView : graphwin::WindowState {
    HistoTask* task = nullptr;
};

// Makes the histogram window of `record` (owned by the main window); false
// when it cannot be made.  Without a screen no window is made and the
// record stands for it.
bool CreateHistoWindow(HistoTask& task, HistoWindow& record);
// After the counts changed: the table rebuilt when it is shown, else the
// graph area repainted; then the statistics panel.
void RefreshHistoView(HistoWindow& record);
// The statistics panel by the display mode.
void UpdateHistoPanel(HistoWindow& record);
// Display mode 0 (graph only), 1 (statistics) or 2 (range and area), also
// for VtHstSetAttr(STATISTICS, ...); the mode becomes the default of new
// windows.
void SetHistoDisplayMode(HistoWindow& record, int mode);
// A statement of the window's, unless a macro acts on the window.
void RecordWindowStatement(HistoWindow& record, const std::string& statement);

// The caption of a histogram window over the image window titled `title`.
std::string HistoCaption(const std::string& title);
// The name of channel `channel` (0-2) in colour model `model` (1 RGB ... 4 YIQ).
const char* HistoChannelName(int model, int channel);

} // namespace vthist

#endif // VTHIST32_WINDOW_H
