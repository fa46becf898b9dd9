// The measurement tool's window and its pages, as the tool's other parts
// see them.
//
// The window (measdialog.cpp) is a modeless task window with a tab
// control; each page is a child dialog inside it, made when first shown.
// A page object lives as long as the window object, also while its window
// does not exist: what it is asked to show then is refilled when it is
// next shown.  The pages read the features from the task's current
// document and the options from the task's state.
//
// The tool's other parts tell the window what changed through the
// Window… functions below; without a window they do nothing.
#ifndef VTMSUR32_MEASWINDOW_H
#define VTMSUR32_MEASWINDOW_H

#include "meas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vtmsur {

// Page numbers (the order of the tabs in the advanced layout).
enum PageNumber : int {
    kPageFeatures = 0,
    kPageMeasurements = 1,
    kPageInputOutput = 2,
    kPageOptions = 3,
    kPageAdvancedOptions = 4,
    kPageCount = 5,
};

// The settings of section "Measurements" as the pages read and write them.
struct PageStore : OptionStore {
    // The bytes stored under key when exactly `size` of them are; false
    // (buffer unchanged) otherwise.
    virtual bool getBinary(const char* key, void* buffer, size_t size) const = 0;
    virtual void setBinary(const char* key, const void* bytes, size_t size) = 0;
};

// A page of its template's size (the input/output and options pages) at
// `area`, the tab's display area, moved 2 pixels right and 7 x the
// horizontal dialog base unit / 2 down; nothing without a page window.
void PlaceFixedPage(HWND page, const RECT& area);

// One page of the tool window.
class MeasurementPage {
public:
    virtual ~MeasurementPage() = default;
    // Makes the page's window as a child of the tool window, placed at
    // `area` (the tool window's client coordinates), hidden; null when it
    // could not be made.
    virtual HWND Create(HWND toolWindow, const RECT& area) = 0;
    virtual HWND Window() const = 0;
    virtual void Place(const RECT& area) = 0;
    // Refills from the task; without a window the page is only marked to
    // be refilled when shown.  `force` refills also what did not change.
    virtual void Refresh(bool force) = 0;
    virtual void LoadSettings(const PageStore& store) = 0;
    virtual void SaveSettings(PageStore& store) = 0;
};

// The features page: the feature table and the statistics table.
class FeaturesPage : public MeasurementPage {
public:
    // Selection modes: 0 none, 1 feature selection, 2 marking cells.
    virtual void SetSelectionMode(int mode) = 0;
    virtual int SelectionMode() const = 0;
    virtual void SelectFeatureRow(int index, bool selectOnly) = 0;
    virtual void AppendFeatureRow(const MeasurementFeature& feature, bool refreshStatistics) = 0;
    virtual void UpdateFeatureRow(const MeasurementFeature& feature) = 0;
    virtual void UpdateFeatureName(const MeasurementFeature& feature) = 0;
    virtual void RemoveFeatureRow(int featureId) = 0;
    virtual void RebuildFeatureTable(bool force) = 0;
    virtual void FillStatistics() = 0;
    // Basic (collapsed columns) or advanced column widths.
    virtual void ApplyColumnWidths() = 0;
    // The cells marked in mode 2: (row, column, grid) each.
    struct MarkedCell {
        int row = 0, column = 0, grid = 0;
    };
    virtual std::vector<MarkedCell> MarkedCells() const = 0;
};

// The measurements page: the measurement table.
class MeasurementsPage : public MeasurementPage {
public:
    virtual void SetUpMeasurementColumns(bool initial) = 0;
    virtual void RefreshMeasurementTable(bool force) = 0;
    // The table's rows of this feature shown again (value, pass/fail).
    virtual void RefreshFeatureRows(const MeasurementFeature& feature) = 0;
    virtual void DeleteFeatureEntries(int featureId) = 0;
    // A new entry of `code` for the feature, with the default tolerances;
    // records VtMeasAddMeasure unless `quiet`.  False when it could not be
    // made (said to the user).
    virtual bool AddEntry(MeasurementFeature& feature, int code, bool quiet) = 0;
    // As AddEntry, and for codes 0, 5 and 7 also the y that follows.
    virtual bool AddEntryPair(MeasurementFeature& feature, int code, bool quiet) = 0;
    // Removes the selected rows (the Remove button), recording each.
    virtual void RemoveSelectedEntries() = 0;
    virtual bool HasSelection() const = 0;
    // Rows are selected (several at once) only while the selection arrow
    // is the tool; turned off, the selection is dropped.
    virtual void SetRowSelection(bool on) = 0;
};

// The options page and the advanced options page.
class OptionsPage : public MeasurementPage {
public:
    // The controls show the options again.
    virtual void ShowOptions() = 0;
};

// The pages, each made by its own file.
std::unique_ptr<FeaturesPage> MakeFeaturesPage(MeasurementTask& task);
std::unique_ptr<MeasurementsPage> MakeMeasurementsPage(MeasurementTask& task);
std::unique_ptr<OptionsPage> MakeOptionsPage(MeasurementTask& task);
std::unique_ptr<OptionsPage> MakeAdvancedOptionsPage(MeasurementTask& task);
std::unique_ptr<MeasurementPage> MakeInputOutputPage(MeasurementTask& task);

// ---- What the tool's other parts tell the window (measdialog.cpp) -------------------------

// The pages of the window, null without a window object.
FeaturesPage* FeaturesPageOf(MeasurementTask& task);
MeasurementsPage* MeasurementsPageOf(MeasurementTask& task);
OptionsPage* OptionsPageOf(MeasurementTask& task);

void WindowFeatureAdded(MeasurementTask& task, MeasurementFeature& feature);
void WindowFeatureChanged(MeasurementTask& task, const MeasurementFeature& feature);
void WindowFeatureRemoved(MeasurementTask& task, int featureId);
// The current document changed as a whole (another image, a load, all
// deleted): every table is rebuilt.
void WindowDocumentChanged(MeasurementTask& task);
void WindowSelectionChanged(MeasurementTask& task);
void WindowToolChanged(MeasurementTask& task);
// An option changed by a macro or another page: the pages show it.
void WindowOptionsChanged(MeasurementTask& task);

// ---- The dialogs and the prompt window (propsdlg.cpp, prompt.cpp) ---------------------------

// The display properties of the features: label font and line width.
// Apply and OK hand them to `apply` (which may refuse by returning false);
// answers IDOK or IDCANCEL.
struct DisplayProperties {
    LOGFONT font {};
    int lineWidth = 1;
};
INT_PTR ShowDisplayPropertiesDialog(
    HWND owner, DisplayProperties& properties, const std::function<bool(const DisplayProperties&)>& apply);

// The properties of the distance features being edited.
struct DistanceProperties {
    LOGFONT font {};
    COLORREF colour = 0;
    int lineWidth = 1;
    int digits = 7;
    bool showName = true;
    bool showUnit = true;
    std::string name; // used when `single`
    bool single = false;
};
INT_PTR ShowDistancePropertiesDialog(
    HWND owner, DistanceProperties& properties, const std::function<bool(const DistanceProperties&)>& apply);

// The prompt window: the creation prompt for a kind, or the loading prompt
// of a stored feature (kind, name, index from 0, count) with the layout of
// the stored features (`ToolState::templates`) on the image they were
// saved from (`ToolState::templateImageSize`).
void ShowCreationPrompt(MeasurementTask& task, int kind);
void ShowLoadingPrompt(MeasurementTask& task, int kind, const std::string& name, int index, int count);
void ClosePrompt(MeasurementTask& task);
// The prompt window's handle, null when none is shown.
HWND PromptWindow(MeasurementTask& task);

// ---- The look of the features on every image (measdialog.cpp) ---------------------------

// Colour kinds of ApplyColour.
enum ColourKind : int {
    kColourFeatures = 0,     // features (shapes below 10)
    kColourMeasurements = 1, // derived measurements (shapes 10 to 29)
    kColourLabels = 2,       // label texts
};
// A colour of the options page given to every image with features: the
// default objects of the kind's group and the objects of that group.
void ApplyColour(MeasurementTask& task, int kind, COLORREF rgb);
// Line width, digits, label mode and label font given to every image.
void ApplyDisplaySettings(MeasurementTask& task);
// The result of the display-properties dialog: the label font and line
// width taken, applied to every image, and what changed recorded.
void ApplyDisplayProperties(MeasurementTask& task, const DisplayProperties& properties);
// The marked cells of the features table written as the measurement text
// of the active image.
void WriteMarkedValues(MeasurementTask& task);

} // namespace vtmsur

#endif // VTMSUR32_MEASWINDOW_H
