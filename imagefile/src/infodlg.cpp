// The image information dialog (152): what a file chosen in an open dialog
// holds (read only), or the texts, resolution and range of an image in
// memory, whose changes are set on the image and recorded so that a macro
// replays them.
#include "docio_internal.h"
#include "filedialogs.h"
#include "infocalc.h"
#include "formats.h"

#include "ksedit.h"
#include "vtfile32_docio.h"
#include "vtimg/exportguard.h"
#include "vtsys/winctrl.h"
#include "vtutil/datafile.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// ---- Dialog 152
constexpr int kDlgImageInfo = 152;
constexpr int kFileName = 137, kFormat = 127, kBits = 128, kResX = 129, kResY = 130, kResUnit = 126, kSizeUnit = 118,
              kWidth = 131, kHeight = 132, kWidthUnits = 134, kHeightUnits = 135, kBytes = 133, kFrames = 390,
              kRangeMin = 225, kRangeMax = 207, kTitle = 110, kArtist = 102, kDate = 109, kComment = 136;

// initDialog picks one pair of labels by the unit in use; the template starts with the inch pair.
constexpr const char* kDotsPerInch = "Dots per inch:";
constexpr const char* kInches = "Inches:";
constexpr const char* kDotsPerCentimetre = "Dots per cm:";
constexpr const char* kCentimetres = "Centimetres:";
constexpr double kRangeLimit = 1e11;

constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
// SS_NOPREFIX matters for the file name: without it an "&" in the name would vanish and underline
// the next letter.
constexpr DWORD kValue = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kNumber = WS_VISIBLE | SS_RIGHT | SS_NOPREFIX;
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kRealEdit = WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_CAPTION(4);

// Items with empty text are filled in by initDialog through their ids; those with IDC_STATIC are
// fixed labels that no code addresses.
const VtDlgItem kInfoItems[] = {
    {IDC_STATIC, "STATIC", "File:", kLabel, 0, 7, 8, 40, 9},
    {kFileName, "STATIC", "", kValue, 0, 52, 8, 200, 9},
    {IDC_STATIC, "STATIC", "Format:", kLabel, 0, 7, 21, 40, 9},
    {kFormat, "STATIC", "", kValue, 0, 52, 21, 90, 9},
    {IDC_STATIC, "STATIC", "Bits per pixel:", kLabel, 0, 150, 21, 60, 9},
    {kBits, "STATIC", "", kNumber, 0, 212, 21, 40, 9},
    {IDC_STATIC, "STATIC", "Horizontal", kNumber, 0, 90, 37, 60, 9},
    {IDC_STATIC, "STATIC", "Vertical", kNumber, 0, 170, 37, 60, 9},
    {IDC_STATIC, "STATIC", "Pixels:", kLabel, 0, 7, 50, 80, 9},
    {kWidth, "STATIC", "", kNumber, 0, 90, 50, 60, 9},
    {kHeight, "STATIC", "", kNumber, 0, 170, 50, 60, 9},
    {kSizeUnit, "STATIC", kInches, kLabel, 0, 7, 63, 80, 9},
    {kWidthUnits, "STATIC", "", kNumber, 0, 90, 63, 60, 9},
    {kHeightUnits, "STATIC", "", kNumber, 0, 170, 63, 60, 9},
    {kResUnit, "STATIC", kDotsPerInch, kLabel, 0, 7, 78, 80, 9},
    {kResX, "EDIT", "", kEdit | ES_RIGHT, 0, 90, 76, 60, 12},
    {kResY, "EDIT", "", kEdit | ES_RIGHT, 0, 170, 76, 60, 12},
    {IDC_STATIC, "STATIC", "Bytes:", kLabel, 0, 7, 95, 80, 9},
    {kBytes, "STATIC", "", kNumber, 0, 90, 95, 60, 9},
    {IDC_STATIC, "STATIC", "Frames:", kLabel, 0, 7, 108, 80, 9},
    {kFrames, "STATIC", "", kNumber, 0, 90, 108, 60, 9},
    {kRangeMin, KSEDIT_CLASS, "Minimum", kRealEdit, 0, 52, 124, 96, 13},
    {IDC_STATIC, "STATIC", "Range:", kLabel, 0, 7, 126, 42, 9},
    {kRangeMax, KSEDIT_CLASS, "Maximum", kRealEdit, 0, 156, 124, 96, 13},
    {IDC_STATIC, "STATIC", "Title:", kLabel, 0, 7, 146, 50, 9},
    {kTitle, "EDIT", "", kEdit, 0, 60, 144, 192, 12},
    {IDC_STATIC, "STATIC", "Artist:", kLabel, 0, 7, 162, 50, 9},
    {kArtist, "EDIT", "", kEdit, 0, 60, 160, 192, 12},
    {IDC_STATIC, "STATIC", "Date:", kLabel, 0, 7, 178, 50, 9},
    {kDate, "EDIT", "", kEdit, 0, 60, 176, 192, 12},
    {IDC_STATIC, "STATIC", "Description:", kLabel, 0, 7, 194, 50, 9},
    {kComment, "EDIT", "", kEdit | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN, 0, 60, 192, 192, 40},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 146, 240, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 202, 240, 50, 14},
};

const VtDlgTemplate kInfoTemplate
    = {nullptr, kDlgImageInfo, "Image Information", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 260, 262,
        kInfoItems, static_cast<int>(std::size(kInfoItems)), "MS Sans Serif", 8};

// The constructor registers the template while the module's static objects are set up, before a
// dialog can be asked for. The module is found from the template's own address, as in runDialog.
struct TemplateRegistrar {
    TemplateRegistrar() { vtsysRegisterDialogTemplate(vtsysModuleFromAddress(&kInfoTemplate), &kInfoTemplate); }
} g_registrar;

// The dialog's state: one information dialog at a time.
struct InfoDialog {
    ImageInfoRecord edit {};           // the copy being edited
    ImageInfoRecord* caller = nullptr; // receives the copy on OK
    HWND window = nullptr;
    // The unit of edit.resX and edit.resY from initDialog on; showUnitSizes and acceptDialog
    // depend on the two agreeing.
    long factor = info::kInchFactor;
    // Both flags are set by the entry points before each run, because runDialog does not reset
    // them and a value from the previous dialog would remain.
    bool editable = false;
    bool fileMode = false;
};
// The dialog procedure gets its state from here, as runDialog passes no pointer with the dialog.
InfoDialog g_info;

void setText(HWND dialog, int id, const std::string& text)
{
    SetDlgItemText(dialog, id, text.c_str());
}

// Gives an empty text for a control that does not exist or holds nothing.
std::string itemText(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    const int length = item ? GetWindowTextLength(item) : 0;
    // One byte more than the length leaves room for the terminator that GetWindowText writes.
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    if (length > 0)
        GetWindowText(item, text.data(), length + 1);
    // The reported length may exceed what was copied, so the text is cut at its first zero byte.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// A text field of the record, cut to its size without splitting a character.
template<size_t N> void storeText(char (&field)[N], const std::string& text)
{
    // One byte of the field is kept for the terminator: a 64-byte field takes at most 63 bytes of
    // text, and the index cut.size() stays inside it.
    const std::string cut = info::cutUtf8(text, N - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

// The number travels by address, which is valid only during this call, so the message has to be
// sent and not posted.
void setRange(HWND dialog, int id, UINT message, double value)
{
    SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&value));
}

// Stays 0 when the control is missing or does not fill in the value.
double rangeValue(HWND dialog, int id)
{
    double v = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// Expects the record's resolution in the unit shown, not in dots per metre, so it may run only
// after initDialog has converted it. While a resolution field is empty or 0, its size is blank.
void showUnitSizes(HWND dialog)
{
    setText(dialog, kWidthUnits, info::sizeInUnits(g_info.edit.width, g_info.edit.resX));
    setText(dialog, kHeightUnits, info::sizeInUnits(g_info.edit.height, g_info.edit.resY));
}

void initDialog(HWND dialog)
{
    // A reference to the working copy: the conversion of the resolution below changes this record
    // and not the caller's.
    ImageInfoRecord& r = g_info.edit;
    // Without a known vertical resolution the field shows a default that cannot be edited.
    EnableWindow(GetDlgItem(dialog, kResY), r.resYKnown != 0);
    CenterDlgBox(dialog, GetParent(dialog));
    setText(dialog, kFileName, r.fileName ? r.fileName : "");
    SetDlgItemInt(dialog, kWidth, r.width, FALSE);
    SetDlgItemInt(dialog, kHeight, r.height, FALSE);
    const bool inches = stdfile::measureInInches();
    g_info.factor = inches ? info::kInchFactor : info::kCentimetreFactor;
    setText(dialog, kResUnit, inches ? kDotsPerInch : kDotsPerCentimetre);
    setText(dialog, kSizeUnit, inches ? kInches : kCentimetres);
    const info::ClassLine line = info::classLine(r.imageClass);
    setText(dialog, kFormat, line.name);
    SetDlgItemInt(dialog, kBits, static_cast<UINT>(line.bits), FALSE);

    // Each range field bounds the other.
    setRange(dialog, kRangeMin, KSM_SETMIN, -kRangeLimit);
    setRange(dialog, kRangeMin, KSM_SETMAX, kRangeLimit);
    setRange(dialog, kRangeMax, KSM_SETMIN, -kRangeLimit);
    setRange(dialog, kRangeMax, KSM_SETMAX, kRangeLimit);
    // The values go in while both fields still have their full limits; only then does each value
    // become the other field's bound.
    setRange(dialog, kRangeMin, KSM_SETVALUE, r.rangeMin);
    setRange(dialog, kRangeMax, KSM_SETVALUE, r.rangeMax);
    // With a range of 0 to 255 the maximum can now go no lower than 0, and the minimum no higher
    // than 255.
    setRange(dialog, kRangeMax, KSM_SETMIN, r.rangeMin);
    setRange(dialog, kRangeMin, KSM_SETMAX, r.rangeMax);
    // Only a floating point image in memory has a range to edit; for the other classes the default
    // range is shown.
    const bool rangeEditable = r.imageClass == IMC_FLOAT && !g_info.fileMode;
    EnableWindow(GetDlgItem(dialog, kRangeMin), rangeEditable);
    EnableWindow(GetDlgItem(dialog, kRangeMax), rangeEditable);

    // While the dialog runs the record holds the resolution as shown; the
    // edits' change notifications follow it from here on.
    r.resX = info::shownResolution(r.resX, g_info.factor);
    r.resY = info::shownResolution(r.resY, g_info.factor);
    // Setting the text raises EN_CHANGE, so command reads the number back into the record and
    // shows the sizes again. Both resolutions are converted before this, since that handler uses
    // the two together.
    setText(dialog, kResX, std::to_string(r.resX));
    setText(dialog, kResY, std::to_string(r.resY));
    showUnitSizes(dialog);
    setText(dialog, kBytes, info::commaNumber(info::imageBytes(r.width, r.height, line.bits)));

    // The limits hold for what is typed, not for texts set by the program; storeText cuts to the
    // field's bytes again on OK.
    SendDlgItemMessage(dialog, kTitle, EM_LIMITTEXT, info::kShortTextBytes, 0);
    SendDlgItemMessage(dialog, kArtist, EM_LIMITTEXT, info::kShortTextBytes, 0);
    SendDlgItemMessage(dialog, kDate, EM_LIMITTEXT, info::kShortTextBytes, 0);
    SendDlgItemMessage(dialog, kComment, EM_LIMITTEXT, info::kCommentBytes, 0);
    setText(dialog, kTitle, r.title);
    setText(dialog, kArtist, r.artist);
    setText(dialog, kDate, r.date);
    setText(dialog, kComment, r.comment);
    // Frames are counted from 1 on screen, as the image window's title does.
    setText(dialog, kFrames,
        g_info.fileMode ? std::to_string(r.frameCount)
                        : std::to_string(r.currentFrame + 1) + "/" + std::to_string(r.frameCount));
    // The information of a file is read only, so every remaining edit is switched off and OK only
    // closes the dialog.
    if (!g_info.editable)
        for (int id : {kResX, kResY, kTitle, kArtist, kDate, kComment})
            EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// Checks the resolutions, builds the result in a separate record and hands it to the caller in one
// assignment, so a refused OK leaves the caller's record as it was.
void acceptDialog(HWND dialog)
{
    // For a file OK ends like Cancel, with -1 and nothing copied back.
    if (g_info.fileMode) {
        EndDialog(dialog, -1);
        return;
    }
    ImageInfoRecord& r = g_info.edit;
    const long f = g_info.factor;
    // The record already holds the numbers typed, kept up to date by EN_CHANGE, so the fields are
    // not read again. Both the check and the message use the unit shown.
    if (!info::resolutionAcceptable(r.resX, f) || !info::resolutionAcceptable(r.resY, f)) {
        MessageBox(dialog, info::resolutionRangeMessage(f).c_str(),
            stdfile::appCaption(stdfile::libraryWindow(nullptr)).c_str(), MB_OK | MB_ICONEXCLAMATION);
        // The focus goes to the horizontal field if that one is out of range, otherwise to the
        // vertical one; the dialog stays open.
        SetFocus(GetDlgItem(dialog, info::resolutionAcceptable(r.resX, f) ? kResY : kResX));
        return;
    }
    // The copy keeps the unit shown, so that the fields and the copy agree
    // whatever reaches the dialog after this.
    ImageInfoRecord result = r;
    // Back to dots per metre: 300 dots per inch become 11811.
    result.resX = info::dotsPerMetre(r.resX, g_info.factor);
    result.resY = info::dotsPerMetre(r.resY, g_info.factor);
    storeText(result.artist, itemText(dialog, kArtist));
    storeText(result.title, itemText(dialog, kTitle));
    storeText(result.date, itemText(dialog, kDate));
    storeText(result.comment, itemText(dialog, kComment));
    // For other classes the range fields are switched off, and the record keeps the range it came
    // with.
    if (r.imageClass == IMC_FLOAT) {
        result.rangeMin = rangeValue(dialog, kRangeMin);
        result.rangeMax = rangeValue(dialog, kRangeMax);
    }
    if (g_info.caller)
        *g_info.caller = result;
    // Must differ from the -1 of Cancel: ImageInfoFromImgMgr takes 0 as OK.
    EndDialog(dialog, 0);
}

void command(HWND dialog, int id, int code)
{
    switch (id) {
    case IDOK:
        acceptDialog(dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, -1);
        break;
    case kResX:
    case kResY:
        // The notification comes with each change of the text, so the record follows the typing.
        // Values out of range are stored as well, since a number is often too small until its last
        // digit; acceptDialog refuses them.
        if (code == EN_CHANGE) {
            const long value = info::parseDecimal(info::cutUtf8(itemText(dialog, id), 31));
            (id == kResX ? g_info.edit.resX : g_info.edit.resY) = value;
            showUnitSizes(dialog);
        }
        break;
    case kRangeMin:
    case kRangeMax:
        // The bound of the other field moves when an edit or a spin ends, not at each keystroke,
        // where a half-typed number would become the limit.
        if (code == KSN_SPINRELEASED || code == KSN_EDITEND) {
            const double v = rangeValue(dialog, id);
            // A new minimum becomes the lowest value of the maximum field, and the other way
            // round, so the two cannot cross.
            if (id == kRangeMin)
                setRange(dialog, kRangeMax, KSM_SETMIN, v);
            else
                setRange(dialog, kRangeMin, KSM_SETMAX, v);
        }
        break;
    default:
        break;
    }
}

// A text attribute of the image as far as its field holds it.
template<size_t N> void imageTextInto(char (&field)[N], CORIMG image, int code)
{
    storeText(field, stdfile::imageText(image, code));
}

// A text of the open file, only when it fits its field whole.
template<size_t N> void fileTextInto(char (&field)[N], CorFflFile& file, LONG code)
{
    // Asks for the length first. A text of N bytes or more, an empty one or a failed query leaves
    // the field as it was, which is empty after moduleFileInfo has cleared the record.
    LONG length = 0;
    if (CorFflControl(&file, code | CORFFL_CTL_LENGTH, 0, 0, &length) != 0 || length <= 0
        || static_cast<size_t>(length) >= N)
        return;
    char text[N] = {};
    // The text is read into a buffer of its own, so a failed read does not leave half a text in
    // the record. The last byte is set to zero in case the module did not end the text.
    if (CorFflControl(&file, code, 0, static_cast<LONG>(N), text) == 0) {
        text[N - 1] = '\0';
        std::memcpy(field, text, N);
    }
}

// An axis of the file's resolution in dots per inch, or 0 when it has none.
LONG fileDpi(CorFflFile& file, SHORT axis)
{
    LONG dpi = 0;
    return CorFflControl(&file, CORFFL_CTL_RESOLUTION, axis, 0, &dpi) == 0 && dpi > 0 ? dpi : 0;
}

// Compares the three bytes of each of the 256 entries. A palette that cannot be read counts as
// coloured, so the image keeps its class.
bool paletteIsGrey(CorFflFile& file)
{
    BYTE palette[768] = {};
    if (CorFflControl(&file, CORFFL_CTL_PALETTE, 0, 0, palette) != 0)
        return false;
    for (int i = 0; i < 256; ++i)
        if (palette[i * 3] != palette[i * 3 + 1] || palette[i * 3 + 1] != palette[i * 3 + 2])
            return false;
    return true;
}

// Tells the user why no dialog appears; callers return right after it.
void refuse(HWND owner, const std::string& text)
{
    MessageBeep(MB_ICONEXCLAMATION);
    stdfile::showError(owner, text);
}

// The record of a file read through its format module; false after a beep
// and a message.
bool moduleFileInfo(HWND owner, const char* path, const FileFormatEntry& row, ImageInfoRecord& r)
{
    CorFflFile file {};
    file.module = row.Module;
    // Formats that need a descriptor are opened with the one of their table row, the others by
    // path alone.
    const LONG rc = (row.HandlerFlags & FF_DESCRIPTOR) ? CorFflOpenEx(&file, path, CORFFL_READ, row.Descriptor)
                                                       : CorFflOpen(&file, path, CORFFL_READ);
    if (rc != 0) {
        refuse(owner, stdfile::fileLibErrorText(rc, path));
        return false;
    }
    // Declared only after the open has succeeded, so that a file that failed to open is not
    // closed, while every return from here on closes it.
    struct Closer {
        CorFflFile& f;
        ~Closer() { CorFflClose(&f); }
    } closer {file};
    // A negative class stands for a kind of colour image that cannot be opened, so it is refused
    // before the record is touched.
    int cls = stdfile::imageClassFromFileInfo(file);
    if (cls < 0) {
        refuse(owner,
            "Cannot show the information of " + std::string(path) + ": colour images of this kind cannot be opened.");
        return false;
    }
    // A palette of greys is shown as a grey image; both classes have 8 bits, so the byte count
    // stays the same.
    if (cls == IMC_PALETTE && paletteIsGrey(file))
        cls = IMC_GRAY;
    r = ImageInfoRecord {};
    // The record borrows the path and does not copy it, so the path has to outlive the dialog.
    r.fileName = path;
    r.imageClass = cls;
    // The record's sizes are 16-bit: a width of 70000 is shown as 65535, where a plain cast would
    // give 4464.
    r.width = static_cast<WORD>(std::clamp<LONG>(file.width, 0, 0xFFFF));
    r.height = static_cast<WORD>(std::clamp<LONG>(file.height, 0, 0xFFFF));
    constexpr LONG kDefaultDpm = 2953; // 75 dots per inch
    const LONG dpiX = fileDpi(file, 1), dpiY = fileDpi(file, 2);
    r.dpiX = dpiX ? dpiX : 75;
    // From dots per inch to dots per metre without rounding: 72 gives 2834, which shownResolution
    // turns back into 72. A file without a resolution gets 75 dots per inch.
    r.resX = r.resXOrig = dpiX ? static_cast<LONG>(static_cast<long long>(dpiX) * 3937 / 100) : kDefaultDpm;
    r.dpiY = dpiY ? dpiY : 75;
    r.resY = r.resYOrig = dpiY ? static_cast<LONG>(static_cast<long long>(dpiY) * 3937 / 100) : kDefaultDpm;
    // Remembers whether the vertical value is the file's own or the default; initDialog switches
    // the field off for a default.
    r.resYKnown = dpiY ? 1 : 0;
    fileTextInto(r.artist, file, CORFFL_CTL_ARTIST);
    fileTextInto(r.date, file, CORFFL_CTL_DATE);
    fileTextInto(r.comment, file, CORFFL_CTL_DESCRIPTION);
    fileTextInto(r.title, file, CORFFL_CTL_TITLE);
    info::defaultRange(cls, r.rangeMin, r.rangeMax);
    LONG pages = 1;
    // A module that cannot tell the number of images, or gives less than 1, counts as holding one.
    if (CorFflControl(&file, CORFFL_CTL_IMAGE_COUNT, 0, 0, &pages) != 0 || pages < 1)
        pages = 1;
    r.frameCount = pages;
    r.currentFrame = 0;
    return true;
}

// Runs the dialog modally on g_info. The caller sets editable and fileMode first; the record's
// address is kept only for the length of the run.
int runDialog(HWND window, ImageInfoRecord& record)
{
    // The dialog works on this copy, which is why Cancel needs nothing undone.
    g_info.edit = record;
    g_info.caller = &record;
    const HINSTANCE self = vtsysModuleFromAddress(&kInfoTemplate);
    LoadKSEdit(); // the numeric edits' class, also where no program registered it
    // Besides the values given to EndDialog this returns -1 when the dialog cannot be created, so
    // a failure reads as Cancel.
    const INT_PTR answer = DialogBoxIndirectParam(self, &kInfoTemplate, window, SFDlgImageInfoProc, 0);
    g_info.caller = nullptr;
    g_info.window = nullptr;
    return static_cast<int>(answer);
}

// Runs dialog 152 on a copy of the record: 0 after OK, with the result
// copied back; anything else (Cancel, a default answer) leaves it.
int ShowImageInfoDialog(HWND window, ImageInfoRecord& record)
{
    return runDialog(window, record);
}

} // namespace

namespace stdfile {

// Shows the dialog for a file, read only. The record comes from the workspace reader, a built-in
// format reader or the format's module, whichever the table row calls for. The result is 0 on
// every path, so a caller learns nothing from it.
int getSelectedFileInfo(HWND owner, const char* path, int formatIndex)
{
    if (!path || !*path)
        return 0;
    // An index outside the format table means the format is not chosen, and it is found from the
    // file itself.
    if (formatIndex < 0 || formatIndex >= formatCount()) {
        int error = 0;
        formatIndex = formatIndexFromFile(path, &error);
        if (formatIndex < 0) {
            // An error code means the file could not be examined and gets the library's text;
            // without one the format was simply not recognised.
            refuse(owner,
                error ? fileLibErrorText(error, path)
                      : "Cannot show the information of " + std::string(path) + ": its format is not known.");
            return 0;
        }
    }
    const FileFormatEntry& row = *formatEntry(formatIndex);
    ImageInfoRecord record {};
    if ((row.HandlerFlags & FF_READER_MASK) == FF_WORKSPACE) {
        if (!GetWorkspaceFileInfo(owner, path, &record)) {
            MessageBeep(MB_ICONEXCLAMATION);
            return 0;
        }
    } else if (const vtfmt::FormatReaderSet* reader = vtfmt::readerFor(row.HandlerFlags)) {
        record.fileName = path;
        if (!reader->info(owner, path, &record)) {
            refuse(owner, "Cannot show the information of " + std::string(path) + ": the file cannot be read.");
            return 0;
        }
    } else if (!row.Module[0] || !moduleFileInfo(owner, path, row, record)) {
        // moduleFileInfo has already told the user about its own failures, so only a row without a
        // module needs a message here.
        if (!row.Module[0])
            refuse(owner, "Cannot show the information of " + std::string(path) + ".");
        return 0;
    }
    // Both flags must be set before the run, as an earlier dialog on an image leaves them the
    // other way.
    g_info.editable = false;
    g_info.fileMode = true;
    ShowImageInfoDialog(owner, record);
    return 0;
}

} // namespace stdfile

// Handles two messages and leaves the rest to the dialog manager by returning FALSE. TRUE for
// WM_INITDIALOG lets it set the focus to the first control that can take it.
VT_EXPORT INT_PTR CALLBACK SFDlgImageInfoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    g_info.window = dialog;
    switch (message) {
    case WM_INITDIALOG:
        initDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        // The low word is the control's id, the high word its notification code.
        command(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

// Reads the image's attributes into a record, runs the dialog on it, then sets and records what
// changed. Returns 1 after OK, whether anything changed or not, and 0 for an image number that is
// not valid or after Cancel.
VT_EXPORT LONG ImageInfoFromImgMgr(HWND window, LONG image, LONG gallery)
try {
    LONG imageClass = -1;
    // The class query also serves as the test that the image exists.
    if (image < 0 || CorImgControl(image, COR_CTL_TYPE, 0, 0, &imageClass) != 0)
        return 0;
    const HWND main = stdfile::libraryWindow(window);
    ImageInfoRecord r {};
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &r.resX);
    CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &r.resY);
    r.resXOrig = r.resX;
    r.resYOrig = r.resY;
    r.dpiX = DpiFromDpm(r.resX);
    r.dpiY = DpiFromDpm(r.resY);
    // An image in memory has its vertical resolution open to editing.
    r.resYKnown = 1;
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    r.width = size[0];
    r.height = size[1];
    // The record keeps a pointer into this string, so the string must live until the record is no
    // longer used.
    const std::string fileName = stdfile::imageText(image, COR_CTL_FILE_NAME);
    r.fileName = fileName.c_str();
    r.imageClass = imageClass;
    imageTextInto(r.title, image, COR_CTL_TITLE);
    imageTextInto(r.artist, image, COR_CTL_AUTHOR);
    imageTextInto(r.comment, image, COR_CTL_COMMENT);
    // The date as typed into the image, else the date it carries from its
    // file.
    std::string date = stdfile::imageText(image, COR_CTL_DATE);
    FILETIME when {};
    // The file's date is only a fallback, taken when no text was typed and the image really
    // carries a date.
    if (date.empty() && CorImgControl(image, COR_CTL_DATE, 3, 0, &when) == 0 && stdfile::hasDate(when))
        date = stdfile::textFromFileTime(when);
    // Filled in before the values are compared, so a date taken from the file does not count as a
    // change.
    storeText(r.date, date);
    info::defaultRange(imageClass, r.rangeMin, r.rangeMax);
    if (imageClass == IMC_FLOAT) {
        // Starts from the default range; the image's own range replaces it only when the query
        // succeeds.
        double range[2] = {r.rangeMin, r.rangeMax};
        if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0) {
            r.rangeMin = range[0];
            r.rangeMax = range[1];
        }
    }
    CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &r.currentFrame);
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &r.frameCount);

    // The texts are copied into strings, so the values taken before the dialog survive when it
    // overwrites the record.
    const auto valuesOf = [](const ImageInfoRecord& x) {
        return info::Values {x.resX, x.resY, x.title, x.artist, x.date, x.comment, x.rangeMin, x.rangeMax};
    };
    const info::Values before = valuesOf(r);
    g_info.editable = true;
    g_info.fileMode = false;
    // A dialog ended by its default button without a word (nobody at the
    // screen) is an OK that changed nothing.
    const int answer = ShowImageInfoDialog(window, r);
    // 0 comes from acceptDialog, IDOK from a default answer; the latter leaves the record alone,
    // so the comparison below finds no change.
    if (answer != 0 && answer != IDOK)
        return 0;
    const info::Values after = valuesOf(r);
    const std::vector<std::string> statements = info::changeStatements(before, after, imageClass, gallery != 0);
    // With nothing changed the image is neither written to nor marked as modified.
    if (statements.empty())
        return 1;
    // All attributes are set once one has changed, matching the full list of statements that is
    // recorded.
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 1, after.resX, nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 2, after.resY, nullptr);
    CorImgControl(image, COR_CTL_SET_AUTHOR, 0, 0, r.artist);
    CorImgControl(image, COR_CTL_SET_COMMENT, 0, 0, r.comment);
    CorImgControl(image, COR_CTL_SET_TITLE, 0, 0, r.title);
    CorImgControl(image, COR_CTL_SET_DATE, 0, 0, r.date);
    // A date in the form files keep becomes the date a save writes.
    if (stdfile::fileTimeFromText(r.date, when))
        CorImgControl(image, COR_CTL_SET_DATE, 3, 0, &when);
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    // Matches changeStatements, which records a range for this class only.
    if (imageClass == IMC_FLOAT) {
        double range[2] = {after.rangeMin, after.rangeMax};
        CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    }
    // Recorded last, after the image has been changed, in the order in which changeStatements
    // lists them.
    for (const std::string& statement : statements)
        stdfile::recordStatement(main, statement);
    return 1;
}
// Supplies the handlers of the function try block that opens ImageInfoFromImgMgr, so it has to
// follow that function's closing brace directly.
VT_EXPORT_GUARD(0)
