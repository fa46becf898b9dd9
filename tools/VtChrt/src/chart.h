// What the files of the chart library share: the chart control (the drawn
// chart and the members the library sets and reads), the toolbar, the
// chart windows, and the task that owns them and the own data sets.
//
//   control.cpp   ChartControl: the chart's model and its drawing (KSGRPH32)
//   toolbar.cpp   ChartToolBar
//   chartbase.cpp DChartBase: window, placement, toolbar buttons, recording
//   chartcore.cpp DChartBase: data source binding and requests, settings
//   chart2d.cpp   DChart2D; chart3d.cpp DChart3D
//   task.cpp      ChartTask: registry, purge, number format, events
//   commands.cpp  the VtChrt macro commands
//   plugin.cpp    the tool object and the exports
//   strings.cpp   the string table
#ifndef VTCHRT_CHART_H
#define VTCHRT_CHART_H

#include "appfw/window.h"
#include "kspfx/drawnbar.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "model/owndata.h"
#include "vtchrt/chartsource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace chrt {

constexpr const char* kSection = "ChartWindows";
constexpr const char* kToolBarSection = "Chart2DToolBar";
constexpr int kHelpTopic = 294;

// Chart types of 2D charts.
enum { CHRT_TYPE_GRAPH = 0, CHRT_TYPE_HIST = 1, CHRT_TYPE_SCAT = 2 };
// Item data of the measurement boxes besides measurement numbers: no
// label measurement, all measurements, the selected measurements.
enum { CHDSP_LABEL_OBJ = -2, CHDSP_MEAS_ALL = -3, CHDSP_MEAS_SEL = -4 };

// Results of the library's commands.
enum {
    kOk = 0,
    kNoWindow = -1,
    kUnknown = -5,
    kBadArgument = -7,
    kNoTask = -8,
};

// ---- Strings (strings.cpp) ----

// Texts of the library's string table (5518-5524 block words and series
// name, 5500-5509 toolbar commands "text\ntip", ...); empty when unknown.
std::string Text(int id);
enum {
    IDS_ALL_BLOCKS = 5518,
    IDS_LAST_BLOCK = 5519,
    IDS_BY_BLOCK = 5520,
    IDS_BY_OBJECT = 5521,
    IDS_MEASUREMENT = 5524,
};

// ---- The chart control (control.cpp) ----

// The members of the chart that the library sets and reads, by name; the
// table in docs/ maps each number of the original dispatch paths to one of
// these.  Unset values keep the chart's own.
struct ChartSeriesLook {
    int style1[3] = {0, 0, 0}; // first style object: 1, 2 (colour), 3
    int style3[3] = {0, 0, 0}; // second style object: 1, 2 (colour), 3
};

struct ChartAxisModel {
    double min = 0.0, max = 100.0; // value of members 5 and 6
    bool minAuto = true, maxAuto = true;
    double dataMin = 0.0, dataMax = 0.0;
    std::string title;
    bool titleShown = false; // member 14
    int attr17 = 0, attr18 = 0, attr19 = 0, attr20 = 0;
    int parts = 0; // members 32-2-2 and 12-3-2
    std::vector<std::string> pointLabels;
};

class ChartControl {
public:
    explicit ChartControl(bool threeD);
    ~ChartControl();
    ChartControl(const ChartControl&) = delete;
    ChartControl& operator=(const ChartControl&) = delete;

    // Drawing suspended while a rebuild fills the model.
    void Suspend(bool on);
    bool Suspended() const { return m_suspended; }

    // Header, legend, object 5, 3D view, plot type.
    std::string header;
    bool headerShown = false;
    bool legendShown = true;
    int object5[2] = {0, 0};
    int view3d[3] = {0, 0, 0};
    int plotType = 1; // 1 plot, 5 area, 2 bar
    // A scatter chart's control: plot type 1 with data layout 2 draws
    // each point as a marker, with no lines.
    bool scatter = false;
    ChartAxisModel x, y;

    // Data: layout (1 shared X, 2 X per series), series, points.
    int dataLayout = 1;
    double holeValue = CHART_NO_VALUE;
    int firstPoint = 1;
    void SetSeriesCount(int n);
    int SeriesCount() const;
    void SetPointCount(int series, int n);
    int PointCount(int series) const;
    void SetX(int series, int point, double v);
    void SetY(int series, int point, double v);
    double X(int series, int point) const;
    double Y(int series, int point) const;
    // A whole series at once (the fast path of a rebuild).
    void SetSeries(int series, const double* x, const double* y, int n);
    std::vector<ChartSeriesLook> looks; // one per series, grown on demand
    std::vector<std::string> seriesLabels;

    // Markers: labels attached to single data points (series and point
    // 1-based, as the rebuild adds them); marker 0 is the pattern later
    // markers copy and stays, hidden, when all are removed.
    struct Marker {
        int series = 0, point = 0;
        std::string text, font;
        int colour1 = 0, colour2 = 0;
        int border1 = 0, border2 = 0;
        int member12 = 0;
        bool shown = false;
        int attach = 0;
    };
    std::vector<Marker> markers;

    // Where the last paint put the chart, in the control's own client
    // coordinates (the painted rectangle's corner is 0, 0): the chart
    // area, the plot area inside it and the ranges the axes were drawn
    // with.  Not valid before the first paint.
    struct Geometry {
        bool valid = false;
        RECT chart {};
        RECT plot {};
        double xr[2] = {0.0, 1.0}, yr[2] = {0.0, 1.0};
    };
    const Geometry& geometry() const { return m_geometry; }
    // Pixel to data: -100 when the pixel lies on the plot area (X and Y
    // are then its data coordinates), 0 elsewhere; X and Y 1e308 without
    // a geometry.
    int PixelToData(int px, int py, double& X, double& Y) const;
    // Data to pixel; false without a geometry.
    bool DataToPixel(double X, double Y, int& px, int& py) const;
    // The drawn point nearest to a pixel: series and point 1-based, point
    // -1 when there is none; the distance in pixels.
    void NearestPoint(int px, int py, int& series, int& point, double& distance) const;
    // The nearest-point search keeps an index of the drawn points' pixels,
    // made on the first search after the geometry or the data changed; a
    // paint of the window drops it (the points may have changed with the
    // same counts).
    void ForgetPointIndex() const;

    // The 3D chart's mouse and key bindings (message, modifier, key,
    // action), cleared and set again by each layout.
    struct Binding {
        int message = 0, modifier = 0, key = 0, action = 0;
    };
    std::vector<Binding> bindings;

    // The picture: painted into `dc` within `rect` (nothing while
    // suspended); rendered offscreen into a bitmap of that size for the
    // clipboard; false when the clipboard cannot be had.
    void Paint(HDC dc, const RECT& rect);
    bool CopyToClipboard(HWND owner, int width, int height);
    // The least and the greatest usable value of the series along an axis
    // (holes and values that are not finite left out); false when there
    // is none.  What an automatic axis spans.
    bool DataRange(bool xAxis, double& lo, double& hi) const;
    // The appearance (everything but the data) to and from a file; false
    // with nothing changed when the file cannot be read or is not one.
    bool LoadAppearance(const char* path);
    bool SaveAppearance(const char* path) const;

private:
    const std::vector<double>& xValuesOf(size_t series) const;
    // X and Y data ranges (x lo, x hi, y lo, y hi), and the ranges the axes
    // are drawn with: the data's where they are automatic.
    void dataRanges(double r[4]) const;
    void drawnRanges(double xr[2], double yr[2]);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    struct PointIndex;
    mutable std::shared_ptr<PointIndex> m_pointIndex;
    bool m_threeD;
    bool m_suspended = false;
    Geometry m_geometry;
};

// ---- The toolbar (toolbar.cpp) ----

class ChartToolBar : public pfx::DrawnBar {
public:
    struct Button {
        int image;   // index into the toolbar's pictures
        int command; // 5500 + image; 5508 separators
        int style;   // kButton, kCheck, kDropDown, kSeparator
        bool hidden = false;
        bool enabled = true;
        bool checked = false;
        std::string text;
        RECT rect {}; // as laid out (empty while hidden)
    };
    enum { kButton = 0, kCheck = 1, kDropDown = 2, kSeparator = 3 };
    static constexpr int kTextWidth = 84;
    static constexpr int kIconWidth = 31;
    static constexpr int kSeparatorWidth = 8;
    static constexpr int kIconSize = 24;
    // The context menu and its two commands.
    static constexpr int kMenuId = 174;
    static constexpr UINT kCmdIconsOnly = 32781;
    static constexpr UINT kCmdShowText = 32782;
    static constexpr const char* kShowTextKey = "ShowButtonText";
    // Tip texts: the part of a string entry after its first "\n" (all of
    // it without one), at most 79 characters.
    static constexpr size_t kTipLength = 79;
    static std::string TipText(const std::string& entry);

    ChartToolBar();
    ~ChartToolBar() override;
    bool Create(HWND parent, int id);
    void SetButtons(std::vector<Button> buttons);
    Button* Find(int command);
    const std::vector<Button>& Buttons() const { return m_buttons; }
    std::vector<Button>& Buttons() { return m_buttons; }
    // The look: section read, then applied.
    void SetSection(const char* section, bool defaultText);
    void ShowText(bool on);
    bool TextShown() const { return m_text; }
    void FitRows();
    int Rows() const { return m_rows; }
    int Height() const;
    // Button width as laid out, and the number of buttons that count.
    int ButtonWidth() const;
    // A button changed (hidden, enabled, checked): laid out and repainted.
    void Refresh();
    // The context menu's choice, as the user makes it (0: none).
    void OnContextMenu(POINT screen);
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int ownWidth(const Button& b) const;
    int buttonHeight() const;
    void setRows(int rows);
    void layOut();
    void paint(HDC dc) override;
    void paintButton(HDC dc, const Button& b, bool pressed);
    int buttonAt(POINT pt) const override;
    void released(int index, POINT pt) override;
    void updateTips();

    std::vector<Button> m_buttons;
    std::string m_section;
    bool m_text = false;
    int m_rows = 1;
    HWND m_tips = nullptr;
    int m_laidHeight = -1; // the height the parent last laid its window out for
};

// Sent to the chart window by the toolbar for a drop-down button: wParam
// the command, lParam the screen point of the button's bottom-left corner.
constexpr UINT kDropDownMessage = 0x8110;

// ---- The chart windows (chartbase.cpp, chartcore.cpp) ----

class ChartTask;

struct ChartRangeSettings {
    int xAuto = 1;
    double xMin = 0.0, xMax = 100.0;
    int yAuto = 1;
    double yMin = 0.0, yMax = 100.0;
    int showLegend = 1;
};

struct ChartSeriesStyle {
    int style1Property1 = CHART_UNSET, style1Property3 = CHART_UNSET;
    int style3Property1 = CHART_UNSET, style3Property3 = CHART_UNSET;
};

struct ChartStyleRecord {
    int chartType = CHART_UNSET;
    int object5Property1 = CHART_UNSET, object5Property2 = CHART_UNSET;
    int view3dProperty1 = CHART_UNSET, view3dProperty2 = CHART_UNSET, view3dProperty3 = CHART_UNSET;
    std::string yAxisTitle = CHART_UNSET_TEXT;
    int yAxisProperty17 = CHART_UNSET;
    std::string xAxisTitle = CHART_UNSET_TEXT;
    int xAxisProperty17 = CHART_UNSET;
    std::vector<ChartSeriesStyle> seriesStyles;
    // Every field unset; the series styles stay.
    void Reset();
};

class DChartBase : public CkTaskDlg {
public:
    DChartBase(const VtDlgTemplate* tmpl, const char* name, ChartTask& task, int chartType, bool threeD);
    ~DChartBase() override;

    ChartTask& task() { return m_task; }
    bool threeD() const { return m_threeD; }
    ChartControl& control() { return *m_control; }

    int chartId = -1;
    int chartType = 0;
    std::string name; // "CHART_2D" or "CHART_3D"
    int initialId = -1;
    int blockMode = CHRT_BLOCKS_LAST;
    bool hasBlocks = false;
    ChartDataSource source = nullptr;
    ChartOwnData* ownData = nullptr;
    bool suppressMove = true, suppressSize = true;
    ChartRangeSettings rangeSettings;
    ChartStyleRecord styleRecord;
    std::vector<int> selectedMeasurements;
    // The two measurement choices (first box: values; second box: X or
    // labels) and the histogram bins, as the 2D window shows them.
    int measChoice1 = 0, measChoice2 = 0;
    int bins = 16;
    std::vector<ChartSeriesRef> valueRefs, labelRefs;

    // ---- Data source requests (chartcore.cpp) ----
    int SourcePointCount(const ChartSeriesRef& ref);
    double SourceValue(const ChartSeriesRef& ref, int point);
    double SourceXValue(const ChartSeriesRef& ref, int point);
    bool SourceIsSelected(const ChartSeriesRef& ref, int point);
    int SourceFirstPoint(const ChartSeriesRef& ref);
    int SourceXMode();
    bool SourceHasBlocks();
    int SourceColor(int position, int flag);
    void SourceToggleSelection(const ChartSeriesRef& ref, const std::vector<int>& points, int flags);
    std::string SourceValueText(const ChartSeriesRef& ref, int point, const ChartSeriesRef& labelRef);
    std::string SourceSeriesName(const ChartSeriesRef& ref, bool withBlockWord);
    std::string SourceXName(const ChartSeriesRef& ref, bool withBlockWord);
    // The list codes (5, 6, 11): the answered list as references (pairs
    // become {handle, subIndex, -1}).
    std::vector<ChartSeriesRef> SourceList(int code, const ChartSeriesRef* of = nullptr);
    int SourceRequest(int code, ChartDataRequest*& record);
    // Bound to `callback` (null: the own data source without a set).
    void BindSource(ChartDataSource callback);
    // Closing: CDS_DETACH sent, source none.
    void DetachSource();
    // Out of every own data set the chart uses; ownData none.
    void LeaveOwnData();
    // The chart's own data set; a chart without a source first installs
    // the own data source with a new set.  Null for a chart bound to
    // another source or left without a set.
    ChartOwnData* EnsureOwnData();
    // The chart uses `set` (shared with other charts) from now on.
    void UseOwnData(ChartOwnData* set);

    // Notice reason 1: lists rebuilt and redrawn; 2: points read again
    // and redrawn.
    virtual void OnUpdate(int reason);
    // The block word of the chart's mode (" [全ﾌﾞﾛｯｸ]" ...), empty when the
    // source has no blocks.
    std::string BlockWord() const;

    // ---- The window (chartbase.cpp) ----
    static constexpr int kToolBarId = 111;
    static constexpr UINT kCloseCommand = 57602;
    enum {
        kCmdOptions = 5500,
        kCmdAllBlocks = 5501,
        kCmdSaveData = 5502,
        kCmdSelectMeas = 5503,
        kCmdExportData = 5504,
        kCmdSeparateBlocks = 5505,
        kCmdBlocksOnX = 5506,
        kCmdSeparator = 5508,
        kCmdCopy = 5509,
    };
    // The toolbar's buttons for a chart of `chartType` (scatter: seven).
    static std::vector<ChartToolBar::Button> ToolBarButtons(int chartType);
    // The block mode the block buttons ask for (2D charts).
    int BlockModeFromButtons();
    // "CHART_2D1_POS": the placement key of the chart with `id`.
    std::string PlacementKey(int id) const;
    bool Create(HWND parent);
    void MoveTo(int x, int y);
    void SizeTo(int width, int height);
    void RefreshBlockButtons();
    // The user's close: recorded, hidden, detached, chartId -1.
    void CloseChart();
    ChartToolBar& toolBar() { return m_toolBar; }
    // The chart area inside the client area (below the toolbar).
    virtual RECT ChartRect() const;

    bool onInitDialog() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDestroy() override;
    virtual void Layout(int width, int height);
    void PaintChart(HDC dc);
    // A block button pressed (2D charts): the mode taken from the buttons,
    // recorded, the buttons set again and the chart redrawn.
    virtual void OnBlockCommand();
    // One statement of the user's action (none while a macro runs).
    void Record(const std::string& statement);
    // True when a notice must wait: a request is out or an update runs
    // (the notice is kept, a rebuild before a redraw, and acted on after).
    bool DeferUpdate(int reason);
    int m_requestDepth = 0;
    int m_pendingReason = 0;
    bool m_updating = false;

private:
    void ensureSource();
    bool preset(bool lendText, bool lendList);
    void preset(const ChartSeriesRef& ref);
    void send(int code);
    std::string nameRequest(int code, const ChartSeriesRef& ref, bool withBlockWord);
    ChartRequestBlock m_request {};
    ChartTask& m_task;
    bool m_threeD;
    std::unique_ptr<ChartControl> m_control;
    ChartToolBar m_toolBar;
    HWND m_tip = nullptr;
    // The window's corner and size at the last move and size messages
    // while it was not minimised: a message without a change (the
    // toolbar's request to lay the window out again, a restore from the
    // task bar) records nothing.
    POINT m_lastCorner {};
    SIZE m_lastSize {};
};

// The 2D chart window (chart2d.cpp).
class DChart2D : public DChartBase {
public:
    DChart2D(ChartTask& task, int chartType);
    void OnUpdate(int reason) override;
    // The chart's series read from its source into the control and drawn.
    void RebuildChart();
    // The points of the series the last rebuild chose read again.
    void ReadPoints();
    // The most points a chart reads of all its series together.
    static constexpr int kMaxChartPoints = 1 << 22;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // ---- Chart content (rebuild.cpp) ----
    // The chosen lists (from the two measurement choices), the effective
    // lists (by the block mode), and the histogram's bins: centres, and
    // per effective series per bin the value indices of all values and of
    // the selected ones.
    std::vector<ChartSeriesRef> chosenX, chosenY, effX, effY;
    std::vector<int> chosenYIndex;
    std::vector<double> binCentres;
    std::vector<std::vector<std::vector<int>>> binAll, binSelected;
    // The depth of a 3D look for the data the last rebuild drew.
    int ThreeDDepth() const;
    // The text of effective series i (of the Y side for a scatter) for the
    // legend and the data table.
    std::string SeriesName(int i, bool withBlockNumber, bool ySide);

    // ---- The window (chart2d.cpp) and its dialogs (dialogs.cpp) ----
    // Box 1 (values or X) or 2 (labels or Y): the first item whose data
    // is `data` chosen; nothing when there is none.  No rebuild, no
    // statement.
    void SelectComboItem(int box, int data);
    // The bin count stored and shown; no rebuild, no statement.
    void SetBinCount(int count);
    // The chart's template loaded or saved (the default one with
    // `useDefault`); LoadOrSaveTemplateFile with a path of its own.
    bool LoadTemplate(bool load, bool useDefault);
    bool LoadOrSaveTemplateFile(bool load, const std::string& path);
    // The measurement selection dialog; true when confirmed.
    bool SelectMeasurements();
    // The value or label (X or Y) boxes filled from the source's lists, the
    // choices kept where they still are; no rebuild.
    void FillComboBoxes();
    // The item data of every item of box 1 or 2, in order (empty without
    // the window).
    std::vector<int> ComboItems(int box) const;
    // The graph options dialog and what its OK changes, recorded.
    void GraphOptions();
    // The last predefined chart type the user applied (0-5), -1 none: the
    // chart-type menu's check mark.
    int predefinedType = -1;
    // The control ids of the window.
    enum {
        kValueBox = 1078,
        kLabelBox = 1079,
        kValueCaption = 2004,
        kLabelCaption = 2005,
        kBinsCaption = 2006,
        kBinsEdit = 1041,
        kBinsSpin = 1047,
    };
    static constexpr int kMinBins = 1, kMaxBins = 1000;
    static constexpr UINT kCmdCopyMenu = 40001;
    static constexpr UINT kCmdTransferOptions = 40004;
    RECT ChartRect() const override;
    bool onInitDialog() override;

    // ---- Data table and export (datatable.cpp) ----
    // The data table rebuilt from the chart's effective series.
    bool BuildDataTable();
    // Saved as tab text (1), comma text (2) or HTML (3); an empty name
    // asks for one (type -1: the last type chosen).  False only when the
    // dialog was cancelled.
    bool SaveChartData(const std::string& fileName, int type);
    // Tab text on the clipboard, passed on to the transfer target.
    void ExportChartData();
    HWND dataGrid = nullptr;

    // ---- Mouse selection and tooltips (selection.cpp) ----
    // A mouse message over the chart area; true when it was the chart's.
    bool HandleChartMouse(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnChartMouseDown(int button, int shift, int x, int y);
    void OnChartMouseMove(int button, int shift, int x, int y);
    void OnChartMouseUp(int button, int shift, int x, int y);
    // The points under a band (x0, y0)-(x1, y1), or under a click when it
    // spans at most 2 pixels, and those inside the lasso, sent to the
    // source as its selection (control coordinates).
    void SelectInBand(int x0, int y0, int x1, int y1);
    void SelectInLasso();
    // The data range a band covers ("" without one), the text naming the
    // point under a pixel ("" when none is within 5 pixels), and the
    // chart's tooltip showing a text (hidden for "").
    std::string BandRangeText();
    std::string PointTipText(int x, int y);
    void ShowPointTip(int x, int y);
    void ShowTip(const std::string& text);
    // What the mouse is doing: a drag (band or lasso, decided when it
    // starts), a button held, the band's corners and the lasso's vertices
    // in control coordinates; and what of it is drawn on the screen.
    struct MouseState {
        bool dragging = false, lasso = false, buttonDown = false;
        POINT bandStart {}, bandEnd {};
        std::vector<POINT> lassoPoints;
        POINT lastMouse {}; // client coordinates of the last mouse message
        int drawn = 0;      // 0 nothing, 1 band, 2 lasso (drawn in XOR)
        POINT drawnStart {}, drawnEnd {};
        std::vector<POINT> drawnPoints;
        HWND tip = nullptr; // the tooltip with tool 499 over the chart
        std::string tipText;
        bool tipActive = false;
    };
    const MouseState& mouse() const { return m_mouse; }
    static constexpr UINT_PTR kTipTool = 499;

protected:
    void OnDestroy() override;
    void Layout(int width, int height) override;

private:
    void EnsureTip();
    POINT clientPoint(int x, int y) const;
    void drawRubber(bool show);
    void endDrag();
    void sendSelection(const std::vector<ChartSeriesRef>& refs, const std::vector<std::vector<int>>& lists);
    // Says once on the output window that the chart reads no more than
    // kMaxChartPoints of its series' points.
    void sayPointsCut();
    bool m_saidCut = false;
    MouseState m_mouse;
    void onBoxCommand(int id, int code);
    void onValueBox();
    void onLabelBox();
    void onBinsEdit();
    void onSelectMeasCommand();
    void copyChart();
    // The choice of box 1 or 2 restored after a fill.
    void restoreChoice(int box, bool hadChoice, int data, int position);
    // Set while the window writes its own fields: their notices are not
    // the user's.
    bool m_writing = false;
    // A choice a macro made while the box was still empty, taken at the
    // next fill.
    bool m_pendingChoice[2] = {false, false};
    int m_chartTop = 0;
};

// The controls of the graph options dialog and of the measurement
// selection dialog (dialogs.cpp).
struct ChartDialogIds {
    enum : int {
        kXAuto = 1085,
        kXMinCaption = 1086,
        kXMaxCaption = 1087,
        kYAuto = 1088,
        kYMinCaption = 1089,
        kYMaxCaption = 1090,
        kXMin = 1106,
        kXMax = 1107,
        kChartOptions = 1108,
        kReset = 1109,
        kYMin = 1110,
        kYMax = 1111,
        kLegend = 2007,
        kMeasList = 1052,
        kSelectAll = 1273,
        kDeselectAll = 1274,
    };
};

// A predefined chart type (0-5: plot, area, bar, each 2D then 3D) on the
// chart's control, the chart rebuilt and the statement recorded; any other
// type only rebuilds (rebuild.cpp).
void ApplyPredefinedType(DChart2D& chart, int type);

// The toolbar's drop-down menus (chartdropdown.cpp): true when the message
// was the drop-down request or the measuring or drawing of an icon menu
// item, with its answer in `result`.
bool HandleDropDownMessage(HWND owner, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The 3D chart window (chart3d.cpp): no data source.
class DChart3D : public DChartBase {
public:
    explicit DChart3D(ChartTask& task);
    static constexpr UINT kCmdCopyMenu = 40001;
    bool onInitDialog() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void Layout(int width, int height) override;
    void OnDestroy() override;
};

// ---- The task (task.cpp) ----

class ChartTask : public CkPluginTask, public OwnDataHost {
public:
    explicit ChartTask(HWND app);
    ~ChartTask() override;

    BOOL OnShowTaskDlg(BOOL) override { return TRUE; }
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    int Create2D(const char* name, int chartType);
    int Create3D(const char* name);
    DChart2D* Find2D(int id) const;
    DChart3D* Find3D(int position) const;
    void PurgeCharts(bool all);

    int Show2D(int id, int show);
    int Show3D(int position, int show);
    int Move2D(int id, int x, int y);
    int Move3D(int position, int x, int y);
    int Size2D(int id, int w, int h);
    int Size3D(int position, int w, int h);
    int Clipboard2D(int id);
    int Clipboard3D(int position);
    int Update2D(int id);

    int NumberFormat(bool reload);
    std::string FormatValue(double value) const;
    std::string formatValue(double value) const override { return FormatValue(value); }
    bool ctrlDown() const override;
    void update(int chartId, int reason) override;

    ChartOwnData* NewOwnData(int chartId);
    bool ReleaseOwnData(int chartId);
    // `chart` leaves its own data sets and shares the one of chart
    // `otherId`, whose charts are all told to rebuild; -7 when that chart
    // is unknown or has no own data set.
    int Share(DChart2D& chart, int otherId);
    // The setting "SignificantDigits" (default 8); setting it saves it and
    // takes it into the number format.
    int SignificantDigits() const;
    void SetSignificantDigits(int digits);
    const std::vector<std::unique_ptr<ChartOwnData>>& ownDataSets() const { return m_ownData; }
    const std::vector<DChart2D*>& charts2D() const { return m_charts2D; }
    const std::vector<DChart3D*>& charts3D() const { return m_charts3D; }
    int clientSlot() const { return GetClientId(); }

protected:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<DChart2D*> m_charts2D;
    std::vector<DChart3D*> m_charts3D;
    std::vector<std::unique_ptr<ChartOwnData>> m_ownData;
    int m_numberFormat = 10;
};

// The one task of the library (plugin.cpp); null when there is none and
// `create` is false or it cannot be made.
ChartTask* Task(bool create);
// The task deleted, as unloading the library deletes it.
void DropTask();

// One line on the program's output window (headless, or without the
// window: on standard error): the kit's.
using pfx::SayOnOutput;

// The own data source (task.cpp): answers for the asking chart through its
// own data set, 0 without a task, chart or set.
int OwnDataSource(int code, ChartDataRequest* request);

} // namespace chrt

#endif // VTCHRT_CHART_H
