// A tool's settings section open for one read or write: the user's
// settings opened on construction and closed at the end of the scope, the
// section's whole-number values read (with a fallback) or written, and the
// open settings for the settings library's other kinds of value.
#ifndef KSPFX_SETTINGSECTION_H
#define KSPFX_SETTINGSECTION_H

#include "vtutil/settings.h"

namespace pfx {

class SettingsSection {
public:
    // The access of KEY_READ and KEY_WRITE.
    static constexpr REGSAM kRead = 0x20019;
    static constexpr REGSAM kWrite = 0x20006;

    SettingsSection(HWND mainWindow, const char* section, REGSAM access)
        : m_section(section)
        , m_handle(OpenSetting(mainWindow, 1, access))
    {
    }
    ~SettingsSection() { CloseSetting(m_handle); }
    SettingsSection(const SettingsSection&) = delete;
    SettingsSection& operator=(const SettingsSection&) = delete;

    int get(const char* key, int fallback) const { return GetSettingInt(m_section, key, fallback, m_handle); }
    void set(const char* key, int value) const { SetSettingInt(m_section, key, value, m_handle); }

    const char* section() const { return m_section; }
    // Null when the settings could not be opened.
    SettingHandle* handle() const { return m_handle; }

private:
    const char* m_section;
    SettingHandle* m_handle;
};

} // namespace pfx

#endif // KSPFX_SETTINGSECTION_H
