// Macro-language text literals: user text must never break out of its quotes.
#include "vtutil/basicstr.h"

#include <gtest/gtest.h>

#include <string>

TEST(BasicStringLiteral, QuotesDoublesAndBreaksOutControlCharacters)
{
    const struct {
        std::string text;
        std::string literal;
    } cases[] = {
        {"", "\"\""},
        {"C:\\images\\cell.tif", "\"C:\\images\\cell.tif\""},
        {"a\"b", "\"a\"\"b\""},
        {"\"", "\"\"\"\""},
        {"x\") : Kill(\"*.*", "\"x\"\") : Kill(\"\"*.*\""},
        {"a\nb", "\"a\" & Chr(10) & \"b\""},
        {"\r\n", "Chr(13) & Chr(10)"},
        {"\ttab", "Chr(9) & \"tab\""},
        {"end\x7f", "\"end\" & Chr(127)"},
        {"Zelle \xC3\xBC", "\"Zelle \xC3\xBC\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KsBasicQuote(c.text), c.literal) << c.text;
}

TEST(BasicStringLiteral, CFormReportsTheLengthAndNeverWritesHalfALiteral)
{
    char buffer[16];
    EXPECT_EQ(KsBasicStringLiteral("a\"b", buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "\"a\"\"b\"");

    char small[6] = "xxxxx";
    EXPECT_EQ(KsBasicStringLiteral("a\"b", small, sizeof small), 6);
    EXPECT_STREQ(small, "");

    EXPECT_EQ(KsBasicStringLiteral(nullptr, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "\"\"");
    EXPECT_EQ(KsBasicStringLiteral("abc", nullptr, 0), 5);
}
