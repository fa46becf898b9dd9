// The test strip macro commands: from BASIC macros run headless through
// the program with good, too-small and wrong arguments, and in the program's
// process as the program hands them to the tool, where the strip opened,
// its statement and the image left as it was can be seen.
#include "macro_table.h"
#include "strip_fixture.h"

#include <sstream>

namespace striptest {
namespace {

// Drives the test strip macro commands along two paths. The macro table runs BASIC bodies built on
// the helpers here: Make opens an image and drops what VtWsCreate returns, so a failed creation
// shows only in the number Say prints afterwards. The fixture tests hand the same commands over by
// number with raw arguments, then look at the active image, the engine's counters and the recorded
// statement. A command changes all three, so tests that run several in a row put them back in
// between.
const char* kStripHelpers = "Sub Make(ByVal w As Integer, ByVal h As Integer, ByVal t As Integer)\r\n"
                            " Dim doc As Long\r\n"
                            " doc = VtWsCreate(w, h, 72, t)\r\n"
                            "End Sub\r\n"
                            "Sub Say(ByVal r As Long)\r\n"
                            " Print \"r \" & CStr(r)\r\n"
                            "End Sub\r\n";

// The answer is a single number: 0 when the strip was made, -6 with no image open, -7 for a
// refused argument or channel choice.
TEST(StripMacro, TestStripCommandsWithGoodTooSmallAndWrongArguments)
{
    // Type i is paired with screen i Mod 4, which gives the screens 0, 1, 2, 3, 0, 1, all within
    // the accepted 0-3. The arrays reach index 6, but only 0 to 5 are filled.
    const std::string types = " Dim ty(0 To 6) As Integer, sc(0 To 6) As Integer, i As Integer\r\n"
                              " For i = 0 To 5\r\n  ty(i) = i: sc(i) = i Mod 4\r\n Next i\r\n";
    // A refused case spoils one argument of an otherwise good call, so that -7 can be laid to it:
    // a resize of 100 passes and 101 does not. Gamma travels in hundredths, so 5 means 0.05. The
    // bad screen sits at sc(3), not sc(0), and is tried with the first flag at 1, where the
    // screens of all six types count.
    const std::vector<convtest::MacroCase> cases = {
        {"no image", " Say VtWsTestStrips(3, 2, LUT_GAMMA, 100, 250, 50, 1, 1, 1)\r\n", "-6"},
        {"gamma strip", " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips(3, 2, LUT_GAMMA, 100, 250, 50, 1, 1, 1)\r\n",
            "0"},
        {"brightness strip of a colour image",
            " Make 64, 48, IMC_RGB\r\n Say VtWsTestStrips(2, 2, LUT_BRIGHTNESS, 20, 80, 50, 1, 0, 1)\r\n", "0"},
        {"contrast strip of a 16-bit image",
            " Make 40, 30, IMC_GRAY16\r\n Say VtWsTestStrips(2, 1, LUT_CONTRAST, 20, 80, 100, 1, 1, 1)\r\n", "0"},
        {"0 columns", " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips(0, 2, LUT_GAMMA, 100, 250, 50, 1, 1, 1)\r\n",
            "-7"},
        {"10 rows", " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips(2, 10, LUT_GAMMA, 100, 250, 50, 1, 1, 1)\r\n", "-7"},
        {"resize 4", " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips(2, 2, LUT_GAMMA, 100, 250, 4, 1, 1, 1)\r\n", "-7"},
        {"resize 101", " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips(2, 2, LUT_GAMMA, 100, 250, 101, 1, 1, 1)\r\n",
            "-7"},
        {"gamma 0.05", " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips(2, 2, LUT_GAMMA, 5, 250, 50, 1, 1, 1)\r\n", "-7"},
        {"brightness 101",
            " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips(2, 2, LUT_BRIGHTNESS, 0, 101, 50, 1, 1, 1)\r\n", "-7"},
        {"table 3", " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips(2, 2, 3, 0, 100, 50, 1, 1, 1)\r\n", "-7"},
        {"colour image without a channel",
            " Make 64, 48, IMC_RGB\r\n Say VtWsTestStrips(2, 2, LUT_BRIGHTNESS, 20, 80, 50, 0, 0, 0)\r\n", "-7"},
        {"gamma x brightness",
            " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips2(3, 2, LUT_GAMMA, 100, 200, LUT_BRIGHTNESS, 40, 60, 50, 1, "
            "1, "
            "1)\r\n",
            "0"},
        {"brightness x contrast of one column",
            " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips2(1, 3, LUT_BRIGHTNESS, 40, 60, LUT_CONTRAST, 20, 80, 50, 1, "
            "1, 1)\r\n",
            "0"},
        {"combined with 0 rows",
            " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips2(2, 0, LUT_GAMMA, 100, 200, LUT_CONTRAST, 40, 60, 50, 1, 1, "
            "1)\r\n",
            "-7"},
        {"combined with second table 5",
            " Make 64, 48, IMC_GRAY\r\n Say VtWsTestStrips2(2, 2, LUT_GAMMA, 100, 200, 5, 40, 60, 50, 1, 1, 1)\r\n",
            "-7"},
        {"halftones of the six types",
            " Make 60, 40, IMC_PALETTE\r\n" + types + " Say VtWsTestStripsHalftone(1, 0, ty(0), sc(0), 600, 50)\r\n",
            "0"},
        {"halftone screens of one type",
            " Make 60, 40, IMC_RGB\r\n" + types
                + " ty(0) = 2\r\n Say VtWsTestStripsHalftone(0, 1, ty(0), sc(0), 144, 50)\r\n",
            "0"},
        {"halftone dpi 24",
            " Make 60, 40, IMC_GRAY\r\n" + types + " Say VtWsTestStripsHalftone(0, 0, ty(0), sc(0), 24, 50)\r\n", "-7"},
        {"halftone type 6",
            " Make 60, 40, IMC_GRAY\r\n" + types
                + " ty(0) = 6\r\n Say VtWsTestStripsHalftone(0, 0, ty(0), sc(0), 300, 50)\r\n",
            "-7"},
        {"halftone screen 4",
            " Make 60, 40, IMC_GRAY\r\n" + types
                + " sc(3) = 4\r\n Say VtWsTestStripsHalftone(1, 0, ty(0), sc(0), 300, 50)\r\n",
            "-7"},
    };
    // The helpers are passed once for the whole table, so a body may call Make and Say but must
    // not define them again.
    const batch_run::Outcome o = convtest::runMacroTable({kStripHelpers, "StripMain"}, cases);
    // Refusals are said on the error output in words.
    EXPECT_NE(o.err.find("VtWsTestStrips: the number of columns and rows must be 1-9 (-7)"), std::string::npos)
        << o.err;
    // One error text serves the whole table, so this finds the message, not the case it came from.
    // Only the case with 24 dpi has its dpi out of range.
    EXPECT_NE(o.err.find("VtWsTestStripsHalftone: the output dpi is not 25-5000 (-7)"), std::string::npos) << o.err;
}

// ---- In the program's process ------------------------------------------------

// A 3 x 2 gamma strip from 1.00 to 2.50 at 50 %,
// opened in a new window, its statement recorded with 2.50 as the gamma
// table's nearest value (2.5119, written "251"), the source unchanged.
TEST_F(StripTool, VtWsTestStripsOpensTheStripAndRecordsItsStatement)
{
    // The new image becomes the active one, and the macro commands take no image argument: they
    // work on whichever image is active.
    const CORIMG image = openImage(640, 480, IMC_GRAY, [](int x, int y, int) { return (x + y) % 256; });
    COR_DISPLAY_RECORD* own = nullptr;
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &own), 0);
    // A copy by value, because own is only a pointer. The checks at the end read through it again,
    // and without the copy they would compare the record with itself.
    const COR_DISPLAY_RECORD before = *own;
    // 23320 is VtWsTestStrips; its third value is the table: 0 brightness, 1 contrast, 2 gamma.
    // The columns and rows come before it, then the range, the resize and three channel flags.
    ASSERT_EQ(command(23320, {3, 2, 2, 100, 250, 50, 1, 1, 1}), 0);
    // The command answers 0 and not the strip's number, so the strip is found as the image that is
    // active afterwards.
    const CORIMG strip = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    ASSERT_GE(strip, 0);
    ASSERT_NE(strip, image);
    WORD size[2] = {};
    CorImgControl(strip, COR_CTL_SIZE, 0, 0, size);
    // At 50 % a 640 x 480 image becomes 320 x 240. Three across take 960 and two down take 480, so
    // 16 columns and 33 rows of the strip are not picture.
    EXPECT_EQ(size[0], 976);
    EXPECT_EQ(size[1], 513);
    EXPECT_EQ(progressLog().rangeEnd, 3873);
    EXPECT_EQ(RecordedText(), statement("VtWsTestStrips(3, 2, LUT_GAMMA, 100, 251, 50, 1, 1, 1)"));
    EXPECT_EQ(own->brightness, before.brightness);
    EXPECT_EQ(own->contrast, before.contrast);
    EXPECT_EQ(own->gamma, before.gamma);
    const conv::TestHook& h = e->engineHook();
    // The one image still standing is the strip. A working image that was not freed would raise
    // the difference to 2.
    EXPECT_EQ(h.created - h.freed, 1);
    EXPECT_EQ(h.opened, h.closed);
    // The environment lives for one command.
    EXPECT_EQ(GetProp(frame, "STRPENVPTRLO"), nullptr);
    EXPECT_EQ(GetProp(frame, "STRPENVPTRHI"), nullptr);
}

// Each command's statement, from the arguments the
// program hands over; the second table of VtWsTestStrips2 picks the kind.
TEST_F(StripTool, EachCommandRecordsTheStatementOfItsKind)
{
    // A colour image, so that the channel flags have something to choose from; c * 50 makes the
    // channels differ.
    openImage(48, 32, IMC_RGB, [](int x, int y, int c) { return (x * 5 + y * 3 + c * 50) % 256; });
    // The first type is 3, not 0, to tell a copied array from a counted one: with all types the
    // statement lists 0 to 5 whatever was passed, with one type it keeps the 3.
    static const int16_t types[7] = {3, 1, 2, 3, 4, 5, 0};
    // Out of order for the same reason: all screens of one type are recorded as 0, 1, 2, 3, while
    // with all types the first six values appear as passed. The seventh is never recorded.
    static const int16_t screens[7] = {2, 0, 1, 3, 2, 1, 0};
    // Arguments are plain LONG_PTR values, so an array goes over as its address and must outlive
    // the command; the static arrays do.
    const auto block = [](const int16_t* a) { return reinterpret_cast<LONG_PTR>(a); };
    struct Case {
        const char* name;
        int number;
        std::vector<LONG_PTR> values;
        std::string recorded;
    };
    // Texts are compared exactly, down to the two spaces before LUT_BRIGHTNESS as a second table
    // and the three digits of 050. Swapped tables carry their ranges along: contrast 30-70 then
    // brightness 40-60 is recorded with brightness 40-60 in front.
    const Case cases[] = {
        {"brightness", 23320, {2, 3, 0, 20, 80, 40, 1, 0, 1},
            statement("VtWsTestStrips(2, 3, LUT_BRIGHTNESS, 20, 80, 40, 1, 0, 1)")},
        {"contrast", 23320, {1, 2, 1, 10, 90, 60, 0, 1, 0},
            statement("VtWsTestStrips(1, 2, LUT_CONTRAST, 10, 90, 60, 0, 1, 0)")},
        // Gamma 0.50 to 3.00: table values 0.5012 and 3.0200, written as
        // hundredths "%d%02d".
        {"gamma", 23320, {2, 2, 2, 50, 300, 50, 1, 1, 1},
            statement("VtWsTestStrips(2, 2, LUT_GAMMA, 050, 302, 50, 1, 1, 1)")},
        // 2.00 is the table's 1.9953: 2.00 rounded, not 1 and 100 ("1100").
        {"gamma 2.00", 23320, {2, 1, 2, 200, 200, 50, 1, 1, 1},
            statement("VtWsTestStrips(2, 1, LUT_GAMMA, 200, 200, 50, 1, 1, 1)")},
        {"gamma x brightness", 23330, {3, 2, 2, 100, 200, 0, 40, 60, 50, 1, 1, 1},
            statement("VtWsTestStrips2(3, 2, LUT_GAMMA, 100, 200,  LUT_BRIGHTNESS, 40, 60, 50, 1, 1, 1)")},
        {"gamma x contrast", 23330, {2, 2, 2, 100, 200, 1, 30, 70, 50, 0, 0, 1},
            statement("VtWsTestStrips2(2, 2, LUT_GAMMA, 100, 200, LUT_CONTRAST, 30, 70, 50, 0, 0, 1)")},
        // Brightness first with gamma second is gamma across, brightness
        // down: the first range is the brightness.
        {"brightness then gamma", 23330, {2, 2, 0, 40, 60, 2, 100, 200, 50, 1, 1, 1},
            statement("VtWsTestStrips2(2, 2, LUT_GAMMA, 100, 200,  LUT_BRIGHTNESS, 40, 60, 50, 1, 1, 1)")},
        {"contrast then brightness", 23330, {2, 2, 1, 30, 70, 0, 40, 60, 50, 1, 1, 1},
            statement("VtWsTestStrips2(2, 2, LUT_BRIGHTNESS, 40, 60, LUT_CONTRAST, 30, 70, 50, 1, 1, 1)")},
        {"halftone of one type", 23340, {0, 1, block(types), block(screens), 300, 50},
            "\tvtHalfScreens(0) = 0\n\tvtHalfScreens(1) = 1\n\tvtHalfScreens(2) = 2\n\tvtHalfScreens(3) = 3\n"
            "\tvtHalfTypes(0) = 3\n"
            "\tret = VtWsTestStripsHalftone(0, 1, vtHalfTypes(0), vtHalfScreens(0), 300, 50)\n"},
        {"halftone of all types", 23340, {1, 0, block(types), block(screens), 200, 40},
            "\tvtHalfScreens(0) = 2\n\tvtHalfScreens(1) = 0\n\tvtHalfScreens(2) = 1\n\tvtHalfScreens(3) = 3\n"
            "\tvtHalfScreens(4) = 2\n\tvtHalfScreens(5) = 1\n"
            "\tvtHalfTypes(0) = 0\n\tvtHalfTypes(1) = 1\n\tvtHalfTypes(2) = 2\n\tvtHalfTypes(3) = 3\n"
            "\tvtHalfTypes(4) = 4\n\tvtHalfTypes(5) = 5\n"
            "\tret = VtWsTestStripsHalftone(1, 0, vtHalfTypes(0), vtHalfScreens(0), 200, 40)\n"},
    };
    // Source and window are fetched before the loop, while the source is still active; after the
    // first command the same requests would answer with a strip.
    const CORIMG source = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    const HWND child = GetParent(reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each strip opens as the active image: bring the source back.
        SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        // Stops the test if the source did not come back, since the next strip would then be made
        // from the previous strip.
        ASSERT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), source);
        // Empties the buffer so that it holds this command's statement alone.
        ResetStatementBuffer();
        EXPECT_EQ(command(c.number, c.values), 0);
        EXPECT_EQ(RecordedText(), c.recorded);
    }
}

// Refused arguments answer before anything is made: no strip, no window,
// no statement, the active image unchanged.
TEST_F(StripTool, RefusedArgumentsMakeNothing)
{
    const CORIMG image = openImage(48, 32, IMC_GRAY, [](int x, int y, int) { return (x + y) % 256; });
    // Type 6 is one past the last type, 5.
    static const int16_t types[7] = {6, 0, 0, 0, 0, 0, 0};
    // All zeros are valid as types too, so the dpi case passes this array twice and leaves 5001 as
    // the only bad value.
    static const int16_t screens[7] = {0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        int number;
        std::vector<LONG_PTR> values;
        int result;
    };
    // The bad value may sit in either table's range: contrast 101 ends the second one, after a
    // good gamma range. Arrays handed over as 0 are null pointers and must be answered with -7,
    // not read.
    const Case cases[] = {
        {"0 columns", 23320, {0, 2, 2, 100, 200, 50, 1, 1, 1}, -7},
        {"10 columns", 23320, {10, 2, 2, 100, 200, 50, 1, 1, 1}, -7},
        {"negative rows", 23330, {2, -1, 2, 100, 200, 0, 40, 60, 50, 1, 1, 1}, -7},
        {"contrast 101", 23330, {2, 2, 2, 100, 200, 1, 40, 101, 50, 1, 1, 1}, -7},
        {"table -1", 23320, {2, 2, -1, 100, 200, 50, 1, 1, 1}, -7},
        {"halftone type 6", 23340,
            {0, 0, reinterpret_cast<LONG_PTR>(types), reinterpret_cast<LONG_PTR>(screens), 300, 50}, -7},
        {"halftone without arrays", 23340, {0, 0, 0, 0, 300, 50}, -7},
        {"halftone dpi 5001", 23340,
            {1, 0, reinterpret_cast<LONG_PTR>(screens), reinterpret_cast<LONG_PTR>(screens), 5001, 50}, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed for each case, so the counts below belong to this command alone and must be
        // exactly 0.
        e->engineHook() = {};
        ResetStatementBuffer();
        EXPECT_EQ(command(c.number, c.values), c.result);
        EXPECT_EQ(e->engineHook().created, 0);
        EXPECT_EQ(e->engineHook().opened, 0);
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), image);
    }
    // A bilevel image has no display settings to vary.
    const CORIMG bilevel = openImage(48, 32, IMC_BILEVEL, [](int x, int, int) { return x % 2; });
    // Reset after the bilevel image is opened, so that opening it cannot count.
    e->engineHook() = {};
    // The arguments are good ones for a brightness strip, which leaves the kind of image as the
    // reason for -7.
    EXPECT_EQ(command(23320, {2, 2, 0, 20, 80, 50, 1, 1, 1}), -7);
    EXPECT_EQ(e->engineHook().created, 0);
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0), bilevel);
}

} // namespace
} // namespace striptest
