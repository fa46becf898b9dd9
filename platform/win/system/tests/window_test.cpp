// Window classes, records, the tree, geometry, placement and search.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Points at the running fixture's log. It is null outside SetUp and TearDown, and logEvent then
// records nothing.
std::vector<std::string>* g_log = nullptr;

// Entries read "title:event", so a test tells its windows apart by title alone. The title is read
// while the message is handled, which means the text must still be there during WM_NCDESTROY.
void logEvent(HWND hwnd, const char* what)
{
    if (!g_log)
        return;
    char text[64] = "";
    GetWindowText(hwnd, text, sizeof(text));
    g_log->push_back(std::string(text) + ":" + what);
}

LRESULT loggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY:
        logEvent(hwnd, "destroy");
        break;
    case WM_NCDESTROY:
        logEvent(hwnd, "ncdestroy");
        break;
    case WM_CREATE:
        logEvent(hwnd, "create");
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registers one window class per test and destroys whatever the test left behind. Tests clear the
// log themselves once their windows exist, so that creation entries do not count.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 12 extra bytes give each window three 32-bit slots, at offsets 0, 4 and 8.
        ASSERT_NE(vtsys::test::registerTestClass("VtWindowTest", loggingProc, 12), 0);
        g_log = &log;
    }
    void TearDown() override
    {
        // Parents were created before their children, so destroying a parent may already have
        // taken later entries with it. IsWindow skips those, and also windows the test destroyed
        // itself. This has to come before UnregisterClass, which refuses while a window of the
        // class exists.
        for (HWND h : created)
            if (IsWindow(h))
                DestroyWindow(h);
        g_log = nullptr;
        UnregisterClass("VtWindowTest", nullptr);
    }
    // The rectangle holds edges, not a size: the default {10, 20, 310, 220} makes a window 300
    // wide and 200 high. For a child window the menu argument carries the control id, hence the
    // cast of id. Every handle goes into created for TearDown.
    HWND make(const char* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0,
        RECT r = RECT {10, 20, 310, 220})
    {
        HWND h = CreateWindowEx(0, "VtWindowTest", title, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
            parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        created.push_back(h);
        return h;
    }
    std::vector<std::string> log;
    std::vector<HWND> created;
};

TEST_F(WindowTest, ClassRegistrationIsUniqueAndDescribed)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "vtwindowtest"; // names compare without case
    EXPECT_EQ(RegisterClass(&wc), 0);

    WNDCLASS info {};
    ASSERT_TRUE(GetClassInfo(nullptr, "VTWINDOWTEST", &info));
    EXPECT_EQ(info.cbWndExtra, 12);
    EXPECT_EQ(info.lpfnWndProc, &loggingProc);

    HWND h = make("w");
    ASSERT_NE(h, nullptr);
    char name[32];
    // The result counts the characters of the name without the terminating null.
    EXPECT_EQ(GetClassName(h, name, sizeof(name)), 12);
    EXPECT_STREQ(name, "VtWindowTest");
    EXPECT_EQ(GetClassLong(h, GCL_CBWNDEXTRA), 12u);
    EXPECT_FALSE(UnregisterClass("VtWindowTest", nullptr)) << "a class with windows stays";
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// A 64-bit pointer needs eight bytes, yet callers written for 32 bits put a pointer in slot 0 and
// a long at offset 4. The test requires both to survive side by side.
TEST_F(WindowTest, ExtraBytesKeepAPointerInSlotZeroBesideLongs)
{
    HWND h = make("w");
    int anchor = 0;
    const LONG_PTR pointer = reinterpret_cast<LONG_PTR>(&anchor);
    SetWindowLong(h, 4, 0x11111111);
    SetWindowLong(h, 8, 0x22222222);
    // The setter returns the previous value, and extra bytes start out as zero.
    EXPECT_EQ(SetWindowLongPtr(h, 0, pointer), 0);
    EXPECT_EQ(GetWindowLongPtr(h, 0), pointer);
    EXPECT_EQ(GetWindowLong(h, 4), 0x11111111) << "the widened slot must not overlap offset 4";
    EXPECT_EQ(GetWindowLong(h, 8), 0x22222222);
    // A 32-bit read of the widened slot gives the low half of the pointer.
    EXPECT_EQ(GetWindowLong(h, 0), static_cast<LONG>(pointer));

    // Out of range reads give 0 and writes change nothing.
    EXPECT_EQ(GetWindowLong(h, 12), 0);
    // Four bytes from offset 9 would end at 13, past the 12 that exist.
    EXPECT_EQ(GetWindowLong(h, 9), 0);
    EXPECT_EQ(GetWindowLongPtr(h, 8), 0) << "a pointer at 8 needs 16 bytes";
    EXPECT_EQ(SetWindowLong(h, 12, 5), 0);

    // A 32-bit write of slot 0 reads back the same through the pointer-sized call.
    SetWindowLong(h, 0, -7);
    // The 32-bit write must replace the whole widened slot with sign extension. If the upper half
    // of the old pointer stayed, the result would not be -7.
    EXPECT_EQ(GetWindowLongPtr(h, 0), -7);
    // Offset 6 is the upper half of the long at offset 4, so 0x11111111 becomes 0xBEEF1111.
    SetWindowWord(h, 6, 0xBEEF);
    EXPECT_EQ(GetWindowWord(h, 6), 0xBEEF);
    EXPECT_EQ(GetWindowLong(h, 4) & 0xFFFF0000, static_cast<LONG>(0xBEEF0000));
}

TEST_F(WindowTest, StandardWindowWords)
{
    HWND parent = make("p");
    HWND child = make("c", WS_CHILD | WS_VISIBLE, parent, 42);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    SetWindowLongPtr(child, GWLP_ID, 43);
    EXPECT_EQ(GetDlgCtrlID(child), 43);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
    SetWindowLongPtr(child, GWLP_USERDATA, 12345);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), 12345);
    const LONG style = GetWindowLong(child, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    // The write replaces the whole style word, so the old bits are read first and kept.
    SetWindowLong(child, GWL_STYLE, style | WS_BORDER);
    EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_BORDER);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&loggingProc));
}

std::vector<std::string> g_chain;
// Each hook forwards to the procedure it replaced, and these two hold what SetWindowLongPtr
// returned at installation. outerProc calls g_middle and middleProc calls g_original, so both must
// be set before a message is sent.
WNDPROC g_original = nullptr;
WNDPROC g_middle = nullptr;

LRESULT outerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER)
        g_chain.push_back("outer");
    return CallWindowProc(g_middle, h, m, w, l);
}

LRESULT middleProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER) {
        g_chain.push_back("middle");
        return CallWindowProc(g_original, h, m, w, l) + 100;
    }
    return CallWindowProc(g_original, h, m, w, l);
}

LRESULT baseProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER) {
        g_chain.push_back("base");
        return 1;
    }
    return DefWindowProc(h, m, w, l);
}

TEST_F(WindowTest, SubclassingChainsThroughCallWindowProc)
{
    HWND h = make("w");
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(baseProc));
    g_chain.clear();
    g_original = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(middleProc)));
    g_middle = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(outerProc)));
    EXPECT_EQ(g_original, &baseProc);
    EXPECT_EQ(g_middle, &middleProc);
    // baseProc returns 1, middleProc adds 100 and outerProc passes the sum on unchanged.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 101);
    EXPECT_EQ(g_chain, (std::vector<std::string> {"outer", "middle", "base"}));
    // Unhooking restores the previous procedure.
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_original));
    // Putting g_original back removes both hooks in one step, so the next result lacks the added
    // 100.
    g_chain.clear();
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1);
    EXPECT_EQ(g_chain, (std::vector<std::string> {"base"}));
}

std::vector<std::string> g_props;
// A property name is either a string or an atom stored in the pointer itself. The atom case must
// be told apart first, because such a pointer is no address to read from. Atom 0xC123 is listed as
// "#49443".
BOOL listProp(HWND, LPCSTR name, HANDLE)
{
    g_props.push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name);
    return TRUE;
}

TEST_F(WindowTest, PropertiesByNameAndAtom)
{
    HWND h = make("w");
    int a = 0, b = 0;
    EXPECT_TRUE(SetProp(h, "Data", &a));
    EXPECT_TRUE(SetProp(h, MAKEINTATOM(0xC123), &b));
    EXPECT_EQ(GetProp(h, "DATA"), &a);
    EXPECT_EQ(GetProp(h, MAKEINTATOM(0xC123)), &b);
    EXPECT_EQ(GetProp(h, "Other"), nullptr);
    EXPECT_TRUE(SetProp(h, "data", &b)); // replaces
    EXPECT_EQ(GetProp(h, "Data"), &b);
    g_props.clear();
    EXPECT_EQ(EnumProps(h, listProp), TRUE);
    // Setting "data" replaced the value but made no second entry, and the spelling used first
    // remains.
    EXPECT_EQ(g_props, (std::vector<std::string> {"Data", "#49443"}));
    EXPECT_EQ(RemoveProp(h, "Data"), &b);
    EXPECT_EQ(GetProp(h, "Data"), nullptr);
    EXPECT_EQ(RemoveProp(h, "Data"), nullptr);
}

// Owned windows go first, completely. Then WM_DESTROY runs from the parent down, and WM_NCDESTROY
// from the deepest child back up, so a parent gets its last message after its children are gone.
TEST_F(WindowTest, DestroyOrderIsParentFirstThenChildrenFirst)
{
    HWND p = make("P");
    HWND c = make("C", WS_CHILD, p);
    HWND g = make("G", WS_CHILD, c);
    HWND owned = make("O", WS_POPUP, p);
    log.clear();
    EXPECT_TRUE(DestroyWindow(p));
    EXPECT_EQ(log,
        (std::vector<std::string> {"O:destroy", "O:ncdestroy", "P:destroy", "C:destroy", "G:destroy", "G:ncdestroy",
            "C:ncdestroy", "P:ncdestroy"}));
    for (HWND h : {p, c, g, owned})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(p));
    EXPECT_EQ(SendMessage(c, WM_GETTEXTLENGTH, 0, 0), 0);
}

// One sum tells several outcomes apart: 1 when the handle was already invalid after DestroyWindow,
// 100 when it was still valid, and 1000 for each message delivered later.
int g_afterDestroyCalls = 0;
LRESULT selfDestroyProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER) {
        DestroyWindow(h);
        // The record stays usable until this call returns.
        g_afterDestroyCalls += IsWindow(h) ? 100 : 1;
        char text[8];
        // The title is asked for while the destroyed window's procedure is still running. The
        // result is ignored; the call only has to return.
        GetWindowText(h, text, sizeof(text));
        return 5;
    }
    if (m == WM_USER + 1)
        g_afterDestroyCalls += 1000;
    return DefWindowProc(h, m, w, l);
}

TEST_F(WindowTest, ProcedureMayDestroyItsOwnWindow)
{
    HWND h = make("self");
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(selfDestroyProc));
    g_afterDestroyCalls = 0;
    // The return value must reach the sender although the window vanished during the call.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 5);
    EXPECT_EQ(g_afterDestroyCalls, 1);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER + 1, 0, 0));
    EXPECT_EQ(g_afterDestroyCalls, 1) << "messages to a destroyed window are dropped";
}

// Returns before loggingProc sees WM_CREATE, so the log gets no "create" entry for a refused
// window.
LRESULT refuseCreateProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_CREATE)
        return -1;
    return loggingProc(h, m, w, l);
}

TEST_F(WindowTest, CreationRefusedInWmCreateGivesNull)
{
    ASSERT_NE(vtsys::test::registerTestClass("VtRefuse", refuseCreateProc), 0);
    log.clear();
    EXPECT_EQ(vtsys::test::createTestWindow("VtRefuse", "R", WS_POPUP, 10, 10), nullptr);
    // A refused window is still taken down with both destroy messages, so a procedure can free
    // there what it had set up.
    EXPECT_EQ(log, (std::vector<std::string> {"R:destroy", "R:ncdestroy"}));
    // This succeeds only if the refused window no longer counts as a window of the class.
    EXPECT_TRUE(UnregisterClass("VtRefuse", nullptr));
    EXPECT_EQ(vtsys::test::createTestWindow("VtWindowTest", "", WS_CHILD, 10, 10), nullptr) << "a child needs a parent";
}

TEST_F(WindowTest, TextRoundTripsAndTruncates)
{
    HWND h = make("Initial title");
    char buf[64];
    EXPECT_EQ(GetWindowTextLength(h), 13);
    EXPECT_EQ(GetWindowText(h, buf, sizeof(buf)), 13);
    EXPECT_STREQ(buf, "Initial title");
    // A buffer of 5 holds four characters and the terminating null, and the result counts the
    // four.
    EXPECT_EQ(GetWindowText(h, buf, 5), 4);
    EXPECT_STREQ(buf, "Init");
    EXPECT_TRUE(SetWindowText(h, "New"));
    EXPECT_EQ(GetWindowText(h, buf, sizeof(buf)), 3);
    EXPECT_STREQ(buf, "New");
    EXPECT_TRUE(SetWindowText(h, nullptr));
    EXPECT_EQ(GetWindowTextLength(h), 0);
}

// Serves both enumeration calls. The LPARAM carries the address of the caller's vector, and
// returning TRUE keeps the enumeration going.
BOOL collect(HWND h, LPARAM out)
{
    reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
    return TRUE;
}

TEST_F(WindowTest, TreeNavigationAndEnumeration)
{
    HWND p = make("P");
    HWND a = make("A", WS_CHILD, p, 1);
    HWND b = make("B", WS_CHILD, p, 2);
    HWND a1 = make("A1", WS_CHILD, a, 3);
    EXPECT_EQ(GetParent(a), p);
    EXPECT_EQ(GetParent(p), nullptr);
    EXPECT_EQ(GetWindow(p, GW_CHILD), a) << "children stack in creation order";
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetAncestor(a1, GA_ROOT), p);
    EXPECT_EQ(GetAncestor(a1, GA_PARENT), a);
    // GetParent gives null for a top-level window, whereas GA_PARENT names the desktop.
    EXPECT_EQ(GetAncestor(p, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsChild(p, a1));
    EXPECT_FALSE(IsChild(a, b));
    std::vector<HWND> all;
    EnumChildWindows(p, collect, reinterpret_cast<LPARAM>(&all));
    // The walk goes depth first: A1 follows its parent A and comes before A's sibling B.
    EXPECT_EQ(all, (std::vector<HWND> {a, a1, b}));

    HWND popup = make("Owned", WS_POPUP, a1);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), p) << "the owner is the parent's top-level window";
    EXPECT_EQ(GetParent(popup), p);

    // SetParent returns the previous parent. From here on b lies below a.
    EXPECT_EQ(SetParent(b, a), p);
    EXPECT_EQ(GetParent(b), a);
    // Accepting this would make a loop in the tree, with a and a1 each below the other.
    EXPECT_EQ(SetParent(a, a1), nullptr) << "a window cannot move below its own child";

    std::vector<HWND> tops;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&tops));
    EXPECT_NE(std::find(tops.begin(), tops.end(), p), tops.end());
    EXPECT_EQ(std::find(tops.begin(), tops.end(), a), tops.end());
}

TEST_F(WindowTest, ClientAreaFollowsStyle)
{
    HWND h = make("w", WS_OVERLAPPEDWINDOW, nullptr, 0, RECT {100, 100, 500, 400});
    RECT client;
    GetClientRect(h, &client);
    RECT adjusted {0, 0, client.right, client.bottom};
    AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, FALSE);
    // Growing the client rectangle by the frame must give back the created size, 500 - 100 = 400
    // wide and 400 - 100 = 300 high.
    EXPECT_EQ(adjusted.right - adjusted.left, 400);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 300);

    HWND child = make("c", WS_CHILD | WS_VISIBLE, h, 0, RECT {10, 20, 60, 70});
    POINT pt {0, 0};
    ClientToScreen(child, &pt);
    // adjusted.left is zero or negative and holds the left frame width, so subtracting it steps
    // from the window edge to the client edge. With a frame of 4 the child would start at 100 + 4
    // + 10 = 114.
    EXPECT_EQ(pt.x, 100 - adjusted.left + 10);
    EXPECT_EQ(pt.y, 100 - adjusted.top + 20);
    RECT wr;
    GetWindowRect(child, &wr);
    EXPECT_EQ(wr.left, pt.x);
    POINT back = pt;
    ScreenToClient(h, &back);
    EXPECT_EQ(back.x, 10);
    EXPECT_EQ(back.y, 20);
    POINT mapped {5, 5};
    MapWindowPoints(child, h, &mapped, 1);
    // The child sits at (10, 20) in its parent, so (5, 5) becomes (15, 25).
    EXPECT_EQ(mapped.x, 15);
    EXPECT_EQ(mapped.y, 25);
}

TEST_F(WindowTest, ScreenMetricsFollowTheVirtualScreen)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1280);
    // The work area is 40 pixels shorter than the screen, and the caption takes another 20. At 600
    // high that leaves 540.
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 1024 - 40 - 20);
    vtsys::harness::setScreenSize(800, 600);
    RECT wa;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0));
    EXPECT_EQ(wa.right, 800);
    EXPECT_EQ(wa.bottom, 560);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 540);
    RECT desk;
    GetWindowRect(GetDesktopWindow(), &desk);
    EXPECT_EQ(desk.right, 800);
    // The screen size is shared by all tests, and others expect a width of 1280.
    vtsys::harness::setScreenSize(1280, 1024);
}

TEST_F(WindowTest, PlacementRoundTripKeepsNormalRectWhileMaximised)
{
    HWND h = make("w");
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_TRUE(IsWindowVisible(h));
    RECT max;
    GetWindowRect(h, &max);
    RECT client;
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 1280) << "the client area fills the work area's width";

    WINDOWPLACEMENT wp {};
    // The length must be filled in before the structure is passed on.
    wp.length = sizeof(wp);
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition.left, 10);
    EXPECT_EQ(wp.rcNormalPosition.top, 20);
    EXPECT_EQ(wp.rcNormalPosition.right, 310);
    EXPECT_EQ(wp.rcNormalPosition.bottom, 220);

    HWND other = make("other", WS_OVERLAPPEDWINDOW, nullptr, 0, RECT {0, 0, 50, 50});
    // The placement carries both the maximised state and the normal rectangle of h. Restoring
    // other therefore gives it the rectangle of h, not the 50 by 50 it was created with.
    ASSERT_TRUE(SetWindowPlacement(other, &wp));
    EXPECT_TRUE(IsZoomed(other));
    RECT otherMax;
    GetWindowRect(other, &otherMax);
    EXPECT_TRUE(EqualRect(&otherMax, &max));
    ShowWindow(other, SW_RESTORE);
    RECT restored;
    GetWindowRect(other, &restored);
    EXPECT_TRUE(EqualRect(&restored, &wp.rcNormalPosition));

    // Minimised from maximised restores to maximised.
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    EXPECT_TRUE(wp.flags & WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(wp.rcNormalPosition.right, 310);
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(h));
    // SW_RESTORE went back to maximised because of the flag. SW_SHOWNORMAL leaves that state and
    // returns to the normal rectangle.
    ShowWindow(h, SW_SHOWNORMAL);
    RECT normal;
    GetWindowRect(h, &normal);
    EXPECT_EQ(normal.left, 10);
    EXPECT_EQ(normal.bottom, 220);

    // A normal placement moves the window.
    wp.showCmd = SW_SHOWNORMAL;
    // The structure still holds the restore-to-maximised flag read while h was minimised.
    wp.flags = 0;
    wp.rcNormalPosition = RECT {30, 40, 130, 140};
    SetWindowPlacement(h, &wp);
    GetWindowRect(h, &normal);
    EXPECT_TRUE(EqualRect(&normal, &wp.rcNormalPosition));
}

std::vector<UINT>* g_sizeLog = nullptr;
LRESULT sizeLogProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Only these five messages are recorded, so the exact comparisons below are not upset by
    // others.
    if (g_sizeLog && (m == WM_SIZE || m == WM_MOVE || m == WM_SHOWWINDOW || m == WM_ACTIVATE || m == WM_SETFOCUS))
        g_sizeLog->push_back(m);
    return DefWindowProc(h, m, w, l);
}

TEST_F(WindowTest, ShowMoveAndActivationSendTheirMessages)
{
    HWND h = make("w");
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sizeLogProc));
    std::vector<UINT> seen;
    g_sizeLog = &seen;
    ShowWindow(h, SW_SHOW);
    EXPECT_EQ(seen, (std::vector<UINT> {WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    seen.clear();
    // Position and size both differ from the created 300 by 200 at (10, 20), so both messages are
    // due.
    MoveWindow(h, 50, 60, 200, 100, TRUE);
    EXPECT_EQ(seen, (std::vector<UINT> {WM_MOVE, WM_SIZE}));
    seen.clear();
    MoveWindow(h, 50, 60, 200, 100, TRUE);
    EXPECT_TRUE(seen.empty()) << "nothing changed, nothing sent";
    // The vector is local to the test, while the window keeps this procedure until TearDown
    // destroys it.
    g_sizeLog = nullptr;

    // EnableWindow returns whether the window was disabled before, not whether the call worked.
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
    EXPECT_TRUE(EnableWindow(h, TRUE));

    HWND second = make("second", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), second);
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), h) << "activation returns to the remaining window";
    ShowWindow(h, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(WindowTest, FindWindowByClassAndTitle)
{
    HWND a = make("Alpha Window");
    HWND b = make("Beta");
    HWND c = make("Alpha Window", WS_CHILD, b);
    EXPECT_EQ(FindWindow("VtWindowTest", "Beta"), b);
    EXPECT_EQ(FindWindow(nullptr, "alpha window"), a) << "titles compare without case; children are not top-level";
    // Both a and b match by class. New top-level windows go on top, unlike children, which stack
    // in creation order.
    EXPECT_EQ(FindWindow("vtwindowtest", nullptr), b) << "the topmost match first";
    EXPECT_EQ(FindWindow("VtWindowTest", "Gamma"), nullptr);
    EXPECT_EQ(FindWindow("OtherClass", "Beta"), nullptr);
    EXPECT_EQ(FindWindowEx(b, nullptr, nullptr, "Alpha Window"), c);
    // The search starts just below b, so b itself is passed over and a is the next match.
    EXPECT_EQ(FindWindowEx(nullptr, b, "VtWindowTest", nullptr), a);
}

TEST_F(WindowTest, MenuHandleIsStored)
{
    HWND h = make("w");
    RECT before;
    GetClientRect(h, &before);
    // The handle is made from a plain number; the test needs no real menu behind it.
    HMENU menu = vtHandleFromId<HMENU>(77);
    EXPECT_TRUE(SetMenu(h, menu));
    EXPECT_EQ(GetMenu(h), menu);
    EXPECT_TRUE(DrawMenuBar(h));
    RECT after;
    GetClientRect(h, &after);
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
}

// The coordinates are relative to the window that received the message, not to the one the test
// aimed at.
struct MouseSeen {
    HWND hwnd;
    UINT msg;
    int x;
    int y;
};
std::vector<MouseSeen>* g_mouse = nullptr;
LRESULT mouseProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (g_mouse && m >= WM_MOUSEFIRST && m <= WM_MOUSELAST)
        g_mouse->push_back(MouseSeen {h, m, GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    return DefWindowProc(h, m, w, l);
}

TEST_F(WindowTest, MouseInputGoesToTheWindowUnderThePoint)
{
    HWND top = make("top", WS_POPUP | WS_VISIBLE, nullptr, 0, RECT {100, 100, 400, 300});
    HWND child = make("child", WS_CHILD | WS_VISIBLE, top, 1, RECT {50, 50, 150, 100});
    for (HWND h : {top, child})
        SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mouseProc));
    std::vector<MouseSeen> seen;
    g_mouse = &seen;

    // The child covers x 150 to 250 and y 150 to 200 on the screen, since its place is relative to
    // a popup at (100, 100).
    EXPECT_EQ(WindowFromPoint(POINT {160, 160}), child);
    EXPECT_EQ(WindowFromPoint(POINT {105, 105}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT {60, 60}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT {5, 5}), top);
    // x 500 lies beyond the 300 wide client area, so not even the parent is returned.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT {500, 5}), nullptr);

    vtsys::harness::click(top, 60, 70);
    vtsys::harness::pumpPending();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hwnd, child);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    // The click was aimed at (60, 70) in top. The child starts at (50, 50) there, which leaves
    // (10, 20).
    EXPECT_EQ(seen[0].x, 10);
    EXPECT_EQ(seen[0].y, 20);
    EXPECT_EQ(GetActiveWindow(), top) << "a click activates the top-level window";
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 160);

    // A disabled child lets the click through to its parent; capture takes everything.
    seen.clear();
    EnableWindow(child, FALSE);
    vtsys::harness::mouseDown(top, 60, 70);
    vtsys::harness::pumpPending();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, top);
    // The high bit of the key state means pressed, which makes the signed value negative.
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    seen.clear();
    SetCapture(child);
    vtsys::harness::mouseUp(top, 5, 5);
    vtsys::harness::pumpPending();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, child);
    // The release at x 5 in top is 45 pixels left of the child, and the coordinate must keep its
    // sign.
    EXPECT_EQ(seen[0].x, -45);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    g_mouse = nullptr;
}

TEST_F(WindowTest, CloseDestroysThroughTheDefaultProcedure)
{
    HWND h = make("closing");
    // Nothing in loggingProc handles closing, so the command runs through DefWindowProc alone.
    SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(h));
}

} // namespace
