// The filter tool's own declarations: the filter parameters, the tool state
// of a main window, the catalogue and the operations its files call on one
// another.
//
// Files (each part of the tool owns its file and the strings it shows):
//   state.cpp       the tool state, the tool object (tool.h), application
//                   requests, image windows, texts, messages, recording,
//                   the output line
//   entry.cpp       InterfaceFunction, MacroExecFunction,
//                   RDilMacroExecFunction, OpsMacroExecFunction
//   macro.cpp       the filter macro commands 10000-10299, template mode
//   catalogue.cpp   the filter catalogue, progress texts, shape names
//   engine.cpp      ApplyFilter: frame ranges, undo, new images, redraw
//   record.cpp      the recorded statements
//   operations.cpp  one filter's operation on an area
//   kernelfolder.cpp the kernel folders and kernel files by name
//   combine.cpp     CombineAreas (one area into another)
//   sheet.cpp       the filter sheet window, its buttons and client procedure
//   pages.cpp       the five pages and their page procedures
//   settings.cpp    the stored settings of section "Filter"
//   options.cpp     the option dialogs of the filters
//   kernelpage.cpp  the Kernels page
//   kerneledit.cpp  the kernel editor and its fill dialog
//   kernelcheck.cpp the values a kernel may hold
//   preview.cpp     the live preview of the sheet's pages
//   rdil.cpp        restricted dilation: dialog, apply, macro commands
//   rangecopy.cpp   the copy of a working range taken before it changes
//   ops*.cpp, background.cpp  image operations and background correction
//                   (their own declarations in ops.h)
//   fill.cpp, fillpattern.cpp the fill tool (fill.h)
#ifndef VTFLT32_FLT_H
#define VTFLT32_FLT_H

#include "vtflt32.h"

#include "corimg.h"
#include "kspfx/host.h"
#include "kspfx/profile.h"
#include "opxflt.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "vtsys/wintypes.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace flt {

// A file's texts and dialog templates, registered when the library loads.
using vtutil::DialogTemplates;
using vtutil::StringTable;

// ---- Filters ---------------------------------------------------------------------

// Filter ids: the control ids of the filters' radio buttons.
enum FilterId : int {
    kLoPass = 101,
    kMedian = 103,
    kHiPass = 104,
    kSharpen = 105,
    kSobel = 106,
    kPhase = 107,
    kLaplacian = 111,
    kRoberts = 112,
    kErode = 114,
    kDilate = 115,
    kOpen = 116,
    kClose = 117,
    kThin = 118,
    kUserConvolve = 126,
    kVariance = 128,
    kWatershed = 601,
    kFlatten = 602,
    kExtractBkgnd = 607,
    kPrune = 1006,
    kRank = 1062,
    kUserMorph = 1063,
    kGauss = 1085,
    kHiGauss = 1086,
    kLocHistEq = 1087,
    kLaplace = 1093,
    kHorzEdge = 1096,
    kVertEdge = 1097,
    kTopHat = 1103,
    kWell = 1104,
    kReduce = 1108,
    kSculpt = 1109,
    kBranchEnd = 1110,
    kDistance = 1113,
    kUserErodeFile = 1311,
    kUserDilateFile = 1312,
    kDespeckle = 1333,
};

// Operations of user morphology (the shape field of filter 1063).
enum MorphOperation : int { kMorphClose = 1310, kMorphErode = 1311, kMorphDilate = 1312, kMorphOpen = 1313 };

// Morphology shapes (the MORPHO_ constants of the macro language).
enum MorphoShape : int {
    kShape2x2Square = 0,
    kShape3x1Row = 1,
    kShape1x3Column = 2,
    kShape3x3Cross = 3,
    kShape5x5Octagon = 4,
    kShape7x7Octagon = 6,
    kShape11x11Octagon = 7,
};

// The parameters of one filter application (signed 32-bit fields in this
// order; the macro entry and the sheet fill it, ApplyFilter reads it).
struct FilterParams {
    int32_t filterId;
    int32_t sizeX;
    int32_t sizeY; // set with size X; no filter reads it
    int32_t strength;
    int32_t passes;
    int32_t stopCount;
    int32_t threshold;
    int32_t rankThreshold;
    int32_t rank;
    int32_t shape;      // shape code (114-117) or user morphology operation (1063)
    int32_t background; // 1 dark, 0 bright
    int32_t objectWidth;
    int32_t distanceType; // 0 orthogonal, 1 diagonal, 2 Euclidean
    int32_t stopAfter;
    int32_t pointTypes;
    int32_t reduceType; // 2 orthogonal, 0 diagonal, 4 Euclidean
    int32_t operationCopy;
};
static_assert(sizeof(FilterParams) == 17 * 4, "FilterParams is 17 signed 32-bit fields");

// The local-equalisation values (kept outside FilterParams).
struct LocalEq {
    uint16_t window;
    uint16_t step;
    uint16_t method;
    double deviation;
};

// Pages of the filter sheet.
enum Page : int { kPageEnhance = 0, kPageEdge = 1, kPageMorph = 2, kPageKernels = 3, kPageSpecial = 4 };
constexpr int kPages = 5;
constexpr int kNoPage = -1; // macro command only

// One catalogue entry.
struct FilterInfo {
    int id;
    int page;           // Page, kNoPage for the macro-only filters
    int otherPage;      // a second page showing the filter, kNoPage when none
    int optionTemplate; // option dialog id, 0 when none
    UINT descriptionId; // 0 when none
    UINT progressId;    // 0 when none (1063, 1311, 1312: by operation or kernel)
};

// ---- Controls, tags and numbers shared between the files -------------------------

constexpr LONG kUndoTag = -889;       // undo mark of the sheet on an image
constexpr int kHelpContext = 97;      // answer to tool event 2041
constexpr int kRDilHelpContext = 208; // restricted dilation
constexpr int kOptionPlaceholder = 501;
constexpr int kPreviewBox = 1099;
constexpr int kDescription = 1100;
constexpr int kUndoButton = 1116;
constexpr int kApplyButton = 12321;
constexpr int kApplyButtonOld = 1187;
constexpr int kImageActivated = 10000; // page command: an image window was activated
constexpr int kMaxKernelSide = 9;      // the editor's limit

// ---- Kernel editor ------------------------------------------------------------------

struct KernelEditor {
    OpxFltKernel kernel;
    SHORT values[kMaxKernelSide * kMaxKernelSide];
    char name[260];
    HWND cells[kMaxKernelSide * kMaxKernelSide];
    int16_t fill;
    int morph;
    HFONT font;
    HBRUSH brush;
    int cellWidth, cellHeight, gapX, gapY;
    int ready; // clear while the grid is rebuilt
    int lastWidth, lastHeight;
};

// ---- The tool state of a main window ---------------------------------------------

// Zero-filled when created (a configuration block of the main window named
// "FLTENVPTRLO"): plain data only.
struct FilterToolState {
    // entry and macro commands
    HWND app;
    int sheetOpened;
    int clientSlot; // -1 when none
    HWND sheet;     // null when closed
    ProgressCallback progress;
    HINSTANCE instance;
    FilterParams current;
    int lastResult;
    char kernelPath[260];
    char kernelName[260];
    LocalEq localEq;

    // sheet
    int lastPage;
    int selection[kPages];
    char convKernelFile[256];
    char morphKernelFile[256];
    HWND optionDialog;
    int optionTemplate; // -1 forces a new option dialog
    HWND optionPage;
    int placementRestored;
    HWND currentPage;
    HWND pages[kPages];
    void* sheetObject; // the sheet window's own object (sheet.cpp)
    int objectWidthMax;

    // preview
    CORIMG previewSource; // -1 when none
    CORIMG previewImage;  // -1 when none
    RECT sample;          // image pixels, inclusive
    RECT previewBox;      // the box's first rectangle in page coordinates
    int previewBoxStored;
    SIZE previewSize;
    SIZE sourceSize;
    int dragging;
    int moveCursor;
    POINT dragStart;
    RECT dragSample;

    // the frame of the last application, -1 after a sequence run
    int lastFrame;

    KernelEditor editor;
};

// ---- state.cpp ---------------------------------------------------------------------

// Texts several parts show.
constexpr UINT kStrSelectOperation = 10600;
constexpr UINT kStrSourceError = 10603;
constexpr UINT kStrSecondError = 10605;
constexpr UINT kStrOutOfMemory = 10663;
constexpr UINT kStrSequence = 10664;       // applied to the working range
constexpr UINT kStrDisplayedFrame = 10665; // applied to the frame shown

FilterToolState* FindFilterState(HWND app);
// Creates the state with the creation defaults when there is none (null
// when it cannot be made).
FilterToolState* GetOrCreateFilterState(HWND app);
void ReleaseFilterState(HWND app);
void SetCreationDefaults(FilterToolState& state);
HINSTANCE Module();

using pfx::ActiveImage;      // request 8, -1 when none
using pfx::ActiveWindow;     // request 9, null when none
using pfx::WindowImage;      // request 57, -1 when none
int ImageType(CORIMG image); // -1 for no image
// A text of the tool's string table ("" when missing).
std::string Text(UINT id);
// A message box titled with the main program's caption; while a macro runs
// none is shown: the text goes to standard error and the answer is IDCANCEL
// (IDNO for a question).
// `captionId`: a caption of the tool's string table in place of the main
// program's caption.
int Message(HWND app, HWND owner, const std::string& text, UINT flags, UINT captionId = 0);
int Message(HWND app, HWND owner, UINT textId, UINT flags);
// A step of a progress callback that may be null (0: go on).
inline int progressStep(ProgressCallback callback, int code, LPARAM a, LPARAM b, LPARAM c)
{
    return callback ? callback(code, a, b, c) : 0;
}
// The frames of an image, 0 for no image.
LONG FrameCount(CORIMG image);
// An area closed (as any area, by the area library) when it goes out of
// scope or is replaced.
class ScopedArea {
public:
    explicit ScopedArea(CORAREA area = nullptr)
        : m_area(area)
    {
    }
    ~ScopedArea() { close(); }
    ScopedArea(const ScopedArea&) = delete;
    ScopedArea& operator=(const ScopedArea&) = delete;
    CORAREA get() const { return m_area; }
    CORAREA* out() { return &m_area; }
    void reset(CORAREA area)
    {
        close();
        m_area = area;
    }
    void close();

private:
    CORAREA m_area;
};
// A line on the main program's output window (standard error headless).
void OutputLine(HWND app, const std::string& line);
// `ftoa` with a point as the decimal sign.
std::string Number(double value, int flags);

// ---- state.cpp: the main program's windows, settings and clients -------------------

// The room of a title in the tool's lists (bytes, without the end).
constexpr int kTitleRoom = 100;

// The title of a window as the program shows it, in at most `room` bytes,
// never ending inside a character.
std::string WindowTitle(HWND app, HWND window, int room = kTitleRoom);
// Adds the titles of `windows` to the combo box `id` of `dialog`, each item
// holding its window.
void AddWindowItems(HWND dialog, int id, HWND app, std::span<const HWND> windows);
// Fills the combo box `id` with the titles of `windows` and selects
// `operand`'s item; an operand not listed becomes the window at `fallback`
// (none when the list is shorter).
void FillWindowList(HWND dialog, int id, HWND app, const std::vector<HWND>& windows, size_t fallback, HWND& operand);
// The length of the longest start of `text` of at most `limit` bytes that
// ends between two characters (UTF-8).
size_t CharacterBoundary(const std::string& text, size_t limit);
// The main program's settings file ("" when it does not say).
using pfx::ProfilePath;
// Template mode: shows the text in the macro message window and waits;
// true when the user closed the window, false when the dialog's own
// button ended the wait (ReleaseMacroWait).
bool WaitForUser(HWND app, UINT textId);
// Ends the main program's wait for a dialog shown in template mode.
void ReleaseMacroWait(HWND app);
// The tool state a dialog keeps (DWLP_USER).  At WM_INITDIALOG the state
// handed in `lParam` is kept and answered; without it (or, given `part`,
// without its part for this dialog) nothing is kept and null is answered.
template<typename State> State* DialogState(HWND dialog, UINT message, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return reinterpret_cast<State*>(GetWindowLongPtr(dialog, DWLP_USER));
    auto* state = reinterpret_cast<State*>(lParam);
    if (state)
        SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    return state;
}
template<typename State, typename Part> State* DialogState(HWND dialog, UINT message, LPARAM lParam, Part* State::*part)
{
    if (message == WM_INITDIALOG) {
        const auto* state = reinterpret_cast<const State*>(lParam);
        if (!state || !(state->*part))
            return nullptr;
    }
    return DialogState<State>(dialog, message, lParam);
}
// The main window a client procedure's event is about: the program's main
// window of `window`, else `window` itself (the main window).
HWND ClientMainWindow(HWND window);
// What a modeless dialog of the tool does as it goes: its place kept under
// `section` and `key` of the settings, the program's front window and
// active slot given up, its settings freed (`free`), a macro that waits
// for it released and its closing `statement` recorded.
void EndToolDialog(HWND dialog, HWND app, const char* section, const char* key, const char* statement,
    const std::function<void()>& free);
// Closes a modeless dialog of the tool, its place kept under `section` and
// `key` first (its WM_DESTROY then ends it); nothing for a window that has
// gone.
void CloseToolDialog(HWND dialog, HWND app, const char* section, const char* key);
// A modeless dialog of the tool becoming active: the program's front window,
// with the tool's client `slot` the active one.
void FrontToolDialog(HWND dialog, HWND app, int slot);
// Registers a client procedure with the main program: its slot, or -1 when
// the program gave none.
int RegisterClient(HWND app, ToolClientProc procedure);
// The value of a numeric field, and a new one for it.
double FieldValue(HWND dialog, int id);
void SetFieldValue(HWND dialog, int id, double value);

// A part's tool state of a main window: a zero-filled configuration block
// of the window named `name`, made on first use (null when it cannot be).
void* FindStateBlock(HWND app, const char* name);
void* CreateStateBlock(HWND app, const char* name, DWORD size);
void DestroyStateBlock(HWND app, const char* name);
template<class State> State* FindState(HWND app, const char* name)
{
    return static_cast<State*>(FindStateBlock(app, name));
}
template<class State> State* CreateState(HWND app, const char* name)
{
    return static_cast<State*>(CreateStateBlock(app, name, sizeof(State)));
}
// The state, made on first use with its window and what `setUp` gives it.
template<class State, class SetUp> State* FindOrCreateState(HWND app, const char* name, SetUp setUp)
{
    if (State* s = FindState<State>(app, name))
        return s;
    State* s = CreateState<State>(app, name);
    if (s) {
        s->app = app;
        setUp(*s);
    }
    return s;
}

// ---- catalogue.cpp -------------------------------------------------------------------

const FilterInfo* FindFilter(int id); // null for an id that names no filter
const std::vector<FilterInfo>& Catalogue();
std::string FilterProgressText(const FilterParams& params, const FilterToolState& state);
const char* MorphoShapeName(int code); // "" for a code that names no shape
// The element list of a shape code (at most 3 entries); returns the length.
int BuildStructuringElement(int code, int out[3]);
// The base name of the kernel file a built-in kernel filter applies
// ("SCULPT" for 1109), null for the other ids.
const char* BuiltInKernelBase(int filterId);

// ---- engine.cpp ----------------------------------------------------------------------

// Applies `params` to the active image (its AOI, or each frame of the
// working range); the result is left in state.lastResult (0 success).
void ApplyFilter(HWND page, const FilterParams& params, ProgressCallback callback, FilterToolState& state);

// ---- record.cpp ----------------------------------------------------------------------

void RecordFilterStatement(const FilterParams& params, HWND app, const char* extra, const FilterToolState& state);

// ---- operations.cpp, kernelfolder.cpp, combine.cpp ---------------------------------------

struct RunOptions {
    HWND page = nullptr;                 // the sheet page (1063 takes its selected kernel)
    ProgressCallback callback = nullptr; // for the kernel files' progress records
    bool preview = false;                // passes at most 255, the distance map x256 to 8-bit grey
    std::string* extra = nullptr;        // receives the statement's extra text
};

// One filter's operation on an open area (all passes).  Filters that make a
// new image (607, 1108, 1113) put its handle in *newImage.  Returns 0 or the
// error of the operation (-1 kernel file not found, -5 no new image, -7
// unsupported type, or a library code).
int RunFilterOperation(CORAREA area, FilterParams& params, FilterToolState& state, const OPXPROGRESS* progress,
    CORIMG* newImage, const RunOptions& options);
int ConvolveKernelFile(
    CORAREA area, const char* name, const FilterParams& params, ProgressCallback callback, FilterToolState& state);
// The kernel folder of a filter id, with a trailing separator.
std::string KernelFolder(const FilterToolState& state, int filterId);
// A path as the file system takes it (backslashes as separators).
std::string NativePath(const std::string& path);
std::vector<int> GaussWeights(int size);
// The top value of a sample of an image type: 1, 255, 4095 or 65535; 0 for
// floating point, which has none, and for a code that names no type.
double SampleTop(int type);

// Combines `source` into `target` (code 0: logical AND), converting the
// source to the target's type first when they differ.
int CombineAreas(CORAREA target, CORAREA source, const double* values, int code, void* progress);

// ---- settings.cpp ----------------------------------------------------------------------

void ReadFilterSettings(FilterToolState& state, FilterParams& params, HWND app);
void WriteFilterSettings(HWND app, const FilterParams& params, FilterToolState& state);

// ---- sheet.cpp, pages.cpp ------------------------------------------------------------------

bool CreateFilterSheet(HWND app, HINSTANCE instance, FilterToolState& state);
void CloseFilterSheet(FilterToolState& state);
void SelectFilter(HWND page, FilterParams& params, FilterToolState& state);
void UpdateUndoButton(FilterToolState& state);
// Apply from a page: ApplyFilter with the page, the failure message, and
// the end of a template-mode wait (0x1506 with -1).
void ApplyFromPage(HWND page, FilterToolState& state);

// ---- options.cpp -------------------------------------------------------------------------

void ShowFilterOptions(FilterParams& params, HWND page, FilterToolState& state);
void DestroyFilterOptions(FilterToolState& state);
// The object-width field's maximum from the active image (flatten, 602).
void ResetObjectWidthMax(FilterToolState& state);

// ---- kernelpage.cpp, kerneledit.cpp, kernelcheck.cpp --------------------------------------

int EditKernelFile(HINSTANCE instance, FilterToolState& state, const char* name, bool morph);
int NewKernel(HINSTANCE instance, FilterToolState& state, bool morph);
// 0 when the kernel's size and values suit its kind, else the string id
// of the message that says why.
int CheckKernelValues(const OpxFltKernel& kernel, bool morph);
// Fills the Kernels page's list from the kernel path text's folder.
void FillKernelList(HWND page, FilterToolState& state);

// ---- preview.cpp -------------------------------------------------------------------------

void ResetPreview(HWND page, FilterToolState& state, bool reset);
void RenderPreview(HWND page, const FilterParams& params, FilterToolState& state);
void ClearPreview(HWND page, FilterToolState& state);
void FreePreview(FilterToolState& state);
// The sample drag: true when the message was the preview's.
bool PreviewMouse(HWND page, UINT message, WPARAM wParam, LPARAM lParam, FilterToolState& state);
void PaintPreview(HWND page, HDC dc, FilterToolState& state);

// ---- entry.cpp -----------------------------------------------------------------------------

// The menu item's code of the filter sheet.
constexpr int kSheetCode = 100;
// What a menu item of the tool does (code 1 fill, kSheetCode the sheet,
// 101 and 102 the operations and background dialogs, 103 restricted
// dilation).
int OpenFromMenu(HWND app, UINT commandId, int code, ProgressCallback progress);

// ---- rdil.cpp ------------------------------------------------------------------------------

int OpenRstrDilateTool(HWND app, ProgressCallback callback);

// ---- Filters II (image operations, background correction, fill) ------------------------------

int OpenFillTool(HWND app, UINT commandId, ProgressCallback callback);
int OpenOpsTool(HWND app, int code, ProgressCallback callback);

} // namespace flt

#endif // VTFLT32_FLT_H
