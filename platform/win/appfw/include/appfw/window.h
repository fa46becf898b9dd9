// Window objects of the application framework.
//
// A Window wraps one HWND.  Messages reach the object through one virtual
// windowProc (no message maps); what it does not handle goes to
// defaultProc, which is the procedure the window had before (a subclassed
// window) or the default procedure of its kind (frames: DefFrameProc /
// DefMDIChildProc, others: DefWindowProc).
//
// The object is found from its window through a table of the framework, so
// the window's extra bytes and GWLP_USERDATA stay free for the program
// (image windows keep their record in the first extra word).
#ifndef APPFW_WINDOW_H
#define APPFW_WINDOW_H

#include "vtsys/windows.h"

#include <functional>
#include <string>

namespace appfw {

// Command and window ids of the framework, with the values the program's
// menus and bars already use.
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_WINDOW_NEW = 0xE130;
constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_NEXT_PANE = 0xE150;
constexpr UINT ID_PREV_PANE = 0xE151;
constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801; // 59393
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;      // the view of a frame
constexpr UINT AFX_IDW_MDI_FIRST_CHILD = 0xFF00; // MDI children are numbered from here
constexpr UINT ID_APPLY_NOW = 0x3021;

// Frame styles beyond the window styles.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000u;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000u;

// Window classes registered by the framework (registerFrameworkClasses).
constexpr const char* kFrameClass = "AfxMDIFrame";
constexpr const char* kFrameOrViewClass = "AfxFrameOrView";
constexpr const char* kControlBarClass = "AfxControlBar";
constexpr const char* kWndClass = "AfxWnd";

class VTSYS_API Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // The object of a window created or subclassed by the framework, else null.
    static Window* fromHandle(HWND hwnd);

    // Creates the window (preCreateWindow may change the parameters first).
    // An empty class name takes kWndClass.
    bool createEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
        int height, HWND parent, HMENU menuOrId, LPVOID param = nullptr);
    bool create(const char* className, const char* title, DWORD style, const RECT& rect, HWND parent, UINT id,
        LPVOID param = nullptr);
    // Takes over an existing window: its procedure is replaced and the old
    // one becomes the default processing.
    bool subclassWindow(HWND hwnd);
    HWND unsubclassWindow();
    bool destroyWindow();

    virtual LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT defaultProc(UINT msg, WPARAM wParam, LPARAM lParam) { return defWindowProc(msg, wParam, lParam); }
    // Offered every message the application loop takes for this window or
    // one of its children before translation; true consumes it.
    virtual bool preTranslateMessage(MSG* msg);
    // WM_COMMAND: true when handled.
    virtual bool onCommand(WPARAM wParam, LPARAM lParam);
    // An owner-drawn control draws and measures its own items: the
    // WM_DRAWITEM and WM_MEASUREITEM that its parent's object gets are
    // passed on to the control's object (found by the window in the record,
    // or by the control id among the parent's children).  True when
    // handled; the parent then answers TRUE.  Only parents with an object
    // pass them on, so a dialog's controls are measured at creation without
    // it (the dialog's object is bound later).
    virtual bool onDrawItem(DRAWITEMSTRUCT* item);
    virtual bool onMeasureItem(MEASUREITEMSTRUCT* item);

    // Objects that the framework creates on the heap delete themselves
    // after WM_NCDESTROY (frames and views); others do not.
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    bool autoDelete() const { return m_autoDelete; }

    // Thin helpers.
    LRESULT sendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool postMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    std::string text() const;
    void setText(const std::string& text);
    RECT clientRect() const;
    RECT windowRect() const; // screen coordinates
    bool isVisible() const;
    void show(int cmd = SW_SHOW);
    void moveWindow(const RECT& rect, bool repaint = true);
    HWND parentHwnd() const;
    int dlgCtrlId() const;

protected:
    virtual bool preCreateWindow(CREATESTRUCT& cs);
    // Called after WM_NCDESTROY, when the window is gone; deletes the object
    // when autoDelete() is set.
    virtual void postNcDestroy();
    // Default processing of this kind of window.
    virtual LRESULT defWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Runs `make`, which creates a window of a framework class (for example
    // by WM_MDICREATE), and binds this object to that window.
    bool createWith(const std::function<HWND()>& make);

    HWND m_hwnd = nullptr;
    WNDPROC m_superProc = nullptr;
    bool m_autoDelete = false;

private:
    friend struct WindowAccess;
};

// The procedure behind every framework window class.
VTSYS_API LRESULT frameworkWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers the framework's window classes (frame, frame-or-view, control
// bar, plain window and the MDI client "MDICLIENT") for `instance` when they
// are not registered yet.  Creating a window registers them on demand.
VTSYS_API bool registerFrameworkClasses(HINSTANCE instance);

// (Re-)registers a class with the framework's procedure: the program uses it
// to give the frame or view class extra window bytes or an icon.  Fails when
// windows of the class exist.
VTSYS_API bool registerFrameworkClass(HINSTANCE instance, const char* className, UINT classStyle, int extraBytes,
    HICON icon = nullptr, HBRUSH background = nullptr);

} // namespace appfw

#endif // APPFW_WINDOW_H
