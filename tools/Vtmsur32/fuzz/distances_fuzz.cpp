// The block of distances kept with image files (the workspace stream
// "Distances", TIFF tag 40107) under the fuzzer: a block is either refused
// with its reason or decoded into distances that lie inside it, which
// encode again to a block that decodes to the same distances.
#include "distanceblock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vtmsur::DistanceBlock block;
    std::string why;
    if (!vtmsur::DecodeDistanceBlock(data, size, block, why)) {
        if (why.empty())
            std::abort();
        return 0;
    }
    if (block.lines.size() * vtmsur::kDistanceRecordSize > size)
        std::abort();
    const auto again = vtmsur::EncodeDistanceBlock(block);
    vtmsur::DistanceBlock back;
    if (!vtmsur::DecodeDistanceBlock(again.data(), again.size(), back, why) || back.lines != block.lines)
        std::abort();
    return 0;
}
