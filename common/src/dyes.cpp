// Dye and lens records: one INI file per record in a folder of the user's
// choice.  Records are rewritten whole beside the old file and renamed over
// it, so a failed write never leaves a half-written or missing record.
#include "vtutil/dyes.h"

#include "vtproto/appmsg.h"
#include "corimg.h"
#include "vtutil/errors.h"
#include "vtutil/settings.h"
#include "vtbase/text.h"
#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

enum class Record { Dye, Lens };

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

void copyOut(const std::string& text, LPSTR out, size_t size)
{
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// ---- Folders ---------------------------------------------------------------

std::string dataFolder(HWND mainWindow)
{
    char path[MAX_PATH] = "";
    if (mainWindow)
        SendMessage(mainWindow, MSG_APP_REQUEST, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(path));
    path[MAX_PATH - 1] = '\0';
    return path;
}

// A folder ends with a separator so that a record name can follow it
// directly; the separator matches the ones the folder already uses.
std::string withSeparator(std::string folder)
{
    if (!folder.empty() && !isSeparator(folder.back()))
        folder += folder.find('/') == std::string::npos && folder.find('\\') != std::string::npos ? '\\' : '/';
    return folder;
}

// Where the folder of each kind of record is kept among the settings.
struct FolderSetting {
    const char* subKey;
    const char* value;
};

FolderSetting folderSetting(Record kind)
{
    if (kind == Record::Dye)
        return {DYE_SUB_KEY, DYE_PATH_VALUE};
    return {LENS_SUB_KEY, LENS_PATH_VALUE};
}

const char* filePattern(Record kind)
{
    return kind == Record::Dye ? "*.vtd" : "*.vtl";
}

std::string getFolder(HWND mainWindow, Record kind)
{
    const auto [subKey, value] = folderSetting(kind);
    const std::string fallback = dataFolder(mainWindow);
    char folder[MAX_PATH] = "";
    SettingHandle* setting = OpenSetting(mainWindow, 1, KEY_READ);
    GetSettingString(subKey, value, fallback.c_str(), folder, sizeof folder, setting);
    if (setting)
        CloseSetting(setting);
    if (!folder[0])
        copyOut(fallback, folder, sizeof folder);
    return withSeparator(folder);
}

void setFolder(HWND mainWindow, Record kind, LPCSTR folder)
{
    const auto [subKey, value] = folderSetting(kind);
    std::string text = withSeparator(folder ? folder : "");
    if (text.size() >= MAX_PATH)
        return; // a path the callers' 260-byte buffers cannot hold is not stored
    SettingHandle* setting = OpenSetting(mainWindow, 1, KEY_ALL_ACCESS);
    SetSettingString(subKey, value, text.c_str(), setting);
    if (setting)
        CloseSetting(setting);
}

// ---- Record names ----------------------------------------------------------

std::string resolved(const std::string& path)
{
    char out[4096];
    const int n = vtsysResolvePath(path.c_str(), out, sizeof out);
    return n > 0 && n < static_cast<int>(sizeof out) ? std::string(out, static_cast<size_t>(n)) : path;
}

// The file of a dye: a name with a folder separator is a full path; any
// other is trimmed and placed in the dye folder.
std::string dyeFile(HWND mainWindow, LPCSTR nameIn)
{
    std::string name = nameIn ? nameIn : "";
    const bool full = name.find('\\') != std::string::npos || name.find('/') != std::string::npos;
    if (!full) {
        const char* junk = " \t\r\n\"'";
        const size_t first = name.find_first_not_of(junk);
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(junk) - first + 1);
        if (name.empty())
            name = "NoName";
        name = getFolder(mainWindow, Record::Dye) + name;
    }
    if (!vtbase::endsWithNoCase(name, ".vtd"))
        name += ".vtd";
    return resolved(name);
}

// The file of a lens: "\\server..." and "D:..." (and any name with '/') are
// full paths; any other name is placed in the lens folder as it is.
std::string lensFile(HWND mainWindow, LPCSTR nameIn)
{
    std::string name = nameIn ? nameIn : "";
    const bool full
        = name.rfind("\\\\", 0) == 0 || (name.size() >= 2 && name[1] == ':') || name.find('/') != std::string::npos;
    if (!full)
        name = getFolder(mainWindow, Record::Lens) + name;
    if (name.find(".vtl") == std::string::npos)
        name += ".vtl";
    return resolved(name);
}

// ---- Reading ---------------------------------------------------------------

bool fileExists(const std::string& path)
{
    return vtbase::fileExists(path);
}

// The text of a key, or false when it is missing.
bool readKey(const std::string& path, const char* section, const char* key, std::string& value)
{
    static const char kMissing[] = "\x01missing";
    char buffer[256];
    GetPrivateProfileString(section, key, kMissing, buffer, sizeof buffer, path.c_str());
    if (std::strcmp(buffer, kMissing) == 0)
        return false;
    value = buffer;
    return true;
}

bool readInt(const std::string& path, const char* section, const char* key, int& value)
{
    std::string text;
    if (!readKey(path, section, key, text))
        return false;
    value = std::atoi(text.c_str());
    return true;
}

int dyeWavelength(const std::string& path)
{
    int w = -1;
    if (!fileExists(path) || !readInt(path, DYE_SECTION, "Wavelength", w))
        return -1;
    return w;
}

bool validWavelength(int w)
{
    return w >= 300 && w <= 800;
}

// Lens values in the order the file is checked; the first missing, empty or
// out-of-bounds value makes the record invalid.
struct LensKey {
    const char* name;
    double low;
    double high;
    bool lowInclusive;
};
constexpr LensKey kLensKeys[] = {
    {"Magnification", 0.0, 3000.0, false},
    {"NumericAperture", 0.01, 2.0, true},
    {"RefractiveIndex", 1.0, 3.0, true},
};

bool readLens(const std::string& path, double* out[3])
{
    for (int i = 0; i < 3; ++i)
        if (out[i])
            *out[i] = -1.0;
    if (!fileExists(path))
        return false;
    for (int i = 0; i < 3; ++i) {
        std::string text;
        if (!readKey(path, LENS_SECTION, kLensKeys[i].name, text) || text.empty())
            return false;
        // The run time's conversion of at most 19 characters.
        const double v = std::strtod(text.substr(0, 19).c_str(), nullptr);
        const LensKey& k = kLensKeys[i];
        if ((k.lowInclusive ? v < k.low : v <= k.low) || v > k.high)
            return false;
        if (out[i])
            *out[i] = v;
    }
    return true;
}

bool validRecord(Record kind, const std::string& path)
{
    if (kind == Record::Dye)
        return validWavelength(dyeWavelength(path));
    double* none[3] = {nullptr, nullptr, nullptr};
    return readLens(path, none);
}

// ---- Writing ---------------------------------------------------------------

// 1 when the file is read-only or cannot be examined for a reason other
// than its absence.  The write bits count even for a user who may write
// anything, so a record marked read-only stays so.
int readOnly(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : 1;
    return (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0 ? 1 : 0;
}

using KeyValues = std::vector<std::pair<const char*, std::string>>;

std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The INI text with the keys of one section set: existing keys are replaced
// in place, new ones follow the section's last line, a missing section is
// added at the end.  Everything else stays as it was.
std::string withKeys(const std::string& old, const char* section, const KeyValues& keys)
{
    std::vector<std::string> lines;
    std::istringstream in(old);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1));
    const std::string header = std::string("[") + section + "]";
    size_t begin = lines.size(), end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string t = trimmed(lines[i]);
        if (begin == lines.size()) {
            if (strcasecmp(t.c_str(), header.c_str()) == 0)
                begin = i + 1;
        } else if (!t.empty() && t[0] == '[') {
            end = i;
            break;
        }
    }
    if (begin == lines.size()) {
        lines.push_back(header);
        begin = end = lines.size();
    }
    for (const auto& [key, value] : keys) {
        const std::string line = std::string(key) + "=" + value;
        bool replaced = false;
        for (size_t i = begin; i < end && !replaced; ++i) {
            const size_t eq = lines[i].find('=');
            if (eq != std::string::npos && strcasecmp(trimmed(lines[i].substr(0, eq)).c_str(), key) == 0) {
                lines[i] = line;
                replaced = true;
            }
        }
        if (!replaced) {
            // After the section's last non-blank line.
            size_t at = end;
            while (at > begin && trimmed(lines[at - 1]).empty())
                --at;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
            ++end;
        }
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Writes the record (the old file's text with the keys set when `keepOld`,
// else only the keys) into a new file beside `path` and renames it over the
// record.  Nothing is touched when any step fails.
bool rewriteRecord(const std::string& path, const char* section, const KeyValues& keys, bool keepOld)
{
    if (readOnly(path))
        return false;
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    std::string old;
    // A record of a few keys: a file past 1 MB (or one that is no regular
    // file) is not one to keep, and is not replaced.
    if (keepOld && exists && vtbase::readRegularFile(path, old, uint64_t(1) << 20) != 0)
        return false;
    const std::string text = withKeys(old, section, keys);
    return vtbase::writeFileSafely(path, text) == 0;
}

// The user's data folder is the records' folder until the user picks
// another; a fresh home has none yet, so the first record written makes it
// (for the user alone).  A folder the user picked is never made: a
// missing one is a failed write.
void makeDataFolderFor(HWND mainWindow, const std::string& path)
{
    const std::string data = withSeparator(dataFolder(mainWindow));
    const size_t cut = path.find_last_of('/');
    if (data.empty() || cut == std::string::npos || path.substr(0, cut + 1) != data)
        return;
    for (size_t at = data.find('/', 1); at != std::string::npos; at = data.find('/', at + 1))
        mkdir(data.substr(0, at).c_str(), 0700);
}

bool writeRecord(HWND mainWindow, const std::string& path, const char* section, const KeyValues& keys, bool keepOld)
{
    makeDataFolderFor(mainWindow, path);
    return rewriteRecord(path, section, keys, keepOld);
}

std::string intText(int v)
{
    return std::to_string(v);
}

std::string doubleText(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

// ---- Lists -----------------------------------------------------------------

std::string baseWithoutExtension(const char* fileName)
{
    std::string name = fileName;
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::vector<std::string> recordNames(const std::string& folder, const char* pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA entry;
    HANDLE search = FindFirstFile((folder + pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(entry.cFileName);
    } while (FindNextFile(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end(),
        [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

int recordList(Record kind, HWND mainWindow, LPSTR* list)
{
    if (!list)
        return 0;
    *list = nullptr;
    constexpr DWORD kStep = 4096;
    DWORD capacity = kStep;
    auto* block = static_cast<char*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, capacity));
    if (!block)
        return 0;
    const std::string folder = getFolder(mainWindow, kind);
    DWORD used = 0;
    int count = 0;
    for (const std::string& file : recordNames(folder, filePattern(kind))) {
        if (!validRecord(kind, resolved(folder + file)))
            continue;
        const std::string name = baseWithoutExtension(file.c_str());
        const DWORD need = static_cast<DWORD>(name.size() + 1);
        if (used + need > capacity) {
            const DWORD grown = capacity + std::max(kStep, need);
            auto* bigger = static_cast<char*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, grown));
            if (!bigger)
                break; // what was collected so far is the answer
            std::memcpy(bigger, block, used);
            CorImgFreeMem(block);
            block = bigger;
            capacity = grown;
        }
        std::memcpy(block + used, name.c_str(), need);
        used += need;
        ++count;
    }
    *list = block;
    return count;
}

int fillCombo(Record kind, HWND mainWindow, HWND dialog, int comboId, LPCSTR select)
{
    const std::string folder = getFolder(mainWindow, kind);
    FillComboWithFiles(dialog, comboId, folder.c_str(), filePattern(kind), select, TRUE);
    HWND combo = GetDlgItem(dialog, comboId);
    if (!combo)
        return 0;
    const LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = count - 1; i >= 0; --i) {
        char name[MAX_PATH] = "";
        const LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0 || length >= MAX_PATH) {
            SendMessage(combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
            continue;
        }
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
        LPARAM data = 0;
        bool valid;
        if (kind == Record::Dye) {
            const int w = dyeWavelength(dyeFile(mainWindow, name));
            valid = validWavelength(w);
            data = w;
        } else {
            double magnification = -1;
            double* out[3] = {&magnification, nullptr, nullptr};
            valid = readLens(lensFile(mainWindow, name), out);
            data = static_cast<LPARAM>(magnification);
        }
        if (valid)
            SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
        else
            SendMessage(combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
    }
    return static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
}

int copyFolder(HWND mainWindow, Record kind, LPSTR folder)
{
    if (folder)
        copyOut(getFolder(mainWindow, kind), folder, MAX_PATH);
    return 0;
}

} // namespace

VT_EXPORT int GetDyePath(HWND mainWindow, LPSTR folder)
{
    return copyFolder(mainWindow, Record::Dye, folder);
}

VT_EXPORT int SetDyePath(HWND mainWindow, LPCSTR folder)
{
    setFolder(mainWindow, Record::Dye, folder);
    return 0;
}

VT_EXPORT int GetLensPath(HWND mainWindow, LPSTR folder)
{
    return copyFolder(mainWindow, Record::Lens, folder);
}

VT_EXPORT int SetLensPath(HWND mainWindow, LPCSTR folder)
{
    setFolder(mainWindow, Record::Lens, folder);
    return 0;
}

VT_EXPORT int ReadDye(
    HWND mainWindow, LPCSTR name, int* emission, BYTE* colour, int* excitation, int* displayWavelength)
{
    if (emission)
        *emission = -1;
    if (excitation)
        *excitation = -1;
    if (displayWavelength)
        *displayWavelength = -1;
    if (colour)
        colour[0] = colour[1] = colour[2] = 0;
    const std::string path = dyeFile(mainWindow, name);
    const int w = dyeWavelength(path);
    if (!validWavelength(w))
        return 0;
    int ex = -1, display = -1;
    readInt(path, DYE_SECTION, "ExcitationWavelength", ex);
    readInt(path, DYE_SECTION, "DisplayWavelength", display);
    if (emission)
        *emission = w;
    if (excitation)
        *excitation = ex;
    if (displayWavelength)
        *displayWavelength = display;
    if (colour) {
        int rgb[3];
        const bool given = readInt(path, DYE_SECTION, "Red", rgb[0]) && readInt(path, DYE_SECTION, "Green", rgb[1])
            && readInt(path, DYE_SECTION, "Blue", rgb[2])
            && std::all_of(rgb, rgb + 3, [](int c) { return c >= 0 && c < 256; });
        if (given)
            for (int i = 0; i < 3; ++i)
                colour[i] = static_cast<BYTE>(rgb[i]);
        else
            DyeWavelengthToRGB(validWavelength(display) ? display : w, colour);
    }
    return 1;
}

VT_EXPORT int WriteDye(
    HWND mainWindow, LPCSTR name, int emission, int excitation, const BYTE* colour, int displayWavelength)
{
    KeyValues keys {{"Wavelength", intText(emission)}, {"ExcitationWavelength", intText(excitation)}};
    if (colour) {
        keys.emplace_back("Red", intText(colour[0]));
        keys.emplace_back("Green", intText(colour[1]));
        keys.emplace_back("Blue", intText(colour[2]));
    } else if (displayWavelength != -1) {
        keys.emplace_back("DisplayWavelength", intText(displayWavelength));
    }
    return writeRecord(mainWindow, dyeFile(mainWindow, name), DYE_SECTION, keys, false) ? 1 : 0;
}

VT_EXPORT int DeleteDye(HWND mainWindow, LPCSTR name)
{
    return unlink(dyeFile(mainWindow, name).c_str()) == 0 ? 1 : 0;
}

VT_EXPORT int IsDyeReadOnly(HWND mainWindow, LPCSTR name)
{
    return readOnly(dyeFile(mainWindow, name));
}

VT_EXPORT int ReadLens(
    HWND mainWindow, LPCSTR name, double* magnification, double* numericAperture, double* refractiveIndex)
{
    double* out[3] = {magnification, numericAperture, refractiveIndex};
    return readLens(lensFile(mainWindow, name), out) ? 1 : 0;
}

VT_EXPORT int WriteLens(
    HWND mainWindow, LPCSTR name, double magnification, double numericAperture, double refractiveIndex)
{
    const KeyValues keys {{"Magnification", doubleText(magnification)},
        {"NumericAperture", doubleText(numericAperture)}, {"RefractiveIndex", doubleText(refractiveIndex)}};
    return writeRecord(mainWindow, lensFile(mainWindow, name), LENS_SECTION, keys, true) ? 1 : 0;
}

VT_EXPORT int DeleteLens(HWND mainWindow, LPCSTR name)
{
    return unlink(lensFile(mainWindow, name).c_str()) == 0 ? 1 : 0;
}

VT_EXPORT int IsLensReadOnly(HWND mainWindow, LPCSTR name)
{
    return readOnly(lensFile(mainWindow, name));
}

VT_EXPORT int GetLensCalib(HWND mainWindow, LPCSTR name, LPSTR calibration)
{
    if (calibration)
        calibration[0] = '\0';
    std::string text;
    const std::string path = lensFile(mainWindow, name);
    if (!fileExists(path) || !readKey(path, LENS_SECTION, "ReferenceCalibration", text) || text.empty())
        return 0;
    if (calibration)
        copyOut(text, calibration, LENS_CALIB_SIZE);
    return 1;
}

VT_EXPORT int SetLensCalib(HWND mainWindow, LPCSTR name, LPCSTR calibration)
{
    std::string text = calibration ? calibration : "";
    if (text.size() > LENS_CALIB_SIZE - 1)
        text.resize(LENS_CALIB_SIZE - 1);
    return writeRecord(mainWindow, lensFile(mainWindow, name), LENS_SECTION, {{"ReferenceCalibration", text}}, true)
        ? 1
        : 0;
}

VT_EXPORT int GetDyeList(HWND mainWindow, LPSTR* list)
{
    return recordList(Record::Dye, mainWindow, list);
}

VT_EXPORT int GetLensList(HWND mainWindow, LPSTR* list)
{
    return recordList(Record::Lens, mainWindow, list);
}

VT_EXPORT int FillComboWithDyes(HWND mainWindow, HWND dialog, int comboId, LPCSTR select)
{
    return fillCombo(Record::Dye, mainWindow, dialog, comboId, select);
}

VT_EXPORT int FillComboWithLenses(HWND mainWindow, HWND dialog, int comboId, LPCSTR select)
{
    return fillCombo(Record::Lens, mainWindow, dialog, comboId, select);
}
