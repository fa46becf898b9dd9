// The histogram window: dialog 100 with the menu "HISTOMENU", the graph
// area, the statistics panel, the channel button and the zoom and reset
// buttons of the range cursors; its dialog procedure carries out the menu
// and button commands and records each as the statement that repeats it.
#include "hist.h"
#include "savedlg.h"

#include "graphwin/menubar.h"
#include "graphwin/menus.h"
#include "graphwin/procedure.h"
#include "kspfx/export.h"
#include "ksgrid32.h"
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

// Shows one histogram record in a dialog and turns menu and button commands into changes of that
// record. The shared graph window procedure reaches this code through HistoWindowKind, whose
// static members forward to the functions for start, commands, menu marks, sizing, painting and
// the range cursors. A typical command changes the record, has the statistics computed again,
// refreshes the view and then records a statement. Refreshing works from the record alone, so it
// can also be asked for before the dialog exists. The task supplies what outlasts a window, such
// as the display mode and the transfer bits.
VT_EXPORT INT_PTR CALLBACK HistoMainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace vthist {

namespace {

// ---- Texts ---------------------------------------------------------------------------------

constexpr const char* kCaptionPrefix = "ヒストグラム - ";
// Both label sets go into the same four items, index i over value item 104 + 2 * i. The order must
// match the value array in UpdateHistoPanel: index 2 is the minimum in one mode and the area in
// the other.
constexpr const char* kStatisticsLabels[] = {"平均:", "標準偏差:", "X最小:", "X最大:"};
constexpr const char* kRangeLabels[] = {"X1:", "X2:", "面積:", "%:"};

// ---- Template ------------------------------------------------------------------------------

constexpr int kDialogId = 100;
using namespace vtutil::styles;
constexpr DWORD kValue = WS_VISIBLE | SS_LEFT;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;

// The panel stacks each label over its value, so that a value of nine
// digits fits the panel's width beside the graph area.
const VtDlgItem kItems[] = {
    {kChannelButton, "BUTTON", "Green.", kButton, 0, 4, 3, 60, 12},
    {103, "STATIC", "Mean:", kLabel, 0, 3, 17, 63, 8},
    {104, "STATIC", "0.0", kValue, 0, 9, 25, 57, 8},
    {105, "STATIC", "Std Dev:", kLabel, 0, 3, 34, 63, 8},
    {106, "STATIC", "0.0", kValue, 0, 9, 42, 57, 8},
    {107, "STATIC", "X Min:", kLabel, 0, 3, 51, 63, 8},
    {108, "STATIC", "0.0", kValue, 0, 9, 59, 57, 8},
    {109, "STATIC", "X Max:", kLabel, 0, 3, 68, 63, 8},
    {110, "STATIC", "0.0", kValue, 0, 9, 76, 57, 8},
    {kSumLabel, "STATIC", "合計:", kLabel, 0, 3, 85, 63, 8},
    {kSumValue, "STATIC", "0.0", kValue, 0, 9, 93, 57, 8},
    // Zoom and reset take the total's place: they show in range mode only.
    {kZoomButton, "BUTTON", "ズーム", kButton, 0, 4, 86, 60, 13},
    {kResetButton, "BUTTON", "リセット", kButton, 0, 4, 101, 60, 13},
    // The graph is painted by the window into the place of this item; the
    // data table takes the item when it is shown.
    {kGraphArea, "STATIC", "", SS_LEFT, 0, 68, 3, 136, 111},
};

// The same rectangle as the kGraphArea item of the template, in the same order. initialise()
// places the item by these numbers, so a change to one needs the other.
constexpr int kGraphLeft = 68, kGraphTop = 3, kGraphWidth = 136, kGraphHeight = 111;

const VtDlgTemplate kTemplate = {nullptr, kDialogId, "ヒストグラム",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 40, 40, 206, 116,
    kItems, static_cast<int>(std::size(kItems)), "ＭＳ Ｐゴシック", 9};

const vtutil::DialogTemplates g_templates {&kTemplate};

// ---- Menu ----------------------------------------------------------------------------------

enum MenuCommand : UINT {
    kCopyGraph = 511,
    kPrintData = 513,
    kHeaderBit = graphwin::kHeaderOption,
    kXAxisBit = graphwin::kXAxisOption,
    kStatsBit = graphwin::kStatsOption,
    kLegendBit = graphwin::kLegendOption,
    // SaveHistogramWithDialog compares the save and append ids as plain numbers. Renumbering one
    // here alone would make it write the wrong kind of file or replace instead of append.
    kSaveData = 1002,
    kCloseWindow = 1004,
    kAppendData = 1005,
    kSaveStats = 1006,
    kAppendStats = 1007,
    kCopyData = 1008,
    kTransfer = 1009,
    kTransferOptions = 1010,
    // The four colour models need consecutive ids, because command() computes the model as id -
    // kRgb + 1: 1201 gives 1 and 1204 gives 4.
    kRgb = 1201,
    kYiq = 1204,
    // Consecutive for the same reason: id - kChannel0 is the channel index, so 1207 gives channel
    // 2.
    kChannel0 = 1205,
    kChannel2 = 1207,
    kOrder = 1208,
    kUpdate = 1301,
    kBinsItem = 1303,
    kAccumulateItem = 1304,
    kSpatial = 1305,
    kIntensity = 1306,
    kLineGraph = 1307,
    kBarGraph = 1308,
    kStatisticsItem = 1309,
    kScaling = 1310,
    kTableItem = 1311,
    kRangeItem = 1312,
};

// Filled by position, not by name: the order has to follow the members of FileMenuCommands, or a
// menu item would send another item's command.
constexpr graphwin::FileMenuCommands kFileCommands
    = {kSaveData, kAppendData, kSaveStats, kAppendStats, kCopyData, kPrintData, kCopyGraph, kTransfer, kCloseWindow};

const MenuRow kTransferRows[] = {
    {kHeaderBit, "ヘッダー"},
    {kLegendBit, "凡例"},
    {kXAxisBit, "X 軸"},
    {kStatsBit, "統計"},
    {kTransferOptions, "データ転送のｵﾌﾟｼｮﾝ(&O)"},
};

const MenuRow kReportMenu[] = {
    {kBinsItem, "ﾋﾞﾝ(&B)..."},
    {kAccumulateItem, "累積(&A)"},
    {0, nullptr},
    {kSpatial, "空間較正(&S)"},
    {kIntensity, "輝度較正(&I)"},
    {0, nullptr},
    {kLineGraph, "線ｸﾞﾗﾌ(&L)"},
    {kBarGraph, "棒ｸﾞﾗﾌ(&R)"},
    {0, nullptr},
    {kStatisticsItem, "統計(&C)"},
    {kRangeItem, "ﾚﾝｼﾞ／面積(&G)"},
    {0, nullptr},
    {kTableItem, "表(&T)"},
    {kScaling, "ｽｹｰﾘﾝｸﾞ(&S)"},
};

HMENU createMenu()
{
    return graphwin::CreateGraphMenuBar(kFileCommands, kTransferRows, {kRgb, kChannel0, kOrder}, kUpdate,
        [](HMENU bar) { AppendMenuPopup(bar, "ﾚﾎﾟｰﾄ(&R)", kReportMenu); });
}

// ---- Small helpers -------------------------------------------------------------------------

using graphwin::CheckMenuMark;
using graphwin::EnableMenuCommand;
using graphwin::ShowItem;

// The window's statements: "VtHst" and the window's slot.
graphwin::Statements statements(HistoWindow& w)
{
    return {w.mainWindow, w.view, "VtHst", w.slot};
}

bool colourImage(const HistoWindow& w)
{
    return w.histo.channels >= 3;
}

WORD numberFormat(const HistoWindow& w, WORD format)
{
    // Adds the task's comma flag to the caller's format bits. A record without a task gets the
    // format unchanged.
    return static_cast<WORD>(format | (w.view.task ? w.view.task->commaFlag : 0));
}

std::string number(const HistoWindow& w, double value, WORD format = 9)
{
    char text[48] = {};
    ftoa(value, text, numberFormat(w, format));
    return text;
}

void invalidateGraphArea(HistoWindow& w)
{
    graphwin::InvalidateGraphArea(w.view, kGraphArea, false);
}

// ---- Commands ------------------------------------------------------------------------------

void recordScale(HistoWindow& w)
{
    const HistogramRecord& r = w.histo;
    // The numbers as ftoa writes them with nine digits and a kept zero, so
    // that a whole number reads "10.0".
    constexpr WORD kFormat = 0x4009;
    char statement[160];
    // The first argument is the axis, 0 for X and 1 for Y. The second is the inverse of the manual
    // flag: limits set by hand write 0, automatic ones write 1.
    std::snprintf(statement, sizeof statement, "VtHstScale(0, %d, %s, %s)", r.manualX ? 0 : 1,
        number(w, r.xLow, kFormat).c_str(), number(w, r.xHigh, kFormat).c_str());
    RecordWindowStatement(w, statement);
    std::snprintf(statement, sizeof statement, "VtHstScale(1, %d, %s, %s)", r.manualY ? 0 : 1,
        number(w, r.yLow, kFormat).c_str(), number(w, r.yHigh, kFormat).c_str());
    RecordWindowStatement(w, statement);
}

void recount(HistoWindow& w)
{
    // recompute() counts the pixels and computes the statistics. It also keeps and prints a fault
    // itself, which is why its answer is not looked at here.
    w.view.task->recompute(w);
    RefreshHistoView(w);
}

// Zoom to the range cursors, or back to every bin.
void zoom(HistoWindow& w, bool toCursors)
{
    // Without bins there is nothing to zoom, and no scale statement is recorded either.
    if (w.histo.binCount == 0 || w.histo.binValues.empty())
        return;
    if (toCursors)
        ZoomHistoToCursors(w);
    else
        ResetHistoZoom(w);
    // The statistics are computed after the limits have changed and before the panel reads them,
    // and the statement comes last so that it carries the new limits.
    ComputeHistogramStats(w.histo);
    UpdateHistoPanel(w);
    recordScale(w);
}

// The bin-count dialog with the record's count and label position; after
// OK the count is set and recorded.
void chooseBins(HistoWindow& w)
{
    HistogramRecord& r = w.histo;
    // The dialog works on these copies, so Cancel leaves the record's count and label position as
    // they were.
    uint32_t bins = r.binCount;
    LabelPosition position = r.labelPosition;
    if (!ShowBinsDialog(w, bins, position))
        return;
    HistoFault fault = HistoFault::None;
    const int changed = SetBinCount(r, bins, position, &fault);
    if (fault != HistoFault::None)
        std::fprintf(stderr, "Vistrel Prime: histogram: %s\n", HistoFaultText(fault));
    // An answer of 0 means the count did not change, so the statistics and the picture are left
    // alone.
    if (changed != 0) {
        ComputeHistogramStats(r);
        RefreshHistoView(w);
    }
    statements(w).setAttr("BIN", static_cast<int>(bins));
}

void chooseScale(HistoWindow& w)
{
    // The dialog edits the record's limits in place. They are validated before anything reads
    // them, so the statistics, the view and the recorded statement agree on the same limits.
    ShowScalingDialog(w);
    ValidateHistogramScale(w.histo);
    ComputeHistogramStats(w.histo);
    RefreshHistoView(w);
    recordScale(w);
}

void print(HistoWindow& w)
{
    // Prints what the window shows, table or graph. The statement is recorded only after a
    // successful print, so a macro does not repeat a failed one.
    if (w.histo.tableView) {
        if (PrintHistoTable(w, true))
            RecordWindowStatement(w, "VtHstSave(\"\", S_PRINTER+S_TABLE)");
        else
            std::fprintf(stderr, "Vistrel Prime: histogram: the data table could not be printed\n");
        return;
    }
    if (PrintHistoGraph(w, true))
        RecordWindowStatement(w, "VtHstSave(\"\", S_PRINTER+S_GRAPH)");
    else
        std::fprintf(stderr, "Vistrel Prime: histogram: the graph could not be printed\n");
}

void toggleDisplayMode(HistoWindow& w, int mode)
{
    // Choosing the active mode again switches the panel off: with mode 1 showing, 1 gives 0, while
    // 2 gives 2 directly.
    const int next = static_cast<int>(w.histo.displayMode) == mode ? 0 : mode;
    SetHistoDisplayMode(w, next);
    statements(w).setAttr("STATISTICS", next);
}

void showTable(HistoWindow& w, bool on)
{
    ShowHistoTable(w, on);
    if (w.view.dialog) {
        // The zoom buttons act on the range cursors of the graph, which the table covers.
        // command() ignores the two ids in table view as well.
        EnableWindow(GetDlgItem(w.view.dialog, kZoomButton), on ? FALSE : TRUE);
        EnableWindow(GetDlgItem(w.view.dialog, kResetButton), on ? FALSE : TRUE);
    }
    RefreshHistoView(w);
}

void graphType(HistoWindow& w, bool bars)
{
    // Picking a graph type while the table shows first brings the graph back. That step gets its
    // own GRID statement ahead of LINETYPE, so a replay goes through the same order.
    if (w.histo.tableView) {
        showTable(w, false);
        statements(w).setAttr("GRID", 0);
    }
    SetHistoGraphBars(w, bars);
    invalidateGraphArea(w);
    statements(w).setAttr("LINETYPE", bars ? 1 : 0);
}

void rotateChannel(HistoWindow& w)
{
    HistogramRecord& r = w.histo;
    // Only a colour image has curves to exchange.
    if (r.channels < 3)
        return;
    // The front curve goes to the back and the one behind it comes to the
    // front: the statistics follow the front curve.
    RotateHistoCurves(w);
    ComputeHistogramStats(r);
    RefreshHistoView(w);
}

void transfer(HistoWindow& w)
{
    HistoTask& task = *w.view.task;
    // Only these four options may reach the text writer. Other bits of transferBits are dropped
    // for this call but stay in the task.
    const unsigned flags = task.transferBits & static_cast<unsigned>(kStats | kHeader | kLegend | kXAxis);
    // The transfer sends what the copy has just put on the clipboard. If the copy fails, the
    // second call is not made, so older clipboard contents are not sent in its place.
    if (!CopyHistogramText(task, w, flags) || !TransferClipboard()) {
        MessageBeep(MB_ICONEXCLAMATION);
        std::fprintf(stderr, "Vistrel Prime: histogram: the data transfer did not complete\n");
        MessageBox(w.view.dialog, "DDE転送は完成しませんでした。", "エラー", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    RecordWindowStatement(w, "VtHstSave(\"\", S_DDE" + graphwin::SaveFlagNames(flags) + ")");
}

void command(HistoWindow& w, int id)
{
    HistoTask& task = *w.view.task;
    HistogramRecord& r = w.histo;
    switch (id) {
    case kChannelButton:
        rotateChannel(w);
        return;
    case kZoomButton:
    case kResetButton:
        if (!r.tableView)
            zoom(w, id == kZoomButton);
        return;
    case kCopyGraph:
        // In table view the command does nothing and makes no sound. The beep is for a copy that
        // was tried and failed.
        if (!r.tableView && !CopyHistoGraph(w))
            MessageBeep(MB_ICONEXCLAMATION);
        return;
    case kPrintData:
        print(w);
        return;
    case kOrder:
        if (ShowOrderDialog(w)) {
            ComputeHistogramStats(r);
            RefreshHistoView(w);
        }
        return;
    case kBinsItem:
        chooseBins(w);
        return;
    case kScaling:
        chooseScale(w);
        return;
    case kCloseWindow:
        // DestroyWindow sends WM_DESTROY before it returns, so the window's teardown runs inside
        // this call. Nothing may use w afterwards, hence the immediate return.
        DestroyWindow(w.view.dialog);
        return;
    case kSaveData:
    case kAppendData:
    case kSaveStats:
    case kAppendStats:
        // The outcome needs no handling here: the function reports a failure and records a success
        // itself.
        SaveHistogramWithDialog(task, w, id);
        return;
    case kCopyData:
        if (CopyHistogramText(task, w, 0))
            RecordWindowStatement(w, "VtHstSave(\"\", S_CLIPBOARD)");
        else
            std::fprintf(stderr, "Vistrel Prime: histogram: the data could not be put on the clipboard\n");
        return;
    case kTransfer:
        transfer(w);
        return;
    case kTransferOptions:
        // The histogram window is disabled while the options dialog is up, so no further command
        // can reach it until the dialog returns.
        EnableWindow(w.view.dialog, FALSE);
        DDEoptions(w.mainWindow);
        EnableWindow(w.view.dialog, TRUE);
        return;
    case kHeaderBit:
    case kXAxisBit:
    case kStatsBit:
    case kLegendBit:
        // Flips one bit in the task, so the choice counts for every histogram window. The mark in
        // the menu follows when the menu is next opened, through menuState().
        task.transferBits ^= graphwin::TransferOptionFlag(id);
        return;
    case kRgb:
    case kRgb + 1:
    case kRgb + 2:
    case kYiq: {
        statements(w).setColourModel(static_cast<int>(id - kRgb) + 1);
        const int model = id - kRgb + 1;
        // Choosing the current model again records the statement but skips the recount. For a new
        // model the curves are renamed first, so that the refresh inside the recount already shows
        // the new names.
        if (model != r.colourModel) {
            r.colourModel = model;
            NameHistogramCurves(w);
            recount(w);
        }
        return;
    }
    case kChannel0:
    case kChannel0 + 1:
    case kChannel2: {
        const int channel = id - kChannel0;
        // Flips the visibility of one curve. The counts stay valid, so repainting the graph area
        // is enough.
        const bool shown = !HistoCurveShown(w, channel);
        SetHistoCurveShown(w, channel, shown);
        invalidateGraphArea(w);
        statements(w).setChannelShown(channel, shown);
        return;
    }
    case kUpdate:
        recount(w);
        // Told after the recount, so that the new numbers are already in the record.
        TellCollector();
        RecordWindowStatement(w, "VtHstUpdate()");
        return;
    case kAccumulateItem:
        // On failure the view is not refreshed and no statement is recorded. On success the
        // statement reads the flag back from the record.
        if (!SetAccumulate(r, !r.accumulate)) {
            std::fprintf(stderr, "Vistrel Prime: histogram: there is no memory for the cumulative view\n");
            return;
        }
        RefreshHistoView(w);
        statements(w).setAttr("ACCUMULATE", r.accumulate ? 1 : 0);
        return;
    case kSpatial:
        r.spatialCalibration = !r.spatialCalibration;
        // Axis 1 is Y. A float image keeps this label variant even with the calibration off.
        SetHistoAxisLabels(w, 1, r.spatialCalibration || r.imageType == IMC_FLOAT);
        // The Y limits belong to the former calibration. They are cleared before the recount,
        // which would otherwise start from limits in the wrong unit.
        r.yLow = r.yHigh = 0;
        recount(w);
        statements(w).setAttr("SCAL", r.spatialCalibration ? 1 : 0);
        return;
    case kIntensity:
        r.intensityCalibration = !r.intensityCalibration;
        SetHistoAxisLabels(w, 0, r.intensityCalibration);
        // The same for X, whose values are the intensities: limits from before the switch do not
        // fit the new scale.
        r.xLow = r.xHigh = 0;
        recount(w);
        statements(w).setAttr("ICAL", r.intensityCalibration ? 1 : 0);
        return;
    case kLineGraph:
    case kBarGraph:
        graphType(w, id == kBarGraph);
        return;
    case kStatisticsItem:
        toggleDisplayMode(w, 1);
        return;
    case kRangeItem:
        toggleDisplayMode(w, 2);
        return;
    case kTableItem:
        showTable(w, !r.tableView);
        // Read after showTable(), so the statement gives the view that resulted, not the one asked
        // for.
        statements(w).setAttr("GRID", r.tableView ? 1 : 0);
        return;
    default:
        return;
    }
}

// WM_INITMENU: the marks and the greyed items.
void menuState(HistoWindow& w, HMENU menu)
{
    if (!menu)
        return;
    const HistogramRecord& r = w.histo;
    const int mode = static_cast<int>(r.displayMode);
    CheckMenuMark(menu, kStatisticsItem, mode == 1);
    CheckMenuMark(menu, kRangeItem, mode == 2);
    CheckMenuMark(menu, kTableItem, r.tableView);
    // While the table shows, neither graph type is marked, although w.bars still remembers the one
    // to return to.
    CheckMenuMark(menu, kLineGraph, !r.tableView && !w.bars);
    CheckMenuMark(menu, kBarGraph, !r.tableView && w.bars);
    // The data leaves the window only while it shows numbers.
    const bool numbers = r.tableView || mode != 0;
    EnableMenuCommand(menu, kCopyData, numbers);
    EnableMenuCommand(menu, kTransfer, numbers);
    EnableMenuCommand(menu, kTransferOptions, numbers);
    EnableMenuCommand(menu, kCopyGraph, !r.tableView);
    // A single-channel image has had its colour items greyed once in initialise(), so there is
    // nothing to mark.
    if (colourImage(w))
        graphwin::MarkColourMenu(menu, kRgb, kChannel0, r.colourModel, w.graph.curve, w.channelShown);
    CheckMenuMark(menu, kAccumulateItem, r.accumulate);
    CheckMenuMark(menu, kSpatial, r.spatialCalibration);
    CheckMenuMark(menu, kIntensity, r.intensityCalibration);
    graphwin::MarkTransferOptions(menu, w.view.task->transferBits, kLegendBit);
}

// ---- Messages ------------------------------------------------------------------------------

void initialise(HWND dialog, HistoWindow& w)
{
    // Has to come first: it ties the record to the dialog, and the steps below reach the dialog's
    // items through w.view.
    graphwin::AttachGraphWindow(dialog, w.view, &w, createMenu(), kTemplate);
    SetWindowText(dialog, HistoCaption(pfx::WindowTitle(w.mainWindow, w.imageWindow)).c_str());
    if (!colourImage(w))
        graphwin::GreyColourMenu(dialog);
    // The graph area as the template places it (the sizes above moved the
    // client area under it); later sizes move it from here.
    graphwin::PlaceItem(
        dialog, kGraphArea, {kGraphLeft, kGraphTop, kGraphLeft + kGraphWidth, kGraphTop + kGraphHeight});
    GetClientRect(dialog, &w.view.client);
    const int mode = static_cast<int>(w.histo.displayMode);
    // Set to graph only first, so that SetHistoDisplayMode() sees a change. With a stored mode of
    // 2 it compares 0 with 2 and repaints the graph area; called directly it would compare 2 with
    // 2 and skip that.
    w.histo.displayMode = DisplayMode::GraphOnly;
    SetHistoDisplayMode(w, mode);
    RefreshHistoView(w);
    // Taken again once the items are in place and before the saved placement is restored, so that
    // a size change caused by the restoring is measured from the template's size.
    GetClientRect(dialog, &w.view.client);
    RestoreWindowPlacement(dialog, w.mainWindow, kSection, "HstWinPos");
}

void destroyed(HWND dialog, HistoWindow& w)
{
    // Sent while the record is surely still there, since it reads w.mainWindow. EndGraphWindow
    // ends the window's tie to the record and stays the last step.
    pfx::Request(w.mainWindow, REQ_SET_FRONT_WINDOW, 0);
    graphwin::EndGraphWindow(dialog, w, statements(w), kSection, "HstWinPos");
}

void resized(HWND dialog, HistoWindow& w, WPARAM kind)
{
    graphwin::Resized(dialog, kind, statements(w), [&](const RECT& client) {
        // Without the graph item there is nothing to stretch. The table is laid out after the
        // item, whose place it takes.
        if (GetDlgItem(dialog, kGraphArea)) {
            graphwin::StretchItem(dialog, kGraphArea, w.view, client);
            LayoutHistoTable(w);
        }
    });
}

// The histogram window's own parts of the graph window's procedure.
struct HistoWindowKind {
    using Record = HistoWindow;
    static constexpr int kGraphArea = vthist::kGraphArea;
    // The vthist:: prefix is required in these forwarders. Inside the struct the bare name finds
    // the member itself, so the function would call itself without end.
    static graphwin::Statements statements(HistoWindow& w) { return vthist::statements(w); }
    static void initialise(HWND dialog, HistoWindow& w) { vthist::initialise(dialog, w); }
    static void command(HistoWindow& w, int id) { vthist::command(w, id); }
    static void menuState(HistoWindow& w, HMENU menu) { vthist::menuState(w, menu); }
    static void resized(HWND dialog, HistoWindow& w, WPARAM kind) { vthist::resized(dialog, w, kind); }
    static void destroyed(HWND dialog, HistoWindow& w) { vthist::destroyed(dialog, w); }
    static bool graphShown(const HistoWindow& w) { return !w.histo.tableView; }
    static void paintGraph(HistoWindow& w, HDC dc, const RECT& rect) { PaintHistoGraph(w, dc, rect); }
    static bool cursorHovered(const HistoWindow& w) { return HistoCursorHovered(w); }
    static int cursorMouse(HistoWindow& w, UINT message, POINT at) { return HistoCursorMouse(w, message, at); }
};

} // namespace

// ---- The window's functions ------------------------------------------------------------------

std::string HistoCaption(const std::string& title)
{
    // Takes at most 128 bytes of the window title. A shorter title is used whole, and an empty one
    // leaves just the prefix.
    return kCaptionPrefix + title.substr(0, 128);
}

const char* HistoChannelName(int model, int channel)
{
    static constexpr const char* kNames[4][3] = {{"Red", "Green", "Blue"}, {"Hue", "Saturation", "Intensity"},
        {"Hue", "Saturation", "Value"}, {"Luminance", "In-Phase", "Quadrature"}};
    // Models count from 1 and channels from 0, so model 2 with channel 1 is "Saturation". Values
    // outside the table give an empty string instead of an index past its end.
    if (model < kColourRgb || model > kColourYiq || channel < 0 || channel > 2)
        return "";
    return kNames[model - 1][channel];
}

void RecordWindowStatement(HistoWindow& w, const std::string& statement)
{
    statements(w).record(statement);
}

bool CreateHistoWindow(HistoTask& task, HistoWindow& w)
{
    // Set before the window is made, because the dialog procedure already runs during creation,
    // and setting the display mode and formatting numbers both look at the task.
    w.view.task = &task;
    return graphwin::CreateGraphWindow(w.mainWindow, w.view, kTemplate, &HistoMainDlgProc, &w);
}

void RefreshHistoView(HistoWindow& w)
{
    // Showing the table again fills it from the new numbers. HistoTask::open() gets here through
    // recompute() before the dialog exists, and takes the other branch.
    if (w.histo.tableView && w.view.dialog)
        ShowHistoTable(w, true);
    else
        invalidateGraphArea(w);
    UpdateHistoPanel(w);
}

void UpdateHistoPanel(HistoWindow& w)
{
    HWND dialog = w.view.dialog;
    if (!dialog)
        return;
    const HistogramRecord& r = w.histo;
    // Done before the graph-only return, so the button already carries the right channel name when
    // the panel is shown again.
    if (colourImage(w))
        SetDlgItemText(dialog, kChannelButton, HistoChannelName(r.colourModel, r.statsChannel));
    if (r.displayMode == DisplayMode::GraphOnly)
        return;
    const bool range = r.displayMode == DisplayMode::Range;
    // The two modes share four value items. Index 3 goes to item 110 and holds the maximum in
    // statistics mode or the percentage in range mode.
    const double values[4]
        = {range ? r.rangeStats.x1Value : r.stats.mean, range ? r.rangeStats.x2Value : r.stats.stdDev,
            range ? r.rangeStats.area : r.stats.minimum, range ? r.rangeStats.percent : r.stats.maximum};
    for (int i = 0; i < 4; ++i)
        SetDlgItemText(dialog, 104 + 2 * i, number(w, values[i]).c_str());
    if (!range)
        SetDlgItemText(dialog, kSumValue, number(w, r.stats.sum).c_str());
}

void SetHistoDisplayMode(HistoWindow& w, int mode)
{
    HistogramRecord& r = w.histo;
    const int old = static_cast<int>(r.displayMode);
    r.displayMode = static_cast<DisplayMode>(mode);
    // The task's copy is what writeSettings() stores when a histogram closes. It is set before the
    // dialog check, so a mode chosen without a window is kept too.
    if (w.view.task)
        w.view.task->displayMode = static_cast<WORD>(mode);
    HWND dialog = w.view.dialog;
    if (!dialog)
        return;
    const bool panel = mode != 0;
    // Labels and values alternate up to item 110, so one loop shows or hides all four pairs.
    for (int id = kMeanLabel; id <= 110; ++id)
        ShowItem(dialog, id, panel);
    // The total and the two buttons overlap in the dialog, so at most one group may show: the
    // total in mode 1, the buttons in mode 2, neither in mode 0.
    ShowItem(dialog, kSumLabel, mode == 1);
    ShowItem(dialog, kSumValue, mode == 1);
    ShowItem(dialog, kZoomButton, mode == 2);
    ShowItem(dialog, kResetButton, mode == 2);
    ShowItem(dialog, kChannelButton, panel && colourImage(w));
    if (panel) {
        for (int i = 0; i < 4; ++i)
            SetDlgItemText(dialog, kMeanLabel + 2 * i, (mode == 2 ? kRangeLabels : kStatisticsLabels)[i]);
        UpdateHistoPanel(w);
    }
    // The cursor marks are drawn with the graph in range mode: the graph
    // area painted again shows or removes them.
    if (old != mode)
        invalidateGraphArea(w);
    // Items that have just been hidden leave their picture behind, so the whole dialog is erased
    // and painted again.
    if (panel)
        InvalidateRect(dialog, nullptr, TRUE);
}

} // namespace vthist

// The shared procedure is bound to HistoWindowKind at compile time, so it finds the struct's
// members by name: renaming one there breaks the build here.
PFX_DIALOG_EXPORT(HistoMainDlgProc, graphwin::GraphWindowProcedure<vthist::HistoWindowKind>)
