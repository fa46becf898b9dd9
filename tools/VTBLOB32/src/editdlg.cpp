// The object editing dialogs: the smoothing amount (100) and background
// flattening (2000) asked modally, and the split (200) and draw (300)
// dialogs, modeless, in which the user draws lines or shapes with the
// area-of-interest tools of the program.
//
// The split and draw dialogs share one drawn-line list, owned by the open
// dialog and freed when it is destroyed, whatever destroys it.  The image
// windows' events reach them as commands from the client procedure (741 a
// shape is complete, 876 a window painted, 877 another window became
// active, 8007 the image is about to change); their own buttons are 8001
// Undo, 8002 Cancel, 8003 OK.  Closing always goes through a posted
// WM_CLOSE, so a command that closes the dialog returns before the window
// it runs in is destroyed.
#include "blob.h"
#include "kspfx/export.h"

#include "kspfx/host.h"
#include "vtutil/resources.h"

#include "ksedit.h"
#include "vtutil/placement.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <vector>

VT_EXPORT INT_PTR CALLBACK dlgSmoothObjects(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgImageFlatten(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK DlgSplitObjects(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK DlgDrawObjects(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace blob {

namespace {

constexpr int kSmoothDialogId = 100;
constexpr int kSmoothAmount = 3108;
constexpr int kFlattenDialogId = 2000;
constexpr int kDarkBackground = 603;
constexpr int kBrightBackground = 604;
constexpr int kObjectWidth = 606;
constexpr int kSplitDialogId = 200;
constexpr int kDrawDialogId = 300;

constexpr UINT kCmdShapeDone = 741;
constexpr UINT kCmdWindowPainted = 876;
constexpr UINT kCmdWindowActivated = 877;
constexpr UINT kCmdUndo = 8001;
constexpr UINT kCmdCancel = 8002;
constexpr UINT kCmdOk = 8003;
constexpr UINT kCmdQuery = 8004;
constexpr int kSplitHint = 8005;
constexpr int kDrawHint = 8006;
constexpr UINT kCmdImageChanging = 8007;

constexpr UINT kStrSplitHintVariant = 20087;
constexpr UINT kStrDrawHintVariant = 20088;
constexpr UINT kStrSplitQuestion = 20283;
constexpr UINT kStrDrawQuestion = 20284;

constexpr LPARAM kNoAoiTool = 0xFFFF;
constexpr LPARAM kAoiToolBase = 0x10000;
constexpr int kSplitAoiTool = 4;
constexpr LONG kIrregularClosedCommand = 5;

constexpr int kSmoothLow = 1;
constexpr int kSmoothHigh = 100;
constexpr int kFlattenLow = 7;
constexpr int kFlattenHigh = 65535;

const VtStringEntry kStrings[] = {
    {kStrSplitHintVariant, "option-click when done."},
    {kStrDrawHintVariant, "and option-click when done."},
    {kStrSplitQuestion, "分割しますか?"},
    {kStrDrawQuestion, "結合しますか?"},
};
const StringTable g_strings(kStrings);

using namespace vtutil::styles;
constexpr DWORD kWholeNumber = WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(4);

const VtDlgItem kSmoothItems[] = {
    {kSmoothAmount, KSEDIT_CLASS, "平滑化の量", kWholeNumber, 0, 8, 8, 150, 14},
    {IDOK, "BUTTON", "OK", kDefault, 0, 46, 30, 54, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 104, 30, 54, 14},
};
const VtDlgItem kFlattenItems[] = {
    {kDarkBackground, "BUTTON", "暗い背景 (明るいｵﾌﾞｼﾞｪｸﾄ)", kRadio | WS_GROUP, 0, 12, 15, 156, 11},
    {kBrightBackground, "BUTTON", "明るい背景 (暗いｵﾌﾞｼﾞｪｸﾄ)", kRadio, 0, 12, 28, 156, 11},
    {kObjectWidth, KSEDIT_CLASS, "ｵﾌﾞｼﾞｪｸﾄの幅", kWholeNumber | WS_GROUP, 0, 6, 50, 168, 14},
    {IDOK, "BUTTON", "OK", kDefault, 0, 62, 72, 54, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 120, 72, 54, 14},
    // Last, so that the frame lies under the buttons it holds.
    {-1, "BUTTON", "背景", WS_VISIBLE | BS_GROUPBOX, 0, 6, 4, 168, 40},
};
const VtDlgItem kSplitItems[] = {
    {-1, "STATIC", "画像上でｵﾌﾞｼﾞｪｸﾄを分割する線を引いて下さい。", kLabel, 0, 6, 6, 176, 10},
    {kSplitHint, "STATIC", "線の終わりで右ｸﾘｯｸします。", kLabel, 0, 6, 18, 176, 10},
    {static_cast<int>(kCmdUndo), "BUTTON", "元に戻す", kButton, 0, 6, 34, 56, 14},
    {static_cast<int>(kCmdCancel), "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 66, 34, 56, 14},
    {static_cast<int>(kCmdOk), "BUTTON", "OK", kButton, 0, 126, 34, 56, 14},
};
const VtDlgItem kDrawItems[] = {
    {-1, "STATIC", "画像上でｵﾌﾞｼﾞｪｸﾄにする図形を描いて下さい。", kLabel, 0, 6, 6, 176, 10},
    {kDrawHint, "STATIC", "図形の終わりで右ｸﾘｯｸします。", kLabel, 0, 6, 18, 176, 10},
    {static_cast<int>(kCmdUndo), "BUTTON", "元に戻す", kButton, 0, 6, 34, 56, 14},
    {static_cast<int>(kCmdCancel), "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 66, 34, 56, 14},
    {static_cast<int>(kCmdOk), "BUTTON", "OK", kButton, 0, 126, 34, 56, 14},
};

const VtDlgTemplate kSmoothTemplate = {nullptr, kSmoothDialogId, "ｵﾌﾞｼﾞｪｸﾄの平滑化", kModal, 40, 40, 166, 52,
    kSmoothItems, vtutil::ItemCount(kSmoothItems), "MS Sans Serif", 8};
const VtDlgTemplate kFlattenTemplate = {nullptr, kFlattenDialogId, "背景の平坦化", kModal, 40, 40, 180, 94,
    kFlattenItems, vtutil::ItemCount(kFlattenItems), "MS Sans Serif", 8};
const VtDlgTemplate kSplitTemplate = {nullptr, kSplitDialogId, "ｵﾌﾞｼﾞｪｸﾄの分割", kModeless, 40, 40, 188, 56,
    kSplitItems, vtutil::ItemCount(kSplitItems), "MS Sans Serif", 8};
const VtDlgTemplate kDrawTemplate = {nullptr, kDrawDialogId, "ｵﾌﾞｼﾞｪｸﾄの描画", kModeless, 40, 40, 188, 56, kDrawItems,
    vtutil::ItemCount(kDrawItems), "MS Sans Serif", 8};

// The templates are resources of this library from its load on.
const DialogTemplates g_templates {&kSmoothTemplate, &kFlattenTemplate, &kSplitTemplate, &kDrawTemplate};

// ---- The drawn-line list ---------------------------------------------------------------

// The open split or draw dialog's session.  Only one exists at a time (the
// tool keeps one dialog handle), so it lives here rather than on the heap.
struct LineSession {
    HWND dialog = nullptr;
    bool split = true;
    bool closing = false;
    DrawnLine* first = nullptr;
    CORIMG keptImage = -1; // the split dialog keeps the image's irregular points
    POINT* kept = nullptr;
    LONG keptCount = 0;
};

struct EditState {
    LineSession session;
    // The kind of the last shape drawn for the draw dialog (1 rectangle,
    // 2 ellipse, 3 irregular), kept from one opening to the next.
    int drawKind = 3;
};

EditState& edit()
{
    return tool().editPart.as<EditState>();
}

void freeEntry(DrawnLine* entry)
{
    if (entry->points)
        CorImgFreeMem(entry->points);
    delete entry;
}

void freeList(LineSession& s)
{
    while (DrawnLine* entry = s.first) {
        s.first = entry->next;
        freeEntry(entry);
    }
}

DrawnLine* lastEntry(const LineSession& s)
{
    DrawnLine* e = s.first;
    while (e && e->next)
        e = e->next;
    return e;
}

bool isImageWindow(HWND window)
{
    return window && IsWindow(window) && windowImage(window) >= 0;
}

void selectAoiTool(int n)
{
    pfx::Request(tool().app, REQ_AOI_TOOL, kNoAoiTool);
    if (n > 0)
        pfx::Request(tool().app, REQ_AOI_TOOL, kAoiToolBase + n);
}

// The irregular tool's closed-outline mode (0 open lines, 2 as the tool
// starts), when the area-of-interest library is loaded.
void setTraceMode(LONG mode)
{
    using Irregular = LONG (*)(HWND, HWND, LONG, void*);
    HMODULE module = GetModuleHandle("VTAOI32");
    auto irregular = module ? reinterpret_cast<Irregular>(GetProcAddress(module, "AoiIrregular")) : nullptr;
    if (irregular)
        irregular(tool().app, nullptr, kIrregularClosedCommand, &mode);
}

// The image rectangle around the entries (from `from` on), false when
// there are no points.
bool boundsOf(const DrawnLine* from, RECT& r)
{
    bool any = false;
    r = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const DrawnLine* e = from; e; e = e->next)
        for (WORD i = 0; i < e->count; ++i) {
            const POINT& p = e->points[i];
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
            r.right = std::max(r.right, p.x);
            r.bottom = std::max(r.bottom, p.y);
            any = true;
        }
    return any;
}

// Invalidates (without erasing) the area of the entries in the window.
void invalidateLines(HWND window, const DrawnLine* from)
{
    RECT r {};
    if (!isImageWindow(window) || !boundsOf(from, r))
        return;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    toWindow(window, corners, 2);
    RECT area {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
        std::max(corners[0].x, corners[1].x) + 2, std::max(corners[0].y, corners[1].y) + 2};
    InvalidateRect(window, &area, FALSE);
}

void invalidateOne(HWND window, const DrawnLine* entry)
{
    if (!entry)
        return;
    DrawnLine alone = *entry;
    alone.next = nullptr;
    invalidateLines(window, &alone);
}

// Draws the list over the window: a green one-pixel polyline, thrice, so
// that it shows on any background.
void drawLines(const LineSession& s, HWND window)
{
    if (!s.first || !isImageWindow(window))
        return;
    HDC external = tool().externalDc;
    HDC dc = external ? external : GetDC(window);
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ old = pen ? SelectObject(dc, pen) : nullptr;
    std::vector<POINT> points;
    for (const DrawnLine* e = s.first; e; e = e->next) {
        if (!e->points || e->count == 0)
            continue;
        points.assign(e->points, e->points + e->count);
        toWindow(window, points.data(), static_cast<int>(points.size()));
        const int n = static_cast<int>(points.size());
        for (int pass = 0; pass < 3; ++pass) {
            if (pass > 0)
                for (POINT& p : points) {
                    p.x += pass == 1 ? 1 : 0;
                    p.y += pass == 2 ? 1 : 0;
                }
            Polyline(dc, points.data(), n);
        }
    }
    if (old)
        SelectObject(dc, old);
    if (pen)
        DeleteObject(pen);
    if (!external)
        ReleaseDC(window, dc);
}

void enableUndo(const LineSession& s, bool enable)
{
    if (HWND undo = GetDlgItem(s.dialog, static_cast<int>(kCmdUndo)))
        EnableWindow(undo, enable ? TRUE : FALSE);
}

// A completed shape: the split dialog takes the irregular points, the draw
// dialog the area of interest closed into a polygon.
void appendShape(LineSession& s)
{
    const CORIMG image = activeImage();
    if (image < 0)
        return;
    if (!s.split)
        pfx::Request(tool().app, REQ_GET_AOI, 0); // the image's AOI brought up to the window's
    LONG count = 0;
    POINT* points = s.split ? GetIrregularAoiPoints(image, &count) : GetImageAoiPoints(image, &count);
    if (!points)
        return;
    if (count <= 0) {
        CorImgFreeMem(points);
        return;
    }
    const auto n = static_cast<WORD>(std::min<LONG>(count, 0xFFFF));
    DrawnLine* last = lastEntry(s);
    // The area of interest stays on the image after it was taken (only the
    // irregular points are cleared): OK's pending shape must not add the
    // last one a second time.
    if (last && last->count == n && std::equal(points, points + n, last->points, [](const POINT& a, const POINT& b) {
            return a.x == b.x && a.y == b.y;
        })) {
        CorImgFreeMem(points);
        return;
    }
    auto* entry = new (std::nothrow) DrawnLine {points, n, nullptr};
    if (!entry) {
        CorImgFreeMem(points);
        return;
    }
    if (last)
        last->next = entry;
    else
        s.first = entry;
    SetIrregularAoiPoints(image, nullptr, 0);
    selectAoiTool(s.split ? kSplitAoiTool : edit().drawKind);
    enableUndo(s, s.first != nullptr);
}

void shapeDone(LineSession& s)
{
    if (!s.split) {
        AoiShapeRequest shape {};
        pfx::Request(tool().app, REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&shape));
        if (shape.shape != 0)
            edit().drawKind = shape.shape;
        if (shape.shape == 1 && isImageWindow(shape.window)) {
            POINT corners[2] = {{shape.left, shape.top}, {shape.right, shape.bottom}};
            toWindow(shape.window, corners, 2);
            RECT r {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                std::max(corners[0].x, corners[1].x) + 2, std::max(corners[0].y, corners[1].y) + 2};
            InvalidateRect(shape.window, &r, FALSE);
        }
    }
    appendShape(s);
}

void undoLast(LineSession& s)
{
    DrawnLine* last = lastEntry(s);
    if (!last)
        return;
    invalidateOne(activeWindow(), last);
    if (last == s.first) {
        s.first = nullptr;
    } else {
        DrawnLine* e = s.first;
        while (e->next != last)
            e = e->next;
        e->next = nullptr;
    }
    freeEntry(last);
}

void closeSession(LineSession& s)
{
    s.closing = true;
    PostMessage(s.dialog, WM_CLOSE, 0, 0);
}

void apply(LineSession& s)
{
    shapeDone(s);
    invalidateLines(activeWindow(), s.first);
    if (s.first) {
        if (s.split)
            SplitObjectsByLines(s.first);
        else
            AddDrawnObjects(s.first);
    }
    closeSession(s);
}

// The window a Cancel invalidates: the split dialog is given it by its
// sender; a button's own handle (or nothing) stands for the active window.
void discard(LineSession& s, LPARAM lParam)
{
    HWND given = reinterpret_cast<HWND>(lParam);
    invalidateLines(s.split && isImageWindow(given) ? given : activeWindow(), s.first);
    closeSession(s);
}

void imageChanging(LineSession& s, LPARAM lParam)
{
    if (!s.first) {
        discard(s, lParam);
        return;
    }
    char title[256] = {};
    GetWindowText(s.dialog, title, sizeof title);
    const std::string question = text(s.split ? kStrSplitQuestion : kStrDrawQuestion);
    // A running macro cannot be asked: its image change discards the lines.
    const int answer
        = macroRunning() ? IDNO : MessageBox(s.dialog, question.c_str(), title, MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES)
        apply(s);
    else
        discard(s, lParam);
}

void openSession(HWND dialog, bool split)
{
    LineSession& s = edit().session;
    freeList(s);
    s = LineSession {};
    s.dialog = dialog;
    s.split = split;
    Tool& t = tool();
    t.splitDialog = dialog;
    if (HWND main = t.mainWindow; main && IsWindow(main)) {
        EnableWindow(main, FALSE);
        ShowWindow(main, SW_HIDE);
    }
    pfx::Request(tool().app, REQ_AOI_TOOL, kNoAoiTool);
    if (split) {
        s.keptImage = activeImage();
        if (s.keptImage >= 0) {
            s.kept = GetIrregularAoiPoints(s.keptImage, &s.keptCount);
            SetIrregularAoiPoints(s.keptImage, nullptr, 0);
        }
        setTraceMode(0);
    }
    selectAoiTool(split ? kSplitAoiTool : edit().drawKind);
    enableUndo(s, false);
    RestoreWindowPlacement(dialog, t.app, kSettingsSection, split ? "SplitObjWinPos" : "DrawObjWinPos");
    if (GetWindowsVersion(nullptr, nullptr, nullptr) == VT_WINVER_8001)
        SetDlgItemText(
            dialog, split ? kSplitHint : kDrawHint, text(split ? kStrSplitHintVariant : kStrDrawHintVariant).c_str());
}

void endSession(LineSession& s)
{
    Tool& t = tool();
    if (t.splitDialog == s.dialog)
        t.splitDialog = nullptr;
    if (HWND main = t.mainWindow; main && IsWindow(main)) {
        EnableWindow(main, TRUE);
        ShowWindow(main, SW_SHOW);
    }
    pfx::Request(tool().app, REQ_AOI_TOOL, kNoAoiTool);
    if (s.split) {
        // The kept points go back to the image they came from, while it
        // is still there.
        if (s.keptImage >= 0 && imageType(s.keptImage) >= 0)
            SetIrregularAoiPoints(s.keptImage, s.kept, s.keptCount);
        setTraceMode(2);
    }
    if (s.kept)
        CorImgFreeMem(s.kept);
    s.kept = nullptr;
    s.keptCount = 0;
    freeList(s);
    SaveWindowPlacement(s.dialog, t.app, kSettingsSection, s.split ? "SplitObjWinPos" : "DrawObjWinPos");
    s.dialog = nullptr;
}

void command(LineSession& s, WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (s.closing && id != kCmdQuery && id != kCmdWindowPainted)
        return;
    switch (id) {
    case kCmdShapeDone:
        shapeDone(s);
        return;
    case kCmdWindowPainted:
        drawLines(s, reinterpret_cast<HWND>(lParam));
        return;
    case kCmdWindowActivated:
        invalidateLines(reinterpret_cast<HWND>(lParam), s.first);
        return;
    case kCmdUndo:
        undoLast(s);
        return;
    case IDCANCEL:
    case kCmdCancel:
        discard(s, lParam);
        return;
    case kCmdOk:
        apply(s);
        return;
    case kCmdQuery:
        // An address: only for callers inside this process.
        if (lParam && vtsysMessageSenderProcess() == 0)
            *reinterpret_cast<int*>(lParam) = s.first ? 1 : 0;
        return;
    case kCmdImageChanging:
        imageChanging(s, lParam);
        return;
    case IDOK:
        return;
    default:
        if (HWND window = activeWindow())
            SendMessage(window, WM_COMMAND, wParam, lParam);
        return;
    }
}

INT_PTR lineDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, bool split)
{
    LineSession& s = edit().session;
    switch (message) {
    case WM_INITDIALOG:
        if (s.dialog && s.dialog != dialog && IsWindow(s.dialog)) {
            // The other one is open: this one never starts.
            PostMessage(dialog, WM_CLOSE, 0, 0);
            return TRUE;
        }
        openSession(dialog, split);
        return TRUE;
    case WM_COMMAND:
        if (s.dialog == dialog)
            command(s, wParam, lParam);
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        if (s.dialog == dialog)
            endSession(s);
        return FALSE;
    default:
        return FALSE;
    }
}

void openLineDialog(HWND owner, bool split)
{
    Tool& t = tool();
    if (t.splitDialog && IsWindow(t.splitDialog)) {
        SetActiveWindow(t.splitDialog);
        return;
    }
    CreateDialogParam(vtsysModuleFromAddress(&kSplitTemplate), MAKEINTRESOURCE(split ? kSplitDialogId : kDrawDialogId),
        owner ? owner : t.app, split ? DlgSplitObjects : DlgDrawObjects, 0);
}

// ---- The modal dialogs ----------------------------------------------------------------

bool numberChanged(int code)
{
    return code == KSN_SPINRELEASED || code == KSN_EDITEND;
}

void disableApp(bool disable)
{
    if (HWND app = tool().app; app && IsWindow(app))
        EnableWindow(app, disable ? FALSE : TRUE);
}

// What a modal editing dialog does itself, its record of type Record the
// dialog's parameter; editingProcedure does the rest the same way for each:
// the program disabled while it is open, the placement kept, the record
// taking the fields on OK.
template<typename Record> struct EditingDialog {
    const char* placement;
    int focus;                                                      // the control that has the focus first
    void (*initialise)(HWND dialog, const Record* record);          // the fields shown
    void (*take)(HWND dialog, Record& record);                      // the fields into the record
    void (*command)(HWND dialog, Record& record, int id, int code); // a control other than OK and Cancel
};

template<typename Record>
INT_PTR editingProcedure(const EditingDialog<Record>& kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        kind.initialise(dialog, reinterpret_cast<const Record*>(lParam));
        disableApp(true);
        SetFocus(GetDlgItem(dialog, kind.focus));
        RestoreWindowPlacement(dialog, tool().app, kSettingsSection, kind.placement);
        return FALSE;
    case WM_COMMAND: {
        auto* record = reinterpret_cast<Record*>(GetWindowLongPtr(dialog, DWLP_USER));
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
            if (id == IDOK && record)
                kind.take(dialog, *record);
            EndDialog(dialog, id == IDOK ? 1 : 0);
        } else if (record) {
            kind.command(dialog, *record, id, HIWORD(wParam));
        }
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        disableApp(false);
        SaveWindowPlacement(dialog, tool().app, kSettingsSection, kind.placement);
        return FALSE;
    default:
        return FALSE;
    }
}

void showSmoothing(HWND dialog, const int* amount)
{
    setNumberLimits(dialog, kSmoothAmount, kSmoothLow, kSmoothHigh);
    setNumber(dialog, kSmoothAmount, amount ? *amount : kSmoothLow);
}

void takeSmoothing(HWND dialog, int& amount)
{
    amount = static_cast<int>(numberOf(dialog, kSmoothAmount));
}

void smoothingCommand(HWND dialog, int& amount, int id, int code)
{
    if (id == kSmoothAmount && numberChanged(code))
        takeSmoothing(dialog, amount);
}

const EditingDialog<int> kSmoothing
    = {"SmoothObjWinPos", kSmoothAmount, &showSmoothing, &takeSmoothing, &smoothingCommand};

INT_PTR smoothDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return editingProcedure(kSmoothing, dialog, message, wParam, lParam);
}

// The largest object width: the active image's pixel count, at most 65535.
int flattenLimit()
{
    WORD size[2] = {};
    const CORIMG image = activeImage();
    if (image < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0)
        return kFlattenHigh;
    const long pixels = static_cast<long>(size[0]) * static_cast<long>(size[1]);
    return static_cast<int>(std::clamp<long>(pixels, kFlattenLow, kFlattenHigh));
}

void showFlattening(HWND dialog, const CountState* record)
{
    const bool dark = record && record->brightObjects;
    CheckRadioButton(dialog, kDarkBackground, kBrightBackground, dark ? kDarkBackground : kBrightBackground);
    setNumberLimits(dialog, kObjectWidth, kFlattenLow, flattenLimit());
    setNumber(dialog, kObjectWidth, record ? record->featureSize : kFlattenLow);
}

void takeFlattening(HWND dialog, CountState& record)
{
    record.featureSize = static_cast<LONG>(numberOf(dialog, kObjectWidth));
}

void flatteningCommand(HWND dialog, CountState& record, int id, int code)
{
    switch (id) {
    case kDarkBackground:
    case kBrightBackground:
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
            record.brightObjects = id == kDarkBackground ? 1 : 0;
        break;
    case kObjectWidth:
        if (numberChanged(code))
            takeFlattening(dialog, record);
        break;
    default:
        break;
    }
}

const EditingDialog<CountState> kFlattening
    = {"FlattenWinPos", kDarkBackground, &showFlattening, &takeFlattening, &flatteningCommand};

INT_PTR flattenDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return editingProcedure(kFlattening, dialog, message, wParam, lParam);
}

const EditDialogEntries kEntries = {&RunSmoothingDialog, &RunFlattenDialog, &OpenSplitDialog, &OpenDrawDialog};

} // namespace

int RunSmoothingDialog(HWND owner, int initialAmount)
{
    int amount = std::clamp(initialAmount, kSmoothLow, kSmoothHigh);
    const INT_PTR result = DialogBoxParam(vtsysModuleFromAddress(&kSmoothTemplate), MAKEINTRESOURCE(kSmoothDialogId),
        owner ? owner : tool().app, dlgSmoothObjects, reinterpret_cast<LPARAM>(&amount));
    return result == 1 ? std::clamp(amount, kSmoothLow, kSmoothHigh) : -1;
}

int RunFlattenDialog(HWND owner, CountState& record)
{
    const INT_PTR result = DialogBoxParam(vtsysModuleFromAddress(&kFlattenTemplate), MAKEINTRESOURCE(kFlattenDialogId),
        owner ? owner : tool().app, dlgImageFlatten, reinterpret_cast<LPARAM>(&record));
    if (result != 1)
        return 0;
    record.featureSize = std::clamp<LONG>(record.featureSize, kFlattenLow, flattenLimit());
    return 1;
}

void OpenSplitDialog(HWND owner)
{
    openLineDialog(owner, true);
}

void OpenDrawDialog(HWND owner)
{
    openLineDialog(owner, false);
}

} // namespace blob

using namespace blob;

PFX_TABLE_EXPORT(EditDialogEntries, BlobEditDialogEntries, kEntries)

PFX_DIALOG_EXPORT(dlgSmoothObjects, smoothDialog)

PFX_DIALOG_EXPORT(dlgImageFlatten, flattenDialog)

PFX_EXPORT(INT_PTR, DlgSplitObjects, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), FALSE)
{
    return lineDialog(dialog, message, wParam, lParam, true);
}

PFX_EXPORT(INT_PTR, DlgDrawObjects, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), FALSE)
{
    return lineDialog(dialog, message, wParam, lParam, false);
}
