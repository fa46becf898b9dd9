// Images of known shapes for measuring objects against scikit-image: the
// image itself (written as an uncompressed TIFF for the program and as raw
// samples for the oracle script), and the oracle's answers read back.
//
// The image is a grid of 40 x 40 cells, one figure a cell on a noisy
// background below the counted range: discs, ellipses at any angle,
// rectangles, rings, squares with two holes, two squares that touch only at
// a corner (one object when 8-connected, two when 4-connected), two discs
// that overlap (one object either way), and in some cells one pixel, a
// 1 x 3 and a 3 x 1 bar.  Some figures of the outer cells are moved onto
// the image's edge so that the edge cuts them.
#pragma once

#include "batch_run.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace oracle {

struct Image {
    int width = 0, height = 0, bits = 8;
    std::vector<uint16_t> px;
    // The counted range: object samples lie inside, background below.
    int low = 0, high = 0;
};

constexpr int kCell = 40;

inline Image makeShapes(int width, int height, int bits, unsigned seed)
{
    Image im;
    im.width = width;
    im.height = height;
    im.bits = bits;
    im.px.assign(size_t(width) * size_t(height), 0);
    std::mt19937 rng(seed);
    const bool wide = bits == 16;
    im.low = wide ? 25000 : 128;
    im.high = wide ? 65535 : 255;
    for (auto& v : im.px)
        v = uint16_t(wide ? rng() % 20000 : rng() % 100);
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            im.px[size_t(y) * size_t(width) + size_t(x)] = uint16_t(wide ? 30000 + rng() % 35536 : 128 + rng() % 128);
    };
    auto clear = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            im.px[size_t(y) * size_t(width) + size_t(x)] = uint16_t(wide ? rng() % 20000 : rng() % 100);
    };
    auto unit = [&] { return double(rng() % 1000) / 1000.0; };
    // Every pixel whose centre satisfies `inside`, within r of (ox, oy).
    auto shape = [&](double ox, double oy, double r, auto inside) {
        for (int y = int(std::floor(oy - r)) - 1; y <= int(std::ceil(oy + r)) + 1; ++y)
            for (int x = int(std::floor(ox - r)) - 1; x <= int(std::ceil(ox + r)) + 1; ++x)
                if (inside(x - ox, y - oy))
                    put(x, y);
    };
    const int cols = width / kCell, rows = height / kCell;
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            double ox = cx * kCell + 19.5 + unit() * 2 - 1, oy = cy * kCell + 19.5 + unit() * 2 - 1;
            const bool outer = cx == 0 || cy == 0 || cx == cols - 1 || cy == rows - 1;
            if (outer && (cx + cy) % 3 == 0) {
                if (cx == 0)
                    ox = unit() * 4 - 1;
                else if (cx == cols - 1)
                    ox = width - 1 - unit() * 4 + 1;
                if (cy == 0)
                    oy = unit() * 4 - 1;
                else if (cy == rows - 1)
                    oy = height - 1 - unit() * 4 + 1;
            }
            switch (rng() % 8) {
            case 0: { // disc
                const double r = 4 + unit() * 11;
                shape(ox, oy, r, [&](double dx, double dy) { return dx * dx + dy * dy <= r * r; });
                break;
            }
            case 1: { // ellipse at an angle
                const double a = 8 + unit() * 8, b = 3 + unit() * (a * 0.7 - 3), t = unit() * M_PI;
                const double c = std::cos(t), s = std::sin(t);
                shape(ox, oy, a, [&](double dx, double dy) {
                    const double u = dx * c + dy * s, v = -dx * s + dy * c;
                    return (u * u) / (a * a) + (v * v) / (b * b) <= 1;
                });
                break;
            }
            case 2: { // rectangle
                const int w = 4 + int(rng() % 27), h = 4 + int(rng() % 27);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        put(int(ox) - w / 2 + x, int(oy) - h / 2 + y);
                break;
            }
            case 3: { // ring
                const double r = 10 + unit() * 6, hole = 3 + unit() * (r - 7);
                shape(ox, oy, r, [&](double dx, double dy) {
                    const double d = dx * dx + dy * dy;
                    return d <= r * r && d > hole * hole;
                });
                break;
            }
            case 4: { // a square with two holes
                const int x0 = int(ox) - 12, y0 = int(oy) - 12;
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 24; ++x)
                        put(x0 + x, y0 + y);
                for (int y = 5; y < 10; ++y)
                    for (int x = 5; x < 10; ++x) {
                        clear(x0 + x, y0 + y);
                        clear(x0 + x + 9, y0 + y + 8);
                    }
                break;
            }
            case 5: { // two squares touching at one corner
                const int x0 = int(ox) - 8, y0 = int(oy) - 8;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        put(x0 + x, y0 + y);
                        put(x0 + 8 + x, y0 + 8 + y);
                    }
                break;
            }
            case 6: { // two overlapping discs
                const double r1 = 5 + unit() * 3, r2 = 5 + unit() * 3, t = unit() * M_PI;
                const double d = r1 + r2 - 2, ax = ox - std::cos(t) * d / 2, ay = oy - std::sin(t) * d / 2;
                const double bx = ox + std::cos(t) * d / 2, by = oy + std::sin(t) * d / 2;
                shape(ox, oy, 16, [&](double dx, double dy) {
                    const double x = ox + dx, y = oy + dy;
                    return (x - ax) * (x - ax) + (y - ay) * (y - ay) <= r1 * r1
                        || (x - bx) * (x - bx) + (y - by) * (y - by) <= r2 * r2;
                });
                break;
            }
            default: { // the smallest objects
                const int x0 = int(ox) - 8, y0 = int(oy) - 8;
                put(x0, y0);
                for (int i = 0; i < 3; ++i) {
                    put(x0 + 6 + i, y0);
                    put(x0, y0 + 6 + i);
                }
                break;
            }
            }
        }
    return im;
}

struct Disc {
    double x, y, r;
};

// Discs of radius 10 to 21.75 in steps of 1/4, one in each 80 x 80 cell
// of a 640 x 480 8-bit image, their centres off the pixel grid; the pixels
// whose centres lie inside belong to the disc.
inline Image makeDiscs(std::vector<Disc>& discs, unsigned seed)
{
    Image im;
    im.width = 640;
    im.height = 480;
    im.bits = 8;
    im.low = 128;
    im.high = 255;
    im.px.assign(size_t(im.width) * size_t(im.height), 0);
    std::mt19937 rng(seed);
    for (auto& v : im.px)
        v = uint16_t(rng() % 100);
    discs.clear();
    for (int cy = 0; cy < 6; ++cy)
        for (int cx = 0; cx < 8; ++cx) {
            const Disc d {cx * 80 + 40 + double(rng() % 1000) / 1000.0, cy * 80 + 40 + double(rng() % 1000) / 1000.0,
                10 + 0.25 * double(discs.size())};
            discs.push_back(d);
            for (int y = int(d.y - d.r) - 1; y <= int(d.y + d.r) + 1; ++y)
                for (int x = int(d.x - d.r) - 1; x <= int(d.x + d.r) + 1; ++x)
                    if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) <= d.r * d.r)
                        im.px[size_t(y) * size_t(im.width) + size_t(x)] = uint16_t(128 + rng() % 128);
        }
    return im;
}

inline void putLe16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

inline void putLe32(std::string& s, unsigned v)
{
    putLe16(s, v & 0xFFFF);
    putLe16(s, v >> 16);
}

// A baseline TIFF: little-endian, one uncompressed strip of grey samples
// (BlackIsZero), the directory right after the header, the strip after it.
inline bool writeTiff(const Image& im, const std::string& path)
{
    const unsigned bytes = unsigned(im.bits / 8);
    const unsigned stripBytes = unsigned(im.width) * unsigned(im.height) * bytes;
    struct Entry {
        unsigned tag, type, value;
    };
    const Entry entries[] = {
        {256, 4, unsigned(im.width)},  // ImageWidth, LONG
        {257, 4, unsigned(im.height)}, // ImageLength
        {258, 3, unsigned(im.bits)},   // BitsPerSample, SHORT
        {259, 3, 1},                   // Compression: none
        {262, 3, 1},                   // PhotometricInterpretation: BlackIsZero
        {273, 4, 0},                   // StripOffsets, filled below
        {277, 3, 1},                   // SamplesPerPixel
        {278, 4, unsigned(im.height)}, // RowsPerStrip
        {279, 4, stripBytes},          // StripByteCounts
    };
    const unsigned count = sizeof entries / sizeof entries[0];
    const unsigned stripAt = 8 + 2 + count * 12 + 4;
    std::string s = "II";
    putLe16(s, 42);
    putLe32(s, 8);
    putLe16(s, count);
    for (const Entry& e : entries) {
        putLe16(s, e.tag);
        putLe16(s, e.type);
        putLe32(s, 1);
        const unsigned v = e.tag == 273 ? stripAt : e.value;
        if (e.type == 3) {
            putLe16(s, v);
            putLe16(s, 0);
        } else {
            putLe32(s, v);
        }
    }
    putLe32(s, 0);
    for (uint16_t v : im.px) {
        if (bytes == 1)
            s += char(v);
        else
            putLe16(s, v);
    }
    std::ofstream f(path, std::ios::binary);
    f << s;
    return bool(f);
}

inline bool writeRaw(const Image& im, const std::string& path)
{
    std::string s;
    for (uint16_t v : im.px) {
        if (im.bits == 8)
            s += char(v);
        else
            putLe16(s, v);
    }
    std::ofstream f(path, std::ios::binary);
    f << s;
    return bool(f);
}

// A Python 3 with scikit-image and SciPy: the Debian one first (a Python of
// the user's own in the PATH may lack them), "" when there is none.
inline std::string python()
{
    for (const char* p : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(p) + " -c 'import skimage, scipy' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return p;
    }
    return "";
}

using batch_run::capture;

using Row = std::map<std::string, double>;

struct Answer {
    int count = -1, scipyCount = -1;
    int scipy4 = -1, scipy8 = -1; // scipy.ndimage.label with either connectivity
    std::vector<Row> objects;
    std::string text; // as printed, for failure messages
};

// Runs regions.py on the raw file of `im` and reads its lines back.
inline Answer ask(const std::string& py, const std::string& script, const Image& im, const std::string& raw,
    int connectivity, bool clearBorder)
{
    Answer a;
    std::ostringstream cmd;
    cmd << py << " '" << script << "' '" << raw << "' " << im.width << ' ' << im.height << ' ' << im.bits << ' '
        << im.low << ' ' << im.high << ' ' << connectivity << ' ' << (clearBorder ? 1 : 0);
    int status = 0;
    a.text = capture(cmd.str(), status);
    if (status != 0)
        return a;
    std::istringstream in(a.text);
    std::string line, word;
    std::vector<std::string> columns;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        if (line.rfind("count ", 0) == 0) {
            l >> word >> a.count >> word >> a.scipyCount >> word >> a.scipy4 >> word >> a.scipy8;
        } else if (line.rfind("columns ", 0) == 0) {
            l >> word;
            while (l >> word)
                columns.push_back(word);
        } else if (!line.empty()) {
            Row r;
            for (const std::string& c : columns)
                l >> r[c];
            a.objects.push_back(r);
        }
    }
    return a;
}

} // namespace oracle
