// Burning the display table into the pixels, in the program: for 8-bit,
// 12-bit, 16-bit, floating-point and colour images with brightness,
// contrast and gamma set through the macro commands, the pixels after
// VtLutApply against numpy.take of the image's table on the pixels as they
// were (floating point clamped into its intensity range and binned, the
// same rule in numpy); an elliptical area of interest, a frame range of a
// sequence, the display settings afterwards, and what a cancel or a frame
// that cannot be opened leaves (pixels and display settings as they were).
#include "lut_fixture.h"

#include "opxaoi.h"

#include <algorithm>

namespace luttest {
namespace {

// What numpy makes of the pixels "px" through the table "tb" of each type.
std::string takeProgram(int type)
{
    const std::string head = "px = np.fromfile('" + scratch("px") + "', dtype=DT)\n" + "tb = np.fromfile('"
        + scratch("tb") + "', dtype=TT)\n";
    std::string body;
    switch (type) {
    case IMC_GRAY:
        body = "out = np.take(tb[:256], px)\n";
        break;
    case IMC_RGB:
        body = "p = px.reshape(-1, 3)\n"
               "out = np.stack([np.take(tb[c * 256:(c + 1) * 256], p[:, c]) for c in range(3)], axis=1)\n";
        break;
    case IMC_GRAY12:
        body = "out = np.take(tb, px & 4095)\n";
        break;
    case IMC_GRAY16:
        body = "out = np.take(tb, px)\n";
        break;
    case IMC_FLOAT:
        body = "low, high = np.float32(-1.0), np.float32(3.0)\n"
               "step = np.float32(high - low) * (np.float32(1.0) / np.float32(65535.0))\n"
               "v = np.clip(px, low, high)\n"
               "bins = (((v - low) / step).astype(np.uint32) & 0xFFFF)\n"
               "out = (low + step * np.take(tb, bins).astype(np.float32)).astype(np.float32)\n";
        break;
    default:
        break;
    }
    std::string program = head + body + "out.astype(DT).tofile('" + scratch("out") + "')\n";
    const char* dt = type == IMC_GRAY || type == IMC_RGB ? "np.uint8" : type == IMC_FLOAT ? "np.float32" : "np.uint16";
    const char* tt = type == IMC_GRAY || type == IMC_RGB ? "np.uint8" : "np.uint16";
    for (size_t at; (at = program.find("DT")) != std::string::npos;)
        program.replace(at, 2, dt);
    for (size_t at; (at = program.find("TT")) != std::string::npos;)
        program.replace(at, 2, tt);
    return program;
}

// The table the pixels go through: the 768-byte display table of 8-bit
// types, the deep table of deep types.
std::vector<uint8_t> tableOf(CORIMG image)
{
    const int type = static_cast<int>(CorImgTypeOf(image));
    if (type == IMC_GRAY || type == IMC_RGB) {
        std::vector<uint8_t> table(768);
        EXPECT_EQ(CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, table.data()), 0);
        return table;
    }
    const size_t entries = type == IMC_GRAY12 ? 4096 : 65536;
    std::vector<uint8_t> table(entries * 2);
    EXPECT_EQ(CorImgControl(image, COR_CTL_DEEP_TABLE, 0, 0, table.data()), 0);
    return table;
}

std::vector<uint8_t> expectedPixels(int type, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& table)
{
    writeBytes(scratch("px"), pixels.data(), pixels.size());
    writeBytes(scratch("tb"), table.data(), table.size());
    std::vector<uint8_t> out = numpyBytes(takeProgram(type));
    std::remove(scratch("px").c_str());
    std::remove(scratch("tb").c_str());
    return out;
}

// Brightness, contrast and gamma of the shared channel as a macro sets
// them; colour images also a brighter green channel.
void setLook(int type)
{
    ASSERT_EQ(VtLutSetAttr(0, 62), 0);  // LUT_BRIGHTNESS
    ASSERT_EQ(VtLutSetAttr(1, 70), 0);  // LUT_CONTRAST, percent
    ASSERT_EQ(VtLutSetAttr(2, 160), 0); // LUT_GAMMA, gamma x 100
    if (type == IMC_RGB) {
        ASSERT_EQ(VtLutSetAttr(118, 2), 0); // CHANNEL green
        ASSERT_EQ(VtLutSetAttr(0, 40), 0);
        ASSERT_EQ(VtLutSetAttr(118, 0), 0);
    }
}

using LutApplyInProgram = LutInProgram;

TEST_F(LutApplyInProgram, pixelsBecomeTheTableTakenOnThemForEveryType)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    struct Case {
        const char* name;
        int type;
    };
    const Case cases[] = {
        {"8-bit grey", IMC_GRAY},
        {"12-bit grey, bits above bit 11 set", IMC_GRAY12},
        {"16-bit grey", IMC_GRAY16},
        {"floating point, values beyond the intensity range", IMC_FLOAT},
        {"24-bit colour", IMC_RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = randomImage(c.type, 61, 37);
        show(image);
        ASSERT_NO_FATAL_FAILURE(setLook(c.type));
        const std::vector<uint8_t> before = frameBytes(image);
        const std::vector<uint8_t> table = tableOf(image);
        const std::vector<uint8_t> want = expectedPixels(c.type, before, table);
        ASSERT_EQ(want.size(), before.size());
        ASSERT_NE(want, before) << "the settings change the pixels";
        ResetStatementBuffer();
        ASSERT_EQ(VtLutApply(), 0);
        const std::vector<uint8_t> got = frameBytes(image);
        EXPECT_TRUE(got == want) << "the pixels differ from numpy.take";
        if (got != want && c.type == IMC_FLOAT) {
            for (size_t i = 0; i < got.size(); i += 4) {
                float g = 0, w = 0, b = 0;
                std::memcpy(&g, &got[i], 4);
                std::memcpy(&w, &want[i], 4);
                std::memcpy(&b, &before[i], 4);
                if (g != w) {
                    ADD_FAILURE() << "sample " << i / 4 << ": " << b << " became " << g << ", numpy " << w;
                    break;
                }
            }
        }
        ASSERT_NO_FATAL_FAILURE(expectDisplayReset(image));
        EXPECT_NE(RecordedText().find("VtLutApply()"), std::string::npos) << RecordedText();
        LONG modified = 0;
        CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &modified);
        EXPECT_EQ(modified, 1);
        closeAll();
    }
}

// A 12-bit level with bits above bit 11 is looked up by its low 12 bits:
// 0xF123 as 0x123.
TEST_F(LutApplyInProgram, twelveBitLevelsAreLookedUpByTheirLowTwelveBits)
{
    const CORIMG image = CorImgCreateEx(4, 1, 1, IMC_GRAY12, 0);
    const uint16_t samples[4] = {0xF123, 0x0123, 0x8FFF, 0x0FFF};
    setFrameBytes(image, 0,
        std::vector<uint8_t>(
            reinterpret_cast<const uint8_t*>(samples), reinterpret_cast<const uint8_t*>(samples) + sizeof samples));
    show(image);
    ASSERT_EQ(VtLutSetAttr(1, 80), 0);
    std::vector<uint16_t> deep(4096);
    ASSERT_EQ(CorImgControl(image, COR_CTL_DEEP_TABLE, 0, 0, deep.data()), 0);
    ASSERT_EQ(VtLutApply(), 0);
    const std::vector<uint8_t> got = frameBytes(image);
    uint16_t after[4] = {};
    std::memcpy(after, got.data(), sizeof after);
    EXPECT_EQ(after[0], deep[0x123]);
    EXPECT_EQ(after[1], deep[0x123]);
    EXPECT_EQ(after[2], deep[0xFFF]);
    EXPECT_EQ(after[3], deep[0xFFF]);
}

TEST_F(LutApplyInProgram, anEllipticalAreaOfInterestChangesOnlyThePixelsInside)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    const int w = 48, h = 40;
    const CORIMG image = randomImage(IMC_GRAY, w, h);
    show(image);
    const int32_t box[4] = {6, 5, 37, 30};
    ASSERT_EQ(VtAoiCreateEllipse(box), 0);
    ASSERT_NO_FATAL_FAILURE(setLook(IMC_GRAY));
    const std::vector<uint8_t> before = frameBytes(image);
    const std::vector<uint8_t> taken = expectedPixels(IMC_GRAY, before, tableOf(image));
    ASSERT_EQ(taken.size(), before.size());
    // Inside: the columns the shape covers on each row.
    const AOISHAPE shape = OpxAoiGetImageAoi(image);
    ASSERT_NE(shape, nullptr);
    std::vector<uint8_t> inside(before.size(), 0);
    std::vector<OPXAOI_RUN> runs(AOI_MAX_ROW_RUNS);
    for (int y = 0; y < h; ++y) {
        const LONG n = OpxAoiGetRowRuns(shape, runs.data(), y) & 0xFFFF;
        for (LONG r = 0; r < n; ++r)
            for (int x = std::max<int>(0, runs[r].first); x <= std::min<int>(w - 1, runs[r].last); ++x)
                inside[static_cast<size_t>(y * w + x)] = 1;
    }
    // An ellipse: its centre inside, the box's corners and the image's
    // corners outside.
    EXPECT_EQ(inside[17 * w + 21], 1);
    for (const auto& [x, y] : {std::pair {6, 5}, {37, 5}, {6, 30}, {37, 30}, {0, 0}, {47, 39}})
        EXPECT_EQ(inside[static_cast<size_t>(y * w + x)], 0) << x << "," << y;
    ASSERT_EQ(VtLutApply(), 0);
    const std::vector<uint8_t> got = frameBytes(image);
    size_t changedInside = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (inside[i]) {
            ASSERT_EQ(got[i], taken[i]) << "inside, pixel " << i;
            changedInside += got[i] != before[i];
        } else {
            ASSERT_EQ(got[i], before[i]) << "outside, pixel " << i;
        }
    }
    EXPECT_GT(changedInside, 100u);
}

TEST_F(LutApplyInProgram, onlyTheFramesOfTheFrameRangeChange)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3 with numpy is not installed";
    const CORIMG image = randomImage(IMC_GRAY16, 23, 19, 10);
    show(image);
    COR_FRAME_RANGE range {3, 5, 1};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    ASSERT_NO_FATAL_FAILURE(setLook(IMC_GRAY16));
    const std::vector<uint8_t> table = tableOf(image);
    std::vector<std::vector<uint8_t>> before, want;
    for (int f = 0; f < 10; ++f) {
        before.push_back(frameBytes(image, f));
        want.push_back(expectedPixels(IMC_GRAY16, before.back(), table));
    }
    int rowSteps = 0;
    static int* steps = nullptr;
    steps = &rowSteps;
    hook->progress = [](int code, LPARAM, LPARAM b, LPARAM) -> int {
        // A per-row range would run to the height less one (18).
        if (code == PROGRESS_RANGE && b == 18)
            ++*steps;
        return 0;
    };
    ASSERT_EQ(VtLutApply(), 0);
    EXPECT_EQ(rowSteps, 0) << "no per-row progress for a frame range";
    for (int f = 0; f < 10; ++f) {
        SCOPED_TRACE(f);
        const std::vector<uint8_t> got = frameBytes(image, f);
        if (f >= 3 && f <= 7)
            EXPECT_TRUE(got == want[static_cast<size_t>(f)]) << "a frame of the range is the table taken on it";
        else
            EXPECT_TRUE(got == before[static_cast<size_t>(f)]) << "a frame outside the range is as it was";
    }
    ASSERT_NO_FATAL_FAILURE(expectDisplayReset(image));
}

TEST_F(LutApplyInProgram, aBilevelImageIsRefusedAndLeftAsItWas)
{
    const CORIMG image = CorImgCreateEx(16, 8, 1, IMC_BILEVEL, 0);
    std::vector<uint8_t> bytes = frameBytes(image);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37);
    setFrameBytes(image, 0, bytes);
    show(image);
    ResetStatementBuffer();
    EXPECT_EQ(VtLutApply(), -987);
    EXPECT_EQ(frameBytes(image), bytes);
    EXPECT_EQ(RecordedText().find("VtLutApply()"), std::string::npos) << RecordedText();
}

// A cancel (through the progress callback, in the middle) and a frame that
// cannot be opened (the second of a frame range) leave the pixels byte for
// byte and the display settings as they were, and answer their codes.
TEST_F(LutApplyInProgram, aStoppedApplyLeavesPixelsAndDisplaySettingsAsTheyWere)
{
    struct Case {
        const char* what;
        int frames;
        bool rangeOn;
        int failingFrame;
        bool cancel;
        int result;
    };
    const Case cases[] = {
        {"cancelled at row 100 of one frame", 1, false, -1, true, vtlut::kApplyCancelled},
        {"cancelled at the third frame of a range", 6, true, -1, true, vtlut::kApplyCancelled},
        {"the second frame of a range cannot be opened", 6, true, 2, false, vtlut::kApplyFailed},
        {"the single frame cannot be opened", 1, false, 0, false, vtlut::kApplyFailed},
    };
    const int undoBuffers = programSettings().prfUndoBuffers;
    const int frameUndoBuffers = programSettings().prfFrameUndoBuffers;
    // With undo steps the pixels come back through the undo state; without,
    // through the rows the call kept.
    for (const bool undo : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(undo ? "with undo" : "without undo");
            SetUndoBufferCount(undo ? std::max(undoBuffers, 1) : 0);
            programSettings().prfFrameUndoBuffers = undo ? std::max(frameUndoBuffers, 1) : 0;
            const CORIMG image = randomImage(IMC_GRAY16, 300, 400, c.frames);
            show(image);
            if (c.rangeOn) {
                COR_FRAME_RANGE range {1, 4, 1};
                ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
            }
            ASSERT_NO_FATAL_FAILURE(setLook(IMC_GRAY16));
            std::vector<std::vector<uint8_t>> before;
            for (int f = 0; f < c.frames; ++f)
                before.push_back(frameBytes(image, f));
            COR_DISPLAY_RECORD* record = nullptr;
            ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &record), 0);
            const COR_DISPLAY_RECORD look = *record;
            hook->failingFrame = c.failingFrame;
            if (c.cancel)
                hook->progress = [](int code, LPARAM a, LPARAM, LPARAM) -> int {
                    return code == PROGRESS_STEP && a >= (a > 10 ? 100 : 2) ? 1 : 0;
                };
            ResetStatementBuffer();
            EXPECT_EQ(VtLutApply(), c.result);
            *hook = vtlut::ApplyTestHook {};
            for (int f = 0; f < c.frames; ++f)
                EXPECT_TRUE(frameBytes(image, f) == before[static_cast<size_t>(f)]) << "frame " << f << " as it was";
            ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &record), 0);
            EXPECT_EQ(std::memcmp(record, &look, offsetof(COR_DISPLAY_RECORD, table)), 0)
                << "the display settings as they were";
            EXPECT_EQ(record->brightness, 62);
            EXPECT_EQ(RecordedText().find("VtLutApply()"), std::string::npos) << RecordedText();
            // The same apply without the stop goes through.
            EXPECT_EQ(VtLutApply(), 0);
            EXPECT_FALSE(frameBytes(image, c.rangeOn ? 1 : 0) == before[c.rangeOn ? 1 : 0]);
            closeAll();
        }
    SetUndoBufferCount(undoBuffers);
    programSettings().prfFrameUndoBuffers = frameUndoBuffers;
}

} // namespace
} // namespace luttest

namespace luttest {
namespace {

// A palette image keeps its pixels: its palette goes through the display
// channels' curves (the shared channel, then red, green and blue), and the
// display settings are reset.  With the shared channel inverted by the free
// form and green's eight tones raising 95 to 150, entry e of colour
// (r, g, b) becomes (255 - r, green(255 - g), 255 - b).
TEST_F(LutApplyInProgram, aPaletteImageHasItsPaletteMappedAndItsPixelsKept)
{
    const CORIMG image = randomImage(IMC_PALETTE, 16, 16);
    BYTE palette[768];
    for (int i = 0; i < 768; ++i)
        palette[i] = static_cast<BYTE>((i * 11 + 3) % 256);
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette), 0);
    show(image);
    int16_t levels[256];
    for (int i = 0; i < 256; ++i)
        levels[i] = static_cast<int16_t>(255 - i);
    ASSERT_EQ(VtLutSetControl(6, levels, 256), 0); // LUT_FREEFORM, shared channel
    ASSERT_EQ(VtLutSetAttr(118, 2), 0);            // CHANNEL green
    int16_t tones[9] = {0, 31, 63, 150, 127, 159, 191, 223, 255};
    ASSERT_EQ(VtLutSetControl(5, tones, 9), 0); // LUT_8TONES
    COR_DISPLAY_RECORD* green = nullptr;
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, 2, 0, &green), 0);
    const std::vector<BYTE> greenCurve(green->table, green->table + 256);
    // numpy: np.floor(np.interp(95, [63, 95, 127], [63, 150, 127]) + 0.5) = 150
    EXPECT_EQ(greenCurve[95], 150);
    const std::vector<uint8_t> before = frameBytes(image);
    ASSERT_EQ(VtLutApply(), 0);
    EXPECT_EQ(frameBytes(image), before);
    BYTE after[768];
    ASSERT_EQ(CorImgControl(image, COR_CTL_PALETTE, 0, 0, after), 0);
    for (int e = 0; e < 256; ++e) {
        ASSERT_EQ(after[3 * e], 255 - palette[3 * e]) << e;
        ASSERT_EQ(after[3 * e + 1], greenCurve[static_cast<size_t>(255 - palette[3 * e + 1])]) << e;
        ASSERT_EQ(after[3 * e + 2], 255 - palette[3 * e + 2]) << e;
    }
    ASSERT_NO_FATAL_FAILURE(expectDisplayReset(image));
}

} // namespace
} // namespace luttest
