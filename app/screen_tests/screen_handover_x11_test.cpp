// A macro file handed over to the running program by a second start (-S
// and -M), on a real X server with a window manager (openbox): the macro
// runs with every procedure of its file, and the file keeps the user's
// code.  The running program may write its current script back with the
// conversions of reading (an "Option Explicit" line before the first line
// that is not a comment, CR LF line ends), never more and never into a
// file the user may not write.
// Skipped when Xvfb or openbox is not installed.
#include "x11_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace screen_handover {

class HandOverOnX11 : public X11ScreenWithManager {
protected:
    // The program running interactively, its frame shown.
    void startInteractive()
    {
        ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
        const std::string path = m_folder + "/start.vtm";
        std::ofstream(path) << "Option Explicit\r\nSub Main()\r\n VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\nEnd Sub\r\n";
        startProgram(m_display, {"-S", path, "-M", "Main"});
        ASSERT_FALSE(frameTitled("New000").empty()) << readFile(m_folder + "/program.log");
    }

    // Hands the file over with a second start and waits for what its macro
    // wrote to `out` (ending in "end").  The program writes its script back
    // before it runs the macro; a later write shows in laterWrites().
    std::string handOver(const std::string& path, const std::string& out)
    {
        return handOverMain(m_display, m_folder, path, out);
    }

    // Notes what the file holds now: laterWrites() names it if that changes.
    void expectKept(const std::string& path) { m_kept.emplace_back(path, readFile(path)); }

    // The noted files that changed since, after a moment for any late write
    // (one moment for all the files of a test, the earlier ones had longer).
    std::string laterWrites()
    {
        std::this_thread::sleep_for(1s);
        std::string changed;
        for (const auto& [path, text] : m_kept)
            if (readFile(path) != text)
                changed += path + "\n";
        return changed;
    }

    std::vector<std::pair<std::string, std::string>> m_kept;
};

std::string joined(const std::vector<std::string>& lines, const char* end)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// Files with a Sub Main and a Function beside it (before, after, with a
// comment below its header), with LF and with CR LF line ends, and with
// and without "Option Explicit": the handed macro calls the Function, and
// the file afterwards holds every line of it as the user wrote it, the
// option line added only where it was missing.
TEST_F(HandOverOnX11, AHandedOverFileKeepsEveryProcedure)
{
    ASSERT_NO_FATAL_FAILURE(startInteractive());
    const std::string out = m_folder + "/handed.out";
    const std::vector<std::string> main {"Sub Main()", " Dim f As Integer", " f = FreeFile",
        " Open \"" + out + "\" For Output As #f", " Print #f, CStr(Twice(21))", " Print #f, \"end\"", " Close #f",
        "End Sub"};
    const std::vector<std::string> twice {"Function Twice(x As Long) As Long", " Twice = 2 * x", "End Function"};
    const std::vector<std::string> commented {
        "Function Twice(x As Long) As Long", "' doubles its argument", " Twice = x + x", "End Function"};
    // More than one block of the buffer (64 KiB) before the Function.
    const std::vector<std::string> padding(1500, "' ------------------------------------------------------------");
    const auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* name;
        std::vector<std::string> lines;
        bool hasOption;
    } cases[] = {
        {"after", plus(main, twice), false},
        {"before", plus(twice, main), false},
        {"commented", plus(main, commented), false},
        {"commented-first", plus(commented, main), false},
        {"blank-between", plus(plus(main, {""}), twice), false},
        {"option", plus({"Option Explicit"}, plus(main, twice)), true},
        {"option-before", plus({"Option Explicit", ""}, plus(twice, main)), true},
        {"leading-comment", plus({"' a script of the user"}, plus(main, twice)), false},
        {"long", plus(plus(main, padding), twice), false},
    };
    int n = 0;
    for (const auto& c : cases)
        for (const char* end : {"\n", "\r\n"}) {
            const std::string name = std::string(c.name) + (end[1] ? "-crlf" : "-lf");
            SCOPED_TRACE(name);
            const std::string path = m_folder + "/handed" + std::to_string(++n) + ".vtm";
            const std::string before = joined(c.lines, end);
            std::ofstream(path, std::ios::binary) << before;
            unlink(out.c_str());
            EXPECT_EQ(handOver(path, out), "42\nend\n") << readFile(m_folder + "/program.log");
            // The conversions of reading: the option before the first line
            // that is not a comment, CR LF line ends.
            std::vector<std::string> expected = c.lines;
            if (!c.hasOption) {
                size_t at = 0;
                while (at < expected.size() && expected[at].rfind("'", 0) == 0)
                    ++at;
                expected.insert(expected.begin() + static_cast<long>(at), "Option Explicit");
            }
            const std::string after = readFile(path);
            if (after != before) {
                EXPECT_EQ(after, joined(expected, "\r\n"));
            }
            // Handed over again, as the current script now: the same again.
            unlink(out.c_str());
            EXPECT_EQ(handOver(path, out), "42\nend\n");
            EXPECT_EQ(readFile(path), after);
            expectKept(path);
        }
    EXPECT_EQ(laterWrites(), "") << "files written after their macro ran";
}

// A read-only file handed over runs and stays byte for byte as it was.
TEST_F(HandOverOnX11, AHandedOverReadOnlyFileIsNotWritten)
{
    ASSERT_NO_FATAL_FAILURE(startInteractive());
    const std::string out = m_folder + "/handed.out";
    const std::string path = m_folder + "/readonly.vtm";
    const std::string before = "Sub Main()\n Dim f As Integer\n f = FreeFile\n Open \"" + out
        + "\" For Output As #f\n Print #f, CStr(Twice(4))\n Print #f, \"end\"\n Close #f\nEnd Sub\n"
          "Function Twice(x As Long) As Long\n Twice = 2 * x\nEnd Function\n";
    std::ofstream(path, std::ios::binary) << before;
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(handOver(path, out), "8\nend\n") << readFile(m_folder + "/program.log");
    EXPECT_EQ(readFile(path), before);
    expectKept(path);
    EXPECT_EQ(laterWrites(), "") << "a read-only file written after its macro ran";
    struct stat st { };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

} // namespace screen_handover
