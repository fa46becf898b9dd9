// The kit's report text block: the text's bytes (Japanese included) and
// two zero bytes after them, in a block of exactly that size.
#include "kspfx/reportobject.h"

#include <vtsys/winbase.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReportTextBlock, HoldsTheTextAndTwoZeroBytes)
{
    for (const std::string& text : {std::string("Histo Chart"), std::string("測定\tテーブル\r\n"), std::string()}) {
        SCOPED_TRACE(text);
        HGLOBAL block = pfx::ReportTextBlock(text);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(GlobalSize(block), text.size() + 2);
        const auto* bytes = static_cast<const char*>(GlobalLock(block));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(bytes, text.size()), text);
        EXPECT_EQ(bytes[text.size()], '\0');
        EXPECT_EQ(bytes[text.size() + 1], '\0');
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

} // namespace
