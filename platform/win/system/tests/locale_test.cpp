// Locale answers from the environment.
#include "vtsys/winbase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets the locale variables for one test and restores them.
class LocaleEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved values line up with kVars by index. "\x01" marks a variable that was not set, so
        // that one set to an empty string is restored as empty rather than removed.
        for (const char* v : kVars)
            m_saved.emplace_back(getenv(v) ? getenv(v) : "\x01");
    }
    void TearDown() override
    {
        for (size_t i = 0; i < m_saved.size(); ++i)
            if (m_saved[i] == "\x01")
                unsetenv(kVars[i]);
            else
                setenv(kVars[i], m_saved[i].c_str(), 1);
    }
    static void use(const char* name)
    {
        // Every variable is cleared first because LC_ALL and the LC_ categories take precedence
        // over LANG. One left over from the machine would hide the name under test.
        for (const char* v : kVars)
            unsetenv(v);
        setenv("LANG", name, 1);
    }
    static std::string info(LCTYPE type)
    {
        char buf[64];
        // The result counts characters with the terminating null, and 0 means failure. "<fail>"
        // then makes the comparison in the test show it.
        const int n = GetLocaleInfo(LOCALE_USER_DEFAULT, type, buf, sizeof buf);
        return n > 0 ? std::string(buf) : std::string("<fail>");
    }
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_MEASUREMENT", "LANG"};
    std::vector<std::string> m_saved;
};

TEST_F(LocaleEnv, PosixLocaleAnswersAsUsEnglish)
{
    use("C");
    EXPECT_EQ(GetUserDefaultLangID(), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    EXPECT_EQ(info(LOCALE_SDECIMAL), ".");
    EXPECT_EQ(info(LOCALE_STHOUSAND), ",");
    EXPECT_EQ(info(LOCALE_SLIST), ",");
    EXPECT_EQ(info(LOCALE_IDIGITS), "2");
    EXPECT_EQ(info(LOCALE_SENGLANGUAGE), "English");
    EXPECT_EQ(GetACP(), 1252u);
    // Size query, short buffer, unknown type.
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, nullptr, 0), 8);
    // "English" needs 7 characters and the null, 8 in all, so 3 bytes cannot hold it.
    char small[3];
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, 0x7777, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST_F(LocaleEnv, LanguageComesFromTheLocaleName)
{
    use("ja_JP.UTF-8");
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_JAPANESE);
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(info(LOCALE_SENGLANGUAGE), "Japanese");
    // Both Chinese names share the language, so the territory decides the code page: 950 for TW,
    // 936 for CN.
    use("zh_TW.UTF-8");
    EXPECT_EQ(GetACP(), 950u);
    use("zh_CN.UTF-8");
    EXPECT_EQ(GetACP(), 936u);
    use("pl_PL.UTF-8");
    EXPECT_EQ(GetACP(), 1250u);
}

TEST_F(LocaleEnv, NumberFormatsFollowAnInstalledLocale)
{
    // Only when the machine has a comma-decimal locale installed.
    use("de_DE.UTF-8");
    if (info(LOCALE_SDECIMAL) != ",")
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // The comma is the decimal sign here, so lists are separated by a semicolon.
    EXPECT_EQ(info(LOCALE_SLIST), ";");
    // "0" stands for metric, "1" for the US system.
    EXPECT_EQ(info(LOCALE_IMEASURE), "0");
}

TEST_F(LocaleEnv, MeasurementOfUsLocale)
{
    use("en_US.UTF-8");
    if (info(LOCALE_IMEASURE) != "1")
        GTEST_SKIP() << "en_US.UTF-8 is not installed";
    // Neither possible answer is 9, so the last check proves that the call wrote the number.
    DWORD number = 9;
    // LOCALE_RETURN_NUMBER asks for a binary DWORD in place of text. The buffer is counted in
    // chars, hence the result 4.
    ASSERT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IMEASURE | LOCALE_RETURN_NUMBER,
                  reinterpret_cast<LPSTR>(&number), sizeof number),
        4);
    EXPECT_EQ(number, 1u);
}

} // namespace
