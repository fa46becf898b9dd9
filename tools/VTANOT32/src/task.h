// The annotation tool's task: it follows the image windows through its
// client procedure, routes their mouse, key and paint events to the
// annotation overlays and keeps what the tool window and the commands
// share (show flag, help context, the event being handled).
#ifndef VTANOT32_TASK_H
#define VTANOT32_TASK_H

#include "kspfx/kspfx.h"

namespace annot {

// The task's name, which is also the settings section.
inline constexpr const char* kTaskName = "Annotation";
// Help contexts: the tool window, and an object after a double click.
inline constexpr int kHelpTool = 6;
inline constexpr int kHelpObject = 7;

class CDlgAnnotation;

class CAnnotTask : public CkPluginTask {
public:
    explicit CAnnotTask(HWND mainWindow);
    ~CAnnotTask() override;

    // Records "VtAnShow(%d)", makes the dialog when there is none (also to
    // hide it), shows or hides it.
    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The tool dialog, made hidden when there is none and `create`; null
    // when it cannot be had.
    CDlgAnnotation* dialog(bool create);
    // The dialog window was destroyed: the next need makes a new one.
    void dialogGone() { m_dialog = nullptr; }

    // Whether annotations are painted over the image windows.
    bool showFlag() const { return m_show; }
    void setShowFlag(bool show) { m_show = show; }
    int helpContext() const { return m_helpContext; }
    void setHelpContext(int context) { m_helpContext = context; }
    const CkClientEvent& event() const { return m_event; }
    // Set by a handler that consumed the current event.
    void setHandled(bool handled) { m_handled = handled; }
    bool handled() const { return m_handled; }

private:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The handlers of the image-window messages and tool events.
    int onEnable(bool enable);
    int onNotify(LPARAM record);
    int onMdiActivate(WPARAM losing, LPARAM gaining);
    int onMouse(UINT message, WPARAM keys, LPARAM at);
    int onSetCursor(WPARAM wParam, LPARAM lParam);
    int onKeyDown(WPARAM key);
    int onPaint(int flag);
    int onImageClosed();
    int onRelay(LPARAM record);
    int onFileIo(WPARAM kind, LPARAM record);
    int onDrawOverlay(LPARAM record);
    int onImageChanged();
    int onCloseTools();
    int onHelpContext(LPARAM out);

    CDlgAnnotation* m_dialog = nullptr;
    bool m_show = true;
    int m_helpContext = kHelpTool;
    bool m_handled = false;
    CkClientEvent m_event;
};

} // namespace annot

#endif // VTANOT32_TASK_H
