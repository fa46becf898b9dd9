// The "BUTTON" class: push buttons, check boxes, radio buttons and group
// boxes.  Check state lives here; BN_CLICKED reaches the parent whenever
// the button is clicked by mouse, by the space bar or by BM_CLICK.  An
// owner-drawn button (BS_OWNERDRAW) is drawn by its parent: WM_DRAWITEM
// with the button's pushed, focused and disabled state.
#include "control_internal.h"
#include "control_list.h"

namespace vtsys::controls {
namespace {

// Turns window messages into button behaviour: mouse and space input set the pushed flag through
// BM_SETSTATE, and a completed press goes to click(), which updates the check before it tells the
// parent. Messages enter at ownerDrawnOrButtonProc, which paints owner-drawn buttons itself and
// passes the rest to controlProc with handleButton, whose empty Answer marks a message it did not
// consume. The button type is read from the window style at each use, so BM_SETSTYLE takes effect
// at once. The static control at the end has no ButtonState and keeps its image handle in the
// window's extra bytes.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    // Stored and handed back by BM_SETIMAGE and BM_GETIMAGE; the code here does not delete it, so
    // the previous handle returned is the caller's to deal with.
    HANDLE image = nullptr;
};

UINT buttonType(HWND hwnd)
{
    return styleOf(hwnd) & BS_TYPEMASK;
}

bool isCheckable(UINT type)
{
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

// An automatic radio button that is clicked checks itself and clears the
// other automatic radio buttons of its group.
void checkAutoRadio(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (parent) {
        HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE);
        // The group walk wraps round, so meeting hwnd again ends it; the guard ends it after 1000
        // steps if the ring does not lead back to hwnd.
        for (int guard = 0; other && other != hwnd && guard < 1000; ++guard) {
            // The class is tested first because the same style bits mean something else in other
            // control classes.
            if (hasClass(other, "BUTTON") && (styleOf(other) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
            other = GetNextDlgGroupItem(parent, other, FALSE);
        }
    }
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

void click(HWND hwnd, ButtonState* s)
{
    switch (buttonType(hwnd)) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate, then unchecked again.
        SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        checkAutoRadio(hwnd);
        break;
    // BS_CHECKBOX and BS_RADIOBUTTON land here too: a click leaves their check alone, and the
    // parent sets it with BM_SETCHECK.
    default:
        break;
    }
    // Comes after the check change, so a parent that sends BM_GETCHECK from its handler reads the
    // new value.
    notifyParent(hwnd, BN_CLICKED);
}

void paintOwnerDrawn(HWND hwnd, const ButtonState* s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) {
        RECT client;
        GetClientRect(hwnd, &client);
        UINT state = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        if (s->pushed)
            state |= ODS_SELECTED;
        if (s->focused)
            state |= ODS_FOCUS;
        drawItem(hwnd, ODT_BUTTON, dc, 0, ODA_DRAWENTIRE, state, client, 0);
    }
    EndPaint(hwnd, &ps);
}

Answer handleButton(HWND hwnd, ButtonState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_GETDLGCODE:
        switch (buttonType(hwnd)) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_PUSHBOX:
        case BS_OWNERDRAW:
        case BS_USERBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // Reported as static, so dialog navigation does not take a group box for a button.
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    case BM_GETCHECK:
        return isCheckable(buttonType(hwnd)) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        const UINT type = buttonType(hwnd);
        if (!isCheckable(type))
            return 0;
        // Two bits are kept, giving 0 to 3. The value 3 names no check state and ends as checked,
        // as does indeterminate on a two-state type; 4 is masked to 0, unchecked.
        UINT check = static_cast<UINT>(wParam) & 3;
        if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            check = BST_CHECKED;
        if (check > BST_INDETERMINATE)
            check = BST_CHECKED;
        if (s->check != check) {
            s->check = check;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case BM_GETSTATE:
        return (isCheckable(buttonType(hwnd)) ? s->check : 0) | (s->pushed ? BST_PUSHED : 0)
            | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        if (s->pushed != (wParam != 0)) {
            s->pushed = wParam != 0;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case BM_SETSTYLE: {
        // Just the type bits come from wParam; other styles, such as BS_NOTIFY, stay as they were.
        const DWORD style = (styleOf(hwnd) & ~static_cast<DWORD>(BS_TYPEMASK)) | (wParam & BS_TYPEMASK);
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // Both the button and its parent must be enabled; without a parent the button itself is
        // tested again.
        if (IsWindowEnabled(hwnd) && IsWindowEnabled(GetParent(hwnd) ? GetParent(hwnd) : hwnd))
            click(hwnd, s);
        return 0;
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(s->image);
    case BM_SETIMAGE: {
        HANDLE previous = s->image;
        s->image = reinterpret_cast<HANDLE>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (buttonType(hwnd) == BS_GROUPBOX)
            return 0;
        SetFocus(hwnd);
        // With the capture held, the button-up arrives even when the mouse is released outside the
        // button.
        SetCapture(hwnd);
        SendMessage(hwnd, BM_SETSTATE, TRUE, 0);
        if (msg == WM_LBUTTONDBLCLK && (styleOf(hwnd) & BS_NOTIFY))
            notifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
    case WM_LBUTTONUP: {
        // Read before BM_SETSTATE clears the flag, since the click test below needs the old value.
        const bool wasPushed = s->pushed;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        SendMessage(hwnd, BM_SETSTATE, FALSE, 0);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The signed macros matter: under capture, a release left of or above the button has
        // negative coordinates.
        POINT pt {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A press that is dragged off and released outside raises the button without clicking it.
        if (wasPushed && PtInRect(&rc, pt))
            click(hwnd, s);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && buttonType(hwnd) != BS_GROUPBOX) {
            SendMessage(hwnd, BM_SETSTATE, TRUE, 0);
            return 0;
        }
        break;
    case WM_KEYUP:
        // Needs a press begun here: if focus left in between, WM_KILLFOCUS has cleared the flag
        // and the release does not click.
        if (wParam == VK_SPACE && s->pushed) {
            SendMessage(hwnd, BM_SETSTATE, FALSE, 0);
            click(hwnd, s);
            return 0;
        }
        break;
    case WM_CHAR:
        // The space was already handled as a key press, so its character is swallowed.
        if (wParam == ' ')
            return 0;
        break;
    case WM_SETFOCUS:
        s->focused = true;
        if (styleOf(hwnd) & BS_NOTIFY)
            notifyParent(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        if (s->pushed)
            SendMessage(hwnd, BM_SETSTATE, FALSE, 0);
        if (styleOf(hwnd) & BS_NOTIFY)
            notifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    }
    return std::nullopt;
}

LRESULT ownerDrawnOrButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Without a ButtonState the paint message falls through to controlProc like the others.
    if (msg == WM_PAINT && buttonType(hwnd) == BS_OWNERDRAW)
        if (const ButtonState* s = stateOf<ButtonState>(hwnd)) {
            paintOwnerDrawn(hwnd, s);
            return 0;
        }
    return controlProc<ButtonState, handleButton>(hwnd, msg, wParam, lParam);
}

} // namespace

// A namespace-scope const has internal linkage by default; extern lets the class table link to it.
// Its initialiser is a constant address, so it is set before registration runs at load.
extern const WNDPROC buttonProc = ownerDrawnOrButtonProc;

// The "STATIC" class: text, frames and images; it only keeps them.
LRESULT staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETIMAGE:
    case STM_SETICON: {
        // Images are kept for a display backend; the previous one is
        // returned as the system does.
        const LONG_PTR previous = GetWindowLongPtr(hwnd, 0);
        // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. Both use the slot at
        // offset 0, so either message replaces what the other stored.
        SetWindowLongPtr(hwnd, 0, msg == STM_SETICON ? static_cast<LONG_PTR>(wParam) : lParam);
        return previous;
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return GetWindowLongPtr(hwnd, 0);
    case WM_LBUTTONDOWN:
        if (styleOf(hwnd) & SS_NOTIFY)
            notifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (styleOf(hwnd) & SS_NOTIFY)
            notifyParent(hwnd, STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        if (styleOf(hwnd) & SS_NOTIFY)
            notifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        // Unlike the mouse cases this goes on to DefWindowProc after notifying.
        break;
    case WM_PAINT:
        // Nothing is drawn, but an update region left invalid would keep bringing WM_PAINT back.
        validatePaint(hwnd);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace vtsys::controls
