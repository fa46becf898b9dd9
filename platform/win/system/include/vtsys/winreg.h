/*
 * The registry: HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT.
 *
 * HKEY_CURRENT_USER lives in the user's configuration folder
 * ($XDG_CONFIG_HOME/VistrelPrime, else ~/.config/VistrelPrime);
 * HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT live in the machine folder named
 * by the environment variable VISTREL_MACHINE_CONFIG (default
 * /var/lib/vistrel-prime).  When the machine folder cannot be written,
 * opening a machine key for writing fails with ERROR_ACCESS_DENIED; reading
 * still works when the store exists.
 *
 * Key names are compared without regard to case and keep the case they were
 * created with; '\' separates the parts of a sub-key path.  Key handles are
 * process-local ids.  Every write is one transaction: several processes may
 * write the same keys at once and lose nothing.
 *
 * Results are LSTATUS error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
 * ERROR_MORE_DATA, ERROR_ACCESS_DENIED, ERROR_KEY_DELETED, ...).  Sizes of
 * names in the enumeration functions are counted in characters without the
 * terminator, data sizes in bytes.
 */
#ifndef VTSYS_WINREG_H
#define VTSYS_WINREG_H

#include "vtsys/wintypes.h"

/* Predefined keys: fixed ids, always open, never closed. */
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)

/* Registry error codes beyond those of wintypes.h. */
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_IO_FAILED 1016L
#define ERROR_KEY_DELETED 1018L
#define ERROR_BAD_PATHNAME 161L

/* Access rights of keys (the standard rights are in vtsys/wintypes.h). */
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE)
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE)
#define KEY_EXECUTE (KEY_READ & ~SYNCHRONIZE)
#define KEY_ALL_ACCESS                                                                                                 \
    ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY \
         | KEY_CREATE_LINK)                                                                                            \
        & ~SYNCHRONIZE)

/* Value types.  Every type is stored as the bytes given; REG_SZ values
 * always keep a terminator. */
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

/* Options of RegCreateKeyEx.  Volatile keys are kept like any other key. */
#define REG_OPTION_RESERVED 0x00000000L
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_OPTION_CREATE_LINK 0x00000002L
#define REG_OPTION_BACKUP_RESTORE 0x00000004L
#define REG_OPTION_OPEN_LINK 0x00000008L

/* Dispositions of RegCreateKeyEx. */
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

/* Creates the sub-key path below hKey (every missing part, each with the
 * class string lpClass; an existing key keeps its class) and opens it.
 * lpdwDisposition, when not null, tells whether the key was new. */
VT_EXPORT LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
    REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
VT_EXPORT LSTATUS RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
/* A null or empty sub-key opens a new handle on hKey itself. */
VT_EXPORT LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
VT_EXPORT LSTATUS RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
VT_EXPORT LSTATUS RegCloseKey(HKEY hKey);

/* A null or empty value name addresses the key's default value.  A null
 * lpData asks only the size; a buffer smaller than the value gives
 * ERROR_MORE_DATA with the needed size in *lpcbData.  Values are returned
 * with the type they were stored with: no conversion. */
VT_EXPORT LSTATUS RegQueryValueEx(
    HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
VT_EXPORT LSTATUS RegSetValueEx(
    HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
VT_EXPORT LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
/* Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has any). */
VT_EXPORT LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
/* Deletes the sub-key with everything below it; with a null sub-key, every
 * sub-key and value of hKey while hKey itself stays. */
VT_EXPORT LSTATUS RegDeleteTree(HKEY hKey, LPCSTR lpSubKey);

/* Sub-keys are enumerated in the order of their names (without regard to
 * case), values in the order they were first written. */
VT_EXPORT LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
    LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
VT_EXPORT LSTATUS RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
VT_EXPORT LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
    LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
VT_EXPORT LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
    LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
    LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime);
/* Every write is already durable when it returns. */
VT_EXPORT LSTATUS RegFlushKey(HKEY hKey);

#endif /* VTSYS_WINREG_H */
