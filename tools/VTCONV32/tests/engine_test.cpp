// The conversion engine on images of known samples: each source type x
// target type x method the dispatcher serves, against numpy; the range
// checks; the automatic range; frame ranges; pseudo-colour tables; and
// failures injected at every step, after which nothing the engine made or
// opened is left.
#include "conv_fixture.h"

#include "corcnv.h"

namespace convtest {
namespace {

// One conversion and the numpy expression for its result. For the colour types samples holds three
// values to a pixel, and for the methods that take no range the range stays empty.
struct TypeCase {
    const char* name;
    int source;
    std::vector<int> samples;
    int target;
    int method;
    // In the order input low, input high, output low, output high.
    conv::ConversionRange range;
    std::string expected; // numpy over the samples `a`
};

// Built once and then shared, so the index of a case is also the index of its answer.
const std::vector<TypeCase>& typeCases()
{
    // A user range maps v to outLow + (v - inLow) * (outHigh - outLow) // (inHigh - inLow),
    // rounded down, with v first held to the input range. With 100-1000 to 10-200, 550 gives 10 +
    // 450 * 190 // 900 = 105, and 101 still gives 10. The samples sit on and beside the limits,
    // where an error of one would show.
    static const std::vector<TypeCase> cases = {
        {"12-bit to 8-bit full user range, values above 4095 limited first", IMC_GRAY12,
            {0, 1, 15, 16, 2047, 2048, 4094, 4095, 4096, 5000, 65535}, IMC_GRAY, conv::kUser, {0, 4095, 0, 255},
            "np.clip(a, 0, 4095) * 255 // 4095"},
        {"12-bit to 8-bit inner range", IMC_GRAY12, {0, 99, 100, 101, 550, 999, 1000, 1001, 4095, 9000}, IMC_GRAY,
            conv::kUser, {100, 1000, 10, 200}, "10 + (np.clip(np.clip(a, 0, 4095), 100, 1000) - 100) * 190 // 900"},
        {"16-bit to 8-bit full user range", IMC_GRAY16, {0, 255, 256, 257, 32768, 65534, 65535}, IMC_GRAY, conv::kUser,
            {0, 65535, 0, 255}, "a * 255 // 65535"},
        {"16-bit to 12-bit user range", IMC_GRAY16, {0, 499, 500, 501, 20000, 39999, 40000, 65535}, IMC_GRAY12,
            conv::kUser, {500, 40000, 0, 4095}, "(np.clip(a, 500, 40000) - 500) * 4095 // 39500"},
        {"RGB48 to 24-bit user range, every channel through one table", IMC_RGB48, {0, 999, 1000, 30000, 60000, 65535},
            IMC_RGB, conv::kUser, {1000, 60000, 5, 250}, "5 + (np.clip(a, 1000, 60000) - 1000) * 245 // 59000"},
        {"RGB36 to 24-bit user range, values above 4095 limited", IMC_RGB36, {0, 2048, 4095, 4096, 8000, 1}, IMC_RGB,
            conv::kUser, {0, 4095, 0, 255}, "np.clip(a, 0, 4095) * 255 // 4095"},
        {"RGB48 to RGB36 user range", IMC_RGB48, {0, 16, 32767, 32768, 65534, 65535}, IMC_RGB36, conv::kUser,
            {0, 65535, 0, 4095}, "a * 4095 // 65535"},
        {"12-bit to 8-bit by bit shift", IMC_GRAY12, {0, 15, 16, 2048, 4095}, IMC_GRAY, conv::kShift, {}, "a >> 4"},
        {"16-bit to 12-bit by bit shift", IMC_GRAY16, {0, 15, 16, 40000, 65535}, IMC_GRAY12, conv::kShift, {},
            "a >> 4"},
        {"8-bit to 12-bit by bit shift", IMC_GRAY, {0, 1, 128, 255}, IMC_GRAY12, conv::kShift, {}, "a << 4"},
        {"16-bit to 8-bit copied, clamped", IMC_GRAY16, {0, 200, 255, 256, 65535}, IMC_GRAY, conv::kDirect, {},
            "np.clip(a, 0, 255)"},
        {"8-bit to 16-bit copied", IMC_GRAY, {0, 7, 255}, IMC_GRAY16, conv::kDirect, {}, "a"},
        {"12-bit to 16-bit copied", IMC_GRAY12, {0, 7, 4095}, IMC_GRAY16, conv::kDirect, {}, "a"},
        {"8-bit grey to 24-bit colour", IMC_GRAY, {0, 9, 255}, IMC_RGB, conv::kShift, {}, "np.repeat(a, 3)"},
    };
    return cases;
}

// All the expressions go to numpy in one call, then each case is converted and compared.
TEST_F(ConvFixture, SourceTypeByTargetTypeByMethodGivesNumpysSamples)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is not available";
    std::vector<std::pair<std::vector<int>, std::string>> questions;
    for (const TypeCase& c : typeCases())
        questions.emplace_back(c.samples, c.expected);
    const auto answers = oracle(questions);
    ASSERT_EQ(answers.size(), typeCases().size());
    for (size_t i = 0; i < typeCases().size(); ++i) {
        const TypeCase& c = typeCases()[i];
        SCOPED_TRACE(c.name);
        const CORIMG source = keep(makeImage(c.source, {c.samples}));
        ASSERT_GE(source, 0);
        const CORAREA area = whole(source);
        // The engine takes the range by reference and may write to it, so it gets a copy and the
        // shared case stays as it was.
        conv::ConversionRange range = c.range;
        const CORIMG made = keep(conv::ConvertImageType(area, c.target, c.method, range, nullptr));
        // Closed before the assertion, which would otherwise leave the area open when it ends the
        // test.
        CorImgCloseArea(area);
        ASSERT_GE(made, 0);
        EXPECT_EQ(typeOf(made), c.target);
        EXPECT_EQ(samplesOf(made), answers[i]);
    }
}

// Degenerate and odd sizes, and an area inside the image: the new image
// has the area's size and the area's samples.
TEST_F(ConvFixture, AreaSizesAndPlaceAreKept)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is not available";
    // The rectangle includes its right and bottom edges: {2, 1, 4, 3} is three pixels wide and
    // three high, and {0, 0, 0, 0} is one pixel.
    struct Size {
        int width, height;
        RECT area;
    };
    // The last entry is a single pixel in the bottom right corner of a 5 x 3 image, where an edge
    // counted wrongly would read outside it.
    const Size sizes[] = {{1, 1, {0, 0, 0, 0}}, {2, 2, {0, 0, 1, 1}}, {3, 1, {0, 0, 2, 0}}, {1, 3, {0, 0, 0, 2}},
        {7, 5, {0, 0, 6, 4}}, {7, 5, {2, 1, 4, 3}}, {5, 3, {4, 2, 4, 2}}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height) + " from " + std::to_string(s.area.left)
            + "," + std::to_string(s.area.top));
        const CORIMG source = keep(CorImgCreate(s.width, s.height, IMC_GRAY12, 0));
        CORAREA area = CorImgOpenArea(source, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < s.height; ++y) {
            std::vector<WORD> row;
            // The value depends on both x and y, so an area taken from the wrong place gives other
            // samples. Some exceed 4095, such as 4352 at x 5, y 1, and so test the limit for
            // 12-bit sources too.
            for (int x = 0; x < s.width; ++x)
                row.push_back(static_cast<WORD>((x * 611 + y * 1297) % 4500));
            CorImgWriteRow(area, y, row.data(), 0);
        }
        CorImgCloseArea(area);
        // Collected row by row over the area, the order in which the result is read back below.
        std::vector<int> inside;
        for (int y = s.area.top; y <= s.area.bottom; ++y)
            for (int x = s.area.left; x <= s.area.right; ++x)
                inside.push_back((x * 611 + y * 1297) % 4500);
        // The range 100-4000 to 50-250 written out. The sample 3741 gives 3641 * 200 // 3900 + 50
        // = 236; 4352 is limited to 4095, then to the input high, and gives 250.
        const auto want = oracle({{inside, "(np.clip(a, 0, 4095) - 100).clip(0, 3900) * 200 // 3900 + 50"}});
        ASSERT_EQ(want.size(), 1u);
        area = CorImgOpenArea(source, COR_ACCESS_READ, &s.area);
        conv::ConversionRange r {100, 4000, 50, 250};
        const CORIMG made = keep(conv::ConvertImageType(area, IMC_GRAY, conv::kUser, r, nullptr));
        CorImgCloseArea(area);
        ASSERT_GE(made, 0);
        WORD size[2] = {};
        CorImgControl(made, COR_CTL_SIZE, 0, 0, size);
        // Both edges belong to the area, hence the + 1.
        const int w = s.area.right - s.area.left + 1, h = s.area.bottom - s.area.top + 1;
        EXPECT_EQ(size[0], w);
        EXPECT_EQ(size[1], h);
        std::vector<int> got;
        // The call reads one row of frame 0 at a time, so the rows are joined here to match the
        // expected list.
        for (int y = 0; y < h; ++y)
            for (int v : samplesOf(made, 0, y))
                got.push_back(v);
        EXPECT_EQ(got, want[0]);
    }
}

// Input high 0: the input low is a percentage clipped at each end; the
// range found is written back (multiples of 16 for 16-bit grey), and the
// pixels go through it.
TEST_F(ConvFixture, AutomaticUserRangeOn16BitIsFoundWrittenBackAndUsed)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is not available";
    std::vector<int> samples;
    for (int i = 0; i < 150; ++i)
        samples.push_back((i * 337 + (i % 7) * 1000) % 40000);
    // Counts the samples in 4096 bins of 16 values. The low end is the first bin where the running
    // count exceeds the fraction, less one bin; the high end is found in the same way from the
    // top, plus one bin. With 150 samples one percent is 1.5, so the second sample from each end
    // decides. The fraction is formed in single precision, since a double could tip the comparison
    // when a count falls right on the limit.
    const std::string expression
        = "(lambda h, f: (lambda lo, hi: np.concatenate([[lo, hi], (np.clip(a, lo, hi) - lo) * 255 // (hi - lo)]))("
          "max(int(np.argmax(np.cumsum(h) > f * h.sum())) - 1, 0) * 16,"
          "min(4095 - int(np.argmax(np.cumsum(h[::-1]) > f * h.sum())) + 1, 4095) * 16))"
          "(np.bincount(a // 16, minlength=4096), float(np.float32(1) / np.float32(100)))";
    const auto answers = oracle({{samples, expression}});
    ASSERT_EQ(answers.size(), 1u);
    // numpy puts the two limits it found ahead of the samples, so its answer is two longer than
    // the input.
    ASSERT_EQ(answers[0].size(), samples.size() + 2);
    const CORIMG source = keep(makeImage(IMC_GRAY16, {samples}));
    const CORAREA area = whole(source);
    // The input high of 0 asks for the automatic range, and the input low of 1 then means one
    // percent.
    conv::ConversionRange range {1, 0, 0, 255};
    const CORIMG made = keep(conv::ConvertImageType(area, IMC_GRAY, conv::kUser, range, nullptr));
    CorImgCloseArea(area);
    ASSERT_GE(made, 0);
    // The caller's range now holds the limits that were found in place of the 1 and 0 passed in.
    EXPECT_EQ(range.inLow, answers[0][0]);
    EXPECT_EQ(range.inHigh, answers[0][1]);
    EXPECT_EQ(range.inLow % 16, 0);
    EXPECT_EQ(range.inHigh % 16, 0);
    EXPECT_EQ(samplesOf(made), std::vector<int>(answers[0].begin() + 2, answers[0].end()));
}

// A request the engine has to turn down, with the exact code it answers.
struct RefusedCase {
    const char* name;
    int source;
    int target;
    int method;
    conv::ConversionRange range;
    int expected;
};

TEST_F(ConvFixture, UnsupportedPairsAndBadRangesAreRefusedWithoutAnImage)
{
    // Most of these pairs are refused by the dispatcher with kBadArgument. RGB48 from 24-bit
    // colour gets as far as the converter, which answers kWrongType, so the code also tells which
    // of the two refused.
    const RefusedCase cases[] = {
        {"user range with output high 256", IMC_GRAY16, IMC_GRAY, conv::kUser, {0, 4095, 0, 256}, conv::kBadArgument},
        {"user range of 12-bit above 4095", IMC_GRAY12, IMC_GRAY, conv::kUser, {0, 4096, 0, 255}, conv::kBadArgument},
        {"palette by scaling", IMC_GRAY, IMC_PALETTE, conv::kScale, {}, conv::kBadArgument},
        {"palette by user range", IMC_GRAY16, IMC_PALETTE, conv::kUser, {}, conv::kBadArgument},
        {"bilevel", IMC_GRAY, IMC_BILEVEL, conv::kScale, {}, conv::kBadArgument},
        {"type 7", IMC_GRAY, 7, conv::kScale, {}, conv::kBadArgument},
        {"type 10", IMC_GRAY, 10, conv::kShift, {}, conv::kBadArgument},
        {"method 7", IMC_GRAY, IMC_GRAY16, 7, {}, conv::kBadArgument},
        {"negative method", IMC_GRAY, IMC_GRAY16, -1, {}, conv::kBadArgument},
        {"median for a grey target", IMC_RGB, IMC_GRAY, conv::kMedian, {}, conv::kBadArgument},
        {"pseudo-colour without a table", IMC_GRAY, IMC_PALETTE, conv::kPseudoColour, {}, conv::kBadArgument},
        {"8-bit grey by user range", IMC_GRAY, IMC_GRAY, conv::kUser, {0, 255, 0, 255}, conv::kBadArgument},
        {"12-bit target by user range from 12-bit", IMC_GRAY12, IMC_GRAY12, conv::kUser, {0, 4095, 0, 4095},
            conv::kBadArgument},
        {"colour by user range from 16-bit", IMC_GRAY16, IMC_RGB, conv::kUser, {0, 4095, 0, 255}, conv::kBadArgument},
        {"RGB48 by user range from 24-bit: the converter refuses it", IMC_RGB, IMC_RGB48, conv::kUser, {0, 255, 0, 255},
            conv::kWrongType},
        {"RGB48 by user range from 16-bit", IMC_GRAY16, IMC_RGB48, conv::kUser, {0, 255, 0, 255}, conv::kBadArgument},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so that the counts below belong to this one conversion.
        conv::Hook() = {};
        // Three pixels of the source type, each channel 9. The values do not matter, as no
        // conversion should come about.
        const CORIMG source
            = keep(makeImage(c.source, {std::vector<int>(static_cast<size_t>(3 * channelsOf(c.source)), 9)}));
        const CORAREA area = whole(source);
        conv::ConversionRange range = c.range;
        const CORIMG made = conv::ConvertImageType(area, c.target, c.method, range, nullptr);
        CorImgCloseArea(area);
        // Kept before it is checked, so that an image made against expectation is still handed to
        // the fixture.
        keep(made);
        EXPECT_EQ(made, c.expected);
        // An image may have been begun before the refusal; what counts is that it was freed again.
        EXPECT_EQ(conv::Hook().created, conv::Hook().freed);
    }
}

// The arguments of a direct call to a user range converter, without the dispatcher in front of it.
struct RangeCase {
    const char* name;
    int source;
    conv::UserTarget target;
    WORD in[2];
    WORD out[2];
    int expected;
};

TEST_F(ConvFixture, UserRangeConvertersCheckTypeAndRanges)
{
    // Each case breaks one rule. An input range of 100-100 has no width and would make the divisor
    // of the mapping zero. The sources of the wrong type come with ranges that are in order, so
    // the type alone causes the refusal.
    const RangeCase cases[] = {
        {"input 100-100", IMC_GRAY12, conv::UserTarget::Gray8, {100, 100}, {0, 255}, conv::kBadRange},
        {"output high 256", IMC_GRAY16, conv::UserTarget::Gray8, {0, 65535}, {0, 256}, conv::kBadRange},
        {"output reversed", IMC_GRAY16, conv::UserTarget::Gray8, {0, 65535}, {200, 100}, conv::kBadRange},
        {"12-bit input high 4096", IMC_GRAY12, conv::UserTarget::Gray8, {0, 4096}, {0, 255}, conv::kBadRange},
        {"12-bit output high 4096", IMC_GRAY16, conv::UserTarget::Gray12, {0, 65535}, {0, 4096}, conv::kBadRange},
        {"8-bit source", IMC_GRAY, conv::UserTarget::Gray8, {0, 255}, {0, 255}, conv::kWrongType},
        {"24-bit source", IMC_RGB, conv::UserTarget::Rgb24, {0, 255}, {0, 255}, conv::kWrongType},
        {"12-bit source of the 12-bit converter", IMC_GRAY12, conv::UserTarget::Gray12, {0, 4095}, {0, 4095},
            conv::kWrongType},
        {"RGB36 source of the RGB36 converter", IMC_RGB36, conv::UserTarget::Rgb36, {0, 4095}, {0, 4095},
            conv::kWrongType},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        conv::Hook() = {};
        const CORIMG source
            = keep(makeImage(c.source, {std::vector<int>(static_cast<size_t>(2 * channelsOf(c.source)), 5)}));
        const CORAREA area = whole(source);
        EXPECT_EQ(conv::ConvertUserRange(c.target, area, c.in, c.out, nullptr), c.expected);
        CorImgCloseArea(area);
        // Stricter than equal counts: the checks have to come before the new image is created.
        EXPECT_EQ(conv::Hook().created, 0);
    }
    const WORD in[2] = {0, 4095}, out[2] = {0, 255};
    // Without an area there is no type to check, and the answer is a code of its own.
    EXPECT_EQ(conv::ConvertUserRange(conv::UserTarget::Gray8, nullptr, in, out, nullptr), conv::kBadArea);
}

// A progress callback that asks to stop at the first step; other notifications get 0, which lets
// the work go on.
int WINAPI cancelAtOnce(int code, LPARAM, LPARAM, LPARAM)
{
    return code == PROGRESS_STEP ? 1 : 0;
}

// The grey converters answer -1 for any failure inside the frames, the
// colour converters the code itself; the image they began is freed.
TEST_F(ConvFixture, CancelledUserRangeFreesTheNewImage)
{
    const WORD in[2] = {0, 4095}, out[2] = {0, 255};
    const CORIMG grey = keep(makeImage(IMC_GRAY12, {{1, 2, 3}}));
    CORAREA area = whole(grey);
    EXPECT_EQ(conv::ConvertUserRange(conv::UserTarget::Gray8, area, in, out, &cancelAtOnce), conv::kFailed);
    CorImgCloseArea(area);
    const CORIMG colour = keep(makeImage(IMC_RGB48, {{1, 2, 3}}));
    area = whole(colour);
    EXPECT_EQ(conv::ConvertUserRange(conv::UserTarget::Rgb24, area, in, out, &cancelAtOnce), conv::kCancelled);
    CorImgCloseArea(area);
    // The totals cover both conversions, as the hook is not reset between them, and they need it
    // to stand at zero when the test starts. The two sources are not counted: the hook counts just
    // what the engine makes.
    EXPECT_EQ(conv::Hook().created, 2);
    EXPECT_EQ(conv::Hook().freed, 2);
    EXPECT_EQ(conv::Hook().opened, conv::Hook().closed);
}

// First 5, count 3 of an eight-frame sequence: three frames, the samples of
// source frames 5, 6 and 7, and the frame range on.
TEST_F(ConvFixture, FrameRangeIsConvertedFrameByFrame)
{
    std::vector<std::vector<int>> frames;
    // The first sample tells the frames apart: 100 in frame 0, up to 800 in frame 7. The other two
    // are the ends of the 12-bit range.
    for (int f = 0; f < 8; ++f)
        frames.push_back({100 * (f + 1), 4095, 0});
    const CORIMG source = keep(makeImage(IMC_GRAY12, frames));
    // A frame property (the stage position's first word) that names its frame.
    for (int f = 0; f < 8; ++f) {
        const double position = 10.0 * f;
        ASSERT_EQ(CorImgSetFrameData(source, &position, sizeof position, -882, f), 0);
    }
    // First frame, number of frames, and the switch that turns the range on.
    COR_FRAME_RANGE range {5, 3, 1};
    ASSERT_EQ(CorImgControl(source, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    // Two methods, because the user range has its own converter while the shift goes through the
    // library; both have to respect the frame range.
    for (int method : {conv::kUser, conv::kShift}) {
        SCOPED_TRACE(method);
        const CORAREA area = whole(source);
        conv::ConversionRange r {0, 4095, 0, 255};
        const CORIMG made = keep(conv::ConvertImageType(area, IMC_GRAY, method, r, nullptr));
        CorImgCloseArea(area);
        ASSERT_GE(made, 0);
        LONG count = 0;
        CorImgControl(made, COR_CTL_FRAME_COUNT, 0, 0, &count);
        EXPECT_EQ(count, 3);
        COR_FRAME_RANGE on {};
        CorImgControl(made, COR_CTL_FRAME_RANGE, 0, 0, &on);
        EXPECT_TRUE(on.on);
        // The new image holds just the converted frames, so its range starts at 0 again and not at
        // the source's 5.
        EXPECT_EQ(on.first, 0);
        EXPECT_EQ(on.count, 3);
        for (int f = 0; f < 3; ++f) {
            // Frame f of the result comes from source frame f + 5, whose first sample is 100 * (f
            // + 6). The methods differ at 800 alone: 800 * 255 / 4095 is 49, while 800 >> 4 is 50.
            const int v = 100 * (f + 6);
            const int expected = method == conv::kUser ? v * 255 / 4095 : v >> 4;
            EXPECT_EQ(samplesOf(made, f), (std::vector<int> {expected, 255, 0}));
            double position = -1;
            EXPECT_EQ(CorImgGetFrameData(made, -882, f, &position), 0);
            // The properties have to move with their frames: 50, 60 and 70 for the three.
            EXPECT_EQ(position, 10.0 * (f + 5));
        }
    }
}

// A grey image whose table gives red = value, green = 255 - value, blue 0
// becomes those colours; without a table the grey ramp is used.
TEST_F(ConvFixture, PseudoColourTableGivesTheColoursOfTheTable)
{
    const CORIMG source = keep(makeImage(IMC_GRAY, {{0, 10, 200, 255}}));
    EXPECT_EQ(conv::PseudoColourState(source), 0);
    // Three blocks of 256 bytes, red, then green, then blue. The memory comes zeroed, which leaves
    // blue at 0 without a loop.
    auto* table = static_cast<BYTE*>(CorImgAlloc(COR_MEM_ZEROINIT, 768));
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<BYTE>(i);
        table[256 + i] = static_cast<BYTE>(255 - i);
    }
    // What is passed is the address of the pointer and the size of a pointer, not the 768 bytes
    // themselves.
    ASSERT_EQ(CorImgSetData(source, &table, sizeof table, COR_TAG_LUT_PTR), 0);
    EXPECT_EQ(conv::PseudoColourState(source), 1);
    const CORAREA area = whole(source);
    conv::ConversionRange r {};
    const CORIMG made = keep(conv::ConvertImageType(area, IMC_RGB, conv::kScale, r, nullptr));
    CorImgCloseArea(area);
    ASSERT_GE(made, 0);
    // Three samples a pixel in the order red, green, blue: the value 10 becomes 10, 245, 0.
    EXPECT_EQ(samplesOf(made), (std::vector<int> {0, 255, 0, 10, 245, 0, 200, 55, 0, 255, 0, 0}));
}

// Every step that makes an image or opens an area fails in turn: the
// command fails and leaves nothing it made or opened.
TEST_F(ConvFixture, InjectedFailuresAtEachStepLeaveNothingBehind)
{
    std::vector<std::vector<int>> frames = {{1, 2}, {3, 4}, {5, 6}};
    const CORIMG sequence = keep(makeImage(IMC_GRAY16, frames));
    // All three frames are switched on, so the conversions go through their frame loops and can
    // fail in the middle of one.
    COR_FRAME_RANGE range {0, 3, 1};
    CorImgControl(sequence, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    const CORIMG tabled = keep(makeImage(IMC_GRAY, frames));
    CorImgControl(tabled, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    auto* table = static_cast<BYTE*>(CorImgAlloc(COR_MEM_ZEROINIT, 768));
    // The table is set on frame 1 and not on the image as a whole, which sends the conversion down
    // the frame by frame path.
    CorImgSetFrameData(tabled, &table, sizeof table, COR_TAG_LUT_PTR, 1);
    struct Path {
        const char* name;
        CORIMG image;
        int target;
        int method;
    };
    // Together the paths cover the user range converters, the library and the two uses of a colour
    // table, each over three frames.
    const Path paths[] = {
        {"user range over frames", sequence, IMC_GRAY, conv::kUser},
        {"12-bit user range over frames", sequence, IMC_GRAY12, conv::kUser},
        {"library over frames", sequence, IMC_GRAY, conv::kShift},
        {"pseudo-colour frame by frame", tabled, IMC_RGB, conv::kShift},
        {"pseudo-colour palette", tabled, IMC_PALETTE, conv::kPseudoColour},
    };
    for (const Path& p : paths) {
        for (int kind = 0; kind < 3; ++kind) {
            // The failure moves one step later each time until the conversion gets through, which
            // shows that there was no further step to fail. Twelve is just the upper bound of that
            // search.
            for (int step = 0; step < 12; ++step) {
                SCOPED_TRACE(std::string(p.name) + " failure " + std::to_string(kind) + " at " + std::to_string(step));
                conv::Hook() = {};
                // The number is how many calls may still succeed before one fails. It drops below
                // zero once the failure has happened, which is how the check below knows that it
                // did.
                if (kind == 0)
                    conv::Hook().failCreate = step;
                else if (kind == 1)
                    conv::Hook().failOpen = step;
                else
                    conv::Hook().failTable = step == 0;
                const CORAREA area = whole(p.image);
                // The output high has to fit the target, or the range check would refuse the call
                // before any step could fail.
                conv::ConversionRange r {0, 65535, 0, p.target == IMC_GRAY12 ? WORD(4095) : WORD(255)};
                const CORIMG made = conv::ConvertImageType(area, p.target, p.method, r, nullptr);
                CorImgCloseArea(area);
                EXPECT_EQ(conv::Hook().opened, conv::Hook().closed);
                // The table failure concerns just the user range paths and is set at step 0 alone.
                // The other paths succeed at once with it, and the user range paths at step 1.
                const bool injected = (kind == 0 && conv::Hook().failCreate < 0)
                    || (kind == 1 && conv::Hook().failOpen < 0) || (kind == 2 && step == 0 && p.method == conv::kUser);
                // A result is right just when the failure did not strike. One image is then left,
                // the result itself, and it is freed here because it was not given to keep.
                if (made >= 0) {
                    EXPECT_FALSE(injected);
                    EXPECT_EQ(conv::Hook().created, conv::Hook().freed + 1);
                    CorImgFree(made);
                    break;
                }
                // A conversion that failed has to have failed because of the injected step and not
                // for another reason.
                EXPECT_TRUE(injected);
                EXPECT_EQ(conv::Hook().created, conv::Hook().freed);
            }
        }
    }
}

TEST_F(ConvFixture, RangeFinderAndRangeValidity)
{
    const CORIMG colour = keep(makeImage(IMC_RGB, {{1, 2, 3}}));
    CORAREA area = whole(colour);
    WORD low = 7, high = 7;
    // A colour image has no range to find and gives 0, so the two values are not looked at.
    EXPECT_EQ(conv::ImageRange(area, 0.01f, 0.01f, &low, &high), 0);
    CorImgCloseArea(area);
    // 8-bit: 256 bins, no clipping: one bin below the lowest, one above the highest.
    const CORIMG grey = keep(makeImage(IMC_GRAY, {{10, 20, 30, 40}}));
    area = whole(grey);
    EXPECT_EQ(conv::ImageRange(area, 0.0f, 0.0f, &low, &high), 1);
    CorImgCloseArea(area);
    EXPECT_EQ(low, 9);
    EXPECT_EQ(high, 41);

    // A sample type, a range and whether the range may be used with it.
    struct Validity {
        int type, low, high;
        bool valid;
    };
    // The limit follows the type: 255 for 8-bit, 4095 for 12-bit, grey and colour alike. A
    // reversed range is refused for these and for the 16-bit types, but floating point and palette
    // accept any pair listed here, even 9-1.
    const Validity cases[] = {{IMC_GRAY, 0, 255, true}, {IMC_GRAY, 0, 256, false}, {IMC_RGB, 10, 9, false},
        {IMC_GRAY12, 0, 4095, true}, {IMC_RGB36, 0, 4096, false}, {IMC_GRAY16, 5, 65535, true},
        {IMC_RGB48, 6, 5, false}, {IMC_FLOAT, 9, 1, true}, {IMC_PALETTE, 300, 1, true}};
    for (const Validity& c : cases)
        EXPECT_EQ(conv::IsRangeValid(c.type, c.low, c.high), c.valid) << c.type << " " << c.low << "-" << c.high;
}

// Start 250 with 10 colours: the end is held to 255, leaving 6 colours.
TEST(ColourReduction, EndIndexIsHeldTo255)
{
    // The request as number of colours, start and end, then the code expected and the three fields
    // afterwards.
    struct Case {
        conv::ColourReduction in;
        int result;
        int colours, start, end;
    };
    // The end is start + colours - 1, so 16 colours from 16 end at 31. Code 1 refuses a number of
    // colours such as 3 or 257, and code 2 a start of 256. With code 3 too few are left: 10 from
    // 253 are cut to 3.
    const Case cases[] = {
        {{10, 250, 0}, 0, 6, 250, 255},
        {{256, 0, 0}, 0, 256, 0, 255},
        {{16, 16, 0}, 0, 16, 16, 31},
        {{3, 0, 0}, 1, 3, 0, 0},
        {{257, 0, 0}, 1, 257, 0, 0},
        {{10, 256, 0}, 2, 10, 256, 0},
        {{10, 253, 0}, 3, 3, 253, 255},
    };
    for (const Case& c : cases) {
        // Works on a copy, because the call writes its result into the same structure and the
        // message below still needs the request.
        conv::ColourReduction r = c.in;
        EXPECT_EQ(conv::SettleColourReduction(r), c.result) << c.in.colours << " from " << c.in.start;
        // Codes 1 and 2 leave the fields as they were given, while code 3 still writes the
        // shortened range.
        EXPECT_EQ(r.colours, c.colours);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
    }
}

} // namespace
} // namespace convtest
