// The user interface's part of the application context (context.h),
// grouped by concern: main frame, image windows, tools toolbar, status bar,
// sign-on window and the new-image dialog.  Reached through Ui().
#ifndef VTWIN32_UI_STATE_H
#define VTWIN32_UI_STATE_H

#include "ui/macromenu.h"
#include "ui/macromsg.h"
#include "ui/output.h"
#include "ui/paste_place.h"
#include "ui/progress.h"
#include "appfw/doc.h"
#include "ui/command.h"
#include "ui/mainframe.h"
#include "ui/signon.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "ui/workflow_bar.h"
#include "model/paste_merge.h"
#include "vtsys/windows.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct NewImageSettings {
    int32_t type = 1;
    uint32_t width = 320;
    uint32_t height = 200;
    uint16_t resolution = 300;
    int32_t unit = 2;
    uint32_t frames = 1;
};

struct NewImageDialogContext {
    NewImageSettings committed;
    NewImageSettings working;
    bool rewriting = false;
};

struct ToolsToolbarContext {
    ToolsToolbar* toolbar = nullptr;
    int selectedTool = -1;
    int rectSlot = -1;
    int zoomSlot = -1;
    int handSlot = -1;
    bool quiet = false;
    // Pressed buttons by command id; kept apart from the bar so that the tool
    // state holds also when the menu file gives the bar no such button.
    std::set<UINT> pressed;
    ToolbarFileDialog fileDialog; // empty: the platform's file dialog
    // The macro script loaded in the main program (SetFunctionFromScript).
    std::function<std::string()> scriptProvider;
};

// One hand drag at a time in the program.  The origin at the start of the
// drag gives the recorded move.
struct HandDrag {
    bool dragging = false;
    HWND window = nullptr;
    POINT startOrigin {};
};

// One gesture per direction: opened by the first scroll message that is not
// a final one, closed (and recorded) by SB_THUMBPOSITION or SB_ENDSCROLL.
struct PanGesture {
    bool open = false;
    int startOrigin = 0;
};

struct ImageWindowUiContext {
    bool closingAll = false;
    bool ask = true;
    int answer = 0;
    POINT cascade {INT_MIN, INT_MIN};
    bool inLayout = false;
    // Raised while the view runs its own layout after a size change.
    int sizeLayout = 0;
    // Raised while a view gives its size to the other windows (synchronised
    // viewing).
    int syncSizing = 0;
    bool skipNextMove = false;
    std::unique_ptr<appfw::MultiDocTemplate> documentTemplate;
    bool syncView = false;
    HandDrag drag;
    PanGesture gesture[2];      // horizontal, vertical
    char untitledName[64] = {}; // the text NextUntitledName returns
};

struct MainFrameWindowState {
    bool hidden = false;
    bool sizing = false;
    RECT savedRect {};
    bool dark = false;
};

struct FrameContext {
    MainFrameWindowState window;
    WNDPROC previousMdiClientProc = nullptr;
    HWND subclassedMdiClient = nullptr;
    ImageWindowHooks imageHooks;
    int nestedDepth = 0;
    int stopCode = 0;
    // The tools were told that the program ends (event 2004) and unloaded.
    bool toolsEnded = false;
    bool skinned = false;
    OpenImageFileHook openImageFile;
    bool batchOpening = false;
    // The record of a script run posted to the main window outlives the
    // handler that posts it.
    std::string scriptFile;
    std::string scriptName;
    OpenScriptRequest scriptRequest {};
    // Ticks of the signal-close timer while a modal window keeps the frame
    // disabled.
    int signalCloseTicks = 0;
    // Files of the program's own command line not yet opened, and how many
    // of them could not be.
    std::vector<std::string> pendingCommandLineFiles;
    int commandLineFileFailures = 0;
    // Files of the program's own command line posted to its main window
    // (MSG_OPEN_FILE_ATOM with kOwnCommandLineFile), in their order.
    std::vector<std::string> ownFilesToOpen;
};

// The macro dialog's state while it is open (one at a time).
struct MacroDialogContext {
    bool sortByKey = false;
    std::vector<int> macroOfEntry; // list entry -> macro index
};

struct StatusPane {
    UINT style = 0;
    int width = 0;
    std::string text;
    // The last text measured for the pane and its width in pixels: a text
    // that comes back (the progress hint) is not measured again.
    std::string measuredText;
    int measuredWidth = -1;
};

// One slot: width in pixels (-1 until set), width at set-up, command, shown.
struct StatusPaneSlot {
    int width = -1;
    int setupWidth = -1;
    int command = -1;
    bool shown = true;
};

struct StatusBarControl {
    HWND window = nullptr;
    HWND owner = nullptr;
    int left = 0, top = 0, right = 0, height = 0;
    int id = -1;
    std::string tip;
};

struct StatusBarContext {
    HWND mainWindow = nullptr;
    StatusPane panes[STATUS_SLOT_COUNT];
    RECT paneRects[STATUS_SLOT_COUNT] {};
    StatusPaneSlot slots[STATUS_SLOT_COUNT];
    RECT itemRects[STATUS_SLOT_COUNT] {};
    RECT messageRect {};
    std::vector<StatusBarControl> controls;
    int interaction = 0; // 0 idle, 1 right button down, 3 menu open, 11..16 dragging
    int dragMax = 0;
    int frameBorder = 4;
    int digitWidth = 7;
    int minHeight = 0;
    int pane0MinWidth = -1;
    // Progress.
    int minimum = 0, maximum = 0, current = 0, range = 0, drawnWidth = 0;
    DWORD progressTime = 0;
    DWORD progressPeriod = 200; // milliseconds between redraws of the progress
    bool cancelClicked = false;
    // Made at the first progress display and kept, shown while a display
    // is up.
    HWND cancelButton = nullptr;
    bool cancelShown = false;
    bool progressUp = false;
    // Title.
    bool titleMarked = false;
};

struct StatusBarProbes {
    std::function<bool(int*)> colourProbe;
    std::function<bool()> calibrationProbe;
    StatusBarServices services;
};

struct SignOnContext {
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    UINT_PTR modeless = 0; // the timer id while the modeless window is up
    HWND window = nullptr;
    int lineHeight = 0;
    int bitmapLeft = 0;
    int columnWidth = 0;
    std::string folder;
    HWND owner = nullptr;
    SignOnServices services;
};

struct ProgressDisplay {
    std::string text;
    std::string shownText;
    std::string savedText;
    int savedStart = 0;
    int savedEnd = 0;
    int rangeStart = 0;
    int rangeEnd = 0;
    HCURSOR restoreCursor = nullptr;
    bool busy = false;
    bool suspended = false;
    LPARAM owner = 0;
};

struct ProgressContext {
    ProgressDisplay state;
    ProgressCallback current = nullptr;
    ProgressStepHook stepHook = nullptr;
};

struct MacroMessageContext {
    int counter = -2; // the next unique wait id counts down from -2
    int waitId = -1;
    int waitResult = -6;
    bool clickWait = false;
    HWND messageWindow = nullptr;
    MacroCommandHandler commandHandler = nullptr;
    // The progress callback whose address the macro library reads.
    ProgressCallback progressCallback = nullptr;
};

// The paste or overlay being placed on an image window.
struct PastePlacementContext {
    PlacementState placement;
    // The preview rendering of the merge library (work types, display line
    // object, row buffers); kept for the whole placement.
    PasteRendering rendering;
};

struct UiState {
    FrameContext frame;
    OutputWindowContext output;
    MacroMenuContext macroMenu;
    ImageWindowUiContext imageWindows;
    ToolsToolbarContext toolsToolbar;
    StatusBarContext statusBar;
    StatusBarProbes statusBarProbes;
    SignOnContext signOn;
    NewImageDialogContext newImage;
    MacroDialogContext macroDialog;
    ProgressContext progress;
    MacroMessageContext macroMessages;
    PastePlacementContext paste;
    // The script host of the workflow toolbar; null: the macro engine's.
    const WorkflowScriptHost* workflowHost = nullptr;
};

// The user interface's part of the current application context: the one
// the application bound, else the process's own.
UiState& Ui();
// The application binds its context's user-interface state while it lives
// (null unbinds).
void BindUiState(UiState* state);

#endif
