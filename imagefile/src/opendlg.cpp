// The hooks of the library's open dialogs and their template 622 (Info,
// Preview, Options and automatic contrast beside the file list).
//
// The hooks follow the type chosen (which buttons a format allows), open
// the information, preview and flat-descriptor dialogs for the file
// selected, record the automatic-contrast choice, and at OK build the file
// list of the multiple-file dialogs.  The list is made from the file
// dialog's own folder and name field, so it holds the whole selection
// however long it is, not what fits the dialog's answer buffer.
#include "filedialogs.h"
#include "filelist.h"
#include "opendlg.h"

#include "vtsys/commdlg.h"
#include "vtsys/winctrl.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace stdfile;

constexpr const char* kNoMemoryText = "There is not enough memory for this selection. Select fewer files.";
constexpr const char* kOpenTitle = "Open File";
constexpr const char* kNextTimeText = "The change takes effect the next time the dialog is opened.";
// What the hook leaves as the dialog's result to keep it open at OK.
constexpr LONG_PTR kKeepOpen = 0x3003;

// Template 622: a column of buttons and the check box, beside the list.
const VtDlgItem kOpenItems[] = {
    {kIdInfo, "BUTTON", "&Info...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 4, 62, 14},
    {kIdPreview, "BUTTON", "&Preview...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 22, 62, 14},
    {kIdOptions, "BUTTON", "&Options...", WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 40, 62, 14},
    {kIdAutoContrast, "BUTTON", "&Automatic contrast", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 60, 100, 10},
};
const VtDlgTemplate kOpenTemplateDef = {nullptr, kOpenTemplate, "", WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 108, 74,
    kOpenItems, static_cast<int>(std::size(kOpenItems)), "MS Sans Serif", 8};

// The list built at OK, until the dialog function takes it.
HGLOBAL g_builtList = nullptr;

// A text the file dialog answers to a CDM_ message: asked for its size
// first, so that no selection is cut.  Empty when it has nothing to give.
std::string dialogText(HWND fileDialog, UINT message)
{
    if (!fileDialog)
        return {};
    char probe[1] = {};
    const LRESULT need = SendMessage(fileDialog, message, sizeof probe, reinterpret_cast<LPARAM>(probe));
    if (need <= 1)
        return {};
    std::vector<char> text(static_cast<size_t>(need) + 1, '\0');
    const LRESULT got = SendMessage(fileDialog, message, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (got <= 0)
        return {};
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

bool isAbsolute(const std::string& name)
{
    return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 2 && name[1] == ':'));
}

// The choice of the moment: folder and names from the dialog's field, or,
// where the dialog does not tell them, from the answer in the record.
struct Choice {
    std::string folder;
    std::vector<std::string> names;
};

Choice choiceFromRecord(const OPENFILENAMEA* ofn)
{
    Choice c;
    if (!ofn || !ofn->lpstrFile || !ofn->lpstrFile[0])
        return c;
    const char* first = ofn->lpstrFile;
    const size_t firstLength = strnlen(first, ofn->nMaxFile);
    if (ofn->nFileOffset <= firstLength) {
        const std::string path(first, firstLength);
        const size_t cut = path.find_last_of("/\\");
        c.folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
        c.names.push_back(path.substr(cut == std::string::npos ? 0 : cut + 1));
        return c;
    }
    c.folder.assign(first, firstLength);
    const char* end = first + ofn->nMaxFile;
    for (const char* p = first + firstLength + 1; p < end && *p; p += strnlen(p, end - p) + 1)
        c.names.emplace_back(p, strnlen(p, end - p));
    return c;
}

Choice currentChoice(HWND fileDialog, const OPENFILENAMEA* ofn)
{
    Choice c;
    c.folder = dialogText(fileDialog, CDM_GETFOLDERPATH);
    const std::string field = dialogText(fileDialog, CDM_GETSPEC);
    if (c.folder.empty() || field.empty())
        return choiceFromRecord(ofn);
    c.names = namesFromNameField(field);
    if (c.names.size() == 1 && isAbsolute(c.names.front())) {
        // A full path typed into the name field.
        const std::string path = c.names.front();
        const size_t cut = path.find_last_of("/\\");
        c.folder = path.substr(0, cut + 1);
        c.names.front() = path.substr(cut + 1);
    }
    return c;
}

// The selected file as one path (the Info and Preview buttons).
std::string selectedPath(HWND fileDialog, const OPENFILENAMEA* ofn)
{
    const Choice c = currentChoice(fileDialog, ofn);
    if (c.names.empty() || c.names.front().empty())
        return {};
    return fileListText(c.folder, {c.names.front()});
}

void setBuiltList(HGLOBAL list)
{
    if (g_builtList)
        GlobalFree(g_builtList);
    g_builtList = list;
}

// The list of the selection, in a block as long as it needs (never less
// than the documented size).  False after the out-of-memory message.
bool buildFileList(HWND hookDialog, HWND fileDialog, const OPENFILENAMEA* ofn)
{
    const Choice c = currentChoice(fileDialog, ofn);
    const std::string text = fileListText(c.folder, c.names);
    if (text.empty()) {
        setBuiltList(nullptr);
        return true;
    }
    HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<size_t>(STDFILE_LIST_BYTES, text.size() + 1));
    char* p = list ? static_cast<char*>(GlobalLock(list)) : nullptr;
    if (!p) {
        if (list)
            GlobalFree(list);
        setBuiltList(nullptr);
        MessageBox(fileDialog ? fileDialog : hookDialog, kNoMemoryText, kOpenTitle, MB_OK | MB_ICONWARNING);
        return false;
    }
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(list);
    if (c.names.size() > 1)
        loadSelection().PreviewCrop = 0;
    setBuiltList(list);
    return true;
}

// The registry row at a type position; the registry count plus one for
// all formats.
int rowAt(int position)
{
    const FilterMap& map = filterMap();
    if (position < 0 || position >= static_cast<int>(map.rows.size()))
        return formatCount() + 1;
    return map.rows[static_cast<size_t>(position)];
}

void updateOpenButtons(HWND dialog, int position)
{
    const FileFormatEntry* row = formatEntry(rowAt(position));
    const bool info = !row || !(row->HandlerFlags & FF_NO_INFO);
    EnableWindow(GetDlgItem(dialog, kIdInfo), info);
    EnableWindow(GetDlgItem(dialog, kIdPreview), info);
    if (HWND options = GetDlgItem(dialog, kIdOptions))
        ShowWindow(options, row && (row->HandlerFlags & FF_DESCRIPTOR) ? SW_SHOW : SW_HIDE);
}

void initOpenTemplate(HWND dialog)
{
    fitFileTypeList(dialog);
    updateOpenButtons(dialog, filterMap().openPosition);
    CheckDlgButton(dialog, kIdAutoContrast, loadSelection().Stretch ? BST_CHECKED : BST_UNCHECKED);
    loadSelection().PreviewCrop = 0;
}

// The type shown by the file dialog: its type list, else the record's
// filter index.  Answers whether it changed.
bool followType(HWND dialog, const OPENFILENAMEA* ofn)
{
    int position = -1;
    if (HWND combo = GetDlgItem(GetParent(dialog), FILEDLG_TYPE_LIST))
        position = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    if (position < 0 && ofn && ofn->nFilterIndex >= 1)
        position = static_cast<int>(ofn->nFilterIndex) - 1;
    if (position < 0 || position == filterMap().openPosition)
        return false;
    filterMap().openPosition = position;
    updateOpenButtons(dialog, position);
    return true;
}

const OPENFILENAMEA* recordOf(HWND dialog)
{
    return reinterpret_cast<const OPENFILENAMEA*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

// The row the buttons work on for a file: the type's, or for all formats
// the file's own.
int rowForFile(const std::string& path)
{
    const int row = rowAt(filterMap().openPosition) & 0xFFFF;
    if (formatEntry(row))
        return row;
    int error = 0;
    return formatIndexFromFile(path.c_str(), &error);
}

BOOL onOpenTemplateCommand(HWND dialog, WPARAM wParam)
{
    const HWND fileDialog = GetParent(dialog);
    const HWND owner = fileDialog ? fileDialog : dialog;
    switch (LOWORD(wParam)) {
    case IDCANCEL:
        loadSelection().PreviewCrop = 0;
        return FALSE;
    case kIdInfo:
    case kIdPreview: {
        const std::string path = selectedPath(fileDialog, recordOf(dialog));
        if (path.empty()) {
            MessageBeep(MB_ICONWARNING);
            return TRUE;
        }
        const int row = rowForFile(path);
        if (LOWORD(wParam) == kIdInfo)
            getSelectedFileInfo(owner, path.c_str(), row);
        else
            inspectSelectedFile(owner, path.c_str(), row);
        return TRUE;
    }
    case kIdAutoContrast: {
        LoadSelection& s = loadSelection();
        s.Stretch = s.Stretch ? 0 : 1;
        CheckDlgButton(dialog, kIdAutoContrast, s.Stretch ? BST_CHECKED : BST_UNCHECKED);
        recordStatement(libraryWindow(nullptr), s.Stretch ? "VtWsStretchLut(1)" : "VtWsStretchLut(0)");
        return TRUE;
    }
    case kIdOptions: {
        const int row = rowAt(filterMap().openPosition);
        const FileFormatEntry* entry = formatEntry(row);
        if (!entry || !(entry->HandlerFlags & FF_DESCRIPTOR))
            return TRUE;
        if (flatDescriptorDialog(owner, row, false) != IDOK)
            MessageBox(owner, kNextTimeText, appCaption(libraryWindow(nullptr)).c_str(), MB_OK | MB_ICONWARNING);
        return TRUE;
    }
    case FILEDLG_TYPE_LIST:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            const int position = static_cast<int>(SendDlgItemMessage(dialog, FILEDLG_TYPE_LIST, CB_GETCURSEL, 0, 0));
            if (position >= 0) {
                filterMap().openPosition = position;
                updateOpenButtons(dialog, position);
                loadSelection().PreviewCrop = 0;
            }
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

enum class OpenHook { Multiple, MultipleWithTemplate, Single };

UINT_PTR openHook(OpenHook kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
        if (kind == OpenHook::Single) {
            initOpenTemplate(dialog);
        } else {
            fitFileTypeList(dialog);
            loadSelection().PreviewCrop = 0;
            if (kind == OpenHook::MultipleWithTemplate) {
                const HWND box = GetParent(dialog) ? GetParent(dialog) : dialog;
                CenterDlgBox(box, GetParent(box) ? GetParent(box) : libraryWindow(nullptr));
                initOpenTemplate(dialog);
            }
        }
        return TRUE;
    case WM_NOTIFY: {
        if (!lParam)
            return 0;
        const auto* n = reinterpret_cast<const OFNOTIFYA*>(lParam);
        const OPENFILENAMEA* ofn = n->lpOFN ? n->lpOFN : recordOf(dialog);
        switch (n->hdr.code) {
        case CDN_INITDONE:
            if (kind == OpenHook::Multiple)
                CenterDlgBox(GetParent(dialog), libraryWindow(nullptr));
            return 0;
        case CDN_SELCHANGE:
            if (kind != OpenHook::Single)
                loadSelection().PreviewCrop = 0;
            return 0;
        case CDN_TYPECHANGE:
            if (followType(dialog, ofn) && kind == OpenHook::Single)
                loadSelection().PreviewCrop = 0;
            return 0;
        case CDN_FILEOK:
            if (kind == OpenHook::Single)
                return 0;
            if (!buildFileList(dialog, GetParent(dialog), ofn)) {
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, kKeepOpen);
                return 1;
            }
            return 0;
        default:
            return 0;
        }
    }
    case WM_COMMAND:
        if (kind == OpenHook::Multiple)
            return 0;
        return onOpenTemplateCommand(dialog, wParam);
    default:
        return 0;
    }
}

} // namespace

namespace stdfile {

HINSTANCE openTemplateModule()
{
    static const HINSTANCE module = [] {
        const HINSTANCE self = vtsysModuleFromAddress(reinterpret_cast<const void*>(&openTemplateModule));
        vtsysRegisterDialogTemplate(self, &kOpenTemplateDef);
        return self;
    }();
    return module;
}

HGLOBAL takeBuiltFileList()
{
    HGLOBAL list = g_builtList;
    g_builtList = nullptr;
    return list;
}

void dropBuiltFileList()
{
    setBuiltList(nullptr);
}

} // namespace stdfile

VT_EXPORT UINT_PTR CALLBACK MultiFileOpenHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return openHook(OpenHook::Multiple, dialog, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

VT_EXPORT UINT_PTR CALLBACK MultiFileOpenExHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return openHook(OpenHook::MultipleWithTemplate, dialog, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

VT_EXPORT UINT_PTR CALLBACK FileOpenHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return openHook(OpenHook::Single, dialog, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
