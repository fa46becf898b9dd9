// The progress callback.  The display lives in the status bar; without one
// every display operation does nothing and the cancellation test answers 0.
#include "ui/progress.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "ui/statusbar.h"

#include <string>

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
    if (HWND main = GetMainWindow())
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

} // namespace

int WINAPI AppProgressCallback(int code, LPARAM a, LPARAM b, LPARAM c)
{
    if (progress().state.owner != 0 && c != progress().state.owner)
        return 0;
    switch (code) {
    case PROGRESS_BEGIN:
        progress().state.text = c ? reinterpret_cast<const char*>(c) : "";
        openDisplay(progress().state.text);
        progress().state.restoreCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        progress().state.busy = true;
        return 1;
    case PROGRESS_END:
        SetCursor(progress().state.restoreCursor ? progress().state.restoreCursor : LoadCursor(nullptr, IDC_ARROW));
        closeDisplay();
        progress().state.owner = 0;
        progress().state.busy = false;
        return 1;
    case PROGRESS_RANGE:
        setRange(low16(a), low16(b));
        return 1;
    case PROGRESS_STEP: {
        if (!displayUp())
            return 0;
        const int count = low16(a);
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
