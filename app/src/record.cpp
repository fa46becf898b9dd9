// Recording of macro statements and the daily audit log.
//
// The recording keeps the statements in memory in the form they take in the
// macro (indented by a tab, "ret = " in front of statements whose result is
// assigned); the macro file writer takes them from here.
#include "record.h"

#include "app.h"
#include "appmsg.h"
#include "settings.h"
#include "strings_app.h"
#include "vtutil/timeprint.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>

namespace {

// Takes macro statements through HandleMacroRecord, which RecordStatement reaches by message or
// directly, and sends them two independent ways. While the recording flag is set they are added to
// an in-memory text, which RecordedText reads and ResetStatementBuffer empties. When no script
// runs, logging is on and the log is open, they also go to the audit log with a time in front.
// OpenAuditLog has to come first, since writes to a closed log are dropped; written text stays
// pending until FlushAuditLog or the close. CloseAuditLog also switches the logging setting off.
int g_recording = 0;
int g_scriptRun = 0;
std::string g_recorded;

// A null file means the log is closed, and the other methods test just that. The path stays after
// a close, so AuditLogFileName can still name the last log.
struct AuditLog {
    std::FILE* file = nullptr;
    std::string path;
    bool pendingFlush = false;
};
AuditLog g_log;

std::string timeText()
{
    char text[64] = {};
    KsGetTime(text, sizeof text, KSTIME_DATETIME);
    return text;
}

std::string userName()
{
    char name[256] = {};
    DWORD size = sizeof name;
    if (GetUserName(name, &size) && name[0])
        return name;
    return "<unknown>";
}

std::string logFolder()
{
    std::string folder = programSettings().prfMacroLogDirectory;
    if (folder.empty())
        folder = GetLogsFolder();
    // Trailing separators go because callers add "/" themselves: "/logs//" becomes "/logs". The
    // size test keeps a folder that is only "/".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// The day's file name: the date of opening with '-' between its parts.
std::string dailyFileName()
{
    char date[32] = {};
    KsGetTime(date, sizeof date, KSTIME_DATE);
    // A '/' left in the date would be read as a folder separator. The bytes behind the text are
    // zero, so running over the whole array changes nothing else.
    for (char& c : date)
        if (c == '/')
            c = '-';
    return std::string(date) + ".log";
}

bool appendRecordedLine(const std::string& text)
{
    // The tab is added only where the text lacks one, so statements already indented keep a single
    // tab. An empty text becomes a line holding just the tab.
    g_recorded += text.empty() || text[0] != '\t' ? "\t" + text : text;
    g_recorded += '\n';
    return true;
}

// The log must be open; HandleMacroRecord checks that before it calls.
void writeLogLine(const char* statement, bool assigned)
{
    std::string line = timeText() + " ";
    if (assigned)
        line += "ret = ";
    line += statement;
    // The limit counts the time and "ret = " too. With the line end added, a line has at most 1023
    // bytes.
    if (line.size() > 1021)
        line.resize(1021);
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), g_log.file);
    g_log.pendingFlush = true;
}

} // namespace

LRESULT HandleMacroRecord(HWND mainWindow, WPARAM wParam, LPARAM lParam)
{
    const char* statement = lParam ? reinterpret_cast<const char*>(lParam) : "";
    int kind = static_cast<int>(wParam & 0xFFFF);
    // Only the low 16 bits count, and an unknown kind such as 7 is treated as 0, a statement with
    // an assigned result.
    if (kind != 1 && kind != 2)
        kind = 0;

    if (g_recording) {
        bool ok = true;
        if (kind == 1) {
            ok = appendRecordedLine(statement);
        } else {
            bool wanted = true;
            // Answering no keeps the statement out of the recording only; the audit log below
            // still gets it.
            if (kind == 2)
                wanted = MessageBox(mainWindow, statement, LoadText(IDS_CONFIRM_RECORD),
                                    MB_YESNO | MB_ICONQUESTION) == IDYES;
            if (wanted)
                ok = appendRecordedLine(std::string("ret = ") + statement);
        }
        if (!ok)
            ShowAppError(mainWindow, "%s", LoadText(IDS_SCRIPT_SIZE_LIMIT));
    }
    if (!g_scriptRun && programSettings().prfMacroLogging && g_log.file)
        writeLogLine(statement, kind != 1);
    return 0;
}

void RecordStatement(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // SendMessage returns after the message is handled, so the local buffer can be passed by
    // address; a posted message would outlive it.
    if (HWND main = GetMainWindow())
        SendMessage(main, MSG_MACRO_RECORD, 0, reinterpret_cast<LPARAM>(text));
    else
        HandleMacroRecord(nullptr, 0, reinterpret_cast<LPARAM>(text));
}

int GetRecordingFlag() { return g_recording; }
int SetRecordingFlag(int on)
{
    const int previous = g_recording;
    g_recording = on;
    return previous;
}
int GetScriptRunFlag() { return g_scriptRun; }
int SetScriptRunFlag(int on)
{
    const int previous = g_scriptRun;
    g_scriptRun = on;
    return previous;
}

const std::string& RecordedText() { return g_recorded; }
void ResetStatementBuffer() { g_recorded.clear(); }

void SetAuditLogging(bool on) { programSettings().prfMacroLogging = on ? 1 : 0; }
bool GetAuditLogging() { return programSettings().prfMacroLogging != 0; }
bool IsAuditLogOpen() { return g_log.file != nullptr; }
std::string AuditLogFileName() { return g_log.path; }

int OpenAuditLog(int startup)
{
    if (g_log.file)
        return 1;
    const std::string folder = logFolder();
    HWND owner = GetMainWindow();
    if (!CreateDirectory(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        ShowAppError(owner, LoadText(IDS_LOG_OPEN_FAILED), (folder + "/" + dailyFileName()).c_str());
        return 0;
    }
    const std::string path = folder + "/" + dailyFileName();
    std::string& stored = programSettings().prfMacroLogFile;
    // Compared before the stored name is replaced. The same name, ignoring case, continues the
    // day's file; another name starts an empty one.
    const bool sameFile = strcasecmp(stored.c_str(), path.c_str()) == 0;
    stored = path;

    // Closing gives the file the read-only attribute; take it off again.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
        chmod(path.c_str(), st.st_mode | S_IWUSR);
    std::FILE* file = std::fopen(path.c_str(), sameFile ? "ab" : "wb");
    if (!file) {
        ShowAppError(owner, LoadText(IDS_LOG_OPEN_FAILED), path.c_str());
        return 0;
    }
    // Set before the header is written, because WriteAuditLogText does nothing while the file is
    // null.
    g_log.file = file;
    g_log.path = path;
    char header[512];
    if (startup) {
        snprintf(header, sizeof header, LoadText(IDS_LOG_LOGIN), timeText().c_str());
    } else {
        std::string format = LoadText(IDS_LOG_SESSION_STARTED);
        snprintf(header, sizeof header, format.c_str(), timeText().c_str(), GetAppName().c_str(), 6, 1, 0, 372,
                 userName().c_str());
    }
    WriteAuditLogText((std::string(header) + "\r\n").c_str());
    return 1;
}

int CloseAuditLog(int startup)
{
    if (!g_log.file)
        return 0;
    char footer[512];
    if (startup) {
        snprintf(footer, sizeof footer, LoadText(IDS_LOG_LOGOUT), timeText().c_str());
    } else {
        std::string format = LoadText(IDS_LOG_SESSION_ENDED);
        snprintf(footer, sizeof footer, format.c_str(), timeText().c_str(), GetAppName().c_str(),
                 userName().c_str());
    }
    WriteAuditLogText((std::string(footer) + "\r\n").c_str());
    programSettings().prfMacroLogging = 0;
    std::fclose(g_log.file);
    g_log.file = nullptr;
    g_log.pendingFlush = false;
    chmod(g_log.path.c_str(), S_IRUSR | S_IRGRP | S_IROTH);
    return 1;
}

int WriteAuditLogText(const char* text)
{
    if (!g_log.file || !text)
        return 0;
    std::fputs(text, g_log.file);
    g_log.pendingFlush = true;
    return 1;
}

// Returns 1 only when there was something to flush, so calling it repeatedly costs little.
int FlushAuditLog()
{
    if (!g_log.file || !g_log.pendingFlush)
        return 0;
    std::fflush(g_log.file);
    g_log.pendingFlush = false;
    return 1;
}
