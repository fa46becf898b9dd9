// The spatial calibration task: its lists and operations, its settings,
// and the client procedure's events of every image window.
#include "task.h"

#include "caldialogs.h"
#include "calfile.h"
#include "listitems.h"
#include "marker.h"
#include "onimagedlg.h"
#include "selectdlg.h"
#include "spatialdlg.h"
#include "storage.h"
#include "syswindow.h"
#include "wizard.h"

#include "corimg.h"
#include "vtbase/text.h"
#include "kspfx/host.h"
#include "kspfx/tool.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace vtcal {
namespace {

// The caption of the task's messages.
constexpr const char* kCaption = "空間較正";
// The pattern of a new calibration's name and the name given when every
// number is taken.
constexpr const char* kNamePattern = "空間較正 %d";
constexpr const char* kNamesFull = "CALIBRATION NAME SPACE FULL";

// The record of the relayed query (tool event 2013): a 16-bit code, then
// (in the third 32-bit word) a calibration.
struct RelayedQuery {
    // Also the answer to codes 1 and 10: it becomes -1 when the calibration is in the list and
    // otherwise stays as sent.
    int16_t code;
    int16_t reserved;
    LONG unused;
    // Goes both ways: the calibration asked about, and for codes 4, 11 and 13 the calibration
    // answered, 0 for none.
    LONG value;
};

bool getDouble(CalHandle cal, int code, int axis, double& out)
{
    return OpxCalSpatialAttr(toOpx(cal), code, axis, 0, &out) == 0;
}

// A failed read gives an empty string, which callers cannot tell from an empty text.
std::string getText(CalHandle cal, int code)
{
    char text[OPXCAL_TEXT_SIZE] = {};
    if (OpxCalSpatialAttr(toOpx(cal), code, 0, 0, text) != 0)
        return {};
    return text;
}

// A handle is a plain number that may outlive its calibration, so it is tested by asking for an
// attribute; the value read is not used.
bool live(CalHandle cal)
{
    double v = 0;
    return cal != 0 && getDouble(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0, v);
}

} // namespace

SpatialCalTask::SpatialCalTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kSettingsSection)
    , m_settings(mainWindow, kSettingsSection)
{
    RegisterClient(CLIENT_TYPE_FOLLOWS, &Task1ClientProc);
    readSettings();
}

SpatialCalTask::~SpatialCalTask()
{
    // The windows go first, while the lists and settings of the task they refer to still exist.
    SpatialDialogDestroy(*this);
    SelectDialogDestroy(*this);
    SystemWindowDestroy(*this);
    WizardDestroy(*this);
    // The marker overlays belong to the images, but only the task frees
    // them (at a window's close): when it ends (the program exits, the tool
    // is unloaded) it takes those of the open images along.
    for (const pfx::ImageWindow& w : pfx::ImageWindows(MainWindow()))
        if (w.image >= 0)
            MarkerImageClosed(*this, w.window, w.image);
    UnregisterClient();
}

void SpatialCalTask::readSettings()
{
    m_marker.colour = static_cast<COLORREF>(m_settings.GetInt("SCalOnImageColor", 65280));
    m_referenceOnly = m_settings.GetInt("SCalRefOnly", 1);
    m_marker.style = m_settings.GetInt("MarkerStyle", 0);
    m_marker.length = m_settings.GetDouble("MarkerWidth", 1.0);
    // The program copies its user data folder into the buffer it is given.
    char dataFolder[REQ_TEXT_BUFFER_SIZE] = {};
    pfx::Request(MainWindow(), REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(dataFolder));
    // Ends the text whatever was written into the buffer, since it is used as a C string just
    // below.
    dataFolder[sizeof dataFolder - 1] = '\0';
    m_folder = m_settings.GetString("CalibrationsFolder", dataFolder);
    m_unitConversion = m_settings.GetInt("SCalConvertUnits", 0);
    // The face name is cut to kFaceBytes at a character boundary, so that a multi-byte name does
    // not end in half a character.
    m_marker.fontFace
        = std::string(vtbase::wholeCharactersWithin(m_settings.GetString("MarkerFontFace", "Arial"), kFaceBytes));
    m_marker.fontHeight = m_settings.GetInt("MarkerFontSize", 20);
    m_marker.fontWeight = m_settings.GetInt("MarkerFontBold", 0) != 0 ? 700 : 400;
    m_marker.italic = m_settings.GetInt("MarkerFontItalic", 0) != 0;
    m_marker.underline = m_settings.GetInt("MarkerFontUnderline", 0) != 0;
    const int width = m_settings.GetInt("MarkerLineWidth", 1);
    // A value out of range is replaced by the default, not moved to the nearest limit: a width of
    // 150 gives 1, and line ends of 8 give 6.
    m_marker.lineWidth = width >= 1 && width <= 99 ? width : 1;
    const int ends = m_settings.GetInt("MarkerLineEnds", 6);
    m_marker.lineEnds = ends >= 0 && ends <= 7 ? ends : 6;
}

// Uses the value names that readSettings reads, so a name must be changed in both places.
void SpatialCalTask::saveMarkerSettings()
{
    m_settings.SetInt("SCalOnImageColor", static_cast<int>(m_marker.colour));
    m_settings.SetInt("MarkerStyle", m_marker.style);
    m_settings.SetDouble("MarkerWidth", m_marker.length);
    m_settings.SetString("MarkerFontFace", m_marker.fontFace.c_str());
    m_settings.SetInt("MarkerFontSize", m_marker.fontHeight);
    // The weight is kept as a flag: 700 is stored as 1 and read back as 700, any other weight is
    // stored as 0 and read back as 400.
    m_settings.SetInt("MarkerFontBold", m_marker.fontWeight == 700 ? 1 : 0);
    m_settings.SetInt("MarkerLineWidth", m_marker.lineWidth);
    m_settings.SetInt("MarkerLineEnds", m_marker.lineEnds);
}

// The system window is not refreshed, because it lists the reference set whatever this setting
// says.
void SpatialCalTask::setReferenceOnly(int on)
{
    m_referenceOnly = on;
    m_settings.SetInt("SCalRefOnly", on);
    SelectDialogRefill(*this);
    SpatialDialogRefreshAll(*this);
}

void SpatialCalTask::setUnitConversion(int on)
{
    m_unitConversion = on;
    m_settings.SetInt("SCalConvertUnits", on);
}

// ---- Lists and values ----

bool SpatialCalTask::read(CalHandle cal, SpatialValues& v)
{
    // A dead or zero handle leaves `v` untouched. Once the handle is known to be live, the single
    // reads below are not checked.
    if (!live(cal))
        return false;
    v.name = getText(cal, OPXCAL_SP_NAME);
    v.unit = getText(cal, OPXCAL_SP_UNIT);
    for (int axis = 0; axis < 2; ++axis) {
        getDouble(cal, OPXCAL_SP_PIXELS_PER_UNIT, axis, v.pixelsPerUnit[axis]);
        getDouble(cal, OPXCAL_SP_ORIGIN, axis, v.origin[axis]);
    }
    getDouble(cal, OPXCAL_SP_ANGLE, 0, v.angle);
    return true;
}

std::string SpatialCalTask::name(CalHandle cal)
{
    return getText(cal, OPXCAL_SP_NAME);
}

std::string SpatialCalTask::unit(CalHandle cal)
{
    return getText(cal, OPXCAL_SP_UNIT);
}

// Numbers and the name must match exactly, while the unit ignores case: "MM" equals "mm", but
// "Lens A" differs from "lens a". A handle equals itself without being read; otherwise a dead
// handle equals nothing.
bool SpatialCalTask::equal(CalHandle a, CalHandle b)
{
    if (a == b)
        return true;
    SpatialValues x;
    SpatialValues y;
    if (!read(a, x) || !read(b, y))
        return false;
    return x.pixelsPerUnit[0] == y.pixelsPerUnit[0] && x.pixelsPerUnit[1] == y.pixelsPerUnit[1]
        && x.origin[0] == y.origin[0] && x.origin[1] == y.origin[1] && x.angle == y.angle
        && strcasecmp(x.unit.c_str(), y.unit.c_str()) == 0 && x.name == y.name;
}

// Returns the first match in list order, which may be another handle with the same values and not
// `cal` itself.
CalHandle SpatialCalTask::findEqual(const std::vector<CalHandle>& among, CalHandle cal)
{
    if (cal == 0)
        return 0;
    for (CalHandle c : among)
        if (equal(c, cal))
            return c;
    return 0;
}

// The comparison is case sensitive, and of several calibrations with the same name the first is
// returned.
CalHandle SpatialCalTask::findByName(const std::vector<CalHandle>& among, const std::string& wanted)
{
    for (CalHandle c : among)
        if (name(c) == wanted)
            return c;
    return 0;
}

// ---- Operations ----

void SpatialCalTask::announce(int what, LPARAM lParam) const
{
    BroadcastRequest record {static_cast<int16_t>(TE_ACTIVE_INFO_CHANGED), static_cast<WPARAM>(what), lParam};
    pfx::Request(MainWindow(), REQ_BROADCAST, &record);
}

std::vector<CalListItem> SpatialCalTask::listItems(bool referenceOnly) const
{
    const std::vector<CalHandle>& shown = referenceOnly ? m_references : m_list;
    std::vector<std::string> names;
    for (CalHandle cal : shown)
        names.push_back(name(cal));
    const std::vector<std::string> texts = ListItemTexts(names);
    // ListItemTexts gives the text of the "none" item first, so texts[i + 1] belongs to shown[i].
    // The item's handle is 0, which the task's methods take as no calibration.
    std::vector<CalListItem> items {CalListItem {texts[0], 0, kPictureNone}};
    for (size_t i = 0; i < shown.size(); ++i) {
        const CalHandle cal = shown[i];
        int picture = kPictureNone;
        // Tested first because the system calibration is also a reference and would otherwise get
        // the reference picture.
        if (cal == m_system)
            picture = kPictureSystem;
        else if (referenceOnly || isReference(cal))
            picture = kPictureReference;
        items.push_back(CalListItem {texts[i + 1], cal, picture});
    }
    return items;
}

// Refills the windows that show the lists. Code that changes m_list, m_references or m_system
// directly calls this afterwards; addWhenNew leaves it to its caller.
void SpatialCalTask::listsChanged()
{
    SelectDialogRefill(*this);
    SpatialDialogRefreshAll(*this);
    SystemWindowRefresh(*this, true);
}

// A new name changes neither list, but it is part of the reference file and of the texts shown.
void SpatialCalTask::referencesRenamed()
{
    announce(kAnnounceReferenceSet);
    SaveReferenceFile(*this);
    listsChanged();
}

// Returns the calibration now in use, which is an existing one when an equal one is found, or one
// of the kResolution codes with `reason` filled in.
CalHandle SpatialCalTask::createFromResolution(bool reference, std::string& reason)
{
    const HWND window = pfx::ActiveWindow(MainWindow());
    const int32_t image = window ? pfx::WindowImage(MainWindow(), window) : -1;
    if (image < 0) {
        reason = "no image is active";
        return kResolutionNoImage;
    }
    LONG dpm[2] = {0, 0};
    // The image control counts the axes from 1, the calibration attributes from 0.
    for (int axis = 0; axis < 2; ++axis)
        CorImgControl(image, COR_CTL_RESOLUTION32, axis + 1, 0, &dpm[axis]);
    if (dpm[0] <= 0 || dpm[1] <= 0) {
        reason = "the active image has no resolution";
        return kResolutionNone;
    }
    const CalHandle cal = fromOpx(OpxCalCreateSpatial());
    if (cal == 0) {
        reason = "no calibration can be made";
        return kResolutionNoMemory;
    }
    std::string title = pfx::WindowTitle(MainWindow(), window).substr(0, 260);
    // One byte is left for the terminating null.
    if (title.size() > OPXCAL_TEXT_SIZE - 1)
        title.resize(OPXCAL_TEXT_SIZE - 1);
    OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(title.c_str()));
    OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("in"));
    // The image core keeps whole dots per metre; the calibration takes
    // whole dots per inch (72 dpi is kept as 2835 dots per metre).
    for (int axis = 0; axis < 2; ++axis) {
        // 2835 dots per metre times 0.0254 is 72.009, rounded to 72. Very low resolutions would
        // round to 0, so 1 is the least: 10 dots per metre gives 0.254 and is kept as 1.
        double inch = std::max(1.0, std::round(static_cast<double>(static_cast<DWORD>(dpm[axis])) * 0.0254));
        OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_PIXELS_PER_UNIT, axis, 0, &inch);
    }
    // The name takes part in the comparison, so the same resolution under another window title
    // makes a new calibration. When an equal one exists, the one just made is freed and the
    // existing one attached.
    CalHandle use = findEqual(reference ? m_references : m_list, cal);
    if (use != 0) {
        OpxCalFreeSpatial(toOpx(cal));
    } else {
        use = cal;
        // addReference refreshes the windows itself; addWhenNew does not, hence the call in the
        // other branch.
        if (reference)
            addReference(cal);
        else if (addWhenNew(cal))
            listsChanged();
    }
    attach(window, image, use);
    return use;
}

CalHandle SpatialCalTask::create()
{
    const CalHandle cal = fromOpx(OpxCalCreateSpatial());
    if (cal == 0)
        return -8;
    const std::string chosen = freeName(&SpatialCalTask::name, kNamePattern, kNamesFull);
    OpxCalSpatialAttr(toOpx(cal), OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(chosen.c_str()));
    m_list.push_back(cal);
    // The windows are refilled before the calibration becomes current, so that their lists already
    // hold the item to select.
    listsChanged();
    setCurrent(cal);
    return cal;
}

SpatialCalTask::Attached SpatialCalTask::attachToActive(CalHandle cal)
{
    const HWND main = MainWindow();
    const HWND window = pfx::ActiveWindow(main);
    const int32_t image = pfx::ActiveImage(main);
    if (!window || image < 0)
        return Attached::NoActiveImage;
    return attach(window, image, cal) ? Attached::Done : Attached::Refused;
}

// The way a calibration gets onto an image, and with `cal` 0 off it. The image is marked modified,
// other tools are told which window changed, and the current calibration follows only when that
// window is the active one.
bool SpatialCalTask::attach(HWND window, int32_t image, CalHandle cal)
{
    if (image < 0 || OpxCalSetSpatial(image, toOpx(cal)) != 0)
        return false;
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    if (window && window == pfx::ActiveWindow(MainWindow()))
        setCurrent(cal);
    announce(kAnnounceAttached, reinterpret_cast<LPARAM>(window));
    return true;
}

// Changes what the dialogs show as current; the calibration of an image is not touched.
void SpatialCalTask::setCurrent(CalHandle cal)
{
    m_current = cal;
    SelectDialogReselect(*this);
    SpatialDialogRefreshValues(*this);
}

// False for 0 or when an equal calibration is listed; `cal` is then not taken into the list and
// stays the caller's concern. True means the list now holds this very handle.
bool SpatialCalTask::addWhenNew(CalHandle cal)
{
    if (cal == 0 || findEqual(m_list, cal) != 0)
        return false;
    m_list.push_back(cal);
    return true;
}

// With `listOnly` the calibration goes into the general list and nobody is told. Callers check for
// a duplicate reference beforehand, as only the general list is tested here.
void SpatialCalTask::addReference(CalHandle cal, bool listOnly)
{
    if (cal == 0)
        return;
    if (!listOnly)
        m_references.push_back(cal);
    if (!listed(cal))
        m_list.push_back(cal);
    // While m_loading is set, the set is not announced, saved or shown after each addition; a save
    // here would write the set as far as it has been read.
    if (listOnly || m_loading)
        return;
    announce(kAnnounceReferenceSet);
    SaveReferenceFile(*this);
    listsChanged();
}

bool SpatialCalTask::removeReference(CalHandle cal)
{
    const auto it = std::find(m_references.begin(), m_references.end(), cal);
    if (cal == 0 || it == m_references.end())
        return false;
    m_references.erase(it);
    // The system calibration must be a member of the reference set or 0, so it is dropped along
    // with its reference. The calibration itself stays in the general list.
    if (m_system == cal) {
        m_system = 0;
        announce(kAnnounceSystem);
    }
    // The set is changed before it is announced and saved, so listeners and the file get the new
    // state.
    announce(kAnnounceReferenceSet);
    SaveReferenceFile(*this);
    listsChanged();
    return true;
}

void SpatialCalTask::setSystem(CalHandle cal, bool save)
{
    // Keeps the rule that the system calibration is a reference. addReference saves before
    // m_system changes, so the save below is still needed to store the new choice.
    if (cal != 0 && !isReference(cal))
        addReference(cal);
    m_system = cal;
    announce(kAnnounceSystem);
    if (save)
        SaveReferenceFile(*this);
    listsChanged();
}

// Takes the calibration out of every place the task keeps it and frees it last, because the
// windows being refilled read names through the handles. Images are not changed here;
// detachEverywhere and replaceEverywhere do that.
void SpatialCalTask::destroy(CalHandle cal)
{
    if (cal == 0)
        return;
    if (m_current == cal)
        setCurrent(0);
    if (m_system == cal) {
        m_system = 0;
        announce(kAnnounceSystem);
        SaveReferenceFile(*this);
    }
    std::erase(m_list, cal);
    if (isReference(cal)) {
        std::erase(m_references, cal);
        announce(kAnnounceReferenceSet);
        SaveReferenceFile(*this);
    }
    listsChanged();
    // The calibration may already be gone, in which case there is nothing to free.
    if (live(cal))
        OpxCalFreeSpatial(toOpx(cal));
}

bool SpatialCalTask::detachEverywhere(CalHandle cal)
{
    for (const pfx::ImageWindow& w : pfx::ImageWindows(MainWindow()))
        if (w.image >= 0 && cal != 0 && fromOpx(OpxCalGetSpatial(w.image)) == cal)
            attach(w.window, w.image, 0);
    return true;
}

void SpatialCalTask::replaceEverywhere(CalHandle from, CalHandle to)
{
    for (const pfx::ImageWindow& w : pfx::ImageWindows(MainWindow()))
        if (w.image >= 0 && from != 0 && fromOpx(OpxCalGetSpatial(w.image)) == from) {
            // Set directly and not through attach: the image is not marked modified and the
            // current calibration stays as it is, but the change is still announced.
            OpxCalSetSpatial(w.image, toOpx(to));
            announce(kAnnounceAttached, reinterpret_cast<LPARAM>(w.window));
        }
}

void SpatialCalTask::applySystem(HWND window)
{
    const int32_t image = pfx::WindowImage(MainWindow(), window);
    if (image < 0 || m_system == 0 || !live(m_system))
        return;
    LONG size = 0;
    // The size is asked for only to see whether the tag exists; an image without it does not get
    // the system calibration.
    if (CorImgGetDataSize(image, kTagAcquired, &size) != 0)
        return;
    int16_t binning[2] = {1, 1};
    LONG binSize = 0;
    // The tag is read only when its size is exactly that of two 16-bit values. Otherwise the
    // binning stays 1 by 1 and the buffer cannot be overrun.
    if (CorImgGetDataSize(image, kTagBinning, &binSize) == 0 && binSize == static_cast<LONG>(sizeof binning))
        CorImgGetData(image, kTagBinning, binning);
    // A stored 0 or negative value counts as 1, which keeps the divisions below valid.
    const int bx = std::max<int>(binning[0], 1);
    const int by = std::max<int>(binning[1], 1);
    const bool magnified = m_magnification != 1.0;
    const bool binned = bx > 1 || by > 1;
    CalHandle chosen = m_system;
    // With magnification 1 and no binning the system calibration itself is attached; otherwise a
    // scaled one is derived from it.
    if (magnified || binned) {
        SpatialValues s;
        read(m_system, s);
        char magnification[64] = {};
        std::snprintf(magnification, sizeof magnification, "%.9g", m_magnification);
        // Whole numbers print without a point, so ".0" is added: 2 becomes "2.0", while 2.5 and
        // 1e+10 stay as printed.
        if (!std::strpbrk(magnification, ".eE"))
            std::strncat(magnification, ".0", sizeof magnification - std::strlen(magnification) - 1);
        char derivedName[OPXCAL_TEXT_SIZE * 2];
        if (magnified && binned)
            std::snprintf(
                derivedName, sizeof derivedName, "%s Mg(%s) Bn(%dx%d)", s.name.c_str(), magnification, bx, by);
        else if (magnified)
            std::snprintf(derivedName, sizeof derivedName, "%s Mg(%s)", s.name.c_str(), magnification);
        else
            std::snprintf(derivedName, sizeof derivedName, "%s Bn(%dx%d)", s.name.c_str(), bx, by);
        // Magnification raises the pixels per unit and binning lowers them. With 10 pixels per
        // unit, magnification 2 and binning 4 by 1, x gets 10 * 2 / 4 = 5 and y gets 10 * 2 / 1 =
        // 20.
        const double fx = magnified ? m_magnification / bx : 1.0 / bx;
        const double fy = magnified ? m_magnification / by : 1.0 / by;
        const CalHandle derived = fromOpx(OpxCalCreateSpatial());
        if (derived == 0)
            return;
        OpxCalSpatialAttr(toOpx(derived), OPXCAL_SP_SET_NAME, 0, 0, derivedName);
        OpxCalSpatialAttr(toOpx(derived), OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(s.unit.c_str()));
        double ppu[2] = {s.pixelsPerUnit[0] * fx, s.pixelsPerUnit[1] * fy};
        OpxCalSpatialAttr(toOpx(derived), OPXCAL_SP_SET_PIXELS_PER_UNIT, 0, 0, &ppu[0]);
        OpxCalSpatialAttr(toOpx(derived), OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, 0, &ppu[1]);
        OpxCalSpatialAttr(toOpx(derived), OPXCAL_SP_SET_ANGLE, 0, 0, &s.angle);
        // Images taken with the same magnification and binning share one derived calibration: the
        // name and values come out equal, so the listed one is used and the new one freed.
        chosen = findEqual(m_list, derived);
        if (chosen != 0) {
            OpxCalFreeSpatial(toOpx(derived));
        } else {
            m_list.push_back(derived);
            chosen = derived;
            listsChanged();
        }
    }
    attach(window, image, chosen);
}

// ---- Windows ----

BOOL SpatialCalTask::OnShowTaskDlg(BOOL show)
{
    PfxRecordFunction("VtSCalShow(%d)", show ? 1 : 0);
    const HWND dialog = ShowSpatialCalibrationDialog(*this, show != FALSE);
    // Only a request to show can fail; hiding reports TRUE whether or not a dialog was open.
    return show && !dialog ? FALSE : TRUE;
}

// ---- Events ----

int SpatialCalTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // The event is kept in members because OnTaskMessage gets only the message and its parameters,
    // while the handlers also need the window and the flag.
    m_event = CkClientEvent {window, slot, flag, event, wParam, lParam};
    m_eventWindow = window;
    m_answered = false;
    m_answer = 0;
    const LRESULT result = OnTaskMessage(event, wParam, lParam);
    // The exit event is answered with 0 without reading the members again.
    if (event == TE_APP_EXIT)
        return 0;
    // An answer set explicitly during the event takes precedence over the handler's return value.
    return static_cast<int>(m_answered ? m_answer : result);
}

LRESULT SpatialCalTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = m_event.window;
    switch (message) {
    case WM_CREATE:
    case TE_WINDOW_CREATED:
        // Only noted here; the calibration and the marker are set up in onActivate, once the
        // window has an image.
        m_newWindow = true;
        return 0;
    case WM_ENABLE:
        // The tool's own windows follow the main window, so a modal dialog that disables it blocks
        // them too. The state is read from the main window, not from the message.
        for (const HWND dialog :
            {SelectDialogWindow(*this), SpatialCalibrationDialogWindow(*this), SystemWindowHandle(*this)})
            if (dialog)
                EnableWindow(dialog, IsWindowEnabled(MainWindow()));
        return 0;
    case WM_MDIACTIVATE:
        return onActivate(reinterpret_cast<HWND>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_SETCURSOR:
        return MarkerMouse(*this, window, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        return MarkerDoubleClick(*this, window, wParam, lParam);
    case WM_NOTIFY:
        return onOverlayNotify(wParam, lParam);
    case WM_PAINT:
        return MarkerPaint(*this, window, m_event.flag);
    case TE_IMAGE_CLOSED:
        return onImageClosed();
    case TE_APP_EXIT:
        // Read again at TE_STARTUP_DONE to reopen the window in the next session.
        m_settings.SetInt("SysCalToolbarShown", SystemWindowHandle(*this) ? 1 : 0);
        return 0;
    case TE_STARTUP_DONE:
        // Shown at start-up when it was open at the last exit; not at a
        // first start, where it took the keys from the main window.
        if (m_settings.GetInt("SysCalToolbarShown", 0) != 0)
            ShowSystemCalibrationWindow(*this, MainWindow());
        return 0;
    case TE_RELAY_A:
        return MarkerRelayedDraw(*this, window, lParam);
    case TE_RELAY_B:
        return onRelayedQuery(lParam);
    case TE_QUERY_CLOSE_IMAGE:
        return onQueryClose(lParam);
    case TE_QUERY_CLOSE_APP:
        SaveReferenceFile(*this);
        return 0;
    case TE_DOC_FILE_IO:
        return SpatialFileEvent(*this, window, wParam, lParam);
    case TE_DRAW_OVERLAY:
        return MarkerDrawOverlay(*this, window, lParam);
    case TE_CLOSE_TOOLS:
        SelectDialogClose(*this);
        SystemWindowClose(*this);
        WizardClose(*this);
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpTopic);
        return 0;
    default:
        return DefTaskProc(message, wParam, lParam);
    }
}

int SpatialCalTask::onActivate(HWND deactivated, HWND activated)
{
    // The program tells the window losing activation and then the one
    // gaining it, both with the two windows: the event's window says which.
    if (!activated || m_event.window != activated) {
        // An on-image dialog works on the window it was opened over: it is
        // cancelled (and gone) before the spatial dialog hears of it.
        if (m_drawingWindow && m_event.window == m_drawingWindow)
            OnImageCancelFromOutside(*this);
        if (deactivated && m_event.window == deactivated)
            SpatialDialogImageDeactivated(*this, deactivated);
        // The losing window clears the current calibration, then the event for the gaining window
        // sets its own. In between, the dialogs show none.
        setCurrent(0);
        return 0;
    }
    const int32_t image = pfx::WindowImage(MainWindow(), activated);
    // The flag stays set while activated windows have no image, so the set-up waits for the first
    // one that has.
    if (m_newWindow && image >= 0) {
        m_newWindow = false;
        const CalHandle own = fromOpx(OpxCalGetSpatial(image));
        if (own != 0) {
            // A calibration that came with the image goes into the list unless an equal one is
            // there. The system calibration is applied only to an image without its own.
            if (addWhenNew(own))
                listsChanged();
        } else if (m_system != 0) {
            applySystem(activated);
        }
        MarkerConnect(*this, activated, image);
        SystemWindowEnableApply(*this, true);
    }
    StorageWindowOpened(*this, activated, image);
    // Asked for again, because applySystem above may just have attached a calibration.
    setCurrent(image >= 0 ? fromOpx(OpxCalGetSpatial(image)) : 0);
    SpatialDialogImageActivated(*this, activated);
    return 0;
}

int SpatialCalTask::onOverlayNotify(WPARAM wParam, LPARAM lParam)
{
    // Only a notification sent by the event's own window is an overlay's;
    // any other goes the default way.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || !m_event.window || header->hwndFrom != m_event.window)
        return DefTaskProc(WM_NOTIFY, wParam, lParam);
    // Overlay events matter only while the active image has a marker and the spatial dialog is
    // open; otherwise 1 is returned without further work.
    if (!MarkerOfImage(pfx::ActiveImage(MainWindow())) || !SpatialCalibrationDialogWindow(*this))
        return 1;
    return OnImageOverlayEvent(*this, reinterpret_cast<const OverlayNotify*>(lParam));
}

// The return value is 0 in every case; a refusal is given by writing 0 through `refuse`, which may
// be null.
int SpatialCalTask::onQueryClose(LPARAM refuse)
{
    // The window being drawn on skips the spatial dialog's question and gets the message below
    // instead. Only a window that passes both tests reaches the wizard.
    if (m_event.window != m_drawingWindow && !SpatialDialogMayClose(*this, m_event.window)) {
        if (refuse)
            *reinterpret_cast<int*>(refuse) = 0;
        return 0;
    }
    if (m_drawingWindow && m_event.window == m_drawingWindow) {
        pfx::Message(MainWindow(), m_event.window, kCaption,
            "画像に上書きするスタイルの較正を別に定義中です。画像を閉じる前にその操作を終了させて下さい。",
            MB_OK | MB_ICONWARNING);
        if (refuse)
            *reinterpret_cast<int*>(refuse) = 0;
        return 0;
    }
    WizardImageClosing(*this, m_event.window, reinterpret_cast<int*>(refuse));
    return 0;
}

int SpatialCalTask::onImageClosed()
{
    const HWND window = m_event.window;
    SpatialDialogImageClosed(*this);
    // The closing window is still counted: when the last one closes the count is 1, and when one
    // of two closes it is 2 and Apply stays on.
    if (pfx::ImageWindowCount(MainWindow()) <= 1)
        SelectDialogClose(*this);
    SystemWindowEnableApply(*this, pfx::ImageWindowCount(MainWindow()) > 1);
    const int32_t image = pfx::WindowImage(MainWindow(), window);
    if (image < 0)
        return 0;
    // An on-image dialog's object goes with the image's marker.
    if (m_drawingWindow && window == m_drawingWindow)
        OnImageCancelFromOutside(*this);
    MarkerImageClosed(*this, window, image);
    const CalHandle cal = fromOpx(OpxCalGetSpatial(image));
    // A calibration that is not a reference leaves the list with the image. It is only taken off
    // the list here, not freed.
    if (listed(cal) && !isReference(cal)) {
        std::erase(m_list, cal);
        if (m_current == cal)
            setCurrent(0);
        listsChanged();
    }
    return 0;
}

int SpatialCalTask::onRelayedQuery(LPARAM lParam)
{
    auto* query = reinterpret_cast<RelayedQuery*>(lParam);
    if (!query)
        return 0;
    switch (query->code) {
    case 1:
    case 10:
        if (listed(query->value))
            query->code = -1;
        break;
    case 4:
    case 13: {
        // Steps through the list one query at a time: with calibrations 5 and 8 listed, 0 gives 5,
        // 5 gives 8 and 8 gives 0. An unknown handle also gives 0, which ends the walk.
        if (query->value == 0) {
            query->value = m_list.empty() ? 0 : m_list.front();
        } else {
            const auto it = std::find(m_list.begin(), m_list.end(), query->value);
            query->value = it == m_list.end() || it + 1 == m_list.end() ? 0 : *(it + 1);
        }
        break;
    }
    case 11:
        query->value = m_system;
        break;
    case 12:
        // A value of 0 is ignored, so this query cannot clear the system calibration. Any other
        // value becomes a reference if it is not one yet.
        if (query->value != 0) {
            setSystem(query->value, true);
            listsChanged();
        }
        break;
    default:
        break;
    }
    return 0;
}

} // namespace vtcal
