// The kit's registration of a report object with the report interface,
// reached by name as the tools reach it: a handle only for an object the
// interface took with its handler, never a refusal's negative code, and
// nothing registered for more items than the descriptor holds.  The
// interface's own records and procedure type (a call through another type
// is undefined), their layout checked against the published one (an item of
// 264 bytes).
#include "kspfx/reportregister.h"

#include "vtrpt32.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

static_assert(sizeof(RptItem) == 264);
static_assert(offsetof(RptItem, kind) == 260);
static_assert(offsetof(RptObjectDesc, items) == 84);

using ObjectDesc = RptObjectDesc;
using Item = RptItem;
using Handler = RptObjHandlerProc;

HGLOBAL answerNothing(const RptObjRequest*, HWND)
{
    return nullptr;
}

LONG unregister(LONG object)
{
    auto drop = reinterpret_cast<LONG (*)(LONG)>(pfx::EntryOf("VTRPT32", "UnregisterRptObject", true));
    return drop ? drop(object) : -1000;
}

TEST(ReportRegister, RefusalsGiveNoHandle)
{
    // RPT_BAD_DESCRIPTOR for an item without a name, without a menu text,
    // or two items of one name; nothing for more items than there is room.
    const pfx::ReportItemText noName[] = {{"", "Menu", "Title", 1}};
    const pfx::ReportItemText noMenu[] = {{"Item", "", "Title", 1}};
    const pfx::ReportItemText twice[] = {{"Item", "Menu", "Title", 1}, {"item", "Menu 2", "Title 2", 2}};
    const pfx::ReportItemText four[] = {{"A", "a", "a", 1}, {"B", "b", "b", 1}, {"C", "c", "c", 1}, {"D", "d", "d", 1}};
    const struct {
        const char* label;
        std::span<const pfx::ReportItemText> items;
    } cases[] = {
        {"an item without a name", noName},
        {"an item without a menu text", noMenu},
        {"two items of one name", twice},
        {"more items than the descriptor holds", four},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(
            (pfx::registerReportObject<ObjectDesc, Item, Handler>("Kit refusal", c.items, &answerNothing, nullptr)), 0);
    }
}

TEST(ReportRegister, ATakenObjectsHandleIsTheInterfacesOwn)
{
    const pfx::ReportItemText items[] = {
        {"KitTable", "表(&T)", "表", 2},
        {"KitPicture", "図", "図", 1},
    };
    const LONG object
        = pfx::registerReportObject<ObjectDesc, Item, Handler, 2>("Kit object", items, &answerNothing, nullptr);
    if (object == 0 && !pfx::EntryOf("VTRPT32", "RegisterRptObject", true))
        GTEST_SKIP() << "no report interface beside the test";
    ASSERT_GT(object, 0);
    // The interface knows the handle: dropping it once succeeds, twice is
    // refused (RPT_NOT_REGISTERED).
    EXPECT_EQ(unregister(object), 0);
    EXPECT_NE(unregister(object), 0);
}

} // namespace
