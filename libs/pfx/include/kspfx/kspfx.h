// The plug-in framework of the tool libraries.
//
// A tool library keeps one CkPluginDll object; its task (CkPluginTask)
// receives the tool events that the main program delivers to the client
// procedure the task registered, and shows the task's window (CkTaskDlg, a
// modeless dialog that keeps its placement in the tool's settings section).
// CkSetting reads and writes one section of the main program's settings
// store; CKsEdit drives a numeric edit control; the Pfx functions send
// application requests to the main window and add statements to the macro
// being recorded.
#ifndef KSPFX_H
#define KSPFX_H

#include "appfw/dialog.h"
#include "vtproto/toolproto.h"

#include <string>

// The main window the framework sends requests and statements to (set by
// the library object from every entry call).
VTSYS_API void PfxSetMainWindow(HWND mainWindow);
VTSYS_API HWND PfxMainWindow();
// The main program's progress display (set with the main window by the
// library object); null before the first entry call.
VTSYS_API void PfxSetProgressCallback(ProgressCallback progress);
VTSYS_API ProgressCallback PfxProgressCallback();

// Application request `code` with `argument` (a value or a record's
// address) to the main window; the main program's answer, 0 without one.
VTSYS_API LRESULT PfxSendPluginMessage(WPARAM code, LPARAM argument);
// Any message to the main window (MSG_MACRO_MESSAGE, MSG_MACRO_COMMAND,
// MSG_NEXT_UNIQUE_ID, ...): its answer, 0 without a main window.
VTSYS_API LRESULT PfxSendAppMessage(UINT message, WPARAM wParam, LPARAM lParam);
// One statement formatted printf-style, recorded with "ret = " in front.
VTSYS_API void PfxRecordFunction(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One statement recorded unchanged with "ret = " in front (no printf
// fields: a '%' in it stays).
VTSYS_API void PfxRecordFunctionAsIs(const char* text);
// One plain line (an assignment), recorded as it is.
VTSYS_API void PfxRecordString(const char* text);
// `text` as a string literal of the macro language: in double quotes, each
// double quote inside doubled (null: the empty literal).
VTSYS_API std::string PfxMakeQuoteString(const char* text);
// `value` as a number of the macro language: the shortest text that reads
// back as the same double ("12.345678", "0.25", "1e-05"), never in the
// locale's form.
VTSYS_API std::string PfxMakeNumberString(double value);

// A message box of the tool over its main window's active window: the
// button pressed (IDYES, IDNO, IDOK, ...).  While a macro runs nobody is
// there to answer: the text goes to standard error and a yes/no question
// answers IDNO, any other IDCANCEL (pfx::Message).  `helpContext` is the
// help topic of the box (the program shows none for message boxes).
VTSYS_API int PfxMessageBox(const char* text, const char* caption, UINT flags, DWORD helpContext);
// Client points of the image window `window` converted to image points
// (REQ_POINTS_TO_IMAGE): `count` points of `points` into `result`.  The
// number converted: `count`, 0 when `window` is no image window or the
// program converted none.
VTSYS_API int PfxClientToVirtual(HWND window, const POINT* points, POINT* result, int count);

// Starts the framework for a tool library; TRUE.
VTSYS_API BOOL InitKsPfxDLL();

class VTSYS_API CkPluginDll {
public:
    CkPluginDll();
    virtual ~CkPluginDll();
    CkPluginDll(const CkPluginDll&) = delete;
    CkPluginDll& operator=(const CkPluginDll&) = delete;

    virtual BOOL InitInstance() { return InitKsPfxDLL(); }
    // The framework started for the library once (InitInstance at the
    // first call); whether it started.
    bool Start();
    // Main window and progress callback of the latest entry call.
    void SetHost(HWND mainWindow, ProgressCallback progress);
    // An entry call: the framework started, then its host kept.
    void Enter(HWND mainWindow, ProgressCallback progress)
    {
        Start();
        SetHost(mainWindow, progress);
    }
    HWND MainWindow() const { return m_mainWindow; }
    ProgressCallback Progress() const { return m_progress; }

private:
    HWND m_mainWindow = nullptr;
    ProgressCallback m_progress = nullptr;
    bool m_started = false;
};

// A section of the main program's settings store.  Reads answer the default
// when the key is missing.
class VTSYS_API CkSetting {
public:
    CkSetting(HWND mainWindow, const char* section);
    ~CkSetting();
    CkSetting(const CkSetting&) = delete;
    CkSetting& operator=(const CkSetting&) = delete;

    int GetInt(const char* key, int defaultValue) const;
    BOOL SetInt(const char* key, int value);
    double GetDouble(const char* key, double defaultValue) const;
    BOOL SetDouble(const char* key, double value);
    std::string GetString(const char* key, const char* defaultText) const;
    BOOL SetString(const char* key, const char* text);
    // Bytes read (0 when the key is missing or holds another size).
    DWORD GetBinary(const char* key, void* buffer, DWORD size) const;
    BOOL SetBinary(const char* key, const void* data, DWORD size);

private:
    std::string m_section;
    struct tagSettingHandle* m_handle = nullptr;
};

// The arguments of one client-procedure event: the event's window, the
// tool's slot, the flag, the event and its parameters.
struct CkClientEvent {
    HWND window = nullptr;
    int slot = 0;
    int flag = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The task of a tool: events reach ClientProc, which usually hands them to
// OnTaskMessage as window messages of the event's window.
class VTSYS_API CkPluginTask {
public:
    CkPluginTask(HWND mainWindow, const char* name);
    virtual ~CkPluginTask();
    CkPluginTask(const CkPluginTask&) = delete;
    CkPluginTask& operator=(const CkPluginTask&) = delete;

    HWND MainWindow() const { return m_mainWindow; }
    const std::string& Name() const { return m_name; }
    int GetClientId() const { return m_clientId; }
    // Registers `procedure` as a client of `type` (CLIENT_TYPE_...); the
    // client id, negative when the main program refused.
    int RegisterClient(int type, ToolClientProc procedure);
    void UnregisterClient();

    virtual BOOL OnShowTaskDlg(BOOL show) = 0;
    virtual int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);
    // The event window of the event being handled.
    HWND EventWindow() const { return m_eventWindow; }

protected:
    // Events without a handler: the default window procedure's answer.
    virtual LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefTaskProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The task's window (a CkTaskDlg) shown, and made active, or hidden;
    // `make` makes it at its first showing, for this task.  FALSE when it
    // cannot be created (it is then gone again).
    template<typename Window, typename Make> BOOL ShowTaskWindow(Window*& window, BOOL show, Make&& make)
    {
        if (!window) {
            window = make();
            window->SetTask(this);
            if (!window->Create()) {
                delete window;
                window = nullptr;
                return FALSE;
            }
        }
        ShowWindow(window->hwnd(), show ? SW_SHOW : SW_HIDE);
        if (show)
            SetActiveWindow(window->hwnd());
        return TRUE;
    }
    // The task's window `window`, made by `make` (null without memory) for
    // this task when there is none; null when it cannot be had.  A window
    // whose creation fails is gone again: one that was made and destroyed
    // took its object along, and cleared `window` on its way.
    template<typename Window, typename Make> Window* MakeTaskWindow(Window*& window, Make&& make)
    {
        if (window)
            return window;
        Window* made = make();
        if (!made)
            return nullptr;
        made->SetTask(this);
        window = made;
        if (!made->Create()) {
            if (window == made)
                delete made;
            window = nullptr;
        }
        return window;
    }
    // Ends the task's window `window` when there is one, `window` null at
    // once: destroying its window ends the object too; one without a window
    // is deleted.
    template<typename Window> static void EndTaskWindow(Window*& window)
    {
        Window* ending = window;
        window = nullptr;
        if (!ending)
            return;
        if (ending->hwnd())
            DestroyWindow(ending->hwnd());
        else
            delete ending;
    }
    HWND m_eventWindow = nullptr;

private:
    HWND m_mainWindow;
    std::string m_name;
    int m_clientId = -1;
};

// A modeless task window over a dialog template of the tool library.  It
// restores its placement from the task's settings section when it opens
// and saves it when it closes.
class VTSYS_API CkTaskDlg : public appfw::Dialog {
public:
    CkTaskDlg(const VtDlgTemplate* tmpl, HWND parent, HINSTANCE instance);
    void SetTask(CkPluginTask* task) { m_task = task; }
    CkPluginTask* GetTask() const { return m_task; }
    bool Create() { return create(m_parent); }

    bool onInitDialog() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void OnDestroy();
    // At WM_ACTIVATE: the window, when activated, becomes the program's
    // front window and `clientId` the active tool slot; whether it was
    // activated.
    bool TakeFrontWhenActivated(WPARAM wParam, int clientId);
    void SaveWindowPlacement();
    void RestoreWindowPlacement();

private:
    CkPluginTask* m_task = nullptr;
    HWND m_parent;
};

// The numeric edit control of a dialog (whole numbers).
class VTSYS_API CKsEdit {
public:
    void Attach(HWND window) { m_hwnd = window; }
    HWND GetSafeHwnd() const { return m_hwnd; }
    void SetVal(double value);
    double GetVal() const;
    void SetMin(double value);
    void SetMax(double value);
    void SetInc(double value);
    // The caption the control shows beside its field.
    void SetText(const char* text);
    std::string GetText() const;

private:
    HWND m_hwnd = nullptr;
};

#endif // KSPFX_H
