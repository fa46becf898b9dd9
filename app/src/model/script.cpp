// The current script and running its macros.
#include "model/script.h"
#include "model/state.h"

#include "model/programinfo.h"
#include "model/macroflags.h"
#include "model/port.h"
#include "model/record.h"
#include "model/record_buffer.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "vtbas32.h"
#include "vtbase/file.h"
#include "vtproto/appmsg.h"
#include "vtutil/settings.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Keeps one current script in a shared line buffer and brings macro starts by number, hot key or
// request together in RunMacroByName, which hands the name to the macro host. LoadScript replaces
// the buffer and then tells the host the file name and the text to run. A request that comes while
// a macro runs is parked in the queue fields of ScriptContext, and the loop of RunMacroByName
// picks it up. Macros are addressed by the position of their Sub line, so an index holds until the
// buffer is edited or reloaded. InitScripts sets up the host before the first load, and
// ExitScripts closes it.
constexpr const char* kScriptTooBig = "The script file is too big to be loaded.";
constexpr const char* kScriptCannotOpen = "The script file cannot be opened.";
constexpr const char* kNoMacro = "No macro of this number is in the current script.";
constexpr const char* kMacroErrorCaption = "Error while running a macro";
constexpr const char* kEditorSection = "Macro Editor";

ScriptContext& script()
{
    return Model().script;
}

MacroRecordBuffer& current()
{
    return CurrentMacroBuffer();
}

std::string settingsFolder()
{
    return GetUserDataFolder();
}

std::string resolveScriptName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return name;
    // "A.vtm" becomes the settings folder plus "Scripts/A.vtm". The parts are joined without a
    // separator, so the folder text has to end in one.
    const std::string inScripts = settingsFolder() + "Scripts/" + name;
    if (vtbase::fileExists(inScripts))
        return inScripts;
    const std::string plain = settingsFolder() + name;
    if (vtbase::fileExists(plain))
        return plain;
    // When neither file exists the Scripts path is the answer, so a new script is created there by
    // LoadScript.
    return inScripts;
}

// A batch run leaves the user's session alone: the editor's hand-shake
// values and the current script belong to the instance the user runs.
void setEditorValue(const char* name, int value)
{
    if (script().batch)
        return;
    // Without a key nothing is written and the caller is not told; the value is a hint, not a
    // condition of loading.
    if (HKEY root = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS)) {
        SetRegistryInt(kEditorSection, name, value, root);
        CloseRootKey(root);
    }
}

void rememberCurrentScript(const std::string& path)
{
    if (script().batch)
        return;
    if (HKEY root = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS)) {
        // InitScripts reads this value to choose the script of the next start.
        SetRegistryString(PREFERENCES_SECTION, "CurrentScript", path.c_str(), root);
        CloseRootKey(root);
    }
}

void rebuildMenus()
{
    if (Model().session.rebuildMenus)
        Model().session.rebuildMenus();
}

// The macros of the current script, in file order: Sub lines of kind 1.
const MacroRecordLine* macroLine(int index)
{
    // n goes up on Sub lines alone, because the kind is tested first. For index 1 the first Sub
    // compares 0 and the second compares 1 and is returned; a negative index never matches and
    // gives null.
    int n = 0;
    for (const MacroRecordLine* line = current().firstLine; line; line = line->next)
        if (line->kind == MACRO_LINE_SUB && n++ == index)
            return line;
    return nullptr;
}

void recordPlainLine(const std::string& text)
{
    HandleMacroRecord(GetMainWindow(), 1, reinterpret_cast<LPARAM>(text.c_str()));
}

} // namespace

std::string CurrentScriptPath()
{
    return current().path;
}

int LoadScript(const std::string& name, bool showErrors)
{
    // A running macro keeps its script: replacing the buffer is refused without a message.
    // RunMacroByName therefore lowers the run flag before it loads a queued file.
    if (GetScriptRunFlag() || (GetRecordingFlag() && GetShowWhileRecording()))
        return 0;
    const std::string path = resolveScriptName(name);
    // Unsaved changes are written when another file takes over. Reading the same path again does
    // not write first, so the file's text replaces what memory held.
    if (current().dirty && current().path[0] && path != current().path)
        WriteMacroBuffer(current());
    VtBasicClose();
    ClearMacroBuffer(current());
    bool changed = false;
    std::string runText;
    // The codes told apart here are 1 for read, -1 for a missing file and -3 for one that is too
    // big; other values count as a file that cannot be opened.
    const int read = ReadMacroBuffer(current(), path, &changed, &runText);
    if (read == -1) {
        // A missing script starts as a new one of that name.
        std::snprintf(current().path, sizeof current().path, "%s", path.c_str());
        AppendBufferLine(current(), "Option Explicit", MACRO_LINE_STATEMENT, false);
        RecountMacroBuffer(current());
        CreateParentFolders(path);
        rebuildMenus();
        WriteMacroBuffer(current());
        // The new file has just been written, so the write-back further down has nothing to do,
        // and the empty run text makes the host get null.
        changed = false;
        runText.clear();
    } else if (read != 1) {
        // A file that is too big is reported even when the caller asked for silence; other
        // failures respect showErrors.
        if (showErrors || read == -3)
            ShowAppError(GetMainWindow(), "%s\n%s", read == -3 ? kScriptTooBig : kScriptCannotOpen, path.c_str());
        ClearMacroBuffer(current());
        rebuildMenus();
        return 0;
    }
    // The conversions of reading are kept in memory for the run: a batch
    // run never writes the file it runs, and a read-only file is not
    // replaced.  An interactive session writes its script back.
    const bool written = changed && !script().batch && WriteMacroBuffer(current()) == 1;
    // 1 when the file was just rewritten from memory, otherwise 0, which also takes back an older
    // mark. ReloadScriptAfterEditorSave tests the same value.
    setEditorValue("Data Changed", written ? 1 : 0);
    // The host is handed a local copy, so its pointer does not lead into the buffer.
    std::string handed = current().path;
    VtBasicControl(VTB_FILENAME, 1, handed.data());
    // The host runs the text as read, line for line the file's, unless the
    // file now holds it.
    VtBasicControl(VTB_RUNTEXT, 0, written || runText.empty() ? nullptr : runText.data());
    rememberCurrentScript(handed);
    rebuildMenus();
    if (!script().batch)
        WritePrivateProfileString(PREFERENCES_SECTION, "CompileFailed", "0", GetProfilePath().c_str());
    return 1;
}

int SaveCurrentScript()
{
    return WriteMacroBuffer(current());
}

// Each turn of the loop runs one macro, then loads a queued file, then goes on with a queued
// macro. If A queues file B.vtm and macro C, A returns, "Call A()" is recorded, B.vtm is loaded
// and C runs; C queues nothing, so the loop ends. The result is that of the last macro run.
LONG RunMacroByName(const std::string& first)
{
    ScriptContext& s = script();
    // runInProgress stays set between two queued macros, when the run flag is down, so a nested
    // start is refused there too.
    if (s.runInProgress || s.macroDialog) {
        Beep();
        return 0;
    }
    s.runInProgress = true;
    std::string name = first;
    LONG result = 0;
    for (;;) {
        // Cleared before each run, so that what is found set afterwards was queued by this run.
        s.fileQueued = false;
        s.macroQueued = false;
        SetRunByNameMacro(name);
        SetScriptRunFlag(1);
        SetTemplateMode(0);
        {
            // The guard has its own block so that it ends before the "Call" line is recorded; in a
            // wider scope that line would fall into the time when recording is off.
            RecordingOff off;
            result = VtBasicRun(0, name.c_str());
        }
        SetScriptRunFlag(0);
        recordPlainLine("Call " + name + "()");
        // The queued macro was meant for the queued file, so a failed load ends the chain instead
        // of looking for the name in another script.
        if (s.fileQueued && !LoadScript(s.queuedFile, true))
            break;
        if (!s.macroQueued || s.queuedMacro.empty())
            break;
        name = s.queuedMacro;
    }
    s.runInProgress = false;
    // A break after a failed load can leave macroQueued set, so both flags are taken down here.
    s.fileQueued = s.macroQueued = false;
    // A close noted during the run is carried out now that the host has returned. The flag goes
    // first, so one request closes once.
    if (s.closeAfterRun) {
        s.closeAfterRun = false;
        SetCloseFromSignal(s.closeFromSignal);
        CloseMainLater();
    }
    return result;
}

bool MacroRunActive()
{
    // Three sources are needed: runInProgress covers the gaps between queued macros, in which the
    // run flag is 0.
    return GetScriptRunFlag() || GetMacroRunningFlag() || script().runInProgress;
}

LONG RunMacroNumber(int n)
{
    if (GetScriptRunFlag())
        return 0;
    // Callers count from 1 and macroLine from 0, so 1 finds index 0; 0 and negative numbers give
    // no line and end in the message.
    const MacroRecordLine* line = n >= 1 ? macroLine(n - 1) : nullptr;
    const LONG result = line ? RunMacroByName(SubLineName(line->text)) : 0;
    // The run may have loaded a queued file and replaced the buffer, so line is only compared with
    // null here and must not be read any more.
    if (result == 0 && !line)
        Ask(GetMainWindow(), {kNoMacro, kMacroErrorCaption, MB_OK | MB_ICONEXCLAMATION});
    return result;
}

bool RunMacroForHotKey(UINT key)
{
    if (GetScriptRunFlag()) {
        // Other keys are left to the caller while a macro runs.
        if (key != VK_ESCAPE)
            return false;
        // The stop command: the host ends the macro that runs.
        VtBasicControl(VTB_STOP, 0, nullptr);
        return true;
    }
    // The low byte is the virtual key and two bits above it hold the modifiers: Ctrl+Shift+F5 is
    // 0x74 | 0x100 | 0x200 = 0x374, or 884. MacroHotKeyLabel takes the same bits apart.
    int code = static_cast<int>(key & 0xFF);
    if (GetKeyState(VK_CONTROL) < 0)
        code |= 0x100;
    if (GetKeyState(VK_SHIFT) < 0)
        code |= 0x200;
    const MacroRecordLine* sub = MacroBufferHotKeySub(current(), code);
    if (!sub)
        return false;
    if (RunMacroByName(SubLineName(sub->text)) == 0)
        Ask(GetMainWindow(), {kNoMacro, kMacroErrorCaption, MB_OK | MB_ICONEXCLAMATION});
    // The key counts as used even when the run gave 0.
    return true;
}

// The file is loaded first, then a name wins over the index. Index -1 only loads, and an index
// from 0 up goes to RunMacroNumber, which counts from 1. With "B.vtm", no name and index 2, the
// file is loaded, its second macro runs and the answer is 1 whatever that macro returned.
int OpenScriptAndRun(const char* macroName, int index, const char* fileName)
{
    ScriptContext& s = script();
    if (s.macroDialog)
        return 0;
    const std::string file = fileName ? fileName : "";
    const std::string name = macroName ? macroName : "";
    if (GetScriptRunFlag()) {
        // A macro runs: the request follows it (a pause it waits in ends).
        s.fileQueued = !file.empty() || index == -1;
        // Without a file name the current path is queued, so index -1 reads the current script
        // again after the run.
        s.queuedFile = file.empty() ? std::string(current().path) : file;
        s.macroQueued = !name.empty();
        s.queuedMacro = name;
        VtBasicControl(VTB_RUNMODE, 4, nullptr);
        // Without a run by name no loop is waiting to read the queue fields, so the request is
        // handed on to be run later.
        if (!s.runInProgress) {
            RunScriptLater(file, name);
        }
        return 1;
    }
    if (!file.empty() && !LoadScript(file, true))
        return 0;
    if (!name.empty())
        return RunMacroByName(name);
    if (index == -1)
        return file.empty() ? LoadScript(current().path, true) : 1;
    if (index >= 0) {
        RunMacroNumber(index);
        return 1;
    }
    return 0;
}

int MacroCount()
{
    // This is the stored count, not a walk over the lines; code that adds or removes lines has to
    // call RecountMacroBuffer, as rebuildWithout does.
    return current().macroCount;
}

std::string MacroName(int index)
{
    const MacroRecordLine* line = macroLine(index);
    return line ? SubLineName(line->text) : std::string();
}

int MacroHotKey(int index)
{
    const MacroRecordLine* line = macroLine(index);
    // A hot key counts only on the line directly after the Sub line.
    if (!line || !line->next || line->next->kind != MACRO_LINE_HOTKEY)
        return 0;
    // The number starts at the second character. Text that is no number gives 0, the same as no
    // hot key.
    return std::atoi(line->next->text + 1);
}

std::string MacroHotKeyLabel(int index)
{
    const int code = MacroHotKey(index);
    if (code <= 0)
        return {};
    return std::string(code & 0x100 ? "Ctrl+" : "") + (code & 0x200 ? "Shift+" : "") + HotKeyText(code & 0xFF);
}

std::string MacroDescription(int index)
{
    const MacroRecordLine* line = macroLine(index);
    if (!line)
        return {};
    // The description must follow the Sub line at once, or the hot-key line after it; a comment
    // further down is not looked for.
    line = line->next;
    if (line && line->kind == MACRO_LINE_HOTKEY)
        line = line->next;
    if (!line || line->kind != MACRO_LINE_COMMENT)
        return {};
    std::string text = line->text;
    const size_t quote = text.find('\'');
    // Everything up to the first apostrophe goes, then one blank: "'  Sum" becomes " Sum". Text
    // without an apostrophe is kept whole.
    text = quote == std::string::npos ? text : text.substr(quote + 1);
    if (!text.empty() && text[0] == ' ')
        text.erase(0, 1);
    return text;
}

std::string MacroBodyText(int index)
{
    std::string text;
    const MacroRecordLine* line = macroLine(index);
    // A missing macro starts the loop at null and gives an empty text; a macro without End Sub
    // runs to the end of the buffer.
    for (line = line ? line->next : nullptr; line && line->kind != MACRO_LINE_END_SUB; line = line->next)
        if (line->kind != MACRO_LINE_HOTKEY)
            text += std::string(line->text) + "\r\n";
    return text;
}

namespace {

bool blankLine(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t')
            return false;
    // An empty text counts as blank.
    return true;
}

// The buffer again with its lines, in order, except those from `from` up
// to (not including) `to`.
bool rebuildWithout(const MacroRecordLine* from, const MacroRecordLine* to)
{
    MacroRecordBuffer& buffer = current();
    // The texts are copied because clearing the buffer ends the life of its lines. The two bounds
    // are compared as pointers and only before that point.
    std::vector<std::pair<std::string, int>> kept;
    bool skipping = false;
    for (const MacroRecordLine* line = buffer.firstLine; line; line = line->next) {
        if (line == from)
            skipping = true;
        // Tested after the start, so equal bounds drop nothing. A null end is never met, and
        // everything from the start line on is dropped.
        if (line == to)
            skipping = false;
        if (!skipping)
            kept.emplace_back(line->text, line->kind);
    }
    // Taken before the clearing and put back afterwards, so the rebuilt buffer still names its
    // file.
    const std::string path = buffer.path;
    ClearMacroBuffer(buffer);
    bool ok = true;
    MacroRecordLine* last = nullptr;
    for (const auto& [text, kind] : kept) {
        MacroRecordLine* line = AppendBufferLineAfter(buffer, last, text.c_str(), kind, false);
        ok = line && ok;
        // After a failed append the next line goes behind the last one that worked, while ok stays
        // false to the end.
        last = line ? line : last;
    }
    std::snprintf(buffer.path, sizeof buffer.path, "%s", path.c_str());
    RecountMacroBuffer(buffer);
    buffer.dirty = 1;
    return ok;
}

} // namespace

bool DeleteMacro(int index)
{
    const MacroRecordLine* sub = macroLine(index);
    if (!sub)
        return false;
    const MacroRecordLine* line = sub;
    while (line && line->kind != MACRO_LINE_END_SUB)
        line = line->next;
    // line is null here when End Sub is missing; the removal then reaches to the end of the
    // script.
    if (line)
        line = line->next;
    while (line && line->kind == MACRO_LINE_STATEMENT && blankLine(line->text))
        line = line->next;
    return rebuildWithout(sub, line);
}

int RenameMacro(int index, const std::string& wanted)
{
    // The line belongs to the current buffer, which may be changed; macroLine returns it const for
    // the callers that just read.
    MacroRecordLine* line = const_cast<MacroRecordLine*>(macroLine(index));
    std::string name = wanted;
    const size_t first = name.find_first_not_of(" \t");
    const size_t last = name.find_last_not_of(" \t");
    // Outer blanks go before inner ones are replaced, so "  My macro " becomes "My_macro" without
    // underscores at its ends. The length limit applies to this result.
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    for (char& c : name)
        if (c == ' ' || c == '\t')
            c = '_';
    if (!line || name.empty() || name.size() > 30)
        return -1;
    // A change of case alone, such as "sum" to "Sum", skips the search, which could otherwise find
    // the macro's own line.
    if (strcasecmp(SubLineName(line->text).c_str(), name.c_str()) != 0 && MacroBufferHasSub(current(), name))
        return 0;
    if (!RenameSubLine(line, name.c_str()))
        return -1;
    current().dirty = 1;
    return 1;
}

void WriteScriptIfDirty()
{
    if (current().dirty && current().path[0])
        WriteMacroBuffer(current());
    rebuildMenus();
}

bool ScriptDirty()
{
    return current().dirty != 0;
}

ScriptContext& ScriptState()
{
    return script();
}

int ReloadScriptAfterEditorSave()
{
    HKEY root = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS);
    if (!root)
        return 0;
    char name[MAX_PATH] = {};
    const LONG changed = GetRegistryInt(kEditorSection, "Data Changed", 0, root);
    GetRegistryString(kEditorSection, "Macro File Name", "", name, sizeof name, root);
    // Macros recorded since the last write are not thrown away for the
    // editor's file: a dirty script stays as it is.
    const bool reload = changed != 0 && name[0] && current().path == std::string(name) && !current().dirty;
    // The mark is cleared before the load, so the load can set it anew. When the script is not
    // read again the mark stays for a later call.
    if (reload)
        SetRegistryInt(kEditorSection, "Data Changed", 0, root);
    CloseRootKey(root);
    return reload ? LoadScript(name, true) : 0;
}

void InitScripts(HWND mainWindow)
{
    std::string folder = GetProgramFolder();
    // The host is set up before any LoadScript, also for a batch run, which returns right after
    // this.
    VtBasicControl(VTB_INIT, reinterpret_cast<LONG_PTR>(mainWindow), folder.data());
    if (script().batch)
        return; // the command line names the script
    char path[MAX_PATH] = {};
    if (HKEY root = OpenRootKey(mainWindow, 1, KEY_READ)) {
        GetRegistryString(PREFERENCES_SECTION, "CurrentScript", "", path, sizeof path, root);
        CloseRootKey(root);
    }
    const std::string fallback = settingsFolder() + "Scripts/Default.vtm";
    // A missing remembered file does not fail, since LoadScript creates it; the default is for one
    // that cannot be read. With no remembered path the default was already tried, so it is not
    // tried twice.
    if (!LoadScript(path[0] ? path : fallback, false) && path[0])
        LoadScript(fallback, false);
}

void ExitScripts()
{
    // Nothing is written on the way out: changes to be kept need WriteScriptIfDirty or
    // SaveCurrentScript before this.
    VtBasicClose();
    VtBasicRegisterFree();
    ClearMacroBuffer(current());
}

void NoteCloseDuringRun(bool fromSignal)
{
    // Only noted here; RunMacroByName acts on it when its loop has ended.
    script().closeAfterRun = true;
    // Once a signal asked for the close, a later ordinary request does not take that back.
    script().closeFromSignal = script().closeFromSignal || fromSignal;
}

void SetBatchRun(bool on)
{
    // Has to be set before InitScripts, which otherwise loads the user's remembered script and
    // updates the registry.
    script().batch = on;
}
bool IsBatchRun()
{
    return script().batch;
}
int BatchExitStatus()
{
    return script().batchStatus;
}
