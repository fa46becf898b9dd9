// The data list: one row per object in range, the values of every enabled
// measurement in its columns, sorted as the user chooses; selecting a row
// locates its object on the image window.
//
// The grid asks for every row title and cell (WM_COMMAND from item 1068
// with the request's address).  The rows are the record's row lists
// (objectwin.cpp), which the tool rebuilds or frees whenever the objects
// change, so every answer checks the row against the lists it has now.
#include "blob.h"
#include "kspfx/export.h"
#include "datalist.h"
#include "macroargs.h"
#include "tablewin.h"

#include "ksgrid32.h"
#include "ksgrid_grid.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <string>

VT_EXPORT INT_PTR CALLBACK dlgDataList(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace blob {

namespace {

constexpr int kDialogId = 2100;
constexpr int kGrid = kTableGridId;
constexpr int kKeyList = 1501;
constexpr int kAscending = 403;
constexpr int kDescending = 404;
constexpr int kUnsorted = 405;
constexpr int kFind = kTableFind;
constexpr int kScroll = kTableScroll;

constexpr UINT kStrSaveData = 20027;
constexpr UINT kStrAppendData = 20028;

using namespace vtutil::styles;

const VtDlgItem kItems[] = {
    {kUnsorted, "BUTTON", "ｿｰﾄなし", kRadio | WS_GROUP, 0, 6, 6, 52, 12},
    {kAscending, "BUTTON", "昇順ｿｰﾄ", kRadio, 0, 62, 6, 52, 12},
    {kDescending, "BUTTON", "降順ｿｰﾄ", kRadio, 0, 118, 6, 52, 12},
    {-1, "STATIC", "キー：", WS_VISIBLE | SS_RIGHT, 0, 174, 8, 26, 10},
    {kKeyList, "COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 202, 5, 96, 120},
    {kFind, "BUTTON", "ｵﾌﾞｼﾞｪｸﾄを見つける", kCheck | WS_GROUP, 0, 6, 22, 110, 12},
    {kScroll, "BUTTON", "ｵﾌﾞｼﾞｪｸﾄの位置までｽｸﾛｰﾙ", kCheck, 0, 122, 22, 140, 12},
    {kGrid, "STATIC", "", WS_VISIBLE | WS_BORDER, 0, 4, 40, 296, 150},
};

const VtDlgTemplate kTemplate
    = {nullptr, kDialogId, "測定データ", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 30, 30,
        304, 194, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// The list keeps no record of its own: every answer takes the active
// image's record, which is always live (one kept from an earlier part may
// have been freed with its image since).
struct ListState {
    HWND window = nullptr;
    TableFrame frame; // its minimum: the initial outer size less 20 in height
};
ListState& list()
{
    return tool().dataListPart.as<ListState>();
}

bool rowExists(const CountState* record, LONG row)
{
    return record && record->sortedIndex && record->sortedRange && row >= 0 && row < record->sortedCount;
}

bool checked(HWND window, int id)
{
    return IsDlgButtonChecked(window, id) == BST_CHECKED;
}

void initialise(HWND window)
{
    Tool& t = tool();
    t.dataList = window;
    list().window = window;
    if (HMENU menu = createTableMenu())
        SetMenu(window, menu);
    FillDataListRows(window, 1);
    if (HWND grid = GetDlgItem(window, kGrid))
        SetFocus(grid);
    RECT frame {};
    GetWindowRect(window, &frame);
    list().frame.minimum = {frame.right - frame.left, frame.bottom - frame.top - 20};
    CheckDlgButton(window, kFind, BST_CHECKED);
    EnableWindow(GetDlgItem(window, kScroll), TRUE);
    RestoreWindowPlacement(window, t.app, kSettingsSection, "DataLstWinPos");
}

void destroyed(HWND window)
{
    Tool& t = tool();
    if (t.dataList == window)
        t.dataList = nullptr;
    if (list().window == window)
        list() = ListState {};
    tableWindowGone(window, "VtBlbShowData(0)", "DataLstWinPos");
}

// A sort command: the direction or the key changed in the record, the rows
// built again without the key list.
void changeSort(HWND window, LONG keep, LONG set)
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return;
    record->sortKey = (record->sortKey & keep) | set;
    FillDataListRows(window, 0);
}

void gridRequest(HWND window, GridRequest* request)
{
    switch (request->code) {
    case GRQ_ROW_TITLE:
        DataListRowTitle(request, activeRecord());
        return;
    case GRQ_CELL:
        DataListCellValue(activeRecord(), request);
        return;
    case GRQ_ROW_SELECTION:
        DataListRowSelected(activeRecord(), request, boxChecked(window, kFind), boxChecked(window, kScroll));
        return;
    default:
        return;
    }
}

void saveData(HWND window, bool append)
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return;
    std::string name;
    int separatorMode = 0;
    if (!ChooseDataFile(window, name, append ? kStrAppendData : kStrSaveData, append ? 0x8002 : 0x8000, &separatorMode))
        return;
    // The dialog may have run a while: the record is taken again.
    record = activeRecord();
    if (!hasValidSet(record))
        return;
    SaveData(record, name.c_str(), dataOutputFlags() | (append ? kOutAppend : 0), separatorMode);
}

void printData(HWND window)
{
    if (HWND grid = GetDlgItem(window, kGrid)) {
        GridPrint(grid);
        RecordSaveData(nullptr, kOutPrinter);
    }
}

void saveCommand(HWND window, UINT id, LPARAM)
{
    saveData(window, id == kTableAppend);
}

// Every title is copied (kOutLegend: the grid's save flags 0); a copy that
// failed is no statement to repeat.
void copyData(HWND window, LPARAM, bool transfer)
{
    if (copyTableData(window, kOutLegend, transfer))
        RecordSaveData(
            nullptr, transfer ? (kOutHeader | kOutYAxis | kOutDde) : (kOutClipboard | kOutHeader | kOutYAxis));
}

bool hasGridItem(HWND window)
{
    return GetDlgItem(window, kGrid) != nullptr;
}

const TableCommands kCommands = {&printData, &saveCommand, &copyData, &closeTableWindow, &hasGridItem};

void command(HWND window, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kGrid:
        // A request is an address in this process: never one sent by
        // another process.
        if (lParam && vtsysMessageSenderProcess() == 0)
            gridRequest(window, reinterpret_cast<GridRequest*>(lParam));
        return;
    case kAscending:
    case kDescending:
    case kUnsorted:
        if (code == BN_CLICKED && checked(window, id))
            changeSort(window, kSortMeasurement,
                id == kAscending        ? kSortAscending
                    : id == kDescending ? kSortDescending
                                        : 0);
        return;
    case kKeyList:
        if (code == CBN_SELCHANGE) {
            const LRESULT item = SendDlgItemMessage(window, kKeyList, CB_GETCURSEL, 0, 0);
            if (item < 0)
                return;
            const LRESULT data = SendDlgItemMessage(window, kKeyList, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
            if (data >= 0 && data < kMeas)
                changeSort(window, ~kSortMeasurement, static_cast<LONG>(data));
        }
        return;
    case kFind:
        findBoxClicked(window);
        return;
    default:
        tableCommand(window, static_cast<UINT>(id), lParam, kCommands);
        return;
    }
}

// The frame's messages but the background, which the dialog manager
// erases; size and minimum size left to it too.
bool frameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    switch (message) {
    case WM_SIZE:
        followSize(window, wParam);
        result = FALSE;
        return true;
    case WM_GETMINMAXINFO:
        if (list().window == window)
            list().frame.limit(lParam);
        result = FALSE;
        return true;
    case WM_PAINT:
        paintTableFrame(window);
        result = TRUE;
        return true;
    case WM_CLOSE:
        closeTableWindow(window);
        result = TRUE;
        return true;
    default:
        return false;
    }
}

// The focus is on the grid.
const TableWindowClass kWindowClass = {&initialise, nullptr, &command, &destroyed, nullptr, &frameMessage, FALSE};

INT_PTR dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return tableDialogProcedure(kWindowClass, window, message, wParam, lParam);
}

} // namespace

// ---- The grid's answers -----------------------------------------------------------------------

void DataListRowTitle(GridRequest* request, const CountState* record)
{
    if (!request || !rowExists(record, request->row))
        return;
    const auto row = static_cast<size_t>(request->row);
    const int object = record->sortedIndex[row] + 1;
    const int range = record->sortedRange[row];
    if (record->rangeCount > 1) {
        std::snprintf(request->text, sizeof request->text, "%5d (%2d)", object, range + 1);
        request->symbol = 1;
        request->background = range < kRanges ? static_cast<int32_t>(rangeColour(record->ranges[range])) : -1;
    } else {
        std::snprintf(request->text, sizeof request->text, "%5d", object);
        request->symbol = 0;
    }
}

void DataListCellValue(const CountState* record, GridRequest* request)
{
    if (!request || !rowExists(record, request->row))
        return;
    const auto row = static_cast<size_t>(request->row);
    const int range = record->sortedRange[row];
    if (range >= record->rangeCount || range >= kRanges || record->sets[range] <= 0)
        return;
    double value = 0;
    if (OpxBlbMeasure(record->sets[range], request->columnData, record->sortedIndex[row], &value) != 0)
        return;
    request->value = value;
    request->hasValue = 1;
    request->symbol = 0;
}

void DataListRowSelected(const CountState* record, const GridRequest* request, int find, int scroll)
{
    if (!request || !rowExists(record, request->row))
        return;
    const auto row = static_cast<size_t>(request->row);
    ShowObject(record->sortedIndex[row], record->sortedRange[row], request->state != 0 ? 1 : 0, find, scroll, 0);
}

void OpenDataList()
{
    Tool& t = tool();
    if (t.dataList && IsWindow(t.dataList)) {
        if (IsIconic(t.dataList))
            ShowWindow(t.dataList, SW_RESTORE);
        SetActiveWindow(t.dataList);
        return;
    }
    HWND window = CreateDialogIndirectParam(t.instance, &kTemplate, t.app, &dlgDataList, 0);
    if (!window)
        return;
    ShowWindow(window, SW_SHOW);
    record("VtBlbShowData(1)");
}

void RefreshDataList()
{
    Tool& t = tool();
    if (t.dataList && IsWindow(t.dataList))
        FillDataListRows(t.dataList, 1);
}

} // namespace blob

// VtBlbShowData(show): 1 opens the data list when it is closed (an active
// image window with objects needed), anything else closes it.
LONG vtblob32::serveVtBlbShowData(const MacroCall& c)
{
    using namespace blob;
    Tool& t = tool();
    if (arg16(c, 0) != 1) {
        if (t.dataList && IsWindow(t.dataList))
            SendMessage(t.dataList, WM_CLOSE, 0, 0);
        return 0;
    }
    if (const LONG r = needObjects())
        return r;
    if (!t.dataList || !IsWindow(t.dataList))
        OpenDataList();
    return 0;
}

PFX_DIALOG_EXPORT(dlgDataList, blob::dialogProcedure)

PFX_EXPORT(const blob::DataListEntries*, BlobDataListEntries, (), (), nullptr)
{
    static const blob::DataListEntries entries = {&blob::SortObjectRows, &blob::FillDataListRows, &blob::OrderRows,
        &blob::ShowObject, &blob::PlanLocateAnimation, &blob::OpenObjectWindow, &blob::OpenDataList,
        &blob::DataListRowTitle, &blob::DataListCellValue};
    return &entries;
}
