// The VtChrt macro commands.
#include "chart.h"

#include "vtchrt_macro.h"

#define CHRT_SERVE(name)                                                                                               \
    LONG vtchrt::serve##name(const MacroCall&)                                                                         \
    {                                                                                                                  \
        return chrt::kUnknown;                                                                                         \
    }
CHRT_SERVE(VtChrt2DSet)
CHRT_SERVE(VtChrt2DGetControl)
CHRT_SERVE(VtChrt2DMove)
CHRT_SERVE(VtChrt2DSize)
CHRT_SERVE(VtChrt3DCreate)
CHRT_SERVE(VtChrt3DGetControl)
CHRT_SERVE(VtChrt3DShow)
CHRT_SERVE(VtChrt3DMove)
CHRT_SERVE(VtChrt3DSize)
CHRT_SERVE(VtChrt2DGraphToClipboard)
CHRT_SERVE(VtChrt3DGraphToClipboard)
CHRT_SERVE(VtChrt2DSetStr)
CHRT_SERVE(VtChrt2DSetArr)
CHRT_SERVE(VtChrt2DUpdate)
CHRT_SERVE(VtChrt2DGet)

LONG vtchrt::serveVtChrt2DCreate(const MacroCall& call)
{
    chrt::ChartTask* task = chrt::Task(true);
    if (!task || !call.request || call.request->argCount < 2)
        return chrt::kBadArgument;
    return task->Create2D(
        reinterpret_cast<const char*>(call.request->values[0]), static_cast<int16_t>(call.request->values[1]));
}

LONG vtchrt::serveVtChrt2DShow(const MacroCall& call)
{
    chrt::ChartTask* task = chrt::Task(true);
    if (!task || !call.request || call.request->argCount < 2)
        return chrt::kBadArgument;
    return task->Show2D(static_cast<int>(call.request->values[0]), static_cast<int>(call.request->values[1]));
}
