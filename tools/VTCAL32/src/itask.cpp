// The intensity calibration task: its lists and operations, its setting,
// and the client procedure's events of the image windows.
#include "itask.h"

#include "icaldlg.h"
#include "icalfile.h"
#include "icallevel.h"
#include "steptablet.h"

#include "corimg.h"
#include "kspfx/host.h"
#include "kspfx/tool.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>

// Keeps the program's intensity calibrations as handles in shared lists: all of them, the
// references, the current one and one system calibration per image class. Values are read from and
// written to the calibration library through one attribute call, so the task holds little more
// than handles and the active image's type and range. Window events enter at ClientProc and pass
// to OnTaskMessage and onActivate, which make the activated image's calibration current.
// Operations change the library or the lists first, then broadcast the change to other tools or
// refresh the dialog where needed.
PFX_DECLARE_CLIENT_PROC(Task2ClientProc);

namespace vtcal {
namespace {

constexpr const char* kSection = "Calibration";
constexpr const char* kNamePattern = "輝度較正 %d";
constexpr const char* kNamesFull = "INTENSITY CALIBRATION NAME SPACE FULL";
constexpr const char* kDensityUnit = "OD";
// The comment recorded between the two ways of setting a system
// calibration.
constexpr const char* kSystemComment = "' ｼｽﾃﾑ基準較正設定の別方法";

template<typename T> bool contains(const std::vector<T>& v, const T& x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Single path to the library's attributes. The data pointer serves both reads and writes,
// depending on the code, which is why callers cast away const when they set text. Callers treat 0
// as success.
int attr(CalHandle cal, int code, LONG p1, void* data)
{
    return OpxCalIntensityAttr(toOpx(cal), code, p1, 0, data);
}

std::string text(CalHandle cal, int code)
{
    // Zero filling leaves a valid empty string in the buffer before the library writes to it.
    char out[OPXCAL_TEXT_SIZE] = {};
    if (attr(cal, code, 0, out) != 0)
        return {};
    return out;
}

} // namespace

// Maps an image type to its index in m_system. Colour types share the slot of the gray type with
// the same depth, so IMC_RGB48 gives 2 like IMC_GRAY16. A type not listed here, including an
// unknown one, falls to slot 0.
int ClassSlot(int imageType)
{
    switch (imageType) {
    case IMC_GRAY12:
    case IMC_RGB36:
        return 1;
    case IMC_GRAY16:
    case IMC_RGB48:
        return 2;
    case IMC_FLOAT:
        return 3;
    default:
        return 0;
    }
}

const char* ClassConstant(int slot)
{
    // The order must match the slot numbers ClassSlot returns, because these names are written
    // into recorded macro calls.
    static constexpr const char* kNames[kClassSlots] = {"IMC_GRAY", "IMC_GRAY12", "IMC_GRAY16", "IMC_FLOAT"};
    return slot >= 0 && slot < kClassSlots ? kNames[slot] : kNames[0];
}

IntensityCalTask::IntensityCalTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kSection)
    , m_settings(mainWindow, kSection)
{
    RegisterClient(CLIENT_TYPE_FOLLOWS, &Task2ClientProc);
    m_referenceOnly = m_settings.GetInt("ICalRefOnly", 1);
}

IntensityCalTask::~IntensityCalTask()
{
    StepTabletDestroy();
    ICalDialogDestroy(*this);
    UnregisterClient();
}

BOOL IntensityCalTask::OnShowTaskDlg(BOOL show)
{
    ICalDialogShow(*this, show ? 1 : 0);
    return TRUE;
}

// ---- Lists and values ----

CalHandle IntensityCalTask::system(int slot) const
{
    return slot >= 0 && slot < kClassSlots ? m_system[slot] : 0;
}

// A handle counts as live when the library can answer a type query for it; the type itself is
// discarded. Zero is rejected before the library is called.
bool IntensityCalTask::live(CalHandle cal)
{
    SHORT type = 0;
    return cal != 0 && attr(cal, OPXCAL_IN_TYPE, 0, &type) == 0;
}

std::string IntensityCalTask::name(CalHandle cal)
{
    return text(cal, OPXCAL_IN_NAME);
}

std::string IntensityCalTask::unit(CalHandle cal)
{
    return text(cal, OPXCAL_IN_UNIT);
}

// The result starts at 0, so a query that fails without writing reads as 0, and a caller can't
// tell this from a stored 0.
int IntensityCalTask::shortValue(CalHandle cal, int code)
{
    SHORT v = 0;
    attr(cal, code, 0, &v);
    return v;
}

int IntensityCalTask::type(CalHandle cal)
{
    return shortValue(cal, OPXCAL_IN_TYPE);
}

int IntensityCalTask::pointCount(CalHandle cal)
{
    return shortValue(cal, OPXCAL_IN_POINT_COUNT);
}

double IntensityCalTask::value(CalHandle cal, int code)
{
    double v = 0.0;
    attr(cal, code, 0, &v);
    return v;
}

// Copies a calibration's values into v. A handle that isn't live returns false and leaves v
// untouched.
bool IntensityCalTask::read(CalHandle cal, IntensityValues& v)
{
    if (!live(cal))
        return false;
    v.name = name(cal);
    v.unit = unit(cal);
    v.type = type(cal);
    v.low = value(cal, OPXCAL_IN_LOW);
    v.high = value(cal, OPXCAL_IN_HIGH);
    v.black = value(cal, OPXCAL_IN_BLACK);
    v.incident = value(cal, OPXCAL_IN_INCIDENT);
    // The count travels through a signed 16-bit value, so the cast restores large counts: 40000
    // arrives as -25536 and becomes 40000 again.
    v.samples = static_cast<uint16_t>(shortValue(cal, OPXCAL_IN_SAMPLE_COUNT));
    v.fitMode = shortValue(cal, OPXCAL_IN_FIT);
    v.flags = shortValue(cal, OPXCAL_IN_FLAGS);
    v.imageClass = shortValue(cal, OPXCAL_IN_CLASS);
    const int n = pointCount(cal);
    // Each point takes two doubles, so 3 points need 6 elements. The vector must have its full
    // size before the library fills it, and a negative count gives an empty one.
    v.points.assign(static_cast<size_t>(2 * std::max(n, 0)), 0.0);
    if (n > 0)
        attr(cal, OPXCAL_IN_POINTS, 0, v.points.data());
    return true;
}

void IntensityCalTask::setImage(int type, double low, double high)
{
    m_imageType = type;
    m_imageRange[0] = low;
    m_imageRange[1] = high;
}

void IntensityCalTask::setCurrent(CalHandle cal)
{
    m_current = cal;
    ICalDialogRefresh(*this);
}

void IntensityCalTask::setReferenceOnly(int on)
{
    m_referenceOnly = on;
    m_settings.SetInt("ICalRefOnly", on);
    ICalDialogRefreshList(*this);
}

// Broadcasts a change to the other tools: what tells them the kind of change, and lParam carries
// its detail, such as the window for an image calibration.
void IntensityCalTask::announce(int what, LPARAM lParam) const
{
    BroadcastRequest record {static_cast<int16_t>(TE_ACTIVE_INFO_CHANGED), static_cast<WPARAM>(what), lParam};
    pfx::Request(MainWindow(), REQ_BROADCAST, &record);
}

// ---- Operations ----

CalHandle IntensityCalTask::create()
{
    const CalHandle cal = fromOpx(OpxCalCreateIntensity());
    if (cal == 0)
        return 0;
    // The name is chosen before the new handle joins m_list.
    const std::string chosen = freeName(&IntensityCalTask::name, kNamePattern, kNamesFull);
    attr(cal, OPXCAL_IN_SET_NAME, 0, const_cast<char*>(chosen.c_str()));
    attr(cal, OPXCAL_IN_SET_TYPE, kFreeCurve, nullptr);
    attr(cal, OPXCAL_IN_SET_UNIT, 0, const_cast<char*>(m_defaultUnit.c_str()));
    m_list.push_back(cal);
    setCurrent(cal);
    ICalDialogRefreshList(*this);
    return cal;
}

CalHandle IntensityCalTask::findByName(const std::string& wanted) const
{
    for (CalHandle c : m_list)
        if (name(c) == wanted)
            return c;
    return 0;
}

// Resets the current calibration to a straight line over the active image's range. Returns -6,
// with nothing changed, when there is no current calibration or the image type isn't handled.
LONG IntensityCalTask::reset()
{
    if (m_current == 0)
        return -6;
    int samples = 0;
    switch (m_imageType) {
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_RGB:
        samples = 256;
        break;
    case IMC_GRAY12:
    case IMC_FLOAT:
    case IMC_GRAY16:
    case IMC_RGB36:
    case IMC_RGB48:
        samples = 4096;
        break;
    default:
        return -6;
    }
    double low = m_imageRange[0];
    double high = m_imageRange[1];
    attr(m_current, OPXCAL_IN_SET_SAMPLE_COUNT, samples, nullptr);
    attr(m_current, OPXCAL_IN_SET_LOW, 0, &low);
    attr(m_current, OPXCAL_IN_SET_HIGH, 0, &high);
    // Two x, y pairs map each end of the range to itself: a range of 0 to 255 gives (0, 0) and
    // (255, 255). The 2 passed below counts points, not doubles.
    double points[4] = {low, low, high, high};
    attr(m_current, OPXCAL_IN_SET_POINTS, 2, points);
    attr(m_current, OPXCAL_IN_SET_BLACK, 0, &low);
    attr(m_current, OPXCAL_IN_SET_INCIDENT, 0, &high);
    ICalDialogRefresh(*this);
    return 0;
}

// Removes every use of the handle before freeing it, since lists, system slots and images would
// otherwise keep a dangling handle. Passing refresh as false lets a caller skip the dialog
// updates.
void IntensityCalTask::destroy(CalHandle cal, bool refresh)
{
    if (cal == 0)
        return;
    if (m_current == cal)
        m_current = 0;
    for (CalHandle& s : m_system)
        if (s == cal)
            s = 0;
    std::erase(m_list, cal);
    if (contains(m_references, cal)) {
        // Must come before the save, so that the reference file is written without this
        // calibration.
        std::erase(m_references, cal);
        announce(kAnnounceReferences);
        ICalSaveReferenceFile(*this);
    }
    // Open images that use the calibration are detached first, and each such window is announced
    // so that other tools can update.
    for (const pfx::ImageWindow& w : pfx::ImageWindows(MainWindow())) {
        if (w.image >= 0 && fromOpx(OpxCalGetIntensity(w.image)) == cal) {
            OpxCalSetIntensity(w.image, nullptr);
            announce(kAnnounceImageCalibration, reinterpret_cast<LPARAM>(w.window));
        }
    }
    OpxCalFreeIntensity(toOpx(cal));
    if (refresh) {
        ICalDialogRefreshList(*this);
        ICalDialogRefresh(*this);
    }
}

// Changes the type and, with it, a unit that still has its standard value. Leaving a free curve
// turns the default unit into OD, and leaving optical density turns OD back; a unit set to
// anything else is kept.
bool IntensityCalTask::setType(CalHandle cal, int newType)
{
    const int old = type(cal);
    if (old == newType)
        return true;
    if (attr(cal, OPXCAL_IN_SET_TYPE, newType, nullptr) != 0)
        return false;
    const std::string u = unit(cal);
    if (old == kFreeCurve && u == m_defaultUnit)
        attr(cal, OPXCAL_IN_SET_UNIT, 0, const_cast<char*>(kDensityUnit));
    else if (old == kOpticalDensity && u == kDensityUnit)
        attr(cal, OPXCAL_IN_SET_UNIT, 0, const_cast<char*>(m_defaultUnit.c_str()));
    ICalDialogRefresh(*this);
    return true;
}

bool IntensityCalTask::addToList(CalHandle cal)
{
    if (cal == 0 || contains(m_list, cal))
        return false;
    m_list.push_back(cal);
    return true;
}

// Also puts the calibration in the main list, where addToList ignores a duplicate. While m_loading
// is set, the broadcast, the file save and the list refresh are skipped.
void IntensityCalTask::addReference(CalHandle cal)
{
    m_references.push_back(cal);
    addToList(cal);
    if (!m_loading) {
        announce(kAnnounceReferences);
        ICalSaveReferenceFile(*this);
        ICalDialogRefreshList(*this);
    }
}

// Takes the handle off the reference list only: it stays in m_list, and nothing is saved or
// announced here.
bool IntensityCalTask::removeReference(CalHandle cal)
{
    const auto at = std::find(m_references.begin(), m_references.end(), cal);
    if (at == m_references.end())
        return false;
    m_references.erase(at);
    return true;
}

// A nonzero handle goes into the slot of its own image class. Zero clears the slot matching the
// active image's type, and without an active image nothing is changed or recorded.
void IntensityCalTask::setSystem(CalHandle cal)
{
    int slot = 0;
    if (cal != 0) {
        slot = ClassSlot(shortValue(cal, OPXCAL_IN_CLASS));
        m_system[slot] = cal;
    } else {
        const int32_t image = pfx::ActiveImage(MainWindow());
        if (image < 0)
            return;
        LONG imageType = 0;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &imageType);
        slot = ClassSlot(static_cast<int>(imageType));
        m_system[slot] = 0;
    }
    if (cal != 0 && cal == m_current) {
        // The current calibration is recorded symbolically, so a replayed macro acts on whichever
        // one is current then. Others are recorded by name, followed by the handle form as a macro
        // comment.
        PfxRecordFunction("VtICalSetSystem(ICAL_CURRENT_CAL, %s)", ClassConstant(slot));
    } else {
        PfxRecordFunction(
            "VtICalSetSystemByName(%s, %s)", PfxMakeQuoteString(name(cal).c_str()).c_str(), ClassConstant(slot));
        PfxRecordString(kSystemComment);
        char line[128] = {};
        std::snprintf(line, sizeof line, "' VtICalSetSystem(%ld, %s)", static_cast<long>(cal), ClassConstant(slot));
        PfxRecordString(line);
    }
    ICalDialogRefresh(*this);
}

bool IntensityCalTask::attach(HWND window, CalHandle cal)
{
    const int32_t image = pfx::WindowImage(MainWindow(), window);
    if (image < 0)
        return false;
    if (OpxCalSetIntensity(image, toOpx(cal)) != 0)
        return false;
    announce(kAnnounceImageCalibration, reinterpret_cast<LPARAM>(window));
    return true;
}

// Finds another listed calibration that measures the same, ignoring name, unit, sample count and
// fit. Type and range must match exactly; free curves then compare their points, other types their
// black and incident levels. Returns 0 if there is none.
CalHandle IntensityCalTask::findEquivalent(CalHandle cal) const
{
    IntensityValues a;
    if (!read(cal, a))
        return 0;
    for (CalHandle c : m_list) {
        if (c == cal)
            continue;
        IntensityValues b;
        if (!read(c, b) || b.type != a.type || b.low != a.low || b.high != a.high)
            continue;
        if (a.type == kFreeCurve ? b.points == a.points : (b.black == a.black && b.incident == a.incident))
            return c;
    }
    return 0;
}

// ---- Events ----

int IntensityCalTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    (void)slot;
    (void)flag;
    // Stored before dispatch because onActivate compares it with the window being activated.
    m_eventWindow = window;
    switch (event) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        return ICalLevelPickerMouse(*this, window, event, wParam, lParam) ? 1 : 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kIntensityHelpTopic);
        return 0;
    default:
        return static_cast<int>(OnTaskMessage(event, wParam, lParam));
    }
}

LRESULT IntensityCalTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    switch (message) {
    case WM_CREATE:
    case TE_WINDOW_CREATED:
        // Only noted here; the calibration is set up at the first activation that finds an image
        // in the window.
        m_newWindow = true;
        return 0;
    case WM_ENABLE:
        ICalDialogEnable(*this, IsWindowEnabled(MainWindow()) != FALSE);
        return 0;
    case WM_MDIACTIVATE:
        return onActivate(reinterpret_cast<HWND>(lParam));
    case TE_CLOSE_TOOLS:
        ICalDialogShow(*this, 0);
        return 0;
    default:
        return 0;
    }
}

int IntensityCalTask::onActivate(HWND activated)
{
    // WM_MDIACTIVATE goes to both the window losing activation and the one gaining it, with the
    // latter in lParam. Only the event whose own window is the activated one continues; the other
    // just tells the dialog.
    if (!activated || m_eventWindow != activated) {
        ICalDialogImageActivated(*this, false);
        return 0;
    }
    const int32_t image = pfx::WindowImage(MainWindow(), activated);
    if (image >= 0) {
        // These starting values stand if a query writes nothing: type -1, which ClassSlot puts in
        // slot 0, and a range of 0 to 255.
        LONG imageType = -1;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &imageType);
        double range[2] = {0.0, 255.0};
        CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        setImage(static_cast<int>(imageType), range[0], range[1]);
        if (m_newWindow) {
            m_newWindow = false;
            // A new image that brings its own calibration has it added to the list. Otherwise it
            // receives the system calibration for its class, if one is set.
            const CalHandle own = fromOpx(OpxCalGetIntensity(image));
            if (own != 0) {
                if (addToList(own))
                    ICalDialogRefreshList(*this);
            } else if (const CalHandle sys = m_system[ClassSlot(m_imageType)]; sys != 0) {
                attach(activated, sys);
            }
        }
    }
    // Read after the setup above, so a system calibration just attached becomes the current one. A
    // window without an image leaves no current calibration.
    m_current = image >= 0 ? fromOpx(OpxCalGetIntensity(image)) : 0;
    ICalDialogImageActivated(*this, true);
    return 0;
}

} // namespace vtcal
