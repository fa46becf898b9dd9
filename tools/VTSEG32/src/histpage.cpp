// The histogram page (dialog 203): the user sets intensity ranges by typing
// their bounds, by dragging the two cursors over the histogram or by
// picking pixels of the image, zooms the histogram in levels, selects the
// preview and manages the class list.
//
// Positions on the histogram are level indexes; the bounds of a class are
// intensity values (ValueToLevel / LevelToValue of segmodel.h).  The plot
// is 256 pixels wide whatever the number of levels in its window
// [viewFirst, viewLast]: a pixel column is n / 256 levels, n the window's
// width.
#include "histpage.h"

#include "seg.h"
#include "segmask.h"
#include "segmodel.h"
#include "segpreview.h"
#include "segtags.h"
#include "segtool.h"

#include "appfw/dialog.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace seg {

namespace {

// The numeric edit (KSEDITWCLASS32): its messages take a double by address.
constexpr UINT kEditSetMin = 1026;
constexpr UINT kEditSetMax = 1028;
constexpr UINT kEditSetValue = 1030;
constexpr UINT kEditSetStep = 1032;
// The two notices that end an edit. Other codes from the edits are ignored in command, so a
// half-typed number does not change the class.
constexpr int kEditSpinReleased = 3;
constexpr int kEditEnd = 6;
constexpr const char* kEditClass = "KSEDITWCLASS32";

// The zoom doubles from 1 to 16, so the smallest window is a sixteenth of the scale.
constexpr int kZoomLimit = 16;
constexpr int kScaleTop = 10; // SB_BOTTOM goes here, not to the range's end 50

// The page's own texts by id, used by PageText where the tool's shared loader has none.
const VtStringEntry kStrings[] = {
    {15, "この操作を行なうと､今までのレンジ設定がリセットされます｡\nカラーモデルを変更しますか?"},
    {49, "現在のｸﾗｽ"},
    {50, "全ｸﾗｽ"},
    {51, "白 / 黒"},
    {52, "黒 / 白"},
    {53, "ｸﾗｽ色 / 黒"},
    {54, "ｸﾗｽ色 / 白"},
    {55, "ｸﾗｽ色 / 透明"},
    {56, "黒 / 透明"},
    {57, "透明 / 黒"},
    {58, "透明 / 白"},
    {72, kTextGreyScaleTaken},
    {73, "なし"},
};

const vtutil::StringTable g_strings(kStrings);

using namespace vtutil::styles;
constexpr DWORD kOwnerDrawn = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | 0x0002 | (2u << 12); // real numbers, caption 30 %
constexpr DWORD kClassList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;

// The histogram frame 1008 is a hidden placeholder: the page paints the
// histogram at its place and gets the mouse over it.
const VtDlgItem kItems[] = {
    {kIdClassList, "COMBOBOX", "", kClassList, 0, 4, 4, 84, 90},
    {kIdNewClass, "BUTTON", "新規", kButton, 0, 92, 4, 30, 13},
    {kIdDeleteClass, "BUTTON", "削除", kButton, 0, 124, 4, 30, 13},
    {kIdClassColour, "BUTTON", "", kOwnerDrawn, 0, 158, 4, 16, 13},
    {kIdColorModel, "COMBOBOX", "", kDropList, 0, 180, 4, 40, 50},
    {kIdShowAllChannels, "BUTTON", "全ﾁｬﾝﾈﾙ表示", kCheck, 0, 224, 5, 60, 11},
    {kIdChannel0, "BUTTON", "R", kButton, 0, 4, 21, 16, 13},
    {kIdChannel0 + 1, "BUTTON", "G", kButton, 0, 22, 21, 16, 13},
    {kIdChannel0 + 2, "BUTTON", "B", kButton, 0, 40, 21, 16, 13},
    {kIdPick, "BUTTON", "", kOwnerDrawn, 0, 62, 20, 18, 15},
    {kIdUndo, "BUTTON", "", kOwnerDrawn, 0, 82, 20, 18, 15},
    {kIdResetClass, "BUTTON", "", kOwnerDrawn, 0, 102, 20, 18, 15},
    {kIdInvert, "BUTTON", "", kOwnerDrawn, 0, 122, 20, 18, 15},
    {kIdResetAll, "BUTTON", "", kOwnerDrawn, 0, 142, 20, 18, 15},
    {kIdCursorSize, "COMBOBOX", "", kDropList, 0, 166, 21, 40, 60},
    {kIdHistogramFrame, "STATIC", "", SS_LEFT, 0, 4, 40, 236, 112},
    {kIdHistogramScale, "SCROLLBAR", "", WS_VISIBLE | SBS_VERT, 0, 242, 40, 9, 112},
    {kIdPickBox, "STATIC", "", WS_VISIBLE | SS_SUNKEN, 0, 254, 40, 48, 60},
    {kIdLowEdit, kEditClass, "下限", kEdit, 0, 4, 156, 120, 14},
    {kIdHighEdit, kEditClass, "上限", kEdit, 0, 130, 156, 120, 14},
    {kIdPreviewRange, "COMBOBOX", "", kDropList, 0, 4, 174, 70, 60},
    {kIdPreviewMode, "COMBOBOX", "", kDropList, 0, 78, 174, 80, 100},
    {kIdColourImage, "BUTTON", "ﾌﾟﾚﾋﾞｭｰ画像", kButton, 0, 162, 174, 64, 14},
    {kIdPreviewText, "STATIC", "", SS_LEFT, 0, 4, 192, 296, 18},
    {kIdRangeStatus, "STATIC", "", kLabel, 0, 4, 192, 296, 18},
};

const VtDlgTemplate kTemplate = {nullptr, kHistogramTemplate, "ﾋｽﾄｸﾞﾗﾑ", WS_CHILD | DS_CONTROL, 0, 0, 306, 212, kItems,
    vtutil::ItemCount(kItems), "MS Sans Serif", 8};

const vtutil::DialogTemplates g_templates {&kTemplate};

HINSTANCE Module()
{
    // The address of a constant in this code identifies the module it was loaded with, which need
    // not be the program's.
    return vtsysModuleFromAddress(&kTemplate);
}

// A text of the page: the tool's shared loader, else the table above.
std::string PageText(UINT id)
{
    // A null and an empty answer both lead to the table.
    const char* text = LoadSegText(id);
    return text && *text ? std::string(text) : vtutil::LoadText(Module(), id);
}

// The record of the active image, null when it has none.
CSegProp* PageProp()
{
    const CORIMG image = ActiveImage();
    if (image < 0)
        return nullptr;
    CSegProp* prop = AttachedProp(image);
    // A record that names another image than the active one is not used.
    return prop && prop->image == image ? prop : nullptr;
}

// Goes by the image type, while the drawing code asks for the channel count.
bool Colour(const CSegProp& prop)
{
    return IsColourType(prop.imageType);
}

int CurrentClassIndex(const CSegProp& prop)
{
    // The clamped index can be used on the class array even while currentClass holds no valid
    // class.
    return std::clamp(prop.currentClass, 0, SEG_MAX_CLASSES - 1);
}

CSegClass& CurrentClass(CSegProp& prop)
{
    return prop.classes[CurrentClassIndex(prop)];
}

int Channel(const CSegProp& prop)
{
    return std::clamp(prop.currentChannel, 0, 2);
}

int LastLevel(const CSegProp& prop)
{
    // At least 0, because std::clamp in LevelOf needs an upper limit that is not below the lower
    // one.
    return std::max(prop.levels - 1, 0);
}

float ValueOf(const CSegProp& prop, int level)
{
    // A negative level would become a huge number in the unsigned parameter.
    return float(LevelToValue(prop, unsigned(std::max(level, 0))));
}

// The clamped result may index a table of prop.levels entries, as PickRangeFromImage does with its
// marks. CursorsFromChannel uses ValueToLevel without this clamp.
int LevelOf(const CSegProp& prop, float value)
{
    return std::clamp(ValueToLevel(prop, value), 0, LastLevel(prop));
}

int ClassesInUse(const CSegProp& prop)
{
    return std::clamp(prop.classCount, 0, SEG_MAX_CLASSES);
}

// The level bounds of channel 0 of class k.
void ClassLevels(const CSegProp& prop, int k, int& low, int& high)
{
    // Channel 0 is enough for images with a single channel, and the overlap rules are applied to
    // those.
    low = LevelOf(prop, prop.classes[k].low[0]);
    high = LevelOf(prop, prop.classes[k].high[0]);
}

// Loads the cursors from the class. ApplyCursorsToClass goes the other way, so after changing a
// class's bounds call this first, or the old cursors would overwrite them.
void CursorsFromChannel(CSegProp& prop)
{
    const CSegClass& c = CurrentClass(prop);
    prop.cursorLow = ValueToLevel(prop, c.low[Channel(prop)]);
    prop.cursorHigh = ValueToLevel(prop, c.high[Channel(prop)]);
}

// A bound as recorded: nine significant digits, which read back as the
// very single the class holds, with a point whatever the locale.
std::string Number(float value)
{
    char text[40] = {};
    const auto r = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 9);
    return std::string(text, r.ptr);
}

// Writes the bounds the class holds at this moment, so it has to follow the change. Bounds 12 and
// 200 of channel 0 give VtSegSetRange(0, 12, 200).
void RecordRange(const CSegProp& prop, int channel)
{
    const CSegClass& c = prop.classes[CurrentClassIndex(prop)];
    Record("VtSegSetRange(" + std::to_string(channel) + ", " + Number(c.low[channel]) + ", " + Number(c.high[channel])
        + ")");
}

void SetEditDouble(HWND page, int id, UINT message, double value)
{
    // The message carries the address of a local; that works because SendDlgItemMessage returns
    // after the edit has handled it. A posted message would find the value gone.
    SendDlgItemMessage(page, id, message, 0, reinterpret_cast<LPARAM>(&value));
}

void EnableItem(HWND page, int id, bool on)
{
    if (HWND item = GetDlgItem(page, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

void Redraw(HWND page)
{
    if (page)
        InvalidateRect(page, nullptr, FALSE);
}

void RedrawHistogram(HWND page)
{
    if (!page)
        return;
    // Just the frame, so the buttons and edits around it are not repainted during a drag.
    RECT r = tool().histPage.geometry.frame;
    InvalidateRect(page, &r, FALSE);
}

// The reason of a refused range edit shown under the histogram (empty:
// the line cleared).
void SayRangeStatus(HWND page, const char* text)
{
    if (page)
        SetDlgItemText(page, kIdRangeStatus, text);
}

// The two edits: low at most hi, high at least lo, each showing its bound.
void ShowBounds(HWND page, const CSegProp& prop)
{
    if (!page)
        return;
    // The cursors may have crossed: 180 and 40 are shown as low 40 and high 180. The record itself
    // is not reordered here.
    const int from = std::min(prop.cursorLow, prop.cursorHigh), to = std::max(prop.cursorLow, prop.cursorHigh);
    const double lo = ValueOf(prop, from), hi = ValueOf(prop, to);
    SetEditDouble(page, kIdLowEdit, kEditSetMax, hi);
    SetEditDouble(page, kIdHighEdit, kEditSetMin, lo);
    SetEditDouble(page, kIdLowEdit, kEditSetValue, lo);
    SetEditDouble(page, kIdHighEdit, kEditSetValue, hi);
}

void FillList(HWND page, int id, std::initializer_list<UINT> texts)
{
    // Emptied first, so filling a list twice does not double its entries.
    SendDlgItemMessage(page, id, CB_RESETCONTENT, 0, 0);
    // The temporary string lives until the end of the whole statement, that is until the list has
    // received the text.
    for (UINT text : texts)
        SendDlgItemMessage(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PageText(text).c_str()));
}

void LabelChannelButtons(HWND page, const CSegProp& prop)
{
    // In HSI the same three buttons stand for hue, saturation and intensity; their ids and channel
    // numbers do not change.
    const bool hsi = prop.colorModel == SEG_MODEL_HSI;
    const char* const labels[3] = {hsi ? "H" : "R", hsi ? "S" : "G", hsi ? "I" : "B"};
    for (int ch = 0; ch < 3; ++ch)
        SetDlgItemText(page, kIdChannel0 + ch, labels[ch]);
    SendDlgItemMessage(page, kIdColorModel, CB_SETCURSEL, WPARAM(hsi ? 1 : 0), 0);
}

// The model switch of the page: the model's, then the channel labels.
void SwitchModelOnPage(HWND page, CSegProp& prop, int model, bool reset)
{
    // The costly part runs for a real change of model. initPage sets the record's model to -1
    // beforehand to force it, while onSetActive passes the current model to get just the labels
    // and the redraw.
    if (model != prop.colorModel) {
        SwitchColorModel(prop, model, reset);
        // The bar's bands look different in each model.
        InvalidateColorBar();
        SelectHistogramClass(prop.currentClass, prop, page);
        if (page)
            FillClassCombo(page, prop);
        ApplyCursorsOnPage(page, prop);
    }
    if (page) {
        LabelChannelButtons(page, prop);
        Redraw(page);
        RedrawActiveWindow();
    }
}

bool ShiftHeld(WPARAM keys)
{
    // The message's flags hold the state at the click; the key state is asked as well.
    return (keys & MK_SHIFT) != 0 || GetKeyState(VK_SHIFT) < 0;
}

HCURSOR CursorOr(HCURSOR cursor, LPCSTR system)
{
    // The tool's own cursor may be null; a system one then serves.
    return cursor ? cursor : LoadCursor(nullptr, system);
}

void ShowZoomCursor(bool shift)
{
    const SegDrawingTools& d = DrawingTools();
    SetCursor(shift ? CursorOr(d.zoomOut, IDC_ARROW) : CursorOr(d.zoomIn, IDC_CROSS));
}

// The square drawn on the image window removed (its rectangle redrawn).
void RemovePickSquare()
{
    HistPageState& s = tool().histPage;
    // The image window may have been closed since the square was drawn, so the handle is tested
    // before use.
    if (s.pickWindow && IsWindow(s.pickWindow) && s.pickSquare.right > s.pickSquare.left) {
        RECT r = s.pickSquare;
        // One pixel more on each side, because the right and bottom edges of a rectangle lie
        // outside the area that is invalidated.
        InflateRect(&r, 1, 1);
        InvalidateRect(s.pickWindow, &r, FALSE);
    }
    // With the state emptied a second call does nothing, so callers need not know whether a square
    // is there.
    s.pickSquare = {};
    s.pickWindow = nullptr;
}

// Whether a point of the active image window (its client coordinates)
// lies inside its client area and outside the sheet's window.
bool OnImageOutsideSheet(HWND page, POINT windowPoint)
{
    return PickPointCounts(ActiveWindow(), windowPoint, page ? GetParent(page) : nullptr);
}

POINT WindowToImage(POINT windowPoint)
{
    // Starts as the window point, which is returned unchanged if the request writes no answer.
    POINT imagePoint = windowPoint;
    PointListRequest r {ActiveWindow(), &imagePoint, &windowPoint, 1};
    pfx::Request(MainWindow(), REQ_POINTS_TO_IMAGE, &r);
    return imagePoint;
}

POINT PointOf(LPARAM lParam)
{
    // The coordinates are signed 16-bit numbers: 0xFFFE is -2. Negative ones occur once the mouse
    // is captured and leaves the page on the left or top.
    return POINT {LONG(int16_t(LOWORD(lParam))), LONG(int16_t(HIWORD(lParam)))};
}

// The image's samples of one pixel as values, `channels` of them.
void PixelValues(int type, const void* row, int x, double* out)
{
    // One pixel of an open row: colour samples lie interleaved, so channel 1 of pixel 5 is sample
    // 3 * 5 + 1 = 16. Types not named are read as one byte per pixel.
    switch (type) {
    case IMC_RGB:
        for (int ch = 0; ch < 3; ++ch)
            out[ch] = static_cast<const uint8_t*>(row)[3 * x + ch];
        break;
    case IMC_RGB36:
    case IMC_RGB48:
        for (int ch = 0; ch < 3; ++ch)
            out[ch] = static_cast<const uint16_t*>(row)[3 * x + ch];
        break;
    case IMC_GRAY12:
    case IMC_GRAY16:
        out[0] = static_cast<const uint16_t*>(row)[x];
        break;
    case IMC_FLOAT:
        out[0] = static_cast<const float*>(row)[x];
        break;
    default:
        out[0] = static_cast<const uint8_t*>(row)[x];
        break;
    }
}

} // namespace

// ---- Operations on the record ----

int RangeMarkerHit(const CSegProp& prop, const HistGeometry& g, int x, int y)
{
    // Answers which part of the range lies under the pointer: 1 the low cursor, 2 the high one, 3
    // the range as a whole, 0 nothing.
    if (prop.currentChannel < 0 || prop.currentChannel > 2)
        return 0;
    if (y < g.frame.top || y > g.baseline())
        return 0;
    int low = prop.cursorLow, high = prop.cursorHigh;
    // Swaps local copies; the record keeps its order.
    if (low > high)
        std::swap(low, high);
    const unsigned n = unsigned(prop.viewLast - prop.viewFirst + 1);
    if (n == 0)
        return 0;
    // Each cursor can be gripped in a band around its line, starting 10 pixels to the left. With
    // x0 = 50, a window of 0 to 255 and low = 100, xl is 140 and x from 141 to 159 hits. For a
    // cursor below the window the unsigned product wraps to a meaningless number, so the
    // visibility flags must be tested along with these values.
    const int xl = g.x0 - 10 + int(256u * unsigned(low - prop.viewFirst) / n);
    // The + 1 puts the high grip behind the last level of the range, so a range of a single level
    // still has two distinct places when zoomed in.
    const int xh = g.x0 - 10 + int(256u * unsigned(high - prop.viewFirst + 1) / n);
    const bool lowVisible = low >= prop.viewFirst && low <= prop.viewLast;
    const bool highVisible = high >= prop.viewFirst && high <= prop.viewLast;
    // The whole range is gripped in the class strip above the plot, between the two cursors. A
    // range that fills the window has no room to move, and the single cursors are tried instead.
    if (lowVisible && highVisible && xl < x && x < xh + 20 && g.frame.top + 2 < y && y < g.frame.top + 10
        && (prop.viewFirst < low || high < prop.viewLast))
        return 3;
    const bool onLow = lowVisible && xl < x && x < xl + 20;
    const bool onHigh = highVisible && xh < x && x < xh + 20;
    // Where both bands overlap the height decides. In a frame from 0 to 112 the border is 56 + 12
    // = 68: above it the high cursor is taken, from there down the low one. Cursors standing on
    // one column can thus still be pulled apart either way.
    if (onLow && onHigh)
        return y < g.frame.top + (g.frame.bottom - g.frame.top) / 2 + 12 ? 2 : 1;
    return onHigh ? 2 : onLow ? 1 : 0;
}

bool DragRangeCursors(CSegProp& prop, POINT pointer, POINT& start, int grip)
{
    // Turns the pointer's way since start into levels and moves the gripped cursor. start moves on
    // when a step is taken, so small movements add up until they make a full level.
    const int dx = int(pointer.x - start.x);
    const int n = prop.viewLast - prop.viewFirst + 1;
    int delta = 0;
    if (n > 256) {
        if (dx == 0)
            return false;
        // With 1024 levels in the window one pixel is 4 levels.
        delta = dx * (n / 256);
    } else {
        // Below one level per pixel: with 32 levels shown, 7 pixels give 224 / 256 = 0 and nothing
        // happens, 8 pixels give 256 / 256 = 1 level.
        delta = n * dx;
        if (std::abs(delta) < 128)
            return false;
        delta /= 256;
    }
    // Returns without touching start, which keeps the pixels travelled so far for the next mouse
    // message.
    if (delta == 0)
        return false;
    const int low = prop.cursorLow, high = prop.cursorHigh;
    // A single cursor stops at the window's edge and at the other cursor, so dragging cannot cross
    // them.
    const int newLow = std::min(std::clamp(low + delta, prop.viewFirst, prop.viewLast), high);
    const int newHigh = std::max(std::clamp(high + delta, prop.viewFirst, prop.viewLast), low);
    switch (grip) {
    case 1:
        prop.cursorLow = newLow;
        break;
    case 2:
        prop.cursorHigh = newHigh;
        break;
    case 3:
        // Moving the whole range keeps its width: a step that would push either end out of the
        // window is refused as a whole instead of being cut.
        if (low + delta < prop.viewFirst || high + delta > prop.viewLast)
            return false;
        prop.cursorLow = low + delta;
        prop.cursorHigh = high + delta;
        break;
    default:
        return false;
    }
    start = pointer;
    // False as well when the cursor was already held at a limit, which saves the caller a redraw.
    return prop.cursorLow != low || prop.cursorHigh != high;
}

DragRange DragLimits(const CSegProp& prop)
{
    // Finds the levels the current class may be dragged over without touching a neighbour. For
    // classes 0 to 50, 100 to 150 and 200 to 255 with the middle one current, the result is 51 to
    // 199.
    DragRange r {prop.viewFirst, prop.viewLast};
    // Ranges of colour images are not kept apart, so there the window is the limit, as it is for a
    // single class.
    if (Colour(prop) || ClassesInUse(prop) < 2)
        return r;
    const int current = CurrentClassIndex(prop);
    int ownLow = 0, ownHigh = 0;
    ClassLevels(prop, current, ownLow, ownHigh);
    for (int k = 0; k < ClassesInUse(prop); ++k) {
        if (k == current)
            continue;
        int cl = 0, ch = 0;
        ClassLevels(prop, k, cl, ch);
        // Of the classes below, the one ending highest wins; of those above, the one starting
        // lowest.
        if (ch < ownLow && ch > r.lower)
            r.lower = ch + 1;
        if (cl > ownHigh && cl < r.upper)
            r.upper = cl - 1;
    }
    return r;
}

RECT ClipDragRect(const CSegProp& prop, int grip, POINT start, const RECT& frame)
{
    // a and b are the free levels to the left and right of the gripped cursor; the end of the
    // function turns them into pixels around the pointer's start.
    const DragRange limits = DragLimits(prop);
    int a = 0, b = 0;
    switch (grip) {
    case 1:
        a = prop.cursorLow - limits.lower;
        b = std::min(limits.upper, prop.cursorHigh) - prop.cursorLow;
        break;
    case 2:
        // The high cursor keeps at least one level above the low cursor or the lower limit,
        // whichever is greater.
        a = prop.cursorHigh - std::max(prop.cursorLow, limits.lower) - 1;
        b = limits.upper - prop.cursorHigh;
        break;
    default:
        // For the whole range the window counts, not the neighbours; AvoidOtherClasses deals with
        // those while the drag runs.
        a = prop.cursorLow - prop.viewFirst;
        b = prop.viewLast - prop.cursorHigh;
        break;
    }
    // A cursor already beyond its limit has no room on that side, not a negative one.
    a = std::max(a, 0);
    b = std::max(b, 0);
    const int n = std::max(prop.viewLast - prop.viewFirst + 1, 1);
    // Everything is in screen coordinates, as start is. With 256 levels shown, start.x = 500, a =
    // 20 and b = 30 the pointer may move from 480 to 530; the right edge is 531 because a clip
    // rectangle leaves its right edge out.
    return RECT {start.x - 256 * a / n, frame.top, start.x + 256 * b / n + 1, frame.bottom};
}

void ClipDragCursor(HWND page, const CSegProp& prop, int grip, POINT start)
{
    // Grip 0 or no page sets the pointer free. A drag has to end with such a call, or the pointer
    // stays shut in the rectangle.
    if (grip == 0 || !page) {
        KsClipCursor(nullptr);
        return;
    }
    // GetWindowRect gives screen coordinates, so no mapping to the page is wanted here.
    RECT frame {};
    if (HWND f = GetDlgItem(page, kIdHistogramFrame))
        GetWindowRect(f, &frame);
    const RECT r = ClipDragRect(prop, grip, start, frame);
    KsClipCursor(&r);
}

bool AvoidOtherClasses(CSegProp& prop)
{
    // Makes the cursors of a single-channel image keep clear of the other classes, by trimming
    // where possible. It changes just the cursors; the class follows through ApplyCursorsToClass.
    if (Colour(prop) || ClassesInUse(prop) < 2)
        return true;
    int lo = std::min(prop.cursorLow, prop.cursorHigh), hi = std::max(prop.cursorLow, prop.cursorHigh);
    lo = std::min(lo, prop.viewLast);
    hi = std::min(hi, prop.viewLast);
    const int current = CurrentClassIndex(prop);
    for (int k = 0; k < ClassesInUse(prop); ++k) {
        if (k == current)
            continue;
        int cl = 0, ch = 0;
        ClassLevels(prop, k, cl, ch);
        // A range wholly inside another class cannot be trimmed. The cursors return to the class's
        // own bounds, and false tells the caller to say so. This is tested for all classes before
        // the first trimming, so a refusal does not depend on their order.
        if (lo >= cl && hi <= ch) {
            CursorsFromChannel(prop);
            MessageBeep(MB_ICONEXCLAMATION);
            return false;
        }
    }
    for (int k = 0; k < ClassesInUse(prop); ++k) {
        if (k == current)
            continue;
        int cl = 0, ch = 0;
        ClassLevels(prop, k, cl, ch);
        // The other class ends inside the range: with a class at 100 to 150, cursors 120 and 200
        // become 151 and 200. A class wholly inside the range has the same effect, so 50 and 200
        // keep the upper part, 151 to 200.
        if (ch < hi && ch >= lo && cl < hi)
            lo = ch + 1;
        // The other class starts inside the range: cursors 50 and 120 against 100 to 150 become 50
        // and 99. The test uses the lower bound as just trimmed above.
        if (lo < cl && hi >= cl && lo < ch)
            hi = cl - 1;
    }
    // From here on the low cursor holds the smaller bound, even if they had been crossed.
    prop.cursorLow = lo;
    prop.cursorHigh = hi;
    return true;
}

int ZoomHistogram(CSegProp& prop, const HistGeometry& g, bool in, int x)
{
    const int limit = LastLevel(prop);
    if (in && prop.histogramZoom < kZoomLimit) {
        // One step in doubles the factor and halves the window, around the clicked column.
        prop.histogramZoom *= 2;
        const int w = (prop.viewLast - prop.viewFirst + 1) / 2;
        const int column = x - g.x0;
        // With the window 0 to 255 and a click on column 128, w is 128 and the start is 128 * 255
        // / 256 - 64 = 63, giving 63 to 190.
        const int first = prop.viewFirst + (column * (prop.viewLast - prop.viewFirst)) / 256 - w / 2;
        // A start below 0 reads as a huge unsigned start: beyond the limit.
        if (first < 0 || first > limit) {
            prop.viewFirst = 0;
            prop.viewLast = w - 1;
        } else if (first + w - 1 > limit) {
            // A window that would run past the scale is moved back, not shortened, so its width
            // stays tied to the zoom factor.
            prop.viewFirst = limit + 1 - w;
            prop.viewLast = limit;
        } else {
            prop.viewFirst = first;
            prop.viewLast = first + w - 1;
        }
    } else if (!in && prop.histogramZoom > 1) {
        prop.histogramZoom /= 2;
        // Zooming out doubles the width and keeps the start while there is room: with 256 levels,
        // 100 to 163 becomes 100 to 227. Otherwise the window is set against the end of the scale:
        // 63 to 190 becomes 0 to 255.
        const int w = 2 * (prop.viewLast - prop.viewFirst + 1);
        if (prop.viewFirst + w < prop.levels - 1) {
            prop.viewLast = prop.viewFirst + w - 1;
        } else {
            prop.viewLast = prop.levels - 1;
            prop.viewFirst = prop.levels - w;
        }
    }
    // Done for a step that changed nothing too; the bar is then simply built once more.
    InvalidateColorBar();
    Redraw(tool().histPage.page);
    return prop.histogramZoom;
}

int ZoomThird(const HistGeometry& g, int x, int y)
{
    // Zero means the pointer is off the plot. The page treats the three thirds alike, as places
    // where a click zooms.
    if (x < g.x0 || x > g.x0 + 256 || y < g.plotTop() || y > g.barTop())
        return 0;
    const int column = x - g.x0;
    // Columns 0 to 85, 86 to 170 and 171 to 256.
    return column < 86 ? 1 : column < 171 ? 2 : 3;
}

int ClassAtPoint(const CSegProp& prop, const HistGeometry& g, int x, int y)
{
    // Finds a class to switch to; -1 covers a point off the plot, a level in no class and the
    // class that is already current.
    if (x < g.x0 || x > g.x0 + 256 || y < g.frame.top || y > g.baseline())
        return -1;
    // With 1024 levels shown, column 100 is level viewFirst + 400.
    const int level = prop.viewFirst + ((prop.viewLast - prop.viewFirst + 1) * (x - g.x0)) / 256;
    for (int k = 0; k < ClassesInUse(prop); ++k) {
        int cl = 0, ch = 0;
        ClassLevels(prop, k, cl, ch);
        // The bounds themselves do not count here, unlike in the class strip's colouring.
        if (cl < level && level < ch)
            return k == prop.currentClass ? -1 : k;
    }
    return -1;
}

int ChannelAtPoint(const CSegProp& prop, const HistGeometry& g, int x, int y)
{
    if (x < g.x0 || x > g.x0 + 256 || y < g.barTop() || y > int(g.frame.bottom) - 3)
        return -1;
    // The same bands as the colour bar: rows -18 to -14 from the frame's bottom are channel 0, -13
    // to -9 channel 1 and -8 to -3 channel 2.
    const int channel = y < int(g.frame.bottom) - 13 ? 0 : y < int(g.frame.bottom) - 8 ? 1 : 2;
    return channel == prop.currentChannel ? -1 : channel;
}

void SelectHistogramClass(int index, CSegProp& prop, HWND page)
{
    // Repaired before the selection, so the steps that follow find a channel they can index with.
    if (prop.currentChannel < 0 || prop.currentChannel > 2)
        prop.currentChannel = 0;
    SelectClass(prop, index);
    // Undo refers to an edit of the class that was selected before.
    if (page)
        EnableItem(page, kIdUndo, false);
}

bool ApplyCursorsOnPage(HWND page, CSegProp& prop)
{
    // When the cursors are refused the edits keep their contents, and the caller decides what to
    // show. A null page is fine: the record changes and nothing is displayed.
    if (!ApplyCursorsToClass(prop))
        return false;
    ShowBounds(page, prop);
    return true;
}

void SelectHistogramChannel(CSegProp& prop, int channel, HWND page)
{
    // Choosing the current channel again does nothing at all, not even a record entry.
    if (channel < 0 || channel > 2 || channel == prop.currentChannel)
        return;
    // The cursors are the old channel's bounds.
    ApplyCursorsToClass(prop);
    // The order is essential: the old channel's cursors are stored first, then the channel
    // changes, then the cursors are loaded from the new one. Switching earlier would write the old
    // cursors into the new channel's bounds.
    prop.currentChannel = channel;
    CursorsFromChannel(prop);
    ApplyCursorsOnPage(page, prop);
    Redraw(page);
    RecordAttribute("CHANNEL", channel);
}

// One click with two meanings: on single-channel images it selects the class under the pointer, on
// colour images the channel whose band of the bar was hit.
void HistogramClick(HWND page, CSegProp& prop, int x, int y)
{
    const HistGeometry& g = tool().histPage.geometry;
    if (!Colour(prop)) {
        // With one class there is nothing to choose between.
        if (ClassesInUse(prop) < 2)
            return;
        const POINT p {x, y};
        if (!PtInRect(&g.frame, p))
            return;
        const int k = ClassAtPoint(prop, g, x, y);
        if (k < 0)
            return;
        if (page)
            SendDlgItemMessage(page, kIdClassList, CB_SETCURSEL, WPARAM(k), 0);
        SelectHistogramClass(k, prop, page);
        ApplyCursorsOnPage(page, prop);
        RedrawHistogram(page);
        RedrawItem(page, kIdClassColour);
        UpdatePreview(prop);
        return;
    }
    const int channel = ChannelAtPoint(prop, g, x, y);
    if (channel >= 0)
        SelectHistogramChannel(prop, channel, page);
}

bool UndoRangeEdit(HWND page, CSegProp& prop)
{
    // One step is kept, and it is used up below, so a second Undo does nothing.
    if (!prop.rangeEdited)
        return false;
    CSegClass& c = CurrentClass(prop);
    // All three channels return, since a pick from the image may have changed every one of them.
    std::memcpy(c.low, prop.savedLow, sizeof c.low);
    std::memcpy(c.high, prop.savedHigh, sizeof c.high);
    c.defined = prop.savedDefined;
    prop.rangeEdited = 0;
    if (page)
        EnableItem(page, kIdUndo, false);
    // Loaded from the restored bounds before ApplyCursorsOnPage, which writes the cursors back
    // into the class and would otherwise bring the undone range back.
    CursorsFromChannel(prop);
    const int defined = c.defined;
    ApplyCursorsOnPage(page, prop);
    c.defined = defined; // the undone state, not the cursors', says whether it is set
    Redraw(page);
    UpdatePreview(prop);
    return true;
}

bool PickRangeFromImage(CSegProp& prop, POINT imagePoint, bool* refusedOverlap)
{
    if (refusedOverlap)
        *refusedOverlap = false;
    // Widens the current class to take in the levels found in a square of pixels. The levels are
    // marked in a table, those of other classes are struck out, and the lowest and highest mark
    // become the new bounds. Failures up to the overlap test leave the record's classes as they
    // were.
    if (prop.image < 0 || prop.levels <= 0 || prop.channels <= 0)
        return false;
    RECT whole {};
    if (CorImgControl(prop.image, COR_CTL_RECT, 0, 0, &whole) != 0)
        return false;
    // Size 5 reaches 2 pixels each way and covers 5 by 5; size 1 reaches 0 and covers one pixel.
    // Both edges of the square belong to it.
    const int half = std::max(prop.cursorSize, 1) / 2;
    RECT square {imagePoint.x - half, imagePoint.y - half, imagePoint.x + half, imagePoint.y + half};
    // Near the border the square is cut to the image; one that lies wholly outside ends up
    // reversed and is refused below.
    square.left = std::max(square.left, whole.left);
    square.top = std::max(square.top, whole.top);
    square.right = std::min(square.right, whole.right);
    square.bottom = std::min(square.bottom, whole.bottom);
    if (square.left > square.right || square.top > square.bottom)
        return false;
    const bool colour = Colour(prop);
    // In the HSI model the bounds are HSI levels, so the samples have to come from the HSI copy,
    // not from the image itself.
    const CORIMG source = colour && prop.colorModel == SEG_MODEL_HSI ? HsiImageOf(prop) : prop.image;
    if (source < 0)
        return false;
    const int channels = colour ? 3 : 1;
    const int levels = prop.levels;
    std::vector<uint8_t> marks;
    try {
        // One byte per level and channel. Deep images make the table large, hence the refusal when
        // memory runs out.
        marks.assign(size_t(levels) * size_t(channels), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    CSegClass& c = CurrentClass(prop);
    // The present bounds are marked too, so a pick extends a class that has been set: 100 to 120
    // plus pixels of 90 and 130 gives 90 to 130. An unset class takes its range from the pixels
    // alone.
    if (c.defined)
        for (int ch = 0; ch < channels; ++ch) {
            marks[size_t(ch) * size_t(levels) + size_t(LevelOf(prop, c.low[ch]))] = 1;
            marks[size_t(ch) * size_t(levels) + size_t(LevelOf(prop, c.high[ch]))] = 1;
        }
    CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, &square);
    if (!area)
        return false;
    const int type = TypeOf(source);
    const int width = int(square.right - square.left + 1), height = int(square.bottom - square.top + 1);
    bool read = true;
    for (int y = 0; y < height && read; ++y) {
        const void* row = CorImgGetRowPtr(area, y);
        if (!row) {
            read = false;
            break;
        }
        for (int x = 0; x < width; ++x) {
            double values[3] = {};
            PixelValues(type, row, x, values);
            for (int ch = 0; ch < channels; ++ch)
                marks[size_t(ch) * size_t(levels) + size_t(LevelOf(prop, float(values[ch])))] = 1;
        }
    }
    CorImgCloseArea(area);
    // Marks from a partly read square are dropped, since they would give a range that is too
    // small.
    if (!read)
        return false;
    const int current = CurrentClassIndex(prop);
    if (!colour)
        for (int k = 0; k < ClassesInUse(prop); ++k) {
            if (k == current)
                continue;
            int cl = 0, chigh = 0;
            ClassLevels(prop, k, cl, chigh);
            // Levels that belong to another class cannot be taken. fill stops before its end
            // iterator, so the + 1 includes the class's upper bound. ClassLevels clamps both
            // bounds into the table.
            std::fill(marks.begin() + cl, marks.begin() + chigh + 1, uint8_t(0));
        }
    int minimum[3] = {}, maximum[3] = {};
    bool anyMarked = false;
    for (int ch = 0; ch < channels; ++ch) {
        const auto begin = marks.begin() + ptrdiff_t(ch) * levels, end = begin + levels;
        const auto first = std::find(begin, end, uint8_t(1));
        if (first == end)
            continue;
        anyMarked = true;
        minimum[ch] = int(first - begin);
        // base() of a reverse iterator points one past the element found; the - 1 leads back to
        // the last marked level.
        maximum[ch]
            = int(std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(begin), uint8_t(1)).base()
                  - begin)
            - 1;
    }
    // Nothing left to take (every pixel lies in other classes): no change,
    // rather than a range at level 0.
    if (!anyMarked)
        return false;
    // Striking out marks does not stop the span from reaching across a class: marks at 40 and 200
    // around a class of 100 to 150. Such a pick is refused, and the flag lets the page say why.
    if (!colour && OverlapsOtherClass(prop, ValueOf(prop, minimum[0]), ValueOf(prop, maximum[0]), current)) {
        if (refusedOverlap)
            *refusedOverlap = true;
        return false;
    }
    bool changed = false;
    for (int ch = 0; ch < 3; ++ch) {
        // Saved before the bounds change; these are the values UndoRangeEdit restores.
        prop.savedLow[ch] = c.low[ch];
        prop.savedHigh[ch] = c.high[ch];
    }
    prop.savedDefined = c.defined;
    for (int ch = 0; ch < channels; ++ch) {
        // Compared as levels, so a bound that already falls on the right level keeps its exact
        // value instead of being replaced by the level's.
        if (ValueToLevel(prop, c.low[ch]) != minimum[ch]) {
            c.low[ch] = ValueOf(prop, minimum[ch]);
            changed = true;
        }
        if (ValueToLevel(prop, c.high[ch]) != maximum[ch]) {
            c.high[ch] = ValueOf(prop, maximum[ch]);
            changed = true;
        }
    }
    if (changed) {
        // Undo is offered for a real change; a pick inside the range leaves the flag alone.
        prop.rangeEdited = 1;
        CursorsFromChannel(prop);
        c.defined = 1;
    }
    return changed;
}

// ---- The page ----

namespace {

class HistogramPage : public appfw::PropertyPage {
public:
    HistogramPage()
        : appfw::PropertyPage(&kTemplate, Module())
    {
    }

    bool onInitDialog() override
    {
        // State left by an earlier page is cleared first.
        HistPageState& s = tool().histPage;
        s.page = m_hwnd;
        s.grip = 0;
        s.dragging = false;
        s.zoomThird = 0;
        s.editingName = false;
        RECT frame {};
        if (HWND f = item(kIdHistogramFrame)) {
            GetWindowRect(f, &frame);
            // From screen to page coordinates. Painting and hit testing both rely on this
            // geometry, so it has to be known before initPage triggers either.
            MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&frame), 2);
        }
        s.geometry = GeometryOf(frame);
        if (CSegProp* prop = PageProp())
            initPage(*prop);
        return true;
    }

    bool onSetActive() override
    {
        CSegProp* prop = PageProp();
        if (!prop)
            return true;
        // The controls are filled again from the record, because it may have changed or belong to
        // another image since the page was last shown.
        FillClassCombo(m_hwnd, *prop);
        SetPreviewCombos(m_hwnd, prop->previewMode, prop->previewRange);
        FillCursorSizeCombo(m_hwnd, prop->cursorSize);
        SelectHistogramClass(prop->currentClass, *prop, m_hwnd);
        ApplyCursorsOnPage(m_hwnd, *prop);
        // The model is unchanged here, so this refreshes the channel labels and redraws without
        // converting anything.
        if (Colour(*prop))
            SwitchModelOnPage(m_hwnd, *prop, prop->colorModel, false);
        SelectHistogramChannel(*prop, prop->currentChannel, m_hwnd);
        HideActiveMask();
        SetDisplayPalette(nullptr, prop->image);
        UpdatePreview(*prop);
        RedrawActiveWindow();
        prop->tabPage = SEG_PAGE_HISTOGRAM;
        prop->activeTool = 0;
        return true;
    }

    bool onKillActive() override
    {
        if (CSegProp* prop = PageProp())
            prop->activeTool = 0;
        // Other pages must not receive picks meant for this one, so the slot is released and the
        // box emptied.
        ArmPickSlot(m_hwnd, 0);
        DrawPickBox(m_hwnd, -1, POINT {}, 0, true);
        return true;
    }

    void onReset() override { }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Handled ahead of the record lookup: a drag, the square and the bitmap have to be cleaned
        // up even when no image is active any more.
        if (msg == WM_DESTROY) {
            destroyed();
            return appfw::PropertyPage::windowProc(msg, wParam, lParam);
        }
        if (msg == WM_INITDIALOG || msg == WM_NOTIFY)
            return appfw::PropertyPage::windowProc(msg, wParam, lParam);
        CSegProp* prop = PageProp();
        if (!prop) {
            // Without a record these messages have nothing to act on and end here; the rest goes
            // to the base class.
            if (msg == WM_COMMAND || msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP
                || (msg >= kMsgPickAdd && msg <= kMsgPickPress))
                return 0;
            return appfw::PropertyPage::windowProc(msg, wParam, lParam);
        }
        switch (msg) {
        case WM_COMMAND:
            command(*prop, LOWORD(wParam), HIWORD(wParam), lParam);
            return 0;
        case WM_PAINT:
            PaintHistogramPage(m_hwnd, *prop, tool().histPage.geometry);
            // PaintHistogramPage returns early if it gets no context. The update region would then
            // stay, and Windows would send WM_PAINT again without end.
            ValidateRect(m_hwnd, nullptr);
            return 0;
        case WM_DRAWITEM:
            DrawSegButton(m_hwnd, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), prop);
            return TRUE;
        case WM_MOUSEMOVE:
            mouseMove(*prop, PointOf(lParam));
            return 0;
        case WM_SETCURSOR:
            // TRUE stops further processing, which would set the class cursor over the one just
            // chosen.
            if (setCursor())
                return TRUE;
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            // Shift turns the zoom cursor from in to out while the mouse rests, so the keys have
            // to update it as well.
            if (tool().histPage.zoomThird != 0)
                ShowZoomCursor(GetKeyState(VK_SHIFT) < 0);
            break;
        case WM_LBUTTONDOWN:
            buttonDown(*prop, PointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            buttonUp(*prop, wParam, PointOf(lParam));
            return 0;
        // Windows sends this message instead of the second press. Off the zoom area it counts as a
        // click; on it the following release does the zooming.
        case WM_LBUTTONDBLCLK: {
            const POINT p = PointOf(lParam);
            if (ZoomThird(tool().histPage.geometry, int(p.x), int(p.y)) == 0)
                HistogramClick(m_hwnd, *prop, int(p.x), int(p.y));
            return 0;
        }
        case WM_VSCROLL:
            // The message also comes from other scroll bars; just the vertical scale is handled
            // here.
            if (reinterpret_cast<HWND>(lParam) == item(kIdHistogramScale)) {
                scroll(LOWORD(wParam), int(int16_t(HIWORD(wParam))));
                return 0;
            }
            break;
        case WM_PALETTECHANGED:
            RedrawHistogram(m_hwnd);
            break;
        // The four pick messages carry points of the image window, not of the page.
        case kMsgPickAdd:
            pickFromImage(*prop, PointOf(lParam));
            return 0;
        case kMsgPickMove:
            showPickSquare(*prop, PointOf(lParam));
            return 0;
        case kMsgPickLeave:
            RemovePickSquare();
            DrawPickBox(m_hwnd, -1, POINT {}, 0, true);
            return 0;
        case kMsgPickPress:
            imageButtonDown(*prop);
            return 0;
        default:
            break;
        }
        return appfw::PropertyPage::windowProc(msg, wParam, lParam);
    }

private:
    void initPage(CSegProp& prop)
    {
        prop.currentChannel = 0;
        prop.rangeEdited = 0;
        prop.histogramZoom = 1;
        EnableItem(m_hwnd, kIdUndo, false);
        FillList(m_hwnd, kIdPreviewRange, {49, 50, 73});
        FillList(m_hwnd, kIdPreviewMode, {51, 52, 53, 54, 55, 56, 57, 58});
        SetPreviewCombos(m_hwnd, prop.previewMode, prop.previewRange);
        // A record with an impossible count or current class is brought into range before the
        // lists and cursors use it.
        if (prop.classCount < 1 || prop.classCount > SEG_MAX_CLASSES)
            prop.classCount = 1;
        if (prop.currentClass < 0 || prop.currentClass >= prop.classCount)
            prop.currentClass = 0;
        prop.viewFirst = 0;
        prop.viewLast = LastLevel(prop);
        // The cursors must match the class before ApplyCursorsOnPage further down writes them
        // back.
        CursorsFromChannel(prop);
        const int colourItems[]
            = {kIdColorModel, kIdChannel0, kIdChannel0 + 1, kIdChannel0 + 2, kIdShowAllChannels, kIdInvert};
        if (Colour(prop)) {
            SendDlgItemMessage(m_hwnd, kIdColorModel, CB_RESETCONTENT, 0, 0);
            SendDlgItemMessage(m_hwnd, kIdColorModel, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("RGB"));
            SendDlgItemMessage(m_hwnd, kIdColorModel, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("HSI"));
            // Anything but HSI is taken as RGB. The list was filled in the order RGB, HSI, and the
            // model code serves as its index.
            const int model = prop.colorModel == SEG_MODEL_HSI ? SEG_MODEL_HSI : SEG_MODEL_RGB;
            SendDlgItemMessage(m_hwnd, kIdColorModel, CB_SETCURSEL, WPARAM(model), 0);
            // Switched again so that the HSI copy exists when it is needed.
            prop.colorModel = -1;
            SwitchModelOnPage(m_hwnd, prop, model, false);
            check(kIdShowAllChannels, prop.showAllChannels != 0);
            RedrawItem(m_hwnd, kIdInvert);
        } else {
            // Images without colour have no model, channels or inversion to choose.
            for (int id : colourItems)
                if (HWND h = item(id))
                    ShowWindow(h, SW_HIDE);
        }
        FillCursorSizeCombo(m_hwnd, prop.cursorSize);
        // Position 0 is the unmagnified curve; DrawHistogram adds 1 to get its factor.
        SendDlgItemMessage(m_hwnd, kIdHistogramScale, SBM_SETRANGE, 0, 50);
        SendDlgItemMessage(m_hwnd, kIdHistogramScale, SBM_SETPOS, 0, TRUE);
        // One character less than the name field, for the terminating null.
        SendDlgItemMessage(m_hwnd, kIdClassList, CB_LIMITTEXT, SEG_NAME_CHARS - 1, 0);
        const double first = ValueOf(prop, 0), last = ValueOf(prop, LastLevel(prop));
        // The value distance of one level, so each step of the spin button moves the bound by one
        // level.
        const double step = double(LevelToValue(prop, 1) - LevelToValue(prop, 0));
        for (int id : {kIdLowEdit, kIdHighEdit}) {
            SetEditDouble(m_hwnd, id, kEditSetMin, first);
            SetEditDouble(m_hwnd, id, kEditSetMax, last);
            SetEditDouble(m_hwnd, id, kEditSetStep, step);
        }
        ApplyCursorsOnPage(m_hwnd, prop);
        SelectHistogramClass(prop.currentClass, prop, m_hwnd);
        FillClassCombo(m_hwnd, prop);
        UpdatePreview(prop);
        InvalidateColorBar();
        RestoreSheetPlacement(m_hwnd);
        EnableItem(m_hwnd, kIdColourImage, tool().toolCode != kCountingCode);
    }

    void destroyed()
    {
        HistPageState& s = tool().histPage;
        // If the page goes in the middle of a drag, the pointer would otherwise stay confined and
        // the mouse captured.
        if (s.dragging) {
            ClipDragCursor(nullptr, CSegProp {}, 0, POINT {});
            ReleaseCapture();
        }
        s.dragging = false;
        s.grip = 0;
        RemovePickSquare();
        DropColorBar();
        RedrawActiveWindow();
        if (CSegProp* prop = PageProp())
            prop->activeTool = 0;
        // A newer page may have entered itself already; its handle must not be wiped.
        if (s.page == m_hwnd)
            s.page = nullptr;
    }

    // ---- Commands ----

    void command(CSegProp& prop, int id, int code, LPARAM lParam)
    {
        switch (id) {
        case kIdColorModel:
            if (code == CBN_SELCHANGE)
                colourModel(prop);
            break;
        case kIdChannel0:
        case kIdChannel0 + 1:
        case kIdChannel0 + 2:
            SelectHistogramChannel(prop, id - kIdChannel0, m_hwnd);
            break;
        case kIdLowEdit:
        case kIdHighEdit:
            // Reacts when the spin button is let go or the entry ends, not to each keystroke.
            if (code == kEditSpinReleased || code == kEditEnd)
                typedBound(prop, id == kIdLowEdit);
            break;
        case kIdNewClass:
            newClass(prop, reinterpret_cast<const char*>(lParam));
            break;
        // For example, 0x10002 shifts down to 1 and so names class 2.
        case kIdDeleteClass:
            // VtSegDelete passes 0x10000 + the class; a click the button's window.
            deleteClass(prop, (uint64_t(lParam) >> 16) == 1 ? int(LOWORD(lParam)) : prop.currentClass);
            break;
        case kIdResetClass:
            resetClass(prop);
            break;
        case kIdCursorSize:
            if (code == CBN_SELCHANGE)
                CursorSizeChosen(m_hwnd, prop);
            break;
        case kIdResetAll:
            resetAll(prop);
            break;
        case kIdPreviewRange:
        case kIdPreviewMode:
            if (code == CBN_SELCHANGE)
                PreviewChosen(m_hwnd, prop, id, &UpdatePreview);
            break;
        case kIdClassList:
            classList(prop, code);
            break;
        // Brings the page back in line with a record that was changed from outside: the zoom is
        // dropped and the lists, cursors and bar are made anew.
        case kIdRefresh:
            prop.histogramZoom = 1;
            prop.viewFirst = 0;
            prop.viewLast = LastLevel(prop);
            FillClassCombo(m_hwnd, prop);
            SetPreviewCombos(m_hwnd, prop.previewMode, prop.previewRange);
            SelectHistogramClass(prop.currentClass, prop, m_hwnd);
            ApplyCursorsOnPage(m_hwnd, prop);
            prop.activeTool = 0;
            InvalidateColorBar();
            Redraw(m_hwnd);
            break;
        case kIdClassColour:
            if (ChooseClassColor(m_hwnd, prop, kIdClassColour)) {
                Redraw(m_hwnd);
                UpdatePreview(prop);
                RecordPreview(prop);
            }
            break;
        case kIdPick:
            pickTool(prop);
            break;
        case kIdUndo:
            UndoRangeEdit(m_hwnd, prop);
            break;
        case kIdShowAllChannels:
            // Just marks the page; the painting comes with a later message, when the flag set on
            // the next line is in place.
            Redraw(m_hwnd);
            prop.showAllChannels = isChecked(kIdShowAllChannels) ? 1 : 0;
            RecordAttribute("CHANNEL", prop.showAllChannels ? 4 : 5);
            break;
        case kIdColourImage:
            CreateSegMask(prop, 0, prop.currentClass, 1);
            Record("VtSegCreateMask(6, 0, " + std::to_string(prop.currentClass) + ")");
            break;
        case kIdInvert: {
            CSegClass& c = CurrentClass(prop);
            c.invert = c.invert ? 0 : 1;
            RedrawItem(m_hwnd, kIdInvert);
            RecordAttribute("INVERT", c.invert ? 6 : 7);
            UpdatePreview(prop);
            break;
        }
        default:
            break;
        }
    }

    void colourModel(CSegProp& prop)
    {
        // The list index doubles as the model code, which is why it can be compared with the
        // record directly.
        const int selected = ListSelection(m_hwnd, kIdColorModel);
        if (selected < 0 || selected == prop.colorModel)
            return;
        const int answer = pfx::Message(MainWindow(), m_hwnd, Caption(), PageText(15), MB_YESNO | MB_ICONEXCLAMATION);
        if (answer != IDYES) {
            // The list already shows the refused choice and has to be set back by hand.
            SendDlgItemMessage(m_hwnd, kIdColorModel, CB_SETCURSEL, WPARAM(prop.colorModel), 0);
            return;
        }
        SwitchModelOnPage(m_hwnd, prop, selected, true);
        Record(selected == SEG_MODEL_HSI ? "VtSegSetAttr(COLORMODEL, CM_HSI)" : "VtSegSetAttr(COLORMODEL, CM_RGB)");
    }

    // A typed bound passes through the cursors: it is set there, trimmed against the other
    // classes, checked once more and only then written to the class. Until that point a refusal
    // can be undone by reloading the cursors.
    void typedBound(CSegProp& prop, bool low)
    {
        CSegClass& c = CurrentClass(prop);
        const int ch = Channel(prop);
        const int id = low ? kIdLowEdit : kIdHighEdit;
        const int level = LevelOf(prop, float(EditValue(m_hwnd, id)));
        (low ? prop.cursorLow : prop.cursorHigh) = level;
        if (!AvoidOtherClasses(prop)) {
            // The range would lie inside another class: the edits show the
            // class's bounds again and the page says why.
            SayRangeStatus(m_hwnd, kTextOverlap);
            ShowBounds(m_hwnd, prop);
            return;
        }
        // A low bound typed above the high one is accepted; the two simply change places.
        const int from = std::min(prop.cursorLow, prop.cursorHigh), to = std::max(prop.cursorLow, prop.cursorHigh);
        // Trimming goes through the classes one by one; whatever still overlaps one of them
        // afterwards is refused here.
        if (OverlapsOtherClass(prop, ValueOf(prop, from), ValueOf(prop, to), CurrentClassIndex(prop))) {
            SayRangeStatus(m_hwnd, kTextOverlap);
            MessageBeep(MB_ICONEXCLAMATION);
            CursorsFromChannel(prop);
            ShowBounds(m_hwnd, prop);
            return;
        }
        SayRangeStatus(m_hwnd, "");
        // The state before this edit, taken before the bounds are overwritten, so that Undo leads
        // back to it.
        for (int k = 0; k < 3; ++k) {
            prop.savedLow[k] = c.low[k];
            prop.savedHigh[k] = c.high[k];
        }
        prop.savedDefined = c.defined;
        prop.rangeEdited = 1;
        // The other channels keep their bounds; just the one shown in the edits changes.
        c.low[ch] = ValueOf(prop, from);
        c.high[ch] = ValueOf(prop, to);
        c.defined = 1;
        EnableItem(m_hwnd, kIdUndo, true);
        ShowBounds(m_hwnd, prop);
        UpdatePreview(prop);
        RedrawHistogram(m_hwnd);
        // Recorded at the end, when the class holds its new bounds.
        RecordRange(prop, ch);
        RecordPreview(prop);
    }

    void newClass(CSegProp& prop, const char* name)
    {
        std::string why;
        // A refused class leaves list and selection as they are.
        if (!AddClass(prop, name, &why)) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        // New classes are added at the end, so the last index is the one just made. The selection
        // is changed before the list is filled, which shows the current class.
        SelectHistogramClass(prop.classCount - 1, prop, m_hwnd);
        FillClassCombo(m_hwnd, prop);
        ApplyCursorsOnPage(m_hwnd, prop);
        // Leaves a new colour class unset, so the first pick starts from the picked pixels alone
        // and does not mix in the starting bounds.
        if (Colour(prop))
            CurrentClass(prop).defined = 0;
        SelectHistogramChannel(prop, 0, m_hwnd);
        UpdatePreview(prop);
        Redraw(m_hwnd);
        RecordPreview(prop);
        // Resetting a class is offered while a single-channel image has just one class;
        // PaintHistogramPage and deleteClass keep to the same rule.
        if (!Colour(prop) && prop.classCount > 1)
            EnableItem(m_hwnd, kIdResetClass, false);
    }

    void deleteClass(CSegProp& prop, int index)
    {
        if (!DeleteClass(prop, index)) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        // After the removal the record's current class may be another one, so selection, list and
        // cursors are loaded again.
        SelectHistogramClass(prop.currentClass, prop, m_hwnd);
        FillClassCombo(m_hwnd, prop);
        ApplyCursorsOnPage(m_hwnd, prop);
        SelectHistogramChannel(prop, 0, m_hwnd);
        UpdatePreview(prop);
        Redraw(m_hwnd);
        RecordPreview(prop);
        if (!Colour(prop) && prop.classCount == 1)
            EnableItem(m_hwnd, kIdResetClass, true);
    }

    void resetClass(CSegProp& prop)
    {
        if (!Colour(prop)) {
            // Every level taken by other classes: said, and the range kept.
            CSegProp probe = prop;
            // The search runs on a copy, so whatever it writes there does not reach the record if
            // no free range is found.
            if (!FindFreeGreyRange(probe, CurrentClassIndex(probe))) {
                Warn(kTextGreyScaleTaken);
                return;
            }
        }
        ResetCurrentClass(prop);
        EnableItem(m_hwnd, kIdUndo, false);
        ApplyCursorsOnPage(m_hwnd, prop);
        SayRangeStatus(m_hwnd, "");
        UpdatePreview(prop);
        Redraw(m_hwnd);
        Record("VtSegReset()");
        RecordPreview(prop);
    }

    void resetAll(CSegProp& prop)
    {
        // From the last class down, so a removal does not shift the indexes still to come. Class 0
        // stays and is reset below.
        for (int k = prop.classCount - 1; k >= 1; --k)
            DeleteClass(prop, k);
        SelectHistogramClass(prop.currentClass, prop, m_hwnd);
        FillClassCombo(m_hwnd, prop);
        ApplyCursorsOnPage(m_hwnd, prop);
        SelectHistogramChannel(prop, 0, m_hwnd);
        const CORIMG image = ActiveImage();
        // The removal above stands even when it ends here for lack of an image with levels.
        if (image < 0 || TypeOf(image) == IMC_BILEVEL)
            return;
        // Ties the record to the active image before the levels and values below are worked out
        // from it.
        prop.image = image;
        prop.imageType = TypeOf(image);
        ResetClasses(prop);
        prop.histogramZoom = 1;
        // Without an automatic threshold the whole scale, as VtSegSetRange(-1, ...) does.
        double pair[2] = {ValueOf(prop, 0), ValueOf(prop, LastLevel(prop))};
        double threshold = 0.0;
        // A threshold gives the range from 0 to the threshold, converted to the image's own
        // values.
        if (AutoThreshold(image, threshold)) {
            pair[0] = 0.0;
            pair[1] = threshold;
            ScaleToImageValues(image, pair, 1);
        }
        CSegClass& c = CurrentClass(prop);
        // In HSI channel 0 is the hue, where a brightness threshold says nothing; it gets the
        // whole scale, while saturation and intensity take the pair.
        const bool hsi = Colour(prop) && prop.colorModel == SEG_MODEL_HSI;
        c.low[0] = hsi ? ValueOf(prop, 0) : float(pair[0]);
        c.high[0] = hsi ? ValueOf(prop, LastLevel(prop)) : float(pair[1]);
        for (int ch = 1; ch < 3; ++ch) {
            c.low[ch] = float(pair[0]);
            c.high[ch] = float(pair[1]);
        }
        prop.viewFirst = 0;
        prop.viewLast = LastLevel(prop);
        // The new bounds go into the cursors first, as ApplyCursorsOnPage copies the cursors back
        // into the class.
        CursorsFromChannel(prop);
        ApplyCursorsOnPage(m_hwnd, prop);
        c.defined = 1;
        SayRangeStatus(m_hwnd, "");
        UpdatePreview(prop);
        Redraw(m_hwnd);
        InvalidateColorBar();
        Record("VtSegSetRange(-1, 0, 0)");
        RecordPreview(prop);
        if (!Colour(prop) && prop.classCount == 1)
            EnableItem(m_hwnd, kIdResetClass, true);
    }

    void classList(CSegProp& prop, int code)
    {
        HistPageState& s = tool().histPage;
        if (!ClassListNoticeEnds(s.editingName, code))
            return;
        // A name typed into the list is taken over when the notice ends the editing. This path
        // returns before the selection code, so one notice cannot rename and select at once.
        if (s.editingName) {
            s.editingName = false;
            char name[SEG_NAME_CHARS] = {};
            GetDlgItemText(m_hwnd, kIdClassList, name, sizeof name);
            // An empty name ends the editing and keeps the old one.
            if (!name[0])
                return;
            // Renames the class that is current, so this has to happen before any change of
            // selection.
            CopyClassName(CurrentClass(prop).name, name);
            FillClassCombo(m_hwnd, prop);
            if (code == CBN_KILLFOCUS)
                SendDlgItemMessage(m_hwnd, kIdClassList, CB_SETCURSEL, WPARAM(prop.currentClass), 0);
            Record("VtSegRename(" + std::to_string(prop.currentClass) + ", \"" + CurrentClass(prop).name + "\")");
            return;
        }
        if (code != CBN_SELCHANGE)
            return;
        int selected = ListSelection(m_hwnd, kIdClassList);
        // An index the record does not have falls back to the current class.
        if (selected < 0 || selected >= prop.classCount)
            selected = prop.currentClass;
        SelectHistogramClass(selected, prop, m_hwnd);
        ApplyCursorsOnPage(m_hwnd, prop);
        SelectHistogramChannel(prop, 0, m_hwnd);
        UpdatePreview(prop);
        Redraw(m_hwnd);
        RedrawItem(m_hwnd, kIdClassColour);
        RecordAttribute("SETCURSEL", prop.currentClass);
    }

    void pickTool(CSegProp& prop)
    {
        DrawPickBox(m_hwnd, -1, POINT {}, 0, true);
        RedrawItem(m_hwnd, kIdPick);
        // The button is a switch: pressed again it gives the slot back, removes the square and
        // repaints the histogram, which also clears the pixel ticks from the bar.
        if (prop.activeTool == kPickTool) {
            prop.activeTool = 0;
            ArmPickSlot(m_hwnd, 0);
            RemovePickSquare();
            RedrawHistogram(m_hwnd);
        } else {
            prop.activeTool = kPickTool;
            ArmPickSlot(m_hwnd, 1);
            if (tool().pickSlot >= 0)
                pfx::Request(MainWindow(), REQ_SET_ACTIVE_SLOT, tool().pickSlot);
        }
    }

    // ---- The mouse over the page ----

    void mouseMove(CSegProp& prop, POINT p)
    {
        HistPageState& s = tool().histPage;
        // While a drag runs the grip is kept, even if the pointer leaves the marker; testing again
        // would let go of the cursor.
        if (!s.dragging)
            s.grip = RangeMarkerHit(prop, s.geometry, int(p.x), int(p.y));
        if (s.dragging && s.grip) {
            if (DragRangeCursors(prop, p, s.dragStart, s.grip)) {
                CurrentClass(prop).defined = 1;
                // Single-channel images apply the cursors at each step, so the preview follows the
                // drag. Colour images just move the lines and apply them when the button is
                // released.
                if (!Colour(prop)) {
                    if (!AvoidOtherClasses(prop))
                        SayRangeStatus(m_hwnd, kTextOverlap);
                    else if (ApplyCursorsOnPage(m_hwnd, prop))
                        UpdatePreview(prop);
                }
                RedrawHistogram(m_hwnd);
            }
        } else if (!s.dragging) {
            s.zoomThird = ZoomThird(s.geometry, int(p.x), int(p.y));
        }
        // The pointer is over the page again, so the square on the image and the magnified box are
        // out of date.
        if (prop.activeTool == kPickTool && s.pickWindow) {
            RemovePickSquare();
            DrawPickBox(m_hwnd, -1, POINT {}, 0, true);
        }
    }

    bool setCursor()
    {
        const HistPageState& s = tool().histPage;
        // Gripping comes before zooming, as the markers lie within the zoom area.
        if (s.grip || s.dragging) {
            SetCursor(CursorOr(DrawingTools().sizeWE, IDC_SIZEWE));
            return true;
        }
        if (s.zoomThird) {
            ShowZoomCursor(GetKeyState(VK_SHIFT) < 0);
            return true;
        }
        return false;
    }

    void buttonDown(CSegProp& prop, POINT p)
    {
        HistPageState& s = tool().histPage;
        s.grip = RangeMarkerHit(prop, s.geometry, int(p.x), int(p.y));
        // A press off the markers is left alone; the release decides between zoom and click.
        if (!s.grip)
            return;
        // Saved at the start of the drag: buttonUp compares against these values to see whether
        // anything changed, and Undo restores them.
        for (int ch = 0; ch < 3; ++ch) {
            prop.savedLow[ch] = CurrentClass(prop).low[ch];
            prop.savedHigh[ch] = CurrentClass(prop).high[ch];
        }
        prop.savedDefined = CurrentClass(prop).defined;
        prop.rangeEdited = 1;
        EnableItem(m_hwnd, kIdUndo, true);
        SayRangeStatus(m_hwnd, "");
        POINT screen = p;
        // The clip rectangle needs the screen position, while dragStart stays in page coordinates
        // like the later mouse moves.
        ClientToScreen(m_hwnd, &screen);
        s.dragging = true;
        ClipDragCursor(m_hwnd, prop, s.grip, screen);
        s.dragStart = p;
        // With the mouse captured the release arrives even when it happens outside the page.
        SetCapture(m_hwnd);
    }

    void buttonUp(CSegProp& prop, WPARAM keys, POINT p)
    {
        HistPageState& s = tool().histPage;
        if (s.dragging) {
            // Pointer and capture are released before the range is judged, so no outcome below can
            // leave them held.
            ClipDragCursor(nullptr, prop, 0, POINT {});
            ReleaseCapture();
            s.dragging = false;
            // Either step can refuse. The cursors then return to the class's bounds and the edits
            // show those again.
            if (AvoidOtherClasses(prop) && ApplyCursorsOnPage(m_hwnd, prop)) {
                UpdatePreview(prop);
            } else {
                SayRangeStatus(m_hwnd, kTextOverlap);
                CursorsFromChannel(prop);
                ShowBounds(m_hwnd, prop);
            }
            RedrawHistogram(m_hwnd);
            const int ch = Channel(prop);
            CSegClass& c = CurrentClass(prop);
            // Compared with the values saved in buttonDown, in the channel that was dragged.
            if (c.low[ch] == prop.savedLow[ch] && c.high[ch] == prop.savedHigh[ch]) {
                // Refused or back where it started: nothing to undo or record.
                c.defined = prop.savedDefined;
                prop.rangeEdited = 0;
                EnableItem(m_hwnd, kIdUndo, false);
                return;
            }
            RecordRange(prop, ch);
            RecordPreview(prop);
            return;
        }
        const int third = ZoomThird(s.geometry, int(p.x), int(p.y));
        const int grip = RangeMarkerHit(prop, s.geometry, int(p.x), int(p.y));
        // A marker has priority over zooming when the pointer is on both.
        if (third != 0 && grip == 0) {
            const bool out = ShiftHeld(keys);
            // At the highest zoom the click does nothing, and the plain arrow shows it; Shift
            // still zooms out from there.
            if (!out && prop.histogramZoom >= kZoomLimit) {
                s.zoomThird = 0;
                SetCursor(CursorOr(DrawingTools().arrow, IDC_ARROW));
                return;
            }
            ZoomHistogram(prop, s.geometry, !out, int(p.x));
            return;
        }
        HistogramClick(m_hwnd, prop, int(p.x), int(p.y));
    }

    void scroll(int code, int position)
    {
        const HWND bar = item(kIdHistogramScale);
        // The control moves its thumb just as far as it is told, so the new position is worked out
        // here and sent back to it.
        int pos = int(SendMessage(bar, SBM_GETPOS, 0, 0));
        switch (code) {
        case SB_LINEUP:
            pos -= 1;
            break;
        case SB_LINEDOWN:
            pos += 1;
            break;
        case SB_PAGEUP:
            pos -= 10;
            break;
        case SB_PAGEDOWN:
            pos += 10;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            pos = position;
            break;
        case SB_TOP:
            pos = 0;
            break;
        case SB_BOTTOM:
            pos = kScaleTop;
            break;
        default:
            return;
        }
        // Steps beyond the ends stop at 0 and 50.
        SendMessage(bar, SBM_SETPOS, WPARAM(std::clamp(pos, 0, 50)), TRUE);
        // The new position needs no copy elsewhere: DrawHistogram reads it from the control when
        // it paints.
        RedrawHistogram(m_hwnd);
    }

    // ---- The image window ----

    void pickFromImage(CSegProp& prop, POINT windowPoint)
    {
        // Picks count while the tool is on and the point lies on the image, not under the sheet.
        if (prop.activeTool != kPickTool || !OnImageOutsideSheet(m_hwnd, windowPoint))
            return;
        bool overlap = false;
        if (!PickRangeFromImage(prop, WindowToImage(windowPoint), &overlap)) {
            // The other failures, such as a point off the image or a pick that changes nothing,
            // pass without a sound.
            if (overlap) {
                SayRangeStatus(m_hwnd, kTextOverlap);
                MessageBeep(MB_ICONEXCLAMATION);
            }
            return;
        }
        SayRangeStatus(m_hwnd, "");
        CurrentClass(prop).defined = 1;
        EnableItem(m_hwnd, kIdUndo, true);
        ApplyCursorsOnPage(m_hwnd, prop);
        UpdatePreview(prop);
        Redraw(m_hwnd);
        // A pick can change all channels of a colour image, so each gets its own entry.
        for (int ch = 0; ch < (Colour(prop) ? 3 : 1); ++ch)
            RecordRange(prop, ch);
        RecordPreview(prop);
    }

    void showPickSquare(CSegProp& prop, POINT windowPoint)
    {
        if (prop.activeTool != kPickTool)
            return;
        // The old square goes first; its place is forgotten once a new one is stored.
        RemovePickSquare();
        if (!OnImageOutsideSheet(m_hwnd, windowPoint)) {
            DrawPickBox(m_hwnd, -1, POINT {}, 0, true);
            return;
        }
        const HWND window = ActiveWindow();
        // The zoom as a factor: n for n x 100 %, -n for a reduction to 100 / n %.
        const int percent = std::max(pfx::WindowZoomPercent(MainWindow(), window), 1);
        // 250 % gives 2 and 33 % gives -3, both cut to whole numbers. The lower limit of 1 above
        // avoids a division by zero.
        const int z = percent >= 100 ? percent / 100 : -(100 / percent);
        const int h = PickSquareReach(z, prop.cursorSize);
        // A smaller reach would be too small to show as a square, and none is drawn.
        if (h >= 2) {
            HistPageState& s = tool().histPage;
            s.pickSquare = RECT {windowPoint.x - h, windowPoint.y - h, windowPoint.x + h - 1, windowPoint.y + h - 1};
            s.pickWindow = window;
            DrawPickSquare(window, s.pickSquare);
        }
        const POINT imagePoint = WindowToImage(windowPoint);
        // Drawn at once, outside WM_PAINT, so the ticks follow the pointer. Each call paints the
        // bar first and so removes the last ticks.
        if (HDC dc = GetDC(m_hwnd)) {
            DrawColorBarAndMarkers(dc, prop, tool().histPage.geometry, &imagePoint);
            ReleaseDC(m_hwnd, dc);
        }
        DrawPickBox(m_hwnd, prop.image, imagePoint, prop.cursorSize, false);
    }

    void imageButtonDown(CSegProp& prop)
    {
        HistPageState& s = tool().histPage;
        // Continues a grip found by the last mouse move over the page; without one the press is
        // none of the histogram's business.
        if (!s.grip)
            return;
        const int ch = Channel(prop);
        prop.savedLow[ch] = CurrentClass(prop).low[ch];
        prop.savedHigh[ch] = CurrentClass(prop).high[ch];
        prop.savedDefined = CurrentClass(prop).defined;
        POINT screen {};
        GetCursorPos(&screen);
        // dragStart must be in page coordinates like the pointer in mouseMove, while the clipping
        // below takes the screen position.
        s.dragStart = screen;
        ScreenToClient(m_hwnd, &s.dragStart);
        s.dragging = true;
        prop.rangeEdited = 1;
        EnableItem(m_hwnd, kIdUndo, true);
        ClipDragCursor(m_hwnd, prop, s.grip, screen);
    }
};

// A sheet of the histogram page alone (the in-process tests' while the
// tool's own sheet is closed).
class TestSheet : public appfw::PropertySheet {
public:
    explicit TestSheet(HWND owner)
        : appfw::PropertySheet(kTextCaption, owner)
    {
    }
    bool open(HWND owner)
    {
        useSheetItems({{appfw::IDC_SHEET_TABS, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 316, 240},
                          {IDOK, "BUTTON", "OK", kButton, 0, 260, 250, 50, 14}},
            324, 270, 0, 0);
        return create(owner);
    }
    // The buttons do nothing here; SegHistPageCloseForTest takes the window down.
    void onOK() override { }
    void onCancel() override { }
};

} // namespace

std::unique_ptr<appfw::PropertyPage> NewHistogramPage()
{
    return std::make_unique<HistogramPage>();
}

} // namespace seg

// ---- Test hooks ----

namespace {

seg::HistPageState& PageState()
{
    return seg::tool().histPage;
}

CSegProp* ActiveProp()
{
    return seg::PageProp();
}

} // namespace

// The histogram page opened in a sheet of its own on the active image (the
// record made when missing); its window, null when it cannot be made.
PFX_EXPORT(HWND, SegHistPageOpenForTest, (), (), nullptr)
{
    seg::HistPageState& s = PageState();
    // A second call finds the open sheet and returns the same page.
    if (s.testSheet && s.testSheet->hwnd())
        return s.page;
    if (!seg::CSegGetOrCreateProp(-1))
        return nullptr;
    const HWND main = seg::MainWindow();
    auto page = seg::NewHistogramPage();
    auto sheet = std::make_unique<seg::TestSheet>(main);
    sheet->addPage(page.get());
    // The sheet keeps a plain pointer to the page, so the page is stored in the state before the
    // window is made and has to outlive the sheet.
    s.testPage = std::move(page);
    if (!sheet->open(main)) {
        s.testPage.reset();
        return nullptr;
    }
    seg::tool().sheet = sheet->hwnd();
    s.testSheet = std::move(sheet);
    return s.page;
}

PFX_EXPORT(int, SegHistPageCloseForTest, (), (), 0)
{
    seg::HistPageState& s = PageState();
    if (!s.testSheet)
        return 0;
    // The tool's sheet handle is cleared just while it still names this one.
    if (seg::tool().sheet == s.testSheet->hwnd())
        seg::tool().sheet = nullptr;
    // The window goes before the objects: its WM_DESTROY runs through the page's handler, which
    // still needs them.
    if (HWND h = s.testSheet->hwnd())
        DestroyWindow(h);
    s.testSheet.reset();
    s.testPage.reset();
    seg::ArmPickSlot(nullptr, 0);
    return 1;
}

// The page geometry: frame left, top, right, bottom and x0 into `out`.
PFX_EXPORT(int, SegHistGeometryForTest, (int* out), (out), 0)
{
    // The caller provides room for five numbers.
    const seg::HistGeometry& g = PageState().geometry;
    out[0] = int(g.frame.left);
    out[1] = int(g.frame.top);
    out[2] = int(g.frame.right);
    out[3] = int(g.frame.bottom);
    out[4] = g.x0;
    return 1;
}

// The geometry of a frame of the given rectangle taken for the operations
// below (as a page would take it).
PFX_EXPORT(int, SegHistSetFrameForTest, (int left, int top, int right, int bottom), (left, top, right, bottom), 0)
{
    // Replaces the geometry for the whole page state, so it stays in force until a page opens or
    // this is called again.
    PageState().geometry = seg::GeometryOf(RECT {left, top, right, bottom});
    return 1;
}

PFX_EXPORT(int, SegHistMarkerHitForTest, (int x, int y), (x, y), -1)
{
    const CSegProp* prop = ActiveProp();
    return prop ? seg::RangeMarkerHit(*prop, PageState().geometry, x, y) : -1;
}

// A drag of `grip` from page x `startX` to `x`: 1 when the cursors moved.
PFX_EXPORT(int, SegHistDragForTest, (int grip, int startX, int x), (grip, startX, x), -1)
{
    CSegProp* prop = ActiveProp();
    if (!prop)
        return -1;
    // The start is local: pixels that did not make up a full level are lost between calls, unlike
    // in a real drag.
    POINT start {startX, 0};
    return seg::DragRangeCursors(*prop, POINT {x, 0}, start, grip) ? 1 : 0;
}

// The drag limits into out[0], out[1]; the clip rectangle of `grip` from
// screen x `startX` over a frame 0..100 into out[2] (left) and out[3] (right).
PFX_EXPORT(int, SegHistDragLimitsForTest, (int grip, int startX, int* out), (grip, startX, out), -1)
{
    const CSegProp* prop = ActiveProp();
    if (!prop)
        return -1;
    const seg::DragRange r = seg::DragLimits(*prop);
    out[0] = r.lower;
    out[1] = r.upper;
    // The caller provides room for four numbers. The clip rectangle depends on the levels and
    // startX; the frame given here just fills in the top and bottom.
    const RECT clip = seg::ClipDragRect(*prop, grip, POINT {startX, 0}, RECT {0, 0, 400, 100});
    out[2] = int(clip.left);
    out[3] = int(clip.right);
    return 1;
}

PFX_EXPORT(int, SegHistAvoidForTest, (), (), -1)
{
    CSegProp* prop = ActiveProp();
    return prop ? (seg::AvoidOtherClasses(*prop) ? 1 : 0) : -1;
}

PFX_EXPORT(int, SegHistZoomForTest, (int in, int x), (in, x), -1)
{
    CSegProp* prop = ActiveProp();
    return prop ? seg::ZoomHistogram(*prop, PageState().geometry, in != 0, x) : -1;
}

// The pick square at image point (x, y): 1 when the class changed.
PFX_EXPORT(int, SegHistPickForTest, (int x, int y), (x, y), -1)
{
    CSegProp* prop = ActiveProp();
    // The reason of a refusal is not asked for, so an overlap and an unchanged class both give 0.
    return prop ? (seg::PickRangeFromImage(*prop, POINT {x, y}) ? 1 : 0) : -1;
}

PFX_EXPORT(int, SegHistOverlapForTest, (float low, float high, int index), (low, high, index), -1)
{
    const CSegProp* prop = ActiveProp();
    return prop ? (seg::RangesOverlap(*prop, low, high, index) ? 1 : 0) : -1;
}

// What the point says: zoom third, class and channel under it.
PFX_EXPORT(int, SegHistPointForTest, (int what, int x, int y), (what, x, y), -2)
{
    const CSegProp* prop = ActiveProp();
    if (!prop)
        return -2;
    const seg::HistGeometry& g = PageState().geometry;
    // 0 asks for the zoom third, 1 for the class; any other number asks for the channel.
    return what == 0 ? seg::ZoomThird(g, x, y)
        : what == 1  ? seg::ClassAtPoint(*prop, g, x, y)
                     : seg::ChannelAtPoint(*prop, g, x, y);
}

// The pick square drawn on the image window into out[0..3] (left, top,
// right, bottom in the window's client coordinates): 1, or 0 when none is.
PFX_EXPORT(int, SegHistPickSquareForTest, (int* out), (out), -1)
{
    const seg::HistPageState& s = PageState();
    // Leaves out untouched when no square is shown.
    if (!s.pickWindow)
        return 0;
    out[0] = int(s.pickSquare.left);
    out[1] = int(s.pickSquare.top);
    out[2] = int(s.pickSquare.right);
    out[3] = int(s.pickSquare.bottom);
    return 1;
}
