// The engine is a module of its own: a developer can run the program with
// an engine of their own build (VISTREL_BASIC_ENGINE), and an installed
// program finds the one beside it wherever it was installed.
#include "engine_loader.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vtbas {
namespace {

constexpr const char* kEngineFile = "libvtbeng.so";
constexpr const char* kEngineVariable = "VISTREL_BASIC_ENGINE";

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string thisLibraryFolder()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&engineCandidates), &info) || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The module at path when it answers an entry table of this build.
bool tryLoad(const std::string& path, EngineModule& module)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    using EntryFn = const vtbeng::EngineEntry* (*)();
    auto fn = reinterpret_cast<EntryFn>(dlsym(handle, VTBENG_ENTRY_NAME));
    const vtbeng::EngineEntry* entry = fn ? fn() : nullptr;
    if (!entry || entry->version != vtbeng::kEngineEntryVersion) {
        dlclose(handle);
        return false;
    }
    module.entry = entry;
    module.handle = handle;
    Dl_info info {};
    module.path = dladdr(reinterpret_cast<const void*>(fn), &info) && info.dli_fname ? info.dli_fname : path;
    return true;
}

} // namespace

std::vector<std::string> engineCandidates(const std::string& baseFolder)
{
    std::vector<std::string> places;
    if (const char* own = std::getenv(kEngineVariable); own && *own)
        places.emplace_back(own);
    if (const std::string here = thisLibraryFolder(); !here.empty())
        places.push_back(here + kEngineFile);
    if (!baseFolder.empty())
        places.push_back(withSlash(baseFolder) + kEngineFile);
    places.emplace_back(kEngineFile);
    return places;
}

const EngineModule& engineModule(const std::string& baseFolder)
{
    static EngineModule module;
    if (!module.entry)
        for (const std::string& path : engineCandidates(baseFolder))
            if (tryLoad(path, module))
                break;
    return module;
}

} // namespace vtbas
