// The pseudo-colour area statistics window: how the area of the active
// image's area of interest divides among the divisions, as a table (one
// row a division: lower and upper limit as intensities, absolute and
// relative area) or as a line or bar graph of the areas over the levels
// with the division colours in a strip below it, and five statistics.  Its
// menu saves, appends, copies and transfers the area table and sets the
// output options; each output that succeeded records the VtPcSaveData
// statement that repeats it.  Modal over the pseudo-colour dialog.
#include "pcarea.h"
#include "tool.h"

#include "kspfx/dialogitems.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "ksgrid32.h"
#include "ksgrid_grid.h"
#include "ksgrph32.h"
#include "vtmcall32_codes.h"
#include "vtutil/display.h"
#include "vtutil/files.h"
#include "vtutil/menurows.h"
#include "vtutil/placement.h"
#include "vtutil/settings.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Runs one modal dialog whose contents are rebuilt from a PseudoColorState that the caller owns.
// ShowAreaStatistics puts the state into Shown, initialise reads the stored options, and showView
// then measures the areas and builds either the grid or the graph. Both fetch their figures from
// the shared state, the grid through gridRequest and the graph through plotData. Menu commands
// change the tool-wide options and come back through showView or buildGraph, while the output
// commands hand the state to the functions of pcarea.h. WM_DESTROY stores the options and frees
// the views before Shown is cleared.
VT_EXPORT INT_PTR CALLBACK dlgPseudoColorCount(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace vtlut {

namespace {

// Controls.
constexpr int kAreaItem = 410;
// Consecutive ids, with the labels in the same order from 8011: initialise and layout reach figure
// i as kMaxText + i and its label as kFirstLabel + i.
constexpr int kMaxText = 8001, kMinText = 8002, kMeanText = 8003, kDeviationText = 8004, kTotalText = 8005;
constexpr int kFirstLabel = 8011; // the labels of 8001-8005
// Menu commands.
enum Command : UINT {
    // Equal to IDOK, which a dialog without a default button also sends for Enter, so Enter closes
    // the window like the menu row does.
    kClose = 1,
    kSave = 102,
    kAppend = 104,
    kCopy = 107,
    kTransfer = 109,
    kTransferOptions = 113,
    kShowTable = 116,
    kShowGraph = 118,
    kLineGraph = 120,
    kBarGraph = 122,
    kHeaderOption = 125,
    kNumbersOption = 127,
    kStatsOption = 130,
    // Column c is kColumnLower + c in checkMarks and command, so these four ids have to stay
    // consecutive and in the order of kColumnTitles.
    kColumnLower = 1112, // to 1115: upper, absolute area, relative area
};
constexpr int kColumns = 4;

constexpr const char* kTitle = "擬似ｶﾗｰ面積統計";
// Strings 3042-3046: the corner caption (division) and the column titles.
constexpr const char* kCaption = "区分";
// Indexed by the column kind 0-3 that ViewOptions::columns and cellValue use too; a new order here
// needs the same order there.
constexpr const char* kColumnTitles[kColumns] = {"下限値", "上限値", "絶対面積", "相対面積 (%)"};
constexpr const char* kStatLabels[5] = {"最大:", "最小:", "平均:", "標準偏差:", "合計:"};
constexpr const char* kGraphTitle = "Pseudo Color Areas";

// The room below the graph for the strip of division colours, in pixels.
constexpr int kStripHeight = 10;

// Dialog units: the area over the statistics, which take two lines.
constexpr short kWidth = 320, kHeight = 200, kStatsTop = 172;
constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE;
// Positions for the opening size. layout later moves the statistics only vertically, so the
// horizontal places and widths given here last.
const VtDlgItem kItems[] = {
    {kAreaItem, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 4, kWidth - 8, kStatsTop - 8},
    {kFirstLabel, "STATIC", "", kStatic | SS_RIGHT, 0, 4, kStatsTop, 40, 9},
    {kMaxText, "STATIC", "", kStatic | SS_LEFT, 0, 46, kStatsTop, 58, 9},
    {kFirstLabel + 1, "STATIC", "", kStatic | SS_RIGHT, 0, 108, kStatsTop, 40, 9},
    {kMinText, "STATIC", "", kStatic | SS_LEFT, 0, 150, kStatsTop, 58, 9},
    {kFirstLabel + 2, "STATIC", "", kStatic | SS_RIGHT, 0, 212, kStatsTop, 40, 9},
    {kMeanText, "STATIC", "", kStatic | SS_LEFT, 0, 254, kStatsTop, 62, 9},
    {kFirstLabel + 3, "STATIC", "", kStatic | SS_RIGHT, 0, 4, kStatsTop + 12, 40, 9},
    {kDeviationText, "STATIC", "", kStatic | SS_LEFT, 0, 46, kStatsTop + 12, 58, 9},
    {kFirstLabel + 4, "STATIC", "", kStatic | SS_RIGHT, 0, 108, kStatsTop + 12, 40, 9},
    {kTotalText, "STATIC", "", kStatic | SS_LEFT, 0, 150, kStatsTop + 12, 58, 9},
};

const VtDlgTemplate kTemplate
    = {"dlgPseudoColorCount", 134, kTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME, 0, 0,
        kWidth, kHeight, kItems, static_cast<int>(std::size(kItems)), "MS Sans Serif", 8};

const MenuRow kFileMenu[] = {
    {kSave, "保存..."},
    {kAppend, "追加保存..."},
    {0, nullptr},
    {kClose, "閉じる"},
};
const MenuRow kEditMenu[] = {
    {kCopy, "コピー"},
    {0, nullptr},
    {kTransfer, "データ転送"},
    {kTransferOptions, "データ転送のオプション..."},
};
const MenuRow kOptionsMenu[] = {
    {kHeaderOption, "見出し"},
    {kNumbersOption, "区分番号"},
    {kStatsOption, "統計"},
};
const MenuRow kViewMenu[] = {
    {kShowTable, "表"},
    {kShowGraph, "グラフ"},
    {0, nullptr},
    {kColumnLower, "下限値"},
    {kColumnLower + 1, "上限値"},
    {kColumnLower + 2, "絶対面積"},
    {kColumnLower + 3, "相対面積"},
    {0, nullptr},
    {kLineGraph, "折れ線グラフ"},
    {kBarGraph, "棒グラフ"},
};

// The view options, tool-wide: read when the window opens, stored when it
// closes.
struct ViewOptions {
    // False shows the graph; the two rows of the view menu are this one switch.
    bool table = true;
    // By column kind. All four may be off: the table view then has no grid and only the statistics
    // remain.
    bool columns[kColumns] = {true, true, true, true};
    bool lineGraph = true;
};

// The open window (one at a time: it is modal).
struct Shown {
    // The mainWindow of the state: its active image is measured, and the settings are opened
    // through it.
    HWND app = nullptr;
    // Set by initialise, so it is still null while the window is being created; the WM_SIZE
    // handler and the test for a second opening go by it.
    HWND dialog = nullptr;
    // Borrowed from the caller of ShowAreaStatistics for the length of the modal loop.
    PseudoColorState* state = nullptr;
    // Made by buildGraph and freed by destroyGraph, which clears the plot handle along with it.
    HGRGRAPH graph = nullptr;
    HGRPLOT plot = nullptr;
    // True only from a successful GridCreate to GridDestroy. The area item exists with or without
    // a grid, so its presence alone tells nothing.
    bool hasGrid = false;
    // The plot rectangle of the last paint, in the window's client pixels.
    RECT plotRect {0, 0, 0, 0};
    // The column kinds (0-3) of the grid's columns, in order.
    int columnKinds[kColumns] = {};
    // The outer size at opening, which becomes the smallest size the user can drag to; zero until
    // initialise has measured it.
    SIZE smallest {0, 0};
};
} // namespace

// The area window's part of the tool state.
struct PcAreaWindowState {
    // Kept from one opening to the next, whereas shown is reset before and after each.
    ViewOptions view;
    Shown shown;
};

namespace {

ViewOptions& viewOptions()
{
    return tool().areaWindow.get().view;
}

Shown& shownArea()
{
    return tool().areaWindow.get().shown;
}

int divisionCount(const PseudoColorState& s)
{
    // Keeps the loops and index checks below within kMaxDivisions, whatever the state holds; a
    // negative count becomes 0, an empty table.
    return std::clamp<int>(s.divisions, 0, kMaxDivisions);
}

bool anyColumn()
{
    return std::any_of(std::begin(viewOptions().columns), std::end(viewOptions().columns), [](bool c) { return c; });
}

void readSettings(HWND app)
{
    HKEY key = OpenRootKey(app, 1, KEY_READ);
    const auto get
        = [key](const char* name, LONG fallback) { return GetRegistryInt(kPseudoColorSection, name, fallback, key); };
    viewOptions().table = get("ReportStyle", 1) != 0;
    viewOptions().columns[0] = get("ShowTableStart", 1) != 0;
    viewOptions().columns[1] = get("ShowTableEnd", 1) != 0;
    viewOptions().columns[2] = get("ShowTableArea", 1) != 0;
    viewOptions().columns[3] = get("ShowTablePercent", 1) != 0;
    viewOptions().lineGraph = get("GraphStyle", 1) != 0;
    // These two belong to the options shared with VtPcSaveData, so opening the window replaces
    // them for the command as well. The header option is neither read nor stored here.
    AreaTableOptions().divisionNumbers = get("SaveDivNum", 1) != 0;
    AreaTableOptions().statistics = get("SaveStat", 0) != 0;
    CloseRootKey(key);
}

void writeSettings(HWND app)
{
    HKEY key = OpenRootKey(app, 1, KEY_WRITE);
    // Without a writable key nothing is stored, and the next opening starts from whatever
    // readSettings finds.
    if (!key)
        return;
    const auto set
        = [key](const char* name, bool value) { SetRegistryInt(kPseudoColorSection, name, value ? 1 : 0, key); };
    set("ReportStyle", viewOptions().table);
    set("ShowTableStart", viewOptions().columns[0]);
    set("ShowTableEnd", viewOptions().columns[1]);
    set("ShowTableArea", viewOptions().columns[2]);
    set("ShowTablePercent", viewOptions().columns[3]);
    set("GraphStyle", viewOptions().lineGraph);
    set("SaveDivNum", AreaTableOptions().divisionNumbers);
    set("SaveStat", AreaTableOptions().statistics);
    CloseRootKey(key);
}

void check(HWND dialog, UINT id, bool on)
{
    // MF_BYCOMMAND also searches the submenus, so the id is enough to find a row from the menu
    // bar.
    if (HMENU menu = GetMenu(dialog))
        CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Sets the marks from the options instead of flipping single rows, so the pairs table/graph and
// line/bar keep exactly one mark. To be called after a change of any of these options.
void checkMarks(HWND dialog)
{
    check(dialog, kShowTable, viewOptions().table);
    check(dialog, kShowGraph, !viewOptions().table);
    for (int c = 0; c < kColumns; ++c)
        check(dialog, kColumnLower + static_cast<UINT>(c), viewOptions().columns[c]);
    check(dialog, kLineGraph, viewOptions().lineGraph);
    check(dialog, kBarGraph, !viewOptions().lineGraph);
    check(dialog, kHeaderOption, AreaTableOptions().header);
    check(dialog, kNumbersOption, AreaTableOptions().divisionNumbers);
    check(dialog, kStatsOption, AreaTableOptions().statistics);
}

// Once SetMenu has attached the menu, Windows destroys it with the window, which is why nothing
// here frees it.
HMENU createMenu()
{
    HMENU bar = CreateMenu();
    if (!bar)
        return nullptr;
    AppendMenuPopup(bar, "ファイル", kFileMenu);
    AppendMenuPopup(bar, "編集", kEditMenu);
    AppendMenuPopup(bar, "オプション", kOptionsMenu);
    AppendMenuPopup(bar, "表示", kViewMenu);
    return bar;
}

void measure()
{
    // The result is not looked at: a failed measurement leaves the state as it was, so the window
    // goes on with the figures the state already had.
    if (shownArea().state)
        ComputeDivisionAreas(shownArea().app, *shownArea().state, divisionCount(*shownArea().state));
}

std::string statText(double value)
{
    char text[40] = {};
    // Asked again for each number, so a changed decimal setting shows at the next refresh.
    const bool comma = IsCommaDecimalPt(shownArea().app) != 0;
    ftoa(value, text, static_cast<WORD>(FTOA_FORMAT(9, 0) | (comma ? FTOA_COMMA : 0)));
    return text;
}

// Reads what measure has just put into the state, so it has to follow it; the state pointer must
// be set.
void showStatistics(HWND dialog)
{
    const PseudoColorState& s = *shownArea().state;
    SetDlgItemText(dialog, kMaxText, statText(s.maximum).c_str());
    SetDlgItemText(dialog, kMinText, statText(s.minimum).c_str());
    SetDlgItemText(dialog, kMeanText, statText(s.mean).c_str());
    SetDlgItemText(dialog, kDeviationText, statText(s.deviation).c_str());
    SetDlgItemText(dialog, kTotalText, statText(s.total).c_str());
}

// ---- The table ----

void removeGrid(HWND dialog)
{
    if (!shownArea().hasGrid)
        return;
    GridDestroy(GetDlgItem(dialog, kAreaItem));
    shownArea().hasGrid = false;
}

// The graph is painted on the dialog itself and not on the item, so both are invalidated with
// erasing; otherwise its pixels could stay behind the next view.
void clearArea(HWND dialog)
{
    if (HWND item = GetDlgItem(dialog, kAreaItem))
        InvalidateRect(item, nullptr, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

// The table built again (the areas measured first).
void buildTable(HWND dialog)
{
    // The old grid has to go first, since the new one takes the same item id and hasGrid can stand
    // for only one.
    removeGrid(dialog);
    measure();
    showStatistics(dialog);
    const int n = divisionCount(*shownArea().state);
    const char* titles[kColumns] = {};
    int columnData[kColumns] = {};
    int columns = 0;
    for (int c = 0; c < kColumns; ++c) {
        if (!viewOptions().columns[c])
            continue;
        titles[columns] = kColumnTitles[c];
        // One-based, as the row data below is, so that 0 never names a column or division. With
        // only the upper limit and the percentage shown this holds 2 and 4, and gridRequest takes
        // 1 off to get kinds 1 and 3.
        columnData[columns] = c + 1;
        shownArea().columnKinds[columns] = c;
        ++columns;
    }
    if (columns == 0)
        return;
    // At least one element, because data() of an empty vector may be null.
    std::vector<int> rowData(static_cast<size_t>(std::max(n, 1)));
    for (int i = 0; i < n; ++i)
        rowData[static_cast<size_t>(i)] = i + 1;
    GridDesc desc {};
    desc.columns = columns;
    desc.rows = n;
    desc.cellWidth = 10;
    desc.rowTitleWidth = 6;
    desc.columnTitles = titles;
    desc.columnData = columnData;
    desc.rowData = rowData.data();
    desc.rowFlags = GRID_RIGHT_ALIGN;
    desc.columnFlags = GRID_RIGHT_ALIGN; // the numbers of the row titles right of their swatches
    desc.caption = kCaption;
    shownArea().hasGrid = GridCreate(dialog, kAreaItem, &desc) != nullptr;
    if (shownArea().hasGrid) {
        if (HPALETTE palette = Inq332Palette())
            SendDlgItemMessage(dialog, kAreaItem, GM_SETPALETTE, 0, reinterpret_cast<LPARAM>(palette));
        SendDlgItemMessage(dialog, kAreaItem, GM_LAYOUT, 0, 0);
    }
}

// The intensity of display level `level` of the state.
double intensity(const PseudoColorState& s, int level)
{
    // With a scale of 2 and an offset of 10, level 100 is intensity 210.
    return level * s.scale + s.offset;
}

// The value of a cell: column kind 0 the division's lower limit, 1 its
// upper limit (intensities), 2 its area, 3 its percentage.
double cellValue(const PseudoColorState& s, int division, int kind)
{
    const int n = divisionCount(s);
    // division must lie in 1 to n: 0 would wrap to a huge unsigned index. gridRequest checks this
    // before it calls.
    const size_t k = static_cast<size_t>(division - 1);
    const bool floating = s.imageType == IMC_FLOAT;
    switch (kind) {
    case 0: {
        const int b = division == 1 ? s.lower : s.boundaries[k - 1];
        if (floating)
            return intensity(s, b);
        // A boundary is the last level of the division below, so the whole-number limit starts one
        // higher. With scale 1.5, offset 0 and boundary 63 the intensity is 94.5: the division
        // below ends at 94 and this one starts at 95. Floating images show the boundary's
        // intensity itself on both sides.
        return std::trunc(intensity(s, b)) + (division > 1 ? 1 : 0);
    }
    case 1: {
        // The last division ends at the upper limit of the range, whatever its own boundary entry
        // holds.
        const int last = division == n ? s.upper : s.boundaries[k];
        return floating ? intensity(s, last) : std::trunc(intensity(s, last));
    }
    case 2:
        return s.areas[k];
    default:
        return s.percentages[k];
    }
}

// Fills in the grid's request from the state. A request it can't answer (no state, another code, a
// row or column out of range) is returned untouched, with hasValue not set here.
void gridRequest(GridRequest& r)
{
    const PseudoColorState* s = shownArea().state;
    if (!s)
        return;
    const int n = divisionCount(*s);
    switch (r.code) {
    case GRQ_ROW_TITLE: {
        // The number comes from the row's position, the swatch colour from its row data.
        // buildTable numbers the rows in order, so the two agree: row 0 is titled 1 and carries
        // division 1.
        std::snprintf(r.text, sizeof r.text, "%d", static_cast<int>(r.row) + 1);
        const int division = r.rowData;
        if (division >= 1 && division <= n) {
            const size_t k = static_cast<size_t>(division - 1);
            r.symbol = 4;
            r.background = static_cast<int32_t>(RGB(s->red[k], s->green[k], s->blue[k]));
        }
        return;
    }
    case GRQ_CELL: {
        const int division = r.rowData;
        const int kind = r.columnData - 1;
        if (division < 1 || division > n || kind < 0 || kind >= kColumns)
            return;
        r.value = cellValue(*s, division, kind);
        r.hasValue = 1;
        return;
    }
    default:
        return;
    }
}

// ---- The graph ----

void destroyGraph()
{
    if (shownArea().graph)
        GrGraphDestroy(shownArea().graph);
    shownArea().graph = nullptr;
    shownArea().plot = nullptr;
}

LONG CALLBACK plotData(LONG code, HGRPLOT plot, GrPlotRequest* r)
{
    const PseudoColorState* s = shownArea().state;
    // Leaves before the record is cleared, so a request of another kind, or for a plot that is not
    // on show, goes back unchanged.
    if (!r || !s || plot != shownArea().plot || (code != GRQ_RANGE && code != GRQ_DATA))
        return 0;
    *r = GrPlotRequest {};
    const int n = divisionCount(*s);
    // The count is split into its low 15 bits and the rest: 40000 would give 7232 and 1, and
    // anything below 32768 leaves countHigh at 0.
    r->count = static_cast<int16_t>(n & 0x7FFF);
    r->countHigh = static_cast<uint16_t>(n >> 15);
    r->xMin = 0;
    r->xMax = 255;
    r->yMin = n ? s->minimum : 0;
    r->yMax = n ? s->maximum : 1;
    // Equal areas: from 0 up to them, so that the line shows.
    if (!(r->yMax > r->yMin)) {
        // Three areas of 12.5 each give an axis from 0 to 12.5; areas that are all zero give 0 to
        // 1, so the axis never has zero length.
        r->yMin = 0;
        r->yMax = r->yMax > 0 ? r->yMax : 1;
    }
    if (code == GRQ_DATA) {
        r->x.type = GR_SHORT;
        // The request carries addresses into the state's arrays, so the state has to outlive the
        // graph. It does: WM_DESTROY frees the graph before ShowAreaStatistics returns to the
        // state's owner.
        r->x.base = s->midpoints.data();
        r->x.stride = sizeof(int16_t);
        r->y.type = GR_DOUBLE;
        r->y.base = s->areas.data();
        r->y.stride = sizeof(double);
    }
    return 0;
}

void buildGraph(HWND dialog)
{
    destroyGraph();
    PseudoColorState& s = *shownArea().state;
    const int n = divisionCount(s);
    // The x position of a point is the whole-number middle between two neighbouring boundaries: 63
    // and 127 put the second point at 95. plotData hands out this array, so it is filled before
    // the plot exists.
    for (int k = 0; k < n; ++k)
        s.midpoints[static_cast<size_t>(k)] = static_cast<int16_t>(
            ((k == 0 ? 0 : s.boundaries[static_cast<size_t>(k - 1)]) + s.boundaries[static_cast<size_t>(k)]) / 2);
    GrGraph g {};
    GrGraphTemplate(&g);
    std::snprintf(g.title.text, sizeof g.title.text, "%s", kGraphTitle);
    g.title.colour = 0xFFFFFFFF;
    std::snprintf(g.xLabel.text, sizeof g.xLabel.text, "%s", "Level");
    g.xLabel.colour = 0xFFFFFFFF;
    std::snprintf(g.yLabel.text, sizeof g.yLabel.text, "%s", "Area");
    g.yLabel.colour = 0xFFFFFFFF;
    g.y2Label.text[0] = '\0';
    g.style = static_cast<uint16_t>(g.style & ~GRS_LEGEND);
    g.type = viewOptions().lineGraph ? GRT_LINE : GRT_HISTOGRAM;
    for (int axis = 0; axis < 3; ++axis) {
        g.axis[axis].mode = GRA_UNION;
        g.axis[axis].range[0] = 0.0;
        g.axis[axis].range[1] = axis == 0 ? 255.0 : 1.0;
        g.axis[axis].fraction = axis == 0 ? 0 : 1;
        g.axis[axis].labelFormat = 10;
    }
    shownArea().graph = GrGraphCreate(&g);
    if (!shownArea().graph)
        return;
    GrGraphControl(
        shownArea().graph, GRC_TYPE | GRC_SET, viewOptions().lineGraph ? GRT_LINE : GRT_HISTOGRAM, 0, nullptr);
    shownArea().plot = GrPlotCreate(shownArea().graph, nullptr);
    // Without its plot the graph is dropped too; paintGraph then finds no graph and draws nothing.
    if (!shownArea().plot) {
        destroyGraph();
        return;
    }
    GrPlot p {};
    // The record is read, changed and written back, so the fields not named here keep the values
    // the library gave them.
    GrPlotControl(shownArea().plot, GRP_RECORD, 0, reinterpret_cast<LONG_PTR>(&p), nullptr);
    std::snprintf(p.name.text, sizeof p.name.text, "%s", "Red");
    p.name.colour = RGB(255, 0, 0);
    p.lineStyle = PS_SOLID;
    p.marker = GR_MARKER_CUSTOM;
    p.markerMode = GRM_NONE;
    p.autoX = p.autoY = 1;
    GrPlotControl(shownArea().plot, GRP_RECORD | GRC_SET, 0, reinterpret_cast<LONG_PTR>(&p), nullptr);
    // The plot handle is already stored by now, which matters because plotData turns away requests
    // for any other plot.
    GrPlotControl(shownArea().plot, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&plotData));
    (void)dialog;
}

// The rectangle of the area control in the dialog's client coordinates.
RECT areaRect(HWND dialog)
{
    return pfx::ItemClientRect(dialog, kAreaItem);
}

COLORREF divisionColour(const PseudoColorState& s, int k)
{
    const size_t i = static_cast<size_t>(k);
    return RGB(s.red[i], s.green[i], s.blue[i]);
}

void paintGraph(HWND dialog, HDC dc)
{
    // WM_PAINT comes here in the table view as well, where there is nothing to draw on the dialog
    // itself.
    if (viewOptions().table || !shownArea().graph || !shownArea().state)
        return;
    const PseudoColorState& s = *shownArea().state;
    HPALETTE old = nullptr;
    if (s.palette) {
        old = SelectPalette(dc, s.palette, FALSE);
        RealizePalette(dc);
    }
    const RECT whole = areaRect(dialog);
    RECT graph = whole;
    // The graph gives up its lowest rows to the colour strip; in a very low area it shrinks to
    // nothing instead of turning upside down.
    graph.bottom = std::max(graph.top, graph.bottom - kStripHeight);
    GrGraphPaint(shownArea().graph, dc, &graph, &graph, 1);
    int32_t plot[4] = {};
    // Asked after painting, so that the rectangle belongs to the graph just drawn; the strip below
    // is lined up with it.
    GrGraphControl(shownArea().graph, GRC_PLOTRECT, 0, 0, plot);
    shownArea().plotRect = {plot[0], plot[1], plot[2], plot[3]};
    RECT strip {whole.left, graph.bottom, whole.right, whole.bottom};
    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &strip, background);
    DeleteObject(background);
    const int n = divisionCount(s);
    const int left = plot[0], right = plot[2];
    if (n > 0 && right > left) {
        // Levels 0-255 are spread over the plot's width. With a plot from 40 to 550, a lower limit
        // of 51 starts the strip at 142 and an upper limit of 204 ends it at 448.
        const int xl = left + s.lower * (right - left) / 255;
        const int xu = left + s.upper * (right - left) / 255;
        for (int k = 0; k < n; ++k) {
            // The divisions share the strip in equal widths; their boundaries play no part. Four
            // divisions over 306 pixels break at 76, 153 and 229, and each part ends where the
            // next begins, so rounding leaves no gap.
            RECT part {xl + k * (xu - xl) / n, strip.top + 1, xl + (k + 1) * (xu - xl) / n, strip.bottom - 1};
            // With more divisions than pixels a part can come out empty; one pixel keeps its
            // colour visible until a later part covers it.
            if (part.right <= part.left)
                part.right = part.left + 1;
            HBRUSH brush = CreateSolidBrush(divisionColour(s, k));
            FillRect(dc, &part, brush);
            DeleteObject(brush);
        }
    }
    // The device context gets its own palette back before EndPaint releases it.
    if (old)
        SelectPalette(dc, old, FALSE);
}

// ---- Layout ----

void layout(HWND dialog)
{
    RECT client {};
    GetClientRect(dialog, &client);
    // Maps two measures at once from dialog units to pixels: the margin of 4 and the 28 units (200
    // - 172) from the first statistics line to the bottom edge.
    RECT units {0, 0, 4, kHeight - kStatsTop};
    MapDialogRect(dialog, &units);
    const int margin = units.right;
    RECT line {0, 0, 0, 12};
    MapDialogRect(dialog, &line);
    // The statistics keep their distance from the bottom edge.
    const int firstRow = client.bottom - units.bottom;
    for (int i = 0; i < 5; ++i) {
        const int top = firstRow + (i >= 3 ? line.bottom : 0);
        for (int id : {kMaxText + i, kFirstLabel + i}) {
            HWND c = GetDlgItem(dialog, id);
            if (!c)
                continue;
            RECT r {};
            GetWindowRect(c, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            // Only the top changes; the control keeps its horizontal place and its size.
            MoveWindow(c, r.left, top, r.right - r.left, r.bottom - r.top, TRUE);
        }
    }
    // The grid follows the window itself; without one the area does.
    if (shownArea().hasGrid) {
        SendDlgItemMessage(dialog, kAreaItem, GM_LAYOUT, 0, 0);
    } else if (HWND item = GetDlgItem(dialog, kAreaItem)) {
        const RECT was = areaRect(dialog);
        // At least 10 pixels each way, so a small window can't give a negative size. No repaint
        // here, as the whole dialog is invalidated below.
        MoveWindow(item, was.left, was.top, std::max<LONG>(client.right - margin - was.left, 10),
            std::max<LONG>(firstRow - margin - was.top, 10), FALSE);
    }
    InvalidateRect(dialog, nullptr, TRUE);
}

// ---- Commands ----

void showView(HWND dialog)
{
    // The graph is painted on the window where the area lies; the table
    // is the area itself.
    if (HWND item = GetDlgItem(dialog, kAreaItem))
        ShowWindow(item, viewOptions().table ? SW_SHOW : SW_HIDE);
    if (viewOptions().table) {
        destroyGraph();
        if (anyColumn()) {
            buildTable(dialog);
        } else {
            // No column is chosen, so there is no grid to build, but the statistics are still
            // measured and shown.
            removeGrid(dialog);
            measure();
            showStatistics(dialog);
        }
    } else {
        removeGrid(dialog);
        measure();
        showStatistics(dialog);
        buildGraph(dialog);
    }
    clearArea(dialog);
}

// A copy to the clipboard, and with `transfer` on to the spreadsheet; the
// statement is recorded only when the table reached the clipboard.
void copyTable(HWND dialog, bool transfer)
{
    // The failure has already been reported over the dialog, so nothing is transferred or
    // recorded.
    if (CopyAreaTableToClipboard(shownArea().app, dialog, *shownArea().state) != 0)
        return;
    if (transfer)
        DDEclipboard();
    pfx::Record(shownArea().app,
        SaveDataStatement("", TransferFlagText(transfer ? "S_DDE" : "S_CLIPBOARD", AreaTableOptions())));
}

void command(HWND dialog, UINT id)
{
    AreaOutputOptions& o = AreaTableOptions();
    switch (id) {
    case kClose:
    case IDCANCEL:
        EndDialog(dialog, IDOK);
        return;
    case kSave:
    case kAppend:
        // A null path makes SaveAreaTable ask for the file. It also reports failures and records
        // the statement itself, so its answer isn't needed here.
        SaveAreaTable(shownArea().app, dialog, id == kAppend, nullptr, *shownArea().state);
        return;
    case kCopy:
        copyTable(dialog, false);
        return;
    case kTransfer:
        copyTable(dialog, true);
        return;
    case kTransferOptions:
        // DDEoptions gets the main window and not this dialog, so the dialog is disabled by hand
        // meanwhile. It is enabled again before it is activated, because a disabled window should
        // not become the active one.
        EnableWindow(dialog, FALSE);
        DDEoptions(shownArea().app);
        EnableWindow(dialog, TRUE);
        SetActiveWindow(dialog);
        return;
    case kShowTable:
        if (viewOptions().table)
            return;
        viewOptions().table = true;
        // With every column switched off the table would come up empty, so choosing it brings all
        // of them back.
        if (!anyColumn())
            std::fill(std::begin(viewOptions().columns), std::end(viewOptions().columns), true);
        checkMarks(dialog);
        showView(dialog);
        return;
    case kShowGraph:
        if (!viewOptions().table)
            return;
        viewOptions().table = false;
        checkMarks(dialog);
        showView(dialog);
        return;
    case kLineGraph:
    case kBarGraph:
        viewOptions().lineGraph = id == kLineGraph;
        checkMarks(dialog);
        // In the table view only the choice is kept, and showView builds the graph from it later.
        // The areas are not measured again for a change of style.
        if (!viewOptions().table)
            buildGraph(dialog);
        clearArea(dialog);
        return;
    case kHeaderOption:
        o.header = !o.header;
        checkMarks(dialog);
        return;
    case kNumbersOption:
        o.divisionNumbers = !o.divisionNumbers;
        checkMarks(dialog);
        return;
    case kStatsOption:
        o.statistics = !o.statistics;
        checkMarks(dialog);
        return;
    default:
        break;
    }
    // The column rows toggle one column each. In the graph view the change shows only in the menu
    // until the table is chosen.
    if (id >= kColumnLower && id < kColumnLower + kColumns) {
        const int c = static_cast<int>(id - kColumnLower);
        viewOptions().columns[c] = !viewOptions().columns[c];
        checkMarks(dialog);
        if (viewOptions().table)
            showView(dialog);
    }
}

void initialise(HWND dialog)
{
    // Comes first, because attaching the menu changes the client area and may already send
    // WM_SIZE, which is ignored until this is set.
    shownArea().dialog = dialog;
    if (HMENU menu = createMenu())
        SetMenu(dialog, menu);
    SetWindowText(dialog, kTitle);
    for (int i = 0; i < 5; ++i)
        SetDlgItemText(dialog, kFirstLabel + i, kStatLabels[i]);
    RECT outer {};
    GetWindowRect(dialog, &outer);
    shownArea().smallest = {outer.right - outer.left, outer.bottom - outer.top};
    // The options have to be read before the marks are set and the first view is built, since both
    // follow them.
    readSettings(shownArea().app);
    checkMarks(dialog);
    showView(dialog);
    CenterDlgBox(dialog, GetParent(dialog));
}

INT_PTR procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        initialise(dialog);
        return TRUE;
    case WM_COMMAND:
        // The grid asks for titles and cells through WM_COMMAND with its own id and the address of
        // a GridRequest in lParam. Menu commands carry 0 there.
        if (LOWORD(wParam) == kAreaItem && lParam) {
            gridRequest(*reinterpret_cast<GridRequest*>(lParam));
            return TRUE;
        }
        command(dialog, LOWORD(wParam));
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even when nothing is drawn; without them the update region
        // would stay invalid and WM_PAINT would keep coming.
        HDC dc = BeginPaint(dialog, &ps);
        paintGraph(dialog, dc);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // This message arrives before WM_INITDIALOG as well, when no smallest size is known yet.
        if (info && shownArea().smallest.cx > 0) {
            info->ptMinTrackSize.x = shownArea().smallest.cx;
            info->ptMinTrackSize.y = shownArea().smallest.cy;
        }
        return TRUE;
    }
    case WM_SIZE:
        if (shownArea().dialog == dialog)
            layout(dialog);
        return TRUE;
    case WM_DESTROY:
        // Runs while Shown still holds the main window and the child controls still exist, both of
        // which the calls here need.
        writeSettings(shownArea().app);
        removeGrid(dialog);
        destroyGraph();
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

int ShowAreaStatistics(HWND owner, PseudoColorState& state)
{
    if (shownArea().dialog)
        return MCR_BAD_ARGUMENT;
    // Starts from empty handles and a zero smallest size; the view options lie outside Shown and
    // keep their values.
    shownArea() = Shown {};
    shownArea().app = state.mainWindow;
    shownArea().state = &state;
    const HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(&dlgPseudoColorCount));
    const INT_PTR result = DialogBoxIndirectParam(
        module, &kTemplate, owner ? owner : state.mainWindow, reinterpret_cast<DLGPROC>(&dlgPseudoColorCount), 0);
    // Drops the pointer to the caller's state, which may not live on after the return, and lets
    // the window be opened again.
    shownArea() = Shown {};
    return result == IDOK ? 0 : static_cast<int>(result);
}

} // namespace vtlut

PFX_DIALOG_EXPORT(dlgPseudoColorCount, vtlut::procedure)

// For the tests: the plot rectangle of the open window's last graph paint
// in its client pixels (left, top, right, bottom): 0, or -1 when no window
// is open.
PFX_EXPORT(int, PcAreaPlotRectForTest, (int32_t * rect), (rect), -1)
{
    // Until a graph has been painted in this window the answer is 0 with an empty rectangle.
    if (!vtlut::shownArea().dialog || !rect)
        return -1;
    const RECT& r = vtlut::shownArea().plotRect;
    rect[0] = r.left;
    rect[1] = r.top;
    rect[2] = r.right;
    rect[3] = r.bottom;
    return 0;
}

// For the tests: the area table's output options and the window's view
// back at the values they have when the library is loaded (both are kept
// while it stays loaded, as one test after another in one process would
// otherwise find them); -1 while the window is open.
PFX_EXPORT(int, PcAreaResetForTest, (), (), -1)
{
    if (vtlut::shownArea().dialog)
        return -1;
    vtlut::AreaTableOptions() = vtlut::AreaOutputOptions {};
    vtlut::viewOptions() = vtlut::ViewOptions {};
    return 0;
}

// For the tests: the window over `owner` for a state the caller filled
// (its mainWindow set).
PFX_EXPORT(int, PcAreaStatisticsForTest, (HWND owner, vtlut::PseudoColorState* state), (owner, state), -1)
{
    return state ? vtlut::ShowAreaStatistics(owner, *state) : -1;
}
