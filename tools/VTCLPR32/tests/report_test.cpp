// The caliper's report object: which items are available, the item's name
// as text, the profile picture at the chart's size with a line at each
// edge, and the object as the report generator sees it.
#include "source_fixture.h"

#include "ksgrph32.h"
#include "report_client.h"
#include "source.h"
#include "vtrpt32.h"

#include <vtsys/wingdi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using clprtest::CaliperSource;

std::string textOf(LRESULT answer, size_t* size = nullptr)
{
    auto block = reinterpret_cast<HGLOBAL>(answer);
    if (!block)
        return "<none>";
    if (size)
        *size = GlobalSize(block);
    const char* p = static_cast<const char*>(GlobalLock(block));
    // The length is limited by the block's size, so text without a terminator cannot be read past
    // its end. The copy has to be made before the unlock and free below.
    std::string s = p ? std::string(p, strnlen(p, GlobalSize(block))) : std::string("<unlocked>");
    GlobalUnlock(block);
    GlobalFree(block);
    return s;
}

std::vector<double> ramp(size_t n)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<double>(i);
    return v;
}

TEST_F(CaliperSource, ItemsAreAvailableWhenTheCurrentSamplerHasWhatTheyShow)
{
    // The three flags are the answers expected at three successive stages of one task: empty, with
    // a sampler, then with a measurement too. The "plot" row stays false throughout, which pins
    // that item names are matched by case.
    const struct {
        const char* item;
        bool before, withProfile, withMeasurement;
    } cases[] = {
        {"Plot", false, true, true},
        {"GridMeas", false, false, true},
        {"GridStat", false, false, true},
        {"Other", false, false, false},
        {"plot", false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clpr::AnswerReport(task, 0, 0, c.item), c.before ? 1 : 0) << c.item;
    clpr::EdgeDetector& a = addDetector("Edge", "A");
    addSampler("Line1", {{3}}, 1.0, ramp(20));
    for (const auto& c : cases)
        EXPECT_EQ(clpr::AnswerReport(task, 0, 0, c.item), c.withProfile ? 1 : 0) << c.item;
    // The measurement keeps the detector's address. That stays valid because the task holds its
    // detectors through unique pointers, which do not move them when the list grows.
    task->measurements.push_back({clpr::kDist, &a, nullptr});
    for (const auto& c : cases)
        EXPECT_EQ(clpr::AnswerReport(task, 0, 0, c.item), c.withMeasurement ? 1 : 0) << c.item;
    // No sampler selected: nothing to show.
    state->selectedObject = nullptr;
    // The sampler and the measurement are still in the records here; clearing the selection alone
    // makes the item unavailable.
    EXPECT_EQ(clpr::AnswerReport(task, 0, 0, "Plot"), 0);
    EXPECT_EQ(clpr::AnswerReport(nullptr, 0, 0, "Plot"), 0);
}

TEST_F(CaliperSource, AskedAsTextAnItemGivesItsNameAndTwoZeroBytes)
{
    size_t size = 0;
    // No sampler has been added, a state in which GridStat counts as unavailable, yet its name is
    // still given as text. The block must hold exactly 8 + 2 = 10 bytes.
    EXPECT_EQ(textOf(clpr::AnswerReport(task, 1, CF_TEXT, "GridStat"), &size), "GridStat");
    EXPECT_EQ(size, std::strlen("GridStat") + 2);
    EXPECT_EQ(textOf(clpr::AnswerReport(task, 1, CF_TEXT, "Nothing")), "<none>");
}

TEST_F(CaliperSource, ThePlotIsAPictureOfTheChartsSizeInHundredthsOfAMillimetre)
{
    clpr::EdgeDetector& a = addDetector("Edge", "A");
    a.color = RGB(255, 0, 0);
    addSampler("Line1", {{10, 30}}, 1.0, ramp(41));
    auto block = reinterpret_cast<HGLOBAL>(clpr::AnswerReport(task, 1, CF_METAFILEPICT, "Plot"));
    ASSERT_NE(block, nullptr);
    ASSERT_GE(GlobalSize(block), sizeof(METAFILEPICT));
    // The structure is copied while the block is locked, so its fields can be used after the
    // unlock. The metafile handle in it still refers to the one metafile, which is deleted further
    // down.
    const METAFILEPICT pict = *static_cast<const METAFILEPICT*>(GlobalLock(block));
    GlobalUnlock(block);
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(pict.mm, MM_ANISOTROPIC);
    // Pixels become hundredths of a millimetre, 2540 to the inch, rounded to nearest by adding
    // half the divisor. At 96 dpi, 400 pixels give 1016048 / 96 = 10583 and 300 pixels give 762048
    // / 96 = 7938.
    EXPECT_EQ(pict.xExt, (400 * 2540 + dpiX / 2) / dpiX);
    EXPECT_EQ(pict.yExt, (300 * 2540 + dpiY / 2) / dpiY);
    ASSERT_NE(pict.hMF, nullptr);
    // The picture drawn: the two edges stand as red columns of pixels, the
    // second twice as far from the axis's start as the first (at 10 and 30
    // of 0-40, a quarter and three quarters of the plot's width).
    const std::string file = ::testing::TempDir() + "clpr_plot.bmp";
    ASSERT_EQ(GrPictureToFile(block, file.c_str()), GR_FILE_WRITTEN);
    // Freeing the block does not delete the metafile it names, so that goes separately, and only
    // after the picture has been written out.
    DeleteMetaFile(pict.hMF);
    GlobalFree(block);
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> bytes;
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    std::remove(file.c_str());
    ASSERT_GT(bytes.size(), 54u);
    const auto le32 = [&](size_t at) {
        return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    // A bitmap's height is negative when its rows run from the top down. The count of red pixels
    // per column is the same in either row order, so the absolute value is enough.
    const int32_t offset = le32(10), width = le32(18), height = std::abs(le32(22));
    const int bits = bytes[28] | bytes[29] << 8;
    ASSERT_TRUE(bits == 24 || bits == 32) << bits;
    // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15 bytes and are
    // stored in 16.
    const size_t pixel = static_cast<size_t>(bits / 8), row = (static_cast<size_t>(width) * pixel + 3) / 4 * 4;
    std::vector<int> redColumns;
    for (int x = 0; x < width; ++x) {
        int red = 0;
        for (int y = 0; y < height; ++y) {
            const size_t at
                = static_cast<size_t>(offset) + static_cast<size_t>(y) * row + static_cast<size_t>(x) * pixel;
            // Pixels are stored blue, green, red, so the red value is the third byte.
            if (at + 2 < bytes.size() && bytes[at + 2] > 200 && bytes[at + 1] < 60 && bytes[at] < 60)
                ++red;
        }
        if (red > height / 3)
            redColumns.push_back(x);
    }
    ASSERT_EQ(redColumns.size(), 2u) << "one column per edge";
    // Half the plot's width apart, and the plot takes most of the picture.
    EXPECT_GE(redColumns[1] - redColumns[0], width / 4);
    // The edges are 20 of 40 apart, half the plot's width, and the plot is narrower than the
    // picture. In a picture 400 wide the gap must therefore be 100 to 199 columns.
    EXPECT_LT(redColumns[1] - redColumns[0], width / 2);
}

TEST_F(CaliperSource, TheObjectIsServedToTheGeneratorWithItsThreeItems)
{
    clpr::RegisterReportObject(*task);
    ASSERT_GT(clpr::ReportObjectHandle(), 0);
    const LONG handle = clpr::ReportObjectHandle();
    clpr::RegisterReportObject(*task);
    EXPECT_EQ(clpr::ReportObjectHandle(), handle) << "registered once";
    vtsys::harness::pumpPending();
    rpttest::ReportClient generator;
    EXPECT_EQ(generator.listed("キャリパー"), 1u) << generator.services();
    HCONV conv = generator.object("キャリパー");
    if (!conv)
        GTEST_SKIP() << "the object was registered under an earlier frame, whose servers are shut down";
    EXPECT_EQ(generator.text(conv, "Data Objects"),
        "Plot,キャリパー.輝度プロファイル,輝度プロファイル,1;GridMeas,キャリパー.測定,測定,2;"
        "GridStat,キャリパー.統計,統計,2;");
    // The item is listed above whatever the state, but no sampler exists in this test, so its
    // availability is "False".
    EXPECT_EQ(generator.text(conv, "Plot", RPT_FORMAT_AVAILABILITY), "False");
    DdeDisconnect(conv);
}

} // namespace
