// Leica confocal series described by a ".lei" block file: the parsed
// description, the parser and the text conversions the reader and its tests
// share.
#pragma once

#include "readerkit.h"

#include "opxcal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lei {

// Dimension codes: the first two UTF-16 characters of the name as one
// little-endian 32-bit value.
constexpr uint32_t kDimX = 120, kDimY = 121, kDimZ = 122, kDimT = 116;
constexpr uint32_t kDimChannel = 0x00680063; // "ch"
constexpr uint32_t kDimLambda = 0x0061006C;  // "la"

struct LeiDimension {
    uint32_t code = 0;
    LONG size = 0;
};

struct LeiSeries {
    ~LeiSeries();
    LeiSeries() = default;
    LeiSeries(const LeiSeries&) = delete;
    LeiSeries& operator=(const LeiSeries&) = delete;

    LONG width = 0, height = 0, imageCount = 0;
    int imageType = -1;
    int bitsPerSample = 0;
    double maximumValue = 0.0;
    double zStep = 0.0, zOrigin = 0.0, timeStep = 0.0, timeOrigin = 0.0;
    std::string seriesName;
    std::string folder; // with its final separator
    OPXCAL calibration = nullptr;
    std::string extension;
    uint32_t nameLength = 0;
    std::vector<std::string> fileNames;
    std::vector<LeiDimension> dimensions;
    LONG zCount = 0, timeCount = 0, channelCount = 0;
    std::vector<std::string> channelNames;
    std::vector<std::string> timeStamps;
    bool raw = false;
    double aperture = -1.0, refractiveIndex = -1.0;
    bool channelNotLast = false;
    size_t channelPosition = 0;
    std::vector<double> emission, excitation;
    bool sawInformation = false; // tag 15 read
};

enum class ParseMode { Sizes = 0, Names = 1, Everything = 2 };

// Parses the series at `path`: 0, or kStatusNoMemory, kStatusDamaged
// (malformed or unopenable) or kStatusReadError (the file ends inside a
// block) with `why` naming the field.
LONG parseLeiSeries(const char* path, LeiSeries& out, ParseMode mode, std::string& why);
// The same on bytes already in memory (the fuzz target and the tests).
LONG parseLeiBytes(
    const uint8_t* bytes, size_t size, const char* path, LeiSeries& out, ParseMode mode, std::string& why);

// The words of a parse failure: the file, the field and the status.
std::string parseErrorText(LONG status, const std::string& why, const char* path);

// A time stamp "YYYY-MM-DD hh:mm:ss:mmm" as "MM/DD/YYYY hh:mm:ss.mmm EDT".
std::string stampText(const std::string& stamp);
// Seconds after the start of 1601 as a FILETIME, to the millisecond; false
// when the value is not finite or out of range.
bool secondsToFileTime(double seconds, FILETIME& out);
// The file index frame k of the image comes from when the channels are
// regrouped.
LONG regroupedIndex(const LeiSeries& s, LONG index);
// The channel, z and time index of file index `index`.
struct FramePlace {
    LONG channel = 0, z = 0, time = 0;
};
FramePlace placeOf(const LeiSeries& s, LONG index);

} // namespace lei
