// The filter macro commands inside the program's process, as the program
// hands them to the tool: template mode (the sheet opened through the menu
// command, the wait in the macro message window and what ends it), the
// statements the commands record, and the tool state each command leaves.
#include "flt_fixture.h"
#include "template_mode.h"

#include "model/macroflags.h"
#include "model/menu.h"
#include "ui/output.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace flttest {
namespace {

// messageWindow() finds the macro message window by a child whose text equals this whole string,
// so the string must match what the tool shows there, half-width characters included.
constexpr const char* kChooseFilter = "ﾌｨﾙﾀを選択";
// SetUp puts this command id in the menu table as the id of the sheet's item.
constexpr UINT kSheetCommand = 0x6B8F;

// The samples (x * 29 + y * 53 + x * y * 7) mod 251 of a 16 x 16 image.
double patternSample(int x, int y, int)
{
    // At (1, 1) this is 29 + 53 + 7 = 89, at (15, 15) it is 2805 mod 251 = 44. The results lie
    // between 0 and 250, so an 8-bit gray sample can hold them. The third parameter is ignored.
    return (x * 29 + y * 53 + x * y * 7) % 251;
}

// The 3 x 3 median of the pattern at an inner pixel, by sorting.
double patternMedian(int x, int y)
{
    // All eight neighbours must lie inside the image, so callers keep x and y between 1 and 14. At
    // x = 0 this would take samples at x = -1, which the image doesn't have.
    std::vector<double> v;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            v.push_back(patternSample(x + dx, y + dy, 0));
    std::sort(v.begin(), v.end());
    // Nine sorted values have their middle at index 4.
    return v[4];
}

// One argument of a request: a 16-bit value, a single or a text.
struct Arg {
    LONG_PTR value = 0;
    DWORD flags = MACRO_ARG_VALUE;
    // Only the low 16 bits are sent: number(-1) becomes 65535, and it is up to the command to read
    // that as -1 or as 65535.
    static Arg number(int v) { return {static_cast<LONG_PTR>(v & 0xFFFF), MACRO_ARG_VALUE}; }
    static Arg single(float f)
    {
        // The float travels as its bit pattern, not converted to an integer: 2.5f is sent as
        // 0x40200000.
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return {static_cast<LONG_PTR>(bits), MACRO_ARG_VALUE};
    }
    // This stores the pointer, not a copy, so the string must outlive the command. A literal
    // passed inside the call is good enough, because its temporary lives until the whole
    // expression ends.
    static Arg text(const std::string& s) { return {reinterpret_cast<LONG_PTR>(s.c_str()), MACRO_ARG_IN_TEXT}; }
};

class FilterMacroInProcess : public FilterTool {
protected:
    // Packs the arguments into a request and sends it to the tool's MacroExecFunction, giving back
    // its answer. The request starts zeroed, so slots past argCount stay 0. The arguments must fit
    // the request's arrays.
    LONG command(int number, const std::vector<Arg>& args)
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.argCount = static_cast<SHORT>(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            r.values[i] = args[i].value;
            r.flags[i] = args[i].flags;
            // A text goes with size -1 and a value with size 0.
            r.sizes[i] = args[i].flags == MACRO_ARG_IN_TEXT ? -1 : 0;
        }
        r.command = static_cast<DWORD>(number);
        return macroCommand("MacroExecFunction", number, r);
    }

    CORIMG pattern() { return openImage(16, 16, IMC_GRAY, &patternSample); }

    // The untouched pattern row by row, pixel (x, y) at y * 16 + x, which is the order the tests
    // expect from readPixels.
    std::vector<double> made() const
    {
        std::vector<double> v;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                v.push_back(patternSample(x, y, 0));
        return v;
    }

    // A state that lives on after the commands, as after the sheet was
    // opened once.
    flt::FilterToolState& keptState()
    {
        flt::FilterToolState& s = state();
        // This mark is what lets the state outlast a command. The first test shows the other side:
        // with no state beforehand, findState gives null once the command is done.
        s.sheetOpened = 1;
        return s;
    }

    static std::string recorded() { return RecordedText(); }
};

// ---- The state a command leaves ----------------------------------------------------------

TEST_F(FilterMacroInProcess, WithoutAnImageEveryFilterCommandAnswersMinusSixAndKeepsNoStateOfItsOwn)
{
    EXPECT_EQ(command(10080, {Arg::number(3), Arg::number(10), Arg::number(1)}), -6);
    EXPECT_EQ(e->findState(frame), nullptr) << "a state the command made goes with it";
    EXPECT_EQ(recorded(), "");

    // With the sheet opened once, the command's values become the sheet's.
    flt::FilterToolState& s = keptState();
    // The one size argument fills both sizeX and sizeY, and the second argument is the pass count.
    EXPECT_EQ(command(10090, {Arg::number(5), Arg::number(3)}), -6);
    ASSERT_EQ(e->findState(frame), &s);
    EXPECT_EQ(s.current.filterId, flt::kMedian);
    EXPECT_EQ(s.current.sizeX, 5);
    EXPECT_EQ(s.current.sizeY, 5);
    EXPECT_EQ(s.current.passes, 3);
    EXPECT_EQ(recorded(), "");
}

TEST_F(FilterMacroInProcess, WithAnImageTheSheetKeepsTheParametersItHadBeforeTheCommand)
{
    // The image has to be open here: without one, the command's values would stay in the sheet, as
    // the test above shows.
    pattern();
    flt::FilterToolState& s = keptState();
    s.current.filterId = flt::kSobel;
    s.current.sizeX = s.current.sizeY = 7;
    const flt::FilterParams before = s.current;
    // The command's filter and size differ from the Sobel and 7 set above, so values left behind
    // by the command would show in the comparison.
    command(10240, {Arg::number(5), Arg::number(4), Arg::number(2)});
    ASSERT_EQ(e->findState(frame), &s);
    EXPECT_EQ(std::memcmp(&s.current, &before, sizeof before), 0);
}

TEST_F(FilterMacroInProcess, LocalEqualisationValuesStayChangedAfterTheCommand)
{
    flt::FilterToolState& s = keptState();
    // The values are stored although the answer is -6 for want of an image. 2.5 has an exact
    // binary form, so it survives the way from float to double unchanged.
    EXPECT_EQ(command(10210, {Arg::number(40), Arg::number(8), Arg::number(3), Arg::single(2.5f)}), -6);
    EXPECT_EQ(s.localEq.window, 40);
    EXPECT_EQ(s.localEq.step, 8);
    EXPECT_EQ(s.localEq.method, 3);
    EXPECT_DOUBLE_EQ(s.localEq.deviation, 2.5);
}

TEST_F(FilterMacroInProcess, KernelFileCommandsTakeThePathAndTheNameAfterItsLastSeparator)
{
    flt::FilterToolState& s = keptState();
    struct Case {
        int number;
        std::string path, name;
    };
    // The name starts after whichever separator comes last, backslash or slash:
    // "mixed\folder/line.3x1" gives "line.3x1". With no separator the whole path is the name.
    const Case cases[] = {
        {10190, "C:\\kernels\\MORPHOK\\disc.5x5", "disc.5x5"},
        {10200, "/home/user/kernels/ring.3x3", "ring.3x3"},
        {10190, "mixed\\folder/line.3x1", "line.3x1"},
        {10200, "plain.3x3", "plain.3x3"},
    };
    // The same state serves all cases, so each one must overwrite the path and name left by the
    // one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(command(c.number, {Arg::text(c.path), Arg::number(2)}), -6);
        EXPECT_STREQ(s.kernelPath, c.path.c_str());
        EXPECT_STREQ(s.kernelName, c.name.c_str());
        EXPECT_EQ(s.current.filterId, c.number == 10190 ? flt::kUserErodeFile : flt::kUserDilateFile);
        EXPECT_EQ(s.current.passes, 2);
    }
    // The convolution kernel's name goes to the name text alone.
    EXPECT_EQ(command(10010, {Arg::text("SCULPT.3x3"), Arg::number(6), Arg::number(1)}), -6);
    EXPECT_STREQ(s.kernelName, "SCULPT.3x3");
    EXPECT_EQ(s.current.strength, 6);
}

TEST_F(FilterMacroInProcess, TextsLongerThanTheirFieldsAreRefusedAndChangeNothing)
{
    // With an image open, a refused command that filtered all the same would show in the pixels
    // compared at the end.
    const CORIMG image = pattern();
    flt::FilterToolState& s = keptState();
    std::strcpy(s.kernelPath, "kept path");
    std::strcpy(s.kernelName, "kept name");
    const flt::FilterParams before = s.current;
    // 260 is the shortest length refused: 259 characters and the closing null fill 260 bytes.
    for (size_t length : {size_t(260), size_t(5000)}) {
        SCOPED_TRACE(length);
        const std::string longText(length, 'k');
        EXPECT_EQ(command(10190, {Arg::text(longText), Arg::number(1)}), -7);
        EXPECT_EQ(command(10010, {Arg::text(longText), Arg::number(1), Arg::number(1)}), -7);
        EXPECT_STREQ(s.kernelPath, "kept path");
        EXPECT_STREQ(s.kernelName, "kept name");
        EXPECT_EQ(std::memcmp(&s.current, &before, sizeof before), 0);
    }
    // 259 characters fit.
    const std::string longest(259, 'p');
    // The answer is not checked here, just that all 259 characters arrive in the path.
    command(10200, {Arg::text(longest), Arg::number(1)});
    EXPECT_EQ(std::string(s.kernelPath), longest);
    EXPECT_EQ(readPixels(image), made()) << "a refused command filters nothing";
}

TEST_F(FilterMacroInProcess, ShowZeroClosesAnOpenSheetAndMakesNoState)
{
    using Exec = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
    auto exec = reinterpret_cast<Exec>(GetProcAddress(module, "MacroExecFunction"));
    ASSERT_NE(exec, nullptr);
    // Showing with 0 when there is no state answers 0 and must not create one.
    EXPECT_EQ(command(10170, {Arg::number(0)}), 0);
    EXPECT_EQ(e->findState(frame), nullptr);

    pattern();
    flt::FilterToolState& s = keptState();
    ASSERT_TRUE(e->createSheet(frame, module, s));
    ASSERT_NE(s.sheet, nullptr);
    // Both values answer 0, so the sheet handle is what tells them apart: 1 leaves the sheet open,
    // 0 closes it and clears the handle.
    EXPECT_EQ(command(10170, {Arg::number(1)}), 0);
    EXPECT_NE(s.sheet, nullptr) << "a non-zero value is the main program's to serve";
    EXPECT_EQ(command(10170, {Arg::number(0)}), 0);
    EXPECT_EQ(s.sheet, nullptr);
}

// ---- Recorded statements ---------------------------------------------------------------------

TEST_F(FilterMacroInProcess, CommandsRecordTheValuesTheFilterUsed)
{
    struct Case {
        const char* name;
        int number;
        std::vector<int> args;
        std::string statement; // "" records nothing
    };
    // The statement holds the values used, which may differ from those sent. A Gauss size of 45 is
    // recorded as 31, and the variance sent as 3, 5 comes out as 3, 3. A sent -1 arrives as 65535:
    // command 10165 records it as -1, 10153 as 65535. Command 10150 has no count argument and
    // records -1.
    const Case cases[] = {
        {"watershed without a stop count", 10165, {50, -1}, "VtFltWatershedEx(50, -1)"},
        {"watershed with a stop count", 10165, {50, 7}, "VtFltWatershedEx(50, 7)"},
        {"thinning with the stop count 65535", 10153, {50, -1}, "VtFltThinEx(50, 65535)"},
        {"thinning without a stop count", 10150, {50}, "VtFltThinEx(50, -1)"},
        {"prune", 10155, {40, 3}, "VtFltPrune(40, 3)"},
        {"gauss above 31", 10240, {45, 10, 1}, "VtFltGauss(31, 10, 1)"},
        {"median", 10090, {5, 3}, "VtFltMedian(5, 3)"},
        {"erode with an octagon", 10030, {6, 2}, "VtFltErode(MORPHO_7x7OCTAGON, 2)"},
        {"variance of size x", 10180, {3, 5}, "VtFltVariance(3, 3)"},
        {"low pass", 10080, {3, 7, 2}, "VtFltLoPass(3, 7, 2)"},
        {"sobel", 10140, {}, "VtFltSobel()"},
        {"rank", 10250, {3, 20, 60, 1}, "VtFltRank(3, 20, 60, 1)"},
        {"distance map", 10220, {50, 2}, "VtFltDistance(50, 2)"},
        {"reduce", 10230, {50, 2}, "VtFltReduce(50, 2)"},
        {"branch and end points", 10260, {50, 0x30}, "VtFltBranchEnd(50, 48)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pattern();
        // Emptied for each case, so that the comparison sees this command's statement alone.
        ResetStatementBuffer();
        std::vector<Arg> args;
        for (int v : c.args)
            args.push_back(Arg::number(v));
        const LONG result = command(c.number, args);
        EXPECT_GE(result, 0);
        EXPECT_EQ(recorded(), c.statement.empty() ? "" : statement(c.statement));
        CloseAllImages();
    }
}

TEST_F(FilterMacroInProcess, TheGaussianLimitIsSaidOnceOnTheOutputWindow)
{
    pattern();
    // Lines left by earlier commands would spoil the count below.
    ClearOutput();
    testing::internal::CaptureStderr();
    const LONG result = command(10240, {Arg::number(45), Arg::number(10), Arg::number(1)});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(result, 0);
    const std::string line = "VtFltGauss: the size 45 is larger than 31; 31 is used";
    const std::string output = OutputText();
    size_t times = 0;
    // Searching on from one past each match counts every occurrence, so a line written twice gives
    // 2.
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << output;
    // Outside a macro run the line goes to the output window alone.
    EXPECT_EQ(said.find("VtFltGauss"), std::string::npos) << said;
    EXPECT_EQ(recorded(), statement("VtFltGauss(31, 10, 1)"));
    ClearOutput();
}

// ---- Template mode ---------------------------------------------------------------------------

// Template mode on for one test, with the sheet's menu item in the table.
class FilterTemplateMode : public FilterMacroInProcess {
protected:
    void SetUp() override
    {
        // The base fixture is set up before template mode goes on, and TearDown undoes the two in
        // reverse order.
        FilterMacroInProcess::SetUp();
        mode.emplace("Filters", 100, kSheetCommand);
    }
    void TearDown() override
    {
        mode.reset();
        FilterMacroInProcess::TearDown();
    }

    // The macro message window that shows the text.
    HWND messageWindow() const { return flttest::windowShowing(kChooseFilter); }

    // Runs the command; `during` runs once inside the wait and ends it.
    LONG commandWaiting(int number, const std::vector<Arg>& args, std::function<void()> during)
    {
        // `during` is run by a timer, which fires when the waiting command's message loop
        // dispatches it. A command that returns without waiting therefore fails the check in
        // runWaiting. Capturing by reference is fine, as the command has finished before this
        // returns.
        return flttest::runWaiting(frame, std::move(during), [&] { return command(number, args); });
    }

    // Optional, so that template mode begins in SetUp and ends in TearDown instead of lasting as
    // long as the fixture object.
    std::optional<flttest::TemplateModeOn> mode;
};

TEST_F(FilterTemplateMode, TheWaitShowsTheCommandsValuesInTheSheetOpenedThroughTheMenu)
{
    const CORIMG image = pattern();
    // Starts as true, so the check after the wait passes only if the window was really seen
    // disabled.
    bool enabledDuringWait = true;
    HWND shown = nullptr;
    flt::FilterParams during {};
    HWND sheetDuring = nullptr;
    const LONG result = commandWaiting(10090, {Arg::number(5), Arg::number(2)}, [&] {
        enabledDuringWait = IsWindowEnabled(frame) != FALSE;
        shown = messageWindow();
        if (flt::FilterToolState* s = e->findState(frame)) {
            // Copied inside the wait, because the command's values are gone from the sheet once
            // the command returns.
            during = s->current;
            sheetDuring = s->sheet;
        }
        // Continue: nothing applied.
        SendMessage(frame, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
    });
    EXPECT_FALSE(enabledDuringWait) << "the main window waits disabled";
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_NE(shown, nullptr) << "the message window shows " << kChooseFilter;
    EXPECT_NE(sheetDuring, nullptr) << "the menu command opened the sheet";
    EXPECT_EQ(during.filterId, flt::kMedian);
    EXPECT_EQ(during.sizeX, 5);
    EXPECT_EQ(during.passes, 2);
    // Continue with nothing applied answers -2 and leaves the pixels alone, whereas closing the
    // message window, tested next, applies the filter.
    EXPECT_EQ(result, -2) << "nothing was applied";
    EXPECT_EQ(readPixels(image), made());
    // The sheet the command opened keeps the parameters it read from the
    // settings, not the command's.
    flt::FilterToolState* s = e->findState(frame);
    ASSERT_NE(s, nullptr) << "an opened sheet keeps its state";
    // Starting from a copy means that whatever readSettings doesn't set compares equal, and the
    // bytes it does set are the ones tested.
    flt::FilterParams stored = s->current;
    e->readSettings(*s, stored, frame);
    EXPECT_EQ(std::memcmp(&s->current, &stored, sizeof stored), 0);
}

TEST_F(FilterTemplateMode, ClosingTheMessageWindowAppliesTheCommandsOwnValues)
{
    const CORIMG image = pattern();
    const LONG result = commandWaiting(10090, {Arg::number(3), Arg::number(1)}, [&] {
        HWND w = messageWindow();
        // A failed ASSERT leaves just this lambda, not the test. The wait then goes on until the 5
        // s guard in runWaiting ends it.
        ASSERT_NE(w, nullptr);
        SendMessage(w, WM_CLOSE, 0, 0);
    });
    EXPECT_GE(result, 0);
    const std::vector<double> px = readPixels(image);
    ASSERT_EQ(px.size(), 256u);
    // The outermost pixels lack a full 3 x 3 neighbourhood, so the comparison covers 1 to 14 in
    // both directions.
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x)
            EXPECT_EQ(px[size_t(y * 16 + x)], patternMedian(x, y)) << x << ", " << y;
}

TEST_F(FilterTemplateMode, AnApplyDuringTheWaitIsTheOnlyApplication)
{
    const CORIMG image = pattern();
    const LONG result = commandWaiting(10090, {Arg::number(3), Arg::number(1)}, [&] {
        flt::FilterToolState* s = e->findState(frame);
        ASSERT_NE(s, nullptr);
        // What the sheet's Apply does: the filter, then the end of the wait.
        e->applyFilter(nullptr, s->current, nullptr, *s);
        // The same Continue that answers -2 when nothing was applied gives a non-negative answer
        // here, because the filter ran during the wait.
        SendMessage(frame, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
    });
    EXPECT_GE(result, 0);
    const std::vector<double> px = readPixels(image);
    ASSERT_EQ(px.size(), 256u);
    // A second pass would take medians of already filtered pixels, so an exact match with the
    // median of the original pattern points to a single application.
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x)
            EXPECT_EQ(px[size_t(y * 16 + x)], patternMedian(x, y)) << "one median only, at " << x << ", " << y;
}

// The command opens the tool's own sheet, not whatever the program's menu
// holds: with no filter item in the menu the sheet is there as well, with
// the command's values.
TEST_F(FilterTemplateMode, TheWaitOpensTheSheetWithoutAMenuItem)
{
    // Removes the item SetUp added, while template mode itself stays on.
    menuItemTable().reset();
    pattern();
    HWND sheetDuring = nullptr;
    int sizeDuring = 0;
    commandWaiting(10090, {Arg::number(7), Arg::number(1)}, [&] {
        if (flt::FilterToolState* s = e->findState(frame)) {
            sheetDuring = s->sheet;
            // Read during the wait, when the sheet holds the command's size of 7. The 0 it starts
            // from would remain if no state were found.
            sizeDuring = s->current.sizeX;
        }
        SendMessage(frame, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
    });
    EXPECT_NE(sheetDuring, nullptr) << "the sheet was open during the wait";
    EXPECT_EQ(sizeDuring, 7);
}

} // namespace
} // namespace flttest
