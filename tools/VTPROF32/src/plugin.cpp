// The line profile tool's frame on the kit: the tool object and its task,
// which holds the table of profile records (one per image window), the
// current record of the macro commands, the settings of section
// "LineProfile", and the client procedure through which the tool follows
// the image windows and the program's events.
#include "prof.h"

#include "corimg.h"
#include "kspfx/kspfx.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <new>

// Opens, finds and closes the line profiles of the image windows, and turns the windows' messages
// into path edits, redraws and new samples. The menu entry gets the task and calls open(), which
// builds a record from the stored settings, gives it an image and usually a first path, and puts
// it in the table before making its window. From then on ClientProc() looks the record up through
// forWindow() and passes mouse and key events to the path editing functions. close() writes the
// record's settings back, so the next profile opened starts from those of the last one closed.
PFX_DECLARE_CLIENT_PROC(ProfileClientProc);

namespace vtprof {

namespace {

// The message an image window gets after its pixels changed, which the
// client procedure sees as the window's own.
constexpr UINT kImageRedrawn = 0x403;

// The visible part of `window`'s image: its client rectangle in image
// coordinates, clipped to the image.
RECT visibleRect(HWND mainWindow, HWND window, int width, int height)
{
    // Coordinates are inclusive, so the last column is width - 1. The whole image is the answer
    // unless the conversion below gives a usable rectangle.
    RECT visible {0, 0, width - 1, height - 1};
    RECT client {};
    if (window && GetClientRect(window, &client) && client.right > client.left && client.bottom > client.top) {
        POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
        // Preset to two equal points: if the request fills nothing in, the size test below fails
        // and the whole image stands.
        POINT image[2] = {{-1, -1}, {-1, -1}};
        PointListRequest conversion {window, image, corners, 2};
        pfx::Request(mainWindow, REQ_POINTS_TO_IMAGE, &conversion);
        if (image[1].x > image[0].x && image[1].y > image[0].y)
            visible = {std::max<LONG>(0, image[0].x), std::max<LONG>(0, image[0].y), image[1].x, image[1].y};
    }
    // A window larger than its image converts to corners past the last pixel. With a width of 512
    // a right edge of 700 becomes 511.
    visible.right = std::min<LONG>(visible.right, width - 1);
    visible.bottom = std::min<LONG>(visible.bottom, height - 1);
    return visible;
}

// a * b / c rounded to the nearest whole number for the non-negative a and positive c used here;
// the product is taken in 64 bits so that it cannot overflow. mulDiv(512, 3, 10) is (1536 + 5) /
// 10 = 154.
int mulDiv(int a, int b, int c)
{
    return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c);
}

} // namespace

ProfileTool& tool()
{
    return pfx::The<ProfileTool>();
}

// ---- The task ----------------------------------------------------------------------------

ProfileTask::ProfileTask(HWND mainWindow)
    : RecordTask(mainWindow, kSection)
{
}

ProfileTask::~ProfileTask()
{
    closeAll();
    UnregisterClient();
}

// A null window stands for the active image. Records are matched by image number and not by window
// handle, and the result is null when there is no image or no profile on it.
ProfileWindow* ProfileTask::forWindow(HWND window) const
{
    const int32_t image = window ? pfx::WindowImage(MainWindow(), window) : pfx::ActiveImage(MainWindow());
    if (image < 0)
        return nullptr;
    // Free slots are null and are passed over. One match is enough, since open() raises an
    // existing profile instead of making a second one for the same image.
    for (ProfileWindow* r : m_table)
        if (r && r->profile.image == image)
            return r;
    return nullptr;
}

void ProfileTask::readLibrarySettings()
{
    CkSetting s(MainWindow(), kSection);
    fileBits = static_cast<WORD>(s.GetInt("SaveHeader", 0));
    displayMode = static_cast<WORD>(s.GetInt("Display", 2));
    transferBits = static_cast<WORD>(s.GetInt("DDESaveHeader", 0));
}

// The keys here are the ones readLibrarySettings() and open() read; a key renamed in one place
// only would silently bring back its default.
void ProfileTask::writeSettings(const ProfileWindow& w)
{
    CkSetting s(MainWindow(), kSection);
    const ProfileRecord& r = w.profile;
    s.SetInt("SaveHeader", fileBits);
    s.SetInt("Display", displayMode);
    s.SetInt("DDESaveHeader", transferBits);
    s.SetInt("ProfileType", static_cast<int>(r.geometry));
    s.SetInt("SCalib", r.spatialCalibration ? 1 : 0);
    s.SetInt("ICalib", r.intensityCalibration ? 1 : 0);
    s.SetInt("ProfType", static_cast<int>(r.thickType));
    s.SetInt("ThickFunc", static_cast<int>(r.thickFunction));
    s.SetInt("ColorMode", r.colourModel);
    s.SetInt("FullScale", w.fullScale ? 1 : 0);
}

// Returns 1 when a profile is open for the active image, whether new or already there, and 0 on
// failure with the reason in `why` if the caller gave one. `record` asks for the macro statement.
int ProfileTask::open(bool record, std::string* why)
{
    const HWND mainWindow = MainWindow();
    const HWND window = pfx::ActiveWindow(mainWindow);
    const int32_t image = pfx::ActiveImage(mainWindow);
    if (image < 0 || !window) {
        if (why)
            *why = "no image window is active";
        return 0;
    }
    // An existing profile is only raised and made current: no settings are read and no statement
    // is recorded.
    if (ProfileWindow* existing = forWindow(nullptr)) {
        RaiseProfileWindow(*existing);
        m_current = existing->slot;
        return 1;
    }
    const int slot = freeSlot();
    if (slot < 0) {
        if (why)
            *why = "all " + std::to_string(kMaxProfiles) + " profiles are open";
        return 0;
    }
    followImages(&ProfileClientProc);
    readLibrarySettings();
    ProfileWindow* w = newRecord(slot, window);
    if (!w) {
        if (why)
            *why = "there is no memory for the profile";
        return 0;
    }
    w->displayMode = displayMode;
    ProfileRecord& r = w->profile;
    {
        CkSetting s(mainWindow, kSection);
        const int geometry = s.GetInt("ProfileType", static_cast<int>(ProfileGeometry::Line));
        // A stored number that matches no known geometry falls back to a line; the thick type and
        // thick function below fall back in the same way.
        r.geometry = geometry == static_cast<int>(ProfileGeometry::Circle) ? ProfileGeometry::Circle
            : geometry == static_cast<int>(ProfileGeometry::FreeForm)      ? ProfileGeometry::FreeForm
                                                                           : ProfileGeometry::Line;
        r.spatialCalibration = s.GetInt("SCalib", 1) != 0;
        r.intensityCalibration = s.GetInt("ICalib", 1) != 0;
        const int thick = s.GetInt("ProfType", 0);
        r.thickType = thick == 1 ? ThickType::Horizontal : thick == 2 ? ThickType::Vertical : ThickType::Normal;
        r.thickFunction = s.GetInt("ThickFunc", 3) == 4 ? ThickFunction::StdDev : ThickFunction::Average;
        r.colourModel = s.GetInt("ColorMode", 0);
        w->fullScale = s.GetInt("FullScale", 0) != 0;
    }
    // Up to place() the table does not hold the record, so each failure deletes it directly, after
    // destroying the graph if that was made.
    if (const ProfileFault f = SetProfileImage(r, image); f != ProfileFault::None) {
        delete w;
        if (why)
            *why = ProfileFaultText(f);
        return 0;
    }

    // The proposed line: the last path set in any profile when it lies in
    // the visible part of this image, else one from a tenth to three
    // tenths of that part.
    RECT line = remembered;
    const RECT visible = visibleRect(mainWindow, window, r.imageWidth, r.imageHeight);
    // A left edge of -1 marks the remembered line as unusable, which the next test picks up.
    if (line.right >= r.imageWidth || line.bottom >= r.imageHeight)
        line.left = -1;
    // Overlap is enough: a remembered line partly scrolled out of view is kept.
    if (line.left < 0 || visible.left >= line.right || line.left >= visible.right || visible.top >= line.bottom
        || line.top >= visible.bottom) {
        // The + 1 counts both inclusive edges. With 0..511 by 0..479 visible, cw is 512 and ch
        // 480, and the line runs from (51, 48) to (154, 144).
        const int cw = visible.right - visible.left + 1, ch = visible.bottom - visible.top + 1;
        line = {visible.left + mulDiv(cw, 1, 10), visible.top + mulDiv(ch, 1, 10), visible.left + mulDiv(cw, 3, 10),
            visible.top + mulDiv(ch, 3, 10)};
    }
    // A free-form profile has no vertices yet, so its graph and first samples wait for the double
    // click that completes the path.
    if (r.geometry != ProfileGeometry::FreeForm) {
        if (!CreateProfileGraph(*w)) {
            delete w;
            if (why)
                *why = "the profile's graph cannot be made";
            return 0;
        }
        if (const ProfileFault f = SetProfilePath(r, line, &remembered); f != ProfileFault::None) {
            DestroyProfileGraph(*w);
            delete w;
            if (why)
                *why = ProfileFaultText(f);
            return 0;
        }
        NameCurves(*w);
        recompute(*w);
    }
    if (record)
        pfx::Record(mainWindow, "VtProfCreate()");
    // From here the table holds the record, so a failure has to go through close(), which takes it
    // out before deleting it.
    place(slot, w);
    if (!CreateProfileWindow(*this, *w)) {
        close(w);
        if (why)
            *why = "the profile window cannot be made";
        return 0;
    }
    if (r.geometry != ProfileGeometry::FreeForm)
        DrawProfileOverlay(*w);
    else
        ShowDrawingPrompt(*w);
    return 1;
}

// The statistics are worked out again even when the sampling fails. The fault is both written to
// stderr and returned, so callers may ignore the result.
ProfileFault ProfileTask::recompute(ProfileWindow& w)
{
    const ProfileFault f = ComputeProfile(w.profile);
    ComputeProfileStats(w.profile);
    if (f != ProfileFault::None)
        std::fprintf(stderr, "Vistrel Prime: line profile: %s\n", ProfileFaultText(f));
    return f;
}

void ProfileTask::close(ProfileWindow* w)
{
    if (!w)
        return;
    // When endWithWindow() returns true, nothing more is done here and the record is not touched
    // again.
    if (endWithWindow(*w))
        return;
    writeSettings(*w);
    // Suppressed before the invalidation: the image window's repaint comes back through WM_PAINT,
    // which would otherwise draw the path again while the table still holds the record.
    w->overlay.suppressed = true;
    InvalidateProfileOverlay(*w);
    DestroyProfileGraph(*w);
    forget(w);
    delete w;
}

// Moves a path by (dx, dy) pixels, kept inside the image: the arrow keys.
void ProfileTask::movePath(ProfileWindow& w, int dx, int dy)
{
    // Does not sample again; that waits for the key's release, so a held key moves the path many
    // times for one new profile.
    MovePathByKey(*this, w, dx, dy);
}

int ProfileTask::ClientProc(HWND window, int, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    switch (event) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // The four arrow codes are consecutive (left, up, right, down), so one range test covers
        // them.
        if (wParam < VK_LEFT || wParam > VK_DOWN)
            return 0;
        ProfileWindow* w = forWindow(window);
        if (event == WM_KEYDOWN) {
            if (w) {
                const int step = (GetKeyState(VK_SHIFT) & 0x8000) ? 10 : 1;
                movePath(*w,
                    wParam == VK_LEFT        ? -step
                        : wParam == VK_RIGHT ? step
                                             : 0,
                    wParam == VK_UP         ? -step
                        : wParam == VK_DOWN ? step
                                            : 0);
            }
            return 1;
        }
        // FinishKeyMove() samples the path where it ended and records the move.
        if (w)
            FinishKeyMove(*this, *w);
        return 0;
    }
    case WM_PAINT:
        // After the image window painted itself: the path over it.
        if (flag == 1)
            if (ProfileWindow* w = forWindow(window))
                DrawProfileOverlay(*w);
        return 0;
    case WM_SETCURSOR: {
        ProfileWindow* w = forWindow(window);
        // No point is tested here: the cursor goes by the hit that the last mouse move left in the
        // record's edit state.
        return w ? PathSetCursor(*w) : 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: {
        // While suspended, mouse messages do not reach the path; arrow keys and cursor requests
        // are still handled.
        if (flag == 0 || mouseSuspended)
            return 0;
        ProfileWindow* w = forWindow(window);
        return w ? PathMouseMessage(*this, *w, event, wParam, lParam) : 0;
    }
    case WM_RBUTTONUP:
        // Ends the positioning prompt of a template run.
        SendMessage(MainWindow(), MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
        return 0;
    case TE_RELAY_A: {
        // The relayed event: its code in the first word, then its wParam
        // and lParam (for TE_DRAW_OVERLAY the device context).
        struct Relayed {
            // The order and widths of these fields must stay as the sender lays them out, because
            // lParam is read straight through this type. The last field is an LPARAM so that it
            // can hold a device context handle.
            LONG code;
            LONG wParam;
            LPARAM lParam;
        };
        const auto* relayed = reinterpret_cast<const Relayed*>(lParam);
        if (!relayed || static_cast<WORD>(relayed->code & 0xFFFF) != TE_DRAW_OVERLAY)
            return 0;
        if (ProfileWindow* w = forWindow(window); w && !w->overlay.suppressed)
            DrawProfileOverlayInto(*w, reinterpret_cast<HDC>(relayed->lParam));
        return 0;
    }
    case WM_MDIACTIVATE:
        // For this message lParam is the window being activated, so the window losing activation
        // changes nothing. The current record is cleared first and stays -1 when the new window
        // has no profile.
        if (reinterpret_cast<HWND>(lParam) == window) {
            m_current = -1;
            if (ProfileWindow* w = forWindow(window))
                m_current = w->slot;
        }
        return 0;
    case kImageRedrawn:
        if (ProfileWindow* w = forWindow(window); w && w->autoUpdate)
            recompute(*w);
        return 0;
    case TE_AOI_CHANGED:
        // Each event of this kind sets the flag anew: REQ_SET_AOI with a zero lParam suspends the
        // mouse, and any other combination lets it through again.
        mouseSuspended = wParam == REQ_SET_AOI && lParam == 0;
        return 0;
    case TE_FRAME_CHANGED: {
        // The record names the window whose sequence now shows another
        // frame; its image is asked anew.
        const HWND changed = lParam ? *reinterpret_cast<const HWND*>(lParam) : nullptr;
        ProfileWindow* w = changed ? forWindow(changed) : nullptr;
        // A free-form path still being drawn is left alone, as it is not yet a path to sample.
        if (w
            && (w->profile.geometry != ProfileGeometry::FreeForm
                || w->profile.freeFormState == FreeFormState::Complete)) {
            SetProfileImage(w->profile, pfx::WindowImage(MainWindow(), changed));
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

int ProfileTool::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    registerReport();
    // A code of -1 ends after the registration above, without asking for a task or opening a
    // profile.
    if (call.code == -1)
        return 1;
    ProfileTask* t = task(true);
    if (!t)
        return 0;
    std::string why;
    // The statement is recorded only for an outermost call with no macro running, so that playing
    // a macro does not record its own steps again.
    return t->open(entryDepth() <= 1 && !pfx::MacroRunning(call.mainWindow), &why);
}

} // namespace vtprof

PFX_INTERFACE_FUNCTION(vtprof::ProfileTool)
PFX_CLIENT_PROC(ProfileClientProc, vtprof::ProfileTool)
