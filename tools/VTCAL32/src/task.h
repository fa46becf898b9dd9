// The spatial calibration task: the calibrations the user works with in
// this run (the calibration list), the reference set and its system
// calibration, the current calibration, the settings of the section
// "Calibration", and the task's reactions to the image windows' events.
#ifndef VTCAL32_TASK_H
#define VTCAL32_TASK_H

#include "calhandle.h"
#include "callists.h"

#include "kspfx/kspfx.h"

#include <string>
#include <vector>

namespace vtcal {

// The task's name, which is also its settings section.
inline constexpr const char* kSettingsSection = "Calibration";
// The help topic of the spatial side (tool event 2041).
inline constexpr int kHelpTopic = 28;
// Announcements of tool event 2024 (wParam).
inline constexpr int kAnnounceAttached = 1;
inline constexpr int kAnnounceReferenceSet = 3;
inline constexpr int kAnnounceSystem = 5;
// The image core's tagged data the task reads: the acquisition mark of
// captured images and their binning (two 16-bit values).
inline constexpr LONG kTagAcquired = -931;
inline constexpr LONG kTagBinning = -894;

// The longest marker font face name kept (bytes, whole UTF-8 characters):
// a logical font's face field holds 31 and the terminator.
inline constexpr size_t kFaceBytes = 31;

// The scale marker's settings (the marker itself: marker.h).
struct MarkerSettings {
    COLORREF colour = 0x00FF00; // pure green
    int style = 0;
    double length = 1.0; // in calibrated units
    std::string fontFace = "Arial";
    int fontHeight = 20;
    int fontWeight = 400;
    bool italic = false;
    bool underline = false;
    int lineWidth = 1; // 1-99
    int lineEnds = 6;  // 0-7
};

// The values of one spatial calibration, read together.
struct SpatialValues {
    std::string name;
    std::string unit;
    double pixelsPerUnit[2] = {1.0, 1.0};
    double origin[2] = {0.0, 0.0};
    double angle = 0.0;
};

class SelectCalibrationDialog;
class SpatialCalibrationDialog;

// Why a calibration from the image's resolution was not made.
inline constexpr CalHandle kResolutionNoImage = -6; // no image is active
inline constexpr CalHandle kResolutionNone = -7;    // the image has no resolution
inline constexpr CalHandle kResolutionNoMemory = -8;
class SystemCalibrationWindow;
class CalibrationWizard;
struct WizardDescriptor;

// What the calibration wizard's pages hand on to the page that makes the
// calibration: its name, its unit and what it becomes (kept by the task).
struct WizardValues {
    std::string name;
    std::string unit = "microns";
    // 1 a plain calibration, 2 a reference, 3 a reference that becomes the
    // system reference calibration.
    int referenceMode = 1;
};
class OnImageSubDialog;
class CalibrationMarkerDialog;

// One item of a calibration list box: its text (made unique), the
// calibration (0 for the first item, none) and its picture
// (kPictureNone, kPictureReference, kPictureSystem of listitems.h).
struct CalListItem {
    std::string text;
    CalHandle cal = 0;
    int picture = 0;
};

class SpatialCalTask : public CkPluginTask, public CalLists {
public:
    explicit SpatialCalTask(HWND mainWindow);
    ~SpatialCalTask() override;

    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // ---- The lists (CalLists) ----
    CalHandle current() const { return m_current; }
    CalHandle system() const { return m_system; }

    // Whether two calibrations are equal: the same handle, or the same
    // pixels per unit, origin and angle (exactly), the same unit name
    // without regard to case and the same name.
    static bool equal(CalHandle a, CalHandle b);
    // The first calibration of `among` equal to `cal`, 0 when none.
    static CalHandle findEqual(const std::vector<CalHandle>& among, CalHandle cal);
    // The first calibration of `among` named exactly `name`, 0 when none.
    static CalHandle findByName(const std::vector<CalHandle>& among, const std::string& name);

    // ---- Operations ----
    // A new calibration with the first free name "空間較正 n" (n from 0),
    // appended to the list and made current; -8 when none can be made.
    CalHandle create();
    // `cal` (or none) attached to `image` of `window`: the image is marked
    // modified, the calibration becomes current when `window` is the active
    // one, and the change is announced.  Whether the image took it.
    bool attach(HWND window, int32_t image, CalHandle cal);
    // The same onto the active image window.
    enum class Attached { NoActiveImage, Refused, Done };
    Attached attachToActive(CalHandle cal);
    void setCurrent(CalHandle cal);
    // Appends `cal` to the list unless an equal one is there; whether it
    // was appended.
    bool addWhenNew(CalHandle cal);
    // Appends `cal` to the reference set (and to the list when missing);
    // `listOnly`: only to the list.  Outside loading, the reference set is
    // announced and saved.
    void addReference(CalHandle cal, bool listOnly = false);
    // The first entry of `cal` out of the reference set; whether it was
    // there.  Drops the system calibration when it was that one.
    bool removeReference(CalHandle cal);
    // `cal` (or none) made the system calibration, a reference first.
    void setSystem(CalHandle cal, bool save);
    // Out of every list, then freed when still valid.
    void destroy(CalHandle cal);
    // Every open image window whose image carries `cal` gets none; false
    // when the window list cannot be had.
    bool detachEverywhere(CalHandle cal);
    // Every open image window whose image carries `from` gets `to`.
    void replaceEverywhere(CalHandle from, CalHandle to);
    // The system calibration (or one derived for magnification and
    // binning) onto a newly acquired image.
    void applySystem(HWND window);

    // ---- Values ----
    static bool read(CalHandle cal, SpatialValues& values);
    static std::string name(CalHandle cal);
    static std::string unit(CalHandle cal);

    // ---- State of the commands and windows ----
    bool allFlag() const { return m_allFlag; }
    void setAllFlag(bool on) { m_allFlag = on; }
    bool loading() const { return m_loading; }
    void setLoading(bool on) { m_loading = on; }
    bool referenceFileLoaded() const { return m_referenceFileLoaded; }
    void setReferenceFileLoaded() { m_referenceFileLoaded = true; }
    double magnification() const { return m_magnification; }
    void setMagnification(double m) { m_magnification = m; }
    int referenceOnly() const { return m_referenceOnly; }
    void setReferenceOnly(int on);
    int unitConversion() const { return m_unitConversion; }
    void setUnitConversion(int on);
    const std::string& calibrationsFolder() const { return m_folder; }
    void setCalibrationsFolder(const std::string& folder) { m_folder = folder; }
    MarkerSettings& marker() { return m_marker; }
    const MarkerSettings& marker() const { return m_marker; }
    // Writes the marker settings into the settings section.
    void saveMarkerSettings();
    bool markerEditMode() const { return m_markerEdit; }
    void setMarkerEditMode(bool on) { m_markerEdit = on; }
    HWND drawingWindow() const { return m_drawingWindow; }
    void setDrawingWindow(HWND window) { m_drawingWindow = window; }
    bool busy() const { return m_busy; }
    void setBusy(bool on) { m_busy = on; }
    const CkClientEvent& event() const { return m_event; }
    // The select-calibration dialog (selectdlg.h), null when not open.
    SelectCalibrationDialog*& selectDialog() { return m_selectDialog; }
    // The items a calibration list box shows: "<なし>" first, then the
    // reference set (`referenceOnly`) or the calibration list.
    std::vector<CalListItem> listItems(bool referenceOnly) const;
    // The calibration lists changed: every open window refills its list.
    void listsChanged();

    // ---- The spatial calibration dialog (spatialdlg.h) ----
    // The dialog, null when not open.
    SpatialCalibrationDialog*& spatialDialog() { return m_spatialDialog; }
    // A calibration from the active image's resolution (unit "in", pixels
    // per unit the dots per inch, named after the window), an equal one of
    // the reference set (`reference`) or of the list reused, attached to
    // the image: its handle, or kResolutionNoImage, kResolutionNone,
    // kResolutionNoMemory with `reason` in words.
    CalHandle createFromResolution(bool reference, std::string& reason);
    // A reference calibration was renamed: the reference set announced,
    // saved and shown again.
    void referencesRenamed();

    // The settings section of the task.
    CkSetting& settings() { return m_settings; }

    // ---- The system reference window and the wizard (syswindow.cpp,
    // wizard*.cpp) ----
    SystemCalibrationWindow*& systemWindow() { return m_systemWindow; }
    CalibrationWizard*& wizard() { return m_wizard; }
    WizardDescriptor*& wizardTable() { return m_wizardTable; }
    WizardValues& wizardValues() { return m_wizardValues; }

private:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void announce(int what, LPARAM lParam = 0) const;
    void readSettings();
    int onActivate(HWND deactivated, HWND activated);
    int onQueryClose(LPARAM refuse);
    int onOverlayNotify(WPARAM wParam, LPARAM lParam);
    int onImageClosed();
    int onRelayedQuery(LPARAM record);

    CalHandle m_current = 0;
    CalHandle m_system = 0;
    bool m_allFlag = false;
    bool m_newWindow = false;
    bool m_markerEdit = false;
    HWND m_drawingWindow = nullptr;
    bool m_busy = false;
    bool m_loading = false;
    bool m_referenceFileLoaded = false;
    double m_magnification = 1.0;
    MarkerSettings m_marker;
    int m_referenceOnly = 1;
    int m_unitConversion = 0;
    std::string m_folder;
    SelectCalibrationDialog* m_selectDialog = nullptr;
    CkClientEvent m_event;
    LRESULT m_answer = 0;
    bool m_answered = false;
    CkSetting m_settings;

    // The spatial calibration dialog's (spatialdlg.cpp).
    SpatialCalibrationDialog* m_spatialDialog = nullptr;

    // The system reference window's and the wizard's (syswindow.cpp,
    // wizard*.cpp).
    SystemCalibrationWindow* m_systemWindow = nullptr;
    CalibrationWizard* m_wizard = nullptr;
    WizardDescriptor* m_wizardTable = nullptr;
    WizardValues m_wizardValues;

    // ---- The on-image reference dialogs and the marker dialog
    // (onimagedlg.cpp, markerdlg.cpp) ----
public:
    struct DrawingDialogs {
        OnImageSubDialog* onImage = nullptr; // the open on-image dialog
        bool zoomFirstUse = false;           // the local zoom not yet set to 4 times
        bool wizardAccepted = false;         // the wizard's line measured, not yet taken
        double wizardPixels = 0.0;
        double wizardKnown = 0.0;
        CalibrationMarkerDialog* marker = nullptr; // the open marker dialog
        LONG macroWait = 0;                        // the wait id of a macro held by it
    };
    DrawingDialogs& drawingDialogs() { return m_drawingDialogs; }

private:
    DrawingDialogs m_drawingDialogs;
};

} // namespace vtcal

#endif // VTCAL32_TASK_H
