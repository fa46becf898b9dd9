// VtDcSaveData from BASIC macros run headless: a file that cannot be
// written is refused with -7 and said in words on the error output, the
// old file kept; an appended file keeps what it held.
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace outputmacrotest {
namespace {

// Table3: a user column "c1" holding 1.5, 2.5 and 4 in one block.
const std::string kHead = macro_cases::kShowHelpers
    + "Function Table3() As Long\r\n"
      " Dim id As Long, r As Long, v(0 To 2) As Single\r\n"
      " id = VtDcAddCol(\"c1\")\r\n"
      " v(0) = 1.5: v(1) = 2.5: v(2) = 4\r\n"
      " r = VtDcAddSng(id, 1, 3, v(0))\r\n"
      " Table3 = id\r\n"
      "End Function\r\n";

const std::string kPrelude = " Dim r As Long, id As Long\r\n id = Table3()\r\n";

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(OutputMacro, AFileThatCannotBeWrittenIsRefusedInWords)
{
    char folder[] = "/tmp/vtdata-outmacro-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string missing = dir + "/no such folder/a.txt";
    const macro_cases::Case cases[] = {
        {"IntoAMissingFolder", " Show \"r\", VtDcSaveData(\"" + missing + "\", S_Y_AXIS)\r\n", 0, "r -7\n",
            "cannot be written (No such file or directory)"},
        {"AppendIntoAMissingFolder", " Show \"r\", VtDcSaveData(\"" + missing + "\", S_APPEND + S_X_AXIS)\r\n", 0,
            "r -7\n", "cannot be written (No such file or directory)"},
        {"OverAFolder", " Show \"r\", VtDcSaveData(\"" + dir + "\", S_X_AXIS)\r\n", 0, "r -7\n",
            "cannot be written (Is a directory)"},
        {"AppendToAFolder", " Show \"r\", VtDcSaveData(\"" + dir + "\", S_APPEND)\r\n", 0, "r -7\n",
            "cannot be written (Is a directory)"},
    };
    macro_cases::expectCases(cases, kHead, kPrelude);
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no file left behind";
    std::filesystem::remove_all(dir);
}

TEST(OutputMacro, AppendingKeepsTheFileAndAddsALineBreakAndTheRows)
{
    char folder[] = "/tmp/vtdata-outmacro-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/kept.txt";
    // Bytes of every kind, with no line end of their own.
    std::string old = "first\r\nsecond";
    old += std::string("\0\xff\t", 3);
    std::ofstream(path, std::ios::binary) << old;
    const macro_cases::Case c {"Append", " Show \"r\", VtDcSaveData(\"" + path + "\", S_APPEND)\r\n", 0, "r 0\n", ""};
    macro_cases::expectCase(c, kHead, kPrelude);
    // The cells of 15 characters, no titles.
    EXPECT_EQ(readAll(path),
        old + "\r\n" + std::string(12, ' ') + "1.5\r\n" + std::string(12, ' ') + "2.5\r\n" + std::string(14, ' ')
            + "4\r\n");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace outputmacrotest
