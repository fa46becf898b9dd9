// Windows of other processes: FindWindow, PostMessage and SendMessage
// between two real processes.
#include "peer_ipc_process.h"
#include "test_support.h"

#include "vtsys/winbase.h"
#include "vtsys/winshare.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kPeer = "vtsys_peer_ipc_window";
constexpr const char* kPeerClass = "VtIpcPeerWClass32";
constexpr const char* kPeerTitle = "Vistrel Prime peer";

HWND g_peer = nullptr;
LRESULT g_nestedAnswer = 0;
DWORD g_senderOfNested = 0xFFFFFFFF;
DWORD g_senderOfPosted = 0xFFFFFFFF;
DWORD g_senderOfLocal = 0xFFFFFFFF;

// The test process's own window: answers the peer's nested send, and sends
// to the peer again from inside it.
LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 6) {
        g_senderOfLocal = vtsysMessageSenderProcess();
        return 0;
    }
    if (msg == WM_USER + 7) {
        g_senderOfPosted = vtsysMessageSenderProcess();
        SendMessage(hwnd, WM_USER + 6, 0, 0);
        return 0;
    }
    if (msg == WM_USER + 4) {
        g_senderOfNested = vtsysMessageSenderProcess();
        SendMessage(hwnd, WM_USER + 6, 0, 0);
        g_nestedAnswer = SendMessage(g_peer, WM_USER + 2, 1, 1);
        return 1000 + lParam;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class CrossProcess : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_served.started());
        ASSERT_EQ(m_served.readLine(), "ready");
        g_peer = FindWindow(kPeerClass, kPeerTitle);
        ASSERT_NE(g_peer, nullptr);
    }
    void TearDown() override { g_peer = nullptr; }

    HWND createHost()
    {
        vtsys::test::registerTestClass("VtIpcHostWClass32", hostProc);
        return vtsys::test::createTestWindow("VtIpcHostWClass32", "host", WS_OVERLAPPEDWINDOW, 10, 10);
    }

    PeerProcess m_served {kPeer, {"serve", kPeerClass, kPeerTitle}};
};

TEST_F(CrossProcess, SecondProcessPostsAGlobalAtomThatTheFirstReads)
{
    PeerProcess poster(kPeer, {"post", kPeerClass, kPeerTitle, "C:/Images/plate 7/well B2.tif"});
    EXPECT_EQ(poster.wait(), 0);
    EXPECT_EQ(m_served.readLine(), "atom C:/Images/plate 7/well B2.tif");
    EXPECT_EQ(m_served.wait(), 42);
    // The receiver deleted the atom it was handed.
    EXPECT_EQ(GlobalFindAtom("C:/Images/plate 7/well B2.tif"), 0);
}

TEST_F(CrossProcess, FindWindowMatchesClassAndTitleWithoutCase)
{
    EXPECT_EQ(FindWindow("vtipcpeerwclass32", nullptr), g_peer);
    EXPECT_EQ(FindWindow(nullptr, "VISTREL PRIME PEER"), g_peer);
    EXPECT_EQ(FindWindow(kPeerClass, "another title"), nullptr);
    EXPECT_EQ(FindWindow("NoSuchWClass32", nullptr), nullptr);
    EXPECT_TRUE(IsWindow(g_peer));
}

TEST_F(CrossProcess, SendMessageReturnsTheWindowProcedureResult)
{
    EXPECT_EQ(SendMessage(g_peer, WM_USER + 2, 20, 2), 42);
    EXPECT_EQ(SendMessage(g_peer, WM_USER + 2, 0x7fffffff, -0x7ffffffeLL), 0x80000000LL);
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeout(g_peer, WM_USER + 2, 3, 4, SMTO_NORMAL, 5000, &result), 0);
    EXPECT_EQ(result, 10u);
}

TEST_F(CrossProcess, ProcessesSendingToEachOtherInsideTheirHandlersComplete)
{
    HWND host = createHost();
    ASSERT_NE(host, nullptr);
    // Test -> peer (WM_USER+3) -> test (WM_USER+4) -> peer (WM_USER+2), all
    // while the outer sends wait for their replies.
    EXPECT_EQ(SendMessage(g_peer, WM_USER + 3, vtHandleId(host), 7), 1008);
    EXPECT_EQ(g_nestedAnswer, 3);
    DestroyWindow(host);
}

TEST_F(CrossProcess, AHandlerCanTellAMessageOfAnotherProcessFromItsOwn)
{
    HWND host = createHost();
    ASSERT_NE(host, nullptr);
    const DWORD peer = static_cast<DWORD>(m_served.pid());
    EXPECT_EQ(vtsysMessageSenderProcess(), 0u);

    // Sent by the peer from inside its handler; a send of the handler to its
    // own window is local again.
    g_senderOfLocal = 0xFFFFFFFF;
    EXPECT_EQ(SendMessage(g_peer, WM_USER + 3, vtHandleId(host), 7), 1008);
    EXPECT_EQ(g_senderOfNested, peer);
    EXPECT_EQ(g_senderOfLocal, 0u);

    // Posted by the peer: known while the message is dispatched.
    g_senderOfLocal = 0xFFFFFFFF;
    EXPECT_EQ(SendMessage(g_peer, WM_USER + 6, vtHandleId(host), 0), 6);
    MSG msg {};
    for (int i = 0; i < 200 && g_senderOfPosted == 0xFFFFFFFF; ++i) {
        if (PeekMessage(&msg, host, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        else
            Sleep(5);
    }
    EXPECT_EQ(g_senderOfPosted, peer);
    EXPECT_EQ(g_senderOfLocal, 0u);
    EXPECT_EQ(vtsysMessageSenderProcess(), 0u);

    // The same messages from this process are local.
    SendMessage(host, WM_USER + 6, 0, 0);
    EXPECT_EQ(g_senderOfLocal, 0u);
    PostMessage(host, WM_USER + 7, 0, 0);
    g_senderOfPosted = 0xFFFFFFFF;
    ASSERT_TRUE(PeekMessage(&msg, host, WM_USER + 7, WM_USER + 7, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_EQ(g_senderOfPosted, 0u);
    DestroyWindow(host);
}

// Addresses never cross: the texts of WM_SETTEXT and WM_GETTEXT travel
// with the message, other messages whose parameters are addresses are
// refused, and a posted message cannot carry a text.
TEST_F(CrossProcess, TextsTravelWithTheMessageAndOtherAddressesAreRefused)
{
    EXPECT_EQ(SendMessage(g_peer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed from outside")), TRUE);
    char title[64];
    std::memset(title, 'x', sizeof title);
    EXPECT_EQ(SendMessage(g_peer, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)), 20);
    EXPECT_STREQ(title, "Renamed from outside");
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(SendMessage(g_peer, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 7);
    EXPECT_STREQ(small, "Renamed");
    EXPECT_EQ(SendMessage(g_peer, WM_GETTEXTLENGTH, 0, 0), 20);

    COPYDATASTRUCT data {};
    DWORD_PTR result = 99;
    SetLastError(0);
    EXPECT_EQ(
        SendMessageTimeout(g_peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(result, 99u);
    EXPECT_FALSE(PostMessage(g_peer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("posted")));
    // Values still travel.
    EXPECT_EQ(SendMessage(g_peer, WM_USER + 2, 20, 2), 42);
}

TEST_F(CrossProcess, SendToAPeerThatDoesNotAnswerFailsAfterTheBound)
{
    DWORD_PTR result = 99;
    EXPECT_EQ(SendMessageTimeout(g_peer, WM_USER + 5, 600, 0, SMTO_NORMAL, 100, &result), 0);
    EXPECT_EQ(result, 99u);
    // The late answer to the abandoned request is not taken for the next.
    EXPECT_EQ(SendMessage(g_peer, WM_USER + 2, 5, 0), 10);
}

TEST_F(CrossProcess, DeadPeerFailsAtOnce)
{
    m_served.kill9();
    m_served.wait();
    DWORD_PTR result = 99;
    // Without a bound the send still ends: the peer's socket is gone.
    EXPECT_EQ(SendMessageTimeout(g_peer, WM_USER + 2, 1, 1, SMTO_NORMAL, 0, &result), 0);
    EXPECT_EQ(SendMessage(g_peer, WM_USER + 2, 1, 1), 0);
    EXPECT_FALSE(PostMessage(g_peer, WM_USER + 2, 1, 1));
    EXPECT_FALSE(IsWindow(g_peer));
    EXPECT_EQ(FindWindow(kPeerClass, kPeerTitle), nullptr);
}

TEST_F(CrossProcess, ClosedWindowIsNoLongerFound)
{
    EXPECT_NE(PostMessage(g_peer, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(m_served.wait(), 0); // WM_DESTROY quit its loop
    EXPECT_EQ(FindWindow(kPeerClass, kPeerTitle), nullptr);
    EXPECT_FALSE(IsWindow(g_peer));
}

} // namespace
