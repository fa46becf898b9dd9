// String tables per module.  A library registers its table at load time
// with an address of its own; LoadString finds it by the module handle.
#include "module_internal.h"
#include "vtsys/winbase.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

// Each module's strings by id; the texts live in the module.
using Tables = vtsys::sys::ModuleTables<std::map<UINT, const char*>>;

} // namespace

namespace vtsys::sys {
void dropStringTables(uint32_t moduleId)
{
    Tables::instance().drop(moduleId);
}
} // namespace vtsys::sys

VT_EXPORT void vtsysRegisterStringTable(const void* anyAddressInModule, const VtStringEntry* entries, size_t count)
{
    if (!entries || count == 0)
        return;
    const uint32_t module = vtsys::sys::moduleIdFromAddress(anyAddressInModule);
    if (!module)
        return;
    try {
        Tables& t = Tables::instance();
        std::lock_guard lock(t.mutex);
        auto& table = t.byModule[module];
        for (size_t i = 0; i < count; ++i)
            if (entries[i].text)
                table[entries[i].id] = entries[i].text;
    } catch (...) {
        // Out of memory: the strings stay missing, which LoadString reports.
    }
}

VT_EXPORT int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    lpBuffer[0] = '\0';
    const uint32_t module = vtsys::sys::moduleOfInstance(hInstance);
    Tables& t = Tables::instance();
    std::lock_guard lock(t.mutex);
    auto m = t.byModule.find(module);
    if (m == t.byModule.end()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    auto s = m->second.find(uID);
    if (s == m->second.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    size_t n = std::strlen(s->second);
    if (n > static_cast<size_t>(cchBufferMax - 1)) {
        n = static_cast<size_t>(cchBufferMax - 1);
        // Cut before a UTF-8 continuation byte, never inside a character.
        while (n > 0 && (static_cast<unsigned char>(s->second[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(lpBuffer, s->second, n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}
