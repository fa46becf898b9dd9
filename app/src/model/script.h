// The current script: the macro file the program keeps in memory, loads and
// saves, runs macros of by name, number, hot key and on request, and keeps
// in step with the macro host.
#ifndef VTWIN32_SCRIPT_H
#define VTWIN32_SCRIPT_H

#include "vtsys/windows.h"

#include <string>

struct ScriptContext {
    bool runInProgress = false; // a run by name is in progress
    HWND macroDialog = nullptr; // runs by name are refused while it is open
    bool fileQueued = false;
    bool macroQueued = false;
    std::string queuedFile;
    std::string queuedMacro;
    // A close that came while a macro ran: the run was asked to stop, and
    // the program closes once it has.
    bool closeAfterRun = false;
    bool closeFromSignal = false;
    // A headless run of one macro from the command line: the program ends
    // with the macro (exit status below).
    bool batch = false;
    int batchStatus = 0;
};

// Exit status of a batch run whose macro ended in an error or could not run.
constexpr int kExitMacroFailed = 3;

// 1 loaded, 0 refused or failed (after a message when showErrors).  A name
// without a folder is looked for in the settings folder's "Scripts/" and
// then the settings folder itself.  A missing file becomes a new script
// with "Option Explicit".  The changes of reading are kept in memory, and
// the macros run as the file reads, line for line; an interactive session
// writes a file that reading changed back (a read-only file never), a
// batch run leaves it as it is.
int LoadScript(const std::string& name, bool showErrors);
// Writes the current script; 1 or 0.
int SaveCurrentScript();
std::string CurrentScriptPath();

// Runs a macro of the current script through the macro host: its result, 0
// (after a beep) while a run is in progress or the macro dialog is open.
// Recording is off during the run; afterwards "Call Name()" is recorded.
// Files and macros queued during the run (request 83) follow.
LONG RunMacroByName(const std::string& name);
// The n-th macro (from 1); a warning when there is none.
LONG RunMacroNumber(int n);
// Whether a macro runs: started by name, by the macro host (also one that
// waits in the debugger at a breakpoint) or inside one of its commands.
// Another macro or a recording cannot start then.
bool MacroRunActive();
// Key presses of the main window: Escape stops the running macro; a key
// with the hot-key code of a macro runs it.  True when the key was used.
bool RunMacroForHotKey(UINT virtualKey);
// Request 83; while a macro runs the request is queued (and the running
// macro asked to stop) and 1 is answered.
int OpenScriptAndRun(const char* macroName, int index, const char* fileName);

int MacroCount();
std::string MacroName(int index); // from 0; "" when there is none
// The hot-key code of a macro (0 none), its description (the first comment
// after its Sub line, without "'" and one blank) and its statements (every
// line but Sub, End Sub and the hot key, each with CR LF).
int MacroHotKey(int index);
// The hot key of a macro as shown in lists ("Ctrl+Shift+F5"); "" without one.
std::string MacroHotKeyLabel(int index);
std::string MacroDescription(int index);
std::string MacroBodyText(int index);
// Removes a macro's lines up to its End Sub and the blank lines after it;
// the script is dirty.  False when there is no such macro.
bool DeleteMacro(int index);
// Renames a macro (blanks become '_'): 1 done (the script is dirty), 0 a
// macro of that name exists, -1 no such macro or a name that is empty or
// longer than 30 characters.
int RenameMacro(int index, const std::string& name);
// The macro editor wrote a script ("Data Changed" and "Macro File Name"
// under "Macro Editor"): the current script is read again when it is that
// file and has no unsaved changes of its own.  1 when it was read.
int ReloadScriptAfterEditorSave();
// The current script is written when dirty, and the menus rebuilt.
void WriteScriptIfDirty();
// Whether the current script has unsaved changes.
bool ScriptDirty();
ScriptContext& ScriptState();

// Start-up (the macro host and the current script) and exit.
void InitScripts(HWND mainWindow);
void ExitScripts();

// The main window was asked to close while a macro ran.
void NoteCloseDuringRun(bool fromSignal);

void SetBatchRun(bool on);
bool IsBatchRun();
int BatchExitStatus();

#endif
