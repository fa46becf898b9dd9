// The image operations dialog (DLG_OPS): the first operand, the operation,
// the second operand (an image or a number), the offset or factor and the
// destination, with the operation written out as a formula of the
// operands' titles, performed by Apply through ApplyOperation.
//
// The dialog's record is state.ops of the main window's tool state; the
// dialog owns it from its creation to its destruction (it was made with new
// by OpenOpsTool and is deleted here).
#include "ops.h"
#include "kspfx/export.h"
#include "kspfx/host.h"

#include "opsdialoghook.h"
#include "vtutil/resources.h"

#include "ksedit.h"
#include "vtproto/apprequest.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

// Lets the user pick two operands, an operation and a destination, keeps these choices in the
// record state.ops and hands them to ApplyOperation. Notifications reach dlgOps, which writes the
// changed value into the record and then redraws from it: through refresh when the layout or the
// operation list depends on the value, through BuildOperationLabel alone when only the formula
// does. UpdateOpsDialog also writes to the record, replacing an operation that is not offered and
// limiting numbers, so it runs before the label is built. FillOperandLists drops the second
// operand and may force number mode, so a refresh has to follow it. WM_DESTROY stores the record
// before it is deleted; code that has closed the dialog must not touch the record again.
VT_EXPORT INT_PTR CALLBACK dlgOps(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace flt {

namespace {

constexpr UINT kStrFirstImage = 10445;
constexpr UINT kStrSecondImage = 10446;
constexpr UINT kStrNewImage = 10626;
constexpr UINT kStrFloatImage = 10682;

const VtStringEntry kStrings[] = {
    {kStrFirstImage, "第1ｵﾍﾟﾗﾝﾄﾞの画像:\t"},
    {kStrSecondImage, "第2ｵﾍﾟﾗﾝﾄﾞの画像:\t"},
    {kStrNewImage, "新規画像"},
    {kStrFloatImage, "浮動小数点画像"},
};
const StringTable g_strings(kStrings);

constexpr int kDialogId = 5207;
constexpr int kFirstList = 1000;
constexpr int kOperationList = 1001;
constexpr int kDescriptionField = 1005;
constexpr int kImageKind = 202;
constexpr int kSecondList = 203;
constexpr int kNumberKind = 204;
constexpr int kIntegerField = 205;
constexpr int kRealField = 211;
constexpr int kOffsetField = 500;
constexpr int kFactorField = 501;
constexpr int kSecondLabel = 1301;
constexpr int kDirectBox = 1500;
// Posted while an image window closes: the program still lists the closing
// window when it tells its tools, so the lists are filled again once it
// has gone.
constexpr UINT kMsgRefill = WM_APP + 0x108;

// Bounds the factor to 0..1e9, and the offset and the real number to -1e9..1e9; an exponent starts
// at 0 instead.
constexpr double kFieldLimit = 1e9;
constexpr int kStackGap = 5;         // pixels between stacked controls
constexpr size_t kTitleLimit = 40;   // bytes of a title in the description
constexpr int kDescriptionRoom = 50; // request 1009 for the description

constexpr LPCSTR kPlacementSection = "Filter";
constexpr LPCSTR kPlacementKey = "OpsWinPos";

using namespace vtutil::styles;
// There is no CBS_SORT, so entries stay in the order they are added, which for the operations is
// the table's order.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kWhole = WS_VISIBLE | WS_TABSTOP | WS_GROUP | KSES_CAPTION(2);
constexpr DWORD kReal = kWhole | KSES_REAL;
constexpr DWORD kText = WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY;

// The operation buttons: two rows of eleven, 24 units apart.
constexpr VtDlgItem operationButton(int id, const char* text, int column, int row)
{
    // A button is 23 units wide in a 24-unit step, which leaves one unit between neighbours.
    // Column 10 of row 1 starts at x = 8 + 240 = 248 and y = 44 + 16 = 60 and ends at 271, just
    // inside the 272 where the lists end.
    return {id, "BUTTON", text, kButton, 0, 8 + 24 * column, 44 + 16 * row, 23, 14};
}

// The number fields share one place, the factor and offset fields another:
// UpdateOpsDialog shows at most one of each and stacks what shows.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "第1ｵﾍﾟﾗﾝﾄﾞ:", kLabel, 0, 8, 8, 60, 10},
    {kFirstList, "COMBOBOX", "", kList | WS_GROUP, 0, 70, 6, 202, 80},
    {-1, "STATIC", "演算:", kLabel, 0, 8, 26, 60, 10},
    {kOperationList, "COMBOBOX", "", kList | WS_GROUP, 0, 70, 24, 100, 120},
    operationButton(1026, "AND", 0, 0),
    operationButton(1027, "OR", 1, 0),
    operationButton(1029, "XOR", 2, 0),
    operationButton(1028, "NAND", 3, 0),
    operationButton(1030, "NOR", 4, 0),
    operationButton(1031, "NOT", 5, 0),
    operationButton(1024, "=", 6, 0),
    operationButton(1010, "+", 7, 0),
    operationButton(1011, "-", 8, 0),
    operationButton(1016, "|-|", 9, 0),
    operationButton(1012, "*", 10, 0),
    operationButton(1013, "/", 0, 1),
    operationButton(1021, "Avg", 1, 1),
    operationButton(1023, "Max", 2, 1),
    operationButton(1025, "Min", 3, 1),
    operationButton(1032, "Acc", 4, 1),
    operationButton(1017, "1/x", 5, 1),
    operationButton(1018, "x^2", 6, 1),
    operationButton(1022, "Sqr", 7, 1),
    operationButton(1019, "Log", 8, 1),
    operationButton(1020, "Exp", 9, 1),
    operationButton(1038, "x^y", 10, 1),
    {kSecondLabel, "STATIC", "第2ｵﾍﾟﾗﾝﾄﾞ:", kLabel, 0, 8, 82, 60, 10},
    {kImageKind, "BUTTON", "画像", kRadio | WS_GROUP, 0, 70, 81, 50, 11},
    {kNumberKind, "BUTTON", "数値", kRadio, 0, 124, 81, 50, 11},
    {kDirectBox, "BUTTON", "ｺﾋﾟｰ", kCheck | WS_GROUP, 0, 200, 81, 72, 11},
    {kSecondList, "COMBOBOX", "", kList | WS_GROUP, 0, 70, 96, 202, 80},
    {kIntegerField, KSEDIT_CLASS, "数値", kWhole, 0, 70, 112, 202, 14},
    {kRealField, KSEDIT_CLASS, "数値", kReal, 0, 70, 112, 202, 14},
    {kFactorField, KSEDIT_CLASS, "係数", kReal, 0, 70, 112, 202, 14},
    {kOffsetField, KSEDIT_CLASS, "結果に加算", kReal, 0, 70, 112, 202, 14},
    {kToFirstOperand, "BUTTON", "第1ｵﾍﾟﾗﾝﾄﾞ", kRadio | WS_GROUP, 0, 16, 146, 76, 11},
    {kToNewImage, "BUTTON", "新規画像", kRadio, 0, 96, 146, 70, 11},
    {kToFloatImage, "BUTTON", "浮動小数点に変換", kRadio, 0, 170, 146, 98, 11},
    {kDescriptionField, "EDIT", "", kText | WS_GROUP, 0, 8, 168, 264, 42},
    {IDOK, "BUTTON", "実行", kDefault | WS_GROUP, 0, 160, 216, 54, 14},
    {IDCANCEL, "BUTTON", "閉じる", kButton, 0, 218, 216, 54, 14},
    // Last, so that the frame lies under the buttons it holds.
    {-1, "BUTTON", "出力先", WS_VISIBLE | BS_GROUPBOX, 0, 8, 134, 264, 28},
};

// The item count comes from the array's size, so a control added to kItems needs no second change
// here.
const VtDlgTemplate kTemplate = {"DLG_OPS", kDialogId, "画像間演算", kModeless, 40, 40, 280, 236, kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const DialogTemplates g_template {&kTemplate};

// ---- Helpers ------------------------------------------------------------------------------

OpsToolState* stateOf(HWND dialog)
{
    // The dialog's user slot holds the state pointer; it reads as null until something has been
    // stored there.
    return dialog ? reinterpret_cast<OpsToolState*>(GetWindowLongPtr(dialog, DWLP_USER)) : nullptr;
}

HWND appOf(HWND dialog)
{
    // Without a state the owner window serves instead: CreateOpsDialog passes state.app as the
    // owner, so both ways lead to the same main window.
    if (const OpsToolState* s = stateOf(dialog))
        return s->app;
    return dialog ? GetWindow(dialog, GW_OWNER) : nullptr;
}

const OperationRow* rowOf(int button)
{
    const OperationRow* table = OperationTable();
    const int row = RowOfButton(button);
    // An id that is no operation's gives row -1 and so null here. Callers take null as "no
    // operation" and go on with no flags set.
    return table && row >= 0 && row < kOperationRows ? &table[row] : nullptr;
}

// The description's form of a title: at most 40 bytes, cut between
// characters and followed by "..." when longer.
std::string shortTitle(HWND app, HWND window)
{
    std::string title = WindowTitle(app, window, kDescriptionRoom);
    // A title of exactly 40 bytes stays whole. One of 41 is cut to 40 bytes or fewer, so the
    // result with its dots has at most 43.
    if (title.size() > kTitleLimit) {
        title.resize(CharacterBoundary(title, kTitleLimit));
        title += "...";
    }
    return title;
}

std::string formatNumber(const char* format, double value)
{
    char text[48];
    // With eight significant digits even the longest double, sign and exponent included, stays far
    // below 48 characters, so nothing is cut off.
    std::snprintf(text, sizeof text, format, value + 0.0); // + 0.0: never "-0"
    return text;
}

HWND selectedWindow(HWND dialog, int id)
{
    const LRESULT item = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when nothing is selected, which becomes a null window:
    // "no operand" in the record.
    if (item < 0)
        return nullptr;
    return reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
}

void setRange(HWND dialog, int id, double low, double high)
{
    // The limits travel as addresses of this function's own parameters. That works because
    // SendDlgItemMessage returns only after the control has handled the message; a posted message
    // would read them too late.
    SendDlgItemMessage(dialog, id, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
}

void show(HWND dialog, int id, bool visible)
{
    if (HWND item = GetDlgItem(dialog, id))
        ShowWindow(item, visible ? SW_SHOW : SW_HIDE);
}

bool isGrey(int type)
{
    // Palette images count as grey here, which matters for the choice of the direct conversion box
    // in UpdateOpsDialog.
    return type == IMC_GRAY || type == IMC_PALETTE || type == IMC_GRAY12 || type == IMC_GRAY16;
}

bool isColour(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// The largest sample of an image: the top of its intensity range, or of
// its type when the image gives none.
double maximumIntensity(CORIMG image, int type)
{
    double range[2] = {0, 0};
    // The cap of 65535 keeps the result within the 16-bit intValues. An image reporting a range up
    // to 4095 gives 4095; a failed call or a top of 0 falls through to the type's top, and 255 is
    // the last resort.
    if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) >= 0 && range[1] > 0)
        return std::min(range[1], 65535.0);
    const double top = SampleTop(type);
    return top > 0 ? top : 255;
}

// The frame text of an operand: the sequence when it has more than one
// frame and its working range is on, else the displayed frame.
std::string frameText(CORIMG image)
{
    // Both values start as "one frame, range off", so an image that doesn't answer these requests
    // is described by its displayed frame.
    LONG frames = 1;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    COR_FRAME_RANGE range {};
    CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range);
    return Text(frames > 1 && range.on ? kStrSequence : kStrDisplayedFrame);
}

// Moves a control so that its top lies at `top` (dialog client pixels);
// returns its bottom there.
int placeAt(HWND dialog, HWND item, int top)
{
    // GetWindowRect answers in screen pixels while SetWindowPos expects the parent's client
    // pixels, hence the conversion. Only the top changes: the left edge is passed back as found. A
    // control 23 pixels high placed at 200 returns 223, and the caller adds its gap to get 228 for
    // the next one.
    RECT r {};
    GetWindowRect(item, &r);
    POINT corner {r.left, r.top};
    ScreenToClient(dialog, &corner);
    SetWindowPos(item, nullptr, corner.x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return top + (r.bottom - r.top);
}

void refresh(HWND dialog, OpsSettings& settings, bool rebuild)
{
    // The order matters: UpdateOpsDialog may choose another operation or limit the numbers in the
    // record, and the label must show the values left afterwards.
    UpdateOpsDialog(dialog, settings, rebuild);
    BuildOperationLabel(dialog, settings);
}

void closeDialog(HWND dialog, HWND app)
{
    // Closing leads to WM_DESTROY, where the record is deleted, so callers return at once and
    // don't use their reference to it any more.
    CloseToolDialog(dialog, app, kPlacementSection, kPlacementKey);
}

bool isOperationButton(int id)
{
    return rowOf(id) != nullptr;
}

} // namespace

// ---- The operation list and layout ------------------------------------------------------------

void UpdateOpsDialog(HWND dialog, OpsSettings& settings, bool rebuild)
{
    if (!dialog)
        return;
    const HWND app = appOf(dialog);
    const CORIMG first = settings.first ? WindowImage(app, settings.first) : -1;
    // Without a first image there is no type to choose operations by. Only the operation list is
    // disabled, and the other controls keep the state they had.
    if (first < 0) {
        EnableWindow(GetDlgItem(dialog, kOperationList), FALSE);
        return;
    }
    EnableWindow(GetDlgItem(dialog, kOperationList), TRUE);
    CheckRadioButton(dialog, kToFirstOperand, kToFloatImage, settings.destination);
    const bool numbers = settings.numberMode != 0;
    CheckRadioButton(dialog, kImageKind, kNumberKind, numbers ? kNumberKind : kImageKind);
    const int type = ImageType(first);
    const double top = maximumIntensity(first, type);

    const OperationRow* table = OperationTable();
    // What the list offers depends on the first image's type and on number or image mode. Callers
    // that changed one of these ask for a rebuild; those that changed only the operation keep the
    // list and just move its selection.
    if (rebuild && table) {
        SendDlgItemMessage(dialog, kOperationList, CB_RESETCONTENT, 0, 0);
        int firstOffered = 0;
        bool currentOffered = false;
        for (int i = 0; i < kOperationRows; ++i) {
            const OperationRow& row = table[i];
            const HWND button = GetDlgItem(dialog, row.button);
            EnableWindow(button, TRUE);
            // The type decides first, and a row it excludes loses its push button too:
            // floating-point images drop the rows marked kOpTwoImageLogic, and bilevel images keep
            // only the kOpLogic rows.
            if ((type == IMC_FLOAT && (row.flags & kOpTwoImageLogic))
                || (type == IMC_BILEVEL && !(row.flags & kOpLogic))) {
                EnableWindow(button, FALSE);
                continue;
            }
            // A row that merely doesn't fit the present mode is left out of the list, but its
            // button stays enabled. A click on a number-only operation can then switch the mode,
            // as dlgOps does.
            if (!(row.flags & (numbers ? kOpWithNumber : kOpWithImage)))
                continue;
            const std::string name = RowName(i);
            SendDlgItemMessage(dialog, kOperationList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            // Zero stands for "nothing offered yet", which works because no operation button has
            // the id 0.
            if (!firstOffered)
                firstOffered = row.button;
            currentOffered = currentOffered || row.button == settings.operation;
        }
        // When the chosen operation has dropped out, for example a non-logic one after a bilevel
        // image became the first operand, the first offered row replaces it in the record. If
        // nothing is offered, the record keeps its operation.
        if (!currentOffered && firstOffered)
            settings.operation = firstOffered;
    }

    const int rowIndex = RowOfButton(settings.operation);
    const OperationRow* row = rowOf(settings.operation);
    const unsigned flags = row ? row->flags : 0;
    LRESULT item = -1;
    if (rowIndex >= 0) {
        const std::string name = RowName(rowIndex);
        // The row is looked up by its shown name because the list skips rows, so list positions
        // differ from table rows. A start of -1 searches the whole list. If the name is missing
        // the result is negative, and CB_SETCURSEL then clears the selection.
        item = SendDlgItemMessage(dialog, kOperationList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
            reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendDlgItemMessage(dialog, kOperationList, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    CheckDlgButton(dialog, kDirectBox, settings.direct ? BST_CHECKED : BST_UNCHECKED);

    // As a plain factor the scale appears only in image mode. As a numerator it is part of the
    // operation itself, so it appears in number mode as well.
    const bool factorShown = (!numbers && (flags & kOpScaled)) || (flags & kOpNumerator);
    setRange(dialog, kFactorField, 0, kFieldLimit);
    SetFieldValue(dialog, kFactorField, settings.scale);
    const bool offsetShown = !numbers && (flags & kOpOffset);
    setRange(dialog, kOffsetField, -kFieldLimit, kFieldLimit);
    SetFieldValue(dialog, kOffsetField, settings.offset);

    // A one-operand row needs no number even in number mode, and without a known row there is no
    // way to tell which of the two number fields applies.
    const bool numberShown = numbers && row && !(flags & kOpOneOperand);
    const bool logic = (flags & kOpLogic) != 0;
    if (numberShown && logic) {
        // The limit is written into the record, not just shown. With a top of 255 a stored 4000
        // becomes 255, and it stays 255 when a 16-bit image is chosen later. All three channels
        // are limited although the field shows only the first.
        for (uint16_t& v : settings.intValues)
            v = static_cast<uint16_t>(std::min<double>(v, top));
        setRange(dialog, kIntegerField, 0, top);
        SetFieldValue(dialog, kIntegerField, settings.intValues[0]);
    } else if (numberShown) {
        // An exponent may not be negative: the record keeps what the field
        // shows, so that Apply performs what the dialog shows.
        if (flags & kOpExponent)
            for (double& v : settings.realValues)
                v = std::max(v, 0.0);
        setRange(dialog, kRealField, flags & kOpExponent ? 0 : -kFieldLimit, kFieldLimit);
        SetFieldValue(dialog, kRealField, settings.realValues[0]);
    }

    // The choice between image and number is shown only for operations that allow both; for the
    // others the mode follows from the operation.
    const bool kindShown = (flags & kOpWithNumber) && (flags & kOpWithImage);
    const CORIMG second = settings.second ? WindowImage(app, settings.second) : -1;
    const int secondType = second >= 0 ? ImageType(second) : -1;
    // Grey and palette images count as the same type, so that pair doesn't bring up the box. An
    // 8-bit grey with a 16-bit grey image does, as does RGB with RGB48, while a grey image with a
    // colour one does not.
    const auto asGrey = [](int t) { return t == IMC_PALETTE ? IMC_GRAY : t; };
    const bool directShown = !numbers && second >= 0 && asGrey(type) != asGrey(secondType)
        && ((isGrey(type) && isGrey(secondType)) || (isColour(type) && isColour(secondType)));
    show(dialog, kSecondLabel, !numbers || numberShown || factorShown || offsetShown);
    show(dialog, kImageKind, kindShown);
    show(dialog, kNumberKind, kindShown);
    show(dialog, kSecondList, !numbers);
    show(dialog, kIntegerField, numberShown && logic);
    show(dialog, kRealField, numberShown && !logic);
    show(dialog, kFactorField, factorShown);
    show(dialog, kOffsetField, offsetShown);
    show(dialog, kDirectBox, directShown);

    // The visible ones of the second operand's controls, one under the
    // other below the kind buttons (in their place when those are hidden).
    RECT kind {};
    // The image button serves as the anchor even while hidden, since a hidden window keeps its
    // rectangle. It is never moved here, so repeated layouts start from the same place.
    GetWindowRect(GetDlgItem(dialog, kImageKind), &kind);
    ScreenToClientRect(dialog, &kind);
    int next = kindShown ? kind.bottom + kStackGap : kind.top;
    // At most one of the two number fields shows, so the loop takes just that one. Hidden controls
    // use up no height, and those below them move up.
    for (int id : {kSecondList, numberShown && logic ? kIntegerField : kRealField, kFactorField, kOffsetField}) {
        const HWND control = GetDlgItem(dialog, id);
        if (control && IsWindowVisible(control))
            next = placeAt(dialog, control, next) + kStackGap;
    }
}

// ---- The description ----------------------------------------------------------------------------

std::string OperationLabelText(HWND app, const OpsSettings& settings)
{
    const CORIMG first = settings.first ? WindowImage(app, settings.first) : -1;
    if (first < 0)
        return {};
    const OperationRow* row = rowOf(settings.operation);
    const bool numbers = settings.numberMode != 0;
    const bool logic = row && (row->flags & kOpLogic);
    // The number shown is the first channel's; an edit in either field writes the same value to
    // all three.
    const std::string number
        = logic ? std::to_string(settings.intValues[0]) : formatNumber("%.8g", settings.realValues[0]);
    const std::string formula = row && row->formula ? row->formula : "";

    std::string out;
    // Each "#" with its following letter is replaced by a part, and other characters are copied.
    // With titles a and b, image mode and an offset of 5, "#1 + #2 #o" becomes "a + b +5"; with
    // offset 0 it becomes "a + b". A "#" at the very end has no letter and is copied as it stands.
    for (size_t i = 0; i < formula.size(); ++i) {
        if (formula[i] != '#' || i + 1 >= formula.size()) {
            out += formula[i];
            continue;
        }
        std::string part;
        bool spaced = false; // a part that begins with its own blank
        switch (formula[++i]) {
        case '1':
            part = shortTitle(app, settings.first);
            break;
        case '2':
            // The same mark serves both modes: the number in number mode, otherwise the second
            // image's title, or nothing while no second image is chosen.
            part = numbers ? number : (settings.second ? shortTitle(app, settings.second) : std::string());
            break;
        case 'n':
            part = number;
            break;
        case 'o':
            // The "+" in the format makes the number bring its own sign, so positive and negative
            // offsets both read as a sum.
            if (!numbers && settings.offset != 0)
                part = " " + formatNumber("%+.8g", settings.offset);
            spaced = true;
            break;
        case 's':
            if (!numbers && settings.scale != 0)
                part = " * " + formatNumber("%.8g", settings.scale);
            spaced = true;
            break;
        case 'v':
            // Unlike "#s", the numerator appears in number mode too and is written even when it is
            // 0, since the formula would have a hole without it.
            part = formatNumber("%.8g", settings.scale);
            break;
        default:
            // An unknown mark is kept with its "#": i already stands on the letter, so the part
            // starts one character back.
            part = formula.substr(i - 1, 2);
            break;
        }
        // The formula's blank before "#o" and "#s" is theirs: one blank
        // when they show, none when they are left out.
        if (spaced && !out.empty() && out.back() == ' ')
            out.pop_back();
        out += part;
    }
    out += " --> ";
    // The first operand's title covers kToFirstOperand and also a stored destination that is none
    // of the three.
    switch (settings.destination) {
    case kToNewImage:
        out += Text(kStrNewImage);
        break;
    case kToFloatImage:
        out += Text(kStrFloatImage);
        break;
    default:
        out += shortTitle(app, settings.first);
        break;
    }
    // A multiline edit control breaks lines at CR LF, not at a lone LF.
    out += "\r\n";
    out += Text(kStrFirstImage) + frameText(first) + "\r\n";
    const CORIMG second = settings.second ? WindowImage(app, settings.second) : -1;
    // The second image gets its line only when it takes part: in image mode, with an operation
    // that isn't marked as having one operand, and with its window still giving an image.
    if (!numbers && !(row && (row->flags & kOpOneOperand)) && second >= 0)
        out += Text(kStrSecondImage) + frameText(second) + "\r\n";
    return out;
}

void BuildOperationLabel(HWND dialog, const OpsSettings& settings)
{
    // This only reads the record, so it is enough by itself after changes that don't affect which
    // controls show.
    if (dialog)
        SetDlgItemText(dialog, kDescriptionField, OperationLabelText(appOf(dialog), settings).c_str());
}

// ---- The operand lists ---------------------------------------------------------------------------

void FillOperandLists(HWND dialog, OpsSettings& settings, int event)
{
    if (!dialog)
        return;
    const HWND app = appOf(dialog);
    const std::vector<HWND> windows = pfx::ImageWindowHandles(app);
    // Two operand images need at least two windows. With fewer, number mode is forced and the
    // image choice disabled; when a second window opens later the choice is enabled again, but the
    // mode stays at number until the user or an operation changes it.
    if (windows.size() > 1) {
        EnableWindow(GetDlgItem(dialog, kSecondList), TRUE);
        EnableWindow(GetDlgItem(dialog, kImageKind), TRUE);
        EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    } else {
        settings.numberMode = 1;
        EnableWindow(GetDlgItem(dialog, kImageKind), FALSE);
        EnableWindow(GetDlgItem(dialog, kSecondList), FALSE);
        // While a window is closing, the one window still listed may be the closing one, so Apply
        // is disabled until the posted refill looks again.
        EnableWindow(GetDlgItem(dialog, IDOK), event != TE_IMAGE_CLOSED && ActiveWindow(app) != nullptr);
    }
    // Every fill starts without a second operand, so the handle of a window that has gone is not
    // passed on. The first operand is kept, except for event 546, which makes the active window
    // the first operand.
    settings.second = nullptr;
    if (event == 546)
        settings.first = ActiveWindow(app);
    FillWindowList(dialog, kFirstList, app, windows, 0, settings.first);
    FillWindowList(dialog, kSecondList, app, windows, 1, settings.second);
    // Posting delays the refill until the current close handling has returned to the message loop.
    // The handler fills with event 0, so it doesn't post again.
    if (event == TE_IMAGE_CLOSED)
        PostMessage(dialog, kMsgRefill, 0, 0);
}

// ---- Creation --------------------------------------------------------------------------------------

HWND CreateOpsDialog(OpsToolState& state)
{
    // The record must exist beforehand because WM_INITDIALOG writes the dialog's handle into it.
    // The state travels as the creation parameter and must outlive the dialog.
    if (!state.ops)
        return nullptr;
    return CreateDialogParam(Module(), "DLG_OPS", state.app, &dlgOps, reinterpret_cast<LPARAM>(&state));
}

} // namespace flt

using namespace flt;

namespace {

// The initialisers are matched by position, so their order must follow the members of
// OpsDialogTestEntries.
const OpsDialogTestEntries kTestEntries = {
    &CreateOpsDialog,
    &UpdateOpsDialog,
    &BuildOperationLabel,
    &FillOperandLists,
    &OperationLabelText,
};

} // namespace

PFX_TABLE_EXPORT(flt::OpsDialogTestEntries, FltOpsDialogTestEntries, kTestEntries)

// ---- The dialog --------------------------------------------------------------------------------------

PFX_DIALOG_PROC(dlgOps)
{
    // The state can be null here, and the record is null once it has been deleted, so the cases
    // below test for what they use.
    OpsToolState* s = DialogState(dialog, message, lParam, &OpsToolState::ops);
    switch (message) {
    case WM_INITDIALOG: {
        if (!s)
            return TRUE;
        RestoreWindowPlacement(dialog, s->app, kPlacementSection, kPlacementKey);
        s->ops->dialog = dialog;
        for (int id : {kRealField, kOffsetField, kFactorField})
            SendDlgItemMessage(dialog, id, KSM_SETLIMITTEXT, 14, 0);
        // The lists come first: filling them may force number mode, and the refresh builds the
        // operation list from that mode.
        FillOperandLists(dialog, *s->ops, 0);
        refresh(dialog, *s->ops, true);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (s)
            OpsDialogActivated(dialog, *s, wParam, 1);
        return FALSE;
    case WM_SYSCOLORCHANGE:
        // Windows sends this message to top-level windows only, so child controls learn of new
        // colours when the dialog passes it on.
        SendDlgItemMessage(dialog, kOffsetField, WM_SYSCOLORCHANGE, wParam, lParam);
        SendDlgItemMessage(dialog, kRealField, WM_SYSCOLORCHANGE, wParam, lParam);
        return TRUE;
    case kMsgRefill:
        if (s && s->ops) {
            // An image window has gone: with one left there is nothing to
            // combine.
            if (pfx::ImageWindowCount(s->app) <= 1) {
                // Closing may delete the record at once, so the handler returns here instead of
                // going on to the refill.
                closeDialog(dialog, s->app);
                return TRUE;
            }
            FillOperandLists(dialog, *s->ops, 0);
            refresh(dialog, *s->ops, true);
        }
        return TRUE;
    case WM_COMMAND: {
        if (!s || !s->ops)
            return FALSE;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        OpsSettings& r = *s->ops;
        // Fields are read when an edit ends or the spin button is released, so half-typed numbers
        // don't reach the record.
        const bool fieldDone = code == KSN_SPINRELEASED || code == KSN_EDITEND;
        switch (id) {
        case IDOK: {
            // A copy: the operation's new window or a closing one may
            // refill or close the dialog while it runs.
            const OpsSettings run = r;
            // The main window is copied as well, so that the steps after the operation don't have
            // to read it from the state.
            const HWND app = s->app;
            ApplyOperation(run, dialog, *s);
            ReleaseMacroWait(app);
            pfx::Request(app, REQ_REDRAW_WINDOW, 0);
            // The operation may have closed the dialog, so its placement is saved only while the
            // window still exists.
            if (IsWindow(dialog))
                SaveWindowPlacement(dialog, app, kPlacementSection, kPlacementKey);
            return TRUE;
        }
        case IDCANCEL:
            closeDialog(dialog, s->app);
            return TRUE;
        case kImageKind:
        case kNumberKind:
            // The rebuild runs only when the button is checked and the mode really changes: with
            // numberMode 0, a checked number button sets 1 and refreshes, while a second click on
            // it does nothing.
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED && r.numberMode != (id == kNumberKind ? 1 : 0)) {
                r.numberMode = id == kNumberKind ? 1 : 0;
                refresh(dialog, r, true);
            }
            return TRUE;
        case kSecondList:
            if (code == CBN_SELCHANGE) {
                r.second = selectedWindow(dialog, kSecondList);
                BuildOperationLabel(dialog, r);
            }
            return TRUE;
        case kFirstList:
            if (code == CBN_SELCHANGE) {
                r.first = selectedWindow(dialog, kFirstList);
                // Another first image can have another type, and the operations on offer follow
                // the type, so the list is rebuilt.
                refresh(dialog, r, true);
            }
            return TRUE;
        case kIntegerField:
            if (fieldDone) {
                // The value is limited before the cast because converting a double outside the
                // 16-bit range is undefined in C++. The cast drops the fraction, so 12.7 is stored
                // as 12.
                const double value = std::clamp(FieldValue(dialog, id), 0.0, 65535.0);
                for (uint16_t& v : r.intValues)
                    v = static_cast<uint16_t>(value);
                BuildOperationLabel(dialog, r);
            }
            return TRUE;
        case kRealField:
            if (fieldDone) {
                const double value = FieldValue(dialog, id);
                for (double& v : r.realValues)
                    v = value;
                BuildOperationLabel(dialog, r);
            }
            return TRUE;
        case kOffsetField:
        case kFactorField:
            if (fieldDone) {
                (id == kOffsetField ? r.offset : r.scale) = FieldValue(dialog, id);
                BuildOperationLabel(dialog, r);
            }
            return TRUE;
        case kToFirstOperand:
        case kToNewImage:
        case kToFloatImage:
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                r.destination = id;
            BuildOperationLabel(dialog, r);
            return TRUE;
        case kOperationList:
            if (code == CBN_SELCHANGE) {
                char name[128] = {};
                const LRESULT item = SendDlgItemMessage(dialog, kOperationList, CB_GETCURSEL, 0, 0);
                // The length excludes the terminating zero, so at most 127 characters are accepted
                // and the text with its zero fits the 128 bytes. A longer name is not fetched.
                if (item >= 0
                    && SendDlgItemMessage(dialog, kOperationList, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0)
                        < static_cast<LRESULT>(sizeof name))
                    SendDlgItemMessage(dialog, kOperationList, CB_GETLBTEXT, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(name));
                // The name leads back to the table row, since a position in the shortened list is
                // no row number. When no row matches, the operation becomes 0, for which rowOf
                // gives null.
                const int row = RowOfName(name);
                r.operation = row >= 0 && OperationTable() ? OperationTable()[row].button : 0;
                refresh(dialog, r, false);
            }
            return TRUE;
        case kDirectBox:
            r.direct = IsDlgButtonChecked(dialog, kDirectBox) == BST_CHECKED ? 1 : 0;
            return TRUE;
        default:
            if (isOperationButton(id) && code == BN_CLICKED) {
                r.operation = id;
                const OperationRow* row = rowOf(id);
                // An operation that can't take an image switches the dialog to number mode, and
                // the list must then be rebuilt because it holds only the rows of the current
                // mode. The row can't be null here: isOperationButton has just found it.
                if (!r.numberMode && !(row->flags & kOpWithImage)) {
                    r.numberMode = 1;
                    refresh(dialog, r, true);
                } else {
                    refresh(dialog, r, false);
                }
                return TRUE;
            }
            return FALSE;
        }
    }
    case WM_CLOSE:
        // A dialog that never received its state has nothing to save and is simply destroyed.
        if (s)
            closeDialog(dialog, s->app);
        else
            DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        if (s && s->ops) {
            const HWND app = s->app;
            // The settings are written while the record still exists. Its deletion is handed to
            // EndToolDialog as a callback, which also clears state.ops, so later messages and
            // CreateOpsDialog see that there is no record.
            WriteOpsSettings(app, *s->ops);
            EndToolDialog(dialog, app, kPlacementSection, kPlacementKey, "VtOpShow(0)", [s] {
                delete s->ops;
                s->ops = nullptr;
            });
        }
        return FALSE;
    default:
        return FALSE;
    }
}
