// A macro file held in memory as typed lines: the current script and the
// toolbar script that a recording for the toolbar editor goes into.
#ifndef VTWIN32_RECORD_BUFFER_H
#define VTWIN32_RECORD_BUFFER_H

#include "vtsys/windows.h"

#include <cstdint>
#include <string>

// Line kinds.
enum MacroLineKind : int16_t {
    MACRO_LINE_STATEMENT = 0, // statement or plain line
    MACRO_LINE_SUB = 1,       // "Sub name()" of a macro
    MACRO_LINE_HOTKEY = 2,    // "' code" directly after a Sub line
    MACRO_LINE_COMMENT = 3,
    MACRO_LINE_END_SUB = 4,
    MACRO_LINE_PROCEDURE = 5, // "Sub" of a procedure with arguments
};

// A line lives in its buffer's block: this header, then its text.
struct MacroRecordLine {
    char* text; // just behind the header
    int16_t kind;
    MacroRecordLine* next; // null for the last line
};

struct MacroRecordBuffer {
    char path[MAX_PATH];
    int32_t dirty;
    int32_t subCount;   // lines of kind 1 or 5
    int32_t macroCount; // lines of kind 1
    MacroRecordLine* firstLine;
    int32_t capacity; // bytes of the block that holds all lines
};

// The block grows in steps of this size.
constexpr int32_t kMacroBlockStep = 65535;
// Sub lines keep this many bytes for their text, so that a macro can be
// renamed in place.
constexpr size_t kSubLineReserve = 80;

MacroRecordBuffer& CurrentMacroBuffer();
MacroRecordBuffer& ToolbarScriptBuffer();
// The buffer chosen by a target selector (0 current script, 1 toolbar).
MacroRecordBuffer& MacroBufferForTarget(int target);

// Appends one line; with indent a text that does not begin with a tab gets
// one.  1, or 0 when the block could not grow (the buffer is unchanged).
int AppendBufferLine(MacroRecordBuffer& buffer, const char* text, int kind, bool indent);
// The same after `last`, the buffer's last line (null when it is empty),
// without looking for it: the new line (where it is after the block grew),
// or null when the block could not grow.
MacroRecordLine* AppendBufferLineAfter(
    MacroRecordBuffer& buffer, MacroRecordLine* last, const char* text, int kind, bool indent);
// Frees the lines and forgets the file name.
void ClearMacroBuffer(MacroRecordBuffer& buffer);
void RecountMacroBuffer(MacroRecordBuffer& buffer);
int MacroBufferLineCount(const MacroRecordBuffer& buffer);

// Replaces the name of a Sub line inside its reservation; 0 when the new
// line would not fit.
int RenameSubLine(MacroRecordLine* line, const char* name);

// Writes the lines (CR LF) to the buffer's path through a temporary file; 1
// or 0.  Clears the dirty flag.  A file the user may not write (read-only)
// is left as it is, and 0 answered.
int WriteMacroBuffer(MacroRecordBuffer& buffer);
// Creates the folders above a file that is to be written (those that
// exist are left as they are).
void CreateParentFolders(const std::string& path);
// Reads and classifies a macro file into the buffer; 1, -1 when the file is
// missing (or holds three bytes or less), -2 when it is there but cannot be
// read (a folder, a device, a pipe, no permission), -3 when it does not fit
// (larger than vtbase::kLargestMacroFile among them).  On
// failure the buffer is unchanged.  Reading puts "Option Explicit" in front
// of the first line that is not a comment when the file lacks it, turns
// Print statements into Debug.Print and hot-key comments after a Sub line
// into "' code"; changed (when given) tells whether any of that happened.
// runText (when given) receives the text the macros of the file run as:
// the lines read, each ending in CR LF, line for line those of the file, so
// that an error names the line the user wrote; an added "Option Explicit"
// begins the line it stands before ("Option Explicit: Sub Main()"), or
// follows the last line of a file of comments only.
int ReadMacroBuffer(
    MacroRecordBuffer& buffer, const std::string& path, bool* changed = nullptr, std::string* runText = nullptr);

// Rewrites the Print statements of one macro line as Debug.Print: only the
// keyword where a statement starts (at the line's start, after ':' or after
// Then or Else), never an identifier that contains it, a Debug.Print, a
// file print (Print #) or text inside strings and comments.  True when the
// line changed.
bool ConvertPrintStatements(std::string& line);

// Hot-key comments: the text form "'<c><s>F5" (Ctrl, Shift, key name F1-F12,
// A-Z or 0-9) to the code (virtual key + 0x100 Ctrl + 0x200 Shift); 0 when
// the comment is no hot key.  The comment's text is given without its "'".
int HotKeyFromText(const std::string& text);
// The text form of a code, without the "'".
std::string HotKeyText(int code);

// The macro named by a Sub line of kind 1 or 5 (case-insensitive).
bool MacroBufferHasSub(const MacroRecordBuffer& buffer, const std::string& name);
// The name of a Sub line: after "Sub" and the spaces that follow it, up to
// a space, a tab, "(" or the end.
std::string SubLineName(const char* text);
// The Sub line of the macro that has this hot-key code; null when none has.
const MacroRecordLine* MacroBufferHotKeySub(const MacroRecordBuffer& buffer, int code);
// Whether a macro of the buffer already has this hot-key code (never 0).
bool MacroBufferHotKeyUsed(const MacroRecordBuffer& buffer, int code);

#endif
