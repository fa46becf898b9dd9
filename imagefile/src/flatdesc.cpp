// The flat descriptor dialog (600): names a flat (raw) format, picks or
// writes the descriptor file that lays its files out, and defines a new
// layout; a new extension becomes a registry row and an add-on format of
// the main program's INI file.  Dialog 150 asks what to do with a new
// layout that is not saved yet.
//
// The layout, class, byte order and descriptor folder are kept for the
// rest of the run, so that the next dialog starts from the user's last
// values.  Every file is written through a temporary file and a rename; a
// write that fails says so and keeps the dialog open.
#include "filedialogs.h"
#include "flatdesc.h"
#include "flattext.h"

#include "ksedit.h"
#include "vtbase/file.h"
#include "vtbase/safefile.h"
#include "vtproto/appmsg.h"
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

// A descriptor file holds a few lines per layout; the flat-file reader
// reads no more than 1 MB of it.
constexpr uint64_t kLargestDescriptorFile = uint64_t(1) << 20;

// ---- Controls of dialog 600 and of dialog 150
constexpr int kDlgFlatDescriptor = 600;
constexpr int kClassList = 601;
constexpr int kIntel = 605;
constexpr int kMotorola = 606;
constexpr int kNewDefinition = 608;
constexpr int kFieldList = 609;
constexpr int kFixedRadio = 610;
constexpr int kFromFileRadio = 611;
constexpr int kFixedValue = 612;
constexpr int kByteOffset = 613;
constexpr int kValueWidth = 614;
constexpr int kNewFrame = 620;
constexpr int kAppendBlock = 710;
constexpr int kBitsEdit = 227;
constexpr int kDescriptorCombo = 1051;
constexpr int kBrowse = 1052;
constexpr int kSaveBlock = 1053;
constexpr int kRowLengthList = 1056;
constexpr int kNameEdit = 1058;
constexpr int kExtensionEdit = 1059;

constexpr int kDlgSaveDescriptor = 150;
constexpr int kAppendAnswer = 701;

constexpr int kNameLimit = 64;     // characters the name edit takes
constexpr int kNameUsed = 49;      // characters of it that name the format
constexpr int kExtensionLimit = 4; // characters of the extension
constexpr int kShrinkMargin = 5;   // pixels kept above the frame of a new definition
constexpr double kByteOffsetMax = 1000000;

constexpr const char* kFlatModule = "PXFFLT32.DLL";

// ---- Texts
constexpr const char* kCaption = "Flat (Generic) File Descriptor";
constexpr const char* kNothingChosenText
    = "Enter a format name, an extension and a descriptor file. No descriptor file is chosen? Enter a correct "
      "descriptor file name; a newly created descriptor must be saved first.";
constexpr const char* kBadNameText = "A format name cannot hold \"[\", \"]\" or \"=\". Enter another name.";
constexpr const char* kBadExtensionText = "An extension holds letters and digits only. Enter another extension.";
constexpr const char* kUseTitle = "Use Flat File Descriptor";
constexpr const char* kSaveTitle = "Save Flat File Descriptor";
constexpr const char* kFilterName = "Flat File Descriptors ";
constexpr const char* kUnsavedText
    = "The new definition is not saved yet. Save it in a new descriptor file, append it to the descriptor file "
      "named in the list, or go on without it.";

// ---- The dialog templates
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefault = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
// Both lists show all their lines: no scroll bar.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_NOTIFY;
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kDropDown = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kFrame = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The name, extension and descriptor part above the frame 620 is all that
// shows until a new definition is asked for.
const VtDlgItem kFlatItems[] = {
    {IDC_STATIC, "STATIC", "Format name:", kLabel, 0, 7, 9, 58, 9},
    {kNameEdit, "EDIT", "", kEdit | WS_GROUP, 0, 68, 7, 150, 12},
    {IDOK, "BUTTON", "OK", kDefault | WS_GROUP, 0, 230, 6, 53, 14},
    {IDC_STATIC, "STATIC", "Extension:", kLabel, 0, 7, 26, 58, 9},
    {kExtensionEdit, "EDIT", "", kEdit | WS_GROUP, 0, 68, 24, 36, 12},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 230, 23, 53, 14},
    {IDC_STATIC, "STATIC", "Descriptor:", kLabel, 0, 7, 43, 58, 9},
    {kDescriptorCombo, "COMBOBOX", "", kDropDown | WS_GROUP, 0, 68, 41, 100, 80},
    {kBrowse, "BUTTON", "Browse...", kButton, 0, 172, 40, 46, 14},
    {kNewDefinition, "BUTTON", "New >>", kButton, 0, 230, 40, 53, 14},
    {IDC_STATIC, "STATIC", "Image class:", kLabel, 0, 15, 75, 62, 9},
    {kClassList, "LISTBOX", "", kList | WS_GROUP, 0, 15, 85, 72, 44},
    {kBitsEdit, KSEDIT_CLASS, "Bits:", kNumber | WS_GROUP | KSES_CAPTION(3), 0, 95, 85, 84, 12},
    {kIntel, "BUTTON", "Intel (LSB first)", kRadio | WS_GROUP, 0, 95, 103, 110, 10},
    {kMotorola, "BUTTON", "Motorola (MSB first)", kRadio, 0, 95, 115, 110, 10},
    {kSaveBlock, "BUTTON", "Save...", kButton | WS_GROUP, 0, 222, 75, 53, 14},
    {kAppendBlock, "BUTTON", "Append", kButton, 0, 222, 92, 53, 14},
    {IDC_STATIC, "STATIC", "Row length:", kLabel, 0, 15, 140, 72, 9},
    {kRowLengthList, "COMBOBOX", "", kDropList | WS_GROUP, 0, 95, 138, 180, 70},
    {IDC_STATIC, "STATIC", "Field:", kLabel, 0, 15, 158, 72, 9},
    {kFieldList, "LISTBOX", "", kList | WS_GROUP, 0, 15, 168, 72, 54},
    {kFixedRadio, "BUTTON", "Fixed value:", kRadio | WS_GROUP, 0, 95, 169, 62, 10},
    {kFixedValue, KSEDIT_CLASS, "", kNumber | KSES_NOCAPTION, 0, 160, 168, 90, 12},
    {kFromFileRadio, "BUTTON", "Read from the file:", kRadio, 0, 95, 184, 110, 10},
    {kByteOffset, KSEDIT_CLASS, "Byte offset:", kNumber | KSES_CAPTION(4), 0, 105, 196, 145, 12},
    {kValueWidth, KSEDIT_CLASS, "Value width:", kNumber | KSES_CAPTION(4), 0, 105, 210, 145, 12},
    // The frame last, under the controls it holds.
    {kNewFrame, "BUTTON", "New definition", kFrame, 0, 7, 62, 276, 166},
};
const VtDlgTemplate kFlatTemplate = {nullptr, kDlgFlatDescriptor, kCaption, kModal, 0, 0, 290, 234, kFlatItems,
    static_cast<int>(std::size(kFlatItems)), "MS Sans Serif", 8};

const VtDlgItem kUnsavedItems[] = {
    {IDC_STATIC, "STATIC", kUnsavedText, kLabel, 0, 7, 7, 196, 34},
    {IDOK, "BUTTON", "Save...", kDefault | WS_GROUP, 0, 37, 46, 50, 14},
    {kAppendAnswer, "BUTTON", "Append", kButton, 0, 95, 46, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 153, 46, 50, 14},
};
const VtDlgTemplate kUnsavedTemplate = {nullptr, kDlgSaveDescriptor, "Flat File Descriptor", kModal, 0, 0, 210, 67,
    kUnsavedItems, static_cast<int>(std::size(kUnsavedItems)), "MS Sans Serif", 8};

// ---- Module state: the layout and the descriptor folder of the last
// dialog, the flag of a layout not written yet.
struct FlatState {
    flattext::Layout layout;
    std::string folder; // ends in a separator
    bool pending = false;
};

FlatState& flat()
{
    static FlatState state;
    return state;
}

// One run of dialog 600.
struct DialogRun {
    int row = -1;
    bool forImage = false;
    bool descriptorChanged = false;
    std::string initialName;
    std::string initialExtension;
    RECT full {};
};

// ---- Small helpers

HWND mainWindow()
{
    return stdfile::libraryWindow(nullptr);
}

std::string itemText(HWND dialog, int id, size_t limit = MAX_PATH)
{
    std::vector<char> text(limit + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

size_t lastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

std::string folderPart(const std::string& path)
{
    const size_t sep = lastSeparator(path);
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string namePart(const std::string& path)
{
    const size_t sep = lastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

// The folder of the main program's INI file, ending in a separator.
std::string iniFolder()
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    if (const HWND main = mainWindow(); main && IsWindow(main))
        SendMessage(main, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    path[sizeof path - 1] = '\0';
    return folderPart(path);
}

std::string iniPath()
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    if (const HWND main = mainWindow(); main && IsWindow(main))
        SendMessage(main, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    path[sizeof path - 1] = '\0';
    return path;
}

// A warning in a box, or one line on the error output while a macro runs.
void warn(HWND dialog, const std::string& text)
{
    const HWND main = mainWindow();
    if (main && IsWindow(main) && SendMessage(main, MSG_APP_REQUEST, REQ_MACRO_RUNNING, 0) != 0) {
        std::fprintf(stderr, "%s: %s\n", stdfile::appCaption(main).c_str(), text.c_str());
        return;
    }
    MessageBox(dialog, text.c_str(), stdfile::appCaption(main).c_str(), MB_OK | MB_ICONWARNING);
}

std::string reasonOf(int err)
{
    return err ? vtbase::fileProblem(err, kLargestDescriptorFile) : std::string("unknown error");
}

double numberIn(HWND dialog, int id)
{
    double v = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

void setNumber(HWND dialog, int id, double value)
{
    KseSetValue(dialog, id, value);
}

// Minimum, maximum and value of a numeric edit.
void setEditRange(HWND dialog, int id, double minimum, double maximum, double value)
{
    KseSetRange(dialog, id, minimum, maximum);
    KseSetValue(dialog, id, value);
}

void enable(HWND dialog, int id, bool on)
{
    if (const HWND item = GetDlgItem(dialog, id))
        EnableWindow(item, on);
}

// The row whose own edit is `control`, 0 when none.
int fieldOfControl(int control)
{
    const auto& fields = flat().layout.fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].control == control)
            return static_cast<int>(i);
    return 0;
}

int selectedField(HWND dialog)
{
    return static_cast<int>(SendDlgItemMessage(dialog, kFieldList, LB_GETCURSEL, 0, 0));
}

// The field editor for the row chosen in the field list.
void showFlatField(HWND dialog, const DialogRun& run)
{
    const int row = selectedField(dialog);
    if (row < 0 || row >= flattext::kFieldCount)
        return;
    const flattext::Field& f = flat().layout.fields[static_cast<size_t>(row)];
    setEditRange(dialog, kFixedValue, f.minimum, f.maximum, f.value);
    setEditRange(dialog, kByteOffset, 0, kByteOffsetMax, f.offset);
    setEditRange(dialog, kValueWidth, 1, 4, f.width);
    CheckRadioButton(dialog, kFixedRadio, kFromFileRadio, f.fixed ? kFixedRadio : kFromFileRadio);
    const bool sizeOfImage = run.forImage && (row == flattext::kWidthRow || row == flattext::kHeightRow);
    enable(dialog, kFixedValue, f.fixed && !sizeOfImage);
    enable(dialog, kByteOffset, !f.fixed);
    enable(dialog, kValueWidth, !f.fixed);
    if (f.control)
        enable(dialog, f.control, f.fixed != 0);
}

void fillLineLengthList(HWND dialog)
{
    const flattext::Layout& layout = flat().layout;
    SendDlgItemMessage(dialog, kRowLengthList, CB_RESETCONTENT, 0, 0);
    for (const std::string& formula :
        flattext::rowLengthFormulas(layout.classIndex, layout.fields[flattext::kBitsRow].value))
        SendDlgItemMessage(dialog, kRowLengthList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(formula.c_str()));
    SendDlgItemMessage(dialog, kRowLengthList, CB_SETCURSEL, 0, 0);
}

std::string selectedFormula(HWND dialog)
{
    const LRESULT at = SendDlgItemMessage(dialog, kRowLengthList, CB_GETCURSEL, 0, 0);
    if (at < 0)
        return {};
    const LRESULT length = SendDlgItemMessage(dialog, kRowLengthList, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0);
    if (length < 0)
        return {};
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    SendDlgItemMessage(
        dialog, kRowLengthList, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

// The descriptor named in the combo box: blanks around it removed, ".des"
// added to a name without "."; empty when blank.
std::string descriptorNameFromCombo(HWND dialog)
{
    std::string name = flattext::trim(itemText(dialog, kDescriptorCombo));
    if (!name.empty() && namePart(name).find('.') == std::string::npos)
        name += ".des";
    return name;
}

// The full path of the descriptor the combo names: a path as it is, a
// name in the descriptor folder.
std::string descriptorPath(HWND dialog)
{
    const std::string name = descriptorNameFromCombo(dialog);
    if (name.empty() || lastSeparator(name) != std::string::npos)
        return name;
    return flat().folder + name;
}

void fillDescriptorCombo(HWND dialog, const std::string& select)
{
    FillComboWithFiles(dialog, kDescriptorCombo, flat().folder.c_str(), "*.des", select.c_str(), FALSE);
    if (SendDlgItemMessage(dialog, kDescriptorCombo, CB_GETCURSEL, 0, 0) < 0)
        SetDlgItemText(dialog, kDescriptorCombo, select.c_str());
}

// ---- Files

// The current layout as a block in `path`, after the file's old content
// when appending (a file that cannot be read is begun anew).  0, or the
// errno of the failure; the old file stays whole when the write fails.
int writeDescriptor(HWND dialog, const std::string& path, bool append)
{
    std::string text;
    // A file that is there but cannot be read (a folder, a device, too
    // large) is not replaced: only a missing one is begun anew.
    if (append)
        if (const int err = vtbase::readRegularFile(path, text, kLargestDescriptorFile); err && err != ENOENT)
            return err;
    if (text.empty())
        text = flattext::kHeaderLine;
    else if (text.back() != '\n')
        text += "\r\n"; // a last line without an end would swallow the new block's first line
    text += flattext::descriptorBlock(flat().layout, selectedFormula(dialog));
    vtbase::SafeFile out;
    if (const int err = out.open(path, {.followLink = true}))
        return err;
    out.write(text);
    return out.commit();
}

// Writes and tells the user when it could not: true when written.
bool writeDescriptorFile(HWND dialog, const std::string& path, bool append)
{
    if (const int err = writeDescriptor(dialog, path, append)) {
        warn(dialog, "The descriptor file " + path + " cannot be written: " + reasonOf(err) + ". Nothing was written.");
        return false;
    }
    return true;
}

// The options text of a descriptor file; false with `error` in words when
// it cannot be read or is damaged.
bool optionsOf(const std::string& path, flattext::Options& options, std::string& error)
{
    std::string text;
    if (const int err = vtbase::readRegularFile(path, text, kLargestDescriptorFile)) {
        options = {};
        error = vtbase::fileReadFailure("The descriptor file", path, err, kLargestDescriptorFile) + ".";
        return false;
    }
    options = flattext::optionsFromDescriptor(text);
    if (!options.error.empty()) {
        error = "The descriptor file " + path + " is damaged, " + options.error + ".";
        return false;
    }
    return true;
}

// The common Open (save false) or Save As dialog for descriptor files.
bool browseDescriptorFile(HWND dialog, std::string& path, bool save)
{
    char file[MAX_PATH] = {};
    std::string filter = std::string(kFilterName) + "(*.des)";
    filter.push_back('\0');
    filter += "*.des";
    filter.push_back('\0');
    filter.push_back('\0');
    const std::string folder = flat().folder;
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = save ? kSaveTitle : kUseTitle;
    ofn.lpstrDefExt = "des";
    ofn.Flags = OFN_DONTADDTORECENT | OFN_EXPLORER | OFN_PATHMUSTEXIST;
    if (save)
        ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!chosen)
        return false;
    path = file;
    return true;
}

// ---- Registry and INI file

bool fitsIniName(const std::string& name)
{
    return name.find_first_of("[]=") == std::string::npos;
}

// An extension becomes the pattern "*.EXT" that the dialogs' filters list.
bool isPlainExtension(const std::string& extension)
{
    for (char c : extension)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The INI lines of a new flat format: its section in one write, then the
// FORMATS line that makes the program read it, so that a failure between
// the two leaves a section that nothing names.  Each write replaces the
// file through a temporary file.
bool writeFormatToIni(HWND dialog, const std::string& display, const std::string& extension, const std::string& options,
    const std::string& descriptor)
{
    const std::string ini = iniPath();
    std::string section;
    for (const std::string& line : {std::string("LibraryName=") + kFlatModule, "Ext=*." + extension,
             "Options=" + options, "Descriptor=" + descriptor}) {
        section += line;
        section.push_back('\0');
    }
    section.push_back('\0');
    if (!ini.empty() && WritePrivateProfileSection(display.c_str(), section.c_str(), ini.c_str())) {
        if (WritePrivateProfileString("FORMATS", display.c_str(), kFlatModule, ini.c_str()))
            return true;
        WritePrivateProfileString(display.c_str(), nullptr, nullptr, ini.c_str());
    }
    warn(dialog,
        "The new format " + display + " cannot be added to the settings file " + (ini.empty() ? "(none)" : ini)
            + ". Nothing was changed.");
    return false;
}

template<size_t N> void copyText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

bool modified(HWND dialog, int id, const std::string& initial)
{
    return SendDlgItemMessage(dialog, id, EM_GETMODIFY, 0, 0) != 0 || itemText(dialog, id) != initial;
}

// Name, extension and descriptor applied to the registry: -1 when
// something is missing or cannot be written (the dialog stays open), else
// 1 when the name or extension was edited and 0 otherwise.
int applyFlatDefinition(HWND dialog, const DialogRun& run)
{
    const bool nameEdited = modified(dialog, kNameEdit, run.initialName);
    const bool extensionEdited = modified(dialog, kExtensionEdit, run.initialExtension);
    if (!nameEdited && !extensionEdited && !run.descriptorChanged)
        return 0;
    const std::string name = flattext::trim(itemText(dialog, kNameEdit, kNameLimit).substr(0, kNameUsed));
    const std::string extension = upper(flattext::trim(itemText(dialog, kExtensionEdit, kExtensionLimit)));
    const std::string descriptor = descriptorPath(dialog);
    if (name.empty() || extension.empty() || descriptor.empty()) {
        warn(dialog, kNothingChosenText);
        return -1;
    }
    if (!fitsIniName(name)) {
        warn(dialog, kBadNameText);
        return -1;
    }
    if (!isPlainExtension(extension)) {
        warn(dialog, kBadExtensionText);
        return -1;
    }
    flattext::Options options;
    std::string error;
    if (!optionsOf(descriptor, options, error)) {
        warn(dialog, error);
        return -1;
    }
    LONG words[8] = {};
    for (size_t i = 0; i < 8; ++i)
        words[i] = static_cast<LONG>(options.words[i]);
    const std::string display = name + " (" + extension + ")";
    const int existing = stdfile::formatIndexFromExt(extension.c_str());
    if (existing < 0) {
        if (!writeFormatToIni(dialog, display, extension, options.text(), descriptor))
            return -1;
        FileFormatEntry row {};
        copyText(row.Module, kFlatModule);
        copyText(row.DisplayName, display);
        copyText(row.Pattern, "*." + extension);
        std::memcpy(row.Options, words, sizeof row.Options);
        copyText(row.Descriptor, descriptor);
        row.HandlerFlags = FF_DESCRIPTOR;
        if (!stdfile::appendFormatEntry(row))
            return 0;
    } else {
        stdfile::setFilePreference(mainWindow(), "FlatFileDescriptor", descriptor);
        stdfile::setFilePreference(mainWindow(), "FlatFileOptions", options.text());
        stdfile::setFormatDescriptor(existing, descriptor, words);
    }
    return nameEdited || extensionEdited ? 1 : 0;
}

// ---- Dialog 150

INT_PTR CALLBACK saveDescFormatProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        CenterDlgBox(dialog, GetParent(dialog));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(dialog, IDOK);
            return TRUE;
        case kAppendAnswer:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

// ---- Dialog 600

// The layout of the image about to be saved: its size and its class.
void takeImageLayout()
{
    flattext::Layout& layout = flat().layout;
    if (const LONG* rect = stdfile::lastSaveRect()) {
        layout.fields[flattext::kWidthRow].value = rect[2] - rect[0] + 1;
        layout.fields[flattext::kHeightRow].value = rect[3] - rect[1] + 1;
    }
    LONG type = -1;
    if (const HWND main = mainWindow(); main && IsWindow(main)) {
        const LRESULT image = SendMessage(main, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0);
        if (image >= 0 && image <= 0x7FFFFFFF)
            CorImgControl(static_cast<CORIMG>(image), COR_CTL_TYPE, 0, 0, &type);
    }
    struct ClassOfType {
        LONG type;
        int classIndex;
        int bits;
    };
    constexpr ClassOfType kTypes[] = {
        {0, flattext::kBilevel, 1},
        {2, flattext::kPalette, 8},
        {3, flattext::kRgb, 8},
        {8, flattext::kRgb, 12},
        {9, flattext::kRgb, 16},
        {4, flattext::kGrey, 12},
        {5, flattext::kGrey, 32},
        {6, flattext::kGrey, 16},
    };
    layout.classIndex = flattext::kGrey;
    layout.fields[flattext::kBitsRow].value = 8;
    for (const ClassOfType& t : kTypes)
        if (t.type == type) {
            layout.classIndex = t.classIndex;
            layout.fields[flattext::kBitsRow].value = t.bits;
        }
}

void initFlatDialog(HWND dialog, DialogRun& run)
{
    FlatState& state = flat();
    if (run.forImage)
        takeImageLayout();
    SendDlgItemMessage(dialog, kExtensionEdit, EM_LIMITTEXT, kExtensionLimit, 0);
    SendDlgItemMessage(dialog, kNameEdit, EM_LIMITTEXT, kNameLimit, 0);

    const FileFormatEntry* entry = stdfile::formatEntry(run.row);
    const std::string descriptor = entry ? std::string(entry->Descriptor, strnlen(entry->Descriptor, 260)) : "";
    state.folder = folderPart(descriptor);
    if (state.folder.empty())
        state.folder = iniFolder();
    fillDescriptorCombo(dialog, namePart(descriptor));

    if (entry) {
        std::string name(entry->DisplayName, strnlen(entry->DisplayName, sizeof entry->DisplayName));
        if (const size_t paren = name.find_last_of('('); paren != std::string::npos)
            name.erase(paren);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        run.initialName = name;
        run.initialExtension = stdfile::extensionOf(*entry);
    }
    SetDlgItemText(dialog, kNameEdit, run.initialName.c_str());
    SetDlgItemText(dialog, kExtensionEdit, run.initialExtension.c_str());

    const flattext::Layout& layout = state.layout;
    setEditRange(dialog, kBitsEdit, 1, 32, layout.fields[flattext::kBitsRow].value);
    enable(dialog, kBitsEdit, layout.classIndex == flattext::kGrey);
    CheckRadioButton(dialog, kIntel, kMotorola, layout.intel ? kIntel : kMotorola);
    for (int c = 0; c < flattext::kClassCount; ++c)
        SendDlgItemMessage(dialog, kClassList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(flattext::className(c)));
    SendDlgItemMessage(dialog, kClassList, LB_SETCURSEL, static_cast<WPARAM>(layout.classIndex), 0);
    for (int f = 0; f < flattext::kListedFields; ++f)
        SendDlgItemMessage(
            dialog, kFieldList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(layout.fields[static_cast<size_t>(f)].label));
    SendDlgItemMessage(dialog, kFieldList, LB_SETCURSEL, 0, 0);
    showFlatField(dialog, run);
    fillLineLengthList(dialog);

    CenterDlgBox(dialog, GetParent(dialog));
    GetWindowRect(dialog, &run.full);
    RECT frame {};
    GetWindowRect(GetDlgItem(dialog, kNewFrame), &frame);
    const int shrunk = static_cast<int>(frame.top - run.full.top) - kShrinkMargin;
    if (shrunk > 0)
        SetWindowPos(
            dialog, nullptr, 0, 0, run.full.right - run.full.left, shrunk, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    state.pending = false;
}

// Save...: writes the layout to a descriptor file the user names, and lists
// that file; false when nothing was written.
bool saveBlock(HWND dialog, DialogRun& run)
{
    std::string path;
    if (!browseDescriptorFile(dialog, path, true) || !writeDescriptorFile(dialog, path, false))
        return false;
    flat().folder = folderPart(path);
    fillDescriptorCombo(dialog, namePart(path));
    flat().pending = false;
    run.descriptorChanged = true;
    return true;
}

// Append: adds the layout to the chosen descriptor file; the file's path, or
// the empty text when nothing was written.
std::string appendBlock(HWND dialog, DialogRun& run)
{
    const std::string path = descriptorPath(dialog);
    if (path.empty()) {
        warn(dialog, kNothingChosenText);
        return {};
    }
    if (!writeDescriptorFile(dialog, path, true))
        return {};
    flat().pending = false;
    run.descriptorChanged = true;
    return path;
}

// OK: a layout not written yet is saved, appended or left first.
void onOk(HWND dialog, DialogRun& run)
{
    if (flat().pending) {
        const INT_PTR answer = DialogBoxIndirectParam(nullptr, &kUnsavedTemplate, dialog, &saveDescFormatProc, 0);
        if (answer == IDOK && !saveBlock(dialog, run))
            return;
        if (answer == IDCANCEL && appendBlock(dialog, run).empty())
            return;
    }
    if (applyFlatDefinition(dialog, run) != -1)
        EndDialog(dialog, IDOK);
}

void onBitsChanged(HWND dialog)
{
    flattext::Layout& layout = flat().layout;
    flattext::Field& row = layout.fields[static_cast<size_t>(fieldOfControl(kBitsEdit))];
    int bits = static_cast<int>(numberIn(dialog, kBitsEdit));
    // Only grey layouts have a choice of depth: the edit is off for the others.
    if (layout.classIndex == flattext::kGrey) {
        const int snapped = flattext::snapGreyBits(bits, row.value);
        if (snapped != bits) {
            setNumber(dialog, kBitsEdit, snapped);
            bits = static_cast<int>(numberIn(dialog, kBitsEdit));
        }
    }
    row.value = bits;
    fillLineLengthList(dialog);
}

void onClassChanged(HWND dialog)
{
    flattext::Layout& layout = flat().layout;
    const LRESULT chosen = SendDlgItemMessage(dialog, kClassList, LB_GETCURSEL, 0, 0);
    if (chosen < 0 || chosen >= flattext::kClassCount)
        return;
    layout.classIndex = static_cast<int>(chosen);
    layout.fields[flattext::kBitsRow].value = flattext::classDefaultBits(layout.classIndex);
    setNumber(dialog, kBitsEdit, layout.fields[flattext::kBitsRow].value);
    enable(dialog, kBitsEdit, layout.classIndex == flattext::kGrey);
    fillLineLengthList(dialog);
}

void onFieldEdit(HWND dialog, int id)
{
    const int row = selectedField(dialog);
    if (row < 0 || row >= flattext::kFieldCount)
        return;
    flattext::Field& f = flat().layout.fields[static_cast<size_t>(row)];
    const int value = static_cast<int>(numberIn(dialog, id));
    if (id == kFixedValue) {
        f.value = value;
        if (f.control && GetDlgItem(dialog, f.control))
            setNumber(dialog, f.control, value);
    } else if (id == kByteOffset) {
        f.offset = value;
    } else {
        const int width = flattext::stepValueWidth(value, f.width);
        if (width != value)
            setNumber(dialog, kValueWidth, width);
        f.width = static_cast<int16_t>(width);
    }
}

void onNewDefinition(HWND dialog, const DialogRun& run)
{
    SetWindowPos(dialog, nullptr, 0, 0, run.full.right - run.full.left, run.full.bottom - run.full.top,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendDlgItemMessage(dialog, kDescriptorCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemText(dialog, kDescriptorCombo, "");
    enable(dialog, kNewDefinition, false);
    flat().pending = true;
}

void onBrowse(HWND dialog, DialogRun& run)
{
    std::string path;
    if (!browseDescriptorFile(dialog, path, false))
        return;
    run.descriptorChanged = true;
    flat().folder = folderPart(path);
    fillDescriptorCombo(dialog, namePart(path));
    if (run.forImage)
        SetDlgItemText(dialog, kDescriptorCombo, namePart(path).c_str());
}

void onAppendBlock(HWND dialog, DialogRun& run)
{
    const std::string path = appendBlock(dialog, run);
    if (!path.empty())
        fillDescriptorCombo(dialog, namePart(path));
}

bool isNumberDone(WORD code)
{
    return code == KSN_SPINRELEASED || code == KSN_EDITEND;
}

INT_PTR CALLBACK dlgFlatDescriptor(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* run = reinterpret_cast<DialogRun*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
    if (message == WM_INITDIALOG) {
        run = reinterpret_cast<DialogRun*>(lParam);
        SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
        initFlatDialog(dialog, *run);
        return TRUE;
    }
    if (message != WM_COMMAND || !run)
        return FALSE;
    const WORD id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case IDOK:
        onOk(dialog, *run);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case kBitsEdit:
        if (isNumberDone(code))
            onBitsChanged(dialog);
        return TRUE;
    case kClassList:
        if (code == LBN_SELCHANGE)
            onClassChanged(dialog);
        return TRUE;
    case kIntel:
    case kMotorola:
        if (code == BN_CLICKED)
            flat().layout.intel = id == kIntel;
        return TRUE;
    case kNewDefinition:
        onNewDefinition(dialog, *run);
        return TRUE;
    case kFieldList:
        if (code == LBN_SELCHANGE)
            showFlatField(dialog, *run);
        return TRUE;
    case kFixedRadio:
    case kFromFileRadio:
        if (code == BN_CLICKED) {
            const int row = selectedField(dialog);
            if (row >= 0 && row < flattext::kFieldCount)
                flat().layout.fields[static_cast<size_t>(row)].fixed = id == kFixedRadio ? 1 : 0;
            showFlatField(dialog, *run);
        }
        return TRUE;
    case kFixedValue:
    case kByteOffset:
    case kValueWidth:
        if (isNumberDone(code))
            onFieldEdit(dialog, id);
        return TRUE;
    case kAppendBlock:
        onAppendBlock(dialog, *run);
        return TRUE;
    case kSaveBlock:
        saveBlock(dialog, *run);
        return TRUE;
    case kBrowse:
        onBrowse(dialog, *run);
        return TRUE;
    case kDescriptorCombo:
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)
            run->descriptorChanged = true;
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Test entries

void resetFlatState()
{
    flat() = FlatState {};
}

std::string optionsOfFile(const std::string& path, std::string* error)
{
    flattext::Options options;
    std::string why;
    const bool sound = optionsOf(path, options, why);
    if (error)
        *error = why;
    return sound ? options.text() : std::string();
}

} // namespace

namespace stdfile {

int flatDescriptorDialog(HWND owner, int row, bool forImage)
{
    DialogRun run;
    run.row = row;
    run.forImage = forImage;
    LoadKSEdit(); // the numeric edits' class, also where no program registered it
    const INT_PTR answer
        = DialogBoxIndirectParam(nullptr, &kFlatTemplate, owner, &dlgFlatDescriptor, reinterpret_cast<LPARAM>(&run));
    return answer == IDOK ? IDOK : 0;
}

} // namespace stdfile

namespace {
const stdfile::FlatDescriptorTestEntries kTestEntries
    = {&stdfile::flatDescriptorDialog, &resetFlatState, &optionsOfFile};
} // namespace

VT_EXPORT const stdfile::FlatDescriptorTestEntries* FlatDescriptorTestEntries(void)
{
    return &kTestEntries;
}
