// The texts of the calibration list items: names that repeat get ":n".
#include "listitems.h"

#include <gtest/gtest.h>

namespace caltest {
namespace {

TEST(CalListItems, repeatedNamesAreNumbered)
{
    struct Case {
        const char* title;
        std::vector<std::string> names;
        std::vector<std::string> items;
    };
    const std::string none = vtcal::kNoCalibrationText;
    const Case cases[] = {
        {"empty", {}, {none}},
        {"distinct", {"A", "B"}, {none, "A", "B"}},
        {"three A", {"A", "A", "A"}, {none, "A:1", "A:2", "A:3"}},
        {"A between others", {"A", "B", "A", "A"}, {none, "A:1", "B", "A:2", "A:3"}},
        // A name that carries a number of its own counts as numbered.
        {"own number", {"A:4", "A"}, {none, "A:4", "A:5"}},
        {"colon first or no digit", {":1", "A:x", "A:0", "A"}, {none, ":1", "A:x", "A:0", "A"}},
        {"prefix only", {"AB:2", "A"}, {none, "AB:2", "A"}},
        {"the none item's text", {"<なし>"}, {none + ":1", "<なし>:2"}},
        // The first item of the same text takes ":1", again and again.
        {"a numbered text repeated", {"A", "A", "A:1"}, {none, "A:1:1", "A:2", "A:1:2"}},
        // The number of the last numbered item counts, not the highest.
        {"the later number", {"A:5", "A:2", "A"}, {none, "A:5", "A:2", "A:3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(vtcal::ListItemTexts(c.names), c.items);
    }
}

// A thousand calibrations of one name are numbered 1 to 1000 (and the list
// is made without scanning it once per name).
TEST(CalListItems, aThousandEqualNamesAreNumberedInOrder)
{
    const std::vector<std::string> items = vtcal::ListItemTexts(std::vector<std::string>(1000, "Stage"));
    ASSERT_EQ(items.size(), 1001u);
    for (size_t i = 1; i < items.size(); ++i)
        ASSERT_EQ(items[i], "Stage:" + std::to_string(i));
}

// Texts are kept in 128-byte buffers: a 300-byte name is cut to 127, and
// shortened further where a number must follow it.
TEST(CalListItems, longNamesAreCutToTheBuffer)
{
    const std::string name(300, 'n');
    const std::vector<std::string> items = vtcal::ListItemTexts({name, name});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1], std::string(125, 'n') + ":1");
    EXPECT_EQ(items[2], std::string(125, 'n') + ":2");
    EXPECT_EQ(vtcal::ListItemTexts({name})[1], std::string(127, 'n'));
}

// Cut texts end on a whole UTF-8 character: 42 three-byte characters (126
// bytes) with ":1" keep 41 of them, and a 300-byte name of them keeps 42.
TEST(CalListItems, cutTextsEndOnAWholeCharacter)
{
    std::string name;
    for (int i = 0; i < 42; ++i)
        name += "あ";
    std::string kept;
    for (int i = 0; i < 41; ++i)
        kept += "あ";
    const std::vector<std::string> items = vtcal::ListItemTexts({name, name});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1], kept + ":1");
    EXPECT_EQ(items[2], kept + ":2");
    std::string longName;
    for (int i = 0; i < 100; ++i)
        longName += "あ";
    EXPECT_EQ(vtcal::ListItemTexts({longName})[1], name);
}

} // namespace
} // namespace caltest
