// The report object "Histo Chart": the histogram of the active image in
// reports.  The report interface (VTRPT32) is reached by module
// name; only a positive handle means the object is registered, so that a
// registration the interface refused (or could not take) is tried again at
// the tool's next start.
#include "hist.h"

#include "kspfx/export.h"
#include "vtrpt32.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

VT_EXPORT HGLOBAL WINAPI HistoObjHandler(const RptObjRequest* request, HWND owner);

namespace vthist {

namespace {

constexpr const char* kItemName = "Histo Chart";
constexpr const char* kMenuText = "ヒストグラム(&H)";
constexpr const char* kTitle = "ヒストグラム";

} // namespace

void HistoTool::registerReport()
{
    registerPicture(kItemName, kMenuText, kTitle, &HistoObjHandler);
}

} // namespace vthist

using namespace vthist;

// Availability, the item's text and the graph's picture for the active
// image's histogram (its graph made when a histogram without a window has
// none yet); nothing without a histogram of the active image.
PFX_EXPORT(
    HGLOBAL, HistoObjHandler, (const RptObjRequest* request, [[maybe_unused]] HWND owner), (request, owner), nullptr)
{
    HistoTask* task = request ? tool().task(false) : nullptr;
    HistoWindow* record = task ? task->forWindow(nullptr) : nullptr;
    return graphwin::AnswerPictureRequest(request, record != nullptr, kItemName, [&]() -> HGLOBAL {
        // The picture is drawn from the window's graph; the window that was
        // active before is brought back to the top afterwards.
        HWND active = GetActiveWindow();
        if (!HasHistoGraph(*record) && !CreateHistoGraph(*record))
            return nullptr;
        HGLOBAL picture = HistoGraphPicture(*record);
        if (active)
            SetWindowPos(active, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return picture;
    });
}
