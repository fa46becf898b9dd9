// Window placement in the settings store and INI files, centring, and the
// shortening of paths and names for display.
#include "fake_main_window.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// Gives each test a main window, through which the settings store is found, and the screen
// measures needed to work out expected positions.
class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen size must be set before the measures below are read, or they would describe
        // another screen than the one the placement code clamps to.
        vtsys::harness::setScreenSize(1280, 1024);
        m_main = vttest::createFakeMainWindow(vttest::testRoot() + "/placement.ini");
        ASSERT_NE(m_main, nullptr);
        // The full-screen measures describe the client area of a maximised window, not the whole
        // 1280 by 1024 screen.
        m_cx = GetSystemMetrics(SM_CXFULLSCREEN);
        m_cy = GetSystemMetrics(SM_CYFULLSCREEN);
        m_caption = GetSystemMetrics(SM_CYCAPTION);
    }
    void TearDown() override { DestroyWindow(m_main); }

    // Takes a size, while placements hold edges: x 100 with width 400 is stored as right 500. The
    // window class is not registered here and must exist before the first call.
    HWND makeWindow(DWORD style, int x, int y, int w, int h)
    {
        return CreateWindowEx(0, "VtFakeMainWindow", "Tool", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    }
    // Writes a placement text directly, so a test can restore values that no window on this screen
    // would produce.
    void storeValue(const char* text)
    {
        HKEY root = OpenRootKey(m_main, 1, KEY_WRITE);
        // Inside a helper, ASSERT leaves only the helper. The calling test goes on and fails later
        // on its positions.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(SetRegistryString("Windows", "Tool", text, root), 1);
        CloseRootKey(root);
    }
    static WINDOWPLACEMENT placementOf(HWND w)
    {
        WINDOWPLACEMENT wp {};
        // GetWindowPlacement needs the length set beforehand. Its rcNormalPosition is the restored
        // rectangle even while the window is maximised, which GetWindowRect would not give.
        wp.length = sizeof wp;
        GetWindowPlacement(w, &wp);
        return wp;
    }

    HWND m_main = nullptr;
    int m_cx = 0, m_cy = 0, m_caption = 0;
};

TEST_F(PlacementTest, MaximisedWindowComesBackMaximised)
{
    HWND tool = makeWindow(WS_OVERLAPPEDWINDOW, 100, 120, 400, 300);
    ShowWindow(tool, SW_SHOWMAXIMIZED);
    // The result is 0 here and also without a main window, so the stored text is read back to see
    // what was saved.
    EXPECT_EQ(SaveWindowPlacement(tool, m_main, "Windows", "Tool"), 0);
    char text[200] = {};
    HKEY root = OpenRootKey(m_main, 1, KEY_READ);
    GetRegistryString("Windows", "Tool", "", text, sizeof text, root);
    CloseRootKey(root);
    unsigned flags = 0, show = 0;
    int l = 0, t = 0, r = 0, b = 0;
    // The text is flags, show command and four edges. All six must be read, because the variables
    // would otherwise keep their zeros and give misleading failures.
    ASSERT_EQ(std::sscanf(text, "%u %u (%d,%d,%d,%d)", &flags, &show, &l, &t, &r, &b), 6) << text;
    EXPECT_EQ(show, static_cast<unsigned>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(l, 100);
    EXPECT_EQ(b, 420);
    DestroyWindow(tool);

    // Created at another place and size, so 100 and 500 can only come from the stored value.
    HWND again = makeWindow(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    EXPECT_NE(RestoreWindowPlacement(again, m_main, "Windows", "Tool"), 0);
    WINDOWPLACEMENT wp = placementOf(again);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition.left, 100);
    EXPECT_EQ(wp.rcNormalPosition.right, 500);

    // The given show command replaces the stored one, while the rectangle still comes from the
    // store.
    EXPECT_NE(RestoreWindowPlacementShowCmd(again, m_main, "Windows", "Tool", SW_SHOWNORMAL), 0);
    wp = placementOf(again);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.rcNormalPosition.left, 100);
    EXPECT_EQ(wp.rcNormalPosition.top, 120);
    EXPECT_EQ(wp.rcNormalPosition.right, 500);
    EXPECT_EQ(wp.rcNormalPosition.bottom, 420);
    DestroyWindow(again);
}

// A window without a sizing border keeps its own 300 by 200 although the stored rectangle is 400
// by 300. Only the position is taken, then pulled back so that two caption heights of width and
// one of height stay on the screen.
TEST_F(PlacementTest, DialogWithoutBorderKeepsSizeAndStaysReachable)
{
    storeValue("0 1 (2500,1900,2900,2200)"); // saved on a larger screen
    HWND dlg = makeWindow(WS_POPUP | WS_CAPTION, 10, 10, 300, 200);
    EXPECT_NE(RestoreWindowPlacement(dlg, m_main, "Windows", "Tool"), 0);
    const RECT r = placementOf(dlg).rcNormalPosition;
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(r.left, m_cx - 2 * m_caption);
    EXPECT_EQ(r.top, m_cy - m_caption);
    DestroyWindow(dlg);
}

// The stored rectangle is 10 wide and 5 high and lies off the screen. The corner moves to 0,0 and
// the size grows to the minimum, two caption heights by one. The sscanf-like text must be read
// with any number of blanks.
TEST_F(PlacementTest, StoredValueWithExtraBlanksAndTinySize)
{
    storeValue("0   1  (-50,-30,-40,-25)");
    HWND tool = makeWindow(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    RestoreWindowPlacement(tool, m_main, "Windows", "Tool");
    const RECT r = placementOf(tool).rcNormalPosition;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 2 * m_caption);
    EXPECT_EQ(r.bottom - r.top, m_caption);
    DestroyWindow(tool);
}

TEST_F(PlacementTest, WindowWithoutValueIsCentred)
{
    HWND tool = makeWindow(WS_OVERLAPPEDWINDOW, 5, 5, 401, 301);
    // No test here writes a value named "Missing", so nothing can be found for it.
    RestoreWindowPlacement(tool, m_main, "Windows", "Missing");
    const RECT r = placementOf(tool).rcNormalPosition;
    // Centred in the full-screen client area, whereas CenterDlgBox below uses the whole screen.
    EXPECT_EQ(r.left, (m_cx - 401 - 1) / 2);
    EXPECT_EQ(r.top, (m_cy - 301 - 1) / 2);
    EXPECT_EQ(r.right - r.left, 401);
    DestroyWindow(tool);
}

TEST_F(PlacementTest, NoMainWindowKeepsCurrentPlacement)
{
    HWND tool = makeWindow(WS_OVERLAPPEDWINDOW, 50, 60, 300, 200);
    EXPECT_EQ(SaveWindowPlacement(tool, nullptr, "Windows", "Tool"), 0);
    EXPECT_NE(RestoreWindowPlacement(tool, nullptr, "Windows", "Tool"), 0);
    const RECT r = placementOf(tool).rcNormalPosition;
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    DestroyWindow(tool);
}

// Edges are clamped one by one and the rectangle is not shifted: left -20 becomes 0 and right
// stays 30. That is narrower than two captions, so right becomes 0 + 40. Bottom 15 becomes 10 + 20
// in the same way.
TEST_F(PlacementTest, IniPositionIsClampedToMinimumSize)
{
    const std::string ini = vttest::testRoot() + "/pos.ini";
    std::ofstream(ini, std::ios::trunc) << "[Pos]\nTool=-20,10,30,15,1\nShort=5,6\n";
    RECT r {1, 2, 3, 4};
    int fifth = 0;
    // The expected 40 and 30 are written as plain numbers and hold only for a caption height of
    // 20.
    ASSERT_EQ(m_caption, 20);
    EXPECT_EQ(LoadWinPosFromIniFile(ini.c_str(), "Pos", "Tool", &r, &fifth), 1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(fifth, 1);

    RECT missing {1, 2, 3, 4};
    // Without an entry the result is 0 and the rectangle keeps the caller's values, so defaults
    // can be filled in beforehand.
    EXPECT_EQ(LoadWinPosFromIniFile(ini.c_str(), "Pos", "Nothing", &missing, nullptr), 0);
    EXPECT_EQ(missing.left, 1);
    EXPECT_EQ(missing.bottom, 4);

    RECT partial {100, 200, 300, 400};
    fifth = 9;
    // Two of the five fields are enough for a result of 1. The result therefore does not tell
    // whether the size or the fifth value was read.
    EXPECT_EQ(LoadWinPosFromIniFile(ini.c_str(), "Pos", "Short", &partial, &fifth), 1);
    EXPECT_EQ(partial.left, 5);
    EXPECT_EQ(partial.top, 6);
    EXPECT_EQ(partial.right, 300) << "a missing field keeps the caller's value";
    EXPECT_EQ(fifth, 9);
}

TEST_F(PlacementTest, IniPositionRoundTrip)
{
    const std::string ini = vttest::testRoot() + "/roundtrip.ini";
    HWND tool = makeWindow(WS_OVERLAPPEDWINDOW, 30, 40, 250, 150);
    EXPECT_NE(SaveWinPosToIniFile(ini.c_str(), "Pos", "Tool", tool), 0);
    RECT r {};
    int fifth = 0;
    EXPECT_EQ(LoadWinPosFromIniFile(ini.c_str(), "Pos", "Tool", &r, &fifth), 1);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    // The file holds edges, not sizes: 30 + 250 = 280 and 40 + 150 = 190.
    EXPECT_EQ(r.right, 280);
    EXPECT_EQ(r.bottom, 190);
    EXPECT_EQ(fifth, 1);
    DestroyWindow(tool);
}

TEST_F(PlacementTest, CenterDlgBoxTwiceKeepsSize)
{
    HWND dlg = makeWindow(WS_POPUP | WS_CAPTION, 0, 0, 321, 123);
    EXPECT_NE(CenterDlgBox(dlg, nullptr), 0);
    // The second call starts from the centred position. The odd size would show a loss of one
    // pixel by rounding in either call.
    EXPECT_NE(CenterDlgBox(dlg, nullptr), 0);
    RECT r {};
    GetWindowRect(dlg, &r);
    EXPECT_EQ(r.right - r.left, 321);
    EXPECT_EQ(r.bottom - r.top, 123);
    EXPECT_EQ(r.left, (1280 - 321) / 2);
    EXPECT_EQ(r.top, (1024 - 123) / 2);
    // Centred on a reference window.
    HWND ref = makeWindow(WS_OVERLAPPEDWINDOW, 100, 100, 400, 400);
    CenterDlgBox(dlg, ref);
    GetWindowRect(dlg, &r);
    // The reference window spans 100 to 500, so left is the middle of both spans: (600 - 321) / 2
    // = 139.
    EXPECT_EQ(r.left, (100 + 500 - 321) / 2);
    DestroyWindow(ref);
    DestroyWindow(dlg);
}

// MoveRect sets the corner to the given point and keeps the size, unlike OffsetLRect, which adds
// to it. The width of 40 puts right at -5 + 40 = 35.
TEST(PlacementRect, MoveRectAndAppWindow)
{
    RECT r {10, 20, 50, 80};
    MoveRect(&r, -5, 7);
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 35);
    EXPECT_EQ(r.bottom, 67);
    EXPECT_EQ(GetHwndAppFromWs(nullptr), nullptr);
}

TEST(PlacementVersion, GuiStyleFollowsVersion)
{
    DWORD major = 0;
    const int version = GetWindowsVersion(&major, nullptr, nullptr);
    const int style = GetGuiStyleEx();
    if (version == VT_WINVER_NT && major >= 5) {
        EXPECT_EQ(style, VT_GUISTYLE_WIN2000);
    }
    // GetGuiStyle answers with the Windows 95 style where the extended function says Windows 2000.
    // Other styles are the same in both.
    EXPECT_EQ(GetGuiStyle(), style == VT_GUISTYLE_WIN2000 ? VT_GUISTYLE_WIN95 : style);
}

// ---- Shortening for display ---------------------------------------------------------

std::string compactPath(const std::string& path)
{
    // Eight more bytes than the function may use. The first of them must still hold its mark after
    // the call, and the text itself must end inside the buffer.
    char out[COMPACT_PATH_SIZE + 8];
    std::memset(out, '#', sizeof out);
    CompactFilePath(path.c_str(), out);
    EXPECT_EQ(out[COMPACT_PATH_SIZE], '#') << "wrote past the 50-byte buffer";
    return out;
}

// Builds a path of 3 + 10 * 9 + 10 = 103 characters, about twice what fits.
std::string tenDirectories(char sep)
{
    std::string path = std::string("C:") + sep;
    for (int i = 1; i <= 10; ++i) {
        char dir[16];
        std::snprintf(dir, sizeof dir, "folder%02d", i); // 8 characters
        path += dir;
        path += sep;
    }
    return path + "report.txt";
}

TEST(CompactFilePath, DrivePathWithTenDirectories)
{
    // Whole folders are kept from the end while they fit: three give 44 characters, and a fourth
    // would make 53 with a limit of 49.
    EXPECT_EQ(compactPath(tenDirectories('\\')), "C:\\...\\folder08\\folder09\\folder10\\report.txt");
    // The same path written with '/' is shortened the same way, marked with its own separator.
    EXPECT_EQ(compactPath(tenDirectories('/')), "C:/.../folder08/folder09/folder10/report.txt");
}

TEST(CompactFilePath, ShortPathsAreCopiedWhole)
{
    char out[COMPACT_PATH_SIZE];
    // The result is the length of the path as given, 13, although the final point is dropped and
    // the text has 12 characters.
    EXPECT_EQ(CompactFilePath("C:\\data\\file.", out), 13);
    EXPECT_STREQ(out, "C:\\data\\file");
    EXPECT_EQ(CompactFilePath("/home/user/a.txt", out), 16);
    EXPECT_STREQ(out, "/home/user/a.txt");
}

// The cut names fill the limit exactly. In the first row "C:\...\" takes 7, the name 35 and "..."
// with ".txt" another 7, together 49. When the prefix or the extension is longer, the name gives
// up the difference. The Linux row drops whole folders instead and ends at 45.
TEST(CompactFilePath, LongNamesAndExtensionsAreCut)
{
    const std::string longName(60, 'n');
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        // The name alone is too long: cut, after the marker.
        {"C:\\dir\\" + longName + ".txt", "C:\\...\\" + std::string(35, 'n') + "....txt"},
        // No separator after the prefix: no marker.
        {"C:\\" + longName + ".txt", "C:\\" + std::string(39, 'n') + "....txt"},
        // A long extension is shown as 7 characters and "...".
        {"C:\\dir\\" + std::string(40, 'n') + ".extension", "C:\\...\\" + std::string(29, 'n') + "....extens..."},
        // A long UNC server name is shortened first.
        {"\\\\averyveryverylongservername\\share\\" + std::string(30, 'f') + ".dat",
            "\\\\averyver...\\...\\" + std::string(24, 'f') + "....dat"},
        // Folders of a Linux path.
        {"/home/" + std::string(20, 'u') + "/projects/" + std::string(20, 'p') + "/result.tif",
            "/.../projects/" + std::string(20, 'p') + "/result.tif"},
    };
    for (const Case& c : cases) {
        const std::string got = compactPath(c.path);
        EXPECT_EQ(got, c.expected) << c.path;
        EXPECT_LE(got.size(), 49u) << c.path;
    }
}

TEST(CompactFilePath, NeverExceeds49Characters)
{
    // Starts just below the limit and goes well past it. The path with 46 letters after "C:\" has
    // exactly 49 characters, the longest that needs no cut.
    for (size_t n = 45; n < 120; n += 7) {
        for (const std::string& p :
            {std::string(n, 'x'), "C:\\" + std::string(n, 'y'), "\\\\srv\\" + std::string(n, 'z') + ".ab",
                "/a/b/c/" + std::string(n, 'w') + ".verylongext", "C:\\" + std::string(46, 'q')}) {
            EXPECT_LE(compactPath(p).size(), 49u) << p;
        }
    }
}

// The size includes the terminator, so 13 bytes hold 12 characters. The longer name keeps 5
// letters, since "..." and ".txt" take the other 7. Folders are left out with either separator.
TEST(CompactFileName, FitsOrIsCut)
{
    char out[13];
    CompactFileName("C:\\dir\\abcdefghijkl", out, sizeof out); // 12 characters
    EXPECT_STREQ(out, "abcdefghijkl");
    CompactFileName("/dir/abcdefghijklmnop.txt", out, sizeof out);
    EXPECT_STREQ(out, "abcde....txt");
    CompactFileName("name.", out, sizeof out);
    EXPECT_STREQ(out, "name");
    CompactFileName("abcdefghijklmnop.extension", out, sizeof out);
    EXPECT_LE(std::strlen(out), 12u);
    // Too small even for the marker and the extension, yet the text must still be terminated
    // within the 3 bytes.
    char tiny[3];
    CompactFileName("abcdefgh.txt", tiny, sizeof tiny);
    EXPECT_LE(std::strlen(tiny), 2u);
}

} // namespace
