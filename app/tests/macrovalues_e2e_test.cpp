// Values of macros as a batch run shows them: VTWIN32 --headless -S FILE
// -M Main in a process of its own, the bytes it writes on standard output.
// Print writes whole strings (NUL characters included), a failed
// assignment under On Error Resume Next keeps the old value, an assigned
// array is a copy and Currency sums are exact.
#include "test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string scratchFolder()
{
    const char* base = std::getenv("XDG_DATA_HOME");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/values-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    return folder + "/";
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the macro Main of a script in a batch run; standard output and
// error go to files read when it has ended (killed after 60 s).
Outcome runMain(const std::string& folder, const std::string& name, const std::string& text)
{
    const std::string script = folder + name + ".vtm";
    std::ofstream(script, std::ios::binary) << text;
    const std::string outPath = folder + name + ".out", errPath = folder + name + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args {testBinaryFolder() + "VTWIN32", "--headless", "-S", script, "-M", "Main"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Outcome o;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return o;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status))
        o.status = WEXITSTATUS(status);
    o.out = readAll(outPath);
    o.err = readAll(errPath);
    return o;
}

struct MacroCase {
    const char* name;
    const char* body; // the statements of Sub Main
    std::string expected;
};

void PrintTo(const MacroCase& c, std::ostream* os)
{
    *os << c.name;
}

class MacroValues : public ::testing::TestWithParam<MacroCase> {};

TEST_P(MacroValues, batchRunPrintsWhatTheLanguageDefines)
{
    const MacroCase& c = GetParam();
    const Outcome o = runMain(scratchFolder(), c.name, std::string("Sub Main()\r\n") + c.body + "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, c.expected) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, MacroValues,
    ::testing::Values(
        MacroCase {"nul_characters",
            " Dim s As String\r\n"
            " Print \"a\" & Chr$(0) & \"b|end\"\r\n"
            " s = \"ab\" & Chr$(0) & \"cd\"\r\n"
            " Print s & \"|end\"\r\n",
            std::string("a\0b|end\nab\0cd|end\n", 18)},
        MacroCase {"failed_assignment_keeps_the_value",
            " Dim i As Integer, b As Byte\r\n"
            " i = 7: b = 9\r\n"
            " On Error Resume Next\r\n"
            " i = 40000: b = CByte(300)\r\n"
            " Print \"i=\" & i & \" b=\" & b & \" err=\" & Err.Number\r\n",
            "i=7 b=9 err=6\n"},
        MacroCase {"array_assignment_copies",
            " Dim a(2) As Long, w\r\n"
            " a(0) = 1\r\n"
            " w = a: w(0) = 5\r\n"
            " Print \"a=\" & a(0) & \" w=\" & w(0)\r\n",
            "a=1 w=5\n"},
        MacroCase {"currency_sums_are_exact",
            " Dim c As Currency, k As Integer\r\n"
            " For k = 1 To 10: c = c + 0.1: Next\r\n"
            " Print c = 1\r\n",
            "True\n"}),
    [](const auto& i) { return std::string(i.param.name); });

// A fixed-length string filled by a command holds the command's text and
// its terminator: what the macro prints after it still arrives.
TEST(MacroValuesCaption, textAfterAFilledFixedStringIsPrinted)
{
    const Outcome o = runMain(scratchFolder(), "caption",
        "Sub Main()\r\n"
        " Dim caption As String * 64, ret As Long\r\n"
        " ret = VtAppGet(11, 0, caption)\r\n"
        " Print \"caption \" & Trim$(caption) & \" ret=\" & ret & \"|end\"\r\n"
        " Print \"ret \" & ret\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    const size_t second = o.out.find("\nret ");
    ASSERT_NE(second, std::string::npos) << o.out;
    const std::string ret = o.out.substr(second + 5, o.out.size() - second - 6);
    EXPECT_EQ(o.out.compare(0, 8, "caption "), 0) << o.out;
    EXPECT_NE(o.out.find(" ret=" + ret + "|end\n"), std::string::npos) << o.out;
}

} // namespace
