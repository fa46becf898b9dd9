// The two folders of the menu files: the user's copies and the installed files.
#include "model/menu_folders.h"

#include "model/programinfo.h"
#include "vtbase/text.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool isRegularFile(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool hasMenuExtension(const char* name)
{
    const size_t n = std::strlen(name);
    return n > 4 && vtbase::compareNoCase(name + n - 4, ".mnu") == 0;
}

void addFolder(std::vector<MenuFileFound>& found, const std::string& folder, bool userCopy)
{
    if (folder.empty())
        return;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* e = readdir(dir)) {
        if (!hasMenuExtension(e->d_name))
            continue;
        const std::string path = folder + e->d_name;
        if (!isRegularFile(path))
            continue;
        // The user's folder is read first: its copy of a name wins.
        const bool known = std::any_of(found.begin(), found.end(),
            [&](const MenuFileFound& f) { return vtbase::compareNoCase(f.fileName.c_str(), e->d_name) == 0; });
        if (!known)
            found.push_back({e->d_name, path, userCopy});
    }
    closedir(dir);
}

} // namespace

std::string userMenuFolder(const std::string& dataFolder)
{
    return withSlash(dataFolder) + "Resources/";
}

std::string userMenuFolder()
{
    return userMenuFolder(GetDefaultDataFolder());
}

std::vector<MenuFileFound> findMenuFiles(const std::string& userFolder, const std::string& programMenuFolder)
{
    std::vector<MenuFileFound> found;
    addFolder(found, withSlash(userFolder), true);
    addFolder(found, withSlash(programMenuFolder), false);
    std::sort(found.begin(), found.end(), [](const MenuFileFound& a, const MenuFileFound& b) {
        return vtbase::compareNoCase(a.fileName.c_str(), b.fileName.c_str()) < 0;
    });
    return found;
}

std::string findMenuFile(const std::string& userFolder, const std::string& programMenuFolder, const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    for (const std::string& folder : {withSlash(userFolder), withSlash(programMenuFolder)}) {
        if (folder.empty())
            continue;
        if (isRegularFile(folder + name))
            return folder + name;
        // The names of menu files were written without regard to case
        // ("LAB.MNU" listed as "LAB" is chosen as "LAB.mnu").
        if (DIR* dir = opendir(folder.c_str())) {
            std::string match;
            while (dirent* e = readdir(dir))
                if (vtbase::compareNoCase(e->d_name, name) == 0 && isRegularFile(folder + e->d_name)) {
                    match = folder + e->d_name;
                    break;
                }
            closedir(dir);
            if (!match.empty())
                return match;
        }
    }
    return {};
}
