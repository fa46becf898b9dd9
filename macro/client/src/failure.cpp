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
    switch (answer) {
    case MCR_NO_PROCEDURE: // -4: the server knows no command of that number
        return sayFailure(command, answer);
    case MCR_NO_MAIN_WINDOW:
        return sayFailure(command, answer, "the main program's window is not there");
    case MCR_BAD_PACKET:
    case MCR_BAD_RECORD:
        // -1000 is also the server's own "not supported", said there.
        return answer;
    default:
        // -3, -6, -7 and the rest: the server or the tool said why.
        return answer;
    }
}

} // namespace vtmcall
