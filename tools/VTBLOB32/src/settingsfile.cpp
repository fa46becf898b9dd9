// The counting settings files (*.env): writing a record's settings to a
// file and reading them back, the file dialog of these files, and the
// macro-facing messages of a failure.  The text itself is settingstext.cpp.
#include "blob.h"

#include "kspfx/host.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"
#include "vtbase/staletemp.h"
#include "vtproto/apprequest.h"
#include "vtutil/basicstr.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace blob {

namespace {

const VtStringEntry kSettingsStrings[] = {
    {20031, "カウント/サイズ設定の保存"},
    {20032, "カウント/サイズ設定の読込"},
    {20291, "カウント/サイズ設定"},
    {20390, "設定ファイルを保存できません: "},
    {20391, "設定ファイルを読めません: "},
};

const StringTable g_settingsStrings(kSettingsStrings);

constexpr int kFileError = -992;
// A settings file holds a few kilobytes; anything far larger is not one.
constexpr uint64_t kLargestFile = 1 << 20;

const SettingsNaming& naming()
{
    static const SettingsNaming n {kMeasKeyword, &measName, &paletteColour, &paletteIndexOf};
    return n;
}

// The last name chosen in the dialog, without its folder and extension.
struct FileChoices {
    std::string lastName = "data";
    LONG autoClassOptions = 7;
    LONG rangeStatOptions = 131;
};

FileChoices& choices()
{
    return tool().settingsFilePart.as<FileChoices>();
}

std::string& lastName()
{
    return choices().lastName;
}

} // namespace

LONG& autoClassOptions()
{
    return choices().autoClassOptions;
}

LONG& rangeStatOptions()
{
    return choices().rangeStatOptions;
}

int SaveSettingsFile(const char* path, const CountState& record)
{
    if (!path || !*path)
        return kFileError;
    const std::string target = path;
    if (vtbase::isWriteProtected(target))
        return kFileError;
    const SettingsWords words {autoClassOptions(), rangeStatOptions()};
    const std::string bytes = SettingsText(record, words, naming());
    return vtbase::writeFileSafely(target, bytes) == 0 ? 0 : kFileError;
}

int LoadSettingsFile(const char* path, CountState& record)
{
    if (!path || !*path)
        return kFileError;
    std::string bytes;
    if (vtbase::readRegularFile(path, bytes, kLargestFile) != 0)
        return kFileError;
    SettingsWords words {autoClassOptions(), rangeStatOptions()};
    if (ReadSettingsText(bytes, record, words, naming()) != 0)
        return kFileError;
    autoClassOptions() = words.autoClassOptions;
    rangeStatOptions() = words.rangeStatOptions;
    if (CSegProp* seg = segGetProp(activeImage()))
        rangesToSegmentation(record, *seg);
    return 0;
}

bool ChooseSettingsFile(HWND owner, std::string& name, bool save)
{
    FileChoice choice;
    choice.title = text(save ? 20031 : 20032);
    choice.kind = text(20291);
    choice.extension = "env";
    choice.save = save;
    std::string initial = name.empty() ? lastName() : name;
    const size_t slash = initial.find_last_of("/\\");
    choice.folder = slash == std::string::npos ? fileDialogFolder() : initial.substr(0, slash);
    if (slash != std::string::npos)
        initial = initial.substr(slash + 1);
    if (const size_t dot = initial.find_last_of('.'); dot != std::string::npos && dot > 0)
        initial.resize(dot);
    choice.initialName = initial;
    if (!chooseFile(owner, choice, name))
        return false;
    const size_t end = name.find_last_of("/\\");
    std::string chosen = end == std::string::npos ? name : name.substr(end + 1);
    if (const size_t dot = chosen.find_last_of('.'); dot != std::string::npos && dot > 0)
        chosen.resize(dot);
    lastName() = chosen;
    if (end != std::string::npos)
        storeFileDialogFolder(name.substr(0, end));
    return true;
}

void ReportSettingsFileError(HWND owner, const std::string& path, bool save)
{
    messageBox(owner, text(save ? 20390 : 20391) + path, MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// The menu's save or load: a file chosen into `name`, then the active
// record (else the default one) saved to it or loaded from it, a failure
// told.  False when the choice was cancelled or the file failed.
bool settingsFileFromMenu(HWND owner, bool save, std::string& name)
{
    if (!ChooseSettingsFile(owner, name, save))
        return false;
    CountState& settings = recordOrDefault();
    if ((save ? SaveSettingsFile(name.c_str(), settings) : LoadSettingsFile(name.c_str(), settings)) != 0) {
        ReportSettingsFileError(owner, name, save);
        return false;
    }
    return true;
}

} // namespace

void SaveSettingsFromMenu(HWND owner)
{
    std::string name;
    if (settingsFileFromMenu(owner, true, name))
        record("VtBlbSaveSetting(" + KsBasicQuote(name) + ")");
}

void LoadSettingsFromMenu(HWND owner)
{
    std::string name;
    if (!settingsFileFromMenu(owner, false, name))
        return;
    if (HWND w = tool().mainWindow)
        RefreshMainWindowControls(w, activeRecord() == nullptr);
    record("VtBlbLoadSetting(" + KsBasicQuote(name) + ")");
}

} // namespace blob
