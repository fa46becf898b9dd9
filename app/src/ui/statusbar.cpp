// The status bar: panes, embedded buttons, progress strip and the main
// window title.
//
// The bar is its own window class with eight panes in window order
// (pane 0 the embedded controls, pane 1 the main message, panes 2..7 the
// information panes).  Callers address panes by slot: slot s (0..6) is pane
// s + 1 and slot 7 is pane 0.
#include "ui/statusbar.h"
#include "ui/state.h"

#include "model/settings.h"
#include "ui/statusbar_internal.h"

#include "vtutil/settings.h"

// Draws and runs the strip at the foot of the main window, all state being held in the one
// StatusBarContext that barState() returns. Setters change the style, width or text of a pane;
// recalcItemRects then turns widths into rectangles, and painting, edge dragging and the progress
// strip read those rectangles. Embedded buttons send clicks to the bar, which passes them to the
// button's owner. A long operation brackets its steps with BeginStatusProgress and
// EndStatusProgress, and StepStatusProgress polls for Esc or Cancel between them. CreateStatusBar
// comes first, then InitStatusLayout, then the buttons; calls that find no bar do nothing.
extern "C" int vtsysIsHeadless(void);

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
// Lower bound in pixels while an edge is dragged; the upper bound is dragMax, worked out in
// InitStatusLayout.
constexpr int kMinDragWidth = 20;
// Style bit tested by drawBar: a pane carrying it gets no frame, though its text is still drawn.
constexpr UINT kNoBorders = 0x0100;
// Style bit read by recalcPanes: the pane's own width is ignored and it shares whatever space the
// fixed panes leave.
constexpr UINT kStretch = 0x08000000;
constexpr int kGapWidth = 10;
constexpr int kButtonWidth = 22;
constexpr int kButtonHeight = 18;
// Milliseconds, compared with GetTickCount differences in StepStatusProgress.
constexpr DWORD kProgressPeriod = 200;

// Default widths of the information panes in digit widths (slots 1..6).
constexpr int kDefaultDigits[7] = {0, 10, 6, 15, 12, 8, 36};

StatusBarContext& barState()
{
    return Ui().statusBar;
}

// Built-in wording used by appText when the program has no string resource for the id. An id not
// listed gives an empty string.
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

// Looks the bar up afresh by its child id instead of keeping a handle, so a destroyed main window
// or bar yields null and the public functions turn into no-ops.
HWND findBar()
{
    HWND main = barState().mainWindow;
    if (!main || !IsWindow(main))
        return nullptr;
    HWND bar = GetDlgItem(main, STATUS_BAR_ID);
    return bar && IsWindow(bar) ? bar : nullptr;
}

// Slots and panes are numbered differently: slot 0 is pane 1, slot 6 is pane 7, and slot 7 wraps
// to pane 0. The panes and paneRects arrays are indexed by pane, slots and itemRects by slot, so
// convert before crossing over.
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
    for (const StatusPane& pane : barState().panes) {
        if (pane.style & kStretch)
            ++stretchCount;
        else
            fixed += pane.width;
    }
    // Seven gaps are taken off even when some panes have no width. With a client width of 800,
    // fixed panes of 400 in total and a frame border of 4, the stretching pane gets 800 - 400 - 14
    // - 4 = 382. A window too narrow for the fixed panes gives 0, not a negative width.
    const int rest
        = std::max(0, static_cast<int>(client.right) - fixed - kGap * (kPaneCount - 1) - barState().frameBorder);
    int x = 0;
    for (int i = 0; i < kPaneCount; ++i) {
        const StatusPane& pane = barState().panes[i];
        const int width = (pane.style & kStretch) ? rest / std::max(1, stretchCount) : pane.width;
        // The bottom is held at or below the top edge, so a bar of almost no height yields an
        // empty rectangle instead of an inverted one.
        barState().paneRects[i] = RECT {x, kBorderY, x + width, std::max<LONG>(kBorderY, client.bottom - kBorderY)};
        // A pane of no width adds no gap either, so hidden panes leave no doubled spacing between
        // their neighbours.
        x += width + (width > 0 ? kGap : 0);
    }
}

// Item rectangles: each slot's pane inset by one pixel left and right; the
// message rectangle is pane 1 with its right edge one pixel in.
void recalcItemRects(HWND bar)
{
    recalcPanes(bar);
    for (int slot = 0; slot < kPaneCount; ++slot) {
        RECT r = barState().paneRects[paneOfSlot(slot)];
        r.left += 1;
        r.right -= 1;
        barState().itemRects[slot] = r;
    }
    barState().messageRect = barState().paneRects[1];
    barState().messageRect.right -= 1;
    InvalidateRect(bar, nullptr, TRUE);
}

void setPaneStyleWidth(int pane, UINT style, int width)
{
    barState().panes[pane].style = style;
    barState().panes[pane].width = width;
}

void drawBar(HWND bar)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(bar, &ps);
    // Only what was invalidated is drawn: a changed pane text costs that
    // pane, not the whole bar.
    FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < kPaneCount; ++i) {
        const StatusPane& pane = barState().panes[i];
        RECT r = barState().paneRects[i];
        RECT shown {};
        // Skips panes without width and panes outside the area being repainted.
        if (r.right <= r.left || !IntersectRect(&shown, &r, &ps.rcPaint))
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
    if (barState().progressUp && barState().drawnWidth > 0) {
        const RECT& m = barState().messageRect;
        // The paint DC is clipped to the invalid area, which has just been filled and redrawn.
        // Inverting the full strip therefore changes only those fresh pixels, and the part of the
        // strip still on screen is not inverted a second time.
        PatBlt(dc, m.left + 1, m.top + 1, barState().drawnWidth, m.bottom - m.top - 2, DSTINVERT);
    }
    EndPaint(bar, &ps);
}

// Stores the widths as eight 32-bit numbers, lowest byte first, the form InitStatusLayout reads
// back. Entries 0 and 7 stay zero because those slots have no user-set width. A width of 300 in
// slot 1 becomes the bytes 2C 01 00 00 at offset 4.
void writeLayout()
{
    HKEY root = OpenRootKey(barState().mainWindow, 1, KEY_WRITE);
    if (!root)
        return;
    int32_t values[8] = {};
    for (int slot = 1; slot <= 6; ++slot)
        values[slot] = barState().slots[slot].width;
    unsigned char bytes[32];
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<unsigned char>(static_cast<uint32_t>(values[i]) >> (8 * b));
    SetRegistryBinary(PREFERENCES_SECTION, "StatusBarLayout", bytes, sizeof bytes, root);
    CloseRootKey(root);
}

// Points straight into the program settings so that togglePane can write the flag. Slots 0 and 7
// have no preference and give null, which the caller must test.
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
        if (!barState().slots[slot].shown)
            continue;
        const RECT& r = barState().paneRects[paneOfSlot(slot)];
        const int zone = slot == 6 ? barState().frameBorder : kGap;
        if (x >= r.right && x < r.right + zone)
            return slot;
    }
    return 0;
}

// The menu is modal: TPM_RETURNCMD makes TrackPopupMenu return the chosen id instead of posting
// it, and 0 when the user dismisses it. The choice is then sent to the bar as a command, so
// togglePane has run before this returns.
void showRightClickMenu(HWND bar, POINT pt)
{
    static const char* const kLabels[6] = {"Cursor position", "Pixel value", "AOI extent", "Image/AOI size",
        "Intensity calibration unit", "Spatial calibration unit"};
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < 6; ++i)
        AppendMenu(menu, MF_STRING | (barState().slots[i + 1].shown ? MF_CHECKED : MF_UNCHECKED),
            IDM_STATUS_PANE_FIRST + i, kLabels[i]);
    ClientToScreen(bar, &pt);
    const UINT chosen
        = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, pt.x, pt.y, 0, bar, nullptr));
    DestroyMenu(menu);
    if (chosen)
        SendMessage(bar, WM_COMMAND, chosen, 0);
}

// Switches one information pane on or off and records the choice in the program settings. Hiding
// zeroes the pane's width but leaves the slot's width alone, which is how the pane returns at its
// former size.
void togglePane(HWND bar, int slot)
{
    StatusPaneSlot& s = barState().slots[slot];
    s.shown = !s.shown;
    const int pane = paneOfSlot(slot);
    if (s.shown) {
        setPaneStyleWidth(pane, barState().panes[pane].style & ~kNoBorders, s.width);
    } else {
        setPaneStyleWidth(pane, barState().panes[pane].style | kNoBorders, 0);
        // SetStatusText ignores hidden slots, so text left here would go stale and reappear when
        // the pane is shown again.
        barState().panes[pane].text.clear();
    }
    recalcItemRects(bar);
    if (int32_t* pref = preferenceOfSlot(slot))
        *pref = s.shown ? 1 : 0;
}

// Ends whatever mouse action is under way. The interaction field is 0 when idle, 1 while the right
// button is down, 3 while the menu is open, and 10 + slot while that slot's edge is dragged. Only
// a drag changes widths, so only a drag writes the layout to the registry.
void endInteraction(HWND bar)
{
    if (barState().interaction == 0)
        return;
    const bool dragging = barState().interaction > 10;
    ReleaseCapture();
    recalcItemRects(bar);
    if (dragging)
        writeLayout();
    barState().interaction = 0;
}

// Window procedure of the bar. Mouse messages drive the interaction field, commands from the menu
// and the child buttons meet in WM_COMMAND, and messages not handled here go to DefWindowProc.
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
        // Returning TRUE stops further cursor handling; otherwise the class's arrow would replace
        // the sizing cursor at once.
        if (edgeHit(pt.x)) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        break;
    }
    case WM_LBUTTONDOWN: {
        // The cast to short keeps the sign: while the mouse is captured, positions left of the bar
        // arrive as negative numbers.
        const int slot = edgeHit(static_cast<short>(LOWORD(lParam)));
        // A drag starts only from the idle state, so a left press during a right click or an open
        // menu does not replace that action.
        if (slot && barState().interaction == 0) {
            barState().interaction = 10 + slot;
            // With the mouse captured, moves and the button release still reach the bar when the
            // pointer leaves it.
            SetCapture(bar);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (barState().interaction > 10) {
            const int slot = barState().interaction - 10;
            const int x = static_cast<short>(LOWORD(lParam));
            const RECT& r = barState().paneRects[paneOfSlot(slot)];
            // The width follows the pointer, less the frame border. With the pane's left edge at
            // 500, a border of 4 and x at 603, it is 603 + 1 - 500 - 4 = 100.
            int width = x + 1 - r.left - barState().frameBorder;
            if (width < kMinDragWidth)
                width = kMinDragWidth;
            else if (width > barState().dragMax)
                width = barState().dragMax;
            else
                barState().slots[slot].width = width;
            const int pane = paneOfSlot(slot);
            // Mouse moves that leave the width as it was cause no new layout and no repaint.
            if (barState().panes[pane].width != width) {
                barState().panes[pane].width = width;
                recalcItemRects(bar);
            }
        } else if (edgeHit(static_cast<short>(LOWORD(lParam)))) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        }
        return 0;
    case WM_LBUTTONUP:
    // Windows sends this when a modal state such as a message box takes over. It is treated like a
    // button release, so capture and the interaction state do not linger.
    case WM_CANCELMODE:
        endInteraction(bar);
        return 0;
    case WM_RBUTTONDOWN:
        barState().interaction = 1;
        SetCapture(bar);
        return 0;
    case WM_RBUTTONUP:
        // The menu opens only if the right button also went down on the bar; a release that began
        // elsewhere is ignored.
        if (barState().interaction == 1) {
            ReleaseCapture();
            // State 3 marks the menu as open for as long as its modal loop runs, which keeps a
            // drag from starting meanwhile.
            barState().interaction = 3;
            showRightClickMenu(bar, POINT {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            barState().interaction = 0;
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const RECT& r = barState().paneRects[paneOfSlot(6)];
        // Only a double click strictly inside the frame of the spatial unit pane opens the
        // calibration. Such messages arrive because registerClasses gives the class CS_DBLCLKS.
        if (barState().slots[6].shown && pt.x > r.left && pt.x < r.right - 1 && pt.y > r.top && pt.y < r.bottom - 1)
            vtstatus::showSpatialCalibration();
        return 0;
    }
    case WM_SYSCOLORCHANGE:
        // Windows sends this message to top-level windows only, so each one has to hand it down to
        // its children.
        for (const StatusBarControl& c : barState().controls)
            if (c.window)
                SendMessage(c.window, WM_SYSCOLORCHANGE, wParam, lParam);
        return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= IDM_STATUS_PANE_FIRST && id <= IDM_STATUS_PANE_LAST) {
            togglePane(bar, id - IDM_STATUS_PANE_FIRST + 1);
            return 0;
        }
        // Records the click and nothing more. The running operation holds the thread, and
        // StepStatusProgress looks at the flag after dispatching the button's messages.
        if (id == IDC_STATUS_CANCEL && barState().cancelShown) {
            barState().cancelClicked = true;
            return 0;
        }
        // A click on an embedded control goes to the control's owner.
        for (const StatusBarControl& c : barState().controls)
            if (c.window && c.id == id && c.owner)
                return SendMessage(c.owner, WM_COMMAND, wParam, lParam);
        return 0;
    }
    case SB_SETMINHEIGHT_MSG:
        // Takes effect at the next PositionStatusBar; nothing is moved here.
        barState().minHeight = static_cast<int>(wParam);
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

// Window procedure of the embedded buttons. The ButtonData hangs on the window's user data and is
// attached by addControl only after creation, so messages sent during CreateWindowEx find a null
// pointer and each use tests for it.
LRESULT CALLBACK statusButtonProc(HWND button, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* data = reinterpret_cast<ButtonData*>(GetWindowLongPtr(button, GWLP_USERDATA));
    switch (msg) {
    case WM_NCDESTROY:
        // The button owns its data and frees it here, on the last message a window receives; the
        // pointer is cleared so that nothing can reach the freed block.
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
        // The command goes to the bar, the button's parent, which forwards it to the registered
        // owner. SendMessage makes the click synchronous. A disabled button stays silent.
        if (IsWindowEnabled(button))
            SendMessage(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                reinterpret_cast<LPARAM>(button));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(button, &ps);
        RECT r {};
        GetClientRect(button, &r);
        // Any state other than 0 is drawn in the darker colour, so states 1 and 2 look alike.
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

// Registering a class name twice in one process fails, so the flag lets later bars pass straight
// through. It is set only once both classes exist.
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

// The width of a text in the bar's font.  A memory DC measures it: the
// font's widths are the same on every device of the screen, and the bar's
// own pixels are made only when it is painted.
int textWidth(const std::string& text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return 0;
    // The previous font is selected back before DeleteDC, since an object should not stay selected
    // in a DC that is being deleted.
    const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size {};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

// Common part of adding an embedded control.
HWND addControl(HWND bar, HWND owner, int controlId, int states, int top, bool gap)
{
    if (static_cast<int>(barState().controls.size()) >= STATUS_MAX_CONTROLS)
        return nullptr;
    // Negative means not yet measured. Pane 0 also holds the Cancel button during progress, so it
    // must be at least as wide as that caption plus 20 pixels, however few controls there are.
    if (barState().pane0MinWidth < 0)
        barState().pane0MinWidth = textWidth(vtstatus::appText(30190)) + 20;
    const int left = barState().controls.empty() ? barState().frameBorder : barState().controls.back().right;
    StatusBarControl c;
    c.owner = owner;
    // A spacer drops the caller's id, so controlById and indexOfControl do not find it, though it
    // still takes up an index in the list.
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
    barState().controls.push_back(c);
    StatusPane& pane0 = barState().panes[0];
    pane0.width = std::max(barState().pane0MinWidth, c.right + 2);
    int tallest = 0;
    for (const StatusBarControl& e : barState().controls)
        tallest = std::max(tallest, e.height);
    // The minimum height only grows. An 18 pixel button makes it at least 20, and
    // PositionStatusBar then gives the bar at least 24.
    barState().minHeight = std::max(barState().minHeight, tallest + 2);
    PositionStatusBar();
    recalcItemRects(bar);
    return c.window;
}

void setTitle(HWND main, const std::string& text)
{
    // Longer titles are cut to 387 characters.
    SetWindowText(main, text.substr(0, 387).c_str());
}

std::string caption()
{
    const StatusBarServices& s = statusBarServices();
    return s.caption ? s.caption() : std::string("Vistrel Prime");
}

// Calling an empty std::function throws, so a service that was not supplied counts as false.
bool serviceFlag(const std::function<bool()>& f)
{
    return f && f();
}

} // namespace

namespace vtstatus {

// Prefers the string resource of the program and falls back to defaultText. The buffer limits a
// resource string to 259 characters.
std::string appText(UINT id)
{
    char buffer[260] = {};
    if (LoadString(nullptr, id, buffer, sizeof buffer) > 0)
        return buffer;
    return defaultText(id);
}

// The pointer leads into the control's own string. It is good only until the tip is set again or
// the control list changes, since growing the vector may move its elements.
const char* tipText(int controlIndex)
{
    if (controlIndex < 0 || controlIndex >= static_cast<int>(barState().controls.size()))
        return nullptr;
    return barState().controls[controlIndex].tip.c_str();
}

HWND controlWindow(int controlIndex)
{
    if (controlIndex < 0 || controlIndex >= static_cast<int>(barState().controls.size()))
        return nullptr;
    return barState().controls[controlIndex].window;
}

int controlCount()
{
    return static_cast<int>(barState().controls.size());
}
int interactionState()
{
    return barState().interaction;
}
// The rectangle as last laid out, unlike GetStatusPaneWidth, which returns the requested width. A
// slot out of range gives an empty rectangle.
RECT paneRect(int slot)
{
    return slot >= 0 && slot < kPaneCount ? barState().paneRects[paneOfSlot(slot)] : RECT {};
}
int progressDrawnWidth()
{
    return barState().drawnWidth;
}
// Null while the button is hidden, even though its window is kept for the next progress display.
HWND cancelButton()
{
    return barState().cancelShown ? barState().cancelButton : nullptr;
}
int minHeight()
{
    return barState().minHeight;
}
// Sets the same flag as a real click, to be picked up by the next StepStatusProgress call that
// gets as far as polling.
void clickCancel()
{
    if (barState().cancelShown)
        barState().cancelClicked = true;
}

} // namespace vtstatus

StatusBarServices& statusBarServices()
{
    return Ui().statusBarProbes.services;
}

// A different main window starts from a fresh context, dropping panes, controls and the Cancel
// handle of the old one. Binding the same window again keeps everything.
void BindStatusBar(HWND mainWindow)
{
    if (barState().mainWindow != mainWindow) {
        barState() = StatusBarContext {};
        barState().mainWindow = mainWindow;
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
    // The context must be bound and the panes prepared before the window is created:
    // CreateWindowEx already sends messages to statusBarProc, which reads them, and findBar needs
    // the main window.
    BindStatusBar(frame);
    barState().controls.clear();
    for (StatusPane& pane : barState().panes)
        pane = StatusPane {};
    barState().panes[1].style = kStretch | kNoBorders;
    // The size given here is provisional; PositionStatusBar below fits the bar to the frame.
    HWND bar = CreateWindowEx(0, kBarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 22, frame,
        vtHandleFromId<HMENU>(STATUS_BAR_ID), nullptr, nullptr);
    if (!bar)
        return nullptr;
    SendMessage(bar, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    PositionStatusBar();
    return bar;
}

// Docks the bar along the bottom of the main window at full width and returns its height, or 0
// without a bar. The height is 22 or the minimum height plus 4, whichever is larger.
int PositionStatusBar()
{
    HWND bar = findBar();
    if (!bar)
        return 0;
    RECT client {};
    GetClientRect(GetParent(bar), &client);
    const int height = std::max(22, barState().minHeight + 2 * kBorderY);
    MoveWindow(bar, 0, client.bottom - height, client.right, height, TRUE);
    // MoveWindow brings a WM_SIZE only when the size changes, so the rectangles are worked out
    // here as well for a bar whose size stayed the same but whose panes did not.
    recalcItemRects(bar);
    return height;
}

// Sets up widths, visibility and drag limits from the registry and the program settings. It must
// precede the buttons: it puts pane 0 back to 40 pixels, which addControl then widens, and it sets
// the frame border where the first button begins.
void InitStatusLayout()
{
    HWND bar = findBar();
    if (!bar)
        return;
    barState().interaction = 0;
    barState().progressPeriod = kProgressPeriod;
    barState().progressTime = 0;
    // -1 stands for "no width known" and is replaced by the default below unless the registry
    // supplies a value.
    for (int slot = 1; slot < kPaneCount; ++slot)
        barState().slots[slot].width = -1;

    // A stored layout is taken only as exactly 32 bytes.
    if (HKEY root = OpenRootKey(barState().mainWindow, 1, KEY_READ)) {
        unsigned char bytes[40] = {};
        if (GetRegistryBinary(PREFERENCES_SECTION, "StatusBarLayout", bytes, sizeof bytes, nullptr, 0, root) == 32) {
            for (int slot = 1; slot <= 6; ++slot) {
                uint32_t v = 0;
                for (int b = 0; b < 4; ++b)
                    v |= static_cast<uint32_t>(bytes[4 * slot + b]) << (8 * b);
                barState().slots[slot].width = static_cast<int32_t>(v);
            }
        }
        CloseRootKey(root);
    }

    // At least 1, so that a failed measurement still gives the default widths some size.
    barState().digitWidth = std::max(1, textWidth("4"));
    const ProgramSettings& s = programSettings();
    const int32_t shown[7] = {1, s.prfShowCurPos, s.prfShowPixVal, s.prfShowFrameExt, s.prfShowFrameDim,
        s.prfShowICalUnit, s.prfShowSCalUnit};
    barState().slots[0].command = -1;
    barState().slots[0].shown = true;
    for (int slot = 1; slot <= 6; ++slot) {
        barState().slots[slot].command = IDM_STATUS_PANE_FIRST + slot - 1;
        barState().slots[slot].shown = shown[slot] != 0;
    }
    barState().slots[7].command = -1;
    barState().slots[7].shown = true;

    barState().frameBorder = GetSystemMetrics(SM_CXFRAME);
    barState().dragMax = 0;
    for (int slot = 0; slot < kPaneCount; ++slot) {
        StatusPane& pane = barState().panes[paneOfSlot(slot)];
        StatusPaneSlot& st = barState().slots[slot];
        if (slot == 0) {
            pane.style = kStretch | kNoBorders;
        } else if (slot == 7) {
            pane.style = kNoBorders;
            pane.width = 40;
        } else {
            pane.style &= ~kStretch;
            // A stored width that makes no sense gets the default.
            if (st.width <= 0)
                st.width = kDefaultDigits[slot] * barState().digitWidth;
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
            barState().dragMax = std::max(barState().dragMax, slot == 7 ? pane.width : st.width);
        st.setupWidth = pane.width;
    }
    recalcItemRects(bar);
}

// Null counts as empty text. The call is dropped when the slot is hidden or the services suppress
// text updates, so a caller cannot count on the text being kept.
void SetStatusText(int slot, const char* text)
{
    HWND bar = findBar();
    if (!bar || slot < 0 || slot > 7)
        return;
    if (serviceFlag(statusBarServices().textUpdatesSuppressed))
        return;
    if (!barState().slots[slot].shown)
        return;
    StatusPane& pane = barState().panes[paneOfSlot(slot)];
    // The same text again leaves the pane as drawn.
    if (pane.text == (text ? text : ""))
        return;
    pane.text = text ? text : "";
    // An information pane too narrow for its text (a colour value in a pane
    // of six digits) widens to show all of it: the text is drawn 2 pixels
    // in, and keeps a small margin before the border.
    if (slot >= 1 && slot <= 6 && !pane.text.empty() && barState().interaction < 11) {
        // The measurement is remembered with its text, so a value that is cleared and then set
        // again is not measured twice.
        if (pane.measuredWidth < 0 || pane.measuredText != pane.text) {
            pane.measuredText = pane.text;
            pane.measuredWidth = textWidth(pane.text);
        }
        const int needed = pane.measuredWidth + 6;
        if (needed > pane.width) {
            // A text 50 pixels wide needs 56, so a pane of 36 grows to 56. Panes do not shrink for
            // a shorter text, which keeps the layout from jumping. The slot's width grows too, so
            // the pane comes back this wide after being hidden.
            pane.width = barState().slots[slot].width = needed;
            barState().dragMax = std::max(barState().dragMax, needed);
            recalcItemRects(bar);
            // recalcItemRects has already invalidated the whole bar, so the single-pane repaint
            // below is not needed.
            return;
        }
    }
    InvalidateRect(bar, &barState().paneRects[paneOfSlot(slot)], TRUE);
}

// The index is the position in the order of adding, spacers included. An index out of range, such
// as the -1 from indexOfControl, is ignored.
void SetStatusTip(int controlIndex, UINT stringId)
{
    if (!findBar() || controlIndex < 0 || controlIndex >= static_cast<int>(barState().controls.size()))
        return;
    barState().controls[controlIndex].tip = vtstatus::appText(stringId);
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

// A count of 0 with no picture list asks for a spacer. The result is then null although the spacer
// was added, so null alone does not mean failure here.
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

// Does the work of togglePane for a caller that names the wanted state, but leaves the user's
// preference untouched. Asking for the state the slot already has changes nothing.
void ShowStatusPane(int slot, int shown)
{
    HWND bar = findBar();
    if (!bar || slot < 0 || slot > 7)
        return;
    StatusPaneSlot& st = barState().slots[slot];
    const bool flag = shown != 0;
    if (st.shown == flag)
        return;
    StatusPane& pane = barState().panes[paneOfSlot(slot)];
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
        // Paints at once instead of waiting for the message loop to become idle.
        UpdateWindow(bar);
    }
}

namespace {

// The left of the bar where the embedded controls and the Cancel button
// take turns: drawn again when one gives way to the other.
void invalidateControlsPane(HWND bar)
{
    RECT client {};
    GetClientRect(bar, &client);
    const RECT r {
        0, 0, std::max<LONG>(barState().paneRects[0].right, std::max(1, barState().panes[0].width)), client.bottom};
    InvalidateRect(bar, &r, TRUE);
}

} // namespace

// Starts a progress display: the embedded controls make way for the Cancel button and the strip
// restarts empty. The maximum may lie below the minimum for a count that runs down.
// EndStatusProgress must follow, also after a cancel, to bring the controls back.
void BeginStatusProgress(int minimum, int maximum)
{
    HWND bar = findBar();
    if (!bar)
        return;
    // What waits to be painted is shown before the operation holds the
    // thread; without a screen nobody would see it.
    if (barState().mainWindow && !vtsysIsHeadless())
        UpdateWindow(barState().mainWindow);
    barState().minimum = minimum;
    barState().maximum = maximum;
    barState().range = maximum - minimum;
    barState().current = 0;
    // Zero means no step has been handled yet, so the first change of value is not held back by
    // the time limit.
    barState().progressTime = 0;
    barState().progressUp = true;
    // The strip restarts empty: only the message pane is drawn again, and
    // only when a strip was drawn in it.
    if (barState().drawnWidth != 0)
        InvalidateRect(bar, &barState().paneRects[1], TRUE);
    barState().drawnWidth = 0;
    // A second start without an end in between keeps the button that is already up, along with any
    // click waiting in it.
    if (barState().cancelShown)
        return;
    // The windows are hidden directly, not through BTN_SETAVAILABLE, so each button still
    // remembers whether it should be visible afterwards.
    for (const StatusBarControl& c : barState().controls)
        if (c.window)
            ShowWindow(c.window, SW_HIDE);
    invalidateControlsPane(bar);
    // The button is made once and shown for every display after.
    const int width = std::max(1, barState().panes[0].width);
    if (!barState().cancelButton || !IsWindow(barState().cancelButton)) {
        const std::string caption = vtstatus::appText(30190);
        barState().cancelButton = CreateWindowEx(0, "Button", caption.c_str(), WS_CHILD | BS_PUSHBUTTON, 0, 0, width,
            kButtonHeight, bar, vtHandleFromId<HMENU>(IDC_STATUS_CANCEL), nullptr, nullptr);
        if (barState().cancelButton)
            SendMessage(
                barState().cancelButton, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    } else {
        RECT r {};
        GetWindowRect(barState().cancelButton, &r);
        // Pane 0 may have grown since the button was made, so its width is brought up to date
        // before it is shown.
        if (r.right - r.left != width)
            SetWindowPos(barState().cancelButton, nullptr, 0, 0, width, kButtonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // If the button could not be created, progress runs on without it and Esc remains the way to
    // cancel.
    if (barState().cancelButton) {
        ShowWindow(barState().cancelButton, SW_SHOW);
        barState().cancelShown = true;
    }
    barState().cancelClicked = false;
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

// Called from inside the operation's loop. Returns 1 when the user cancels and 0 otherwise; the
// caller has to stop its own work, since nothing is ended here.
int StepStatusProgress(int value)
{
    HWND bar = findBar();
    if (!bar || !barState().progressUp)
        return 0;
    // std::clamp requires its lower bound not to exceed the upper, hence the min and max for a
    // range that runs downwards.
    value = std::clamp(
        value, std::min(barState().minimum, barState().maximum), std::max(barState().minimum, barState().maximum));
    if (value == barState().current)
        return 0;
    barState().current = value;
    const DWORD now = GetTickCount();
    // Work is done at most once per period, which keeps a tight loop cheap; the maximum gets
    // through so that the strip can fill. The unsigned subtraction stays correct when the tick
    // count wraps round.
    if (barState().progressTime != 0 && now - barState().progressTime < barState().progressPeriod
        && value != barState().maximum)
        return 0;
    // A tick count of 0 is stored as 1, because 0 is the mark for "no step yet".
    barState().progressTime = now ? now : 1;

    MSG msg {};
    // The thread is not running its message loop, so key presses wait in the queue; at most one is
    // taken on each pass.
    if (PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) && msg.wParam == VK_ESCAPE) {
        if (cancelRequested())
            return 1;
    }
    if (barState().cancelShown) {
        // Only the Cancel button's messages are dispatched. Other windows' input stays queued, so
        // menus and tools cannot start something in the middle of the operation. A click travels
        // from the button to the bar's WM_COMMAND and sets cancelClicked within this loop.
        while (PeekMessage(&msg, barState().cancelButton, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (barState().cancelClicked) {
            // Cleared before asking, so one click counts once even if it only asks a macro to
            // stop.
            barState().cancelClicked = false;
            if (cancelRequested())
                return 1;
        }
    }

    // Avoids a division by zero below; the checks for a cancel have already been made.
    if (barState().range == 0)
        return 0;
    const int messageWidth = barState().messageRect.right - barState().messageRect.left;
    const long long span = std::llabs(static_cast<long long>(value) - barState().minimum);
    // For a message pane 401 pixels wide and a range of 0 to 200, value 50 gives 50 * 400 / 200 =
    // 100 pixels. The distances are absolute, so a falling range fills the strip as well, and the
    // product is formed in 64 bits.
    const int width = static_cast<int>(span * std::max(0, messageWidth - 1) / std::llabs(barState().range));
    // Without a screen the strip is only noted (a later paint draws it).
    if (width != barState().drawnWidth && !vtsysIsHeadless()) {
        HDC dc = GetDC(bar);
        const RECT& m = barState().messageRect;
        // Only the difference is inverted. Growing from 100 to 120 touches 20 pixels; shrinking
        // back inverts the same 20 again, which restores the text beneath.
        const int from = std::min(width, barState().drawnWidth);
        const int to = std::max(width, barState().drawnWidth);
        if (programSettings().prfDarkMode) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
            PatBlt(dc, m.left + 1 + from, m.top + 1, to - from, m.bottom - m.top - 2, PATINVERT);
            SelectObject(dc, old);
        } else {
            PatBlt(dc, m.left + 1 + from, m.top + 1, to - from, m.bottom - m.top - 2, DSTINVERT);
        }
        ReleaseDC(bar, dc);
    }
    barState().drawnWidth = width;
    return 0;
}

// Takes the strip down and gives pane 0 back to the controls. It also clears slot 2, the pixel
// value pane.
void EndStatusProgress()
{
    HWND bar = findBar();
    if (!bar)
        return;
    barState().current = 0;
    barState().range = 0;
    // The strip goes: the message pane is drawn again without it.
    if (barState().drawnWidth != 0)
        InvalidateRect(bar, &barState().paneRects[1], TRUE);
    barState().drawnWidth = 0;
    barState().progressUp = false;
    SetStatusText(2, "");
    if (barState().cancelShown) {
        // Hidden, not destroyed: BeginStatusProgress shows the same window again.
        ShowWindow(barState().cancelButton, SW_HIDE);
        barState().cancelShown = false;
        barState().cancelClicked = false;
        invalidateControlsPane(bar);
    }
    // Controls come back as their availability says.
    for (const StatusBarControl& c : barState().controls)
        if (c.window && SendMessage(c.window, BTN_GETAVAILABLE, 0, 0))
            ShowWindow(c.window, SW_SHOWNA);
}

namespace {

HWND controlById(int id)
{
    for (const StatusBarControl& c : barState().controls)
        if (c.id == id)
            return c.window;
    return nullptr;
}

int indexOfControl(int id)
{
    for (size_t i = 0; i < barState().controls.size(); ++i)
        if (barState().controls[i].id == id)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Matches the two frame buttons to the active image, then the colour indicator. With 5 frames and
// the range chosen, the range button has state 1 and the current-frame button 0. With one frame
// the range button is hidden and the current-frame button shows state 1 but is disabled, as there
// is nothing to choose.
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
    // Without an active image the type counts as 0, which is not a colour type, so the indicator
    // takes its "does not apply" state.
    if (!(s.activeImageState && s.activeImageState(&frames, &applyToRange, &imageType)))
        imageType = 0;
    HWND indicator = controlById(IDC_STATUS_COLOUR_INDICATOR);
    const int tipIndex = indexOfControl(IDC_STATUS_COLOUR_INDICATOR);
    // RGB, RGB36 and RGB48 are the colour types.
    if (imageType == 3 || imageType == 8 || imageType == 9) {
        int value = 0;
        vtstatus::colourManagementState(&value);
        // Only the low 16 bits decide whether colour management is on.
        const bool on = (value & 0xFFFF) != 0;
        if (indicator)
            SendMessage(indicator, BTN_SETSTATE, on ? 1 : 0, 0);
        SetStatusTip(tipIndex, on ? 15007 : 15008);
    } else {
        // State 2 is the third picture, for images that colour management does not touch; 0 and 1
        // mean off and on.
        if (indicator)
            SendMessage(indicator, BTN_SETSTATE, 2, 0);
        SetStatusTip(tipIndex, 15009);
    }
}

// Writes the caption alone for null, otherwise the caption, a dash and the text. The titleMarked
// flag is left to the callers.
void SetMainTitle(const char* text)
{
    HWND main = barState().mainWindow;
    if (!main)
        return;
    if (text)
        setTitle(main, caption() + " - " + text);
    else
        setTitle(main, caption());
}

// After this the next AlternateMainTitle treats the title as plain and may write a message,
// without first restoring the caption.
void ResetMainTitleAlternation()
{
    barState().titleMarked = false;
}

// Meant to be called repeatedly: one call puts the recording or macro message in the title, the
// next restores the plain caption, which makes the message blink. When the macro ends with the
// message showing, one more call removes it, because the flag is tested before the services.
void AlternateMainTitle()
{
    HWND main = barState().mainWindow;
    if (!main)
        return;
    if (barState().titleMarked) {
        SetMainTitle(nullptr);
        barState().titleMarked = false;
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
    barState().titleMarked = true;
}

// The order matters. The layout is set first, the tips use indices 0 and 1 and so rely on these
// two buttons being the first in the list, and the update comes last because it looks the buttons
// up by id. The indicator gets its tip from that update. The bar itself must already exist.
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

// Empty for a hidden information pane too, since hiding clears the text.
std::string GetStatusText(int slot)
{
    if (!findBar() || slot < 0 || slot > 7)
        return {};
    return barState().panes[paneOfSlot(slot)].text;
}

// The width asked for, which is 0 for a hidden pane. For the stretching message pane it is not the
// size on screen; vtstatus::paneRect gives that.
int GetStatusPaneWidth(int slot)
{
    if (!findBar() || slot < 0 || slot > 7)
        return 0;
    return barState().panes[paneOfSlot(slot)].width;
}

bool IsStatusPaneShown(int slot)
{
    if (!findBar() || slot < 0 || slot > 7)
        return false;
    return barState().slots[slot].shown;
}
