// The colour picker (modeless, exports PickColors, PickColorDlg and the
// client procedure colorPickClient) and the palette editor of palette
// images (modal, PaletteEditDlg), both over the grid of grid.cpp.
#include "pick.h"

#include "kspfx/dialogitems.h"
#include "kspfx/host.h"
#include "vtproto/appmsg.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <string>

namespace vtpick {

namespace {

using namespace vtutil::styles;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Places the dialog paints itself: the controls are never shown, so the
// dialog has the mouse over them.
constexpr DWORD kPlace = WS_CHILD | SS_LEFT;

const VtDlgItem kPickerItems[] = {
    {kGridId, "STATIC", "", kPlace, 0, 4, 4, 160, 38},
    {kForeSwatchId, "STATIC", "", kPlace, 0, 170, 4, 26, 18},
    {kBackSwatchId, "STATIC", "", kPlace, 0, 184, 13, 26, 18},
    {kForeRadioId, "BUTTON", "表示色", WS_CHILD | kRadio | WS_GROUP, 0, 170, 35, 52, 9},
    {kBackRadioId, "BUTTON", "背景色", WS_CHILD | kRadio, 0, 170, 46, 52, 9},
    {kValueTextId, "STATIC", "", kChild | SS_LEFT, 0, 4, 47, 160, 9},
};
// Created without WS_VISIBLE, so that OpenPicker can bind the active image before the window is
// first shown. Both picker templates use the same control ids, which lets PickColorDlg serve
// either size.
const VtDlgTemplate kPicker = {"COLORPICKER", 0, "色", kModeless & ~WS_VISIBLE, 0, 0, 226, 59, kPickerItems,
    vtutil::ItemCount(kPickerItems), "MS Sans Serif", 8};

const VtDlgItem kLargePickerItems[] = {
    {kGridId, "STATIC", "", kPlace, 0, 4, 4, 250, 58},
    {kForeSwatchId, "STATIC", "", kPlace, 0, 262, 4, 36, 26},
    {kBackSwatchId, "STATIC", "", kPlace, 0, 282, 17, 36, 26},
    {kForeRadioId, "BUTTON", "表示色", WS_CHILD | kRadio | WS_GROUP, 0, 262, 50, 60, 10},
    {kBackRadioId, "BUTTON", "背景色", WS_CHILD | kRadio, 0, 262, 62, 60, 10},
    {kValueTextId, "STATIC", "", kChild | SS_LEFT, 0, 4, 66, 250, 10},
};
const VtDlgTemplate kLargePicker = {"COLORPICKER_LRG", 0, "色", kModeless & ~WS_VISIBLE, 0, 0, 326, 80,
    kLargePickerItems, vtutil::ItemCount(kLargePickerItems), "MS Sans Serif", 8};

const VtDlgItem kPaletteItems[] = {
    {kGridId, "STATIC", "", kPlace, 0, 6, 6, 256, 56},
    {kValueTextId, "STATIC", "", kChild | SS_LEFT, 0, 6, 70, 140, 9},
    {IDOK, "BUTTON", "OK", WS_CHILD | kDefault, 0, 154, 70, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", WS_CHILD | kButton, 0, 212, 70, 50, 14},
};
const VtDlgTemplate kPalette = {
    "PALEDIT", 0, "ﾊﾟﾚｯﾄ", kModal, 0, 0, 268, 90, kPaletteItems, vtutil::ItemCount(kPaletteItems), "MS Sans Serif", 8};

const vtutil::DialogTemplates g_templates {&kPicker, &kLargePicker, &kPalette};

// The two windows save their placement under the same value name; only the section keeps them
// apart.
constexpr const char* kPickerSection = "ColorPicker";
constexpr const char* kPaletteSection = "PaletteEditor";
constexpr const char* kPlacementValue = "ClrPicWinPos";

// Id 0 stands for no hint and skips the text lookup; gridMouse passes it on when the mouse is over
// nothing that has a hint. The address of kPicker, a constant of this library, names the module
// whose texts are loaded.
std::string hint(UINT id)
{
    return id ? vtutil::LoadText(vtsysModuleFromAddress(&kPicker), id) : std::string();
}

// Right and bottom are exclusive: with left 10 and right 237, x = 236 is inside and x = 237 is
// not.
bool inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The casts to SHORT keep the sign. During a drag the mouse is captured and can be left of or
// above the client area: a low word of 0xFFFB has to become -5, not 65531.
POINT pointOf(LPARAM lParam)
{
    return POINT {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

void showHint(PickState& s, UINT id)
{
    const std::string text = hint(id);
    pfx::Request(s.main, REQ_STATUS_TEXT, reinterpret_cast<LPARAM>(text.c_str()));
}

// Selecting the brush that is already selected does nothing. Otherwise the old brush's cell is
// looked up before s.selected changes, because that index finds it; then the cells of both brushes
// are redrawn and the whole client area is marked for painting without erasing its background.
void selectBrush(PickState& s, int which)
{
    if (s.selected == which)
        return;
    const int old = s.cell[size_t(s.selected)];
    s.selected = which;
    CheckDlgButton(s.dialog, kForeRadioId, which == kForeground ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(s.dialog, kBackRadioId, which == kBackground ? BST_CHECKED : BST_UNCHECKED);
    RedrawCell(s, old);
    RedrawCell(s, s.cell[size_t(which)]);
    RefreshValueText(s);
    InvalidateRect(s.dialog, nullptr, FALSE);
}

// The grid's mouse messages, shared by both windows; whether handled.
bool gridMouse(PickState& s, UINT message, LPARAM lParam, bool picker)
{
    const POINT p = pointOf(lParam);
    const bool overGrid = inside(s.grid.frame, p.x, p.y);
    switch (message) {
    case WM_MOUSEMOVE:
        if (s.dragging) {
            // cellAt clamps points outside the grid to its edge cells, so a captured drag that
            // leaves the window still gives a valid cell. Moves within one cell are dropped by the
            // comparison with dragCell.
            const int cell = s.grid.cellAt(p.x, p.y);
            if (cell != s.dragCell) {
                s.dragCell = cell;
                PickCell(s, cell, false);
            }
            return true;
        }
        if (s.enabled) {
            UINT id = 0;
            if (overGrid)
                id = picker ? kHintSelect : kHintEdit;
            else if (picker
                && (inside(pfx::ItemClientRect(s.dialog, kForeRadioId), p.x, p.y)
                    || inside(pfx::ItemClientRect(s.dialog, kForeSwatchId), p.x, p.y)))
                id = kHintForeground;
            else if (picker
                && (inside(pfx::ItemClientRect(s.dialog, kBackRadioId), p.x, p.y)
                    || inside(pfx::ItemClientRect(s.dialog, kBackSwatchId), p.x, p.y)))
                id = kHintBackground;
            showHint(s, id);
        }
        return true;
    case WM_LBUTTONDOWN:
        // With enabled false no drag can start, so the button up that follows finds dragging false
        // and does nothing either.
        if (!s.enabled)
            return true;
        if (overGrid) {
            s.dragging = true;
            SetCapture(s.dialog);
            s.dragCell = s.grid.cellAt(p.x, p.y);
            PickCell(s, s.dragCell, false);
        } else if (picker && inside(pfx::ItemClientRect(s.dialog, kForeSwatchId), p.x, p.y)) {
            // The two swatches overlap, and the foreground is tested first, so it wins the shared
            // part. In the small template, dialog units (190, 18) lie in both 170..196 by 4..22
            // and 184..210 by 13..31, and a click there selects the foreground.
            selectBrush(s, kForeground);
        } else if (picker && inside(pfx::ItemClientRect(s.dialog, kBackSwatchId), p.x, p.y)) {
            selectBrush(s, kBackground);
        }
        return true;
    case WM_LBUTTONUP:
        if (s.dragging) {
            s.dragging = false;
            PickCell(s, s.grid.cellAt(p.x, p.y), true);
            s.dragCell = -1;
            ReleaseCapture();
        }
        return true;
    case WM_LBUTTONDBLCLK:
        if (!overGrid || !s.enabled)
            return true;
        // A double click arrives after a normal button down and up, so the cell under it has
        // already been picked when the colour editor opens. The picker needs a colour image and
        // the palette editor a palette image; other types only beep.
        if (picker ? IsColourType(s.imageType) : s.imageType == IMC_PALETTE) {
            if (picker)
                showHint(s, 0);
            EditSelected(s);
        } else {
            MessageBeep(0);
        }
        return true;
    default:
        return false;
    }
}

void paint(HWND dialog, PickState& s, bool picker)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(dialog, &ps);
    if (picker)
        PaintSwatches(dc, s);
    PaintGrid(dc, s);
    EndPaint(dialog, &ps);
}

// Null while no picker is open. Don't use the pointer after DestroyWindow: the WM_DESTROY branch
// of PickColorDlg frees the state.
PickState* pickerState()
{
    return tool().picker.get();
}

} // namespace

int OpenPicker(HWND main, int show, int brush)
{
    PickTool& t = tool();
    if (!show) {
        ClosePicker();
        return 1;
    }
    // An open picker stays as it is, its selected brush included, and without an image window
    // nothing opens. The result is 1 in these cases too.
    if (t.picker || !pfx::ActiveWindow(main))
        return 1;
    // The state must exist before the dialog is created: CreateDialogParam sends WM_INITDIALOG
    // before it returns, and PickColorDlg takes main and selected from this object.
    t.picker = std::make_unique<PickState>();
    PickState& s = *t.picker;
    s.main = main;
    s.shown = show;
    // 0 and 2 select the foreground and any other value the background; VtPalShow passes 1 and so
    // gets the background.
    s.selected = brush == 0 || brush == 2 ? kForeground : kBackground;
    s.apply = true;
    // A screen exactly 800 pixels wide still gets the small picker; 1024 gets the large one.
    const char* name = GetSystemMetrics(SM_CXSCREEN) > 800 ? "COLORPICKER_LRG" : "COLORPICKER";
    HWND dialog = CreateDialogParam(vtsysModuleFromAddress(&kPicker), name, main, &PickColorDlg, 0);
    if (!dialog) {
        // Without this reset the test for an open picker above would turn down every later call.
        t.picker.reset();
        return 1;
    }
    // Asked again through t.picker and not through s, since destroying the window during creation
    // would have freed the state that s refers to.
    if (t.picker) {
        BindToActiveImage(*t.picker);
        ShowWindow(dialog, SW_SHOW);
    }
    return 1;
}

void ClosePicker()
{
    if (PickState* s = pickerState(); s && s->dialog)
        DestroyWindow(s->dialog);
}

int RunPaletteEditor(HWND main)
{
    // The state can live on the stack because DialogBoxParam returns only after the modal dialog
    // has ended.
    PickState s;
    s.main = main;
    s.image = pfx::ActiveImage(main);
    if (TypeOf(s.image) != IMC_PALETTE)
        return 0;
    s.selected = kForeground;
    s.apply = false;
    s.enabled = true;
    DialogBoxParam(vtsysModuleFromAddress(&kPalette), "PalEdit", main, &PaletteEditDlg, reinterpret_cast<LPARAM>(&s));
    return 1;
}

int PickerEvent(UINT event, WPARAM wParam, LPARAM lParam)
{
    PickState* s = pickerState();
    if (!s || !s->dialog)
        return 0;
    switch (event) {
    case WM_ENABLE:
        EnableWindow(s->dialog, wParam ? TRUE : FALSE);
        return 0;
    case WM_QUERYENDSESSION:
    case TE_QUERY_CLOSE_APP:
        if (!s->editing || !lParam)
            return 0;
        pfx::Message(s->main, s->dialog, hint(kWarningCaption), hint(kWarningEditorOpen), MB_OK | MB_ICONEXCLAMATION);
        *reinterpret_cast<int*>(lParam) = 0;
        return 1;
    case WM_MDIACTIVATE:
        if (lParam)
            BindToActiveImage(*s);
        else
            Unbind(*s);
        return 0;
    case 1027:
    case 1028:
        InvalidateRect(s->dialog, &s->grid.frame, FALSE);
        return 0;
    case TE_IMAGE_CLOSED:
        Unbind(*s);
        return 0;
    case TE_APP_EXIT:
        // This frees *s by way of WM_DESTROY, so nothing may touch it afterwards.
        DestroyWindow(s->dialog);
        return 0;
    case pfx::kRelayedRequest:
        if (wParam != REQ_SET_FG_PAINT && wParam != REQ_SET_BG_PAINT)
            return 0;
        // The flag marks a relayed brush request as the tool's own. It is cleared by the first one
        // that arrives, so one setting swallows one request and the next is taken as somebody
        // else's.
        if (s->ownRequest) {
            s->ownRequest = false;
            return 0;
        }
        if (s->enabled)
            TakeBrush(*s, wParam == REQ_SET_FG_PAINT ? kForeground : kBackground);
        return 0;
    default:
        return 0;
    }
}

PickTool::~PickTool()
{
    if (picker && picker->dialog && IsWindow(picker->dialog))
        DestroyWindow(picker->dialog);
}

int PickTool::menu(const pfx::MenuCall& call)
{
    if (call.code == TOOL_CODE_CLOSE_RESIDENT && call.menuCommand == TOOL_COMMAND_CLOSE) {
        ClosePicker();
        return 0;
    }
    if (call.code == 0 || call.code == 1)
        return RunPaletteEditor(call.mainWindow);
    return 0;
}

int PickTool::event(HWND /*window*/, int /*slot*/, int /*flag*/, UINT event, WPARAM wParam, LPARAM lParam)
{
    return PickerEvent(event, wParam, lParam);
}

PickTool& tool()
{
    return pfx::The<PickTool>();
}

} // namespace vtpick

using namespace vtpick;

PFX_DIALOG_PROC(PickColorDlg)
{
    // Null once WM_DESTROY has freed the state; messages that still follow, such as WM_NCDESTROY,
    // then get the default handling.
    PickState* s = tool().picker.get();
    if (!s)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG: {
        s->dialog = dialog;
        ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &colorPickClient};
        const LRESULT slot = pfx::Request(s->main, REQ_REGISTER_CLIENT, &registration);
        // A refused registration is kept as -1, which tells WM_DESTROY that there is nothing to
        // unregister.
        s->clientSlot = slot >= 0 ? int(slot) : -1;
        SizeGrid(dialog, *s);
        CheckDlgButton(dialog, s->selected == kForeground ? kForeRadioId : kBackRadioId, BST_CHECKED);
        RefreshValueText(*s);
        RestoreWindowPlacement(dialog, s->main, kPickerSection, kPlacementValue);
        return TRUE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && s->enabled) {
            if (LOWORD(wParam) == kForeRadioId)
                selectBrush(*s, kForeground);
            else if (LOWORD(wParam) == kBackRadioId)
                selectBrush(*s, kBackground);
        }
        if (LOWORD(wParam) == IDCANCEL)
            DestroyWindow(dialog);
        return TRUE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return gridMouse(*s, message, lParam, true) ? TRUE : FALSE;
    case WM_PAINT:
        paint(dialog, *s, true);
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    // The order matters: unregistering and saving the placement both need s->main, and the window
    // still exists here for its placement to be read. The reset comes last because it frees *s.
    case WM_DESTROY: {
        if (s->clientSlot >= 0)
            pfx::Request(s->main, REQ_UNREGISTER_CLIENT, s->clientSlot);
        SaveWindowPlacement(dialog, s->main, kPickerSection, kPlacementValue);
        tool().picker.reset();
        return TRUE;
    }
    default:
        return FALSE;
    }
}

PFX_DIALOG_PROC(PaletteEditDlg)
{
    if (message == WM_INITDIALOG) {
        // Stores the caller's state in the window for later messages. Messages that come before
        // WM_INITDIALOG, such as WM_SETFONT, find null there and get the default handling.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        PickState* s = reinterpret_cast<PickState*>(lParam);
        s->dialog = dialog;
        SizeGrid(dialog, *s);
        RestoreWindowPlacement(dialog, s->main, kPaletteSection, kPlacementValue);
        BindToActiveImage(*s);
        s->apply = false;
        RefreshValueText(*s);
        return TRUE;
    }
    PickState* s = reinterpret_cast<PickState*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (!s)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return gridMouse(*s, message, lParam, false) ? TRUE : FALSE;
    case WM_PAINT:
        paint(dialog, *s, false);
        return TRUE;
    case WM_DESTROY:
        SaveWindowPlacement(dialog, s->main, kPaletteSection, kPlacementValue);
        s->dialog = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

// PickColors (main window, show, brush): opens (show non-zero) or closes
// (0) the colour picker; 1.
PFX_EXPORT(int, PickColors, (HWND main, int show, int brush), (main, show, brush), 0)
{
    return OpenPicker(main, show, brush);
}

PFX_CLIENT_PROC(colorPickClient, vtpick::PickTool)
