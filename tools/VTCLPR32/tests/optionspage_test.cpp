// The options page offscreen as a child of the main frame: what typing in
// the number edits does (even values made odd, zero undone, a value out of
// its range refused and the page kept), the number box following the label
// box, what leaving the page records and applies, and the recorded
// statements replayed headless giving the same options.
#include "page_fixture.h"

#include "macro_cases.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace clprtest {
namespace {

// Control ids in the page's window. The helpers below find each edit and box by its id, so they
// must match the dialog the page creates.
constexpr int kSmoothing = 1030;
constexpr int kWidth = 1021;
constexpr int kApplyICal = 1045;
constexpr int kApplySCal = 1071;
constexpr int kAutoScale = 1046;
constexpr int kShowLabel = 1011;
constexpr int kShowNumber = 1014;
constexpr int kPrecision = 1005;

// Holds one page built on the fixture's task. A test sets the task's fields before make(), because
// the controls show the values found there; a later change to the task needs ShowOptions().
class OptionsPageTest : public CaliperPage {
protected:
    // The page works on *task, so it has to be gone before the base fixture takes its own things
    // down.
    void TearDown() override
    {
        page.reset();
        CaliperPage::TearDown();
    }
    // Must run before any helper that takes a control id, as these look the controls up in
    // `window`. The handle is returned so that a test can assert on it.
    HWND make()
    {
        page = clpr::MakeOptionsPage(*task);
        window = makePage(*page);
        return window;
    }
    // Text longer than 63 bytes would be cut; the numbers tested here have one or two digits.
    std::string textOf(int id) const
    {
        char b[64] = "";
        GetDlgItemText(window, id, b, sizeof b);
        return b;
    }
    // The edit's text replaced by typing `typed` over all of it.
    void type(int id, const std::string& typed)
    {
        const HWND edit = GetDlgItem(window, id);
        SetFocus(edit);
        // Selecting everything makes the first character replace the old text. An empty `typed`
        // would therefore leave the edit as it was.
        SendMessage(edit, EM_SETSEL, 0, -1);
        // One message per character, so the page reacts to each intermediate text: "22" is first
        // seen as "2". The cast keeps a byte above 0x7F from being sign-extended.
        for (char c : typed)
            SendMessage(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    // The focus leaves the edit as the edit tells its dialog.
    void leave(int id)
    {
        // Sent, not posted: the page has already handled the notification when this returns.
        SendMessage(window, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    }
    void click(int id) { SendMessage(GetDlgItem(window, id), BM_CLICK, 0, 0); }
    bool checked(int id) const { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
    // Returns the texts shown since the last call and forgets them, so each check sees only its
    // own messages. Called for its effect alone, it discards them.
    static std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const auto& m : vtsys::harness::shownMessageBoxes())
            out.push_back(m.text);
        vtsys::harness::clearShownMessageBoxes();
        return out;
    }

    std::unique_ptr<clpr::OptionsPage> page;
    HWND window = nullptr;
};

TEST_F(OptionsPageTest, ShowsTheTasksOptions)
{
    task->smoothing = 11;
    task->thickness = 5;
    task->applyICal = 1;
    task->autoScale = 1;
    task->precision = 4;
    task->showLabel = 1;
    task->showNumber = 1;
    ASSERT_NE(make(), nullptr);
    EXPECT_EQ(textOf(kSmoothing), "11");
    EXPECT_EQ(textOf(kWidth), "5");
    EXPECT_EQ(textOf(kPrecision), "4");
    EXPECT_TRUE(checked(kApplyICal));
    EXPECT_FALSE(checked(kApplySCal));
    EXPECT_TRUE(checked(kAutoScale));
    EXPECT_TRUE(checked(kShowLabel));
    EXPECT_TRUE(checked(kShowNumber));
    // showNumber stays 1 in the task, yet its box must appear unchecked and disabled: without the
    // label the number has no effect on the display.
    task->showLabel = 0;
    page->ShowOptions();
    EXPECT_FALSE(checked(kShowNumber));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kShowNumber)));
    EXPECT_TRUE(messages().empty());
}

TEST_F(OptionsPageTest, AnEvenSmoothingOrWidthBecomesTheNextOddOneWhenTheFocusLeaves)
{
    struct Case {
        int id;
        const char* typed;
        const char* shown;
    };
    // The width's 20 becomes 21, the highest value its range allows, so rounding up never leaves
    // the range. Odd entries stay as typed.
    const Case cases[] = {
        {kSmoothing, "8", "9"},
        {kSmoothing, "50", "51"},
        {kSmoothing, "13", "13"},
        {kWidth, "20", "21"},
        {kWidth, "2", "3"},
        {kWidth, "7", "7"},
    };
    ASSERT_NE(make(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        type(c.id, c.typed);
        // The focus is moved away first, so that the check below can tell whether the page took it
        // back: a corrected edit gets the focus again, an unchanged one leaves it on the precision
        // edit.
        SetFocus(GetDlgItem(window, kPrecision));
        leave(c.id);
        EXPECT_EQ(textOf(c.id), c.shown);
        EXPECT_EQ(GetFocus(), GetDlgItem(window, std::string(c.typed) == c.shown ? kPrecision : c.id));
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(page->CanLeave());
    // The last entry of each edit counts: 13 for the smoothing and 7 for the width.
    EXPECT_EQ(task->smoothing, 13);
    EXPECT_EQ(task->thickness, 7);
}

TEST_F(OptionsPageTest, ZeroOrNoNumberIsUndoneAndAValueOutOfRangeKeepsThePage)
{
    task->thickness = 3;
    task->smoothing = 39;
    ASSERT_NE(make(), nullptr);
    // Each is a single character, so the former value must be back right after it, without a
    // message and without the focus leaving.
    for (const char* typed : {"0", "x", "-"}) {
        SCOPED_TRACE(typed);
        type(kWidth, typed);
        EXPECT_EQ(textOf(kWidth), "3");
        type(kSmoothing, typed);
        EXPECT_EQ(textOf(kSmoothing), "39");
    }
    EXPECT_TRUE(messages().empty());

    // "2" passes silently and the second digit makes 22, above the limit of 21, so exactly one
    // message is expected.
    type(kWidth, "22");
    EXPECT_EQ(messages(), std::vector<std::string> {"1 から 21 までの整数を入力してください。"});
    // The refused text is still in the edit. Leaving checks it again, shows the message again and
    // neither changes the task nor records a statement.
    EXPECT_FALSE(page->CanLeave());
    EXPECT_EQ(messages(), std::vector<std::string> {"1 から 21 までの整数を入力してください。"});
    EXPECT_EQ(task->thickness, 3);
    EXPECT_TRUE(TakeStatements().empty());

    // A valid width replaces the refused one, so only the precision can hold the page now.
    type(kWidth, "5");
    type(kPrecision, "7");
    EXPECT_EQ(messages(), std::vector<std::string> {"0 から 6 までの整数を入力してください。"});
    EXPECT_FALSE(page->CanLeave());
    messages();
    type(kPrecision, "6");
    EXPECT_TRUE(page->CanLeave());
    EXPECT_TRUE(messages().empty());
    // The smoothing still equals the task's 39 and is not recorded.
    EXPECT_EQ(TakeStatements(),
        (std::vector<std::string> {"VtClprSet(CLPRO_THICKNESS, 5)", "VtClprSet(CLPRO_PRECISION, 6)"}));
    EXPECT_EQ(task->thickness, 5);
    EXPECT_EQ(task->precision, 6);
}

TEST_F(OptionsPageTest, LeavingRecordsWhatChangedAndSamplesAgainOnlyForTheProfileSettings)
{
    ASSERT_EQ(drawLine("L1", 3, 4, 60, 40), 0);
    task->smoothing = 39;
    ASSERT_NE(make(), nullptr);

    // With no edit touched, leaving records nothing.
    EXPECT_TRUE(page->CanLeave());
    EXPECT_TRUE(TakeStatements().empty());

    int evaluations = task->evaluations;
    type(kSmoothing, "11");
    EXPECT_TRUE(page->CanLeave());
    // The sampling again is recorded too: a set alone does not sample
    // again in a macro.
    EXPECT_EQ(TakeStatements(),
        (std::vector<std::string> {
            "VtClprSet(CLPRO_SMOOTHING, 11)", "VtClprSet(CLPR_AUTO_REFRESH, 1)", "VtClprSet(CLPR_AUTO_REFRESH, 0)"}));
    EXPECT_EQ(task->evaluations, evaluations + 1);
    EXPECT_EQ(state()->kernel, clpr::GaussianKernel(11));

    evaluations = task->evaluations;
    // Precision and the two boxes clicked here touch neither counter: they are recorded, but
    // nothing is evaluated on leaving.
    const int currentEvaluations = task->currentEvaluations;
    type(kPrecision, "4");
    click(kAutoScale);
    click(kApplySCal);
    EXPECT_TRUE(page->CanLeave());
    // The statements come in the page's own order, not in the order of the input: the precision
    // was typed first and is recorded last.
    EXPECT_EQ(TakeStatements(),
        (std::vector<std::string> {
            "VtClprSet(CLPRO_APPLY_SCAL, 1)", "VtClprSet(CLPRO_AUTO_SCALE, 1)", "VtClprSet(CLPRO_PRECISION, 4)"}));
    EXPECT_EQ(task->evaluations, evaluations);
    EXPECT_EQ(task->currentEvaluations, currentEvaluations);
    EXPECT_EQ(task->precision, 4);
    EXPECT_EQ(task->autoScale, 1);
    EXPECT_EQ(task->applySCal, 1);

    type(kWidth, "3");
    click(kApplyICal);
    EXPECT_TRUE(page->CanLeave());
    EXPECT_EQ(TakeStatements(),
        (std::vector<std::string> {"VtClprSet(CLPRO_THICKNESS, 3)", "VtClprSet(CLPRO_APPLY_ICAL, 1)",
            "VtClprSet(CLPR_AUTO_REFRESH, 1)", "VtClprSet(CLPR_AUTO_REFRESH, 0)"}));
    // Two profile settings changed together cost one evaluation, not two.
    EXPECT_EQ(task->evaluations, evaluations + 1);
}

TEST_F(OptionsPageTest, TheNumberBoxFollowsTheLabelBoxAtOnce)
{
    ASSERT_EQ(drawLine("L1", 3, 4, 60, 40), 0);
    task->showLabel = 1;
    task->showNumber = 0;
    ASSERT_NE(make(), nullptr);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(window, kShowNumber)));

    // Unlike the edits, these two boxes act on the click itself, each adding one evaluation of the
    // current state.
    const int before = task->currentEvaluations;
    click(kShowNumber);
    EXPECT_EQ(task->showNumber, 1);
    EXPECT_EQ(task->currentEvaluations, before + 1);
    click(kShowLabel);
    EXPECT_EQ(task->showLabel, 0);
    EXPECT_EQ(task->currentEvaluations, before + 2);
    EXPECT_FALSE(checked(kShowNumber));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kShowNumber)));
    // Each click changed the task at once and was recorded then; the number
    // box the rule unchecked differs from the task when the page is left.
    EXPECT_EQ(task->showNumber, 1);
    EXPECT_EQ(TakeStatements(),
        (std::vector<std::string> {"VtClprSet(CLPRO_SHOW_NUMBER, 1)", "VtClprSet(CLPRO_SHOW_LABEL, 0)"}));
    EXPECT_TRUE(page->CanLeave());
    EXPECT_EQ(TakeStatements(), std::vector<std::string> {"VtClprSet(CLPRO_SHOW_NUMBER, 0)"});
    EXPECT_EQ(task->showNumber, 0);
}

TEST_F(OptionsPageTest, WithoutACaliperStateTheSettingsWaitInTheTaskForTheNextState)
{
    ASSERT_EQ(state(), nullptr);
    ASSERT_NE(make(), nullptr);
    type(kSmoothing, "7");
    type(kWidth, "5");
    EXPECT_TRUE(page->CanLeave());
    // The smoothing changed, but without a state there is nothing to sample, so the
    // CLPR_AUTO_REFRESH pair is absent.
    EXPECT_EQ(TakeStatements(),
        (std::vector<std::string> {"VtClprSet(CLPRO_SMOOTHING, 7)", "VtClprSet(CLPRO_THICKNESS, 5)"}));
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(task->smoothing, 7);
    // Drawing the first line creates the state, which must build its kernel from the waiting 7.
    ASSERT_EQ(drawLine("L1", 3, 4, 60, 40), 0);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->kernel, clpr::GaussianKernel(7));
}

TEST_F(OptionsPageTest, TheRecordedStatementsReplayedHeadlessGiveTheSameOptions)
{
    ASSERT_NE(make(), nullptr);
    type(kSmoothing, "15");
    type(kWidth, "9");
    type(kPrecision, "5");
    click(kApplyICal);
    click(kApplySCal);
    click(kAutoScale);
    // The number box is clicked before the label box, because clearing the label disables it.
    click(kShowNumber);
    click(kShowLabel);
    // Leaving comes before TakeStatements(), since the edits are recorded only then.
    ASSERT_TRUE(page->CanLeave());
    const std::vector<std::string> recorded = TakeStatements();
    ASSERT_FALSE(recorded.empty());
    std::string lines = " r = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n";
    for (const std::string& s : recorded)
        lines += " r = " + s + "\r\n";
    // The expected values are read from the task after leaving, so the replay is compared with
    // what the page really applied.
    const struct {
        const char* name;
        int value;
    } options[] = {{"CLPRO_SMOOTHING", task->smoothing}, {"CLPRO_THICKNESS", task->thickness},
        {"CLPRO_APPLY_ICAL", task->applyICal}, {"CLPRO_APPLY_SCAL", task->applySCal},
        {"CLPRO_AUTO_SCALE", task->autoScale}, {"CLPRO_PRECISION", task->precision},
        {"CLPRO_SHOW_LABEL", task->showLabel}, {"CLPRO_SHOW_NUMBER", task->showNumber}};
    std::string out;
    for (const auto& o : options) {
        // Each option gives one output line, such as "CLPRO_SMOOTHING 15". v is a Single, but CStr
        // writes a whole number without decimals, which matches std::to_string of the int.
        lines += std::string(" r = VtClprGet(") + o.name + ", v)\r\n Print \"" + o.name + " \" & CStr(v)\r\n";
        out += std::string(o.name) + " " + std::to_string(o.value) + "\n";
    }
    // Fixed values for two options make sure that the input reached the task at all; otherwise
    // untouched options could agree on both sides.
    EXPECT_EQ(task->smoothing, 15);
    EXPECT_EQ(task->showLabel, 0);
    macro_cases::expectCase({"Replay", lines, 0, out.c_str(), ""}, "", " Dim r As Long, v As Single\r\n");
}

} // namespace
} // namespace clprtest
