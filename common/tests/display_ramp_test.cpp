// Deep rows drawn through ramp tables (computed levels) show exactly what
// the table look-up gives; a table with one altered entry still draws
// through its look-up.
#include "display_canvas.h"

#include "corcnv.h"

#include <random>
#include <vector>

using vttest::DisplayCanvas;

// Draws random 12-bit and 16-bit rows through three kinds of table and compares each pixel with
// the byte that CorCnvRowLut takes from the same table. Kind 0 is a ramp over all entries, kind 1
// a ramp between two limits, and kind 2 that ramp with one entry changed.
TEST_F(DisplayCanvas, RampTablesDrawTheLookUpBytes)
{
    std::mt19937 rng(5);
    for (const int type : {IMC_GRAY12, IMC_GRAY16, IMC_RGB36, IMC_RGB48}) {
        const bool colour = type == IMC_RGB36 || type == IMC_RGB48;
        const int entries = type == IMC_GRAY12 || type == IMC_RGB36 ? 4096 : 65536;
        const int planes = colour ? 3 : 1;
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<BYTE> table(static_cast<size_t>(entries) * planes);
            for (int p = 0; p < planes; ++p)
                for (int v = 0; v < entries; ++v) {
                    // The limits differ by plane, so mixed-up planes show: with 4096 entries the
                    // first runs from 100 to 4095, the third from 300 to 3995. Tables store plane
                    // after plane, while rows interleave the channels.
                    const int low = 100 * (p + 1), high = entries - 1 - 50 * p;
                    const int d = v < low ? 0 : v > high ? high - low : v - low;
                    table[static_cast<size_t>(p) * entries + v]
                        = static_cast<BYTE>(kind == 0 ? v * 255 / (entries - 1) : d * 255 / (high - low));
                }
            // The entry lies in the first plane and moves by a single level.
            if (kind == 2)
                table[static_cast<size_t>(entries) / 2] ^= 1; // no longer a ramp
            // The width also serves as the screen row, so no result is drawn over another of the
            // same table.
            for (int width = 1; width <= 67; ++width) {
                std::vector<WORD> row(static_cast<size_t>(width) * planes);
                for (WORD& v : row)
                    v = static_cast<WORD>(rng() % entries);
                std::vector<BYTE> want(row.size());
                CorCnvRowLut(type, want.data(), row.data(), table.data(), width, nullptr);
                DisplayLineHandle h = DisplayLineOpen(m_dc, type, width, 0, 0, width, 1, table.data(), nullptr);
                ASSERT_NE(h, nullptr);
                DisplayLine(h, row.data(), width);
                DisplayLineClose(h);
                for (int x = 0; x < width; ++x) {
                    const COLORREF expected
                        = colour ? RGB(want[3 * x], want[3 * x + 1], want[3 * x + 2]) : RGB(want[x], want[x], want[x]);
                    ASSERT_EQ(pixel(x, width), expected)
                        << "type " << type << " table " << kind << " width " << width << " pixel " << x;
                }
            }
        }
    }
}
