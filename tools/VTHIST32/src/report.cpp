// The report object "Histo Chart": the histogram of the active image in
// reports.  The report interface (VTRPT32) is reached by module
// name; only a positive handle means the object is registered, so that a
// registration the interface refused (or could not take) is tried again at
// the tool's next start.
#include "kspfx/host.h"
#include "hist.h"

#include "kspfx/export.h"
#include "vtrpt32.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>
#include <string>

VT_EXPORT HGLOBAL WINAPI HistoObjHandler(const RptObjRequest* request, HWND owner);

namespace vthist {

namespace {

constexpr const char* kItemName = "Histo Chart";
constexpr const char* kMenuText = "ヒストグラム(&H)";
constexpr const char* kTitle = "ヒストグラム";

void copyText(char* to, size_t size, const char* text)
{
    const size_t n = std::min(size - 1, std::strlen(text));
    std::memcpy(to, text, n);
    to[n] = '\0';
}

HGLOBAL textBlock(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, size);
    if (!block)
        return nullptr;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, text, size);
        GlobalUnlock(block);
        return block;
    }
    GlobalFree(block);
    return nullptr;
}

} // namespace

HistoTool::~HistoTool()
{
    dropTask();
    if (m_report > 0)
        if (auto drop
            = reinterpret_cast<decltype(&UnregisterRptObject)>(pfx::EntryOf("VTRPT32", "UnregisterRptObject", false)))
            drop(m_report);
}

void HistoTool::registerReport()
{
    if (m_report > 0)
        return;
    auto registerObject = reinterpret_cast<decltype(&RegisterRptObject)>(pfx::EntryOf("VTRPT32", "RegisterRptObject"));
    auto registerHandler
        = reinterpret_cast<decltype(&RegisterRptObjectHandler)>(pfx::EntryOf("VTRPT32", "RegisterRptObjectHandler"));
    if (!registerObject || !registerHandler)
        return;
    RptObjectDesc desc {};
    desc.itemCount = 1;
    copyText(desc.items[0].name, sizeof desc.items[0].name, kItemName);
    copyText(desc.items[0].menuText, sizeof desc.items[0].menuText, kMenuText);
    copyText(desc.items[0].description, sizeof desc.items[0].description, kTitle);
    desc.items[0].kind = RPT_KIND_PICTURE;
    const LONG object = registerObject(&desc);
    // A negative answer is the interface's refusal, not a handle: the
    // object is not registered and the next start tries again.
    if (object <= 0)
        return;
    m_report = object;
    registerHandler(object, &HistoObjHandler, MainWindow(), 0, 0);
}

} // namespace vthist

using namespace vthist;

// Availability, the item's text and the graph's picture for the active
// image's histogram (its graph made when a histogram without a window has
// none yet); nothing without a histogram of the active image.
PFX_EXPORT(
    HGLOBAL, HistoObjHandler, (const RptObjRequest* request, [[maybe_unused]] HWND owner), (request, owner), nullptr)
{
    if (!request)
        return nullptr;
    HistoTask* task = tool().task(false);
    HistoWindow* record = task ? task->forWindow(nullptr) : nullptr;
    if (!record)
        return nullptr;
    if (request->request == RPTREQ_AVAILABLE)
        return reinterpret_cast<HGLOBAL>(static_cast<intptr_t>(1));
    if (request->format == CF_TEXT)
        return textBlock(kItemName);
    // The picture is drawn from the window's graph; the window that was
    // active before is brought back to the top afterwards.
    HWND active = GetActiveWindow();
    if (!HasHistoGraph(*record) && !CreateHistoGraph(*record))
        return nullptr;
    HGLOBAL picture = HistoGraphPicture(*record);
    if (active)
        SetWindowPos(active, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return picture;
}
