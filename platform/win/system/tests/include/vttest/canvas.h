// A bitmap for drawing tests: a 32-bit top-down DIB section selected into a
// memory context, cleared to white, whose pixels a test reads back, counts
// and writes out for a person to look at.
#pragma once

#include "vtsys/windows.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vttest {

class Canvas {
public:
    Canvas(int w, int h)
        : m_w(w)
        , m_h(h)
    {
        BITMAPINFO info {};
        info.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        clear();
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    void clear() { std::fill_n(static_cast<uint32_t*>(m_bits), static_cast<size_t>(m_w) * m_h, 0x00FFFFFFu); }
    HDC dc() const { return m_dc; }
    int width() const { return m_w; }
    int height() const { return m_h; }
    RECT rect() const { return RECT {0, 0, m_w, m_h}; }
    // The pixel as a COLORREF (red in the low byte).
    COLORREF at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_w || y >= m_h)
            return 0xFFFFFFFF;
        GdiFlush();
        const uint32_t v = static_cast<const uint32_t*>(m_bits)[static_cast<size_t>(y) * m_w + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    bool is(int x, int y, COLORREF c) const { return at(x, y) == c; }
    // Pixels of colour c within [l, r) x [t, b).
    int count(int l, int t, int r, int b, COLORREF c) const
    {
        int n = 0;
        for (int y = std::max(0, t); y < std::min(b, m_h); ++y)
            for (int x = std::max(0, l); x < std::min(r, m_w); ++x)
                n += at(x, y) == c;
        return n;
    }
    // Pixels not white within [l, r) x [t, b).
    int inked(int l, int t, int r, int b) const
    {
        int n = 0;
        for (int y = std::max(0, t); y < std::min(b, m_h); ++y)
            for (int x = std::max(0, l); x < std::min(r, m_w); ++x)
                n += at(x, y) != RGB(255, 255, 255);
        return n;
    }

    // Writes the pixels as a PPM picture, for a person to look at.
    void save(const char* path) const
    {
        FILE* f = std::fopen(path, "wb");
        if (f == nullptr)
            return;
        std::fprintf(f, "P6 %d %d 255\n", m_w, m_h);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const COLORREF c = at(x, y);
                const unsigned char rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }

private:
    int m_w, m_h;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

} // namespace vttest
