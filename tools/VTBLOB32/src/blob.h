// The Count/Size tool's own declarations: the counting state of an image,
// the tool-wide state, and the operations its parts call on one another.
//
// Files (each part of the tool owns its file and the strings it shows):
//   state.cpp      tool state, default record, stored settings, attributes,
//                  palette, application requests, recording, message boxes
//   measures.cpp   the measurement catalogue and its display order
//   entry.cpp      InterfaceFunction, MacroExecFunction, start-up
//   macro.cpp      the macro commands 4000-4330
//   engine.cpp     counting, installing, measuring, filtering, refreshing
//   editing.cpp    exclusion, deletion, holes, smoothing, splitting, drawn
//                  objects, flattening
//   outlinefile.cpp outline files and scan lists
//   segment.cpp    the segmentation tool and the data collector, when present
//   maindlg.cpp    the main window (dialog 1000)
//   client.cpp     BlobClientProc: events of the image windows, picking
//   draw.cpp       drawing objects and labels over image windows
//   measdlg.cpp    the measurement dialog (1040) and the label choice (113)
//   rangedlg.cpp   the filter range dialog (150)
//   optionsdlg.cpp the counting options dialog (103)
//   settingsfile.cpp, settingstext.cpp  the counting settings files (*.env)
//   editdlg.cpp    the smoothing (100), flattening (2000), split (200) and
//                  draw (300) dialogs
//   macroargs.h    the arguments of the macro commands
//   statistics.cpp the statistics of a measurement over one or all ranges
//   objectwin.cpp  the object window (1030), the data list's rows and order,
//                  locating objects
//   datalist.cpp   the data list (2100)
//   statslist.cpp  the statistics list (2101)
//   histogram.cpp  the measurement histogram (1700) and scattergram (1800)
//   classes.cpp    the class dialogs (1500, 1602) and the class and range
//                  tables (1067)
//   classify.cpp   automatic classification
//   cluster.cpp    the cluster estimate and its window (2102)
//   popdens.cpp    population density in sites and its window
//   dataexport.cpp data files, the clipboard copy, saving and copying the
//                  tables, the data file dialog
//   report.cpp     the report objects
//   collector.cpp  the data-collector source
#ifndef VTBLOB32_BLOB_H
#define VTBLOB32_BLOB_H

#include "vtblob32.h"

#include "corimg.h"
#include "opxblb.h"
#include "opxcal.h"
#include "vtproto/appmsg.h"
#include "vtproto/segprop.h"
#include "vtsys/wintypes.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace blob {

// A file's texts and dialog templates, registered when the library loads.
using vtutil::DialogTemplates;
using vtutil::StringTable;

constexpr int kRanges = 16;
constexpr int kMeas = OPXBLB_MEAS_COUNT; // 56
constexpr int kPaletteSize = 40;
constexpr int kLabelColours = 10;

// ---- Records -----------------------------------------------------------------

// One intensity (or colour) range; the segmentation tool's range list has
// this layout byte for byte.
struct RangeRecord {
    float low[3];
    float high[3];
    char name[28];
    int32_t flag;
    uint8_t colour[3]; // blue, green, red
    uint8_t pad;
};
static_assert(sizeof(RangeRecord) == 60, "range record layout");

// The counting state of one image (and the tool's default record).  Field
// order as the tool has always kept it; the addresses are of core memory.
struct CountState {
    LONG sets[kRanges]; // object set per range, <= 0 none
    LONG rangeCount;    // 1..16
    RangeRecord ranges[kRanges];
    LONG labelMode;        // 0 none, 1 number, 2 class, 3 measurement
    LONG labelMeasurement; // measurement id shown by label mode 3
    LONG outlineMode;      // 0..7, see draw.cpp
    LONG minArea;          // pre-filter: the AREA filter's low bound is the minimum size
    LONG fillHoles;
    LONG cleanBorder; // border code, 1 = any border
    LONG smoothing;
    LONG autoRange;
    LONG brightObjects;
    LONG measEnabled[kMeas];
    LONG currentRange;
    float filterRange[kMeas][2]; // low, high in pixel units
    LONG labelColor;             // index into the label colour table
    LONG measureObjects;
    LONG filterObjects;
    LONG featureSize;
    LONG overwrite; // 1 a count replaces a range's objects, 0 adds to them
    LONG sitesSet;
    LONG classifierFlags[kMeas];
    LONG classCount;
    LONG iterations;
    LONG classKind;
    float classBounds[17];
    LONG xMeasurement;
    LONG yMeasurement;
    LONG histBins;
    LONG sortKey;
    LONG convexHull;
    LONG maxErosions;
    WORD* sortedIndex;
    BYTE* sortedRange;
    LONG sortedCount;
    LONG connect8;
    LONG editRow;
    LONG cumulative;
    LONG displayFilled;
    LONG changed;
    float classRange[2];
    LONG* histCounts;
    LONG classesStale;
    LONG colourByRange;
    LONG showMeasureGraphics;
    LONG countFrame;
    float drawScale;
    LONG clusterValid;
    LONG popSiteCount;
    float* popData;
    LONG clusterResults[5];
    double clusterTypicalSize;
};

// One part's own state inside the tool object: the part's file gives its
// type and the state is made, zero-initialised as the type says, on the
// first use; it goes with the tool object.
class PartState {
public:
    template<class T> T& as()
    {
        if (!m_state)
            m_state = Holder(new T(), &destroy<T>);
        return *static_cast<T*>(m_state.get());
    }

private:
    template<class T> static void destroy(void* state) { delete static_cast<T*>(state); }
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    Holder m_state {nullptr, nullptr};
};

// The tool-wide state (one per process).
struct Tool {
    HINSTANCE instance = nullptr;
    HWND app = nullptr;          // the main program's window
    HWND mainWindow = nullptr;   // dialog 1000
    HWND splitDialog = nullptr;  // the split or draw dialog
    HWND objectWindow = nullptr; // and the other tool windows, 0 when closed
    HWND dataList = nullptr;
    HWND statistics = nullptr;
    HWND cluster = nullptr;
    HWND classesTable = nullptr;
    HWND rangeStatistics = nullptr;
    HWND popDensity = nullptr;
    HWND histogram = nullptr;
    HWND scattergram = nullptr;
    int slot = -1; // client slot, -1 while not registered
    ProgressCallback progress = nullptr;
    int macroRange = 0; // VtBlbRange
    LONG selObject = 0, selRange = 0;
    bool pickWaiting = false; // VtBlbGet 110 waits for a click
    LONG pickedObject = -1, pickedRange = -1;
    bool rangeSelection = false;  // the segmentation tool's selection runs
    bool hideMode = false;        // interactive exclusion runs
    bool previewPainting = false; // the filter range dialog highlights objects
    HDC externalDc = nullptr;     // drawing into another device context
    int decimalComma = 0;         // 2048 with a decimal comma
    bool namesBuilt = false;
    bool startedOnce = false; // report objects and data sets registered
    CountState defaults {};
    // What the parts keep between calls, each typed by its own file.
    PartState classesPart, collectorPart, dataExportPart, dataListPart, editPart, enginePart, histogramPart, macroPart,
        mainPart, measuresPart, optionsPart, popDensPart, rangePart, reportPart, settingsFilePart, statsListPart;
};

Tool& tool();
CountState& defaults();

// ---- Records of images -----------------------------------------------------------

// The record attached to an image, or null.
CountState* recordOf(CORIMG image);
// The record of the active image (request 8), or null.
CountState* activeRecord();
// The active image's record, else the default record with its set handles
// cleared.
CountState& recordOrDefault();
void attachRecord(CORIMG image, CountState* record);
void detachRecord(CORIMG image);
// A new zero-filled record in core memory (null: out of memory).
CountState* allocRecord();
bool validSet(LONG set);
// Whether the record holds a valid set among its first 16 ranges.
bool hasValidSet(const CountState* record);
// What a command that needs counted objects answers before it runs: -6
// without an active image window, -10 without a set in its record, else 0.
LONG needObjects();
// Copies the settings part of `from` into `to` (ranges, options, enabled
// measurements, filter ranges, label, class and histogram fields,
// connectivity, cumulative and display-filled flags; not the sets, the
// range count, the sites nor the results).
void copySettings(CountState& to, const CountState& from);

// ---- Defaults and settings ---------------------------------------------------------

// Filter ranges of the default record: the library's defaults, AREA from 10
// and the threshold class from 1 to 16.
void resetFilterRanges(CountState& record);
// The default ranges' colours from the palette (range i, entry i).
void giveDefaultColours();
// The default record's options as a first start has them (the stored
// settings' defaults, objects drawn), before any stored setting is read.
void applySettingDefaults();
// The default record and the tool-wide choices as before the first start
// (after the settings were written at exit).
void resetToolState();
void readSettings();                       // section "ObjectCounting" into the default record
void writeSettings();                      // the default record into the section
extern const char* const kSettingsSection; // "ObjectCounting"

// ---- Settings files -----------------------------------------------------------------

// The counting settings file (*.env) of a record: 0, or -992 when the file
// cannot be written (the old file is kept) or read, or holds no settings
// (the record is left as it was).  Reading applies the file's ranges to the
// active image's segmentation property too, when it has one.
int SaveSettingsFile(const char* path, const CountState& record);
int LoadSettingsFile(const char* path, CountState& record);
// The file dialog of the settings files (title 20031 save, 20032 load) on
// `name` (the initial name; the chosen full path on OK): true for OK.
bool ChooseSettingsFile(HWND owner, std::string& name, bool save);
// The message for a failed settings file (standard error while a macro runs).
void ReportSettingsFileError(HWND owner, const std::string& path, bool save);
// The main window's commands 2003 and 2004: the file dialog, the file of
// the record (or the default record) written or read, the controls
// refreshed after a read, the statement recorded; a failure says so.
void SaveSettingsFromMenu(HWND owner);
void LoadSettingsFromMenu(HWND owner);
// The tool-wide option words that settings files keep: the columns of the
// class table (initially 7) and of the range statistics table (initially
// 131), also the attributes BLOB_CLASS_DISPLAY and BLOB_RANGE_DISPLAY.
LONG& autoClassOptions();
LONG& rangeStatOptions();

// What the text of a settings file needs of the tool (settingstext.cpp).
struct SettingsWords {
    LONG autoClassOptions;
    LONG rangeStatOptions;
};
struct SettingsNaming {
    const char* const* keywords;               // kMeasKeyword
    const std::string& (*displayName)(int id); // names of earlier files' keys
    COLORREF (*paletteColour)(int index);
    int (*paletteIndex)(const RangeRecord& range);
};
std::string SettingsText(const CountState& record, const SettingsWords& words, const SettingsNaming& naming);
// 0 with the file's settings in `record` and `words`; -1 (nothing changed)
// when the text holds no settings.
int ReadSettingsText(std::string_view text, CountState& record, SettingsWords& words, const SettingsNaming& naming);

// ---- Attributes -------------------------------------------------------------------

// VtBlbSetAttr: 0 or -7; performs the "after setting" action.
int setAttribute(int code, int value);
// VtBlbGet(1000 + code): 0 with the value, or -7.
int getAttribute(const CountState& record, int code, LONG& value);

// ---- Colours ---------------------------------------------------------------------

extern const BYTE kPalette[kPaletteSize][3];      // red, green, blue
extern const BYTE kLabelColour[kLabelColours][3]; // red, green, blue
COLORREF paletteColour(int index);
COLORREF labelColour(int index);
COLORREF rangeColour(const RangeRecord& range);
void setRangeColour(RangeRecord& range, COLORREF colour);
// The palette index of the range's colour, -1 when it is not in the palette.
int paletteIndexOf(const RangeRecord& range);
// The range's name from string 20094 and the 1-based number ("%s %d").
void nameRange(RangeRecord& range, int number);

// ---- The main program --------------------------------------------------------------

HWND activeWindow();             // request 9, null when none
CORIMG activeImage();            // request 8, -1 when none
CORIMG windowImage(HWND window); // request 57
int imageType(CORIMG image);     // -1 for no image
bool macroRunning();             // request 78
// Whether the macro command being served runs in template mode (asked
// once per command, by the tool kit).
bool templateMode();
bool recording(); // request 79
// Records a statement (kind 0 result, 1 plain line, 2 confirmed).
void record(const std::string& statement, int kind = MACRO_KIND_RESULT);
// The tool's message box: the main program's caption; none while a macro
// runs (the text goes to standard error then, and a question counts as
// No); the main window disabled meanwhile.  Returns the button.
int messageBox(HWND owner, const std::string& text, UINT flags);
int messageBox(HWND owner, UINT stringId, UINT flags);
// A text of the tool's string table ("" when missing).
std::string text(UINT id);
// Pane 0 of the status bar; "" clears it (a single blank).
void statusText(const std::string& text);
void statusText(UINT stringId);
// The file dialog for one kind of file ("*." extension under the text
// `kind`), with the owner disabled meanwhile: true with the chosen path.
struct FileChoice {
    std::string title;
    std::string kind;
    std::string extension; // "out", without the dot
    bool save = false;
    std::string folder;      // initial folder, "" for the current one
    std::string initialName; // without a folder
};
bool chooseFile(HWND owner, const FileChoice& choice, std::string& name);
// A numeric edit's value and limits (doubles).
void setNumber(HWND dialog, int id, double value);
double numberOf(HWND dialog, int id);
void setNumberLimits(HWND dialog, int id, double low, double high);
// Image points to window points (request 58) and back (request 59).
void toWindow(HWND window, POINT* points, int count);
void toImage(HWND window, POINT* points, int count);
// The active image's spatial calibration (0 when none).
OPXCAL activeCalibration();
// A dialog item's rectangle in the dialog's client coordinates (empty when
// the dialog has no such item).
RECT itemRect(HWND dialog, int id);
// Four times the width of '0' in the window's device context.
int labelWidth(HWND window);
// The progress record handed to long library operations.
OPXBLB_PROGRESS progressBlock(const char* text);
// The wait cursor while alive.
struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    HCURSOR previous;
};
// The numbers of the tool's statements: `ftoa` with at most `width`
// characters, a point as decimal sign ("%s" fields of recorded statements).
std::string number(double value, int width);

// ---- Measurements --------------------------------------------------------------------

extern const char* const kMeasKeyword[kMeas]; // "AREA", ...
UINT measHelpId(int id);
int measPictureId(int id);
// Display names loaded once; display order by name (case-insensitive).
void buildMeasTables();
const std::string& measName(int id);
int measRowToId(int row);
int measIdToRow(int id);
// The record's enabled measurements in display order.
std::vector<int> enabledMeasurements(const CountState& record);
// Whether any of BRANCHLEN, DENDRITES, ENDPOINTS is enabled.
bool skeletonMeasured(const CountState& record);

// ---- The count engine ------------------------------------------------------------------

// 0; 2 a colour image without a colour selection; -8 the area cannot be
// opened.  image -1: the active image; range -1: all ranges.
int CountObjects(CORIMG image, int range);
CountState* InstallObjectSets(
    CountState* record, int firstRange, int ranges, int overwrite, CORIMG image, const LONG* newSets);
int MeasureRange(CountState* record, int range, CORIMG image);
void MeasureAgain();
void FilterAgain(CountState* record);
CountState* CleanUpAfterEdit(CORIMG image, CountState* record);
void RefreshToolWindows();
void NotifyCountChanged();
// An object set freed when it is one, and forgotten.
void FreeSet(LONG& set);
// The sorted lists of the record's objects (the data list's rows) freed and
// forgotten.
void FreeSortedRows(CountState& record);
// The record's object sets and its sites, and the sorted lists that name
// their objects, freed and forgotten.
void FreeObjects(CountState& record);
void FreeCountState(CountState* record);
HWND CreateObjectMask();
void ObjectsFromAoi(int flag);
LONG HitTestObjects(HWND window, int x, int y, LONG* rangeOut);
LONG CountInRange(const CountState* record, LONG parameter);
int EditFilterRangeOnImage(HWND owner, int id, float pair[2]);
// An 8-bit bound scaled to the image type (12-bit, 16-bit, float).
double scaleFrom8Bit(CORIMG image, double value);

// ---- Editing ---------------------------------------------------------------------------

struct DrawnLine {
    POINT* points; // core memory
    WORD count;
    DrawnLine* next;
};
int SetObjectExclusion(int mode);
void ExcludeObjectsByClicking(HWND mainWindow);
int DeleteExcludedObjects(HWND owner);
void DeleteAllObjects(HWND owner);
int FillObjectHoles();
int SmoothObjects(int amount);
void SplitObjectsAuto();
void SplitObjectsByLines(const DrawnLine* list);
void SplitObjectsWatershed(int maxErosions);
void AddDrawnObjects(const DrawnLine* list);
int AssignClassesByBounds(LONG set, int id, const float* bounds, int classes);
void FlattenBackground(CountState& record);
POINT* GetImageAoiPoints(CORIMG image, LONG* count);
POINT* GetIrregularAoiPoints(CORIMG image, LONG* count);
void SetIrregularAoiPoints(CORIMG image, const POINT* points, LONG count);

// Outline files (outlinefile.cpp).  LoadOutlineObjects reads up to 16
// ranges of the file into new sets and installs them on the active image
// from range 1 on: the number of ranges read, or a negative code (-6 no
// image, -992 the file cannot be read, -981 a newer version, the text form
// or a damaged file, which load nothing).
int LoadOutlineObjects(const char* file);
// The record's in-range objects into an outline file (binary for ".out",
// the text form otherwise, a scan list for ".scl"): 0, -985 nothing to
// write, -992 the file cannot be written, -999 out of memory.
int WriteOutlineFile(const char* file, const CountState& record);
// Up to slotCount ranges of an outline file (or scan list) into new sets in
// slots: the number read, 0 or a negative code when nothing was read.
int ReadOutlineFile(const char* file, CountState* record, LONG* slots, int slotCount, const OPXBLB_PROGRESS* progress);
int WriteScanListFile(CORIMG image, const char* file, const CountState& record);
int ReadScanListFile(const char* file, CountState* record, LONG* slots, int slotCount);

// The engine and editing operations as the tool's tests reach them in the
// program's process: the library exports nothing else of its inner parts
// (BlobEngineEntries, the table below, defined in engine.cpp).
struct EngineEntries {
    Tool& (*tool)();
    CountState* (*recordOf)(CORIMG image);
    int (*countObjects)(CORIMG image, int range);
    CountState* (*installObjectSets)(CountState*, int, int, int, CORIMG, const LONG*);
    void (*measureAgain)();
    void (*filterAgain)(CountState* record);
    void (*objectsFromAoi)(int flag);
    LONG (*hitTestObjects)(HWND window, int x, int y, LONG* rangeOut);
    LONG (*countInRange)(const CountState* record, LONG parameter);
    double (*scaleFrom8Bit)(CORIMG image, double value);
    HWND (*createObjectMask)();
    int (*setObjectExclusion)(int mode);
    int (*deleteExcludedObjects)(HWND owner);
    void (*deleteAllObjects)(HWND owner);
    int (*fillObjectHoles)();
    int (*smoothObjects)(int amount);
    void (*splitObjectsAuto)();
    void (*splitObjectsByLines)(const DrawnLine* list);
    void (*splitObjectsWatershed)(int maxErosions);
    void (*addDrawnObjects)(const DrawnLine* list);
    int (*assignClassesByBounds)(LONG set, int id, const float* bounds, int classes);
    POINT* (*getImageAoiPoints)(CORIMG image, LONG* count);
    POINT* (*getIrregularAoiPoints)(CORIMG image, LONG* count);
    void (*setIrregularAoiPoints)(CORIMG image, const POINT* points, LONG count);
    void (*freeCountState)(CountState* record);
    CountState* (*cleanUpAfterEdit)(CORIMG image, CountState* record);
    int (*editFilterRangeOnImage)(HWND owner, int id, float pair[2]);
    void (*flattenBackground)(CountState& record);
    void (*rangesFromSegmentation)(const CSegProp& prop, CountState& record);
    void (*rangesToSegmentation)(const CountState& record, CSegProp& prop);
};

// ---- The segmentation tool and the data collector (optional modules) -------------------

// The image's segmentation record (vtproto/segprop.h), owned by the
// segmentation tool; null when it has none or the tool is not installed.
CSegProp* segGetProp(CORIMG image);
CSegProp* segCreateProp(CORIMG image);
// The record's classes as the tool's ranges (count, bounds, names, the
// defined flags, colours), and the tool's ranges into the record's classes
// (names cut to the record's 15 characters).
void rangesFromSegmentation(const CSegProp& prop, CountState& record);
void rangesToSegmentation(const CountState& record, CSegProp& prop);
CORIMG segActiveMask(CORIMG image); // -1 when none
// Starts the segmentation tool's selection; false when it is not installed.
bool segShow(int mode);
bool segmentationInstalled();
void dataCollectUpdate(const char* source);

// ---- The main window ---------------------------------------------------------------------

void OpenMainWindow();
void RefreshMainWindowControls(HWND window, bool showAutomaticRange);
void RefreshMainWindowTotals(HWND window, const CountState* record);
void UpdateMenuState(HMENU menu, const CountState* record);
void StartRangeSelection();
void RecordEnvironment();
// Destroys every tool window but the main one.
void DestroyToolWindows();

// ---- Drawing and the client procedure ----------------------------------------------------

// Draws the image's objects and labels (update rectangle in window
// coordinates, or null).
void DrawAll(HWND window, CORIMG image, const RECT* update);
void DrawObjects(HWND window, CountState* record, const RECT* update);
void DrawLabels(HWND window, CountState* record);
// Draws the active window's objects again, when a window is active.
void RedrawActiveObjects();
// Opens the object window on the selected object (a double click; the
// window itself belongs to the object window's file).
void OpenObjectWindow(LONG object, LONG range);
void RefreshObjectWindow();

// ---- Dialogs -----------------------------------------------------------------------------

// The measurement dialog (1040); param 1 from the menu, 0 otherwise.
void RunMeasurementDialog(HWND owner, int param);
// The label measurement choice (113): an id, or -1.
int ChooseLabelMeasurement(HWND owner);
// The filter range dialog for measurement `id` with [lo, hi] in display
// units: 1 with the new pair on OK, 0 otherwise.
int RunFilterRangeDialog(HWND owner, CountState& record, int id, float& lo, float& hi);
// The highlighting the filter range dialog draws over the image window
// while it is open (from the client procedure's paint).
void PaintRangePreview(HWND window);
// The counting options (103), with what they record.
void OpenOptions(HWND owner);

// ---- Editing dialogs ---------------------------------------------------------------------

int RunSmoothingDialog(HWND owner, int initialAmount); // the amount, or -1 when cancelled
// The flattening choices (brightObjects, featureSize) edited in the record;
// changes made stay there after Cancel too.
int RunFlattenDialog(HWND owner, CountState& record); // 1 OK
// The modeless split and draw dialogs (one of them at a time, its handle in
// tool().splitDialog): drawn lines split objects, drawn shapes become objects.
void OpenSplitDialog(HWND owner);
void OpenDrawDialog(HWND owner);

// The editing dialogs as the tool's tests reach them (BlobEditDialogEntries,
// defined in editdlg.cpp).
struct EditDialogEntries {
    int (*runSmoothingDialog)(HWND owner, int initialAmount);
    int (*runFlattenDialog)(HWND owner, CountState& record);
    void (*openSplitDialog)(HWND owner);
    void (*openDrawDialog)(HWND owner);
};

// ---- Statistics ----------------------------------------------------------------------------

// The statistics of measurement `id` over the in-range objects of class
// `cls` (0 all) of range `range`'s set, or of all ranges combined (-1):
// the number of objects that took part (0 none, `out` cleared).  `pair`
// (optional) receives the ranges of the minimum and the maximum object.
int Statistics(const CountState* record, OPXBLB_STATS& out, int id, int cls, int range, LONG* pair);

// ---- Object window, data list rows, locating (objectwin.cpp) --------------------------------

// Shows object `object` of range `range` (of the sites set when `sites`):
// nothing when go is 0; scrolls to it (locate and scroll), runs the
// locating animation (locate) and tells the data collector the row (not
// for sites).  1, or 0 when nothing was done.
int ShowObject(LONG object, LONG range, int go, int locate, int scroll, int sites);
// The data list's rows of the record in its sort order: 1 sorted, 0 not.
int SortObjectRows(CountState* record);
// Rebuilds the data list's rows and grid (and its key list when asked).
void FillDataListRows(HWND window, int rebuildKeys);

// ---- The data list (datalist.cpp) ----------------------------------------------------------

// Menu 4001 and VtBlbShowData(1): activates the data list or opens it.
void OpenDataList();
// From RefreshToolWindows: the rows and key list again, when open.
void RefreshDataList();

// ---- The statistics list (statslist.cpp) -------------------------------------------------------

// Menu 4002 and VtBlbShowStatistics(1).
void OpenStatisticsList();
void RefreshStatisticsList();

// ---- Histogram and scattergram (histogram.cpp) ------------------------------------------------

// Menu 4004 / 4005 (open unless open).
void OpenHistogram();
void OpenScattergram();
void RefreshHistogram(HWND window, CountState* record);
void RefreshScattergram(HWND window, CountState* record);
// From RefreshToolWindows: both windows, when open.
void RefreshGraphWindows();

// ---- Classes (classes.cpp, classify.cpp) -----------------------------------------------------

// Menu 5004 / 5005: the option dialog, then the table (after the check of
// two objects in range, made by the caller).
void RunAutoClassDialog(HWND owner);
void RunSingleClassDialog(HWND owner);
// kind 0 single-variable, 1 automatic, 3 cluster classes, 2 statistics by
// range (menu 4007): opens or refreshes the table window.
void ShowClassTable(CountState* record, int kind);
// From RefreshToolWindows: the class table (classes computed again when
// stale) and the range table, when open.
void RefreshClassTables();
// The classes computed again when the record's classes are stale.
void UpdateStaleClasses(CountState* record);
int ClassifyObjects(CountState* record, const int* ids, int m, int k, int iterate);
int ClassifyValues(const float* const* values, int m, WORD* classes, int n, int k, int iterate);

// ---- Cluster estimate (cluster.cpp) ----------------------------------------------------------

// Menu 5003 and VtBlbShowCluster(1).
void OpenClusterWindow();
void RefreshClusterWindow();
WORD SumClusterEstimates(const CountState* record, WORD* clusters, WORD* inClusters, double* size);

// ---- Population density (popdens.cpp) -------------------------------------------------------

// Menu 5002: the sites file dialog, then LoadSites.
void LoadSitesFromMenu(HWND owner);
void LoadSites(CountState* record, const char* file);
void RefreshPopDensity();
// The macro accessors (VtBlbGet 5 and 6, VtBlbData 2000-2003, 3000-3003),
// with the codes of the population density's window and table.
int PopSummary(CountState* record, int code, float out[4]);
int PopSiteCount(CountState* record, LONG* count);
// `capacity` singles at `out`; -7 when they do not hold the values asked.
int PopTableValues(CountState* record, int code, LONG first, LONG last, float* out, size_t capacity);

// ---- Data export (dataexport.cpp) ----------------------------------------------------------

// The output flags of the save statements (S_APPEND ... S_PRINTER).
LONG& dataOutputFlags(); // initially 0x8900
// "VtBlbSaveData(\"%s\", %s)" with the flag names.
void RecordSaveData(const char* file, LONG flags);
LONG GridOptionsFromOutputFlags(LONG flags);
// The data file of the record: 0, -985 nothing in range, -992 the file
// cannot be written.
int WriteDataFile(int separatorMode, const char* file, const CountState* record, LONG flags);
int SaveData(CountState* record, const char* file, LONG flags, int separatorMode);
int CopyData(CountState* record, LONG flags);
// Output of a table window's grid (control 1068).
int SaveTable(HWND dialog, const char* file, LONG flags);
int CopyTable(HWND dialog, int gridId, LONG flags);
// The file dialog of the data, table, outline, sites and settings files,
// chosen by the title string id: true for OK with the full path in `name`.
bool ChooseDataFile(HWND owner, std::string& name, UINT titleId, UINT flags, int* separatorMode);
// The folder the tool's file dialogs open in: the one chosen last (stored
// setting "SettingsPath" of "Count/Size"), else the program's data folder;
// and the folder chosen, stored for the next dialog (state.cpp).
std::string fileDialogFolder();
void storeFileDialogFolder(const std::string& folder);
// The main window's data commands 2000, 2005, 2006, 117, 2007, 2008.
void DataCommand(HWND owner, UINT id);

// The menu item's entry (entry.cpp): the exported InterfaceFunction and
// the tool's own callers (VtBlbShow, VtBlbCount in template mode) come
// here; code kMainWindowCode opens the main window.
constexpr int kMainWindowCode = 1000;
int OpenFromMenu(HWND mainWindow, int code, ProgressCallback progress);
// The client procedure's events (client.cpp; BlobClientProc hands them on).
int ClientEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam);

// ---- Report objects and the data-collector source (report.cpp, collector.cpp) ---------------

// Once per process from InterfaceFunction: false when a registration
// gave no handle (it is tried again on the next call).
bool RegisterReportObjects();
bool RegisterDataCollectorSets();
// Tells the data collector which row of the tool's data is meant.
LONG TellDataCollectorRow(const CountState* record, LONG object, LONG range);

} // namespace blob

VT_EXPORT const blob::EngineEntries* BlobEngineEntries(void);
VT_EXPORT const blob::EditDialogEntries* BlobEditDialogEntries(void);

#endif // VTBLOB32_BLOB_H
