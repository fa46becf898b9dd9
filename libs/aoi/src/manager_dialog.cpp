// The AOI manager: a modeless dialog that lists the named areas, adds the
// active window's AOI, renames, deletes, puts an entry on the active image,
// and loads and saves list files.  It follows the image windows through a
// client procedure while it is open.
#include "aoi_internal.h"
#include "manager_internal.h"

#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "vtsys/commdlg.h"
#include "vtutil/basicstr.h"
#include "vtutil/resources.h"

#include "ksedit.h"

#include <cstring>
#include <string>

namespace aoimgr {

namespace {

constexpr int kDialogId = 100;
constexpr int kList = 101;
constexpr int kAdd = 102;
constexpr int kDelete = 103;
constexpr int kName = 104;
constexpr int kToImage = 105;
constexpr int kSave = 106;
constexpr int kLoad = 107;

constexpr const char* kCaption = "AOI マネージャ";
using namespace vtutil::styles;

const VtDlgItem kItems[] = {
    {-1, "STATIC", "名前:", WS_VISIBLE | SS_LEFT, 0, 8, 10, 28, 10},
    // A text field of the numeric edit class: Enter ends the typing there
    // (and renames) instead of closing the manager.
    {kName, KSEDIT_CLASS, "", WS_VISIBLE | WS_TABSTOP | KSES_TEXT | KSES_NOCAPTION | KSES_NOSPIN, 0, 38, 8, 100, 13},
    {kList, "LISTBOX", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 8, 26, 130, 112},
    {kAdd, "BUTTON", "追加", kButton, 0, 146, 8, 56, 14},
    {kDelete, "BUTTON", "削除", kButton, 0, 146, 26, 56, 14},
    {kToImage, "BUTTON", "画像へ", kButton, 0, 146, 44, 56, 14},
    {kSave, "BUTTON", "保存...", kButton, 0, 146, 70, 56, 14},
    {kLoad, "BUTTON", "読込...", kButton, 0, 146, 88, 56, 14},
    {IDOK, "BUTTON", "閉じる", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 146, 124, 56, 14},
};

const VtDlgTemplate kTemplate = {nullptr, kDialogId, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40, 210, 146,
    kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// Set in WM_INITDIALOG and cleared in WM_DESTROY, so a non-null value means the manager is open.
// Functions called from outside the dialog test it first.
HWND g_dialog = nullptr;
// The slot given when clientProc is registered, or -1 for none; 0 is a valid slot.
LONG g_slot = -1;

HWND activeWindow()
{
    const LRESULT w = aoi::request(REQ_ACTIVE_WINDOW, 0);
    return w > 0 ? vtHandleFromId<HWND>(static_cast<uint32_t>(w)) : nullptr;
}

// A list box index is used directly as a position in entries(), so both must keep the same order.
// The list box has no LBS_SORT style for that reason: sorted items would select the wrong entry.
Entry* selectedEntry()
{
    if (!g_dialog)
        return nullptr;
    const auto index = SendDlgItemMessage(g_dialog, kList, LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? nullptr : findByIndex(static_cast<long>(index));
}

// Brings the buttons and the name field in line with the selection and the active window. It
// overwrites the name field, so text typed there but not yet taken over is lost.
void updateButtons()
{
    if (!g_dialog)
        return;
    const Entry* selected = selectedEntry();
    EnableWindow(GetDlgItem(g_dialog, kToImage), selected && activeWindow());
    EnableWindow(GetDlgItem(g_dialog, kDelete), selected != nullptr);
    SendDlgItemMessage(
        g_dialog, kName, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(selected ? selected->name.c_str() : ""));
    EnableWindow(GetDlgItem(g_dialog, kSave), !entries().empty());
    // Starts zeroed, so without an active window shape.shape stays 0 and the add button is
    // disabled.
    AoiShapeRequest shape {};
    if (activeWindow())
        aoi::request(REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&shape));
    EnableWindow(GetDlgItem(g_dialog, kAdd), shape.shape != 0);
}

// Rebuilds the list box from entries(). Resetting it clears the selection, so a select of -1, or
// one past the end, leaves nothing selected.
void fillList(long select)
{
    HWND list = GetDlgItem(g_dialog, kList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const Entry& e : entries())
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    if (select >= 0 && select < static_cast<long>(entries().size()))
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
    // Needed here because LB_SETCURSEL sent by a program does not raise LBN_SELCHANGE.
    updateButtons();
}

// Called by the main program with its events while the manager is registered. It reacts only when
// flag is 1 and the dialog exists, and returns 0 in every case.
int WINAPI clientProc(HWND, int, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    if (!g_dialog || flag != 1)
        return 0;
    switch (event) {
    case 10:
        EnableWindow(g_dialog, wParam != 0);
        break;
    case WM_MDIACTIVATE:
    case TE_WINDOW_ACTIVATED:
        updateButtons();
        break;
    case TE_IMAGE_CLOSED:
        // Both buttons are turned off directly instead of through updateButtons, which would ask
        // for the active window and its shape again.
        EnableWindow(GetDlgItem(g_dialog, kToImage), FALSE);
        EnableWindow(GetDlgItem(g_dialog, kAdd), FALSE);
        break;
    case TE_APP_EXIT:
    case 2035:
        // WM_DESTROY runs inside this call, so clientProc is unregistered and g_dialog is null
        // when it returns.
        DestroyWindow(g_dialog);
        break;
    case TE_AOI_CHANGED:
        if (!(wParam == REQ_SET_AOI && lParam == 0))
            updateButtons();
        break;
    default:
        break;
    }
    return 0;
}

// The default file name: the active window's title without its extension.
std::string defaultFileName()
{
    HWND window = activeWindow();
    if (!window)
        return "新規";
    char title[REQ_TEXT_BUFFER_SIZE] = {};
    GetWindowText(window, title, sizeof title);
    std::string name = title;
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot counts only after the last slash: "cell.tif" becomes "cell", but in "C:/run.1/cell"
    // the dot at 6 lies before the slash at 8 and the name is kept whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.resize(dot);
    return name.empty() ? "新規" : name;
}

void loadOrSave(bool save)
{
    char folder[REQ_TEXT_BUFFER_SIZE] = {};
    aoi::request(REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(folder));
    char file[1024] = {};
    // Copies at most 1023 characters into a zeroed buffer, so the text stays terminated. The same
    // buffer then receives the path the user picks.
    std::strncpy(file, (defaultFileName() + ".aoi").c_str(), sizeof file - 1);
    static const char kFilter[] = "AOI リスト (*.AOI)\0*.aoi\0\0";
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = g_dialog;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrDefExt = "aoi";
    ofn.lpstrTitle = save ? "AOI リストの保存" : "AOI リストの読込";
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // False also covers the user's cancel, so the function leaves without a message or a record.
    if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn)))
        return;
    const std::string path = file;
    if (save) {
        // Saving counts as done only above 0, whereas loading below accepts 0 too. Either
        // statement is recorded only after success.
        if (writeListFile(path) > 0)
            record("VtAoiManager(AOISAVE, " + KsBasicQuote(path) + ")");
        else
            MessageBox(g_dialog, ("AOI リストを保存できません: " + path).c_str(), kCaption, MB_ICONSTOP | MB_OK);
    } else {
        std::string why;
        if (readListFile(path, &why) >= 0)
            record("VtAoiManager(AOILOAD, " + KsBasicQuote(path) + ")");
        else
            MessageBox(g_dialog, ("AOI リストを読めません: " + path + "\n(" + why + ")").c_str(), kCaption,
                MB_ICONSTOP | MB_OK);
        // Runs after a failed load too, so the list box again shows whatever entries() now holds.
        fillList(-1);
    }
}

void renameFromEdit()
{
    Entry* selected = selectedEntry();
    // Room for one character more than kNameMax plus the terminator, so an overlong name can be
    // told from one of exactly the allowed length.
    char text[kNameMax + 2] = {};
    SendDlgItemMessage(g_dialog, kName, KSM_GETVALUE, sizeof text, reinterpret_cast<LPARAM>(text));
    const std::string name = text;
    // Ending the edit without a change lands here too and must not lead to the "in use" message
    // for the entry's own name.
    if (!selected || name == selected->name)
        return;
    // The typed text is left in the field so that the user can correct it; the refusals below put
    // the old name back instead.
    if (name.find(' ') != std::string::npos) {
        MessageBox(
            g_dialog, "AOI の名前に空白が含まれています。変更して下さい。", kCaption, MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    if (name.size() > kNameMax || !validName(name) || findByName(name)) {
        MessageBox(g_dialog, findByName(name) ? "この名前は既に使われています。" : "AOI の名前は 1 から 32 文字です。",
            kCaption, MB_ICONEXCLAMATION | MB_OK);
        SendDlgItemMessage(g_dialog, kName, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(selected->name.c_str()));
        return;
    }
    // Read before renameEntry, whose refreshDialog selects the first item. With item 3 renamed,
    // the selection would jump to 0; the fillList call puts it back on 3.
    const auto index = SendDlgItemMessage(g_dialog, kList, LB_GETCURSEL, 0, 0);
    renameEntry(*selected, name);
    fillList(static_cast<long>(index));
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        // Has to come first: fillList and updateButtons reach the controls through g_dialog, and
        // CreateDialogIndirectParam has not yet returned the handle.
        g_dialog = dialog;
        SendDlgItemMessage(dialog, kName, KSM_SETLIMITTEXT, kNameMax, 0);
        fillList(-1);
        ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &clientProc};
        const LRESULT slot = aoi::request(REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration));
        // A reply outside 0 to TOOL_EVENT_SLOTS - 1 is stored as -1, so WM_DESTROY will not try to
        // release a slot that was never given.
        g_slot = slot >= 0 && slot < TOOL_EVENT_SLOTS ? static_cast<LONG>(slot) : -1;
        record("VtAoiManager(AOISHOWDLG, \"\")");
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            aoi::request(REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(dialog));
        // The dialog's own handling keeps the control with the keys while
        // the manager is inactive and gives them back when it is active
        // again.
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        // Cleared before the requests below, so an event that reaches clientProc during them is
        // ignored. The close box, the buttons, closeDialog and the exit events all pass through
        // here, which is why the cleanup and the record are kept in this one place.
        g_dialog = nullptr;
        aoi::request(REQ_SET_FRONT_WINDOW, 0);
        if (g_slot >= 0)
            aoi::request(REQ_UNREGISTER_CLIENT, g_slot);
        g_slot = -1;
        record("VtAoiManager(AOIHIDEDLG, \"\")");
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        // No control has this id; the dialog manager sends it for the Esc key.
        case IDCANCEL:
            DestroyWindow(dialog);
            return TRUE;
        case kList:
            if (HIWORD(wParam) == LBN_SELCHANGE)
                updateButtons();
            else if (HIWORD(wParam) == LBN_DBLCLK)
                if (const Entry* e = selectedEntry())
                    applyEntry(*e);
            return TRUE;
        case kAdd:
            // The list box needs no refresh here, nor after the delete below: addCurrentAoi and
            // deleteEntry update it themselves.
            addCurrentAoi("", true);
            return TRUE;
        case kDelete:
            if (Entry* e = selectedEntry())
                deleteEntry(*e);
            return TRUE;
        case kName:
            // Other notifications of the name field are ignored, so a rename is tried only when
            // editing ends, not at every keystroke.
            if (HIWORD(wParam) == KSN_EDITEND)
                renameFromEdit();
            return TRUE;
        case kToImage:
            if (const Entry* e = selectedEntry())
                applyEntry(*e);
            return TRUE;
        case kSave:
        case kLoad:
            loadOrSave(LOWORD(wParam) == kSave);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

} // namespace

HWND dialog()
{
    return g_dialog;
}

// Keeps to one manager at a time: an open one is activated, not created again.
void openDialog()
{
    if (g_dialog) {
        SetActiveWindow(g_dialog);
        return;
    }
    // The template holds a KSEDIT_CLASS control, and Windows fails to create a dialog if the class
    // of one of its controls is not registered.
    LoadKSEdit();
    HWND dialog = CreateDialogIndirectParam(nullptr, &kTemplate, aoi::mainWindow(), &dialogProc, 0);
    if (dialog)
        ShowWindow(dialog, SW_SHOW);
}

void closeDialog()
{
    if (g_dialog)
        DestroyWindow(g_dialog);
}

// A full refill that selects the first entry, for changes that are not a single insertion or
// removal.
void refreshDialog()
{
    if (g_dialog)
        fillList(entries().empty() ? -1 : 0);
}

// One item inserted or taken out, never the whole list refilled: adding
// to a long list costs the same as adding to a short one.
void dialogEntryAdded(const std::string& name)
{
    if (!g_dialog)
        return;
    // Expects the entry at the front of entries() already, as addFirst leaves it; index 0 then
    // means the same entry in both when updateButtons looks it up.
    HWND list = GetDlgItem(g_dialog, kList);
    SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessage(list, LB_SETCURSEL, 0, 0);
    updateButtons();
}

// Call it after the entry has left entries(), with the position it had before. Removing position 2
// of 5 leaves four items and selects the first; an index of -1 clears the selection when none is
// left.
void dialogEntryRemoved(long position)
{
    if (!g_dialog)
        return;
    HWND list = GetDlgItem(g_dialog, kList);
    SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(position), 0);
    SendMessage(list, LB_SETCURSEL, entries().empty() ? static_cast<WPARAM>(-1) : 0, 0);
    updateButtons();
}

} // namespace aoimgr

VT_EXPORT LONG AoiManager(HWND mainWindow)
{
    // Must come before openDialog, which makes this window the owner of the dialog and, while the
    // dialog is set up, sends it the record.
    aoi::setMainWindow(mainWindow);
    aoimgr::openDialog();
    return 1;
}
