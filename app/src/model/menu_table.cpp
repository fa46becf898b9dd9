// The program's menu item table, its environment and the lookups that the
// command executor, the requests and the toolbar make on it.
#include "model/menu.h"
#include "model/menu_folders.h"
#include "vtbase/text.h"
#include "model/state.h"
#include "model/menu_text.h"
#include "vtbase/file.h"

#include <sys/stat.h>

#include <cstring>

// Keeps the program's menu table and folder settings, both held in the shared model, and answers
// questions about them by command id, by module and number, or by index. Folders are brought to
// forward slashes with one at the end, so that names can be appended directly; an empty folder
// stays empty and is replaced by a default. The settings are filled in on first use if nobody set
// them. Searches run from the front of the table, so the first match wins.
std::string menuFolderWithSlash(std::string folder)
{
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

namespace {

MenuContext& menus()
{
    return Model().menus;
}

std::string defaultToolFolder()
{
    char buf[4096] = {};
    // A result that fills the buffer may have been cut, so it is treated like a failure.
    const int n = vtsysGetModuleFolder(buf, sizeof buf);
    if (n <= 0 || n >= static_cast<int>(sizeof buf))
        return "./";
    return menuFolderWithSlash(buf);
}

std::string defaultExecutableFolder()
{
    char buf[4096] = {};
    const DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf)
        return defaultToolFolder();
    // "C:\App\vt.exe" becomes "C:/App/vt.exe/", loses the added slash, and is cut after the last
    // remaining one to "C:/App/".
    std::string path = menuFolderWithSlash(std::string(buf, n));
    path.pop_back(); // menuFolderWithSlash added one to a file name
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? defaultToolFolder() : path.substr(0, slash + 1);
}

bool fileExists(const std::string& path)
{
    return vtbase::fileExists(path);
}

} // namespace

MenuItemTable& menuItemTable()
{
    return menus().table;
}

void setMenuEnvironment(const MenuEnvironment& env)
{
    menus().env = env;
    menus().env.programFolder = menuFolderWithSlash(env.programFolder);
    menus().env.executableFolder = menuFolderWithSlash(env.executableFolder);
    // Tested after the slash handling, which leaves an empty folder empty.
    if (menus().env.programFolder.empty())
        menus().env.programFolder = defaultToolFolder();
    if (menus().env.executableFolder.empty())
        menus().env.executableFolder = defaultExecutableFolder();
    menus().envSet = true;
}

const MenuEnvironment& menuEnvironment()
{
    // The defaults are worked out once, on the first query; resetMenuEnvironment makes the next
    // query do it again.
    if (!menus().envSet)
        setMenuEnvironment(MenuEnvironment {});
    return menus().env;
}

void resetMenuEnvironment()
{
    menus().env = MenuEnvironment {};
    menus().envSet = false;
    // What is remembered about the image database goes with the environment.
    menuForgetImageDatabase();
}

DWORD menuTypeFlagOfImageType(int imageType)
{
    // Type 7 has no flag and gives 0, just like a type out of range.
    static const DWORD bits[10] = {0x1, 0x2, 0x4, 0x8, 0x100, 0x200, 0x800, 0, 0x2000, 0x4000};
    return imageType >= 0 && imageType < 10 ? bits[imageType] : 0;
}

std::string menuFileBaseName(const std::string& path)
{
    // Both separators count, since names can come in either style; a path ending in one gives an
    // empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string menuFilePath(const std::string& name)
{
    // A name that carries its folder (given on the command line) is the file.
    if (!name.empty() && name[0] == '/')
        return name;
    const std::string& folder = menuEnvironment().programFolder;
    const std::string inResources = folder + "Resources/" + name;
    // The user's copy first: a menu file changed for the user (by the update
    // merge) is kept there, never in the program folder.
    const std::string found = findMenuFile(userMenuFolder(), folder + "Resources/", name);
    if (!found.empty())
        return found;
    if (fileExists(folder + name))
        return folder + name;
    // Nothing was found, but the caller still gets a path: the place in Resources where the file
    // would be.
    return inResources;
}

int findMenuEntryIndex(UINT commandId)
{
    for (size_t i = 0; i < menus().table.entries.size(); ++i)
        if (menus().table.entries[i].commandId == commandId)
            return static_cast<int>(i);
    return -1;
}

// The pointer leads into the table's vector, so it must not be kept across a reload or an added
// entry.
const MenuItemEntry* findMenuEntry(UINT commandId)
{
    const int i = findMenuEntryIndex(commandId);
    return i < 0 ? nullptr : &menus().table.entries[static_cast<size_t>(i)];
}

int FindMenuEntryByCommand(UINT commandId, int* outIndex, int* outKeepLoaded)
{
    // Both results are set before any return, so the caller can read them even when the answer is
    // 0.
    if (outIndex)
        *outIndex = -1;
    if (outKeepLoaded)
        *outKeepLoaded = 0;
    if (commandId == 0 || menus().table.entries.empty())
        return 0;
    const int i = findMenuEntryIndex(commandId);
    if (outIndex)
        *outIndex = i;
    if (i < 0)
        return 0;
    const MenuItemEntry& e = menus().table.entries[static_cast<size_t>(i)];
    if (outKeepLoaded)
        *outKeepLoaded = (e.flags & MIF_KEEP_LOADED) ? 1 : 0;
    // An HTML help entry has no module and still counts. For other kinds an empty module gives 0,
    // although outIndex already holds the position.
    return (e.kind == MEK_HTMLHELP || !e.module.empty()) ? 1 : 0;
}

int FindMenuCommand(const char* module, int number)
{
    if (!module)
        return -1;
    // Bit 15 means "any number", so passing -1 finds the first available entry of the module.
    const bool anyNumber = (number & 0x8000) != 0;
    for (const MenuItemEntry& e : menus().table.entries) {
        if (e.flags & MIF_UNAVAILABLE)
            continue;
        if (vtbase::compareNoCase(e.module.c_str(), module) != 0)
            continue;
        // Only the low 16 bits count, so 5 and 0x10005 match the same entry.
        if (anyNumber || static_cast<uint16_t>(e.number) == static_cast<uint16_t>(number))
            return e.commandId;
    }
    return -1;
}

LONG_PTR menuItemField(int index, int selector, char* buffer, int bufSize)
{
    if (index < 0 || index >= static_cast<int>(menus().table.entries.size()))
        return -1;
    const MenuItemEntry& e = menus().table.entries[static_cast<size_t>(index)];
    const std::string* text = nullptr;
    switch (selector) {
    case MIFS_MODULE:
        text = &e.module;
        break;
    case MIFS_TEXT:
        text = &e.text;
        break;
    case MIFS_LABEL:
        text = &e.label;
        break;
    case MIFS_TARGET:
        text = &e.target;
        break;
    case MIFS_FLAGS:
        return static_cast<LONG_PTR>(e.flags);
    case MIFS_NUMBER:
        // Cut to 16 bits with sign, so 0xFFFF comes back as -1, the same value a bad index or
        // selector gives.
        return static_cast<int16_t>(e.number);
    case MIFS_COLUMN:
        return e.columnIndex;
    case MIFS_KIND:
        return e.kind;
    default:
        return -1;
    }
    if (buffer && bufSize > 0) {
        // The text is cut to fit, but its full length is returned: "mytool.dll" in a buffer of 5
        // leaves "myto" and returns 10. A null buffer just asks for the length.
        const size_t n = std::min(text->size(), static_cast<size_t>(bufSize - 1));
        std::memcpy(buffer, text->data(), n);
        buffer[n] = '\0';
    }
    return static_cast<LONG_PTR>(text->size());
}

std::vector<UINT> autoStartCommands()
{
    std::vector<UINT> ids;
    // One comparison tests both bits: the start flag must be set and the unavailable flag clear.
    for (const MenuItemEntry& e : menus().table.entries)
        if ((e.flags & (MIF_AUTOSTART | MIF_UNAVAILABLE)) == MIF_AUTOSTART)
            ids.push_back(e.commandId);
    return ids;
}
