// The task of the large filters and its modeless dialog: what plugin.cpp
// (library object, task, exports) and dialog.cpp (the dialog) share.
#ifndef VTLRG32_TASK_H
#define VTLRG32_TASK_H

#include "kspfx/kspfx.h"
#include "lrg.h"

#include <cstdint>
#include <string>
#include <vector>

// Commands of the macro command library that the tool calls directly
// (their declarations are the library's own).
VT_EXPORT LONG VtDocGet(LONG attribute, LONG doc, void* buffer);
VT_EXPORT LONG VtAppUpdateDoc(LONG doc);

namespace lrg {

// The settings section (also the task's name, under which the framework
// keeps the dialog's place).
constexpr const char* kSection = "Large filters";

// Settings as stored; values outside their ranges give the defaults.
Params ReadSettings(HWND app);
void WriteSettings(HWND app, const Params& params);

// Track-bar position (1-10001) and size (1-4001): logarithmic.
int SizeOfPosition(int position);
int PositionOfSize(int size);

// The undo marker of an image: 1 while the tool's last filter is its
// current undo step; -1 without a marker.
LONG UndoMark(CORIMG image);
void SetUndoMark(CORIMG image, LONG value);
void DeleteUndoMark(CORIMG image);

// The frames and rectangle of the active image kept by the main program as
// an undo step before a filter of `kind`; nothing without an active image.
void UndoStep(HWND app, int kind);

// The frequency response of the parameters at the first 128 of 256
// frequencies, as the plot draws it.
void FilterResponse(const Params& params, double* gain);

// The message boxes of the tool; on standard error while a macro runs or
// without a main window.
int Message(HWND owner, const char* caption, const char* text, UINT flags);

class FilterTask;

class FilterDialog : public CkTaskDlg {
public:
    FilterDialog(FilterTask& task, HWND parent);

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    void onOK() override;
    void onCancel() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    bool visible() const;
    // Shown: the preview refreshed; hidden: the preview area restored.
    void show();
    void hide();
    // The dialog's parameters into `params` (range messages on bad input).
    bool readParams();
    // The preview after a change (`read`: the parameters read first).
    void refresh(bool read);
    void saveArea();
    // 0 put back, 1 put back and repaint, 3 forget.
    void restoreArea(int mode);
    bool hasBackup() const { return m_backupDoc >= 0; }
    // The backup forgotten when it was made of `window`'s image, which
    // changed or goes; a backup of another image is still put back later.
    void forgetBackupOf(HWND window);
    // Undo follows the marker of `image` (disabled without one).
    void followMarker(CORIMG image);
    void enableUndo(bool on);
    void apply();
    void undo();
    const Params& params() const { return m_params; }

protected:
    void OnDestroy() override;

private:
    void layout();
    void setPanel(bool open);
    void trackBarMoved(HWND bar, WPARAM wParam);
    void editsFromTrackBars();
    void trackBarsFromEdits();
    void drawPlot(const DRAWITEMSTRUCT& item);
    bool readInt(int id, int low, int high, int& value);

    FilterTask& m_task;
    Params m_params;
    // The preview backup: document, frame, inclusive rectangle, rows.
    LONG m_backupDoc = -1;
    LONG m_backupFrame = 0;
    RECT m_backupRect {};
    std::vector<uint8_t> m_backup;
    bool m_inRefresh = false;
    bool m_updating = false; // edits set by the tool, not typed
};

class FilterTask : public CkPluginTask {
public:
    explicit FilterTask(HWND app);
    ~FilterTask() override;

    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The dialog, created (hidden) when it does not exist yet; null when it
    // cannot be had.
    FilterDialog* dialog(bool create);
    void dialogGone() { m_dialog = nullptr; }
    // Settings written from the dialog's last values, dialog destroyed,
    // client unregistered.
    void close();

    Params params;
    ProgressCallback progress = nullptr;

private:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    CORIMG imageOf(HWND window) const;

    FilterDialog* m_dialog = nullptr;
    int m_slot = 0;
    int m_flag = 0;
    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;
};

} // namespace lrg

#endif // VTLRG32_TASK_H
