/*
 * Settings store: typed values below the main program's registry key, with
 * a fallback to the main program's private INI file.
 *
 * A value is addressed by a sub-key (registry path below the root key; the
 * section name in the INI file) and a value name (the key name in the INI
 * file).  The library never decides the key itself: it asks the main window
 * (REQ_GET_REGISTRY_KEY, REQ_GET_PROFILE_PATH), so a tool needs only the
 * main window handle.
 *
 * Stored forms: strings REG_SZ; integers REG_DWORD; doubles REG_BINARY of
 * 8 bytes (IEEE 754, little-endian); binaries REG_BINARY of the caller's
 * count.  In the INI file a binary is two upper-case hex digits per byte.
 */
#ifndef VTUTIL_SETTINGS_H
#define VTUTIL_SETTINGS_H

#include "vtsys/windows.h"

/* Class strings of the keys the store creates. */
#define SETTINGS_ROOT_KEY_CLASS "User Data"
#define SETTINGS_SUB_KEY_CLASS "Application Data"

/* The record OpenSetting returns (allocated with CorImgAlloc, movable). */
typedef struct tagSettingHandle {
    HKEY rootKey;           /* null when the root key could not be opened */
    char iniPath[MAX_PATH]; /* empty when the main window did not answer */
} SettingHandle;

/* Root key below HKEY_CURRENT_USER (user non-zero) or HKEY_LOCAL_MACHINE;
   always opened with all access.  Null for a null window or on failure. */
VT_EXPORT HKEY OpenRootKey(HWND mainWindow, int user, REGSAM access);
VT_EXPORT void CloseRootKey(HKEY rootKey);

/* Registry only.  The Set functions return 1 when the value was written,
   0 otherwise. */
VT_EXPORT int GetRegistryString(
    LPCSTR subKey, LPCSTR valueName, LPCSTR defaultText, LPSTR buffer, DWORD bufferSize, HKEY key);
VT_EXPORT int SetRegistryString(LPCSTR subKey, LPCSTR valueName, LPCSTR text, HKEY key);
VT_EXPORT LONG GetRegistryInt(LPCSTR subKey, LPCSTR valueName, LONG defaultValue, HKEY key);
VT_EXPORT int SetRegistryInt(LPCSTR subKey, LPCSTR valueName, LONG value, HKEY key);
VT_EXPORT double GetRegistryDouble(LPCSTR subKey, LPCSTR valueName, double defaultValue, HKEY key);
VT_EXPORT int SetRegistryDouble(LPCSTR subKey, LPCSTR valueName, double value, HKEY key);
VT_EXPORT DWORD GetRegistryBinary(LPCSTR subKey, LPCSTR valueName, void* buffer, DWORD bufferSize,
    const void* defaultBytes, DWORD defaultCount, HKEY key);
VT_EXPORT int SetRegistryBinary(LPCSTR subKey, LPCSTR valueName, const void* bytes, DWORD count, HKEY key);

/* Registry with INI fallback. */
VT_EXPORT SettingHandle* OpenSetting(HWND mainWindow, int user, REGSAM access);
VT_EXPORT void CloseSetting(SettingHandle* setting);
VT_EXPORT int GetSettingString(
    LPCSTR subKey, LPCSTR valueName, LPCSTR defaultText, LPSTR buffer, DWORD bufferSize, SettingHandle* setting);
VT_EXPORT LONG GetSettingInt(LPCSTR subKey, LPCSTR valueName, LONG defaultValue, SettingHandle* setting);
VT_EXPORT double GetSettingDouble(LPCSTR subKey, LPCSTR valueName, double defaultValue, SettingHandle* setting);
VT_EXPORT DWORD GetSettingBinary(LPCSTR subKey, LPCSTR valueName, void* buffer, DWORD bufferSize,
    const void* defaultBytes, DWORD defaultCount, SettingHandle* setting);
VT_EXPORT int SetSettingString(LPCSTR subKey, LPCSTR valueName, LPCSTR text, SettingHandle* setting);
VT_EXPORT int SetSettingInt(LPCSTR subKey, LPCSTR valueName, LONG value, SettingHandle* setting);
VT_EXPORT int SetSettingDouble(LPCSTR subKey, LPCSTR valueName, double value, SettingHandle* setting);
VT_EXPORT int SetSettingBinary(LPCSTR subKey, LPCSTR valueName, const void* bytes, DWORD count, SettingHandle* setting);

/* Conversions.  BinToHex writes 2 x count digits and a terminator. */
VT_EXPORT void BinToHex(LPSTR text, const void* bytes, int count);
VT_EXPORT void HexToBin(void* bytes, LPCSTR text);

/* Locale defaults. */
VT_EXPORT int GetDefaultUnits(void);  /* 0 metric, 1 U.S. */
VT_EXPORT int GetDefaultDigits(void); /* 0..4, else 2 */
VT_EXPORT int GetDefaultSeparators(LPSTR decimalSeparator, LPSTR thousandsSeparator);
VT_EXPORT int IsCommaDecimalPt(HWND mainWindow);

#endif /* VTUTIL_SETTINGS_H */
