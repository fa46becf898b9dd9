// The test strip builder: the layout of cells, label bands and limits, the
// labels, the display values of each cell, the pixels of every cell against
// numpy's display mapping, halftone cells, cancelling, and failures at
// every step that allocates leaving nothing behind.
#include "strip_fixture.h"

#include "corcnv.h"
#include "corxfm.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace striptest {
namespace {

conv::TestStripRecord recordOf(int kind, int columns, int rows, int resize)
{
    conv::TestStripRecord r;
    r.kind = kind;
    r.columns = columns;
    r.rows = rows;
    r.resize = resize;
    return r;
}

// ---- Layout ---------------------------------------------------------------------

// Each case worked out by hand from the layout rules: cell M x N from the
// resize, the label inside the cell's bottom (band 4) when a quarter of the
// cell height holds it, else a band of Lh + 4; a label wider than the cell
// widens the slot; W = columns (S + 4) + 4, H = rows (N + B) + 25; the
// limits 65535 and 32767; a title wider than the grid centres the grid.
TEST_F(StripTool, StripLayoutFollowsTheGeometryOfTheText)
{
    struct Case {
        const char* name;
        int kind, columns, rows, resize, aw, ah;
        SIZE title, label;
        int outputDpi, sourceDpi;
        // expected
        int M, N, S, X0, B, T0, W, H;
        bool wideSlot;
    };
    const Case cases[] = {
        {"640 x 480 grey, 3 x 2 at 50 %", 200, 3, 2, 50, 640, 480, {200, 13}, {40, 13}, 0, 0, 320, 240, 320, 0, 4, 0,
            976, 513, false},
        // 4 (20000 + 4) + 4 = 80020 is held to 65535; the cells follow
        // from the strip, (65535 - 20) / 4 = 16378 wide, and keep their
        // aspect: 16378 x 1000 / 20000 = 819 high, H = 819 + 4 + 25.
        {"20000 x 1000, 4 columns at 100 %", 200, 4, 1, 100, 20000, 1000, {200, 13}, {40, 13}, 0, 0, 16378, 819, 16378,
            0, 4, 0, 65535, 848, false},
        // Two rows: H = 2 (819 + 4) + 25.
        {"20000 x 1000, 4 x 2", 200, 4, 2, 100, 20000, 1000, {200, 13}, {40, 13}, 0, 0, 16378, 819, 16378, 0, 4, 0,
            65535, 1671, false},
        // M = 10 < Lw = 60 and the source (20) is narrower than the label:
        // the cell is the source's own size, centred in a slot of 60.
        {"source narrower than its label", 201, 2, 2, 50, 20, 10, {30, 13}, {60, 13}, 0, 0, 20, 10, 60, 20, 17, 0, 132,
            79, true},
        // M = 20 < Lw = 60, the source wider: the cell grows to the label
        // keeping its aspect, N = 10 x 60 / 20 = 30.
        {"label wider than the cell", 202, 2, 1, 20, 100, 50, {30, 13}, {60, 13}, 0, 0, 60, 30, 60, 0, 17, 0, 132, 72,
            false},
        // N / 4 = 10 < Lh = 13: a band of its own.
        {"low cell", 200, 1, 2, 100, 200, 40, {30, 13}, {40, 13}, 0, 0, 200, 40, 200, 0, 17, 0, 208, 139, false},
        {"title wider than the grid", 200, 1, 1, 100, 10, 10, {300, 13}, {8, 6}, 0, 0, 10, 10, 10, 0, 10, 141, 300, 45,
            false},
        // 9 (10000 + 4) + 25 = 90061 is held to 32767; W = 100 x 32742 /
        // 10000 = 327, M = 327 - 8 = 319, N = (32767 - 36 - 25) / 9 = 3634.
        {"height limit", 200, 1, 9, 100, 100, 10000, {30, 13}, {40, 13}, 0, 0, 319, 3634, 319, 0, 4, 0, 327, 32767,
            false},
        // Halftone: M = 100 x 600 / 300 = 200 < Lw = 250: the cell keeps
        // its size in a slot of 250, X0 = 25.
        {"halftone with a wide label", 206, 2, 2, 50, 200, 100, {30, 13}, {250, 13}, 600, 300, 200, 100, 250, 25, 17, 0,
            512, 259, true},
        // Halftone at twice the source's dpi: W = 2 (40000 + 4) + 4 = 80012
        // is held to 65535 and H = 1000 x 65535 / 20000 + 25 = 3301 keeps
        // the aspect; M = (65535 - 12) / 2 = 32761, N = (3301 - 8 - 25) / 2.
        {"halftone width limit", 206, 2, 2, 100, 20000, 1000, {30, 13}, {250, 13}, 600, 300, 32761, 1634, 32761, 0, 4,
            0, 65535, 3301, false},
        {"resize to nothing", 200, 1, 1, 5, 10, 10, {3, 3}, {1, 1}, 0, 0, 1, 1, 1, 0, 5, 0, 9, 31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conv::TestStripRecord r = recordOf(c.kind, c.columns, c.rows, c.resize);
        r.outputDpi = c.outputDpi;
        const conv::StripLayout L = e->layout(c.kind, r, c.aw, c.ah, c.sourceDpi, c.title, c.label);
        EXPECT_EQ(L.cellWidth, c.M);
        EXPECT_EQ(L.cellHeight, c.N);
        EXPECT_EQ(L.slot, c.S);
        EXPECT_EQ(L.cellOffset, c.X0);
        EXPECT_EQ(L.band, c.B);
        EXPECT_EQ(L.titleOffset, c.T0);
        EXPECT_EQ(L.width, c.W);
        EXPECT_EQ(L.height, c.H);
        EXPECT_EQ(L.wideSlot, c.wideSlot);
    }
}

TEST_F(StripTool, MulDivRoundsHalvesAwayFromZeroAndAnswersMinusOneForNoDivisor)
{
    struct Case {
        long long a, b, c;
        int expected;
    };
    const Case cases[] = {{20, 1, 5, 4}, {20, 3, 8, 8}, {-5, 1, 2, -3}, {5, 1, 2, 3}, {7, 1, 3, 2}, {-7, 1, 3, -2},
        {75, 1000, 1111, 68}, {50, 1000, 1111, 45}, {3, 5, 0, -1}, {70000, 70000, 70000, 70000}};
    for (const Case& c : cases)
        EXPECT_EQ(e->mulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

// ---- Labels and display values ------------------------------------------------

TEST_F(StripTool, CellLabelsAndDisplayValuesFollowTheRangesOfEachKind)
{
    struct Case {
        const char* name;
        int kind, columns, rows, cell;
        std::string label;
        conv::CellDisplay display;
    };
    // Gamma 1.0 to 2.5 over 6 cells: table indices 50 to 70 (gamma
    // 10^((i - 50) / 50)), cell k at 50 + MulDiv(20, k, 5).
    const Case cases[] = {
        {"gamma first", 200, 3, 2, 0, " 1.00 ", {50, 45, 50}},
        {"gamma second", 200, 3, 2, 1, " 1.20 ", {50, 45, 54}},
        {"gamma last", 200, 3, 2, 5, " 2.51 ", {50, 45, 70}},
        {"brightness", 201, 2, 2, 2, " 67% ", {67, 45, 50}},
        {"contrast in the display scale", 202, 2, 2, 3, " 75% ", {50, 68, 50}},
        // Combined kinds: the first range across, the second down.
        {"gamma across, brightness down", 203, 3, 2, 4, " G= 1.58 ,B=75% ", {75, 45, 60}},
        {"gamma across, contrast down", 204, 3, 2, 2, " G= 2.51 ,C=50% ", {50, 45, 70}},
        // Kind 205 labels have no blanks around them.
        {"brightness across, contrast down", 205, 2, 2, 1, "B=75%,C=50%", {75, 45, 50}},
        {"brightness x contrast, last", 205, 2, 2, 3, "B=75%,C=75%", {75, 68, 50}},
        // One column or row: the one value is the first (MulDiv by 0 would
        // give -1 and show 49 %).
        {"one cell", 201, 1, 1, 0, " 50% ", {50, 45, 50}},
        {"combined strip of one column", 205, 1, 2, 1, "B=50%,C=75%", {50, 68, 50}},
        {"combined strip of one row", 203, 3, 1, 2, " G= 2.51 ,B=50% ", {50, 45, 70}},
        // Index 65 is 1.9953: 2.00, not "1.100".
        {"gamma near 2", 200, 5, 1, 3, " 2.00 ", {50, 45, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conv::TestStripRecord r = recordOf(c.kind, c.columns, c.rows, 50);
        r.gammaFrom = 10000;
        r.gammaTo = 25000;
        r.brightnessFrom = 50;
        r.brightnessTo = 75;
        r.contrastFrom = 50;
        r.contrastTo = 75;
        const int column = c.cell % c.columns, row = c.cell / c.columns;
        EXPECT_EQ(e->cellLabel(r, c.cell, column, row), c.label);
        const conv::CellDisplay d = e->cellDisplayValues(r, c.cell, column, row);
        EXPECT_EQ(d.brightness, c.display.brightness);
        EXPECT_EQ(d.contrast, c.display.contrast);
        EXPECT_EQ(d.gamma, c.display.gamma);
    }
    // The label measured for the layout of kind 205 keeps its blanks.
    EXPECT_EQ(e->sampleLabel(205), " B=100%,C=100% ");
    EXPECT_EQ(e->sampleLabel(200), " 1.00 ");
    EXPECT_EQ(e->sampleLabel(203), " G= 1.00 ,B=100% ");
}

// ---- Cells against numpy ---------------------------------------------------------

// numpy's display response of one record over 256 display levels (the
// enhancement library's definition of what the screen shows), and the
// nearest-pixel maps: column i takes floor(i sw / cw), rows by
// the accumulator.
std::string oracleFunctions()
{
    return "def resp(b, c, g):\n"
           "    gam = max(1e-3, round(10 ** ((g - 50) / 50.0) * 10000) / 10000.0)\n"
           "    x = (np.arange(256) / 255.0) ** (1.0 / gam)\n"
           "    x = 0.5 + (x - 0.5) * np.tan(min(max(c, 0), 89) * np.pi / 180.0) + (b - 50) / 50.0\n"
           "    return np.floor(np.clip(x, 0, 1) * 255 + 0.5).astype(np.int64)\n"
           "def rows(sh, ch):\n"
           "    out = []; a = 0\n"
           "    for i in range(sh):\n"
           "        while a < ch and len(out) < ch:\n"
           "            out.append(i); a += sh\n"
           "        a -= ch\n"
           "    return out\n"
           "def cols(sw, cw):\n"
           "    return [i * sw // cw for i in range(cw)]\n"
           "def muldiv(a, b, c):\n"
           "    p = a * b; q = abs(p) // abs(c); r = abs(p) % abs(c)\n"
           "    q += 1 if 2 * r >= abs(c) else 0\n"
           "    return q if (p >= 0) == (c > 0) else -q\n";
}

struct CellCase {
    const char* name;
    int type;
    int kind;
    int columns, rows, resize;
    int channels;
    PixelRule rule;
    int width, height;
};

// Every cell of the strip, pixel by pixel above its label, against the
// source resampled by the nearest-pixel maps and mapped through the response of
// the cell's settings, which numpy computes from the ranges alone.
TEST_F(StripTool, EveryCellShowsTheSourceThroughItsDisplaySettings)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    const CellCase cases[] = {
        {"grey gamma 3 x 2 at 50 %", IMC_GRAY, 200, 3, 2, 50, 7,
            [](int x, int y, int) { return (x * 3 + y * 5) % 256; }, 640, 480},
        {"grey brightness at 100 %", IMC_GRAY, 201, 2, 1, 100, 7, [](int x, int y, int) { return (x + 2 * y) % 256; },
            300, 120},
        {"grey contrast, odd sizes", IMC_GRAY, 202, 2, 2, 37, 7, [](int x, int y, int) { return (x * 7 + y) % 256; },
            333, 211},
        {"colour, green channel only", IMC_RGB, 203, 2, 2, 50, 2,
            [](int x, int y, int c) { return (x * (c + 1) + y * 3) % 256; }, 320, 200},
        {"colour, red and blue", IMC_RGB, 205, 2, 2, 50, 5, [](int x, int y, int c) { return (x + y * (c + 2)) % 256; },
            320, 200},
        {"palette", IMC_PALETTE, 204, 2, 2, 50, 7, [](int x, int y, int) { return (x + y) % 256; }, 320, 200},
        {"12-bit", IMC_GRAY12, 200, 2, 1, 50, 7, [](int x, int y, int) { return (x * 13 + y * 7) % 4096; }, 320, 200},
        {"16-bit", IMC_GRAY16, 201, 2, 1, 100, 7, [](int x, int y, int) { return (x * 211 + y * 97) % 65536; }, 320,
            100},
        {"RGB48, blue", IMC_RGB48, 202, 2, 1, 50, 4,
            [](int x, int y, int c) { return (x * 200 * (c + 1) + y * 50) % 65536; }, 320, 200},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = makeImage(c.width, c.height, c.type, c.rule);
        if (c.type == IMC_PALETTE) {
            // A palette of its own: index i is (i, 255 - i, i / 2).
            BYTE p[768];
            for (int i = 0; i < 256; ++i) {
                p[3 * i] = static_cast<BYTE>(i);
                p[3 * i + 1] = static_cast<BYTE>(255 - i);
                p[3 * i + 2] = static_cast<BYTE>(i / 2);
            }
            CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, p);
        }
        conv::TestStripRecord r = recordOf(c.kind, c.columns, c.rows, c.resize);
        r.imageType = c.type;
        r.channels = c.channels;
        r.gammaFrom = 10000;
        r.gammaTo = 25000;
        r.brightnessFrom = 30;
        r.brightnessTo = 80;
        r.contrastFrom = 40;
        r.contrastTo = 90;
        r.title = "Strip";
        const CORIMG strip = keep(build(image, c.kind, r));
        ASSERT_GE(strip, 0);
        const bool colour = c.type == IMC_RGB || c.type == IMC_PALETTE || c.type == IMC_RGB48;
        const int stripType = c.type == IMC_PALETTE ? IMC_RGB : c.type;
        EXPECT_EQ(static_cast<int>([&] {
            LONG t = -1;
            CorImgControl(strip, COR_CTL_TYPE, 0, 0, &t);
            return t;
        }()),
            stripType);
        const std::string title = colour ? "Strip,"
                + std::string(c.channels == 2 ? "Green Channel"
                        : c.channels == 5     ? "Red & Blue Channels"
                        : c.channels == 4     ? "Blue Channel"
                                              : "All Channels")
                                         : "Strip";
        const conv::StripLayout L = layoutOf(c.kind, r, e->sampleLabel(c.kind), c.width, c.height, title);
        WORD size[2] = {};
        CorImgControl(strip, COR_CTL_SIZE, 0, 0, size);
        EXPECT_EQ(size[0], L.width);
        EXPECT_EQ(size[1], L.height);
        const SIZE label = e->measureText(e->sampleLabel(c.kind), e->getEnvironment(frame));
        const int shownRows = L.labelBand ? L.cellHeight : L.cellHeight - static_cast<int>(label.cy);
        ASSERT_GT(shownRows, 0);

        // numpy: per cell and channel the 256-entry response; the maps.
        std::string script = oracleFunctions();
        script += "print(' '.join(map(str, cols(" + std::to_string(c.width) + ", " + std::to_string(L.cellWidth)
            + "))))\n";
        script += "print(' '.join(map(str, rows(" + std::to_string(c.height) + ", " + std::to_string(L.cellHeight)
            + "))))\n";
        const int cells = c.columns * c.rows;
        for (int k = 0; k < cells; ++k) {
            const int col = k % c.columns, row = k / c.columns;
            // The ranges of the cell worked out here: gamma indices
            // 50..70, brightness 30..80, contrast 40..90 (display scale
            // x 1000 / 1111).
            std::string along
                = c.kind <= 202 ? "muldiv(D, " + std::to_string(k) + ", " + std::to_string(cells - 1) + ")" : "";
            const auto across = [&](const std::string& d, int i, int n) {
                return n > 1 ? "muldiv(" + d + ", " + std::to_string(i) + ", " + std::to_string(n - 1) + ")"
                             : std::string("0");
            };
            std::string b = "50", ct = "45", g = "50";
            switch (c.kind) {
            case 200:
                g = "50 + " + across("20", k, cells);
                break;
            case 201:
                b = "30 + " + across("50", k, cells);
                break;
            case 202:
                ct = "muldiv(40 + " + across("50", k, cells) + ", 1000, 1111)";
                break;
            case 203:
                g = "50 + " + across("20", col, c.columns);
                b = "30 + " + across("50", row, c.rows);
                break;
            case 204:
                g = "50 + " + across("20", col, c.columns);
                ct = "muldiv(40 + " + across("50", row, c.rows) + ", 1000, 1111)";
                break;
            case 205:
                b = "30 + " + across("50", col, c.columns);
                ct = "muldiv(40 + " + across("50", row, c.rows) + ", 1000, 1111)";
                break;
            default:
                break;
            }
            script += "print(' '.join(map(str, resp(" + b + ", " + ct + ", " + g + "))))\n";
        }
        const auto lines = numpyLines(script);
        ASSERT_EQ(lines.size(), static_cast<size_t>(2 + cells));
        const std::vector<long long>& colMap = lines[0];
        const std::vector<long long>& rowMap = lines[1];
        ASSERT_EQ(colMap.size(), static_cast<size_t>(L.cellWidth));
        ASSERT_EQ(rowMap.size(), static_cast<size_t>(L.cellHeight));

        const int channels = channelsOf(stripType);
        const int top = c.type == IMC_GRAY12 || c.type == IMC_RGB36 ? 4095 : 65535;
        const CORAREA src = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        const CORAREA out = CorImgOpenArea(strip, COR_ACCESS_READ, nullptr);
        BYTE palette[768];
        CorImgControl(image, COR_CTL_PALETTE, 0, 0, palette);
        int wrong = 0;
        for (int k = 0; k < cells && wrong < 5; ++k) {
            const std::vector<long long>& response = lines[static_cast<size_t>(2 + k)];
            ASSERT_EQ(response.size(), 256u);
            const int left = L.titleOffset + 4 + (k % c.columns) * (L.slot + 4) + L.cellOffset;
            const int topRow = 25 + (k / c.columns) * (L.cellHeight + L.band);
            for (int j = 0; j < shownRows && wrong < 5; ++j) {
                const auto* s = static_cast<const BYTE*>(CorImgGetRowPtr(src, static_cast<int>(rowMap[j])));
                const auto* d = static_cast<const BYTE*>(CorImgGetRowPtr(out, topRow + j));
                for (int i = 0; i < L.cellWidth && wrong < 5; ++i) {
                    const size_t x = static_cast<size_t>(colMap[i]);
                    for (int ch = 0; ch < channels; ++ch) {
                        const bool varied = !colour || (c.channels >> ch & 1);
                        int expected = 0, got = 0;
                        const size_t at = (static_cast<size_t>(left) + i) * channels + ch;
                        if (c.type == IMC_GRAY || c.type == IMC_RGB || c.type == IMC_PALETTE) {
                            const int v = c.type == IMC_PALETTE ? palette[3 * s[x] + ch] : s[x * channels + ch];
                            expected = varied ? static_cast<int>(response[static_cast<size_t>(v)]) : v;
                            got = d[at];
                        } else {
                            // Deep: the core's display table spreads the levels
                            // over 256 (255 v / top truncated); the response;
                            // back into the type's units rounded.
                            const int v = reinterpret_cast<const uint16_t*>(s)[x * channels + ch];
                            const int level = 255 * v / top;
                            const int b = varied ? static_cast<int>(response[static_cast<size_t>(level)]) : level;
                            expected = (b * top + 127) / 255;
                            got = reinterpret_cast<const uint16_t*>(d)[at];
                        }
                        if (got != expected) {
                            ADD_FAILURE() << "cell " << k << " pixel " << i << "," << j << " channel " << ch << ": "
                                          << got << " != " << expected;
                            ++wrong;
                        }
                    }
                }
            }
        }
        CorImgCloseArea(src);
        CorImgCloseArea(out);
        // The margins between the cells stay white.
        for (int y = 25; y < L.height; y += 7)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(sampleAt(strip, x, y), stripType == IMC_GRAY || stripType == IMC_RGB ? 255 : top)
                    << x << "," << y;
    }
}

// A 640 x 480 grey strip end to end: the strip's size, its
// progress total H + (cells + 1) ah = 513 + 7 x 480 = 3873, the labels and
// title drawn black, the source's own display records back as they were,
// the statement recorded, and of what was made only the strip left.
TEST_F(StripTool, AGammaStripOfAGreyImageIsMadeAsTheTextLaysItOut)
{
    const CORIMG image = makeImage(640, 480, IMC_GRAY, [](int x, int y, int) { return 96 + (x + y) % 64; });
    COR_DISPLAY_RECORD* own = nullptr;
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &own), 0);
    own->brightness = 61;
    own->contrast = 40;
    own->gamma = 57;
    conv::TestStripRecord r = recordOf(200, 3, 2, 50);
    r.imageType = IMC_GRAY;
    r.gammaFrom = 10000;
    r.gammaTo = 25000;
    r.title = "Gamma";
    const CORIMG strip = keep(build(image, 200, r));
    ASSERT_GE(strip, 0);
    WORD size[2] = {};
    CorImgControl(strip, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 976);
    EXPECT_EQ(size[1], 513);
    EXPECT_EQ(progressLog().rangeEnd, 3873);
    EXPECT_EQ(progressLog().begun, 1);
    EXPECT_EQ(progressLog().ended, 1);
    EXPECT_EQ(own->brightness, 61);
    EXPECT_EQ(own->contrast, 40);
    EXPECT_EQ(own->gamma, 57);
    // 2.50 is recorded as the table's value nearest it, 2.5119: "251".
    EXPECT_EQ(RecordedText(), statement("VtWsTestStrips(3, 2, LUT_GAMMA, 100, 251, 50, 1, 1, 1)"));
    const conv::TestHook& h = e->engineHook();
    EXPECT_EQ(h.created - h.freed, 1);
    EXPECT_EQ(h.opened, h.closed);
    // Each label is black text on white at the bottom of its cell; the
    // title is in the band above the cells.
    const auto blackIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += sampleAt(strip, x, y) == 0;
        return n;
    };
    for (int k = 0; k < 6; ++k) {
        const int left = 4 + (k % 3) * 324, top = 25 + (k / 3) * 244;
        EXPECT_GT(blackIn(left + 100, top + 220, left + 219, top + 239), 10) << "label of cell " << k;
    }
    EXPECT_GT(blackIn(0, 0, 975, 24), 10) << "title";
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

// Strips at the edges of the layout, built: a source so wide that the strip
// is held to 65535 columns (the cells re-derived from the strip keeping the
// source's aspect, 16378 x 819), and one narrower than its label (the cell keeps the source's size,
// centred in a slot as wide as the label, the label in a band below, the
// title wider than the grid).  Neutral ranges show the source as it is, so
// each cell pixel is the source pixel of the nearest-pixel maps.
// The source row that target row j of n takes from m rows by the
// accumulator: source row i fills target rows while a < n (a += m per
// row), then a -= n.
int accumulatorRow(int j, int m, int n)
{
    int a = 0, next = 0;
    for (int i = 0; i < m; ++i) {
        while (a < n && next < n) {
            if (next == j)
                return i;
            a += m;
            ++next;
        }
        a -= n;
    }
    return -1;
}

TEST_F(StripTool, CellsAtTheLimitsOfTheLayoutShowTheSourceInPlace)
{
    struct Case {
        const char* name;
        int aw, ah, columns, resize;
        int W, H, M, N; // worked out by hand; 0: from the measured label
        const char* title;
    };
    const Case cases[] = {
        {"wider than 65535", 20000, 1000, 4, 100, 65535, 848, 16378, 819, "x"},
        {"narrower than its label", 8, 6, 2, 100, 0, 0, 8, 6, "a title wider than the grid of two cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e->engineHook() = {};
        const CORIMG image = makeImage(c.aw, c.ah, IMC_GRAY, [](int x, int y, int) { return (x / 3 + y * 7) % 256; });
        conv::TestStripRecord r = recordOf(201, c.columns, 1, c.resize);
        r.imageType = IMC_GRAY;
        r.brightnessFrom = r.brightnessTo = 50;
        r.title = c.title;
        const CORIMG strip = build(image, 201, r);
        ASSERT_GE(strip, 0);
        const conv::StripLayout L = layoutOf(201, r, e->sampleLabel(201), c.aw, c.ah, c.title);
        WORD size[2] = {};
        CorImgControl(strip, COR_CTL_SIZE, 0, 0, size);
        if (c.W) {
            EXPECT_EQ(size[0], c.W);
            EXPECT_EQ(size[1], c.H);
        } else {
            EXPECT_TRUE(L.wideSlot);
            EXPECT_TRUE(L.labelBand);
            EXPECT_GT(L.titleOffset, 0);
            EXPECT_EQ(size[0], L.width);
            EXPECT_EQ(size[1], L.height);
        }
        ASSERT_EQ(L.cellWidth, c.M);
        ASSERT_EQ(L.cellHeight, c.N);
        const SIZE label = e->measureText(e->sampleLabel(201), e->getEnvironment(frame));
        const int shown = L.labelBand ? c.N : c.N - static_cast<int>(label.cy);
        for (int k = 0; k < c.columns; ++k) {
            const int left = L.titleOffset + 4 + k * (L.slot + 4) + L.cellOffset;
            // Corners and the middle of the part above the label.
            for (const auto& [i, j] : {std::pair {0, 0}, {c.M - 1, 0}, {c.M / 2, shown / 2}, {c.M - 1, shown - 1}}) {
                // Column i of the cell takes source column i aw / M; row j
                // the source row of the accumulator's rule.
                const int sx = static_cast<int>(static_cast<long long>(i) * c.aw / c.M);
                const int sy = accumulatorRow(j, c.ah, c.N);
                EXPECT_EQ(sampleAt(strip, left + i, 25 + j), sampleAt(image, sx, sy)) << k << ": " << i << "," << j;
            }
            // The slot beside a centred cell stays white.
            if (L.cellOffset > 0) {
                EXPECT_EQ(sampleAt(strip, left - 1, 25), 255);
            }
        }
        const conv::TestHook& h = e->engineHook();
        EXPECT_EQ(h.created - h.freed, 1);
        EXPECT_EQ(h.opened, h.closed);
        CorImgFree(strip);
    }
}

// A progress total above 32767 is halved until it fits, and every position
// reported is shifted as often: 100 x 10000 in 9 rows makes a strip of
// 32767 rows (held) and 9 cells drawn from the source (resize 100, no
// copy): 32767 + 9 x 10000 = 122767, halved twice to 30691; the last cell's
// last row is position 122766, reported as 30691.
TEST_F(StripTool, ProgressTotalsAboveTheRangeAreHalvedWithTheirPositions)
{
    const CORIMG image = makeImage(100, 10000, IMC_GRAY, [](int x, int y, int) { return (x + y) % 256; });
    conv::TestStripRecord r = recordOf(201, 1, 9, 100);
    r.imageType = IMC_GRAY;
    r.title = "x";
    const CORIMG strip = keep(build(image, 201, r));
    ASSERT_GE(strip, 0);
    WORD size[2] = {};
    CorImgControl(strip, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[1], 32767);
    EXPECT_EQ(size[0], 327);
    EXPECT_EQ(progressLog().rangeEnd, 30691);
    EXPECT_EQ(progressLog().lastStep, 30691);
}

// ---- Halftones ------------------------------------------------------------------

// Bilevel halftones of a palette image, one cell for each of the six types
// with the screen chosen for it: each cell row is the platform's halftone
// of the source row the accumulator picks, converted to grey through the
// palette and scaled, packed from the cell's first bit; the background is
// white.
TEST_F(StripTool, BilevelHalftonesOfAPaletteImageHalftoneEveryCellRow)
{
    const CORIMG image = makeImage(120, 90, IMC_PALETTE, [](int x, int y, int) { return (x * 2 + y) % 256; });
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, 11811, nullptr); // 300 dpi
    conv::TestStripRecord r = recordOf(206, 2, 3, 50);
    r.imageType = IMC_PALETTE;
    r.halftoneOption = conv::kHalftoneAllTypes;
    r.halftoneColour = conv::kHalftoneBilevel;
    r.outputDpi = 300;
    r.halftoneScreens = {1, 2, 0, 3, 1, 2};
    r.typeNames = {"A", "B", "C", "D", "E", "F"};
    r.screenNames = {"s0", "s1", "s2", "s3", "s4", "s5"};
    r.title = "Halftone";
    const CORIMG strip = keep(build(image, 206, r));
    ASSERT_GE(strip, 0);
    LONG type = -1;
    CorImgControl(strip, COR_CTL_TYPE, 0, 0, &type);
    EXPECT_EQ(type, IMC_BILEVEL);
    LONG ppm = 0;
    CorImgControl(strip, COR_CTL_RESOLUTION, 1, 0, &ppm);
    EXPECT_EQ(ppm, 300 * 3937 / 100);
    // The labels " A,s0 " ... measured for the widest.
    SIZE label {0, 0};
    for (int k = 0; k < 6; ++k) {
        const SIZE s = e->measureText(e->cellLabel(r, k, k % 2, k / 2), e->getEnvironment(frame));
        label.cx = std::max(label.cx, s.cx);
        label.cy = std::max(label.cy, s.cy);
    }
    const conv::StripLayout L
        = e->layout(206, r, 120, 90, 300, e->measureText("Halftone", e->getEnvironment(frame)), label);
    ASSERT_EQ(L.cellWidth, 60);
    ASSERT_EQ(L.cellHeight, 45);
    WORD size[2] = {};
    CorImgControl(strip, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], L.width);
    EXPECT_EQ(size[1], L.height);
    BYTE palette[768];
    CorImgControl(image, COR_CTL_PALETTE, 0, 0, palette);
    const CORAREA src = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    const int shown = L.labelBand ? L.cellHeight : L.cellHeight - static_cast<int>(label.cy);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("cell " + std::to_string(k));
        const int left = L.titleOffset + 4 + (k % 2) * (L.slot + 4) + L.cellOffset;
        const int top = 25 + (k / 2) * (L.cellHeight + L.band);
        const CORCNVTABLE context = CorCnvHalftoneCreate(k, r.halftoneScreens[static_cast<size_t>(k)], 1, L.width);
        ASSERT_NE(context, nullptr);
        std::vector<BYTE> rgb(120 * 3), grey(120), scaled(60), onOff(60);
        int a = 0, next = 0, wrong = 0;
        for (int i = 0; i < 90; ++i) {
            while (a < 45 && next < 45) {
                const auto* s = static_cast<const BYTE*>(CorImgGetRowPtr(src, i));
                CorCnvRowPaletteToRgb(rgb.data(), s, palette, 120);
                CorCnvRowRgbToGray(grey.data(), rgb.data(), 120);
                CorXfmScaleRow8(scaled.data(), grey.data(), 60, 120);
                CorCnvHalftoneRow(context, onOff.data(), scaled.data(), 60);
                if (next < shown)
                    for (int x = 0; x < 60 && wrong < 5; ++x) {
                        const int expected = onOff[static_cast<size_t>(x)] >= 128 ? 1 : 0;
                        if (sampleAt(strip, left + x, top + next) != expected) {
                            ADD_FAILURE() << "pixel " << x << "," << next;
                            ++wrong;
                        }
                    }
                a += 90;
                ++next;
            }
            a -= 45;
        }
        CorCnvFreeTable(context);
    }
    CorImgCloseArea(src);
    for (int y = 25; y < L.height; y += 5)
        EXPECT_EQ(sampleAt(strip, 1, y), 1) << "margin row " << y;
    EXPECT_EQ(RecordedText(),
        "\tvtHalfScreens(0) = 1\n\tvtHalfScreens(1) = 2\n\tvtHalfScreens(2) = 0\n"
        "\tvtHalfScreens(3) = 3\n\tvtHalfScreens(4) = 1\n\tvtHalfScreens(5) = 2\n"
        "\tvtHalfTypes(0) = 0\n\tvtHalfTypes(1) = 1\n\tvtHalfTypes(2) = 2\n"
        "\tvtHalfTypes(3) = 3\n\tvtHalfTypes(4) = 4\n\tvtHalfTypes(5) = 5\n"
        "\tret = VtWsTestStripsHalftone(1, 0, vtHalfTypes(0), vtHalfScreens(0), 300, 50)\n");
}

// A colour halftone strip is a palette image whose palette holds eight
// levels of red and green and four of blue (MulDiv(level, 3643, 100),
// 85 x level), and whose cells hold only the eight halftone colours.
TEST_F(StripTool, ColourHalftonesUseThePaletteOfEightColours)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    const CORIMG image = makeImage(80, 60, IMC_RGB, [](int x, int y, int c) { return (x * (c + 2) + y * 3) % 256; });
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, 11811, nullptr);
    conv::TestStripRecord r = recordOf(206, 2, 2, 50);
    r.imageType = IMC_RGB;
    r.halftoneOption = conv::kHalftoneOneType;
    r.halftoneColour = conv::kHalftoneColour;
    r.halftoneType = 1;
    r.outputDpi = 300;
    r.halftoneScreens = {0, 0, 0, 0, 0, 0};
    r.typeNames = {"A", "B", "C", "D", "E", "F"};
    r.screenNames = {"0", "1", "2", "3"};
    r.title = "Halftone";
    const CORIMG strip = keep(build(image, 206, r));
    ASSERT_GE(strip, 0);
    LONG type = -1;
    CorImgControl(strip, COR_CTL_TYPE, 0, 0, &type);
    EXPECT_EQ(type, IMC_PALETTE);
    const auto lines = numpyLines("k = np.arange(256)\n"
                                  "r = np.floor((k >> 5) * 3643 / 100 + 0.5).astype(int)\n"
                                  "g = np.floor(((k >> 2) & 7) * 3643 / 100 + 0.5).astype(int)\n"
                                  "b = (k & 3) * 85\n"
                                  "print(' '.join(map(str, np.stack([r, g, b], 1).flatten())))\n");
    ASSERT_EQ(lines.size(), 1u);
    BYTE palette[768];
    CorImgControl(strip, COR_CTL_PALETTE, 0, 0, palette);
    EXPECT_EQ(std::vector<long long>(palette, palette + 768), lines[0]);
    const std::vector<int> eight = {0, 3, 28, 31, 224, 227, 252, 255};
    WORD size[2] = {};
    CorImgControl(strip, COR_CTL_SIZE, 0, 0, size);
    std::map<int, int> seen;
    for (int y = 25; y < size[1]; ++y)
        for (int x = 0; x < size[0]; ++x)
            ++seen[sampleAt(strip, x, y)];
    for (const auto& [index, count] : seen)
        EXPECT_NE(std::find(eight.begin(), eight.end(), index), eight.end()) << index << " x " << count;
    EXPECT_GT(seen.size(), 3u) << "the cells are halftoned in colour";
    EXPECT_EQ(RecordedText(),
        "\tvtHalfScreens(0) = 0\n\tvtHalfScreens(1) = 1\n\tvtHalfScreens(2) = 2\n"
        "\tvtHalfScreens(3) = 3\n\tvtHalfTypes(0) = 1\n"
        "\tret = VtWsTestStripsHalftone(0, 1, vtHalfTypes(0), vtHalfScreens(0), 300, 50)\n");
}

// ---- Cancelling and failures ------------------------------------------------------

// A cancel while the cells are drawn answers -1 without a message; the
// source's display shows as before, nothing is recorded and nothing made
// is left.
TEST_F(StripTool, CancellingDuringTheCellsLeavesTheSourceAsItWasAndRecordsNothing)
{
    const CORIMG image = makeImage(200, 100, IMC_RGB, [](int x, int y, int c) { return (x + y + c * 40) % 256; });
    COR_DISPLAY_RECORD before[4];
    for (int c = 0; c < 4; ++c) {
        COR_DISPLAY_RECORD* rec = nullptr;
        ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, c, 0, &rec), 0);
        rec->brightness = static_cast<WORD>(40 + c);
        rec->contrast = static_cast<WORD>(30 + c);
        rec->gamma = static_cast<WORD>(60 + c);
        before[c] = *rec;
    }
    struct Case {
        const char* name;
        int resize;
        int cancelAt; // progress position
    };
    // Strip height 2 (50 + 4) + 25 = 133 at 50 %: the copy from 133, the
    // cells from 133 + 100; at 100 % there is no copy.
    const Case cases[] = {{"in the background", 50, 60}, {"in the copy", 50, 150}, {"first cell", 50, 240},
        {"last cell", 50, 560}, {"cells drawn from the source", 100, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e->engineHook() = {};
        ResetStatementBuffer();
        progressLog() = {};
        progressLog().cancelAt = c.cancelAt;
        conv::TestStripRecord r = recordOf(203, 2, 2, c.resize);
        r.imageType = IMC_RGB;
        r.channels = 3;
        r.title = "x";
        EXPECT_EQ(build(image, 203, r), -1);
        EXPECT_GE(progressLog().lastStep, c.cancelAt);
        EXPECT_EQ(progressLog().ended, 1);
        for (int ch = 0; ch < 4; ++ch) {
            COR_DISPLAY_RECORD* rec = nullptr;
            CorImgControl(image, COR_CTL_DISPLAY_RECORD, ch, 0, &rec);
            EXPECT_EQ(rec->brightness, before[ch].brightness) << ch;
            EXPECT_EQ(rec->contrast, before[ch].contrast) << ch;
            EXPECT_EQ(rec->gamma, before[ch].gamma) << ch;
        }
        EXPECT_EQ(RecordedText(), "");
        const conv::TestHook& h = e->engineHook();
        EXPECT_EQ(h.created, h.freed);
        EXPECT_EQ(h.opened, h.closed);
    }
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

// Each image creation, area opening, the row buffer and a label failing in
// turn: the strip is either made (the reduced copy falls back to the
// source) or -1 with the warning of the step; whatever was made is freed,
// every area closed, the source's display restored, and only a made strip
// records its statement.
TEST_F(StripTool, AFailureAtAnyStepLeavesNothingBehind)
{
    const CORIMG image = makeImage(160, 120, IMC_GRAY, [](int x, int y, int) { return (x * 3 + y) % 256; });
    COR_DISPLAY_RECORD* own = nullptr;
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &own), 0);
    own->brightness = 55;
    own->contrast = 44;
    own->gamma = 52;
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDOK; });
    struct Case {
        const char* name;
        int failCreate, failOpen;
        bool failBuffer;
        int failLabel;
        bool made;
        const char* warning; // "" none
    };
    const char* memory = "ﾒﾓﾘｰｴﾗｰ: 操作を取り消しました";
    const Case cases[] = {
        {"strip", 0, -1, false, -1, false, "ﾒﾓﾘ不足のため画像を作成できません"},
        {"reduced copy", 1, -1, false, -1, true, ""},
        {"copy's area", -1, 0, false, -1, true, ""},
        {"background area", -1, 1, false, -1, false, memory},
        {"first cell area", -1, 2, false, -1, false, memory},
        {"third cell area", -1, 4, false, -1, false, memory},
        {"title area", -1, 6, false, -1, false, memory},
        {"row buffer", -1, -1, true, -1, false, "ﾒﾓﾘ不足のため実行不能です"},
        {"first label", -1, -1, false, 0, false, memory},
        {"title", -1, -1, false, 4, false, memory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e->engineHook() = {};
        e->engineHook().failCreate = c.failCreate;
        e->engineHook().failOpen = c.failOpen;
        e->stripHook() = {};
        e->stripHook().failBuffer = c.failBuffer;
        e->stripHook().failLabel = c.failLabel;
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
        conv::TestStripRecord r = recordOf(201, 2, 2, 50);
        r.imageType = IMC_GRAY;
        r.title = "x";
        const CORIMG strip = build(image, 201, r);
        const conv::TestHook h = e->engineHook();
        EXPECT_EQ(strip >= 0, c.made);
        EXPECT_EQ(h.created - h.freed, c.made ? 1 : 0);
        EXPECT_EQ(h.opened, h.closed);
        EXPECT_EQ(own->brightness, 55);
        EXPECT_EQ(own->contrast, 44);
        EXPECT_EQ(own->gamma, 52);
        EXPECT_EQ(RecordedText().empty(), !c.made);
        const auto& shown = vtsys::harness::shownMessageBoxes();
        if (*c.warning) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.warning);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        if (strip >= 0) {
            // Drawn from the source the cells are the same as from the copy.
            conv::TestStripRecord again = recordOf(201, 2, 2, 50);
            again.imageType = IMC_GRAY;
            again.title = "x";
            e->engineHook() = {};
            const CORIMG reference = keep(build(image, 201, again));
            ASSERT_GE(reference, 0);
            for (int y = 25; y < 60; y += 3)
                for (int x = 4; x < 84; x += 3)
                    ASSERT_EQ(sampleAt(strip, x, y), sampleAt(reference, x, y)) << x << "," << y;
            keep(strip);
        }
    }
}

} // namespace
} // namespace striptest
