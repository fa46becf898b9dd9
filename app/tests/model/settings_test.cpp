// Program settings: defaults, INI overrides, registry values and their
// special rules, and the round trip through SavePreferences.
#include "model/settings.h"

#include "vtproto/appmsg.h"
#include "vtsys/windows.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each test plants INI lines and registry values, runs the real load or save code against a hidden
// window, and checks the ProgramSettings that come back. This key name ties the pieces together:
// SetUp picks a new one per test, fakeMainProc hands it to the settings code, and the registry
// helpers write beneath it. It must therefore be set before any load, save or helper call.
std::string g_registryKey;

// Stands in for the main window: answers the registry key request the
// settings store sends.
LRESULT CALLBACK fakeMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // lParam carries the address of the caller's buffer. strncpy fills the unused rest with zeros,
    // so a key shorter than the copy limit arrives terminated; the keys made in SetUp are about 18
    // characters long.
    if (msg == MSG_APP_REQUEST && wParam == REQ_GET_REGISTRY_KEY && lParam) {
        std::strncpy(reinterpret_cast<char*>(lParam), g_registryKey.c_str(), REQ_REGISTRY_KEY_SIZE - 1);
        return 1;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs for every test, but a window class name can be registered only once per
        // process, so the flag outlives the fixture object.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc {};
            wc.lpfnWndProc = fakeMainProc;
            wc.lpszClassName = "VtSettingsTestMain";
            RegisterClass(&wc);
            registered = true;
        }
        // The test name goes into the folder only. The longest name here has 54 characters and,
        // added to the 17 of the key's fixed part, would exceed the limit below.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The key the main window hands out is at most 63 characters.
        g_registryKey = "Software\\KT\\Prefs" + std::to_string(++m_serial);
        // The serial starts at 1 again in every process, so an earlier run that was cut short may
        // have left values under the same key.
        RegDeleteTree(HKEY_CURRENT_USER, g_registryKey.c_str());
        const char* root = std::getenv("VT_TEST_ROOT");
        m_folder = std::filesystem::path(root ? root : "/tmp") / ("settings_" + name);
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // Only the path is set here. Until a test calls writeIni there is no INI file, which is
        // the case the default values are checked in.
        m_env.iniPath = (m_folder / "vtwin32.ini").string();
        m_env.logsFolder = "/opt/vistrel/Logs";
        m_env.toolbarScript = "/opt/vistrel/scripts/VTToolbarFunctions.vtm";
        m_env.newWindowPrefix = "New";
        m_main = CreateWindowEx(
            0, "VtSettingsTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_main, nullptr);
    }
    // The folder stays on disk after the test; the next run of the same test clears it in SetUp.
    void TearDown() override
    {
        DestroyWindow(m_main);
        RegDeleteTree(HKEY_CURRENT_USER, g_registryKey.c_str());
    }

    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next load. Opening it truncates the file: a second call replaces all earlier lines
    // instead of adding to them.
    void writeIni(const std::string& lines) { std::ofstream(m_env.iniPath) << "[Vistrel Prime]\n" << lines; }
    std::string prefKey() const { return g_registryKey + "\\Vistrel Prime"; }
    // Stores a value of the type the loader accepts for integers. A failed ASSERT leaves only this
    // helper, not the calling test.
    void setInt(const char* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, prefKey().c_str(), &key), ERROR_SUCCESS);
        RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    // Type and size in bytes are the caller's choice, so that a test can store a value of the
    // wrong type or one cut short.
    void setRaw(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, prefKey().c_str(), &key), ERROR_SUCCESS);
        RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    void setText(const char* name, const std::string& text)
    {
        // The size of a REG_SZ value includes the terminating zero, hence the extra byte.
        setRaw(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    // A missing key counts as a missing value. With no data buffer passed, the query tests only
    // whether the value exists, whatever its type.
    bool hasValue(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, prefKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        const bool found = RegQueryValueEx(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    }
    // Starts from a fresh ProgramSettings each time, so nothing from an earlier load can hide a
    // value that was not read. The menu prompt settings are loaded before the preferences.
    ProgramSettings load()
    {
        ProgramSettings s;
        LoadMenuPromptSettings(m_main, s, m_env);
        LoadPreferences(m_main, s, m_env);
        return s;
    }

    // Static because GoogleTest builds a new fixture object for each test; an ordinary member
    // would give every test the same key.
    static inline int m_serial = 0;
    std::filesystem::path m_folder;
    PreferenceEnvironment m_env;
    HWND m_main = nullptr;
};

TEST_F(SettingsTest, EmptyRegistryAndNoIniGiveTheDefaults)
{
    const ProgramSettings s = load();
    for (int32_t shown :
        {s.prfShowCurPos, s.prfShowPixVal, s.prfShowFrameExt, s.prfShowFrameDim, s.prfShowICalUnit, s.prfShowSCalUnit})
        EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.prfCalCurVal, 0);
    EXPECT_EQ(s.prfWsZoomFit, 1);
    EXPECT_EQ(s.prfWsTopLeft, 0);
    EXPECT_EQ(s.prfWsPrefix, "New");
    EXPECT_EQ(s.prfUndoBuffers, 4);
    EXPECT_EQ(s.prfFrameUndoBuffers, 1);
    EXPECT_EQ(s.prfRepaintBackground, 1);
    EXPECT_EQ(s.prfPromptClose, 1);
    // The first field is the blend flag, the third the source percentage and the fourth the range,
    // as the PasteOpt values in OverlayOptionsFollowThePasteOptions show.
    EXPECT_EQ(s.pasteOptions, (PasteOptions {1, 1, 100, PST_APPLY_ALL, 0, 0, 0}));
    EXPECT_EQ(s.overlayOptions, s.pasteOptions);
    EXPECT_EQ(s.promptForMenuOnStartup, 1);
    EXPECT_EQ(s.lastMenu, "");
    EXPECT_EQ(s.storedForeColor, PaintBrushValues {});
    EXPECT_EQ(s.backColor, PaintBrushValues {});
    EXPECT_EQ(s.prfUpdateRate, 0);
    EXPECT_EQ(s.prfMacroLogging, 0);
    EXPECT_EQ(s.prfMacroLogDirectory, "/opt/vistrel/Logs");
    EXPECT_EQ(s.toolbarSourceScript, "/opt/vistrel/scripts/VTToolbarFunctions.vtm");
    EXPECT_EQ(s.prfWrapToolBar, 1);
    EXPECT_EQ(s.prfSettingsFolderType, 0);
    EXPECT_EQ(s.prfNewLook, 0);
    EXPECT_EQ(s.prfDarkMode, 0);
    EXPECT_EQ(s.messageCount, 0);
    for (const RecentFileEntry& entry : s.recentFiles) {
        EXPECT_EQ(entry.path, "");
        EXPECT_EQ(entry.start, -1);
        EXPECT_EQ(entry.interval, -1);
    }
}

TEST_F(SettingsTest, IniUndoBuffersTwoGivesTwoAndRegistryThreeWins)
{
    writeIni("UndoBuffers=2\n");
    EXPECT_EQ(load().prfUndoBuffers, 2);
    setInt("PrfUndoBuffers", 3);
    EXPECT_EQ(load().prfUndoBuffers, 3);
}

TEST_F(SettingsTest, IniOverridesSurviveWhenTheRegistryHasNone)
{
    // The colour lists mix commas, spaces and a tab on purpose: all of them separate numbers. A
    // list that is too short, like the single 9, leaves the remaining values at 0.
    writeIni("RepaintBg=0\nProgressRate=250\nForeColor=1, 2,3\t4 5 6\nBackColor=9\nMacroLogging=1\n"
             "MacroLogFile=day.log\nMacroLogDirectory=/var/log/vt\nPrfWsZoomFit=0\nNewLook=1\n"
             "SettingsFolder=/srv/vt\nLogImageSignatures=1\nCurrentToolbar=flow.vtt\nLoadToolbarOnStartup=1\n"
             "ToolbarSourceScript=/srv/tb.vtm\nDarkMode=1\nFrameUndoBuffers=0\n");
    const ProgramSettings s = load();
    EXPECT_EQ(s.prfRepaintBackground, 0);
    EXPECT_EQ(s.prfUpdateRate, 250);
    EXPECT_EQ(s.storedForeColor, (PaintBrushValues {{1, 2, 3, 4, 5, 6}}));
    EXPECT_EQ(s.foreColor, (PaintBrushValues {{1, 2, 3, 4, 5, 0}})) << "the live sixth value starts at 0";
    EXPECT_EQ(s.storedBackColor, (PaintBrushValues {{9, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(s.prfMacroLogging, 1);
    EXPECT_EQ(s.prfMacroLogFile, "day.log");
    EXPECT_EQ(s.prfMacroLogDirectory, "/var/log/vt");
    EXPECT_EQ(s.prfWsZoomFit, 0);
    EXPECT_EQ(s.prfNewLook, 1);
    EXPECT_EQ(s.settingsFolder, "/srv/vt");
    EXPECT_EQ(s.prfLogSignatures, 1);
    EXPECT_EQ(s.currentToolbar, "flow.vtt");
    EXPECT_EQ(s.loadToolbarOnStartup, 1);
    EXPECT_EQ(s.toolbarSourceScript, "/srv/tb.vtm");
    EXPECT_EQ(s.prfDarkMode, 1);
    EXPECT_EQ(s.prfFrameUndoBuffers, 0);
}

TEST_F(SettingsTest, NonNumericIniValueGivesZeroAndEmptyValueChangesNothing)
{
    // Leading digits count and the rest is dropped, so 12ms gives 12 and abc gives 0. Zero undo
    // buffers then also switch off multi-frame undo, whose default is 1.
    writeIni("UndoBuffers=abc\nRepaintBg=\nProgressRate=12ms\n");
    const ProgramSettings s = load();
    EXPECT_EQ(s.prfUndoBuffers, 0);
    EXPECT_EQ(s.prfFrameUndoBuffers, 0);
    EXPECT_EQ(s.prfRepaintBackground, 1);
    EXPECT_EQ(s.prfUpdateRate, 12);
}

TEST_F(SettingsTest, NoUndoBuffersForcesMultiFrameUndoOff)
{
    setInt("PrfUndoBuffers", 0);
    setInt("PrfFrameUndoBuffers", 1);
    EXPECT_EQ(load().prfFrameUndoBuffers, 0);
}

TEST_F(SettingsTest, UndoBufferCountOutsideItsRangeIsClamped)
{
    setInt("PrfUndoBuffers", 9);
    EXPECT_EQ(load().prfUndoBuffers, 4);
    // Stored as the DWORD 4294967293. The result 0 shows that it is read back as signed -3 before
    // clamping; read as unsigned it would end at the upper limit 4.
    setInt("PrfUndoBuffers", static_cast<DWORD>(-3));
    EXPECT_EQ(load().prfUndoBuffers, 0);
}

TEST_F(SettingsTest, IntegerOfAnotherTypeCountsAsAbsent)
{
    writeIni("UndoBuffers=2\n");
    setText("PrfUndoBuffers", "3");
    // Zero differs from the default 1, so the check below would notice if these two bytes were
    // taken as an integer.
    const uint16_t shortValue = 0;
    setRaw("PrfShowCurPos", REG_BINARY, &shortValue, sizeof shortValue);
    const ProgramSettings s = load();
    EXPECT_EQ(s.prfUndoBuffers, 2);
    EXPECT_EQ(s.prfShowCurPos, 1);
}

TEST_F(SettingsTest, StoredBrushIsTakenOnlyWhenWholeAndInRange)
{
    writeIni("ForeColor=10 20 30 40 50 60\n");
    const int32_t good[6] = {1, 2, 3, 4, 5, 255};
    // One value out of range rejects the whole brush: the result is the INI brush, not a mix of
    // both. 255, as in the good array, is still accepted.
    const int32_t bad[6] = {1, 2, 256, 4, 5, 6};
    const int32_t negative[6] = {1, 2, 3, -1, 5, 6};
    setRaw("PrfBackColor", REG_BINARY, good, sizeof good);
    setRaw("PrfForeColor", REG_BINARY, bad, sizeof bad);
    ProgramSettings s = load();
    EXPECT_EQ(s.storedBackColor, (PaintBrushValues {{1, 2, 3, 4, 5, 255}}));
    EXPECT_EQ(s.storedForeColor, (PaintBrushValues {{10, 20, 30, 40, 50, 60}}));

    setRaw("PrfForeColor", REG_BINARY, negative, sizeof negative);
    EXPECT_EQ(load().storedForeColor, (PaintBrushValues {{10, 20, 30, 40, 50, 60}}));
    // 20 bytes are five of the six 4-byte values. All five are in range, so only the size can
    // cause the rejection.
    setRaw("PrfForeColor", REG_BINARY, good, 20);
    EXPECT_EQ(load().storedForeColor, (PaintBrushValues {{10, 20, 30, 40, 50, 60}})) << "20 bytes are not a brush";
}

TEST_F(SettingsTest, LogFolderOfTwoCharactersIsIgnored)
{
    setText("PrfMacroLogDirectory", "C:");
    EXPECT_EQ(load().prfMacroLogDirectory, "/opt/vistrel/Logs");
    // Three characters are enough for the stored folder to be used.
    setText("PrfMacroLogDirectory", "/lg");
    EXPECT_EQ(load().prfMacroLogDirectory, "/lg");
}

TEST_F(SettingsTest, LastMenuKeepsOnlyTheFileNameAndEmptyForcesThePrompt)
{
    setInt("PromptForMenuOnStartup", 0);
    ProgramSettings s = load();
    EXPECT_EQ(s.promptForMenuOnStartup, 1) << "no last menu: the choice must be asked";

    // The stored prompt flag is still 0 from above; it takes effect now that a last menu exists.
    // Both backslash and slash end the folder part.
    setText("LastMenu", "C:\\Program Files\\Vistrel\\Resources\\Imaging.mnu");
    s = load();
    EXPECT_EQ(s.lastMenu, "Imaging.mnu");
    EXPECT_EQ(s.promptForMenuOnStartup, 0);

    setText("LastMenu", "/opt/vistrel/Resources/Other.mnu");
    EXPECT_EQ(load().lastMenu, "Other.mnu");
}

TEST_F(SettingsTest, MenuPromptComesFromTheIniWhenTheRegistryHasNone)
{
    writeIni("PromptForMenuOnStartup=0\n");
    // Needed for the check: with an empty last menu the prompt would be forced to 1 whatever the
    // INI says.
    setText("LastMenu", "Complete.mnu");
    EXPECT_EQ(load().promptForMenuOnStartup, 0);
    setText("PromptForMenuOnStartup", "1");
    EXPECT_EQ(load().promptForMenuOnStartup, 0) << "a string value is not a prompt flag";
}

TEST_F(SettingsTest, DisableNewLookWinsOverTheRegistry)
{
    setInt("PrfNewLook", 1);
    EXPECT_EQ(load().prfNewLook, 1);
    // The registry still holds 1 and the INI asks for the new look as well; the disabling line
    // beats both.
    writeIni("DisableNewLook=1\nNewLook=1\n");
    EXPECT_EQ(load().prfNewLook, 0);
}

TEST_F(SettingsTest, OverlayOptionsFollowThePasteOptions)
{
    setInt("PasteOptBlend", 0);
    setInt("PasteOptPctSrc", 40);
    setInt("PasteOptRange", PST_APPLY_DARKER);
    ProgramSettings s = load();
    EXPECT_EQ(s.pasteOptions, (PasteOptions {0, 1, 40, PST_APPLY_DARKER, 0, 0, 0}));
    EXPECT_EQ(s.overlayOptions, s.pasteOptions);

    // Only the percentage has an overlay value of its own. Blend 0 and the darker range still come
    // from the paste options, so the fallback works field by field.
    setInt("OverlayOptPctSrc", 70);
    s = load();
    EXPECT_EQ(s.overlayOptions, (PasteOptions {0, 1, 70, PST_APPLY_DARKER, 0, 0, 0}));
}

TEST_F(SettingsTest, SettingsFolderTypeFromTheIniIsTheDefault)
{
    int resolvedWith = -1;
    // Records the folder type at the moment of the call, which shows that the loader resolves the
    // data folders only after INI and registry have settled the type.
    m_env.resolveDataFolders = [&](const ProgramSettings& s) { resolvedWith = s.prfSettingsFolderType; };
    writeIni("SettingsFolderType=2\n");
    EXPECT_EQ(load().prfSettingsFolderType, 2);
    EXPECT_EQ(resolvedWith, 2);
    setInt("PrfSettingsFolderType", 1);
    EXPECT_EQ(load().prfSettingsFolderType, 1);
    EXPECT_EQ(resolvedWith, 1);
}

TEST_F(SettingsTest, SavedValuesLoadBackAndBrushesKeepTheirStoredSixthValue)
{
    // Gives the stored brush a sixth value of 77. The live brush is set to 99 further down, so the
    // two can be told apart after the round trip: 77 comes back in the stored brush, and the live
    // one starts at 0 again.
    writeIni("ForeColor=0 0 0 0 0 77\n");
    ProgramSettings s = load();
    s.recentFiles[0] = {"/data/a.tif", 3, 10, 2};
    s.recentFiles[7] = {"/data/h.tif", -1, -1, -1};
    s.prfShowPixVal = 0;
    s.prfShowSCalUnit = 0;
    s.prfCalCurPos = 1;
    s.prfAbsCurPos = 1;
    s.prfWsPrefix = "Bild";
    s.prfWsTopLeft = 1;
    s.prfUndoBuffers = 2;
    s.prfFrameUndoBuffers = 0;
    s.prfUpdateRate = 1500;
    s.foreColor = PaintBrushValues {{11, 12, 13, 14, 15, 99}};
    s.backColor = PaintBrushValues {{255, 0, 255, 0, 255, 5}};
    s.prfMacroLogging = 1;
    s.prfMacroLogFile = "log.txt";
    s.prfMacroLogDirectory = "/var/vt/logs";
    // Paste and overlay options differ in blend, percentage and range, so the overlay check cannot
    // pass merely because overlay values fall back to the paste ones.
    s.pasteOptions = PasteOptions {0, 0, 30, PST_APPLY_LIGHTER, 0, 0, 0};
    s.overlayOptions = PasteOptions {1, 0, 60, PST_APPLY_DARKER, 0, 0, 0};
    s.currentToolbar = "flow.vtt";
    s.promptForMenuOnStartup = 0;
    s.lastMenu = "Imaging.mnu";
    s.prfTileCompact = 1;
    s.prfTileReorder = 1;
    s.prfDarkMode = 1;
    s.messageCount = 3;
    SavePreferences(m_main, s, m_env);

    const ProgramSettings r = load();
    EXPECT_EQ(r.recentFiles[0].path, "/data/a.tif");
    EXPECT_EQ(r.recentFiles[0].start, 3);
    EXPECT_EQ(r.recentFiles[0].number, 10);
    EXPECT_EQ(r.recentFiles[0].interval, 2);
    EXPECT_EQ(r.recentFiles[7].path, "/data/h.tif");
    EXPECT_EQ(r.prfShowPixVal, 0);
    EXPECT_EQ(r.prfShowSCalUnit, 0);
    EXPECT_EQ(r.prfShowCurPos, 1);
    EXPECT_EQ(r.prfCalCurPos, 1);
    EXPECT_EQ(r.prfAbsCurPos, 1);
    EXPECT_EQ(r.prfWsPrefix, "Bild");
    EXPECT_EQ(r.prfWsTopLeft, 1);
    EXPECT_EQ(r.prfUndoBuffers, 2);
    EXPECT_EQ(r.prfFrameUndoBuffers, 0);
    EXPECT_EQ(r.prfUpdateRate, 1500);
    EXPECT_EQ(r.storedForeColor, (PaintBrushValues {{11, 12, 13, 14, 15, 77}}));
    EXPECT_EQ(r.foreColor, (PaintBrushValues {{11, 12, 13, 14, 15, 0}}));
    EXPECT_EQ(r.storedBackColor, (PaintBrushValues {{255, 0, 255, 0, 255, 0}}));
    EXPECT_EQ(r.prfMacroLogging, 1);
    EXPECT_EQ(r.prfMacroLogFile, "log.txt");
    EXPECT_EQ(r.prfMacroLogDirectory, "/var/vt/logs");
    EXPECT_EQ(r.pasteOptions, (PasteOptions {0, 0, 30, PST_APPLY_LIGHTER, 0, 0, 0}));
    EXPECT_EQ(r.overlayOptions, (PasteOptions {1, 0, 60, PST_APPLY_DARKER, 0, 0, 0}));
    EXPECT_EQ(r.currentToolbar, "flow.vtt");
    EXPECT_EQ(r.promptForMenuOnStartup, 0);
    EXPECT_EQ(r.lastMenu, "Imaging.mnu");
    EXPECT_EQ(r.prfTileCompact, 1);
    EXPECT_EQ(r.prfTileReorder, 1);
    // Left unchanged before saving, to show that the tile options set next to it do not spill
    // over.
    EXPECT_EQ(r.prfTileSameSize, 0);
    EXPECT_EQ(r.prfDarkMode, 1);
    EXPECT_EQ(r.messageCount, 3);
}

TEST_F(SettingsTest, WithoutARegistryKeyIniValuesStayAndNothingIsSaved)
{
    writeIni("UndoBuffers=1\n");
    // Does not use load(), because that passes the main window. With a null window there is nobody
    // to ask for the registry key.
    ProgramSettings s;
    LoadMenuPromptSettings(nullptr, s, m_env);
    LoadPreferences(nullptr, s, m_env);
    EXPECT_EQ(s.prfUndoBuffers, 1);
    EXPECT_EQ(s.promptForMenuOnStartup, 1);
    EXPECT_EQ(s.prfWsPrefix, "New");
    SavePreferences(nullptr, s, m_env);
    EXPECT_FALSE(hasValue("PrfUndoBuffers"));
}

TEST_F(SettingsTest, ResetKeepsIniBackedValuesAndRestoresConstantOnes)
{
    ProgramSettings s = load();
    s.prfMacroLogging = 1; // INI-backed: the current value is the default
    s.prfTileCompact = 1;  // constant default
    s.prfWsPrefix = "Img";
    SavePreferences(m_main, s, m_env);
    RegDeleteTree(HKEY_CURRENT_USER, g_registryKey.c_str());
    // Loads into the same struct on purpose. No INI file exists here, so the logging value 1 can
    // come only from what the struct already held, while the prefix returns to the one in the
    // environment.
    LoadPreferences(m_main, s, m_env);
    EXPECT_EQ(s.prfMacroLogging, 1);
    EXPECT_EQ(s.prfTileCompact, 0);
    EXPECT_EQ(s.prfWsPrefix, "New");
}

} // namespace
