// The caliper's macro commands.  beginCommand (plugin.cpp) has made the
// task and found an active image window before any of them runs.
#include "clpr.h"

#include "vtclpr32_macro.h"

#include <string>

namespace clpr {

namespace {

// A command whose effect is not there yet.
LONG notBuilt(const char* command)
{
    return Refuse(command, kNotBuilt, "the command is not built yet");
}

} // namespace

} // namespace clpr

using namespace clpr;

LONG vtclpr32::serveVtClprShow(const MacroCall& call)
{
    if (!call.request || call.request->argCount < 1)
        return Refuse("VtClprShow", kBad, "the argument show is missing");
    const int show = MacroArg16(call, 0);
    if (show < 0 || show > 4)
        return Refuse("VtClprShow", kUnknown, "show must be 0 (hide) or a page 1-4, not " + std::to_string(show));
    CaliperTask* task = Tool().task(true);
    if (!task)
        return Refuse("VtClprShow", kNoMemory, "the caliper could not be started");
    task->OnShowTaskDlg(show != 0 ? TRUE : FALSE);
    task->shownPage = show;
    return 0;
}

LONG vtclpr32::serveVtClprCreateSampler(const MacroCall& /*call*/)
{
    return notBuilt("VtClprCreateSampler");
}

LONG vtclpr32::serveVtClprEditSampler(const MacroCall& /*call*/)
{
    return notBuilt("VtClprEditSampler");
}

LONG vtclpr32::serveVtClprSelectSampler(const MacroCall& /*call*/)
{
    return notBuilt("VtClprSelectSampler");
}

LONG vtclpr32::serveVtClprDeleteSampler(const MacroCall& /*call*/)
{
    return notBuilt("VtClprDeleteSampler");
}

LONG vtclpr32::serveVtClprClipboard(const MacroCall& /*call*/)
{
    return notBuilt("VtClprClipboard");
}

LONG vtclpr32::serveVtClprCreateDerivativeEdge(const MacroCall& /*call*/)
{
    return notBuilt("VtClprCreateDerivativeEdge");
}

LONG vtclpr32::serveVtClprCreatePatternMatchEdge(const MacroCall& /*call*/)
{
    return notBuilt("VtClprCreatePatternMatchEdge");
}

LONG vtclpr32::serveVtClprSelectEdge(const MacroCall& /*call*/)
{
    return notBuilt("VtClprSelectEdge");
}

LONG vtclpr32::serveVtClprDeleteEdge(const MacroCall& /*call*/)
{
    return notBuilt("VtClprDeleteEdge");
}

LONG vtclpr32::serveVtClprCreateMeas(const MacroCall& /*call*/)
{
    return notBuilt("VtClprCreateMeas");
}

LONG vtclpr32::serveVtClprDeleteMeas(const MacroCall& /*call*/)
{
    return notBuilt("VtClprDeleteMeas");
}

LONG vtclpr32::serveVtClprToggleMarker(const MacroCall& /*call*/)
{
    return notBuilt("VtClprToggleMarker");
}

LONG vtclpr32::serveVtClprSet(const MacroCall& /*call*/)
{
    return notBuilt("VtClprSet");
}

LONG vtclpr32::serveVtClprGet(const MacroCall& /*call*/)
{
    return notBuilt("VtClprGet");
}

LONG vtclpr32::serveVtClprSetStr(const MacroCall& /*call*/)
{
    return notBuilt("VtClprSetStr");
}

LONG vtclpr32::serveVtClprGetStr(const MacroCall& /*call*/)
{
    return notBuilt("VtClprGetStr");
}

LONG vtclpr32::serveVtClprSettings(const MacroCall& /*call*/)
{
    return notBuilt("VtClprSettings");
}

LONG vtclpr32::serveVtClprSave(const MacroCall& /*call*/)
{
    return notBuilt("VtClprSave");
}

LONG vtclpr32::serveVtClprGetData(const MacroCall& /*call*/)
{
    return notBuilt("VtClprGetData");
}

LONG vtclpr32::serveVtClprGetIntEx(const MacroCall& /*call*/)
{
    return notBuilt("VtClprGetIntEx");
}

LONG vtclpr32::serveVtClprGetStrEx(const MacroCall& /*call*/)
{
    return notBuilt("VtClprGetStrEx");
}

LONG vtclpr32::serveVtClprGetSngEx(const MacroCall& /*call*/)
{
    return notBuilt("VtClprGetSngEx");
}

LONG vtclpr32::serveVtClprDetGetInt(const MacroCall& /*call*/)
{
    return notBuilt("VtClprDetGetInt");
}

LONG vtclpr32::serveVtClprDetGetSng(const MacroCall& /*call*/)
{
    return notBuilt("VtClprDetGetSng");
}

LONG vtclpr32::serveVtClprGetDataEx(const MacroCall& /*call*/)
{
    return notBuilt("VtClprGetDataEx");
}

LONG vtclpr32::serveVtClprSetIntEx(const MacroCall& /*call*/)
{
    return notBuilt("VtClprSetIntEx");
}

LONG vtclpr32::serveVtClprTool(const MacroCall& /*call*/)
{
    return notBuilt("VtClprTool");
}
