// Directory listings in list and combo boxes (LB_DIR, CB_DIR, DlgDirList).
// Names match patterns without regard to case, and "*.*" matches every
// name, as on the system these programs come from.  Folders are listed as
// "[name]"; read-only means no write permission for the owner and hidden a
// name starting with a dot.
#include "control_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vtsys::controls {
namespace {

bool wildMatch(const char* pat, const char* name)
{
    // Iterative '*' / '?' matching with one backtrack point.
    const char* starPat = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pat == '*') {
            starPat = pat++;
            starName = name;
        } else if (*pat == '?'
            || std::tolower(static_cast<unsigned char>(*pat)) == std::tolower(static_cast<unsigned char>(*name))) {
            ++pat;
            ++name;
        } else if (starPat) {
            pat = starPat + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

bool matches(const std::string& pattern, const std::string& name)
{
    if (pattern.empty() || pattern == "*.*" || pattern == "*")
        return true;
    return wildMatch(pattern.c_str(), name.c_str());
}

std::string normalise(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

struct SplitPath {
    std::string folder; // with a trailing '/', or empty for the current folder
    std::string pattern;
};

SplitPath split(const std::string& spec)
{
    const std::string path = normalise(spec);
    struct stat st { };
    if (!path.empty() && path.find_first_of("*?") == std::string::npos && stat(path.c_str(), &st) == 0
        && S_ISDIR(st.st_mode))
        return {path.back() == '/' ? path : path + "/", "*.*"};
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), path.empty() ? "*.*" : path};
    return {path.substr(0, slash + 1), path.substr(slash + 1).empty() ? "*.*" : path.substr(slash + 1)};
}

} // namespace

LRESULT addDirectoryEntries(HWND box, UINT addMessage, UINT attributes, const char* spec)
{
    const SplitPath sp = split(spec ? spec : "");
    const std::string folder = sp.folder.empty() ? "./" : sp.folder;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return -1;
    std::vector<std::string> files, folders;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == ".")
            continue;
        struct stat st { };
        if (stat((folder + name).c_str(), &st) != 0)
            continue;
        const bool isDir = S_ISDIR(st.st_mode);
        const bool hidden = name[0] == '.' && name != "..";
        const bool readOnly = !isDir && !(st.st_mode & S_IWUSR);
        if (isDir) {
            if (!(attributes & DDL_DIRECTORY) || (hidden && !(attributes & DDL_HIDDEN)))
                continue;
            if (name == ".." && (folder == "/" || folder == "./"))
                continue;
            if (name != ".." && !matches(sp.pattern, name))
                continue;
            folders.push_back("[" + name + "]");
            continue;
        }
        if (!matches(sp.pattern, name))
            continue;
        const bool normal = !hidden && !readOnly;
        const bool wanted = (normal && !(attributes & DDL_EXCLUSIVE)) || (hidden && (attributes & DDL_HIDDEN))
            || (readOnly && !hidden && (attributes & DDL_READONLY))
            || (readOnly && hidden && (attributes & DDL_HIDDEN) && (attributes & DDL_READONLY));
        if (wanted)
            files.push_back(name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    LRESULT last = -1;
    for (const auto& list : {files, folders})
        for (const std::string& name : list) {
            const LRESULT r = SendMessage(box, addMessage, 0, reinterpret_cast<LPARAM>(name.c_str()));
            if (r >= 0)
                last = r;
        }
    return last;
}

namespace {

int dirList(HWND dialog, LPSTR pathSpec, int boxId, int staticId, UINT fileType, bool combo)
{
    HWND box = boxId ? GetDlgItem(dialog, boxId) : nullptr;
    const std::string spec = pathSpec ? pathSpec : "";
    const SplitPath sp = split(spec);
    const std::string folder = sp.folder.empty() ? "./" : sp.folder;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return FALSE;
    closedir(dir);
    if (box) {
        SendMessage(box, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
        const std::string full = sp.folder + sp.pattern;
        SendMessage(box, combo ? CB_DIR : LB_DIR, fileType & ~static_cast<UINT>(DDL_POSTMSGS),
            reinterpret_cast<LPARAM>(full.c_str()));
    }
    if (staticId) {
        char resolved[PATH_MAX];
        const std::string shown = realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
        SetDlgItemText(dialog, staticId, shown.c_str());
    }
    // The caller's buffer gets the pattern part back, as documented.
    if (pathSpec && sp.pattern.size() <= spec.size())
        std::memcpy(pathSpec, sp.pattern.c_str(), sp.pattern.size() + 1);
    return TRUE;
}

BOOL dirSelect(HWND dialog, LPSTR buffer, int size, int boxId, bool combo)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    HWND box = GetDlgItem(dialog, boxId);
    if (!box || !buffer || size <= 0)
        return FALSE;
    const LRESULT sel = SendMessage(box, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    if (sel < 0)
        return FALSE;
    const LRESULT len = SendMessage(box, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
    if (len < 0)
        return FALSE;
    std::string text(static_cast<size_t>(len) + 1, '\0');
    SendMessage(
        box, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    const bool isDir = text.size() >= 2 && text.front() == '[' && text.back() == ']';
    if (isDir)
        text = text.substr(1, text.size() - 2) + "/";
    copyOut(text, buffer, static_cast<size_t>(size));
    return isDir ? TRUE : FALSE;
}

} // namespace
} // namespace vtsys::controls

using namespace vtsys::controls;

VT_EXPORT int DlgDirList(HWND dialog, LPSTR pathSpec, int listBoxId, int staticId, UINT fileType)
{
    return dirList(dialog, pathSpec, listBoxId, staticId, fileType, false);
}

VT_EXPORT int DlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboBoxId, int staticId, UINT fileType)
{
    return dirList(dialog, pathSpec, comboBoxId, staticId, fileType, true);
}

VT_EXPORT BOOL DlgDirSelectEx(HWND dialog, LPSTR buffer, int size, int listBoxId)
{
    return dirSelect(dialog, buffer, size, listBoxId, false);
}

VT_EXPORT BOOL DlgDirSelectComboBoxEx(HWND dialog, LPSTR buffer, int size, int comboBoxId)
{
    return dirSelect(dialog, buffer, size, comboBoxId, true);
}
