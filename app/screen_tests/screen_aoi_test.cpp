// Areas of interest of the main program on a real X server with a window
// manager (openbox): a start-up macro makes an image with a set of three
// AOIs shown, and the main frame is read back with xwd.  Skipped when
// Xvfb, xwd or openbox is not installed.  With VT_SCREENSHOT_DIR set, the
// picture is also kept there as aoi-set.png (for a person to look at;
// needs ImageMagick's convert).
#include "x11_fixture.h"

#include <cstdlib>

namespace {

using AoiScreen = X11ScreenWithManager;

bool aoiScreenGreen(uint32_t p)
{
    return ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 60;
}

// The set is drawn in green over the image: a box, an ellipse and an
// irregular outline, each where its image coordinates put it, and nothing
// green inside them.
TEST_F(AoiScreen, ThreeAoisOfASetAreDrawnWhereTheyLie)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string path = m_folder + "/set.vtm";
    std::ofstream(path) << "Sub Main()\r\n Dim doc As Long, b(0 To 3) As Long, r As Long\r\n"
                           " doc = VtWsCreate(320, 240, 72, IMC_GRAY)\r\n"
                           " r = VtAoiMultShow(1)\r\n"
                           " b(0) = 20: b(1) = 20: b(2) = 100: b(3) = 80\r\n"
                           " r = VtAoiCreateBox(b(0))\r\n r = VtAoiMultAppend(1)\r\n"
                           " b(0) = 140: b(1) = 30: b(2) = 260: b(3) = 110\r\n"
                           " r = VtAoiCreateEllipse(b(0))\r\n r = VtAoiMultAppend(1)\r\n"
                           " r = VtListPts(Pts(0), \"60 140 120 130 160 200 90 225 40 190\")\r\n"
                           " r = VtAoiCreateIrregular(Pts(0), 5)\r\n r = VtAoiMultAppend(1)\r\n"
                           "End Sub\r\n";
    startProgram(m_display, {"--screen", "-S", path, "-M", "Main"});
    const std::string frame = frameTitled("New000");
    ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
    // The outlines are drawn once the window has painted: the left edge of
    // the box and the lowest vertex of the outline bound the green.
    Picture pic;
    int left = 0, top = 0, right = -1, bottom = -1;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (right < 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(300ms);
        pic = grab(frame);
        left = pic.width, top = pic.height;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (aoiScreenGreen(pic.pixels[static_cast<size_t>(y) * pic.width + x])) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
    }
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"); dir && *dir && onPath("convert"))
        run("xwd -display " + m_display + " -silent -id " + frame + " | convert xwd:- '" + dir + "/aoi-set.png'");
    ASSERT_GE(right, 0) << "nothing green on the window\n" << readFile(m_folder + "/program.log");
    // From (20, 20) to (260, 225) at scale 1, the pen two pixels wide.
    EXPECT_NEAR(right - left, 240, 3);
    EXPECT_NEAR(bottom - top, 205, 3);
    // Image point (x, y) on the picture, the set's top-left at (20, 20).
    auto greenNear = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = left + x - 20 + dx, py = top + y - 20 + dy;
                if (px >= 0 && py >= 0 && px < pic.width && py < pic.height
                    && aoiScreenGreen(pic.pixels[static_cast<size_t>(py) * pic.width + px]))
                    return true;
            }
        return false;
    };
    struct Spot {
        const char* name;
        int x, y;
        bool green;
    };
    const Spot spots[] = {
        {"box, left side", 20, 50, true},
        {"box, bottom side", 60, 80, true},
        {"inside the box", 60, 50, false},
        {"ellipse, left end", 140, 70, true},
        {"ellipse, top", 200, 30, true},
        {"inside the ellipse", 200, 70, false},
        {"outline, a corner", 160, 200, true},
        {"inside the outline", 100, 180, false},
        {"outside every AOI", 220, 200, false},
    };
    for (const Spot& s : spots)
        EXPECT_EQ(greenNear(s.x, s.y), s.green) << s.name;
}

} // namespace

namespace {

// The window ids of _NET_CLIENT_LIST_STACKING, bottom first.
std::vector<unsigned long> aoiScreenStacking(const std::string& display)
{
    std::vector<unsigned long> ids;
    const std::string out = run("xprop -display " + display + " -root _NET_CLIENT_LIST_STACKING");
    for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
        ids.push_back(std::stoul(out.substr(at), nullptr, 16));
    return ids;
}

// A tool's modeless dialog (the AOI manager, opened by a macro) stays
// above the main frame when the user clicks the frame: the window manager
// knows it as the frame's transient window.
TEST_F(AoiScreen, AToolsDialogStaysAboveTheMainFrameWhenTheFrameIsClicked)
{
    if (!onPath("xdotool") || !onPath("xprop"))
        GTEST_SKIP() << "xdotool or xprop is not installed";
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string path = m_folder + "/manager.vtm";
    std::ofstream(path) << "Sub Main()\r\n Dim doc As Long, r As Long\r\n"
                           " doc = VtWsCreate(320, 240, 72, IMC_GRAY)\r\n"
                           " r = VtAoiManager(AOISHOWDLG, \"\")\r\nEnd Sub\r\n";
    startProgram(m_display, {"--screen", "-S", path, "-M", "Main"});
    const std::string frame = frameTitled("New000");
    ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
    std::string dialog, frameLine;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (dialog.empty() && std::chrono::steady_clock::now() < end) {
        std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
        for (std::string line; std::getline(tree, line);) {
            std::stringstream words(line);
            std::string id;
            words >> id;
            if (line.find("\"AOI") != std::string::npos && geometryOf(line).width > 50)
                dialog = id;
            if (id == frame)
                frameLine = line;
        }
        if (dialog.empty())
            std::this_thread::sleep_for(200ms);
    }
    ASSERT_FALSE(dialog.empty()) << readFile(m_folder + "/program.log");
    EXPECT_NE(
        run("xprop -display " + m_display + " -id " + dialog + " WM_TRANSIENT_FOR").find(frame), std::string::npos);
    // A click on the frame's empty workspace, right of the image window.
    const Geometry g = geometryOf(frameLine);
    ASSERT_GT(g.width, 400) << frameLine;
    const std::string click = "DISPLAY=" + m_display + " xdotool mousemove " + std::to_string(g.x + g.width - 60) + " "
        + std::to_string(g.y + g.height / 2) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    std::this_thread::sleep_for(700ms);
    const std::vector<unsigned long> stacking = aoiScreenStacking(m_display);
    const auto position = [&](const std::string& id) {
        const auto it = std::find(stacking.begin(), stacking.end(), std::stoul(id, nullptr, 16));
        return it == stacking.end() ? -1 : static_cast<int>(it - stacking.begin());
    };
    ASSERT_GE(position(frame), 0);
    EXPECT_GT(position(dialog), position(frame)) << "the dialog went behind the main frame";
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"); dir && *dir && onPath("convert"))
        run("xwd -display " + m_display + " -silent -root | convert xwd:- '" + dir + "/aoi-manager-above.png'");
}

} // namespace

namespace {

using AoiDrawnByHand = X11DrivenScreen;

// The absolute place of a window's top-left corner on the screen.
Geometry placeOf(const std::string& display, const std::string& id)
{
    const std::string info = run("xwininfo -display " + display + " -id " + id + " 2>/dev/null");
    Geometry g;
    const auto number = [&](const char* name) {
        const auto at = info.find(name);
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + std::strlen(name));
    };
    g.x = number("Absolute upper-left X:");
    g.y = number("Absolute upper-left Y:");
    g.width = number("Width:");
    g.height = number("Height:");
    return g;
}

// Area > Ellipse chosen with the mouse, then a drag over the image: the
// area of interest drawn is the ellipse inside the dragged rectangle (its
// outline touches the middles of the rectangle's sides and passes far from
// its corners), not a zoom or a pan of the image.
TEST_F(AoiDrawnByHand, AreaEllipseFromTheMenuDrawsAnEllipse)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string path = m_folder + "/image.vtm";
    std::ofstream(path) << "Sub Main()\r\n Dim doc As Long\r\n doc = VtWsCreate(320, 240, 72, IMC_GRAY)\r\nEnd Sub\r\n";
    startProgram(m_display, {"--screen", "-S", path, "-M", "Main"});
    const std::string frame = frameTitled("New000");
    ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(1s);
    const Geometry f = placeOf(m_display, frame);

    // The image: the rows and columns of the frame that are mostly white
    // (the new image is white; the white title text of its window is not).
    Picture before = grab(frame);
    ASSERT_GT(before.width, 400);
    const auto white = [&](const Picture& p, int x, int y) {
        return (p.pixels[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF) == 0xFFFFFF;
    };
    int imageLeft = before.width, imageTop = before.height, imageRight = -1, imageBottom = -1;
    for (int y = 0; y < before.height; ++y) {
        int n = 0;
        for (int x = 0; x < before.width; ++x)
            n += white(before, x, y);
        if (n > 200)
            imageTop = std::min(imageTop, y), imageBottom = std::max(imageBottom, y);
    }
    for (int x = 0; x < before.width; ++x) {
        int n = 0;
        for (int y = 0; y < before.height; ++y)
            n += white(before, x, y);
        if (n > 150)
            imageLeft = std::min(imageLeft, x), imageRight = std::max(imageRight, x);
    }
    ASSERT_GT(imageRight - imageLeft, 200) << "no image on the frame";
    ASSERT_GT(imageBottom - imageTop, 150) << "no image on the frame";
    // The outline of an area drawn by hand: dark pixels on the white image.
    const auto dark = [&](const Picture& p, int x, int y) {
        const uint32_t c = p.pixels[static_cast<size_t>(y) * p.width + x];
        return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128;
    };
    ASSERT_EQ(before.darkCount(imageLeft, imageTop, imageRight + 1, imageBottom + 1), 0);

    // Area (the fourth title) > Ellipse (the third item).
    xdo("mousemove " + std::to_string(f.x + 138) + " " + std::to_string(f.y + 8) + " click 1");
    std::string popup;
    for (const auto end = std::chrono::steady_clock::now() + 5s;
         popup.empty() && std::chrono::steady_clock::now() < end;) {
        std::stringstream tree(run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"));
        for (std::string line; std::getline(tree, line);) {
            const Geometry g = geometryOf(line);
            std::stringstream words(line);
            std::string id;
            words >> id;
            if (line.find("\"Vistrel Prime\"") != std::string::npos && g.width > 60 && g.width < 400 && g.height > 60
                && run("xwininfo -display " + m_display + " -id " + id).find("IsViewable") != std::string::npos)
                popup = id;
        }
        if (popup.empty())
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(popup.empty()) << "the Area menu did not open";
    std::this_thread::sleep_for(300ms);
    const Geometry menu = placeOf(m_display, popup);
    xdo("mousemove " + std::to_string(menu.x + 40) + " " + std::to_string(menu.y + 55) + " click 1");
    std::this_thread::sleep_for(500ms);

    // The drag: from (60, 50) to (220, 170) of the image.
    const int x0 = imageLeft + 60, y0 = imageTop + 50, x1 = imageLeft + 220, y1 = imageTop + 170;
    xdo("mousemove " + std::to_string(f.x + x0) + " " + std::to_string(f.y + y0));
    xdo("mousedown 1");
    for (int step = 1; step <= 10; ++step)
        xdo("mousemove " + std::to_string(f.x + x0 + (x1 - x0) * step / 10) + " "
            + std::to_string(f.y + y0 + (y1 - y0) * step / 10));
    xdo("mouseup 1");

    // The outline of the area, once drawn.
    Picture pic;
    int left = 0, top = 0, right = -1, bottom = -1;
    for (const auto end = std::chrono::steady_clock::now() + 10s;
         right < 0 && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(300ms);
        pic = grab(frame);
        left = pic.width, top = pic.height;
        for (int y = imageTop; y <= imageBottom; ++y)
            for (int x = imageLeft; x <= imageRight; ++x)
                if (dark(pic, x, y)) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
    }
    keepScreenshot(frame, "aoi-ellipse-drawn");
    ASSERT_GE(right, 0) << "no area of interest was drawn\n" << readFile(m_folder + "/program.log");
    EXPECT_TRUE(white(pic, imageLeft + 5, imageTop + 5) && white(pic, imageRight - 5, imageBottom - 5))
        << "the image moved or was zoomed";
    EXPECT_NEAR(left, x0, 3);
    EXPECT_NEAR(top, y0, 3);
    EXPECT_NEAR(right, x1, 3);
    EXPECT_NEAR(bottom, y1, 3);
    auto drawnNear = [&](int x, int y) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < pic.width && y + dy < pic.height
                    && dark(pic, x + dx, y + dy))
                    return true;
        return false;
    };
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The point of the ellipse at 45 degrees: (a cos 45, b sin 45) from the middle.
    const int ax = (x1 - x0) / 2, by = (y1 - y0) / 2;
    const int dx45 = static_cast<int>(ax * 0.7071 + 0.5), dy45 = static_cast<int>(by * 0.7071 + 0.5);
    struct Spot {
        const char* name;
        int x, y;
        bool drawn;
    };
    const Spot spots[] = {
        {"left end", x0, cy, true},
        {"right end", x1, cy, true},
        {"top", cx, y0, true},
        {"bottom", cx, y1, true},
        {"upper right, on the ellipse", cx + dx45, cy - dy45, true},
        {"lower left, on the ellipse", cx - dx45, cy + dy45, true},
        {"top-left corner of the drag", x0, y0, false},
        {"bottom-right corner of the drag", x1, y1, false},
        {"middle", cx, cy, false},
    };
    for (const Spot& s : spots)
        EXPECT_EQ(drawnNear(s.x, s.y), s.drawn) << s.name;
}

} // namespace
