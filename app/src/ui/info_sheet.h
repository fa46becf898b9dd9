// The image information sheet (command 3005): a modeless property sheet
// that always describes the active image window, with its general, file,
// image, calibration, set and property, and report pages.
//
//     ShowImageInfoSheet(mainWindow, false);   // 0 without an active image
//     RefreshInfoPages(nullptr, 1);            // another window became active
//     CloseInfoSheetIfLast(view);              // a window is closing
//
// There is at most one sheet.  It follows the active window: activating a
// window refills pages 0 to 4; edits refill page 4 or page 2.  The name,
// resolution, title, author, copyright and comment fields are editable;
// each change goes to the image core at once and is recorded (the comment
// is not).  The report page writes InfoReportText to a file (through a
// temporary file renamed over it), the printer or the clipboard (built in
// memory).  The last page shown and the sheet's place are kept in the
// settings section "ImageInfo".
#ifndef VTWIN32_UI_INFO_SHEET_H
#define VTWIN32_UI_INFO_SHEET_H

#include "model/info_report.h"
#include "vtsys/windows.h"

enum ImageInfoPage : int {
    INFO_PAGE_GENERAL = 0,
    INFO_PAGE_FILE = 1,
    INFO_PAGE_IMAGE = 2,
    INFO_PAGE_CALIBRATION = 3,
    INFO_PAGE_SET = 4,
    INFO_PAGE_REPORT = 5,
    INFO_PAGE_COUNT = 6,
};

// Controls of the pages (dialogs 236, 237, 238, 239, 270, 260).
enum : int {
    // general
    IDC_INFO_NAME = 1019,
    IDC_INFO_TYPE = 1020,
    IDC_INFO_DATE = 1021,
    IDC_INFO_MODIFIED = 1022,
    IDC_INFO_WIDTH = 1023,
    IDC_INFO_HEIGHT = 1024,
    IDC_INFO_DPIX = 1025,
    IDC_INFO_PRINT_WIDTH = 1026,
    IDC_INFO_DPIY = 1027,
    IDC_INFO_PRINT_HEIGHT = 1028,
    IDC_INFO_CAL_UNIT = 1029,
    IDC_INFO_CAL_WIDTH = 1030,
    IDC_INFO_CAL_HEIGHT = 1031,
    IDC_INFO_PIXELS_LABEL = 1032,
    IDC_INFO_FRAME_DATE = 1033,
    IDC_INFO_STAGE_Z_UNIT = 1034,
    IDC_INFO_STAGE_X_UNIT = 1035,
    IDC_INFO_STAGE_Y_UNIT = 1036,
    IDC_INFO_DOC_ID = 1081,
    IDC_INFO_FRAMES = 1082,
    IDC_INFO_STAGE_X = 1111,
    IDC_INFO_STAGE_Y = 1112,
    IDC_INFO_STAGE_Z = 1113,
    // file
    IDC_INFO_FILE_NAME = 1033,
    IDC_INFO_FILE_SIZE = 1034,
    IDC_INFO_FILE_DATE = 1035,
    IDC_INFO_FILE_ACCESS = 1036,
    IDC_INFO_TITLE = 1037,
    IDC_INFO_AUTHOR = 1038,
    IDC_INFO_COMMENT = 1039,
    IDC_INFO_COPYRIGHT_TEXT = 1040,
    IDC_INFO_MULTIPLE = 1057,
    IDC_INFO_IMAGE_NUMBER = 1058,
    IDC_INFO_FORMAT = 1059,
    IDC_INFO_COMPRESSION = 1060,
    IDC_INFO_COMMENT_EDIT = 1164,
    IDC_INFO_COMMENT_EDITOR = 1165,
    // image
    IDC_INFO_CHANNELS = 1041,
    IDC_INFO_BITS_CHANNEL = 1042,
    IDC_INFO_BITS_PIXEL = 1043,
    IDC_INFO_BYTES_PIXEL = 1044,
    IDC_INFO_ROW_BYTES = 1045,
    IDC_INFO_FRAME_MEMORY = 1046,
    IDC_INFO_PSEUDO = 1047,
    IDC_INFO_RANGE_LOW = 1048,
    IDC_INFO_RANGE_HIGH = 1049,
    IDC_INFO_DISPLAY_LOW = 1040,
    IDC_INFO_DISPLAY_HIGH = 1051,
    IDC_INFO_TOTAL_MEMORY = 1052,
    IDC_INFO_AUTO = 1061,
    IDC_INFO_SET_RANGE = 1062,
    IDC_INFO_FRAME_COUNT = 1080,
    IDC_INFO_FLOAT_LOW = 1162,
    IDC_INFO_FLOAT_HIGH = 1163,
    IDC_INFO_PROFILE = 1170,
    IDC_INFO_PROFILE_CHANGE = 1171,
    // calibration
    IDC_INFO_CAL_NAME = 1052,
    IDC_INFO_UNITS_PER_PIXEL = 1053,
    IDC_INFO_PIXELS_PER_UNIT = 1054,
    IDC_INFO_INT_NAME = 1055,
    IDC_INFO_INT_TYPE = 1056,
    // set and property
    IDC_INFO_CHANNEL = 4000,
    IDC_INFO_EMISSION = 4001,
    IDC_INFO_APERTURE = 4002,
    IDC_INFO_INDEX = 4003,
    IDC_INFO_POS_X = 4004,
    IDC_INFO_POS_Y = 4005,
    IDC_INFO_POS_Z = 4006,
    IDC_INFO_SET_TITLE = 4007,
    IDC_INFO_SET_PLACE = 4008,
    IDC_INFO_CAPTURE_TIME = 4009,
    IDC_INFO_EXCITATION = 4010,
    IDC_INFO_TIME_POINT = 4011,
    IDC_INFO_WELL = 4012,
    IDC_INFO_MAGNIFIER = 4013,
    IDC_INFO_DEVICE = 4014,
    IDC_INFO_EXPOSURE = 4015,
    IDC_INFO_GAIN = 4016,
    IDC_INFO_OFFSET = 4017,
    IDC_INFO_GAMMA = 4018,
    IDC_INFO_BIN_X = 4019,
    IDC_INFO_BIN_Y = 4020,
    // report
    IDC_RPT_FILE = 1069,
    IDC_RPT_PRINTER = 1070,
    IDC_RPT_CLIPBOARD = 1071,
    IDC_RPT_GENERAL = 1072,
    IDC_RPT_ALL = 1073,
    IDC_RPT_FILE_SECTION = 1074,
    IDC_RPT_CALIBRATION = 1075,
    IDC_RPT_IMAGE = 1076,
    IDC_RPT_PATH = 1077,
    IDC_RPT_BROWSE = 1078,
    IDC_RPT_OUTPUT = 1079,
    IDC_RPT_SET = 1080,
};

// The end of an edit in a numeric edit; a plain edit losing the focus after
// a change counts the same.
constexpr WORD kInfoEditDone = 6;

// 0 without an active image window, else 1; with `setPage` the set and
// property page comes to the front.
int ShowImageInfoSheet(HWND parent, int setPage);
// Refills pages 0 to 4 (those made) when the sheet is open and `flag`.
void RefreshInfoPages(HWND ignored, int flag);
// Refills the set and property page, or the image page.
void RefreshInfoWindowA();
void RefreshInfoWindowB();
// Destroys the sheet when no image window other than `closing` remains.
void CloseInfoSheetIfLast(HWND closing);
// The intensity range of the active image becomes its value span.
void AutoContrastActiveImage();

// The open sheet window and its page windows (null when not made).
HWND InfoSheetWindow();
HWND InfoSheetPage(int page);

// Writes the report of the active image: destination 1 to `path`, 2 to the
// printer, 3 to the clipboard.  A failure shows message 61457; false then.
bool ExportInfoReport(HWND mainWindow, int destination, const InfoSections& sections, const std::string& path);

#endif
