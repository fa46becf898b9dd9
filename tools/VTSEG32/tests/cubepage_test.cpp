// The colour cube page in the program: picks on the image window with the
// add and subtract tools, three undo steps, the sensitivity question, the
// tools after a new class, the pick square drawn on the image window, and
// what the page records (picks that change the cube only, replayed by the
// macro commands to the same cube).  The page is shown in a sheet of its
// own (the tool's test entry); the image window's mouse arrives as the
// messages the client procedure sends the current page.
#include "seg_test_support.h"

#include "corimg.h"
#include "ui/zoom.h"
#include "vtmcall32_commands.h"
#include "vtproto/segprop.h"
#include "vtproto/toolproto.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace segcubepage {
namespace {

using segsupport::statement;

constexpr LONG kAttrCursorSize = 132, kAttrDegree = 133, kAttrThreshold = 134;
constexpr int kPickAdd = 1224, kPickMove = 1226, kPickLeave = 1227;
constexpr int kAddTool = 1062, kSubtractTool = 1063, kUndo = 1075, kNewClass = 1016, kSensitivity = 110;
constexpr UINT kEditGetValue = 1029, kEditSetValue = 1030;
constexpr WORD kEditTypingEnded = 6;

// The cell of an 8-bit colour at d divisions: q(v) = (128 + v (d - 1)) / 255.
long cellOf(unsigned r, unsigned g, unsigned b, int d)
{
    const auto q = [d](unsigned v) { return long((128 + v * unsigned(d - 1)) / 255); };
    return (q(r) * d + q(g)) * d + q(b);
}

// Four stripes two pixels wide: red, green, blue, white.
unsigned stripes(int x, int, int ch)
{
    switch (x / 2) {
    case 0:
        return ch == 0 ? 255 : 0;
    case 1:
        return ch == 1 ? 255 : 0;
    case 2:
        return ch == 2 ? 255 : 0;
    default:
        return 255;
    }
}

class CubePage : public segsupport::SegToolTest {
protected:
    void TearDown() override
    {
        closeSheet();
        SegToolTest::TearDown();
    }

    // An RGB image in a window of its own (active), its record made with
    // picks of single pixels, no grow step and no threshold.
    CORIMG openImage(int width, int height, const segsupport::Sample& colour)
    {
        const CORIMG image = segsupport::makeImage(IMC_RGB, width, height, colour);
        window = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(window, nullptr);
        EXPECT_EQ(VtSegSetAttr(kAttrDegree, 0), 0);
        EXPECT_EQ(VtSegSetAttr(kAttrThreshold, 1), 0);
        EXPECT_EQ(VtSegSetAttr(kAttrCursorSize, 1), 0);
        return image;
    }

    // The cube page in a sheet over the active image.
    HWND openSheet()
    {
        page = tool<HWND(WINAPI*)()>("SegCubeSheetOpenForTest")();
        EXPECT_NE(page, nullptr);
        return page;
    }
    // The four stripes (`width` x `height`) in a window of their own with
    // the cube page in a sheet over them; the image's record, null when
    // the page did not open.
    CSegProp* openStripesPage(int width = 8, int height = 4)
    {
        const CORIMG image = openImage(width, height, stripes);
        return openSheet() ? prop(image) : nullptr;
    }
    void closeSheet()
    {
        if (auto close = tool<int(WINAPI*)()>("SegCubeSheetCloseForTest"))
            close();
        page = nullptr;
    }

    // The client point of the active image window that shows image pixel (x, y).
    POINT windowPoint(int x, int y) const { return clientPointOf(window, x, y); }
    void command(int id, WORD code = BN_CLICKED, LPARAM lParam = 0) const
    {
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, code), lParam);
    }
    // The button released over the image window's client point `at`.
    void releaseAt(POINT at) const { SendMessage(page, kPickAdd, 0, MAKELPARAM(at.x, at.y)); }
    void pickPixel(int x, int y) const { releaseAt(windowPoint(x, y)); }
    bool undoEnabled() const { return IsWindowEnabled(GetDlgItem(page, kUndo)) != FALSE; }

    HWND window = nullptr;
    HWND page = nullptr;
};

using segsupport::cellsOf;

std::vector<uint16_t> wordsOf(const CSegProp* p, int d)
{
    return p && p->cube ? std::vector<uint16_t>(p->cube, p->cube + size_t(d) * d * d) : std::vector<uint16_t> {};
}

// Three picks after a selection, then four undos: each undo gives back
// the cells before the pick it undoes, the button is disabled after the
// third, and the fourth changes nothing.
TEST_F(CubePage, ThreePicksAreUndoneInThreeStepsAndNoFurther)
{
    const CORIMG image = openImage(8, 4, stripes);
    const LONG red[4] = {0, 0, 1, 3};
    ASSERT_EQ(VtAoiCreateBox(red), 0);
    ASSERT_EQ(VtSegSelect(1, 4), 0);
    ASSERT_NE(openSheet(), nullptr);
    CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    const std::vector<uint16_t> before = wordsOf(p, 24);
    ASSERT_EQ(cellsOf(p, 24, 0), (std::vector<long> {cellOf(255, 0, 0, 24)}));
    EXPECT_FALSE(undoEnabled());

    command(kAddTool);
    ASSERT_EQ(p->activeTool, kAddTool);
    std::vector<std::vector<uint16_t>> states {before};
    const int columns[3] = {2, 4, 6}; // green, blue, white
    for (int x : columns) {
        pickPixel(x, 1);
        states.push_back(wordsOf(p, 24));
        EXPECT_TRUE(undoEnabled());
    }
    EXPECT_EQ(cellsOf(p, 24, 0),
        (std::vector<long> {
            cellOf(0, 0, 255, 24), cellOf(0, 255, 0, 24), cellOf(255, 0, 0, 24), cellOf(255, 255, 255, 24)}));
    EXPECT_EQ(p->cubeHistoryDepth, 3);
    for (int undo = 1; undo <= 4; ++undo) {
        SCOPED_TRACE(undo);
        command(kUndo);
        EXPECT_EQ(wordsOf(p, 24), states[size_t(std::max(3 - undo, 0))]);
        EXPECT_EQ(undoEnabled(), undo < 3);
    }
    EXPECT_EQ(wordsOf(p, 24), before) << "the cube as before the first pick";
}

// A new class while the subtract tool is armed: the new class has nothing
// to subtract, the add tool is armed instead; its history starts empty.
TEST_F(CubePage, ANewClassArmsTheAddToolInPlaceOfSubtract)
{
    CSegProp* p = openStripesPage();
    ASSERT_NE(p, nullptr);
    command(kAddTool);
    pickPixel(0, 0);
    ASSERT_EQ(p->cubeHistoryDepth, 1);
    command(kSubtractTool);
    ASSERT_EQ(p->activeTool, kSubtractTool);
    ASSERT_EQ(p->pickMode, 2);
    command(kNewClass);
    EXPECT_EQ(p->classCount, 2);
    EXPECT_EQ(p->currentClass, 1);
    EXPECT_EQ(p->activeTool, kAddTool);
    EXPECT_EQ(p->pickMode, 1);
    EXPECT_EQ(p->cubeHistoryDepth, 0);
    EXPECT_FALSE(undoEnabled());
    pickPixel(2, 0);
    EXPECT_EQ(cellsOf(p, 24, 1), (std::vector<long> {cellOf(0, 255, 0, 24)})) << "added to the new class";
    EXPECT_EQ(cellsOf(p, 24, 0), (std::vector<long> {cellOf(255, 0, 0, 24)}));
}

// Another sensitivity typed into the edit: with a cube the user is asked
// (string 62 captioned 61); No keeps the cube and shows the old value,
// Yes clears the class and frees the cube.  Without a cube nothing is asked.
TEST_F(CubePage, AnotherSensitivityAsksBeforeTheCubeGoes)
{
    struct Case {
        const char* what;
        bool pickFirst;
        int answer;
        int sensitivity; // afterwards
        bool cubeKept, asked;
    };
    const Case cases[] = {
        {"No keeps the cube", true, IDNO, 4, true, true},
        {"Yes frees the cube", true, IDYES, 2, false, true},
        {"without a cube the value is taken", false, 0, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSegProp* p = openStripesPage();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->sensitivity, 4);
        if (c.pickFirst) {
            command(kAddTool);
            pickPixel(0, 0);
            ASSERT_NE(p->cube, nullptr);
        }
        const std::vector<uint16_t> cube = wordsOf(p, 24);
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox&) { return c.answer; });
        double typed = 2.0;
        HWND edit = GetDlgItem(page, kSensitivity);
        ASSERT_NE(edit, nullptr);
        SendMessage(edit, kEditSetValue, 0, reinterpret_cast<LPARAM>(&typed));
        command(kSensitivity, kEditTypingEnded, reinterpret_cast<LPARAM>(edit));
        vtsys::harness::setMessageBoxResponder(nullptr);

        const auto& shown = vtsys::harness::shownMessageBoxes();
        ASSERT_EQ(shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(shown[0].caption, "色の抽出をリセットします");
            EXPECT_EQ(shown[0].text, "色の抽出をリセットします\n継続しますか?");
            EXPECT_EQ(shown[0].type & MB_YESNO, UINT(MB_YESNO));
            EXPECT_EQ(shown[0].type & MB_ICONWARNING, UINT(MB_ICONWARNING));
        }
        EXPECT_EQ(p->sensitivity, c.sensitivity);
        double showing = 0.0;
        SendMessage(edit, kEditGetValue, 0, reinterpret_cast<LPARAM>(&showing));
        EXPECT_EQ(showing, double(c.sensitivity)) << "the edit shows the sensitivity in use";
        if (c.cubeKept) {
            EXPECT_EQ(wordsOf(p, 24), cube);
        } else {
            EXPECT_EQ(p->cube, nullptr);
            EXPECT_EQ(p->cubeHistory, nullptr);
            EXPECT_EQ(p->cubeHistoryDepth, 0);
        }
        closeSheet();
        closeImagesUnsaved();
    }
}

// Only picks that change the cube are recorded: a recording then holds no
// steps that do nothing.  Adding a colour again, or subtracting one the
// class does not hold, records nothing and pushes no undo step.
TEST_F(CubePage, OnlyPicksThatChangeTheCubeAreRecorded)
{
    CSegProp* p = openStripesPage();
    ASSERT_NE(p, nullptr);
    struct Step {
        const char* what;
        int tool; // armed before the pick (0: as it is)
        int x, y;
        const char* recorded; // null: nothing
        int depth;
    };
    const Step steps[] = {
        {"red added", kAddTool, 1, 2, "VtSegSelectArea (SEG_SELADD, 4, 1, 2, 1)", 1},
        {"red again", 0, 0, 3, nullptr, 1},
        {"green not held", kSubtractTool, 3, 0, nullptr, 1},
        {"red subtracted", 0, 0, 1, "VtSegSelectArea (SEG_SELSUBTRACT, 4, 0, 1, 1)", 2},
        {"red subtracted again", 0, 1, 1, nullptr, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.tool)
            command(s.tool);
        ResetStatementBuffer();
        pickPixel(s.x, s.y);
        if (s.recorded)
            EXPECT_EQ(RecordedText(), statement(s.recorded) + statement("VtSegPreview(CURRENT_C_T)"));
        else
            EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(p->cubeHistoryDepth, s.depth);
    }
}

// A release outside the image window's client area, or over the sheet
// lying on the image window, picks nothing; the same point free of the
// sheet picks.  Without an armed tool nothing is picked either.
TEST_F(CubePage, PicksOutsideTheImageWindowOrOverTheSheetDoNothing)
{
    CSegProp* p = openStripesPage();
    ASSERT_NE(p, nullptr);
    const HWND sheet = GetParent(page);
    ASSERT_NE(sheet, nullptr);
    RECT client {};
    GetClientRect(window, &client);
    const POINT inside = windowPoint(0, 0);

    ResetStatementBuffer();
    releaseAt(inside);
    EXPECT_EQ(p->cube, nullptr) << "no tool armed";
    command(kAddTool);
    for (POINT outside : {POINT {client.right + 5, inside.y}, POINT {inside.x, -3}, POINT {-1, inside.y}}) {
        releaseAt(outside);
        EXPECT_TRUE(cellsOf(p, 24, 0).empty());
    }
    // The sheet moved over the pixel.
    POINT screen = inside;
    ClientToScreen(window, &screen);
    SetWindowPos(sheet, nullptr, screen.x - 10, screen.y - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    releaseAt(inside);
    EXPECT_TRUE(cellsOf(p, 24, 0).empty()) << "over the sheet";
    EXPECT_EQ(RecordedText(), "");
    // And away from it.
    RECT r {};
    GetWindowRect(sheet, &r);
    SetWindowPos(sheet, nullptr, screen.x + 20, screen.y + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    releaseAt(inside);
    EXPECT_EQ(cellsOf(p, 24, 0), (std::vector<long> {cellOf(255, 0, 0, 24)}));
}

// The pick square over the image window follows the window's zoom: half
// width h = z (size / 2) + z / 2 (a reduction -z: (size - 1) / z), drawn
// from (x - h, y - h) to (x + h - 1, y + h - 1) when h is at least 2.  At
// the image's corner at zoom 2 a 7 x 7 pick square is 14 window pixels a
// side; a 1 x 1 square at 1:1 draws nothing but still picks.
TEST_F(CubePage, ThePickSquareFollowsTheZoomAtTheImageCorner)
{
    CSegProp* p = openStripesPage(64, 48);
    ASSERT_NE(p, nullptr);
    auto square = tool<int(WINAPI*)(LONG*)>("SegCubePickSquareForTest");
    ASSERT_NE(square, nullptr);
    struct Case {
        int zoom, size, half; // half 0: no square
    };
    const Case cases[] = {{1, 1, 0}, {1, 3, 0}, {1, 5, 2}, {1, 7, 3}, {2, 7, 7}, {2, 1, 0}, {4, 5, 10}, {-2, 7, 3},
        {-4, 5, 0}, {-2, 5, 2}, {-10, 7, 0}};
    command(kAddTool);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " size " + std::to_string(c.size));
        SetZoomFactor(window, c.zoom);
        ASSERT_EQ(VtSegSetAttr(kAttrCursorSize, c.size), 0);
        const POINT at = windowPoint(0, 0);
        SendMessage(page, kPickMove, 0, MAKELPARAM(at.x, at.y));
        LONG r[4] = {};
        ASSERT_EQ(square(r), c.half ? 1 : 0);
        if (c.half) {
            EXPECT_EQ(r[0], at.x - c.half);
            EXPECT_EQ(r[1], at.y - c.half);
            EXPECT_EQ(r[2], at.x + c.half);
            EXPECT_EQ(r[3], at.y + c.half);
        }
        SendMessage(page, kPickLeave, 0, 0);
        EXPECT_EQ(square(r), 0) << "the pointer left the client area";
    }
    // 1 x 1 at 1:1: no square, and the pick takes the corner pixel.
    SetZoomFactor(window, 1);
    ASSERT_EQ(VtSegSetAttr(kAttrCursorSize, 1), 0);
    pickPixel(0, 0);
    EXPECT_EQ(cellsOf(p, 24, 0), (std::vector<long> {cellOf(255, 0, 0, 24)}));
    // A 7 x 7 square at the corner takes the pixels inside the image only:
    // columns 0 to 3 (red, green), no black from outside.
    ASSERT_EQ(VtSegSetAttr(kAttrCursorSize, 7), 0);
    pickPixel(0, 0);
    EXPECT_EQ(cellsOf(p, 24, 0), (std::vector<long> {cellOf(0, 255, 0, 24), cellOf(255, 0, 0, 24)}));
}

// The statements the page records, run again as macro commands on an
// image of the same colours, give the same cube.
TEST_F(CubePage, RecordedPicksReplayedGiveTheSameCube)
{
    const CORIMG first = openImage(8, 4, stripes);
    ASSERT_NE(openSheet(), nullptr);
    ResetStatementBuffer();
    command(kAddTool);
    ASSERT_EQ(VtSegSetAttr(kAttrCursorSize, 3), 0);
    pickPixel(1, 1); // red and green
    pickPixel(5, 2); // green, blue, white
    command(kSubtractTool);
    ASSERT_EQ(VtSegSetAttr(kAttrCursorSize, 1), 0);
    pickPixel(2, 2); // green out
    const std::vector<uint16_t> cube = wordsOf(prop(first), 24);
    ASSERT_EQ(cellsOf(prop(first), 24, 0),
        (std::vector<long> {cellOf(0, 0, 255, 24), cellOf(255, 0, 0, 24), cellOf(255, 255, 255, 24)}));
    const std::string recorded = RecordedText();
    closeSheet();

    const CORIMG second = openImage(8, 4, stripes);
    ASSERT_NE(openSheet(), nullptr);
    std::istringstream lines(recorded);
    std::string line;
    int replayed = 0;
    while (std::getline(lines, line)) {
        const std::string head = "\tret = VtSegSelectArea (";
        if (line.rfind(head, 0) != 0)
            continue;
        std::string args = line.substr(head.size());
        std::replace(args.begin(), args.end(), ',', ' ');
        std::istringstream words(args);
        std::string mode;
        LONG s = 0, x = 0, y = 0, c = 0;
        words >> mode >> s >> x >> y >> c;
        ASSERT_TRUE(mode == "SEG_SELADD" || mode == "SEG_SELSUBTRACT") << line;
        ASSERT_EQ(VtSegSelectArea(mode == "SEG_SELADD" ? 1 : 2, s, x, y, c), 0) << line;
        ++replayed;
    }
    EXPECT_EQ(replayed, 3) << recorded;
    EXPECT_EQ(wordsOf(prop(second), 24), cube);
}

// The page's other commands after a pick, each from a fresh image: what
// each records, what it does to the class and its cells, and whether the
// undo history (of the current class) survives it.  A colour image made
// from the page resets the current class afterwards.
TEST_F(CubePage, CommandsRecordTheirStatementsAndKeepOrDropTheHistory)
{
    constexpr int kReset = 1022, kColourImage = 1084, kInvert = 1085, kClassList = 1032, kGrowShrink = 112,
                  kDegree = 122, kThreshold = 126;
    struct Case {
        const char* what;
        std::function<void(HWND page)> act;
        std::string recorded;
        bool cellsKept, historyKept;
        std::function<void(const CSegProp&)> check;
    };
    const auto typeInto = [](HWND page, int id, double value, WORD code) {
        HWND edit = GetDlgItem(page, id);
        SendMessage(edit, kEditSetValue, 0, reinterpret_cast<LPARAM>(&value));
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(edit));
    };
    const Case cases[] = {
        {"reset", [](HWND page) { SendMessage(page, WM_COMMAND, kReset, 0); },
            statement("VtSegReset()") + statement("VtSegPreview(CURRENT_C_T)"), false, false,
            [](const CSegProp& p) { EXPECT_EQ(p.classes[0].invert, 0); }},
        {"colour image", [](HWND page) { SendMessage(page, WM_COMMAND, kColourImage, 0); },
            statement("VtSegCreateMask(6, 0, 0)") + statement("VtSegReset()") + statement("VtSegPreview(CURRENT_C_T)"),
            false, false, nullptr},
        {"invert", [](HWND page) { SendMessage(page, WM_COMMAND, kInvert, 0); }, statement("VtSegSetAttr(INVERT, 6)"),
            true, true, [](const CSegProp& p) { EXPECT_EQ(p.classes[0].invert, 1); }},
        {"rename",
            [](HWND page) {
                HWND list = GetDlgItem(page, kClassList);
                SendMessage(page, WM_COMMAND, MAKEWPARAM(kClassList, CBN_SETFOCUS), LPARAM(list));
                SetWindowText(list, "Cells");
                SendMessage(page, WM_COMMAND, MAKEWPARAM(kClassList, CBN_EDITCHANGE), LPARAM(list));
                SendMessage(page, WM_COMMAND, MAKEWPARAM(kClassList, CBN_KILLFOCUS), LPARAM(list));
            },
            statement("VtSegRename(0, \"Cells\")"), true, false,
            [](const CSegProp& p) { EXPECT_STREQ(p.classes[0].name, "Cells"); }},
        {"class chosen",
            [](HWND page) {
                SendMessage(page, WM_COMMAND, MAKEWPARAM(kClassList, CBN_SETFOCUS), 0);
                SendMessage(page, WM_COMMAND, MAKEWPARAM(kClassList, CBN_SELCHANGE), 0);
            },
            statement("VtSegSetAttr(SETCURSEL, 0)"), true, false, nullptr},
        {"degree", [&](HWND page) { typeInto(page, kDegree, 3, 3); }, statement("VtSegSetAttr(DEGREE, 3)"), true, true,
            [](const CSegProp& p) { EXPECT_EQ(p.degree, 3); }},
        {"threshold", [&](HWND page) { typeInto(page, kThreshold, 7, kEditTypingEnded); },
            statement("VtSegSetAttr(THRESHOLD, 7)"), true, true, [](const CSegProp& p) { EXPECT_EQ(p.threshold, 7); }},
        {"grow or shrink off",
            [](HWND page) {
                CheckDlgButton(page, kGrowShrink, BST_UNCHECKED);
                SendMessage(page, WM_COMMAND, MAKEWPARAM(kGrowShrink, BN_CLICKED), 0);
            },
            "", true, true,
            [&](const CSegProp& p) {
                EXPECT_EQ(p.growShrink, 0);
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kDegree)));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSegProp* p = openStripesPage();
        ASSERT_NE(p, nullptr);
        command(kAddTool);
        pickPixel(0, 0);
        ASSERT_EQ(p->cubeHistoryDepth, 1);
        ResetStatementBuffer();
        c.act(page);
        EXPECT_EQ(RecordedText(), c.recorded);
        EXPECT_EQ(cellsOf(p, 24, 0).size(), c.cellsKept ? 1u : 0u);
        EXPECT_EQ(p->cubeHistoryDepth, c.historyKept ? 1 : 0);
        EXPECT_EQ(undoEnabled(), c.historyKept);
        if (c.check)
            c.check(*p);
        closeSheet();
        closeImagesUnsaved();
    }
}

// VtSegNew and VtSegDelete while the page is shown reach it (1016 with the
// name, 1017 with the class in the low word): the class list changes, the
// history of the class that was current goes, the cells of the deleted
// class go with it; the only class is not deleted.
TEST_F(CubePage, NewAndDeleteFromAMacroReachThePage)
{
    CSegProp* p = openStripesPage();
    ASSERT_NE(p, nullptr);
    command(kAddTool);
    pickPixel(0, 0); // red into class 0
    ASSERT_EQ(VtSegNew("Second"), 0);
    ASSERT_EQ(p->classCount, 2);
    EXPECT_EQ(p->currentClass, 1);
    EXPECT_STREQ(p->classes[1].name, "Second");
    pickPixel(2, 0); // green into class 1
    ASSERT_EQ(p->cubeHistoryDepth, 1);
    ASSERT_EQ(VtSegDelete("", 0), 0); // class 0 goes, Second moves forward
    EXPECT_EQ(p->classCount, 1);
    EXPECT_STREQ(p->classes[0].name, "Second");
    EXPECT_EQ(cellsOf(p, 24, 0), (std::vector<long> {cellOf(0, 255, 0, 24)}));
    EXPECT_TRUE(cellsOf(p, 24, 1).empty());
    EXPECT_EQ(p->cubeHistoryDepth, 0);
    EXPECT_FALSE(undoEnabled());
    EXPECT_NE(VtSegDelete("", 0), 0) << "the only class stays";
    EXPECT_EQ(p->classCount, 1);
}

// The page made current records how it was shown: the page, the current
// class and the preview.
TEST_F(CubePage, ShowingThePageRecordsPageClassAndPreview)
{
    const CORIMG image = openImage(8, 4, stripes);
    ResetStatementBuffer();
    ASSERT_NE(openSheet(), nullptr);
    EXPECT_EQ(RecordedText(),
        statement("VtSegShow(2)") + statement("VtSegSetAttr(SETCURSEL, 0)") + statement("VtSegPreview(CURRENT_C_T)"));
    EXPECT_EQ(prop(image)->tabPage, SEG_PAGE_CUBE);
    EXPECT_EQ(prop(image)->activeTool, 0);
}

} // namespace
} // namespace segcubepage
