// Deep colour rows shown in true colour: every pixel of rows of any width
// lands with its own red, green and blue (the red/blue exchange works on
// groups of pixels with a remainder at the end of the row).
#include "display_canvas.h"

#include <random>
#include <vector>

using vttest::DisplayCanvas;

TEST_F(DisplayCanvas, DeepColourRowsOfEveryWidthKeepTheirChannels)
{
    std::mt19937 rng(3);
    struct Type {
        int type;
        int shift; // default table: the top 8 bits of the sample
    };
    for (const Type t : {Type {IMC_RGB48, 8}, Type {IMC_RGB36, 4}})
        for (int width = 1; width <= 45; ++width) {
            std::vector<WORD> row(static_cast<size_t>(3) * width);
            for (WORD& v : row)
                v = static_cast<WORD>(rng() & ((1u << (t.shift + 8)) - 1));
            DisplayLineHandle h = DisplayLineOpen(m_dc, t.type, width, 0, 0, width, 1, nullptr, nullptr);
            ASSERT_NE(h, nullptr);
            DisplayLine(h, row.data(), width);
            DisplayLineClose(h);
            for (int x = 0; x < width; ++x) {
                const WORD* p = row.data() + 3 * x;
                ASSERT_EQ(pixel(x, width), RGB(p[0] >> t.shift, p[1] >> t.shift, p[2] >> t.shift))
                    << "type " << t.type << " width " << width << " pixel " << x;
            }
        }
}
