// The histogram window: the modeless dialog of one histogram record, with
// its menu, the graph area (which also hosts the data table) and the
// statistics panel.  Every user action in it records the statement that
// repeats it; moves and sizes the program makes itself are not recorded.
#ifndef VTHIST32_WINDOW_H
#define VTHIST32_WINDOW_H

#include <vtsys/windows.h>

namespace vthist {

struct HistoWindow;
class HistoTask;

// What the window keeps of itself beside the record.
struct WindowView {
    HWND dialog = nullptr; // the histogram window; null while it is not made (headless)
};

// Makes the histogram window of `record` (owned by the main window); false
// when it cannot be made.  Without a screen no window is made and the
// record stands for it.
bool CreateHistoWindow(HistoTask& task, HistoWindow& record);
// Ends the window (its end closes the record as the task's close does).
void DestroyHistoWindow(HistoWindow& record);
// After the counts changed: the table rebuilt when it is shown, else the
// graph area repainted; then the statistics panel.
void RefreshHistoView(HistoWindow& record);
// The statistics panel by the display mode.
void UpdateHistoPanel(HistoWindow& record);

} // namespace vthist

#endif // VTHIST32_WINDOW_H
