// The lexer of menu files: lines, statements, hint values and numbers.
#include "vtutil/menulex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vtmenu;

// Collects the lines as strings of their own, with the cut mark of each on request. cut() and
// lineNumber() speak of the line just returned, so both are read before the next call of next();
// the number of the first line is 1.
std::vector<std::string> linesOf(std::string_view data, size_t max, std::vector<bool>* cut = nullptr)
{
    MenuLines lines(data, max);
    std::vector<std::string> out;
    std::string_view line;
    while (lines.next(line)) {
        out.emplace_back(line);
        if (cut)
            cut->push_back(lines.cut());
        EXPECT_EQ(lines.lineNumber(), out.size());
    }
    return out;
}

// CR LF, a lone LF and a lone CR each end one line. An end at the very end of the data starts no
// further line, while an empty line in the middle is kept and counted.
TEST(MenuLex, LineEnds)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(linesOf("a\r\nb\r\n", 127), (V {"a", "b"}));
    EXPECT_EQ(linesOf("a\r\nb", 127), (V {"a", "b"}));
    EXPECT_EQ(linesOf("a\nb\n", 127), (V {"a", "b"}));
    EXPECT_EQ(linesOf("a\r\n\r\nb", 127), (V {"a", "", "b"}));
    EXPECT_EQ(linesOf("a\rb", 127), (V {"a", "b"}));
    EXPECT_EQ(linesOf("", 127), V {});
    std::vector<bool> cut;
    // The limit of 4 keeps "abcd" and marks it as cut; the remaining "ef" is dropped and does not
    // turn up as a line of its own.
    EXPECT_EQ(linesOf("abcdef\r\nxy\r\n", 4, &cut), (V {"abcd", "xy"}));
    EXPECT_EQ(cut, (std::vector<bool> {true, false}));
}

TEST(MenuLex, Statements)
{
    // The separator is the character that ended the keyword, or '\0' when the line ended first.
    // With hints on, '=' ends a keyword too: "type=3" gives "type", '=' and "3", but is a single
    // keyword otherwise. A leading '%' only sets hidden and is left out of the keyword.
    struct Case {
        const char* line;
        bool hints;
        bool hidden;
        const char* keyword;
        char separator;
        const char* fields;
    } cases[] = {
        {"item A,b", false, false, "item", ' ', "A,b"},
        {"\t\t%item A", false, true, "item", ' ', "A"},
        {"item,A", false, false, "item", ',', "A"},
        {"item\tA", false, false, "item", '\t', "A"},
        {"endcolumn", false, false, "endcolumn", '\0', ""},
        {"type=3", false, false, "type=3", '\0', ""},
        {"type=3", true, false, "type", '=', "3"},
        {"  # note, with comma", false, false, "#", ' ', "note, with comma"},
        {"", false, false, "", '\0', ""},
        {"   ", false, false, "", '\0', ""},
        {"%", false, true, "", '\0', ""},
    };
    for (const Case& c : cases) {
        const MenuStatement s = splitMenuStatement(c.line, c.hints);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(s.hidden, c.hidden);
        EXPECT_EQ(s.keyword, c.keyword);
        EXPECT_EQ(s.separator, c.separator);
        EXPECT_EQ(s.fields, c.fields);
    }
    EXPECT_TRUE(splitMenuStatement("#x", false).comment());
    EXPECT_FALSE(splitMenuStatement("x#", false).comment());
}

TEST(MenuLex, Keywords)
{
    EXPECT_EQ(menuKeywordKind("columnbegin", false), MK_COLUMNBEGIN);
    EXPECT_EQ(menuKeywordKind("htmlhelpitem", false), MK_HTMLHELPITEM);
    // Keywords match as whole words and in exact case.
    EXPECT_EQ(menuKeywordKind("Item", false), MK_UNKNOWN);
    EXPECT_EQ(menuKeywordKind("items", false), MK_UNKNOWN);
    // The hint words are known only when the second argument is true, so in other menu text "type"
    // stays unknown.
    EXPECT_EQ(menuKeywordKind("type", false), MK_UNKNOWN);
    EXPECT_EQ(menuKeywordKind("type", true), MK_TYPE);
    EXPECT_EQ(menuKeywordKind("basic", true), MK_LEVEL);
    EXPECT_EQ(menuKeywordKind("level", true), MK_LEVEL);
    EXPECT_EQ(menuKeywordKind("end", true), MK_END);
    EXPECT_EQ(menuKeywordKind("#", false), MK_COMMENT);
    EXPECT_EQ(menuKeywordKind("", false), MK_UNKNOWN);
    // Every kind's name must lead back to the same kind. Hints are on because some names are
    // recognised only then. The loop relies on the kinds having consecutive values between these
    // two.
    for (int k = MK_COLUMNBEGIN; k <= MK_HTMLHELPITEM; ++k)
        if (k != MK_COMMENT) {
            EXPECT_EQ(menuKeywordKind(menuKeywordName(static_cast<MenuKind>(k)), true), k) << k;
        }
}

TEST(MenuLex, CommentsAndHintValues)
{
    EXPECT_EQ(menuCommentText("# A"), "A");
    EXPECT_EQ(menuCommentText("#A"), "A");
    // Just one blank after the '#' is taken off; further ones belong to the text.
    EXPECT_EQ(menuCommentText("#  A"), " A");
    EXPECT_EQ(menuCommentText("#"), "");
    EXPECT_EQ(menuCommentText("\t# A, B"), "A, B");
    // Only an '=' makes a hint value, with or without blanks before it. What follows it is
    // returned as it stands, so "type = 3" gives " 3".
    const struct {
        const char* line;
        bool found;
        const char* value;
    } cases[] = {
        {"type=3", true, "3"},
        {"type = 3", true, " 3"},
        {"level\t=1", true, "1"},
        {"type 3", false, ""},
        {"type,3", false, ""},
        {"type", false, ""},
    };
    for (const auto& c : cases) {
        std::string_view value;
        EXPECT_EQ(menuHintValue(splitMenuStatement(c.line, true), value), c.found) << c.line;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(MenuLex, Fields)
{
    // Empty fields count, so this text has four. Blanks stay part of a field.
    MenuFields f(" a , b,,c ");
    EXPECT_EQ(f.count(), 4u);
    EXPECT_EQ(f.next(), " a ");
    EXPECT_EQ(f.next(), " b");
    // rest() shows what is left without consuming it: the two calls after it still deliver the
    // empty field and "c ".
    EXPECT_EQ(f.rest(), ",c ");
    EXPECT_EQ(f.next(), "");
    EXPECT_EQ(f.next(), "c ");
    EXPECT_TRUE(f.atEnd());
    // Past the end next() returns an empty field as well, so only atEnd() tells the two apart.
    EXPECT_EQ(f.next(), "");
    EXPECT_EQ(MenuFields("").count(), 0u);
    EXPECT_EQ(MenuFields("x").count(), 1u);
    EXPECT_EQ(MenuFields("x,").count(), 2u);
    EXPECT_EQ(skipMenuBlanks(" \t a "), "a ");
    EXPECT_EQ(cutMenuBlanks(" a \t"), " a");
}

TEST(MenuLex, CheckedNumbers)
{
    // The range covers signed and unsigned 32-bit values together, hence the 64-bit type:
    // 0xFFFFFFFF stays 4294967295 and does not become -1.
    constexpr int64_t lo = INT32_MIN, hi = UINT32_MAX;
    const struct {
        const char* field;
        bool ok;
        int64_t value;
    } cases[] = {
        {"0x0040", true, 64},
        {"0X40", true, 64},
        {"64", true, 64},
        {" 64\t", true, 64},
        {"0xFFFFFFFF", true, 0xFFFFFFFF},
        {"0x1FFFFFFFF", false, 0},
        {"0xffffffffffffffffffff", false, 0},
        {"4294967296", false, 0},
        {"-2147483648", true, INT32_MIN},
        {"-2147483649", false, 0},
        {"+5", true, 5},
        {"0b101", true, 5},
        {"0b102", false, 0},
        {"0x", false, 0},
        {"-", false, 0},
        {"1 2", false, 0},
        {"12ab", false, 0},
        {"", true, -1},
    };
    for (const auto& c : cases) {
        // None of the cases expects 12345, so a call that reports success without storing a number
        // fails.
        int64_t v = 12345;
        EXPECT_EQ(parseMenuNumberChecked(c.field, lo, hi, v), c.ok) << c.field;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.field;
        }
    }
    // An empty field stands for -1, and that value has to pass the range check like a written one.
    int64_t v = 0;
    EXPECT_FALSE(parseMenuNumberChecked("", 0, 10, v)); // -1 outside the range
}

} // namespace
