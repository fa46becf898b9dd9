// The library's file dialogs over the common Open and Save As dialogs: the
// general dialog other modules use for their own files, the image-file open
// dialogs and the file lists handed to their callers, the resolution choice
// and the frames warning.
#include "filedialogs.h"
#include "filelist.h"
#include "opendlg.h"

#include "vtimg/exportguard.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtsys/commdlg.h"
#include "vtsys/winctrl.h"
#include "vtutil/basicstr.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Texts of the open dialogs.
constexpr const char* kTitleAddFiles = "Add Files";
constexpr const char* kTitleOpenFile = "Open File";
constexpr const char* kUnknownFormat = "Unknown file format extension";
constexpr const char* kAllFormatsKey = "*ALL*";

// A file no format was found for: when the format of its extension tried
// and failed to open it, that format's reason (a damaged header, a missing
// module), else the unknown extension.
void showUnopenable(HWND window, const std::string& path, int error)
{
    if (error != 0)
        stdfile::showFileLibError(window, error < 0 ? -error : error, path.c_str());
    else
        stdfile::showError(window, std::string(kUnknownFormat) + ": " + path);
}

// Sizes of the dialogs' own answer buffers, in characters.  The lists
// handed to callers are built by the hooks from the whole selection and may
// be longer: an answer too long for these counts as success.
constexpr DWORD kMultiAnswerSize = 5200;
constexpr DWORD kPreviewAnswerSize = 32767;

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// ---- Remembered between the open dialogs
// The folder of the last file opened (starts as the default folder) and
// the registry row of the last format opened.
std::string g_lastFolder;
int g_lastOpenFormat = -1;

bool readableFolder(const std::string& folder)
{
    struct stat st { };
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
        && ::access(folder.c_str(), R_OK | X_OK) == 0;
}

struct OpenStart {
    std::string folder;
    std::string filter; // the filter text
};

// The folder and type an open dialog starts with.  The multiple-file
// dialogs fall back on the default folder, also when the remembered one
// cannot be read; the single-file dialog on the last folder.
OpenStart startOpenDialog(HWND window, bool multiple, bool withStretch)
{
    using namespace stdfile;
    OpenStart start;
    const std::string fallback = multiple || g_lastFolder.empty() ? defaultImageFolder(window) : g_lastFolder;
    start.folder = filePreference(window, "LastOpenPath", "");
    if (start.folder.empty() || (multiple && !readableFolder(start.folder)))
        start.folder = fallback;
    start.filter = buildFilterString(kOpenMode, 0, -1, -1);
    FilterMap& map = filterMap();
    const std::string format = filePreference(window, "LastOpenFormat", "");
    const int row = format.empty() || format == kAllFormatsKey ? kNoFormat : formatIndexFromExt(format.c_str());
    map.openPosition = row < 0 ? static_cast<int>(map.rows.size()) - 1 : filterPositionOf(row);
    if (withStretch)
        loadSelection().Stretch = filePreferenceInt(window, "StretchLut", 0) ? 1 : 0;
    return start;
}

// The registry row of the type chosen (the dialog's filter index after OK,
// else the position the hook followed); the registry count plus one for all
// formats.
int chosenRow(const OPENFILENAMEA& ofn)
{
    stdfile::FilterMap& map = stdfile::filterMap();
    if (ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= map.rows.size())
        map.openPosition = static_cast<int>(ofn.nFilterIndex) - 1;
    if (map.openPosition < 0 || map.openPosition >= static_cast<int>(map.rows.size()))
        return stdfile::formatCount() + 1;
    return map.rows[static_cast<size_t>(map.openPosition)];
}

void rememberOpen(HWND window, const std::string& folder, int row, bool withStretch)
{
    using namespace stdfile;
    std::string kept = folder;
    while (kept.size() > 1 && (kept.back() == '/' || kept.back() == '\\'))
        kept.pop_back();
    if (!kept.empty()) {
        setFilePreference(window, "LastOpenPath", kept);
        g_lastFolder = kept;
    }
    const FileFormatEntry* entry = formatEntry(row);
    setFilePreference(window, "LastOpenFormat", entry ? extensionOf(*entry) : std::string(kAllFormatsKey));
    if (withStretch)
        setFilePreferenceInt(window, "StretchLut", loadSelection().Stretch ? 1 : 0);
}

std::string listTextOf(HGLOBAL list)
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

struct OpenDialog {
    const char* title;
    DWORD answerSize;
    bool withTemplate;
    LPOFNHOOKPROC hook;
    DWORD flags;
};

// Runs a multiple-file dialog: the list the hook built, or null.
HGLOBAL runMultipleDialog(HWND window, const OpenDialog& d, const OpenStart& start, OPENFILENAMEA& ofn)
{
    std::vector<char> answer(d.answerSize, '\0');
    ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    ofn.hInstance = stdfile::openTemplateModule();
    ofn.lpstrFilter = start.filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(stdfile::filterMap().openPosition + 1);
    ofn.lpstrFile = answer.data();
    ofn.nMaxFile = d.answerSize;
    ofn.lpstrInitialDir = start.folder.c_str();
    ofn.lpstrTitle = d.title;
    ofn.Flags = d.flags;
    ofn.lpfnHook = d.hook;
    if (d.withTemplate)
        ofn.lpTemplateName = MAKEINTRESOURCE(stdfile::kOpenTemplate);
    stdfile::dropBuiltFileList();
    BOOL ok = GetOpenFileNameA(&ofn);
    // The hook built the list from the whole selection at OK, so an answer
    // too long for the dialog's own buffer is no failure.
    if (!ok && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
        ok = TRUE;
    if (!ok) {
        stdfile::dropBuiltFileList();
        return nullptr;
    }
    ofn.lpstrFile = nullptr; // the answer buffer ends here
    return stdfile::takeBuiltFileList();
}

void recordPreviewLoad(HWND window, const LoadRequest& request, LONG image)
{
    const char* ext = StdFileFormatFromImage(image);
    const LONG* c = request.CropRect;
    stdfile::recordStatement(window,
        "VtWsLoadPreview(" + KsBasicQuote(request.Path) + "," + KsBasicQuote(ext ? ext : "") + ","
            + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ","
            + std::to_string(c[3]) + ")");
}

bool copyPath(LoadRequest& request, const std::string& path)
{
    if (path.size() >= sizeof request.Path)
        return false;
    std::memcpy(request.Path, path.c_str(), path.size() + 1);
    return true;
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

bool takePreviewCrop(LONG* crop)
{
    if (!loadSelection().PreviewCrop) {
        crop[0] = -1;
        return false;
    }
    std::memcpy(crop, previewCropRect(), 4 * sizeof(LONG));
    return true;
}

HGLOBAL selectFilesDialog(HWND window, LoadRequest& request)
{
    const OpenStart start = startOpenDialog(window, true, false);
    const OpenDialog d {kTitleAddFiles, kMultiAnswerSize, false, &MultiFileOpenHookProc,
        OFN_DONTADDTORECENT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK
            | OFN_HIDEREADONLY};
    OPENFILENAMEA ofn {};
    HGLOBAL list = runMultipleDialog(window, d, start, ofn);
    if (!list)
        return nullptr;
    const int row = chosenRow(ofn);
    rememberOpen(window, readFileList(listTextOf(list)).folder, row, false);
    request.FormatIndex = row;
    g_lastOpenFormat = row;
    takePreviewCrop(request.CropRect);
    return list;
}

HGLOBAL selectFilesPreviewDialog(HWND window, LoadRequest& request)
{
    const OpenStart start = startOpenDialog(window, true, true);
    const OpenDialog d {kTitleOpenFile, kPreviewAnswerSize, true, &MultiFileOpenExHookProc,
        OFN_DONTADDTORECENT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLETEMPLATE
            | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_HIDEREADONLY};
    loadSelection().PreviewCrop = 0;
    OPENFILENAMEA ofn {};
    HGLOBAL list = runMultipleDialog(window, d, start, ofn);
    if (!list)
        return nullptr;
    const int row = chosenRow(ofn);
    const FileListParts parts = readFileList(listTextOf(list));
    rememberOpen(window, parts.folder, row, true);
    if (parts.several || parts.names.empty())
        return list;

    const std::string path = parts.folder + parts.names.front();
    int error = 0;
    const int index = formatEntry(row) ? row : formatIndexFromFile(path.c_str(), &error);
    if (index < 0) {
        showUnopenable(window, path, error);
        GlobalFree(list);
        return nullptr;
    }
    request.FormatIndex = index;
    if (!takePreviewCrop(request.CropRect))
        return list;
    // The crop accepted in the preview is loaded here: the caller, which
    // loads whole files by name, gets nothing more to load.
    GlobalFree(list);
    if (!copyPath(request, path))
        return nullptr;
    auto progress
        = reinterpret_cast<ProgressCallback>(SendMessage(window, MSG_APP_REQUEST, REQ_GET_PROGRESS_CALLBACK, 0));
    const int image = loadImageFile(window, request, -1, progress);
    if (image < 0)
        return nullptr;
    OpenWindowRequest open {image, nullptr, 0};
    SendMessage(window, MSG_APP_REQUEST, REQ_OPEN_WINDOW_EX, reinterpret_cast<LPARAM>(&open));
    recordPreviewLoad(window, request, image);
    return nullptr;
}

int selectOpenFileDialog(HWND window, LoadRequest& request)
{
    const OpenStart start = startOpenDialog(window, false, true);
    char answer[MAX_PATH] = {};
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    ofn.hInstance = openTemplateModule();
    ofn.lpstrFilter = start.filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(filterMap().openPosition + 1);
    ofn.lpstrFile = answer;
    ofn.nMaxFile = sizeof answer;
    ofn.lpstrInitialDir = start.folder.c_str();
    ofn.lpstrTitle = kTitleOpenFile;
    ofn.Flags = OFN_DONTADDTORECENT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK
        | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    ofn.lpfnHook = &FileOpenHookProc;
    ofn.lpTemplateName = MAKEINTRESOURCE(kOpenTemplate);
    if (!GetOpenFileNameA(&ofn))
        return -1;
    const std::string path = answer;
    const int row = chosenRow(ofn);
    rememberOpen(window, folderOf(path), row, true);
    int error = 0;
    const int index = formatEntry(row) ? row : formatIndexFromFile(path.c_str(), &error);
    if (index < 0) {
        showUnopenable(window, path, error);
        return -1;
    }
    request.FormatIndex = index;
    takePreviewCrop(request.CropRect);
    g_lastOpenFormat = index;
    if (!copyPath(request, path))
        return -1;
    return row;
}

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

} // namespace stdfile

using namespace stdfile;

namespace {

// The list the selection dialog `dialog` answers for a fresh load request.
HGLOBAL selectFiles(HWND mainWindow, HGLOBAL (*dialog)(HWND, LoadRequest&))
{
    const HWND window = libraryWindow(mainWindow);
    LoadRequest request;
    initLoadRequest(window, request);
    return dialog(window, request);
}

} // namespace

VT_EXPORT HGLOBAL StdFileMultiSelect(HWND mainWindow)
try {
    return selectFiles(mainWindow, selectFilesDialog);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT HGLOBAL StdFileMultiSelectEx(HWND mainWindow)
try {
    return selectFiles(mainWindow, selectFilesPreviewDialog);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT LONG StdFileCountFilesInList(HGLOBAL list)
try {
    const std::string text = listTextOf(list);
    return text.empty() ? 0 : static_cast<LONG>(readFileList(text).names.size());
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG StdFileGetPathFromList(HGLOBAL list, LPSTR buffer, LONG size)
try {
    if (!list || !buffer || size <= 0)
        return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    const std::string text = listTextOf(list);
    if (text.empty())
        return 0;
    const std::string folder = readFileList(text).folder;
    if (folder.size() + 1 > static_cast<size_t>(size))
        return 0;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return 1;
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG StdFileGetFileNameFromList(HGLOBAL list, LONG index, LPSTR buffer)
try {
    if (!list || !buffer || index < 0)
        return 0;
    const std::string path = fileListPath(listTextOf(list), static_cast<size_t>(index));
    if (path.empty() || path.size() >= MAX_PATH)
        return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}
VT_EXPORT_GUARD(0)

VT_EXPORT UINT_PTR CALLBACK FileDlgHookProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    // The old style centres the hook's dialog over its parent, the new one
    // the file dialog over its owner once it is laid out.
    if (message == WM_INITDIALOG && GetGuiStyle() != VT_GUISTYLE_WIN95)
        CenterDlgBox(dialog, GetParent(dialog));
    if (message == WM_NOTIFY && lParam && GetGuiStyle() == VT_GUISTYLE_WIN95) {
        const auto* n = reinterpret_cast<const NMHDR*>(lParam);
        const HWND box = GetParent(dialog);
        if (n->code == CDN_INITDONE && box)
            CenterDlgBox(box, GetParent(box));
    }
    return 0;
}

VT_EXPORT LONG FileDlgHook(HWND owner, FileDlgParams* params)
try {
    if (!params || !params->fileName)
        return 0;
    const bool open = (params->flags & FILEDLG_OPEN) != 0;
    const bool multi = (params->flags & FILEDLG_MULTI) != 0;
    const DWORD size = std::max<DWORD>(params->maxFile ? params->maxFile : MAX_PATH, MAX_PATH);
    std::vector<char> buffer(size, '\0');
    std::strncpy(buffer.data(), params->fileName, MAX_PATH - 1);

    // The default extension of the new style: the first pattern's, after
    // its first '.'.
    std::string defExt;
    if (params->filter && *params->filter && GetGuiStyle() == VT_GUISTYLE_WIN95) {
        const char* pattern = params->filter + std::strlen(params->filter) + 1;
        const char* dot = std::strchr(pattern, '.');
        if (dot) {
            defExt = dot + 1;
            defExt = defExt.substr(0, defExt.find(';'));
            if (defExt.find('*') != std::string::npos)
                defExt.clear();
        }
    }

    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = openTemplateModule();
    ofn.lpstrFilter = params->filter && *params->filter ? params->filter : nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = size;
    ofn.lpstrInitialDir = params->initialDir && *params->initialDir ? params->initialDir : nullptr;
    ofn.lpstrTitle = params->title;
    ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
    if (open)
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    else if (params->flags & FILEDLG_APPEND)
        ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    else
        ofn.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (multi)
        ofn.Flags |= OFN_ALLOWMULTISELECT;
    ofn.Flags |= OFN_DONTADDTORECENT | OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (params->hook) {
        ofn.Flags |= OFN_ENABLEHOOK;
        ofn.lpfnHook = params->hook;
    }
    const BOOL ok = open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
    if (!ok)
        return 0;

    std::string first = buffer.data();
    const bool several = multi && ofn.nFileOffset > first.size();
    if (!open && !several && (ofn.nFileExtension == 0 || ofn.nFileExtension >= first.size()) && ofn.lpstrFilter) {
        // A saved name without extension takes the chosen type's (".tif"),
        // at most four characters of its pattern after the '*'.
        const char* f = ofn.lpstrFilter;
        for (DWORD i = 1; *f && i < ofn.nFilterIndex; ++i) {
            f += std::strlen(f) + 1;
            f += std::strlen(f) + 1;
        }
        if (*f) {
            const std::string pattern = f + std::strlen(f) + 1;
            const size_t star = pattern.find('*');
            if (star != std::string::npos) {
                std::string ext = pattern.substr(star + 1, 4);
                ext = ext.substr(0, ext.find(';'));
                if (!ext.empty() && ext != "." && ext.find('*') == std::string::npos)
                    first += ext;
            }
        }
    }
    params->fileOffset = ofn.nFileOffset;
    if (multi) {
        // The dialog's raw answer: one full path, or the folder and each
        // name, each ended by a NUL, and a final NUL.
        size_t end = 0;
        while (end + 1 < buffer.size() && (buffer[end] || buffer[end + 1]))
            ++end;
        const size_t n = std::min<size_t>(end + 1, MAX_PATH - 2);
        std::memcpy(params->fileName, buffer.data(), n);
        params->fileName[n] = '\0';
        params->fileName[n + 1] = '\0';
        if (params->initialDir) {
            std::strncpy(params->initialDir, first.c_str(), MAX_PATH - 1);
            params->initialDir[MAX_PATH - 1] = '\0';
        }
        return 1;
    }
    const size_t offset = std::min<size_t>(ofn.nFileOffset, first.size());
    const std::string name = first.substr(offset);
    const std::string folder = first.substr(0, offset > 1 ? offset - 1 : offset);
    std::strncpy(params->fileName, name.c_str(), MAX_PATH - 1);
    params->fileName[MAX_PATH - 1] = '\0';
    if (params->initialDir) {
        std::strncpy(params->initialDir, folder.c_str(), MAX_PATH - 1);
        params->initialDir[MAX_PATH - 1] = '\0';
    }
    return 1;
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG FileDlg(HWND owner, LPSTR folder, LPSTR fileName, LPCSTR title, LPCSTR filter, LONG flags)
{
    FileDlgParams params {folder, fileName, title, filter, static_cast<DWORD>(flags), &FileDlgHookProc, 0, 0};
    return FileDlgHook(owner, &params);
}
