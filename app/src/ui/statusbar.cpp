// The status bar: panes, embedded buttons, progress strip and the main
// window title.
//
// The bar is its own window class with eight panes in window order
// (pane 0 the embedded controls, pane 1 the main message, panes 2..7 the
// information panes).  Callers address panes by slot: slot s (0..6) is pane
// s + 1 and slot 7 is pane 0.
#include "ui/statusbar.h"

#include "model/settings.h"
#include "ui/statusbar_internal.h"

#include "vtutil/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kBarClass = "VtStatusBar";
constexpr const char* kButtonClass = "VtStatusButton";
constexpr int kPaneCount = STATUS_SLOT_COUNT;
constexpr int kGap = 2;
constexpr int kBorderY = 2;
constexpr int kMinDragWidth = 20;
constexpr UINT kNoBorders = 0x0100;
constexpr UINT kStretch = 0x08000000;
constexpr int kGapWidth = 10;
constexpr int kButtonWidth = 22;
constexpr int kButtonHeight = 18;
constexpr DWORD kProgressPeriod = 200;

// Default widths of the information panes in digit widths (slots 1..6).
constexpr int kDefaultDigits[7] = {0, 10, 6, 15, 12, 8, 36};

struct Pane {
    UINT style = 0;
    int width = 0;
    std::string text;
};

// One slot: width in pixels (-1 until set), width at set-up, command, shown.
struct StatusPaneSlot {
    int width = -1;
    int setupWidth = -1;
    int command = -1;
    bool shown = true;
};

struct EmbeddedControl {
    HWND window = nullptr;
    HWND owner = nullptr;
    int left = 0, top = 0, right = 0, height = 0;
    int id = -1;
    std::string tip;
};

struct BarState {
    HWND mainWindow = nullptr;
    Pane panes[kPaneCount];
    RECT paneRects[kPaneCount] {};
    StatusPaneSlot slots[kPaneCount];
    RECT itemRects[kPaneCount] {};
    RECT messageRect {};
    std::vector<EmbeddedControl> controls;
    int interaction = 0; // 0 idle, 1 right button down, 3 menu open, 11..16 dragging
    int dragMax = 0;
    int frameBorder = 4;
    int digitWidth = 7;
    int minHeight = 0;
    int pane0MinWidth = -1;
    // Progress.
    int minimum = 0, maximum = 0, current = 0, range = 0, drawnWidth = 0;
    DWORD progressTime = 0;
    DWORD progressPeriod = kProgressPeriod;
    bool cancelClicked = false;
    HWND cancelButton = nullptr;
    bool progressUp = false;
    // Title.
    bool titleMarked = false;
};

BarState g_bar;

std::string defaultText(UINT id)
{
    switch (id) {
    case 30190:
        return "Cancel";
    case 30054:
        return "Recording macro";
    case 30055:
        return "Running macro - stopping";
    case 30056:
        return "Running macro - press Esc to stop";
    case 15005:
        return "Apply to the selected frame only";
    case 15006:
        return "Apply to the selected frame range";
    case 15007:
        return "Colour management is on; turn it off in the Edit menu";
    case 15008:
        return "Colour management is off; turn it on in the Edit menu";
    case 15009:
        return "Colour management does not apply to grey images; open a colour image";
    default:
        return {};
    }
}

HWND findBar()
{
    HWND main = g_bar.mainWindow;
    if (!main || !IsWindow(main))
        return nullptr;
    HWND bar = GetDlgItem(main, STATUS_BAR_ID);
    return bar && IsWindow(bar) ? bar : nullptr;
}

int paneOfSlot(int slot)
{
    return slot == 7 ? 0 : slot + 1;
}

// Lays the panes out left to right; the stretching pane takes what the
// others leave.
void recalcPanes(HWND bar)
{
    RECT client {};
    GetClientRect(bar, &client);
    int fixed = 0;
    int stretchCount = 0;
    for (const Pane& pane : g_bar.panes) {
        if (pane.style & kStretch)
            ++stretchCount;
        else
            fixed += pane.width;
    }
    const int rest = std::max(0, static_cast<int>(client.right) - fixed - kGap * (kPaneCount - 1) - g_bar.frameBorder);
    int x = 0;
    for (int i = 0; i < kPaneCount; ++i) {
        const Pane& pane = g_bar.panes[i];
        const int width = (pane.style & kStretch) ? rest / std::max(1, stretchCount) : pane.width;
        g_bar.paneRects[i] = RECT {x, kBorderY, x + width, std::max<LONG>(kBorderY, client.bottom - kBorderY)};
        x += width + (width > 0 ? kGap : 0);
    }
}

// Item rectangles: each slot's pane inset by one pixel left and right; the
// message rectangle is pane 1 with its right edge one pixel in.
void recalcItemRects(HWND bar)
{
    recalcPanes(bar);
    for (int slot = 0; slot < kPaneCount; ++slot) {
        RECT r = g_bar.paneRects[paneOfSlot(slot)];
        r.left += 1;
        r.right -= 1;
        g_bar.itemRects[slot] = r;
    }
    g_bar.messageRect = g_bar.paneRects[1];
    g_bar.messageRect.right -= 1;
    InvalidateRect(bar, nullptr, TRUE);
}

void setPaneStyleWidth(int pane, UINT style, int width)
{
    g_bar.panes[pane].style = style;
    g_bar.panes[pane].width = width;
}

void drawBar(HWND bar)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(bar, &ps);
    RECT client {};
    GetClientRect(bar, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < kPaneCount; ++i) {
        const Pane& pane = g_bar.panes[i];
        RECT r = g_bar.paneRects[i];
        if (r.right <= r.left)
            continue;
        if (!(pane.style & kNoBorders))
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        if (!pane.text.empty()) {
            RECT textRect = r;
            textRect.left += 2;
            DrawText(dc, pane.text.c_str(), -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
    }
    // The progress strip is drawn inverted over the message pane.
    if (g_bar.progressUp && g_bar.drawnWidth > 0) {
        const RECT& m = g_bar.messageRect;
        PatBlt(dc, m.left + 1, m.top + 1, g_bar.drawnWidth, m.bottom - m.top - 2, DSTINVERT);
    }
    EndPaint(bar, &ps);
}

void writeLayout()
{
    HKEY root = OpenRootKey(g_bar.mainWindow, 1, KEY_WRITE);
    if (!root)
        return;
    int32_t values[8] = {};
    for (int slot = 1; slot <= 6; ++slot)
        values[slot] = g_bar.slots[slot].width;
    unsigned char bytes[32];
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<unsigned char>(static_cast<uint32_t>(values[i]) >> (8 * b));
    SetRegistryBinary(PREFERENCES_SECTION, "StatusBarLayout", bytes, sizeof bytes, root);
    CloseRootKey(root);
}

int32_t* preferenceOfSlot(int slot)
{
    ProgramSettings& s = programSettings();
    switch (slot) {
    case 1:
        return &s.prfShowCurPos;
    case 2:
        return &s.prfShowPixVal;
    case 3:
        return &s.prfShowFrameExt;
    case 4:
        return &s.prfShowFrameDim;
    case 5:
        return &s.prfShowICalUnit;
    case 6:
        return &s.prfShowSCalUnit;
    default:
        return nullptr;
    }
}

// The edge hit zone of a shown information pane: the gap right of it, and
// for the last pane the frame border width right of it.
int edgeHit(int x)
{
    for (int slot = 1; slot <= 6; ++slot) {
        if (!g_bar.slots[slot].shown)
            continue;
        const RECT& r = g_bar.paneRects[paneOfSlot(slot)];
        const int zone = slot == 6 ? g_bar.frameBorder : kGap;
        if (x >= r.right && x < r.right + zone)
            return slot;
    }
    return 0;
}

void showRightClickMenu(HWND bar, POINT pt)
{
    static const char* const kLabels[6] = {"Cursor position", "Pixel value", "AOI extent", "Image/AOI size",
        "Intensity calibration unit", "Spatial calibration unit"};
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < 6; ++i)
        AppendMenu(menu, MF_STRING | (g_bar.slots[i + 1].shown ? MF_CHECKED : MF_UNCHECKED), IDM_STATUS_PANE_FIRST + i,
            kLabels[i]);
    ClientToScreen(bar, &pt);
    const UINT chosen
        = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, pt.x, pt.y, 0, bar, nullptr));
    DestroyMenu(menu);
    if (chosen)
        SendMessage(bar, WM_COMMAND, chosen, 0);
}

void togglePane(HWND bar, int slot)
{
    StatusPaneSlot& s = g_bar.slots[slot];
    s.shown = !s.shown;
    const int pane = paneOfSlot(slot);
    if (s.shown) {
        setPaneStyleWidth(pane, g_bar.panes[pane].style & ~kNoBorders, s.width);
    } else {
        setPaneStyleWidth(pane, g_bar.panes[pane].style | kNoBorders, 0);
        g_bar.panes[pane].text.clear();
    }
    recalcItemRects(bar);
    if (int32_t* pref = preferenceOfSlot(slot))
        *pref = s.shown ? 1 : 0;
}

void endInteraction(HWND bar)
{
    if (g_bar.interaction == 0)
        return;
    const bool dragging = g_bar.interaction > 10;
    ReleaseCapture();
    recalcItemRects(bar);
    if (dragging)
        writeLayout();
    g_bar.interaction = 0;
}

LRESULT CALLBACK statusBarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        drawBar(bar);
        return 0;
    case WM_SIZE:
        recalcItemRects(bar);
        return 0;
    case WM_SETCURSOR: {
        POINT pt {};
        GetCursorPos(&pt);
        ScreenToClient(bar, &pt);
        if (edgeHit(pt.x)) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        break;
    }
    case WM_LBUTTONDOWN: {
        const int slot = edgeHit(static_cast<short>(LOWORD(lParam)));
        if (slot && g_bar.interaction == 0) {
            g_bar.interaction = 10 + slot;
            SetCapture(bar);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (g_bar.interaction > 10) {
            const int slot = g_bar.interaction - 10;
            const int x = static_cast<short>(LOWORD(lParam));
            const RECT& r = g_bar.paneRects[paneOfSlot(slot)];
            int width = x + 1 - r.left - g_bar.frameBorder;
            if (width < kMinDragWidth)
                width = kMinDragWidth;
            else if (width > g_bar.dragMax)
                width = g_bar.dragMax;
            else
                g_bar.slots[slot].width = width;
            const int pane = paneOfSlot(slot);
            if (g_bar.panes[pane].width != width) {
                g_bar.panes[pane].width = width;
                recalcItemRects(bar);
            }
        } else if (edgeHit(static_cast<short>(LOWORD(lParam)))) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        endInteraction(bar);
        return 0;
    case WM_RBUTTONDOWN:
        g_bar.interaction = 1;
        SetCapture(bar);
        return 0;
    case WM_RBUTTONUP:
        if (g_bar.interaction == 1) {
            ReleaseCapture();
            g_bar.interaction = 3;
            showRightClickMenu(bar, POINT {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            g_bar.interaction = 0;
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const RECT& r = g_bar.paneRects[paneOfSlot(6)];
        if (g_bar.slots[6].shown && pt.x > r.left && pt.x < r.right - 1 && pt.y > r.top && pt.y < r.bottom - 1)
            vtstatus::showSpatialCalibration();
        return 0;
    }
    case WM_SYSCOLORCHANGE:
        for (const EmbeddedControl& c : g_bar.controls)
            if (c.window)
                SendMessage(c.window, WM_SYSCOLORCHANGE, wParam, lParam);
        return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= IDM_STATUS_PANE_FIRST && id <= IDM_STATUS_PANE_LAST) {
            togglePane(bar, id - IDM_STATUS_PANE_FIRST + 1);
            return 0;
        }
        if (id == IDC_STATUS_CANCEL && g_bar.cancelButton) {
            g_bar.cancelClicked = true;
            return 0;
        }
        // A click on an embedded control goes to the control's owner.
        for (const EmbeddedControl& c : g_bar.controls)
            if (c.window && c.id == id && c.owner)
                return SendMessage(c.owner, WM_COMMAND, wParam, lParam);
        return 0;
    }
    case SB_SETMINHEIGHT_MSG:
        g_bar.minHeight = static_cast<int>(wParam);
        return 0;
    default:
        break;
    }
    return DefWindowProc(bar, msg, wParam, lParam);
}

// A small bitmap button: its state (0x401) picks the picture, availability
// (0x403) shows or hides it; a click is a command to the parent.
struct ButtonData {
    int state = 0;
    int states = 2;
    int available = 1;
};

LRESULT CALLBACK statusButtonProc(HWND button, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* data = reinterpret_cast<ButtonData*>(GetWindowLongPtr(button, GWLP_USERDATA));
    switch (msg) {
    case WM_NCDESTROY:
        delete data;
        SetWindowLongPtr(button, GWLP_USERDATA, 0);
        break;
    case BTN_SETSTATE:
        if (data) {
            data->state = static_cast<int>(wParam);
            InvalidateRect(button, nullptr, TRUE);
        }
        return 0;
    case BTN_GETSTATE:
        return data ? data->state : 0;
    case BTN_SETAVAILABLE:
        if (data) {
            data->available = wParam ? 1 : 0;
            ShowWindow(button, wParam ? SW_SHOWNA : SW_HIDE);
        }
        return 0;
    case BTN_GETAVAILABLE:
        return data ? data->available : 0;
    case WM_LBUTTONUP:
        if (IsWindowEnabled(button))
            SendMessage(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                reinterpret_cast<LPARAM>(button));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(button, &ps);
        RECT r {};
        GetClientRect(button, &r);
        FillRect(dc, &r, GetSysColorBrush(data && data->state ? COLOR_BTNSHADOW : COLOR_BTNFACE));
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        EndPaint(button, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProc(button, msg, wParam, lParam);
}

bool registerClasses()
{
    static bool done = false;
    if (done)
        return true;
    WNDCLASS wc {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = statusBarProc;
    wc.lpszClassName = kBarClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    if (!RegisterClass(&wc))
        return false;
    WNDCLASS bc {};
    bc.lpfnWndProc = statusButtonProc;
    bc.lpszClassName = kButtonClass;
    if (!RegisterClass(&bc))
        return false;
    done = true;
    return true;
}

int textWidth(HWND bar, const std::string& text)
{
    HDC dc = GetDC(bar);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size {};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ReleaseDC(bar, dc);
    return size.cx;
}

// Common part of adding an embedded control.
HWND addControl(HWND bar, HWND owner, int controlId, int states, int top, bool gap)
{
    if (static_cast<int>(g_bar.controls.size()) >= STATUS_MAX_CONTROLS)
        return nullptr;
    if (g_bar.pane0MinWidth < 0)
        g_bar.pane0MinWidth = textWidth(bar, vtstatus::appText(30190)) + 20;
    const int left = g_bar.controls.empty() ? g_bar.frameBorder : g_bar.controls.back().right;
    EmbeddedControl c;
    c.owner = owner;
    c.id = gap ? -1 : controlId;
    c.left = left;
    c.top = top;
    if (gap) {
        c.right = left + kGapWidth;
    } else {
        c.window = CreateWindowEx(0, kButtonClass, "", WS_CHILD | WS_VISIBLE, left, top, kButtonWidth, kButtonHeight,
            bar, vtHandleFromId<HMENU>(static_cast<uint32_t>(controlId)), nullptr, nullptr);
        if (!c.window)
            return nullptr;
        auto* data = new ButtonData;
        data->states = states;
        SetWindowLongPtr(c.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
        c.right = left + kButtonWidth;
        c.height = kButtonHeight;
    }
    g_bar.controls.push_back(c);
    Pane& pane0 = g_bar.panes[0];
    pane0.width = std::max(g_bar.pane0MinWidth, c.right + 2);
    int tallest = 0;
    for (const EmbeddedControl& e : g_bar.controls)
        tallest = std::max(tallest, e.height);
    g_bar.minHeight = std::max(g_bar.minHeight, tallest + 2);
    PositionStatusBar();
    recalcItemRects(bar);
    return c.window;
}

void setTitle(HWND main, const std::string& text)
{
    SetWindowText(main, text.substr(0, 387).c_str());
}

std::string caption()
{
    const StatusBarServices& s = statusBarServices();
    return s.caption ? s.caption() : std::string("Vistrel Prime");
}

bool serviceFlag(const std::function<bool()>& f)
{
    return f && f();
}

} // namespace

namespace vtstatus {

std::string appText(UINT id)
{
    char buffer[260] = {};
    if (LoadString(nullptr, id, buffer, sizeof buffer) > 0)
        return buffer;
    return defaultText(id);
}

const char* tipText(int controlIndex)
{
    if (controlIndex < 0 || controlIndex >= static_cast<int>(g_bar.controls.size()))
        return nullptr;
    return g_bar.controls[controlIndex].tip.c_str();
}

HWND controlWindow(int controlIndex)
{
    if (controlIndex < 0 || controlIndex >= static_cast<int>(g_bar.controls.size()))
        return nullptr;
    return g_bar.controls[controlIndex].window;
}

int controlCount()
{
    return static_cast<int>(g_bar.controls.size());
}
int interactionState()
{
    return g_bar.interaction;
}
RECT paneRect(int slot)
{
    return slot >= 0 && slot < kPaneCount ? g_bar.paneRects[paneOfSlot(slot)] : RECT {};
}
int progressDrawnWidth()
{
    return g_bar.drawnWidth;
}
HWND cancelButton()
{
    return g_bar.cancelButton;
}
int minHeight()
{
    return g_bar.minHeight;
}
void clickCancel()
{
    if (g_bar.cancelButton)
        g_bar.cancelClicked = true;
}

} // namespace vtstatus

StatusBarServices& statusBarServices()
{
    static StatusBarServices services;
    return services;
}

void BindStatusBar(HWND mainWindow)
{
    if (g_bar.mainWindow != mainWindow) {
        g_bar = BarState {};
        g_bar.mainWindow = mainWindow;
    }
}

HWND GetStatusBarWindow()
{
    return findBar();
}

HWND CreateStatusBar(HWND frame)
{
    if (!frame || !registerClasses())
        return nullptr;
    BindStatusBar(frame);
    g_bar.controls.clear();
    for (Pane& pane : g_bar.panes)
        pane = Pane {};
    g_bar.panes[1].style = kStretch | kNoBorders;
    HWND bar = CreateWindowEx(0, kBarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 22, frame,
        vtHandleFromId<HMENU>(STATUS_BAR_ID), nullptr, nullptr);
    if (!bar)
        return nullptr;
    SendMessage(bar, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    PositionStatusBar();
    return bar;
}

int PositionStatusBar()
{
    HWND bar = findBar();
    if (!bar)
        return 0;
    RECT client {};
    GetClientRect(GetParent(bar), &client);
    const int height = std::max(22, g_bar.minHeight + 2 * kBorderY);
    MoveWindow(bar, 0, client.bottom - height, client.right, height, TRUE);
    recalcItemRects(bar);
    return height;
}

void InitStatusLayout()
{
    HWND bar = findBar();
    if (!bar)
        return;
    g_bar.interaction = 0;
    g_bar.progressPeriod = kProgressPeriod;
    g_bar.progressTime = 0;
    for (int slot = 1; slot < kPaneCount; ++slot)
        g_bar.slots[slot].width = -1;

    // A stored layout is taken only as exactly 32 bytes.
    if (HKEY root = OpenRootKey(g_bar.mainWindow, 1, KEY_READ)) {
        unsigned char bytes[40] = {};
        if (GetRegistryBinary(PREFERENCES_SECTION, "StatusBarLayout", bytes, sizeof bytes, nullptr, 0, root) == 32) {
            for (int slot = 1; slot <= 6; ++slot) {
                uint32_t v = 0;
                for (int b = 0; b < 4; ++b)
                    v |= static_cast<uint32_t>(bytes[4 * slot + b]) << (8 * b);
                g_bar.slots[slot].width = static_cast<int32_t>(v);
            }
        }
        CloseRootKey(root);
    }

    g_bar.digitWidth = std::max(1, textWidth(bar, "4"));
    const ProgramSettings& s = programSettings();
    const int32_t shown[7] = {1, s.prfShowCurPos, s.prfShowPixVal, s.prfShowFrameExt, s.prfShowFrameDim,
        s.prfShowICalUnit, s.prfShowSCalUnit};
    g_bar.slots[0].command = -1;
    g_bar.slots[0].shown = true;
    for (int slot = 1; slot <= 6; ++slot) {
        g_bar.slots[slot].command = IDM_STATUS_PANE_FIRST + slot - 1;
        g_bar.slots[slot].shown = shown[slot] != 0;
    }
    g_bar.slots[7].command = -1;
    g_bar.slots[7].shown = true;

    g_bar.frameBorder = GetSystemMetrics(SM_CXFRAME);
    g_bar.dragMax = 0;
    for (int slot = 0; slot < kPaneCount; ++slot) {
        Pane& pane = g_bar.panes[paneOfSlot(slot)];
        StatusPaneSlot& st = g_bar.slots[slot];
        if (slot == 0) {
            pane.style = kStretch | kNoBorders;
        } else if (slot == 7) {
            pane.style = kNoBorders;
            pane.width = 40;
        } else {
            pane.style &= ~kStretch;
            // A stored width that makes no sense gets the default.
            if (st.width <= 0)
                st.width = kDefaultDigits[slot] * g_bar.digitWidth;
            if (st.shown) {
                pane.style &= ~kNoBorders;
                pane.width = st.width;
            } else {
                pane.style |= kNoBorders;
                pane.width = 0;
                pane.text.clear();
            }
        }
        if (slot != 0)
            g_bar.dragMax = std::max(g_bar.dragMax, slot == 7 ? pane.width : st.width);
        st.setupWidth = pane.width;
    }
    recalcItemRects(bar);
}

void SetStatusText(int slot, const char* text)
{
    HWND bar = findBar();
    if (!bar || slot < 0 || slot > 7)
        return;
    if (serviceFlag(statusBarServices().textUpdatesSuppressed))
        return;
    if (!g_bar.slots[slot].shown)
        return;
    Pane& pane = g_bar.panes[paneOfSlot(slot)];
    pane.text = text ? text : "";
    // An information pane too narrow for its text (a colour value in a pane
    // of six digits) widens to show all of it: the text is drawn 2 pixels
    // in, and keeps a small margin before the border.
    if (slot >= 1 && slot <= 6 && !pane.text.empty() && g_bar.interaction < 11) {
        const int needed = textWidth(bar, pane.text) + 6;
        if (needed > pane.width) {
            pane.width = g_bar.slots[slot].width = needed;
            g_bar.dragMax = std::max(g_bar.dragMax, needed);
            recalcItemRects(bar);
            return;
        }
    }
    InvalidateRect(bar, &g_bar.paneRects[paneOfSlot(slot)], TRUE);
}

void SetStatusTip(int controlIndex, UINT stringId)
{
    if (!findBar() || controlIndex < 0 || controlIndex >= static_cast<int>(g_bar.controls.size()))
        return;
    g_bar.controls[controlIndex].tip = vtstatus::appText(stringId);
}

HWND AddStatusButton(HWND owner, int controlId, HINSTANCE, int bitmap1, int bitmap2, int bitmap3)
{
    HWND bar = findBar();
    if (!bar)
        return nullptr;
    (void)bitmap1;
    (void)bitmap2;
    // With a third picture the button is a state button, else a tool button.
    return addControl(bar, owner, controlId, bitmap3 ? 3 : 2, 0, false);
}

HWND AddStatusStateButton(HWND owner, int controlId, HINSTANCE, int bitmapCount, const int* bitmapIds)
{
    HWND bar = findBar();
    if (!bar)
        return nullptr;
    if (bitmapCount == 0 && !bitmapIds) {
        addControl(bar, owner, controlId, 0, 0, true);
        return nullptr;
    }
    return addControl(bar, owner, controlId, std::max(1, bitmapCount), 1, false);
}

void ShowStatusPane(int slot, int shown)
{
    HWND bar = findBar();
    if (!bar || slot < 0 || slot > 7)
        return;
    StatusPaneSlot& st = g_bar.slots[slot];
    const bool flag = shown != 0;
    if (st.shown == flag)
        return;
    Pane& pane = g_bar.panes[paneOfSlot(slot)];
    if (flag && slot >= 1 && slot <= 6)
        pane.style &= ~kNoBorders;
    else
        pane.style |= kNoBorders;
    pane.width = flag ? std::max(0, st.width) : 0;
    if (!flag)
        pane.text.clear();
    st.shown = flag;
    recalcItemRects(bar);
}

void RepaintStatusBar()
{
    if (HWND bar = findBar()) {
        InvalidateRect(bar, nullptr, TRUE);
        UpdateWindow(bar);
    }
}

void BeginStatusProgress(int minimum, int maximum)
{
    HWND bar = findBar();
    if (!bar)
        return;
    if (g_bar.mainWindow)
        UpdateWindow(g_bar.mainWindow);
    g_bar.minimum = minimum;
    g_bar.maximum = maximum;
    g_bar.range = maximum - minimum;
    g_bar.current = 0;
    g_bar.drawnWidth = 0;
    g_bar.progressTime = 0;
    g_bar.progressUp = true;
    InvalidateRect(bar, nullptr, TRUE);
    if (g_bar.cancelButton)
        return;
    for (const EmbeddedControl& c : g_bar.controls)
        if (c.window)
            ShowWindow(c.window, SW_HIDE);
    const std::string caption = vtstatus::appText(30190);
    g_bar.cancelButton = CreateWindowEx(0, "Button", caption.c_str(), WS_CHILD | BS_PUSHBUTTON, 0, 0,
        std::max(1, g_bar.panes[0].width), 18, bar, vtHandleFromId<HMENU>(IDC_STATUS_CANCEL), nullptr, nullptr);
    if (g_bar.cancelButton) {
        SendMessage(g_bar.cancelButton, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
        ShowWindow(g_bar.cancelButton, SW_SHOW);
    }
    g_bar.cancelClicked = false;
}

namespace {

// Esc or Cancel: cancels outside a macro or when the macro was already
// asked to stop; otherwise asks the macro to stop and goes on.
bool cancelRequested()
{
    const StatusBarServices& s = statusBarServices();
    if (!serviceFlag(s.isMacroRunning) || serviceFlag(s.macroStopRequested))
        return true;
    if (s.requestMacroStop)
        s.requestMacroStop();
    return false;
}

} // namespace

int StepStatusProgress(int value)
{
    HWND bar = findBar();
    if (!bar || !g_bar.progressUp)
        return 0;
    value = std::clamp(value, std::min(g_bar.minimum, g_bar.maximum), std::max(g_bar.minimum, g_bar.maximum));
    if (value == g_bar.current)
        return 0;
    g_bar.current = value;
    const DWORD now = GetTickCount();
    if (g_bar.progressTime != 0 && now - g_bar.progressTime < g_bar.progressPeriod && value != g_bar.maximum)
        return 0;
    g_bar.progressTime = now ? now : 1;

    MSG msg {};
    if (PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) && msg.wParam == VK_ESCAPE) {
        if (cancelRequested())
            return 1;
    }
    if (g_bar.cancelButton) {
        while (PeekMessage(&msg, g_bar.cancelButton, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (g_bar.cancelClicked) {
            g_bar.cancelClicked = false;
            if (cancelRequested())
                return 1;
        }
    }

    if (g_bar.range == 0)
        return 0;
    const int messageWidth = g_bar.messageRect.right - g_bar.messageRect.left;
    const long long span = std::llabs(static_cast<long long>(value) - g_bar.minimum);
    const int width = static_cast<int>(span * std::max(0, messageWidth - 1) / std::llabs(g_bar.range));
    if (width != g_bar.drawnWidth) {
        HDC dc = GetDC(bar);
        const RECT& m = g_bar.messageRect;
        const int from = std::min(width, g_bar.drawnWidth);
        const int to = std::max(width, g_bar.drawnWidth);
        if (programSettings().prfDarkMode) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
            PatBlt(dc, m.left + 1 + from, m.top + 1, to - from, m.bottom - m.top - 2, PATINVERT);
            SelectObject(dc, old);
        } else {
            PatBlt(dc, m.left + 1 + from, m.top + 1, to - from, m.bottom - m.top - 2, DSTINVERT);
        }
        ReleaseDC(bar, dc);
        g_bar.drawnWidth = width;
    }
    return 0;
}

void EndStatusProgress()
{
    HWND bar = findBar();
    if (!bar)
        return;
    g_bar.current = 0;
    g_bar.range = 0;
    g_bar.drawnWidth = 0;
    g_bar.progressUp = false;
    SetStatusText(2, "");
    if (g_bar.cancelButton) {
        DestroyWindow(g_bar.cancelButton);
        g_bar.cancelButton = nullptr;
    }
    // Controls come back as their availability says.
    for (const EmbeddedControl& c : g_bar.controls)
        if (c.window && SendMessage(c.window, BTN_GETAVAILABLE, 0, 0))
            ShowWindow(c.window, SW_SHOWNA);
    InvalidateRect(bar, nullptr, TRUE);
}

namespace {

HWND controlById(int id)
{
    for (const EmbeddedControl& c : g_bar.controls)
        if (c.id == id)
            return c.window;
    return nullptr;
}

int indexOfControl(int id)
{
    for (size_t i = 0; i < g_bar.controls.size(); ++i)
        if (g_bar.controls[i].id == id)
            return static_cast<int>(i);
    return -1;
}

} // namespace

void UpdateStatusControls()
{
    if (!findBar())
        return;
    const StatusBarServices& s = statusBarServices();
    int frames = 1, applyToRange = 0, imageType = 0;
    const bool active = s.activeImageState && s.activeImageState(&frames, &applyToRange, &imageType);
    if (!active) {
        frames = 0;
        applyToRange = 0;
    }
    if (frames <= 1)
        applyToRange = 0;
    if (HWND range = controlById(IDC_STATUS_FRAME_RANGE)) {
        SendMessage(range, BTN_SETAVAILABLE, frames > 1, 0);
        if (frames > 1)
            SendMessage(range, BTN_SETSTATE, applyToRange ? 1 : 0, 0);
    }
    if (HWND current = controlById(IDC_STATUS_CURRENT_FRAME)) {
        SendMessage(current, BTN_SETAVAILABLE, active, 0);
        if (active) {
            SendMessage(current, BTN_SETSTATE, applyToRange ? 0 : 1, 0);
            EnableWindow(current, frames > 1);
        }
    }
    UpdateColourControls();
}

void UpdateColourControls()
{
    if (!findBar())
        return;
    const StatusBarServices& s = statusBarServices();
    int frames = 1, applyToRange = 0, imageType = 0;
    if (!(s.activeImageState && s.activeImageState(&frames, &applyToRange, &imageType)))
        imageType = 0;
    HWND indicator = controlById(IDC_STATUS_COLOUR_INDICATOR);
    const int tipIndex = indexOfControl(IDC_STATUS_COLOUR_INDICATOR);
    // RGB, RGB36 and RGB48 are the colour types.
    if (imageType == 3 || imageType == 8 || imageType == 9) {
        int value = 0;
        vtstatus::colourManagementState(&value);
        const bool on = (value & 0xFFFF) != 0;
        if (indicator)
            SendMessage(indicator, BTN_SETSTATE, on ? 1 : 0, 0);
        SetStatusTip(tipIndex, on ? 15007 : 15008);
    } else {
        if (indicator)
            SendMessage(indicator, BTN_SETSTATE, 2, 0);
        SetStatusTip(tipIndex, 15009);
    }
}

void SetMainTitle(const char* text)
{
    HWND main = g_bar.mainWindow;
    if (!main)
        return;
    if (text)
        setTitle(main, caption() + " - " + text);
    else
        setTitle(main, caption());
}

void ResetMainTitleAlternation()
{
    g_bar.titleMarked = false;
}

void AlternateMainTitle()
{
    HWND main = g_bar.mainWindow;
    if (!main)
        return;
    if (g_bar.titleMarked) {
        SetMainTitle(nullptr);
        g_bar.titleMarked = false;
        return;
    }
    const StatusBarServices& s = statusBarServices();
    if (serviceFlag(s.isRecording)) {
        SetMainTitle(vtstatus::appText(30054).c_str());
    } else if (serviceFlag(s.isMacroRunning)) {
        SetMainTitle(vtstatus::appText(serviceFlag(s.macroStopRequested) ? 30055 : 30056).c_str());
    } else {
        return;
    }
    g_bar.titleMarked = true;
}

void AddStartupStatusControls(HWND mainWindow, HINSTANCE instance)
{
    InitStatusLayout();
    AddStatusButton(mainWindow, IDC_STATUS_CURRENT_FRAME, instance, 10003, 10004, 10005);
    AddStatusButton(mainWindow, IDC_STATUS_FRAME_RANGE, instance, 10000, 10001, 10002);
    SetStatusTip(0, 15005);
    SetStatusTip(1, 15006);
    AddStatusStateButton(mainWindow, IDC_STATUS_COLOUR_GAP, instance, 0, nullptr);
    static const int kIndicator[3] = {10403, 10402, 10404};
    AddStatusStateButton(mainWindow, IDC_STATUS_COLOUR_INDICATOR, instance, 3, kIndicator);
    UpdateStatusControls();
}

std::string GetStatusText(int slot)
{
    if (!findBar() || slot < 0 || slot > 7)
        return {};
    return g_bar.panes[paneOfSlot(slot)].text;
}

int GetStatusPaneWidth(int slot)
{
    if (!findBar() || slot < 0 || slot > 7)
        return 0;
    return g_bar.panes[paneOfSlot(slot)].width;
}

bool IsStatusPaneShown(int slot)
{
    if (!findBar() || slot < 0 || slot > 7)
        return false;
    return g_bar.slots[slot].shown;
}
