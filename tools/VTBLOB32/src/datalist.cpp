// The data list: one row per object in range, the values of every enabled
// measurement in its columns, sorted as the user chooses; selecting a row
// locates its object on the image window.
//
// The grid asks for every row title and cell (WM_COMMAND from item 1068
// with the request's address).  The rows are the record's row lists
// (objectwin.cpp), which the tool rebuilds or frees whenever the objects
// change, so every answer checks the row against the lists it has now.
#include "blob.h"
#include "datalist.h"
#include "macroargs.h"

#include "ksgrid32.h"
#include "ksgrid_grid.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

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
constexpr int kGrid = 1068;
constexpr int kKeyList = 1501;
constexpr int kAscending = 403;
constexpr int kDescending = 404;
constexpr int kUnsorted = 405;
constexpr int kFind = 3030;
constexpr int kScroll = 3031;

constexpr UINT kRecordAgain = 1034; // from the data-collector source

constexpr UINT kCmdPrint = 118;
constexpr UINT kCmdSave = 7000;
constexpr UINT kCmdAppend = 7001;
constexpr UINT kCmdCopyData = 7004;
constexpr UINT kCmdCopyPicture = 7005;
constexpr UINT kCmdTransfer = 2007;
constexpr UINT kCmdTransferOptions = 2008;
constexpr UINT kCmdClose = 9999;

constexpr UINT kStrSaveData = 20027;
constexpr UINT kStrAppendData = 20028;

// Output flags of the recorded statements.
constexpr LONG kAppend = 0x1;
constexpr LONG kClipboard = 0x10;
constexpr LONG kHeader = 0x100;
constexpr LONG kLegend = 0x200; // every title: the grid's save flags 0
constexpr LONG kYAxis = 0x800;
constexpr LONG kDde = 0x1000;
constexpr LONG kPrinter = 0x4000;

constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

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

struct MenuEntry {
    UINT id; // 0: a separator
    const char* text;
};
const MenuEntry kMenu[] = {
    {kCmdSave, "ﾃﾞｰﾀをﾌｧｲﾙに保存(&F)"},
    {kCmdAppend, "ﾃﾞｰﾀをﾌｧｲﾙにｱﾍﾟﾝﾄﾞ(&A)"},
    {0, nullptr},
    {kCmdCopyData, "ﾃﾞｰﾀをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&L)"},
    {kCmdPrint, "ﾃﾞｰﾀを印刷(&P)"},
    {kCmdCopyPicture, "表をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ(&T)"},
    {0, nullptr},
    {kCmdTransfer, "データ転送(&D)"},
    {kCmdTransferOptions, "データ転送のオプション(&O)"},
    {0, nullptr},
    {kCmdClose, "閉じる(&C)"},
};

HMENU createMenu()
{
    HMENU bar = CreateMenu();
    HMENU file = bar ? CreatePopupMenu() : nullptr;
    if (!file) {
        if (bar)
            DestroyMenu(bar);
        return nullptr;
    }
    for (const MenuEntry& e : kMenu) {
        if (e.id == 0)
            AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenu(file, MF_STRING, e.id, e.text);
    }
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ﾌｧｲﾙ(&F)");
    return bar;
}

// The one piece of window state: the record whose rows the list answers
// for.  It is taken again from the active image before every answer, not
// only when a part begins: a record kept from an earlier part may have been
// freed with its image since, and the active image's record is always live.
struct ListState {
    HWND window = nullptr;
    CountState* record = nullptr;
    POINT minTrack {};
};
ListState g_list;

CountState* takeRecord()
{
    g_list.record = activeRecord();
    return g_list.record;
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
    g_list.window = window;
    if (HMENU menu = createMenu())
        SetMenu(window, menu);
    takeRecord();
    FillDataListRows(window, 1);
    if (HWND grid = GetDlgItem(window, kGrid))
        SetFocus(grid);
    RECT frame {};
    GetWindowRect(window, &frame);
    g_list.minTrack = {frame.right - frame.left, frame.bottom - frame.top - 20};
    CheckDlgButton(window, kFind, BST_CHECKED);
    EnableWindow(GetDlgItem(window, kScroll), TRUE);
    RestoreWindowPlacement(window, t.app, kSettingsSection, "DataLstWinPos");
}

void destroyed(HWND window)
{
    Tool& t = tool();
    if (t.dataList == window)
        t.dataList = nullptr;
    if (g_list.window == window)
        g_list = ListState {};
    request(REQ_SET_FRONT_WINDOW, 0);
    request(REQ_SET_ACTIVE_SLOT, -1);
    record("VtBlbShowData(0)");
    SaveWindowPlacement(window, t.app, kSettingsSection, "DataLstWinPos");
    if (HMENU menu = GetMenu(window)) {
        SetMenu(window, nullptr);
        DestroyMenu(menu);
    }
}

void closeWindow(HWND window)
{
    if (HWND grid = GetDlgItem(window, kGrid))
        GridDestroy(grid);
    DestroyWindow(window);
}

// A sort command: the direction or the key changed in the record, the rows
// built again without the key list.
void changeSort(HWND window, LONG keep, LONG set)
{
    CountState* record = takeRecord();
    if (!hasValidSet(record))
        return;
    record->sortKey = (record->sortKey & keep) | set;
    FillDataListRows(window, 0);
}

void gridRequest(HWND window, GridRequest* request)
{
    switch (request->code) {
    case GRQ_ROW_TITLE:
        DataListRowTitle(request, takeRecord());
        return;
    case GRQ_CELL:
        DataListCellValue(takeRecord(), request);
        return;
    case GRQ_ROW_SELECTION:
        DataListRowSelected(takeRecord(), request, checked(window, kFind) ? 1 : 0, checked(window, kScroll) ? 1 : 0);
        return;
    case GRQ_PART_BEGIN:
        takeRecord();
        return;
    default:
        return;
    }
}

void saveData(HWND window, bool append)
{
    CountState* record = takeRecord();
    if (!hasValidSet(record))
        return;
    std::string name;
    int separatorMode = 0;
    if (!ChooseDataFile(window, name, append ? kStrAppendData : kStrSaveData, append ? 0x8002 : 0x8000, &separatorMode))
        return;
    // The dialog may have run a while: the record is taken again.
    record = takeRecord();
    if (!hasValidSet(record))
        return;
    SaveData(record, name.c_str(), dataOutputFlags() | (append ? kAppend : 0), separatorMode);
}

void command(HWND window, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    HWND grid = GetDlgItem(window, kGrid);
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
        EnableWindow(GetDlgItem(window, kScroll), checked(window, kFind) ? TRUE : FALSE);
        return;
    case kCmdPrint:
        if (grid) {
            GridPrint(grid);
            RecordSaveData(nullptr, kPrinter);
        }
        return;
    case kCmdSave:
    case kCmdAppend:
        saveData(window, id == static_cast<int>(kCmdAppend));
        return;
    case kCmdCopyData: {
        WaitCursor wait;
        // A copy that failed is no statement to repeat.
        if (CopyTable(window, kGrid, kLegend) == 0)
            RecordSaveData(nullptr, kClipboard | kHeader | kYAxis);
        return;
    }
    case kCmdCopyPicture: {
        WaitCursor wait;
        if (grid)
            GridToClipboard(grid, GRID_PICTURE);
        return;
    }
    case kCmdTransfer: {
        WaitCursor wait;
        if (CopyTable(window, kGrid, kLegend) == 0) {
            DDEclipboard();
            RecordSaveData(nullptr, kHeader | kYAxis | kDde);
        }
        return;
    }
    case kCmdTransferOptions:
        EnableWindow(window, FALSE);
        DDEoptions(tool().app);
        EnableWindow(window, TRUE);
        return;
    case IDOK:
    case IDCANCEL:
    case kCmdClose:
        closeWindow(window);
        return;
    default:
        return;
    }
}

void paint(HWND window)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(window, &ps);
    if (!dc)
        return;
    if (!IsIconic(window)) {
        RECT line {};
        GetClientRect(window, &line);
        line.bottom = line.top + 2;
        KsDrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    }
    EndPaint(window, &ps);
}

INT_PTR dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        initialise(window);
        return FALSE; // the focus is on the grid
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            request(REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(window));
            request(REQ_SET_ACTIVE_SLOT, tool().slot);
        }
        return FALSE;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            if (HWND grid = GetDlgItem(window, kGrid))
                SendMessage(grid, GM_LAYOUT, 0, 0);
        return FALSE;
    case WM_GETMINMAXINFO:
        if (lParam && g_list.window == window && g_list.minTrack.x > 0) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = g_list.minTrack;
        }
        return FALSE;
    case WM_PAINT:
        paint(window);
        return TRUE;
    case kRecordAgain:
        takeRecord();
        return TRUE;
    case WM_COMMAND:
        command(window, wParam, lParam);
        return TRUE;
    case WM_CLOSE:
        closeWindow(window);
        return TRUE;
    case WM_DESTROY:
        destroyed(window);
        return TRUE;
    default:
        return FALSE;
    }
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
    if (!activeWindow())
        return kNoWindow;
    if (!hasValidSet(activeRecord()))
        return kNoSet;
    if (!t.dataList || !IsWindow(t.dataList))
        OpenDataList();
    return 0;
}

VT_EXPORT INT_PTR CALLBACK dlgDataList(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
try {
    return blob::dialogProcedure(dialog, message, wParam, lParam);
} catch (...) {
    return FALSE;
}

VT_EXPORT const blob::DataListEntries* BlobDataListEntries(void)
{
    static const blob::DataListEntries entries = {&blob::SortObjectRows, &blob::FillDataListRows, &blob::OrderRows,
        &blob::ShowObject, &blob::PlanLocateAnimation, &blob::OpenObjectWindow, &blob::OpenDataList,
        &blob::DataListRowTitle, &blob::DataListCellValue};
    return &entries;
}
