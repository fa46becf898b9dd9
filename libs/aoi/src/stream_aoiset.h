// The "AOIList" stream of a workspace: an image's set of several areas of
// interest as bytes, and back.  Only the standard library and the plain
// POINT record are used, so the fuzzer takes this file as it stands.
#ifndef VTAOI32_STREAM_AOISET_H
#define VTAOI32_STREAM_AOISET_H

#include "vtsys/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace aoi {

// One area of the set: kind 1 rectangle, 2 ellipse (two corner points,
// left-top and right-bottom), 3 polygon (its vertices).
struct SetShape {
    short kind = 0;
    std::vector<POINT> points;
};

// Points a polygon of the set may hold: its count travels in 16 bits.
constexpr size_t kSetMaxPolygonPoints = 32767;
// Entries a stream may describe.
constexpr size_t kSetMaxEntries = 32000;

// The stream as written: the versioned record with 32-bit coordinates.
std::vector<uint8_t> encodeAoiSet(const std::vector<SetShape>& shapes);

// Reads either record.  True with `shapes` filled (possibly empty) when the
// bytes are a whole, valid record; false with `why` saying what is wrong.
bool decodeAoiSet(const uint8_t* data, size_t size, std::vector<SetShape>& shapes, std::string& why);

} // namespace aoi

#endif
