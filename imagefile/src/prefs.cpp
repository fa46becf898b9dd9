// The library's remembered file preferences and the system's measure.
#include "filedialogs.h"

#include "vtutil/settings.h"

#include <optional>

namespace {

constexpr const char* kSection = "FilePreferences";

// Empty until measureInInches first reads the system setting, and emptied again by forgetMeasure,
// so the next question reads the setting afresh.
std::optional<bool> g_inches;

// Holds the registry key for one call's scope. The key stays null when the window is null or no
// longer exists, so callers test it before use. Copying is deleted because two holders would close
// one key twice.
struct RootKey {
    HKEY key;
    explicit RootKey(HWND window)
        : key(window && IsWindow(window) ? OpenRootKey(window, 1, KEY_ALL_ACCESS) : nullptr)
    {
    }
    ~RootKey()
    {
        if (key)
            CloseRootKey(key);
    }
    RootKey(const RootKey&) = delete;
    RootKey& operator=(const RootKey&) = delete;
};

} // namespace

namespace stdfile {

std::string filePreference(HWND window, const char* key, const std::string& fallback)
{
    RootKey root(libraryWindow(window));
    if (!root.key)
        return fallback;
    char text[MAX_PATH + 1] = {};
    GetRegistryString(kSection, key, fallback.c_str(), text, sizeof text, root.key);
    return text;
}

void setFilePreference(HWND window, const char* key, const std::string& value)
{
    RootKey root(libraryWindow(window));
    if (root.key)
        SetRegistryString(kSection, key, value.c_str(), root.key);
}

LONG filePreferenceInt(HWND window, const char* key, LONG fallback)
{
    RootKey root(libraryWindow(window));
    return root.key ? GetRegistryInt(kSection, key, fallback, root.key) : fallback;
}

void setFilePreferenceInt(HWND window, const char* key, LONG value)
{
    RootKey root(libraryWindow(window));
    if (root.key)
        SetRegistryInt(kSection, key, value, root.key);
}

bool measureInInches()
{
    // The value 1 stands for inches and is also the default, so a profile without the entry
    // measures in inches; 0 gives centimetres.
    if (!g_inches)
        g_inches = GetProfileInt("intl", "iMeasure", 1) == 1;
    return *g_inches;
}

void forgetMeasure()
{
    g_inches.reset();
}

} // namespace stdfile
