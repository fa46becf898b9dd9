// The local zoom's view in the program: the pixels it shows against
// Pillow's nearest-neighbour resize of the same image region, the grey
// bands beside the image's edges, the cross, the view following the mouse
// over an image window, and a closed image window taken from the view.
#include "loczoom_fixture.h"

#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

namespace loczoomtest {
namespace {

int texture(int x, int y)
{
    return (x * 29 + y * 53 + ((x * y) % 37) * 7 + 1) % 251;
}

// Constant over 4 x 4 blocks: any sample of a block is the block's value,
// so a reduction by 4 has one right answer.
int blocks(int x, int y)
{
    return ((x / 4) * 7 + (y / 4) * 13) % 256;
}

class LocZoomView : public LocZoomInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(VtLocZoomShow(1), 0);
        ASSERT_NE(zoomWindow(), nullptr);
    }
    void TearDown() override { finish(); }
};

struct ViewCase {
    const char* name;
    int imageWidth, imageHeight;
    int (*pixel)(int, int);
    int percent;
    POINT centre;
    // The image part shown (half-open) and where it lands in the 101 x 101
    // view, worked out by hand: n = 100 / zoom image pixels fit, the wanted
    // left is centre - n / 2, the destination starts at the part's offset
    // times the zoom.
    RECT part, destination;
};

TEST_F(LocZoomView, ViewIsPillowsNearestResizeOfTheRegionWithGreyBeyondTheImage)
{
    if (!pillowPresent())
        GTEST_SKIP() << "Pillow (python3-pil) is missing";
    const ViewCase cases[] = {
        // n = 25: wanted [-10, 15) x [-9, 16); grey 40 columns left, 36 rows above.
        {"400 % at the top-left corner", 64, 48, texture, 400, {2, 3}, {0, 0, 15, 16}, {40, 36, 100, 100}},
        {"400 % inside", 64, 48, texture, 400, {30, 20}, {18, 8, 43, 33}, {0, 0, 100, 100}},
        // n = 50: wanted [37, 87) x [21, 71), cut at 64 x 48.
        {"200 % at the bottom-right corner", 64, 48, texture, 200, {62, 46}, {37, 21, 64, 48}, {0, 0, 54, 54}},
        // n = 6: wanted [7, 13).
        {"1600 %", 64, 48, texture, 1600, {10, 10}, {7, 7, 13, 13}, {0, 0, 96, 96}},
        {"100 %", 64, 48, texture, 100, {20, 30}, {0, 0, 64, 48}, {30, 20, 94, 68}},
        // n = 400: a 101 x 101 view shows 400 x 400 image pixels in 100 x 100.
        {"25 % shows 400 x 400 pixels", 1000, 1000, blocks, 25, {500, 500}, {300, 300, 700, 700}, {0, 0, 100, 100}},
        // n = 200: wanted [-190, 10); the part's 10 pixels take 5 columns.
        {"50 % left of the image", 400, 400, blocks, 50, {-90, 100}, {0, 0, 10, 200}, {95, 0, 100, 100}},
    };
    ASSERT_NO_FATAL_FAILURE(sizeViewTo(101, 101));
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        CORIMG image = -1;
        HWND view = openImage(c.imageWidth, c.imageHeight, c.pixel, &image);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(VtLocZoomSet(VT_LZ_ZOOM, c.percent), 0);
        ASSERT_EQ(VtLocZoomSetPos(c.centre.x, c.centre.y), 0);
        const Picture shown = viewPicture();
        ASSERT_EQ(shown.width, 101);
        const int dw = c.destination.right - c.destination.left, dh = c.destination.bottom - c.destination.top;
        const std::vector<BYTE> expected
            = pillowNearest(region(image, c.part.left, c.part.top, c.part.right, c.part.bottom),
                c.part.right - c.part.left, c.part.bottom - c.part.top, dw, dh);
        ASSERT_FALSE(expected.empty()) << "Pillow did not answer";
        int wrong = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const POINT p {x, y};
                const bool inside = PtInRect(&c.destination, p) != 0;
                const int want = inside ? expected[static_cast<size_t>(y - c.destination.top) * dw
                                     + static_cast<size_t>(x - c.destination.left)]
                                        : kGreyLevel;
                if (shown.value(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << "view (" << x << ", " << y << ") is " << shown.value(x, y) << ", not " << want
                                  << (inside ? " (image)" : " (grey)");
            }
        EXPECT_EQ(wrong, 0);
        VtDocClose(view);
    }
}

// The cross: a line pair inside the magnified pixel under the centre,
// and nothing else of the view changed.
TEST_F(LocZoomView, CrossMarksTheCentrePixel)
{
    ASSERT_NO_FATAL_FAILURE(sizeViewTo(101, 101));
    ASSERT_NE(openImage(64, 48, texture), nullptr);
    ASSERT_EQ(VtLocZoomSet(VT_LZ_ZOOM, 400), 0);
    ASSERT_EQ(VtLocZoomSetPos(30, 20), 0);
    const Picture plain = viewPicture();
    ASSERT_EQ(VtLocZoomSet(VT_LZ_CROSS, 1), 0);
    int16_t cross = 0;
    ASSERT_EQ(VtLocZoomGet(VT_LZ_CROSS, &cross), 0);
    EXPECT_EQ(cross, 1);
    const Picture marked = viewPicture();
    ASSERT_EQ(marked.at.size(), plain.at.size());
    // Pixel (30, 20) is the 13th of the part [18, 43) x [8, 33): view
    // columns and rows 48-51 at 400 %.
    std::vector<int> columns(101), rows(101);
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 101; ++x)
            if (marked.value(x, y) != plain.value(x, y)) {
                ++columns[static_cast<size_t>(x)];
                ++rows[static_cast<size_t>(y)];
            }
    int crossColumn = -1, crossRow = -1;
    for (int i = 0; i < 101; ++i) {
        if (columns[static_cast<size_t>(i)] > 20)
            crossColumn = i;
        if (rows[static_cast<size_t>(i)] > 20)
            crossRow = i;
    }
    EXPECT_GE(crossColumn, 48);
    EXPECT_LE(crossColumn, 51);
    EXPECT_GE(crossRow, 48);
    EXPECT_LE(crossRow, 51);
    // Every change lies on one of the lines.
    for (int y = 0; y < 101; ++y) {
        for (int x = 0; x < 101; ++x) {
            if (x != crossColumn && y != crossRow) {
                ASSERT_EQ(marked.value(x, y), plain.value(x, y)) << x << ", " << y;
            }
        }
    }
}

// The mouse over an image window: the view centres on the image point the
// program gives for the mouse's client point.
TEST_F(LocZoomView, ViewFollowsTheMouseOverAnImageWindow)
{
    ASSERT_NO_FATAL_FAILURE(sizeViewTo(101, 101));
    HWND view = openImage(64, 48, texture);
    ASSERT_EQ(VtLocZoomSet(VT_LZ_ZOOM, 800), 0);
    auto client = tool<ToolClientProc>("_Task1ClientProc@24");
    ASSERT_NE(client, nullptr);
    const struct {
        POINT mouse;
    } cases[] = {{{5, 7}}, {{40, 30}}, {{0, 0}}};
    for (const auto& c : cases) {
        POINT mouse = c.mouse, pixel {};
        PointListRequest request {view, &pixel, &mouse, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_IMAGE, reinterpret_cast<LPARAM>(&request));
        client(view, 0, 1, WM_MOUSEMOVE, 0, MAKELPARAM(mouse.x, mouse.y));
        const Picture followed = viewPicture();
        ASSERT_EQ(VtLocZoomSetPos(pixel.x, pixel.y), 0);
        const Picture placed = viewPicture();
        EXPECT_EQ(followed.at, placed.at) << mouse.x << ", " << mouse.y << " -> " << pixel.x << ", " << pixel.y;
        // Somewhere the image shows (not all grey).
        EXPECT_NE(std::count(placed.at.begin(), placed.at.end(), kGreyLevel), static_cast<long>(placed.at.size()));
    }
}

// A closed image window leaves the view grey at once, also while the zoom
// window is hidden, and the view follows the next image the mouse is over.
TEST_F(LocZoomView, ClosedImageWindowIsNeverShown)
{
    ASSERT_NO_FATAL_FAILURE(sizeViewTo(101, 101));
    const struct {
        const char* name;
        bool hidden;
    } cases[] = {{"shown", false}, {"hidden while closing", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND view = openImage(64, 48, texture);
        ASSERT_EQ(VtLocZoomSetPos(30, 20), 0);
        const Picture before = viewPicture();
        ASSERT_NE(std::count(before.at.begin(), before.at.end(), kGreyLevel), static_cast<long>(before.at.size()));
        if (c.hidden)
            ShowWindow(zoomWindow(), SW_HIDE);
        VtDocClose(view);
        if (c.hidden)
            ShowWindow(zoomWindow(), SW_SHOW);
        const Picture after = viewPicture();
        EXPECT_EQ(std::count(after.at.begin(), after.at.end(), kGreyLevel), static_cast<long>(after.at.size()));
        EXPECT_EQ(exists(), 1);
    }
    HWND next = openImage(64, 48, texture);
    auto client = tool<ToolClientProc>("_Task1ClientProc@24");
    client(next, 0, 1, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    const Picture followed = viewPicture();
    EXPECT_NE(std::count(followed.at.begin(), followed.at.end(), kGreyLevel), static_cast<long>(followed.at.size()));
}

// A view without an image takes the image window that becomes active, at
// the centre it had; one that shows an image keeps it.
TEST_F(LocZoomView, ActivatedImageWindowFillsAnEmptyView)
{
    ASSERT_NO_FATAL_FAILURE(sizeViewTo(101, 101));
    const Picture empty = viewPicture();
    EXPECT_EQ(std::count(empty.at.begin(), empty.at.end(), kGreyLevel), static_cast<long>(empty.at.size()));
    CORIMG first = -1;
    ASSERT_NE(openImage(64, 48, texture, &first), nullptr);
    const Picture taken = viewPicture();
    // Centre (0, 0) at 100 %: the image from the view's middle on.
    EXPECT_EQ(taken.value(50, 50), texture(0, 0));
    EXPECT_EQ(taken.value(60, 55), texture(10, 5));
    EXPECT_EQ(taken.value(49, 49), kGreyLevel);
    ASSERT_NE(openImage(64, 48, blocks), nullptr);
    EXPECT_EQ(viewPicture().at, taken.at);
}

} // namespace
} // namespace loczoomtest
