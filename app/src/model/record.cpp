// Recording of macro statements and the daily audit log.
//
// Recorded statements go into the macro being recorded (indented by a tab,
// "ret = " in front of statements whose result is assigned), held in the
// line buffer of the recording's target.
#include "model/record.h"
#include "model/state.h"

#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "model/macroflags.h"
#include "model/record_buffer.h"
#include "model/record_session.h"
#include "model/settings.h"
#include "model/port.h"
#include "model/strings_app.h"
#include "vtutil/timeprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>
#include <utility>

namespace {

RecordingContext& recording()
{
    return Model().recording;
}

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

std::string withoutSlash(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// The built-in log folder: the user's own data folder, never the program
// folder, which an installation keeps read-only and a clean build removes.
std::string userLogsFolder()
{
    return withoutSlash(GetLogsFolder());
}

std::string logFolder()
{
    const std::string configured = withoutSlash(programSettings().prfMacroLogDirectory);
    const std::string standard = withoutSlash(GetLogsFolder());
    // The program folder's "Logs", the built-in value of older settings,
    // means the built-in folder too: nothing is written into the program
    // folder.
    const std::string older = withoutSlash(GetProgramFolder()) + "/Logs";
    // So does the built-in folder of earlier versions, whose logs moved.
    const std::string earlier = EarlierDataFolder() + "Logs";
    if (!configured.empty() && configured != standard && configured != older && configured != earlier)
        return configured;
    return userLogsFolder();
}

// Creates the folder and the ones above it.
bool createFolders(const std::string& folder)
{
    if (CreateDirectory(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return true;
    const size_t slash = folder.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0)
        return false;
    if (!createFolders(folder.substr(0, slash)))
        return false;
    return CreateDirectory(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

void reportWriteFailure()
{
    if (recording().log.failureReported)
        return;
    recording().log.failureReported = true;
    ShowAppError(GetMainWindow(), LoadText(IDS_LOG_OPEN_FAILED), recording().log.path.c_str());
}

void writeLogText(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), recording().log.file) != text.size()) {
        std::clearerr(recording().log.file);
        reportWriteFailure();
    }
    recording().log.pendingFlush = true;
}

// The day's file name: the date of opening with '-' between its parts.
std::string dailyFileName()
{
    char date[32] = {};
    KsGetTime(date, sizeof date, KSTIME_DATE);
    for (char& c : date)
        if (c == '/')
            c = '-';
    return std::string(date) + ".log";
}

bool appendRecordedLine(const std::string& text)
{
    return AppendRecordedLine(GetRecordTargetSelector(), text.c_str(), MACRO_LINE_STATEMENT, 1) == 1;
}

void writeLogLine(const char* statement, bool assigned)
{
    std::string line = timeText() + " ";
    if (assigned)
        line += "ret = ";
    line += statement;
    // One statement is one line: a line break inside it would let a tool
    // write lines that look like entries of their own.
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    if (line.size() > 1021)
        line.resize(1021);
    line += "\r\n";
    writeLogText(line);
}

} // namespace

LRESULT HandleMacroRecord(HWND mainWindow, WPARAM wParam, LPARAM lParam)
{
    const char* statement = lParam ? reinterpret_cast<const char*>(lParam) : "";
    int kind = static_cast<int>(wParam & 0xFFFF);
    if (kind != 1 && kind != 2)
        kind = 0;

    if (recording().recording) {
        bool ok = true;
        if (kind == 1) {
            ok = appendRecordedLine(statement);
        } else {
            bool wanted = true;
            if (kind == 2)
                wanted
                    = Ask(mainWindow, {statement, LoadText(IDS_CONFIRM_RECORD), MB_YESNO | MB_ICONQUESTION}) == IDYES;
            if (wanted)
                ok = appendRecordedLine(std::string("ret = ") + statement);
        }
        if (!ok)
            ShowAppError(mainWindow, "%s", LoadText(IDS_SCRIPT_SIZE_LIMIT));
    }
    if (!recording().scriptRun && programSettings().prfMacroLogging && recording().log.file)
        writeLogLine(statement, kind != 1);
    return 0;
}

void RecordStatement(const char* format, ...)
{
    // A statement of any length is recorded whole.
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextList(format, args);
    va_end(args);
    // Suspension keeps the steps of an operation out of the macro only: the
    // audit log takes every statement.
    if (recording().recordSuspended) {
        if (!recording().scriptRun && programSettings().prfMacroLogging && recording().log.file)
            writeLogLine(text.c_str(), true);
        return;
    }
    SendStatement(text.c_str());
}

int SetRecordSuspended(int on)
{
    return std::exchange(recording().recordSuspended, on ? 1 : 0);
}

int GetRecordingFlag()
{
    return recording().recording;
}
int SetRecordingFlag(int on)
{
    return std::exchange(recording().recording, on);
}
int GetScriptRunFlag()
{
    return recording().scriptRun;
}
int SetScriptRunFlag(int on)
{
    const int previous = recording().scriptRun;
    recording().scriptRun = on;
    if (!on) {
        SetTemplateMode(0);
        if (HWND active = GetActiveImageWindow()) {
            if (GetRepaintSuspended() == 1) {
                SetRepaintSuspended(0);
                AllViewsChanged();
            }
            char title[260] = {};
            GetWindowText(GetParent(active) ? GetParent(active) : active, title, sizeof title);
            ShowMainTitle(title);
        }
    }
    return previous;
}

void SetRecordedMacroName(const std::string& name)
{
    recording().recordedMacroName = name;
}
void SetRunByNameMacro(const std::string& name)
{
    recording().runByNameMacro = name;
}

int CopyRecordTarget(LPARAM buffer)
{
    if (!buffer)
        return 0;
    const std::string* name = recording().scriptRun ? &recording().runByNameMacro
        : recording().recording                     ? &recording().recordedMacroName
                                                    : nullptr;
    if (!name)
        return 0;
    char* out = reinterpret_cast<char*>(buffer);
    const size_t n = std::min<size_t>(name->size(), MAX_PATH - 1);
    std::memcpy(out, name->data(), n);
    out[n] = 0;
    return 1;
}

const std::string& RecordedText()
{
    const MacroRecordBuffer& buffer = CurrentMacroBuffer();
    // A script read anew since the mark: all of it counts.
    const int skip = recording().recordedMark <= MacroBufferLineCount(buffer) ? recording().recordedMark : 0;
    recording().recorded.clear();
    int index = 0;
    for (auto* line = buffer.firstLine; line; line = line->next, ++index)
        if (index >= skip)
            (recording().recorded += line->text) += '\n';
    return recording().recorded;
}
void ResetStatementBuffer()
{
    recording().recordedMark = MacroBufferLineCount(CurrentMacroBuffer());
}

void SetAuditLogging(bool on)
{
    programSettings().prfMacroLogging = on ? 1 : 0;
}
bool GetAuditLogging()
{
    return programSettings().prfMacroLogging != 0;
}
bool IsAuditLogOpen()
{
    return recording().log.file != nullptr;
}
std::string AuditLogFileName()
{
    return recording().log.path;
}

int OpenAuditLog(int startup)
{
    if (recording().log.file)
        return 1;
    const std::string folder = logFolder();
    HWND owner = GetMainWindow();
    if (!createFolders(folder)) {
        ShowAppError(owner, LoadText(IDS_LOG_OPEN_FAILED), (folder + "/" + dailyFileName()).c_str());
        return 0;
    }
    const std::string path = folder + "/" + dailyFileName();
    std::string& stored = programSettings().prfMacroLogFile;
    stored = path;

    // Closing makes the file read-only; it is writable again while open.
    // The log tells what the user did: like the settings it is the user's
    // alone (0600), whatever the umask, also when an older file was made
    // for others to read.
    // Only a plain file's mode is changed, never what a link points to.
    constexpr mode_t userOnly = S_IRUSR | S_IWUSR;
    struct stat st { };
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        chmod(path.c_str(), userOnly);
    // An audit log is only ever added to: a file of the same name (one
    // already opened today, or before the stored name was lost) keeps its
    // lines.
    std::FILE* file = nullptr;
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, userOnly);
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != userOnly)
        fchmod(fd, userOnly);
    if (fd >= 0 && !(file = fdopen(fd, "ab")))
        close(fd);
    if (!file) {
        ShowAppError(owner, LoadText(IDS_LOG_OPEN_FAILED), path.c_str());
        return 0;
    }
    recording().log.file = file;
    recording().log.path = path;
    recording().log.failureReported = false;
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
    if (!recording().log.file)
        return 0;
    char footer[512];
    if (startup) {
        snprintf(footer, sizeof footer, LoadText(IDS_LOG_LOGOUT), timeText().c_str());
    } else {
        std::string format = LoadText(IDS_LOG_SESSION_ENDED);
        snprintf(footer, sizeof footer, format.c_str(), timeText().c_str(), GetAppName().c_str(), userName().c_str());
    }
    WriteAuditLogText((std::string(footer) + "\r\n").c_str());
    programSettings().prfMacroLogging = 0;
    // A closed log is read-only, and stays the user's alone.
    struct stat st { };
    if (fstat(fileno(recording().log.file), &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fileno(recording().log.file), S_IRUSR);
    if (std::fclose(recording().log.file) != 0)
        reportWriteFailure();
    recording().log.file = nullptr;
    recording().log.pendingFlush = false;
    return 1;
}

int WriteAuditLogText(const char* text)
{
    if (!recording().log.file || !text)
        return 0;
    writeLogText(text);
    return 1;
}

int FlushAuditLog()
{
    if (!recording().log.file || !recording().log.pendingFlush)
        return 0;
    if (std::fflush(recording().log.file) != 0) {
        std::clearerr(recording().log.file);
        reportWriteFailure();
    }
    recording().log.pendingFlush = false;
    return 1;
}
