// The distance tool: straight distance lines drawn on image windows, each
// labelled with its length (and, as the settings say, its name and unit),
// kept with the image while it is open in an overlay of their own (tag
// -859 of the image), stored with workspace and TIFF files, and served to
// macros through MacroExecFunction2 (distancecommands.cpp).  Its small
// tool window (distancedialog.cpp) holds the toolbar and the colour box;
// every other setting lives in the task under the section "Distances".
//
// The distances of an image are features of kind kKindDistanceLine in a
// MeasurementDocument of the task's own, one per image; each line's user
// data is its feature's id.
#ifndef VTMSUR32_DISTANCE_H
#define VTMSUR32_DISTANCE_H

#include "distanceblock.h"
#include "meas.h"

#include "kspfx/kspfx.h"

#include <vtsys/wingdi.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class CkGraphOverlay;
class CkGraphObj;

namespace vtmsur {

struct DistanceProperties;

inline constexpr const char* kDistanceSection = "Distances";
inline constexpr int kDistanceOverlayKind = -859;
inline constexpr LONG kDistanceOverlayTag = -859;
inline constexpr int kDistanceHelpContext = 157;
inline constexpr int kDistTool = 26; // MEAS_DIST
inline constexpr int kDistToolLineEnding = 7;

// The settings of the tool, with their read rules.
struct DistanceSettings {
    COLORREF color = 0xFFFF;
    int lineEnds = 6;
    LOGFONT labelFont {};
    bool showName = true;
    bool showUnits = true;
    int digits = 7;
    int lineWidth = 1;
};

// The label font of a first start: the system font, 16 high, bold.
LOGFONT DefaultDistanceFont();

// The settings as read from a store: `getInt(key, fallback)` reads one
// key, `getFont(font)` the binary "DistanceFont" (false when missing or of
// another size).  Values outside their range read as the default.
DistanceSettings ReadDistanceSettings(
    const std::function<int(const char*, int)>& getInt, const std::function<bool(LOGFONT&)>& getFont);

class DistanceDialog;

class DistanceTask : public CkPluginTask {
public:
    explicit DistanceTask(HWND mainWindow);
    ~DistanceTask() override;

    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    DistanceSettings settings;
    bool commaDecimal = false;
    bool drawMode = false;
    bool selectMode = false;
    bool selectionArmed = false;
    bool recordGuard = false;
    bool suppressToolReset = false;
    bool macroRunning = false; // a macro command is being served: nothing is recorded
    HWND activeWindow = nullptr;
    MeasurementDocument* currentSet = nullptr;
    DistanceDialog* dialog = nullptr;

    // The client-procedure call being handled.
    HWND eventWindow = nullptr;
    int eventFlag = 0;
    bool eventHandled = false;

    int labelMode() const { return 2 | (settings.showName ? 1 : 0) | (settings.showUnits ? 4 : 0); }

    // The overlay of an image window (null: the active one), made when
    // `create` and there is none; null without a window or memory.
    CkGraphOverlay* overlayOf(HWND window, bool create);
    CkGraphOverlay* overlayOfImage(CORIMG image) const;
    // The overlay of an image made (bound to `window` when there is one).
    CkGraphOverlay* makeOverlay(CORIMG image, HWND window);
    // The distances' lengths follow the image's spatial calibration.
    void refreshCalibration(MeasurementDocument& document);
    MeasurementDocument* documentOf(CORIMG image) const;
    MeasurementDocument* documentOf(const CkGraphOverlay* overlay) const;

    void applyDefaults(CkGraphOverlay* overlay);
    void applyToAllImages();
    // A line the user drew becomes a distance (`adjustEnds`: its endings
    // become the setting's).
    MeasurementFeature* addDistance(CkGraphOverlay* overlay, CkGraphObj* line, bool adjustEnds);
    void deleteDistance(CkGraphOverlay* overlay, CkGraphObj* line);
    int deleteSelected();
    int deleteAll();
    // -1 none, 26 the line tool, 100 the selection arrow; -7 for any other
    // code, which changes nothing.
    int setTool(int code);
    // The properties of a distance object after an edit: label and values.
    void refreshDistance(CkGraphOverlay* overlay, MeasurementFeature& feature);

    // The properties dialog over the selection of `overlay` (a double
    // click): the settings and, with one distance selected, its name.
    void showProperties(CkGraphOverlay* overlay);
    // What the properties dialog applies: the settings taken and shown on
    // every image, the name given to `single` (null: several or none
    // selected), each change recorded as the command that repeats it.
    void applyProperties(const DistanceProperties& chosen, CkGraphOverlay* overlay, MeasurementFeature* single);

    void record(const std::string& statement) const;

    // The stored block of the image's distances, and the distances of a
    // block made again on an image window.
    DistanceBlock blockOf(CORIMG image);
    void restore(HWND window, CORIMG image, const DistanceBlock& block);

private:
    struct ImageDistances {
        CkGraphOverlay* overlay = nullptr;
        std::unique_ptr<MeasurementDocument> document;
    };
    void dropImage(CORIMG image);
    void dropAll();
    int route(UINT event, WPARAM wParam, LPARAM lParam);
    int onNotify(LPARAM notice);
    void onActivate(LPARAM lParam);
    int onFileIo(WPARAM kind, LPARAM ioRecord);
    void saveSettings();

    std::map<CORIMG, ImageDistances> m_images;
};

// The tool's task, made when `create` (null without memory or main window).
DistanceTask* TheDistanceTask(bool create);
void DropDistanceTask();

// The tool window (distancedialog.cpp).
DistanceDialog* MakeDistanceDialog(DistanceTask& task);
void ShowDistanceDialog(DistanceDialog* dialog, bool show);
void DestroyDistanceDialog(DistanceDialog*& dialog);
// The toolbar's buttons after a change of tool.
void RefreshDistanceToolbar(DistanceTask& task);
bool DistanceDialogVisible(const DistanceDialog* dialog);
// The tool window's handle, null when it has none.
HWND DistanceDialogWindow(const DistanceDialog* dialog);
// Its toolbar (buttons 1071, 1050, 1065 and 1066), null when none.
HWND DistanceToolbar(const DistanceDialog* dialog);
// The colour box after the colour changed elsewhere: the item of the
// colour selected (added as the last item when it is none of the box's).
void RefreshDistanceColour(DistanceTask& task);

} // namespace vtmsur

#endif // VTMSUR32_DISTANCE_H
