// The report object "Profile Chart": the profile of the active image as a
// picture in reports.  The report interface (VTRPT32) is reached by module
// name; only a positive handle means the object is registered, so that a
// registration the interface refused (or could not take) is tried again at
// the tool's next start.
#include "prof.h"

#include "kspfx/export.h"
#include "vtrpt32.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

VT_EXPORT HGLOBAL WINAPI ProfileReportHandler(const RptObjRequest* request, HWND owner);

namespace vtprof {

namespace {

constexpr const char* kItemName = "Profile Chart";
constexpr const char* kMenuText = "ﾗｲﾝﾌﾟﾛﾌｧｲﾙ(&P)";
constexpr const char* kTitle = "ﾗｲﾝﾌﾟﾛﾌｧｲﾙﾁｬｰﾄ";

} // namespace

void ProfileTool::registerReport()
{
    registerPicture(kItemName, kMenuText, kTitle, &ProfileReportHandler);
}

} // namespace vtprof

using namespace vtprof;

// The picture of the active image's profile graph, availability, and the
// item's text; no picture while the profile has no graph (a free-form path
// not drawn yet).
PFX_EXPORT(HGLOBAL, ProfileReportHandler, (const RptObjRequest* request, [[maybe_unused]] HWND owner), (request, owner),
    nullptr)
{
    ProfileTask* task = request ? tool().task(false) : nullptr;
    ProfileWindow* record = task ? task->forWindow(nullptr) : nullptr;
    return graphwin::AnswerPictureRequest(request, record != nullptr, kItemName, [&] {
        HWND before = GetActiveWindow();
        HGLOBAL picture = ProfileGraphPicture(*record);
        if (before && GetActiveWindow() != before)
            BringWindowToTop(before);
        return picture;
    });
}
