// Macro-language text literals: user text must never break out of its quotes.
#include "vtutil/basicstr.h"

#include <gtest/gtest.h>

#include <string>

// Checks how text becomes a Basic string expression and is read back from one. Quotes are doubled
// inside the literal, while control characters leave it and are joined on as Chr(n), so the
// written source stays on one line. Writing is tested both as a C++ string and into a caller's
// buffer, and the reader must return exactly what the writer was given.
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
    // The length leaves out the terminating zero: the text's 3 characters, one doubled quote and
    // the 2 outer quotes.
    EXPECT_EQ(KsBasicStringLiteral("a\"b", buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "\"a\"\"b\"");

    // One byte short, since 6 characters need 7 with the terminator. The filling shows that the
    // buffer is emptied.
    char small[6] = "xxxxx";
    EXPECT_EQ(KsBasicStringLiteral("a\"b", small, sizeof small), 6);
    EXPECT_STREQ(small, "");

    EXPECT_EQ(KsBasicStringLiteral(nullptr, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "\"\"");
    // With no buffer the call only measures.
    EXPECT_EQ(KsBasicStringLiteral("abc", nullptr, 0), 5);
}

TEST(BasicStringLiteral, ReadingBackGivesTheTextThatWasWritten)
{
    const std::string texts[] = {"", "plain", "a\"b.tif", "\"\"", "x\") : Kill(\"*.*", "tab\there", "\t", "\r\n",
        "line\nbreak\n", "Zelle \xC3\xBC \xE6\x97\xA5", std::string("nul\0byte", 8), "end\x7f", "C:\\a b\\c.tif"};
    for (const std::string& text : texts) {
        const std::string source = "VtX(" + KsBasicQuote(text) + ", 1)";
        // Just behind "VtX(", where the literal starts.
        size_t pos = 4;
        std::string back;
        ASSERT_TRUE(KsBasicReadString(source, pos, back)) << source;
        EXPECT_EQ(back, text) << source;
        EXPECT_EQ(source.substr(pos), ", 1)") << source;
    }
}

TEST(BasicStringLiteral, ReadingRejectsWhatIsNoString)
{
    // In the quoted a followed by two quotes, the pair counts as one escaped quote, so that string
    // never ends.
    const char* sources[] = {"", "abc", "\"open", "Chr(", "Chr(300)", "Chr()", "\"a\"\"", "1 & \"a\""};
    for (const char* source : sources) {
        size_t pos = 0;
        std::string text = "kept";
        EXPECT_FALSE(KsBasicReadString(source, pos, text)) << source;
        EXPECT_EQ(pos, 0u) << source;
        EXPECT_EQ(text, "kept") << source;
    }
    // Reading stops before an '&' that joins something other than a string.
    size_t pos = 0;
    std::string text;
    ASSERT_TRUE(KsBasicReadString("\"a\" & b", pos, text));
    EXPECT_EQ(text, "a");
    // The position is right after the closing quote, before the space.
    EXPECT_EQ(pos, 3u);
}
