// The collector's report objects: the data list ("KsDataCollectorData")
// and the statistics ("KsDataCollectorStats"), pictures of the two pages'
// grids.  The report interface (VTRPT32) is reached by module name; while
// it is missing, or refuses, nothing is registered and the registration is
// tried again when the window is next asked for.
#include "window/window.h"

#include "kspfx/export.h"
#include "kspfx/reportobject.h"
#include "kspfx/reportregister.h"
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
    const std::string menus[] = {Text(kTextTableMenu), Text(kTextStatsMenu)};
    const std::string titles[] = {Text(kTextTableTitle), Text(kTextStatsTitle)};
    const pfx::ReportItemText items[] = {
        {kDataItem, menus[0].c_str(), titles[0].c_str(), RPT_KIND_PICTURE},
        {kStatsItem, menus[1].c_str(), titles[1].c_str(), RPT_KIND_PICTURE},
    };
    r.handle = pfx::registerReportObject<RptObjectDesc, RptItem, RptObjHandlerProc, 2>(
        Text(kTextReportObject).c_str(), items, &ReportGeneratorHandler, task.MainWindow());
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
