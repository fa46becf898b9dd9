// The macro host's interface: the control codes the main program drives it
// with, runs by name, the declaration files, the close query, and the
// engine callbacks that send output to the output window, report errors
// and keep the program's messages flowing while a macro runs.
//
// The editor of this host holds the text of each file opened in it (the
// current script, the toolbar and menu scripts, a button's script) and
// shows the active one in its window (editor.cpp, editor_files.cpp); the
// engine compiles that text.  Engines cannot forget a module, so a script
// whose text changed gets a fresh engine with the declarations loaded
// again.  The editor's commands are in editor_commands.cpp, the debugger
// in debugger.cpp, the state they share in host_state.h.
#include "host_state.h"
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

namespace vtbas::macrohost {

constexpr const char* kCannotLoad = "Cannot load %s";
constexpr const char* kErrorFormat = "%s\nFile: %s, Line: %d";
constexpr const char* kCannotStart = "Cannot start the Basic editor.";
// The main program's own macro-running state (1: a macro of the host runs).
constexpr WPARAM kSetMacroRunning = REQ_SET_RECORD_TARGET;
// Extra retry passes over failed declaration files in the life of a process.
constexpr int kMaxExtraPasses = 21;
constexpr double kYieldInterval = 0.05;
constexpr double kRepaintInterval = 0.25;

// ---- engine callbacks

void dispatchAsTheProgramDoes(MSG& msg)
{
    if (CallMsgFilter(&msg, MSGF_USER))
        return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

// Serves what waits for the program: at most 100 messages a time, the
// macro goes on between them.  Repaints only when asked: a macro that
// changes the image thousands of times a second would otherwise spend its
// time drawing what nobody has seen yet.
void pumpMessages(bool repaint)
{
    MSG msg;
    for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); ++i) {
        // Posted messages come before repaints and timers after them: a
        // repaint first means only repaints and timers wait.
        const bool taken = msg.message == WM_PAINT && !repaint
            ? PeekMessage(&msg, nullptr, WM_PAINT + 1, ~0u, PM_REMOVE)
            : PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
        if (!taken)
            break;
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

void onYield()
{
    // The windows are repainted a few times a second while a macro runs;
    // without a screen nobody sees them until the macro asks (DoEvents) or
    // ends.
    const auto now = std::chrono::steady_clock::now();
    const bool repaint
        = !vtsysIsHeadless() && std::chrono::duration<double>(now - host().lastRepaint).count() >= kRepaintInterval;
    if (repaint)
        host().lastRepaint = now;
    pumpMessages(repaint);
}

void onDoEvents()
{
    pumpMessages(true);
}

static void onOutput(const std::string& line)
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

static bool readEncoded(const std::string& starName, std::string& text)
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
static void* resolveModule(const std::string& module)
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

static int onMsgBox(const std::string& prompt, int buttons, const std::string& title)
{
    return MessageBox(
        host().mainWindow, prompt.c_str(), title.empty() ? kCaption : title.c_str(), static_cast<UINT>(buttons));
}

// ---- declaration files, engines and runs

// The visible files of a folder, each with the folder in front.  Directory
// order is the file system's: sorted, the load order is the same on every
// machine.
static std::vector<std::string> listFolder(const std::string& folder)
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

static std::vector<std::string> matching(const std::vector<std::string>& files, const std::string& pattern)
{
    std::vector<std::string> found;
    for (const std::string& file : files)
        if (fnmatch(pattern.c_str(), fileNameOf(file).c_str(), FNM_CASEFOLD) == 0)
            found.push_back(file);
    return found;
}

static bool loadDeclaration(Engine& engine, const std::string& path)
{
    if (entry()->hasModule(engine, path))
        return true;
    return entry()->loadFile(engine, path) == Status::Ok;
}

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
static void connectArgCapacity()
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
    cb.doEvents = &onDoEvents;
    cb.msgBox = &onMsgBox;
    cb.readContent = &readEncoded;
    cb.resolveModule = &resolveModule;
    cb.step = &onStep;
    entry()->setCallbacks(*engine, cb);
    entry()->registerFunction(*engine, "DebugClear",
        [](const std::vector<vtbeng::Variant>&, std::string&) { return vtbeng::Variant::fromLong(DebugClear()); });
    return engine;
}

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

static void tellMain(WPARAM code, LPARAM value)
{
    if (host().mainWindow)
        SendMessage(host().mainWindow, MSG_APP_REQUEST, code, value);
}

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

static LONG closeQuery()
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

// ---- start-up and control codes

static LONG start(HWND mainWindow, const char* baseFolder)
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
static bool setFeature(const char* name, LONG value)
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
static int subLine(const std::string& text, const std::string& name)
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

} // namespace vtbas::macrohost

using namespace vtbas::macrohost;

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
