// The macro host's state and what its parts (vtbas32.cpp: the host's
// interface and runs; editor_files.cpp, editor_commands.cpp: the editor;
// debugger.cpp: the debugger) call of each other.
#pragma once

#include "editor.h"
#include "engine_loader.h"
#include "vtbas32.h"

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

extern "C" int vtsysIsHeadless(void);

namespace vtbas::macrohost {

using vtbeng::Engine;
using vtbeng::Status;

inline constexpr const char* kCaption = "Basic Editor";
inline constexpr const char* kNoEngine = "Macros cannot run: %s";
inline constexpr const char* kSaveScript = "Save the changes of the script file %s?";
inline constexpr const char* kCannotSave = "The script file %s cannot be written.";
// Ends a macro message or pause that waits (MSG_MACRO_MESSAGE).
inline constexpr WPARAM kEndWaits = static_cast<WPARAM>(-32000);

struct EditorFile {
    std::string text;
    bool modified = false;
    // The text the main program runs the file as (its conversions made in
    // memory, line for line the file's), while the editor's text is still
    // the one it was made for.
    std::string runText;
    std::string runFor;
    bool hasRunText = false;
};

// What a file's macros run as: the main program's text for it while the
// editor's text is unchanged, else the editor's text.
inline const std::string& textToRun(const EditorFile& file)
{
    return file.hasRunText && file.runFor == file.text ? file.runText : file.text;
}

// The editor's debugger: breakpoints by file and line, watches, and where a
// stopped macro waits (inside the engine's step callback, serving the
// program's messages until the user chooses how it goes on).
struct Debugger {
    enum Resume { kWaiting, kContinue, kInto, kOver, kOut, kStop };
    std::map<std::string, std::set<int>> breakpoints;
    std::vector<std::string> watches;
    bool stopped = false;
    std::string module; // where it stopped
    int line = 0;
    Resume resume = kWaiting;
    bool stepping = false; // a step was asked for: the next stop is its end
    Resume stepKind = kInto;
    int stepDepth = 0; // procedures of the run when the step began
    std::string runTo; // the temporary breakpoint of run to cursor
    int runToLine = 0;
    int shownLine = 0; // the line a show-code or trace run marks
};

struct Compiled {
    const vtbeng::EngineEntry* entry = nullptr;
    Engine* engine = nullptr;
    std::string text; // the script text it compiled
};

struct Host {
    bool started = false;
    bool initCalled = false; // a later start-up call answers 1 and does nothing
    HWND mainWindow = nullptr;
    int slot = -1;
    std::string base; // with a trailing '/'
    std::string lastFolder;
    std::string currentScript;
    std::string toolbarScript, menuScript;
    bool shown = false;
    LONG showCode = 0, trace = 0, editorMode = 0;
    std::map<std::string, EditorFile> editor;
    std::vector<std::string> order;       // the editor's modules in the order they were opened
    std::string active;                   // the module the editor shows
    std::map<std::string, LONG> features; // editor features set by control codes 10 and 11
    std::map<std::string, Compiled> compiled;
    std::vector<std::string> failed; // declaration files that did not load
    int extraPasses = 0;
    int runDepth = 0;
    bool runByName = false;
    LONG runResult = 1;
    LONG lastRunStatus = 0;
    Engine* running = nullptr;
    int selectedLine = 0;
    std::string buttonFile;
    HWND notifyWindow = nullptr;
    LONG savedId = 0, cancelledId = 0;
    Debugger dbg;
    bool fontPending = true;                           // the saved font is applied at the first show
    HFONT font = nullptr;                              // the editor's font, when one was chosen or saved
    std::chrono::steady_clock::time_point lastRepaint; // by a running macro's yield

    ~Host()
    {
        // The engine module stays loaded for the life of the process.
        for (auto& [path, c] : compiled)
            c.entry->destroy(c.engine);
    }
};

// ---- the state and small helpers (host_state.cpp)

Host& host();

const vtbeng::EngineEntry* entry();

std::string withSlash(std::string folder);

std::string folderOf(const std::string& path);

std::string fileNameOf(const std::string& path);

void copyText(LPSTR buffer, const std::string& text);

int box(const std::string& text, UINT style);

std::string format(const char* pattern, const std::string& value);

// Writes through a temporary file beside the target, so a failed write
// leaves the old file whole; a read-only file is never replaced.
bool writeFileAtomic(const std::string& path, const std::string& text);

vtbas::EditorFrame& frame();

std::string displayName(const std::string& path);

// ---- the editor's files (editor_files.cpp)

void activate(const std::string& path);

// A module's text changed outside the window: the window follows.
void textChanged(const std::string& path);

// Opens a file in the editor; false when it cannot be read.  An explicit
// open (reload) reads a file that is open already again from its file,
// unless its text is modified: the main program opens the script again
// after it wrote it.
bool openInEditor(const std::string& path, bool reload = false);

void closeInEditor(const std::string& path);

bool saveInEditor(const std::string& path);

// ---- engine callbacks, engines and runs (vtbas32.cpp)

// A message taken from the queue while a macro runs or waits in the
// debugger goes first to the program's own pre-translation (the keys of its
// menus, the keyboard of its tool dialogs), as in the program's main loop.
void dispatchAsTheProgramDoes(MSG& msg);

// The engine's yield while a macro runs (repaints a few times a second)
// and DoEvents (everything waiting, repaints among it).
void onYield();
void onDoEvents();

void onErrorReport(const vtbeng::ErrorInfo& error);

// Loads the declaration files into a fresh engine; false (after telling the
// user which failed) when some file does not load.
bool loadDeclarations(Engine& engine);

Engine* newEngine();

// The engine that holds the script's current text, compiled; null after
// the failure was reported.
Engine* compiledScript(const std::string& path);

// Runs a sub of a script: 1 ran, 0 could not run, -1 a run is in progress.
LONG runSub(const std::string& path, const char* name);

bool macroActive();

void stopRunning();

// ---- the debugger (debugger.cpp)

// A watch's value in the stopped frame; outside a stop there is none.
std::string evaluateWatch(const std::string& expression);

void refreshPanes();

// The run's engine gets the editor's breakpoints.  Headless the debugger is
// off: each breakpoint of the run's module is named on standard error and
// ignored.
void applyBreakpoints(Engine& engine, const std::string& path);

void showLine(const std::string& module, int line, bool select);

// Before each statement of a run with breakpoints, steps, or a shown
// running line.  A stop waits here, serving the program's messages, until
// the user continues, steps or ends the macro.
bool onStep(const std::string& module, int line);

void toggleBreakpoint(const std::string& module, int line);

// Step into, over, out and run to cursor: while stopped they say how the
// macro goes on; otherwise the active module's Main starts, stopping at
// its first statement (or, run to cursor, at the caret's line).
void debugStep(int code);

// A line of the immediate window: "?expression" shows its value, anything
// else runs as statements; in the stopped frame's scope while stopped.
std::string immediateLine(const std::string& line);

void watchChosen(int index, bool remove);

// Breakpoints stay on their statements when lines are added or taken away
// above them: those after the edited place move with the text, those on
// lines that went away go too.
void shiftBreakpoints(const std::string& path, const std::string& before, const std::string& after);

// ---- the editor's commands (editor_commands.cpp)

// The editor comes up, in the saved font the first time, by whatever way
// it is shown.
void showEditor();

// The editor's tabs; the user's choice is kept under "Macro Editor".
void setTabWidth(int columns, bool keep);

void restoreTabWidth();

// A command of the editor's menu; false leaves it to the editor window.
bool editorCommand(int code);

void editedByUser();

// Closing the editor only hides it; a modified current script or button
// script is offered for saving first.  False: the user cancelled.
bool mayHideEditor();

std::vector<std::pair<std::string, bool>> editorModules();

} // namespace vtbas::macrohost
