// The page of a numbered tool window: its own page where the tool made one,
// else one stand-in a page, made when first asked for and kept; no page for
// a number beyond the pages, and none while a stand-in cannot be made.
#include "kspfx/standinpage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Page {
    explicit Page(std::string n)
        : name(std::move(n))
    {
    }
    std::string name;
};

struct Window {
    Page first {"first"};
    Page third {"third"};
    std::array<std::unique_ptr<Page>, 3> standIns;
    int made = 0;
    bool canMake = true;

    Page* page(int number)
    {
        return pfx::PageOrStandIn<Page, 3>({&first, nullptr, &third}, standIns, number, [this] {
            if (!canMake)
                return std::unique_ptr<Page>();
            ++made;
            return std::make_unique<Page>("stand-in");
        });
    }
};

TEST(StandInPage, OwnPagesAreShownAndTheMissingOneHasOneKeptStandIn)
{
    Window w;
    EXPECT_EQ(w.page(0), &w.first);
    EXPECT_EQ(w.page(2), &w.third);
    EXPECT_EQ(w.made, 0) << "a page of its own needs no stand-in";
    Page* standIn = w.page(1);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->name, "stand-in");
    EXPECT_EQ(w.page(1), standIn) << "the stand-in is kept, not made again";
    EXPECT_EQ(w.made, 1);
    EXPECT_EQ(w.standIns[0], nullptr);
    EXPECT_EQ(w.standIns[2], nullptr);
}

TEST(StandInPage, NumbersBeyondThePagesHaveNoPage)
{
    Window w;
    for (int number : {-1, 3, 1000, -1000})
        EXPECT_EQ(w.page(number), nullptr) << number;
    EXPECT_EQ(w.made, 0);
}

TEST(StandInPage, AStandInThatCannotBeMadeIsNoPageAndIsTriedAgain)
{
    Window w;
    w.canMake = false;
    EXPECT_EQ(w.page(1), nullptr);
    w.canMake = true;
    ASSERT_NE(w.page(1), nullptr);
    EXPECT_EQ(w.made, 1);
}

} // namespace
