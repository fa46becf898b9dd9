// The profile window: the modeless dialog of one profile record, with its
// menu, the graph area (control 101, which also hosts the data table), the
// geometry buttons, the channel button, the reference check box and the
// statistics panel.  Every user action in it records the statement that
// repeats it; moves and sizes the program makes itself are not recorded.
#ifndef VTPROF32_WINDOW_H
#define VTPROF32_WINDOW_H

#include "graphwin/window.h"

#include <vtsys/windows.h>

#include <string>

namespace vtprof {

struct ProfileWindow;
class ProfileTask;

// Controls of the profile window (dialog 100).
enum ProfileControl : int {
    kGraphArea = 101,
    kChannelButton = 115,
    kReferenceBox = 116,
    kLineButton = 1016,
    kCircleButton = 1017,
    kFreeFormButton = 1018,
    kDeleteFreeForm = 1019,
    kMeanLabel = 103, // labels 103, 105, ... 113; values 104, 106, ... 114
    kPercentLabel = 113,
    kPercentValue = 114,
};

// What the window keeps of itself beside the record: the graph window's
// state (its dialog, the moves and sizes not to record) and the task.
struct WindowView : graphwin::WindowState {
    ProfileTask* task = nullptr;
};

// Makes the profile window of `record` (owned by the main window); false
// when it cannot be made.  Without a screen no window is made and the
// record stands for it.
bool CreateProfileWindow(ProfileTask& task, ProfileWindow& record);
// After the values changed: the table rebuilt when it is shown, else the
// graph area repainted; then the statistics panel.
void RefreshProfileView(ProfileWindow& record);
// The statistics panel: mean, deviation, minimum, maximum and sum, or the
// range values, by the display mode.
void UpdateStatsPanel(ProfileWindow& record);
// Display mode 0 (graph only), 1 (statistics) or 2 (range and area), also
// for VtProfSetAttr(STATISTICS, ...).
void SetProfileDisplayMode(ProfileWindow& record, int mode);
// The delete button of a free-form path on or off.
void EnableDeleteFreeForm(ProfileWindow& record, bool on);
// The reference check box shows `on`.
void ShowReferenceCheck(ProfileWindow& record, bool on);
// The profile window brought to the top (a path edit started).
void RaiseProfileWindow(ProfileWindow& record);

// After a geometry switch: the geometry's radio button, the delete button,
// the drawing prompt of a free-form path not yet drawn, the reference
// check box and the graph area.
void ShowProfileGeometry(ProfileWindow& record);
// The data table shown or hidden in the graph area (ShowProfileTable)
// with the area's item, which the table takes while it is shown; false
// when it was to be shown and could not be.
bool ShowTableInWindow(ProfileWindow& record, bool on);
// The prompt to draw a free-form path, on the program's status bar.
void ShowDrawingPrompt(ProfileWindow& record);
// A statement of the window's, unless a macro acts on the window.
void RecordWindowStatement(ProfileWindow& record, const std::string& statement);

// The caption of a profile window over the image window titled `title`.
std::string ProfileCaption(const std::string& title);

} // namespace vtprof

#endif // VTPROF32_WINDOW_H
