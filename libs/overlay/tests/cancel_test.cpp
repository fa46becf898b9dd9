// The progress and cancel control: when the host display starts, what it
// is sent, time-limit mode, cancellation, and the clock it measures on.
#include "ovr_fixture.h"

#include "ksovr50/cancel.h"

#include <kspfx/kspfx.h>

#include <chrono>
#include <string>
#include <type_traits>

using namespace ovrtest;

namespace {

// One recorded progress call. The defaulted equality compares the four fields, so a test can check
// a whole sequence of calls, order included, in one expectation.
struct ProgressCall {
    int code;
    LPARAM a, b;
    std::string text;
    bool operator==(const ProgressCall&) const = default;
};

// Callbacks are plain function pointers and carry no test state, so the log lives in a static
// reached through this function. It outlasts a test, and SetUp has to clear it.
std::vector<ProgressCall>& progressCalls()
{
    static std::vector<ProgressCall> calls;
    return calls;
}

int& cancelAnswer()
{
    static int answer = 0;
    return answer;
}

// Stands in for the host display. The last argument is read as a C string when nonzero and copied,
// so the text is compared by content; zero is stored as an empty string. Code 4 carries a position
// and its return value is the cancel answer: nonzero makes SetPos and StepIt return false.
int WINAPI recordProgress(int code, LPARAM a, LPARAM b, LPARAM c)
{
    progressCalls().push_back({code, a, b, c != 0 ? std::string(reinterpret_cast<const char*>(c)) : std::string()});
    return code == 4 ? cancelAnswer() : 0;
}

std::vector<int> progressCodes()
{
    std::vector<int> out;
    for (const ProgressCall& c : progressCalls())
        out.push_back(c.code);
    return out;
}

CkCancelDlg::Clock::time_point& fakeNow()
{
    static CkCancelDlg::Clock::time_point now {};
    return now;
}

CkCancelDlg::Clock::time_point fakeClock()
{
    return fakeNow();
}

// Moves the fake time without sleeping, so tests can stand exactly on a limit, such as 500 against
// 501 ms.
void advanceClock(int ms)
{
    fakeNow() += std::chrono::milliseconds(ms);
}

// Clock and host callback are process-wide, so the fixture swaps them in before a test creates a
// control and puts the earlier ones back afterwards.
class CancelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        progressCalls().clear();
        cancelAnswer() = 0;
        fakeNow() = CkCancelDlg::Clock::time_point(std::chrono::hours(1));
        m_previousClock = CkCancelDlg::SetClock(&fakeClock);
        // Must be read before the next line replaces it, or TearDown would restore the recorder.
        m_previousHost = CkCancelDlg::GetHostCallback();
        CkCancelDlg::SetHostCallback(&recordProgress);
    }
    void TearDown() override
    {
        CkCancelDlg::SetClock(m_previousClock);
        CkCancelDlg::SetHostCallback(m_previousHost);
    }
    CkCancelDlg::ClockProc m_previousClock = nullptr;
    CkCancelDlg::ProgressProc m_previousHost = nullptr;
};

TEST_F(CancelTest, QuickLoopShowsNothingButReportsEveryStep)
{
    {
        CkCancelDlg progress;
        for (int i = 1; i <= 100; ++i) {
            advanceClock(4); // 400 ms in all
            EXPECT_TRUE(progress.StepIt());
        }
        // 100 steps of 4 ms reach 400 ms, below the default delay of 500.
        EXPECT_FALSE(progress.IsShown());
    }
    // Counted after the control is destroyed: a closing call would make it 101. The assertion also
    // guards the indexing below.
    ASSERT_EQ(progressCalls().size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(progressCalls()[static_cast<size_t>(i)], (ProgressCall {4, i + 1, 0, ""}));
}

TEST_F(CancelTest, DisplayStartsAfterTheDelayWhenNotYetFarAlong)
{
    {
        CkCancelDlg progress;
        advanceClock(500);
        EXPECT_TRUE(progress.SetPos(10)); // 500 ms is not past the delay
        EXPECT_FALSE(progress.IsShown());
        advanceClock(1);
        // At 501 ms the delay is past and 20 % is below the default share of 30, so the display
        // starts. Text and range go out before the position that triggered it.
        EXPECT_TRUE(progress.SetPos(20));
        EXPECT_TRUE(progress.IsShown());
        EXPECT_TRUE(progress.SetPos(21));
        const std::vector<ProgressCall> expected = {
            {4, 10, 0, ""},
            {0, 0, 0, "処理中..."},
            {2, 0, 100, ""},
            {4, 20, 0, ""},
            {4, 21, 0, ""},
        };
        EXPECT_EQ(progressCalls(), expected);
        progressCalls().clear();
    }
    // Destroying a control that is shown sends code 1, which ends the display.
    EXPECT_EQ(progressCodes(), std::vector<int>({1}));
}

TEST_F(CancelTest, PastTheWaitMoreShareItNeverShows)
{
    {
        CkCancelDlg progress;
        advanceClock(600);
        // The first position after the delay decides: 40 % is above the share of 30, and that
        // choice stays for the control's life.
        EXPECT_TRUE(progress.SetPos(40));
        // Later positions below the share do not bring it back.
        EXPECT_TRUE(progress.SetPos(5));
        advanceClock(5000);
        EXPECT_TRUE(progress.SetPos(6));
        EXPECT_FALSE(progress.IsShown());
    }
    // Three positions and no code 1, because a display that was not started is not closed.
    EXPECT_EQ(progressCodes(), std::vector<int>({4, 4, 4}));
}

TEST_F(CancelTest, ShareIsMeasuredFromTheMinimum)
{
    // 110 of 100 ... 200 is 10 % along.
    CkCancelDlg progress(100, 200);
    advanceClock(501);
    // (110 - 100) / (200 - 100) gives 10 %. Measured from zero it would be 110 / 200 = 55 %, past
    // the share of 30, and nothing would show.
    EXPECT_TRUE(progress.SetPos(110));
    EXPECT_TRUE(progress.IsShown());
    EXPECT_EQ(progressCalls().at(1), (ProgressCall {2, 100, 200, ""}));
}

TEST_F(CancelTest, TimeLimitModeIsAPlainTimer)
{
    CkCancelDlg progress;
    progress.SetTimeLimit();
    advanceClock(499);
    EXPECT_TRUE(progress.SetPos(99));
    advanceClock(1);
    // The limit is inclusive here: 500 ms already stops the loop, whereas the display needs more
    // than 500. The position plays no part, as 99 passed at 499 ms and 1 fails now.
    EXPECT_FALSE(progress.SetPos(1));
    EXPECT_FALSE(progress.SetPos(0));
    // Restarts the measurement, so the next 50 ms are counted from here.
    progress.InitTime();
    EXPECT_TRUE(progress.SetPos(0));
    progress.SetDelay(50);
    advanceClock(50);
    EXPECT_FALSE(progress.SetPos(0));
    EXPECT_TRUE(progressCalls().empty());
}

TEST_F(CancelTest, CancelAnswerStopsTheLoop)
{
    CkCancelDlg progress;
    EXPECT_TRUE(progress.SetPos(1));
    cancelAnswer() = 1;
    EXPECT_FALSE(progress.StepIt());
    // The position moves from 1 to 2 even though the step reports a cancel.
    EXPECT_EQ(progress.GetPos(), 2);
}

TEST_F(CancelTest, PositionsRangesAndSettings)
{
    struct RangeCase {
        int minimum, maximum, start;
    };
    // The bounds are put in order and the start is zero clamped into them: 50 and 10 become 10 to
    // 50 and start at 10, while -20 to -10 starts at -10.
    for (const RangeCase& c : {RangeCase {0, 100, 0}, RangeCase {50, 10, 10}, RangeCase {20, 100, 20},
             RangeCase {-5, 100, 0}, RangeCase {-20, -10, -10}}) {
        CkCancelDlg progress(c.minimum, c.maximum);
        EXPECT_EQ(progress.GetPos(), c.start) << c.minimum << ".." << c.maximum;
    }
    CkCancelDlg progress;
    EXPECT_EQ(progress.GetStep(), 1);
    EXPECT_EQ(progress.GetDelay(), 500);
    EXPECT_EQ(progress.GetWaitMore(), 30);
    EXPECT_EQ(progress.GetText(), "処理中...");
    progress.SetWaitMore(250);
    EXPECT_EQ(progress.GetWaitMore(), 100);
    progress.SetWaitMore(45);
    EXPECT_EQ(progress.GetWaitMore(), 45);
    progress.SetStep(5);
    progress.SetPos(3);
    EXPECT_TRUE(progress.StepIt());
    EXPECT_EQ(progress.GetPos(), 4); // the step is the caller's
    progress.SetPos(500);
    EXPECT_EQ(progress.GetPos(), 100);
    // Narrowing the range pulls the current position in with it, from 100 to 50.
    progress.SetRange(0, 50);
    EXPECT_EQ(progress.GetPos(), 50);
    progress.SetPos(-9);
    EXPECT_EQ(progress.GetPos(), 0);
}

TEST_F(CancelTest, RangeAndPositionTravelAs16BitValuesAndTextIsBounded)
{
    CkCancelDlg progress(0, 70000);
    progress.SetText(std::string(600, 'x').c_str());
    // 66000 of 70000 is about 94 %, so the default share of 30 would suppress the display and its
    // text and range calls.
    progress.SetWaitMore(100);
    advanceClock(501);
    progress.SetPos(66000);
    ASSERT_EQ(progressCalls().size(), 3u);
    EXPECT_EQ(progressCalls()[0].text, std::string(519, 'x'));
    // 70000 - 65536 = 4464 is sent as the maximum, and 66000 arrives as 464 in the next call.
    EXPECT_EQ(progressCalls()[1], (ProgressCall {2, 0, 70000 & 0xFFFF, ""}));
    EXPECT_EQ(progressCalls()[2], (ProgressCall {4, 66000 & 0xFFFF, 0, ""}));
}

TEST_F(CancelTest, CopiesKeepEveryField)
{
    CkCancelDlg progress(5, 60);
    progress.SetText("copying");
    progress.SetDelay(20);
    progress.SetWaitMore(70);
    progress.SetPos(9);
    CkCancelDlg copy(progress);
    EXPECT_EQ(copy.GetPos(), 9);
    EXPECT_EQ(copy.GetText(), "copying");
    EXPECT_EQ(copy.GetDelay(), 20);
    EXPECT_EQ(copy.GetWaitMore(), 70);
    CkCancelDlg other;
    other = progress;
    EXPECT_EQ(other.GetPos(), 9);
    // The start time is copied too: the copy's delay has passed as well.
    advanceClock(21);
    progressCalls().clear();
    // 21 ms is past the copied delay of 20, and (10 - 5) / 55 is about 9 %, below the copied share
    // of 70.
    other.SetPos(10);
    EXPECT_TRUE(other.IsShown());
    EXPECT_EQ(progressCalls().at(0), (ProgressCall {0, 0, 0, "copying"}));
}

TEST_F(CancelTest, WithoutACallbackNothingIsShownAndTheLoopGoesOn)
{
    CkCancelDlg::SetHostCallback(nullptr);
    CkCancelDlg progress;
    advanceClock(1000);
    EXPECT_TRUE(progress.SetPos(1));
    EXPECT_FALSE(progress.IsShown());
    // Lacking a callback does not settle the matter as passing the share does: once this control
    // gets its own, the next position starts the display.
    progress.SetCallback(&recordProgress);
    EXPECT_TRUE(progress.SetPos(2));
    EXPECT_TRUE(progress.IsShown());
}

// A tool's loop reaches the display the main program handed to the tool's
// library object at its entry call, with nothing set up by the tool.
TEST_F(CancelTest, TheToolFrameworksCallbackIsTheDefault)
{
    CkCancelDlg::SetHostCallback(nullptr);
    {
        CkPluginDll tool;
        tool.SetHost(nullptr, &recordProgress);
        // Declared after the tool, so it is destroyed first and its closing code 1 is sent while
        // the tool still exists.
        CkCancelDlg progress;
        advanceClock(600);
        EXPECT_TRUE(progress.SetPos(20));
        EXPECT_TRUE(progress.IsShown());
    }
    EXPECT_EQ(progressCodes(), (std::vector<int> {0, 2, 4, 1}));
    // TearDown does not reset this callback, so it is cleared here to keep it out of later tests.
    PfxSetProgressCallback(nullptr);
}

// Time is measured on the monotonic clock: changes of the wall clock (which
// the steady clock does not follow) can neither start nor hide a display.
TEST(CancelClock, ElapsedTimeComesFromTheMonotonicClock)
{
    static_assert(std::is_same_v<CkCancelDlg::Clock, std::chrono::steady_clock>);
    static_assert(CkCancelDlg::Clock::is_steady);
    // No fixture here, so clock and host are saved and restored by hand. The checks that follow
    // are EXPECTs, which do not return early and skip the restoring.
    const CkCancelDlg::ClockProc previous = CkCancelDlg::SetClock(nullptr);
    const CkCancelDlg::ProgressProc host = CkCancelDlg::GetHostCallback();
    CkCancelDlg::SetHostCallback(&recordProgress);
    progressCalls().clear();
    cancelAnswer() = 0;
    {
        CkCancelDlg progress;
        // Real time runs in this test; a minute's delay keeps a slow machine from starting the
        // display.
        progress.SetDelay(60000);
        EXPECT_TRUE(progress.SetPos(1));
        EXPECT_FALSE(progress.IsShown());
        CkCancelDlg timer;
        timer.SetTimeLimit();
        EXPECT_TRUE(timer.SetPos(0));
    }
    // The single call comes from the first control, since the time-limit one reports nothing.
    EXPECT_EQ(progressCodes(), std::vector<int>({4}));
    CkCancelDlg::SetHostCallback(host);
    CkCancelDlg::SetClock(previous);
}

} // namespace
