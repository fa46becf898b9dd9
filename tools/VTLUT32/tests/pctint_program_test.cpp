// Frame tints in the program: VtPcTint and VtPcApplyDyeTint sent to the
// contrast tool through the macro channel, as a macro sends them, on
// sequences whose frames carry dye names and wavelengths; the colour
// tables each frame gets read back from the frame and compared with
// numpy's ramps (entry i of a channel of colour c is i x c / 255).
#include "lut_fixture.h"

#include "vtmcall32_commands.h"
#include "vtutil/dyes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace luttest {
namespace {

// Tags under which the tests store a frame's dye name and wavelength, and read back what a tint
// has written.
constexpr LONG kTagName = -878;
constexpr LONG kTagWavelength = -879;

// numpy's ramps of a colour: i * c // 255, or with `real` trunc(i * c *
// (1 / 255)) in floating point.
std::vector<int> ramps(int r, int g, int b, bool real = false)
{
    // The real form multiplies by a rounded 1 / 255, so a product that should be whole may land
    // just below it and lose one. Tints from a wavelength are compared with this form, the others
    // with the integer one.
    const std::string step = real ? "np.trunc(i * c * (1.0 / 255)).astype(int)" : "i * c // 255";
    std::ostringstream code;
    // The script joins the three ramps in the order red, green, blue, 256 entries each, which is
    // the layout of a frame's table. The 64-bit index leaves ample room for products up to 255 x
    // 255.
    code << "i = np.arange(256, dtype=np.int64)\n"
         << "t = np.concatenate([(lambda c: " << step << ")(c) for c in (" << r << ", " << g << ", " << b << ")])\n"
         << "open('" << scratch("out") << "', 'w').write(' '.join(str(int(v)) for v in t))\n";
    const std::vector<uint8_t> text = numpyBytes(code.str());
    std::istringstream in(std::string(text.begin(), text.end()));
    std::vector<int> values;
    // Reading stops at the first thing that is no number, so empty output gives an empty vector.
    for (int v; in >> v;)
        values.push_back(v);
    return values;
}

// Gives each test its own dye folder with one known dye. The helpers write and read frame data
// directly on the image, so results are checked apart from the commands that made them.
class PcTints : public LutInProgram {
protected:
    void SetUp() override
    {
        // The base class comes first, because the dye path is sent to the frame window, which must
        // exist by then.
        LutInProgram::SetUp();
        // mkdtemp writes the unique name over the X characters, so this has to be a writable
        // array.
        char name[] = "/tmp/pc_tint_dyes_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dyes = std::string(name) + "/";
        SetDyePath(frame, dyes.c_str());
        // The temporary stream is closed at the end of the statement, so the dye is complete on
        // disk before any command looks for it.
        std::ofstream(dyes + "Amber.vtd", std::ios::binary)
            << "[Definition]\r\nWavelength=590\r\nRed=200\r\nGreen=120\r\nBlue=37\r\n";
    }
    void TearDown() override
    {
        LutInProgram::TearDown();
        // With an error code a folder that cannot be removed raises no exception and does not fail
        // the test.
        std::error_code ignored;
        std::filesystem::remove_all(dyes, ignored);
    }

    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value.
    CORIMG sequence(int frames)
    {
        const CORIMG image = CorImgCreateEx(16, 12, frames, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        show(image);
        return image;
    }
    static void name(CORIMG image, int frame, const std::string& text)
    {
        // The extra byte stores the terminating zero with the name.
        CorImgSetFrameData(image, text.c_str(), static_cast<LONG>(text.size() + 1), kTagName, frame);
    }
    static void wavelength(CORIMG image, int frame, double w)
    {
        CorImgSetFrameData(image, &w, sizeof w, kTagWavelength, frame);
    }
    static std::string nameOf(CORIMG image, int frame)
    {
        LONG size = 0;
        if (CorImgGetFrameDataSize(image, kTagName, frame, &size) != 0 || size <= 0)
            return "(none)";
        // One zeroed byte more than the stored size, so the text ends even if a name was stored
        // without its terminator.
        std::vector<char> bytes(static_cast<size_t>(size) + 1, '\0');
        CorImgGetFrameData(image, kTagName, frame, bytes.data());
        return bytes.data();
    }
    static double wavelengthOf(CORIMG image, int frame)
    {
        double w = -1;
        LONG size = 0;
        // Only data of exactly eight bytes is read into the double; otherwise the result stays -1,
        // meaning no wavelength.
        if (CorImgGetFrameDataSize(image, kTagWavelength, frame, &size) == 0 && size == 8)
            CorImgGetFrameData(image, kTagWavelength, frame, &w);
        return w;
    }
    // The tag yields a pointer to the table, not its bytes, hence the size check against a
    // pointer. The 768 bytes are copied out, so the result stays valid after a later tint frees
    // the table. An empty vector means the frame has no table.
    static std::vector<int> table(CORIMG image, int frame)
    {
        LONG size = 0;
        const BYTE* p = nullptr;
        if (CorImgGetFrameDataSize(image, COR_TAG_LUT_PTR, frame, &size) != 0 || size != sizeof p)
            return {};
        CorImgGetFrameData(image, COR_TAG_LUT_PTR, frame, &p);
        return p ? std::vector<int>(p, p + 768) : std::vector<int>();
    }

    std::string dyes;
};

// A channel's frames are those whose dye name equals the current frame's.
TEST_F(PcTints, AWavelengthTintsEveryFrameOfTheCurrentChannelAndNoOther)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    const CORIMG image = sequence(4);
    for (const auto& [f, n] : {std::pair {0, "GFP"}, std::pair {1, "RFP"}, std::pair {2, "GFP"}, std::pair {3, "GFPx"}})
        name(image, f, n);
    ASSERT_EQ(VtPcTint(550), 0);
    BYTE c[3] = {};
    DyeWavelengthToRGB(550, c);
    const std::vector<int> expected = ramps(c[0], c[1], c[2], true);
    // Without this check a failed script would give an empty vector, which equals the result for
    // an untinted frame.
    ASSERT_EQ(expected.size(), 768u);
    EXPECT_EQ(table(image, 0), expected);
    EXPECT_EQ(table(image, 2), expected);
    EXPECT_TRUE(table(image, 1).empty()) << "another channel";
    EXPECT_TRUE(table(image, 3).empty()) << "a name that only begins alike";
    ASSERT_EQ(VtPcTint(0), 0);
    for (int f = 0; f < 4; ++f)
        EXPECT_TRUE(table(image, f).empty()) << f;
    EXPECT_EQ(nameOf(image, 2), "GFP");
}

TEST_F(PcTints, FramesAreChosenByNameThenWavelengthThenFrameRange)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    // The cases keep references to these vectors, so they must be declared before the cases and
    // outlive them.
    const std::vector<int> red = ramps(255, 0, 0), green = ramps(0, 255, 0), blue = ramps(0, 0, 255);
    struct Case {
        const char* what;
        int frames;
        std::function<void(CORIMG)> prepare;
        int tint;
        std::vector<bool> tinted;
        const std::vector<int>& ramp;
    } cases[] = {
        {"one frame", 1, [](CORIMG) {}, 1, {true}, red},
        {"no names or wavelengths: the working frame range, every frame of a new sequence", 3, [](CORIMG) {}, 2,
            {true, true, true}, green},
        {"the current frame's wavelength (frames without one count as 0)", 4,
            [](CORIMG i) {
                wavelength(i, 0, 488);
                wavelength(i, 1, 488);
                wavelength(i, 2, 561);
            },
            3, {true, true, false, false}, blue},
        {"a frame range in use", 5,
            [](CORIMG i) {
                // Start 1, three frames, in use: frames 1 to 3 are tinted and the current frame 0
                // is not.
                COR_FRAME_RANGE r {1, 3, 1};
                CorImgControl(i, COR_CTL_SET_FRAME_RANGE, 0, 0, &r);
            },
            1, {false, true, true, true, false}, red},
        {"a frame range of 0 frames", 3,
            [](CORIMG i) {
                // An active range of no frames tints nothing, and the command still returns 0.
                COR_FRAME_RANGE r {0, 0, 1};
                CorImgControl(i, COR_CTL_SET_FRAME_RANGE, 0, 0, &r);
            },
            1, {false, false, false}, red},
        {"a frame range not in use", 3,
            [](CORIMG i) {
                // The last 0 switches the range off, so its start and count are ignored and only
                // the current frame is tinted.
                COR_FRAME_RANGE r {1, 2, 0};
                CorImgControl(i, COR_CTL_SET_FRAME_RANGE, 0, 0, &r);
            },
            2, {true, false, false}, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CORIMG image = sequence(c.frames);
        c.prepare(image);
        ASSERT_EQ(VtPcTint(c.tint), 0);
        for (int f = 0; f < c.frames; ++f)
            EXPECT_EQ(table(image, f), c.tinted[static_cast<size_t>(f)] ? c.ramp : std::vector<int>()) << f;
        // Closed so that the next case's image is not shown beside this one.
        closeAll();
    }
}

// A new tint replaces a frame's table (the frame frees the old one).
TEST_F(PcTints, ANewTintReplacesTheFramesTable)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    const CORIMG image = sequence(1);
    // Red fills the first third of the table and blue the last, so remains of the first tint would
    // show in the comparison.
    ASSERT_EQ(VtPcTint(1), 0);
    ASSERT_EQ(VtPcTint(3), 0);
    EXPECT_EQ(table(image, 0), ramps(0, 0, 255));
}

TEST_F(PcTints, ADyeTintMarksTheFramesAndTintZeroKeepsTheMarks)
{
    if (!haveNumpy())
        GTEST_SKIP() << "numpy is missing";
    const CORIMG image = sequence(3);
    name(image, 0, "GFP");
    name(image, 1, "RFP");
    name(image, 2, "GFP");
    // The bare name is found as Amber.vtd in the dye folder. Frames 0 and 2 are chosen by their
    // old name GFP before it is overwritten.
    ASSERT_EQ(VtPcApplyDyeTint("Amber"), 0);
    const std::vector<int> amber = ramps(200, 120, 37);
    for (int f : {0, 2}) {
        EXPECT_EQ(table(image, f), amber) << f;
        EXPECT_EQ(nameOf(image, f), "Amber") << f;
        EXPECT_EQ(wavelengthOf(image, f), 590.0) << f;
    }
    EXPECT_TRUE(table(image, 1).empty());
    EXPECT_EQ(nameOf(image, 1), "RFP");
    // The current frame now names the dye: tint 0 takes its frames.
    ASSERT_EQ(VtPcTint(0), 0);
    for (int f : {0, 2}) {
        EXPECT_TRUE(table(image, f).empty()) << f;
        EXPECT_EQ(nameOf(image, f), "Amber") << f;
        EXPECT_EQ(wavelengthOf(image, f), 590.0) << f;
    }
    // A dye named by its path stores the name after the last separator.
    name(image, 1, "Amber");
    // All three frames now share the name, so all are tinted. The path goes without its extension,
    // and only "Amber" may end up in the frames.
    ASSERT_EQ(VtPcApplyDyeTint((dyes + "Amber").c_str()), 0);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(nameOf(image, f), "Amber") << f;
        EXPECT_EQ(table(image, f), amber) << f;
    }
}

TEST_F(PcTints, ADyeWithoutAColourIsRefused)
{
    // No ramps are compared here, so the test runs without numpy. The refusal must come before any
    // frame is changed, leaving neither a table nor a name.
    const CORIMG image = sequence(2);
    EXPECT_EQ(VtPcApplyDyeTint("NoSuchDye"), -2);
    EXPECT_TRUE(table(image, 0).empty());
    EXPECT_EQ(nameOf(image, 0), "(none)");
}

} // namespace
} // namespace luttest
