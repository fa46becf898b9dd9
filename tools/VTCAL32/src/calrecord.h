// The binary records the calibration tool keeps inside image files, both
// little-endian:
//
// "CalSpatial", a stream of workspace files (296 bytes): the image's
// spatial calibration.
//     0 name (128, NUL-terminated)   128 unit name (128)
//   256 pixels per unit x (double)   264 y
//   272 origin x (double)            280 y
//   288 angle offset in degrees (double)
//
// Tag 40106 of TIFF files (376 bytes): the scale marker drawn over the
// image.
//     0 magic 0x10204080             4 version (2 written; 1 and 2 read)
//     8 number of lines (1 or 2)    12 line 1: x0, y0, x1, y1 (int32)
//    28 line 2 (zeros for one line) 44 label x, 48 label y (int32)
//    52 reserved (8, zero)          60 label text (252, NUL-terminated)
//   312 label colour 0x00BBGGRR (version 2)
//   316 label font: height, width, escapement, orientation, weight
//       (int32); italic, underline, strike-out, character set, output
//       precision, clipping precision, quality, pitch and family (bytes);
//       face name (32)
#ifndef VTCAL32_CALRECORD_H
#define VTCAL32_CALRECORD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vtcal {

inline constexpr const char* kSpatialStreamName = "CalSpatial";
inline constexpr size_t kSpatialRecordSize = 296;

struct SpatialRecord {
    std::string name, unit;
    double pixelsPerUnit[2] = {1, 1};
    double origin[2] = {0, 0};
    double angle = 0;
};

std::array<uint8_t, kSpatialRecordSize> EncodeSpatialRecord(const SpatialRecord& record);
// False, with `why` in words, when the bytes are not a record of a
// calibration: another size, or values no calibration holds (pixels per
// unit not above 0, a value that is not finite).
bool DecodeSpatialRecord(const uint8_t* data, size_t size, SpatialRecord& out, std::string& why);

inline constexpr uint16_t kMarkerTag = 40106;
inline constexpr size_t kMarkerRecordSize = 376;
inline constexpr uint32_t kMarkerMagic = 0x10204080;

struct MarkerFont {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string face; // up to 31 characters
};

struct MarkerRecord {
    uint32_t version = 2;
    int lines = 1;
    int32_t line[2][4] = {};
    int32_t labelX = 0, labelY = 0;
    std::string text; // up to 251 characters
    uint32_t colour = 0;
    MarkerFont font;
};

std::array<uint8_t, kMarkerRecordSize> EncodeMarkerRecord(const MarkerRecord& record);
// False, with `why`, for another size, magic or version, or a line count
// other than 1 or 2.
bool DecodeMarkerRecord(const uint8_t* data, size_t size, MarkerRecord& out, std::string& why);

} // namespace vtcal

#endif // VTCAL32_CALRECORD_H
