// A button picture of a tool's bar drawn in characters: 16 x 15 of them, '.'
// the button's face and any other character a colour the tool's
// `BarGlyphs::colour` gives it; and the list of a bar's pictures, whose
// rows go to the bar one after the other.  Header only.
//
//     pfx::Glyph g;
//     g.line(3, 7, 12, 7, 'r');
//     g.circle(7.5, 7.5, 6);
//     for (const std::string& row : g.rows()) ...
#ifndef KSPFX_GLYPH_H
#define KSPFX_GLYPH_H

#include "kspfx/buttonbar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace pfx {

class Glyph {
public:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 15;

    Glyph() { m_rows.fill(std::string(kWidth, '.')); }
    // A dot off the picture is left out, so a drawing may run over its edge.
    void dot(int x, int y, char c = '#')
    {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
            m_rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    }
    // Both ends included.
    void line(int x0, int y0, int x1, int y1, char c = '#')
    {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i)
            dot(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), c);
    }
    void box(int x0, int y0, int x1, int y1, char c = '#')
    {
        line(x0, y0, x1, y0, c);
        line(x1, y0, x1, y1, c);
        line(x1, y1, x0, y1, c);
        line(x0, y1, x0, y0, c);
    }
    // The arc from `from` to `to` degrees, counter-clockwise from three
    // o'clock as on paper (y grows downwards on the picture).
    void circle(double cx, double cy, double r, char c = '#', double from = 0, double to = 360)
    {
        for (double a = from; a <= to; a += 4) {
            const double t = a * 3.14159265358979 / 180;
            dot(static_cast<int>(std::lround(cx + r * std::cos(t))),
                static_cast<int>(std::lround(cy - r * std::sin(t))), c);
        }
    }
    const std::array<std::string, kHeight>& rows() const { return m_rows; }

private:
    std::array<std::string, kHeight> m_rows;
};

// The pictures of a bar's buttons, one after the other, kept as long as the
// bar that draws them (it keeps pointers to their rows).
class GlyphList {
public:
    // Adds a picture: its index among the bar's glyphs.
    int add(const Glyph& g)
    {
        m_rows.insert(m_rows.end(), g.rows().begin(), g.rows().end());
        return m_count++;
    }
    // Forgets every picture (once the bar that drew them is gone).
    void clear()
    {
        m_rows.clear();
        m_pointers.clear();
        m_count = 0;
    }
    // The pictures for ButtonBar::Create, coloured by `colour`; good until
    // the next add or clear.
    BarGlyphs glyphs(COLORREF (*colour)(char c, bool enabled))
    {
        m_pointers.clear();
        for (const std::string& row : m_rows)
            m_pointers.push_back(row.c_str());
        BarGlyphs g;
        g.width = Glyph::kWidth;
        g.height = Glyph::kHeight;
        g.rows = m_pointers.data();
        g.count = m_count;
        g.colour = colour;
        return g;
    }

private:
    std::vector<std::string> m_rows;
    std::vector<const char*> m_pointers;
    int m_count = 0;
};

} // namespace pfx

#endif
