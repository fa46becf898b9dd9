// The histogram tool's frame on the kit: the tool object and its task,
// which holds the table of histogram records (one per image window), the
// current record of the macro commands, the settings of section
// "Histogram", and the client procedure through which the tool follows the
// image windows and the program's events.
#include "hist.h"

#include "corimg.h"
#include "kspfx/kspfx.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <new>

PFX_DECLARE_CLIENT_PROC(HistoClientProc);

namespace vthist {

namespace {

// The message an image window gets after its pixels changed, which the
// client procedure sees as the window's own.
constexpr UINT kImageRedrawn = 0x403;

} // namespace

HistoTool& tool()
{
    return pfx::The<HistoTool>();
}

// ---- The task ----------------------------------------------------------------------------

HistoTask::HistoTask(HWND mainWindow)
    : RecordTask(mainWindow, kSection)
{
}

HistoTask::~HistoTask()
{
    closeAll();
    UnregisterClient();
}

HistoWindow* HistoTask::forImage(CORIMG image) const
{
    if (image < 0)
        return nullptr;
    for (HistoWindow* r : m_table)
        if (r && r->histo.image == image)
            return r;
    return nullptr;
}

HistoWindow* HistoTask::forWindow(HWND window) const
{
    return forImage(window ? pfx::WindowImage(MainWindow(), window) : pfx::ActiveImage(MainWindow()));
}

void HistoTask::readLibrarySettings()
{
    // Only the header, legend and X-axis bits are kept: the statistics
    // choice of the transfer does not outlive the program.
    CkSetting s(MainWindow(), kSection);
    fileBits = static_cast<WORD>(s.GetInt("SaveHeader", 0) & 0xFF00);
    displayMode = static_cast<WORD>(s.GetInt("Display", 2));
    transferBits = static_cast<WORD>(s.GetInt("DDESaveHeader", 0) & 0xFF00);
}

void HistoTask::writeSettings(const HistoWindow& w)
{
    CkSetting s(MainWindow(), kSection);
    const HistogramRecord& r = w.histo;
    s.SetInt("SaveHeader", fileBits);
    s.SetInt("Display", displayMode);
    s.SetInt("DDESaveHeader", transferBits);
    s.SetInt("SCalib", r.spatialCalibration ? 1 : 0);
    s.SetInt("ICalib", r.intensityCalibration ? 1 : 0);
    s.SetInt("ColorMode", r.colourModel);
}

int HistoTask::open(bool record, std::string* why)
{
    const HWND mainWindow = MainWindow();
    lastFault = HistoFault::None;
    const HWND window = pfx::ActiveWindow(mainWindow);
    const CORIMG image = pfx::ActiveImage(mainWindow);
    if (image < 0 || !window) {
        if (why)
            *why = "no image window is active";
        return 0;
    }
    // The image's own record first: with every slot in use, a request for
    // an image that has one is still answered by it.
    if (HistoWindow* existing = forImage(image)) {
        m_current = existing->slot;
        if (existing->view.dialog)
            SetWindowPos(existing->view.dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 1;
    }
    const int slot = freeSlot();
    if (slot < 0) {
        if (why)
            *why = "all " + std::to_string(kMaxHistograms) + " histograms are open";
        return 0;
    }
    followImages(&HistoClientProc);
    readLibrarySettings();
    HistoWindow* w = newRecord(slot, window);
    if (!w) {
        if (why)
            *why = "there is no memory for the histogram";
        return 0;
    }
    HistogramRecord& r = w->histo;
    {
        CkSetting s(mainWindow, kSection);
        r.spatialCalibration = s.GetInt("SCalib", 1) != 0;
        r.intensityCalibration = s.GetInt("ICalib", 1) != 0;
        const int model = s.GetInt("ColorMode", kColourRgb);
        r.colourModel = model >= kColourRgb && model <= kColourYiq ? model : kColourRgb;
    }
    r.displayMode = displayMode <= 2 ? static_cast<DisplayMode>(displayMode) : DisplayMode::Range;
    r.windowIndex = slot;
    if (const HistoFault f = InitHistogramRecord(r, image); f != HistoFault::None) {
        delete w;
        if (why)
            *why = HistoFaultText(f);
        return 0;
    }
    if (!CreateHistoGraph(*w)) {
        delete w;
        if (why)
            *why = "the histogram graph cannot be made";
        return 0;
    }
    recompute(*w);
    if (record)
        pfx::Record(mainWindow, "VtHstCreate()");
    place(slot, w);
    if (!CreateHistoWindow(*this, *w)) {
        close(w);
        if (why)
            *why = "the histogram window cannot be made";
        return 0;
    }
    TellCollector();
    return 1;
}

HistoFault HistoTask::recompute(HistoWindow& w)
{
    const HistoFault f = ComputeHistogram(w.histo);
    ComputeHistogramStats(w.histo);
    lastFault = f;
    if (f != HistoFault::None)
        std::fprintf(stderr, "Vistrel Prime: histogram: %s\n", HistoFaultText(f));
    RefreshHistoView(w);
    return f;
}

void HistoTask::close(HistoWindow* w)
{
    if (!w)
        return;
    if (endWithWindow(*w))
        return;
    writeSettings(*w);
    DestroyHistoGraph(*w);
    forget(w);
    delete w;
}

int HistoTask::ClientProc(HWND window, int, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    switch (event) {
    case WM_ENABLE:
        for (HistoWindow* w : m_table)
            if (w && w->view.dialog)
                EnableWindow(w->view.dialog, static_cast<BOOL>(wParam));
        return 0;
    case WM_MDIACTIVATE:
        if (reinterpret_cast<HWND>(lParam) == window) {
            m_current = -1;
            if (HistoWindow* w = forWindow(nullptr)) {
                m_current = w->slot;
                if (w->view.dialog)
                    SetWindowPos(w->view.dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
        }
        return 0;
    case kImageRedrawn:
        if (HistoWindow* w = forWindow(window); w && w->histo.autoUpdate) {
            m_current = w->slot;
            recompute(*w);
        }
        return 0;
    case TE_FRAME_CHANGED: {
        // The record names the window whose sequence now shows another
        // frame; its histogram is counted again, with or without auto
        // update.
        const HWND changed = lParam ? *reinterpret_cast<const HWND*>(lParam) : nullptr;
        const CORIMG image = changed ? pfx::WindowImage(MainWindow(), changed) : -1;
        if (image < 0) {
            MessageBeep(0xFFFFFFFF);
            return 0;
        }
        if (HistoWindow* w = forImage(image)) {
            m_current = w->slot;
            recompute(*w);
        }
        return 0;
    }
    default:
        answerCommonEvent(window, event, lParam, kHelpContext);
        return 0;
    }
}

// ---- The tool ----------------------------------------------------------------------------

int HistoTool::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    registerReport();
    registerCollector();
    if (call.code == -1)
        return 1;
    HistoTask* t = task(true);
    if (!t)
        return 0;
    std::string why;
    const int opened = t->open(entryDepth() <= 1 && !pfx::MacroRunning(call.mainWindow), &why);
    if (!opened && !why.empty() && entryDepth() <= 1)
        std::fprintf(stderr, "Vistrel Prime: histogram: %s\n", why.c_str());
    return opened;
}

} // namespace vthist

PFX_INTERFACE_FUNCTION(vthist::HistoTool)
PFX_CLIENT_PROC(HistoClientProc, vthist::HistoTool)
