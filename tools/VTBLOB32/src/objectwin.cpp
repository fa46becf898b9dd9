// The object window: one object's measurements; the data list's rows and
// their order; locating objects on the image window.
//
// The rows of the data list live in the record: sortedIndex (object
// indices, WORD as the object-set library's index lists are) and
// sortedRange (one range byte a row), sortedCount entries each, in core
// memory.  Both are freed and rebuilt together, so either both exist or
// neither does.
#include "blob.h"
#include "kspfx/export.h"
#include "datalist.h"
#include "tablewin.h"

#include "ksedit.h"
#include "ksgrid_grid.h"
#include "vtmcall32.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtbase/text.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <numeric>
#include <string>
#include <vector>

// Declared at global scope ahead of the namespace because OpenObjectWindow needs its address,
// while the export macro at the end of the file supplies the body.
VT_EXPORT INT_PTR CALLBACK dlgObjectList(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace blob {

namespace {

// Ids of the object window's own dialog and controls, as used in kItems and kTemplate.
constexpr int kDialogId = 1030;
constexpr int kList = 1031;
constexpr int kObjectEdit = 1032;
constexpr int kExclude = 1033;
constexpr int kRangeEdit = 1034;

// Controls of the data list that the rows fill.
constexpr int kGrid = 1068;
// These controls are looked up in the window handed to FillDataListRows, not in the object window.
// The key list is a combo box; the three ids after it are the sort direction buttons.
constexpr int kKeyList = 1501;
constexpr int kAscending = 403;
constexpr int kDescending = 404;
constexpr int kUnsorted = 405;

constexpr UINT kStrObjectCaption = 20106;
constexpr UINT kStrObjectRangeCaption = 20107;
constexpr UINT kStrNoMemory = 20184;

constexpr UINT kVtWsMove = 23200;

const VtStringEntry kStrings[] = {
    {kStrObjectCaption, "Obj.#"},
    {kStrObjectRangeCaption, "Obj.# (Rge)"},
};
const StringTable g_strings(kStrings);

constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(4);

const VtDlgItem kItems[] = {
    {kObjectEdit, KSEDIT_CLASS, "ｵﾌﾞｼﾞｪｸﾄ", kEdit, 0, 6, 6, 110, 14},
    {kRangeEdit, KSEDIT_CLASS, "ﾚﾝｼﾞ", kEdit, 0, 122, 6, 90, 14},
    {kList, "LISTBOX", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_USETABSTOPS | LBS_NOTIFY, 0, 6, 26,
        206, 150},
    {kExclude, "BUTTON", "除外", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 6, 184, 80, 12},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 158, 182, 54, 14},
};

// There is no WS_VISIBLE in the style, so OpenObjectWindow has to show the window after creating
// it. The item count is computed from kItems, so a control added there is picked up by itself.
const VtDlgTemplate kTemplate
    = {nullptr, kDialogId, "ｵﾌﾞｼﾞｪｸﾄ情報", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 40, 40, 218, 202,
        kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// ---- The selected object --------------------------------------------------------------

// Stores the pair (store) or fetches it; the object index either way.
LONG RememberSelectedObject(bool store, LONG& object, LONG& range)
{
    // The pair in Tool is the one place where the selection is kept, as zero-based numbers. It
    // outlives the window, so reopening or refilling finds it again.
    Tool& t = tool();
    if (store) {
        t.selObject = object;
        t.selRange = range;
    } else {
        object = t.selObject;
        range = t.selRange;
    }
    return object;
}

// ---- The object window ------------------------------------------------------------------

void initialise(HWND window)
{
    Tool& t = tool();
    // Noted before anything else, so that OpenObjectWindow and RefreshObjectWindow find this
    // window from now on.
    t.objectWindow = window;
    const CountState* own = activeRecord();
    // At least 1, so the range edit keeps the valid limits 1 to 1 even without a record or with a
    // count of 0.
    const LONG ranges = own ? std::clamp<LONG>(own->rangeCount, 1, kRanges) : 1;
    // A provisional upper limit; FillObjectWindow narrows it to the object count once a valid set
    // is selected.
    setNumberLimits(window, kObjectEdit, 1, 100000);
    setNumberLimits(window, kRangeEdit, 1, static_cast<double>(ranges));
    // The values line up in a column after the longest display names.
    int stop = 64;
    // List box tab stops are in dialog units, a quarter of an average character each: 64 units are
    // about 16 characters, which leaves room for the 13 columns of a padded name.
    SendDlgItemMessage(window, kList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    FillObjectWindow(window);
    record("VtBlbShowObjectWindow(1)");
    RestoreWindowPlacement(window, t.app, kSettingsSection, "ObjLstWinPos");
}

void destroyed(HWND window)
{
    Tool& t = tool();
    // Compares first, so the end of one window cannot wipe the handle of another that has taken
    // its place.
    if (t.objectWindow == window)
        t.objectWindow = nullptr;
    tableWindowGone(window, "VtBlbShowObjectWindow(0)", "ObjLstWinPos");
}

void numbersChanged(HWND window)
{
    // The edits count from 1 and the stored pair from 0: object 1 on screen is index 0.
    LONG object = static_cast<LONG>(numberOf(window, kObjectEdit)) - 1;
    LONG range = static_cast<LONG>(numberOf(window, kRangeEdit)) - 1;
    RememberSelectedObject(true, object, range);
    FillObjectWindow(window);
}

void command(HWND window, WPARAM wParam, LPARAM)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kObjectEdit:
    case kRangeEdit:
        // Waits until a spin or an edit is finished. FillObjectWindow writes both numbers back, so
        // reacting to each keystroke would disturb the typing.
        if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
            numbersChanged(window);
        return;
    // An auto check box has already flipped its tick when BN_CLICKED arrives. The tick therefore
    // proves nothing about the object, and refilling takes the state from the object's flags
    // again.
    case kExclude:
        // A rejected object's box is disabled: a click that reaches it
        // anyway changes nothing.
        if (code == BN_CLICKED && IsWindowEnabled(GetDlgItem(window, kExclude))) {
            // The window is compared with tool().objectWindow afterwards because this call
            // refreshes the tool's windows, and this one need not be the current one any more.
            SetObjectExclusion(3);
            // The refresh of the tool windows fills this window again; a
            // refused toggle leaves the box as the object is.
            if (tool().objectWindow == window)
                FillObjectWindow(window);
        }
        return;
    case IDOK:
    case IDCANCEL:
        // The dialog is modeless, so it ends with DestroyWindow; EndDialog is for modal ones.
        // Windows sends IDCANCEL for Esc as well.
        DestroyWindow(window);
        return;
    default:
        return;
    }
}

const TableWindowClass kWindowClass = {&initialise, nullptr, &command, &destroyed, nullptr};

// Ties this window's callbacks to the shared table window procedure; the exported dlgObjectList
// leads here.
INT_PTR dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return tableDialogProcedure(kWindowClass, window, message, wParam, lParam);
}

// ---- The rows ---------------------------------------------------------------------------

int rangesOf(const CountState& record)
{
    // Bounds every loop over record.sets in this file: a negative count gives 0, and a count above
    // kRanges cannot run past the array.
    return static_cast<int>(std::clamp<LONG>(record.rangeCount, 0, kRanges));
}

// 0 stands for "no set". FillDataListRows takes the grid's columns from this one set, whichever
// ranges the rows come from.
LONG firstValidSet(const CountState& record)
{
    for (int r = 0; r < rangesOf(record); ++r)
        if (validSet(record.sets[r]))
            return record.sets[r];
    return 0;
}

// The enabled measurement ids of the set, in id order.
std::vector<int> enabledIds(LONG set)
{
    LONG ids[kMeas] = {};
    // With 0 as third argument the call is read as a list of LONG ids and its length.
    // FillObjectWindow passes -1 and reads one WORD flag per id, so the two buffers are not
    // interchangeable. A negative result runs the loop zero times.
    const LONG n = OpxBlbParam(set, 11, 0, 0, ids);
    std::vector<int> list;
    for (LONG i = 0; i < std::min<LONG>(n, kMeas); ++i)
        if (ids[i] >= 0 && ids[i] < kMeas)
            list.push_back(static_cast<int>(ids[i]));
    return list;
}

// The row lists of the record, range by range: false when memory ran out
// (the lists freed).
bool buildRows(CountState& record)
{
    // Drops the old rows first, so none of the returns below can leave rows that belong to an
    // earlier count.
    FreeSortedRows(record);
    // The rows are gathered per range first, because the two core memory blocks can be sized only
    // when the total is known. These vectors may throw; FillDataListRows catches that.
    std::vector<std::vector<WORD>> perRange(static_cast<size_t>(rangesOf(record)));
    size_t total = 0;
    for (int r = 0; r < rangesOf(record); ++r) {
        const LONG set = record.sets[r];
        // A range without a usable set keeps an empty list, so the position in perRange remains
        // the range number.
        if (!validSet(set))
            continue;
        const LONG n = OpxBlbObjectAttr(set, 30, 0, OPXBLB_FLAG_OUT, nullptr);
        if (n <= 0)
            continue;
        // The library writes as many indices as it counts; a list of the
        // first count is the most it may write.
        std::vector<WORD>& list = perRange[static_cast<size_t>(r)];
        list.resize(static_cast<size_t>(std::max<LONG>(n, OpxBlbObjectCount(set))));
        const LONG written = OpxBlbObjectAttr(set, 31, 0, OPXBLB_FLAG_OUT, list.data());
        // Cuts the list to what was really written: with room for 12, a result of 9 leaves 9 rows
        // and a negative result leaves none.
        list.resize(static_cast<size_t>(std::clamp<LONG>(written, 0, static_cast<LONG>(list.size()))));
        total += list.size();
    }
    // No rows is a success, not an error: the record stays without lists and the caller shows an
    // empty grid.
    if (total == 0)
        return true;
    // Nothing from here to the hand-over to the record throws, so the raw blocks cannot be lost to
    // an exception.
    auto* index = static_cast<WORD*>(CorImgAlloc(0, static_cast<DWORD>(total * 4)));
    auto* range = static_cast<BYTE*>(CorImgAlloc(0, static_cast<DWORD>(total)));
    // Either block may have failed alone; the other is released so that the record never gets half
    // a pair.
    if (!index || !range) {
        if (index)
            CorImgFreeMem(index);
        if (range)
            CorImgFreeMem(range);
        return false;
    }
    // Rows come range by range, in the library's order within a range. With objects 2 and 5 in
    // range 0 and object 0 in range 1, index becomes 2, 5, 0 and range becomes 0, 0, 1.
    size_t at = 0;
    for (size_t r = 0; r < perRange.size(); ++r)
        for (WORD object : perRange[r]) {
            index[at] = object;
            range[at] = static_cast<BYTE>(r);
            ++at;
        }
    // The record takes ownership of both blocks here, after they are completely filled;
    // FreeSortedRows releases them.
    record.sortedIndex = index;
    record.sortedRange = range;
    record.sortedCount = static_cast<LONG>(total);
    return true;
}

void clearGridArea(HWND window)
{
    HWND item = GetDlgItem(window, kGrid);
    if (!item)
        return;
    // The grid goes first, then its area is painted over at once, so that no old cells stay
    // visible.
    GridDestroy(item);
    HDC dc = GetDC(item);
    if (dc) {
        RECT area {};
        GetClientRect(item, &area);
        HBRUSH brush = GetBkgndBrush(window);
        // Falls back to the system's button face colour when the window supplies no background
        // brush.
        FillRect(dc, &area, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        ReleaseDC(item, dc);
    }
    InvalidateRect(item, nullptr, TRUE);
}

void fillKeyList(HWND window, CountState& record, const std::vector<int>& ids)
{
    SendDlgItemMessage(window, kKeyList, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    for (size_t i = 0; i < ids.size(); ++i) {
        const LRESULT item
            = SendDlgItemMessage(window, kKeyList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(measName(ids[i]).c_str()));
        // CB_ERR and CB_ERRSPACE are negative; such an entry is skipped, as there is no item to
        // attach the id to.
        if (item < 0)
            continue;
        // The id travels as item data, so a choice can be turned back into a measurement without
        // relying on its position in the list.
        SendDlgItemMessage(window, kKeyList, CB_SETITEMDATA, static_cast<WPARAM>(item), ids[i]);
        if (ids[i] == (record.sortKey & kSortMeasurement))
            selected = static_cast<int>(item);
    }
    // The stored key is not among the enabled measurements, so the first enabled one replaces it
    // and the direction is kept. With ids 0 and 3 enabled, a key of 7 becomes 0. This changes the
    // record, which is why the list is filled before the rows are sorted.
    if (selected < 0 && !ids.empty()) {
        record.sortKey = (record.sortKey & kSortDirection) | ids.front();
        selected = 0;
    }
    // With no entries selected is still -1, which clears the combo box's selection.
    SendDlgItemMessage(window, kKeyList, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    const LONG direction = record.sortKey & kSortDirection;
    // Descending wins when both direction bits are set, here as in SortObjectRows; "unsorted" is
    // ticked when neither is.
    CheckDlgButton(window, kDescending, direction & kSortDescending ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, kAscending,
        !(direction & kSortDescending) && (direction & kSortAscending) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, kUnsorted, direction == 0 ? BST_CHECKED : BST_UNCHECKED);
}

void createGrid(HWND window, const CountState& record, const std::vector<int>& ids)
{
    std::vector<const char*> titles;
    titles.reserve(ids.size());
    // The pointers stay good after the loop because measName returns references into the name
    // tables. Title and column id at the same position describe the same column.
    for (int id : ids)
        titles.push_back(measName(id).c_str());
    const bool several = record.rangeCount > 1;
    const std::string caption = text(several ? kStrObjectRangeCaption : kStrObjectCaption);
    GridDesc desc {};
    desc.columns = static_cast<int>(ids.size());
    desc.rows = static_cast<int>(record.sortedCount);
    desc.cellWidth = 13;
    // Row titles need more room when the range is shown beside the object number.
    desc.rowTitleWidth = several ? 11 : 6;
    // An empty vector's data() need not be null, so null is passed explicitly when there are no
    // columns.
    desc.columnTitles = titles.empty() ? nullptr : titles.data();
    desc.columnData = ids.empty() ? nullptr : ids.data();
    desc.rowFlags = GRID_TITLE_DATA | GRID_SELECT | GRID_RIGHT_ALIGN;
    desc.caption = caption.c_str();
    GridCreate(window, kGrid, &desc);
}

// `text` followed by blanks up to `columns` display columns, counted as the
// tool's texts have always been laid out: one column for an ASCII or a
// half-width katakana character, two for any other (the bytes of the
// two-byte Japanese encoding, so "%-13s" keeps its meaning in UTF-8).
std::string padToColumns(const std::string& text, int columns)
{
    // A name that is too wide is left whole, not cut. For 13 columns, "面積" counts 4 and gets 9
    // blanks, while "ｸﾗｽ" counts 3 and gets 10.
    const size_t used = vtbase::textColumns(text);
    const size_t wanted = static_cast<size_t>(std::max(columns, 0));
    return text + std::string(wanted > used ? wanted - used : 0, ' ');
}

// The order of `count` values: a stable sort on a total order in which
// values that are not numbers come after every number.
bool before(float a, float b, bool descending)
{
    // Two NaNs count as equal, and a NaN follows a number in both directions. A plain a < b would
    // break the ordering that std::stable_sort requires, with undefined results.
    if (std::isnan(a) || std::isnan(b))
        return !std::isnan(a) && std::isnan(b);
    // Both comparisons are strict, so equal values keep their row order when descending too.
    return descending ? a > b : a < b;
}

} // namespace

// ---- Locating -----------------------------------------------------------------------------

LocatePlan PlanLocateAnimation(const RECT& object, const RECT& client, int labelHeight)
{
    // Both rectangles exclude their right and bottom edges. An object whose right equals
    // client.left therefore has no pixel inside and counts as left of the window.
    LocatePlan plan {};
    if (object.right <= client.left)
        plan.where |= kLocateLeft;
    else if (object.left >= client.right)
        plan.where |= kLocateRight;
    if (object.bottom <= client.top)
        plan.where |= kLocateAbove;
    else if (object.top >= client.bottom)
        plan.where |= kLocateBelow;
    const LONG middleX = (object.left + object.right) / 2;
    const LONG middleY = (object.top + object.bottom) / 2;
    // Off to one side, the circles are centred on that border of the window, so they point to
    // where the object lies.
    plan.centre.x = (plan.where & kLocateLeft) ? client.left : (plan.where & kLocateRight) ? client.right : middleX;
    if (plan.where & kLocateAbove)
        plan.centre.y = client.top;
    else if (plan.where & kLocateBelow)
        plan.centre.y = client.bottom;
    else if (plan.where & kLocateRight)
        plan.centre.y = (client.top + client.bottom) / 2;
    else
        plan.centre.y = middleY;
    const int larger = static_cast<int>(std::max(client.right - client.left, client.bottom - client.top));
    int radius = larger / 6;
    if (plan.where == kLocateInside) {
        const int extent = static_cast<int>(std::max(object.right - object.left, object.bottom - object.top));
        // Inside, the circle follows the object's size. In a 600 by 400 window with an 8 pixel
        // object and a labelHeight of 10, it is the smaller of 36 and 100.
        radius = std::min(2 * extent + 2 * labelHeight, larger / 6);
    }
    // The limits hold for both cases: a sixth of 600 is 100 and becomes 60, with a step of 60 / 8
    // = 7. A radius of 30 gives 3, raised to 4, so the step is never 0 and the loops in
    // LocateAnimation end.
    plan.radius = std::clamp(radius, 30, 60);
    plan.step = std::max(plan.radius / 8, 4);
    return plan;
}

void LocateAnimation(const RECT& object, HWND window)
{
    if (!window || !IsWindow(window))
        return;
    RECT client {};
    GetClientRect(window, &client);
    const LocatePlan plan = PlanLocateAnimation(object, client, labelWidth(window));
    // The added 1 makes up for the excluded right and bottom edges, matching the Ellipse call:
    // radius 36 covers 73 pixels.
    const RECT square = {plan.centre.x - plan.radius, plan.centre.y - plan.radius, plan.centre.x + plan.radius + 1,
        plan.centre.y + plan.radius + 1};
    HDC dc = GetDC(window);
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
    // A hollow brush, so that the image shows through the circles.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The circles are drawn straight onto the window and not by its paint code. Marking the square
    // invalid lets the next WM_PAINT remove them.
    InvalidateRect(window, &square, TRUE);
    auto circle = [&](int r) {
        Ellipse(dc, plan.centre.x - r, plan.centre.y - r, plan.centre.x + r + 1, plan.centre.y + r + 1);
    };
    // Outside, a beep and growing circles at the border; inside, circles closing in on the object.
    // Sleep holds up the calling thread meanwhile: radius 60 and step 7 take 8 circles of 25 ms
    // outside, about 0.2 s.
    if (plan.where != kLocateInside) {
        MessageBeep(0);
        for (int r = plan.step; r <= plan.radius; r += plan.step) {
            circle(r);
            Sleep(25);
        }
    } else {
        for (int r = plan.radius; r > 0; r -= plan.step) {
            circle(r);
            Sleep(50);
        }
    }
    // The old objects go back before the pen is deleted, since GDI objects must not be deleted
    // while selected into a device context.
    SelectObject(dc, oldBrush);
    if (oldPen)
        SelectObject(dc, oldPen);
    if (pen)
        DeleteObject(pen);
    ReleaseDC(window, dc);
}

int ShowObject(LONG object, LONG range, int go, int locate, int scroll, int sites)
{
    if (!go)
        return 0;
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return 0;
    // Stays 0 when the range is out of bounds, and the validity test below then ends the call with
    // 0.
    LONG set = 0;
    if (sites)
        set = record->sitesSet;
    else if (range >= 0 && range < kRanges && range < record->rangeCount)
        set = record->sets[range];
    if (!validSet(set) || object < 0 || object >= OpxBlbObjectCount(set))
        return 0;
    LONG box[4] = {};
    if (OpxBlbObjectAttr(set, 4, object, 0, box) < 0)
        return 0;
    HWND window = activeWindow();
    if (!window)
        return 0;
    // The box holds the first and last pixel, both inclusive: columns 10 to 14 are 5 wide.
    const LONG width = box[2] + 1 - box[0];
    const LONG height = box[3] + 1 - box[1];
    if (locate && scroll) {
        RECT client {};
        GetClientRect(window, &client);
        POINT visible[2] = {{client.left, client.top}, {client.right, client.bottom}};
        // The window's corners become image coordinates, so they can be compared with the object's
        // box at any zoom.
        toImage(window, visible, 2);
        LONG origin[2] = {visible[0].x, visible[0].y};
        const LONG start[2] = {box[0], box[1]};
        const LONG extent[2] = {width, height};
        bool moved = false;
        for (int axis = 0; axis < 2; ++axis) {
            const LONG low = axis == 0 ? visible[0].x : visible[0].y;
            const LONG high = axis == 0 ? visible[1].x : visible[1].y;
            // Each axis is judged alone; one that already shows the object completely keeps its
            // origin.
            if (start[axis] >= low && start[axis] + extent[axis] <= high)
                continue;
            // Centres the object on this axis. With 100 to 500 visible and an object 40 wide at
            // 700, the origin becomes 700 - (400 - 40) / 2 = 520, which shows 520 to 920.
            origin[axis] = start[axis] - ((high - low) - extent[axis]) / 2;
            moved = true;
        }
        if (moved) {
            MacroCommandArgs args {};
            args.argCount = 2;
            // Near the image's left or top edge the centred origin can be negative: 20 - 180 gives
            // -160, which becomes 0.
            args.values[0] = std::clamp<LONG>(origin[0], 0, 32767);
            args.values[1] = std::clamp<LONG>(origin[1], 0, 32767);
            // SendMessage returns only after the move has been handled, so args may live on the
            // stack and the coordinates below refer to the scrolled view.
            SendMessage(tool().app, MSG_MACRO_COMMAND, kVtWsMove, reinterpret_cast<LPARAM>(&args));
            UpdateWindow(window);
        }
    }
    // Converted after the scrolling; window positions taken earlier would be out of date. The
    // added 1 turns the last pixel into an exclusive edge.
    POINT corners[2] = {{box[0], box[1]}, {box[2] + 1, box[3] + 1}};
    toWindow(window, corners, 2);
    if (locate) {
        const RECT rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        LocateAnimation(rect, window);
    }
    // Objects of the sites set have no row in a range, so they are not reported.
    if (!sites)
        TellDataCollectorRow(record, object, range);
    return 1;
}

// ---- The object window's functions ----------------------------------------------------------

void FillObjectWindow(HWND window)
{
    LONG object = 0, range = 0;
    RememberSelectedObject(false, object, range);
    // Resetting the list loses its selection, so the position is kept and restored at the end.
    const LRESULT previous = SendDlgItemMessage(window, kList, LB_GETCURSEL, 0, 0);
    SendDlgItemMessage(window, kList, LB_RESETCONTENT, 0, 0);
    const CountState* record = activeRecord();
    LONG set = 0;
    if (record && range >= 0 && range < kRanges && range < record->rangeCount)
        set = record->sets[range];
    // Never below 1, so that an empty set does not turn the limits around.
    if (validSet(set))
        setNumberLimits(window, kObjectEdit, 1, std::max<LONG>(OpxBlbObjectCount(set), 1));
    // Written before the object is checked: the edits show the remembered pair even when there is
    // nothing to list.
    setNumber(window, kObjectEdit, static_cast<double>(object) + 1);
    setNumber(window, kRangeEdit, static_cast<double>(range) + 1);
    LONG flags = 0;
    if (!validSet(set) || object < 0 || object >= OpxBlbObjectCount(set)
        || OpxBlbObjectAttr(set, 7, object, 0, &flags) < 0)
        return;
    // A rejected object cannot be excluded by hand as well, so its box is disabled and shown
    // without a tick.
    const bool rejected = (flags & OPXBLB_FLAG_FILTERED) != 0;
    EnableWindow(GetDlgItem(window, kExclude), rejected ? FALSE : TRUE);
    CheckDlgButton(window, kExclude, !rejected && (flags & OPXBLB_FLAG_EXCLUDED) ? BST_CHECKED : BST_UNCHECKED);
    WORD available[kMeas] = {};
    if (OpxBlbParam(set, 11, -1, 0, available) < 0)
        return;
    LRESULT lines = 0;
    for (int id = 0; id < kMeas; ++id) {
        if (!available[id])
            continue;
        double value = 0;
        // A measurement that gives no value for this object is left out; it does not end the list.
        if (OpxBlbMeasure(set, id, object, &value) != 0)
            continue;
        char line[128];
        // The tab leads to the stop set in initialise, and snprintf keeps the line within its 128
        // bytes.
        std::snprintf(line, sizeof line, "%s\t%s", padToColumns(measName(id), 13).c_str(), number(value, 10).c_str());
        if (SendDlgItemMessage(window, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line)) >= 0)
            ++lines;
    }
    // Restored by position, and only if the new list is long enough; otherwise nothing is
    // selected.
    if (previous >= 0 && previous < lines)
        SendDlgItemMessage(window, kList, LB_SETCURSEL, static_cast<WPARAM>(previous), 0);
}

void OpenObjectWindow(LONG object, LONG range)
{
    Tool& t = tool();
    // Must come before the window is created: initialise fills it from the pair in Tool and not
    // from the creation parameter.
    RememberSelectedObject(true, object, range);
    // There is one object window at a time; a second request refills the existing one and
    // activates it.
    if (t.objectWindow && IsWindow(t.objectWindow)) {
        FillObjectWindow(t.objectWindow);
        SetActiveWindow(t.objectWindow);
        return;
    }
    const LPARAM pair = MAKELPARAM(static_cast<WORD>(object), static_cast<WORD>(range));
    HWND window = CreateDialogIndirectParam(t.instance, &kTemplate, t.app, &dlgObjectList, pair);
    if (window)
        ShowWindow(window, SW_SHOW);
}

void RefreshObjectWindow()
{
    Tool& t = tool();
    // Does nothing while the window is closed; refreshing never opens it.
    if (t.objectWindow && IsWindow(t.objectWindow))
        FillObjectWindow(t.objectWindow);
}

// ---- The data list's rows --------------------------------------------------------------------

void OrderRows(float* values, WORD* index, BYTE* range, LONG count, bool descending)
{
    // The three arrays are parallel, count entries each, and are always permuted together.
    if (!values || !index || !range || count <= 1)
        return;
    // Sorts row numbers instead of the values, so a single order can be applied to all three
    // arrays. Ascending, the values 3, 1, NaN, 1 give the order 1, 3, 0, 2.
    std::vector<LONG> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&](LONG a, LONG b) { return before(values[a], values[b], descending); });
    // Goes through copies, because writing in place would overwrite entries that are still to be
    // read.
    std::vector<float> v(static_cast<size_t>(count));
    std::vector<WORD> i(static_cast<size_t>(count));
    std::vector<BYTE> r(static_cast<size_t>(count));
    for (size_t k = 0; k < order.size(); ++k) {
        v[k] = values[order[k]];
        i[k] = index[order[k]];
        r[k] = range[order[k]];
    }
    std::copy(v.begin(), v.end(), values);
    std::copy(i.begin(), i.end(), index);
    std::copy(r.begin(), r.end(), range);
}

// Returns 1 when the rows were ordered and 0 when they were left as they are, be it for lack of a
// direction, of rows or of values.
int SortObjectRows(CountState* record)
{
    if (!record || !record->sortedIndex || !record->sortedRange || record->sortedCount <= 1)
        return 0;
    const LONG direction = record->sortKey & kSortDirection;
    const int id = static_cast<int>(record->sortKey & kSortMeasurement);
    if (direction == 0 || id >= kMeas)
        return 0;
    const auto count = static_cast<size_t>(record->sortedCount);
    // The rows of each range in row order, in one pass.
    std::vector<std::vector<size_t>> rows(kRanges);
    // A range byte outside the table ends the call before any row has moved.
    for (size_t row = 0; row < count; ++row)
        if (record->sortedRange[row] < kRanges)
            rows[record->sortedRange[row]].push_back(row);
        else
            return 0;
    // One value for each row of the whole list, whatever its range, so rows of different ranges
    // are sorted among each other.
    std::vector<float> values(count);
    std::vector<WORD> indices;
    std::vector<float> got;
    for (int r = 0; r < kRanges; ++r) {
        const std::vector<size_t>& own = rows[static_cast<size_t>(r)];
        if (own.empty())
            continue;
        const LONG set = r < record->rangeCount ? record->sets[r] : 0;
        indices.resize(own.size());
        for (size_t k = 0; k < own.size(); ++k)
            indices[k] = record->sortedIndex[own[k]];
        got.assign(own.size(), 0.0f);
        // One range without values abandons the sorting altogether. OrderRows comes after the
        // loop, so the rows are still untouched.
        if (!validSet(set)
            || OpxBlbGetValues(set, id, indices.data(), static_cast<LONG>(indices.size()), got.data()) != 0)
            return 0;
        // Puts the values back at their rows: with range bytes 0, 1, 0, range 0 owns rows 0 and 2,
        // and got[1] goes to values[2].
        for (size_t k = 0; k < own.size(); ++k)
            values[own[k]] = got[k];
    }
    OrderRows(values.data(), record->sortedIndex, record->sortedRange, record->sortedCount,
        (direction & kSortDescending) != 0);
    return 1;
}

void FillDataListRows(HWND window, int rebuildKeys)
{
    if (!window)
        return;
    CountState* record = activeRecord();
    if (!hasValidSet(record)) {
        clearGridArea(window);
        return;
    }
    const std::vector<int> ids = enabledIds(firstValidSet(*record));
    // Has to precede SortObjectRows, since it may replace a sort key that is no longer enabled.
    if (rebuildKeys)
        fillKeyList(window, *record, ids);
    bool built = false;
    try {
        built = buildRows(*record);
    } catch (const std::bad_alloc&) {
        // Memory ran out in one of the vectors; built stays false, so this ends in the same
        // message as a failed core memory block.
        FreeSortedRows(*record);
    }
    if (!built) {
        clearGridArea(window);
        messageBox(tool().app, kStrNoMemory, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The result is not needed: rows that were not sorted are shown in the order buildRows gave
    // them. The grid is created last, from the final count.
    SortObjectRows(record);
    createGrid(window, *record, ids);
}

} // namespace blob

PFX_DIALOG_EXPORT(dlgObjectList, blob::dialogProcedure)
