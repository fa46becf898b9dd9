// Helpers of the request record and the menu editor commands.  The
// transport is in transport.cpp (client) and server.cpp (main program), the
// library's own macro entry in macroentry.cpp.
#include "failure.h"
#include "vtmcall32.h"

VT_EXPORT char* MacroArgText(const MacroRequest* request, LONG index)
{
    if (!request || index < 0 || index >= request->argCount || index >= MACRO_MAX_ARGS)
        return nullptr;
    const DWORD flags = request->flags[index];
    if (flags != MACRO_ARG_IN_TEXT && flags != MACRO_ARG_OUT_TEXT)
        return nullptr;
    return reinterpret_cast<char*>(request->values[index]);
}

namespace {
bool menuEdAttributeValid(LONG attribute)
{
    return attribute >= 1 && attribute <= 7;
}
} // namespace

VT_EXPORT LONG VtMenuEdSet(LONG attribute, LONG /*value*/, void* /*data*/)
{
    return vtmcall::sayFailure(__builtin_FUNCTION(), menuEdAttributeValid(attribute) ? MCR_NO_MODULE : -7,
        menuEdAttributeValid(attribute) ? "the menu editor is not installed" : "the attribute is not 1 to 7");
}

VT_EXPORT LONG VtMenuEdShow(LONG /*show*/)
{
    return vtmcall::sayFailure("VtMenuEdShow", MCR_NO_MODULE, "the menu editor is not installed");
}

VT_EXPORT LONG VtMenuEdGet(LONG attribute, LONG /*value*/, void* /*out*/)
{
    return vtmcall::sayFailure(__builtin_FUNCTION(), menuEdAttributeValid(attribute) ? MCR_NO_MODULE : -7,
        menuEdAttributeValid(attribute) ? "the menu editor is not installed" : "the attribute is not 1 to 7");
}
