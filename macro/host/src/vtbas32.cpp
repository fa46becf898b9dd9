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
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
// leaves the old file whole.
bool writeFileAtomic(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// ---- the editor's files

vtbas::EditorFrame& frame()
{
    return vtbas::editorFrame();
}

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
    if (!vtbase::readFile(path, text)) {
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
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void onOutput(const std::string& line)
{
    const std::string text = line + "\r\n";
    VtOutput(text.c_str());
}

void onErrorReport(const vtbeng::ErrorInfo& error)
{
    if (host().runByName && error.module.find("RunThis") != std::string::npos) {
        host().runResult = 0;
        return;
    }
    const std::string& file = error.module;
    // The editor comes up on the line of the error when it holds its file.
    frame().show();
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
    if (!vtbase::readFile(host().base + "bas/" + name, data) && !vtbase::readFile(name, data))
        return false;
    text = vtbas::unscramble(data);
    return true;
}

// Declared modules: the program's libraries are named "lib<M>.so", tool
// modules "<M>.so"; one that is loaded already is taken as it is.
void* resolveModule(const std::string& module)
{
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
    const std::pair<const std::vector<std::string>*, const char*> patterns[] = {
        {&basFolder, "vtmcall32.bas"}, {&basFolder, "vtutil32.bas"}, {&basFolder, "*.bas"}, {&baseFolder, "*.bas"}};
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
    const std::string& text = h.editor[path].text;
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
    if (h.showCode) {
        tellMain(kSetMacroRunning, 1);
        frame().show();
    }
    h.runByName = true;
    h.runResult = 1;
    ++h.runDepth;
    h.running = engine;
    const Status status = entry()->run(*engine, name, {}, nullptr);
    h.running = nullptr;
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

// A command of the editor's menu; false leaves it to the editor window.
bool editorCommand(int code)
{
    Host& h = host();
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
        // The engine has no debugger to pause in: Esc ends the macro.
        frame().show();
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
    case vtbas::kCodeLanguageHelp:
        return true;
    default:
        return false;
    }
}

void editedByUser()
{
    Host& h = host();
    auto it = h.editor.find(h.active);
    if (it == h.editor.end())
        return;
    it->second.text = frame().text();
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
    if (!frame().create(mainWindow, std::move(events))) {
        MessageBox(GetActiveWindow(), kCannotStart, kCaption, MB_OK);
        return 0;
    }
    h.started = true;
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
            if (std::strcmp(known, "$Feature TabWidth") == 0 && (value < 1 || value > 8))
                return false;
            host().features[known] = value;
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
            frame().show();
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
            file.text += text;
            textChanged(h.currentScript);
        }
        file.modified = false;
        frame().scrollToEnd();
        return 0;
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
    // The editor has no output pane of its own: its output is the main
    // program's output window.
    return 0;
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
    frame().show();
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
