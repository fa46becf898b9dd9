// The button editor of workflow toolbars: a macro function chosen from a
// script's list, a text or an icon, a description; the function can be
// changed in the macro editor through a temporary script.
#include "ui/toolbar_editors.h"
#include "ui/dialog_items.h"

#include "model/programinfo.h"
#include "model/settings.h"
#include "model/toolbar_script.h"
#include "model/toolevent.h"
#include "ui/record_dialogs.h"
#include "vtsys/commdlg.h"
#include "vtbase/file.h"
#include "vtutil/placement.h"
#include "vtutil/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// editFunction writes this line and functionSaved looks for it by comparing whole lines exactly.
// The leading apostrophe makes it a comment to the script.
const char ButtonFunctionDivider[]
    = "'==================== Button function: do not change this line ====================";

namespace {

constexpr const char* kPlacementName = "ButtonEditorPos";
// 1 opens the short form, 0 the full one. Open takes 1 when nothing is stored, and switchForm
// writes the value.
constexpr const char* kFormSetting = "UseBasicButtonEditor";

// Texts of the editor's messages.
constexpr const char* kFunctionsOf = "Functions of %s";
constexpr const char* kNotABitmap = "%s cannot be shown as a Windows bitmap. Choose another file.";
constexpr const char* kIconTooLarge
    = "The icon is %d x %d pixels, larger than a button can show well (300 x 100). Use it anyway?";
constexpr const char* kIconRefused
    = "%s is %d x %d pixels: a button icon can be at most %d x %d pixels. Choose a smaller picture.";
constexpr const char* kTempCannotOpen = "The temporary toolbar script %s cannot be opened.";
constexpr const char* kTempInvalid = "The temporary toolbar script %s is invalid or cannot be edited.";
constexpr const char* kTempNoDivider
    = "The dividing line of the temporary toolbar script %s was not found: the button function stays as it was.";
constexpr const char* kTempCannotCreate = "The temporary toolbar script %s cannot be created.";
constexpr const char* kOutOfMemory = "There is not enough memory for the button function.";
constexpr const char* kTempCaption = "Toolbar Button Function";
constexpr const char* kFunctionInUse = "The macro function %s is already used by another button of this workflow "
                                       "toolbar. Create two buttons with the same function?";
constexpr const char* kDescriptionTooLong = "The description may have at most 255 characters.";
// Pairs of text and pattern separated by NULs. The literal's own terminator supplies the second
// NUL that ends the list.
constexpr char kBitmapFilter[] = "Bitmap files (*.bmp)\0*.bmp\0All files (*.*)\0*.*\0";
constexpr char kScriptFilter[] = "Macro scripts (*.vtm)\0*.vtm\0All files (*.*)\0*.*\0";
constexpr const char* kChooseScriptTitle = "Choose a Script File";

// ---- Templates ----

constexpr DWORD kTreeStyle
    = WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

// The icon box needs SS_NOTIFY: without it a static control sends no STN_DBLCLK and the file
// dialog would not open.
const VtDlgItem kFullItems[] = {
    {IDC_STATIC, "STATIC", "Macro functions:", WS_VISIBLE, 0, 7, 7, 130, 8},
    {IDC_BTNED_TREE, WC_TREEVIEW, "", kTreeStyle, 0, 7, 18, 130, 118},
    {IDC_BTNED_SCRIPT_NAME, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 140, 130, 8},
    {IDC_BTNED_SELECT_SCRIPT, "BUTTON", "Select Script...", WS_VISIBLE | WS_TABSTOP, 0, 7, 152, 63, 14},
    {IDC_BTNED_EDIT_MACRO, "BUTTON", "Edit Macro...", WS_VISIBLE | WS_TABSTOP, 0, 74, 152, 63, 14},
    {IDC_BTNED_RECORD, "BUTTON", "Record New...", WS_VISIBLE | WS_TABSTOP, 0, 7, 170, 63, 14},
    {IDC_BTNED_TO_SHORT, "BUTTON", "<< Basic", WS_VISIBLE | WS_TABSTOP, 0, 74, 170, 63, 14},
    {IDC_BTNED_USE_TEXT, "BUTTON", "Text on the button:", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 147, 7, 130,
        10},
    {IDC_BTNED_LABEL, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 147, 19, 130, 12},
    {IDC_BTNED_USE_ICON, "BUTTON", "Icon (double click the box):", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 147,
        37, 130, 10},
    {IDC_BTNED_ICON, "STATIC", "", WS_VISIBLE | WS_BORDER | SS_BITMAP | SS_NOTIFY, 0, 147, 49, 130, 42},
    {IDC_STATIC, "STATIC", "Description:", WS_VISIBLE, 0, 147, 97, 130, 8},
    {IDC_BTNED_DESCRIPTION, "EDIT", "",
        WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 0, 147, 107, 130, 41},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 165, 170, 52, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 225, 170, 52, 14},
};
const VtDlgTemplate kFullTemplate
    = {nullptr, IDD_BUTTON_EDITOR_FULL, "Toolbar Button", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 284,
        191, kFullItems, static_cast<int>(std::size(kFullItems)), "MS Sans Serif", 8};

// Shares the tree, Record, OK and Cancel ids with the full form, so the same handlers serve both.
// It has no label, icon, description or Edit Macro control.
const VtDlgItem kShortItems[] = {
    {IDC_STATIC, "STATIC", "Macro function of the button:", WS_VISIBLE, 0, 7, 7, 150, 8},
    {IDC_BTNED_TREE, WC_TREEVIEW, "", kTreeStyle, 0, 7, 18, 150, 118},
    {IDC_BTNED_RECORD, "BUTTON", "Record New...", WS_VISIBLE | WS_TABSTOP, 0, 7, 142, 72, 14},
    {IDC_BTNED_TO_FULL, "BUTTON", "Advanced >>", WS_VISIBLE | WS_TABSTOP, 0, 85, 142, 72, 14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 165, 18, 52, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 165, 36, 52, 14},
};
const VtDlgTemplate kShortTemplate
    = {nullptr, IDD_BUTTON_EDITOR_SHORT, "Toolbar Button", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0,
        224, 163, kShortItems, static_cast<int>(std::size(kShortItems)), "MS Sans Serif", 8};

// The list index a tree item carries (-1 for none).
int treeItemData(HWND tree, HTREEITEM item)
{
    // A null item and a failed query both give -1, the value that the made-up heading of fillTree
    // carries too. Callers can therefore treat -1 as "no entry in macros".
    TVITEM tv {};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    return item && TreeView_GetItem(tree, &tv) ? static_cast<int>(tv.lParam) : -1;
}

// The first item, roots and children in order, whose list index satisfies `wanted`.
template<typename Wanted> HTREEITEM findTreeItem(HWND tree, Wanted wanted)
{
    // Two levels are enough, because fillTree hangs functions directly under a heading.
    for (HTREEITEM root = TreeView_GetRoot(tree); root; root = TreeView_GetNextSibling(tree, root)) {
        if (wanted(treeItemData(tree, root)))
            return root;
        for (HTREEITEM child = TreeView_GetChild(tree, root); child; child = TreeView_GetNextSibling(tree, child))
            if (wanted(treeItemData(tree, child)))
                return child;
    }
    return nullptr;
}

std::string controlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return {};
    // GetWindowTextLength may report more than the text really holds. The buffer takes that length
    // plus the terminator, and the second resize cuts it to what was copied.
    const int n = GetWindowTextLength(control);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(control, text.data(), n + 1)));
    return text;
}

std::string windowTitle(HWND window)
{
    char text[256] = {};
    if (window)
        GetWindowText(window, text, sizeof text);
    return text;
}

template<typename... Args> std::string format(const char* pattern, Args... args)
{
    // The first call only measures. A negative result, an encoding error, is treated as length 0
    // and yields an empty string.
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, args...);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

bool iequal(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // The casts matter for characters above 127: as negative char values they would be
        // undefined input to tolower.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The size a bitmap file says it has (false when it is not one).
bool bitmapFileSize(const std::string& path, int& width, int& height)
{
    int fd = -1;
    if (vtbase::openRegularFile(path, UINT64_MAX, fd) != 0)
        return false;
    // 26 bytes reach the end of the height field: 14 bytes of file header, then the header size at
    // 14, the width at 18 and the height at 22. A shorter file is turned down.
    unsigned char h[26] = {};
    const ssize_t got = ::read(fd, h, sizeof h);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof h) || h[0] != 'B' || h[1] != 'M')
        return false;
    // Joins four bytes, lowest first: 2C 01 00 00 gives 300. The shifts are done unsigned, so a
    // high top byte does not overflow.
    auto le32 = [&h](int at) {
        return static_cast<int32_t>(static_cast<uint32_t>(h[at]) | static_cast<uint32_t>(h[at + 1]) << 8
            | static_cast<uint32_t>(h[at + 2]) << 16 | static_cast<uint32_t>(h[at + 3]) << 24);
    };
    const int32_t headerSize = le32(14);
    // The old 12-byte header stores width and height as 16-bit values, unlike the longer headers.
    if (headerSize == 12) {
        width = h[18] | h[19] << 8;
        height = h[20] | h[21] << 8;
    } else if (headerSize >= 40) {
        width = le32(18);
        const int32_t raw = le32(22);
        // A negative height marks a picture stored from the top down, so its size is the absolute
        // value. INT32_MIN has no positive counterpart and becomes 0, which the final test
        // rejects.
        height = raw == INT32_MIN ? 0 : std::abs(raw);
    } else {
        return false;
    }
    return width > 0 && height > 0;
}

// A 24-bit picture's 192-grey pixels take the button face colour.
void faceTheGrey(HBITMAP bitmap)
{
    DIBSECTION ds {};
    // Needs the pixels in memory. A bitmap that is not a DIB section has no bits pointer and is
    // left as it is, like any depth other than 24.
    if (GetObject(bitmap, sizeof ds, &ds) < static_cast<int>(sizeof(BITMAP)) || !ds.dsBm.bmBits
        || ds.dsBm.bmBitsPixel != 24)
        return;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
    for (LONG y = 0; y < ds.dsBm.bmHeight; ++y) {
        // Rows are padded, so the next one is found by bmWidthBytes and not by width * 3: five
        // pixels take 15 bytes but a row of 16. Within a pixel the order is blue, green, red.
        uint8_t* p = bits + static_cast<size_t>(y) * static_cast<size_t>(ds.dsBm.bmWidthBytes);
        for (LONG x = 0; x < ds.dsBm.bmWidth; ++x, p += 3)
            if (p[0] == 192 && p[1] == 192 && p[2] == 192) {
                p[0] = GetBValue(face);
                p[1] = GetGValue(face);
                p[2] = GetRValue(face);
            }
    }
}

} // namespace

// "VTTB_Count_Cells" becomes "Count Cells"; the prefix is recognised in any case. The 127
// characters match the limit that initDialog sets on the label field. A name that is just the
// prefix gives an empty label.
std::string DefaultButtonLabel(std::string_view functionName)
{
    std::string_view name = functionName;
    if (name.size() >= 5 && iequal(name.substr(0, 5), "VTTB_"))
        name.remove_prefix(5);
    std::string label(name.substr(0, std::min<size_t>(name.size(), 127)));
    std::replace(label.begin(), label.end(), '_', ' ');
    return label;
}

// ---- CDlgEditButton ----------------------------------------------------------------

CDlgEditButton::~CDlgEditButton()
{
    // Goes round closeWindow, so no placement is saved and the owner gets no message. The handle
    // is cleared before setIcon, which would otherwise look for the picture control in a destroyed
    // window.
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    m_window = nullptr;
    setIcon(nullptr);
}

// Prepares the object for another button. The script path and the parsed functions are kept, so
// the editor reopens on the script used last.
void CDlgEditButton::Reset()
{
    label.clear();
    bitmapPath.clear();
    functionName.clear();
    description.clear();
    code.clear();
    useText = true;
    useIcon = false;
    labelEdited = false;
    imageTypeMask = 0;
    width = height = 0;
    ownerToolbar = nullptr;
    editedButton = nullptr;
    setIcon(nullptr);
}

void CDlgEditButton::setIcon(HBITMAP bitmap)
{
    // The picture control gets the new bitmap before the old one is deleted, so it never holds a
    // dead handle.
    if (m_window)
        if (HWND picture = GetDlgItem(m_window, IDC_BTNED_ICON))
            SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    // The object owns the icon and frees the previous one here. Passing the current handle again
    // must not delete it, hence the comparison.
    if (m_icon && m_icon != bitmap)
        DeleteObject(m_icon);
    m_icon = bitmap;
    drawIcon();
}

// The picture box shows the icon centred on the button face, made smaller
// (keeping its proportions) when it does not fit.
void CDlgEditButton::drawIcon()
{
    HWND picture = m_window ? GetDlgItem(m_window, IDC_BTNED_ICON) : nullptr;
    if (!picture)
        return;
    RECT box {};
    GetClientRect(picture, &box);
    HDC dc = GetDC(picture);
    if (!dc)
        return;
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    BITMAP info {};
    if (m_icon && GetObject(m_icon, sizeof info, &info) && info.bmWidth > 0 && info.bmHeight > 0) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, m_icon);
        const int boxW = box.right - box.left, boxH = box.bottom - box.top;
        int w = info.bmWidth, h = std::abs(info.bmHeight);
        // A 300 x 100 icon in a 150 x 60 box has the ratios 0.5 and 0.6. The smaller one gives 150
        // x 50, drawn 5 pixels from the top. The lower bound of 1 keeps a very thin icon from
        // vanishing.
        if (w > boxW || h > boxH) {
            const double scale = std::min(static_cast<double>(boxW) / w, static_cast<double>(boxH) / h);
            w = std::max(1, static_cast<int>(w * scale));
            h = std::max(1, static_cast<int>(h * scale));
        }
        StretchBlt(
            dc, (boxW - w) / 2, (boxH - h) / 2, w, h, source, 0, 0, info.bmWidth, std::abs(info.bmHeight), SRCCOPY);
        // The icon has to leave the memory DC before that is deleted; GDI also refuses to delete a
        // bitmap that is still selected somewhere.
        SelectObject(source, old);
        DeleteDC(source);
    }
    ReleaseDC(picture, dc);
}

// Shows the editor without waiting for it: the outcome reaches the owner later as a WM_COMMAND
// from ok or cancel. The fields left by the caller are what the dialog starts with, except that
// text is switched on and icon off.
bool CDlgEditButton::Open(HWND toolbarEditor)
{
    m_owner = toolbarEditor;
    HKEY root = OpenRootKey(GetMainWindow(), 1, KEY_READ);
    const LONG basic = GetRegistryInt(PREFERENCES_SECTION, kFormSetting, 1, root);
    if (root)
        CloseRootKey(root);
    useText = true;
    useIcon = false;
    return create(basic ? Form::Short : Form::Full);
}

bool CDlgEditButton::create(Form which)
{
    // Must be set before the window is made, because WM_INITDIALOG runs inside the creation call
    // and initDialog reads it.
    form = which;
    const VtDlgTemplate* tmpl = which == Form::Short ? &kShortTemplate : &kFullTemplate;
    m_window = CreateDialogIndirectParam(AppInstance(), tmpl, m_owner,
        &EditorDialogProc<CDlgEditButton, &CDlgEditButton::dialogProc, &CDlgEditButton::ok, &CDlgEditButton::cancel>,
        reinterpret_cast<LPARAM>(this));
    if (!m_window)
        return false;
    ShowWindow(m_window, SW_SHOW);
    return true;
}

// Shared by ok, cancel and switchForm. The icon and the other fields survive, so the owner can
// still read them and another form can be filled from them. A second call finds no window and does
// nothing.
void CDlgEditButton::closeWindow()
{
    HWND window = m_window;
    if (!window)
        return;
    SaveWindowPlacement(window, GetMainWindow(), PREFERENCES_SECTION, kPlacementName);
    if (GetFrontToolWindow() == window)
        SetFrontToolWindow(nullptr);
    // The picture control shows the icon but does not own it.
    if (HWND picture = GetDlgItem(window, IDC_BTNED_ICON))
        SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, 0);
    // Cleared before the window goes, so methods reached by messages during the destruction see no
    // window and leave its controls alone.
    m_window = nullptr;
    DestroyWindow(window);
}

void CDlgEditButton::SetCode(const char* text, size_t length)
{
    code.assign(text, text + length);
}

// Text edited through the temporary script comes first; otherwise the function is fetched by name
// from the script. The result is empty when no function is chosen or its text cannot be found.
std::vector<char> CDlgEditButton::GetCode() const
{
    if (!code.empty())
        return code;
    LONG length = 0;
    char* text = functionName.empty() ? nullptr : ToolbarMacroText(functionName.c_str(), &length);
    if (!text)
        return {};
    std::vector<char> out(text, text + std::max<LONG>(length, 0));
    std::free(text);
    return out;
}

// Parses the script afresh and rebuilds the list and the tree together. Each tree item carries its
// index into macros, so the two must not change separately. Without a window only the list is
// built, which is enough for recordingFinished.
void CDlgEditButton::fillTree()
{
    ToolbarButtonEntry* entries = nullptr;
    const int count = scriptPath.empty() ? 0 : ParseToolbarScript(scriptPath.c_str(), &entries);
    macros.clear();
    lastInserted = -1;
    HWND tree = m_window ? GetDlgItem(m_window, IDC_BTNED_TREE) : nullptr;
    if (tree)
        TreeView_DeleteAllItems(tree);
    HTREEITEM heading = nullptr;
    bool haveHeading = false;
    // Answers null when there is no tree, so the loop below can run unchanged without a window.
    auto insert = [&](HTREEITEM under, const std::string& text, LPARAM data) -> HTREEITEM {
        if (!tree)
            return nullptr;
        TVINSERTSTRUCT is {};
        is.hParent = under;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT | TVIF_PARAM;
        is.item.pszText = const_cast<char*>(text.c_str());
        is.item.lParam = data;
        return TreeView_InsertItem(tree, &is);
    };
    for (int i = 0; i < count; ++i) {
        MacroItem item;
        item.name = entries[i].name ? entries[i].name : "";
        item.description = entries[i].description ? entries[i].description : "";
        item.heading = entries[i].isTitle != 0;
        item.imageTypeMask = entries[i].flags;
        macros.push_back(item);
        if (item.heading) {
            haveHeading = true;
            heading = insert(TVI_ROOT, item.name, i);
        } else {
            // Functions that come before the first title get a heading made from the file name.
            // For f, g, Title, h the tree shows f and g under "Functions of ..." and h under
            // Title. The made-up heading carries -1, since it has no entry in macros.
            if (!haveHeading) {
                heading = insert(TVI_ROOT, format(kFunctionsOf, fileNameOf(scriptPath).c_str()), -1);
                haveHeading = true;
            }
            // Functions are the children of their heading.
            insert(heading ? heading : TVI_ROOT, item.name, i);
        }
        lastInserted = i;
    }
    // The names and descriptions have been copied into the items by now. With an empty path this
    // frees a null pointer, which is allowed.
    std::free(entries);
    if (m_window && form == Form::Full)
        SetDlgItemText(m_window, IDC_BTNED_SCRIPT_NAME, fileNameOf(scriptPath).c_str());
    if (tree) {
        if (HTREEITEM first = TreeView_GetRoot(tree))
            TreeView_Expand(tree, first, TVE_EXPAND);
        InvalidateRect(tree, nullptr, TRUE);
    }
}

// Takes over name, label, description and image types of a list entry. An index outside the list,
// such as the -1 of the made-up heading, changes nothing. A real heading drops the chosen function
// and thereby blocks OK.
void CDlgEditButton::chooseItem(int listIndex)
{
    if (listIndex < 0 || listIndex >= static_cast<int>(macros.size()))
        return;
    const MacroItem& item = macros[static_cast<size_t>(listIndex)];
    if (item.heading) {
        functionName.clear();
        updateStates();
        if (m_window)
            EnableWindow(GetDlgItem(m_window, IDOK), FALSE);
        return;
    }
    functionName = item.name;
    // Another function: its text comes from the script again.
    code.clear();
    // A label typed for the previous function is replaced as well, and from here on counts as
    // generated again.
    if (form == Form::Short || useText) {
        label = DefaultButtonLabel(functionName);
        labelEdited = false;
        if (m_window && form == Form::Full) {
            // SetDlgItemText raises EN_CHANGE just as typing does. The flag makes dialogProc
            // ignore it; otherwise labelEdited would become true again.
            m_filling = true;
            SetDlgItemText(m_window, IDC_BTNED_LABEL, label.c_str());
            m_filling = false;
        }
    }
    // A function without a description leaves the present one standing.
    if (!item.description.empty()) {
        description = item.description.substr(0, 255);
        if (m_window && form == Form::Full) {
            m_filling = true;
            SetDlgItemText(m_window, IDC_BTNED_DESCRIPTION, description.c_str());
            m_filling = false;
        }
    }
    imageTypeMask = item.imageTypeMask;
    updateStates();
}

// In the short form a double click chooses and confirms in one go. In the full form it turns the
// text on, unless the button uses an icon.
void CDlgEditButton::doubleClickItem(int listIndex)
{
    if (listIndex < 0 || listIndex >= static_cast<int>(macros.size()))
        return;
    if (macros[static_cast<size_t>(listIndex)].heading) {
        if (m_window)
            EnableWindow(GetDlgItem(m_window, IDOK), FALSE);
        return;
    }
    // Double clicking an item that is already selected sends no TVN_SELCHANGED, so the choice has
    // to be made here too.
    chooseItem(listIndex);
    if (form == Form::Short) {
        ok();
        return;
    }
    if (!useIcon) {
        if (m_window)
            CheckDlgButton(m_window, IDC_BTNED_USE_TEXT, BST_CHECKED);
        setUseText(true);
    }
}

// Text and icon exclude each other, but switching one off does not switch the other on. With both
// off, updateStates keeps OK disabled.
void CDlgEditButton::setUseText(bool on)
{
    useText = on;
    if (on) {
        useIcon = false;
        // Only a label the user has not typed is generated anew, so switching to an icon and back
        // keeps a typed one.
        if (!labelEdited && !functionName.empty()) {
            label = DefaultButtonLabel(functionName);
            if (m_window) {
                m_filling = true;
                SetDlgItemText(m_window, IDC_BTNED_LABEL, label.c_str());
                m_filling = false;
            }
        }
    }
    if (m_window) {
        CheckDlgButton(m_window, IDC_BTNED_USE_TEXT, useText ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_window, IDC_BTNED_USE_ICON, useIcon ? BST_CHECKED : BST_UNCHECKED);
    }
    updateStates();
    if (on && m_window)
        SendDlgItemMessage(m_window, IDC_BTNED_LABEL, EM_SETSEL, 0, -1);
}

// May be switched on before any file is chosen; OK then stays disabled until chooseIcon has set a
// path.
void CDlgEditButton::setUseIcon(bool on)
{
    useIcon = on;
    if (on)
        useText = false;
    if (m_window) {
        CheckDlgButton(m_window, IDC_BTNED_USE_TEXT, useText ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_window, IDC_BTNED_USE_ICON, useIcon ? BST_CHECKED : BST_UNCHECKED);
    }
    updateStates();
}

// Judges by the fields and not by the controls, so callers must update label, bitmapPath and
// functionName first. The full form needs a function and also a non-empty label or an icon file,
// whichever is in use.
void CDlgEditButton::updateStates()
{
    if (!m_window)
        return;
    const bool chosen = !functionName.empty();
    if (form == Form::Short) {
        EnableWindow(GetDlgItem(m_window, IDOK), chosen);
        return;
    }
    EnableWindow(GetDlgItem(m_window, IDC_BTNED_LABEL), useText);
    const bool content = (useText && !label.empty()) || (useIcon && !bitmapPath.empty());
    EnableWindow(GetDlgItem(m_window, IDOK), chosen && content);
    EnableWindow(GetDlgItem(m_window, IDC_BTNED_EDIT_MACRO), chosen);
}

// Reads the size from the file header before loading, so an oversized picture is refused without
// being decoded. Each false return comes before the first assignment and leaves the previous icon
// in place.
bool CDlgEditButton::chooseIcon(const std::string& file)
{
    const std::string title = windowTitle(m_window);
    int w = 0, h = 0;
    if (!bitmapFileSize(file, w, h)) {
        MessageBox(m_window, format(kNotABitmap, file.c_str()).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (w > kMaxIconSide || h > kMaxIconSide) {
        MessageBox(m_window, format(kIconRefused, file.c_str(), w, h, kMaxIconSide, kMaxIconSide).c_str(),
            title.c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    if ((w > kIconWarnWidth || h > kIconWarnHeight)
        && MessageBox(m_window, format(kIconTooLarge, w, h).c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return false;
    // LR_CREATEDIBSECTION gives a bitmap whose pixels can be reached in memory; faceTheGrey would
    // skip any other.
    auto* bitmap = static_cast<HBITMAP>(
        LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap) {
        MessageBox(m_window, format(kNotABitmap, file.c_str()).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    faceTheGrey(bitmap);
    setIcon(bitmap);
    bitmapPath = file;
    width = w;
    height = h;
    // Comes last, because it ends in updateStates, which enables OK only if bitmapPath is already
    // filled.
    setUseIcon(true);
    return true;
}

void CDlgEditButton::chooseScript()
{
    // The file dialog starts from the program's source script, not from the one shown in the tree.
    // Cancelling leaves list and path unchanged.
    std::string file = programSettings().toolbarSourceScript;
    if (!AskFilePath({.owner = m_window,
                         .filter = kScriptFilter,
                         .title = kChooseScriptTitle,
                         .extension = "vtm",
                         .flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST},
            file))
        return;
    scriptPath = file;
    fillTree();
    updateStates();
}

// Writes the function below the divider of a temporary script and opens the macro editor on it.
// The call returns at once; the result arrives in dialogProc as one of the two command values
// passed along, which leads to functionSaved or functionCancelled.
bool CDlgEditButton::editFunction()
{
    std::string temp;
    // Takes the first number whose file cannot be opened for reading: if 1 and 2 exist, the name
    // ends in _3.
    for (int n = 1; n < 10000; ++n) {
        temp = format("%s%s_%d.vtm", GetProgramFolder().c_str(), "scripts/TmpButtonEdit", n);
        if (FILE* probe = std::fopen(temp.c_str(), "rb"))
            std::fclose(probe);
        else
            break;
    }
    // Returns text from an earlier edit if there is any, so a second edit continues from the first
    // and not from the script.
    const std::vector<char> function = GetCode();
    std::string text = "Option Explicit\r\n\r\n";
    text += "' Temporary script for the editing of the button function '" + functionName + "'\r\n\r\n";
    for (const char* line : {"", "' If you want to document the button function, or save it for use in another script",
             "' or toolbar later, use Save As in the macro editor to save the sheet to a new file",
             "' and then close the editor.", "",
             "' If you want to edit the button function to permanently change the button behavior,",
             "' make your changes and use Save in the macro editor to save the sheet to this",
             "' temporary script and then close the editor.", "",
             "' To successfully update the button function, the following rules must be followed:",
             "' 1) The name of the button function must not be changed",
             "' 2) All of the variable declarations, constants and subroutines used",
             "'    by the function(s) must be below the script dividing line,", "'    which must not be modified",
             "' 3) The set of supporting function(s) and subroutines must be self-",
             "'    contained (utility functions from BAS files may be used.)", "", ""})
        text += std::string(line) + "\r\n";
    // functionSaved drops everything up to and including this line, so the instructions above
    // never become part of the button's code.
    text += std::string(ButtonFunctionDivider) + "\r\n\r\n";
    text.append(function.begin(), function.end());
    text += "\r\n\r\n";
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Buffered data may reach the disk only on closing, so the stream is tested afterwards.
        // Testing it earlier could miss a full disk.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            MessageBox(m_window, format(kTempCannotCreate, temp.c_str()).c_str(), kTempCaption, MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    tempScriptPath = temp;
    // The dialog takes no input while the function is out for editing. functionSaved and
    // functionCancelled both enable it again as their first step.
    if (m_window)
        EnableWindow(m_window, FALSE);
    EditButtonFunction(temp.c_str(), m_window, kButtonFunctionSaved, kButtonFunctionCancelled);
    return true;
}

// Takes the part below the divider as the new code. Each failure returns before code is assigned,
// so the button keeps its function, and the temporary file stays where it is.
void CDlgEditButton::functionSaved()
{
    if (m_window)
        EnableWindow(m_window, TRUE);
    const std::string temp = tempScriptPath;
    std::ifstream in(temp, std::ios::binary);
    if (!in) {
        MessageBox(m_window, format(kTempCannotOpen, temp.c_str()).c_str(), kTempCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        MessageBox(m_window, kOutOfMemory, kTempCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (text.size() <= 3) {
        MessageBox(m_window, format(kTempInvalid, temp.c_str()).c_str(), kTempCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    size_t pos = 0;
    size_t after = std::string::npos;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        const size_t next = nl == std::string::npos ? text.size() : nl + 1;
        // The line without its ending: a '\r' before the '\n' is dropped below, so the divider is
        // found with either kind of line end. A last line without '\n' is compared as well.
        size_t end = nl == std::string::npos ? text.size() : nl;
        if (end > pos && text[end - 1] == '\r')
            --end;
        if (text.compare(pos, end - pos, ButtonFunctionDivider) == 0) {
            after = next;
            break;
        }
        pos = next;
    }
    if (after == std::string::npos) {
        MessageBox(m_window, format(kTempNoDivider, temp.c_str()).c_str(), kTempCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    // Includes the blank line that follows the divider. If nothing at all stands below it, code is
    // empty and GetCode falls back to the text from the script.
    code.assign(text.begin() + static_cast<std::ptrdiff_t>(after), text.end());
    // Closed before the removal, which Windows refuses for a file that is still open.
    in.close();
    std::remove(temp.c_str());
    tempScriptPath.clear();
}

// Drops the temporary script and leaves code alone, so an earlier saved edit remains valid.
void CDlgEditButton::functionCancelled()
{
    if (m_window)
        EnableWindow(m_window, TRUE);
    if (!tempScriptPath.empty())
        std::remove(tempScriptPath.c_str());
    tempScriptPath.clear();
}

// The button stays disabled while a recording runs; recordingFinished enables it.
void CDlgEditButton::recordNew()
{
    if (StartToolbarRecording(m_window) && m_window)
        EnableWindow(GetDlgItem(m_window, IDC_BTNED_RECORD), FALSE);
}

void CDlgEditButton::recordingFinished()
{
    if (m_window)
        EnableWindow(GetDlgItem(m_window, IDC_BTNED_RECORD), TRUE);
    const size_t before = macros.size();
    fillTree();
    // A new function is recognised by the list having grown, and is taken to be the last entry.
    // From 4 to 5 entries, index 4 is chosen. If nothing was added, the present choice stands.
    if (macros.size() > before && lastInserted >= 0) {
        HWND tree = m_window ? GetDlgItem(m_window, IDC_BTNED_TREE) : nullptr;
        if (tree) {
            const int wanted = lastInserted;
            m_filling = true; // chosen below, once
            TreeView_SelectItem(tree, findTreeItem(tree, [wanted](int data) { return data == wanted; }));
            m_filling = false;
        }
        chooseItem(lastInserted);
    }
}

// Returns false, with the dialog still open, when a check fails or the user declines a duplicate.
// Otherwise it fixes the button size, notifies the owner and closes. The owner finds the result in
// the fields.
bool CDlgEditButton::ok()
{
    if (m_window && form == Form::Full) {
        label = controlText(m_window, IDC_BTNED_LABEL);
        const std::string typed = controlText(m_window, IDC_BTNED_DESCRIPTION);
        // EM_LIMITTEXT restrains only what the user enters, not text the program sets, so the
        // length is checked again here.
        if (typed.size() > 255) {
            MessageBox(m_window, kDescriptionTooLong, windowTitle(m_window).c_str(), MB_OK | MB_ICONWARNING);
            return false;
        }
        description = typed;
    }
    if (functionName.empty())
        return false;
    if (ownerToolbar) {
        for (const auto& other : ownerToolbar->buttons) {
            // The button being edited is skipped, or keeping its own function would raise the
            // question. Each further button with the same function, compared without regard to
            // case, asks separately.
            if (other.get() == editedButton || !iequal(other->functionName, functionName))
                continue;
            if (MessageBox(m_window, format(kFunctionInUse, functionName.c_str()).c_str(),
                    windowTitle(m_window).c_str(), MB_YESNO | MB_ICONQUESTION)
                != IDYES)
                return false;
        }
    }
    if (form == Form::Short || useText) {
        // Measures the label in the dialog's font and falls back to 0 x 0 without a DC. Buttons
        // with an icon skip this and keep the size set by chooseIcon.
        SIZE size {0, 0};
        if (HDC dc = GetDC(m_window)) {
            HGDIOBJ old = nullptr;
            if (m_window)
                if (auto font = reinterpret_cast<HFONT>(SendMessage(m_window, WM_GETFONT, 0, 0)))
                    old = SelectObject(dc, font);
            GetTextExtentPoint32(dc, label.c_str(), static_cast<int>(label.size()), &size);
            if (old)
                SelectObject(dc, old);
            ReleaseDC(m_window, dc);
        }
        // Fixed margins round the text: a label of 60 x 13 makes a button of 100 x 33.
        width = size.cx + 40;
        height = size.cy + 20;
    }
    // Posted and not sent, so the owner acts on it only after this method has finished and the
    // window is gone.
    if (m_owner)
        PostMessage(m_owner, WM_COMMAND, kButtonEditorDone, 0);
    closeWindow();
    return true;
}

// The fields are not put back to their earlier values; the owner learns from the command value
// that the edit was given up.
void CDlgEditButton::cancel()
{
    if (m_owner)
        PostMessage(m_owner, WM_COMMAND, kButtonEditorCancelled, 0);
    closeWindow();
}

// Replaces the window by one of the other form. The fields carry the input across, since
// initDialog fills the new controls from them.
void CDlgEditButton::switchForm()
{
    const Form next = form == Form::Short ? Form::Full : Form::Short;
    // The short form can show no icon, so going there discards it and returns to text.
    if (next == Form::Short) {
        useText = true;
        useIcon = false;
        bitmapPath.clear();
        setIcon(nullptr);
    }
    HKEY root = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS);
    SetRegistryInt(PREFERENCES_SECTION, kFormSetting, next == Form::Short ? 1 : 0, root);
    if (root)
        CloseRootKey(root);
    // The old window must be closed first, because create overwrites m_window. Closing also saves
    // the position, which initDialog restores, so the new form appears in the same place.
    closeWindow();
    create(next);
}

void CDlgEditButton::initDialog(HWND dialog)
{
    // The creation call has not returned yet, so create has not stored the handle, but fillTree,
    // drawIcon and updateStates below need it.
    m_window = dialog;
    m_filling = true;
    if (form == Form::Full) {
        // The same limits as in DefaultButtonLabel and chooseItem, so generated text always fits
        // the fields.
        SendDlgItemMessage(dialog, IDC_BTNED_LABEL, EM_LIMITTEXT, 127, 0);
        SendDlgItemMessage(dialog, IDC_BTNED_DESCRIPTION, EM_LIMITTEXT, 255, 0);
        SetDlgItemText(dialog, IDC_BTNED_LABEL, label.c_str());
        SetDlgItemText(dialog, IDC_BTNED_DESCRIPTION, description.c_str());
        CheckDlgButton(dialog, IDC_BTNED_USE_TEXT, useText ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_BTNED_USE_ICON, useIcon ? BST_CHECKED : BST_UNCHECKED);
        if (m_icon)
            SendDlgItemMessage(dialog, IDC_BTNED_ICON, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_icon));
        drawIcon();
    }
    m_filling = false;
    fillTree();
    // The function being edited stands selected.
    HWND tree = GetDlgItem(dialog, IDC_BTNED_TREE);
    if (tree && !functionName.empty()) {
        // The index is checked before macros is read, which also rules out the -1 heading.
        // Headings with the same name as the function are passed over.
        HTREEITEM chosen = findTreeItem(tree, [this](int data) {
            return data >= 0 && data < static_cast<int>(macros.size()) && !macros[static_cast<size_t>(data)].heading
                && iequal(macros[static_cast<size_t>(data)].name, functionName);
        });
        // Shown as chosen without choosing it again (which would reset the label).
        m_filling = true;
        if (chosen)
            TreeView_SelectItem(tree, chosen);
        m_filling = false;
    }
    // Needed because the selection above was made silently: without this call OK would not reflect
    // the function already chosen.
    updateStates();
    // The place is the user's; the size is the form's.
    RestorePlaceKeepingSize(dialog, PREFERENCES_SECTION, kPlacementName);
}

// IDOK and IDCANCEL have no case here, because create hands ok and cancel to EditorDialogProc
// directly.
INT_PTR CDlgEditButton::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        initDialog(dialog);
        return TRUE;
    case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        if (!nm || nm->idFrom != IDC_BTNED_TREE)
            return FALSE;
        if (nm->code == TVN_SELCHANGED && !m_filling) {
            const auto* tv = reinterpret_cast<const NMTREEVIEW*>(lParam);
            // When the selection becomes empty, -1 is passed and chooseItem ignores it.
            chooseItem(tv->itemNew.hItem ? static_cast<int>(tv->itemNew.lParam) : -1);
        } else if (nm->code == NM_DBLCLK) {
            HWND tree = nm->hwndFrom;
            doubleClickItem(treeItemData(tree, TreeView_GetSelection(tree)));
        }
        return FALSE; // the tree's defaults stand: no change refused
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int notification = HIWORD(wParam);
        switch (id) {
        case IDC_BTNED_LABEL:
            // Changes made by the program happen under m_filling, so labelEdited is set here only
            // for what the user types.
            if (notification == EN_CHANGE && !m_filling && form == Form::Full) {
                label = controlText(m_window, IDC_BTNED_LABEL);
                labelEdited = true;
                updateStates();
            }
            return TRUE;
        case IDC_BTNED_DESCRIPTION:
            if (notification == EN_CHANGE && !m_filling && form == Form::Full)
                description = controlText(m_window, IDC_BTNED_DESCRIPTION).substr(0, 255);
            return TRUE;
        case IDC_BTNED_USE_TEXT:
            // The box is an automatic one and has already changed when the click arrives, so this
            // reads the new state.
            setUseText(IsDlgButtonChecked(m_window, IDC_BTNED_USE_TEXT) == BST_CHECKED);
            return TRUE;
        case IDC_BTNED_USE_ICON:
            setUseIcon(IsDlgButtonChecked(m_window, IDC_BTNED_USE_ICON) == BST_CHECKED);
            return TRUE;
        case IDC_BTNED_ICON:
            if (notification == STN_DBLCLK) {
                const std::string folder = GetProgramFolder() + "Resources/Bmps";
                std::string file;
                if (AskFilePath({.owner = m_window,
                                    .filter = kBitmapFilter,
                                    .folder = folder.c_str(),
                                    .extension = "bmp",
                                    .flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST},
                        file))
                    chooseIcon(file);
            }
            return TRUE;
        case IDC_BTNED_SELECT_SCRIPT:
            chooseScript();
            return TRUE;
        case IDC_BTNED_EDIT_MACRO:
            editFunction();
            return TRUE;
        case IDC_BTNED_RECORD:
            recordNew();
            return TRUE;
        case IDC_BTNED_TO_FULL:
        case IDC_BTNED_TO_SHORT:
            switchForm();
            return TRUE;
        default:
            break;
        }
        // These notices fill the whole of wParam and are compared only after the switch on its low
        // word. Their low words must therefore differ from the control ids above, or a control's
        // case would take them.
        if (wParam == kButtonFunctionSaved) {
            functionSaved();
            return TRUE;
        }
        if (wParam == kButtonFunctionCancelled) {
            functionCancelled();
            return TRUE;
        }
        if (wParam == kToolbarRecordingFinished) {
            recordingFinished();
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}
