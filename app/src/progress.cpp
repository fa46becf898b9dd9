// The progress callback.  The display lives in the status bar; without one
// every display operation does nothing and the cancellation test answers 0.
#include "progress.h"

#include "app.h"
#include "ui/statusbar.h"

#include <string>

namespace {

// Turns progress codes into status bar output and keeps everything about the running operation in
// one shared g_state. A begin opens the display and sets the wait cursor, range and step calls
// drive it, and an end closes it and gives the cursor back. Suspend stores text and range so that
// resume can open the same display again. A range of 0 to 0 stands for a closed display, which is
// what the open, close and step paths test.
struct State {
    std::string text;
    std::string shownText;
    std::string savedText;
    int savedStart = 0;
    int savedEnd = 0;
    int rangeStart = 0;
    int rangeEnd = 0;
    HCURSOR restoreCursor = nullptr;
    bool busy = false;
    bool suspended = false;
    LPARAM owner = 0;
};

State g_state;
// Null until SetProgressCallback is called; AppProgressCallback is not installed from here.
ProgressCallback g_current = nullptr;
ProgressStepHook g_stepHook = nullptr;

bool displayUp()
{
    return g_state.rangeStart != 0 || g_state.rangeEnd != 0;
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
    // An open display keeps its text and range; whoever wants to replace it must close it first.
    if (displayUp())
        return;
    g_state.shownText = displayText(text);
    g_state.rangeStart = 0;
    g_state.rangeEnd = 100;
    BeginStatusProgress(0, 100);
    SetStatusText(0, g_state.shownText.c_str());
    SetStatusText(2, "[Esc] To End");
}

void setRange(int start, int end)
{
    g_state.rangeStart = start;
    g_state.rangeEnd = end;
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
    g_state.rangeStart = 0;
    g_state.rangeEnd = 0;
}

int low16(LPARAM v)
{
    // Only the low 16 bits count, read as unsigned: 65636 gives 100 and -1 gives 65535.
    return static_cast<int>(static_cast<uint16_t>(v));
}

} // namespace

int WINAPI AppProgressCallback(int code, LPARAM a, LPARAM b, LPARAM c)
{
    // Once an owner is reserved, calls with another c are ignored. This covers PROGRESS_RESERVE
    // too, so a second owner cannot take over until the first one's PROGRESS_END clears the token.
    if (g_state.owner != 0 && c != g_state.owner)
        return 0;
    switch (code) {
    case PROGRESS_BEGIN:
        g_state.text = c ? reinterpret_cast<const char*>(c) : "";
        openDisplay(g_state.text);
        g_state.restoreCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        g_state.busy = true;
        return 1;
    case PROGRESS_END:
        SetCursor(g_state.restoreCursor ? g_state.restoreCursor : LoadCursor(nullptr, IDC_ARROW));
        closeDisplay();
        g_state.owner = 0;
        g_state.busy = false;
        return 1;
    case PROGRESS_RANGE:
        setRange(low16(a), low16(b));
        return 1;
    case PROGRESS_STEP: {
        if (!displayUp())
            return 0;
        const int count = low16(a);
        // A hook replaces the status bar step entirely, and its answer goes to the caller
        // unchanged.
        if (g_stepHook)
            return g_stepHook(count);
        return StepStatusProgress(count) ? 1 : 0;
    }
    case PROGRESS_SUSPEND:
        if (g_state.busy) {
            // The raw text is kept, not the shown one, because openDisplay filters it again on
            // resume.
            g_state.savedText = g_state.text;
            g_state.savedStart = g_state.rangeStart;
            g_state.savedEnd = g_state.rangeEnd;
            g_state.suspended = true;
            closeDisplay();
        }
        return 1;
    case PROGRESS_RESUME:
        if (g_state.suspended) {
            // openDisplay does nothing while a display is up, so one opened in the meantime must
            // be closed first.
            closeDisplay();
            openDisplay(g_state.savedText);
            setRange(g_state.savedStart, g_state.savedEnd);
        }
        return 1;
    case PROGRESS_RESERVE:
        g_state.owner = c;
        return 1;
    default:
        return 1;
    }
}

ProgressCallback GetProgressCallback()
{
    return g_current;
}
void SetProgressCallback(ProgressCallback callback)
{
    g_current = callback;
}

ProgressState GetProgressState()
{
    ProgressState s;
    s.busy = g_state.busy;
    s.suspended = g_state.suspended;
    s.rangeStart = g_state.rangeStart;
    s.rangeEnd = g_state.rangeEnd;
    s.ownerToken = g_state.owner;
    // Both pointers refer to strings inside g_state and hold only until those change or are reset.
    s.text = g_state.text.c_str();
    s.shownText = g_state.shownText.c_str();
    return s;
}

void ResetProgressState()
{
    // Clears the data alone: the status bar and cursor are not touched, and the callback and step
    // hook stay set.
    g_state = State {};
}

void SetProgressStepHook(ProgressStepHook hook)
{
    g_stepHook = hook;
}
