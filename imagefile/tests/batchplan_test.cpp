// The pure parts of batch conversion: destination names, the recorded
// statement, the classes and compressions a format's option words offer,
// the file form of each class and the converter chosen for each pair.
#include "batchplan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace batchplan_tests {

using namespace stdfile::batch;

// The part of the pattern after the star replaces everything from the last dot of the name on, so
// scan.TIFF with *.tif gives scan.tif. Earlier dots stay, which keeps cells.01.tif and
// cells.02.tif apart at the destination. A name without a dot has the extension appended, and
// quotes, ampersands and UTF-8 bytes pass through unchanged.
TEST(BatchPlan, destinationNameReplacesOnlyTheLastExtension)
{
    struct Case {
        const char* name;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"cells.01.tif", "*.jpg", "cells.01.jpg"},
        {"cells.02.tif", "*.jpg", "cells.02.jpg"},
        {"a.tif", "*.bmp", "a.bmp"},
        {"a.jpg", "*.bmp", "a.bmp"},
        {"scan.TIFF", "*.tif", "scan.tif"},
        {"noextension", "*.tif", "noextension.tif"},
        {"my \"best\" & more.pcx", "*.gif", "my \"best\" & more.gif"},
        {"gr\xc3\xbcn.tif", "*.tga", "gr\xc3\xbcn.tga"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(destinationName(c.name, c.pattern), c.expected) << c.name;
}

TEST(BatchPlan, constantNamesOfCompressionsAndClasses)
{
    // Codes 1, 3 and -1 share PXFCOMP_DEFAULT, so a code without a constant of its own still
    // yields a word that can stand in a statement.
    const std::pair<int, const char*> compressions[] = {{0, "PXFCOMP_NONE"}, {2, "PXFCOMP_RLE"}, {4, "PXFCOMP_CCITTG3"},
        {5, "PXFCOMP_CCITTG4"}, {6, "PXFCOMP_LZW"}, {7, "PXFCOMP_LZWHPRED"}, {8, "PXFCOMP_JPEG"},
        {1, "PXFCOMP_DEFAULT"}, {3, "PXFCOMP_DEFAULT"}, {-1, "PXFCOMP_DEFAULT"}};
    for (const auto& [code, name] : compressions)
        EXPECT_STREQ(compressionConstant(code), name) << code;
    // A class without a constant gives an empty string and not a null pointer; EXPECT_STREQ treats
    // the two as different.
    const std::pair<int, const char*> classes[]
        = {{1, "IMC_GRAY"}, {2, "IMC_PALETTE"}, {3, "IMC_RGB"}, {4, "IMC_GRAY12"}, {5, "IMC_FLOAT"}, {6, "IMC_GRAY16"},
            {8, "IMC_RGB36"}, {9, "IMC_RGB48"}, {0, ""}, {7, ""}, {10, ""}};
    for (const auto& [cls, name] : classes)
        EXPECT_STREQ(classConstant(cls), name) << cls;
}

TEST(BatchPlan, statementNamesBothExtensionsInUpperCaseAndEndsWith0096)
{
    // The destination comes before the source, in the call as in the statement. The spacing counts
    // too: no space follows the first commas, one follows the compression. The dialog test
    // searches the recorded text for this same form.
    EXPECT_EQ(convertStatement("/d/cells.01.jpg", "jpg", "/s/cells.01.tif", "tif", 8, 1),
        "VtWsConvertFile(\"/d/cells.01.jpg\",\"JPG\",\"/s/cells.01.tif\",\"TIF\",PXFCOMP_JPEG, IMC_GRAY, 0, 0, 96)");
    // Quotes are doubled for the macro language; other bytes stay.
    EXPECT_EQ(convertStatement("/d/a \"b\".bmp", "bmp", "/s/a \"b\" & c\xc3\xa9.tif", "tif", 1, 9),
        "VtWsConvertFile(\"/d/a \"\"b\"\".bmp\",\"BMP\",\"/s/a \"\"b\"\" & c\xc3\xa9.tif\",\"TIF\",PXFCOMP_DEFAULT, "
        "IMC_RGB48, 0, 0, 96)");
}

// Option words of built-in rows of the registry.
constexpr int32_t kTif[8] = {287, 43569, 32817, 13361, 0, 0, 0, 3584};
// Words 1 (32832 = 32768 + 64) and 3 (1088 = 1024 + 64) both contain 64, and the compression test
// expects code 8, JPEG, from each of them.
constexpr int32_t kJpg[8] = {0, 32832, 0, 1088, 0, 0, 0, 0};
constexpr int32_t kFlf[8] = {0, 32769, 0, 9217, 0, 0, 0, 3585};
constexpr int32_t kBmp[8] = {257, 34819, 32771, 1025, 0, 0, 0, 0};
constexpr int32_t kGif[8] = {272, 35344, 32784, 0, 0, 0, 0, 0};
// Words 1 to 3 are zero here, and the row offers no class at all.
constexpr int32_t kPcd[8] = {0, 0, 0, 0, 0, 0, 1, 0};

// Keeps the order in which the classes are offered, because the tests compare order as well as
// content.
std::vector<int> classesOf(const int32_t* options)
{
    std::vector<int> out;
    for (const OfferedClass& c : offeredClasses(options))
        out.push_back(c.cls);
    return out;
}

TEST(BatchPlan, classesOfferedInListOrderFromTheOptionWords)
{
    // The order is that of the list shown to the user, not of the codes: floating point, class 5,
    // comes after class 9.
    EXPECT_EQ(classesOf(kTif), (std::vector<int> {1, 2, 3, 4, 6, 8, 9, 5}));
    EXPECT_EQ(classesOf(kJpg), (std::vector<int> {1, 3}));
    EXPECT_EQ(classesOf(kFlf), (std::vector<int> {1, 3, 4, 6, 9, 5}));
    EXPECT_EQ(classesOf(kBmp), (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(classesOf(kGif), (std::vector<int> {1, 2}));
    EXPECT_TRUE(classesOf(kPcd).empty());
    // The option word that lists each class's compressions.
    std::vector<int> words;
    for (const OfferedClass& c : offeredClasses(kTif))
        words.push_back(c.word);
    // Classes of one kind share a word: 12-bit, 16-bit and floating point grey use word 1 like
    // 8-bit grey, and 36-bit and 48-bit colour use word 3.
    EXPECT_EQ(words, (std::vector<int> {1, 2, 3, 1, 1, 3, 3, 1}));
}

TEST(BatchPlan, compressionsOfTheClassesWordJpegOnlyForGreyAndColour)
{
    struct Case {
        const int32_t* options;
        int word, cls;
        std::vector<int> expected;
    };
    // The low bits of a word select compressions in the order 0, 2, 4, 5, 6, 7, 8. In 0x11F bits 0
    // to 4 are set, giving 0, 2, 4, 5, 6. JPEG also depends on the class: word 1 of the JPEG row
    // gives 8 for class 1 but nothing for class 4.
    const Case cases[] = {
        {kTif, 1, 1, {0, 6, 7}}, {kTif, 2, 2, {0, 6, 7}}, {kTif, 3, 9, {0, 6, 7}}, {kJpg, 1, 1, {8}}, {kJpg, 3, 3, {8}},
        {kJpg, 1, 4, {}}, {kBmp, 1, 1, {0, 2}}, {kGif, 2, 2, {6}},
        {kTif, 0, 1, {0, 2, 4, 5, 6}}, // word 0 (bilevel): 287 = 0x11F
    };
    for (const Case& c : cases)
        EXPECT_EQ(offeredCompressions(c.options, c.word, c.cls), c.expected) << c.word << " " << c.cls;
}

TEST(BatchPlan, fileFormOfEachClass)
{
    struct Case {
        int cls, model, bitsPerSample, bitsPerPixel;
    };
    // Bits per pixel are the bits per sample times the samples, so class 8 has 3 x 12 = 36. Class
    // 7 has no form and is marked by model -1.
    const Case cases[] = {{0, 0, 1, 1}, {1, 1, 8, 8}, {2, 2, 8, 8}, {3, 3, 8, 24}, {4, 1, 12, 12}, {5, 1, 32, 32},
        {6, 1, 16, 16}, {8, 3, 12, 36}, {9, 3, 16, 48}, {7, -1, 0, 0}};
    for (const Case& c : cases) {
        const FileForm f = fileFormOf(c.cls);
        EXPECT_EQ(f.model, c.model) << c.cls;
        if (c.model >= 0) {
            EXPECT_EQ(f.bitsPerSample, c.bitsPerSample) << c.cls;
            EXPECT_EQ(f.bitsPerPixel, c.bitsPerPixel) << c.cls;
        }
    }
}

TEST(BatchPlan, converterChosenForEachPair)
{
    struct Case {
        int src, dst;
        bool copy, expand;
        int first, second;
        bool range;
        double low, high;
    };
    // A second converter appears where deep colour goes to a palette: 78 or 86 runs first, then
    // 20, the converter that plain colour uses directly. A palette source is expanded before its
    // converter runs, and going to colour needs no converter after that.
    const Case cases[] = {
        {kGrey16, kGrey, false, false, 50, 0, false, 0, 65535},
        {kGrey16, kGrey16, true, false, 0, 0, false, 0, 0},
        {kGrey, kGrey, true, false, 0, 0, false, 0, 0},
        {kBilevel, kGrey, false, false, 0, 0, false, 0, 255},
        {kBilevel, kRgb, false, false, 14, 0, false, 0, 255},
        {kPalette, kPalette, true, false, 0, 0, false, 0, 0},
        {kPalette, kGrey, false, true, 16, 0, false, 0, 255},
        {kPalette, kRgb, false, true, 0, 0, false, 0, 255},
        {kGrey, kPalette, false, false, 0, 0, false, 0, 255},
        {kRgb, kPalette, false, false, 20, 0, false, 0, 255},
        {kRgb36, kPalette, false, false, 78, 20, false, 0, 4095},
        {kRgb48, kPalette, false, false, 86, 20, false, 0, 65535},
        {kFloat, kGrey, false, false, 39, 0, true, 0, 255},
        {kFloat, kGrey16, false, false, 48, 0, true, 0, 255},
        {kGrey12, kFloat, false, false, 36, 0, true, 0, 4095},
        {kGrey16, kFloat, false, false, 52, 0, true, 0, 65535},
        {kRgb, kFloat, false, false, 31, 0, true, 0, 255},
        {kGrey12, kGrey16, false, false, 47, 0, false, 0, 4095},
        {kGrey16, kGrey12, false, false, 51, 0, false, 0, 65535},
        {kRgb36, kRgb48, false, false, 79, 0, false, 0, 4095},
        {kRgb48, kRgb36, false, false, 87, 0, false, 0, 65535},
        {kRgb, kRgb48, false, false, 73, 0, false, 0, 255},
        {kFloat, kFloat, true, false, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + " -> " + std::to_string(c.dst));
        const RowPlan p = rowPlan(c.src, c.dst);
        EXPECT_TRUE(p.valid);
        EXPECT_EQ(p.copy, c.copy);
        // A copied row needs no converter or range, so the remaining columns of such a case are
        // placeholders.
        if (c.copy)
            continue;
        EXPECT_EQ(p.expandPalette, c.expand);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.second, c.second);
        EXPECT_EQ(p.usesRange, c.range);
        EXPECT_EQ(p.sourceRange, c.src == kFloat);
        // A fixed range exists for integer sources, such as 0 to 4095 for 12 bits. A floating
        // point source takes its range from the image, so the low and high in its table rows are
        // not compared.
        if (c.src != kFloat) {
            EXPECT_EQ(p.fixedRange[0], c.low);
            EXPECT_EQ(p.fixedRange[1], c.high);
        }
    }
    // Bilevel is never a destination; unknown classes have no plan.
    EXPECT_FALSE(rowPlan(kGrey, kBilevel).valid);
    EXPECT_FALSE(rowPlan(7, kGrey).valid);
    EXPECT_FALSE(rowPlan(kGrey, 7).valid);
}

} // namespace batchplan_tests
