// The table behind kernel handles, drawing objects and image lists: ids from
// its own range, passed over while in use, and objects taken out whole.
#include "id_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using UniqueTable = vtsys::IdTable<std::unique_ptr<int>>;
using SharedTable = vtsys::IdTable<std::shared_ptr<int>>;

TEST(IdTable, IdsStepThroughTheRangeAndStartAgainPassingOverThoseInUse)
{
    UniqueTable table(8, 20, 4);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(table.add(std::make_unique<int>(i)));
    EXPECT_EQ(ids, (std::vector<uint32_t> {8, 12, 16, 20}));

    // Full: no id, and the object is not kept.
    EXPECT_EQ(table.add(std::make_unique<int>(4)), 0u);

    // After 20 the ids start again at 8; 8 is in use, 12 was freed.
    ASSERT_NE(table.take(12), nullptr);
    EXPECT_EQ(table.add(std::make_unique<int>(5)), 12u);
    ASSERT_NE(table.take(8), nullptr);
    ASSERT_NE(table.take(20), nullptr);
    // The count goes on from 12: 16 is in use, 20 is next.
    EXPECT_EQ(table.add(std::make_unique<int>(6)), 20u);
    EXPECT_EQ(table.add(std::make_unique<int>(7)), 8u);
    EXPECT_EQ(*table.find(12), 5);
    EXPECT_EQ(*table.find(16), 2);
    EXPECT_EQ(*table.find(20), 6);
    EXPECT_EQ(*table.find(8), 7);
}

TEST(IdTable, ARangeReachingTheLastIdStartsAgainWithoutOverflow)
{
    UniqueTable table(UINT32_MAX - 1, UINT32_MAX, 1);
    EXPECT_EQ(table.add(std::make_unique<int>(1)), UINT32_MAX - 1);
    EXPECT_EQ(table.add(std::make_unique<int>(2)), UINT32_MAX);
    EXPECT_EQ(table.add(std::make_unique<int>(3)), 0u);
    ASSERT_NE(table.take(UINT32_MAX - 1), nullptr);
    EXPECT_EQ(table.add(std::make_unique<int>(4)), UINT32_MAX - 1);
    EXPECT_EQ(*table.find(UINT32_MAX - 1), 4);
}

TEST(IdTable, TakingHandsOverTheObjectOnce)
{
    UniqueTable table(0x1000, 0x2000, 4);
    const uint32_t id = table.add(std::make_unique<int>(42));
    ASSERT_NE(id, 0u);
    EXPECT_EQ(table.find(id + 4), nullptr);
    EXPECT_EQ(table.take(id + 4), nullptr);

    std::unique_ptr<int> taken = table.take(id);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 42);
    EXPECT_EQ(table.find(id), nullptr);
    EXPECT_EQ(table.take(id), nullptr);
}

TEST(IdTable, ASharedObjectFoundOutlivesItsRemovalAndAFullTableLetsGoOfIt)
{
    SharedTable table(4, 4, 4);
    auto object = std::make_shared<int>(7);
    const uint32_t id = table.add(object);
    ASSERT_EQ(id, 4u);
    std::shared_ptr<int> found = table.find(id);
    ASSERT_EQ(found, object);
    EXPECT_EQ(object.use_count(), 3); // ours, the table's, the one found

    auto refused = std::make_shared<int>(8);
    EXPECT_EQ(table.add(refused), 0u);
    EXPECT_EQ(refused.use_count(), 1);

    EXPECT_NE(table.take(id), nullptr);
    EXPECT_EQ(table.find(id), nullptr);
    EXPECT_EQ(*found, 7);
    EXPECT_EQ(object.use_count(), 2);
}

} // namespace
