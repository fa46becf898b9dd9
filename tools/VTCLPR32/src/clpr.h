// The caliper tool: its task (settings, detectors and measurements shared
// by all images, and the state each image carries under tag -885) and the
// library's tool object.  plugin.cpp holds the entries, commands.cpp the
// macro commands, collector.cpp and report.cpp what the data collector and
// the report generator ask.
#ifndef VTCLPR32_CLPR_H
#define VTCLPR32_CLPR_H

#include "caliper.h"
#include "corimg.h"
#include "kspfx/kspfx.h"
#include "kspfx/tool.h"

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace clpr {

class CaliperDialog;

// The settings section, also the task's name.
inline constexpr const char* kSection = "Caliper";

// The tool's settings as stored; values left as they are when absent.
void ReadSettings(HWND app, CaliperSettings& settings);
void WriteSettings(HWND app, const CaliperSettings& settings);

class CaliperTask : public CkPluginTask, public CaliperTaskData {
public:
    explicit CaliperTask(HWND app);
    ~CaliperTask() override;
    CaliperTask(const CaliperTask&) = delete;
    CaliperTask& operator=(const CaliperTask&) = delete;

    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The state of `image`, made (and attached under tag -885) when
    // `create` and there is none; null without one.  A pointer found under
    // the tag is used only when it is one of this task's states.
    CaliperImageState* stateOf(CORIMG image, bool create);
    // The state of the active image.
    CaliperImageState* activeState(bool create);
    // The state of `image` destroyed and its tag removed.
    void dropState(CORIMG image);
    // Settings written back, states dropped, client unregistered.
    void close();

    // The caliper overlay of `state` on `window`, made with its default
    // objects when `create` and there is none.
    CkGraphOverlay* overlayOf(CaliperImageState& state, HWND window, bool create);
    // Profiles read and edges found again on every sampler of the active
    // image, or only on its current sampler.
    void refreshAll(bool currentOnly);

    // The window's page while shown (1-4), 0 while hidden; the window
    // itself is not built yet.
    int shownPage = 0;
    // The detector selected in the detector list, or null.
    EdgeDetector* selectedDetector = nullptr;
    // The caliper's mouse tool: -1 none, else its toolbar command
    // (kToolSelect, kToolLine, kToolCwCircle, kToolCcwCircle,
    // kToolPolyline, kToolMarker).
    int currentTool = -1;
    // Full evaluations of the samplers run so far (all samplers, or only
    // the current one).
    int evaluations = 0;
    int currentEvaluations = 0;

    // ---- The window's (window.h) ----
    // The tool window, made on first need (dialog.cpp), owned.
    CaliperDialog* dialog = nullptr;
    // The last files of the settings, profile and measurement output.
    std::string lastSettingFile, lastPlotFile, lastMeasFile;
    // The first folder of the settings file dialogs ("SettingsFolder").
    std::string settingsFolder;
    // The decimal point of the output is a comma.
    bool commaDecimal = false;
    // The detector dialog's pattern page while it waits for a line drawn
    // on the image (detectordialog.cpp); null otherwise.
    void* patternCapture = nullptr;
    // The result the current event's handler gives the main program (0 not
    // handled).
    LRESULT eventResult = 0;
    // The start-angle arrow of a circle is being dragged; a press reached
    // the overlay and the first move after it drops the current markers.
    bool originDrag = false;
    bool pressSeen = false;
    // The window's own action is choosing a mouse tool (AnnounceToolChange):
    // the image-changed event this brings leaves the caliper's tool alone.
    bool switchingTool = false;
    // The slot and flag of the event being handled (flag 1: after the main
    // program's own handling).
    int eventSlot = 0;
    int eventFlag = 0;
    // Macro commands of the tool being served: the statements of the paths
    // they share with the window are not recorded meanwhile.
    int commandDepth = 0;
    // The state of the event window's image with its calibration read
    // again, and its overlay while the window is shown, at that window's
    // zoom; null without.
    CaliperImageState* eventState();
    CkGraphOverlay* eventOverlay();
    // The spatial calibration of `image` as the samplers use it: scale
    // (pixels per unit) and origin, (1, 1) and (0, 0) when not applied or
    // there is none.
    void calibrationOf(CORIMG image, std::array<float, 2>& scale, std::array<float, 2>& origin) const;

protected:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::map<CORIMG, std::unique_ptr<CaliperImageState>> m_states;
    bool m_closed = false;
};

// The library's tool object.
class CaliperTool : public pfx::Tool, public CkPluginDll {
public:
    ~CaliperTool() override;

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The task, made on first need (null without a main window or memory).
    CaliperTask* task(bool create);
    void dropTask();

private:
    pfx::TaskSlot<CaliperTask> m_task;
};

CaliperTool& Tool();

// The vertices of a sampler's outline (image pixels), as BuildPath takes
// them.
std::vector<PointI> VerticesOf(const Sampler& sampler);

// A refusal said on the error output while a macro runs headless.
LONG Refuse(const char* command, LONG code, const std::string& why);

// collector.cpp: the data set "Caliper" registered again after samplers,
// detectors or measurements changed.
void UpdateCollectorRegistration(CaliperTask& task);
// collector.cpp: the answer to one data-collector request of `type`.
int AnswerCollector(CaliperTask* task, int type, void* request);

// report.cpp: the report object ("Plot", "GridMeas", "GridStat")
// registered once.
void RegisterReportObject(CaliperTask& task);
// report.cpp: the answer to one report request (`mode` 0 asks, other
// values deliver) for the item `item` of `kind`.
LRESULT AnswerReport(CaliperTask* task, int mode, int kind, const char* item);

} // namespace clpr

#endif
