// A paste dragged on the screen as a user does it (Xvfb, openbox, the
// mouse through xdotool): the blended preview follows the pointer while
// the button is held, the screen under its old place shows the image
// again, and a right click merges it there.  With VT_SCREENSHOT_DIR set
// the drag and the merged image are kept as paste-drag.png and
// paste-merged.png.  Skipped when Xvfb, openbox, xdotool or xwd is not
// installed.
#include "x11_fixture.h"

#include <cstdlib>
#include <fstream>

namespace {

constexpr int kTargetGrey = 60;

// Grey values of the source: a ramp from 180 to 239 across its 120 columns.
int sourceGrey(int x)
{
    return 180 + x / 2;
}

// The grey the preview and the merge show at 50 %.
int blendedGrey(int x)
{
    return (50 * sourceGrey(x) + 50 * kTargetGrey) / 100;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

bool isGrey(uint32_t p, int low, int high)
{
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r == g && g == b && r >= low && r <= high;
}

// The bounding box of the pixels with grey values in [low, high] inside
// `within`.
Box greyBox(const Picture& picture, int low, int high, const Box& within)
{
    Box b;
    for (int y = std::max(within.top, 0); y <= std::min(within.bottom, picture.height - 1); ++y)
        for (int x = std::max(within.left, 0); x <= std::min(within.right, picture.width - 1); ++x) {
            // Runs of 8 in the range: the letters of menus and captions
            // have such greys only here and there.
            bool run = x + 8 <= picture.width;
            for (int i = 0; run && i < 8; ++i)
                run = isGrey(picture.pixels[static_cast<size_t>(y) * picture.width + x + i], low, high);
            if (!run)
                continue;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x + 7);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

// The pixels that show the blended source, inside the target window (the
// only place of the target's dark grey; buttons and borders elsewhere have
// greys of the blend's range too).
Box blendedBox(const Picture& picture)
{
    const Box everything {0, 0, picture.width - 1, picture.height - 1};
    const Box target = greyBox(picture, kTargetGrey, kTargetGrey, everything);
    return greyBox(picture, blendedGrey(0) - 3, blendedGrey(119) + 3, target);
}

uint32_t pixelAt(const Picture& picture, int x, int y)
{
    return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

class PasteScreen : public X11ScreenWithManager {
protected:
    void xdotool(const std::string& args)
    {
        ASSERT_EQ(std::system(("DISPLAY=" + m_display + " xdotool " + args).c_str()), 0) << args;
    }
    std::string widestWindow()
    {
        std::string widest;
        int width = 0;
        std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
        for (std::string line; std::getline(tree, line);)
            if (line.find("\"Vistrel Prime") != std::string::npos && geometryOf(line).width > width) {
                width = geometryOf(line).width;
                std::stringstream words(line);
                words >> widest;
            }
        return widest;
    }
    void keep(const std::string& id, const std::string& name)
    {
        const char* dir = std::getenv("VT_SCREENSHOT_DIR");
        if (dir && *dir && onPath("convert"))
            run("xwd -display " + m_display + " -silent -id " + id + " | convert xwd:- '" + dir + "/" + name + ".png'");
    }
};

TEST_F(PasteScreen, theBlendedPreviewFollowsTheDragAndARightClickMergesIt)
{
    for (const char* tool : {"xdotool", "xwininfo"})
        if (!onPath(tool))
            GTEST_SKIP() << tool << " is not installed";
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string path = m_folder + "/paste.vtm";
    std::ofstream(path) << "Sub Fill(ByVal w As Integer, ByVal h As Integer, ByVal ramp As Integer)\r\n"
                           " Dim hv As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                           " Dim row(0 To 399) As Integer\r\n"
                           " whole(2) = w: whole(3) = h\r\n"
                           " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                           " For x = 0 To w - 1\r\n"
                           "  If ramp Then row(x) = 180 + x \\ 2 Else row(x) = "
                        << kTargetGrey
                        << "\r\n"
                           " Next x\r\n"
                           " For y = 0 To h - 1\r\n"
                           "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
                           " Next y\r\n"
                           " r = VtDocCloseVri(hv)\r\n"
                           "End Sub\r\n"
                           "Sub Main()\r\n Dim doc As Long, r As Long\r\n"
                           " doc = VtWsCreate(120, 90, 72, IMC_GRAY)\r\n"
                           " Fill 120, 90, 1\r\n"
                           " r = VtWsCopy()\r\n"
                           " doc = VtWsCreate(400, 300, 72, IMC_GRAY)\r\n"
                           " Fill 400, 300, 0\r\n"
                           " r = VtAppSet(53, 50)\r\n"
                           " r = VtWsPasteEx(\"Drag the paste\", \"Paste\")\r\n"
                           "End Sub\r\n";
    startProgram(m_display, {"--screen", "-S", path, "-M", "Main"});
    // The main frame: the widest window of the program (its title names no
    // image while the macro's message is up, and the sign-on window is up).
    ASSERT_FALSE(frameTitled("").empty()) << readFile(m_folder + "/program.log");
    std::string frame;

    // The preview starts at the window's origin, blended at 50 %: taken once
    // two pictures in a row show it alike (a picture taken while the window
    // paints shows part of it).  The macro fills both images row by row
    // first, which a sanitizer build on two busy processors takes well over
    // ten seconds to do.
    Box start, previous;
    for (const auto end = std::chrono::steady_clock::now() + 40s; std::chrono::steady_clock::now() < end;) {
        frame = widestWindow();
        start = blendedBox(grab(frame));
        if (!start.empty() && start.left == previous.left && start.top == previous.top && start.right == previous.right
            && start.bottom == previous.bottom)
            break;
        previous = start;
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_FALSE(start.empty()) << readFile(m_folder + "/program.log");
    EXPECT_NEAR(start.right - start.left + 1, 120, 2);
    EXPECT_NEAR(start.bottom - start.top + 1, 90, 2);

    // Dragged by (70, 50) with the button held.
    const int grabX = (start.left + start.right) / 2, grabY = (start.top + start.bottom) / 2;
    xdotool("mousemove --window " + frame + " " + std::to_string(grabX) + " " + std::to_string(grabY));
    std::this_thread::sleep_for(200ms);
    xdotool("mousedown 1");
    for (int step = 1; step <= 5; ++step) {
        xdotool("mousemove --window " + frame + " " + std::to_string(grabX + 14 * step) + " "
            + std::to_string(grabY + 10 * step));
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(500ms);
    Picture dragging = grab(frame);
    Box moved = blendedBox(dragging);
    for (int look = 0; look < 10; ++look) {
        std::this_thread::sleep_for(200ms);
        Picture again = grab(frame);
        const Box box = blendedBox(again);
        const bool same
            = box.left == moved.left && box.top == moved.top && box.right == moved.right && box.bottom == moved.bottom;
        dragging = std::move(again);
        moved = box;
        if (same)
            break;
    }
    keep(frame, "paste-drag");
    ASSERT_FALSE(moved.empty());
    EXPECT_NEAR(moved.left - start.left, 70, 2);
    EXPECT_NEAR(moved.top - start.top, 50, 2);
    EXPECT_NEAR(moved.right - moved.left, start.right - start.left, 2);
    // Where the preview was, the image shows again; inside it the ramp.
    EXPECT_EQ(pixelAt(dragging, start.left + 10, start.top + 10), 0x010101u * kTargetGrey);
    const uint32_t inside = pixelAt(dragging, moved.left + 40, moved.top + 30) & 0xFF;
    EXPECT_NEAR(static_cast<int>(inside), blendedGrey(40), 1);

    xdotool("mouseup 1");
    std::this_thread::sleep_for(300ms);
    xdotool("click 3");
    std::this_thread::sleep_for(1s);
    const Picture merged = grab(frame);
    keep(frame, "paste-merged");
    const Box kept = blendedBox(merged);
    ASSERT_FALSE(kept.empty());
    EXPECT_NEAR(kept.left, moved.left, 2);
    EXPECT_NEAR(kept.top, moved.top, 2);
    EXPECT_NEAR(kept.right, moved.right, 2);
    EXPECT_EQ(pixelAt(merged, start.left + 10, start.top + 10), 0x010101u * kTargetGrey);
}

} // namespace
