// The VtMeas commands that make features through the mouse tools' rules
// (the fit points and lines the collecting tools gather, the derived
// features of existing ones, the deletions), from BASIC macros run
// headless; and VtMeasGetHit waiting for the user in the program.
#include "batch_run.h"
#include "macro_cases.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "meastools.h"

#include <ksovr50.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace {

const std::string kPrelude = " Dim r As Long, n As Integer, i As Long, h As Long, doc As Long\r\n"
                             " Dim pts(0 To 4095) As Long, v(0 To 15) As Single, t As String\r\n"
                             " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n";

std::string pair(int a, int b, int c, int d)
{
    return " pts(0) = " + std::to_string(a) + ": pts(1) = " + std::to_string(b) + ": pts(2) = " + std::to_string(c)
        + ": pts(3) = " + std::to_string(d) + "\r\n";
}

const std::string kCount = " n = -1: h = VtMeasGet(1, 0, n): Show \"count\", n\r\n";
const std::string kLine = pair(10, 20, 110, 20) + " r = VtMeasAdd(4, 2, pts(0))\r\n";
const std::string kPoint = " pts(0) = 5: pts(1) = 6: r = VtMeasAdd(20, 1, pts(0))\r\n";

struct Row {
    const char* name;
    std::string lines;
    const char* out;
    const char* err;
};

template<size_t N> void expectRows(const Row (&rows)[N])
{
    std::vector<macro_cases::Case> cases;
    for (const Row& row : rows)
        cases.push_back({row.name, row.lines, 0, row.out, row.err});
    macro_cases::expectCases(cases, macro_cases::kShowHelpers, kPrelude);
}

TEST(MeasurementCommandsOnTheOverlay, CollectedPointsAndLinesMakeTheirFeature)
{
    const Row rows[] = {
        // A best-fit line of two points: its fit points come first, the
        // line's index is the answer and the fit-point limit follows.
        {"AddBestFitLineOfTwoPoints",
            pair(0, 0, 10, 10) + " Show \"r\", VtMeasAdd(23, 2, pts(0))\r\n" + kCount
                + " h = VtMeasGet(1045, 0, n): Show \"limit\", n\r\n",
            "r 2\ncount 3\nlimit 2\n", ""},
        // Three fit points make the circle: the points, then the circle.
        {"AddBestFitCircleOfThreePoints",
            pair(0, 10, 10, 0) + " pts(4) = 20: pts(5) = 10: Show \"r\", VtMeasAdd(24, 3, pts(0))\r\n" + kCount
                + " h = VtMeasGet(106, 3, n): Show \"kind\", n\r\n h = VtMeasGet(1046, 0, n): Show \"limit\", n\r\n",
            "r 3\ncount 4\nkind 24\nlimit 3\n", ""},
        {"AddBestFitArcOfFourPoints",
            pair(0, 10, 10, 0) + " pts(4) = 20: pts(5) = 10: pts(6) = 10: pts(7) = 20\r\n"
                + " Show \"r\", VtMeasAdd(25, 4, pts(0))\r\n" + kCount
                + " h = VtMeasGet(106, 4, n): Show \"kind\", n\r\n",
            "r 4\ncount 5\nkind 25\n", ""},
        // The angle of two new lines: p0 -> p1 and p1 -> p2 (three points)
        // or p2 -> p3 (four); the lines are features of their own.
        {"AngleOfTwoNewLines",
            pair(0, 0, 10, 0) + " pts(4) = 10: pts(5) = 10: Show \"r\", VtMeasAdd(27, 3, pts(0))\r\n" + kCount
                + " h = VtMeasGet(106, 2, n): Show \"kind\", n\r\n",
            "r 2\ncount 3\nkind 6\n", ""},
        {"AngleOfTwoNewLinesOfFourPoints",
            pair(0, 0, 10, 0) + " pts(4) = 20: pts(5) = 20: pts(6) = 20: pts(7) = 40\r\n"
                + " Show \"r\", VtMeasAdd(27, 4, pts(0))\r\n" + kCount
                + " h = VtMeasGet(106, 0, n): Show \"kind\", n\r\n",
            "r 2\ncount 3\nkind 4\n", ""},
        // The tool is dropped after the command: a second fit starts anew.
        {"TwoFitsInARow",
            pair(0, 0, 10, 10) + " r = VtMeasAdd(23, 2, pts(0))\r\n" + pair(0, 50, 30, 50)
                + " Show \"r\", VtMeasAdd(23, 2, pts(0))\r\n" + kCount,
            "r 5\ncount 6\n", ""},
    };
    expectRows(rows);
}

TEST(MeasurementCommandsOnTheOverlay, ExistingFeaturesMakeTheDerivedOne)
{
    const std::string lowLine = pair(0, 50, 100, 50) + " r = VtMeasAdd(4, 2, pts(0))\r\n";
    const std::string sources = " pts(0) = 0: pts(2) = 1: ";
    const Row rows[] = {
        {"DistanceOfALineAndAPoint", kLine + kPoint + sources + "Show \"r\", VtMeasAdd(26, 2, pts(0))\r\n" + kCount,
            "r 2\ncount 3\n", ""},
        // VtMeasAdd's kind is not the tool's code here: VtMeasAdd(6)
        // measures two existing lines (type 11, whose tool
        // code is 27), while VtMeasTool(6) arms the tool of two new lines.
        {"AngleOfTwoExistingLines",
            kLine + pair(10, 20, 110, 120) + " r = VtMeasAdd(4, 2, pts(0))\r\n" + sources
                + "Show \"r\", VtMeasAdd(6, 2, pts(0))\r\n h = VtMeasGet(106, 2, n): Show \"kind\", n\r\n" + kCount,
            "r 2\nkind 27\ncount 3\n", ""},
        {"VerticalThicknessOfTwoLines",
            kLine + lowLine + sources
                + "Show \"r\", VtMeasAdd(29, 2, pts(0))\r\n h = VtMeasGet(106, 2, n): Show \"kind\", n\r\n",
            "r 2\nkind 29\n", ""},
        {"HorizontalThicknessOfTwoLines",
            pair(20, 0, 20, 100) + " r = VtMeasAdd(4, 2, pts(0))\r\n" + pair(60, 0, 60, 100)
                + " r = VtMeasAdd(4, 2, pts(0))\r\n" + sources
                + "Show \"r\", VtMeasAdd(28, 2, pts(0))\r\n h = VtMeasGet(106, 2, n): Show \"kind\", n\r\n",
            "r 2\nkind 28\n", ""},
        {"CurvedThicknessOfTwoLines",
            kLine + lowLine + sources
                + "Show \"r\", VtMeasAdd(30, 2, pts(0))\r\n h = VtMeasGet(106, 2, n): Show \"kind\", n\r\n",
            "r 2\nkind 30\n", ""},
        // The sources in the other order: the answer is still the new one.
        {"DistanceOfAPointAndALine",
            kLine + kPoint + " pts(0) = 1: pts(2) = 0: Show \"r\", VtMeasAdd(26, 2, pts(0))\r\n" + kCount,
            "r 2\ncount 3\n", ""},
    };
    expectRows(rows);
}

TEST(MeasurementCommandsOnTheOverlay, DeletionsGoThroughTheOverlay)
{
    const Row rows[] = {
        {"DeleteAll", kLine + kPoint + " Show \"r\", VtMeasDelete(-1)\r\n" + kCount, "r 0\ncount 0\n", ""},
        {"DeleteTheSelectedOne",
            kLine + kPoint + " Show \"tag\", VtMeasTag(1, 1)\r\n h = VtMeasGet(204, 0, n): Show \"selected\", n\r\n"
                + " Show \"r\", VtMeasDelete(-2)\r\n" + kCount,
            "tag 0\nselected 1\nr 0\ncount 1\n", ""},
        // The index VtMeasAdd answered is the one VtMeasDelete takes: the
        // rectangle goes, the line and the point stay.
        {"DeleteTheIndexAddAnswered",
            kLine + kPoint + pair(20, 20, 30, 30) + " i = VtMeasAdd(21, 2, pts(0))\r\n Show \"r\", VtMeasDelete(i)\r\n"
                + kCount
                + " h = VtMeasGet(106, 0, n): Show \"first\", n\r\n h = VtMeasGet(106, 1, n): Show \"second\", n\r\n",
            "r 0\ncount 2\nfirst 4\nsecond 20\n", ""},
        // Ten thousand features go at once; the image takes new ones after.
        {"DeleteTenThousand",
            " For i = 0 To 9999: pts(0) = i Mod 200: pts(1) = i \\ 200: r = VtMeasAdd(20, 1, pts(0)): Next i\r\n"
            " Show \"r\", VtMeasDelete(-1)\r\n"
                + kCount + kPoint + " Show \"new\", r\r\n",
            "r 0\ncount 0\nnew 0\n", ""},
        // The measurement table's rows go with their feature.
        {"RowsGoWithTheirFeature",
            kLine
                + " r = VtMeasAddMeasure(0, 3, 100, 1, 2)\r\n r = VtMeasDelete(0)\r\n"
                  " n = -1: r = VtMeasGet(202, 0, n): Show \"rows\", n\r\n",
            "rows 0\n", ""},
    };
    expectRows(rows);
}

// ---- VtMeasGetHit in the program: the dialog over the main window, the wait ----

class HitInProgram : public ToolInProgram {
protected:
    HitInProgram()
        : ToolInProgram("Vtmsur32")
    {
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("Measurements")); }
    void TearDown() override
    {
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeTool();
    }

    void openImage()
    {
        const CORIMG image = CorImgCreateEx(200, 200, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        images.push_back(image);
        ASSERT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
    }

    LONG command(UINT number, std::vector<LONG_PTR> values, int textAt = -1, const char* text = nullptr,
        LONG bufferSize = 0, int bufferAt = -1)
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = number;
        for (LONG_PTR v : values)
            r.values[r.argCount++] = v;
        if (textAt >= 0) {
            r.values[textAt] = reinterpret_cast<LONG_PTR>(text);
            r.flags[textAt] = MACRO_ARG_IN_TEXT;
            r.sizes[textAt] = -1;
        }
        if (bufferAt >= 0) {
            r.flags[bufferAt] = MACRO_ARG_IN;
            r.sizes[bufferAt] = bufferSize;
        }
        const auto exec = tool<MacroExecFunctionProc>("MacroExecFunction");
        ProgressCallback progress = nullptr;
        return exec ? exec(frame, static_cast<int>(number), &r, &progress) : -99;
    }

    std::vector<CORIMG> images;
};

// What the pick dialog showed when the timer found it.
struct SeenDialog {
    bool found = false;
    std::string prompt;
    std::string button;
    bool overMain = false;
};
SeenDialog g_seen;
HWND g_main = nullptr;

void CALLBACK cancelThePick(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND dialog = FindWindow(nullptr, "図形を選択");
    if (!dialog)
        return;
    KillTimer(nullptr, id);
    g_seen.found = true;
    char text[256] = {};
    GetDlgItemText(dialog, 2017, text, sizeof text);
    g_seen.prompt = text;
    GetDlgItemText(dialog, IDCANCEL, text, sizeof text);
    g_seen.button = text;
    g_seen.overMain = GetParent(dialog) == g_main || GetWindow(dialog, GW_OWNER) == g_main;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

bool g_guardFired = false;

// Ends every wait should the dialog never come.
void CALLBACK endAllWaits(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_guardFired = true;
    SendMessage(g_main, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
}

// Closes every image while the pick is asked for, then cancels it.
void CALLBACK closeTheImagesAndCancel(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND dialog = FindWindow(nullptr, "図形を選択");
    if (!dialog)
        return;
    KillTimer(nullptr, id);
    g_seen.found = true;
    const int32_t prompt = programSettings().prfPromptClose;
    programSettings().prfPromptClose = 0;
    CloseAllImages();
    programSettings().prfPromptClose = prompt;
    if (const HWND still = FindWindow(nullptr, "図形を選択"))
        SendMessage(still, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST_F(HitInProgram, ThePickDialogWaitsAndItsCancelAnswersMinus12)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    int32_t line[4] = {10, 20, 110, 20};
    ASSERT_EQ(command(14190, {4, 2, reinterpret_cast<LONG_PTR>(line)}, -1, nullptr, sizeof line, 2), 0);
    g_seen = {};
    g_main = frame;
    const UINT_PTR cancel = SetTimer(nullptr, 0, 50, &cancelThePick);
    const UINT_PTR guard = SetTimer(nullptr, 0, 10000, &endAllWaits);
    const LONG answer = command(14220, {4, 0}, 1, "線をクリック");
    KillTimer(nullptr, cancel);
    KillTimer(nullptr, guard);
    EXPECT_EQ(answer, -12);
    EXPECT_TRUE(g_seen.found) << "no window 図形を選択 while the command waited";
    EXPECT_EQ(g_seen.prompt, "線をクリック");
    EXPECT_EQ(g_seen.button, "取り消し");
    EXPECT_TRUE(g_seen.overMain);
    EXPECT_EQ(FindWindow(nullptr, "図形を選択"), nullptr) << "the dialog outlives the command";
    // The checks come before the wait: a kind without a feature, -1.
    EXPECT_EQ(command(14220, {21, 0}, 1, "x"), -10);
    EXPECT_EQ(command(14220, {-1, 0}, 1, "x"), -7);
}

// Clicks the middle of the line (60, 20) in the active image window, then
// cancels the pick should the dialog still be up.
void CALLBACK clickTheLine(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND dialog = FindWindow(nullptr, "図形を選択");
    if (!dialog)
        return;
    KillTimer(nullptr, id);
    g_seen.found = true;
    const HWND view = reinterpret_cast<HWND>(SendMessage(g_main, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
    POINT at {60, 20};
    ImageWindowPointConvert(view, &at, 1, TRUE, 0);
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    if (const HWND still = FindWindow(nullptr, "図形を選択")) {
        g_seen.overMain = true; // the click did not answer
        SendMessage(still, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

TEST_F(HitInProgram, TheCancelEndsTheWaitAlsoWhenTheImageClosedMeanwhile)
{
    // The last image's closing takes the tool's state, and with it the
    // wait id it kept: the dialog's cancel still ends the wait.
    ASSERT_NO_FATAL_FAILURE(openImage());
    int32_t line[4] = {10, 20, 110, 20};
    ASSERT_EQ(command(14190, {4, 2, reinterpret_cast<LONG_PTR>(line)}, -1, nullptr, sizeof line, 2), 0);
    g_seen = {};
    g_main = frame;
    g_guardFired = false;
    const UINT_PTR close = SetTimer(nullptr, 0, 50, &closeTheImagesAndCancel);
    const UINT_PTR guard = SetTimer(nullptr, 0, 5000, &endAllWaits);
    const LONG answer = command(14220, {100, 0}, 1, "線をクリック");
    KillTimer(nullptr, close);
    KillTimer(nullptr, guard);
    images.clear();
    EXPECT_TRUE(g_seen.found);
    EXPECT_FALSE(g_guardFired) << "the cancel left the wait running";
    EXPECT_EQ(answer, -12);
    EXPECT_EQ(FindWindow(nullptr, "図形を選択"), nullptr);
}

TEST_F(HitInProgram, AClickOnAFeatureOfTheKindAnswersItsIndex)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    int32_t point[2] = {150, 150};
    int32_t line[4] = {10, 20, 110, 20};
    ASSERT_EQ(command(14190, {20, 1, reinterpret_cast<LONG_PTR>(point)}, -1, nullptr, sizeof point, 2), 0);
    ASSERT_EQ(command(14190, {4, 2, reinterpret_cast<LONG_PTR>(line)}, -1, nullptr, sizeof line, 2), 1);
    struct Pick {
        int kind;
        LONG answer;
    };
    // Any kind (100) and the line's own (4) take the click; the point's
    // kind (20) leaves the wait running until the cancel.
    for (const Pick& p : {Pick {100, 1}, Pick {4, 1}, Pick {20, -12}}) {
        SCOPED_TRACE(p.kind);
        // A pick leaves its feature selected, as the arrow's click does:
        // nothing is selected before the next one.
        ASSERT_EQ(command(14120, {-1, 0}), 0);
        g_seen = {};
        g_main = frame;
        const UINT_PTR click = SetTimer(nullptr, 0, 50, &clickTheLine);
        const UINT_PTR guard = SetTimer(nullptr, 0, 10000, &endAllWaits);
        const LONG answer = command(14220, {p.kind, 0}, 1, "線をクリック");
        KillTimer(nullptr, click);
        KillTimer(nullptr, guard);
        ASSERT_TRUE(g_seen.found);
        EXPECT_EQ(answer, p.answer);
        EXPECT_EQ(FindWindow(nullptr, "図形を選択"), nullptr);
    }
}

TEST_F(HitInProgram, CommandsRecordNothing)
{
    // What a command does through the tools is the macro's own statement:
    // the tools record nothing while it runs.
    ASSERT_NO_FATAL_FAILURE(openImage());
    int32_t line[4] = {10, 20, 110, 20};
    EXPECT_EQ(command(14190, {4, 2, reinterpret_cast<LONG_PTR>(line)}, -1, nullptr, sizeof line, 2), 0);
    EXPECT_EQ(command(14130, {4}), 0);
    EXPECT_EQ(command(14130, {100}), 0);
    EXPECT_EQ(command(14120, {0, 1}), 0);
    EXPECT_EQ(command(14120, {-1, 0}), 0);
    EXPECT_EQ(command(14130, {-1}), 0);
    EXPECT_EQ(command(14100, {0}), 0);
    EXPECT_EQ(RecordedText(), "");
}

// ---- The answer of the pick, through the tool built into this test ----

class HitAnswered : public HitInProgram {
protected:
    void SetUp() override
    {
        HitInProgram::SetUp();
        vtmsur::tool().dropTask();
        vtmsur::tool().Enter(frame, nullptr);
    }
    void TearDown() override
    {
        vtmsur::tool().dropTask();
        HitInProgram::TearDown();
    }

    LONG own(UINT number, std::vector<LONG_PTR> values, const char* text = nullptr, void* buffer = nullptr,
        LONG bufferSize = 0)
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = number;
        for (LONG_PTR v : values)
            r.values[r.argCount++] = v;
        if (text) {
            r.values[1] = reinterpret_cast<LONG_PTR>(text);
            r.flags[1] = MACRO_ARG_IN_TEXT;
            r.sizes[1] = -1;
            r.argCount = std::max<SHORT>(r.argCount, 2);
        }
        if (buffer) {
            r.values[2] = reinterpret_cast<LONG_PTR>(buffer);
            r.flags[2] = MACRO_ARG_IN;
            r.sizes[2] = bufferSize;
            r.argCount = std::max<SHORT>(r.argCount, 3);
        }
        ProgressCallback progress = nullptr;
        return MacroExecFunction(frame, static_cast<int>(number), &r, &progress);
    }
};

// The answers the timer gives while the dialog is up, in turn; whether the
// wait still ran after each.
std::vector<int> g_answers;
std::vector<bool> g_stillUp;

void CALLBACK answerThePick(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!FindWindow(nullptr, "図形を選択"))
        return;
    KillTimer(nullptr, id);
    vtmsur::MeasurementTask* t = vtmsur::tool().task(false);
    if (!t)
        return;
    for (const int index : g_answers) {
        if (index == -100)
            vtmsur::CancelHit(*t);
        else
            vtmsur::AnswerHit(*t, index);
        const vtmsur::ToolState* state = t->state(false);
        g_stillUp.push_back(state && state->waitId != 0);
    }
}

TEST_F(HitAnswered, OnlyAFeatureOfTheKindAskedForEndsTheWait)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    int32_t point[2] = {150, 150};
    int32_t line[4] = {10, 20, 110, 20};
    ASSERT_EQ(own(14190, {20, 1}, nullptr, point, sizeof point), 0);
    ASSERT_EQ(own(14190, {4, 2}, nullptr, line, sizeof line), 1);
    struct Pick {
        const char* name;
        int kind;
        std::vector<int> answers; // -100: the dialog's cancel
        LONG result;
        std::vector<bool> stillUp;
    };
    const Pick picks[] = {
        {"AnyKind", 100, {0}, 0, {false}},
        {"TheLine", 4, {1}, 1, {false}},
        // The point is not a line, nor is a feature the image has not:
        // the wait goes on until the line is answered.
        {"NotTheLineThenTheLine", 4, {0, 7, -1, 1}, 1, {true, true, true, false}},
        {"NotThePointThenCancel", 20, {1, -100}, -12, {true, false}},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.name);
        g_answers = p.answers;
        g_stillUp.clear();
        g_main = frame;
        g_guardFired = false;
        const UINT_PTR answer = SetTimer(nullptr, 0, 50, &answerThePick);
        const UINT_PTR guard = SetTimer(nullptr, 0, 5000, &endAllWaits);
        const LONG result = own(14220, {p.kind, 0}, "線をクリック");
        KillTimer(nullptr, answer);
        KillTimer(nullptr, guard);
        EXPECT_FALSE(g_guardFired);
        EXPECT_EQ(result, p.result);
        EXPECT_EQ(g_stillUp, p.stillUp);
        EXPECT_EQ(FindWindow(nullptr, "図形を選択"), nullptr);
    }
    // No pick is asked for: an answer and a cancel change nothing.
    vtmsur::AnswerHit(*vtmsur::tool().task(false), 1);
    vtmsur::CancelHit(*vtmsur::tool().task(false));
    vtmsur::ReleaseMacroWait(*vtmsur::tool().task(false));
    EXPECT_EQ(own(14140, {1, 0}, nullptr), -7) << "VtMeasGet without its output still answers";
}

using OwnTool = HitAnswered;

TEST_F(OwnTool, ToolCodesArmTheToolsOfTheirTypes)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ASSERT_EQ(own(14130, {4}), 0);
    const vtmsur::ToolState* s = vtmsur::tool().task(false)->state(false);
    ASSERT_NE(s, nullptr);
    struct Code {
        int code;
        int type; // -1 none
        bool arrow;
    };
    // 6 arms the angle of two new lines (type 10); the codes of the
    // point, the circle, the arc and the perpendicular; the arrow; none.
    const Code codes[] = {{6, 10, false}, {20, 0, false}, {22, 3, false}, {25, 12, false}, {31, 18, false},
        {100, -1, true}, {-1, -1, false}};
    for (const Code& c : codes) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(own(14130, {-1}), 0);
        ASSERT_EQ(own(14130, {c.code}), 0);
        s = vtmsur::tool().task(false)->state(false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->currentTool, c.type);
        EXPECT_EQ(s->selectionArrow, c.arrow);
    }
}

} // namespace
