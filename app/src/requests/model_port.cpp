#include "requests/model_port.h"

#include "model/port.h"
#include "model/programinfo.h"
#include "requests/dispatch.h"

#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

namespace {

// The requests go to the main window's dispatcher; without a main window
// nothing serves them.
LRESULT request(WPARAM code, LPARAM lParam)
{
    HWND main = GetMainWindow();
    return main ? DispatchAppRequest(main, code, lParam) : 0;
}

} // namespace

void InstallRequestsModelPort()
{
    ModelRequestPort port;
    port.attachActiveAoi = [] { request(REQ_GET_AOI, 0); };
    port.drawToolOverlays = [](HDC dc) {
        // The record of request 46: the tool event, a reserved word, the
        // device context.
        struct {
            LONG event;
            LONG reserved;
            HDC dc;
        } overlay {TE_DRAW_OVERLAY, 0, dc};
        request(46, reinterpret_cast<LPARAM>(&overlay));
    };
    InstallModelRequestPort(port);
}
