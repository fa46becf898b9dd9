// The DeltaVision header as the reader uses it, and the layout of the
// sections it derives from the header and the file's size.  Every size is
// checked against the file before the reader allocates anything.
//
//   Header h;  BinaryFile file;
//   if (readHeader(path, file, h) == 0 && plan(h, file.size(), layout) == Problem::None)
//       ... section positionOf(layout, p).section starts at
//           layout.dataStart + section * layout.sectionBytes
#pragma once

#include "readerkit.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtfmt::dv {

constexpr size_t kHeaderBytes = 1024;
constexpr int32_t kModeSigned16 = 1;
constexpr int32_t kModeUnsigned16 = 6;

// The fields read, in host order (a big-endian file's fields swapped).
struct Header {
    bool bigEndian = false;
    int32_t width = 0, height = 0, sections = 0, mode = 0;
    float pixelWidth = 0, pixelHeight = 0, zStep = 0, zOrigin = 0;
    int32_t extendedBytes = 0;
    int16_t timePoints = 0, wavelengthCount = 0;
    float minimum[5] = {}, maximum[5] = {};
    int16_t wavelength[5] = {};
};

// 0, or kStatusDamaged for fewer than 1024 bytes or a wrong identifier.
LONG parseHeader(const uint8_t* bytes, size_t count, Header& out);
// 0, kStatusCannotOpen or kStatusDamaged; the file stays open for the
// pixels.
LONG readHeader(const char* path, BinaryFile& file, Header& out);

struct Layout {
    LONG width = 0, height = 0, sections = 0;
    LONG wavelengths = 0, timePoints = 0, zPlanes = 0;
    int type = 0;                           // IMC_GRAY12 or IMC_GRAY16
    double displayLow = 0, displayHigh = 0; // of the header's wavelength ranges
    bool signedPixels = false, swapPixels = false;
    uint64_t dataStart = 0, sectionBytes = 0;
};

enum class Problem { None, Damaged, TooLarge, EndsEarly, UnsupportedMode };

// The layout of a header in a file of `fileSize` bytes.
Problem plan(const Header& h, uint64_t fileSize, Layout& out);
// The one-line message of a problem.
std::string problemText(Problem problem, const Header& h, const char* path);

// What output position p (over the whole file) holds.
struct Position {
    LONG wavelength = 0, time = 0, plane = 0, section = 0;
};
Position positionOf(const Layout& layout, LONG p);

} // namespace vtfmt::dv
