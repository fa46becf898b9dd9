// Program settings: loading from the INI file and the registry, saving to
// the registry.
#include "model/settings.h"
#include "model/state.h"

#include "vtutil/errors.h"
#include "vtutil/settings.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Fills the program settings in layers, with built-in defaults first, then the INI file, then the
// registry, so that a later layer generally wins, and writes them back to the registry. Most
// registry reads pass the current value as the fallback, which is how an INI value survives when
// nothing is stored. Colours exist twice: loading copies the stored brushes to the live ones, and
// saving copies them back before writing. The functions work on the settings object they are
// given; the short overloads at the end pass in the one of the model. LoadMenuPromptSettings reads
// two values that SavePreferences also writes, so both loads belong before a save.
constexpr const char* kSection = PREFERENCES_SECTION;
// Six values of four bytes each.
constexpr DWORD kBrushBytes = 24;

std::string programFolder()
{
    char folder[MAX_PATH] = {};
    // Without a module folder the result is empty, and names joined to it become relative paths.
    if (vtsysGetModuleFolder(folder, sizeof folder) <= 0)
        return {};
    std::string text = folder;
    // Callers append file names directly, so a missing separator is added here.
    if (!text.empty() && text.back() != '/' && text.back() != '\\')
        text += '/';
    return text;
}

std::string iniPathOf(const PreferenceEnvironment& environment)
{
    return environment.iniPath.empty() ? programFolder() + "vtwin32.ini" : environment.iniPath;
}

// Decimal parsing as the settings have always used it: leading blanks and a
// sign, digits up to the first non-digit, 0 when there are none.
int32_t parseDecimal(const char* text)
{
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

// Up to `count` integers separated by blanks, commas or tabs; values not
// present leave their targets unchanged.
void parseIntegerList(const char* text, int32_t* targets, int count)
{
    const std::string_view separators = " ,\t";
    std::string_view rest = text;
    for (int i = 0; i < count; ++i) {
        // A run of separators counts as one: "10, 20,,30" gives 10, 20 and 30, so a position
        // cannot be left out by an empty place. With a count of 6 the last three targets keep
        // their values.
        const size_t start = rest.find_first_not_of(separators);
        if (start == std::string_view::npos)
            return;
        rest.remove_prefix(start);
        // For the last number no separator is found; npos is the largest size_t, so the minimum is
        // the length of the rest.
        const size_t end = std::min(rest.find_first_of(separators), rest.size());
        targets[i] = parseDecimal(std::string(rest.substr(0, end)).c_str());
        rest.remove_prefix(end);
    }
}

// One row of an INI override table: kind '0' a string taken when non-empty,
// '1' an integer, '2' a list of `count` integers.
struct IniRow {
    const char* key;
    char kind;
    // Used for kind '2' alone; the array behind integers must have room for this many values.
    int count;
    // The pointer that fits the kind is used without a test for null, so a row must set text for
    // '0' and integers for '1' and '2'. The row owns neither target.
    std::string* text = nullptr;
    int32_t* integers = nullptr;
};

void applyIniRows(const std::vector<IniRow>& rows, const std::string& iniPath)
{
    for (const IniRow& row : rows) {
        char value[kSettingTextSize] = {};
        GetPrivateProfileString(kSection, row.key, "", value, sizeof value, iniPath.c_str());
        // The default is empty, so a missing key and a key without a value look the same, and both
        // leave the target as it was.
        if (value[0] == '\0')
            continue;
        switch (row.kind) {
        case '0':
            *row.text = value;
            break;
        case '1':
            *row.integers = parseDecimal(value);
            break;
        case '2':
            parseIntegerList(value, row.integers, row.count);
            break;
        default:
            break;
        }
    }
}

// The open registry root that closes itself.
class RootKey {
public:
    // Without a main window no key is opened, and get() returns null; the loads then keep to the
    // defaults and the INI values.
    RootKey(HWND mainWindow, REGSAM access)
        : m_key(mainWindow ? OpenRootKey(mainWindow, 1, access) : nullptr)
    {
    }
    // A copy would close the same key a second time.
    RootKey(const RootKey&) = delete;
    RootKey& operator=(const RootKey&) = delete;
    ~RootKey() { CloseRootKey(m_key); }
    HKEY get() const { return m_key; }

private:
    HKEY m_key;
};

int32_t readInt(HKEY key, const char* name, int32_t defaultValue)
{
    return static_cast<int32_t>(GetRegistryInt(kSection, name, defaultValue, key));
}

std::string readString(HKEY key, const char* name, const std::string& defaultValue, DWORD size = kSettingTextSize)
{
    // size counts the terminating zero, so at most size - 1 characters come back. It must be at
    // least 1 for the line that sets the last byte.
    std::vector<char> buffer(size, '\0');
    GetRegistryString(kSection, name, defaultValue.c_str(), buffer.data(), size, key);
    buffer[size - 1] = '\0';
    return buffer.data();
}

// A stored brush is taken only as exactly 24 bytes with every value in
// 0..255; anything else leaves the current values.
void readBrush(HKEY key, const char* name, PaintBrushValues& brush)
{
    // Eight bytes more than a brush needs, so that a longer stored value can show as a length
    // other than 24 and be refused.
    unsigned char bytes[kBrushBytes + 8] = {};
    if (GetRegistryBinary(kSection, name, bytes, sizeof bytes, nullptr, 0, key) != kBrushBytes)
        return;
    // Collected apart from the target, so a bad fourth value does not leave three new ones mixed
    // with old ones.
    PaintBrushValues read;
    for (int i = 0; i < 6; ++i) {
        // The lowest byte comes first: C8 00 00 00 is 200. The bytes are widened to unsigned
        // before the shift, because shifting a signed int by 24 could reach its sign bit.
        const uint32_t v = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8
            | static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
        read.values[i] = static_cast<int32_t>(v);
        // A top byte of 0x80 or more turns negative in the cast, so the test needs both ends.
        if (read.values[i] < 0 || read.values[i] > 255)
            return;
    }
    brush = read;
}

void writeBrush(HKEY key, const char* name, const PaintBrushValues& brush)
{
    unsigned char bytes[kBrushBytes] = {};
    for (int i = 0; i < 6; ++i) {
        // The mirror of readBrush: 200 is stored as C8 00 00 00, and the shifts keep this order
        // whatever the byte order of the machine.
        const auto v = static_cast<uint32_t>(brush.values[i]);
        bytes[4 * i] = static_cast<unsigned char>(v);
        bytes[4 * i + 1] = static_cast<unsigned char>(v >> 8);
        bytes[4 * i + 2] = static_cast<unsigned char>(v >> 16);
        bytes[4 * i + 3] = static_cast<unsigned char>(v >> 24);
    }
    SetRegistryBinary(kSection, name, bytes, kBrushBytes, key);
}

void copyFirstFive(const PaintBrushValues& from, PaintBrushValues& to)
{
    // The sixth value of the target is left alone. On saving, the stored brush therefore keeps the
    // sixth value it was loaded with, not the live one.
    for (int i = 0; i < 5; ++i)
        to.values[i] = from.values[i];
}

std::string valueName(const char* format, int n)
{
    char name[40];
    // The format must hold exactly one %d: "LastFile%d" with 3 gives "LastFile3". The longest name
    // in use has 16 letters before its number, well within the 40 bytes.
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The part after the last folder separator.
std::string fileNameOnly(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    // Both kinds of separator count, so "a\b/c.txt" gives "c.txt"; a path that ends in a separator
    // gives an empty name.
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void readPasteOptions(HKEY key, const char* prefix, PasteOptions& options, const PasteOptions& defaults)
{
    // The prefix "PasteOpt" leads to PasteOptBlend, PasteOptApply, PasteOptPctSrc and
    // PasteOptRange. Fields without a value of their own here stay as the caller set them.
    const std::string p = prefix;
    options.blendPreview = readInt(key, (p + "Blend").c_str(), defaults.blendPreview);
    options.blendApply = readInt(key, (p + "Apply").c_str(), defaults.blendApply);
    options.sourcePercent = readInt(key, (p + "PctSrc").c_str(), defaults.sourcePercent);
    options.applyType = readInt(key, (p + "Range").c_str(), defaults.applyType);
}

void writePasteOptions(HKEY key, const char* prefix, const PasteOptions& options)
{
    // The suffixes must stay the same as in readPasteOptions, or a saved option is not found
    // again.
    const std::string p = prefix;
    SetRegistryInt(kSection, (p + "Blend").c_str(), options.blendPreview, key);
    SetRegistryInt(kSection, (p + "Apply").c_str(), options.blendApply, key);
    SetRegistryInt(kSection, (p + "PctSrc").c_str(), options.sourcePercent, key);
    SetRegistryInt(kSection, (p + "Range").c_str(), options.applyType, key);
}

// Whole-number preferences read with a fixed default and written back as
// they are; each table keeps the order the values stand in among the others.
struct IntPreference {
    const char* name;
    // A pointer to a member, so one table serves any ProgramSettings object, for reading and for
    // writing.
    int32_t ProgramSettings::*field;
    int32_t fallback;
};

// A new row is loaded and saved without further code, as both directions walk the same table. A
// changed name loses the value stored under the old one.
constexpr IntPreference kDisplayPreferences[] = {
    {"PrfCalCurVal", &ProgramSettings::prfCalCurVal, 0},
    {"PrfCalCurPos", &ProgramSettings::prfCalCurPos, 0},
    {"PrfAbsCurPos", &ProgramSettings::prfAbsCurPos, 0},
    {"PrfShowCurPos", &ProgramSettings::prfShowCurPos, 1},
    {"PrfShowPixVal", &ProgramSettings::prfShowPixVal, 1},
    {"PrfShowICalUnit", &ProgramSettings::prfShowICalUnit, 1},
    {"PrfShowFrameExt", &ProgramSettings::prfShowFrameExt, 1},
    {"PrfShowFrameDim", &ProgramSettings::prfShowFrameDim, 1},
    {"PrfShowSCalUnit", &ProgramSettings::prfShowSCalUnit, 1},
    {"PrfPromptClose", &ProgramSettings::prfPromptClose, 1},
    {"MessageCount", &ProgramSettings::messageCount, 0},
    {"PrfWrapToolBar", &ProgramSettings::prfWrapToolBar, 1},
};

constexpr IntPreference kTilePreferences[] = {
    {"PrfTileResetZoom", &ProgramSettings::prfTileResetZoom, 0},
    {"PrfTileCompact", &ProgramSettings::prfTileCompact, 0},
    {"PrfTileSameSize", &ProgramSettings::prfTileSameSize, 0},
    {"PrfTileReorder", &ProgramSettings::prfTileReorder, 0},
};

// The array is taken by reference, so its length N comes from the table and cannot disagree with
// it.
template<size_t N> void readPreferences(HKEY key, ProgramSettings& s, const IntPreference (&rows)[N])
{
    for (const IntPreference& row : rows)
        s.*row.field = readInt(key, row.name, row.fallback);
}

template<size_t N> void writePreferences(HKEY key, const ProgramSettings& s, const IntPreference (&rows)[N])
{
    for (const IntPreference& row : rows)
        SetRegistryInt(kSection, row.name, s.*row.field, key);
}

} // namespace

ProgramSettings& programSettings()
{
    return Model().settings;
}

PreferenceEnvironment& preferenceEnvironment()
{
    return Model().preferences;
}

// The layers for the undo count: UndoBuffers=2 in the INI file gives 2 when the registry has no
// value; a stored 3 replaces it, and a stored 7 is cut to 4 at the end. The limits come last so
// that they hold for whichever layer supplied the value.
void LoadPreferences(HWND mainWindow, ProgramSettings& s, const PreferenceEnvironment& environment)
{
    s.defaultUnits = GetDefaultUnits();

    // The folders composed from the program folder are the built-in
    // defaults of their settings.
    const std::string folder = programFolder();
    // Filled in only when empty, so a folder already set in s is not replaced on a second load.
    if (s.prfMacroLogDirectory.empty())
        s.prfMacroLogDirectory = environment.logsFolder.empty() ? folder + "Logs" : environment.logsFolder;
    if (s.toolbarSourceScript.empty())
        s.toolbarSourceScript
            = environment.toolbarScript.empty() ? folder + "scripts/VTToolbarFunctions.vtm" : environment.toolbarScript;

    // INI pass: site overrides; an empty value changes nothing.
    std::string iniSettingsFolder;
    // -1 stands for "not in the INI file", which keeps an explicit 0 apart from a missing entry.
    int32_t iniFolderType = -1;
    // Reset before the pass, because a missing INI entry would leave the value of an earlier load.
    s.iniDisableNewLook = 0;
    int32_t progressRate = s.iniProgressRate;
    // The rows point into s and at locals of this call, so they are applied here and not kept.
    // Many INI names lack the "Prf" of their registry names, so the two sets cannot share one
    // table.
    const std::vector<IniRow> rows = {
        {"UndoBuffers", '1', 1, nullptr, &s.prfUndoBuffers},
        {"RepaintBg", '1', 1, nullptr, &s.prfRepaintBackground},
        {"ProgressRate", '1', 1, nullptr, &progressRate},
        {"ForeColor", '2', 6, nullptr, s.storedForeColor.values.data()},
        {"BackColor", '2', 6, nullptr, s.storedBackColor.values.data()},
        {"MacroLogging", '1', 1, nullptr, &s.prfMacroLogging},
        {"MacroLogFile", '0', 1, &s.prfMacroLogFile, nullptr},
        {"MacroLogDirectory", '0', 1, &s.prfMacroLogDirectory, nullptr},
        {"FrameUndoBuffers", '1', 1, nullptr, &s.prfFrameUndoBuffers},
        {"PrfWsZoomFit", '1', 1, nullptr, &s.prfWsZoomFit},
        {"NewLook", '1', 1, nullptr, &s.prfNewLook},
        {"SettingsFolder", '0', 1, &iniSettingsFolder, nullptr},
        {"LogImageSignatures", '1', 1, nullptr, &s.prfLogSignatures},
        {"CurrentToolbar", '0', 1, &s.currentToolbar, nullptr},
        {"LoadToolbarOnStartup", '1', 1, nullptr, &s.loadToolbarOnStartup},
        {"ToolbarSourceScript", '0', 1, &s.toolbarSourceScript, nullptr},
        {"SettingsFolderType", '1', 1, nullptr, &iniFolderType},
        {"DisableNewLook", '1', 1, nullptr, &s.iniDisableNewLook},
        {"DarkMode", '1', 1, nullptr, &s.prfDarkMode},
    };
    applyIniRows(rows, iniPathOf(environment));
    if (!iniSettingsFolder.empty())
        s.settingsFolder = iniSettingsFolder;
    s.iniProgressRate = progressRate;
    s.iniSettingsFolderType = iniFolderType;
    // The working rate has 16 bits; the value as read stays in iniProgressRate. A stored
    // PrfUpdateRate replaces the working rate below.
    s.prfUpdateRate = static_cast<int16_t>(progressRate);

    RootKey root(mainWindow, KEY_READ);
    if (HKEY key = root.get()) {
        for (int n = 1; n <= kRecentFileCount; ++n) {
            // Names count from 1 and the array from 0: LastFile1 is recentFiles[0].
            RecentFileEntry& entry = s.recentFiles[n - 1];
            entry.path = readString(key, valueName("LastFile%d", n).c_str(), "");
            // -1 marks a number that was not stored, since 0 may be a real one.
            entry.start = readInt(key, valueName("LastFileStart%d", n).c_str(), -1);
            entry.number = readInt(key, valueName("LastFileNumber%d", n).c_str(), -1);
            entry.interval = readInt(key, valueName("LastFileInterval%d", n).c_str(), -1);
        }
        readPreferences(key, s, kDisplayPreferences);
        s.prfWsPrefix = readString(key, "PrfWsPrefix",
            environment.newWindowPrefix.empty() ? std::string("New") : environment.newWindowPrefix, kWsPrefixSize);
        s.prfWsTopLeft = readInt(key, "PrfWsTopLeft", 0);
        // The fallback is the value the INI pass left, here and in the reads below that pass a
        // field of s.
        s.prfUndoBuffers = readInt(key, "PrfUndoBuffers", s.prfUndoBuffers);
        s.prfRepaintBackground = readInt(key, "PrfRepaintBackground", s.prfRepaintBackground);
        s.prfUpdateRate = static_cast<int16_t>(readInt(key, "PrfUpdateRate", s.prfUpdateRate));
        readBrush(key, "PrfForeColor", s.storedForeColor);
        readBrush(key, "PrfBackColor", s.storedBackColor);
        s.prfMacroLogging = readInt(key, "PrfMacroLogging", s.prfMacroLogging);
        s.prfMacroLogFile = readString(key, "PrfMacroLogFile", s.prfMacroLogFile);
        // A stored folder of two characters or fewer (a bare drive) is not
        // a folder to log into.
        const std::string logFolder = readString(key, "PrfMacroLogDirectory", "");
        if (logFolder.size() > 2)
            s.prfMacroLogDirectory = logFolder;
        s.prfLogSignatures = readInt(key, "PrfLogSignatures", s.prfLogSignatures);
        // Without undo buffers the frame undo is off, whatever is stored. A negative count still
        // passes this test and is caught by the check after the limits.
        s.prfFrameUndoBuffers = s.prfUndoBuffers ? readInt(key, "PrfFrameUndoBuffers", s.prfFrameUndoBuffers) : 0;
        s.prfWsZoomFit = readInt(key, "PrfWsZoomFit", s.prfWsZoomFit);
        // Seven fields are zeroed and four of them then read; the others stay 0.
        s.pasteOptions = PasteOptions {0, 0, 0, 0, 0, 0, 0};
        readPasteOptions(key, "PasteOpt", s.pasteOptions, PasteOptions {});
        // The overlay starts as a copy of the paste options, so an overlay value that is not
        // stored takes the paste value, and fields that are not read are equal too.
        s.overlayOptions = s.pasteOptions;
        readPasteOptions(key, "OverlayOpt", s.overlayOptions, s.pasteOptions);
        // The site's switch beats the user's stored choice, which is not even read.
        if (s.iniDisableNewLook)
            s.prfNewLook = 0;
        else
            s.prfNewLook = readInt(key, "PrfNewLook", s.prfNewLook);
        s.currentToolbar = readString(key, "CurrentToolbar", s.currentToolbar);
        s.loadToolbarOnStartup = readInt(key, "LoadToolbarOnStartup", s.loadToolbarOnStartup);
        s.toolbarSourceScript = readString(key, "ToolbarSourceScript", s.toolbarSourceScript);
        // A site's INI folder type is the default; without one it is 0.
        s.prfSettingsFolderType = readInt(key, "PrfSettingsFolderType", iniFolderType >= 0 ? iniFolderType : 0);
        // Called after the folder type is known, so the callback can work from it and from the
        // other settings read so far.
        if (environment.resolveDataFolders)
            environment.resolveDataFolders(s);
        readPreferences(key, s, kTilePreferences);
        s.prfDarkMode = readInt(key, "PrfDarkMode", s.prfDarkMode);
    } else {
        // Without a registry key the INI values already stand in s; what remains are the rules the
        // other branch applies while reading.
        if (s.iniDisableNewLook)
            s.prfNewLook = 0;
        // A missing INI entry leaves the type s already has, while the registry branch falls back
        // to 0.
        if (iniFolderType >= 0)
            s.prfSettingsFolderType = iniFolderType;
        if (s.prfWsPrefix.empty())
            s.prfWsPrefix = environment.newWindowPrefix.empty() ? "New" : environment.newWindowPrefix;
    }

    // Values other Parts index with: an undo count outside 0..4 would
    // address undo slots that do not exist.
    if (s.prfUndoBuffers < 0)
        s.prfUndoBuffers = 0;
    if (s.prfUndoBuffers > 4)
        s.prfUndoBuffers = 4;
    // After the limits, so a negative count that has just become 0 turns frame undo off as well.
    if (s.prfUndoBuffers == 0)
        s.prfFrameUndoBuffers = 0;
    // Leaves room for the terminating zero in a buffer of kWsPrefixSize. This matters for a prefix
    // from the environment, which did not pass through readString.
    if (s.prfWsPrefix.size() >= static_cast<size_t>(kWsPrefixSize))
        s.prfWsPrefix.resize(kWsPrefixSize - 1);

    // The live brushes: the sixth value starts at 0 in every run.
    copyFirstFive(s.storedForeColor, s.foreColor);
    copyFirstFive(s.storedBackColor, s.backColor);
}

void LoadMenuPromptSettings(HWND mainWindow, ProgramSettings& s, const PreferenceEnvironment& environment)
{
    // INI first and registry second, as in LoadPreferences: the registry read below takes this
    // result as its fallback.
    applyIniRows({{"PromptForMenuOnStartup", '1', 1, nullptr, &s.promptForMenuOnStartup}}, iniPathOf(environment));

    RootKey root(mainWindow, KEY_READ);
    // Without a key lastMenu stays as it is and the prompt is not forced.
    if (!root.get())
        return;
    // GetRegistryInt takes only a 4-byte REG_DWORD.
    s.promptForMenuOnStartup = readInt(root.get(), "PromptForMenuOnStartup", s.promptForMenuOnStartup);
    s.lastMenu = readString(root.get(), "LastMenu", "");
    // With no last menu there is nothing to reopen, so the prompt is switched on even over a
    // stored 0. Otherwise the folder is cut off and the bare name kept.
    if (s.lastMenu.empty())
        s.promptForMenuOnStartup = 1;
    else
        s.lastMenu = fileNameOnly(s.lastMenu);
}

void SavePreferences(HWND mainWindow, ProgramSettings& s, const PreferenceEnvironment& environment)
{
    HCURSOR previous = SetCursorToWait();
    // Live colours go into the stored brushes before anything is written; without this the save
    // would repeat the colours of the last load.
    copyFirstFive(s.foreColor, s.storedForeColor);
    copyFirstFive(s.backColor, s.storedBackColor);

    {
        // The block closes the key before the cursor is restored and the INI file flushed.
        RootKey root(mainWindow, KEY_WRITE);
        // Without a key no value is written and no error is reported; the steps after the block
        // still run.
        if (HKEY key = root.get()) {
            auto writeInt = [key](const char* name, int32_t value) { SetRegistryInt(kSection, name, value, key); };
            auto writeText = [key](const char* name, const std::string& value) {
                SetRegistryString(kSection, name, value.c_str(), key);
            };
            for (int n = 1; n <= kRecentFileCount; ++n) {
                const RecentFileEntry& entry = s.recentFiles[n - 1];
                // Cut to what readString can give back: its buffer of kSettingTextSize includes
                // the terminating zero.
                writeText(valueName("LastFile%d", n).c_str(), entry.path.substr(0, kSettingTextSize - 1));
                writeInt(valueName("LastFileStart%d", n).c_str(), entry.start);
                writeInt(valueName("LastFileNumber%d", n).c_str(), entry.number);
                writeInt(valueName("LastFileInterval%d", n).c_str(), entry.interval);
            }
            writePreferences(key, s, kDisplayPreferences);
            // The same limit as on loading, with one place kept for the terminating zero.
            writeText("PrfWsPrefix", s.prfWsPrefix.substr(0, kWsPrefixSize - 1));
            writeInt("PrfWsZoomFit", s.prfWsZoomFit);
            writeInt("PrfWsTopLeft", s.prfWsTopLeft);
            writeInt("PrfUndoBuffers", s.prfUndoBuffers);
            writeInt("PrfRepaintBackground", s.prfRepaintBackground);
            writeInt("PrfUpdateRate", s.prfUpdateRate);
            writeBrush(key, "PrfForeColor", s.storedForeColor);
            writeBrush(key, "PrfBackColor", s.storedBackColor);
            writeInt("PrfMacroLogging", s.prfMacroLogging);
            writeText("PrfMacroLogFile", s.prfMacroLogFile);
            writeText("PrfMacroLogDirectory", s.prfMacroLogDirectory);
            writeInt("PrfLogSignatures", s.prfLogSignatures);
            writeInt("PrfFrameUndoBuffers", s.prfFrameUndoBuffers);
            writePasteOptions(key, "PasteOpt", s.pasteOptions);
            writePasteOptions(key, "OverlayOpt", s.overlayOptions);
            writeInt("PrfNewLook", s.prfNewLook);
            writeText("CurrentToolbar", s.currentToolbar);
            writeInt("LoadToolbarOnStartup", s.loadToolbarOnStartup);
            // This value and LastMenu are read by LoadMenuPromptSettings, not by LoadPreferences;
            // a save without that call writes whatever s holds for them.
            writeInt("PromptForMenuOnStartup", s.promptForMenuOnStartup);
            writeText("ToolbarSourceScript", s.toolbarSourceScript);
            writeText("LastMenu", s.lastMenu);
            writeInt("PrfSettingsFolderType", s.prfSettingsFolderType);
            writePreferences(key, s, kTilePreferences);
            writeInt("PrfDarkMode", s.prfDarkMode);
        }
    }

    // Restores the cursor taken at the start, so a return added in between would leave the wait
    // cursor showing.
    SetCursorToNormal(previous);
    // With section, key and value all null nothing is set; the call asks Windows to flush its
    // cached copy of the INI file.
    WritePrivateProfileString(nullptr, nullptr, nullptr, iniPathOf(environment).c_str());
}

void LoadPreferences(HWND mainWindow)
{
    // Binds the model's settings and environment; the three-argument form lets a caller supply
    // other ones.
    LoadPreferences(mainWindow, programSettings(), preferenceEnvironment());
}

void LoadMenuPromptSettings(HWND mainWindow)
{
    LoadMenuPromptSettings(mainWindow, programSettings(), preferenceEnvironment());
}

void SavePreferences(HWND mainWindow)
{
    SavePreferences(mainWindow, programSettings(), preferenceEnvironment());
}
