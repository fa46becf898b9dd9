// The collector's report objects: the data list ("KsDataCollectorData")
// and the statistics ("KsDataCollectorStats"), pictures of the two pages'
// grids.  The report interface (VTRPT32) is reached by module name; while
// it is missing, or refuses, nothing is registered and the registration is
// tried again when the window is next asked for.
#include "window/window.h"

#include "kspfx/export.h"
#include "kspfx/reportobject.h"
#include "ksgrid_grid.h"
#include "vtutil/files.h"
#include "vtrpt32.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

VT_EXPORT HGLOBAL WINAPI ReportGeneratorHandler(const RptObjRequest* request, HWND owner);

namespace vtdata {

namespace {

constexpr const char* kDataItem = "KsDataCollectorData";
constexpr const char* kStatsItem = "KsDataCollectorStats";
constexpr int kItemCount = 2;

struct ReportDescriptor {
    LONG itemCount;
    char objectName[80];
    RptItem items[kItemCount];
};
static_assert(offsetof(ReportDescriptor, items) == offsetof(RptObjectDesc, items), "report descriptor layout");

// Once registered the object stays until the library goes; its handler,
// an entry of this library, leaves with it.
pfx::ReportObject& registered()
{
    static pfx::ReportObject r;
    return r;
}

// The page whose grid an item shows, -1 for another name (case counts).
int pageOfItem(const char* name)
{
    if (!name)
        return -1;
    if (std::strcmp(name, kDataItem) == 0)
        return kPageDataList;
    if (std::strcmp(name, kStatsItem) == 0)
        return kPageStatistics;
    return -1;
}

} // namespace

void RegisterReportObjects(CollectorTask& task)
{
    // The descriptor never changes: an object once registered stays as it is.
    pfx::ReportObject& r = registered();
    if (r.handle > 0)
        return;
    auto registerFn
        = reinterpret_cast<decltype(&RegisterRptObject)>(pfx::EntryOf("VTRPT32", "RegisterRptObject", true));
    auto handlerFn = reinterpret_cast<decltype(&RegisterRptObjectHandler)>(
        pfx::EntryOf("VTRPT32", "RegisterRptObjectHandler", true));
    if (!registerFn || !handlerFn)
        return;
    ReportDescriptor d {};
    d.itemCount = kItemCount;
    pfx::copyField(d.objectName, sizeof d.objectName, Text(kTextReportObject));
    const struct {
        const char* name;
        UINT menu;
        UINT title;
    } items[kItemCount] = {{kDataItem, kTextTableMenu, kTextTableTitle}, {kStatsItem, kTextStatsMenu, kTextStatsTitle}};
    for (int i = 0; i < kItemCount; ++i) {
        pfx::copyField(d.items[i].name, sizeof d.items[i].name, items[i].name);
        pfx::copyField(d.items[i].menuText, sizeof d.items[i].menuText, Text(items[i].menu));
        pfx::copyField(d.items[i].description, sizeof d.items[i].description, Text(items[i].title));
        d.items[i].kind = RPT_KIND_PICTURE;
    }
    // A negative answer is a refusal (no descriptor, no service, no memory),
    // not a handle.
    const LONG object = registerFn(reinterpret_cast<const RptObjectDesc*>(&d));
    if (object <= 0)
        return;
    if (handlerFn(object, &ReportGeneratorHandler, task.MainWindow(), 0, 0) != 0) {
        if (auto drop
            = reinterpret_cast<decltype(&UnregisterRptObject)>(pfx::EntryOf("VTRPT32", "UnregisterRptObject", false)))
            drop(object);
        return;
    }
    r.handle = object;
}

namespace {

// The answer to one request of the report interface.  Until the pages have
// their grids, neither item is available and no picture is made; the text
// of an item is its name.
HGLOBAL AnswerReport(const RptObjRequest& request)
{
    CollectorTask* task = tool().task(false);
    CollectorWindow* window = task ? WindowOf(*task, false) : nullptr;
    if (!window)
        return nullptr;
    const char* name = request.requestedName ? request.requestedName : request.itemName;
    const int index = pageOfItem(name);
    const CollectorPage* page = window->page(index);
    HWND grid = page ? page->grid() : nullptr;
    if (request.request == RPTREQ_AVAILABLE)
        return grid ? reinterpret_cast<HGLOBAL>(static_cast<intptr_t>(1)) : nullptr;
    if (request.format == CF_TEXT)
        return name ? pfx::ReportTextBlock(name) : nullptr;
    return grid ? GridToHandle(grid, GRID_PICTURE) : nullptr;
}

} // namespace

} // namespace vtdata

PFX_EXPORT(HGLOBAL, ReportGeneratorHandler, (const RptObjRequest* request, [[maybe_unused]] HWND owner),
    (request, owner), nullptr)
{
    return request ? vtdata::AnswerReport(*request) : nullptr;
}
