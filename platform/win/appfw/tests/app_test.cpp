// The application object: run loop, idle, pre-translation, start and exit,
// profile values and the command line.
#include "appfw/app.h"
#include "appfw/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace appfw;

namespace {

// Runs a real Win32 message loop on the test's own thread and checks what the application object
// makes of it. The loop tests end run() through PostQuitMessage, called by an idle override or by
// the test itself, and the quit code comes back as the result. The start tests go through start():
// initInstance makes a frame, and either a posted close or a failed start ends the application.
// The profile tests write below the current user's registry key and read the values back, while
// the last test works on strings alone.
class LoopApp : public Application {
public:
    std::vector<LONG> idleCalls;
    int quitAfterRounds = 1;
    int rounds = 0;
    HWND poke = nullptr;

    bool onIdle(LONG count) override
    {
        idleCalls.push_back(count);
        if (count == 2) {
            ++rounds;
            // In the first of two rounds the posted message wakes the loop and restarts the count
            // at 0; in the last round the quit ends it. With neither, the loop would wait for a
            // message that no one sends.
            if (rounds >= quitAfterRounds)
                PostQuitMessage(7);
            else if (poke)
                PostMessage(poke, WM_USER + 1, 0, 0);
            // False says that idle work is done until another message arrives; the true below asks
            // for the next count.
            return false;
        }
        return true;
    }
};

class Recorder : public Window {
public:
    std::vector<UINT> seen;
    bool eatKeys = false;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before the base class acts, so a message counts as seen once it is dispatched
        // here.
        seen.push_back(msg);
        return Window::windowProc(msg, wParam, lParam);
    }
    // True means consumed: the loop must then neither translate nor dispatch the message.
    bool preTranslateMessage(MSG* msg) override { return eatKeys && msg->message == WM_KEYDOWN; }
};

} // namespace

TEST(ApplicationLoop, IdleRunsWithRisingCountsAndQuitCodeEndsTheLoop)
{
    LoopApp app;
    EXPECT_EQ(app.run(), 7);
    EXPECT_EQ(app.idleCalls, (std::vector<LONG> {0, 1, 2}));
    EXPECT_EQ(app.quitCode(), 7);
}

TEST(ApplicationLoop, IdleStartsAgainFromZeroAfterAMessage)
{
    LoopApp app;
    Recorder target;
    ASSERT_TRUE(target.createEx(0, nullptr, "t", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    app.poke = target.hwnd();
    app.quitAfterRounds = 2;
    EXPECT_EQ(app.run(), 7);
    EXPECT_EQ(app.idleCalls, (std::vector<LONG> {0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(std::count(target.seen.begin(), target.seen.end(), WM_USER + 1), 1);
}

TEST(ApplicationLoop, PreTranslationOfAParentConsumesTheChildsMessage)
{
    Application app;
    Recorder top, child;
    ASSERT_TRUE(top.createEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    ASSERT_TRUE(child.create(nullptr, "child", WS_CHILD | WS_VISIBLE, RECT {0, 0, 50, 50}, top.hwnd(), 5));
    app.setMainWindow(&top);
    top.eatKeys = true;
    PostMessage(child.hwnd(), WM_KEYDOWN, 'A', 0);
    PostMessage(child.hwnd(), WM_CHAR, 'a', 0);
    // WM_QUIT is handed out only once the posted messages are drained, so both key messages are
    // handled first.
    PostQuitMessage(3);
    EXPECT_EQ(app.run(), 3);
    EXPECT_EQ(std::count(child.seen.begin(), child.seen.end(), WM_KEYDOWN), 0);
    // The one WM_CHAR is the posted one; a translated key press would have added a second.
    EXPECT_EQ(std::count(child.seen.begin(), child.seen.end(), WM_CHAR), 1);
    // The windows are destroyed before app, which was declared first, so its pointer is cleared
    // while top still exists.
    app.setMainWindow(nullptr);
}

namespace {

class StartApp : public Application {
public:
    bool initOk = true;
    bool exited = false;
    FrameWnd* frame = nullptr;
    bool initInstance() override
    {
        frame = new FrameWnd;
        frame->setAutoDelete(true);
        if (!frame->createFrame("Main", WS_OVERLAPPEDWINDOW, nullptr))
            return false;
        setMainWindow(frame);
        // Posted rather than sent, so the frame closes only when the loop runs, after this method
        // has returned.
        if (initOk)
            PostMessage(frame->hwnd(), WM_CLOSE, 0, 0);
        return initOk;
    }
    int exitInstance() override
    {
        exited = true;
        return initOk ? Application::exitInstance() : 42;
    }
};

} // namespace

TEST(ApplicationStart, ClosingTheMainWindowEndsTheLoopWithExitInstance)
{
    StartApp app;
    EXPECT_EQ(app.start(nullptr, {"a.tif"}), 0);
    EXPECT_TRUE(app.exited);
    EXPECT_EQ(app.mainWindow(), nullptr);
    EXPECT_EQ(app.args(), std::vector<std::string> {"a.tif"});
}

TEST(ApplicationStart, FailedInstanceStartDestroysTheMainWindowAndExits)
{
    StartApp app;
    app.initOk = false;
    // 42 comes from exitInstance alone, so that method runs after a failed start too and supplies
    // the result.
    EXPECT_EQ(app.start(nullptr, {}), 42);
    EXPECT_TRUE(app.exited);
    EXPECT_EQ(app.mainWindow(), nullptr);
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.setAppName("Vistrel Prime");
        app.setRegistryKey("Kestrane Systems\\Test");
        app.setProfileName("vtwin32.ini");
    }
    Application app;
};

TEST_F(ProfileTest, ValuesLiveUnderTheApplicationsKey)
{
    EXPECT_EQ(app.appRegistryPath(), "Software\\Kestrane Systems\\Test\\vtwin32.ini");
    ASSERT_TRUE(app.writeProfileInt("Settings", "Count", -5));
    ASSERT_TRUE(app.writeProfileString("Settings", "Name", "cells.tif"));
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kestrane Systems\\Test\\vtwin32.ini\\Settings", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, "Count", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    RegCloseKey(key);
    // -5 is stored as the DWORD 0xFFFFFFFB and must come back signed.
    EXPECT_EQ(app.getProfileInt("Settings", "Count", 0), -5);
    EXPECT_EQ(app.getProfileString("Settings", "Name"), "cells.tif");
}

TEST_F(ProfileTest, MissingOrMistypedValuesGiveTheDefault)
{
    EXPECT_EQ(app.getProfileInt("Nothing", "Here", 17), 17);
    EXPECT_EQ(app.getProfileString("Nothing", "Here", "dflt"), "dflt");
    ASSERT_TRUE(app.writeProfileString("S", "Text", "12"));
    // The text "12" is not converted to a number: the stored type decides, and the default 3 is
    // returned.
    EXPECT_EQ(app.getProfileInt("S", "Text", 3), 3);
    ASSERT_TRUE(app.writeProfileInt("S", "Number", 12));
    EXPECT_EQ(app.getProfileString("S", "Number", "x"), "x");
    std::vector<BYTE> data;
    EXPECT_FALSE(app.getProfileBinary("S", "Number", data));
}

TEST_F(ProfileTest, BinaryValuesRoundTripAndEntriesCanBeDeleted)
{
    // Zero bytes in the middle show that the length is stored and no terminator ends the data.
    const std::vector<BYTE> bytes {0, 1, 2, 255, 0, 7};
    ASSERT_TRUE(app.writeProfileBinary("Bin", "Layout", bytes));
    std::vector<BYTE> back;
    ASSERT_TRUE(app.getProfileBinary("Bin", "Layout", back));
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(app.deleteProfileEntry("Bin", "Layout"));
    EXPECT_FALSE(app.getProfileBinary("Bin", "Layout", back));
    ASSERT_TRUE(app.writeProfileInt("Bin", "Other", 1));
    // An empty entry name deletes the whole section, so "Other" falls back to 9 below.
    ASSERT_TRUE(app.deleteProfileEntry("Bin", ""));
    EXPECT_EQ(app.getProfileInt("Bin", "Other", 9), 9);
}

TEST(CommandLine, SplitKeepsQuotedBlanksAndParseSeparatesFilesFromFlags)
{
    EXPECT_EQ(CommandLineInfo::split("a.tif  \"my file.tif\"\t-S \"\" x"),
        (std::vector<std::string> {"a.tif", "my file.tif", "-S", "", "x"}));
    CommandLineInfo info;
    info.parse({"-Embedding", "one.tif", "/i", "two.tif"});
    EXPECT_TRUE(info.embedding);
    // The argument was "/i": either prefix marks a flag, and case is ignored.
    EXPECT_TRUE(info.hasFlag("I"));
    EXPECT_EQ(info.fileName, "one.tif");
    EXPECT_EQ(info.fileNames, (std::vector<std::string> {"one.tif", "two.tif"}));
    // The embedding flag outweighs the file names, which are still collected.
    EXPECT_EQ(info.shellCommand, CommandLineInfo::Shell::Nothing);
    // A second parse starts afresh; the embedding flag of the first must not linger.
    info.parse({});
    EXPECT_EQ(info.shellCommand, CommandLineInfo::Shell::FileNew);
}
