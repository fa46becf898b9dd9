// DigitalMicrograph (DM3) files by handle: open a file, count its images
// (thumbnails are left out), open an image, get its information record,
// read its pixel array, get its texts, release and close.
//
//   DWORD file = 0, image = 0, counts[2] = {};
//   if (Dm3OpenFile(L"/data/cell.dm3", &file) == DM3_OK
//       && Dm3GetImageCount(file, counts) == DM3_OK && counts[0] > 0
//       && Dm3GetImage(file, 0, &image) == DM3_OK) {
//       Dm3ImageRecord record;
//       Dm3GetImageInfo(image, &record);     // sizes, type, calibration, microscope
//       ...Dm3ReadImageData(image, buffer, bytes, &written);
//   }
//   Dm3CloseFile(file);                      // releases its images too
//
// Handles are process-wide 32-bit numbers from 1, never reused; the handle
// of a closed file, or of an image of a closed file, answers DM3_BAD_HANDLE.
// Files are opened for reading only.  Texts are wide (16-bit) characters;
// the record's text pointers point into the image object and stay valid
// until its handle is released or its file closed.  No function shows a
// message; every one returns a status, DM3_OK on success.  Calls are made
// from one thread at a time.
#pragma once

#include "vtsys/wintypes.h"

#include <cstdint>

enum Dm3Status : LONG {
    DM3_OK = 0,
    DM3_BAD_HANDLE = 2,    // unknown file or image handle
    DM3_NO_HANDLE = 3,     // no handle left
    DM3_BAD_IMAGE = 4,     // image number not below the file's image count
    DM3_BAD_KIND = 5,      // unknown text kind
    DM3_BAD_AXIS = 6,      // axis index not below the dimension count
    DM3_SMALL_BUFFER = 10, // the caller's buffer is too small (nothing copied)
    DM3_CANNOT_OPEN = 11,  // the file cannot be opened or its tags cannot be read
    DM3_READ_FAILED = 12,  // the pixel array cannot be read
};

// Texts of Dm3GetImageText.
enum Dm3TextKind : LONG {
    DM3_TEXT_DESCRIPTION = 1,
    DM3_TEXT_FORMAT = 2,    // "Image", "Spectrum", "Spectrum image" or the file's own
    DM3_TEXT_DATA_TYPE = 3, // "Real 4"
    DM3_TEXT_INTENSITY_UNITS = 4,
    DM3_TEXT_AXIS_UNITS = 5, // of the axis given by the axis index
};

#pragma pack(push, 8)
struct Dm3ImageRecord {
    // Pair 0 the intensity, pair i + 1 axis i; defined when calibrationsPresent.
    double calibration[6][2]; // origin, scale
    BYTE calibrationsPresent;
    double csMm;
    const uint16_t* illuminationMode;
    double indicatedMagnification;
    const uint16_t* name;
    const uint16_t* operationMode;
    const uint16_t* operatorName;
    const uint16_t* specimen;
    double voltage;
    // Cs(mm), Illumination Mode, IndicatedMagnification, Name, Operation
    // Mode, Operator, Specimen, Voltage.
    BYTE present[8];
    DWORD dimensionCount; // 0-4
    DWORD dimensions[4];  // dimension 0 the width, 1 the height
    WORD dataLayout;      // 1, or 2 for DataType 5
    DWORD dataType;       // the DataType code
    DWORD components;
    DWORD elementSize;
    double highLimit;
    double lowLimit;
    BYTE limitsPresent;
    BYTE shape[4];       // scalar, complex, RGB, RGBA
    BYTE numberClass[5]; // none, signed, unsigned, real, binary
};
#pragma pack(pop)

VT_EXPORT LONG Dm3OpenFile(const uint16_t* path, DWORD* file);
VT_EXPORT LONG Dm3CloseFile(DWORD file);
// counts[0] images, counts[1] thumbnails.
VT_EXPORT LONG Dm3GetImageCount(DWORD file, DWORD* counts);
VT_EXPORT LONG Dm3GetImage(DWORD file, DWORD number, DWORD* image);
VT_EXPORT LONG Dm3ReleaseImage(DWORD image);
VT_EXPORT LONG Dm3GetImageInfo(DWORD image, Dm3ImageRecord* record);
// The pixels, dimension 0 fastest, in the element type of the data type.
VT_EXPORT LONG Dm3ReadImageData(DWORD image, void* buffer, uint64_t bytes, uint64_t* written);
// Copies the text without a terminating zero; *length its characters.
VT_EXPORT LONG Dm3GetImageText(DWORD image, LONG kind, uint16_t* buffer, DWORD capacity, DWORD* length, DWORD axis);
