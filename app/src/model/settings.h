// Program settings: the main program's own preferences, held process-wide
// and moved between memory and the stores.
//
// Three layers give a value: the built-in default (the member initialisers
// below), a site override from section "Vistrel Prime" of the private INI
// file (read, never written), and the per-user registry value in the
// sub-key "Vistrel Prime" of the main program's registry key.  The registry
// wins over the INI file and the INI file over the default; values are saved
// to the registry only.
#ifndef VTWIN_SETTINGS_H
#define VTWIN_SETTINGS_H

#include "vtsys/windows.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Registry sub-key and INI section of the preferences.
#define PREFERENCES_SECTION "Vistrel Prime"

constexpr int kRecentFileCount = 8;
// Fixed string buffers of the stored values (terminator included).
constexpr int kSettingTextSize = 260;
constexpr int kWsPrefixSize = 16;

// Apply types of the paste and overlay options.
#define PST_APPLY_ALL 0
#define PST_APPLY_LIGHTER 1
#define PST_APPLY_DARKER 2

// One entry of the recent-file list; -1 marks a value not stored.
struct RecentFileEntry {
    std::string path;
    int32_t start = -1;
    int32_t number = -1;
    int32_t interval = -1;
};

// Six values 0..255 whose meaning belongs to the paint requests.  Stored in
// the registry as 24 bytes: six little-endian signed 32-bit integers.
struct PaintBrushValues {
    std::array<int32_t, 6> values {};
    bool operator==(const PaintBrushValues&) const = default;
};

// Paste or overlay options: seven 32-bit fields, the first four persisted.
struct PasteOptions {
    int32_t blendPreview = 1;
    int32_t blendApply = 1;
    int32_t sourcePercent = 100;
    int32_t applyType = PST_APPLY_ALL;
    int32_t bilevelMethod = 0;
    int32_t bilevelLevel = 0;
    int32_t reserved = 0;
    bool operator==(const PasteOptions&) const = default;
};

struct ProgramSettings {
    // Recent files, in menu order 1..8.
    std::array<RecentFileEntry, kRecentFileCount> recentFiles {};

    // Status bar contents.
    int32_t prfShowCurPos = 1;
    int32_t prfShowPixVal = 1;
    int32_t prfShowFrameExt = 1;
    int32_t prfShowFrameDim = 1;
    int32_t prfShowICalUnit = 1;
    int32_t prfShowSCalUnit = 1;
    int32_t prfCalCurVal = 0;
    int32_t prfCalCurPos = 0;
    int32_t prfAbsCurPos = 0;

    // Image windows and undo.
    std::string prfWsPrefix; // at most 15 characters; default: the word for "new"
    int32_t prfWsZoomFit = 1;
    int32_t prfWsTopLeft = 0;
    int32_t prfUndoBuffers = 4;      // 0..4
    int32_t prfFrameUndoBuffers = 1; // forced to 0 when prfUndoBuffers is 0
    int32_t prfRepaintBackground = 1;
    int32_t prfPromptClose = 1;
    int32_t prfTileResetZoom = 0;
    int32_t prfTileCompact = 0;
    int32_t prfTileSameSize = 0;
    int32_t prfTileReorder = 0;

    // Paste and overlay options.
    PasteOptions pasteOptions {};
    PasteOptions overlayOptions {};

    // Audit log.
    int32_t prfMacroLogging = 0;
    std::string prfMacroLogFile;
    std::string prfMacroLogDirectory; // default: the Logs folder of the program folder
    int32_t prfLogSignatures = 0;

    // Start-up, menus and toolbars.
    int32_t promptForMenuOnStartup = 1;
    std::string lastMenu; // file name only
    std::string currentToolbar;
    int32_t loadToolbarOnStartup = 0;
    std::string toolbarSourceScript; // default: scripts/VTToolbarFunctions.vtm of the program folder
    int32_t prfWrapToolBar = 1;
    int32_t prfSettingsFolderType = 0; // 0 program folder, 1 shared documents, 2 user's documents

    // Appearance and others.
    int32_t prfNewLook = 0;
    int32_t prfDarkMode = 0;
    int16_t prfUpdateRate = 0; // progress update period in ms, 1..2000 when set
    PaintBrushValues storedForeColor {};
    PaintBrushValues storedBackColor {};
    PaintBrushValues foreColor {}; // live copies read and changed by requests
    PaintBrushValues backColor {};
    int32_t messageCount = 0;

    // Derived at load time.
    int32_t defaultUnits = 0;           // 1 U.S., 0 metric
    std::string settingsFolder;         // INI "SettingsFolder" when non-empty, else empty
    int32_t iniDisableNewLook = 0;      // INI "DisableNewLook"
    int32_t iniSettingsFolderType = -1; // -1 when the INI file sets none
    int32_t iniProgressRate = 0;        // INI "ProgressRate", default of prfUpdateRate
};

// What the preferences need from the start-up code: the paths it composes
// and the folder resolution it owns.  Empty paths fall back to the
// documented defaults relative to the program folder.
struct PreferenceEnvironment {
    std::string iniPath;         // program folder + "vtwin32.ini"
    std::string logsFolder;      // program folder + "Logs"
    std::string toolbarScript;   // the user's Scripts/VTToolbarFunctions.vtm
    std::string newWindowPrefix; // the word for "new" (string 30159)
    // Called right after PrfSettingsFolderType has been read.
    std::function<void(const ProgramSettings&)> resolveDataFolders;
};

// The process-wide values and the environment they are loaded with.
ProgramSettings& programSettings();
PreferenceEnvironment& preferenceEnvironment();

// Fills every value except the start-up menu values.  Without a registry
// key (no main window, key not available) the INI and built-in values stay.
void LoadPreferences(HWND mainWindow, ProgramSettings& settings, const PreferenceEnvironment& environment);
// Fills PromptForMenuOnStartup and LastMenu; runs before LoadPreferences.
void LoadMenuPromptSettings(HWND mainWindow, ProgramSettings& settings, const PreferenceEnvironment& environment);
// Writes every value to the registry; nothing when the key cannot be opened.
void SavePreferences(HWND mainWindow, ProgramSettings& settings, const PreferenceEnvironment& environment);

// The same on the process-wide values and environment.
void LoadPreferences(HWND mainWindow);
void LoadMenuPromptSettings(HWND mainWindow);
void SavePreferences(HWND mainWindow);

#endif // VTWIN_SETTINGS_H
