// Calibration value library: objects, attributes, attachment and values.
#include "opxcal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Owns an 8 by 4 image for the length of a test. The destructor frees it even when a failed ASSERT
// leaves the test early.
struct Image {
    CORIMG handle;
    explicit Image(int type = IMC_GRAY)
        : handle(CorImgCreate(8, 4, type, 0))
    {
    }
    ~Image() { CorImgFree(handle); }
};

double spatialValue(OPXCAL cal, int code, int axis)
{
    // Starts at a value that no test here expects, so a read that fails without writing also shows
    // up in the caller's comparison.
    double v = -1;
    EXPECT_EQ(OpxCalSpatialAttr(cal, code, axis, 0, &v), 0);
    return v;
}

} // namespace

TEST(OpxCalSpatial, CreateGivesDistinctNonZeroHandlesAndFreeOnce)
{
    OPXCAL a = OpxCalCreateSpatial();
    OPXCAL b = OpxCalCreateSpatial();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(OpxCalFreeSpatial(a), 0);
    // The first free erased the entry, so the same handle no longer finds anything.
    EXPECT_EQ(OpxCalFreeSpatial(a), OPXCAL_ERR_BAD_HANDLE);
    double v = 0;
    EXPECT_EQ(OpxCalSpatialAttr(a, OPXCAL_SP_PIXEL_SIZE, 0, 0, &v), OPXCAL_ERR_BAD_HANDLE);
    // A spatial handle is not an intensity handle.
    EXPECT_EQ(OpxCalFreeIntensity(b), OPXCAL_ERR_BAD_HANDLE);
    // The refused call above must not have erased the object, so freeing it as its own kind still
    // works.
    EXPECT_EQ(OpxCalFreeSpatial(b), 0);
    // A null handle is reported as bad, not quietly accepted as free() would.
    EXPECT_EQ(OpxCalFreeSpatial(nullptr), OPXCAL_ERR_BAD_HANDLE);
}

TEST(OpxCalSpatial, TextsAreKeptAndCutToTheirField)
{
    OPXCAL cal = OpxCalCreateSpatial();
    char text[OPXCAL_TEXT_SIZE];
    // Read before any set, so this checks the default unit.
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, text), 0);
    EXPECT_STREQ(text, "pixels");
    // The data parameter is a plain void pointer for reads and writes alike. Set codes only read
    // from it, which makes the cast on a literal acceptable.
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>("x40 objective")), 0);
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("um")), 0);
    // Axis 1 on purpose: texts belong to the whole calibration and give the same answer for either
    // axis.
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 1, 0, text), 0);
    EXPECT_STREQ(text, "x40 objective");
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, text), 0);
    EXPECT_STREQ(text, "um");

    // 126 ASCII bytes then a two-byte character: the character does not fit
    // into 127 bytes and is left out whole.
    std::string longName(126, 'n');
    // Makes 132 bytes. The cut at 127 would fall on the second byte of the character, so
    // writtenText steps back to 126. The escape ends before the t because t is not a hex digit.
    longName += "\xC3\xA9tail";
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, longName.data()), 0);
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, text), 0);
    EXPECT_EQ(std::string(text), std::string(126, 'n'));
    OpxCalFreeSpatial(cal);
}

TEST(OpxCalSpatial, ScaleAndPixelSizeAreReciprocalPerAxis)
{
    OPXCAL cal = OpxCalCreateSpatial();
    // Axis 0 is set by size and axis 1 by scale, which exercises both setters and shows that the
    // axes are independent. All the numbers are exact in binary.
    double size = 0.25;
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size), 0);
    double ppu = 8;
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, 0, &ppu), 0);
    EXPECT_DOUBLE_EQ(spatialValue(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 4.0);
    EXPECT_DOUBLE_EQ(spatialValue(cal, OPXCAL_SP_PIXEL_SIZE, 0), 0.25);
    EXPECT_DOUBLE_EQ(spatialValue(cal, OPXCAL_SP_PIXEL_SIZE, 1), 0.125);

    // Values that have no reciprocal are refused and change nothing.
    for (double bad : {0.0, -1.0, double(INFINITY), double(NAN)}) {
        // Zero and -1 fail the test for a positive value; infinity and NaN fail the test for a
        // finite one.
        EXPECT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &bad), OPXCAL_ERR_BAD_ARGUMENT) << bad;
        EXPECT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 0, 0, &bad), OPXCAL_ERR_BAD_ARGUMENT) << bad;
    }
    // Still the scale from the first set, after all the refused calls on this axis.
    EXPECT_DOUBLE_EQ(spatialValue(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 4.0);

    double origin = 10, angle = 30;
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ORIGIN, 0, 0, &origin), 0);
    ASSERT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ANGLE, 0, 0, &angle), 0);
    EXPECT_DOUBLE_EQ(spatialValue(cal, OPXCAL_SP_ORIGIN, 0), 10.0);
    // Only axis 0 was given an origin, so axis 1 must still have its default.
    EXPECT_DOUBLE_EQ(spatialValue(cal, OPXCAL_SP_ORIGIN, 1), 0.0);
    // Set through axis 0 and read through axis 1: there is one angle for both.
    EXPECT_DOUBLE_EQ(spatialValue(cal, OPXCAL_SP_ANGLE, 1), 30.0);

    const LONG points[] = {14, 16};
    double out[2];
    ASSERT_EQ(OpxCalToCalibrated(cal, points, 1, out), 0);
    EXPECT_DOUBLE_EQ(out[0], 1.0); // (14 - 10) / 4
    EXPECT_DOUBLE_EQ(out[1], 2.0); // 16 / 8

    double v = 1;
    // The value is valid and the axis in range, so only the code can be the reason for the
    // refusal.
    EXPECT_EQ(OpxCalSpatialAttr(cal, 12, 0, 0, &v), OPXCAL_ERR_BAD_CODE);
    EXPECT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 2, 0, &v), OPXCAL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, nullptr), OPXCAL_ERR_BAD_ARGUMENT);
    OpxCalFreeSpatial(cal);
}

TEST(OpxCalAttach, OneCalibrationOnSeveralImagesReplaceAndDetach)
{
    Image a, b;
    OPXCAL cal = OpxCalCreateSpatial();
    OPXCAL other = OpxCalCreateSpatial();
    // A new image has no block under the tag, which reads as no calibration.
    EXPECT_EQ(OpxCalGetSpatial(a.handle), nullptr);
    ASSERT_EQ(OpxCalSetSpatial(a.handle, cal), 0);
    // Both images store the same id; attaching neither copies the calibration nor takes it away
    // from the first image.
    ASSERT_EQ(OpxCalSetSpatial(b.handle, cal), 0);
    EXPECT_EQ(OpxCalGetSpatial(a.handle), cal);
    EXPECT_EQ(OpxCalGetSpatial(b.handle), cal);
    // The two kinds use separate tags, so a spatial calibration does not appear as an intensity
    // one.
    EXPECT_EQ(OpxCalGetIntensity(a.handle), nullptr);

    // Attaching again overwrites the id in this image's block. The earlier calibration stays
    // alive, and the other image still refers to it.
    ASSERT_EQ(OpxCalSetSpatial(a.handle, other), 0);
    EXPECT_EQ(OpxCalGetSpatial(a.handle), other);
    ASSERT_EQ(OpxCalSetSpatial(a.handle, nullptr), 0);
    EXPECT_EQ(OpxCalGetSpatial(a.handle), nullptr);
    EXPECT_EQ(OpxCalSetSpatial(a.handle, nullptr), 0); // detaching twice is fine

    // The image holds an id that must never reach a file.
    EXPECT_EQ(CorImgIsProcessLocalTag(b.handle, OPXCAL_TAG_SPATIAL, -1), 1);

    // Freeing does not detach, but a freed calibration reads as none.
    OpxCalFreeSpatial(cal);
    // The block with the id is still on the image, but the store no longer has an entry for it.
    EXPECT_EQ(OpxCalGetSpatial(b.handle), nullptr);
    OpxCalFreeSpatial(other);
}

TEST(OpxCalAttach, RefusesBadImagesAndWrongKinds)
{
    Image a;
    OPXCAL spatial = OpxCalCreateSpatial();
    OPXCAL intensity = OpxCalCreateIntensity();
    EXPECT_EQ(OpxCalSetSpatial(-1, spatial), OPXCAL_ERR_BAD_IMAGE);
    // A handle that is not negative but belongs to no image passes the sign test, so the refusal
    // has to come from the query to the image core.
    EXPECT_EQ(OpxCalSetSpatial(a.handle + 1000, spatial), OPXCAL_ERR_BAD_IMAGE);
    // Both handles are live, so these two calls fail on the kind alone.
    EXPECT_EQ(OpxCalSetSpatial(a.handle, intensity), OPXCAL_ERR_BAD_HANDLE);
    EXPECT_EQ(OpxCalSetIntensity(a.handle, spatial), OPXCAL_ERR_BAD_HANDLE);
    ASSERT_EQ(OpxCalSetIntensity(a.handle, intensity), 0);
    EXPECT_EQ(OpxCalGetIntensity(a.handle), intensity);
    // Also shows that the refused spatial call above left nothing on the image.
    EXPECT_EQ(OpxCalGetSpatial(a.handle), nullptr);
    EXPECT_EQ(OpxCalGetIntensity(-5), nullptr);
    OpxCalFreeSpatial(spatial);
    OpxCalFreeIntensity(intensity);
}

TEST(OpxCalIntensity, AttributesRoundTrip)
{
    OPXCAL cal = OpxCalCreateIntensity();
    ASSERT_NE(cal, nullptr);
    char text[OPXCAL_TEXT_SIZE];
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_NAME, 0, 0, const_cast<char*>("OD step tablet")), 0);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_NAME, 0, 0, text), 0);
    EXPECT_STREQ(text, "OD step tablet");
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_UNIT, 0, 0, const_cast<char*>("OD")), 0);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_UNIT, 0, 0, text), 0);
    EXPECT_STREQ(text, "OD");

    // Integer set codes take p1; reads are 16-bit.
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, 1, 0, nullptr), 0);
    // The 1 in p2 has no effect, since setFromP1 is not given p2.
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_CLASS, IMC_GRAY12, 1, nullptr), 0);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_FIT, 2, 0, nullptr), 0);
    // Starts at -1 so that a read which writes nothing cannot pass for the expected 1.
    SHORT s = -1;
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_TYPE, 0, 0, &s), 0);
    EXPECT_EQ(s, 1);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_CLASS, 0, 0, &s), 0);
    EXPECT_EQ(s, IMC_GRAY12);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_FIT, 0, 0, &s), 0);
    EXPECT_EQ(s, 2);
    // One above the highest type. The null data does not matter because the value comes in p1.
    EXPECT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, 3, 0, nullptr), OPXCAL_ERR_BAD_ARGUMENT);

    const double points[] = {0, 1, 100, 3};
    // p1 counts points, not doubles: four numbers make the two points (0, 1) and (100, 3).
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, 2, 0, const_cast<double*>(points)), 0);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_POINT_COUNT, 0, 0, &s), 0);
    EXPECT_EQ(s, 2);
    double v = 0;
    // p1 of 1 asks for the output and p2 of 1 for the second point, hence 3.
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_POINT, 1, 1, &v), 0);
    EXPECT_DOUBLE_EQ(v, 3.0);
    // With two points the last valid index is 1.
    EXPECT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_POINT, 0, 2, &v), OPXCAL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(OpxCalIntensityAttr(cal, 8, 0, 0, &v), OPXCAL_ERR_BAD_CODE);
    OpxCalFreeIntensity(cal);
}

TEST(OpxCalIntensity, ConvertsThroughCurveDensityAndTable)
{
    OPXCAL cal = OpxCalCreateIntensity();
    // No points: the identity.
    double in[] = {0, 10, 255};
    double out[3];
    // A new calibration is of type 0 with no points and no fit, so values come back unchanged.
    ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, in, 3, out), 0);
    EXPECT_DOUBLE_EQ(out[1], 10.0);

    // A two-point curve: linear, continued beyond its ends.
    const double points[] = {0, 100, 255, 355};
    // The line has slope 1 and an offset of 100, so 10 gives 110.
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, 2, 0, const_cast<double*>(points)), 0);
    ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, in, 3, out), 0);
    EXPECT_DOUBLE_EQ(out[0], 100.0);
    EXPECT_DOUBLE_EQ(out[1], 110.0);
    double lo = 0, hi = 0;
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_OUT_LOW, 0, 0, &lo), 0);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_OUT_HIGH, 0, 0, &hi), 0);
    // The input range is still the default 0 to 255, and a rising line has its extremes at the two
    // ends.
    EXPECT_DOUBLE_EQ(lo, 100.0);
    EXPECT_DOUBLE_EQ(hi, 355.0);

    // A row of 8-bit pixels gives floats.
    const BYTE row[] = {0, 51, 255};
    float f[3];
    // An 8-bit row goes through the 256-entry table: level 51 gives 51 + 100.
    ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_ROW + IMC_GRAY, row, 3, f), 0);
    EXPECT_FLOAT_EQ(f[1], 151.0f);

    // Standard optical density: incident light 255 gives 0, a tenth gives 1.
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, 1, 0, nullptr), 0);
    double od[] = {255, 25.5};
    // Converts in place. With the default black of 0 and incident of 255 the results are log10(255
    // / 255) = 0 and log10(255 / 25.5) = 1.
    ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, od, 2, od), 0);
    EXPECT_NEAR(od[0], 0.0, 1e-12);
    EXPECT_NEAR(od[1], 1.0, 1e-12);

    // A response table spread over the input range.
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, 2, 0, nullptr), 0);
    const double table[] = {0, 10, 40};
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TABLE, 3, 0, const_cast<double*>(table)), 0);
    double t[] = {0, 63.75, 127.5, 300};
    // The three entries sit at inputs 0, 127.5 and 255, so 63.75 is halfway between 0 and 10, and
    // 300 lies past the end.
    ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, t, 4, t), 0);
    EXPECT_DOUBLE_EQ(t[1], 5.0);
    EXPECT_DOUBLE_EQ(t[2], 10.0);
    EXPECT_DOUBLE_EQ(t[3], 40.0); // held at the end of the table

    EXPECT_EQ(OpxCalConvert(cal, 7, t, 1, t), OPXCAL_ERR_BAD_ARGUMENT);
    OpxCalFreeIntensity(cal);
    // The arguments are the same valid ones as before, so only the freed handle can cause the
    // error.
    EXPECT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, t, 1, t), OPXCAL_ERR_BAD_HANDLE);
}

// The sample table (code 22) holds exactly the number of samples (code 20)
// for every type: a caller sizes its buffer by that number.  A curve is
// sampled evenly over the input range; a response table of another length
// is resampled, never written past the buffer.
TEST(OpxCalIntensity, SampleTableHoldsTheNumberOfSamples)
{
    struct Case {
        const char* what;
        int type;
        int samples;
        std::vector<double> table;                    // a response table set first (type 2)
        std::vector<std::pair<int, double>> expected; // sample index, value
    };
    // Expected values: the curve at low + (high - low) * i / (n - 1) over
    // the input range 0..255; for the density, log10(255 / x).
    const Case cases[] = {
        {"curve through (0, 0) and (255, 1)", 0, 256, {}, {{0, 0.0}, {51, 0.2}, {255, 1.0}}},
        {"curve with 4 samples", 0, 4, {}, {{1, 1.0 / 3.0}, {2, 2.0 / 3.0}, {3, 1.0}}},
        {"optical density, 256 samples", 1, 256, {}, {{255, 0.0}, {51, 0.69897000433601886}, {17, 1.1760912590556813}}},
        {"response table of the same length", 2, 4, {0, 10, 40, 100}, {{1, 10.0}, {2, 40.0}, {3, 100.0}}},
        {"response table of 7 values, 4 samples", 2, 4, {0, 1, 2, 3, 4, 5, 6}, {{1, 2.0}, {2, 4.0}, {3, 6.0}}},
    };
    for (const Case& c : cases) {
        // Adds the case's description to any failure below, since all cases share the same
        // assertions.
        SCOPED_TRACE(c.what);
        OPXCAL cal = OpxCalCreateIntensity();
        ASSERT_NE(cal, nullptr);
        // The line out = in / 255 serves the type 0 cases: 51 gives 0.2. The density and table
        // cases carry the same points, which their types ignore.
        const double points[] = {0, 0, 255, 1};
        ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, 2, 0, const_cast<double*>(points)), 0);
        if (!c.table.empty()) {
            ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TABLE, static_cast<LONG>(c.table.size()), 0,
                          const_cast<double*>(c.table.data())),
                0);
        }
        // Set after the points and the table. The order does not matter, because the stored values
        // are combined only when a mapper is built.
        ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, c.type, 0, nullptr), 0);
        ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_SAMPLE_COUNT, c.samples, 0, nullptr), 0);
        SHORT n = 0;
        ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SAMPLE_COUNT, 0, 0, &n), 0);
        ASSERT_EQ(n, c.samples);
        // A guard past the buffer the caller sized by the count.
        const double guard = -12345.0;
        // Eight guard slots follow the samples. Copying the 7-value table whole into the 4-sample
        // buffer would overwrite three of them.
        std::vector<double> buffer(static_cast<size_t>(n) + 8, guard);
        ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_TABLE, 0, 0, buffer.data()), 0);
        for (size_t i = static_cast<size_t>(n); i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], guard) << "written past the samples at " << i;
        // For 7 values and 4 samples the inputs 0, 85, 170 and 255 fall on table positions 0, 2, 4
        // and 6, so the resampled numbers are exact entries.
        for (const auto& [i, v] : c.expected)
            EXPECT_NEAR(buffer[static_cast<size_t>(i)], v, 1e-9) << "sample " << i;
        OpxCalFreeIntensity(cal);
    }
}

// A row of deep pixels gives, sample by sample, the calibrated value of
// its level in single precision, whether the row is short (converted
// sample by sample) or long (through the table of every level).
TEST(OpxCalIntensity, DeepRowsGiveTheValueOfEachLevel)
{
    OPXCAL cal = OpxCalCreateIntensity();
    ASSERT_NE(cal, nullptr);
    // Stretches the input range over all 16-bit levels. At the default of 255 nearly every level
    // would be held at the last table entry and the comparison would show little.
    double high = 65535;
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_HIGH, 0, 0, &high), 0);
    std::vector<double> table(4096);
    // 4096 entries over 65536 levels put most levels between two entries, so interpolation is
    // tested too. The uneven last term keeps neighbouring steps from being alike.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = std::sqrt(static_cast<double>(i)) + 0.001 * static_cast<double>(i % 13);
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TABLE, 4096, 0, table.data()), 0);
    // The table comes first, then the density, where level 0 gives the held value 6 and levels
    // above 255 give negative results.
    for (int type : {2, 1}) {
        ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, type, 0, nullptr), 0);
        for (int pixelType : {IMC_GRAY16, IMC_GRAY12, IMC_RGB48}) {
            const size_t levels = pixelType == IMC_GRAY12 ? 4096 : 65536;
            const size_t per = pixelType == IMC_RGB48 ? 3 : 1;
            // 7 and 1000 pixels stay below a quarter of the levels for all three pixel types, even
            // with three samples per pixel, and 70000 is above it. Both ways through
            // mapDeepSamples are therefore taken.
            for (size_t count : {size_t(7), size_t(1000), size_t(70000)}) {
                SCOPED_TRACE(std::to_string(type) + " " + std::to_string(pixelType) + " " + std::to_string(count));
                std::vector<WORD> row(count * per);
                // An odd factor visits every level once before repeating when the number of levels
                // is a power of two, so the longest rows cover all of them.
                for (size_t i = 0; i < row.size(); ++i)
                    row[i] = static_cast<WORD>((i * 7919 + 13) % levels);
                std::vector<float> out(row.size(), -1.0f);
                // The count is in pixels here, while the conversion of doubles below counts single
                // samples.
                ASSERT_EQ(OpxCalConvert(
                              cal, OPXCAL_CONVERT_ROW + pixelType, row.data(), static_cast<LONG>(count), out.data()),
                    0);
                std::vector<double> in(row.begin(), row.end());
                std::vector<double> want(in.size());
                // Doubles go straight through the mapper without a table, which makes them the
                // reference for both row paths.
                ASSERT_EQ(
                    OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, in.data(), static_cast<LONG>(in.size()), want.data()),
                    0);
                // Exact equality is right because both sides round the same double to a float.
                // ASSERT stops at the first mismatch instead of reporting thousands.
                for (size_t i = 0; i < row.size(); ++i)
                    ASSERT_EQ(out[i], static_cast<float>(want[i])) << "sample " << i << " level " << row[i];
            }
        }
    }
    OpxCalFreeIntensity(cal);
}
