// Helpers of the request record and the menu editor commands.  The
// transport is in transport.cpp (client) and server.cpp (main program), the
// library's own macro entry in macroentry.cpp.
#include "capacity.h"
#include "failure.h"
#include "vtmcall32.h"

#include <cstring>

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

// A request to the menu editor's macro entry: the attribute (or the show
// flag), the 16-bit flag and the attribute's data.
LONG menuEdRequest(const char* name, WORD command, LONG first, LONG flag, void* data, DWORD dataFlags, LONG size)
{
    const unsigned before = vtmcall::failuresSaid();
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.argCount = data || dataFlags ? 3 : 1;
    r.values[0] = static_cast<SHORT>(first);
    r.values[1] = static_cast<SHORT>(flag);
    r.values[2] = reinterpret_cast<LONG_PTR>(data);
    r.flags[2] = data ? dataFlags : 0;
    r.sizes[2] = data ? size : 0;
    const LONG answer = SendNamedRequest(&r, command, "MacroExecFunction1", "VTMENUED");
    if (answer == MCR_NO_MODULE)
        return vtmcall::sayFailure(name, answer, "the menu editor is not installed");
    return vtmcall::sayServerAnswer(name, "VTMENUED", before, answer);
}

// Bytes of an attribute's value: 16 bits for 1, 5, 6 and 7, 32 bits for 2
// and 3; the text of 4 (its length and the terminator when set).
LONG menuEdSize(LONG attribute)
{
    return attribute == 2 || attribute == 3 ? 4 : attribute == 4 ? 260 : 2;
}
} // namespace

VT_EXPORT LONG VtMenuEdSet(LONG attribute, LONG value, void* data)
{
    if (!menuEdAttributeValid(attribute))
        return vtmcall::sayFailure(__builtin_FUNCTION(), -7, "the attribute is not 1 to 7");
    const LONG size = attribute == 4 && data ? static_cast<LONG>(std::strlen(static_cast<const char*>(data))) + 1
                                             : menuEdSize(attribute);
    if (attribute != 5 && attribute != 4 && data && !vtmcall::callerHolds(data, static_cast<size_t>(size)))
        return vtmcall::sayFailure(__builtin_FUNCTION(), -7, "the variable is smaller than the attribute's value");
    return menuEdRequest(
        __builtin_FUNCTION(), 10020, attribute, value, data, attribute == 4 ? MACRO_ARG_IN_TEXT : MACRO_ARG_IN, size);
}

VT_EXPORT LONG VtMenuEdShow(LONG show)
{
    return menuEdRequest("VtMenuEdShow", 10010, show, 0, nullptr, 0, 0);
}

VT_EXPORT LONG VtMenuEdGet(LONG attribute, LONG value, void* out)
{
    if (!menuEdAttributeValid(attribute) || attribute == 5)
        return vtmcall::sayFailure(
            __builtin_FUNCTION(), -7, attribute == 5 ? "attribute 5 can only be set" : "the attribute is not 1 to 7");
    if (attribute == 4) {
        // The name goes to the macro's string only when it fits there.
        vtmcall::CallerTexts texts;
        char* into = out ? texts.substitute(static_cast<char*>(out), 260) : nullptr;
        const LONG answer = texts.deliver(
            menuEdRequest(__builtin_FUNCTION(), 10030, attribute, value, into, MACRO_ARG_OUT_TEXT, 260));
        if (answer == MCR_DOES_NOT_FIT)
            return vtmcall::sayFailure(
                __builtin_FUNCTION(), answer, "the name does not fit in the string the macro passed");
        return answer;
    }
    if (out && !vtmcall::callerHolds(out, static_cast<size_t>(menuEdSize(attribute))))
        return vtmcall::sayFailure(__builtin_FUNCTION(), -7, "the variable is smaller than the attribute's value");
    return menuEdRequest(__builtin_FUNCTION(), 10030, attribute, value, out, MACRO_ARG_OUT, menuEdSize(attribute));
}
