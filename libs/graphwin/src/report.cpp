// The report object of a graph window tool.
#include "graphwin/report.h"

#include "kspfx/host.h"

#include <vtsys/winbase.h>

#include <algorithm>
#include <cstring>

namespace graphwin {

namespace {

void copyText(char* to, size_t size, const char* text)
{
    const size_t n = std::min(size - 1, std::strlen(text));
    std::memcpy(to, text, n);
    to[n] = '\0';
}

} // namespace

void PictureReport::registerItem(
    HWND mainWindow, const char* name, const char* menuText, const char* title, RptObjHandlerProc handler)
{
    if (m_handle > 0)
        return;
    auto registerObject = reinterpret_cast<decltype(&RegisterRptObject)>(pfx::EntryOf("VTRPT32", "RegisterRptObject"));
    auto registerHandler
        = reinterpret_cast<decltype(&RegisterRptObjectHandler)>(pfx::EntryOf("VTRPT32", "RegisterRptObjectHandler"));
    if (!registerObject || !registerHandler)
        return;
    RptObjectDesc desc {};
    desc.itemCount = 1;
    copyText(desc.items[0].name, sizeof desc.items[0].name, name);
    copyText(desc.items[0].menuText, sizeof desc.items[0].menuText, menuText);
    copyText(desc.items[0].description, sizeof desc.items[0].description, title);
    desc.items[0].kind = RPT_KIND_PICTURE;
    const LONG object = registerObject(&desc);
    // A negative answer is the interface's refusal, not a handle: the
    // object is not registered and the next start tries again.
    if (object <= 0)
        return;
    m_handle = object;
    registerHandler(object, handler, mainWindow, 0, 0);
}

void PictureReport::unregister()
{
    if (m_handle > 0)
        if (auto drop
            = reinterpret_cast<decltype(&UnregisterRptObject)>(pfx::EntryOf("VTRPT32", "UnregisterRptObject", false)))
            drop(m_handle);
}

HGLOBAL ReportText(const char* text)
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

} // namespace graphwin
