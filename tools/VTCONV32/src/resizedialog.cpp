// The Resize dialog (RESIZEBOX, SelectSize): the new width and height as
// sizes in the system's length unit or in pixels, or as percentages; the
// aspect ratio kept unless distortion is asked for; smoothing.  The dialog
// works on the command's record, passed by DialogBoxParam or found through
// the main window's extra window word at byte offset 4.
#include "resize.h"

#include "vtproto/appmsg.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>

namespace conv {

namespace {

// ---- Texts --------------------------------------------------------------------------------

constexpr UINT kStrWidthLimit = 1012;
// These text ids are also the values CheckNewSize returns, so confirm passes its result straight
// to Text. Renumbering one side means renumbering the other.
constexpr UINT kStrHeightLimit = 1013;
constexpr UINT kStrTooSmall = 1014;
constexpr UINT kStrInches = 1026;
constexpr UINT kStrCentimetres = 1027;
constexpr UINT kStrPixels = 1028;

const VtStringEntry kStrings[] = {
    {kStrWidthLimit, "処理結果の画像の幅が限界( %ld ﾋﾟｸｾﾙ)を超えます"},
    {kStrHeightLimit, "処理結果の画像の高さが限界( %ld ﾋﾟｸｾﾙ)を超えます"},
    {kStrTooSmall, "結果の画像が1x1ﾋﾟｸｾﾙ以上のｻｲｽﾞになるようにして下さい"},
    {1015, "ﾒﾓﾘ不足のため実行不能です"},
    {kStrInches, "ｲﾝﾁ"},
    {kStrCentimetres, "cm"},
    {kStrPixels, "ﾋﾟｸｾﾙ"},
    {1514, "%s ｻｲｽﾞ変更"},
    {2042, "ｻｲｽﾞ変更中"},
};

const vtutil::StringTable g_strings(kStrings);

// ---- Template -----------------------------------------------------------------------------

constexpr int kWidthSize = 200;
constexpr int kHeightSize = 201;
constexpr int kWidthSizeSpin = 202;
constexpr int kHeightSizeSpin = 203;
constexpr int kDistortBox = 204;
constexpr int kWidthPercent = 205;
constexpr int kHeightPercent = 206;
constexpr int kSmoothBox = 207;
constexpr int kWidthPercentSpin = 208;
constexpr int kHeightPercentSpin = 209;
constexpr int kUnitList = 210;
// The same number as kSmoothBox, but the two never meet: this one is sent to the main window with
// REQ_SET_BUSY_CODE, the other is a control id inside the dialog.
constexpr int kHelpContext = 207;

using namespace vtutil::styles;
// ES_AUTOHSCROLL lets a text wider than the box be typed; its length is bounded by the
// EM_LIMITTEXT messages of initDialog and unitChosen instead.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kSpin = WS_VISIBLE;

// Each spin follows the field it steps.  The percentages come first: the
// dialog manager gives the first field the focus, and the width percent is
// the one to start with.
const VtDlgItem kItems[] = {
    {kWidthPercent, "EDIT", "", kEdit | WS_GROUP, 0, 126, 22, 30, 13},
    {kWidthPercentSpin, UPDOWN_CLASS, "", kSpin, 0, 156, 22, 10, 13},
    {kHeightPercent, "EDIT", "", kEdit | WS_GROUP, 0, 126, 40, 30, 13},
    {kHeightPercentSpin, UPDOWN_CLASS, "", kSpin, 0, 156, 40, 10, 13},
    {-1, "STATIC", "ｻｲｽﾞ", kLabel, 0, 58, 8, 50, 10},
    {-1, "STATIC", "%", kLabel, 0, 128, 8, 30, 10},
    {-1, "STATIC", "幅:", kLabel, 0, 14, 24, 40, 10},
    {kWidthSize, "EDIT", "", kEdit | WS_GROUP, 0, 56, 22, 50, 13},
    {kWidthSizeSpin, UPDOWN_CLASS, "", kSpin, 0, 106, 22, 10, 13},
    {-1, "STATIC", "高さ:", kLabel, 0, 14, 42, 40, 10},
    {kHeightSize, "EDIT", "", kEdit | WS_GROUP, 0, 56, 40, 50, 13},
    {kHeightSizeSpin, UPDOWN_CLASS, "", kSpin, 0, 106, 40, 10, 13},
    {-1, "STATIC", "単位:", kLabel, 0, 14, 62, 40, 10},
    {kUnitList, "COMBOBOX", "", kDropList | WS_GROUP, 0, 56, 60, 60, 60},
    {kDistortBox, "BUTTON", "縦横比を無視", kCheck | WS_GROUP, 0, 14, 82, 80, 11},
    {kSmoothBox, "BUTTON", "ｽﾑｰｼﾞﾝｸﾞ", kCheck | WS_GROUP, 0, 100, 82, 70, 11},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 182, 8, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 182, 26, 50, 14},
    {-1, "BUTTON", "新しいｻｲｽﾞ", kFrame, 0, 6, 0, 168, 76},
};

const VtDlgTemplate kTemplate = {"RESIZEBOX", 0, "ｻｲｽﾞ変更", kModal, 40, 40, 240, 104, kItems,
    static_cast<int>(std::size(kItems)), "MS Sans Serif", 8};

const vtutil::DialogTemplates g_template {&kTemplate};

// ---- State --------------------------------------------------------------------------------

struct DialogState {
    ResizeRecord* record = nullptr;
    HWND app = nullptr;
    int systemUnit = kCentimetres;
    // An edit control sends EN_CHANGE for a text set by the program just as for a typed one;
    // resizeCommand tests this flag to tell them apart.
    bool writing = false; // fields set by the dialog itself
    // Indexed by the bool the helpers call height: [0] is the width, [1] the height. keptPercent
    // follows the same rule.
    std::string kept[2];  // last accepted size texts (width, height)
    std::string keptPercent[2];
};

std::string fieldText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    text[sizeof text - 1] = '\0';
    return text;
}

// The EN_CHANGE arrives while SetDlgItemText is still running, so the flag needs to cover that one
// call. Without it, writing one field would be taken as typing and start another round of updates.
void setField(HWND dialog, DialogState& s, int id, const std::string& text)
{
    s.writing = true;
    SetDlgItemText(dialog, id, text.c_str());
    s.writing = false;
}

// Refuses what was typed into a field: a beep, and the field's last good
// text back with the caret at its end.
void refuseTyped(HWND dialog, DialogState& s, int id, const std::string& kept)
{
    MessageBeep(MB_OK);
    setField(dialog, s, id, kept);
    SendDlgItemMessage(dialog, id, EM_SETSEL, kept.size(), kept.size());
}

// Returns a reference because callers assign through it as well as read it.
long& sizeOf(ResizeRecord& r, bool height)
{
    return height ? r.newHeight : r.newWidth;
}

void showSize(HWND dialog, DialogState& s, bool height)
{
    // The text is kept before it goes into the field, so a later refusal in sizeTyped puts back
    // what the dialog last showed, in the unit it was shown in.
    const std::string text = ShowSize(s.record->unit, sizeOf(*s.record, height));
    s.kept[height] = text;
    setField(dialog, s, height ? kHeightSize : kWidthSize, text);
}

void showPercent(HWND dialog, DialogState& s, bool height)
{
    const ResizeRecord& r = *s.record;
    const std::string text = std::to_string(height ? r.heightPercent : r.widthPercent);
    s.keptPercent[height] = text;
    setField(dialog, s, height ? kHeightPercent : kWidthPercent, text);
}

// One side takes a percentage: its size follows.
void setPercent(DialogState& s, bool height, double exact, int shown)
{
    // The exact percentage gives the size, the integer is what the field shows. Both are stored
    // because NewPixelSize uses the integer one for lengths, while a change of unit needs the
    // exact one. The caller refreshes the fields.
    ResizeRecord& r = *s.record;
    (height ? r.heightExact : r.widthExact) = exact;
    (height ? r.heightPercent : r.widthPercent) = shown;
    sizeOf(r, height) = SizeFromPercent(r, height, exact);
}

// Unless distortion is asked for, the other side takes this side's
// percentage (when the shown percentages differ) and shows it.
void followOther(HWND dialog, DialogState& s, bool height)
{
    ResizeRecord& r = *s.record;
    // The comparison uses the rounded percentages. With an area of 200 x 100 pixels, a typed width
    // of 300 gives 150 %, the height still has 100 %, so it goes on to 150 % and 150 pixels.
    if (r.distort || r.widthPercent == r.heightPercent)
        return;
    const bool other = !height;
    // The exact percentage is handed over, not the shown one, so that the other side's size is not
    // off by the rounding.
    setPercent(s, other, height ? r.heightExact : r.widthExact, height ? r.heightPercent : r.widthPercent);
    showPercent(dialog, s, other);
    showSize(dialog, s, other);
}

// A size changed (typed or stepped): its percentage follows.
void sizeChanged(HWND dialog, DialogState& s, bool height, long value)
{
    // The size field itself is not rewritten here: the user may be typing in it, and setting its
    // text would move the caret and replace a half-typed decimal. A caller that changed the value
    // itself shows it first, as spin does.
    ResizeRecord& r = *s.record;
    sizeOf(r, height) = value;
    const double exact = PercentFromSize(r, height, value);
    (height ? r.heightExact : r.widthExact) = exact;
    (height ? r.heightPercent : r.widthPercent) = RoundPercent(exact);
    showPercent(dialog, s, height);
    followOther(dialog, s, height);
}

void sizeTyped(HWND dialog, DialogState& s, int id)
{
    const bool height = id == kHeightSize;
    const std::string text = fieldText(dialog, id);
    // An empty field is being typed into; anything else must be a number.
    if (text.empty())
        return;
    long value = 0;
    if (!ReadSize(s.record->unit, text, value)) {
        refuseTyped(dialog, s, id, s.kept[height]);
        return;
    }
    // The text is kept as typed, not as ShowSize would write it, so a refusal of the next
    // character restores exactly what stood there.
    s.kept[height] = text;
    sizeChanged(dialog, s, height, value);
}

void percentTyped(HWND dialog, DialogState& s, int id)
{
    const bool height = id == kHeightPercent;
    const std::string text = fieldText(dialog, id);
    if (text.empty())
        return;
    long value = 0;
    // A percentage is a whole number whatever unit the sizes have, hence kPixels here instead of
    // the record's unit.
    if (!ReadSize(kPixels, text, value) || value > 9999) {
        refuseTyped(dialog, s, id, s.keptPercent[height]);
        return;
    }
    s.keptPercent[height] = text;
    setPercent(s, height, static_cast<double>(value), static_cast<int>(value));
    showSize(dialog, s, height);
    followOther(dialog, s, height);
}

// A spin step: up is +1.  Sizes move by 0.5 cm, 0.1 inch or 5 pixels, not
// below 1; percentages by 5 within 1 to 9999.
bool spin(HWND dialog, DialogState& s, int id, int delta)
{
    ResizeRecord& r = *s.record;
    const int direction = delta > 0 ? 1 : -1;
    switch (id) {
    case kWidthSizeSpin:
    case kHeightSizeSpin: {
        const bool height = id == kHeightSizeSpin;
        // Lengths are held in thousandths: 500 is 0.5 cm and 100 is 0.1 inch, while pixels are
        // counted as they are.
        const long step = r.unit == kCentimetres ? 500 : r.unit == kInches ? 100 : 5;
        // The lower bound is applied after the step: 3 pixels stepped down by 5 gives 1, not -2.
        const long value = std::max(1L, sizeOf(r, height) + direction * step);
        sizeOf(r, height) = value;
        // sizeChanged leaves the size field alone, so the stepped value has to be shown here.
        showSize(dialog, s, height);
        sizeChanged(dialog, s, height, value);
        return true;
    }
    case kWidthPercentSpin:
    case kHeightPercentSpin: {
        const bool height = id == kHeightPercentSpin;
        // Stepping starts from the shown integer and is cut at the ends: 3 down becomes 1, and
        // 9998 up becomes 9999. From 1 the next steps up are 6 and 11.
        const int percent = std::clamp((height ? r.heightPercent : r.widthPercent) + direction * 5, 1, 9999);
        // The integer also becomes the exact percentage, so a fraction left by a typed size is
        // dropped: 33.3 shown as 33 steps up to exactly 38.
        setPercent(s, height, percent, percent);
        showPercent(dialog, s, height);
        showSize(dialog, s, height);
        followOther(dialog, s, height);
        return true;
    }
    default:
        return false;
    }
}

void distortClicked(HWND dialog, DialogState& s)
{
    ResizeRecord& r = *s.record;
    r.distort = IsDlgButtonChecked(dialog, kDistortBox) == BST_CHECKED;
    if (r.distort || r.widthPercent == r.heightPercent)
        return;
    // The width leads when the ratio is to be kept again: with 50 % wide and 80 % high, clearing
    // the box brings the height to 50 %.
    setPercent(s, true, r.widthExact, r.widthPercent);
    showPercent(dialog, s, true);
    showSize(dialog, s, true);
}

void unitChosen(HWND dialog, DialogState& s)
{
    ResizeRecord& r = *s.record;
    const LRESULT index = SendDlgItemMessage(dialog, kUnitList, CB_GETCURSEL, 0, 0);
    // The list has the system's length unit at index 0 and pixels at index 1, in the order
    // initDialog adds them. Anything but 1, including no selection, counts as the length unit.
    const int unit = index == 1 ? kPixels : s.systemUnit;
    if (unit == r.unit)
        return;
    // The unit goes into the record before the loop below, because SizeFromPercent and showSize
    // both read it from there.
    r.unit = unit;
    for (const int id : {kWidthSize, kHeightSize})
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, r.unit == kPixels ? 5 : 8, 0);
    for (const bool height : {false, true}) {
        // Both sizes are worked out afresh from the exact percentages rather than converted from
        // the old values. Switching back and forth between units therefore adds no rounding error.
        sizeOf(r, height) = SizeFromPercent(r, height, height ? r.heightExact : r.widthExact);
        showSize(dialog, s, height);
    }
}

void initDialog(HWND dialog, DialogState& s)
{
    ResizeRecord& r = *s.record;
    // Each opening starts at 100 %, whatever the record held. Unit, distortion and smoothing are
    // taken over from the record.
    r.widthPercent = r.heightPercent = 100;
    r.widthExact = r.heightExact = 100.0;
    s.systemUnit = SystemUnit();
    // A record set to centimetres or inches means just a length; the system's current unit
    // replaces it, since the list offers no other length unit.
    if (r.unit != kPixels)
        r.unit = s.systemUnit;
    CheckDlgButton(dialog, kDistortBox, r.distort ? BST_CHECKED : BST_UNCHECKED);
    // The pixels of a palette image are indices into a colour table, so blending neighbours would
    // give unrelated colours. Smoothing is cleared in the record too, not just greyed in the
    // dialog.
    if (r.imageType == IMC_PALETTE) {
        r.smooth = 0;
        EnableWindow(GetDlgItem(dialog, kSmoothBox), FALSE);
    }
    CheckDlgButton(dialog, kSmoothBox, r.smooth ? BST_CHECKED : BST_UNCHECKED);
    const std::string system = Text(s.systemUnit == kInches ? kStrInches : kStrCentimetres);
    const std::string pixels = Text(kStrPixels);
    SendDlgItemMessage(dialog, kUnitList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(system.c_str()));
    SendDlgItemMessage(dialog, kUnitList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pixels.c_str()));
    SendDlgItemMessage(dialog, kUnitList, CB_SETCURSEL, r.unit == kPixels ? 1 : 0, 0);
    // The spin function uses the direction of a step and sets its own limits, so this range does
    // not bound the sizes or percentages.
    for (const int id : {kWidthSizeSpin, kHeightSizeSpin, kWidthPercentSpin, kHeightPercentSpin})
        SendDlgItemMessage(dialog, id, UDM_SETRANGE32, 0, 10000);
    SendDlgItemMessage(dialog, kWidthPercent, EM_LIMITTEXT, 4, 0);
    SendDlgItemMessage(dialog, kHeightPercent, EM_LIMITTEXT, 4, 0);
    // Five characters hold any pixel size; a length needs room for its
    // decimals (12.345).
    for (const int id : {kWidthSize, kHeightSize})
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, r.unit == kPixels ? 5 : 8, 0);
    // Runs after the unit is settled, because the sizes and their texts depend on it.
    for (const bool height : {false, true}) {
        sizeOf(r, height) = SizeFromPercent(r, height, 100.0);
        showPercent(dialog, s, height);
        showSize(dialog, s, height);
    }
    CenterDlgBox(dialog, s.app);
    SetFocus(GetDlgItem(dialog, kWidthPercent));
    pfx::Request(s.app, REQ_SET_BUSY_CODE, kHelpContext);
}

// OK: the size must lie within 1 x 1 and 65535 x 65535 pixels.
bool confirm(HWND dialog, DialogState& s)
{
    long width = 0, height = 0;
    // For lengths the pixel size comes from the integer percentages, so the limits are checked on
    // the image that would be made, not on the lengths shown.
    NewPixelSize(*s.record, width, height);
    const UINT warning = CheckNewSize(width, height);
    if (!warning)
        return true;
    std::string text = Text(warning);
    // The two texts about the limit hold a %ld, which takes the long kLargestSide. The text for a
    // size below 1 x 1 has no placeholder and is shown as it is.
    if (warning != kStrTooSmall) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, text.c_str(), kLargestSide);
        text = buffer;
    }
    Message(s.app, dialog, text, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

INT_PTR startResizeDialog(HWND dialog, LPARAM parameter)
{
    DialogState* s = AttachDialogState<DialogState>(dialog, parameter);
    if (!s) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    initDialog(dialog, *s);
    return FALSE; // the focus is on the width percent
}

INT_PTR resizeCommand(HWND dialog, DialogState* s, int id, int code)
{
    switch (id) {
    case kWidthSize:
    case kHeightSize:
        // Typing counts when the field has the focus and the dialog is not writing itself. A text
        // set from one field's update into another thus starts no handling of its own.
        if (code == EN_CHANGE && !s->writing && GetFocus() == GetDlgItem(dialog, id))
            sizeTyped(dialog, *s, id);
        return TRUE;
    case kWidthPercent:
    case kHeightPercent:
        if (code == EN_CHANGE && !s->writing && GetFocus() == GetDlgItem(dialog, id))
            percentTyped(dialog, *s, id);
        return TRUE;
    case kDistortBox:
        if (code == BN_CLICKED)
            distortClicked(dialog, *s);
        return TRUE;
    case kSmoothBox:
        // Nothing else depends on smoothing, so it goes straight into the record; there is no copy
        // to take over at OK.
        if (code == BN_CLICKED)
            s->record->smooth = IsDlgButtonChecked(dialog, kSmoothBox) == BST_CHECKED;
        return TRUE;
    case kUnitList:
        if (code == CBN_SELCHANGE)
            unitChosen(dialog, *s);
        return TRUE;
    default:
        return FALSE;
    }
}

bool resizeAccepted(HWND dialog, DialogState* s)
{
    return confirm(dialog, *s);
}

bool resizeStepped(HWND dialog, DialogState* s, int id, int delta)
{
    return spin(dialog, *s, id, delta);
}

const ModalDialog<DialogState> kResizeDialog = {&DialogStateOf<DialogState>, &startResizeDialog, &resizeCommand,
    &resizeAccepted, nullptr, &resizeStepped, &FreeDialogState<DialogState>, true, false};

} // namespace

} // namespace conv

using namespace conv;

PFX_DIALOG_EXPORT(SelectSize, ModalProcedure, kResizeDialog)
