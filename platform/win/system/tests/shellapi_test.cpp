// Files dropped on windows: which window receives WM_DROPFILES and what
// the receiver reads from the HDROP.
#include "vtsys/harness.h"
#include "vtsys/shellapi.h"
#include "vtsys/winbase.h"
#include "vtsys/winuser.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Simulated file drops travel through the harness to real window procedures, and a shared vector
// records what the receiver could read from the handle. The fixture puts a child inside a frame;
// its tests set accept flags, drop on the frame and pump the queue, so that the procedure has run
// before the record is examined. The harness's return value names the window chosen, and the
// record confirms that the message arrived there. A separate test leaves windows out and queries
// handles directly, null and malformed ones included.
struct Received {
    HWND hwnd = nullptr;
    std::vector<std::string> files;
    POINT pt {};
    BOOL inClient = FALSE;
};
std::vector<Received> g_received;

LRESULT CALLBACK dropProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(wParam);
        Received r;
        r.hwnd = hwnd;
        // Index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // A null buffer yields the length without the terminator. The second call is told
            // size() + 1, so its terminator lands on the string's own closing null.
            std::string name(DragQueryFileA(drop, i, nullptr, 0), '\0');
            DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
            r.files.push_back(name);
        }
        r.inClient = DragQueryPoint(drop, &r.pt);
        // DragFinish frees the drop's memory, so names and point have to be read before it.
        DragFinish(drop);
        g_received.push_back(r);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::test::registerTestClass("VtDropTest", dropProc);
        g_received.clear();
        frame = CreateWindowEx(0, "VtDropTest", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
            nullptr, nullptr, nullptr);
        // The child covers x 100 to 299 and y 50 to 149 of the frame's client area: the point
        // 110,60 hits it, while 10,10 hits only the frame.
        child = CreateWindowEx(
            0, "VtDropTest", "child", WS_CHILD | WS_VISIBLE, 100, 50, 200, 100, frame, nullptr, nullptr, nullptr);
        ASSERT_TRUE(frame && child);
    }
    void TearDown() override
    {
        // Destroying the frame takes the child with it; draining afterwards keeps leftover
        // messages from the next test.
        DestroyWindow(frame);
        vtsys::test::drainQueue();
    }
    HWND frame = nullptr;
    HWND child = nullptr;
};

TEST_F(DropTest, ChildWithoutAcceptPassesDropToAcceptingParent)
{
    DragAcceptFiles(frame, TRUE);
    EXPECT_TRUE(GetWindowLong(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    const std::vector<std::string> files {"/tmp/a b.tif", "/tmp/äö.vti"};
    EXPECT_EQ(vtsys::harness::dropFiles(frame, 110, 60, files), frame); // over the child
    vtsys::harness::pumpPending();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].hwnd, frame);
    EXPECT_EQ(g_received[0].files, files);
    EXPECT_EQ(g_received[0].pt.x, 110);
    EXPECT_EQ(g_received[0].pt.y, 60);
    EXPECT_TRUE(g_received[0].inClient);
}

TEST_F(DropTest, AcceptingChildGetsItsOwnCoordinates)
{
    DragAcceptFiles(frame, TRUE);
    DragAcceptFiles(child, TRUE);
    EXPECT_EQ(vtsys::harness::dropFiles(frame, 110, 60, {"/x"}), child);
    vtsys::harness::pumpPending();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].hwnd, child);
    // The point is relative to the receiver: 110 - 100 = 10 and 60 - 50 = 10.
    EXPECT_EQ(g_received[0].pt.x, 10);
    EXPECT_EQ(g_received[0].pt.y, 10);
}

TEST_F(DropTest, RefusedWhenNoWindowAccepts)
{
    EXPECT_EQ(vtsys::harness::dropFiles(frame, 10, 10, {"/x"}), nullptr);
    DragAcceptFiles(frame, TRUE);
    DragAcceptFiles(frame, FALSE);
    EXPECT_EQ(vtsys::harness::dropFiles(frame, 10, 10, {"/x"}), nullptr);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(g_received.empty());
}

TEST(DropQuery, BoundsAndBadHandles)
{
    HDROP drop = vtsys::shell::makeDrop({"abcdef", "g"}, POINT {3, 4}, true);
    ASSERT_NE(drop, nullptr);
    char buf[4] = "zzz";
    // Four bytes hold three characters and the terminator, so "abcdef" is cut to "abc" and the
    // result is the 3 copied, not the full 6.
    EXPECT_EQ(DragQueryFileA(drop, 0, buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), 1u);
    EXPECT_EQ(DragQueryFileA(drop, 2, buf, sizeof buf), 0u);
    POINT pt {};
    EXPECT_FALSE(DragQueryPoint(drop, &pt)); // non-client
    EXPECT_EQ(pt.x, 3);
    DragFinish(drop);

    EXPECT_EQ(DragQueryFileA(nullptr, 0xFFFFFFFFu, nullptr, 0), 0u);
    EXPECT_FALSE(DragQueryPoint(nullptr, &pt));

    // A block too small for its header, or whose list has no end, reads as empty.
    HGLOBAL junk = GlobalAlloc(GHND, 8);
    EXPECT_EQ(DragQueryFileA(reinterpret_cast<HDROP>(junk), 0xFFFFFFFFu, nullptr, 0), 0u);
    GlobalFree(junk);
    HGLOBAL open = GlobalAlloc(GHND, sizeof(DROPFILES) + 4);
    auto* h = static_cast<DROPFILES*>(GlobalLock(open));
    h->pFiles = sizeof(DROPFILES);
    // The four bytes after the header hold no null, so the list runs to the end of the requested
    // size unterminated.
    std::memset(reinterpret_cast<char*>(h) + sizeof(DROPFILES), 'x', 4);
    GlobalUnlock(open);
    EXPECT_EQ(DragQueryFileA(reinterpret_cast<HDROP>(open), 0xFFFFFFFFu, nullptr, 0), 0u);
    GlobalFree(open);
}

} // namespace
