// Error-diffusion dithering of display rows to the few colours of palette
// screens.  Errors of one row are kept for the next so that the rows drawn
// through one handle or one area drawing form one continuous dither.
#ifndef VTUTIL_DITHER_INTERNAL_H
#define VTUTIL_DITHER_INTERNAL_H

#include "vtsys/wintypes.h"

#include <cstdint>
#include <vector>

namespace vtdisplay {

// Output level and error (input - level intensity) per input value.
struct QuantTable {
    BYTE level[256];
    int16_t error[256];
    BYTE topLevel;
};

VTSYS_API const QuantTable& quant2Bit();   // blue of the 3-3-2 palette
VTSYS_API const QuantTable& quant3Bit();   // red and green of the 3-3-2 palette
VTSYS_API const QuantTable& quantGrey16(); // four greys of sixteen-colour screens
VTSYS_API const QuantTable& quant1Bit();   // each channel on sixteen-colour screens

class VTSYS_API Dither {
public:
    // Lays out tables and clears the error rows for rows of `width` pixels.
    // `planes` is a 768-byte table (red, green, blue planes) or null for
    // identity.  Returns false when memory cannot be had.
    bool prepare(int width, const BYTE* planes);
    int width() const { return m_width; }

    // Colour triples (R, G, B) to 3-3-2 palette indices.  `mapped` rows
    // were already mapped by the image core and skip the channel tables.
    void rgbTo332(const BYTE* rgb, BYTE* out, int count, bool mapped);
    // Colour triples to the eight colours (bit 0 red, 1 green, 2 blue).
    void rgbTo8(const BYTE* rgb, BYTE* out, int count, bool mapped);
    // 8-bit greys (already mapped) to the four grey levels 0..3.
    void greyTo4(const BYTE* grey, BYTE* out, int count);

private:
    int m_width = 0;
    BYTE m_tables[3][256] {};
    std::vector<int16_t> m_errors; // three rows of width + 2 slots
    int16_t* errorRow(int channel) { return m_errors.data() + static_cast<size_t>(channel) * (m_width + 2); }
};

} // namespace vtdisplay

#endif
