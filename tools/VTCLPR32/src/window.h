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
    kIdTabs = 0x3020, // the tab control over frame 100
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
// Shows the window with page `page` active, or hides it (-1); false when
// the page shown refused to be left (it stays).  Without a screen only the
// page is kept.
bool ShowWindowPage(CaliperTask& task, int page);
// The window destroyed (with the task).
void DestroyCaliperWindow(CaliperTask& task);
// The pages a window is made with.
struct WindowPages {
    std::unique_ptr<ProfilePage> profile;
    std::unique_ptr<MeasurementPage> measurements;
    std::unique_ptr<OutputPage> output;
    std::unique_ptr<OptionsPage> options;
};
// The window made hidden with `pages` (a null page shows empty) when there
// is none; null without a screen.
HWND MakeWindowWithPages(CaliperTask& task, WindowPages pages);
// The page shown (kPage…), -1 without a window.
int WindowPage(CaliperTask& task);
// The window's close box: recorded, the samplers of every image
// deselected, the window hidden; false when the page shown refused.
bool CloseCaliperWindow(CaliperTask& task);
// Before the window's own action selects a mouse tool or uses the
// clipboard: the other tools drop theirs, and the image change this
// brings leaves the caliper's tool chosen.
void AnnounceToolChange(CaliperTask& task);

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
// One statement of the user's action recorded, unless a macro runs (the
// macro's own statement stands for it).
void RecordUnlessMacro(CaliperTask& task, const std::string& statement, int kind = MACRO_KIND_RESULT);
// The tool's module, under which its files register their string tables
// and dialog templates.
HINSTANCE ToolModule();
// Text `id` of the tool's string tables; empty when none has it.
std::string ToolText(UINT id);
// The text "キャリパー": the window's caption, the title of its messages.
inline constexpr UINT kTextCaliper = 13;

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
// The caliper's mouse tool made `tool` (a tool of caliper.h, -1 none) on
// `overlay`, the other tools of the program told to stop first; the
// toolbar shows it.
void ChooseTool(CaliperTask& task, CkGraphOverlay* overlay, int tool);

// ---- Samplers on the image (samplers.cpp) ----

// The caliper overlay of the active image (its state and overlay made when
// `create`); null while the window is hidden.  The window's own actions
// use it; the macro commands reach the image's overlay also headless.
CkGraphOverlay* ActiveOverlay(CaliperTask& task, bool create);
// The tag of a caliper object, or null.
MarkerTag* TagOf(CaliperImageState& state, CkGraphObj* object);
// `object` made a sampler of `state`: named after its shape, numbered,
// recorded (unless a pattern is being captured, which gets it instead),
// current and selected; the select tool chosen.  Null when the object is
// of no sampler's shape (said) or went to the pattern capture.
Sampler* SamplerCreated(CaliperTask& task, CaliperImageState& state, CkGraphOverlay& overlay, CkGraphObj* object);
// `object` leaves the overlay: the sampler it outlines goes with its arrow
// and markers, the object's tag is freed.  With `remove` the object is
// taken from the overlay too.  Whether a sampler went.
bool SamplerObjectRemoved(CaliperTask& task, CaliperImageState& state, CkGraphObj* object, bool remove);
// The arrowhead of a circle sampler placed after its outline and start angle.
void PlaceArrow(Sampler& sampler);
// The sampler's name, also its outline's label.
void SetSamplerName(Sampler& sampler, const std::string& name);
// The edge markers of every sampler (or of the current one) made again
// from their edge lists.
void BuildMarkers(CaliperTask& task, CaliperImageState& state, bool currentOnly);
// The markers of `sampler` taken from the overlay.
void RemoveMarkers(CaliperImageState& state, const Sampler& sampler);
// A click of the marker tool at `point` (image pixels) on the active
// image: a marker there removed, else an edge of the selected detector
// added on the sampler there.  Recorded.  1 when something was hit, 0 when
// nothing was done.
int ToggleMarkerAt(CaliperTask& task, PointI point);
// Before samplers are added (or, `adding` false, adjusted) while markers
// were edited by hand: whether to go on (the user asked; yes while a
// macro runs).
bool MarkersQuestion(CaliperTask& task, bool adding);
// One statement recorded as the user's action, unless a macro command of
// the tool is being served.
void RecordAction(CaliperTask& task, const std::string& statement);
// While one lives a macro command of the tool is being served.
class CommandScope {
public:
    explicit CommandScope(CaliperTask& task)
        : m_task(task)
    {
        ++m_task.commandDepth;
    }
    ~CommandScope() { --m_task.commandDepth; }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    CaliperTask& m_task;
};

// ---- The detector list and the detector dialog (detectorlist.cpp, detectordialog.cpp) ----

// The list filled again from the task's detectors, the selection kept.
void FillDetectorList(CaliperTask& task);
// A command of the list or its buttons (New, Edit, Delete, list
// notifications).
void RunDetectorCommand(CaliperTask& task, int control, int notification);
// True when no detector other than `except` has `name`, nor one held by
// the last sampler of another open image (case counts).
bool IsDetectorNameFree(const CaliperTask& task, const std::string& name, const EdgeDetector* except);
// The detector dialog for `edited` (a new one when `isNew`); IDOK or
// IDCANCEL.
INT_PTR ShowDetectorDialog(CaliperTask& task, HWND owner, EdgeDetector& edited, bool isNew);
// A line drawn while the detector dialog waits for a pattern: handed to
// it instead of becoming a sampler.  `sampler` is owned by the caller.
void PatternLineDrawn(CaliperTask& task, Sampler& sampler);

// The list box `list` (sorted) filled from the task's detectors, the
// selected detector selected; RunDetectorCommand on a list given.
void FillDetectorListInto(CaliperTask& task, HWND list);
void RunDetectorCommandIn(CaliperTask& task, HWND list, int control, int notification);
// The detectors the active image's samplers hold and the task has not
// taken into the task's list, the list filled again and the first
// detector met selected.
void RebuildDetectorList(CaliperTask& task);
// The window's list (nothing without one): a new detector's item added
// and selected; a detector's item shown again and selected; the item of
// `detector` (null: none) selected, which also makes it the task's
// selected detector.
void AddDetectorItem(CaliperTask& task, EdgeDetector& detector);
void ReplaceDetectorItem(CaliperTask& task, EdgeDetector& detector);
void SelectDetectorItem(CaliperTask& task, EdgeDetector* detector);
// The selected detector deleted (of `list` when given, else the task's
// selected one) with the measurements that use it, after asking when any
// does, and its edge lists on the active image's samplers; false when
// there was none or the answer was no.
bool DeleteSelectedDetector(CaliperTask& task, HWND list);
// A name no other detector has and a letter no other of the first 26
// uses: `base`, or `base` with a number after it.
void UniqueNameAndLabel(const CaliperTask& task, EdgeDetector& detector, const std::string& base);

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
