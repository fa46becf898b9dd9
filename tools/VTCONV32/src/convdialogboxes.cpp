// The dialogs of the type conversion commands: the scaling method of a
// conversion to a deeper type (PROMOTIONSCALE), the ranges of a reduction
// (SELECT12BITRANGE, SELECT16BITRANGE, SELECT16TO12BITRANGE), the colour
// reduction (COLORREDUCTION) and the halftone choice (SELECTDITHERBOX).
// They read and change the remembered ranges and scaling method of the
// engine and the command's state record.
#include "convdialog.h"

#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// OpenConversionDialog takes the addresses of these two procedures long before the export macros
// at the end of the file name them, so they are declared first. They stand outside namespace conv,
// as the macros do.
VT_EXPORT INT_PTR CALLBACK SelectColorReduction(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK SelectDither(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace conv {

// These names are used twice: as the template names in kTemplates and as the keys that
// OpenConversionDialog compares. A dialog that is missing from either place cannot be opened.
const char* const kPromotionScale = "PROMOTIONSCALE";
const char* const kSelect12BitRange = "SELECT12BITRANGE";
const char* const kSelect16BitRange = "SELECT16BITRANGE";
const char* const kSelect16To12BitRange = "SELECT16TO12BITRANGE";
const char* const kColourReduction = "COLORREDUCTION";
const char* const kSelectDither = "SELECTDITHERBOX";

namespace {

// ---- Texts ---------------------------------------------------------------------------

constexpr UINT kTextColours = 1017;
constexpr UINT kTextStart = 1018;
constexpr UINT kTextEnd = 1019;
constexpr UINT kTextIndices = 1020;
constexpr UINT kTextDpiLow = 1009;
constexpr UINT kTextDpiHigh = 1010;
constexpr UINT kTextWidth = 1021;
constexpr UINT kTextBilevel = 1500;

// warn uses its texts as printf formats with a single int argument. A text shown through it may
// therefore hold one %d at most, and a literal per cent sign would have to be doubled. TypeName
// fetches 1500 to 1506, 2038 and 2039 by number.
const VtStringEntry kStrings[] = {
    {kTextDpiLow, "DPIは25以上にして下さい"},
    {kTextDpiHigh, "DPIは5000以下にして下さい"},
    {kTextColours, "色数は %d ～256にして下さい"},
    {kTextStart, "下限のｲﾝﾃﾞｸｽは255以下にして下さい"},
    {kTextEnd, "上限のｲﾝﾃﾞｸｽは255以下にして下さい"},
    {kTextIndices, "上限のｲﾝﾃﾞｸｽは下限より %d 大きくなるようにして下さい"},
    {kTextWidth, "出力の幅が %d を超えます。DPIを小さくして下さい"},
    {kTextAfter, "変換後："},
    {kTextCopyAs, "以下の名前でコピー"},
    {kTextDuplicate, "複製"},
    {1025, "変換中"},
    {kTextBilevel, "2値"},
    {1501, "グレースケール"},
    {1502, "パレット"},
    {1503, "フルカラー"},
    {1504, "12ビットグレースケール"},
    {1505, "浮動小数点"},
    {1506, "16ビットグレースケール"},
    {2038, "36-bit True Color"},
    {2039, "48-bit True Color"},
};

const vtutil::StringTable g_strings(kStrings);

// ---- Templates -----------------------------------------------------------------------

constexpr int kHelpContext = 51;

// PROMOTIONSCALE.
constexpr int kShiftButton = 1013;
// The three method buttons need adjoining ids, because CheckRadioButton clears the whole span from
// kShiftButton to kMultiplyButton before it checks one of them.
constexpr int kCopyButton = 1014;
constexpr int kMultiplyButton = 1015;
// The range dialogs.
constexpr int kOptimise = 209;
constexpr int kCopyBox = 1011;
// COLORREDUCTION: the colour index group is 102-111.
constexpr int kIndexGroup = 102;
constexpr int kColoursEdit = 106;
constexpr int kStartEdit = 107;
constexpr int kEndEdit = 108;
constexpr int kColoursSpin = 109;
constexpr int kStartSpin = 110;
constexpr int kEndSpin = 111;
// SELECTDITHERBOX.
constexpr int kHalftoneList = 1000;
constexpr int kScreenList = 1001;
constexpr int kDpiEdit = 1002;
constexpr int kBilevelLabel = 1003;

constexpr int kDitherDpiLow = 25;
constexpr int kDitherDpiHigh = 5000;
// This is the figure shown in the message. ditherAccepted refuses from 65536 on, so a width of
// exactly 65535 still passes.
constexpr int kWidthLimit = 65535;

using namespace vtutil::styles;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP | WS_GROUP | KSES_CAPTION(4);
// ES_NUMBER is absent here. The colour index edits are checked in colourReductionCommand instead,
// and the DPI edit adds the style in its own template entry.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// Without UDS_SETBUDDYINT the up-down control writes nothing into an edit. indexStepped works out
// the new numbers and showIndices displays them.
constexpr DWORD kSpin = WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

// Frames last in each template, so that they lie under the controls they
// hold.
const VtDlgItem kPromotionItems[] = {
    {kShiftButton, "BUTTON", "ビットシフトで高速スケーリング", kRadio | WS_GROUP, 0, 14, 16, 138, 12},
    {kCopyButton, "BUTTON", "スケーリングなしでコピー", kRadio, 0, 14, 30, 138, 12},
    {kMultiplyButton, "BUTTON", "乗算でスケーリング", kRadio, 0, 14, 44, 138, 12},
    {IDOK, "BUTTON", "変換", kDefault | WS_GROUP, 0, 164, 8, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 164, 26, 50, 14},
    {-1, "BUTTON", "スケーリング", kFrame, 0, 7, 4, 150, 58},
};

// The four numeric edits of a range dialog: input low and high, output low
// and high, with their ids.
struct RangeLayout {
    int inLow, inHigh, outLow, outHigh;
};

constexpr VtDlgItem rangeItem(int id, const char* text, int x, int y)
{
    return {id, KSEDIT_CLASS, text, kNumber, 0, x, y, 100, 14};
}

// The ids are parameters because the same pair can stand on either side: 201 and 202 are the input
// edits of the 12-bit dialog but the output edits of the 16 to 12-bit dialog.
#define RANGE_ITEMS(IN_LOW, IN_HIGH, OUT_LOW, OUT_HIGH)                                                                \
    rangeItem(IN_LOW, "下限", 14, 16), rangeItem(IN_HIGH, "上限", 14, 34), rangeItem(OUT_LOW, "下限", 134, 16),        \
        rangeItem(OUT_HIGH, "上限", 134, 34),                                                                          \
        {kCopyBox, "BUTTON", "スケーリングなしでコピー", kCheck | WS_GROUP, 0, 7, 60, 120, 12},                        \
        {kOptimise, "BUTTON", "最適化", kButton | WS_GROUP, 0, 7, 78, 50, 14},                                         \
        {IDOK, "BUTTON", "変換", kDefault | WS_GROUP, 0, 135, 78, 50, 14},                                             \
        {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 191, 78, 50, 14},                                               \
        {-1, "BUTTON", "入力範囲", kFrame, 0, 7, 4, 114, 50}, {-1, "BUTTON", "出力範囲", kFrame, 0, 127, 4, 114, 50},

// The ids given here must match the RangeLayout that sidesOf returns for the same dialog.
// Otherwise refreshRange would address controls that do not exist, and rangeCommand would not
// recognise the edits.
const VtDlgItem k12BitItems[] = {RANGE_ITEMS(201, 202, 203, 204)};
const VtDlgItem k16BitItems[] = {RANGE_ITEMS(205, 206, 203, 204)};
const VtDlgItem k16To12BitItems[] = {RANGE_ITEMS(205, 206, 201, 202)};
#undef RANGE_ITEMS

// The ids of the three radio buttons are themselves the values of the record's choice, so a click
// can be stored without translation. WS_GROUP on the first button and next on the colours edit
// keeps the three in one group for the arrow keys.
const VtDlgItem kColourItems[] = {
    {kChoiceMColor, "BUTTON", "M/Color", kRadio | WS_GROUP, 0, 14, 16, 108, 12},
    {kChoiceMedian, "BUTTON", "メディアンカット", kRadio, 0, 14, 30, 108, 12},
    {kChoicePseudo, "BUTTON", "疑似カラー", kRadio, 0, 14, 44, 108, 12},
    {103, "STATIC", "色数:", kLabel, 0, 140, 17, 46, 10},
    {104, "STATIC", "下限:", kLabel, 0, 140, 31, 46, 10},
    {105, "STATIC", "上限:", kLabel, 0, 140, 45, 46, 10},
    {kColoursEdit, "EDIT", "", kEdit | WS_GROUP, 0, 188, 15, 38, 12},
    {kColoursSpin, UPDOWN_CLASS, "", kSpin, 0, 226, 15, 10, 12},
    {kStartEdit, "EDIT", "", kEdit | WS_GROUP, 0, 188, 29, 38, 12},
    {kStartSpin, UPDOWN_CLASS, "", kSpin, 0, 226, 29, 10, 12},
    {kEndEdit, "EDIT", "", kEdit | WS_GROUP, 0, 188, 43, 38, 12},
    {kEndSpin, UPDOWN_CLASS, "", kSpin, 0, 226, 43, 10, 12},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 137, 68, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 193, 68, 50, 14},
    {-1, "BUTTON", "減色方法", kFrame, 0, 7, 4, 120, 58},
    {kIndexGroup, "BUTTON", "カラーインデックス", kFrame, 0, 133, 4, 110, 58},
};

const VtDlgItem kDitherItems[] = {
    {-1, "STATIC", "出力形式:", kLabel, 0, 7, 8, 60, 10},
    {kBilevelLabel, "STATIC", "", kLabel, 0, 70, 8, 100, 10},
    {-1, "STATIC", "ハーフトーン:", kLabel, 0, 7, 24, 60, 10},
    {kHalftoneList, "COMBOBOX", "", kList | WS_GROUP, 0, 70, 22, 110, 80},
    {-1, "STATIC", "スクリーン:", kLabel, 0, 7, 42, 60, 10},
    {kScreenList, "COMBOBOX", "", kList | WS_GROUP, 0, 70, 40, 110, 80},
    {-1, "STATIC", "出力DPI:", kLabel, 0, 7, 60, 60, 10},
    {kDpiEdit, "EDIT", "", kEdit | ES_NUMBER | WS_GROUP, 0, 70, 58, 50, 12},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 76, 80, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 130, 80, 50, 14},
};

const VtDlgTemplate kTemplates[] = {
    {kPromotionScale, 0, "スケーリング方法", kModal, 40, 40, 222, 68, kPromotionItems,
        vtutil::ItemCount(kPromotionItems), "MS Sans Serif", 8},
    {kSelect12BitRange, 0, "12ビット範囲の選択", kModal, 40, 40, 248, 98, k12BitItems, vtutil::ItemCount(k12BitItems),
        "MS Sans Serif", 8},
    {kSelect16BitRange, 0, "16ビット範囲の選択", kModal, 40, 40, 248, 98, k16BitItems, vtutil::ItemCount(k16BitItems),
        "MS Sans Serif", 8},
    {kSelect16To12BitRange, 0, "16ビットから12ビットへの範囲の選択", kModal, 40, 40, 248, 98, k16To12BitItems,
        vtutil::ItemCount(k16To12BitItems), "MS Sans Serif", 8},
    {kColourReduction, 0, "減色", kModal, 40, 40, 250, 88, kColourItems, vtutil::ItemCount(kColourItems),
        "MS Sans Serif", 8},
    {kSelectDither, 0, "ハーフトーン", kModal, 40, 40, 188, 100, kDitherItems, vtutil::ItemCount(kDitherItems),
        "MS Sans Serif", 8},
};

const vtutil::DialogTemplates g_templates(kTemplates);

// ---- Helpers -------------------------------------------------------------------------

constexpr int kStateWord = 4;

// The record from the owner's window word, else the init parameter.
ConversionDialogState* attach(HWND dialog, LPARAM init)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner)
        owner = GetParent(dialog);
    // GetWindowLongPtr gives 0 when the owner has too few extra bytes or nothing is stored there.
    // The init parameter then supplies the record, which OpenConversionDialog passes as well.
    auto* s = owner ? reinterpret_cast<ConversionDialogState*>(GetWindowLongPtr(owner, kStateWord)) : nullptr;
    if (!s)
        s = reinterpret_cast<ConversionDialogState*>(init);
    SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    // A record without an application window takes the dialog's owner, since opened needs one to
    // centre the dialog and to send its request.
    if (s && !s->app)
        s->app = owner;
    return s;
}

// The start functions call this last, once the controls are filled. With no record, or a record
// without an application window, the dialog is left where its template puts it.
void opened(HWND dialog, const ConversionDialogState* s)
{
    if (s && s->app) {
        CenterDlgBox(dialog, s->app);
        pfx::Request(s->app, REQ_SET_BUSY_CODE, kHelpContext);
    }
}

void warn(HWND dialog, const ConversionDialogState& s, UINT id, int argument = 0)
{
    char text[512];
    // A text without %d simply ignores the argument, so callers may leave it at 0. A text longer
    // than the buffer is cut at 511 bytes.
    std::snprintf(text, sizeof text, Text(id).c_str(), argument);
    // An empty title is passed as null, for which MessageBox shows its own default caption.
    MessageBox(dialog, text, s.title[0] ? s.title : nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// ---- PROMOTIONSCALE --------------------------------------------------------------------

int buttonOfMethod(int method)
{
    // Any method that is neither shift nor copy selects the multiply button, the same default that
    // sanitisedMethod applies to the stored setting.
    return method == kMethodShift ? kShiftButton : method == kMethodCopy ? kCopyButton : kMultiplyButton;
}

INT_PTR startPromotion(HWND dialog, LPARAM parameter)
{
    ConversionDialogState* s = attach(dialog, parameter);
    CheckRadioButton(dialog, kShiftButton, kMultiplyButton, buttonOfMethod(Remembered().method));
    opened(dialog, s);
    return TRUE;
}

// A click stores the method at once, so nothing is left to collect when the dialog is accepted.
// ConversionMenu puts the earlier method back if the user cancels or the conversion fails.
INT_PTR promotionCommand(HWND, ConversionDialogState*, int id, int)
{
    switch (id) {
    case kShiftButton:
        Remembered().method = kMethodShift;
        return TRUE;
    case kCopyButton:
        Remembered().method = kMethodCopy;
        return TRUE;
    case kMultiplyButton:
        Remembered().method = kMethodMultiply;
        return TRUE;
    default:
        return FALSE;
    }
}

const ModalDialog<ConversionDialogState> kPromotionDialog = {&DialogStateOf<ConversionDialogState>, &startPromotion,
    &promotionCommand, nullptr, nullptr, nullptr, nullptr, false, false};

INT_PTR CALLBACK PromotionScaleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ModalProcedure(kPromotionDialog, dialog, message, wParam, lParam);
}

// ---- The range dialogs -----------------------------------------------------------------

enum class RangeKind { From12To8, From16To8, From16To12 };

// The pointers lead straight into the remembered ranges, so a write through them changes what the
// next dialog shows and what the conversion uses. The bounds are the highest value each side can
// take.
struct RangeSides {
    WORD* inLow;
    WORD* inHigh;
    int inBound;
    WORD* outLow;
    WORD* outHigh;
    int outBound;
    RangeLayout ids;
};

// low12 and high12 are the input of the 12 to 8-bit dialog and the output of the 16 to 12-bit
// dialog. A change made in one of them therefore appears in the other. The 8-bit output pair is
// likewise shared by the first two kinds.
RangeSides sidesOf(RangeKind kind)
{
    RememberedRanges& r = Remembered();
    switch (kind) {
    case RangeKind::From12To8:
        return {&r.low12, &r.high12, 4095, &r.outLow, &r.outHigh, 255, {201, 202, 203, 204}};
    case RangeKind::From16To8:
        return {&r.low16, &r.high16, 65535, &r.outLow, &r.outHigh, 255, {205, 206, 203, 204}};
    case RangeKind::From16To12:
        break;
    }
    return {&r.low16, &r.high16, 65535, &r.low12, &r.high12, 4095, {205, 206, 201, 202}};
}

// The KSM messages take the address of a double. SendMessage returns only after the control has
// handled the message, so pointers to these locals are sufficient. The value goes last, when both
// limits are already the new ones.
void setNumber(HWND dialog, int id, int minimum, int maximum, int value)
{
    HWND edit = GetDlgItem(dialog, id);
    double lo = minimum, hi = maximum, v = value;
    // The maximum first raised, so that a minimum above the old maximum
    // is not pushed back.
    double top = 1e9;
    SendMessage(edit, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&top));
    SendMessage(edit, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&lo));
    SendMessage(edit, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&hi));
    SendMessage(edit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
}

// A pair of range words kept ordered within 0..bound (low < high).
void orderPair(WORD& low, WORD& high, int bound)
{
    // The high end is settled first and the low end is then held below it. With bound 255, low 300
    // and high 200 become 199 and 200; high 0 becomes 1 and low 0, so the pair is never empty or
    // reversed.
    int hi = std::clamp<int>(high, 1, bound);
    int lo = std::clamp<int>(low, 0, hi - 1);
    low = static_cast<WORD>(lo);
    high = static_cast<WORD>(hi);
}

// This brings the remembered words and the controls into agreement after every change. The pairs
// are ordered first because the limits of each edit are computed from the other end of its pair.
void refreshRange(HWND dialog, RangeKind kind)
{
    const RangeSides s = sidesOf(kind);
    orderPair(*s.inLow, *s.inHigh, s.inBound);
    orderPair(*s.outLow, *s.outHigh, s.outBound);
    // Each edit is limited by its partner. With 10 and 200 in a pair bounded by 255, the low edit
    // accepts 0 to 199 and the high edit 11 to 255, so a new value cannot cross the other end.
    setNumber(dialog, s.ids.inLow, 0, *s.inHigh - 1, *s.inLow);
    setNumber(dialog, s.ids.inHigh, *s.inLow + 1, s.inBound, *s.inHigh);
    setNumber(dialog, s.ids.outLow, 0, *s.outHigh - 1, *s.outLow);
    setNumber(dialog, s.ids.outHigh, *s.outLow + 1, s.outBound, *s.outHigh);
    const bool copy = Remembered().method == kMethodCopy;
    CheckDlgButton(dialog, kCopyBox, copy ? BST_CHECKED : BST_UNCHECKED);
    // A plain copy uses no ranges, so the four edits and the optimise button are greyed while the
    // copy box is checked. The range words keep their values and count again when the box is
    // cleared.
    for (int id : {s.ids.inLow, s.ids.inHigh, s.ids.outLow, s.ids.outHigh, kOptimise})
        EnableWindow(GetDlgItem(dialog, id), !copy);
}

void startRange(HWND dialog, RangeKind kind, const ConversionDialogState* s)
{
    const RangeSides sides = sidesOf(kind);
    // Only the input side is taken from the image's display range, and only when the record asks
    // for it and names an image. In other cases the dialog opens with the range remembered from
    // last time.
    if (s && s->rangeFromDisplay && s->image >= 0) {
        COR_DISPLAY_RANGE shown {};
        // A failed call, an image without a range, or an empty or reversed range leaves the
        // remembered input untouched. Ends above the bound are cut to it, for example 5000 to 4095
        // for a 12-bit source.
        if (CorImgControl(s->image, COR_CTL_DISPLAY_RANGE, 0, 0, &shown) == 0 && !shown.noRange
            && shown.low < shown.high) {
            *sides.inLow = static_cast<WORD>(std::min<int>(shown.low, sides.inBound));
            *sides.inHigh = static_cast<WORD>(std::min<int>(shown.high, sides.inBound));
        }
    }
    refreshRange(dialog, kind);
}

// Reads an edit's value into its range word.
void takeValue(HWND dialog, RangeKind kind, int id)
{
    const RangeSides s = sidesOf(kind);
    double v = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    // The cast drops any fraction, and the clamp makes the number fit a WORD. The tighter limit of
    // each side is applied by orderPair through refreshRange.
    const int value = std::clamp(static_cast<int>(v), 0, 65535);
    if (id == s.ids.inLow)
        *s.inLow = static_cast<WORD>(value);
    else if (id == s.ids.inHigh)
        *s.inHigh = static_cast<WORD>(value);
    else if (id == s.ids.outLow)
        *s.outLow = static_cast<WORD>(value);
    else if (id == s.ids.outHigh)
        *s.outHigh = static_cast<WORD>(value);
    // One edited end shifts the limits of its partner and may itself be corrected, so the whole
    // dialog is shown afresh. The words change here already, not when the dialog is accepted.
    refreshRange(dialog, kind);
}

// The output is set to its full range in any case. The input follows the image area only when
// ImageRange returns 1 with a range that is not empty; otherwise it stays as it was.
void optimise(HWND dialog, RangeKind kind, const ConversionDialogState* s)
{
    const RangeSides sides = sidesOf(kind);
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    *sides.outLow = 0;
    *sides.outHigh = static_cast<WORD>(sides.outBound);
    WORD low = 0, high = 0;
    if (s && s->area && ImageRange(s->area, 0.01f, 0.01f, &low, &high) == 1 && low < high) {
        *sides.inLow = low;
        *sides.inHigh = high;
    }
    SetCursor(previous);
    refreshRange(dialog, kind);
}

template<RangeKind kind> INT_PTR startRangeDialog(HWND dialog, LPARAM parameter)
{
    ConversionDialogState* s = attach(dialog, parameter);
    startRange(dialog, kind, s);
    opened(dialog, s);
    return TRUE;
}

template<RangeKind kind> INT_PTR rangeCommand(HWND dialog, ConversionDialogState* s, int id, int code)
{
    const RangeSides sides = sidesOf(kind);
    // The edits are read when a spin is released or the editing ends. Their other notifications
    // fall through to the switch and are answered FALSE, so a half-typed number does not disturb
    // the partner's limits.
    if ((id == sides.ids.inLow || id == sides.ids.inHigh || id == sides.ids.outLow || id == sides.ids.outHigh)
        && (code == KSN_SPINRELEASED || code == KSN_EDITEND)) {
        takeValue(dialog, kind, id);
        return TRUE;
    }
    switch (id) {
    case kOptimise:
        optimise(dialog, kind, s);
        return TRUE;
    case kCopyBox:
        // Clearing the box selects multiplication, even if the remembered method was the shift
        // before the box was checked.
        Remembered().method = IsDlgButtonChecked(dialog, kCopyBox) == BST_CHECKED ? kMethodCopy : kMethodMultiply;
        refreshRange(dialog, kind);
        return TRUE;
    default:
        return FALSE;
    }
}

template<RangeKind kind>
constexpr ModalDialog<ConversionDialogState> kRangeDialog = {&DialogStateOf<ConversionDialogState>,
    &startRangeDialog<kind>, &rangeCommand<kind>, nullptr, nullptr, nullptr, nullptr, false, false};

INT_PTR CALLBACK Select12BitRangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ModalProcedure(kRangeDialog<RangeKind::From12To8>, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK Select16BitRangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ModalProcedure(kRangeDialog<RangeKind::From16To8>, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK Select16To12BitRangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ModalProcedure(kRangeDialog<RangeKind::From16To12>, dialog, message, wParam, lParam);
}

// ---- COLORREDUCTION ------------------------------------------------------------------

void setInt(HWND dialog, ConversionDialogState& s, int id, int value)
{
    // Setting the text makes the edit send EN_UPDATE and EN_CHANGE before the call returns. The
    // flag lets colourReductionCommand skip them; without it, each number written here would be
    // taken for user input and recompute the other two.
    s.quiet = true;
    SetDlgItemInt(dialog, id, static_cast<UINT>(std::max(value, 0)), FALSE);
    s.quiet = false;
}

// An empty edit reads as 0, because atoi finds no digits. A field being retyped therefore passes
// through 0, and validation refuses it only if it is left that way.
int intOf(HWND dialog, int id)
{
    char text[16] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return std::atoi(text);
}

void showIndices(HWND dialog, ConversionDialogState& s)
{
    setInt(dialog, s, kColoursEdit, s.colours);
    setInt(dialog, s, kStartEdit, s.start);
    setInt(dialog, s, kEndEdit, s.end);
}

// The loop depends on the group's controls having consecutive ids from the frame to the last spin.
// A control added to the group needs an id within that span to be greyed with the rest; unused ids
// are skipped.
void enableIndexGroup(HWND dialog, bool on)
{
    for (int id = kIndexGroup; id <= kEndSpin; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            EnableWindow(item, on);
}

void startColourReduction(HWND dialog, ConversionDialogState& s)
{
    // A pseudo colour choice is replaced when the image does not allow it, since its button is
    // disabled further down and could not be chosen by hand. The next test catches any other
    // number that matches no button.
    if (s.choice == kChoicePseudo && !s.pseudoAllowed)
        s.choice = kChoiceMColor;
    if (s.choice != kChoiceMColor && s.choice != kChoiceMedian && s.choice != kChoicePseudo)
        s.choice = kChoiceMColor;
    // The end shown at start is held to the last index; validation settles
    // the colours that go with it.
    s.end = std::min(s.start + s.colours - 1, 255);
    CheckRadioButton(dialog, kChoiceMColor, kChoicePseudo, s.choice);
    enableIndexGroup(dialog, s.choice == kChoiceMedian);
    // Three characters are enough for 256. Numbers up to 999 can still be typed and are refused by
    // ValidateColourReduction.
    for (int id : {kColoursEdit, kStartEdit, kEndEdit})
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 3, 0);
    // The spins serve only as a source of up and down steps. The real limits are kept by
    // indexStepped, which also takes the other two numbers into account.
    for (int id : {kColoursSpin, kStartSpin, kEndSpin})
        SendDlgItemMessage(dialog, id, UDM_SETRANGE32, 0, 1000);
    showIndices(dialog, s);
    EnableWindow(GetDlgItem(dialog, kChoicePseudo), s.pseudoAllowed);
    // The focus is set by hand, so startColourReductionDialog must return FALSE; with TRUE,
    // Windows would move it to the default control.
    SetFocus(GetDlgItem(dialog, s.choice));
}

// What the user typed into one of the three edits.
void indexEdited(HWND dialog, ConversionDialogState& s, int id)
{
    // The three numbers are tied by end = start + colours - 1. An edit of one adjusts the others
    // but leaves the edited field's own text alone, so that the user can go on typing.
    const int value = intOf(dialog, id);
    if (id == kColoursEdit) {
        s.colours = value;
        s.end = std::max(s.start + s.colours - 1, 0);
        // A count that runs past index 255 moves the start down. With start 100 and 200 colours
        // the end would be 299, so the start becomes 56 and the end 255. A count above 256 stops
        // at start 0 and keeps an end above 255 for validation to refuse.
        if (s.end > 255) {
            s.start = std::max(s.start - s.end + 255, 0);
            s.end = s.start + s.colours - 1;
            setInt(dialog, s, kStartEdit, s.start);
        }
    } else if (id == kStartEdit) {
        s.start = value;
        s.end = s.start + s.colours - 1;
        // A new start keeps the count as long as it fits. Start 100 with 200 colours would end at
        // 299, so the end is held at 255 and the count falls to 156. A start above 256 makes the
        // count negative, which is shown as 0.
        if (s.end > 255) {
            s.end = 255;
            s.colours = 256 - s.start;
            setInt(dialog, s, kColoursEdit, std::max(s.colours, 0));
        }
    } else {
        s.end = value;
        // An end below the start counts as 0 colours, which validation refuses. Start 10 and end
        // 20 give 11, as both ends belong to the range.
        s.colours = s.end < s.start ? 0 : s.end - s.start + 1;
        setInt(dialog, s, kColoursEdit, s.colours);
    }
    if (id != kEndEdit)
        setInt(dialog, s, kEndEdit, s.end);
}

// One click on a spin button: +1 up, -1 down.
void indexStepped(HWND dialog, ConversionDialogState& s, int spin, int step)
{
    if (spin == kColoursSpin) {
        const int colours = s.colours + step;
        // Unlike typed numbers, spin steps are refused when they would leave the permitted range.
        // The record and the edits then stay as they are.
        if (colours < 4 || colours > 256)
            return;
        s.colours = colours;
        s.end = s.start + s.colours - 1;
        // At the top of the palette a larger count grows downwards: start 6 with 250 colours ends
        // at 255, and one step up gives start 5 with 251 colours and the same end.
        if (s.end > 255) {
            s.start = 256 - s.colours;
            s.end = 255;
        }
    } else if (spin == kStartSpin) {
        const int start = s.start + step;
        // Moving the start keeps the count, so the step is refused once the whole block would pass
        // index 255. With 250 colours the highest start is 6.
        if (start < 0 || start > 255 || start + s.colours > 256)
            return;
        s.start = start;
        s.end = s.start + s.colours - 1;
    } else {
        const int end = s.end + step;
        // The end may not come closer than 3 above the start, which keeps the minimum of 4
        // colours.
        if (end < s.start + 3 || end > 255)
            return;
        s.end = end;
        s.colours = s.end - s.start + 1;
    }
    showIndices(dialog, s);
}

// The edits are rewritten after success because the validation may have settled the numbers
// differently from what was typed. On failure they are left alone and the user sees the message.
bool validated(HWND dialog, ConversionDialogState& s)
{
    int argument = 0;
    const UINT failure = ValidateColourReduction(s, &argument);
    if (failure) {
        warn(dialog, s, failure, argument);
        return false;
    }
    showIndices(dialog, s);
    return true;
}

} // namespace

UINT ValidateColourReduction(ConversionDialogState& s, int* argument)
{
    *argument = 0;
    // The plain limits are tested first, so SettleColourReduction starts from a count of 4 to 256
    // and a start of 0 to 255. The argument is the number that fills the %d of the chosen text.
    if (s.colours < 4 || s.colours > 256) {
        *argument = 4;
        return kTextColours;
    }
    if (s.start < 0 || s.start > 255)
        return kTextStart;
    if (s.end > 255)
        return kTextEnd;
    ColourReduction c {s.colours, s.start, s.end};
    const int failed = SettleColourReduction(c);
    // The settled numbers are written back even when a failure is reported, so callers must not
    // expect the record to be unchanged after a refusal.
    s.colours = c.colours;
    s.start = c.start;
    s.end = c.end;
    if (failed == 1) {
        *argument = 4;
        return kTextColours;
    }
    if (failed == 2)
        return kTextStart;
    if (failed == 3) {
        *argument = 3;
        return kTextIndices;
    }
    return 0;
}

INT_PTR OpenConversionDialog(HWND app, const char* name, ConversionDialogState& state)
{
    DLGPROC proc = nullptr;
    const std::string n = name;
    if (n == kPromotionScale)
        proc = &PromotionScaleDlgProc;
    else if (n == kSelect12BitRange)
        proc = &Select12BitRangeDlgProc;
    else if (n == kSelect16BitRange)
        proc = &Select16BitRangeDlgProc;
    else if (n == kSelect16To12BitRange)
        proc = &Select16To12BitRangeDlgProc;
    else if (n == kColourReduction)
        proc = &SelectColorReduction;
    else if (n == kSelectDither)
        proc = &SelectDither;
    // An unknown name gives the same answer as a cancelled dialog, and the window word has not
    // been touched yet.
    if (!proc)
        return 0;
    // The range templates contain KSEDIT_CLASS controls. Their window class has to be registered
    // before DialogBoxParam, which otherwise fails to create the dialog.
    LoadKSEdit();
    state.app = app;
    // The record lives in the window word while the dialog runs; a command
    // that runs inside another keeps the outer record for after it.
    const bool hasWord
        = app && static_cast<int>(GetClassLong(app, GCL_CBWNDEXTRA)) >= kStateWord + static_cast<int>(sizeof(LONG_PTR));
    // The word is used only if the window class reserves room for a pointer behind the offset: 8
    // extra bytes in a 32-bit build, 12 in a 64-bit one. Without it the record still reaches the
    // dialog as the init parameter.
    const LONG_PTR previous = hasWord ? GetWindowLongPtr(app, kStateWord) : 0;
    if (hasWord)
        SetWindowLongPtr(app, kStateWord, reinterpret_cast<LONG_PTR>(&state));
    const INT_PTR answer = DialogBoxParam(Module(), name, app, proc, reinterpret_cast<LPARAM>(&state));
    // The state belongs to the caller and may be gone after the return, so the earlier value must
    // be put back whatever the dialog answered.
    if (hasWord)
        SetWindowLongPtr(app, kStateWord, previous);
    // Only 1, the value of IDOK, counts as accepted. A cancel, and the -1 of a dialog that could
    // not be created, both become 0.
    return answer == 1 ? 1 : 0;
}

std::string TypeName(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        return Text(kTextBilevel);
    case IMC_GRAY:
        return Text(1501);
    case IMC_PALETTE:
        return Text(1502);
    case IMC_RGB:
        return Text(1503);
    case IMC_GRAY12:
        return Text(1504);
    case IMC_FLOAT:
        return Text(1505);
    case IMC_GRAY16:
        return Text(1506);
    case IMC_RGB36:
        return Text(2038);
    case IMC_RGB48:
        return Text(2039);
    // An unknown type, such as the -1 that targetOf returns for no target, gives an empty name, so
    // text built from it simply lacks the type.
    default:
        return std::string();
    }
}

namespace {

INT_PTR startColourReductionDialog(HWND dialog, LPARAM parameter)
{
    ConversionDialogState* s = attach(dialog, parameter);
    if (s)
        startColourReduction(dialog, *s);
    opened(dialog, s);
    return FALSE; // the focus is on the chosen button
}

INT_PTR colourReductionCommand(HWND dialog, ConversionDialogState* s, int id, int code)
{
    if (id == kColoursEdit || id == kStartEdit || id == kEndEdit) {
        if (s->quiet)
            return TRUE;
        char text[16] = "";
        GetDlgItemText(dialog, id, text, sizeof text);
        // EN_UPDATE arrives before the new text is drawn, so a wrong character can be undone
        // before it shows. An empty field is let through to allow retyping. The flag keeps the
        // undo itself from being handled as another edit.
        if (code == EN_UPDATE && text[0] && !isstrint(text)) {
            s->quiet = true;
            SendDlgItemMessage(dialog, id, EM_UNDO, 0, 0);
            s->quiet = false;
            MessageBeep(0);
        } else if (code == EN_CHANGE) {
            indexEdited(dialog, *s, id);
        }
        return TRUE;
    }
    switch (id) {
    case kChoiceMColor:
    case kChoiceMedian:
    case kChoicePseudo:
        if (id == s->choice)
            return TRUE;
        // The choice changes only if the index numbers are valid. After a refusal the lines below
        // check the old button again, since the click has already moved the mark to the new one.
        if (validated(dialog, *s)) {
            s->choice = id;
        }
        CheckRadioButton(dialog, kChoiceMColor, kChoicePseudo, s->choice);
        enableIndexGroup(dialog, s->choice == kChoiceMedian);
        return TRUE;
    default:
        return FALSE;
    }
}

bool colourReductionAccepted(HWND dialog, ConversionDialogState* s)
{
    return validated(dialog, *s);
}

bool colourIndexStepped(HWND dialog, ConversionDialogState* s, int id, int delta)
{
    // Only the sign of the delta is used, so a spin button held down still advances by one per
    // notification even if the control speeds up.
    indexStepped(dialog, *s, id, delta > 0 ? 1 : -1);
    return true;
}

INT_PTR startDither(HWND dialog, LPARAM parameter)
{
    ConversionDialogState* s = attach(dialog, parameter);
    SetDlgItemText(dialog, kBilevelLabel, Text(kTextBilevel).c_str());
    if (s) {
        DtrGetStyles(GetDlgItem(dialog, kHalftoneList), s->halftoneStyle);
        // The screens offered depend on the halftone style, so this list is filled for the
        // record's style, with its screen and DPI.
        DtrGetOptions(GetDlgItem(dialog, kScreenList), s->halftoneStyle, s->halftoneScreen, s->outputDpi);
        SetDlgItemInt(dialog, kDpiEdit, static_cast<UINT>(s->outputDpi), FALSE);
    }
    opened(dialog, s);
    return TRUE;
}

INT_PTR ditherCommand(HWND dialog, ConversionDialogState* s, int id, int code)
{
    if (id != kHalftoneList)
        return FALSE;
    if (code == CBN_SELCHANGE) {
        const LRESULT style = SendDlgItemMessage(dialog, kHalftoneList, CB_GETCURSEL, 0, 0);
        s->halftoneStyle = style < 0 ? 0 : static_cast<int>(style);
        // The old screen index belonged to the previous style's list, so the new list starts at
        // its first entry. With no selection CB_GETCURSEL gives -1, and the style falls back to 0.
        DtrGetOptions(GetDlgItem(dialog, kScreenList), s->halftoneStyle, 0, s->outputDpi);
    }
    return TRUE;
}

bool ditherAccepted(HWND dialog, ConversionDialogState* s)
{
    BOOL ok = FALSE;
    const long dpi = static_cast<long>(GetDlgItemInt(dialog, kDpiEdit, &ok, FALSE));
    // The output width grows with the ratio of the resolutions: 5000 pixels at 200 DPI become
    // 125000 at 5000 DPI and are refused. The product is formed in 64 bits because long has only
    // 32 on Windows. A source DPI of 0 skips the division and gives width 0.
    const long long width = s->dpi > 0 ? static_cast<long long>(s->width) * dpi / s->dpi : 0;
    // An empty field makes GetDlgItemInt report failure and is answered with the message for too
    // low a DPI.
    if (!ok || dpi < kDitherDpiLow)
        warn(dialog, *s, kTextDpiLow);
    else if (dpi > kDitherDpiHigh)
        warn(dialog, *s, kTextDpiHigh);
    else if (width >= 65536)
        warn(dialog, *s, kTextWidth, kWidthLimit);
    else {
        // The DPI and the screen reach the record only here, after the checks have passed. The
        // style was already stored on each change of the list and is read once more together with
        // the screen.
        s->outputDpi = static_cast<int>(dpi);
        const LRESULT style = SendDlgItemMessage(dialog, kHalftoneList, CB_GETCURSEL, 0, 0);
        const LRESULT screen = SendDlgItemMessage(dialog, kScreenList, CB_GETCURSEL, 0, 0);
        s->halftoneStyle = style < 0 ? 0 : static_cast<int>(style);
        s->halftoneScreen = screen < 0 ? 0 : static_cast<int>(screen);
        return true;
    }
    return false;
}

// These two dialogs name a function that runs on acceptance and can refuse it, whereas the
// promotion and range dialogs leave that place empty because their controls store at once.
const ModalDialog<ConversionDialogState> kColourReductionDialog
    = {&DialogStateOf<ConversionDialogState>, &startColourReductionDialog, &colourReductionCommand,
        &colourReductionAccepted, nullptr, &colourIndexStepped, nullptr, true, false};
const ModalDialog<ConversionDialogState> kDitherDialog = {&DialogStateOf<ConversionDialogState>, &startDither,
    &ditherCommand, &ditherAccepted, nullptr, nullptr, nullptr, true, false};

} // namespace

} // namespace conv

PFX_DIALOG_EXPORT(SelectColorReduction, conv::ModalProcedure, conv::kColourReductionDialog)

PFX_DIALOG_EXPORT(SelectDither, conv::ModalProcedure, conv::kDitherDialog)
