// The class tables of masks and previews and the painting of a preview
// row: which classes a record's previewRange lets count (every class, the
// current one only, none), the first grey class holding a value, the last
// matching colour class, and what a paint writes for pixels of a class and
// of none.  Expected values are worked out by hand from the class ranges.
#include "segrows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace seg;

struct Bounds {
    float low, high;
};

// An 8-bit record of the classes (the same bounds in every channel, all
// defined), at levels of width 1 from 0.
CSegProp recordOf(int type, const std::vector<Bounds>& classes, int previewRange, int currentClass)
{
    CSegProp p {};
    p.imageType = type;
    p.levelWidth = 1.0;
    p.levelOrigin = 0.0;
    p.previewRange = previewRange;
    p.classCount = int(classes.size());
    p.currentClass = currentClass;
    for (size_t k = 0; k < classes.size(); ++k) {
        for (int ch = 0; ch < 3; ++ch) {
            p.classes[k].low[ch] = classes[k].low;
            p.classes[k].high[ch] = classes[k].high;
        }
        p.classes[k].defined = 1;
    }
    return p;
}

// Classes 0..50, 60..100 (overlapping class 2 at 90..100) and 90..200.
const std::vector<Bounds> kThree = {{0, 50}, {60, 100}, {90, 200}};

struct RangeCase {
    const char* what;
    int previewRange, currentClass;
    // The class of the samples 30, 80, 95, 150 and 250; -1 none.
    std::array<int, 5> grey;
    // The last matching colour class of the same grey colours.
    std::array<int, 5> colour;
};

const RangeCase kRanges[] = {
    // The first grey class holding 95 is class 1, the last colour class 2.
    {"every class", SEG_RANGE_ALL, 0, {0, 1, 1, 2, -1}, {0, 1, 2, 2, -1}},
    {"the current class only (1)", SEG_RANGE_CURRENT, 1, {-1, 1, 1, -1, -1}, {-1, 1, 1, -1, -1}},
    {"the current class only (2)", SEG_RANGE_CURRENT, 2, {-1, -1, 2, 2, -1}, {-1, -1, 2, 2, -1}},
    {"no class", SEG_RANGE_NONE, 0, {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}},
};
const int kSamples[5] = {30, 80, 95, 150, 250};

TEST(SegRows, GreyClassesFollowThePreviewRange)
{
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.what);
        GreyClasses classes;
        BuildGreyClasses(recordOf(IMC_GRAY, kThree, c.previewRange, c.currentClass), classes);
        ASSERT_EQ(classes.table.size(), 256u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(classes.table[size_t(kSamples[i])], c.grey[size_t(i)]) << "sample " << kSamples[i];
        // Floating point samples by the ranges, the same classes.
        BuildGreyClasses(recordOf(IMC_FLOAT, kThree, c.previewRange, c.currentClass), classes);
        EXPECT_TRUE(classes.table.empty());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(classes.classOf(kSamples[i] + 0.25), c.grey[size_t(i)]) << "sample " << kSamples[i] + 0.25;
    }
}

TEST(SegRows, ColourClassesFollowThePreviewRange)
{
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.what);
        ColourClasses classes;
        const bool any = BuildColourClasses(recordOf(IMC_RGB, kThree, c.previewRange, c.currentClass), classes);
        EXPECT_EQ(any, c.previewRange != SEG_RANGE_NONE);
        for (int i = 0; i < 5; ++i) {
            const int v = kSamples[i];
            EXPECT_EQ(ColourClasses::lastClass(classes.matches(v, v, v)), c.colour[size_t(i)]) << "grey colour " << v;
        }
    }
}

// A pixel of a painted class takes its colour, one of a class that is not
// painted keeps its own, one of no class takes the colour of none only
// where that is painted; grey and colour rows alike.
TEST(SegRows, PaintWritesTheColoursOfPaintedClassesOnly)
{
    Paint<uint8_t> paint;
    paint.selected[0] = {10, 20, 30};
    paint.writeSelected[0] = true;
    paint.selected[1] = {40, 50, 60};
    paint.writeSelected[1] = false;
    paint.selected[2] = {70, 80, 90};
    paint.writeSelected[2] = true;
    paint.unselected = {1, 2, 3};
    const CSegProp grey = recordOf(IMC_GRAY, kThree, SEG_RANGE_ALL, 0);
    GreyClasses greyClasses;
    BuildGreyClasses(grey, greyClasses);
    ColourClasses colourClasses;
    ASSERT_TRUE(BuildColourClasses(recordOf(IMC_RGB, kThree, SEG_RANGE_ALL, 0), colourClasses));
    // Samples 30 (class 0), 80 (class 1), 150 (class 2) and 250 (none).
    const uint8_t greyIn[4] = {30, 80, 150, 250};
    const uint8_t colourIn[12] = {30, 30, 30, 80, 80, 80, 150, 150, 150, 250, 250, 250};
    for (const bool unselected : {true, false}) {
        SCOPED_TRACE(unselected ? "no class painted" : "no class left");
        paint.writeUnselected = unselected;
        const std::vector<uint8_t> expected = {10, 20, 30, 99, 99, 99, 70, 80, 90, uint8_t(unselected ? 1 : 99),
            uint8_t(unselected ? 2 : 99), uint8_t(unselected ? 3 : 99)};
        std::vector<uint8_t> out(12, 99);
        GreyPaintRow(greyClasses, greyIn, out.data(), 0, 4, paint);
        EXPECT_EQ(out, expected) << "grey row";
        out.assign(12, 99);
        ColourPaintRow(colourClasses, colourIn, 0, out.data(), 0, 4, paint);
        EXPECT_EQ(out, expected) << "colour row";
    }
    // Only [first, end) is painted.
    std::vector<uint8_t> out(12, 99);
    paint.writeUnselected = true;
    GreyPaintRow(greyClasses, greyIn, out.data(), 3, 4, paint);
    EXPECT_EQ(out, (std::vector<uint8_t> {99, 99, 99, 99, 99, 99, 99, 99, 99, 1, 2, 3}));
}

} // namespace
