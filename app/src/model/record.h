// Recording of macro statements and the daily audit log.
#ifndef VTWIN32_RECORD_H
#define VTWIN32_RECORD_H

#include "vtsys/windows.h"

#include <string>

// MSG_MACRO_RECORD: wParam kind (0 result assigned, 1 plain line, 2 confirmed
// first), lParam the statement.  Returns 0.
LRESULT HandleMacroRecord(HWND mainWindow, WPARAM kind, LPARAM statement);

// Sends one statement of kind 0 to the main window (printf rules).
void RecordStatement(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While suspended, the program's own statements (RecordStatement) are
// dropped: a command that records one statement for a whole operation
// suspends around the steps that would record their own.  Returns the
// previous state.
int SetRecordSuspended(int on);
// Suspends for the life of the object and restores the previous state.
class RecordSuspension {
public:
    RecordSuspension()
        : m_previous(SetRecordSuspended(1))
    {
    }
    ~RecordSuspension() { SetRecordSuspended(m_previous); }
    RecordSuspension(const RecordSuspension&) = delete;
    RecordSuspension& operator=(const RecordSuspension&) = delete;

private:
    int m_previous;
};

int GetRecordingFlag();
int SetRecordingFlag(int on); // returns the previous flag
// Recording off for the life of the object (the steps of an operation that
// must not land in the macro being recorded); the previous flag comes back.
class RecordingOff {
public:
    RecordingOff()
        : m_previous(SetRecordingFlag(0))
    {
    }
    ~RecordingOff() { SetRecordingFlag(m_previous); }
    RecordingOff(const RecordingOff&) = delete;
    RecordingOff& operator=(const RecordingOff&) = delete;

private:
    int m_previous;
};
int GetScriptRunFlag();
// Returns the previous flag.  Lowering it ends a macro: template mode ends,
// a repaint suspension of the active image window is lifted and the main
// title names that window again.
int SetScriptRunFlag(int on);

// REQ_RECORD_TARGET: copies (MAX_PATH bytes) the macro run by name while the
// script-run flag is set, else the macro being recorded while recording is
// on, and returns 1; else 0 (also for a null buffer).
int CopyRecordTarget(LPARAM buffer);
void SetRecordedMacroName(const std::string& name);
void SetRunByNameMacro(const std::string& name);

// Statements that carry user text (names, paths, descriptions) write it with
// KsBasicQuote (vtutil/basicstr.h), e.g.
//   RecordStatement("VtOpenFile(%s)", KsBasicQuote(path).c_str());

// The statements recorded since the last reset, one per line as they would
// be written into the macro ("\tret = ..." lines).
const std::string& RecordedText();
void ResetStatementBuffer();

// Audit log.
void SetAuditLogging(bool on); // the PrfMacroLogging setting
bool GetAuditLogging();
int OpenAuditLog(int startup);
int CloseAuditLog(int startup);
int WriteAuditLogText(const char* text);
int FlushAuditLog();
bool IsAuditLogOpen();
std::string AuditLogFileName(); // full name of the open (or last) log file

#endif
