// The caliper's window as the tool's other parts see it.
//
// The window (dialog.cpp) is a modeless task window: the sampler toolbar,
// the detector list with its buttons, and four pages in a tab control.  A
// page object lives as long as the window object, also while its window
// does not exist: what it is asked to show then is shown when it is next
// made.  The pages read samplers, detectors and measurements from the task
// and the active image's state.
//
// The tool's other parts tell the window what changed through the Window…
// functions below; without a window they do nothing, so the macro commands
// work the same headless.
#ifndef VTCLPR32_WINDOW_H
#define VTCLPR32_WINDOW_H

#include "clpr.h"

#include <memory>
#include <string>
#include <vector>

namespace clpr {

// The pages, in the order of their tabs.
enum PageNumber : int {
    kPageProfile = 0,
    kPageMeasurements = 1,
    kPageOutput = 2,
    kPageOptions = 3,
    kPageCount = 4,
};

// Control ids of the window.
enum WindowControl : int {
    kIdDetectorList = 1002,
    kIdDetectorNew = 1028,
    kIdDetectorEdit = 1061,
    kIdDetectorDelete = 1029,
    kIdHiddenButton = 1003,
    kIdToolbarFrame = 1000,
    kIdSheetFrame = 100,
    kIdToolbar = 0xE800,
};

// Toolbar commands besides the tools of caliper.h.
enum ToolbarCommand : int {
    kCmdCut = 32776,
    kCmdCopy = 32777,
    kCmdPaste = 32778,
    kCmdDelete = 32783,
    kCmdMoveToBack = 32786,
};

// One page of the window.
class CaliperPage {
public:
    virtual ~CaliperPage() = default;
    // Makes the page's window as a child of the tool window, placed at
    // `area` (the tool window's client coordinates), hidden; null when it
    // could not be made.
    virtual HWND Create(HWND toolWindow, const RECT& area) = 0;
    virtual HWND Window() const = 0;
    virtual void Place(const RECT& area) = 0;
    // Shows what the task and the active image hold now.
    virtual void Refresh() = 0;
    // Asked before another page is shown or the window is closed: false
    // keeps this page (the reason has been said).
    virtual bool CanLeave() { return true; }
};

// The profile page: the profile of the current sampler with its edges.
class ProfilePage : public CaliperPage {
public:
    // The profiles read again (of the current sampler only, or of every
    // sampler of the active image) and the chart refilled.
    virtual void RecomputeProfiles(bool currentOnly) = 0;
    // The chart emptied and drawn again.
    virtual void ClearChart() = 0;
};

// The measurement page: the measurement grid and the statistics grid.
class MeasurementPage : public CaliperPage {
public:
    // The grids filled again from the current sampler's measurements.
    virtual void RefreshGrids() = 0;
    // The answer of VtClprGetData: `what` 1 rows, 2 columns, 3 a cell's
    // text (its bit 0x800 chooses the statistics grid); 0 or a result code
    // (-10 no grid, -7 a cell outside, -5 an unknown what).
    virtual LONG GridData(int what, int row, int column, std::string& text) = 0;
    // The text of the measurement table (or of the statistics table) as
    // its grid saves it: lines of tab-separated cells; false while the
    // grid does not exist.
    virtual bool TableText(bool statistics, std::string& text) = 0;
    // The grid of the measurement (or statistics) table, null without.
    virtual HWND Grid(bool statistics) const = 0;
};

// The input/output page: settings files and the data output.
class OutputPage : public CaliperPage {
public:
    // The data output of VtClprSave: `flags` as the command takes them, the
    // file for a file destination; 0 or a result code (said).
    virtual LONG Output(int flags, const std::string& file) = 0;
    // The measurement page whose tables go out; the window's while none
    // is set.
    virtual void SetMeasurementPage(MeasurementPage* page) = 0;
};

// The options page.
class OptionsPage : public CaliperPage {
public:
    // The controls show the task's options again.
    virtual void ShowOptions() = 0;
};

// The pages, each made by its own file.
std::unique_ptr<ProfilePage> MakeProfilePage(CaliperTask& task);
std::unique_ptr<MeasurementPage> MakeMeasurementPage(CaliperTask& task);
std::unique_ptr<OutputPage> MakeOutputPage(CaliperTask& task);
std::unique_ptr<OptionsPage> MakeOptionsPage(CaliperTask& task);

// ---- The window (dialog.cpp) ----

// The window, made hidden when `create` and there is none; null without.
HWND WindowOf(CaliperTask& task, bool create);
// True while the window exists and is visible.
bool WindowVisible(CaliperTask& task);
// The window's toolbar and detector list, null without a window.
HWND ToolbarOf(CaliperTask& task);
HWND DetectorListOf(CaliperTask& task);
// The pages, null without a window object.
ProfilePage* ProfilePageOf(CaliperTask& task);
MeasurementPage* MeasurementPageOf(CaliperTask& task);
OutputPage* OutputPageOf(CaliperTask& task);
OptionsPage* OptionsPageOf(CaliperTask& task);
// Shows the window with page `page` active, or hides it (-1).
void ShowWindowPage(CaliperTask& task, int page);
// The window destroyed (with the task).
void DestroyCaliperWindow(CaliperTask& task);

// Profiles, edges and measurements of the active image again (of the
// current sampler only, or of every sampler), and the pages refreshed.
void WindowRefreshAll(CaliperTask& task, bool currentOnly);
// The measurement page refreshed, with `notify` also the data collector.
void WindowRefreshMeasurements(CaliperTask& task, bool notify);
// The chart cleared, the measurements and the detector list shown again.
void WindowRebuildAll(CaliperTask& task);
// A question to the user over the window (caption "キャリパー" when
// none); while a macro runs, `scripted` without asking.
int AskUser(CaliperTask& task, const std::string& text, const char* caption, UINT style, int scripted);

// ---- Drawing samplers on the image (drawing.cpp) ----

// A command of the sampler toolbar (the tools of caliper.h and the
// ToolbarCommand ids).
void RunToolbarCommand(CaliperTask& task, int command);
// The toolbar's buttons enabled and checked as the state stands.
void UpdateToolbar(CaliperTask& task);
// Mouse and key messages of an image window (the task's current event);
// the result the main program gets.
LRESULT RouteImageInput(CaliperTask& task, UINT message, WPARAM wParam, LPARAM lParam);
// An overlay notification (WM_NOTIFY) of the caliper overlay; 1 handled.
LRESULT OverlayNotification(CaliperTask& task, LPARAM record);

// ---- The detector list and the detector dialog (detectorlist.cpp, detectordialog.cpp) ----

// The list filled again from the task's detectors, the selection kept.
void FillDetectorList(CaliperTask& task);
// A command of the list or its buttons (New, Edit, Delete, list
// notifications).
void RunDetectorCommand(CaliperTask& task, int control, int notification);
// True when no detector other than `except` has `name`.
bool IsDetectorNameFree(const CaliperTask& task, const std::string& name, const EdgeDetector* except);
// The detector dialog for `edited` (a new one when `isNew`); IDOK or
// IDCANCEL.
INT_PTR ShowDetectorDialog(CaliperTask& task, HWND owner, EdgeDetector& edited, bool isNew);
// A line drawn while the detector dialog waits for a pattern: handed to
// it instead of becoming a sampler.  `sampler` is owned by the caller.
void PatternLineDrawn(CaliperTask& task, Sampler& sampler);

// ---- The measurement page and the output page (measpage.cpp, measdialog.cpp, outputpage.cpp) ----

// The measurement definition dialog over `owner`, editing the task's
// measurement list in place; IDOK or IDCANCEL.
INT_PTR ShowMeasurementDialog(CaliperTask& task, HWND owner);
// The statements that make the task's measurement list again: the
// delete-all statement, then one create statement per measurement.
std::vector<std::string> MeasurementListStatements(const CaliperTaskData& task);
// The settings file `file` loaded into the task (as a template when the
// task's loadAsTemplate is set), or the task's settings, detectors,
// measurements and the active image's samplers saved to it; 0 or a result
// code, said as `command`'s refusal (commands.cpp).
LONG LoadCaliperSettings(CaliperTask& task, const std::string& file, const char* command);
LONG SaveCaliperSettings(CaliperTask& task, const std::string& file, const char* command);

} // namespace clpr

#endif
