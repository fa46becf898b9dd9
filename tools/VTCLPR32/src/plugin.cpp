// The caliper's tool object, task and entries: InterfaceFunction shows the
// caliper (code 1), MacroExecFunction serves the VtClpr commands through
// the generated table, the client procedure brings the main program's
// events to the task.  The task keeps the tool's settings under "Caliper"
// and one state per image, attached to the image under tag -885.
#include "clpr.h"
#include "pixelview.h"
#include "window.h"

#include "corimg.h"
#include "kspfx/macroargs.h"
#include "opxcal.h"
#include "vtclpr32_macro.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/settings.h"

#include <ksovr50.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>
#include <iterator>
#include <new>
#include <string>

// Runs the caliper as one task bound to the main window. Menu calls, commands and events reach it
// through CaliperTool::task; the first two start it when needed, events only find it. ClientProc
// stores the event's window, slot and flag in the task before OnTaskMessage acts, and eventState
// and eventOverlay go from that window to the image's state. m_states owns the states, and stateOf
// checks them against the tag on the image. refreshAll turns outlines into paths, profiles, edges
// and markers. close saves the settings and takes the task down, once only.
PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

extern "C" int vtsysIsHeadless(void);

namespace clpr {

// Each value already in s is the default for its key, so the caller's settings stay where nothing
// is stored. The keys have to match those of WriteSettings.
void ReadSettings(HWND app, CaliperSettings& s)
{
    const CkSetting setting(app, kSection);
    s.smoothing = setting.GetInt("Smoothing", s.smoothing);
    s.thickness = setting.GetInt("Thickness", s.thickness);
    s.applyICal = setting.GetInt("ApplyICal", s.applyICal);
    s.applySCal = setting.GetInt("ApplySCal", s.applySCal);
    s.autoScale = setting.GetInt("AutoScale", s.autoScale);
    const std::string label = setting.GetString("Label", s.nextLabel.c_str());
    // The next label has to be one capital letter: a stored C is kept, while an empty text, AB or
    // a lower case c all turn into A.
    const bool letter = label.size() == 1 && label[0] >= 'A' && label[0] <= 'Z';
    s.nextLabel.assign(1, letter ? label[0] : 'A');
    s.defaultColor = static_cast<uint32_t>(setting.GetInt("Color", static_cast<int>(s.defaultColor)));
    s.precision = setting.GetInt("Precision", s.precision);
    s.showLabel = setting.GetInt("ShowLabel", s.showLabel);
    s.showNumber = setting.GetInt("ShowNumber", s.showNumber);
    s.loadAsTemplate = setting.GetInt("LoadAsTemplate", s.loadAsTemplate);
}

void WriteSettings(HWND app, const CaliperSettings& s)
{
    CkSetting setting(app, kSection);
    setting.SetInt("Smoothing", s.smoothing);
    setting.SetInt("Thickness", s.thickness);
    setting.SetInt("ApplyICal", s.applyICal);
    setting.SetInt("ApplySCal", s.applySCal);
    setting.SetInt("AutoScale", s.autoScale);
    setting.SetString("Label", s.nextLabel.c_str());
    setting.SetInt("Color", static_cast<int>(s.defaultColor));
    setting.SetInt("Precision", s.precision);
    setting.SetInt("ShowLabel", s.showLabel);
    setting.SetInt("ShowNumber", s.showNumber);
    setting.SetInt("LoadAsTemplate", s.loadAsTemplate);
}

LONG Refuse(const char* command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(command, code, why);
}

// ---- The task ----

namespace {

// The settings files' first folder: at most 260 characters.
constexpr size_t kFolderLength = 260;

// The record of tool event 2019, directly or relayed in event 2012: the
// 16-bit event, its wParam, the device context.
struct DrawRecord {
    // The sender's memory is read through this struct, so the order and types of the fields are
    // fixed. Only the low 16 bits of code name the event: 0x107E3 still counts as 2019, which is
    // 0x7E3.
    LONG code;
    LONG wParam;
    HDC dc;
};

// Drawing flags of the overlay: on the window after the program painted
// it, into a device context the program gives (its printing, its copies).
constexpr UINT kDrawOnWindow = 1;
constexpr UINT kDrawIntoContext = 2;

// The image window's redraw message.
constexpr UINT kWindowRedrawn = 1027;
// The program's idle update of the tools' windows.
constexpr UINT kIdleUpdate = 867;
// The caliper's help topic.
constexpr int kHelpContext = 30;

} // namespace

CaliperTask::CaliperTask(HWND app)
    : CkPluginTask(app, kSection)
{
    RegisterClient(CLIENT_TYPE_FOLLOWS, &Task1ClientProc);
    ReadSettings(app, *this);
    // The program copies its user data folder into the buffer it is given.
    char dataFolder[REQ_TEXT_BUFFER_SIZE] = {};
    pfx::Request(app, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(dataFolder));
    // A folder that fills the buffer could arrive without an end; the last byte is set so that it
    // can be read as a string.
    dataFolder[sizeof dataFolder - 1] = '\0';
    settingsFolder = CkSetting(app, kSection).GetString("SettingsFolder", dataFolder);
    if (settingsFolder.size() > kFolderLength)
        settingsFolder.resize(kFolderLength);
    commaDecimal = IsCommaDecimalPt(app) != 0;
}

CaliperTask::~CaliperTask()
{
    close();
}

void CaliperTask::close()
{
    // Program exit and the destructor can both come here. The flag is set before the teardown
    // starts, so a call made from within it returns at once as well.
    if (m_closed)
        return;
    m_closed = true;
    // The window goes first, while the states its pages may still read exist, and before the
    // settings are written, so that any setting the closing pages put into the task is saved too.
    DestroyCaliperWindow(*this);
    WriteSettings(MainWindow(), *this);
    CkSetting(MainWindow(), kSection).SetString("SettingsFolder", settingsFolder.c_str());
    // dropState erases the entry it is given, which would break a running iterator, so the first
    // entry is taken anew until none is left.
    while (!m_states.empty())
        dropState(m_states.begin()->first);
    UnregisterClient();
}

BOOL CaliperTask::OnShowTaskDlg(BOOL show)
{
    RecordUnlessMacro(*this, "VtClprShow(" + std::to_string(show ? 1 : 0) + ")");
    if (!show) {
        ShowWindowPage(*this, -1);
        return TRUE;
    }
    // shownPage counts from 1, with 0 for none yet: 3 opens page 2. With 0 the window's present
    // page is taken, and a negative answer is raised to 0.
    const int page = shownPage > 0 ? shownPage - 1 : std::max(WindowPage(*this), 0);
    ShowWindowPage(*this, page);
    // A macro run without a screen keeps the page for a window made later.
    return WindowOf(*this, false) || (vtsysIsHeadless() && pfx::MacroRunning(MainWindow())) ? TRUE : FALSE;
}

int CaliperTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    m_eventWindow = window;
    eventSlot = slot;
    eventFlag = flag;
    // Cleared for each event, or the answer left by an earlier one would be returned for this one.
    eventResult = 0;
    if (event == WM_COMMAND) {
        // The caliper's item of the image window's context menu.
        if (LOWORD(wParam) != kCmdMoveToBack)
            return 0;
        // The image of the event's window comes first; the active image serves when that one has
        // no overlay. The command counts as handled, 1, even when neither has one.
        CaliperImageState* state = eventState();
        if (!state || !state->overlay)
            state = activeState(false);
        if (state && state->overlay)
            state->overlay->MoveToBack();
        return 1;
    }
    const LRESULT handled = OnTaskMessage(event, wParam, lParam);
    if (event == TE_APP_EXIT)
        return 0;
    // A result a handler left in eventResult goes before its return value: 5 there and 0 returned
    // gives 5.
    return static_cast<int>(eventResult != 0 ? eventResult : handled);
}

CaliperImageState* CaliperTask::eventState()
{
    // No state is made here. The calibration is read anew at each call, since it may have changed
    // on the image since the last event.
    CaliperImageState* state = stateOf(pfx::WindowImage(MainWindow(), EventWindow()), false);
    if (state)
        calibrationOf(state->image, state->calScale, state->calOrigin);
    return state;
}

CkGraphOverlay* CaliperTask::eventOverlay()
{
    // While the caliper is hidden there is no overlay to work with, so painting and cursor
    // handling stop with it.
    if (!WindowVisible(*this))
        return nullptr;
    CaliperImageState* state = eventState();
    if (!state || !state->overlay)
        return nullptr;
    state->overlay->SetZoom(pfx::WindowZoomPercent(MainWindow(), EventWindow()), TRUE);
    return state->overlay;
}

void CaliperTask::calibrationOf(CORIMG image, std::array<float, 2>& scale, std::array<float, 2>& origin) const
{
    // Set before the first way out, so an image without calibration, or with calibration turned
    // off, gets scale 1 and origin 0.
    scale = {1, 1};
    origin = {0, 0};
    if (image < 0 || !applySCal)
        return;
    const OPXCAL calibration = OpxCalGetSpatial(image);
    if (!calibration)
        return;
    for (int axis = 0; axis < 2; ++axis) {
        const double perUnit = OpxCalSpatialValue(calibration, OPXCAL_SP_PIXELS_PER_UNIT, axis);
        // A scale that is no number of pixels would make every path
        // point infinite: the image is taken as uncalibrated on that axis.
        if (std::isfinite(perUnit) && perUnit > 0)
            scale[static_cast<size_t>(axis)] = static_cast<float>(perUnit);
        const double at = OpxCalSpatialValue(calibration, OPXCAL_SP_ORIGIN, axis);
        if (std::isfinite(at))
            origin[static_cast<size_t>(axis)] = static_cast<float>(at);
    }
}

namespace {

void drawOverlay(CaliperTask& task, HDC dc, UINT flags)
{
    if (!dc)
        return;
    if (CkGraphOverlay* overlay = task.eventOverlay())
        overlay->Draw(dc, flags);
}

} // namespace

LRESULT CaliperTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = EventWindow();
    switch (message) {
    case WM_ENABLE:
        if (HWND own = WindowOf(*this, false))
            EnableWindow(own, wParam ? TRUE : FALSE);
        return 0;
    case WM_MDIACTIVATE: {
        // lParam names the window becoming active, so the same message serves both sides: for the
        // window losing it the comparison fails and the other branch runs.
        const bool activating = reinterpret_cast<HWND>(lParam) == window;
        if (activating) {
            CaliperImageState* state = eventState();
            const CORIMG image = pfx::WindowImage(MainWindow(), window);
            // A mouse tool chosen goes on on the image now active.
            if ((!state || !state->overlay) && currentTool != -1 && WindowVisible(*this))
                state = stateOf(image, true);
            // With no tool chosen an overlay already there is used but none is made, so merely
            // looking through images adds no overlays to them.
            CkGraphOverlay* overlay = state ? overlayOf(*state, window, currentTool != -1) : nullptr;
            if (overlay)
                overlay->OnActivateView(TRUE);
            if (WindowOf(*this, false))
                WindowRebuildAll(*this);
        } else if (CaliperImageState* state = eventState(); state && state->overlay) {
            state->overlay->OnActivateView(FALSE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
        return RouteImageInput(*this, message, wParam, lParam);
    case WM_RBUTTONUP:
        return 0;
    case WM_NOTIFY:
        return OverlayNotification(*this, lParam);
    case WM_SETCURSOR: {
        CkGraphOverlay* overlay = eventOverlay();
        return overlay && overlay->OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam)) ? 1 : 0;
    }
    case WM_PAINT:
        if (eventFlag == 1 && window) {
            if (CkGraphOverlay* overlay = eventOverlay()) {
                // GetDC and not BeginPaint: this draws on top of a window that the main program
                // paints, and BeginPaint would take its update region away.
                if (HDC dc = GetDC(window)) {
                    overlay->Draw(dc, kDrawOnWindow);
                    ReleaseDC(window, dc);
                }
            }
        }
        return 0;
    // The closing image is still counted here, so a count of 1 means it is the last one.
    case TE_IMAGE_CLOSED:
        // The last image closing puts the caliper away.
        if (pfx::ImageWindowCount(MainWindow()) == 1)
            OnShowTaskDlg(FALSE);
        dropState(pfx::WindowImage(MainWindow(), window));
        if (WindowOf(*this, false))
            WindowRefreshAll(*this, true);
        return 0;
    case TE_APP_EXIT:
        close();
        return 0;
    case kWindowRedrawn:
    case TE_FRAME_CHANGED: {
        CaliperImageState* state = eventState();
        if (state && state->overlay && WindowOf(*this, false))
            WindowRefreshAll(*this, true);
        return 0;
    }
    case TE_RELAY_A: {
        const auto* relayed = reinterpret_cast<const DrawRecord*>(lParam);
        if (relayed && static_cast<uint16_t>(relayed->code) == TE_DRAW_OVERLAY)
            drawOverlay(*this, relayed->dc, kDrawIntoContext);
        return 0;
    }
    case TE_DRAW_OVERLAY:
        if (const auto* draw = reinterpret_cast<const DrawRecord*>(lParam))
            drawOverlay(*this, draw->dc, kDrawIntoContext);
        return 0;
    case TE_DOC_FILE_IO:
        return 0;
    case kIdleUpdate:
        if (WindowOf(*this, false))
            UpdateToolbar(*this);
        return 0;
    case TE_IMAGE_CHANGED:
        // Another tool took the images: the caliper's mouse tool is
        // dropped, unless the caliper's own choice brought the change.
        if (WindowOf(*this, false) && !switchingTool && currentTool != -1) {
            CaliperImageState* state = activeState(false);
            if (state && state->overlay) {
                state->overlay->SetToolUnknown();
                currentTool = -1;
                UpdateToolbar(*this);
            }
        }
        return 0;
    case TE_CLOSE_TOOLS:
        OnShowTaskDlg(FALSE);
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpContext);
        return 0;
    default:
        return DefTaskProc(message, wParam, lParam);
    }
}

CaliperImageState* CaliperTask::stateOf(CORIMG image, bool create)
{
    if (image < 0)
        return nullptr;
    // A state from the map counts only while its image still carries this very pointer under the
    // tag. The size is checked first, since CorImgGetData writes into a single pointer and a
    // longer block would run over it.
    const auto known = m_states.find(image);
    LONG size = 0;
    void* pointer = nullptr;
    const bool tagged = CorImgGetDataSize(image, kImageStateTag, &size) == 0 && size == static_cast<LONG>(sizeof(void*))
        && CorImgGetData(image, kImageStateTag, &pointer) == 0;
    if (known != m_states.end() && tagged && pointer == known->second.get())
        return known->second.get();
    if (known != m_states.end())
        m_states.erase(known); // the image lost its tag: a new state
    if (!create)
        return nullptr;
    auto state = std::unique_ptr<CaliperImageState>(new (std::nothrow) CaliperImageState);
    if (!state)
        return nullptr;
    state->image = image;
    state->kernel = GaussianKernel(smoothing);
    pointer = state.get();
    // What is stored on the image is the address itself, hence &pointer. Tagging comes before the
    // map entry: if it fails, the unique_ptr frees the state and the map is unchanged.
    if (CorImgSetLocalData(image, &pointer, static_cast<LONG>(sizeof pointer), kImageStateTag, -1) != 0)
        return nullptr;
    return m_states.emplace(image, std::move(state)).first->second.get();
}

CaliperImageState* CaliperTask::activeState(bool create)
{
    return stateOf(pfx::ActiveImage(MainWindow()), create);
}

void CaliperTask::dropState(CORIMG image)
{
    const auto it = m_states.find(image);
    if (it == m_states.end())
        return;
    // Known no more before its overlay goes: the overlay's last notices find
    // no state.
    const std::unique_ptr<CaliperImageState> state = std::move(it->second);
    m_states.erase(it);
    CorImgDeleteData(image, kImageStateTag);
    state->samplers.clear(); // their outlines go with the overlay
    state->selectedObject = nullptr;
    // exchange clears the member before the delete runs, so code reached from the overlay's
    // destructor sees no overlay.
    delete std::exchange(state->overlay, nullptr);
}

// The vertices of a sampler's outline (image pixels).
std::vector<PointI> VerticesOf(const Sampler& sampler)
{
    std::vector<PointI> out;
    CkGraphObj* o = sampler.outline;
    if (!o)
        return out;
    // shape tells which class outline points to, and the two have to agree for the cast to hold. A
    // polyline gives each of its vertices, the other shapes two points.
    if (sampler.shape == kToolPolyline) {
        for (const CPoint& p : static_cast<CkGraphObjPoly*>(o)->GetVertices())
            out.push_back({p.x, p.y});
    } else if (sampler.isCircle()) {
        // The circle is given by opposite corners of its box: a box from 10, 10 to 50, 50 stands
        // for centre 30, 30 and radius 20.
        const CRect r = o->GetBoundRect();
        out.push_back({r.left, r.top});
        out.push_back({r.right, r.bottom});
    } else {
        const CPoint a = o->GetHandlePoint(1);
        const CPoint b = o->GetHandlePoint(2);
        out.push_back({a.x, a.y});
        out.push_back({b.x, b.y});
    }
    return out;
}

namespace {

void setLabel(CkGraphObj* object, COLORREF colour, int height)
{
    if (!object)
        return;
    if (CkGraphObjText* label = object->GetLabelObj()) {
        label->SetTextColor(colour);
        label->SetRectStyle(3);
        LOGFONT font {};
        // The present font is read and put back with only its height changed, so face and weight
        // stay. A negative height is the height of the characters, not of the line.
        label->GetLogfont(font);
        font.lfHeight = height;
        label->SetLogfont(font);
    }
}

} // namespace

CkGraphOverlay* CaliperTask::overlayOf(CaliperImageState& state, HWND window, bool create)
{
    // An overlay once made is returned whatever create says, so the defaults below are set up only
    // when it is made.
    if (state.overlay || !create || !window)
        return state.overlay;
    auto* overlay = new (std::nothrow) CkGraphOverlay(kOverlayKind, nullptr);
    if (!overlay)
        return nullptr;
    overlay->SetAllowEmpty(TRUE);
    overlay->SetSelectMode(static_cast<tagSELECTMODE>(1));
    overlay->SetPropSheetTitle("ｷｬﾘﾊﾟｰﾃﾞｨﾃｸｼｮﾝﾌﾟﾛﾊﾟﾃｨ");
    // The main program converts between the window and the image, a size
    // (flag 0x2000) as the distance from the origin.
    overlay->OnInitialUpdate(window, &ImageWindowPointConvert);
    overlay->SetZoom(pfx::WindowZoomPercent(MainWindow(), window), FALSE);
    overlay->OnActivateView(TRUE);
    constexpr COLORREF kYellow = 0xFFFF;
    if (CkGraphObj* any = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObj), -1)) {
        any->SetPenColor(kYellow);
        any->SetRectStyle(0);
        any->SetBrushColor(0x00FF00);
        any->ModifyStyle(0x800, 0x1000000);
        setLabel(any, kYellow, -16);
    }
    if (CkGraphObj* poly = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjPoly), kToolPolyline))
        poly->ModifyStyle(0x402, 0x1000000);
    if (CkGraphObj* line = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), kToolLine))
        line->ModifyStyle(0, 0x1000000);
    if (CkGraphObj* marker = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), kToolMarker)) {
        marker->ModifyStyle(0x3100, 0x4000000);
        marker->SetLineEnding(0, 0);
        marker->SetLineEnding(1, 0);
        marker->SetZoomFlag(FALSE);
        setLabel(marker, kYellow, -12);
        if (CkGraphObjText* label = marker->GetLabelObj()) {
            label->SetBoolParam(2, TRUE);
            label->SetBoolParam(3, TRUE);
        }
    }
    if (auto* ellipse = static_cast<CkGraphObjEllipse*>(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjEllipse), -1))) {
        ellipse->SetSquare(TRUE);
        ellipse->ModifyStyle(0, 0x1000000);
    }
    if (CkGraphObj* arrow = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjPoly), 1)) {
        arrow->ModifyStyle(0x2402, 0x10000000);
        arrow->SetLineEnding(0, 0);
        arrow->SetLineEnding(1, 0);
        arrow->SetZoomFlag(FALSE);
    }
    if (auto* text = static_cast<CkGraphObjText*>(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), 0))) {
        text->SetRectStyle(3);
        text->SetTextColor(kYellow);
        text->SetBoolParam(1, FALSE);
        text->SetBoolParam(3, TRUE);
        text->SetZoomFlag(FALSE);
    }
    state.overlay = overlay;
    return overlay;
}

void CaliperTask::refreshAll(bool currentOnly)
{
    CaliperImageState* state = activeState(false);
    if (currentOnly)
        ++currentEvaluations;
    else
        ++evaluations;
    if (!state)
        return;
    // smoothing may have changed since the state was made, so the kernel is worked out again
    // before any profile is read.
    state->kernel = GaussianKernel(smoothing);
    // The frame the edges are found on, as the data set reports it.
    LONG frame = 0;
    if (CorImgControl(state->image, COR_CTL_CURRENT_FRAME, 0, 0, &frame) == 0)
        state->evaluatedFrame = static_cast<int>(frame);
    // One view serves all samplers and keeps the image's area open until this method returns. For
    // an image that cannot be read the view is empty, and ReadProfile gets it like that.
    const PixelView pixels(state->image);
    // Scale 1 and origin 0 on both axes change nothing and count as uncalibrated; a scale of 2 on
    // one axis is enough to make it calibrated.
    const bool calibrated = applySCal != 0
        && (state->calScale[0] != 1 || state->calScale[1] != 1 || state->calOrigin[0] != 0 || state->calOrigin[1] != 0);
    std::vector<PointF> vertices;
    for (const auto& sampler : state->samplers) {
        if (currentOnly && sampler->outline != state->selectedObject)
            continue;
        // The path follows the outline as it is now.
        vertices.clear();
        for (const PointI& p : VerticesOf(*sampler))
            vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
        // The order matters: ReadProfile is given no vertices and FindAllEdges no pixels, so each
        // works from what the step before left in the sampler.
        BuildPath(*sampler, vertices, calibrated);
        ReadProfile(*sampler, pixels.view, *this);
        FindAllEdges(*sampler, *this);
    }
    BuildMarkers(*this, *state, currentOnly);
}

// ---- The tool object ----

CaliperTool::~CaliperTool()
{
    dropTask();
}

CaliperTask* CaliperTool::task(bool create)
{
    // A task of a main window that is gone serves nothing any more.
    if (m_task.get() && !IsWindow(m_task.get()->MainWindow()))
        dropTask();
    // Without a main window there is nothing to bind a task to, so task(true) can still return
    // null and callers have to test it.
    if (!m_task.get() && create && MainWindow()) {
        Start();
        // The report object is offered once the tool works, and the data
        // set as its detectors and measurements stand.
        if (CaliperTask* made = m_task.make(MainWindow())) {
            RegisterReportObject(*made);
            UpdateCollectorRegistration(*made);
        }
    }
    return m_task.get();
}

void CaliperTool::dropTask()
{
    // release empties m_task first, so a call that comes back here during close finds no task and
    // does not delete it twice. Deleting null does nothing.
    CaliperTask* t = m_task.release();
    if (t)
        t->close();
    delete t;
}

CaliperTool& Tool()
{
    return pfx::The<CaliperTool>();
}

int CaliperTool::menu(const pfx::MenuCall& call)
{
    SetHost(call.mainWindow, call.progress);
    if (call.code == -1)
        return 0;
    if (call.code != 1)
        return -1;
    CaliperTask* t = task(true);
    if (!t)
        return -1;
    t->OnShowTaskDlg(TRUE);
    return 0;
}

LONG CaliperTool::beginCommand(const MacroCall& call)
{
    if (call.mainWindow)
        SetHost(call.mainWindow, Progress());
    CaliperTask* t = task(true);
    if (!t)
        return Refuse("VTCLPR32", kNoMemory, "the caliper could not be started");
    // On a screen the commands work on the window, made hidden at first.
    WindowOf(*t, true);
    // Before any argument is looked at.
    if (!pfx::ActiveWindow(call.mainWindow)) {
        return Refuse(pfx::CommandName(vtclpr32::kMacroExecFunctionHandlers, call.command, "VTCLPR32"), kNoImage,
            "no image window is open");
    }
    return 0;
}

int CaliperTool::event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // task(false): an event must not start a caliper that nobody has opened. The callback gives
    // TaskEvent the means to drop the task through this object, which owns it.
    return pfx::TaskEvent(task(false), window, slot, flag, event, wParam, lParam, [this] { dropTask(); });
}

} // namespace clpr

// The macros route the outside calls to the tool: menu calls, commands and the client procedure,
// whose name has to agree with its declaration at the top and with the one the task registers.
PFX_INTERFACE_FUNCTION(clpr::CaliperTool)
PFX_MACRO_ENTRY(MacroExecFunction, clpr::CaliperTool, vtclpr32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(Task1ClientProc, clpr::CaliperTool)
