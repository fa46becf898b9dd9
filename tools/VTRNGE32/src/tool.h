// The display range tool's library object: the task whose client procedure
// follows the image windows, the state of every image the tool has looked
// at, and the self-refresh flag that drops the one redraw event the tool
// caused itself.
#ifndef VTRNGE32_TOOL_H
#define VTRNGE32_TOOL_H

#include "rangestate.h"

#include "kspfx/tool.h"

#include <map>
#include <memory>

namespace rnge {

inline constexpr int kHelpTopic = 70;

class RangeTask : public CkPluginTask {
public:
    explicit RangeTask(HWND mainWindow);
    ~RangeTask() override;

    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Shift and the right button released on an image window: the range
    // set around the sampled spot; whether it was handled.
    bool sampleSpot(LPARAM position);
    // The active image's histogram and statistics read again and, with the
    // dialog open, its texts and graph shown again; the image's state, null
    // when it has none.
    RangeState* refreshActive();

    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;
};

class RangeTool : public pfx::TaskTool<RangeTask> {
public:
    RangeTool();
    ~RangeTool() override;

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;

    // The state of `image`, null when it has none (or for a negative handle).
    RangeState* stateOf(CORIMG image) const;
    // A new state for the active image (request 8) attached to it; null
    // when there is none or it cannot be made (*error the reason).
    RangeState* createState(int* error = nullptr);
    // The state of `image` forgotten and freed.
    void freeState(CORIMG image);
    // Opens the dialog on the active image (its state made when missing);
    // 0, or why not.
    int showDialog();

    // The show-curves setting (read once from the settings at the first
    // entry, saved and switched off by the dialog when it is destroyed).
    bool showCurves() const { return m_showCurves; }
    void setShowCurves(bool show) { m_showCurves = show; }

    void setSelfRefresh() { m_selfRefresh = true; }
    // Whether a refresh was the tool's own, clearing the flag.
    bool takeSelfRefresh() { return std::exchange(m_selfRefresh, false); }

private:
    std::map<CORIMG, std::unique_ptr<RangeState>> m_states;
    bool m_selfRefresh = false;
    bool m_showCurves = true;
    bool m_settingsRead = false;
};

RangeTool& tool();

} // namespace rnge

#endif // VTRNGE32_TOOL_H
