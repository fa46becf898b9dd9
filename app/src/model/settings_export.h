// Export of the program's settings (its registry key with the sub-keys of
// every tool) to a registry text file, for support or to carry them to
// another machine.
//
//     HKEY root = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS);
//     int err = ExportRegistrySettings(root, GetRegistrySubKey(), "/home/u/settings.reg");
//     CloseRootKey(root);            // err: 0, or the errno of what failed
//
// The file is plain 8-bit text with CR LF line ends in the REGEDIT4 form:
//
//     REGEDIT4<CR LF><CR LF>
//     per key, depth-first in pre-order from the root:
//       <CR LF>[HKEY_CURRENT_USER\<key path>]<CR LF>
//       per value, in the order the registry enumerates them:
//         "name"="text"<CR LF>          REG_SZ: the stored bytes without the
//                                       final zero, '\' and '"' escaped by '\'
//         "name"=dword:000000ff<CR LF>  REG_DWORD: eight lower-case hex digits
//         "name"=hex:0a,1b,...<CR LF>   REG_BINARY: a line that has reached 76
//                                       characters ends in ",\" and CR LF when
//                                       bytes follow; the next starts with two
//                                       blanks
//       values of other types are left out
//
// The root's key path is the program's path below HKEY_CURRENT_USER; a
// sub-key's is its parent's, a backslash and its name.  The file replaces
// the target only once it has been written whole (vtbase::SafeFile): a
// failed export leaves an existing file as it was, and its cause is the
// result.
#ifndef VTWIN32_MODEL_SETTINGS_EXPORT_H
#define VTWIN32_MODEL_SETTINGS_EXPORT_H

#include "vtsys/windows.h"

#include <cstddef>
#include <string>

// Appends the stored bytes of a string value (without the final zero
// byte when there is one) with each backslash doubled and each double
// quote preceded by a backslash.
void EscapeRegistryString(std::string& out, const BYTE* stored, size_t length);

// Appends the key block and the values of `key`.  False when the key's
// information or one of its values could not be read (what was read so
// far is kept).
bool WriteRegistryKeyValues(std::string& out, HKEY key, const std::string& keyPath);

// Appends every sub-key of `key` with its values and its own sub-keys,
// depth-first.  A sub-key that cannot be opened is left out.
void WriteRegistrySubKeys(std::string& out, HKEY key, const std::string& keyPath);

// The whole export text of `root`.
std::string RegistryExportText(HKEY root, const std::string& rootPath);

// Writes the export of `root` to `fileName`.  0 on success; the errno of
// the failure otherwise (EINVAL without a root key or a file name; the
// error of creating, writing or replacing the file), the target then
// unchanged.
int ExportRegistrySettings(HKEY root, const std::string& rootPath, const std::string& fileName);

#endif
