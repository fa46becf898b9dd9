// The report objects of the tool: its graphs and tables in reports.  The
// report interface (VTRPT32) is reached by module name; without it nothing
// is registered and the registration is tried again at the next start.
#include "blob.h"
#include "kspfx/export.h"
#include "kspfx/reportobject.h"
#include "collector.h"
#include "histogram.h"

#include "ksgrid_grid.h"
#include "vtutil/files.h"

#include <vtbase/text.h>
#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace blob {

namespace {

const VtStringEntry kStrings[] = {
    {20071, "カウント／サイズ(&C)"},
    {20072, "計測値ヒストグラム(&H)"},
    {20073, "計測値のヒストグラム"},
    {20074, "散布図(&S)"},
    {20075, "2つの計測値の散布図"},
    {20081, "統計表(&T)"},
    {20082, "計測値の統計表"},
    {20083, "クラス表(&L)"},
    {20084, "クラスの表"},
    {20085, "個体密度表(&P)"},
    {20086, "サイトごとの個体密度"},
    {20187, "クラスタデータ(&U)"},
    {20188, "クラスタ推定の結果"},
    {20203, "レンジ別統計(&R)"},
    {20204, "レンジ別の統計表"},
};
const StringTable g_strings(kStrings);

constexpr int kHistogramGraph = 1701;
constexpr int kScatterGraph = 1805;
constexpr int kTableGrid = 1068;

enum class ItemKind { None, Histogram, Scatter, Table };

struct ItemSpec {
    const char* name;
    UINT menuText;
    UINT description;
};

const ItemSpec kItems[kReportItems] = {
    {"BlbDistr", 20072, 20073},
    {"BlbScatter", 20074, 20075},
    {"BlbStats Table", 20081, 20082},
    {"BlbClasses Table", 20083, 20084},
    {"BlbPopDens Table", 20085, 20086},
    {"BlbCluster Table", 20187, 20188},
    {"BlbRanges Table", 20203, 20204},
};

// The item a request names and the window that must be open for it.
struct Item {
    ItemKind kind = ItemKind::None;
    HWND window = nullptr;
    std::string name;
};

Item itemOf(const RptObjRequest& request)
{
    Item item;
    item.name = request.requestedName ? request.requestedName : "";
    const Tool& t = tool();
    // Graph items carry the names of their measurements after the item
    // name; tables are named exactly.
    if (item.name.find("BlbDistr") != std::string::npos) {
        item.kind = ItemKind::Histogram;
        item.window = t.histogram;
    } else if (item.name.find("BlbScatter") != std::string::npos) {
        item.kind = ItemKind::Scatter;
        item.window = t.scattergram;
    } else {
        const HWND tables[] = {t.statistics, t.classesTable, t.popDensity, t.cluster, t.rangeStatistics};
        for (int i = 2; i < kReportItems; ++i)
            if (vtbase::equalNoCase(item.name, kItems[i].name)) {
                item.kind = ItemKind::Table;
                item.window = tables[i - 2];
            }
    }
    if (item.window && !IsWindow(item.window))
        item.window = nullptr;
    return item;
}

// A movable, shareable block of the text and its zero.
HGLOBAL textBlock(const std::string& text)
{
    return KsTextBlock(text.data(), static_cast<DWORD>(text.size()), GMEM_MOVEABLE | GMEM_SHARE, 1);
}

// The picture of a graph item: the graph prepared for the item's
// measurements, rendered at the graph area's client size, and the graph
// window's own choice put back.
HGLOBAL renderGraphReportItem(ItemKind kind, const std::string& name, HWND graphArea)
{
    HGRGRAPH (*prepare)(const char*) = kind == ItemKind::Histogram ? &HistogramReportItem : &ScatterReportItem;
    HGRGRAPH graph = prepare(name.c_str());
    if (!graph)
        return nullptr;
    HGLOBAL picture = nullptr;
    RECT client {};
    if (graphArea && GetClientRect(graphArea, &client))
        picture = GrGraphToHandle(graph, graphArea, &client);
    prepare(nullptr);
    return picture;
}

// The registered object, 0 before.
LONG& registeredObject()
{
    struct Registered {
        LONG object = 0;
    };
    return tool().reportPart.as<Registered>().object;
}

// Once registered, the object stays registered until the library goes: its
// handler then leaves with it.  Made after the registration, so that it
// goes before whatever the interface made for it.
struct Unregister {
    ~Unregister()
    {
        if (auto drop = reinterpret_cast<UnregisterRptObjectFn>(optionalEntry("VTRPT32", "UnregisterRptObject", false)))
            drop(registeredObject());
    }
};

} // namespace

bool RegisterReportObjects()
{
    if (registeredObject() > 0)
        return true;
    auto registerObject = reinterpret_cast<RegisterRptObjectFn>(optionalEntry("VTRPT32", "RegisterRptObject"));
    auto registerHandler
        = reinterpret_cast<RegisterRptObjectHandlerFn>(optionalEntry("VTRPT32", "RegisterRptObjectHandler"));
    if (!registerObject || !registerHandler)
        return false;
    ReportObjectDesc desc {};
    desc.itemCount = kReportItems;
    pfx::copyField(desc.title, sizeof desc.title, text(20071));
    for (int i = 0; i < kReportItems; ++i) {
        RptItem& item = desc.items[i];
        pfx::copyField(item.name, sizeof item.name, kItems[i].name);
        pfx::copyField(item.menuText, sizeof item.menuText, text(kItems[i].menuText));
        pfx::copyField(item.description, sizeof item.description, text(kItems[i].description));
        item.kind = 1;
    }
    const LONG object = registerObject(reinterpret_cast<const RptObjectDesc*>(&desc));
    if (object <= 0)
        return false;
    registeredObject() = object;
    static const Unregister unregister;
    registerHandler(object, &BlobObjHandler, tool().app, 0, 0);
    return true;
}

} // namespace blob

using namespace blob;

PFX_EXPORT(
    HGLOBAL, BlobObjHandler, (const RptObjRequest* request, [[maybe_unused]] HWND owner), (request, owner), nullptr)
{
    if (!request)
        return nullptr;
    const CORIMG image = activeImage();
    const CountState* record = image >= 0 ? recordOf(image) : nullptr;
    if (!record)
        return nullptr;
    const Item item = itemOf(*request);
    if (item.kind == ItemKind::None)
        return nullptr;
    if (request->request == RPTREQ_AVAILABLE)
        return item.window ? reinterpret_cast<HGLOBAL>(static_cast<intptr_t>(1)) : nullptr;
    if (request->format == CF_TEXT) {
        if (item.kind == ItemKind::Table)
            return textBlock(item.name);
        return item.kind == ItemKind::Histogram ? HistogramItemName() : ScatterItemName();
    }
    if (!item.window)
        return nullptr;
    HGLOBAL answer = nullptr;
    if (item.kind == ItemKind::Table) {
        if (HWND grid = GetDlgItem(item.window, kTableGrid))
            answer = GridToHandle(grid, GRID_PICTURE);
    } else {
        const int control = item.kind == ItemKind::Histogram ? kHistogramGraph : kScatterGraph;
        answer = renderGraphReportItem(item.kind, item.name, GetDlgItem(item.window, control));
    }
    if (HWND active = activeWindow())
        BringWindowToTop(active);
    return answer;
}
