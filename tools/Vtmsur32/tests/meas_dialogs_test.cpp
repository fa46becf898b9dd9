// The display properties dialogs and the prompt window, offscreen in the
// program: bad numbers warned about with their limits while the dialog
// stays open with the last good value, the size box, the bold button, the
// name box of several distances, Apply without an owner; the prompt's
// texts, its window kept when shown again, the layout preview's frame
// measured on its pixels, and what its buttons do.
#include "meas_tools_fixture.h"

#include "batch_run.h"

#include "kspfx/buttonbar.h"
#include "measwindow.h"
#include "model/record.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace meastest {
namespace {

using namespace vtmsur;
namespace harness = vtsys::harness;

// Control ids of the two properties dialogs. The width, size and Apply controls carry the same id
// in both, so the tests of either dialog use these constants. They must agree with the dialogs'
// own ids, because the controls are reached by number alone.
constexpr int kName = 2060, kShowName = 2062, kDigits = 2064, kWidth = 2069, kSize = 2101, kColour = 2103,
              kApply = 2105, kBold = 2106, kItalic = 2107;
// Control ids of the prompt window. The title, Skip and preview controls are used here on the
// loading prompt, the "do not show" box on the creation prompt, and the instruction text on both.
constexpr int kDoNotShow = 2016, kInstruction = 2017, kSkip = 2019, kTitle = 2020, kShowLayout = 2021, kPreview = 2022;

// The two dialogs' captions. A warning box is expected to carry the caption of the dialog that
// raised it, which is how the tests tell whose warning they see.
const std::string kDisplayCaption = "図形のプロパティを編集";
const std::string kDistanceCaption = "距離データ";

// Reads a control's text. The buffer starts zeroed, so a control that is missing or empty gives an
// empty string and not leftover bytes. Texts longer than 1023 bytes would be cut.
std::string textOf(HWND dialog, int id)
{
    char buffer[1024] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

std::string captionOf(HWND window)
{
    char buffer[1024] = {};
    GetWindowText(window, buffer, sizeof buffer);
    return buffer;
}

// Notifies the dialog as the control itself would. SendMessage returns after the handler has run,
// so the caller can check the effects on the next line. It only notifies: the state of a check box
// or combo box must be set beforehand by the caller.
void command(HWND dialog, int id, int code = BN_CLICKED)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// What the user types into an edit box of the dialog.
void type(HWND dialog, int id, const char* text)
{
    SetDlgItemText(dialog, id, text);
    // The notification is sent explicitly, so that the dialog's change handling runs and does not
    // depend on what the edit box reports for a text set by program.
    command(dialog, id, EN_CHANGE);
}

// Builds the smallest font the dialogs need. The height is positive and is the number the size box
// shows; the weight decides whether the bold button starts pressed.
LOGFONT fontOf(int height, int weight)
{
    LOGFONT f {};
    f.lfHeight = height;
    f.lfWeight = weight;
    std::strcpy(f.lfFaceName, "MS UI Gothic");
    return f;
}

// Fixture for tests that open modal dialogs. The modal call does not return until the dialog ends,
// so a test first registers its actions with respond() and then calls the Show function, which
// runs them while the dialog is open.
class MeasDialogs : public MeasTools {
protected:
    void TearDown() override
    {
        // The responders are shared harness state and hold references to locals of the test body,
        // which are gone by now. They are removed before the base class tears down, so that no
        // dialog opened later can call them.
        harness::setDialogResponder(nullptr);
        harness::setColorDialogResponder(nullptr);
        MeasTools::TearDown();
    }
    // Runs `drive` inside the dialog; afterwards the dialog is cancelled
    // when `drive` left it open.
    static void respond(const std::function<void(HWND)>& drive)
    {
        // `drive` is captured by copy: the argument is usually a temporary that ends with this
        // call, while the dialog opens later. Since a dialog left open is cancelled here, an
        // answer of IDCANCEL in a test means that none of its own commands closed the dialog.
        harness::setDialogResponder([drive](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog))
                SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
    // Handles pending messages until `done` holds, for work that goes on through the message
    // queue. The condition is tested before the first pump and before each look at the clock, so a
    // result reached by the last pump still counts. Gives false after about two seconds, so a
    // stuck load fails the test and does not hang it.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            harness::pumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

// ---- The display properties dialog (line width) ----

TEST_F(MeasDialogs, ABadLineWidthIsWarnedAboutWithItsLimitsAndTheDialogKeepsThePreviousWidth)
{
    // One text typed into the width box and the warning it must bring.
    struct Case {
        const char* typed;
        const char* warning;
    };
    // There are two different warnings. A number outside 1 to 99 gets the range text, and "-3"
    // counts as such a number; text that is no number, the empty one included, is told to use
    // digits. 0 and 100 are the nearest values outside the limits.
    const Case cases[] = {
        {"0", "1 から 99 までの値を入力して下さい"},
        {"100", "1 から 99 までの値を入力して下さい"},
        {"-3", "1 から 99 までの値を入力して下さい"},
        {"x7", "1 ～ 99 までの値を数字(0-9)で指定して下さい"},
        {"", "1 ～ 99 までの値を数字(0-9)で指定して下さい"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The harness collects the boxes over the whole test, so they are cleared for each case;
        // otherwise the counts of one and two below would hold for the first case only.
        harness::clearShownMessageBoxes();
        DisplayProperties p;
        p.font = fontOf(12, 400);
        p.lineWidth = 5;
        int applied = 0;
        std::string widthAfter;
        bool openAfterOk = false;
        respond([&](HWND dialog) {
            type(dialog, kWidth, c.typed);
            command(dialog, IDOK);
            // Read between OK and Apply, when exactly one warning may have appeared. The second
            // comes from Apply.
            openAfterOk = IsWindow(dialog) && harness::shownMessageBoxes().size() == 1;
            widthAfter = textOf(dialog, kWidth);
            // The same with Apply.
            type(dialog, kWidth, c.typed);
            command(dialog, kApply);
        });
        const INT_PTR answer = ShowDisplayPropertiesDialog(frame, p, [&](const DisplayProperties&) {
            ++applied;
            return true;
        });
        EXPECT_EQ(answer, IDCANCEL) << "OK does not close the dialog";
        EXPECT_TRUE(openAfterOk);
        EXPECT_EQ(widthAfter, "5");
        EXPECT_EQ(applied, 0);
        EXPECT_EQ(p.lineWidth, 5);
        const auto& boxes = harness::shownMessageBoxes();
        // One box from OK and one from Apply. An assertion, so that the loop below cannot pass on
        // an empty list.
        ASSERT_EQ(boxes.size(), 2u);
        for (const auto& box : boxes) {
            EXPECT_EQ(box.text, c.warning);
            EXPECT_EQ(box.caption, kDisplayCaption);
        }
    }
}

TEST_F(MeasDialogs, AGoodLineWidthReachesTheOwnerAtApplyAndAgainAtOk)
{
    DisplayProperties p;
    p.font = fontOf(12, 400);
    p.lineWidth = 5;
    std::vector<int> widths;
    // The flags start at the opposite of what is expected, so the checks fail if the responder
    // does not run at all. Other tests here preset their flags in the same way.
    bool applyEnabledAtStart = true, applyEnabledAfterChange = false, openAfterApply = false;
    respond([&](HWND dialog) {
        applyEnabledAtStart = IsWindowEnabled(GetDlgItem(dialog, kApply)) != FALSE;
        type(dialog, kWidth, "1");
        applyEnabledAfterChange = IsWindowEnabled(GetDlgItem(dialog, kApply)) != FALSE;
        command(dialog, kApply);
        openAfterApply = IsWindow(dialog) != FALSE;
        type(dialog, kWidth, "99");
        command(dialog, IDOK);
    });
    const INT_PTR answer = ShowDisplayPropertiesDialog(frame, p, [&](const DisplayProperties& given) {
        widths.push_back(given.lineWidth);
        return true;
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_FALSE(applyEnabledAtStart);
    EXPECT_TRUE(applyEnabledAfterChange);
    EXPECT_TRUE(openAfterApply);
    // Both limits are accepted. Apply passes 1 to the owner and leaves the dialog open; OK passes
    // 99 and closes it, so the owner is called twice, in that order.
    EXPECT_EQ(widths, (std::vector<int> {1, 99}));
    EXPECT_EQ(p.lineWidth, 99);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(MeasDialogs, WithoutAnOwnerApplyStaysDisabledAndOkHandsTheValuesBack)
{
    DisplayProperties p;
    p.font = fontOf(12, 400);
    p.lineWidth = 5;
    bool enabled = true;
    respond([&](HWND dialog) {
        type(dialog, kWidth, "7");
        command(dialog, kBold);
        // Read after two changes, a width and a font style. With an owner the width alone would
        // have enabled Apply.
        enabled = IsWindowEnabled(GetDlgItem(dialog, kApply)) != FALSE;
        command(dialog, IDOK);
    });
    // With a null owner there is nobody to apply to, so the caller's structure is the only way the
    // result comes back: width 7, and weight 700 from one click on bold at 400.
    EXPECT_EQ(ShowDisplayPropertiesDialog(frame, p, nullptr), IDOK);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(p.lineWidth, 7);
    EXPECT_EQ(p.font.lfWeight, 700);
}

TEST_F(MeasDialogs, TheSizeBoxSelectsOneOfTheSixteenSizesOrShowsTheHeightAsText)
{
    struct Case {
        int height;
        bool listed;
    };
    // 8, 14 and 72 are in the list. 13, 100 and 7 are not, and must be shown as they are and not
    // rounded to a neighbouring entry.
    const Case cases[] = {{8, true}, {14, true}, {72, true}, {13, false}, {100, false}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        DisplayProperties p;
        p.font = fontOf(c.height, 400);
        int count = 0;
        // -2 is neither an index nor the -1 that the combo box gives for "no selection", so a
        // value that was not read fails in both branches below.
        int selected = -2;
        LRESULT data = 0;
        std::string shown;
        respond([&](HWND dialog) {
            HWND box = GetDlgItem(dialog, kSize);
            count = static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0));
            selected = static_cast<int>(SendMessage(box, CB_GETCURSEL, 0, 0));
            // Each entry's item data is its height as a number, so a selection can be turned into
            // a font height without reading the text. The query is left out when nothing is
            // selected, as -1 is no valid index.
            data = selected >= 0 ? SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0) : 0;
            shown = textOf(dialog, kSize);
        });
        ShowDisplayPropertiesDialog(frame, p, nullptr);
        EXPECT_EQ(count, 16);
        EXPECT_EQ(shown, std::to_string(c.height));
        if (c.listed) {
            EXPECT_GE(selected, 0);
            EXPECT_EQ(data, c.height);
        } else {
            // No entry is selected, yet the height is in the box as text, as the check of `shown`
            // above proves for both branches.
            EXPECT_EQ(selected, -1);
        }
    }
}

TEST_F(MeasDialogs, ChoosingASizeOrTypingOneSetsTheHeight)
{
    DistanceProperties p;
    p.font = fontOf(12, 400);
    std::vector<int> heights;
    std::string afterBadText;
    respond([&](HWND dialog) {
        HWND box = GetDlgItem(dialog, kSize);
        // The start index -1 makes the search cover the whole list from its first entry. The exact
        // match is needed so that "36" cannot find a longer entry that begins with it.
        const LRESULT at
            = SendMessage(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("36"));
        SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        // CB_SETCURSEL does not notify the parent, so the selection change has to be reported by
        // hand.
        command(dialog, kSize, CBN_SELCHANGE);
        command(dialog, kApply);
        // Typed: a positive number is taken, anything else gets the height back.
        SetDlgItemText(dialog, kSize, "abc");
        command(dialog, kSize, CBN_KILLFOCUS);
        afterBadText = textOf(dialog, kSize);
        // No loss of focus is reported here: Apply has to check the box by itself. It puts the old
        // height back in place of -4 and still goes on to the owner.
        SetDlgItemText(dialog, kSize, "-4");
        command(dialog, kApply);
        SetDlgItemText(dialog, kSize, "17");
        command(dialog, kSize, CBN_KILLFOCUS);
        command(dialog, IDOK);
    });
    ShowDistancePropertiesDialog(frame, p, [&](const DistanceProperties& given) {
        heights.push_back(static_cast<int>(given.font.lfHeight));
        return true;
    });
    EXPECT_EQ(afterBadText, "36");
    // Traced: 36 is chosen and applied; "abc" is replaced by 36; "-4" is refused, so Apply gives
    // 36 a second time; 17 is taken at the loss of focus and given at OK. A bad size raises no
    // question of range and does not stop the apply, unlike a bad width.
    EXPECT_EQ(heights, (std::vector<int> {36, 36, 17}));
    EXPECT_EQ(p.font.lfHeight, 17);
}

TEST_F(MeasDialogs, TheBoldButtonTogglesByTheFourHundredThreshold)
{
    struct Case {
        int weight;
        bool pressedAtStart;
        int afterClick;
    };
    // Weights above 400 count as bold, 400 itself does not. A click does not keep the old weight:
    // 600 and 401 both go to 400, and 300 goes to 700, not back to 400.
    const Case cases[] = {{600, true, 400}, {700, true, 400}, {401, true, 400}, {400, false, 700}, {300, false, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        DisplayProperties p;
        p.font = fontOf(12, c.weight);
        bool pressed = !c.pressedAtStart;
        bool pressedAfter = c.pressedAtStart;
        respond([&](HWND dialog) {
            // The style buttons belong to a button bar, a child window of the dialog, so the
            // pressed state is asked of the bar by the button's command id.
            HWND bar = GetDlgItem(dialog, 0xE800);
            // Inside a lambda this leaves the lambda only. The dialog is then cancelled by
            // respond(), and the assertion on IDOK below ends the test.
            ASSERT_NE(bar, nullptr);
            pressed = SendMessage(bar, pfx::kTbIsButtonChecked, kBold, 0) != 0;
            command(dialog, kBold);
            pressedAfter = SendMessage(bar, pfx::kTbIsButtonChecked, kBold, 0) != 0;
            command(dialog, IDOK);
        });
        ASSERT_EQ(ShowDisplayPropertiesDialog(frame, p, nullptr), IDOK);
        EXPECT_EQ(pressed, c.pressedAtStart);
        EXPECT_EQ(pressedAfter, !c.pressedAtStart);
        EXPECT_EQ(p.font.lfWeight, c.afterClick);
    }
}

// ---- The distance properties dialog ----

TEST_F(MeasDialogs, BadDigitsOrWidthOfADistanceAreWarnedAboutWithTheirLimits)
{
    struct Case {
        int field;
        const char* typed;
        const char* warning;
        const char* restored;
    };
    // Digits may run from 3 to 20 and the width from 1 to 99. Each case spoils one field and
    // leaves the other valid, so exactly one warning is due, and the field must return to its
    // value from before, 7 or 2.
    const Case cases[] = {
        {kDigits, "2", "3 から 20 までの値を入力して下さい", "7"},
        {kDigits, "21", "3 から 20 までの値を入力して下さい", "7"},
        {kDigits, "a", "3 ～ 20 までの値を数字(0-9)で指定して下さい", "7"},
        {kWidth, "0", "1 から 99 までの値を入力して下さい", "2"},
        {kWidth, "100", "1 から 99 までの値を入力して下さい", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        harness::clearShownMessageBoxes();
        DistanceProperties p;
        p.font = fontOf(12, 400);
        p.digits = 7;
        p.lineWidth = 2;
        int applied = 0;
        std::string after;
        respond([&](HWND dialog) {
            type(dialog, c.field, c.typed);
            command(dialog, IDOK);
            after = textOf(dialog, c.field);
        });
        const INT_PTR answer = ShowDistancePropertiesDialog(frame, p, [&](const DistanceProperties&) {
            ++applied;
            return true;
        });
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_EQ(after, c.restored);
        EXPECT_EQ(applied, 0);
        const auto& boxes = harness::shownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.warning);
        EXPECT_EQ(boxes[0].caption, kDistanceCaption);
    }
}

// The fields are checked in order, digits before width. Digits of 1 end the check at once, so the
// width of 500, bad as well, brings no second warning and is not put back to 2: it stays as typed.
TEST_F(MeasDialogs, TheFirstBadFieldStopsTheApplyAndOnlyItIsWarnedAbout)
{
    DistanceProperties p;
    p.font = fontOf(12, 400);
    p.digits = 7;
    p.lineWidth = 2;
    std::string width;
    respond([&](HWND dialog) {
        type(dialog, kDigits, "1");
        type(dialog, kWidth, "500");
        command(dialog, kApply);
        width = textOf(dialog, kWidth);
    });
    ShowDistancePropertiesDialog(frame, p, [](const DistanceProperties&) { return true; });
    const auto& boxes = harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "3 から 20 までの値を入力して下さい");
    EXPECT_EQ(width, "500") << "the second field was not reached";
}

TEST_F(MeasDialogs, TheNameBoxServesOnlyASingleDistance)
{
    for (bool single : {false, true}) {
        SCOPED_TRACE(single ? "one distance" : "several distances");
        DistanceProperties p;
        p.font = fontOf(12, 400);
        p.name = "D1";
        p.single = single;
        bool enabled = !single;
        std::string shown;
        std::vector<DistanceProperties> given;
        respond([&](HWND dialog) {
            enabled = IsWindowEnabled(GetDlgItem(dialog, kName)) != FALSE;
            shown = textOf(dialog, kName);
            // Setting the text by program works on a disabled box too. With several distances this
            // puts "Gap" into the box, and the dialog must not read it.
            SetDlgItemText(dialog, kName, "Gap");
            command(dialog, IDOK);
        });
        ASSERT_EQ(ShowDistancePropertiesDialog(frame, p,
                      [&](const DistanceProperties& d) {
                          given.push_back(d);
                          return true;
                      }),
            IDOK);
        EXPECT_EQ(enabled, single);
        EXPECT_EQ(shown, single ? "D1" : "");
        ASSERT_EQ(given.size(), 1u);
        // For several distances the box starts empty, but the structure keeps the name it came
        // with. Neither the empty text nor "Gap" may reach it, or all the selected distances could
        // end up with one name.
        EXPECT_EQ(given[0].name, single ? "Gap" : "D1");
        EXPECT_EQ(p.name, single ? "Gap" : "D1");
    }
}

TEST_F(MeasDialogs, TheDistanceDialogHandsColourFlagsDigitsAndStyleToItsOwner)
{
    // Stands in for the user in the colour dialog. It must open on the distance's present colour;
    // the new one is written through the reference, and true means the choice was confirmed.
    harness::setColorDialogResponder([](const harness::ShownColorDialog& shown, COLORREF& colour, auto&) {
        EXPECT_EQ(shown.initial, RGB(0, 0, 255));
        colour = RGB(10, 20, 30);
        return true;
    });
    DistanceProperties p;
    p.font = fontOf(12, 400);
    p.colour = RGB(0, 0, 255);
    p.showName = true;
    p.showUnit = true;
    std::vector<DistanceProperties> given;
    bool applyEnabled = false;
    respond([&](HWND dialog) {
        command(dialog, kColour);
        // Read before anything else is changed, so the colour alone must have enabled Apply.
        applyEnabled = IsWindowEnabled(GetDlgItem(dialog, kApply)) != FALSE;
        // CheckDlgButton changes the box without telling the dialog, so the click is reported
        // separately afterwards.
        CheckDlgButton(dialog, kShowName, BST_UNCHECKED);
        command(dialog, kShowName);
        type(dialog, kDigits, "12");
        command(dialog, kItalic);
        command(dialog, IDOK);
    });
    ASSERT_EQ(ShowDistancePropertiesDialog(frame, p,
                  [&](const DistanceProperties& d) {
                      given.push_back(d);
                      return true;
                  }),
        IDOK);
    EXPECT_TRUE(applyEnabled) << "the colour is a change";
    // Apply was not pressed, so all the changes must arrive together in the one call made by OK.
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].colour, RGB(10, 20, 30));
    EXPECT_FALSE(given[0].showName);
    EXPECT_TRUE(given[0].showUnit);
    EXPECT_EQ(given[0].digits, 12);
    EXPECT_EQ(given[0].font.lfItalic, 1);
    EXPECT_EQ(p.colour, RGB(10, 20, 30));
}

// The owner's answer decides. On false, OK leaves the dialog open and the caller's structure
// untouched: the width stays 3 although 9 was typed and is within the limits.
TEST_F(MeasDialogs, AnOwnerThatRefusesKeepsTheDialogOpen)
{
    DisplayProperties p;
    p.font = fontOf(12, 400);
    p.lineWidth = 3;
    bool open = false;
    respond([&](HWND dialog) {
        type(dialog, kWidth, "9");
        command(dialog, IDOK);
        open = IsWindow(dialog) != FALSE;
    });
    EXPECT_EQ(ShowDisplayPropertiesDialog(frame, p, [](const DisplayProperties&) { return false; }), IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_EQ(p.lineWidth, 3);
}

// ---- The prompt window ----

const char* const kFitLineText
    = "画像内をクリックして2つ以上の点を置きます。\n最後の点を指定する時は、ダブルクリックします。"
      "\nこれで最適直線が自動作成されます。";
// Used for a best fit line being loaded with two points, where two clicks already define the line.
const char* const kTwoPointText = "画像内をクリックして2つの点を置き、\n直線を定義します";

TEST_F(MeasDialogs, TheBestFitLinePromptsTellHowManyPointsToPlace)
{
    struct Case {
        int linePoints;
        bool loading;
        const char* text;
    };
    // The short text needs both conditions, loading and a count of 2. Creating with 2 points, or
    // loading with 10, gives the long text that ends with a double click.
    const Case cases[] = {
        {2, false, kFitLineText},
        {10, false, kFitLineText},
        {2, true, kTwoPointText},
        {10, true, kFitLineText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.linePoints) + (c.loading ? " loading" : " creating"));
        state->options.linePoints = c.linePoints;
        if (c.loading)
            ShowLoadingPrompt(*task, kKindBestFitLine, "L1", 1, 3);
        else
            ShowCreationPrompt(*task, kKindBestFitLine);
        HWND prompt = PromptWindow(*task);
        ASSERT_NE(prompt, nullptr);
        EXPECT_TRUE(IsWindowVisible(prompt));
        EXPECT_EQ(textOf(prompt, kInstruction), c.text);
        // The index passed in counts from zero and the caption from one: index 1 of 3 reads "#2 /
        // 3".
        EXPECT_EQ(captionOf(prompt), c.loading ? "最適直線をロード中(#2 / 3)" : "最適直線を作成中");
        if (c.loading) {
            EXPECT_EQ(textOf(prompt, kTitle), "最適直線 'L1'");
        }
        ClosePrompt(*task);
        EXPECT_EQ(PromptWindow(*task), nullptr);
        // Closing destroys the window and also clears the task's handle, so neither a stale window
        // nor a stale handle is left for the next case.
        EXPECT_FALSE(IsWindow(prompt));
    }
}

TEST_F(MeasDialogs, TheInstructionsOfOtherKindsComeFromTheirTable)
{
    struct Case {
        int kind;
        bool loading;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {kKindPoint, false, "ポイントを作成中", "画像内をクリックすると画像上にポイントを置くことができます"},
        {kKindPoint, true, "ポイントをロード中(#1 / 1)", "画像内をクリックしてポイントを作成します"},
        {kKindDistance, true, "間隔をロード中(#1 / 1)",
            "[Ctrl]キーを押しながら２つの図形をクリックして選択し、\n距離を測定します"},
        {kKindSpotCount, false, "ｽﾎﾟｯﾄのｶｳﾝﾄを作成中",
            "代表のｽﾎﾟｯﾄをﾜﾝﾄﾞでｸﾘｯｸします。右ｸﾘｯｸでカウントが実行されます。"},
        {kKindBestFitCircle, true, "最適円をロード中(#1 / 1)", "画像内をクリックして3つの点を置き、\n円を定義します"},
    };
    // The circle's instruction depends on this count; the text for three points is expected in the
    // last case.
    state->options.circlePoints = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        if (c.loading)
            ShowLoadingPrompt(*task, c.kind, "F", 0, 1);
        else
            ShowCreationPrompt(*task, c.kind);
        // The prompt is not closed between the cases, so each one also has to take over from the
        // prompt before it, whether that was a creation or a loading prompt.
        HWND prompt = PromptWindow(*task);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(captionOf(prompt), c.caption);
        EXPECT_EQ(textOf(prompt, kInstruction), c.text);
    }
}

TEST_F(MeasDialogs, AVisiblePromptIsUpdatedInPlaceAndTheOtherKindReplacesIt)
{
    ShowCreationPrompt(*task, kKindLine);
    HWND first = PromptWindow(*task);
    ASSERT_NE(first, nullptr);
    ShowCreationPrompt(*task, kKindLine);
    // The same handle means the window was kept and not closed and opened again, so it keeps its
    // place on the screen.
    EXPECT_EQ(PromptWindow(*task), first);
    ShowCreationPrompt(*task, kKindCircle);
    EXPECT_EQ(PromptWindow(*task), first);
    EXPECT_EQ(captionOf(first), "円を作成中");

    ShowLoadingPrompt(*task, kKindPoint, "P", 0, 2);
    HWND loading = PromptWindow(*task);
    ASSERT_NE(loading, nullptr);
    // Creation and loading prompts do not share a window. Changing from one to the other destroys
    // the old one, here and in the other direction below.
    EXPECT_FALSE(IsWindow(first)) << "the creation prompt was closed first";
    ShowLoadingPrompt(*task, kKindLine, "Q", 1, 2);
    EXPECT_EQ(PromptWindow(*task), loading);
    EXPECT_EQ(captionOf(loading), "直線をロード中(#2 / 2)");

    ShowCreationPrompt(*task, kKindLine);
    EXPECT_FALSE(IsWindow(loading));
    EXPECT_NE(PromptWindow(*task), nullptr);
}

// The preview's pixels that are not its grey background: their bounding box.
RECT paintedFrame(HWND preview)
{
    // Forces a pending paint, so that the pixels read next are those of the current contents.
    UpdateWindow(preview);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    // An inside-out box: left starts beyond any real pixel and right at -1. If nothing is painted
    // the width stays negative, and the caller's check for a positive size fails.
    RECT box {1 << 20, 1 << 20, -1, -1};
    if (!harness::windowImageBGRA(preview, pixels, w, h))
        return box;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFF) != 0x808080) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom are exclusive, as usual in a RECT. A single painted column at x
                // = 10 gives left 10 and right 11, a width of 1.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

TEST_F(MeasDialogs, TheLayoutPreviewFrameHasTheProportionsOfTheSavedImage)
{
    struct Case {
        SIZE image;
        double widthOverHeight;
    };
    // Saved without an image (0 x 0): the stored points' extent, here 200 x 100.
    const Case cases[] = {{{200, 100}, 2.0}, {{100, 200}, 0.5}, {{300, 300}, 1.0}, {{0, 0}, 2.0}};
    state->options.showLayout = true;
    FeatureTemplate distance;
    distance.type = kKindDistance; // draws nothing
    distance.points = {0, 0, 199, 99};
    // As the only template draws nothing, every pixel that is not grey belongs to the frame, and
    // the bounding box measures the frame alone.
    state->templates = {distance};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.image.cx) + " x " + std::to_string(c.image.cy));
        state->templateImageSize = c.image;
        ShowLoadingPrompt(*task, kKindDistance, "D", 0, 1);
        HWND prompt = PromptWindow(*task);
        ASSERT_NE(prompt, nullptr);
        HWND preview = GetDlgItem(prompt, kPreview);
        ASSERT_NE(preview, nullptr);
        RECT client {};
        GetClientRect(preview, &client);
        const RECT frameBox = paintedFrame(preview);
        const int fw = frameBox.right - frameBox.left, fh = frameBox.bottom - frameBox.top;
        ASSERT_GT(fw, 0);
        ASSERT_GT(fh, 0);
        // The longer side is the preview's shorter side less 8 pixels.
        const int side = std::min(client.right, client.bottom) - 8;
        EXPECT_NEAR(std::max(fw, fh), side, 1);
        // For example, a preview whose shorter side is 108 leaves a longer side of 100. An image
        // of 200 x 100 is then drawn 100 x 50, a ratio of 2. The tolerance allows for rounding to
        // whole pixels.
        EXPECT_NEAR(static_cast<double>(fw) / fh, c.widthOverHeight, 0.03);
        // Centred.
        EXPECT_NEAR(frameBox.left, client.right - frameBox.right, 1);
        EXPECT_NEAR(frameBox.top, client.bottom - frameBox.bottom, 1);
        ClosePrompt(*task);
    }
}

TEST_F(MeasDialogs, TheCurrentStoredFeatureIsDrawnInRedAtItsPlaceOnTheFrame)
{
    state->options.showLayout = true;
    state->templateImageSize = {200, 100};
    FeatureTemplate point;
    point.type = kKindPoint;
    point.points = {150, 25}; // three quarters across, a quarter down
    FeatureTemplate other = point;
    other.points = {50, 75};
    state->templates = {point, other};
    ShowLoadingPrompt(*task, kKindPoint, "P", 0, 2);
    HWND preview = GetDlgItem(PromptWindow(*task), kPreview);
    const RECT f = paintedFrame(preview);
    // Turns fractions of the frame into a pixel of the preview. The frame is measured, not
    // computed, so the test does not depend on the preview's size.
    const auto at = [&](double u, double v) {
        return POINT {
            static_cast<LONG>(f.left + u * (f.right - f.left)), static_cast<LONG>(f.top + v * (f.bottom - f.top))};
    };
    // On an image of 200 x 100 the point (150, 25) lies at 0.75 and 0.25, and the point (50, 75)
    // at 0.25 and 0.75.
    const POINT current = at(0.75, 0.25), second = at(0.25, 0.75);
    EXPECT_EQ(harness::readPixel(preview, current.x, current.y), RGB(255, 0, 0));
    // The index passed to the prompt is 0, so the first template is the current one, in red. The
    // other is black, and the middle of the frame, where nothing is drawn, stays white.
    EXPECT_EQ(harness::readPixel(preview, second.x, second.y), RGB(0, 0, 0));
    EXPECT_EQ(harness::readPixel(preview, (f.left + f.right) / 2, (f.top + f.bottom) / 2), RGB(255, 255, 255));
}

TEST_F(MeasDialogs, HidingTheLayoutEndsTheLoadingPromptAtThePreview)
{
    state->options.showLayout = true;
    ShowLoadingPrompt(*task, kKindPoint, "P", 0, 1);
    HWND prompt = PromptWindow(*task);
    ASSERT_NE(prompt, nullptr);
    HWND preview = GetDlgItem(prompt, kPreview);
    // The bottom of the window's client area and the preview's edges, on the screen.
    const auto clientBottom = [&] {
        RECT c {};
        GetClientRect(prompt, &c);
        POINT corner {0, c.bottom};
        ClientToScreen(prompt, &corner);
        return corner.y;
    };
    RECT p {};
    GetWindowRect(preview, &p);
    // With the layout shown, the client area ends 6 pixels below the preview. Both values are in
    // screen coordinates, which is why the corner is converted above.
    EXPECT_EQ(clientBottom(), p.bottom + 6);
    EXPECT_EQ(IsDlgButtonChecked(prompt, kShowLayout), BST_CHECKED);

    CheckDlgButton(prompt, kShowLayout, BST_UNCHECKED);
    command(prompt, kShowLayout);
    EXPECT_FALSE(state->options.showLayout);
    // The rectangle is read again after the change, so the comparison uses the preview's present
    // place on the screen.
    GetWindowRect(preview, &p);
    // Hidden, the window ends at the preview's top edge, so the preview lies outside the visible
    // area. Checking the box again must restore the first height exactly.
    EXPECT_EQ(clientBottom(), p.top);

    CheckDlgButton(prompt, kShowLayout, BST_CHECKED);
    command(prompt, kShowLayout);
    EXPECT_TRUE(state->options.showLayout);
    GetWindowRect(preview, &p);
    EXPECT_EQ(clientBottom(), p.bottom + 6);
}

TEST_F(MeasDialogs, DoNotShowAgainTurnsThePromptsOffAndIsRecorded)
{
    state->options.showPrompts = true;
    ShowCreationPrompt(*task, kKindLine);
    HWND prompt = PromptWindow(*task);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(prompt, kDoNotShow), BST_UNCHECKED);
    // Drops whatever was recorded before, so that a match below can come only from the click.
    ResetStatementBuffer();
    CheckDlgButton(prompt, kDoNotShow, BST_CHECKED);
    command(prompt, kDoNotShow);
    EXPECT_FALSE(state->options.showPrompts);
    // The sense is inverted: checking "do not show" records 0 for the prompts.
    EXPECT_NE(RecordedText().find("VtMeasAttr(MEAS_PROMPTS, 0)"), std::string::npos) << RecordedText();

    // Not while a macro runs.
    ResetStatementBuffer();
    state->macroRunning = true;
    CheckDlgButton(prompt, kDoNotShow, BST_UNCHECKED);
    command(prompt, kDoNotShow);
    state->macroRunning = false;
    // While a macro runs the click still changes the option; only the recording is left out.
    EXPECT_TRUE(state->options.showPrompts);
    EXPECT_EQ(RecordedText().find("MEAS_PROMPTS"), std::string::npos) << RecordedText();
}

TEST_F(MeasDialogs, ArmingAToolShowsTheCreationPromptWhileThePromptsAreOn)
{
    state->options.showPrompts = true;
    SelectTool(*task, kKindRect);
    HWND prompt = PromptWindow(*task);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(captionOf(prompt), "矩形を作成中");
    // Disarming the tool closes its prompt too, so the second half starts without one, and the
    // null handle below is due to the option.
    ResetTool(*task);
    EXPECT_EQ(PromptWindow(*task), nullptr);

    state->options.showPrompts = false;
    SelectTool(*task, kKindRect);
    EXPECT_EQ(PromptWindow(*task), nullptr);
    ResetTool(*task);
}

TEST_F(MeasDialogs, TheCloseBoxClosesTheCreationPromptButNotTheLoadingPrompt)
{
    ShowLoadingPrompt(*task, kKindPoint, "P", 0, 1);
    HWND loading = PromptWindow(*task);
    ASSERT_NE(loading, nullptr);
    SendMessage(loading, WM_CLOSE, 0, 0);
    // The loading prompt ignores the close box, as a load is still waiting for the user; it goes
    // away through ClosePrompt.
    EXPECT_TRUE(IsWindow(loading));
    EXPECT_EQ(PromptWindow(*task), loading);
    ClosePrompt(*task);

    ShowCreationPrompt(*task, kKindPoint);
    HWND creating = PromptWindow(*task);
    ASSERT_NE(creating, nullptr);
    SendMessage(creating, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(creating));
    EXPECT_EQ(PromptWindow(*task), nullptr);
}

TEST_F(MeasDialogs, ThePromptOpensWhereItWasLastClosed)
{
    ShowCreationPrompt(*task, kKindPoint);
    HWND prompt = PromptWindow(*task);
    ASSERT_NE(prompt, nullptr);
    // Only the position is set. The zero width and height are ignored because of SWP_NOSIZE.
    SetWindowPos(prompt, nullptr, 123, 234, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ClosePrompt(*task);
    // The place is shared by both sorts of prompt: closed as a creation prompt at (123, 234), it
    // opens there as a loading prompt.
    ShowLoadingPrompt(*task, kKindPoint, "P", 0, 1);
    RECT r {};
    GetWindowRect(PromptWindow(*task), &r);
    EXPECT_EQ(r.left, 123);
    EXPECT_EQ(r.top, 234);
}

TEST_F(MeasDialogs, SkipPassesOverTheStoredFeatureAndCancelEndsTheLoad)
{
    // Builds a stored feature. The points are a flat list of x and y in turn, so the line's four
    // numbers are two points and the rectangle's six are three.
    auto stored = [](int type, const std::string& name, std::vector<int> points) {
        FeatureTemplate t;
        t.type = type;
        t.name = name;
        t.points = std::move(points);
        return t;
    };
    state->templates = {stored(kKindPoint, "A", {10, 10}), stored(kKindLine, "B", {0, 0, 9, 9}),
        stored(kKindRect, "C", {0, 0, 9, 0, 9, 9})};
    state->templateCount = 3;
    StartTemplates(*task, true);
    // The load advances while messages are handled, so the state is waited for. Both conditions
    // are needed, since the window is used right away.
    ASSERT_TRUE(pumpUntil([&] { return state->currentTemplate == 0 && PromptWindow(*task) != nullptr; }));
    HWND prompt = PromptWindow(*task);
    EXPECT_EQ(captionOf(prompt), "ポイントをロード中(#1 / 3)");
    EXPECT_EQ(textOf(prompt, kTitle), "ポイント 'A'");

    command(prompt, kSkip);
    ASSERT_TRUE(pumpUntil([&] { return state->currentTemplate == 1; }));
    EXPECT_EQ(PromptWindow(*task), prompt) << "updated in place";
    EXPECT_EQ(captionOf(prompt), "直線をロード中(#2 / 3)");

    command(prompt, IDCANCEL);
    // Cancel ends the whole load, not just the current feature: the mode is back to 0, nothing is
    // pending and the prompt is destroyed, although the third feature was not reached.
    EXPECT_EQ(state->recreationMode, 0);
    EXPECT_TRUE(TemplatesIdle(*task));
    EXPECT_EQ(PromptWindow(*task), nullptr);
    EXPECT_FALSE(IsWindow(prompt));
    // Neither the skipped feature nor the cancelled one may leave anything in the document.
    EXPECT_EQ(document().Count(), 0);
}

// What the prompt's check box records replays in a macro run headless.
TEST(MeasPromptMacro, TheRecordedPromptsStatementReplays)
{
    // The prompts are switched on first, so the second statement, of the form the check box
    // records, makes a real change. Its result is the one shown as r.
    const batch_run::Outcome o = batch_run::runMacro("Prompts",
        "Sub Prompts()\r\n Dim r As Long, n As Integer, doc As Long\r\n doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
        " r = VtMeasAttr(MEAS_PROMPTS, 1)\r\n r = VtMeasAttr(MEAS_PROMPTS, 0): Show \"r\", r\r\n"
        " n = -1: r = VtMeasGet(1042, 0, n): Show \"n\", n\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("r 0\n"), std::string::npos) << o.out << o.err;
    // n starts at -1, so a 0 in the output shows that the query did write to it.
    EXPECT_NE(o.out.find("n 0\n"), std::string::npos) << o.out << o.err;
}

} // namespace
} // namespace meastest
