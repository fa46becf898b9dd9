// The profile window: dialog 100 with the menu "PROFILEMENU", the graph
// area, the geometry buttons, the channel button, the reference check box
// and the statistics panel; its dialog procedure carries out the menu and
// button commands and records each as the statement that repeats it.
#include "prof.h"
#include "savedlg.h"

#include "graphwin/menubar.h"
#include "graphwin/menus.h"
#include "graphwin/procedure.h"
#include "kspfx/export.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/menurows.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

// Declared ahead because CreateProfileWindow passes its address, while the definition needs
// ProfileWindowKind and so stands at the end.
VT_EXPORT INT_PTR CALLBACK ProfileMainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace vtprof {

namespace {

// ---- Texts (their numbers in the tool's string table) ---------------------------------------

constexpr int kStrCaption = 10010;
// First of four consecutive numbers (10020 to 10023: mean, standard deviation, Y minimum, Y
// maximum). SetProfileDisplayMode adds 1 to 3 to it, so the string table must keep them together;
// the sum is numbered apart.
constexpr int kStrMean = 10020;
// Likewise the first of four: X1, Y1, X2, Y2 are 10024 to 10027.
constexpr int kStrX1 = 10024;
constexpr int kStrSum = 10028;
constexpr int kStrArea = 10029;
constexpr int kStrDrawPrompt = 10124;

// ---- Template ------------------------------------------------------------------------------

constexpr int kDialogId = 100;
using namespace vtutil::styles;
constexpr DWORD kValue = WS_VISIBLE | SS_LEFT;
constexpr DWORD kRightLabel = WS_VISIBLE | SS_RIGHT;

// The statistics rows are addressed by arithmetic: row i (0 to 4) has its label at 103 + 2 * i and
// its value at 104 + 2 * i, so row 4 is 111 and 112. Renumbering one item breaks UpdateStatsPanel
// and SetProfileDisplayMode. The rectangle of kGraphArea is repeated in initialise and has to be
// changed in both places.
const VtDlgItem kItems[] = {
    {kChannelButton, "BUTTON", "Red", kButton, 0, 76, 5, 40, 12},
    {kLineButton, "BUTTON", "直線", kRadio | WS_GROUP, 0, 10, 14, 58, 10},
    {kCircleButton, "BUTTON", "円環", kRadio, 0, 10, 25, 58, 10},
    {kFreeFormButton, "BUTTON", "自由曲線", kRadio, 0, 10, 36, 58, 10},
    {kDeleteFreeForm, "BUTTON", "自由曲線を削除", kButton | WS_GROUP, 0, 4, 52, 68, 13},
    {kReferenceBox, "BUTTON", "差分を表示", kCheck, 0, 4, 68, 68, 10},
    {103, "STATIC", "平均:", kRightLabel, 0, 0, 81, 35, 8},
    {104, "STATIC", "0.0", kValue, 0, 36, 81, 38, 8},
    {105, "STATIC", "標準偏差:", kRightLabel, 0, 0, 90, 35, 8},
    {106, "STATIC", "0.0", kValue, 0, 36, 90, 38, 8},
    {107, "STATIC", "Y最小:", kRightLabel, 0, 0, 99, 35, 8},
    {108, "STATIC", "0.0", kValue, 0, 36, 99, 38, 8},
    {109, "STATIC", "Y最大:", kRightLabel, 0, 0, 108, 35, 8},
    {110, "STATIC", "0.0", kValue, 0, 36, 108, 38, 8},
    {111, "STATIC", "面積:", kRightLabel, 0, 0, 117, 35, 8},
    {112, "STATIC", "0.0", kValue, 0, 36, 117, 38, 8},
    {kPercentLabel, "STATIC", "%:", kRightLabel, 0, 118, 7, 14, 8},
    {kPercentValue, "STATIC", "0.0", kValue, 0, 134, 7, 40, 8},
    // The graph is painted by the window into the place of this item; the
    // data table takes the item when it is shown.
    {kGraphArea, "STATIC", "", SS_LEFT, 0, 75, 19, 169, 106},
    // The frame last: under the buttons it holds.
    {IDC_STATIC, "BUTTON", "プロファイルの形式", kFrame, 0, 0, 3, 75, 46},
};

const VtDlgTemplate kTemplate = {nullptr, kDialogId, "ラインプロファイル",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 40, 40, 248, 130, kItems,
    static_cast<int>(std::size(kItems)), "ＭＳ Ｐゴシック", 9};

const vtutil::DialogTemplates g_templates {&kTemplate};

// ---- Menu ----------------------------------------------------------------------------------

enum MenuCommand : UINT {
    // These numbers share one switch in command() with the ids of the dialog's buttons, so the two
    // sets must not overlap. The save dialog's boxes use 1313 and 1314 as well, but those belong
    // to another dialog and its hook.
    kSaveData = 1101,
    kCloseWindow = 1103,
    kAppendData = 1104,
    kSaveStats = 1105,
    kAppendStats = 1106,
    kCopyData = 1107,
    kTransfer = 1108,
    kTransferOptions = 1109,
    kPrintData = 1110,
    kCopyGraph = 1314,
    kHeaderBit = graphwin::kHeaderOption,
    kXAxisBit = graphwin::kXAxisOption,
    kStatsBit = graphwin::kStatsOption,
    kLegendBit = graphwin::kLegendOption,
    kCoordsBit = graphwin::kCoordsOption,
    // The colour models run without a gap from 1200 to 1203; command() turns them into models 1 to
    // 4 by subtracting kRgb and adding 1.
    kRgb = 1200,
    kYiq = 1203,
    kChannel0 = 1204,
    kChannel2 = 1206,
    kOrder = 1207,
    kUpdate = 1300,
    kAutoUpdateItem = 1301,
    kFreeze = 1302,
    // The next three must stay consecutive and in the order of ThickType: both command() and
    // menuState() convert by subtracting kNormal.
    kNormal = 1303,
    kHorizontal = 1304,
    kVertical = 1305,
    kAverage = 1306,
    kStdDev = 1307,
    kSpatial = 1308,
    kIntensity = 1309,
    kFullScale = 1310,
    kStatisticsItem = 1311,
    kTableItem = 1312,
    kRangeItem = 1313,
};

// Filled by position, so the order has to follow the members of FileMenuCommands; two numbers
// exchanged would still compile and carry out each other's command.
constexpr graphwin::FileMenuCommands kFileCommands
    = {kSaveData, kAppendData, kSaveStats, kAppendStats, kCopyData, kPrintData, kCopyGraph, kTransfer, kCloseWindow};

const MenuRow kTransferRows[] = {
    {kHeaderBit, "ヘッダ"},
    {kLegendBit, "凡例"},
    {kXAxisBit, "X 軸"},
    {kCoordsBit, "座標"},
    {kStatsBit, "統計"},
    {kTransferOptions, "データ転送のオプション(&E)"},
};

const MenuRow kReportHead[] = {
    {kFreeze, "ﾌﾘｰｽﾞ(&F)"},
    {0, nullptr},
    {kNormal, "標準(&N)"},
    {kHorizontal, "水平ｼｯｸﾌﾟﾛﾌｧｲﾙ(&H)"},
    {kVertical, "垂直ｼｯｸﾌﾟﾛﾌｧｲﾙ(&V)"},
};

// Kept apart from the rows before and after it because these two go into a nested popup, which
// appendReportMenu inserts between kReportHead and kReportTail.
const MenuRow kThickOptions[] = {
    {kAverage, "平均(&A)"},
    {kStdDev, "標準偏差(&S)"},
};

const MenuRow kReportTail[] = {
    {0, nullptr},
    {kSpatial, "空間較正(&P)"},
    {kIntensity, "輝度較正(&I)"},
    {0, nullptr},
    {kStatisticsItem, "統計(&S)"},
    {kRangeItem, "ﾚﾝｼﾞ/面積(&R)"},
    {0, nullptr},
    {kTableItem, "表(&B)"},
    {kFullScale, "ﾌﾙｽｹｰﾙ(&U)"},
};

// "ﾚﾎﾟｰﾄ(&R)", the thick profile's options in a popup of their own.
void appendReportMenu(HMENU bar)
{
    // A popup appended with MF_POPUP belongs to its parent menu and is destroyed with it, so the
    // handle is not kept here. If the inner popup cannot be created, the report menu is still
    // completed with its tail, without the options entry.
    if (HMENU report = AppendMenuPopup(bar, "ﾚﾎﾟｰﾄ(&R)", kReportHead)) {
        if (HMENU options = CreatePopupMenu()) {
            AppendMenuRows(options, kThickOptions);
            AppendMenu(report, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(options), "ｼｯｸﾌﾟﾛﾌｧｲﾙのｵﾌﾟｼｮﾝ(&T)");
        }
        AppendMenuRows(report, kReportTail);
    }
}

HMENU createMenu()
{
    return graphwin::CreateGraphMenuBar(
        kFileCommands, kTransferRows, {kRgb, kChannel0, kOrder}, kUpdate, appendReportMenu);
}

// ---- Small helpers -------------------------------------------------------------------------

using graphwin::CheckMenuMark;
using graphwin::EnableMenuCommand;
using graphwin::ShowItem;

// The window's statements: "VtProf" and the window's slot.
graphwin::Statements statements(ProfileWindow& w)
{
    return {w.mainWindow, w.view, "VtProf", w.slot};
}

// The same limit of three channels that StatsChannel applies: below it there is one curve to
// describe, so the channel button stays hidden and the colour menu is greyed.
bool colourImage(const ProfileWindow& w)
{
    return w.profile.channels >= 3;
}

std::string number(double value)
{
    char text[40] = {};
    ftoa(value, text, 9);
    return text;
}

void invalidateGraphArea(ProfileWindow& w)
{
    graphwin::InvalidateGraphArea(w.view, kGraphArea, true);
}

// The record's values sampled again with the distances and statistics.
void recomputeAll(ProfileWindow& w)
{
    // The distances come first: ComputeRangeStats looks up the cursor distances in this axis, and
    // gives 0 for both when the axis and the samples differ in length.
    ComputeDistanceAxis(w.profile);
    w.view.task->recompute(w);
}

void refreshGraph(ProfileWindow& w)
{
    invalidateGraphArea(w);
    UpdateStatsPanel(w);
}

// ---- Commands ------------------------------------------------------------------------------

void toggleDisplayMode(ProfileWindow& w, int mode)
{
    // Choosing the mode that is already on turns the panel off, and choosing the other one
    // switches directly: from 1, item 1 gives 0 and item 2 gives 2.
    const int next = w.displayMode == mode ? 0 : mode;
    SetProfileDisplayMode(w, next);
    statements(w).setAttr("STATISTICS", next);
}

void deleteFreeForm(ProfileWindow& w)
{
    ProfileRecord& r = w.profile;
    DestroyProfileGraph(w);
    r.freeFormState = FreeFormState::Empty;
    r.freeForm.clear();
    // The samples are zeroed, not removed, so the array keeps its size and spans over it still
    // cover the same number of elements.
    std::fill(r.values.span().begin(), r.values.span().end(), 0.0);
    EnableDeleteFreeForm(w, false);
    // InvalidateRect with a null window would repaint every window on the screen, hence the test.
    // The image is repainted with its background erased so that the deleted path disappears from
    // it.
    if (w.imageWindow)
        InvalidateRect(w.imageWindow, nullptr, TRUE);
    InvalidateRect(w.view.dialog, nullptr, TRUE);
    ShowDrawingPrompt(w);
}

void switchGeometry(ProfileWindow& w, ProfileGeometry geometry)
{
    // Taken before the switch, as the record's own geometry may be the new one afterwards.
    const ProfileGeometry before = w.profile.geometry;
    const ProfileFault f = SwitchGeometry(*w.view.task, w, geometry, false);
    if (f != ProfileFault::None) {
        // Refused whole: the buttons show the geometry that stays.
        ShowProfileGeometry(w);
        std::fprintf(stderr, "Vistrel Prime: line profile: the %s cannot be shown: %s\n",
            geometry == ProfileGeometry::Circle ? "circle" : "line", ProfileFaultText(f));
        return;
    }
    // A click on the geometry already in use ends here, so that no statement is recorded for a
    // change that did not happen.
    if (before == geometry)
        return;
    // Changing to the free-form path records nothing here; the line and the circle are the two
    // geometries with a statement below.
    if (geometry == ProfileGeometry::Line)
        RecordWindowStatement(w, "VtProfSetAttr(LINEGEOMETRY, PROFTYPE_LINE)");
    else if (geometry == ProfileGeometry::Circle)
        RecordWindowStatement(w, "VtProfSetAttr(LINEGEOMETRY, PROFTYPE_CIRCLE)");
}

// Takes button ids and menu commands alike. Most cases follow one pattern: leave if there is no
// graph, change the state through its function, then record the statement from the state as it now
// is. Reading the value back means that a change which was not taken up is not recorded as made.
void command(ProfileWindow& w, int id)
{
    ProfileTask& task = *w.view.task;
    ProfileRecord& r = w.profile;
    // The commands on the graph do nothing without one (a free-form path
    // not drawn yet, or a graph that could not be made).
    const bool shown = HasProfileGraph(w);
    switch (id) {
    case kLineButton:
    case kCircleButton:
    case kFreeFormButton:
        // The cast holds because the values of ProfileGeometry are the ids of the three radio
        // buttons; ShowProfileGeometry relies on the same equality in the other direction.
        switchGeometry(w, static_cast<ProfileGeometry>(id));
        return;
    case kDeleteFreeForm:
        deleteFreeForm(w);
        return;
    case kChannelButton:
        if (!shown)
            return;
        // The statistics describe the channel in plotOrder[2], so a new order needs new statistics
        // before the panel is filled. An entry of 0x8001 there, a frozen curve, selects channel 1.
        RotateCurves(w);
        ComputeProfileStats(r);
        refreshGraph(w);
        return;
    case kReferenceBox:
        if (!shown)
            return;
        SetProfileReference(task, w, !r.referenceOn);
        statements(w).setAttr("REFERENCE", r.referenceOn ? 1 : 0);
        return;
    case kCloseWindow:
        DestroyWindow(w.view.dialog);
        return;
    case kRgb:
    case kRgb + 1:
    case kRgb + 2:
    case kYiq: {
        if (shown)
            SetProfileColorModel(task, w, static_cast<int>(id - kRgb) + 1);
        // For example 1203 - 1200 + 1 = 4, the last model in the menu.
        statements(w).setColourModel(static_cast<int>(id - kRgb) + 1);
        return;
    }
    case kChannel0:
    case kChannel0 + 1:
    case kChannel2: {
        const int channel = id - kChannel0;
        // Showing or hiding a curve changes the drawing alone, so the graph area is repainted and
        // nothing is sampled again. 1205 toggles channel 1.
        const bool visible = !LiveCurveShown(w, channel);
        SetLiveCurveShown(w, channel, visible);
        invalidateGraphArea(w);
        statements(w).setChannelShown(channel, visible);
        return;
    }
    case kOrder:
        // The dialog opens only when there is a graph, and a false answer leaves everything as it
        // was. After a new order the statistics follow plotOrder[2], as for the channel button.
        if (shown && ShowCurveOrderDialog(w)) {
            ComputeProfileStats(r);
            refreshGraph(w);
        }
        return;
    case kUpdate: {
        // Copied because SetProfilePath receives the record and the path together; the record's
        // own rectangle can then be rewritten without changing the input. A free-form path still
        // being drawn is left alone, and a path that is refused ends the command without a
        // statement.
        RECT path = r.path;
        if (r.geometry == ProfileGeometry::FreeForm && r.freeFormState != FreeFormState::Complete)
            return;
        if (SetProfilePath(r, path, &task.remembered) != ProfileFault::None)
            return;
        recomputeAll(w);
        RefreshProfileView(w);
        RecordWindowStatement(w, "VtProfUpdate()");
        return;
    }
    case kAutoUpdateItem:
        w.autoUpdate = !w.autoUpdate;
        // Switching on samples the image at once, so the view is current from the start. Switching
        // off keeps the values last sampled.
        if (w.autoUpdate) {
            recomputeAll(w);
            RefreshProfileView(w);
        }
        statements(w).setAttr("AUTOUPDATE", w.autoUpdate ? 1 : 0);
        return;
    case kFreeze:
        if (!shown)
            return;
        SetProfileFreeze(task, w, !r.freezeOn);
        statements(w).setAttr("FREEZE", r.freezeOn ? 1 : 0);
        return;
    case kNormal:
    case kHorizontal:
    case kVertical: {
        // In the order of the menu numbers: 1305 - 1303 = 2 picks THICKVERT. The case labels keep
        // the index within 0 to 2.
        static const char* const kTypes[] = {"THICKNORMAL", "THICKHORZ", "THICKVERT"};
        if (r.geometry != ProfileGeometry::Line)
            return;
        SetThickType(task, w, static_cast<ThickType>(id - kNormal));
        RecordWindowStatement(w, std::string("VtProfSetAttr(LINETYPE, ") + kTypes[id - kNormal] + ")");
        return;
    }
    case kAverage:
    case kStdDev: {
        if (!shown)
            return;
        // Recorded even when this function is already selected; the sampling below is repeated
        // only for a real change.
        RecordWindowStatement(
            w, id == kAverage ? "VtProfSetAttr(LINETYPE, THICKAVG)" : "VtProfSetAttr(LINETYPE, THICKSTDDEV)");
        const ThickFunction f = id == kAverage ? ThickFunction::Average : ThickFunction::StdDev;
        if (r.thickFunction != f) {
            r.thickFunction = f;
            // Plain recompute suffices here, without the distance axis: the function applied
            // across the thick line does not move its points.
            task.recompute(w);
            RefreshProfileView(w);
        }
        return;
    }
    case kSpatial:
        if (!shown)
            return;
        SetSpatialCal(task, w, !r.spatialCalibration);
        statements(w).setAttr("SCAL", r.spatialCalibration ? 1 : 0);
        return;
    case kIntensity:
        if (!shown)
            return;
        SetIntensityCal(task, w, !r.intensityCalibration);
        statements(w).setAttr("ICAL", r.intensityCalibration ? 1 : 0);
        return;
    case kFullScale:
        if (!shown)
            return;
        w.fullScale = !w.fullScale;
        invalidateGraphArea(w);
        statements(w).setAttr("ORIGIN", w.fullScale ? 1 : 0);
        return;
    case kStatisticsItem:
        toggleDisplayMode(w, 1);
        return;
    case kRangeItem:
        toggleDisplayMode(w, 2);
        return;
    case kTableItem:
        if (!shown)
            return;
        if (!ShowTableInWindow(w, !w.tableShown))
            std::fprintf(stderr, "Vistrel Prime: line profile: the data table cannot be shown\n");
        // Records tableShown as the call above left it, which need not be the state that was asked
        // for.
        statements(w).setAttr("GRID", w.tableShown ? 1 : 0);
        return;
    case kSaveData:
    case kAppendData:
    case kSaveStats:
    case kAppendStats:
        SaveProfileWithDialog(task, w, static_cast<int>(id));
        return;
    case kCopyData:
    case kTransfer:
        RunOutputCommand(task, w, id, {});
        return;
    case kTransferOptions:
        ShowTransferOptions(w);
        return;
    case kHeaderBit:
    case kXAxisBit:
    case kStatsBit:
    case kLegendBit:
    case kCoordsBit:
        // The exclusive or flips one option and leaves the others. These bits belong to the task
        // and are separate from fileBits, which the save dialog edits. The new mark appears when
        // menuState next runs, at the opening of the menu.
        task.transferBits ^= graphwin::TransferOptionFlag(id);
        return;
    case kPrintData: {
        // Read before printing, so that the statement or the message names what was on display
        // when the command was given.
        const bool table = w.tableShown;
        if (PrintProfile(w, true))
            RecordWindowStatement(
                w, table ? "VtProfSave(\"\",S_PRINTER+S_TABLE)" : "VtProfSave(\"\",S_PRINTER+S_GRAPH)");
        else
            std::fprintf(
                stderr, "Vistrel Prime: line profile: the %s was not printed\n", table ? "data table" : "graph");
        return;
    }
    case kCopyGraph:
        if (shown && !CopyGraphToClipboard(w))
            std::fprintf(stderr, "Vistrel Prime: line profile: the graph could not be copied to the clipboard\n");
        return;
    default:
        return;
    }
}

// WM_INITMENU: the marks and the greyed items.
void menuState(ProfileWindow& w, HMENU menu)
{
    if (!menu || !HasProfileGraph(w))
        return;
    const ProfileRecord& r = w.profile;
    CheckMenuMark(menu, kStatisticsItem, w.displayMode == 1);
    CheckMenuMark(menu, kRangeItem, w.displayMode == 2);
    CheckMenuMark(menu, kTableItem, w.tableShown);
    // A model below RGB (0, the stored default) is marked as RGB.
    if (colourImage(w))
        graphwin::MarkColourMenu(
            menu, kRgb, kChannel0, r.colourModel <= 4 ? std::max(r.colourModel, 1) : 0, w.graph.live, w.channelShown);
    CheckMenuMark(menu, kFreeze, r.freezeOn);
    CheckMenuMark(menu, kSpatial, r.spatialCalibration);
    CheckMenuMark(menu, kIntensity, r.intensityCalibration);
    CheckMenuMark(menu, kAutoUpdateItem, w.autoUpdate);
    // Thickness applies to a straight line only. For a circle or a free-form path the three items
    // are greyed and, since line is part of the test below, none of them keeps a mark.
    const bool line = r.geometry == ProfileGeometry::Line;
    for (UINT id = kNormal; id <= kVertical; ++id) {
        EnableMenuCommand(menu, id, line);
        CheckMenuMark(menu, id, line && static_cast<int>(r.thickType) == static_cast<int>(id - kNormal));
    }
    // Average and standard deviation combine the samples across a thick line, so they mean nothing
    // for the normal type and are greyed with it.
    const bool band = line && r.thickType != ThickType::Normal;
    EnableMenuCommand(menu, kAverage, band);
    EnableMenuCommand(menu, kStdDev, band);
    CheckMenuMark(menu, kAverage, band && r.thickFunction == ThickFunction::Average);
    CheckMenuMark(menu, kStdDev, band && r.thickFunction == ThickFunction::StdDev);
    // The scale concerns the drawn graph, so it can be neither chosen nor seen marked while the
    // table is in its place.
    EnableMenuCommand(menu, kFullScale, !w.tableShown);
    CheckMenuMark(menu, kFullScale, !w.tableShown && w.fullScale);
    graphwin::MarkTransferOptions(menu, w.view.task->transferBits, kCoordsBit);
}

// ---- Messages ------------------------------------------------------------------------------

void initialise(HWND dialog, ProfileWindow& w)
{
    // Has to come first: the functions called below reach the controls through view.dialog and
    // leave them alone while it is null.
    graphwin::AttachGraphWindow(dialog, w.view, &w, createMenu(), kTemplate);
    SetWindowText(dialog, ProfileCaption(pfx::WindowTitle(w.mainWindow, w.imageWindow)).c_str());
    ShowProfileGeometry(w);
    if (!colourImage(w))
        graphwin::GreyColourMenu(dialog);
    // The graph area as the template places it (the sizes above moved
    // the client area under it); later sizes move it from here.
    graphwin::PlaceItem(dialog, kGraphArea, {75, 19, 75 + 169, 19 + 106});
    GetClientRect(dialog, &w.view.client);
    w.fullScale = true;
    // The mode is set to 0 and then applied again, so that SetProfileDisplayMode sees a change for
    // mode 1 or 2 and repaints the graph area along with the labels it sets.
    const int mode = w.displayMode;
    w.displayMode = 0;
    SetProfileDisplayMode(w, mode);
    refreshGraph(w);
    // Measured before the placement is restored, because a restored size arrives as a resize,
    // where StretchItem works from this view and the new client area.
    GetClientRect(dialog, &w.view.client);
    RestoreWindowPlacement(dialog, w.mainWindow, kSection, "MainWinPos");
}

void destroyed(HWND dialog, ProfileWindow& w)
{
    pfx::Request(w.mainWindow, REQ_SET_FRONT_WINDOW, 0);
    pfx::Request(w.mainWindow, REQ_SET_ACTIVE_SLOT, -1);
    // Before EndGraphWindow, since ShowTableInWindow looks up the graph item through view.dialog.
    if (w.tableShown)
        ShowTableInWindow(w, false);
    graphwin::EndGraphWindow(dialog, w, statements(w), kSection, "MainWinPos");
}

void resized(HWND dialog, ProfileWindow& w, WPARAM kind)
{
    graphwin::Resized(dialog, kind, statements(w), [&](const RECT& client) {
        if (w.tableShown)
            LayoutProfileTable(w);
        else
            graphwin::StretchItem(dialog, kGraphArea, w.view, client);
    });
}

// The graph, the empty framed area without one, or (the table shown)
// nothing but the words of a table that could not be built.
INT_PTR paintArea(ProfileWindow& w, HDC dc, HWND area)
{
    RECT rect {};
    GetClientRect(area, &rect);
    PaintProfileGraph(w, dc, rect);
    // The answer to WM_CTLCOLORSTATIC is the brush for the control's background; the empty one
    // keeps the control from filling over the graph just painted. A stock brush must not be
    // deleted, so nothing has to own it.
    return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
}

// The profile window's own parts of the graph window's procedure.
struct ProfileWindowKind {
    using Record = ProfileWindow;
    static constexpr int kGraphArea = vtprof::kGraphArea;
    // The qualified names are needed here and below: inside the struct the plain name finds the
    // member itself, and the call would recurse without end.
    static graphwin::Statements statements(ProfileWindow& w) { return vtprof::statements(w); }
    static void initialise(HWND dialog, ProfileWindow& w) { vtprof::initialise(dialog, w); }
    static void command(ProfileWindow& w, int id) { vtprof::command(w, id); }
    static void menuState(ProfileWindow& w, HMENU menu) { vtprof::menuState(w, menu); }
    static void resized(HWND dialog, ProfileWindow& w, WPARAM kind) { vtprof::resized(dialog, w, kind); }
    static void destroyed(HWND dialog, ProfileWindow& w) { vtprof::destroyed(dialog, w); }
    // The graph (or the empty area without one) unless the table is shown.
    static bool graphShown(const ProfileWindow& w) { return !w.tableShown; }
    static void paintGraph(ProfileWindow& w, HDC dc, const RECT& rect) { PaintProfileGraph(w, dc, rect); }
    static bool cursorHovered(const ProfileWindow& w) { return GraphCursorHovered(w); }
    static int cursorMouse(ProfileWindow& w, UINT message, POINT at) { return GraphCursorMouse(w, message, at); }
    // The graph area's own paint (WM_CTLCOLORSTATIC).
    static bool message(HWND dialog, ProfileWindow& w, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer)
    {
        // The other static items send this message too; false leaves them to the common procedure.
        if (message != WM_CTLCOLORSTATIC || reinterpret_cast<HWND>(lParam) != GetDlgItem(dialog, kGraphArea))
            return false;
        answer = paintArea(w, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        return true;
    }
};

} // namespace

// ---- The window's functions ------------------------------------------------------------------

std::string ProfileCaption(const std::string& title)
{
    // At most 128 bytes of the title are used, and a shorter or empty one is taken whole.
    return std::string(ProfileString(kStrCaption)) + " - " + title.substr(0, 128);
}

void RecordWindowStatement(ProfileWindow& w, const std::string& statement)
{
    statements(w).record(statement);
}

bool CreateProfileWindow(ProfileTask& task, ProfileWindow& w)
{
    // Set before the window exists, because initialise runs during its creation and already needs
    // the task, for instance to store the display mode.
    w.view.task = &task;
    return graphwin::CreateGraphWindow(w.mainWindow, w.view, kTemplate, &ProfileMainDlgProc, &w);
}

void RefreshProfileView(ProfileWindow& w)
{
    // The table and the graph share one place, so only the one on display is brought up to date.
    if (w.tableShown)
        BuildProfileTable(w);
    else
        invalidateGraphArea(w);
    UpdateStatsPanel(w);
}

void UpdateStatsPanel(ProfileWindow& w)
{
    HWND dialog = w.view.dialog;
    if (!dialog || w.displayMode == 0)
        return;
    const ProfileRecord& r = w.profile;
    // Fewer than two points make no line to measure; the panel keeps its former texts.
    if (r.geometry == ProfileGeometry::FreeForm && r.freeForm.size() < 2)
        return;
    const bool range = w.displayMode == 2;
    // In the order of the value items 104 to 112. With samples 10, 20, 30, 40 and cursors at 2 and
    // 1, range mode shows values 20 and 30 and area 50, and the percentage item shows 50.
    const double values[5] = {range ? r.rangeStats.lowDistance : r.stats.mean,
        range ? r.rangeStats.lowValue : r.stats.stdDev, range ? r.rangeStats.highDistance : r.stats.minimum,
        range ? r.rangeStats.highValue : r.stats.maximum, range ? r.rangeStats.area : r.stats.sum};
    for (int i = 0; i < 5; ++i)
        SetDlgItemText(dialog, 104 + 2 * i, number(values[i]).c_str());
    if (range)
        SetDlgItemText(dialog, kPercentValue, number(r.rangeStats.percent).c_str());
    if (colourImage(w))
        SetDlgItemText(dialog, kChannelButton, ChannelName(r.colourModel, StatsChannel(r)));
}

void SetProfileDisplayMode(ProfileWindow& w, int mode)
{
    const int old = w.displayMode;
    // Stored before the dialog is tested, so a mode chosen without a window is kept in the record
    // and the task, and initialise applies it when the window opens.
    w.displayMode = static_cast<WORD>(mode);
    if (w.view.task)
        w.view.task->displayMode = static_cast<WORD>(mode);
    HWND dialog = w.view.dialog;
    if (!dialog)
        return;
    const bool panel = mode != 0;
    for (int id = kMeanLabel; id <= 112; ++id)
        ShowItem(dialog, id, panel);
    ShowItem(dialog, kPercentLabel, mode == 2);
    ShowItem(dialog, kPercentValue, mode == 2);
    ShowItem(dialog, kChannelButton, panel && colourImage(w));
    if (panel) {
        static const int kStatisticsLabels[] = {kStrMean, kStrMean + 1, kStrMean + 2, kStrMean + 3, kStrSum};
        static const int kRangeLabels[] = {kStrX1, kStrX1 + 1, kStrX1 + 2, kStrX1 + 3, kStrArea};
        for (int i = 0; i < 5; ++i)
            SetDlgItemText(
                dialog, kMeanLabel + 2 * i, ProfileString((mode == 2 ? kRangeLabels : kStatisticsLabels)[i]));
        UpdateStatsPanel(w);
    }
    if (mode == 2)
        DrawRangeCursors(w);
    else
        InvalidateRangeCursors(w, 3);
    if (w.tableShown) {
        LayoutProfileTable(w);
    } else {
        // The cursor marks are drawn with the graph in range mode: the
        // graph area painted again shows or removes them.
        if (old != mode)
            invalidateGraphArea(w);
        // The whole dialog is erased and repainted, which clears the places of panel items that
        // have just been hidden.
        InvalidateRect(dialog, nullptr, TRUE);
    }
}

void EnableDeleteFreeForm(ProfileWindow& w, bool on)
{
    if (w.view.dialog)
        if (HWND button = GetDlgItem(w.view.dialog, kDeleteFreeForm))
            EnableWindow(button, on ? TRUE : FALSE);
}

void ShowReferenceCheck(ProfileWindow& w, bool on)
{
    // Setting the check from code sends no click, so this does not run the reference command
    // again.
    if (w.view.dialog)
        CheckDlgButton(w.view.dialog, kReferenceBox, on ? BST_CHECKED : BST_UNCHECKED);
}

void RaiseProfileWindow(ProfileWindow& w)
{
    // Brings the window to the front without taking the focus; the zero position and size are
    // ignored because of SWP_NOMOVE and SWP_NOSIZE.
    if (w.view.dialog)
        SetWindowPos(w.view.dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool ShowTableInWindow(ProfileWindow& w, bool on)
{
    const bool shown = ShowProfileTable(w, on);
    if (w.view.dialog)
        if (HWND area = GetDlgItem(w.view.dialog, kGraphArea)) {
            // The item is visible only with the table. For the graph it stays hidden, as in the
            // template, and merely marks the place the window paints into. tableShown is tested
            // instead of the argument, because it is the state that ShowProfileTable left.
            ShowWindow(area, w.tableShown ? SW_SHOW : SW_HIDE);
            invalidateGraphArea(w);
        }
    return shown;
}

void ShowDrawingPrompt(ProfileWindow& w)
{
    // The text lies in the constant string table, so the pointer stays valid after this call.
    pfx::Request(w.mainWindow, REQ_STATUS_TEXT, reinterpret_cast<LPARAM>(ProfileString(kStrDrawPrompt)));
}

void ShowProfileGeometry(ProfileWindow& w)
{
    HWND dialog = w.view.dialog;
    if (!dialog)
        return;
    const ProfileRecord& r = w.profile;
    // The three ids must be consecutive, since the call clears every button in the range except
    // the one given.
    CheckRadioButton(dialog, kLineButton, kFreeFormButton, static_cast<int>(r.geometry));
    const bool freeForm = r.geometry == ProfileGeometry::FreeForm;
    const bool complete = r.freeFormState == FreeFormState::Complete;
    EnableDeleteFreeForm(w, freeForm && complete);
    // An unfinished path has nothing to tabulate, so the table gives way to the graph area and the
    // user is told how to draw.
    if (freeForm && !complete) {
        if (w.tableShown)
            ShowTableInWindow(w, false);
        ShowDrawingPrompt(w);
    }
    ShowReferenceCheck(w, r.referenceOn);
    if (w.imageWindow)
        InvalidateRect(w.imageWindow, nullptr, TRUE);
    if (!w.tableShown)
        invalidateGraphArea(w);
    UpdateStatsPanel(w);
}

} // namespace vtprof

// The common procedure is built for ProfileWindowKind at compile time, so a member it uses but the
// struct lacks stops the build instead of failing when a message arrives.
PFX_DIALOG_EXPORT(ProfileMainDlgProc, graphwin::GraphWindowProcedure<vtprof::ProfileWindowKind>)
