// Population density: the objects counted in the sites of an outline file.
//
// The sites are one extra object set of the image's record (sitesSet), read
// from an outline file or scan list.  Every object of every range whose
// centroid lies in a site counts for that site, the others for the
// background; the table (popdens.h) relates the counts to the areas.  The
// window (dialog 2101 with its menu) shows the table in a grid, locates a
// site on the image when its row is selected and saves or copies the
// table; closing it takes the sites off the image.
#include "blob.h"
#include "kspfx/export.h"
#include "macroargs.h"
#include "popdens.h"
#include "tablewin.h"

#include "ksgrid32.h"
#include "ksgrid_grid.h"
#include "vtutil/basicstr.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

// Counts objects per site and keeps the resulting table, its grid window and the macro calls in
// step. loadSitesFile puts the sites into the record and calls openOrRefresh; a new window fills
// itself through initialise, an open one through refreshWindow. Both compute the table, store it
// in the record and then create the grid from it. PopTableValues reads the stored table, while
// PopSummary computes a fresh one. The window's state lives in the tool, and destroyed clears it
// and frees the active record's sites.
VT_EXPORT INT_PTR CALLBACK dlgPopDensity(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace blob {

namespace {

constexpr int kDialogId = 2101;
constexpr int kGrid = kTableGridId;
constexpr int kFindSite = kTableFind;
constexpr int kScrollToSite = kTableScroll;

constexpr UINT kSitesTitle = 20033;
constexpr UINT kSaveTitle = 20036;
constexpr UINT kAppendTitle = 20037;
constexpr UINT kWindowTitle = 20078;
constexpr UINT kScrollText = 20079;
constexpr UINT kFindText = 20080;
constexpr UINT kColumnTitle = 20095; // to 20098
constexpr UINT kCaption = 20099;
constexpr UINT kSummaryTitle = 20279; // to 20282
constexpr UINT kOutlineUnreadable = 20503;
constexpr UINT kNoSites = 20541;
constexpr UINT kTooManySites = 20542;
constexpr UINT kNotWritten = 20543;

// Results of the accessors.
constexpr int kWindowClosed = -1000;
constexpr int kCancelled = -12;

const VtStringEntry kStrings[] = {
    {kWindowTitle, "個体群密度"},
    {kScrollText, "サイトまでスクロール"},
    {kFindText, "サイトを探す"},
    {kColumnTitle, "ｵﾌﾞｼﾞｪｸﾄ数"},
    {kColumnTitle + 1, "面積"},
    {kColumnTitle + 2, "密度"},
    {kColumnTitle + 3, "補正密度"},
    {kCaption, "サイト"},
    {kSummaryTitle, "平均"},
    {kSummaryTitle + 1, "合計"},
    {kSummaryTitle + 2, "背景"},
    {kSummaryTitle + 3, "総計"},
    {kNoSites, "サイトファイルにサイトがありません。サイトは変わりません: "},
    {kTooManySites, "サイトが 500 を超えています。サイトは変わりません: "},
    {kNotWritten, "ファイルに書き込めません: "},
};

const StringTable g_strings(kStrings);

using namespace vtutil::styles;

// The grid is made in the placeholder 1068; the check boxes sit below it.
constexpr short kWidth = 340, kHeight = 150, kBottom = 18;
// In dialog units the grid takes y 4 to 128 (150 - 18 - 8 = 124 high) and the check boxes start at
// 150 - 18 + 2 = 134, which is 16 above the bottom. The function resized relies on that 16.
const VtDlgItem kItems[] = {
    {kGrid, "STATIC", "", WS_VISIBLE | WS_TABSTOP, 0, 4, 4, kWidth - 8, kHeight - kBottom - 8},
    {kFindSite, "BUTTON", "", kCheck, 0, 6, kHeight - kBottom + 2, 100, 12},
    {kScrollToSite, "BUTTON", "", kCheck, 0, 112, kHeight - kBottom + 2, 120, 12},
};

const VtDlgTemplate kTemplate
    = {nullptr, kDialogId, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 40, 40, kWidth,
        kHeight, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const MenuRow kFileMenu[] = {
    {kTableSave, "保存..."},
    {kTableAppend, "追加保存..."},
    {kTablePrint, "印刷..."},
    {0, nullptr},
    {kTableClose, "閉じる"},
};
const MenuRow kEditMenu[] = {
    {kTableCopyData, "データのコピー"},
    {kTableCopyPicture, "表のコピー"},
    {0, nullptr},
    {kTableTransfer, "データ転送"},
    {kTableTransferOptions, "データ転送のオプション..."},
};

HMENU createMenu()
{
    HMENU bar = CreateMenu();
    if (!bar)
        return nullptr;
    AppendMenuPopup(bar, "ファイル", kFileMenu);
    AppendMenuPopup(bar, "編集", kEditMenu);
    return bar;
}

// What the open window keeps between grid requests.
struct WindowState {
    // Also the border between site rows and summary rows: rowTitle and rowSelected both compare
    // with it.
    LONG sites = 0;       // N of the table shown
    int selectedRow = -1; // the site row selected last
    bool hasGrid = false;
};
// One state for the single window. The reference leads into the tool's own storage, so assigning
// to it resets the state for all functions here.
WindowState& shown()
{
    return tool().popDensPart.as<WindowState>();
}

bool windowOpen()
{
    HWND w = tool().popDensity;
    // The handle alone is not enough, as it could outlast its window.
    return w && IsWindow(w);
}

LONG siteCount(const CountState* record)
{
    // No record or no sites counts as zero sites, not as an error.
    if (!record || !validSet(record->sitesSet))
        return 0;
    return OpxBlbObjectAttr(record->sitesSet, 30, 0, 0, nullptr);
}

// The table of the record's sites over the active image: 0, kNoSet without
// sites, kBadArgument with more than 500 sites or a failed count, kNoArea
// without memory.
int computeTable(const CountState* record, std::vector<float>& table, LONG& sites)
{
    if (!record || !validSet(record->sitesSet))
        return kNoSet;
    const OpxBlbSet siteSet = record->sitesSet;
    // Set before the objects are asked for, so that a connectivity changed in the record since the
    // sites were loaded reaches the site set too.
    OpxBlbParam(siteSet, 21, record->connect8 ? 1 : 0, 0, nullptr);
    const LONG n = OpxBlbObjectCount(siteSet);
    if (n < 1)
        return kNoSet;
    // Checked before the vectors are sized; more sites are refused, not cut off at the limit.
    if (n > popdens::kMaxSites)
        return kBadArgument;
    std::vector<OPXBLB_SITE> perSite;
    std::vector<int64_t> counts;
    std::vector<double> areas;
    try {
        perSite.resize(static_cast<size_t>(n));
        counts.assign(static_cast<size_t>(n), 0);
        areas.assign(static_cast<size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        return kNoArea;
    }
    int64_t backgroundCount = 0;
    double backgroundArea = 0;
    {
        WaitCursor wait;
        LONG areaOnly = 0;
        OpxBlbParam(siteSet, 1, 1, 0, &areaOnly);
        OpxBlbAttachImage(siteSet, activeImage(), nullptr);
        // One pass per range over the same sites. Ranges without a set are skipped and add
        // nothing.
        for (LONG set : record->sets) {
            if (!validSet(set))
                continue;
            OPXBLB_SITE background {};
            if (OpxBlbCountInSites(set, siteSet, perSite.data(), &background) < 0)
                return kBadArgument;
            for (size_t i = 0; i < perSite.size(); ++i) {
                // Counts add up over the ranges but areas are replaced, because each pass reports
                // the area of the same site. With 4 and 3 objects in two ranges and an area of
                // 200, the site ends with 7 objects and still 200, not 400.
                counts[i] += perSite[i].count;
                areas[i] = perSite[i].area;
            }
            backgroundCount += background.count;
            // The background area is replaced for the same reason, while its count is summed.
            backgroundArea = background.area;
        }
    }
    try {
        table = popdens::buildTable(counts, areas, backgroundCount, backgroundArea);
    } catch (const std::bad_alloc&) {
        return kNoArea;
    }
    // Written only on success; after an error the caller's value is unchanged.
    sites = n;
    return 0;
}

// The table into the record (core memory, replacing the previous one).
bool storeTable(CountState& record, const std::vector<float>& table, LONG sites)
{
    const size_t bytes = table.size() * sizeof(float);
    // The new block is obtained before the old one is freed, so a failed allocation leaves the
    // record with its previous table and site count.
    auto* block = static_cast<float*>(CorImgAlloc(64, static_cast<DWORD>(bytes)));
    if (!block)
        return false;
    std::copy(table.begin(), table.end(), block);
    if (record.popData)
        CorImgFreeMem(record.popData);
    // Pointer and site count belong together: PopTableValues finds the summary rows behind
    // popSiteCount rows, so neither may change alone.
    record.popData = block;
    record.popSiteCount = sites;
    return true;
}

void removeGrid(HWND window)
{
    // Makes a second call harmless: closeWindow removes the grid, and destroyed tries again when
    // the window goes.
    if (!shown().hasGrid)
        return;
    HWND item = GetDlgItem(window, kGrid);
    GridDestroy(item);
    shown().hasGrid = false;
    // Has the place of the grid painted again now that the table is gone.
    if (item)
        InvalidateRect(item, nullptr, TRUE);
}

void showGrid(HWND window, const CountState& record)
{
    const std::string titles[4]
        = {text(kColumnTitle), text(kColumnTitle + 1), text(kColumnTitle + 2), text(kColumnTitle + 3)};
    // These pointers lead into the strings above, which must therefore live until GridCreate has
    // returned.
    const char* columnTitles[4] = {titles[0].c_str(), titles[1].c_str(), titles[2].c_str(), titles[3].c_str()};
    const std::string caption = text(kCaption);
    GridDesc desc {};
    desc.columns = popdens::kColumns;
    // The summary rows follow the sites: with 12 sites and four summary rows the grid has 16 rows.
    desc.rows = static_cast<int>(record.popSiteCount) + popdens::kSummaryRows;
    desc.cellWidth = 12;
    desc.rowTitleWidth = 8;
    desc.values = record.popData;
    desc.columnTitles = columnTitles;
    desc.rowFlags = GRID_TITLE_DATA | GRID_SELECT | GRID_RIGHT_ALIGN;
    desc.caption = caption.c_str();
    shown().sites = record.popSiteCount;
    // A new table starts without a selection, since a row number of the old one may mean another
    // site.
    shown().selectedRow = -1;
    // Follows the actual outcome, so that after a failed creation printing, layout and removal
    // leave the grid alone.
    shown().hasGrid = GridCreate(window, kGrid, &desc) != nullptr;
}

// The table computed again for the active record and shown.  Failures keep
// the table shown as it was.
void refreshWindow(HWND window)
{
    CountState* record = activeRecord();
    // Losing the counted objects is not treated as a failure: the grid is taken away, but the
    // table stored in the record stays.
    if (!hasValidSet(record)) {
        removeGrid(window);
        return;
    }
    std::vector<float> table;
    LONG sites = 0;
    if (computeTable(record, table, sites) != 0)
        return;
    // The old table is freed inside this call, so showGrid must follow at once to give the grid
    // the new block.
    if (!storeTable(*record, table, sites))
        return;
    showGrid(window, *record);
}

void openOrRefresh()
{
    Tool& t = tool();
    if (windowOpen()) {
        refreshWindow(t.popDensity);
        return;
    }
    // Creation already computes and shows the table through initialise. The template lacks
    // WS_VISIBLE, so the window has to be shown here.
    HWND window = CreateDialogIndirectParam(t.instance, &kTemplate, t.app, &dlgPopDensity, 0);
    if (window)
        ShowWindow(window, SW_SHOW);
}

void invalidateActiveWindow()
{
    if (HWND w = activeWindow())
        InvalidateRect(w, nullptr, TRUE);
}

// The sites file read into the record's sites: 0; the reader's code when
// the file cannot be read; kNoSet when it holds no site and kBadArgument
// with more than 500, which leave the sites as they were.
int loadSitesFile(CountState* record, const std::string& file)
{
    if (!record)
        return kNoSet;
    LONG slot = 0;
    // With a single slot only the first range of the file becomes sites, and without a progress
    // block the reader shows a wait cursor.
    const int read = ReadOutlineFile(file.c_str(), record, &slot, 1, nullptr);
    // The reader names damaged and newer files itself; an unopened one is ours.
    if (read == -992)
        messageBox(tool().app, text(kOutlineUnreadable) + file, MB_OK | MB_ICONEXCLAMATION);
    if (read < 0)
        return read;
    // A scan list whose first range is empty returns a positive count with slot 0, so the handle
    // is tested as well as the count.
    const LONG n = read > 0 && validSet(slot) ? OpxBlbObjectCount(slot) : 0;
    if (n < 1 || n > popdens::kMaxSites) {
        // The new set still belongs to this function and has to be freed on refusal.
        if (validSet(slot))
            OpxBlbFreeSet(slot);
        messageBox(tool().app, text(n < 1 ? kNoSites : kTooManySites) + file, MB_OK | MB_ICONEXCLAMATION);
        return n < 1 ? kNoSet : kBadArgument;
    }
    // The old sites are given up only now that the new ones have passed the tests.
    FreeSet(record->sitesSet);
    record->sitesSet = slot;
    // Qualified because the parameter named record hides the function that notes the macro line.
    blob::record("VtBlbShowPopDens(" + KsBasicQuote(file) + ", 1)");
    // Needs the new sitesSet in place, as the table is computed from the record.
    openOrRefresh();
    invalidateActiveWindow();
    return 0;
}

// ---- The window ----------------------------------------------------------------------------

void initialise(HWND window)
{
    Tool& t = tool();
    t.popDensity = window;
    DWORD major = 0, minor = 0, build = 0;
    // On VT_WINVER_8001 the window goes without a menu and keeps its height.
    if (GetWindowsVersion(&major, &minor, &build) != VT_WINVER_8001) {
        if (HMENU menu = createMenu()) {
            SetMenu(window, menu);
            // The grid and the check boxes keep the places they were given.
            keepClientHeight(window, kWidth, kHeight);
        }
    }
    SetWindowText(window, text(kWindowTitle).c_str());
    SetDlgItemText(window, kScrollToSite, text(kScrollText).c_str());
    SetDlgItemText(window, kFindSite, text(kFindText).c_str());
    // Must come before refreshWindow, which sets the site count and hasGrid; a later reset would
    // forget the grid just made.
    shown() = WindowState {};
    refreshWindow(window);
    SetFocus(GetDlgItem(window, kGrid));
    CheckDlgButton(window, kFindSite, BST_UNCHECKED);
    // Scrolling starts disabled to match the find box, which has just been cleared.
    EnableWindow(GetDlgItem(window, kScrollToSite), FALSE);
    // The grid exists by now, so if this changes the window's size, resized can lay it out too.
    RestoreWindowPlacement(window, t.app, kSettingsSection, "PopDensWinPos");
}

void destroyed(HWND window)
{
    Tool& t = tool();
    // Cleared before the rest, so that windowOpen answers false during the cleanup. A handle that
    // has since been replaced is left alone.
    if (t.popDensity == window)
        t.popDensity = nullptr;
    removeGrid(window);
    tableWindowGone(window, "VtBlbShowPopDens(\"\", 0)", "PopDensWinPos");
    // Frees the sites of the record active at this moment; the repaint below then shows the image
    // without them.
    if (CountState* r = activeRecord())
        FreeSet(r->sitesSet);
    invalidateActiveWindow();
    // Comes last because removeGrid above still needs hasGrid.
    shown() = WindowState {};
}

void rowTitle(GridRequest& r)
{
    // With 12 sites, rows 0 to 11 are titled 1 to 12 and rows 12 to 15 take the four summary
    // titles from mean to grand total.
    if (r.row >= 0 && r.row < shown().sites) {
        std::snprintf(r.text, sizeof r.text, "%d", static_cast<int>(r.row) + 1);
        r.symbol = 2;
        return;
    }
    const LONG summary = r.row - shown().sites;
    // Rows beyond the summary keep the text they came with.
    if (summary >= 0 && summary < popdens::kSummaryRows)
        std::snprintf(r.text, sizeof r.text, "%s", text(kSummaryTitle + static_cast<UINT>(summary)).c_str());
}

void rowSelected(HWND window, const GridRequest& r)
{
    const bool selected = (r.state & GRID_STATE_SELECTED) != 0;
    if (!selected) {
        // Only the remembered row is forgotten, so a deselection that arrives after another row
        // was selected does not clear the new one.
        if (r.row == shown().selectedRow)
            shown().selectedRow = -1;
        return;
    }
    shown().selectedRow = r.row;
    const CountState* record = activeRecord();
    // Summary rows can be selected and remembered, but they have no object to show. For site rows
    // the grid row is also the object's index.
    if (r.row < 0 || r.row >= shown().sites || !record || !validSet(record->sitesSet))
        return;
    ShowObject(r.row, 0, 1, boxChecked(window, kFindSite), boxChecked(window, kScrollToSite), 1);
}

void gridRequest(HWND window, GridRequest& r)
{
    switch (r.code) {
    case GRQ_ROW_TITLE:
        rowTitle(r);
        return;
    case GRQ_ROW_SELECTION:
        rowSelected(window, r);
        return;
    case GRQ_PART_BEGIN:
        // Takes the current number of sites before the row titles are drawn. A count outside 1 to
        // the limit leaves the border as it was.
        if (r.state == GRID_PART_ROW_TITLES) {
            const LONG n = siteCount(activeRecord());
            if (n >= 1 && n <= popdens::kMaxSites)
                shown().sites = n;
        }
        return;
    default:
        return;
    }
}

void reportNotWritten(HWND window, const std::string& name)
{
    messageBox(window, text(kNotWritten) + name, MB_OK | MB_ICONEXCLAMATION);
}

// Menu 7000 and 7001; lParam the flags of a macro's save, 0 from the menu.
void saveCommand(HWND window, UINT id, LPARAM lParam)
{
    const bool append = id == kTableAppend;
    std::string name;
    if (!ChooseDataFile(window, name, append ? kAppendTitle : kSaveTitle, append ? 2u : 0u, nullptr))
        return;
    // Flags from a macro replace the choice made by the menu id, and a macro sending 0 looks the
    // same as the menu. The legend is added in both cases.
    LONG flags = lParam ? static_cast<LONG>(lParam) : (append ? S_APPEND : 0);
    flags |= S_LEGEND;
    if (SaveTable(window, name.c_str(), flags) != 0) {
        reportNotWritten(window, name);
        return;
    }
    // Recorded only after a successful save. S_APPEND is taken from the final flags, so a macro's
    // own append flag shows up as well.
    record(
        "VtBlbSavePopDensities(" + KsBasicQuote(name) + ", S_LEGEND" + ((flags & S_APPEND) ? "+S_APPEND" : "") + ")");
}

void printTable(HWND window)
{
    if (shown().hasGrid)
        GridPrint(GetDlgItem(window, kGrid));
}

void copyData(HWND window, LPARAM, bool transfer)
{
    // A copy that fails is not recorded.
    if (copyTableData(window, S_CLIPBOARD | S_LEGEND, transfer))
        record(transfer ? "VtBlbSavePopDensities(\"\", S_DDE+S_LEGEND)"
                        : "VtBlbSavePopDensities(\"\", S_CLIPBOARD+S_LEGEND)");
}

void closeWindow(HWND window)
{
    // The grid is removed while its child window still exists; DestroyWindow takes the children
    // with it.
    removeGrid(window);
    DestroyWindow(window);
}

bool hasGrid(HWND)
{
    return shown().hasGrid;
}

const TableCommands kCommands = {&printTable, &saveCommand, &copyData, &closeWindow, &hasGrid};

void command(HWND window, WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // The whole wParam must equal the id, so its upper part has to be zero. A notification that
    // carries a code there is not read as a grid request and goes on to tableCommand.
    if (id == kGrid && wParam == kGrid) {
        // A grid request carries an address: only from inside this process.
        if (lParam && vtsysMessageSenderProcess() == 0)
            gridRequest(window, *reinterpret_cast<GridRequest*>(lParam));
        return;
    }
    if (id == kFindSite) {
        findBoxClicked(window);
        return;
    }
    tableCommand(window, id, lParam, kCommands);
}

// The grid follows the window's size itself (it keeps the size it last
// saw); the check boxes stay below it.
void resized(HWND window)
{
    // A minimized window has no useful client size, and the check boxes would be moved by it.
    if (IsIconic(window))
        return;
    RECT client {};
    GetClientRect(window, &client);
    // 16 dialog units high, the distance between the top of the check boxes and the bottom edge in
    // the template. MapDialogRect turns it into pixels for the dialog's font.
    RECT units {0, 0, 2, kBottom - 2};
    MapDialogRect(window, &units);
    for (int id : {kFindSite, kScrollToSite}) {
        HWND box = GetDlgItem(window, id);
        RECT r {};
        GetWindowRect(box, &r);
        POINT p {r.left, r.top};
        // GetWindowRect gives screen coordinates while MoveWindow wants the parent's. Only y is
        // worked out anew; x and size stay.
        ScreenToClient(window, &p);
        MoveWindow(box, p.x, client.bottom - units.bottom, r.right - r.left, r.bottom - r.top, TRUE);
    }
    if (shown().hasGrid)
        SendMessage(GetDlgItem(window, kGrid), GM_LAYOUT, 0, 0);
}

// Handles sizing and closing here and returns false for other messages so that they are not taken
// as done.
bool ownMessage(HWND window, UINT message, WPARAM, LPARAM, INT_PTR& result)
{
    if (message == WM_SIZE)
        resized(window);
    else if (message == WM_CLOSE)
        closeWindow(window);
    else
        return false;
    result = TRUE;
    return true;
}

const TableWindowClass kWindowClass = {&initialise, nullptr, &command, &destroyed, nullptr, &ownMessage, FALSE};

INT_PTR dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return tableDialogProcedure(kWindowClass, window, message, wParam, lParam);
}

HWND dialogOwner()
{
    Tool& t = tool();
    // Falls back to the application window while the tool has no main window.
    return t.mainWindow ? t.mainWindow : t.app;
}

} // namespace

// ---- The tool's functions ------------------------------------------------------------------

void LoadSitesFromMenu(HWND owner)
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return;
    std::string name;
    if (!ChooseDataFile(owner, name, kSitesTitle, 1, nullptr))
        return;
    // The result can be dropped here because the reader or loadSitesFile has already told the user
    // about a file it refused.
    loadSitesFile(record, name);
}

void LoadSites(CountState* record, const char* file)
{
    if (file && *file)
        loadSitesFile(record, file);
}

void RefreshPopDensity()
{
    // Does nothing without an open window, so callers need not check first.
    if (windowOpen())
        refreshWindow(tool().popDensity);
}

int PopSummary(CountState* record, int code, float out[4])
{
    if (!windowOpen())
        return kWindowClosed;
    std::vector<float> table;
    LONG sites = 0;
    int r = 0;
    try {
        r = computeTable(record, table, sites);
    } catch (const std::bad_alloc&) {
        return kNoArea;
    }
    if (r != 0)
        return r;
    const int column = code - 2000;
    // A code outside the columns or a null out still returns 0 and leaves the values untouched,
    // but only after the table could be computed.
    if (column < 0 || column >= popdens::kColumns || !out)
        return 0;
    // Skips the site rows. With 12 sites, four columns and code 2001, the second summary value is
    // element (12 + 1) * 4 + 1 = 53.
    for (int i = 0; i < popdens::kSummaryRows; ++i)
        out[i] = table[static_cast<size_t>(sites + i) * popdens::kColumns + static_cast<size_t>(column)];
    return 0;
}

int PopSiteCount(CountState* record, LONG* count)
{
    if (!windowOpen())
        return kNoWindow;
    if (!record || !validSet(record->sitesSet))
        return kNoSet;
    // The count may be null when a caller only wants to know whether there are sites.
    if (count)
        *count = siteCount(record);
    return 0;
}

int PopTableValues(CountState* record, int code, LONG first, LONG last, float* out, size_t capacity)
{
    if (!windowOpen())
        return kWindowClosed;
    // Works on the table stored by the last successful refresh, so sites alone are not enough: the
    // values must be there too.
    if (!record || !validSet(record->sitesSet) || !record->popData || record->popSiteCount <= 0)
        return kNoSet;
    const LONG n = record->popSiteCount;
    const float* table = record->popData;
    // Codes 3000 to 3003 give a column's summary rows and ignore first and last; 2000 to 2003 give
    // its site rows.
    if (code >= 3000 && code <= 3003) {
        if (!out || capacity < popdens::kSummaryRows)
            return kBadArgument;
        for (int i = 0; i < popdens::kSummaryRows; ++i)
            out[i] = table[static_cast<size_t>(n + i) * popdens::kColumns + static_cast<size_t>(code - 3000)];
        return 0;
    }
    if (code < 2000 || code > 2003)
        return kBadArgument;
    // A last beyond the end is cut to the final site: with 12 sites, 0 to 999 gives 12 values. A
    // first of 12 then lies above to and is refused below.
    const LONG to = last < n - 1 ? last : n - 1;
    if (first < 0 || to < first || !out || static_cast<size_t>(to - first + 1) > capacity)
        return kBadArgument;
    // Results are packed from out[0], whatever row the request starts with.
    for (LONG row = first; row <= to; ++row)
        out[row - first] = table[static_cast<size_t>(row) * popdens::kColumns + static_cast<size_t>(code - 2000)];
    return 0;
}

} // namespace blob

PFX_DIALOG_EXPORT(dlgPopDensity, blob::dialogProcedure)

// VtBlbShowPopDens(file, show): show 1 loads the sites file (template mode:
// the file dialog first) and opens the window; otherwise the window closes.
LONG vtblob32::serveVtBlbShowPopDens(const MacroCall& c)
try {
    using namespace blob;
    if (arg16(c, 1) != 1) {
        // Destroying the window also frees the sites, through destroyed. A window already gone
        // still returns 0.
        if (HWND w = tool().popDensity; w && IsWindow(w))
            DestroyWindow(w);
        return 0;
    }
    if (const LONG r = needObjects())
        return r;
    CountState* record = activeRecord();
    std::string name = argText(c, 0);
    // In template mode the name from the macro is handed to the dialog, which can replace it;
    // cancelling leaves the present sites alone.
    if (templateMode() && !ChooseDataFile(dialogOwner(), name, kSitesTitle, 1, nullptr))
        return kCancelled;
    if (name.empty())
        return kBadArgument;
    return fileRefused(loadSitesFile(record, name));
} catch (...) {
    // Keeps exceptions from leaving the macro call; whatever was thrown is answered with the same
    // code.
    return blob::kBadArgument;
}

// VtBlbSavePopDensities(file, flags): the open window's table saved (template
// mode: the window's own save command), copied or sent.
LONG vtblob32::serveVtBlbSavePopDensities(const MacroCall& c)
try {
    using namespace blob;
    if (!activeWindow())
        return kNoWindow;
    HWND window = tool().popDensity;
    if (!window || !IsWindow(window))
        return kNoWindow;
    const CountState* record = activeRecord();
    // The window may be open without a table, for example after the counted objects were removed.
    if (!record || !validSet(record->sitesSet) || !shown().hasGrid)
        return kNoSet;
    const LONG flags = argU16(c, 1);
    if (templateMode()) {
        // The flags travel in lParam to saveCommand. Its outcome does not come back, so a
        // cancelled dialog also returns 0.
        SendMessage(window, WM_COMMAND, kTableSave, flags);
        return 0;
    }
    // Clipboard and transfer take precedence over a file, and the name argument is not looked at.
    if (flags & (S_CLIPBOARD | S_DDE)) {
        int r = 0;
        {
            WaitCursor wait;
            r = CopyTable(window, kGrid, flags);
        }
        if (r != 0)
            return sayFailure("VtBlbSavePopDensities", fileRefused(r), "the table could not be put on the clipboard");
        // The transfer sends what CopyTable has just put on the clipboard, so it has to come after
        // it.
        if (flags & S_DDE)
            DDEclipboard();
        return 0;
    }
    const std::string name = argText(c, 0);
    if (name.empty())
        return kBadArgument;
    const int r = SaveTable(window, name.c_str(), flags);
    // The user gets the message and the macro still gets the code.
    if (r != 0)
        reportNotWritten(dialogOwner(), name);
    return fileRefused(r);
} catch (...) {
    return blob::kBadArgument;
}
