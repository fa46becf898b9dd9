// The count engine inside the program: counting an image window's image
// into object sets, the automatic range and its scaling, the minimum size,
// connectivity, adding and replacing counts, the label rule, AOI objects,
// masks and hit tests, and what bad input does.
#include "engine_fixture.h"
#include "segmodule.h"

#include <cmath>

namespace {

using enginetest::Box;
using enginetest::boxes;
using enginetest::CountTool;

using CountEngine = CountTool;

// SetUp starts the tool with a main frame only, and this test opens no image, so the active-image
// request has nothing to find. The -8 is also the answer when an AOI covers no pixel, so callers
// can't tell the two cases apart by the code.
TEST_F(CountEngine, WithoutAnImageWindowThereIsNoArea)
{
    EXPECT_EQ(e->countObjects(-1, -1), -8);
}

TEST_F(CountEngine, SquareCountsAsOneObjectWithItsAreaCentroidAndMean)
{
    // The count runs before the record is looked up, because an image has no record until a first
    // count on it succeeds. The ASSERTs guard the later reads: a null record or an empty set would
    // make every measurement below meaningless.
    const CORIMG image = openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState* r = record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rangeCount, 1);
    ASSERT_GT(r->sets[0], 0);
    ASSERT_EQ(OpxBlbObjectCount(r->sets[0]), 1);
    // A 10 x 10 square: 100 pixels, centred on (20 + 29) / 2, all of value 200.
    EXPECT_DOUBLE_EQ(measure(r->sets[0], OPXBLB_M_AREA, 0), 100.0);
    EXPECT_DOUBLE_EQ(measure(r->sets[0], OPXBLB_M_CENTRX, 0), 24.5);
    EXPECT_DOUBLE_EQ(measure(r->sets[0], OPXBLB_M_CENTRY, 0), 24.5);
    EXPECT_DOUBLE_EQ(measure(r->sets[0], OPXBLB_M_DENSITY, 0), 200.0);
    // The second argument names flags that keep an object out of the total: 0 takes them all,
    // OPXBLB_FLAG_OUT leaves out those the filter rejected. Here nothing is rejected, so the total
    // equals the object count.
    EXPECT_EQ(e->countInRange(r, OPXBLB_FLAG_OUT), 1);
    // The record belongs to the image and starts from the default options.
    EXPECT_EQ(e->recordOf(image), r);
    EXPECT_EQ(r->ranges[0].low[0], 128.0f);
    EXPECT_EQ(r->ranges[0].high[0], 255.0f);
}

// The automatic range of an image whose threshold t is known: two values a
// and a + 1 put Otsu's threshold on a (every split between them is as good,
// the lower one is taken).  Otsu never answers 255 (the top class would be
// empty), so the bright rule's t >= 255 branch gives [255, 255] as t = 254
// does.
struct AutomaticCase {
    int type;
    double scale; // of the 8-bit sample values written
    // highValue fills the left half and lowValue the right, both as 8-bit values before scale is
    // applied.
    int lowValue, highValue;
    bool bright;
    // Bounds in the image's own sample units, after scaling: a bound of 101 is 25957 on a 16-bit
    // image.
    double expectedLow, expectedHigh;
};

// Inherits SetUp and TearDown from CountTool, so each row of the table runs with a freshly opened
// tool and the default options.
class AutomaticRange : public CountTool, public ::testing::WithParamInterface<AutomaticCase> { };

TEST_P(AutomaticRange, FollowsTheThresholdTableAndTheTypeScaling)
{
    // The drawing rule captures c by reference. That is enough because openImage writes all the
    // pixels before it returns and doesn't keep the rule.
    const AutomaticCase c = GetParam();
    // The upper value on the left half, the lower on the right half.
    openImage(32, 8, c.type, [&](int x, int) { return (x < 16 ? c.highValue : c.lowValue) * c.scale; });
    // The options go into the defaults, not into a record: the image is uncounted, and its record
    // takes its options from the defaults when the first count makes it.
    defaults().autoRange = 1;
    defaults().brightObjects = c.bright ? 1 : 0;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState* r = record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rangeCount, 1);
    // The bounds are stored as float, so they are compared at float precision. The 12-bit bound
    // 101 * 4095 / 255 = 1621.94... has no exact value in either type.
    EXPECT_FLOAT_EQ(r->ranges[0].low[0], float(c.expectedLow));
    EXPECT_FLOAT_EQ(r->ranges[0].high[0], float(c.expectedHigh));
}

// In the 12-bit row writePixels truncates the samples: 100 becomes 1605 (from 1605.88) and 101
// becomes 1621 (from 1621.94). The expected bound is still the unrounded 1621.94, since the
// threshold is scaled as a real number and not read back from a pixel.
INSTANTIATE_TEST_SUITE_P(Table, AutomaticRange,
    ::testing::Values(
        // bright, t = 254 on 16 bits: [255, 255] x 257
        AutomaticCase {IMC_GRAY16, 257, 254, 255, true, 255 * 257, 255 * 257},
        // bright, t = 254: [t + 1, 255]
        AutomaticCase {IMC_GRAY, 1, 254, 255, true, 255, 255},
        // bright, t = 100: [101, 255]
        AutomaticCase {IMC_GRAY, 1, 100, 101, true, 101, 255},
        // dark, t = 254: [0, t]
        AutomaticCase {IMC_GRAY, 1, 254, 255, false, 0, 254},
        // dark, t = 100: [0, t + 1]
        AutomaticCase {IMC_GRAY, 1, 100, 101, false, 0, 101},
        // 16-bit: [0, 101] x 257
        AutomaticCase {IMC_GRAY16, 257, 100, 101, false, 0, 101 * 257},
        // 12-bit: [0, 101] x 4095 / 255
        AutomaticCase {IMC_GRAY12, 4095.0 / 255.0, 100, 101, false, 0, 101 * 4095.0 / 255.0}));

TEST_F(CountEngine, EightBitBoundsScaleToEachType)
{
    struct Case {
        int type;
        double in, expected;
    };
    // Types with 8-bit samples, palette and bilevel pass the value through. The 12-bit types
    // multiply by 4095 / 255, so 51 gives 819, and the 16-bit types by 257, so 101 gives 25957 and
    // 255 gives 65535.
    const Case cases[] = {{IMC_GRAY, 101, 101}, {IMC_PALETTE, 101, 101}, {IMC_RGB, 101, 101}, {IMC_GRAY12, 255, 4095},
        {IMC_RGB36, 51, 51 * 4095.0 / 255.0}, {IMC_GRAY16, 101, 25957}, {IMC_RGB48, 255, 65535}, {IMC_BILEVEL, 1, 1}};
    for (const Case& c : cases) {
        const CORIMG image = CorImgCreate(4, 4, c.type, 0);
        ASSERT_GE(image, 0);
        // An EXPECT and not an ASSERT, so that a wrong value still reaches the CorImgFree below.
        // These images have no window and aren't in the fixture's list, so the test frees them
        // itself.
        EXPECT_DOUBLE_EQ(e->scaleFrom8Bit(image, c.in), c.expected) << "type " << c.type;
        CorImgFree(image);
    }
    // Floating point: 0-255 mapped linearly on the image's intensity range.
    const CORIMG real = CorImgCreate(4, 4, IMC_FLOAT, 0);
    ASSERT_GE(real, 0);
    double range[2] = {-2.0, 8.0};
    ASSERT_EQ(CorImgControl(real, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
    EXPECT_DOUBLE_EQ(e->scaleFrom8Bit(real, 0), -2.0);
    EXPECT_DOUBLE_EQ(e->scaleFrom8Bit(real, 255), 8.0);
    // 51 is a fifth of 255, so it lands a fifth of the way through the range of width 10: -2 + 2 =
    // 0. A scaling that forgot the offset would give 2.
    EXPECT_DOUBLE_EQ(e->scaleFrom8Bit(real, 51), -2.0 + 51 * 10.0 / 255.0);
    CorImgFree(real);
}

TEST_F(CountEngine, MinimumSizeIsTheTruncatedAreaLowBound)
{
    struct Case {
        float low;
        LONG kept;
    };
    const Case cases[] = {
        {10.7f, 1}, // told as 10: the 10-pixel bar stays, the 9-pixel square goes
        {10.0f, 1}, //
        {9.99f, 2}, // told as 9
        {-5.0f, 2}, // never below one pixel
        {NAN, 2},   // no bound at all
        {1e12f, 0}, // nothing is that large
    };
    for (const Case& c : cases) {
        // A 10-pixel bar and a 9-pixel square, apart.
        openImage(40, 20, IMC_GRAY, boxes({{2, 2, 11, 2, 200}, {20, 5, 22, 7, 200}}));
        // minArea turns the bound on, and the low end of the area filter range supplies its value.
        // filterObjects stays 0, so an object that is missing was dropped by the minimum size and
        // not by the filter. A new image is opened for each case, so no earlier record keeps an
        // older bound.
        defaults().minArea = 1;
        defaults().filterRange[OPXBLB_M_AREA][0] = c.low;
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(), c.kept) << "low bound " << c.low;
        if (c.kept == 1) {
            // The area shows which of the two objects stayed: 10 is the bar, 9 would be the
            // square.
            EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_AREA, 0), 10.0);
        }
    }
}

TEST_F(CountEngine, WithoutMinimumSizeEveryObjectIsCounted)
{
    openImage(40, 20, IMC_GRAY, boxes({{2, 2, 11, 2, 200}, {20, 5, 22, 7, 200}}));
    defaults().minArea = 0;
    // The same image and bound that leave one object in the test above. With minArea at 0 the
    // bound is ignored, so the 9-pixel square is counted too.
    defaults().filterRange[OPXBLB_M_AREA][0] = 10.7f;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    EXPECT_EQ(objects(), 2);
}

TEST_F(CountEngine, ASkeletonMeasurementMakesTheCountEightConnectedForGood)
{
    // Five pixels on a diagonal: five objects 4-connected, one 8-connected.
    const auto diagonal = [](int x, int y) { return x == y && x >= 2 && x <= 6 ? 200.0 : 0.0; };
    {
        openImage(10, 10, IMC_GRAY, diagonal);
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        EXPECT_EQ(objects(), 5);
    }
    // A second image with the same pixels is needed: the first one already has its record, made
    // while the measurement was off.
    openImage(10, 10, IMC_GRAY, diagonal);
    defaults().measEnabled[OPXBLB_M_ENDPOINTS] = 1;
    // Makes sure the option itself is off, so the single object that follows can come only from
    // the enabled measurement.
    ASSERT_EQ(defaults().connect8, 0);
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    EXPECT_EQ(objects(), 1);
    // The engine stores the switch in the record instead of applying it to one count, which is why
    // the next count is 8-connected as well.
    EXPECT_EQ(record()->connect8, 1);
    // Turning the measurement off again leaves the record 8-connected.
    record()->measEnabled[OPXBLB_M_ENDPOINTS] = 0;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // Overwrite is on, so the recount replaces the set. One object therefore means 8-connected
    // again, not one object added to the earlier one.
    EXPECT_EQ(objects(), 1);
    EXPECT_EQ(record()->connect8, 1);
}

TEST_F(CountEngine, ASecondCountAddsWithoutOverwriteAndReplacesWithIt)
{
    struct Case {
        LONG overwrite;
        LONG afterSecond;
    };
    // The image holds two 5 x 5 squares. Without overwrite the second count adds the same two
    // again, 2 + 2 = 4; with it the old set gives way and 2 remain.
    for (const Case c : {Case {0, 4}, Case {1, 2}}) {
        openImage(40, 20, IMC_GRAY, boxes({{2, 2, 6, 6, 200}, {20, 5, 24, 9, 200}}));
        defaults().overwrite = c.overwrite;
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(), 2);
        blob::CountState* first = record();
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        // Callers may hold the record's address across counts: the sets inside it change, the
        // record stays the same one.
        EXPECT_EQ(record(), first) << "the image keeps its record";
        EXPECT_EQ(objects(), c.afterSecond) << "overwrite " << c.overwrite;
    }
}

TEST_F(CountEngine, ACountOfNoPixelsChangesNothing)
{
    const CORIMG image = openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState* before = record();
    ASSERT_NE(before, nullptr);
    // The set's handle is kept to show that the very same set survives, not an equal one made
    // anew.
    const LONG set = before->sets[0];
    // An AOI wholly outside the image covers no pixel.
    const RECT outside {200, 200, 220, 220};
    AOISHAPE shape = OpxAoiCreate(&outside, 0, AOI_KIND_RECT);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(OpxAoiSetImageAoi(image, shape), 0);
    OpxAoiFree(shape);
    EXPECT_EQ(e->countObjects(-1, -1), -8);
    EXPECT_EQ(record(), before);
    // Overwrite is on here, so a count that dropped the old set before finding out that it had no
    // pixels would fail this check.
    EXPECT_EQ(before->sets[0], set);
    EXPECT_EQ(objects(), 1);
}

TEST_F(CountEngine, AFailedCountOnAnUncountedImageMakesNoRecord)
{
    const CORIMG image = openSquare();
    const RECT outside {200, 200, 220, 220};
    AOISHAPE shape = OpxAoiCreate(&outside, 0, AOI_KIND_RECT);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(OpxAoiSetImageAoi(image, shape), 0);
    OpxAoiFree(shape);
    EXPECT_EQ(e->countObjects(-1, -1), -8);
    // The image must stay uncounted after the failure. A record left behind would make other code
    // take it for an image with a count.
    EXPECT_EQ(record(), nullptr);
}

TEST_F(CountEngine, ZeroObjectsMakeARecordWhoseTotalsAreZero)
{
    openSquare();
    // The square's value of 200 lies below this range, so the count succeeds and finds nothing.
    defaults().ranges[0].low[0] = 250;
    defaults().ranges[0].high[0] = 255;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    blob::CountState* r = record();
    ASSERT_NE(r, nullptr);
    // An empty result is still a real set with a positive handle. That separates "counted, none
    // found" from "not counted", for which the fixture's objects() gives -1.
    ASSERT_GT(r->sets[0], 0);
    EXPECT_EQ(OpxBlbObjectCount(r->sets[0]), 0);
    EXPECT_EQ(e->countInRange(r, 0), 0);
    EXPECT_EQ(e->countInRange(r, OPXBLB_FLAG_OUT), 0);
}

TEST_F(CountEngine, AoiToObjectAddsOneObjectToRangeOne)
{
    // Ten squares of 3 x 3 along a row.
    std::vector<Box> squares;
    // The squares start at x = 2, 8, ... 56 and are 3 wide, which leaves gaps of 3 pixels. The
    // last one ends at 58, inside the image's width of 80.
    for (int i = 0; i < 10; ++i)
        squares.push_back(Box {2 + 6 * i, 2, 4 + 6 * i, 4, 200});
    openImage(80, 40, IMC_GRAY, boxes(squares));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(), 10);
    setRectAoi(RECT {10, 20, 29, 29});
    // Empties the buffer after the count and the AOI, so the text compared below comes from
    // objectsFromAoi alone.
    ResetStatementBuffer();
    e->objectsFromAoi(1);
    ASSERT_EQ(objects(), 11);
    double total = 0;
    // Adds up the areas over the whole set, so the test doesn't depend on where in the set the new
    // object is placed.
    for (LONG i = 0; i < 11; ++i)
        total += measure(record()->sets[0], OPXBLB_M_AREA, i);
    EXPECT_DOUBLE_EQ(total, 10 * 9 + 200.0) << "ten squares and the 20 x 10 AOI";
    EXPECT_EQ(RecordedText(), statement("VtBlbFromAoi(1)"));
}

TEST_F(CountEngine, AoiToObjectOnAnUncountedImageMakesItsRecord)
{
    openSquare();
    // The rectangle includes its right and bottom edges: 10 x 5 = 50 pixels. They are all
    // background 0, outside the range 128-255, so the object comes from the AOI's shape and not
    // from the pixel values.
    setRectAoi(RECT {0, 0, 9, 4});
    e->objectsFromAoi(0);
    ASSERT_EQ(objects(), 1);
    EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_AREA, 0), 50.0);
    EXPECT_EQ(RecordedText(), statement("VtBlbFromAoi(0)"));
}

TEST_F(CountEngine, AoiToObjectWithoutAnAoiDoesNothing)
{
    openSquare();
    e->objectsFromAoi(1);
    // No record and no recorded statement: a macro being recorded must not gain a step that did
    // nothing.
    EXPECT_EQ(record(), nullptr);
    EXPECT_EQ(RecordedText(), "");
}

// Many small objects switch the labels off on the first count: more than 50
// in range, fewer than 1000 pixels each of the sets' bounding rectangle.
TEST_F(CountEngine, LabelRuleSwitchesLabelsOffAboveFiftySmallObjects)
{
    struct Case {
        int objects;
        LONG outlineMode, labelMode;
        LONG expectedOutline, expectedLabel;
    };
    // The span of 200 x 200 is 40000 pixels: 784 per object for 51 objects and 800 for 50. Both
    // are under 1000, so only the object count separates the first two cases. Outline modes 1 and
    // 4 both change to 2 when the labels go.
    const Case cases[] = {
        {51, 1, 1, 2, 0}, {50, 1, 1, 1, 1}, {51, 4, 1, 2, 0}, {51, 3, 1, 3, 1}, // other outline modes keep their labels
        {51, 1, 0, 1, 0},                                                       // no labels to switch off
    };
    for (const Case& c : cases) {
        // Single pixels on a grid 8 apart inside a 200 x 200 span whose
        // corners hold two of them.
        const int n = c.objects;
        openImage(200, 200, IMC_GRAY, [n](int x, int y) {
            // The two opposite corners stretch the bounding rectangle to the full 200 x 200,
            // however few grid pixels are set.
            if ((x == 0 && y == 0) || (x == 199 && y == 199))
                return 200.0;
            if (x % 8 != 4 || y % 8 != 4)
                return 0.0;
            // Numbers the grid cells row by row, 25 to a row. The corners are two of the n
            // objects, so n - 2 cells are filled: for 51 that is 49, the whole first row and 24 of
            // the second. The offset of 4 keeps grid pixels from touching a corner.
            const int index = (y / 8) * 25 + x / 8;
            return index < n - 2 ? 200.0 : 0.0;
        });
        defaults().outlineMode = c.outlineMode;
        defaults().labelMode = c.labelMode;
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(), c.objects);
        EXPECT_EQ(record()->outlineMode, c.expectedOutline) << c.objects << " objects, outline " << c.outlineMode;
        EXPECT_EQ(record()->labelMode, c.expectedLabel) << c.objects << " objects, label " << c.labelMode;
    }
}

TEST_F(CountEngine, RangesCountIntoTheirOwnSetsWithTheirNumbers)
{
    openImage(40, 20, IMC_GRAY, boxes({{2, 2, 6, 6, 60}, {20, 5, 24, 9, 200}, {30, 5, 31, 6, 200}}));
    defaults().rangeCount = 2;
    defaults().ranges[0].low[0] = 50;
    defaults().ranges[0].high[0] = 70;
    defaults().ranges[1].low[0] = 128;
    defaults().ranges[1].high[0] = 255;
    // The range number is a measurement like the others and has to be enabled before the count. It
    // starts at 1, while the sets are indexed from 0, so set 0 reports 1 and set 1 reports 2.
    defaults().measEnabled[OPXBLB_M_SRANGE] = 1;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    EXPECT_EQ(record()->rangeCount, 2);
    ASSERT_EQ(objects(0), 1);
    ASSERT_EQ(objects(1), 2);
    EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_SRANGE, 0), 1.0);
    EXPECT_DOUBLE_EQ(measure(record()->sets[1], OPXBLB_M_SRANGE, 0), 2.0);
    // The total runs over the sets of both ranges: 1 + 2 = 3.
    EXPECT_EQ(e->countInRange(record(), OPXBLB_FLAG_OUT), 3);
}

TEST_F(CountEngine, BadRangeListsAreBounded)
{
    struct Case {
        LONG rangeCount;
        float low, high;
        LONG expectedRanges, expectedObjects;
    };
    const Case cases[] = {
        {0, 128, 255, 1, 1},    // an empty list counts one range
        {-5, 128, 255, 1, 1},   // and so does a negative count
        {99, 128, 255, 16, 1},  // at most 16 ranges
        {1, 300, 1000, 1, 0},   // above every 8-bit value
        {1, -1000, -500, 1, 0}, // below every value
        {1, 255, 128, 1, 0},    // reversed
    };
    for (const Case& c : cases) {
        openSquare();
        defaults().rangeCount = c.rangeCount;
        // Fills every entry and not just the first, so that the count of 99, cut down to 16, finds
        // valid bounds in each range it uses.
        for (auto& range : defaults().ranges) {
            range.low[0] = c.low;
            range.high[0] = c.high;
        }
        // Bounds that match nothing, or that are reversed, are not an error: the count answers 0
        // and leaves an empty set.
        ASSERT_EQ(e->countObjects(-1, -1), 0) << "range count " << c.rangeCount;
        ASSERT_NE(record(), nullptr);
        EXPECT_EQ(record()->rangeCount, c.expectedRanges);
        EXPECT_EQ(objects(0), c.expectedObjects) << c.low << ".." << c.high;
    }
}

TEST_F(CountEngine, DegenerateImagesCount)
{
    struct Case {
        int width, height;
    };
    for (const Case c : {Case {1, 1}, Case {2, 2}, Case {3, 1}, Case {1, 3}, Case {7, 5}}) {
        // Every pixel is in range, so the one object touches all four edges. It is counted because
        // cleanBorder is off in the defaults.
        openImage(c.width, c.height, IMC_GRAY, [](int, int) { return 200.0; });
        ASSERT_EQ(e->countObjects(-1, -1), 0) << c.width << " x " << c.height;
        ASSERT_EQ(objects(), 1);
        EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_AREA, 0), double(c.width * c.height));
    }
}

TEST_F(CountEngine, AColourImageWithoutAColourSelectionAnswersTwo)
{
    openImage(16, 16, IMC_RGB, boxes({{2, 2, 6, 6, 200}}));
    // Answer 2 stands apart from the -8 of an empty area: there are pixels, but no colour
    // selection to count them by. As with -8, no record is made.
    EXPECT_EQ(e->countObjects(-1, -1), 2);
    EXPECT_EQ(record(), nullptr);
    // With the automatic range the image itself is counted.
    defaults().autoRange = 1;
    defaults().brightObjects = 1;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    EXPECT_EQ(objects(), 1);
}

TEST_F(CountEngine, AColourSelectionCountsItsMaskRangeByRange)
{
    HMODULE seg = segmodule::load();
    ASSERT_NE(seg, nullptr);
    // Colour range i has the mask values 2i + 1 and 2i + 2.
    const CORIMG image = openImage(40, 20, IMC_RGB, boxes({{2, 2, 6, 6, 90}, {20, 5, 24, 9, 150}, {30, 2, 33, 5, 30}}));
    const CORIMG mask = CorImgCreate(40, 20, IMC_GRAY, 0);
    ASSERT_GE(mask, 0);
    // The 5 x 5 square at 20..24 is drawn as 15 pixels of value 3 and 10 of value 4. Both belong
    // to colour range 1, so they must join into one object of 25 pixels.
    enginetest::writePixels(mask, 40, 20, IMC_GRAY,
        boxes({{2, 2, 6, 6, 1}, {20, 5, 22, 9, 3}, {23, 5, 24, 9, 4}, {30, 2, 33, 5, 2}, {10, 12, 12, 14, 5}}));
    segmodule::setActiveMask(image, mask);
    defaults().rangeCount = 2;
    // Ends at x = 28, before the block of value 2 at 30..33. Without this AOI that block would be
    // a second object of the first range.
    ApplyRectAoi(view, RECT {0, 0, 28, 19});
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(0), 1) << "the square of 2 lies outside the colour image's AOI";
    ASSERT_EQ(objects(1), 1) << "3 and 4 are range 2; 5 (range 3) is not counted";
    EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_AREA, 0), 25.0);
    EXPECT_DOUBLE_EQ(measure(record()->sets[1], OPXBLB_M_AREA, 0), 25.0);
    // Measured on the colour image itself.
    EXPECT_DOUBLE_EQ(measure(record()->sets[1], OPXBLB_M_DENSITY, 0), 150.0);
    EXPECT_EQ(OpxAoiGetImageAoi(mask), nullptr) << "the mask's AOI is the count's only";
    EXPECT_EQ(e->recordOf(mask), nullptr);
    EXPECT_EQ(e->recordOf(image), record());
    // The selection is cleared while the mask still exists, then the mask is freed, and the module
    // goes last because clearActiveMask needs it.
    segmodule::clearActiveMask(image);
    CorImgFree(mask);
    FreeLibrary(seg);
}

TEST_F(CountEngine, FilteringAgainMarksTheRejectedObjects)
{
    openImage(40, 20, IMC_GRAY, boxes({{2, 2, 11, 11, 200}, {20, 5, 24, 9, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(e->countInRange(record(), OPXBLB_FLAG_OUT), 2);
    // Only objects of 50 pixels or more pass.
    record()->filterRange[OPXBLB_M_AREA][0] = 50;
    // The count ran with filterObjects off and rejected nothing. Changing the record's range has
    // no effect by itself; this call applies it to the objects already counted.
    e->filterAgain(record());
    // Filtering only flags objects, it doesn't remove them: both are still in the set, and the
    // 25-pixel one drops out of the total that leaves out rejected objects.
    EXPECT_EQ(e->countInRange(record(), 0), 2);
    EXPECT_EQ(e->countInRange(record(), OPXBLB_FLAG_OUT), 1);
    EXPECT_NE(flags(record()->sets[0], 1) & OPXBLB_FLAG_FILTERED, 0);
}

TEST_F(CountEngine, MeasuringAgainMeasuresWhatIsEnabledNow)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // Set in the record and not in the defaults, because this image has been counted and measures
    // by its own options. measureAgain takes no argument and works on the active image. The
    // expected width is 29 - 20 + 1 = 10.
    record()->measEnabled[OPXBLB_M_BOXX] = 1;
    e->measureAgain();
    EXPECT_DOUBLE_EQ(measure(record()->sets[0], OPXBLB_M_BOXX, 0), 10.0);
}

TEST_F(CountEngine, TheMaskWindowHoldsTheObjectsKeptByTheFilter)
{
    openImage(40, 20, IMC_GRAY, boxes({{2, 2, 11, 11, 200}, {20, 5, 24, 9, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    record()->filterRange[OPXBLB_M_AREA][0] = 50;
    e->filterAgain(record());
    ResetStatementBuffer();
    HWND maskWindow = e->createObjectMask();
    ASSERT_NE(maskWindow, nullptr);
    EXPECT_EQ(RecordedText(), statement("VtBlbCreateMask()"));
    // The engine hands back a window, so the frame is asked for the image it shows.
    const CORIMG mask = static_cast<CORIMG>(
        SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(maskWindow)));
    ASSERT_GE(mask, 0);
    LONG type = -1;
    CorImgControl(mask, COR_CTL_TYPE, 0, 0, &type);
    EXPECT_EQ(type, IMC_GRAY);
    CORAREA area = CorImgOpenArea(mask, COR_ACCESS_READ, nullptr);
    ASSERT_NE(area, nullptr);
    int set = 0;
    for (int y = 0; y < 20; ++y) {
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 40; ++x) {
            const bool big = x >= 2 && x <= 11 && y >= 2 && y <= 11;
            EXPECT_EQ(row[x], big ? 255 : 0) << x << "," << y;
            // Counts the pixels set in the mask: the 10 x 10 square gives 100. The rejected 5 x 5
            // square must be 0 like the background.
            set += row[x] == 255;
        }
    }
    CorImgCloseArea(area);
    EXPECT_EQ(set, 100);
    LONG modified = 0;
    CorImgControl(mask, COR_CTL_MODIFIED, 0, 0, &modified);
    // The test opens the mask for reading only, so the modified mark comes from the engine's own
    // drawing.
    EXPECT_NE(modified, 0);
}

TEST_F(CountEngine, HitTestFindsTheObjectUnderAWindowPoint)
{
    openImage(40, 20, IMC_GRAY, boxes({{2, 2, 6, 6, 60}, {20, 5, 24, 9, 200}}));
    defaults().rangeCount = 2;
    defaults().ranges[0].low[0] = 50;
    defaults().ranges[0].high[0] = 70;
    defaults().ranges[1].low[0] = 128;
    defaults().ranges[1].high[0] = 255;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // Takes a point in image coordinates and has the frame convert it in place, because the hit
    // test expects window coordinates. Passing the image point directly would tie the test to the
    // window's zoom and scroll.
    const auto hit = [&](LONG x, LONG y, LONG* range) {
        POINT p {x, y};
        PointListRequest r {view, &p, &p, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
        return e->hitTestObjects(view, p.x, p.y, range);
    };
    LONG range = -1;
    // The answer is the object's index within its own set, and the range comes back separately.
    // Both squares are object 0, so only the range tells them apart.
    EXPECT_EQ(hit(22, 7, &range), 0);
    EXPECT_EQ(range, 1);
    range = -1;
    EXPECT_EQ(hit(4, 4, &range), 0);
    EXPECT_EQ(range, 0);
    // A point on the background gives a negative answer, since 0 is a valid object.
    EXPECT_LT(hit(15, 15, &range), 0);
}

TEST_F(CountEngine, CountingPostsTheCountChangedNotice)
{
    // Static because the client procedure is a plain function and can't capture a local. It
    // outlives the test body, hence the clear before use.
    static std::vector<int16_t> codes;
    codes.clear();
    struct Client {
        static int WINAPI proc(HWND, int, int, UINT event, WPARAM wParam, LPARAM lParam)
        {
            if (event == TE_RELAY_A && wParam == REQ_NOTIFY_2012 && lParam)
                codes.push_back(*reinterpret_cast<const int16_t*>(lParam));
            return 0;
        }
    };
    ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &Client::proc};
    const LRESULT slot
        = SendMessage(frame, MSG_APP_REQUEST, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&registration));
    ASSERT_GE(slot, 0);
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // The notice is posted, not sent, so it arrives only once the pending messages have been
    // pumped.
    vtsys::harness::pumpPending();
    // Exactly one notice is expected, carrying the tag under which the record is attached to the
    // image.
    EXPECT_EQ(codes, std::vector<int16_t> {BLOB_STATE_TAG});
    // The client list belongs to the frame, so the entry is taken out before the test ends and
    // later events don't reach this procedure.
    SendMessage(frame, MSG_APP_REQUEST, REQ_UNREGISTER_CLIENT, slot);
}

TEST_F(CountEngine, EditingAFilterRangeAsksFirstOverManyVisibleObjects)
{
    // 600 single pixels, every one in view.
    openImage(100, 100, IMC_GRAY, [](int x, int y) { return x % 4 == 1 && y % 4 == 1 && y < 96 ? 200.0 : 0.0; });
    // The rule sets 25 columns (1, 5, ... 97) by 24 rows (1, 5, ... 93), which makes the 600 that
    // the message must name.
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(), 600);
    HWND owner
        = CreateWindowEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // Answers the question with Cancel, so the edit has to stop before its dialog and leave the
    // pair as it was.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDCANCEL; });
    float pair[2] = {3.0f, 7.0f};
    EXPECT_EQ(e->editFilterRangeOnImage(owner, OPXBLB_M_AREA, pair), 0);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    const auto& asked = vtsys::harness::shownMessageBoxes().front();
    // rfind with position 0 matches only at the start of the text, so the wording after the first
    // sentence is left open.
    EXPECT_EQ(asked.text.rfind("600 個のｵﾌﾞｼﾞｪｸﾄが検出されました。", 0), 0u) << asked.text;
    EXPECT_EQ(asked.caption, "測定ﾚﾝｼﾞを編集します");
    EXPECT_EQ(asked.type & 0x0F, UINT(MB_OKCANCEL));
    EXPECT_EQ(pair[0], 3.0f);
    EXPECT_EQ(pair[1], 7.0f);
    EXPECT_FALSE(e->tool().previewPainting);
    EXPECT_TRUE(IsWindowVisible(owner));
    DestroyWindow(owner);
}

TEST_F(CountEngine, EditingAFilterRangeHidesItsOwnerWhileTheDialogRuns)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    HWND owner
        = CreateWindowEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // Static because the responder is a lambda without captures. Both are set again below, so a
    // repeated run doesn't see old values.
    static bool hiddenMeanwhile = false;
    static HWND watched = nullptr;
    hiddenMeanwhile = false;
    watched = owner;
    vtsys::harness::setDialogResponder([](HWND dialog) {
        // Read while the dialog is up, the one moment at which the owner should be hidden. Ending
        // the dialog with Cancel then lets the edit return and show the owner again.
        hiddenMeanwhile = !IsWindowVisible(watched);
        EndDialog(dialog, IDCANCEL);
    });
    float pair[2] = {3.0f, 7.0f};
    EXPECT_EQ(e->editFilterRangeOnImage(owner, OPXBLB_M_AREA, pair), 0) << "cancelled";
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_EQ(pair[0], 3.0f);
    EXPECT_EQ(pair[1], 7.0f);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty()) << "one object asks nothing";
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(IsWindowVisible(owner));
    EXPECT_FALSE(e->tool().previewPainting);
    DestroyWindow(owner);
}

TEST_F(CountEngine, EditingAFilterRangeNeedsACount)
{
    openSquare();
    float pair[2] = {3.0f, 7.0f};
    // The image has no record yet, so there is nothing to edit. The answer is the same 0 that a
    // cancelled edit gives, and no question is asked.
    EXPECT_EQ(e->editFilterRangeOnImage(frame, OPXBLB_M_AREA, pair), 0);
    EXPECT_EQ(e->editFilterRangeOnImage(frame, 56, pair), 0);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

TEST_F(CountEngine, ManyOnePixelObjectsAreCountedWithinTheLibrary)
{
    // A checkerboard of 1000 x 1000: half a million 4-connected objects.
    openImage(1000, 1000, IMC_GRAY, [](int x, int y) { return (x + y) % 2 ? 200.0 : 0.0; });
    // Leaves the area as the only measurement, which keeps the work per object small. A skeleton
    // measurement would also make the count 8-connected and join the whole board into one object.
    std::memset(defaults().measEnabled, 0, sizeof defaults().measEnabled);
    defaults().measEnabled[OPXBLB_M_AREA] = 1;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    EXPECT_EQ(objects(), 500000);
    // 500000 objects on a million pixels leave about 2 pixels each, far past both limits of the
    // label rule.
    EXPECT_EQ(record()->labelMode, 0) << "far too many labels";
}

} // namespace

namespace {

// Ten million objects (a 4473 x 4473 checkerboard): the count stays within
// the library's memory.  Long: run it with --gtest_also_run_disabled_tests.
TEST_F(CountTool, DISABLED_TenMillionOnePixelObjects)
{
    openImage(4473, 4473, IMC_GRAY, [](int x, int y) { return (x + y) % 2 ? 200.0 : 0.0; });
    std::memset(defaults().measEnabled, 0, sizeof defaults().measEnabled);
    defaults().measEnabled[OPXBLB_M_AREA] = 1;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    // 4473 is odd, so the board has one more even square than odd ones. The corner (0, 0) is even
    // and dark, and the integer division rounds the right way: 20007729 / 2 = 10003864.
    EXPECT_EQ(objects(), 4473 * 4473 / 2);
    EXPECT_EQ(e->countInRange(record(), OPXBLB_FLAG_OUT), 4473 * 4473 / 2);
}

} // namespace
