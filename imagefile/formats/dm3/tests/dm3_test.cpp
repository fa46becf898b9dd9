// DigitalMicrograph 3 files made by the independent generator read by the
// library: pixels against the generator's own values for every accepted
// data type in both byte orders, sequences of images and of slices, the
// frame choice, display ranges from the document or from the data, the
// spatial calibration and its name, refused types and sizes, damaged
// files, targets and cancels left as they were, the open dialog's
// information, preview and multi-frame answers.
#include "dm3_support.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace dm3_reader_test {

using dm3_test::expected;
using dm3_test::frameCount;
using dm3_test::generate;
using dm3_test::Generated;
using dm3_test::imageSize;
using dm3_test::imageType;
using dm3_test::loadDm3;
using dm3_test::pixelsOf;
using format_test::calibrationOf;

// The largest finite single-precision number written as a double. It converts to float and back
// unchanged, so held values can be compared with EXPECT_EQ rather than a tolerance.
constexpr double kFloatMax = 3.4028234663852886e38;

// Gives a test its own directory and a mark among the image handles. A test writes files with
// make(), loads them with loadDm3() and frees what it got; alive() then tells whether a failed
// load or a query left an image behind.
class Dm3Reader : public testing::Test {
protected:
    void SetUp() override
    {
        format_test::mainWindow();
        // For a TEST_P the test's name holds a slash, as in
        // valuesOverTheTypesRangeLoadAsTheGeneratorWroteThem/code6_le, so freshDir is then given a
        // nested path.
        dir = format_test::freshDir(
            std::string("dm3_reader_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Taken last, so that an image made by the set-up itself is not counted by alive().
        mark = format_test::handleMark();
    }

    // Uses EXPECT because the ASSERT macros return void and cannot stand in a function that gives
    // a value. After a failure the test therefore goes on, with the generator's words already
    // reported. A name used twice in one test writes over the earlier file.
    Generated make(const std::string& name, const std::string& description)
    {
        Generated g = generate(dir, name, description);
        EXPECT_TRUE(g.ok) << g.output;
        return g;
    }

    // Images made since the test began that are still alive, `except` not
    // counted.
    int alive(LONG except = -1) const { return format_test::imagesAliveAfter(mark, except); }

    std::string dir;
    // The handle mark that alive() counts from; set once for each test in SetUp.
    LONG mark = 0;
};

TEST_F(Dm3Reader, unsigned16ImageLoadsAsOneGray16FrameWithTheDocumentsDisplayRange)
{
    const Generated g = make("u16.dm3",
        R"({"images": [{"dims": [1024, 1024], "type": 10, "data": "random:3"}],)"
        R"( "documents": [{"image": 0, "high": 40000.75, "low": 120.5}]})");
    // The default first 0 and count -2 ask for the whole file, which is what the tests without
    // explicit frame arguments rely on.
    const auto r = loadDm3(g.path);
    ASSERT_GE(r.result, 0) << r.words;
    EXPECT_EQ(imageType(r.result), IMC_GRAY16);
    EXPECT_EQ(frameCount(r.result), 1);
    EXPECT_EQ(imageSize(r.result), std::make_pair(1024, 1024));
    EXPECT_EQ(pixelsOf(r.result), g.values);
    const COR_DISPLAY_RANGE range = dm3_test::displayRange(r.result);
    // The limits are cut to whole numbers, not rounded: 120.5 gives 120 and 40000.75 gives 40000,
    // where rounding would have given 40001.
    EXPECT_EQ(range.low, 120); // truncated
    EXPECT_EQ(range.high, 40000);
    EXPECT_EQ(range.outHigh, 255);
    // Checked with ASSERT because back() on an empty vector is undefined. The last entries must be
    // this load's path and the very handle it returned.
    ASSERT_FALSE(format_test::heard().loadedPaths.empty());
    EXPECT_EQ(format_test::heard().loadedPaths.back(), g.path);
    EXPECT_EQ(format_test::heard().loadedImages.back(), r.result);
    // A successful load hands the image to the caller, so the test has to free it.
    CorImgFree(r.result);
}

TEST_F(Dm3Reader, imagesOfOneSizeBecomeFramesAndTheSequenceEndsAtTheFirstThatDiffers)
{
    struct Case {
        const char* third;
        LONG frames;
    };
    // The third image alone decides the outcome: with the same size it becomes frame 2, with 256
    // by 256 the sequence stops after two frames and the load still succeeds.
    for (const Case c : {Case {"[512, 512]", 3}, Case {"[256, 256]", 2}}) {
        SCOPED_TRACE(c.third);
        const Generated g = make("three.dm3",
            std::string(R"({"images": [{"dims": [512, 512], "type": 2, "data": "random:1"},)")
                + R"( {"dims": [512, 512], "type": 2, "data": "random:2"},)" + R"( {"dims": )" + c.third
                + R"(, "type": 2}]})");
        const auto r = loadDm3(g.path);
        ASSERT_GE(r.result, 0) << r.words;
        EXPECT_EQ(imageType(r.result), IMC_FLOAT);
        ASSERT_EQ(frameCount(r.result), c.frames);
        // The loop ends at the expected frame count, so the values of a third image that was not
        // taken are never compared. Frame 2, when present, begins at value 2 * 512 * 512 = 524288.
        for (int f = 0; f < c.frames; ++f)
            EXPECT_EQ(pixelsOf(r.result, f), expected(g.values, f * 512u * 512u, 512u * 512u, IMC_FLOAT))
                << "frame " << f;
        CorImgFree(r.result);
    }
}

TEST_F(Dm3Reader, oneDimensionalProfileIsOneRowWithAPixelHeightOfOne)
{
    // Only one axis is described, so the file has no scale for the height. The brightness entry is
    // needed: without it no calibration would be attached, as
    // anIncompleteCalibrationAttachesNothing shows.
    const Generated g = make("line_profile.dm3",
        R"({"images": [{"dims": [2048], "type": 2, "units": ["eV"], "scale": [0.25], "origin": [-5],)"
        R"( "brightness": {"units": "counts", "scale": 1, "origin": 0}}]})");
    const auto r = loadDm3(g.path);
    ASSERT_GE(r.result, 0) << r.words;
    EXPECT_EQ(imageSize(r.result), std::make_pair(2048, 1));
    EXPECT_EQ(pixelsOf(r.result), expected(g.values, 0, 2048, IMC_FLOAT));
    const format_test::Calibration cal = calibrationOf(r.result);
    EXPECT_TRUE(cal.present);
    EXPECT_EQ(cal.unit, "eV");
    EXPECT_DOUBLE_EQ(cal.width, 0.25);
    // The file gives no second scale, so the height falls back to 1 and does not repeat the 0.25
    // of the only axis.
    EXPECT_DOUBLE_EQ(cal.height, 1.0);
    CorImgFree(r.result);
}

TEST_F(Dm3Reader, slicesOfThreeAndFourDimensionsBecomeFramesHoldingTheFilesSlices)
{
    // The frames expected are the product of the dimensions after the second, times the number of
    // images: [8, 4, 3, 2] gives 3 * 2 = 6, and two images of [16, 8, 3] give 3 * 2 = 6 as well.
    struct Case {
        const char* dims;
        int width, height;
        LONG frames;
        LONG images;
    };
    for (const Case c :
        {Case {"[64, 64, 10]", 64, 64, 10, 1}, Case {"[8, 4, 3, 2]", 8, 4, 6, 1}, Case {"[16, 8, 3]", 16, 8, 6, 2}}) {
        SCOPED_TRACE(c.dims);
        std::string images;
        for (LONG k = 0; k < c.images; ++k)
            images += std::string(k ? ", " : "") + R"({"dims": )" + c.dims + R"(, "type": 10})";
        const Generated g = make("cube.dm3", R"({"images": [)" + images + "]}");
        // One image with several slices counts as multi-frame too, so the answer cannot rest on
        // the number of images alone.
        EXPECT_EQ(IsDm3MultiFrame(g.path.c_str()), 1);
        const auto r = loadDm3(g.path);
        ASSERT_GE(r.result, 0) << r.words;
        EXPECT_EQ(imageSize(r.result), std::make_pair(c.width, c.height));
        ASSERT_EQ(frameCount(r.result), c.frames);
        const size_t slice = static_cast<size_t>(c.width) * c.height;
        // The generator lists the values image after image with dimension 0 fastest, so frame f
        // starts at f * slice even across an image boundary. With two images of [16, 8, 3] a slice
        // has 128 values and an image 384; frame 4 starts at 512, which is the second slice of the
        // second image.
        for (int f = 0; f < c.frames; ++f)
            EXPECT_EQ(pixelsOf(r.result, f), expected(g.values, f * slice, slice, IMC_GRAY16)) << "frame " << f;
        CorImgFree(r.result);
    }
}

TEST_F(Dm3Reader, theChosenFrameRangeIsWhatIsRead)
{
    const Generated g = make("four.dm3",
        R"({"images": [{"dims": [6, 5], "type": 6}, {"dims": [6, 5], "type": 6}, {"dims": [6, 5], "type": 6},)"
        R"( {"dims": [6, 5], "type": 6}]})");
    // The first frame is counted from 0 and the second argument is a count, not a last index: 1, 2
    // reads the second and third images. At 6 * 5 = 30 values an image, they start at values 30
    // and 60.
    const auto r = loadDm3(g.path, 1, 2);
    ASSERT_GE(r.result, 0) << r.words;
    ASSERT_EQ(frameCount(r.result), 2);
    EXPECT_EQ(pixelsOf(r.result, 0), expected(g.values, 30, 30, IMC_GRAY));
    EXPECT_EQ(pixelsOf(r.result, 1), expected(g.values, 60, 30, IMC_GRAY));
    CorImgFree(r.result);
}

// ---- every accepted data type in both byte orders

struct TypeCase {
    // The data type number put in the file; it also seeds the random data and names the test.
    int code;
    LONG type;
    // The depth the file information must report. It is that of the image after loading, not of
    // the stored values: code 12 is real8 in the file and is still reported as 32.
    LONG bits;
    const char* order;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypeCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os)
{
    *os << c.code << "_" << c.order;
}

// Codes 6 and 10 keep their integer form; the others listed here are loaded as single precision. A
// new row needs a code and order pair not used yet, since the pair becomes the test's name and
// googletest refuses duplicates.
const TypeCase kTypes[] = {
    {6, IMC_GRAY, 8, "le"},
    {6, IMC_GRAY, 8, "be"},
    {10, IMC_GRAY16, 16, "le"},
    {10, IMC_GRAY16, 16, "be"},
    {1, IMC_FLOAT, 32, "le"},
    {1, IMC_FLOAT, 32, "be"},
    {2, IMC_FLOAT, 32, "le"},
    {2, IMC_FLOAT, 32, "be"},
    {7, IMC_FLOAT, 32, "le"},
    {7, IMC_FLOAT, 32, "be"},
    {9, IMC_FLOAT, 32, "le"},
    {9, IMC_FLOAT, 32, "be"},
    {11, IMC_FLOAT, 32, "le"},
    {11, IMC_FLOAT, 32, "be"},
    {12, IMC_FLOAT, 32, "le"},
    {12, IMC_FLOAT, 32, "be"},
};

// Dm3Reader already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class Dm3ReaderTypes : public Dm3Reader, public testing::WithParamInterface<TypeCase> { };

TEST_P(Dm3ReaderTypes, valuesOverTheTypesRangeLoadAsTheGeneratorWroteThem)
{
    const TypeCase& c = GetParam();
    // The width of 37 is not a multiple of four, so row padding left among the pixels of an 8-bit
    // image would shift the values and fail the comparison.
    const Generated g = make("t.dm3",
        std::string(R"({"byteorder": ")") + c.order + R"(", "images": [{"dims": [37, 11], "type": )"
            + std::to_string(c.code) + R"(, "data": "random:)" + std::to_string(c.code) + R"("}]})");
    // An expect file that is short or empty stops the test here, before the reader can be blamed
    // for the difference.
    ASSERT_EQ(g.values.size(), 37u * 11u);
    const auto r = loadDm3(g.path);
    ASSERT_GE(r.result, 0) << r.words;
    EXPECT_EQ(imageType(r.result), c.type);
    // expected() passes the values through float for IMC_FLOAT. A whole number such as 16777217
    // has no exact float and must compare as 16777216, the value a single-precision image can
    // hold.
    EXPECT_EQ(pixelsOf(r.result), expected(g.values, 0, g.values.size(), c.type));
    CorImgFree(r.result);

    // The information is read from the path alone, after the image is freed, and has to agree with
    // what the load produced.
    ImageInfoRecord info {};
    ASSERT_EQ(GetDm3FileInfo(nullptr, g.path.c_str(), &info), 1);
    EXPECT_EQ(info.imageClass, c.type);
    EXPECT_EQ(info.bits, c.bits);
    EXPECT_EQ(info.width, 37);
    EXPECT_EQ(info.height, 11);
}

// googletest accepts only letters, digits and underscores in these names, and each must be unique;
// the first row becomes code6_le.
INSTANTIATE_TEST_SUITE_P(
    Dm3DataTypes, Dm3ReaderTypes, testing::ValuesIn(kTypes), [](const testing::TestParamInfo<TypeCase>& info) {
        return "code" + std::to_string(info.param.code) + "_" + info.param.order;
    });

// For these types the load and the information both refuse. That differs from a width that is too
// large, where the information still answers.
TEST_F(Dm3Reader, refusedDataTypesSayTheyAreNotSupported)
{
    for (int code : {3, 8, 13, 14, 37, 38}) {
        SCOPED_TRACE(code);
        const Generated g
            = make("refused.dm3", R"({"images": [{"dims": [4, 3], "type": )" + std::to_string(code) + "}]}");
        const auto r = loadDm3(g.path);
        EXPECT_EQ(r.result, STDFILE_CANNOT_OPEN);
        // The file's name is part of the text looked for, so the message must say which file was
        // refused as well as why.
        EXPECT_NE(r.words.find("refused.dm3: not supported by this file format"), std::string::npos) << r.words;
        ImageInfoRecord info {};
        EXPECT_EQ(GetDm3FileInfo(nullptr, g.path.c_str(), &info), 0);
        EXPECT_EQ(alive(), 0);
    }
}

TEST_F(Dm3Reader, aWidthAbove65535IsRefusedWhileTheInformationKeepsItsLow16Bits)
{
    const Generated g = make("wide.dm3", R"({"images": [{"dims": [70000], "type": 6, "data": "const:1"}]})");
    const auto r = loadDm3(g.path);
    EXPECT_EQ(r.result, STDFILE_CANNOT_OPEN);
    EXPECT_NE(r.words.find("not supported by this file format. (3)"), std::string::npos) << r.words;
    EXPECT_EQ(alive(), 0);
    ImageInfoRecord info {};
    ASSERT_EQ(GetDm3FileInfo(nullptr, g.path.c_str(), &info), 1);
    // 70000 - 65536 = 4464 is the width reported, so a successful answer from GetDm3FileInfo does
    // not mean the file can be loaded.
    EXPECT_EQ(info.width, 70000 % 65536);
    EXPECT_EQ(info.height, 1);
}

// ---- calibration

TEST_F(Dm3Reader, realUnitsAttachACalibrationNamedAfterTheFileAndPixelsAttachNone)
{
    // Each row writes one file and says what must be attached. A null unit means that no
    // calibration may be offered at all, and name is then not looked at.
    struct Case {
        const char* file;
        const char* units; // JSON text
        bool text8;
        const char* unit; // attached, or nullptr
        const char* name;
    };
    const Case cases[] = {
        {"cell.dm3", R"("nm", "nm")", false, "nm", "cell"},
        {"sample.backup", R"("nm", "nm")", false, "nm", "sample.backup"},
        {"micro.dm3", R"("\u00b5m", "\u00b5m")", false, "\xC2\xB5m", "micro"},
        {"eight.dm3", R"("nm", "nm")", true, "nm", "eight"},
        {"upper.dm3", R"("PIXELS", "PIXELS")", false, nullptr, ""},
        {"mixed.dm3", R"("Pixels", "Pixels")", false, nullptr, ""},
        {"empty.dm3", R"("", "")", false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Generated g = make(c.file,
            std::string(R"({"images": [{"dims": [8, 6], "type": 6, "units": [)") + c.units
                + R"(], "scale": [0.5, 0.75], "origin": [1, 2], "brightness": {"units": "", "scale": 1, "origin": 0})"
                + (c.text8 ? R"(, "text8": true)" : "") + "}]}");
        // The count runs on through the loop's rounds, so it is noted before each load and only
        // the difference is checked.
        const int offered = format_test::heard().calibrationsOffered;
        const auto r = loadDm3(g.path);
        ASSERT_GE(r.result, 0) << r.words;
        const format_test::Calibration cal = calibrationOf(r.result);
        if (c.unit) {
            EXPECT_EQ(format_test::heard().calibrationsOffered, offered + 1);
            ASSERT_TRUE(cal.present);
            EXPECT_EQ(cal.unit, c.unit);
            EXPECT_EQ(cal.name, c.name);
            EXPECT_DOUBLE_EQ(cal.width, 0.5);
            EXPECT_DOUBLE_EQ(cal.height, 0.75);
        } else {
            // An absent calibration on the image is not enough: the count must stand still, so
            // that none was offered in the first place.
            EXPECT_EQ(format_test::heard().calibrationsOffered, offered);
            EXPECT_FALSE(cal.present);
        }
        CorImgFree(r.result);
    }
}

TEST_F(Dm3Reader, anIncompleteCalibrationAttachesNothing)
{
    // The intensity calibration is missing: the axes' are not used.
    const Generated g = make("half.dm3",
        R"({"images": [{"dims": [8, 6], "type": 6, "units": ["nm", "nm"], "scale": [0.5, 0.75], "origin": [0, 0]}]})");
    const int offered = format_test::heard().calibrationsOffered;
    const auto r = loadDm3(g.path);
    ASSERT_GE(r.result, 0) << r.words;
    EXPECT_EQ(format_test::heard().calibrationsOffered, offered);
    CorImgFree(r.result);
}

// ---- ranges

TEST_F(Dm3Reader, real8ValuesAndLimitsBeyondSinglePrecisionAreHeldAtItsLargestValue)
{
    // 1e308 fits a double but not a float, where a plain conversion cannot give a finite value.
    // The first frame tests the upper end and the second the lower, while the document's limits go
    // past both.
    const Generated g = make("big.dm3",
        R"({"images": [{"dims": [3, 2], "type": 12, "data": "const:1e308"}, {"dims": [3, 2], "type": 12,)"
        R"( "data": "const:-1e308"}], "documents": [{"image": 0, "high": 1e308, "low": -1e308}]})");
    const auto r = loadDm3(g.path);
    ASSERT_GE(r.result, 0) << r.words;
    EXPECT_EQ(pixelsOf(r.result, 0), std::vector<double>(6, kFloatMax));
    EXPECT_EQ(pixelsOf(r.result, 1), std::vector<double>(6, -kFloatMax));
    // The pair is low, then high. The limits come from the document here and are held in the same
    // way as the pixels.
    EXPECT_EQ(dm3_test::intensityRange(r.result), std::make_pair(-kFloatMax, kFloatMax));
    CorImgFree(r.result);
    ImageInfoRecord info {};
    ASSERT_EQ(GetDm3FileInfo(nullptr, g.path.c_str(), &info), 1);
    EXPECT_EQ(info.rangeMin, -kFloatMax);
    EXPECT_EQ(info.rangeMax, kFloatMax);
}

TEST_F(Dm3Reader, withoutDisplayInformationTheRangeIsThatOfTheLoadedValues)
{
    {
        const Generated g = make("floats.dm3",
            R"({"images": [{"dims": [9, 7], "type": 2, "data": "random:5"}, {"dims": [9, 7], "type": 2,)"
            R"( "data": "random:6"}], "documents": [{"image": 0, "noDisplayInfo": true}]})");
        const auto r = loadDm3(g.path);
        ASSERT_GE(r.result, 0) << r.words;
        // The narrowed values are used because the range is that of the pixels held: the minimum
        // of the original doubles could differ from it in the last digits. Both frames are
        // included, 2 * 63 = 126 values.
        const std::vector<double> all = expected(g.values, 0, g.values.size(), IMC_FLOAT);
        // intensityRange() starts from NAN, which equals nothing, so a query that fills in nothing
        // fails both comparisons below.
        const auto [low, high] = dm3_test::intensityRange(r.result);
        EXPECT_EQ(low, *std::min_element(all.begin(), all.end()));
        EXPECT_EQ(high, *std::max_element(all.begin(), all.end()));
        CorImgFree(r.result);
    }
    {
        // Here the file is described with no documents entry at all, and a 16-bit image gets its
        // limits as a display range, not an intensity range.
        const Generated g = make("u16.dm3", R"({"images": [{"dims": [9, 7], "type": 10, "data": "random:7"}]})");
        const auto r = loadDm3(g.path);
        ASSERT_GE(r.result, 0) << r.words;
        const COR_DISPLAY_RANGE range = dm3_test::displayRange(r.result);
        EXPECT_EQ(range.low, *std::min_element(g.values.begin(), g.values.end()));
        EXPECT_EQ(range.high, *std::max_element(g.values.begin(), g.values.end()));
        CorImgFree(r.result);
    }
}

TEST_F(Dm3Reader, notANumberStaysSoAndTakesNoPartInTheRange)
{
    for (const char* code : {"2", "12"}) {
        SCOPED_TRACE(code);
        // The frame made wholly of NaN comes first. A range seeded with the first pixel would stay
        // NaN, since comparisons with NaN are false, and the second frame's values could never
        // replace it.
        const Generated g = make("nan.dm3",
            std::string(R"({"images": [{"dims": [5, 3], "type": )") + code
                + R"(, "data": "const:nan"}, {"dims": [5, 3],)" + R"( "type": )" + code + R"(, "data": "random:8"}]})");
        const auto r = loadDm3(g.path);
        ASSERT_GE(r.result, 0) << r.words;
        // Tested one by one with isnan, because NaN is unequal to itself and comparing whole
        // vectors would fail even for correct pixels.
        for (double v : pixelsOf(r.result, 0))
            EXPECT_TRUE(std::isnan(v));
        // The first image takes 5 * 3 = 15 values, so the second frame starts at value 15; only
        // its values may set the range.
        const std::vector<double> second = expected(g.values, 15, 15, IMC_FLOAT);
        EXPECT_EQ(pixelsOf(r.result, 1), second);
        const auto [low, high] = dm3_test::intensityRange(r.result);
        EXPECT_EQ(low, *std::min_element(second.begin(), second.end()));
        EXPECT_EQ(high, *std::max_element(second.begin(), second.end()));
        CorImgFree(r.result);
    }
}

TEST_F(Dm3Reader, gray16LimitsOutside16BitsAreHeldAtItsEnds)
{
    // 1e9 must end at 65535 and -50 at 0. Keeping just the low 16 bits would instead turn -50 into
    // 65486, above most of the range.
    const Generated g = make("wide_limits.dm3",
        R"({"images": [{"dims": [4, 4], "type": 10}], "documents": [{"image": 0, "high": 1e9, "low": -50}]})");
    const auto r = loadDm3(g.path);
    ASSERT_GE(r.result, 0) << r.words;
    const COR_DISPLAY_RANGE range = dm3_test::displayRange(r.result);
    EXPECT_EQ(range.low, 0);
    EXPECT_EQ(range.high, 65535);
    CorImgFree(r.result);
}

// ---- texts

TEST_F(Dm3Reader, theDescriptionAndMicroscopeSettingsBecomeTheInformationText)
{
    const Generated g = make("text.dm3",
        R"({"images": [{"dims": [4, 4], "type": 6, "description": "Grid \u00b5 3",)"
        R"( "microscope": {"Name": "TEM-1", "Operation Mode": "IMAGING", "Illumination Mode": "TEM",)"
        R"( "IndicatedMagnification": 50000, "Operator": "Ann", "Specimen": "Au", "Voltage": 200}}]})");
    const auto r = loadDm3(g.path);
    ASSERT_GE(r.result, 0) << r.words;
    // The description comes first, then one line for each setting, joined by CR LF with none after
    // the last. IndicatedMagnification is shown as Magnification, without decimals, and the
    // voltage gets kV after its number.
    EXPECT_EQ(dm3_test::commentOf(r.result),
        "Grid \xC2\xB5 3\r\nName: TEM-1\r\nOperation Mode: IMAGING\r\nIllumination Mode: TEM\r\nMagnification: "
        "50000\r\nOperator: Ann\r\nSpecimen: Au\r\nVoltage: 200kV");
    CorImgFree(r.result);
}

// ---- the open dialog

TEST_F(Dm3Reader, informationMultiFrameAndPreviewOfAFileWithAThumbnail)
{
    // The thumbnail is named by its index from 0, so the small second image is the thumbnail. It
    // must add no frame, and the size reported must be the 20 by 10 of the real image.
    const Generated g = make("thumb.dm3",
        R"({"images": [{"dims": [20, 10], "type": 2}, {"dims": [4, 2], "type": 6}], "thumbnails": [1],)"
        R"( "documents": [{"image": 0, "high": 9.5, "low": -2.25}]})");
    EXPECT_EQ(IsDm3MultiFrame(g.path.c_str()), 0);
    ImageInfoRecord info {};
    ASSERT_EQ(GetDm3FileInfo(nullptr, g.path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 20);
    EXPECT_EQ(info.height, 10);
    EXPECT_EQ(info.imageClass, IMC_FLOAT);
    EXPECT_EQ(info.frameCount, 1);
    // For a real image the document's limits keep their fractions; a gray16 load cuts them to
    // whole numbers.
    EXPECT_EQ(info.rangeMin, -2.25);
    EXPECT_EQ(info.rangeMax, 9.5);
    EXPECT_EQ(info.dpiX, 96);
    EXPECT_STREQ(info.fileName, g.path.c_str());
    // The preview answers 0 on success, unlike GetDm3FileInfo, which answers 1. It is called
    // without a window or a drawing target and must still leave no image alive.
    EXPECT_EQ(LoadDm3Preview(nullptr, g.path.c_str(), nullptr, 0, 0, 10, 5), 0);
    EXPECT_EQ(alive(), 0);

    const Generated three = make("three.dm3",
        R"({"images": [{"dims": [4, 2], "type": 6}, {"dims": [4, 2], "type": 6}, {"dims": [4, 2], "type": 6}]})");
    EXPECT_EQ(IsDm3MultiFrame(three.path.c_str()), 1);
    // The record still holds the answers for thumb.dm3, so the checks that follow also show that
    // the frame count and the limits are written anew.
    ASSERT_EQ(GetDm3FileInfo(nullptr, three.path.c_str(), &info), 1);
    EXPECT_EQ(info.frameCount, 3);
    // Without limits in the file the information gives the type's range,
    // never an empty one.
    EXPECT_EQ(info.rangeMin, 0.0);
    EXPECT_EQ(info.rangeMax, 255.0);
    const Generated deep = make("deep.dm3", R"({"images": [{"dims": [4, 2], "type": 10}]})");
    ASSERT_EQ(GetDm3FileInfo(nullptr, deep.path.c_str(), &info), 1);
    EXPECT_EQ(info.rangeMin, 0.0);
    EXPECT_EQ(info.rangeMax, 65535.0);
}

// ---- failures

TEST_F(Dm3Reader, cancellingDuringTheSecondFrameFreesTheImageAndSaysNothing)
{
    const Generated g = make("three.dm3",
        R"({"images": [{"dims": [32, 16], "type": 2}, {"dims": [32, 16], "type": 2}, {"dims": [32, 16], "type": 2}]})");
    // Noted before the load, as the list may already have entries; a cancelled load must not add
    // one.
    const size_t announced = format_test::heard().loadedPaths.size();
    // The callback stops the load at the second frame, when the image already exists and holds the
    // first one, so the loader has something to free.
    const auto r = loadDm3(g.path, 0, -2, -1, format_test::cancelAtSecond);
    EXPECT_EQ(r.result, STDFILE_CANNOT_OPEN);
    // A cancel gives the same result code as a failure, and the empty error output is what tells
    // the two apart.
    EXPECT_EQ(r.words, "");
    EXPECT_EQ(alive(), 0);
    EXPECT_EQ(format_test::heard().loadedPaths.size(), announced);
}

TEST_F(Dm3Reader, aTargetOfAnotherSizeIsRefusedAndKeptAsItWas)
{
    const Generated g = make("two.dm3", R"({"images": [{"dims": [8, 6], "type": 6}, {"dims": [8, 6], "type": 6}]})");
    // Only the width differs, 7 against 8; type and frame count match the file, so the refusal can
    // come from nothing but the size.
    const CORIMG other = CorImgCreateEx(7, 6, 2, IMC_GRAY, 0);
    ASSERT_GE(other, 0);
    const std::vector<double> before = pixelsOf(other);
    const auto r = loadDm3(g.path, 0, -2, other);
    EXPECT_EQ(r.result, STDFILE_CANNOT_OPEN);
    EXPECT_NE(r.words.find("two.dm3: the file's image size does not match the sequence's."), std::string::npos)
        << r.words;
    EXPECT_EQ(imageType(other), IMC_GRAY);
    EXPECT_EQ(pixelsOf(other), before);
    // The caller's image is left out of the count: the load must neither free it nor leave an
    // image of its own beside it.
    EXPECT_EQ(alive(other), 0);

    // Now size and frame count match and only the type differs, which must bring its own message
    // and no conversion of the target.
    const CORIMG wrongType = CorImgCreateEx(8, 6, 2, IMC_FLOAT, 0);
    const auto t = loadDm3(g.path, 0, -2, wrongType);
    EXPECT_EQ(t.result, STDFILE_CANNOT_OPEN);
    EXPECT_NE(t.words.find("the image data format does not match"), std::string::npos) << t.words;
    EXPECT_EQ(imageType(wrongType), IMC_FLOAT);

    const CORIMG same = CorImgCreateEx(8, 6, 2, IMC_GRAY, 0);
    const auto s = loadDm3(g.path, 0, -2, same);
    // With a matching target the load fills that image and returns its handle, not that of a new
    // one. Frame 1 is checked at value 8 * 6 = 48.
    EXPECT_EQ(s.result, same) << s.words;
    EXPECT_EQ(pixelsOf(same, 1), expected(g.values, 48, 48, IMC_GRAY));
    CorImgFree(other);
    CorImgFree(wrongType);
    CorImgFree(same);
    EXPECT_EQ(alive(), 0);
}

TEST_F(Dm3Reader, damagedFilesAreToldWithTheByteAndLeaveNoImage)
{
    const Generated g = make("whole.dm3", R"({"images": [{"dims": [64, 64], "type": 2}]})");
    const std::string bytes = format_test::readFile(g.path);
    // Makes sure the cuts below really cut: the pixels alone take 64 * 64 * 4 = 16384 bytes, so
    // neither half the file nor its first 40 bytes can be complete.
    ASSERT_GT(bytes.size(), 1000u);
    struct Case {
        const char* name;
        std::string bytes;
        const char* words;
    };
    std::string garbage = bytes;
    // The first 16 bytes stay as they are, so the file still passes for DM3 and the damage is met
    // further in. XOR with a value other than zero changes each byte it touches.
    for (size_t i = 16; i < garbage.size(); i += 7)
        garbage[i] = static_cast<char>(garbage[i] ^ 0x5A);
    // Two kinds of failure are kept apart: a file that starts as DM3 and then breaks is reported
    // with a byte position, while one that is no DM3 at all, or is empty, cannot be opened.
    const Case cases[] = {
        {"cut.dm3", bytes.substr(0, bytes.size() / 2), "byte"},
        {"head.dm3", bytes.substr(0, 40), "byte"},
        {"garbage.dm3", garbage, "byte"},
        {"text.dm3", "this is a text file and no image\n", "text.dm3: the file cannot be opened"},
        {"empty.dm3", "", "empty.dm3: the file cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        format_test::writeFile(path, c.bytes);
        const auto r = loadDm3(path);
        EXPECT_EQ(r.result, STDFILE_CANNOT_OPEN);
        EXPECT_NE(r.words.find(c.name), std::string::npos) << r.words;
        EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
        EXPECT_EQ(alive(), 0);
        ImageInfoRecord info {};
        // The answers of these two calls are not checked, since damage may lie beyond what they
        // read. They must return, and the count below must find no image left.
        GetDm3FileInfo(nullptr, path.c_str(), &info);
        IsDm3MultiFrame(path.c_str());
        // Any answer but 0 will do; 0 is the preview's success.
        EXPECT_EQ(LoadDm3Preview(nullptr, path.c_str(), nullptr, 0, 0, 8, 8) == 0, false);
        EXPECT_EQ(alive(), 0);
    }
    const auto missing = loadDm3(dir + "/none.dm3");
    EXPECT_EQ(missing.result, STDFILE_CANNOT_OPEN);
    EXPECT_NE(missing.words.find("none.dm3: the file cannot be opened"), std::string::npos) << missing.words;
}

// ---- an independent reader

TEST_F(Dm3Reader, anIndependentReaderGetsTheSameValues)
{
    // The command's status is 0 only if the import works, so each package is looked for without
    // making its absence a failure.
    const bool ncempy = std::system((std::string(dm3_test::kPython) + " -c 'import ncempy' 2>/dev/null").c_str()) == 0;
    const bool rsciio = std::system((std::string(dm3_test::kPython) + " -c 'import rsciio' 2>/dev/null").c_str()) == 0;
    if (!ncempy && !rsciio)
        GTEST_SKIP() << "ncempy/rosettasciio not installed (pip cannot reach its index here)";
    const Generated g = make("oracle.dm3", R"({"images": [{"dims": [13, 9], "type": 7, "data": "random:9"}]})");
    // ncempy is taken when both are installed. Either script prints one number a line in row
    // order, which matches the order of pixelsOf().
    const std::string script = ncempy
        ? "import sys\nfrom ncempy.io import dm\nf = dm.dmReader(sys.argv[1])\nfor v in f['data'].ravel(): "
          "print(float(v))\n"
        : "import sys\nfrom rsciio.digitalmicrograph import file_reader\nd = file_reader(sys.argv[1])[0]['data']\n"
          "for v in d.ravel(): print(float(v))\n";
    format_test::writeFile(dir + "/oracle.py", script);
    const std::string out = format_test::commandOutput(std::string(dm3_test::kPython) + " "
        + dm3_test::shellQuoted(dir + "/oracle.py") + " " + dm3_test::shellQuoted(g.path));
    std::vector<double> theirs;
    for (const std::string& w : format_test::printedWords(out))
        theirs.push_back(std::strtod(w.c_str(), nullptr));
    const auto r = loadDm3(g.path);
    ASSERT_GE(r.result, 0) << r.words;
    // The generator's own values play no part here. If the script prints nothing the expected list
    // is empty and the comparison fails, with the output shown.
    EXPECT_EQ(pixelsOf(r.result), expected(theirs, 0, theirs.size(), IMC_FLOAT)) << out;
    CorImgFree(r.result);
}

} // namespace dm3_reader_test
