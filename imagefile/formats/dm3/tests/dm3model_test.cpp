// The DM3 image information model seen through the handle interface, on
// files made by dm3gen.py: which ImageList entries are images and which
// thumbnails, the format texts by dimension count, data type records,
// calibrations complete and incomplete, microscope values, display limits
// from the document part, and pixel arrays against the generator's values.
#include "dm3model_support.h"

#include <cmath>

namespace {

using dm3model_test::Dm3File;
using dm3model_test::Dm3Image;
using dm3model_test::generate;

// Gives each test an object and a folder of its own, named after the test, so the short file names
// used below do not meet across tests.
class Dm3ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = format_test::freshDir(
            std::string("dm3model_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Without a name the file is f.dm3, so a loop that calls make() again overwrites the last one.
    // The loops below close their file at the end of each pass, before the next is made; a file
    // kept open across passes needs a name of its own.
    std::string make(const std::string& json, const std::string& name = "f") { return generate(m_dir, name, json); }
    std::string m_dir;
};

// ---- which entries are images

struct Dm3ModelListCase {
    const char* what;
    const char* thumbnails; // JSON after "thumbnails": or "" for no list
    DWORD images;
    // Counts the entries of the thumbnail list as they stand, including those that name no image.
    DWORD thumbnailCount;
    std::vector<DWORD> widths; // of images 0, 1, ... (entry k is k + 11 wide)
};

TEST_F(Dm3ModelTest, ImageListLeavesThumbnailsOut)
{
    // Two rules meet in these rows. An entry named by the list is passed over, so with [1] image 1
    // is entry 2, which is 13 wide. The number of images is the number of entries less the length
    // of the list, and not below zero: [null] and [7] name nothing, yet 3 - 1 = 2 leaves only
    // entries 0 and 1, and 3 - 5 gives 0.
    const Dm3ModelListCase cases[] = {
        {"no Thumbnails list: every entry", "", 3, 0, {11, 12, 13}},
        {"empty Thumbnails list", "[]", 3, 0, {11, 12, 13}},
        {"thumbnail at the end", "[2]", 2, 1, {11, 12}},
        {"thumbnail first", "[0]", 2, 1, {12, 13}},
        {"thumbnail in the middle", "[1]", 2, 1, {11, 13}},
        {"entry without ImageIndex lowers the count", "[null]", 2, 1, {11, 12}},
        {"thumbnail naming no entry", "[7]", 2, 1, {11, 12}},
        {"more thumbnails than entries", "[0, 1, 2, 3, 4]", 0, 5, {}},
        {"two thumbnails", "[0, 2]", 1, 2, {12}},
    };
    for (const Dm3ModelListCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string json = R"({"images": [{"dims": [11, 2], "type": 6}, {"dims": [12, 2], "type": 6},
                                          {"dims": [13, 2], "type": 6}])";
        // An empty string leaves the list out of the file, while [] writes a list without entries.
        // Both must count every entry as an image.
        if (*c.thumbnails)
            json += std::string(", \"thumbnails\": ") + c.thumbnails;
        const std::string path = make(json + "}");
        ASSERT_FALSE(path.empty());
        Dm3File file(path);
        ASSERT_EQ(file.status, DM3_OK) << vtfmt::dm3::dm3LastOpenError();
        EXPECT_EQ(file.images(), c.images);
        EXPECT_EQ(file.thumbnails(), c.thumbnailCount);
        // The width tells which entry an image came from, 11 for entry 0, which the image number
        // alone would not show. Each row has as many widths as images, so every image is visited.
        for (DWORD k = 0; k < c.widths.size(); ++k) {
            Dm3Image image(file.handle, k);
            ASSERT_EQ(image.status, DM3_OK);
            EXPECT_EQ(image.record.dimensions[0], c.widths[k]) << "image " << k;
        }
        DWORD handle = 0;
        // The count is also the first number past the last image, and 0 is that number when the
        // thumbnails use up the list.
        EXPECT_EQ(Dm3GetImage(file.handle, c.images, &handle), DM3_BAD_IMAGE);
    }
}

TEST_F(Dm3ModelTest, MainImageAndThumbnailGiveOneImageAtPositionZero)
{
    // The display limits name ImageList positions: the document object of
    // position 0 belongs to image 0 and the thumbnail's one to nothing.
    const std::string path = make(R"({"images": [{"dims": [64, 32], "type": 2}, {"dims": [8, 4], "type": 6}],
        "thumbnails": [1], "documents": [{"image": 1, "high": 9, "low": 8}, {"image": 0, "high": 3, "low": 1}]})");
    Dm3File file(path);
    ASSERT_EQ(file.status, DM3_OK);
    ASSERT_EQ(file.images(), 1u);
    Dm3Image image(file.handle, 0);
    ASSERT_EQ(image.status, DM3_OK);
    EXPECT_EQ(image.record.dimensions[0], 64u);
    EXPECT_EQ(image.record.dimensions[1], 32u);
    ASSERT_TRUE(image.record.limitsPresent);
    // The document objects stand in the other order than the images. 3 and 1 come from the second
    // object, which names position 0; 9 and 8 would mean that the first object was taken without a
    // look at its position.
    EXPECT_EQ(image.record.highLimit, 3.0);
    EXPECT_EQ(image.record.lowLimit, 1.0);
}

// ---- texts and records by dimensions and data type

TEST_F(Dm3ModelTest, FormatFallsBackByDimensionCount)
{
    // A format text in the file wins, whatever the sizes. Without one the dimensions choose: a
    // single one, or two with a second size of 1, is a spectrum; 4 x 512 is an image; three make a
    // spectrum image; four, or none at all, give an empty text.
    struct Case {
        // Members of the image's JSON object, which the loop puts after its type.
        const char* image;
        const char* format;
        DWORD dimensions;
    } const cases[] = {
        {R"("dims": [5])", "Spectrum", 1},
        {R"("dims": [5, 1])", "Spectrum", 2},
        {R"("dims": [4, 512])", "Image", 2},
        {R"("dims": [3, 2, 2])", "Spectrum image", 3},
        {R"("dims": [2, 2, 2, 2])", "", 4},
        {R"("dims": [5, 1], "format": "Diffraction")", "Diffraction", 2},
        {R"("dims": [5, 1], "format": "EELS", "text8": true)", "EELS", 2},
        {R"("dims": [4, 4], "noImageTags": true)", "Image", 2},
        {R"("dims": [4, 4], "noImageData": true)", "", 0},
        {R"("dims": [4, 4], "noDimensions": true)", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const std::string path = make(std::string(R"({"images": [{"type": 6, )") + c.image + "}]}");
        Dm3File file(path);
        ASSERT_EQ(file.status, DM3_OK);
        Dm3Image image(file.handle, 0);
        ASSERT_EQ(image.status, DM3_OK);
        EXPECT_EQ(image.narrowText(DM3_TEXT_FORMAT), c.format);
        // The record keeps the dimensions as stored: 5 x 1 counts two of them, although its text
        // says Spectrum.
        EXPECT_EQ(image.record.dimensionCount, c.dimensions);
    }
}

// The limit is applied when an image is opened, not when the file is. The file still counts both
// entries, and the image with five dimensions does not keep the other from opening.
TEST_F(Dm3ModelTest, FourDimensionsAreAcceptedFiveAreNot)
{
    const std::string path = make(R"({"images": [{"dims": [2, 2, 2, 2, 2], "type": 6},
                                                 {"dims": [5, 4, 3, 2], "type": 6}]})");
    Dm3File file(path);
    ASSERT_EQ(file.status, DM3_OK);
    ASSERT_EQ(file.images(), 2u);
    DWORD handle = 0;
    EXPECT_EQ(Dm3GetImage(file.handle, 0, &handle), DM3_CANNOT_OPEN);
    Dm3Image four(file.handle, 1);
    ASSERT_EQ(four.status, DM3_OK);
    EXPECT_EQ(four.record.dimensionCount, 4u);
    const DWORD sizes[4] = {5, 4, 3, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(four.record.dimensions[i], sizes[i]);
}

// fakeDims writes dimension entries that do not follow from the pixel array. An entry that is no
// number still counts as a dimension and has size 1, so the sizes after it stay on their own axes.
TEST_F(Dm3ModelTest, UnreadableDimensionEntryStaysOne)
{
    const std::string path = make(R"({"images": [{"dims": [2, 2], "type": 6, "fakeDims": [3, "x", "7"]}]})");
    Dm3File file(path);
    ASSERT_EQ(file.status, DM3_OK);
    Dm3Image image(file.handle, 0);
    ASSERT_EQ(image.status, DM3_OK);
    ASSERT_EQ(image.record.dimensionCount, 3u);
    EXPECT_EQ(image.record.dimensions[0], 3u);
    EXPECT_EQ(image.record.dimensions[1], 1u);
    EXPECT_EQ(image.record.dimensions[2], 7u); // the text "7" reads as a number
}

TEST_F(Dm3ModelTest, DataTypeRecords)
{
    struct Case {
        DWORD code;
        const char* name;
        // elementSize is in bytes and covers all components together: Complex 8 is two reals of 4
        // bytes.
        DWORD elementSize, components;
        // Index of the one flag that must be set in the record's shape array; numberClass below is
        // used in the same way.
        int shape;       // 0 scalar, 1 complex
        int numberClass; // 1 signed, 2 unsigned, 3 real, 4 binary
        // 1 in every row but that of code 5, which shares its name and sizes with code 3 and
        // differs from it in this field alone.
        WORD layout;
    } const cases[] = {
        {1, "Integer 2 Signed", 2, 1, 0, 1, 1},
        {2, "Real 4", 4, 1, 0, 3, 1},
        {3, "Complex 8", 8, 2, 1, 3, 1},
        {5, "Complex 8", 8, 2, 1, 3, 2},
        {6, "Integer 1 Unsigned", 1, 1, 0, 2, 1},
        {7, "Integer 4 Signed", 4, 1, 0, 1, 1},
        {9, "Integer 1 Signed", 1, 1, 0, 1, 1},
        {10, "Integer 2 Unsigned", 2, 1, 0, 2, 1},
        {11, "Integer 4 Unsigned", 4, 1, 0, 2, 1},
        {12, "Real 8", 8, 1, 0, 3, 1},
        {13, "Complex 16", 16, 2, 1, 3, 1},
        {14, "Binary", 1, 1, 0, 4, 1},
        {37, "Integer 8 Signed", 8, 1, 0, 1, 1},
        {38, "Integer 8 Unsigned", 8, 1, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 37 gets a full record here, although ArraysThatCannotBeReadFail shows that its
        // pixels cannot be read. The record and the pixel array are judged apart.
        const std::string path = make(R"({"images": [{"dims": [3, 2], "type": )" + std::to_string(c.code) + "}]}");
        Dm3File file(path);
        ASSERT_EQ(file.status, DM3_OK);
        Dm3Image image(file.handle, 0);
        ASSERT_EQ(image.status, DM3_OK);
        const Dm3ImageRecord& r = image.record;
        EXPECT_EQ(r.dataType, c.code);
        EXPECT_EQ(r.elementSize, c.elementSize);
        EXPECT_EQ(r.components, c.components);
        EXPECT_EQ(r.dataLayout, c.layout);
        // All the flags are looked at, so a second one set beside the right one fails as well.
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(r.shape[s], s == c.shape ? 1 : 0) << "shape flag " << s;
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(r.numberClass[n], n == c.numberClass ? 1 : 0) << "number class flag " << n;
        EXPECT_EQ(image.narrowText(DM3_TEXT_DATA_TYPE), c.name);
    }
}

TEST_F(Dm3ModelTest, ImageWithoutDataTypeOrImageDataIsZeroFilled)
{
    const std::string path = make(R"({"images": [{"dims": [3, 2], "type": 6, "noDataType": true, "units": ["nm", "nm"],
        "scale": [1, 1], "origin": [0, 0], "brightness": {"units": "e", "scale": 1, "origin": 0}},
        {"dims": [3, 2], "type": 6, "noImageData": true, "description": "empty"}]})");
    Dm3File file(path);
    ASSERT_EQ(file.status, DM3_OK);
    // Entry 0 lacks only its data type, entry 1 all of its image data. What they have in common is
    // checked in this loop, what differs after it.
    for (DWORD k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        Dm3Image image(file.handle, k);
        ASSERT_EQ(image.status, DM3_OK);
        EXPECT_EQ(image.record.dataType, 0u);
        EXPECT_EQ(image.record.elementSize, 0u);
        EXPECT_EQ(image.record.components, 0u);
        // The layout does not go to zero with the fields around it: 1 is its value when no type is
        // known.
        EXPECT_EQ(image.record.dataLayout, 1u);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(image.record.shape[s], 0);
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(image.record.numberClass[n], 0);
        EXPECT_EQ(image.narrowText(DM3_TEXT_DATA_TYPE), "");
        std::vector<uint8_t> buffer(64);
        uint64_t written = 0;
        // Without a data type there is no element size to read by, so the call fails instead of
        // succeeding with zero bytes.
        EXPECT_EQ(Dm3ReadImageData(image.handle, buffer.data(), buffer.size(), &written), DM3_READ_FAILED);
    }
    Dm3Image first(file.handle, 0);
    // Sizes and calibrations do not depend on the data type, so they are still there.
    EXPECT_EQ(first.record.dimensionCount, 2u);
    EXPECT_TRUE(first.record.calibrationsPresent);
    Dm3Image second(file.handle, 1);
    // The dimensions and calibrations go with the image data, but the description does not and can
    // still be read.
    EXPECT_EQ(second.record.dimensionCount, 0u);
    EXPECT_FALSE(second.record.calibrationsPresent);
    EXPECT_EQ(second.narrowText(DM3_TEXT_DESCRIPTION), "empty");
    EXPECT_EQ(second.narrowText(DM3_TEXT_INTENSITY_UNITS), "");
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(second.record.present[bit], 0);
}

// ---- calibrations

TEST_F(Dm3ModelTest, CompleteCalibrationFillsThePairs)
{
    // The texts must read the same in both of the forms the generator can store them in.
    for (const char* text8 : {"false", "true"}) {
        SCOPED_TRACE(std::string("8-bit texts: ") + text8);
        const std::string path = make(std::string(R"({"images": [{"dims": [4, 3], "type": 10, "units": ["nm", "µm"],
            "scale": [0.5, 0.1], "origin": [1.5, -2], "brightness": {"units": "counts", "scale": 2.5, "origin": -3},
            "text8": )")
            + text8 + "}]}");
        Dm3File file(path);
        ASSERT_EQ(file.status, DM3_OK);
        Dm3Image image(file.handle, 0);
        ASSERT_EQ(image.status, DM3_OK);
        const Dm3ImageRecord& r = image.record;
        ASSERT_TRUE(r.calibrationsPresent);
        // Pair 0 belongs to the intensity and pair k + 1 to axis k. Within a pair the origin comes
        // first and the scale second, so axis 1, with origin -2 and scale 0.1, is found in pair 2.
        EXPECT_EQ(r.calibration[0][0], -3.0);
        EXPECT_EQ(r.calibration[0][1], 2.5);
        EXPECT_EQ(r.calibration[1][0], 1.5);
        EXPECT_EQ(r.calibration[1][1], 0.5);
        EXPECT_EQ(r.calibration[2][0], -2.0);
        EXPECT_EQ(r.calibration[2][1], 0.1); // written as a double: 0.1 is no single value
        // Pairs 3 to 5 have no axis in a two-dimensional image.
        for (int pair = 3; pair < 6; ++pair)
            EXPECT_EQ(r.calibration[pair][0] + r.calibration[pair][1], 0.0);
        EXPECT_EQ(image.text(DM3_TEXT_INTENSITY_UNITS), u"counts");
        EXPECT_EQ(image.text(DM3_TEXT_AXIS_UNITS, 0), u"nm");
        // Compared as UTF-16, since narrowText() would turn the micro sign into a question mark.
        EXPECT_EQ(image.text(DM3_TEXT_AXIS_UNITS, 1), u"\u00b5m");
    }
}

TEST_F(Dm3ModelTest, IncompleteCalibrationsAreNotPresent)
{
    // One missing part makes the whole calibration absent. The units that can still be had fit a
    // reading order of brightness, axis 0, axis 1 that ends at the first gap: without a complete
    // brightness even complete axes give no units, and with a gap in axis 1 axis 0 keeps its nm.
    // An axis without scale or origin gives no units, though the file holds them.
    struct Case {
        const char* what;
        const char* calibration;
        const char* axis0Units; // what axis 0 still gives
    } const cases[] = {
        {"Dimension list shorter than the dimensions",
            R"("units": ["nm"], "scale": [0.5], "origin": [0], "brightness": {"units": "", "scale": 1, "origin": 0})",
            "nm"},
        {"no Brightness", R"("units": ["nm", "nm"], "scale": [0.5, 0.5], "origin": [0, 0])", ""},
        {"Brightness without Units", R"("units": ["nm", "nm"], "scale": [0.5, 0.5], "origin": [0, 0],
            "brightness": {"scale": 1, "origin": 0})",
            ""},
        {"second axis without Scale", R"("units": ["nm", "nm"], "scale": [0.5], "origin": [0, 0],
            "brightness": {"units": "", "scale": 1, "origin": 0})",
            "nm"},
        {"first axis without Origin", R"("units": ["nm", "nm"], "scale": [0.5, 0.5], "origin": [],
            "brightness": {"units": "", "scale": 1, "origin": 0})",
            ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path
            = make(std::string(R"({"images": [{"dims": [4, 3], "type": 10, )") + c.calibration + "}]}");
        Dm3File file(path);
        ASSERT_EQ(file.status, DM3_OK);
        Dm3Image image(file.handle, 0);
        ASSERT_EQ(image.status, DM3_OK);
        EXPECT_FALSE(image.record.calibrationsPresent);
        EXPECT_EQ(image.narrowText(DM3_TEXT_AXIS_UNITS, 0), c.axis0Units);
        // Axis 1 exists in each of these images, so the call succeeds with an empty text; a
        // failure would show as a status in angle brackets.
        EXPECT_EQ(image.narrowText(DM3_TEXT_AXIS_UNITS, 1), "");
    }
}

// The calibration tags are all in the file, but with no dimensions not even the intensity's units
// are taken from them.
TEST_F(Dm3ModelTest, CalibrationsWithoutDimensionsAreNotRead)
{
    const std::string path = make(R"({"images": [{"dims": [4, 3], "type": 10, "noDimensions": true,
        "units": ["nm", "nm"], "scale": [0.5, 0.5], "origin": [0, 0],
        "brightness": {"units": "counts", "scale": 1, "origin": 0}}]})");
    Dm3File file(path);
    ASSERT_EQ(file.status, DM3_OK);
    Dm3Image image(file.handle, 0);
    ASSERT_EQ(image.status, DM3_OK);
    EXPECT_FALSE(image.record.calibrationsPresent);
    EXPECT_EQ(image.record.dimensionCount, 0u);
    EXPECT_EQ(image.narrowText(DM3_TEXT_INTENSITY_UNITS), "");
    // With no dimensions axis 0 is already out of range. The call fails, and text() puts the
    // status number in place of the text.
    EXPECT_EQ(image.narrowText(DM3_TEXT_AXIS_UNITS, 0), "<status 6>");
}

// ---- microscope values, description

TEST_F(Dm3ModelTest, MicroscopeValuesAndTheirPresence)
{
    // The raw string needs its J: in the tag name Cs(mm) a bracket is followed by a quote, which
    // would end a plain raw string there.
    const std::string path = make(R"J({"images": [
        {"dims": [4, 4], "type": 6, "description": "grain boundary", "microscope": {"Name": "TEM 1",
         "Operation Mode": "IMAGING", "Illumination Mode": "TEM", "IndicatedMagnification": 50000,
         "Operator": "ann", "Specimen": "Si", "Voltage": 200000, "Cs(mm)": 1.2}},
        {"dims": [4, 4], "type": 6, "microscope": {"Voltage": 300000.5, "Specimen": "GaAs"}},
        {"dims": [4, 4], "type": 6, "noImageTags": true}]})J");
    Dm3File file(path);
    ASSERT_EQ(file.status, DM3_OK);
    {
        // Image 0 has all eight values, image 1 two of them and image 2 none. Each block releases
        // its image before the next one is opened.
        Dm3Image image(file.handle, 0);
        ASSERT_EQ(image.status, DM3_OK);
        const Dm3ImageRecord& r = image.record;
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(r.present[bit], 1) << bit;
        EXPECT_EQ(r.csMm, 1.2);
        EXPECT_EQ(r.indicatedMagnification, 50000.0);
        EXPECT_EQ(r.voltage, 200000.0);
        EXPECT_EQ(image.wideField(r.name), u"TEM 1");
        EXPECT_EQ(image.wideField(r.operationMode), u"IMAGING");
        EXPECT_EQ(image.wideField(r.illuminationMode), u"TEM");
        EXPECT_EQ(image.wideField(r.operatorName), u"ann");
        EXPECT_EQ(image.wideField(r.specimen), u"Si");
        EXPECT_EQ(image.narrowText(DM3_TEXT_DESCRIPTION), "grain boundary");
    }
    {
        Dm3Image image(file.handle, 1);
        ASSERT_EQ(image.status, DM3_OK);
        const Dm3ImageRecord& r = image.record;
        // Only the voltage and the specimen are stored for this image, and their flags are the
        // last two.
        const BYTE expected[8] = {0, 0, 0, 0, 0, 0, 1, 1};
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(r.present[bit], expected[bit]) << bit;
        EXPECT_EQ(r.voltage, 300000.5);
        EXPECT_EQ(image.wideField(r.specimen), u"GaAs");
        // An absent number reads as 0, which a file could also store, so callers have to look at
        // the present flags. Absent texts are null pointers and not empty strings.
        EXPECT_EQ(r.csMm, 0.0);
        EXPECT_EQ(r.indicatedMagnification, 0.0);
        EXPECT_EQ(r.name, nullptr);
        EXPECT_EQ(r.operationMode, nullptr);
        EXPECT_EQ(r.illuminationMode, nullptr);
        EXPECT_EQ(r.operatorName, nullptr);
        EXPECT_EQ(image.narrowText(DM3_TEXT_DESCRIPTION), "");
    }
    {
        Dm3Image image(file.handle, 2);
        ASSERT_EQ(image.status, DM3_OK);
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(image.record.present[bit], 0) << bit;
        // Without image tags there is no format text either, and 4 x 4 falls back to Image.
        EXPECT_EQ(image.narrowText(DM3_TEXT_FORMAT), "Image");
    }
}

// ---- display limits

TEST_F(Dm3ModelTest, DisplayLimitsFromTheDocumentPart)
{
    // The first document object that names the image's list position decides, and no later one is
    // tried: a high limit of 10 without a low one gives no limits, even with a complete 20 and 2
    // after it. Objects that name other images are passed over, and half a pair of limits counts
    // as none.
    struct Case {
        const char* what;
        const char* documents; // JSON after "documents": or "" for none
        bool present;
        double high, low;
    } const cases[] = {
        {"one document object", R"([{"image": 0, "high": 100, "low": 5}])", true, 100, 5},
        {"the first of two for the image",
            R"([{"image": 0, "high": 10, "low": 1}, {"image": 0, "high": 20, "low": 2}])", true, 10, 1},
        {"another image's first", R"([{"image": 1, "high": 10, "low": 1}, {"image": 0, "high": 20.25, "low": -2}])",
            true, 20.25, -2},
        {"HighLimit without LowLimit", R"([{"image": 0, "high": 10}])", false, 0, 0},
        {"LowLimit without HighLimit", R"([{"image": 0, "low": 10}])", false, 0, 0},
        {"an incomplete first one decides", R"([{"image": 0, "high": 10}, {"image": 0, "high": 20, "low": 2}])", false,
            0, 0},
        {"no ImageDisplayInfo", R"([{"image": 0, "noDisplayInfo": true}])", false, 0, 0},
        {"document part for another image only", R"([{"image": 1, "high": 10, "low": 1}])", false, 0, 0},
        {"no document part", "", false, 0, 0},
        {"limits that need doubles", R"([{"image": 0, "high": 1e308, "low": -1e308}])", true, 1e308, -1e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only image 0 is looked at; the second entry gives the document objects another image to
        // name.
        std::string json = R"({"images": [{"dims": [4, 4], "type": 12}, {"dims": [4, 4], "type": 12}])";
        if (*c.documents)
            json += std::string(", \"documents\": ") + c.documents;
        const std::string path = make(json + "}");
        Dm3File file(path);
        ASSERT_EQ(file.status, DM3_OK);
        Dm3Image image(file.handle, 0);
        ASSERT_EQ(image.status, DM3_OK);
        EXPECT_EQ(image.record.limitsPresent != 0, c.present);
        // The zeros in the rows without limits only fill the table and are not compared.
        if (c.present) {
            // Equality holds only if the limits stay doubles all the way: 1e308 is far above the
            // largest single value, about 3.4e38.
            EXPECT_EQ(image.record.highLimit, c.high);
            EXPECT_EQ(image.record.lowLimit, c.low);
        }
    }
}

// ---- pixel arrays against the generator's values

// The values of a read pixel array, as doubles, by the data type's element
// layout (complex: real and imaginary part).
std::vector<double> dm3ModelDecode(DWORD code, const std::vector<uint8_t>& bytes)
{
    std::vector<double> out;
    // The argument zero is passed for its type alone, which T takes up; its value is not used.
    auto each = [&](auto zero, size_t stride) {
        using T = decltype(zero);
        // Ends before an incomplete element, so nothing past the array is read.
        for (size_t at = 0; at + sizeof(T) <= bytes.size(); at += stride) {
            T v;
            // The bytes need not be aligned for T, so they are copied. They are taken in the byte
            // order of the machine, which the read array must therefore have, whatever the order
            // in the file.
            std::memcpy(&v, bytes.data() + at, sizeof v);
            // A double holds the values of these types without loss, so the tests can compare for
            // equality.
            out.push_back(static_cast<double>(v));
        }
    };
    switch (code) {
    case 1:
        each(int16_t(), 2);
        break;
    case 2:
    // A complex pixel gives two values, so a 7 x 5 x 3 image of this type yields 210 of them.
    case 3:
        each(float(), 4);
        break;
    case 6:
    case 14:
        each(uint8_t(), 1);
        break;
    case 7:
    // Compared as one 4-byte integer, not split into parts.
    case 23:
        each(int32_t(), 4);
        break;
    case 9:
        each(int8_t(), 1);
        break;
    case 10:
        each(uint16_t(), 2);
        break;
    case 11:
        each(uint32_t(), 4);
        break;
    case 12:
    case 13:
        each(double(), 8);
        break;
    // Other codes give an empty list, which cannot match a generator file that holds values, so a
    // type used in a test without a case here fails.
    default:
        break;
    }
    return out;
}

TEST_F(Dm3ModelTest, PixelArraysMatchTheGeneratorInBothByteOrders)
{
    // Codes 5, 37 and 38 from the data type table are left out, as dm3ModelDecode has no case for
    // them.
    const int codes[] = {1, 2, 3, 6, 7, 9, 10, 11, 12, 13, 14, 23};
    // Two byte orders, twelve types and two fillings make 48 files, each written over the last.
    // The expected values are written anew with each of them.
    for (const char* order : {"le", "be"}) {
        for (int code : codes) {
            for (const char* data : {"ramp", "random:7"}) {
                SCOPED_TRACE(std::string(order) + " type " + std::to_string(code) + " " + data);
                const std::string expect = m_dir + "/expect.bin";
                const std::string path
                    = make(std::string(R"({"byteorder": ")") + order + R"(", "images": [{"dims": [7, 5, 3], "type": )"
                        + std::to_string(code) + R"(, "data": ")" + data + R"("}], "expect": ")" + expect + "\"}");
                Dm3File file(path);
                ASSERT_EQ(file.status, DM3_OK);
                Dm3Image image(file.handle, 0);
                ASSERT_EQ(image.status, DM3_OK);
                // elementSize covers both parts of a complex pixel, so type 13 gives 16 * 105 =
                // 1680 bytes.
                const size_t bytes = size_t(image.record.elementSize) * 7 * 5 * 3;
                // The eight bytes at the end show a write past the array. They are part of the
                // size given to the call, which must therefore stop by itself at the end of the
                // pixels.
                std::vector<uint8_t> buffer(bytes + 8, 0xAB);
                uint64_t written = 0;
                ASSERT_EQ(Dm3ReadImageData(image.handle, buffer.data(), buffer.size(), &written), DM3_OK);
                EXPECT_EQ(written, bytes);
                for (size_t i = bytes; i < buffer.size(); ++i)
                    ASSERT_EQ(buffer[i], 0xAB) << "written past the pixel array at " << i;
                // The extra bytes have to go before decoding, or they would be taken for pixels:
                // four more values for a 2-byte type.
                buffer.resize(bytes);
                const std::vector<double> expected = dm3model_test::expectedValues(expect);
                const std::vector<double> got = dm3ModelDecode(DWORD(code), buffer);
                // Stops the test on a difference, since the loop below indexes both lists by the
                // size of one.
                ASSERT_EQ(got.size(), expected.size());
                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(got[i], expected[i]) << "value " << i;
            }
        }
    }
}

TEST_F(Dm3ModelTest, PixelsStoredInAnotherTypeAreConverted)
{
    // Real 4 pixels the file holds as 16-bit integers, and 8-bit pixels
    // held as doubles: the array is converted into the image's own type.
    struct Case {
        // The third row is Real 8 pixels held as 4-byte signed integers.
        int type, storedAs;
    } const cases[] = {{2, 1}, {6, 12}, {12, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " stored as " + std::to_string(c.storedAs));
        const std::string expect = m_dir + "/expect.bin";
        const std::string path = make(R"({"images": [{"dims": [6, 4], "type": )" + std::to_string(c.type)
            + R"(, "dataAs": )" + std::to_string(c.storedAs) + R"(}], "expect": ")" + expect + "\"}");
        Dm3File file(path);
        ASSERT_EQ(file.status, DM3_OK);
        Dm3Image image(file.handle, 0);
        ASSERT_EQ(image.status, DM3_OK);
        // Sized for 24 pixels of the image's own type and not of the stored one: the second row
        // needs 24 bytes, although its doubles take 24 * 8 = 192 in the file.
        std::vector<uint8_t> buffer(size_t(image.record.elementSize) * 24);
        uint64_t written = 0;
        ASSERT_EQ(Dm3ReadImageData(image.handle, buffer.data(), buffer.size(), &written), DM3_OK);
        EXPECT_EQ(written, buffer.size());
        // Comparing whole vectors also compares their lengths.
        EXPECT_EQ(dm3ModelDecode(DWORD(c.type), buffer), dm3model_test::expectedValues(expect));
    }
}

TEST_F(Dm3ModelTest, ArraysThatCannotBeReadFail)
{
    // 64-bit integers have no tag type; dimensions that claim more than the
    // array holds, or more bytes than 64 bits count, do not read.
    const std::string path = make(R"({"images": [{"dims": [3, 2], "type": 37}, {"dims": [2, 2], "type": 6,
        "fakeDims": [4, 4]}, {"dims": [2, 2], "type": 12, "fakeDims": [65536, 65536, 65536, 65536]},
        {"dims": [2, 2], "type": 6, "fakeDims": [65536, 65536, 2]}]})");
    Dm3File file(path);
    ASSERT_EQ(file.status, DM3_OK);
    std::vector<uint8_t> buffer(64, 0xAB);
    // Images 0 and 1 would need 6 * 8 = 48 and 4 * 4 = 16 bytes. The 64 given are enough for both,
    // so the failure cannot come from a small buffer.
    for (DWORD k = 0; k < 2; ++k) {
        Dm3Image image(file.handle, k);
        // Opening succeeds even with sizes the array does not bear out; they are held against it
        // only when the pixels are read.
        ASSERT_EQ(image.status, DM3_OK);
        uint64_t written = 99;
        EXPECT_EQ(Dm3ReadImageData(image.handle, buffer.data(), buffer.size(), &written), DM3_READ_FAILED) << k;
        EXPECT_EQ(written, 99u);
    }
    // Image 2 claims 65536 four times, 2^64 elements of 8 bytes: in 64 bits that product wraps to
    // 0, and the array would seem empty. Image 3 claims 2^33 bytes, which 64 bits can count but
    // which wraps to 0 in 32, while its array holds 4.
    for (DWORD k = 2; k < 4; ++k) {
        Dm3Image image(file.handle, k);
        ASSERT_EQ(image.status, DM3_OK);
        uint64_t written = 99;
        // The size given is a lie the check must not need: nothing is read.
        EXPECT_EQ(Dm3ReadImageData(image.handle, buffer.data(), UINT64_MAX, &written), DM3_READ_FAILED) << k;
        EXPECT_EQ(written, 99u);
    }
    // One buffer served all four reads, so this single pass shows that none of them wrote a byte
    // before failing.
    for (uint8_t b : buffer)
        ASSERT_EQ(b, 0xAB);
}

} // namespace
