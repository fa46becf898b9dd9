// Windows that take the user's input on a real X server with a window
// manager (openbox), driven with the mouse and the keys as a user drives
// them (xdotool): a click on an image window makes it the active image (and
// Copy copies that image), a file dialog takes the keys typed into it, a
// menu title opens its menu at the first click after a dialog or a tool
// window closed, and Enter in the AOI manager's name field renames the
// area and leaves the manager open.  What the program holds is asked by a
// macro handed to the running program (a second start with -S and -M).
// Skipped when Xvfb, openbox, xdotool or xwd is not installed.
#include "x11_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace screen_activation {

// Places on the main frame's client window (the one titled "Vistrel Prime
// - ..."), from its top left corner: the menu titles, and the two image
// windows the start macro puts at (20, 20) and (400, 100) of the MDI
// client, below the menu bar and the toolbar.
constexpr int kFileMenuX = 20, kMenuY = 8;
constexpr int kFirstCaptionX = 76, kFirstCaptionY = 88;     // New000's caption
constexpr int kFirstPictureX = 96, kFirstPictureY = 156;    // New000's picture (160 x 120)
constexpr int kSecondCaptionX = 446, kSecondCaptionY = 166; // New001's caption
constexpr int kSecondPictureX = 476, kSecondPictureY = 216; // New001's picture (120 x 90)

class ActivationOnX11 : public X11DrivenScreen {
protected:
    void TearDown() override
    {
        m_peer.stop();
        X11DrivenScreen::TearDown();
    }

    TopWindow mainFrame()
    {
        for (const TopWindow& w : windows())
            if (w.title.rfind("Vistrel Prime", 0) == 0 && w.width > 600)
                return w;
        return {};
    }

    // A popup menu of the frame is up (a small window titled as the
    // program), within the time.
    bool menuUp(std::chrono::milliseconds limit = 4s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            for (const TopWindow& w : windows())
                if (w.title == "Vistrel Prime" && w.width > 40 && w.width < 500 && w.height > 60)
                    return true;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    void clickAt(int x, int y, int clicks = 1)
    {
        xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " + std::to_string(clicks)
            + " --delay 120 1");
    }

    // The program started on a macro, its main frame titled with `image`
    // and (unless the macro opens a window that takes them) with the keys.
    void startWith(const std::string& body, const std::string& image, bool frameTakesKeys = true)
    {
        ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
        const std::string path = m_folder + "/start.vtm";
        std::ofstream(path) << "Sub Main()\r\n Dim r(0 To 3) As Long, n As Long\r\n" << body << "End Sub\r\n";
        startProgram(m_display, {"-S", path, "-M", "Main"});
        const std::string frame = frameTitled(image);
        ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
        // The window manager gives the frame the focus.
        if (frameTakesKeys) {
            ASSERT_TRUE(waitActiveWindow(frame)) << "the frame did not get the keys";
        }
    }

    // What `read` gives once it is `want` (a click, a key or a copy acts
    // a moment later), or its last answer after the time.
    static std::string onceItIs(
        const std::function<std::string()>& read, const std::string& want, std::chrono::milliseconds limit = 10s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::string got = read();
        while (got != want && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            got = read();
        }
        return got;
    }
    std::string activeImageOnceItIs(const std::string& want)
    {
        return onceItIs([this] { return activeImage(); }, want);
    }
    std::string clipboardImageOnceItIs(const std::string& want)
    {
        return onceItIs([this] { return clipboardImage(); }, want);
    }

    // Runs the body of a Sub Main (file #f open for its lines) in the
    // running program, handed to it by a second start: what it wrote.
    std::string ask(const std::string& body)
    {
        // A file of its own for each question.
        const std::string path = m_folder + "/ask" + std::to_string(++m_asked) + ".vtm";
        const std::string out = m_folder + "/ask.out";
        unlink(out.c_str());
        std::ofstream(path) << "Sub Main()\r\n Dim f As Integer, r As Long, n As Long, s As String, i As Integer\r\n"
                               " Dim info(11) As Integer\r\n"
                               " f = FreeFile\r\n Open \""
                            << out << "\" For Output As #f\r\n"
                            << body << " Print #f, \"end\"\r\n Close #f\r\nEnd Sub\r\n";
        return handOverMain(m_display, m_folder, path, out);
    }

    // "<title> <width>x<height>" of the active image.
    std::string activeImage()
    {
        const std::string out = ask(" s = Space$(200)\r\n r = VtWsGetName(-3, s, 0)\r\n"
                                    " r = VtDocGet(7, -3, info)\r\n"
                                    " i = InStr(s, Chr$(0))\r\n If i > 0 Then s = Left$(s, i - 1)\r\n"
                                    " Print #f, RTrim$(s) & \" \" & CStr(info(0)) & \"x\" & CStr(info(1))\r\n");
        const auto cut = out.find('\n');
        return cut == std::string::npos ? out : out.substr(0, cut);
    }

    // The first line another program of the session reads from the
    // clipboard ("image W H").
    std::string clipboardImage()
    {
        std::vector<std::string> env = programEnvironment(m_display, m_folder);
        env.push_back("QT_QPA_PLATFORM=xcb");
        spawn(m_peer, {testBinaryFolder() + "clipboard_desktop_peer", "read"}, env, m_folder + "/peer.log");
        m_peer.wait(30s);
        const std::string out = readFile(m_folder + "/peer.log");
        return out.substr(0, out.find('\n'));
    }

    Child m_peer;
    int m_asked = 0;
};

constexpr const char* kTwoImages = " VtWsCreateEx(160, 120, 72, IMC_GRAY, 1)\r\n VtDocMove(20, 20)\r\n"
                                   " VtWsCreateEx(120, 90, 72, IMC_RGB, 1)\r\n VtDocMove(400, 100)\r\n";

// Each click activates the image window it lands on, wherever on the
// window it lands; Copy then copies the image just activated.
TEST_F(ActivationOnX11, AClickOnAnImageWindowMakesItTheActiveImage)
{
    ASSERT_NO_FATAL_FAILURE(startWith(kTwoImages, "New001"));
    const TopWindow frame = mainFrame();
    ASSERT_FALSE(frame.id.empty());
    ASSERT_EQ(activeImage(), "New001 120x90") << "the last image made is the active one";
    const struct {
        const char* where;
        int x, y, clicks;
        const char* active;
    } clicks[] = {
        {"the first image's picture", kFirstPictureX, kFirstPictureY, 1, "New000 160x120"},
        {"the second image's caption", kSecondCaptionX, kSecondCaptionY, 1, "New001 120x90"},
        {"the first image's caption", kFirstCaptionX, kFirstCaptionY, 1, "New000 160x120"},
        {"a double click on the second image's picture", kSecondPictureX, kSecondPictureY, 2, "New001 120x90"},
        {"the first image's picture again", kFirstPictureX, kFirstPictureY, 1, "New000 160x120"},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.where);
        clickAt(frame.x + c.x, frame.y + c.y, c.clicks);
        EXPECT_EQ(activeImageOnceItIs(c.active), c.active);
    }
    // The first image is active now; Copy (Ctrl+C) copies it, and after a
    // click on the second one, the second.
    xdo("key ctrl+c");
    EXPECT_EQ(clipboardImageOnceItIs("image 160 120"), "image 160 120") << readFile(m_folder + "/program.log");
    clickAt(frame.x + kSecondPictureX, frame.y + kSecondPictureY);
    EXPECT_EQ(activeImageOnceItIs("New001 120x90"), "New001 120x90");
    xdo("key ctrl+c");
    EXPECT_EQ(clipboardImageOnceItIs("image 120 90"), "image 120 90") << readFile(m_folder + "/program.log");
}

// The main window's title names the active image ("Vistrel Prime - " and
// the image window's caption) after each way of activating one: a click,
// the next-window key, the Window menu's list and VtAppSelectDoc.  The
// title is read before any macro runs, whose end sets the title again.
TEST_F(ActivationOnX11, TheMainTitleNamesTheImageEachActivationMadeActive)
{
    ASSERT_NO_FATAL_FAILURE(startWith(kTwoImages, "New001"));
    const TopWindow frame = mainFrame();
    ASSERT_FALSE(frame.id.empty());
    const std::string first = "Vistrel Prime - New000 (1/1)", second = "Vistrel Prime - New001 (1/1)";
    const auto title = [&] {
        std::string t = run("DISPLAY=" + m_display + " xdotool getwindowname " + frame.id + " 2>/dev/null");
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
            t.pop_back();
        return t;
    };
    EXPECT_EQ(title(), second) << "the title at the start";
    const struct {
        const char* how;
        std::function<void()> activate;
        const char* title;
        const char* active;
    } ways[] = {
        {"a click on the first image's picture", [&] { clickAt(frame.x + kFirstPictureX, frame.y + kFirstPictureY); },
            "first", "New000 160x120"},
        {"a click on the second image's caption",
            [&] { clickAt(frame.x + kSecondCaptionX, frame.y + kSecondCaptionY); }, "second", "New001 120x90"},
        {"Ctrl+Tab, the next window", [&] { xdo("key ctrl+Tab"); }, "first", "New000 160x120"},
        {"Ctrl+F6, the next window", [&] { xdo("key ctrl+F6"); }, "second", "New001 120x90"},
        {"the Window menu's second entry",
            [&] {
                xdo("key alt+w");
                std::this_thread::sleep_for(500ms);
                xdo("key 2");
            },
            "first", "New000 160x120"},
        {"VtAppSelectDoc", [&] { ask(" r = VtAppSelectDoc(VtDocFind(\"New001 (1/1)\"))\r\n"); }, "second",
            "New001 120x90"},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        w.activate();
        const std::string wanted = std::string(w.title) == "first" ? first : second;
        std::string shown;
        for (int i = 0; i < 20 && (shown = title()) != wanted; ++i)
            std::this_thread::sleep_for(100ms);
        EXPECT_EQ(shown, wanted);
        EXPECT_EQ(activeImage(), w.active);
    }
}

// A file dialog opened with Ctrl+O takes the keys typed at once: the path
// typed and Enter open that file.  After it, and after a tool window closed,
// the first click on a menu title opens the menu.
TEST_F(ActivationOnX11, AFileDialogTakesTheKeysAndMenusAnswerTheFirstClickAfterwards)
{
    // A 4 x 2 grey bitmap file to open, written by the test.
    const std::string file = m_folder + "/typed.bmp";
    {
        const unsigned char header[54]
            = {'B', 'M', 54 + 24, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0,
                0, 0, 0, 24, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        const std::string pixels(24, '\x80');
        out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    }
    ASSERT_NO_FATAL_FAILURE(startWith(kTwoImages, "New001"));
    const TopWindow frame = mainFrame();
    ASSERT_FALSE(frame.id.empty());

    xdo("key ctrl+o");
    const TopWindow dialog = waitForTitle("Open File");
    ASSERT_FALSE(dialog.id.empty()) << "Ctrl+O opened no file dialog\n" << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(800ms);
    xdo("type --delay 30 '" + file + "'");
    std::this_thread::sleep_for(300ms);
    keepScreenshot(dialog.id, "file-dialog-typed");
    xdo("key Return");
    EXPECT_TRUE(waitGone("Open File")) << "Enter did not open the typed file: the keys went elsewhere";
    EXPECT_EQ(activeImageOnceItIs("typed.bmp 4x2"), "typed.bmp 4x2");

    // The first click on the File title opens its menu.
    clickAt(frame.x + kFileMenuX, frame.y + kMenuY);
    EXPECT_TRUE(menuUp()) << "the first click on a menu title after the file dialog opened nothing";
    xdo("key Escape");
    std::this_thread::sleep_for(500ms);

    // A tool window opened and closed by macro; then the same.
    const std::string opened = ask(" r = VtAoiManager(AOISHOWDLG, \"\")\r\n");
    const TopWindow manager = waitForTitle("AOI マネージャ");
    ASSERT_FALSE(manager.id.empty()) << opened;
    xdo("key Escape");
    EXPECT_TRUE(waitGone("AOI マネージャ"));
    std::this_thread::sleep_for(500ms);
    clickAt(frame.x + kFileMenuX, frame.y + kMenuY);
    EXPECT_TRUE(menuUp()) << "the first click on a menu title after a tool window closed opened nothing";
    xdo("key Escape");
}

// Enter in the AOI manager's name field renames the selected area and the
// manager stays open; the list shows the new name.
TEST_F(ActivationOnX11, EnterInTheAoiManagersNameFieldRenamesAndKeepsItOpen)
{
    ASSERT_NO_FATAL_FAILURE(startWith(" VtWsCreateEx(160, 120, 72, IMC_GRAY, 1)\r\n"
                                      " r(0) = 10: r(1) = 10: r(2) = 60: r(3) = 50\r\n"
                                      " n = VtAoiCreateBox(r(0))\r\n"
                                      " n = VtAoiManager(AOISHOWDLG, \"\")\r\n"
                                      " n = VtAoiManager(AOIADD, \"first\")\r\n",
        "New000", false));
    const TopWindow manager = waitForTitle("AOI マネージャ");
    ASSERT_FALSE(manager.id.empty()) << readFile(m_folder + "/program.log");
    // The new entry is selected and its name is in the field, which has
    // the keys (the field is the manager's first control).
    const Picture before = grabPainted(manager.id, 300);
    keepScreenshot(manager.id, "aoi-manager-before");
    ASSERT_TRUE(waitActive("AOI マネージャ")) << "the manager opened without the keys: " << activeTitle();
    // The window manager makes the window active before the program has
    // handed the keys to its first control: on a busy machine typing at
    // once can come first.
    std::this_thread::sleep_for(700ms);
    xdo("key End BackSpace BackSpace BackSpace BackSpace BackSpace");
    xdo("type --delay 30 renamed");
    xdo("key Return");
    std::this_thread::sleep_for(800ms);
    const TopWindow after = waitForTitle("AOI マネージャ", 1s);
    EXPECT_FALSE(after.id.empty()) << "Enter in the name field closed the manager";
    if (!after.id.empty())
        keepScreenshot(after.id, "aoi-manager-renamed");
    const std::string names = ask(" r = VtAoiGet(201, 0, n)\r\n Print #f, \"count \" & CStr(n)\r\n"
                                  " s = Space$(40)\r\n r = VtAoiGet(202, 0, s)\r\n i = InStr(s, Chr$(0))\r\n"
                                  " If i > 0 Then s = Left$(s, i - 1)\r\n Print #f, \"name \" & RTrim$(s)\r\n");
    EXPECT_NE(names.find("count 1\n"), std::string::npos) << names;
    EXPECT_NE(names.find("name renamed\n"), std::string::npos) << names;
    EXPECT_GT(before.width, 100);
}

} // namespace screen_activation
