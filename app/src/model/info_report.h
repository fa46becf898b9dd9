// What the image information sheet shows, as text: the display names of
// image types and compressions, the memory figures, stage positions, the
// recorded statements of the description fields, and the plain text report
// of an image with its file, pixel layout, calibration and frame
// properties.
//
//     InfoSubject subject {image, "cells.tif", docId, setText};
//     const std::string text = InfoReportText(subject, InfoSections {});
//     if (!WriteInfoReportFile(path, text))
//         ...  // message 61457
//
// Everything here reads the core image only; the window title, document id
// and image set description come from the caller, so that the report can
// be written without a screen.  Report lines end with "\r\n"; a value line
// is the label right-aligned in 20 characters, " : " and the value.
#ifndef VTWIN32_MODEL_INFO_REPORT_H
#define VTWIN32_MODEL_INFO_REPORT_H

#include "corimg.h"
#include "vtsys/windows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Registers the texts of the sheet and the report (idempotent); the
// functions below register them themselves.
void RegisterInfoStrings();
// String `id` of the main program as a string.
std::string InfoText(UINT id);

// Image type (attribute 1) by name: "8-bit Gray Scale" and so on, unknown
// (61448) for a code without a name.
std::string ImageTypeName(LONG type);

// Channels, bits per channel and the bytes-per-pixel text of an image type.
struct PixelLayout {
    int channels;
    int bitsPerChannel;
    const char* bytesPerPixel;
    int bitsPerPixel() const { return channels * bitsPerChannel; }
};
PixelLayout PixelLayoutOf(LONG type);

// The compression digit of the format attribute ("tif,6": 6) by name.
std::string CompressionName(int code);

// Thousands separated by commas: 1572864 gives "1,572,864".
std::string CommaNumber(uint64_t value);
// A memory total as the image page shows it: bytes up to 101,376, KB up to
// 10,485,760 bytes, MB above.
std::string MemoryText(uint64_t bytes);
// `value` with ftoa's field of `digits` characters.
std::string FormatDigits(double value, int digits);

// A frame's stage position: X and Y only together (a frame with one of the
// two has neither), Z on its own.
struct StagePosition {
    std::optional<double> x, y, z;
};
StagePosition StageOf(CORIMG image, int frame);

// The image's spatial calibration; `present` false when it has none.
struct SpatialCalibration {
    bool present = false;
    std::string name, unit;
    double unitsPerPixel[2] = {1, 1}; // X, Y
    double pixelsPerUnit[2] = {1, 1};
};
SpatialCalibration SpatialCalibrationOf(CORIMG image);
// An X and a Y figure of a calibration side by side.
std::string XYText(const double* xy);
// The name of the image's intensity calibration and its kind in words;
// both empty when it has none.
struct IntensityCalibration {
    std::string name, type;
};
IntensityCalibration IntensityCalibrationOf(CORIMG image);

// Typed frame tags; nothing when the tag is absent or of another size.
std::optional<double> FrameDouble(CORIMG image, LONG tag, int frame);
std::optional<std::string> FrameText(CORIMG image, LONG tag, int frame);
// A text attribute of the image (title 15, author 3, comment 7, ...).
std::string ImageText(CORIMG image, int code, LONG param1 = 0, LONG param2 = 0);

// The acquisition time of a frame (attribute 66) as a time point; empty
// when the frame has none.
std::string FrameDateText(CORIMG image, int frame);
// The time point of tag -863 as page 4 shows it: date and time with
// milliseconds, only the time of day for a year before 1800.
std::string TimePointText(const FILETIME& when);
// A file's modification time, local, on a 12-hour clock with AM / PM.
std::string FileDateText(int64_t unixSeconds);
// "%s bytes" of the file's size, its date and access; all empty when the
// file cannot be examined.
struct FileFacts {
    std::string size, date, access;
};
FileFacts FileFactsOf(const std::string& path);

// Recorded statements of the description fields.  The text is written as a
// macro literal (KsBasicQuote), so that a quote in it replays to the same
// text.
std::string DescriptionStatement(std::string_view field, std::string_view text);
// VtWsChangeInfo(INF_DPIX, 300) for axis 1, INF_DPIY for axis 2.
std::string ResolutionStatement(int axis, long dpi);
// Dots per inch typed into a resolution field, truncated: 300.9 is 300.
long ResolutionFromTyped(double typed);

// The comment lines of the report: label 61475 on the first line, 23 blanks
// before the others; the text cut at every line break, and a piece of 230
// characters or more cut at its first blank within 240 characters (after
// 240 when there is none or the piece starts with one).
void WriteInfoReportComment(std::string_view text, std::string& out);

struct InfoSections {
    bool general = true;
    bool file = true;
    bool image = true;
    bool calibration = true;
    bool setAndProperty = true;
};

struct InfoSubject {
    CORIMG image = -1;
    std::string title; // the image window's title
    int docId = 0;
    // The image set line (control 4008); empty: not a member of a set.
    std::string setDescription;
};

// The set title (control 4007) and the frame's place in its set (4008):
// the number of dimensions, complete or not, and the frame's position in
// each dimension of more than one value.  Outside a set (id -1, or no set
// manager): string 11000.
std::string InfoSetTitle(int setId);
std::string InfoSetLocation(int setId, int docId, int frame);

// The whole report of the selected sections.
std::string InfoReportText(const InfoSubject& subject, const InfoSections& sections);

// Writes `text` to `path` through a temporary file beside it that is
// renamed over it, so that a failed write leaves an old report whole.
// False when the file cannot be written.
bool WriteInfoReportFile(const std::string& path, const std::string& text);

// Message and label ids the sheet uses too.
enum InfoStringId : UINT {
    IDS_INFO_BYTES = 14046,
    IDS_INFO_KB = 14047,
    IDS_INFO_MB = 14048,
    IDS_INFO_UNKNOWN_PROP = 14013,
    IDS_INFO_MISSING = 14018,
    IDS_INFO_EDIT = 14043,
    IDS_INFO_OK = 14044,
    IDS_INFO_TEXT_FILTER = 14021,
    IDS_INFO_YES = 30114,
    IDS_INFO_NO = 30115,
    IDS_INFO_READ_WRITE = 30116,
    IDS_INFO_READ_ONLY = 30117,
    IDS_INFO_CLOSE = 30207,
    IDS_INFO_UNKNOWN = 61448,
    IDS_INFO_OF = 61450,
    IDS_INFO_DEST_TITLE = 61451,
    IDS_INFO_PRINT_TITLE = 61452,
    IDS_INFO_TEMP_FAILED = 61457,
    IDS_INFO_SHEET = 61506,
    IDS_INFO_MICRON = 61539,
    IDS_INFO_NOT_IN_SET = 11000,
};

#endif
