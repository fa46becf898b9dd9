// The MDI frame, its client window and child frames.
#include "appfw/app.h"
#include "appfw/frame.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace appfw;

namespace {

struct Activation {
    HWND losing;
    HWND gaining;
};

class Child : public MdiChildWnd {
public:
    std::vector<Activation>* log = nullptr;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_MDIACTIVATE && log)
            log->push_back({reinterpret_cast<HWND>(wParam), reinterpret_cast<HWND>(lParam)});
        return MdiChildWnd::windowProc(msg, wParam, lParam);
    }
};

RECT mdiRectIn(HWND parent, HWND w)
{
    RECT r {};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::vector<std::string> menuTexts(HMENU menu)
{
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char buf[128] = {};
        GetMenuString(menu, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
        out.emplace_back(buf);
    }
    return out;
}

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.setAppName("Test");
        windowMenu = CreatePopupMenu();
        AppendMenu(windowMenu, MF_STRING, 100, "&Cascade");
        frame.setWindowMenu(windowMenu);
        const RECT rc {0, 0, 800, 600};
        ASSERT_TRUE(frame.createFrame("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, &rc));
        app.setMainWindow(&frame);
        a = addChild("A", RECT {0, 0, 300, 200});
        b = addChild("B", RECT {20, 20, 320, 220});
    }
    void TearDown() override
    {
        app.setMainWindow(nullptr);
        frame.destroyWindow();
        DestroyMenu(windowMenu);
    }
    Child* addChild(const char* title, RECT rc)
    {
        auto* c = new Child;
        c->setAutoDelete(true);
        c->log = &log;
        if (!c->createChild(title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, &rc, &frame)) {
            delete c;
            return nullptr;
        }
        c->activateFrame();
        return c;
    }
    HWND active(bool* maximized = nullptr) const { return frame.mdiGetActiveHwnd(maximized); }

    Application app;
    MdiFrameWnd frame;
    HMENU windowMenu = nullptr;
    std::vector<Activation> log;
    Child* a = nullptr;
    Child* b = nullptr;
};

} // namespace

TEST_F(MdiTest, NewestChildIsActiveAndActivationNotifiesBothChildren)
{
    ASSERT_TRUE(a && b);
    EXPECT_EQ(active(), b->hwnd());
    EXPECT_EQ(GetParent(a->hwnd()), frame.mdiClient());
    EXPECT_EQ(frame.mdiGetActive(), b);
    log.clear();
    frame.mdiActivate(a->hwnd());
    EXPECT_EQ(active(), a->hwnd());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].losing, b->hwnd()); // b hears first that it loses
    EXPECT_EQ(log[0].gaining, a->hwnd());
    EXPECT_EQ(log[1].losing, b->hwnd());
    EXPECT_EQ(log[1].gaining, a->hwnd());
    EXPECT_EQ(GetWindow(frame.mdiClient(), GW_CHILD), a->hwnd()); // on top
}

TEST_F(MdiTest, WindowMenuListsChildrenAndItsCommandActivates)
{
    EXPECT_EQ(menuTexts(windowMenu), (std::vector<std::string> {"&Cascade", "", "&1 A", "&2 B"}));
    const UINT idA = GetMenuItemID(windowMenu, 2);
    EXPECT_EQ(idA, AFX_IDW_MDI_FIRST_CHILD);
    EXPECT_EQ(GetMenuState(windowMenu, 3, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    SendMessage(frame.hwnd(), WM_COMMAND, idA, 0);
    EXPECT_EQ(active(), a->hwnd());
    EXPECT_EQ(GetMenuState(windowMenu, 2, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    a->setText("A renamed");
    EXPECT_EQ(menuTexts(windowMenu)[2], "&1 A renamed");
}

TEST_F(MdiTest, NextVisitsEveryChildAndPreviousGoesBack)
{
    Child* c = addChild("C", RECT {40, 40, 340, 240});
    ASSERT_TRUE(c);
    std::vector<HWND> visited {active()};
    for (int i = 0; i < 3; ++i) {
        frame.mdiNext();
        visited.push_back(active());
    }
    EXPECT_EQ(visited, (std::vector<HWND> {c->hwnd(), b->hwnd(), a->hwnd(), c->hwnd()}));
    frame.mdiNext(true);
    EXPECT_NE(active(), c->hwnd());
}

TEST_F(MdiTest, TileAndCascadeMoveTheChildren)
{
    frame.mdiTile(MDITILE_VERTICAL);
    RECT ra = mdiRectIn(frame.mdiClient(), a->hwnd()), rb = mdiRectIn(frame.mdiClient(), b->hwnd());
    RECT client {};
    GetClientRect(frame.mdiClient(), &client);
    RECT overlap {};
    EXPECT_FALSE(IntersectRect(&overlap, &ra, &rb)) << "tiles overlap";
    EXPECT_EQ((ra.right - ra.left) + (rb.right - rb.left), client.right - client.left);
    EXPECT_EQ(ra.bottom - ra.top, client.bottom - client.top);

    frame.mdiTile(MDITILE_HORIZONTAL);
    ra = mdiRectIn(frame.mdiClient(), a->hwnd());
    rb = mdiRectIn(frame.mdiClient(), b->hwnd());
    EXPECT_FALSE(IntersectRect(&overlap, &ra, &rb));
    EXPECT_EQ(ra.right - ra.left, client.right - client.left);

    frame.mdiCascade();
    ra = mdiRectIn(frame.mdiClient(), a->hwnd());
    rb = mdiRectIn(frame.mdiClient(), b->hwnd());
    // The active child (b) is at the far end of the cascade.
    EXPECT_GT(rb.left, ra.left);
    EXPECT_EQ(rb.left - ra.left, rb.top - ra.top);
    EXPECT_EQ(ra.right - ra.left, rb.right - rb.left);
    EXPECT_EQ(active(), b->hwnd());
}

TEST_F(MdiTest, DestroyingTheActiveChildActivatesAnotherAndRenumbers)
{
    HWND hb = b->hwnd();
    frame.mdiActivate(a->hwnd());
    HWND ha = a->hwnd();
    a->mdiDestroy(); // deletes itself
    EXPECT_FALSE(IsWindow(ha));
    EXPECT_EQ(active(), hb);
    EXPECT_EQ(GetDlgCtrlID(hb), static_cast<int>(AFX_IDW_MDI_FIRST_CHILD));
    EXPECT_EQ(menuTexts(windowMenu), (std::vector<std::string> {"&Cascade", "", "&1 B"}));
    // Closing the last child through WM_CLOSE leaves no active child and an
    // empty window list.
    SendMessage(hb, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hb));
    EXPECT_EQ(active(), nullptr);
    EXPECT_EQ(menuTexts(windowMenu), (std::vector<std::string> {"&Cascade"}));
}

TEST_F(MdiTest, MaximisedStatePassesToTheNextActiveChild)
{
    frame.mdiMaximize(b->hwnd());
    bool maximized = false;
    EXPECT_EQ(active(&maximized), b->hwnd());
    EXPECT_TRUE(maximized);
    frame.mdiActivate(a->hwnd());
    EXPECT_TRUE(IsZoomed(a->hwnd()));
    EXPECT_FALSE(IsZoomed(b->hwnd()));
    frame.mdiRestore(a->hwnd());
    EXPECT_EQ(active(&maximized), a->hwnd());
    EXPECT_FALSE(maximized);
    EXPECT_EQ(mdiRectIn(frame.mdiClient(), a->hwnd()).right, 300);
}

TEST_F(MdiTest, CtrlF4ClosesTheActiveChild)
{
    HWND hb = b->hwnd();
    vtsys::harness::keyDown(VK_CONTROL);
    vtsys::harness::pumpPending();
    MSG msg {hb, WM_KEYDOWN, VK_F4, 0, 0, {0, 0}};
    EXPECT_TRUE(frame.preTranslateMessage(&msg));
    vtsys::harness::keyUp(VK_CONTROL);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(IsWindow(hb));
    EXPECT_EQ(active(), a->hwnd());
}
