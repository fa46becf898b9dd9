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

int GetRecordingFlag();
int SetRecordingFlag(int on);       // returns the previous flag
int GetScriptRunFlag();
int SetScriptRunFlag(int on);       // returns the previous flag

// The statements recorded since the last reset, one per line as they would
// be written into the macro ("\tret = ..." lines).
const std::string& RecordedText();
void ResetStatementBuffer();

// Audit log.
void SetAuditLogging(bool on);      // the PrfMacroLogging setting
bool GetAuditLogging();
int OpenAuditLog(int startup);
int CloseAuditLog(int startup);
int WriteAuditLogText(const char* text);
int FlushAuditLog();
bool IsAuditLogOpen();
std::string AuditLogFileName();     // full name of the open (or last) log file

#endif
