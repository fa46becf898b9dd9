// The profile window: the modeless dialog of one profile record, with its
// menu, the graph area (control 101, which also hosts the data table), the
// geometry buttons, the channel button, the reference check box and the
// statistics panel.  Every user action in it records the statement that
// repeats it; moves and sizes the program makes itself are not recorded.
#ifndef VTPROF32_WINDOW_H
#define VTPROF32_WINDOW_H

#include <vtsys/windows.h>

namespace vtprof {

struct ProfileWindow;
class ProfileTask;

// What the window keeps of itself beside the record.
struct WindowView {
    HWND dialog = nullptr; // the profile window; null while it is not made (headless)
};

// Makes the profile window of `record` (owned by the main window); false
// when it cannot be made.  Without a screen no window is made and the
// record stands for it.
bool CreateProfileWindow(ProfileTask& task, ProfileWindow& record);
// Ends the window (its end closes the record as the task's close does).
void DestroyProfileWindow(ProfileWindow& record);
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

} // namespace vtprof

#endif // VTPROF32_WINDOW_H
