// A transient tool works on the active image: the area it is handed, the
// modified flag around its call and what becomes of the image it returns.
#include "aoiundo_fixture.h"

#include "vtproto/appmsg.h"
#include "ui/command.h"
#include "ui/imagewin.h"
#include "model/menu.h"
#include "test_paths.h"
#include "model/toolevent.h"
#include "model/toolmod.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Runs one menu item of the test tool against an image window and checks what the tool received
// and what the program did with its answer. The environment variables steer the tool, so a test
// sets them before run(), which adds a menu entry and executes it. The evidence comes back by
// three ways: the log file the tool writes, the pixels and modified flag of the image, and the
// windows or clipboard. The variables, the menu table and the loaded tools outlive a test, so
// TearDown clears them.
class TransientTool : public ImageWindowFixture {
protected:
    void SetUp() override
    {
        ImageWindowFixture::SetUp();
        RegisterImageDocumentTemplates();
        // The process id and the test name keep parallel runs and neighbouring tests from reading
        // each other's log.
        logPath = testBinaryFolder() + "transient-" + std::to_string(getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        // Lines left by an earlier process with the same id would satisfy the log searches.
        std::remove(logPath.c_str());
        setenv("VTTESTTOOL_LOG", logPath.c_str(), 1);
        setenv("VTTESTTOOL_TRANSIENT", "1", 1);
    }
    void TearDown() override
    {
        unsetenv("VTTESTTOOL_LOG");
        unsetenv("VTTESTTOOL_TRANSIENT");
        ClearToolEventTable();
        unsetenv("VTTESTTOOL_AREA");
        unsetenv("VTTESTTOOL_RESULT");
        std::remove(logPath.c_str());
        menuItemTable().reset();
        UnloadAllTools();
        CloseAllImages();
        SetImageWindowHooks({});
        SetOpenImageFileHook(nullptr);
        ImageWindowFixture::TearDown();
    }
    int run(DWORD flags)
    {
        MenuItemEntry entry;
        entry.module = "vttesttool.dll";
        entry.flags = flags;
        entry.number = 3;
        entry.commandId = 470;
        // A second run() in one test adds a second entry with command 470. That does no harm while
        // both calls pass the same flags, as either entry then starts the same call.
        menuItemTable().entries.push_back(entry);
        return ExecuteMenuItem(frame, 470, 0);
    }
    std::string log() const
    {
        // The file is read afresh at each call, so lines from a later run are seen. A log that
        // does not exist gives an empty string.
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    LONG modified() const
    {
        LONG value = 0;
        CorImgControl(record->image, COR_CTL_MODIFIED, 0, 0, &value);
        return value;
    }
    std::string logPath;
};

TEST_F(TransientTool, GetsAnAreaClippedToTheAreaOfInterest)
{
    SetWindowAoiType(view, 1);
    RECT aoi {10, 5, 29, 14};
    // SendMessage returns after the message is handled, so the pointer to the local rectangle is
    // valid throughout.
    SendMessage(frame, MSG_APP_REQUEST, REQ_SET_AOI_QUIET, reinterpret_cast<LPARAM>(&aoi));
    setenv("VTTESTTOOL_AREA", "write", 1);
    EXPECT_EQ(run(0), 1);
    EXPECT_NE(log().find("area rect 10 5 29 14"), std::string::npos) << log();
    // It wrote the area and nothing outside it.
    EXPECT_EQ(pixel(10, 5), 200);
    EXPECT_EQ(pixel(29, 14), 200);
    // The right and bottom edges belong to the area: columns 10 to 29 are written, so 9 and 30 are
    // the nearest columns that must stay 0.
    EXPECT_EQ(pixel(9, 5), 0);
    EXPECT_EQ(pixel(30, 14), 0);
}

TEST_F(TransientTool, WithoutAnImageWindowTheToolGetsNoArea)
{
    SetActiveImageWindow(nullptr);
    EXPECT_EQ(run(0), 1);
    EXPECT_NE(log().find("area=0 "), std::string::npos) << log();
    EXPECT_EQ(log().find("area rect"), std::string::npos);
}

TEST_F(TransientTool, AModifiedImageStaysModifiedWhenTheAreaWasNotChanged)
{
    CorImgControl(record->image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    setenv("VTTESTTOOL_AREA", "unmodify", 1);
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(modified(), 1);
    // An image that was not modified is left as the tool leaves it.
    CorImgControl(record->image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    // VTTESTTOOL_AREA still holds "unmodify" here, so the two runs differ in nothing but the flag
    // set beforehand.
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(modified(), 0);
}

TEST_F(TransientTool, AReturnedImageOpensInANewWindowUnderTheUntitledName)
{
    setenv("VTTESTTOOL_RESULT", "image", 1);
    // Asked before the run, because the window that opens takes this name.
    const std::string expectedName = NextUntitledName(nullptr, nullptr);
    const int before = ListImageWindows(nullptr, nullptr, 0);
    EXPECT_EQ(run(MIF_OPENS_RESULT), 1);
    ASSERT_EQ(ListImageWindows(nullptr, nullptr, 0), before + 1);
    HWND opened = GetActiveImageWindow();
    ASSERT_NE(opened, nullptr);
    char name[300] = {};
    GetWindowName(opened, name, sizeof name);
    EXPECT_EQ(name, expectedName);
    LONG size = 0;
    // One LONG carries both sizes, width in the low word and height in the high word: 8 by 6
    // arrives as 6 * 65536 + 8 = 393224.
    CorImgControl(GetImageWindowRecord(opened)->image, COR_CTL_SIZE, 0, 0, &size);
    EXPECT_EQ(LOWORD(size), 8);
    EXPECT_EQ(HIWORD(size), 6);
}

TEST_F(TransientTool, AReturnedImageIsCopiedToTheClipboardAndFreed)
{
    setenv("VTTESTTOOL_RESULT", "image", 1);
    ASSERT_TRUE(OpenClipboard(frame));
    // With the clipboard emptied first, a CF_DIB found after the run must have been put there by
    // it.
    EmptyClipboard();
    CloseClipboard();
    const int before = ListImageWindows(nullptr, nullptr, 0);
    EXPECT_EQ(run(MIF_COPIES_RESULT), 1);
    EXPECT_EQ(ListImageWindows(nullptr, nullptr, 0), before);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(frame));
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 8);
    // A DIB stored top-down has a negative height, so 6 and -6 are both accepted.
    EXPECT_EQ(std::abs(header->biHeight), 6);
    // The handle still belongs to the clipboard, so it is unlocked but not freed.
    GlobalUnlock(dib);
    CloseClipboard();
}

} // namespace
