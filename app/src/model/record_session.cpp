// The recording session: the target file, the macro's header, its lines
// and its end written into the file.  The record dialog and the recording
// window are the user interface's (ui/record_dialogs.cpp).
#include "model/record_session.h"
#include "model/state.h"

#include "model/macroflags.h"
#include "model/port.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/record_buffer.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "vtbas32.h"
#include "vtbase/file.h"
#include "vtbase/staletemp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Texts of the questions of a recording.
constexpr const char* kCreateScriptFile = "The macro file %s does not exist. Create it?";
// The %s takes a file name through snprintf, so the text and the argument passed with it must be
// changed together.
constexpr const char* kOtherEditorFile = "The macro editor holds %s. Showing the recording there replaces it. Go on?";
constexpr const char* kOtherEditorCaption = "Show while recording";
constexpr const char* kScriptReadOnly = "The macro file %s is read-only: nothing can be recorded into it.";
constexpr const char* kScriptNotWritten = "The recorded macro could not be written to %s.";

MacroSessionContext& session()
{
    return Model().session;
}

// Has the signature of a MacroEditorControl, so it can stand as the default wherever no other
// editor control is set.
LONG hostEditor(LONG code, LONG_PTR argument, LPSTR text)
{
    return VtBasicControl(code, argument, text);
}

LONG editor(LONG code, LONG_PTR argument = 0, const char* text = nullptr)
{
    // The editor only reads the text of the codes used here.
    MacroEditorControl control = session().editor ? session().editor : &hostEditor;
    return control(code, argument, const_cast<LPSTR>(text));
}

std::string editorFile()
{
    // Zero-filled, so the name reads as empty if the editor puts nothing into it.
    char name[MAX_PATH] = {};
    editor(VTB_FILENAME, 0, name);
    return name;
}

bool fileExists(const std::string& path)
{
    return vtbase::pathExists(path);
}

std::string defaultScriptPath(int target)
{
    if (target == 1) {
        const std::string& configured = programSettings().toolbarSourceScript;
        // A configured toolbar script takes precedence over the default in the user's folder; the
        // current script has no such setting here.
        return configured.empty() ? GetUserDataFolder() + "Scripts/VTToolbarFunctions.vtm" : configured;
    }
    return GetUserDataFolder() + "Scripts/Default.vtm";
}

void setPath(MacroRecordBuffer& buffer, const std::string& path)
{
    // snprintf cuts a path that is longer than the field and always ends it with a NUL.
    std::snprintf(buffer.path, sizeof buffer.path, "%s", path.c_str());
}

} // namespace

Question RecordTargetQuestion(int target)
{
    MacroRecordBuffer& buffer = MacroBufferForTarget(target);
    // Lines recorded before the buffer had a file are not that file's.
    session().unnamedTarget = !buffer.path[0];
    if (session().unnamedTarget)
        setPath(buffer, defaultScriptPath(target));
    // An empty question means there is nothing to ask: the toolbar script is created without
    // asking, and an existing file needs no creating.
    if (target == 1 || fileExists(buffer.path))
        return {};
    char question[MAX_PATH + 128];
    std::snprintf(question, sizeof question, kCreateScriptFile, buffer.path);
    return {question, GetAppName(), MB_YESNO | MB_ICONQUESTION};
}

// The file of the target, in memory before anything is added to it: a
// recording written out into a buffer that was never read would replace
// the macros already in the file.
bool PrepareRecordTarget(HWND owner, int target)
{
    MacroRecordBuffer& buffer = MacroBufferForTarget(target);
    const bool named = !session().unnamedTarget;
    session().unnamedTarget = false;
    // A copy, because ClearMacroBuffer wipes the path stored in the buffer.
    const std::string path = buffer.path;
    if (!fileExists(path)) {
        ClearMacroBuffer(buffer);
        setPath(buffer, path);
        if (target == 1) {
            // The toolbar script starts empty with its first recording.
            return AppendBufferLine(buffer, "Option Explicit", MACRO_LINE_STATEMENT, false) == 1;
        }
        if (!AppendBufferLine(buffer, "Option Explicit", MACRO_LINE_STATEMENT, false))
            return false;
        CreateParentFolders(path);
        // The current script is written at once, so that a folder or file that cannot be created
        // is reported before anything is recorded. The toolbar script above is only set up in
        // memory.
        if (!WriteMacroBuffer(buffer)) {
            ShowAppError(owner, "%s", path.c_str());
            return false;
        }
    } else if (target == 0 && vtbase::isWriteProtected(path)) {
        // A file the user may not write is never replaced: refusing here
        // keeps the user from recording a macro that could not be stored.
        ShowAppError(owner, kScriptReadOnly, path.c_str());
        return false;
    } else if (!buffer.firstLine || !named) {
        const int read = ReadMacroBuffer(buffer, path);
        if (read != 1) {
            ShowAppError(owner, "%s", LoadText(IDS_SCRIPT_SIZE_LIMIT));
            return false;
        }
    }
    if (target == 0) {
        // If the editor saved its text, the file may be newer than the lines in memory, so it is
        // read again before the recording adds to it.
        if (editor(VTB_SAVE, 0) == 1)
            ReadMacroBuffer(buffer, path);
        editor(VTB_EDITORMODE, 1);
    }
    return true;
}

void BeginRecordedMacro(HWND owner, int target, const RecordedMacroHeader& header)
{
    MacroRecordBuffer& buffer = MacroBufferForTarget(target);
    SetRecordingFlag(1);
    SetRecordedMacroName(header.name);
    buffer.dirty = 1;
    // A name with a parenthesis brings its own argument list: "Calc(x)" gives "Sub Calc(x)", while
    // "Main" gets empty parentheses and becomes "Sub Main()".
    const bool arguments = header.name.find('(') != std::string::npos;
    const std::string sub = arguments ? "Sub " + header.name : "Sub " + header.name + "()";
    bool ok = AppendRecordedLine(target, "", MACRO_LINE_STATEMENT, 0)
        && AppendRecordedLine(target, sub.c_str(), arguments ? MACRO_LINE_PROCEDURE : MACRO_LINE_SUB, 0);
    if (ok && header.hotKey)
        ok = AppendRecordedLine(target, ("' " + std::to_string(header.hotKey)).c_str(), MACRO_LINE_HOTKEY, 0);
    if (ok && !header.description.empty())
        ok = AppendRecordedLine(target, ("' " + header.description).c_str(), MACRO_LINE_COMMENT, 0);
    if (!ok)
        ShowAppError(owner, "%s", LoadText(IDS_SCRIPT_SIZE_LIMIT));
    // Appending leaves the counts alone, so the new Sub line is counted here, also when a later
    // line did not fit.
    RecountMacroBuffer(buffer);
    session().current.owner = owner;
}

void SetRecordTarget(int target)
{
    session().current.target = target;
}

void SetRecordingWindow(HWND window)
{
    session().current.window = window;
}

Question ShowWhileRecordingQuestion()
{
    if (session().current.target != 1)
        return {};
    const MacroRecordBuffer& buffer = MacroBufferForTarget(session().current.target);
    const std::string held = editorFile();
    // Nothing would be replaced if the editor holds no file or already holds this one, so no
    // question is needed.
    if (held.empty() || held == buffer.path)
        return {};
    char question[MAX_PATH + 128];
    std::snprintf(question, sizeof question, kOtherEditorFile, held.c_str());
    return {question, kOtherEditorCaption, MB_YESNO | MB_ICONWARNING};
}

void SetShowWhileRecording(bool on)
{
    MacroRecordBuffer& buffer = MacroBufferForTarget(session().current.target);
    if (on) {
        session().current.show = 1;
        // The file is written before the editor opens it, so that it shows the lines recorded so
        // far. Later lines reach it one by one through AppendRecordedLine while show is set.
        WriteMacroBuffer(buffer);
        editor(VTB_OPEN, 1, buffer.path);
        editor(VTB_APPENDLINE, 0, "");
        editor(VTB_EDITORMODE, 0);
    } else {
        session().current.show = 0;
        if (editor(VTB_SAVE, 2) == 1)
            ReadMacroBuffer(buffer, buffer.path);
        editor(VTB_EDITORMODE, 1);
    }
}

EndedRecording EndRecordedMacro()
{
    EndedRecording ended;
    // Messages and editor calls below may lead back here before the session is reset. The ending
    // mark makes such a second call return with ended false, and so does a call when nothing is
    // being recorded.
    if (session().current.ending || (!GetRecordingFlag() && !session().current.window))
        return ended;
    ended.ended = true;
    session().current.ending = true;
    SetRecordingFlag(0);
    const int target = session().current.target;
    MacroRecordBuffer& buffer = MacroBufferForTarget(target);
    // Done while show is still set, so that the editor receives the closing lines too before it is
    // asked to save.
    const bool stored = AppendRecordedLine(target, "End Sub", MACRO_LINE_END_SUB, 0)
        && AppendRecordedLine(target, "", MACRO_LINE_STATEMENT, 0);
    if (!stored)
        ShowAppError(GetMainWindow(), "%s", LoadText(IDS_SCRIPT_SIZE_LIMIT));
    bool written = false;
    if (session().current.show) {
        // The editor holds the recorded lines too: its file is the one to
        // keep when it saves.
        if (editor(VTB_SAVE, 2) == 1) {
            session().current.show = 0;
            // Counts as written only if the saved file could be read back; otherwise the lines are
            // written from memory below.
            written = ReadMacroBuffer(buffer, buffer.path) == 1;
            editor(VTB_APPENDLINE, 0, "");
        }
        RecountMacroBuffer(buffer);
    }
    // Without an editor that saved them, the lines are written from here:
    // otherwise the recording would be lost.
    if (!written && target == 0) {
        RecountMacroBuffer(buffer);
        if (!WriteMacroBuffer(buffer))
            ShowAppError(GetMainWindow(), kScriptNotWritten, buffer.path);
        // The rebuilder is optional. It runs after the counts are renewed and the write was tried,
        // so it finds the finished macro.
        if (session().rebuildMenus)
            session().rebuildMenus();
        editor(VTB_RUNMODE, 4);
        editor(VTB_OPEN, 0, buffer.path);
        editor(VTB_EDITORMODE, 0);
    }
    if (target == 1) {
        RecountMacroBuffer(buffer);
        if (!written)
            WriteMacroBuffer(buffer);
        // Filled only for a toolbar recording, and taken before the session's owner is reset
        // below.
        ended.toolbarOwner = session().current.owner;
    }
    ended.window = session().current.window;
    session().current.show = 0;
    session().current.target = 0;
    session().current.window = nullptr;
    session().current.owner = nullptr;
    // Cleared last, so the guard at the top holds until the rest of the session is reset.
    session().current.ending = false;
    return ended;
}

int RecordKeyListEntry(int position, bool ctrl, bool shift, char* out, size_t size)
{
    // Eight bytes hold the longest entry, "(none)" with its NUL, and also a marked one such as
    // "!F12".
    if (position < 0 || position >= kRecordKeyCount || !out || size < 8)
        return 0;
    std::string name;
    bool grey = false;
    if (position == 0) {
        name = "(none)";
    } else if (position <= 12) {
        name = "F" + std::to_string(position);
        // A leading "!" in the result marks an entry that cannot be chosen. F1 to F6 and F10
        // always get it; letters and digits get it without Ctrl, and so do the listed letters even
        // with Ctrl.
        grey = position <= 6 || position == 10;
    } else if (position <= 38) {
        // Position 13 is A and 38 is Z; the digits follow from 39 for 0 to 48 for 9.
        const char letter = static_cast<char>('A' + position - 13);
        name = std::string(1, letter);
        grey = !ctrl || std::strchr("CNOPSVXZ", letter) != nullptr;
    } else {
        name = std::string(1, static_cast<char>('0' + position - 39));
        grey = !ctrl;
    }
    // Keys of the other macros of the file, with the same Ctrl and Shift.
    if (!grey && position > 0)
        grey = MacroBufferHotKeyUsed(
            MacroBufferForTarget(session().current.target), RecordHotKeyCode(position, ctrl, shift));
    std::snprintf(out, size, "%s%s", grey ? "!" : "", name.c_str());
    return 1;
}

int RecordHotKeyCode(int position, bool ctrl, bool shift)
{
    // Uses the same positions as RecordKeyListEntry, and the two must stay in step. Position 5
    // gives 116 for F5, 13 gives 65 for A and 39 gives 48 for 0; with Ctrl, position 5 becomes 116
    // + 256 = 372. Position 0, "(none)", gives 0.
    int code = 0;
    if (position >= 1 && position <= 12)
        code = position + 111;
    else if (position >= 13 && position <= 38)
        code = position + 52;
    else if (position >= 39 && position <= 48)
        code = position + 9;
    if (!code)
        return 0;
    return code | (ctrl ? 0x100 : 0) | (shift ? 0x200 : 0);
}

int AppendRecordedLine(int target, const char* text, int kind, int indent)
{
    MacroRecordBuffer& buffer = MacroBufferForTarget(target);
    if (!AppendBufferLine(buffer, text, kind, indent != 0))
        return 0;
    buffer.dirty = 1;
    if (session().current.show) {
        // Looked up after the append, which may have moved the block. The editor gets the stored
        // text, including a tab that indent added.
        MacroRecordLine* last = buffer.firstLine;
        while (last->next)
            last = last->next;
        editor(VTB_APPENDLINE, 0, last->text);
    }
    return 1;
}

HWND GetRecordingWindow()
{
    return session().current.window;
}
int GetRecordTargetSelector()
{
    return session().current.target;
}
int GetShowWhileRecording()
{
    return session().current.show;
}

void SetMacroEditorControl(MacroEditorControl control)
{
    // Null restores the host's editor, so the stored pointer can be called.
    session().editor = control ? control : &hostEditor;
}
void SetMacroMenuRebuilder(MacroMenuRebuilder rebuild)
{
    session().rebuildMenus = rebuild;
}

// Resets the session and its callbacks only; the lines in the macro buffers are left alone.
void ClearRecordingSession()
{
    session().current = MacroSession {};
    session().unnamedTarget = false;
    SetRecordingFlag(0);
    session().editor = &hostEditor;
    session().rebuildMenus = nullptr;
}
