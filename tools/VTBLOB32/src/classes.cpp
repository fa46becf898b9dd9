// Object classes: the option dialogs and the class and range tables.
//
// The class table and the range table are one window (dialog 1067) with
// the grid in item 1068: one row per class (counted over all ranges) or per
// intensity range, columns chosen by a flag word.  The column words are the
// tool-wide options that the settings files keep (autoClassOptions() for the
// class table, rangeStatOptions() for the range table).
#include "blob.h"
#include "kspfx/export.h"
#include "classes.h"
#include "macroargs.h"
#include "tablewin.h"

#include "ksedit.h"
#include "ksgrid32.h"
#include "ksgrid_grid.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The three dialog procedures are defined at the end of the file by PFX_DIALOG_EXPORT. They are
// declared here because the Run and Show functions inside the namespace pass their addresses to
// Windows.
VT_EXPORT INT_PTR CALLBACK dlgClassOptions(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgSingleVarClasses(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgClassList(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace blob {

namespace {

// ---- Texts ---------------------------------------------------------------------------------

constexpr UINT kRangeCaption = 20090;
constexpr UINT kClassCaption = 20091;
constexpr UINT kRangeCorner = 20093;
constexpr UINT kClassCorner = 20094;
constexpr UINT kTitleNumber = 20244;
constexpr UINT kTitleShare = 20245;
// computeClassTable() adds the statistic's index to this id, so the six texts must stay
// consecutive and in the order of its statFlags. Index 4, the minimum, gives 20246 + 4 = 20250.
constexpr UINT kTitleSum = 20246; // 20246-20251: sum, percent, mean, deviation, minimum, maximum
constexpr UINT kTitleLower = 20252;
constexpr UINT kViewMenuTitle = 20254;
constexpr UINT kClustersTitle = 20193;
constexpr UINT kClusterTitle = 20206;
constexpr UINT kClassFileTitle = 20038;
constexpr UINT kOutOfMemory = 20184;

// The cluster titles 20193 and 20206 have no entry here. gridRequest() allows for an empty text
// for these two and falls back to a fixed word.
const VtStringEntry kStrings[] = {
    {kRangeCaption, "レンジ別統計"},
    {kClassCaption, "クラス別統計"},
    {kRangeCorner, "レンジ"},
    {kTitleNumber, "ｵﾌﾞｼﾞｪｸﾄ数"},
    {kTitleShare, "割合(%)"},
    {20246, "合計"},
    {20247, "合計(%)"},
    {20248, "平均"},
    {20249, "標準偏差"},
    {20250, "最小"},
    {20251, "最大"},
    {kTitleLower, "範囲 (下限"},
    {kViewMenuTitle, "表示"},
};

const StringTable g_strings(kStrings);

// ---- Ids -------------------------------------------------------------------------------------

constexpr int kAutoDialogId = 1500;
constexpr int kSingleDialogId = 1602;
constexpr int kTableDialogId = 1067;

// Both option dialogs use this id, for a list box in one and a combo box in the other. The
// handlers therefore differ in the messages they send (LB_ against CB_) although the id is the
// same.
constexpr int kMeasList = 1501; // automatic: measurements; single: the measurement combo box
constexpr int kClassNumber = 1503;
constexpr int kIterate = 1504;
constexpr int kAutoReset = 1603;
constexpr int kBoundList = 1051;
constexpr int kBoundEdit = 1052;
constexpr int kEqualSpacing = 1502;
constexpr int kSingleReset = 1600;
constexpr int kGrid = kTableGridId;

enum : UINT {
    // The ids must run without gaps, since ToggleTableColumn() and CheckTableColumns() turn them
    // into an index of kColumnFlag by subtracting or adding this first one.
    kColumnFirst = 8010, // 8010-8018 the columns
    kColumnLast = 8018,
    kAllColumns = 114,
    kDefaultColumns = 115,
};

// Column flags in menu order 8010-8018.
constexpr LONG kColumnFlag[] = {0x001, 0x002, 0x040, 0x080, 0x004, 0x020, 0x008, 0x010, 0x100};
// The bits 0x001, 0x002 and 0x004 together: number, share and mean.
constexpr LONG kColumnDefault = 7;

using namespace vtutil::styles;
constexpr DWORD kIntEdit = WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(5);
constexpr DWORD kRealEdit = WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_NOCAPTION;

// LBS_MULTIPLESEL makes each click toggle one item by itself, which is what autoSelection()
// expects. Without LBS_NOTIFY the list box would send no LBN_SELCHANGE and the limit of three
// would never be checked.
const VtDlgItem kAutoItems[] = {
    {-1, "STATIC", "分類に使う測定項目 (3個まで):", kLabel, 0, 6, 6, 150, 10},
    {kMeasList, "LISTBOX", "",
        WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 6,
        18, 150, 100},
    {kClassNumber, KSEDIT_CLASS, "最大クラス数", kIntEdit, 0, 6, 124, 150, 14},
    {kIterate, "BUTTON", "繰り返し計算", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 6, 144, 150, 12},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 164, 18, 54, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 164, 36, 54, 14},
    {kAutoReset, "BUTTON", "リセット", kButton, 0, 164, 54, 54, 14},
};

const VtDlgTemplate kAutoTemplate
    = {nullptr, kAutoDialogId, "自動分類", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 226, 164,
        kAutoItems, static_cast<int>(sizeof kAutoItems / sizeof kAutoItems[0]), "MS Sans Serif", 8};

const VtDlgItem kSingleItems[] = {
    {-1, "STATIC", "測定項目:", kLabel, 0, 6, 8, 44, 10},
    {kMeasList, "COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 52, 6, 104, 120},
    {kClassNumber, KSEDIT_CLASS, "クラス数", kIntEdit, 0, 6, 24, 150, 14},
    {-1, "STATIC", "クラスの境界:", kLabel, 0, 6, 44, 150, 10},
    {kBoundList, "LISTBOX", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
        6, 56, 150, 86},
    {kBoundEdit, KSEDIT_CLASS, "", kRealEdit, 0, 6, 146, 150, 14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 164, 6, 54, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 164, 24, 54, 14},
    {kEqualSpacing, "BUTTON", "等間隔", kButton, 0, 164, 56, 54, 14},
    {kSingleReset, "BUTTON", "リセット", kButton, 0, 164, 74, 54, 14},
};

const VtDlgTemplate kSingleTemplate
    = {nullptr, kSingleDialogId, "単一変数によるクラス", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20,
        226, 168, kSingleItems, static_cast<int>(sizeof kSingleItems / sizeof kSingleItems[0]), "MS Sans Serif", 8};

// The static item only carries the id that GridCreate() and GridDestroy() are given later. When
// there is nothing to show, the window stands without a grid.
const VtDlgItem kTableItems[] = {
    {kGrid, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 0, 0, 320, 140},
};

const VtDlgTemplate kTableTemplate = {nullptr, kTableDialogId, "クラス別統計",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 40, 40, 320, 140, kTableItems,
    static_cast<int>(sizeof kTableItems / sizeof kTableItems[0]), "MS Sans Serif", 8};

const DialogTemplates g_templates {&kAutoTemplate, &kSingleTemplate, &kTableTemplate};

// ---- Small helpers -------------------------------------------------------------------------

void repaintImage()
{
    if (HWND w = activeWindow())
        InvalidateRect(w, nullptr, TRUE);
}

// After OK of an option dialog: objects drawn filled in class colours,
// unless they are not drawn or drawn as ellipses.
void classOutlineMode(CountState& record)
{
    if (record.outlineMode != 0 && record.outlineMode != 5)
        record.outlineMode = 6;
}

// Used both for the list box texts and for the macro lines; the format word sets the difference
// between them. The buffer starts zeroed, so the result is an empty string if nothing is written
// to it.
std::string boundText(double value, WORD format)
{
    char buffer[64] = {};
    ftoa(value, buffer, format);
    return buffer;
}

// The owner disabled while a modal dialog of the tool runs, and enabled
// again afterwards when it was before.
struct Disabled {
    // `was` keeps whether this object did the disabling. With nested dialogs only the outermost
    // one finds the window enabled, so only that one enables it again and the window cannot come
    // back to life too early.
    explicit Disabled(HWND w)
        : window(w)
        , was(w && IsWindowEnabled(w))
    {
        if (was)
            EnableWindow(window, FALSE);
    }
    ~Disabled()
    {
        if (was)
            EnableWindow(window, TRUE);
    }
    // A copy would enable the window a second time from its own destructor, so copying is ruled
    // out.
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;
    HWND window;
    bool was;
};

// Kinds 0, 1 and 3 share the classesTable slot and kind 2 has its own. At most one class table and
// one range table are thus tracked at a time, and a class table can change between kinds 0 and 1
// without a new window. The reference lets callers set or clear the slot.
HWND& tableSlot(int kind)
{
    return kind == 2 ? tool().rangeStatistics : tool().classesTable;
}

// DestroyWindow() sends WM_DESTROY before it returns, so tableDestroyed() has already cleared the
// slot and freed the window's record when this function ends.
void closeClassTable()
{
    HWND window = tool().classesTable;
    if (window && IsWindow(window))
        DestroyWindow(window);
}

// The procedure of a modal option dialog over its record D: the one its
// caller set up (expected) arrives with WM_INITDIALOG, any other ends the
// dialog at once; `command` answers WM_COMMAND and the placement is saved
// as it goes.
template<typename D> struct OptionDialog {
    // A reference to the slot in RunningDialogs, not a copy of its value. The descriptors are
    // built once, while the slot changes with each run, and a copy would stay at the value it had
    // at start-up.
    D* const& expected;
    void (*initialise)(HWND dialog, D& d);
    INT_PTR (*command)(HWND dialog, D& d, WPARAM wParam);
    const char* placement;
};

// The record's address is kept in DWLP_USER from WM_INITDIALOG on. Messages that arrive earlier
// find null there and get the default handling. A dialog turned away at the start never gets the
// address, so its WM_DESTROY does not save a placement either.
template<typename D>
INT_PTR optionProcedure(const OptionDialog<D>& kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* d = reinterpret_cast<D*>(lParam);
        // lParam is compared with the slot before it is dereferenced, so the order of the three
        // tests matters. Only the address that the Run function has just stored is ever read
        // through.
        if (!d || d != kind.expected || !d->record) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        kind.initialise(dialog, *d);
        return TRUE;
    }
    auto* d = reinterpret_cast<D*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (!d)
        return FALSE;
    switch (message) {
    case WM_ERASEBKGND:
        eraseTableBackground(dialog, wParam);
        return TRUE;
    case WM_COMMAND:
        return kind.command(dialog, *d, wParam);
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        SaveWindowPlacement(dialog, tool().app, kSettingsSection, kind.placement);
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- The automatic classification dialog -----------------------------------------------------

struct AutoDialog {
    CountState* record = nullptr;
    // One entry per measurement id, 1 when it is chosen. It mirrors the list box selection, which
    // lets autoSelection() tell a new choice from an old one; the record gets the values only on
    // OK.
    LONG flags[kMeas] {};
    bool ok = false;
};

struct SingleDialog;

// The option dialog running now, of either kind (null when none).
struct RunningDialogs {
    AutoDialog* autoDialog = nullptr;
    SingleDialog* single = nullptr;
};

RunningDialogs& running()
{
    // The slots live in storage that belongs to the tool object, so this gives the same two
    // pointers on each call.
    return tool().classesPart.as<RunningDialogs>();
}

int classifierCount(const LONG* flags)
{
    int n = 0;
    for (int id = 0; id < kMeas; ++id)
        n += flags[id] ? 1 : 0;
    return n;
}

void autoInit(HWND dialog, AutoDialog& d)
{
    CountState& r = *d.record;
    for (int id = 0; id < kMeas; ++id) {
        // A measurement that is switched off does not appear in the list. If its flag stayed set,
        // it would count toward the three without the user being able to see or remove it.
        if (!r.measEnabled[id])
            r.classifierFlags[id] = 0;
        d.flags[id] = r.classifierFlags[id] ? 1 : 0;
    }
    for (int id : enabledMeasurements(r)) {
        const LRESULT at
            = SendDlgItemMessage(dialog, kMeasList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(measName(id).c_str()));
        if (at < 0)
            continue;
        // The measurement id travels as item data, because the list holds only enabled
        // measurements and an item's position therefore need not equal its id. With ids 1 and 4
        // enabled, item 1 stands for id 4.
        SendDlgItemMessage(dialog, kMeasList, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
        if (d.flags[id])
            SendDlgItemMessage(dialog, kMeasList, LB_SETSEL, TRUE, at);
    }
    setNumberLimits(dialog, kClassNumber, 2, kMaxClasses);
    setNumber(dialog, kClassNumber, std::max<LONG>(r.classCount, 2));
    CheckDlgButton(dialog, kIterate, r.iterations ? BST_CHECKED : BST_UNCHECKED);
    // With fewer than two classes there is no classification to reset.
    EnableWindow(GetDlgItem(dialog, kAutoReset), r.classCount > 1);
    RestoreWindowPlacement(dialog, tool().app, kSettingsSection, "ClsOptWinPos");
}

// A click on an item: a fourth measurement is refused with a beep.
void autoSelection(HWND dialog, AutoDialog& d)
{
    const LRESULT item = SendDlgItemMessage(dialog, kMeasList, LB_GETCARETINDEX, 0, 0);
    if (item < 0)
        return;
    const LRESULT id = SendDlgItemMessage(dialog, kMeasList, LB_GETITEMDATA, static_cast<WPARAM>(item), 0);
    if (id < 0 || id >= kMeas)
        return;
    // The list box has already toggled the item when LBN_SELCHANGE arrives, while d.flags still
    // holds the state before the click. With three flags set and a fourth item clicked, this is
    // true and the flag is 0, so the count of 3 leads to the refusal.
    const bool selected = SendDlgItemMessage(dialog, kMeasList, LB_GETSEL, static_cast<WPARAM>(item), 0) > 0;
    if (selected && !d.flags[id]) {
        if (classifierCount(d.flags) >= 3) {
            MessageBeep(MB_OK);
            // The selection is taken back in the list box and the flag stays 0, so both agree
            // again. LB_SETSEL sends no LBN_SELCHANGE, so this does not call the function again.
            SendDlgItemMessage(dialog, kMeasList, LB_SETSEL, FALSE, item);
            return;
        }
        d.flags[id] = 1;
    } else if (!selected && d.flags[id]) {
        d.flags[id] = 0;
    }
}

// Copies the dialog's choice to the record and writes the macro lines that repeat it. The table is
// not opened here: `ok` tells RunAutoClassDialog() to do so once the dialog has gone.
void autoOk(HWND dialog, AutoDialog& d)
{
    CountState& r = *d.record;
    r.classCount = std::clamp<LONG>(static_cast<LONG>(std::lround(numberOf(dialog, kClassNumber))), 2, 16);
    r.iterations = IsDlgButtonChecked(dialog, kIterate) == BST_CHECKED ? 1 : 0;
    int n = 0;
    for (int id = 0; id < kMeas; ++id) {
        r.classifierFlags[id] = d.flags[id];
        if (!d.flags[id])
            continue;
        char line[96];
        // n counts only the chosen measurements, so the macro array has no gaps. With ids 2 and 5
        // chosen, lines for vtClassifiers(0) and vtClassifiers(1) are written, and the call below
        // passes a count of 2.
        std::snprintf(line, sizeof line, "vtClassifiers(%d) = BLBM_%s", n++, kMeasKeyword[id]);
        record(line, MACRO_KIND_PLAIN);
    }
    char line[128];
    std::snprintf(line, sizeof line, "VtBlbShowAutoClass(vtClassifiers(0), %d, %d, %d, 1)", n,
        static_cast<int>(r.classCount), static_cast<int>(r.iterations));
    record(line);
    classOutlineMode(r);
    d.ok = true;
}

// With classCount at 0 there are no classes left to show, so the drawing leaves the class colours
// for mode 1 unless objects are not drawn at all. The caller ends the dialog with `ok` still
// false, so no new table opens.
void autoReset(CountState& r)
{
    r.classKind = 0;
    r.classCount = 0;
    if (r.outlineMode != 0) {
        r.outlineMode = 1;
        repaintImage();
    }
    closeClassTable();
}

INT_PTR autoCommand(HWND dialog, AutoDialog& d, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case kMeasList:
        if (HIWORD(wParam) == LBN_SELCHANGE)
            autoSelection(dialog, d);
        return TRUE;
    case IDOK:
        autoOk(dialog, d);
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case kAutoReset:
        autoReset(*d.record);
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

const OptionDialog<AutoDialog> kAutoDialog = {running().autoDialog, &autoInit, &autoCommand, "ClsOptWinPos"};

INT_PTR autoProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return optionProcedure(kAutoDialog, dialog, message, wParam, lParam);
}

// ---- The single-variable dialog ----------------------------------------------------------------

struct SingleDialog {
    CountState* record = nullptr;
    int measurement = 0;
    int count = 2;
    // n classes have n + 1 bounds: class i lies between bounds[i] and bounds[i + 1]. The 17 places
    // serve 16 classes.
    float bounds[17] {};
    int selected = -1; // the bound being edited
    bool ok = false;
};

// b(i) := b0 + (b(n) - b0) x i / n for the inner bounds.
void spreadEvenly(float* bounds, int n)
{
    const double first = bounds[0], last = bounds[n];
    // The first and last bounds are not written, so they keep their exact values. From 0 to 100
    // with n = 4 the inner bounds become 25, 50 and 75. With n = 1 the loop does nothing.
    for (int i = 1; i < n; ++i)
        bounds[i] = static_cast<float>(first + (last - first) * i / n);
}

// Lists count + 1 bounds, one item per bound, so that an item's position is the index in d.bounds.
// LB_RESETCONTENT also drops the selection, which is why it is set again at the end.
void fillBounds(HWND dialog, const SingleDialog& d)
{
    SendDlgItemMessage(dialog, kBoundList, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i <= d.count; ++i)
        SendDlgItemMessage(
            dialog, kBoundList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(boundText(d.bounds[i], 9).c_str()));
    if (d.selected >= 0)
        SendDlgItemMessage(dialog, kBoundList, LB_SETCURSEL, static_cast<WPARAM>(d.selected), 0);
}

// A list box has no message to change an item's text, so the item is deleted and inserted at the
// same place. Deleting loses the selection, which is then restored. LB_SETCURSEL sends no
// LBN_SELCHANGE, so selectBound() is not entered again from here.
void replaceBoundText(HWND dialog, const SingleDialog& d, int i)
{
    SendDlgItemMessage(dialog, kBoundList, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
    SendDlgItemMessage(dialog, kBoundList, LB_INSERTSTRING, static_cast<WPARAM>(i),
        reinterpret_cast<LPARAM>(boundText(d.bounds[i], 9).c_str()));
    if (d.selected >= 0)
        SendDlgItemMessage(dialog, kBoundList, LB_SETCURSEL, static_cast<WPARAM>(d.selected), 0);
}

// Takes the edit field's number over into the selected bound. It is called before each step that
// reads the bounds or moves the selection, so that a number still being typed is not lost. With
// nothing selected it leaves the bounds alone.
void storeSelectedBound(HWND dialog, SingleDialog& d)
{
    if (d.selected < 0 || d.selected > d.count)
        return;
    d.bounds[d.selected] = static_cast<float>(numberOf(dialog, kBoundEdit));
    replaceBoundText(dialog, d, d.selected);
}

// The measurement's minimum and maximum over the in-range objects become
// the first and the last bound.
void boundsFromStatistics(SingleDialog& d)
{
    OPXBLB_STATS s {};
    // The 0 and the -1 stand for all classes and all ranges; computeClassTable() passes a class
    // number or a range index in these places. When no object is counted, all bounds become 0.
    if (Statistics(d.record, s, d.measurement, 0, -1, nullptr) > 0) {
        d.bounds[0] = s.min;
        d.bounds[d.count] = s.max;
    } else {
        d.bounds[0] = 0.0f;
        d.bounds[d.count] = 0.0f;
    }
    spreadEvenly(d.bounds, d.count);
}

void singleInit(HWND dialog, SingleDialog& d)
{
    CountState& r = *d.record;
    const LONG previousKind = r.classKind;
    r.classKind = 0;
    const std::vector<int> ids = enabledMeasurements(r);
    d.measurement = r.xMeasurement >= 0 && r.xMeasurement < kMeas ? static_cast<int>(r.xMeasurement) : 0;
    // The record's measurement may have been switched off since it was chosen. The combo box would
    // then have no item for it, so the first enabled one is taken instead.
    if (!ids.empty() && std::find(ids.begin(), ids.end(), d.measurement) == ids.end())
        d.measurement = ids.front();
    for (int id : ids) {
        const LRESULT at
            = SendDlgItemMessage(dialog, kMeasList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(measName(id).c_str()));
        if (at < 0)
            continue;
        SendDlgItemMessage(dialog, kMeasList, CB_SETITEMDATA, static_cast<WPARAM>(at), id);
        if (id == d.measurement)
            SendDlgItemMessage(dialog, kMeasList, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    // The bounds in the record are used again only if they belong to a single-variable
    // classification with a valid number of classes. Otherwise the dialog starts with two classes,
    // split at the middle between minimum and maximum.
    if (r.classCount < 2 || r.classCount > kMaxClasses || previousKind != 0) {
        d.count = 2;
        boundsFromStatistics(d);
    } else {
        d.count = static_cast<int>(r.classCount);
        std::copy(r.classBounds, r.classBounds + d.count + 1, d.bounds);
    }
    d.selected = -1;
    fillBounds(dialog, d);
    setNumberLimits(dialog, kClassNumber, 2, kMaxClasses);
    setNumber(dialog, kClassNumber, d.count);
    setNumberLimits(dialog, kBoundEdit, -1e9, 1e9);
    RestoreWindowPlacement(dialog, tool().app, kSettingsSection, "SingleVarWinPos");
}

void selectBound(HWND dialog, SingleDialog& d)
{
    // The new position has to be read first: storing the old bound rebuilds its item and moves the
    // list's selection back to it. The LB_SETCURSEL further down then puts the selection on the
    // item that was clicked.
    const LRESULT at = SendDlgItemMessage(dialog, kBoundList, LB_GETCURSEL, 0, 0);
    storeSelectedBound(dialog, d);
    if (at < 0 || at > d.count) {
        d.selected = -1;
        return;
    }
    const int i = static_cast<int>(at);
    d.selected = i;
    SendDlgItemMessage(dialog, kBoundList, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // An inner bound may move only between its two neighbours. With bounds 0, 25, 50 the middle
    // one accepts 0 to 50. The first and last bounds have a neighbour on one side only and get the
    // wide limits.
    if (i > 0 && i < d.count)
        setNumberLimits(dialog, kBoundEdit, d.bounds[i - 1], d.bounds[i + 1]);
    else
        setNumberLimits(dialog, kBoundEdit, -1e9, 1e9);
    setNumber(dialog, kBoundEdit, d.bounds[i]);
}

void changeClassNumber(HWND dialog, SingleDialog& d)
{
    const int m = std::clamp(static_cast<int>(std::lround(numberOf(dialog, kClassNumber))), 2, kMaxClasses);
    // Leaving the field without a new number must not touch the bounds, since the spreading below
    // would overwrite those set by hand.
    if (m == d.count)
        return;
    // The last bound moves to its new index before the inner ones are computed from it. Going from
    // 2 to 4 classes with 0, 30, 100 sets bounds[4] = 100, and the even spread then gives 0, 25,
    // 50, 75, 100. The old inner value 30 is dropped.
    d.bounds[m] = d.bounds[d.count];
    d.count = m;
    spreadEvenly(d.bounds, d.count);
    d.selected = -1;
    fillBounds(dialog, d);
}

// Also serves as the reset: with the measurement unchanged it takes the bounds from the statistics
// again and discards the edited ones, but keeps the number of classes.
void chooseMeasurement(HWND dialog, SingleDialog& d)
{
    const LRESULT at = SendDlgItemMessage(dialog, kMeasList, CB_GETCURSEL, 0, 0);
    if (at >= 0) {
        const LRESULT id = SendDlgItemMessage(dialog, kMeasList, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
        if (id >= 0 && id < kMeas)
            d.measurement = static_cast<int>(id);
    }
    boundsFromStatistics(d);
    d.selected = -1;
    fillBounds(dialog, d);
}

void singleOk(HWND dialog, SingleDialog& d)
{
    storeSelectedBound(dialog, d);
    CountState& r = *d.record;
    // Kind 0 makes classifyRecord() assign classes by the bounds copied below rather than by the
    // classifier flags.
    r.classKind = 0;
    r.classCount = d.count;
    r.xMeasurement = d.measurement;
    std::copy(d.bounds, d.bounds + d.count + 1, r.classBounds);
    // One line more than there are classes, since the last class needs its upper bound too. Two
    // classes give vtBins(0) to vtBins(2).
    for (int i = 0; i <= d.count; ++i) {
        char line[96];
        std::snprintf(
            line, sizeof line, "vtBins(%d) = %s", i, boundText(d.bounds[i], FTOA_KEEPZERO | FTOA_FORMAT(9, 0)).c_str());
        record(line, MACRO_KIND_PLAIN);
    }
    char line[96];
    std::snprintf(line, sizeof line, "VtBlbShowSingleClass(%d, vtBins(0), %d, 1)", d.measurement, d.count);
    record(line);
    classOutlineMode(r);
    d.ok = true;
}

INT_PTR singleCommand(HWND dialog, SingleDialog& d, WPARAM wParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kBoundList:
        if (code == LBN_SELCHANGE)
            selectBound(dialog, d);
        return TRUE;
    case kBoundEdit:
        if (code == KSN_EDITEND || code == KSN_STEPPED)
            storeSelectedBound(dialog, d);
        return TRUE;
    case kClassNumber:
        if (code == KSN_EDITEND || code == KSN_STEPPED)
            changeClassNumber(dialog, d);
        return TRUE;
    case kMeasList:
        if (code == CBN_SELCHANGE)
            chooseMeasurement(dialog, d);
        return TRUE;
    case kEqualSpacing:
        // The edited number is stored first because it may be the first or the last bound, and the
        // spread starts from those two.
        storeSelectedBound(dialog, d);
        spreadEvenly(d.bounds, d.count);
        fillBounds(dialog, d);
        return TRUE;
    case kSingleReset:
        chooseMeasurement(dialog, d);
        return TRUE;
    case IDOK:
        singleOk(dialog, d);
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

const OptionDialog<SingleDialog> kSingleDialog = {running().single, &singleInit, &singleCommand, "SingleVarWinPos"};

INT_PTR singleProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return optionProcedure(kSingleDialog, dialog, message, wParam, lParam);
}

// ---- The table -----------------------------------------------------------------------------------

// The window record of a table window.
struct TableWindow {
    // The window's size as its template gives it, taken before a saved placement is restored.
    // WM_GETMINMAXINFO uses it as the smallest size.
    RECT initial {};
    LONG rangeTable = 0;
    LONG rows = 0;
    int kind = 0;
    // 0 when the grid stands, otherwise the code BuildClassTable() returned. It starts at 2, so a
    // window whose build was never reached counts as failed in ShowClassTable().
    int built = 2;           // the result of the last build
    bool recordClose = true; // a window that could not show its table closes silently
};

// Null for a window whose tableInit() has not stored a record yet and again after
// tableDestroyed(), so each caller has to test the result.
TableWindow* tableOf(HWND window)
{
    return window ? reinterpret_cast<TableWindow*>(GetWindowLongPtr(window, DWLP_USER)) : nullptr;
}

// Returns a reference to the tool-wide word, so a change through it lasts beyond the window. Kinds
// 0 and 1 share one word; computeClassTable() ignores the class range bit for kind 1 but does not
// clear it in the word.
LONG& columnsOf(int kind)
{
    return kind == 2 ? rangeStatOptions() : autoClassOptions();
}

void CheckTableColumns(HWND window, int kind)
{
    HMENU menu = GetMenu(window);
    if (!menu)
        return;
    const LONG flags = columnsOf(kind);
    for (int i = 0; i < 9; ++i)
        CheckMenuItem(menu, kColumnFirst + static_cast<UINT>(i),
            MF_BYCOMMAND | ((flags & kColumnFlag[i]) ? MF_CHECKED : MF_UNCHECKED));
    // The class range column shows the bounds, which only the single-variable classes of kind 0
    // have.
    EnableMenuItem(menu, kColumnLast, MF_BYCOMMAND | (kind == 0 ? MF_ENABLED : MF_GRAYED));
}

HMENU createTableMenu()
{
    HMENU bar = CreateMenu();
    if (!bar)
        return nullptr;
    if (HMENU file = CreatePopupMenu()) {
        AppendMenu(file, MF_STRING, kTableSave, "データの保存...");
        AppendMenu(file, MF_STRING, kTableAppend, "データのアペンド...");
        AppendMenu(file, MF_STRING, kTableCopyData, "データのコピー");
        AppendMenu(file, MF_STRING, kTableCopyPicture, "表のコピー");
        AppendMenu(file, MF_STRING, kTablePrint, "印刷...");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING, kTableTransfer, "データ転送");
        AppendMenu(file, MF_STRING, kTableTransferOptions, "データ転送オプション...");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING, kTableClose, "閉じる");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ファイル");
    }
    if (HMENU view = CreatePopupMenu()) {
        static const char* const names[]
            = {"ｵﾌﾞｼﾞｪｸﾄ数", "割合", "合計", "合計(%)", "平均", "標準偏差", "最小", "最大", "クラス範囲"};
        for (int i = 0; i < 9; ++i)
            AppendMenu(view, MF_STRING, kColumnFirst + static_cast<UINT>(i), names[i]);
        AppendMenu(view, MF_SEPARATOR, 0, nullptr);
        AppendMenu(view, MF_STRING, kAllColumns, "全て");
        AppendMenu(view, MF_STRING, kDefaultColumns, "既定値");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), text(kViewMenuTitle).c_str());
    }
    return bar;
}

void ToggleTableColumn(HWND window, int kind, UINT item)
{
    LONG& flags = columnsOf(kind);
    if (item >= kColumnFirst && item <= kColumnLast)
        flags ^= kColumnFlag[item - kColumnFirst];
    else if (item == kAllColumns)
        flags = kind == 0 ? 511 : 255;
    else
        flags = kColumnDefault;
    CheckTableColumns(window, kind);
    char line[64];
    std::snprintf(line, sizeof line, "VtBlbSetAttr(BLOB_%s,%d)", kind == 2 ? "RANGE_DISPLAY" : "CLASS_DISPLAY",
        static_cast<int>(flags));
    record(line);
}

// Builds the text for a macro line in the order given, not in the order of the bits.
// "+S_APPEND+S_LEGEND" becomes " S_APPEND+S_LEGEND" when the leading plus turns into a blank. A
// bit without an entry in the list is left out, and no match at all gives "0".
std::string flagNames(LONG flags, const std::vector<std::pair<LONG, const char*>>& order)
{
    std::string names;
    for (const auto& [bit, name] : order)
        if (flags & bit)
            names += std::string("+") + name;
    if (names.empty())
        return "0";
    names[0] = ' ';
    return names;
}

void recordTableOutput(const TableWindow& w, const char* file, LONG flags)
{
    if (w.rangeTable)
        RecordSaveData(file, flags | S_RANGE);
    else
        RecordSaveClasses(file, flags);
}

COLORREF rowColour(const CountState* record, const TableWindow& w, int row)
{
    if (w.rangeTable)
        return record && row < kRanges ? rangeColour(record->ranges[row]) : paletteColour(row);
    // The rows are spread over 12 palette entries, or over 16 when there are more than 12. With 5
    // rows the indices are 0, 2, 4, 7 and 9; with 16 rows each row has its own index. The lower
    // limit of 1 keeps the division from failing when there are no rows.
    const int n = std::max<LONG>(w.rows, 1);
    const int m = n > 12 ? 16 : 12;
    return paletteColour(row * m / n);
}

void gridRequest(HWND window, TableWindow& w, GridRequest* r)
{
    const CountState* record = activeRecord();
    // The row number is taken afresh before the titles are drawn, because rowColour() derives each
    // colour from it and the record may have changed since the last build.
    if (r->code == GRQ_PART_BEGIN && r->state == GRID_PART_ROW_TITLES) {
        w.rows = record ? (w.rangeTable ? record->rangeCount : record->classCount) : 0;
        return;
    }
    if (r->code != GRQ_ROW_TITLE)
        return;
    const int row = r->row;
    if (w.kind == 3) {
        // The cluster window's texts, when its file registered them.
        std::string title = text(row == 0 ? kClustersTitle : kClusterTitle);
        if (title.empty())
            title = "ｸﾗｽﾀ";
        std::snprintf(r->text, sizeof r->text, "%s (%d)", title.c_str(), row + 1);
    } else {
        std::snprintf(r->text, sizeof r->text, "%d", row + 1);
    }
    r->symbol = 1;
    r->background = static_cast<int32_t>(rowColour(record, w, row));
    (void)window;
}

} // namespace

int classifyForTable(CountState* record, int kind);

namespace {

// The grid of the table window; 0, 1 memory shortage, 2 nothing to show.
int BuildClassTable(HWND window, int kind, bool classify)
{
    TableWindow* w = tableOf(window);
    CountState* record = activeRecord();
    HWND item = GetDlgItem(window, kGrid);
    if (!record || !hasValidSet(record)) {
        if (item)
            GridDestroy(item);
        InvalidateRect(window, nullptr, TRUE);
        return 2;
    }
    // This check runs before the classification. An automatic one may store a different
    // classCount, so computeClassTable() reads and checks the number again.
    const LONG rows = kind == 2 ? record->rangeCount : record->classCount;
    if (CountInRange(record, OPXBLB_FLAG_OUT) <= 0 || rows < 2) {
        if (item)
            GridDestroy(item);
        return 2;
    }
    if (classify && (kind == 0 || kind == 1) && classifyForTable(record, kind) != 0) {
        if (item)
            GridDestroy(item);
        return 2;
    }
    ClassTable table;
    const int result = computeClassTable(record, kind, columnsOf(kind), table);
    if (result != 0) {
        if (item)
            GridDestroy(item);
        if (result == 1)
            messageBox(window, kOutOfMemory, MB_OK | MB_ICONEXCLAMATION);
        return result;
    }
    if (w)
        w->rows = table.rows;
    std::vector<const char*> titles;
    // The pointers lead into the strings of table.titles, so that vector must stay unchanged until
    // GridCreate() has returned.
    for (const std::string& t : table.titles)
        titles.push_back(t.c_str());
    const std::string caption = text(kind == 2 ? kRangeCorner : kClassCorner);
    GridDesc desc {};
    desc.columns = table.columns;
    desc.rows = table.rows;
    desc.cellWidth = 13;
    desc.rowTitleWidth = kind == 3 ? 12 : 6;
    desc.values = table.values.data();
    desc.columnTitles = titles.data();
    desc.rowFlags = 0x101;
    desc.caption = caption.c_str();
    if (!GridCreate(window, kGrid, &desc))
        return 1;
    // Opens the class filter to its full span. For 0 and 16 classFiltered() is false, so a later
    // RefreshClassTables() is free to classify again.
    record->filterRange[OPXBLB_M_CLASS][0] = 0.0f;
    record->filterRange[OPXBLB_M_CLASS][1] = 16.0f;
    return 0;
}

void tableInit(HWND window, int kind)
{
    auto* w = new (std::nothrow) TableWindow;
    if (!w) {
        messageBox(window, kOutOfMemory, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    w->kind = kind;
    w->rangeTable = kind == 2 ? 1 : 0;
    GetWindowRect(window, &w->initial);
    // The record has to be attached before the grid is built: tableProcedure() ignores WM_COMMAND
    // while tableOf() is null, and the grid's requests for row titles come in that way.
    SetWindowLongPtr(window, DWLP_USER, reinterpret_cast<LONG_PTR>(w));
    tableSlot(kind) = window;
    if (HMENU menu = createTableMenu())
        SetMenu(window, menu);
    SetWindowText(window, text(kind == 2 ? kRangeCaption : kClassCaption).c_str());
    CheckTableColumns(window, kind);
    w->built = BuildClassTable(window, kind, true);
    if (w->built != 0) {
        // ShowClassTable() destroys this window straight away. Clearing the flag keeps that close
        // out of the macro and leaves the saved placement as it was.
        w->recordClose = false;
        return;
    }
    if (kind == 2)
        record("VtBlbShowStatistics(3)");
    RestoreWindowPlacement(window, tool().app, kSettingsSection, "ClsLstWinPos");
}

// Removes the grid while the window's record still exists, then clears the slots, writes the
// closing macro line and frees the record last. The slots are compared with this window, so the
// other table's slot is not disturbed.
void tableDestroyed(HWND window)
{
    TableWindow* w = tableOf(window);
    if (HWND item = GetDlgItem(window, kGrid))
        GridDestroy(item);
    Tool& t = tool();
    if (t.classesTable == window)
        t.classesTable = nullptr;
    if (t.rangeStatistics == window)
        t.rangeStatistics = nullptr;
    tellFrontWindow(nullptr);
    if (w && w->recordClose) {
        const CountState* r = activeRecord();
        if (w->rangeTable)
            record("VtBlbShowStatistics(2)");
        else if ((r ? r->classKind : w->kind) == 1)
            record("VtBlbShowAutoClass(vtClassifiers(0), 0, 0, 0, 0)");
        else
            record("VtBlbShowSingleClass(0, vtBins(0), 0, 0)");
        SaveWindowPlacement(window, t.app, kSettingsSection, "ClsLstWinPos");
    }
    // Messages can still arrive after WM_DESTROY. With the pointer cleared before the delete,
    // tableOf() gives them null instead of an address already freed.
    SetWindowLongPtr(window, DWLP_USER, 0);
    detachTableMenu(window);
    delete w;
}

void saveTableFile(HWND window, TableWindow& w, UINT id, LPARAM lParam)
{
    std::string name;
    if (!ChooseDataFile(window, name, kClassFileTitle, id == kTableAppend ? 2 : 0, nullptr))
        return;
    // A menu choice brings 0 here, and the item itself then decides between append and a plain
    // save. serveSaveClasses() sends the macro's flags in lParam when the dialog is to run, and
    // these take precedence.
    LONG flags = static_cast<LONG>(lParam & 0xFFFF);
    if (flags == 0)
        flags = id == kTableAppend ? S_APPEND : 0;
    flags |= S_LEGEND;
    // The macro line is written only after the file has been saved, so a cancelled or failed save
    // leaves no trace in the recording.
    if (SaveTable(window, name.c_str(), flags) == 0)
        recordTableOutput(w, name.c_str(), flags);
}

void printTable(HWND window)
{
    HWND item = GetDlgItem(window, kGrid);
    if (const TableWindow* w = tableOf(window); w && item && GridPrint(item) >= 0)
        recordTableOutput(*w, "", S_PRINTER);
}

void saveCommand(HWND window, UINT id, LPARAM lParam)
{
    if (TableWindow* w = tableOf(window))
        saveTableFile(window, *w, id, lParam);
}

// Every title is copied: the grid's save flags 0.
void copyData(HWND window, LPARAM, bool transfer)
{
    const TableWindow* w = tableOf(window);
    if (w && copyTableData(window, 0, transfer))
        recordTableOutput(*w, "", transfer ? (S_LEGEND | S_DDE) : (S_CLIPBOARD | S_LEGEND));
}

void destroyWindow(HWND window)
{
    DestroyWindow(window);
}

bool hasGridItem(HWND window)
{
    return GetDlgItem(window, kGrid) != nullptr;
}

// The callbacks that tableCommand() uses for the menu items this window handles like other table
// windows. The order must match the members of TableCommands.
const TableCommands kCommands = {&printTable, &saveCommand, &copyData, &destroyWindow, &hasGridItem};

void command(HWND window, TableWindow& w, WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case kGrid:
        // A request is an address in this process: never one sent by
        // another process.
        if (lParam && vtsysMessageSenderProcess() == 0)
            gridRequest(window, w, reinterpret_cast<GridRequest*>(lParam));
        return;
    case kTableTransferOptions:
        // Owned by the table, not by the program's window.
        EnableWindow(window, FALSE);
        DDEoptions(window);
        EnableWindow(window, TRUE);
        return;
    default:
        break;
    }
    if (tableCommand(window, id, lParam, kCommands))
        return;
    if ((id >= kColumnFirst && id <= kColumnLast) || id == kAllColumns || id == kDefaultColumns) {
        // The menu greys this item for the other kinds, but a WM_COMMAND can be sent without the
        // menu. The test keeps the class range bit of the shared word unchanged in that case.
        if (id == kColumnLast && w.kind != 0)
            return;
        ToggleTableColumn(window, w.kind, id);
        // Only the choice of columns has changed, so the objects are not classified again.
        w.built = BuildClassTable(window, w.kind, false);
    }
}

void tableActivated(HWND window, const TableWindow& w)
{
    tellFrontWindow(window);
    CountState* r = activeRecord();
    if (r && (r->outlineMode == 5 || r->outlineMode == 6)) {
        // Outline modes 5 and 6 take their colours either from the ranges or from the classes.
        // Whichever table comes to the front decides, and the image is repainted only if that
        // changes the choice.
        const LONG wanted = w.rangeTable ? 1 : 0;
        if (r->colourByRange != wanted) {
            r->colourByRange = wanted;
            repaintImage();
        }
    }
}

INT_PTR tableProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        tableInit(window, static_cast<int>(lParam));
        return TRUE;
    }
    TableWindow* w = tableOf(window);
    if (!w)
        return FALSE;
    switch (message) {
    case WM_ERASEBKGND:
        eraseTableBackground(window, wParam);
        return TRUE;
    case WM_COMMAND:
        command(window, *w, wParam, lParam);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            tableActivated(window, *w);
        return FALSE;
    case WM_SIZE:
        followSize(window, wParam);
        return FALSE;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // Windows can ask for the limits while the dialog is being created, but then tableOf() is
        // still null and this is not reached. Later the stored rectangle stops the user from
        // making the window smaller than its template.
        if (info && w->initial.right > w->initial.left) {
            info->ptMinTrackSize.x = w->initial.right - w->initial.left;
            info->ptMinTrackSize.y = w->initial.bottom - w->initial.top;
        }
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        tableDestroyed(window);
        return TRUE;
    default:
        return FALSE;
    }
}

// Disables the main window even when the dialog has another owner, for DialogBoxParam() disables
// only the owner itself. Just the template's id is passed on here. The callers ignore the result
// and look at the `ok` member of their record.
int modalDialog(const VtDlgTemplate& tmpl, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    Disabled main(tool().mainWindow);
    const INT_PTR result = DialogBoxParam(
        vtsysModuleFromAddress(&tmpl), MAKEINTRESOURCE(tmpl.id), owner ? owner : tool().app, procedure, parameter);
    return static_cast<int>(result);
}

} // namespace

// ---- The table's computation -------------------------------------------------------------------

void applyPercentOfSum(ClassTable& table)
{
    // Turns sums into percent of their column's total, in place. The values lie row by row, so the
    // step from one row to the next is table.columns. Sums of 2 and 6 add up to 8 and become 25
    // and 75.
    for (int column : table.percentColumns) {
        if (column < 0 || column >= table.columns)
            continue;
        double total = 0.0;
        for (int r = 0; r < table.rows; ++r)
            total += table.values[static_cast<size_t>(r) * table.columns + column];
        if (total == 0.0)
            return;
        for (int r = 0; r < table.rows; ++r) {
            float& v = table.values[static_cast<size_t>(r) * table.columns + column];
            v = static_cast<float>(v / total * 100.0);
        }
    }
}

// Fills the table from the record without changing it: first the list of columns with their
// titles, then the values row by row, then the percentages. Returns 0, 1 when memory runs out, or
// 2 when there is nothing to show, which includes fewer than two rows. The table is emptied first,
// so nothing of an earlier content remains.
int computeClassTable(const CountState* record, int kind, LONG flags, ClassTable& table)
{
    table = ClassTable {};
    if (!record || !hasValidSet(record))
        return 2;
    const LONG all = CountInRange(record, OPXBLB_FLAG_OUT);
    if (all <= 0)
        return 2;
    const int rows = static_cast<int>(kind == 2 ? record->rangeCount : record->classCount);
    if (rows < 2 || rows > kMaxClasses)
        return 2;
    if (kind != 0)
        flags &= ~0x100L;
    try {
        const std::vector<int> ids = enabledMeasurements(*record);
        struct Column {
            // The statistics get 2 plus their index in statFlags, so the minimum, index 4, is kind
            // 6 in the switch below.
            int kind; // 0 number, 1 share, 2.. statistic, 8 lower, 9 upper
            int id;
        };
        std::vector<Column> columns;
        if (flags & 0x001) {
            columns.push_back({0, -1});
            table.titles.push_back(text(kTitleNumber));
        }
        if (flags & 0x002) {
            columns.push_back({1, -1});
            table.titles.push_back(text(kTitleShare));
        }
        // sum, percent of sum, mean, deviation, minimum, maximum
        const LONG statFlags[6] = {0x040, 0x080, 0x004, 0x020, 0x008, 0x010};
        for (int id : ids)
            for (int s = 0; s < 6; ++s)
                if (flags & statFlags[s]) {
                    // The column is first filled with plain sums like its neighbour. Its index is
                    // noted so that applyPercentOfSum() can convert it once all rows are known.
                    if (s == 1)
                        table.percentColumns.push_back(static_cast<int>(columns.size()));
                    columns.push_back({2 + s, id});
                    table.titles.push_back(text(kTitleSum + static_cast<UINT>(s)) + "\n" + measName(id));
                }
        if (flags & 0x100) {
            columns.push_back({8, -1});
            table.titles.push_back(text(kTitleLower));
            columns.push_back({9, -1});
            const int x = static_cast<int>(std::clamp<LONG>(record->xMeasurement, 0, kMeas - 1));
            // The two titles read as one phrase across both columns: the opening bracket stands in
            // the lower bound's title and the closing one here.
            table.titles.push_back("..." + measName(x) + ")");
        }
        table.rows = rows;
        table.columns = static_cast<int>(columns.size());
        table.values.assign(static_cast<size_t>(rows) * columns.size(), 0.0f);
        for (int r = 0; r < rows; ++r) {
            LONG number = 0;
            if (kind == 2) {
                const LONG set = r < kRanges ? record->sets[r] : 0;
                const LONG n = validSet(set) ? OpxBlbObjectAttr(set, 30, 0, OPXBLB_FLAG_OUT, nullptr) : 0;
                number = n > 0 ? n : 0;
            } else {
                // The class number, counted from 1, goes into the high word and the flag into the
                // low word. Row 2 asks for class 3, that is 3 << 16 = 0x30000 combined with the
                // flag.
                number = CountInRange(record, (static_cast<LONG>(r + 1) << 16) | OPXBLB_FLAG_OUT);
            }
            int statsId = -1;
            OPXBLB_STATS st {};
            for (size_t c = 0; c < columns.size(); ++c) {
                const Column& col = columns[c];
                // The columns of one measurement follow each other, so a change of id marks the
                // next one and Statistics() runs once per measurement and row. Both variables
                // start afresh for each row, so no figure is carried over from the row above.
                if (col.kind >= 2 && col.kind <= 7 && col.id != statsId) {
                    statsId = col.id;
                    if (kind == 2)
                        Statistics(record, st, col.id, 0, r, nullptr);
                    else
                        Statistics(record, st, col.id, r + 1, -1, nullptr);
                }
                float v = 0.0f;
                switch (col.kind) {
                case 0:
                    v = static_cast<float>(number);
                    break;
                case 1:
                    // The share refers to all objects in range, not to the sum of the rows, so the
                    // column need not add up to 100. With 5 of 20 objects the value is 25.
                    v = static_cast<float>(static_cast<double>(number) * 100.0 / all);
                    break;
                case 2:
                case 3:
                    v = st.sum;
                    break;
                case 4:
                    v = st.mean;
                    break;
                case 5:
                    v = st.stddev;
                    break;
                case 6:
                    v = st.min;
                    break;
                case 7:
                    v = st.max;
                    break;
                case 8:
                    v = record->classBounds[r];
                    break;
                default:
                    // Row r ends at bound r + 1. The check of rows against kMaxClasses at the
                    // start keeps this index within the record's bounds.
                    v = record->classBounds[r + 1];
                    break;
                }
                table.values[static_cast<size_t>(r) * columns.size() + c] = v;
            }
        }
        applyPercentOfSum(table);
    } catch (const std::bad_alloc&) {
        // A half-filled table is thrown away, so the caller sees either a complete table or an
        // empty one. The result 1 makes BuildClassTable() show the memory message.
        table = ClassTable {};
        return 1;
    }
    return 0;
}

// ---- The tool's functions ------------------------------------------------------------------------

namespace {

constexpr UINT kTwoObjectsNeeded = 20007;

// The classes need counted objects, two of them in range at least.
CountState* recordToClassify(HWND owner)
{
    CountState* record = activeRecord();
    if (!record || !hasValidSet(record) || CountInRange(record, OPXBLB_FLAG_OUT) < 2) {
        messageBox(owner, kTwoObjectsNeeded, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return record;
}

} // namespace

void RunAutoClassDialog(HWND owner)
{
    CountState* record = recordToClassify(owner);
    if (!record)
        return;
    AutoDialog d;
    d.record = record;
    // The slot must be set before the dialog starts, because optionProcedure() accepts only the
    // address it finds there. The record may live on the stack since the call returns only after
    // the dialog has closed.
    running().autoDialog = &d;
    modalDialog(kAutoTemplate, owner, &dlgClassOptions, reinterpret_cast<LPARAM>(&d));
    running().autoDialog = nullptr;
    if (d.ok)
        ShowClassTable(record, 1);
}

void RunSingleClassDialog(HWND owner)
{
    CountState* record = recordToClassify(owner);
    if (!record)
        return;
    SingleDialog d;
    d.record = record;
    running().single = &d;
    modalDialog(kSingleTemplate, owner, &dlgSingleVarClasses, reinterpret_cast<LPARAM>(&d));
    running().single = nullptr;
    // The table opens only after the slot has been cleared and the dialog has gone, and only if
    // singleOk() ran.
    if (d.ok)
        ShowClassTable(record, 0);
}

// Brings up the table of the given kind, in the window that already exists if there is one. A null
// record means the active one. Kind 2 leaves classKind alone, since showing the ranges must not
// change how the objects are classified.
void ShowClassTable(CountState* record, int kind)
{
    if (!record)
        record = activeRecord();
    if (!record)
        return;
    if (kind != 2)
        record->classKind = kind;
    record->colourByRange = kind == 2 ? 1 : 0;
    HWND& slot = tableSlot(kind);
    if (slot && IsWindow(slot)) {
        if (TableWindow* w = tableOf(slot)) {
            w->kind = kind;
            SetWindowText(slot, text(kind == 2 ? kRangeCaption : kClassCaption).c_str());
            CheckTableColumns(slot, kind);
            w->built = BuildClassTable(slot, kind, true);
        }
        SetActiveWindow(slot);
    } else {
        // Drops a handle whose window no longer exists. tableInit() writes the new handle into the
        // same slot while the dialog is being created.
        slot = nullptr;
        HWND window = CreateDialogIndirectParam(
            vtsysModuleFromAddress(&kTableTemplate), &kTableTemplate, tool().app, &dlgClassList, kind);
        TableWindow* w = tableOf(window);
        // The window is shown only when its first build succeeded, so it never flashes up empty.
        // Destroying it frees its record and clears the slot through tableDestroyed().
        if (window && (!w || w->built != 0)) {
            DestroyWindow(window);
        } else if (window) {
            ShowWindow(window, SW_SHOW);
        }
    }
    if (record->outlineMode == 5 || record->outlineMode == 6 || record->labelMode == 2)
        repaintImage();
}

namespace {

// The classes of the record computed again as its kind says: 0 on success.
int classifyRecord(CountState* record)
{
    // Cleared before the work and whatever the outcome, so a classification that cannot be done is
    // not tried again by every call of UpdateStaleClasses().
    record->classesStale = 0;
    if (record->classKind == 1) {
        int ids[3] = {0, 0, 0};
        int m = 0;
        // Stops at three classifiers, the size of ids, and takes those with the lowest ids first.
        // Without any classifier the function returns 2 and the class count stays as it is.
        for (int id = 0; id < kMeas && m < 3; ++id)
            if (record->classifierFlags[id])
                ids[m++] = id;
        if (m == 0)
            return 2;
        if (CountInRange(record, OPXBLB_FLAG_OUT) <= 0)
            return 2;
        WaitCursor wait;
        // classCount goes in as the number wanted and is replaced by the number the call returns.
        // The table's rows follow the new value.
        record->classCount
            = ClassifyObjects(record, ids, m, static_cast<int>(record->classCount), record->iterations ? 1 : 0);
    } else if (record->classKind == 0) {
        // With no classes defined the loop is skipped, which still counts as success. The sets of
        // all valid ranges are classified with the same bounds.
        const int n = static_cast<int>(std::clamp<LONG>(record->classCount, 0, kMaxClasses));
        if (n >= 1)
            for (int r = 0; r < std::clamp<int>(record->rangeCount, 0, kRanges); ++r)
                if (validSet(record->sets[r]))
                    AssignClassesByBounds(
                        record->sets[r], static_cast<int>(record->xMeasurement), record->classBounds, n);
    }
    return 0;
}

bool classFiltered(const CountState& record)
{
    return record.measEnabled[OPXBLB_M_CLASS] && record.filterRange[OPXBLB_M_CLASS][0] != 0.0f
        && record.filterRange[OPXBLB_M_CLASS][1] < 16.0f;
}

} // namespace

// Sets the kind first because classifyRecord() chooses its method by it, so the record and the
// table agree on the kind afterwards.
int classifyForTable(CountState* record, int kind)
{
    record->classKind = kind;
    return classifyRecord(record);
}

// Brings both open tables up to date with the active record. While the class filter is in force,
// the class table is rebuilt without a new classification.
void RefreshClassTables()
{
    Tool& t = tool();
    CountState* record = activeRecord();
    if (t.classesTable && IsWindow(t.classesTable)) {
        if (TableWindow* w = tableOf(t.classesTable))
            w->built = BuildClassTable(t.classesTable, w->kind, record && !classFiltered(*record));
    } else if (record && !classFiltered(*record) && record->outlineMode == 6 && record->classCount > 0) {
        classifyRecord(record);
    }
    if (t.rangeStatistics && IsWindow(t.rangeStatistics))
        if (TableWindow* w = tableOf(t.rangeStatistics))
            w->built = BuildClassTable(t.rangeStatistics, 2, false);
}

// Does the classification only when someone needs the classes and the record has been marked.
// classifyRecord() clears the mark, so further calls cost nothing until it is set again.
void UpdateStaleClasses(CountState* record)
{
    if (record && record->classesStale && hasValidSet(record))
        classifyRecord(record);
}

void RecordSaveClasses(const char* file, LONG flags)
{
    char line[4200];
    std::snprintf(line, sizeof line, "VtBlbSaveClasses(\"%s\", %s)", file ? file : "",
        flagNames(flags,
            {{S_APPEND, "S_APPEND"}, {S_STATS, "S_STATS"}, {S_CLIPBOARD, "S_CLIPBOARD"}, {S_LEGEND, "S_LEGEND"},
                {S_DDE, "S_DDE"}, {S_PRINTER, "S_PRINTER"}})
            .c_str());
    record(line);
}

namespace {

// The entries are assigned by position, so their order must match the members of ClassEntries.
// PFX_TABLE_EXPORT below makes the table available outside this module.
const ClassEntries kEntries = {
    &classifyDetailed,
    &ClassifyValues,
    &ClassifyObjects,
    &applyPercentOfSum,
    &computeClassTable,
    &RunAutoClassDialog,
    &RunSingleClassDialog,
    &ShowClassTable,
    &RefreshClassTables,
    &autoClassOptions,
    &rangeStatOptions,
    &RecordSaveClasses,
};

} // namespace

} // namespace blob

using namespace blob;

PFX_TABLE_EXPORT(ClassEntries, BlobClassEntries, kEntries)

PFX_DIALOG_EXPORT(dlgClassOptions, autoProcedure)

PFX_DIALOG_EXPORT(dlgSingleVarClasses, singleProcedure)

PFX_DIALOG_EXPORT(dlgClassList, tableProcedure)

// ---- Macro commands --------------------------------------------------------------------------------

namespace {

// The bytes of input slot i when it holds at least `bytes`, else null.
const void* inputBlock(const MacroCall& c, int i, size_t bytes)
{
    if (!hasSlot(c, i) || c.request->values[i] == 0 || (c.request->flags[i] & MACRO_ARG_IN) == 0)
        return nullptr;
    // A negative size is refused before the cast: as size_t it would become a huge number and pass
    // the comparison. The address is returned only when the block holds all the bytes the caller
    // is going to copy.
    if (c.request->sizes[i] < 0 || static_cast<size_t>(c.request->sizes[i]) < bytes)
        return nullptr;
    return reinterpret_cast<const void*>(c.request->values[i]);
}

// The active record for a command that needs counted objects: -6 without
// an image window, -10 without objects.
LONG countedRecord(CountState*& record)
{
    record = nullptr;
    if (!activeWindow() || activeImage() < 0)
        return kNoWindow;
    record = activeRecord();
    if (!record || !hasValidSet(record))
        return kNoSet;
    return 0;
}

// Any fifth argument other than 1 closes the table, and this works without an image or counted
// objects. In template mode the dialog asks for the values instead. Otherwise the arguments are
// checked in full before the record is changed, so a refused call leaves it as it was.
LONG serveShowAutoClass(const MacroCall& c)
{
    if (arg16(c, 4) != 1) {
        closeClassTable();
        return 0;
    }
    CountState* record = nullptr;
    if (const LONG failed = countedRecord(record))
        return failed;
    if (templateMode()) {
        RunAutoClassDialog(tool().mainWindow);
        return 0;
    }
    const int count = arg16(c, 1);
    const int classes = arg16(c, 2);
    if (count < 0 || count > 3 || classes < 1 || classes > kMaxClasses)
        return kBadArgument;
    int16_t ids[3] = {0, 0, 0};
    // With a count of 0 the block is not looked at. No classifier flag is then set, and
    // classifyRecord() returns 2, so there is no table to show.
    if (count > 0) {
        const void* block = inputBlock(c, 0, sizeof(int16_t) * static_cast<size_t>(count));
        if (!block)
            return kBadArgument;
        std::memcpy(ids, block, sizeof(int16_t) * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            if (ids[i] < 0 || ids[i] >= kMeas)
                return kBadArgument;
    }
    record->classCount = classes;
    record->iterations = arg16(c, 3) ? 1 : 0;
    // Old flags are cleared first, since classifyRecord() takes every flag it finds up to three.
    // An id given twice sets the same flag and counts once.
    std::fill(std::begin(record->classifierFlags), std::end(record->classifierFlags), 0);
    for (int i = 0; i < count; ++i)
        record->classifierFlags[ids[i]] = 1;
    ShowClassTable(record, 1);
    return 0;
}

// The fourth argument selects the action: 1 shows the class table, 2 the histogram over a given
// span, anything else closes the class table. Template mode replaces only the first of these by
// the dialog.
LONG serveShowSingleClass(const MacroCall& c)
{
    const int mode = arg16(c, 3);
    if (mode != 1 && mode != 2) {
        closeClassTable();
        return 0;
    }
    CountState* record = nullptr;
    if (const LONG failed = countedRecord(record))
        return failed;
    if (mode == 1 && templateMode()) {
        RunSingleClassDialog(tool().mainWindow);
        return 0;
    }
    const int id = arg16(c, 0);
    const int classes = arg16(c, 2);
    if (id < 0 || id >= kMeas)
        return kBadArgument;
    if (mode == 2) {
        if (classes < 1)
            return kBadArgument;
        const void* block = inputBlock(c, 1, 2 * sizeof(float));
        if (!block)
            return kBadArgument;
        float range[2] = {0, 0};
        std::memcpy(range, block, sizeof range);
        // Both ends are tested before the record is written, so a NaN never gets into the
        // histogram's span. This mode leaves the class count and the class bounds unchanged.
        if (std::isnan(range[0]) || std::isnan(range[1]))
            return kBadArgument;
        record->xMeasurement = id;
        record->histBins = classes;
        record->classRange[0] = range[0];
        record->classRange[1] = range[1];
        if (tool().histogram && IsWindow(tool().histogram))
            RefreshHistogram(tool().histogram, record);
        else
            OpenHistogram();
        return 0;
    }
    if (classes < 2 || classes > kMaxClasses)
        return kBadArgument;
    // One bound more than there are classes: 3 classes need 4 floats, that is 16 bytes. The check
    // above limits `classes`, so the copy fits the 17 places of `bounds`.
    const size_t bytes = sizeof(float) * static_cast<size_t>(classes + 1);
    const void* block = inputBlock(c, 1, bytes);
    if (!block)
        return kBadArgument;
    float bounds[17] = {};
    std::memcpy(bounds, block, bytes);
    // Bounds out of order would put objects into classes that do not hold
    // their values.
    for (int i = 0; i <= classes; ++i)
        if (!std::isfinite(bounds[i]) || (i > 0 && bounds[i] < bounds[i - 1]))
            return kBadArgument;
    record->classCount = classes;
    record->xMeasurement = id;
    std::copy(bounds, bounds + classes + 1, record->classBounds);
    ShowClassTable(record, 0);
    return 0;
}

// The flags are tested in a fixed order: printing goes first, then template mode, then clipboard
// and data transfer, and a file comes last. SendMessage() returns only after the window has
// handled the command, but its outcome is not passed back here.
LONG serveSaveClasses(const MacroCall& c)
{
    const LONG flags = argU16(c, 1);
    // S_STATS turns the command to the cluster window; otherwise the class table is meant. The
    // window has to be open already, as nothing is opened from here.
    HWND target = (flags & S_STATS) ? tool().cluster : tool().classesTable;
    if (!target || !IsWindow(target))
        return kNoWindow;
    const std::string file = argText(c, 0);
    if (flags & S_PRINTER) {
        SendMessage(target, WM_COMMAND, kTablePrint, 0);
        return 0;
    }
    if (templateMode()) {
        // The flags travel as lParam, where saveTableFile() picks them up after asking for the
        // file name.
        SendMessage(target, WM_COMMAND, kTableSave, flags);
        return 0;
    }
    if (flags & (S_CLIPBOARD | S_DDE)) {
        // When both flags are set, the transfer is done and the clipboard copy is not.
        SendMessage(target, WM_COMMAND, (flags & S_DDE) ? kTableTransfer : kTableCopyData, 0);
        return 0;
    }
    if (file.empty() || file.size() >= kLongestName)
        return kBadArgument;
    const int r = SaveTable(target, file.c_str(), flags);
    if (r != 0)
        return sayFailure("VtBlbSaveClasses", fileRefused(r), ("the file cannot be written: " + file).c_str());
    return 0;
}

} // namespace

// The catch stops every exception here and turns it into an error code, so none can leave through
// the macro interface. All of them are reported as a memory shortage, whatever their type.
LONG vtblob32::serveVtBlbShowAutoClass(const MacroCall& c)
{
    try {
        return serveShowAutoClass(c);
    } catch (...) {
        return OPXBLB_ERR_NO_MEMORY;
    }
}

LONG vtblob32::serveVtBlbShowSingleClass(const MacroCall& c)
{
    try {
        return serveShowSingleClass(c);
    } catch (...) {
        return OPXBLB_ERR_NO_MEMORY;
    }
}

LONG vtblob32::serveVtBlbSaveClasses(const MacroCall& c)
{
    try {
        return serveSaveClasses(c);
    } catch (...) {
        return OPXBLB_ERR_NO_MEMORY;
    }
}
