// The files that hold the user's settings: the settings database and INI
// files are the user's alone, and a killed INI writer's temporary file is
// removed by the next write to its folder.
#include "vtsys/winbase.h"
#include "vtsys/winreg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

unsigned modeOf(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// A configuration folder of its own for one test, created on first use.
class SettingsFiles : public ::testing::Test {
protected:
    std::string m_saved, m_home;
    void SetUp() override
    {
        const char* old = getenv("XDG_CONFIG_HOME");
        m_saved = old ? old : "";
        m_home = std::string(getenv("VT_TEST_ROOT")) + "/"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
    }
    void TearDown() override { setenv("XDG_CONFIG_HOME", m_saved.c_str(), 1); }
    std::string folder() const { return m_home + "/VistrelPrime"; }
};

// Created 0644 in a 0755 folder, the settings could be read by every user.
TEST_F(SettingsFiles, regression_settings_created_for_the_user_alone)
{
    ASSERT_TRUE(WritePrivateProfileString("Section", "Key", "value", "perm.ini"));
    EXPECT_EQ(modeOf(m_home), 0700u);
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(folder() + "/perm.ini"), 0600u);

    const std::string elsewhere = m_home + "/site.ini";
    ASSERT_TRUE(WritePrivateProfileString("Section", "Key", "value", elsewhere.c_str()));
    EXPECT_EQ(modeOf(elsewhere), 0600u);
    // An existing file keeps the permissions it was given.
    chmod(elsewhere.c_str(), 0644);
    ASSERT_TRUE(WritePrivateProfileString("Section", "Key", "other", elsewhere.c_str()));
    EXPECT_EQ(modeOf(elsewhere), 0644u);

    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Perm", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const DWORD value = 5;
    ASSERT_EQ(
        RegSetValueEx(key, "Five", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(exists(folder() + "/registry.db"));
    EXPECT_EQ(modeOf(folder() + "/registry.db"), 0600u);
    if (exists(folder() + "/registry.db-wal")) {
        EXPECT_EQ(modeOf(folder() + "/registry.db-wal"), 0600u);
    }
}

// An INI write killed before its rename left its temporary file beside the
// INI file for good.
TEST_F(SettingsFiles, regression_killed_ini_write_leftovers_removed)
{
    const std::string ini = m_home + "/tools.ini";
    mkdir(m_home.c_str(), 0700);
    ASSERT_TRUE(WritePrivateProfileString("Section", "Key", "value", ini.c_str()));
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string self = std::to_string(getpid());
    const std::string gone = m_home + "/.tools.ini." + std::to_string(child) + ".Ab12Cd.part";
    const std::string live = m_home + "/.tools.ini." + self + ".Zz98Yy.part";
    const std::string old = m_home + "/.tools.ini." + self + ".Qq11Rr.part";
    const std::string other = m_home + "/.tools.ini.backup";
    // Just written by a process that is not ours to see: perhaps on another
    // machine sharing the folder.
    const std::string fresh = m_home + "/.tools.ini." + std::to_string(child) + ".Fr35hh.part";
    for (const std::string& p : {gone, live, old, other, fresh})
        std::ofstream(p) << "[Section]\n";
    const timeval twoDaysAgo[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
    ASSERT_EQ(utimes(old.c_str(), twoDaysAgo), 0);
    const timeval minutesAgo[2] = {{time(nullptr) - 300, 0}, {time(nullptr) - 300, 0}};
    ASSERT_EQ(utimes(gone.c_str(), minutesAgo), 0);

    ASSERT_TRUE(WritePrivateProfileString("Section", "Key", "again", ini.c_str()));
    EXPECT_FALSE(exists(gone));
    EXPECT_FALSE(exists(old));
    EXPECT_TRUE(exists(live));
    EXPECT_TRUE(exists(other));
    EXPECT_TRUE(exists(fresh));
    char back[16] = {};
    GetPrivateProfileString("Section", "Key", "", back, sizeof back, ini.c_str());
    EXPECT_STREQ(back, "again");
}

} // namespace
