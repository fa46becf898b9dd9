// The tool event table: registration limits, delivery order and refusals.
#include "model/programinfo.h"
#include "model/toolevent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Registers one recording callback in many slots of the tool event table, sends events through it
// and checks which slots were called, in what order and with what arguments. The callback appends
// to g_calls, and two globals choose a slot that claims events or refuses close queries. The
// table, the active slot and the active window are global to the process, so the fixture resets
// them around each test. Most tests clear g_calls after registering, because registration itself
// can send events.
struct Call {
    int slot;
    int flag;
    UINT event;
    WPARAM wParam;
    HWND window;
};
std::vector<Call> g_calls;
int g_claimSlot = -1;  // this slot answers 1 to everything
int g_refuseSlot = -1; // this slot clears query ints

int WINAPI recorder(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    g_calls.push_back({slot, flag, event, wParam, window});
    // lParam is read as a pointer to int for the two close queries alone; in other events it may
    // be a plain number and must not be written through.
    if (slot == g_refuseSlot && (event == TE_QUERY_CLOSE_APP || event == TE_QUERY_CLOSE_IMAGE) && lParam)
        *reinterpret_cast<int*>(lParam) = 0;
    return slot == g_claimSlot ? 1 : 0;
}

HWND fakeWindow(uint32_t id)
{
    return vtHandleFromId<HWND>(id);
}

class ToolEventTable : public ::testing::Test {
protected:
    // The table is emptied before g_calls, so calls made while clients are removed do not count in
    // the test. Slot numbers start at 0, so -1 makes no slot claim or refuse.
    void SetUp() override
    {
        ClearToolEventTable();
        SetShuttingDown(false);
        SetActiveToolSlot(-1);
        SetActiveImageWindow(nullptr);
        g_calls.clear();
        g_claimSlot = g_refuseSlot = -1;
    }
    void TearDown() override
    {
        ClearToolEventTable();
        SetActiveToolSlot(-1);
        SetActiveImageWindow(nullptr);
    }
    // Returns copies in delivery order, so a result stays valid when g_calls is cleared or grows
    // later.
    std::vector<Call> callsOf(UINT event) const
    {
        std::vector<Call> out;
        for (const Call& c : g_calls)
            if (c.event == event)
                out.push_back(c);
        return out;
    }
};

TEST_F(ToolEventTable, The351stRegistrationGivesMinusOneAndAnnouncesNothingToIt)
{
    for (int i = 0; i < TOOL_EVENT_SLOTS; ++i)
        ASSERT_EQ(RegisterToolClient(nullptr, CLIENT_TYPE_BOUND, &recorder), i);
    // Drops the announcements of the successful registrations; a TE_SLOT_BOUND found afterwards
    // could come from the refused one alone.
    g_calls.clear();
    EXPECT_EQ(RegisterToolClient(nullptr, CLIENT_TYPE_BOUND, &recorder), -1);
    EXPECT_TRUE(callsOf(TE_SLOT_BOUND).empty());
    // A freed slot is reused first.
    EXPECT_EQ(UnregisterToolClient(nullptr, 17), 1);
    EXPECT_EQ(RegisterToolClient(nullptr, CLIENT_TYPE_BOUND, &recorder), 17);
}

// Slots run from 0 to 349, so -1 and 350 lie just outside on either side, while 3 is in range but
// free.
TEST_F(ToolEventTable, OutOfRangeAndFreeSlotsAreIgnored)
{
    EXPECT_EQ(UnregisterToolClient(nullptr, -1), 0);
    EXPECT_EQ(UnregisterToolClient(nullptr, 350), 0);
    EXPECT_EQ(UnregisterToolClient(nullptr, 3), 0);
    EXPECT_EQ(CallSlotClient(400, 1, TE_APP_EXIT, 0, 0), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ToolEventTable, UnregisteringSendsSlotFreedWithTheTypeFlag)
{
    const int follows = RegisterToolClient(fakeWindow(5), CLIENT_TYPE_FOLLOWS, &recorder);
    const int bound = RegisterToolClient(fakeWindow(5), CLIENT_TYPE_BOUND, &recorder);
    g_calls.clear();
    UnregisterToolClient(nullptr, follows);
    UnregisterToolClient(nullptr, bound);
    auto freed = callsOf(TE_SLOT_FREED);
    ASSERT_EQ(freed.size(), 2u);
    // The flag tells the client type: 1 for a client that follows the active window, 0 for one
    // bound to a fixed window.
    EXPECT_EQ(freed[0].wParam, 1u);
    EXPECT_EQ(freed[1].wParam, 0u);
}

TEST_F(ToolEventTable, FollowingClientRegisteredWithAnActiveWindowIsBoundToIt)
{
    SetActiveImageWindow(fakeWindow(77));
    const int slot = RegisterToolClient(fakeWindow(77), CLIENT_TYPE_FOLLOWS, &recorder);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(GetToolSlot(slot)->window, fakeWindow(77));
    auto bound = callsOf(TE_SLOT_BOUND);
    ASSERT_FALSE(bound.empty());
    // Looks at the last announcement, so the test holds even if registration sends more than one.
    EXPECT_EQ(bound.back().slot, slot);
    EXPECT_EQ(bound.back().wParam, 1u);
}

TEST_F(ToolEventTable, MouseButtonsGoToTheActiveSlotFirstAndAClaimEndsTheBroadcast)
{
    HWND view = fakeWindow(9);
    const int a = RegisterToolClient(view, CLIENT_TYPE_BOUND, &recorder);
    const int b = RegisterToolClient(view, CLIENT_TYPE_BOUND, &recorder);
    // The active slot is the later one, so table order alone would call a first. The single
    // recorded call shows both the priority and that the claim kept a from being asked.
    SetActiveToolSlot(b);
    g_claimSlot = b;
    g_calls.clear();
    EXPECT_EQ(BroadcastToolEvent(view, 0, WM_LBUTTONDOWN, 0, 0), 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].slot, b);

    // WM_MOUSEMOVE has no priority: slots are called in order.
    g_claimSlot = -1;
    g_calls.clear();
    BroadcastToolEvent(view, 0, WM_MOUSEMOVE, 0, 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].slot, a);
    EXPECT_EQ(g_calls[1].slot, b);
}

TEST_F(ToolEventTable, RefusalOfTheCloseQueryStopsTheBroadcast)
{
    HWND main = fakeWindow(1);
    const int first = RegisterToolClient(main, CLIENT_TYPE_ALL, &recorder);
    RegisterToolClient(main, CLIENT_TYPE_ALL, &recorder);
    // The recorder still returns 0 here, so the broadcast ends because the int behind lParam was
    // cleared, not because a slot claimed the event.
    g_refuseSlot = first;
    g_calls.clear();
    int mayClose = 1;
    EXPECT_EQ(BroadcastToolEvent(main, 0, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&mayClose)), 0);
    EXPECT_EQ(mayClose, 0);
    ASSERT_EQ(callsOf(TE_QUERY_CLOSE_APP).size(), 1u);
}

TEST_F(ToolEventTable, ActivationWithWParamZeroDeliversAndThenUnbinds)
{
    const int slot = RegisterToolClient(nullptr, CLIENT_TYPE_FOLLOWS, &recorder);
    g_calls.clear();
    BroadcastToolEvent(fakeWindow(12), 1, TE_WINDOW_ACTIVATED, 0, 0);
    auto calls = callsOf(TE_WINDOW_ACTIVATED);
    ASSERT_EQ(calls.size(), 1u);
    // The call already carries window 12 although the client was registered without one, and the
    // slot is empty again afterwards: binding, delivery and unbinding happen in that order.
    EXPECT_EQ(calls[0].window, fakeWindow(12));
    EXPECT_EQ(GetToolSlot(slot)->window, nullptr);
}

TEST_F(ToolEventTable, NothingIsDeliveredWhileShuttingDownOrWithoutWindow)
{
    RegisterToolClient(fakeWindow(1), CLIENT_TYPE_ALL, &recorder);
    g_calls.clear();
    // The two conditions are tested apart: first no window while the program runs, then a valid
    // window while it shuts down.
    EXPECT_EQ(BroadcastToolEvent(nullptr, 1, TE_APP_EXIT, 0, 0), 0);
    SetShuttingDown(true);
    EXPECT_EQ(BroadcastToolEvent(fakeWindow(1), 1, TE_APP_EXIT, 0, 0), 0);
    SetShuttingDown(false);
    EXPECT_TRUE(g_calls.empty());
}

} // namespace
