// The colour segmentation tool in the program (its main frame and image
// windows in-process): the record a command makes for an image of each
// class, the class table after additions, renames and deletions, and the
// label image the Count/Size tool counts after VtSegShow(0).
#include "seg_test_support.h"

#include "corimg.h"
#include "model/toolevent.h"
#include "vtmcall32_commands.h"
#include "vtproto/segprop.h"
#include "vtproto/toolproto.h"

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace segtest {
namespace {

using segsupport::capture;
using segsupport::channelsOf;
using segsupport::statement;
using Pixel = segsupport::Sample;

class SegProgram : public segsupport::SegToolTest {
protected:
};

// Samples whose automatic threshold is 100 on the 0..255 scale: a quarter
// of 50, a quarter of 100 and half of 200.  Otsu's between-class variance
// is 8 x 24 x (166.67 - 50)^2 = 2.61e6 for {50} | {100, 200} and
// 16 x 16 x (200 - 75)^2 = 4.0e6 for {50, 100} | {200}; the smallest level
// of the better split's lower class is 100.
double thresholdAt100(int x, int y)
{
    const int i = y * 8 + x;
    return i < 8 ? 50 : i < 16 ? 100 : 200;
}

// A new record on each image class: one class, "Class 1", from 0 to the
// automatic threshold on the image's scale (x 16 for 12 bits, x 256 for
// 16 bits) in every channel, not yet defined; levels and level width of
// the class.
TEST_F(SegProgram, ANewRecordStartsWithOneClassUpToTheAutomaticThreshold)
{
    struct Case {
        int type;
        double scale; // samples and threshold on the image's scale
        int levels, channels;
        float high;
    };
    const Case cases[] = {
        {IMC_GRAY, 1, 256, 1, 100.0f},
        {IMC_PALETTE, 1, 256, 1, 100.0f},
        {IMC_GRAY12, 16, 4096, 1, 1600.0f},
        {IMC_GRAY16, 256, 65536, 1, 25600.0f},
        {IMC_RGB, 1, 256, 3, 100.0f},
        {IMC_RGB36, 16, 4096, 3, 1600.0f},
        {IMC_RGB48, 256, 65536, 3, 25600.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const CORIMG image = openImage(c.type, 8, 4, [&](int x, int y, int) { return thresholdAt100(x, y) * c.scale; });
        ASSERT_EQ(VtSegSetAttr(132, 3), 0); // any command makes the record
        const CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->image, image);
        EXPECT_EQ(p->imageType, c.type);
        EXPECT_EQ(p->levels, c.levels);
        EXPECT_EQ(p->channels, c.channels);
        EXPECT_EQ(p->levelWidth, 1.0);
        EXPECT_EQ(p->levelOrigin, 0.0);
        EXPECT_EQ(p->classCount, 1);
        EXPECT_EQ(p->currentClass, 0);
        EXPECT_STREQ(p->classes[0].name, "Class 1");
        EXPECT_EQ(p->classes[0].defined, 0);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(p->classes[0].low[ch], 0.0f) << ch;
            EXPECT_EQ(p->classes[0].high[ch], c.high) << ch;
        }
        // The first class's colour is red, the spare colour (255, 128, 255).
        EXPECT_EQ(p->classes[0].red, 255);
        EXPECT_EQ(p->classes[0].green, 0);
        EXPECT_EQ(p->spareColor[2], 255);
        EXPECT_EQ(p->spareColor[1], 128);
        EXPECT_EQ(p->spareColor[0], 255);
        EXPECT_EQ(p->previewMode, 4);
        EXPECT_EQ(p->maskType, 4);
        EXPECT_EQ(p->sensitivity, 4);
        EXPECT_EQ(p->cursorSize, 3);
        // Colour images start on the colour cube page, grey ones on the histogram page.
        EXPECT_EQ(p->tabPage, c.channels == 3 ? 1 : 0);
    }
}

// A bilevel image gets no record: every command answers -1000 and nothing
// is attached to it.
TEST_F(SegProgram, EveryCommandOnABilevelImageAnswersNoRecord)
{
    const CORIMG image = CorImgCreate(16, 8, IMC_BILEVEL, 0);
    ASSERT_GE(image, 0);
    ASSERT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
    const struct {
        const char* name;
        std::function<LONG()> call;
    } cases[] = {
        {"VtSegCreateMask", [] { return VtSegCreateMask(4, 0, 0); }},
        {"VtSegLoad", [] { return VtSegLoad("a.rge"); }},
        {"VtSegMerge", [] { return VtSegMerge("a.rge"); }},
        {"VtSegReset", [] { return VtSegReset(); }},
        {"VtSegSave", [] { return VtSegSave("a.rge", 0); }},
        {"VtSegSelect", [] { return VtSegSelect(1, 4); }},
        {"VtSegSelectArea", [] { return VtSegSelectArea(1, 4, 1, 1, 3); }},
        {"VtSegShow", [] { return VtSegShow(1); }},
        {"VtSegPreview", [] { return VtSegPreview(1); }},
        {"VtSegSetAttr", [] { return VtSegSetAttr(124, 0); }},
        {"VtSegNew", [] { return VtSegNew("a"); }},
        {"VtSegDelete", [] { return VtSegDelete("", 0); }},
        {"VtSegRename", [] { return VtSegRename(0, "a"); }},
        {"VtSegSetRange", [] { return VtSegSetRange(0, 0.0f, 1.0f); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), -1000) << c.name;
    EXPECT_EQ(prop(image), nullptr);
    EXPECT_EQ(tool<CORIMG(WINAPI*)(CORIMG)>("CSegGetActiveMask")(image), -1);
}

// A floating-point image of intensity range -1..1 has 65536 levels of
// width 2/65535 from -1: the range [-1, 1] is its whole scale, a bound
// below -1 or above the value of level 65536 is refused.
TEST_F(SegProgram, AFloatImageHasLevelsOfItsIntensityRange)
{
    const CORIMG image = openImage(IMC_FLOAT, 8, 4, [](int x, int, int) { return x < 4 ? -0.5 : 0.5; });
    double range[2] = {-1.0, 1.0};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range), 0);
    ASSERT_EQ(VtSegSetRange(0, -1.0f, 1.0f), 0);
    const CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->levels, 65536);
    EXPECT_EQ(p->levelOrigin, -1.0);
    EXPECT_DOUBLE_EQ(p->levelWidth, 2.0 / 65535.0);
    // The cursors are the levels of the bounds: -1 is level 0, 1 is level 65535.
    EXPECT_EQ(p->cursorLow, 0);
    EXPECT_EQ(p->cursorHigh, 65535);
    EXPECT_EQ(p->classes[0].low[0], -1.0f);
    EXPECT_EQ(p->classes[0].high[0], 1.0f);
    EXPECT_EQ(p->classes[0].defined, 1);
    EXPECT_EQ(VtSegSetRange(0, -1.01f, 0.0f), -7);
    EXPECT_EQ(VtSegSetRange(0, 0.0f, 1.01f), -7);
    EXPECT_EQ(p->classes[0].low[0], -1.0f) << "a refused range changes nothing";
}

// Class names and the current class as classes come and go (a colour
// image: every new class takes the whole range).
TEST_F(SegProgram, ClassNamesAndTheCurrentClassAfterAdditionsAndDeletions)
{
    const CORIMG image = openImage(IMC_RGB, 8, 4, [](int x, int, int c) { return x * 30 + c; });
    ASSERT_EQ(VtSegNew(""), 0);
    const CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->classes[1].name, "Class 2");
    EXPECT_EQ(p->currentClass, 1) << "a new class becomes current";
    // The first free name compares without regard to case.
    ASSERT_EQ(VtSegRename(1, "class 2"), 0);
    ASSERT_EQ(VtSegNew(""), 0);
    EXPECT_STREQ(p->classes[2].name, "Class 3");
    ASSERT_EQ(VtSegNew("Cells"), 0);
    EXPECT_STREQ(p->classes[3].name, "Cells");
    EXPECT_EQ(p->classCount, 4);
    const uint8_t deletedRed = p->classes[0].red, deletedGreen = p->classes[0].green;

    // Deleting class 0 of four while class 3 is current: the classes move
    // forward, class 2 (Cells) is current, the freed slot takes the
    // deleted colour.
    ASSERT_EQ(VtSegDelete("", 0), 0);
    EXPECT_EQ(p->classCount, 3);
    EXPECT_STREQ(p->classes[0].name, "class 2");
    EXPECT_STREQ(p->classes[2].name, "Cells");
    EXPECT_EQ(p->currentClass, 2);
    EXPECT_EQ(p->classes[3].red, deletedRed);
    EXPECT_EQ(p->classes[3].green, deletedGreen);
    // Deleting the current last class makes the one before it current.
    ASSERT_EQ(VtSegDelete("CELLS", 0), 0);
    EXPECT_EQ(p->classCount, 2);
    EXPECT_EQ(p->currentClass, 1);
    // Deleting one before the current one moves the current one back.
    ASSERT_EQ(VtSegDelete("", 0), 0);
    EXPECT_EQ(p->classCount, 1);
    EXPECT_EQ(p->currentClass, 0);
    EXPECT_STREQ(p->classes[0].name, "Class 3");
    EXPECT_EQ(VtSegDelete("", 0), -5) << "the last class stays";
    EXPECT_EQ(p->classCount, 1);
}

// The deletions are recorded as the statements that repeat them.
TEST_F(SegProgram, AdditionsAndDeletionsRecordTheirStatements)
{
    openImage(IMC_RGB, 8, 4, [](int x, int, int c) { return x * 30 + c; });
    ASSERT_EQ(VtSegSetAttr(132, 3), 0);
    ResetStatementBuffer();
    ASSERT_EQ(VtSegNew("Nuclei"), 0);
    ASSERT_EQ(VtSegDelete("", 0), 0);
    EXPECT_EQ(RecordedText(),
        statement("VtSegNew(\"Nuclei\")") + statement("VtSegSetAttr(SETCURSEL, 1)")
            + statement("VtSegDelete(\"Class 1\", 0)") + statement("VtSegSetAttr(SETCURSEL, 0)"));
}

// At 16 classes VtSegNew answers the failure and says why; a grey image
// whose levels all belong to classes takes no class either.
TEST_F(SegProgram, NoSeventeenthClassAndNoClassWithoutFreeGreyLevels)
{
    const CORIMG image = openImage(IMC_RGB, 8, 4, [](int x, int, int c) { return x * 30 + c; });
    for (int k = 1; k < 16; ++k)
        ASSERT_EQ(VtSegNew(""), 0) << k;
    const CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->classCount, 16);
    EXPECT_EQ(VtSegNew("more"), -5);
    EXPECT_EQ(p->classCount, 16);
    EXPECT_STREQ(p->classes[15].name, "Class 16");

    const CORIMG grey = openImage(IMC_GRAY, 8, 4, [](int x, int y, int) { return thresholdAt100(x, y); });
    ASSERT_EQ(VtSegNew(""), 0) << "levels 101..255 are free";
    const CSegProp* g = prop(grey);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->classes[1].low[0], 101.0f);
    EXPECT_EQ(g->classes[1].high[0], 255.0f);
    EXPECT_EQ(VtSegNew(""), -5) << "every level belongs to a class";
    EXPECT_EQ(g->classCount, 2);
}

// The Count/Size tool's link: VtSegShow(0) on a colour image publishes the
// record (tool event 2017 to every client) and leaves the label image of
// the classes as the active mask, class k as (k + 1) x 2.
int g_relayed = 0;
LPARAM g_relayedSlot = -2;
int WINAPI countRelays(HWND, int, int, UINT event, WPARAM, LPARAM lParam)
{
    if (event == TE_RELAY_C) {
        ++g_relayed;
        g_relayedSlot = lParam;
    }
    return 0;
}

TEST_F(SegProgram, ShowZeroPublishesTheRecordAndLeavesTheLabelImage)
{
    // Red squares (class 0: red 200..255, green and blue 0..50) and green
    // squares (class 1: green 200..255) on black.
    const CORIMG image = openImage(IMC_RGB, 12, 6, [](int x, int y, int c) {
        const bool red = x < 4 && y < 3, green = x >= 8 && y >= 2;
        return (red && c == 0) || (green && c == 1) ? 230 : 10;
    });
    ClientRegistration observer {CLIENT_TYPE_FOLLOWS, &countRelays};
    const int slot = int(SendMessage(frame, MSG_APP_REQUEST, REQ_REGISTER_CLIENT, reinterpret_cast<LPARAM>(&observer)));
    ASSERT_GE(slot, 0);
    ASSERT_EQ(VtSegSetAttr(125, 0), 0); // the histogram page
    ASSERT_EQ(VtSegSetRange(0, 200.0f, 255.0f), 0);
    ASSERT_EQ(VtSegSetRange(1, 0.0f, 50.0f), 0);
    ASSERT_EQ(VtSegSetRange(2, 0.0f, 50.0f), 0);
    ASSERT_EQ(VtSegNew("Green"), 0);
    ASSERT_EQ(VtSegSetRange(0, 0.0f, 50.0f), 0);
    ASSERT_EQ(VtSegSetRange(1, 200.0f, 255.0f), 0);
    ASSERT_EQ(VtSegSetRange(2, 0.0f, 50.0f), 0);
    g_relayed = 0;
    ASSERT_EQ(VtSegShow(0), 0);
    EXPECT_EQ(g_relayed, 1) << "one tool event 2017";
    EXPECT_NE(g_relayedSlot, slot) << "sent with the segmentation tool's own slot";
    SendMessage(frame, MSG_APP_REQUEST, REQ_UNREGISTER_CLIENT, slot);

    auto mask = tool<CORIMG(WINAPI*)(CORIMG)>("CSegGetActiveMask");
    ASSERT_NE(mask, nullptr);
    const CORIMG labels = mask(image);
    ASSERT_GT(labels, 0);
    EXPECT_EQ(mask(image), labels) << "asked again, the same image, not built again";
    EXPECT_EQ(CorImgTypeOf(labels), IMC_GRAY);
    CORAREA area = CorImgOpenArea(labels, COR_ACCESS_READ, nullptr);
    ASSERT_NE(area, nullptr);
    for (int y = 0; y < 6; ++y) {
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 12; ++x) {
            const int expected = x < 4 && y < 3 ? 2 : x >= 8 && y >= 2 ? 4 : 0;
            EXPECT_EQ(row[x], expected) << x << "," << y;
        }
    }
    CorImgCloseArea(area);
    EXPECT_EQ(mask(-1), -1);
}

// VtSegPreview's values as the command table gives them: the classes
// shown (0 current, 1 all, 2 none) and the drawing mode; PREVIEW_NONE
// keeps the mode.
TEST_F(SegProgram, PreviewValuesSetTheRangeAndModeOfTheTable)
{
    const CORIMG image = openImage(IMC_GRAY, 8, 4, [](int x, int y, int) { return thresholdAt100(x, y); });
    const int expected[17][2] = {{2, -1}, {0, 4}, {1, 4}, {1, 7}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 5}, {0, 6},
        {0, 7}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 5}, {1, 6}};
    ASSERT_EQ(VtSegPreview(9), 0);
    const CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    for (int v = 0; v <= 16; ++v) {
        SCOPED_TRACE(v);
        const int before = p->previewMode;
        ASSERT_EQ(VtSegPreview(v), 0);
        EXPECT_EQ(p->previewRange, expected[v][0]);
        EXPECT_EQ(p->previewMode, expected[v][1] < 0 ? before : expected[v][1]);
    }
    ASSERT_EQ(VtSegPreview(3), 0);
    EXPECT_EQ(VtSegPreview(17), -7);
    EXPECT_EQ(p->previewRange, 1) << "a refused value changes nothing";
    EXPECT_EQ(p->previewMode, 7);
}

// VtSegSetRange(-1, 0, 0) without the sheet: every class but the first
// deleted from the last one down (each deletion recorded), the first one
// [0, automatic threshold] in all three channels and defined.
TEST_F(SegProgram, ResettingTheRangesLeavesOneDefinedClassUpToTheThreshold)
{
    const CORIMG image = openImage(IMC_GRAY, 8, 4, [](int x, int y, int) { return thresholdAt100(x, y); });
    ASSERT_EQ(VtSegNew("B"), 0);
    ASSERT_EQ(VtSegNew("C"), -5) << "101..255 went to B";
    ASSERT_EQ(VtSegSetRange(0, 150.0f, 160.0f), 0);
    ASSERT_EQ(VtSegNew("C"), 0);
    const CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->classCount, 3);
    ResetStatementBuffer();
    ASSERT_EQ(VtSegSetRange(-1, 0.0f, 0.0f), 0);
    EXPECT_EQ(p->classCount, 1);
    EXPECT_EQ(p->currentClass, 0);
    EXPECT_STREQ(p->classes[0].name, "Class 1");
    EXPECT_EQ(p->classes[0].defined, 1);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(p->classes[0].low[ch], 0.0f) << ch;
        EXPECT_EQ(p->classes[0].high[ch], 100.0f) << ch;
    }
    EXPECT_EQ(RecordedText(),
        statement("VtSegDelete(\"C\", 2)") + statement("VtSegSetAttr(SETCURSEL, 1)")
            + statement("VtSegDelete(\"B\", 1)") + statement("VtSegSetAttr(SETCURSEL, 0)"));
}

// Bounds another tool wrote into the record (the Count/Size tool writes
// them in place) are clamped and ordered when a command finds the record
// again: below the origin raised to it, at or past the top level lowered
// to the last level, a high below the low exchanged with it.
TEST_F(SegProgram, BoundsWrittenByAnotherToolAreNormalisedWhenFoundAgain)
{
    const CORIMG image = openImage(IMC_RGB, 8, 4, [](int x, int, int c) { return x * 30 + c; });
    ASSERT_EQ(VtSegSetAttr(132, 3), 0);
    CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    struct Case {
        float low, high, expectedLow, expectedHigh;
    };
    const Case cases[] = {
        {200, 50, 50, 200},
        {-5, 100, 0, 100},
        {10, 256, 10, 255},
        {10, 400, 10, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        for (int ch = 0; ch < 3; ++ch) {
            p->classes[0].low[ch] = c.low;
            p->classes[0].high[ch] = c.high;
        }
        p->classes[0].invert = 1;
        ASSERT_EQ(VtSegSetAttr(132, 3), 0);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(p->classes[0].low[ch], c.expectedLow) << ch;
            EXPECT_EQ(p->classes[0].high[ch], c.expectedHigh) << ch;
        }
        EXPECT_EQ(p->classes[0].invert, 1) << "the flags stay";
    }
}

// The page in use with the sheet closed: 1 (the colour cube) on a colour
// image, refused on a grey one.
TEST_F(SegProgram, ThePageInUseIsSetWithTheSheetClosed)
{
    const CORIMG image = openImage(IMC_RGB, 8, 4, [](int x, int, int c) { return x * 30 + c; });
    ASSERT_EQ(VtSegSetAttr(125, 0), 0);
    const CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tabPage, 0);
    ASSERT_EQ(VtSegSetAttr(125, 1), 0);
    EXPECT_EQ(p->tabPage, 1);
    const CORIMG grey = openImage(IMC_GRAY, 8, 4, [](int x, int y, int) { return thresholdAt100(x, y); });
    EXPECT_EQ(VtSegSetAttr(125, 1), -7);
    EXPECT_EQ(prop(grey)->tabPage, 0);
}

// The label image of colour classes, from the ranges of the histogram
// page: the last class that holds a pixel gives its value, an inverted
// class holds the pixels outside any one of its ranges.
TEST_F(SegProgram, TheLabelImageTakesTheLastMatchingClass)
{
    // Columns: red 30, 120, 220 (green and blue 0).
    const CORIMG image = openImage(IMC_RGB, 3, 1, [](int x, int, int c) { return c == 0 ? 30 + 95 * x : 0; });
    struct Case {
        const char* name;
        std::vector<std::array<float, 2>> redRanges; // class k: red [low, high], green and blue whole
        std::vector<int> inverted;                   // class indices
        std::array<int, 3> labels;
    };
    const std::vector<Case> cases = {
        {"one class", {{100, 255}}, {}, {0, 2, 2}},
        {"class 1 only, and both", {{0, 150}, {100, 255}}, {}, {2, 4, 4}},
        {"neither", {{0, 10}, {240, 255}}, {}, {0, 0, 0}},
        {"three, the last wins", {{0, 255}, {0, 150}, {100, 130}}, {}, {4, 6, 2}},
        // Class 1 inverted holds red 30 only: 30 is in both, 120 in class 0, 220 in neither.
        {"inverted", {{0, 150}, {100, 255}}, {1}, {4, 2, 0}},
    };
    auto activeMask = tool<CORIMG(WINAPI*)(CORIMG)>("CSegGetActiveMask");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(VtSegSetRange(-1, 0.0f, 0.0f), 0);
        ASSERT_EQ(VtSegSetAttr(125, 0), 0);
        for (size_t k = 0; k < c.redRanges.size(); ++k) {
            if (k > 0) {
                ASSERT_EQ(VtSegNew(""), 0);
            }
            ASSERT_EQ(VtSegSetRange(0, c.redRanges[k][0], c.redRanges[k][1]), 0);
            ASSERT_EQ(VtSegSetRange(1, 0.0f, 255.0f), 0);
            ASSERT_EQ(VtSegSetRange(2, 0.0f, 255.0f), 0);
            bool inverted = false;
            for (int i : c.inverted)
                inverted = inverted || i == int(k);
            ASSERT_EQ(VtSegSetAttr(128, inverted ? 6 : 7), 0);
        }
        ASSERT_EQ(VtSegShow(0), 0);
        const CORIMG labels = activeMask(image);
        ASSERT_GT(labels, 0);
        CORAREA area = CorImgOpenArea(labels, COR_ACCESS_READ, nullptr);
        ASSERT_NE(area, nullptr);
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, 0));
        EXPECT_EQ((std::array<int, 3> {row[0], row[1], row[2]}), c.labels);
        CorImgCloseArea(area);
    }
}

// The tool opened from the menu records how it was opened: the show
// statement, the current class and the channel.
TEST_F(SegProgram, OpeningFromTheMenuRecordsTheShowStatement)
{
    openImage(IMC_RGB, 8, 4, [](int x, int, int c) { return x * 30 + c; });
    auto entry = tool<int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback)>("InterfaceFunction");
    ASSERT_NE(entry, nullptr);
    ResetStatementBuffer();
    EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, 3, nullptr), 1);
    EXPECT_TRUE(RecordedText().find(statement("VtSegShow(1)") + statement("VtSegSetAttr(SETCURSEL, 0)")
                    + statement("VtSegSetAttr(CHANNEL, 0)"))
        == 0)
        << RecordedText();
    // The commands a macro sends record nothing of their own.
    ResetStatementBuffer();
    ASSERT_EQ(VtSegSetRange(0, 10.0f, 20.0f), 0);
    ASSERT_EQ(VtSegSetAttr(124, 0), 0);
    ASSERT_EQ(VtSegPreview(2), 0);
    ASSERT_EQ(VtSegRename(0, "Red"), 0);
    ASSERT_EQ(VtSegShow(0), 0);
    EXPECT_EQ(RecordedText(), "");
}

// A mask made as a new image is an image of its own: it carries no record
// and no active mask of the image it was made from, and closing both
// windows frees each image's segmentation once.
TEST_F(SegProgram, ANewMaskCarriesNoSegmentationOfItsSource)
{
    for (int type : {IMC_GRAY, IMC_RGB}) {
        SCOPED_TRACE(type);
        const CORIMG image = openImage(type, 8, 4, [](int x, int y, int) { return thresholdAt100(x, y); });
        ASSERT_EQ(VtSegSetAttr(125, 0), 0);
        ASSERT_EQ(VtSegShow(0), 0);
        const LONG doc = VtSegCreateMask(4, 0, 0);
        ASSERT_GE(doc, 0);
        const HWND window = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_BY_DOC_ID, doc));
        ASSERT_NE(window, nullptr);
        const CORIMG mask
            = CORIMG(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
        ASSERT_GE(mask, 0);
        ASSERT_NE(mask, image);
        EXPECT_NE(prop(image), nullptr);
        EXPECT_EQ(prop(mask), nullptr);
        LONG size = 0;
        EXPECT_NE(CorImgGetDataSize(mask, SEG_TAG_ACTIVE_MASK, &size), 0);
    }
    closeImagesUnsaved();
}

// Two colour classes set by macro commands on a noisy image of red and
// green blocks; VtSegShow(0) leaves their label image, which equals the
// numpy range masks, and VtBlbCount counts on it as many objects as
// scipy.ndimage.label finds in the masks (4-connected, every object kept).
TEST_F(SegProgram, TheCountingToolCountsTheLabelImageAsScipyLabelsTheMasks)
{
    constexpr int kWidth = 96, kHeight = 64;
    std::mt19937 rng(20261231);
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    std::vector<int> block(size_t(kWidth / 4) * (kHeight / 4));
    for (int& b : block) {
        const unsigned r = rng() % 10;
        b = r < 6 ? 0 : r < 8 ? 1 : 2;
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
            const int b = block[size_t(y / 4) * (kWidth / 4) + size_t(x / 4)];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(rng() % 60);
            if (b == 1)
                p[0] = uint8_t(190 + rng() % 66);
            else if (b == 2)
                p[1] = uint8_t(190 + rng() % 66);
            if (rng() % 12 == 0)
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(rng() % 256);
        }
    const CORIMG image = openImage(IMC_RGB, kWidth, kHeight,
        [&](int x, int y, int c) { return rgb[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)]; });
    // Class 0 red 200..255 over green and blue 0..59; class 1 green 200..255.
    const float ranges[2][6] = {{200, 0, 0, 255, 59, 59}, {0, 200, 0, 59, 255, 59}};
    ASSERT_EQ(VtSegSetAttr(125, 0), 0);
    ASSERT_EQ(VtSegNew("Green"), 0);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(VtSegSetAttr(124, k), 0);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(VtSegSetRange(c, ranges[k][c], ranges[k][3 + c]), 0);
    }
    ASSERT_EQ(VtSegShow(0), 0);

    const std::string raw = ::testing::TempDir() + "seg_labels.raw";
    {
        std::ofstream f(raw, std::ios::binary);
        const uint8_t size[4]
            = {uint8_t(kWidth & 255), uint8_t(kWidth >> 8), uint8_t(kHeight & 255), uint8_t(kHeight >> 8)};
        f.write(reinterpret_cast<const char*>(size), 4);
        f.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    }
    std::string command = std::string("/usr/bin/python3 ") + VTSEG32_ORACLE_DIR + "/class_labels.py " + raw;
    for (const auto& r : ranges)
        for (float v : r)
            command += " " + std::to_string(v);
    int status = -1;
    const std::string answer = capture(command, status);
    ASSERT_EQ(status, 0) << command << "\n" << answer;
    std::istringstream in(answer);
    std::string word;
    long long checksum = -1;
    in >> word >> checksum;
    int pixels[2] = {}, objects[2] = {};
    for (int k = 0; k < 2; ++k) {
        int index = -1;
        in >> word >> index >> pixels[k] >> objects[k];
        ASSERT_EQ(index, k) << answer;
    }
    EXPECT_GT(objects[0], 20) << "the image has objects of both classes";
    EXPECT_GT(objects[1], 20);

    const CORIMG labels = tool<CORIMG(WINAPI*)(CORIMG)>("CSegGetActiveMask")(image);
    ASSERT_GT(labels, 0);
    CORAREA area = CorImgOpenArea(labels, COR_ACCESS_READ, nullptr);
    ASSERT_NE(area, nullptr);
    long long sum = 0;
    int counted[2] = {};
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < kWidth; ++x) {
            const long long i = static_cast<long long>(y) * kWidth + x;
            sum += row[x] * (i % 9973 + 1);
            if (row[x] == 2 || row[x] == 4)
                ++counted[row[x] / 2 - 1];
        }
    }
    CorImgCloseArea(area);
    EXPECT_EQ(sum, checksum) << "the label image is the numpy masks'";
    EXPECT_EQ(counted[0], pixels[0]);
    EXPECT_EQ(counted[1], pixels[1]);

    // The Count/Size tool counts the classes on the label image.
    for (int attribute :
        {5, 6, 4, 13, 14, 11, 15}) // MINAREA FILLHOLES SMOOTHING CLEANBORDER CONVEX FILTEROBJECTS 8CONNECT
        ASSERT_EQ(VtBlbSetAttr(attribute, 0), 0) << attribute;
    ASSERT_EQ(VtBlbSetAttr(12, 1), 0); // ADDCOUNT: a count replaces the one before
    ASSERT_EQ(VtBlbSetAttr(8, 1), 0);  // BRIGHTOBJ
    ASSERT_EQ(VtBlbSetAttr(9, 0), 0);  // AUTORANGE off: the segmentation's classes
    EXPECT_EQ(VtBlbCount(), objects[0] + objects[1]);
    std::remove(raw.c_str());
}

} // namespace
} // namespace segtest
