// A tool library on the kit: one tool object holds the tool's state, and
// the tool's exported entries are declared once each with the macros below,
// which guard them (no exception leaves the library: it is said on the
// error output and the entry answers its refusal) and hand them to the tool
// object.  Macro commands are served through the table that the vocabulary
// generates for the tool (<module>_macro.h):
//
//     class FftTool : public pfx::Tool { ... int menu(const pfx::MenuCall&) override; ... };
//     PFX_INTERFACE_FUNCTION(FftTool)
//     PFX_MACRO_ENTRY(MacroExecFunction, FftTool, vtfft32::kMacroExecFunctionHandlers)
//     PFX_CLIENT_PROC(fftClientProc, FftTool)
//
// A handler reaches the state through pfx::The<FftTool>().
#ifndef KSPFX_TOOL_H
#define KSPFX_TOOL_H

#include "kspfx/export.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "macrodispatch.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <new>
#include <string>
#include <utility>

namespace pfx {

// What an exported macro entry answers when its command threw: the macro
// library's "no memory" (MCR_NO_MEMORY), which is what nearly every
// exception inside a command is.
inline constexpr int kMacroRefused = -8;

// The arguments of InterfaceFunction: the main program's instance and main
// window, the menu command id, the area argument and the reserved word, the
// code of the tool's command (the number of its menu item; -1: start without
// showing anything; 1001 with menuCommand 0xFFFF: close at exit) and the
// progress callback.
struct MenuCall {
    HINSTANCE instance;
    HWND mainWindow;
    UINT menuCommand;
    LPARAM area;
    LPARAM reserved;
    int code;
    ProgressCallback progress;
};

// The base of a tool object.  The main window and progress callback are
// those of the latest entry call.
class VTSYS_API Tool {
public:
    Tool() = default;
    virtual ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    HWND mainWindow() const { return m_mainWindow; }
    ProgressCallback progress() const { return m_progress; }
    // Whether the macro command being served runs in template mode (asked
    // once per command).
    bool templateMode() const { return m_templateMode; }

    // A failure the tool said in words (on the error output, or a message
    // that stood for a box while a macro ran), counted: a command that
    // fails without one says why itself, once.
    void countSaid() { ++m_said; }
    // Whether the macro command being served has said a failure since it
    // began (what a command nested in it said counts for it too).
    bool saidInCommand() const { return m_said != m_saidAtStart; }

    // The host calls of the kit through the latest main window.
    LRESULT request(UINT code, LPARAM argument = 0) const { return Request(m_mainWindow, code, argument); }
    template<typename Record> LRESULT request(UINT code, Record* record) const
    {
        return Request(m_mainWindow, code, record);
    }
    std::vector<ImageWindow> imageWindows() const { return ImageWindows(m_mainWindow); }
    std::string windowTitle(HWND window) const { return WindowTitle(m_mainWindow, window); }
    LRESULT record(std::string_view statement, int kind = MACRO_KIND_RESULT) const
    {
        return Record(m_mainWindow, statement, kind);
    }

    // Template mode: the command's settings are shown in its dialog while
    // the user decides.  Outside template mode `settings` stay as the
    // command gave them and the answer is true.  In template mode `show`
    // gets a copy of them: when it answers true (the user confirmed) the
    // copy as the user left it replaces them, when it answers false they
    // stay as they were and the answer is false.
    template<typename Settings, typename Show> bool decide(Settings& settings, Show&& show) const
    {
        if (!m_templateMode)
            return true;
        Settings shown = settings;
        if (!std::forward<Show>(show)(shown))
            return false;
        settings = std::move(shown);
        return true;
    }

    // ---- What the entries call (overridden by the tool) ----
    // InterfaceFunction: the answer of the tool's command; -1 by default.
    virtual int menu(const MenuCall& call);
    // Before a macro command reaches its handler: 0 to go on, otherwise the
    // command's answer.
    virtual LONG beginCommand(const MacroCall& call);
    // A command number the tool's table does not hold: its answer;
    // MACRO_UNKNOWN_COMMAND (-5) by default.
    virtual LONG unknownCommand(const MacroCall& call);
    // After a command's handler: the command's answer, from the handler's
    // `result` (the command's name beside it, for what the tool says of a
    // failure); `result` by default.
    virtual LONG endCommand(const MacroCall& call, const char* name, LONG result);
    // A client procedure's event: the tool's answer; 0 by default.
    virtual int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);
    // ResourceFunction: the toolbar bitmaps into the record's first two
    // fields for code 1 (none by default); 1.
    virtual int resources(int code, LPARAM record);
    // The library's idle processing, run with the counts 0 and 1 when the
    // outermost of nested entries has returned (entryDepth): the tool
    // windows show the state the calls left.  Nothing by default.
    virtual void idle(LONG count);

    // How many macro commands and client-procedure events of the library
    // are being served: entries nest, as a command can show a window whose
    // messages come back into the library.
    LONG entryDepth() const { return m_depth.load(); }

    // ---- The entries' side (used by the export macros) ----
    int enterMenu(const MenuCall& call);
    // A client procedure's event, counted as an entry and handed to event.
    int enterEvent(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);
    template<size_t N>
    LONG serve(
        const MacroHandlerEntry (&table)[N], HWND mainWindow, int command, void* request, ProgressCallback* progress)
    {
        const EntryCount counted(*this);
        const CommandScope scope(*this, mainWindow, progress);
        const MacroCall call {mainWindow, command & 0xFFFF, static_cast<MacroRequest*>(request), progress};
        const LONG refused = beginCommand(call);
        if (refused != 0)
            return refused;
        const MacroHandlerEntry* entry = findMacroHandler(table, call.command);
        if (!entry)
            return unknownCommand(call);
        return endCommand(call, entry->name, entry->handler(call));
    }

private:
    // One entry counted for its duration; the idle processing after the
    // outermost.  The count never goes below 0.
    class VTSYS_API EntryCount {
    public:
        explicit EntryCount(Tool& tool);
        ~EntryCount();
        EntryCount(const EntryCount&) = delete;
        EntryCount& operator=(const EntryCount&) = delete;

    private:
        Tool& m_tool;
    };

    // Main window, progress and template mode for one macro command (and
    // back to the outer command's template mode after it).
    class VTSYS_API CommandScope {
    public:
        CommandScope(Tool& tool, HWND mainWindow, ProgressCallback* progress);
        ~CommandScope();
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

    private:
        Tool& m_tool;
        bool m_outer;
        unsigned m_outerSaidAtStart;
    };

    HWND m_mainWindow = nullptr;
    ProgressCallback m_progress = nullptr;
    bool m_templateMode = false;
    unsigned m_said = 0;        // failures said (countSaid)
    unsigned m_saidAtStart = 0; // ... when the command being served began
    std::atomic<LONG> m_depth {0};
};

// A client procedure's event for a tool whose events go to a task of the
// plug-in framework (CkPluginTask): handed to `task` while there is one
// (0 without), and after the application's exit `drop` ends the task.
template<typename Task, typename Drop>
int TaskEvent(Task* task, HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam, Drop&& drop)
{
    if (!task)
        return 0;
    const int result = task->ClientProc(window, slot, flag, event, wParam, lParam);
    if (event == TE_APP_EXIT)
        std::forward<Drop>(drop)();
    return result;
}

// The one task of a tool of the plug-in framework, held by its tool object.
template<typename Task> class TaskSlot {
public:
    Task* get() const { return m_task; }
    // The task, made for `mainWindow` when there is none (null without a
    // main window or memory).
    Task* make(HWND mainWindow)
    {
        if (!m_task && mainWindow)
            m_task = new (std::nothrow) Task(mainWindow);
        return m_task;
    }
    // The task, forgotten: unregistering its client procedure brings
    // events that must find no task any more.
    Task* release() { return std::exchange(m_task, nullptr); }
    // The task released and deleted.
    void drop() { delete release(); }

private:
    Task* m_task = nullptr;
};

// A tool of the plug-in framework whose work is its one task: a macro
// command makes the task first (no memory without it), and the client
// procedure's events go to the task (TaskEvent).  A task whose main window
// is gone serves nothing any more: it is dropped when the task is next
// asked for.  A tool whose task cannot always go at once overrides
// dropTask.
template<typename Task> class TaskTool : public Tool, public CkPluginDll {
public:
    Task* task(bool create)
    {
        if (m_task.get() && !IsWindow(m_task.get()->MainWindow()))
            dropTask();
        return create ? m_task.make(MainWindow()) : m_task.get();
    }
    virtual void dropTask() { m_task.drop(); }

    LONG beginCommand(const MacroCall& call) override
    {
        Enter(call.mainWindow, ProgressOf(call.progress));
        return task(true) ? 0 : kMacroRefused;
    }
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override
    {
        return TaskEvent(task(false), window, slot, flag, event, wParam, lParam, [this] { dropTask(); });
    }

protected:
    TaskSlot<Task> m_task;
};

// The library's one tool object of class T, made at its first use.
template<typename T> T& The()
{
    static T tool;
    return tool;
}

} // namespace pfx

// ---- Declaring the exported entries ----

// InterfaceFunction of the tool protocol, handed to Tool::menu; -1 after an
// exception.
#define PFX_INTERFACE_FUNCTION(ToolClass)                                                                              \
    VT_EXPORT int WINAPI InterfaceFunction(HINSTANCE instance, HWND mainWindow, UINT menuCommand, LPARAM area,         \
        LPARAM reserved, int code, ProgressCallback progress)                                                          \
    {                                                                                                                  \
        return ::pfx::Guarded("InterfaceFunction", -1, [&] {                                                           \
            return ::pfx::The<ToolClass>().enterMenu(                                                                  \
                ::pfx::MenuCall {instance, mainWindow, menuCommand, area, reserved, code, progress});                  \
        });                                                                                                            \
    }

// A macro entry (MacroExecFunction, MacroExecFunction1, ...) serving the
// commands of a generated handler table; pfx::kMacroRefused after an
// exception.
#define PFX_MACRO_ENTRY(EntryName, ToolClass, table)                                                                   \
    VT_EXPORT int WINAPI EntryName(HWND mainWindow, int command, void* request, ProgressCallback* progress)            \
    {                                                                                                                  \
        return ::pfx::Guarded(#EntryName, ::pfx::kMacroRefused, [&] {                                                  \
            return static_cast<int>(::pfx::The<ToolClass>().serve(table, mainWindow, command, request, progress));     \
        });                                                                                                            \
    }

// The declaration of a client procedure, for a tool that registers it
// before PFX_CLIENT_PROC defines it.
#define PFX_DECLARE_CLIENT_PROC(ProcName)                                                                              \
    VT_EXPORT int WINAPI ProcName(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)

// A client procedure the tool registers (CLIENT_TYPE_...), handed to
// Tool::event; 0 after an exception.
#define PFX_CLIENT_PROC(ProcName, ToolClass)                                                                           \
    VT_EXPORT int WINAPI ProcName(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)           \
    {                                                                                                                  \
        return ::pfx::Guarded(#ProcName, 0,                                                                            \
            [&] { return ::pfx::The<ToolClass>().enterEvent(window, slot, flag, event, wParam, lParam); });            \
    }

// ResourceFunction of the tool protocol, handed to Tool::resources; 1 after
// an exception.
#define PFX_RESOURCE_FUNCTION(ToolClass)                                                                               \
    VT_EXPORT int WINAPI ResourceFunction(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int code, LPARAM record)              \
    {                                                                                                                  \
        return ::pfx::Guarded("ResourceFunction", 1, [&] { return ::pfx::The<ToolClass>().resources(code, record); }); \
    }

#endif // KSPFX_TOOL_H
