/*
 * Checks the magic wand's region and outline functions on small synthetic images. A picture is
 * made as doubles and written into a core image of the wanted type; the reference gets the same
 * samples after the same rounding. The comparison test first runs the wand on all cases, then
 * passes them through temporary files to one python process and compares the masks by index. That
 * test is skipped where scikit-image is absent. The other tests need no python: they check
 * rejected seeds and the outline of a plain block whose border is known.
 */
#include "vtaoi32.h"

#include "corimg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A test image: samples as doubles, written into a core image of its type.
struct WandPicture {
    int width;
    int height;
    int type;
    std::vector<double> values; // one per pixel
};

// Blobs of different heights on a sloping background with a little noise:
// regions with ragged borders, holes and separate objects of equal value.
WandPicture wandPicture(int w, int h, int type, double scale)
{
    // RGB samples are interleaved: channel c of pixel (x, y) is at (y * w + x) * 3 + c.
    const int ch = type == IMC_RGB ? 3 : 1;
    WandPicture p {w, h, type, std::vector<double>(static_cast<size_t>(w) * h * ch)};
    // A fixed seed gives the same noise on each run, and the unsigned arithmetic wraps without
    // undefined behaviour.
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The remainder is 0 to 8, so the noise is a whole number from -4 to 4.
            const double noise = static_cast<double>((seed >> 16) % 9) - 4.0;
            // In a 97 x 61 picture this disc is centred at (29.1, 24.4) with radius 18.3, which is
            // why the blob cases click at (29, 24).
            const double b1 = std::hypot(x - w * 0.3, y - h * 0.4) < h * 0.3 ? 90.0 : 0.0;
            const double b2 = std::hypot(x - w * 0.75, y - h * 0.6) < h * 0.25 ? 90.0 : 0.0;
            // A band about 4 pixels wide inside the first blob, 60 lower than its surroundings. It
            // cuts the middle of the blob off from the rest when the range is narrow.
            const double ring = std::fabs(std::hypot(x - w * 0.3, y - h * 0.4) - h * 0.12) < 2.0 ? -60.0 : 0.0;
            // In tiny pictures the ring can fall outside the blob, where 60 - 60 - 4 would be
            // negative. Converting that to an unsigned sample is undefined, hence the lower limit
            // of 0.
            double v = std::max(0.0, 60.0 + 0.3 * x + b1 + b2 + ring + noise);
            if (type == IMC_BILEVEL)
                v = (b1 > 0 || b2 > 0) && ring == 0.0 ? 1.0 : 0.0;
            // A base value of 100 becomes 100, 129 and 158 in the three channels; bright pixels
            // are capped at 255 to fit a byte.
            if (type == IMC_RGB) {
                // The channels differ: the range of each channel counts.
                for (int c = 0; c < 3; ++c)
                    p.values[(static_cast<size_t>(y) * w + x) * 3 + c] = std::min(255.0, v * (1.0 + 0.25 * c) + 4 * c);
                continue;
            }
            p.values[static_cast<size_t>(y) * w + x] = type == IMC_BILEVEL ? v : v * scale;
        }
    return p;
}

// Creates a core image from the picture and returns its handle, or the negative result if creation
// fails. The caller frees the image.
CORIMG wandImage(const WandPicture& p)
{
    const CORIMG image = CorImgCreate(p.width, p.height, p.type, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, 2, nullptr);
    for (int y = 0; y < p.height; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < p.width; ++x) {
            if (p.type == IMC_RGB) {
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = static_cast<uint8_t>(p.values[(static_cast<size_t>(y) * p.width + x) * 3 + c]);
                continue;
            }
            const double v = p.values[static_cast<size_t>(y) * p.width + x];
            switch (p.type) {
            case IMC_BILEVEL:
                // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1. Both
                // branches change only their own bit, so neighbours in the byte survive and the
                // initial content does not matter.
                if (v > 0)
                    row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
                else
                    row[x >> 3] = static_cast<uint8_t>(row[x >> 3] & ~(0x80 >> (x & 7)));
                break;
            case IMC_GRAY16: {
                const uint16_t s = static_cast<uint16_t>(v);
                // Copying bytes avoids any demand on the alignment of the row pointer.
                std::memcpy(row + 2 * x, &s, 2);
                break;
            }
            case IMC_FLOAT: {
                const float f = static_cast<float>(v);
                std::memcpy(row + 4 * x, &f, 4);
                break;
            }
            default:
                row[x] = static_cast<uint8_t>(v);
                break;
            }
        }
    }
    // The area is closed before the image is handed to the wand.
    CorImgCloseArea(area);
    return image;
}

// The samples as the image holds them (float rounding, integer truncation).
std::vector<double> storedSamples(const WandPicture& p)
{
    std::vector<double> s = p.values;
    // The reference must see exactly these values, or pixels close to a limit of the range could
    // fall on different sides. The samples are not negative, so floor equals the truncating cast:
    // 158.7 becomes 158 both times.
    for (double& v : s) {
        if (p.type == IMC_FLOAT)
            v = static_cast<float>(v);
        else if (p.type != IMC_BILEVEL)
            v = std::floor(v);
    }
    return s;
}

bool wandHaveSkimage()
{
    // The cheap test for the interpreter comes first; only then is a process started to try the
    // imports.
    if (access("/usr/bin/python3", X_OK) != 0)
        return false;
    return std::system("/usr/bin/python3 -c 'import numpy, skimage.segmentation' >/dev/null 2>&1") == 0;
}

// scikit-image's flood from the same seed over the pixels inside the range
// the wand's rule gives (3 x 3 mean, clipped to the image, plus or minus
// the half range, clipped to the span); empty when the seed is outside it.
// All cases run in one python process: its start-up costs seconds.
struct WandOracleCase {
    std::vector<double> samples;
    int w, h, x, y;
    double spanLow, spanHigh;
    // In units of 1/100000 of the span, applied on each side of the mean: 10000 on a span of 0 to
    // 255 allows 25.5 up and down.
    long wandRange;
    // For two-valued images the reference takes pixels equal to 1 and ignores the span and the
    // range.
    bool bilevel;
    int channels;
};

// Returns one mask per case in the order given, one byte per pixel. If the script fails, the masks
// stay empty and the caller's size check reports it.
std::vector<std::vector<uint8_t>> skimageWand(const std::vector<WandOracleCase>& cases)
{
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("vtaoi_wand_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream list(dir / "cases.txt");
    for (size_t i = 0; i < cases.size(); ++i) {
        const WandOracleCase& c = cases[i];
        std::ofstream f(dir / ("in" + std::to_string(i)), std::ios::binary);
        f.write(reinterpret_cast<const char*>(c.samples.data()),
            static_cast<std::streamsize>(c.samples.size() * sizeof(double)));
        char line[256];
        // Seventeen significant digits bring a double back unchanged, so the script computes with
        // the same span limits.
        std::snprintf(line, sizeof line, "%zu %d %d %d %d %.17g %.17g %ld %d %d\n", i, c.w, c.h, c.x, c.y, c.spanLow,
            c.spanHigh, c.wandRange, c.bilevel ? 1 : 0, c.channels);
        list << line;
    }
    // Closing flushes the list; otherwise the script could read it incomplete.
    list.close();
    // The temporary stream is destroyed at the end of this statement, so the script is complete on
    // disk before it runs. In it, connectivity=1 joins pixels through their four edge neighbours
    // only, and a colour pixel counts as inside only if all its channels are in range.
    std::ofstream(dir / "wand.py")
        << "import numpy as np, sys, os\n"
           "from skimage.segmentation import flood\n"
           "d = sys.argv[1]\n"
           "for line in open(os.path.join(d, 'cases.txt')):\n"
           "    i, w, h, x, y, slo, shi, wr, bi, ch = line.split()\n"
           "    w, h, x, y, wr = int(w), int(h), int(x), int(y), int(wr)\n"
           "    slo, shi = float(slo), float(shi)\n"
           "    img = np.fromfile(os.path.join(d, 'in' + i), np.float64).reshape(h, w, int(ch))\n"
           "    if bi == '1':\n"
           "        inside = img[:, :, 0] == 1\n"
           "    else:\n"
           "        half = (shi - slo) * wr * 0.00001\n"
           "        m = img[max(0, y - 1):y + 2, max(0, x - 1):x + 2].reshape(-1, int(ch)).mean(axis=0)\n"
           "        lo, hi = np.maximum(slo, m - half), np.minimum(shi, m + half)\n"
           "        inside = np.all((img >= lo) & (img <= hi), axis=2)\n"
           "    mask = np.zeros(inside.shape, np.uint8)\n"
           "    if inside[y, x]:\n"
           "        mask = flood(inside.astype(np.uint8), (y, x), connectivity=1)\n"
           "    mask.astype(np.uint8).tofile(os.path.join(d, 'out' + i))\n";
    std::vector<std::vector<uint8_t>> masks(cases.size());
    if (std::system(("/usr/bin/python3 " + (dir / "wand.py").string() + " " + dir.string()).c_str()) == 0)
        for (size_t i = 0; i < cases.size(); ++i) {
            std::ifstream f(dir / ("out" + std::to_string(i)), std::ios::binary);
            masks[i].assign(std::istreambuf_iterator<char>(f), {});
        }
    std::filesystem::remove_all(dir);
    return masks;
}

struct WandCase {
    const char* name;
    int type;
    int width;
    int height;
    double scale;
    double spanLow;
    double spanHigh;
    long wandRange;
    int x;
    int y;
};

TEST(Wand, SamePixelsAsSkimageFlood)
{
    if (!wandHaveSkimage())
        GTEST_SKIP() << "no /usr/bin/python3 with scikit-image";
    // Besides ordinary clicks, the cases cover seeds at the borders, where the 3 x 3 neighbourhood
    // is cut, and pictures one or two pixels wide. In the clipping case the half range is 60 * 0.4
    // = 24, so a mean near 158 would reach about 182 but is cut at 160.
    const WandCase cases[] = {
        {"8-bit blob", IMC_GRAY, 97, 61, 1.0, 0, 255, 10000, 29, 24},
        {"8-bit background", IMC_GRAY, 97, 61, 1.0, 0, 255, 6000, 5, 55},
        {"8-bit narrow range", IMC_GRAY, 97, 61, 1.0, 0, 255, 1500, 72, 36},
        {"8-bit corner 0,0", IMC_GRAY, 97, 61, 1.0, 0, 255, 10000, 0, 0},
        {"8-bit last column", IMC_GRAY, 97, 61, 1.0, 0, 255, 10000, 96, 30},
        {"8-bit bottom row", IMC_GRAY, 97, 61, 1.0, 0, 255, 10000, 40, 60},
        {"8-bit span clips range", IMC_GRAY, 97, 61, 1.0, 100, 160, 40000, 29, 24},
        {"8-bit inside the ring", IMC_GRAY, 97, 61, 1.0, 0, 255, 8000, 29, 24},
        {"16-bit blob", IMC_GRAY16, 80, 70, 250.0, 0, 65535, 10000, 24, 28},
        {"16-bit corner", IMC_GRAY16, 80, 70, 250.0, 0, 65535, 5000, 79, 69},
        {"float blob", IMC_FLOAT, 75, 66, 0.01, 0.0, 2.5, 10000, 22, 26},
        {"float background", IMC_FLOAT, 75, 66, 0.01, 0.0, 2.5, 3000, 2, 64},
        {"RGB blob", IMC_RGB, 90, 64, 1.0, 0, 255, 12000, 27, 25},
        {"RGB background by the edge", IMC_RGB, 90, 64, 1.0, 0, 255, 8000, 0, 40},
        {"bilevel blob", IMC_BILEVEL, 83, 57, 1.0, 0, 1, 10000, 25, 23},
        {"bilevel second blob", IMC_BILEVEL, 83, 57, 1.0, 0, 1, 10000, 62, 34},
        {"1 x 3 column", IMC_GRAY, 1, 3, 1.0, 0, 255, 40000, 0, 1},
        {"3 x 1 row", IMC_GRAY, 3, 1, 1.0, 0, 255, 10000, 2, 0},
        {"2 x 2", IMC_GRAY, 2, 2, 1.0, 0, 255, 40000, 1, 1},
    };
    std::vector<WandOracleCase> oracle;
    std::vector<LONG> counts;
    std::vector<std::vector<uint8_t>> masks;
    for (const WandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WandPicture pic = wandPicture(c.width, c.height, c.type, c.scale);
        const CORIMG image = wandImage(pic);
        ASSERT_GE(image, 0);
        double span[2] = {c.spanLow, c.spanHigh};
        // Only the other types depend on the intensity span, so a bilevel image is left without
        // one.
        if (c.type != IMC_BILEVEL) {
            ASSERT_EQ(CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, span), 0);
        }
        // The mask is added before the call because the wand writes into its buffer. Index i then
        // links the case, count, mask and reference entry.
        masks.emplace_back(static_cast<size_t>(c.width) * c.height, 0);
        counts.push_back(AoiWandRegion(image, c.x, c.y, c.wandRange, masks.back().data()));
        oracle.push_back({storedSamples(pic), c.width, c.height, c.x, c.y, c.spanLow, c.spanHigh, c.wandRange,
            c.type == IMC_BILEVEL, c.type == IMC_RGB ? 3 : 1});
        CorImgFree(image);
    }
    const std::vector<std::vector<uint8_t>> expected = skimageWand(oracle);
    for (size_t i = 0; i < oracle.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Stops at a missing or short reference mask before its pixels are summed.
        ASSERT_EQ(expected[i].size(), masks[i].size());
        long expectedCount = 0;
        for (uint8_t v : expected[i])
            expectedCount += v;
        EXPECT_GT(expectedCount, 0); // every case selects something
        // Mask bytes are 0 or 1, so their sum is the number of pixels the wand must return.
        EXPECT_EQ(counts[i], expectedCount == 0 ? -1 : expectedCount);
        EXPECT_TRUE(masks[i] == expected[i]);
    }
}

TEST(Wand, NoRegionGivesMinusOneAndLeavesTheOutline)
{
    const WandPicture pic = wandPicture(40, 30, IMC_GRAY, 1.0);
    const CORIMG image = wandImage(pic);
    const CORIMG single = CorImgCreate(1, 1, IMC_GRAY, 0);
    const WandPicture bilevel = wandPicture(40, 30, IMC_BILEVEL, 1.0);
    const CORIMG bi = wandImage(bilevel);
    // The main image is 40 x 30, so x = 40 and y = 30 are the first positions outside. The bilevel
    // seed (0, 0) lies 17 pixels from the centre of the nearer blob, whose radius is 9, and is
    // therefore 0.
    struct Case {
        const char* name;
        CORIMG image;
        LONG x;
        LONG y;
    } cases[] = {
        {"left of the image", image, -1, 5},
        {"above the image", image, 5, -1},
        {"right of the image", image, 40, 5},
        {"below the image", image, 5, 30},
        {"one-pixel image", single, 0, 0},
        {"no image", -5, 0, 0},
        {"bilevel background pixel", bi, 0, 0},
    };
    for (const Case& c : cases) {
        // The fill values 7 and 9 are markers: the mask would otherwise receive 0 or 1, so even a
        // cleared buffer would be noticed.
        std::vector<POINT> outline(100, POINT {7, 7});
        std::vector<uint8_t> mask(1200, 9);
        EXPECT_EQ(AoiWandRegion(c.image, c.x, c.y, 10000, mask.data()), -1) << c.name;
        EXPECT_EQ(AoiWandOutline(c.image, c.x, c.y, 10000, outline.data(), 100), -1) << c.name;
        for (const POINT& p : outline)
            EXPECT_TRUE(p.x == 7 && p.y == 7) << c.name;
        for (uint8_t v : mask)
            EXPECT_EQ(v, 9) << c.name;
    }
    CorImgFree(image);
    CorImgFree(single);
    CorImgFree(bi);
}

TEST(Wand, OutlineRunsClockwiseRoundTheRegion)
{
    // A 5 x 3 block of 200 at (10, 20) on 0: the outline is its border
    // pixels, clockwise on screen from the top left, closed.
    WandPicture pic {30, 40, IMC_GRAY, std::vector<double>(1200, 0.0)};
    for (int y = 20; y < 23; ++y)
        for (int x = 10; x < 15; ++x)
            pic.values[static_cast<size_t>(y) * 30 + x] = 200;
    const CORIMG image = wandImage(pic);
    double span[2] = {0, 255};
    // Fixes the span to which the range of 10000 refers, giving the 25.5 used below.
    CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, span);
    std::vector<POINT> outline(64);
    // The click's 3 x 3 mean lies inside the block: 200 +- 25.5.
    const LONG n = AoiWandOutline(image, 12, 21, 10000, outline.data(), 64);
    // Of the 15 pixels, 3 are interior, which leaves 12 on the border; the first one is repeated
    // to close the outline, making 13.
    const POINT expected[] = {{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}, {14, 21}, {14, 22}, {13, 22}, {12, 22},
        {11, 22}, {10, 22}, {10, 21}, {10, 20}};
    // Must be fatal, because the loop indexes the expected points up to n.
    ASSERT_EQ(n, 13);
    for (LONG i = 0; i < n; ++i)
        EXPECT_TRUE(
            outline[static_cast<size_t>(i)].x == expected[i].x && outline[static_cast<size_t>(i)].y == expected[i].y)
            << i;
    // The closing point is left out. The polygon runs through pixel positions, so the block
    // measures 4 by 2, not 5 by 3.
    EXPECT_DOUBLE_EQ(AoiPolygonArea(outline.data(), n - 1), 8.0);
    // Too little room: halved until it fits, still closed.
    const LONG m = AoiWandOutline(image, 12, 21, 10000, outline.data(), 8);
    // The buffer still has 64 entries, but the call was told 8, so the returned count must respect
    // that limit.
    EXPECT_LE(m, 8);
    EXPECT_TRUE(
        outline[0].x == outline[static_cast<size_t>(m - 1)].x && outline[0].y == outline[static_cast<size_t>(m - 1)].y);
    CorImgFree(image);
}

} // namespace
