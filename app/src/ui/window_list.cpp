// The window list dialog (278): the image windows of the MDI client, to
// activate, close or save.
#include "ui/window_list.h"
#include "ui/dialog_items.h"

#include "appfw/frame.h"
#include "model/programinfo.h"
#include "model/strings_app.h"
#include "ui/fileopen.h"
#include "ui/imagewin.h"

#include <vtsys/winctrl.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// LBS_EXTENDEDSEL allows several windows to be selected, so the code asks for selection counts and
// not for one selected index. LBS_NOTIFY is what makes the list send the selection and
// double-click notifications that proc handles. Without LBS_SORT, items stay in the order they are
// added.
const VtDlgItem kItems[] = {
    {IDC_STATIC, "STATIC", "&Open images:", WS_VISIBLE | SS_LEFT, 0, 7, 7, 150, 8},
    {IDC_WINLIST_LIST, "LISTBOX", "",
        WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT, 0, 7,
        18, 164, 118},
    {IDOK, "BUTTON", "Close", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 178, 18, 72, 14},
    {IDC_WINLIST_ACTIVATE, "BUTTON", "&Activate", WS_VISIBLE | WS_TABSTOP, 0, 178, 42, 72, 14},
    {IDC_WINLIST_CLOSE, "BUTTON", "Close &Windows", WS_VISIBLE | WS_TABSTOP, 0, 178, 60, 72, 14},
    {IDC_WINLIST_SAVE, "BUTTON", "&Save", WS_VISIBLE | WS_TABSTOP, 0, 178, 78, 72, 14},
};

const VtDlgTemplate kTemplate
    = {nullptr, IDD_WINDOW_LIST, "Open Images", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
        256, 143, kItems, static_cast<int>(std::size(kItems)), "MS Sans Serif", 8};

// Null when there is no main window or it is not an MdiFrameWnd; callers test for that before
// sending messages to the client.
HWND mdiClient()
{
    auto* main = dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(GetMainWindow()));
    return main ? main->mdiClient() : nullptr;
}

void activateFrame(HWND frame)
{
    HWND client = mdiClient();
    if (!client || !IsWindow(frame))
        return;
    // A window list reached with every window minimised: the one chosen
    // comes back first, as a Window menu item does.
    if (!SendMessage(client, WM_MDIGETACTIVE, 0, 0) || IsIconic(frame))
        ShowWindow(frame, SW_RESTORE);
    // The frame object does the activation when there is one; the plain MDI message is the
    // fallback.
    if (auto* main = dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(GetMainWindow())))
        main->mdiActivate(frame);
    else
        SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame), 0);
}

// The dialog's state for its life; the list box reaches it through the
// dialog's user data.
class WindowListDialog {
public:
    static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    HWND tooltip() const { return m_tooltip; }

private:
    void init(HWND dialog);
    void fill();
    void updateButtons();
    std::vector<HWND> selectedFrames() const;
    void activate();
    void closeSelected();
    void saveSelected();
    void listMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void addTool(HWND window, UINT text);
    static LRESULT CALLBACK listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

    // The window handles are set in init; m_tooltip goes back to null in WM_DESTROY, which also
    // stops listMouse.
    HWND m_dialog = nullptr;
    HWND m_list = nullptr;
    HWND m_tooltip = nullptr;
    // The list box's own procedure, kept while listProc stands in for it. Non-null means the
    // replacement is in place and has to be undone.
    WNDPROC m_listDefault = nullptr;
    // The full caption of every item, in list order: the tip shows it
    // when the list is too narrow.
    std::vector<std::string> m_texts;
    // The general tip of the list, used while the mouse is over no item.
    std::string m_listTip;
    // The text last given to the tip control. It is compared on each mouse move, so that the
    // control is updated only when the text changes.
    std::string m_shownTip;
};

// Null until WM_INITDIALOG has stored the pointer. A dialog gets messages such as WM_SETFONT
// before that, so callers must test the result.
WindowListDialog* dialogOf(HWND dialog)
{
    return reinterpret_cast<WindowListDialog*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// TTF_SUBCLASS lets the tip control watch the window by itself, so these tools need no relaying,
// unlike the list.
void WindowListDialog::addTool(HWND window, UINT text)
{
    std::string copy = LoadText(text);
    AddWindowTip(m_tooltip, m_dialog, window, copy.data(), TTF_SUBCLASS);
}

void WindowListDialog::init(HWND dialog)
{
    m_dialog = dialog;
    m_list = GetDlgItem(dialog, IDC_WINLIST_LIST);
    if (!m_tooltip) {
        m_tooltip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
    }
    if (m_tooltip) {
        const struct {
            int id;
            UINT text;
        } kTools[] = {{IDOK, IDS_WINLIST_TIP_DONE}, {IDC_WINLIST_ACTIVATE, IDS_WINLIST_TIP_ACTIVATE},
            {IDC_WINLIST_CLOSE, IDS_WINLIST_TIP_CLOSE}, {IDC_WINLIST_SAVE, IDS_WINLIST_TIP_SAVE}};
        for (const auto& tool : kTools)
            addTool(GetDlgItem(dialog, tool.id), tool.text);
        // The list relays its own mouse messages (listMouse), so that its
        // tip can change from item to item.
        m_listTip = LoadText(IDS_WINLIST_TIP_LIST);
        AddWindowTip(m_tooltip, dialog, m_list, m_listTip.data());
        m_shownTip = m_listTip;
        SendMessage(m_tooltip, TTM_ACTIVATE, TRUE, 0);
    }
    // From here the list's messages go through listProc, which finds this object by the parent
    // dialog's user data. proc must therefore store the pointer before it calls init.
    m_listDefault = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowListDialog::listProc)));
    fill();
}

// Rebuilds the list from the MDI client's children, topmost first. The old selection is lost:
// afterwards just the active window is selected, if it is listed.
void WindowListDialog::fill()
{
    SendMessage(m_list, LB_RESETCONTENT, 0, 0);
    m_texts.clear();
    HWND client = mdiClient();
    HWND active = client ? reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
    for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        char caption[300] = {};
        GetWindowText(child, caption, sizeof caption);
        const LRESULT index = SendMessage(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption));
        // LB_ADDSTRING returns a negative value on failure; such a window is left out, since there
        // is no item to attach its handle to.
        if (index < 0)
            continue;
        // The item data is the frame's handle, and activating, closing and saving all read it back
        // from there. Two windows with the same caption thus stay distinct.
        SendMessage(m_list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(child));
        // Keeps m_texts indexed like the list: item 0 grows it to one entry, item 1 to two.
        if (static_cast<size_t>(index) >= m_texts.size())
            m_texts.resize(static_cast<size_t>(index) + 1);
        m_texts[static_cast<size_t>(index)] = caption;
        if (child == active) {
            // The caret is set along with the selection because activate() goes by the caret item.
            SendMessage(m_list, LB_SETSEL, TRUE, index);
            SendMessage(m_list, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
        }
    }
    updateButtons();
}

// Closing and saving take any number of windows, activating exactly one. An error result of -1
// disables all three buttons.
void WindowListDialog::updateButtons()
{
    const LRESULT n = SendMessage(m_list, LB_GETSELCOUNT, 0, 0);
    EnableWindow(GetDlgItem(m_dialog, IDC_WINLIST_CLOSE), n > 0);
    EnableWindow(GetDlgItem(m_dialog, IDC_WINLIST_SAVE), n > 0);
    EnableWindow(GetDlgItem(m_dialog, IDC_WINLIST_ACTIVATE), n == 1);
}

// Copies the handles out of the list, so that the result stays usable when the list is refilled.
// An error or an empty selection gives an empty vector.
std::vector<HWND> WindowListDialog::selectedFrames() const
{
    const LRESULT n = SendMessage(m_list, LB_GETSELCOUNT, 0, 0);
    std::vector<int> indices(static_cast<size_t>(n > 0 ? n : 0));
    if (!indices.empty())
        SendMessage(m_list, LB_GETSELITEMS, indices.size(), reinterpret_cast<LPARAM>(indices.data()));
    std::vector<HWND> frames;
    for (int i : indices)
        frames.push_back(reinterpret_cast<HWND>(SendMessage(m_list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return frames;
}

void WindowListDialog::activate()
{
    // In a list with extended selection LB_GETCURSEL returns the item with the caret, not the
    // first selected one. The dialog stays open after the activation.
    const LRESULT current = SendMessage(m_list, LB_GETCURSEL, 0, 0);
    if (current < 0)
        return;
    activateFrame(reinterpret_cast<HWND>(SendMessage(m_list, LB_GETITEMDATA, static_cast<WPARAM>(current), 0)));
}

void WindowListDialog::closeSelected()
{
    // The frames are taken first: each close changes the MDI client's
    // children while the list still shows the old ones.
    for (HWND frame : selectedFrames())
        if (IsWindow(frame))
            SendMessage(frame, WM_CLOSE, 0, 0);
    // SendMessage returns only when the frame has handled WM_CLOSE, so the refill already sees
    // which windows went and which refused.
    fill();
    if (SendMessage(m_list, LB_GETCOUNT, 0, 0) == 0)
        EndDialog(m_dialog, IDOK);
}

void WindowListDialog::saveSelected()
{
    // The record belongs to the frame's first child window, not to the frame; a frame whose child
    // has no record is passed over.
    for (HWND frame : selectedFrames())
        if (IsWindow(frame))
            if (HWND view = GetFirstChildWindow(frame); GetImageWindowRecord(view))
                SaveImageWindow(view);
    fill();
}

// Picks the tip text for the item under the mouse, then hands the message to the tip control. The
// order matters: the control should have the new text before it reacts to the mouse.
void WindowListDialog::listMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_tooltip)
        return;
    if (message == WM_MOUSEMOVE) {
        std::string text = m_listTip;
        const LRESULT hit = SendMessage(m_list, LB_ITEMFROMPOINT, 0, lParam);
        // The high word is nonzero when the point lies outside the list's client area; the general
        // tip then stays. Otherwise the low word is the index of the nearest item.
        if (HIWORD(hit) == 0) {
            const size_t item = LOWORD(hit);
            if (item < m_texts.size()) {
                text = m_texts[item];
            } else {
                char caption[300] = {};
                SendMessage(m_list, LB_GETTEXT, item, reinterpret_cast<LPARAM>(caption));
                text = caption;
            }
        }
        if (text != m_shownTip) {
            m_shownTip = text;
            TOOLINFO ti {};
            ti.cbSize = sizeof ti;
            ti.hwnd = m_dialog;
            // The list's window handle identifies the tool, together with the dialog as its owner.
            ti.uId = reinterpret_cast<UINT_PTR>(m_list);
            ti.lpszText = m_shownTip.data();
            SendMessage(m_tooltip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    RelayToTooltip(m_tooltip, m_list, message, wParam, lParam);
}

LRESULT CALLBACK WindowListDialog::listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowListDialog* self = dialogOf(GetParent(list));
    // Covers messages that arrive before the dialog has its object or before m_listDefault has
    // been stored.
    if (!self || !self->m_listDefault)
        return DefWindowProc(list, message, wParam, lParam);
    // The range takes in moves and the clicks of the three main buttons but ends before the wheel
    // messages. The list's own procedure still gets every one of them below.
    if (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK)
        self->listMouse(message, wParam, lParam);
    return CallWindowProc(self->m_listDefault, list, message, wParam, lParam);
}

INT_PTR CALLBACK WindowListDialog::proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowListDialog* self = dialogOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        // lParam is the object from ShowWindowListDialog; it must be in the user data before init
        // replaces the list's procedure.
        self = reinterpret_cast<WindowListDialog*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        self->init(dialog);
        // TRUE leaves the focus to the dialog manager, which gives it to the first tab stop, the
        // list.
        return TRUE;
    case WM_COMMAND:
        if (!self)
            return FALSE;
        if (EndDialogOnOkOrCancel(dialog, message, wParam))
            return TRUE;
        switch (LOWORD(wParam)) {
        case IDC_WINLIST_ACTIVATE:
            if (HIWORD(wParam) == BN_CLICKED)
                self->activate();
            return TRUE;
        case IDC_WINLIST_CLOSE:
            if (HIWORD(wParam) == BN_CLICKED)
                self->closeSelected();
            return TRUE;
        case IDC_WINLIST_SAVE:
            if (HIWORD(wParam) == BN_CLICKED)
                self->saveSelected();
            return TRUE;
        case IDC_WINLIST_LIST:
            if (HIWORD(wParam) == LBN_SELCHANGE)
                self->updateButtons();
            else if (HIWORD(wParam) == LBN_DBLCLK)
                self->activate();
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        if (self && self->m_listDefault) {
            // The dialog gets WM_DESTROY before its children are destroyed, so the list still
            // exists and can have its own procedure back for its last messages.
            SetWindowLongPtr(self->m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->m_listDefault));
            self->m_listDefault = nullptr;
        }
        if (self && self->m_tooltip) {
            DestroyWindow(self->m_tooltip);
            self->m_tooltip = nullptr;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

INT_PTR ShowWindowListDialog(HWND owner)
{
    // The object can live on the stack because the call below is modal: it returns after the
    // dialog has gone, so the pointer in the user data does not outlive the object.
    WindowListDialog dialog;
    return DialogBoxIndirectParam(
        AppInstance(), &kTemplate, owner, &WindowListDialog::proc, reinterpret_cast<LPARAM>(&dialog));
}

// The user data is cast unchecked, so `dialog` must be null or a window list dialog. The result is
// also null before init and after WM_DESTROY.
HWND WindowListTooltip(HWND dialog)
{
    WindowListDialog* self = dialog ? dialogOf(dialog) : nullptr;
    return self ? self->tooltip() : nullptr;
}
