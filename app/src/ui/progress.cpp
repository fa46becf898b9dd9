// The progress callback.  The display lives in the status bar; without one
// every display operation does nothing and the cancellation test answers 0.
#include "ui/progress.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "model/script.h"
#include "ui/statusbar.h"
#include "vtbas32.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

extern "C" int vtsysIsHeadless(void);

namespace {

ProgressContext& progress()
{
    return Ui().progress;
}

bool displayUp()
{
    return progress().state.rangeStart != 0 || progress().state.rangeEnd != 0;
}

// Drops '&' and line feeds (keeping the character after each) and a final
// "...".
std::string displayText(const std::string& in)
{
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '&' || in[i] == '\n') {
            if (i + 1 < in.size())
                out += in[++i];
            continue;
        }
        out += in[i];
    }
    if (out.size() >= 3 && out.compare(out.size() - 3, 3, "...") == 0)
        out.resize(out.size() - 3);
    return out;
}

void openDisplay(const std::string& text)
{
    if (displayUp())
        return;
    progress().state.shownText = displayText(text);
    progress().state.rangeStart = 0;
    progress().state.rangeEnd = 100;
    BeginStatusProgress(0, 100);
    SetStatusText(0, progress().state.shownText.c_str());
    SetStatusText(2, "[Esc] To End");
}

void setRange(int start, int end)
{
    progress().state.rangeStart = start;
    progress().state.rangeEnd = end;
    // Without a screen nothing painted now would be seen.
    if (HWND main = GetMainWindow(); main && !vtsysIsHeadless())
        UpdateWindow(main);
    BeginStatusProgress(start, end);
}

void closeDisplay()
{
    if (!displayUp())
        return;
    EndStatusProgress();
    SetStatusText(0, " ");
    SetStatusText(3, " ");
    SetStatusText(0, "   ");
    progress().state.rangeStart = 0;
    progress().state.rangeEnd = 0;
}

int low16(LPARAM v)
{
    return static_cast<int>(static_cast<uint16_t>(v));
}

// ---- Without a screen: the operation and its progress on standard error --------------
//
// A line when the operation begins, one each time it passed another tenth
// of its range but at most one a second, and one at its end: a long run
// says how far it is without flooding the output, a short one says only
// that it ran.

struct HeadlessProgress {
    std::string text;
    int start = 0, end = 0;
    int shownTenth = -1;
    std::chrono::steady_clock::time_point lastLine;
    bool cancelled = false;
    bool running = false;
};

HeadlessProgress& headless()
{
    static HeadlessProgress h;
    return h;
}

bool reportsOnStandardError()
{
    return vtsysIsHeadless() != 0;
}

void headlessLine(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", GetAppName().c_str(), what.c_str());
    std::fflush(stderr);
}

// The operation's text on one line: a line feed parts words.
std::string operationName()
{
    std::string text = headless().text;
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    const std::string name = displayText(text);
    return name.empty() ? std::string("operation") : name;
}

void headlessBegin(const char* text)
{
    HeadlessProgress& h = headless();
    h = HeadlessProgress {};
    h.text = text ? text : "";
    h.running = true;
    h.lastLine = std::chrono::steady_clock::now();
    headlessLine(operationName() + ": started");
}

void headlessRange(int start, int end)
{
    headless().start = start;
    headless().end = end;
    headless().shownTenth = -1;
}

void headlessStep(int count)
{
    HeadlessProgress& h = headless();
    if (!h.running || h.end == h.start)
        return;
    const long long span = static_cast<long long>(h.end) - h.start;
    const long long done = std::max(0LL, std::min(span, static_cast<long long>(count) - h.start));
    const int tenth = static_cast<int>(done * 10 / span);
    if (tenth <= h.shownTenth)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - h.lastLine < std::chrono::seconds(1))
        return;
    h.shownTenth = tenth;
    h.lastLine = now;
    headlessLine(operationName() + ": " + std::to_string(tenth * 10) + "%");
}

void headlessEnd()
{
    HeadlessProgress& h = headless();
    if (!h.running)
        return;
    headlessLine(operationName() + (h.cancelled ? ": cancelled" : ": done"));
    h.running = false;
}

// A stop signal cancels the operation that runs, and asks the macro that
// started it to stop: the rest of its work is not done.
bool stoppedBySignal()
{
    if (!StopSignalReceived())
        return false;
    if (!OperationStoppedBySignal()) {
        NoteOperationStoppedBySignal();
        std::fprintf(stderr, "%s: stopped by a signal: the running operation is cancelled.\n", GetAppName().c_str());
        std::fflush(stderr);
        VtBasicControl(VTB_STOP, 0, nullptr);
    }
    headless().cancelled = true;
    return true;
}

} // namespace

int WINAPI AppProgressCallback(int code, LPARAM a, LPARAM b, LPARAM c)
{
    if (progress().state.owner != 0 && c != progress().state.owner)
        return 0;
    switch (code) {
    case PROGRESS_BEGIN:
        progress().state.text = c ? reinterpret_cast<const char*>(c) : "";
        if (reportsOnStandardError())
            headlessBegin(progress().state.text.c_str());
        openDisplay(progress().state.text);
        progress().state.restoreCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        progress().state.busy = true;
        return 1;
    case PROGRESS_END:
        if (reportsOnStandardError())
            headlessEnd();
        // Outside a batch run the signal cancels the operation it met; a
        // session whose close was refused then works on (a batch run ends).
        if (StopSignalReceived() && headless().cancelled && !IsBatchRun())
            ClearStopSignal();
        SetCursor(progress().state.restoreCursor ? progress().state.restoreCursor : LoadCursor(nullptr, IDC_ARROW));
        closeDisplay();
        progress().state.owner = 0;
        progress().state.busy = false;
        return 1;
    case PROGRESS_RANGE:
        if (reportsOnStandardError())
            headlessRange(low16(a), low16(b));
        setRange(low16(a), low16(b));
        return 1;
    case PROGRESS_STEP: {
        if (stoppedBySignal())
            return 1;
        if (!displayUp())
            return 0;
        const int count = low16(a);
        if (reportsOnStandardError())
            headlessStep(count);
        if (progress().stepHook)
            return progress().stepHook(count);
        return StepStatusProgress(count) ? 1 : 0;
    }
    case PROGRESS_SUSPEND:
        if (progress().state.busy) {
            progress().state.savedText = progress().state.text;
            progress().state.savedStart = progress().state.rangeStart;
            progress().state.savedEnd = progress().state.rangeEnd;
            progress().state.suspended = true;
            closeDisplay();
        }
        return 1;
    case PROGRESS_RESUME:
        if (progress().state.suspended) {
            closeDisplay();
            openDisplay(progress().state.savedText);
            setRange(progress().state.savedStart, progress().state.savedEnd);
        }
        return 1;
    case PROGRESS_RESERVE:
        progress().state.owner = c;
        return 1;
    default:
        return 1;
    }
}

ProgressCallback GetProgressCallback()
{
    return progress().current;
}
void SetProgressCallback(ProgressCallback callback)
{
    progress().current = callback;
}

ProgressState GetProgressState()
{
    ProgressState s;
    s.busy = progress().state.busy;
    s.suspended = progress().state.suspended;
    s.rangeStart = progress().state.rangeStart;
    s.rangeEnd = progress().state.rangeEnd;
    s.ownerToken = progress().state.owner;
    s.text = progress().state.text.c_str();
    s.shownText = progress().state.shownText.c_str();
    return s;
}

void ResetProgressState()
{
    progress().state = ProgressDisplay {};
}

void SetProgressStepHook(ProgressStepHook hook)
{
    progress().stepHook = hook;
}
