// The report object of a graph window tool.
#include "graphwin/report.h"

#include "kspfx/fieldtext.h"
#include "kspfx/host.h"
#include "vtutil/files.h"

#include <vtsys/winbase.h>

#include <cstring>

namespace graphwin {

void PictureReport::registerItem(
    HWND mainWindow, const char* name, const char* menuText, const char* title, RptObjHandlerProc handler)
{
    if (m_object.handle > 0)
        return;
    auto registerObject = reinterpret_cast<decltype(&RegisterRptObject)>(pfx::EntryOf("VTRPT32", "RegisterRptObject"));
    auto registerHandler
        = reinterpret_cast<decltype(&RegisterRptObjectHandler)>(pfx::EntryOf("VTRPT32", "RegisterRptObjectHandler"));
    if (!registerObject || !registerHandler)
        return;
    RptObjectDesc desc {};
    desc.itemCount = 1;
    pfx::copyField(desc.items[0].name, sizeof desc.items[0].name, name);
    pfx::copyField(desc.items[0].menuText, sizeof desc.items[0].menuText, menuText);
    pfx::copyField(desc.items[0].description, sizeof desc.items[0].description, title);
    desc.items[0].kind = RPT_KIND_PICTURE;
    const LONG object = registerObject(&desc);
    // A negative answer is the interface's refusal, not a handle: the
    // object is not registered and the next start tries again.
    if (object <= 0)
        return;
    m_object.handle = object;
    registerHandler(object, handler, mainWindow, 0, 0);
}

HGLOBAL ReportText(const char* text)
{
    return KsTextBlock(text, static_cast<DWORD>(std::strlen(text)), GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, 1);
}

} // namespace graphwin
