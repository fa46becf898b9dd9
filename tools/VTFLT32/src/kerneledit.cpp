// The kernel editor ("KERNEL_EDIT") and its fill dialog ("IDD_FILL_KERNEL").
//
// The editor works on the editor record of the tool state: a kernel record
// whose values point at the record's own 81 values, packed row after row
// with the kernel's width as the stride (the layout OpxFltSaveKernel
// writes).  The value cells are plain edit fields that the dialog creates
// for the kernel's size, at most 9 x 9; a width or height change rebuilds
// them and sets every value to the fill value.  A cell holds an optional
// leading minus and digits only: any other keystroke is undone with a beep.
// The values are checked (CheckKernelValues) before the file is written,
// and the write's result is looked at: a kernel that could not be saved
// keeps the editor open and leaves the file that was there.
#include "kernels.h"
#include "kspfx/export.h"

#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <sys/stat.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace flt {

namespace {

constexpr int kName = 1012;
constexpr int kBoost = 1025;
constexpr int kWidth = 1026;
constexpr int kHeight = 1027;
constexpr int kXOffset = 1028;
constexpr int kYOffset = 1029;
constexpr int kFillButton = 1064;
constexpr int kFillValue = 1067;
constexpr int kBoostLabel = 1079;
constexpr int kBoostRange = 1080;
constexpr int kGridArea = 1081; // hidden: the rectangle the cells are laid out in
// The cell at column x, row y has the id 2000 + y * width + x, so the ids run from 2000 to at most
// 2080. That is above the fixed control ids, which lets command() tell a cell by its range alone.
constexpr int kFirstCell = 2000;
constexpr int kCells = kMaxKernelSide * kMaxKernelSide;
constexpr int kCellChars = 7;
// The name field takes at most this many characters, one less than the buffer in save(). That
// buffer is copied whole into the record, so ed.name must hold at least kNameChars + 1 bytes.
constexpr int kNameChars = 259;

// The fill range equals the range CheckKernelValues allows for a convolution kernel; the two have
// to change together.
constexpr int kFillLow = -128;
constexpr int kFillHigh = 128;
constexpr int kBoostLow = -32768;
constexpr int kBoostHigh = 32767;

const VtStringEntry kEditStrings[] = {
    {kStrKernelExists, "ｶｰﾈﾙﾌｧｲﾙが存在します"},
    {kStrReplaceKernel, "同名のｶｰﾈﾙﾌｧｲﾙがあります｡置き換えますか?"},
    {kStrSaveFailed, "ｶｰﾈﾙﾌｧｲﾙ %s を保存できません｡ﾌｫﾙﾀﾞと書き込みの許可を確かめて下さい｡"},
};
const StringTable g_editStrings(kEditStrings);

using namespace vtutil::styles;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP | KSES_NOOKCANCEL | KSES_CAPTION(4);

const VtDlgItem kEditorItems[] = {
    {-1, "STATIC", "ﾌｧｲﾙ名", kLabel, 0, 6, 7, 36, 10},
    {kName, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 44, 5, 200, 13},
    {kWidth, KSEDIT_CLASS, "幅", kNumber, 0, 6, 24, 78, 14},
    {kHeight, KSEDIT_CLASS, "高さ", kNumber, 0, 90, 24, 78, 14},
    {kXOffset, KSEDIT_CLASS, "X 中心", kNumber, 0, 6, 42, 78, 14},
    {kYOffset, KSEDIT_CLASS, "Y 中心", kNumber, 0, 90, 42, 78, 14},
    {kBoostLabel, "STATIC", "ﾌﾞｰｽﾄ", kLabel, 0, 176, 22, 68, 10},
    {kBoost, KSEDIT_CLASS, "", WS_VISIBLE | WS_TABSTOP | KSES_NOOKCANCEL | KSES_NOCAPTION, 0, 176, 32, 68, 14},
    {kBoostRange, "STATIC", "-32768～32767", kLabel, 0, 176, 47, 68, 10},
    {kGridArea, "STATIC", "", SS_LEFT, 0, 6, 72, 238, 136},
    {kFillButton, "BUTTON", "値で埋める...", kButton, 0, 6, 214, 70, 14},
    {IDOK, "BUTTON", "OK", kDefault, 0, 136, 214, 52, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 192, 214, 52, 14},
    {-1, "STATIC", "ｶｰﾈﾙの値", kLabel, 0, 6, 60, 120, 10},
};
const VtDlgItem kFillItems[] = {
    {kFillValue, KSEDIT_CLASS, "値", WS_VISIBLE | WS_TABSTOP | KSES_NOOKCANCEL | KSES_CAPTION(3), 0, 8, 8, 134, 14},
    {IDOK, "BUTTON", "OK", kDefault, 0, 36, 30, 52, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 92, 30, 52, 14},
};

// Taking the array by reference lets the compiler deduce its length, so the templates follow when
// an item is added; a plain pointer would not compile here.
template<size_t N> constexpr int countOf(const VtDlgItem (&)[N])
{
    return static_cast<int>(N);
}

const VtDlgTemplate kEditorTemplate = {
    "KERNEL_EDIT", 0, "ｶｰﾈﾙの編集", kModal, 40, 40, 250, 236, kEditorItems, countOf(kEditorItems), "MS Sans Serif", 8};
const VtDlgTemplate kFillTemplate = {"IDD_FILL_KERNEL", 0, "ｶｰﾈﾙの値で埋める", kModal, 60, 60, 150, 50, kFillItems,
    countOf(kFillItems), "MS Sans Serif", 8};

const DialogTemplates g_templates {&kEditorTemplate, &kFillTemplate};

// One run of the editor: the state it edits and the last accepted text of
// each cell (what a refused keystroke goes back to).
struct EditorSession {
    // Borrowed, not owned. The session itself lives on runEditor's stack, which works because the
    // dialog is modal and ends before runEditor returns.
    FilterToolState* state = nullptr;
    // Indexed like ed.cells and ed.values: row after row, with the kernel's width as the stride.
    std::string cellText[kCells];
    bool ended = false; // once ended, later commands (a queued Cancel) change nothing
};

// Null until WM_INITDIALOG has stored the pointer and again after WM_DESTROY has cleared it;
// dlgKernel leaves messages from those times unhandled.
EditorSession* sessionOf(HWND dialog)
{
    return reinterpret_cast<EditorSession*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// "", "-", or an optional leading minus followed by digits.
bool isCellText(const std::string& text)
{
    // The minus is skipped at the first place only: "-" passes because no character is left to
    // test, while "--5" fails at its second. The empty text and a lone "-" must pass, or a cell
    // could not be cleared or a negative number begun; cellValue reads both as 0.
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// The buffer starts as zeros, so a window that gives no text yields an empty string. Text beyond
// 511 characters is cut.
std::string windowText(HWND window)
{
    char buffer[512] = {};
    GetWindowText(window, buffer, sizeof buffer);
    return buffer;
}

// A cell's whole text as a number, kept within 16 bits so that a value too
// large stays out of every kernel's range instead of wrapping into it.
SHORT cellValue(const std::string& text)
{
    // "65537" becomes 32767 here and CheckKernelValues refuses it; a bare cast to SHORT would make
    // it 1, which would pass the check and be saved.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<SHORT>(std::clamp<long>(v, SHRT_MIN, SHRT_MAX));
}

// The control gets each double by its address. The parameters may be used for that because
// SendDlgItemMessage returns only after the message has been handled.
void setNumber(HWND dialog, int id, double low, double high, double value, int chars)
{
    SendDlgItemMessage(dialog, id, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    SendDlgItemMessage(dialog, id, KSM_SETLIMITTEXT, static_cast<WPARAM>(chars), 0);
}

int getNumber(HWND dialog, int id)
{
    // The result stays 0 when no control answers, and the cast cuts a fraction off towards zero.
    // Callers that store the number in a SHORT clamp it first where the range matters.
    double v = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return static_cast<int>(v);
}

void setMaximum(HWND dialog, int id, int high)
{
    double v = high;
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&v));
}

void setValue(HWND dialog, int id, int value)
{
    double v = value;
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
}

// The cells' values shown (every cell of the grid), remembered as accepted.
void showValues(EditorSession& session)
{
    KernelEditor& ed = session.state->editor;
    // SetWindowText makes an edit field send EN_CHANGE before it returns. While ready is 0,
    // cellChanged ignores these, so texts set by the program are not treated as keystrokes.
    ed.ready = 0;
    const int count = ed.kernel.width * ed.kernel.height;
    // One index serves values, cells and cellText. In a kernel 5 wide, column 2 of row 1 is index
    // 7 in all three.
    for (int i = 0; i < count && i < kCells; ++i) {
        session.cellText[i] = std::to_string(ed.values[i]);
        if (ed.cells[i])
            SetWindowText(ed.cells[i], session.cellText[i].c_str());
    }
    ed.ready = 1;
}

void destroyCells(KernelEditor& ed)
{
    // This runs more than once for the same grid: on WM_DESTROY and again when runEditor returns.
    // Setting each handle to null makes the second run do nothing, and IsWindow guards against a
    // cell that went away with its dialog.
    for (HWND& cell : ed.cells) {
        if (cell && IsWindow(cell))
            DestroyWindow(cell);
        cell = nullptr;
    }
}

// The rectangle of the cell at column x, row y in dialog client coordinates.
RECT cellRect(const KernelEditor& ed, HWND dialog, int x, int y)
{
    RECT r {};
    // The kernel's width is the stride, so it must still be the width the grid was built with, and
    // x and y must lie inside the kernel. A cell that does not exist gives an empty rectangle,
    // which drawMark takes as nothing to draw.
    if (HWND cell = ed.cells[y * ed.kernel.width + x]) {
        GetWindowRect(cell, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&r), 2);
    }
    return r;
}

// The centre cell's mark: a frame two pixels outside the cell.
void drawMark(HWND dialog, HDC dc, const KernelEditor& ed, COLORREF colour)
{
    // Offsets outside the kernel would make cellRect read a wrong element of ed.cells, or one
    // beyond its end.
    if (ed.kernel.xOffset < 0 || ed.kernel.yOffset < 0 || ed.kernel.xOffset >= ed.kernel.width
        || ed.kernel.yOffset >= ed.kernel.height)
        return;
    RECT r = cellRect(ed, dialog, ed.kernel.xOffset, ed.kernel.yOffset);
    if (r.right <= r.left)
        return;
    // FrameRect draws a border one unit thick, so two frames make the mark. For a cell from 10 to
    // 30 they run from 8 to 32 and from 9 to 31, and the cell itself is not painted over.
    InflateRect(&r, 2, 2);
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    InflateRect(&r, -1, -1);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

// Draws at once, outside WM_PAINT. With the erase colour it has to be called before the offsets,
// the size or the cells change, since the old place can be found only from the old values.
void markCentre(HWND dialog, const KernelEditor& ed, COLORREF colour)
{
    if (HDC dc = GetDC(dialog)) {
        drawMark(dialog, dc, ed, colour);
        ReleaseDC(dialog, dc);
    }
}

constexpr COLORREF kMarkColour = RGB(0, 0, 0);
// Covers the old mark straight away; resize and moveCentre also invalidate the dialog, so the real
// background is painted afterwards.
constexpr COLORREF kEraseColour = RGB(192, 192, 192);

// Lays out width x height cells in the grid area: each cell 5 average
// characters wide (a sign and four digits show whole) and 5/4 of the text height high, the gaps shared out over
// the room of a 9 x 9 grid, the grid centred in the area.
void buildGrid(HWND dialog, EditorSession& session)
{
    KernelEditor& ed = session.state->editor;
    // Cleared until the new cells are in place, so that a notification sent during the rebuild is
    // not taken for typing.
    ed.ready = 0;
    destroyCells(ed);
    TEXTMETRIC tm {};
    if (HDC dc = GetDC(dialog)) {
        // The cells must be measured in the font they will show, not in the default font of the
        // device context. The old font goes back in before the context is released.
        HGDIOBJ old = ed.font ? SelectObject(dc, ed.font) : nullptr;
        GetTextMetrics(dc, &tm);
        if (old)
            SelectObject(dc, old);
        ReleaseDC(dialog, dc);
    }
    // With an average character width of 6 and a text height of 13, a cell is 30 wide and 65 / 4 =
    // 16 high. Without a device context the measures stay 0 and the minimums of 20 and 12 apply.
    ed.cellWidth = std::max<LONG>(5 * tm.tmAveCharWidth, 20);
    ed.cellHeight = std::max<LONG>(tm.tmHeight * 5 / 4, 12);
    RECT area {};
    if (HWND a = GetDlgItem(dialog, kGridArea)) {
        GetWindowRect(a, &area);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&area), 2);
    }
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    // Nine cells have eight gaps between them and a margin at each end, hence the division by 10.
    // An area 357 wide with cells of 30 gives (357 - 270) / 10 = 8. The count is that of the
    // largest grid, so the spacing is the same for a small kernel; an area too small for nine
    // cells falls back to 2.
    ed.gapX = std::max(2, (areaWidth - kMaxKernelSide * ed.cellWidth) / 10);
    ed.gapY = std::max(2, (areaHeight - kMaxKernelSide * ed.cellHeight) / 10);
    const int w = std::clamp<int>(ed.kernel.width, 1, kMaxKernelSide);
    const int h = std::clamp<int>(ed.kernel.height, 1, kMaxKernelSide);
    const int gridWidth = w * ed.cellWidth + (w - 1) * ed.gapX;
    const int gridHeight = h * ed.cellHeight + (h - 1) * ed.gapY;
    // With the same numbers a 3-wide grid takes 3 * 30 + 2 * 8 = 106, and starts (357 - 106) / 2 =
    // 125 to the right of the area's edge.
    const int left = area.left + (areaWidth - gridWidth) / 2;
    const int top = area.top + (areaHeight - gridHeight) / 2;
    // The module is looked up from the address of this code's own data, so EditKernelFile and
    // NewKernel can ignore the HINSTANCE they are given.
    HINSTANCE module = vtsysModuleFromAddress(&kEditorTemplate);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The stride here is the clamped width, while cellRect uses the kernel's own; the two
            // agree as long as the kernel's sides lie within 1 to 9.
            const int i = y * w + x;
            // For a child window the menu argument carries the control id, which comes back in
            // WM_COMMAND and leads command() to the index again.
            HWND cell = CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "",
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL, left + x * (ed.cellWidth + ed.gapX),
                top + y * (ed.cellHeight + ed.gapY), ed.cellWidth, ed.cellHeight, dialog,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstCell + i)), module, nullptr);
            if (cell) {
                SetWindowPos(cell, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                if (ed.font)
                    SendMessage(cell, WM_SETFONT, reinterpret_cast<WPARAM>(ed.font), FALSE);
                SendMessage(cell, EM_LIMITTEXT, kCellChars, 0);
            }
            // A cell that could not be created is stored as null. The other functions test for
            // that, and save() then uses the fill value in its place.
            ed.cells[i] = cell;
        }
    // The largest offset is the last column or row, so it has to follow each change of size.
    setMaximum(dialog, kXOffset, w - 1);
    setMaximum(dialog, kYOffset, h - 1);
    ed.ready = 1;
    InvalidateRect(dialog, nullptr, TRUE);
}

// A new width or height: the grid rebuilt, the offsets centred and every
// value set to the fill value.
void resize(HWND dialog, EditorSession& session, int width, int height)
{
    KernelEditor& ed = session.state->editor;
    // Must come first: the old mark is found through the old width and the old cells, and both are
    // gone after the lines below.
    markCentre(dialog, ed, kEraseColour);
    ed.kernel.width = static_cast<SHORT>(std::clamp(width, 1, kMaxKernelSide));
    ed.kernel.height = static_cast<SHORT>(std::clamp(height, 1, kMaxKernelSide));
    ed.kernel.boost = static_cast<SHORT>(getNumber(dialog, kBoost));
    buildGrid(dialog, session);
    // For an even side this takes the lower of the two middle cells: 4 gives 1, 5 gives 2, 1 gives
    // 0.
    ed.kernel.xOffset = static_cast<SHORT>((ed.kernel.width - 1) / 2);
    ed.kernel.yOffset = static_cast<SHORT>((ed.kernel.height - 1) / 2);
    // The record already holds the new offsets at this point, so if the field answers with a
    // notification, command() finds no difference and does not move the mark.
    setValue(dialog, kXOffset, ed.kernel.xOffset);
    setValue(dialog, kYOffset, ed.kernel.yOffset);
    // All 81 values are set, not just those in the grid, so nothing from the former layout, which
    // had another stride, is left behind.
    std::fill(std::begin(ed.values), std::end(ed.values), ed.fill);
    showValues(session);
    markCentre(dialog, ed, kMarkColour);
}

void moveCentre(HWND dialog, KernelEditor& ed, int x, int y)
{
    // The erase uses the old offsets and so must precede the two assignments.
    markCentre(dialog, ed, kEraseColour);
    ed.kernel.xOffset = static_cast<SHORT>(std::clamp(x, 0, ed.kernel.width - 1));
    ed.kernel.yOffset = static_cast<SHORT>(std::clamp(y, 0, ed.kernel.height - 1));
    InvalidateRect(dialog, nullptr, TRUE);
    markCentre(dialog, ed, kMarkColour);
}

// A keystroke in a cell: kept when the text is still a whole number in the
// making, else undone with a beep.
void cellChanged(EditorSession& session, int index)
{
    KernelEditor& ed = session.state->editor;
    if (!ed.ready || index < 0 || index >= kCells || !ed.cells[index])
        return;
    const std::string text = windowText(ed.cells[index]);
    if (isCellText(text.substr(0, kCellChars))) {
        session.cellText[index] = text;
        return;
    }
    // Putting the old text back raises EN_CHANGE again; with ready at 0 that nested call returns
    // at once. Typing "a" after "12" thus ends with "12" and a single beep.
    ed.ready = 0;
    SetWindowText(ed.cells[index], session.cellText[index].c_str());
    // Setting the text moves the caret to the start of the field, so it is put back behind the
    // last character, where typing can go on.
    const auto end = static_cast<LPARAM>(session.cellText[index].size());
    SendMessage(ed.cells[index], EM_SETSEL, static_cast<WPARAM>(end), end);
    ed.ready = 1;
    MessageBeep(0);
}

// The file a kernel name names: a name without a folder, or with a folder
// that is not absolute, lies in the kernel folder (never in the program's
// working folder); an absolute path is taken as it is.
std::string kernelFile(const FilterToolState& state, bool morph, const std::string& name)
{
    // The test for an absolute path is made on the converted name. An empty name would yield the
    // kernel folder itself, so both callers deal with an empty name on their own.
    const std::string native = NativePath(name);
    return !native.empty() && native[0] == '/' ? native : NativePath(KernelDirectory(state, morph) + native);
}

bool fileExists(const std::string& path)
{
    struct stat st { };
    // A folder of that name counts as existing too, and a path that cannot be examined counts as
    // absent.
    return stat(path.c_str(), &st) == 0;
}

// OK: the values read and checked, the file written; false keeps the
// editor open.
bool save(HWND dialog, EditorSession& session)
{
    FilterToolState& s = *session.state;
    KernelEditor& ed = s.editor;
    const int count = ed.kernel.width * ed.kernel.height;
    // The numbers are taken from the fields as they stand now, so ed.values may lag behind the
    // typing until OK. An empty cell or a lone "-" is saved as 0.
    for (int i = 0; i < count && i < kCells; ++i)
        ed.values[i] = ed.cells[i] ? cellValue(windowText(ed.cells[i])) : ed.fill;
    // The clamps work on int, before the cast to SHORT, so that a number out of range is limited
    // and does not wrap.
    ed.kernel.boost = static_cast<SHORT>(std::clamp(getNumber(dialog, kBoost), kBoostLow, kBoostHigh));
    ed.kernel.xOffset = static_cast<SHORT>(std::clamp(getNumber(dialog, kXOffset), 0, ed.kernel.width - 1));
    ed.kernel.yOffset = static_cast<SHORT>(std::clamp(getNumber(dialog, kYOffset), 0, ed.kernel.height - 1));
    ed.kernel.values = ed.values;
    char name[kNameChars + 1] = {};
    GetDlgItemText(dialog, kName, name, sizeof name);
    // The name goes into the record even if the save is refused below. The buffer was zeroed, so
    // the bytes after the text are zero as well.
    std::memcpy(ed.name, name, sizeof name);

    // The values are checked before the name and before the question about replacing a file. Both
    // sides are at most 9 by now, so the "too large" text, whose %s would need a path, does not
    // come up here.
    if (const int refused = CheckKernelValues(ed.kernel, ed.morph != 0)) {
        const UINT icon = refused == static_cast<int>(kStrOutOfRange) ? MB_ICONSTOP : MB_ICONEXCLAMATION;
        Message(s.app, dialog, Text(static_cast<UINT>(refused)), MB_OK | icon, KernelCheckCaption(refused));
        return false;
    }
    const std::string typed = name;
    // Backs up the OK button, which is disabled while the name field is empty.
    if (typed.empty())
        return false;
    const std::string path = kernelFile(s, ed.morph != 0, typed);
    // The question also appears when a loaded kernel is saved under its own name, because that
    // file exists. Any answer but Yes returns to the editor with everything as typed.
    if (fileExists(path)
        && Message(s.app, dialog, Text(kStrReplaceKernel), MB_YESNO | MB_ICONQUESTION, kStrKernelExists) != IDYES)
        return false;
    if (OpxFltSaveKernel(&ed.kernel, path.c_str()) != 0) {
        char text[1024];
        std::snprintf(text, sizeof text, Text(kStrSaveFailed).c_str(), path.c_str());
        Message(s.app, dialog, std::string(text), MB_OK | MB_ICONSTOP);
        return false;
    }
    ReleaseMacroWait(s.app);
    return true;
}

void initEditor(HWND dialog, EditorSession& session)
{
    FilterToolState& s = *session.state;
    KernelEditor& ed = s.editor;
    RestoreWindowPlacement(dialog, s.app, "Filter", "KernWinPos");
    ed.brush = GetSysColorBrush(COLOR_BTNFACE);
    // Hiding the boost field does not drop its value: the field is still filled below and read by
    // save(), so the boost of a loaded morphology kernel is written back.
    if (ed.morph)
        for (int id : {kBoost, kBoostLabel, kBoostRange})
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    // The font must be known before buildGrid, which measures it and hands it to the cells; the
    // grid in turn must exist before showValues can fill it.
    ed.font = reinterpret_cast<HFONT>(SendDlgItemMessage(dialog, kName, WM_GETFONT, 0, 0));
    ed.kernel.values = ed.values;
    buildGrid(dialog, session);
    SendDlgItemMessage(dialog, kName, EM_LIMITTEXT, kNameChars, 0);
    SetDlgItemText(dialog, kName, ed.name);
    showValues(session);
    setNumber(dialog, kWidth, 1, kMaxKernelSide, ed.kernel.width, 1);
    setNumber(dialog, kHeight, 1, kMaxKernelSide, ed.kernel.height, 1);
    setNumber(dialog, kXOffset, 0, ed.kernel.width - 1, ed.kernel.xOffset, 1);
    setNumber(dialog, kYOffset, 0, ed.kernel.height - 1, ed.kernel.yOffset, 1);
    setNumber(dialog, kBoost, kBoostLow, kBoostHigh, ed.kernel.boost, 6);
    // NewKernel starts with an empty name and so with OK disabled; EditKernelFile has a name and
    // starts with OK enabled. Later changes of the field are followed in command().
    EnableWindow(GetDlgItem(dialog, IDOK), ed.name[0] != '\0');
}

// The notifications on which a number field is read. Others are ignored, which matters for width
// and height, since a new size replaces all values.
bool isValueNotification(UINT code)
{
    return code == KSN_STEPPED || code == KSN_SPINRELEASED || code == KSN_EDITEND;
}

void command(HWND dialog, EditorSession& session, int id, UINT code)
{
    KernelEditor& ed = session.state->editor;
    if (session.ended)
        return;
    if (id >= kFirstCell && id < kFirstCell + kCells) {
        if (code == EN_CHANGE)
            cellChanged(session, id - kFirstCell);
        return;
    }
    switch (id) {
    case kName:
        if (code == EN_CHANGE)
            EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLength(GetDlgItem(dialog, kName)) > 0);
        break;
    case kWidth:
    case kHeight:
        if (isValueNotification(code)) {
            const int w = getNumber(dialog, kWidth);
            const int h = getNumber(dialog, kHeight);
            // A notification can arrive without a new number. Without this comparison, resize
            // would then overwrite the typed values with the fill value.
            if (w != ed.kernel.width || h != ed.kernel.height)
                resize(dialog, session, w, h);
        }
        break;
    case kXOffset:
    case kYOffset:
        if (isValueNotification(code)) {
            const int x = getNumber(dialog, kXOffset);
            const int y = getNumber(dialog, kYOffset);
            if (x != ed.kernel.xOffset || y != ed.kernel.yOffset)
                moveCentre(dialog, ed, x, y);
        }
        break;
    case kFillButton:
        // The fill dialog writes its number to ed.fill itself; its result decides only whether the
        // cells take that number now.
        if (DialogBoxParam(vtsysModuleFromAddress(&kEditorTemplate), "IDD_FILL_KERNEL", dialog, dlgKernelFill,
                reinterpret_cast<LPARAM>(&ed))
            == IDOK) {
            std::fill(std::begin(ed.values), std::end(ed.values), ed.fill);
            showValues(session);
        }
        break;
    case IDOK:
        if (save(dialog, session)) {
            SaveWindowPlacement(dialog, session.state->app, "Filter", "KernWinPos");
            // Set before EndDialog, which merely marks the dialog for closing: messages can still
            // arrive until the procedure returns to the dialog manager.
            session.ended = true;
            EndDialog(dialog, IDOK);
        }
        break;
    case IDCANCEL:
        SaveWindowPlacement(dialog, session.state->app, "Filter", "KernWinPos");
        session.ended = true;
        EndDialog(dialog, IDCANCEL);
        break;
    default:
        break;
    }
}

// The editor record set up for a kernel of width x height and run.
int runEditor(FilterToolState& state)
{
    EditorSession session;
    session.state = &state;
    KernelEditor& ed = state.editor;
    ed.kernel.values = ed.values;
    const INT_PTR r = DialogBoxParam(vtsysModuleFromAddress(&kEditorTemplate), "KERNEL_EDIT", state.app, dlgKernel,
        reinterpret_cast<LPARAM>(&session));
    // Remembered after Cancel as well as after OK: once a kernel 5 wide and 7 high has been open,
    // NewKernel starts with 5 x 7.
    ed.lastWidth = ed.kernel.width;
    ed.lastHeight = ed.kernel.height;
    destroyCells(ed);
    return static_cast<int>(r);
}

} // namespace

int EditKernelFile(HINSTANCE, FilterToolState& state, const char* name, bool morph)
{
    KernelEditor& ed = state.editor;
    // At most 259 characters are taken, so the copy into the zeroed ed.name below keeps its
    // terminator. A null name becomes an empty one and is refused like a file that cannot be
    // loaded.
    const std::string given = name ? std::string(name, strnlen(name, kNameChars)) : std::string();
    std::memset(ed.name, 0, sizeof ed.name);
    std::memcpy(ed.name, given.data(), given.size());
    const std::string path = kernelFile(state, morph, given);
    OpxFltKernel* k = given.empty() ? nullptr : OpxFltLoadKernel(path.c_str());
    if (!k) {
        Message(state.app, state.app, Text(kStrInvalidKernel), MB_OK | MB_ICONSTOP, kStrInvalidKernel);
        return -1;
    }
    // Must come before the copy into ed.values, which has room for 81 values. From here on every
    // way out has to free k.
    if (k->width > kMaxKernelSide || k->height > kMaxKernelSide) {
        char text[1024];
        std::snprintf(text, sizeof text, Text(kStrTooLarge).c_str(), path.c_str());
        Message(state.app, state.app, text, MB_OK | MB_ICONEXCLAMATION, kStrTooLargeCaption);
        OpxFltFreeKernel(k);
        return -1;
    }
    ed.kernel.width = k->width;
    ed.kernel.height = k->height;
    ed.kernel.xOffset = k->xOffset;
    ed.kernel.yOffset = k->yOffset;
    ed.kernel.boost = k->boost;
    ed.kernel.strengthScale = 0;
    ed.kernel.reserved = k->reserved;
    ed.kernel.flags = 0;
    // The record points at its own array and not at k's values, which are gone once k is freed a
    // few lines below.
    ed.kernel.values = ed.values;
    std::fill(std::begin(ed.values), std::end(ed.values), SHORT(0));
    std::fill(std::begin(ed.cells), std::end(ed.cells), nullptr);
    std::copy(k->values, k->values + k->width * k->height, ed.values);
    ed.morph = morph ? 1 : 0;
    OpxFltFreeKernel(k);
    return runEditor(state);
}

int NewKernel(HINSTANCE, FilterToolState& state, bool morph)
{
    KernelEditor& ed = state.editor;
    // A remembered side outside 1 to 9, such as 0 before any editor has run, gives the default of
    // 3.
    const int w = ed.lastWidth >= 1 && ed.lastWidth <= kMaxKernelSide ? ed.lastWidth : 3;
    const int h = ed.lastHeight >= 1 && ed.lastHeight <= kMaxKernelSide ? ed.lastHeight : 3;
    // Resets the whole record, so boost and flags of the kernel edited before do not carry over;
    // values is null until it is set again below.
    ed.kernel = OpxFltKernel {};
    ed.kernel.width = static_cast<SHORT>(w);
    ed.kernel.height = static_cast<SHORT>(h);
    ed.kernel.xOffset = static_cast<SHORT>((w - 1) / 2);
    ed.kernel.yOffset = static_cast<SHORT>((h - 1) / 2);
    ed.kernel.values = ed.values;
    std::fill(std::begin(ed.values), std::end(ed.values), SHORT(0));
    std::memset(ed.name, 0, sizeof ed.name);
    ed.morph = morph ? 1 : 0;
    return runEditor(state);
}

} // namespace flt

PFX_DIALOG_PROC(dlgKernel)
{
    using namespace flt;
    if (message == WM_INITDIALOG) {
        auto* session = reinterpret_cast<EditorSession*>(lParam);
        if (!session || !session->state) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // Stored before initEditor, because filling the fields sends WM_COMMAND to this procedure,
        // which then needs to find the session.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        initEditor(dialog, *session);
        return TRUE;
    }
    EditorSession* session = sessionOf(dialog);
    if (!session)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        command(dialog, *session, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        // The mark is no control of its own, so it has to be drawn again with each repaint of the
        // dialog.
        drawMark(dialog, dc, session->state->editor, kMarkColour);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_CLOSE:
        // Closing the window takes the path of Cancel, so the placement is saved and the session
        // is marked as ended.
        command(dialog, *session, IDCANCEL, BN_CLICKED);
        return TRUE;
    case WM_DESTROY:
        ReleaseMacroWait(session->state->app);
        destroyCells(session->state->editor);
        // The session is about to leave runEditor's stack; with the pointer cleared, messages that
        // come after this one find no session.
        SetWindowLongPtr(dialog, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

PFX_DIALOG_PROC(dlgKernelFill)
{
    using namespace flt;
    // Here the user data is the editor record itself, not an EditorSession as in dlgKernel. It is
    // still null on WM_INITDIALOG, which is why ed is set again there.
    auto* ed = reinterpret_cast<KernelEditor*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        ed = reinterpret_cast<KernelEditor*>(lParam);
        setNumber(dialog, kFillValue, kFillLow, kFillHigh, ed ? ed->fill : 0, 4);
        return TRUE;
    case WM_COMMAND: {
        // The number is stored as soon as the field reports it, so OK has nothing left to read.
        // Cancel and closing return 0, which the caller tells apart from IDOK.
        const int id = LOWORD(wParam);
        if (id == kFillValue && ed && isValueNotification(HIWORD(wParam)))
            ed->fill = static_cast<int16_t>(std::clamp(getNumber(dialog, kFillValue), kFillLow, kFillHigh));
        else if (id == IDOK)
            EndDialog(dialog, IDOK);
        else if (id == IDCANCEL)
            EndDialog(dialog, 0);
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
