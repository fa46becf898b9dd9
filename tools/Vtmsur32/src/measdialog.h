// The measurement tool's window: the tool buttons, the choice of the
// current measurement, the buttons that move measurements into the
// measurement table, and the tab control with the pages.
//
// The window object (MeasurementDialog) and the pages live in the tool's
// state (WindowParts) from the first show or command until the tool is put
// away; the window itself exists only while it is shown or hidden on the
// screen.  Its settings (section "Measurements") are read when the state
// is made and written when the window goes.
#ifndef VTMSUR32_MEASDIALOG_H
#define VTMSUR32_MEASDIALOG_H

#include "kspfx/buttonbar.h"
#include "kspfx/glyph.h"
#include "kspfx/kspfx.h"
#include "measwindow.h"

#include <ksovr50.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vtmsur {

// The controls of the window.
enum WindowControl : int {
    kIdTabs = 1020,
    kIdChoice = 1021,
    kIdAutoAdd = 1042,
    kIdRemove = 1046,
    kIdToolbarPlace = 1081,
    kIdAdd = 1083,
    kIdUpdate = 1085,
    kIdChoiceLabel = 2000,
    kIdManualGroup = 2041,
    kIdBasic = 2043,
    kIdAdvanced = 2044,
    kIdToolsGroup = 2046,
    kIdDisplayFeatures = 2065,
    kIdToolbar = 0xE800,
};

// Tool buttons that are not a tool's.
inline constexpr UINT kButtonSelect = 1050;
inline constexpr UINT kButtonDeleteSelected = 1065;
inline constexpr UINT kButtonDeleteAll = 1066;

// The button of a FeatureType's tool, 0 for none.
UINT ToolButtonOf(int type);
// The FeatureType a tool button arms, -1 for buttons of no tool.
int ToolOfButton(UINT command);

// ---- The settings of the window (section "Measurements") --------------------------------

inline constexpr std::array<int, kKindCount> kDefaultMeasures
    = {0, 3, 2, 2, 3, 2, 0, 3, 2, 11, 9, 9, 3, 11, 11, 11, 9, 0, 14, 15, -1, 3};
inline constexpr size_t kMeasuresBytes = kKindCount * sizeof(int32_t); // 88
inline constexpr size_t kFontBytes = 60;

struct WindowSettings {
    bool advanced = true;
    int page = kPageFeatures;
    bool autoAdd = true;
    std::array<int, kKindCount> measures = kDefaultMeasures;
    LOGFONT font {};
};

// The label font the window starts with: the system font, height 16,
// width 0, weight 700.
LOGFONT DefaultLabelFont();
// The settings as stored, each read with its rules: "ShowPassFail" and
// "AutoAdd" other than 0 and 1 read as 1; "CurrentPage" outside 0..4 reads
// as 0, and 1 and 4 in the basic layout too; "CurrentMeasures" is used only
// as 88 bytes with every entry -1 or 0..15; "DisplayFont" only as 60 bytes.
WindowSettings ReadWindowSettings(const PageStore& store);
// Everything but "CurrentPage", which is written when a page is shown.
void WriteWindowSettings(const WindowSettings& settings, PageStore& store);
// The page a layout shows for `page`: the features page for a page
// outside 0..4, and in the basic layout for pages 1 and 4.
int PageInLayout(int page, bool advanced);

// The window's settings read into the state (with each page's), and
// written from it.
void LoadWindowSettings(MeasurementTask& task, ToolState& state);
void SaveWindowSettings(MeasurementTask& task);

// The tool's settings section, open for reads and writes (plugin.cpp).
std::unique_ptr<PageStore> OpenPageStore(HWND mainWindow);

// ---- The tabs ---------------------------------------------------------------------------

struct TabMap {
    int count = 0;
    std::array<int, kPageCount> tabToPage {};
    std::array<int, kPageCount> pageToTab {}; // -1: the page has no tab
};
// Advanced: five tabs, page n on tab n; basic: tabs 0, 1, 2 show pages 0,
// 2 and 3.
TabMap TabsOf(bool advanced);

// ---- The look of the features -----------------------------------------------------------

// The colour table of the colour attributes (index → RGB); the colour of
// index i, red for an index outside 0..7.
COLORREF ColourOfIndex(int index);
// The groups of PrepareDefaultObjects.
enum DefaultGroups : unsigned {
    kGroupFeatures = 1,
    kGroupMeasurements = 2,
    kGroupLabels = 4,
    kGroupAll = 7,
};
void PrepareDefaultObjects(MeasurementTask& task, CkGraphOverlay* overlay, unsigned groups);
// The label font of the display settings.
LOGFONT LabelFontOf(const ToolState& state);
// The label look: rectangle style 0, the label colour and font.
void GiveLabelLook(MeasurementTask& task, CkGraphObjText* label);
// The pen colour of an object of `shape`: shapes below 10 in the feature
// colour, 10 to 29 in the measurement colour, others `otherwise`.
COLORREF ColourOfShape(MeasurementTask& task, int shape, COLORREF otherwise);
int LineWidthOf(MeasurementTask& task);

class MeasurementDialog;

// What the window keeps while the tool's state lives.
struct WindowParts {
    explicit WindowParts(MeasurementTask& task);
    ~WindowParts();
    WindowParts(const WindowParts&) = delete;
    WindowParts& operator=(const WindowParts&) = delete;

    MeasurementTask& task;
    std::unique_ptr<FeaturesPage> features;
    std::unique_ptr<MeasurementsPage> measurements;
    std::unique_ptr<MeasurementPage> inputOutput;
    std::unique_ptr<OptionsPage> options;
    std::unique_ptr<OptionsPage> advancedOptions;
    // The stand-ins shown for pages that are not there.
    std::array<std::unique_ptr<MeasurementPage>, kPageCount> standIns;
    MeasurementDialog* dialog = nullptr; // null while there is no window
    TabMap tabs;
    int choiceType = -1;
    std::vector<int> shownMeasures;
    LOGFONT labelFont {};

    MeasurementPage* page(int number);
};

class MeasurementDialog : public CkTaskDlg {
public:
    MeasurementDialog(WindowParts& parts, HWND parent);
    ~MeasurementDialog() override;

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    void onOK() override { }
    void onCancel() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The layout of the state's `layout`: the tool bar, the rows of
    // controls, the tabs, the tips; `creating` at window creation.
    void BuildLayout(bool creating);
    // Shows `page`, recorded as VtMeasShow unless a macro runs.
    void ShowPage(int page, bool refresh);
    // ShowPage(page, true) when the page differs; the page shown before.
    int SwitchPage(int page);
    // Shown (the tables refilled) or put away.
    void Show(bool show);
    void RefreshButtons();
    // The choice box for a FeatureType (-1 empties it), restricted to the
    // measurements of `feature` when given.
    void FillChoice(int type, const MeasurementFeature* feature);
    int CurrentPage() const { return m_currentPage; }
    HWND Toolbar() const { return m_toolbar.hwnd(); }

protected:
    void OnDestroy() override;

private:
    void createToolbar();
    void moveRows();
    void setTabs();
    void setTips();
    void placePage();
    void choiceSelected();
    void addSelected();
    void displayFeaturesClicked();
    void setLayout(bool advanced);
    RECT pageArea() const;

    WindowParts& m_parts;
    pfx::ButtonBar m_toolbar;
    HWND m_tips = nullptr;
    int m_currentPage = -1;
    UINT m_pressedButton = 0;
    bool m_creating = false;
    std::vector<HWND> m_tipWindows;
    pfx::GlyphList m_glyphs;
};

// The window's parts of the task's state, made when missing (null without
// a state).
WindowParts* PartsOf(MeasurementTask& task, bool create);
// The window made (hidden) when missing; null when it cannot be made, or
// without a screen.
MeasurementDialog* MakeWindow(MeasurementTask& task);
// The window of the task, null when none exists.
MeasurementDialog* WindowOf(MeasurementTask& task);
// The menu file's interface hints ask for the basic layout.
bool HintsWantBasic(MeasurementTask& task);
// VtMeasShow's code acted on the window (made when missing); 0, or
// kNoWindow when no window can be made (no screen).
LONG ShowCommand(MeasurementTask& task, int code);
// The window put away: its settings written, the window destroyed.
void DestroyWindow(MeasurementTask& task);

} // namespace vtmsur

#endif // VTMSUR32_MEASDIALOG_H
