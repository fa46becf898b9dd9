// Links handed to the desktop's opener: which links are refused, what the
// opener is started with, and what a headless run prints instead.
#include "vtsys/shellopen.h"
#include "vtsys/winuser.h"

#include "backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace shellopen_tests {

namespace fs = std::filesystem;

// Links are handed to the shell layer with the starting of programs replaced by a recorder, so the
// exact argument list can be checked without opening anything. The fixture installs a backend that
// reports a screen, under which the layer calls the launcher instead of printing the link. Results
// follow the ShellExecute convention: above 32 means success, anything else is an error code. One
// test keeps the real launcher and lets it find a script through PATH; another installs a null
// backend and captures the printed link.
class ScreenBackend final : public vtsys::backend::Backend {
public:
    bool isHeadless() const override { return false; }
};

int shellResult(const char* verb, const char* link)
{
    // The returned HINSTANCE is really a small number. It goes through INT_PTR because a 64-bit
    // pointer cannot be cast directly to the narrower int.
    return static_cast<int>(
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, verb, link, nullptr, nullptr, SW_SHOWNORMAL)));
}

// A backend with a screen and a recording launcher, restored afterwards.
class ShellOpenScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::backend::install(std::make_unique<ScreenBackend>());
        vtsys::shell::setLinkLauncher([this](const std::vector<std::string>& argv) {
            m_started.push_back(argv);
            return m_launchWorks;
        });
    }
    void TearDown() override
    {
        // The recorder captured this fixture object, so it must be detached before the object is
        // destroyed.
        vtsys::shell::setLinkLauncher({});
        vtsys::backend::install(nullptr);
    }
    std::vector<std::vector<std::string>> m_started;
    // The recorder's answer to the layer; false imitates an opener that could not be started.
    bool m_launchWorks = true;
};

TEST_F(ShellOpenScreen, LinksOfEachKindStartTheOpenerWithTheLinkAsOneArgument)
{
    // The cases vary verb and scheme: a null verb counts as a request to open, and an upper-case
    // scheme is accepted and passed on with its case kept. Spaces and shell characters in the
    // first link must not split or change it.
    struct Case {
        const char* verb;
        const char* link;
    } const cases[] = {
        {"open", "https://example.org/a b?x=1&y=$(rm -rf ~)"},
        {nullptr, "http://example.org/"},
        {"browse", "HTTPS://EXAMPLE.ORG/"},
        {"open", "mailto:support@example.org?subject=Report&body=line%0Aline"},
        {"open", "ftp://example.org/pub"},
        {"open", "file:///tmp/page.html"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of one below belongs to the current link alone.
        m_started.clear();
        EXPECT_GT(shellResult(c.verb, c.link), 32) << c.link;
        ASSERT_EQ(m_started.size(), 1u) << c.link;
        EXPECT_EQ(m_started[0], (std::vector<std::string> {"xdg-open", c.link}));
    }
}

TEST_F(ShellOpenScreen, RefusedLinksStartNothing)
{
    // Two kinds of refusal are told apart. An empty text, a leading dash, a scheme that is not
    // accepted or has nothing after it, a control character or another verb gives SE_ERR_NOASSOC;
    // a null link or an absolute path that does not exist gives SE_ERR_FNF.
    struct Case {
        const char* verb;
        const char* link;
        int result;
    } const cases[] = {
        {"open", "", SE_ERR_NOASSOC},
        {"open", "--help", SE_ERR_NOASSOC},
        {"open", "-https://example.org/", SE_ERR_NOASSOC},
        {"open", "javascript:alert(1)", SE_ERR_NOASSOC},
        {"open", "https:", SE_ERR_NOASSOC},
        {"open", "example.org", SE_ERR_NOASSOC},
        {"open", "://example.org", SE_ERR_NOASSOC},
        {"open", "https://example.org/\nrm", SE_ERR_NOASSOC},
        {"open", "https://example.org/\x7f", SE_ERR_NOASSOC},
        {"print", "https://example.org/", SE_ERR_NOASSOC},
        {"open", nullptr, SE_ERR_FNF},
        {"open", "/no/such/file/here.html", SE_ERR_FNF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shellResult(c.verb, c.link), c.result) << (c.link ? c.link : "(null)");
    }
    // The record is not cleared between the cases, so this one check covers the whole table.
    EXPECT_TRUE(m_started.empty());
    EXPECT_FALSE(vtsys::shell::isOpenableLink("--help"));
    EXPECT_TRUE(vtsys::shell::isOpenableLink("mailto:a@b"));
}

TEST_F(ShellOpenScreen, AnExistingFileIsOpenedByItsPath)
{
    const fs::path file = fs::temp_directory_path() / "shellopen_page.html";
    std::ofstream(file) << "<p>x</p>";
    EXPECT_GT(vtsys::shell::openLink(file.string()), 32);
    ASSERT_EQ(m_started.size(), 1u);
    // Element 0 is the program, element 1 the link; a plain path arrives as it is, without a file:
    // prefix.
    EXPECT_EQ(m_started[0][1], file.string());
    fs::remove(file);
}

TEST_F(ShellOpenScreen, AnOpenerThatDoesNotStartIsReported)
{
    m_launchWorks = false;
    EXPECT_LE(vtsys::shell::openLink("https://example.org/"), 32);
}

// The real start: a stand-in opener on PATH writes the arguments it got,
// which shows that the link reaches it unchanged and without a shell.
TEST(ShellOpenSpawn, TheOpenerOnThePathGetsTheLinkUnchanged)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("shellopen_bin_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "args.txt";
    {
        // The inner scope closes the script before it is started. Until then its text may sit in
        // the stream's buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(dir / "xdg-open");
        // Each argument goes on its own line, so a split link would show as extra lines. The
        // output is written under a .part name and then renamed, so that args.txt is complete as
        // soon as it exists.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << ".part'\nmv '"
               << out.string() << ".part' '" << out.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Placed first in PATH, the script is found before an installed xdg-open.
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    vtsys::backend::install(std::make_unique<ScreenBackend>());

    const std::string link = "https://example.org/q?a=1;echo hacked`id`";
    const int result = vtsys::shell::openLink(link);

    vtsys::backend::install(nullptr);
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_GT(result, 32);
    // The script may still be running when openLink returns, so its output is awaited for at most
    // 200 * 10 ms, about two seconds.
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), link + "\n");
    fs::remove_all(dir);
}

TEST(ShellOpenHeadless, TheLinkIsPrintedAndNothingStarts)
{
    vtsys::backend::install(nullptr);
    bool started = false;
    vtsys::shell::setLinkLauncher([&](const std::vector<std::string>&) { return started = true; });
    testing::internal::CaptureStdout();
    const int ok = vtsys::shell::openLink("mailto:support@example.org?body=Report");
    const int refused = vtsys::shell::openLink("--version");
    // The capture spans both calls, so the exact comparison below also shows that the refused link
    // printed nothing.
    const std::string printed = testing::internal::GetCapturedStdout();
    vtsys::shell::setLinkLauncher({});
    EXPECT_GT(ok, 32);
    EXPECT_EQ(refused, SE_ERR_NOASSOC);
    EXPECT_EQ(printed, "mailto:support@example.org?body=Report\n");
    EXPECT_FALSE(started);
}

} // namespace shellopen_tests
