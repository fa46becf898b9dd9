// The report interface's registry of report objects and application
// windows, kept in this process.
#include "vtrpt32.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

static_assert(sizeof(RptItem) == 264, "report item layout");

namespace {

struct ReportObject {
    std::string name;
    std::vector<RptItem> items;
    RptHandlerProc handler = nullptr;
    LONG_PTR userData = 0;
};

struct Registry {
    std::map<LONG, ReportObject> objects;
    LONG nextHandle = 1;
    std::vector<HWND> apps;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::string fixedText(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

// An item must have a name and a kind the generator knows.
bool itemValid(const RptItem& item)
{
    return item.name[0] != '\0' && (item.kind == RPT_KIND_PICTURE || item.kind == RPT_KIND_TABLE);
}

} // namespace

VT_EXPORT LONG RegisterRptObject(const RptObjectDesc* descriptor)
{
    if (!descriptor || descriptor->itemCount <= 0)
        return RPT_BAD_DESCRIPTOR;
    try {
        ReportObject object;
        object.items.assign(descriptor->items, descriptor->items + descriptor->itemCount);
        if (!std::all_of(object.items.begin(), object.items.end(), itemValid))
            return RPT_BAD_DESCRIPTOR;
        object.name = fixedText(descriptor->objectName, sizeof descriptor->objectName);
        if (object.name.empty())
            object.name = fixedText(object.items[0].name, sizeof object.items[0].name);
        Registry& r = registry();
        if (r.nextHandle <= 0)
            return RPT_NO_MEMORY;
        const LONG handle = r.nextHandle++;
        r.objects.emplace(handle, std::move(object));
        return handle;
    } catch (const std::bad_alloc&) {
        return RPT_NO_MEMORY;
    }
}

VT_EXPORT LONG RegisterRptObjectHandler(LONG object, RptHandlerProc handler, LONG_PTR userData, LONG, LONG)
{
    auto& objects = registry().objects;
    const auto it = objects.find(object);
    if (it == objects.end())
        return RPT_NOT_REGISTERED;
    it->second.handler = handler;
    it->second.userData = handler ? userData : 0;
    return 0;
}

VT_EXPORT LONG UnregisterRptObject(LONG object)
{
    return registry().objects.erase(object) ? 0 : RPT_NOT_REGISTERED;
}

VT_EXPORT LONG RptRegisterApp(HWND mainWindow)
{
    if (!mainWindow)
        return 0;
    auto& apps = registry().apps;
    if (std::find(apps.begin(), apps.end(), mainWindow) == apps.end())
        apps.push_back(mainWindow);
    return 1;
}

VT_EXPORT LONG RptUnregisterApp(HWND mainWindow)
{
    auto& apps = registry().apps;
    const auto it = std::find(apps.begin(), apps.end(), mainWindow);
    if (it == apps.end())
        return 0;
    apps.erase(it);
    return 1;
}

VT_EXPORT LONG RptShow(void)
{
    return RPT_NOT_AVAILABLE;
}

VT_EXPORT HGLOBAL RptQueryObject(LONG object, const RptRequest* request)
{
    const auto& objects = registry().objects;
    const auto it = objects.find(object);
    if (it == objects.end() || !it->second.handler || !request)
        return nullptr;
    return it->second.handler(request, it->second.userData);
}

VT_EXPORT LONG RptObjectCount(void)
{
    return static_cast<LONG>(registry().objects.size());
}

VT_EXPORT LONG RptAppCount(void)
{
    return static_cast<LONG>(registry().apps.size());
}
