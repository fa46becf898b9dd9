// One filter's operation on an area, checked against small reference
// filters written here from the filters' definitions (neighbourhoods read
// past the edge as the nearest edge pixel): which entry runs with which
// values, how many passes, and what becomes of the new images.
#include "flt_fixture.h"

#include "opxflt.h"
#include "opxop.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <queue>
#include <random>
#include <unistd.h>

namespace flttest {
namespace operations {
namespace {

// ---- Reference filters --------------------------------------------------------

struct Grid {
    // px holds width * height samples row after row, so the sample at (x, y) is px[y * width + x].
    // Width and height must match the length of px, as nothing checks them against each other.
    int width = 0, height = 0;
    std::vector<double> px;
    // Reads past the edge as the nearest edge pixel: on a grid 24 wide, at(-1, 5) is the sample at
    // (0, 5) and at(24, 5) the one at (23, 5). Needs a grid of at least one pixel, since
    // std::clamp has no valid range when width - 1 is below 0.
    double at(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return px[size_t(y) * size_t(width) + size_t(x)];
    }
};

using Offsets = std::vector<std::pair<int, int>>;

// Offsets from the centre out to size / 2 on both sides, meant for odd sizes: 3 gives -1..1 and 9
// offsets, 5 gives -2..2 and 25. An even size comes out as the next odd one, 4 giving the same 25
// offsets as 5.
Offsets square(int size)
{
    Offsets out;
    for (int dy = -(size / 2); dy <= size / 2; ++dy)
        for (int dx = -(size / 2); dx <= size / 2; ++dx)
            out.emplace_back(dx, dy);
    return out;
}

const Offsets kCross = {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};

// The 5x5 square less its four corners, where both distances are 2: 25 - 4 = 21 offsets.
Offsets octagon5()
{
    Offsets out;
    for (auto [dx, dy] : square(5))
        if (std::abs(dx) != 2 || std::abs(dy) != 2)
            out.emplace_back(dx, dy);
    return out;
}

// Builds the result in a copy while it reads only from `in`, so that a pixel already filtered
// never feeds its neighbours. `reduce` gets the gathered values and the centre pixel; it may
// reorder the values, because they are gathered afresh for the next pixel.
template<typename Reduce> Grid neighbourhood(const Grid& in, const Offsets& offsets, Reduce reduce)
{
    Grid out = in;
    std::vector<double> values;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            values.clear();
            for (auto [dx, dy] : offsets)
                values.push_back(in.at(x + dx, y + dy));
            out.px[size_t(y) * size_t(in.width) + size_t(x)] = reduce(values, in.at(x, y));
        }
    return out;
}

Grid minimum(const Grid& in, const Offsets& o)
{
    return neighbourhood(in, o, [](std::vector<double>& v, double) { return *std::min_element(v.begin(), v.end()); });
}

Grid maximum(const Grid& in, const Offsets& o)
{
    return neighbourhood(in, o, [](std::vector<double>& v, double) { return *std::max_element(v.begin(), v.end()); });
}

Grid median(const Grid& in, int size)
{
    // The values come as a non-const reference because nth_element reorders them. With 25 values
    // the element at index 12 is the median: 12 values are not above it and 12 not below it.
    return neighbourhood(in, square(size), [](std::vector<double>& v, double) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    });
}

// Needs at least one value, as it divides by the count; the offset lists used here are never
// empty.
double mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return s / double(v.size());
}

Grid lowPass(const Grid& in, int size)
{
    // Rounding has no ties to settle for odd sizes: a sum of whole samples over 9 or 25 can never
    // end in exactly one half, so the filter and this reference cannot differ by the way they
    // round halves.
    return neighbourhood(in, square(size), [](std::vector<double>& v, double) { return std::round(mean(v)); });
}

Grid highPass(const Grid& in, int size)
{
    // The pixel plus all of its difference from the mean (strength 100 %).
    return neighbourhood(in, square(size),
        [](std::vector<double>& v, double p) { return std::clamp(std::round(2 * p - mean(v)), 0.0, 255.0); });
}

// Whole samples from 0 to `top`, the same for the same seed. The standard fixes the sequence of
// mt19937, and the plain remainder keeps the samples independent of the library, which the
// standard distributions would not.
Grid randomGrid(int width, int height, unsigned seed, int top = 255)
{
    Grid g {width, height, {}};
    std::mt19937 rng(seed);
    for (int i = 0; i < width * height; ++i)
        g.px.push_back(double(rng() % unsigned(top + 1)));
    return g;
}

int imageType(CORIMG image)
{
    // Stays -1 if the control call writes nothing, so a failed query is not mistaken for a type
    // that happened to be in memory.
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    return int(type);
}

PixelRule ruleOf(const Grid& g)
{
    // The grid is captured by value, so the rule stays usable after the caller's grid is gone. The
    // channel is ignored: a colour image would get the same sample in all its channels.
    return [g](int x, int y, int) { return g.at(x, y); };
}

// ---- Fixture --------------------------------------------------------------------

class FilterOperation : public FilterTool {
protected:
    // Runs `params` on the whole of `image` as the engine does with no
    // progress; returns the result.
    int run(CORIMG image, flt::FilterParams params, CORIMG* newImage = nullptr, std::string* extra = nullptr,
        bool preview = false)
    {
        // The area is opened for reading and writing because most filters here change the image in
        // place.
        CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        EXPECT_NE(area, nullptr);
        // EXPECT does not leave the function, so the null area has to be caught here. The result
        // is a number that no test in this file expects, which makes the caller's own check fail
        // as well.
        if (!area)
            return -12345;
        flt::RunOptions options;
        options.preview = preview;
        options.extra = extra;
        // -1 means that no new image was made; handles count from 0, which is why the checks use
        // >= 0.
        CORIMG made = -1;
        const int r = e->runOperation(area, params, state(), nullptr, &made, options);
        // Closed before the new image is dealt with and before the caller reads the pixels back.
        CorImgCloseArea(area);
        // A caller that passes `newImage` owns the image from here on and must free it. Without it
        // an image the filter made is freed at once, so tests that only want the result leave
        // nothing behind.
        if (newImage)
            *newImage = made;
        else if (made >= 0)
            CorImgFree(made);
        return r;
    }

    // A copy of the tool's current parameters with another filter id. Tests overwrite the fields
    // they depend on, and changing the copy leaves state().current alone. The order matters where
    // a test changes state().current itself: values set there after this call do not reach the
    // copy.
    flt::FilterParams params(int id)
    {
        flt::FilterParams p = state().current;
        p.filterId = id;
        return p;
    }

    static Grid grid(CORIMG image)
    {
        // The size control fills two SHORTs, the width first and then the height.
        SHORT size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        return Grid {size[0], size[1], readPixels(image)};
    }

    std::string tempFolder()
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/vtflt-ops-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        // Remembered for TearDown. A failed mkdtemp is stored as an empty string, which TearDown
        // skips.
        folders.push_back(made ? made : "");
        return folders.back();
    }

    // The folders go here and not at the end of the tests because googletest runs TearDown even
    // after an ASSERT has left the test early. The base class is torn down last.
    void TearDown() override
    {
        for (const std::string& f : folders)
            if (!f.empty())
                std::system(("rm -rf '" + f + "'").c_str());
        FilterTool::TearDown();
    }

    // Folders to delete with all their contents at the end of the test. Besides the ones from
    // tempFolder, one test adds the user's kernel folder, so nothing may be added that has to
    // outlive the test.
    std::vector<std::string> folders;
};

std::string sizeName(int w, int h)
{
    return std::to_string(w) + "x" + std::to_string(h);
}

// ---- Neighbourhood filters against the references -----------------------------

struct NeighbourhoodCase {
    const char* what;
    // Strength counts in tenths, so 10 is 100 %. Shape is one of the MORPHO_ values for erode,
    // dilate, open and close, and 0 in the other rows.
    int id, size, strength, passes, shape;
    // Gives the expected image after all passes, not after one, so a row with several passes has
    // to repeat its filter itself.
    std::function<Grid(const Grid&)> reference;
};

TEST_F(FilterOperation, NeighbourhoodFiltersMatchTheirDefinitionsOnEverySize)
{
    const Offsets oct5 = octagon5();
    // Runs `f` n times, each pass on the result of the one before. Both are captured by value
    // because the returned function is stored in the table and called long after this call has
    // returned.
    auto times = [](int n, std::function<Grid(const Grid&)> f) {
        return [n, f](const Grid& g) {
            Grid out = g;
            for (int i = 0; i < n; ++i)
                out = f(out);
            return out;
        };
    };
    const std::vector<NeighbourhoodCase> cases = {
        {"median 5, 3 passes", flt::kMedian, 5, 10, 3, 0, times(3, [](const Grid& g) { return median(g, 5); })},
        {"median 3, 1 pass", flt::kMedian, 3, 10, 1, 0, [](const Grid& g) { return median(g, 3); }},
        {"low pass 3 at strength 10 is the mean", flt::kLoPass, 3, 10, 1, 0,
            [](const Grid& g) { return lowPass(g, 3); }},
        {"low pass 5, 2 passes", flt::kLoPass, 5, 10, 2, 0, times(2, [](const Grid& g) { return lowPass(g, 5); })},
        {"high pass 3 at strength 10", flt::kHiPass, 3, 10, 1, 0, [](const Grid& g) { return highPass(g, 3); }},
        // Strength 10 is 100 %: a despeckle that replaces every pixel by its
        // median, and the rank at 50 % with no threshold is the median.
        {"despeckle 3 at strength 10", flt::kDespeckle, 3, 10, 1, 0, [](const Grid& g) { return median(g, 3); }},
        {"rank 5 at 50 %, 2 passes", flt::kRank, 5, 10, 2, 0, times(2, [](const Grid& g) { return median(g, 5); })},
        {"erode with the cross, 2 passes", flt::kErode, 3, 10, 2, MORPHO_3x3CROSS,
            times(2, [](const Grid& g) { return minimum(g, kCross); })},
        {"dilate with the 3x1 row", flt::kDilate, 3, 10, 1, MORPHO_3x1ROW,
            [](const Grid& g) {
                // Centred on the pixel: its left neighbour, itself and its right neighbour. On an
                // image one pixel wide all three are the same pixel and the row changes nothing.
                return maximum(g, {{-1, 0}, {0, 0}, {1, 0}});
            }},
        {"dilate with the 2x2 square", flt::kDilate, 3, 10, 1, MORPHO_2x2SQUARE,
            [](const Grid& g) {
                // A 2x2 square has no centre. The reference takes the pixel with its right, lower
                // and lower right neighbours; the mirrored choice would give the same shapes
                // shifted by one pixel and fail the comparison.
                return maximum(g, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
            }},
        // Two erosions by (cross, 5x5 octagon), then two dilations by them.
        {"open with the 7x7 octagon, 2 passes", flt::kOpen, 3, 10, 2, MORPHO_7x7OCTAGON,
            [oct5](const Grid& g) {
                Grid out = g;
                // All erosions come before all dilations. An opening repeated as a whole would
                // change nothing the second time, while two erosions followed by two dilations
                // also remove objects that a single opening keeps. The cross reaches 1 pixel and
                // the octagon 2, together 3 on each side, which is the 7 of the 7x7 octagon.
                for (int i = 0; i < 2; ++i)
                    out = minimum(minimum(out, kCross), oct5);
                for (int i = 0; i < 2; ++i)
                    out = maximum(maximum(out, kCross), oct5);
                return out;
            }},
        {"close with the 11x11 octagon", flt::kClose, 3, 10, 1, MORPHO_11x11OCTAGON,
            [oct5](const Grid& g) {
                // Read from the inside out: three dilations, then three erosions, with the cross
                // first both times. The reach is 1 + 2 + 2 = 5 pixels on each side, hence 11x11.
                return minimum(minimum(minimum(maximum(maximum(maximum(g, kCross), oct5), oct5), kCross), oct5), oct5);
            }},
    };
    // The small sizes are narrower than the kernels, so nearly all neighbours lie past the edge
    // and a wrong edge rule shows there; 17 x 9 and 24 x 20 also have pixels whose neighbourhoods
    // lie fully inside.
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 2}, {3, 1}, {1, 3}, {17, 9}, {24, 20}};
    // Counts up over 12 cases times 6 sizes, so each combination has noise of its own that is the
    // same in every run, and a failure can be repeated.
    unsigned seed = 1;
    for (const NeighbourhoodCase& c : cases)
        for (auto [w, h] : sizes) {
            SCOPED_TRACE(std::string(c.what) + " on " + sizeName(w, h));
            const Grid source = randomGrid(w, h, seed++);
            const CORIMG image = openImage(w, h, IMC_GRAY, ruleOf(source));
            flt::FilterParams p = params(c.id);
            p.sizeX = p.sizeY = c.size;
            p.strength = c.strength;
            p.passes = c.passes;
            p.shape = c.shape;
            // With these two values the rank filter is a plain median. They are set in all cases
            // because params() would otherwise bring along whatever the tool's state holds.
            p.rankThreshold = 0;
            p.rank = 50;
            ASSERT_EQ(run(image, p), 0);
            EXPECT_EQ(grid(image).px, c.reference(source).px);
        }
}

TEST_F(FilterOperation, MedianPassesAreAllRunNotJustOne)
{
    // A pattern that a second and third median still change.
    Grid source {24, 20, {}};
    // Multiples of 23 from 0 to 230 in a sloping pattern: at (1, 0) the remainder is 7 and the
    // sample 161.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
            source.px.push_back(double(((x * 7 + y * 13) % 11) * 23 % 256));
    const Grid once = median(source, 5);
    const Grid thrice = median(median(once, 5), 5);
    // Without this check the test could pass for a filter that ignores the pass count, if the
    // pattern were already stable after one median.
    ASSERT_NE(once.px, thrice.px) << "the pattern does not tell the passes apart";
    const CORIMG image = openImage(24, 20, IMC_GRAY, ruleOf(source));
    flt::FilterParams p = params(flt::kMedian);
    p.sizeX = p.sizeY = 5;
    p.passes = 3;
    ASSERT_EQ(run(image, p), 0);
    EXPECT_EQ(grid(image).px, thrice.px);
}

// ---- Thinning and its stop count --------------------------------------------------

TEST_F(FilterOperation, ThinningStopsAtTheStopCountOnlyWhenTheStopAfterFlagIsSet)
{
    // A solid bar of 24 x 11 pixels, x from 3 to 26 and y from 2 to 12, with background on all
    // four sides, so thinning can work inwards from each side.
    auto bars = [](int x, int y, int) { return (x >= 3 && x < 27 && y >= 2 && y < 13) ? 255.0 : 0.0; };
    struct Case {
        // `libraryStop` is what the operation has to hand to the library for the given flag and
        // count; `mode` is 0 for thinning and 1 for pruning.
        int id, stopAfter, stopCount, libraryStop, mode;
    };
    // Where the flag is 0 the count is still small, 1 or 2, and the library must get 65535 all the
    // same. An operation that passed the count on without looking at the flag would stop early and
    // give another image.
    const Case cases[] = {
        {flt::kThin, 0, 1, 65535, 0},
        {flt::kThin, 1, 1, 1, 0},
        {flt::kThin, 1, 3, 3, 0},
        {flt::kPrune, 0, 2, 65535, 1},
        {flt::kPrune, 1, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " stop-after " + std::to_string(c.stopAfter) + " stop "
            + std::to_string(c.stopCount));
        // The expected image: the library called directly with the stop
        // value the rule gives, on an image of its own.
        const CORIMG expected = CorImgCreate(30, 15, IMC_GRAY, 0);
        ASSERT_GE(expected, 0);
        writePixels(expected, 30, 15, 0, IMC_GRAY, bars);
        CORAREA area = CorImgOpenArea(expected, COR_ACCESS_READWRITE, nullptr);
        ASSERT_EQ(OpxFltThin(area, 50, c.mode, c.libraryStop, nullptr), 0);
        CorImgCloseArea(area);
        // Read only after the area is closed, and kept as plain numbers, so the expected image can
        // be freed before the filter runs on its own copy of the bar.
        const std::vector<double> want = readPixels(expected);
        CorImgFree(expected);

        const CORIMG image = openImage(30, 15, IMC_GRAY, bars);
        flt::FilterParams p = params(c.id);
        p.threshold = 50;
        p.stopAfter = c.stopAfter;
        p.stopCount = c.stopCount;
        ASSERT_EQ(run(image, p), 0);
        EXPECT_EQ(readPixels(image), want);
    }
}

TEST_F(FilterOperation, OneRoundOfThinningDiffersFromThinningUntilStable)
{
    // Guards the test above: on its image the stop value shows.
    std::vector<double> results[2];
    // One round against the value that stands for no limit. If both gave the same image, the test
    // above could not tell a stop count that is honoured from one that is ignored.
    const int stops[2] = {1, 65535};
    for (int i = 0; i < 2; ++i) {
        const CORIMG image = CorImgCreate(30, 15, IMC_GRAY, 0);
        writePixels(image, 30, 15, 0, IMC_GRAY,
            [](int x, int y, int) { return (x >= 3 && x < 27 && y >= 2 && y < 13) ? 255.0 : 0.0; });
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_EQ(OpxFltThin(area, 50, 0, stops[i], nullptr), 0);
        CorImgCloseArea(area);
        results[i] = readPixels(image);
        CorImgFree(image);
    }
    EXPECT_NE(results[0], results[1]);
}

// ---- Watershed ------------------------------------------------------------------------

TEST_F(FilterOperation, WatershedOnAFloatingPointImageIsRefusedAndChangesNothing)
{
    const CORIMG image = openImage(16, 16, IMC_FLOAT, [](int x, int y, int) { return (x + y) % 5 ? 1.0 : 0.0; });
    const std::vector<double> before = readPixels(image);
    flt::FilterParams p = params(flt::kWatershed);
    p.threshold = 50;
    // The refusal has to come before anything is written, as the pixels are compared with those
    // read before the run.
    EXPECT_EQ(run(image, p), -7);
    EXPECT_EQ(readPixels(image), before);
}

// Two touching discs of a 16-bit image: the watershed cuts the neck and
// keeps every other object pixel as it was (the separation's 255 stands
// for the top value of the image's type).
TEST_F(FilterOperation, WatershedKeepsTheObjectValuesOfDeepImages)
{
    // The centres are 13 apart and the radii add up to 16, so the discs overlap in columns 17 to
    // 20. The value grows by 10 with each column, from 40040 at x = 4 to 40330 at x = 33, which
    // makes a pixel replaced by a constant or cut to 8 bits stand out.
    auto discs = [](int x, int y, int) {
        const double a = std::hypot(x - 12.0, y - 15.0), b = std::hypot(x - 25.0, y - 15.0);
        return a <= 8 || b <= 8 ? 40000.0 + x * 10 : 0.0;
    };
    const CORIMG image = openImage(40, 30, IMC_GRAY16, discs);
    const std::vector<double> before = readPixels(image);
    flt::FilterParams p = params(flt::kWatershed);
    p.threshold = 50;
    p.stopAfter = 0;
    ASSERT_EQ(run(image, p), 0);
    const std::vector<double> after = readPixels(image);
    int kept = 0;
    // A pixel may either keep its value or become 0; there is no third outcome. Only unchanged
    // object pixels are counted, since unchanged background says nothing about the objects.
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i])
            EXPECT_EQ(after[i], 0) << "pixel " << i << " changed to a value other than 0";
        else if (before[i] != 0)
            ++kept;
    }
    // The two discs cover 197 + 197 - 16 = 378 pixels, so the bound leaves room for the cut but
    // not for the loss of a whole disc.
    EXPECT_GT(kept, 300) << "the objects' values are kept";
    // The neck between the discs (x 18.5) is cut.
    const size_t neck = size_t(15) * 40 + 18;
    EXPECT_NE(before[neck], 0);
    bool lineAcross = false;
    // Row 15 runs through both centres, and columns 17 to 20 are where the discs overlap on it.
    // The middle, 18.5, lies between two pixels, so the cut may fall on either side and one zero
    // in this stretch is enough.
    for (int x = 17; x <= 20; ++x)
        lineAcross = lineAcross || after[size_t(15) * 40 + size_t(x)] == 0;
    EXPECT_TRUE(lineAcross);
}

// ---- New images -------------------------------------------------------------------------

// Chamfer distance of every object pixel to the nearest background pixel
// over steps of one pixel (w1), diagonal steps (w2) and knight's moves (w3),
// found as shortest paths from all background pixels.
std::vector<double> chamfer(const std::vector<bool>& object, int w, int h, int w1, int w2, int w3)
{
    // 1e18 stands for not reached. If the object filled the whole image nothing would start the
    // search and this value would remain.
    std::vector<double> d(object.size(), 1e18);
    using Item = std::pair<double, int>;
    // std::greater turns the queue round so that the smallest distance comes out first; the
    // default order would hand out the largest.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    // All background pixels start at distance 0 in the same queue, so one search finds the
    // distance to the nearest of them for the whole image.
    for (int i = 0; i < w * h; ++i)
        if (!object[size_t(i)]) {
            d[size_t(i)] = 0;
            queue.push({0, i});
        }
    // A weight of 0 leaves its kind of step out. Weights 1, 0, 0 give the 4 steps along rows and
    // columns, 1, 1, 0 give 8 steps, and 17, 24, 38 give 16 with the knight's moves.
    std::vector<std::tuple<int, int, int>> moves;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int ax = std::abs(dx), ay = std::abs(dy);
            if (ax + ay == 1)
                moves.emplace_back(dx, dy, w1);
            else if (ax == 1 && ay == 1 && w2)
                moves.emplace_back(dx, dy, w2);
            else if (ax + ay == 3 && ax && ay && w3)
                moves.emplace_back(dx, dy, w3);
        }
    while (!queue.empty()) {
        auto [dist, i] = queue.top();
        queue.pop();
        // A pixel is queued again whenever a shorter way to it is found, and the older entry stays
        // in the queue. Such an entry is larger than the distance now stored and is dropped here.
        if (dist > d[size_t(i)])
            continue;
        const int x = i % w, y = i / w;
        for (auto [dx, dy, cost] : moves) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            const int j = ny * w + nx;
            if (dist + cost < d[size_t(j)]) {
                d[size_t(j)] = dist + cost;
                queue.push({d[size_t(j)], j});
            }
        }
    }
    // Still in units of the weights: the caller divides by w1 to get pixels. With 17, 24 and 38 a
    // diagonal step is 24 / 17 = 1.41 pixels and a knight's move 38 / 17 = 2.24, close to the true
    // 1.41 and 2.24.
    return d;
}

struct DistanceCase {
    const char* what;
    // The weights belong to the distance type and go to the reference only; the filter is told
    // just the type. The first weight is also the divisor that turns the sum into pixels.
    int type, distanceType, w1, w2, w3;
    bool preview;
};

TEST_F(FilterOperation, DistanceMapIsANewImageOfChamferDistancesDividedByTheFirstWeight)
{
    // A green disc (grey 149, red 0) and a blue one (grey 28) on black: at
    // threshold 25 % only the green disc is an object of the grey image;
    // the red channel alone would hold no object at all.
    constexpr int W = 40, H = 32;
    auto colour = [](int x, int y, int c) -> double {
        if (std::hypot(x - 14.0, y - 15.0) <= 10.5)
            return c == 1 ? 255 : 0;
        if (std::hypot(x - 33.0, y - 8.0) <= 4.5)
            return c == 2 ? 255 : 0;
        return 0;
    };
    // Marks only the green disc. The blue one has to count as background, or the distances near it
    // would come out different from the filter's.
    std::vector<bool> object(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            object[size_t(y) * W + size_t(x)] = std::hypot(x - 14.0, y - 15.0) <= 10.5;

    const DistanceCase cases[] = {
        {"Euclidean on 24-bit colour", IMC_RGB, 2, 17, 24, 38, false},
        {"type 1 (row and column steps) on 24-bit colour", IMC_RGB, 1, 1, 0, 0, false},
        {"type 0 (diagonal steps count one) on 48-bit colour", IMC_RGB48, 0, 1, 1, 0, false},
        {"Euclidean on 8-bit grey", IMC_GRAY, 2, 17, 24, 38, false},
        {"Euclidean preview", IMC_RGB, 2, 17, 24, 38, true},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // 255 * 257 = 65535, so the 48-bit image holds the same fractions of full scale and the
        // same threshold picks the same object.
        const int scale = c.type == IMC_RGB48 ? 257 : 1;
        const CORIMG image = CorImgCreate(W, H, c.type, 0);
        ASSERT_GE(image, 0);
        {
            CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
            for (int y = 0; y < H; ++y) {
                void* row = CorImgGetRowPtr(area, y);
                for (int x = 0; x < W; ++x)
                    for (int ch = 0; ch < channelsOf(c.type); ++ch) {
                        // The grey image gets the green disc's grey value directly and leaves the
                        // blue disc out, so its object is the same as that of the colour images.
                        const double v
                            = c.type == IMC_GRAY ? (object[size_t(y) * W + size_t(x)] ? 149 : 0) : colour(x, y, ch);
                        if (c.type == IMC_RGB48)
                            static_cast<uint16_t*>(row)[x * 3 + ch] = uint16_t(v * scale);
                        else
                            static_cast<uint8_t*>(row)[x * channelsOf(c.type) + ch] = uint8_t(v);
                    }
            }
            CorImgCloseArea(area);
        }
        const std::vector<double> before = readPixels(image);
        flt::FilterParams p = params(flt::kDistance);
        p.threshold = 25;
        p.distanceType = c.distanceType;
        CORIMG map = -1;
        ASSERT_EQ(run(image, p, &map, nullptr, c.preview), 0);
        ASSERT_GE(map, 0);
        EXPECT_NE(map, image);
        EXPECT_EQ(readPixels(image), before) << "the source changed";
        // A preview is an 8-bit map, the real result a 16-bit one.
        EXPECT_EQ(imageType(map), c.preview ? IMC_GRAY : IMC_GRAY16);
        const std::vector<double> got = readPixels(map);
        const std::vector<double> d = chamfer(object, W, H, c.w1, c.w2, c.w3);
        ASSERT_EQ(got.size(), d.size());
        double top = 0;
        int off = 0;
        for (size_t i = 0; i < d.size(); ++i) {
            // The distance in whole pixels, limited to what the map's type can hold. Two diagonal
            // steps cost 48, and 48 / 17 = 2.82 is expected as 3.
            const double want = std::min(std::round(d[i] / c.w1), c.preview ? 255.0 : 65535.0);
            top = std::max(top, got[i]);
            // One level of difference is allowed for rounding. `off` is raised for every pixel
            // beyond that, but only the first five are reported one by one; the count is checked
            // after the loop.
            if (std::abs(got[i] - want) > 1 && off++ < 5)
                ADD_FAILURE() << "pixel " << i % W << "," << i / W << ": " << got[i] << ", chamfer " << want;
        }
        EXPECT_EQ(off, 0);
        // A disc of radius 10.5 is 8 diagonal steps deep and more otherwise.
        EXPECT_GE(top, 8) << "the map holds the disc's depth";
        if (!c.preview) {
            COR_DISPLAY_RANGE range {};
            ASSERT_EQ(CorImgControl(map, COR_CTL_DISPLAY_RANGE, 0, 0, &range), 0);
            EXPECT_EQ(range.low, 0);
            EXPECT_EQ(range.high, top) << "the display range spans the map's values";
        }
        CorImgFree(map);
        CorImgFree(image);
    }
}

// A colour image is measured on its grey image: with the area of interest
// carried across, so that it gives the map of a grey image with the same
// area of interest.
TEST_F(FilterOperation, DistanceMapOfAColourImageKeepsTheAreaOfInterest)
{
    constexpr int W = 40, H = 30;
    auto inDisc = [](int x, int y) { return std::hypot(x - 20.0, y - 15.0) <= 12.5; };
    // The triangle's sides cut through the disc, so that ignoring the area of interest would
    // change the map.
    const POINT triangle[3] = {{2, 2}, {37, 6}, {8, 27}};
    // Returns the samples of the map, or nothing if no map was made. The images are freed here, so
    // the comparisons below work on plain numbers.
    auto mapOf = [&](int type, bool withAoi) {
        const CORIMG image = CorImgCreate(W, H, type, 0);
        writePixels(image, W, H, 0, type, [&](int x, int y, int) { return inDisc(x, y) ? 200.0 : 0.0; });
        if (type == IMC_RGB) {
            // Green only: grey 117 at threshold 25 %, nothing in the red channel.
            CORAREA a = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // Replaces the 200 in all three channels, written above, by green alone. A
                    // pure green of 200 weighs 0.587 in the grey value, which gives 117, the
                    // sample that the grey image gets directly below.
                    auto* px = static_cast<uint8_t*>(CorImgGetRowPtr(a, y)) + 3 * x;
                    px[0] = px[2] = 0;
                    px[1] = inDisc(x, y) ? 200 : 0;
                }
            CorImgCloseArea(a);
        } else {
            writePixels(image, W, H, 0, type, [&](int x, int y, int) { return inDisc(x, y) ? 117.0 : 0.0; });
        }
        if (withAoi)
            OpxAoiSetImageAoi(image, OpxAoiCreate(triangle, 3, AOI_KIND_POLYGON));
        // Opened after the area of interest is set on the image, so that the area handed to the
        // filter can take it in.
        CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        flt::FilterParams p = params(flt::kDistance);
        p.threshold = 25;
        p.distanceType = 0;
        flt::RunOptions options;
        CORIMG map = -1;
        EXPECT_EQ(e->runOperation(area, p, state(), nullptr, &map, options), 0);
        CorImgCloseArea(area);
        std::vector<double> out = map >= 0 ? readPixels(map) : std::vector<double> {};
        if (map >= 0)
            CorImgFree(map);
        CorImgFree(image);
        return out;
    };
    // The grey image is the reference for the colour one. Before they are compared, the map
    // without an area of interest has to differ; otherwise equal maps would prove nothing about
    // carrying it across.
    const std::vector<double> grey = mapOf(IMC_GRAY, true);
    ASSERT_FALSE(grey.empty());
    ASSERT_NE(grey, mapOf(IMC_GRAY, false)) << "the area of interest does not show in the map";
    EXPECT_EQ(mapOf(IMC_RGB, true), grey);
}

TEST_F(FilterOperation, FiltersThatMakeAnImageLeaveTheSourceAsItWas)
{
    // Squares of 4 x 4 pixels in a checkerboard, 200 against a slowly rising 20 to 51, so there
    // are both objects and an uneven background.
    auto spots = [](int x, int y, int) { return (x / 4 + y / 4) % 2 ? 200.0 : 20.0 + x; };
    for (int id : {flt::kExtractBkgnd, flt::kReduce, flt::kDistance}) {
        SCOPED_TRACE(id);
        const CORIMG image = openImage(32, 24, IMC_GRAY, spots);
        const std::vector<double> before = readPixels(image);
        flt::FilterParams p = params(id);
        // The three ids share one set of values, so the loop needs no case for each filter.
        p.threshold = 50;
        p.objectWidth = 6;
        p.reduceType = 2;
        CORIMG made = -1;
        ASSERT_EQ(run(image, p, &made), 0);
        ASSERT_GE(made, 0);
        SHORT size[2] = {};
        CorImgControl(made, COR_CTL_SIZE, 0, 0, size);
        // The new image has the size of the source for all three filters, the reduction included.
        EXPECT_EQ(size[0], 32);
        EXPECT_EQ(size[1], 24);
        EXPECT_EQ(readPixels(image), before);
        CorImgFree(made);
    }
}

TEST_F(FilterOperation, FlattenTakesTheBackgroundUnderSmallObjectsOut)
{
    // Small bright dots on a dark ramp: flattening leaves the background
    // level between the dots (the ramp's mean brightness stays).
    auto scene = [](int x, int y, int) { return ((x % 12) < 2 && (y % 12) < 2) ? 250.0 : 20.0 + 3 * x; };
    const CORIMG image = openImage(48, 36, IMC_GRAY, scene);
    flt::FilterParams p = params(flt::kFlatten);
    p.background = 1;
    // The dots are 2 pixels wide, well below this object width, while the ramp spans the whole
    // image.
    p.objectWidth = 5;
    ASSERT_EQ(run(image, p), 0);
    const Grid g = grid(image);
    double low = 1e9, high = -1e9;
    // Keeps 6 pixels from the image edge, and the next condition keeps clear of the dots at 0 and
    // 1 of each 12. The columns looked at run from 6 to 41, so a ramp left alone would spread over
    // 35 * 3 = 105 levels.
    for (int y = 6; y < 30; ++y)
        for (int x = 6; x < 42; ++x)
            if (x % 12 >= 4 && x % 12 < 10 && y % 12 >= 4 && y % 12 < 10) {
                low = std::min(low, g.at(x, y));
                high = std::max(high, g.at(x, y));
            }
    EXPECT_LT(high - low, 30) << "the ramp of 3 levels a pixel (over 100 levels here) should be gone";
}

// ---- Gaussian weights -----------------------------------------------------------------

TEST(GaussWeights, FollowTheWorkedExamplesAndTheFormula)
{
    // This test uses no fixture and loads the module itself. The table of entries lies in the
    // module, so FreeLibrary has to come after the last call through it.
    HMODULE module = LoadLibrary("VTFLT32");
    ASSERT_NE(module, nullptr);
    using Table = const flt::TestEntries* (*)();
    const flt::TestEntries* e = reinterpret_cast<Table>(GetProcAddress(module, "FltTestEntries"))();
    struct Case {
        int size;
        std::vector<int> weights;
    };
    // With size 5 the divisor n is 3: distance 1 gives 100 e^-(4/9) = 64.1 and distance 2 gives
    // 100 e^-(16/9) = 16.9, stored as 64 and 17. Size 4 is the row of size 5 without its centre,
    // and sizes of 0 or less give no weights at all.
    const Case cases[] = {
        {3, {37, 100, 37}},
        {5, {17, 64, 100, 64, 17}},
        {7, {11, 37, 78, 100, 78, 37, 11}},
        {4, {17, 64, 64, 17}}, // an even size has no centre cell
        {1, {100}},
        {0, {}},
        {-3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e->gaussWeights(c.size), c.weights) << "size " << c.size;
    // Odd sizes: 100 e^-(2d / n)^2 with n = size / 2 + 1 at distance d.
    for (int size : {9, 11, 15, 31}) {
        const std::vector<int> w = e->gaussWeights(size);
        ASSERT_EQ(int(w.size()), size);
        const int n = size / 2 + 1;
        for (int k = 0; k < size; ++k) {
            const int d = std::abs(k - size / 2);
            // Adding 0.5 before floor rounds to the nearest whole weight; a plain cast would turn
            // 36.8 into 36.
            EXPECT_EQ(w[size_t(k)], int(std::floor(100 * std::exp(-std::pow(2.0 * d / n, 2)) + 0.5)))
                << "size " << size << " position " << k;
        }
    }
    FreeLibrary(module);
}

TEST_F(FilterOperation, GaussianOfSizeZeroIsRefused)
{
    const CORIMG image = openImage(8, 8, IMC_GRAY, [](int x, int, int) { return x * 20.0; });
    const std::vector<double> before = readPixels(image);
    flt::FilterParams p = params(flt::kGauss);
    p.sizeX = 0;
    EXPECT_EQ(run(image, p), -7);
    EXPECT_EQ(readPixels(image), before);
}

// ---- Kernel files -----------------------------------------------------------------------

TEST_F(FilterOperation, AKernelInNeitherFolderSaysSoAndFailsWithMinusOne)
{
    const CORIMG image = openImage(8, 8, IMC_GRAY, [](int x, int y, int) { return x * 9.0 + y; });
    const std::vector<double> before = readPixels(image);
    flt::FilterToolState& s = state();
    const std::string folder = tempFolder();
    // For this filter the path is the folder and the name is the file in it. The new folder is
    // empty, and the name exists in the program's folder neither, so both places are searched in
    // vain.
    std::snprintf(s.kernelPath, sizeof s.kernelPath, "%s", folder.c_str());
    std::snprintf(s.kernelName, sizeof s.kernelName, "%s", "no-such-kernel.3x3");
    // The harness keeps the boxes already shown, so they are cleared for the count below to be
    // that of this run alone.
    vtsys::harness::clearShownMessageBoxes();
    std::string extra;
    EXPECT_EQ(run(image, params(flt::kUserConvolve), nullptr, &extra), -1);
    EXPECT_EQ(s.lastResult, -1);
    // The kernel's name is handed back even though the run failed.
    EXPECT_EQ(extra, "no-such-kernel.3x3");
    const auto& shown = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "ｶｰﾈﾙﾌｧｲﾙが見つかりません");
    EXPECT_EQ(readPixels(image), before);
    // The preview renders on every change: it fails the same way but
    // says nothing.
    vtsys::harness::clearShownMessageBoxes();
    EXPECT_EQ(run(image, params(flt::kUserConvolve), nullptr, nullptr, true), -1);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_EQ(readPixels(image), before);
    // A preview that succeeds leaves the result of the last application:
    // a macro waiting in the sheet reads it to learn whether anything ran.
    ASSERT_EQ(run(image, params(flt::kSharpen), nullptr, nullptr, true), 0);
    // Still the -1 of the failed application above, although the preview just before returned 0.
    EXPECT_EQ(s.lastResult, -1);
}

TEST_F(FilterOperation, BuiltInKernelsAreFoundInTheProgramsKernelFolder)
{
    // Sculpt always takes its 3x3 kernel: -1 -1 0 / -1 0 1 / 0 1 1, whose
    // weights sum to 0 (so no division), plus the boost 128.
    const Grid source = randomGrid(12, 10, 7, 120);
    const CORIMG image = openImage(12, 10, IMC_GRAY, ruleOf(source));
    flt::FilterToolState& s = state();
    s.kernelPath[0] = '\0';
    // Deliberately not 3: the run has to write the size it really used back into the tool's state,
    // which is checked below.
    s.current.sizeX = 7;
    flt::FilterParams p = params(flt::kSculpt);
    p.strength = 10;
    p.passes = 1;
    std::string extra;
    ASSERT_EQ(run(image, p, nullptr, &extra), 0);
    EXPECT_EQ(extra, "SCULPT.3x3");
    EXPECT_EQ(s.current.sizeX, 3);
    const int k[3][3] = {{-1, -1, 0}, {-1, 0, 1}, {0, 1, 1}};
    Grid expected = source;
    // Reads `source` and writes `expected`, as the filter must not see its own output within a
    // pass. On a flat patch the weights cancel and the result is the boost alone, 128.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            double sum = 128;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += k[dy + 1][dx + 1] * source.at(x + dx, y + dy);
            expected.px[size_t(y) * 12 + size_t(x)] = std::clamp(sum, 0.0, 255.0);
        }
    EXPECT_EQ(grid(image).px, expected.px);
}

// The shipped 9x9 sharpen (centre 161) and high Gaussians (centre 2388)
// hold values that a user's kernel may not: they are the installation's
// and apply.  The 9x9 sharpen is twice the pixel less the 9x9 mean.
TEST_F(FilterOperation, BuiltInKernelsBeyondAUsersRangeStillApply)
{
    struct Case {
        int id, size;
    };
    for (const Case c : {Case {flt::kSharpen, 9}, Case {flt::kHiGauss, 7}, Case {flt::kHiGauss, 9}}) {
        SCOPED_TRACE(std::to_string(c.id) + " size " + std::to_string(c.size));
        const Grid source = randomGrid(15, 13, unsigned(c.size), 255);
        const CORIMG image = openImage(15, 13, IMC_GRAY, ruleOf(source));
        flt::FilterToolState& s = state();
        s.kernelPath[0] = '\0';
        // Set before params() copies the current values, so that the tool's state and the
        // parameters of the run agree on the size.
        s.current.sizeX = s.current.sizeY = c.size;
        flt::FilterParams p = params(c.id);
        p.strength = 10;
        p.passes = 1;
        vtsys::harness::clearShownMessageBoxes();
        ASSERT_EQ(run(image, p), 0);
        EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
        // A centre of 161 with eighty weights of -1 sums to 81; divided by that, the result is 162
        // / 81 = 2 times the pixel less the mean, which is what highPass computes. For the high
        // Gaussians it is only checked that they change the image.
        if (c.id == flt::kSharpen)
            EXPECT_EQ(grid(image).px, highPass(source, 9).px);
        else
            EXPECT_NE(grid(image).px, source.px);
        // What the filter records, the convolution with the kernel's
        // name, replays to the same pixels.
        const std::vector<double> filtered = grid(image).px;
        // The replay starts from the source again and not from the filtered image, or the filter
        // would be applied twice.
        const CORIMG again = openImage(15, 13, IMC_GRAY, ruleOf(source));
        const char* base = c.id == flt::kSharpen ? "unsharp" : "HIGAUSS";
        // The file name is the base followed by the size, as in unsharp.9x9 or HIGAUSS.7x7.
        std::snprintf(s.kernelName, sizeof s.kernelName, "%s.%dx%d", base, c.size, c.size);
        flt::FilterParams byName = params(flt::kUserConvolve);
        byName.strength = 10;
        byName.passes = 1;
        ASSERT_EQ(run(again, byName), 0) << s.kernelName;
        EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
        EXPECT_EQ(grid(again).px, filtered) << s.kernelName;
    }
}

TEST_F(FilterOperation, KernelFolderOfEachFilterKind)
{
    const flt::FilterToolState& s = state();
    for (int id : {flt::kErode, flt::kDilate, flt::kOpen, flt::kClose, flt::kThin, flt::kWatershed, flt::kFlatten,
             flt::kExtractBkgnd, flt::kPrune, flt::kUserMorph, flt::kBranchEnd}) {
        const std::string folder = e->kernelFolder(s, id);
        EXPECT_GE(folder.size(), 8u);
        // The folder ends in a slash, so a kernel's file name can be appended as it is.
        EXPECT_EQ(folder.substr(folder.size() - 8), "MORPHOK/") << id;
    }
    // The casts give the list a single type, as the plain 999 stands beside the filter ids. That
    // number names no filter and falls to the convolution folder.
    for (int id : {int(flt::kLoPass), int(flt::kSharpen), int(flt::kUserConvolve), int(flt::kTopHat), int(flt::kWell),
             int(flt::kSculpt), 999}) {
        const std::string folder = e->kernelFolder(s, id);
        EXPECT_GE(folder.size(), 7u);
        EXPECT_EQ(folder.substr(folder.size() - 7), "CONVOK/") << id;
    }
    // Backslashes become slashes, a blank in a folder name stays, and a path that has only slashes
    // comes back unchanged.
    EXPECT_EQ(e->nativePath("CONVOK\\my kernels\\a.3x3"), "CONVOK/my kernels/a.3x3");
    EXPECT_EQ(e->nativePath("/already/fine"), "/already/fine");
}

// The user's kernel folders sit beside the user's INI file, the built-in
// kernels in the program's folder, which is never written: the first use
// makes the user's folder with copies of the built-in kernels; then the
// user's kernels are the ones applied, and a kernel of a name that only
// the program ships is still found there.
TEST_F(FilterOperation, AUsersKernelFolderComesFirstAndTheProgramsKernelsStayFound)
{
    char buffer[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(buffer));
    std::string user = buffer;
    // Needed for the next line: without a slash find_last_of gives npos, npos + 1 is 0, and the
    // folder would become a relative CONVOK/ in the working directory, which is deleted further
    // down.
    ASSERT_NE(user.find('/'), std::string::npos);
    user = user.substr(0, user.find_last_of('/') + 1) + "CONVOK/";
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROGRAM_PATH, reinterpret_cast<LPARAM>(buffer));
    std::string program = buffer;
    if (!program.empty() && program.back() != '/')
        program += '/';
    // The user's folder is about to be deleted, so it must not be the one that holds the shipped
    // kernels.
    ASSERT_NE(user, program + "CONVOK/");
    // Only in a configuration folder of the tests' own: the folder is
    // taken away first, as a new user has none.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Goes on only if the user's folder begins with the configuration folder set in the
    // environment. This has to stay ahead of the rm below, which would otherwise delete the
    // kernels of whoever runs the tests.
    if (!config || !*config || user.compare(0, std::strlen(config), config) != 0)
        GTEST_SKIP() << "no configuration folder of the tests' own";
    std::system(("rm -rf '" + user + "'").c_str());
    ASSERT_NE(::access(user.c_str(), F_OK), 0) << user << " is still there";
    flt::FilterToolState& s = state();
    s.kernelPath[0] = '\0';
    // Added only after the check above, so that a skipped test does not make TearDown delete a
    // folder that belongs to somebody.
    folders.push_back(user);
    // This call is the first use: it creates the folder and fills it, which the block below
    // verifies.
    EXPECT_EQ(e->kernelFolder(s, flt::kUserConvolve), user);
    {
        std::ifstream shippedFile(program + "CONVOK/SCULPT.3x3"), copied(user + "SCULPT.3x3");
        const std::string shippedText((std::istreambuf_iterator<char>(shippedFile)), {});
        const std::string copiedText((std::istreambuf_iterator<char>(copied)), {});
        // Two files that cannot be opened both read as empty and would compare equal, so the
        // shipped text has to be there first.
        EXPECT_FALSE(shippedText.empty());
        EXPECT_EQ(copiedText, shippedText) << "the built-in kernels are copied into the new folder";
    }

    // The user's SCULPT.3x3 keeps every pixel, and it is not replaced by
    // the next use; TOPHAT.3x3 is taken away from the user's folder.
    std::ofstream(user + "SCULPT.3x3") << "3 3 1 1 0\n0 0 0\n0 1 0\n0 0 0\n";
    std::remove((user + "TOPHAT.3x3").c_str());
    // The second use finds the folder in place. If it copied the kernels again, the changed
    // SCULPT.3x3 would be overwritten and the image below would not stay as it is.
    EXPECT_EQ(e->kernelFolder(s, flt::kUserConvolve), user);
    const Grid source = randomGrid(9, 7, 3, 200);
    const CORIMG image = openImage(9, 7, IMC_GRAY, ruleOf(source));
    ASSERT_EQ(run(image, params(flt::kSculpt)), 0);
    EXPECT_EQ(grid(image).px, source.px) << "the user's kernel was not the one applied";
    // TOPHAT.3x3 is the program's only.
    vtsys::harness::clearShownMessageBoxes();
    flt::FilterParams p = params(flt::kTopHat);
    p.sizeX = 3;
    s.current.sizeX = 3;
    // The folder is there but lacks this one file, so the search goes on to the program's folder,
    // without a message.
    EXPECT_EQ(run(image, p), 0);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

TEST_F(FilterOperation, KernelFileErosionAndDilationUseTheKernelPath)
{
    const std::string folder = tempFolder();
    const std::string path = folder + "/box.3x3";
    std::ofstream(path) << "3 3 1 1 0\n1 1 1\n1 1 1\n1 1 1\n";
    struct Case {
        int id, passes;
        bool erode;
    };
    // The passes differ, so a pass count that is ignored shows in the erosion.
    const Case cases[] = {{flt::kUserErodeFile, 2, true}, {flt::kUserDilateFile, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Grid source = randomGrid(11, 9, unsigned(c.id));
        const CORIMG image = openImage(11, 9, IMC_GRAY, ruleOf(source));
        flt::FilterToolState& s = state();
        // For these two filters the path is the kernel file itself, not a folder, and the same
        // path comes back through `extra`.
        std::snprintf(s.kernelPath, sizeof s.kernelPath, "%s", path.c_str());
        flt::FilterParams p = params(c.id);
        p.passes = c.passes;
        std::string extra;
        ASSERT_EQ(run(image, p, nullptr, &extra), 0);
        EXPECT_EQ(extra, path);
        // The file holds nine ones, so its reference is the full 3x3 square, applied once for each
        // pass: two erosions reach as far as a 5x5 minimum.
        Grid want = source;
        for (int i = 0; i < c.passes; ++i)
            want = c.erode ? minimum(want, square(3)) : maximum(want, square(3));
        EXPECT_EQ(grid(image).px, want.px);
    }
    // A file that cannot be read: the library refuses the missing kernel.
    const CORIMG image = openImage(5, 5, IMC_GRAY, [](int x, int, int) { return x * 40.0; });
    const std::vector<double> before = readPixels(image);
    // The folder exists but the file does not, so it is the reading of the kernel that fails.
    std::snprintf(state().kernelPath, sizeof state().kernelPath, "%s/missing.3x3", folder.c_str());
    EXPECT_NE(run(image, params(flt::kUserErodeFile)), 0);
    EXPECT_EQ(readPixels(image), before);
}

TEST_F(FilterOperation, UserMorphologyWithoutAPageTakesTheKernelNameInTheMorphologyFolder)
{
    // The shipped "well.3x3" holds the 3x3 cross.
    struct Case {
        int operation;
        std::function<Grid(const Grid&)> reference;
    };
    // Two passes of an opening are two erosions and then two dilations, not two openings one after
    // the other; the closing is the same with the order turned round.
    const Case cases[] = {
        {flt::kMorphErode, [](const Grid& g) { return minimum(minimum(g, kCross), kCross); }},
        {flt::kMorphDilate, [](const Grid& g) { return maximum(maximum(g, kCross), kCross); }},
        {flt::kMorphOpen,
            [](const Grid& g) { return maximum(maximum(minimum(minimum(g, kCross), kCross), kCross), kCross); }},
        {flt::kMorphClose,
            [](const Grid& g) { return minimum(minimum(maximum(maximum(g, kCross), kCross), kCross), kCross); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        const Grid source = randomGrid(13, 11, unsigned(c.operation));
        const CORIMG image = openImage(13, 11, IMC_GRAY, ruleOf(source));
        flt::FilterToolState& s = state();
        std::snprintf(s.kernelName, sizeof s.kernelName, "%s", "well.3x3");
        flt::FilterParams p = params(flt::kUserMorph);
        // For this filter `shape` selects the operation, erode, dilate, open or close, and not one
        // of the MORPHO_ shapes; the shape comes from the kernel file.
        p.shape = c.operation;
        p.passes = 2;
        std::string extra;
        ASSERT_EQ(run(image, p, nullptr, &extra), 0);
        EXPECT_GE(extra.size(), 16u);
        // Sixteen characters, eight for the folder and eight for the file. Only the end is
        // compared, as the folder in front depends on where the program and the user's settings
        // lie.
        EXPECT_EQ(extra.substr(extra.size() - 16), "MORPHOK/well.3x3");
        EXPECT_EQ(grid(image).px, c.reference(source).px);
    }
}

TEST_F(FilterOperation, KernelsWithValuesTheirKindDoesNotTakeAreNotApplied)
{
    // A convolution kernel holds -128..128, a morphology kernel 0 and 1.
    const std::string folder = tempFolder();
    std::ofstream(folder + "/loud.3x3") << "3 3 1 1 0\n0 0 0\n0 129 0\n0 0 0\n";
    std::ofstream(folder + "/two.3x3") << "3 3 1 1 0\n0 1 0\n1 2 1\n0 1 0\n";
    std::ofstream(folder + "/fine.3x3") << "3 3 1 1 0\n0 0 0\n0 128 0\n0 0 0\n";
    struct Case {
        const char* what;
        int id;
        const char* name;
        bool refused;
    };
    // 129 and 128 sit on either side of the limit for a convolution weight, so a bound that is off
    // by one fails one of the two rows. The 2 would be fine in a convolution and is refused only
    // as a morphology value.
    const Case cases[] = {
        {"convolution with 129", flt::kUserConvolve, "loud.3x3", true},
        {"convolution with 128", flt::kUserConvolve, "fine.3x3", false},
        {"kernel-file erosion with 2", flt::kUserErodeFile, "two.3x3", true},
        {"kernel-file dilation with 2", flt::kUserDilateFile, "two.3x3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CORIMG image = openImage(7, 5, IMC_GRAY, [](int x, int y, int) { return 30.0 * x + 7 * y; });
        const std::vector<double> before = readPixels(image);
        flt::FilterToolState& s = state();
        // The convolution looks for a name in a folder, while the kernel-file filters take the
        // whole path in `kernelPath`.
        if (c.id == flt::kUserConvolve) {
            std::snprintf(s.kernelPath, sizeof s.kernelPath, "%s", folder.c_str());
            std::snprintf(s.kernelName, sizeof s.kernelName, "%s", c.name);
        } else {
            std::snprintf(s.kernelPath, sizeof s.kernelPath, "%s/%s", folder.c_str(), c.name);
        }
        vtsys::harness::clearShownMessageBoxes();
        const int r = run(image, params(c.id));
        if (c.refused) {
            EXPECT_NE(r, 0);
            EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u) << "the refusal is said";
            EXPECT_EQ(readPixels(image), before) << "nothing is applied";
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
            EXPECT_EQ(readPixels(image), before) << "a single centre weight keeps the image";
        }
    }
}

TEST_F(FilterOperation, UserMorphologyFromThePageTakesTheKernelSelectedInItsList)
{
    // For a child window the menu argument is the control's id, here 127, by which the list can be
    // found on its page. The test's frame plays the part of the page.
    HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 100, 100, frame,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(127)), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("missing.3x3"));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("well.3x3"));
    // The list is not created with LBS_SORT, so the entries keep the order in which they were
    // added and index 1 is well.3x3.
    ASSERT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), 1);
    flt::FilterToolState& s = state();
    // The state names a kernel that does not exist. If the operation took this name instead of the
    // list's selection, it would fail or report the wrong file.
    std::snprintf(s.kernelName, sizeof s.kernelName, "%s", "missing.3x3");
    const Grid source = randomGrid(10, 8, 21);
    const CORIMG image = openImage(10, 8, IMC_GRAY, ruleOf(source));
    CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    flt::FilterParams p = params(flt::kUserMorph);
    p.shape = flt::kMorphDilate;
    p.passes = 1;
    flt::RunOptions options;
    // The page is what makes the operation look at the list. The fixture's run() leaves it unset,
    // which is why this test opens the area and calls the operation itself.
    options.page = frame;
    std::string extra;
    options.extra = &extra;
    CORIMG made = -1;
    const int r = e->runOperation(area, p, s, nullptr, &made, options);
    CorImgCloseArea(area);
    // Taken down before the result is asserted, so that a failure does not leave the list in the
    // frame.
    DestroyWindow(list);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(extra.substr(extra.find_last_of('/') + 1), "well.3x3");
    EXPECT_EQ(grid(image).px, maximum(source, kCross).px);
}

TEST_F(FilterOperation, AnIdThatNamesNoFilterChangesNothing)
{
    const CORIMG image = openImage(6, 6, IMC_GRAY, [](int x, int y, int) { return x * 30.0 + y; });
    const std::vector<double> before = readPixels(image);
    // An unknown id counts as nothing to do and not as an error: the result is 0 and no image is
    // made. All four run on the same image, so one comparison at the end covers them together.
    for (int id : {0, 102, 999, 1334}) {
        CORIMG made = -1;
        EXPECT_EQ(run(image, params(id), &made), 0) << id;
        EXPECT_EQ(made, -1);
    }
    EXPECT_EQ(readPixels(image), before);
}

} // namespace
} // namespace operations
} // namespace flttest
