// The object-set library: counting against a flood-fill reference,
// measurements on shapes with known values, editing and the error paths.
#include "opxblb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// The round-shape expectations below are ratios to 2 * pi * r, so one constant fits every radius.
constexpr double kPi = 3.14159265358979323846;

// An 8-bit grey image with pixels set by `paint`.
struct Image {
    // Owned by this object. A negative id means there is no image, and the destructor then frees
    // nothing. Helpers take an Image by reference because a copy would hold the same id and free
    // it a second time.
    CORIMG id = -1;
    int w = 0, h = 0;
    // The pixels are not written here. Tests that draw with set() or square() leave the rest of
    // the image as CorImgCreate made it and count on that background lying outside the counted
    // range.
    Image(int width, int height, int type = IMC_GRAY)
        : id(CorImgCreate(width, height, type, 0))
        , w(width)
        , h(height)
    {
    }
    ~Image()
    {
        if (id >= 0)
            CorImgFree(id);
    }
    // For one-byte pixels only: x is used as a byte offset into the row and v is cut to 8 bits.
    // The area is opened and closed for each pixel, so the image can be counted straight
    // afterwards, at the price of being slower than paint().
    void set(int x, int y, int v)
    {
        CORAREA a = CorImgOpenArea(id, COR_ACCESS_READWRITE, nullptr);
        static_cast<uint8_t*>(CorImgGetRowPtr(a, y))[x] = uint8_t(v);
        CorImgCloseArea(a);
    }
    // Calls f once per pixel, row by row and left to right, and overwrites the whole image.
    // Callers that draw random numbers in f depend on this order to get the same picture for the
    // same seed.
    void paint(const std::function<int(int, int)>& f)
    {
        CORAREA a = CorImgOpenArea(id, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(a, y));
            for (int x = 0; x < w; ++x)
                row[x] = uint8_t(f(x, y));
        }
        CorImgCloseArea(a);
    }
};

// Frees the set when the scope ends, also when a failed ASSERT returns early from the test. The
// conversion operator lets it stand wherever the library wants a plain handle.
struct SetOwner {
    OpxBlbSet h = OpxBlbCreateSet();
    ~SetOwner() { OpxBlbFreeSet(h); }
    operator OpxBlbSet() const { return h; }
};

// Counts with the given range and connectivity and returns the library's code, 0 on success. Other
// settings, such as the minimum size or the border rule, stay as the caller left them in the set.
int count(CORIMG image, OpxBlbSet set, double lo = 128, double hi = 255, bool eight = false)
{
    double r[2] = {lo, hi};
    // Both parameters live in the set and outlast the count, so they are written on each call;
    // otherwise an eight-connected count would leak into a later four-connected one on the same
    // set.
    OpxBlbParam(set, 13, 0, 0, r);
    OpxBlbParam(set, 21, eight ? 1 : 0, 0, nullptr);
    CORAREA a = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    const int rc = OpxBlbCount(a, set, 0);
    CorImgCloseArea(a);
    return rc;
}

// Image has no conversion to CORIMG, so this overload forwards the id. The other one serves images
// the library itself creates, such as masks.
int count(const Image& img, OpxBlbSet set, double lo = 128, double hi = 255, bool eight = false)
{
    return count(img.id, set, lo, hi, eight);
}

// Reads one value of one object, by default the first. It uses EXPECT, so a failing call is
// reported with its id and the test goes on.
double measure(OpxBlbSet set, int id, LONG object = 0)
{
    // An unlikely value, so that a call which fails without writing also upsets the caller's
    // comparison.
    double v = -12345;
    EXPECT_EQ(OpxBlbMeasure(set, id, object, &v), 0) << "id " << id;
    return v;
}

// Switches on each measurement. ASSERT_EQ returns from the enclosing function without a value, so
// this helper has to be void, and a failure here leaves the calling test running.
void enableAll(OpxBlbSet set)
{
    WORD flags[OPXBLB_MEAS_COUNT];
    for (auto& f : flags)
        f = 1;
    // With -1 the pointer is a table of WORD flags indexed by measurement id and needs
    // OPXBLB_MEAS_COUNT entries. A positive number instead announces that many LONG ids, as
    // ParametersThresholdClustersAndSites does.
    ASSERT_EQ(OpxBlbParam(set, 1, -1, 0, flags), 0);
}

// Covers x0 to x0 + size - 1 in both directions and leaves other pixels alone, so a second call
// with v = 0 can punch a hole into an earlier square.
void square(Image& img, int x0, int y0, int size, int v = 200)
{
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x)
            img.set(x, y, v);
}

// Goes through paint(), so it wipes what was drawn before; draw a disk first if anything is to be
// added.
void disk(Image& img, double cx, double cy, double r, int v = 200)
{
    img.paint([&, old = std::vector<int>()](int x, int y) mutable {
        (void)old;
        // Pixels exactly on the circle belong to the disk. The disk test repeats this same
        // expression to get its expected area, so change both together.
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r ? v : 0;
    });
}

// The reference: flood fill over a 0/1 grid; object areas in scan order of
// their first pixel.
std::vector<int> referenceAreas(const std::vector<uint8_t>& m, int w, int h, bool eight)
{
    // lab holds -1 for a pixel not yet reached and the object number otherwise; areas grows by one
    // entry per object.
    std::vector<int> lab(m.size(), -1), areas;
    for (int i = 0; i < w * h; ++i) {
        if (!m[size_t(i)] || lab[size_t(i)] >= 0)
            continue;
        // The outer scan runs row by row, so objects are numbered by their first pixel. The
        // comparison with the library is element by element and depends on that order.
        const int l = int(areas.size());
        areas.push_back(0);
        std::vector<int> st {i};
        // A pixel is labelled when it is pushed, not when it is popped. Otherwise two neighbours
        // could both push it and it would be counted twice.
        lab[size_t(i)] = l;
        while (!st.empty()) {
            const int p = st.back();
            st.pop_back();
            ++areas[size_t(l)];
            const int x = p % w, y = p / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Skips the pixel itself and, for four-connection, the diagonals, where dx and
                    // dy are both non-zero.
                    if ((!dx && !dy) || (!eight && dx && dy))
                        continue;
                    const int nx = x + dx, ny = y + dy;
                    // Must come before the index is formed: with w = 7, nx = -1 on row 2 would
                    // give 13, the last pixel of row 1.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const int q = ny * w + nx;
                    if (m[size_t(q)] && lab[size_t(q)] < 0) {
                        lab[size_t(q)] = l;
                        st.push_back(q);
                    }
                }
        }
    }
    return areas;
}

// Areas in object order, as ints so that they compare directly with referenceAreas() and with
// literal lists.
std::vector<int> libraryAreas(OpxBlbSet set)
{
    std::vector<int> out;
    const LONG n = OpxBlbObjectCount(set);
    // At least one element, so a negative object count cannot turn into a huge unsigned size.
    std::vector<LONG> a(size_t(std::max<LONG>(n, 1)));
    // The range given to OpxBlbGetObjectData is inclusive, first to last. An empty set would ask
    // for 0 to -1, and a last index below the first is an error.
    if (n > 0) {
        EXPECT_EQ(OpxBlbGetObjectData(set, 0, 0, n - 1, a.data()), n);
    }
    for (LONG i = 0; i < n; ++i)
        out.push_back(int(a[size_t(i)]));
    return out;
}

} // namespace

TEST(OpxBlbCount, FilledSquareGivesOneObjectWithItsFigures)
{
    Image img(64, 64);
    square(img, 20, 20, 10);
    SetOwner set;
    enableAll(set);
    ASSERT_EQ(count(img, set), 0);
    ASSERT_EQ(OpxBlbObjectCount(set), 1);
    // The shape figures come from the count alone; the intensity figures below need the pixels,
    // which the set gets from the attached image.
    ASSERT_EQ(OpxBlbAttachImage(set, img.id, nullptr), 0);
    EXPECT_EQ(measure(set, OPXBLB_M_AREA), 100);
    EXPECT_EQ(measure(set, OPXBLB_M_BOXX), 10);
    EXPECT_EQ(measure(set, OPXBLB_M_BOXY), 10);
    // Pixel centres have whole coordinates: the mean of the columns 20 to 29 is 24.5, not 25.
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_CENTRX), 24.5);
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_CENTRY), 24.5);
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_DENSITY), 200);
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_DENSDEV), 0);
    // Area times mean grey value: 100 x 200.
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_IOD), 20000);
    EXPECT_EQ(measure(set, OPXBLB_M_NUMHOLES), 0);
    EXPECT_EQ(measure(set, OPXBLB_M_HOLEAREA), 0);
    // A ratio, not an area: 100 object pixels over a 10 x 10 bounding box.
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_BOX_AREA), 1);
    // Calipers span the outer edges of the pixels, so ten pixels measure 10. The chain length and
    // polygon area below run through the pixel centres, where the same side measures 9.
    EXPECT_NEAR(measure(set, OPXBLB_M_MINCALIP), 10, 1e-9);
    EXPECT_NEAR(measure(set, OPXBLB_M_MAXCALIP), 10 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(measure(set, OPXBLB_M_MINFERRET), 10, 1e-9);
    EXPECT_NEAR(measure(set, OPXBLB_M_PERIMETER3), 36, 1e-9); // 36 unit steps between boundary centres
    // The polygon through the boundary pixel centres is 9 x 9.
    EXPECT_NEAR(measure(set, OPXBLB_M_AREAPOLY), 81, 1e-9);
    // The share of the counted area that the object fills, here the whole image of 64 x 64 = 4096
    // pixels.
    EXPECT_NEAR(measure(set, OPXBLB_M_PERAREA), 100.0 / 4096, 1e-12);
    EXPECT_NEAR(measure(set, OPXBLB_M_MARGINATION), 1.0 / 3, 0.08);
    EXPECT_EQ(measure(set, OPXBLB_M_HETEROGENEITY), 0);
    EXPECT_EQ(measure(set, OPXBLB_M_RED), 0);
    RECT box {};
    // The box holds the first and last pixel inclusively: rows 20 to 29, so bottom is 29 and not
    // 30.
    ASSERT_EQ(OpxBlbObjectAttr(set, 4, 0, 0, &box), 0);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.bottom, 29);
}

TEST(OpxBlbCount, HoleIsCountedAndFilled)
{
    Image img(64, 64);
    square(img, 20, 20, 10);
    // Punches out the columns and rows 24 and 25. The hole lies wholly inside the square, so it
    // stays enclosed and 100 - 4 = 96 pixels remain.
    square(img, 24, 24, 2, 0);
    SetOwner set;
    enableAll(set);
    ASSERT_EQ(count(img, set), 0);
    ASSERT_EQ(OpxBlbObjectCount(set), 1);
    EXPECT_EQ(measure(set, OPXBLB_M_AREA), 96);
    EXPECT_EQ(measure(set, OPXBLB_M_NUMHOLES), 1);
    EXPECT_EQ(measure(set, OPXBLB_M_HOLEAREA), 4);
    // Object area over object plus holes, 96 / (96 + 4), so an object without holes would give 1.
    EXPECT_NEAR(measure(set, OPXBLB_M_HOLEAREARATIO), 96.0 / 100, 1e-12);
    // Holes add their contour to the chain length that includes them.
    EXPECT_GT(measure(set, OPXBLB_M_PERIMETER2), measure(set, OPXBLB_M_PERIMETER3));
    // Edits the objects in the set, not the image. The values read next describe the filled object
    // with no new count in between.
    ASSERT_EQ(OpxBlbFillHoles(set), 0);
    EXPECT_EQ(measure(set, OPXBLB_M_AREA), 100);
    EXPECT_EQ(measure(set, OPXBLB_M_NUMHOLES), 0);
}

TEST(OpxBlbCount, DiagonalNeighboursJoinOnlyWhenEightConnected)
{
    Image img(8, 8);
    img.set(3, 3, 255);
    img.set(4, 4, 255);
    SetOwner set;
    ASSERT_EQ(count(img, set, 128, 255, false), 0);
    EXPECT_EQ(OpxBlbObjectCount(set), 2);
    // Counting again on the same set replaces its objects: the result is 1, not 2 + 1.
    ASSERT_EQ(count(img, set, 128, 255, true), 0);
    EXPECT_EQ(OpxBlbObjectCount(set), 1);
}

TEST(OpxBlbCount, MatchesFloodFillOnRandomImages)
{
    struct Case {
        // density is a percentage that works up to 50. Half of the pixels draw v >= 128, and of
        // those density * 2 percent are kept: 45 gives 0.5 x 0.90 = 0.45, while 50 and above give
        // 0.5.
        int w, h, density;
    } cases[] = {{1, 1, 50}, {2, 2, 50}, {3, 1, 60}, {1, 3, 60}, {7, 5, 50}, {17, 13, 45}, {67, 31, 55}, {129, 300, 50},
        {517, 260, 40}};
    std::mt19937 rng(7);
    for (const Case& c : cases)
        for (int eight = 0; eight < 2; ++eight) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " eight " << eight);
            Image img(c.w, c.h);
            // Same row-major layout as referenceAreas() reads, y * w + x.
            std::vector<uint8_t> m(size_t(c.w * c.h));
            img.paint([&](int x, int y) {
                const int v = int(rng() % 256);
                // The second number is drawn only when the first test passes, so how many numbers
                // a pixel consumes depends on its value; reordering the condition changes each
                // later picture.
                m[size_t(y * c.w + x)] = v >= 128 && (int(rng() % 100) < c.density * 2);
                // 200 and 10 lie on either side of the lower limit of 128 used in the count, so
                // the library sees exactly the grid m.
                return m[size_t(y * c.w + x)] ? 200 : 10;
            });
            SetOwner set;
            ASSERT_EQ(count(img, set, 128, 255, eight), 0);
            // Compares number, order and size of the objects at once.
            EXPECT_EQ(libraryAreas(set), referenceAreas(m, c.w, c.h, eight));
        }
}

TEST(OpxBlbCount, SameObjectsOnOneThreadAsOnMany)
{
    Image img(700, 1500);
    std::mt19937 rng(11);
    img.paint([&](int, int) { return (rng() % 100) < 45 ? 200 : 0; });
    std::vector<int> areas[2], split[2];
    std::vector<float> perims[2];
    for (int k = 0; k < 2; ++k) {
        // The thread count is set for the library, not for a set, so it has to be in place before
        // the set is counted.
        OpxBlbSetThreads(k == 0 ? 1 : 6);
        SetOwner set;
        // Only these two are switched on, one measured on the outline and one on the pixels; the
        // area is available in any case.
        WORD on[OPXBLB_MEAS_COUNT] = {};
        on[OPXBLB_M_PERIMETER] = on[OPXBLB_M_DENSITY] = 1;
        OpxBlbParam(set, 1, -1, 0, on);
        ASSERT_EQ(count(img, set, 128, 255, true), 0);
        ASSERT_EQ(OpxBlbAttachImage(set, img.id, nullptr), 0);
        areas[k] = libraryAreas(set);
        std::vector<WORD> idx;
        // Object indexes travel as WORD, which ends at 65535, so the list stops at 60000 entries
        // before an index could wrap.
        for (LONG i = 0; i < std::min<LONG>(OpxBlbObjectCount(set), 60000); ++i)
            idx.push_back(WORD(i));
        perims[k].resize(idx.size());
        ASSERT_EQ(OpxBlbGetValues(set, OPXBLB_M_PERIMETER, idx.data(), LONG(idx.size()), perims[k].data()), 0);
        // The edits follow the area and perimeter reads, because they change the objects those
        // values describe.
        ASSERT_EQ(OpxBlbFillHoles(set), 0);
        ASSERT_EQ(OpxBlbAutoSplit(set, nullptr), 0);
        split[k] = libraryAreas(set);
    }
    OpxBlbSetThreads(0);
    // Keeps the comparisons below from passing on empty or tiny lists.
    EXPECT_GT(areas[0].size(), 1000u);
    EXPECT_EQ(areas[0], areas[1]);
    // Exact float equality on purpose: the thread count may not change even the last bit, for
    // instance through a different order of summing.
    EXPECT_EQ(perims[0], perims[1]);
    EXPECT_EQ(split[0], split[1]);
}

TEST(OpxBlbCount, EveryPixelTypeFindsTheSameSquare)
{
    // Each value lies inside its own lo to hi range, while the untouched background has to fall
    // below lo.
    struct Case {
        int type;
        double lo, hi, value;
    } cases[] = {{IMC_GRAY12, 2000, 4095, 3000}, {IMC_GRAY16, 30000, 65535, 50000}, {IMC_FLOAT, 0.5, 2.0, 1.5},
        {IMC_BILEVEL, 1, 1, 1}, {IMC_RGB, 100, 255, 200}, {IMC_RGB48, 30000, 65535, 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Image img(37, 23, c.type);
        CORAREA a = CorImgOpenArea(img.id, COR_ACCESS_READWRITE, nullptr);
        for (int y = 5; y < 12; ++y)
            for (int x = 9; x < 20; ++x) {
                // The row pointer is untyped; each case casts it to the element type of its format
                // before indexing by pixel.
                void* row = CorImgGetRowPtr(a, y);
                switch (c.type) {
                case IMC_GRAY12:
                case IMC_GRAY16:
                    static_cast<uint16_t*>(row)[x] = uint16_t(c.value);
                    break;
                case IMC_FLOAT:
                    static_cast<float*>(row)[x] = float(c.value);
                    break;
                case IMC_BILEVEL:
                    // Eight pixels share a byte, the leftmost in the highest bit: x = 9 goes to
                    // byte 1 with mask 0x40. The OR keeps the neighbours already set.
                    static_cast<uint8_t*>(row)[x / 8] |= uint8_t(0x80 >> (x % 8));
                    break;
                case IMC_RGB:
                    // Three interleaved channels per pixel, so pixel x starts at element 3 * x.
                    for (int k = 0; k < 3; ++k)
                        static_cast<uint8_t*>(row)[3 * x + k] = uint8_t(c.value);
                    break;
                default:
                    for (int k = 0; k < 3; ++k)
                        static_cast<uint16_t*>(row)[3 * x + k] = uint16_t(c.value);
                    break;
                }
            }
        SetOwner set;
        // One lo, hi pair for each of three channels. They are equal, so the one-channel formats
        // find the same limits in the first pair.
        double r[6] = {c.lo, c.hi, c.lo, c.hi, c.lo, c.hi};
        OpxBlbParam(set, c.type == IMC_RGB48 ? 23 : 13, 0, 0, r);
        // Called directly rather than through count(), which passes a single pair and knows only
        // parameter 13. The area opened for writing is still open and serves for reading as well.
        ASSERT_EQ(OpxBlbCount(a, set, 0), 0);
        CorImgCloseArea(a);
        ASSERT_EQ(OpxBlbObjectCount(set), 1);
        // Columns 9 to 19 and rows 5 to 11: 11 x 7 = 77, with the middle column (9 + 19) / 2 = 14.
        EXPECT_EQ(measure(set, OPXBLB_M_AREA), 77);
        EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_CENTRX), 14);
    }
}

TEST(OpxBlbCount, MinimumSizeBorderAndAoiLimitTheObjects)
{
    Image img(40, 40);
    square(img, 0, 0, 5);   // touches the border
    square(img, 10, 10, 2); // 4 pixels
    square(img, 20, 20, 6); // 36 pixels
    {
        SetOwner set;
        // Objects under 5 pixels are dropped: the 2 x 2 square has 4, the others 25 and 36.
        OpxBlbParam(set, 14, 5, 0, nullptr);
        ASSERT_EQ(count(img, set), 0);
        EXPECT_EQ(libraryAreas(set), (std::vector<int> {25, 36}));
        // Adds the border rule to the minimum size, which is still in force, so the 25-pixel
        // square in the corner goes too.
        OpxBlbParam(set, 12, 1, 0, nullptr);
        ASSERT_EQ(count(img, set), 0);
        EXPECT_EQ(libraryAreas(set), (std::vector<int> {36}));
    }
    // Inclusive on both ends: 18 to 22 is 5 x 5 = 25 pixels. The large square starts at 20, so 3 x
    // 3 = 9 of its pixels lie inside.
    RECT r {18, 18, 22, 22};
    AOISHAPE shape = OpxAoiCreate(&r, 0, AOI_KIND_RECT);
    ASSERT_EQ(OpxAoiSetImageAoi(img.id, shape), 0);
    // An area that follows the AOI is opened and closed by the OpxAoi pair, not by the CorImg
    // functions used elsewhere.
    CORAREA a = OpxAoiOpenArea(img.id, COR_ACCESS_READ, nullptr);
    // A new set, since the one above carries a minimum size and a border rule that would act on
    // this count.
    SetOwner set;
    ASSERT_EQ(OpxBlbCount(a, set, 0), 0);
    OpxAoiCloseArea(a);
    // The shape is taken off the image before it is freed, so the image is not left pointing to
    // it.
    OpxAoiSetImageAoi(img.id, nullptr);
    OpxAoiFree(shape);
    EXPECT_EQ(libraryAreas(set), (std::vector<int> {9}));
    // The reference area is that of the AOI, 25 pixels, not the 1600 of the image.
    EXPECT_NEAR(measure(set, OPXBLB_M_PERAREA), 9.0 / 25, 1e-12);
}

TEST(OpxBlbMeasure, DigitisedDiskHasItsPixelCountAndPerimeter)
{
    for (double r : {10.0, 13.0, 20.0, 31.0}) {
        SCOPED_TRACE(r);
        Image img(80, 80);
        // The centre lies off the pixel grid, so the digitised disk is not symmetric and the
        // figures can only come close to those of a true circle.
        disk(img, 39.3, 40.1, r);
        int pixels = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                pixels += (x - 39.3) * (x - 39.3) + (y - 40.1) * (y - 40.1) <= r * r;
        SetOwner set;
        enableAll(set);
        ASSERT_EQ(count(img, set, 128, 255, true), 0);
        ASSERT_EQ(OpxBlbObjectCount(set), 1);
        ASSERT_EQ(OpxBlbAttachImage(set, img.id, nullptr), 0);
        EXPECT_EQ(measure(set, OPXBLB_M_AREA), pixels);
        // Divided by the ideal value, so one relative tolerance, here 3 percent, serves all four
        // radii.
        EXPECT_NEAR(measure(set, OPXBLB_M_PERIMETER) / (2 * kPi * r), 1.0, 0.03);
        EXPECT_NEAR(measure(set, OPXBLB_M_MAJORAX) / (2 * r), 1.0, 0.03);
        EXPECT_NEAR(measure(set, OPXBLB_M_ASPECT), 1.0, 0.03);
        EXPECT_NEAR(measure(set, OPXBLB_M_MAXFERRET) / (2 * r), 1.0, 0.05);
        EXPECT_NEAR(measure(set, OPXBLB_M_MEANCALIP) / (2 * r), 1.0, 0.05);
        EXPECT_NEAR(measure(set, OPXBLB_M_ROUNDNESS), 1.0, 0.07);
        EXPECT_NEAR(measure(set, OPXBLB_M_PELLIPSE) / (2 * kPi * r), 1.0, 0.03);
        EXPECT_NEAR(measure(set, OPXBLB_M_PRATIO), 1.0, 0.03);
        EXPECT_NEAR(measure(set, OPXBLB_M_RADIUSRATIO), 1.0, 0.12);
        EXPECT_NEAR(measure(set, OPXBLB_M_MARGINATION), 1.0 / 3, 0.05);
        if (r >= 20) {
            EXPECT_NEAR(measure(set, OPXBLB_M_FRACTDIM), 1.0, 0.1);
        }
    }
}

TEST(OpxBlbMeasure, BarsGiveTheirDirectionAndCalipers)
{
    // The same 30 x 4 bar lying and standing. Direction is counted from the vertical: 90 for the
    // lying bar and 0 for the standing one.
    struct Case {
        int x0, y0, w, h;
        double direction;
    } cases[] = {{5, 20, 30, 4, 90}, {20, 5, 4, 30, 0}};
    for (const Case& c : cases) {
        Image img(50, 50);
        for (int y = c.y0; y < c.y0 + c.h; ++y)
            for (int x = c.x0; x < c.x0 + c.w; ++x)
                img.set(x, y, 255);
        SetOwner set;
        // Nothing is enabled beforehand: OpxBlbMeasure also delivers measurements that were not
        // switched on for the set.
        ASSERT_EQ(count(img, set), 0);
        EXPECT_NEAR(measure(set, OPXBLB_M_DIRECTION), c.direction, 1e-9);
        EXPECT_NEAR(measure(set, OPXBLB_M_LENGTH), 30, 1e-9);
        EXPECT_NEAR(measure(set, OPXBLB_M_WIDTH), 4, 1e-9);
        EXPECT_NEAR(measure(set, OPXBLB_M_MINCALIP), 4, 1e-9);
        // Width over height of the box, so it depends on the position: 7.5 for the lying bar,
        // about 0.133 for the standing one.
        EXPECT_NEAR(measure(set, OPXBLB_M_BOX_XY), double(c.w) / c.h, 1e-12);
        double dir = -1;
        // A figure of the whole set. With a single object in it, it has to equal that object's
        // direction.
        EXPECT_EQ(OpxBlbSetStat(set, 7, 0, &dir), 0);
        EXPECT_NEAR(dir, c.direction, 1e-9);
    }
}

// A staircase triangle of legs n (row y holds n - y pixels): the hull of its
// pixel squares has the corners (-1/2, -1/2), (n - 1/2, -1/2),
// (n - 1/2, 1/2), (1/2, n - 1/2) and (-1/2, n - 1/2) about its corner pixel.
// Its widest pair is the two ends of the long side, n sqrt 2 apart; its
// narrowest width is across the long side to the far corner, (n + 1) / sqrt 2
// (below the legs' n).  The same in each of the four turns.
TEST(OpxBlbMeasure, CalipersOfATriangleInEachTurn)
{
    const int n = 10, o = 20;
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        Image img(50, 50);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n - y; ++x) {
                // Bit 0 of turn mirrors the columns and bit 1 the rows, which puts the right angle
                // in each of the four corners. n - 1 - x keeps the index within 0 to n - 1.
                const int u = turn & 1 ? n - 1 - x : x, v = turn & 2 ? n - 1 - y : y;
                img.set(o + u, o + v, 255);
            }
        SetOwner set;
        enableAll(set);
        ASSERT_EQ(count(img, set), 0);
        ASSERT_EQ(OpxBlbObjectCount(set), 1);
        // With n = 10 the widest pair is 14.142 apart and the narrowest width is 11 / sqrt 2 =
        // 7.778, less than the 10 along a leg.
        EXPECT_NEAR(measure(set, OPXBLB_M_MAXCALIP), n * std::sqrt(2.0), 1e-9);
        EXPECT_NEAR(measure(set, OPXBLB_M_MINCALIP), (n + 1) / std::sqrt(2.0), 1e-9);
        EXPECT_EQ(measure(set, OPXBLB_M_NUMHOLES), 0);
    }
}

TEST(OpxBlbMeasure, CrossHasFourDendrites)
{
    Image img(40, 40);
    // Two lines of 30 pixels crossing at (20, 20). The arms run 15 pixels to the left and up and
    // 14 to the right and down.
    for (int i = 5; i < 35; ++i) {
        img.set(i, 20, 255);
        img.set(20, i, 255);
    }
    SetOwner set;
    ASSERT_EQ(count(img, set, 128, 255, true), 0);
    EXPECT_EQ(measure(set, OPXBLB_M_ENDPOINTS), 4);
    EXPECT_EQ(measure(set, OPXBLB_M_DENDRITES), 4);
    // The tolerance covers what is taken off around the crossing: the four arms hold 15 + 14 + 15
    // + 14 = 58 pixels.
    EXPECT_NEAR(measure(set, OPXBLB_M_BRANCHLEN), 4 * 14, 4.01);
}

TEST(OpxBlbMeasure, IntensityFiguresOfAGradient)
{
    Image img(30, 30);
    // Ten columns with the values 100, 110 up to 190, the same in each of the ten rows, on a
    // background of 0.
    img.paint([](int x, int y) { return x >= 10 && x < 20 && y >= 10 && y < 20 ? 100 + 10 * (x - 10) : 0; });
    SetOwner set;
    enableAll(set);
    // The lower limit of 50 is needed: the usual 128 would cut off the columns 100, 110 and 120.
    ASSERT_EQ(count(img, set, 50, 255), 0);
    ASSERT_EQ(OpxBlbAttachImage(set, img.id, nullptr), 0);
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_DENSMIN), 100);
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_DENSMAX), 190);
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_DENSITY), 145);
    // Each row adds up to 1450, and there are ten rows.
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_DENSSUM), 14500);
    // Divided by the number of pixels, not by one less: the squared distances from 145 average
    // 825.
    EXPECT_NEAR(measure(set, OPXBLB_M_DENSDEV), std::sqrt(825.0), 1e-9);
    // Brighter on the right: the mass centre lies right of the centroid.
    EXPECT_GT(measure(set, OPXBLB_M_CMASSX), measure(set, OPXBLB_M_CENTRX));
    EXPECT_NEAR(measure(set, OPXBLB_M_CMASSY), 14.5, 1e-9);
    // |v - 145| >= 14.5 everywhere except the columns 140 and 150.
    EXPECT_NEAR(measure(set, OPXBLB_M_HETEROGENEITY), 0.8, 1e-12);
}

TEST(OpxBlbMeasure, FilterFlagsAndCountsByClass)
{
    Image img(60, 20);
    square(img, 2, 2, 3);   // 9
    square(img, 10, 2, 5);  // 25
    square(img, 20, 2, 10); // 100
    SetOwner set;
    ASSERT_EQ(count(img, set), 0);
    float pair[2] = {10, 200};
    // The last but one argument switches the filter on for this measurement; the pair is its
    // inclusive range. An area of 9 falls below 10, while 25 and 100 pass.
    ASSERT_EQ(OpxBlbParam(set, 15, OPXBLB_M_AREA, 1, pair), 0);
    // The new range reaches the objects' flags here; no recount is needed.
    ASSERT_EQ(OpxBlbCompute(set), 0);
    EXPECT_EQ(OpxBlbObjectAttr(set, 7, 0, 0, nullptr), OPXBLB_FLAG_FILTERED);
    EXPECT_EQ(OpxBlbObjectAttr(set, 7, 1, 0, nullptr), 0);
    // With 0xFF00 only the objects that passed the filter are counted, with 0 all three.
    EXPECT_EQ(OpxBlbObjectAttr(set, 30, 0, 0xFF00, nullptr), 2);
    EXPECT_EQ(OpxBlbObjectAttr(set, 30, 0, 0, nullptr), 3);
    // Puts object 2 into class 3. The selectors below carry a class in their upper 16 bits, so 3
    // << 16 finds this object and 2 << 16 finds none.
    ASSERT_EQ(OpxBlbObjectAttr(set, 16, 2, 0x0003, nullptr), 0);
    EXPECT_EQ(OpxBlbObjectAttr(set, 30, 0, (3 << 16) | 0xFF00, nullptr), 1);
    EXPECT_EQ(OpxBlbObjectAttr(set, 30, 0, (2 << 16), nullptr), 0);
    EXPECT_EQ(OpxBlbObjectAttr(set, 30, 0, (3 << 16), nullptr), 1);
    WORD list[4] = {};
    // Returns how many indexes it wrote. They are positions in the set, so the list starts at 1
    // because object 0 is filtered out.
    ASSERT_EQ(OpxBlbObjectAttr(set, 31, 0, 0x4000, list), 2);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(measure(set, OPXBLB_M_CLASS, 2), 3);
    OPXBLB_STATS st {};
    // The return value is the number of objects taken in, not an error code: 25 and 100, with mean
    // 62.5 and each 37.5 away from it.
    ASSERT_EQ(OpxBlbMeasStats(set, &st, OPXBLB_M_AREA, 0), 2);
    EXPECT_FLOAT_EQ(st.min, 25);
    EXPECT_FLOAT_EQ(st.max, 100);
    EXPECT_FLOAT_EQ(st.mean, 62.5);
    EXPECT_FLOAT_EQ(st.stddev, 37.5);
    // Again positions in the whole set, not in the filtered selection.
    EXPECT_EQ(st.minIndex, 1);
    EXPECT_EQ(st.maxIndex, 2);
    // Removes the filtered object for good, so the remaining two move down to the indexes 0 and 1.
    ASSERT_EQ(OpxBlbPurge(set, 0, 0), 0);
    EXPECT_EQ(libraryAreas(set), (std::vector<int> {25, 100}));
}

TEST(OpxBlbMeasure, CalibrationConvertsLengthsAreasAndPositions)
{
    OPXCAL cal = OpxCalCreateSpatial();
    double size = 0.5, origin = 10;
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size), 0);
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ORIGIN, 0, 0, &origin), 0);
    // The last argument gives the direction: 1 from pixels to calibrated units, 0 back. Lengths
    // are scaled but not shifted.
    EXPECT_DOUBLE_EQ(OpxBlbConvertValue(OPXBLB_M_PERIMETER, cal, 40, 1), 40 * 0.5);
    // Positions also take off the origin: (30 - 10) x 0.5 = 10, and on the way back 10 / 0.5 + 10
    // = 30.
    EXPECT_DOUBLE_EQ(OpxBlbConvertValue(OPXBLB_M_CENTRX, cal, 30, 1), (30 - 10) * 0.5);
    EXPECT_DOUBLE_EQ(OpxBlbConvertValue(OPXBLB_M_CENTRX, cal, 10, 0), 30);
    const double area = OpxBlbConvertValue(OPXBLB_M_AREA, cal, 100, 1);
    // Only the round trip is checked, with no claim about the factor used for areas.
    EXPECT_DOUBLE_EQ(OpxBlbConvertValue(OPXBLB_M_AREA, cal, area, 0), 100);
    // Ratios have no unit, so calibration leaves them alone; without a calibration the same holds
    // for a length.
    EXPECT_DOUBLE_EQ(OpxBlbConvertValue(OPXBLB_M_ROUNDNESS, cal, 1.25, 1), 1.25);
    EXPECT_DOUBLE_EQ(OpxBlbConvertValue(OPXBLB_M_PERIMETER, nullptr, 40, 1), 40);
    OpxCalFreeSpatial(cal);
}

TEST(OpxBlbEdit, SplitMergeAddAndSmooth)
{
    Image img(80, 50);
    img.paint([](int x, int y) {
        // Two disks of radius 10 whose centres are 16 apart. They overlap and join in a neck at
        // column 33, halfway between the centres, so they count as one object.
        const bool a = (x - 25) * (x - 25) + (y - 25) * (y - 25) <= 100;
        const bool b = (x - 41) * (x - 41) + (y - 25) * (y - 25) <= 100;
        return a || b ? 255 : 0;
    });
    SetOwner set;
    ASSERT_EQ(count(img, set, 128, 255, true), 0);
    ASSERT_EQ(OpxBlbObjectCount(set), 1);
    const double before = measure(set, OPXBLB_M_AREA);
    ASSERT_EQ(OpxBlbAutoSplit(set, nullptr), 0);
    ASSERT_EQ(OpxBlbObjectCount(set), 2);
    EXPECT_LT(measure(set, OPXBLB_M_CENTRX, 0), 33);
    EXPECT_GT(measure(set, OPXBLB_M_CENTRX, 1), 33);
    // The split may use up pixels along its line, but no more than 30.
    EXPECT_GT(measure(set, OPXBLB_M_AREA, 0) + measure(set, OPXBLB_M_AREA, 1), before - 30);

    SetOwner other;
    ASSERT_EQ(count(img, other, 128, 255, true), 0);
    // A vertical cut through the neck over the full height of the image, giving by hand the two
    // parts that OpxBlbAutoSplit finds.
    POINT cut[2] = {{33, 0}, {33, 49}};
    ASSERT_EQ(OpxBlbSplitByLines(other, cut, 2, 1), 0);
    EXPECT_EQ(OpxBlbObjectCount(other), 2);
    // Returns the new number of objects, not an error code. The two of the other set are appended
    // even though they cover the same pixels: 2 + 2 = 4.
    EXPECT_EQ(OpxBlbMergeSets(set, other), 4);
    POINT tri[3] = {{60, 5}, {70, 5}, {60, 15}};
    ASSERT_EQ(OpxBlbAddPolygon(set, tri, 3), 0);
    ASSERT_EQ(OpxBlbObjectCount(set), 5);
    // Counting the pixels on its outline too, the triangle has 11 + 10 + ... + 1 = 66; the
    // tolerance leaves room for one long edge being counted differently.
    EXPECT_NEAR(measure(set, OPXBLB_M_AREA, 4), 66, 12);
    RECT r {0, 40, 9, 49};
    AOISHAPE shape = OpxAoiCreate(&r, 0, AOI_KIND_RECT);
    // The value 0xFFFF in place of a point count says that the pointer is an AOI shape and not an
    // array of points.
    ASSERT_EQ(OpxBlbAddPolygon(set, shape, 0xFFFF), 0);
    // The shape can go at once: the object has its own pixels by now, as the next line shows with
    // 10 x 10 = 100.
    OpxAoiFree(shape);
    EXPECT_EQ(measure(set, OPXBLB_M_AREA, 5), 100);

    // An L shape becomes its convex hull; one opening removes a spur.
    Image l(30, 30);
    l.paint([](int x, int y) {
        // Two legs of 20 x 5 that share a 5 x 5 corner: 100 + 100 - 25 = 175 pixels. The spur is
        // one row high, too thin to survive an opening.
        const bool leg = (x >= 5 && x < 10 && y >= 5 && y < 25) || (x >= 5 && x < 25 && y >= 20 && y < 25);
        const bool spur = y == 12 && x >= 10 && x < 16;
        return leg || spur ? 255 : 0;
    });
    SetOwner hull, open;
    ASSERT_EQ(count(l, hull), 0);
    ASSERT_EQ(count(l, open), 0);
    // ~0 asks for the convex hull rather than for a number of openings. The 20 x 20 box loses a
    // corner triangle with legs of 15, which leaves 400 - 112.5 = 287.5.
    ASSERT_EQ(OpxBlbSmooth(hull, ~0), 0);
    EXPECT_GT(measure(hull, OPXBLB_M_AREA), 280);
    EXPECT_NEAR(measure(hull, OPXBLB_M_PRATIO), 1.0, 0.02);
    ASSERT_EQ(OpxBlbSmooth(open, 1), 0);
    // The opening has to take off the spur and nothing else, so the area is exactly that of the
    // two legs.
    EXPECT_EQ(measure(open, OPXBLB_M_AREA), 175);
}

TEST(OpxBlbEdit, OutlinesRunsHitsAndMasks)
{
    Image img(40, 40);
    square(img, 10, 10, 4);
    square(img, 25, 25, 3);
    SetOwner set;
    ASSERT_EQ(count(img, set), 0);
    POINT pts[80];
    // A 4 x 4 square has 4 x 4 - 2 x 2 = 12 boundary pixels, each listed once; the closing point
    // is not repeated.
    ASSERT_EQ(OpxBlbGetOutline(set, 0, pts, 64, 0), 12);
    EXPECT_EQ(pts[0].x, 10);
    EXPECT_EQ(pts[0].y, 10);
    EXPECT_EQ(pts[1].x, 11); // clockwise on screen: east along the top first
    // A buffer that is too small gets the first points and the return value is the number written,
    // so a caller cannot tell from it that more exist.
    EXPECT_EQ(OpxBlbGetOutline(set, 0, pts, 5, 0), 5);
    EXPECT_EQ(OpxBlbGetOutlineEx(set, 1, pts, 64), 8);
    // The ellipse too is cut to the buffer. Its full list has 65 points, which is why 64 loses
    // only the closing one.
    EXPECT_EQ(OpxBlbGetEllipse(set, 0, pts, 64), 64);
    EXPECT_EQ(OpxBlbGetEllipse(set, 0, pts, 65), 65);

    EXPECT_EQ(OpxBlbHitTest(set, 12, 12), 0);
    EXPECT_EQ(OpxBlbHitTest(set, 26, 27), 1);
    EXPECT_LT(OpxBlbHitTest(set, 0, 0), 0);
    EXPECT_EQ(OpxBlbObjectAtPoint(set, 11, 13), 0);

    struct Sum {
        int runs = 0, pixels = 0;
    } sum;
    // Without captures the lambda converts to a plain function pointer; the totals therefore
    // travel through the user pointer. Both ends of a run are inclusive, hence the + 1.
    auto cb = [](LONG x0, LONG x1, LONG, void* u) -> int {
        auto* s = static_cast<Sum*>(u);
        ++s->runs;
        s->pixels += x1 - x0 + 1;
        return 1;
    };
    // Returns the number of runs: one per row, 4 + 3 = 7, which hold 16 + 9 = 25 pixels.
    EXPECT_EQ(OpxBlbScanRuns(set, cb, nullptr, 0x4000, 0, &sum), 7);
    EXPECT_EQ(sum.pixels, 25);
    // The callback adds to what is there, so the totals are cleared before each pass.
    sum = {};
    // With 1 in place of 0 only the boundary pixels are delivered, 12 and 8 of them.
    OpxBlbScanRuns(set, cb, nullptr, 0x4000, 1, &sum);
    EXPECT_EQ(sum.pixels, 12 + 8);
    sum = {};
    // The right edge is inclusive: columns 10 and 11 in four rows make 8 pixels, and the second
    // square lies outside.
    RECT clip {0, 0, 11, 39};
    OpxBlbScanRuns(set, cb, &clip, 0x4000, 0, &sum);
    EXPECT_EQ(sum.pixels, 8);
    // After this, selector 0x4000 passes over object 1 and leaves 16 pixels, while selector 0
    // still delivers all 25.
    OpxBlbObjectAttr(set, 16, 1, OPXBLB_FLAG_EXCLUDED, nullptr);
    sum = {};
    OpxBlbScanRuns(set, cb, nullptr, 0x4000, 0, &sum);
    EXPECT_EQ(sum.pixels, 16);
    sum = {};
    OpxBlbScanRuns(set, cb, nullptr, 0, 0, &sum);
    EXPECT_EQ(sum.pixels, 25);

    RECT all {0, 0, 39, 39};
    // Returns a new image that belongs to the caller and has to be freed. This selection still
    // holds the excluded object, as the areas 16 and 9 show.
    const CORIMG mask = OpxBlbCountFlagged(set, OPXBLB_FLAG_FILTERED, &all);
    ASSERT_GE(mask, 0);
    SetOwner again;
    ASSERT_EQ(count(Image(1, 1), again), 0); // a set may be counted on anything first
    ASSERT_EQ(count(mask, again), 0);
    CorImgFree(mask);
    EXPECT_EQ(libraryAreas(again), (std::vector<int> {16, 9}));
    EXPECT_EQ(OpxBlbCountFlagged(set, OPXBLB_FLAG_OUT, &all) >= 0, true);
}

TEST(OpxBlbSets, ParametersThresholdClustersAndSites)
{
    EXPECT_GT(OpxBlbParam(0, 20, 0, 0, nullptr), 0);
    SetOwner set;
    float pair[2] = {-1, -1};
    // Reads the range of a measurement. Before one is set it is 0 up to the largest finite float,
    // so non-negative values pass.
    ASSERT_EQ(OpxBlbParam(set, 9, OPXBLB_M_PERIMETER, 0, pair), 0);
    EXPECT_EQ(pair[0], 0.0f);
    EXPECT_EQ(pair[1], 3.4028234663852886e38f);
    LONG ids[3] = {OPXBLB_M_CENTRX, OPXBLB_M_CENTRY, OPXBLB_M_DENSMAX};
    // Here the number is a count of LONG ids, not the -1 that announces a flag table.
    ASSERT_EQ(OpxBlbParam(set, 1, 3, 0, ids), 0);
    LONG got[OPXBLB_MEAS_COUNT] = {};
    // Returns how many are on. The area comes first in the list, which moves the three chosen ids
    // to the places 1 to 3.
    EXPECT_EQ(OpxBlbParam(set, 11, 0, 0, got), 4); // AREA always
    EXPECT_EQ(got[1], OPXBLB_M_CENTRX);
    WORD flags[OPXBLB_MEAS_COUNT] = {};
    ASSERT_EQ(OpxBlbParam(set, 11, -1, 0, flags), 0);
    EXPECT_EQ(flags[OPXBLB_M_DENSMAX], 1);
    EXPECT_EQ(flags[OPXBLB_M_PERIMETER], 0);
    // Switches the selection off again; only the area remains.
    ASSERT_EQ(OpxBlbParam(set, 2, 0, 0, nullptr), 0);
    EXPECT_EQ(OpxBlbParam(set, 11, 0, 0, got), 1);
    EXPECT_EQ(OpxBlbParam(set, 99, 0, 0, nullptr), OPXBLB_ERR_BAD_ARGUMENT);

    Image img(100, 40);
    // Two bands, 40 to 46 on the left and 200 to 208 on the right.
    img.paint([](int x, int y) { return x < 50 ? 40 + (x + y) % 7 : 200 + (x * y) % 9; });
    CORAREA a = CorImgOpenArea(img.id, COR_ACCESS_READ, nullptr);
    double t = -1;
    ASSERT_EQ(OpxBlbAutoThreshold(a, &t, 0), 0);
    CorImgCloseArea(a);
    // The threshold itself counts as dark, so 46 is still a valid result, while 200 would put
    // bright pixels on the wrong side.
    EXPECT_GE(t, 46);
    EXPECT_LT(t, 200);

    // Four singles of 16 pixels and one clump of 48: typical size 16.
    Image c(100, 20);
    for (int k = 0; k < 4; ++k)
        square(c, 2 + 10 * k, 2, 4);
    for (int y = 2; y < 6; ++y)
        for (int x = 60; x < 72; ++x)
            c.set(x, y, 200);
    ASSERT_EQ(count(c, set), 0);
    WORD clusters = 0, inClusters = 0;
    double size = 0;
    // Four singles plus 48 / 16 = 3 in the clump make 7. The return value is this estimate, not an
    // error code.
    EXPECT_EQ(OpxBlbClusterEstimate(set, &clusters, &inClusters, &size), 7);
    EXPECT_EQ(clusters, 1);
    EXPECT_EQ(inClusters, 3);
    EXPECT_EQ(size, 16);
    // The estimate also sorts the objects: the low byte of the flags becomes 1 for a cluster and 2
    // for a single.
    EXPECT_EQ(OpxBlbObjectAttr(set, 7, 4, 0, nullptr) & 0xFF, 1);
    EXPECT_EQ(OpxBlbObjectAttr(set, 7, 0, 0, nullptr) & 0xFF, 2);
    EXPECT_EQ(measure(set, OPXBLB_M_CLUSTER, 4), 3);

    SetOwner sites;
    // The site covers columns 0 to 29 and all 20 rows, 600 pixels, and leaves 2000 - 600 = 1400
    // for the background.
    POINT left[4] = {{0, 0}, {29, 0}, {29, 19}, {0, 19}};
    ASSERT_EQ(OpxBlbAddPolygon(sites, left, 4), 0);
    OPXBLB_SITE per[1] = {}, bg {};
    ASSERT_EQ(OpxBlbCountInSites(set, sites, per, &bg), 0);
    // The singles starting at columns 2, 12 and 22 lie inside; the one at 32 and the clump fall to
    // the background.
    EXPECT_EQ(per[0].count, 3);
    EXPECT_EQ(per[0].area, 600.0f);
    EXPECT_EQ(bg.count, 2);
    EXPECT_EQ(bg.area, 1400.0f);
    ASSERT_EQ(OpxBlbSetRangeNumber(set, 3), 0);
    EXPECT_EQ(measure(set, OPXBLB_M_SRANGE), 3);
    EXPECT_EQ(OpxBlbPostCount(set), 0);
    LONG total = 0;
    EXPECT_EQ(OpxBlbParam(set, 26, 0, 1000, &total), 16 * 4 + 48);
}

TEST(OpxBlbErrors, BadHandlesAndAreasFailCleanly)
{
    // A handle that no call here has created. Each entry point has to refuse it before it touches
    // the other arguments.
    const OpxBlbSet bad = 987654;
    double v = 0;
    POINT p[4];
    WORD idx[1] = {0};
    float f[1];
    OPXBLB_STATS st;
    EXPECT_EQ(OpxBlbFreeSet(bad), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbParam(bad, 13, 0, 0, nullptr), OPXBLB_ERR_BAD_SET);
    // Functions that return a count or an image id answer a bad set with -1 instead of the error
    // code.
    EXPECT_EQ(OpxBlbObjectCount(bad), -1);
    EXPECT_EQ(OpxBlbAttachImage(bad, 0, nullptr), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbCompute(bad), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbObjectAttr(bad, 30, 0, 0, nullptr), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbMeasure(bad, 0, 0, &v), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbGetValues(bad, 0, idx, 1, f), OPXBLB_ERR_BAD_SET);
    {
        const LONG one[1] = {0};
        EXPECT_EQ(OpxBlbMeasureObjects(bad, 0, one, 1, &v), OPXBLB_ERR_BAD_SET);
    }
    EXPECT_EQ(OpxBlbMeasStats(bad, &st, 0, 0), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbGetOutline(bad, 0, p, 4, 0), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbGetEllipse(bad, 0, p, 4), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbHitTest(bad, 0, 0), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbFillHoles(bad), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbSmooth(bad, 1), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbAutoSplit(bad, nullptr), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbPurge(bad, 0, 0), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbMergeSets(bad, bad), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbCountFlagged(bad, 0x4000, nullptr), -1);
    EXPECT_EQ(OpxBlbSetStat(bad, 0, 0, nullptr), OPXBLB_ERR_BAD_SET);
    EXPECT_EQ(OpxBlbClusterEstimate(bad, nullptr, nullptr, nullptr), OPXBLB_ERR_BAD_SET);

    SetOwner set;
    EXPECT_EQ(OpxBlbCount(nullptr, set, 0), OPXBLB_ERR_BAD_AREA);
    // A closed area and a handle that was never an area.
    Image img(8, 8);
    // The handle is kept after closing on purpose, so that the library has to notice that it is no
    // longer valid.
    CORAREA closed = CorImgOpenArea(img.id, COR_ACCESS_READ, nullptr);
    CorImgCloseArea(closed);
    EXPECT_EQ(OpxBlbCount(closed, set, 0), OPXBLB_ERR_BAD_AREA);
    EXPECT_EQ(OpxBlbCount(reinterpret_cast<CORAREA>(intptr_t(0x7777)), set, 0), OPXBLB_ERR_BAD_AREA);
    RECT outside {100, 100, 120, 120};
    // The rectangle lies wholly outside the 8 x 8 image, and the result of opening it goes
    // straight into the count, which has to report it.
    EXPECT_EQ(OpxBlbCount(CorImgOpenArea(img.id, COR_ACCESS_READ, &outside), set, 0), OPXBLB_ERR_BAD_AREA);
    double t = 0;
    EXPECT_EQ(OpxBlbAutoThreshold(nullptr, &t, 0), OPXBLB_ERR_BAD_AREA);

    // Finding nothing is a success with 0 objects. Only asking for object 0 afterwards is an
    // error.
    ASSERT_EQ(count(img, set), 0);
    EXPECT_EQ(OpxBlbObjectCount(set), 0);
    EXPECT_EQ(OpxBlbMeasure(set, 0, 0, &v), OPXBLB_ERR_BAD_ARGUMENT);
    EXPECT_EQ(OpxBlbMeasure(set, 56, 0, &v), OPXBLB_ERR_BAD_ARGUMENT);
    EXPECT_EQ(OpxBlbGetOutline(set, 0, p, 4, 0), OPXBLB_ERR_BAD_ARGUMENT);
    EXPECT_EQ(OpxBlbAttachImage(set, -5, nullptr), OPXBLB_ERR_NO_IMAGE);
    EXPECT_EQ(OpxBlbSplitByLines(set, nullptr, 2, 1), OPXBLB_ERR_BAD_ARGUMENT);
    EXPECT_EQ(OpxBlbAddPolygon(set, nullptr, 3), OPXBLB_ERR_BAD_ARGUMENT);
}

TEST(OpxBlbProgress, MeasuringReportsAndCancels)
{
    Image img(200, 200);
    // One 2 x 2 block in each 4 x 4 tile: 50 x 50 = 2500 objects with gaps of two pixels, enough
    // work for step reports to arrive.
    img.paint([](int x, int y) { return (x % 4 < 2 && y % 4 < 2) ? 255 : 0; });
    SetOwner set;
    enableAll(set);
    ASSERT_EQ(count(img, set), 0);
    ASSERT_EQ(OpxBlbObjectCount(set), 2500);
    // Static, because the callback has to be a plain function and can use such variables without
    // capturing them. They are reset below so that a repeated run starts from zero.
    static int begins, ends, steps;
    begins = ends = steps = 0;
    OPXBLB_PROGRESS go {[](int code, intptr_t, intptr_t, intptr_t) -> int {
                            // Code 0 announces the start, 1 the end and 4 a step. Returning 0 lets
                            // the work go on.
                            begins += code == 0;
                            ends += code == 1;
                            steps += code == 4;
                            return 0;
                        },
        "measuring"};
    ASSERT_EQ(OpxBlbAttachImage(set, img.id, &go), 0);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_GT(steps, 0);
    double before = measure(set, OPXBLB_M_DENSITY);
    // A non-zero answer to a step cancels; start and end are still answered with 0.
    OPXBLB_PROGRESS stop {[](int code, intptr_t, intptr_t, intptr_t) { return code == 4 ? 1 : 0; }, nullptr};
    EXPECT_EQ(OpxBlbAttachImage(set, img.id, &stop), OPXBLB_ERR_CANCELLED);
    EXPECT_EQ(measure(set, OPXBLB_M_DENSITY), before); // the earlier values stay
    // A cancelled edit leaves the set as it was, with all 2500 objects.
    EXPECT_EQ(OpxBlbAutoSplit(set, &stop), OPXBLB_ERR_CANCELLED);
    EXPECT_EQ(OpxBlbObjectCount(set), 2500);
}

TEST(OpxBlbSets, ListsDataAndStatesOfObjects)
{
    Image img(40, 20);
    square(img, 2, 2, 4);
    square(img, 10, 2, 3);
    square(img, 20, 2, 5);
    SetOwner set;
    EXPECT_EQ(OpxBlbSetStat(set, 0, 0, nullptr), OPXBLB_ERR_NO_OBJECTS); // nothing measured yet
    ASSERT_EQ(count(img, set), 0);
    WORD n16 = 0;
    // The number comes back twice, as the return value and through the WORD pointer.
    EXPECT_EQ(OpxBlbParam(set, 0, 0, 0, &n16), 3);
    EXPECT_EQ(n16, 3);
    LONG box[4] = {};
    // The box as four LONGs, left, top, right, bottom, inclusive: 20, 2, 24, 6 for the third
    // square.
    ASSERT_EQ(OpxBlbParam(set, 4, 2, 0, box), 0);
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[3], 6);
    // Flags and class go in together: object 1 is excluded and in class 2, object 2 is only in
    // class 2.
    OpxBlbObjectAttr(set, 16, 1, OPXBLB_FLAG_EXCLUDED | 2, nullptr);
    OpxBlbObjectAttr(set, 16, 2, 2, nullptr);
    WORD list[8] = {};
    // The excluded object 1 is left out, so the list holds 0 and 2.
    ASSERT_EQ(OpxBlbParam(set, 5, 0, 0xFF00, list), 2);
    EXPECT_EQ(list[1], 2);
    LONG data[3] = {};
    ASSERT_EQ(OpxBlbGetObjectData(set, 3, 0, 2, data), 3);
    EXPECT_EQ(data[0], 12); // outline points of the 4 x 4 square
    EXPECT_EQ(data[1], 8);
    ASSERT_EQ(OpxBlbGetObjectData(set, 1, 1, 1, data), 1);
    EXPECT_EQ(data[0], OPXBLB_FLAG_EXCLUDED | 2);
    // A last index before the first is refused rather than read as an empty range.
    EXPECT_EQ(OpxBlbGetObjectData(set, 0, 2, 1, data), OPXBLB_ERR_BAD_ARGUMENT);

    // Class passes draw only the in-range objects of their class.
    int pixels = 0;
    OpxBlbScanRuns(
        set,
        [](LONG x0, LONG x1, LONG, void* u) -> int {
            *static_cast<int*>(u) += x1 - x0 + 1;
            return 1;
        },
        nullptr, (2 << 16) | 2, 0, &pixels);
    // Object 2 alone, 5 x 5. Object 1 has the same class but is excluded, and object 0 is not in
    // class 2.
    EXPECT_EQ(pixels, 25);

    ASSERT_EQ(OpxBlbAttachImage(set, img.id, nullptr), 0);
    // The same call that reported no objects on the empty set now succeeds.
    EXPECT_EQ(OpxBlbSetStat(set, 0, 0, nullptr), 0);
    EXPECT_EQ(OpxBlbSetStat(set, 10, 0, nullptr), 0);

    // The full-area mask holds the objects without exclusion.
    const CORIMG mask = OpxBlbCountFlagged(set, OPXBLB_FLAG_OUT, nullptr);
    ASSERT_GE(mask, 0);
    SetOwner again;
    ASSERT_EQ(count(mask, again), 0);
    CorImgFree(mask);
    EXPECT_EQ(libraryAreas(again), (std::vector<int> {16, 25}));
}

TEST(OpxBlbSets, EditedObjectsAreMeasuredOnTheAttachedImage)
{
    Image img(30, 30);
    square(img, 5, 5, 10, 150);
    // These four pixels become 0, below the lower limit of 100, and form a hole in the object.
    square(img, 8, 8, 2, 0);
    SetOwner set;
    WORD on[OPXBLB_MEAS_COUNT] = {};
    on[OPXBLB_M_DENSITY] = 1;
    OpxBlbParam(set, 1, -1, 0, on);
    ASSERT_EQ(count(img, set, 100, 255), 0);
    ASSERT_EQ(OpxBlbAttachImage(set, img.id, nullptr), 0);
    EXPECT_EQ(measure(set, OPXBLB_M_DENSITY), 150);
    // The set measures the new pixels by itself on the image attached before; there is no second
    // OpxBlbAttachImage.
    ASSERT_EQ(OpxBlbFillHoles(set), 0);
    // The filled hole reads 0 on the image: the mean falls to 96 x 150 / 100.
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_DENSITY), 144);
}

TEST(OpxBlbSets, AutoThresholdHonoursTheAoi)
{
    Image img(60, 20);
    // Three bands of 20 columns with the values 10, 100 and 240.
    img.paint([](int x, int) { return x < 20 ? 10 : x < 40 ? 100 : 240; });
    CORAREA whole = CorImgOpenArea(img.id, COR_ACCESS_READ, nullptr);
    double all = -1;
    ASSERT_EQ(OpxBlbAutoThreshold(whole, &all, 0), 0);
    CorImgCloseArea(whole);
    // Inclusive columns 20 to 59, which leaves out the dark band.
    RECT r {20, 0, 59, 19};
    AOISHAPE shape = OpxAoiCreate(&r, 0, AOI_KIND_RECT);
    ASSERT_EQ(OpxAoiSetImageAoi(img.id, shape), 0);
    CORAREA a = OpxAoiOpenArea(img.id, COR_ACCESS_READ, nullptr);
    double part = -1;
    ASSERT_EQ(OpxBlbAutoThreshold(a, &part, 0), 0);
    OpxAoiCloseArea(a);
    OpxAoiSetImageAoi(img.id, nullptr);
    OpxAoiFree(shape);
    // Inside the AOI only 100 and 240 remain: the threshold splits them.
    EXPECT_GE(part, 100);
    EXPECT_LT(part, 240);
    EXPECT_GE(all, 10);
    EXPECT_LT(all, 240);
}

TEST(OpxBlbMeasure, EllipsePointsAndValueListsFollowTheObject)
{
    // A horizontal 41 x 11 bar: the ellipse with its moments is wide and flat.
    Image img(60, 30);
    for (int y = 10; y < 21; ++y)
        for (int x = 5; x < 46; ++x)
            img.set(x, y, 255);
    square(img, 50, 24, 3); // below the bar: object 1
    SetOwner set;
    ASSERT_EQ(count(img, set), 0);
    POINT pts[80];
    // 64 points around the ellipse and the first one again to close it, although the buffer has
    // room for 80.
    ASSERT_EQ(OpxBlbGetEllipse(set, 0, pts, 80), 65);
    EXPECT_EQ(pts[64].x, pts[0].x);
    EXPECT_EQ(pts[64].y, pts[0].y);
    const double a = measure(set, OPXBLB_M_MAJORAX) / 2, b = measure(set, OPXBLB_M_MINORAX) / 2;
    for (int k = 0; k < 64; ++k) {
        // The ellipse equation about the bar's centre, (5 + 45) / 2 = 25 and (10 + 20) / 2 = 15.
        // Points are whole pixels; with b near 6, half a pixel shifts the sum by about 2 x 0.5 / 6
        // = 0.17, hence the wide tolerance.
        const double dx = (pts[k].x - 25) / a, dy = (pts[k].y - 15) / b;
        EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.25) << k;
    }
    // Reversed, so that the values are seen to follow the list and not the order of the set.
    WORD idx[2] = {1, 0};
    float v[2] = {};
    ASSERT_EQ(OpxBlbMeasureList(OPXBLB_M_AREA, set, idx, 2, v), 0);
    EXPECT_EQ(v[0], 9.0f);
    EXPECT_EQ(v[1], 41.0f * 11);
    EXPECT_NEAR(measure(set, OPXBLB_M_DIRECTION), 90, 1e-9);
    WORD bad[1] = {7};
    EXPECT_EQ(OpxBlbMeasureList(OPXBLB_M_AREA, set, bad, 1, v), OPXBLB_ERR_BAD_ARGUMENT);

    // The doubles of a list of objects are those of one object at a time,
    // and a list with an object outside the set writes nothing.
    const LONG objects[3] = {1, 0, 1};
    double d[3] = {};
    for (int id : {OPXBLB_M_AREA, OPXBLB_M_MAJORAX, OPXBLB_M_CENTRX, OPXBLB_M_ROUNDNESS}) {
        ASSERT_EQ(OpxBlbMeasureObjects(set, id, objects, 3, d), 0) << id;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(d[k], measure(set, id, objects[k])) << id << " " << k;
    }
    const LONG outside[2] = {0, 2};
    // Object 0 is valid and comes first in the list, so the marker survives only if the whole list
    // is checked before anything is written.
    d[0] = -1.0;
    EXPECT_EQ(OpxBlbMeasureObjects(set, OPXBLB_M_AREA, outside, 2, d), OPXBLB_ERR_BAD_ARGUMENT);
    EXPECT_EQ(d[0], -1.0);
    const LONG negative[1] = {-1};
    EXPECT_EQ(OpxBlbMeasureObjects(set, OPXBLB_M_AREA, negative, 1, d), OPXBLB_ERR_BAD_ARGUMENT);
    EXPECT_EQ(OpxBlbMeasureObjects(set, 56, objects, 1, d), OPXBLB_ERR_BAD_ARGUMENT);
    // An empty list is a success, and the output pointer is then not needed.
    EXPECT_EQ(OpxBlbMeasureObjects(set, OPXBLB_M_AREA, objects, 0, nullptr), 0);
}

TEST(OpxBlbMeasure, IntensityCalibrationGivesCalibratedDensities)
{
    Image img(40, 40);
    square(img, 10, 10, 6, 200);
    OPXCAL cal = OpxCalCreateIntensity();
    // Two pairs of grey value and calibrated value, (0, 0) and (255, 510): a straight line that
    // doubles each value, so 200 becomes 400.
    double points[4] = {0, 0, 255, 510};
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, 2, 0, points), 0);
    // The calibration hangs on the image, and the set picks it up when the image is attached
    // further down, so it has to be there first.
    ASSERT_EQ(OpxCalSetIntensity(img.id, cal), 0);
    SetOwner set;
    enableAll(set);
    ASSERT_EQ(count(img, set), 0);
    ASSERT_EQ(OpxBlbAttachImage(set, img.id, nullptr), 0);
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_DENSITY), 400);
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_DENSMAX), 400);
    EXPECT_DOUBLE_EQ(measure(set, OPXBLB_M_IOD), 400 * 36);
    // Taken off the image before it is freed, since the image lives until the end of the test.
    OpxCalSetIntensity(img.id, nullptr);
    OpxCalFreeIntensity(cal);
}

TEST(OpxBlbEdit, RandomEditsKeepEveryValueFiniteAndEveryRunInItsObject)
{
    // Fixed seeds make each sequence of edits repeatable, and the trace names the one that failed.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const int w = 20 + int(rng() % 50), h = 10 + int(rng() % 40);
        Image img(w, h);
        img.paint([&](int, int) { return (rng() % 100) < 55 ? 200 : 20; });
        SetOwner set, other;
        enableAll(set);
        // Odd seeds count eight-connected, even ones four-connected.
        ASSERT_EQ(count(img, set, 128, 255, seed % 2), 0);
        // Both ranges select the same pixels, since the image holds only 20 and 200; merging this
        // set therefore adds objects that overlap those already there.
        ASSERT_EQ(count(img, other, 100, 255, true), 0);
        for (int step = 0; step < 6; ++step) {
            switch (rng() % 6) {
            case 0:
                ASSERT_EQ(OpxBlbFillHoles(set), 0);
                break;
            case 1:
                ASSERT_EQ(OpxBlbSmooth(set, LONG(rng() % 2)), 0);
                break;
            case 2:
                ASSERT_EQ(OpxBlbAutoSplit(set, nullptr), 0);
                break;
            case 3: {
                // A line of three points from the top row to the bottom row. A braced list is
                // evaluated left to right, so the random numbers fall to the same points on each
                // platform.
                POINT line[3] = {{LONG(rng() % w), 0}, {LONG(rng() % w), LONG(h / 2)}, {LONG(rng() % w), LONG(h - 1)}};
                ASSERT_EQ(OpxBlbSplitByLines(set, line, 3, 1), 0);
                break;
            }
            case 4:
                // A merge returns the number of objects, so any result from 0 up is a success.
                ASSERT_GE(OpxBlbMergeSets(set, other), 0);
                break;
            default:
                // An earlier edit may have emptied the set, and then there is no object 0 to
                // exclude.
                if (OpxBlbObjectCount(set) > 0)
                    OpxBlbObjectAttr(set, 16, 0, OPXBLB_FLAG_EXCLUDED, nullptr);
                ASSERT_EQ(OpxBlbPurge(set, 0, 0), 0);
                break;
            }
        }
        // Measures the edited objects on the pixels before the values are read below.
        ASSERT_EQ(OpxBlbAttachImage(set, img.id, nullptr), 0);
        const LONG n = OpxBlbObjectCount(set);
        for (LONG i = 0; i < n; ++i) {
            for (int id = 0; id < OPXBLB_MEAS_COUNT; ++id) {
                const double v = measure(set, id, i);
                // Tiny or thin objects, left over by splits and openings, are where a division by
                // zero or a root of a negative number would show.
                ASSERT_TRUE(std::isfinite(v)) << "object " << i << " id " << id;
            }
            LONG box[4];
            ASSERT_EQ(OpxBlbObjectAttr(set, 4, i, 0, box), 0);
            POINT pts[4096];
            const LONG np = OpxBlbGetOutline(set, i, pts, 4096, 0);
            // Even an object of a single pixel has an outline point.
            ASSERT_GT(np, 0);
            for (LONG k = 0; k < np; ++k) {
                // The box is inclusive, so outline points may lie on its edges but not beyond.
                ASSERT_GE(pts[k].x, box[0]);
                ASSERT_LE(pts[k].x, box[2]);
                ASSERT_GE(pts[k].y, box[1]);
                ASSERT_LE(pts[k].y, box[3]);
            }
        }
    }
}
