// The statistics list (dialog 2101): one grid column per measured
// measurement, nine rows of its statistics over the counted objects; a
// click on the number of the minimum or maximum object shows that object on
// the image window.
//
// The window keeps, per column, the ranges of the minimum and maximum
// objects: the object numbers in rows 1 and 3 are indices within those
// ranges' sets.
#include "statslist.h"
#include "kspfx/export.h"

#include "macroargs.h"

#include "ksgrid32.h"
#include "vtproto/apprequest.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

// Builds a modeless dialog whose grid is filled from the active count record, and answers the
// grid's requests for row titles and cell selections. Opening runs through openTableWindow to
// initialise, which hangs a StatsWindow on the dialog's user slot; later calls reach it through
// stateOf. fillGrid lays out values, ranges, titles and ids in one shared column order, and a
// click is resolved from those kept arrays, not from the record. Menu commands go through
// tableCommand to the functions in kCommands, which output the table and then record a macro
// statement. VtBlbShowStatistics finds the open window through tool().statistics.
VT_EXPORT INT_PTR CALLBACK dlgStatsList(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace blob {

namespace {

// The test's object locator in place of ShowObject, null when none.
ObjectLocator& locatorInUse()
{
    struct Locator {
        ObjectLocator locator = nullptr;
    };
    // The slot lives in the tool's own state; returning a reference lets setLocator write what
    // currentLocator reads.
    return tool().statsListPart.as<Locator>().locator;
}

void setLocator(ObjectLocator locator)
{
    locatorInUse() = locator;
}

} // namespace

ObjectLocator currentLocator()
{
    // Looked up at each click, so a replaced locator also takes effect for a list that is already
    // open.
    return locatorInUse() ? locatorInUse() : &ShowObject;
}

// ---- The statistics list --------------------------------------------------------------

namespace {

constexpr int kDialogId = 2101;
constexpr int kFind = kTableFind;
constexpr int kScroll = kTableScroll;
constexpr int kRows = 9;
constexpr int kMinimumRow = 1; // the rows holding object numbers
constexpr int kMaximumRow = 3;

constexpr UINT kStrCaption = 20108;
// First of nine consecutive ids: row r takes its title from kStrFirstRow + r, so row 3 uses 20237.
// Their order must match the row array in fillGrid.
constexpr UINT kStrFirstRow = 20234;
constexpr UINT kStrSaveTitle = 20034;
constexpr UINT kStrAppendTitle = 20035;

const VtStringEntry kStrings[] = {
    {kStrCaption, "統計"},
    {kStrFirstRow + 0, "最小値"},
    {kStrFirstRow + 1, "最小No."},
    {kStrFirstRow + 2, "最大値"},
    {kStrFirstRow + 3, "最大No."},
    {kStrFirstRow + 4, "範囲"},
    {kStrFirstRow + 5, "平均値"},
    {kStrFirstRow + 6, "標準偏差"},
    {kStrFirstRow + 7, "合計"},
    {kStrFirstRow + 8, "ｻﾝﾌﾟﾙ数"},
    {kStrSaveTitle, "統計を保存"},
    {kStrAppendTitle, "統計をｱﾍﾟﾝﾄﾞ"},
};
const StringTable g_strings(kStrings);

const VtDlgItem kItems[] = {
    {kFind, "BUTTON", "ｵﾌﾞｼﾞｪｸﾄを見つける", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 6, 5, 100, 10},
    {kScroll, "BUTTON", "ｵﾌﾞｼﾞｪｸﾄの位置までｽｸﾛｰﾙ", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 112, 5, 140, 10},
    {kTableGridId, "STATIC", "", WS_VISIBLE, 0, 0, 20, 320, 140},
};
const VtDlgTemplate kTemplate
    = {nullptr, kDialogId, "統計", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_VISIBLE, 30,
        30, 320, 160, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const DialogTemplates g_template {&kTemplate};

// What the open window keeps of its table.
struct StatsWindow {
    TableFrame frame;
    std::vector<float> values;              // kRows x columns, row by row
    std::vector<std::array<LONG, 2>> pairs; // per column: ranges of the minimum and maximum objects
    // Borrowed character pointers, not copies; the strings belong to whatever measName returns.
    std::vector<const char*> titles;
    std::vector<int> ids;
    std::string caption;
};

StatsWindow* stateOf(HWND window)
{
    // Null before initialise has run, when its allocation failed, and after destroyed has cleared
    // the slot, so callers must test the result.
    return reinterpret_cast<StatsWindow*>(GetWindowLongPtr(window, DWLP_USER));
}

// The first valid set in range order; 0 stands for none, which fillGrid treats like a missing
// record.
LONG firstSet(const CountState& record)
{
    // The clamp keeps a negative or oversized rangeCount from indexing outside sets.
    const int ranges = std::min<int>(std::max<LONG>(record.rangeCount, 0), kRanges);
    for (int r = 0; r < ranges; ++r)
        if (validSet(record.sets[r]))
            return record.sets[r];
    return 0;
}

// Takes the table away but leaves the window open. Emptying pairs also turns clicks off, since
// cellSelected takes its column count from it.
void removeGrid(HWND window, StatsWindow& s)
{
    HWND item = GetDlgItem(window, kTableGridId);
    if (item) {
        GridDestroy(item);
        InvalidateRect(item, nullptr, TRUE);
    }
    s.values.clear();
    s.pairs.clear();
    s.titles.clear();
    s.ids.clear();
}

// Rebuilds the whole table from the active record, both on opening and on refresh. Without a
// record, a valid set or a usable measurement, the old table is removed instead of left showing
// stale numbers.
void fillGrid(HWND window)
{
    StatsWindow* s = stateOf(window);
    if (!s)
        return;
    const CountState* record = activeRecord();
    const LONG set = record ? firstSet(*record) : 0;
    LONG ids[kMeas] = {};
    const LONG measured = set ? OpxBlbParam(set, 11, 0, 0, ids) : 0;
    if (measured <= 0) {
        removeGrid(window, *s);
        return;
    }
    std::vector<int> columns;
    // Ids outside 0 to kMeas - 1 are dropped, so a grid column is not a position in ids: when 4
    // and 7 are valid, {4, -1, 7} gives column 1 to measurement 7.
    for (LONG i = 0; i < std::min<LONG>(measured, kMeas); ++i)
        if (ids[i] >= 0 && ids[i] < kMeas)
            columns.push_back(static_cast<int>(ids[i]));
    if (columns.empty()) {
        removeGrid(window, *s);
        return;
    }
    const size_t n = columns.size();
    s->ids = columns;
    s->values.assign(kRows * n, 0.0f);
    s->pairs.assign(n, {0, 0});
    s->titles.assign(n, nullptr);
    for (size_t c = 0; c < n; ++c) {
        OPXBLB_STATS st {};
        LONG pair[2] = {0, 0};
        Statistics(record, st, columns[c], 0, 0, pair);
        s->pairs[c] = {pair[0], pair[1]};
        // Object indices count from 0 but are shown from 1: a minIndex of 4 appears as 5, and
        // cellSelected takes the 1 off again. The sequence here decides which row holds what, so
        // kMinimumRow, kMaximumRow and the title strings depend on it.
        const float row[kRows] = {st.min, static_cast<float>(st.minIndex + 1), st.max,
            static_cast<float>(st.maxIndex + 1), st.range, st.mean, st.stddev, st.sum, static_cast<float>(st.count)};
        // Cells lie row by row with n as the stride: with 3 columns, row 3 of column 1 is element
        // 3 * 3 + 1 = 10.
        for (int r = 0; r < kRows; ++r)
            s->values[static_cast<size_t>(r) * n + c] = row[r];
        s->titles[c] = measName(columns[c]).c_str();
    }
    s->caption = text(kStrCaption);
    // The descriptor is given raw pointers into the window's state, so the vectors and the caption
    // must have their final contents before it is filled; resizing one afterwards could leave its
    // pointer stale.
    GridDesc desc {};
    desc.columns = static_cast<int>(n);
    desc.rows = kRows;
    desc.cellWidth = 13;
    desc.rowTitleWidth = 8;
    desc.values = s->values.data();
    desc.cellFlags = 0x105;
    desc.columnTitles = s->titles.data();
    desc.columnData = s->ids.data();
    desc.columnFlags = GRID_RIGHT_ALIGN;
    desc.rowFlags = GRID_RIGHT_ALIGN;
    desc.caption = s->caption.c_str();
    GridCreate(window, kTableGridId, &desc);
}

// A cell of the minimum's or maximum's object number, newly selected:
// that object of the range kept for the column is shown.
void cellSelected(HWND window, const GridRequest& r)
{
    const StatsWindow* s = stateOf(window);
    // A request without the selected bit, such as for a cell losing its selection, must not move
    // the image.
    if (!s || (r.state & GRID_STATE_SELECTED) == 0)
        return;
    if (r.row != kMinimumRow && r.row != kMaximumRow)
        return;
    if (r.column < 0 || static_cast<size_t>(r.column) >= s->pairs.size())
        return;
    // The column count doubles as the row stride. The last row holds the sample count and has to
    // be tested first: empty statistics have a minIndex of 0, which is displayed as object 1 and
    // would pass the number test below.
    const size_t n = s->pairs.size();
    // Without objects in the statistics the numbers name none.
    if (!(s->values[static_cast<size_t>(kRows - 1) * n + static_cast<size_t>(r.column)] >= 1.0f))
        return;
    const float number = s->values[static_cast<size_t>(r.row) * n + static_cast<size_t>(r.column)];
    if (!(number >= 1.0f))
        return;
    // Back to the index within the set: a displayed 5 is object 4.
    const LONG object = static_cast<LONG>(number) - 1;
    const LONG range = s->pairs[static_cast<size_t>(r.column)][r.row == kMinimumRow ? 0 : 1];
    currentLocator()(object, range, 1, boxChecked(window, kFind), boxChecked(window, kScroll), 0);
}

void gridRequest(HWND window, GridRequest& r)
{
    // The request is the sender's own structure, so the text and symbol written into it are the
    // answer. snprintf cuts a title that is too long for the buffer.
    switch (r.code) {
    case GRQ_ROW_TITLE:
        if (r.row >= 0 && r.row < kRows) {
            std::snprintf(r.text, sizeof r.text, "%s", text(kStrFirstRow + static_cast<UINT>(r.row)).c_str());
            r.symbol = r.row == kMinimumRow || r.row == kMaximumRow ? 2 : 0;
        }
        break;
    case GRQ_CELL_SELECTION:
        cellSelected(window, r);
        break;
    default:
        break;
    }
}

HWND gridOf(HWND window)
{
    return GetDlgItem(window, kTableGridId);
}

void saveTable(HWND window, UINT id, LPARAM lParam)
{
    // The options hook starts from header and row labels; the bit that asks
    // for the hook stays for the tool's other file dialogs.
    LONG& word = dataOutputFlags();
    // 0x900 is kOutHeader with kOutYAxis. The word is shared state, reset on each save so that
    // choices from an earlier dialog do not carry over.
    word = 0x900 | (word & 0x8000);
    std::string name;
    if (!ChooseDataFile(window, name, id == kTableSave ? kStrSaveTitle : kStrAppendTitle,
            0x8000 | (id == kTableAppend ? 2u : 0u), nullptr))
        return;
    // Read again after the dialog, because its hook may have changed the word; the mask drops the
    // hook bit, which is no output flag.
    LONG chosen = dataOutputFlags() & 0x7FFF;
    if (chosen & kOutHeader)
        chosen |= kOutXAxis;
    const LONG given = macroFlags(lParam);
    // Nonzero macro flags replace the default for the command, then the chosen bits are added.
    // From the menu with the options untouched, 0x900 becomes 0xD00 with the column labels;
    // appending makes it 0xD01, and the statement is recorded with 0xD03.
    const LONG flags = (given ? given : (id == kTableAppend ? kOutAppend : 0)) | chosen;
    if (SaveTable(window, name.c_str(), flags) != 0) {
        reportTableNotWritten(window, name);
        return;
    }
    RecordSaveData(name.c_str(), flags | kOutStats);
}

void copyTable(HWND window, LPARAM lParam, bool transfer)
{
    // The flags for a copy from the menu: 0x1202 for the transfer, 0x212 for the clipboard. Flags
    // given by a macro take their place in the copy itself.
    const LONG recorded = transfer ? (kOutStats | kOutLegend | kOutDde) : (kOutStats | kOutClipboard | kOutLegend);
    const LONG given = macroFlags(lParam);
    if (!copyTableData(window, given ? given : recorded, transfer)) {
        reportTableNotCopied(window);
        return;
    }
    RecordSaveData("", recorded);
}

void printTable(HWND window)
{
    // Only a positive result counts as printed; otherwise no statement is recorded.
    if (GridPrint(gridOf(window)) > 0)
        RecordSaveData("", kOutStats | kOutPrinter);
}

const TableCommands kCommands = {&printTable, &saveTable, &copyTable, &closeTableWindow, nullptr};

void command(HWND window, WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case kTableGridId:
        // The lParam is dereferenced as a pointer, so a null one, or one for which the sender
        // process is not reported as 0, is ignored.
        if (lParam && vtsysMessageSenderProcess() == 0)
            gridRequest(window, *reinterpret_cast<GridRequest*>(lParam));
        return;
    case kFind:
        findBoxClicked(window);
        return;
    default:
        tableCommand(window, id, lParam, kCommands);
        return;
    }
}

void initialise(HWND window)
{
    // A failed allocation leaves the slot null: the window still opens, but without a table or a
    // minimum size.
    auto* s = new (std::nothrow) StatsWindow;
    SetWindowLongPtr(window, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    Tool& t = tool();
    t.statistics = window;
    // The order matters: the menu takes client height, so it is attached and compensated before
    // the frame measures the client area, and the saved placement comes last so that it does not
    // set the minimum size.
    attachTableMenu(window, kTemplate);
    fillGrid(window);
    if (s)
        s->frame.start(window);
    CheckDlgButton(window, kFind, BST_CHECKED);
    EnableWindow(GetDlgItem(window, kScroll), TRUE);
    RestoreWindowPlacement(window, t.app, kSettingsSection, "StatLstWinPos");
}

void destroyed(HWND window)
{
    Tool& t = tool();
    // The handle is cleared only if it is still this window's, so a newer window would keep its
    // entry.
    if (t.statistics == window)
        t.statistics = nullptr;
    // The slot is zeroed right after the delete because messages still arrive during destruction,
    // and frameOf must then find null.
    delete stateOf(window);
    SetWindowLongPtr(window, DWLP_USER, 0);
    tableWindowGone(window, "VtBlbShowStatistics(0)", "StatLstWinPos");
}

const TableFrame* frameOf(HWND window)
{
    const StatsWindow* s = stateOf(window);
    return s ? &s->frame : nullptr;
}

const TableWindowClass kWindowClass = {&initialise, nullptr, &command, &destroyed, &frameOf};

INT_PTR dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return tableDialogProcedure(kWindowClass, window, message, wParam, lParam);
}

} // namespace

void OpenStatisticsList()
{
    Tool& t = tool();
    openTableWindow(t.statistics, kTemplate, &dlgStatsList, "VtBlbShowStatistics(1)");
}

void RefreshStatisticsList()
{
    // Does nothing while the list is closed; a refresh never opens it.
    HWND window = tool().statistics;
    if (window && IsWindow(window))
        fillGrid(window);
}

namespace {

const TableWindowEntries kEntries = {&setLocator, &SumClusterEstimates};

} // namespace

} // namespace blob

PFX_DIALOG_EXPORT(dlgStatsList, blob::dialogProcedure)

PFX_TABLE_EXPORT(blob::TableWindowEntries, BlobTableWindowEntries, blob::kEntries)

// VtBlbShowStatistics(mode): 0 closes the statistics, 1 activates or opens
// them, 2 closes the range statistics table, 3 shows the statistics by range;
// opening needs an image window and counted objects.
LONG vtblob32::serveVtBlbShowStatistics(const MacroCall& c)
try {
    using namespace blob;
    Tool& t = tool();
    const int mode = arg16(c, 0);
    if (mode == 1 || mode == 3) {
        // A nonzero answer is handed back as the macro's result before any window is touched.
        // Closing, in modes 0 and 2, needs no objects.
        if (const LONG r = needObjects())
            return r;
        CountState* record = activeRecord();
        if (mode == 1)
            OpenStatisticsList();
        else
            ShowClassTable(record, 2);
        return 0;
    }
    // SendMessage returns only after the close has been handled, so the statement's effect is
    // complete when the macro goes on.
    if (mode == 0 && t.statistics)
        SendMessage(t.statistics, WM_CLOSE, 0, 0);
    if (mode == 2 && t.rangeStatistics)
        SendMessage(t.rangeStatistics, WM_CLOSE, 0, 0);
    return 0;
} catch (...) {
    // An exception ends here as an error result and does not pass into the macro caller.
    return blob::kBadArgument;
}
