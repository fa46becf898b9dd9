// The menu update at start: the warning (dialog 251) and the choice of the
// menu files to change (dialog 250).
#include "ui/menu_merge_dlg.h"
#include "ui/dialog_items.h"

#include "model/menu.h"
#include "model/programinfo.h"
#include "vtbase/text.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The caption of the warning dialog; RunMenuWarning also hands it on as the title of the message
// boxes that report the merge.
constexpr const char* kWarningTitle = "Menu Update";
constexpr const char* kMergeTitle = "Select Menus to Change";

// Message 61533; placeholder: the path.
constexpr const char* kMainMenuMissing = "The menu file %s cannot be opened.\r\nIt may not exist.";
// Message 13987; placeholder: the paths, each followed by CR LF.
constexpr const char* kMenusNotUpdated
    = "These menu files cannot be updated:\r\n%s\r\nThey may be read-only files.\r\n\r\n"
      "Yes: go on without them; the update is not offered again.\r\n"
      "No: leave the update to be offered again at the next start.";
// Message 14000.
constexpr const char* kNoMenuChosen = "No menu has been selected for change.\r\nDo you want to continue?";
// The placeholder takes one block for each file: its path with a colon, then the changes that
// found no place, one to a line and indented by four spaces.
constexpr const char* kNotAllPlaced
    = "Some changes could not be placed, because the line that locates them is not in the menu file; the rest "
      "of each file is unchanged:\r\n%s";

// The list box shows "Site" for "/menus/Site.mnu", and "a.b" for "a.b.mnu", as just the last
// extension goes. A dot in first place is kept, so ".mnu" doesn't become an empty row.
std::string fileNameWithoutExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// ---- The merge dialog (250) ---------------------------------------------------

struct MergeState {
    // Borrowed from the caller of ChooseMenuFilesToMerge, whose vector outlives the modal dialog.
    // It is written on an accepted OK alone.
    std::vector<MenuFileChoice>* files = nullptr;
};

// The list box has no LBS_SORT style: row i must stay file i, because mergeProc carries the
// selection over by index in both directions.
const VtDlgItem kMergeItems[] = {
    {IDC_STATIC, "STATIC", "&Menu files to change:", WS_VISIBLE, 0, 7, 7, 130, 10},
    {IDC_MENUMERGE_FILES, "LISTBOX", "",
        WS_VISIBLE | LBS_NOTIFY | LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 7, 19, 130, 112},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 145, 19, 60, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 145, 37, 60, 14},
    {IDC_MENUMERGE_ALL, "BUTTON", "Select &all", WS_VISIBLE | WS_TABSTOP, 0, 145, 64, 60, 14},
    {IDC_MENUMERGE_NONE, "BUTTON", "&Deselect all", WS_VISIBLE | WS_TABSTOP, 0, 145, 82, 60, 14},
};

// Sizes are in dialog units and must follow the items: the buttons end at 145 + 60 = 205 and the
// list at 19 + 112 = 131, which leaves a margin of 7 in 212 by 138. The item count is computed
// from the array.
const VtDlgTemplate kMergeTemplate
    = {nullptr, IDD_MENU_MERGE, kMergeTitle, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 212,
        138, kMergeItems, static_cast<int>(sizeof kMergeItems / sizeof kMergeItems[0]), "MS Sans Serif", 8};

// Sets the rows one by one and leaves the caller's vector alone; OK reads the rows back later. An
// error count of -1 runs the loop zero times.
void checkEvery(HWND dlg, bool on)
{
    HWND list = GetDlgItem(dlg, IDC_MENUMERGE_FILES);
    const LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        SendMessage(list, LB_SETSEL, on ? TRUE : FALSE, static_cast<LPARAM>(i));
}

INT_PTR CALLBACK mergeProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A dialog procedure can be called before WM_INITDIALOG has brought the state pointer, hence
    // the null test under WM_COMMAND.
    auto* st = DialogData<MergeState>(dlg, msg, lParam, GWLP_USERDATA);
    // Cancel is dealt with before the list is read, so the selection flags of the caller stay as
    // they were.
    if (EndDialogOnCancel(dlg, msg, wParam))
        return TRUE;
    switch (msg) {
    case WM_INITDIALOG: {
        HWND list = GetDlgItem(dlg, IDC_MENUMERGE_FILES);
        // Rows are added in the order of the files, and each is selected right after it is added,
        // since LB_SETSEL needs an existing row.
        for (size_t i = 0; i < st->files->size(); ++i) {
            const MenuFileChoice& f = (*st->files)[i];
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fileNameWithoutExtension(f.path).c_str()));
            SendMessage(list, LB_SETSEL, f.selected ? TRUE : FALSE, static_cast<LPARAM>(i));
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (!st)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_MENUMERGE_ALL:
            checkEvery(dlg, true);
            return TRUE;
        case IDC_MENUMERGE_NONE:
            checkEvery(dlg, false);
            return TRUE;
        case IDOK: {
            HWND list = GetDlgItem(dlg, IDC_MENUMERGE_FILES);
            // The rows are collected in a copy first: answering No to the question below must
            // return to the dialog with the caller's flags unchanged.
            std::vector<int> checks(st->files->size(), 0);
            int any = 0;
            for (size_t i = 0; i < checks.size(); ++i) {
                // LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and
                // LB_ERR (-1) on failure; the test for > 0 counts a failure as not selected.
                checks[i] = SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? 1 : 0;
                any += checks[i];
            }
            // An empty selection is allowed once confirmed. The dialog then ends with IDOK like
            // any other choice, and RunMenuWarning goes on to the merge with no file selected.
            if (!any && MessageBox(dlg, kNoMenuChosen, kMergeTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return TRUE;
            for (size_t i = 0; i < checks.size(); ++i)
                (*st->files)[i].selected = checks[i];
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        }
        return FALSE;
    }
    return FALSE;
}

// ---- The warning dialog (251) ---------------------------------------------------

struct WarningState {
    // Borrowed from RunMenuWarning for the time of the modal dialog.
    const MenuUpdatePlaces* places = nullptr;
    // Scan and file list are filled at WM_INITDIALOG and kept here because the merge runs after
    // the dialog has closed.
    MenuUpdateScan scan;
    std::vector<MenuFileChoice> files;
    bool chosen = false; // Select ended with OK: merge into the files chosen
};

// Change all is the default button, so Enter takes it. The text of the command line is empty here
// and set at WM_INITDIALOG.
const VtDlgItem kWarningItems[] = {
    // Holds the warning icon; the dialog paints the sign in its place.
    {IDC_MENUWARN_ICON, "STATIC", "", SS_ICON, 0, 7, 7, 21, 20},
    {IDC_STATIC, "STATIC",
        "The program's main menu file has changed since the menus of this site were last brought up to date. "
        "The changes can be merged into the site's menu files; each file is backed up first.",
        WS_VISIBLE, 0, 36, 7, 200, 34},
    {IDC_STATIC, "STATIC", "Command to be merged:", WS_VISIBLE, 0, 36, 45, 200, 10},
    {IDC_MENUWARN_COMMAND, "STATIC", "", WS_VISIBLE, 0, 48, 56, 188, 10},
    {IDOK, "BUTTON", "Change &all", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 36, 74, 60, 14},
    {IDC_MENUWARN_SELECT, "BUTTON", "&Select...", WS_VISIBLE | WS_TABSTOP, 0, 106, 74, 60, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 176, 74, 60, 14},
};

// The rightmost button ends at 176 + 60 = 236, and the width of 243 leaves a margin of 7.
const VtDlgTemplate kWarningTemplate
    = {nullptr, IDD_MENU_WARNING, kWarningTitle, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
        243, 96, kWarningItems, static_cast<int>(sizeof kWarningItems / sizeof kWarningItems[0]), "MS Sans Serif", 8};

// The warning sign where the icon control stands: the system's stock
// icons have no picture on this platform, so the dialog draws it.
void paintWarningSign(HWND dlg)
{
    // BeginPaint and EndPaint must enclose the drawing even if little is drawn: they validate the
    // update region, without which WM_PAINT would keep coming.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dlg, &ps);
    RECT r {};
    HWND icon = GetDlgItem(dlg, IDC_MENUWARN_ICON);
    GetWindowRect(icon, &r);
    // GetWindowRect answers in screen coordinates, while the device context counts from the
    // dialog's client area. The two points mapped are the corners of the rectangle.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    // The sign is fitted into a square of the shorter side. With a side of 32 at the origin the
    // corners are (16,0), (31,31) and (0,31).
    const int side = std::min(r.right - r.left, r.bottom - r.top);
    const POINT corners[3]
        = {{r.left + side / 2, r.top}, {r.left + side - 1, r.top + side - 1}, {r.left, r.top + side - 1}};
    HBRUSH fill = CreateSolidBrush(RGB(255, 204, 0));
    HPEN edge = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, edge);
    Polygon(dc, corners, 3);
    HBRUSH mark = CreateSolidBrush(RGB(0, 0, 0));
    const int cx = r.left + side / 2;
    // The bar of the exclamation mark. FillRect leaves out the right and bottom edges, so cx - 1
    // to cx + 2 is three pixels wide; with a side of 32 it runs from row 9 to row 21, and the dot
    // below covers rows 25 to 27.
    RECT bar {cx - 1, r.top + side * 3 / 10, cx + 2, r.top + side * 7 / 10};
    FillRect(dc, &bar, mark);
    RECT dot {cx - 1, r.top + side * 8 / 10, cx + 2, r.top + side * 8 / 10 + 3};
    FillRect(dc, &dot, mark);
    // The old brush and pen go back first, because a GDI object must not be deleted while it is
    // selected into a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(mark);
    DeleteObject(fill);
    DeleteObject(edge);
    EndPaint(dlg, &ps);
}

INT_PTR CALLBACK warningProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = DialogData<WarningState>(dlg, msg, lParam, GWLP_USERDATA);
    // Change all (IDOK) and Cancel end here, so the WM_COMMAND case below has just the Select
    // button to handle.
    if (EndDialogOnOkOrCancel(dlg, msg, wParam))
        return TRUE;
    switch (msg) {
    case WM_PAINT:
        paintWarningSign(dlg);
        return TRUE;
    case WM_INITDIALOG: {
        std::string fresh, reference;
        // Reads the main file as it is now and the reference copy, and collects the blocks to
        // merge from the two texts.
        if (readMenuFileText(st->places->mainFile, fresh, nullptr)
            && readMenuFileText(st->places->referenceToRead(), reference, nullptr))
            st->scan = collectMenuUpdateBlocks(fresh, reference);
        st->files = listSiteMenuFiles(*st->places);
        SendDlgItemMessage(
            dlg, IDC_MENUWARN_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_WARNING)), 0);
        SetDlgItemText(dlg, IDC_MENUWARN_COMMAND, st->scan.firstCommand.c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (!st)
            return FALSE;
        if (LOWORD(wParam) == IDC_MENUWARN_SELECT) {
            // The merge dialog works on st->files directly. After its Cancel the warning stays
            // open with the list unchanged; after its OK both dialogs end, and `chosen` tells this
            // IDOK from that of Change all.
            if (ChooseMenuFilesToMerge(dlg, st->files)) {
                st->chosen = true;
                EndDialog(dlg, IDOK);
            }
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// The module that holds this code, found through the address of one of its functions, so that no
// instance handle has to be passed in.
HINSTANCE self()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&RunMenuWarning));
}

} // namespace

int MenuUpdateNeeded(HWND owner, const MenuUpdatePlaces& places)
{
    const MenuUpdateCheck check = checkMenuUpdate(places);
    if (check.mainMissing) {
        char text[1024];
        // snprintf cuts a path that doesn't fit into the 1024 bytes.
        std::snprintf(text, sizeof text, kMainMenuMissing, places.mainFile.c_str());
        MessageBox(owner, text, GetAppName().c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return check.needed ? 1 : 0;
}

bool ChooseMenuFilesToMerge(HWND owner, std::vector<MenuFileChoice>& files)
{
    // The state lives on the stack, which is enough because the call returns after the modal
    // dialog has ended.
    MergeState st;
    st.files = &files;
    return DialogBoxIndirectParam(self(), &kMergeTemplate, owner, mergeProc, reinterpret_cast<LPARAM>(&st)) == IDOK;
}

int mergeSelectedMenuFiles(HWND owner, const MenuUpdatePlaces& places, const std::vector<MenuUpdateBlock>& blocks,
    const std::vector<MenuFileChoice>& files, const char* caption)
{
    // The files are rewritten here, before any message. The questions below decide about the
    // reference copy alone; answering No takes back no merge already made.
    const MenuMergeReport report = mergeMenuUpdates(blocks, files, places.backupFolder);
    if (!report.shortfalls.empty()) {
        std::string list;
        for (const MenuMergeShortfall& s : report.shortfalls) {
            list += s.path + ":\r\n";
            for (const std::string& m : s.missed)
                list += "    " + m + "\r\n";
        }
        // The format's own length plus the list and the terminator always suffices, as the list
        // replaces the two characters of "%s". Changes that found no place are reported but don't
        // hold up the rest.
        std::string text(list.size() + std::strlen(kNotAllPlaced) + 1, '\0');
        std::snprintf(text.data(), text.size(), kNotAllPlaced, list.c_str());
        MessageBox(owner, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
    }
    if (!report.failures.empty()) {
        std::string list;
        for (const MenuMergeFailure& f : report.failures)
            list += f.path + " (" + f.reason + ")\r\n";
        std::string text(list.size() + std::strlen(kMenusNotUpdated) + 1, '\0');
        std::snprintf(text.data(), text.size(), kMenusNotUpdated, list.c_str());
        // Without the refresh the reference copy still differs from the main file, and that
        // difference is what brings the warning back at the next start.
        if (MessageBox(owner, text.c_str(), caption, MB_YESNO | MB_ICONWARNING) != IDYES)
            return 0;
    }
    return refreshMenuReference(places, nullptr) ? 1 : 0;
}

int RunMenuWarning(HWND owner, const MenuUpdatePlaces& places)
{
    WarningState st;
    st.places = &places;
    const INT_PTR rc
        = DialogBoxIndirectParam(self(), &kWarningTemplate, owner, warningProc, reinterpret_cast<LPARAM>(&st));
    // Covers Cancel as well as a dialog that could not be created.
    if (rc != IDOK)
        return 0;
    // OK without a choice is Change all: every listed file.
    if (!st.chosen)
        for (MenuFileChoice& f : st.files)
            f.selected = 1;
    return mergeSelectedMenuFiles(owner, places, st.scan.blocks, st.files, kWarningTitle);
}

int checkMenuUpdateAt(HWND frame, const MenuUpdatePlaces& places)
{
    if (!MenuUpdateNeeded(frame, places))
        return 0;
    // The result is dropped on purpose of the interface: 1 tells that the warning was shown, even
    // when the user cancelled it.
    RunMenuWarning(frame, places);
    return 1;
}

void CheckMenuUpdateAtStart(HWND frame)
{
    checkMenuUpdateAt(frame, menuUpdatePlaces(menuEnvironment().programFolder, GetDefaultDataFolder()));
}
