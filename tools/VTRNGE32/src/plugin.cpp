// The display range tool library VTRNGE32: its entries (InterfaceFunction,
// MacroExecFunction, the client procedure, ResourceFunction) on the kit,
// the library object and the client procedure that follows image windows.
#include "rngedlg.h"
#include "tool.h"

#include "kspfx/toolevent.h"
#include "opxaoi.h"
#include "vtproto/appmsg.h"
#include "vtrnge32_macro.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <vector>

PFX_DECLARE_CLIENT_PROC(HistoClientProc);

namespace rnge {

namespace {

constexpr UINT kImageDataChanged = 1027;
constexpr UINT kImageRefreshed = 1028;

// These free functions offer the tool and the dialog through the plain pointers of Host, so the
// state's operations can reach them without naming RangeTool.
HWND hostMainWindow()
{
    return tool().MainWindow();
}

void hostSelfRefresh()
{
    tool().setSelfRefresh();
}

bool hostShowCurves()
{
    return ShowCurves();
}

RangeState* hostStateOf(CORIMG image)
{
    return tool().stateOf(image);
}

// DrSetRange calls this once the curves are recomputed. A state that the dialog does not show
// needs no drawing.
void hostStateChanged(RangeState& state)
{
    if (DialogIsOpen() && DialogState() == &state)
        DialogRepaint();
}

} // namespace

RangeTool& tool()
{
    return pfx::The<RangeTool>();
}

RangeTool::RangeTool()
{
    rnge::SetHost(Host {&hostMainWindow, &hostSelfRefresh, &hostShowCurves, &hostStateOf, &hostStateChanged});
}

// Empties the pointers again. The state operations test each one before calling it, so without a
// host they skip the window requests and the dialog.
RangeTool::~RangeTool()
{
    rnge::SetHost(Host {});
}

// The map keeps ownership. The pointer is good until freeState erases the entry or createState
// replaces it.
RangeState* RangeTool::stateOf(CORIMG image) const
{
    if (image < 0)
        return nullptr;
    const auto it = m_states.find(image);
    return it != m_states.end() ? it->second.get() : nullptr;
}

// Works on the active image, whatever image the caller had in mind. A returned state does not mean
// success in full: `error` can still carry the code of a failed first histogram count.
RangeState* RangeTool::createState(int* error)
{
    const CORIMG image = pfx::ActiveImage(MainWindow());
    if (image < 0) {
        if (error)
            *error = kRefused;
        return nullptr;
    }
    std::unique_ptr<RangeState> made = DrMakeState(image, pfx::ActiveWindow(MainWindow()), error);
    if (!made)
        return nullptr;
    RangeState* state = made.get();
    // Assigning destroys an earlier state of the same image, so callers look with stateOf first.
    m_states[image] = std::move(made);
    return state;
}

void RangeTool::freeState(CORIMG image)
{
    const auto it = m_states.find(image);
    if (it == m_states.end())
        return;
    // The dialog holds a plain pointer to the state and has to let go of it before the erase below
    // frees it.
    if (DialogState() == it->second.get())
        DialogShowState(nullptr);
    m_states.erase(it);
}

// Returns 0 or the code of what prevented showing. The curve setting is loaded once, before the
// first state is made, because making a state already computes the curves.
int RangeTool::showDialog()
{
    if (!m_settingsRead) {
        LoadShowCurves(MainWindow());
        m_settingsRead = true;
    }
    const CORIMG image = pfx::ActiveImage(MainWindow());
    if (image < 0)
        return kRefused;
    RangeState* state = stateOf(image);
    int error = 0;
    if (!state) {
        state = createState(&error);
        // The code matters only when no state came back. A state whose histogram could not be
        // counted is shown all the same.
        if (!state)
            return error != 0 ? error : kNoMemory;
    } else if (state->type == IMC_FLOAT) {
        // The bin values of a floating-point state derive from the image's intensity range, which
        // setRange changes in the core without updating the state.
        DrRefresh(*state, DialogStatisticsChannel());
    }
    // An open dialog is left as it is; the WM_MDIACTIVATE case is what switches it to another
    // image's state.
    if (!DialogIsOpen())
        DialogOpen(MainWindow(), state);
    return 0;
}

int RangeTool::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    if (!task(true))
        return -1;
    if (!m_settingsRead) {
        LoadShowCurves(call.mainWindow);
        m_settingsRead = true;
    }
    // This code only prepares the task and the settings and opens no dialog.
    if (call.code == -1)
        return -1;
    showDialog();
    return -1;
}

// Returns 0 only when the task exists and an image is active; otherwise kNoMemory or kRefused.
LONG RangeTool::beginCommand(const MacroCall& call)
{
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    if (!task(true))
        return kNoMemory;
    if (pfx::ActiveImage(call.mainWindow) < 0) {
        std::fprintf(stderr, "Vistrel Prime: display range: no image window is open\n");
        return kRefused;
    }
    return 0;
}

// ---- The task and its client procedure ----

RangeTask::RangeTask(HWND mainWindow)
    : CkPluginTask(mainWindow, "DisplayRange")
{
    RegisterClient(CLIENT_TYPE_FOLLOWS, &HistoClientProc);
}

RangeTask::~RangeTask()
{
    DialogClose();
}

// Hiding always succeeds. Showing yields FALSE when showDialog returns a code, for example with no
// active image.
BOOL RangeTask::OnShowTaskDlg(BOOL show)
{
    if (!show) {
        DialogClose();
        return TRUE;
    }
    return tool().showDialog() == 0;
}

int RangeTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // Kept before the base class call, so they are already set for anything that runs inside it.
    m_wParam = wParam;
    m_lParam = lParam;
    return CkPluginTask::ClientProc(window, slot, flag, event, wParam, lParam);
}

// Averages the pixels around the clicked point and moves both markers: one goes to its best-fit
// bin, the other to a distance from the average. False means that no dialog is open or the active
// image has no state.
bool RangeTask::sampleSpot(LPARAM position)
{
    RangeTool& t = tool();
    const CORIMG image = pfx::ActiveImage(MainWindow());
    RangeState* state = t.stateOf(image);
    if (!DialogIsOpen() || !state)
        return false;
    const int bins = state->bins;
    // The middle bin stands in when the point lies outside the image or nothing can be read.
    int v = bins / 2;
    // The casts to SHORT keep the sign, as client coordinates can be negative.
    POINT p {static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position))};
    if (PfxClientToVirtual(m_eventWindow, &p, &p, 1) == 1) {
        // Both edges are inclusive, so this is a square of 8 by 8 pixels.
        RECT square {p.x - 4, p.y - 4, p.x + 3, p.y + 3};
        if (CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READ, &square)) {
            RECT r {};
            // The loops follow the rectangle of the opened area, not the one asked for.
            CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &r);
            const LONG width = r.right - r.left + 1;
            const int channels = IsColour(state->type) ? 3 : 1;
            std::vector<BYTE> row(static_cast<size_t>(std::max<LONG>(width, 0)) * channels);
            unsigned long sum = 0, count = 0;
            for (LONG y = 0; width > 0 && y <= r.bottom - r.top; ++y) {
                // A row that fails is left out of both sum and count, which keeps the average
                // right.
                if (CorImgReadRow(area, y, row.data(), 1) != 0)
                    continue;
                for (BYTE b : row)
                    sum += b;
                count += static_cast<unsigned long>(row.size());
            }
            OpxAoiCloseArea(area);
            if (count > 0)
                v = static_cast<int>(bins * static_cast<long long>(sum / count) / 256);
        }
    }
    if (v < bins) {
        // The distance shrinks towards both ends. With 256 bins and v = 100 it is 156 * 100 / 256
        // = 60, which puts the high marker at 160 or the low one at 40.
        const int d = (bins - v) * v / bins;
        if (state->histogramStats[4] < state->binValues[static_cast<size_t>(bins / 2)]) {
            state->lowMarker = state->bestLow;
            state->highMarker = v + d;
        } else {
            state->highMarker = state->bestHigh;
            state->lowMarker = v - d;
        }
        state->highMarker = std::min(state->highMarker, bins - 1);
        state->lowMarker = std::max(state->lowMarker, 0);
    }
    // The markers may have crossed, so they are ordered before the zoom is compared. The zoom only
    // grows here, just enough to keep both in view.
    const int lo = std::min(state->lowMarker, state->highMarker);
    const int hi = std::max(state->lowMarker, state->highMarker);
    const bool widened = lo < state->zoomLow || hi > state->zoomHigh;
    state->zoomLow = std::min(state->zoomLow, lo);
    state->zoomHigh = std::max(state->zoomHigh, hi);
    DrUpdateStatistics(*state, DialogStatisticsChannel());
    DialogRefreshTexts();
    DrApplyMarkers(*state);
    DialogMarkersMoved(widened);
    return true;
}

// Null when the active image has no state; such an image is not followed.
RangeState* RangeTask::refreshActive()
{
    RangeState* state = tool().stateOf(pfx::ActiveImage(MainWindow()));
    if (!state)
        return nullptr;
    DrRefresh(*state, DialogStatisticsChannel());
    if (DialogIsOpen()) {
        DialogRefreshTexts();
        DialogRepaint();
    }
    return state;
}

LRESULT RangeTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    RangeTool& t = tool();
    switch (message) {
    case WM_ENABLE:
        DialogEnable(wParam != 0);
        return 0;
    case WM_SYSCOLORCHANGE:
        DialogSysColorChange();
        return 0;
    case WM_RBUTTONUP:
        // Only a right click with Shift held samples the image; a plain one is answered with 0.
        if (!(wParam & MK_SHIFT))
            return 0;
        sampleSpot(lParam);
        return 1;
    case WM_MDIACTIVATE: {
        // lParam names the window being activated, so the message to the window that loses
        // activation is ignored.
        if (reinterpret_cast<HWND>(lParam) != m_eventWindow)
            return 0;
        RangeState* state = t.stateOf(pfx::WindowImage(MainWindow(), m_eventWindow));
        // States are made on activation only while the dialog is open, which spares the histogram
        // count for images merely passed through.
        if (!state && DialogIsOpen())
            state = t.createState();
        if (DialogIsOpen())
            DialogShowState(state);
        return 0;
    }
    case kImageDataChanged: {
        // The range the image has is kept exactly (whoever set it last):
        // the markers snap to the bins, the levels written stay the image's.
        RangeState* state = refreshActive();
        if (!state)
            return 0;
        COR_DISPLAY_RANGE record {};
        // Skipped for an image without its own range, since writing the levels would give it one.
        if (DrGetRange(state->image, record))
            DrApplyLevels(*state, record.low, record.high);
        return 0;
    }
    case kImageRefreshed: {
        // DrSetRange raises this flag before it asks for a refresh. Without the test, the tool
        // would recount the histogram after its own range changes.
        if (t.takeSelfRefresh())
            return 0;
        refreshActive();
        return 0;
    }
    case TE_IMAGE_CLOSED: {
        const CORIMG image = pfx::WindowImage(MainWindow(), m_eventWindow);
        // Let go before freeState destroys the state that the dialog points to.
        if (DialogState() && DialogState()->image == image)
            DialogShowState(nullptr);
        t.freeState(image);
        if (pfx::ImageWindowCount(MainWindow()) <= 1)
            DialogClose();
        return 0;
    }
    case TE_APP_EXIT:
        // The dialog goes while the program's windows are still there.
        DialogClose();
        return 0;
    default:
        return pfx::AnswerCommonEvent(message, lParam, kHelpTopic, DialogClose);
    }
}

} // namespace rnge

PFX_INTERFACE_FUNCTION(rnge::RangeTool)
PFX_RESOURCE_FUNCTION(rnge::RangeTool)
PFX_MACRO_ENTRY(MacroExecFunction, rnge::RangeTool, vtrnge32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(HistoClientProc, rnge::RangeTool)
