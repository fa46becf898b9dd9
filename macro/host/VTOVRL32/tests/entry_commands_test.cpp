// The macro commands 31000-31130 as the main program hands them to the
// library: requests with their argument values, unknown numbers, short
// requests, and the drawing commands' answers.
#include "draw_fixture.h"

#include "vtmcall32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

using namespace drawtest;

namespace {

// Builds a request whose argCount is the number of values in the list. The empty braces leave all
// else zero, so a test that needs flags or sizes fills them in afterwards. The list must fit in
// the values array, since nothing here checks its length.
MacroRequest request(std::initializer_list<LONG_PTR> values)
{
    MacroRequest r {};
    r.size = sizeof r;
    r.argCount = static_cast<SHORT>(values.size());
    SHORT i = 0;
    for (LONG_PTR v : values)
        r.values[i++] = v;
    return r;
}

// Argument values travel as LONG_PTR, so a pointer argument is passed as its address. The object
// must outlive the exec call that uses the request.
template<typename T> LONG_PTR addressOf(T* p)
{
    return reinterpret_cast<LONG_PTR>(p);
}

class MacroCommands : public DrawingTest {
protected:
    int exec(int command, MacroRequest& r) { return MacroExecFunction(main, command, &r, nullptr); }
};

// An unknown number used to answer 0, so that a misspelt command looked
// like success.
TEST_F(MacroCommands, UnknownCommandNumbersAnswerUnknownCommand)
{
    MacroRequest r = request({0, 0, 0});
    // The request carries three arguments for every number, so the answer depends on the number
    // alone. 31005 lies between served commands, while 30999 and 31135 lie just outside them.
    for (int command : {31005, 32000, 30999, 31135, 0})
        EXPECT_EQ(exec(command, r), OVRL_UNKNOWN_COMMAND) << command;
}

TEST_F(MacroCommands, RequestsWithTooFewArgumentsAreRefused)
{
    POINT p[2] = {{10, 10}, {20, 20}};
    struct Case {
        int command;
        int needed;
    };
    for (const Case& c : {Case {31070, 3}, Case {31080, 3}, Case {31090, 1}, Case {31100, 5}, Case {31120, 3},
             Case {31130, 3}, Case {31010, 5}, Case {31030, 2}}) {
        // All five values are filled in and only argCount is lowered afterwards, so the count is
        // the only ground for refusal. For 31070, which needs 3, argCount becomes 2 although the
        // third value is present.
        MacroRequest r = request({addressOf(p), 2, 0, 0, 0});
        r.argCount = static_cast<SHORT>(c.needed - 1);
        EXPECT_EQ(exec(c.command, r), -7) << c.command;
    }
    // The first drawing gets id 0, so an unknown id 0 proves that no refused request left a
    // drawing behind.
    SHORT count = 0;
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, 0, &count), OVRL_UNKNOWN_ID) << "nothing was drawn";
}

TEST_F(MacroCommands, DrawAnswersTheIdAndClearAnswersZero)
{
    POINT p[2] = {{10, 10}, {20, 20}};
    MacroRequest draw = request({addressOf(p), 2, 0x0800});
    // For this command 0 is the id of the first drawing, not a success code; the next two draws
    // answer 1 and 2.
    EXPECT_EQ(exec(31070, draw), 0);
    EXPECT_EQ(exec(31070, draw), 1);
    MacroRequest marker = request({addressOf(p), 0xFFFD, 0}); // n = -3 as an unsigned 16-bit value
    EXPECT_EQ(exec(31070, marker), 2);
    SHORT count = 0;
    // With n = -3 the drawing keeps a single point, although the array passed in holds two.
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, 2, &count), 0);
    EXPECT_EQ(count, 1);
    MacroRequest clear = request({7});
    EXPECT_EQ(exec(31090, clear), 0) << "an unknown id answers 0 through the command";
    EXPECT_EQ(_VtDrawClear(7), OVRL_NOT_FOUND) << "and -7 to a direct caller";
    // 0xFFFE is -2 as a signed 16-bit value. It is not an id but clears the drawings, after which
    // id 0 is unknown.
    MacroRequest all = request({0xFFFE});
    EXPECT_EQ(exec(31090, all), 0);
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, 0, &count), OVRL_UNKNOWN_ID);
}

// An unknown id used to answer 0 through the command and -1 directly.
TEST_F(MacroCommands, DrawGetAnswersUnknownIdsAsTheExportDoes)
{
    POINT p[2] = {{10, 10}, {20, 20}};
    MacroRequest draw = request({addressOf(p), 2, 0});
    ASSERT_EQ(exec(31070, draw), 0);
    // 55 is a value the command would not write here, so finding it again shows that the refusal
    // left the output alone.
    SHORT out = 55;
    MacroRequest unknown = request({DRAW_GET_COUNT, 3, addressOf(&out)});
    EXPECT_EQ(exec(31120, unknown), OVRL_UNKNOWN_ID);
    EXPECT_EQ(out, 55) << "output unchanged";
    MacroRequest known = request({DRAW_GET_COUNT, 0, addressOf(&out)});
    EXPECT_EQ(exec(31120, known), 0);
    EXPECT_EQ(out, 2);
    // The second point is the one compared, which shows that the copy goes beyond the first
    // element.
    POINT back[2] = {};
    MacroRequest points = request({DRAW_GET_POINTS, 0, addressOf(back)});
    EXPECT_EQ(exec(31120, points), 0);
    EXPECT_EQ(back[1], (POINT {20, 20}));
}

TEST_F(MacroCommands, DrawTextTakesItsTextFromTheRequest)
{
    char text[] = "Label";
    POINT at {30, 30};
    MacroRequest r = request({addressOf(text), addressOf(&at), 2});
    // The flag marks argument 0 as incoming text; the other two arguments keep the zero flags that
    // request() gave them.
    r.flags[0] = MACRO_ARG_IN_TEXT;
    r.sizes[0] = -1;
    EXPECT_EQ(exec(31080, r), 0);
    SHORT count = 0;
    EXPECT_EQ(_VtDrawGet(DRAW_GET_COUNT, 0, &count), 0);
    // One point goes in, but the text drawing holds two.
    EXPECT_EQ(count, 2);
}

TEST_F(MacroCommands, InterfaceFunctionShowsNothingWhateverTheCode)
{
    for (int code : {TOOL_CODE_AUTOSTART, 1, 0, TOOL_CODE_REACTIVATE, 12345})
        EXPECT_EQ(InterfaceFunction(nullptr, main, 0, 0, 0, code, nullptr), -1) << code;
    // The list is checked after all five calls, so the single entry shows that later calls do not
    // register again.
    EXPECT_EQ(program.registeredTypes, std::vector<int> {1}) << "registered once, with type 1";
}

TEST_F(MacroCommands, ClientProcedureIgnoresEventsItDoesNotServe)
{
    for (UINT event :
        {static_cast<UINT>(WM_SETCURSOR), static_cast<UINT>(WM_MOUSEMOVE), static_cast<UINT>(WM_LBUTTONDOWN),
            static_cast<UINT>(WM_LBUTTONUP), static_cast<UINT>(TE_AOI_CHANGED), static_cast<UINT>(TE_RELAY_A), 99999u})
        EXPECT_EQ(OverlayClientProc(image, 7, 0, event, 0, 0), 0) << event;
    // The relayed event travels as a structure whose address is in lParam. The loop above sent the
    // same relay event with lParam 0, so both forms must answer 0, here with a null device context
    // too.
    struct {
        LONG code;
        LONG wParam;
        HDC dc;
    } relay {TE_DRAW_OVERLAY, 0, nullptr};
    EXPECT_EQ(OverlayClientProc(image, 7, 1, TE_RELAY_A, 0, reinterpret_cast<LPARAM>(&relay)), 0);
}

// The release of the left button goes on to the dialogs that wait for
// image clicks, in image coordinates; the release that ends a drag does not.
TEST_F(MacroCommands, ReleasedClicksReachDialogsUnlessTheyEndADrag)
{
    const SHORT dialog = VtDlgCreate("Clicks");
    ASSERT_GT(dialog, 0);
    // Item -2 stands for the image clicks: it is set to 1 here and read back below as two LONGs, x
    // then y.
    ASSERT_EQ(VtDlgSet(dialog, -2, 1, nullptr), 0);
    program.zoom = 2;
    // At zoom 2 the window position (60, 80) becomes (30, 40) in the image.
    EXPECT_EQ(mouse(image, WM_LBUTTONUP, 60, 80), 0) << "the click was not consumed";
    LONG click[2] = {};
    ASSERT_EQ(VtDlgGet(dialog, -2, 0, click), 0);
    EXPECT_EQ(click[0], 30);
    EXPECT_EQ(click[1], 40);

    POINT ends[2] = {{10, 10}, {50, 10}}; // window (20, 20) - (100, 20)
    const SHORT id = _VtDraw(ends, 2, 0);
    // The drag starts at the middle of the line and moves 20 window pixels each way, which is 10
    // image pixels. Both ends shift by that, (10, 10) to (20, 20) and (50, 10) to (60, 20).
    drag(image, POINT {60, 20}, POINT {80, 40});
    EXPECT_EQ(pointsOf(id), (std::vector<POINT> {{20, 20}, {60, 20}})) << "the drag was served";
    // Had the release been passed on, the dialog would now hold (40, 20), which is the window
    // position (80, 40) halved.
    ASSERT_EQ(VtDlgGet(dialog, -2, 0, click), 0);
    EXPECT_EQ(click[0], 30) << "the dialog did not see the drag's release";
    EXPECT_EQ(click[1], 40);
    EXPECT_EQ(VtDlgDestroy(dialog), 0);
}

} // namespace
