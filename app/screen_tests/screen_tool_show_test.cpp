// The tools' show commands in a macro run on a real X server with a window
// manager (openbox): each opens its own tool's window, and a recorded
// Count/Size session replays on the screen as it does headless.  Skipped
// when Xvfb, xwd or openbox is not installed.  With VT_SCREENSHOT_DIR set,
// the tool windows are also kept there as PNG files (needs ImageMagick's
// convert).
#include "batch_run.h"
#include "x11_fixture.h"

#include <filesystem>

namespace {

class ToolShowScreen : public X11ScreenWithManager {
protected:
    std::string tree() { return run("xwininfo -display " + m_display + " -root -tree 2>/dev/null"); }

    void keepScreenshot(const std::string& id, const std::string& name)
    {
        const char* dir = std::getenv("VT_SCREENSHOT_DIR");
        if (!dir || !*dir || !onPath("convert"))
            return;
        run("xwd -display " + m_display + " -silent -id " + id + " | convert xwd:- '" + dir + "/" + name + ".png'");
    }

    // Runs the macro file's Main on the screen; true once the frame's title
    // names the image `last` that the macro makes at its end.
    bool runOnScreen(const std::string& path, const std::string& last)
    {
        startProgram(m_display, {"-S", path, "-M", "Main"});
        return !frameTitled(last, 30s).empty();
    }
};

// A grey image of 64 x 48 with two bright rectangles on black: 10 x 10 at
// (5, 5) and 8 x 5 at (30, 20).
constexpr const char* kImageWithTwoObjects
    = "Sub Objects()\r\n"
      "    Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
      "    Dim row(0 To 63) As Integer\r\n"
      "    r = VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\n"
      "    whole(2) = 64: whole(3) = 48\r\n"
      "    h = VtDocOpenVri(-3, 2, whole(0))\r\n"
      "    For y = 0 To 47\r\n"
      "        For x = 0 To 63\r\n"
      "            row(x) = 0\r\n"
      "            If x >= 5 And x <= 14 And y >= 5 And y <= 14 Then row(x) = 200\r\n"
      "            If x >= 30 And x <= 37 And y >= 20 And y <= 24 Then row(x) = 220\r\n"
      "        Next x\r\n"
      "        r = VtDocPutLine(h, y, row(0), 0)\r\n"
      "    Next y\r\n"
      "    r = VtDocCloseVri(h)\r\n"
      "End Sub\r\n";

// The show command of a tool opens that tool's window and the macro goes
// on (it makes a second image afterwards); no other tool's dialog opens.
TEST_F(ToolShowScreen, ShowCommandsOpenTheirOwnToolWindows)
{
    struct Case {
        const char* statement;
        const char* title; // the tool window's title
    };
    const Case cases[] = {
        {"VtBlbShow(1)", "ｶｳﾝﾄ/ｻｲｽﾞ"},
        {"VtFftShow(1)", "高速ﾌｰﾘｴ変換"},
    };
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const std::string path = m_folder + "/show.vtm";
        std::ofstream(path) << "Sub Main\r\n    VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\n    " << c.statement
                            << "\r\n    VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\nEnd Sub\r\n";
        const bool ended = runOnScreen(path, "New001");
        const std::string windows = tree();
        EXPECT_TRUE(ended) << "the macro stopped at its show command\n" << windows;
        EXPECT_EQ(windows.find("\"Batch Conversion\""), std::string::npos) << windows;
        const std::string tool = findWindow(c.title, 5s);
        EXPECT_FALSE(tool.empty()) << "no window titled " << c.title << "\n" << windows;
        if (!tool.empty())
            keepScreenshot(tool, std::string("show-") + (c.statement + 2));
        m_program.stop();
    }
}

// A session recorded through the Count/Size window (it records
// VtBlbShow(1) first) replays on the screen to the results table that the
// same macro gives headless; both list the two objects' areas.
TEST_F(ToolShowScreen, RecordedCountSizeSessionReplaysAsHeadless)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const auto macro = [&](const std::string& table) {
        return std::string(kImageWithTwoObjects)
            + "Sub Main\r\n"
              "    Objects\r\n"
              "    VtBlbShow(1)\r\n"
              "    VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
              "    VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
              "    VtBlbEnableMeas(BLBM_AREA, 1)\r\n"
              "    VtBlbSetRange(100, 255)\r\n"
              "    VtBlbCount()\r\n"
              "    VtBlbSaveData(\""
            + table
            + "\", S_DATA+S_HEADER)\r\n"
              "    VtBlbShow(0)\r\n"
              "    VtWsCreateEx(16, 16, 72, IMC_GRAY, 1)\r\n"
              "End Sub\r\n";
    };
    const std::string headlessTable = m_folder + "/headless.txt";
    const std::string headlessMacro = m_folder + "/headless.vtm";
    std::ofstream(headlessMacro) << macro(headlessTable);
    const batch_run::Outcome headless = batch_run::runProgram({"--headless", "-S", headlessMacro, "-M", "Main"});
    ASSERT_EQ(headless.status, 0) << headless.err;
    const std::string expected = readFile(headlessTable);
    ASSERT_FALSE(expected.empty()) << headless.err;
    for (const char* area : {"100", "40"})
        EXPECT_NE(expected.find(area), std::string::npos) << "no area " << area << " in\n" << expected;

    const std::string screenTable = m_folder + "/screen.txt";
    const std::string screenMacro = m_folder + "/screen.vtm";
    std::ofstream(screenMacro) << macro(screenTable);
    const bool ended = runOnScreen(screenMacro, "New001");
    EXPECT_TRUE(ended) << "the replay stopped\n" << tree() << readFile(m_folder + "/program.log");
    EXPECT_EQ(readFile(screenTable), expected);
}

} // namespace
