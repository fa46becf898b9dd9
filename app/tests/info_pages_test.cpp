// The information pages: reading a page's picture and image map, which
// area a point falls in (the rules of HTML image maps), stepping through
// the pages, the dialog's layout and the links it opens.
#include "frame_fixture.h"
#include "ui/command.h"
#include "ui/info_pages.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace info_pages_tests {

using Shape = InfoPageArea::Shape;

// Each row is parsed on its own and compared by picture name, number of areas and the first area's
// values. The expected coordinates are the normalised ones: "30,40,10,20" comes back as
// 10,20,30,40, so code that reads a rectangle can rely on left before right and top before bottom.
TEST(InfoPageFragment, ReadsThePictureAndTheAreasAsHtmlDoes)
{
    struct Case {
        const char* name;
        const char* fragment;
        size_t areas;
        Shape shape;             // of the first area
        std::vector<int> coords; // of the first area
        const char* href;        // of the first area
    } const cases[] = {
        {"double quotes", R"(<img src="a.bmp"><map><area shape="rect" coords="1,2,3,4" href="https://x/">)", 1,
            Shape::Rect, {1, 2, 3, 4}, "https://x/"},
        {"single quotes and spaces", "<img src='a.bmp'><area shape = 'rect' coords = ' 1 , 2 ,3, 4 ' href='h'>", 1,
            Shape::Rect, {1, 2, 3, 4}, "h"},
        {"unquoted, upper case", "<IMG SRC=a.bmp><AREA SHAPE=RECT COORDS=1,2,3,4 HREF=https://x/?a=1>", 1, Shape::Rect,
            {1, 2, 3, 4}, "https://x/?a=1"},
        {"entities in the link", R"(<img src="a.bmp"><area coords="0,0,9,9" href="https://x/?a=1&amp;b=&#50;">)", 1,
            Shape::Rect, {0, 0, 9, 9}, "https://x/?a=1&b=2"},
        {"no shape is a rectangle", R"(<img src="a.bmp"><area coords="0,0,9,9" href="h">)", 1, Shape::Rect,
            {0, 0, 9, 9}, "h"},
        {"unknown shape is a rectangle", R"(<img src="a.bmp"><area shape="oval" coords="0,0,9,9" href="h">)", 1,
            Shape::Rect, {0, 0, 9, 9}, "h"},
        {"corners in any order", R"(<img src="a.bmp"><area shape="rect" coords="30,40,10,20" href="h">)", 1,
            Shape::Rect, {10, 20, 30, 40}, "h"},
        {"extra numbers dropped", R"(<img src="a.bmp"><area shape="rect" coords="1,2,3,4,5,6" href="h">)", 1,
            Shape::Rect, {1, 2, 3, 4}, "h"},
        {"fractions dropped", R"(<img src="a.bmp"><area shape="circ" coords="10.7,20.2,5.9" href="h">)", 1,
            Shape::Circle, {10, 20, 5}, "h"},
        {"odd polygon drops its last number",
            R"(<img src="a.bmp"><area shape="polygon" coords="0,0,10,0,10,10,7" href="h">)", 1, Shape::Poly,
            {0, 0, 10, 0, 10, 10}, "h"},
        {"default has no numbers", R"(<img src="a.bmp"><area shape="default" coords="1,2" href="h">)", 1,
            Shape::Default, {}, "h"},
        {"nohref is no link", R"(<img src="a.bmp"><area coords="0,0,9,9" href="h" nohref>)", 1, Shape::Rect,
            {0, 0, 9, 9}, ""},
        {"first of repeated attributes", R"(<img src="a.bmp"><area coords="0,0,9,9" href="first" href="second">)", 1,
            Shape::Rect, {0, 0, 9, 9}, "first"},
        {"a comment hides its tags",
            R"(<img src="a.bmp"><!-- <area coords="0,0,1,1" href="c"> --><area coords="0,0,9,9" href="h">)", 1,
            Shape::Rect, {0, 0, 9, 9}, "h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InfoPage page = ParseInfoPage(c.fragment);
        EXPECT_EQ(page.picture, "a.bmp");
        // This must be an ASSERT: the checks below index areas[0], which does not exist when the
        // list is empty.
        ASSERT_EQ(page.areas.size(), c.areas);
        EXPECT_EQ(page.areas[0].shape, c.shape);
        EXPECT_EQ(page.areas[0].coords, c.coords);
        EXPECT_EQ(page.areas[0].href, c.href);
    }
}

// An area needs enough usable numbers for its shape: four for a rectangle, three with a radius
// above zero for a circle, and three points for a polygon. In the last row "0,0,1,1,2" loses its
// odd fifth number, which leaves two points, so the area is dropped.
TEST(InfoPageFragment, AreasHtmlIgnoresAreLeftOut)
{
    const char* const fragments[] = {
        R"(<area shape="rect" coords="1,2,3" href="h">)",
        R"(<area shape="rect" href="h">)",
        R"(<area shape="circle" coords="5,5" href="h">)",
        R"(<area shape="circle" coords="5,5,0" href="h">)",
        R"(<area shape="circle" coords="5,5,-3" href="h">)",
        R"(<area shape="poly" coords="0,0,1,1,2" href="h">)",
    };
    for (const char* f : fragments)
        EXPECT_TRUE(ParseInfoPage(f).areas.empty()) << f;
}

// A second picture must not overwrite the first one's name or text. The alt text has its entities
// decoded just as links do, so "&amp;" arrives as a plain "&".
TEST(InfoPageFragment, OnlyTheFirstPictureCounts)
{
    const InfoPage page
        = ParseInfoPage(R"(<img id="DialogImage" src="one.bmp" alt="One &amp; all"><img src="two.bmp">)");
    EXPECT_EQ(page.picture, "one.bmp");
    EXPECT_EQ(page.alt, "One & all");
}

// Areas are tried in document order and the first hit wins, even when it has no link: (210, 10)
// lies in both rectangles but yields the blocked one. Rectangles leave out their right and bottom
// edges, so x = 249 is still blocked while x = 250 goes to "R". A circle includes its rim: (110,
// 100) is exactly 10 from the centre and counts as inside.
TEST(InfoPageFragment, APointFallsInTheFirstAreaThatHoldsIt)
{
    // An L-shaped polygon (its notch is outside), a circle of radius 10
    // around (100, 100), a rectangle 200..300 x 0..50 covered in part by an
    // area without a link, and a default area behind everything.
    const InfoPage page = ParseInfoPage(R"(<img src="p.bmp"><map>)"
                                        R"(<area shape="poly" coords="0,0,60,0,60,20,20,20,20,60,0,60" href="L">)"
                                        R"(<area shape="circle" coords="100,100,10" href="C">)"
                                        R"(<area shape="rect" coords="200,0,250,50" nohref alt="blocked">)"
                                        R"(<area shape="rect" coords="200,0,300,50" href="R">)"
                                        R"(<area shape="default" href="D">)"
                                        R"(</map>)");
    ASSERT_EQ(page.areas.size(), 5u);
    struct Case {
        int x, y;
        const char* expected; // link of the area found; "-" for the area without a link
    } const cases[] = {
        {5, 5, "L"},
        {55, 10, "L"},
        {10, 55, "L"},
        {40, 40, "D"}, // the notch of the L
        {100, 100, "C"},
        {110, 100, "C"},
        {100, 90, "C"},
        {108, 108, "D"}, // 8*8 + 8*8 > 10*10
        {210, 10, "-"},
        {249, 49, "-"},
        {250, 10, "R"},
        {299, 49, "R"},
        {300, 10, "D"},
        {250, 50, "D"},
        {799, 599, "D"},
    };
    for (const Case& c : cases) {
        const InfoPageArea* a = InfoPageAreaAt(page, c.x, c.y);
        ASSERT_NE(a, nullptr) << c.x << "," << c.y;
        // An area without a link is still a found area, with an empty href. Writing it as "-"
        // keeps it apart from the default area's "D".
        EXPECT_EQ(a->href.empty() ? std::string("-") : a->href, c.expected) << c.x << "," << c.y;
    }
    // Without a default area a miss gives a null pointer, which callers must check before they
    // read the link. The point (10, 10) misses because the rectangle ends before its right and
    // bottom coordinates.
    const InfoPage noDefault = ParseInfoPage(R"(<area shape="rect" coords="0,0,10,10" href="h">)");
    EXPECT_EQ(InfoPageAreaAt(noDefault, 10, 10), nullptr);
    EXPECT_EQ(InfoPageAreaAt(noDefault, -1, 0), nullptr);
}

TEST(InfoPageFragment, TheProgramsOwnPagesLinkEveryAreaWithinThePicture)
{
    // An empty list brings back the built-in pages, so this test does not depend on pages set by
    // another one.
    SetInfoPageFragments({});
    ASSERT_GE(InfoPageFragments().size(), 2u);
    for (const std::string& fragment : InfoPageFragments()) {
        const InfoPage page = ParseInfoPage(fragment);
        EXPECT_FALSE(page.picture.empty());
        EXPECT_FALSE(page.alt.empty());
        ASSERT_FALSE(page.areas.empty()) << fragment;
        for (const InfoPageArea& a : page.areas) {
            // rfind with start position 0 can only match at the very beginning, which makes this a
            // test for the prefix.
            EXPECT_EQ(a.href.rfind("https://", 0), 0u) << a.href;
            EXPECT_FALSE(a.alt.empty());
            // Only a rectangle is sure to have the four coordinates read below, so another shape
            // has to end the test here.
            ASSERT_EQ(a.shape, Shape::Rect);
            EXPECT_GE(a.coords[0], 0);
            EXPECT_GE(a.coords[1], 0);
            // A right edge equal to the picture's width is allowed, because the edge itself is not
            // part of the area.
            EXPECT_LE(a.coords[2], kInfoPictureWidth);
            EXPECT_LE(a.coords[3], kInfoPictureHeight);
        }
    }
}

// ---- The dialog ----

void pump()
{
    // Handles what is queued, including messages posted meanwhile, and returns once the queue is
    // empty; it never waits for new ones.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
}

void click(HWND dialog, int id)
{
    // Sends the notification a button would send, straight to the dialog and synchronously. It
    // does not look at whether the button is enabled, so a test can also "press" a disabled Prev
    // or Next and see how the dialog itself reacts.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

const std::vector<std::string> kThreePages = {
    R"(<img src="none1.bmp" alt="One"><map><area shape="rect" coords="0,0,400,300" href="https://example.org/one" alt="first"></map>)",
    R"(<img src="none2.bmp" alt="Two"><map><area shape="circle" coords="400,300,50" href="mailto:two@example.org" alt="second"></map>)",
    R"(<img src="none3.bmp" alt="Three"><map><area shape="rect" coords="0,0,800,600" href="https://example.org/three"></map>)",
};

// SetUp puts the three test pages in place before a dialog is run. TearDown undoes all the global
// hooks, since the responder and the ready check hold references to locals of a test body that has
// already ended; they must be gone before anything else can call them.
class InfoPagesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        SetInfoPageFragments(kThreePages);
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        SetInfoPagesReadyCheck({});
        SetInfoPageFragments({});
        closeMainFrame(frame);
    }
    HWND frame = nullptr;
};

// Takes one reading at the start and one after each of six clicks, which gives the pages 0, 1, 2,
// 2, 1, 0, 0. The third Next and the third Prev arrive while their button is disabled, and must
// neither leave the range nor wrap round.
TEST_F(InfoPagesDialogTest, PrevAndNextStepThroughThePagesAndStopAtTheEnds)
{
    struct Seen {
        int page;
        bool prev, next;
    };
    std::vector<Seen> seen;
    HWND dialog = nullptr;
    vtsys::harness::setDialogResponder([&](HWND d) {
        dialog = d;
        // The first page and its button states are set up while messages are handled, so the first
        // reading has to come after this.
        pump();
        auto note = [&] { seen.push_back({CurrentInfoPage(d), enabled(d, IDC_INFO_PREV), enabled(d, IDC_INFO_NEXT)}); };
        note();
        for (int id : {IDC_INFO_NEXT, IDC_INFO_NEXT, IDC_INFO_NEXT, IDC_INFO_PREV, IDC_INFO_PREV, IDC_INFO_PREV}) {
            click(d, id);
            note();
        }
        click(d, IDCANCEL);
    });
    EXPECT_EQ(RunInfoPagesDialog(frame), IDCANCEL);
    const std::vector<std::tuple<int, bool, bool>> expected = {{0, false, true}, {1, true, true}, {2, true, false},
        {2, true, false}, {1, true, true}, {0, false, true}, {0, false, true}};
    // The loop indexes both lists by the same step, so unequal lengths must stop the test here.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].page, std::get<0>(expected[i])) << "step " << i;
        EXPECT_EQ(seen[i].prev, std::get<1>(expected[i])) << "step " << i;
        EXPECT_EQ(seen[i].next, std::get<2>(expected[i])) << "step " << i;
    }
    // The handle was copied out of the responder to show that the window is destroyed by the time
    // the run returns.
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(InfoPagesDialogTest, OnePageHasNeitherPrevNorNext)
{
    SetInfoPageFragments({kThreePages[0]});
    // Both start as true, the opposite of what is expected, so a responder that never runs makes
    // the test fail.
    bool prev = true, next = true;
    vtsys::harness::setDialogResponder([&](HWND d) {
        pump();
        prev = enabled(d, IDC_INFO_PREV);
        next = enabled(d, IDC_INFO_NEXT);
        click(d, IDCANCEL);
    });
    RunInfoPagesDialog(frame);
    EXPECT_FALSE(prev);
    EXPECT_FALSE(next);
}

// The ready check says no five times and yes on the sixth call. Exactly six calls at the end mean
// that the dialog kept asking until then and stopped once it had its yes. All the recorded values
// start out opposite to the expected ones, so none can pass without being set.
TEST_F(InfoPagesDialogTest, ASlowDisplayStillShowsTheFirstPageOnceReady)
{
    int asked = 0;
    SetInfoPagesReadyCheck([&] { return ++asked > 5; });
    bool nextBefore = false, prevBefore = false, prevAfter = true, nextAfter = false;
    int page = -1;
    vtsys::harness::setDialogResponder([&](HWND d) {
        // Not shown yet: the buttons are still as the template has them.
        prevBefore = enabled(d, IDC_INFO_PREV);
        nextBefore = enabled(d, IDC_INFO_NEXT);
        // Takes at most one message a round and stops right after the sixth query. The limit of
        // 100 rounds keeps this loop finite even if the dialog stops asking.
        for (int i = 0; i < 100 && asked <= 5; ++i) {
            MSG msg;
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
        }
        pump();
        page = CurrentInfoPage(d);
        prevAfter = enabled(d, IDC_INFO_PREV);
        nextAfter = enabled(d, IDC_INFO_NEXT);
        click(d, IDCANCEL);
    });
    RunInfoPagesDialog(frame);
    EXPECT_EQ(asked, 6);
    EXPECT_TRUE(prevBefore);
    EXPECT_TRUE(nextBefore);
    EXPECT_EQ(page, 0);
    EXPECT_FALSE(prevAfter);
    EXPECT_TRUE(nextAfter);
}

// Measures the finished dialog from inside the responder, while its windows exist, and checks the
// numbers after it has closed. GetWindowRect gives screen coordinates, so each control's corner is
// converted to client coordinates before it is compared with the picture's size.
TEST_F(InfoPagesDialogTest, ThePictureAreaIs800By600AboveTheButtons)
{
    RECT client {}, picture {}, window {};
    std::vector<RECT> buttons; // client coordinates
    std::vector<int> d2;
    vtsys::harness::setDialogResponder([&](HWND d) {
        GetClientRect(d, &client);
        GetWindowRect(d, &window);
        HWND pic = GetDlgItem(d, IDC_INFO_PICTURE);
        GetWindowRect(pic, &picture);
        POINT origin {picture.left, picture.top};
        ScreenToClient(d, &origin);
        // The new rectangle is built completely before it is assigned, so the width and height
        // still come from the old screen coordinates.
        picture
            = {origin.x, origin.y, origin.x + picture.right - picture.left, origin.y + picture.bottom - picture.top};
        // The order matters: the checks below take index 0 as Prev, 1 as Next and 2 as Close.
        for (int id : {IDC_INFO_PREV, IDC_INFO_NEXT, IDCANCEL}) {
            RECT r {};
            GetWindowRect(GetDlgItem(d, id), &r);
            // Taken before the conversion, since both bottoms are screen coordinates here.
            d2.push_back(window.bottom - r.bottom);
            POINT p {r.left, r.top};
            ScreenToClient(d, &p);
            buttons.push_back({p.x, p.y, p.x + r.right - r.left, p.y + r.bottom - r.top});
        }
        click(d, IDCANCEL);
    });
    RunInfoPagesDialog(frame);
    EXPECT_EQ(client.right - client.left, kInfoPictureWidth);
    EXPECT_EQ(picture.left, 0);
    EXPECT_EQ(picture.top, 0);
    EXPECT_EQ(picture.right, kInfoPictureWidth);
    EXPECT_EQ(picture.bottom, kInfoPictureHeight);
    ASSERT_EQ(buttons.size(), 3u);
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The buttons' tops sit at 600 + d2, d2 being the distance from their
        // bottom to the window's bottom before the resize; that distance is
        // what the resize leaves below them in the client area.
        const int gap = client.bottom - buttons[i].bottom;
        EXPECT_GT(gap, 0) << i;
        // The space above the buttons equals the space below them: with a gap of 12, the tops
        // would have to be at 612.
        EXPECT_EQ(buttons[i].top, kInfoPictureHeight + gap) << i;
        EXPECT_EQ(buttons[i].top, buttons[0].top) << i;
    }
    // Horizontal places kept: Prev, Next and Close from left to right.
    EXPECT_LT(buttons[0].right, buttons[1].left);
    EXPECT_LT(buttons[1].right, buttons[2].left);
    EXPECT_GT(d2[0], client.bottom - buttons[0].bottom); // the frame's border lies below the client area
}

// Follows a link in two ways, by real mouse messages to the picture and by ClickInfoPicture, which
// returns the link it hit. Both hits are expected on standard output, one per line and in click
// order, while the miss prints nothing.
TEST_F(InfoPagesDialogTest, AClickOnALinkOpensItAndHeadlessPrintsIt)
{
    std::vector<std::string> clicked;
    vtsys::harness::setDialogResponder([&](HWND d) {
        pump();
        HWND pic = GetDlgItem(d, IDC_INFO_PICTURE);
        // By the mouse on the first page, then beside the circle and on it on the second.
        SendMessage(pic, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
        // Press and release are at the same point, inside the first page's 400 x 300 rectangle.
        SendMessage(pic, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
        click(d, IDC_INFO_NEXT);
        // The second page has no default area, so a point outside its circle gives an empty
        // string.
        clicked.push_back(ClickInfoPicture(d, 100, 100));
        // This point is 20 right of and 20 below the centre: 20*20 + 20*20 = 800, well under 50*50
        // = 2500.
        clicked.push_back(ClickInfoPicture(d, 420, 320));
        click(d, IDCANCEL);
    });
    // The capture has to surround the whole run, because the links are printed while the dialog is
    // open.
    testing::internal::CaptureStdout();
    RunInfoPagesDialog(frame);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "https://example.org/one\nmailto:two@example.org\n");
    EXPECT_EQ(clicked, (std::vector<std::string> {"", "mailto:two@example.org"}));
}

// Goes through the main frame's command handling instead of calling RunInfoPagesDialog directly.
// SendMessage returns only after the command is handled, so the caption and page noted by the
// responder can be checked straight afterwards.
TEST_F(InfoPagesDialogTest, MenuCommand706OpensTheDialog)
{
    std::string caption;
    int pages = -1;
    vtsys::harness::setDialogResponder([&](HWND d) {
        char text[64] = {};
        GetWindowText(d, text, sizeof text);
        caption = text;
        pump();
        pages = CurrentInfoPage(d);
        click(d, IDCANCEL);
    });
    SendMessage(frame, WM_COMMAND, 706, 0);
    EXPECT_EQ(caption, "Learn More");
    EXPECT_EQ(pages, 0);
}

// With no responder set, nothing here presses a button, yet the run must return, and with the same
// result as Close. Otherwise a run without a user would hang in the dialog.
TEST_F(InfoPagesDialogTest, WithoutAResponderTheDialogEndsByItself)
{
    EXPECT_EQ(RunInfoPagesDialog(frame), IDCANCEL);
}

} // namespace info_pages_tests
