// The File New command: the new image dialog and the blank image it makes.
#include "ui/newimage.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "corimg.h"
#include "ui/imagewin.h"
#include "opxaoi.h"
#include "model/record.h"
#include "model/strings_app.h"
#include "model/toolmod.h"
#include "vtutil32.h"
#include "vtutil/datafile.h"
#include "vtutil/placement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr char kSection[] = "FileNew";
constexpr int kHelpContext = 168;

enum : int {
    IDC_TYPE = 1101,
    IDC_RESOLUTION = 1102,
    IDC_WIDTH = 1103,
    IDC_HEIGHT = 1104,
    IDC_UNIT = 1105,
    IDC_RES_LABEL = 1106,
    IDC_WIDTH_LABEL = 1107,
    IDC_HEIGHT_LABEL = 1108,
    IDC_MEMORY = 1109,
    IDC_FRAMES = 1111,
};

// The dialog's state, shared by the handlers below: committed holds the last accepted settings,
// working the ones being edited, and rewriting is set while the program itself changes a field.
NewImageDialogContext& newImage()
{
    return Ui().newImage;
}

struct TypeRow {
    int type;
    UINT text;
};
// The order of the rows is the order of the type list, and a selection is mapped back through it:
// row 2 gives type 6. The list control must therefore stay unsorted.
constexpr TypeRow kTypeRows[]
    = {{1, 30024}, {4, 30027}, {6, 30029}, {5, 30028}, {2, 30025}, {3, 30026}, {8, 61503}, {9, 61504}};

// The constant's name for the recorded macro statement, indexed by type number. Type 7 and numbers
// outside 0 to 9 give an empty string.
const char* typeConstant(int type)
{
    static const char* const kNames[] = {"IMC_BILEVEL", "IMC_GRAY", "IMC_PALETTE", "IMC_RGB", "IMC_GRAY12", "IMC_FLOAT",
        "IMC_GRAY16", "", "IMC_RGB36", "IMC_RGB48"};
    return type >= 0 && type <= 9 ? kNames[type] : "";
}

// The labels that depend on the unit start out empty here; writeLabels fills them when the dialog
// opens and after each change of unit.
const VtDlgItem kItems[] = {
    {IDC_STATIC, "STATIC", "Image type:", WS_VISIBLE | SS_LEFT, 0, 7, 9, 60, 8},
    {IDC_TYPE, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 70, 7, 110, 100},
    {IDC_STATIC, "STATIC", "Units:", WS_VISIBLE | SS_LEFT, 0, 7, 27, 60, 8},
    {IDC_UNIT, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 70, 25, 110, 60},
    {IDC_RES_LABEL, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 45, 60, 8},
    {IDC_RESOLUTION, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 70, 43, 50, 12},
    {IDC_STATIC, "STATIC", "Width:", WS_VISIBLE | SS_LEFT, 0, 7, 63, 60, 8},
    {IDC_WIDTH, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 70, 61, 50, 12},
    {IDC_WIDTH_LABEL, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 124, 63, 40, 8},
    {IDC_STATIC, "STATIC", "Height:", WS_VISIBLE | SS_LEFT, 0, 7, 81, 60, 8},
    {IDC_HEIGHT, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 70, 79, 50, 12},
    {IDC_HEIGHT_LABEL, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 124, 81, 40, 8},
    {IDC_STATIC, "STATIC", "Frames:", WS_VISIBLE | SS_LEFT, 0, 7, 99, 60, 8},
    {IDC_FRAMES, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 70, 97, 50, 12},
    {IDC_STATIC, "STATIC", "Memory:", WS_VISIBLE | SS_LEFT, 0, 7, 117, 60, 8},
    {IDC_MEMORY, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 70, 117, 110, 8},
    {IDOK, "BUTTON", "Create", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 190, 7, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 190, 25, 50, 14},
};
const VtDlgTemplate kTemplate
    = {nullptr, DLG_NEW_IMAGE, "Create New Image", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 248, 136,
        kItems, static_cast<int>(std::size(kItems)), "MS Sans Serif", 8};

// The numbers passed along are the fallbacks: 320 by 200 pixels, 300 dots per inch, one frame. A
// stored frame count of 0 is raised to 1, the least that onFrames accepts as well.
void loadSettings(NewImageSettings& s)
{
    s = NewImageSettings {};
    HKEY root = OpenRootKey(GetMainWindow(), 1, KEY_READ);
    s.type = GetRegistryInt(kSection, "Class", 1, root);
    s.width = static_cast<uint32_t>(GetRegistryInt(kSection, "Width", 320, root));
    s.height = static_cast<uint32_t>(GetRegistryInt(kSection, "Height", 200, root));
    s.resolution = static_cast<uint16_t>(GetRegistryInt(kSection, "Resolution", 300, root));
    s.unit = GetRegistryInt(kSection, "Unit", 2, root);
    s.frames = static_cast<uint32_t>(GetRegistryInt(kSection, "NumberOfFrames", 1, root));
    if (s.frames == 0)
        s.frames = 1;
    if (root)
        CloseRootKey(root);
}

// If the key cannot be opened, the settings are just not remembered; the image is still made from
// them.
void saveSettings(const NewImageSettings& s)
{
    HKEY root = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS);
    if (!root)
        return;
    SetRegistryInt(kSection, "Class", s.type, root);
    SetRegistryInt(kSection, "Width", static_cast<LONG>(s.width), root);
    SetRegistryInt(kSection, "Height", static_cast<LONG>(s.height), root);
    SetRegistryInt(kSection, "Resolution", s.resolution, root);
    SetRegistryInt(kSection, "Unit", s.unit, root);
    SetRegistryInt(kSection, "NumberOfFrames", static_cast<LONG>(s.frames), root);
    CloseRootKey(root);
}

// Changing an edit control's text sends EN_CHANGE to newImageProc before SetDlgItemText returns,
// and the flag makes the procedure pass it over. Otherwise a length rounded for display would be
// read back over the exact pixel count. The flag is no counter: it is false once this returns.
void setField(HWND dialog, int id, const char* text)
{
    newImage().rewriting = true;
    SetDlgItemText(dialog, id, text);
    newImage().rewriting = false;
}

std::string fieldText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Nine digits at most, so the largest value is 999999999 and atol cannot overflow a 32-bit long.
// Empty text, signs, blanks and decimal points are turned down.
bool isUnsigned(const std::string& s)
{
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The resolution is kept in dots per inch whatever the unit. Unit 0 shows dots per centimetre: 300
// dots per inch are about 11811 per metre, and the integer division shows 118.
int shownResolution(const NewImageSettings& s)
{
    return s.unit == 0 ? DpmFromDpi(s.resolution) / 100 : s.resolution;
}

void writeResolution(HWND dialog)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", shownResolution(newImage().working));
    setField(dialog, IDC_RESOLUTION, text);
}

// The converted length is fixed point, the value times 10000. 10050 is shown as 1.0050, where %04d
// keeps the zeros after the point. Unit 2 counts pixels and so shows the whole part alone.
void writeLength(HWND dialog, int id, uint32_t pixels)
{
    const LONG value = PixelToUnitEx(static_cast<LONG>(pixels), newImage().working.resolution, newImage().working.unit);
    char text[32];
    if (newImage().working.unit == 2)
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value / 10000));
    else
        std::snprintf(text, sizeof text, "%ld.%04d", static_cast<long>(value / 10000), static_cast<int>(value % 10000));
    setField(dialog, id, text);
}

// Units 1 and 2 share a resolution label, because shownResolution gives dots per inch for both.
void writeLabels(HWND dialog)
{
    const int unit = newImage().working.unit;
    SetDlgItemText(dialog, IDC_RES_LABEL, LoadText(unit == 0 ? 30042 : 30041));
    const UINT lengthText = unit == 0 ? 30011 : unit == 1 ? 30010 : 30040;
    SetDlgItemText(dialog, IDC_WIDTH_LABEL, LoadText(lengthText));
    SetDlgItemText(dialog, IDC_HEIGHT_LABEL, LoadText(lengthText));
}

// EM_LIMITTEXT restricts what the user types, not what the program sets, so writeLength can still
// show a longer text such as 21.6746.
void limitLengths(HWND dialog, int limit)
{
    SendDlgItemMessage(dialog, IDC_WIDTH, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    SendDlgItemMessage(dialog, IDC_HEIGHT, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

// Everything here depends on the unit and has to be rewritten together. The working values are
// only read.
void rewriteAll(HWND dialog)
{
    writeLabels(dialog);
    writeResolution(dialog);
    writeLength(dialog, IDC_WIDTH, newImage().working.width);
    writeLength(dialog, IDC_HEIGHT, newImage().working.height);
}

void initDialog(HWND dialog)
{
    // Editing works on a copy, so Cancel can leave the committed settings as they were.
    newImage().working = newImage().committed;
    HWND types = GetDlgItem(dialog, IDC_TYPE);
    // A stored type without a row, such as 0, leaves -1, which clears the list's selection; the
    // working type then stays as stored until a row is picked.
    int selected = -1;
    for (int i = 0; i < static_cast<int>(std::size(kTypeRows)); ++i) {
        SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(kTypeRows[i].text)));
        if (kTypeRows[i].type == newImage().working.type)
            selected = i;
    }
    SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    HWND units = GetDlgItem(dialog, IDC_UNIT);
    // The unit list has two rows: row 0 is inches or centimetres by the user's default, row 1 is
    // pixels. onUnit maps the rows back by the same rule, so the two must change together.
    SendMessage(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(GetDefaultUnits() == 1 ? 30010 : 30011)));
    SendMessage(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(30040)));
    // A unit of -1 stands for the user's default and has to be settled before rewriteAll converts
    // with it.
    if (newImage().working.unit == -1)
        newImage().working.unit = GetDefaultUnits() == 1 ? 1 : 0;
    SendMessage(units, CB_SETCURSEL, newImage().working.unit == 2 ? 1 : 0, 0);
    SendDlgItemMessage(dialog, IDC_RESOLUTION, EM_LIMITTEXT, 5, 0);
    if (newImage().working.unit == 2)
        limitLengths(dialog, 5);
    rewriteAll(dialog);
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(newImage().working.frames));
    setField(dialog, IDC_FRAMES, text);
    // This also decides whether Create is enabled, so it has to run once before the user has
    // changed anything.
    ShowNewImageMemory(dialog);
    CenterDlgBox(dialog, GetMainWindow());
    RestoreWindowPlacement(dialog, GetMainWindow(), kSection, "WinPos");
}

// Runs on each edit of the field. Empty text is taken as a value still being typed and leaves the
// working resolution alone; text that is not all digits is replaced by the last good value.
void onResolution(HWND dialog)
{
    const std::string text = fieldText(dialog, IDC_RESOLUTION);
    if (text.empty())
        return;
    if (!isUnsigned(text)) {
        MessageBeep(0);
        writeResolution(dialog);
        return;
    }
    long value = std::atol(text.c_str());
    // Dots per centimetre become dots per metre and then dots per inch: 118 gives 11800, which is
    // about 300.
    if (newImage().working.unit == 0)
        value = DpiFromDpm(static_cast<LONG>(value * 100));
    // The sizes are rescaled from the resolution before this change, also
    // when a zero is replaced by 1 dot per inch.
    const uint32_t old = newImage().working.resolution ? newImage().working.resolution : 1;
    if (value <= 0) {
        MessageBeep(0);
        value = 1;
        newImage().working.resolution = 1;
        writeResolution(dialog);
    }
    // Five typed digits can reach 99999. The cap comes before the value is narrowed to 16 bits,
    // where it would otherwise wrap to a small number that looks valid; onOk still refuses 65535.
    value = std::min<long>(value, 0xFFFF);
    // In inches or centimetres the length stays and the pixels follow: 300 pixels at 300 dots per
    // inch are one inch, and at 600 they become 600. In pixels the count is what the user entered,
    // so it is kept.
    if (newImage().working.unit != 2) {
        newImage().working.width = static_cast<uint16_t>(static_cast<uint32_t>(value) * newImage().working.width / old);
        newImage().working.height
            = static_cast<uint16_t>(static_cast<uint32_t>(value) * newImage().working.height / old);
    }
    newImage().working.resolution = static_cast<uint16_t>(value);
    ShowNewImageMemory(dialog);
}

void onLength(HWND dialog, int id)
{
    const std::string text = fieldText(dialog, id);
    if (text.empty())
        return;
    // A reference into the working settings, so the assignments below store the new width or
    // height directly.
    uint32_t& pixels = id == IDC_WIDTH ? newImage().working.width : newImage().working.height;
    if (!isstrfloat(text.c_str())) {
        MessageBeep(0);
        writeLength(dialog, id, pixels);
        return;
    }
    // A length whose fixed-point value does not fit 32 bits would wrap to a
    // small size; it lies beyond 65535 pixels at any resolution, so it
    // stands as an overflow.
    const size_t digits = std::min(text.find('.'), text.size());
    // Leading zeros do not count as digits of the whole part: in 000214.5 the point is at 6 and
    // the first other digit at 3, which leaves three digits.
    const size_t first = std::min(text.find_first_not_of('0'), digits);
    // The fixed-point value can be at most 2147483647, so 214748 is the first whole part that may
    // not fit. 214747.9999 passes; 214748 and 1000000 are too long. Comparing as text works
    // because both sides have six digits.
    const bool tooLong = digits - first > 6 || (digits - first == 6 && text.compare(first, 6, "214748") >= 0);
    // UINT32_MAX is above 65535, so ShowNewImageMemory shows the overflow text and disables
    // Create.
    if (tooLong)
        pixels = UINT32_MAX;
    else
        pixels = static_cast<uint32_t>(
            UnitToPixelEx(AtoFixed(text.c_str(), 10000), newImage().working.resolution, newImage().working.unit));
    ShowNewImageMemory(dialog);
}

// Zero is refused like text that is no number, and the last good count is put back. An empty field
// is left alone, so the old number can be deleted before a new one is typed.
void onFrames(HWND dialog)
{
    const std::string text = fieldText(dialog, IDC_FRAMES);
    if (text.empty())
        return;
    if (!isUnsigned(text) || std::atol(text.c_str()) == 0) {
        MessageBeep(0);
        char again[16];
        std::snprintf(again, sizeof again, "%lu", static_cast<unsigned long>(newImage().working.frames));
        setField(dialog, IDC_FRAMES, again);
        return;
    }
    newImage().working.frames = static_cast<uint32_t>(std::atol(text.c_str()));
    ShowNewImageMemory(dialog);
}

// Just the display changes: the pixel counts and the resolution stay as they are, so switching the
// unit back and forth adds up no rounding errors. A row other than 1, also when nothing is
// selected, means the user's default measure.
void onUnit(HWND dialog)
{
    const LRESULT row = SendDlgItemMessage(dialog, IDC_UNIT, CB_GETCURSEL, 0, 0);
    newImage().working.unit = row == 1 ? 2 : (GetDefaultUnits() == 1 ? 1 : 0);
    limitLengths(dialog, newImage().working.unit == 2 ? 4 : 5);
    rewriteAll(dialog);
}

bool refuse(HWND dialog, UINT text, int field)
{
    MessageBeep(MB_ICONERROR);
    MessageBox(dialog, LoadText(text), nullptr, MB_OK | MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, field));
    return true;
}

// The edit handlers let values out of range stand while the user types, so the limits are checked
// here: 10 to 9999 dots per inch and 1 to 65535 pixels each way. The first failure keeps the
// dialog open, and committed changes only when all of them pass.
void onOk(HWND dialog)
{
    if (newImage().working.resolution < 10 || newImage().working.resolution > 9999) {
        refuse(dialog, 30074, IDC_RESOLUTION);
        return;
    }
    if (newImage().working.width == 0 || newImage().working.width > 65535) {
        refuse(dialog, 30072, IDC_WIDTH);
        return;
    }
    if (newImage().working.height == 0 || newImage().working.height > 65535) {
        refuse(dialog, 30073, IDC_HEIGHT);
        return;
    }
    newImage().committed = newImage().working;
    SaveWindowPlacement(dialog, GetMainWindow(), kSection, "WinPos");
    EndDialog(dialog, 1);
}

INT_PTR CALLBACK newImageProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        newImage().rewriting = true;
        initDialog(dialog);
        newImage().rewriting = false;
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == IDOK) {
            onOk(dialog);
            return TRUE;
        }
        // Escape and the close box arrive as IDCANCEL too. The window's place is saved, the
        // settings are not.
        if (id == IDCANCEL) {
            SaveWindowPlacement(dialog, GetMainWindow(), kSection, "WinPos");
            EndDialog(dialog, 0);
            return TRUE;
        }
        // Create and Cancel are handled above this test, so they work whatever the flag says;
        // notifications raised by the program's own changes end here.
        if (newImage().rewriting)
            return FALSE;
        if (id == IDC_TYPE && code == CBN_SELCHANGE) {
            const LRESULT row = SendDlgItemMessage(dialog, IDC_TYPE, CB_GETCURSEL, 0, 0);
            if (row >= 0 && row < static_cast<LRESULT>(std::size(kTypeRows)))
                newImage().working.type = kTypeRows[row].type;
            ShowNewImageMemory(dialog);
        } else if (id == IDC_UNIT && code == CBN_SELCHANGE) {
            onUnit(dialog);
        } else if (code == EN_CHANGE) {
            if (id == IDC_RESOLUTION)
                onResolution(dialog);
            else if (id == IDC_WIDTH || id == IDC_HEIGHT)
                onLength(dialog, id);
            else if (id == IDC_FRAMES)
                onFrames(dialog);
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace

// Works out the image's size from the working settings, shows it and enables Create only when it
// fits. Each handler that changes the type, a size, the resolution or the frames calls this
// afterwards.
void ShowNewImageMemory(HWND dialog)
{
    HWND create = GetDlgItem(dialog, IDOK);
    auto overflow = [&] {
        const std::string text = std::string("<") + LoadText(30075) + ">";
        SetDlgItemText(dialog, IDC_MEMORY, text.c_str());
        EnableWindow(create, FALSE);
    };
    // This comes first because the width is passed on as an int, where the UINT32_MAX set by
    // onLength would turn into -1.
    if (newImage().working.width > 65535 || newImage().working.height > 65535) {
        overflow();
        return;
    }
    // A negative line size counts as 0, and row times height is formed in 64 bits so it can be
    // compared with the limit below. A row of 320 bytes, 200 rows and 2 frames give 128000.
    const unsigned long long row = static_cast<unsigned long long>(
        std::max<LONG>(0, CorImgLineBytes(static_cast<int>(newImage().working.width), newImage().working.type)));
    unsigned long long total = row * newImage().working.height;
    if (newImage().working.frames > 1)
        total *= newImage().working.frames;
    // The largest size let through is 4294967295 bytes, which is also the most the DWORD passed to
    // MakeCommaNumber can hold.
    if (total > 0xFFFFFFFFull) {
        overflow();
        return;
    }
    char number[40] = {};
    MakeCommaNumber(number, static_cast<DWORD>(total));
    char text[64];
    std::snprintf(text, sizeof text, "%s bytes", number);
    SetDlgItemText(dialog, IDC_MEMORY, text);
    EnableWindow(create, TRUE);
}

// Answers 1 with the accepted values, and 0 when the dialog was cancelled or could not be shown;
// the outputs are then untouched. A null pointer skips that output.
int RunNewImageDialog(int* width, int* height, int* type, int* resolution, int* frames)
{
    loadSettings(newImage().committed);
    SetHelpContextId(kHelpContext);
    const INT_PTR answer = DialogBoxIndirectParam(AppInstance(), &kTemplate, GetMainWindow(), &newImageProc, 0);
    SetHelpContextId(0);
    if (answer != 1)
        return 0;
    saveSettings(newImage().committed);
    // onOk let through no more than 65535, so the 16-bit casts of width and height lose nothing.
    if (width)
        *width = static_cast<uint16_t>(newImage().committed.width);
    if (height)
        *height = static_cast<uint16_t>(newImage().committed.height);
    if (type)
        *type = newImage().committed.type;
    if (resolution)
        *resolution = newImage().committed.resolution;
    if (frames)
        *frames = static_cast<int>(newImage().committed.frames);
    return 1;
}

// Answers the new image's handle, -1 after Cancel, or the negative result of a failed creation. No
// window is opened here, which leaves the image to the caller.
int CreateNewImage()
{
    int width = 0, height = 0, type = 0, resolution = 0, frames = 1;
    if (RunNewImageDialog(&width, &height, &type, &resolution, &frames) != 1)
        return -1;
    HCURSOR cursor = SetCursorToWait();
    const int image = CorImgCreateEx(width, height, frames, type, 0);
    if (image < 0) {
        ShowAppError(GetMainWindow(), LoadText(IDS_NOT_ENOUGH_MEMORY), GetAppName().c_str());
        SetCursorToNormal(cursor);
        return image;
    }
    // The core keeps resolutions in dots per metre.
    const LONG dpm = DpmFromDpi(resolution);
    CorImgControl(image, COR_CTL_SET_RESOLUTION32, 1, dpm, nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION32, 2, dpm, nullptr);
    // Each frame is opened, filled and closed in turn, so one area at most is open at a time. A
    // frame whose area cannot be opened is passed over, and the rest are still filled.
    for (int f = 0; f < frames; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        if (!area)
            continue;
        FillInst(area, 0xFFFFFF);
        OpxAoiCloseArea(area);
    }
    SetCursorToNormal(cursor);
    // Recorded only once the image exists, and with the resolution in dots per inch, not the dots
    // per metre given to the core: VtWsCreate(320, 200, 300, IMC_GRAY). More than one frame needs
    // the longer form, which also carries the count.
    if (frames == 1)
        RecordStatement(
            "VtWsCreate(%d, %d, %ld, %s)", width, height, static_cast<long>(resolution), typeConstant(type));
    else
        RecordStatement("VtWsCreateEx(%d, %d, %ld, %s, %lu)", width, height, static_cast<long>(resolution),
            typeConstant(type), static_cast<unsigned long>(frames));
    CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
    char empty[1] = {0};
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, empty);
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return image;
}

// Answers null when no image was made; a failed creation has already been reported by then. The
// name is held in a local string so that its pointer stays valid during the call.
HWND NewImageCommand()
{
    const int image = CreateNewImage();
    if (image < 0)
        return nullptr;
    const std::string name = NextUntitledName(nullptr, nullptr);
    return OpenImageWindow(nullptr, image, name.c_str(), 0);
}
