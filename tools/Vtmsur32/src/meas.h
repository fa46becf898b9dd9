// What the measurement tool's parts share: the tool object and its task,
// which keeps the measurement document of each image (the features live in
// the task, one document per image, made when a feature is first added),
// the options of section "Measurements", the display settings the
// attribute commands set, and the measurement table's rows.
//
// The tool window is not built: the task stands for its state, which a
// command before the tool was shown makes (hidden), and the commands that
// act on the window itself answer that no window is shown.
#ifndef VTMSUR32_MEAS_H
#define VTMSUR32_MEAS_H

#include "kspfx/tool.h"
#include "measfeatures.h"
#include "measoptions.h"
#include "vtproto/datacollector.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CkGraphOverlay;

namespace vtmsur {

// The tool window's parts (measdialog.h), ended in measdialog.cpp.
struct WindowParts;
struct WindowPartsDeleter {
    void operator()(WindowParts* parts) const;
};

inline constexpr const char* kSection = "Measurements";
inline constexpr int kHelpContext = 160;

// The answer of a command that needs the tool window, which is not shown.
inline constexpr LONG kNoWindow = -1000;

// The prompt window (prompt.cpp) and how the tool's state ends it.
class FeaturePrompt;
struct FeaturePromptEnd {
    void operator()(FeaturePrompt* prompt) const;
};

// One row of the measurement table: the measured value `code` of a feature
// against its nominal value and tolerances.
struct MeasurementRow {
    MeasurementDocument* document = nullptr;
    int featureId = 0; // the feature's id in its document
    int code = 0;
    MeasurementEntry entry;
};

// One stored feature of a measurement file, to be made again on an image.
struct FeatureTemplate {
    int type = 0;
    int id = 0;
    std::string name;
    int measure = 0;
    std::vector<int> points;    // x and y of each point in turn, image pixels
    std::vector<int> parentIds; // spot count: the point count of each spot outline
    int created = 0;            // id of the feature made for it, 0 none
};

// A measurement-table entry read from a file, naming its feature's stored id.
struct StoredEntry {
    int featureId = 0;
    int code = 0;
    MeasurementEntry entry;
};

// The state the tool window keeps: options, display settings, the armed
// tool, the layout and page asked for.
struct ToolState {
    ToolState() = default;
    // A step still waiting goes with the state (recreate.cpp).
    ~ToolState();
    ToolState(const ToolState&) = delete;
    ToolState& operator=(const ToolState&) = delete;

    // Every option of the options pages and of VtMeasAttr (the prompts,
    // the thickness label, updating while dragging among them).
    MeasurementOptions options;
    bool displayFeatures = true;
    int fontHeight = 12;
    int fontWeight = 400;
    std::string fontFace = "MS UI Gothic";
    int currentTool = -1; // FeatureType, -1 none
    bool selectionArrow = false;
    int layout = 0; // 0 basic, 1 advanced
    int page = 0;   // 0 features ... 4 advanced options
    bool macroRunning = false;
    bool templateMode = false; // the program's template mode (REQ_TEMPLATE_RUNNING)

    // The mouse tools (meastools.h).  `currentTool` and `selectionArrow`
    // above are the armed tool and the selection arrow.
    bool selectionArmed = false;
    int borrowedAoiTool = -1; // 4, 5 or 19 while the area-of-interest tool is borrowed
    bool fitPointsPending = false;
    std::vector<int> collected; // feature ids, in order
    long rubberBand = 0;        // object id of the preview, 0 none
    int savedMeasure = -1;
    bool suppressToolReset = false;
    bool perpSeries = false;
    // While loaded features are placed at once: the data collector is told
    // once, at the end, not of each feature made.
    bool placingAll = false;
    bool collectorDue = false;
    int deletingFeature = 0; // id of the feature being deleted, 0 none
    // The measurement each type shows first (-1: the type's own).
    std::array<int, kKindCount> currentMeasures = filledMeasures();
    int currentMeasure = -1;
    // VtMeasGetHit: the kind asked for (-2 none), the answer, the wait.
    int hitFilter = -2;
    int hitResult = -1;
    int waitId = 0;
    // The outline saved while the area-of-interest tool is borrowed.
    std::vector<POINT> savedOutline;
    bool savedOutlineKept = false;

    // The re-creation of loaded features (recreate.cpp).
    std::vector<FeatureTemplate> templates;
    std::vector<StoredEntry> storedEntries;
    int recreationMode = 0; // 0 none, 1 interactive, 2 naming during an outline import
    int templateCount = -1;
    int templateStep = 0;
    int currentTemplate = -1; // index into templates
    std::array<int, 3> savedFitCounts {};
    bool savedAutoAdd = false;
    bool fitRunStart = true;
    std::string pendingName;
    CORIMG recreationImage = -1; // the image the re-creation makes its features on
    bool autoAdd = false;        // add the current measurement to the table at creation
    bool promptShown = false;    // the creation prompt (the tool window's) is up
    // What the creation prompt shows in its template mode while an
    // interactive re-creation runs: the template's type and name, the step
    // and the number of templates.  `exists` from the start of the
    // re-creation to its end.
    struct TemplatePrompt {
        bool exists = false;
        int type = -1;
        std::string name;
        int step = 0;
        int count = 0;
    };
    TemplatePrompt templatePrompt;
    // The size of the image the loaded features were saved from (0 x 0:
    // saved without an image).
    SIZE templateImageSize {};
    // The first failure of the last file operation (msrfilecmds.h), 0 none.
    int lastFileError = 0;
    // The timer that runs the next step of an interactive re-creation from
    // the event loop, 0 none.
    UINT_PTR stepTimer = 0;

    // The options pages (optionspage.cpp): whether the options page's
    // window was made in this run (its keys are then written back).
    bool optionsPageMade = false;
    // ---- The prompt window (prompt.cpp) ----
    // The window object, made by the first prompt; its window exists while
    // a prompt is shown.
    std::unique_ptr<FeaturePrompt, FeaturePromptEnd> prompt;
    // The tool window (measdialog.cpp): its object and pages, made with
    // the state and ended with it; the label font's other fields.
    std::unique_ptr<WindowParts, WindowPartsDeleter> window;
    LOGFONT labelFont {};

    static std::array<int, kKindCount> filledMeasures()
    {
        std::array<int, kKindCount> a {};
        a.fill(-1);
        return a;
    }
};

class MeasurementTask : public CkPluginTask {
public:
    explicit MeasurementTask(HWND mainWindow);
    ~MeasurementTask() override;

    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // The hidden state of the tool window: made (its options read from the
    // settings) when `create` and there is none; null otherwise.
    ToolState* state(bool create);
    // Forgets the state (VtMeasShow(0)), its options written back.
    void dropState();

    // The document of the active image; with `create` made when there is
    // none (null without an active image).  Its calibration follows the
    // image's spatial calibration.
    MeasurementDocument* activeDocument(bool create);
    // The document of `image`, null when it has none.
    MeasurementDocument* documentOf(CORIMG image) const;
    // Every document, for the data collector and the recalculation.
    const std::map<CORIMG, std::unique_ptr<MeasurementDocument>>& documents() const { return m_documents; }

    std::vector<MeasurementRow> rows; // the measurement table of the current document

    // The overlay of each image (owned; attached to the image under tag
    // -887), and the image window the tool works on.
    std::map<CORIMG, CkGraphOverlay*> overlays;
    HWND currentWindow = nullptr;
    MeasurementDocument* currentDocument = nullptr;
    // The client-procedure call being handled.
    HWND eventWindow = nullptr;
    int eventSlot = 0;
    int eventFlag = 0;
    UINT eventCode = 0;
    WPARAM eventWParam = 0;
    LPARAM eventLParam = 0;
    bool eventHandled = false;

    // The document of an image, made when `create` (null without an image).
    MeasurementDocument* documentFor(CORIMG image, bool create);
    // Forgets an image's document and rows (its overlay is the caller's).
    void forgetImage(CORIMG image);
    // Every document and row goes (the program ends).
    void forgetAllImages();
    // The features wait for a recalculation (the image's information changed).
    bool needsUpdate = false;

private:
public:
    void refreshCalibration(MeasurementDocument& document) const;

private:
    std::unique_ptr<ToolState> m_state;
    std::map<CORIMG, std::unique_ptr<MeasurementDocument>> m_documents;
};

class MeasurementTool : public pfx::TaskTool<MeasurementTask> {
public:
    // The task goes with the library: a program that ends without telling
    // the tool leaves no task behind.
    ~MeasurementTool() override;
    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    LONG unknownCommand(const MacroCall& call) override;

    // The data-collector descriptors, registered once per library load.
    void registerCollector();

private:
    bool m_collectorRegistered = false;
};

MeasurementTool& tool();

// The settings section as the options read and write it.
void LoadToolOptions(HWND mainWindow, MeasurementOptions& options);
// The options page's keys but the prompts are written only when
// `optionsPageMade`.
void SaveToolOptions(HWND mainWindow, const MeasurementOptions& options, bool optionsPageMade = false);

// Whether a feature is listed in the data collector's rows: fit points and
// perpendicular points only while fit points are shown.
bool ListedFeature(const MeasurementFeature& feature, bool showFitPoints);

// What DataCollectorHandler answers (the request record of the data
// collector's protocol).
LONG AnswerDataCollector(LONG type, DataCollectorRequest* request);

} // namespace vtmsur

#endif // VTMSUR32_MEAS_H
