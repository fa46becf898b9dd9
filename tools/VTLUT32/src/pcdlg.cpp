// The pseudo-colour dialogs (pcdlg.h).  The pseudo-colour dialog shows
// the levels 0-255 as a bar (grey outside L..U, each division's colour
// inside), the divisions stretched over a second bar with a marker beside
// the current one, and the numeric edits of the division count and the
// two limits (as intensities of the image); the spread list colours the
// divisions.  The division editor sets the range and colour of one
// division, the colour-spread editor the start and end colours and the
// interpolation of a custom spread.  Every change is shown on the active
// image at once and recorded as the statement that repeats it.
#include "pcdlg.h"

#include "pcarea.h"
#include "pcbar.h"
#include "pctable.h"
#include "tool.h"

#include "kspfx/colourchoice.h"
#include "kspfx/dialogitems.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vtlut {

namespace {

constexpr const char* kPlacement = "MainWinPos";
// The topic is requested when the dialog opens, and again when one of its windows with a topic of
// its own has closed.
constexpr int kHelpTopic = 194;
constexpr int kSpreadHelpTopic = 197;

// The texts of the dialogs.
constexpr const char* kInUseText = "擬似ｶﾗｰは別のｱﾌﾟﾘｹｰｼｮﾝで使用中です｡他のｱﾌﾟﾘｹｰｼｮﾝの擬似ｶﾗｰｳｨﾝﾄﾞｳを閉じて下さい｡";
constexpr const char* kCannotRead = "ﾌｧｲﾙを読込めません";
constexpr const char* kCannotWrite = "ﾌｧｲﾙを書込めません";
constexpr const char* kLoadTitle = "擬似ｶﾗｰ ﾌｧｲﾙの読込";
constexpr const char* kSaveTitle = "擬似ｶﾗｰ ﾌｧｲﾙの保存";
// Pairs of text and pattern, each ended by a zero. The literal's own terminator supplies the
// second zero that ends the list.
constexpr const char kPscFilter[] = "擬似ｶﾗｰ ﾌｧｲﾙ (*.psc)\0*.psc\0";
constexpr const char* kNoColourEditor = "色の編集ﾀﾞｲｱﾛｸﾞがありません: 赤、緑、青の値で色を決めて下さい｡";
// The position in this list is the spread number: it is used as the index in the combo box and
// recorded in VtPcSetColorSpread. The order must stay in step with the spreads, with the four
// custom ones last.
constexpr const char* kSpreadNames[kSpreadCount]
    = {"赤から青", "青から赤", "赤", "緑", "青", "ｼｱﾝ", "ﾏｾﾞﾝﾀ", "黄", "ｶｽﾀﾑ 1", "ｶｽﾀﾑ 2", "ｶｽﾀﾑ 3", "ｶｽﾀﾑ 4"};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kField = kChild | WS_TABSTOP | KSES_CAPTION(3);
// Places the dialog paints: never shown, so that the mouse reaches the
// dialog.
constexpr DWORD kPainted = WS_CHILD;

// The menu of the pseudo-colour dialog.
constexpr int kFileMenuCommands[] = {kPcMenuLoad, kPcMenuSave, 0, kPcMenuArea};
// Runs parallel to kFileMenuCommands; a null text makes a separator. Both arrays need the same
// length, since attachMenu indexes them together.
constexpr const char* kFileMenuTexts[] = {"読込(&O)...", "保存(&S)...", nullptr, "面積統計(&A)..."};

// The order of the controls is also the order in which the Tab key visits them. The two bars are
// here just to give their places in dialog units; paintDialog draws them.
const VtDlgItem kPcItems[] = {
    {kPcCount, KSEDIT_CLASS, "区分数", kField, 0, 112, 10, 130, 12},
    {kPcLower, KSEDIT_CLASS, "下限値", kField, 0, 112, 26, 130, 12},
    {kPcUpper, KSEDIT_CLASS, "上限値", kField, 0, 112, 42, 130, 12},
    {1101, "STATIC", "色の展開:", kChild | SS_LEFT, 0, 112, 60, 130, 8},
    {kPcSpreadList, "COMBOBOX", "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 112, 70, 130, 12},
    {kPcEditSpread, "BUTTON", "展開の編集...", kButton, 0, 112, 88, 63, 14},
    {kPcEditDivision, "BUTTON", "区分の編集...", kButton, 0, 179, 88, 63, 14},
    {kPcReset, "BUTTON", "ﾘｾｯﾄ", kButton, 0, 112, 106, 41, 14},
    {kPcDefaults, "BUTTON", "初期値", kButton, 0, 156, 106, 41, 14},
    {kPcLastSettings, "BUTTON", "前回値", kButton, 0, 200, 106, 42, 14},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 112, 146, 63, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 179, 146, 63, 14},
    {kPcLevelBar, "STATIC", "", kPainted, 0, 10, 10, 12, 146},
    {kPcDivisionBar, "STATIC", "", kPainted, 0, 44, 10, 18, 146},
    {kPcUpperText, "STATIC", "", kChild | SS_LEFT, 0, 72, 8, 36, 9},
    {kPcLowerText, "STATIC", "", kChild | SS_LEFT, 0, 72, 149, 36, 9},
};

const VtDlgTemplate kPcTemplate = {"dlgPseudoColor", 136, kPcCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 250,
    166, kPcItems, static_cast<int>(std::size(kPcItems)), "MS Sans Serif", 8};

// The code reaches the three colour fields as kPeRed + 0, 1 and 2, so their identifiers must stay
// consecutive in the order red, green, blue.
const VtDlgItem kEditorItems[] = {
    {kPeNumber, KSEDIT_CLASS, "区分", kField, 0, 8, 8, 90, 12},
    {kPeCountText, "STATIC", "", kChild | SS_LEFT, 0, 102, 10, 40, 9},
    {kPeRed, KSEDIT_CLASS, "赤", kField, 0, 8, 26, 90, 12},
    {kPeGreen, KSEDIT_CLASS, "緑", kField, 0, 8, 42, 90, 12},
    {kPeBlue, KSEDIT_CLASS, "青", kField, 0, 8, 58, 90, 12},
    {kPeSwatch, "STATIC", "", kPainted, 0, 112, 26, 80, 44},
    {kPeRange, KSSLIDER_CLASS, "", kChild | WS_TABSTOP | KSSS_RANGE, 0, 8, 76, 184, 14},
    {kPeLowText, "STATIC", "", kChild | SS_LEFT, 0, 8, 93, 60, 9},
    {kPeHighText, "STATIC", "", kChild | SS_RIGHT, 0, 132, 93, 60, 9},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 84, 106, 52, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 140, 106, 52, 14},
};

const VtDlgTemplate kEditorTemplate
    = {"dlgPseudoColorEdit", 135, kPcEditorCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 200, 126,
        kEditorItems, static_cast<int>(std::size(kEditorItems)), "MS Sans Serif", 8};

// WS_GROUP on the first radio button and again on the start-colour button marks off the three
// interpolations as one group, which the arrow keys and the automatic radio buttons need.
const VtDlgItem kSpreadItems[] = {
    {kPsPreview, "STATIC", "", kPainted, 0, 10, 8, 20, 100},
    {kPsEnd, "STATIC", "", kPainted, 0, 40, 8, 40, 22},
    {kPsChooseEnd, "BUTTON", "終了色...", kButton, 0, 86, 12, 52, 14},
    {kPsRgb, "BUTTON", "RGB 直線", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 40, 40, 100, 10},
    {kPsHueDown, "BUTTON", "色相 右回り", kChild | BS_AUTORADIOBUTTON, 0, 40, 52, 100, 10},
    {kPsHueUp, "BUTTON", "色相 左回り", kChild | BS_AUTORADIOBUTTON, 0, 40, 64, 100, 10},
    {kPsStart, "STATIC", "", kPainted, 0, 40, 86, 40, 22},
    {kPsChooseStart, "BUTTON", "開始色...", kChild | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, 86, 90, 52, 14},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 144, 8, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 144, 26, 50, 14},
};

const VtDlgTemplate kSpreadTemplate
    = {"dlgColorSpread", 1050, kPcSpreadCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 200, 114,
        kSpreadItems, static_cast<int>(std::size(kSpreadItems)), "MS Sans Serif", 8};

// The marker beside the current division: a triangle pointing at it.
constexpr int kMarkerWidth = 7;
// An odd height gives the triangle a true middle row for its tip: rows 0 to 8 with the tip at row
// 4.
constexpr int kMarkerHeight = 9;
constexpr COLORREF kJoinGrey = RGB(0x4B, 0x4B, 0x4B);

// ---- What the open dialog works with (one at a time) ----

struct PcDialogData {
    HWND app = nullptr;
    // Null while no dialog is open, and again as soon as closeDialog has begun to end it. The
    // functions called from outside test this before they work on the dialog.
    HWND dialog = nullptr;
    // Not owned here: PseudoColorToolCommand holds the state in a local pointer and clears this
    // one before it frees the state.
    PseudoColorState* state = nullptr;
    ProgressCallback progress = nullptr;
    // The image is of a class the dialog works on (grey).
    bool active = false;
    // A copy of the table the image carried as the dialog opened (null:
    // none); Cancel gives it back.
    uint8_t* keptTable = nullptr;
    // The image the dialog shows its pseudo-colour on.
    CORIMG image = -1;
    // Set while the code itself writes to the controls, so that the notifications they send back
    // are not taken for the user's input.
    bool filling = false;
    // The mouse is captured by the division bar.
    bool tracking = false;
    // Values shown but not yet recorded (a spin button held).
    bool countPending = false, limitsPending = false;
    // Where the bars were painted last.
    RECT levelBar {}, divisionBar {};
    // Recorded by paintMarker for the probe; drawing works the position out afresh.
    int markerTop = 0;
    bool painted = false;
};

// What the division editor works with while it is open.
struct EditorData {
    HWND dialog = nullptr;
    // The whole state as the editor opened, for Cancel.
    PseudoColorState copy {};
    // Does for the editor's controls what PcDialogData::filling does for the main dialog's.
    bool filling = false;
    // A colour is shown on the image but has no statement yet, for instance while a spin button is
    // held.
    bool colourPending = false;
    // What the editor records when it ends with OK, in the order made
    // (Cancel, which puts the copy back, records none of it).
    std::vector<std::string> statements;
};

// What the colour-spread editor gives back on Cancel.
struct SpreadSaved {
    // Just what the spread editor can change directly; the divisions are worked out again from
    // these values on Cancel.
    uint32_t start = 0, end = 0;
    int16_t interpolation = 0;
};
} // namespace

// The pseudo-colour dialog's part of the tool state.
struct PcDialogParts {
    // True for the whole modal run. One set of parts serves the library, so a second dialog would
    // overwrite the first one's data.
    bool inUse = false;
    PcDialogData pc;
    // The file dialog's folder and name, kept while the library is loaded.
    std::string fileFolder;
    // The name first offered; askPscFile replaces it with the last file chosen.
    std::string fileName = "untitled";
    // Where the division editor looks for the colour editor.
    std::string colourEditorModule = "VTPICK32";
    EditorData ed;
    SpreadSaved spreadSaved;
    HWND spreadDialog = nullptr;
};

namespace {

// The parts live in the tool's own state, so the file folder, file name and colour editor module
// survive from one dialog to the next, while `pc` is cleared on each run.
PcDialogParts& parts()
{
    return tool().pcDialog.get();
}

PseudoColorState& state()
{
    // Dereferences without a check: call it only while PseudoColorToolCommand is running its
    // dialog, as the pointer is null at other times.
    return *parts().pc.state;
}

pcbar::Divisions divisionsOf(const PseudoColorState& s)
{
    // The count is clamped so that the span cannot reach past the boundary array. The span looks
    // into `s` itself and is valid as long as `s` is.
    const int n = std::clamp<int>(s.divisions, 0, kMaxDivisions);
    return {s.lower, s.upper, std::span<const int16_t>(s.boundaries.data(), static_cast<size_t>(n))};
}

pcbar::Scaling scalingOf(const PseudoColorState& s)
{
    pcbar::Scaling sc;
    // A scale of 0 arises when the image's maximum equals its minimum. LevelOfIntensity divides by
    // the scale, so 1 stands in for it.
    sc.scale = s.scale != 0.0 ? s.scale : 1.0;
    sc.offset = s.offset;
    sc.maximum = s.maximumValue;
    sc.real = s.imageType == IMC_FLOAT;
    return sc;
}

COLORREF divisionColour(const PseudoColorState& s, int division)
{
    // Clamped to the arrays, so a division of 0 gives the first colour instead of reading outside
    // them.
    const size_t k = static_cast<size_t>(std::clamp(division - 1, 0, kMaxDivisions - 1));
    return RGB(s.red[k], s.green[k], s.blue[k]);
}

bool inside(const RECT& r, POINT p)
{
    // Right and bottom edges do not belong to the rectangle, as is usual for Windows rectangles.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

pcbar::Strip stripOf(const RECT& r)
{
    return {static_cast<int>(r.top), static_cast<int>(r.bottom - r.top)};
}

void enableItem(HWND dialog, int id, bool on)
{
    // A control the dialog does not have is passed over.
    if (HWND item = GetDlgItem(dialog, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

void record(const std::string& statement)
{
    pfx::Record(parts().pc.app, statement);
}

void say(HWND owner, const char* text)
{
    pfx::Message(parts().pc.app, owner, "", text, MB_OK | MB_ICONEXCLAMATION);
}

void setEdit(HWND dialog, int id, const pcbar::EditRange& e)
{
    // The messages take the address of a double, so the values go through locals. The limits are
    // sent before the value, so that it is set with its new range already in place.
    double minimum = e.minimum, maximum = e.maximum, step = e.step, value = e.value;
    SendDlgItemMessage(dialog, id, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&minimum));
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&maximum));
    SendDlgItemMessage(dialog, id, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
}

// A value typed or stepped is final (recorded) with these notifications.
bool editDone(int code)
{
    return code == KSN_SPINRELEASED || code == KSN_EDITEND;
}

bool editChanging(int code)
{
    // Steps count as changes too: they are shown at once, but wait for one of the final
    // notifications before they are recorded.
    return code == KSN_STEPPED || editDone(code);
}

// ---- Showing the state ----

// The state on the active image, its palette rebuilt.
void show()
{
    // For an image the dialog does not work on, the calls to show() scattered through the handlers
    // do nothing.
    if (!parts().pc.active)
        return;
    ApplyPseudoColor(parts().pc.app, state());
}

void repaintBars()
{
    if (!parts().pc.dialog)
        return;
    // The whole window, not just the bars: the joining lines, the marker and the sunken edges lie
    // outside the bar rectangles and move with the limits.
    InvalidateRect(parts().pc.dialog, nullptr, TRUE);
}

void repaintMarker()
{
    if (!parts().pc.dialog)
        return;
    // The lane right of the division bar where paintMarker draws. The triangle spans from 3 to 10
    // pixels right of the bar, and the lane is 11 wide. It reaches one marker height above and
    // below the bar, because at the ends the triangle sticks out.
    RECT lane = pfx::ItemClientRect(parts().pc.dialog, kPcDivisionBar);
    lane.left = lane.right;
    lane.right += kMarkerWidth + 4;
    lane.top -= kMarkerHeight;
    lane.bottom += kMarkerHeight;
    InvalidateRect(parts().pc.dialog, &lane, TRUE);
}

void selectSpreadInList()
{
    const int spread = state().spread;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not come back through spreadSelected. A
    // spread number outside the list shows the first entry.
    SendDlgItemMessage(parts().pc.dialog, kPcSpreadList, CB_SETCURSEL,
        static_cast<WPARAM>(spread >= 0 && spread < kSpreadCount ? spread : 0), 0);
    enableItem(
        parts().pc.dialog, kPcEditSpread, parts().pc.active && spread >= kFirstCustomSpread && state().divisions != 0);
}

// The controls from the state.
void refresh()
{
    HWND dialog = parts().pc.dialog;
    if (!dialog)
        return;
    PseudoColorState& s = state();
    // There is something to edit: a suitable image and at least one division. The count field and
    // the defaults button depend on the image alone, as they are the way out of a state without
    // divisions.
    const bool any = parts().pc.active && s.divisions != 0;
    const pcbar::Scaling sc = scalingOf(s);
    const bool comma = IsCommaDecimalPt(parts().pc.app) != 0;
    // Setting the ranges and values can make the edits send notifications; the flag makes the
    // dialog procedure swallow them.
    parts().pc.filling = true;
    SetDlgItemText(dialog, kPcUpperText, pcbar::IntensityText(pcbar::IntensityOfLevel(s.upper, sc), sc, comma).c_str());
    SetDlgItemText(dialog, kPcLowerText, pcbar::IntensityText(pcbar::IntensityOfLevel(s.lower, sc), sc, comma).c_str());
    ShowWindow(GetDlgItem(dialog, kPcUpperText), any ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kPcLowerText), any ? SW_SHOW : SW_HIDE);
    KseSetRange(dialog, kPcCount, 0, kMaxDivisions);
    KseSetValue(dialog, kPcCount, s.divisions);
    // For another kind of image the scaling was not set up from the image, so the limits are not
    // written.
    if (parts().pc.active) {
        setEdit(dialog, kPcLower, pcbar::LowerLimitEdit(s.lower, s.upper, sc));
        setEdit(dialog, kPcUpper, pcbar::UpperLimitEdit(s.lower, s.upper, sc));
    }
    parts().pc.filling = false;
    enableItem(dialog, kPcCount, parts().pc.active);
    enableItem(dialog, kPcLastSettings, parts().pc.active && LastPscExists(parts().pc.app));
    for (int id : {kPcLower, kPcUpper, kPcEditDivision, kPcSpreadList, kPcReset})
        enableItem(dialog, id, any);
    enableItem(dialog, kPcDefaults, parts().pc.active);
    enableItem(dialog, kPcEditSpread, any && s.spread >= kFirstCustomSpread);
    if (HMENU menu = GetMenu(dialog))
        for (int id : {kPcMenuLoad, kPcMenuSave, kPcMenuArea})
            EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (parts().pc.active ? MF_ENABLED : MF_GRAYED));
    // The bars and the marker are painted from the same state, so they go with the controls.
    repaintBars();
}

// ---- Reset, defaults and last settings ----

void reset(bool resetRange)
{
    PseudoColorState& s = state();
    // Called with true by the reset button and on opening, and with false when the count is set to
    // 0, where the limits and the spread stay as the user left them.
    s.divisions = 0;
    if (resetRange) {
        s.lower = 0;
        s.upper = 255;
        SelectColorSpread(s.spread, s);
    }
    s.currentDivision = 0;
    SpreadDivisions(s, true);
    // With no divisions left the table is taken off the image instead of a new one being applied.
    if (parts().pc.active)
        SetImagePseudoTable(parts().pc.app, nullptr, parts().pc.image, 0);
    refresh();
    if (parts().pc.dialog)
        UpdateWindow(parts().pc.dialog);
}

void defaults()
{
    PseudoColorState& s = state();
    // The spread first, so that a replay colours as the dialog did.
    if (s.spread != 0)
        record("VtPcSetColorSpread(0)");
    s.divisions = kDefaultDivisions;
    // The number is written out in the text, so it has to be changed together with
    // kDefaultDivisions.
    record("VtPcSetDivisions(32)");
    s.lower = 0;
    s.upper = 255;
    record("VtPcSetRange(-1, 0, 255)");
    SelectColorSpread(0, s);
    selectSpreadInList();
    s.currentDivision = 1;
    // Comes after the count, the range and the spread, since the divisions are laid out from
    // these.
    SpreadDivisions(s, true);
    show();
    refresh();
}

void restoreLast()
{
    PseudoColorState& s = state();
    // Without a last pseudo-colour that can be read, the divisions are laid out again from what
    // the state holds.
    if (LoadLastPsc(parts().pc.app, s) != 0)
        SpreadDivisions(s, true);
    // The stored number may be 0 or -1, the latter after VtPcSetRange on the whole range. The
    // inner max keeps the upper bound at 1 without divisions, because std::clamp requires that its
    // bounds be in order.
    s.currentDivision = std::clamp<int>(s.currentDivision, 1, std::max<int>(1, s.divisions));
    show();
    selectSpreadInList();
    refresh();
}

// ---- The dialog's commands ----

void countChanged(int code)
{
    PseudoColorState& s = state();
    const double typed = KseValue(parts().pc.dialog, kPcCount);
    // Written as a negated test so that a value that is not a number is refused as well.
    if (!(typed >= 0 && typed <= kMaxDivisions)) {
        // Refused: the field shows the count again.
        MessageBeep(0);
        parts().pc.filling = true;
        KseSetValue(parts().pc.dialog, kPcCount, s.divisions);
        parts().pc.filling = false;
        return;
    }
    const int n = static_cast<int>(typed);
    // Stepping from 32 to 35 lays out and shows the divisions three times. The statement follows
    // once, on release, with 35.
    if (n != s.divisions) {
        s.divisions = static_cast<int16_t>(n);
        // A count of 0 goes through reset, which takes the table off the image; it is not stored
        // as the preferred count.
        if (n == 0) {
            reset(false);
        } else {
            s.currentDivision = std::clamp<int>(s.currentDivision, 1, n);
            StorePreferredDivisionCount(parts().pc.app, n);
            SpreadDivisions(s, true);
            show();
            refresh();
        }
        parts().pc.countPending = true;
    }
    // Leaving the field without a change records nothing, as nothing is pending then.
    if (editDone(code) && parts().pc.countPending) {
        parts().pc.countPending = false;
        record("VtPcSetDivisions(" + std::to_string(s.divisions) + ")");
    }
}

void limitChanged(int id, int code)
{
    PseudoColorState& s = state();
    // With scale 16 and offset 0 a typed 1000 gives 62.5, plus 0.5, cut to level 63.
    const int level = pcbar::LevelOfIntensity(KseValue(parts().pc.dialog, id), scalingOf(s));
    int lower = s.lower, upper = s.upper;
    // The limit being edited stops at the other one rather than pushing it: with U at 50, a lower
    // limit typed as level 63 becomes 50.
    if (id == kPcLower)
        lower = std::min(level, upper);
    else
        upper = std::max(level, lower);
    if (lower != s.lower || upper != s.upper) {
        s.lower = static_cast<int16_t>(lower);
        s.upper = static_cast<int16_t>(upper);
        SpreadDivisions(s, true);
        show();
        parts().pc.limitsPending = true;
    }
    // Done even when no level changed, so that the field goes back from the typed number to the
    // intensity of the level actually held.
    refresh();
    if (editDone(code) && parts().pc.limitsPending) {
        parts().pc.limitsPending = false;
        // The statement holds display levels, not the intensities that the fields show.
        record("VtPcSetRange(-1, " + std::to_string(s.lower) + ", " + std::to_string(s.upper) + ")");
    }
}

void spreadSelected()
{
    PseudoColorState& s = state();
    const LRESULT index = SendDlgItemMessage(parts().pc.dialog, kPcSpreadList, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers a negative value without a selection. Choosing the current spread again
    // is ignored, which keeps divisions edited by hand from being spread anew.
    if (index < 0 || index >= kSpreadCount || index == s.spread)
        return;
    SelectColorSpread(static_cast<int>(index), s);
    SpreadDivisions(s, true);
    show();
    refresh();
    record("VtPcSetColorSpread(" + std::to_string(index) + ")");
}

void helpTopic(int topic)
{
    pfx::Request(parts().pc.app, REQ_SET_BUSY_CODE, topic);
}

// Declared ahead because the handlers below open the editors, whose procedures come later.
INT_PTR runEditor(HWND owner);
INT_PTR runSpreadEditor(HWND owner);

void editDivision()
{
    if (!parts().pc.active || state().divisions == 0)
        return;
    // The result does not matter here: on Cancel the editor has already put its copy back, so
    // showing the state is right in both cases.
    runEditor(parts().pc.dialog);
    show();
    refresh();
}

void editSpread()
{
    PseudoColorState& s = state();
    if (!parts().pc.active || s.spread < kFirstCustomSpread || s.spread >= kSpreadCount)
        return;
    // On Cancel the spread editor has restored and shown the earlier colours itself, so there is
    // nothing to redo, record or store.
    if (runSpreadEditor(parts().pc.dialog) == IDOK) {
        SpreadDivisions(s, true);
        show();
        refresh();
        char statement[128];
        // The colours are recorded as plain decimal numbers of their 24-bit value, in the argument
        // order that VtPcDefineColorSpread reads.
        std::snprintf(statement, sizeof statement, "VtPcDefineColorSpread(%d, %ld, %ld, %d)", s.spread,
            static_cast<long>(s.startColour), static_cast<long>(s.endColour), s.interpolation);
        record(statement);
        // The definition is stored under its spread number on OK alone; while the editor is open
        // the changes live in the state.
        WriteCustomSpread(parts().pc.app, s.spread, s.startColour, s.endColour, s.interpolation);
    }
    helpTopic(kHelpTopic);
}

std::string askPscFile(bool save)
{
    // OFN_NOCHANGEDIR keeps the process's current directory as it was, so relative paths elsewhere
    // are not affected by browsing.
    const DWORD flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR
                             : OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    std::string path = pfx::AskFile(parts().pc.dialog, save, kPscFilter,
        parts().fileFolder.empty() ? nullptr : parts().fileFolder.c_str(), save ? kSaveTitle : kLoadTitle,
        flags | OFN_EXPLORER, parts().fileName, "psc");
    // An empty path means that nothing was chosen, and the remembered folder and name stay.
    // "D:/lut/cell.psc" leaves the folder "D:/lut" and the name "cell.psc" for the next time, for
    // loading and saving alike.
    if (!path.empty()) {
        const size_t slash = path.find_last_of("/\\");
        parts().fileFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        parts().fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    return path;
}

void loadFile()
{
    if (!parts().pc.active)
        return;
    const std::string path = askPscFile(false);
    if (path.empty())
        return;
    PseudoColorState& s = state();
    // Reads straight into the dialog's own state. On failure the dialog says so and nothing is
    // shown or recorded.
    if (LoadPscFile(path, s, "VtPcLoad") != 0) {
        say(parts().pc.dialog, kCannotRead);
        return;
    }
    // The file's current division is fitted to its count before the marker and the editor use it.
    s.currentDivision = std::clamp<int>(s.currentDivision, 1, std::max<int>(1, s.divisions));
    show();
    selectSpreadInList();
    refresh();
    record("VtPcLoad(\"" + path + "\")");
}

void saveFile()
{
    if (!parts().pc.active)
        return;
    const std::string path = askPscFile(true);
    if (path.empty())
        return;
    // The statement below is recorded only for a file that was written.
    if (SavePscFile(path, state(), "VtPcSave") != 0) {
        say(parts().pc.dialog, kCannotWrite);
        return;
    }
    record("VtPcSave(\"" + path + "\")");
}

void areaStatistics()
{
    if (!parts().pc.active)
        return;
    ShowAreaStatistics(parts().pc.dialog, state());
    // Puts the dialog's own help topic back after the statistics window.
    helpTopic(kHelpTopic);
}

void closeDialog(HWND dialog, INT_PTR result)
{
    // Closes the dialog for both OK and Cancel. The placement is saved while the window still
    // exists, and the handle is cleared before EndDialog so that calls from outside no longer find
    // an open dialog.
    ReleaseCapture();
    parts().pc.tracking = false;
    SaveWindowPlacement(dialog, parts().pc.app, kPseudoColorSection, kPlacement);
    parts().pc.dialog = nullptr;
    EndDialog(dialog, result);
}

void ok(HWND dialog)
{
    // A failed save is reported but does not keep the dialog open; the image keeps the
    // pseudo-colour it shows.
    if (parts().pc.active && SaveLastPsc(parts().pc.app, state()) != 0)
        say(dialog, kCannotWrite);
    // After OK there is no way back to the earlier table, so the copy is freed. The pointer is
    // cleared because PseudoColorToolCommand frees what is still there after the dialog.
    if (parts().pc.keptTable) {
        CorImgFreeMem(parts().pc.keptTable);
        parts().pc.keptTable = nullptr;
    }
    closeDialog(dialog, IDOK);
}

void cancel(HWND dialog)
{
    if (parts().pc.active) {
        // The image gets back the pseudo-colour it had as the dialog
        // opened, or none.
        SetImagePseudoTable(parts().pc.app, parts().pc.keptTable, parts().pc.image, parts().pc.keptTable ? 1 : 0);
        // The table was handed over with the call above, so it is forgotten here without being
        // freed; otherwise PseudoColorToolCommand would free it a second time.
        parts().pc.keptTable = nullptr;
        if (HWND window = pfx::ActiveWindow(parts().pc.app))
            InvalidateRect(window, nullptr, FALSE);
        record("VtPcShow(0)");
    }
    closeDialog(dialog, IDCANCEL);
}

// ---- Painting ----

void fill(HDC dc, const RECT& r, COLORREF colour)
{
    // The brush is made and deleted within the call, so painting many bands does not use up GDI
    // objects.
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void paintLevelBar(HDC dc, const PseudoColorState& s, const RECT& bar)
{
    const pcbar::Strip strip = stripOf(bar);
    const pcbar::Divisions d = divisionsOf(s);
    // Goes up from level 0 and joins neighbouring levels of one colour into a single rectangle.
    // When the colour changes, the finished run is filled from the new level's bottom row down to
    // runTop, and the next run starts there.
    int runTop = strip.bottom();
    COLORREF runColour = 0;
    bool inRun = false;
    for (int level = 0; level < 256; ++level) {
        const pcbar::Band rows = pcbar::LevelBarRows(strip, level);
        // 0 stands for a level outside L..U, or for an image the dialog does not work on; both are
        // drawn in grey steps.
        const int division = parts().pc.active ? pcbar::DivisionOfLevel(d, level) : 0;
        const int grey = pcbar::GreyStep(level);
        const COLORREF colour = division ? divisionColour(s, division) : RGB(grey, grey, grey);
        if (inRun && colour != runColour) {
            fill(dc, RECT {bar.left, rows.bottom, bar.right, runTop}, runColour);
            runTop = rows.bottom;
        }
        runColour = colour;
        inRun = true;
    }
    // The last run has no colour change after it to close it, so it is filled up to the top of the
    // bar.
    if (inRun)
        fill(dc, RECT {bar.left, strip.top, bar.right, runTop}, runColour);
}

void paintDivisionBar(HDC dc, const PseudoColorState& s, const RECT& bar)
{
    // Paints the background first, which is all that shows without divisions. The spread editor
    // uses this function too, for its preview.
    fill(dc, bar, GetSysColor(COLOR_BTNFACE));
    if (!parts().pc.active || s.divisions == 0)
        return;
    const pcbar::Strip strip = stripOf(bar);
    const pcbar::Divisions d = divisionsOf(s);
    for (int i = 1; i <= s.divisions; ++i) {
        const pcbar::Band band = pcbar::DivisionBand(d, strip, i);
        // A division without levels has no rows to paint, yet it keeps its number and its colour.
        if (!band.empty())
            fill(dc, RECT {bar.left, band.top, bar.right, band.bottom}, divisionColour(s, i));
    }
}

void paintMarker(HDC dc, const PseudoColorState& s, const RECT& bar)
{
    if (!parts().pc.active || s.divisions == 0 || s.currentDivision < 1)
        return;
    const int top = pcbar::MarkerTop(divisionsOf(s), stripOf(bar), s.currentDivision, kMarkerHeight);
    parts().pc.markerTop = top;
    // The tip lies 3 pixels right of the bar in the marker's middle row, and the straight side 7
    // pixels further right. Changes to these distances must agree with the lane in repaintMarker.
    const int left = bar.right + 3;
    POINT points[3]
        = {{left, top + kMarkerHeight / 2}, {left + kMarkerWidth, top}, {left + kMarkerWidth, top + kMarkerHeight - 1}};
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, points, 3);
    // The device context gets its former objects back. The pen and brush are stock objects and
    // need no deleting.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void paintJoins(HDC dc, const PseudoColorState& s, const RECT& level, const RECT& division)
{
    if (!parts().pc.active || s.divisions == 0)
        return;
    const pcbar::JoinLines j = pcbar::Joins(divisionsOf(s), stripOf(level), stripOf(division));
    HPEN pen = CreatePen(PS_SOLID, 1, kJoinGrey);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, level.right + 2, j.lowerFrom, nullptr);
    // The end row on the division bar is its bottom, which lies one past the last row, hence the 1
    // taken off.
    LineTo(dc, division.left - 3, j.lowerTo - 1);
    MoveToEx(dc, level.right + 2, j.upperFrom, nullptr);
    LineTo(dc, division.left - 3, j.upperTo);
    // The pen has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void paintDialog(HWND dialog)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    const PseudoColorState& s = state();
    // The hidden static controls supply the rectangles, so the bars follow the dialog's layout and
    // font size.
    RECT level = pfx::ItemClientRect(dialog, kPcLevelBar), division = pfx::ItemClientRect(dialog, kPcDivisionBar);
    for (RECT* r : {&level, &division}) {
        // The edge is drawn 2 pixels outside the bar, so the bar's own rows stay free for the
        // levels.
        RECT edge = *r;
        InflateRect(&edge, 2, 2);
        KsDrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    paintLevelBar(dc, s, level);
    paintDivisionBar(dc, s, division);
    paintJoins(dc, s, level, division);
    paintMarker(dc, s, division);
    // Kept for the probe; mouse handling asks for the control's rectangle again.
    parts().pc.levelBar = level;
    parts().pc.divisionBar = division;
    parts().pc.painted = true;
    EndPaint(dialog, &ps);
}

// ---- The mouse on the division bar ----

void selectAt(int y)
{
    PseudoColorState& s = state();
    // Rows beyond the bar count as its ends, so dragging past the top selects the highest division
    // that has levels, and past the bottom the lowest.
    const int division
        = pcbar::DivisionAtRow(divisionsOf(s), stripOf(pfx::ItemClientRect(parts().pc.dialog, kPcDivisionBar)), y);
    // Moving within one division repaints nothing. The selection changes no colours either, so the
    // marker's lane is enough.
    if (division >= 1 && division != s.currentDivision) {
        s.currentDivision = division;
        repaintMarker();
    }
}

bool onDivisionBar(HWND dialog, LPARAM lParam)
{
    // The macros give signed coordinates, which matters once a captured mouse reports positions
    // left of or above the dialog.
    return inside(pfx::ItemClientRect(dialog, kPcDivisionBar), POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

// ---- Opening ----

void initialise(HWND dialog)
{
    PseudoColorState& s = state();
    s.mainWindow = parts().pc.app;
    const CORIMG image = pfx::ActiveImage(parts().pc.app);
    const LONG type = image >= 0 ? CorImgTypeOf(image) : -1;
    parts().pc.image = image;
    parts().pc.active = type == IMC_GRAY || type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_FLOAT;
    // For a missing image or another image type the state stays as it was created, and refresh
    // greys the controls out.
    if (!parts().pc.active)
        return;
    ReplaceStatePalette(s, CreateDefaultPalette());
    s.currentDivision = 1;
    s.imageType = type;
    s.rangeInUse = 0;
    // Starts as 0 to 255 and is then overwritten with the image's own intensity range.
    double range[2] = {0.0, 255.0};
    CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    COR_DISPLAY_RANGE shown {};
    double minimum = range[0], maximum = range[1];
    if (CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &shown) == 0 && shown.noRange == 0) {
        s.rangeInUse = 1;
        s.rangeLow = shown.low;
        s.rangeHigh = shown.high;
        if (type == IMC_FLOAT) {
            // The limits of a floating-point image are positions from 0 to 65535 within its range.
            // With a range of 0 to 100, 13107 and 52428 give 20 and 80. The maximum is worked out
            // first because both lines need the old minimum.
            const double span = maximum - minimum;
            maximum = minimum + shown.high * span / 65535.0;
            minimum = minimum + shown.low * span / 65535.0;
        } else {
            // For integer images the limits already are intensities.
            minimum = shown.low;
            maximum = shown.high;
        }
    }
    s.maximumValue = maximum;
    s.offset = minimum;
    // The 256 levels span the range in 255 steps. A shown range of 100 to 4180 gives offset 100
    // and scale 16, so level 10 stands for 260.
    s.scale = (maximum - minimum) / 255.0;
    if (type == IMC_FLOAT)
        for (int id : {kPcLower, kPcUpper})
            SetWindowLong(
                GetDlgItem(dialog, id), GWL_STYLE, GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) | KSES_REAL);
    record("VtPcShow(1)");
    // A copy is kept because the table on the image is replaced as soon as the dialog shows
    // something. hadTable also tells openDialog to start from the last pseudo-colour.
    if (const uint8_t* had = ImagePseudoTable(image)) {
        s.hadTable = 1;
        parts().pc.keptTable = NewPseudoTable(had);
    }
}

void fillSpreadList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kPcSpreadList);
    // Added in the order of the spread numbers, on which the selection by index depends.
    for (const char* name : kSpreadNames)
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

void attachMenu(HWND dialog)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    for (size_t i = 0; i < std::size(kFileMenuCommands); ++i) {
        if (kFileMenuTexts[i])
            AppendMenu(file, MF_STRING, static_cast<UINT_PTR>(kFileMenuCommands[i]), kFileMenuTexts[i]);
        else
            AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    }
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ﾌｧｲﾙ(&F)");
    // The dialog grows by the menu bar so that every control stays in view.
    RECT before {};
    // The menu bar takes its height from the client area. If that shrinks from 300 to 281 rows,
    // the window is made 19 rows higher and the controls at the bottom are visible again.
    GetClientRect(dialog, &before);
    // From here on the menu belongs to the window and is destroyed along with it.
    SetMenu(dialog, bar);
    RECT after {}, outer {};
    GetClientRect(dialog, &after);
    GetWindowRect(dialog, &outer);
    const int grow = (before.bottom - before.top) - (after.bottom - after.top);
    if (grow > 0)
        SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + grow,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void openDialog(HWND dialog)
{
    // Set first, because functions called further down, such as reset and refresh, reach the
    // dialog through it.
    parts().pc.dialog = dialog;
    attachMenu(dialog);
    initialise(dialog);
    PseudoColorState& s = state();
    if (parts().pc.active) {
        // An image that already has a pseudo-colour opens with the last settings; one without
        // starts from the full range and the preferred count. The count is set after reset, which
        // would clear it.
        if (s.hadTable) {
            restoreLast();
        } else {
            reset(true);
            s.divisions = static_cast<int16_t>(std::clamp(PreferredDivisionCount(parts().pc.app), 0, kMaxDivisions));
        }
    }
    fillSpreadList(dialog);
    if (parts().pc.active)
        SelectColorSpread(s.spread, s);
    // Selected once more after the list has been filled: the call inside restoreLast came while
    // the list was still empty and could select nothing.
    selectSpreadInList();
    RestoreWindowPlacement(dialog, parts().pc.app, kPseudoColorSection, kPlacement);
    // The new layout is made here, after the spread has been selected, and this is where such an
    // image first shows it.
    if (parts().pc.active && !s.hadTable) {
        s.currentDivision = std::clamp<int>(s.currentDivision, 1, std::max<int>(1, s.divisions));
        SpreadDivisions(s, true);
        show();
    }
    refresh();
    helpTopic(kHelpTopic);
}

// ---- The division editor ----

int currentDivision()
{
    // Gives 1 even without divisions, so the result minus 1 can be used as an index.
    return std::clamp<int>(state().currentDivision, 1, std::max<int>(1, state().divisions));
}

void setSliderValue(HWND dialog, int id, UINT message, double value)
{
    // The message is sent, not posted, so the local value is still there while the slider reads
    // it.
    SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&value));
}

double sliderValue(HWND dialog, int id, UINT message)
{
    // Stays 0 if the control does not answer.
    double v = 0;
    SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// The intensity texts of the division's ends.
std::string endText(int level, bool first, int division)
{
    const PseudoColorState& s = state();
    const pcbar::Scaling sc = scalingOf(s);
    const double intensity = pcbar::IntensityOfLevel(level, sc);
    if (sc.real)
        return pcbar::IntensityText(intensity, sc, IsCommaDecimalPt(parts().pc.app) != 0);
    char text[32];
    // `level` is the boundary before the division, so for a later division the first value that
    // belongs to it lies one higher. With scale 16 and offset 0, boundary 40 is 640 and the text
    // shows 641. Division 1 starts at L itself and gets no addition.
    std::snprintf(text, sizeof text, "%5d", static_cast<int>(intensity) + (first && division > 1 ? 1 : 0));
    return text;
}

void editorTexts(HWND dialog)
{
    const PseudoColorState& s = state();
    const int i = currentDivision();
    // The lower text starts from the stored boundary, while the upper one uses the division's last
    // level.
    const int b = i == 1 ? s.lower : s.boundaries[static_cast<size_t>(i - 2)];
    const pcbar::LevelSpan span = pcbar::DivisionLevels(divisionsOf(s), i);
    SetDlgItemText(dialog, kPeLowText, endText(b, true, i).c_str());
    SetDlgItemText(dialog, kPeHighText, endText(span.last, false, i).c_str());
}

void editorFill(HWND dialog)
{
    const PseudoColorState& s = state();
    const int i = currentDivision();
    const size_t k = static_cast<size_t>(i - 1);
    // The range and value messages below can send notifications that would otherwise be handled as
    // the user's edits, and editorFill itself runs from those handlers.
    parts().ed.filling = true;
    KseSetRange(dialog, kPeNumber, 1, std::max<int>(1, s.divisions));
    KseSetValue(dialog, kPeNumber, i);
    SetDlgItemText(dialog, kPeCountText, ("/ " + std::to_string(s.divisions)).c_str());
    const uint8_t channels[3] = {s.red[k], s.green[k], s.blue[k]};
    for (int c = 0; c < 3; ++c) {
        KseSetRange(dialog, kPeRed + c, 0, 255);
        KseSetValue(dialog, kPeRed + c, channels[c]);
    }
    // For an empty division both thumbs stand at its first level instead of crossing.
    const pcbar::LevelSpan shown = pcbar::RangeShown(divisionsOf(s), i);
    setSliderValue(dialog, kPeRange, KSSM_SETMIN, 0);
    setSliderValue(dialog, kPeRange, KSSM_SETMAX, 255);
    setSliderValue(dialog, kPeRange, KSSM_SETRANGESTART, shown.first);
    setSliderValue(dialog, kPeRange, KSSM_SETRANGEEND, shown.last);
    // The slider's own thumb rests at the division's first level, inside the band.
    setSliderValue(dialog, kPeRange, KSSM_SETVALUE, shown.first);
    parts().ed.filling = false;
    editorTexts(dialog);
    RECT swatch = pfx::ItemClientRect(dialog, kPeSwatch);
    // Widened by the 2 pixels of the sunken edge around the swatch.
    InflateRect(&swatch, 2, 2);
    InvalidateRect(dialog, &swatch, TRUE);
}

// The pseudo-colour dialog's bars painted again at once.
void repaintOwner()
{
    if (!parts().pc.dialog)
        return;
    // UpdateWindow paints before it returns, so the bars keep up while a thumb is dragged or a
    // spin button is held and the queue is busy with input.
    repaintBars();
    UpdateWindow(parts().pc.dialog);
}

void setColour(int division, int red, int green, int blue)
{
    PseudoColorState& s = state();
    // Expects a division of at least 1 and channels from 0 to 255; the callers check or clamp
    // these before they call.
    const size_t k = static_cast<size_t>(division - 1);
    s.red[k] = static_cast<uint8_t>(red);
    s.green[k] = static_cast<uint8_t>(green);
    s.blue[k] = static_cast<uint8_t>(blue);
    show();
    ReplaceStatePalette(s, CreateDivisionPalette(s));
}

void recordColour(int division)
{
    // Puts the statement in the editor's list instead of recording it, so that Cancel can drop it.
    // The colour is read from the state, so setColour has to come first.
    const PseudoColorState& s = state();
    const size_t k = static_cast<size_t>(division - 1);
    char statement[96];
    std::snprintf(
        statement, sizeof statement, "VtPcSetColor(%d, %d, %d, %d)", division, s.red[k], s.green[k], s.blue[k]);
    parts().ed.statements.push_back(statement);
}

void colourChanged(HWND dialog, int id, int code)
{
    PseudoColorState& s = state();
    const int i = currentDivision();
    const size_t k = static_cast<size_t>(i - 1);
    const double typed = KseValue(dialog, id);
    int rgb[3] = {s.red[k], s.green[k], s.blue[k]};
    // Something outside 0 to 255, or not a number, is refused with a beep and the fields are
    // filled from the state again.
    if (!(typed >= 0 && typed <= 255)) {
        MessageBeep(0);
        editorFill(dialog);
        return;
    }
    const int value = static_cast<int>(typed);
    // The control's distance from kPeRed is the channel's index: 0 red, 1 green, 2 blue.
    if (rgb[id - kPeRed] != value) {
        rgb[id - kPeRed] = value;
        setColour(i, rgb[0], rgb[1], rgb[2]);
        parts().ed.colourPending = true;
        RECT swatch = pfx::ItemClientRect(dialog, kPeSwatch);
        InvalidateRect(dialog, &swatch, FALSE);
        repaintOwner();
    }
    // Holding a spin button changes the colour many times but leaves one statement, made when the
    // button is let go or the field is left.
    if (editDone(code) && parts().ed.colourPending) {
        parts().ed.colourPending = false;
        recordColour(i);
    }
}

void numberChanged(HWND dialog)
{
    PseudoColorState& s = state();
    const double typed = KseValue(dialog, kPeNumber);
    const int i = std::clamp(static_cast<int>(typed), 1, std::max<int>(1, s.divisions));
    // The waiting colour belongs to the division being left, so its statement is made before the
    // current division changes.
    if (parts().ed.colourPending) {
        parts().ed.colourPending = false;
        recordColour(currentDivision());
    }
    if (i != s.currentDivision) {
        s.currentDivision = i;
        repaintMarker();
        if (parts().pc.dialog)
            UpdateWindow(parts().pc.dialog);
    }
    // Also run when the number stayed the same, which puts the clamped number back in the field.
    editorFill(dialog);
}

// A thumb of the range control moved: the lower side (L or the boundary
// before the division) or the last level (U or the division's boundary)
// stored, the boundaries repaired; recorded when the thumb is let go.
void rangeChanged(HWND dialog, int code)
{
    const bool lowerThumb = code == KSSN_STARTPRESSED || code == KSSN_STARTMOVED || code == KSSN_STARTRELEASED;
    const bool upperThumb = code == KSSN_ENDPRESSED || code == KSSN_ENDMOVED || code == KSSN_ENDRELEASED;
    // Other notifications of the slider, such as those of its own middle thumb, change nothing.
    if (!lowerThumb && !upperThumb)
        return;
    PseudoColorState& s = state();
    const int n = s.divisions, i = currentDivision();
    if (n < 1)
        return;
    auto boundary = [&](int k) -> int16_t& { return s.boundaries[static_cast<size_t>(k)]; };
    const double raw = sliderValue(dialog, kPeRange, lowerThumb ? KSSM_GETRANGESTART : KSSM_GETRANGEEND);
    // Rounded to the nearest level: 41.6 becomes 42. The clamp keeps it a display level.
    const int level = std::clamp(static_cast<int>(raw + 0.5), 0, 255);
    if (lowerThumb) {
        const int last = i == n ? s.upper : boundary(i - 1);
        if (i == 1)
            s.lower = static_cast<int16_t>(std::min(level, last));
        else
            boundary(i - 2) = static_cast<int16_t>(std::min(pcbar::StoredLowerSide(i, level), last));
    } else {
        const int lowerSide = i == 1 ? s.lower : boundary(i - 2);
        // The upper thumb in turn cannot go below the lower side; at that value the division is
        // empty.
        const int value = std::max(level, lowerSide);
        if (i == n) {
            s.upper = static_cast<int16_t>(value);
            // U and the last boundary are kept equal, as VtPcSetRange does for the last division.
            boundary(n - 1) = static_cast<int16_t>(value);
        } else {
            boundary(i - 1) = static_cast<int16_t>(value);
        }
    }
    // Moving one side can leave other boundaries out of order; they are repaired before the image
    // and the bars read them.
    NormalizeDivisions(s, i);
    show();
    editorTexts(dialog);
    repaintOwner();
    if (code == KSSN_STARTRELEASED || code == KSSN_ENDRELEASED) {
        // The handles show where the division now runs.
        editorFill(dialog);
        // Records the stored boundary, not the thumb's level, since VtPcSetRange writes its
        // argument straight into the boundary. In the example above the statement holds 40, and a
        // replay gives the same division.
        const int lo = i == 1 ? s.lower : boundary(i - 2);
        const int hi = i == n ? s.upper : boundary(i - 1);
        parts().ed.statements.push_back(
            "VtPcSetRange(" + std::to_string(i) + ", " + std::to_string(lo) + ", " + std::to_string(hi) + ")");
    }
}

using EditColorProc = int(WINAPI*)(HWND, HWND, BYTE*);

EditColorProc colourEditor()
{
    const char* module = parts().colourEditorModule.c_str();
    // A module already in the process is used as it is. One loaded here stays loaded, so the
    // function pointer remains valid. Null when the module or its EditColor export cannot be
    // found.
    HMODULE m = GetModuleHandle(module);
    if (!m)
        m = LoadLibrary(module);
    return m ? reinterpret_cast<EditColorProc>(GetProcAddress(m, "EditColor")) : nullptr;
}

void editColour(HWND dialog)
{
    const EditColorProc edit = colourEditor();
    if (!edit) {
        pfx::Message(parts().pc.app, dialog, kPcEditorCaption, kNoColourEditor, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    PseudoColorState& s = state();
    const int i = currentDivision();
    const size_t k = static_cast<size_t>(i - 1);
    // The colour editor takes and returns the bytes as blue, green, red, hence the reversed order
    // here and below.
    BYTE bgr[3] = {s.blue[k], s.green[k], s.red[k]};
    // Keeps the division editor from taking input while the colour editor is open. It is enabled
    // again before it is made active, since a disabled window cannot take the focus.
    EnableWindow(dialog, FALSE);
    const int answer = edit(dialog, parts().pc.app, bgr);
    EnableWindow(dialog, TRUE);
    SetActiveWindow(dialog);
    // 1 is the answer for an accepted colour; after another one the state is unchanged.
    if (answer != 1)
        return;
    setColour(i, bgr[2], bgr[1], bgr[0]);
    // The statement made next holds all three channels, including a typed change still waiting.
    parts().ed.colourPending = false;
    recordColour(i);
    editorFill(dialog);
    repaintOwner();
}

void paintEditor(HWND dialog)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    RECT swatch = pfx::ItemClientRect(dialog, kPeSwatch);
    RECT edge = swatch;
    InflateRect(&edge, 2, 2);
    KsDrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    fill(dc, swatch, divisionColour(state(), currentDivision()));
    EndPaint(dialog, &ps);
}

void editorCancel(HWND dialog)
{
    PseudoColorState& s = state();
    // setColour replaces the state's palette while the editor is open, so the handle in the copy
    // may be out of date. The present handle is carried over the assignment and then replaced by a
    // palette made from the restored colours.
    const HPALETTE palette = s.palette;
    s = parts().ed.copy;
    s.palette = palette;
    ReplaceStatePalette(s, CreateDivisionPalette(s));
    parts().ed.statements.clear();
    EndDialog(dialog, IDCANCEL);
}

INT_PTR CALLBACK editorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        parts().ed.dialog = dialog;
        parts().ed.colourPending = false;
        parts().ed.statements.clear();
        // Made valid before the copy is taken, so that Cancel too leaves a division that exists.
        state().currentDivision = currentDivision();
        parts().ed.copy = state();
        editorFill(dialog);
        CenterDlgBox(dialog, GetParent(dialog));
        return TRUE;
    case WM_PAINT:
        paintEditor(dialog);
        return TRUE;
    case WM_LBUTTONDBLCLK:
        // A double click on the swatch is the way to the colour editor.
        if (inside(pfx::ItemClientRect(dialog, kPeSwatch), POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            editColour(dialog);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // Notifications caused by editorFill end here.
        if (parts().ed.filling)
            return TRUE;
        if (id == kPeNumber && editChanging(code)) {
            numberChanged(dialog);
            return TRUE;
        }
        if (id >= kPeRed && id <= kPeBlue && editChanging(code)) {
            colourChanged(dialog, id, code);
            return TRUE;
        }
        if (id == kPeRange) {
            rangeChanged(dialog, code);
            return TRUE;
        }
        if (id == IDOK) {
            // A colour still waiting when OK arrives gets its statement first, so it is not lost
            // and stands last in the list.
            if (parts().ed.colourPending) {
                parts().ed.colourPending = false;
                recordColour(currentDivision());
            }
            // The statements go out together and in the order they were made, so a replay repeats
            // the edits step by step.
            for (const std::string& statement : parts().ed.statements)
                record(statement);
            parts().ed.statements.clear();
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            editorCancel(dialog);
            return TRUE;
        }
        return FALSE;
    }
    // Closing by the title bar counts as Cancel.
    case WM_CLOSE:
        editorCancel(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR runEditor(HWND owner)
{
    // Found from the procedure's own address, which gives the module this code is in rather than
    // the program that loaded it.
    const HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(&editorProc));
    const INT_PTR result = DialogBoxIndirectParam(module, &kEditorTemplate, owner, editorProc, 0);
    parts().ed.dialog = nullptr;
    return result;
}

// ---- The colour-spread editor ----

void respread(HWND dialog)
{
    // The steps after each change in the spread editor: new divisions from the changed colours,
    // then the image, this window's preview and the main dialog's bars.
    SpreadDivisions(state(), true);
    show();
    InvalidateRect(dialog, nullptr, TRUE);
    repaintOwner();
}

void checkInterpolation(HWND dialog)
{
    const int interpolation = state().interpolation;
    // An unknown interpolation shows as the straight RGB one.
    CheckRadioButton(dialog, kPsRgb, kPsHueUp,
        interpolation == kSpreadHueDown     ? kPsHueDown
            : interpolation == kSpreadHueUp ? kPsHueUp
                                            : kPsRgb);
}

void chooseColour(HWND dialog, bool start)
{
    PseudoColorState& s = state();
    static COLORREF custom[16];
    // The custom colours start white each time, so those mixed in one call are not offered in the
    // next.
    std::fill(std::begin(custom), std::end(custom), RGB(255, 255, 255));
    COLORREF chosen = start ? s.startColour : s.endColour;
    // The dialog may have been destroyed while the colour choice was open, hence the second test
    // before it is touched again.
    if (!pfx::ChooseColourFor(dialog, chosen, custom) || !IsWindow(dialog))
        return;
    (start ? s.startColour : s.endColour) = chosen & 0xFFFFFF;
    respread(dialog);
}

void paintSwatch(HDC dc, const RECT& r, uint32_t colour)
{
    RECT edge = r;
    InflateRect(&edge, 2, 2);
    KsDrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    fill(dc, r, colour & 0xFFFFFF);
}

void paintSpread(HWND dialog)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    const PseudoColorState& s = state();
    RECT preview = pfx::ItemClientRect(dialog, kPsPreview);
    RECT edge = preview;
    InflateRect(&edge, 2, 2);
    KsDrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    // The preview is the same division bar as in the main dialog, drawn in this window's
    // rectangle.
    paintDivisionBar(dc, s, preview);
    paintSwatch(dc, pfx::ItemClientRect(dialog, kPsStart), s.startColour);
    paintSwatch(dc, pfx::ItemClientRect(dialog, kPsEnd), s.endColour);
    EndPaint(dialog, &ps);
}

int swatchAt(HWND dialog, LPARAM lParam)
{
    const POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (inside(pfx::ItemClientRect(dialog, kPsStart), p))
        return kPsStart;
    if (inside(pfx::ItemClientRect(dialog, kPsEnd), p))
        return kPsEnd;
    // 0 for a point on neither swatch, which the caller takes as nothing to do.
    return 0;
}

void spreadCancel(HWND dialog)
{
    PseudoColorState& s = state();
    // The divisions are not kept in a copy: with the three values back, spreading again works them
    // out, and show() puts them on the image.
    s.startColour = parts().spreadSaved.start;
    s.endColour = parts().spreadSaved.end;
    s.interpolation = parts().spreadSaved.interpolation;
    SpreadDivisions(s, true);
    show();
    EndDialog(dialog, IDCANCEL);
}

INT_PTR CALLBACK spreadProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const PseudoColorState& s = state();
        // Taken before the user can change something; spreadCancel reads them back.
        parts().spreadSaved = {s.startColour, s.endColour, s.interpolation};
        record("VtPcShow(1)");
        checkInterpolation(dialog);
        CenterDlgBox(dialog, GetParent(dialog));
        helpTopic(kSpreadHelpTopic);
        return TRUE;
    }
    case WM_PAINT:
        paintSpread(dialog);
        return TRUE;
    // A double click and a right click on a swatch both open the choice of its colour.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
        if (const int swatch = swatchAt(dialog, lParam))
            chooseColour(dialog, swatch == kPsStart);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case kPsRgb:
        case kPsHueDown:
        case kPsHueUp:
            // The choice takes effect on the image at once; OK just closes the window and leaves
            // storing and recording to editSpread.
            state().interpolation = static_cast<int16_t>(id == kPsRgb ? kSpreadRgb
                    : id == kPsHueDown                                ? kSpreadHueDown
                                                                      : kSpreadHueUp);
            checkInterpolation(dialog);
            respread(dialog);
            return TRUE;
        case kPsChooseStart:
        case kPsChooseEnd:
            chooseColour(dialog, id == kPsChooseStart);
            return TRUE;
        case IDOK:
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            spreadCancel(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_CLOSE:
        spreadCancel(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR runSpreadEditor(HWND owner)
{
    const HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(&spreadProc));
    const INT_PTR result = DialogBoxIndirectParam(module, &kSpreadTemplate, owner, spreadProc, 0);
    parts().spreadDialog = nullptr;
    return result;
}

// ---- The pseudo-colour dialog's procedure ----

INT_PTR CALLBACK pcDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        openDialog(dialog);
        return TRUE;
    case WM_PAINT:
        paintDialog(dialog);
        return TRUE;
    case WM_LBUTTONDOWN:
        if (parts().pc.active && state().divisions > 0 && onDivisionBar(dialog, lParam)) {
            // With the mouse captured, the drag goes on when the pointer leaves the bar or the
            // dialog, and the button's release is still reported here.
            SetCapture(dialog);
            parts().pc.tracking = true;
            selectAt(GET_Y_LPARAM(lParam));
        }
        return TRUE;
    case WM_MOUSEMOVE:
        if (parts().pc.tracking)
            selectAt(GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_LBUTTONUP:
        if (parts().pc.tracking) {
            parts().pc.tracking = false;
            ReleaseCapture();
        }
        return TRUE;
    // Another window took the mouse, so the drag ends without waiting for a button release that
    // may not arrive.
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
        parts().pc.tracking = false;
        return FALSE;
    case WM_LBUTTONDBLCLK:
        if (parts().pc.active && state().divisions > 0 && onDivisionBar(dialog, lParam)) {
            // Selects the division under the pointer first, since the editor opens on the current
            // one.
            selectAt(GET_Y_LPARAM(lParam));
            editDivision();
        }
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // Notifications caused by refresh writing to the controls stop here.
        if (parts().pc.filling)
            return TRUE;
        switch (id) {
        case kPcCount:
            if (parts().pc.active && editChanging(code))
                countChanged(code);
            return TRUE;
        case kPcLower:
        case kPcUpper:
            if (parts().pc.active && editChanging(code))
                limitChanged(id, code);
            return TRUE;
        case kPcEditDivision:
            editDivision();
            return TRUE;
        case kPcSpreadList:
            if (parts().pc.active && code == CBN_SELCHANGE)
                spreadSelected();
            return TRUE;
        case kPcEditSpread:
            editSpread();
            return TRUE;
        case kPcReset:
            if (parts().pc.active)
                reset(true);
            return TRUE;
        case kPcDefaults:
            if (parts().pc.active)
                defaults();
            return TRUE;
        case kPcLastSettings:
            if (parts().pc.active)
                restoreLast();
            return TRUE;
        case kPcMenuLoad:
            loadFile();
            return TRUE;
        case kPcMenuSave:
            saveFile();
            return TRUE;
        case kPcMenuArea:
            areaStatistics();
            return TRUE;
        case IDOK:
            ok(dialog);
            return TRUE;
        case IDCANCEL:
            cancel(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    }
    // Closing by the title bar gives the image its earlier table back, just as Cancel does.
    case WM_CLOSE:
        cancel(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int PseudoColorToolCommand(const pfx::MenuCall& call)
{
    // Tested before anything is created, as the parts below belong to the dialog that is running.
    if (parts().inUse) {
        pfx::Message(call.mainWindow, nullptr, kPcCaption, kInUseText, MB_OK);
        return -1;
    }
    if (call.code != 201)
        return -1;
    PseudoColorStatePtr owned = NewPseudoColorState(call.mainWindow);
    if (!owned)
        return -1;
    // The dialog's template uses the window class KSEDIT_CLASS, which has to be registered before
    // the dialog is created.
    LoadKSEdit();
    parts().inUse = true;
    // Starts from a clean set, so that no handle, table or pending flag of the previous run is
    // left.
    parts().pc = PcDialogData {};
    parts().pc.app = call.mainWindow;
    parts().pc.state = owned.get();
    parts().pc.progress = call.progress;
    const HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(&pcDialogProc));
    // Runs its own message loop and returns when the dialog has ended; the state must live until
    // then.
    DialogBoxIndirectParam(module, &kPcTemplate, call.mainWindow, pcDialogProc, 0);
    // ok() and cancel() clear the pointer when they have dealt with the table. This covers a
    // dialog that ended without either.
    if (parts().pc.keptTable)
        CorImgFreeMem(parts().pc.keptTable);
    // The pointer to the state is cleared before the state is freed, so nothing is left pointing
    // at it.
    parts().pc = PcDialogData {};
    owned.reset();
    parts().inUse = false;
    return -1;
}

HWND PcDialogWindow()
{
    return parts().pc.dialog;
}

PseudoColorState* PcDialogState()
{
    // Null without an open dialog; the pointer is good only until the dialog closes and must not
    // be kept.
    return parts().pc.dialog ? parts().pc.state : nullptr;
}

void PcDialogRunLoad()
{
    // Does nothing when the dialog is closed; the result of the load is not reported to the
    // caller.
    if (parts().pc.dialog)
        loadFile();
}

void PcDialogRunSave()
{
    if (parts().pc.dialog)
        saveFile();
}

void PcDialogEnd(bool accept)
{
    // Ends the dialog by the same functions as its buttons, so tables, placement and recorded
    // statements are treated alike.
    if (!parts().pc.dialog)
        return;
    if (accept)
        ok(parts().pc.dialog);
    else
        cancel(parts().pc.dialog);
}

void PcDialogRefresh(const PseudoColorState* from)
{
    if (!parts().pc.dialog)
        return;
    PseudoColorState& s = state();
    // Copies the pseudo-colour field by field instead of assigning the state. The palette handle
    // and the values taken from the image (scale, offset, type, range) belong to the dialog's own
    // state and have to stay. A null or identical `from` just brings the controls up to date.
    if (from && from != &s) {
        s.divisions = from->divisions;
        s.lower = from->lower;
        s.upper = from->upper;
        s.boundaries = from->boundaries;
        s.red = from->red;
        s.green = from->green;
        s.blue = from->blue;
        s.spread = from->spread;
        s.interpolation = from->interpolation;
        s.startColour = from->startColour;
        s.endColour = from->endColour;
        ReplaceStatePalette(s, CreateDivisionPalette(s));
    }
    // The current division is not copied, so the dialog's own choice is fitted to the new count.
    s.currentDivision = std::clamp<int>(s.currentDivision, 1, std::max<int>(1, s.divisions));
    selectSpreadInList();
    refresh();
}

void PcDialogEnableSpreadEdit(bool enable)
{
    // Lasts until the next refresh(), which sets the button again from the state.
    if (parts().pc.dialog)
        enableItem(parts().pc.dialog, kPcEditSpread, enable);
}

} // namespace vtlut

// For the tests: the open dialog as the probe shows it (`module`, when
// given, is where the division editor looks for the colour editor from
// now on).
PFX_EXPORT(int, PcDialogProbeForTest, (vtlut::PcDialogProbe * probe, const char* module), (probe, module), -1)
{
    // The name stays in force for later dialogs; an empty one brings the default back. With a null
    // probe this is all the call does.
    if (module)
        vtlut::parts().colourEditorModule = *module ? module : "VTPICK32";
    if (!probe)
        return 0;
    *probe = vtlut::PcDialogProbe {};
    probe->dialog = vtlut::parts().pc.dialog;
    probe->state = vtlut::parts().pc.dialog ? vtlut::parts().pc.state : nullptr;
    probe->levelBar = vtlut::parts().pc.levelBar;
    probe->divisionBar = vtlut::parts().pc.divisionBar;
    probe->markerTop = vtlut::parts().pc.markerTop;
    probe->painted = vtlut::parts().pc.painted;
    // The probe is filled in either case; -1 says that no dialog is open and its window and state
    // are null.
    return probe->dialog ? 0 : -1;
}

// The dialog procedures, as the library exports them.
PFX_DIALOG_PROC(dlgPseudoColor)
{
    // Passes on to the procedure the library uses itself, which works on the shared parts and so
    // expects the state set up by PseudoColorToolCommand.
    return vtlut::pcDialogProc(dialog, message, wParam, lParam);
}

PFX_DIALOG_PROC(dlgPseudoColorEdit)
{
    return vtlut::editorProc(dialog, message, wParam, lParam);
}

PFX_DIALOG_PROC(dlgColorSpread)
{
    return vtlut::spreadProc(dialog, message, wParam, lParam);
}
