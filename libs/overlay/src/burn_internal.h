// The burn-in's plan: what the rendered pictures of an overlay ask to
// change in an image, gathered for the whole image before one pixel is
// written.
//
//   BurnPlan plan;
//   if (renderPlan(overlay, width, height, bandRowsFor(width, b), burnWriterFor(type), ctx, plan))
//       writePlan(image, plan);
//
// Why this shape: the pictures are drawn band by band (a band's bitmap stays
// within 1 MiB), and any band may fail (a bitmap that cannot be made, an
// object that cannot draw).  Rendering every band first and keeping only the
// covered pixels (runs of the mask with their pixels, converted to the
// image's type by a converter chosen once per call) means a failure leaves
// the image as it was; writing is then a copy of runs known good.  The two band pictures
// are made once and cleared between bands; only the columns some object
// can reach are scanned in each row.
#ifndef KSOVR50_BURN_INTERNAL_H
#define KSOVR50_BURN_INTERNAL_H

#include "ksovr50/graphovr.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ksovr {

// Bytes per screen pixel ((planes x bits + 4) / 8) to the rows of one band:
// 1,048,576 / width / bytes, in that order of integer divisions; an image too
// wide for one row in the budget is burnt in one-row bands.
int bandRowsFor(int width, int bytesPerPixel);
int bandCountFor(int height, int bandRows);

// One run of covered pixels of a row: columns [x, x + n), whose pixels (in
// the image's type) start at byte `at` of BurnPlan::pixels.
struct BurnRun {
    int32_t x;
    int32_t n;
    size_t at;
};

// Covered pixels row by row: rows[y] .. rows[y + 1] index the runs of row y.
// The pixels are stored as the image holds them, pixelBytes each, ready to
// be copied into the rows.
struct BurnPlan {
    int width = 0;
    int height = 0;
    int pixelBytes = 1;
    int firstRow = -1; // rows holding runs: firstRow .. lastRow (none: -1)
    int lastRow = -1;
    std::vector<uint32_t> rows;
    std::vector<BurnRun> runs;
    std::vector<uint8_t> pixels;
};

// The grey of a colour: (77 R + 151 G + 28 B + 128) >> 8.
inline unsigned greyOf(uint32_t rgb)
{
    return (77u * ((rgb >> 16) & 0xFF) + 151u * ((rgb >> 8) & 0xFF) + 28u * (rgb & 0xFF) + 128u) >> 8;
}

// What the writers of some types need beside the runs.
struct BurnContext {
    double floatMin = 0;   // IMC_FLOAT: intensity range low
    double floatScale = 0; // (high - low) / 255
    bool paletteGrey = true;
    const uint8_t* palette = nullptr;                         // IMC_PALETTE without grey mode: 256 RGB triples
    std::unordered_map<uint32_t, uint8_t>* nearest = nullptr; // colours already mapped
};

// Turns n picture pixels (0x??RRGGBB, the top byte ignored) into n pixels
// of an image type at `out`, which is aligned for the type's elements.
using BurnConverter = void (*)(const uint32_t* colours, size_t n, uint8_t* out, const BurnContext& ctx);

struct BurnWriter {
    BurnConverter convert = nullptr;
    int pixelBytes = 0;
};

// The converter of an image type and its bytes per pixel; a null converter
// for types that are never burnt (bilevel and type 7).
BurnWriter burnWriterFor(int imageType);

// The palette index nearest to a colour (squared distance, the lowest index
// among equals).
uint8_t nearestPaletteIndex(const uint8_t* palette, uint32_t rgb);

// A top-down 32-bit picture in a memory context of the window layer: its
// pixels are read straight from the bits, B, G, R, unused (0x00RRGGBB as a
// number).  Everything it made is released with it.
class MemoryPicture {
public:
    MemoryPicture(int width, int height);
    ~MemoryPicture();
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;

    bool ready() const { return m_bits != nullptr; }
    HDC dc() const { return m_dc; }
    const uint32_t* row(int y) const { return m_bits + static_cast<size_t>(y) * static_cast<size_t>(m_width); }
    uint32_t* row(int y) { return m_bits + static_cast<size_t>(y) * static_cast<size_t>(m_width); }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
    int m_width = 0;
};

// The image rectangle an object can draw into: its bound rectangle with
// its line endings, widened by half its pen and a little, with its label's.
CRect drawnExtentOf(CkGraphObj& obj);

} // namespace ksovr

#endif
