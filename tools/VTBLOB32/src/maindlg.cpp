// The main window of the Count/Size tool: the modeless dialog 1000 with its
// menu.  The user chooses how ranges are found, counts, clears and sets the
// main options here and reaches the rest of the tool through the menu; each
// action a macro can repeat is recorded as its statement.
//
// The windows of the data list, statistics, histograms, classes, files,
// printing and the editing dialogs come with later parts of the tool: their
// menu items are greyed or enabled by the same rules as the others and do
// nothing yet.
#include "blob.h"
#include "tablewin.h"
#include "kspfx/export.h"

#include "kspfx/host.h"

#include "vtmcall32_commands.h"
#include "vtproto/apprequest.h"
#include "vtutil/basicstr.h"
#include "vtutil/errors.h"
#include "vtutil/menurows.h"
#include "vtutil/placement.h"

#include "opxaoi.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The prompt of the macro library (an integer in 16 bits; 1 after OK).
VT_EXPORT LONG VtStGetInt(const char* prompt, void* value, LONG initial, LONG minimum, LONG maximum);

namespace blob {

namespace {

// ---- Texts ----------------------------------------------------------------------------

constexpr UINT kSelectColoursFirst = 20006;
constexpr UINT kTwoObjectsNeeded = 20007;
constexpr UINT kFillHolesQuestion = 20004;
constexpr UINT kSelectRange = 20039;
constexpr UINT kSelectColours = 20040;
constexpr UINT kCurrentRange = 20041;
constexpr UINT kAllClasses = 20089;
constexpr UINT kSizeCountQuestion = 20200;
constexpr UINT kErosionPrompt = 20201;
constexpr UINT kNoSegmentationTool = 20500;
constexpr UINT kLoadOutlineTitle = 20029;
constexpr UINT kSaveOutlineTitle = 20030;
constexpr UINT kOutlineFiles = 20501;
constexpr UINT kOutlineNotWritten = 20502;

// text(kCurrentRange) goes to formatted() as a printf format with two string arguments, so that
// entry must keep exactly two %s and any other percent sign in it must be doubled.
const VtStringEntry kMainWindowStrings[] = {
    {kFillHolesQuestion, "穴埋めを実行しますか?"},
    {kSelectColoursFirst, "先に色を選択して下さい"},
    {kTwoObjectsNeeded, "2個以上のｵﾌﾞｼﾞｪｸﾄが必要です"},
    {kSelectRange, "レンジを選択..."},
    {kSelectColours, "色を選択..."},
    {kCurrentRange, "現在のレンジ \t (%s....%s)"},
    {kAllClasses, "全クラス選択中"},
    {kSizeCountQuestion,
        "測定項目｢ｶｳﾝﾄ(補正済み)｣はオプションボタンで ｢境界上を除外｣の｢全ての境界｣オプションを指定して"
        "いる時のみ使用できます。\n｢全ての境界｣オプションに設定しますか?"},
    {kErosionPrompt, "収縮する最大ﾋﾟｸｾﾙ数を入力して下さい。"},
    {kNoSegmentationTool, "レンジの選択にはセグメンテーションツールが必要ですが、インストールされていません。"},
    {kLoadOutlineTitle, "アウトラインファイルを開く"},
    {kSaveOutlineTitle, "アウトラインファイルの保存"},
    {kOutlineFiles, "アウトライン"},
    {kOutlineNotWritten, "アウトラインファイルを書き込めません: "},
};

const StringTable g_mainWindowStrings(kMainWindowStrings);

// ---- Controls and menu items ---------------------------------------------------------------

constexpr int kDialogId = 1000;

// kClose has the value of IDOK, and command() treats it, IDCANCEL and kCloseWindow alike. The
// default button is kCount, so Enter starts a count rather than closing the window, unless another
// button has the focus.
enum Control : int {
    kClose = IDOK,
    kCount = 1001,
    kClear = 1002,
    kRangeText = 1003,
    kRangeGroup = 1005,
    kAutoBright = 1007,
    kAutoDark = 1008,
    kOptions = 1011,
    kMeasure = 1014,
    kShowObjects = 1015,
    kFilter = 1024,
    kTotal = 1025,
    kInRange = 1026,
    kManual = 1027,
    kAccumulate = 1028,
    kSelect = 1029,
};

// These ids share one switch in command() with the controls above, so a value used in both enums
// would give a duplicate case there and not compile.
enum MenuItem : UINT {
    kSaveData = 2000,
    kAppendData = 2005,
    kCopyData = 2006,
    kPrintData = 117,
    kTransferData = 2007,
    kTransferOptions = 2008,
    kSaveOutline = 2001,
    kLoadOutline = 2002,
    kSaveSettings = 2003,
    kLoadSettings = 2004,
    kRecordEnvironment = 116,
    kCloseWindow = 9999,
    kSplitDialog = 3101,
    kAutoSplit = 3102,
    kWatershed = 3105,
    kRestrictedWatershed = 125,
    kDrawDialog = 3103,
    kAoiToObjects = 122,
    kSmooth = 3106,
    kFillHoles = 3107,
    kExclude = 121,
    kDeleteExcluded = 119,
    kDataList = 4001,
    kStatistics = 4002,
    kHistogram = 4004,
    kScattergram = 4005,
    kObjectWindow = 4006,
    kRangeStatistics = 4007,
    kMeasurements = 5000,
    kMeasurementsPlain = 123,
    kPopulationDensity = 5002,
    kClusters = 5003,
    kAutoClasses = 5004,
    kSingleClasses = 5005,
    kFlatten = 6000,
    kCreateMask = 6001,
    kSortObjects = 120,
};

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// The auto styles change the tick before BN_CLICKED is sent. The handlers below therefore read the
// new state with checked() and never toggle it themselves.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// No tab stop here: within a radio group Tab should stop once and the arrow keys move, so only
// kManual, the first of the group, adds WS_TABSTOP.
constexpr DWORD kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;

// The order matters beyond looks. WS_GROUP on kManual opens the radio group and WS_GROUP on
// kSelect closes it, so the three range buttons between them clear one another. A control put in
// the middle, or a lost WS_GROUP, would change which buttons exclude each other.
const VtDlgItem kItems[] = {
    {kManual, "BUTTON", "手動でレンジを指定", kRadio | WS_GROUP | WS_TABSTOP, 0, 12, 15, 120, 10},
    {kAutoBright, "BUTTON", "自動 (明るいｵﾌﾞｼﾞｪｸﾄ)", kRadio, 0, 12, 27, 120, 10},
    {kAutoDark, "BUTTON", "自動 (暗いｵﾌﾞｼﾞｪｸﾄ)", kRadio, 0, 12, 39, 120, 10},
    {kSelect, "BUTTON", "レンジを選択...", kButton | WS_GROUP, 0, 12, 52, 76, 13},
    {kRangeText, "STATIC", "", kLabel, 0, 6, 76, 208, 10},
    {kMeasure, "BUTTON", "ｵﾌﾞｼﾞｪｸﾄを測定する", kCheck, 0, 6, 89, 132, 10},
    {kFilter, "BUTTON", "フィルタレンジを適用する", kCheck, 0, 16, 101, 122, 10},
    {kAccumulate, "BUTTON", "カウント結果を累積する", kCheck, 0, 6, 113, 132, 10},
    {kShowObjects, "BUTTON", "ｵﾌﾞｼﾞｪｸﾄを画像に表示する", kCheck, 0, 6, 125, 132, 10},
    {IDC_STATIC, "STATIC", "総数:", kLabel, 0, 6, 140, 30, 10},
    {kTotal, "STATIC", "0", kLabel, 0, 36, 140, 50, 10},
    {IDC_STATIC, "STATIC", "レンジ内:", kLabel, 0, 96, 140, 46, 10},
    {kInRange, "STATIC", "0", kLabel, 0, 142, 140, 60, 10},
    {kCount, "BUTTON", "カウント", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 148, 8, 66, 14},
    {kClear, "BUTTON", "クリア", kButton, 0, 148, 25, 66, 14},
    {kOptions, "BUTTON", "オプション...", kButton, 0, 148, 42, 66, 14},
    {kClose, "BUTTON", "閉じる", kButton, 0, 148, 59, 66, 14},
    // The frame comes last: below the buttons it surrounds, which it would
    // otherwise paint over.
    {kRangeGroup, "BUTTON", "レンジの選択", WS_VISIBLE | BS_GROUPBOX, 0, 6, 4, 132, 66},
};

// There is no WS_VISIBLE, so the dialog stays hidden while initialise() fills it and moves it to
// its saved place; OpenMainWindow shows it afterwards. The 220 by 154 dialog units are also the
// client size that initialise() restores once the menu is attached.
const VtDlgTemplate kTemplate = {nullptr, kDialogId, "ｶｳﾝﾄ/ｻｲｽﾞ", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
    20, 20, 220, 154, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// The window's menu (105), made when the window opens.

struct MenuPopup {
    const char* title;
    const MenuRow* entries;
    size_t count;
};

const MenuRow kFileMenu[] = {
    {kSaveData, "データの保存..."},
    {kAppendData, "データの追加保存..."},
    {kCopyData, "データのコピー"},
    {kPrintData, "データの印刷..."},
    {kTransferData, "データ転送"},
    {kTransferOptions, "データ転送の設定..."},
    {0, nullptr},
    {kSaveOutline, "アウトラインの保存..."},
    {kLoadOutline, "アウトラインの読み込み..."},
    {kSaveSettings, "設定の保存..."},
    {kLoadSettings, "設定の読み込み..."},
    {0, nullptr},
    {kRecordEnvironment, "環境の記録"},
    {0, nullptr},
    {kCloseWindow, "閉じる"},
};

const MenuRow kEditMenu[] = {
    {kSplitDialog, "ｵﾌﾞｼﾞｪｸﾄの分割..."},
    {kAutoSplit, "自動分割"},
    {kWatershed, "Watershed 分割"},
    {kRestrictedWatershed, "制限付き Watershed 分割..."},
    {kDrawDialog, "ｵﾌﾞｼﾞｪｸﾄの描画/結合..."},
    {kAoiToObjects, "AOI をｵﾌﾞｼﾞｪｸﾄに"},
    {0, nullptr},
    {kSmooth, "ｵﾌﾞｼﾞｪｸﾄの平滑化..."},
    {kFillHoles, "穴埋め"},
    {0, nullptr},
    {kExclude, "ｵﾌﾞｼﾞｪｸﾄの除外/復元"},
    {kDeleteExcluded, "除外したｵﾌﾞｼﾞｪｸﾄの削除"},
};

const MenuRow kViewMenu[] = {
    {kDataList, "測定データ"},
    {kStatistics, "統計"},
    {kHistogram, "ヒストグラム"},
    {kScattergram, "散布図"},
    {kObjectWindow, "ｵﾌﾞｼﾞｪｸﾄ ウィンドウ"},
    {kRangeStatistics, "レンジ別統計"},
};

// kMeasurementsPlain has no row in this menu, yet command() still answers it, with 0 instead of 1
// as the argument of the measurement dialog.
const MenuRow kMeasureMenu[] = {
    {kMeasurements, "測定項目..."},
    {kPopulationDensity, "個体密度..."},
    {kClusters, "クラスタ"},
    {kAutoClasses, "自動分類..."},
    {kSingleClasses, "単一変数によるクラス..."},
};

const MenuRow kImageMenu[] = {
    {kFlatten, "背景の平坦化..."},
    {kCreateMask, "マスクの作成"},
    {kSortObjects, "ｵﾌﾞｼﾞｪｸﾄのソート"},
};

// N is deduced from the array, so the count cannot drift from the rows. Only a pointer is kept, so
// the array must outlive the popup, as the static tables above do.
template<size_t N> constexpr MenuPopup popup(const char* title, const MenuRow (&entries)[N])
{
    return {title, entries, N};
}

const MenuPopup kMenu[] = {
    popup("ファイル", kFileMenu),
    popup("編集", kEditMenu),
    popup("表示", kViewMenu),
    popup("測定", kMeasureMenu),
    popup("画像", kImageMenu),
};

// Null when the bar cannot be made. initialise() then opens the window without a menu, and
// UpdateMenuState returns at once on a null menu.
HMENU createMainMenu()
{
    HMENU bar = CreateMenu();
    if (!bar)
        return nullptr;
    for (const MenuPopup& p : kMenu)
        AppendMenuPopup(bar, p.title, {p.entries, p.count});
    return bar;
}

// ---- Small helpers -------------------------------------------------------------------------

bool isColourType(int type)
{
    // Every type not named here takes the single-channel path: one range shown from channel 0, and
    // the range wording on the select button instead of the colour wording.
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

std::string formatted(const char* format, const std::string& a, const std::string& b)
{
    // A longer result is cut at 255 bytes rather than overrunning, which leaves ample room for a
    // caption and two numbers.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
    return buffer;
}

std::string decimal(LONG value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(value));
    return buffer;
}

// For example, recordAttribute("BLOB_BRIGHTOBJ", 0) records VtBlbSetAttr(BLOB_BRIGHTOBJ, 0).
void recordAttribute(const char* name, LONG value)
{
    record(std::string("VtBlbSetAttr(") + name + ", " + decimal(value) + ")");
}

// The record the main window's options act on: the active image's, else
// the default record (sets cleared).
CountState& optionsRecord()
{
    return recordOrDefault();
}

// Items are looked up in the bar's popups, so that an item id can never be
// taken for the id of a popup of the bar itself.
void enableItem(HMENU menu, UINT id, bool on)
{
    const UINT state = MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED);
    bool popups = false;
    // A failed query gives -1, so the loop is skipped and the item is looked up in the menu
    // itself.
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i)
        if (HMENU sub = GetSubMenu(menu, i)) {
            popups = true;
            EnableMenuItem(sub, id, state);
        }
    // A menu without popups holds its items directly. On the bar this step is left out, since a
    // lookup by command there could hit the bar's own entries.
    if (!popups)
        EnableMenuItem(menu, id, state);
}

// The first valid set of the record, 0 when none.
LONG firstSet(const CountState* record)
{
    if (!record)
        return 0;
    for (LONG s : record->sets)
        if (validSet(s))
            return s;
    return 0;
}

bool activeImageHasAoi()
{
    if (!activeWindow())
        return false;
    // Zeroed before the request, so a request that fills nothing in reads as no AOI.
    AoiShapeRequest shape {};
    pfx::Request(tool().app, REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&shape));
    return shape.shape != 0;
}

// count() sends this after every result, failures included, and destroyed() sends it when the
// window goes. It is sent, not posted, so the main program has handled it before the caller goes
// on.
void endMacroWait()
{
    if (HWND app = tool().app)
        SendMessage(app, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
}

// The ranges of the image's segmentation property into the record; false
// when it has none.
bool takeSegmentationRanges(CORIMG image, CountState& record)
{
    if (image <= 0)
        return false;
    // On false the record is untouched. StartRangeSelection uses that answer to fall back on a
    // threshold range, while initialise() and chooseManual() ignore it and keep the ranges already
    // there.
    const CSegProp* prop = segGetProp(image);
    if (!prop)
        return false;
    rangesFromSegmentation(*prop, record);
    return true;
}

// Opening on an image without a record shows the default record's first
// range in the image's units.  The default record keeps its range in the
// units it was last shown in, so a window opened again (or on an image of
// another type) starts again from the 8-bit bounds it was scaled from
// rather than scaling the scaled bounds once more.
struct ScaledDefaultRange {
    // Both arrays hold the three low bounds first and then the three high ones, the order
    // scaleDefaultRange packs and unpacks. `original` is in 8-bit units, `scaled` in those of the
    // image last shown.
    bool valid = false;
    float original[6] = {};
    float scaled[6] = {};
};

ScaledDefaultRange& scaledDefaultRange()
{
    // The memo lives in the tool's state and not in the window, which is what lets it outlast a
    // close and the next opening.
    return tool().mainPart.as<ScaledDefaultRange>();
}

void scaleDefaultRange(CORIMG image)
{
    RangeRecord& range = defaults().ranges[0];
    ScaledDefaultRange& memo = scaledDefaultRange();
    float bounds[6] = {range.low[0], range.low[1], range.low[2], range.high[0], range.high[1], range.high[2]};
    // Say the defaults are 100 to 200 and the image turns them into A to B. The first opening
    // stores both pairs; the next finds A to B, sees they are its own result and goes back to 100
    // to 200 before scaling. Bounds that differ are taken as 8-bit bounds themselves. A bitwise
    // compare is enough, because the range was filled from these very floats.
    if (memo.valid && std::memcmp(bounds, memo.scaled, sizeof bounds) == 0)
        std::memcpy(bounds, memo.original, sizeof bounds);
    // Must come before the loop, which scales the bounds in place.
    std::memcpy(memo.original, bounds, sizeof bounds);
    for (float& b : bounds)
        b = static_cast<float>(scaleFrom8Bit(image, b));
    std::memcpy(memo.scaled, bounds, sizeof bounds);
    memo.valid = true;
    for (int c = 0; c < 3; ++c) {
        range.low[c] = bounds[c];
        range.high[c] = bounds[3 + c];
    }
}

// The automatic range's bounds as the current range text shows them.
void automaticBounds(int type, bool bright, std::string& low, std::string& high)
{
    // The 8-bit values stand for every type without a case below. The middle belongs to both
    // halves: a 12-bit image reads 2048 to 4095 for bright objects and 0 to 2048 for dark ones.
    const char* top = "255";
    const char* middle = "128";
    switch (type) {
    case IMC_BILEVEL:
        top = "255";
        middle = "1";
        break;
    case IMC_GRAY12:
    case IMC_RGB36:
        top = "4095";
        middle = "2048";
        break;
    case IMC_GRAY16:
    case IMC_RGB48:
        top = "65535";
        middle = "32768";
        break;
    case IMC_FLOAT:
        // A float image has no fixed top, so its bounds appear as question marks; only the 0 of
        // the dark half is known.
        top = "?";
        middle = "?";
        break;
    default:
        break;
    }
    if (bright) {
        low = middle;
        high = top;
    } else {
        low = "0";
        high = middle;
    }
}

// The automatic bounds win only when the caller asks for them and the record is in automatic mode.
// count() asks only while the image has no record, so after a count that left one the text shows
// the stored range instead, or the all-classes text for a colour image.
void showRangeText(HWND window, const CountState& record, int type, bool showAutomaticRange)
{
    std::string shown;
    if (showAutomaticRange && record.autoRange) {
        std::string low, high;
        automaticBounds(type, record.brightObjects != 0, low, high);
        shown = formatted(text(kCurrentRange).c_str(), low, high);
    } else if (isColourType(type)) {
        shown = text(kAllClasses);
    } else {
        int current = static_cast<int>(record.currentRange);
        // The index comes from the record and is checked before it is used; an index outside 0 to
        // kRanges - 1 shows the first range.
        if (current < 0 || current >= kRanges)
            current = 0;
        const RangeRecord& r = record.ranges[current];
        shown = formatted(text(kCurrentRange).c_str(), number(r.low[0], 8), number(r.high[0], 8));
    }
    SetDlgItemText(window, kRangeText, shown.c_str());
}

// ---- Commands -----------------------------------------------------------------------------------

bool checked(HWND window, int id)
{
    return IsDlgButtonChecked(window, id) == BST_CHECKED;
}

// The controls, totals and menu are refreshed on success and failure alike, and each step asks for
// activeRecord() afresh, because the count may have given the image a record it lacked before.
void count(HWND window)
{
    const int result = CountObjects(-1, -1);
    if (result == 2)
        messageBox(window, kSelectColoursFirst, MB_OK | MB_ICONEXCLAMATION);
    // A count that failed is not recorded: played back it would fail again
    // and end the macro in an error where the session went on.
    if (result == 0) {
        // Two statements stand for one press of the button: the count itself and the update after
        // it.
        record("VtBlbCount()");
        record("VtBlbUpdate(0)");
    }
    endMacroWait();
    RefreshMainWindowControls(window, activeRecord() == nullptr);
    RefreshMainWindowTotals(window, activeRecord());
    UpdateMenuState(GetMenu(window), activeRecord());
}

void chooseAutomatic(HWND window, int id)
{
    // Acts only for the button that now holds the tick, so a notification from a button that is
    // not checked changes and records nothing.
    if (!checked(window, id))
        return;
    CountState& r = optionsRecord();
    r.autoRange = 1;
    // One handler serves both automatic buttons: kAutoBright stores 1 and kAutoDark 0. The mode
    // and the brightness are recorded as two statements, so a replay sets both whatever was chosen
    // before.
    r.brightObjects = id == kAutoBright ? 1 : 0;
    RefreshMainWindowControls(window, true);
    record("VtBlbSetAttr(BLOB_AUTORANGE, 1)");
    recordAttribute("BLOB_BRIGHTOBJ", r.brightObjects);
}

void chooseManual(HWND window)
{
    if (!checked(window, kManual))
        return;
    CountState& r = optionsRecord();
    r.autoRange = 0;
    // Ranges already set in the segmentation tool replace the record's; without them the record
    // keeps its own. It must run before the refresh, which shows the range text. Only the switch
    // to manual is recorded, not the bounds.
    takeSegmentationRanges(activeImage(), r);
    RefreshMainWindowControls(window, true);
    record("VtBlbSetAttr(BLOB_AUTORANGE, 0)");
}

void toggleMeasure(HWND window)
{
    CountState& r = optionsRecord();
    r.measureObjects = checked(window, kMeasure) ? 1 : 0;
    // The filter works only together with measuring, so its box is cleared and disabled when
    // measuring goes off. The stored filterObjects is left alone: with it at 1, switching
    // measuring off and on again brings the tick back.
    CheckDlgButton(window, kFilter, r.measureObjects && r.filterObjects ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(window, kFilter), r.measureObjects != 0);
    recordAttribute("BLOB_MEASUREOBJECTS", r.measureObjects);
}

void toggleFilter(HWND window)
{
    CountState& r = optionsRecord();
    r.filterObjects = checked(window, kFilter) ? 1 : 0;
    recordAttribute("BLOB_FILTEROBJECTS", r.filterObjects);
}

void toggleAccumulate(HWND window)
{
    CountState& r = optionsRecord();
    // The box and the field have opposite senses: a ticked box means accumulate, which is
    // overwrite 0. BLOB_ADDCOUNT carries overwrite as it is, so ticking the box records 0.
    // RefreshMainWindowControls inverts it in the same way when it sets the tick.
    r.overwrite = checked(window, kAccumulate) ? 0 : 1;
    recordAttribute("BLOB_ADDCOUNT", r.overwrite);
}

void toggleShowObjects(HWND window)
{
    // Unlike the other boxes this one goes to the active image's own record, not to the default
    // one, and records no statement.
    if (CountState* r = activeRecord())
        r->showMeasureGraphics = checked(window, kShowObjects) ? 1 : 0;
    if (HWND w = activeWindow())
        InvalidateRect(w, nullptr, TRUE);
}

// Commands that need at least two objects in range.
bool twoObjectsInRange(HWND window)
{
    const CountState* r = activeRecord();
    // hasValidSet comes first so that CountInRange is not asked about a missing record. The flag
    // is the one behind the in-range total in the window, so a total of 1 brings up the message
    // and 2 lets the command run.
    if (hasValidSet(r) && CountInRange(r, OPXBLB_FLAG_OUT) >= 2)
        return true;
    messageBox(window, kTwoObjectsNeeded, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void restrictedWatershed()
{
    CountState* r = activeRecord();
    if (!hasValidSet(r))
        return;
    // Only the low 16 bits are offered as the starting value, and whatever falls outside 1 to 126
    // becomes 1: a stored 0 or 127 prompts with 1, a stored 126 with 126.
    LONG kept = r->maxErosions & 0xFFFF;
    if (kept < 1 || kept > 126)
        kept = 1;
    // The prompt writes a 16-bit integer through a void pointer, so the variable must have exactly
    // this width.
    int16_t erosions = static_cast<int16_t>(kept);
    if (VtStGetInt(text(kErosionPrompt).c_str(), &erosions, kept, 1, 126) != 1)
        return;
    // Checked again although the prompt was given the same limits, since the value is both stored
    // and passed to the split.
    if (erosions < 1 || erosions > 126)
        return;
    // Kept so that the next prompt starts from this value. The plain watershed command passes 0
    // instead and leaves the stored value alone.
    r->maxErosions = erosions;
    SplitObjectsWatershed(erosions);
}

void measurements(HWND window, int param)
{
    // Read before the dialog, which may change it. The question is put only when this measurement
    // goes from off to on while cleanBorder is not 1; if it was on already, the user is not asked
    // again.
    const LONG before = recordOrDefault().measEnabled[OPXBLB_M_SIZECOUNT];
    RunMeasurementDialog(window, param);
    // Fetched anew after the dialog instead of holding a reference across it.
    CountState& r = recordOrDefault();
    if (!before && r.measEnabled[OPXBLB_M_SIZECOUNT] && r.cleanBorder != 1
        && messageBox(window, kSizeCountQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES)
        r.cleanBorder = 1;
}

void openObjectWindow()
{
    Tool& t = tool();
    if (!hasValidSet(activeRecord()))
        return;
    // The window records its own opening.
    OpenObjectWindow(t.selObject, t.selRange);
}

bool forwardedToImageWindow(UINT id)
{
    // Ids that command() has no case for and that belong to the active image window. The ranges
    // have gaps: 818 and 820 are passed on, 819 is dropped.
    return (id >= 510 && id <= 512) || (id >= 811 && id <= 818) || id == 820 || id == 835 || id == 836 || id == 3005;
}

// The outline file's name from the file dialog titled by `titleId`
// (20029 load, 20030 save); false when the user cancelled.
bool chooseOutlineFile(HWND owner, UINT titleId, bool save, std::string& name)
{
    FileChoice choice;
    choice.title = text(titleId);
    choice.kind = text(kOutlineFiles);
    choice.extension = "out";
    choice.save = save;
    return chooseFile(owner, choice, name);
}

void saveOutline(HWND window)
{
    const CountState* r = activeRecord();
    std::string name;
    // The set is tested first, so no file dialog appears when there is nothing to save.
    if (!hasValidSet(r) || !chooseOutlineFile(window, kSaveOutlineTitle, true, name))
        return;
    if (WriteOutlineFile(name.c_str(), *r) != 0) {
        messageBox(window, text(kOutlineNotWritten) + name, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Reached only after a successful write, so a cancelled or failed save leaves no statement.
    // KsBasicQuote turns the name into a string literal of the macro language.
    record("VtBlbSaveOutline(" + KsBasicQuote(name) + ")");
}

void loadOutline(HWND window)
{
    std::string name;
    if (!chooseOutlineFile(window, kLoadOutlineTitle, false, name))
        return;
    // The reader says what was wrong with a file it refuses.
    if (LoadOutlineObjects(name.c_str()) <= 0)
        return;
    // Only a positive result gets here, so a refused file, or one that yielded nothing, is neither
    // recorded nor allowed to touch the totals.
    record("VtBlbLoadOutline(" + KsBasicQuote(name) + ")");
    RefreshMainWindowTotals(window, activeRecord());
}

void command(HWND window, WPARAM wParam, LPARAM lParam)
{
    // Clicks, menu items and accelerators; no other notification acts.
    if (HIWORD(wParam) != BN_CLICKED && HIWORD(wParam) != 1)
        return;
    const UINT id = LOWORD(wParam);
    switch (id) {
    case kClose:
    case IDCANCEL:
    case kCloseWindow:
        // The dialog is modeless, so it is ended with DestroyWindow and not EndDialog; the
        // clean-up follows in destroyed().
        DestroyWindow(window);
        return;
    case kCount:
        count(window);
        return;
    case kClear:
        DeleteAllObjects(window);
        // Brings the totals up to date and disables the clear button once no valid set is left.
        RefreshMainWindowTotals(window, activeRecord());
        return;
    case kAutoBright:
    case kAutoDark:
        chooseAutomatic(window, static_cast<int>(id));
        return;
    case kManual:
        chooseManual(window);
        return;
    case kSelect:
        StartRangeSelection();
        return;
    case kOptions:
        OpenOptions(window);
        return;
    case kMeasure:
        toggleMeasure(window);
        return;
    case kFilter:
        toggleFilter(window);
        return;
    case kAccumulate:
        toggleAccumulate(window);
        return;
    case kShowObjects:
        toggleShowObjects(window);
        return;
    case kRecordEnvironment:
        RecordEnvironment();
        return;
    case kAutoSplit:
        // Repeats the rule that greys the menu item, for a command that reaches the window by
        // another way than the menu.
        if (hasValidSet(activeRecord()))
            SplitObjectsAuto();
        return;
    case kWatershed:
        SplitObjectsWatershed(0);
        return;
    case kRestrictedWatershed:
        restrictedWatershed();
        return;
    case kFillHoles:
        // The question is put only when there are objects to fill; without a valid set the command
        // ends silently.
        if (hasValidSet(activeRecord()) && messageBox(window, kFillHolesQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES)
            FillObjectHoles();
        return;
    case kExclude:
        ExcludeObjectsByClicking(window);
        return;
    case kDeleteExcluded:
        DeleteExcludedObjects(window);
        return;
    case kAoiToObjects:
        ObjectsFromAoi(1);
        return;
    case kObjectWindow:
        openObjectWindow();
        return;
    case kRangeStatistics:
        if (twoObjectsInRange(window))
            ShowClassTable(activeRecord(), 2);
        return;
    case kAutoClasses:
        if (twoObjectsInRange(window))
            RunAutoClassDialog(window);
        return;
    case kSingleClasses:
        if (twoObjectsInRange(window))
            RunSingleClassDialog(window);
        return;
    case kDataList:
        OpenDataList();
        return;
    case kStatistics:
        OpenStatisticsList();
        return;
    case kHistogram:
        OpenHistogram();
        return;
    case kScattergram:
        OpenScattergram();
        return;
    case kPopulationDensity:
        LoadSitesFromMenu(window);
        return;
    case kClusters:
        OpenClusterWindow();
        return;
    case kSaveData:
    case kAppendData:
    case kCopyData:
    case kPrintData:
    case kTransferData:
    case kTransferOptions:
        // All six data items share one handler, which tells them apart by the id.
        DataCommand(window, id);
        return;
    case kMeasurements:
        measurements(window, 1);
        return;
    case kMeasurementsPlain:
        measurements(window, 0);
        return;
    case kCreateMask:
        CreateObjectMask();
        return;
    case kSaveOutline:
        saveOutline(window);
        return;
    case kLoadOutline:
        loadOutline(window);
        return;
    case kSaveSettings:
        SaveSettingsFromMenu(window);
        return;
    case kLoadSettings:
        LoadSettingsFromMenu(window);
        return;
    case kSplitDialog:
        OpenSplitDialog(window);
        return;
    case kDrawDialog:
        OpenDrawDialog(window);
        return;
    case kSmooth:
        if (hasValidSet(activeRecord())) {
            const int amount = RunSmoothingDialog(window, 1);
            // A negative amount means no smoothing. Zero is a valid answer and is passed on.
            if (amount >= 0)
                SmoothObjects(amount);
        }
        return;
    case kFlatten: {
        CountState& r = recordOrDefault();
        if (RunFlattenDialog(window, r) == 1)
            FlattenBackground(r);
        // Refreshed whatever the dialog answered. As after a count, the automatic range is shown
        // only while the image has no record.
        RefreshMainWindowControls(window, activeRecord() == nullptr);
        return;
    }
    case kSortObjects:
        VtSortShow(1);
        return;
    default:
        break;
    }
    if (forwardedToImageWindow(id))
        if (HWND w = activeWindow())
            SendMessage(w, WM_COMMAND, wParam, lParam);
}

void initialise(HWND window)
{
    Tool& t = tool();
    // Stored here rather than after the create call returns, so code that runs while the dialog is
    // still being made already finds the window.
    t.mainWindow = window;
    if (HMENU menu = createMainMenu()) {
        // The menu bar takes its height from the client area the template
        // gave: the window grows by it so that every control stays in view.
        SetMenu(window, menu);
        keepClientHeight(window, kTemplate.cx, kTemplate.cy);
    }
    const CORIMG image = activeImage();
    CountState* own = recordOf(image);
    if (!own) {
        if (image >= 0)
            scaleDefaultRange(image);
        // The default record stands in for an image that has no count, so set numbers left in it
        // must not pass for objects of this image.
        for (LONG& s : defaults().sets)
            s = 0;
    }
    // Comes after scaleDefaultRange so that ranges from the image's segmentation property win over
    // the scaled defaults; in the other order they would be overwritten or scaled.
    takeSegmentationRanges(image, own ? *own : defaults());
    RefreshMainWindowTotals(window, own);
    RefreshMainWindowControls(window, true);
    CheckDlgButton(window, kShowObjects, (own ? *own : defaults()).showMeasureGraphics ? BST_CHECKED : BST_UNCHECKED);
    UpdateMenuState(GetMenu(window), own);
    // The section and key must match those in destroyed(), or the window would not reopen where it
    // was closed.
    RestoreWindowPlacement(window, t.app, kSettingsSection, "MainWinPos");
    record("VtBlbShow(1)");
}

void destroyed(HWND window)
{
    Tool& t = tool();
    // Cleared only if it still names this window. OpenMainWindow takes a non-null handle for an
    // open window and would just activate it instead of making a new one.
    if (t.mainWindow == window)
        t.mainWindow = nullptr;
    DestroyToolWindows();
    pfx::Request(tool().app, REQ_SET_FRONT_WINDOW, 0);
    pfx::Request(tool().app, REQ_SET_ACTIVE_SLOT, -1);
    record("VtBlbShow(0)");
    endMacroWait();
    // Reads the position from the window, so it has to run while the handle is still valid.
    SaveWindowPlacement(window, t.app, kSettingsSection, "MainWinPos");
    detachTableMenu(window);
}

// The tool's background under the static texts (eraseTableBackground) and
// the menu brought up to date as it opens.
bool ownMessage(HWND window, UINT message, WPARAM wParam, LPARAM, INT_PTR& result)
{
    // Both messages handled here end with the result TRUE. For the erase message that tells the
    // system the background is done, so it does not paint over it. A false answer marks the
    // message as not handled here.
    if (message == WM_ERASEBKGND)
        eraseTableBackground(window, wParam);
    else if (message == WM_INITMENU)
        UpdateMenuState(reinterpret_cast<HMENU>(wParam), activeRecord());
    else
        return false;
    result = TRUE;
    return true;
}

// The entries are matched by position, so their order must follow the members of TableWindowClass.
const TableWindowClass kWindowClass = {&initialise, nullptr, &command, &destroyed, nullptr, &ownMessage};

INT_PTR dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return tableDialogProcedure(kWindowClass, window, message, wParam, lParam);
}

} // namespace

// ---- The window's functions ------------------------------------------------------------------

void OpenMainWindow()
{
    Tool& t = tool();
    // One main window at a time: a second call only brings the open one to the front.
    if (t.mainWindow) {
        SetActiveWindow(t.mainWindow);
        return;
    }
    HWND app = t.app;
    // The main program is disabled while the dialog is made, so no input can reach it half way. It
    // is enabled again only if it was enabled before, so a state set by somebody else survives,
    // and this happens even when creation fails.
    const bool appEnabled = app && IsWindowEnabled(app);
    if (app)
        EnableWindow(app, FALSE);
    // initialise() has set t.mainWindow by the time this returns. Passing the main program as
    // owner keeps the dialog above it.
    HWND window = CreateDialogIndirectParam(t.instance, &kTemplate, app, &dlgBlob, 0);
    if (app && appEnabled)
        EnableWindow(app, TRUE);
    if (window)
        ShowWindow(window, SW_SHOW);
}

// More than a repaint: for a bilevel image it also changes the record, as shown below. With a null
// window it does nothing, so callers need not test for an open window.
void RefreshMainWindowControls(HWND window, bool showAutomaticRange)
{
    if (!window)
        return;
    CountState& r = recordOrDefault();
    CheckDlgButton(window, kMeasure, r.measureObjects ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, kFilter, r.measureObjects && r.filterObjects ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(window, kFilter), r.measureObjects != 0);
    CheckDlgButton(window, kAccumulate, r.overwrite ? BST_UNCHECKED : BST_CHECKED);

    const int type = imageType(activeImage());
    SetDlgItemText(window, kSelect, text(isColourType(type) ? kSelectColours : kSelectRange).c_str());
    // Black and white images have no manual range, so a manual record is switched to automatic
    // with dark objects. This precedes the lines that set the radio buttons and the range text,
    // which then show the new state. The manual button is disabled for such an image further down.
    if (type == IMC_BILEVEL && !r.autoRange) {
        r.autoRange = 1;
        r.brightObjects = 0;
    }
    EnableWindow(GetDlgItem(window, kSelect), !r.autoRange);
    // The three conditions exclude one another and cover every case, so exactly one radio button
    // is ticked: automatic bright, automatic dark or manual.
    CheckDlgButton(window, kAutoBright, r.autoRange && r.brightObjects ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, kAutoDark, r.autoRange && !r.brightObjects ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, kManual, r.autoRange ? BST_UNCHECKED : BST_CHECKED);
    EnableWindow(GetDlgItem(window, kManual), type != IMC_BILEVEL);
    showRangeText(window, r, type, showAutomaticRange);
    UpdateMenuState(GetMenu(window), activeRecord());
}

void RefreshMainWindowTotals(HWND window, const CountState* record)
{
    if (!window)
        return;
    const bool objects = hasValidSet(record);
    EnableWindow(GetDlgItem(window, kClear), objects);
    // The total passes no flag and the in-range text passes OPXBLB_FLAG_OUT; without a record both
    // show 0.
    SetDlgItemText(window, kTotal, decimal(record ? CountInRange(record, 0) : 0).c_str());
    SetDlgItemText(window, kInRange, decimal(record ? CountInRange(record, OPXBLB_FLAG_OUT) : 0).c_str());
}

// The groups build on one another: objects needs a valid set, kept also needs a positive count for
// OPXBLB_FLAG_FILTERED, and measured also needs statistics. A later group is therefore never
// enabled while an earlier condition fails.
void UpdateMenuState(HMENU menu, const CountState* record)
{
    if (!menu)
        return;
    const bool objects = hasValidSet(record);
    static const UINT kNeedObjects[] = {kSaveOutline, kSplitDialog, kAutoSplit, kWatershed, kRestrictedWatershed,
        kSmooth, kFillHoles, kPopulationDensity, kClusters, kCreateMask, kSortObjects};
    for (UINT id : kNeedObjects)
        enableItem(menu, id, objects);
    // The record is read only after objects is true, which is what keeps a null record from being
    // dereferenced here and in the next test.
    enableItem(menu, kRangeStatistics, objects && record->rangeCount >= 2);

    const bool kept = objects && CountInRange(record, OPXBLB_FLAG_FILTERED) > 0;
    static const UINT kNeedKept[] = {kDeleteExcluded, kExclude, kObjectWindow, kAutoClasses, kSingleClasses};
    for (UINT id : kNeedKept)
        enableItem(menu, id, kept);

    // Asks for statistics with no output array, only to learn whether they exist; zero means they
    // do. The query comes last because firstSet gives a real set only once a valid one is known to
    // be there.
    const bool measured = kept && OpxBlbSetStat(firstSet(record), 0, 0, nullptr) == 0;
    static const UINT kNeedData[] = {
        kSaveData, kAppendData, kCopyData, kPrintData, kTransferData, kDataList, kStatistics, kHistogram, kScattergram};
    for (UINT id : kNeedData)
        enableItem(menu, id, measured);

    enableItem(menu, kDrawDialog, true);
    enableItem(menu, kRecordEnvironment, recording());
    const int type = imageType(activeImage());
    // A negative type means there is no usable image, so the item is greyed then as well as for
    // black and white images.
    enableItem(menu, kFlatten, type >= 0 && type != IMC_BILEVEL);
    enableItem(menu, kAoiToObjects, activeImageHasAoi());

    // The sort tool is not part of this build: its item stays greyed rather
    // than offering a command that does nothing.
    static const UINT kAbsent[] = {kSortObjects};
    // Must stay after the loops above, since kSortObjects is also in kNeedObjects and would
    // otherwise be enabled again whenever there are objects.
    for (UINT id : kAbsent)
        enableItem(menu, id, false);
}

void StartRangeSelection()
{
    Tool& t = tool();
    const CORIMG image = activeImage();
    const int type = imageType(image);
    // Black and white images are turned away along with a missing image, in line with the disabled
    // manual button.
    if (image < 0 || type < 0 || type == IMC_BILEVEL)
        return;
    if (!segmentationInstalled()) {
        messageBox(t.mainWindow ? t.mainWindow : t.app, kNoSegmentationTool, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CountState* r = recordOf(image);
    if (!r) {
        CountState& d = recordOrDefault();
        // An image without a record works on the default one. Its segmentation ranges are used if
        // there are any; otherwise a first range is made from the image itself.
        if (!takeSegmentationRanges(image, d)) {
            // One range from 0 to the image's automatic threshold.
            double threshold = 0.0;
            pfx::Request(tool().app, REQ_GET_AOI, 0);
            // If the area cannot be opened the threshold stays 0, and both ends of the range
            // become the scaled 0. An area that was opened must be closed again, so both calls sit
            // in this block.
            if (CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READ, nullptr)) {
                OpxBlbAutoThreshold(area, &threshold, 0);
                OpxAoiCloseArea(area);
            }
            d.rangeCount = 1;
            // All three channels get the same bounds, so the range is usable for grey and colour
            // images alike.
            for (int c = 0; c < 3; ++c) {
                d.ranges[0].low[c] = static_cast<float>(scaleFrom8Bit(image, 0.0));
                d.ranges[0].high[c] = static_cast<float>(scaleFrom8Bit(image, threshold));
            }
        }
        r = &d;
    }
    CSegProp* prop = segGetProp(image);
    // Noted before the property is created, as the pointer alone no longer tells a new one from an
    // old one. The choice of page for colour images depends on it.
    const bool made = prop == nullptr;
    if (!prop)
        prop = segCreateProp(image);
    if (!prop)
        return;
    // The property needs a valid class index: -1 becomes 0, and kRanges or more becomes kRanges -
    // 1.
    prop->currentClass = std::clamp<int32_t>(r->currentRange, 0, kRanges - 1);
    rangesToSegmentation(*r, *prop);
    // Done after the ranges are copied, so every class counts as defined whatever
    // rangesToSegmentation left in that field.
    for (CSegClass& c : prop->classes)
        c.defined = 1;
    prop->openedByCounting = SEG_OPENED_BY_COUNTING;
    // The page the selection opens on: the histogram page for grey
    // images, the colour cube page for a new colour record, else the page
    // the record was left on.
    const int mode = !isColourType(type) ? 1 : (made ? 2 : prop->tabPage + 1);
    if (!segShow(mode))
        return;
    // Set only once the segmentation tool is open. If segShow fails, the function has already
    // returned with the main window still in view and no selection pending.
    t.rangeSelection = true;
    if (t.mainWindow)
        ShowWindow(t.mainWindow, SW_HIDE);
    if (HWND w = activeWindow())
        InvalidateRect(w, nullptr, TRUE);
}

namespace {

// A filter bound as the environment records it: at most 13 characters.
// The widest bound (the library's open upper end, the largest single) would
// be rounded up past the largest single by the 9 digits that fit, and the
// replayed statement would end the macro with an overflow; such a bound is
// written as the largest text below it, which reads back as the same single.
std::string filterBound(float value)
{
    constexpr double kLargest = 3.4028234663852886e38; // the largest single
    std::string text = number(value, 13);
    // Held as a double because the steps are too small for a single: near the top of the range
    // neighbouring singles lie about 2e31 apart, while one step is about 3.4e29.
    double written = value;
    // With nine digits the largest single reads 3.40282347e38, which is too large. One step down
    // gives about 3.402823463e38, which is written 3.40282346e38, passes the test and still reads
    // back as the largest single. Ordinary bounds pass at once and are not altered. The limit of
    // 16 keeps the loop finite.
    for (int i = 0; i < 16 && std::fabs(std::strtod(text.c_str(), nullptr)) > kLargest; ++i) {
        // copysign gives the step the sign of the value, so a negative bound moves towards zero as
        // well.
        written -= std::copysign(std::fabs(written) * 1e-9, written);
        text = number(written, 13);
    }
    return text;
}

} // namespace

void RecordEnvironment()
{
    const CountState& r = recordOrDefault();
    struct Attribute {
        const char* name;
        LONG value;
    };
    // The names are stored without their BLOB_ prefix, which the loop adds; that is how 8CONNECT,
    // which starts with a digit, becomes a usable identifier.
    const Attribute attributes[] = {
        {"AUTORANGE", r.autoRange},
        {"BRIGHTOBJ", r.brightObjects},
        {"MEASUREOBJECTS", r.measureObjects},
        {"ADDCOUNT", r.overwrite},
        {"FILTEROBJECTS", r.filterObjects},
        {"LABELCOLOR", r.labelColor},
        {"LABELMODE", r.labelMode},
        {"OUTLINEMODE", r.outlineMode},
        {"SMOOTHING", r.smoothing},
        {"CLEANBORDER", r.cleanBorder},
        {"FILLHOLES", r.fillHoles},
        {"CONVEX", r.convexHull},
        {"MINAREA", r.minArea},
        {"8CONNECT", r.connect8},
    };
    for (const Attribute& a : attributes)
        record(std::string("VtBlbSetAttr(BLOB_") + a.name + "," + decimal(a.value) + ")");
    // kMeasKeyword, measEnabled and filterRange are indexed by the same id and must stay in the
    // same order. An enabled measurement gives two statements, the switch and its filter range; a
    // disabled one gives only the switch, so its stored bounds are not recorded.
    for (int id = 0; id < kMeas; ++id) {
        const std::string name = std::string("BLBM_") + kMeasKeyword[id];
        if (r.measEnabled[id]) {
            record("VtBlbEnableMeas(" + name + ", 1)");
            record("VtBlbSetFilterRange(" + name + ", " + filterBound(r.filterRange[id][0]) + ", "
                + filterBound(r.filterRange[id][1]) + ")");
        } else {
            record("VtBlbEnableMeas(" + name + ", 0)");
        }
    }
}

void DestroyToolWindows()
{
    Tool& t = tool();
    // Holds the addresses of the handle fields, so the loop can clear them as well as read them.
    // The main window is not in the list, since destroyed() calls this while that window is itself
    // going away. A new tool window has to be added here to be closed with it.
    HWND* windows[] = {&t.splitDialog, &t.objectWindow, &t.dataList, &t.statistics, &t.cluster, &t.classesTable,
        &t.rangeStatistics, &t.popDensity, &t.histogram, &t.scattergram};
    for (HWND* w : windows) {
        // The handle is copied and its field cleared before the window is destroyed, so code that
        // runs during the destruction finds no handle to a dying window. IsWindow skips a handle
        // whose window is already gone.
        HWND window = *w;
        *w = nullptr;
        if (window && IsWindow(window))
            DestroyWindow(window);
    }
}

} // namespace blob

// Stands outside the namespace, hence the qualified name. It ties dlgBlob, the procedure
// OpenMainWindow gives to the create call, to dialogProcedure.
PFX_DIALOG_EXPORT(dlgBlob, blob::dialogProcedure)
