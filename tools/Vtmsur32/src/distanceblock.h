// The distances kept with an image file: the workspace stream "Distances"
// and the private TIFF tag 40107 hold the same block, little-endian:
//
//   0 magic 0x10208040   4 version 0x50000   8 number of distances
//   12 label colour (RGB)   16 the label font (60 bytes: height, width,
//   escapement, orientation, weight as 32-bit values, italic, underline,
//   strike-out, character set, output precision, clip precision,
//   quality, pitch and family as bytes, the face in 32 bytes)
//   76 + 16 i: distance i as start x, start y, end x, end y (32-bit signed)
//
// The block is 76 + 16 n bytes.  Blocks written by earlier versions are
// 76 + 8 n bytes long with the distances at 16 + 16 i, where from the
// second distance on they share bytes with the font: they are read with
// the distances that lie wholly inside the block and without a font.
#ifndef VTMSUR32_DISTANCEBLOCK_H
#define VTMSUR32_DISTANCEBLOCK_H

#include "planegeom.h"

#include <vtsys/wingdi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vtmsur {

inline constexpr uint32_t kDistanceBlockMagic = 0x10208040;
inline constexpr uint32_t kDistanceBlockVersion = 0x50000;
inline constexpr size_t kDistanceBlockHeader = 76;
inline constexpr size_t kDistanceRecordSize = 16;
inline constexpr const char* kDistanceStream = "Distances";
inline constexpr uint16_t kDistanceTag = 40107;
// More distances than any image holds: a count above it is damage.
inline constexpr uint32_t kDistanceBlockMaxCount = 1u << 20;

struct DistanceLine {
    Point start;
    Point end;
    friend bool operator==(const DistanceLine&, const DistanceLine&) = default;
};

struct DistanceBlock {
    uint32_t colour = 0xFFFF;
    bool hasFont = true; // false for a block of the earlier layout
    LOGFONT font {};
    std::vector<DistanceLine> lines;
};

std::vector<uint8_t> EncodeDistanceBlock(const DistanceBlock& block);

// False with the reason in `why` (in words) for a block that is not one
// of ours: too short, another magic or version, a count its length does
// not hold.
bool DecodeDistanceBlock(const uint8_t* data, size_t size, DistanceBlock& block, std::string& why);

} // namespace vtmsur

#endif // VTMSUR32_DISTANCEBLOCK_H
