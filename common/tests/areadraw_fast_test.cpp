// Area drawing of grey images at zoom 1 onto a 32-bit screen takes the
// quick kernels (computed ramp levels, wide grey expansion); every pixel
// must still be the display table's byte for the image value.
#include "display_canvas.h"

#include <random>
#include <vector>

using vttest::DisplayCanvas;

namespace {

struct TableCase {
    const char* name;
    int low, high;
    bool invert, rounding, altered;
};

// A clamped ramp from `low` to `high` over the type's values, truncating or
// rounding, optionally inverted; `altered` changes one entry so that the
// table is no ramp and is looked up.
std::vector<BYTE> displayTable(int entries, const TableCase& c)
{
    std::vector<BYTE> t(static_cast<size_t>(entries));
    const int span = c.high - c.low;
    for (int v = 0; v < entries; ++v) {
        const int d = v < c.low ? 0 : v > c.high ? span : v - c.low;
        const int level = (255 * d + (c.rounding ? span / 2 : 0)) / span;
        t[static_cast<size_t>(v)] = static_cast<BYTE>(c.invert ? 255 - level : level);
    }
    if (c.altered)
        t[static_cast<size_t>(entries) / 3] ^= 1;
    return t;
}

} // namespace

class FastAreaDrawing : public DisplayCanvas { };

// An odd-sized image, a sub-rectangle of it (as a partial repaint opens)
// drawn at an odd place and cut by the limits: inside the cut every pixel is
// table[value], outside it the canvas keeps its fill.
TEST_F(FastAreaDrawing, PartialAreasShowTheTableBytes)
{
    constexpr int kImageW = 347, kImageH = 263;
    const TableCase cases16[] = {
        {"ramp", 1000, 50000, false, false, false},
        {"inverted rounding ramp", 2345, 61234, true, true, false},
        {"narrow ramp", 30000, 30100, false, true, false},
        {"not a ramp", 1000, 50000, false, false, true},
    };
    const TableCase cases8[] = {{"8-bit stretch", 20, 200, false, true, false}};
    std::mt19937 rng(11);
    for (const int type : {IMC_GRAY16, IMC_GRAY}) {
        const int entries = type == IMC_GRAY16 ? 65536 : 256;
        const CORIMG image = CorImgCreate(kImageW, kImageH, type, 0);
        ASSERT_GE(image, 0);
        {
            CORAREA all = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
            for (int y = 0; y < kImageH; ++y) {
                if (type == IMC_GRAY16) {
                    std::vector<WORD> row(kImageW);
                    for (WORD& v : row)
                        v = static_cast<WORD>(rng());
                    row[0] = 0, row[1] = 65535, row[2] = 1000, row[3] = 50000;
                    CorImgWriteRow(all, y, row.data(), 0);
                } else {
                    std::vector<BYTE> row(kImageW);
                    for (BYTE& v : row)
                        v = static_cast<BYTE>(rng());
                    CorImgWriteRow(all, y, row.data(), 0);
                }
            }
            CorImgCloseArea(all);
        }
        for (const TableCase& c : type == IMC_GRAY16 ? std::vector<TableCase>(std::begin(cases16), std::end(cases16))
                                                     : std::vector<TableCase>(std::begin(cases8), std::end(cases8))) {
            std::vector<BYTE> table = displayTable(entries, c);
            ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data()), 0) << c.name;
            const HBRUSH fill = CreateSolidBrush(RGB(1, 2, 3));
            const RECT whole {0, 0, kWidth, kHeight};
            FillRect(m_dc, &whole, fill);
            DeleteObject(fill);

            // Image columns 3..319 and rows 5..257 (more pixels than a
            // 16-bit table has entries, so the ramp is computed), drawn at
            // (7, 9) and cut 11 columns and 2 rows short.
            const RECT rect {3, 5, 319, 257};
            const int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
            const int left = 7, top = 9, right = left + w - 12, bottom = top + h - 3;
            CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &rect);
            ASSERT_NE(area, nullptr);
            DisplayInstFactor(m_dc, left, top, right, bottom, area, 1, 0, 0);
            CorImgCloseArea(area);

            CORAREA all = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
            for (int y = top - 1; y <= bottom + 1; ++y) {
                const void* row = CorImgGetRowPtr(all, rect.top + (y - top));
                for (int x = left - 1; x <= right + 1; ++x) {
                    const bool inside = x >= left && x <= right && y >= top && y <= bottom;
                    COLORREF want = RGB(1, 2, 3);
                    if (inside) {
                        const int ix = rect.left + (x - left);
                        const int v = type == IMC_GRAY16 ? static_cast<const WORD*>(row)[ix]
                                                         : static_cast<const BYTE*>(row)[ix];
                        const BYTE g = table[static_cast<size_t>(v)];
                        want = RGB(g, g, g);
                    }
                    ASSERT_EQ(pixel(x, y), want) << c.name << " at " << x << ", " << y;
                }
            }
            CorImgCloseArea(all);
        }
        CorImgFree(image);
    }
}
