// The cluster estimate and its window (dialog 2102): from the typical
// object size, how many objects the counted clumps hold.  The estimate
// gives every object a class (1 a cluster, 2 a single object), so opening
// the window makes those the classes shown; its six numbers stay in the
// image's record until the next estimate.
#include "statslist.h"
#include "kspfx/export.h"

#include "macroargs.h"

#include "ksgrid32.h"
#include "vtproto/apprequest.h"
#include "vtutil/basicstr.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <new>
#include <string>

// Runs the cluster estimate over the active image's ranges, shows six figures in a one-column grid
// and keeps them in the image's record. Opening the window goes through initialise, which fills
// the table first and then switches the record to class kind 3, so that the class table and the
// outlines follow the estimate. Menu commands reach the print, save and copy functions through a
// table of function pointers, and each records a macro line after it has succeeded. The window's
// state hangs on DWLP_USER from initialise until destroyed; the helpers that read it accept a null
// state. The macro function at the end opens or closes the same window.
VT_EXPORT INT_PTR CALLBACK dlgClusterInfo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace blob {

namespace {

constexpr int kDialogId = 2102;
constexpr int kRows = 6;

constexpr UINT kStrCaption = 20190;
// First of six consecutive ids, 20191 to 20196. Row r takes its title from this id plus r, so the
// texts must stay in the order in which fillClusterTable lists the values.
constexpr UINT kStrFirstRow = 20191;
constexpr UINT kStrAppendTitle = 20185;
constexpr UINT kStrSaveTitle = 20186;

const VtStringEntry kStrings[] = {
    {kStrCaption, "ｵﾌﾞｼﾞｪｸﾄの典型ｻｲｽﾞに基づいて："},
    {kStrFirstRow + 0, "元のｶｳﾝﾄ数"},
    {kStrFirstRow + 1, "単一ｵﾌﾞｼﾞｪｸﾄの数"},
    {kStrFirstRow + 2, "ｸﾗｽﾀ数"},
    {kStrFirstRow + 3, "ｸﾗｽﾀ内のｵﾌﾞｼﾞｪｸﾄ数"},
    {kStrFirstRow + 4, "ｵﾌﾞｼﾞｪｸﾄ 合計数"},
    {kStrFirstRow + 5, "ｵﾌﾞｼﾞｪｸﾄの典型ｻｲｽﾞ"},
    {kStrAppendTitle, "ｸﾗｽﾀ情報をｱﾍﾟﾝﾄﾞ"},
    {kStrSaveTitle, "ｸﾗｽﾀ情報を保存"},
};
const StringTable g_strings(kStrings);

// The STATIC control holds the place and the id of the table; fillClusterTable passes the same id
// to GridCreate.
const VtDlgItem kItems[] = {
    {kTableGridId, "STATIC", "", WS_VISIBLE, 0, 0, 4, 230, 106},
};
const VtDlgTemplate kTemplate = {nullptr, kDialogId, "クラスタ情報",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_VISIBLE, 40, 40, 230, 110, kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const DialogTemplates g_template {&kTemplate};

// What the open window keeps of its table.
struct ClusterWindow {
    TableFrame frame;
    // The grid description is given the addresses of these members, so they live as long as the
    // window instead of being locals of the fill.
    std::array<float, kRows> values {};
    std::array<std::string, kRows> rowTexts;
    std::array<const char*, kRows> rowTitles {};
    std::string unit;
    const char* columnTitle = nullptr;
    std::string caption;
};

ClusterWindow* stateOf(HWND window)
{
    return reinterpret_cast<ClusterWindow*>(GetWindowLongPtr(window, DWLP_USER));
}

HWND gridOf(HWND window)
{
    return GetDlgItem(window, kTableGridId);
}

// The unit of the active image's spatial calibration, "pixels" without one.
std::string unitName(CORIMG image)
{
    if (image < 0)
        return "pixels";
    OPXCAL calibration = OpxCalGetSpatial(image);
    if (!calibration)
        return "pixels";
    char unit[OPXCAL_TEXT_SIZE] = {};
    if (OpxCalSpatialAttr(calibration, OPXCAL_SP_UNIT, 0, 0, unit) < 0)
        return "pixels";
    // The unit is read as a C string below, so the last byte is forced to zero in case the text
    // fills the whole buffer.
    unit[sizeof unit - 1] = '\0';
    return unit;
}

void fillClusterTable(HWND window)
{
    ClusterWindow* s = stateOf(window);
    if (!s)
        return;
    CountState* record = activeRecord();
    const CORIMG image = activeImage();
    // With nothing counted the old grid is removed and the function returns early, leaving the
    // record's class count and earlier cluster results as they were.
    if (!hasValidSet(record)) {
        if (HWND item = gridOf(window)) {
            GridDestroy(item);
            InvalidateRect(item, nullptr, TRUE);
        }
        return;
    }
    WaitCursor wait;
    WORD clusters = 0, inClusters = 0;
    double size = 0.0;
    const WORD total = SumClusterEstimates(record, &clusters, &inClusters, &size);
    // The estimate knows two classes, clusters and single objects, whatever number an earlier
    // classification left here.
    record->classCount = 2;
    // The cast keeps the difference in 16 bits, so it also comes out right when the total has
    // wrapped. Example: 12 objects in total, 5 of them in 2 clusters, give 7 singles and an
    // original count of 7 + 2 = 9, each cluster having been counted as one object.
    const auto singles = static_cast<WORD>(total - inClusters);
    const LONG initial = static_cast<LONG>(singles) + clusters;

    s->values = {static_cast<float>(initial), static_cast<float>(singles), static_cast<float>(clusters),
        static_cast<float>(inClusters), static_cast<float>(total), static_cast<float>(size)};
    for (int r = 0; r < kRows; ++r) {
        s->rowTexts[static_cast<size_t>(r)] = text(kStrFirstRow + static_cast<UINT>(r));
        // Assigning a text can move its characters, so the pointer is taken again after each
        // assignment; the unit and its column title below follow the same order.
        s->rowTitles[static_cast<size_t>(r)] = s->rowTexts[static_cast<size_t>(r)].c_str();
    }
    s->unit = unitName(image);
    s->columnTitle = s->unit.c_str();
    s->caption = text(kStrCaption);
    GridDesc desc {};
    desc.columns = 1;
    desc.rows = kRows;
    desc.cellWidth = 10;
    desc.rowTitleWidth = 24;
    desc.values = s->values.data();
    desc.cellFlags = 0x101;
    desc.columnTitles = &s->columnTitle;
    desc.rowTitles = s->rowTitles.data();
    desc.caption = s->caption.c_str();
    GridCreate(window, kTableGridId, &desc);

    // The record's order differs from the table's: here the clusters come before the singles.
    record->clusterResults[0] = initial;
    record->clusterResults[1] = clusters;
    record->clusterResults[2] = singles;
    record->clusterResults[3] = inClusters;
    record->clusterResults[4] = total;
    record->clusterTypicalSize = size;
    record->clusterValid = 1;
}

// "VtBlbSaveClasses(\"%s\", %s)": the file name as a macro literal, the
// flags as names joined by "+", a leading blank for the first, "0" for none.
void recordSaveClasses(const std::string& file, LONG flags)
{
    // The order of this table, not that of the bits, decides the order of the names. kOutStats
    // with kOutLegend builds "+S_STATS+S_LEGEND", whose first plus sign then becomes the blank.
    static const std::pair<LONG, const char*> kNames[] = {{kOutAppend, "S_APPEND"}, {kOutStats, "S_STATS"},
        {kOutClipboard, "S_CLIPBOARD"}, {kOutLegend, "S_LEGEND"}, {kOutDde, "S_DDE"}, {kOutPrinter, "S_PRINTER"}};
    std::string names;
    for (const auto& [bit, name] : kNames)
        if (flags & bit)
            names += std::string("+") + name;
    if (names.empty())
        names = "0";
    else
        names[0] = ' ';
    record("VtBlbSaveClasses(" + KsBasicQuote(file) + ", " + names + ")");
}

void saveTable(HWND window, UINT id, LPARAM lParam)
{
    std::string name;
    if (!ChooseDataFile(
            window, name, id == kTableSave ? kStrSaveTitle : kStrAppendTitle, id == kTableSave ? 0u : 2u, nullptr))
        return;
    // Flags given by a macro replace the choice made by the command id, the append flag included.
    // The legend is added in either case.
    const LONG given = macroFlags(lParam);
    const LONG flags = given ? given : (id == kTableAppend ? kOutAppend : 0);
    if (SaveTable(window, name.c_str(), flags | kOutLegend) != 0) {
        reportTableNotWritten(window, name);
        return;
    }
    recordSaveClasses(name, flags | kOutStats | kOutLegend);
}

void copyTable(HWND window, LPARAM lParam, bool transfer)
{
    // Without a macro's flags everything is copied: grid save flags 0.
    const LONG given = macroFlags(lParam);
    if (!copyTableData(window, given ? given : kOutLegend, transfer)) {
        reportTableNotCopied(window);
        return;
    }
    recordSaveClasses("", transfer ? (kOutStats | kOutLegend | kOutDde) : (kOutStats | kOutClipboard | kOutLegend));
}

void printTable(HWND window)
{
    // A result of zero or less records nothing, so the macro holds only printing that took place.
    if (GridPrint(gridOf(window)) > 0)
        recordSaveClasses("", kOutStats | kOutPrinter);
}

const TableCommands kCommands = {&printTable, &saveTable, &copyTable, &closeTableWindow, nullptr};

void command(HWND window, WPARAM wParam, LPARAM lParam)
{
    tableCommand(window, LOWORD(wParam), lParam, kCommands);
}

bool classColours(const CountState& r)
{
    return r.outlineMode == 5 || r.outlineMode == 6;
}

void repaintImageWindow()
{
    if (HWND view = activeWindow())
        InvalidateRect(view, nullptr, FALSE);
}

void initialise(HWND window)
{
    // If the allocation fails the pointer stored is null: the fill returns at once and the frame
    // is not started.
    auto* s = new (std::nothrow) ClusterWindow;
    SetWindowLongPtr(window, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    Tool& t = tool();
    t.cluster = window;
    attachTableMenu(window, kTemplate);
    fillClusterTable(window);
    if (CountState* record = activeRecord()) {
        // The classes become the estimate's; the class table shows them.
        const bool tableOpen = t.classesTable && IsWindow(t.classesTable);
        // The kind is set before the class table is opened or refreshed, so that both find the
        // estimate's classes in the record.
        record->classKind = 3;
        if (!tableOpen)
            ShowClassTable(record, 3);
        RefreshToolWindows();
        // Modes 0 and 5 are kept; any other mode becomes 6. Of the results, 5 and 6 colour by
        // class and need the image repainted, while 0 does not.
        if (record->outlineMode != 0 && record->outlineMode != 5)
            record->outlineMode = 6;
        if (classColours(*record))
            repaintImageWindow();
        // InvalidateRect only marks the image window for painting, so this still takes effect
        // before the paint it asked for.
        record->colourByRange = 0;
    }
    if (s)
        s->frame.start(window);
    RestoreWindowPlacement(window, t.app, kSettingsSection, "ClstInfWinPos");
}

void activated(HWND window)
{
    tellFrontWindow(window);
    CountState* record = activeRecord();
    // Coming to the front takes the colouring back from the ranges, but only while the record's
    // classes are still the estimate's; another class kind is left alone.
    if (record && classColours(*record) && record->colourByRange && record->classKind == 3) {
        record->colourByRange = 0;
        repaintImageWindow();
    }
}

void destroyed(HWND window)
{
    Tool& t = tool();
    if (t.cluster == window)
        t.cluster = nullptr;
    delete stateOf(window);
    // Cleared after the delete so that stateOf and frameOf give null for later messages instead of
    // a dangling pointer.
    SetWindowLongPtr(window, DWLP_USER, 0);
    tableWindowGone(window, "VtBlbShowCluster(0)", "ClstInfWinPos");
}

const TableFrame* frameOf(HWND window)
{
    const ClusterWindow* s = stateOf(window);
    return s ? &s->frame : nullptr;
}

const TableWindowClass kWindowClass = {&initialise, &activated, &command, &destroyed, &frameOf};

INT_PTR dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return tableDialogProcedure(kWindowClass, window, message, wParam, lParam);
}

} // namespace

void OpenClusterWindow()
{
    Tool& t = tool();
    openTableWindow(t.cluster, kTemplate, &dlgClusterInfo, "VtBlbShowCluster(1)");
}

// This runs the estimate again and overwrites the record's results, but does not set the class
// kind as opening the window does.
void RefreshClusterWindow()
{
    HWND window = tool().cluster;
    if (window && IsWindow(window))
        fillClusterTable(window);
}

// The ranges' estimates summed (16-bit counts, as the library gives them)
// and their typical sizes averaged.  A range takes part when it holds a set
// with objects in range: an empty range has no typical size, and counting
// it would pull the average towards 0.
WORD SumClusterEstimates(const CountState* record, WORD* clusters, WORD* inClusters, double* size)
{
    // The size is both input and output. Each range starts from a fresh copy of the caller's
    // value, so one range's result does not feed the next, and the value is handed back unchanged
    // when no range takes part.
    const double given = size ? *size : 0.0;
    WORD sumClusters = 0, sumInClusters = 0, total = 0;
    double sizes = 0.0;
    int used = 0;
    // A null record counts as no ranges, giving zero sums; the clamp keeps the index inside the
    // record's sets.
    const int ranges = record ? std::min<int>(std::max<LONG>(record->rangeCount, 0), kRanges) : 0;
    for (int r = 0; r < ranges; ++r) {
        if (!validSet(record->sets[r]))
            continue;
        WORD c = 0, o = 0;
        double s = given;
        const LONG estimate = OpxBlbClusterEstimate(record->sets[r], &c, &o, &s);
        if (estimate <= 0)
            continue;
        // The sums wrap at 65536: 65530 + 10 gives 4.
        sumClusters = static_cast<WORD>(sumClusters + c);
        sumInClusters = static_cast<WORD>(sumInClusters + o);
        total = static_cast<WORD>(total + static_cast<WORD>(estimate));
        sizes += s;
        ++used;
    }
    if (clusters)
        *clusters = sumClusters;
    if (inClusters)
        *inClusters = sumInClusters;
    // A plain average over the ranges used, not weighted by their object counts: sizes 10 and 20
    // give 15 even if one range holds far more objects.
    if (size)
        *size = used > 0 ? sizes / used : given;
    return total;
}

} // namespace blob

PFX_DIALOG_EXPORT(dlgClusterInfo, blob::dialogProcedure)

// VtBlbShowCluster(show): 1 opens the cluster window (needs an image window
// and counted objects), any other value closes it.
LONG vtblob32::serveVtBlbShowCluster(const MacroCall& c)
try {
    using namespace blob;
    Tool& t = tool();
    // Closing is handled before the check for objects, so a macro can close the window when
    // nothing is counted any more.
    if (arg16(c, 0) != 1) {
        if (t.cluster)
            SendMessage(t.cluster, WM_CLOSE, 0, 0);
        return 0;
    }
    if (const LONG r = needObjects())
        return r;
    if (!t.cluster)
        OpenClusterWindow();
    return 0;
} catch (...) {
    return blob::kBadArgument;
}
