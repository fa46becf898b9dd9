// A filter and its undo on the screen as a user does them (Xvfb, openbox,
// the keys through xdotool): the image window shows the filtered picture,
// the Edit menu's Undo submenu holds the filter's entry, choosing it shows
// the picture from before again, and choosing it once more (now the redo)
// the filtered one.  With VT_SCREENSHOT_DIR set the open submenu is kept as
// undo-menu.png.  Skipped when Xvfb, openbox, xdotool or xwd is not
// installed.
#include "x11_fixture.h"

#include <cstdlib>
#include <fstream>

namespace {

constexpr int kBackground = 60;
constexpr int kSquare = 220;
// The bright square of the image before the filter, and after ten passes
// of the 2x2 dilation: one column and one row more per pass.
constexpr int kSquareSide = 40;
constexpr int kPasses = 10;

uint32_t grey(int value)
{
    return 0x010101u * static_cast<uint32_t>(value);
}

// The pixels of the image, found as the rows and columns that show the
// background's grey (nothing else on the screen has it).
struct Area {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Area imageArea(const Picture& picture)
{
    Area a;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x + 8 <= picture.width; ++x) {
            bool run = true;
            for (int i = 0; run && i < 8; ++i)
                run = (picture.pixels[static_cast<size_t>(y) * picture.width + x + i] & 0xFFFFFF) == grey(kBackground);
            if (!run)
                continue;
            a.left = std::min(a.left, x);
            a.top = std::min(a.top, y);
            a.right = std::max(a.right, x + 7);
            a.bottom = std::max(a.bottom, y);
        }
    return a;
}

// The square's pixels inside the image.
int squarePixels(const Picture& picture)
{
    const Area a = imageArea(picture);
    int n = 0;
    for (int y = std::max(a.top, 0); y <= a.bottom; ++y)
        for (int x = std::max(a.left, 0); x <= a.right; ++x)
            n += (picture.pixels[static_cast<size_t>(y) * picture.width + x] & 0xFFFFFF) == grey(kSquare);
    return n;
}

class UndoScreen : public X11ScreenWithManager {
protected:
    void xdotool(const std::string& args)
    {
        ASSERT_EQ(std::system(("DISPLAY=" + m_display + " xdotool " + args).c_str()), 0) << args;
    }
    // The whole screen: the image window and the menus open over it.
    Picture screen()
    {
        Picture pic;
        readXwd(run("xwd -display " + m_display + " -silent -root"), pic);
        return pic;
    }
    // The open popup menus, each as name-N.png.
    void keep(const std::string& name)
    {
        const char* dir = std::getenv("VT_SCREENSHOT_DIR");
        if (!dir || !*dir || !onPath("convert"))
            return;
        int n = 0;
        for (const TopWindow& w : windows())
            if (isPopup(w))
                run("xwd -display " + m_display + " -silent -id " + w.id + " | convert xwd:- '" + dir + "/" + name + "-"
                    + std::to_string(n++) + ".png'");
    }
    static bool isPopup(const TopWindow& w)
    {
        return w.title == "Vistrel Prime" && w.width > 40 && w.width < 400 && w.height > 15;
    }
    std::string shownWindows()
    {
        std::string out;
        for (const TopWindow& w : windows())
            out += w.id + " \"" + w.title + "\" " + std::to_string(w.width) + "x" + std::to_string(w.height) + "\n";
        return out;
    }
    // The square's pixels once they are `expected` (the picture is painted
    // after the command), or the last count after the time.
    int squareOnceItIs(int expected)
    {
        int n = -1;
        for (const auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
            n = squarePixels(screen());
            if (n == expected)
                break;
            std::this_thread::sleep_for(200ms);
        }
        return n;
    }
    // The program's popup menus but `except`, once there is one within the
    // time (an empty one when none).
    TopWindow popupOnce(const std::string& except = "")
    {
        return waitFor([&](const TopWindow& w) { return isPopup(w) && w.id != except; }, 5s);
    }
    void click(int x, int y)
    {
        // A step first, so that the menu sees the pointer arrive.
        xdotool("mousemove " + std::to_string(x - 2) + " " + std::to_string(y));
        std::this_thread::sleep_for(200ms);
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    // Edit > Undo > the first entry, as a user picks it: Alt+E opens the
    // Edit menu, a click on its first item (the Undo submenu) opens that,
    // a click on the submenu's first entry chooses it.  The Enhance menu
    // shares the letter: Alt+E goes from one to the other, and the Edit
    // menu is the one nearer the left.
    void chooseFirstUndoEntry(const std::string& frame, const char* screenshot)
    {
        // The frame active (xdotool's own --sync waits 15 s for a change
        // when the frame is active already).
        xdotool("windowactivate " + frame);
        ASSERT_TRUE(waitActiveWindow(frame)) << "the frame did not become active";
        TopWindow edit;
        int leftmost = 1 << 30;
        for (int press = 0; press < 2; ++press) {
            xdotool("key alt+e");
            const TopWindow menu = popupOnce();
            ASSERT_FALSE(menu.id.empty()) << "Alt+E opened no menu";
            if (menu.x < leftmost)
                edit = menu, leftmost = menu.x;
            xdotool("key Escape");
            std::this_thread::sleep_for(300ms);
        }
        // Again to the Edit menu.
        for (int press = 0; press < 2; ++press) {
            xdotool("key alt+e");
            const TopWindow menu = popupOnce();
            ASSERT_FALSE(menu.id.empty()) << "Alt+E opened no menu";
            if (menu.x == edit.x) {
                edit = menu;
                break;
            }
            xdotool("key Escape");
            std::this_thread::sleep_for(300ms);
        }
        std::this_thread::sleep_for(300ms);
        click(edit.x + 40, edit.y + 11);
        const TopWindow undo = popupOnce(edit.id);
        if (undo.id.empty())
            keep(std::string(screenshot) + "-edit");
        ASSERT_FALSE(undo.id.empty()) << "the Undo submenu did not open\n" << shownWindows();
        EXPECT_GT(undo.x, edit.x) << "the submenu opens beside the Edit menu";
        // Mapped before painted.
        std::this_thread::sleep_for(800ms);
        keep(screenshot);
        click(undo.x + 30, undo.y + 11);
    }
};

TEST_F(UndoScreen, TheUndoMenuUndoesAndRedoesTheFilterAndTheViewFollows)
{
    if (!onPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string path = m_folder + "/undo.vtm";
    std::ofstream(path)
        << "Sub Main()\r\n"
           " Dim doc As Long, hv As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
           " Dim row(0 To 199) As Integer\r\n"
           " doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n"
           " whole(2) = 200: whole(3) = 150\r\n"
           " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
           " For y = 0 To 149\r\n"
           "  For x = 0 To 199\r\n"
           "   If x >= 80 And x < 120 And y >= 55 And y < 95 Then row(x) = "
        << kSquare << " Else row(x) = " << kBackground
        << "\r\n"
           "  Next x\r\n"
           "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
           " Next y\r\n"
           " r = VtDocCloseVri(hv)\r\n"
           " r = VtFltDilate(MORPHO_2x2SQUARE, "
        << kPasses
        << ")\r\n"
           "End Sub\r\n";
    startProgram(m_display, {"--screen", "-S", path, "-M", "Main"});
    const std::string frame = frameTitled("");
    ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");

    const int before = kSquareSide * kSquareSide;
    const int filtered = (kSquareSide + kPasses) * (kSquareSide + kPasses);
    ASSERT_EQ(squareOnceItIs(filtered), filtered) << readFile(m_folder + "/program.log");

    // The filter's entry undoes it: the view shows the square as it was.
    ASSERT_NO_FATAL_FAILURE(chooseFirstUndoEntry(frame, "undo-menu"));
    EXPECT_EQ(squareOnceItIs(before), before);

    // The same entry, rebuilt as the redo, filters again.
    ASSERT_NO_FATAL_FAILURE(chooseFirstUndoEntry(frame, "redo-menu"));
    EXPECT_EQ(squareOnceItIs(filtered), filtered);
}

} // namespace
