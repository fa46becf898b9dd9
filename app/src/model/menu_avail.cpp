// Whether the tools, COM classes and the image database application that a
// menu file names are installed.
#include "model/menu.h"
#include "model/state.h"
#include "model/menu_text.h"
#include "vtbase/file.h"
#include "vtbase/text.h"

#include <vtsys/winreg.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

MenuContext& menus()
{
    return Model().menus;
}

const char* const kIntegrationKey = "Software\\Kestrane Systems\\Orvid Integrations";

bool opensForReading(const std::string& path)
{
    int fd = -1;
    if (vtbase::openRegularFile(path, UINT64_MAX, fd) != 0)
        return false;
    ::close(fd);
    return true;
}

// The names in a folder.  A menu file asks about the same folder once per
// item, so the list is kept while the folder's modification time (which a
// file added or removed changes) stays the same.
const std::vector<std::string>& folderNames(const std::string& folder)
{
    struct Listing {
        std::string folder;
        timespec modified {};
        std::vector<std::string> names;
    };
    static Listing kept;
    const std::string path = folder.empty() ? "." : folder;
    struct stat st { };
    const bool known = stat(path.c_str(), &st) == 0;
    if (known && kept.folder == path && kept.modified.tv_sec == st.st_mtim.tv_sec
        && kept.modified.tv_nsec == st.st_mtim.tv_nsec)
        return kept.names;
    kept = Listing {};
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir))
            kept.names.emplace_back(e->d_name);
        closedir(dir);
    }
    if (known) {
        kept.folder = path;
        kept.modified = st.st_mtim;
    }
    return kept.names;
}

// A tool library named "x.dll" is the file itself or the shared object the
// module loader would take for it (x.so or libx.so, case ignored).
bool moduleFileInFolder(const std::string& folder, std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name.find('/') != std::string::npos)
        return !name.empty() && opensForReading(name);
    if (opensForReading(folder + name))
        return true;
    std::string stem = name;
    if (vtbase::endsWithNoCase(stem, ".dll"))
        stem.resize(stem.size() - 4);
    const std::string want1 = stem + ".so";
    const std::string want2 = "lib" + stem + ".so";
    if (opensForReading(folder + want1) || opensForReading(folder + want2))
        return true;
    for (const std::string& entry : folderNames(folder))
        if ((vtbase::compareNoCase(entry.c_str(), want1.c_str()) == 0
                || vtbase::compareNoCase(entry.c_str(), want2.c_str()) == 0
                || vtbase::compareNoCase(entry.c_str(), name.c_str()) == 0)
            && opensForReading(folder + entry))
            return true;
    return false;
}

// Reads the integration list once; found when it names the executable's folder.
int readIntegrations()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kIntegrationKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    const std::string exe = menuFolderWithSlash(menuEnvironment().executableFolder);
    int result = 0;
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Integration%d", i);
        char value[260] = {};
        DWORD size = sizeof value - 1;
        DWORD type = 0;
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) != ERROR_SUCCESS)
            break;
        value[std::min<DWORD>(size, sizeof value - 1)] = '\0';
        if (value[0] == '\0')
            break;
        if (vtbase::compareNoCase(menuFolderWithSlash(value).c_str(), exe.c_str()) == 0) {
            result = 1;
            break;
        }
    }
    RegCloseKey(key);
    return result;
}

} // namespace

bool IsModulePresent(const char* module)
{
    if (!module || !*module)
        return false;
    const MenuEnvironment& env = menuEnvironment();
    if (env.isModuleLoaded) {
        if (env.isModuleLoaded(module))
            return true;
    } else if (GetModuleHandle(module)) {
        return true;
    }
    return moduleFileInFolder(env.programFolder, module);
}

bool IsModuleFileMissing(const char* module)
{
    if (!module || !*module)
        return true;
    std::string name = module;
    if (name.find(".dll") == std::string::npos && name.find(".DLL") == std::string::npos)
        name += ".dll";
    const MenuEnvironment& env = menuEnvironment();
    return !moduleFileInFolder(env.programFolder, name) && !moduleFileInFolder(env.executableFolder, name);
}

bool IsComClassRegistered(const char* progId)
{
    if (!progId || !*progId)
        return false;
    std::string key = progId;
    // "Vendor.Class.2": the version suffix is dropped.
    const size_t first = key.find('.');
    const size_t last = key.rfind('.');
    if (first != std::string::npos && last != first)
        key.resize(last);
    key += "\\CLSID";
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    char value[260] = {};
    DWORD size = sizeof value;
    const LSTATUS rc = RegQueryValueEx(h, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

bool menuImageDatabaseAvailable()
{
    const std::string& folder = menuEnvironment().programFolder;
    if (opensForReading(folder + "VTIMGDB.exe") || opensForReading(folder + "VTIMGDB"))
        return true;
    if (menus().imageDb < 0) {
        menus().imageDb = 0;
        menus().imageDb = readIntegrations();
    }
    return menus().imageDb == 1;
}

void menuForgetImageDatabase()
{
    menus().imageDb = -1;
}

int imageDatabaseRegistryResult()
{
    return menus().imageDb == 1 ? 1 : 0;
}
