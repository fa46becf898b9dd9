// Menu templates, toolbar resources and bitmaps registered by modules, and
// the menus built from the templates.
#include "vtsys/resources.h"

#include "module_internal.h"
#include "vtbase/bytes.h"
#include "vtbase/text.h"
#include "vtsys/winbase.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Toolbar {
    VtToolbarResource record {};
    std::vector<UINT> commands;
};

struct ModuleResources {
    std::map<UINT, std::vector<uint8_t>> menus;
    std::map<UINT, std::vector<uint8_t>> bitmaps;
    std::map<UINT, Toolbar> toolbars;
};

using Registry = vtsys::sys::ModuleTables<ModuleResources>;

Registry& registry()
{
    return Registry::instance();
}

// The number a name gives: MAKEINTRESOURCE(id) or "#id"; 0 for any other.
UINT resourceNumber(LPCSTR name)
{
    if (!name)
        return 0;
    if (IS_INTRESOURCE(name))
        return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] != '#' || name[1] < '0' || name[1] > '9')
        return 0;
    char* end = nullptr;
    const unsigned long n = std::strtoul(name + 1, &end, 10);
    return (*end == '\0' && n <= 0xFFFF) ? static_cast<UINT>(n) : 0;
}

bool storeBytes(const void* address, UINT id, const void* bytes, size_t size, bool bitmap)
{
    if (!bytes || size == 0 || id == 0 || id > 0xFFFF)
        return false;
    const uint32_t module = vtsys::sys::moduleIdFromAddress(address);
    if (!module)
        return false;
    try {
        const auto* b = static_cast<const uint8_t*>(bytes);
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        ModuleResources& m = r.byModule[module];
        (bitmap ? m.bitmaps : m.menus)[id].assign(b, b + size);
        return true;
    } catch (...) {
        return false;
    }
}

// The caller holds the registry's lock.
const std::vector<uint8_t>* findLocked(HINSTANCE instance, LPCSTR name, bool bitmap)
{
    const UINT id = resourceNumber(name);
    Registry& r = registry();
    auto m = r.byModule.find(vtsys::sys::moduleOfInstance(instance));
    if (id == 0 || m == r.byModule.end())
        return nullptr;
    const auto& table = bitmap ? m->second.bitmaps : m->second.menus;
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

const void* findBytes(HINSTANCE instance, LPCSTR name, size_t* size, bool bitmap)
{
    std::lock_guard lock(registry().mutex);
    const std::vector<uint8_t>* bytes = findLocked(instance, name, bitmap);
    if (!bytes)
        return nullptr;
    if (size)
        *size = bytes->size();
    return bytes->data();
}

// Reads one level of a template into `menu`, up to and with its item that
// carries the end bit.  False when the bytes end first, a level nests
// deeper than any menu a user could open, or a menu call fails.
constexpr int kMaxDepth = 32;

bool readLevel(const uint8_t* data, size_t size, size_t& at, HMENU menu, int depth)
{
    if (depth > kMaxDepth)
        return false;
    for (;;) {
        if (at + 2 > size)
            return false;
        const UINT flags = vtbase::getLE16(data + at);
        at += 2;
        UINT command = 0;
        if (!(flags & MF_POPUP)) {
            if (at + 2 > size)
                return false;
            command = vtbase::getLE16(data + at);
            at += 2;
        }
        const size_t textStart = at;
        while (at + 2 <= size && vtbase::getLE16(data + at) != 0)
            at += 2;
        if (at + 2 > size)
            return false;
        std::string text;
        vtbase::appendUtf8FromUtf16(
            text, (at - textStart) / 2, [&](size_t i) { return vtbase::getLE16(data + textStart + 2 * i); });
        at += 2;
        const UINT passed = flags & ~(MF_END | MF_POPUP);
        if (flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (!sub)
                return false;
            if (!readLevel(data, size, at, sub, depth + 1)
                || !AppendMenu(menu, passed | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str())) {
                DestroyMenu(sub);
                return false;
            }
        } else {
            // An item without text and command is a separator.
            const UINT kind = (command == 0 && text.empty()) ? MF_SEPARATOR : MF_STRING;
            if (!AppendMenu(menu, passed | kind, command, text.c_str()))
                return false;
        }
        if (flags & MF_END)
            return true;
    }
}

} // namespace

namespace vtsys::sys {
void dropResources(uint32_t moduleId)
{
    registry().drop(moduleId);
}
} // namespace vtsys::sys

VT_EXPORT BOOL vtsysRegisterMenuTemplate(const void* anyAddressInModule, UINT id, const void* bytes, size_t size)
{
    return storeBytes(anyAddressInModule, id, bytes, size, false) ? TRUE : FALSE;
}

VT_EXPORT BOOL vtsysRegisterBitmapResource(const void* anyAddressInModule, UINT id, const void* bytes, size_t size)
{
    return storeBytes(anyAddressInModule, id, bytes, size, true) ? TRUE : FALSE;
}

VT_EXPORT BOOL vtsysRegisterToolbarResource(const void* anyAddressInModule, UINT id, const VtToolbarResource* toolbar)
{
    if (!toolbar || id == 0 || id > 0xFFFF || toolbar->width <= 0 || toolbar->height <= 0 || toolbar->width > 1024
        || toolbar->height > 1024 || (toolbar->count && !toolbar->commands) || toolbar->count > 65536)
        return FALSE;
    const uint32_t module = vtsys::sys::moduleIdFromAddress(anyAddressInModule);
    if (!module)
        return FALSE;
    try {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        Toolbar& t = r.byModule[module].toolbars[id];
        t.commands.assign(toolbar->commands, toolbar->commands + toolbar->count);
        t.record = {toolbar->width, toolbar->height, t.commands.data(), t.commands.size()};
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

VT_EXPORT const void* vtsysFindMenuTemplate(HINSTANCE instance, LPCSTR name, size_t* size)
{
    return findBytes(instance, name, size, false);
}

VT_EXPORT const void* vtsysFindBitmapResource(HINSTANCE instance, LPCSTR name, size_t* size)
{
    return findBytes(instance, name, size, true);
}

VT_EXPORT const VtToolbarResource* vtsysFindToolbarResource(HINSTANCE instance, LPCSTR name)
{
    const UINT id = resourceNumber(name);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto m = r.byModule.find(vtsys::sys::moduleOfInstance(instance));
    if (id == 0 || m == r.byModule.end())
        return nullptr;
    auto it = m->second.toolbars.find(id);
    return it == m->second.toolbars.end() ? nullptr : &it->second.record;
}

VT_EXPORT HMENU vtsysLoadMenuTemplate(const void* bytes, size_t size)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    if (!data || size < 4) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    size_t at = 4 + vtbase::getLE16(data + 2);
    if (at > size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    if (!menu)
        return nullptr;
    // A template with no items at all is an empty menu.
    if (at < size && !readLevel(data, size, at, menu, 0)) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

VT_EXPORT HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    // The bytes are copied: a registration on another thread may replace them.
    std::vector<uint8_t> copy;
    {
        std::lock_guard lock(registry().mutex);
        const std::vector<uint8_t>* bytes = findLocked(instance, name, false);
        if (!bytes) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        copy = *bytes;
    }
    return vtsysLoadMenuTemplate(copy.data(), copy.size());
}

VT_EXPORT HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    return static_cast<HBITMAP>(LoadImage(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}
