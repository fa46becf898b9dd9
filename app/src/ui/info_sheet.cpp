// The image information sheet: six pages over the active image window, the
// editable description fields and the report page.
#include "ui/info_sheet.h"
#include "requests/imagewin.h"
#include "ui/table_page.h"
#include "ui/dialog_items.h"

#include "appfw/dialog.h"
#include "model/imagetag.h"
#include "model/frame_scope.h"
#include "model/imagewin.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "ui/imagewin.h"
#include "ui/output.h"
#include "ui/prop_editors.h"
#include "vtfile32.h"
#include "vtproto/appmsg.h"

#include <vtsys/winctrl.h>
#include <vtutil/datafile.h>
#include <vtutil/placement.h>
#include <vtutil/settings.h>
#include <vtutil/timeprint.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace info_sheet_detail {

// Settings section shared by the sheet's placement, its last page and the report page's choices.
// Renaming it, or a key under it, would send users who have stored values back to the defaults.
constexpr const char* kSection = "ImageInfo";
constexpr const char* kPlacementKey = "WinPos";
// Size common to the pages. InfoSheet::open derives the tab control, the button row and the sheet
// from these two numbers, so a larger page moves the buttons by itself. The fullest page,
// setItems, ends its 18 rows at 6 + 13 * 18 = 240, which leaves 6 of the height free.
constexpr int kPageWidth = 320, kPageHeight = 246;

// ---- Page layouts ---------------------------------------------------------

// A page's controls, laid out as labelled rows.
class Layout {
public:
    explicit Layout(int labelWidth = 90)
        : m_labelWidth(labelWidth)
    {
    }
    // A label and a read-only value (or an edit when `edit`).
    Layout& row(const char* label, int id, bool edit = false, int width = 150)
    {
        // The value starts on the same m_y as its label. Read-only values and labels sit 2 lower
        // and are 8 high, which centres their text on an edit 12 high in the same row.
        label_(label);
        if (edit)
            m_items.push_back(
                {id, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, valueX(), m_y, width, 12});
        else
            m_items.push_back({id, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, valueX(), m_y + 2, width, 8});
        // The row pitch. Rows start at 6, so row i lies at 6 + 13 * i: 6, 19, 32 and so on.
        // generalItems and setItems repeat the 13 in their own arithmetic, so a new pitch has to
        // be changed there too.
        m_y += 13;
        return *this;
    }
    // Two values side by side after one label (a value and its unit).
    Layout& pair(const char* label, int first, int second, bool firstEdit = false)
    {
        label_(label);
        if (firstEdit)
            m_items.push_back(
                {first, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, valueX(), m_y, 70, 12});
        else
            m_items.push_back({first, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, valueX(), m_y + 2, 70, 8});
        // The second value stands 75 to the right of the first, which is 70 wide, leaving a gap of
        // 5. With the default label width that gives x = 101 and x = 176.
        m_items.push_back({second, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, valueX() + 75, m_y + 2, 70, 8});
        m_y += 13;
        return *this;
    }
    // Adds a control at the coordinates it carries and leaves m_y alone, so the next row is not
    // pushed down. Callers use it for controls that share a row with a value.
    Layout& item(VtDlgItem item)
    {
        m_items.push_back(item);
        return *this;
    }
    Layout& skip(int dy)
    {
        m_y += dy;
        return *this;
    }
    // Where the next row will start. Save it before adding a row to put further controls into that
    // row; after the row has been added it already points one row lower.
    int y() const { return m_y; }
    // Left edge of the value column: the margin of 7, the label width and a gap of 4. That is 101
    // for the default labels and 91 for the 80 wide labels of setItems.
    int valueX() const { return 7 + m_labelWidth + 4; }
    // Hands out the live list, so that generalItems can overwrite the entry just added. The page
    // functions return by value and so copy it before their Layout goes away.
    std::vector<VtDlgItem>& items() { return m_items; }

private:
    void label_(const char* text)
    {
        m_items.push_back({IDC_STATIC, "STATIC", text, WS_VISIBLE | SS_LEFT, 0, 7, m_y + 2, m_labelWidth, 8});
    }
    int m_labelWidth;
    int m_y = 6;
    std::vector<VtDlgItem> m_items;
};

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The resolution pair is the ninth row, at 6 + 13 * 8 = 110. By the time its second value is
// replaced by an edit, y() has moved on to 123, hence the 13 taken off again. The replacement
// works on the last entry of the list, so it must directly follow the call that adds the
// resolution pair.
std::vector<VtDlgItem> generalItems()
{
    Layout l;
    l.row("Name:", IDC_INFO_NAME, true, 190)
        .row("Type:", IDC_INFO_TYPE)
        .row("Frame:", IDC_INFO_FRAMES)
        .row("Date:", IDC_INFO_DATE)
        .row("Frame date:", IDC_INFO_FRAME_DATE)
        .row("Modified:", IDC_INFO_MODIFIED)
        .row("ID:", IDC_INFO_DOC_ID)
        .pair("Width, height (pixels):", IDC_INFO_WIDTH, IDC_INFO_HEIGHT)
        .pair("Resolution x, y (DPI):", IDC_INFO_DPIX, IDC_INFO_DPIY, true);
    // The y resolution is an edit too: the second of the pair.
    l.items().back() = {IDC_INFO_DPIY, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0,
        l.valueX() + 75, l.y() - 13, 70, 12};
    l.pair("Print size (inches):", IDC_INFO_PRINT_WIDTH, IDC_INFO_PRINT_HEIGHT)
        .row("Calibration unit:", IDC_INFO_CAL_UNIT)
        .pair("Calibrated size:", IDC_INFO_CAL_WIDTH, IDC_INFO_CAL_HEIGHT)
        .pair("Stage X:", IDC_INFO_STAGE_X, IDC_INFO_STAGE_X_UNIT)
        .pair("Stage Y:", IDC_INFO_STAGE_Y, IDC_INFO_STAGE_Y_UNIT)
        .pair("Stage Z:", IDC_INFO_STAGE_Z, IDC_INFO_STAGE_Z_UNIT);
    // Never visible and without size: this control only stores the word that fillGeneral reads
    // back as the unit of an image without a spatial calibration.
    l.item({IDC_INFO_PIXELS_LABEL, "STATIC", "pixels", SS_LEFT, 0, 0, 0, 0, 0});
    return l.items();
}

std::vector<VtDlgItem> fileItems()
{
    Layout l;
    l.row("File name:", IDC_INFO_FILE_NAME, false, 190)
        .row("Size:", IDC_INFO_FILE_SIZE)
        .row("Date:", IDC_INFO_FILE_DATE)
        .row("Access:", IDC_INFO_FILE_ACCESS)
        .row("Multiple images:", IDC_INFO_MULTIPLE)
        .row("Image number:", IDC_INFO_IMAGE_NUMBER)
        .row("Format:", IDC_INFO_FORMAT)
        .row("Compression:", IDC_INFO_COMPRESSION)
        .row("Title:", IDC_INFO_TITLE, true, 190)
        .row("Author:", IDC_INFO_AUTHOR, true, 190)
        .row("Copyright:", IDC_INFO_COPYRIGHT_TEXT, true, 190);
    // The comment does not fit the one-line pattern of row(), so its label, its field and its
    // button are placed by hand. None of them advances y(), which is why the three can use the
    // same value.
    l.item({IDC_STATIC, "STATIC", "Comment:", WS_VISIBLE | SS_LEFT, 0, 7, l.y() + 2, 90, 8});
    l.item({IDC_INFO_COMMENT, "EDIT", "",
        WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, l.valueX(), l.y(), 150,
        40});
    l.item({IDC_INFO_COMMENT_EDIT, "BUTTON", "&Edit", kButton, 0, l.valueX() + 155, l.y(), 35, 14});
    return l.items();
}

std::vector<VtDlgItem> imageItems()
{
    Layout l;
    l.row("Type:", IDC_INFO_TYPE)
        .row("Channels:", IDC_INFO_CHANNELS)
        .row("Bits per channel:", IDC_INFO_BITS_CHANNEL)
        .row("Bits per pixel:", IDC_INFO_BITS_PIXEL)
        .row("Bytes per pixel:", IDC_INFO_BYTES_PIXEL)
        .row("Bytes per line:", IDC_INFO_ROW_BYTES)
        .row("Frame memory:", IDC_INFO_FRAME_MEMORY)
        .row("Frames:", IDC_INFO_FRAME_COUNT)
        .row("Total memory:", IDC_INFO_TOTAL_MEMORY)
        .row("Pseudo-colour:", IDC_INFO_PSEUDO);
    // Saved before the row is added, because the two edits and the Auto button below belong on the
    // same row as the read-only values.
    const int y = l.y();
    l.pair("Dynamic range:", IDC_INFO_RANGE_LOW, IDC_INFO_RANGE_HIGH);
    // These edits lie exactly over the read-only range values and start hidden. fillImage shows
    // one pair or the other depending on whether the image is a floating point one, so the two
    // pairs need the same positions.
    l.item({IDC_INFO_FLOAT_LOW, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, l.valueX(), y, 70, 12});
    l.item({IDC_INFO_FLOAT_HIGH, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, l.valueX() + 75, y, 70, 12});
    l.item({IDC_INFO_AUTO, "BUTTON", "&Auto", kButton, 0, l.valueX() + 150, y, 35, 12});
    const int y2 = l.y();
    l.pair("Display range:", IDC_INFO_DISPLAY_LOW, IDC_INFO_DISPLAY_HIGH);
    l.item({IDC_INFO_SET_RANGE, "BUTTON", "&Set...", kButton, 0, l.valueX() + 150, y2, 35, 12});
    const int y3 = l.y();
    l.row("Colour profile:", IDC_INFO_PROFILE);
    l.item({IDC_INFO_PROFILE_CHANGE, "BUTTON", "&Change...", kButton, 0, l.valueX() + 150, y3, 40, 12});
    return l.items();
}

std::vector<VtDlgItem> calibrationItems()
{
    // The skip(6) separates the spatial rows from the intensity rows: the fifth row starts at 6 +
    // 4 * 13 + 6 = 64 instead of 58.
    Layout l;
    l.row("Spatial calibration:", IDC_INFO_CAL_NAME, false, 190)
        .row("Unit:", IDC_INFO_CAL_UNIT, false, 190)
        .row("Units per pixel:", IDC_INFO_UNITS_PER_PIXEL, false, 190)
        .row("Pixels per unit:", IDC_INFO_PIXELS_PER_UNIT, false, 190)
        .skip(6)
        .row("Intensity calibration:", IDC_INFO_INT_NAME, false, 190)
        .row("Type:", IDC_INFO_INT_TYPE, false, 190);
    return l.items();
}

std::vector<VtDlgItem> setItems()
{
    // The narrower labels make room for the column of "..." buttons. The widest values end at 91 +
    // 190 = 281 and the buttons start at 286.
    Layout l(80);
    l.row("Channel:", IDC_INFO_CHANNEL, false, 110)
        .row("Emission (nm):", IDC_INFO_EMISSION, false, 110)
        .row("Excitation (nm):", IDC_INFO_EXCITATION, false, 110)
        .row("Numerical aperture:", IDC_INFO_APERTURE, false, 110)
        .row("Refractive index:", IDC_INFO_INDEX, false, 110)
        .row("Magnifier:", IDC_INFO_MAGNIFIER, false, 110)
        .row("Stage X:", IDC_INFO_POS_X, false, 110)
        .row("Stage Y:", IDC_INFO_POS_Y, false, 110)
        .row("Stage Z:", IDC_INFO_POS_Z, false, 110)
        .row("Well:", IDC_INFO_WELL, false, 110)
        .row("Capture time:", IDC_INFO_CAPTURE_TIME, false, 110)
        .row("Time point:", IDC_INFO_TIME_POINT, false, 110)
        .row("Capture device:", IDC_INFO_DEVICE, false, 190)
        .pair("Exposure, gain:", IDC_INFO_EXPOSURE, IDC_INFO_GAIN)
        .pair("Offset, gamma:", IDC_INFO_OFFSET, IDC_INFO_GAMMA)
        .pair("Binning X, Y:", IDC_INFO_BIN_X, IDC_INFO_BIN_Y)
        .row("Image set:", IDC_INFO_SET_TITLE, false, 190)
        .row("Location:", IDC_INFO_SET_PLACE, false, 190);
    // The edit buttons beside their rows (row i at 6 + 13 i).
    const struct {
        int id, row;
    } kButtons[] = {{4100, 0}, {4101, 1}, {4103, 2}, {4102, 3}, {4104, 4}, {4111, 5}, {4105, 6}, {4106, 7}, {4107, 8},
        {4108, 9}, {4110, 10}, {4109, 11}, {4112, 12}};
    // The row numbers in the table follow the order of the row() calls above. A row inserted there
    // shifts the ones below it, and their numbers here have to shift as well, or a button would
    // stand beside a value it does not edit. The ids are the ones setPageCommand switches on and
    // must stay within the 4100 to 4112 that InfoPage::onCommand lets through.
    for (const auto& b : kButtons)
        l.item({b.id, "BUTTON", "...", kButton, 0, 7 + 80 + 4 + 195, 6 + 13 * b.row, 16, 12});
    return l.items();
}

std::vector<VtDlgItem> reportItems()
{
    constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    // Automatic radio buttons clear one another within a group. WS_GROUP on the File button starts
    // that group, which keeps the destinations apart from the controls listed before them.
    constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
    return {
        {IDC_RPT_GENERAL, "BUTTON", "&General information", kCheck, 0, 14, 18, 120, 10},
        {IDC_RPT_FILE_SECTION, "BUTTON", "&File information", kCheck, 0, 14, 31, 120, 10},
        {IDC_RPT_IMAGE, "BUTTON", "&Image information", kCheck, 0, 14, 44, 120, 10},
        {IDC_RPT_CALIBRATION, "BUTTON", "&Calibration information", kCheck, 0, 14, 57, 120, 10},
        {IDC_RPT_SET, "BUTTON", "Image &set information", kCheck, 0, 14, 70, 120, 10},
        {IDC_RPT_ALL, "BUTTON", "&All", kButton, 0, 14, 84, 40, 12},
        {IDC_RPT_FILE, "BUTTON", "F&ile", kRadio | WS_GROUP, 0, 160, 18, 120, 10},
        {IDC_RPT_PRINTER, "BUTTON", "&Printer", kRadio, 0, 160, 31, 120, 10},
        {IDC_RPT_CLIPBOARD, "BUTTON", "Clip&board", kRadio, 0, 160, 44, 120, 10},
        {IDC_RPT_PATH, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 110, 230, 8},
        {IDC_RPT_BROWSE, "BUTTON", "&Browse...", kButton, 0, 243, 107, 50, 14},
        {IDC_RPT_OUTPUT, "BUTTON", "&Output", kButton, 0, 243, 130, 50, 14},
        // The frames come last: below the controls they surround.
        {IDC_STATIC, "BUTTON", "Contents", WS_VISIBLE | BS_GROUPBOX, 0, 7, 6, 140, 96},
        {IDC_STATIC, "BUTTON", "Destination", WS_VISIBLE | BS_GROUPBOX, 0, 153, 6, 140, 60},
    };
}

// A page's position in this table is its page number. The same number selects the window in
// SheetState::pages, the case in fillPage and the behaviour in InfoPage, so the order has to agree
// with the INFO_PAGE_ constants.
const PageDef kPageDefs[INFO_PAGE_COUNT] = {
    {236, "General", generalItems},
    {237, "File", fileItems},
    {238, "Image", imageItems},
    {239, "Calibration", calibrationItems},
    {270, "Set and Properties", setItems},
    {260, "Report", reportItems},
};

// ---- The sheet's state for the life of the process --------------------------

class InfoSheet;

// What the sheet, its pages and the free functions share. ShowImageInfoSheet creates the sheet;
// the sheet enters its window and the pages enter theirs as they are initialised. The fill
// functions then find their targets here, and the windows take themselves out again on WM_DESTROY.
// A null window therefore means "not there now", and the refresh functions do nothing in that
// case.
struct SheetState {
    InfoSheet* sheet = nullptr;
    HWND sheetWindow = nullptr;
    std::array<HWND, INFO_PAGE_COUNT> pages {};
    // -1 until the first opening has read the stored page. It outlives the sheet, so a second
    // opening in the same run uses this value and not the settings.
    int lastPage = -1;
    // True while fillPage writes a page's fields. InfoPage::onCommand swallows the page's commands
    // meanwhile, so that the program's own writing is not taken for the user's.
    std::array<bool, INFO_PAGE_COUNT> filling {};
    // Non-null exactly while the comment is being edited. It is a child window of the file page,
    // and it decides whether the edit button opens or keeps, and whether the sheet's close command
    // ends the editor or the sheet.
    HWND commentEditor = nullptr;
};

SheetState& state()
{
    // Built on first use and kept until the process ends, so window messages can reach it at any
    // time without regard to the order of static objects.
    static SheetState s;
    return s;
}

// The active window's view and core image.
struct Active {
    HWND view = nullptr;
    ImageWindowRecord* record = nullptr;
    CORIMG image = -1;
    int frame = 0;
    // Image number 0 is valid, so the test is on the sign. When this is false, record may be null
    // and must not be used, even if view is set.
    explicit operator bool() const { return image >= 0; }
};

// Looks the active image up anew for each fill, edit and export, so nothing here holds on to a
// record or image number after the user has switched windows. The result is false without an
// active window, without a record for it, or while the record has no image.
Active activeImage()
{
    Active a;
    a.view = GetActiveImageWindow();
    a.record = a.view ? GetImageWindowRecord(a.view) : nullptr;
    if (!a.record || a.record->image < 0)
        return a;
    a.image = a.record->image;
    // The frame counts from 0 and stays 0 if the query fails.
    LONG frame = 0;
    if (CorImgControl(a.image, COR_CTL_CURRENT_FRAME, 0, 0, &frame) == 0)
        a.frame = static_cast<int>(frame);
    return a;
}

// Reads one number from an image. The control call answers 0 for success; on any other answer the
// fallback is returned even if the call has written to value.
LONG attr(CORIMG image, int code, LONG param1 = 0, LONG fallback = 0)
{
    LONG value = fallback;
    if (CorImgControl(image, code, param1, 0, &value) != 0)
        return fallback;
    return value;
}

void setText(HWND page, int id, const std::string& text)
{
    SetDlgItemText(page, id, text.c_str());
}

std::string getText(HWND page, int id, int limit = 32752)
{
    // A missing control gives an empty text. Otherwise the buffer has one zero more than the
    // limit, so a text of full length still ends properly.
    HWND item = GetDlgItem(page, id);
    if (!item)
        return {};
    std::vector<char> text(static_cast<size_t>(limit) + 1, 0);
    GetWindowText(item, text.data(), limit + 1);
    return text.data();
}

std::string windowTitle(const Active& a)
{
    char name[IMAGEWIN_TITLE_MAX + 1] = {};
    GetWindowName(a.view, name, sizeof name);
    return name;
}

// ---- Filling the pages -------------------------------------------------------

// What each edit showed when its page was filled: an edit that ends with
// the same text changed nothing.
std::map<std::pair<int, int>, std::string>& shownTexts()
{
    static std::map<std::pair<int, int>, std::string> texts;
    return texts;
}

void showEdit(int page, HWND window, int id, const std::string& text)
{
    // Noted under page and control id, since different pages may use the same id. editChanged
    // compares against this text, so an editable field has to be filled through here: with a plain
    // setText, merely leaving the field would count as an edit.
    shownTexts()[{page, id}] = text;
    setText(window, id, text);
}

void fillGeneral(HWND page, const Active& a)
{
    const CORIMG image = a.image;
    showEdit(INFO_PAGE_GENERAL, page, IDC_INFO_NAME, windowTitle(a));
    setText(page, IDC_INFO_TYPE, ImageTypeName(attr(image, COR_CTL_TYPE, 0, -1)));
    char text[64];
    // Shown counting from 1, with at least one frame: frame 4 of 12 reads "5 / 12".
    snprintf(text, sizeof text, "%lu / %lu", static_cast<unsigned long>(a.frame + 1),
        static_cast<unsigned long>(std::max<LONG>(1, attr(image, COR_CTL_FRAME_COUNT, 0, 1))));
    setText(page, IDC_INFO_FRAMES, text);
    setText(page, IDC_INFO_DATE, ImageText(image, COR_CTL_DATE));
    setText(page, IDC_INFO_FRAME_DATE, FrameDateText(image, a.frame));
    setText(page, IDC_INFO_MODIFIED, InfoText(attr(image, COR_CTL_MODIFIED) ? IDS_INFO_YES : IDS_INFO_NO));
    setText(page, IDC_INFO_DOC_ID, std::to_string(a.record->docId));
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    setText(page, IDC_INFO_WIDTH, std::to_string(size[0]));
    setText(page, IDC_INFO_HEIGHT, std::to_string(size[1]));
    // Parameter 1 asks for the x resolution and 2 for y; generalEdit uses the same numbers as its
    // axis when it writes one back. The image stores dots per metre, and the page shows dots per
    // inch.
    const long dpi[2]
        = {DpiFromDpm(attr(image, COR_CTL_RESOLUTION32, 1)), DpiFromDpm(attr(image, COR_CTL_RESOLUTION32, 2))};
    showEdit(INFO_PAGE_GENERAL, page, IDC_INFO_DPIX, std::to_string(dpi[0]));
    showEdit(INFO_PAGE_GENERAL, page, IDC_INFO_DPIY, std::to_string(dpi[1]));
    // Pixels divided by DPI: 3000 pixels at 300 DPI print 10 inches wide. An image without a
    // resolution gets an empty field, which also avoids the division by zero.
    setText(page, IDC_INFO_PRINT_WIDTH, dpi[0] > 0 ? FormatDigits(static_cast<double>(size[0]) / dpi[0], 7) : "");
    setText(page, IDC_INFO_PRINT_HEIGHT, dpi[1] > 0 ? FormatDigits(static_cast<double>(size[1]) / dpi[1], 7) : "");
    std::string unit;
    if (const SpatialCalibration cal = SpatialCalibrationOf(image); cal.present) {
        unit = cal.unit;
        setText(page, IDC_INFO_CAL_UNIT, unit);
        // Pixels times units per pixel, for example 1000 pixels at 0.25 give 250 in the calibrated
        // unit. Without a calibration the branch below repeats the pixel counts and names pixels
        // as the unit.
        setText(page, IDC_INFO_CAL_WIDTH, FormatDigits(size[0] * cal.unitsPerPixel[0], 7));
        setText(page, IDC_INFO_CAL_HEIGHT, FormatDigits(size[1] * cal.unitsPerPixel[1], 7));
    } else {
        setText(page, IDC_INFO_CAL_UNIT, getText(page, IDC_INFO_PIXELS_LABEL, 64));
        setText(page, IDC_INFO_CAL_WIDTH, std::to_string(size[0]));
        setText(page, IDC_INFO_CAL_HEIGHT, std::to_string(size[1]));
    }
    const std::string unknown = InfoText(IDS_INFO_UNKNOWN);
    // Each axis may be missing on its own: it then reads as unknown and its unit stays empty. X
    // and Y are labelled with the calibration's unit, or as unknown when there is none, whereas Z
    // is labelled in microns whatever the calibration says.
    const StagePosition stage = StageOf(image, a.frame);
    const std::string stageUnit = unit.empty() ? unknown : unit;
    setText(page, IDC_INFO_STAGE_X, stage.x ? FormatDigits(*stage.x, 9) : unknown);
    setText(page, IDC_INFO_STAGE_Y, stage.y ? FormatDigits(*stage.y, 9) : unknown);
    setText(page, IDC_INFO_STAGE_X_UNIT, stage.x ? stageUnit : "");
    setText(page, IDC_INFO_STAGE_Y_UNIT, stage.y ? stageUnit : "");
    setText(page, IDC_INFO_STAGE_Z, stage.z ? FormatDigits(*stage.z, 9) : unknown);
    setText(page, IDC_INFO_STAGE_Z_UNIT, stage.z ? InfoText(IDS_INFO_MICRON) : "");
}

void fillFile(HWND page, const Active& a)
{
    const CORIMG image = a.image;
    const std::string path = ImageText(image, COR_CTL_FILE_NAME);
    setText(page, IDC_INFO_FILE_NAME, path);
    const FileFacts facts = FileFactsOf(path);
    setText(page, IDC_INFO_FILE_SIZE, facts.size);
    setText(page, IDC_INFO_FILE_DATE, facts.date);
    setText(page, IDC_INFO_FILE_ACCESS, facts.access);
    showEdit(INFO_PAGE_FILE, page, IDC_INFO_TITLE, ImageText(image, COR_CTL_TITLE));
    showEdit(INFO_PAGE_FILE, page, IDC_INFO_AUTHOR, ImageText(image, COR_CTL_AUTHOR));
    showEdit(INFO_PAGE_FILE, page, IDC_INFO_COPYRIGHT_TEXT, ImageText(image, COR_CTL_TEXT2));
    setText(page, IDC_INFO_COMMENT, ImageText(image, COR_CTL_COMMENT));
    int16_t count = 1;
    // The count falls back to 1 if the tag cannot be read, so an image without it is shown as "1
    // of 1" and as not being one of several.
    if (!ReadImageTag(image, -897, &count))
        count = 1;
    setText(page, IDC_INFO_MULTIPLE, InfoText(count >= 2 ? IDS_INFO_YES : IDS_INFO_NO));
    long number = 1;
    int16_t index = 0;
    int32_t position[2] = {};
    // Two tags can give the number, and the first one present wins. It counts from 0, so an index
    // of 2 is shown as 3; the second tag's number is shown as it is stored. Without either the
    // number is 1.
    if (ReadImageTag(image, -913, &index))
        number = index + 1;
    else if (ReadImageTag(image, -890, position))
        number = position[1];
    char text[64];
    snprintf(text, sizeof text, "%ld %s %d", number, InfoText(IDS_INFO_OF).c_str(), count);
    setText(page, IDC_INFO_IMAGE_NUMBER, text);
    const std::string format = ImageText(image, COR_CTL_FORMAT);
    // The format text may carry one compression digit behind a comma: "TIF,5" gives the format
    // "TIF" and compression 5. Without a comma, or with nothing behind it, compression 1 is used;
    // substr with npos then returns the whole text.
    const size_t comma = format.find(',');
    setText(page, IDC_INFO_FORMAT, format.substr(0, comma));
    const int compression = comma != std::string::npos && comma + 1 < format.size() ? format[comma + 1] - '0' : 1;
    setText(page, IDC_INFO_COMPRESSION, CompressionName(compression));
}

bool isFloat(CORIMG image)
{
    return attr(image, COR_CTL_TYPE, 0, -1) == IMC_FLOAT;
}

std::string rangeText(double value)
{
    // Values strictly between -1e9 and 1e9 are formatted with 9 digits, the rest with 0. The value
    // 1e9 itself already belongs to the second group.
    return FormatDigits(value, value > -1e9 && value < 1e9 ? 9 : 0);
}

void fillImage(HWND page, const Active& a)
{
    const CORIMG image = a.image;
    const LONG type = attr(image, COR_CTL_TYPE, 0, -1);
    const bool floating = type == IMC_FLOAT;
    double range[2] = {};
    CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    COR_DISPLAY_RANGE display {};
    double levels[2] = {};
    // If the display range cannot be read, or the image says it has none, the full range is shown:
    // 0 to 65535 for floating point images, otherwise 0 up to the top of the intensity range.
    if (CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &display) != 0 || display.noRange != 0) {
        levels[0] = 0;
        levels[1] = floating ? 65535 : static_cast<double>(static_cast<WORD>(range[1]));
    } else {
        levels[0] = display.low;
        levels[1] = display.high;
    }
    double shown[2] = {levels[0], levels[1]};
    // For floating point images the display levels are positions from 0 to 65535 within the
    // intensity range and are converted to image values here. With a range of 0 to 10, level 13107
    // becomes 10 / 65535 * 13107 = 2. Other images show their levels directly.
    if (floating)
        for (double& v : shown)
            v = range[0] + (range[1] - range[0]) / 65535.0 * v;
    const PixelLayout layout = PixelLayoutOf(type);
    setText(page, IDC_INFO_TYPE, ImageTypeName(type));
    setText(page, IDC_INFO_CHANNELS, std::to_string(layout.channels));
    setText(page, IDC_INFO_BITS_CHANNEL, std::to_string(layout.bitsPerChannel));
    setText(page, IDC_INFO_BITS_PIXEL, std::to_string(layout.bitsPerPixel()));
    setText(page, IDC_INFO_BYTES_PIXEL, layout.bytesPerPixel);
    // Negative answers become 0 before the cast, which would otherwise turn them into huge
    // numbers. The products below are 64 bits wide, because they can exceed 32 bits: 200,000 bytes
    // per line times 60,000 lines is 12,000,000,000.
    const uint64_t rowBytes = static_cast<uint64_t>(std::max<LONG>(0, attr(image, COR_CTL_ROW_BYTES_55)));
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    const uint64_t frameBytes = rowBytes * size[1];
    const LONG frames = std::max<LONG>(1, attr(image, COR_CTL_FRAME_COUNT, 0, 1));
    setText(page, IDC_INFO_ROW_BYTES, CommaNumber(rowBytes) + " bytes");
    setText(page, IDC_INFO_FRAME_MEMORY, CommaNumber(frameBytes) + " bytes");
    setText(page, IDC_INFO_FRAME_COUNT, std::to_string(frames));
    setText(page, IDC_INFO_TOTAL_MEMORY, MemoryText(frameBytes * static_cast<uint64_t>(frames)));
    int32_t pseudo = 0;
    setText(page, IDC_INFO_PSEUDO,
        InfoText(ReadImageTag(image, -926, &pseudo) && pseudo != 0 ? IDS_INFO_YES : IDS_INFO_NO));
    setText(page, IDC_INFO_RANGE_LOW, rangeText(range[0]));
    setText(page, IDC_INFO_RANGE_HIGH, rangeText(range[1]));
    // A fill may follow a switch between images of different types, so both pairs are set each
    // time: one shown, the other hidden. SW_SHOWNA shows a control without activating it.
    for (int id : {IDC_INFO_RANGE_LOW, IDC_INFO_RANGE_HIGH})
        ShowWindow(GetDlgItem(page, id), floating ? SW_HIDE : SW_SHOWNA);
    for (int id : {IDC_INFO_FLOAT_LOW, IDC_INFO_FLOAT_HIGH})
        ShowWindow(GetDlgItem(page, id), floating ? SW_SHOWNA : SW_HIDE);
    // Filled even while hidden, so that the remembered texts always belong to the image now shown.
    showEdit(INFO_PAGE_IMAGE, page, IDC_INFO_FLOAT_LOW, FormatDigits(shown[0], 9));
    showEdit(INFO_PAGE_IMAGE, page, IDC_INFO_FLOAT_HIGH, FormatDigits(shown[1], 9));
    EnableWindow(GetDlgItem(page, IDC_INFO_AUTO), floating);
    if (floating) {
        setText(page, IDC_INFO_DISPLAY_LOW, FormatDigits(shown[0], 9));
        setText(page, IDC_INFO_DISPLAY_HIGH, FormatDigits(shown[1], 9));
    } else {
        setText(page, IDC_INFO_DISPLAY_LOW, std::to_string(static_cast<long>(levels[0])));
        setText(page, IDC_INFO_DISPLAY_HIGH, std::to_string(static_cast<long>(levels[1])));
    }
    // The colour profile comes from the colour management tool, which is
    // not part of this program: no name, nothing to change.
    setText(page, IDC_INFO_PROFILE, "");
    EnableWindow(GetDlgItem(page, IDC_INFO_PROFILE_CHANGE), FALSE);
}

void fillCalibration(HWND page, const Active& a)
{
    const SpatialCalibration cal = SpatialCalibrationOf(a.image);
    setText(page, IDC_INFO_CAL_NAME, cal.present ? cal.name : "");
    setText(page, IDC_INFO_CAL_UNIT, cal.present ? cal.unit : "");
    setText(page, IDC_INFO_UNITS_PER_PIXEL, cal.present ? XYText(cal.unitsPerPixel) : "");
    setText(page, IDC_INFO_PIXELS_PER_UNIT, cal.present ? XYText(cal.pixelsPerUnit) : "");
    const IntensityCalibration intensity = IntensityCalibrationOf(a.image);
    setText(page, IDC_INFO_INT_NAME, intensity.name);
    setText(page, IDC_INFO_INT_TYPE, intensity.type);
}

std::string doubleTag(CORIMG image, LONG tag, int frame, UINT missing = IDS_INFO_UNKNOWN_PROP)
{
    // The value comes from the given frame. If it is absent, the text named by missing appears
    // instead, which lets the capture settings use a different wording from the optical
    // properties. "%g" keeps six significant digits, so 1234567 appears as 1.23457e+06.
    const std::optional<double> v = FrameDouble(image, tag, frame);
    if (!v)
        return InfoText(missing);
    char text[64];
    snprintf(text, sizeof text, "%g", *v);
    return text;
}

std::string textTag(CORIMG image, LONG tag, int frame)
{
    const std::optional<std::string> v = FrameText(image, tag, frame);
    return v ? *v : InfoText(IDS_INFO_UNKNOWN_PROP);
}

void fillSet(HWND page, const Active& a)
{
    const CORIMG image = a.image;
    const int f = a.frame;
    setText(page, IDC_INFO_CHANNEL, textTag(image, -878, f));
    setText(page, IDC_INFO_EMISSION, doubleTag(image, -879, f));
    setText(page, IDC_INFO_EXCITATION, doubleTag(image, -864, f));
    setText(page, IDC_INFO_APERTURE, doubleTag(image, -877, f));
    setText(page, IDC_INFO_INDEX, doubleTag(image, -876, f));
    setText(page, IDC_INFO_MAGNIFIER, doubleTag(image, -862, f));
    setText(page, IDC_INFO_POS_X, doubleTag(image, -882, f));
    setText(page, IDC_INFO_POS_Y, doubleTag(image, -881, f));
    setText(page, IDC_INFO_POS_Z, doubleTag(image, -880, f));
    setText(page, IDC_INFO_WELL, textTag(image, -875, f));
    // The frame's own date is preferred; the date of the whole image stands in when the frame has
    // none.
    std::string captured = FrameDateText(image, f);
    if (captured.empty())
        captured = ImageText(image, COR_CTL_DATE);
    setText(page, IDC_INFO_CAPTURE_TIME, captured);
    FILETIME when {};
    LONG size = 0;
    // The stored size has to equal a FILETIME before the data is read. The read call is not told
    // how large the target is, so a larger entry would otherwise run past it.
    const bool timed = CorImgGetFrameDataSize(image, -863, f, &size) == 0 && size == sizeof when
        && CorImgGetFrameData(image, -863, f, &when) == 0;
    setText(page, IDC_INFO_TIME_POINT, timed ? TimePointText(when) : InfoText(IDS_INFO_UNKNOWN_PROP));
    // The model is appended in brackets when there is one, even if the device name itself is
    // unknown.
    std::string device = textTag(image, -844, f);
    if (const std::optional<std::string> model = FrameText(image, -842, f))
        device += " (" + *model + ")";
    setText(page, IDC_INFO_DEVICE, device);
    setText(page, IDC_INFO_EXPOSURE, doubleTag(image, -854, f, IDS_INFO_MISSING));
    setText(page, IDC_INFO_GAIN, doubleTag(image, -853, f, IDS_INFO_MISSING));
    setText(page, IDC_INFO_OFFSET, doubleTag(image, -851, f, IDS_INFO_MISSING));
    setText(page, IDC_INFO_GAMMA, doubleTag(image, -852, f, IDS_INFO_MISSING));
    int16_t binning[2] = {};
    const bool binned = ReadImageTag(image, -894, binning);
    setText(page, IDC_INFO_BIN_X, binned ? std::to_string(binning[0]) : InfoText(IDS_INFO_MISSING));
    setText(page, IDC_INFO_BIN_Y, binned ? std::to_string(binning[1]) : InfoText(IDS_INFO_MISSING));
    const int setId = ActiveSetId();
    setText(page, IDC_INFO_SET_TITLE, InfoSetTitle(setId));
    setText(page, IDC_INFO_SET_PLACE, InfoSetLocation(setId, a.record->docId, f));
}

// Refreshes one page from the active image. Does nothing if that page has no window or there is no
// image, so callers may name a page without checking first; in those cases the old contents stay.
// The report page has no case, since its contents are settings and not image data.
void fillPage(int index)
{
    SheetState& s = state();
    HWND page = s.pages[static_cast<size_t>(index)];
    const Active a = activeImage();
    if (!page || !a)
        return;
    // Set before the first field is written and cleared after the last. A return placed between
    // the two would leave the page ignoring its commands for good, so leave early only before this
    // line.
    s.filling[static_cast<size_t>(index)] = true;
    switch (index) {
    case INFO_PAGE_GENERAL:
        fillGeneral(page, a);
        break;
    case INFO_PAGE_FILE:
        fillFile(page, a);
        break;
    case INFO_PAGE_IMAGE:
        fillImage(page, a);
        break;
    case INFO_PAGE_CALIBRATION:
        fillCalibration(page, a);
        break;
    case INFO_PAGE_SET:
        fillSet(page, a);
        break;
    default:
        break;
    }
    s.filling[static_cast<size_t>(index)] = false;
}

// ---- Edits --------------------------------------------------------------------

// True once when the edit's text differs from what the fill showed; the
// new text is then what it shows.
bool editChanged(int page, HWND window, int id, std::string& text, int limit)
{
    text = getText(window, id, limit);
    // A pair that was never filled compares as an empty text, because the map creates the entry on
    // first access.
    std::string& shown = shownTexts()[{page, id}];
    if (text == shown)
        return false;
    // Updating the remembered text makes the change count once. Finishing an edit and then leaving
    // the field gives two notifications; the second finds equal texts and neither writes nor
    // records again.
    shown = text;
    return true;
}

void recordText(const std::string& statement)
{
    // Passed as an argument and not as the format, so a percent sign in a user's text is recorded
    // literally.
    RecordStatement("%s", statement.c_str());
}

void generalEdit(HWND page, int id)
{
    // The edits apply to the window active now. Valid input is written to the image and also
    // recorded as a statement, so that a macro can repeat the step.
    const Active a = activeImage();
    if (!a)
        return;
    std::string text;
    if (id == IDC_INFO_NAME) {
        if (!editChanged(INFO_PAGE_GENERAL, page, id, text, 259))
            return;
        // A name that differs only in upper and lower case is not treated as a renaming: the
        // window keeps its title and nothing is recorded.
        if (strcasecmp(text.c_str(), windowTitle(a).c_str()) == 0)
            return;
        SetWindowName(a.view, text.c_str());
        recordText(DescriptionStatement("INF_NAME", text));
        // Renamed, the image is no longer the file's.
        CorImgControl(a.image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(""));
        return;
    }
    if (!editChanged(INFO_PAGE_GENERAL, page, id, text, 32))
        return;
    char* end = nullptr;
    // Only the start of the text has to be a number: "300 dpi" is read as 300. If nothing could be
    // read, end still points at the first character. The accepted range runs from 10 to just below
    // 32768.
    const double typed = std::strtod(text.c_str(), &end);
    // At most what the recorded VtWsChangeInfo carries: its value is a macro
    // Integer (16 bits), so a larger one would stop the replay.
    if (end == text.c_str() || typed < 10.0 || typed >= 32768.0) {
        // Refused: the field shows the stored value again.
        fillPage(INFO_PAGE_GENERAL);
        return;
    }
    const long dpi = ResolutionFromTyped(typed);
    const int axis = id == IDC_INFO_DPIX ? 1 : 2;
    CorImgControl(a.image, COR_CTL_SET_RESOLUTION32, axis, DpmFromDpi(dpi), nullptr);
    recordText(ResolutionStatement(axis, dpi));
    // Needed after a success too: the print size depends on the resolution, and the field should
    // show the value as stored, not as typed.
    fillPage(INFO_PAGE_GENERAL);
}

void fileEdit(HWND page, int id)
{
    const Active a = activeImage();
    std::string text;
    if (!a || !editChanged(INFO_PAGE_FILE, page, id, text, 255))
        return;
    const struct {
        int id;
        int code;
        const char* field;
    } kFields[]
        = {{IDC_INFO_TITLE, COR_CTL_SET_TITLE, "INF_TITLE"}, {IDC_INFO_AUTHOR, COR_CTL_SET_AUTHOR, "INF_ARTIST"},
            {IDC_INFO_COPYRIGHT_TEXT, COR_CTL_SET_TEXT2, "IDC_INFO_COPYRIGHT"}};
    // The table joins a field's id to the control code that stores it and to the name used in the
    // recorded statement. A further editable text needs a line here, a showEdit in fillFile and
    // its id in InfoPage::onCommand.
    for (const auto& f : kFields)
        if (f.id == id) {
            CorImgControl(a.image, f.code, 0, 0, text.data());
            recordText(DescriptionStatement(f.field, text));
        }
}

// The comment editor over the read-only comment: opened by the edit
// button, kept by pressing it again, discarded by the sheet's close.
void closeCommentEditor(HWND page, bool keep)
{
    SheetState& s = state();
    if (!s.commentEditor)
        return;
    // With keep, the text is taken before the window is destroyed, then stored in the image and
    // copied to the read-only field. Without it the image is untouched, and the old comment
    // reappears when that field is shown again.
    if (keep) {
        const Active a = activeImage();
        std::string text = getText(page, IDC_INFO_COMMENT_EDITOR);
        if (a)
            CorImgControl(a.image, COR_CTL_SET_COMMENT, 0, 0, text.data());
        setText(page, IDC_INFO_COMMENT, text);
    }
    DestroyWindow(s.commentEditor);
    s.commentEditor = nullptr;
    // The same button opens and keeps, so its caption has to go back to the editing one once the
    // editor is gone.
    setText(page, IDC_INFO_COMMENT_EDIT, InfoText(IDS_INFO_EDIT));
    ShowWindow(GetDlgItem(page, IDC_INFO_COMMENT), SW_SHOWNA);
}

void toggleCommentEditor(HWND page)
{
    SheetState& s = state();
    if (s.commentEditor) {
        closeCommentEditor(page, true);
        return;
    }
    HWND shown = GetDlgItem(page, IDC_INFO_COMMENT);
    RECT r {};
    GetWindowRect(shown, &r);
    // The rectangle comes in screen coordinates, while a child window is placed in its parent's.
    // Passing it as two points converts both corners in one call, so the editor covers the
    // read-only field exactly.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    s.commentEditor = CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "",
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL
            | ES_AUTOHSCROLL,
        r.left, r.top, r.right - r.left, r.bottom - r.top, page,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_INFO_COMMENT_EDITOR)), AppInstance(), nullptr);
    // The read-only field is hidden only further down, so if the editor cannot be created the page
    // still shows the comment.
    if (!s.commentEditor)
        return;
    SendMessage(s.commentEditor, WM_SETFONT, static_cast<WPARAM>(SendMessage(shown, WM_GETFONT, 0, 0)), TRUE);
    // The same limit as getText's default. The two belong together: a larger limit here would let
    // the user type text that is cut off when it is kept.
    SendMessage(s.commentEditor, EM_LIMITTEXT, 32752, 0);
    const Active a = activeImage();
    SetWindowText(s.commentEditor, a ? ImageText(a.image, COR_CTL_COMMENT).c_str() : "");
    setText(page, IDC_INFO_COMMENT_EDIT, InfoText(IDS_INFO_OK));
    ShowWindow(shown, SW_HIDE);
    SetFocus(s.commentEditor);
}

void rangeEdit(HWND page, int id)
{
    const Active a = activeImage();
    std::string text;
    if (!a || !editChanged(INFO_PAGE_IMAGE, page, id, text, 64))
        return;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Unreadable or extreme input is refused by refilling the page, which brings the previous
    // numbers back. Infinity is caught by the same limits.
    if (end == text.c_str() || value < -1e300 || value > 1e300) {
        fillPage(INFO_PAGE_IMAGE);
        return;
    }
    // The image takes both ends together, so the current pair is read first and only the edited
    // end is replaced. Typing 0.8 as the upper end of 0 to 1 writes and records the pair 0 and
    // 0.8.
    double range[2] = {};
    CorImgControl(a.image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    range[id == IDC_INFO_FLOAT_LOW ? 0 : 1] = value;
    CorImgControl(a.image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    InvalidateRect(a.view, nullptr, FALSE);
    SendMessage(a.view, VIEW_REFRESH, 0, 0);
    RecordStatement("VtWsChangeDescription(INF_RANGE, \"%s, %s\")", FormatDigits(range[0], 9).c_str(),
        FormatDigits(range[1], 9).c_str());
    fillPage(INFO_PAGE_IMAGE);
}

// ---- The report page ----------------------------------------------------------

struct ReportSettings {
    InfoSections sections;
    std::string fileName = "info.txt";
    std::string folder = ".";
    int destination = IDC_RPT_FILE;
    std::string path() const
    {
        // Joins with one slash where it is needed: "." gives "./info.txt", "/tmp/" gives
        // "/tmp/info.txt", and an empty folder gives the bare file name.
        return folder.empty() || folder.back() == '/' ? folder + fileName : folder + "/" + fileName;
    }
};

ReportSettings loadReportSettings()
{
    // Settings never stored give a full report: every section, written to info.txt in the current
    // folder.
    ReportSettings r;
    r.sections.general = GetSettingInt(kSection, "RptGeneral", 1, nullptr) != 0;
    r.sections.file = GetSettingInt(kSection, "RptFile", 1, nullptr) != 0;
    r.sections.image = GetSettingInt(kSection, "RptImage", 1, nullptr) != 0;
    r.sections.calibration = GetSettingInt(kSection, "RptCalib", 1, nullptr) != 0;
    r.sections.setAndProperty = GetSettingInt(kSection, "RptSetAndProp", 1, nullptr) != 0;
    char text[COR_MAX_PATH] = {};
    GetSettingString(kSection, "RptFileName", "info.txt", text, sizeof text, nullptr);
    r.fileName = text;
    GetSettingString(kSection, "RptFilePath", ".", text, sizeof text, nullptr);
    r.folder = text;
    r.destination = static_cast<int>(GetSettingInt(kSection, "RptDest", IDC_RPT_FILE, nullptr));
    // Any value outside the three radio buttons becomes File. The number is used to check a radio
    // button and, after a subtraction, as the destination of ExportInfoReport, so it has to lie in
    // this range.
    if (r.destination < IDC_RPT_FILE || r.destination > IDC_RPT_CLIPBOARD)
        r.destination = IDC_RPT_FILE;
    return r;
}

void saveReportSettings(const ReportSettings& r)
{
    SetSettingInt(kSection, "RptGeneral", r.sections.general, nullptr);
    SetSettingInt(kSection, "RptFile", r.sections.file, nullptr);
    SetSettingInt(kSection, "RptImage", r.sections.image, nullptr);
    SetSettingInt(kSection, "RptCalib", r.sections.calibration, nullptr);
    SetSettingInt(kSection, "RptSetAndProp", r.sections.setAndProperty, nullptr);
    SetSettingString(kSection, "RptFileName", r.fileName.c_str(), nullptr);
    SetSettingString(kSection, "RptFilePath", r.folder.c_str(), nullptr);
    SetSettingInt(kSection, "RptDest", r.destination, nullptr);
}

// The folder's separators as the file system has them.
std::string localPath(std::string path)
{
    // Applied just before the report file is written. The page and the settings keep the path in
    // the form in which it was chosen.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// ---- The editors of the set and property page ------------------------------------

// One number or text for the frames of a scope, then written by tag.
void editSingle(HWND owner, const Active& a, int setId, LONG tag, int kind, const char* label, const char* unit,
    double low, double high)
{
    SinglePropertyEdit edit;
    edit.image = a.image;
    edit.setId = setId;
    edit.kind = kind;
    edit.label = label;
    edit.unit = unit;
    edit.realMin = low;
    edit.realMax = high;
    // The editor starts with the current frame's value, moved into the permitted range: a stored
    // 250 is offered as 300 when the limits are 300 to 800. A frame without a value starts from
    // the editor's default, treated the same way. Nothing is written unless the dialog ends with
    // OK.
    if (kind == SinglePropertyEdit::Text) {
        edit.text = FrameText(a.image, tag, a.frame).value_or("");
    } else if (const std::optional<double> v = FrameDouble(a.image, tag, a.frame)) {
        edit.real = std::clamp(*v, low, high);
    } else {
        edit.real = std::clamp(edit.real, low, high);
    }
    if (EditSingleProperty(owner, edit) != IDOK)
        return;
    // Texts are stored with their closing zero, hence the extra 1: "B3" takes 3 bytes. Numbers are
    // stored as the raw double. edit.scope, which the dialog may have changed, decides which
    // frames receive the value.
    if (kind == SinglePropertyEdit::Text)
        ApplyFrameProperty(tag, edit.scope, setId, edit.text.c_str(), static_cast<LONG>(edit.text.size() + 1));
    else
        ApplyFrameProperty(tag, edit.scope, setId, &edit.real, sizeof edit.real);
}

void setPageCommand(HWND page, int id)
{
    const Active a = activeImage();
    if (!a)
        return;
    const int setId = ActiveSetId();
    HWND owner = GetParent(page);
    // One case for each "..." button laid out by setItems; an unknown id leaves without a refill.
    // The three lens buttons call one editor and differ only in the field they pass.
    switch (id) {
    case 4100:
        EditChannelProperties(owner, a.view, a.image, setId);
        break;
    case 4101:
        editSingle(owner, a, setId, -879, SinglePropertyEdit::Real, "Emission wavelength:", "nm", 300, 800);
        break;
    case 4103:
        editSingle(owner, a, setId, -864, SinglePropertyEdit::Real, "Excitation wavelength:", "nm", 300, 800);
        break;
    case 4102:
        EditLensProperties(owner, a.image, setId, LENS_FIELD_APERTURE);
        break;
    case 4104:
        EditLensProperties(owner, a.image, setId, LENS_FIELD_INDEX);
        break;
    case 4111:
        EditLensProperties(owner, a.image, setId, LENS_FIELD_MAGNIFICATION);
        break;
    case 4105:
        editSingle(owner, a, setId, -882, SinglePropertyEdit::Real, "Stage X:", "", -1e9, 1e9);
        break;
    case 4106:
        editSingle(owner, a, setId, -881, SinglePropertyEdit::Real, "Stage Y:", "", -1e9, 1e9);
        break;
    case 4107:
        EditZSpacing(owner, a.image, setId);
        break;
    case 4108:
        editSingle(owner, a, setId, -875, SinglePropertyEdit::Text, "Well label:", "", 0, 0);
        break;
    case 4109: {
        TimePropertyEdit edit;
        edit.image = a.image;
        edit.setId = setId;
        FILETIME when {};
        LONG size = 0;
        // The stored time is taken over only if it has exactly the size of a FILETIME. Its two
        // halves are joined into one 64-bit number for the editor, so high 1 and low 5 become
        // 4294967301, and they are split the same way again on OK.
        if (CorImgGetFrameDataSize(a.image, -863, a.frame, &size) == 0 && size == sizeof when
            && CorImgGetFrameData(a.image, -863, a.frame, &when) == 0)
            edit.time = (static_cast<uint64_t>(when.dwHighDateTime) << 32) | when.dwLowDateTime;
        if (EditTimeProperty(owner, edit) == IDOK) {
            when.dwLowDateTime = static_cast<DWORD>(edit.time & 0xFFFFFFFFu);
            when.dwHighDateTime = static_cast<DWORD>(edit.time >> 32);
            ApplyFrameProperty(-863, edit.scope, setId, &when, sizeof when);
        }
        break;
    }
    case 4110: {
        FILETIME when {};
        // Stays 0 if the frame has no date; EditImageTimes is still opened in that case.
        uint64_t base = 0;
        if (CorImgControl(a.image, COR_CTL_FRAME_DATE, 3, a.frame, &when) == 0)
            base = (static_cast<uint64_t>(when.dwHighDateTime) << 32) | when.dwLowDateTime;
        EditImageTimes(owner, a.image, setId, base);
        break;
    }
    case 4112:
        EditCaptureProperties(owner, a.image, setId);
        break;
    default:
        return;
    }
    // Refills after each editor, whether it was confirmed or cancelled, as the editors called
    // directly do not report here whether they changed anything.
    fillPage(INFO_PAGE_SET);
}

// ---- Pages and sheet -------------------------------------------------------------

class InfoPage : public TablePage {
public:
    explicit InfoPage(int index)
        : TablePage(kPageDefs[index], index, kPageWidth, kPageHeight,
            {state().sheetWindow, state().lastPage, kSection, kPlacementKey})
    {
    }

    bool onInitDialog() override
    {
        // Has to come before fillPage, which looks the window up in this array and would return
        // without filling anything.
        state().pages[static_cast<size_t>(m_index)] = m_hwnd;
        if (m_index == INFO_PAGE_REPORT)
            initReport();
        else
            fillPage(m_index);
        return true;
    }

    // The sheet has no OK or Apply: the calibration and report pages refuse
    // an apply outright.
    bool onApply() override { return m_index != INFO_PAGE_CALIBRATION && m_index != INFO_PAGE_REPORT; }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        // Commands that arrive while the page is being filled come from the program's own writing
        // and count as handled.
        if (state().filling[static_cast<size_t>(m_index)])
            return true;
        // Two notifications end an edit: the page's own "done" code and the loss of the keyboard
        // focus. Both lead to the same function, and editChanged sees to it that a text is applied
        // once.
        const bool editDone = code == kInfoEditDone || code == EN_KILLFOCUS;
        switch (m_index) {
        case INFO_PAGE_GENERAL:
            if ((id == IDC_INFO_NAME || id == IDC_INFO_DPIX || id == IDC_INFO_DPIY) && editDone) {
                generalEdit(m_hwnd, id);
                return true;
            }
            break;
        case INFO_PAGE_FILE:
            if ((id == IDC_INFO_TITLE || id == IDC_INFO_AUTHOR || id == IDC_INFO_COPYRIGHT_TEXT) && editDone) {
                fileEdit(m_hwnd, id);
                return true;
            }
            if (id == IDC_INFO_COMMENT_EDIT && code == BN_CLICKED) {
                toggleCommentEditor(m_hwnd);
                return true;
            }
            break;
        case INFO_PAGE_IMAGE:
            if ((id == IDC_INFO_FLOAT_LOW || id == IDC_INFO_FLOAT_HIGH) && editDone) {
                rangeEdit(m_hwnd, id);
                return true;
            }
            if (id == IDC_INFO_AUTO && code == BN_CLICKED) {
                // The contrast is changed first, so that the refill shows the new range; the
                // statement is recorded last.
                AutoContrastActiveImage();
                fillPage(INFO_PAGE_IMAGE);
                RecordStatement("VtWsChangeDescription(INF_RANGE, \"auto\")");
                return true;
            }
            if (id == IDC_INFO_SET_RANGE && code == BN_CLICKED) {
                // The display range tool is a tool library of its own; the
                // statement repeats the request where it is installed.
                RecordStatement("VtDrShow(1)");
                return true;
            }
            break;
        case INFO_PAGE_SET:
            if (id >= 4100 && id <= 4112 && code == BN_CLICKED) {
                setPageCommand(m_hwnd, id);
                return true;
            }
            break;
        case INFO_PAGE_REPORT:
            if (reportCommand(id, code))
                return true;
            break;
        default:
            break;
        }
        return appfw::PropertyPage::onCommand(wParam, lParam);
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_DESTROY) {
            // At this message the page's controls still exist, so the check boxes can still be
            // read. This is where the report settings are saved, whether or not a report was made.
            if (m_index == INFO_PAGE_REPORT)
                saveReportSettings(readReport());
            // The editor is a child of this page and is destroyed along with it; only the stored
            // handle has to be forgotten, or the next sheet would believe an editor was open.
            if (m_index == INFO_PAGE_FILE && state().commentEditor)
                state().commentEditor = nullptr;
            state().pages[static_cast<size_t>(m_index)] = nullptr;
        }
        return appfw::PropertyPage::windowProc(msg, wParam, lParam);
    }

private:
    void initReport()
    {
        m_report = loadReportSettings();
        check(IDC_RPT_GENERAL, m_report.sections.general);
        check(IDC_RPT_FILE_SECTION, m_report.sections.file);
        check(IDC_RPT_IMAGE, m_report.sections.image);
        check(IDC_RPT_CALIBRATION, m_report.sections.calibration);
        check(IDC_RPT_SET, m_report.sections.setAndProperty);
        // Relies on the three destination buttons having consecutive ids in the order file,
        // printer, clipboard. So do the range check in loadReportSettings and the subtraction in
        // reportCommand.
        CheckRadioButton(m_hwnd, IDC_RPT_FILE, IDC_RPT_CLIPBOARD, m_report.destination);
        setItemText(IDC_RPT_PATH, m_report.path());
    }

    ReportSettings readReport()
    {
        // Starts from m_report because the folder and the file name have no control of their own
        // to read back in two parts. Sections and destination then come from the buttons, with
        // File as the result if neither of the others is checked.
        ReportSettings r = m_report;
        r.sections.general = isChecked(IDC_RPT_GENERAL);
        r.sections.file = isChecked(IDC_RPT_FILE_SECTION);
        r.sections.image = isChecked(IDC_RPT_IMAGE);
        r.sections.calibration = isChecked(IDC_RPT_CALIBRATION);
        r.sections.setAndProperty = isChecked(IDC_RPT_SET);
        r.destination = isChecked(IDC_RPT_PRINTER) ? IDC_RPT_PRINTER
            : isChecked(IDC_RPT_CLIPBOARD)         ? IDC_RPT_CLIPBOARD
                                                   : IDC_RPT_FILE;
        return r;
    }

    bool reportCommand(int id, WORD code)
    {
        // False tells onCommand that the command was not handled here, and it then goes on to the
        // base class.
        if (code != BN_CLICKED)
            return false;
        switch (id) {
        case IDC_RPT_ALL:
            for (int box : {IDC_RPT_GENERAL, IDC_RPT_FILE_SECTION, IDC_RPT_IMAGE, IDC_RPT_CALIBRATION})
                check(box, true);
            return true;
        case IDC_RPT_BROWSE: {
            char folder[MAX_PATH] = {}, file[MAX_PATH] = {};
            // The dialog gets the current folder and name in these buffers and returns the chosen
            // ones in them, so they are copies. m_report and the path shown change only when the
            // user confirms.
            snprintf(folder, sizeof folder, "%s", m_report.folder.c_str());
            snprintf(file, sizeof file, "%s", m_report.fileName.c_str());
            // The filter's pairs are written with '|' in the string table.
            std::string filter = InfoText(IDS_INFO_TEXT_FILTER);
            // File dialogs expect the parts of a filter to be separated by null characters.
            // std::string can hold them inside its text, and c_str() passes the whole buffer on.
            std::replace(filter.begin(), filter.end(), '|', '\0');
            if (FileDlg(m_hwnd, folder, file, InfoText(IDS_INFO_DEST_TITLE).c_str(), filter.c_str(), 0)) {
                m_report.folder = folder;
                m_report.fileName = file;
                setItemText(IDC_RPT_PATH, m_report.path());
            }
            return true;
        }
        case IDC_RPT_OUTPUT: {
            m_report = readReport();
            // Turns the button's id into the numbering of ExportInfoReport: file 1, printer 2,
            // clipboard 3.
            const int destination = m_report.destination - IDC_RPT_FILE + 1;
            ExportInfoReport(GetMainWindow(), destination, m_report.sections, m_report.path());
            return true;
        }
        default:
            return false;
        }
    }

    ReportSettings m_report;
};

// The sheet follows the image windows as a tool does: a client of the tool
// event table that sees every window's events.  Refills wait for the
// activation to finish (posted); the last window's close ends the sheet.
constexpr UINT kRefreshMessage = WM_APP + 0x144;

int WINAPI infoSheetClient(HWND window, int, int, UINT event, WPARAM, LPARAM)
{
    HWND sheet = state().sheetWindow;
    if (!sheet)
        return 0;
    switch (event) {
    case WM_MDIACTIVATE:
    case TE_SLOT_BOUND:
    case TE_WINDOW_ACTIVATED:
    case TE_FRAME_CHANGED:
    case TE_DOC_INFO_CHANGED:
    case TE_TITLE_CHANGED:
    case TE_IMAGE_RELOADED:
        // Posted, so the pages are refilled when the sheet handles the message and not inside the
        // event, while the active window may still be changing.
        PostMessage(sheet, kRefreshMessage, 0, 0);
        break;
    case TE_IMAGE_CLOSED:
        // The window is passed along because it may still be in the list of image windows at this
        // moment and must not count as one that remains.
        CloseInfoSheetIfLast(window);
        break;
    default:
        break;
    }
    return 0;
}

class InfoSheet : public appfw::PropertySheet {
public:
    InfoSheet(HWND owner, int startPage)
        : appfw::PropertySheet(InfoText(IDS_INFO_SHEET), owner, startPage)
        , m_owner(owner)
    {
        // The sheet owns the pages through m_own and gives the base class plain pointers to them.
        // They are created in page number order, so that a tab's position equals its page number.
        for (int i = 0; i < INFO_PAGE_COUNT; ++i) {
            m_own[static_cast<size_t>(i)] = std::make_unique<InfoPage>(i);
            addPage(m_own[static_cast<size_t>(i)].get());
        }
        setAutoDelete(true);
    }

    ~InfoSheet() override
    {
        // Members of this class, m_own among them, are destroyed before the base class's
        // destructor runs. Emptying the base's list first keeps it from holding pointers to pages
        // that are already gone.
        m_pages.clear();
        // Clears the shared pointer only if it still names this sheet, so the end of one sheet
        // cannot erase the entry of another.
        if (state().sheet == this)
            state().sheet = nullptr;
    }

    bool open()
    {
        constexpr int kMargin = 4, kTabs = 14, kButtonWidth = 50, kButtonHeight = 14;
        // With pages of 320 by 246 the sheet is 328 wide, the tab control 264 high and the buttons
        // stand at 4 + 264 + 4 = 272, for a total height of 272 + 14 + 4 = 290.
        const int width = kPageWidth + 2 * kMargin;
        const int tabsHeight = kTabs + kPageHeight + kMargin;
        const int buttonsY = kMargin + tabsHeight + kMargin;
        // Kept in a member because the button's entry below holds a pointer into this text; the
        // pointer stays valid after open() has returned.
        m_closeText = InfoText(IDS_INFO_CLOSE);
        useSheetItems(
            {
                {appfw::IDC_SHEET_TABS, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP | TCS_MULTILINE, 0, kMargin, kMargin,
                    width - 2 * kMargin, tabsHeight},
                // OK is there for the keyboard's Enter only, never shown.
                {IDOK, "BUTTON", "OK", WS_TABSTOP | BS_PUSHBUTTON, 0, width - 2 * (kButtonWidth + kMargin), buttonsY,
                    kButtonWidth, kButtonHeight},
                {IDCANCEL, "BUTTON", m_closeText.c_str(), WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                    width - (kButtonWidth + kMargin), buttonsY, kButtonWidth, kButtonHeight},
            },
            width, buttonsY + kButtonHeight + kMargin, 40, 40);
        return create(m_owner);
    }

    bool onInitDialog() override
    {
        // Entered before the base class sets the sheet up, so that code running during that step
        // already finds the window. The registrations that follow are undone in WM_DESTROY.
        state().sheetWindow = m_hwnd;
        appfw::PropertySheet::onInitDialog();
        m_clientSlot = RegisterToolClient(GetActiveImageWindow(), CLIENT_TYPE_FOLLOWS, &infoSheetClient);
        SetPropertyPageRefresh([](HWND) { RefreshInfoWindowA(); });
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        switch (LOWORD(wParam)) {
        case IDOK:
            // Enter ends up here and is swallowed, so pressing it in a field does not close the
            // sheet.
            return true;
        case IDCANCEL:
            close();
            return true;
        default:
            return appfw::PropertySheet::onCommand(wParam, lParam);
        }
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_ACTIVATE:
            AppRequest(m_owner, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(m_hwnd));
            break;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of a system command for itself, so they are masked
            // off before the comparison: 0xF063 still counts as SC_CLOSE, 0xF060.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                close();
                return 0;
            }
            break;
        case WM_CLOSE:
            close();
            return 0;
        case kRefreshMessage:
            RefreshInfoPages(nullptr, 1);
            return 0;

        case WM_DESTROY: {
            // The callbacks are removed and the window is cleared from the state before the base
            // class goes on, so an event arriving during the destruction finds no sheet to
            // refresh.
            SetPropertyPageRefresh(nullptr);
            if (m_clientSlot >= 0)
                UnregisterToolClient(nullptr, m_clientSlot);
            m_clientSlot = -1;
            AppRequest(m_owner, REQ_SET_FRONT_WINDOW, 0);
            SheetState& s = state();
            s.sheetWindow = nullptr;
            // The page is stored for the next run, with 0 in place of the -1 that means "none
            // yet".
            SetSettingInt(kSection, "LastPage", s.lastPage >= 0 ? s.lastPage : 0, nullptr);
            break;
        }
        default:
            break;
        }
        const LRESULT r = appfw::PropertySheet::windowProc(msg, wParam, lParam);
        if (msg == WM_DESTROY)
            state().pages.fill(nullptr);
        return r;
    }

    // The close command: an open comment editor closes alone, its text
    // discarded; else the sheet goes and keeps its place.
    void close()
    {
        SheetState& s = state();
        if (s.commentEditor) {
            // Closing takes two steps while a comment is being edited: the first request discards
            // the text and returns to the page, the next one closes the sheet.
            closeCommentEditor(s.pages[INFO_PAGE_FILE], false);
            return;
        }
        if (!m_hwnd)
            return;
        // Has to precede DestroyWindow, as the placement is read from the living window.
        SaveWindowPlacement(m_hwnd, m_owner, kSection, kPlacementKey);
        DestroyWindow(m_hwnd);
    }

private:
    LRESULT AppRequest(HWND main, WPARAM code, LPARAM value)
    {
        // The owner may already be gone when the sheet is destroyed; the request is then skipped
        // and the answer is 0.
        return main && IsWindow(main) ? SendMessage(main, MSG_APP_REQUEST, code, value) : 0;
    }

    HWND m_owner;
    int m_clientSlot = -1;
    std::array<std::unique_ptr<InfoPage>, INFO_PAGE_COUNT> m_own;
    std::string m_closeText;
};

} // namespace info_sheet_detail

using namespace info_sheet_detail;

// Opens the sheet, or brings the open one to the front, since there is at most one. A nonzero
// setPage selects the set and property page, otherwise a new sheet starts on the page used last.
// Without an active image window it does nothing and returns 0.
int ShowImageInfoSheet(HWND parent, int setPage)
{
    if (!GetActiveImageWindow())
        return 0;
    SheetState& s = state();
    if (s.sheet && s.sheetWindow && IsWindow(s.sheetWindow)) {
        if (setPage)
            s.sheet->setActivePage(INFO_PAGE_SET);
        SetActiveWindow(s.sheetWindow);
        return 1;
    }
    if (s.lastPage < 0)
        s.lastPage = static_cast<int>(GetSettingInt(kSection, "LastPage", 0, nullptr));
    // The stored number may not fit the pages: with six pages, 9 or -2 leads to the first one.
    if (s.lastPage < 0 || s.lastPage >= INFO_PAGE_COUNT)
        s.lastPage = 0;
    auto* sheet = new InfoSheet(parent ? parent : GetMainWindow(), setPage ? INFO_PAGE_SET : s.lastPage);
    s.sheet = sheet;
    if (!sheet->open()) {
        s.sheet = nullptr;
        delete sheet;
        return 1;
    }
    // Placed where it was left once it is made, not while its pages are
    // made.
    RECT own {};
    // The size is noted before the placement is restored, because restoring may bring back an
    // older size. SetWindowPos then returns to the size the layout needs and, through SWP_NOMOVE,
    // keeps the restored position. The window stays hidden until this is done.
    GetWindowRect(sheet->hwnd(), &own);
    if (RestoreWindowPlacementShowCmd(sheet->hwnd(), GetMainWindow(), kSection, kPlacementKey, SW_HIDE))
        SetWindowPos(sheet->hwnd(), nullptr, 0, 0, own.right - own.left, own.bottom - own.top,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(sheet->hwnd(), SW_SHOW);
    return 1;
}

void RefreshInfoPages(HWND /*ignored*/, int flag)
{
    if (!state().sheetWindow || !flag)
        return;
    // The report page is left out: it shows the user's choices, which do not depend on the image.
    // Pages without a window are skipped by fillPage.
    for (int i = INFO_PAGE_GENERAL; i <= INFO_PAGE_SET; ++i)
        fillPage(i);
}

void RefreshInfoWindowA()
{
    if (state().sheetWindow)
        fillPage(INFO_PAGE_SET);
}

void RefreshInfoWindowB()
{
    if (state().sheetWindow)
        fillPage(INFO_PAGE_IMAGE);
}

void CloseInfoSheetIfLast(HWND closing)
{
    SheetState& s = state();
    if (!s.sheetWindow)
        return;
    // One view other than the closing one is enough to keep the sheet. Otherwise the window is
    // destroyed directly and not through close(), so an open comment editor does not hold it back.
    for (HWND view : ImageViewsInOrder())
        if (view != closing)
            return;
    DestroyWindow(s.sheetWindow);
}

void AutoContrastActiveImage()
{
    AutoContrastImageWindow(GetActiveImageWindow());
}

HWND InfoSheetWindow()
{
    return state().sheetWindow;
}

HWND InfoSheetPage(int page)
{
    // Null both for a number outside the pages and for a page that has no window at the moment.
    if (page < 0 || page >= INFO_PAGE_COUNT)
        return nullptr;
    return state().pages[static_cast<size_t>(page)];
}

bool ExportInfoReport(HWND mainWindow, int destination, const InfoSections& sections, const std::string& path)
{
    // Works from the active image, not from the sheet's fields, so the sheet need not be open.
    // Without an image it returns false and shows no message.
    const Active a = activeImage();
    if (!a)
        return false;
    InfoSubject subject;
    subject.image = a.image;
    subject.title = windowTitle(a);
    subject.docId = a.record->docId;
    // A negative id means there is no active set; the description then stays as the subject has
    // it.
    if (const int setId = ActiveSetId(); setId >= 0)
        subject.setDescription = InfoSetLocation(setId, a.record->docId, a.frame);
    const std::string text = InfoReportText(subject, sections);
    bool done = false;
    if (destination == 1) {
        done = WriteInfoReportFile(localPath(path), text);
    } else if (destination == 3) {
        CopyTextToClipboard(text);
        done = true;
    } else if (destination == 2) {
        // Printing reads a file: a private temporary one, removed after.
        const char* folder = getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkstemp replaces the six X characters
        // within name itself, so temporary afterwards holds the real file name for printing and
        // removal.
        std::string name = std::string(folder && *folder ? folder : "/tmp") + "/vtinfoXXXXXX";
        char* temporary = name.data();
        const int fd = mkstemp(temporary);
        if (fd >= 0) {
            // A partly written file counts as a failure and is not printed. Beyond this point done
            // says only that the text was written; the outcome of the printing is not looked at.
            done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            close(fd);
            if (done)
                PrintTextFile(mainWindow, temporary, InfoText(IDS_INFO_PRINT_TITLE).c_str(), nullptr);
            // Removed whether or not the writing succeeded, so no copy of the report remains in
            // the temporary folder.
            unlink(temporary);
        }
    }
    // Reached by a failed write, by a temporary file that could not be made, and by a destination
    // other than 1, 2 or 3.
    if (!done)
        MessageBox(
            mainWindow, InfoText(IDS_INFO_TEMP_FAILED).c_str(), GetAppName().c_str(), MB_OK | MB_ICONEXCLAMATION);
    return done;
}
