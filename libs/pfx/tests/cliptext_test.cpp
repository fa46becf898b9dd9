// The kit's clipboard text: the bytes whole with their terminating zero,
// what was there before replaced, and an empty text an empty entry.
#include "kspfx/cliptext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The clipboard's CF_TEXT up to its zero, and whether it held any.
std::string clipboardText(bool& present)
{
    std::string text;
    present = false;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            present = true;
            text = p;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

TEST(ClipText, PlacesTheTextWholeAndReplacesWhatWasThere)
{
    const std::string large(100000, 'y');
    const struct {
        const char* label;
        std::string text;
    } rows[] = {
        {"lines", "a\tb\r\n1\t2\r\n"},
        {"one byte", "z"},
        {"larger than a page", large},
        {"empty", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(pfx::putTextOnClipboard(nullptr, "before"));
        ASSERT_TRUE(pfx::putTextOnClipboard(nullptr, row.text));
        bool present = false;
        EXPECT_EQ(clipboardText(present), row.text);
        EXPECT_TRUE(present);
    }
}

} // namespace
