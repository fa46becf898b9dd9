// The macro host: its state, the control codes the main program drives it
// with, runs by name, the declaration files, the close query, and the
// engine callbacks that send output to the output window, report errors
// and keep the program's messages flowing while a macro runs.
//
// The editor of this host holds the text of each file opened in it (the
// current script, the toolbar and menu scripts, a button's script) and
// shows the active one in its window (editor.cpp); the engine compiles
// that text.  Engines cannot forget a module, so a script
// whose text changed gets a fresh engine with the declarations loaded
// again.
#include "vtbas32.h"
#include "vtbase/safefile.h"

#include "editor.h"
#include "engine_loader.h"
#include "scramble.h"

#include "vtbase/file.h"
#include "vtsys/commdlg.h"
#include "vtmcall32.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern "C" int vtsysIsHeadless(void);

namespace {

using vtbeng::Engine;
using vtbeng::Status;

constexpr const char* kCaption = "Basic Editor";
constexpr const char* kCannotLoad = "Cannot load %s";
constexpr const char* kNoEngine = "Macros cannot run: %s";
constexpr const char* kSaveScript = "Save the changes of the script file %s?";
constexpr const char* kCannotSave = "The script file %s cannot be written.";
constexpr const char* kErrorFormat = "%s\nFile: %s, Line: %d";
constexpr const char* kCannotStart = "Cannot start the Basic editor.";
constexpr const char* kCurrentCannotClose = "The current script cannot be closed.";
constexpr const char* kNoNextStatement = "The next statement must be a statement of the stopped procedure.";
constexpr const char* kEditorSection = "Macro Editor";
constexpr const char* kMacroFilter
    = "VTBasic macros (*.vtm;*.enc)\0*.vtm;*.enc\0Declaration files (*.bas)\0*.bas\0All files\0*\0";
constexpr const char* kEncodedFilter = "Encoded macro files (*.enc)\0*.enc\0";
// Ends a macro message or pause that waits (MSG_MACRO_MESSAGE).
constexpr WPARAM kEndWaits = static_cast<WPARAM>(-32000);
// The main program's own macro-running state (1: a macro of the host runs).
constexpr WPARAM kSetMacroRunning = REQ_SET_RECORD_TARGET;
// Extra retry passes over failed declaration files in the life of a process.
constexpr int kMaxExtraPasses = 21;
constexpr double kYieldInterval = 0.05;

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
const std::string& textToRun(const EditorFile& file)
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
    bool fontPending = true; // the saved font is applied at the first show
    HFONT font = nullptr;    // the editor's font, when one was chosen or saved

    ~Host()
    {
        // The engine module stays loaded for the life of the process.
        for (auto& [path, c] : compiled)
            c.entry->destroy(c.engine);
    }
};

Host& host()
{
    static Host state;
    return state;
}

const vtbeng::EngineEntry* entry()
{
    return vtbas::engineModule().entry;
}

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void copyText(LPSTR buffer, const std::string& text)
{
    const size_t n = std::min(text.size(), static_cast<size_t>(MAX_PATH - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

int box(const std::string& text, UINT style)
{
    return MessageBox(host().mainWindow, text.c_str(), kCaption, style);
}

std::string format(const char* pattern, const std::string& value)
{
    std::vector<char> out(std::strlen(pattern) + value.size() + 1);
    std::snprintf(out.data(), out.size(), pattern, value.c_str());
    return out.data();
}

// Writes through a temporary file beside the target, so a failed write
// leaves the old file whole; a read-only file is never replaced.
bool writeFileAtomic(const std::string& path, const std::string& text)
{
    return !vtbase::isWriteProtected(path) && vtbase::writeFileSafely(path, text) == 0;
}

// ---- the editor's files

vtbas::EditorFrame& frame()
{
    return vtbas::editorFrame();
}

void showEditor();

std::string displayName(const std::string& path)
{
    return fileNameOf(path);
}

// The editor window shows the active module's text.
void showActive()
{
    Host& h = host();
    auto it = h.editor.find(h.active);
    frame().setText(it == h.editor.end() ? std::string() : it->second.text);
    frame().setTitle(h.active.empty() ? kCaption : std::string(kCaption) + " - " + displayName(h.active));
    // The margin shows the marks of the module shown.
    frame().clearMarks(CEMARK_BREAKPOINT | CEMARK_RUNNING);
    if (auto bp = h.dbg.breakpoints.find(h.active); bp != h.dbg.breakpoints.end())
        for (int line : bp->second)
            frame().markLine(line, CEMARK_BREAKPOINT, true);
    if (h.dbg.stopped && h.dbg.module == h.active)
        frame().markLine(h.dbg.line, CEMARK_RUNNING, true);
    else if (h.dbg.shownLine > 0 && h.running)
        frame().markLine(h.dbg.shownLine, CEMARK_RUNNING, true);
}

void activate(const std::string& path)
{
    Host& h = host();
    if (!h.editor.count(path) || h.active == path)
        return;
    h.active = path;
    showActive();
}

// A module's text changed outside the window: the window follows.
void textChanged(const std::string& path)
{
    if (path == host().active)
        showActive();
}

// Opens a file in the editor; false when it cannot be read.  An explicit
// open (reload) reads a file that is open already again from its file,
// unless its text is modified: the main program opens the script again
// after it wrote it.
bool openInEditor(const std::string& path, bool reload = false)
{
    if (path.empty())
        return false;
    Host& h = host();
    const bool known = h.editor.count(path) != 0;
    EditorFile& file = h.editor[path];
    if (known && (file.modified || !reload))
        return true;
    std::string text;
    if (vtbase::readRegularFile(path, text, vtbase::kLargestMacroFile) != 0) {
        h.editor.erase(path);
        return false;
    }
    file.text = std::move(text);
    if (!known)
        h.order.push_back(path);
    if (h.active.empty())
        activate(path);
    else
        textChanged(path);
    return true;
}

void closeInEditor(const std::string& path)
{
    Host& h = host();
    h.editor.erase(path);
    h.order.erase(std::remove(h.order.begin(), h.order.end(), path), h.order.end());
    auto it = h.compiled.find(path);
    if (it != h.compiled.end() && it->second.engine != h.running) {
        if (entry())
            entry()->destroy(it->second.engine);
        h.compiled.erase(it);
    }
    if (h.active == path) {
        h.active.clear();
        if (h.editor.count(h.currentScript))
            h.active = h.currentScript;
        else if (!h.order.empty())
            h.active = h.order.front();
        showActive();
    }
}

bool saveInEditor(const std::string& path)
{
    auto it = host().editor.find(path);
    if (it == host().editor.end())
        return false;
    if (!writeFileAtomic(path, it->second.text)) {
        box(format(kCannotSave, path), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    it->second.modified = false;
    return true;
}

// ---- engine callbacks

// A message taken from the queue while a macro runs or waits in the
// debugger goes first to the program's own pre-translation (the keys of its
// menus, the keyboard of its tool dialogs), as in the program's main loop.
void dispatchAsTheProgramDoes(MSG& msg)
{
    if (CallMsgFilter(&msg, MSGF_USER))
        return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

void onYield()
{
    // At most 100 messages a time: the macro goes on between them.
    MSG msg;
    for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            // The loop that ends the program must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            if (host().running && entry())
                entry()->requestBreak(*host().running);
            break;
        }
        dispatchAsTheProgramDoes(msg);
    }
}

void onOutput(const std::string& line)
{
    // VtOutput with the text's size: a line holding NUL characters arrives
    // whole, not cut at the first of them.
    const std::string text = line + "\r\n";
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    request.argCount = 1;
    request.values[0] = reinterpret_cast<LONG_PTR>(text.c_str());
    request.flags[0] = MACRO_ARG_IN_TEXT;
    request.sizes[0] = static_cast<LONG>(std::min<size_t>(text.size() + 1, INT32_MAX));
    SendNamedRequest(&request, 26230, "MacroExecFunction", "VTMCALL32");
}

void onErrorReport(const vtbeng::ErrorInfo& error)
{
    if (host().runByName && error.module.find("RunThis") != std::string::npos) {
        host().runResult = 0;
        return;
    }
    const std::string& file = error.module;
    // The editor comes up on the line of the error when it holds its file.
    showEditor();
    if (host().editor.count(file)) {
        activate(file);
        frame().selectLine(error.line);
    }
    std::vector<char> text(error.message.size() + file.size() + 64);
    std::snprintf(text.data(), text.size(), kErrorFormat, error.message.c_str(), file.c_str(), error.line);
    box(text.data(), MB_OK | MB_ICONEXCLAMATION);
}

bool readEncoded(const std::string& starName, std::string& text)
{
    // The engine asks with the name it was given, "*" and the file name.
    const std::string name = !starName.empty() && starName[0] == '*' ? starName.substr(1) : starName;
    std::string data;
    if (vtbase::readRegularFile(host().base + "bas/" + name, data, vtbase::kLargestMacroFile) != 0
        && vtbase::readRegularFile(name, data, vtbase::kLargestMacroFile) != 0)
        return false;
    text = vtbas::unscramble(data);
    return true;
}

// Declared modules: the program's libraries are named "lib<M>.so", tool
// modules "<M>.so"; one that is loaded already is taken as it is.
void* resolveModule(const std::string& module)
{
    // a path is the engine's to judge: only bare names are looked up here
    if (module.find('/') != std::string::npos)
        return nullptr;
    const std::string names[] = {"lib" + module + ".so", module + ".so"};
    for (const std::string& name : names)
        if (void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD))
            return h;
    for (const std::string& name : names)
        if (void* h = dlopen((host().base + name).c_str(), RTLD_NOW))
            return h;
    return nullptr;
}

int onMsgBox(const std::string& prompt, int buttons, const std::string& title)
{
    return MessageBox(
        host().mainWindow, prompt.c_str(), title.empty() ? kCaption : title.c_str(), static_cast<UINT>(buttons));
}

// ---- the debugger

// A value as the immediate window and the watches show it (the engine's
// own conversions live in the engine, which this library does not link).
std::string valueText(const vtbeng::Variant& v)
{
    char buffer[64];
    switch (v.type) {
    case vtbeng::Variant::Boolean:
        return v.i ? "True" : "False";
    case vtbeng::Variant::Integer:
    case vtbeng::Variant::Long:
        return std::to_string(v.i);
    case vtbeng::Variant::Single:
        std::snprintf(buffer, sizeof buffer, "%.7g", v.d);
        return buffer;
    case vtbeng::Variant::Double:
        std::snprintf(buffer, sizeof buffer, "%.15g", v.d);
        return buffer;
    case vtbeng::Variant::String:
        return v.s;
    default:
        return {};
    }
}

std::string watchValue(const vtbeng::Variant& v)
{
    return v.type == vtbeng::Variant::String ? "\"" + v.s + "\""
        : v.type == vtbeng::Variant::Empty   ? "Empty"
                                             : valueText(v);
}

// A watch's value in the stopped frame; outside a stop there is none.
std::string evaluateWatch(const std::string& expression)
{
    Host& h = host();
    if (!h.dbg.stopped || !h.running || !entry())
        return "<out of context>";
    vtbeng::Variant v;
    if (entry()->evaluateIn(*h.running, 0, expression, v) != Status::Ok)
        return "<" + entry()->lastError(*h.running).message + ">";
    return watchValue(v);
}

void refreshPanes()
{
    Host& h = host();
    std::vector<std::string> lines;
    for (const std::string& w : h.dbg.watches)
        lines.push_back(w + " = " + evaluateWatch(w));
    frame().setPaneLines(vtbas::kPaneWatch, lines);
    lines.clear();
    if (h.running && entry())
        for (const vtbeng::StackFrame& f : entry()->callStack(*h.running))
            lines.push_back(f.procedure + "  (" + displayName(f.module) + ", line " + std::to_string(f.line) + ")");
    frame().setPaneLines(vtbas::kPaneStack, lines);
    lines.clear();
    Engine* engine = h.running;
    if (!engine) {
        auto it = h.compiled.find(h.active);
        engine = it == h.compiled.end() ? nullptr : it->second.engine;
    }
    if (engine && entry())
        for (const std::string& m : entry()->modules(*engine))
            lines.push_back(displayName(m));
    frame().setPaneLines(vtbas::kPaneLoaded, lines);
}

// The run's engine gets the editor's breakpoints.  Headless the debugger is
// off: each breakpoint of the run's module is named on standard error and
// ignored.
void applyBreakpoints(Engine& engine, const std::string& path)
{
    Host& h = host();
    entry()->clearBreakpoints(engine);
    if (vtsysIsHeadless()) {
        if (auto bp = h.dbg.breakpoints.find(path); bp != h.dbg.breakpoints.end())
            for (int line : bp->second)
                std::fprintf(stderr,
                    "%s: the breakpoint at line %d of %s is ignored: the debugger is off in a headless run\n", kCaption,
                    line, path.c_str());
        return;
    }
    for (const auto& [file, lines] : h.dbg.breakpoints)
        for (int line : lines)
            entry()->setBreakpoint(engine, file, line, true);
    if (!h.dbg.runTo.empty())
        entry()->setBreakpoint(engine, h.dbg.runTo, h.dbg.runToLine, true);
}

void showLine(const std::string& module, int line, bool select)
{
    Host& h = host();
    if (h.editor.count(module))
        activate(module);
    if (module != h.active)
        return;
    frame().clearMarks(CEMARK_RUNNING);
    frame().markLine(line, CEMARK_RUNNING, true);
    if (select) {
        // The caret at the line's start, scrolled into view.
        HWND edit = frame().edit();
        const LRESULT at = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
        SendMessage(edit, EM_SCROLLCARET, 0, 0);
        frame().showCaret();
    }
}

// Before each statement of a run with breakpoints, steps, or a shown
// running line.  A stop waits here, serving the program's messages, until
// the user continues, steps or ends the macro.
bool onStep(const std::string& module, int line)
{
    Host& h = host();
    Debugger& d = h.dbg;
    if (!h.running)
        return true;
    const auto bp = d.breakpoints.find(module);
    const bool atBreakpoint
        = (bp != d.breakpoints.end() && bp->second.count(line)) || (module == d.runTo && line == d.runToLine);
    const int depth = entry()->callDepth(*h.running);
    const bool stepEnds = d.stepping
        && (d.stepKind == Debugger::kInto || (d.stepKind == Debugger::kOver && depth <= d.stepDepth)
            || (d.stepKind == Debugger::kOut && depth < d.stepDepth));
    if ((!stepEnds && !atBreakpoint) || vtsysIsHeadless()) {
        // A show-code or trace run: the running line is shown as it goes
        // (headless too: the editor's text is there, only nobody to stop for).
        d.shownLine = line;
        showLine(module, line, h.trace != 0);
        if (h.trace) {
            UpdateWindow(frame().frame());
            onYield();
        }
        return true;
    }
    if (!d.runTo.empty()) {
        // Run to cursor's breakpoint is used up at the first stop, unless
        // the user has one there too.
        const auto user = d.breakpoints.find(d.runTo);
        if (user == d.breakpoints.end() || !user->second.count(d.runToLine))
            entry()->setBreakpoint(*h.running, d.runTo, d.runToLine, false);
        d.runTo.clear();
    }
    d.stepping = false;
    d.stopped = true;
    d.module = module;
    d.line = line;
    d.resume = Debugger::kWaiting;
    showEditor();
    showLine(module, line, true);
    refreshPanes();
    SetFocus(frame().edit());
    MSG msg;
    while (d.resume == Debugger::kWaiting) {
        if (!frame().visible()) {
            // The editor was closed: nobody is there to step; the macro goes on.
            d.resume = Debugger::kContinue;
            break;
        }
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // The loop that ends the program must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            d.resume = Debugger::kStop;
            break;
        }
        dispatchAsTheProgramDoes(msg);
    }
    d.stopped = false;
    frame().clearMarks(CEMARK_RUNNING);
    const Debugger::Resume resume = d.resume;
    d.resume = Debugger::kWaiting;
    if (!h.running)
        return false;
    d.stepKind = resume;
    d.stepDepth = entry()->callDepth(*h.running);
    d.stepping = resume == Debugger::kInto || resume == Debugger::kOver || resume == Debugger::kOut;
    switch (resume) {
    case Debugger::kInto:
        entry()->setStepMode(*h.running, vtbeng::StepMode::Into);
        break;
    case Debugger::kOver:
        entry()->setStepMode(*h.running, vtbeng::StepMode::Over);
        break;
    case Debugger::kOut:
        entry()->setStepMode(*h.running, vtbeng::StepMode::Out);
        break;
    default:
        entry()->setStepMode(*h.running, vtbeng::StepMode::Run);
        break;
    }
    refreshPanes();
    return resume != Debugger::kStop;
}

// ---- declaration files

// The visible files of a folder, each with the folder in front.  Directory
// order is the file system's: sorted, the load order is the same on every
// machine.
std::vector<std::string> listFolder(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return files;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.')
            files.push_back(withSlash(folder) + e->d_name);
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> matching(const std::vector<std::string>& files, const std::string& pattern)
{
    std::vector<std::string> found;
    for (const std::string& file : files)
        if (fnmatch(pattern.c_str(), fileNameOf(file).c_str(), FNM_CASEFOLD) == 0)
            found.push_back(file);
    return found;
}

bool loadDeclaration(Engine& engine, const std::string& path)
{
    if (entry()->hasModule(engine, path))
        return true;
    return entry()->loadFile(engine, path) == Status::Ok;
}

// Loads the declaration files into a fresh engine; false (after telling the
// user which failed) when some file does not load.
bool loadDeclarations(Engine& engine)
{
    Host& h = host();
    h.failed.clear();
    const std::vector<std::string> basFolder = listFolder(h.base + "bas");
    const std::vector<std::string> baseFolder = listFolder(h.base);
    const std::pair<const std::vector<std::string>*, const char*> patterns[]
        = {{&basFolder, "vtmcall32.bas"}, {&basFolder, "vtutil32.bas"}, {&basFolder, "*.bas"}, {&baseFolder, "*.bas"}};
    for (const auto& [files, pattern] : patterns)
        for (const std::string& file : matching(*files, pattern))
            if (!loadDeclaration(engine, file) && std::find(h.failed.begin(), h.failed.end(), file) == h.failed.end())
                h.failed.push_back(file);
    // A file that needs another one loaded after it loads in a later pass.
    while (!h.failed.empty()) {
        std::vector<std::string> still;
        for (const std::string& file : h.failed)
            if (!loadDeclaration(engine, file))
                still.push_back(file);
        const bool progress = still.size() < h.failed.size();
        h.failed = std::move(still);
        if (h.failed.empty() || !progress || h.extraPasses >= kMaxExtraPasses)
            break;
        ++h.extraPasses;
    }
    if (!h.failed.empty()) {
        if (h.failed.size() == 1)
            box(format(kCannotLoad, h.failed.front()), MB_OK);
        else
            vtbas::showLoadErrors(h.failed);
        return false;
    }
    for (const std::string& file : matching(basFolder, "*.enc"))
        if (entry()->loadFile(engine, "*" + fileNameOf(file)) != Status::Ok)
            onErrorReport(entry()->lastError(engine));
    return true;
}

// The commands learn from the engine how large the macro's buffers are.
void connectArgCapacity()
{
    static const bool connected = [] {
        void* handle = vtbas::engineModule().handle;
        auto query = handle ? reinterpret_cast<VtArgCapacityQuery>(dlsym(handle, VTBENG_ARG_CAPACITY_NAME)) : nullptr;
        if (query)
            VtMcallSetArgCapacityQuery(query);
        auto keep = handle ? reinterpret_cast<VtArgKeep>(dlsym(handle, VTBENG_ARG_KEEP_NAME)) : nullptr;
        auto write = handle ? reinterpret_cast<VtKeptWrite>(dlsym(handle, VTBENG_KEPT_WRITE_NAME)) : nullptr;
        auto release = handle ? reinterpret_cast<VtKeptRelease>(dlsym(handle, VTBENG_KEPT_RELEASE_NAME)) : nullptr;
        VtMcallSetArgKeeper(keep, write, release);
        return query != nullptr;
    }();
    (void)connected;
}

Engine* newEngine()
{
    Engine* engine = entry()->create();
    if (!engine)
        return nullptr;
    connectArgCapacity();
    vtbeng::Options options;
    options.programFolder = host().base;
    options.yieldInterval = kYieldInterval;
    entry()->setOptions(*engine, options);
    vtbeng::HostCallbacks cb;
    cb.output = &onOutput;
    cb.yield = &onYield;
    cb.msgBox = &onMsgBox;
    cb.readContent = &readEncoded;
    cb.resolveModule = &resolveModule;
    cb.step = &onStep;
    entry()->setCallbacks(*engine, cb);
    entry()->registerFunction(*engine, "DebugClear",
        [](const std::vector<vtbeng::Variant>&, std::string&) { return vtbeng::Variant::fromLong(DebugClear()); });
    return engine;
}

// The engine that holds the script's current text, compiled; null after
// the failure was reported.
Engine* compiledScript(const std::string& path)
{
    Host& h = host();
    if (!entry()) {
        box(format(kNoEngine, vtbas::engineModule().error), MB_OK | MB_ICONHAND);
        return nullptr;
    }
    if (!openInEditor(path)) {
        box(format(kCannotLoad, path), MB_OK);
        return nullptr;
    }
    const std::string& text = textToRun(h.editor[path]);
    auto it = h.compiled.find(path);
    if (it != h.compiled.end()) {
        if (it->second.text == text || it->second.engine == h.running)
            return it->second.engine;
        entry()->destroy(it->second.engine);
        h.compiled.erase(it);
    }
    Engine* engine = newEngine();
    if (!engine)
        return nullptr;
    if (!loadDeclarations(*engine) || entry()->loadModule(*engine, path, text) != Status::Ok) {
        if (h.failed.empty())
            onErrorReport(entry()->lastError(*engine));
        entry()->destroy(engine);
        return nullptr;
    }
    h.compiled[path] = Compiled {entry(), engine, text};
    return engine;
}

void tellMain(WPARAM code, LPARAM value)
{
    if (host().mainWindow)
        SendMessage(host().mainWindow, MSG_APP_REQUEST, code, value);
}

// Runs a sub of a script: 1 ran, 0 could not run, -1 a run is in progress.
LONG runSub(const std::string& path, const char* name)
{
    Host& h = host();
    if (!h.started || !name || !*name || path.empty())
        return 0;
    if (h.runDepth > 0)
        return -1;
    Engine* engine = compiledScript(path);
    if (!engine) {
        h.lastRunStatus = 2;
        return 0;
    }
    // The main program's running state is on for every run (a run of the
    // editor's Run or Step too): while it is on, it starts no other macro
    // and no recording, also while this one waits at a breakpoint.
    tellMain(kSetMacroRunning, 1);
    if (h.showCode)
        showEditor();
    h.runByName = true;
    h.runResult = 1;
    ++h.runDepth;
    h.running = engine;
    applyBreakpoints(*engine, path);
    // Stepping from the start: the first statement is the first stop.
    if (h.dbg.stepping && !vtsysIsHeadless())
        entry()->setStepMode(*engine, vtbeng::StepMode::Into);
    const bool showRunning = h.showCode || h.trace;
    entry()->setStepping(*engine, showRunning);
    const Status status = entry()->run(*engine, name, {}, nullptr);
    entry()->setStepping(*engine, false);
    h.running = nullptr;
    h.dbg.stepping = false;
    h.dbg.runTo.clear();
    h.dbg.shownLine = 0;
    frame().clearMarks(CEMARK_RUNNING);
    refreshPanes();
    --h.runDepth;
    h.runByName = false;
    LONG result = h.runResult;
    switch (status) {
    case Status::Ok:
    case Status::Stopped:
        h.lastRunStatus = 0;
        break;
    case Status::NotFound:
        h.lastRunStatus = 2;
        result = 0;
        break;
    default:
        h.lastRunStatus = 1;
        onErrorReport(entry()->lastError(*engine));
        break;
    }
    // The macro has ended: the main program's running state goes off.
    tellMain(kSetMacroRunning, 0);
    return result;
}

bool macroActive()
{
    return host().runDepth > 0;
}

void stopRunning()
{
    if (host().running && entry())
        entry()->requestBreak(*host().running);
    if (host().dbg.stopped)
        host().dbg.resume = Debugger::kStop;
}

LONG closeQuery()
{
    Host& h = host();
    if (!h.started || !macroActive())
        return 1;
    // The macro is asked to end (waits first), and the close is refused
    // for now: the caller closes again once the run has returned.
    if (h.mainWindow)
        SendMessage(h.mainWindow, MSG_MACRO_MESSAGE, kEndWaits, 0);
    stopRunning();
    return 0;
}

// ---- the editor's commands

void notifyButton(LONG id)
{
    Host& h = host();
    if (h.notifyWindow)
        SendMessage(h.notifyWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

void forgetButton()
{
    Host& h = host();
    h.buttonFile.clear();
    h.notifyWindow = nullptr;
}

// After a save: the main program hears that its current script was
// written (it reads the script again), and a button's script being edited
// ends its editing.
void tellSaved(bool all, const std::string& module)
{
    Host& h = host();
    if (all || (!module.empty() && module == h.currentScript)) {
        if (HKEY root = OpenRootKey(h.mainWindow, 1, KEY_ALL_ACCESS)) {
            SetRegistryInt(kEditorSection, "Data Changed", 1, root);
            SetRegistryString(kEditorSection, "Macro File Name", h.currentScript.c_str(), root);
            CloseRootKey(root);
        }
        if (h.mainWindow)
            SendMessage(h.mainWindow, WM_ACTIVATEAPP, 1, 0);
    }
    if (!h.buttonFile.empty() && (all || module == h.buttonFile)) {
        notifyButton(h.savedId);
        closeInEditor(h.buttonFile);
        forgetButton();
    }
}

bool chooseFile(bool save, std::string& path, const char* filter, const char* extension, const std::string& folder)
{
    char buffer[MAX_PATH] = {};
    copyText(buffer, path);
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frame().frame();
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrDefExt = extension;
    ofn.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn)))
        return false;
    path = buffer;
    if (const std::string chosen = folderOf(path); !chosen.empty())
        host().lastFolder = withSlash(chosen);
    return true;
}

// Every compiled script is compiled again, with the declarations loaded
// anew, at its next run.
void forgetCompiled()
{
    Host& h = host();
    for (auto it = h.compiled.begin(); it != h.compiled.end();) {
        if (it->second.engine == h.running) {
            ++it;
            continue;
        }
        entry()->destroy(it->second.engine);
        it = h.compiled.erase(it);
    }
}

// A declaration file run from the editor is loaded (checked) as a
// declaration file, not run: its errors are reported, and the scripts take
// it up at their next run.
void reloadDeclarations(const std::string& path)
{
    if (!entry()) {
        box(format(kNoEngine, vtbas::engineModule().error), MB_OK | MB_ICONHAND);
        return;
    }
    forgetCompiled();
    Engine* engine = newEngine();
    if (!engine)
        return;
    if (loadDeclarations(*engine) && !entry()->hasModule(*engine, path)
        && entry()->loadModule(*engine, path, host().editor[path].text) != Status::Ok)
        onErrorReport(entry()->lastError(*engine));
    entry()->destroy(engine);
}

void saveEncoded()
{
    Host& h = host();
    if (h.active.empty())
        return;
    std::string path = displayName(h.active);
    const size_t dot = path.rfind('.');
    path = (dot == std::string::npos ? path : path.substr(0, dot)) + ".enc";
    if (!chooseFile(true, path, kEncodedFilter, "enc", h.base + "bas"))
        return;
    const std::string data = vtbas::scramble(h.editor[h.active].text, static_cast<unsigned>(std::time(nullptr)));
    if (!writeFileAtomic(path, data))
        box(format(kCannotSave, path), MB_OK | MB_ICONEXCLAMATION);
}

// The editor's font: chosen with View Font, kept under "Macro Editor" as
// "HaveFontData" and the font record "FontData", given back at the first
// show of the editor in a later run.
void useFont(const LOGFONT& lf)
{
    Host& h = host();
    HFONT font = CreateFontIndirect(&lf);
    if (!font || !frame().edit())
        return;
    SendMessage(frame().edit(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (h.font)
        DeleteObject(h.font);
    h.font = font;
}

void applySavedFont()
{
    Host& h = host();
    if (!h.fontPending)
        return;
    h.fontPending = false;
    HKEY root = OpenRootKey(h.mainWindow, 1, KEY_READ);
    if (!root)
        return;
    LOGFONT lf {};
    if (GetRegistryInt(kEditorSection, "HaveFontData", 0, root)
        && GetRegistryBinary(kEditorSection, "FontData", &lf, sizeof lf, nullptr, 0, root) == sizeof lf)
        useFont(lf);
    CloseRootKey(root);
}

// The editor comes up, in the saved font the first time, by whatever way
// it is shown.
void showEditor()
{
    applySavedFont();
    frame().show();
}

void chooseFont()
{
    Host& h = host();
    LOGFONT lf {};
    if (!h.font || GetObject(h.font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) {
        std::strcpy(lf.lfFaceName, "Monospace");
        lf.lfHeight = -13;
    }
    std::string face = lf.lfFaceName, size = std::to_string(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight);
    if (!frame().askText("Font", "Font:", face, "Size (pixels):", &size) || face.empty())
        return;
    const int pixels = std::atoi(size.c_str());
    if (pixels < 4 || pixels > 96) {
        box("The size must be 4 to 96 pixels.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    LOGFONT chosen {};
    chosen.lfHeight = -pixels;
    chosen.lfWeight = FW_NORMAL;
    chosen.lfPitchAndFamily = FIXED_PITCH;
    std::snprintf(chosen.lfFaceName, sizeof chosen.lfFaceName, "%s", face.c_str());
    useFont(chosen);
    h.fontPending = false;
    if (HKEY root = OpenRootKey(h.mainWindow, 1, KEY_ALL_ACCESS)) {
        SetRegistryBinary(kEditorSection, "FontData", &chosen, sizeof chosen, root);
        SetRegistryInt(kEditorSection, "HaveFontData", 1, root);
        CloseRootKey(root);
    }
}

// The editor's tabs; the user's choice is kept under "Macro Editor".
void setTabWidth(int columns, bool keep)
{
    if (columns < 1 || columns > 8 || !frame().edit())
        return;
    SendMessage(frame().edit(), CEM_SETTABWIDTH, static_cast<WPARAM>(columns), 0);
    if (!keep)
        return;
    if (HKEY root = OpenRootKey(host().mainWindow, 1, KEY_ALL_ACCESS)) {
        SetRegistryInt(kEditorSection, "TabWidth", columns, root);
        CloseRootKey(root);
    }
}

void restoreTabWidth()
{
    if (HKEY root = OpenRootKey(host().mainWindow, 1, KEY_READ)) {
        setTabWidth(static_cast<int>(GetRegistryInt(kEditorSection, "TabWidth", 0, root)), false);
        CloseRootKey(root);
    }
}

// File New: an empty module under a free name of the last-used folder; it
// is written there at its first save.
void newModule()
{
    Host& h = host();
    for (int n = 1; n < 1000; ++n) {
        const std::string path = h.lastFolder + "Untitled" + std::to_string(n) + ".vtm";
        if (h.editor.count(path) || access(path.c_str(), F_OK) == 0)
            continue;
        h.editor[path] = EditorFile {};
        h.order.push_back(path);
        activate(path);
        return;
    }
}

// File Print: the shown module on the printer the user chooses, a header
// with its name and page number, then its lines, tabs expanded.
void printModule()
{
    Host& h = host();
    if (h.active.empty())
        return;
    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = frame().frame();
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    if (!PrintDlg(&pd) || !pd.hDC)
        return;
    HDC dc = pd.hDC;
    const std::string title = displayName(h.active);
    DOCINFO doc {};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = title.c_str();
    TEXTMETRIC tm {};
    GetTextMetrics(dc, &tm);
    const int pitch = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    const int height = GetDeviceCaps(dc, VERTRES), margin = GetDeviceCaps(dc, LOGPIXELSY) / 2;
    const int tab = static_cast<int>(SendMessage(frame().edit(), CEM_GETTABWIDTH, 0, 0));
    const int perPage = std::max(1, (height - 2 * margin) / pitch - 2);
    std::vector<std::string> lines;
    const std::string& text = h.editor[h.active].text;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string expanded;
        for (char c : line)
            if (c == '\t')
                expanded.append(static_cast<size_t>(tab - static_cast<int>(expanded.size()) % tab), ' ');
            else
                expanded += c;
        lines.push_back(expanded);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    bool ok = StartDoc(dc, &doc) > 0;
    const int pages
        = static_cast<int>((lines.size() + static_cast<size_t>(perPage) - 1) / static_cast<size_t>(perPage));
    for (int page = 0; ok && page < std::max(1, pages); ++page) {
        ok = StartPage(dc) > 0;
        const std::string header = title + "  -  page " + std::to_string(page + 1);
        TextOut(dc, margin, margin, header.c_str(), static_cast<int>(header.size()));
        for (int k = 0; k < perPage; ++k) {
            const size_t i = static_cast<size_t>(page) * static_cast<size_t>(perPage) + static_cast<size_t>(k);
            if (i >= lines.size())
                break;
            TextOut(dc, margin, margin + (k + 2) * pitch, lines[i].c_str(), static_cast<int>(lines[i].size()));
        }
        ok = EndPage(dc) > 0 && ok;
    }
    if (ok)
        EndDoc(dc);
    else
        AbortDoc(dc);
    DeleteDC(dc);
    if (!ok)
        box("The module could not be printed.", MB_OK | MB_ICONEXCLAMATION);
}

void toggleBreakpoint(const std::string& module, int line)
{
    Host& h = host();
    if (module.empty() || line < 1)
        return;
    std::set<int>& lines = h.dbg.breakpoints[module];
    const bool on = !lines.count(line);
    if (on)
        lines.insert(line);
    else
        lines.erase(line);
    if (lines.empty())
        h.dbg.breakpoints.erase(module);
    frame().markLine(line, CEMARK_BREAKPOINT, on);
    if (h.running && entry())
        entry()->setBreakpoint(*h.running, module, line, on);
}

// Step into, over, out and run to cursor: while stopped they say how the
// macro goes on; otherwise the active module's Main starts, stopping at
// its first statement (or, run to cursor, at the caret's line).
void debugStep(int code)
{
    Host& h = host();
    Debugger& d = h.dbg;
    if (vtsysIsHeadless()) {
        std::fprintf(stderr, "%s: the debugger is off in a headless run\n", kCaption);
        return;
    }
    if (code == vtbas::kCodeRunToCursor) {
        d.runTo = h.active;
        d.runToLine = frame().caretLine();
        if (d.stopped && h.running)
            entry()->setBreakpoint(*h.running, d.runTo, d.runToLine, true);
    }
    if (d.stopped) {
        d.resume = code == vtbas::kCodeStepInto ? Debugger::kInto
            : code == vtbas::kCodeStepOver      ? Debugger::kOver
            : code == vtbas::kCodeStepOut       ? Debugger::kOut
                                                : Debugger::kContinue;
        return;
    }
    if (macroActive() || h.active.empty())
        return;
    d.stepping = code != vtbas::kCodeRunToCursor;
    d.stepKind = Debugger::kInto;
    runSub(h.active, "Main");
}

// A line of the immediate window: "?expression" shows its value, anything
// else runs as statements; in the stopped frame's scope while stopped.
std::string immediateLine(const std::string& line)
{
    Host& h = host();
    if (!entry())
        return vtbas::engineModule().error;
    Engine* engine = h.running;
    if (!engine) {
        if (h.runDepth > 0)
            return "<a macro is running>";
        engine = compiledScript(h.active.empty() ? h.currentScript : h.active);
        if (!engine)
            return "<the module does not compile>";
    }
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos)
        return {};
    if (line[at] == '?') {
        vtbeng::Variant v;
        if (entry()->evaluateIn(*engine, 0, line.substr(at + 1), v) != Status::Ok)
            return entry()->lastError(*engine).message;
        return valueText(v);
    }
    if (entry()->executeIn(*engine, 0, line.substr(at)) != Status::Ok)
        return entry()->lastError(*engine).message;
    refreshPanes();
    return {};
}

void watchChosen(int index, bool remove)
{
    Host& h = host();
    if (index < 0 || index >= static_cast<int>(h.dbg.watches.size()))
        return;
    auto it = h.dbg.watches.begin() + index;
    if (remove) {
        h.dbg.watches.erase(it);
    } else {
        std::string expression = *it;
        if (!frame().askText("Edit Watch", "Expression:", expression))
            return;
        if (expression.empty())
            h.dbg.watches.erase(it);
        else
            *it = expression;
    }
    refreshPanes();
}

// A command of the editor's menu; false leaves it to the editor window.
bool editorCommand(int code)
{
    Host& h = host();
    if (code >= vtbas::kCodeFirstTabWidth && code < vtbas::kCodeFirstTabWidth + 8) {
        setTabWidth(code - vtbas::kCodeFirstTabWidth + 1, true);
        return true;
    }
    if (code >= vtbas::kCodeFirstModule && code < vtbas::kCodeFirstModule + 9) {
        const size_t i = static_cast<size_t>(code - vtbas::kCodeFirstModule);
        if (i < h.order.size())
            activate(h.order[i]);
        return true;
    }
    switch (code) {
    case vtbas::kCodeOpen: {
        std::string path;
        if (chooseFile(false, path, kMacroFilter, "vtm", h.lastFolder) && openInEditor(path, true))
            activate(path);
        return true;
    }
    case vtbas::kCodeSave:
        if (!h.active.empty()) {
            const std::string module = h.active;
            if (saveInEditor(module))
                tellSaved(false, module);
        }
        return true;
    case vtbas::kCodeSaveAs: {
        if (h.active.empty())
            return true;
        std::string path = h.active;
        if (!chooseFile(true, path, kMacroFilter, "vtm", h.lastFolder) || path == h.active)
            return true;
        const std::string text = h.editor[h.active].text;
        if (!writeFileAtomic(path, text)) {
            box(format(kCannotSave, path), MB_OK | MB_ICONEXCLAMATION);
            return true;
        }
        if (openInEditor(path, true))
            activate(path);
        return true;
    }
    case vtbas::kCodeSaveAll: {
        const std::vector<std::string> modules = h.order;
        for (const std::string& module : modules)
            if (h.editor.count(module) && h.editor[module].modified)
                saveInEditor(module);
        tellSaved(true, std::string());
        return true;
    }
    case vtbas::kCodeRun: {
        if (h.dbg.stopped) {
            h.dbg.resume = Debugger::kContinue;
            return true;
        }
        if (macroActive() || h.active.empty())
            return true;
        HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        const std::string module = h.active;
        if (h.editor[module].modified)
            editorCommand(vtbas::kCodeSave);
        const std::string name = displayName(module);
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".bas") == 0)
            reloadDeclarations(module);
        else
            runSub(module, "Main");
        SetCursor(previous);
        return true;
    }
    case vtbas::kCodePause:
        showEditor();
        if (h.dbg.stopped)
            return true;
        if (h.running && !vtsysIsHeadless()) {
            // The macro stops at its next statement, in the debugger.
            h.dbg.stepping = true;
            h.dbg.stepKind = Debugger::kInto;
            entry()->setStepMode(*h.running, vtbeng::StepMode::Into);
            return true;
        }
        // Headless there is no debugger to pause in: Esc ends the macro.
        stopRunning();
        return true;
    case vtbas::kCodeUnload:
        if (macroActive()) {
            if (h.mainWindow)
                SendMessage(h.mainWindow, MSG_MACRO_MESSAGE, kEndWaits, 0);
            stopRunning();
        } else if (entry()) {
            forgetCompiled();
        }
        return true;
    case vtbas::kCodeClose:
        if (h.active.empty())
            return true;
        if (h.active == h.currentScript) {
            box(kCurrentCannotClose, MB_OK | MB_ICONEXCLAMATION);
            return true;
        }
        if (h.active == h.buttonFile) {
            notifyButton(h.cancelledId);
            forgetButton();
        }
        closeInEditor(h.active);
        return true;
    case vtbas::kCodeCloseAll: {
        if (!h.buttonFile.empty()) {
            notifyButton(h.cancelledId);
            forgetButton();
        }
        const std::vector<std::string> modules = h.order;
        for (const std::string& module : modules)
            closeInEditor(module);
        return true;
    }
    case vtbas::kCodeSaveEncoded:
        saveEncoded();
        return true;
    case vtbas::kCodeNew:
        newModule();
        return true;
    case vtbas::kCodeFont:
        chooseFont();
        return true;
    case vtbas::kCodePrint:
        printModule();
        return true;
    case vtbas::kCodeStepInto:
    case vtbas::kCodeStepOver:
    case vtbas::kCodeStepOut:
    case vtbas::kCodeRunToCursor:
        debugStep(code);
        return true;
    case vtbas::kCodeToggleBreakpoint:
        toggleBreakpoint(h.active, frame().caretLine());
        return true;
    case vtbas::kCodeClearBreakpoints:
        h.dbg.breakpoints.clear();
        frame().clearMarks(CEMARK_BREAKPOINT);
        if (h.running && entry())
            applyBreakpoints(*h.running, h.active);
        return true;
    case vtbas::kCodeQuickWatch: {
        const std::string expression = frame().selectionOrWord();
        if (!expression.empty())
            box(expression + " = " + evaluateWatch(expression), MB_OK | MB_ICONINFORMATION);
        return true;
    }
    case vtbas::kCodeAddWatch: {
        std::string expression = frame().selectionOrWord();
        if (frame().askText("Add Watch", "Expression:", expression) && !expression.empty()) {
            h.dbg.watches.push_back(expression);
            frame().showPane(vtbas::kPaneWatch, true);
            refreshPanes();
        }
        return true;
    }
    case vtbas::kCodeSetNextStatement:
        if (h.dbg.stopped && h.running && h.active == h.dbg.module) {
            const int line = frame().caretLine();
            if (entry()->setNextStatement(*h.running, line)) {
                h.dbg.line = line;
                showLine(h.dbg.module, line, false);
                refreshPanes();
            } else {
                box(kNoNextStatement, MB_OK | MB_ICONEXCLAMATION);
            }
        }
        return true;
    case vtbas::kCodeShowNextStatement:
        showEditor();
        if (h.dbg.stopped)
            showLine(h.dbg.module, h.dbg.line, true);
        return true;
    case vtbas::kCodeViewImmediate:
    case vtbas::kCodeViewWatch:
    case vtbas::kCodeViewStack:
    case vtbas::kCodeViewLoaded:
        refreshPanes();
        return false; // the frame shows or hides the pane
    case vtbas::kCodeLanguageHelp:
        return true;
    default:
        return false;
    }
}

// Breakpoints stay on their statements when lines are added or taken away
// above them: those after the edited place move with the text, those on
// lines that went away go too.
void shiftBreakpoints(const std::string& path, const std::string& before, const std::string& after)
{
    Host& h = host();
    auto bp = h.dbg.breakpoints.find(path);
    if (bp == h.dbg.breakpoints.end())
        return;
    const long delta = static_cast<long>(std::count(after.begin(), after.end(), '\n'))
        - static_cast<long>(std::count(before.begin(), before.end(), '\n'));
    if (delta == 0)
        return;
    size_t same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same])
        ++same;
    // The first line that changed, and whether the change began at its start.
    const int changed
        = 1 + static_cast<int>(std::count(before.begin(), before.begin() + static_cast<long>(same), '\n'));
    const bool atStart = same == 0 || before[same - 1] == '\n';
    const int firstMoved = atStart ? changed : changed + 1;
    std::set<int> moved;
    for (int line : bp->second) {
        if (line < firstMoved)
            moved.insert(line);
        else if (delta > 0 || line >= firstMoved - static_cast<int>(delta))
            moved.insert(line + static_cast<int>(delta));
    }
    if (h.running && entry())
        for (int line : bp->second)
            entry()->setBreakpoint(*h.running, path, line, false);
    bp->second = moved;
    frame().clearMarks(CEMARK_BREAKPOINT);
    for (int line : moved) {
        frame().markLine(line, CEMARK_BREAKPOINT, true);
        if (h.running && entry())
            entry()->setBreakpoint(*h.running, path, line, true);
    }
    if (moved.empty())
        h.dbg.breakpoints.erase(bp);
}

void editedByUser()
{
    Host& h = host();
    auto it = h.editor.find(h.active);
    if (it == h.editor.end())
        return;
    std::string text = frame().text();
    shiftBreakpoints(h.active, it->second.text, text);
    it->second.text = std::move(text);
    it->second.modified = true;
}

// Closing the editor only hides it; a modified current script or button
// script is offered for saving first.  False: the user cancelled.
bool mayHideEditor()
{
    Host& h = host();
    auto ask = [](const std::string& path) { return box(format(kSaveScript, path), MB_YESNOCANCEL | MB_ICONQUESTION); };
    if (auto it = h.editor.find(h.currentScript); it != h.editor.end() && it->second.modified) {
        const int answer = ask(h.currentScript);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            activate(h.currentScript);
            editorCommand(vtbas::kCodeSave);
        }
    }
    if (!h.buttonFile.empty()) {
        if (auto it = h.editor.find(h.buttonFile); it != h.editor.end()) {
            if (it->second.modified) {
                const int answer = ask(h.buttonFile);
                if (answer == IDCANCEL)
                    return false;
                if (answer == IDYES) {
                    activate(h.buttonFile);
                    editorCommand(vtbas::kCodeSave);
                }
            } else {
                notifyButton(h.cancelledId);
                forgetButton();
            }
        }
    }
    return true;
}

std::vector<std::pair<std::string, bool>> editorModules()
{
    std::vector<std::pair<std::string, bool>> modules;
    for (const std::string& path : host().order)
        modules.emplace_back(displayName(path), host().editor[path].modified);
    return modules;
}

LONG start(HWND mainWindow, const char* baseFolder)
{
    Host& h = host();
    if (h.started)
        return 1;
    if (h.initCalled)
        return 1;
    h.initCalled = true;
    h.mainWindow = mainWindow;
    if (mainWindow) {
        ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &VtBasicClientProc};
        h.slot = static_cast<int>(
            SendMessage(mainWindow, MSG_APP_REQUEST, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration)));
    }
    vtbas::EditorEvents events;
    events.command = &editorCommand;
    events.edited = &editedByUser;
    events.hideRequested = &mayHideEditor;
    events.modules = &editorModules;
    events.immediate = &immediateLine;
    events.watchChosen = &watchChosen;
    if (!frame().create(mainWindow, std::move(events))) {
        MessageBox(GetActiveWindow(), kCannotStart, kCaption, MB_OK);
        return 0;
    }
    h.started = true;
    restoreTabWidth();
    h.base = withSlash(baseFolder ? baseFolder : "");
    h.lastFolder = h.base;
    return 1;
}

// Control codes 10 and 11: the editor's features by name.
bool setFeature(const char* name, LONG value)
{
    static const char* const kKnown[] = {"$Feature V80Compatible", "$Feature TabWidth"};
    if (!name)
        return false;
    for (const char* known : kKnown)
        if (std::strcmp(name, known) == 0) {
            const bool tabWidth = std::strcmp(known, "$Feature TabWidth") == 0;
            if (tabWidth && (value < 1 || value > 8))
                return false;
            host().features[known] = value;
            // The editor takes the tab width at once.
            if (tabWidth)
                setTabWidth(static_cast<int>(value), false);
            return true;
        }
    return false;
}

// Control code 9: the line of the first "sub NAME" (tokens split at blanks,
// tabs, line ends and parentheses).
int subLine(const std::string& text, const std::string& name)
{
    std::vector<std::pair<std::string, size_t>> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::strchr(" \t\r\n()", text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !std::strchr(" \t\r\n()", text[i]))
            ++i;
        if (i > start)
            tokens.emplace_back(text.substr(start, i - start), start);
    }
    for (size_t t = 0; t + 1 < tokens.size(); ++t)
        if (strcasecmp(tokens[t].first.c_str(), "sub") == 0
            && strcasecmp(tokens[t + 1].first.c_str(), name.c_str()) == 0)
            return 1
                + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(tokens[t].second), '\n'));
    return 0;
}

} // namespace

VT_EXPORT HWND VtBasicEditorWindow(void)
{
    return vtbas::editorFrame().frame();
}

VT_EXPORT HWND VtBasicEditorControl(void)
{
    return vtbas::editorFrame().edit();
}

VT_EXPORT LONG VtBasicOpen(LONG, LONG, LONG)
{
    return 1;
}

VT_EXPORT LONG VtBasicControl(LONG code, LONG_PTR argument, LPSTR text)
{
    Host& h = host();
    if (code == VTB_INIT)
        return start(reinterpret_cast<HWND>(argument), text);
    if (code == VTB_CLOSEQUERY)
        return closeQuery();
    if (!h.started)
        return code == VTB_FILENAME ? -1 : 0;
    switch (code) {
    case VTB_FILENAME:
        if (argument == 0) {
            if (text)
                copyText(text, h.currentScript);
            return 0;
        }
        if (text && h.currentScript != text) {
            if (!h.currentScript.empty())
                closeInEditor(h.currentScript);
            h.currentScript = text;
        }
        if (!h.currentScript.empty()) {
            if (openInEditor(h.currentScript, true))
                activate(h.currentScript);
            if (const std::string folder = folderOf(h.currentScript); !folder.empty())
                h.lastFolder = withSlash(folder);
        }
        return 0;
    case VTB_OPEN:
        if (argument) {
            h.shown = true;
            showEditor();
        }
        if (text && *text) {
            if (openInEditor(text, true))
                activate(text);
            if (const std::string folder = folderOf(text); !folder.empty())
                h.lastFolder = withSlash(folder);
        }
        return 0;
    case VTB_SAVE: {
        auto it = h.editor.find(h.currentScript);
        if (h.currentScript.empty() || it == h.editor.end())
            return 0;
        if (argument == 2)
            it->second.modified = true;
        if (!it->second.modified)
            return 0;
        if (argument == 0 && box(format(kSaveScript, h.currentScript), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            it->second.modified = false;
            return 0;
        }
        return saveInEditor(h.currentScript) ? 1 : 0;
    }
    case VTB_RUNMODE:
        switch (argument) {
        case 0:
        case 1:
        case 2:
            h.showCode = argument ? 1 : 0;
            h.trace = argument == 2 ? 1 : 0;
            break;
        case 4:
            // The engine has no run state of its own to enter or leave: a
            // paused macro waits in the main program, which ends the wait.
            break;
        default:
            break;
        }
        return 0;
    case VTB_APPENDLINE: {
        if (h.currentScript.empty() || !openInEditor(h.currentScript))
            return 0;
        activate(h.currentScript);
        EditorFile& file = h.editor[h.currentScript];
        if (text && *text) {
            // Appended lines run as they are, after the converted text.
            if (file.hasRunText && file.runFor == file.text) {
                file.runText += text;
                file.runFor += text;
            }
            file.text += text;
            textChanged(h.currentScript);
        }
        file.modified = false;
        frame().scrollToEnd();
        return 0;
    }
    case VTB_RUNTEXT: {
        auto it = h.editor.find(h.currentScript);
        if (it == h.editor.end())
            return 0;
        it->second.hasRunText = text != nullptr;
        it->second.runText = text ? text : "";
        it->second.runFor = text ? it->second.text : std::string();
        return 1;
    }
    case VTB_EDITORMODE:
        h.editorMode = static_cast<LONG>(argument);
        return 0;
    case VTB_SELECTSUB:
        // The sub is looked for in the text the editor shows.
        if (text && (h.active.empty() || h.active == h.currentScript) && openInEditor(h.currentScript))
            activate(h.currentScript);
        if (text) {
            h.selectedLine = subLine(frame().text(), text);
            if (h.selectedLine > 0) {
                frame().selectLine(h.selectedLine);
                SetFocus(frame().frame());
            }
        }
        return 0;
    case VTB_PENDING: {
        const auto* feature = reinterpret_cast<const VtBasicFeature*>(text);
        return feature && setFeature(feature->name, feature->value) ? 1 : 0;
    }
    case VTB_PENDING2:
        return text && setFeature(text, 1) ? 1 : 0;
    case VTB_STOP:
        if (!macroActive())
            return 0;
        stopRunning();
        return 1;
    case VTB_MODIFIED: {
        auto it = h.editor.find(h.currentScript);
        return it != h.editor.end() && it->second.modified ? 1 : 0;
    }
    default:
        return 0;
    }
}

VT_EXPORT LONG VtBasicRun(LONG, LPCSTR macroName)
{
    return runSub(host().currentScript, macroName);
}

VT_EXPORT void VtBasicEval(LONG, LPCSTR statement)
{
    Host& h = host();
    if (!h.started || !statement || h.currentScript.empty())
        return;
    if (Engine* engine = compiledScript(h.currentScript)) {
        const Status status = entry()->execute(*engine, statement);
        if (status == Status::CompileError || status == Status::RuntimeError)
            onErrorReport(entry()->lastError(*engine));
    }
}

VT_EXPORT LONG VtBasicRegisterFunc(LONG, LONG)
{
    return host().started ? 1 : 0;
}

VT_EXPORT LONG VtBasicRegisterConst(LONG a, LONG b)
{
    return VtBasicRegisterFunc(a, b);
}

VT_EXPORT LONG VtBasicClose(void)
{
    return 0;
}

VT_EXPORT LONG VtBasicRegisterFree(void)
{
    return VtBasicClose();
}

VT_EXPORT LONG DebugClear(void)
{
    HWND immediate = frame().pane(vtbas::kPaneImmediate);
    if (!immediate)
        return 0;
    SetWindowText(immediate, "");
    InvalidateRect(immediate, nullptr, TRUE);
    return 1;
}

VT_EXPORT int WINAPI VtBasicClientProc(HWND, int, int, UINT event, WPARAM, LPARAM lParam)
{
    if (event == TE_QUERY_CLOSE_APP && lParam && closeQuery() == 0)
        *reinterpret_cast<int*>(lParam) = 0;
    return 0;
}

VT_EXPORT LONG VtBasicEditButtonFunction(LPCSTR scriptPath, HWND notifyWindow, LONG savedId, LONG cancelledId)
{
    Host& h = host();
    if (!h.started || !scriptPath || !*scriptPath || !openInEditor(scriptPath, true)) {
        if (notifyWindow)
            PostMessage(notifyWindow, WM_COMMAND, static_cast<WPARAM>(cancelledId), 0);
        return 0;
    }
    h.buttonFile = scriptPath;
    h.notifyWindow = notifyWindow;
    h.savedId = savedId;
    h.cancelledId = cancelledId;
    h.shown = true;
    activate(scriptPath);
    showEditor();
    return 1;
}

VT_EXPORT LONG VtBasicOpenToolbarScript(LPCSTR scriptPath)
{
    Host& h = host();
    if (!h.started || !scriptPath || !*scriptPath)
        return 0;
    if (!h.toolbarScript.empty())
        closeInEditor(h.toolbarScript);
    if (!openInEditor(scriptPath, true))
        return 0;
    h.toolbarScript = scriptPath;
    return 1;
}

VT_EXPORT LONG VtBasicOpenMenuScript(LPCSTR scriptPath)
{
    Host& h = host();
    if (!h.started || !scriptPath || !*scriptPath)
        return 0;
    if (h.menuScript != scriptPath && !h.menuScript.empty())
        closeInEditor(h.menuScript);
    if (!openInEditor(scriptPath, true))
        return 0;
    h.menuScript = scriptPath;
    return 1;
}

VT_EXPORT void VtBasicCloseToolbarScript(void)
{
    if (!host().toolbarScript.empty())
        closeInEditor(host().toolbarScript);
}

VT_EXPORT void VtBasicCloseMenuScript(void)
{
    if (!host().menuScript.empty())
        closeInEditor(host().menuScript);
}

VT_EXPORT LONG VtBasicRunToolbar(LPCSTR subName)
{
    Host& h = host();
    if (!h.started || h.toolbarScript.empty() || !openInEditor(h.toolbarScript))
        return -1;
    return runSub(h.toolbarScript, subName);
}

VT_EXPORT LONG VtBasicRunMenu(LPCSTR subName)
{
    Host& h = host();
    if (!h.started || h.menuScript.empty() || !openInEditor(h.menuScript))
        return -1;
    return runSub(h.menuScript, subName);
}

VT_EXPORT LONG VtBasicLastRunStatus(void)
{
    return host().lastRunStatus;
}

VT_EXPORT LONG VtBasicEnginePath(LPSTR buffer, LONG size)
{
    const vtbas::EngineModule& m = vtbas::engineModule();
    if (!m.entry)
        return 0;
    if (buffer && size > 0) {
        const size_t n = std::min(m.path.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, m.path.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<LONG>(m.path.size());
}

VT_EXPORT LONG VtBasicEncode(const char* text, LONG length, char* out, unsigned seed)
{
    if (!text || !out || length < 0)
        return 0;
    const std::string data = vtbas::scramble(std::string(text, static_cast<size_t>(length)), seed);
    std::memcpy(out, data.data(), data.size());
    return static_cast<LONG>(data.size());
}

VT_EXPORT LONG VtBasicDecode(const char* data, LONG length, char* out)
{
    if (!data || !out || length < 0)
        return 0;
    const std::string text = vtbas::unscramble(std::string(data, static_cast<size_t>(length)));
    std::memcpy(out, text.data(), text.size());
    return static_cast<LONG>(text.size());
}
