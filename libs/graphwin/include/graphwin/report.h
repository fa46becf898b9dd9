// A graph window tool's report object: one picture item (the graph of the
// active image's record) registered with the report interface (VTRPT32,
// reached by module name), and the answers every such object gives alike.
#ifndef GRAPHWIN_REPORT_H
#define GRAPHWIN_REPORT_H

#include "kspfx/reportobject.h"
#include "vtrpt32.h"

#include <vtsys/winbase.h>
#include <vtsys/windows.h>

#include <cstdint>

namespace graphwin {

class PictureReport {
public:
    // Registered with `handler` unless it is already; only a positive
    // handle means the object is registered, so that a registration the
    // interface refused (or could not take) is tried again at the tool's
    // next start.
    // The object is given back when the library goes (its handler goes
    // with it).
    void registerItem(
        HWND mainWindow, const char* name, const char* menuText, const char* title, RptObjHandlerProc handler);
    LONG handle() const { return m_object.handle; }

private:
    pfx::ReportObject m_object;
};

// `text` in a global block, as the report interface takes text.
HGLOBAL ReportText(const char* text);

// A request of the object: nothing without a request or without a record
// (`hasRecord`), availability, the item's name as text, else `picture()`.
template<typename Picture>
HGLOBAL AnswerPictureRequest(const RptObjRequest* request, bool hasRecord, const char* itemName, Picture&& picture)
{
    if (!request || !hasRecord)
        return nullptr;
    if (request->request == RPTREQ_AVAILABLE)
        return reinterpret_cast<HGLOBAL>(static_cast<intptr_t>(1));
    if (request->format == CF_TEXT)
        return ReportText(itemName);
    return picture();
}

} // namespace graphwin

#endif // GRAPHWIN_REPORT_H
