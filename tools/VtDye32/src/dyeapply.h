// Stamping a dye on frames of an image: its emission and excitation
// wavelengths (-879, -864, doubles), its name (-878, kept when the frame
// already names a channel) and, when tinting, a 768-byte colour table
// (-926) that ramps from black to the dye's colour.  Nothing here asks the
// main program anything: the tool, the tests and the bench call it alike.
#pragma once

#include "corimg.h"

#include <array>
#include <cstdint>
#include <string>

namespace dye {

inline constexpr LONG kTagEmission = -879;
inline constexpr LONG kTagExcitation = -864;
inline constexpr LONG kTagName = -878;
inline constexpr LONG kTagTable = COR_TAG_LUT_PTR;
inline constexpr size_t kTableBytes = 768;

// The frames apply reaches, by mode.
enum Mode : int { kActiveFrame = 1, kAllFrames = 2, kFrameRange = 3 };

using Table = std::array<uint8_t, kTableBytes>;

// Red, green and blue ramps of 256 entries each: entry i is i x c / 255 of
// the colour's component c, rounded toward zero.
Table tintTable(const uint8_t colour[3]);

// Where a colour table's memory comes from: the image core's blocks, which
// the image frees when the table is replaced or the image is freed.
using Allocate = void* (*)(UINT flags, DWORD size);

struct Stamp {
    std::string name;
    double emission = 0;
    double excitation = -1;
    bool tint = false;
    Table table {};
    Allocate allocate = &CorImgAlloc;
};

// What one apply did: frames first .. first + count - 1 were chosen, the
// first `done` of them stamped; `result` is 0 or a negative code.
struct Outcome {
    int result = 0;
    int first = 0;
    int count = 0;
    int done = 0;
};

// The frames of `mode` on `image`: first and count; false for a mode other
// than the three.
bool framesOf(CORIMG image, int mode, int& first, int& count);

// The words of an outcome that stopped short, for the error output: which
// frames were stamped and which were not.
std::string shortfall(const Outcome& o);

// Stamps frames first .. first + count - 1.  A colour table that cannot be
// allocated ends the loop with -8 before the frame is touched: the frames
// before it keep their stamps, that one and the rest stay as they were.
Outcome stampFrames(CORIMG image, int first, int count, const Stamp& stamp);

} // namespace dye
