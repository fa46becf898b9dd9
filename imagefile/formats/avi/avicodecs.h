// The AVI compressor table: entry 0 stores frames uncompressed (bottom-up
// BI_RGB rows, 8 bits with a colour table or 24 bits), entries 1 and up are
// the encoders of this build that go into AVI and take the image.  It is
// the library's, one per process: FillAviCodecList and BuildAviCodecTable
// rebuild it, a save empties it when it ends, and a save's compression
// option is an index into it.
//
//     BuildAviCodecTable(image);
//     const vtfmt::avi::Compressor* c = vtfmt::avi::compressorAt(option); // null: no such entry
#pragma once

#include "vtsys/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtfmt::avi {

constexpr int kTableSize = 100;
constexpr const char kNoCompression[] = "Full frames (uncompressed)";

struct Compressor {
    const char* encoder;     // FFmpeg's name of the encoder
    const char* description; // what the options dialog lists
    int colourFormat;        // AVPixelFormat the encoder is given for colour frames
    int greyFormat;          // ... for grey frames
    int quality;             // fixed quantiser (lossy encoders), 0: the encoder's own
};

// The table as the last build left it: its count (0 = not built) and the
// four-character code of each entry (entry 0 four blanks).
int tableCount();
uint32_t tableCode(int index);
// The compressor of entry `index` (1 and up), null for entry 0 and for an
// index that names no entry.
const Compressor* compressorAt(int index);
// Empties the table.
void clearTable();
// Rebuilds the table for the image and gives the texts of its entries
// (entry 0 first), as the options dialog lists them.
std::vector<std::string> buildTable(LONG image);

} // namespace vtfmt::avi
