#include "failure.h"

#include <cstdio>

extern "C" int vtsysIsHeadless(void);

namespace vtmcall {

const char* failureReason(LONG code)
{
    switch (code) {
    case -2:
        return "only the main program's own macros may do this";
    case -4:
        return "not available in this program";
    case -5:
        return "an argument names nothing known (unknown kind or image type)";
    case -6:
        return "no image for it (no image window is open, or it has no file to reload from)";
    case -7:
        return "an argument is out of range or a buffer the macro passed is too small";
    case -8:
        return "no window was opened";
    default:
        return nullptr;
    }
}

LONG sayFailure(const char* command, LONG code, const char* reason)
{
    if (code >= 0 || !vtsysIsHeadless())
        return code;
    if (!reason)
        reason = failureReason(code);
    std::fprintf(stderr, "Vistrel Prime: %s: %s (%ld)\n", command ? command : "macro command",
        reason ? reason : "the command failed", static_cast<long>(code));
    return code;
}

LONG sayServerAnswer(const char* command, LONG answer)
{
    // -4: the program has no server for the command, and says nothing of
    // it.  Every other failure the server, the tool that served it or the
    // file library has said already (a -1 is a command's own answer there,
    // not a missing main window: a headless run always has one).
    return answer == MCR_NO_PROCEDURE ? sayFailure(command, answer) : answer;
}

} // namespace vtmcall
