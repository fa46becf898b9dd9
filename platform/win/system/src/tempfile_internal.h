// Path and file helpers shared by the process services (INI files,
// registry, modules, files and temporary files).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtsys::sys {

// The user's configuration folder: $XDG_CONFIG_HOME/VistrelPrime, else
// ~/.config/VistrelPrime.  Created when missing (best effort), for the user
// alone (0700): it holds the settings.
std::string configFolder();

// True once the process keeps its settings in memory
// (vtsysKeepSettingsInMemory): the registry and the INI files of the
// configuration folder are read from their files and changed only in memory.
bool settingsInMemory();
// True when the path names a file in the configuration folder.
bool inConfigFolder(const std::string& path);

// '\' becomes '/', and each part that does not exist as spelled is matched
// against its folder's entries without regard to case.
std::string resolvePath(std::string_view path);

// ASCII case folding: names of the Win32 layer compare without regard to
// case for ASCII letters; other bytes compare as they are.
std::string foldCase(std::string_view text);

// Creates the folder and its parents with `mode` (the umask applies); true
// when it exists afterwards.
bool makeFolders(const std::string& path, unsigned mode = 0777);

// Replaces the file's contents whole: the bytes go to a temporary file in
// the same folder, which is synced and renamed over the target, so readers
// see either the old or the new file and a failure leaves the old one.
// Keeps the permissions of an existing target; a new file is the user's
// alone (0600).  The temporary file is named as vtbase/staletemp.h says, and
// stale ones of killed writers in the folder are removed first.  Returns 0
// or an errno.
int replaceFile(const std::string& path, std::string_view contents);

// The Win32 error code for an errno value.
unsigned long errorFromErrno(int err);

// A settings (INI) file holds a few kilobytes; 16 MB is far past any the
// program or a user writes, and keeps a device or a huge file from being
// read whole.
constexpr uint64_t kLargestSettingsFile = uint64_t(16) << 20;
// False when the file is missing, not a regular file or larger than that.
bool readFile(const std::string& path, std::string& contents);

} // namespace vtsys::sys
