// The library's file dialogs over the common Open and Save As dialogs, the
// filters built from the format registry, and the file lists handed to
// callers.
#include "stdfile_internal.h"

#include "vtsys/commdlg.h"
#include "vtsys/winctrl.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Filter texts as the common dialog takes them: pairs of NUL-terminated
// texts ended by an empty one.
struct Filter {
    std::string block;
    std::vector<int> rows; // registry row of each pair
    void add(const std::string& shown, const std::string& pattern, int row)
    {
        block += shown;
        block.push_back('\0');
        block += pattern;
        block.push_back('\0');
        rows.push_back(row);
    }
    const char* text()
    {
        block.push_back('\0');
        return block.data();
    }
};

std::string patternsOf(const FileFormatEntry& row)
{
    std::string p(row.Pattern, strnlen(row.Pattern, sizeof row.Pattern));
    std::string extra(row.ExtraPatterns, strnlen(row.ExtraPatterns, sizeof row.ExtraPatterns));
    return p + extra;
}

Filter openFilter()
{
    Filter f;
    std::string all;
    for (int i = 0; i < stdfile::formatCount(); ++i) {
        const FileFormatEntry& row = *stdfile::formatEntry(i);
        if (!row.Module[0] || (row.Options[6] & 0x2))
            continue;
        f.add(row.DisplayName, patternsOf(row), i);
        all += (all.empty() ? "" : ";") + patternsOf(row);
    }
    f.add("All image files", all, stdfile::formatCount() + 1);
    return f;
}

Filter saveFilter()
{
    Filter f;
    for (int i = 0; i < stdfile::formatCount(); ++i) {
        const FileFormatEntry& row = *stdfile::formatEntry(i);
        if (!row.Module[0] || (row.Options[6] & 0x1) || !(row.Options[1] || row.Options[3]))
            continue;
        f.add(row.DisplayName, patternsOf(row), i);
    }
    return f;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The list text: the quoted form of the explorer answer.
std::string listText(const char* answer, WORD fileOffset)
{
    const std::string first = answer;
    if (fileOffset <= first.size())
        return first; // one file: its full path
    std::string folder = first;
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder.push_back('/');
    std::string text = folder;
    for (const char* p = answer + first.size() + 1; *p; p += std::strlen(p) + 1)
        text += "\"" + std::string(p) + "\"";
    return text;
}

HGLOBAL multiSelect(HWND window)
{
    Filter filter = openFilter();
    std::vector<char> buffer(STDFILE_LIST_BYTES, '\0');
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    ofn.lpstrFilter = filter.text();
    ofn.nFilterIndex = static_cast<DWORD>(filter.rows.size()); // all image files
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = "Open Images";
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&ofn))
        return nullptr;
    const std::string text = listText(buffer.data(), ofn.nFileOffset);
    if (text.size() + 1 > STDFILE_LIST_BYTES)
        return nullptr;
    HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, STDFILE_LIST_BYTES);
    if (!list)
        return nullptr;
    if (char* p = static_cast<char*>(GlobalLock(list))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(list);
    }
    return list;
}

// The list's text, or empty for a null or unreadable list.
std::string readList(HGLOBAL list)
{
    if (!list)
        return {};
    const char* p = static_cast<const char*>(GlobalLock(list));
    if (!p)
        return {};
    const std::string text(p, strnlen(p, GlobalSize(list)));
    GlobalUnlock(list);
    return text;
}

std::vector<std::string> quotedNames(const std::string& text)
{
    std::vector<std::string> names;
    size_t pos = text.find('"');
    while (pos != std::string::npos) {
        const size_t close = text.find('"', pos + 1);
        if (close == std::string::npos)
            break;
        names.push_back(text.substr(pos + 1, close - pos - 1));
        pos = text.find('"', close + 1);
    }
    return names;
}

// ---- The resolution choice (dialog 624): one line "W X H" per image of
// a file whose images are several resolutions of one picture; the first is
// selected, so that OK (or a run without a screen) takes the first image.
constexpr int kResolutionList = 250;

const VtDlgItem kResolutionItems[] = {
    {IDC_STATIC, "STATIC", "This file holds the picture in several sizes. Choose the one to open:", WS_VISIBLE, 0, 7, 7,
        170, 18},
    {kResolutionList, "LISTBOX", "", WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 7, 28, 170, 80},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 66, 114, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 127, 114, 50, 14},
};

const VtDlgTemplate kResolutionTemplate
    = {nullptr, 624, "Select Resolution", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 184, 135,
        kResolutionItems, static_cast<int>(sizeof kResolutionItems / sizeof kResolutionItems[0]), "MS Sans Serif", 8};

struct ResolutionState {
    const std::vector<stdfile::ImageSize>* sizes;
    int chosen = -1;
};

// The selected line follows the list; OK or a double-click ends the dialog
// with it, nothing selected keeps the dialog open.
void followSelection(HWND dialog, ResolutionState& state)
{
    const LRESULT selected = SendDlgItemMessage(dialog, kResolutionList, LB_GETCURSEL, 0, 0);
    state.chosen
        = selected >= 0 && selected < static_cast<LRESULT>(state.sizes->size()) ? static_cast<int>(selected) : -1;
    EnableWindow(GetDlgItem(dialog, IDOK), state.chosen >= 0);
}

void takeResolution(HWND dialog, ResolutionState& state)
{
    followSelection(dialog, state);
    if (state.chosen >= 0)
        EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK resolutionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<ResolutionState*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<ResolutionState*>(lParam);
        SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
        CenterDlgBox(dialog, GetParent(dialog));
        // Images of one size but of different kinds (pages of a file that
        // is no sequence) are told apart by their kind.
        for (const stdfile::ImageSize& size : *state->sizes) {
            std::string line = std::to_string(size.width) + " X " + std::to_string(size.height);
            for (const stdfile::ImageSize& other : *state->sizes)
                if (&other != &size && other.width == size.width && other.height == size.height) {
                    line += " (" + size.kind + ")";
                    break;
                }
            SendDlgItemMessage(dialog, kResolutionList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        SendDlgItemMessage(dialog, kResolutionList, LB_SETCURSEL, 0, 0);
        followSelection(dialog, *state);
        return TRUE;
    }
    case WM_COMMAND:
        if (!state)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            takeResolution(dialog, *state);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case kResolutionList:
            if (HIWORD(wParam) == LBN_SELCHANGE)
                followSelection(dialog, *state);
            else if (HIWORD(wParam) == LBN_DBLCLK)
                takeResolution(dialog, *state);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// The frames warning: Yes (the default button) goes on, No stops; the
// check box decides whether the warning is shown again.
constexpr int kDlgFramesWarning = 621;
constexpr int kIdNoMoreWarning = 1062;
bool g_framesWarning = true;

const VtDlgItem kFramesWarningItems[] = {
    {IDC_STATIC, "STATIC",
        "The multiple-frame option is not selected: only the frame shown will be saved.\n\nDo you want to continue?",
        WS_VISIBLE | SS_LEFT, 0, 7, 7, 226, 34},
    {kIdNoMoreWarning, "BUTTON", "Do not show this warning again", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 46,
        160, 10},
    {IDOK, "BUTTON", "Yes", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 122, 62, 50, 14},
    {IDCANCEL, "BUTTON", "No", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 180, 62, 50, 14},
};
const VtDlgTemplate kFramesWarningTemplate
    = {nullptr, kDlgFramesWarning, "Save", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 240, 84,
        kFramesWarningItems, static_cast<int>(std::size(kFramesWarningItems)), "MS Sans Serif", 8};

INT_PTR CALLBACK framesWarningProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            g_framesWarning = IsDlgButtonChecked(dialog, kIdNoMoreWarning) != BST_CHECKED;
            EndDialog(dialog, LOWORD(wParam) == IDOK ? IDOK : 0);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

namespace stdfile {

int chooseResolution(HWND owner, const std::vector<ImageSize>& sizes)
{
    if (sizes.empty())
        return kNoResolution;
    ResolutionState state {&sizes};
    const HINSTANCE self = vtsysModuleFromAddress(reinterpret_cast<const void*>(&chooseResolution));
    const INT_PTR answer
        = DialogBoxIndirectParam(self, &kResolutionTemplate, owner, resolutionProc, reinterpret_cast<LPARAM>(&state));
    return answer == IDOK ? state.chosen : kNoResolution;
}

bool confirmCurrentFrameOnly(HWND window)
{
    if (!g_framesWarning)
        return true;
    return DialogBoxIndirectParam(nullptr, &kFramesWarningTemplate, window, &framesWarningProc, 0) == IDOK;
}

bool selectSaveFile(HWND window, SaveRequest& request, bool* refused)
{
    if (refused)
        *refused = false;
    Filter filter = saveFilter();
    char file[MAX_PATH] = {};
    const size_t proposed = std::min(strnlen(request.Path, sizeof request.Path), sizeof file - 1);
    std::memcpy(file, request.Path, proposed);
    const std::string folder = folderOf(file);
    DWORD filterIndex = 1;
    for (size_t i = 0; i < filter.rows.size(); ++i)
        if (filter.rows[i] == request.FormatIndex)
            filterIndex = static_cast<DWORD>(i + 1);
    const FileFormatEntry* chosenRow = formatEntry(request.FormatIndex);
    const std::string defExt = chosenRow ? extensionOf(*chosenRow) : std::string("tif");

    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    ofn.lpstrFilter = filter.text();
    ofn.nFilterIndex = filterIndex;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = "Save As";
    ofn.lpstrDefExt = defExt.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetSaveFileNameA(&ofn))
        return false;

    // The format follows the name's extension; a name without one takes the
    // chosen type's.
    const std::string path = file;
    const std::string ext = pathExtension(path);
    int index = ext.empty() ? -1 : formatIndexFromExt(ext.c_str());
    if (index < 0 && ext.empty() && ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= filter.rows.size())
        index = filter.rows[ofn.nFilterIndex - 1];
    const FileFormatEntry* row = formatEntry(index);
    if (!row || !row->Module[0] || (row->Options[6] & 0x1)) {
        showError(window,
            "Cannot save " + path + ": files of the type ." + (ext.empty() ? std::string("?") : ext)
                + " cannot be written here. Save as TIFF (.tif).");
        if (refused)
            *refused = true;
        return false;
    }
    if (index != request.FormatIndex)
        request.Option = 0;
    request.FormatIndex = index;
    std::strncpy(request.Path, path.c_str(), sizeof request.Path - 1);
    request.Path[sizeof request.Path - 1] = '\0';
    return true;
}

bool selectOpenFile(HWND window, std::string& path)
{
    Filter filter = openFilter();
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    ofn.lpstrFilter = filter.text();
    ofn.nFilterIndex = static_cast<DWORD>(filter.rows.size());
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Open";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameA(&ofn))
        return false;
    path = file;
    return true;
}

} // namespace stdfile

VT_EXPORT HGLOBAL StdFileMultiSelect(HWND mainWindow)
{
    return multiSelect(stdfile::libraryWindow(mainWindow));
}

VT_EXPORT HGLOBAL StdFileMultiSelectEx(HWND mainWindow)
{
    return multiSelect(stdfile::libraryWindow(mainWindow));
}

VT_EXPORT LONG StdFileCountFilesInList(HGLOBAL list)
{
    const std::string text = readList(list);
    if (text.empty())
        return 0;
    if (text.find('"') == std::string::npos)
        return 1;
    return static_cast<LONG>(quotedNames(text).size());
}

VT_EXPORT LONG StdFileGetPathFromList(HGLOBAL list, LPSTR buffer, LONG size)
{
    if (!list || !buffer || size <= 0)
        return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    const std::string text = readList(list);
    if (text.empty())
        return 0;
    const size_t quote = text.find('"');
    std::string folder;
    if (quote == std::string::npos) {
        const size_t slash = text.find_last_of("/\\");
        folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    } else {
        folder = text.substr(0, quote);
    }
    if (folder.size() + 1 > static_cast<size_t>(size))
        return 0;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return 1;
}

VT_EXPORT LONG StdFileGetFileNameFromList(HGLOBAL list, LONG index, LPSTR buffer)
{
    if (!list || !buffer || index < 0)
        return 0;
    const std::string text = readList(list);
    if (text.empty())
        return 0;
    std::string path;
    const size_t quote = text.find('"');
    if (quote == std::string::npos) {
        if (index != 0)
            return 0;
        path = text;
    } else {
        const std::vector<std::string> names = quotedNames(text);
        if (static_cast<size_t>(index) >= names.size())
            return 0;
        std::string folder = text.substr(0, quote);
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
            folder.push_back('/');
        path = folder + names[static_cast<size_t>(index)];
    }
    if (path.size() >= MAX_PATH)
        return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}

VT_EXPORT LONG FileDlg(HWND owner, LPSTR folder, LPSTR fileName, LPCSTR title, LPCSTR filter, LONG flags)
{
    if (!fileName)
        return 0;
    const bool open = (flags & FILEDLG_OPEN) != 0;
    const bool multi = (flags & FILEDLG_MULTI) != 0;
    std::vector<char> buffer(multi ? STDFILE_LIST_BYTES : MAX_PATH, '\0');
    std::strncpy(buffer.data(), fileName, MAX_PATH - 1);
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter && *filter ? filter : nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = folder && *folder ? folder : nullptr;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    if (open)
        ofn.Flags |= OFN_FILEMUSTEXIST;
    else if (!(flags & FILEDLG_APPEND))
        ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (multi)
        ofn.Flags |= OFN_ALLOWMULTISELECT;
    const BOOL ok = open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
    if (!ok)
        return 0;
    const std::string first = buffer.data();
    std::string chosenFolder, chosenName;
    if (multi && ofn.nFileOffset > first.size()) {
        chosenFolder = first;
        chosenName = listText(buffer.data(), ofn.nFileOffset).substr(first.size() + 1);
    } else {
        chosenFolder = first.substr(0, ofn.nFileOffset > 0 ? ofn.nFileOffset - 1 : 0);
        chosenName = first.substr(ofn.nFileOffset);
    }
    if (folder) {
        std::strncpy(folder, chosenFolder.c_str(), MAX_PATH - 1);
        folder[MAX_PATH - 1] = '\0';
    }
    std::strncpy(fileName, chosenName.c_str(), MAX_PATH - 1);
    fileName[MAX_PATH - 1] = '\0';
    return 1;
}
