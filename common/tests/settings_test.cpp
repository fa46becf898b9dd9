// Settings store: registry values below the main program's key with the
// INI file as fallback, hexadecimal conversion and locale defaults.
#include "fake_main_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Opens one setting handle for both stores. Getters look in the registry first, then in the INI
// file, and then take the default.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini = vttest::testRoot() + "/settings-test.ini";
        // The file is emptied before the window is created, so no entries from an earlier test
        // remain.
        writeIni("");
        m_main = vttest::createFakeMainWindow(m_ini);
        ASSERT_NE(m_main, nullptr);
        m_setting = OpenSetting(m_main, 1, KEY_ALL_ACCESS);
        ASSERT_NE(m_setting, nullptr);
        // Without a root key the setters would write nothing, and the tests would fail for the
        // wrong reason.
        ASSERT_NE(m_setting->rootKey, nullptr);
    }
    void TearDown() override
    {
        CloseSetting(m_setting);
        DestroyWindow(m_main);
    }
    // Replaces the whole file, so a test has to write all entries it needs in one text.
    void writeIni(const std::string& text) { std::ofstream(m_ini, std::ios::trunc) << text; }

    std::string m_ini;
    HWND m_main = nullptr;
    SettingHandle* m_setting = nullptr;
};

TEST(SettingsHex, BinToHexWritesUpperCasePairs)
{
    const BYTE bytes[] = {0x00, 0xAB};
    // Two characters for each byte and the terminator: 2 * 2 + 1. With no bytes, one place for the
    // terminator is still needed.
    char text[5] = "xxxx";
    BinToHex(text, bytes, 2);
    EXPECT_STREQ(text, "00AB");
    char empty[1] = {'x'};
    BinToHex(empty, bytes, 0);
    EXPECT_STREQ(empty, "");
}

TEST(SettingsHex, HexToBinPairsAndOddTail)
{
    struct Case {
        const char* text;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {"0A1BFF", {0x0A, 0x1B, 0xFF}},
        {"00ab", {0x00, 0xAB}}, // lower case as written by hand
        {"ABC", {0xAB, 0xC0}},  // an odd last digit fills the high half
        {"", {}},
    };
    for (const Case& c : cases) {
        // The filler shows where writing stopped. For the empty text even the first byte must stay
        // 0x55.
        BYTE out[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        HexToBin(out, c.text);
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(out[i], c.bytes[i]) << c.text << " byte " << i;
        EXPECT_EQ(out[c.bytes.size()], 0x55) << c.text << ": wrote past the decoded bytes";
    }
}

TEST_F(SettingsTest, BinaryFromIniText)
{
    writeIni("[Tool]\nBlob=0A1BFF\n");
    BYTE buffer[3] = {};
    // The result is the number of bytes decoded from the hexadecimal text, 3 for six digits.
    EXPECT_EQ(GetSettingBinary("Tool", "Blob", buffer, sizeof buffer, nullptr, 0, m_setting), 3u);
    EXPECT_EQ(buffer[0], 0x0A);
    EXPECT_EQ(buffer[1], 0x1B);
    EXPECT_EQ(buffer[2], 0xFF);
}

TEST_F(SettingsTest, BinaryDefaultNeverOverrunsBuffer)
{
    const BYTE def[6] = {1, 2, 3, 4, 5, 6};
    BYTE buffer[4] = {};
    // The result is the full size of the default, 6, although only 3 bytes were copied. A caller
    // must compare it with its own buffer size before using it as a length.
    EXPECT_EQ(GetSettingBinary("Tool", "Missing", buffer, 3, def, 6, m_setting), 6u);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(buffer[3], 0) << "default copied past the caller's size";
}

TEST_F(SettingsTest, BinaryRoundTripThroughRegistry)
{
    const BYTE bytes[] = {9, 8, 7, 6, 5};
    EXPECT_EQ(SetSettingBinary("Tool", "Blob", bytes, sizeof bytes, m_setting), 1);
    BYTE back[8] = {};
    // Gives the stored length, 5, not the size of the buffer.
    EXPECT_EQ(GetSettingBinary("Tool", "Blob", back, sizeof back, nullptr, 0, m_setting), 5u);
    EXPECT_EQ(0, std::memcmp(back, bytes, sizeof bytes));
    // A value larger than the caller's buffer is not taken.
    const BYTE def[2] = {0xEE, 0xEE};
    // Five stored bytes do not fit into 2, so the default is used as if there were no value. The
    // value is not cut.
    EXPECT_EQ(GetSettingBinary("Tool", "Blob", back, 2, def, 2, m_setting), 2u);
    EXPECT_EQ(back[0], 0xEE);
}

TEST_F(SettingsTest, WrittenIntShadowsIniValue)
{
    writeIni("[Tool]\nCount=5\n");
    EXPECT_EQ(GetSettingInt("Tool", "Count", -1, m_setting), 5);
    EXPECT_EQ(SetSettingInt("Tool", "Count", 42, m_setting), 1);
    EXPECT_EQ(GetSettingInt("Tool", "Count", -1, m_setting), 42);
    // Read directly from the registry, which shows that the setter wrote there and not to the INI
    // file.
    EXPECT_EQ(GetRegistryInt("Tool", "Count", -1, m_setting->rootKey), 42);
}

// A registry value of the wrong type is not converted. The string "99" is passed over, so Width
// comes from the INI file and Height, which has no entry there, from the default.
TEST_F(SettingsTest, IntStoredAsStringFallsBack)
{
    writeIni("[Tool]\nWidth=17\n");
    EXPECT_EQ(SetSettingString("Tool", "Width", "99", m_setting), 1);
    EXPECT_EQ(GetSettingInt("Tool", "Width", -1, m_setting), 17);
    EXPECT_EQ(SetSettingString("Tool", "Height", "99", m_setting), 1);
    EXPECT_EQ(GetSettingInt("Tool", "Height", -3, m_setting), -3);
}

TEST_F(SettingsTest, DoubleDefaultComesBackUnchanged)
{
    // Compared exactly: the default must be handed back as it is, since a trip through a short
    // text could change 0.1234.
    EXPECT_EQ(GetSettingDouble("Tool", "Gain", 0.1234, m_setting), 0.1234);
    EXPECT_EQ(GetSettingDouble("Tool", "Gain", 0.5, m_setting), 0.5);
    writeIni("[Tool]\nGain=0.375\nEmpty=\n");
    EXPECT_EQ(GetSettingDouble("Tool", "Gain", 0.1234, m_setting), 0.375);
    // An entry with no text counts as missing and does not give 0.
    EXPECT_EQ(GetSettingDouble("Tool", "Empty", 0.1234, m_setting), 0.1234);
    EXPECT_EQ(SetSettingDouble("Tool", "Gain", 2.718281828, m_setting), 1);
    EXPECT_EQ(GetSettingDouble("Tool", "Gain", 0.0, m_setting), 2.718281828);
}

TEST_F(SettingsTest, StringsFromRegistryIniAndDefault)
{
    writeIni("[Tool]\nName=from ini\n");
    char buffer[32];
    // The result is the length without the terminator: 8 for "from ini", and 3 when the default
    // "def" is used.
    EXPECT_EQ(GetSettingString("Tool", "Name", "def", buffer, sizeof buffer, m_setting), 8);
    EXPECT_STREQ(buffer, "from ini");
    EXPECT_EQ(GetSettingString("Tool", "Other", "def", buffer, sizeof buffer, m_setting), 3);
    EXPECT_STREQ(buffer, "def");
    EXPECT_EQ(SetSettingString("Tool", "Name", "from registry", m_setting), 1);
    EXPECT_EQ(GetSettingString("Tool", "Name", "def", buffer, sizeof buffer, m_setting), 13);
    EXPECT_STREQ(buffer, "from registry");
    // A small buffer still ends in a terminator.
    char small[5];
    // Neither the stored text nor the default fits into 5 bytes, so only the terminator is
    // checked.
    GetRegistryString("Tool", "Name", "default text", small, sizeof small, m_setting->rootKey);
    EXPECT_EQ(small[4], '\0');
}

TEST_F(SettingsTest, RegistryGettersWithoutSubKeyGiveDefault)
{
    char buffer[16];
    // GetRegistryString returns 0 when it falls back, although the default is in the buffer.
    // GetSettingString returns the default's length in that case.
    EXPECT_EQ(GetRegistryString("Nowhere", "X", "dflt", buffer, sizeof buffer, m_setting->rootKey), 0);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(GetRegistryInt("Nowhere", "X", 7, m_setting->rootKey), 7);
    EXPECT_EQ(GetRegistryDouble("Nowhere", "X", 1.5, m_setting->rootKey), 1.5);
    EXPECT_EQ(GetRegistryString("Nowhere", "X", "dflt", buffer, sizeof buffer, nullptr), 0);
}

TEST_F(SettingsTest, SettersReportWhetherTheValueWasWritten)
{
    EXPECT_EQ(SetRegistryString("Tool", "S", "x", m_setting->rootKey), 1);
    EXPECT_EQ(SetRegistryInt("Tool", "I", 1, m_setting->rootKey), 1);
    EXPECT_EQ(SetRegistryDouble("Tool", "D", 1.0, m_setting->rootKey), 1);
    EXPECT_EQ(SetRegistryString("Tool", "S", "x", nullptr), 0);
    EXPECT_EQ(SetRegistryInt("Tool", "I", 1, nullptr), 0);
    EXPECT_EQ(SetRegistryDouble("Tool", "D", 1.0, nullptr), 0);
    // A null pointer with a size above zero is refused.
    EXPECT_EQ(SetRegistryBinary("Tool", "B", nullptr, 4, m_setting->rootKey), 0);
    EXPECT_EQ(SetSettingInt("Tool", "I", 1, nullptr), 0);
    // A key opened for reading only creates no sub-key and writes nothing.
    HKEY readOnly = nullptr;
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_CURRENT_USER, vttest::fakeMain().registryKey.c_str(), 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    // The value was 1 before, so a 2 in the store can only come from this call. The check compares
    // the result with the store and does not assume that the write is refused.
    const int written = SetRegistryInt("Tool", "I", 2, readOnly);
    RegCloseKey(readOnly);
    EXPECT_EQ(written != 0, GetRegistryInt("Tool", "I", 0, m_setting->rootKey) == 2)
        << "the result must tell whether the value was written";
}

// The class name is given when a key is created, so it shows that opening the setting made the key
// with the right one.
TEST_F(SettingsTest, RootKeyIsCreatedWithItsClass)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_CURRENT_USER, vttest::fakeMain().registryKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    char keyClass[64] = {};
    // RegQueryInfoKey reads the size of the buffer from here and writes back the length.
    DWORD size = sizeof keyClass;
    EXPECT_EQ(RegQueryInfoKey(key, keyClass, &size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_STREQ(keyClass, "User Data");
    RegCloseKey(key);
}

// Without a main window the handle is still valid, but it has no root key and an empty INI path.
// Getters then give their defaults and setters return 0, so callers need no special case.
TEST(SettingsNoMainWindow, OpenSettingGivesDefaults)
{
    SettingHandle* setting = OpenSetting(nullptr, 1, KEY_READ);
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->rootKey, nullptr);
    EXPECT_STREQ(setting->iniPath, "");
    char buffer[16];
    EXPECT_EQ(GetSettingString("A", "B", "dflt", buffer, sizeof buffer, setting), 4);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(GetSettingInt("A", "B", 12, setting), 12);
    EXPECT_EQ(GetSettingDouble("A", "B", 0.1234, setting), 0.1234);
    const BYTE def[2] = {1, 2};
    BYTE out[2] = {};
    EXPECT_EQ(GetSettingBinary("A", "B", out, 2, def, 2, setting), 2u);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(SetSettingInt("A", "B", 1, setting), 0);
    CloseSetting(setting);
    // Closing a null handle is allowed.
    CloseSetting(nullptr);
    EXPECT_EQ(OpenRootKey(nullptr, 1, KEY_READ), nullptr);
    // A null handle skips both stores.
    EXPECT_EQ(GetSettingString("A", "B", "dflt", buffer, sizeof buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "dflt");
}

TEST(SettingsLocale, CommaDecimalPointFollowsLocaleAndIni)
{
    // LC_ALL takes precedence over LC_NUMERIC, and that over LANG. Setting all three leaves no
    // doubt about which one decides.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    char decimal[2];
    char thousands[2];
    GetDefaultSeparators(decimal, thousands);
    if (decimal[0] != ',')
        GTEST_SKIP() << "the locale layer does not give a German decimal separator here";
    const std::string ini = vttest::testRoot() + "/comma.ini";
    // This file has no Comma entry, so the locale decides.
    std::ofstream(ini, std::ios::trunc) << "[Other]\nx=1\n";
    HWND main = vttest::createFakeMainWindow(ini);
    EXPECT_EQ(IsCommaDecimalPt(main), 1);
    // The file is rewritten while the window stays open. The answer must follow at once, so it may
    // not be kept from the earlier call.
    std::ofstream(ini, std::ios::trunc) << "[DDEEXCEL]\nComma=0\n";
    EXPECT_EQ(IsCommaDecimalPt(main), 0);
    DestroyWindow(main);
    setenv("LC_ALL", "C", 1);
    setenv("LC_NUMERIC", "C", 1);
    setenv("LANG", "C", 1);
    GetDefaultSeparators(decimal, thousands);
    EXPECT_EQ(decimal[0], '.');
    // With no main window there is no INI file to ask, and the locale alone gives the answer.
    EXPECT_EQ(IsCommaDecimalPt(nullptr), 0);
}

TEST(SettingsLocale, IniCommaSettingOverridesTheLocale)
{
    char decimal[2];
    char thousands[2];
    GetDefaultSeparators(decimal, thousands);
    // Taken from the current locale, so the test holds under any. Of the two INI values tried
    // below, one must differ from it and prove that the entry wins.
    const int byLocale = decimal[0] == ',' ? 1 : 0;
    const std::string ini = vttest::testRoot() + "/comma-ini.ini";
    std::ofstream(ini, std::ios::trunc) << "[Other]\nx=1\n";
    HWND main = vttest::createFakeMainWindow(ini);
    EXPECT_EQ(IsCommaDecimalPt(main), byLocale);
    std::ofstream(ini, std::ios::trunc) << "[DDEEXCEL]\nComma=1\n";
    EXPECT_EQ(IsCommaDecimalPt(main), 1);
    std::ofstream(ini, std::ios::trunc) << "[DDEEXCEL]\nComma=0\n";
    EXPECT_EQ(IsCommaDecimalPt(main), 0);
    DestroyWindow(main);
}

// The real values depend on the locale of the machine, so only their ranges can be checked.
TEST(SettingsLocale, DigitsAndUnitsStayInRange)
{
    const int digits = GetDefaultDigits();
    EXPECT_GE(digits, 0);
    EXPECT_LE(digits, 4);
    const int units = GetDefaultUnits();
    EXPECT_TRUE(units == 0 || units == 1);
}

} // namespace
