// The workflow toolbar script: its macros and group titles as button
// entries, the text of one macro for the editor.
#include "model/record_buffer.h"
#include "model/toolbar_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Writes small macro scripts to a temporary file, parses them into toolbar button entries and
// looks up the text of one macro by name. The fixture's parse() writes the file, calls the parser
// and keeps the block it returns, so the tests read the entries through the fixture. The macro
// lookup takes no path: it relies on a script parsed before it. That script state is shared by the
// process, so TearDown clears the buffer and deletes the file.
std::string scriptPath(const char* name)
{
    const char* base = std::getenv("XDG_DATA_HOME");
    return std::string(base && *base ? base : "/tmp") + "/" + name + "_" + std::to_string(getpid()) + ".vtm";
}

// The blocks handed out by the parser and the macro lookup are released with std::free; the
// default deleter of unique_ptr would use delete on them.
struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};

class ToolbarScript : public ::testing::Test {
protected:
    void TearDown() override
    {
        ClearMacroBuffer(ToolbarScriptBuffer());
        unlink(path.c_str());
    }
    int parse(const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the parser opens it. Binary mode writes the CR LF pairs as given.
        std::ofstream(path, std::ios::binary) << text;
        ToolbarButtonEntry* raw = nullptr;
        const int n = ParseToolbarScript(path.c_str(), &raw);
        entries.reset(raw);
        return n;
    }
    std::string path = scriptPath("toolbar");
    std::unique_ptr<ToolbarButtonEntry, FreeBlock> entries;
};

// Seven candidates, five entries: Helper drops out because it takes an argument, and NotATitle
// because seven underscores stand before it where the two accepted titles have six.
const char* const kScript = "Option Explicit\r\n"
                            "'______ Preparation ______\r\n"
                            "' Steps before measuring\r\n"
                            "Sub Smooth()\r\n"
                            "'<c>F5\r\n"
                            "' Smooths the image\r\n"
                            "' Flags=0x11\r\n"
                            "\tVtFltGauss(3)\r\n"
                            "' Flags=4\r\n"
                            "End Sub\r\n"
                            "Sub Helper(n As Long)\r\n"
                            "End Sub\r\n"
                            "'______Measure______\r\n"
                            "Sub Count()\r\n"
                            "' Flags= 0b1 01, later\r\n"
                            "' Counts the objects\r\n"
                            "\tVtBlbCount()\r\n"
                            "End Sub\r\n"
                            "'_______NotATitle______\r\n"
                            "Sub Plain()\r\n"
                            "End Sub\r\n";

TEST_F(ToolbarScript, macrosAndGroupTitlesBecomeEntriesInFileOrder)
{
    ASSERT_EQ(parse(kScript), 5);
    struct Expected {
        const char* name;
        const char* description;
        int isTitle, flags, hotKey;
    };
    // Flags are read in several notations: 0x11 gives 17, and "0b1 01, later" gives binary 101 =
    // 5, the blank being skipped and the comma ending the number.
    const Expected expected[] = {
        {"Preparation", "Steps before measuring", 1, 0, 0},
        // Ctrl+F5 is 116 + 0x100; the flags line after the first statement
        // is an ordinary comment.
        {"Smooth", "Smooths the image", 0, 17, 372},
        {"Measure", "", 1, 0, 0},
        // A flags line right after the Sub line is no description: the
        // comment after it is not one either.
        {"Count", "", 0, 5, 0},
        {"Plain", "", 0, 0, 0},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const ToolbarButtonEntry& e = entries.get()[i];
        EXPECT_STREQ(e.name, expected[i].name);
        EXPECT_STREQ(e.description, expected[i].description);
        EXPECT_EQ(e.isTitle, expected[i].isTitle);
        EXPECT_EQ(e.flags, expected[i].flags);
        EXPECT_EQ(e.hotKey, expected[i].hotKey);
    }
    // The texts lie in the entries' own block.
    const char* begin = reinterpret_cast<const char*>(entries.get());
    EXPECT_GT(entries.get()[0].name, begin);
}

TEST_F(ToolbarScript, aMissingOrEmptyScriptGivesNoEntries)
{
    // Starts as a non-null pointer, so the null check below proves that the parser itself clears
    // it.
    ToolbarButtonEntry* raw = reinterpret_cast<ToolbarButtonEntry*>(this);
    EXPECT_EQ(ParseToolbarScript((path + ".none").c_str(), &raw), 0);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(ParseToolbarScript(nullptr, &raw), 0);
    EXPECT_EQ(parse("Option Explicit\r\n' nothing here\r\n"), 0);
    EXPECT_EQ(entries.get(), nullptr);
}

TEST_F(ToolbarScript, theTextOfOneMacroRunsFromItsSubLineToItsEndSub)
{
    ASSERT_EQ(parse(kScript), 5);
    LONG length = -1;
    // The lookup ignores case: "count" finds Sub Count, and the text comes back in the script's
    // own spelling.
    std::unique_ptr<char, FreeBlock> text(ToolbarMacroText("count", &length));
    ASSERT_NE(text, nullptr);
    const std::string expected
        = "Sub Count()\r\n' Flags= 0b1 01, later\r\n' Counts the objects\r\n\tVtBlbCount()\r\nEnd Sub\r\n";
    EXPECT_EQ(text.get(), expected);
    EXPECT_EQ(length, static_cast<LONG>(expected.size()));
    // A procedure with arguments is no button macro; an unknown name gives
    // nothing.
    EXPECT_EQ(ToolbarMacroText("Helper", &length), nullptr);
    // A failed lookup also resets the length, which still held the size of Count's text.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(ToolbarMacroText("Missing", &length), nullptr);
}

} // namespace
