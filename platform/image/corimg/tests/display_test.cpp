// The display records of the image core: their 904-byte layout at its
// identity values, the table rebuilt from them on the redraw request after
// a record changed (and only then), the free-form offsets added to what the
// other controls give, the colour channels after the shared one, the deep
// table through the display range, the maximum level and clearing the
// display range.
#include "corimg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

const int kDeepTypes[] = {IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};
const int kAllTypes[] = {IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};

COR_DISPLAY_RECORD* recordOf(CORIMG image, int channel)
{
    COR_DISPLAY_RECORD* r = nullptr;
    EXPECT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, channel, 0, &r), 0);
    return r;
}

std::vector<BYTE> map768(CORIMG image)
{
    std::vector<BYTE> t(768);
    EXPECT_EQ(CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, t.data()), 0);
    return t;
}

TEST(CorImgDisplayRecord, HasTheLayoutToolsWriteIntoAtItsIdentityValues)
{
    EXPECT_EQ(sizeof(COR_DISPLAY_RECORD), 904u);
    EXPECT_EQ(offsetof(COR_DISPLAY_RECORD, hiShad), 8u);
    EXPECT_EQ(offsetof(COR_DISPLAY_RECORD, fourTones), 24u);
    EXPECT_EQ(offsetof(COR_DISPLAY_RECORD, eightTones), 64u);
    EXPECT_EQ(offsetof(COR_DISPLAY_RECORD, freeForm), 136u);
    EXPECT_EQ(offsetof(COR_DISPLAY_RECORD, table), 648u);
    for (int type : kAllTypes) {
        SCOPED_TRACE(type);
        const CORIMG image = CorImgCreate(4, 3, type, 0);
        const int channels = type == IMC_PALETTE || type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 4 : 1;
        for (int c = 0; c < channels; ++c) {
            const COR_DISPLAY_RECORD* r = recordOf(image, c);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->brightness, 50);
            EXPECT_EQ(r->contrast, 45);
            EXPECT_EQ(r->gamma, CorImgGammaSteps() / 2);
            EXPECT_EQ(r->hiShad[0].in, 0);
            EXPECT_EQ(r->hiShad[0].out, 0);
            EXPECT_EQ(r->hiShad[1].in, 255);
            EXPECT_EQ(r->hiShad[1].out, 255);
            const int four[5] = {0, 63, 127, 191, 255};
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(r->fourTones[i].in, four[i]);
                EXPECT_EQ(r->fourTones[i].out, four[i]);
            }
            const int eight[9] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
            for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(r->eightTones[i].in, eight[i]);
                EXPECT_EQ(r->eightTones[i].out, eight[i]);
            }
            for (int i = 0; i < 256; ++i) {
                ASSERT_EQ(r->freeForm[i], 0);
                ASSERT_EQ(r->table[i], i);
            }
        }
        EXPECT_LT(CorImgControl(image, COR_CTL_DISPLAY_RECORD, channels, 0, nullptr), 0);
        LONG count = 0;
        EXPECT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD_COUNT, 0, 0, &count), 0);
        EXPECT_EQ(count, channels);
        // The identity values give the identity table.
        ASSERT_EQ(CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr), 0);
        const std::vector<BYTE> t = map768(image);
        if (type != IMC_PALETTE) {
            for (int i = 0; i < 768; ++i)
                ASSERT_EQ(t[static_cast<size_t>(i)], i % 256) << i;
        }
        CorImgFree(image);
    }
}

// The free-form offset of a level is added to what the other controls give
// it: the table entry less the offset is the entry without the free form.
TEST(CorImgDisplayRecord, FreeFormOffsetsAddToTheOtherControls)
{
    const CORIMG image = CorImgCreate(4, 3, IMC_GRAY, 0);
    COR_DISPLAY_RECORD* r = recordOf(image, 0);
    r->brightness = 58;
    r->contrast = 60;
    r->gamma = static_cast<WORD>(CorImgGammaToIndex(14000));
    ASSERT_EQ(CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr), 0);
    const std::vector<BYTE> plain = map768(image);
    ASSERT_NE(plain[100], 100) << "the controls change the table";
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(r->table[i], plain[static_cast<size_t>(i)]);
    r->freeForm[100] = -7;
    r->freeForm[20] = 9;
    r->freeForm[250] = 200; // clamped to 255
    ASSERT_EQ(CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr), 0);
    const std::vector<BYTE> t = map768(image);
    EXPECT_EQ(t[100], plain[100] - 7);
    EXPECT_EQ(t[20], plain[20] + 9);
    EXPECT_EQ(t[250], 255);
    EXPECT_EQ(t[30], plain[30]);
    CorImgFree(image);
}

// A colour channel's curve acts after the shared channel's: with the shared
// channel inverted by its free form and green's four tones raising level
// 63 to 100, green's table at level i is green's curve at 255 - i.
TEST(CorImgDisplayRecord, ColourChannelsActAfterTheSharedChannel)
{
    for (int type : {IMC_RGB, IMC_RGB48}) {
        SCOPED_TRACE(type);
        const CORIMG image = CorImgCreate(4, 3, type, 0);
        COR_DISPLAY_RECORD* shared = recordOf(image, 0);
        for (int i = 0; i < 256; ++i)
            shared->freeForm[i] = static_cast<SHORT>(255 - 2 * i);
        recordOf(image, 2)->fourTones[1].out = 100;
        ASSERT_EQ(CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr), 0);
        const std::vector<BYTE> t = map768(image);
        const BYTE* green = recordOf(image, 2)->table;
        // numpy: np.floor(np.interp(63, [0, 63, 127], [0, 100, 127]) + 0.5) = 100
        EXPECT_EQ(green[63], 100);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(t[static_cast<size_t>(i)], 255 - i) << "red " << i;
            ASSERT_EQ(t[static_cast<size_t>(256 + i)], green[255 - i]) << "green " << i;
            ASSERT_EQ(t[static_cast<size_t>(512 + i)], 255 - i) << "blue " << i;
        }
        CorImgFree(image);
    }
}

// A table set directly (53/54) stays as it is: the records' curves act on
// it in what the image is shown through (33, 75), rebuilt on the redraw
// request after a record changed, and only then.
TEST(CorImgDisplayRecord, TheCurvesActOnTheDisplayTableAfterARecordChanged)
{
    const CORIMG image = CorImgCreate(4, 3, IMC_GRAY, 0);
    std::vector<BYTE> inverted(256), back(256), shown(256);
    for (int i = 0; i < 256; ++i)
        inverted[static_cast<size_t>(i)] = static_cast<BYTE>(255 - i);
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_TABLE, 0, 0, inverted.data()), 0);
    ASSERT_EQ(CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr), 0);
    EXPECT_EQ(map768(image)[10], 245);
    recordOf(image, 0)->freeForm[245] = 1;
    EXPECT_EQ(map768(image)[10], 245) << "not before the redraw request";
    ASSERT_EQ(CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr), 0);
    EXPECT_EQ(map768(image)[10], 246);
    EXPECT_EQ(map768(image)[11], 244);
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_TABLE, 0, 0, back.data()), 0);
    EXPECT_EQ(back, inverted) << "the display table itself stays";
    ASSERT_EQ(CorImgControl(image, COR_CTL_SHOWN_TABLE, 0, 0, shown.data()), 0);
    EXPECT_EQ(shown[10], 246);
    EXPECT_EQ(shown[11], 244);
    EXPECT_EQ(CorImgControl(image, COR_CTL_SHOWN_TABLE, 0, 0, nullptr), COR_ERR_BAD_PARAMETER);
    // Set again, the table is shown as it is until a record changes.
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_TABLE, 0, 0, inverted.data()), 0);
    ASSERT_EQ(CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr), 0);
    EXPECT_EQ(map768(image)[10], 245);
    CorImgFree(image);
}

TEST(CorImgDisplayRecord, DisplayMapIsSetForEveryType)
{
    for (int type : {IMC_GRAY, IMC_RGB, IMC_GRAY16, IMC_RGB48}) {
        SCOPED_TRACE(type);
        const CORIMG image = CorImgCreate(4, 3, type, 0);
        std::vector<BYTE> table(768);
        for (int i = 0; i < 768; ++i)
            table[static_cast<size_t>(i)] = static_cast<BYTE>((i * 7 + i / 256) % 256);
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_MAP, 0, 0, table.data()), 0);
        const std::vector<BYTE> back = map768(image);
        const bool colour = type == IMC_RGB || type == IMC_RGB48;
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(back[static_cast<size_t>(i)], table[static_cast<size_t>(colour ? i : i % 256)]) << i;
        EXPECT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_MAP, 0, 0, nullptr), COR_ERR_BAD_PARAMETER);
        CorImgFree(image);
    }
}

TEST(CorImgDisplayRecord, MaximumLevelOfEachType)
{
    const struct {
        int type;
        LONG top;
    } cases[] = {{IMC_GRAY, 255}, {IMC_RGB, 255}, {IMC_PALETTE, 255}, {IMC_GRAY12, 4095}, {IMC_RGB36, 4095},
        {IMC_GRAY16, 65535}, {IMC_RGB48, 65535}, {IMC_FLOAT, 65535}};
    for (const auto& c : cases) {
        const CORIMG image = CorImgCreate(2, 2, c.type, 0);
        LONG top = -1;
        EXPECT_EQ(CorImgControl(image, COR_CTL_MAX_LEVEL, 0, 0, &top), 0);
        EXPECT_EQ(top, c.top) << c.type;
        CorImgFree(image);
    }
}

// Without a range and with the identity curves every level maps onto
// itself; through a range low..high the levels spread over the whole
// level range: (v - low) x top / (high - low), rounded, clamped.  A level
// of the table is what the image shows of it.
TEST(CorImgDeepTable, MapsLevelsAsTheImageShowsThem)
{
    for (int type : kDeepTypes) {
        SCOPED_TRACE(type);
        const CORIMG image = CorImgCreate(2, 2, type, 0);
        LONG top = 0;
        CorImgControl(image, COR_CTL_MAX_LEVEL, 0, 0, &top);
        const size_t levels = static_cast<size_t>(top) + 1;
        const size_t planes = type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
        std::vector<WORD> deep(levels * planes, 0xABCD);
        ASSERT_EQ(CorImgControl(image, COR_CTL_DEEP_TABLE, 0, 0, deep.data()), 0);
        for (size_t i = 0; i < deep.size(); ++i)
            ASSERT_EQ(deep[i], i % levels) << i;
        const WORD low = static_cast<WORD>(top / 5), high = static_cast<WORD>(top / 2);
        COR_DISPLAY_RANGE range {low, high, 0, 0, 0, 255};
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range), 0);
        ASSERT_EQ(CorImgControl(image, COR_CTL_DEEP_TABLE, 0, 0, deep.data()), 0);
        for (size_t p = 0; p < planes; ++p)
            for (size_t v = 0; v < levels; v += 7) {
                const double x = std::fmin(std::fmax((double(v) - low) / (high - low), 0.0), 1.0);
                ASSERT_NEAR(deep[p * levels + v], x * top, 0.5 + 1e-9) << v;
            }
        // Its display table agrees: the byte shown for a level is the deep
        // output's byte, within the one step of truncation and the rounding
        // of the deep output to a level.
        std::vector<BYTE> shown(levels * planes);
        ASSERT_EQ(CorImgControl(image, COR_CTL_SHOWN_TABLE, 0, 0, shown.data()), 0);
        for (size_t v = 0; v < levels; v += 13)
            ASSERT_NEAR(shown[v], deep[v] * 255.0 / top, 1.0 + 255.0 / top) << v;
        // Cleared: no range in force, the identity again.
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, nullptr), 0);
        ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range), 0);
        EXPECT_NE(range.noRange, 0);
        EXPECT_EQ(range.low, 0);
        EXPECT_EQ(range.high, top);
        ASSERT_EQ(CorImgControl(image, COR_CTL_DEEP_TABLE, 0, 0, deep.data()), 0);
        for (size_t i = 0; i < deep.size(); i += 3)
            ASSERT_EQ(deep[i], i % levels) << i;
        CorImgFree(image);
    }
    const CORIMG grey = CorImgCreate(2, 2, IMC_GRAY, 0);
    WORD out[256];
    EXPECT_EQ(CorImgControl(grey, COR_CTL_DEEP_TABLE, 0, 0, out), COR_ERR_BAD_TYPE);
    CorImgFree(grey);
}

} // namespace
