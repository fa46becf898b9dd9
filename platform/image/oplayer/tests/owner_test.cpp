// The one owner of areas and images: it moves, it is never copied, and it
// gives its handle back exactly once.
#include "corimg_guards.h"
#include "vtimg/owner.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

// A release that counts what it is asked to give back.
struct CountingRelease {
    static constexpr int none = 0;
    static inline int closes = 0;
    static inline int lastClosed = 0;
    static bool valid(int h) { return h > 0; }
    static void close(int h)
    {
        ++closes;
        lastClosed = h;
    }
};
using Counted = vtimg::Owner<int, CountingRelease>;

class OwnerTest : public ::testing::Test {
protected:
    void SetUp() override { CountingRelease::closes = 0; }
};

static_assert(!std::is_copy_constructible_v<corimg::AreaOwner>);
static_assert(!std::is_copy_assignable_v<corimg::AreaOwner>);
static_assert(std::is_nothrow_move_constructible_v<corimg::AreaOwner>);
static_assert(std::is_nothrow_move_assignable_v<corimg::ImageOwner>);

TEST_F(OwnerTest, MovedHandleIsClosedOnceByItsLastOwner)
{
    {
        Counted a(7);
        Counted b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), 7);
        Counted c;
        c = std::move(b);
        EXPECT_EQ(CountingRelease::closes, 0);
    }
    EXPECT_EQ(CountingRelease::closes, 1);
    EXPECT_EQ(CountingRelease::lastClosed, 7);
}

TEST_F(OwnerTest, AssigningOverAHandleClosesTheOldOne)
{
    Counted a(3), b(4);
    a = std::move(b);
    EXPECT_EQ(CountingRelease::closes, 1);
    EXPECT_EQ(CountingRelease::lastClosed, 3);
    a.reset();
    EXPECT_EQ(CountingRelease::closes, 2);
    a.reset(); // empty: nothing more to give back
    EXPECT_EQ(CountingRelease::closes, 2);
}

TEST_F(OwnerTest, ReleasedOrInvalidHandleIsNeverClosed)
{
    {
        Counted a(5);
        EXPECT_EQ(a.release(), 5);
        Counted error(-985); // an error code in place of a handle
        EXPECT_FALSE(error);
    }
    EXPECT_EQ(CountingRelease::closes, 0);
}

// Owners kept in a vector that grows: each area stays open until its one
// owner goes, then it is closed once (a copyable owner closed the areas
// of the old storage when the vector moved them).
TEST(CoreAreaOwner, AreasStayOpenWhileTheVectorGrowsAndCloseOnce)
{
    corimg::ImageOwner image(CorImgCreateEx(8, 4, 12, IMC_GRAY, 0));
    ASSERT_TRUE(image);
    std::vector<CORAREA> handles;
    {
        std::vector<corimg::AreaOwner> areas;
        for (int f = 0; f < 12; ++f) {
            areas.emplace_back(CorImgOpenFrameArea(image.get(), COR_ACCESS_READ, nullptr, f));
            ASSERT_TRUE(areas.back());
            handles.push_back(areas.back().get());
        }
        for (CORAREA a : handles)
            EXPECT_NE(CorImgGetRowPtr(a, 0), nullptr);
    }
    for (CORAREA a : handles)
        EXPECT_EQ(CorImgCloseArea(a), COR_ERR_BAD_PARAMETER) << "already closed by its owner";
}

TEST(CoreImageOwner, FreesAnImageNotHandedOutAndKeepsOneHandedOut)
{
    CORIMG freed = -1, kept = -1;
    {
        corimg::ImageOwner a(CorImgCreate(4, 4, IMC_GRAY, 0));
        corimg::ImageOwner b(CorImgCreate(4, 4, IMC_GRAY, 0));
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        freed = a.get();
        kept = b.release();
    }
    LONG type = 0;
    EXPECT_EQ(CorImgControl(freed, COR_CTL_TYPE, 0, 0, &type), COR_ERR_BAD_IMAGE);
    EXPECT_EQ(CorImgControl(kept, COR_CTL_TYPE, 0, 0, &type), 0);
    EXPECT_EQ(CorImgFree(kept), 0);
}

} // namespace
