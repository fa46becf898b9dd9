// Stamping a dye on frames of an image.
#include "dyeapply.h"

#include "vtmcall32_codes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dye {

// Works out which frames of an image a dye reaches, builds the colour ramps for its tint and
// writes wavelengths, name and table onto those frames one at a time. framesOf turns a mode into a
// first frame and a count; stampFrames walks them and stops at the first frame that fails. The
// table from tintTable travels inside the Stamp and is copied into a fresh block for each frame.
// The Outcome counts the finished frames, and shortfall turns those counts into words after a run
// that stopped early.
Table tintTable(const uint8_t colour[3])
{
    Table t {};
    // The three ramps lie one after the other: entry i of component c is at c * 256 + i. With a
    // component of 200, entry 128 is 25600 / 255 = 100 and entry 255 is exactly 200.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            t[static_cast<size_t>(c * 256 + i)] = static_cast<uint8_t>(i * colour[c] / 255);
    return t;
}

bool framesOf(CORIMG image, int mode, int& first, int& count)
{
    LONG frames = 0;
    if (CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames) != 0 || frames < 1)
        frames = 1;
    switch (mode) {
    case kActiveFrame: {
        LONG current = 0;
        if (CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current) != 0 || current < 0 || current >= frames)
            current = 0;
        first = static_cast<int>(current);
        count = 1;
        return true;
    }
    case kAllFrames:
        first = 0;
        count = static_cast<int>(frames);
        return true;
    case kFrameRange: {
        COR_FRAME_RANGE range {};
        // A range that cannot be read, is empty or starts outside the image falls back to all
        // frames instead of failing.
        if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) != 0 || range.count < 1 || range.first < 0
            || range.first >= frames) {
            first = 0;
            count = static_cast<int>(frames);
            return true;
        }
        first = static_cast<int>(range.first);
        // Cuts the range at the last frame: first 2 and count 5 on 4 frames gives a count of 2.
        count = static_cast<int>(std::min<LONG>(range.count, frames - range.first));
        return true;
    }
    default:
        return false;
    }
}

namespace {

// Whether the frame names no channel yet: no name block, or one of at
// most one byte (an empty text).
bool namesNoChannel(CORIMG image, int frame)
{
    LONG size = 0;
    return CorImgGetFrameDataSize(image, kTagName, frame, &size) != 0 || size <= 1;
}

} // namespace

Outcome stampFrames(CORIMG image, int first, int count, const Stamp& stamp)
{
    Outcome o;
    o.first = first;
    o.count = count;
    const std::vector<char> name(stamp.name.c_str(), stamp.name.c_str() + stamp.name.size() + 1);
    for (int f = first; f < first + count; ++f) {
        // The table first: a frame it fails on is left untouched.
        void* table = nullptr;
        if (stamp.tint) {
            table = stamp.allocate ? stamp.allocate(COR_MEM_FIXED, kTableBytes) : nullptr;
            if (!table) {
                o.result = MCR_NO_MEMORY;
                return o;
            }
            std::memcpy(table, stamp.table.data(), kTableBytes);
        }
        const bool stamped = CorImgSetFrameData(image, &stamp.emission, sizeof stamp.emission, kTagEmission, f) == 0
            && CorImgSetFrameData(image, &stamp.excitation, sizeof stamp.excitation, kTagExcitation, f) == 0
            && (!namesNoChannel(image, f)
                || CorImgSetFrameData(image, name.data(), static_cast<LONG>(name.size()), kTagName, f) == 0);
        // The image owns the table behind a pointer-sized block: storing the
        // new address frees the one it replaces, once.
        if (!stamped || (table && CorImgSetFrameData(image, &table, sizeof table, kTagTable, f) != 0)) {
            // The image has not taken this block over, so it is still ours to free.
            if (table)
                CorImgFreeMem(table);
            o.result = MCR_NO_MEMORY;
            return o;
        }
        ++o.done;
    }
    return o;
}

std::string shortfall(const Outcome& o)
{
    // Expects done to be less than count. First 2, count 4 and done 1 give last 5 and stopped 3:
    // "frame 2 was stamped, frames 3-5 were not".
    const int last = o.first + o.count - 1;
    const int stopped = o.first + o.done;
    std::string text;
    if (o.done == 0)
        text = "no frame was stamped";
    else if (o.done == 1)
        text = "frame " + std::to_string(o.first) + " was stamped";
    else
        text = "frames " + std::to_string(o.first) + "-" + std::to_string(stopped - 1) + " were stamped";
    text += stopped == last ? ", frame " + std::to_string(last) + " was not"
                            : ", frames " + std::to_string(stopped) + "-" + std::to_string(last) + " were not";
    return text;
}

} // namespace dye
