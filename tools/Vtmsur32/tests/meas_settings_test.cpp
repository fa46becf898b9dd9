// Each test of the measurement tool starts from the program's default
// settings: the options a test sets (fit-point counts, fit points shown,
// the page) are kept by the program between runs, in the user's settings
// store, which the tests' own runs and the macro runs they start share.
// Every test gets a settings folder of its own (XDG_CONFIG_HOME, which the
// program and the macro runs it starts read at each use), removed after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

class FreshSettings : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        const char* was = std::getenv("XDG_CONFIG_HOME");
        m_was = was ? std::optional<std::string>(was) : std::nullopt;
        std::string pattern = (std::filesystem::temp_directory_path() / "meas-settings-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            m_folder = pattern;
            setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        }
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (m_was)
            setenv("XDG_CONFIG_HOME", m_was->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
            m_folder.clear();
        }
    }

private:
    std::optional<std::string> m_was;
    std::string m_folder;
};

const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return true;
}();

// The settings a test writes are gone for the next: two tests in a row,
// the first keeping a value, the second not finding it.
std::string g_firstFolder;

TEST(FreshSettingsPerTest, TheFirstTestGetsAFolderOfItsOwn)
{
    const char* folder = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(folder, nullptr);
    g_firstFolder = folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(FreshSettingsPerTest, TheNextTestGetsAnotherAndTheFirstIsGone)
{
    const char* folder = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(folder, nullptr);
    if (!g_firstFolder.empty()) {
        EXPECT_NE(g_firstFolder, folder);
        EXPECT_FALSE(std::filesystem::exists(g_firstFolder));
    }
}

} // namespace
