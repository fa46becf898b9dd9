// The intensity calibration task: the intensity calibrations the user works
// with in this run (the calibration list), the reference set, one system
// calibration per image class, the current calibration, the setting
// ICalRefOnly, and the task's reactions to the image windows' events.
//
// The windows of the intensity side (the intensity dialog, the curve
// editor, the level pickers, the step tablet dialog) and the intensity
// sections of calibration files live in their own files (icaldlg.h,
// icalcurve.h, icallevel.h, steptablet.h, icalfile.h) and reach the task
// through this class.
#ifndef VTCAL32_ITASK_H
#define VTCAL32_ITASK_H

#include "calhandle.h"
#include "callists.h"

#include "kspfx/kspfx.h"

#include <string>
#include <vector>

namespace vtcal {

// Types of an intensity calibration (OPXCAL_IN_TYPE).
inline constexpr int kFreeCurve = 0;
inline constexpr int kOpticalDensity = 1;
inline constexpr int kResponseTable = 2;

// Class slots of the system calibrations.
inline constexpr int kClassSlots = 4;
// The slot of an image type: 1 for 12-bit grey and RGB, 2 for 16-bit grey
// and RGB, 3 for float, 0 for every other type.
int ClassSlot(int imageType);
// The class constant of a slot as macro statements name it (IMC_GRAY,
// IMC_GRAY12, IMC_GRAY16, IMC_FLOAT).
const char* ClassConstant(int slot);

// Announcements of tool event 2024 (wParam) made by the intensity side.
inline constexpr int kAnnounceImageCalibration = 2;
inline constexpr int kAnnounceReferences = 4;

// The help topic of the intensity side (tool event 2041).
inline constexpr int kIntensityHelpTopic = 128;

// The values of one intensity calibration, read together.
struct IntensityValues {
    std::string name;
    std::string unit;
    int type = kFreeCurve;
    double low = 0.0;
    double high = 255.0;
    std::vector<double> points; // x0, y0, x1, y1, ...
    double black = 0.0;
    double incident = 255.0;
    int samples = 256;
    int fitMode = 0;
    int flags = 0;
    int imageClass = 0;
};

class IntensityCalDialog;

class IntensityCalTask : public CkPluginTask, public CalLists {
public:
    explicit IntensityCalTask(HWND mainWindow);
    ~IntensityCalTask() override;

    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // ---- The lists (CalLists) ----
    CalHandle current() const { return m_current; }
    // `cal` (or none) made current; the dialog is refreshed.
    void setCurrent(CalHandle cal);
    CalHandle system(int slot) const;

    // ---- Operations ----
    // A new calibration with the first free name "輝度較正 n" (n from 0) and
    // the default unit name, appended to the list and made current; 0 when
    // the library can make none.
    CalHandle create();
    // The first calibration of the list named exactly `name`, 0 when none.
    CalHandle findByName(const std::string& name) const;
    // The current calibration set to the defaults of the last activated
    // image's type: 0, or -6 (no current calibration, no such type).
    LONG reset();
    // Out of every list, slot and image, then freed.  `refresh`: the dialog
    // is refreshed afterwards.
    void destroy(CalHandle cal, bool refresh = true);
    // `type` set on `cal` with the unit name switched with it ("OD" for
    // optical density, the default unit back for a free curve); whether
    // the library took the type.
    bool setType(CalHandle cal, int type);
    // `cal` appended to the reference set (and to the list when missing);
    // outside loading the reference set is announced and saved.
    void addReference(CalHandle cal);
    // The first entry of `cal` out of the reference set; whether it was
    // there.
    bool removeReference(CalHandle cal);
    // `cal` appended to the list unless there; whether it was appended.
    bool addToList(CalHandle cal);
    // `cal` made the system calibration of its class (0: the class of the
    // active image loses its system calibration), with the statements that
    // repeat it recorded.
    void setSystem(CalHandle cal);
    // `cal` made the system calibration of `slot` (no statement recorded).
    void setSystemSlot(int slot, CalHandle cal) { m_system[slot] = cal; }
    // `cal` (or none) attached to the image of `window`, and announced.
    bool attach(HWND window, CalHandle cal);
    // The first other listed calibration with the same values as `cal`
    // (type, input range, and the points or the levels); 0 when none.
    CalHandle findEquivalent(CalHandle cal) const;

    // ---- Values ----
    static bool live(CalHandle cal);
    static bool read(CalHandle cal, IntensityValues& values);
    static std::string name(CalHandle cal);
    static std::string unit(CalHandle cal);
    static int type(CalHandle cal);
    static int pointCount(CalHandle cal);
    static double value(CalHandle cal, int code);
    static int shortValue(CalHandle cal, int code);

    // ---- State of the commands and windows ----
    int imageType() const { return m_imageType; }
    double imageLow() const { return m_imageRange[0]; }
    double imageHigh() const { return m_imageRange[1]; }
    // The image type and intensity range of the last activated image.
    void setImage(int type, double low, double high);
    bool inMacro() const { return m_inMacro; }
    void setInMacro(bool on) { m_inMacro = on; }
    bool loading() const { return m_loading; }
    void setLoading(bool on) { m_loading = on; }
    bool referencesLoaded() const { return m_referencesLoaded; }
    void setReferencesLoaded() { m_referencesLoaded = true; }
    bool openStepTablet() const { return m_openStepTablet; }
    void setOpenStepTablet(bool on) { m_openStepTablet = on; }
    int referenceOnly() const { return m_referenceOnly; }
    void setReferenceOnly(int on);
    // The unit name a new calibration takes ("階調" until changed).
    const std::string& defaultUnit() const { return m_defaultUnit; }
    void setDefaultUnit(const std::string& unit) { m_defaultUnit = unit; }
    // The points of the last VtICalSetPoints.
    std::vector<double>& setPointsBuffer() { return m_setPoints; }
    // The intensity dialog (icaldlg.h), null until first shown.
    IntensityCalDialog*& dialog() { return m_dialog; }
    // Tool event 2024 with `what` and `lParam`.
    void announce(int what, LPARAM lParam = 0) const;

    CkSetting& settings() { return m_settings; }

private:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int onActivate(HWND activated);

    CalHandle m_current = 0;
    CalHandle m_system[kClassSlots] = {0, 0, 0, 0};
    int m_imageType = -1;
    double m_imageRange[2] = {0.0, 255.0};
    std::vector<double> m_setPoints;
    int m_referenceOnly = 1;
    std::string m_defaultUnit = "階調";
    bool m_openStepTablet = false;
    bool m_newWindow = false;
    bool m_inMacro = false;
    bool m_loading = false;
    bool m_referencesLoaded = false;
    IntensityCalDialog* m_dialog = nullptr;
    CkSetting m_settings;
};

// The intensity keys of VtCalGet ("iname", "itype", "inumpoints", "iblack",
// "iincident", "iunitname", "ifitmode", without regard to case): the
// command's result with the text in `answer`; -6 without a current
// calibration, -7 for any other key.
LONG IntensityCalGet(IntensityCalTask& task, const char* key, std::string& answer);

} // namespace vtcal

#endif // VTCAL32_ITASK_H
