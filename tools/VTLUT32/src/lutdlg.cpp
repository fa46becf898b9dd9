// The contrast dialog (lutdlg.h): three vertical value controls for the
// brightness, contrast and gamma of the current display channel, the
// channel buttons, the curve list and editor (curveedit.h), the response
// graph, the readouts of the cursor and of the pixel under the mouse before
// and after the adjustment, and the buttons that apply, invert, reset,
// load and save; and the small before/after dialog.  Every change goes
// into the image core's display record of the current channel at once;
// what the user finishes is recorded as the statement that repeats it.
#include "lutdlg.h"

#include "apply.h"
#include "curveedit.h"
#include "curvegeom.h"
#include "lutfile.h"

#include "kspfx/dialogitems.h"
#include "kspfx/buttonedge.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksslider.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Runs the contrast dialog and the small before/after dialog on the ContrastToolState that the
// tool hands in. initDialog hangs a DialogData on the window, and later messages and the LutDialog
// functions find it through dataOf and do nothing without it. Input reaches a handler by way of
// command; the handler changes the state or the current channel's display record, records a
// statement where one is due and redraws what shows the change. WM_DESTROY saves the settings and
// frees the data. Two flags keep the dialog's own changes to its fields from being taken for the
// user's.
VT_EXPORT INT_PTR WINAPI LutMainDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR WINAPI LutShowModeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace vtlut {

namespace {

// The settings section to which destroyed writes the size choice and the window placement;
// initDialog restores the placement from it.
constexpr const char* kSection = "ContrastEnhancement";

// The texts of the dialog.
constexpr const char* kMoreSettings = "詳細 >>";  // compact: more settings
constexpr const char* kFewerSettings = "<< 簡易"; // full: fewer settings
constexpr const char* kCurveNames[4] = {"最大/最小", "4階調", "8階調", "自由曲線"};
constexpr const char* kStatusTexts[3]
    = {"画像の明るさを調整します", "画像のコントラストを調整します", "画像のガンマを調整します"};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Controls from here rightwards (dialog units) belong to the full part.
constexpr int kFullPartLeft = 78;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kReadout = kChild | SS_CENTER | SS_SUNKEN;

// The table is read again after the dialog is made: LutDialogEnable walks it to enable controls
// and LutDialogFullSize to hide the full part. Items without WS_VISIBLE serve only as rectangles
// to paint in or place other controls by, and their lack of the style also keeps LutDialogFullSize
// from showing them.
const VtDlgItem kItems[] = {
    // The compact column: icons, value controls (made when the dialog
    // opens), response graph, channel buttons (made), Apply, Reset and the
    // size button.  Places painted by the dialog are never shown.
    {kLutBrightnessIcon, "STATIC", "", WS_CHILD, 0, 8, 4, 16, 14},
    {kLutContrastIcon, "STATIC", "", WS_CHILD, 0, 29, 4, 16, 14},
    {kLutGammaIcon, "STATIC", "", WS_CHILD, 0, 50, 4, 16, 14},
    {kLutResponse, "STATIC", "", WS_CHILD, 0, 6, 78, 66, 28},
    {kLutApply, "BUTTON", "適用", kButton, 0, 6, 134, 66, 13},
    {kLutReset, "BUTTON", "リセット", kButton, 0, 6, 148, 66, 13},
    {kLutSize, "BUTTON", kMoreSettings, kButton, 0, 6, 162, 66, 13},
    // The full part: the curve list and editor, the fields, the readouts
    // and the other buttons.
    {kLutCurveList, "COMBOBOX", "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 80, 4, 90, 60},
    {kLutGrid, "BUTTON", "グリッド", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 178, 5, 48, 10},
    {kLutEditor, "STATIC", "", WS_CHILD, 0, 80, 20, 146, 134},
    {1101, "STATIC", "X:", kLabel, 0, 80, 161, 10, 8},
    {kLutFieldX, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_LEFT, 0, 91, 159, 24, 12},
    {1102, "STATIC", "Y:", kLabel, 0, 121, 161, 10, 8},
    {kLutFieldY, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_LEFT, 0, 132, 159, 24, 12},
    {1103, "STATIC", "ｶｰｿﾙ:", kLabel, 0, 162, 161, 22, 8},
    {kLutCursorX, "STATIC", "", kReadout, 0, 184, 160, 20, 10},
    {kLutCursorY, "STATIC", "", kReadout, 0, 206, 160, 20, 10},
    {kLutBeforeAfter, "BUTTON", "前/後...", kButton, 0, 234, 20, 60, 13},
    {kLutInvert, "BUTTON", "反転", kButton, 0, 234, 36, 60, 13},
    {kLutResetAll, "BUTTON", "全てﾘｾｯﾄ", kButton, 0, 234, 52, 60, 13},
    {kLutDisplayRange, "BUTTON", "表示範囲...", kButton, 0, 234, 68, 60, 13},
    {kLutLoad, "BUTTON", "読込...", kButton, 0, 234, 90, 60, 13},
    {kLutSave, "BUTTON", "保存...", kButton, 0, 234, 106, 60, 13},
    {1104, "STATIC", "画素値", kLabel, 0, 234, 126, 60, 8},
    {1105, "STATIC", "前:", kLabel, 0, 234, 138, 12, 8},
    {kLutBeforeFirst, "STATIC", "", kReadout, 0, 246, 137, 15, 10},
    {kLutBeforeFirst + 1, "STATIC", "", kReadout, 0, 262, 137, 15, 10},
    {kLutBeforeFirst + 2, "STATIC", "", kReadout, 0, 278, 137, 15, 10},
    {1106, "STATIC", "後:", kLabel, 0, 234, 150, 12, 8},
    {kLutAfterFirst, "STATIC", "", kReadout, 0, 246, 149, 15, 10},
    {kLutAfterFirst + 1, "STATIC", "", kReadout, 0, 262, 149, 15, 10},
    {kLutAfterFirst + 2, "STATIC", "", kReadout, 0, 278, 149, 15, 10},
};

// The size is that of the full dialog, and WS_VISIBLE is left out: initDialog measures the window,
// restores its place and shows it after that.
const VtDlgTemplate kTemplate = {"LutMain", 0, kLutCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
    300, 178, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const VtDlgItem kShowModeItems[] = {
    {kShowModeBefore, "BUTTON", "前", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 8, 8, 40, 10},
    {kShowModeAfter, "BUTTON", "後", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 8, 22, 40, 10},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 56, 8, 40, 14},
};

const VtDlgTemplate kShowModeTemplate = {"SHOWMODE", 0, "前/後", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0,
    0, 104, 38, kShowModeItems, static_cast<int>(sizeof kShowModeItems / sizeof kShowModeItems[0]), "MS Sans Serif", 8};

// What the open dialog holds beside the tool state.
struct DialogData {
    // Borrowed from the tool: destroyed clears its dialog pointer but does not free it.
    ContrastToolState* state = nullptr;
    HWND sliders[3] = {nullptr, nullptr, nullptr};
    HWND channels[4] = {nullptr, nullptr, nullptr, nullptr};
    CurvePens pens;
    HFONT valueFont = nullptr;
    // The window as first made from the template. Only its width is used later, to go back from
    // compact to full size.
    RECT fullRect {};
    // Set while the program itself fills the fields or the curve list, so that the notifications
    // this causes are not handled as the user's input.
    bool filling = false;
    // Keeps a commit from starting inside another, as when the field loses the focus while its
    // value is being committed.
    bool committing = false;
    // The fields' texts as last accepted (a refused key puts them back).
    std::string fieldText[2];
};

DialogData* dataOf(HWND dialog)
{
    // The slot is null until initDialog fills it and again after destroyed clears it, so one null
    // test in the callers covers both ends of the dialog's life.
    return dialog ? reinterpret_cast<DialogData*>(GetWindowLongPtr(dialog, DWLP_USER)) : nullptr;
}

int maximumOf(int which)
{
    // The gamma control works on an index, so its maximum is one less than the number of steps;
    // the lower bound of 0 covers an empty gamma table.
    return which == 0 ? 100 : which == 1 ? 90 : std::max(0, tool().gammaSteps() - 1);
}

int recordValue(const COR_DISPLAY_RECORD* record, int which)
{
    // Without a record the controls rest in the middle of their ranges, contrast at 45 of 90.
    if (!record)
        return which == 0 ? 50 : which == 1 ? 45 : tool().gammaSteps() / 2;
    return which == 0 ? record->brightness : which == 1 ? record->contrast : record->gamma;
}

// The value controls lie with their minimum at the top: more is up.
void setSlider(HWND slider, int which, int value)
{
    // Turned round against the maximum: brightness 70 is sent as 100 - 70 = 30. sliderValue turns
    // it back, so the two must change together. The control takes the address of a double.
    double shown = maximumOf(which) - value;
    SendMessage(slider, KSSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&shown));
}

int sliderValue(HWND slider, int which)
{
    double shown = 0;
    SendMessage(slider, KSSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&shown));
    // Adding 0.5 rounds a position between two steps to the nearest, so 29.6 reads as 30 and
    // brightness becomes 70. The clamp keeps the result within what the record may hold.
    return std::clamp(maximumOf(which) - static_cast<int>(shown + 0.5), 0, maximumOf(which));
}

void setText(HWND dialog, int id, const std::string& text)
{
    SetDlgItemText(dialog, id, text.c_str());
}

std::string itemText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void enableItem(HWND dialog, int id, bool on)
{
    if (HWND item = GetDlgItem(dialog, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

bool bound(const ContrastToolState& state)
{
    // A negative image number means that no image is attached; handlers that would change a record
    // or record a setting test this first.
    return state.activeImage >= 0;
}

// ---- Painting ----

void paintIcon(HDC dc, const RECT& r, int which)
{
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The lower bound of 2 also keeps the gamma curve below from dividing by a zero radius.
    const int radius = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 2 - 2);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    switch (which) {
    case 0: { // a sun: a disc with rays
        const int inner = radius / 2 + 1;
        // GDI leaves out the right and bottom edge of the box, so the extra 1 centres the disc on
        // (cx, cy).
        Ellipse(dc, cx - inner, cy - inner, cx + inner + 1, cy + inner + 1);
        const int rays[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
        for (const auto& d : rays) {
            MoveToEx(dc, cx + d[0] * (inner + 2), cy + d[1] * (inner + 2), nullptr);
            LineTo(dc, cx + d[0] * (radius + 1), cy + d[1] * (radius + 1));
        }
        break;
    }
    case 1: { // contrast: a disc half black
        Ellipse(dc, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        // Pie runs counterclockwise from the first radial point to the second, here from the
        // bottom to the top, which blackens the right half.
        Pie(dc, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1, cx, cy + radius, cx, cy - radius);
        break;
    }
    default: { // gamma: a bent curve in a box
        Rectangle(dc, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
        POINT curve[9];
        for (int i = 0; i < 9; ++i) {
            const int x = i * 2 * radius / 8;
            // A parabola through opposite corners of the box: at radius 8 the middle point has x =
            // 8 and y = 64 / 16 = 4, a quarter of the height.
            const int y = (x * x) / (2 * radius);
            curve[i] = {cx - radius + x, cy + radius - y};
        }
        Polyline(dc, curve, 9);
        break;
    }
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void paintValues(HWND dialog, DialogData& data, HDC dc)
{
    ContrastToolState& state = *data.state;
    // A null record is passed on to recordValue, so the middle values are painted while no image
    // is attached.
    const COR_DISPLAY_RECORD* record = bound(state) ? CurrentRecord(state) : nullptr;
    const COLORREF background = GetBkgndColor(dialog);
    HGDIOBJ oldFont = data.valueFont ? SelectObject(dc, data.valueFont) : nullptr;
    SetBkColor(dc, background);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (int which = 0; which < 3; ++which) {
        if (!data.sliders[which])
            continue;
        RECT r {};
        GetWindowRect(data.sliders[which], &r);
        ScreenToClientRect(dialog, &r);
        const int value = recordValue(record, which);
        // The record holds a gamma index, which CorImgIndexToGamma turns into gamma x 10000 for
        // the text; an answer of 10000 shows as "1.0".
        const std::string text = which == 0 ? curve::brightnessText(value)
            : which == 1                    ? curve::contrastText(value)
                                            : curve::gammaText(CorImgIndexToGamma(value));
        TextOut(dc, r.left - 4, r.bottom + 2, text.c_str(), static_cast<int>(text.size()));
        // The tick lines in the gap right of the first two controls.
        if (which < 2 && data.sliders[which + 1]) {
            RECT next {};
            GetWindowRect(data.sliders[which + 1], &next);
            POINT nextLeft {next.left, next.top};
            ScreenToClient(dialog, &nextLeft);
            const int height = r.bottom - r.top;
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
            for (int k = 0; k < 11; ++k) {
                const int y = curve::tickY(r.top, height, k);
                const int x1 = r.right + 2, x2 = nextLeft.x - 2;
                if (x2 > x1) {
                    // Ticks 0, 5 and 10 span the whole gap; the others stop 2 pixels short at
                    // either end.
                    MoveToEx(dc, x1 + (k % 5 == 0 ? 0 : 2), y, nullptr);
                    LineTo(dc, x2 - (k % 5 == 0 ? 0 : 2), y);
                }
            }
            SelectObject(dc, oldPen);
        }
    }
    if (oldFont)
        SelectObject(dc, oldFont);
}

void paint(HWND dialog, DialogData& data)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    if (dc) {
        ContrastToolState& state = *data.state;
        // The dialog is disabled while the before/after dialog is open, so the curve editor is
        // then painted as disabled too.
        const bool enabled = bound(state) && IsWindowEnabled(dialog);
        PaintCurveEditor(state, dc, data.pens, enabled);
        PaintResponseGraph(state, dc, data.pens, GetBkgndColor(dialog));
        for (int which = 0; which < 3; ++which)
            paintIcon(dc, pfx::ItemClientRect(dialog, kLutBrightnessIcon + which), which);
        paintValues(dialog, data, dc);
    }
    // Called even without a device context: BeginPaint needs its partner in every case.
    EndPaint(dialog, &ps);
}

// A channel button: a swatch of its channel's colour, sunken while it is
// the current channel, greyed while disabled.
void drawChannelButton(const DialogData& data, const DRAWITEMSTRUCT& item)
{
    // The index is within 0 to 3 because mainProcedure checks the control's id before calling.
    const int channel = static_cast<int>(item.CtlID) - kLutChannelFirst;
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    const bool pressed = data.state && data.state->channel == channel;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &r, face);
    DeleteObject(face);
    static const COLORREF colours[4] = {RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255)};
    const int inset = pressed ? 4 : 3;
    // Pressing moves all four edges by one pixel, so the swatch shifts right and down and keeps
    // its size.
    RECT swatch {r.left + inset, r.top + inset, r.right - 3 + (pressed ? 1 : 0), r.bottom - 3 + (pressed ? 1 : 0)};
    if (channel == 0) {
        // All channels: three stripes.
        const int w = (swatch.right - swatch.left) / 3;
        for (int i = 0; i < 3; ++i) {
            // The last stripe runs to the swatch's edge and takes up what the division left over:
            // a swatch 20 wide gives stripes of 6, 6 and 8.
            RECT stripe {
                swatch.left + i * w, swatch.top, i == 2 ? swatch.right : swatch.left + (i + 1) * w, swatch.bottom};
            HBRUSH b = CreateSolidBrush(disabled ? RGB(192, 192, 192) : colours[i + 1]);
            FillRect(dc, &stripe, b);
            DeleteObject(b);
        }
    } else {
        HBRUSH b = CreateSolidBrush(disabled ? RGB(192, 192, 192) : colours[channel]);
        FillRect(dc, &swatch, b);
        DeleteObject(b);
    }
    // The edge: light above and left when raised, dark when pressed.
    pfx::DrawButtonEdge(dc, r, pressed, RGB(255, 255, 255), RGB(64, 64, 64));
}

// ---- Making and ending ----

void makeControls(HWND dialog, DialogData& data)
{
    // The value controls under the icons: 14 by 43 dialog units.
    for (int which = 0; which < 3; ++which) {
        // Given in dialog units and mapped to pixels, so that the controls grow with the dialog's
        // font as the template's items do.
        RECT size {0, 0, 14, 43};
        MapDialogRect(dialog, &size);
        const RECT icon = pfx::ItemClientRect(dialog, kLutBrightnessIcon + which);
        const int x = (icon.left + icon.right) / 2 - size.right / 2;
        RECT gap {0, 0, 0, 3};
        MapDialogRect(dialog, &gap);
        data.sliders[which] = CreateWindowEx(0, KSSLIDER_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, x,
            icon.bottom + gap.bottom, size.right, size.bottom, dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLutBrightness + which)), nullptr, nullptr);
        // A control that could not be made stays null, and the code that uses the controls tests
        // for this.
        if (!data.sliders[which])
            continue;
        // The messages carry addresses of these locals, which is sound because SendMessage returns
        // only after the control has handled them.
        double low = 0, high = maximumOf(which), step = 1;
        SendMessage(data.sliders[which], KSSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
        SendMessage(data.sliders[which], KSSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
        SendMessage(data.sliders[which], KSSM_SETLINESTEP, 0, reinterpret_cast<LPARAM>(&step));
        setSlider(data.sliders[which], which, recordValue(nullptr, which));
    }
    // The channel buttons above Apply.
    const RECT apply = pfx::ItemClientRect(dialog, kLutApply);
    const int baseY = HIWORD(GetDialogBaseUnits());
    RECT unit {0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    // Eight vertical dialog units make one base unit of the dialog's own font. The system font's
    // base unit stands in only when the mapping gives nothing.
    const int base = unit.bottom > 0 ? unit.bottom : baseY;
    for (int i = 0; i < 4; ++i) {
        const curve::Rect r
            = curve::channelButton(curve::Rect {apply.left, apply.top, apply.right, apply.bottom}, base, i);
        data.channels[i] = CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r.left, r.top,
            r.right - r.left, r.bottom - r.top, dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLutChannelFirst + i)), nullptr, nullptr);
    }
    // The order of the names is the order of the curve kinds: chooseCurve adds kHighShadow to the
    // entry and LutDialogCurveList subtracts it.
    for (const char* name : kCurveNames)
        SendDlgItemMessage(dialog, kLutCurveList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendDlgItemMessage(dialog, kLutFieldX, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessage(dialog, kLutFieldY, EM_LIMITTEXT, 3, 0);
}

void makeDrawingObjects(HWND dialog, DialogData& data)
{
    // Channel 0 stands for all channels and takes the system's text colour; the others take the
    // colours that their buttons show.
    data.pens.channel[0] = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    data.pens.channel[1] = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    data.pens.channel[2] = CreatePen(PS_SOLID, 1, RGB(0, 128, 0));
    data.pens.channel[3] = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    // Grey text, or its 16-colour grey on a display of 1 bit in 4 planes.
    COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    if (HDC dc = GetDC(dialog)) {
        if (GetDeviceCaps(dc, BITSPIXEL) == 1 && GetDeviceCaps(dc, PLANES) == 4)
            grey = RGB(128, 128, 128);
        ReleaseDC(dialog, dc);
    }
    data.pens.grey = CreatePen(PS_SOLID, 1, grey);
    // A negative height asks for characters 10 pixels high instead of a line cell of that height.
    data.valueFont = CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Helv");
}

void deleteDrawingObjects(DialogData& data)
{
    for (HPEN& pen : data.pens.channel) {
        if (pen)
            DeleteObject(pen);
        // Cleared through the reference, so that a second call finds nothing left to delete.
        pen = nullptr;
    }
    if (data.pens.grey)
        DeleteObject(data.pens.grey);
    data.pens.grey = nullptr;
    if (data.valueFont)
        DeleteObject(data.valueFont);
    data.valueFont = nullptr;
}

bool initDialog(HWND dialog, ContrastToolState* state)
{
    auto* data = new (std::nothrow) DialogData;
    if (!data || !state)
        return false;
    data->state = state;
    // The slot and state->dialog must both be set before the calls below, since the LutDialog
    // functions reach their data through the two of them and would otherwise return without doing
    // anything.
    SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
    state->dialog = dialog;
    makeControls(dialog, *data);
    makeDrawingObjects(dialog, *data);
    BindToActiveImage(*state);
    // Opening without a selection picks the kind's usual point, so that the fields have something
    // to show.
    if (state->selectedPoint < 0)
        state->selectedPoint = static_cast<SHORT>(curve::fieldPoint(state->curveKind));
    LutDialogCurveList(*state);
    LutDialogPointFields(*state);
    LutDialogGridBox(*state);
    pfx::Record(state->mainWindow, "VtLutShow(1)");
    // Measured before the saved placement is applied, while the window still has the template's
    // full width; a width saved from the compact dialog would spoil the way back to full size.
    GetWindowRect(dialog, &data->fullRect);
    RestoreWindowPlacement(dialog, state->mainWindow, kSection, "WinPos");
    if (!IsWindowVisible(dialog))
        ShowWindow(dialog, SW_SHOW);
    // Comes last because it works from the restored position and from the finished controls.
    LutDialogFullSize(*state);
    return true;
}

void destroyed(HWND dialog)
{
    DialogData* data = dataOf(dialog);
    if (!data)
        return;
    ContrastToolState* state = data->state;
    if (state) {
        // The drag is ended first, while the window, its data and state->dialog are all still in
        // place.
        CurveEditorCancelDrag(*state);
        const HWND main = state->mainWindow;
        // Takes back what WM_ACTIVATE announced to the main window: the front window and the
        // active slot.
        pfx::Request(main, REQ_SET_FRONT_WINDOW, 0);
        pfx::Request(main, REQ_SET_ACTIVE_SLOT, -1);
        pfx::Record(main, "VtLutShow(0)");
        CkSetting(main, kSection).SetInt("FullSize", state->fullSize);
        SaveWindowPlacement(dialog, main, kSection, "WinPos");
        // Cleared only if it still names this window, so that a handle to another dialog is not
        // lost.
        if (state->dialog == dialog)
            state->dialog = nullptr;
    }
    deleteDrawingObjects(*data);
    // Emptied before the data is freed, so that messages arriving after WM_DESTROY find null and
    // not a dangling pointer.
    SetWindowLongPtr(dialog, DWLP_USER, 0);
    delete data;
}

// ---- Commands ----

// A value control moved (`set`: its value was set, so it is recorded).
void valueChanged(HWND dialog, DialogData& data, int which, bool set)
{
    ContrastToolState& state = *data.state;
    if (!bound(state))
        return;
    COR_DISPLAY_RECORD* record = CurrentRecord(state);
    if (!record)
        return;
    // The control is the source here and the record follows it; LutDialogValuesFromRecord below
    // goes the other way and sets the thumb on the whole step that was stored.
    const int value = sliderValue(data.sliders[which], which);
    const auto v = static_cast<WORD>(value);
    if (which == 0)
        record->brightness = v;
    else if (which == 1)
        record->contrast = v;
    else
        record->gamma = v;
    // A drag changes the record and the display at each step but records nothing until the thumb
    // is released, so it leaves one statement and not dozens.
    if (set) {
        // The statement uses the shown units and not the stored ones: contrast 45 is recorded as
        // 50, and a gamma index whose gamma x 10000 is 10000 as 100.
        char statement[64];
        if (which == 0)
            std::snprintf(statement, sizeof statement, "VtLutSetAttr(LUT_BRIGHTNESS, %d)", value);
        else if (which == 1)
            std::snprintf(statement, sizeof statement, "VtLutSetAttr(LUT_CONTRAST, %d)", curve::contrastPercent(value));
        else
            std::snprintf(statement, sizeof statement, "VtLutSetAttr(LUT_GAMMA, %d)",
                curve::gammaHundredths(CorImgIndexToGamma(value)));
        pfx::Record(state.mainWindow, statement);
    }
    LutDialogValuesFromRecord(state);
    RefreshLutDisplay(state.mainWindow);
    ResponseGraphRedraw(state);
    CurveEditorRedraw(state);
    (void)dialog;
}

void chooseChannel(HWND dialog, ContrastToolState& state, int channel)
{
    // The lower bound of 1 lets channel 0 be chosen even while the channel count is 0.
    if (!bound(state) || channel >= std::max<int>(1, state.channelCount))
        return;
    state.channel = static_cast<WORD>(channel);
    char statement[48];
    std::snprintf(statement, sizeof statement, "VtLutSetAttr(CHANNEL, %d)", channel);
    pfx::Record(state.mainWindow, statement);
    // Fetched for the new channel before the editor, the fields and the controls are refreshed
    // below, so that state.record and state.channel agree by then.
    state.record = FetchRecord(state, channel);
    CurveEditorRedraw(state);
    LutDialogPointFields(state);
    LutDialogValuesFromRecord(state);
    for (int i = 0; i < 4; ++i)
        if (HWND button = GetDlgItem(dialog, kLutChannelFirst + i))
            InvalidateRect(button, nullptr, FALSE);
    pfx::Request(state.mainWindow, REQ_REDRAW_WINDOW, 0);
}

void chooseCurve(HWND dialog, ContrastToolState& state)
{
    const auto entry = static_cast<int>(SendDlgItemMessage(dialog, kLutCurveList, CB_GETCURSEL, 0, 0));
    // The list answers a negative number when nothing is selected.
    if (!bound(state) || entry < 0 || entry > 3)
        return;
    state.curveKind = static_cast<SHORT>(entry + kHighShadow);
    // The old selection belongs to the old kind: free-form column 200 would mean nothing among
    // five tone points, so the new kind starts at its own usual point.
    state.selectedPoint = static_cast<SHORT>(curve::fieldPoint(state.curveKind));
    char statement[48];
    std::snprintf(statement, sizeof statement, "VtLutSetAttr(CURVE, %d)", state.curveKind);
    pfx::Record(state.mainWindow, statement);
    CurveEditorRedraw(state);
    LutDialogPointFields(state);
}

// A key typed into X or Y: anything but digits beeps and is undone.
void fieldEdited(HWND dialog, DialogData& data, int id)
{
    if (data.filling)
        return;
    const int which = id == kLutFieldY ? 1 : 0;
    const std::string text = itemText(dialog, id);
    // An empty text counts as digits, so a field can be emptied and that too becomes the text to
    // go back to.
    if (curve::digitsOnly(text)) {
        data.fieldText[which] = text;
        return;
    }
    MessageBeep(MB_ICONASTERISK);
    // Putting the text back raises another change notification, which the flag makes this function
    // ignore.
    data.filling = true;
    setText(dialog, id, data.fieldText[which]);
    // Setting the text moves the caret to the start; this puts it behind the last digit, where
    // typing goes on.
    SendDlgItemMessage(dialog, id, EM_SETSEL, data.fieldText[which].size(), data.fieldText[which].size());
    data.filling = false;
}

void commitField(DialogData& data, int id)
{
    if (data.committing || data.filling)
        return;
    data.committing = true;
    CurveEditorCommitField(*data.state, id == kLutFieldY);
    data.committing = false;
}

void beforeAfter(HWND dialog, ContrastToolState& state)
{
    if (!bound(state))
        return;
    // Disabled for as long as the inner dialog runs, so that no control here can change the
    // records it has copied. It is enabled again before it is made active.
    EnableWindow(dialog, FALSE);
    DialogBoxIndirectParam(nullptr, &kShowModeTemplate, dialog, &LutShowModeProc, reinterpret_cast<LPARAM>(&state));
    EnableWindow(dialog, TRUE);
    SetActiveWindow(dialog);
}

bool command(HWND dialog, DialogData& data, int id, int code)
{
    ContrastToolState& state = *data.state;
    const HWND main = state.mainWindow;
    const bool clicked = code == BN_CLICKED;
    switch (id) {
    case kLutCurveList:
        // Only the user's choice gets through; selections made by LutDialogCurveList happen with
        // the flag set.
        if (code == CBN_SELCHANGE && !data.filling)
            chooseCurve(dialog, state);
        return true;
    case kLutGrid:
        if (clicked && bound(state)) {
            state.grid = IsDlgButtonChecked(dialog, kLutGrid) == BST_CHECKED ? 1 : 0;
            char statement[48];
            std::snprintf(statement, sizeof statement, "VtLutSetAttr(GRID, %d)", state.grid);
            pfx::Record(main, statement);
            CurveEditorRedraw(state);
        }
        return true;
    case kLutFieldX:
    case kLutFieldY:
        // Taking the focus makes the field the dialog's default id, so Enter arrives as this id
        // with BN_CLICKED and commits the value, just as leaving the field does.
        if (code == EN_CHANGE)
            fieldEdited(dialog, data, id);
        else if (code == EN_SETFOCUS)
            SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0);
        else if (code == EN_KILLFOCUS || code == BN_CLICKED)
            commitField(data, id);
        return true;
    case kLutBrightness:
    case kLutContrast:
    case kLutGamma:
        // The last argument separates a thumb still moving from a value that has been settled and
        // is to be recorded.
        if (code == KSSN_THUMBMOVED)
            valueChanged(dialog, data, id - kLutBrightness, false);
        else if (code == KSSN_THUMBRELEASED || code == KSSN_CHANGED)
            valueChanged(dialog, data, id - kLutBrightness, true);
        return true;
    case kLutApply:
        if (clicked)
            ConfirmAndApplyLut(main);
        return true;
    case kLutReset:
        if (clicked)
            ResetLut(main, kEveryChannel, kAllKinds, true);
        return true;
    case kLutBeforeAfter:
        if (clicked)
            beforeAfter(dialog, state);
        return true;
    case kLutDisplayRange:
        if (clicked)
            VtDrShow(1);
        return true;
    case kLutResetAll:
        // Every setting and the display range reset, recorded as the
        // display range statement that repeats both.
        if (clicked) {
            ResetLut(main, kEveryChannel, kAllKinds, false);
            if (bound(state)) {
                constexpr LONG kDisplayRange = 1; // DR_RANGE
                VtDrSet(kDisplayRange, -1, nullptr);
                RefreshLutDisplay(main);
            }
            pfx::Record(main, "VtDrSet(DR_RANGE, -1, VTNULL)");
        }
        return true;
    case kLutSize:
        if (clicked) {
            state.fullSize = state.fullSize ? 0 : 1;
            LutDialogFullSize(state);
        }
        return true;
    case kLutChannelFirst:
    case kLutChannelFirst + 1:
    case kLutChannelFirst + 2:
    case kLutChannelFirst + 3:
        if (code == BN_CLICKED || code == 1 || code == 2)
            chooseChannel(dialog, state, id - kLutChannelFirst);
        return true;
    case kLutSave:
        if (clicked)
            LutSaveColorMap(main);
        return true;
    case kLutLoad:
        if (clicked)
            LutLoadColorMap(main);
        return true;
    case kLutInvert:
        if (clicked && bound(state)) {
            InvertLut(main, kInvertDisplay, nullptr);
            CurveEditorRedraw(state);
            ResponseGraphRedraw(state);
        }
        return true;
    case IDOK: {
        // Enter in a field commits it.
        const HWND focus = GetFocus();
        // A second way for Enter to arrive, when the dialog sends IDOK; the field with the focus
        // says which value to commit.
        if (focus == GetDlgItem(dialog, kLutFieldX) || focus == GetDlgItem(dialog, kLutFieldY))
            commitField(data, GetDlgCtrlID(focus));
        return true;
    }
    case IDCANCEL:
        // The dialog is modeless, so it is destroyed and not ended with EndDialog; the cleanup
        // then runs from WM_DESTROY.
        DestroyWindow(dialog);
        return true;
    default:
        return false;
    }
}

void statusText(DialogData& data, HWND over)
{
    // The test for null matters because a control that could not be made is null as well and would
    // match.
    for (int which = 0; which < 3; ++which)
        if (over && over == data.sliders[which])
            pfx::Request(data.state->mainWindow, REQ_STATUS_TEXT, reinterpret_cast<LPARAM>(kStatusTexts[which]));
}

POINT pointOf(LPARAM lParam)
{
    // The casts to SHORT keep the sign: a mouse 5 pixels left of the window arrives as 65531 and
    // must read as -5.
    return {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

INT_PTR mainProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled before the data is looked up, since this message is what creates it.
    if (message == WM_INITDIALOG)
        return initDialog(dialog, reinterpret_cast<ContrastToolState*>(lParam)) ? TRUE : FALSE;
    DialogData* data = dataOf(dialog);
    // Windows sends some messages before WM_INITDIALOG; they end here and get the default
    // handling.
    if (!data || !data->state)
        return FALSE;
    ContrastToolState& state = *data->state;
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            pfx::Request(state.mainWindow, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(dialog));
            pfx::Request(state.mainWindow, REQ_SET_ACTIVE_SLOT, state.clientSlot);
        }
        return FALSE;
    case WM_PAINT:
        paint(dialog, *data);
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlID >= kLutChannelFirst && item->CtlID < kLutChannelFirst + 4) {
            drawChannelButton(*data, *item);
            return TRUE;
        }
        return FALSE;
    }
    case WM_SETCURSOR:
        statusText(*data, reinterpret_cast<HWND>(wParam));
        // FALSE lets the default handling set the cursor shape; the message is used only to notice
        // which control the mouse is over.
        return FALSE;
    case WM_LBUTTONDOWN:
        return CurveEditorButtonDown(state, pointOf(lParam)) ? TRUE : FALSE;
    case WM_MOUSEMOVE:
        return CurveEditorMouseMove(state, pointOf(lParam)) ? TRUE : FALSE;
    case WM_LBUTTONUP:
        return CurveEditorButtonUp(state, pointOf(lParam)) ? TRUE : FALSE;
    case WM_COMMAND:
        return command(dialog, *data, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command for itself, so they are masked off
        // before comparing. The FALSE below lets the window then really minimize or restore.
        if ((wParam & 0xFFF0) == SC_MINIMIZE)
            pfx::Record(state.mainWindow, "VtLutMinimize()");
        else if ((wParam & 0xFFF0) == SC_RESTORE) {
            pfx::Record(state.mainWindow, "VtLutShow(1)");
            pfx::Record(state.mainWindow, "VtLutRestore()");
        }
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        destroyed(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- The before/after dialog ----

struct ShowModeData {
    // copies holds the records as they were when the dialog opened, with the channel number as the
    // index that showRecords uses.
    ContrastToolState* state = nullptr;
    std::vector<COR_DISPLAY_RECORD> copies;
};

void showRecords(ShowModeData& data, bool before)
{
    ContrastToolState& state = *data.state;
    for (size_t c = 0; c < data.copies.size(); ++c)
        if (COR_DISPLAY_RECORD* record = FetchRecord(state, static_cast<int>(c))) {
            // "Before" resets the live records themselves, so the adjustments then exist only in
            // the copies. The copies must therefore be written back before they are freed.
            if (before)
                for (int kind = kBrightness; kind <= kFreeForm; ++kind)
                    ResetLutKind(*record, kind, tool().gammaSteps());
            else
                *record = data.copies[c];
        }
    if (state.activeImage >= 0)
        CorImgControl(state.activeImage, COR_CTL_REDRAW, 0, 0, nullptr);
    if (HWND window = pfx::ActiveWindow(state.mainWindow))
        InvalidateRect(window, nullptr, FALSE);
}

INT_PTR showModeProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* data = reinterpret_cast<ShowModeData*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<ContrastToolState*>(lParam);
        data = new (std::nothrow) ShowModeData;
        // EndDialog during WM_INITDIALOG closes the dialog before it is shown; deleting a null
        // pointer does nothing, so one branch serves both failures.
        if (!data || !state) {
            delete data;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        data->state = state;
        // A channel count of 4 means a record for all channels and one for each colour; otherwise
        // there is just record 0.
        const int channels = state->channelCount == 4 ? 4 : 1;
        for (int c = 0; c < channels; ++c)
            if (const COR_DISPLAY_RECORD* record = FetchRecord(*state, c))
                data->copies.push_back(*record);
        SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
        CheckRadioButton(dialog, kShowModeBefore, kShowModeAfter, kShowModeAfter);
        if (state->dialog)
            if (HWND button = GetDlgItem(state->dialog, kLutBeforeAfter)) {
                RECT r {};
                GetWindowRect(button, &r);
                // Opens with its corner on the button that called it; the size stays as the
                // template gives it.
                SetWindowPos(dialog, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
        SetFocus(GetDlgItem(dialog, kShowModeAfter));
        // FALSE tells Windows that the focus has been set here, so that it does not move it to the
        // first control.
        return FALSE;
    }
    case WM_COMMAND:
        if (!data)
            return FALSE;
        switch (LOWORD(wParam)) {
        case kShowModeBefore:
        case kShowModeAfter:
            if (HIWORD(wParam) == BN_CLICKED)
                showRecords(*data,
                    LOWORD(wParam) == kShowModeBefore && IsDlgButtonChecked(dialog, kShowModeBefore) == BST_CHECKED);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            // OK and Cancel both go through WM_CLOSE, so that the records are put back in one
            // place however the dialog is left.
            SendMessage(dialog, WM_CLOSE, 0, 0);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        if (data) {
            // The adjustments are never lost: back as they were.
            showRecords(*data, false);
            SetWindowLongPtr(dialog, DWLP_USER, 0);
            delete data;
        }
        EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// ---- What the tool calls ----

void ShowLutDialog(ContrastToolState& state)
{
    // A dialog already open is brought up instead of making a second one; IsWindow guards against
    // a handle whose window is gone.
    if (state.dialog && IsWindow(state.dialog)) {
        ShowWindow(state.dialog, SW_SHOW);
        SetFocus(state.dialog);
        return;
    }
    state.dialog = nullptr;
    // Returns at once, as the dialog is modeless. initDialog receives the state through the last
    // argument and sets state.dialog itself.
    CreateDialogIndirectParam(nullptr, &kTemplate, state.mainWindow, &LutMainDlg, reinterpret_cast<LPARAM>(&state));
}

void CloseLutDialog(ContrastToolState& state)
{
    // Destroying the window runs destroyed, which saves the settings and frees the data before
    // this call returns.
    if (state.dialog && IsWindow(state.dialog))
        DestroyWindow(state.dialog);
    state.dialog = nullptr;
}

void LutDialogValuesFromRecord(ContrastToolState& state)
{
    DialogData* data = dataOf(state.dialog);
    if (!data)
        return;
    const COR_DISPLAY_RECORD* record = bound(state) ? CurrentRecord(state) : nullptr;
    for (int which = 0; which < 3; ++which)
        if (data->sliders[which])
            setSlider(data->sliders[which], which, recordValue(record, which));
    // The channel buttons show the current channel pressed.
    for (HWND button : data->channels)
        if (button)
            InvalidateRect(button, nullptr, FALSE);
    // The value texts under the controls.
    RECT texts = pfx::ItemClientRect(state.dialog, kLutBrightnessIcon);
    const RECT graph = pfx::ItemClientRect(state.dialog, kLutResponse);
    texts.right = pfx::ItemClientRect(state.dialog, kLutGammaIcon).right + 8;
    // Widened by 8 pixels on either side because paintValues starts each text 4 pixels left of its
    // control. The background is erased, so a shorter text leaves nothing of the old one.
    texts.left -= 8;
    texts.bottom = graph.top;
    InvalidateRect(state.dialog, &texts, TRUE);
}

void LutDialogEnable(ContrastToolState& state, bool enable)
{
    const HWND dialog = state.dialog;
    DialogData* data = dataOf(dialog);
    if (!data)
        return;
    // Even a call to enable leaves the controls off without an image or while the before/after
    // dialog holds this one disabled.
    const bool on = enable && bound(state) && IsWindowEnabled(dialog);
    // The X and Y fields are left to LutDialogEnableFields, since they depend on the curve kind as
    // well. The size button is passed over, so that the dialog can be resized without an image.
    for (const VtDlgItem& item : kItems)
        if (item.id > 0 && item.id != kLutFieldX && item.id != kLutFieldY && item.id != kLutSize)
            enableItem(dialog, item.id, on);
    for (HWND slider : data->sliders)
        if (slider)
            EnableWindow(slider, on ? TRUE : FALSE);
    // Channel 0 needs at least one channel; the colour buttons need the full set of four.
    for (int i = 0; i < 4; ++i)
        if (data->channels[i])
            EnableWindow(data->channels[i], on && (i == 0 ? state.channelCount >= 1 : state.channelCount == 4));
    LutDialogEnableFields(state);
    CurveEditorRedraw(state);
}

void LutDialogEnableFields(ContrastToolState& state)
{
    const HWND dialog = state.dialog;
    if (!dataOf(dialog))
        return;
    const bool on = bound(state) && IsWindowEnabled(dialog);
    const bool selected = state.selectedPoint >= 0;
    // The highlight and shadow kind can open X and the tone kinds Y, each with a point selected;
    // the free form opens both.
    enableItem(dialog, kLutFieldX, on && curve::editsX(state.curveKind, selected));
    enableItem(dialog, kLutFieldY, on && curve::editsY(state.curveKind, selected));
}

void LutDialogGridBox(ContrastToolState& state)
{
    if (!dataOf(state.dialog))
        return;
    CheckDlgButton(state.dialog, kLutGrid, state.grid ? BST_CHECKED : BST_UNCHECKED);
    CurveEditorRedraw(state);
}

void LutDialogCurveList(ContrastToolState& state)
{
    DialogData* data = dataOf(state.dialog);
    if (!data)
        return;
    const int entry = state.curveKind - kHighShadow;
    const auto shown = static_cast<int>(SendDlgItemMessage(state.dialog, kLutCurveList, CB_GETCURSEL, 0, 0));
    // An entry other than the one shown means that the kind was changed from elsewhere, so the
    // point index is chosen anew. On the first filling the list answers -1 and the selection is
    // kept.
    if (shown != entry && shown >= 0)
        state.selectedPoint = static_cast<SHORT>(curve::fieldPoint(state.curveKind));
    data->filling = true;
    SendDlgItemMessage(state.dialog, kLutCurveList, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    data->filling = false;
}

void LutDialogSetFields(ContrastToolState& state, int x, int y)
{
    DialogData* data = dataOf(state.dialog);
    if (!data)
        return;
    data->filling = true;
    // The remembered texts change with the fields; otherwise a refused key would bring back a
    // value from before this call.
    data->fieldText[0] = std::to_string(x);
    data->fieldText[1] = std::to_string(y);
    setText(state.dialog, kLutFieldX, data->fieldText[0]);
    setText(state.dialog, kLutFieldY, data->fieldText[1]);
    data->filling = false;
}

void LutDialogPointFields(ContrastToolState& state)
{
    DialogData* data = dataOf(state.dialog);
    if (!data)
        return;
    COR_DISPLAY_RECORD* record = bound(state) ? CurrentRecord(state) : nullptr;
    const int kind = state.curveKind, selected = state.selectedPoint;
    // Without a record or a selection the fields are emptied, and so are the remembered texts, so
    // that a refused key cannot bring the old numbers back.
    if (!record || selected < 0) {
        data->filling = true;
        setText(state.dialog, kLutFieldX, "");
        setText(state.dialog, kLutFieldY, "");
        data->fieldText[0].clear();
        data->fieldText[1].clear();
        data->filling = false;
    } else if (kind == kFreeForm) {
        const int column = std::clamp<int>(selected, 0, 255);
        // For the free form, X shows the column itself and Y the curve's level there, not the
        // offset.
        LutDialogSetFields(state, column, record->table[column]);
    } else {
        const COR_CURVE_POINT* points = kind == kHighShadow ? record->hiShad
            : kind == kFourTones                            ? record->fourTones
                                                            : record->eightTones;
        // An index beyond the kind's points leaves the fields as they are, so that nothing is read
        // past the end of the point array.
        if (selected < curve::pointCount(kind))
            LutDialogSetFields(state, points[selected].in, points[selected].out);
    }
    LutDialogEnableFields(state);
}

bool LutDialogFieldText(ContrastToolState& state, bool y, std::string* text)
{
    if (!dataOf(state.dialog) || !text)
        return false;
    *text = itemText(state.dialog, y ? kLutFieldY : kLutFieldX);
    return true;
}

void LutDialogCursorLevels(ContrastToolState& state, int x, int y)
{
    if (!dataOf(state.dialog))
        return;
    setText(state.dialog, kLutCursorX, std::to_string(x));
    setText(state.dialog, kLutCursorY, std::to_string(y));
}

// Shows the pixel under the cursor as a level from 0 to 255 before the adjustment and, by way of
// state.displayTable, after it. 8-bit pixels give the first level directly or through the palette;
// deeper ones go through a table fetched from the image. The texts start out empty, so a cursor
// outside the image or a pixel that cannot be read clears the readout.
void LutDialogPixelReadout(ContrastToolState& state, bool clear)
{
    const HWND dialog = state.dialog;
    if (!dataOf(dialog))
        return;
    std::array<std::string, 6> shown;
    const CORIMG image = state.activeImage;
    WORD size[2] = {0, 0};
    // The order matters: the size is asked for only when there is an image, and the cursor is
    // compared only once the size has been read.
    const bool inside = !clear && image >= 0 && CorImgControl(image, COR_CTL_SIZE, 0, 0, size) == 0
        && state.cursor.x >= 0 && state.cursor.y >= 0 && state.cursor.x < size[0] && state.cursor.y < size[1];
    if (inside) {
        int before[3] = {0, 0, 0};
        bool read = false;
        const int type = state.imageType;
        if (CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr)) {
            const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(area, state.cursor.y));
            const auto x = static_cast<size_t>(state.cursor.x);
            std::vector<BYTE> deep;
            auto deepTable = [&]() -> const std::vector<BYTE>& {
                LONG bytes = 0;
                // The table is fetched on the first lookup only, so 8-bit images do not pay for it
                // and the three lookups of a colour pixel share one copy. It is emptied again if
                // reading it fails.
                if (deep.empty() && CorImgControl(image, COR_CTL_TABLE_BYTES, 0, 0, &bytes) == 0 && bytes > 0) {
                    deep.assign(static_cast<size_t>(bytes), 0);
                    if (CorImgControl(image, COR_CTL_DISPLAY_TABLE_72, 0, 0, deep.data()) != 0)
                        deep.clear();
                }
                return deep;
            };
            auto lookup = [&](size_t index) -> int {
                const std::vector<BYTE>& t = deepTable();
                // An index past the end, or a table that could not be read, gives level 0.
                return index < t.size() ? t[index] : 0;
            };
            if (row) {
                read = true;
                switch (type) {
                case IMC_GRAY:
                    before[0] = before[1] = before[2] = row[x];
                    break;
                case IMC_PALETTE:
                    // The palette holds three bytes an entry, so entry 5 starts at byte 15.
                    for (int c = 0; c < 3; ++c)
                        before[c] = state.palette[3 * static_cast<size_t>(row[x]) + static_cast<size_t>(c)];
                    break;
                case IMC_RGB:
                    for (int c = 0; c < 3; ++c)
                        before[c] = row[3 * x + static_cast<size_t>(c)];
                    break;
                case IMC_GRAY12:
                case IMC_GRAY16: {
                    WORD v = 0;
                    // Copied byte by byte because a row need not be aligned for a WORD.
                    std::memcpy(&v, row + 2 * x, 2);
                    before[0] = before[1] = before[2] = lookup(type == IMC_GRAY12 ? (v & 4095u) : v);
                    break;
                }
                case IMC_RGB36:
                case IMC_RGB48: {
                    // The table holds one part for each colour, one after the other: with 12 bits,
                    // a green value of 100 is found at 4096 + 100 = 4196.
                    const size_t part = type == IMC_RGB36 ? 4096 : 65536;
                    for (int c = 0; c < 3; ++c) {
                        WORD v = 0;
                        std::memcpy(&v, row + 6 * x + 2 * static_cast<size_t>(c), 2);
                        before[c] = lookup(static_cast<size_t>(c) * part + (type == IMC_RGB36 ? (v & 4095u) : v));
                    }
                    break;
                }
                case IMC_FLOAT: {
                    float v = 0;
                    std::memcpy(&v, row + 4 * x, 4);
                    double range[2] = {0, 1};
                    CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
                    // An empty or reversed range counts as 1 wide, which avoids a division by
                    // zero.
                    const double span = range[1] > range[0] ? range[1] - range[0] : 1;
                    // Scales the value to an index from 0 to 65535: in a range of 0 to 2, the
                    // value 0.5 gives 0.25 x 65535 = 16383.75, cut to 16383.
                    const double at = std::clamp((v - range[0]) / span, 0.0, 1.0) * 65535.0;
                    before[0] = before[1] = before[2] = lookup(static_cast<size_t>(at));
                    break;
                }
                default:
                    read = false;
                    break;
                }
            }
            // Closed on every path once it was opened, also when the row could not be had or the
            // type is unknown.
            CorImgCloseArea(area);
        }
        if (read) {
            const bool colour = state.channelCount == 4;
            for (int c = 0; c < 3; ++c) {
                // A grey image shows its single level in the middle field of each row and uses
                // plane 0 of the display table.
                if (!colour && c != 1)
                    continue;
                const int plane = colour ? c : 0;
                // The display table holds 256 bytes a plane, so blue level 10 is found at 2 x 256
                // + 10 = 522.
                const int after = state.displayTable[static_cast<size_t>(plane * 256 + std::clamp(before[c], 0, 255))];
                shown[static_cast<size_t>(c)] = std::to_string(before[c]);
                shown[static_cast<size_t>(3 + c)] = std::to_string(after);
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        setText(dialog, kLutBeforeFirst + i, shown[static_cast<size_t>(i)]);
        setText(dialog, kLutAfterFirst + i, shown[static_cast<size_t>(3 + i)]);
    }
}

void LutDialogClearGrid(ContrastToolState& state)
{
    if (!dataOf(state.dialog))
        return;
    CheckDlgButton(state.dialog, kLutGrid, BST_UNCHECKED);
}

void LutDialogFullSize(ContrastToolState& state)
{
    const HWND dialog = state.dialog;
    DialogData* data = dataOf(dialog);
    if (!data)
        return;
    RECT now {};
    GetWindowRect(dialog, &now);
    // Only the width differs between the two sizes, so height and top edge are carried over from
    // the window as it is now.
    const int height = now.bottom - now.top;
    int left = now.left, width = data->fullRect.right - data->fullRect.left;
    if (state.fullSize) {
        // Growing to full size can push the right edge off the screen, so the dialog moves left as
        // far as needed. Shrinking leaves the left edge where it is.
        left = curve::fitLeft(now.left, width, GetSystemMetrics(SM_CXSCREEN));
    } else {
        RECT apply {};
        GetWindowRect(GetDlgItem(dialog, kLutApply), &apply);
        // Both rectangles are in screen coordinates, so the differences give a right margin equal
        // to the left one: with Apply from 12 to 112 the width is 124.
        width = curve::compactWidth(curve::Rect {now.left, now.top, now.right, now.bottom},
            curve::Rect {apply.left, apply.top, apply.right, apply.bottom});
    }
    // Cutting the window off would leave the controls beyond its edge within reach of the Tab key,
    // which is why the loop below hides them too.
    SetWindowPos(dialog, nullptr, left, now.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The full part's controls are shown only at full size.
    for (const VtDlgItem& item : kItems)
        if ((item.style & WS_VISIBLE) && item.x >= kFullPartLeft)
            if (HWND control = GetDlgItem(dialog, item.id))
                ShowWindow(control, state.fullSize ? SW_SHOWNA : SW_HIDE);
    setText(dialog, kLutSize, state.fullSize ? kFewerSettings : kMoreSettings);
    SetWindowText(dialog, state.fullSize ? kLutCaption : "");
}

RECT LutDialogControlRect(const ContrastToolState& state, int id)
{
    // Without an open dialog the rectangle is empty, so callers need no test of their own before
    // asking.
    return dataOf(state.dialog) ? pfx::ItemClientRect(state.dialog, id) : RECT {};
}

INT_PTR MainDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return mainProcedure(dialog, message, wParam, lParam);
}

INT_PTR ShowModeProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return showModeProcedure(dialog, message, wParam, lParam);
}

} // namespace vtlut

// The dialog procedure of the contrast dialog.
PFX_DIALOG_PROC(LutMainDlg)
{
    return vtlut::MainDialogProcedure(dialog, message, wParam, lParam);
}

// The before/after buttons' procedure.
PFX_DIALOG_PROC(LutShowModeProc)
{
    return vtlut::ShowModeProcedure(dialog, message, wParam, lParam);
}
