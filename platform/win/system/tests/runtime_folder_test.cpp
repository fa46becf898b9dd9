// The runtime folder: missing folders are made private, a folder of another
// user is refused with a reason.  Tests run as root, so another owner is
// simulated by asking for a uid the folder does not have.
#include "session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs prepareRuntimeFolder on paths below a new folder in /tmp, which SetUp makes for each test
// and TearDown removes with its contents. The tests compare the permission bits afterwards and, on
// refusal, the reason text. modeOf gives 0 for a path it cannot stat, so a missing folder fails
// every mode check here.
class RuntimeFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char base[] = "/tmp/vtrun-XXXXXX";
        // mkdtemp writes the final name over the X characters, so base must be a writable array
        // and is copied only afterwards.
        ASSERT_NE(mkdtemp(base), nullptr);
        m_base = base;
    }
    void TearDown() override { std::system(("rm -rf '" + m_base + "'").c_str()); }
    static mode_t modeOf(const std::string& path)
    {
        struct stat st { };
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    std::string m_base;
};

TEST_F(RuntimeFolder, MissingFoldersAreCreatedPrivate)
{
    // Several levels are missing at once, and each one made on the way must be private, not just
    // the last.
    const std::string path = m_base + "/not/there/vistrel-prime";
    std::string why;
    ASSERT_TRUE(vtsys::session::prepareRuntimeFolder(path, getuid(), why)) << why;
    EXPECT_EQ(modeOf(m_base + "/not"), 0700u);
    EXPECT_EQ(modeOf(m_base + "/not/there"), 0700u);
    EXPECT_EQ(modeOf(path), 0700u);
}

TEST_F(RuntimeFolder, OwnFolderOpenToOthersIsClosed)
{
    const std::string path = m_base + "/open";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    std::string why;
    ASSERT_TRUE(vtsys::session::prepareRuntimeFolder(path, getuid(), why)) << why;
    EXPECT_EQ(modeOf(path), 0700u);
}

TEST_F(RuntimeFolder, FolderOfAnotherUserIsRefusedWithReason)
{
    const std::string path = m_base + "/theirs";
    // The umask is taken off this mode, so the 0755 expected below needs one such as 022.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    std::string why;
    EXPECT_FALSE(vtsys::session::prepareRuntimeFolder(path, getuid() + 1234, why));
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find("another user"), std::string::npos) << why;
    EXPECT_EQ(modeOf(path), 0755u) << "a folder of someone else is left as it is";
}

TEST_F(RuntimeFolder, FileInPlaceOfFolderIsRefused)
{
    const std::string path = m_base + "/file";
    ASSERT_EQ(std::system(("touch '" + path + "'").c_str()), 0);
    std::string why;
    // The parent is a regular file, so no folder can be made below it. Only the presence of a
    // reason is checked, not its wording.
    EXPECT_FALSE(vtsys::session::prepareRuntimeFolder(path + "/sub", getuid(), why));
    EXPECT_FALSE(why.empty());
}

} // namespace
