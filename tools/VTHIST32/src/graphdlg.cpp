// The graph's option dialogs: the bin count and label position, the axis
// scaling (whose typed values go into the record at once) and the
// front-to-back order of the curves.
#include "hist.h"

#include "graphwin/orderdlg.h"
#include "ksedit.h"
#include "ksgrph32.h"
#include "kspfx/dialogowner.h"
#include "kspfx/export.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vthist {

namespace {

// Labels and group boxes spell out WS_VISIBLE without this constant, so the Tab key passes over
// them.
constexpr DWORD kChild = WS_VISIBLE | WS_TABSTOP;

// ---- Bins ---------------------------------------------------------------------------------------

const VtDlgItem kBinsItems[] = {
    {202, "STATIC", "区分数（ビン数）を入力します", WS_VISIBLE | SS_LEFT, 0, 8, 6, 150, 10},
    {kBinsEdit, KSEDIT_CLASS, "区分数:", kChild | KSES_CAPTION(3), 0, 8, 20, 110, 12},
    {205, "STATIC", "X軸の目盛りの位置：", WS_VISIBLE | SS_LEFT, 0, 8, 38, 100, 10},
    {kBinsCentre, "BUTTON", "中央", kChild | BS_AUTORADIOBUTTON | WS_GROUP, 0, 16, 50, 50, 10},
    {kBinsLeft, "BUTTON", "左", kChild | BS_AUTORADIOBUTTON, 0, 70, 50, 50, 10},
    {IDOK, "BUTTON", "OK", kChild | BS_DEFPUSHBUTTON, 0, 40, 68, 50, 14},
    {IDCANCEL, "BUTTON", "取り消し", kChild | BS_PUSHBUTTON, 0, 96, 68, 50, 14},
};

// The item count comes from the array's size, so a control added to kBinsItems is picked up
// without a second edit here.
const VtDlgTemplate kBinsTemplate
    = {nullptr, kBinsDialog, "ヒストグラムの区分", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 30, 30, 160, 88,
        kBinsItems, static_cast<int>(sizeof kBinsItems / sizeof kBinsItems[0]), "MS Sans Serif", 8};

// Sends a double by address, for the limits and for KSM_SETVALUE alike. The pointer is to this
// function's own parameter, which works because SendDlgItemMessage returns after the control has
// handled the message; a posted message would find it gone.
void setLimit(HWND dialog, int id, UINT message, double value)
{
    SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&value));
}

double editValue(HWND dialog, int id)
{
    // The control writes its number through the pointer. The 0 is what the caller gets when the
    // control is not there to answer.
    double v = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

INT_PTR binsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The owner is the BinsDialogData that ShowBinsDialog passes as the creation parameter.
    // Windows sends some messages before WM_INITDIALOG, so the pointer is tested before each use.
    auto* data = pfx::dialogOwner<BinsDialogData>(dialog, message, lParam, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        if (!data || !data->record)
            return TRUE;
        // The limits go in ahead of the value. The upper one depends on the image type, so it
        // cannot stand in the template.
        setLimit(dialog, kBinsEdit, KSM_SETMIN, kMinBins);
        setLimit(dialog, kBinsEdit, KSM_SETMAX, BinsDialogMaximum(data->record->histo.imageType));
        setLimit(dialog, kBinsEdit, KSM_SETVALUE, data->bins);
        CheckDlgButton(dialog, data->position == LabelPosition::Left ? kBinsLeft : kBinsCentre, BST_CHECKED);
        CenterDlgBox(dialog, GetParent(dialog));
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (data) {
                // The fraction is cut off and a negative number becomes 0 before the cast, since
                // converting a negative double to an unsigned type is undefined. 64.9 gives 64 and
                // -3 gives 0; a NaN also gives 0, because max keeps its first argument when the
                // comparison fails.
                data->bins = static_cast<uint32_t>(std::max(0.0, std::trunc(editValue(dialog, kBinsEdit))));
                data->position = IsDlgButtonChecked(dialog, kBinsLeft) == BST_CHECKED ? LabelPosition::Left
                                                                                      : LabelPosition::Centre;
            }
            EndDialog(dialog, 1);
            return TRUE;
        // The data is left as it came in, and the 0 tells ShowBinsDialog to copy nothing back.
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// ---- Scaling ------------------------------------------------------------------------------------

const VtDlgItem kScalingItems[] = {
    {506, "BUTTON", "X軸：", WS_VISIBLE | BS_GROUPBOX, 0, 6, 4, 150, 58},
    {kScaleXLow, KSEDIT_CLASS, "下限:", kChild | KSES_REAL | KSES_CAPTION(3), 0, 12, 16, 136, 12},
    {kScaleXHigh, KSEDIT_CLASS, "上限:", kChild | KSES_REAL | KSES_CAPTION(3), 0, 12, 30, 136, 12},
    {kScaleXAuto, "BUTTON", "自動スケーリング", kChild | BS_AUTOCHECKBOX, 0, 12, 46, 100, 10},
    {505, "BUTTON", "Y軸：", WS_VISIBLE | BS_GROUPBOX, 0, 6, 66, 150, 58},
    {kScaleYLow, KSEDIT_CLASS, "下限:", kChild | KSES_REAL | KSES_CAPTION(3), 0, 12, 78, 136, 12},
    {kScaleYHigh, KSEDIT_CLASS, "上限:", kChild | KSES_REAL | KSES_CAPTION(3), 0, 12, 92, 136, 12},
    {kScaleYAuto, "BUTTON", "自動スケーリング", kChild | BS_AUTOCHECKBOX, 0, 12, 108, 100, 10},
    {IDOK, "BUTTON", "OK", kChild | BS_DEFPUSHBUTTON, 0, 56, 130, 50, 14},
};

const VtDlgTemplate kScalingTemplate
    = {nullptr, kScalingDialog, "グラフのスケーリング", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 30, 30, 162,
        150, kScalingItems, static_cast<int>(sizeof kScalingItems / sizeof kScalingItems[0]), "MS Sans Serif", 8};

// Greys out both limits of an axis while it scales automatically. The numbers in the fields and in
// the record are kept, so switching back to manual finds them again.
void enableAxis(HWND dialog, int low, int high, bool manual)
{
    EnableWindow(GetDlgItem(dialog, low), manual);
    EnableWindow(GetDlgItem(dialog, high), manual);
}

// A typed value goes into the record at once and bounds its partner, so
// that a low limit can never be typed above the high one.
void takeScaleValue(HWND dialog, HistogramRecord& r, int id)
{
    // The field may be left holding a number beyond its limits: the limits
    // win, and the field shows what the record gets.
    double low = 0, high = 0;
    // The limits are read back from the control and not worked out from the record, so they
    // include what the partner field's last change set.
    SendDlgItemMessage(dialog, id, KSM_GETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, id, KSM_GETMAX, 0, reinterpret_cast<LPARAM>(&high));
    double v = editValue(dialog, id);
    // A NaN would pass through clamp unchanged, as its comparisons are all false. It is replaced
    // by the lower limit, and so is an infinity of either sign.
    if (!std::isfinite(v))
        v = low;
    // std::clamp is undefined when its bounds are crossed, so in that case the number is taken as
    // typed. With limits 10 and 200, a typed 250 becomes 200.
    if (low <= high)
        v = std::clamp(v, low, high);
    setLimit(dialog, id, KSM_SETVALUE, v);
    switch (id) {
    case kScaleXLow:
        r.xLow = v;
        // The partner's bound moves with the value: after 50 is entered as the low X limit, the
        // high field accepts nothing below 50. The other three cases mirror this.
        setLimit(dialog, kScaleXHigh, KSM_SETMIN, v);
        break;
    case kScaleXHigh:
        r.xHigh = v;
        setLimit(dialog, kScaleXLow, KSM_SETMAX, v);
        break;
    case kScaleYLow:
        r.yLow = v;
        setLimit(dialog, kScaleYHigh, KSM_SETMIN, v);
        break;
    case kScaleYHigh:
        r.yHigh = v;
        setLimit(dialog, kScaleYLow, KSM_SETMAX, v);
        break;
    default:
        break;
    }
}

INT_PTR scalingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The owner here is the histogram window's record itself, not a copy, so edits act on it while
    // the dialog is still open.
    auto* w = pfx::dialogOwner<HistoWindow>(dialog, message, lParam, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        // Without bins there is no first or last value to bound the X fields, and reading them
        // would run outside the vector. The dialog still opens, with its fields unfilled, and OK
        // closes it.
        if (!w || w->histo.binCount == 0 || w->histo.binValues.size() < w->histo.binCount)
            return TRUE;
        const HistogramRecord& r = w->histo;
        const double first = r.binValues[0], last = r.binValues[r.binCount - 1];
        CheckDlgButton(dialog, kScaleXAuto, r.manualX ? BST_UNCHECKED : BST_CHECKED);
        CheckDlgButton(dialog, kScaleYAuto, r.manualY ? BST_UNCHECKED : BST_CHECKED);
        // A field is bounded outward by the data and inward by its partner's current value. With
        // bin values 0 to 255 and a stored range of 50 to 200, the low field takes 0 to 200 and
        // the high field 50 to 255. The Y fields work alike, from 0 up to a fixed ceiling.
        setLimit(dialog, kScaleXLow, KSM_SETMIN, first);
        setLimit(dialog, kScaleXLow, KSM_SETMAX, r.xHigh);
        setLimit(dialog, kScaleXLow, KSM_SETVALUE, r.xLow);
        setLimit(dialog, kScaleXHigh, KSM_SETMIN, r.xLow);
        setLimit(dialog, kScaleXHigh, KSM_SETMAX, last);
        setLimit(dialog, kScaleXHigh, KSM_SETVALUE, r.xHigh);
        setLimit(dialog, kScaleYLow, KSM_SETMIN, 0);
        setLimit(dialog, kScaleYLow, KSM_SETMAX, r.yHigh);
        setLimit(dialog, kScaleYLow, KSM_SETVALUE, r.yLow);
        setLimit(dialog, kScaleYHigh, KSM_SETMIN, r.yLow);
        setLimit(dialog, kScaleYHigh, KSM_SETMAX, 100000000.0);
        setLimit(dialog, kScaleYHigh, KSM_SETVALUE, r.yHigh);
        enableAxis(dialog, kScaleXLow, kScaleXHigh, r.manualX);
        enableAxis(dialog, kScaleYLow, kScaleYHigh, r.manualY);
        CenterDlgBox(dialog, GetParent(dialog));
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // With no record to edit, OK must still end the dialog, or nothing could close it.
        if (!w)
            return id == IDOK ? (EndDialog(dialog, 1), TRUE) : FALSE;
        HistogramRecord& r = w->histo;
        switch (id) {
        case kScaleXLow:
        case kScaleXHigh:
        case kScaleYLow:
        case kScaleYHigh:
            // Waits for the end of an edit or the release of the spin button. takeScaleValue
            // writes the clamped number back into the field, so acting on each keystroke would
            // replace a half-typed number: with a lower limit of 50, the 2 of 200 would turn into
            // 50.
            if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
                takeScaleValue(dialog, r, id);
            return TRUE;
        case kScaleXAuto:
            if (code == BN_CLICKED) {
                // An automatic check box has already changed its state when BN_CLICKED arrives, so
                // this reads the new state. The box says automatic and the record says manual,
                // hence the inversion.
                r.manualX = IsDlgButtonChecked(dialog, kScaleXAuto) != BST_CHECKED;
                enableAxis(dialog, kScaleXLow, kScaleXHigh, r.manualX);
            }
            return TRUE;
        case kScaleYAuto:
            if (code == BN_CLICKED) {
                r.manualY = IsDlgButtonChecked(dialog, kScaleYAuto) != BST_CHECKED;
                enableAxis(dialog, kScaleYLow, kScaleYHigh, r.manualY);
            }
            return TRUE;
        case IDOK:
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            // Every change is in the record already: there is nothing to
            // cancel, so Escape and the close box leave the dialog open.
            return TRUE;
        default:
            return FALSE;
        }
    }
    // Answering TRUE keeps the dialog manager's default handling of the message from running.
    case WM_CLOSE:
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Order --------------------------------------------------------------------------------------

const VtDlgItem kOrderItems[] = {
    {-1, "STATIC", "ｸﾞﾗﾌ前面～背面の並びを指定", WS_VISIBLE | SS_LEFT, 0, 6, 6, 140, 10},
    {kOrderList, "LISTBOX", "", kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 6, 20, 100, 40},
    {kOrderForward, "BUTTON", "前へ", kChild | BS_PUSHBUTTON, 0, 112, 20, 44, 14},
    {kOrderBack, "BUTTON", "後ろへ", kChild | BS_PUSHBUTTON, 0, 112, 38, 44, 14},
    {IDOK, "BUTTON", "OK", kChild | BS_DEFPUSHBUTTON, 0, 50, 68, 50, 14},
    {IDCANCEL, "BUTTON", "取り消し", kChild | BS_PUSHBUTTON, 0, 106, 68, 50, 14},
};

// The list box has no LBS_SORT style, so it keeps its entries in the order they are added; sorted
// names would lose the curve order.
const VtDlgTemplate kOrderTemplate
    = {nullptr, kOrderDialog, "ヒストグラム表示の順序", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 30, 30, 162,
        88, kOrderItems, static_cast<int>(sizeof kOrderItems / sizeof kOrderItems[0]), "MS Sans Serif", 8};

// The histogram's curves in the order dialog.
struct HistoCurveOrderKind {
    using Record = HistoWindow;
    // The constants and the two functions below are what graphwin::CurveOrderProcedure is given to
    // work with for this dialog.
    static constexpr int kList = kOrderList;
    static constexpr int kForward = kOrderForward;
    static constexpr int kBack = kOrderBack;
    static constexpr const char* kSection = vthist::kSection;

    // The names run from the back curve to the front one, the reverse of the order that apply
    // takes.
    static std::vector<std::string> names(const HistoWindow& w)
    {
        std::vector<std::string> names;
        for (const int c : HistoCurveOrder(w))
            names.push_back(HistoCurveName(w, c));
        return names;
    }

    // The entries from top to bottom each go to the head of the plot list,
    // so that the top entry ends up last: drawn in front.
    static void apply(HistoWindow& w, const std::vector<std::string>& entries)
    {
        // For the entries A, B, C the list grows as A, then B A, then C B A, so A is last and in
        // front. Curves are matched by name, so the names must differ between channels; a channel
        // without a curve is skipped.
        for (const std::string& entry : entries)
            for (int c = 0; c < 3; ++c)
                if (w.graph.curve[static_cast<size_t>(c)] && HistoCurveName(w, c) == entry) {
                    graphwin::MoveToHead(
                        graphwin::GraphOf(w.graph.graph), graphwin::PlotOf(w.graph.curve[static_cast<size_t>(c)]));
                    break;
                }
        // Done once after all the moves, because the front curve is not settled before the last
        // one. Without it the statistics would stay with the former front channel.
        FollowHistoPlotOrder(w);
    }
};

// The histogram's own window when it exists, else the main window. The owner is disabled while the
// modal dialog runs, and the dialog is centred on it.
HWND ownerOf(const HistoWindow& w)
{
    return w.view.dialog ? w.view.dialog : w.mainWindow;
}

} // namespace

// The result becomes the edit field's upper limit while kMinBins is the lower one, so the max
// keeps the two from crossing.
uint32_t BinsDialogMaximum(LONG imageType)
{
    if (imageType == IMC_FLOAT)
        return kMaxBins;
    // As many bins as the image has levels; a bilevel image exactly 2.
    return std::max(LevelsOf(imageType), kMinBins);
}

const VtDlgTemplate& BinsDialogTemplate()
{
    return kBinsTemplate;
}

const VtDlgTemplate& ScalingDialogTemplate()
{
    return kScalingTemplate;
}

const VtDlgTemplate& OrderDialogTemplate()
{
    return kOrderTemplate;
}

bool ShowBinsDialog(HistoWindow& w, uint32_t& bins, LabelPosition& position)
{
    // The dialog works on this local copy, which outlives it because the call below returns after
    // the dialog has ended.
    BinsDialogData data {&w, bins, position};
    const INT_PTR result = DialogBoxIndirectParam(vtsysModuleFromAddress(&kBinsTemplate), &kBinsTemplate, ownerOf(w),
        &HistoNumDivsDlgProc, reinterpret_cast<LPARAM>(&data));
    // Cancel gives 0 and a dialog that could not be created gives 0 or -1, so anything but 1
    // leaves the caller's values untouched.
    if (result != 1)
        return false;
    bins = data.bins;
    position = data.position;
    return true;
}

void ShowScalingDialog(HistoWindow& w)
{
    // The result is dropped: there is no cancel to report, and the record already holds what was
    // entered.
    DialogBoxIndirectParam(vtsysModuleFromAddress(&kScalingTemplate), &kScalingTemplate, ownerOf(w), &HistoScalingProc,
        reinterpret_cast<LPARAM>(&w));
}

bool ShowOrderDialog(HistoWindow& w)
{
    // A one-channel image has a single curve and so no order to choose. The false reads like a
    // cancel to the caller.
    if (!w.graph.graph || w.histo.channels < 3)
        return false;
    return DialogBoxIndirectParam(vtsysModuleFromAddress(&kOrderTemplate), &kOrderTemplate, ownerOf(w),
               &HistoOrderDlgProc, reinterpret_cast<LPARAM>(&w))
        == 1;
}

} // namespace vthist

// Defines the exported procedures declared in graph.h, whose addresses the Show functions pass on.
// The order dialog has no procedure of its own here: the shared template is instantiated with this
// tool's curve kind.
PFX_DIALOG_EXPORT(HistoNumDivsDlgProc, vthist::binsProcedure)
PFX_DIALOG_EXPORT(HistoScalingProc, vthist::scalingProcedure)
PFX_DIALOG_EXPORT(HistoOrderDlgProc, graphwin::CurveOrderProcedure<vthist::HistoCurveOrderKind>)
