// A macro file as a batch run (VTWIN32 --headless -S FILE -M Main) meets
// it: the run leaves the file byte for byte, mode and all, as it was (LF
// or CR LF, with or without Option Explicit, read-only or not), while the
// macro still runs as the program reads it (Option Explicit added, Print
// as Debug.Print); and every error names the line of the file as the user
// wrote it.
#include "file_text.h"
#include "macro_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class MacroFile : public MacroFolderTest {
protected:
    MacroFile()
        : MacroFolderTest("macrofile")
    {
    }
    void TearDown() override
    {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec))
            chmod(entry.path().c_str(), 0644);
        MacroFolderTest::TearDown();
    }
    fs::path write(const std::string& name, const std::string& text, mode_t mode = 0644)
    {
        const fs::path script = dir / name;
        chmod(script.c_str(), 0644);
        std::ofstream(script, std::ios::binary | std::ios::trunc) << text;
        chmod(script.c_str(), mode);
        return script;
    }
};

// The lines joined with the line end.
std::string joinedLines(const std::vector<std::string>& lines, const std::string& end)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

struct FileIdentity {
    ino_t inode = 0;
    mode_t mode = 0;
    struct timespec modified { };
};

FileIdentity fileIdentity(const fs::path& path)
{
    struct stat st { };
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mode & 07777, st.st_mtim};
}

TEST_F(MacroFile, aBatchRunLeavesTheFileItRunsAsItWas)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* end;
        mode_t mode;
        const char* out; // what the macro prints
    };
    const std::vector<std::string> plain = {"Sub Main()", "Print \"hello\"", "End Sub"};
    const std::vector<std::string> explicitOne
        = {"Option Explicit", "Sub Main()", "'<c>F5", " Dim s As String", " s = \"hello\"", " Print s", "End Sub"};
    const std::vector<std::string> commented = {
        "' my macro", "", "Sub Main()", " Debug.Print \"hello\"", "End Sub", "Sub Unused()", " Print #1, 2", "End Sub"};
    const Case cases[] = {
        {"LF without Option Explicit", plain, "\n", 0644, "hello\n"},
        {"CR LF without Option Explicit", plain, "\r\n", 0644, "hello\n"},
        {"LF with Option Explicit and a hot key", explicitOne, "\n", 0644, "hello\n"},
        {"CR LF with Option Explicit and a hot key", explicitOne, "\r\n", 0644, "hello\n"},
        {"a comment first, mode 0600", commented, "\n", 0600, "hello\n"},
        {"read-only (0444), LF without Option Explicit", plain, "\n", 0444, "hello\n"},
        {"read-only (0444), CR LF with Option Explicit", explicitOne, "\r\n", 0444, "hello\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = joinedLines(c.lines, c.end);
        const fs::path script = write("run.vtm", text, c.mode);
        const FileIdentity before = fileIdentity(script);
        const batch_run::Outcome b = runMain(script);
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(b.out, c.out) << b.err;
        EXPECT_EQ(readFile(script.string()), text) << "the file's bytes";
        const FileIdentity after = fileIdentity(script);
        EXPECT_EQ(after.mode, c.mode);
        EXPECT_EQ(after.inode, before.inode) << "the file was replaced";
        EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
        EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
        // Nothing was left beside it either.
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            files += entry.path().filename() != "stderr.txt";
        EXPECT_EQ(files, 1u);
    }
}

// Each error names the line of the fault as the file holds it: a run-time
// overflow, a fault inside a declared function, a statement that does not
// parse, and a variable not declared (the program adds Option Explicit to
// a file that lacks it, so that is an error at load in every file).
TEST_F(MacroFile, errorsNameTheLineOfTheFileAsWritten)
{
    struct Fault {
        const char* what;
        std::vector<std::string> body; // after the file's first lines
        int faultAt;                   // index of the faulty line in body
        const char* message;
        int status;
    };
    const Fault faults[] = {
        {"overflow", {"Sub Main()", " Dim a As Integer", " a = 32000", " a = a + 1000", "End Sub"}, 3, "Overflow", 3},
        {"declared function",
            {"Declare Function strlen Lib \"libc.so.6\" (ByVal p As Long) As Long", "Sub Main()",
                " Debug.Print strlen(0)", "End Sub"},
            2, "Segmentation fault inside the declared function strlen", 3},
        {"syntax", {"Sub Main()", " Dim i As Long", " Loop", "End Sub"}, 2, "Loop", 3},
        {"undeclared", {"Sub Main()", " Dim i As Long", " j = 1", "End Sub"}, 2, "Variable not defined: 'j'", 3},
    };
    struct Shape {
        const char* what;
        std::vector<std::string> head; // the lines before the body
        const char* end;
    };
    const Shape shapes[] = {
        {"no Option Explicit, LF", {}, "\n"},
        {"no Option Explicit, CR LF", {}, "\r\n"},
        {"a comment and no Option Explicit, LF", {"' the test's macro", ""}, "\n"},
        {"a comment and no Option Explicit, CR LF", {"' the test's macro", ""}, "\r\n"},
        {"Option Explicit, LF", {"Option Explicit"}, "\n"},
        {"Option Explicit, CR LF", {"Option Explicit", ""}, "\r\n"},
    };
    for (const Shape& shape : shapes) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(shape.what) + ": " + fault.what);
            std::vector<std::string> lines = shape.head;
            lines.insert(lines.end(), fault.body.begin(), fault.body.end());
            const int line = static_cast<int>(shape.head.size()) + fault.faultAt + 1;
            const fs::path script = write("fault.vtm", joinedLines(lines, shape.end));
            const batch_run::Outcome b = runMain(script);
            EXPECT_EQ(b.status, fault.status) << b.err;
            EXPECT_NE(b.err.find(fault.message), std::string::npos) << b.err;
            // The engine's own report of a fault ends the program at once
            // ("file(line): ..."); the others are the host's messages.
            const std::string where = std::string(fault.what) == "declared function"
                ? script.string() + "(" + std::to_string(line) + "): "
                : "File: " + script.string() + ", Line: " + std::to_string(line) + "\n";
            EXPECT_NE(b.err.find(where), std::string::npos) << "expected " << where << " in\n" << b.err;
        }
    }
}

} // namespace
