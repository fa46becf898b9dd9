// Module loading over dlopen.
//
// Each loaded object (the executable, a library linked at start, a tool
// library loaded by name) gets one module id, keyed by its link map so that
// every way of reaching it (LoadLibrary by name or path, an address inside
// it) yields the same HMODULE.  LoadLibrary counts references; an object
// that the process had before it was loaded here (the executable, linked
// libraries) is resident and is never unloaded through FreeLibrary.
#include "module_internal.h"
#include "tempfile_internal.h"
#include "vtsys/winbase.h"
#include "vtbase/text.h"
#include "vtbase/file.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <cstddef>
#include <ctime>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vtsys::sys;

namespace {

struct Module {
    uint32_t id = 0;
    const void* linkMap = nullptr;
    void* handle = nullptr; // our dlopen reference; null while resident
    std::string path;
    unsigned refs = 0; // LoadLibrary references
};

struct ModuleTable {
    std::recursive_mutex mutex;
    std::map<uint32_t, Module> modules;
    std::string folder; // empty: the executable's folder
    uint32_t nextId = 0x00400000u;

    Module* byLinkMap(const void* lm)
    {
        for (auto& [id, m] : modules)
            if (m.linkMap == lm)
                return &m;
        return nullptr;
    }
    Module* byId(uint32_t id)
    {
        auto it = modules.find(id);
        return it == modules.end() ? nullptr : &it->second;
    }
    Module& add(const void* lm, const std::string& path)
    {
        Module& m = modules[nextId];
        m.id = nextId++;
        m.linkMap = lm;
        m.path = path;
        return m;
    }
};

ModuleTable& table()
{
    static auto* t = new ModuleTable; // modules outlive static destruction
    return *t;
}

std::string executablePath()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string toolFolder()
{
    ModuleTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.folder.empty() ? folderOf(executablePath()) : t.folder;
}

bool isFile(const std::string& path)
{
    return vtbase::fileExists(path);
}

// The names in the folder searched last, kept while the folder is as it
// was (the same folder, changed no later than a while before the names were
// read: a change within the same tick of the file system's clock would not
// show in its time), so that looking for a module that is not there, as the
// status bar does at every window it shows, does not read the whole folder
// each time.
struct FolderNames {
    std::mutex lock;
    std::string folder;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed {};
    bool valid = false;
    std::vector<std::string> names;
};

FolderNames& folderNames()
{
    static auto* names = new FolderNames; // used while static destructors run
    return *names;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The first name in the folder that is `want1` or `want2` without regard to
// case, "" for none.
std::string nameInFolder(const std::string& folder, const std::string& want1, const std::string& want2)
{
    auto matching
        = [&](const std::string& name) { return vtbase::equalNoCase(name, want1) || vtbase::equalNoCase(name, want2); };
    struct stat st { };
    const bool known = stat(folder.c_str(), &st) == 0;
    FolderNames& f = folderNames();
    std::lock_guard guard(f.lock);
    if (known && f.valid && f.folder == folder && f.device == st.st_dev && f.inode == st.st_ino
        && sameTime(f.changed, st.st_mtim)) {
        for (const std::string& name : f.names)
            if (matching(name))
                return name;
        return {};
    }
    f.valid = false;
    f.names.clear();
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (found.empty() && matching(e->d_name))
                found = e->d_name;
            f.names.emplace_back(e->d_name);
        }
        closedir(dir);
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        f.folder = folder;
        f.device = st.st_dev;
        f.inode = st.st_ino;
        f.changed = st.st_mtim;
        f.valid = known && now.tv_sec > st.st_mtim.tv_sec + 1;
    }
    return found;
}

// The shared object for a module stem in a folder: STEM.so or libSTEM.so,
// without regard to case.
std::string findInFolder(const std::string& folder, const std::string& stem)
{
    const std::string want1 = stem + ".so";
    const std::string want2 = "lib" + stem + ".so";
    if (isFile(folder + "/" + want1))
        return folder + "/" + want1;
    if (isFile(folder + "/" + want2))
        return folder + "/" + want2;
    const std::string name = nameInFolder(folder, want1, want2);
    return name.empty() ? std::string() : folder + "/" + name;
}

// The module's stem: its file name without folder, ".dll"/".so" and "lib".
std::string stemOf(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (const size_t slash = name.find_last_of('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (vtbase::endsWithNoCase(name, ".dll"))
        name.resize(name.size() - 4);
    else if (vtbase::endsWithNoCase(name, ".so"))
        name.resize(name.size() - 3);
    return name;
}

std::vector<std::string> candidates(const char* nameIn)
{
    std::string name(nameIn);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::vector<std::string> out;
    if (name.find('/') != std::string::npos) {
        const std::string path = resolvePath(name);
        const bool dll = vtbase::endsWithNoCase(path, ".dll");
        if (!dll && isFile(path))
            out.push_back(path);
        if (std::string so = findInFolder(folderOf(path), stemOf(path)); !so.empty())
            out.push_back(so);
        if (dll && isFile(path))
            out.push_back(path);
        return out;
    }
    if (std::string so = findInFolder(toolFolder(), stemOf(name)); !so.empty())
        out.push_back(so);
    // A system library named the Linux way ("libm.so.6") is left to dlopen's
    // own search.
    if (name.find(".so") != std::string::npos)
        out.push_back(name);
    return out;
}

const void* linkMapOf(void* handle)
{
    struct link_map* lm = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &lm) != 0)
        return nullptr;
    return lm;
}

std::string absolute(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// A resident entry for an object loaded without us: the table's module of
// the object, or one added under the path `pathOf` gives when the object is
// met for the first time (the path is asked only then: finding it takes
// system calls).
template<typename PathOf> Module* residentFor(const void* lm, PathOf pathOf)
{
    ModuleTable& t = table();
    std::lock_guard lock(t.mutex);
    if (Module* m = t.byLinkMap(lm))
        return m;
    return &t.add(lm, pathOf());
}

Module* executable()
{
    void* self = dlopen(nullptr, RTLD_NOW);
    const void* lm = self ? linkMapOf(self) : nullptr;
    return lm ? residentFor(lm, [] { return executablePath(); }) : nullptr;
}

void* symbolIn(const Module& m, const char* name)
{
    if (m.handle)
        return dlsym(m.handle, name);
    // Resident: borrow a reference for the lookup.  The object stays
    // loaded while it is in our table, so the address stays good.
    const bool isExe = m.id == executableModuleId();
    void* h = isExe ? dlopen(nullptr, RTLD_NOW) : dlopen(m.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return nullptr;
    void* sym = dlsym(h, name);
    if (!isExe)
        dlclose(h);
    return sym;
}

// "_Name@24" -> "Name": the decoration of the 32-bit stdcall convention.
std::string undecorate(const char* name)
{
    std::string s(name);
    if (!s.empty() && s[0] == '_')
        s.erase(0, 1);
    if (const size_t at = s.find_last_of('@');
        at != std::string::npos && at + 1 < s.size() && s.find_first_not_of("0123456789", at + 1) == std::string::npos)
        s.resize(at);
    return s;
}

} // namespace

namespace vtsys::sys {

uint32_t moduleIdFromAddress(const void* address)
{
    if (!address)
        return 0;
    struct link_map* lm = nullptr;
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 35)
    // The loader's own table of mapped objects: dladdr would also look
    // through the object's symbols for the nearest one, which every string
    // and resource loaded and every macro command called asks for.
    dl_find_object found {};
    if (_dl_find_object(const_cast<void*>(address), &found) == 0)
        lm = found.dlfo_link_map;
#else
    Dl_info info {};
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&lm), RTLD_DL_LINKMAP))
        lm = nullptr;
#endif
    if (!lm)
        return 0;
    return residentFor(lm, [lm] { return lm->l_name && *lm->l_name ? absolute(lm->l_name) : executablePath(); })->id;
}

uint32_t executableModuleId()
{
    Module* m = executable();
    return m ? m->id : 0;
}

uint32_t moduleOfInstance(HINSTANCE instance)
{
    return instance ? vtHandleId(instance) : executableModuleId();
}

} // namespace vtsys::sys

VT_EXPORT HMODULE LoadLibrary(LPCSTR lpLibFileName)
{
    return LoadLibraryEx(lpLibFileName, nullptr, 0);
}

namespace {

// Why a library that is there did not open, as the system's loader says:
// a function or variable it needs that nothing defines, a library it needs
// that is not there, or (anything else) its start-up that failed.
DWORD openError(const char* why)
{
    const std::string text = why ? why : "";
    if (text.find("undefined symbol") != std::string::npos)
        return ERROR_PROC_NOT_FOUND;
    if (text.find("cannot open shared object file") != std::string::npos)
        return ERROR_MOD_NOT_FOUND;
    return ERROR_DLL_INIT_FAILED;
}

} // namespace

VT_EXPORT HMODULE LoadLibraryEx(LPCSTR lpLibFileName, HANDLE hFile, DWORD)
{
    if (!lpLibFileName || !*lpLibFileName || hFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        DWORD error = ERROR_MOD_NOT_FOUND;
        for (const std::string& path : candidates(lpLibFileName)) {
            // Not under our lock: the library's constructors may call back
            // into this table (to register their string tables).
            void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!h) {
                error = openError(dlerror());
                continue;
            }
            const void* lm = linkMapOf(h);
            ModuleTable& t = table();
            std::lock_guard lock(t.mutex);
            Module* m = t.byLinkMap(lm);
            if (!m)
                m = &t.add(lm, absolute(path));
            if (!m->handle)
                m->handle = h;
            else
                dlclose(h); // already held: keep one reference of ours
            ++m->refs;
            return vtHandleFromId<HMODULE>(m->id);
        }
        SetLastError(error);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return nullptr;
}

VT_EXPORT BOOL FreeLibrary(HMODULE hLibModule)
{
    ModuleTable& t = table();
    void* handle = nullptr;
    std::string path;
    uint32_t id = vtHandleId(hLibModule);
    {
        std::lock_guard lock(t.mutex);
        Module* m = t.byId(id);
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (m->refs == 0 || --m->refs > 0)
            return TRUE; // resident, or still referenced
        handle = m->handle;
        m->handle = nullptr;
        path = m->path;
    }
    if (handle)
        dlclose(handle);
    // Forget the module only when it is really gone: another library may
    // still depend on it, and then its tables stay valid.
    if (void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        return TRUE;
    }
    dropStringTables(id);
    dropResources(id);
    std::lock_guard lock(t.mutex);
    if (Module* m = t.byId(id); m && m->refs == 0 && !m->handle)
        t.modules.erase(id);
    return TRUE;
}

VT_EXPORT FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
        SetLastError(ERROR_PROC_NOT_FOUND); // ordinals: no export tables here
        return nullptr;
    }
    ModuleTable& t = table();
    Module m;
    {
        std::lock_guard lock(t.mutex);
        Module* found = hModule ? t.byId(vtHandleId(hModule)) : executable();
        if (!found) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        m = *found;
    }
    void* sym = symbolIn(m, lpProcName);
    if (!sym) {
        const std::string plain = undecorate(lpProcName);
        if (plain != lpProcName)
            sym = symbolIn(m, plain.c_str());
    }
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

namespace {

// The dynamic linker's count of objects loaded and unloaded so far, and the
// number of modules of our table: while they stay the same, a name not
// found among the loaded objects stays missing.
struct LoadGeneration {
    unsigned long long adds = 0;
    unsigned long long subs = 0;
    size_t modules = 0;
    bool operator==(const LoadGeneration&) const = default;
};

LoadGeneration loadGeneration()
{
    LoadGeneration g;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t size, void* data) -> int {
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs))
                *static_cast<LoadGeneration*>(data) = {info->dlpi_adds, info->dlpi_subs, 0};
            return 1;
        },
        &g);
    return g;
}

// The answers given while the same objects were loaded: the module id of
// a name, 0 for a name not found.
struct NameAnswers {
    std::mutex mutex;
    LoadGeneration generation;
    std::map<std::string, uint32_t> stems;
};

std::string lowered(std::string s)
{
    for (char& c : s)
        c = vtbase::lowerAscii(c);
    return s;
}

NameAnswers& nameAnswers()
{
    static NameAnswers* answers = new NameAnswers; // also asked by destructors at exit
    return *answers;
}

} // namespace

VT_EXPORT HMODULE GetModuleHandle(LPCSTR lpModuleName)
{
    if (!lpModuleName) {
        Module* m = executable();
        return m ? vtHandleFromId<HMODULE>(m->id) : nullptr;
    }
    const std::string stem = stemOf(lpModuleName);
    auto matches = [&](const std::string& path) {
        const std::string s = stemOf(path);
        return vtbase::equalNoCase(s, stem)
            || (s.size() > 3 && vtbase::equalNoCase(s.substr(0, 3), "lib") && vtbase::equalNoCase(s.substr(3), stem));
    };
    // While the same objects are loaded, a name has the answer it had.
    LoadGeneration generation = loadGeneration();
    {
        ModuleTable& t = table();
        std::lock_guard lock(t.mutex);
        generation.modules = t.modules.size();
        {
            std::lock_guard answersLock(nameAnswers().mutex);
            NameAnswers& answers = nameAnswers();
            if (answers.generation != generation) {
                answers.generation = generation;
                answers.stems.clear();
            } else if (const auto known = answers.stems.find(lowered(stem)); known != answers.stems.end()) {
                if (known->second != 0 && t.byId(known->second))
                    return vtHandleFromId<HMODULE>(known->second);
                if (known->second == 0) {
                    SetLastError(ERROR_MOD_NOT_FOUND);
                    return nullptr;
                }
            }
        }
        for (auto& [id, m] : t.modules)
            if (matches(m.path)) {
                std::lock_guard answersLock(nameAnswers().mutex);
                if (nameAnswers().generation == generation)
                    nameAnswers().stems[lowered(stem)] = id;
                return vtHandleFromId<HMODULE>(id);
            }
    }
    // Loaded without us (a linked library): look through the process.
    struct Search {
        decltype(matches)* match;
        std::string path;
    } search {&matches, {}};
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && *info->dlpi_name && (*s->match)(info->dlpi_name)) {
                s->path = info->dlpi_name;
                return 1;
            }
            return 0;
        },
        &search);
    if (!search.path.empty()) {
        if (void* h = dlopen(search.path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            const void* lm = linkMapOf(h);
            Module* m = residentFor(lm, [&search] { return absolute(search.path); });
            dlclose(h);
            return vtHandleFromId<HMODULE>(m->id);
        }
    }
    {
        std::lock_guard lock(nameAnswers().mutex);
        if (nameAnswers().generation == generation)
            nameAnswers().stems[lowered(stem)] = 0;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

VT_EXPORT DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    std::string path;
    if (!hModule) {
        path = executablePath();
    } else {
        ModuleTable& t = table();
        std::lock_guard lock(t.mutex);
        Module* m = t.byId(vtHandleId(hModule));
        if (!m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = m->path;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() + 1 > nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

VT_EXPORT HMODULE vtsysModuleFromAddress(const void* address)
{
    return vtHandleFromId<HMODULE>(moduleIdFromAddress(address));
}

VT_EXPORT void vtsysSetModuleFolder(const char* folder)
{
    ModuleTable& t = table();
    std::lock_guard lock(t.mutex);
    t.folder = folder ? resolvePath(folder) : std::string();
    while (t.folder.size() > 1 && t.folder.back() == '/')
        t.folder.pop_back();
}

VT_EXPORT int vtsysGetModuleFolder(char* out, int outSize)
{
    const std::string folder = toolFolder();
    if (!out || outSize < 0 || static_cast<size_t>(outSize) < folder.size() + 1)
        return static_cast<int>(folder.size() + 1);
    std::memcpy(out, folder.c_str(), folder.size() + 1);
    return static_cast<int>(folder.size());
}
