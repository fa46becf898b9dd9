// The kit's tool page made from a dialog template: its window made once
// and known while it stands, the page's hooks reached with the window
// already kept, commands held back while the page fills its controls,
// nothing reaching the page after WM_DESTROY, and the window gone with the
// page.
#include "kspfx/dialogpage.h"

#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A tool's page interface, as the tools declare theirs.
class ToolPageInterface {
public:
    virtual ~ToolPageInterface() = default;
    virtual HWND Window() const = 0;
};

const VtDlgItem kPageItems[] = {{1001, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 40, 14}};
const VtDlgTemplate kPageTemplate = {nullptr, 0, "page", WS_CHILD, 0, 0, 80, 40, kPageItems, 1, "MS PGothic", 9};

struct PageSeen {
    HWND atInit = nullptr; // the window the page knew at WM_INITDIALOG
    std::vector<std::pair<int, int>> commands;
    std::vector<UINT> messages;
    int destroyed = 0;
    HWND atDestroy = nullptr;
};

class TestPage : public pfx::DialogPage<ToolPageInterface> {
public:
    explicit TestPage(PageSeen& seen)
        : m_seen(seen)
    {
    }
    bool make(HWND parent) { return makeWindow(nullptr, kPageTemplate, parent); }
    HWND kept() const { return m_window; }
    void fill(bool on) { m_filling = on; }

private:
    bool initialised() override
    {
        m_seen.atInit = m_window;
        return false;
    }
    void command(int id, int code) override { m_seen.commands.emplace_back(id, code); }
    void destroyed() override
    {
        ++m_seen.destroyed;
        m_seen.atDestroy = m_window;
    }
    INT_PTR message(UINT msg, WPARAM, LPARAM) override
    {
        m_seen.messages.push_back(msg);
        return FALSE;
    }

    PageSeen& m_seen;
};

struct PageParent {
    PageParent()
    {
        window = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    }
    ~PageParent()
    {
        if (window)
            DestroyWindow(window);
    }
    HWND window = nullptr;
};

TEST(DialogPage, TheWindowIsKeptFromInitDialogOnAndKnownWhileItStands)
{
    PageParent parent;
    ASSERT_TRUE(parent.window);
    PageSeen seen;
    TestPage page(seen);
    EXPECT_EQ(page.Window(), nullptr) << "no window before it is made";
    ASSERT_TRUE(page.make(parent.window));
    ASSERT_NE(page.Window(), nullptr);
    EXPECT_EQ(seen.atInit, page.Window()) << "the hook at WM_INITDIALOG sees the window";
    EXPECT_EQ(GetParent(page.Window()), parent.window);
    // A window destroyed by someone else is no longer the page's.
    HWND window = page.Window();
    DestroyWindow(window);
    EXPECT_EQ(page.Window(), nullptr);
    EXPECT_EQ(page.kept(), nullptr);
}

TEST(DialogPage, CommandsReachThePageUnlessItIsFillingItsControls)
{
    PageParent parent;
    PageSeen seen;
    TestPage page(seen);
    ASSERT_TRUE(page.make(parent.window));
    const struct {
        bool filling;
        WORD id, code;
        bool reaches;
    } cases[] = {
        {false, 1001, BN_CLICKED, true},
        {true, 1001, BN_CLICKED, false},
        {false, 1002, EN_CHANGE, true},
        {true, 1002, EN_CHANGE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.code << (c.filling ? " filling" : ""));
        seen.commands.clear();
        page.fill(c.filling);
        SendMessage(page.Window(), WM_COMMAND, MAKEWPARAM(c.id, c.code), 0);
        if (c.reaches) {
            ASSERT_EQ(seen.commands.size(), 1u);
            EXPECT_EQ(seen.commands[0], std::make_pair(int(c.id), int(c.code)));
        } else {
            EXPECT_TRUE(seen.commands.empty());
        }
    }
    page.fill(false);
}

TEST(DialogPage, OtherMessagesAreThePagesOwn)
{
    PageParent parent;
    PageSeen seen;
    TestPage page(seen);
    ASSERT_TRUE(page.make(parent.window));
    seen.messages.clear();
    SendMessage(page.Window(), WM_USER + 7, 0, 0);
    SendMessage(page.Window(), WM_USER + 8, 0, 0);
    ASSERT_EQ(seen.messages.size(), 2u);
    EXPECT_EQ(seen.messages[0], UINT(WM_USER + 7));
    EXPECT_EQ(seen.messages[1], UINT(WM_USER + 8));
    // Commands, creation and destruction are not passed on as messages.
    for (UINT m : seen.messages)
        EXPECT_TRUE(m != WM_COMMAND && m != WM_INITDIALOG && m != WM_DESTROY);
}

TEST(DialogPage, AfterDestroyNothingReachesThePage)
{
    PageParent parent;
    PageSeen seen;
    TestPage page(seen);
    ASSERT_TRUE(page.make(parent.window));
    HWND window = page.Window();
    SendMessage(window, WM_DESTROY, 0, 0);
    EXPECT_EQ(seen.destroyed, 1);
    EXPECT_EQ(seen.atDestroy, window) << "the hook at WM_DESTROY still sees the window";
    EXPECT_EQ(page.kept(), nullptr);
    seen.commands.clear();
    seen.messages.clear();
    SendMessage(window, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    SendMessage(window, WM_USER + 7, 0, 0);
    EXPECT_TRUE(seen.commands.empty());
    EXPECT_TRUE(seen.messages.empty());
    DestroyWindow(window);
    EXPECT_EQ(seen.destroyed, 1);
}

TEST(DialogPage, TheWindowGoesWithThePage)
{
    PageParent parent;
    PageSeen seen;
    HWND window = nullptr;
    {
        TestPage page(seen);
        ASSERT_TRUE(page.make(parent.window));
        window = page.Window();
        ASSERT_TRUE(IsWindow(window));
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetWindow(parent.window, GW_CHILD), nullptr);
}

} // namespace
