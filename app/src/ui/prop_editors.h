// The property editors of the set and property page of the information
// sheet: capture settings, channel and dye, lens and immersion medium, one
// single property, the acquisition times, the time point and the Z spacing
// of the frames of the active image.
//
//     // from a page button, with the active image window
//     if (EditCaptureProperties(sheet, image, setId) == IDOK)
//         refillPage();
//
// Every editor lets the user choose the frames it writes to (the scope
// list, control 6000, with its message in 6003): the current frame, all
// frames, the frame range of the sequence toolbar, the Z stack of the
// current frame and, for the time editor, a time-point group.  OK writes the
// frame tags to each target frame in order, marks the image modified, tells
// the tools (TE_DOC_INFO_CHANGED) and records statements that repeat the
// edit; Cancel writes nothing, and so does an editor whose image is closed
// while it is open: it closes as cancelled.  A value outside its field's range is
// refused with a message at OK and the dialog stays open, so nothing half
// valid is ever written.
//
// The scope list uses the frame range of the image (attribute 70) and, for
// images of an image set, the set manager; without a set manager the image
// counts as not belonging to a set.
#ifndef VTWIN32_UI_PROP_EDITORS_H
#define VTWIN32_UI_PROP_EDITORS_H

#include "vtsys/windows.h"

#include <cstdint>
#include <string>

enum : int {
    IDD_EDIT_PROPERTY = 271,
    IDD_EDIT_ZSPACING = 272,
    IDD_EDIT_CHANNEL = 273,
    IDD_EDIT_TIME_PROPERTY = 274,
    IDD_EDIT_TIME = 275,
    IDD_EDIT_LENS = 276,
    IDD_EDIT_CAPTURE = 277,

    // Shared by every editor.
    IDC_PROP_SCOPE = 6000,
    IDC_PROP_SCOPE_MESSAGE = 6003,

    // Capture editor.
    IDC_CAPT_TAG843 = 4021,
    IDC_CAPT_MODEL = 4022,
    IDC_CAPT_SERIAL = 4023,
    IDC_CAPT_FUNCTION = 4024,
    IDC_CAPT_DRIVER = 4025,
    IDC_CAPT_EXPOSURE_ON = 6065,
    IDC_CAPT_EXPOSURE = 1969,
    IDC_CAPT_GAIN_ON = 6023,
    IDC_CAPT_GAIN = 1968,
    IDC_CAPT_OFFSET_ON = 6025,
    IDC_CAPT_OFFSET = 6028,
    IDC_CAPT_GAMMA_ON = 6026,
    IDC_CAPT_GAMMA = 6064,
    IDC_CAPT_BINNING_ON = 6035,
    IDC_CAPT_BIN_X = 6036,
    IDC_CAPT_BIN_Y = 6046,
    IDC_CAPT_RECT_ON = 6032,
    IDC_CAPT_LEFT = 6033,
    IDC_CAPT_TOP = 6034,
    IDC_CAPT_RIGHT = 6044,
    IDC_CAPT_BOTTOM = 6045,

    // Channel editor.
    IDC_CHAN_NAME = 6017,
    IDC_CHAN_EMISSION_ON = 6049,
    IDC_CHAN_EMISSION = 6051,
    IDC_CHAN_EXCITATION_ON = 6050,
    IDC_CHAN_EXCITATION = 6007,
    IDC_CHAN_COUNT_LIST = 6010,
    IDC_CHAN_RANGE_COUNT = 6012,
    IDC_CHAN_PER_CHANNEL = 6018,
    IDC_CHAN_REMAINDER = 6013,
    IDC_CHAN_EMISSION_AGREE = 6053,
    IDC_CHAN_EXCITATION_AGREE = 6054,
    IDC_CHAN_DYE_LIST = 6058,
    IDC_CHAN_FROM_LIST = 6056,
    IDC_CHAN_DYE_COLOUR = 6057,

    // Lens editor.
    IDC_LENS_FROM_LIST = 6055,
    IDC_LENS_LIST = 6057,
    IDC_LENS_MAGNIFICATION_ON = 6066,
    IDC_LENS_MAGNIFICATION = 6060,
    IDC_LENS_INDEX_ON = 6067,
    IDC_LENS_INDEX = 6061,
    IDC_LENS_MEDIUM = 6063,
    IDC_LENS_APERTURE_ON = 6068,
    IDC_LENS_APERTURE = 6062,

    // Single-property editor.
    IDC_PROP_LABEL = 6004,
    IDC_PROP_VALUE = 6005,
    IDC_PROP_UNIT = 6008,

    // Time editors.
    IDC_TIME_DATE = 6001,
    IDC_TIME_OF_DAY = 6002,
    IDC_TIME_INTERVAL = 6019,
    IDC_TIME_FROM_TIMEPOINT = 6020,
    IDC_TIME_KEEP = 6021,
    IDC_TIME_FROM_PICKERS = 6022,

    // Z spacing editor.
    IDC_Z_START = 6011,
    IDC_Z_SPACING = 6006,
    IDC_Z_STACK_LIST = 6010,
    IDC_Z_RANGE_COUNT = 6012,
    IDC_Z_STACKS = 6009,
    IDC_Z_REMAINDER = 6013,
    IDC_Z_STACKS_LABEL = 6014,
    IDC_Z_REMAINDER_LABEL = 6015,
    IDC_Z_SET_STACKS = 6069,
};

// The field that opened the lens editor: only its box starts checked when
// there are no lens records.
enum : int {
    LENS_FIELD_MAGNIFICATION = 4013,
    LENS_FIELD_INDEX = 4003,
    LENS_FIELD_APERTURE = 4002,
};

// The immersion media of the lens editor's list, in list order.
enum ImmersionMedium : int {
    MEDIUM_AIR = 0,
    MEDIUM_WATER = 1,
    MEDIUM_GLYCERINE = 2,
    MEDIUM_OIL = 3,
    MEDIUM_USER = 4,
};
// The medium whose refractive index is `index` exactly, else MEDIUM_USER.
int MediumOfIndex(double index);
// The refractive index of media 0 to 3 (0 for the user setting).
double IndexOfMedium(int medium);

// Each editor returns IDOK or IDCANCEL (also when it could not be shown).
// `image` is the core image of the active window, `setId` its image set id
// or -1.
int EditCaptureProperties(HWND owner, int32_t image, int setId);
int EditChannelProperties(HWND owner, HWND view, int32_t image, int setId);
int EditLensProperties(HWND owner, int32_t image, int setId, int field);
int EditZSpacing(HWND owner, int32_t image, int setId);

// One value of one kind with the scope list.  The editor only collects; the
// caller writes the value to the frames of `scope`.
struct SinglePropertyEdit {
    enum Kind : int { Integer = 0, Real = 1, Text = 2 };
    int32_t image = -1;
    int setId = -1;
    int kind = Real;
    std::string label;
    std::string unit;
    double real = 50.0;
    double realMin = 0.0;
    double realMax = 100.0;
    double realStep = 1.0;
    long integer = 50;
    long intMin = 0;
    long intMax = 100;
    long intStep = 1;
    std::string text;
    int scope = 1; // after OK: the chosen scope

    // The value of the kind it was edited as: 0 and empty otherwise.
    double realValue() const { return kind == Real ? real : 0.0; }
    std::string textValue() const { return kind == Text ? text : std::string(); }
};
int EditSingleProperty(HWND owner, SinglePropertyEdit& edit);

// Times are FILETIME counts: 100-nanosecond units since 1601-01-01 UTC.
// The acquisition times of the frames of a scope: a base time and a fixed
// interval (milliseconds, 1 ms to 24:59:59.999) from one frame to the next.
int EditImageTimes(HWND owner, int32_t image, int setId, uint64_t baseTime, uint32_t intervalMs = 10000);

// Now, as a FILETIME.
uint64_t CurrentFileTime();

// The time point of frames: the date and UTC time picked, milliseconds
// included; `time` holds the starting time (now, unless the caller gives
// the frame's time point) and, after OK, the picked one.
struct TimePropertyEdit {
    int32_t image = -1;
    int setId = -1;
    uint64_t time = CurrentFileTime();
    int scope = 1;
};
int EditTimeProperty(HWND owner, TimePropertyEdit& edit);

// Date and time texts of the pickers: "YYYY-MM-DD" and "HH:MM:SS.mmm" (UTC).
std::string FileTimeDateText(uint64_t time);
std::string FileTimeClockText(uint64_t time);
// Parses both texts back; false for a text that names no valid date or time.
bool ParseFileTime(const std::string& date, const std::string& clock, uint64_t& time);

#endif
