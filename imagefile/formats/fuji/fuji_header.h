// The text header (.inf) of a Fuji imaging-plate image and the conversion
// of its logarithmically stored values.
//
//   InfHeader h;
//   if (parseInf(text, h) == 0) {
//       ValueTable t;  t.build(h);        // once per image
//       out[x] = t.convert(stored[x]);    // per pixel
//   }
#pragma once

#include "readerkit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtfmt::fuji {

// What a scanner's values need: kinds 0 and 1 are converted back to
// linear values, kind 2 is kept as stored.
enum class Kind { Bas = 0, Fla = 1, Las = 2 };

struct InfHeader {
    int64_t pixelWidth = 0, pixelHeight = 0; // micrometres
    int64_t bits = 0;
    uint32_t maxStored = 0; // M: 255, 1023, 4095, 16383 or 65535
    int64_t width = 0, height = 0;
    int64_t sensitivity = 0;
    double latitude = 0;
    std::string line11; // at most 63 characters
    int64_t line12 = 0;
    std::string scanner;
    Kind kind = Kind::Bas;
    std::string comment; // at most 255 characters

    bool wide() const { return maxStored > 255; } // 16-bit big-endian rows
    uint64_t rowBytes() const { return static_cast<uint64_t>(width) * (wide() ? 2 : 1); }
};

// 0, or kStatusDamaged: a used line without its line end, a first line
// other than "BAS_IMAGE_FILE", more than 16 bits, a latitude that is not a
// number, or a scanner of no known kind.
LONG parseInf(const std::string& text, InfHeader& out);

// The linear value of every stored value of one header.
class ValueTable {
public:
    void build(const InfHeader& h);
    uint16_t convert(uint32_t stored) const { return m_values[stored]; }

private:
    std::vector<uint16_t> m_values;
};

// One value by the scanner's formula: M / 10^((M / (M + 1) - 0.5) L) x
// 10^((v / (M + 1) - 0.5) L), 0 for v = 0, cut to 0..65535.
uint16_t convertValue(uint32_t stored, uint32_t maxStored, double latitude);

} // namespace vtfmt::fuji
