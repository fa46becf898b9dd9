// Named shared memory, the channel to the main window, the keyboard hook
// and the frame and mode helpers.
#include "fake_main_window.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SharedMemory, ZeroFilledBlockReadAndWrite)
{
    HANDLE block = CorAllocSharedMemory("VtTestBlock", SHM_ZEROINIT, 4096);
    ASSERT_NE(block, nullptr);
    std::vector<BYTE> bytes(4096, 0xCC);
    ASSERT_NE(CorReadSharedMemory("VtTestBlock", nullptr, bytes.data(), 0, 4096), 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    const char text[] = "hello block";
    EXPECT_NE(CorWriteSharedMemory("VtTestBlock", nullptr, text, 100, sizeof text), 0);
    char back[sizeof text] = {};
    EXPECT_NE(CorReadSharedMemory(nullptr, block, back, 100, sizeof back), 0);
    EXPECT_STREQ(back, text);

    auto* view = static_cast<char*>(CorLockSharedMemory("VtTestBlock", nullptr, FILE_MAP_ALL_ACCESS));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view + 100, text);
    view[0] = 'Z';
    EXPECT_NE(CorUnlockSharedMemory(view), 0);
    EXPECT_EQ(CorUnlockSharedMemory(nullptr), 0);
    char first = 0;
    EXPECT_NE(CorReadSharedMemory("VtTestBlock", nullptr, &first, 0, 1), 0);
    EXPECT_EQ(first, 'Z');

    EXPECT_EQ(CorFreeSharedMemory("VtTestBlock", block), 0);
    EXPECT_EQ(CorReadSharedMemory("VtTestBlock", nullptr, &first, 0, 1), 0) << "the block outlived its last handle";
}

TEST(SharedMemory, CopiesNeverRunPastTheBlock)
{
    HANDLE block = CorAllocSharedMemory("VtTestSmall", 0, 16);
    ASSERT_NE(block, nullptr);
    char buffer[64] = {};
    EXPECT_EQ(CorWriteSharedMemory(nullptr, block, buffer, 8, 32), 0);
    EXPECT_EQ(CorReadSharedMemory(nullptr, block, buffer, 0, 17), 0);
    EXPECT_NE(CorReadSharedMemory(nullptr, block, buffer, 0, 16), 0);
    CorFreeSharedMemory(nullptr, block);
    EXPECT_EQ(CorLockSharedMemory("VtTestMissing", nullptr, FILE_MAP_READ), nullptr);
    EXPECT_EQ(CorReadSharedMemory("VtTestMissing", nullptr, buffer, 0, 1), 0);
}

// Another process that holds a block may cut it short at any time (here
// this process does it through the block's object in /dev/shm): copies
// are then refused, not faulted.
TEST(SharedMemory, CopiesOfABlockShrunkByAnotherHolderAreRefused)
{
    HANDLE block = CorAllocSharedMemory("VtTestShrunk", 0, 4096);
    ASSERT_NE(block, nullptr);
    const std::string prefix = "vistrel." + std::to_string(getuid()) + ".";
    const std::string suffix = ".f.VtTestShrunk";
    int cut = 0;
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* e = readdir(dir)) {
            const std::string entry = e->d_name;
            if (entry.compare(0, prefix.size(), prefix) == 0 && entry.size() > suffix.size()
                && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0) {
                const int fd = shm_open(("/" + entry).c_str(), O_RDWR | O_CLOEXEC, 0);
                cut += fd >= 0 && ftruncate(fd, 0) == 0;
                if (fd >= 0)
                    close(fd);
            }
        }
        closedir(dir);
    }
    ASSERT_EQ(cut, 1);
    char buffer[16] = {};
    EXPECT_EQ(CorReadSharedMemory(nullptr, block, buffer, 0, sizeof buffer), 0);
    EXPECT_EQ(CorReadSharedMemory("VtTestShrunk", nullptr, buffer, 100, sizeof buffer), 0);
    EXPECT_EQ(CorWriteSharedMemory(nullptr, block, buffer, 0, sizeof buffer), 0);
    CorFreeSharedMemory(nullptr, block);
}

TEST(Channel, MacroRecordLineWithoutWindowReturnsLength)
{
    EXPECT_EQ(MacroRecordLine(nullptr, "VtWsOpen(\"a.tif\")"), 17);
    EXPECT_EQ(MacroRecordLine(nullptr, ""), 0);
}

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_main = vttest::createFakeMainWindow();
        ASSERT_NE(m_main, nullptr);
        std::lock_guard guard(vttest::fakeMain().lock);
        vttest::fakeMain().recorded.clear();
        vttest::fakeMain().recordedKinds.clear();
        vttest::fakeMain().forwardedKeys.clear();
    }
    void TearDown() override { DestroyWindow(m_main); }
    HWND m_main = nullptr;
};

TEST_F(ChannelTest, StatementIsRecordedAsPlainLine)
{
    MacroRecordLine(m_main, "VtWsZoom(2)");
    ASSERT_EQ(vttest::fakeMain().recorded.size(), 1u);
    EXPECT_EQ(vttest::fakeMain().recorded[0], "VtWsZoom(2)");
    EXPECT_EQ(vttest::fakeMain().recordedKinds[0], static_cast<WPARAM>(MACRO_KIND_PLAIN));
    // The block exists only during the exchange.
    char c = 0;
    EXPECT_EQ(CorReadSharedMemory(KS_GALLERY_NAME, nullptr, &c, 0, 1), 0);
}

TEST_F(ChannelTest, QuestionsAreAnswered)
{
    char answer[REQ_TEXT_BUFFER_SIZE] = {};
    AskAppChannel(m_main, vttest::kCmdAskMacroFile, 0, answer, sizeof answer, 0);
    EXPECT_STREQ(answer, "C:\\macros\\demo.vtm");
    AskAppChannel(m_main, vttest::kCmdAskMacroName, 1, answer, sizeof answer, 8);
    EXPECT_STREQ(answer, "Second");
    AskAppChannel(m_main, vttest::kCmdAskMacroName, 7, answer, sizeof answer, 8);
    EXPECT_STREQ(answer, "");
    EXPECT_EQ(PassPluginMsgToFrame(m_main, 'Q', 0), 0);
}

TEST_F(ChannelTest, ConcurrentSendersDoNotCorruptEachOther)
{
    constexpr int kPerSender = 40;
    std::atomic<int> finished {0};
    const DWORD mainThread = GetCurrentThreadId();
    auto sender = [&](char tag) {
        for (int i = 0; i < kPerSender; ++i) {
            // Statements of different lengths, so that a block of one sender
            // read for the other shows at once.
            const std::string statement = std::string(static_cast<size_t>(5 + (i % 7) * 13), tag) + std::to_string(i);
            MacroRecordLine(m_main, statement.c_str());
        }
        ++finished;
        PostThreadMessage(mainThread, WM_NULL, 0, 0);
    };
    std::thread a(sender, 'a');
    std::thread b(sender, 'b');
    MSG msg;
    while (finished.load() < 2 && GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    a.join();
    b.join();

    std::set<std::string> expected;
    for (char tag : {'a', 'b'})
        for (int i = 0; i < kPerSender; ++i)
            expected.insert(std::string(static_cast<size_t>(5 + (i % 7) * 13), tag) + std::to_string(i));
    const std::vector<std::string>& recorded = vttest::fakeMain().recorded;
    EXPECT_EQ(recorded.size(), expected.size());
    for (const std::string& line : recorded)
        EXPECT_TRUE(expected.count(line)) << "corrupted statement: " << line;
    EXPECT_EQ(std::set<std::string>(recorded.begin(), recorded.end()), expected);
}

TEST_F(ChannelTest, PeerThatDoesNotAnswerIsAFailure)
{
    // A main window whose thread stops serving messages.
    std::mutex lock;
    std::condition_variable cv;
    HWND stuck = nullptr;
    bool release = false;
    std::thread peer([&] {
        HWND w = vttest::createFakeMainWindow();
        {
            std::lock_guard guard(lock);
            stuck = w;
        }
        cv.notify_all();
        std::unique_lock wait(lock);
        cv.wait(wait, [&] { return release; });
        DestroyWindow(w);
    });
    {
        std::unique_lock wait(lock);
        cv.wait(wait, [&] { return stuck != nullptr; });
    }
    vtutilSetPeerTimeout(200);
    EXPECT_EQ(SendDataToApp(stuck, CMD_MACRO_RECORD_LINE, "x", 2), 0);
    vtutilSetPeerTimeout(30000);
    {
        std::lock_guard guard(lock);
        release = true;
    }
    cv.notify_all();
    peer.join();
    EXPECT_TRUE(vttest::fakeMain().recorded.empty());
    // The lock was released: the channel still works.
    MacroRecordLine(m_main, "after");
    ASSERT_EQ(vttest::fakeMain().recorded.size(), 1u);
    EXPECT_EQ(vttest::fakeMain().recorded[0], "after");
}

TEST_F(ChannelTest, HookForwardsShortcutKeysOfToolWindows)
{
    ASSERT_NE(InstallKeyboardHook(m_main), nullptr);
    HWND tool = CreateWindowEx(0, "VtFakeMainWindow", "Tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
        nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(tool);
    SetFocus(tool);
    ASSERT_EQ(GetActiveWindow(), tool);

    vtsys::harness::keyDown(VK_F5);
    vtsys::harness::keyUp(VK_F5);
    vtsys::harness::pumpPending();
    vtsys::harness::keyDown(VK_MENU);
    vtsys::harness::keyDown(VK_F5);
    vtsys::harness::keyUp(VK_F5);
    vtsys::harness::keyUp(VK_MENU);
    vtsys::harness::pumpPending();
    vtsys::harness::keyDown(VK_NUMPAD0);
    vtsys::harness::keyUp(VK_NUMPAD0);
    vtsys::harness::pumpPending();
    vtsys::harness::keyDown('A');
    vtsys::harness::keyUp('A');
    vtsys::harness::pumpPending();

    const std::vector<WPARAM> keys = vttest::fakeMain().forwardedKeys;
    EXPECT_EQ(keys, (std::vector<WPARAM> {VK_F5, 'A'}));

    // Keys typed in the main window itself are not forwarded.
    SetActiveWindow(m_main);
    SetFocus(m_main);
    vttest::fakeMain().forwardedKeys.clear();
    vtsys::harness::keyDown(VK_F6);
    vtsys::harness::keyUp(VK_F6);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(vttest::fakeMain().forwardedKeys.empty());

    EXPECT_NE(UndoKeyboardHook(), 0);
    EXPECT_EQ(UndoKeyboardHook(), 0);
    DestroyWindow(tool);
}

TEST(Frames, InvalidImageAndFrameAccess)
{
    EXPECT_EQ(GetNumberOfFrames(-1), 0);
    EXPECT_EQ(GetCurrentFrame(-1), -1);
    EXPECT_EQ(GetGlobalMode(-1), 0);
    const CORIMG image = CorImgCreateEx(4, 4, 3, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    EXPECT_EQ(GetNumberOfFrames(image), 3);
    EXPECT_EQ(GetCurrentFrame(image), 0);
    EXPECT_EQ(DisplayVri(image, 2), 0);
    EXPECT_EQ(GetCurrentFrame(image), 2);
    EXPECT_NE(DisplayVri(image, 3), 0);
    EXPECT_EQ(GetCurrentFrame(image), 2);
    EXPECT_EQ(GetGlobalMode(image), 0);
    EXPECT_EQ(SetGlobalMode(image, 0x12345), 0x2345);
    EXPECT_EQ(GetGlobalMode(image), 0x2345);
    CorImgFree(image);
    EXPECT_EQ(GetNumberOfFrames(image), 0);
}

} // namespace
