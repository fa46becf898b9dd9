// Masks and previews of the colour segmentation tool in the program (its
// main frame and image windows in-process): new masks of every image
// class inside an elliptical area of interest against numpy range masks,
// masks in place, the preview tables of grey and palette images, and a
// pass that loses an area part way leaving the image as it was.
#include "seg_test_support.h"

#include "appfw/frame.h"
#include "corimg.h"
#include "model/aoistate.h"
#include "model/programinfo.h"
#include "model/toolevent.h"
#include "opxaoi.h"
#include "vtmcall32_commands.h"
#include "vtproto/segprop.h"
#include "vtproto/toolproto.h"
#include "vtutil/display.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace segmasktest {
namespace {

using segsupport::capture;
using segsupport::channelsOf;

int sampleKind(int type)
{
    return type == IMC_FLOAT ? 2 : (type == IMC_GRAY || type == IMC_PALETTE || type == IMC_RGB) ? 0 : 1;
}
size_t sampleBytes(int type)
{
    const int k = sampleKind(type);
    return k == 0 ? 1 : k == 1 ? 2 : 4;
}

struct Bounds {
    double low[3];
    double high[3];
};

class SegMask : public segsupport::SegToolTest {
protected:
    void TearDown() override
    {
        if (auto failAfter = tool<int* (*)()>("SegMaskFailAreaAfterForTest"))
            *failAfter() = -1;
        SegToolTest::TearDown();
    }

    // An image of `type` holding `samples` (channels interleaved), in a window of its own (active).
    CORIMG openImage(int type, int width, int height, const std::vector<uint8_t>& samples)
    {
        const CORIMG image = CorImgCreate(width, height, type, 0);
        EXPECT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        EXPECT_NE(area, nullptr);
        const size_t rowBytes = size_t(width) * size_t(channelsOf(type)) * sampleBytes(type);
        for (int y = 0; y < height; ++y)
            std::memcpy(CorImgGetRowPtr(area, y), &samples[size_t(y) * rowBytes], rowBytes);
        CorImgCloseArea(area);
        EXPECT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        return image;
    }

    // An elliptical area of interest on the active window.
    void setEllipse(const RECT& box)
    {
        HWND view = GetActiveImageWindow();
        ASSERT_NE(view, nullptr);
        SetWindowAoiType(view, 2);
        SetWindowEllipse(view, box);
        ASSERT_NE(SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0), 0);
    }

    // Classes written into the record: defined, not inverted, all counted.
    void setClasses(CSegProp& p, const std::vector<Bounds>& classes, int model)
    {
        p.colorModel = model;
        p.classCount = int(classes.size());
        p.currentClass = 0;
        for (size_t k = 0; k < classes.size(); ++k) {
            CSegClass& c = p.classes[k];
            for (int ch = 0; ch < 3; ++ch) {
                c.low[ch] = float(classes[k].low[ch]);
                c.high[ch] = float(classes[k].high[ch]);
            }
            c.defined = 1;
            c.invert = 0;
        }
    }

    // numpy's range masks of the samples: 1 selected, 0 not, 2 either.
    std::vector<uint8_t> oracle(int type, int width, int height, const std::vector<uint8_t>& samples,
        const std::vector<Bounds>& classes, int model)
    {
        const std::string stem = ::testing::TempDir() + "seg_mask_" + std::to_string(getpid()) + "_";
        const std::string raw = stem + "in.raw";
        const std::string out = stem + "out.raw";
        {
            std::ofstream f(raw, std::ios::binary);
            const int max = type == IMC_RGB36 ? 4095 : type == IMC_RGB48 ? 65535 : 255;
            const int32_t head[7]
                = {width, height, channelsOf(type), sampleKind(type), model, max, int32_t(classes.size())};
            f.write(reinterpret_cast<const char*>(head), sizeof head);
            for (const Bounds& b : classes) {
                f.write(reinterpret_cast<const char*>(b.low), sizeof b.low);
                f.write(reinterpret_cast<const char*>(b.high), sizeof b.high);
            }
            f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size()));
        }
        const std::string command
            = std::string("/usr/bin/python3 ") + VTSEG32_ORACLE_DIR + "/range_masks.py " + raw + " " + out;
        int status = -1;
        const std::string answer = capture(command, status);
        EXPECT_EQ(status, 0) << command << "\n" << answer;
        std::vector<uint8_t> mask(size_t(width) * size_t(height));
        std::ifstream in(out, std::ios::binary);
        in.read(reinterpret_cast<char*>(mask.data()), std::streamsize(mask.size()));
        EXPECT_EQ(in.gcount(), std::streamsize(mask.size()));
        std::remove(raw.c_str());
        std::remove(out.c_str());
        return mask;
    }
};

std::vector<uint8_t> randomSamples(int type, int width, int height, uint32_t seed)
{
    std::mt19937 rng(seed);
    const size_t n = size_t(width) * size_t(height) * size_t(channelsOf(type));
    std::vector<uint8_t> bytes(n * sampleBytes(type));
    for (size_t i = 0; i < n; ++i) {
        switch (type) {
        case IMC_FLOAT: {
            const float v = float(int(rng() % 4001) - 2000) / 1000.0f; // -2 .. 2 in steps of 1/1000
            std::memcpy(&bytes[i * 4], &v, 4);
            break;
        }
        case IMC_GRAY16:
        case IMC_RGB48: {
            const uint16_t v = uint16_t(rng() % 65536);
            std::memcpy(&bytes[i * 2], &v, 2);
            break;
        }
        case IMC_GRAY12:
        case IMC_RGB36: {
            const uint16_t v = uint16_t(rng() % 4096);
            std::memcpy(&bytes[i * 2], &v, 2);
            break;
        }
        default:
            bytes[i] = uint8_t(rng() % 256);
        }
    }
    return bytes;
}

// The pixels of row y of the image's area of interest: the runs of its shape.
std::vector<uint8_t> aoiCover(CORIMG image, int width, int height)
{
    std::vector<uint8_t> cover(size_t(width) * size_t(height), 0);
    AOISHAPE shape = OpxAoiGetImageAoi(image);
    std::vector<OPXAOI_RUN> runs(AOI_MAX_ROW_RUNS);
    for (int y = 0; y < height; ++y) {
        const LONG n = shape ? OpxAoiGetRowRuns(shape, runs.data(), y) : 1;
        if (!shape)
            runs[0] = {0, SHORT(width - 1)};
        for (int i = 0; i < int(n & 0xFFFF); ++i)
            for (int x = std::max<int>(runs[size_t(i)].first, 0); x <= std::min<int>(runs[size_t(i)].last, width - 1);
                 ++x)
                cover[size_t(y) * size_t(width) + size_t(x)] = 1;
    }
    return cover;
}

// A sample of a row of an open area as a double.
double sampleAt(const void* row, int type, size_t index)
{
    switch (sampleKind(type)) {
    case 0:
        return static_cast<const uint8_t*>(row)[index];
    case 1:
        return static_cast<const uint16_t*>(row)[index];
    default:
        return static_cast<const float*>(row)[index];
    }
}

// A new mask inside the elliptical area of interest equals numpy's range
// masks: 255 (4095 or 65535 in every channel of deep colour) where a class
// holds the pixel, 0 elsewhere; the mask covers the area's bounding box.
TEST_F(SegMask, ANewMaskIsTheRangeMaskInsideTheArea)
{
    struct Case {
        const char* name;
        int type;
        int model;
        std::vector<Bounds> classes;
        int white;
    };
    // clang-format off
    const Case cases[] = {
        {"GRAY8", IMC_GRAY, 0, {{{20, 0, 0}, {60, 0, 0}}, {{100, 0, 0}, {100, 0, 0}}, {{200, 0, 0}, {255, 0, 0}}}, 255},
        {"GRAY16", IMC_GRAY16, 0, {{{1000, 0, 0}, {9000, 0, 0}}, {{30000, 0, 0}, {47000, 0, 0}}}, 255},
        {"FLOAT", IMC_FLOAT, 0, {{{-1.5, 0, 0}, {-0.25, 0, 0}}, {{0.5, 0, 0}, {0.75, 0, 0}}, {{1.0, 0, 0}, {2.0, 0, 0}}}, 255},
        {"RGB", IMC_RGB, 0, {{{100, 0, 0}, {255, 120, 200}}, {{0, 128, 0}, {90, 255, 255}}, {{0, 0, 0}, {60, 60, 60}}}, 255},
        {"RGB-HSI", IMC_RGB, 1, {{{20, 40, 60}, {120, 200, 180}}, {{150, 10, 100}, {240, 250, 250}}}, 255},
        {"RGB36", IMC_RGB36, 0, {{{1600, 0, 0}, {4095, 2047, 3199}}, {{0, 2048, 0}, {1439, 4095, 4095}}}, 4095},
        {"RGB48", IMC_RGB48, 0, {{{25600, 0, 0}, {65535, 32767, 51199}}, {{0, 32768, 0}, {23039, 65535, 65535}}, {{0, 0, 0}, {15359, 15359, 15359}}}, 65535},
    };
    // clang-format on
    constexpr int kWidth = 61, kHeight = 47;
    const RECT box {6, 4, 52, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> samples = randomSamples(c.type, kWidth, kHeight, 7u + uint32_t(c.type));
        const CORIMG image = openImage(c.type, kWidth, kHeight, samples);
        if (c.type == IMC_FLOAT) {
            double range[2] = {-2.0, 2.0}; // the samples' range
            ASSERT_EQ(CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
        }
        ASSERT_NO_FATAL_FAILURE(setEllipse(box));
        ASSERT_EQ(VtSegSetAttr(125, 0), 0); // the histogram page; makes the record
        CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        setClasses(*p, c.classes, c.model);
        const std::vector<uint8_t> expected = oracle(c.type, kWidth, kHeight, samples, c.classes, c.model);
        const std::vector<uint8_t> cover = aoiCover(image, kWidth, kHeight);

        ASSERT_GT(VtSegCreateMask(SEG_MASK_NEW, 0, 0), 0);
        const CORIMG mask = activeImage();
        ASSERT_NE(mask, image);
        const int maskType = CorImgTypeOf(mask);
        EXPECT_EQ(maskType, channelsOf(c.type) == 3 ? c.type : IMC_GRAY);
        CORAREA area = CorImgOpenArea(mask, COR_ACCESS_READ, nullptr);
        ASSERT_NE(area, nullptr);
        RECT r {};
        CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &r);
        ASSERT_EQ(r.right - r.left + 1, box.right - box.left + 1);
        ASSERT_EQ(r.bottom - r.top + 1, box.bottom - box.top + 1);
        int inside = 0, selected = 0, wrong = 0, ambiguous = 0;
        for (int y = 0; y < int(r.bottom - r.top + 1); ++y) {
            const void* row = CorImgGetRowPtr(area, y);
            for (int x = 0; x < int(r.right - r.left + 1); ++x) {
                const size_t i = size_t(y + box.top) * kWidth + size_t(x + box.left);
                if (!cover[i])
                    continue;
                ++inside;
                if (expected[i] == 2) {
                    ++ambiguous;
                    continue;
                }
                const int n = channelsOf(maskType);
                for (int ch = 0; ch < n; ++ch) {
                    const double v = sampleAt(row, maskType, size_t(x) * size_t(n) + size_t(ch));
                    const double want = expected[i] ? c.white : 0;
                    if (v != want && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << x + box.left << "," << y + box.top << " channel " << ch << ": "
                                      << v << " for " << want;
                }
                selected += expected[i] == 1;
            }
        }
        CorImgCloseArea(area);
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(inside, 1000) << "the ellipse covers most of its box";
        EXPECT_LT(inside, (box.right - box.left + 1) * (box.bottom - box.top + 1));
        EXPECT_GT(selected, inside / 10) << "the classes select pixels";
        EXPECT_LT(selected, inside) << "and leave some";
        EXPECT_LT(ambiguous, inside / 10);
        CloseAllImages();
    }
}

// A 16-bit image masked in place holds only 0 and 65535 inside the area
// of interest, as numpy's range mask says, and is unchanged outside; the
// record keeps one class over the upper half of the levels, not defined.
TEST_F(SegMask, AGrey16MaskInPlaceIsTwoValuedInsideAndUnchangedOutside)
{
    constexpr int kWidth = 53, kHeight = 41;
    const RECT box {3, 5, 45, 37};
    const std::vector<Bounds> classes {{{1000, 0, 0}, {9000, 0, 0}}, {{30000, 0, 0}, {47000, 0, 0}}};
    const std::vector<uint8_t> samples = randomSamples(IMC_GRAY16, kWidth, kHeight, 99);
    const CORIMG image = openImage(IMC_GRAY16, kWidth, kHeight, samples);
    ASSERT_NO_FATAL_FAILURE(setEllipse(box));
    ASSERT_EQ(VtSegSetAttr(125, 0), 0);
    CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    setClasses(*p, classes, 0);
    const std::vector<uint8_t> expected = oracle(IMC_GRAY16, kWidth, kHeight, samples, classes, 0);
    const std::vector<uint8_t> cover = aoiCover(image, kWidth, kHeight);

    ASSERT_GE(VtSegCreateMask(SEG_MASK_IN_PLACE, 0, 0), 0);
    EXPECT_EQ(activeImage(), image);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    ASSERT_NE(area, nullptr);
    int wrongInside = 0, changedOutside = 0, inside = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = static_cast<const uint16_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            uint16_t before = 0;
            std::memcpy(&before, &samples[i * 2], 2);
            if (cover[i]) {
                ++inside;
                wrongInside += row[x] != (expected[i] ? 65535 : 0);
            } else {
                changedOutside += row[x] != before;
            }
        }
    }
    CorImgCloseArea(area);
    EXPECT_GT(inside, 800);
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(p->classCount, 1);
    EXPECT_EQ(p->classes[0].defined, 0);
    EXPECT_FLOAT_EQ(p->classes[0].low[0], 32768.0f);
    EXPECT_FLOAT_EQ(p->classes[0].high[0], 65535.0f);
}

// A pass that cannot open an area part way (the second frame of a frame
// range) leaves every pixel of the image as it was and answers -999; the
// grey and the colour passes alike.
TEST_F(SegMask, APassThatLosesAnAreaLeavesTheImageAsItWas)
{
    auto failAfter = tool<int* (*)()>("SegMaskFailAreaAfterForTest");
    ASSERT_NE(failAfter, nullptr);
    for (int type : {IMC_GRAY, IMC_GRAY16, IMC_RGB}) {
        SCOPED_TRACE(type);
        constexpr int kWidth = 24, kHeight = 16, kFrames = 3;
        const std::vector<uint8_t> samples = randomSamples(type, kWidth, kHeight, 5);
        const CORIMG image = CorImgCreateEx(kWidth, kHeight, kFrames, type, 0);
        ASSERT_GE(image, 0);
        const size_t rowBytes = size_t(kWidth) * size_t(channelsOf(type)) * sampleBytes(type);
        for (int f = 0; f < kFrames; ++f) {
            CORAREA a = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
            ASSERT_NE(a, nullptr);
            for (int y = 0; y < kHeight; ++y)
                std::memcpy(CorImgGetRowPtr(a, y), &samples[size_t(y) * rowBytes], rowBytes);
            CorImgCloseArea(a);
        }
        COR_FRAME_RANGE range {0, kFrames, 1};
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
        ASSERT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        ASSERT_EQ(VtSegSetAttr(125, 0), 0);
        CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        const double top = type == IMC_GRAY16 ? 40000 : 128;
        setClasses(*p, {{{0, 0, 0}, {top, top, 255}}}, 0);
        *failAfter() = 1; // the first frame is written, the second cannot be opened
        EXPECT_EQ(VtSegCreateMask(SEG_MASK_IN_PLACE, 0, 0), -999);
        *failAfter() = -1;
        int changed = 0;
        for (int f = 0; f < kFrames; ++f) {
            CORAREA a = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, f);
            ASSERT_NE(a, nullptr);
            for (int y = 0; y < kHeight; ++y)
                changed += std::memcmp(CorImgGetRowPtr(a, y), &samples[size_t(y) * rowBytes], rowBytes) != 0;
            CorImgCloseArea(a);
        }
        EXPECT_EQ(changed, 0) << "rows changed";
        EXPECT_EQ(p->classCount, 1) << "the classes stay";
        EXPECT_EQ(p->classes[0].defined, 1);
        CloseAllImages();
    }
}

// The display tables of grey and palette previews (-908): an 8-bit class
// 100..150 in the class colour over grey (mode 4), in its own grey over
// black (mode 6), and the selected palette indexes white on black (mode 0).
TEST_F(SegMask, PreviewTablesOfGreyAndPaletteImages)
{
    auto update = tool<int (*)()>("SegUpdatePreviewForTest");
    ASSERT_NE(update, nullptr);
    struct Case {
        const char* name;
        int type;
        int preview; // VtSegPreview value
    };
    const Case cases[] = {{"C_T", IMC_GRAY, 1}, {"T_B", IMC_GRAY, 9}, {"paletteW_B", IMC_PALETTE, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = openImage(c.type, 16, 16, std::vector<uint8_t>(256, 7));
        ASSERT_EQ(VtSegSetAttr(125, 0), 0);
        CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        setClasses(*p, {{{100, 0, 0}, {150, 0, 0}}}, 0);
        p->classes[0].red = 255;
        p->classes[0].green = 0;
        p->classes[0].blue = 0;
        ASSERT_EQ(VtSegPreview(c.preview), 0);
        ASSERT_EQ(update(), 1);
        BYTE* table = nullptr;
        ASSERT_EQ(CorImgGetData(image, DISPLAY_TAG_SEGMENT_TABLE, &table), 0);
        ASSERT_NE(table, nullptr);
        int wrong = 0;
        for (int i = 0; i < 256; ++i) {
            const bool in = i >= 100 && i <= 150;
            std::array<int, 3> want {};
            if (c.type == IMC_PALETTE)
                want = in ? std::array<int, 3> {255, 255, 255} : std::array<int, 3> {0, 0, 0};
            else if (c.preview == 1)
                want = in ? std::array<int, 3> {255, 0, 0} : std::array<int, 3> {i, i, i};
            else
                want = in ? std::array<int, 3> {i, i, i} : std::array<int, 3> {0, 0, 0};
            const std::array<int, 3> got = c.type == IMC_PALETTE
                ? std::array<int, 3> {table[i * 3], table[i * 3 + 1], table[i * 3 + 2]}
                : std::array<int, 3> {table[i], table[256 + i], table[512 + i]};
            if (got != want && ++wrong <= 3)
                ADD_FAILURE() << "entry " << i << ": " << got[0] << "," << got[1] << "," << got[2];
        }
        EXPECT_EQ(wrong, 0);
        // No preview: the table goes.
        ASSERT_EQ(VtSegPreview(0), 0);
        ASSERT_EQ(update(), 1);
        BYTE* none = nullptr;
        EXPECT_NE(CorImgGetData(image, DISPLAY_TAG_SEGMENT_TABLE, &none) == 0 && none, true);
        CloseAllImages();
    }
}

// The colour cube page: colours picked from a box of the red half go into
// class 0; the new mask is white on the red pixels of the elliptical area
// and black on the blue and green ones, the colour image paints them in
// the class colour on black, and the mask in place leaves the pixels
// outside the area as they were.
TEST_F(SegMask, MasksOfTheColourCubePage)
{
    constexpr int kWidth = 40, kHeight = 30;
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    auto colourAt = [](int x, int y) -> std::array<uint8_t, 3> {
        if (x >= 14 && x < 24 && y >= 10 && y < 20)
            return {5, 250, 5};
        return x < kWidth / 2 ? std::array<uint8_t, 3> {250, 5, 5} : std::array<uint8_t, 3> {5, 5, 250};
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto c = colourAt(x, y);
            std::memcpy(&rgb[(size_t(y) * kWidth + size_t(x)) * 3], c.data(), 3);
        }
    struct Case {
        const char* name;
        int maskType;
        int preview;                       // VtSegPreview value before the mask
        std::array<uint8_t, 3> red, other; // what red and the other pixels become inside the area
    };
    const Case cases[] = {
        {"new", SEG_MASK_NEW, 2, {255, 255, 255}, {0, 0, 0}},
        {"colour C_B", SEG_MASK_COLOUR, 13, {200, 100, 50}, {0, 0, 0}},
        {"colour W_B", SEG_MASK_COLOUR, 11, {255, 255, 255}, {0, 0, 0}},
        {"colour C_T", SEG_MASK_COLOUR, 2, {200, 100, 50}, {1, 1, 1}}, // 1: unchanged
        {"in place", SEG_MASK_IN_PLACE, 2, {255, 255, 255}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = openImage(IMC_RGB, kWidth, kHeight, rgb);
        ASSERT_EQ(VtSegSetAttr(125, 1), 0); // the colour cube page
        ASSERT_EQ(VtSegSetAttr(133, 0), 0); // DEGREE: no grow step
        const LONG pick[4] = {0, 0, 5, 5};
        ASSERT_EQ(VtAoiCreateBox(pick), 0);
        ASSERT_EQ(VtSegSelect(1, 4), 0);
        const RECT box {2, 1, 37, 28};
        ASSERT_NO_FATAL_FAILURE(setEllipse(box));
        const std::vector<uint8_t> cover = aoiCover(image, kWidth, kHeight);
        CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        p->classes[0].red = 200;
        p->classes[0].green = 100;
        p->classes[0].blue = 50;
        ASSERT_EQ(VtSegPreview(c.preview), 0);
        const LONG doc = VtSegCreateMask(c.maskType, 0, 0);
        ASSERT_GE(doc, 0);
        EXPECT_EQ(aoiCover(image, kWidth, kHeight), cover) << "the area of the pass";
        const CORIMG out = activeImage();
        const bool inPlace = c.maskType == SEG_MASK_IN_PLACE;
        EXPECT_EQ(out == image, inPlace);
        ASSERT_EQ(CorImgTypeOf(out), IMC_RGB);
        CORAREA area = CorImgOpenArea(out, COR_ACCESS_READ, nullptr);
        ASSERT_NE(area, nullptr);
        RECT bounds {}; // the copy covers the bounds of the area's shape
        ASSERT_EQ(OpxAoiGetInfo(OpxAoiGetImageAoi(image), AOI_INFO_BOUNDS, 0, 0, &bounds), AOI_OK);
        const int dx = inPlace ? 0 : int(bounds.left), dy = inPlace ? 0 : int(bounds.top);
        RECT r {};
        CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &r);
        int wrong = 0, reds = 0;
        for (int y = 0; y < int(r.bottom - r.top + 1); ++y) {
            const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < int(r.right - r.left + 1); ++x) {
                const int ix = x + dx, iy = y + dy;
                const auto source = colourAt(ix, iy);
                std::array<uint8_t, 3> want = source;
                if (cover[size_t(iy) * kWidth + size_t(ix)]) {
                    const bool red = source[0] == 250;
                    reds += red;
                    want = red ? c.red : c.other;
                    if (want[0] == 1)
                        want = source;
                } else if (!inPlace) {
                    continue; // the copy's pixels outside the area are the source's, not the mask's
                }
                const std::array<uint8_t, 3> got {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
                if (got != want && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << ix << "," << iy << ": " << int(got[0]) << "," << int(got[1]) << ","
                                  << int(got[2]);
            }
        }
        CorImgCloseArea(area);
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(reds, 100);
        CloseAllImages();
    }
}

// The painted copy a colour image shows in place of itself (-923): a pixel
// of classes 0 and 2 takes class 2's colour (all classes, mode 2), one of
// no class is black; an inverted current class in mode 3 paints what lies
// outside its ranges in its colour and the rest white.
TEST_F(SegMask, ThePreviewCopyOfAColourImage)
{
    auto update = tool<int (*)()>("SegUpdatePreviewForTest");
    ASSERT_NE(update, nullptr);
    // p0 in classes 0 and 2, p1 in class 0, p2 in none, p3 in class 1.
    const std::vector<uint8_t> rgb {200, 200, 10, 200, 10, 10, 10, 10, 10, 10, 220, 10};
    struct Case {
        const char* name;
        int preview;
        int invert0;
        std::array<std::array<int, 3>, 4> want;
    };
    const Case cases[] = {
        {"ALL_C_B", 13, 0, {{{0, 255, 0}, {255, 0, 0}, {0, 0, 0}, {255, 255, 0}}}},
        {"ALL_T_W", 3, 0, {{{200, 200, 10}, {200, 10, 10}, {255, 255, 255}, {10, 220, 10}}}},
        {"CURRENT_C_W inverted", 7, 1, {{{255, 255, 255}, {255, 255, 255}, {255, 0, 0}, {255, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = openImage(IMC_RGB, 4, 1, rgb);
        ASSERT_EQ(VtSegSetAttr(125, 0), 0);
        CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        setClasses(
            *p, {{{100, 0, 0}, {255, 255, 255}}, {{0, 200, 0}, {50, 255, 255}}, {{100, 100, 0}, {255, 255, 255}}}, 0);
        p->classes[0].invert = c.invert0;
        ASSERT_EQ(VtSegPreview(c.preview), 0);
        ASSERT_EQ(update(), 1);
        CORIMG shown = -1;
        ASSERT_EQ(CorImgGetData(image, SEG_TAG_DISPLAY_IMAGE, &shown), 0);
        ASSERT_GT(shown, 0);
        ASSERT_EQ(CorImgTypeOf(shown), IMC_RGB);
        CORAREA area = CorImgOpenArea(shown, COR_ACCESS_READ, nullptr);
        ASSERT_NE(area, nullptr);
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, 0));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ((std::array<int, 3> {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]}), c.want[size_t(x)]) << x;
        CorImgCloseArea(area);
        // The image's own pixels stay.
        CORAREA own = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        EXPECT_EQ(std::memcmp(CorImgGetRowPtr(own, 0), rgb.data(), rgb.size()), 0);
        CorImgCloseArea(own);
        CloseAllImages();
    }
}

} // namespace
} // namespace segmasktest
