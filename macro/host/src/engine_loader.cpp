// The engine runs every macro with the program's rights, so it is taken
// from one place only: the folder this library was installed in.  A file
// of the same name found anywhere else (the working folder, a folder the
// system's search would try, a folder named in the environment) is never
// loaded.
#include "engine_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace vtbas {
namespace {

constexpr const char* kEngineFile = "libvtbeng.so";

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string installFolder()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&installFolder), &info) || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

EngineModule loadEngineFrom(const std::string& folder)
{
    EngineModule module;
    // An absolute path: dlopen searches nothing for a name with a slash.
    if (folder.empty() || folder[0] != '/') {
        module.error = "The program folder of the macro host is not known.";
        return module;
    }
    module.path = withSlash(folder) + kEngineFile;
    struct stat st { };
    if (stat(module.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        module.error = "The BASIC engine " + module.path + " is missing.";
        return module;
    }
    void* handle = dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        module.error = "The BASIC engine " + module.path + " cannot be loaded: " + (why ? why : "unknown error");
        return module;
    }
    using EntryFn = const vtbeng::EngineEntry* (*)();
    auto fn = reinterpret_cast<EntryFn>(dlsym(handle, VTBENG_ENTRY_NAME));
    const vtbeng::EngineEntry* entry = fn ? fn() : nullptr;
    if (!entry || entry->version != vtbeng::kEngineEntryVersion) {
        dlclose(handle);
        module.error = "The file " + module.path + " is not a BASIC engine of this program version.";
        return module;
    }
    module.entry = entry;
    module.handle = handle;
    return module;
}

const EngineModule& engineModule()
{
    static const EngineModule module = loadEngineFrom(installFolder());
    return module;
}

} // namespace vtbas
