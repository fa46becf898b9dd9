// The floating workflow toolbar window (template 223): a column of buttons
// of a toolbar file, each running a macro.
//
//     CDlgToolbar& bar = MainFloatingToolbar();
//     bar.toolbarPath = programSettings().currentToolbar;
//     if (!bar.CreateWorkflowToolbarWindow(mainWindow))
//         ...                           // the toolbar file could not be read
//
// In run mode the window writes the macros of all buttons into a generated
// macro file (model/workflow_script.h), has the macro host load it and runs
// button n's sub "<macro>_<n>" when the button is pressed; the file lives
// exactly as long as the window.  In edit mode (a preview of a toolbar the
// caller owns) a press selects the button and posts its command to the
// parent; the selected button, framed in blue, can be dragged to another
// place between the buttons.
#ifndef VTWIN32_UI_WORKFLOW_BAR_H
#define VTWIN32_UI_WORKFLOW_BAR_H

#include "ui/toolbar.h"
#include "vtsys/windows.h"

#include <memory>
#include <string>
#include <vector>

enum : int {
    IDD_WORKFLOW_TOOLBAR = 223,
    kWorkflowFirstButton = 10000,
};

// What the window asks of the macro host; tests put their own in its place.
struct WorkflowScriptHost {
    LONG (*open)(const char* scriptPath); // non-zero when the file is loaded
    LONG (*run)(const char* subName);
    void (*close)();
};
// Null returns to the macro host.
void SetWorkflowScriptHost(const WorkflowScriptHost* host);

class CDlgToolbar {
public:
    explicit CDlgToolbar(HWND owner = nullptr);
    ~CDlgToolbar();
    CDlgToolbar(const CDlgToolbar&) = delete;
    CDlgToolbar& operator=(const CDlgToolbar&) = delete;

    std::string toolbarPath;
    // The generated macro file (empty until one is written).
    std::string scriptPath;
    bool editMode = false;
    int pressedId = 0;
    int selected = -1;
    // Edit mode: the drag, its drop zones (client rectangles, from the top)
    // and the highlighted one, and the blue frame of the selection.
    bool dragging = false;
    std::vector<RECT> dropZones;
    int dropZone = -1;
    RECT selectionFrame {};

    // Run mode: loads the toolbar file, writes the generated macro file and
    // shows the window over `parent`.  1 when the window exists afterwards.
    int CreateWorkflowToolbarWindow(HWND parent);
    // Edit mode: shows `definition` (owned by the caller) over `parent`.
    bool CreateEditWindow(HWND parent, WorkflowToolbarDef* definition);
    void LayoutToolbarWindow();
    void RefreshToolbarButtons();
    void SelectToolbarButton(int index);
    void Destroy();

    HWND hwnd() const { return m_window; }
    HWND tooltip() const { return m_tooltip; }
    WorkflowToolbarDef* definition() const { return m_definition; }
    // The button window of button `index` (null when none).
    HWND buttonWindow(int index) const;
    int buttonCount() const { return static_cast<int>(m_buttons.size()); }

    INT_PTR dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool initDialog(HWND dialog);
    void command(int id);
    void paint(HDC dc);
    void beginDrag(POINT at);
    void dragTo(POINT at);
    void drop();
    RECT buttonRect(int index) const;
    void destroyed();

    HWND m_owner = nullptr;
    HWND m_window = nullptr;
    HWND m_tooltip = nullptr;
    bool m_scriptLoaded = false; // the macro host holds the generated file
    WorkflowToolbarDef* m_definition = nullptr;
    std::unique_ptr<WorkflowToolbarDef> m_owned; // run mode
    std::vector<std::unique_ptr<WorkflowButtonWindow>> m_buttons;
    std::vector<std::string> m_tips;
    std::string m_editTip;
};

// The main frame's run-mode window.
CDlgToolbar& MainFloatingToolbar();
bool FloatingToolbarExists();
// Show 1: the window for the toolbar named by the current-toolbar setting,
// made anew; show 0: the window closed when it exists.  Both record
// VtToolbarShow(show).
void ShowFloatingToolbar(HWND mainWindow, int show);

#endif
