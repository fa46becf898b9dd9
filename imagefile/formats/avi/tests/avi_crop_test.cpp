// VtWsLoadPreview (path, format, left, top, right, bottom; edges inclusive)
// on AVI files from a BASIC macro run headless: the rectangle of frame 0
// cut once, its size and pixels those of the ffmpeg program's crop of the
// same frame, with good, too-small and wrong arguments; and the image a cut
// load makes says where it was cut from, so that the statement recorded for
// it names the file and the rectangle.
#include "avi_support.h"
#include "load_probe.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace avi_crop_test {

using namespace avi_test;

// Width and height of a TIFF file's first page read with libtiff.
std::pair<int, int> tiffSize(const std::string& path)
{
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return {0, 0};
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tif);
    return {static_cast<int>(width), static_cast<int>(height)};
}

class AviCrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("avi_crop");
        clip = dir + "/clip.avi";
        ASSERT_TRUE(ffmpegClip(clip, "ffv1", 3));
        format_test::mainWindow();
    }

    // ffmpeg's crop of frame 0: w x h pixels from x, y.
    std::string ffmpegCrop(const std::string& path, int x, int y, int w, int h) const
    {
        return format_test::commandOutput("ffmpeg -nostdin -loglevel error -i " + quoted(path)
            + " -vf crop=" + std::to_string(w) + ":" + std::to_string(h) + ":" + std::to_string(x) + ":"
            + std::to_string(y) + " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    }

    std::string dir, clip;
};

// The size and place of the crop in the 64 x 48 frame follow from the
// edges: the rectangle is cut to the frame, and one with nothing inside it
// opens nothing.
TEST_F(AviCrop, VtWsLoadPreviewWithGoodTooSmallAndWrongArguments)
{
    struct Case {
        const char* name;
        std::string args;        // after the path
        std::string result;      // "" a document id (0 or more)
        int x, y, width, height; // of the part of frame 0 loaded
        const char* words;       // on the error output
    };
    const std::string path = "\"" + clip + "\"";
    const Case cases[] = {
        {"inside", path + ", \"avi\", 10, 5, 40, 30", "", 10, 5, 31, 26, nullptr},
        {"by extension", path + ", \"\", 10, 5, 40, 30", "", 10, 5, 31, 26, nullptr},
        {"the whole frame", path + ", \"avi\", 0, 0, 63, 47", "", 0, 0, 64, 48, nullptr},
        {"one pixel", path + ", \"avi\", 7, 9, 7, 9", "", 7, 9, 1, 1, nullptr},
        {"past the right and bottom", path + ", \"avi\", 50, 40, 100, 100", "", 50, 40, 14, 8, nullptr},
        {"before the left and top", path + ", \"avi\", -5, -3, 20, 10", "", 0, 0, 21, 11, nullptr},
        {"outside the frame", path + ", \"avi\", 70, 50, 90, 60", "-1000", 0, 0, 0, 0, "outside the frames"},
        {"right before left", path + ", \"avi\", 40, 30, 10, 5", "-1000", 0, 0, 0, 0, "outside the frames"},
        {"missing file", "\"" + dir + "/none.avi\", \"avi\", 1, 1, 5, 5", "-1000", 0, 0, 0, 0,
            "the file cannot be opened"},
        {"empty path", "\"\", \"avi\", 1, 1, 5, 5", "-1000", 0, 0, 0, 0, nullptr},
        {"no such format", path + ", \"qqq\", 1, 1, 5, 5", "-1000", 0, 0, 0, 0, nullptr},
    };
    std::vector<SavingCall> calls;
    for (const Case& c : cases)
        calls.push_back({c.name, "VtWsLoadPreview(" + c.args + ")"});
    batch_run::Outcome o;
    std::vector<std::string> results;
    ASSERT_NO_FATAL_FAILURE(runSavingCases(dir, calls, o, results));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string& result = results[i];
        const std::string saved = savedCase(dir, i);
        if (c.words) {
            EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
        }
        if (!c.result.empty()) {
            EXPECT_EQ(result, c.result) << o.err;
            EXPECT_FALSE(format_test::fileExists(saved));
            continue;
        }
        EXPECT_GE(std::stol(result), 0) << o.err;
        EXPECT_EQ(tiffSize(saved), (std::pair<int, int> {c.width, c.height}));
        const std::vector<std::string> pages = avi_test::tiffPages(saved);
        ASSERT_EQ(pages.size(), 1u) << "frame 0 alone";
        EXPECT_TRUE(pages[0] == ffmpegCrop(clip, c.x, c.y, c.width, c.height)) << "ffmpeg's crop";
    }

    const batch_run::Outcome few = format_test::runMacro(
        dir, "Sub Main\r\n Print VtWsLoadPreview(\"" + clip + "\", \"avi\", 10, 5, 40)\r\nEnd Sub\r\n");
    EXPECT_NE(few.status, 0);
    EXPECT_NE(few.err.find("Argument not optional"), std::string::npos) << few.err;
}

// A load of a marked area through the library: the image has no file name
// of its own (saving it must not replace the file with a part of it), and
// names the file and the rectangle cut, as the module loader's cuts do.
TEST_F(AviCrop, CutImageSaysWhereItWasCutFrom)
{
    LoadRequest request = format_test::loadRequest(clip);
    request.FormatIndex = StdFileFormatIndexFromExt("avi");
    const LONG rect[4] = {50, 40, 100, 100};
    std::copy(std::begin(rect), std::end(rect), request.CropRect);
    StdFileLoadSelection()->PreviewCrop = 1;
    const LONG image = LoadImageFile(format_test::mainWindow(), &request, -1, nullptr);
    ASSERT_GE(image, 0);
    EXPECT_EQ(format_test::imageSize(image), (std::pair<int, int> {14, 8}));
    EXPECT_EQ(frameCount(image), 3);
    EXPECT_EQ(fileNameOf(image), "");
    EXPECT_EQ(tagText(image, -927), clip);
    EXPECT_EQ(tagValues(image, -928), (std::vector<int32_t> {50, 40, 63, 47})) << "the part of the frame cut";
    EXPECT_TRUE(tagValues(image, -890).empty()) << "all frames";
    CorImgFree(image);

    // Without a marked area the whole frames load under the file's name.
    const LONG whole = format_test::load(clip);
    ASSERT_GE(whole, 0);
    EXPECT_EQ(fileNameOf(whole), clip);
    EXPECT_TRUE(tagValues(whole, -928).empty());
    CorImgFree(whole);
}

} // namespace avi_crop_test
