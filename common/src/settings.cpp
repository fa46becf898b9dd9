// Settings store: typed registry values below the main program's key, with
// the main program's INI file as fallback for reads.
#include "vtutil/settings.h"
#include "vtutil/sharedmem.h"

#include "vtproto/appmsg.h"
#include "corimg.h"
#include "settings_internal.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace vtutil::detail {

namespace {
// Reads and writes typed values below a registry root whose path is asked from the main window by
// message. The GetRegistry and SetRegistry functions work on a plain key, and all of them end in
// readValue or writeValue, which open and close the sub-key for the one call. The setting
// functions work on a handle from OpenSetting, which pairs that root key with an INI path: reads
// try the registry, then the INI file, then the caller's default, while writes go to the registry
// alone. The functions at the end take number formats and units from the user's locale. The
// timeout here bounds the messages to the main window and is atomic because it is shared by the
// whole process.
std::atomic<UINT> g_peerTimeout {30000};
} // namespace

UINT peerTimeout()
{
    return g_peerTimeout.load();
}

bool sendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    DWORD_PTR answer = 0;
    // The answer goes into a local first, so the caller's result changes only after a reply in
    // time.
    if (!SendMessageTimeout(window, message, wParam, lParam, SMTO_NORMAL, peerTimeout(), &answer))
        return false;
    if (result)
        *result = static_cast<LRESULT>(answer);
    return true;
}

LRESULT askMainWindow(HWND mainWindow, WPARAM request, LPARAM argument)
{
    // A result of 0 can be a real answer or a failure. Callers that pass a buffer therefore clear
    // it beforehand and judge by its content.
    LRESULT result = 0;
    if (!mainWindow || !sendBounded(mainWindow, MSG_APP_REQUEST, request, argument, &result))
        return 0;
    return result;
}

} // namespace vtutil::detail

VTSYS_API void vtutilSetPeerTimeout(UINT milliseconds)
{
    vtutil::detail::g_peerTimeout.store(milliseconds);
}

namespace {

using vtutil::detail::askMainWindow;

// An open sub-key that closes itself.
class SubKey {
public:
    SubKey() = default;
    SubKey(const SubKey&) = delete;
    SubKey& operator=(const SubKey&) = delete;
    ~SubKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    bool openForReading(HKEY parent, LPCSTR subKey)
    {
        return parent && RegOpenKeyEx(parent, subKey ? subKey : "", 0, KEY_READ, &m_key) == ERROR_SUCCESS;
    }
    bool createForWriting(HKEY parent, LPCSTR subKey)
    {
        if (!parent)
            return false;
        // RegCreateKeyEx takes the class as a non-const string, so it gets a writable local array.
        char keyClass[] = SETTINGS_SUB_KEY_CLASS;
        DWORD disposition = 0;
        return RegCreateKeyEx(parent, subKey ? subKey : "", 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                   nullptr, &m_key, &disposition)
            == ERROR_SUCCESS;
    }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// Reads one value of `wantedType` (REG_NONE: any type) into `out`, at most
// `size` bytes; the caller's storage is only touched when the value is
// taken.  Returns the number of bytes read, or -1.
long readValue(HKEY key, LPCSTR subKey, LPCSTR valueName, DWORD wantedType, void* out, DWORD size)
{
    SubKey sub;
    if (!sub.openForReading(key, subKey))
        return -1;
    // At least one byte, so that the data pointer is not null even for size 0. With a null pointer
    // the query would succeed and report just the length of the value.
    std::vector<BYTE> data(size ? size : 1);
    DWORD type = REG_NONE;
    DWORD got = size;
    // A value larger than `size` fails here with ERROR_MORE_DATA; it is refused as a whole, not
    // cut.
    if (RegQueryValueEx(sub.get(), valueName, nullptr, &type, data.data(), &got) != ERROR_SUCCESS)
        return -1;
    // A value of another type counts as missing, so a string stored where a REG_DWORD is expected
    // leads to the caller's default.
    if (wantedType != REG_NONE && type != wantedType)
        return -1;
    if (got > size)
        return -1;
    if (got)
        std::memcpy(out, data.data(), got);
    return static_cast<long>(got);
}

int writeValue(HKEY key, LPCSTR subKey, LPCSTR valueName, DWORD type, const void* data, DWORD size)
{
    SubKey sub;
    if (!sub.createForWriting(key, subKey))
        return 0;
    return RegSetValueEx(sub.get(), valueName, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

void copyDefaultText(LPCSTR defaultText, LPSTR buffer, DWORD size)
{
    const char* text = defaultText ? defaultText : "";
    // `size` must be at least 1, or size - 1 would wrap around. With size 4, "abcdef" is cut to
    // "abc" plus the terminator.
    const size_t n = std::min<size_t>(std::strlen(text), size - 1);
    // memmove also permits a default text that lies in the caller's own buffer.
    std::memmove(buffer, text, n);
    buffer[n] = '\0';
}

// Accepts any value type and returns the length without the terminator, or -1 with the buffer
// unchanged. With size 4, "abc" and its terminator just fit; "abcd" with its terminator needs 5
// bytes and gives -1.
long readString(HKEY key, LPCSTR subKey, LPCSTR valueName, LPSTR buffer, DWORD size)
{
    std::vector<char> text(size, '\0');
    if (readValue(key, subKey, valueName, REG_NONE, text.data(), size) < 0)
        return -1;
    // Registry strings need not be stored with a terminator, so the last byte is forced to be one.
    text[size - 1] = '\0';
    std::memcpy(buffer, text.data(), size);
    return static_cast<long>(std::strlen(buffer));
}

DWORD copyDefaultBytes(void* buffer, DWORD bufferSize, const void* defaultBytes, DWORD defaultCount)
{
    // Never more than the caller's buffer holds, whatever the default count.
    if (buffer && defaultBytes && defaultCount)
        std::memcpy(buffer, defaultBytes, std::min(defaultCount, bufferSize));
    // This is the full default count, not the number of bytes copied: 16 default bytes for a
    // buffer of 8 copy 8 and return 16.
    return defaultCount;
}

bool hasIni(const SettingHandle* setting)
{
    return setting && setting->iniPath[0] != '\0';
}

// The run time's text-to-double conversion with a point as decimal
// separator, whatever the process locale: leading blanks skipped, the longest
// number prefix taken, 0 when there is none.
double textToDouble(const char* text)
{
    // The cast matters: isspace is undefined for negative char values other than EOF.
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // from_chars accepts a minus sign but no plus sign, so the plus is skipped by hand.
    if (*text == '+')
        ++text;
    double value = 0.0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    (void)ptr;
    // Trailing text is ignored, so "12.5mm" gives 12.5 and "2,5" gives 2. A number out of range,
    // such as "1e999", gives 0.
    return ec == std::errc() ? value : 0.0;
}

} // namespace

// A nonzero `user` selects the current user's hive, 0 the machine's. The key is created when it
// does not exist; the caller closes it with CloseRootKey.
VT_EXPORT HKEY OpenRootKey(HWND mainWindow, int user, REGSAM /*access*/)
{
    if (!mainWindow)
        return nullptr;
    char subKey[REQ_REGISTRY_KEY_SIZE] = {};
    askMainWindow(mainWindow, REQ_GET_REGISTRY_KEY, reinterpret_cast<LPARAM>(subKey));
    // The text was written by the window's own code, so its end is enforced here before it is used
    // as a path.
    subKey[sizeof subKey - 1] = '\0';
    // A main window that gives no key gives no root: values are never
    // written straight below HKEY_CURRENT_USER.
    if (subKey[0] == '\0')
        return nullptr;
    char keyClass[] = SETTINGS_ROOT_KEY_CLASS;
    HKEY root = nullptr;
    DWORD disposition = 0;
    // Always all access, whatever the caller asked for: the same root key
    // serves reads and writes.
    if (RegCreateKeyEx(user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, subKey, 0, keyClass, REG_OPTION_NON_VOLATILE,
            KEY_ALL_ACCESS, nullptr, &root, &disposition)
        != ERROR_SUCCESS)
        return nullptr;
    return root;
}

VT_EXPORT void CloseRootKey(HKEY rootKey)
{
    if (rootKey)
        RegCloseKey(rootKey);
}

VT_EXPORT int GetRegistryString(
    LPCSTR subKey, LPCSTR valueName, LPCSTR defaultText, LPSTR buffer, DWORD bufferSize, HKEY key)
{
    if (!buffer || bufferSize == 0)
        return 0;
    // The default goes in first; readString overwrites it only when it finds a value that fits.
    copyDefaultText(defaultText, buffer, bufferSize);
    SubKey sub;
    // A sub-key that cannot be opened returns 0 although the buffer holds the default. With
    // default "abc", a missing sub-key gives 0, but a missing value in an existing sub-key gives
    // 3.
    if (!sub.openForReading(key, subKey))
        return 0;
    readString(key, subKey, valueName, buffer, bufferSize);
    return static_cast<int>(std::strlen(buffer));
}

VT_EXPORT int SetRegistryString(LPCSTR subKey, LPCSTR valueName, LPCSTR text, HKEY key)
{
    const char* value = text ? text : "";
    // The stored size includes the terminator, as REG_SZ requires: "abc" is written as 4 bytes.
    return writeValue(key, subKey, valueName, REG_SZ, value, static_cast<DWORD>(std::strlen(value) + 1));
}

VT_EXPORT LONG GetRegistryInt(LPCSTR subKey, LPCSTR valueName, LONG defaultValue, HKEY key)
{
    LONG value = 0;
    // The exact size is required. A failed read gives -1, which can never equal the size and so
    // selects the default.
    return readValue(key, subKey, valueName, REG_DWORD, &value, sizeof value) == sizeof value ? value : defaultValue;
}

VT_EXPORT int SetRegistryInt(LPCSTR subKey, LPCSTR valueName, LONG value, HKEY key)
{
    return writeValue(key, subKey, valueName, REG_DWORD, &value, sizeof value);
}

VT_EXPORT double GetRegistryDouble(LPCSTR subKey, LPCSTR valueName, double defaultValue, HKEY key)
{
    double value = 0;
    return readValue(key, subKey, valueName, REG_BINARY, &value, sizeof value) == sizeof value ? value : defaultValue;
}

VT_EXPORT int SetRegistryDouble(LPCSTR subKey, LPCSTR valueName, double value, HKEY key)
{
    // The eight bytes of the double are stored as they lie in memory, so no digits are lost to a
    // text conversion.
    return writeValue(key, subKey, valueName, REG_BINARY, &value, sizeof value);
}

VT_EXPORT DWORD GetRegistryBinary(LPCSTR subKey, LPCSTR valueName, void* buffer, DWORD bufferSize,
    const void* defaultBytes, DWORD defaultCount, HKEY key)
{
    // Without a buffer the registry is not consulted, so this call cannot be used to ask for a
    // value's size.
    if (buffer) {
        const long got = readValue(key, subKey, valueName, REG_BINARY, buffer, bufferSize);
        // A count of 0 is a value that exists but is empty; it is returned as such and not
        // replaced by the default.
        if (got >= 0)
            return static_cast<DWORD>(got);
    }
    return copyDefaultBytes(buffer, bufferSize, defaultBytes, defaultCount);
}

VT_EXPORT int SetRegistryBinary(LPCSTR subKey, LPCSTR valueName, const void* bytes, DWORD count, HKEY key)
{
    // A null pointer is accepted together with count 0, which stores an empty value.
    if (!bytes && count)
        return 0;
    return writeValue(key, subKey, valueName, REG_BINARY, bytes, count);
}

// Returns a handle even when no root key could be opened or no window was given: reads then fall
// through to the INI file or the default, and writes return 0. Null means that the memory could
// not be allocated. Release it with CloseSetting.
VT_EXPORT SettingHandle* OpenSetting(HWND mainWindow, int user, REGSAM access)
{
    // The record keeps the size callers have always allocated, and at least
    // the natural size of its fields in this process.
    const DWORD size = std::max<DWORD>(264, sizeof(SettingHandle));
    auto* setting = static_cast<SettingHandle*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, size));
    if (!setting)
        return nullptr;
    setting->rootKey = OpenRootKey(mainWindow, user, access);
    setting->iniPath[0] = '\0';
    if (mainWindow) {
        char path[MAX_PATH] = {};
        askMainWindow(mainWindow, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
        path[MAX_PATH - 1] = '\0';
        // Copies the full MAX_PATH bytes, so iniPath must keep at least that much room.
        std::memcpy(setting->iniPath, path, sizeof path);
    }
    return setting;
}

VT_EXPORT void CloseSetting(SettingHandle* setting)
{
    if (!setting)
        return;
    // The key is closed first because its handle is stored in the record that is freed next.
    CloseRootKey(setting->rootKey);
    CorImgFreeMem(setting);
}

VT_EXPORT int GetSettingString(
    LPCSTR subKey, LPCSTR valueName, LPCSTR defaultText, LPSTR buffer, DWORD bufferSize, SettingHandle* setting)
{
    if (!buffer || bufferSize == 0)
        return 0;
    if (!setting) {
        copyDefaultText(defaultText, buffer, bufferSize);
        return 0;
    }
    const long got = readString(setting->rootKey, subKey, valueName, buffer, bufferSize);
    // An empty string in the registry is a found value with length 0 and takes precedence over the
    // INI file.
    if (got >= 0)
        return static_cast<int>(got);
    if (!hasIni(setting)) {
        copyDefaultText(defaultText, buffer, bufferSize);
        return static_cast<int>(std::strlen(buffer));
    }
    // In the INI file the sub-key serves as the section and the value name as the entry.
    return static_cast<int>(GetPrivateProfileString(
        subKey, valueName, defaultText ? defaultText : "", buffer, bufferSize, setting->iniPath));
}

VT_EXPORT LONG GetSettingInt(LPCSTR subKey, LPCSTR valueName, LONG defaultValue, SettingHandle* setting)
{
    if (!setting)
        return defaultValue;
    LONG value = 0;
    if (readValue(setting->rootKey, subKey, valueName, REG_DWORD, &value, sizeof value) == sizeof value)
        return value;
    if (!hasIni(setting))
        return defaultValue;
    // The API returns an unsigned number; the cast restores the sign, so -5, returned as
    // 4294967291, becomes -5 again.
    return static_cast<LONG>(GetPrivateProfileInt(subKey, valueName, defaultValue, setting->iniPath));
}

VT_EXPORT double GetSettingDouble(LPCSTR subKey, LPCSTR valueName, double defaultValue, SettingHandle* setting)
{
    if (!setting)
        return defaultValue;
    double value = 0;
    // The registry holds the raw eight bytes, whereas the INI file holds decimal text, hence the
    // two ways of reading.
    if (readValue(setting->rootKey, subKey, valueName, REG_BINARY, &value, sizeof value) == sizeof value)
        return value;
    if (!hasIni(setting))
        return defaultValue;
    // The caller's default comes back exactly as given when the INI file has
    // no text for the key; only a text that is there is converted.
    char text[100] = {};
    if (GetPrivateProfileString(subKey, valueName, "", text, sizeof text, setting->iniPath) == 0 || text[0] == '\0')
        return defaultValue;
    // Text that is present but does not start with a number gives 0, not the default.
    return textToDouble(text);
}

VT_EXPORT DWORD GetSettingBinary(LPCSTR subKey, LPCSTR valueName, void* buffer, DWORD bufferSize,
    const void* defaultBytes, DWORD defaultCount, SettingHandle* setting)
{
    if (!setting || !buffer)
        return copyDefaultBytes(buffer, bufferSize, defaultBytes, defaultCount);
    const long got = readValue(setting->rootKey, subKey, valueName, REG_BINARY, buffer, bufferSize);
    if (got >= 0)
        return static_cast<DWORD>(got);
    if (hasIni(setting)) {
        std::string text;
        try {
            // HexToBin takes no buffer size, so the limit is set here: a buffer of 8 bytes gets a
            // text of 17 characters, at most 16 digits and the terminator, which decode to no more
            // than 8 bytes.
            text.assign(2 * static_cast<size_t>(bufferSize) + 1, '\0');
        } catch (const std::bad_alloc&) {
            // A very large buffer size can exhaust memory; the caller then gets the default, not
            // an exception.
            return copyDefaultBytes(buffer, bufferSize, defaultBytes, defaultCount);
        }
        const DWORD length = GetPrivateProfileString(
            subKey, valueName, "", text.data(), static_cast<DWORD>(text.size()), setting->iniPath);
        text[text.size() - 1] = '\0';
        if (length > 0 && text[0] != '\0') {
            HexToBin(buffer, text.c_str());
            return static_cast<DWORD>(std::strlen(text.c_str()) / 2);
        }
    }
    return copyDefaultBytes(buffer, bufferSize, defaultBytes, defaultCount);
}

VT_EXPORT int SetSettingString(LPCSTR subKey, LPCSTR valueName, LPCSTR text, SettingHandle* setting)
{
    // Writes go to the registry and leave the INI file as it is. A value written here hides the
    // INI entry of the same name in later reads. The result is 0 for a null handle or a failed
    // write.
    return setting ? SetRegistryString(subKey, valueName, text, setting->rootKey) : 0;
}

VT_EXPORT int SetSettingInt(LPCSTR subKey, LPCSTR valueName, LONG value, SettingHandle* setting)
{
    return setting ? SetRegistryInt(subKey, valueName, value, setting->rootKey) : 0;
}

VT_EXPORT int SetSettingDouble(LPCSTR subKey, LPCSTR valueName, double value, SettingHandle* setting)
{
    return setting ? SetRegistryDouble(subKey, valueName, value, setting->rootKey) : 0;
}

VT_EXPORT int SetSettingBinary(LPCSTR subKey, LPCSTR valueName, const void* bytes, DWORD count, SettingHandle* setting)
{
    return setting ? SetRegistryBinary(subKey, valueName, bytes, count, setting->rootKey) : 0;
}

namespace {

bool localeText(LCTYPE type, char* buffer, int size)
{
    // Cleared first, so that callers can read the buffer even when the lookup fails.
    buffer[0] = '\0';
    return GetLocaleInfo(LOCALE_USER_DEFAULT, type, buffer, size) > 0;
}

} // namespace

VT_EXPORT int GetDefaultUnits(void)
{
    char text[8];
    if (!localeText(LOCALE_IMEASURE, text, sizeof text))
        return 1;
    // Windows reports "0" for the metric system and "1" for the U.S. system; a failed lookup also
    // counts as 1.
    return text[0] == '0' ? 0 : 1;
}

VT_EXPORT int GetDefaultDigits(void)
{
    char text[8];
    if (!localeText(LOCALE_IDIGITS, text, sizeof text))
        return 2;
    // Starts out of range, so that text without a number leaves -1 and ends at the default of 2.
    // "3" gives 3, while "9" lies above the limit and gives 2.
    int digits = -1;
    std::from_chars(text, text + std::strlen(text), digits);
    return digits >= 0 && digits <= 4 ? digits : 2;
}

// Either pointer may be null; a given buffer needs room for two characters, since just the first
// character of the locale's separator is kept.
VT_EXPORT int GetDefaultSeparators(LPSTR decimalSeparator, LPSTR thousandsSeparator)
{
    char text[8];
    if (decimalSeparator) {
        decimalSeparator[0] = localeText(LOCALE_SDECIMAL, text, sizeof text) && text[0] ? text[0] : '.';
        decimalSeparator[1] = '\0';
    }
    // Looked up even when no buffer is given, because the return value reports whether this lookup
    // succeeded.
    const bool thousandsRead = localeText(LOCALE_STHOUSAND, text, sizeof text);
    if (thousandsSeparator) {
        thousandsSeparator[0] = thousandsRead && text[0] ? text[0] : ',';
        thousandsSeparator[1] = '\0';
    }
    return thousandsRead ? 1 : 0;
}

VT_EXPORT int IsCommaDecimalPt(HWND mainWindow)
{
    // The setting first: the locale (whose lookup loads its files) only
    // when the settings do not say.
    char path[MAX_PATH] = {};
    if (mainWindow)
        askMainWindow(mainWindow, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    path[MAX_PATH - 1] = '\0';
    constexpr INT kNotSet = -12345;
    // Without a path the marker is used directly, which leads to the locale. The API returns an
    // unsigned number, so the marker is compared in unsigned form.
    const UINT set = path[0] ? GetPrivateProfileInt("DDEEXCEL", "Comma", kNotSet, path) : static_cast<UINT>(kNotSet);
    // An entry of 0 is a decision too: it returns 0 even where the locale uses a comma.
    if (set != static_cast<UINT>(kNotSet))
        return set != 0 ? 1 : 0;
    char decimal[8];
    return localeText(LOCALE_SDECIMAL, decimal, sizeof decimal) && decimal[0] == ',' ? 1 : 0;
}
