// Cursor pictures of modules: a picture registered for a module's cursor
// is what vtsysCursorImage answers for the handle LoadCursor gives, a copy
// that outlives the caller's rows; pictures that break the rules and the
// system's own cursors are refused.
#include "test_support.h"

#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cursor_image_test {

HINSTANCE thisModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&thisModule));
}

TEST(CursorImage, ARegisteredPictureBelongsToTheModulesCursorAndIsCopied)
{
    std::vector<std::string> rows = {"#o.", ".#o"};
    const char* pointers[] = {rows[0].c_str(), rows[1].c_str()};
    const VtCursorImage picture {3, 2, 1, 1, pointers};
    ASSERT_TRUE(vtsysRegisterCursorImage(thisModule(), MAKEINTRESOURCE(4711), &picture));
    rows[0] = "...";
    rows[1] = "...";

    const VtCursorImage* kept = vtsysCursorImage(LoadCursor(thisModule(), MAKEINTRESOURCE(4711)));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->width, 3);
    EXPECT_EQ(kept->height, 2);
    EXPECT_EQ(kept->hotX, 1);
    EXPECT_EQ(kept->hotY, 1);
    EXPECT_STREQ(kept->rows[0], "#o.");
    EXPECT_STREQ(kept->rows[1], ".#o");

    // The cursor keeps its first picture: the same one again is taken,
    // another one is refused.
    const char* same[] = {"#o.", ".#o"};
    const VtCursorImage again {3, 2, 1, 1, same};
    EXPECT_TRUE(vtsysRegisterCursorImage(thisModule(), MAKEINTRESOURCE(4711), &again));
    const char* other[] = {"###", "###"};
    const VtCursorImage different {3, 2, 1, 1, other};
    EXPECT_FALSE(vtsysRegisterCursorImage(thisModule(), MAKEINTRESOURCE(4711), &different));
    EXPECT_STREQ(vtsysCursorImage(LoadCursor(thisModule(), MAKEINTRESOURCE(4711)))->rows[0], "#o.");

    // Another name of the module, and the system's cursors, have none.
    EXPECT_EQ(vtsysCursorImage(LoadCursor(thisModule(), MAKEINTRESOURCE(4712))), nullptr);
    EXPECT_EQ(vtsysCursorImage(LoadCursor(nullptr, IDC_ARROW)), nullptr);
    EXPECT_EQ(vtsysCursorImage(nullptr), nullptr);
}

TEST(CursorImage, PicturesThatBreakTheRulesAreRefused)
{
    const char* two[] = {"##", "##"};
    const char* shortRow[] = {"##", "#"};
    const char* nullRow[] = {"##", nullptr};
    struct Case {
        const char* what;
        VtCursorImage picture;
    };
    const Case cases[] = {
        {"no width", {0, 2, 0, 0, two}},
        {"too wide", {65, 2, 0, 0, two}},
        {"too tall", {2, 65, 0, 0, two}},
        {"hot spot left of it", {2, 2, -1, 0, two}},
        {"hot spot below it", {2, 2, 0, 2, two}},
        {"a row too short", {2, 2, 0, 0, shortRow}},
        {"a missing row", {2, 2, 0, 0, nullRow}},
        {"no rows", {2, 2, 0, 0, nullptr}},
    };
    int name = 4800;
    for (const Case& c : cases) {
        ++name;
        EXPECT_FALSE(vtsysRegisterCursorImage(thisModule(), MAKEINTRESOURCE(name), &c.picture)) << c.what;
        EXPECT_EQ(vtsysCursorImage(LoadCursor(thisModule(), MAKEINTRESOURCE(name))), nullptr) << c.what;
    }
    const VtCursorImage good {2, 2, 0, 0, two};
    EXPECT_FALSE(vtsysRegisterCursorImage(nullptr, IDC_ARROW, &good)) << "the system's arrow keeps its shape";
    EXPECT_FALSE(vtsysRegisterCursorImage(thisModule(), MAKEINTRESOURCE(4900), nullptr));
}

} // namespace cursor_image_test
