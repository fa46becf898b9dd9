// The Save As dialog of the library: the common dialog with the file types
// that can hold the image, extended by a child dialog with the compression
// and bits lists, the Options button (flat descriptor or JPEG quality) and
// the file-type help; and the JPEG quality dialog.
//
// What the lists offer comes from the pure functions of savelists.cpp; the
// hook only shows it and keeps the request in step, so that the request is
// right even where the child dialog's controls are missing.
#include "filedialogs.h"
#include "savelists.h"

#include "avi/avicodecs.h"
#include "vtutil/resources.h"

#include "vtproto/appmsg.h"
#include "ksedit.h"
#include "vtsys/commdlg.h"
#include "vtsys/winctrl.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace stdfile;

// ---- The child dialog beside the file list (623; 626 without the help
// button, shown while a macro runs, when nobody reads the help).
constexpr int kDlgSaveAs = 623;
constexpr int kDlgSaveAsNoHelp = 626;
constexpr int kIdCompression = 212;
constexpr int kIdBits = 222;
constexpr int kIdOptions = 555;
constexpr int kIdTypesHelp = 1065;
// The file dialog's name field, whose text a type change renames.
constexpr int kIdFileNameField = 0x480;
// The hook's answer to the file OK notification that keeps the dialog open.
constexpr LONG_PTR kKeepOpen = 12290;

constexpr const char kTitle[] = "Save As";
constexpr const char kReplaceQuestion[] = "%s already exists.\nDo you want to replace it?";
constexpr const char kTypesHelpCaption[] = "Listed File Types";
constexpr const char kTypesHelpText[]
    = "Which file types are listed depends on the image: only the types that can hold its kind of image are "
      "offered, and for a sequence whose frame range is on only the types that keep several frames in one file.";
constexpr const char kNextTimeText[] = "The change takes effect the next time the file type is chosen.";
constexpr const char kStoreProperty[] = "STDF_HANDLE";

using namespace vtutil::styles;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT;

// The help button last: the template without it takes the others.
const VtDlgItem kSaveAsItems[] = {
    {IDC_STATIC, "STATIC", "Compression:", kLabel, 0, 4, 6, 56, 10},
    {kIdCompression, "COMBOBOX", "", kDropList, 0, 62, 4, 130, 80},
    {IDC_STATIC, "STATIC", "Bits per pixel:", kLabel, 0, 4, 24, 56, 10},
    {kIdBits, "COMBOBOX", "", kDropList, 0, 62, 22, 50, 60},
    {kIdOptions, "BUTTON", "Options...", kButton, 0, 122, 21, 70, 14},
    {kIdTypesHelp, "BUTTON", "Listed File Types...", kButton, 0, 4, 40, 90, 14},
};
const VtDlgTemplate kSaveAsTemplate = {nullptr, kDlgSaveAs, "", kChild, 0, 0, 200, 58, kSaveAsItems,
    static_cast<int>(std::size(kSaveAsItems)), "MS Sans Serif", 8};
const VtDlgTemplate kSaveAsNoHelpTemplate = {nullptr, kDlgSaveAsNoHelp, "", kChild, 0, 0, 200, 40, kSaveAsItems,
    static_cast<int>(std::size(kSaveAsItems)) - 1, "MS Sans Serif", 8};

// ---- The quality dialog 557: a number 1-100 and, for JPEG 2000, lossless.
constexpr int kDlgQuality = 557;
constexpr int kIdQuality = 558;
constexpr int kIdLossless = 1064;
constexpr LONG kDefaultQuality = 75;

const VtDlgItem kQualityItems[] = {
    {kIdQuality, KSEDIT_CLASS, "Quality (1-100)", WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(4), 0, 8, 8, 150, 14},
    {kIdLossless, "BUTTON", "Lossless", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 28, 100, 10},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 52, 46, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 108, 46, 50, 14},
};
const VtDlgTemplate kQualityTemplate
    = {nullptr, kDlgQuality, "Quality", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 166, 66,
        kQualityItems, static_cast<int>(std::size(kQualityItems)), "MS Sans Serif", 8};

HINSTANCE libraryModule()
{
    return vtsysModuleFromAddress(&kSaveAsTemplate);
}

struct TemplateRegistrar {
    TemplateRegistrar()
    {
        vtsysRegisterDialogTemplate(libraryModule(), &kSaveAsTemplate);
        vtsysRegisterDialogTemplate(libraryModule(), &kSaveAsNoHelpTemplate);
        vtsysRegisterDialogTemplate(libraryModule(), &kQualityTemplate);
    }
} g_templates;

// The bilevel conversion last chosen in the dialog (this dialog offers
// none: the dispatcher's threshold).
DWORD g_bilevelMethod = 0, g_bilevelParam = 0;

// ---- The dialog's state ------------------------------------------------

struct SaveDialog {
    SaveRequest* request = nullptr;
    int imageClass = 0;    // the image's own class
    std::vector<int> rows; // registry row of each type position
    int position = 0;      // type shown (0-based)
    int listedClass = -1;  // class the row stores the image as; -1 none
    HWND hook = nullptr;
};

const FileFormatEntry* rowAt(const SaveDialog& d, int position)
{
    if (position < 0 || position >= static_cast<int>(d.rows.size()))
        return nullptr;
    return formatEntry(d.rows[static_cast<size_t>(position)]);
}

bool isDeep(int cls)
{
    return cls == IMC_GRAY12 || cls == IMC_FLOAT || cls == IMC_GRAY16 || cls == IMC_RGB36 || cls == IMC_RGB48;
}

int bitsOfClass(int cls)
{
    static const int kBits[] = {1, 8, 8, 24, 12, 32, 16, 8, 36, 48};
    return cls >= 0 && cls <= 9 ? kBits[cls] : 8;
}

std::vector<SaveListItem> compressionItems(const SaveDialog& d, const FileFormatEntry& row, int* chosen)
{
    if (row.HandlerFlags & FF_AVI) {
        // The compressors that take the image, "no compression" first and
        // chosen; an item's position is the option, and the table stays for
        // the save.
        std::vector<SaveListItem> items;
        const std::vector<std::string> names = vtfmt::avi::buildTable(d.request->Image);
        for (size_t i = 0; i < names.size(); ++i)
            items.push_back({names[i], static_cast<int>(i)});
        *chosen = 0;
        return items;
    }
    return saveCompressionItems(row, d.listedClass, d.request->Option, chosen);
}

// The request as the lists of the type shown leave it: compression, bits.
void takeLists(SaveDialog& d)
{
    const FileFormatEntry* row = rowAt(d, d.position);
    if (!row)
        return;
    const std::vector<int> classes = listSaveClasses(*row, d.imageClass);
    d.listedClass = classes.empty() ? -1 : classes.back();
    int chosen = 0;
    compressionItems(d, *row, &chosen);
    d.request->Option = chosen;
    const std::vector<SaveListItem> bits = saveBitsItems(*row, d.imageClass, d.listedClass, chosen);
    d.request->FileBits = static_cast<DWORD>(
        !bits.empty() ? bits.front().value : bitsOfClass(isDeep(d.imageClass) ? d.imageClass : d.listedClass));
}

void fillList(HWND list, const std::vector<SaveListItem>& items, int selectedValue)
{
    if (!list)
        return;
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    int selected = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const LRESULT at = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i].text.c_str()));
        if (at >= 0)
            SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), items[i].value);
        if (items[i].value == selectedValue)
            selected = static_cast<int>(i);
    }
    SendMessage(list, CB_SETCURSEL, items.empty() ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(selected), 0);
    AdjustComboBoxSize(list);
}

void showBits(const SaveDialog& d)
{
    const FileFormatEntry* row = rowAt(d, d.position);
    HWND list = GetDlgItem(d.hook, kIdBits);
    if (!row || !list)
        return;
    const std::vector<SaveListItem> bits = saveBitsItems(*row, d.imageClass, d.listedClass, d.request->Option);
    fillList(list, bits, bits.empty() ? 0 : bits.front().value);
    EnableWindow(list, bits.size() > 1);
}

void showOptionsButton(const SaveDialog& d)
{
    const FileFormatEntry* row = rowAt(d, d.position);
    if (HWND button = GetDlgItem(d.hook, kIdOptions))
        ShowWindow(button, row && saveOptionsButtonShown(*row, d.request->Option) ? SW_SHOW : SW_HIDE);
}

void updateSaveLists(SaveDialog& d)
{
    takeLists(d);
    const FileFormatEntry* row = rowAt(d, d.position);
    if (!row)
        return;
    if (HWND list = GetDlgItem(d.hook, kIdCompression)) {
        int chosen = 0;
        const std::vector<SaveListItem> items = compressionItems(d, *row, &chosen);
        fillList(list, items, chosen);
        EnableWindow(list, !items.empty());
    }
    showBits(d);
    showOptionsButton(d);
}

// Another type: a typed name ending in the previous type's extension takes
// the new one's; the lists follow.
void changeType(SaveDialog& d, int position)
{
    const FileFormatEntry* previous = rowAt(d, d.position);
    const FileFormatEntry* next = rowAt(d, position);
    if (!next || position == d.position)
        return;
    d.position = position;
    filterMap().savePosition = position;
    HWND fileDialog = GetParent(d.hook);
    char spec[MAX_PATH] = {};
    if (previous && fileDialog
        && SendMessage(fileDialog, CDM_GETSPEC, sizeof spec, reinterpret_cast<LPARAM>(spec)) > 0) {
        const std::string typed = spec;
        const std::string renamed = replaceTypeExtension(typed, extensionOf(*previous), extensionOf(*next));
        if (renamed != typed)
            SendMessage(fileDialog, CDM_SETCONTROLTEXT, kIdFileNameField, reinterpret_cast<LPARAM>(renamed.c_str()));
    }
    updateSaveLists(d);
}

// A typed extension of a format this library reads but cannot write: the
// user asked for that format, which no type of the list gives.
bool unwritableExtension(const std::string& path)
{
    const std::string ext = pathExtension(path);
    const FileFormatEntry* row = ext.empty() ? nullptr : formatEntry(formatIndexFromExt(ext.c_str()));
    return row && (row->Options[6] & 0x1);
}

// The file OK notification: the file that will be written exists, so ask
// before replacing it; No keeps the dialog open.
bool keepOpenForExistingFile(SaveDialog& d, const OPENFILENAMEA& ofn)
{
    const FileFormatEntry* row = rowAt(d, static_cast<int>(ofn.nFilterIndex) - 1);
    if (!row)
        row = rowAt(d, d.position);
    if (!row || !ofn.lpstrFile)
        return false;
    const std::string typed(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
    if (typed.empty() || unwritableExtension(typed))
        return false;
    const std::string path = saveNameForType(typed, *row);
    if (GetFileAttributes(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    std::vector<char> text(path.size() + sizeof kReplaceQuestion, '\0');
    std::snprintf(text.data(), text.size(), kReplaceQuestion, path.c_str());
    return MessageBox(d.hook, text.data(), kTitle, MB_YESNO | MB_ICONWARNING) != IDYES;
}

int jpegQualityDialog(HWND owner, HWND mainWindow, bool jpeg2000);

void pressOptions(SaveDialog& d)
{
    const FileFormatEntry* row = rowAt(d, d.position);
    if (!row)
        return;
    if (row->HandlerFlags & FF_DESCRIPTOR) {
        if (flatDescriptorDialog(d.hook, d.rows[static_cast<size_t>(d.position)], true) != IDOK)
            MessageBox(d.hook, kNextTimeText, appCaption(d.request->Window).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    jpegQualityDialog(d.hook, d.request->Window, (row->HandlerFlags & FF_JPEG2000) != 0);
}

void onCommand(SaveDialog& d, int id, int code, HWND control)
{
    switch (id) {
    case kIdCompression:
        if (code == CBN_SELCHANGE) {
            HWND list = GetDlgItem(d.hook, kIdCompression);
            const LRESULT at = SendMessage(list, CB_GETCURSEL, 0, 0);
            const FileFormatEntry* row = rowAt(d, d.position);
            if (at < 0 || !row)
                return;
            d.request->Option = (row->HandlerFlags & FF_AVI)
                ? static_cast<LONG>(at)
                : static_cast<LONG>(SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
            if (row->HandlerFlags & FF_WORKSPACE) {
                // Lossy workspaces store 8-bit grey or 24-bit colour.
                const std::vector<SaveListItem> bits
                    = saveBitsItems(*row, d.imageClass, d.listedClass, d.request->Option);
                if (!bits.empty())
                    d.request->FileBits = static_cast<DWORD>(bits.front().value);
                showBits(d);
                showOptionsButton(d);
            }
            d.request->OptionsChosen = 1;
        }
        break;
    case kIdBits:
        if (code == CBN_SELCHANGE) {
            HWND list = GetDlgItem(d.hook, kIdBits);
            const LRESULT at = SendMessage(list, CB_GETCURSEL, 0, 0);
            if (at < 0)
                return;
            d.request->FileBits = static_cast<DWORD>(SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
            d.request->OptionsChosen = 1;
        }
        break;
    case kIdOptions:
        if (code == BN_CLICKED)
            pressOptions(d);
        break;
    case kIdTypesHelp:
        if (code == BN_CLICKED)
            MessageBox(d.hook, kTypesHelpText, kTypesHelpCaption, MB_OK | MB_ICONINFORMATION);
        break;
    case FILEDLG_TYPE_LIST:
        if (code == CBN_SELCHANGE && control) {
            const LRESULT at = SendMessage(control, CB_GETCURSEL, 0, 0);
            if (at >= 0)
                changeType(d, static_cast<int>(at));
        }
        break;
    default:
        break;
    }
}

SaveDialog* dialogOf(HWND hook)
{
    return static_cast<SaveDialog*>(GetProp(hook, kStoreProperty));
}

UINT_PTR CALLBACK fileSaveHookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        auto* d = ofn ? reinterpret_cast<SaveDialog*>(ofn->lCustData) : nullptr;
        if (!d)
            return TRUE;
        d->hook = hook;
        SetProp(hook, kStoreProperty, d);
        d->request->OptionsChosen = 0;
        fitFileTypeList(hook);
        updateSaveLists(*d);
        return TRUE;
    }
    case WM_DESTROY:
        RemoveProp(hook, kStoreProperty);
        return FALSE;
    case WM_ERASEBKGND: {
        // The face of the file dialog around the lists.
        RECT r {};
        GetClientRect(hook, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
        SetWindowLongPtr(hook, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_COMMAND:
        if (SaveDialog* d = dialogOf(hook))
            onCommand(*d, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return FALSE;
    case WM_NOTIFY: {
        SaveDialog* d = dialogOf(hook);
        const auto* note = reinterpret_cast<const OFNOTIFYA*>(lParam);
        if (!d || !note)
            return FALSE;
        if (note->hdr.code == CDN_TYPECHANGE && note->lpOFN) {
            changeType(*d, static_cast<int>(note->lpOFN->nFilterIndex) - 1);
        } else if (note->hdr.code == CDN_FILEOK && note->lpOFN && keepOpenForExistingFile(*d, *note->lpOFN)) {
            SetWindowLongPtr(hook, DWLP_MSGRESULT, kKeepOpen);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// ---- The quality dialog --------------------------------------------------

struct QualityDialog {
    HWND mainWindow = nullptr; // whose settings hold the quality
    bool jpeg2000 = false;
    LONG lossy = kDefaultQuality; // the last lossy quality
};

const char* qualityKey(bool jpeg2000)
{
    return jpeg2000 ? "LastJPEG2KQuality" : "LastJPEGQuality";
}

void showQuality(HWND dialog, double value)
{
    SendDlgItemMessage(dialog, kIdQuality, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
}

LONG shownQuality(HWND dialog)
{
    double value = kDefaultQuality;
    SendDlgItemMessage(dialog, kIdQuality, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    return std::clamp<LONG>(static_cast<LONG>(value + 0.5), 1, 100);
}

INT_PTR CALLBACK qualityProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* q = reinterpret_cast<QualityDialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        q = reinterpret_cast<QualityDialog*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        double low = 1, high = 100;
        SendDlgItemMessage(dialog, kIdQuality, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
        SendDlgItemMessage(dialog, kIdQuality, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
        const LONG stored = filePreferenceInt(q->mainWindow, qualityKey(q->jpeg2000), kDefaultQuality);
        // A negative JPEG 2000 quality is lossless; its magnitude the last
        // lossy quality.
        q->lossy = std::clamp<LONG>(stored < 0 ? -stored : stored, 1, 100);
        const bool lossless = q->jpeg2000 && stored < 0;
        CheckDlgButton(dialog, kIdLossless, lossless ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, kIdLossless), q->jpeg2000);
        EnableWindow(GetDlgItem(dialog, kIdQuality), !lossless);
        showQuality(dialog, lossless ? 100 : q->lossy);
        CenterDlgBox(dialog, GetParent(dialog));
        return TRUE;
    }
    case WM_COMMAND:
        if (!q)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: {
            const bool lossless = q->jpeg2000 && IsDlgButtonChecked(dialog, kIdLossless) == BST_CHECKED;
            const LONG value = lossless ? -q->lossy : shownQuality(dialog);
            setFilePreferenceInt(q->mainWindow, qualityKey(q->jpeg2000), value);
            EndDialog(dialog, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case kIdLossless:
            if (HIWORD(wParam) == BN_CLICKED && q->jpeg2000) {
                const bool lossless = IsDlgButtonChecked(dialog, kIdLossless) == BST_CHECKED;
                if (lossless)
                    q->lossy = shownQuality(dialog);
                EnableWindow(GetDlgItem(dialog, kIdQuality), !lossless);
                showQuality(dialog, lossless ? 100 : q->lossy);
            }
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

int jpegQualityDialog(HWND owner, HWND mainWindow, bool jpeg2000)
{
    QualityDialog q;
    q.mainWindow = mainWindow;
    q.jpeg2000 = jpeg2000;
    LoadKSEdit(); // the numeric edits' class, also where no program registered it
    return static_cast<int>(
        DialogBoxIndirectParam(libraryModule(), &kQualityTemplate, owner, qualityProc, reinterpret_cast<LPARAM>(&q)));
}

// ---- Before and after the dialog ---------------------------------------

bool macroRunning(HWND window)
{
    return window && IsWindow(window) && SendMessage(window, MSG_APP_REQUEST, REQ_MACRO_RUNNING, 0) != 0;
}

bool severalFrames(LONG image)
{
    COR_FRAME_RANGE range {};
    return CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on && range.count > 1;
}

// The filter and its map: the filters' own, or, where they list nothing,
// the rows by the same rule.
std::string saveFilter(const SaveRequest& request, int requested, std::vector<int>& rows)
{
    const int cls = static_cast<int>(request.ImageClass);
    std::string text = buildFilterString(kSaveMode, cls, request.Image, requested);
    rows = filterMap().rows;
    if (!rows.empty())
        return text;
    text.clear();
    const bool several = severalFrames(request.Image);
    for (int i = 0; i < formatCount(); ++i) {
        const FileFormatEntry& row = *formatEntry(i);
        if (!saveRowOffered(row, cls, several))
            continue;
        text += std::string(row.DisplayName, strnlen(row.DisplayName, sizeof row.DisplayName)) + '\0';
        text += std::string(row.Pattern, strnlen(row.Pattern, sizeof row.Pattern)) + '\0';
        rows.push_back(i);
    }
    filterMap().rows = rows;
    return text + '\0';
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

namespace stdfile {

int selectSaveFileDialog(HWND window, SaveRequest& request)
{
    SaveDialog d;
    d.request = &request;
    d.imageClass = static_cast<int>(request.ImageClass);

    // The name, folder and type shown first.
    std::string name(request.Path, strnlen(request.Path, sizeof request.Path));
    std::string folder = filePreference(window, "LastSavePath", "");
    std::string format = filePreference(window, "LastSaveFormat", "TIF");
    const bool macro = macroRunning(window);
    // A template macro names the file and its type: two texts one after the
    // other in the program's shared block (1024 bytes).
    if (macro && SendMessage(window, MSG_APP_REQUEST, REQ_TEMPLATE_RUNNING, 0) != 0) {
        const char* block = nullptr;
        SendMessage(window, MSG_APP_REQUEST, REQ_GET_SHARED_BLOCK, reinterpret_cast<LPARAM>(&block));
        if (block) {
            constexpr size_t kBlock = 1024;
            const size_t first = strnlen(block, kBlock);
            if (first + 1 < kBlock) {
                name = templateSaveName(std::string(block, first));
                format.assign(block + first + 1, strnlen(block + first + 1, kBlock - first - 1));
                folder.clear();
                request.FormatIndex = -1;
            }
        }
    }
    if (folder.empty() && name.find_first_of("/\\") == std::string::npos)
        folder = defaultImageFolder(window);
    const int remembered = formatIndexFromExt(format.c_str());
    const int requested = request.FormatIndex >= 0 ? static_cast<int>(request.FormatIndex) : remembered;

    const std::string filter = saveFilter(request, requested, d.rows);
    if (d.rows.empty()) {
        showError(window, "No file type can hold this image.");
        return kSaveNameRefused;
    }
    const auto at = [&](int row) {
        const auto it = std::find(d.rows.begin(), d.rows.end(), row);
        return it == d.rows.end() ? -1 : static_cast<int>(it - d.rows.begin());
    };
    d.position = at(requested) >= 0 ? at(requested) : std::max(at(remembered), 0);
    filterMap().savePosition = d.position;
    takeLists(d);

    std::vector<char> file(sizeof request.Path, '\0');
    std::memcpy(file.data(), name.data(), std::min(name.size(), file.size() - 1));
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    ofn.hInstance = libraryModule();
    ofn.lpstrFilter = filter.data();
    ofn.nFilterIndex = static_cast<DWORD>(d.position + 1);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = kTitle;
    // The hook asks before replacing, for the name with the extension that
    // will be written, so the dialog does not ask for the typed one too.
    ofn.Flags
        = OFN_DONTADDTORECENT | OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    ofn.lCustData = reinterpret_cast<LPARAM>(&d);
    ofn.lpfnHook = fileSaveHookProc;
    ofn.lpTemplateName = MAKEINTRESOURCE(macro ? kDlgSaveAsNoHelp : kDlgSaveAs);
    if (!GetSaveFileNameA(&ofn)) {
        if (const DWORD error = CommDlgExtendedError())
            showError(window, "The Save As dialog cannot be shown (error " + std::to_string(error) + ").");
        return -1;
    }

    // The type chosen last; its lists, in case the dialog did not say.
    const int chosen = static_cast<int>(ofn.nFilterIndex) - 1;
    if (chosen != d.position && rowAt(d, chosen)) {
        d.position = chosen;
        takeLists(d);
    }
    const FileFormatEntry* row = rowAt(d, d.position);
    const std::string typed(file.data(), strnlen(file.data(), file.size()));
    if (!row || typed.empty())
        return -1;
    if (unwritableExtension(typed)) {
        showError(window,
            "Cannot save " + typed + ": files of the type ." + pathExtension(typed)
                + " cannot be written here. Choose one of the listed file types.");
        return kSaveNameRefused;
    }
    const std::string path = saveNameForType(typed, *row);
    if (path.size() >= sizeof request.Path) {
        showError(window, "Cannot save " + path + ": the name is too long.");
        return kSaveNameRefused;
    }

    const int index = d.rows[static_cast<size_t>(d.position)];
    setFilePreference(window, "LastSavePath", folderOf(path));
    setFilePreference(window, "LastSaveFormat", upper(extensionOf(*row)));
    std::memset(request.Path, 0, sizeof request.Path);
    std::memcpy(request.Path, path.data(), path.size());
    request.FormatIndex = index;
    // Deep classes are stored as they are, in the bits of the bits list.
    if (d.listedClass >= 0 && !isDeep(d.imageClass))
        request.ImageClass = static_cast<DWORD>(d.listedClass);
    request.BilevelMethod = g_bilevelMethod;
    request.BilevelParam = g_bilevelParam;
    FilterMap& map = filterMap();
    map.savePosition = d.position;
    map.saveClass = static_cast<int>(request.ImageClass);
    map.saveClasses = listSaveClasses(*row, d.imageClass);
    return index;
}

} // namespace stdfile
