// The player's macro commands from BASIC macros run headless through the
// program (VTWIN32 --headless -S file -M name): good, too-small and wrong
// arguments, and the statements the player records played back.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The program started by a test gets a settings folder of its own: what
// the player writes at exit (its list folder) does not reach the next run.
class OwnSettings {
public:
    OwnSettings()
    {
        const char* before = std::getenv("XDG_CONFIG_HOME");
        m_before = before ? before : "";
        m_folder = batch_run::dataFolder() + "config-" + std::to_string(++s_count);
        std::filesystem::create_directories(m_folder);
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    ~OwnSettings()
    {
        setenv("XDG_CONFIG_HOME", m_before.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    OwnSettings(const OwnSettings&) = delete;
    OwnSettings& operator=(const OwnSettings&) = delete;

private:
    static inline int s_count = 0;
    std::string m_before, m_folder;
};

// "label result" for each call, as the macro's Show sub prints it.
struct CommandCase {
    const char* call;
    int result;
};

TEST(DemoMacro, CommandsWithGoodTooSmallAndWrongArguments)
{
    const OwnSettings settings;
    const std::string folder = batch_run::dataFolder() + "demo-lists";
    std::filesystem::create_directories(folder);
    batch_run::writeText(folder + "/a.mpl", "a.vtm\tA\t0\tfirst\n");
    const CommandCase cases[] = {
        {"VtDemoShow(1)", 0},
        {"VtDemoShow(0)", 0},
        {"VtDemoGet(DEMO_ATTR_LISTPATH, 0, big)", 0},
        {"VtDemoGet(DEMO_ATTR_LISTPATH, 0, small)", -7}, // ten bytes for a text of 260
        {"VtDemoGet(1, 0, big)", -5},                    // reserved
        {"VtDemoGet(3, 0, big)", -7},
        {"VtDemoGet(-2, 0, big)", -7},
        {"VtDemoSet(1, 0, \"x\")", -5},
        {"VtDemoSet(0, 0, \"x\")", -7},
        {"VtDemoSet(DEMO_ATTR_LISTPATH, 0, \"\")", 0}, // the file dialog, cancelled
        {"VtDemoSet(DEMO_ATTR_LISTPATH, 0, folder)", 0},
        {"VtDemoSetStr(DEMO_ATTR_LISTPATH, 0, folder & \"/\")", 0},
        {"VtDemoShow(1)", 0},
    };
    std::string body = "Sub DemoMain()\r\n Dim big As String, small As String, folder As String, r As Long\r\n"
                       " big = Space(260)\r\n small = Space(10)\r\n folder = \""
        + folder + "\"\r\n";
    std::string expected;
    int n = 0;
    for (const CommandCase& c : cases) {
        const std::string label = "c" + std::to_string(n++);
        body += " Show \"" + label + "\", " + c.call + "\r\n";
        expected += label + " " + std::to_string(c.result) + "\n";
        if (n == 3) {
            // The list file as read at start: the module folder's scripts
            // folder by default.
            body += " Print \"file \" & Left(big, InStr(big, Chr(0)) - 1)\r\n";
            expected += "file " + testBinaryFolder() + "scripts/\n";
        }
    }
    body += "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("DemoMain", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected) << o.err;
    EXPECT_NE(o.err.find("VtDemoGet: attribute 1 is reserved"), std::string::npos) << o.err;
    std::filesystem::remove_all(folder);
}

// The statements of a session in the player (its shows and a folder chosen
// with Browse, whose name holds a quote) run back unchanged.
TEST(DemoMacro, RecordedStatementsPlayBack)
{
    const OwnSettings settings;
    const std::string folder = batch_run::dataFolder() + "say \"hi\"";
    std::filesystem::create_directories(folder);
    batch_run::writeText(folder + "/a.mpl", "a.vtm\tA\t0\tfirst\n");
    std::string quoted = folder;
    for (size_t at = quoted.find('"'); at != std::string::npos; at = quoted.find('"', at + 2))
        quoted.insert(at, "\"");
    const std::string body = "Sub DemoReplay()\r\n"
                             " ret = VtDemoShow(1)\r\n"
                             " ret = VtDemoSetStr(DEMO_ATTR_LISTPATH, 0, \""
        + quoted
        + "/\")\r\n"
          " Show \"set\", ret\r\n"
          " ret = VtDemoShow(0)\r\n"
          " Show \"hide\", ret\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("DemoReplay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "set 0\nhide 0\n") << o.err;
    std::filesystem::remove_all(folder);
}

} // namespace
